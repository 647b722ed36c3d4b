// Jet SQL (DAO/Jet 4.0 dialect) to SQLite: tokens are rewritten one by one
// (brackets, DISTINCTROW, True/False, #date#, "text", &, DELETE *), and DDL
// is parsed into schema operations so the catalogue stays exact.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/jet/Internal.h"

namespace platform::jet {

namespace {

// One lexical unit, and also the currency of the rewriting passes: each pass takes a token list
// and gives another, and Render alone turns tokens into text. SQL that is already finished travels
// as Raw, which the later passes treat as one operand and Render copies unchanged.
struct Tok {
  enum Kind { Word, Ident, Str, Num, Date, Param, Punct, Raw } kind;  // Raw: SQL already rendered
  std::string text;   // Word/Num/Punct: as written; Ident: the name; Str: the value
  // Matches bare words only, so a bracketed [Order], which is an Ident, or a Raw piece can never
  // act as a keyword or an operator.
  bool Is(const char* w) const { return kind == Word && SameName(text, w); }
  bool P(const char* p) const { return kind == Punct && text == p; }
};

// Being noreturn, it lets callers use a search result straight after the test for npos without an
// else branch.
[[noreturn]] void SyntaxError(std::string_view sql) {
  throw JetError(err::SyntaxErrorExpr, JetText(err::SyntaxErrorExpr, sql));
}

// Splits the text without judging it: keywords, names and function names all come out as Word, and
// their role is settled later from their neighbours. White space is dropped and positions are not
// kept, which is why SplitSelectInto, which must cut the original text, scans it a second time.
std::vector<Tok> Tokenize(std::string_view s) {
  std::vector<Tok> out;
  std::size_t i = 0, n = s.size();
  while (i < n) {
    // The character tests of <cctype> are undefined for negative values, so the byte is widened as
    // unsigned; a UTF-8 byte would otherwise be negative where char is signed.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) { ++i; continue; }
    if (c == '[') {
      // A bracketed name has no escape: it runs to the first "]" and may hold spaces, keywords or
      // punctuation. The brackets go and QuoteId adds SQLite's quotes when the name is rendered.
      auto e = s.find(']', i + 1);
      if (e == std::string_view::npos) SyntaxError(s);
      out.push_back({Tok::Ident, std::string(s.substr(i + 1, e - i - 1))});
      i = e + 1;
    } else if (c == '`') {
      auto e = s.find('`', i + 1);
      if (e == std::string_view::npos) SyntaxError(s);
      out.push_back({Tok::Ident, std::string(s.substr(i + 1, e - i - 1))});
      i = e + 1;
    } else if (c == '\'' || c == '"') {
      std::string v;
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) SyntaxError(s);
        if (s[j] == static_cast<char>(c)) {
          // A doubled quote stands for one quote inside the literal, so 'it''s' gives the value
          // it's. The other kind of quote needs no doubling. The end test at the top of the loop
          // makes an unclosed literal a syntax error.
          if (j + 1 < n && s[j + 1] == static_cast<char>(c)) { v += s[j]; j += 2; continue; }
          break;
        }
        v += s[j++];
      }
      out.push_back({Tok::Str, v});
      i = j + 1;
    } else if (c == '#') {
      auto e = s.find('#', i + 1);
      if (e == std::string_view::npos) SyntaxError(s);
      // Only the text between the signs is kept. Render parses it through DateLiteral, so a
      // malformed date is reported there, while DDL defaults put the signs back and keep the text
      // as written.
      out.push_back({Tok::Date, std::string(s.substr(i + 1, e - i - 1))});
      i = e + 1;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      std::size_t j = i;
      while (j < n && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      // The exponent is taken only when a digit follows it: 1.5E-3 is one number, but in "2e" the
      // number ends at 2 and e becomes a word of its own.
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && std::isdigit(static_cast<unsigned char>(s[k]))) {
          j = k;
          while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
      }
      out.push_back({Tok::Num, std::string(s.substr(i, j - i))});
      i = j;
    } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
      std::size_t j = i;
      // Bytes from 0x80 up count as letters, so a name in UTF-8 needs no brackets and is never cut
      // in the middle of a character.
      while (j < n && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' ||
                       static_cast<unsigned char>(s[j]) >= 0x80))
        ++j;
      out.push_back({Tok::Word, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '?') {
      out.push_back({Tok::Param, "?"});
      ++i;
    } else {
      std::string p(1, static_cast<char>(c));
      if (i + 1 < n) {
        // Two-character operators must be seen as one token. Append puts a space between tokens,
        // so "<" and "=" taken apart would come out as "< =", which SQLite does not accept.
        std::string two(s.substr(i, 2));
        if (two == "<>" || two == "<=" || two == ">=" || two == "!=" || two == "||") p = two;
      }
      out.push_back({Tok::Punct, p});
      i += p.size();
    }
  }
  return out;
}

// Gives a date literal as the plain number of days that dates are stored as. Seventeen significant
// digits are enough to carry a double without loss, so a literal compares equal to the same stored
// moment.
std::string DateLiteral(const std::string& text) {
  OleDate d;
  if (!ParseDate(text, d)) throw JetError(3075, OwnText(Own::kDateSyntax, {text}));
  return NumberText(d.days, 17);
}

// Jet's functions, each with its meaning in Jet (see RegisterJetFunctions);
// a name not here is Jet's 3085.
const char* MapFunction(const std::string& w) {
  // Only Render consults this map, as the last step. The passes before it therefore test for Jet's
  // names, such as IIf, Switch or Min, and must not be moved behind it. Names on the right without
  // the jet_ prefix are SQLite's built-in functions.
  static const std::pair<const char*, const char*> map[] = {
      {"Len", "jet_len"},
      {"UCase", "jet_ucase"},
      {"LCase", "jet_lcase"},
      {"Mid", "jet_mid"},
      {"Left", "jet_left"},
      {"Right", "jet_right"},
      {"InStr", "jet_instr"},
      {"Nz", "jet_nz"},
      {"IIf", "jet_iif"},
      {"IsNull", "jet_isnull"},
      {"Now", "jet_now"},
      {"Date", "jet_today"},
      {"Trim", "trim"},
      {"LTrim", "ltrim"},
      {"RTrim", "rtrim"},
      {"CDate", "jet_cdate"},
      {"CCur", "jet_ccur"},
      {"CDbl", "jet_cdbl"},
      {"CSng", "jet_cdbl"},
      {"CLng", "jet_clng"},
      {"CInt", "jet_cint"},
      {"CStr", "jet_cstr"},
      {"CBool", "jet_cbool"},
      {"Int", "jet_int"},
      {"Fix", "jet_fix"},
      {"Abs", "abs"},
      {"Round", "jet_round"},
      {"Sgn", "jet_sgn"},
      {"Sqr", "jet_sqr"},
      {"Val", "jet_val"},
      {"Space", "jet_space"},
      {"Replace", "jet_replace"},
      {"Year", "jet_year"},
      {"Month", "jet_month"},
      {"Day", "jet_day"},
      {"Hour", "jet_hour"},
      {"Minute", "jet_minute"},
      {"Second", "jet_second"},
      {"Weekday", "jet_weekday"},
      {"DateSerial", "jet_dateserial"},
      {"Format", "jet_format"},
      {"First", "jet_first"},
      {"Last", "jet_last"},
      {"Count", "count"},
      {"Sum", "sum"},
      {"Avg", "avg"},
      {"Min", "min"},
      {"Max", "max"},
      {"Chr", "jet_chr"},
      {"Asc", "jet_asc"},
      {"String", "jet_string"},
      {"DateAdd", "jet_dateadd"},
      {"DateDiff", "jet_datediff"},
      {"Switch", "jet_switch"},
      {"Choose", "jet_choose"},
      {"Str", "jet_str"},
      {"StrComp", "jet_strcomp"},
      {"Hex", "jet_hex"},
      {"Oct", "jet_oct"},
  };
  // A linear search in which the first match wins. The null returned for an unknown name is not an
  // error yet: Render still has to rule out a keyword or a table name standing before a
  // parenthesis.
  for (auto& [j, s] : map)
    if (SameName(w, j)) return s;
  return nullptr;
}

// Words of Jet SQL kept as keywords; any other bare word is a name and is
// quoted, so names that happen to be SQLite keywords ("Nothing", "Action",
// "Key", "Order" ...) stay names.
bool IsKeyword(const std::string& w) {
  // LEFT and RIGHT are here for the joins; Render asks MapFunction first, so Left( and Right(
  // still become functions. LIMIT and JETTEXT are not here and would be quoted as names, so the
  // passes that add them push them as Raw.
  static const char* const words[] = {
      "ALL", "AND", "AS", "ASC", "BETWEEN", "BY", "CASE", "CROSS", "DELETE", "DESC", "DISTINCT", "ELSE",
      "END", "ESCAPE", "EXISTS", "FROM", "FULL", "GROUP", "HAVING", "IN", "INNER", "INSERT", "INTO", "IS",
      "JOIN", "LEFT", "LIKE", "NOT", "NULL", "ON", "OR", "ORDER", "OUTER", "RIGHT", "SELECT", "SET", "THEN",
      "UNION", "UPDATE", "VALUES", "WHEN", "WHERE", "XOR", "INTERSECT", "EXCEPT", "COLLATE", "CAST"};
  for (const char* k : words)
    if (SameName(w, k)) return true;
  return false;
}

// Joins pieces with one space except around parentheses, dots and commas. The space also matters
// after a minus: "- True" becomes "- -1", and without it "--1" would start an SQL comment. noSpace
// carries the state from one piece to the next.
void Append(std::string& out, const std::string& piece, bool& noSpace) {
  if (!out.empty() && !noSpace && piece != "," && piece != ")" && piece != "." && piece != ";") out += ' ';
  out += piece;
  noSpace = piece == "(" || piece == ".";
}

// Writes the tokens [from, to) as SQLite's SQL. This is where names get their quotes, literals
// their SQLite form and functions their mapped names. info is null for fragments; for a whole
// SELECT it receives the position of the select list.
std::string Render(const std::vector<Tok>& t, std::size_t from, std::size_t to, Translated* info) {
  std::string out;
  bool noSpace = false;
  int depth = 0;
  for (std::size_t i = from; i < to; ++i) {
    const Tok& k = t[i];
    switch (k.kind) {
      case Tok::Ident: Append(out, QuoteId(k.text), noSpace); break;
      case Tok::Str: Append(out, SqlQuote(k.text), noSpace); break;  // LIKE reads Jet's wildcards itself
      case Tok::Raw: Append(out, k.text, noSpace); break;
      case Tok::Num: Append(out, k.text, noSpace); break;
      case Tok::Date: Append(out, DateLiteral(k.text), noSpace); break;
      case Tok::Param: Append(out, "?", noSpace); break;
      case Tok::Punct:
        if (k.text == "(") ++depth;
        if (k.text == ")") --depth;
        if (k.text == "&") { Append(out, "||", noSpace); break; }
        if (k.text == ";") break;  // a trailing ";" (Jet accepts one)
        Append(out, k.text, noSpace);
        break;
      case Tok::Word: {
        // A word after a dot is a field name whatever it spells, so t.Yes or t.Left is neither a
        // constant nor a function.
        bool dotBefore = i > from && t[i - 1].P(".");
        bool callAfter = i + 1 < to && t[i + 1].P("(");
        if (!dotBefore && k.Is("DISTINCTROW")) break;
        // Jet's True is -1, not 1. A following parenthesis rules the constant out, since the word
        // is then used as a call.
        if (!dotBefore && !callAfter && k.Is("True")) { Append(out, "-1", noSpace); break; }
        if (!dotBefore && !callAfter && k.Is("False")) { Append(out, "0", noSpace); break; }
        if (!dotBefore && !callAfter && k.Is("Yes")) { Append(out, "-1", noSpace); break; }
        if (!dotBefore && !callAfter && k.Is("No")) { Append(out, "0", noSpace); break; }
        if (!dotBefore && callAfter) {
          if (const char* f = MapFunction(k.text)) { Append(out, f, noSpace); break; }
        }
        // In "INSERT INTO T (a, b)" the name T stands before a parenthesis without being a
        // function. Words after these keywords are therefore spared the error for unknown
        // functions.
        bool nameBeforeCall = i > from && (t[i - 1].Is("INTO") || t[i - 1].Is("FROM") || t[i - 1].Is("JOIN") ||
                                           t[i - 1].Is("UPDATE") || t[i - 1].Is("TABLE") || t[i - 1].Is("ON"));
        if (!dotBefore && callAfter && !nameBeforeCall && !IsKeyword(k.text))
          throw JetError(3085, JetText(3085, k.text));
        // Remembers the offset just behind the outermost SELECT. Subqueries are at a greater
        // depth, and later SELECTs of a union find the position already set; 0 can mean "not set"
        // because the offset is at least the length of the word.
        if (k.Is("SELECT") && info && depth == 0 && info->selectListPos == 0) {
          Append(out, k.text, noSpace);
          info->selectListPos = out.size();
          break;
        }
        bool nameBefore = i > from && (t[i - 1].Is("INTO") || t[i - 1].Is("FROM") || t[i - 1].Is("JOIN") ||
                                       t[i - 1].Is("UPDATE") || t[i - 1].Is("TABLE"));
        // Calls and keywords must go out bare, since quotes would turn them into names. Everything
        // else is quoted, including a table name that happens to stand before a parenthesis.
        if ((callAfter && !nameBefore) || (!dotBefore && IsKeyword(k.text))) Append(out, k.text, noSpace);
        else Append(out, QuoteId(k.text), noSpace);
        break;
      }
    }
  }
  return out;
}


// --- operators Jet gives another meaning than SQLite --------------------------

int BinaryPrec(const Tok& k) {
  // A greater number binds tighter. The -1 for any other token is below every operator's
  // precedence, so a comma, a comparison or a closing parenthesis ends an operand in LeftStart and
  // RightEnd.
  if (k.kind == Tok::Punct) {
    if (k.text == "^") return 10;
    if (k.text == "*" || k.text == "/") return 8;
    if (k.text == "\\") return 7;
    if (k.text == "+" || k.text == "-") return 5;
    if (k.text == "&") return 4;
    return -1;
  }
  if (k.Is("Mod")) return 6;
  return -1;
}

// Mod, Eqv, Imp and Like's companions must be told from names. Some of them are not in IsKeyword's
// list, and without this second list IsValue would take the Mod in "a Mod b" for a field.
bool IsOperatorWord(const Tok& k) {
  for (const char* w : {"Mod", "And", "Or", "Not", "Xor", "Eqv", "Imp", "Like", "Is", "In", "Between"})
    if (k.Is(w)) return true;
  return false;
}

