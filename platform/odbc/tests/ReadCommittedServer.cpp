/*
 * An in-memory SQL server for tests that gives each row a committed and a pending version, so that
 * readers see committed data and writers wait for each other's row locks. A ServerSession passes a
 * statement to Impl::Run, which tokenizes, parses and executes it, and which returns the number of
 * the transaction to wait for when a lock is in the way. One mutex guards all state, and one
 * condition variable serves all waits. Interleave runs several writers on pool threads, lets one
 * of them move at a time and asks a chooser which. Schedules supplies choosers that go through the
 * orders one after another and prunes those that differ only in moves that commute.
 */
#include "ReadCommittedServer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace odbctest {

using platform::jet::Value;
using platform::jet::VarType;
using platform::odbc::Column;
using platform::odbc::Error;
using platform::odbc::Result;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The one place where errors get their shape: a number, a five-character SQLSTATE, a fixed source
// and the text.
Error ServerError(long number, const char* state, std::string text) {
  Error e;
  e.number = number;
  e.state = state;
  e.source = "[nuvtest][ReadCommittedServer]";
  e.description = std::move(text);
  return e;
}

// --- tables ------------------------------------------------------------------

struct ColumnDef {
  std::string name;
  VarType type = VarType::Text;
  int sqlType = 0;
  long size = 0;
  // Also set for the columns of the primary key. Stored enforces it.
  bool notNull = false;
  // Stays Null without a DEFAULT clause. Insert uses it for the columns a statement does not name.
  Value byDefault;
};

// A row's committed version, and the version of the transaction that holds
// its lock (none: that transaction deleted it).
struct Row {
  // None for a row that was inserted and not committed yet. Other transactions do not see such a
  // row, but an equal key still makes them wait.
  std::optional<std::vector<Value>> committed;
  // 0 when nobody holds the row. While it is not 0, the pending version counts, and an empty
  // pending version then means a deletion.
  std::uint64_t owner = 0;
  std::optional<std::vector<Value>> pending;
};

struct Table {
  std::string name;
  std::vector<ColumnDef> columns;
  // Indexes into columns, in key order. Empty for a table without a key, which accepts equal rows.
  std::vector<std::size_t> key;
  std::vector<Row> rows;

  // Compares names without regard to case and gives -1 for an unknown column. The callers turn
  // that into an error of their own.
  int Find(std::string_view column) const {
    const auto same = [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    };
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (std::equal(columns[i].name.begin(), columns[i].name.end(), column.begin(), column.end(),
                     same))
        return static_cast<int>(i);
    return -1;
  }
};

// What transaction `txn` sees of a row.
const std::vector<Value>* Visible(const Row& r, std::uint64_t txn) {
  // The holder of a row sees its own version, or nothing if it deleted the row. All others see the
  // committed one, so reading never needs to wait.
  if (r.owner != 0 && r.owner == txn) return r.pending ? &*r.pending : nullptr;
  return r.committed ? &*r.committed : nullptr;
}

// -1, 0, 1; Null sorts first. Numbers compare as numbers, the rest as texts.
int Compare(const Value& a, const Value& b) {
  // Two Nulls count as equal here, which sorting needs. The SQL comparisons in Evaluate deal with
  // Null before they get this far.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : a.IsNull() ? -1 : 1;
  if (a.IsNumeric() && b.IsNumeric()) {
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // A value that is not Bytes counts as an empty block when it is compared with one that is.
  if (a.Type() == VarType::Bytes || b.Type() == VarType::Bytes) {
    const auto ab = a.Type() == VarType::Bytes ? a.AsBytes() : std::vector<std::uint8_t>();
    const auto bb = b.Type() == VarType::Bytes ? b.AsBytes() : std::vector<std::uint8_t>();
    return ab < bb ? -1 : ab > bb ? 1 : 0;
  }
  // Also the path for a number against a text, so there "10" sorts before "9". The texts are
  // compared byte by byte, and case matters.
  const std::string x = a.ToText(), y = b.ToText();
  return x < y ? -1 : x > y ? 1 : 0;
}

bool SameKey(const Table& t, const std::vector<Value>& a, const std::vector<Value>& b) {
  // Without a key no two rows clash, so Insert and Change find no duplicates in such a table.
  if (t.key.empty()) return false;
  for (std::size_t k : t.key)
    if (Compare(a[k], b[k]) != 0) return false;
  return true;
}

// --- statements --------------------------------------------------------------

struct Token {
  // The kind defaults to end, so a plain Token{} is the mark that closes the list.
  enum Kind { word, name, number, text, marker, symbol, end } kind = end;
  std::string s;  // the word, name or symbol; a text's value
  Value v;        // a number's value
};

// Cuts a statement into tokens and puts an end token after the last. On false, error names what
// could not be read, and Run makes a syntax error of it.
bool Tokenize(std::string_view sql, std::vector<Token>& out, std::string& error) {
  std::size_t i = 0;
  const std::size_t n = sql.size();
  while (i < n) {
    const char c = sql[i];
    Token t;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '[') {
      t.kind = Token::name;
      ++i;
      for (;;) {
        if (i >= n) {
          error = "an unclosed [";
          return false;
        }
        // A doubled ']' stands for one inside the name: [a]]b] gives a]b.
        if (sql[i] == ']') {
          if (i + 1 < n && sql[i + 1] == ']') {
            t.s += ']';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.s += sql[i++];
      }
    } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && sql[i + 1] == '\'')) {
      t.kind = Token::text;
      // Skips the quote, or the N and the quote of a national text. Both forms give the same kind
      // of token.
      i += c == '\'' ? 1 : 2;
      for (;;) {
        if (i >= n) {
          error = "an unclosed quote";
          return false;
        }
        // A doubled quote stands for one: 'it''s' gives it's.
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') {
            t.s += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.s += sql[i++];
      }
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      t.kind = Token::number;
      std::size_t start = i;
      while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      // A number has to begin with a digit, and a sign is never part of it: the minus comes as a
      // symbol and is applied by the parser.
      bool real = i < n && sql[i] == '.';
      if (real) {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      std::string_view digits = sql.substr(start, i - start);
      if (real) {
        double d = 0;
        // from_chars does not depend on the locale, so the decimal point is always a dot.
        std::from_chars(digits.data(), digits.data() + digits.size(), d);
        t.v = Value::Double(d);
      } else {
        std::int64_t v = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // An integer above the 32-bit range becomes a Double: 5000000000 is kept as 5000000000.0.
        t.v = v <= INT32_MAX ? Value::Long(static_cast<std::int32_t>(v))
                             : Value::Double(static_cast<double>(v));
      }
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '@') {
      t.kind = Token::word;
      while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' ||
                       sql[i] == '#' || sql[i] == '@' || sql[i] == '$'))
        t.s += sql[i++];
    } else if (c == '?') {
      t.kind = Token::marker;
      ++i;
    } else {
      t.kind = Token::symbol;
      // The pairs are tried before the single characters, otherwise "<=" would come out as "<" and
      // "=".
      static const char* const pairs[] = {"<=", ">=", "<>", "!="};
      for (const char* p : pairs)
        if (sql.substr(i, 2) == p) t.s = p;
      if (t.s.empty()) {
        if (std::string_view("(),.=<>+-*/;").find(c) == std::string_view::npos) {
          error = std::string("the character '") + c + "'";
          return false;
        }
        t.s = std::string(1, c);
      }
      i += t.s.size();
    }
    out.push_back(std::move(t));
  }
  // The parser relies on this token: looking ahead past the last one keeps returning it.
  out.push_back(Token{});
  return true;
}

struct Expr {
  // The default, a literal with an empty Value, is at the same time the expression for NULL.
  enum Op {
    literal,
    marker,
    column,
    negate,
    add,
    sub,
    mul,
    div,
    eq,
    ne,
    lt,
    le,
    gt,
    ge,
    both,
    either,
    inverse,
    isNull,
    notNull,
    max,
    min,
    count
  } op = literal;
  Value v;
  std::size_t at = 0;  // a marker's number, a column's index
  std::string name;    // a column's name as written
  // One operand for negate, inverse and the null tests, two for arithmetic, comparison and logic,
  // and none for count(*).
  std::vector<Expr> kids;
};

// A statement error: what the caller's Error gets.
struct Refusal {
  // Thrown from any depth of parsing or evaluation and caught in ServerSession::Execute, which
  // hands the error to its caller.
  Error error;
};

[[noreturn]] void Refuse(long number, const char* state, std::string text) {
  throw Refusal{ServerError(number, state, std::move(text))};
}

