#pragma once

// Adding numeric fields to an existing table without ever putting its data at risk.
//
// The new table is written beside the old one under a unique temporary name: the header and the
// field descriptors copied byte for byte (header and record lengths adjusted), the new
// descriptors added (in Visual FoxPro before the _NullFlags descriptor, whose bytes stay last in
// each record, with every displacement set and the backlink area kept), and every record copied
// with its deleted flag and memo block numbers as they were, the new fields filled in the same
// pass. Record numbers, old fields and memo blocks do not move, so the memo file and every index
// stay valid as they are.
//
// The temporary file is flushed, read back and compared with what was meant (every old field's
// bytes equal to the original's, every new field equal to its value, the header accepted by the
// engine); only then is it renamed over the table in one step, with the table's permission bits,
// and the folder flushed. Any failure before the rename removes the temporary file and leaves the
// table exactly as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xbase/field.h"

namespace kelvanor::xbase {

// What adding `fields` to a table does: fields whose names (without case) the table already has
// are replaced in their place, the others added at the end.
struct RestructurePlan {
  int Added = 0;
  int Replaced = 0;
};

// Checks everything before anything is written: the table's format (0x03, 0x83, 0x8B, 0xF5,
// 0x30, 0x31), the completeness of the file, that every replaced field is numeric, that the
// header and the record stay within 65,535 bytes, and that the table keeps fewer than
// `maxFields` fields. `fields` may be Numeric (N) or Double (B, Visual FoxPro only). Throws
// XbaseError naming the file and the reason.
RestructurePlan CheckAddFields(const std::string &path, const std::vector<FieldDef> &fields,
                               int maxFields);

struct RestructureHooks {
  // The new fields' values of a record (one per field of the list, in its order). False leaves
  // them blank (a Visual FoxPro double, which has no blank, gets the missing value).
  std::function<bool(uint32_t recno, std::vector<double> &values)> Values;
  // "Creating new variables", "Checking the new table", ...
  std::function<void(const std::string &phase)> Phase;
  // Called every 10 records with the percent done; false stops (nothing changes).
  std::function<bool(int percent)> Progress;
  // Tests only: called with the temporary file's path before it is read back.
  std::function<void(const std::string &tempPath)> BeforeCheck;
};

// Thrown when Progress asked to stop; the table is unchanged.
struct RestructureStopped : std::exception {
  const char *what() const noexcept override { return "stopped"; }
};

// Adds or replaces `fields` (see above). `memoPath` is the table's memo file ("" when none), read
// only to check the new header with the engine. Throws XbaseError (or std::runtime_error for a
// system error) naming the step that failed; the table is then unchanged.
RestructurePlan AddFieldsToTable(const std::string &path, const std::string &memoPath,
                                 const std::vector<FieldDef> &fields, int maxFields,
                                 const RestructureHooks &hooks);

}  // namespace kelvanor::xbase