// Tells whether a token can be an operand or start one. Raw counts as a value, which is what lets
// an operator already rewritten serve as the operand of the next one; Null counts although it is a
// keyword.
bool IsValue(const Tok& k) {
  switch (k.kind) {
    case Tok::Ident: case Tok::Str: case Tok::Num: case Tok::Date: case Tok::Param: case Tok::Raw: return true;
    case Tok::Word:
      if (k.Is("Null") || k.Is("True") || k.Is("False") || k.Is("Yes") || k.Is("No")) return true;
      return !IsKeyword(k.text) && !IsOperatorWord(k);
    default: return false;
  }
}

// Expects a "(" at open and gives the index of its partner, or npos when it is never closed.
// Parentheses inside literals do not disturb the count, as a literal is one token.
std::size_t MatchForward(const std::vector<Tok>& t, std::size_t open) {
  int depth = 0;
  for (std::size_t j = open; j < t.size(); ++j) {
    if (t[j].P("(")) ++depth;
    if (t[j].P(")") && --depth == 0) return j;
  }
  return std::string::npos;
}

std::size_t MatchBack(const std::vector<Tok>& t, std::size_t close) {
  int depth = 0;
  // The decrement sits in the test, so the loop visits close down to 0 and ends without the
  // unsigned index wrapping round.
  for (std::size_t j = close + 1; j-- > 0;) {
    if (t[j].P(")")) ++depth;
    if (t[j].P("(") && --depth == 0) return j;
  }
  return std::string::npos;
}

// Where the left operand of the operator at i (precedence p) starts.
std::size_t LeftStart(const std::vector<Tok>& t, std::size_t i, int p) {
  // Walks left, expecting a value and an operator in turn. For "a + b * c & d" with & (4) it
  // passes * (8) and + (5) and starts at a; for "a * b ^ 2" with ^ (10) it stops at *, so only b
  // is the operand.
  std::size_t j = i;
  bool wantValue = true;
  while (j > 0) {
    const Tok& k = t[j - 1];
    if (wantValue) {
      if (k.P(")")) {
        std::size_t m = MatchBack(t, j - 1);
        if (m == std::string::npos) break;
        j = m;
        // The name before a parenthesised group belongs to it as a function call, so f(x) is taken
        // whole and not cut between f and its arguments.
        if (j > 0 && t[j - 1].kind == Tok::Word && !IsKeyword(t[j - 1].text) && !IsOperatorWord(t[j - 1])) --j;
      } else if (IsValue(k)) {
        --j;
      } else {
        break;
      }
      wantValue = false;
    } else {
      // A dot joins a table's name to its field: the walk goes back to expecting a value, so t.f
      // counts as one operand.
      if (k.P(".")) { --j; wantValue = true; continue; }
      int q = BinaryPrec(k);
      // Only tighter operators are passed, never equal ones. A leading minus is weaker than ^ and
      // stays outside: "-2 ^ 2" takes 2 as the left operand and gives - jet_pow(2, 2), which is
      // -4.
      if (q > p) {
        --j;
        wantValue = true;
        // A sign with nothing before it binds to what follows.
        if ((k.P("-") || k.P("+")) && (j == 0 || !(IsValue(t[j - 1]) || t[j - 1].P(")")))) wantValue = false;
        continue;
      }
      break;
    }
  }
  return j;
}

// Where the right operand of the operator at i (precedence p) ends.
std::size_t RightEnd(const std::vector<Tok>& t, std::size_t i, int p) {
  // The mirror of LeftStart; the result is one past the operand's last token. An unclosed
  // parenthesis takes everything to the end.
  std::size_t j = i + 1;
  bool wantValue = true;
  while (j < t.size()) {
    const Tok& k = t[j];
    if (wantValue) {
      // Signs before a value belong to the operand, so "2 ^ -1" gives jet_pow both numbers instead
      // of stopping at the minus.
      if (k.P("-") || k.P("+")) { ++j; continue; }
      if (k.P("(")) {
        std::size_t m = MatchForward(t, j);
        if (m == std::string::npos) return t.size();
        j = m + 1;
      } else if (IsValue(k)) {
        if (k.kind == Tok::Word && j + 1 < t.size() && t[j + 1].P("(")) {
          std::size_t m = MatchForward(t, j + 1);
          if (m == std::string::npos) return t.size();
          j = m + 1;
        } else {
          ++j;
        }
      } else {
        break;
      }
      wantValue = false;
    } else {
      if (k.P(".")) { ++j; wantValue = true; continue; }
      // An operator of equal precedence ends the operand. In "a & b & c" the first & therefore
      // takes only b, and the call made from it becomes the left operand of the second:
      // jet_concat(jet_concat(a, b), c).
      if (BinaryPrec(k) > p) { ++j; wantValue = true; continue; }
      break;
    }
  }
  return j;
}

// RewriteOperators and RenderExpr call each other: an operand is rendered by rewriting the
// operators inside it first.
std::string RenderExpr(std::vector<Tok> t);

// Rewrites a & b, a \ b, a Mod b and a ^ b into Jet's functions, lowest
// precedence first, each chain from the left (Jet's operators associate left).
void RewriteOperators(std::vector<Tok>& t, std::string_view sql) {
  struct Op { const char* text; bool word; int prec; const char* fn; };
  // Lowest precedence goes first because rendering an operand rewrites the tighter operators
  // within it. In "a & b Mod 2" the & takes "b Mod 2" as its right side, giving jet_concat(a,
  // jet_mod(b, 2)).
  static const Op ops[] = {{"&", false, 4, "jet_concat"}, {"Mod", true, 6, "jet_mod"},
                           {"\\", false, 7, "jet_idiv"},  {"^", false, 10, "jet_pow"}};
  for (const Op& op : ops) {
    for (;;) {
      // The search starts again from the beginning after each rewrite, as the replaced tokens
      // shift the positions. It stops when the operator is gone, which happens because every round
      // removes one.
      std::size_t i = 0;
      for (; i < t.size(); ++i) {
        bool dotBefore = i > 0 && t[i - 1].P(".");
        if (op.word ? (!dotBefore && t[i].Is(op.text)) : t[i].P(op.text)) break;
      }
      if (i == t.size()) break;
      std::size_t l = LeftStart(t, i, op.prec), r = RightEnd(t, i, op.prec);
      // An operator with nothing on one side, as in "a &" or "& b", has an empty operand range.
      // Going on would build a call with an argument left out.
      if (l == i || r == i + 1) SyntaxError(sql);
      std::string left = RenderExpr(std::vector<Tok>(t.begin() + static_cast<long>(l), t.begin() + static_cast<long>(i)));
      std::string right =
          RenderExpr(std::vector<Tok>(t.begin() + static_cast<long>(i) + 1, t.begin() + static_cast<long>(r)));
      // The finished call goes back as one Raw token. Its names are already quoted and its
      // functions mapped, so it must not pass through Render's name handling again.
      Tok raw{Tok::Raw, std::string(op.fn) + "(" + left + ", " + right + ")"};
      t.erase(t.begin() + static_cast<long>(l), t.begin() + static_cast<long>(r));
      t.insert(t.begin() + static_cast<long>(l), raw);
    }
  }
}

std::string RenderExpr(std::vector<Tok> t) {
  RewriteOperators(t, "");
  return Render(t, 0, t.size(), nullptr);
}

// --- truth values ------------------------------------------------------------
// Jet's comparisons and logical operators give -1 or 0, SQLite's 1 or 0.
// Where a truth value is only a condition (WHERE, ON, HAVING, IIf, Switch and
// the operands of And, Or, Not there) it stays SQLite's own, so indexes still
// serve it; where it is used as a value it becomes Jet's, (-(a = b)).

enum class Use { Condition, Value };
using Toks = std::vector<Tok>;

// These functions work on the half-open range [a, b) and return new lists. The input list is never
// changed, so positions found in it stay good through the whole recursion, and the address of t
// identifies the list for Pins.
Toks TruthExpr(const Toks& t, std::size_t a, std::size_t b, Use use);
Toks TruthStatement(const Toks& t, std::size_t a, std::size_t b);

// The end of a group opened at i: its ")", or the END of a CASE (SQLite's
// own, in the suite's SQL), which is kept as it stands.
std::size_t SkipGroup(const Toks& t, std::size_t i, std::size_t b) {
  // Gives the index of the group's last token, not one past it: callers assign it to their loop
  // variable and let the loop's increment step over it. Nested CASEs are counted so that an inner
  // END does not close the outer one.
  if (t[i].Is("CASE")) {
    int depth = 0;
    for (std::size_t j = i; j < b; ++j) {
      if (t[j].Is("CASE")) ++depth;
      if (t[j].Is("END") && --depth == 0) return j;
    }
    return b - 1;
  }
  if (!t[i].P("(")) return i;
  std::size_t m = MatchForward(t, i);
  // The result is kept inside the caller's range: an unclosed group, or one that closes beyond b,
  // ends at b - 1.
  return m == std::string::npos || m >= b ? b - 1 : m;
}

bool Opens(const Tok& k) { return k.P("(") || k.Is("CASE"); }

// Jet refuses expressions nested deeper than it can evaluate; the passes
// below recurse once per level.
void CheckNesting(const Toks& t) {
  // Must run before TruthStatement or TruthExpr, whose recursion would otherwise go as deep on the
  // stack as the text nests. Parentheses and CASE count alike: 200 levels pass, the 201st throws.
  int depth = 0;
  for (const Tok& k : t) {
    if (Opens(k)) ++depth;
    if (k.P(")") || k.Is("END")) --depth;
    if (depth > 200) Throw(3360);
  }
}

// Like Is, but not for a word behind a dot, so a field written t.And or t.Like is not taken for an
// operator.
bool Word(const Toks& t, std::size_t i, const char* w) {
  return t[i].Is(w) && !(i > 0 && t[i - 1].P("."));
}

bool IsComparisonAt(const Toks& t, std::size_t i) {
  const Tok& k = t[i];
  if (k.kind == Tok::Punct)
    return k.text == "=" || k.text == "<>" || k.text == "<" || k.text == ">" || k.text == "<=" ||
           k.text == ">=" || k.text == "!=";
  return Word(t, i, "Like") || Word(t, i, "Is") || Word(t, i, "In") || Word(t, i, "Between");
}

void Append(Toks& out, Toks more) { out.insert(out.end(), more.begin(), more.end()); }
void Put(Toks& out, const char* p) { out.push_back({Tok::Punct, p}); }

// -(x): Jet's truth value from SQLite's.
Toks Negated(Toks inner) {
  // Both pairs of parentheses are needed. The inner one makes the minus apply to the comparison's
  // result and not to its first operand; the outer one keeps it apart from operators around it. 1
  // becomes -1, while 0 and Null stay as they are.
  Toks out;
  Put(out, "(");
  Put(out, "-");
  Put(out, "(");
  Append(out, std::move(inner));
  Put(out, ")");
  Put(out, ")");
  return out;
}

Toks Copy(const Toks& t, std::size_t a, std::size_t b) {
  return Toks(t.begin() + static_cast<long>(a), t.begin() + static_cast<long>(b));
}

// The arguments of a call or a list, each as a value (a condition for the
// tests of IIf and Switch).
Toks TruthArgs(const Toks& t, std::size_t a, std::size_t b, const Tok* fn) {
  Toks out;
  std::size_t start = a;
  int arg = 0;
  // Runs one step past the last token, so that reaching b closes the last argument just as a comma
  // closes the others. Groups are skipped whole, as their commas belong to an inner list.
  for (std::size_t i = a; i <= b; ++i) {
    if (i < b && Opens(t[i])) { i = SkipGroup(t, i, b); continue; }
    if (i < b && !t[i].P(",")) continue;
    // In IIf(a = b, c = d, 0) the test stays a = b, while the second argument is a result and
    // becomes (-(c = d)). For Switch the arguments 0, 2, 4 and so on are the tests.
    bool test = fn && ((fn->Is("IIf") && arg == 0) || (fn->Is("Switch") && arg % 2 == 0));
    Append(out, TruthExpr(t, start, i, test ? Use::Condition : Use::Value));
    if (i < b) out.push_back(t[i]);
    start = i + 1;
    ++arg;
  }
  return out;
}

// A parenthesised group inside a value: a subquery, a call's arguments or a
// nested expression.
Toks TruthGroup(const Toks& t, std::size_t open, std::size_t close, const Tok* before) {
  Toks out;
  out.push_back(t[open]);
  // The subquery is looked for first, even after a function's name, because its clauses need
  // TruthStatement. A group without a name before it is an ordinary nested expression.
  if (open + 1 < close && t[open + 1].Is("SELECT")) Append(out, TruthStatement(t, open + 1, close));
  else if (before) Append(out, TruthArgs(t, open + 1, close, before));
  else Append(out, TruthExpr(t, open + 1, close, Use::Value));
  out.push_back(t[close]);
  return out;
}

bool IsCallName(const Toks& t, std::size_t i) {
  return t[i].kind == Tok::Word && !IsKeyword(t[i].text) && !IsOperatorWord(t[i]);
}

// Text comparisons take Jet's rule (JETTEXT) wherever they stand. The
// translation of one statement knows the database's text fields; without a
// database only literals tell text apart. ODBC servers have no JETTEXT.
struct TextRule {
  // Points into the database object's own set and does not own it; it is valid only while a
  // TextRuleScope for that database is alive. Null means that no name is known to be a text field.
  const std::set<std::string>* fields = nullptr;
  bool on = true;
  bool ranges = false;       // text equalities in conditions also narrow by a NOCASE range
  bool paramRanges = false;  // ... against a parameter too (see NumberParameters)
};
// Holds the rule for the translation running on this thread, so the recursive passes need not hand
// it down and translations on other threads do not see it.
thread_local TextRule textRule;

struct TextRuleScope {
  // The member initialiser saves the old rule before the constructor's body changes it, and the
  // destructor restores it also when the translation throws. A nested translation therefore leaves
  // the outer one's rule intact.
  TextRule saved = textRule;
  TextRuleScope(DbImpl* d, bool wholeStatement) {
    textRule.on = !d || !d->odbc;
    textRule.fields = d && !d->odbc ? &d->TextFieldNames() : nullptr;
    textRule.ranges = textRule.fields && d->nocaseIndexes;
    // Ranges over a parameter contain the marker kSameParam, which only NumberParameters resolves.
    // TranslateExpression does not call that, so it passes false here and its output stays free of
    // the marker.
    textRule.paramRanges = textRule.ranges && wholeStatement;
  }
  ~TextRuleScope() { textRule = saved; }
};

// In a range's SQL, the parameter its equality compares with.
constexpr char kSameParam = '\x01';

