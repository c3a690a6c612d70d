#include "xbase/expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/text.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"

namespace kelvanor::xbase {

namespace {

// Character results larger than this are refused: no expression of a filter or key needs them,
// and a typo such as SPACE(1e9) must not exhaust memory.
constexpr std::size_t kMaxText = 16u << 20;

enum class Tok {
  End,
  Number,
  String,
  Date,
  True,
  False,
  Ident,
  LParen,
  RParen,
  Comma,
  Arrow,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Eq,
  ExactEq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Dollar,
  And,
  Or,
  Not
};

struct Token {
  Tok kind = Tok::End;
  std::size_t pos = 0;
  std::string text;  // identifier (upper case) or string literal
  double number = 0;
  int32_t julian = 0;
};

enum class Op {
  Const,
  Field,
  Neg,
  Not,
  And,
  Or,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Eq,
  ExactEq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Contains,
  Func
};

enum class Fn {
  Alltrim,
  Ltrim,
  Rtrim,
  At,
  Rat,
  Chr,
  Ctod,
  Date,
  Day,
  Deleted,
  Descend,
  Dtoc,
  Dtos,
  Empty,
  If,
  Left,
  Len,
  Lower,
  Month,
  Order,
  Padc,
  Padl,
  Padr,
  Recno,
  Right,
  Space,
  Stod,
  Str,
  Strzero,
  Substr,
  Time,
  Transform,
  Upper,
  Val,
  Year,
  Abs,
  Int,
  Round,
  Max,
  Min
};

}  // namespace

struct Expression::Node {
  Op op = Op::Const;
  Fn fn = Fn::Abs;
  ValueType type = ValueType::Character;
  std::size_t pos = 0;
  int field = -1;
  Value value;  // Const
  std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = Expression::Node;
using NodePtr = std::unique_ptr<Node>;

[[noreturn]] void Fail(std::size_t pos, const std::string &why) {
  throw ExpressionError(pos, why);
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char &c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// ---- lexer ----

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  Token Next() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    Token t;
    t.pos = i_;
    if (i_ >= s_.size()) return t;
    char c = s_[i_];
    auto two = [&](char a, char b) { return c == a && i_ + 1 < s_.size() && s_[i_ + 1] == b; };
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1]))))
      return LexNumber(t);
    if (c == '.') return LexDotted(t);
    if (c == '\'' || c == '"' || c == '[') return LexString(t, c == '[' ? ']' : c);
    if (c == '{') return LexDate(t);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t b = i_;
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
        ++i_;
      t.text = Upper(s_.substr(b, i_ - b));
      t.kind = Tok::Ident;
      return t;
    }
    if (two('-', '>')) return Take(t, Tok::Arrow, 2);
    if (two('=', '=')) return Take(t, Tok::ExactEq, 2);
    if (two('<', '>') || two('!', '=')) return Take(t, Tok::Ne, 2);
    if (two('<', '=')) return Take(t, Tok::Le, 2);
    if (two('>', '=')) return Take(t, Tok::Ge, 2);
    switch (c) {
      case '(':
        return Take(t, Tok::LParen, 1);
      case ')':
        return Take(t, Tok::RParen, 1);
      case ',':
        return Take(t, Tok::Comma, 1);
      case '+':
        return Take(t, Tok::Plus, 1);
      case '-':
        return Take(t, Tok::Minus, 1);
      case '*':
        return Take(t, Tok::Star, 1);
      case '/':
        return Take(t, Tok::Slash, 1);
      case '%':
        return Take(t, Tok::Percent, 1);
      case '=':
        return Take(t, Tok::Eq, 1);
      case '#':
        return Take(t, Tok::Ne, 1);
      case '<':
        return Take(t, Tok::Lt, 1);
      case '>':
        return Take(t, Tok::Gt, 1);
      case '$':
        return Take(t, Tok::Dollar, 1);
      case '!':
        return Take(t, Tok::Not, 1);
      default:
        break;
    }
    Fail(i_, std::string("unexpected character \"") + c + "\"");
  }

 private:
  Token Take(Token &t, Tok kind, std::size_t n) {
    t.kind = kind;
    i_ += n;
    return t;
  }

  Token LexNumber(Token &t) {
    std::size_t b = i_;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    if (i_ < s_.size() && s_[i_] == '.' &&
        !(i_ + 1 < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_ + 1])))) {
      ++i_;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    t.kind = Tok::Number;
    t.number = std::strtod(std::string(s_.substr(b, i_ - b)).c_str(), nullptr);
    return t;
  }

  Token LexDotted(Token &t) {
    std::size_t b = i_ + 1, e = b;
    while (e < s_.size() && std::isalpha(static_cast<unsigned char>(s_[e]))) ++e;
    if (e < s_.size() && s_[e] == '.' && e > b) {
      std::string w = Upper(s_.substr(b, e - b));
      Tok kind = Tok::End;
      if (w == "AND")
        kind = Tok::And;
      else if (w == "OR")
        kind = Tok::Or;
      else if (w == "NOT")
        kind = Tok::Not;
      else if (w == "T" || w == "Y")
        kind = Tok::True;
      else if (w == "F" || w == "N")
        kind = Tok::False;
      if (kind != Tok::End) {
        i_ = e + 1;
        t.kind = kind;
        return t;
      }
    }
    Fail(i_, "unexpected \".\"");
  }

  Token LexString(Token &t, char close) {
    std::size_t end = s_.find(close, i_ + 1);
    if (end == std::string_view::npos) Fail(i_, "the string is not closed");
    t.kind = Tok::String;
    t.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
    i_ = end + 1;
    return t;
  }

  Token LexDate(Token &t) {
    std::size_t end = s_.find('}', i_ + 1);
    if (end == std::string_view::npos) Fail(i_, "the date is not closed");
    std::string inside(s_.substr(i_ + 1, end - i_ - 1));
    inside.erase(std::remove(inside.begin(), inside.end(), ' '), inside.end());
    t.kind = Tok::Date;
    if (inside.empty() || inside == "/  /" || inside == "//" || inside == "^") {
      t.julian = 0;
    } else if (inside[0] == '^') {
      int y, m, d;
      if (std::sscanf(inside.c_str() + 1, "%d-%d-%d", &y, &m, &d) != 3 &&
          std::sscanf(inside.c_str() + 1, "%d/%d/%d", &y, &m, &d) != 3)
        Fail(i_, "not a date");
      t.julian = JulianDay(y, m, d);
      if (t.julian == 0) Fail(i_, "not a date");
    } else {
      t.julian = ParseDateMdy(inside);
      if (t.julian == 0) Fail(i_, "not a date");
    }
    i_ = end + 1;
    return t;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// ---- function table ----

struct FnSignature {
  const char *name;
  Fn fn;
  int minArgs, maxArgs;
};

const FnSignature kFunctions[] = {
    {"ALLTRIM", Fn::Alltrim, 1, 1}, {"LTRIM", Fn::Ltrim, 1, 1},
    {"RTRIM", Fn::Rtrim, 1, 1},     {"TRIM", Fn::Rtrim, 1, 1},
    {"AT", Fn::At, 2, 2},           {"RAT", Fn::Rat, 2, 2},
    {"CHR", Fn::Chr, 1, 1},         {"CTOD", Fn::Ctod, 1, 1},
    {"DATE", Fn::Date, 0, 0},       {"DAY", Fn::Day, 1, 1},
    {"DELETED", Fn::Deleted, 0, 0}, {"DESCEND", Fn::Descend, 1, 1},
    {"DTOC", Fn::Dtoc, 1, 1},       {"DTOS", Fn::Dtos, 1, 1},
    {"EMPTY", Fn::Empty, 1, 1},     {"IF", Fn::If, 3, 3},
    {"IIF", Fn::If, 3, 3},          {"LEFT", Fn::Left, 2, 2},
    {"LEN", Fn::Len, 1, 1},         {"LOWER", Fn::Lower, 1, 1},
    {"MONTH", Fn::Month, 1, 1},     {"ORDER", Fn::Order, 0, 0},
    {"PADC", Fn::Padc, 2, 3},       {"PADL", Fn::Padl, 2, 3},
    {"PADR", Fn::Padr, 2, 3},       {"RECNO", Fn::Recno, 0, 0},
    {"RIGHT", Fn::Right, 2, 2},     {"SPACE", Fn::Space, 1, 1},
    {"STOD", Fn::Stod, 1, 1},       {"STR", Fn::Str, 1, 3},
    {"STRZERO", Fn::Strzero, 1, 3}, {"SUBSTR", Fn::Substr, 2, 3},
    {"TIME", Fn::Time, 0, 0},       {"TRANSFORM", Fn::Transform, 1, 2},
    {"UPPER", Fn::Upper, 1, 1},     {"VAL", Fn::Val, 1, 1},
    {"YEAR", Fn::Year, 1, 1},       {"ABS", Fn::Abs, 1, 1},
    {"INT", Fn::Int, 1, 1},         {"ROUND", Fn::Round, 2, 2},
    {"MAX", Fn::Max, 2, 2},         {"MIN", Fn::Min, 2, 2},
};

const FnSignature *FindFunction(const std::string &name) {
  for (const FnSignature &f : kFunctions)
    if (name == f.name) return &f;
  return nullptr;
}

constexpr ValueType C = ValueType::Character, N = ValueType::Numeric, D = ValueType::Date,
                    L = ValueType::Logical;

std::string TypeWord(ValueType t) {
  switch (t) {
    case ValueType::Character:
      return "a character value";
    case ValueType::Numeric:
      return "a number";
    case ValueType::Date:
      return "a date";
    case ValueType::Logical:
      return "a logical value";
  }
  return "?";
}

void Expect(const Node &arg, ValueType want, const char *fn, int index) {
  if (arg.type != want)
    Fail(arg.pos, std::string(fn) + ": argument " + std::to_string(index) + " must be " +
                      TypeWord(want) + ", not " + TypeWord(arg.type));
}

// Checks the arguments of a function call and gives its result type.
ValueType CheckCall(const FnSignature &sig, Node &call) {
  auto &a = call.args;
  auto expect = [&](std::size_t i, ValueType t) {
    if (i < a.size()) Expect(*a[i], t, sig.name, int(i) + 1);
  };
  switch (sig.fn) {
    case Fn::Alltrim:
    case Fn::Ltrim:
    case Fn::Rtrim:
    case Fn::Lower:
    case Fn::Upper:
      expect(0, C);
      return C;
    case Fn::At:
    case Fn::Rat:
      expect(0, C);
      expect(1, C);
      return N;
    case Fn::Chr:
    case Fn::Space:
      expect(0, N);
      return C;
    case Fn::Ctod:
    case Fn::Stod:
      expect(0, C);
      return D;
    case Fn::Date:
      return D;
    case Fn::Day:
    case Fn::Month:
    case Fn::Year:
      expect(0, D);
      return N;
    case Fn::Deleted:
      return L;
    case Fn::Descend:
      return a[0]->type == D ? N : a[0]->type;
    case Fn::Dtoc:
    case Fn::Dtos:
      expect(0, D);
      return C;
    case Fn::Empty:
      return L;
    case Fn::If:
      expect(0, L);
      if (a[1]->type != a[2]->type) Fail(a[2]->pos, "IF: the two results must be of the same type");
      return a[1]->type;
    case Fn::Left:
    case Fn::Right:
      expect(0, C);
      expect(1, N);
      return C;
    case Fn::Len:
      expect(0, C);
      return N;
    case Fn::Order:
    case Fn::Time:
      return C;
    case Fn::Padc:
    case Fn::Padl:
    case Fn::Padr:
      if (a[0]->type == L) Expect(*a[0], C, sig.name, 1);
      expect(1, N);
      expect(2, C);
      return C;
    case Fn::Recno:
      return N;
    case Fn::Str:
    case Fn::Strzero:
      expect(0, N);
      expect(1, N);
      expect(2, N);
      return C;
    case Fn::Substr:
      expect(0, C);
      expect(1, N);
      expect(2, N);
      return C;
    case Fn::Transform:
      expect(1, C);
      return C;
    case Fn::Val:
      expect(0, C);
      return N;
    case Fn::Abs:
    case Fn::Int:
      expect(0, N);
      return N;
    case Fn::Round:
      expect(0, N);
      expect(1, N);
      return N;
    case Fn::Max:
    case Fn::Min:
      if (a[0]->type == L)
        Fail(a[0]->pos, std::string(sig.name) + ": logical values have no order");
      if (a[1]->type != a[0]->type)
        Fail(a[1]->pos, std::string(sig.name) + ": both arguments must be of the same type");
      return a[0]->type;
  }
  return C;
}

// ---- parser ----

class Parser {
 public:
  Parser(std::string_view text, const Table *table) : lex_(text), table_(table) { Advance(); }

  NodePtr ParseAll() {
    if (tok_.kind == Tok::End) Fail(0, "the expression is empty");
    NodePtr n = ParseOr();
    if (tok_.kind != Tok::End) Fail(tok_.pos, "unexpected text after the end of the expression");
    return n;
  }

 private:
  // Parentheses, function calls and signs nest by recursion; a limit keeps a crafted condition
  // (an index file's, a filter's) from exhausting the stack.
  static constexpr int MaxNesting = 100;
  class Nest {
   public:
    Nest(Parser &p, std::size_t pos) : P(p) {
      if (++P.depth_ > MaxNesting)
        Fail(pos, "the expression is nested too deeply (more than " + std::to_string(MaxNesting) +
                      " levels)");
    }
    ~Nest() { --P.depth_; }
    Nest(const Nest &) = delete;
    Nest &operator=(const Nest &) = delete;

   private:
    Parser &P;
  };

  void Advance() { tok_ = lex_.Next(); }

  // AND, OR and NOT written as words are operators unless followed by "(" (a function call).
  bool IsWord(const char *w) const { return tok_.kind == Tok::Ident && tok_.text == w; }

  static NodePtr Make(Op op, std::size_t pos, ValueType type) {
    auto n = std::make_unique<Node>();
    n->op = op;
    n->pos = pos;
    n->type = type;
    return n;
  }

  NodePtr Binary(Op op, std::size_t pos, ValueType type, NodePtr l, NodePtr r) {
    NodePtr n = Make(op, pos, type);
    n->args.push_back(std::move(l));
    n->args.push_back(std::move(r));
    return n;
  }

  NodePtr ParseOr() {
    NodePtr l = ParseAnd();
    while (tok_.kind == Tok::Or || IsWord("OR")) {
      std::size_t pos = tok_.pos;
      Advance();
      NodePtr r = ParseAnd();
      RequireLogical(*l, pos, ".OR.");
      RequireLogical(*r, pos, ".OR.");
      l = Binary(Op::Or, pos, L, std::move(l), std::move(r));
    }
    return l;
  }

  NodePtr ParseAnd() {
    NodePtr l = ParseNot();
    while (tok_.kind == Tok::And || IsWord("AND")) {
      std::size_t pos = tok_.pos;
      Advance();
      NodePtr r = ParseNot();
      RequireLogical(*l, pos, ".AND.");
      RequireLogical(*r, pos, ".AND.");
      l = Binary(Op::And, pos, L, std::move(l), std::move(r));
    }
    return l;
  }

  NodePtr ParseNot() {
    if (tok_.kind == Tok::Not || IsWord("NOT")) {
      std::size_t pos = tok_.pos;
      Nest nest(*this, pos);
      Advance();
      NodePtr operand = ParseNot();
      RequireLogical(*operand, pos, ".NOT.");
      NodePtr n = Make(Op::Not, pos, L);
      n->args.push_back(std::move(operand));
      return n;
    }
    return ParseCompare();
  }

  static void RequireLogical(const Node &n, std::size_t opPos, const char *op) {
    if (n.type != L)
      Fail(n.pos < opPos ? opPos : n.pos,
           std::string(op) + " needs logical operands, not " + TypeWord(n.type));
  }

  NodePtr ParseCompare() {
    NodePtr l = ParseAdd();
    while (true) {
      Op op;
      const char *name;
      switch (tok_.kind) {
        case Tok::Eq:
          op = Op::Eq;
          name = "=";
          break;
        case Tok::ExactEq:
          op = Op::ExactEq;
          name = "==";
          break;
        case Tok::Ne:
          op = Op::Ne;
          name = "<>";
          break;
        case Tok::Lt:
          op = Op::Lt;
          name = "<";
          break;
        case Tok::Gt:
          op = Op::Gt;
          name = ">";
          break;
        case Tok::Le:
          op = Op::Le;
          name = "<=";
          break;
        case Tok::Ge:
          op = Op::Ge;
          name = ">=";
          break;
        case Tok::Dollar:
          op = Op::Contains;
          name = "$";
          break;
        default:
          return l;
      }
      std::size_t pos = tok_.pos;
      Advance();
      if (tok_.kind == Tok::End)
        Fail(tok_.pos, std::string("\"") + name + "\" needs a right operand");
      NodePtr r = ParseAdd();
      if (op == Op::Contains) {
        if (l->type != C || r->type != C) Fail(pos, "\"$\" needs character operands");
      } else {
        if (l->type != r->type)
          Fail(pos, std::string("\"") + name + "\" compares " + TypeWord(l->type) + " with " +
                        TypeWord(r->type));
        if (l->type == L && op != Op::Eq && op != Op::ExactEq && op != Op::Ne)
          Fail(pos, std::string("\"") + name + "\" cannot order logical values");
      }
      l = Binary(op, pos, L, std::move(l), std::move(r));
    }
  }

  NodePtr ParseAdd() {
    NodePtr l = ParseMul();
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      bool plus = tok_.kind == Tok::Plus;
      std::size_t pos = tok_.pos;
      Advance();
      if (tok_.kind == Tok::End)
        Fail(tok_.pos, std::string("\"") + (plus ? "+" : "-") + "\" needs a right operand");
      NodePtr r = ParseMul();
      ValueType lt = l->type, rt = r->type, result;
      if (lt == C && rt == C)
        result = C;
      else if (lt == N && rt == N)
        result = N;
      else if (lt == D && rt == N)
        result = D;
      else if (plus && lt == N && rt == D)
        result = D;
      else if (!plus && lt == D && rt == D)
        result = N;
      else
        Fail(pos, std::string("\"") + (plus ? "+" : "-") + "\" cannot combine " + TypeWord(lt) +
                      " and " + TypeWord(rt));
      l = Binary(plus ? Op::Add : Op::Sub, pos, result, std::move(l), std::move(r));
    }
    return l;
  }

  NodePtr ParseMul() {
    NodePtr l = ParseUnary();
    while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
      Op op = tok_.kind == Tok::Star ? Op::Mul : tok_.kind == Tok::Slash ? Op::Div : Op::Mod;
      std::size_t pos = tok_.pos;
      Advance();
      if (tok_.kind == Tok::End) Fail(tok_.pos, "the operator needs a right operand");
      NodePtr r = ParseUnary();
      if (l->type != N || r->type != N) Fail(pos, "arithmetic needs numbers");
      l = Binary(op, pos, N, std::move(l), std::move(r));
    }
    return l;
  }

  NodePtr ParseUnary() {
    if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      bool minus = tok_.kind == Tok::Minus;
      std::size_t pos = tok_.pos;
      Nest nest(*this, pos);
      Advance();
      NodePtr operand = ParseUnary();
      if (operand->type != N) Fail(pos, "a sign needs a number");
      if (!minus) return operand;
      NodePtr n = Make(Op::Neg, pos, N);
      n->args.push_back(std::move(operand));
      return n;
    }
    return ParsePrimary();
  }

  NodePtr Constant(Value v, std::size_t pos) {
    NodePtr n = Make(Op::Const, pos, v.type);
    n->value = std::move(v);
    return n;
  }

  NodePtr ParsePrimary() {
    Token t = tok_;
    switch (t.kind) {
      case Tok::Number:
        Advance();
        return Constant(Value::Numeric(t.number), t.pos);
      case Tok::String:
        Advance();
        return Constant(Value::Character(t.text), t.pos);
      case Tok::Date:
        Advance();
        return Constant(Value::Date(t.julian), t.pos);
      case Tok::True:
      case Tok::False:
        Advance();
        return Constant(Value::Logical(t.kind == Tok::True), t.pos);
      case Tok::LParen: {
        Nest nest(*this, t.pos);
        Advance();
        if (tok_.kind == Tok::RParen) Fail(tok_.pos, "empty parentheses");
        NodePtr inner = ParseOr();
        if (tok_.kind != Tok::RParen) Fail(tok_.pos, "\")\" expected");
        Advance();
        return inner;
      }
      case Tok::Ident:
        return ParseName();
      case Tok::End:
        Fail(t.pos, "the expression ends too early");
      default:
        Fail(t.pos, "an operand is missing");
    }
  }

  NodePtr ParseName() {
    Token t = tok_;
    Advance();
    if (tok_.kind == Tok::LParen) {
      const FnSignature *sig = FindFunction(t.text);
      if (!sig) Fail(t.pos, "unknown function " + t.text + "()");
      Nest nest(*this, t.pos);
      Advance();
      NodePtr call = Make(Op::Func, t.pos, C);
      call->fn = sig->fn;
      if (tok_.kind != Tok::RParen) {
        while (true) {
          call->args.push_back(ParseOr());
          if (tok_.kind == Tok::Comma) {
            Advance();
            continue;
          }
          break;
        }
      }
      if (tok_.kind != Tok::RParen) Fail(tok_.pos, "\")\" or \",\" expected");
      int count = int(call->args.size());
      if (count < sig->minArgs || count > sig->maxArgs) {
        std::string want = sig->minArgs == sig->maxArgs ? std::to_string(sig->minArgs)
                                                        : std::to_string(sig->minArgs) + " to " +
                                                              std::to_string(sig->maxArgs);
        Fail(t.pos, std::string(sig->name) + "() takes " + want + " argument" +
                        (sig->maxArgs == 1 ? "" : "s"));
      }
      Advance();
      call->type = CheckCall(*sig, *call);
      return call;
    }
    std::string name = t.text;
    std::size_t pos = t.pos;
    if (tok_.kind == Tok::Arrow) {  // ALIAS->FIELD: the alias is the table itself
      Advance();
      if (tok_.kind != Tok::Ident) Fail(tok_.pos, "a field name must follow \"->\"");
      name = tok_.text;
      pos = tok_.pos;
      Advance();
    }
    int field = table_ ? table_->FieldIndex(name) : -1;
    if (field < 0) Fail(pos, "unknown field " + name);
    const Field &f = table_->Fields()[std::size_t(field)];
    ValueType type = C;
    if (f.IsNumeric())
      type = N;
    else if (f.type == FieldType::Date || f.type == FieldType::DateTime)
      type = D;
    else if (f.type == FieldType::Logical)
      type = L;
    NodePtr n = Make(Op::Field, pos, type);
    n->field = field;
    return n;
  }

  Lexer lex_;
  const Table *table_;
  Token tok_;
  int depth_ = 0;
};