// A recursive-descent parser. The loosest binding comes first: or, and, not, comparison, sum,
// product, primary. It keeps a view of the statement for its error texts, so the SQL text has to
// outlive the parser.
class Parser {
 public:
  Parser(std::vector<Token> tokens, std::string_view sql) : m_t(std::move(tokens)), m_sql(sql) {}

  // The answer to any statement this server cannot parse: it is refused with its whole text and
  // the number of the token reached.
  [[noreturn]] void Unknown() const {
    Refuse(102, "42000",
           "The test server does not know this statement (near token " + std::to_string(m_at) +
               "): " + std::string(m_sql));
  }
  const Token& Peek(std::size_t ahead = 0) const {
    // The index is held at the last token, which is the end token, so looking ahead needs no check
    // by the caller.
    return m_t[std::min(m_at + ahead, m_t.size() - 1)];
  }
  bool IsWord(const char* w, std::size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    // Matches unquoted words only, so a table called [select] is not taken for the keyword. The
    // word passed in has to be lowercase.
    return t.kind == Token::word && Lower(t.s) == w;
  }
  bool Word(const char* w) {
    // Moves on only when the word is there. This is why callers can try an optional word, such as
    // "asc", and ignore the result.
    if (!IsWord(w)) return false;
    ++m_at;
    return true;
  }
  void ExpectWord(const char* w) {
    if (!Word(w)) Unknown();
  }
  bool Symbol(const char* s) {
    if (Peek().kind != Token::symbol || Peek().s != s) return false;
    ++m_at;
    return true;
  }
  void ExpectSymbol(const char* s) {
    if (!Symbol(s)) Unknown();
  }
  // A name: bracketed, or a word (owner prefixes such as "dbo." dropped).
  std::string Name() {
    const Token& t = Peek();
    if (t.kind != Token::name && t.kind != Token::word) Unknown();
    std::string s = t.s;
    ++m_at;
    // Each dot and name replaces what was read before, so dbo.Surveys gives Surveys.
    while (Peek().kind == Token::symbol && Peek().s == "." &&
           (Peek(1).kind == Token::name || Peek(1).kind == Token::word)) {
      m_at += 1;
      s = Peek().s;
      ++m_at;
    }
    return s;
  }
  bool AtEnd() {
    // One closing semicolon is allowed and taken. Whatever follows it makes the statement unknown.
    Symbol(";");
    return Peek().kind == Token::end;
  }
  void Skip() { ++m_at; }

  Expr Expression() { return Or(); }

 private:
  Expr Binary(Expr::Op op, Expr a, Expr b) {
    Expr e;
    e.op = op;
    e.kids.push_back(std::move(a));
    e.kids.push_back(std::move(b));
    return e;
  }
  Expr Or() {
    // The loops of Or, And, Sum and Product hang what they have so far on the left, so operators
    // of equal rank group from the left: 10 - 3 - 2 is (10 - 3) - 2.
    Expr e = And();
    while (Word("or")) e = Binary(Expr::either, std::move(e), And());
    return e;
  }
  Expr And() {
    Expr e = Not();
    while (Word("and")) e = Binary(Expr::both, std::move(e), Not());
    return e;
  }
  Expr Not() {
    // Binds more loosely than a comparison, so "not a = 1" negates the comparison and not the
    // column.
    if (Word("not")) {
      Expr e;
      e.op = Expr::inverse;
      e.kids.push_back(Not());
      return e;
    }
    return Comparison();
  }
  Expr Comparison() {
    Expr e = Sum();
    // The order does not matter here, since the tokenizer already delivers "<=" as one symbol that
    // never equals "<".
    static const std::pair<const char*, Expr::Op> ops[] = {
        {"=", Expr::eq},  {"<>", Expr::ne}, {"!=", Expr::ne}, {"<=", Expr::le},
        {">=", Expr::ge}, {"<", Expr::lt},  {">", Expr::gt}};
    for (const auto& [s, op] : ops)
      if (Symbol(s)) return Binary(op, std::move(e), Sum());
    if (Word("is")) {
      Expr t;
      t.op = Word("not") ? Expr::notNull : Expr::isNull;
      ExpectWord("null");
      t.kids.push_back(std::move(e));
      return t;
    }
    return e;
  }
  Expr Sum() {
    Expr e = Product();
    for (;;) {
      if (Symbol("+"))
        e = Binary(Expr::add, std::move(e), Product());
      else if (Symbol("-"))
        e = Binary(Expr::sub, std::move(e), Product());
      else
        return e;
    }
  }
  Expr Product() {
    Expr e = Primary();
    for (;;) {
      if (Symbol("*"))
        e = Binary(Expr::mul, std::move(e), Primary());
      else if (Symbol("/"))
        e = Binary(Expr::div, std::move(e), Primary());
      else
        return e;
    }
  }
  Expr Primary() {
    Expr e;
    const Token& t = Peek();
    if (Symbol("(")) {
      e = Expression();
      ExpectSymbol(")");
      return e;
    }
    // The sign takes just the next primary, so -2 * 3 is (-2) * 3.
    if (Symbol("-")) {
      e.op = Expr::negate;
      e.kids.push_back(Primary());
      return e;
    }
    if (t.kind == Token::number) {
      e.v = t.v;
      ++m_at;
      return e;
    }
    if (t.kind == Token::text) {
      e.v = Value::Text(t.s);
      ++m_at;
      return e;
    }
    if (t.kind == Token::marker) {
      e.op = Expr::marker;
      // Markers are numbered as they are parsed, which is from left to right in the text. The
      // number is the index of the bound value.
      e.at = m_markers++;
      ++m_at;
      return e;
    }
    if (Word("null")) return e;
    // These words are functions only when a "(" follows, so a column named count can still be read
    // as a name.
    for (const auto& [w, op] : {std::pair{"max", Expr::max}, std::pair{"min", Expr::min},
                                std::pair{"count", Expr::count}})
      if (IsWord(w) && Peek(1).kind == Token::symbol && Peek(1).s == "(") {
        m_at += 2;
        e.op = op;
        // count(*) keeps no operand. Evaluate is never asked for one, because Select counts the
        // rows itself.
        if (op == Expr::count && Symbol("*")) {
          ExpectSymbol(")");
          return e;
        }
        e.kids.push_back(Expression());
        ExpectSymbol(")");
        return e;
      }
    // Comes last, since any word that was not recognized above is taken as a column name.
    if (t.kind == Token::name || t.kind == Token::word) {
      e.op = Expr::column;
      e.name = Name();
      return e;
    }
    Unknown();
  }

  std::vector<Token> m_t;
  std::string_view m_sql;
  std::size_t m_at = 0;
  std::size_t m_markers = 0;
};

// Resolves the column names of an expression against a table.
void Bind(Expr& e, const Table& t) {
  // Stores the index of the column in the expression. It has to run before Evaluate reads a row,
  // and again whenever the statement is parsed anew, because the index holds for this table as it
  // is now.
  if (e.op == Expr::column) {
    const int at = t.Find(e.name);
    if (at < 0) Refuse(207, "42S22", "Invalid column name '" + e.name + "'.");
    e.at = static_cast<std::size_t>(at);
  }
  for (Expr& k : e.kids) Bind(k, t);
}

bool IsAggregate(const Expr& e) {
  return e.op == Expr::max || e.op == Expr::min || e.op == Expr::count;
}

bool IsInteger(const Value& v) {
  return v.Type() == VarType::I4 || v.Type() == VarType::I2 || v.Type() == VarType::UI1 ||
         v.Type() == VarType::Bool;
}