// The rendered statement's parameters numbered as SQLite numbers bare "?"
// (one after another), so a range can name its equality's parameter again.
std::string NumberParameters(const std::string& sql) {
  // Without a marker the SQL keeps its bare "?". With one, all parameters are numbered, because a
  // marker can name its parameter only by number.
  if (sql.find(kSameParam) == std::string::npos) return sql;
  std::string out;
  int n = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    // Quoted text and quoted names are copied whole, so a question mark in 'why?' is not counted.
    // A doubled quote does not end the literal.
    if (c == '\'' || c == '"') {
      std::size_t e = sql.find(c, i + 1);
      while (e != std::string::npos && e + 1 < sql.size() && sql[e + 1] == c) e = sql.find(c, e + 2);
      if (e == std::string::npos) e = sql.size() - 1;
      out.append(sql, i, e - i + 1);
      i = e;
    } else if (c == '?') {
      out += "?" + std::to_string(++n);
    } else if (c == kSameParam) {
      // The marker means the parameter numbered last. This holds because a range is written
      // directly after its own equality: "f = ?" followed by a range using the marker gives ?1 in
      // both places, and the next "?" becomes ?2.
      out += "?" + std::to_string(n);
    } else {
      out += c;
    }
  }
  return out;
}

// "AND (f COLLATE NOCASE >= lo AND f COLLATE NOCASE < hi OR ...)", one
// range for each spelling of value's leading letters, for f = value; f one or
// three tokens (a table's name, "."), value a text or a parameter. A
// parameter's ranges are the case pair of its first letter past ASCII: the
// statement's shape is fixed before it is bound.
//
// Several ranges are one index search each only when each repeats the
// equalities before the text in the index: `pins`, the condition's
// "field = number" beside it (the caller keeps them from the index outside).
// Without pins a text spells out only its first letter past ASCII: SQLite
// would read the whole question for more ranges.
std::string PrefixRangeOf(const Toks& f, const Tok& value, const std::string& pins, bool& pinned) {
  // Returns text to be put behind the equality, which itself stays and still decides which rows
  // match. The range only narrows the rows read, so it must cover every spelling that Jet's rule
  // takes as equal.
  std::string q;
  for (const Tok& k : f) q += k.P(".") ? "." : QuoteId(k.text);
  q += " COLLATE NOCASE";
  std::vector<std::string> branches;
  if (value.kind == Tok::Str) {
    for (const TextPrefixRange& r : TextKeyRanges(value.text, pins.empty() ? kParamKeyLetters : kKeyLetters)) {
      // A range without an upper end narrows nothing, and as the ranges are joined by OR, one such
      // range makes the rest useless. The empty result tells the caller to write the equality
      // alone.
      if (r.hi.empty()) return {};  // nothing to narrow by
      branches.push_back(q + " >= " + SqlQuote(r.lo) + " AND " + q + " < " + SqlQuote(r.hi));
    }
  } else {
    const std::string p(1, kSameParam), letters = std::to_string(kParamKeyLetters);
    // Two branches, numbered 0 and 1, are written whatever the value will be. The functions
    // compute the bounds from the bound parameter when the statement runs.
    for (int k = 0; k < 2; ++k) {
      const std::string args = "(" + p + "," + letters + "," + std::to_string(k) + ")";
      branches.push_back(q + " >= jet_key_lo" + args + " AND " + q + " < jet_key_hi" + args);
    }
  }
  if (branches.size() == 1) return " AND " + branches[0];
  const std::string before = pins.empty() ? "" : pins + " AND ";
  // The flag is only ever raised here. It tells the caller that the number equalities are now
  // repeated inside the ranges, so that the outer copies can be kept from the index.
  pinned = pinned || !pins.empty();
  std::string s = " AND (";
  for (std::size_t i = 0; i < branches.size(); ++i) s += (i ? " OR (" : "(") + before + branches[i] + ")";
  return s + ")";
}

bool IsTextField(const Toks& t, std::size_t i, std::size_t b);

// The "field = number" conjuncts of one condition, which its text
// equalities' ranges repeat.
struct Pins {
  // Lives on the stack of the TruthExpr call that splits an And condition, and is reached by the
  // calls for its conjuncts through the pointer below. used travels back the other way, from a
  // conjunct to that call.
  const Toks* t = nullptr;
  std::vector<std::pair<std::size_t, std::size_t>> texts;  // the conjuncts that may use them
  std::string sql;
  bool used = false;
};
thread_local Pins* pins = nullptr;

// "field = number" (a bare or qualified name) spanning t[a, b), as SQL.
std::string PinOf(const Toks& t, std::size_t a, std::size_t b) {
  // Accepts exactly a name, "=" and a number, in that order; any other shape gives an empty string
  // and is not used as a pin.
  if (b < a + 3 || !t[b - 2].P("=") || t[b - 1].kind != Tok::Num) return {};
  const std::string& num = t[b - 1].text;
  // Only plain digits pass, so 7 can be a pin while 1.5 or 1E3 cannot.
  if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos) return {};
  auto name = [&](std::size_t i) {
    return t[i].kind == Tok::Ident ||
           (t[i].kind == Tok::Word && !IsKeyword(t[i].text) && !IsOperatorWord(t[i]));
  };
  std::string f;
  if (IsTextField(t, b - 3, b - 2)) return {};  // a text field's comparison keeps Jet's rule
  if (b == a + 3 && name(a)) f = QuoteId(t[a].text);
  else if (b == a + 5 && name(a) && t[a + 1].P(".") && name(a + 2)) f = QuoteId(t[a].text) + "." + QuoteId(t[a + 2].text);
  else return {};
  return f + " = " + num;
}

bool IsTextField(const Toks& t, std::size_t i, std::size_t b) {
  const Tok& k = t[i];
  // The name alone decides: a qualifier is not looked at, so a name known as a text field counts
  // as text in whichever table it is used.
  if (!textRule.fields || (k.kind != Tok::Ident && k.kind != Tok::Word)) return false;
  if (k.kind == Tok::Word && (IsKeyword(k.text) || IsOperatorWord(k))) return false;
  // Followed by a parenthesis the name is a function, followed by a dot it is a table. The look
  // ahead stops at b, so tokens outside the range do not affect the answer.
  if (i + 1 < b && (t[i + 1].P("(") || t[i + 1].P("."))) return false;
  return textRule.fields->count(FoldName(k.text)) > 0;
}

// A bare or qualified text field spanning t[a, b).
bool IsFieldRef(const Toks& t, std::size_t a, std::size_t b) {
  if (b == a + 1) return IsTextField(t, a, b);
  return b == a + 3 && t[a + 1].P(".") && (t[a].kind == Tok::Ident || t[a].kind == Tok::Word) &&
         IsTextField(t, a + 2, b);
}

// Whether t[a, b) may be text: a literal, a text field, a concatenation, a
// function giving text, or one of those passed through IIf, Nz, Switch,
// Choose or an aggregate; a subquery by its select list. Numbers compared
// with numbers keep SQLite's own comparison, so their indexes serve.
bool MayBeText(const Toks& t, std::size_t a, std::size_t b) {
  // These give text whatever their arguments are. Those in the second list hand an argument
  // through, so they count as text only when an argument may be text.
  static const char* const textFns[] = {"Left", "Right", "Mid", "UCase", "LCase", "Trim", "LTrim", "RTrim",
                                        "Format", "CStr", "Chr", "String", "Space", "Replace", "Str",
                                        "Hex", "Oct"};
  static const char* const passFns[] = {"IIf", "Nz", "Switch", "Choose", "First", "Last", "Min", "Max"};
  for (std::size_t i = a; i < b; ++i) {
    const Tok& k = t[i];
    if (k.kind == Tok::Str || k.P("&")) return true;
    if (IsTextField(t, i, b)) return true;
    if (k.Is("CASE")) {
      std::size_t end = SkipGroup(t, i, b);
      if (MayBeText(t, i + 1, end)) return true;
      i = end;
      continue;
    }
    if (!k.P("(")) continue;
    std::size_t m = SkipGroup(t, i, b);
    // Of a subquery only the select list matters. The scan stops at its own FROM, skipping groups,
    // so a text field used in the subquery's WHERE does not make its result text.
    if (i + 1 < m && t[i + 1].Is("SELECT")) {
      std::size_t from = i + 2;
      for (; from < m; ++from) {
        if (Opens(t[from])) { from = SkipGroup(t, from, m); continue; }
        if (t[from].Is("FROM")) break;
      }
      if (MayBeText(t, i + 2, from)) return true;
    } else if (i > a && IsCallName(t, i - 1)) {
      // A function in neither list counts as giving a number, and its arguments are not examined:
      // Len(Name) = 3 stays a comparison of numbers even when Name is a text field.
      for (const char* f : textFns)
        if (t[i - 1].Is(f)) return true;
      for (const char* f : passFns)
        if (t[i - 1].Is(f) && MayBeText(t, i + 1, m)) return true;
    } else if (MayBeText(t, i + 1, m)) {
      return true;
    }
    i = m;
  }
  return false;
}

// (x) COLLATE JETTEXT: the rule a comparison of x takes when x leads it.
Toks WithJetText(Toks x) {
  // COLLATE binds tighter than the other operators, so without the parentheses it would apply only
  // to the last operand of x. JETTEXT is pushed as Raw because Render would quote it as a name.
  Toks out;
  Put(out, "(");
  Append(out, std::move(x));
  Put(out, ")");
  out.push_back({Tok::Word, "COLLATE"});
  out.push_back({Tok::Raw, "JETTEXT"});
  return out;
}

Toks TruthCase(const Toks& t, std::size_t a, std::size_t end);

