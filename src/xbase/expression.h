#pragma once

// Expression: the xBase expression language that users type in the record filter and that index
// keys and conditions are written in.
//
// Values are character, numeric, date and logical (Value). Operators, loosest first:
//   .OR. / OR;  .AND. / AND;  .NOT. / NOT / ! (prefix);
//   = == <> # != < > <= >= $   (comparisons; "a $ b": a occurs in b);
//   + -;  * /;  unary + -.
// Character "=" compares up to the length of the right operand ("ABC" = "AB" is true, "AB" =
// "" is true), "==" compares exactly (trailing blanks count); <, >, <=, >= compare the same
// way as "=" (so "ABC" <= "AB" is true) byte by byte. "-" on character values joins them and
// moves the trailing blanks of the left one to the end. Dates: date + n, n + date, date - n
// give dates, date - date the number of days. Literals: numbers (12, 3.5, .5), strings in
// '...', "..." or [...], .T. .F. .Y. .N., dates {MM/DD/YY} or {^YYYY-MM-DD}, and {} for the
// empty date. Field names of the table (case-insensitive; "ALIAS->FIELD" accepted).
//
// Functions: ALLTRIM AT CHR CTOD DATE DAY DELETED DESCEND DTOC DTOS EMPTY IF (also IIF) LEFT LEN
// LOWER MONTH ORDER PADC PADL PADR RAT RECNO RIGHT SPACE STOD STR STRZERO SUBSTR TIME TRANSFORM
// TRIM (also RTRIM, LTRIM) UPPER VAL YEAR, plus ABS INT ROUND MAX MIN. Names are
// case-insensitive; xBase's four-letter abbreviations of function names are not accepted.
//
// Parse checks everything that can be checked before running (syntax, names, argument counts and
// types) and throws ExpressionError with the position of the fault. Evaluate runs on the table's
// current record; a failure at run time (division by zero, a bad argument value) throws
// ExpressionError as well, never crashes.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace kelvanor::xbase {

class Table;

// What evaluation may need beyond the record itself.
struct EvalContext {
  std::string orderName;  // ORDER()
  int32_t today = 0;      // DATE(); 0 = the system date
};

class Expression {
 public:
  // table gives the field names and types; it may be null for expressions without fields.
  static Expression Parse(std::string_view text, const Table *table);

  Expression(Expression &&) noexcept;
  Expression &operator=(Expression &&) noexcept;
  ~Expression();

  ValueType Type() const;
  const std::string &Text() const { return text_; }

  // Evaluates on table's current record. The table must have the fields the expression was
  // parsed against (the same table or one of the same structure).
  Value Evaluate(const Table &table, const EvalContext &context = {}) const;
  // Evaluate for logical expressions; throws ExpressionError when the type is not logical.
  bool IsTrue(const Table &table, const EvalContext &context = {}) const;

  struct Node;

 private:
  Expression() = default;
  std::string text_;
  std::unique_ptr<Node> root_;
};

// The "is it valid, and of which type" test that does not throw.
struct ExpressionTest {
  bool valid = false;
  ValueType type = ValueType::Character;
  std::size_t position = 0;  // of the error, 0-based
  std::string message;       // of the error
};
ExpressionTest TestExpression(std::string_view text, const Table *table);

}  // namespace kelvanor::xbase