// Computes an expression for one row. A null row means there are no columns to read, as in the
// VALUES of an INSERT, and a column name is then refused. Errors leave as a Refusal.
Value Evaluate(const Expr& e, const std::vector<Value>* row, const std::vector<Value>& params) {
  switch (e.op) {
    case Expr::literal:
      return e.v;
    case Expr::marker:
      return params[e.at];
    case Expr::column:
      if (!row) Refuse(207, "42S22", "Invalid column name '" + e.name + "'.");
      return (*row)[e.at];
    case Expr::negate: {
      Value v = Evaluate(e.kids[0], row, params);
      if (v.IsNull()) return v;
      return IsInteger(v) ? Value::Long(-v.ToLong()) : Value::Double(-v.ToDouble());
    }
    case Expr::add:
    case Expr::sub:
    case Expr::mul:
    case Expr::div: {
      Value a = Evaluate(e.kids[0], row, params), b = Evaluate(e.kids[1], row, params);
      if (a.IsNull() || b.IsNull()) return Value();
      // Between two values that are not numbers, "+" joins their texts.
      if (e.op == Expr::add && !a.IsNumeric() && !b.IsNumeric())
        return Value::Text(a.ToText() + b.ToText());
      // Whole numbers are computed in 64 bits and checked afterwards, so 2147483647 + 1 is refused
      // as an overflow and does not wrap. Division goes the other way, by doubles, and 7 / 2 gives
      // 3.5.
      if (IsInteger(a) && IsInteger(b) && e.op != Expr::div) {
        const std::int64_t x = a.ToLong(), y = b.ToLong();
        const std::int64_t r = e.op == Expr::add ? x + y : e.op == Expr::sub ? x - y : x * y;
        if (r < INT32_MIN || r > INT32_MAX)
          Refuse(8115, "22003",
                 "Arithmetic overflow error converting expression to data type int.");
        return Value::Long(static_cast<std::int32_t>(r));
      }
      const double x = a.ToDouble(), y = b.ToDouble();
      if (e.op == Expr::div && y == 0) Refuse(8134, "22012", "Divide by zero error encountered.");
      return Value::Double(e.op == Expr::add   ? x + y
                           : e.op == Expr::sub ? x - y
                           : e.op == Expr::mul ? x * y
                                               : x / y);
    }
    case Expr::eq:
    case Expr::ne:
    case Expr::lt:
    case Expr::le:
    case Expr::gt:
    case Expr::ge: {
      Value a = Evaluate(e.kids[0], row, params), b = Evaluate(e.kids[1], row, params);
      // A comparison with Null gives Null and not false. Holds then drops the row, and a "not"
      // around it changes nothing about that.
      if (a.IsNull() || b.IsNull()) return Value();
      const int c = Compare(a, b);
      const bool r = e.op == Expr::eq   ? c == 0
                     : e.op == Expr::ne ? c != 0
                     : e.op == Expr::lt ? c < 0
                     : e.op == Expr::le ? c <= 0
                     : e.op == Expr::gt ? c > 0
                                        : c >= 0;
      return Value::Bool(r);
    }
    case Expr::both:
    case Expr::either: {
      // Both sides are always evaluated, so a division by zero on the right is refused even when
      // the left side has already decided the result.
      Value a = Evaluate(e.kids[0], row, params), b = Evaluate(e.kids[1], row, params);
      const bool x = !a.IsNull() && a.ToLong() != 0, y = !b.IsNull() && b.ToLong() != 0;
      return Value::Bool(e.op == Expr::both ? x && y : x || y);
    }
    case Expr::inverse: {
      Value a = Evaluate(e.kids[0], row, params);
      if (a.IsNull()) return a;
      return Value::Bool(a.ToLong() == 0);
    }
    case Expr::isNull:
    case Expr::notNull: {
      const bool null = Evaluate(e.kids[0], row, params).IsNull();
      return Value::Bool(e.op == Expr::isNull ? null : !null);
    }
    // Aggregates are computed by Select over all rows. One that gets here stands in a place that
    // has a single row or none, such as a condition.
    default:
      Refuse(147, "42000", "An aggregate may only appear in the select list.");
  }
}

bool Holds(const Expr* where, const std::vector<Value>& row, const std::vector<Value>& params) {
  if (!where) return true;
  Value v = Evaluate(*where, &row, params);
  // A condition that gives Null does not hold, and a statement without a condition takes all rows.
  return !v.IsNull() && v.ToLong() != 0;
}

// A column type as the stores write it for SQL Server (and SQLite's names).
ColumnDef ParseColumn(Parser& p) {
  ColumnDef c;
  c.name = p.Name();
  const std::string type = Lower(p.Name());
  long size = 0;
  bool max = false;
  if (p.Symbol("(")) {
    // The length is either the word max or a single number. Anything else in the parentheses makes
    // the statement unknown.
    if (p.Word("max")) {
      max = true;
    } else if (p.Peek().kind == Token::number) {
      size = p.Peek().v.ToLong();
      p.Skip();
    } else {
      p.Unknown();
    }
    p.ExpectSymbol(")");
  }
  if (type == "int" || type == "integer") {
    c.type = VarType::I4, c.sqlType = 4, c.size = 10;
  } else if (type == "smallint") {
    c.type = VarType::I2, c.sqlType = 5, c.size = 5;
  } else if (type == "bit") {
    c.type = VarType::Bool, c.sqlType = -7, c.size = 1;
  } else if (type == "float" || type == "double" || type == "real") {
    // Takes the second word of "double precision" if it is there.
    p.Word("precision");
    c.type = VarType::R8, c.sqlType = 8, c.size = 15;
  } else if (type == "nvarchar" || type == "varchar" || type == "nchar" || type == "char") {
    c.type = VarType::Text;
    c.sqlType = max ? (type[0] == 'n' ? -10 : -1) : (type[0] == 'n' ? -9 : 12);
    // A text type without a length gets 1, and (max) gets the largest length. The limit is
    // enforced in Stored.
    c.size = max ? 1073741823 : std::max(size, 1L);
  } else if (type == "text" || type == "ntext") {
    c.type = VarType::Text, c.sqlType = type == "text" ? -1 : -10, c.size = 1073741823;
  } else if (type == "varbinary" || type == "blob" || type == "image") {
    // blob and image have no limit of their own, so they are treated like varbinary(max).
    c.type = VarType::Bytes, c.sqlType = max || type != "varbinary" ? -4 : -3;
    c.size = max || type != "varbinary" ? 2147483647 : std::max(size, 1L);
  } else {
    Refuse(2715, "42000", "Column, parameter, or variable: cannot find data type " + type + ".");
  }
  return c;
}

// A value as its column keeps it.
Value Stored(const ColumnDef& c, const Table& t, const Value& v) {
  // The gate each inserted or updated value passes: it refuses Null where the column forbids it,
  // and converts the rest to the kind of the column.
  if (v.IsNull()) {
    if (c.notNull)
      Refuse(515, "23000",
             "Cannot insert the value NULL into column '" + c.name + "', table '" + t.name +
                 "'; column does not allow nulls. INSERT fails.");
    return Value();
  }
  auto number = [&]() -> double {
    if (v.IsNumeric()) return v.ToDouble();
    double d = 0;
    const std::string s = v.ToText();
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole text has to be a number: "12" is converted, while "12x" is refused because the
    // reading stops before its end.
    if (ec != std::errc() || end != s.data() + s.size())
      Refuse(
          245, "22018",
          "Conversion failed when converting the value '" + s + "' for column '" + c.name + "'.");
    return d;
  };
  switch (c.type) {
    case VarType::I4:
      return Value::Long(static_cast<std::int32_t>(number()));
    case VarType::I2:
      return Value::Int16(static_cast<std::int16_t>(number()));
    case VarType::Bool:
      return Value::Bool(number() != 0);
    case VarType::R8:
      return Value::Double(number());
    case VarType::Bytes:
      if (v.Type() != VarType::Bytes)
        Refuse(257, "22018", "Implicit conversion to varbinary is not allowed (" + c.name + ").");
      return v;
    default: {
      std::string s = v.ToText();
      // These are the codes ParseColumn gives to text columns with a length. The unlimited ones
      // skip the check.
      if (c.sqlType == -9 || c.sqlType == 12) {
        // Counts characters and not bytes by leaving out the UTF-8 continuation bytes.
        // "Caf\xc3\xa9" has five bytes and four characters, so it fits a column of length 4.
        const long characters = static_cast<long>(std::count_if(s.begin(), s.end(), [](char ch) {
          return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        }));
        if (characters > c.size)
          Refuse(8152, "22001",
                 "String or binary data would be truncated in column '" + c.name + "' of table '" +
                     t.name + "'.");
      }
      return Value::Text(std::move(s));
    }
  }
}

}  // namespace

// --- the server ----------------------------------------------------------------

struct ReadCommittedServer::Tables {
  std::map<std::string, Table> byName;  // by lowercase name
};

struct ReadCommittedServer::Impl {
  // Guards all the fields below. The sessions, the pool threads and Interleave take it, and the
  // waits on cv release it while they sleep.
  std::mutex mu;
  // Shared by waits for turns, for locks, for jobs and for the writers to come to rest. One
  // wake-up has to reach the right waiter among them, hence notify_all throughout.
  std::condition_variable cv;
  Tables tables;
  // A waiting statement watches for its blocker to leave this set. Numbers are not reused, since
  // lastTxn only grows, so a new transaction cannot be mistaken for the old one.
  std::set<std::uint64_t> live;  // open transactions
  std::uint64_t lastTxn = 0;
  // Without a value, a statement outside Interleave waits until the lock is free.
  std::optional<std::chrono::milliseconds> lockTimeout;
  int waiters = 0;  // statements waiting for a lock outside Interleave