// Tries the loosest construct first: a statement, one enclosing pair of parentheses, Xor, the
// other logical operators, the last comparison, and then a plain value. Each case splits the range
// there and recurses into the sides. use says whether the result serves as a condition or must be
// Jet's -1 or 0.
Toks TruthExpr(const Toks& t, std::size_t a, std::size_t b, Use use) {
  // An empty range is legitimate: it arises from the argument list of Now() and from the nothing
  // that stands before a leading Not.
  if (a >= b) return {};
  if (t[a].Is("SELECT")) return TruthStatement(t, a, b);
  // The opening parenthesis must close at the very end, or "(a) = (b)" would be taken for one
  // group. use is handed through, so a condition in extra parentheses stays a condition.
  if (t[a].P("(") && SkipGroup(t, a, b) == b - 1) {
    Toks out{t[a]};
    if (a + 1 < b - 1 && t[a + 1].Is("SELECT")) Append(out, TruthStatement(t, a + 1, b - 1));
    else Append(out, TruthExpr(t, a + 1, b - 1, use));
    out.push_back(t[b - 1]);
    return out;
  }
  // Logical operators at this level (the And of Between is not one).
  std::vector<std::size_t> logic;
  std::size_t lastXor = std::string::npos;
  bool between = false;
  for (std::size_t i = a; i < b; ++i) {
    if (Opens(t[i])) { i = SkipGroup(t, i, b); continue; }
    if (Word(t, i, "Between")) between = true;
    // In "x Between 1 And 5 And y = 2" the first And belongs to Between and clears the flag; only
    // the second is collected as a logical operator.
    if (Word(t, i, "And") && between) { between = false; continue; }
    // The Not of Not Like, Not In, Not Between and Is Not is part of the comparison and is left
    // for the comparison branch. Any other Not is a logical operator.
    bool notOp = Word(t, i, "Not") && !(i + 1 < b && (t[i + 1].Is("Like") || t[i + 1].Is("In") ||
                                                       t[i + 1].Is("Between"))) &&
                 !(i > a && t[i - 1].Is("Is"));
    // Keeping the last one makes Xor associate from the left: a Xor b Xor c is split into (a Xor
    // b) and c.
    if (Word(t, i, "Xor")) lastXor = i;
    if (notOp || Word(t, i, "And") || Word(t, i, "Or") || Word(t, i, "Xor")) logic.push_back(i);
  }
  if (lastXor != std::string::npos) {
    // Xor, the lowest: ((x) <> 0) <> ((y) <> 0), Null when either is.
    Toks in;
    for (auto [from, to] : {std::pair{a, lastXor}, std::pair{lastXor + 1, b}}) {
      if (from != a) Put(in, "<>");
      Put(in, "(");
      Put(in, "(");
      Append(in, TruthExpr(t, from, to, Use::Condition));
      Put(in, ")");
      // Comparing each side with 0 first reduces it to 0 or 1, because any number but 0 counts as
      // true. For 5 Xor -1 both sides give 1, and 1 <> 1 is false, whereas 5 <> -1 would be true.
      Put(in, "<>");
      in.push_back({Tok::Num, "0"});
      Put(in, ")");
    }
    if (use == Use::Value) return Negated(std::move(in));
    Toks out;
    Put(out, "(");
    Append(out, std::move(in));
    Put(out, ")");
    return out;
  }
  if (!logic.empty()) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t start = a;
    // Pins need a pure chain of And. Next to an Or or a Not the number's equality need not hold
    // for a matching row, so repeating it inside the ranges would lose rows.
    bool allAnd = use == Use::Condition && textRule.ranges;
    // The level is split at its operators without grouping them. They are put back in the same
    // order, so SQLite's own precedence of Not, And and Or applies. A leading Not gives an empty
    // first span, which contributes no tokens.
    for (std::size_t op : logic) {
      spans.emplace_back(start, op);
      allAnd = allAnd && Word(t, op, "And");
      start = op + 1;
    }
    spans.emplace_back(start, b);
    // "field = number And text field = text": each range of the text
    // repeats the numbers' equalities (see PrefixRangeOf).
    Pins here{&t};
    std::vector<std::string> pinOf(spans.size());
    if (allAnd)
      for (std::size_t k = 0; k < spans.size(); ++k) {
        // For "id = 7 And name = 'ab'" the first span gives the pin id = 7 and the second goes
        // into texts, where the comparison branch later finds it by its exact range.
        pinOf[k] = PinOf(t, spans[k].first, spans[k].second);
        if (!pinOf[k].empty()) here.sql += (here.sql.empty() ? "" : " AND ") + pinOf[k];
        else here.texts.push_back(spans[k]);
      }
    Pins* const saved = pins;
    // Replaced even when there is nothing to pin, so that a condition nested in a conjunct cannot
    // pick up the pins of the condition around it.
    pins = here.sql.empty() ? nullptr : &here;
    // All parts are built before any is written, because only then is it known whether a text
    // equality used the pins. The outer pins come back on both paths, as here is about to go out
    // of scope.
    std::vector<Toks> parts;
    try {
      for (auto [from, to] : spans) parts.push_back(TruthExpr(t, from, to, Use::Condition));
    } catch (...) {
      pins = saved;
      throw;
    }
    pins = saved;
    Toks in;
    for (std::size_t k = 0; k < spans.size(); ++k) {
      if (k) in.push_back(t[logic[k - 1]]);
      // Kept from the index outside the ranges, which search by it.
      if (here.used && !pinOf[k].empty()) in.push_back({Tok::Raw, "+" + pinOf[k]});
      else Append(in, std::move(parts[k]));
    }
    return use == Use::Value ? Negated(std::move(in)) : in;
  }
  // Comparisons associate from the left: the last one's left side is a value.
  std::size_t cmp = std::string::npos;
  between = false;
  for (std::size_t i = a; i < b; ++i) {
    if (Opens(t[i])) { i = SkipGroup(t, i, b); continue; }
    if (between && Word(t, i, "And")) { between = false; continue; }
    if (IsComparisonAt(t, i)) {
      // Overwritten by each further comparison, so the last one wins: "a = b = c" compares the
      // value of a = b with c and becomes (-(a = b)) = c.
      cmp = i;
      between = Word(t, i, "Between");
    }
  }
  if (cmp != std::string::npos) {
    // Moves the split one token back for Not Like, Not In and Not Between, so that Not is copied
    // with its operator and does not end up at the end of the left operand.
    std::size_t opStart = cmp > a && Word(t, cmp - 1, "Not") && !t[cmp].Is("Is") ? cmp - 1 : cmp;
    Toks in = TruthExpr(t, a, opStart, Use::Value);
    // The collation is put on the left side only, even when just the right side may be text,
    // because in SQLite an explicit collation on the left operand rules the comparison. For
    // Between and In this covers all their values as well.
    if (textRule.on && !t[cmp].Is("Is") && !t[cmp].Is("Like") && (MayBeText(t, a, opStart) || MayBeText(t, cmp + 1, b)))
      in = WithJetText(std::move(in));
    // field = text in a condition: the same rows, read through the field's index.
    std::string range;
    // Only a plain "=" used as a condition gets a range. Used as a value, the result could feed
    // any expression and no index search would come of it.
    if (use == Use::Condition && textRule.ranges && t[cmp].P("=") && opStart == cmp) {
      auto valueAt = [&](std::size_t i) {
        return t[i].kind == Tok::Str || (t[i].kind == Tok::Param && textRule.paramRanges);
      };
      std::string pinSql;
      bool pinned = false;
      // The range must be exactly one of the recorded conjuncts of the same token list. A text
      // equality deeper inside a conjunct has other bounds and gets no pins.
      if (pins && pins->t == &t &&
          std::find(pins->texts.begin(), pins->texts.end(), std::pair{a, b}) != pins->texts.end())
        pinSql = pins->sql;
      if (IsFieldRef(t, a, cmp) && cmp + 2 == b && valueAt(cmp + 1))
        range = PrefixRangeOf(Copy(t, a, cmp), t[cmp + 1], pinSql, pinned);
      else if (cmp == a + 1 && valueAt(a) && IsFieldRef(t, cmp + 1, b))
        range = PrefixRangeOf(Copy(t, cmp + 1, b), t[a], pinSql, pinned);
      if (pinned) pins->used = true;
    }
    Append(in, Copy(t, opStart, cmp + 1));
    std::size_t r = cmp + 1;
    if (t[cmp].Is("Is")) {
      // What follows Is, such as Null or Not Null, is copied as it stands: it belongs to the
      // operator and is not an expression to convert.
      Append(in, Copy(t, r, b));
    } else if (t[cmp].Is("In") && r < b && t[r].P("(") && SkipGroup(t, r, b) == b - 1) {
      in.push_back(t[r]);
      if (r + 1 < b - 1 && t[r + 1].Is("SELECT")) Append(in, TruthStatement(t, r + 1, b - 1));
      else Append(in, TruthArgs(t, r + 1, b - 1, nullptr));
      in.push_back(t[b - 1]);
    } else if (t[cmp].Is("Between")) {
      // Finds the And that belongs to this Between, passing over groups, so that both bounds are
      // converted as values of their own.
      std::size_t k = r;
      for (; k < b; ++k) {
        if (Opens(t[k])) { k = SkipGroup(t, k, b); continue; }
        if (Word(t, k, "And")) break;
      }
      Append(in, TruthExpr(t, r, k, Use::Value));
      if (k < b) {
        in.push_back(t[k]);
        Append(in, TruthExpr(t, k + 1, b, Use::Value));
      }
    } else {
      Append(in, TruthExpr(t, r, b, Use::Value));
    }
    if (!range.empty()) {
      Toks out;
      // The parentheses hold the equality and its range together. Without them the added AND would
      // regroup with a Not before it or with operators beside it.
      Put(out, "(");
      Append(out, std::move(in));
      out.push_back({Tok::Raw, range});
      Put(out, ")");
      return out;
    }
    return use == Use::Value ? Negated(std::move(in)) : in;
  }
  // A plain value: its groups and calls hold values of their own.
  Toks out;
  for (std::size_t i = a; i < b; ++i) {
    if (t[i].Is("CASE")) {
      std::size_t end = SkipGroup(t, i, b);
      Append(out, TruthCase(t, i, end));
      i = end;
      continue;
    }
    if (!t[i].P("(")) { out.push_back(t[i]); continue; }
    std::size_t m = SkipGroup(t, i, b);
    // With an opening parenthesis as the last token there is no group to enter. It is copied as it
    // is, and SQLite reports the statement.
    if (m <= i) { out.push_back(t[i]); continue; }
    bool call = i > a && IsCallName(t, i - 1) && !(i > a + 1 && t[i - 2].P("."));
    if (call && textRule.on && (t[i - 1].Is("Min") || t[i - 1].Is("Max")) && MayBeText(t, i + 1, m)) {
      // Min and Max of texts by Jet's order.
      out.push_back(t[i]);
      // The collation on the argument decides which text the aggregate takes as smallest or
      // greatest; without it Min and Max would follow the column's own collation.
      Append(out, WithJetText(TruthExpr(t, i + 1, m, Use::Value)));
      out.push_back(t[m]);
    } else {
      Append(out, TruthGroup(t, i, m, call ? &t[i - 1] : nullptr));
    }
    i = m;
  }
  return out;
}

// CASE [base] WHEN x THEN y ... [ELSE z] END: the tests are conditions (or
// values compared with the base, by Jet's rule when text), the results values.
Toks TruthCase(const Toks& t, std::size_t a, std::size_t end) {
  std::vector<std::size_t> marks;  // WHEN, THEN, ELSE and END at this level
  for (std::size_t i = a + 1; i < end; ++i) {
    if (Opens(t[i])) { i = SkipGroup(t, i, end); continue; }
    if (Word(t, i, "WHEN") || Word(t, i, "THEN") || Word(t, i, "ELSE")) marks.push_back(i);
  }
  // A CASE without its END (SQLite refuses it) keeps its last token.
  const bool closed = end < t.size() && t[end].Is("END");
  // The closing mark bounds the last body. When END is absent, end is the last token of the range
  // and belongs to that body, so the bound goes one further; otherwise that token would be
  // dropped.
  marks.push_back(closed ? end : end + 1);
  Toks out{t[a]};
  const std::size_t baseEnd = marks.front();
  // Tokens between CASE and the first WHEN are the base. With a base the WHEN parts are values
  // compared with it; without one they are conditions in their own right.
  const bool hasBase = baseEnd > a + 1;
  bool text = false;
  if (hasBase) {
    text = textRule.on && MayBeText(t, a + 1, baseEnd);
    // One text among the WHEN values is enough. SQLite compares the base with each of them as the
    // left operand, so the collation set once on the base governs them all.
    for (std::size_t k = 0; !text && k + 1 < marks.size(); ++k)
      if (Word(t, marks[k], "WHEN")) text = textRule.on && MayBeText(t, marks[k] + 1, marks[k + 1]);
    Toks base = TruthExpr(t, a + 1, baseEnd, Use::Value);
    Append(out, text ? WithJetText(std::move(base)) : std::move(base));
  }
  for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
    out.push_back(t[marks[k]]);
    bool test = Word(t, marks[k], "WHEN") && !hasBase;
    Append(out, TruthExpr(t, marks[k] + 1, marks[k + 1], test ? Use::Condition : Use::Value));
  }
  if (closed) out.push_back(t[end]);
  return out;
}

bool IsClauseWord(const Toks& t, std::size_t i) {
  if (t[i].kind != Tok::Word || (i > 0 && t[i - 1].P("."))) return false;
  // LEFT and RIGHT directly before a parenthesis are the text functions, not the start of a join.
  if (i + 1 < t.size() && t[i + 1].P("(") && (t[i].Is("LEFT") || t[i].Is("RIGHT"))) return false;
  for (const char* w : {"SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "EXCEPT",
                        "SET", "VALUES", "INTO", "TRANSFORM", "PIVOT", "ON", "JOIN", "INNER", "LEFT", "RIGHT",
                        "OUTER", "CROSS", "FULL", "BY", "ALL", "DISTINCT", "DISTINCTROW", "TOP", "PERCENT",
                        "UPDATE", "DELETE", "INSERT", "WITH", "AS"})
    if (t[i].Is(w)) return true;
  return false;
}

// Items separated by commas, each through `item`.
template <class F>
Toks TruthList(const Toks& t, std::size_t a, std::size_t b, F item) {
  Toks out;
  std::size_t start = a;
  for (std::size_t i = a; i <= b; ++i) {
    if (i < b && Opens(t[i])) { i = SkipGroup(t, i, b); continue; }
    if (i < b && !t[i].P(",")) continue;
    Append(out, item(start, i));
    if (i < b) out.push_back(t[i]);
    start = i + 1;
  }
  return out;
}

Toks TruthStatement(const Toks& t, std::size_t a, std::size_t b) {
  // Walks the statement as clause words and bodies in turn. clause holds the last word that
  // decides how a body is read; subqueries come back here through TruthExpr and TruthGroup with a
  // clause state of their own.
  Toks out;
  std::size_t i = a;
  std::string clause;
  while (i < b) {
    // The clause's words, then its body up to the next clause word.
    if (IsClauseWord(t, i)) {
      // The count is copied with its keyword. Left to the body it would be read as the beginning
      // of the first select item.
      if (t[i].Is("TOP") && i + 1 < b) {
        out.push_back(t[i++]);
        out.push_back(t[i++]);
        continue;
      }
      if (t[i].Is("AS")) {  // a select item's or a table's alias
        out.push_back(t[i++]);
        // The alias is copied without being looked at, so one that spells a clause word does not
        // start a clause.
        if (i < b) out.push_back(t[i++]);
        continue;
      }
      // These words modify a clause without starting one: after SELECT DISTINCT the body is still
      // a select list, and after ORDER BY the clause is still "order".
      if (!t[i].Is("BY") && !t[i].Is("ALL") && !t[i].Is("DISTINCT") && !t[i].Is("DISTINCTROW") &&
          !t[i].Is("PERCENT"))
        clause = FoldName(t[i].text);
      out.push_back(t[i++]);
      continue;
    }
    std::size_t e = i;
    for (; e < b; ++e) {
      if (Opens(t[e])) { e = SkipGroup(t, e, b); continue; }
      if (IsClauseWord(t, e) && !(t[e].Is("AS") && (clause == "select" || clause == "transform")) &&
          !((t[e].Is("ALL") || t[e].Is("DISTINCT")) && clause != "select" && clause != "union"))
        break;
      if (t[e].Is("AS") && clause != "select" && clause != "transform") break;
    }
    // A word that ends a body where it starts ("T.AS" outside a select)
    // goes as it stands, so every round moves on.
    if (e == i && clause != "select" && clause != "transform") {
      out.push_back(t[i++]);
      continue;
    }
    // A select item's alias ends the item: "expr AS name".
    if (clause == "select" || clause == "transform") {
      // A select list is measured anew here, because AS belongs to its items and must not end it
      // as it ends the body of other clauses.
      std::size_t stop = i;
      for (; stop < b; ++stop) {
        if (Opens(t[stop])) { stop = SkipGroup(t, stop, b); continue; }
        if ((IsClauseWord(t, stop) && !t[stop].Is("AS")) || t[stop].P(";")) break;
      }
      e = stop;
      if (e == i) {  // a stray ";"
        out.push_back(t[i++]);
        continue;
      }
      bool distinct = false;
      // Looks back from the list to its SELECT, as DISTINCT has already been copied and left no
      // trace in clause.
      for (std::size_t j = i; clause == "select" && j-- > a && !t[j].Is("SELECT");)
        distinct = distinct || t[j].Is("DISTINCT");
      Append(out, TruthList(t, i, e, [&](std::size_t x, std::size_t y) {
        std::size_t as = x;
        for (; as < y; ++as) {
          if (Opens(t[as])) { as = SkipGroup(t, as, y); continue; }
          if (Word(t, as, "AS")) break;
        }
        Toks item = TruthExpr(t, x, as, Use::Value);
        // True for one name or for name, dot, name. Only such a plain field takes the collation
        // that makes DISTINCT treat its spellings as one.
        const bool field = as == x + 1 || (as == x + 3 && t[x + 1].P("."));
        if (distinct && textRule.on && field && IsTextField(t, as - 1, as)) {
          // DISTINCT keeps one of the texts Jet's rule takes as one, under the field's name.
          const std::string name = t[as - 1].text;
          item.push_back({Tok::Word, "COLLATE"});
          item.push_back({Tok::Raw, "JETTEXT"});
          // With a collation added the item is an expression, and SQLite need not name its column
          // after the field. Without an alias of its own it is given the field's name, which
          // callers look columns up by.
          if (as == y) {
            item.push_back({Tok::Word, "AS"});
            item.push_back({Tok::Ident, name});
          }
        }
        Append(item, Copy(t, as, y));
        return item;
      }));
    } else if (clause == "where" || clause == "having" || clause == "on") {
      // A closing semicolon is kept out of the condition, which may be wrapped in parentheses, and
      // put back behind it.
      std::size_t end = e;
      while (end > i && t[end - 1].P(";")) --end;
      Append(out, TruthExpr(t, i, end, Use::Condition));
      Append(out, Copy(t, end, e));
    } else if (clause == "group" || clause == "order" || clause == "pivot") {
      Append(out, TruthList(t, i, e, [&](std::size_t x, std::size_t y) {
        std::size_t z = y;
        while (z > x && (t[z - 1].Is("ASC") || t[z - 1].Is("DESC") || t[z - 1].P(";"))) --z;
        Toks item = TruthExpr(t, x, z, Use::Value);
        Append(item, Copy(t, z, y));
        return item;
      }));
    } else if (clause == "set") {
      Append(out, TruthList(t, i, e, [&](std::size_t x, std::size_t y) {
        std::size_t eq = x;
        while (eq < y && !t[eq].P("=")) ++eq;
        // The first "=" assigns and does not compare. Target and sign are copied, and only the
        // right side is converted; as one expression the whole assignment would turn into a truth
        // value.
        if (eq == y) return Copy(t, x, y);
        Toks item = Copy(t, x, eq + 1);
        Append(item, TruthExpr(t, eq + 1, y, Use::Value));
        return item;
      }));
    } else {
      // FROM, VALUES, INTO ...: groups are subqueries, joins or value lists.
      for (std::size_t k = i; k < e; ++k) {
        if (!t[k].P("(")) { out.push_back(t[k]); continue; }
        std::size_t m = SkipGroup(t, k, e);
        out.push_back(t[k]);
        // The rows of VALUES are lists of values. Any other group here may be a subquery, a nested
        // join with its own ON, or a column list, all of which TruthStatement can walk.
        if (clause == "values") Append(out, TruthArgs(t, k + 1, m, nullptr));
        else Append(out, TruthStatement(t, k + 1, m));
        if (m > k) out.push_back(t[m]);
        k = m;
      }
    }
    i = e;
  }
  return out;
}

