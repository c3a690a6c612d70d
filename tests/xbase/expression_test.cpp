/*
 * Checks the xbase expression language against a small table. It evaluates table-driven cases on
 * chosen records, takes ORDER() and DATE() from an evaluation context, and reports parse errors
 * with character offsets. It also checks the nesting limit, the result types from TestExpression,
 * and errors raised only during evaluation. Each test builds a fresh table with People(). Every
 * case moves the record pointer with GoTo before Parse and Evaluate, because field values come
 * from the current record.
 */
#include "xbase/expression.h"

#include <gtest/gtest.h>

#include "xbase/table.h"
#include "xbase/xbase_error.h"
#include "xbase_test_util.h"

namespace kelvanor::xbase {
namespace {

// NAME C(10), AGE N(3), SEX N(1), BORN D, OK L, NOTE M, PRICE N(7,2); record 2 is deleted,
// record 3 has an empty date and a zero price.
std::unique_ptr<Table> People() {
  // The field list is "NAME,TYPE,LENGTH,DECIMALS" entries separated by ";". Its order fixes the
  // field indexes the setters below use: 0 NAME, 1 AGE, 2 SEX, 3 BORN, 4 OK, 5 NOTE, 6 PRICE.
  std::string path = test::OutPath("PEOPLE.DBF");
  auto t = Table::Create(
      path, ParseFieldList("NAME,C,10,0;AGE,N,3,0;SEX,N,1,0;BORN,D,8,0;OK,L,1,0;NOTE,M,10,0;"
                           "PRICE,N,7,2;"));
  // One record's values, in the same order as the fields. An empty born string leaves Carol's date
  // empty, and Bob's empty note gives an empty memo.
  struct Row {
    const char *name;
    int age, sex;
    const char *born;
    bool ok;
    const char *note;
    double price;
  } rows[] = {{"Alice", 34, 2, "02/15/1989", true, "likes tea", 12.5},
              {"Bob", 27, 1, "12/31/2001", false, "", -0.5},
              {"Carol", 45, 1, "", false, "note", 0}};
  // Each row is appended, filled field by field, then written with Post, so the records become 1
  // Alice, 2 Bob and 3 Carol.
  for (const Row &r : rows) {
    t->Append();
    t->SetFieldText(0, r.name);
    t->SetFieldNumber(1, r.age);
    t->SetFieldNumber(2, r.sex);
    t->SetFieldText(3, r.born);
    t->SetFieldLogical(4, r.ok);
    t->SetMemo(5, r.note);
    t->SetFieldNumber(6, r.price);
    t->Post();
  }
  // Bob is marked deleted after all three rows exist. GoTo still reaches him, which is why the
  // cases for DELETED() and EMPTY(NOTE) on record 2 work.
  t->GoTo(2);
  t->SetDeleted(true);
  t->Post();
  return t;
}

// Prefixes the type letter so that one string comparison checks both the type and the value. Dates
// render in DTOS form, and an empty date shows as eight spaces, as in the CTOD('02/30/05') case.
std::string Show(const Value &v) {
  switch (v.type) {
    case ValueType::Character:
      return "C:" + v.text;
    case ValueType::Numeric:
      return "N:" + FormatNumber(v.number);
    case ValueType::Date:
      return "D:" + FormatDateDtos(v.julian);
    case ValueType::Logical:
      return v.logical ? "L:.T." : "L:.F.";
  }
  return "?";
}

// Gives the expression text, the record to stand on, and the expected Show() output.
struct Case {
  const char *text;
  uint32_t record;
  const char *expected;
};

TEST(Expression, TableOfResults) {
  auto t = People();
  // Worked expectations: non-exact "=" compares only as far as the right operand, so NAME = 'Al'
  // is true but 'Al' = NAME is false. NAME keeps its 10-character padding, so == 'Alice' fails
  // until TRIM is applied. "-" moves the left side's trailing blanks to the end, giving "Bob" +
  // "!" + 7 spaces. BORN + 30 takes 1989-02-15 to 1989-03-17, and BORN - {01/01/89} counts 31 + 14
  // = 45 days.
  const Case cases[] = {
      {"AGE > 30 .AND. SEX = 1", 3, "L:.T."},
      {"AGE > 30 .AND. SEX = 1", 1, "L:.F."},
      {"AGE > 30 AND SEX = 1 OR NAME = 'Bo'", 2, "L:.T."},
      {"NOT OK AND AGE < 40", 2, "L:.T."},
      {"!OK .OR. .F.", 1, "L:.F."},
      {".NOT. (AGE >= 45)", 3, "L:.F."},
      {"NAME = 'Al'", 1, "L:.T."},
      {"'Al' = NAME", 1, "L:.F."},
      {"NAME = ''", 1, "L:.T."},
      {"NAME == 'Alice'", 1, "L:.F."},
      {"TRIM(NAME) == 'Alice'", 1, "L:.T."},
      {"NAME <> 'Bob'", 1, "L:.T."},
      {"NAME # 'Al'", 1, "L:.F."},
      {"NAME != 'Bo'", 1, "L:.T."},
      {"'ABC' <= 'AB'", 1, "L:.T."},
      {"'AB' < 'ABC'", 1, "L:.T."},
      {"'ABC' > 'AB'", 1, "L:.F."},
      {"'li' $ NOTE", 1, "L:.T."},
      {"'LI' $ NOTE", 1, "L:.F."},
      {"'ab ' + 'cd'", 1, "C:ab cd"},
      {"'ab  ' - 'cd'", 1, "C:abcd  "},
      {"NAME - '!'", 2, "C:Bob!       "},
      {"1 + 2 * 3 = 7", 1, "L:.T."},
      {"-AGE + 2 * 3", 1, "N:-28"},
      {"10 / 4", 1, "N:2.5"},
      {"7 % 3", 1, "N:1"},
      {"PRICE * 2", 1, "N:25"},
      {".5 + 1", 1, "N:1.5"},
      {"BORN + 30", 1, "D:19890317"},
      {"30 + BORN", 1, "D:19890317"},
      {"BORN - {01/01/89}", 1, "N:45"},
      {"{^2000-03-01} - 1", 1, "D:20000229"},
      {"BORN > {12/31/88}", 1, "L:.T."},
      {"BORN < {01/01/1900}", 3, "L:.T."},
      {"YEAR(BORN)", 1, "N:1989"},
      {"MONTH(BORN)", 1, "N:2"},
      {"DAY(BORN)", 1, "N:15"},
      {"YEAR(BORN)", 3, "N:0"},
      {"DTOC(BORN)", 1, "C:02/15/89"},
      {"DTOC(BORN)", 3, "C:  /  /  "},
      {"DTOS(BORN)", 1, "C:19890215"},
      {"CTOD('12/31/99')", 1, "D:19991231"},
      {"CTOD('01/02/05')", 1, "D:20050102"},
      {"CTOD('02/30/05')", 1, "D:        "},
      {"STOD('20240229')", 1, "D:20240229"},
      {"EMPTY(BORN)", 3, "L:.T."},
      {"EMPTY(NOTE)", 2, "L:.T."},
      {"EMPTY(PRICE)", 3, "L:.T."},
      {"EMPTY(NAME)", 1, "L:.F."},
      {"RECNO()", 2, "N:2"},
      {"DELETED()", 2, "L:.T."},
      {"DELETED()", 1, "L:.F."},
      {"ALLTRIM('  x  ')", 1, "C:x"},
      {"LEN(NAME)", 1, "N:10"},
      {"LEN(TRIM(NAME))", 1, "N:5"},
      {"LEN(NOTE)", 1, "N:9"},
      {"AT('l', 'hello')", 1, "N:3"},
      {"RAT('l', 'hello')", 1, "N:4"},
      {"AT('', 'x')", 1, "N:0"},
      {"CHR(65)", 1, "C:A"},
      {"UPPER('caf\xe9')", 1, "C:CAF\xc9"},
      {"LOWER('ABC')", 1, "C:abc"},
      {"LEFT('hello', 2)", 1, "C:he"},
      {"RIGHT('hello', 3)", 1, "C:llo"},
      {"RIGHT('hi', 5)", 1, "C:hi"},
      {"SUBSTR('hello', 2, 3)", 1, "C:ell"},
      {"SUBSTR('hello', 4)", 1, "C:lo"},
      {"SUBSTR('hello', 9)", 1, "C:"},
      {"PADL('7', 3, '0')", 1, "C:007"},
      {"PADC('ab', 6, '*')", 1, "C:**ab**"},
      {"PADR('ab', 4)", 1, "C:ab  "},
      {"PADL(AGE, 4)", 1, "C:  34"},
      {"SPACE(3)", 1, "C:   "},
      {"STR(3.14159, 6, 2)", 1, "C:  3.14"},
      {"STR(2.5)", 1, "C:         3"},
      {"STR(-2.5, 4)", 1, "C:  -3"},
      {"STR(123456, 3)", 1, "C:***"},
      {"STR(AGE, 3) + NAME", 1, "C: 34Alice     "},
      {"STRZERO(42, 5)", 1, "C:00042"},
      {"STRZERO(-5, 4)", 1, "C:-005"},
      {"VAL(' 12.5abc')", 1, "N:12.5"},
      {"VAL('x')", 1, "N:0"},
      {"IF(AGE > 30, 'old', 'young')", 1, "C:old"},
      {"IIF(.F., 1, 2)", 1, "N:2"},
      {"TRANSFORM(1234.5, '9,999.99')", 1, "C:1,234.50"},
      {"TRANSFORM(5, '999')", 1, "C:  5"},
      {"TRANSFORM('abc', '@!')", 1, "C:ABC"},
      {"TRANSFORM('abcd', '!X-X')", 1, "C:Ab-c"},
      {"TRANSFORM(OK)", 1, "C:.T."},
      {"DESCEND('A')", 1, "C:\xbf"},
      {"ROUND(2.675, 2)", 1, "N:2.68"},
      {"INT(-3.7)", 1, "N:-3"},
      {"MAX(AGE, 40)", 1, "N:40"},
      {"DATE() - DATE()", 1, "N:0"},
      {"people->NAME = 'Alice'", 1, "L:.T."},
      {"age > 30 and sex = 2", 1, "L:.T."},
      {"[x] + \"y\"", 1, "C:xy"},
      {".T. = .Y.", 1, "L:.T."},
  };
  // The runtime type of each value must equal the type Parse inferred through Type(), so the
  // parser's type checking agrees with evaluation.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t->GoTo(c.record);
    Expression e = Expression::Parse(c.text, t.get());
    Value v = e.Evaluate(*t);
    EXPECT_EQ(v.type, e.Type());
    EXPECT_EQ(Show(v), c.expected);
  }
}

// EvalContext supplies the order name and "today". DATE() + 1 from 29 February 2024 must roll into
// March, which checks leap-year handling. TIME() without a context only has to return eight
// characters.
TEST(Expression, OrderAndDateComeFromTheContext) {
  auto t = People();
  t->GoTo(1);
  EvalContext ctx;
  ctx.orderName = "MAIN";
  ctx.today = JulianDay(2024, 2, 29);
  EXPECT_EQ(Expression::Parse("ORDER()", t.get()).Evaluate(*t, ctx).text, "MAIN");
  EXPECT_EQ(Expression::Parse("DTOS(DATE() + 1)", t.get()).Evaluate(*t, ctx).text, "20240301");
  EXPECT_EQ(Expression::Parse("TIME()", t.get()).Evaluate(*t).text.size(), 8u);
}

// Position is a zero-based character offset into the expression text. For example, "AGE >" reports
// 5, just past its last character.
struct ErrorCase {
  const char *text;
  std::size_t position;
  const char *reason;
};

TEST(Expression, TableOfParseErrorsWithPositions) {
  auto t = People();
  // Positions point at the construct at fault. In "AGE > 'x'", offset 4 is the ">". In "AGE > 1
  // .AND. NOSUCH", offset 14 is where NOSUCH starts. In "UPPER(3)", offset 6 is the bad argument
  // rather than the call.
  const ErrorCase cases[] = {
      {"", 0, "the expression is empty"},
      {"AGE >", 5, "\">\" needs a right operand"},
      {"AGE > 'x'", 4, "\">\" compares a number with a character value"},
      {"NOSUCH = 1", 0, "unknown field NOSUCH"},
      {"AGE > 1 .AND. NOSUCH", 14, "unknown field NOSUCH"},
      {"FOO(1)", 0, "unknown function FOO()"},
      {"SUBSTR('a')", 0, "SUBSTR() takes 2 to 3 arguments"},
      {"DATE(1)", 0, "DATE() takes 0 arguments"},
      {"UPPER(3)", 6, "UPPER: argument 1 must be a character value, not a number"},
      {"'abc", 0, "the string is not closed"},
      {"(AGE > 1", 8, "\")\" expected"},
      {"AGE > 1)", 7, "unexpected text after the end of the expression"},
      {"AGE > 1 .AND.", 13, "the expression ends too early"},
      {"AGE @ 2", 4, "unexpected character \"@\""},
      {"NAME + 1", 5, "\"+\" cannot combine a character value and a number"},
      {"AGE .AND. OK", 4, ".AND. needs logical operands, not a number"},
      {"{13/45/99}", 0, "not a date"},
      {"IF(OK, 1, 'a')", 10, "IF: the two results must be of the same type"},
      {"OK < .T.", 3, "\"<\" cannot order logical values"},
      {"1 $ NAME", 2, "\"$\" needs character operands"},
      {"AGE > ()", 7, "empty parentheses"},
      {"AGE 30", 4, "unexpected text after the end of the expression"},
      {". AND", 0, "unexpected \".\""},
      {"-NAME", 0, "a sign needs a number"},
  };
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.text);
    // TestExpression reports validity, offset and message in its result instead of throwing, so
    // each case can be checked without a try block.
    ExpressionTest r = TestExpression(c.text, t.get());
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.position, c.position);
    EXPECT_EQ(r.message, c.reason);
  }
}