  // Interleave's writers.
  struct Writer {
    enum State { running, waitingTurn, waitingLock, done } state = running;
    // Set by Interleave to let the writer move, and cleared by the writer when it wakes.
    bool go = false;
    // How a lock wait is to end. Interleave sets it before go, and Wait puts it back to retry.
    enum class Ends { retry, timeout, deadlock } ends = Ends::retry;
    std::uint64_t blockedOn = 0;
    int timeoutsLeft = 0;
    // Calls made so far, which gives the number in the marks of the log. moves also counts
    // retries, timeouts and deadlocks, and so numbers each move of the writer uniquely.
    int calls = 0;
    int moves = 0;
    std::string last;       // the statement of its last call
    std::uint64_t txn = 0;  // the transaction it runs in (0: its own)
  };
  // Empty outside Interleave. Mine then returns null, and the sessions work without turns.
  std::vector<Writer> writers;

  // The writers' threads, kept from one Interleave to the next (thousands
  // of runs would otherwise start two threads each); each runs the job
  // posted for its number.
  std::vector<std::thread> pool;
  // A pointer that is not null is a job still to be finished. It points into the vector of
  // Interleave's caller, which stays alive because Interleave returns only when all writers are
  // done.
  std::vector<const std::function<void()>*> jobs;
  bool closing = false;

  // The number of the pool thread, and -1 on all other threads, so their calls never wait for a
  // turn.
  static thread_local int t_writer;

  ~Impl() {
    {
      // The lock is given up before the joins, since a pool thread needs it to wake and see the
      // flag.
      std::lock_guard lock(mu);
      closing = true;
    }
    cv.notify_all();
    for (std::thread& t : pool) t.join();
  }
  void Work(std::size_t i) {
    t_writer = static_cast<int>(i);
    std::unique_lock lock(mu);
    for (;;) {
      cv.wait(lock, [&] { return closing || jobs[i] != nullptr; });
      if (closing) return;
      const std::function<void()>* job = jobs[i];
      // The job runs without the lock, because each call it makes on a session takes the same
      // mutex.
      lock.unlock();
      (*job)();
      lock.lock();
      // Has to be cleared before the next wait, or the thread would run the same job again.
      jobs[i] = nullptr;
      writers[i].state = Writer::done;
      cv.notify_all();
    }
  }

  // --- turns -------------------------------------------------------------
  Writer* Mine() {
    return t_writer >= 0 && t_writer < static_cast<int>(writers.size())
               ? &writers[static_cast<std::size_t>(t_writer)]
               : nullptr;
  }
  // A writer's call waits for a move that lets it go.
  void Turn(std::unique_lock<std::mutex>& lock, std::string_view what, std::uint64_t txn) {
    Writer* w = Mine();
    // A thread that is no writer goes straight on.
    if (!w) return;
    w->state = Writer::waitingTurn;
    // Recorded before the statement runs: Interleave uses it to work out what the move would touch
    // and offers that to the chooser.
    w->last = std::string(what);
    w->txn = txn;
    cv.notify_all();
    // Sleeps until Interleave picks this writer. The mutex is released meanwhile, so the others
    // can go on.
    cv.wait(lock, [&] { return w->go; });
    w->go = false;
    w->state = Writer::running;
    ++w->calls;
  }
  // A statement met a row `owner` holds: true to try it again, or an error.
  bool Wait(std::unique_lock<std::mutex>& lock, std::uint64_t owner, Error& error) {
    // A writer does not wait by the clock. It reports which transaction blocks it, and Interleave
    // decides whether it retries, times out or is the victim of a deadlock.
    if (Writer* w = Mine()) {
      w->state = Writer::waitingLock;
      w->blockedOn = owner;
      cv.notify_all();
      cv.wait(lock, [&] { return w->go; });
      w->go = false;
      w->state = Writer::running;
      const Writer::Ends ends = w->ends;
      // Put back so that the next lock wait of this writer does not inherit a timeout or a
      // deadlock.
      w->ends = Writer::Ends::retry;
      if (ends == Writer::Ends::retry) return true;
      error = ends == Writer::Ends::timeout
                  ? ServerError(1222, "HYT00", "Lock request time out period exceeded.")
                  : ServerError(1205, "40001",
                                "Transaction was deadlocked on lock resources with another "
                                "process and has been chosen as the deadlock victim. Rerun the "
                                "transaction.");
      return false;
    }
    ++waiters;
    // Wakes WaitForWaiters, which watches the count raised just before.
    cv.notify_all();
    // End removes the owner from live and wakes this wait. The caller then runs the whole
    // statement again, since the rows may have changed.
    auto freed = [&] { return !live.count(owner); };
    bool ok = true;
    if (lockTimeout)
      ok = cv.wait_for(lock, *lockTimeout, freed);
    else
      cv.wait(lock, freed);
    --waiters;
    if (!ok) error = ServerError(1222, "HYT00", "Lock request time out period exceeded.");
    return ok;
  }

  // Each statement's verb and table, for Touches.
  std::map<std::string, std::pair<std::string, std::string>> statementTables;

  // What a writer's next move touches.
  void Touches(const Writer& w, Move& move) {
    // After one of these the writer's own code decides what follows, so the move is taken to touch
    // everything, and Commute never swaps it with another.
    if (move.kind == Move::timeout || move.kind == Move::deadlock) {
      move.all = true;
      return;
    }
    if (w.last == "BEGIN TRANSACTION") {
      move.none = true;
      return;
    }
    if (w.last == "SQLTables") {
      // A name that stands for the list of tables. Statements that change the list are marked with
      // all, so they conflict with this read anyway.
      move.reads.insert("#tables");
      return;
    }
    if (w.last == "COMMIT" || w.last == "ROLLBACK") {
      // The end of a transaction shows itself to the others through the rows it holds. A rollback
      // counts as well, because it frees the locks. One that holds no row touches nothing.
      for (const auto& [name, t] : tables.byName)
        if (std::any_of(t.rows.begin(), t.rows.end(),
                        [&](const Row& r) { return r.owner != 0 && r.owner == w.txn; }))
          move.publishes.insert(name);
      move.none = move.publishes.empty();
      return;
    }
    // The same texts come back in thousands of runs, so each is taken apart once and remembered.
    auto known = statementTables.find(w.last);
    if (known == statementTables.end()) {
      std::vector<Token> tokens;
      std::string ignored;
      std::pair<std::string, std::string> verbTable;
      if (Tokenize(w.last, tokens, ignored) && tokens[0].kind == Token::word) {
        verbTable.first = Lower(tokens[0].s);
        // The table: the first name after FROM, INTO or UPDATE.
        for (std::size_t i = 0; i + 1 < tokens.size() && verbTable.second.empty(); ++i) {
          const std::string w2 = tokens[i].kind == Token::word ? Lower(tokens[i].s) : "";
          // "update" counts only as the first word. "from" and "into" cover SELECT, DELETE and
          // INSERT.
          if ((w2 == "from" || w2 == "into" || (w2 == "update" && i == 0)) &&
              (tokens[i + 1].kind == Token::name || tokens[i + 1].kind == Token::word))
            verbTable.second = Lower(tokens[i + 1].s);
        }
      }
      known = statementTables.emplace(w.last, std::move(verbTable)).first;
    }
    const std::string& verb = known->second.first;
    const std::string& table = known->second.second;
    if (table.empty() ||
        (verb != "select" && verb != "insert" && verb != "update" && verb != "delete")) {
      move.all = true;  // definitions, and what the server does not know
      return;
    }
    if (verb == "select") {
      move.reads.insert(table);
      return;
    }
    move.writes.insert(table);
    // Outside a transaction the statement commits itself, so its changes are visible at once and
    // it counts as publishing the table too. Inside one, that is left to the COMMIT.
    if (w.txn == 0) {
      move.reads.insert(table);
      move.publishes.insert(table);
    }
  }