// SELECT [ALL|DISTINCT|DISTINCTROW] TOP n [PERCENT]: the rows are cut with
// LIMIT at the end of that SELECT; DISTINCTROW keeps one row per record of
// the tables whose fields are selected.
void RewriteSelectHeads(std::vector<Tok>& t, std::string_view sql, DbImpl* db) {
  // Visits every SELECT, including those of subqueries, since s runs over all tokens. Each change
  // below moves tokens, so end has to be adjusted with every erase and insert.
  for (std::size_t s = 0; s < t.size(); ++s) {
    if (!t[s].Is("SELECT")) continue;
    // The end of this SELECT: an unmatched ")" or the statement's end.
    std::size_t end = s + 1;
    int depth = 0;
    bool compound = false;
    for (; end < t.size(); ++end) {
      if (t[end].P("(")) ++depth;
      // The test reads depth before lowering it: a closing parenthesis at depth 0 has no partner
      // inside this SELECT and is the one that ends the subquery.
      if (t[end].P(")") && depth-- == 0) break;
      if (depth == 0 && t[end].P(";")) break;
      if (depth == 0 && (t[end].Is("UNION") || t[end].Is("INTERSECT") || t[end].Is("EXCEPT"))) compound = true;
    }
    std::size_t h = s + 1;
    bool distinctRow = false;
    if (h < t.size() && t[h].Is("DISTINCTROW")) {
      distinctRow = true;
      t.erase(t.begin() + static_cast<long>(h));
      --end;
    } else if (h < t.size() && (t[h].Is("DISTINCT") || t[h].Is("ALL"))) {
      ++h;
    }
    std::string limit;
    if (h + 1 < t.size() && t[h].Is("TOP")) {
      if (t[h + 1].kind != Tok::Num) SyntaxError(sql);
      std::string n = t[h + 1].text;
      bool percent = h + 2 < t.size() && t[h + 2].Is("PERCENT");
      // TOP n is two tokens and TOP n PERCENT three. They are removed at once, so the copy
      // rendered for the percentage below is the SELECT without its limit.
      std::size_t cut = percent ? 3 : 2;
      t.erase(t.begin() + static_cast<long>(h), t.begin() + static_cast<long>(h + cut));
      end -= cut;
      if (compound) throw JetError(err::SyntaxErrorExpr, OwnText(Own::kTopInUnion, {sql}));
      if (percent) {
        std::string inner = RenderExpr(std::vector<Tok>(t.begin() + static_cast<long>(s), t.begin() + static_cast<long>(end)));
        // Adding 99.999999 before dividing by 100 and cutting the fraction rounds up. For 10
        // percent of 11 rows, (110 + 99.999999) / 100 is 2.09, so 2 rows; for 10 rows it is 1.99,
        // so exactly 1.
        limit = " LIMIT (SELECT CAST((COUNT(*) * " + n + " + 99.999999) / 100 AS INTEGER) FROM (" + inner + "))";
      } else {
        limit = " LIMIT " + n;
      }
    }
    if (distinctRow) {
      // Tables named in the select list ("t.field" or "t.*").
      std::vector<std::string> tables;
      bool grouped = false;
      // end stands for "no FROM seen yet". While it holds, a name followed by a dot belongs to the
      // select list and is collected as a table.
      std::size_t from = end;
      for (std::size_t j = s + 1, d = 0; j < end; ++j) {
        if (t[j].P("(")) ++d;
        if (t[j].P(")")) --d;
        if (d == 0 && t[j].Is("FROM") && from == end) from = j;
        if (d == 0 && t[j].Is("GROUP")) grouped = true;
        if (from == end && j + 1 < end && t[j + 1].P(".") && (t[j].kind == Tok::Ident || t[j].kind == Tok::Word)) {
          bool known = false;
          for (auto& x : tables) known = known || SameName(x, t[j].text);
          if (!known) tables.push_back(t[j].text);
        }
      }
      // Only records of real tables have an identity to keep apart; a join
      // is needed for DISTINCTROW to change anything.
      bool joined = false;
      for (std::size_t j = from, d = 0; j < end; ++j) {
        if (t[j].P("(")) ++d;
        if (t[j].P(")")) --d;
        // Joins may be nested in parentheses, so JOIN counts at any depth, but a comma counts only
        // at the outer level, where it separates tables and not arguments.
        if (t[j].Is("JOIN") || (d == 0 && t[j].P(",") )) joined = true;
        if (d == 0 && (t[j].Is("WHERE") || t[j].Is("ORDER") || t[j].Is("GROUP"))) break;
      }
      for (auto& name : tables) {
        bool real = false;
        for (std::size_t j = from + 1; j < end; ++j) {
          bool isName = t[j].kind == Tok::Ident || t[j].kind == Tok::Word;
          if (!isName) continue;
          if (SameName(t[j].text, name) && db && db->FindTable(name)) real = true;
          // "table AS alias"
          if (j + 2 < end && t[j + 1].Is("AS") && SameName(t[j + 2].text, name) && db && db->FindTable(t[j].text))
            real = true;
        }
        // A single name that is not a table of the database, a query for instance, turns the
        // grouping off, because the GROUP BY needs a rowid from every one of them.
        if (!real) joined = false;
      }
      if (!grouped && !tables.empty() && joined) {
        std::string by = " GROUP BY ";
        // Grouping by the rowids of the selected tables leaves one row per combination of their
        // records, however many partners the joined tables supply.
        for (std::size_t k = 0; k < tables.size(); ++k) by += (k ? ", " : "") + QuoteId(tables[k]) + ".rowid";
        // Before ORDER BY at this level, else at the end.
        std::size_t at = end;
        for (std::size_t j = from, d = 0; j < end; ++j) {
          if (t[j].P("(")) ++d;
          if (t[j].P(")")) --d;
          // GROUP BY has to come before HAVING and ORDER BY. The ++end after the insertion keeps a
          // LIMIT from TOP behind both of them.
          if (d == 0 && (t[j].Is("ORDER") || t[j].Is("HAVING"))) { at = j; break; }
        }
        t.insert(t.begin() + static_cast<long>(at), Tok{Tok::Raw, by});
        ++end;
      }
    }
    if (!limit.empty()) {
      std::size_t at = end;
      t.insert(t.begin() + static_cast<long>(at), Tok{Tok::Raw, limit});
    }
  }
}

// UPDATE a INNER JOIN b ON cond SET a.f = ... [WHERE w]
//   -> UPDATE a SET f = ... FROM b WHERE (cond) AND (w)
void RewriteUpdateJoin(std::vector<Tok>& t, std::string_view sql) {
  if (t.size() < 4 || !t[0].Is("UPDATE")) return;
  std::size_t set = 0;
  for (std::size_t j = 1; j < t.size(); ++j)
    if (t[j].Is("SET")) { set = j; break; }
  bool join = false;
  for (std::size_t j = 1; j < set; ++j) join = join || t[j].Is("JOIN");
  // An UPDATE of one table needs no rewriting and leaves here unchanged.
  if (!join) return;
  std::vector<Tok> head(t.begin() + 1, t.begin() + static_cast<long>(set));
  // Jet nests joins in parentheses; they do not change an inner join.
  std::vector<Tok> flat;
  for (auto& k : head) flat.push_back(k);
  std::string target = flat.empty() ? "" : flat[0].text;
  std::size_t first = 0;
  while (first < flat.size() && flat[first].P("(")) ++first;
  if (first >= flat.size()) SyntaxError(sql);
  target = flat[first].text;
  std::vector<Tok> fromList, conds;
  // into points to the list that receives the tokens: the tables after JOIN, the conditions after
  // ON. Each switch adds the "," or AND that joins the new part to what is already there.
  std::vector<Tok>* into = &fromList;
  int depth = 0;
  std::size_t j = first + 1;
  if (j < flat.size() && (flat[j].kind == Tok::Ident || flat[j].kind == Tok::Word) && !IsKeyword(flat[j].text))
    ++j;  // an alias is not supported on the target; SQLite rejects it below
  for (; j < flat.size(); ++j) {
    const Tok& k = flat[j];
    if (k.P("(")) ++depth;
    if (k.P(")")) {
      // Parentheses opened before the target were skipped above, so their closing partners turn up
      // at depth 0 and are dropped. Those opened later, as in a condition, are counted and kept.
      if (depth == 0) continue;  // closing a nested join
      --depth;
    }
    if (depth == 0 && (k.Is("INNER") || k.Is("LEFT") || k.Is("RIGHT") || k.Is("OUTER"))) {
      if (k.Is("LEFT") || k.Is("RIGHT"))
        throw JetError(err::SyntaxErrorExpr, OwnText(Own::kOuterJoinUpdate, {sql}));
      continue;
    }
    if (depth == 0 && k.Is("JOIN")) {
      if (!fromList.empty()) fromList.push_back({Tok::Punct, ","});
      into = &fromList;
      continue;
    }
    if (depth == 0 && k.Is("ON")) {
      if (!conds.empty()) conds.push_back({Tok::Word, "AND"});
      into = &conds;
      continue;
    }
    into->push_back(k);
  }
  // Strip leftover "(" at the start of the joined list.
  while (!fromList.empty() && fromList.front().P("(")) fromList.erase(fromList.begin());
  // Assignments: "target.field =" loses the qualifier SQLite refuses.
  std::size_t where = t.size();
  for (std::size_t k = set + 1, d = 0; k < t.size(); ++k) {
    if (t[k].P("(")) ++d;
    if (t[k].P(")")) --d;
    if (d == 0 && t[k].Is("WHERE")) { where = k; break; }
  }
  std::vector<Tok> sets;
  // Turns "a.f = 1, a.g = 2" into "f = 1, g = 2". Only a qualifier at the start of an assignment
  // and naming the target goes; on the right of "=" it is kept, where it tells the tables apart.
  for (std::size_t k = set + 1; k < where; ++k) {
    bool atStart = k == set + 1 || t[k - 1].P(",");
    if (atStart && k + 2 < where && t[k + 1].P(".") && SameName(t[k].text, target)) {
      ++k;
      continue;  // the "." goes next round
    }
    if (t[k].P(".") && k > set + 1 && (k == set + 2 || t[k - 2].P(",")) && SameName(t[k - 1].text, target)) continue;
    sets.push_back(t[k]);
  }
  std::vector<Tok> out;
  out.push_back(t[0]);
  out.push_back(flat[first]);
  out.push_back({Tok::Word, "SET"});
  out.insert(out.end(), sets.begin(), sets.end());
  out.push_back({Tok::Word, "FROM"});
  out.insert(out.end(), fromList.begin(), fromList.end());
  out.push_back({Tok::Word, "WHERE"});
  // The join's conditions and the statement's own WHERE each get parentheses, so an Or in one of
  // them cannot bypass the other.
  out.push_back({Tok::Punct, "("});
  out.insert(out.end(), conds.begin(), conds.end());
  out.push_back({Tok::Punct, ")"});
  if (where < t.size()) {
    out.push_back({Tok::Word, "AND"});
    out.push_back({Tok::Punct, "("});
    for (std::size_t k = where + 1; k < t.size(); ++k)
      if (!t[k].P(";")) out.push_back(t[k]);
    out.push_back({Tok::Punct, ")"});
  }
  t.swap(out);
}
}  // namespace

// Adds the counter column and its numbers to an INSERT that does not name the counter itself. It
// reads fixed token positions, so it must run on the freshly split statement. An INSERT without a
// column list, or into a table without a counter, is left alone.
static void AddCounter(std::vector<Tok>& t, DbImpl& d, Translated& r) {
  // INSERT INTO name ( cols ) VALUES ( values )
  if (t.size() < 8 || !t[1].Is("INTO") || !t[3].P("(")) return;
  auto info = d.FindTable(t[2].text);
  if (!info || info->autoCol < 0) return;
  const std::string& counter = info->def.fields[info->autoCol].name;
  std::size_t i = 4;
  // Ends with i at the list's closing parenthesis. A statement that gives the counter a value
  // keeps it, and no number is drawn.
  for (; i < t.size() && !t[i].P(")"); ++i)
    if ((t[i].kind == Tok::Ident || t[i].kind == Tok::Word) && SameName(t[i].text, counter)) return;
  if (i + 1 < t.size() && t[i + 1].Is("SELECT")) {
    // Each selected row takes the next number, in the order they come.
    std::int64_t start = d.NextAuto(*info);
    // Tells Execute which table drew numbers and from where, since the count of rows taken is
    // known only after the statement has run.
    r.counterTable = info;
    r.counterStart = start;
    std::size_t end = t.size();
    while (end > i + 1 && t[end - 1].P(";")) --end;
    // The insertions go from the back to the front so that i stays good. The opening parenthesis
    // is inside the Raw piece, so this closing one has no partner in the list, and
    // RewriteSelectHeads ends the inner SELECT there, which puts a LIMIT inside the parentheses.
    t.insert(t.begin() + static_cast<long>(end), {Tok::Punct, ")"});
    // row_number() starts at 1, hence start - 1: with 12 as the next number the rows get 11 + 1 =
    // 12, then 13, 14 and so on.
    t.insert(t.begin() + static_cast<long>(i) + 1,
             {Tok::Raw, "SELECT *, " + std::to_string(start - 1) + " + row_number() OVER () FROM ("});
    t.insert(t.begin() + static_cast<long>(i), {{Tok::Punct, ","}, {Tok::Ident, counter}});
    return;
  }
  if (i + 2 >= t.size() || !t[i + 1].Is("VALUES") || !t[i + 2].P("(")) return;
  std::size_t close = i;
  int depth = 0;
  std::size_t j = i + 2;
  for (; j < t.size(); ++j) {
    if (t[j].P("(")) ++depth;
    if (t[j].P(")") && --depth == 0) break;
  }
  if (j >= t.size()) return;
  std::string number = std::to_string(d.NextAuto(*info));
  // The value goes in before the column name because it stands further back; the other order would
  // shift j by two.
  t.insert(t.begin() + static_cast<long>(j), {{Tok::Punct, ","}, {Tok::Num, number}});
  t.insert(t.begin() + static_cast<long>(close), {{Tok::Punct, ","}, {Tok::Ident, counter}});
}

