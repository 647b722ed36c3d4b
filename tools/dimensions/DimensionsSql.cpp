/*
 * Turns the text of one SQL-like statement into an SSqlStatement by recursive descent, and writes
 * text literals in the form the same parser reads back. ParseStatement picks the statement kind
 * from the first keyword, then the select or insert parser fills the columns, table, bounds or
 * values in the order they stand in the text. One cursor is shared by all the parsers, and some of
 * them move its position directly through a reference. The first failure puts a message in the
 * error string and returns false up the whole chain, so a refused statement can be left partly
 * filled.
 */
#include "tools/dimensions/DimensionsSql.h"

#include <cctype>
#include <charconv>

namespace nuvratools::dimensions {
namespace {

// Caps the recursion of ParseCondition, so that long runs of "(" cannot exhaust the stack: sixteen
// nested groups are accepted, a seventeenth is refused.
constexpr int kMaxParens = 16;

// Compares byte by byte. The casts are needed because tolower is undefined for negative char
// values, which bytes above 0x7F can be.
bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A reading position over text it does not own, so the statement must outlive it. The Eat methods
// skip white space first and step over their token only when it matches, which lets callers try
// one alternative after another.
class CCursor {
 public:
  explicit CCursor(std::string_view s) : m_s(s) {}
  void Skip() {
    while (m_p < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_p]))) ++m_p;
  }
  bool AtEnd() {
    Skip();
    return m_p >= m_s.size();
  }
  char Peek() {
    Skip();
    return m_p < m_s.size() ? m_s[m_p] : '\0';
  }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++m_p;
    return true;
  }
  // Matches exactly, including case, and does not look at what follows; words need EatWord.
  bool EatText(std::string_view t) {
    Skip();
    if (m_s.substr(m_p, t.size()) != t) return false;
    m_p += t.size();
    return true;
  }
  // A keyword: letters and underscores, matched without case, not followed by a word character.
  bool EatWord(std::string_view w) {
    Skip();
    if (m_p + w.size() > m_s.size() || !IEquals(m_s.substr(m_p, w.size()), w)) return false;
    // Without this check the start of a longer word would pass as a keyword, as "FROM" in
    // "FROM_DATE".
    if (m_p + w.size() < m_s.size() && IsWordChar(m_s[m_p + w.size()])) return false;
    m_p += w.size();
    return true;
  }
  // Bytes from 0x80 up count as word characters, so UTF-8 names work without brackets.
  static bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '$' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
  }
  // Gives the next 40 bytes at most, for error messages, and never an empty text.
  std::string_view Rest() {
    Skip();
    std::string_view r = m_s.substr(m_p, 40);
    return r.empty() ? std::string_view("the end") : r;
  }
  std::size_t& Pos() { return m_p; }
  std::string_view Text() const { return m_s; }

 private:
  std::string_view m_s;
  std::size_t m_p = 0;
};

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// A name: word characters, dots, and bracket groups such as [{a}] inside it.
// A whole name in brackets may hold anything up to its matching bracket.
bool ParseName(CCursor& c, std::string& name, std::string& error) {
  name.clear();
  std::string_view s = c.Text();
  std::size_t& p = c.Pos();
  c.Skip();
  if (p < s.size() && s[p] == '[') {
    // Inner brackets are counted so that they stay in the name: "[L[{a}].Q]" gives "L[{a}].Q",
    // because the first "]" only takes depth from 1 to 0 and the second one, met at 0, ends the
    // name.
    int depth = 0;
    std::size_t start = ++p;
    for (; p < s.size(); ++p) {
      if (s[p] == '[') ++depth;
      else if (s[p] == ']' && depth-- == 0) break;
    }
    if (p >= s.size()) return Fail(error, "unclosed bracket in a column name");
    name.assign(s.substr(start, p - start));
    ++p;
  } else {
    // Outside brackets a name ends at the first character that is neither a word character nor a
    // dot. Inside a group anything is kept, spaces and commas too: in "L[{a b}].Q >= 1" depth
    // rises to 2, falls back to 0 at "]", and the space after Q ends the name.
    int depth = 0;
    while (p < s.size()) {
      char ch = s[p];
      if (ch == '[' || (depth > 0 && ch == '{')) ++depth;
      else if (depth > 0 && (ch == ']' || ch == '}')) --depth;
      else if (depth == 0 && !CCursor::IsWordChar(ch) && ch != '.') break;
      name += ch;
      ++p;
    }
    if (depth != 0) return Fail(error, "unclosed bracket in a column name");
  }
  if (name.empty()) return Fail(error, "a column name expected at \"" + std::string(c.Rest()) + "\"");
  return true;
}