  // --- transactions --------------------------------------------------------
  std::uint64_t Begin() {
    // The first number is 1, which leaves 0 free to mean "no transaction" and "no owner".
    live.insert(++lastTxn);
    return lastTxn;
  }
  // Ends a transaction by going through all rows it holds. A commit moves the pending version into
  // place, and a rollback drops it. Either way the locks go and the waiting statements are woken.
  void End(std::uint64_t txn, bool commit) {
    for (auto& [name, t] : tables.byName) {
      for (Row& r : t.rows) {
        if (r.owner != txn) continue;
        if (commit) r.committed = std::move(r.pending);
        // Needed after the move as well, since an optional that was moved from still counts as
        // holding a value.
        r.pending.reset();
        r.owner = 0;
      }
      // Removes rows that have no version left: a committed deletion or an insert that was rolled
      // back. The test for the owner spares the uncommitted inserts of other transactions.
      t.rows.erase(std::remove_if(t.rows.begin(), t.rows.end(),
                                  [](const Row& r) { return r.owner == 0 && !r.committed; }),
                   t.rows.end());
    }
    live.erase(txn);
    cv.notify_all();
  }

  // --- statements ------------------------------------------------------------
  Table& Get(const std::string& name) {
    auto it = tables.byName.find(Lower(name));
    if (it == tables.byName.end()) Refuse(208, "42S02", "Invalid object name '" + name + "'.");
    return it->second;
  }

  // Runs one statement for `txn`; 0 when it ran (or failed), else the
  // transaction whose lock it waits for (nothing was changed).
  std::uint64_t Run(std::string_view sql, const std::vector<Value>& params, std::uint64_t txn,
                    bool readOnly, Result& result);
  void CreateTable(Parser& p);
  std::uint64_t Insert(Parser& p, const std::vector<Value>& params, std::uint64_t txn,
                       Result& result);
  std::uint64_t Change(Parser& p, bool remove, const std::vector<Value>& params, std::uint64_t txn,
                       Result& result);
  void Select(Parser& p, const std::vector<Value>& params, std::uint64_t txn, Result& result);
  void Alter(Parser& p);
};

thread_local int ReadCommittedServer::Impl::t_writer = -1;

std::uint64_t ReadCommittedServer::Impl::Run(std::string_view sql, const std::vector<Value>& params,
                                             std::uint64_t txn, bool readOnly, Result& result) {
  std::vector<Token> tokens;
  std::string why;
  if (!Tokenize(sql, tokens, why))
    Refuse(102, "42000", "Incorrect syntax (" + why + "): " + std::string(sql));
  // Counted before anything is parsed, so a statement with too few values changes nothing. Extra
  // values are ignored.
  const std::size_t markers = static_cast<std::size_t>(std::count_if(
      tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Token::marker; }));
  if (markers > params.size())
    Refuse(platform::odbc::err::TooFewParameters, "07002",
           "Too few parameters. Expected " + std::to_string(markers - params.size()) + " more.");
  Parser p(std::move(tokens), sql);
  // Emptied on each attempt, because Execute calls this again after a lock wait.
  result = Result();
  // A SELECT is handled before the read-only check and returns 0, as it never waits for a lock.
  if (p.IsWord("select")) {
    Select(p, params, txn, result);
    return 0;
  }
  if (readOnly)
    Refuse(3906, "25000", "Failed to update database because the database is read-only.");
  if (p.Word("insert")) return Insert(p, params, txn, result);
  if (p.Word("update")) return Change(p, false, params, txn, result);
  if (p.Word("delete")) return Change(p, true, params, txn, result);
  if (p.Word("create")) {
    if (p.Word("table")) {
      CreateTable(p);
      return 0;
    }
    // The index is checked against the table and its columns, and nothing is stored for it.
    p.Word("unique");
    p.ExpectWord("index");
    p.Name();
    p.ExpectWord("on");
    Table& t = Get(p.Name());
    p.ExpectSymbol("(");
    do {
      const std::string c = p.Name();
      if (t.Find(c) < 0) Refuse(1911, "42S22", "Column name '" + c + "' does not exist.");
    } while (p.Symbol(","));
    p.ExpectSymbol(")");
    if (!p.AtEnd()) p.Unknown();
    return 0;
  }
  if (p.Word("alter")) {
    Alter(p);
    return 0;
  }
  if (p.Word("drop")) {
    p.ExpectWord("table");
    bool ifExists = false;
    if (p.Word("if")) {
      p.ExpectWord("exists");
      ifExists = true;
    }
    const std::string name = p.Name();
    if (!p.AtEnd()) p.Unknown();
    auto it = tables.byName.find(Lower(name));
    if (it == tables.byName.end()) {
      if (ifExists) return 0;
      Refuse(3701, "42S02", "Cannot drop the table '" + name + "', because it does not exist.");
    }
    // A row that another transaction holds makes the DROP wait, like any other change.
    for (const Row& r : it->second.rows)
      if (r.owner != 0 && r.owner != txn) return r.owner;
    tables.byName.erase(it);
    return 0;
  }
  p.Unknown();
}

void ReadCommittedServer::Impl::CreateTable(Parser& p) {
  // The table is put together on the side and added at the very end, so a refusal half-way leaves
  // the server as it was.
  Table t;
  t.name = p.Name();
  if (tables.byName.count(Lower(t.name)))
    Refuse(2714, "42S01", "There is already an object named '" + t.name + "' in the database.");
  p.ExpectSymbol("(");
  do {
    if (p.Word("primary")) {
      p.ExpectWord("key");
      if (!t.key.empty()) p.Unknown();
      p.ExpectSymbol("(");
      do {
        const std::string c = p.Name();
        // Looks among the columns read so far, so a PRIMARY KEY clause has to follow the columns
        // it names.
        const int at = t.Find(c);
        if (at < 0) Refuse(1911, "42S22", "Column name '" + c + "' does not exist.");
        t.key.push_back(static_cast<std::size_t>(at));
      } while (p.Symbol(","));
      p.ExpectSymbol(")");
      // In a do-while loop, continue goes to the condition, so the comma after the clause is still
      // consumed.
      continue;
    }
    ColumnDef c = ParseColumn(p);
    for (;;) {
      if (p.Word("not")) {
        p.ExpectWord("null");
        c.notNull = true;
      } else if (p.Word("null")) {
      } else if (p.Word("primary")) {
        p.ExpectWord("key");
        if (!t.key.empty()) p.Unknown();
        // The column is appended further down, so the present size is the index it will get.
        t.key.push_back(t.columns.size());
        c.notNull = true;
      } else if (p.Word("default")) {
        // A literal in parentheses, such as (0), works as well, since the parser returns the inner
        // expression for it.
        c.byDefault = p.Expression().v;
      } else {
        break;
      }
    }
    if (t.Find(c.name) >= 0)
      Refuse(2705, "42S21", "Column names in each table must be unique: '" + c.name + "'.");
    t.columns.push_back(std::move(c));
  } while (p.Symbol(","));
  p.ExpectSymbol(")");
  if (!p.AtEnd()) p.Unknown();
  for (std::size_t k : t.key) t.columns[k].notNull = true;
  tables.byName.emplace(Lower(t.name), std::move(t));
}

void ReadCommittedServer::Impl::Alter(Parser& p) {
  p.ExpectWord("table");
  Table& t = Get(p.Name());
  if (p.Word("add")) {
    p.Word("column");
    ColumnDef c = ParseColumn(p);
    if (p.Word("null")) {
    } else if (p.IsWord("not")) {
      p.Unknown();  // a new column of a table with rows has no value yet
    }
    if (!p.AtEnd()) p.Unknown();
    if (t.Find(c.name) >= 0)
      Refuse(2705, "42S21", "Column names in each table must be unique: '" + c.name + "'.");
    t.columns.push_back(std::move(c));
    // Both versions of each row grow by a Null, because the code indexes rows by column and needs
    // them as long as the column list.
    for (Row& r : t.rows) {
      if (r.committed) r.committed->emplace_back();
      if (r.pending) r.pending->emplace_back();
    }
    return;
  }
  p.ExpectWord("drop");
  p.ExpectWord("column");
  const std::string name = p.Name();
  if (!p.AtEnd()) p.Unknown();
  const int at = t.Find(name);
  if (at < 0) Refuse(4924, "42S22", "ALTER TABLE DROP COLUMN failed: '" + name + "' is missing.");
  // The key is a list of column indexes that SameKey and Insert rely on, so none of them may
  // disappear.
  if (std::find(t.key.begin(), t.key.end(), static_cast<std::size_t>(at)) != t.key.end())
    Refuse(5074, "42000", "The key column '" + name + "' cannot be dropped.");
  t.columns.erase(t.columns.begin() + at);
  // The columns behind the dropped one move up by one: with the key at index 2, dropping column 1
  // makes it 1.
  for (std::size_t& k : t.key)
    if (k > static_cast<std::size_t>(at)) --k;
  for (Row& r : t.rows) {
    if (r.committed) r.committed->erase(r.committed->begin() + at);
    if (r.pending) r.pending->erase(r.pending->begin() + at);
  }
}