// Where the suite's own SQL filters, joins, groups or sorts, its text fields
// compare by Jet's rules (JETTEXT). The schema keeps SQLite's own NOCASE, so
// every client keeps the indexes in one order; a condition or a sort under
// JETTEXT reads its rows without them.
static void AddJetCollation(std::vector<Tok>& t, const std::set<std::string>& textFields,
                            bool inCondition) {
  if (textFields.empty()) return;
  // A stack of the state outside each open parenthesis. A subquery may switch cond as it likes,
  // and its closing parenthesis restores what held before it.
  std::vector<bool> outer;
  bool cond = inCondition;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Tok& k = t[i];
    if (k.P("(")) { outer.push_back(cond); continue; }
    if (k.P(")")) {
      if (!outer.empty()) { cond = outer.back(); outer.pop_back(); }
      continue;
    }
    const bool dotBefore = i > 0 && t[i - 1].P(".");
    if (k.kind == Tok::Word && !dotBefore) {
      if (k.Is("WHERE") || k.Is("ON") || k.Is("HAVING") ||
          (k.Is("BY") && i > 0 && (t[i - 1].Is("ORDER") || t[i - 1].Is("GROUP")))) {
        // From here on names are compared or sorted, until one of the words below starts a part
        // that only lists or assigns.
        cond = true;
        continue;
      }
      if (k.Is("SELECT") || k.Is("FROM") || k.Is("SET") || k.Is("VALUES") || k.Is("JOIN") ||
          k.Is("UNION") || k.Is("INTO") || k.Is("LIMIT") || k.Is("INTERSECT") || k.Is("EXCEPT") ||
          k.Is("ORDER") || k.Is("GROUP") || k.Is("TRANSFORM") || k.Is("PIVOT")) {
        cond = false;
        continue;
      }
    }
    if (!cond || (k.kind != Tok::Ident && k.kind != Tok::Word)) continue;
    if (k.kind == Tok::Word && (IsKeyword(k.text) || IsOperatorWord(k) || k.Is("True") ||
                                k.Is("False") || k.Is("Yes") || k.Is("No")))
      continue;
    // A name before a parenthesis is a function, one before a dot is a table, and one with a
    // collation already has its rule. The next test knows the form "(f) COLLATE" that WithJetText
    // writes.
    if (i + 1 < t.size() && (t[i + 1].P("(") || t[i + 1].P(".") || t[i + 1].Is("COLLATE"))) continue;
    if (i > 0 && t[i - 1].P("(") && i + 2 < t.size() && t[i + 1].P(")") && t[i + 2].Is("COLLATE")) continue;
    if (i > 0 && t[i - 1].Is("AS")) continue;
    if (!textFields.count(FoldName(k.text))) continue;
    t.insert(t.begin() + static_cast<long>(i) + 1, Tok{Tok::Raw, "COLLATE JETTEXT"});
    // Steps over the piece just inserted, so the loop goes on with the token that followed the
    // name.
    ++i;
  }
}

std::string JetKeyExpr(const FieldDef& f) {
  // The collation follows the field's type, so an expression built from this key compares texts as
  // conditions and sorts do.
  std::string q = QuoteId(f.name);
  if (f.type == FieldType::Text || f.type == FieldType::Memo) q += " COLLATE JETTEXT";
  return q;
}

// The order of the steps matters. Counters are added while token positions are still those of the
// text; truth values come before operators, because MayBeText looks for "&"; operators come last,
// as they fold tokens into Raw; parameters are numbered in the finished text, where their final
// order is known.
Translated TranslateJetSql(std::string_view jet, DbImpl* d) {
  auto t = Tokenize(jet);
  Translated r;
  if (d && !t.empty() && t[0].Is("INSERT")) AddCounter(t, *d, r);
  if (t.empty()) Throw(err::InvalidSql);
  // A select may be wrapped in parentheses, as in a union of bracketed queries, so its kind is
  // read from the first token behind them.
  std::size_t first = 0;
  while (first < t.size() && t[first].P("(")) ++first;
  if (first >= t.size()) Throw(err::InvalidSql);
  r.isSelect = t[first].Is("SELECT") || t[first].Is("TRANSFORM");
  // DELETE * FROM t / DELETE t.* FROM t: the star goes.
  if (t[0].Is("DELETE")) {
    if (t.size() > 1 && t[1].P("*")) t.erase(t.begin() + 1);
    else if (t.size() > 3 && (t[1].kind == Tok::Ident || t[1].kind == Tok::Word) && t[2].P(".") && t[3].P("*"))
      t.erase(t.begin() + 1, t.begin() + 4);
  } else if (!r.isSelect && !t[0].Is("INSERT") && !t[0].Is("UPDATE") && !t[0].Is("WITH")) {
    Throw(err::InvalidSql);
  }
  for (std::size_t i = 0; i + 2 < t.size(); ++i)
    if (t[i].Is("IN") && t[i + 1].P("(") && t[i + 2].P(")")) SyntaxError(jet);  // Jet refuses an empty list
  CheckNesting(t);
  TextRuleScope rule(d, true);
  // The result goes into a list of its own. t keeps the statement as it was written, and the test
  // for an updatable query at the end reads it there.
  std::vector<Tok> work = TruthStatement(t, 0, t.size());
  RewriteUpdateJoin(work, jet);
  RewriteSelectHeads(work, jet, d);
  RewriteOperators(work, jet);
  if (d && !d->odbc) AddJetCollation(work, d->TextFieldNames(), false);
  r.sql = Render(work, 0, work.size(), r.isSelect ? &r : nullptr);
  r.sql = NumberParameters(r.sql);
  // This part only classifies the query and leaves the SQL alone. It reads the outer level only:
  // whatever stands in parentheses, such as a subquery in WHERE, does not prevent updating.
  if (r.isSelect && first == 0) {
    // One table, no join, grouping, distinct or union: a dynaset can be updated.
    int depth = 0;
    bool simple = true;
    std::size_t from = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i].P("(")) ++depth;
      if (t[i].P(")")) --depth;
      if (depth > 0) continue;
      if (t[i].Is("JOIN") || t[i].Is("UNION") || t[i].Is("GROUP") || t[i].Is("DISTINCT") ||
          t[i].Is("HAVING") || t[i].Is("TOP") || t[i].Is("INTO"))
        simple = false;
      if (t[i].Is("FROM") && !from) from = i;
    }
    if (simple && from && from + 1 < t.size() &&
        (t[from + 1].kind == Tok::Ident || t[from + 1].kind == Tok::Word)) {
      std::size_t after = from + 2;
      // Whatever else follows the table's name, be it a comma, an alias or another word, leaves
      // singleTable unset.
      bool end = after >= t.size() || t[after].Is("WHERE") || t[after].Is("ORDER") || t[after].P(";");
      // Aggregates in the select list make one row of many.
      for (std::size_t i = 1; i < from; ++i)
        if (t[i].kind == Tok::Word && i + 1 < from && t[i + 1].P("(") &&
            (t[i].Is("Count") || t[i].Is("Sum") || t[i].Is("Max") || t[i].Is("Min") || t[i].Is("Avg")))
          end = false;
      if (end) {
        r.singleTable = true;
        r.table = t[from + 1].text;
      }
    }
  }
  return r;
}

// Translates a lone expression, treating it as a condition from its first token; that is why
// AddJetCollation starts with true. The SQL keeps bare "?" parameters, as it is a fragment without
// an order of its own.
std::string TranslateExpression(std::string_view jet, DbImpl* d) {
  auto t = Tokenize(jet);
  CheckNesting(t);
  TextRuleScope rule(d, false);
  t = TruthExpr(t, 0, t.size(), Use::Condition);
  RewriteOperators(t, jet);
  if (d && !d->odbc) AddJetCollation(t, d->TextFieldNames(), true);
  return Render(t, 0, t.size(), nullptr);
}

// ---------------------------------------------------------------------------
// DDL

namespace {

// A recursive descent parser over one token list, with i as the only position. The Accept
// functions move on only when they match, the Expect functions throw when they do not, so
// alternatives can be tried one after another without backtracking.
struct DdlParser {
  std::vector<Tok> t;
  std::size_t i = 0;
  // The number that Fail reports. ParseJetDdl changes it once it knows that the statement is an
  // ALTER TABLE.
  int errorNumber = 3290;

  [[noreturn]] void Fail() { Throw(errorNumber); }
  bool AtEnd() const { return i >= t.size() || t[i].P(";"); }
  const Tok& Peek() const {
    // Reading past the end gives an empty punctuation token, which matches no word, name or
    // number. The parser can therefore look ahead without testing the position.
    static const Tok none{Tok::Punct, ""};
    return i < t.size() ? t[i] : none;
  }
  bool Accept(const char* w) {
    if (Peek().Is(w)) { ++i; return true; }
    return false;
  }
  bool AcceptP(const char* p) {
    if (Peek().P(p)) { ++i; return true; }
    return false;
  }
  void Expect(const char* w) { if (!Accept(w)) Fail(); }
  void ExpectP(const char* p) { if (!AcceptP(p)) Fail(); }
  std::string Name() {
    const Tok& k = Peek();
    // Keywords are accepted as names here, because in DDL the position alone says that a name is
    // due.
    if (k.kind != Tok::Ident && k.kind != Tok::Word) Fail();
    ++i;
    return k.text;
  }
  int Int() {
    const Tok& k = Peek();
    if (k.kind != Tok::Num) Fail();
    ++i;
    return std::atoi(k.text.c_str());
  }
  std::vector<std::string> NameList() {
    std::vector<std::string> out;
    ExpectP("(");
    // The list has at least one name, so callers may use front() on the result without a test.
    do out.push_back(Name()); while (AcceptP(","));
    ExpectP(")");
    return out;
  }

  // A Jet DDL type; sets auto for COUNTER/AUTOINCREMENT.
  void Type(FieldDef& f) {
    std::string w = Name();
    auto is = [&](std::initializer_list<const char*> names) {
      for (auto n : names) if (SameName(w, n)) return true;
      return false;
    };
    f.allowZeroLength = true;  // fields made by DDL accept zero-length text
    if (is({"TEXT", "VARCHAR", "CHAR", "CHARACTER", "STRING", "NVARCHAR", "NCHAR", "ALPHANUMERIC"})) {
      f.type = FieldType::Text;
      f.size = 255;
      if (AcceptP("(")) { f.size = Int(); ExpectP(")"); }
      // Checked after the optional length, so TEXT(0) and TEXT(300) fail while plain TEXT has 255.
      if (f.size < 1 || f.size > 255) Fail();
    } else if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"})) {
      f.type = FieldType::Memo;
    } else if (is({"DATE", "DATETIME", "TIME", "TIMESTAMP"})) {
      f.type = FieldType::Date;
    } else if (is({"YESNO", "BIT", "LOGICAL", "LOGICAL1", "BOOLEAN"})) {
      f.type = FieldType::Boolean;
    } else if (is({"INTEGER", "INT", "LONG", "INTEGER4"})) {
      f.type = FieldType::Long;
    } else if (is({"SMALLINT", "SHORT", "INTEGER2"})) {
      f.type = FieldType::Integer;
    } else if (is({"BYTE", "TINYINT", "INTEGER1"})) {
      f.type = FieldType::Byte;
    } else if (is({"REAL", "SINGLE", "FLOAT4", "IEEESINGLE"})) {
      f.type = FieldType::Single;
    } else if (is({"FLOAT", "DOUBLE", "FLOAT8", "IEEEDOUBLE", "NUMBER", "NUMERIC"}) && !Peek().P("(")) {
      // NUMERIC appears in two branches. Without a parenthesis it is a Double; NUMERIC(10, 2)
      // fails the test here and falls through to Decimal.
      f.type = FieldType::Double;
    } else if (is({"DECIMAL", "NUMERIC", "DEC"})) {
      f.type = FieldType::Decimal;
      // Precision and scale are read so that the syntax is accepted, but they are not stored.
      if (AcceptP("(")) { Int(); if (AcceptP(",")) Int(); ExpectP(")"); }
    } else if (is({"CURRENCY", "MONEY"})) {
      f.type = FieldType::Currency;
    } else if (is({"COUNTER", "AUTOINCREMENT", "IDENTITY"})) {
      f.type = FieldType::Long;
      f.attributes |= dbAutoIncrField;
      if (AcceptP("(")) { Int(); if (AcceptP(",")) Int(); ExpectP(")"); }
    } else if (is({"LONGBINARY", "OLEOBJECT", "GENERAL", "IMAGE"})) {
      f.type = FieldType::LongBinary;
    } else if (is({"BINARY", "VARBINARY"})) {
      f.type = FieldType::Binary;
      f.size = 255;
      if (AcceptP("(")) { f.size = Int(); ExpectP(")"); }
    } else if (is({"GUID", "UNIQUEIDENTIFIER"})) {
      f.type = FieldType::Guid;
    } else {
      Fail();
    }
    // Only Text and Binary carry a size. For every other type it is set to 0, whatever the
    // definition held before.
    f.size = f.type == FieldType::Text || f.type == FieldType::Binary ? f.size : 0;
  }

  // Gives the default as expression text: a string gets its quotes again, a date its signs, and a
  // function is accepted only with empty parentheses, as in Now().
  std::string DefaultText() {
    bool negative = AcceptP("-");
    const Tok& k = Peek();
    ++i;
    switch (k.kind) {
      case Tok::Num: return negative ? "-" + k.text : k.text;
      case Tok::Str: return SqlQuote(k.text);
      case Tok::Date: return "#" + k.text + "#";
      case Tok::Word:
        if (Peek().P("(")) { ++i; ExpectP(")"); return k.text + "()"; }
        return k.text;
      default: Fail();
    }
  }

  // Column constraints after the type.
  void ColumnConstraints(FieldDef& f, DdlOp& op, const std::string& table) {
    // Takes the constraints in any order and number, and ends at the first token that starts none,
    // usually a comma or the closing parenthesis.
    for (;;) {
      if (Accept("NOT")) { Expect("NULL"); f.required = true; continue; }
      if (Accept("NULL")) continue;
      if (Accept("DEFAULT")) { f.defaultValue = DefaultText(); continue; }
      if (Accept("WITH")) { if (!Accept("COMPRESSION")) Expect("COMP"); continue; }
      std::string cname;
      if (Accept("CONSTRAINT")) cname = Name();
      if (Accept("PRIMARY")) {
        Expect("KEY");
        IndexDef x(cname.empty() ? "PrimaryKey" : cname, {{f.name, false}}, true, true);
        // Keys and references go into op beside the field, not into it. Whoever runs op must
        // create them after the column exists.
        op.indexes.push_back(x);
        continue;
      }
      if (Accept("UNIQUE")) {
        IndexDef x(cname.empty() ? f.name : cname, {{f.name, false}}, false, true);
        op.indexes.push_back(x);
        continue;
      }
      if (Accept("REFERENCES")) {
        RelationDef r;
        r.table = Name();
        r.name = cname.empty() ? r.table + table : cname;
        // Without a list the referenced key is taken to have this column's name. The pair is
        // stored with the referenced field first and this column second.
        std::string pk = f.name;
        if (Peek().P("(")) pk = NameList().front();
        r.foreignTable = table;
        r.fields.emplace_back(pk, f.name);
        op.relations.push_back(r);
        continue;
      }
      // A CONSTRAINT name must be followed by a constraint. Ending the loop here instead would
      // drop the name without notice.
      if (!cname.empty()) Fail();
      break;
    }
  }