// Nesting is bounded (a crafted index condition once exhausted the stack): 100 levels of
// parentheses, calls or signs parse; the 101st is refused where it opens.
TEST(Expression, NestingBeyondAHundredLevelsIsRefusedWhereItOpens) {
  auto t = People();
  // Builds the opening token repeated levels times, then inner, then the closing token repeated
  // levels times. For example, ("(", "AGE", ")", 2) gives "((AGE))".
  const auto nested = [](const std::string &open, const std::string &inner,
                         const std::string &close, int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  const std::string message = "the expression is nested too deeply (more than 100 levels)";
  // width is the length of one opening token. The 101st opening therefore starts at offset 100 *
  // width, for example 400 for "ABS(" and 500 for ".NOT.".
  const struct {
    std::string open, inner, close;
    std::size_t width;
  } forms[] = {
      {"(", "AGE", ")", 1}, {"-", "AGE", "", 1}, {"ABS(", "AGE", ")", 4}, {".NOT.", "OK", "", 5}};
  for (const auto &form : forms) {
    SCOPED_TRACE(form.open);
    // Exactly 100 levels must still parse. 5000 levels must be refused at the 101st opening, not
    // at some deeper point.
    EXPECT_TRUE(TestExpression(nested(form.open, form.inner, form.close, 100), t.get()).valid);
    const ExpressionTest deep =
        TestExpression(nested(form.open, form.inner, form.close, 5000), t.get());
    EXPECT_FALSE(deep.valid);
    EXPECT_EQ(deep.position, 100 * form.width);
    EXPECT_EQ(deep.message, message);
  }
}

TEST(Expression, TestGivesTheResultType) {
  auto t = People();
  EXPECT_EQ(TestExpression("AGE > 30", t.get()).type, ValueType::Logical);
  EXPECT_EQ(TestExpression("AGE", t.get()).type, ValueType::Numeric);
  EXPECT_EQ(TestExpression("BORN + 1", t.get()).type, ValueType::Date);
  EXPECT_EQ(TestExpression("NOTE", t.get()).type, ValueType::Character);
  EXPECT_TRUE(TestExpression("(AGE > 30) AND !DELETED()", t.get()).valid);
  // Without a table the field AGE cannot be resolved, so the expression is invalid.
  EXPECT_FALSE(TestExpression("AGE > 30", nullptr).valid);  // no table, no fields
}

TEST(Expression, EvaluationErrorsAreReportedWithTheirPosition) {
  auto t = People();
  t->GoTo(1);
  // Offsets point at the operator or argument whose value fails. For example, 4 is the "/" in "AGE
  // / 0", 13 is the 0 in SUBSTR, and 5 is the "+" that pushes the date out of range.
  const ErrorCase cases[] = {
      {"AGE / 0 > 1", 4, "division by zero"},
      {"SUBSTR(NAME, 0)", 13, "SUBSTR: the start must be 1 or more"},
      {"CHR(300)", 0, "CHR: the number 300 is out of range"},
      {"SPACE(1000000000 * 1000000000)", 0, "SPACE: the number 1e+18 is out of range"},
      {"BORN + 1000000000", 5, "the date is out of range"},
  };
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.text);
    ExpressionTest parsed = TestExpression(c.text, t.get());
    // A case that does not even parse is reported and skipped. This keeps the try block below
    // about evaluation-time errors only.
    if (!parsed.valid) {
      ADD_FAILURE() << parsed.message;
      continue;
    }
    try {
      Expression::Parse(c.text, t.get()).Evaluate(*t);
      ADD_FAILURE() << "no error";
    } catch (const ExpressionError &e) {
      EXPECT_EQ(e.Position(), c.position);
      EXPECT_EQ(e.Reason(), c.reason);
    }
  }
  // IsTrue needs a logical result, so a numeric expression must raise ExpressionError.
  EXPECT_THROW(Expression::Parse("AGE", t.get()).IsTrue(*t), ExpressionError);
}

}  // namespace
}  // namespace kelvanor::xbase