// Adds one row as the pending version of the transaction. It returns the owner of a clashing row
// when it has to wait, and up to that point it has changed nothing, so it can simply be run again.
std::uint64_t ReadCommittedServer::Impl::Insert(Parser& p, const std::vector<Value>& params,
                                                std::uint64_t txn, Result& result) {
  p.ExpectWord("into");
  Table& t = Get(p.Name());
  std::vector<std::size_t> targets;
  if (p.Symbol("(")) {
    do {
      const std::string c = p.Name();
      const int at = t.Find(c);
      if (at < 0) Refuse(207, "42S22", "Invalid column name '" + c + "'.");
      targets.push_back(static_cast<std::size_t>(at));
    } while (p.Symbol(","));
    p.ExpectSymbol(")");
  } else {
    // Without a column list the values go to the columns in table order.
    for (std::size_t c = 0; c < t.columns.size(); ++c) targets.push_back(c);
  }
  p.ExpectWord("values");
  p.ExpectSymbol("(");
  std::vector<Expr> values;
  do values.push_back(p.Expression());
  while (p.Symbol(","));
  p.ExpectSymbol(")");
  if (!p.AtEnd()) p.Unknown();
  if (values.size() != targets.size())
    Refuse(110, "21S01",
           "There are fewer columns in the INSERT statement than values specified in the VALUES "
           "clause.");
  std::vector<Value> row(t.columns.size());
  // Tells a Null that was written in the statement from a column that was not named. Only the
  // latter takes the default.
  std::vector<bool> given(t.columns.size(), false);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    row[targets[i]] = Evaluate(values[i], nullptr, params);
    given[targets[i]] = true;
  }
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    row[c] = Stored(t.columns[c], t, given[c] ? row[c] : t.columns[c].byDefault);
  // A key another transaction holds (even uncommitted) waits for its end.
  Row* reuse = nullptr;
  for (Row& r : t.rows) {
    // Both versions are compared. An uncommitted insert may yet be committed, and an uncommitted
    // deletion may yet be undone, so either can decide whether the key is taken.
    const bool clash = (r.committed && SameKey(t, *r.committed, row)) ||
                       (r.pending && SameKey(t, *r.pending, row));
    if (!clash) continue;
    if (r.owner != 0 && r.owner != txn) return r.owner;
    // The row is free or belongs to this transaction. If it is visible with the same key, the key
    // is really in use.
    if (Visible(r, txn) && SameKey(t, *Visible(r, txn), row))
      Refuse(2627, "23000",
             "Violation of PRIMARY KEY constraint 'PK_" + t.name +
                 "'. Cannot insert duplicate key in object 'dbo." + t.name + "'.");
    // Putting the new values into the deleted row keeps one row for the key. A commit replaces the
    // old version, and a rollback brings it back.
    if (r.owner == txn && !r.pending) reuse = &r;  // deleted by this transaction
  }
  if (reuse) {
    reuse->pending = std::move(row);
  } else {
    Row r;
    r.owner = txn;
    r.pending = std::move(row);
    t.rows.push_back(std::move(r));
  }
  result.affected = 1;
  return 0;
}

// Serves both UPDATE and DELETE in stages: find the rows, compute their new values, check the
// keys, and write only then. Each return of an owner and each refusal lies before the writing, so
// the statement takes effect as a whole or not at all.
std::uint64_t ReadCommittedServer::Impl::Change(Parser& p, bool remove,
                                                const std::vector<Value>& params, std::uint64_t txn,
                                                Result& result) {
  if (remove) p.ExpectWord("from");
  Table& t = Get(p.Name());
  std::vector<std::pair<std::size_t, Expr>> sets;
  if (!remove) {
    p.ExpectWord("set");
    do {
      const std::string c = p.Name();
      const int at = t.Find(c);
      if (at < 0) Refuse(207, "42S22", "Invalid column name '" + c + "'.");
      p.ExpectSymbol("=");
      Expr e = p.Expression();
      Bind(e, t);
      sets.emplace_back(static_cast<std::size_t>(at), std::move(e));
    } while (p.Symbol(","));
  }
  std::optional<Expr> where;
  if (p.Word("where")) {
    where = p.Expression();
    Bind(*where, t);
  }
  if (!p.AtEnd()) p.Unknown();
  // Every row the statement changes, before any change: a row another
  // transaction holds makes the whole statement wait.
  std::vector<std::size_t> hit;
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const std::vector<Value>* v = Visible(t.rows[i], txn);
    // The condition is tested on the version this transaction sees. A row that another one holds
    // is therefore judged by its committed values, and it blocks only if it matches.
    if (!v || !Holds(where ? &*where : nullptr, *v, params)) continue;
    if (t.rows[i].owner != 0 && t.rows[i].owner != txn) return t.rows[i].owner;
    hit.push_back(i);
  }
  std::vector<std::vector<Value>> changed;
  for (std::size_t i : hit) {
    std::vector<Value> v = *Visible(t.rows[i], txn);
    if (!remove) {
      // The expressions read the row as it was before the statement, so "set a = b, b = a" swaps
      // the two.
      const std::vector<Value> before = v;
      for (const auto& [c, e] : sets) v[c] = Stored(t.columns[c], t, Evaluate(e, &before, params));
    }
    changed.push_back(std::move(v));
  }
  if (!remove && !t.key.empty()) {
    for (std::size_t a = 0; a < hit.size(); ++a) {
      for (std::size_t i = 0; i < t.rows.size(); ++i) {
        // Rows changed by this statement are left out here and compared with each other below.
        // With keys 1 and 2, "set k = k + 1" therefore works: the new 2 does not clash with the
        // old one.
        if (std::find(hit.begin(), hit.end(), i) != hit.end()) continue;
        const Row& r = t.rows[i];
        const bool clash = (r.committed && SameKey(t, *r.committed, changed[a])) ||
                           (r.pending && SameKey(t, *r.pending, changed[a]));
        if (!clash) continue;
        // The key may become free or stay taken, depending on how the other transaction ends, so
        // the statement waits for it.
        if (r.owner != 0 && r.owner != txn) return r.owner;
        if (Visible(r, txn))
          Refuse(2627, "23000", "Violation of PRIMARY KEY constraint 'PK_" + t.name + "'.");
      }
      for (std::size_t b = a + 1; b < hit.size(); ++b)
        if (SameKey(t, changed[a], changed[b]))
          Refuse(2627, "23000", "Violation of PRIMARY KEY constraint 'PK_" + t.name + "'.");
    }
  }
  for (std::size_t k = 0; k < hit.size(); ++k) {
    // The committed version is left alone, so others go on reading it until this transaction ends.
    Row& r = t.rows[hit[k]];
    r.owner = txn;
    if (remove)
      r.pending.reset();
    else
      r.pending = std::move(changed[k]);
  }
  result.affected = static_cast<long>(hit.size());
  return 0;
}