// ---- evaluation helpers ----

int CompareChars(std::string_view l, std::string_view r, bool exact) {
  if (!exact && l.size() > r.size()) l = l.substr(0, r.size());
  std::size_t n = std::max(l.size(), r.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char a = i < l.size() ? static_cast<unsigned char>(l[i]) : ' ';
    unsigned char b = i < r.size() ? static_cast<unsigned char>(r[i]) : ' ';
    if (a != b) return a < b ? -1 : 1;
  }
  if (exact && l.size() != r.size()) return l.size() < r.size() ? -1 : 1;
  return 0;
}

int CompareValues(const Value &l, const Value &r, bool exact) {
  switch (l.type) {
    case ValueType::Character:
      return CompareChars(l.text, r.text, exact);
    case ValueType::Numeric:
      return l.number < r.number ? -1 : (l.number > r.number ? 1 : 0);
    case ValueType::Date:
      return l.julian < r.julian ? -1 : (l.julian > r.julian ? 1 : 0);
    case ValueType::Logical:
      return int(l.logical) - int(r.logical);
  }
  return 0;
}

std::string TrimLeft(std::string s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Rounds half away from zero at the given decimals, as xBase does for STR and ROUND.
double RoundHalfAway(double x, int decimals) {
  if (decimals > 15) return x;
  double p = std::pow(10.0, decimals);
  double scaled = x * p;
  if (std::fabs(scaled) >= 1e15) return x;
  // Decimal fractions such as 2.675 are held slightly below their value; a nudge far below one
  // unit of the last kept place lets them round as written.
  double r = std::round(scaled + (scaled >= 0 ? 1e-9 : -1e-9));
  return r / p;
}

std::string StrNumber(double x, int length, int decimals, bool zeros) {
  if (length < 1) length = 1;
  if (decimals < 0) decimals = 0;
  if (decimals > length - 2) decimals = std::max(0, length - 2);
  if (length > 255) length = 255;
  double r = RoundHalfAway(x, decimals);
  if (r == 0) r = 0;  // no "-0"
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  std::string s = buf;
  if (int(s.size()) > length) return std::string(std::size_t(length), '*');
  if (zeros) {
    bool neg = !s.empty() && s[0] == '-';
    std::string digits = neg ? s.substr(1) : s;
    std::string pad(std::size_t(length) - s.size(), '0');
    return neg ? "-" + pad + digits : pad + digits;
  }
  return std::string(std::size_t(length) - s.size(), ' ') + s;
}

double Val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::size_t b = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    ++i;
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return 0;
  return std::strtod(std::string(s.substr(b, i - b)).c_str(), nullptr);
}