  FieldDef Column(DdlOp& op, const std::string& table) {
    FieldDef f;
    f.name = Name();
    Type(f);
    ColumnConstraints(f, op, table);
    return f;
  }

  // CONSTRAINT name PRIMARY KEY (...) | UNIQUE (...) | FOREIGN KEY (...) REFERENCES t (...)
  void TableConstraint(DdlOp& op, const std::string& table) {
    std::string cname;
    if (Accept("CONSTRAINT")) cname = Name();
    if (Accept("PRIMARY")) {
      Expect("KEY");
      IndexDef x;
      x.name = cname.empty() ? "PrimaryKey" : cname;
      for (auto& n : NameList()) x.fields.push_back({n, false});
      x.primary = x.unique = x.required = true;
      op.indexes.push_back(x);
    } else if (Accept("UNIQUE")) {
      IndexDef x;
      auto names = NameList();
      // An unnamed constraint gets a name that can be foreseen: a unique key that of its first
      // field, a primary key PrimaryKey, a relation the names of both tables joined together.
      x.name = cname.empty() ? names.front() : cname;
      for (auto& n : names) x.fields.push_back({n, false});
      x.unique = true;
      op.indexes.push_back(x);
    } else if (Accept("FOREIGN")) {
      Expect("KEY");
      auto fk = NameList();
      Expect("REFERENCES");
      RelationDef r;
      r.table = Name();
      auto pk = Peek().P("(") ? NameList() : fk;
      // Fields are paired by position, so the two lists must be equally long; without a list for
      // the referenced table the same names are used on both sides.
      if (pk.size() != fk.size()) Fail();
      r.name = cname.empty() ? r.table + table : cname;
      r.foreignTable = table;
      for (std::size_t k = 0; k < fk.size(); ++k) r.fields.emplace_back(pk[k], fk[k]);
      while (Accept("ON")) {
        bool del = Accept("DELETE");
        if (!del) Expect("UPDATE");
        Expect("CASCADE");
        // ON DELETE and ON UPDATE may both be given, and each adds its own flag. CASCADE is the
        // only action accepted.
        r.attributes |= del ? dbRelationDeleteCascade : dbRelationUpdateCascade;
      }
      op.relations.push_back(r);
    } else {
      Fail();
    }
  }

  bool StartsConstraint() const {
    return Peek().Is("CONSTRAINT") || Peek().Is("PRIMARY") || Peek().Is("UNIQUE") || Peek().Is("FOREIGN");
  }
};

}  // namespace