// Reads the versions visible to the transaction, without locks and without waiting. The parts run
// in the order condition, sorting, column descriptions, and then either one aggregate row or one
// row for each match.
void ReadCommittedServer::Impl::Select(Parser& p, const std::vector<Value>& params,
                                       std::uint64_t txn, Result& result) {
  p.ExpectWord("select");
  bool all = false;
  std::vector<Expr> items;
  std::vector<std::string> labels;
  if (p.Symbol("*")) {
    all = true;
  } else {
    do {
      items.push_back(p.Expression());
      // A plain column is labelled as it was written in the statement. Other expressions have no
      // label unless "as" gives one.
      labels.push_back(items.back().op == Expr::column ? items.back().name : "");
      if (p.Word("as")) labels.back() = p.Name();
    } while (p.Symbol(","));
  }
  p.ExpectWord("from");
  Table& t = Get(p.Name());
  std::optional<Expr> where;
  if (p.Word("where")) {
    where = p.Expression();
    Bind(*where, t);
  }
  std::vector<std::pair<Expr, bool>> order;  // expression, descending
  if (p.Word("order")) {
    p.ExpectWord("by");
    do {
      Expr e = p.Expression();
      Bind(e, t);
      bool down = p.Word("desc");
      if (!down) p.Word("asc");
      order.emplace_back(std::move(e), down);
    } while (p.Symbol(","));
  }
  if (!p.AtEnd()) p.Unknown();
  // The star can be expanded only now, because the table is named after it.
  if (all) {
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      Expr e;
      e.op = Expr::column;
      e.at = c;
      e.name = t.columns[c].name;
      items.push_back(std::move(e));
      labels.push_back(t.columns[c].name);
    }
  }
  for (Expr& e : items) Bind(e, t);
  // Points into the table itself. That holds because the caller keeps the mutex and nothing in
  // here changes the rows.
  std::vector<const std::vector<Value>*> rows;
  for (const Row& r : t.rows)
    if (const auto* v = Visible(r, txn); v && Holds(where ? &*where : nullptr, *v, params))
      rows.push_back(v);
  // A stable sort leaves rows with equal sort values in table order, so the same data always gives
  // the same result.
  if (!order.empty())
    std::stable_sort(rows.begin(), rows.end(), [&](const auto* a, const auto* b) {
      for (const auto& [e, down] : order) {
        const int c = Compare(Evaluate(e, a, params), Evaluate(e, b, params));
        if (c != 0) return down ? c > 0 : c < 0;
      }
      return false;
    });
  const bool aggregate = std::any_of(items.begin(), items.end(), IsAggregate);
  for (std::size_t i = 0; i < items.size(); ++i) {
    Column c;
    c.name = labels[i];
    const Expr& e = items[i];
    // The column whose description the result takes over: the item itself, or the operand of max
    // and min.
    const Expr* base = e.op == Expr::column ? &e
                       : IsAggregate(e) && !e.kids.empty() && e.kids[0].op == Expr::column
                           ? &e.kids[0]
                           : nullptr;
    if (e.op == Expr::count) {
      c.type = VarType::I4, c.sqlType = 4, c.size = 10;
    } else if (base) {
      const ColumnDef& d = t.columns[base->at];
      c.type = d.type, c.sqlType = d.sqlType, c.size = d.size;
      // Over no rows max and min give Null, so an aggregate may be Null even where the column may
      // not.
      c.nullable = !d.notNull || aggregate;
    } else {
      c.type = VarType::R8, c.sqlType = 8, c.size = 15;
    }
    result.columns.push_back(std::move(c));
  }
  // Gives one row even if nothing matched: count is then 0, and max and min are Null.
  if (aggregate) {
    std::vector<Value> out;
    for (const Expr& e : items) {
      if (!IsAggregate(e))
        Refuse(8120, "42000", "A column is not in an aggregate function and there is no GROUP BY.");
      if (e.op == Expr::count) {
        out.push_back(Value::Long(static_cast<std::int32_t>(rows.size())));
        continue;
      }
      Value best;
      for (const auto* r : rows) {
        Value v = Evaluate(e.kids[0], r, params);
        // Nulls are passed over, so best stays Null only when there was no other value.
        if (v.IsNull()) continue;
        const int c = best.IsNull() ? 0 : Compare(v, best);
        if (best.IsNull() || (e.op == Expr::max ? c > 0 : c < 0)) best = v;
      }
      out.push_back(best);
    }
    result.rows.push_back(std::move(out));
    return;
  }
  for (const auto* r : rows) {
    std::vector<Value> out;
    for (const Expr& e : items) out.push_back(Evaluate(e, r, params));
    result.rows.push_back(std::move(out));
  }
}

// --- sessions ------------------------------------------------------------------

namespace {

// One connection to the server. It belongs to no transaction while m_txn is 0, and each statement
// then runs in one of its own.
class ServerSession : public platform::odbc::Session {
 public:
  ServerSession(std::shared_ptr<ReadCommittedServer> server, ReadCommittedServer::Impl& m,
                bool readOnly)
      : m_server(std::move(server)), m(m), m_readOnly(readOnly) {}
  ~ServerSession() override {
    std::lock_guard lock(m.mu);
    // An open transaction is rolled back, so its locks do not outlive the connection. No turn is
    // taken for it, so it is not a move in Interleave.
    if (m_txn) m.End(m_txn, false);
  }

  std::string DriverName() const override { return "nuvtest-readcommitted"; }

  bool Execute(std::string_view sql, const std::vector<Value>& params, Result& result,
               Error& error) override {
    std::unique_lock lock(m.mu);
    // Comes first, before anything is read or begun, so that the statement sees the data as of the
    // moment it is let go.
    m.Turn(lock, sql, m_txn);
    // A statement outside a transaction is one of its own.
    const bool own = m_txn == 0;
    const std::uint64_t txn = own ? m.Begin() : m_txn;
    bool ok = true;
    // Repeats the whole statement after each lock wait. The mutex is held throughout, except while
    // waiting, so an attempt is never mixed with other statements.
    for (;;) {
      try {
        const std::uint64_t owner = m.Run(sql, params, txn, m_readOnly, result);
        if (owner == 0) break;
        if (!m.Wait(lock, owner, error)) {
          ok = false;
          break;
        }
      } catch (const Refusal& r) {
        error = r.error;
        ok = false;
        break;
      }
    }
    // The statement's own transaction is committed or undone right away. After a failure inside an
    // open transaction, that transaction and its earlier changes stay until EndTrans.
    if (own) m.End(txn, ok);
    return ok;
  }

  bool BeginTrans(Error& error) override {
    std::unique_lock lock(m.mu);
    m.Turn(lock, "BEGIN TRANSACTION", m_txn);
    if (m_txn) {
      error = ServerError(3902, "25000", "A transaction is open already.");
      return false;
    }
    m_txn = m.Begin();
    return true;
  }

  bool EndTrans(bool commit, Error&) override {
    std::unique_lock lock(m.mu);
    m.Turn(lock, commit ? "COMMIT" : "ROLLBACK", m_txn);
    // Without an open transaction there is nothing to do, and the call still succeeds.
    if (m_txn) m.End(m_txn, commit);
    m_txn = 0;
    return true;
  }

  bool TableNames(std::vector<std::string>& names, Error&) override {
    std::unique_lock lock(m.mu);
    m.Turn(lock, "SQLTables", m_txn);
    names.clear();
    // The names as they were written at creation, in the order of their lowercase forms.
    for (const auto& [key, t] : m.tables.byName) names.push_back(t.name);
    return true;
  }

 private:
  std::shared_ptr<ReadCommittedServer> m_server;  // outlives its sessions
  // Refers into the server, which m_server keeps alive for at least as long.
  ReadCommittedServer::Impl& m;
  bool m_readOnly = false;
  std::uint64_t m_txn = 0;
};

}  // namespace

