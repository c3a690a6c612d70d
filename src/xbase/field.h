#pragma once

// Field descriptions: the fields of an open table (Field) and the field lists used to create
// tables (FieldDef). A field list is text of the form
//   "RECORDNO,N,6,0;WORDS,C,30,0;FREQ,N,6,0;SCORE,DOUBLE,8,0;"
// one field per item: name, type, length and decimals separated by commas, each item ended by a
// semicolon (the last semicolon may be left out). Types: C, N, L, D, DOUBLE (8-byte floating
// point), and also M (memo), F (float), I (integer), T (date-time), Y (currency), BLOB (binary
// memo). L always has length 1, D length 8 on disk, DOUBLE/I/T/Y their fixed sizes, whatever
// length the list gives.

#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::xbase {

enum class FieldType {
  Character,   // C
  Numeric,     // N (ASCII digits)
  Float,       // F (ASCII digits)
  Logical,     // L
  Date,        // D (YYYYMMDD)
  Memo,        // M: text in the memo file
  BinaryMemo,  // G, P, W, and B in dBase tables: binary data (rich text) in the memo file
  Integer,     // I: 4-byte little-endian (Visual FoxPro)
  Double,      // B in Visual FoxPro tables: 8-byte IEEE double
  DateTime,    // T: Julian day + milliseconds (Visual FoxPro)
  Currency,    // Y: 8-byte integer of 1/10000 units (Visual FoxPro)
  Other        // any other type code: read as its raw bytes
};

// One field of an open table.
struct Field {
  std::string name;  // upper case as stored, at most 10 characters
  FieldType type = FieldType::Character;
  char code = 'C';  // the type letter as stored in the header
  int length = 0;   // bytes in the record
  int decimals = 0;
  int offset = 0;  // byte offset in the record (the deleted flag is byte 0)
  bool nullable = false;
  int nullBit = -1;     // bit in the _NullFlags field when nullable
  bool hidden = false;  // system fields such as _NullFlags

  bool IsNumeric() const;  // N, F, I, B (double), Y
  bool IsMemo() const { return type == FieldType::Memo || type == FieldType::BinaryMemo; }
};

// One field to create.
struct FieldDef {
  std::string name;
  FieldType type = FieldType::Character;
  int length = 0;
  int decimals = 0;
};

// Parses a field list (see above). Throws XbaseError naming the bad item: unknown type, bad
// name (must start with a letter, letters, digits and "_", at most 10 characters), duplicate
// name, bad length or decimals.
std::vector<FieldDef> ParseFieldList(std::string_view list);

}  // namespace kelvanor::xbase