// Each leading "^." is one step up to a parent level, so "^.^.Q" gives parentSteps 2 and the name
// "Q". The steps must be taken first, since "^" cannot start a bare name.
bool ParseColumn(CCursor& c, SSqlColumn& col, std::string& error) {
  col = {};
  while (c.EatText("^.")) ++col.parentSteps;
  return ParseName(c, col.name, error);
}

bool ParseTable(CCursor& c, SSqlStatement& st, std::string& error) {
  std::string name;
  if (!ParseName(c, name, error)) return Fail(error, "a table name expected at \"" + std::string(c.Rest()) + "\"");
  // ParseName takes dots as part of the name, so the path arrives whole and is split here:
  // "hdata.L1.L2" gives the levels L1 and L2, outermost first, and plain "hdata" gives none.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = name.find('.', start);
    parts.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (IEquals(parts[0], "vdata") && parts.size() == 1) {
    st.table = "vdata";
  } else if (IEquals(parts[0], "hdata")) {
    st.table = "hdata";
    for (std::size_t k = 1; k < parts.size(); ++k) {
      if (parts[k].empty()) return Fail(error, "unknown table \"" + name + "\"");
      st.levels.push_back(parts[k]);
    }
  } else {
    return Fail(error, "unknown table \"" + name + "\"");
  }
  return true;
}

bool ParseInteger(CCursor& c, std::int64_t& v, std::string& error) {
  c.Skip();
  std::string_view s = c.Text();
  std::size_t& p = c.Pos();
  // from_chars skips no white space and takes no "+", hence the Skip above. A number too large for
  // 64 bits fails here as well.
  auto [end, ec] = std::from_chars(s.data() + p, s.data() + s.size(), v);
  if (ec != std::errc()) return Fail(error, "a whole number expected at \"" + std::string(c.Rest()) + "\"");
  p = static_cast<std::size_t>(end - s.data());
  return true;
}

// Comparisons "col >= n" / "col <= n" joined by "and", in any parentheses.
bool ParseCondition(CCursor& c, SSqlStatement& st, int depth, std::string& error) {
  for (;;) {
    if (c.Eat('(')) {
      if (depth >= kMaxParens) return Fail(error, "too many parentheses in the WHERE part");
      if (!ParseCondition(c, st, depth + 1, error)) return false;
      if (!c.Eat(')')) return Fail(error, "\")\" expected at \"" + std::string(c.Rest()) + "\"");
    } else {
      SSqlBound b;
      if (!ParseColumn(c, b.column, error)) return false;
      if (c.EatText(">=")) b.lower = true;
      else if (c.EatText("<=")) b.lower = false;
      else return Fail(error, "\">=\" or \"<=\" expected at \"" + std::string(c.Rest()) + "\"");
      if (!ParseInteger(c, b.value, error)) return false;
      if (st.bounds.size() >= 64) return Fail(error, "too many comparisons in the WHERE part");
      st.bounds.push_back(std::move(b));
    }
    if (!c.EatWord("and")) return true;
  }
}