ReadCommittedServer::ReadCommittedServer() : m(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can destroy Impl only where that type is complete.
ReadCommittedServer::~ReadCommittedServer() = default;

std::shared_ptr<ReadCommittedServer> ReadCommittedServer::Make() {
  // The server has to be owned by a shared_ptr, since Connect calls shared_from_this.
  return std::shared_ptr<ReadCommittedServer>(new ReadCommittedServer());
}

std::unique_ptr<platform::odbc::Session> ReadCommittedServer::Connect(std::string_view,
                                                                      bool readOnly, Error&) {
  // The connection text is ignored and connecting never fails. All sessions work on the same
  // tables.
  return std::make_unique<ServerSession>(shared_from_this(), *m, readOnly);
}

// Copies the committed state: locks and pending versions are dropped, and so are rows that exist
// only as uncommitted inserts. The copy is const, so it can be loaded as often as needed.
std::shared_ptr<const ReadCommittedServer::Tables> ReadCommittedServer::Save() const {
  std::lock_guard lock(m->mu);
  auto copy = std::make_shared<Tables>(m->tables);
  for (auto& [name, t] : copy->byName) {
    for (Row& r : t.rows) {
      r.owner = 0;
      r.pending.reset();
    }
    t.rows.erase(
        std::remove_if(t.rows.begin(), t.rows.end(), [](const Row& r) { return !r.committed; }),
        t.rows.end());
  }
  return copy;
}

void ReadCommittedServer::Load(const std::shared_ptr<const Tables>& tables) {
  std::lock_guard lock(m->mu);
  // Replacing the tables would take away the rows that an open transaction holds, so this is
  // refused with an exception.
  if (!m->live.empty()) throw std::logic_error("a transaction is open on the test server");
  m->tables = *tables;
}

void ReadCommittedServer::SetLockTimeout(std::chrono::milliseconds wait) {
  std::lock_guard lock(m->mu);
  // Has an effect on statements outside Interleave only. Inside it, timeouts are moves that are
  // chosen.
  m->lockTimeout = wait;
}

// Returns once at least that many statements are blocked on locks, so a test can go on at the
// right moment without sleeping for a guessed time.
void ReadCommittedServer::WaitForWaiters(int count) {
  std::unique_lock lock(m->mu);
  m->cv.wait(lock, [&] { return m->waiters >= count; });
}

// Runs the writers so that just one moves at a time, and returns the order as a log. A mark is the
// writer's letter and the number of its call, with '!' for a timeout, '#' for a deadlock and '~'
// for a retry: "a1 b1 b1!" means that b's first call met a lock and timed out.
std::string ReadCommittedServer::Interleave(const std::vector<std::function<void()>>& writers,
                                            const Chooser& choose, int timeoutsEach,
                                            std::vector<std::string>* statements) {
  using Writer = Impl::Writer;
  std::unique_lock lock(m->mu);
  m->writers.assign(writers.size(), Writer{});
  for (Writer& w : m->writers) w.timeoutsLeft = timeoutsEach;
  // The jobs are sized before any thread starts, because a pool thread looks at its own entry
  // straight away.
  if (m->jobs.size() < writers.size()) m->jobs.resize(writers.size(), nullptr);
  while (m->pool.size() < writers.size())
    m->pool.emplace_back([impl = m.get(), i = m->pool.size()] { impl->Work(i); });
  for (std::size_t i = 0; i < writers.size(); ++i) m->jobs[i] = &writers[i];
  m->cv.notify_all();
  std::string log;
  for (;;) {
    // Every writer is at a call, waits for a lock, or is done.
    m->cv.wait(lock, [&] {
      // Testing go as well covers the moment between letting a writer move and its waking up, when
      // its state still says that it waits.
      return std::none_of(m->writers.begin(), m->writers.end(),
                          [](const Writer& w) { return w.go || w.state == Writer::running; });
    });
    std::vector<Move> moves;
    std::vector<std::size_t> waiting;
    auto offer = [&](std::size_t i, Move::Kind kind) {
      Move move;
      move.writer = static_cast<int>(i);
      move.kind = kind;
      move.number = m->writers[i].moves;
      m->Touches(m->writers[i], move);
      moves.push_back(std::move(move));
    };
    for (std::size_t i = 0; i < m->writers.size(); ++i) {
      const Writer& w = m->writers[i];
      if (w.state == Writer::waitingTurn) {
        offer(i, Move::call);
      } else if (w.state == Writer::waitingLock) {
        waiting.push_back(i);
        // Once the blocker has ended, the statement can try again. While the lock is held, the
        // sole thing on offer is a timeout, as long as the writer has one left.
        if (!m->live.count(w.blockedOn))
          offer(i, Move::again);
        else if (w.timeoutsLeft > 0)
          offer(i, Move::timeout);
      }
    }
    if (moves.empty() && waiting.empty()) break;  // all done
    // Each waits for another: the server ends the last one's statement.
    if (moves.empty()) offer(waiting.back(), Move::deadlock);
    // A deadlock is not put to the chooser, as there is nothing to choose. An answer beyond the
    // list is cut down to the last move.
    const std::size_t pick = moves.size() == 1 && moves[0].kind == Move::deadlock
                                 ? 0
                                 : std::min(choose(moves), moves.size() - 1);
    const Move& move = moves[pick];
    Writer& w = m->writers[static_cast<std::size_t>(move.writer)];
    std::string mark = std::string(1, static_cast<char>('a' + move.writer)) +
                       std::to_string(w.calls + (move.kind == Move::call ? 1 : 0));
    if (move.kind == Move::timeout) {
      --w.timeoutsLeft;
      w.ends = Writer::Ends::timeout;
      mark += "!";
    } else if (move.kind == Move::deadlock) {
      w.ends = Writer::Ends::deadlock;
      mark += "#";
    } else if (move.kind == Move::again) {
      mark += "~";
    }
    if (statements && move.kind == Move::call) statements->push_back(mark + ": " + w.last);
    ++w.moves;
    // Set after everything the writer will read. It can wake only when the wait at the top of the
    // loop releases the mutex.
    w.go = true;
    log += (log.empty() ? "" : " ") + mark;
    m->cv.notify_all();
  }
  // From here on Mine returns null again, and sessions used by other code run without turns.
  m->writers.clear();
  return log;
}

// --- every schedule ----------------------------------------------------------

bool ReadCommittedServer::Commute(const Move& a, const Move& b) {
  // Tells whether two neighbouring moves can be swapped without a visible difference. Two reads of
  // one table can, and so can a read and a write inside a transaction. Two writes to one table
  // cannot, nor can a read and the commit that publishes it.
  if (a.writer == b.writer || a.all || b.all) return false;
  if (a.none || b.none) return true;
  auto meet = [](const std::set<std::string>& x, const std::set<std::string>& y) {
    return std::any_of(x.begin(), x.end(), [&](const std::string& t) { return y.count(t) > 0; });
  };
  // Rows written in a transaction are the others' only through their
  // locks, and its reads see only what is committed.
  return !meet(a.reads, b.publishes) && !meet(a.publishes, b.reads) && !meet(a.writes, b.writes) &&
         !meet(a.writes, b.publishes) && !meet(a.publishes, b.writes) &&
         !meet(a.publishes, b.publishes);
}

namespace {
bool Same(const ReadCommittedServer::Move& a, const ReadCommittedServer::Move& b) {
  // The number counts the moves of its writer, so these three together identify a move across runs
  // that began alike.
  return a.writer == b.writer && a.number == b.number && a.kind == b.kind;
}
}  // namespace

bool Schedules::Sleeps(const Node& n, const Move& m) const {
  // A sleeping move is one whose orders from this point were already covered by an earlier branch.
  // With m_everyOrder set nothing sleeps, and all orders are run.
  return !m_everyOrder && std::any_of(n.sleeping.begin(), n.sleeping.end(),
                     [&](const Move& s) { return Same(s, m); });
}

ReadCommittedServer::Chooser Schedules::Chooser() {
  // Starts a new run from the first point. The returned function keeps a pointer to this object,
  // which has to stay in place until the run is over.
  m_depth = 0;
  return [this](const std::vector<Move>& moves) -> std::size_t {
    // First repeats the choices on the path, the last of which Next may have changed. Beyond its
    // end, new points are added.
    if (m_depth < m_path.size()) {
      Node& n = m_path[m_depth++];
      // The same choices have to lead to the same offers. If they do not, the run depends on
      // something besides the schedule, and m_repeats records that.
      if (n.offered.size() != moves.size() ||
          !std::equal(moves.begin(), moves.end(), n.offered.begin(), Same))
        m_repeats = false;
      return n.chosen;
    }
    Node n;
    n.offered = moves;
    if (!m_path.empty()) {
      // What slept at the point before, and the moves tried there before
      // the one taken, sleep on while they commute with it.
      const Node& before = m_path.back();
      const Move& taken = before.offered[before.chosen];
      // Inherited, so that nothing below a point without alternatives is branched either.
      n.branches = before.branches;
      std::vector<Move> candidates = before.sleeping;
      for (std::size_t i : before.tried) candidates.push_back(before.offered[i]);
      for (const Move& c : candidates)
        if (ReadCommittedServer::Commute(c, taken)) n.sleeping.push_back(c);
    }
    // The number of moves serves as "none found yet", since it is no valid index.
    n.chosen = moves.size();
    for (std::size_t i = 0; i < moves.size() && n.chosen == moves.size(); ++i)
      if (!Sleeps(n, moves[i])) n.chosen = i;
    if (n.chosen == moves.size()) {
      // Every order from here was run from an earlier point.
      n.chosen = 0;
      // The run still has to be finished, so it takes the first move, but Next will look for no
      // alternatives from here on.
      n.branches = false;
    }
    m_path.push_back(std::move(n));
    ++m_depth;
    return m_path.back().chosen;
  };
}

bool Schedules::Next() {
  // Cuts off the points that the last run did not reach.
  m_path.resize(std::min(m_path.size(), m_depth));
  // Goes back from the end to the deepest point that still has an untried move, and takes that
  // one. Say a1 and b1 are offered first: after the run with a1 comes one with b1, where a1 sleeps
  // if the two commute. False means that all orders are done.
  while (!m_path.empty()) {
    Node& n = m_path.back();
    if (n.branches) {
      n.tried.push_back(n.chosen);
      for (std::size_t i = 0; i < n.offered.size(); ++i)
        if (std::find(n.tried.begin(), n.tried.end(), i) == n.tried.end() &&
            !Sleeps(n, n.offered[i])) {
          n.chosen = i;
          ++m_runs;
          return true;
        }
    }
    // Nothing is left to try here, so the search goes on at the point before.
    m_path.pop_back();
  }
  return false;
}

}  // namespace odbctest