// False means that the text is not DDL, and the caller goes on to read it as a query. Once CREATE,
// DROP or ALTER has been recognised, a mistake throws instead. Nothing is executed here; op only
// describes the change.
bool ParseJetDdl(std::string_view jet, DdlOp& op) {
  DdlParser p;
  p.t = Tokenize(jet);
  if (p.t.empty()) return false;
  if (p.Accept("CREATE")) {
    if (p.Accept("TABLE")) {
      op.kind = DdlOp::CreateTable;
      op.def.name = op.table = p.Name();
      p.ExpectP("(");
      do {
        if (p.StartsConstraint()) p.TableConstraint(op, op.table);
        else op.def.fields.push_back(p.Column(op, op.table));
      } while (p.AcceptP(","));
      p.ExpectP(")");
      if (!p.AtEnd()) p.Fail();
      return true;
    }
    bool unique = p.Accept("UNIQUE");
    if (p.Accept("INDEX")) {
      op.kind = DdlOp::CreateIndex;
      IndexDef x;
      x.name = p.Name();
      x.unique = unique;
      p.Expect("ON");
      op.table = p.Name();
      p.ExpectP("(");
      do {
        IndexField f{p.Name(), false};
        if (p.Accept("DESC")) f.descending = true;
        else p.Accept("ASC");
        x.fields.push_back(f);
      } while (p.AcceptP(","));
      p.ExpectP(")");
      if (p.Accept("WITH")) {
        do {
          if (p.Accept("PRIMARY")) x.primary = x.unique = x.required = true;
          else if (p.Accept("DISALLOW")) { p.Expect("NULL"); x.required = true; }
          else if (p.Accept("IGNORE")) { p.Expect("NULL"); x.ignoreNulls = true; }
          else p.Fail();
        } while (!p.AtEnd());
      }
      op.indexes.push_back(x);
      return true;
    }
    p.Fail();
  }
  if (p.Accept("DROP")) {
    if (p.Accept("TABLE")) {
      op.kind = DdlOp::DropTable;
      op.table = p.Name();
      return true;
    }
    if (p.Accept("INDEX")) {
      op.kind = DdlOp::DropIndex;
      op.name = p.Name();
      p.Expect("ON");
      op.table = p.Name();
      return true;
    }
    p.Fail();
  }
  if (p.Accept("ALTER")) {
    // From here on errors carry the number for ALTER TABLE, including those raised inside Column
    // and TableConstraint.
    p.errorNumber = 3293;
    p.Expect("TABLE");
    op.table = p.Name();
    if (p.Accept("ADD")) {
      if (p.StartsConstraint()) {
        op.kind = DdlOp::AddConstraint;
        p.TableConstraint(op, op.table);
      } else {
        p.Accept("COLUMN");
        op.kind = DdlOp::AddColumn;
        op.field = p.Column(op, op.table);
      }
    } else if (p.Accept("ALTER")) {
      p.Accept("COLUMN");
      op.kind = DdlOp::AlterColumn;
      op.field = p.Column(op, op.table);
    } else if (p.Accept("DROP")) {
      if (p.Accept("CONSTRAINT")) {
        op.kind = DdlOp::DropConstraint;
      } else {
        p.Accept("COLUMN");
        op.kind = DdlOp::DropColumn;
      }
      op.name = p.Name();
    } else {
      p.Fail();
    }
    if (!p.AtEnd()) p.Fail();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Database::Execute

static long RunDdl(Database& db, DbImpl& d, DdlOp& op) {
  switch (op.kind) {
    case DdlOp::CreateTable: {
      // The table and its relations come into being together or not at all. A savepoint can also
      // be opened inside a running transaction, where BEGIN would fail.
      d.Exec("SAVEPOINT jet_ddlx");
      try {
        TableDef def = op.def;
        def.indexes = op.indexes;
        db.CreateTable(def);
        for (auto& r : op.relations) db.CreateRelation(r);
        d.Exec("RELEASE jet_ddlx");
      } catch (...) {
        // The result of this raw call is ignored, so a failing rollback cannot take the place of
        // the error being rethrown. ROLLBACK TO leaves the savepoint open, hence the RELEASE.
        sqlite3_exec(d.db, "ROLLBACK TO jet_ddlx; RELEASE jet_ddlx", nullptr, nullptr, nullptr);
        d.InvalidateSchema();
        throw;
      }
      return 0;
    }
    case DdlOp::AddColumn:
      db.AddField(op.table, op.field);
      for (auto& x : op.indexes) db.CreateIndex(op.table, x);
      for (auto& r : op.relations) db.CreateRelation(r);
      return 0;
    case DdlOp::AlterColumn: {
      auto def = db.GetTableDef(op.table);
      const FieldDef* old = def.FindField(op.field.name);
      if (!old) Throw(err::ItemNotFound);
      FieldDef f = op.field;
      // Keeps the old field's attributes except the counter flag, which the new type alone
      // decides: altering a counter to LONG ends its numbering.
      f.attributes |= old->attributes & ~dbAutoIncrField;
      db.AlterField(op.table, f);
      return 0;
    }
    case DdlOp::DropColumn: db.DeleteField(op.table, op.name); return 0;
    case DdlOp::AddConstraint:
      for (auto& x : op.indexes) db.CreateIndex(op.table, x);
      for (auto& r : op.relations) db.CreateRelation(r);
      return 0;
    case DdlOp::DropConstraint: db.DeleteIndex(op.table, op.name); return 0;
    case DdlOp::CreateIndex: db.CreateIndex(op.table, op.indexes.front()); return 0;
    case DdlOp::DropIndex: db.DeleteIndex(op.table, op.name); return 0;
    case DdlOp::DropTable: db.DeleteTable(op.table); return 0;
    case DdlOp::None: break;
  }
  return 0;
}


// SELECT ... INTO name FROM ...: finds "INTO name" at the top level of a
// SELECT and gives the statement without it.
static bool SplitSelectInto(std::string_view jet, std::string& table, std::string& select) {
  // The tokens serve only to rule out other statements. Cutting is done on the text itself, so
  // that the rest of the statement stays exactly as written.
  auto t = Tokenize(jet);
  if (t.empty() || !t[0].Is("SELECT")) return false;
  // Positions in the text: scan again, keeping quotes, brackets and depth.
  std::size_t i = 0, n = jet.size();
  int depth = 0;
  // Compares at one position without regard to case; w must be given in capitals. The neighbours
  // are checked so that INTO is not found inside a longer name.
  auto word = [&](std::size_t at, const char* w) {
    std::size_t len = std::strlen(w);
    if (at + len > n) return false;
    for (std::size_t k = 0; k < len; ++k)
      if (std::toupper(static_cast<unsigned char>(jet[at + k])) != w[k]) return false;
    bool before = at == 0 || !(std::isalnum(static_cast<unsigned char>(jet[at - 1])) || jet[at - 1] == '_');
    bool after = at + len == n || !(std::isalnum(static_cast<unsigned char>(jet[at + len])) || jet[at + len] == '_');
    return before && after;
  };
  while (i < n) {
    char c = jet[i];
    if (c == '\'' || c == '"' || c == '#') {
      auto e = jet.find(c, i + 1);
      while (e != std::string_view::npos && c != '#' && e + 1 < n && jet[e + 1] == c) e = jet.find(c, e + 2);
      // An unclosed quote or bracket is not reported here. With false the statement goes on to the
      // translator, whose Tokenize raises the syntax error.
      if (e == std::string_view::npos) return false;
      i = e + 1;
      continue;
    }
    if (c == '[') {
      auto e = jet.find(']', i + 1);
      if (e == std::string_view::npos) return false;
      i = e + 1;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // INTO can stand only before the outer FROM, so reaching that FROM settles that this is an
    // ordinary query.
    if (depth == 0 && word(i, "FROM")) return false;
    if (depth == 0 && word(i, "INTO")) {
      std::size_t j = i + 4;
      while (j < n && std::isspace(static_cast<unsigned char>(jet[j]))) ++j;
      std::size_t nameStart = j;
      if (j < n && jet[j] == '[') {
        auto e = jet.find(']', j + 1);
        if (e == std::string_view::npos) return false;
        table = std::string(jet.substr(j + 1, e - j - 1));
        j = e + 1;
      } else {
        while (j < n && (std::isalnum(static_cast<unsigned char>(jet[j])) || jet[j] == '_' ||
                         static_cast<unsigned char>(jet[j]) >= 0x80))
          ++j;
        table = std::string(jet.substr(nameStart, j - nameStart));
      }
      if (table.empty()) SyntaxError(jet);
      // The space keeps the parts separate: "SELECT a INTO T FROM S" gives T as the table and
      // "SELECT a FROM S" as the query, apart from extra blanks.
      select = std::string(jet.substr(0, i)) + " " + std::string(jet.substr(j));
      return true;
    }
    ++i;
  }
  return false;
}

// Runs a make-table statement: the new table's fields copy the fields the
// columns come from (counters become Long), computed columns take the type
// of their first value.
static long RunSelectInto(Database& db, DbImpl& d, const std::string& table, const std::string& select,
                          const std::vector<Value>& params) {
  if (d.FindTable(table)) Throw(err::TableExists, table);
  Translated tr = TranslateJetSql(select, &d);
  sqlite3_stmt* s = nullptr;
  int prc = sqlite3_prepare_v2(d.db, tr.sql.c_str(), -1, &s, nullptr);
  if (prc != SQLITE_OK) {
    // The guard object is created only after this test, so the failed statement is finalized by
    // hand before Fail leaves the function.
    sqlite3_finalize(s);
    d.Fail(prc, select);
  }
  struct Fin { sqlite3_stmt* s; ~Fin() { sqlite3_finalize(s); } } fin{s};
  int np = sqlite3_bind_parameter_count(s);
  if (np > static_cast<int>(params.size())) Throw(err::TooFewParameters, std::to_string(np - params.size()));
  for (int i = 0; i < np; ++i) BindValue(s, i + 1, params[i]);
  // One step is made before the table exists: its first row supplies the types of computed
  // columns, and an error in the query shows before anything has been created.
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) d.Fail(rc, select);
  TableDef def;
  def.name = table;
  int nc = sqlite3_column_count(s);
  for (int c = 0; c < nc; ++c) {
    std::string name = sqlite3_column_name(s, c);
    const char* tn = sqlite3_column_table_name(s, c);
    // SQLite gives a table and an origin only for columns read straight from a table; for an
    // expression both are null and the type is taken from the value.
    const char* on = sqlite3_column_origin_name(s, c);
    FieldDef f(name, FieldType::Text, 255);
    bool known = false;
    if (tn && on)
      if (auto src = d.FindTable(tn)) {
        if (const FieldDef* sf = src->def.FindField(on)) {
          f = *sf;
          f.name = name;
          // The copy holds plain data: it does not number its rows and takes over neither the rule
          // that a value is needed nor the default.
          f.attributes &= ~dbAutoIncrField;
          f.required = false;
          f.defaultValue.clear();
          known = true;
        }
      }
    if (!known && rc == SQLITE_ROW) {
      switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER: {
          auto v = sqlite3_column_int64(s, c);
          // An integer beyond 32 bits does not fit Jet's Long, so its column becomes Double.
          // Without any row a computed column stays Text with 255 characters.
          f = FieldDef(name, v >= INT32_MIN && v <= INT32_MAX ? FieldType::Long : FieldType::Double,
                       v >= INT32_MIN && v <= INT32_MAX ? 4 : 8);
          break;
        }
        case SQLITE_FLOAT: f = FieldDef(name, FieldType::Double, 8); break;
        case SQLITE_BLOB: f = FieldDef(name, FieldType::LongBinary, 0); break;
        default: f = FieldDef(name, FieldType::Text, 255); break;
      }
    }
    f.allowZeroLength = true;
    for (auto& other : def.fields)
      if (SameName(other.name, f.name)) Throw(err::FieldDefinedTwice);
    def.fields.push_back(f);
  }
  // Ends the read begun by the single step, so that no open cursor is in the way when the schema
  // changes.
  sqlite3_reset(s);
  d.Exec("SAVEPOINT jet_into");
  try {
    db.CreateTable(def);
    std::string cols;
    for (auto& f : def.fields) cols += (cols.empty() ? "" : ",") + QuoteId(f.name);
    // The query runs a second time as the source of the insert. Its columns meet the new fields by
    // position, which holds because def.fields was filled in column order. The parameters have to
    // be bound again for this statement.
    std::string ins = "INSERT INTO " + QuoteId(table) + "(" + cols + ") " + tr.sql;
    sqlite3_stmt* is = nullptr;
    if ((prc = sqlite3_prepare_v2(d.db, ins.c_str(), -1, &is, nullptr)) != SQLITE_OK) {
      sqlite3_finalize(is);
      d.Fail(prc, select);
    }
    // Declared inside the try block, so on an error the statement is finalized before the handler
    // rolls back.
    Fin fin2{is};
    for (int i = 0; i < np; ++i) BindValue(is, i + 1, params[i]);
    rc = sqlite3_step(is);
    if (rc != SQLITE_DONE) d.Fail(rc, select);
    long changed = sqlite3_changes(d.db);
    d.Exec("RELEASE jet_into");
    return changed;
  } catch (...) {
    sqlite3_exec(d.db, "ROLLBACK TO jet_into; RELEASE jet_into", nullptr, nullptr, nullptr);
    d.InvalidateSchema();
    throw;
  }
}

namespace {

// The table a write statement changes: INSERT INTO t, UPDATE t, DELETE ... FROM t.
std::string WriteTarget(std::string_view jet) {
  // An empty result means that no single table can be named; Execute then reports the rule that
  // was broken instead of retrying row by row.
  auto t = Tokenize(jet);
  std::size_t i = 0;
  while (i < t.size() && t[i].P("(")) ++i;
  auto name = [&](std::size_t k) -> std::string {
    return k < t.size() && (t[k].kind == Tok::Ident || t[k].kind == Tok::Word) ? t[k].text
                                                                               : std::string();
  };
  if (i >= t.size()) return {};
  if (t[i].Is("INSERT"))
    return i + 1 < t.size() && t[i + 1].Is("INTO") ? name(i + 2) : std::string();
  if (t[i].Is("UPDATE")) return name(i + 1);
  if (t[i].Is("DELETE")) {
    int depth = 0;
    for (std::size_t k = i + 1; k < t.size(); ++k) {
      if (t[k].P("(")) ++depth;
      if (t[k].P(")")) --depth;
      // Reads the name after FROM at the outer level, so a field list before it or a subquery does
      // not lead to the wrong table.
      if (depth == 0 && t[k].Is("FROM")) return name(k + 1);
    }
  }
  return {};
}

// "INSERT ..." / "UPDATE ..." become "INSERT OR IGNORE ..." / "UPDATE OR IGNORE ...":
// rows breaking a key, required or validation rule are passed over.
std::string WithIgnore(const std::string& sql) {
  std::size_t p = sql.find_first_not_of(" \t\r\n");
  // Needs six letters and one more character, the blank tested below. "INSERT INTO t" becomes
  // "INSERT OR IGNORE INTO t"; a DELETE is returned unchanged.
  if (p == std::string::npos || sql.size() - p < 7) return sql;
  std::string head = sql.substr(p, 6);
  if ((SameName(head, "INSERT") || SameName(head, "UPDATE")) &&
      std::isspace(static_cast<unsigned char>(sql[p + 6])))
    return sql.substr(0, p + 6) + " OR IGNORE" + sql.substr(p + 6);
  return sql;
}

// Which rows of the changed table a partial statement passes over. A
// temporary trigger asks before each row (temporary triggers fire before the
// table's own), and the last row asked about is the one a failing rule
// trigger stopped on.
struct PartialRows {
  // Holds rowids, or ordinals for inserts. The order matters because Ask uses a binary search on
  // it for every row.
  std::vector<std::int64_t> skip;  // sorted
  std::int64_t last = 0;
  bool haveLast = false;
  bool byOrdinal = false;  // inserts have no rowid yet: rows are counted
  std::int64_t ordinal = 0;

  static void Ask(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* self = static_cast<PartialRows*>(sqlite3_user_data(ctx));
    // SQLite calls this once for each row the statement is about to change. An insert's rows are
    // told apart by their turn, so the statement must produce them in the same order on every run.
    std::int64_t key = self->byOrdinal ? ++self->ordinal : sqlite3_value_int64(argv[0]);
    bool skipped = std::binary_search(self->skip.begin(), self->skip.end(), key);
    if (!skipped) {
      // Only rows let through are remembered. When a rule then stops the statement, last is the
      // row that broke it, and it cannot be one already in skip.
      self->last = key;
      self->haveLast = true;
    }
    sqlite3_result_int(ctx, skipped ? 1 : 0);
  }
};

// The low byte of an extended result code is the primary code: a trigger's failure is 1811, and
// 1811 & 255 is 19, SQLITE_CONSTRAINT.
bool IsRuleBreak(int rc) { return (rc & 0xff) == SQLITE_CONSTRAINT; }

}  // namespace

// Runs a statement that returns no rows. It is tried as DDL, then as SELECT INTO, and only then
// translated as a write. With dbFailOnError a broken rule ends the statement; without it the rows
// that break rules are passed over. The result is the number of rows changed.
long Database::Execute(std::string_view jetSql, int options, const std::vector<Value>& params) {
  if (!m) Throw(err::ObjectClosed);
  if (m->odbc && !m->closed) return OdbcFacade::Execute(*m, jetSql, params);
  DbImpl& d = *m;
  d.CheckOpen();
  DdlOp op;
  if (ParseJetDdl(jetSql, op)) {
    d.CheckWritable();
    return RunDdl(*this, d, op);
  }
  d.CheckWritable();
  {
    std::string into, select;
    if (SplitSelectInto(jetSql, into, select)) return RunSelectInto(*this, d, into, select, params);
  }
  const bool partial = !(options & dbFailOnError);
  // An insert outside a transaction takes its counter numbers and writes its
  // rows in one transaction: one commit, and numbers no other program takes.
  std::size_t first = jetSql.find_first_not_of(" \t\r\n(");
  bool insert = first != std::string_view::npos && jetSql.size() - first >= 6 &&
                SameName(std::string(jetSql.substr(first, 6)), "INSERT");
  // Inside a caller's transaction nothing is opened or committed here; the caller's commit
  // decides.
  bool implicit = insert && d.transLevel == 0;
  if (implicit) {
    // IMMEDIATE takes the write lock at once. The counter is read during translation, so a lock
    // taken only at the first write would let another program draw the same number in between.
    d.Exec("BEGIN IMMEDIATE");
    ++d.transLevel;
  }
  bool inSavepoint = false;
  bool functionSet = false;
  PartialRows rows;
  try {
    // Translation belongs inside the try block: it may already draw counter numbers and it may
    // throw, and the implicit transaction must then be rolled back.
    Translated tr = TranslateJetSql(jetSql, &d);
    if (tr.isSelect) Throw(err::CannotExecuteSelect);
    const std::string sql = partial ? WithIgnore(tr.sql) : tr.sql;
    long changed = 0;
    // One run of the statement: SQLite's code, or throws for a statement that cannot run.
    auto run = [&]() -> int {
      // Prepared anew on every call. The guard finalizes the statement before control returns to
      // the caller, so it is not open when a savepoint is rolled back.
      sqlite3_stmt* s = nullptr;
      int prc = sqlite3_prepare_v2(d.db, sql.c_str(), static_cast<int>(sql.size()), &s, nullptr);
      struct Fin {
        sqlite3_stmt* s;
        ~Fin() { sqlite3_finalize(s); }
      } fin{s};
      if (prc != SQLITE_OK) d.Fail(prc, jetSql);
      int n = sqlite3_bind_parameter_count(s);
      if (n > static_cast<int>(params.size()))
        Throw(err::TooFewParameters, std::to_string(n - params.size()));
      for (int i = 0; i < n; ++i) BindValue(s, i + 1, params[i]);
      int rc = sqlite3_step(s);
      ++d.changes;
      if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        changed = sqlite3_changes(d.db);
        return SQLITE_OK;
      }
      // In the partial form a broken rule is returned to the loop, which can pass the row over.
      // Any other error, a full disk for instance, still throws.
      if (!partial || !IsRuleBreak(rc)) {
        for (auto& [k, a] : d.autos) a.dataVersion = ~0u;
        d.Fail(rc, jetSql);
      }
      return rc;
    };
    std::int64_t attempted = 0;  // counter numbers an insert may have taken
    if (!partial) {
      run();
      attempted = changed;
    } else {
      // Jet's partial form: rows breaking a rule are passed over, the rest
      // written. Key, required and validation rules are passed over by
      // SQLite itself; a rule kept by a trigger (relations, types) stops
      // the statement, which then runs again passing over the row it
      // stopped on.
      d.Exec("SAVEPOINT jet_partial");
      inSavepoint = true;
      if (run() != SQLITE_OK) {
        std::string target = WriteTarget(jetSql);
        auto info = target.empty() ? nullptr : d.FindTable(target);
        if (!info) d.Fail(SQLITE_CONSTRAINT, jetSql);
        // Undoes the first attempt but keeps the savepoint, which goes on to cover the trigger and
        // the retries until it is released at the end.
        d.Exec("ROLLBACK TO jet_partial");
        const bool ins = insert;
        const bool del = !ins && SameName(std::string(jetSql.substr(first, 6)), "DELETE");
        rows.byOrdinal = ins;
        // SQLite keeps the address of rows. It is declared outside the try block so that it still
        // exists when the handler withdraws the function.
        if (sqlite3_create_function(d.db, "jet_partial_row", 1, SQLITE_UTF8, &rows,
                                    &PartialRows::Ask, nullptr, nullptr) != SQLITE_OK)
          d.Fail(sqlite3_errcode(d.db), jetSql);
        functionSet = true;
        // RAISE(IGNORE) gives up the one row without an error and lets the statement go on with
        // the next.
        d.Exec(std::string("CREATE TEMP TRIGGER jet_partial_skip BEFORE ") +
               (ins   ? "INSERT"
                : del ? "DELETE"
                      : "UPDATE") +
               " ON main." + QuoteId(info->def.name) + " WHEN jet_partial_row(" +
               (ins ? "NULL" : "OLD.rowid") + ") BEGIN SELECT RAISE(IGNORE); END");
        // Each round runs the whole statement again and ends either with success or with one more
        // row in skip. Since that row was not in skip before, the rounds cannot repeat themselves
        // for ever.
        for (;;) {
          // The count starts afresh with each run, so the same row has the same ordinal every
          // time.
          rows.ordinal = 0;
          rows.haveLast = false;
          d.Exec("SAVEPOINT jet_partial_try");
          int rc = run();
          if (rc == SQLITE_OK) {
            d.Exec("RELEASE jet_partial_try");
            break;
          }
          // The row it stopped on must be a new one, or the rule is not a row's.
          if (!rows.haveLast) d.Fail(rc, jetSql);
          d.Exec("ROLLBACK TO jet_partial_try");
          d.Exec("RELEASE jet_partial_try");
          // Inserting at upper_bound keeps the list sorted for the binary search in Ask.
          rows.skip.insert(std::upper_bound(rows.skip.begin(), rows.skip.end(), rows.last),
                           rows.last);
        }
        // For an insert the ordinal counts all rows tried. With five rows from 12 on and the third
        // stopped by a rule, the others get 12, 13, 15 and 16; attempted is 5, so 12 + 5 - 1 = 16
        // is noted as used.
        attempted = ins ? rows.ordinal : changed;
        // The trigger goes before the function, as later statements on the table would otherwise
        // still call it. Registering null pointers removes the function.
        d.Exec("DROP TRIGGER temp.jet_partial_skip");
        sqlite3_create_function(d.db, "jet_partial_row", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                nullptr);
        functionSet = false;
      } else {
        attempted = changed;
      }
      d.Exec("RELEASE jet_partial");
      inSavepoint = false;
    }
    // Numbers of rows passed over are not given again.
    if (tr.counterTable && attempted > 0)
      d.NoteAuto(*tr.counterTable, tr.counterStart + attempted - 1);
    for (auto& [k, a] : d.autos) a.dataVersion = ~0u;
    if (implicit) {
      // Counters are saved before the commit, so the rows and the numbers they used become lasting
      // together.
      d.SaveAutos();
      --d.transLevel;
      d.Exec("COMMIT");
    }
    return changed;
  } catch (...) {
    // The savepoint goes first: it also removes the temporary trigger if that was created, and
    // only then is the function that it calls withdrawn.
    if (inSavepoint)
      sqlite3_exec(d.db, "ROLLBACK TO jet_partial; RELEASE jet_partial", nullptr, nullptr, nullptr);
    if (functionSet)
      sqlite3_create_function(d.db, "jet_partial_row", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                              nullptr);
    for (auto& [k, a] : d.autos) a.dataVersion = ~0u;
    if (implicit) {
      d.transLevel = 0;
      // SQLite ends the transaction by itself after some errors. Autocommit is then on again, and
      // a further ROLLBACK would only fail.
      if (!sqlite3_get_autocommit(d.db)) sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    throw;
  }
}

}  // namespace platform::jet

namespace platform::jet {

Recordset Database::ExecuteConnection(std::string_view sql, long* affected, const std::vector<Value>& params) {
  // Set before anything can throw, and left at 0 when the statement gives rows instead of changing
  // them.
  if (affected) *affected = 0;
  if (m && m->odbc && !m->closed) return OdbcFacade::ExecuteConnection(m, sql, affected, params);
  auto t = Tokenize(sql);
  std::size_t first = 0;
  while (first < t.size() && t[first].P("(")) ++first;
  std::string into, select;
  // A SELECT ... INTO starts like a query but writes a table, so it is sent to Execute. The two
  // strings are only needed for the call; Execute splits the statement again.
  bool rows = first < t.size() && (t[first].Is("SELECT") || t[first].Is("TRANSFORM")) && !SplitSelectInto(sql, into, select);
  if (rows) return OpenRecordset(sql, dbOpenForwardOnly, params);
  // Statements on this path stop at the first broken rule instead of passing rows over, and the
  // recordset returned afterwards is an empty object.
  long n = Execute(sql, dbFailOnError, params);
  if (affected) *affected = n;
  return Recordset();
}

}  // namespace platform::jet