bool ParseSelect(CCursor& c, SSqlStatement& st, std::string& error) {
  if (c.EatWord("Max")) {
    st.kind = SSqlStatement::Kind::MaxAnswerCount;
    SSqlColumn col;
    // The column has to stand in brackets. A bare name would swallow ".AnswerCount" as well,
    // because dots belong to names, and the match below would then fail.
    if (!c.Eat('(') || !ParseColumn(c, col, error)) return Fail(error, "Max([column].AnswerCount()) expected");
    if (!c.EatText(".") || !c.EatWord("AnswerCount") || !c.Eat('(') || !c.Eat(')') || !c.Eat(')'))
      return Fail(error, "Max([column].AnswerCount()) expected");
    st.columns.push_back(std::move(col));
  } else {
    do {
      if (st.columns.size() >= kMaxStatementItems) return Fail(error, "too many columns");
      SSqlColumn col;
      if (!ParseColumn(c, col, error)) return false;
      st.columns.push_back(std::move(col));
    } while (c.Eat(','));
  }
  if (!c.EatWord("FROM")) return Fail(error, "FROM expected at \"" + std::string(c.Rest()) + "\"");
  if (!ParseTable(c, st, error)) return false;
  if (c.EatWord("WHERE") && !ParseCondition(c, st, 0, error)) return false;
  if (c.EatWord("Order")) {
    if (!c.EatWord("By")) return Fail(error, "BY expected after ORDER");
    SSqlColumn col;
    if (!ParseColumn(c, col, error)) return false;
    st.orderBy = std::move(col);
  }
  return true;
}

// Expects the cursor on the opening quote and appends to out. A doubled quote stands for one
// quote; a backslash gives a line feed, carriage return or tab before n, r or t, and otherwise the
// character after it.
bool ParseText(CCursor& c, std::string& out, std::string& error) {
  std::string_view s = c.Text();
  std::size_t& p = c.Pos();
  ++p;  // the opening quote
  for (; p < s.size(); ++p) {
    char ch = s[p];
    if (ch == '\'') {
      if (p + 1 < s.size() && s[p + 1] == '\'') {
        out += '\'';
        ++p;
        continue;
      }
      ++p;
      return true;
    }
    if (ch == '\\' && p + 1 < s.size()) {
      char n = s[++p];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
      continue;
    }
    out += ch;
  }
  return Fail(error, "unclosed text value");
}

bool ParseValue(CCursor& c, SSqlValue& v, std::string& error) {
  char ch = c.Peek();
  if (ch == '\'') {
    v.kind = SSqlValue::Kind::Text;
    return ParseText(c, v.text, error);
  }
  if (ch == '{') {
    c.Eat('{');
    v.kind = SSqlValue::Kind::Categories;
    // "{}" is a valid value, an empty category list, and is kept apart from NULL.
    if (c.Eat('}')) return true;
    do {
      std::int64_t n = 0;
      if (!ParseInteger(c, n, error)) return false;
      // Checked before the cast, which would otherwise change the value silently.
      if (n < INT32_MIN || n > INT32_MAX) return Fail(error, "a category value out of range");
      if (v.categories.size() >= kMaxStatementItems) return Fail(error, "too many categories");
      v.categories.push_back(static_cast<std::int32_t>(n));
    } while (c.Eat(','));
    if (!c.Eat('}')) return Fail(error, "\"}\" expected at \"" + std::string(c.Rest()) + "\"");
    return true;
  }
  if (c.EatWord("NULL")) {
    v.kind = SSqlValue::Kind::Null;
    return true;
  }
  std::string_view s = c.Text();
  std::size_t& p = c.Pos();
  std::size_t end = p;
  if (end < s.size() && (s[end] == '-' || s[end] == '+')) ++end;
  // A sign inside the number is taken only right after an exponent letter, so "1e-5" is read whole
  // while "1-5" stops after the 1. Looking at s[end - 1] stays within the number, as a leading
  // sign has already been stepped over.
  while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.' || s[end] == 'e' ||
                            s[end] == 'E' || ((s[end] == '-' || s[end] == '+') && (s[end - 1] == 'e' || s[end - 1] == 'E'))))
    ++end;
  std::string_view number = s.substr(p, end - p);
  // from_chars accepts a leading minus but no plus.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty()) return Fail(error, "a value expected at \"" + std::string(c.Rest()) + "\"");
  // Text without a point or exponent is tried as an integer first, to keep all 64 bits exact. One
  // that overflows falls through and becomes a Double: 99999999999999999999 is stored as 1e20.
  if (number.find_first_of(".eE") == std::string_view::npos) {
    auto [e, ec] = std::from_chars(number.data(), number.data() + number.size(), v.integer);
    if (ec == std::errc() && e == number.data() + number.size()) {
      v.kind = SSqlValue::Kind::Integer;
      p = end;
      return true;
    }
  }
  auto [e, ec] = std::from_chars(number.data(), number.data() + number.size(), v.number);
  if (ec != std::errc() || e != number.data() + number.size())
    return Fail(error, "a value expected at \"" + std::string(c.Rest()) + "\"");
  v.kind = SSqlValue::Kind::Double;
  p = end;
  return true;
}