std::string Transform(const Value &v, std::string picture) {
  std::string functions;
  if (!picture.empty() && picture[0] == '@') {
    std::size_t sp = picture.find(' ');
    functions = Upper(picture.substr(1, sp == std::string::npos ? std::string::npos : sp - 1));
    picture = sp == std::string::npos ? std::string() : picture.substr(sp + 1);
  }
  bool upper = functions.find('!') != std::string::npos;
  std::string out;
  switch (v.type) {
    case ValueType::Character: {
      if (picture.empty()) {
        out = v.text;
      } else {
        std::size_t k = 0;
        for (char p : picture) {
          char pu = char(std::toupper(static_cast<unsigned char>(p)));
          if (pu == '9' || pu == '#' || pu == 'X' || pu == 'A' || pu == 'N' || pu == '!' ||
              pu == 'L' || pu == 'Y') {
            char c = k < v.text.size() ? v.text[k] : ' ';
            ++k;
            out += pu == '!' ? core::UpperChar(c) : c;
          } else {
            out += p;
          }
        }
      }
      break;
    }
    case ValueType::Numeric: {
      if (picture.empty()) {
        out = FormatNumber(v.number);
        break;
      }
      std::size_t dot = picture.find('.');
      int before = 0, after = 0;
      for (std::size_t i = 0; i < picture.size(); ++i)
        if (picture[i] == '9' || picture[i] == '#')
          (dot == std::string::npos || i < dot ? before : after)++;
      std::string number = StrNumber(std::fabs(v.number), 60, after, false);
      number = TrimLeft(number);
      if (v.number < 0 && RoundHalfAway(v.number, after) != 0) number = "-" + number;
      std::string intPart = number.substr(0, number.find('.'));
      std::string fracPart =
          number.find('.') == std::string::npos ? "" : number.substr(number.find('.') + 1);
      if (int(intPart.size()) > before) {
        for (char p : picture) out += (p == '9' || p == '#') ? '*' : p;
        break;
      }
      // fill the integer slots from the right
      std::string intOut;
      int digitIndex = int(intPart.size()) - 1;
      std::size_t endInt = dot == std::string::npos ? picture.size() : dot;
      for (std::size_t i = endInt; i-- > 0;) {
        char p = picture[i];
        if (p == '9' || p == '#') {
          intOut.insert(intOut.begin(), digitIndex >= 0 ? intPart[std::size_t(digitIndex)] : ' ');
          --digitIndex;
        } else if (p == ',') {
          intOut.insert(intOut.begin(), digitIndex >= 0 ? ',' : ' ');
        } else {
          intOut.insert(intOut.begin(), p);
        }
      }
      out = intOut;
      if (dot != std::string::npos) {
        out += '.';
        std::size_t k = 0;
        for (std::size_t i = dot + 1; i < picture.size(); ++i) {
          char p = picture[i];
          if (p == '9' || p == '#')
            out += k < fracPart.size() ? fracPart[k++] : '0';
          else
            out += p;
        }
      }
      if (functions.find('B') != std::string::npos) out = TrimLeft(out);
      if (functions.find('Z') != std::string::npos && v.number == 0)
        out = std::string(out.size(), ' ');
      break;
    }
    case ValueType::Date:
      out = FormatDateMdy(v.julian);
      break;
    case ValueType::Logical:
      out = picture.empty()
                ? (v.logical ? ".T." : ".F.")
                : std::string(1, (std::toupper(static_cast<unsigned char>(picture[0])) == 'Y')
                                     ? (v.logical ? 'Y' : 'N')
                                     : (v.logical ? 'T' : 'F'));
      break;
  }
  if (upper) out = core::UpperCase(out);
  return out;
}