bool ParseInsert(CCursor& c, SSqlStatement& st, std::string& error) {
  if (!c.EatWord("INTO")) return Fail(error, "INTO expected after INSERT");
  if (!ParseTable(c, st, error)) return false;
  if (st.table != "vdata" || !st.levels.empty()) return Fail(error, "rows are inserted into vdata only");
  if (!c.Eat('(')) return Fail(error, "\"(\" expected before the columns");
  do {
    if (st.columns.size() >= kMaxStatementItems) return Fail(error, "too many columns");
    SSqlColumn col;
    if (!ParseColumn(c, col, error)) return false;
    if (col.parentSteps) return Fail(error, "a parent column cannot be inserted: " + col.name);
    st.columns.push_back(std::move(col));
  } while (c.Eat(','));
  if (!c.Eat(')') || !c.EatWord("VALUES") || !c.Eat('('))
    return Fail(error, "\") VALUES (\" expected at \"" + std::string(c.Rest()) + "\"");
  do {
    // Tested before each value is read, so a surplus one is refused at once; the check after the
    // list catches too few. On success, values and columns pair up by position.
    if (st.values.size() >= st.columns.size()) return Fail(error, "more values than columns");
    SSqlValue v;
    if (!ParseValue(c, v, error)) return false;
    st.values.push_back(std::move(v));
  } while (c.Eat(','));
  if (!c.Eat(')')) return Fail(error, "\")\" expected at \"" + std::string(c.Rest()) + "\"");
  if (st.values.size() != st.columns.size()) return Fail(error, "fewer values than columns");
  return true;
}

}  // namespace

bool ParseStatement(std::string_view sql, SSqlStatement& out, std::string& error) {
  out = {};
  error.clear();
  if (sql.size() > kMaxStatementBytes) return Fail(error, "statement too long");
  CCursor c(sql);
  bool ok = false;
  if (c.EatWord("exec")) {
    if (!c.EatWord("xp_syncdb")) return Fail(error, "unknown procedure \"" + std::string(c.Rest()) + "\"");
    out.kind = SSqlStatement::Kind::SyncDb;
    ok = true;
  } else if (c.EatWord("SELECT")) {
    ok = ParseSelect(c, out, error);
  } else if (c.EatWord("INSERT")) {
    out.kind = SSqlStatement::Kind::Insert;
    ok = ParseInsert(c, out, error);
  } else {
    return Fail(error, "unsupported statement \"" + std::string(c.Rest()) + "\"");
  }
  // A statement has to use up the whole text, so a trailing semicolon or a second statement is
  // refused.
  if (ok && !c.AtEnd()) return Fail(error, "unexpected text \"" + std::string(c.Rest()) + "\"");
  return ok;
}

// The inverse of ParseText: "it's" becomes 'it''s'. Backslashes must be doubled, or reading back
// would take them as escapes. A tab is written as it is, which ParseText also accepts.
std::string QuoteText(std::string_view text) {
  std::string out = "'";
  for (char ch : text) {
    if (ch == '\'') out += "''";
    else if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else out += ch;
  }
  return out + "'";
}

}  // namespace nuvratools::dimensions