std::string ValueAsPadText(const Value &v) {
  switch (v.type) {
    case ValueType::Character:
      return v.text;
    case ValueType::Numeric:
      return FormatNumber(v.number);
    case ValueType::Date:
      return FormatDateMdy(v.julian);
    case ValueType::Logical:
      return v.logical ? ".T." : ".F.";
  }
  return {};
}

int32_t TodayJulian() {
  std::time_t t = std::time(nullptr);
  std::tm tm;
  localtime_r(&t, &tm);
  return JulianDay(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

class Evaluator {
 public:
  Evaluator(const Table &table, const EvalContext &ctx) : table_(table), ctx_(ctx) {}

  Value Eval(const Node &n) const {
    switch (n.op) {
      case Op::Const:
        return n.value;
      case Op::Field:
        return table_.FieldValue(n.field);
      case Op::Neg: {
        Value v = Eval(*n.args[0]);
        v.number = -v.number;
        return v;
      }
      case Op::Not:
      case Op::And:
      case Op::Or:
      case Op::Eq:
      case Op::ExactEq:
      case Op::Ne:
      case Op::Lt:
      case Op::Gt:
      case Op::Le:
      case Op::Ge:
        return Value::Logical(Truth(n));
      case Op::Contains: {
        Value l = Eval(*n.args[0]);
        Value r = Eval(*n.args[1]);
        return Value::Logical(r.text.find(l.text) != std::string::npos);
      }
      case Op::Add:
      case Op::Sub:
        return AddSub(n);
      case Op::Mul:
      case Op::Div:
      case Op::Mod: {
        double l = Eval(*n.args[0]).number;
        double r = Eval(*n.args[1]).number;
        if (n.op == Op::Mul) return Value::Numeric(l * r);
        if (r == 0) Fail(n.pos, "division by zero");
        if (n.op == Op::Div) return Value::Numeric(l / r);
        double m = std::fmod(l, r);
        if (m != 0 && ((m < 0) != (r < 0))) m += r;  // the sign of the divisor, as xBase MOD
        return Value::Numeric(m);
      }
      case Op::Func:
        return Call(n);
    }
    return {};
  }

  // Logical nodes are evaluated without building Values: filters and index conditions run once
  // per record, and numbers compared with constants are the common case.
  bool Truth(const Node &n) const {
    switch (n.op) {
      case Op::Not:
        return !Truth(*n.args[0]);
      case Op::And:
        return Truth(*n.args[0]) && Truth(*n.args[1]);
      case Op::Or:
        return Truth(*n.args[0]) || Truth(*n.args[1]);
      case Op::Eq:
      case Op::ExactEq:
      case Op::Ne:
      case Op::Lt:
      case Op::Gt:
      case Op::Le:
      case Op::Ge: {
        int c;
        if (n.args[0]->type == ValueType::Numeric) {
          double l = Number(*n.args[0]), r = Number(*n.args[1]);
          c = l < r ? -1 : (l > r ? 1 : 0);
        } else {
          Value lv, rv;
          const Value &l = Ref(*n.args[0], lv);
          const Value &r = Ref(*n.args[1], rv);
          c = CompareValues(l, r, n.op == Op::ExactEq);
        }
        switch (n.op) {
          case Op::Eq:
          case Op::ExactEq:
            return c == 0;
          case Op::Ne:
            return c != 0;
          case Op::Lt:
            return c < 0;
          case Op::Gt:
            return c > 0;
          case Op::Le:
            return c <= 0;
          default:
            return c >= 0;
        }
      }
      case Op::Const:
        return n.value.logical;
      case Op::Field:
        return table_.FieldLogical(n.field);
      default:
        return Eval(n).logical;
    }
  }

 private:
  double Number(const Node &n) const {
    if (n.op == Op::Const) return n.value.number;
    if (n.op == Op::Field) return table_.FieldNumber(n.field);
    return Eval(n).number;
  }

  // The node's value: constants by reference, anything else evaluated into tmp.
  const Value &Ref(const Node &n, Value &tmp) const {
    if (n.op == Op::Const) return n.value;
    tmp = Eval(n);
    return tmp;
  }

  Value AddSub(const Node &n) const {
    Value l = Eval(*n.args[0]);
    Value r = Eval(*n.args[1]);
    bool plus = n.op == Op::Add;
    if (l.type == C) {
      std::string s;
      if (plus) {
        s = l.text + r.text;
      } else {
        std::string trimmed = TrimRight(l.text);
        s = trimmed + r.text + std::string(l.text.size() - trimmed.size(), ' ');
      }
      if (s.size() > kMaxText) Fail(n.pos, "the text is too long");
      return Value::Character(std::move(s));
    }
    if (l.type == N && r.type == N)
      return Value::Numeric(plus ? l.number + r.number : l.number - r.number);
    if (l.type == D && r.type == D) {
      if (l.julian == 0 || r.julian == 0) return Value::Numeric(0);
      return Value::Numeric(double(l.julian) - double(r.julian));
    }
    // date and number
    int32_t j = l.type == D ? l.julian : r.julian;
    double days = l.type == D ? r.number : l.number;
    if (j == 0) return Value::Date(0);
    double result = plus ? double(j) + std::trunc(days) : double(j) - std::trunc(days);
    if (result < 1721426 || result > 5373484) Fail(n.pos, "the date is out of range");
    return Value::Date(int32_t(result));
  }

  static long IntArg(const Value &v, const Node &n, const char *fn, long lo, long hi) {
    double x = std::trunc(v.number);
    if (!(x >= double(lo) && x <= double(hi)))
      Fail(n.pos, std::string(fn) + ": the number " + FormatNumber(v.number) + " is out of range");
    return long(x);
  }

  Value Call(const Node &n) const {
    std::vector<Value> a;
    a.reserve(n.args.size());
    if (n.fn == Fn::If) {
      bool cond = Eval(*n.args[0]).logical;
      return Eval(*n.args[cond ? 1 : 2]);
    }
    for (const auto &arg : n.args) a.push_back(Eval(*arg));
    const long kMax = long(kMaxText);
    switch (n.fn) {
      case Fn::Alltrim:
        return Value::Character(TrimLeft(TrimRight(a[0].text)));
      case Fn::Ltrim:
        return Value::Character(TrimLeft(a[0].text));
      case Fn::Rtrim:
        return Value::Character(TrimRight(a[0].text));
      case Fn::At:
      case Fn::Rat: {
        if (a[0].text.empty()) return Value::Numeric(0);
        std::size_t p = n.fn == Fn::At ? a[1].text.find(a[0].text) : a[1].text.rfind(a[0].text);
        return Value::Numeric(p == std::string::npos ? 0 : double(p + 1));
      }
      case Fn::Chr:
        return Value::Character(std::string(1, char(IntArg(a[0], n, "CHR", 0, 255))));
      case Fn::Ctod:
        return Value::Date(ParseDateMdy(a[0].text));
      case Fn::Stod:
        return Value::Date(ParseDateDtos(a[0].text));
      case Fn::Date:
        return Value::Date(ctx_.today != 0 ? ctx_.today : TodayJulian());
      case Fn::Day:
      case Fn::Month:
      case Fn::Year: {
        int y, m, d;
        CivilDate(a[0].julian, y, m, d);
        return Value::Numeric(n.fn == Fn::Day ? d : n.fn == Fn::Month ? m : y);
      }
      case Fn::Deleted:
        return Value::Logical(table_.IsDeleted());
      case Fn::Descend:
        switch (a[0].type) {
          case C: {
            std::string s = a[0].text;
            for (char &c : s) c = char(uint8_t(256 - static_cast<unsigned char>(c)));
            return Value::Character(std::move(s));
          }
          case N:
            return Value::Numeric(-a[0].number);
          case D:
            return Value::Numeric(-double(a[0].julian));
          case L:
            return Value::Logical(!a[0].logical);
        }
        break;
      case Fn::Dtoc:
        return Value::Character(FormatDateMdy(a[0].julian));
      case Fn::Dtos:
        return Value::Character(FormatDateDtos(a[0].julian));
      case Fn::Empty:
        switch (a[0].type) {
          case C:
            return Value::Logical(a[0].text.find_first_not_of(" \t\r\n") == std::string::npos);
          case N:
            return Value::Logical(a[0].number == 0);
          case D:
            return Value::Logical(a[0].julian == 0);
          case L:
            return Value::Logical(!a[0].logical);
        }
        break;
      case Fn::Left: {
        long k = std::max(0L, IntArg(a[1], n, "LEFT", -kMax, kMax));
        return Value::Character(a[0].text.substr(0, std::size_t(k)));
      }
      case Fn::Right: {
        long k = std::max(0L, IntArg(a[1], n, "RIGHT", -kMax, kMax));
        const std::string &s = a[0].text;
        return Value::Character(std::size_t(k) >= s.size() ? s
                                                           : s.substr(s.size() - std::size_t(k)));
      }
      case Fn::Len:
        return Value::Numeric(double(a[0].text.size()));
      case Fn::Lower:
        return Value::Character(core::LowerCase(a[0].text));
      case Fn::Upper:
        return Value::Character(core::UpperCase(a[0].text));
      case Fn::Order:
        return Value::Character(ctx_.orderName);
      case Fn::Padc:
      case Fn::Padl:
      case Fn::Padr: {
        std::string s = ValueAsPadText(a[0]);
        long width = std::max(0L, IntArg(a[1], n, "PAD", -kMax, kMax));
        char fill = a.size() > 2 && !a[2].text.empty() ? a[2].text[0] : ' ';
        std::size_t w = std::size_t(width);
        if (s.size() >= w) return Value::Character(s.substr(0, w));
        std::size_t pad = w - s.size();
        if (n.fn == Fn::Padl) return Value::Character(std::string(pad, fill) + s);
        if (n.fn == Fn::Padr) return Value::Character(s + std::string(pad, fill));
        return Value::Character(std::string(pad / 2, fill) + s + std::string(pad - pad / 2, fill));
      }
      case Fn::Recno:
        return Value::Numeric(table_.RecNo());
      case Fn::Space:
        return Value::Character(std::string(std::size_t(IntArg(a[0], n, "SPACE", 0, kMax)), ' '));
      case Fn::Str:
      case Fn::Strzero: {
        int length = a.size() > 1 ? int(IntArg(a[1], n, "STR", 1, 255)) : 10;
        int decimals = a.size() > 2 ? int(IntArg(a[2], n, "STR", 0, 255)) : 0;
        return Value::Character(StrNumber(a[0].number, length, decimals, n.fn == Fn::Strzero));
      }
      case Fn::Substr: {
        long start = IntArg(a[1], n, "SUBSTR", -kMax, kMax);
        if (start < 1) Fail(n.args[1]->pos, "SUBSTR: the start must be 1 or more");
        const std::string &s = a[0].text;
        if (std::size_t(start) > s.size()) return Value::Character("");
        std::size_t len = std::string::npos;
        if (a.size() > 2) {
          long k = IntArg(a[2], n, "SUBSTR", -kMax, kMax);
          if (k < 0) Fail(n.args[2]->pos, "SUBSTR: the length must not be negative");
          len = std::size_t(k);
        }
        return Value::Character(s.substr(std::size_t(start - 1), len));
      }
      case Fn::Time: {
        std::time_t t = std::time(nullptr);
        std::tm tm;
        localtime_r(&t, &tm);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        return Value::Character(buf);
      }
      case Fn::Transform:
        return Value::Character(Transform(a[0], a.size() > 1 ? a[1].text : std::string()));
      case Fn::Val:
        return Value::Numeric(Val(a[0].text));
      case Fn::Abs:
        return Value::Numeric(std::fabs(a[0].number));
      case Fn::Int:
        return Value::Numeric(std::trunc(a[0].number));
      case Fn::Round: {
        long d = IntArg(a[1], n, "ROUND", -15, 15);
        if (d >= 0) return Value::Numeric(RoundHalfAway(a[0].number, int(d)));
        double p = std::pow(10.0, double(-d));
        return Value::Numeric(RoundHalfAway(a[0].number / p, 0) * p);
      }
      case Fn::Max:
      case Fn::Min: {
        int c = CompareValues(a[0], a[1], true);
        bool first = n.fn == Fn::Max ? c >= 0 : c <= 0;
        return first ? a[0] : a[1];
      }
      case Fn::If:
        break;
    }
    return {};
  }

  const Table &table_;
  const EvalContext &ctx_;
};

}  // namespace

Expression::Expression(Expression &&) noexcept = default;
Expression &Expression::operator=(Expression &&) noexcept = default;
Expression::~Expression() = default;

Expression Expression::Parse(std::string_view text, const Table *table) {
  Expression e;
  e.text_ = std::string(text);
  Parser parser(e.text_, table);
  e.root_ = parser.ParseAll();
  return e;
}

ValueType Expression::Type() const {
  return root_ ? root_->type : ValueType::Character;
}

Value Expression::Evaluate(const Table &table, const EvalContext &context) const {
  if (!root_) throw ExpressionError(0, "the expression is empty");
  return Evaluator(table, context).Eval(*root_);
}

bool Expression::IsTrue(const Table &table, const EvalContext &context) const {
  if (Type() != ValueType::Logical)
    throw ExpressionError(0, "the expression is not logical but " + TypeWord(Type()));
  return Evaluator(table, context).Truth(*root_);
}

ExpressionTest TestExpression(std::string_view text, const Table *table) {
  ExpressionTest result;
  try {
    Expression e = Expression::Parse(text, table);
    result.valid = true;
    result.type = e.Type();
  } catch (const ExpressionError &err) {
    result.position = err.Position();
    result.message = err.Reason();
  }
  return result;
}

}  // namespace kelvanor::xbase
