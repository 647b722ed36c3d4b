// Tokenizer and one-pass compiler of the script language into postfix tokens.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/script/Builtins.h"
#include "nuvcmn/script/NuvraLanguage.h"
#include "nuvcmn/script/Numbers.h"
#include "nuvcmn/script/ScriptErrors.h"

namespace {

using T = CTokenRunValue;
// Stands for a static type that cannot be told before the run. The arithmetic and logical checks
// below let such an operand pass and refuse only types they know, so those cases are left to the
// runner.
constexpr int kAny = -1;

// Works byte by byte, so the result has the same length as the input and an offset found in the
// lowered text is also an offset in the original. OutsideModules relies on that for its use
// positions.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Thrown at the first error by both the lexer and the compiler, so one error is reported per run.
// The positions are byte offsets; CNuvraLanguage::Compile turns them into character positions
// before they reach its caller.
struct SError {
  int code;
  std::size_t start;
  std::size_t length;
};

enum ELex { kLNum, kLStr, kLDate, kLSet, kLQuestion, kLIdent, kLOp, kLLParen, kLRParen, kLLBracket, kLRBracket,
            kLComma, kLDot, kLColon, kLNewline, kLEnd };

struct SLex {
  SLex(ELex k, std::size_t s, std::size_t l, std::string t = {}) : kind(k), start(s), length(l), text(std::move(t)) {}
  ELex kind;
  std::size_t start, length;
  std::string text;  // identifier, operator, string, question name
  double number = 0;
  std::vector<double> set;
  int form = 0;  // question: 0 ??, 1 $$, 2 %%, 3 ^
};

// A byte with its high bit set counts as a letter, so the bytes of an accented UTF-8 letter stay
// inside one name instead of ending it.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }
bool IsIdentChar(char c) { return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// Gives the time as a fraction of a day, with the seconds optional: 12:30 becomes (43200 + 1800) /
// 86400, about 0.5208. The output stays untouched when the text is refused.
bool ParseTime(std::string_view s, double& frac) {
  int h = 0, mi = 0, se = 0;
  char extra = 0;
  std::string str(s);
  int n = std::sscanf(str.c_str(), "%d:%d:%d%c", &h, &mi, &se, &extra);
  if (n < 2 || n > 3 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return false;
  frac = (h * 3600 + mi * 60 + se) / 86400.0;
  return true;
}

// Date literals read by the one rule of date texts (day first).
bool ParseDate(std::string_view s, double& day) { return nuvdate::ParseDateText(s, 0, day); }

class CLexer {
 public:
  // The lexer keeps a reference to the text, so the string must outlive it. In-line mode changes
  // how quoted texts are read and nothing else.
  explicit CLexer(const std::string& t, bool inLine = false) : m_t(t), m_inLine(inLine) {}

  std::vector<SLex> Run() {
    std::vector<SLex> out;
    while (true) {
      SkipBlanks();
      if (m_p >= m_t.size()) break;
      out.push_back(Next());
    }
    // The closing lexeme lets the parser look at m_lex[m_i + 1] whenever the current lexeme is not
    // kLEnd, without testing the size. Error reports on an unfinished line also rest on it.
    out.push_back(SLex{kLEnd, m_t.size(), 0, {}});
    return out;
  }

 private:
  [[noreturn]] void Fail(int code, std::size_t start, std::size_t length) { throw SError{code, start, length}; }

  // A comment stops before its line break, not after it. The break must still become a kLNewline,
  // or the statement before the comment would run on into the next line.
  void SkipBlanks() {
    while (m_p < m_t.size()) {
      char c = m_t[m_p];
      if (c == ' ' || c == '\t') {
        ++m_p;
      } else if (c == '\'') {  // comment to the end of the line
        while (m_p < m_t.size() && m_t[m_p] != '\n' && m_t[m_p] != '\r') ++m_p;
      } else {
        break;
      }
    }
  }

  // Reads a question reference between two equal markers, which must stand on one line. On a
  // missing end, the error covers just the opening marker, and m_p is left alone because Fail
  // throws.
  SLex Delimited(const char* marker, int missingCode, int form) {
    std::size_t start = m_p;
    std::size_t ml = std::strlen(marker);
    std::size_t end = m_t.find(marker, m_p + ml);
    std::size_t nl = m_t.find_first_of("\r\n", m_p + ml);
    if (end == std::string::npos || (nl != std::string::npos && nl < end)) Fail(missingCode, start, ml);
    SLex l{kLQuestion, start, end + ml - start, m_t.substr(m_p + ml, end - m_p - ml)};
    l.form = form;
    m_p = end + ml;
    return l;
  }

  SLex Next() {
    std::size_t s = m_p;
    char c = m_t[m_p];
    char n = m_p + 1 < m_t.size() ? m_t[m_p + 1] : '\0';
    // CR LF is taken as one line break of length 2. A lone CR or a lone LF ends a line as well.
    if (c == '\r' || c == '\n') {
      ++m_p;
      if (c == '\r' && n == '\n') ++m_p;
      return {kLNewline, s, m_p - s, {}};
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return NumberLex();
    if (IsIdentStart(c)) {
      while (m_p < m_t.size() && IsIdentChar(m_t[m_p])) ++m_p;
      return {kLIdent, s, m_p - s, m_t.substr(s, m_p - s)};
    }
    // @17: the stored form of a bare question name, the question of id 17.
    if (c == '@' && std::isdigit(static_cast<unsigned char>(n))) {
      // Glued to a name or number before it, its written form would merge with them.
      if (m_p > 0 && IsIdentChar(m_t[m_p - 1])) Fail(2, s, 1);
      ++m_p;
      while (m_p < m_t.size() && std::isdigit(static_cast<unsigned char>(m_t[m_p]))) ++m_p;
      if (m_p < m_t.size() && IsIdentChar(m_t[m_p])) Fail(2, s, m_p - s + 1);
      // The text becomes "#17" while start and length still cover "@17". Form 4 tells
      // TranslateScript that this name must resolve to a question; an ordinary identifier may turn
      // out not to be one.
      SLex l{kLIdent, s, m_p - s, "#" + m_t.substr(s + 1, m_p - s - 1)};
      l.form = 4;
      return l;
    }
    if (c == '?' && n == '?') return Delimited("??", 3, 0);
    if (c == '$' && n == '$') return Delimited("$$", 14, 1);
    if (c == '%' && n == '%') return Delimited("%%", 15, 2);
    if (c == '^') return Delimited("^", 137, 3);
    if (c == '"' && m_inLine) {
      // The body is built character by character because "" stands for one quote: "a""b" gives
      // a"b. The text can then be shorter than the source between the quotes, so offsets into it
      // do not map back to the script.
      std::string body;
      std::size_t e = m_p + 1;
      for (;; ++e) {
        if (e >= m_t.size()) Fail(10, s, 1);
        if (m_t[e] != '"') {
          body += m_t[e];
        } else if (e + 1 < m_t.size() && m_t[e + 1] == '"') {
          body += '"';
          ++e;
        } else {
          break;
        }
      }
      m_p = e + 1;
      return {kLStr, s, m_p - s, body};
    }
    if (c == '"') {
      std::size_t e = m_t.find('"', m_p + 1);
      std::size_t nl = m_t.find_first_of("\r\n", m_p + 1);
      if (e == std::string::npos || (nl != std::string::npos && nl < e)) Fail(10, s, 1);
      m_p = e + 1;
      return {kLStr, s, m_p - s, m_t.substr(s + 1, e - s - 1)};
    }
    // Dates and times share this branch and the kind kLDate; the character that opened the literal
    // must also close it, on the same line. Form 1 marks a time, which Primary emits as a plain
    // number and not as a date.
    if (c == '#' || c == '&') {
      std::size_t e = m_t.find(c, m_p + 1);
      std::size_t nl = m_t.find_first_of("\r\n", m_p + 1);
      bool date = c == '#';
      if (e == std::string::npos || (nl != std::string::npos && nl < e)) Fail(date ? 6 : 8, s, 1);
      std::string body = m_t.substr(s + 1, e - s - 1);
      SLex l{kLDate, s, e + 1 - s, body};
      l.form = date ? 0 : 1;
      // The literal is converted while lexing, so a malformed one is refused with its full extent
      // even in code that would never run.
      bool ok = date ? ParseDate(body, l.number) : ParseTime(body, l.number);
      if (!ok) Fail(date ? 7 : 9, s, e + 1 - s);
      m_p = e + 1;
      return l;
    }
    if (c == '{') return SetLex();
    m_p += 1;
    switch (c) {
      case '(': return {kLLParen, s, 1, "("};
      case ')': return {kLRParen, s, 1, ")"};
      case '[': return {kLLBracket, s, 1, "["};
      case ']': return {kLRBracket, s, 1, "]"};
      case ',': return {kLComma, s, 1, ","};
      case '.': return {kLDot, s, 1, "."};
      case ':': return {kLColon, s, 1, ":"};
      case '+': case '-': case '*': case '/': case '=': return {kLOp, s, 1, std::string(1, c)};
      case '<':
        if (n == '=' || n == '>') { ++m_p; return {kLOp, s, 2, std::string{c, n}}; }
        return {kLOp, s, 1, "<"};
      case '>':
        if (n == '=') { ++m_p; return {kLOp, s, 2, ">="}; }
        return {kLOp, s, 1, ">"};
      // A semicolon has a meaning inside a set literal, and SetLex consumes it there. Meeting one
      // here, or a closing brace with no opening one, is an error.
      case ';': case '}': Fail(13, s, 1);
      default: {
        std::size_t len = 1;
        Fail(2, s, len);
      }
    }
  }

  // Reads digits with an optional fraction and no sign; Unary applies the minus. A point must be
  // followed by a digit, so "5." is refused.
  SLex NumberLex() {
    std::size_t s = m_p;
    while (m_p < m_t.size() && std::isdigit(static_cast<unsigned char>(m_t[m_p]))) ++m_p;
    if (m_p < m_t.size() && m_t[m_p] == '.') {
      ++m_p;
      std::size_t digits = m_p;
      while (m_p < m_t.size() && std::isdigit(static_cast<unsigned char>(m_t[m_p]))) ++m_p;
      if (m_p == digits) Fail(1, s, m_p - s);
      if (m_p < m_t.size() && m_t[m_p] == '.') {
        while (m_p < m_t.size() && (std::isdigit(static_cast<unsigned char>(m_t[m_p])) || m_t[m_p] == '.')) ++m_p;
        // For a text such as 1.2.3 the loop above first runs to the end of the digits and points,
        // so that the error marks all of it and not just the second point.
        Fail(1, s, m_p - s);
      }
    }
    // "12abc" is refused at the "a" here; otherwise it would come out as a number followed by a
    // name and fail later with a less direct message.
    if (m_p < m_t.size() && IsIdentStart(m_t[m_p])) Fail(13, m_p, 1);
    SLex l{kLNum, s, m_p - s, m_t.substr(s, m_p - s)};
    l.number = nuvnum::Leading(l.text);
    return l;
  }

  // Turns {3; 1; 3; NR} into the values 3, 1, -1: the order of first appearance is kept, a
  // repeated code is dropped, and the words nr, ni and autre get the negative values -1, -2 and
  // -3. Codes written as numbers cannot be negative, so they never meet those three.
  SLex SetLex() {
    std::size_t s = m_p;
    std::size_t e = m_t.find('}', m_p);
    std::size_t nl = m_t.find_first_of("\r\n", m_p);
    if (e == std::string::npos || (nl != std::string::npos && nl < e)) Fail(11, s, 1);
    // The text keeps the body exactly as written, blanks included, because TranslateScript
    // computes edit positions from offsets in it.
    SLex l{kLSet, s, e + 1 - s, m_t.substr(s + 1, e - s - 1)};
    std::string body = l.text;
    std::set<double> seen;
    std::size_t pos = 0;
    while (true) {
      std::size_t semi = body.find(';', pos);
      std::string item = body.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
      std::string trimmed;
      for (char ch : item)
        if (ch != ' ' && ch != '\t') trimmed += ch;
      // An empty last item is skipped, so {} is an empty set and {1;} equals {1}. An empty item
      // followed by a semicolon, as in {1;;2}, goes on to the check below and fails with 12.
      if (!trimmed.empty() || semi != std::string::npos) {
        std::string low = Lower(trimmed);
        double v = 0;
        if (low == "nr") v = -1;
        else if (low == "ni") v = -2;
        else if (low == "autre") v = -3;
        else {
          std::size_t used = 0;
          v = nuvnum::Leading(trimmed, &used);
          if (trimmed.empty() || used != trimmed.size() || v < 0 || !std::isdigit(static_cast<unsigned char>(trimmed[0])))
            Fail(12, s, e + 1 - s);
        }
        if (seen.insert(v).second) l.set.push_back(v);
      }
      if (semi == std::string::npos) break;
      pos = semi + 1;
    }
    m_p = e + 1;
    return l;
  }

  const std::string& m_t;
  std::size_t m_p = 0;
  // In-line page scripts: a text literal may hold line breaks and "" for a quote.
  bool m_inLine = false;
};

// Properties a question object answers to.
const std::set<std::string>& Properties() {
  static const std::set<std::string> p = {"caption", "shortcut", "code", "count", "value", "answered", "item",
                                          "text", "responses"};
  return p;
}

// These words are refused as names by ValidName and are not taken as labels, so that a statement
// word before a colon is not read as a label.
const std::set<std::string>& Keywords() {
  static const std::set<std::string> k = {"dim", "if", "then", "else", "endif", "end", "for", "to", "step", "next",
                                          "while", "endwhile", "wend", "break", "goto", "function", "endfunction",
                                          "return", "module", "endmodule", "export", "as", "assert", "write",
                                          "writeencoded", "currentkvc", "and", "or", "not", "mod", "true", "false",
                                          "has", "hasnone", "hasall", "hasallandnoother", "hasandnoother", "in",
                                          "isincludedin", "union", "intersection"};
  return k;
}

}  // namespace

// Recursive-descent compiler that emits postfix tokens while it reads, with no syntax tree. A jump
// whose end is not yet known is emitted first and gets its m_target later through its token index.
// An object compiles one script: the tables and counters are not reset between the outside modules
// and the main text, which share them.
class CScriptCompiler {
 public:
  CScriptCompiler(CNuvraLanguage& lang, const std::string& text, CPrecompiledScript& out)
      : m_lang(lang), m_text(text), m_out(out) {
    // A console line sees the variables of the stopped script by name, at
    // their places in that script's values; a repeated name takes the last.
    for (const SConsoleVariable& c : lang.m_consoleVariables) {
      SVar v;
      // The slot and scope come from the stopped script, not from this one, so these entries live
      // in m_console and take no part in the numbering of m_globals.
      v.slot = c.attr32;
      v.initialised = true;
      v.consoleScope = c.attr16;
      m_console[Lower(c.name)] = v;
    }
  }

  void Compile() {
    // Modules of the questionnaire's extended scripts come first, as if the
    // script declared them at its top; their tokens point at no text of it.
    for (const CNuvraLanguage::SOutsideModule& module : m_lang.m_outsideModules) {
      const int first = Here();
      try {
        // The lexemes and the position are replaced together for each text. The variable, function
        // and module tables carry over, and that is how the main script can call what the module
        // declared.
        m_lex = CLexer(module.text).Run();
        m_i = 0;
        while (!At(kLEnd)) Statement();
        if (!m_blocks.empty()) Fail(173, 0, 0);
      } catch (const SError&) {
        // An error inside the module has offsets into the module's own text, which mean nothing in
        // the script. It is reported as 172 on the place where the script uses the module.
        Fail(172, module.useStart, module.useLength);
      }
      for (int t = first; t < Here(); ++t) Tok(t).m_start = Tok(t).m_length = 0;
    }
    m_i = 0;
    m_lex = CLexer(m_text, m_lang.m_compilingInLine).Run();
    while (!At(kLEnd)) Statement();
    // The innermost open block is reported, at the statement that opened it, with the code of its
    // kind. For an If inside a While, both unclosed, that is 145 on the If.
    if (!m_blocks.empty()) {
      const SBlock& b = m_blocks.back();
      Fail(b.kind == kBIf ? 145 : b.kind == kBFor ? 143 : b.kind == kBWhile ? 163 : b.kind == kBFunction ? 171 : 173,
           b.start, b.length);
    }
    // Anything still pending is a Goto whose label never came. The map is ordered by name, so the
    // first label in alphabetical order is the one reported, at its first use.
    for (auto& [name, uses] : m_pendingGotos) {
      (void)name;
      Fail(157, uses.front().first, uses.front().second);
    }
    // Global slots are handed out as the size of m_globals at the moment of insertion, so the size
    // is also one more than the highest slot. The runner's storage and the name table below depend
    // on that.
    m_out.m_globalCount = static_cast<int>(m_globals.size());
    m_out.m_globalNames.resize(m_globals.size());
    // Slots made by ForFunction get names that start with a blank, or stay empty. Such names
    // cannot be spelled in a script.
    for (auto& [n, v] : m_globals) m_out.m_globalNames[static_cast<std::size_t>(v.slot)] = n;
    m_out.m_hasResult = m_resultCount > 0;
    m_out.m_resultType = m_resultType == kAny ? T::kInvalid : m_resultType;
  }

 private:
  enum EBlock { kBIf, kBFor, kBWhile, kBFunction, kBModule };
  // One open construct. The block remembers the indexes of jumps that wait for a target; whoever
  // closes it must patch them all, since an unpatched jump keeps whatever target the token started
  // with.
  struct SBlock {
    EBlock kind;
    std::size_t start, length;
    std::vector<int> patches;  // jumps to the end
    std::vector<int> breaks;
    int loopStart = -1;
    // Index of the jump that skips the body, or -1 once Else has already given it a target. EndIf
    // tests for -1 so that it does not overwrite that target.
    int condJump = -1;
    bool hasElse = false;
    int var = -1, varScope = 0;
    double step = 1;
    bool singleLine = false;
  };
  // What is known of a variable at the point reached in the text. The type narrows from kAny when
  // a value of known type is assigned, and reading before initialised is set gives error 140.
  struct SVar {
    int slot;
    int type = kAny;  // static type, kAny until known
    bool initialised = false;
    bool array = false;
    bool exported = false;
    int consoleScope = 0;
  };
  // The entry is the token index of the body's first token and also serves to recognise calls to
  // the function. The local count is final only at EndFunction, because ForFunction can add hidden
  // locals anywhere in the body.
  struct SFunc {
    int entry;
    int argc;
    std::vector<int> argTypes;
    int resultType;
    int localCount;
  };

  [[noreturn]] void Fail(int code, std::size_t start, std::size_t length) { throw SError{code, start, length}; }
  [[noreturn]] void Fail(int code, const SLex& l) { Fail(code, l.start, l.length); }

  const SLex& Cur() const { return m_lex[m_i]; }
  bool At(ELex k) const { return m_lex[m_i].kind == k; }
  bool AtIdent(const char* word) const { return At(kLIdent) && Lower(Cur().text) == word; }
  bool AtOp(const char* op) const { return At(kLOp) && Cur().text == op; }
  bool AtEndOfStatement() const { return At(kLNewline) || At(kLEnd); }

  // Returns an index rather than a reference, since the next Emit may move the token vector.
  // Callers go through Tok(index) to fill in the rest.
  int Emit(int kind, double value, const SLex& at) {
    CToken t;
    t.m_kind = kind;
    t.m_value = value;
    t.m_start = static_cast<int>(at.start);
    t.m_length = static_cast<int>(at.length);
    m_out.m_tokens.push_back(std::move(t));
    return static_cast<int>(m_out.m_tokens.size()) - 1;
  }
  CToken& Tok(int i) { return m_out.m_tokens[static_cast<std::size_t>(i)]; }
  int Here() const { return static_cast<int>(m_out.m_tokens.size()); }

  bool InFunction() const { return m_function != nullptr; }
  std::map<std::string, SVar>& Scope() { return InFunction() ? m_locals : m_globals; }

  // Locals hide globals, and globals hide the variables of a stopped script. The scope is written
  // only on success; for console variables it is the scope they had in that script.
  SVar* FindVar(const std::string& low, int& scope) {
    if (InFunction()) {
      if (auto it = m_locals.find(low); it != m_locals.end()) { scope = 1; return &it->second; }
    }
    if (auto it = m_globals.find(low); it != m_globals.end()) { scope = 0; return &it->second; }
    if (auto it = m_console.find(low); it != m_console.end()) { scope = it->second.consoleScope; return &it->second; }
    return nullptr;
  }

  // Consumes the line break but leaves kLEnd in place, because the main loop stops on it. Anything
  // else left over on the line is an error, chosen by TrailingError from the first surplus lexeme.
  void EndStatement() {
    if (At(kLNewline)) { ++m_i; return; }
    if (At(kLEnd)) return;
    if (m_singleLineIfs > 0 && AtIdent("else")) return;  // the one-line If goes on
    TrailingError();
  }

  [[noreturn]] void TrailingError() {
    switch (Cur().kind) {
      case kLRParen: case kLLParen: Fail(102, Cur());
      case kLRBracket: Fail(107, Cur());
      case kLOp: Fail(101, Cur());
      case kLComma: Fail(123, Cur());
      case kLNum: case kLStr: case kLDate: case kLSet: case kLQuestion: case kLIdent: Fail(106, Cur());
      default: Fail(104, Cur());
    }
  }

  // ---- statements ----
  void Statement() {
    if (At(kLNewline)) { ++m_i; return; }
    if (At(kLIdent)) {
      std::string w = Lower(Cur().text);
      // Tested before the statement words, so a name followed by a colon is a label even when a
      // variable or question has the same name. Keywords are excluded.
      if (m_lex[m_i + 1].kind == kLColon && !Keywords().count(w)) return Label();
      if (w == "dim") return Dim(false);
      if (w == "export") return Export();
      if (w == "if") return If();
      if (w == "else") return Else();
      if (w == "endif") return EndIf();
      // "End If" is stepped to its second word, so EndIf consumes one word in either spelling.
      if (w == "end" && m_lex[m_i + 1].kind == kLIdent && Lower(m_lex[m_i + 1].text) == "if") { ++m_i; return EndIf(); }
      if (w == "for") return For();
      if (w == "next") return Next();
      if (w == "while") return While();
      if (w == "endwhile" || w == "wend") return EndWhile();
      if (w == "break") return Break();
      if (w == "goto") return Goto();
      if (w == "function") return Function();
      if (w == "endfunction") return EndFunction();
      if (w == "return") return Return();
      if (w == "module") return Module();
      if (w == "endmodule") return EndModule();
      if (w == "assert") return Assert();
      if (w == "write" || w == "writeencoded") return Write(w == "writeencoded");
      int scope = 0;
      SScriptQuestion unused;
      // An "=" after a name nobody knows is reported as an undeclared variable. When the name is a
      // question, this test lets it through and the line is compiled as a comparison, not as an
      // assignment.
      if (!FindVar(w, scope) && m_lex[m_i + 1].kind == kLOp && m_lex[m_i + 1].text == "=" && !Keywords().count(w) &&
          FindBuiltin(w) < 0 && !m_lang.LookupQuestion(Cur().text, unused))
        Fail(129, Cur());
      if (SVar* v = FindVar(w, scope)) {
        ELex nk = m_lex[m_i + 1].kind;
        // An indexed name also goes to Assign, which finds out after the bracket whether the line
        // writes or merely reads, and steps back in the second case.
        if ((nk == kLOp && m_lex[m_i + 1].text == "=") || nk == kLLBracket) return Assign(*v, scope);
        if (nk == kLNum || nk == kLStr || nk == kLIdent || nk == kLQuestion || nk == kLSet || nk == kLDate)
          Fail(139, Cur());
      }
    }
    if (At(kLQuestion) && Cur().form == 0 && m_lex[m_i + 1].kind == kLOp && m_lex[m_i + 1].text == "=" &&
        m_lang.IsReadWrite())
      return AssignQuestion();
    ExpressionStatement();
  }

  // A bare expression supplies the script's result. Several may occur, for instance in the
  // branches of an If, but those with known types must agree: a number in one branch and a string
  // in another fails with 147. Inside a function the value must go through Return, hence 104.
  void ExpressionStatement() {
    const SLex& at = Cur();
    int type = Expression();
    if (At(kLComma)) Fail(123, Cur());
    if (InFunction()) Fail(104, at);
    if (m_resultCount > 0 && type != kAny && m_resultType != kAny && type != m_resultType) Fail(147, at);
    if (type != kAny) m_resultType = type;
    ++m_resultCount;
    Emit(kTokOther, kOtStoreResult, at);
    EndStatement();
  }

  // Rules out names that Identifier or Postfix would read as something else. Without the test on
  // properties, a variable named "count" could be confused with the property of a question.
  bool ValidName(const std::string& name) const {
    if (name.empty() || !IsIdentStart(name[0])) return false;
    std::string low = Lower(name);
    return !Keywords().count(low) && FindBuiltin(low) < 0 && !Properties().count(low);
  }

  int ParseTypeName() {
    if (!At(kLIdent)) Fail(170, Cur());
    std::string t = Lower(Cur().text);
    int type;
    if (t == "number") type = T::kNumber;
    else if (t == "string") type = T::kString;
    else if (t == "date") type = T::kDate;
    else if (t == "set") type = T::kSet;
    else if (t == "array") type = T::kArray;
    else if (t == "anything" || t == "variant") type = kAny;
    else Fail(170, Cur());
    ++m_i;
    return type;
  }

  // Allowed at the top level, directly in a function or directly in a module, but not inside If,
  // For or While. A list such as Dim a[5], b = 3 is handled one name per round of the loop.
  void Dim(bool exported) {
    const SLex& dimAt = Cur();
    if (!m_blocks.empty() && m_blocks.back().kind != kBFunction && m_blocks.back().kind != kBModule) Fail(138, dimAt);
    ++m_i;
    while (true) {
      if (!At(kLIdent)) Fail(126, Cur());
      const SLex& nameAt = Cur();
      std::string low = Lower(nameAt.text);
      if (!ValidName(nameAt.text)) Fail(127, nameAt);
      auto& scope = Scope();
      if (scope.count(low)) Fail(128, nameAt);
      SVar v;
      // The slot must be claimed by the emplace below before any expression is compiled. An
      // initialiser with a ForSum adds hidden globals numbered by the same map size and would
      // otherwise receive this very slot.
      v.slot = InFunction() ? m_localCount++ : static_cast<int>(m_globals.size());
      v.exported = exported;
      ++m_i;
      double size = 0;
      if (At(kLLBracket)) {
        ++m_i;
        if (!At(kLNum)) Fail(110, Cur());
        size = Cur().number;
        ++m_i;
        if (!At(kLRBracket)) Fail(108, Cur());
        ++m_i;
        v.array = true;
        v.type = T::kArray;
        v.initialised = true;
      }
      if (AtIdent("as")) {
        ++m_i;
        int t = ParseTypeName();
        if (!v.array) v.type = t;
      }
      int d = Emit(kTokDim, size, nameAt);
      Tok(d).m_text = nameAt.text;
      Tok(d).m_attr16 = InFunction() ? 1 : 0;
      Tok(d).m_attr32 = v.slot;
      // The variable is known but not yet initialised when its own initialiser is compiled, so Dim
      // x = x fails with 140. References into the map stay valid while the expression adds hidden
      // entries, as std::map does not move its nodes.
      auto [it, inserted] = scope.emplace(low, v);
      (void)inserted;
      if (m_module && exported) m_out.m_modules.back().variables.push_back({nameAt.text, TypeName(v.type)});
      if (m_module) m_moduleMembers[m_moduleName + "." + low] = {false, it->second.slot, 0};
      if (AtOp("=")) {
        if (v.array) Fail(141, Cur());
        ++m_i;
        AssignValue(it->second, Tok(d).m_attr16, nameAt);
      }
      if (!At(kLComma)) break;
      ++m_i;
    }
    EndStatement();
  }

  static std::string TypeName(int type) {
    switch (type) {
      case T::kNumber: return "number";
      case T::kString: return "string";
      case T::kDate: return "date";
      case T::kSet: return "numberarray";
      default: return "anything";
    }
  }

  void Export() {
    const SLex& at = Cur();
    // Export is accepted only before Dim, inside a module and outside its functions. The position
    // then moves to the Dim so that the shared code starts from the word it expects.
    if (!m_module || InFunction() || !AtIdentNext("dim")) Fail(177, at);
    ++m_i;
    Dim(true);
  }
  bool AtIdentNext(const char* w) const {
    return m_lex[m_i + 1].kind == kLIdent && Lower(m_lex[m_i + 1].text) == w;
  }

  // The first value of known type fixes the type of an untyped variable. After Dim x and x = 1,
  // the line x = "a" is refused with 141; a value of unknown type is accepted and changes nothing.
  void AssignValue(SVar& v, int scope, const SLex& at) {
    int type = Expression();
    if (v.type != kAny && type != kAny && type != v.type) Fail(141, at);
    if (type != kAny) v.type = type;
    v.initialised = true;
    int t = Emit(kTokSetVariable, 0, at);
    Tok(t).m_attr16 = static_cast<std::int16_t>(scope);
    Tok(t).m_attr32 = v.slot;
  }

  // Handles name = value and name[index] = value. The position and token count are saved first,
  // since an indexed name may prove to be the start of an expression such as a[1] + 2.
  void Assign(SVar& v, int scope) {
    const SLex& at = Cur();
    std::size_t saved = m_i;
    int savedTokens = Here();
    ++m_i;
    if (At(kLLBracket)) {
      ++m_i;
      int it = Expression();
      if (it != kAny && it != T::kNumber) Fail(121, at);
      if (!At(kLRBracket)) Fail(108, Cur());
      ++m_i;
      if (!AtOp("=")) {  // an indexed read, not an assignment
        m_i = saved;
        // The index has already produced tokens. They are cut off before the statement is compiled
        // again as an expression; without this the index would be evaluated twice and leave a
        // stray value.
        m_out.m_tokens.resize(static_cast<std::size_t>(savedTokens));
        ExpressionStatement();
        return;
      }
      if (!v.array) Fail(131, at);
      ++m_i;
      // The index was compiled first and the value second, so the store token finds them in that
      // order. The element's type is not checked, because arrays carry no static element type.
      Expression();
      int t = Emit(kTokOther, kOtIndexAssign, at);
      Tok(t).m_attr16 = static_cast<std::int16_t>(scope);
      Tok(t).m_attr32 = v.slot;
      EndStatement();
      return;
    }
    ++m_i;  // '='
    if (v.array) Fail(141, at);
    AssignValue(v, scope, at);
    EndStatement();
  }

  void AssignQuestion() {
    const SLex& at = Cur();
    // The question is resolved before the position moves past the name and the "=", so an unknown
    // name is reported on the reference itself.
    SScriptQuestion q = ResolveQuestion(at);
    m_i += 2;
    Expression();
    int t = Emit(kTokOther, kOtAssignQuestion, at);
    Tok(t).m_question = q.index;
    EndStatement();
  }

  // Labels name the next token to be emitted. Defining one also settles the jumps that were
  // waiting for it and removes it from the pending list, which must be empty at the end of the
  // script or function.
  void Label() {
    const SLex& at = Cur();
    std::string low = Lower(at.text);
    if (m_labels.count(low)) Fail(158, at);
    m_labels[low] = Here();
    if (auto it = m_pendingGotos.find(low); it != m_pendingGotos.end()) {
      for (int j : m_pendingJumps[low]) Tok(j).m_target = Here();
      m_pendingGotos.erase(it);
      m_pendingJumps.erase(low);
    }
    m_i += 2;
    // Labels in a row on one line are taken in turn, not by recursion.
    while (At(kLIdent) && m_lex[m_i + 1].kind == kLColon && !Keywords().count(Lower(Cur().text))) {
      const SLex& next = Cur();
      std::string name = Lower(next.text);
      if (m_labels.count(name)) Fail(158, next);
      m_labels[name] = Here();
      if (auto it = m_pendingGotos.find(name); it != m_pendingGotos.end()) {
        for (int j : m_pendingJumps[name]) Tok(j).m_target = Here();
        m_pendingGotos.erase(it);
        m_pendingJumps.erase(name);
      }
      m_i += 2;
    }
    if (!AtEndOfStatement()) Statement();
    else EndStatement();
  }

  void Goto() {
    const SLex& at = Cur();
    ++m_i;
    if (!At(kLIdent) || Keywords().count(Lower(Cur().text))) Fail(155, At(kLEnd) || At(kLNewline) ? at : Cur());
    std::string low = Lower(Cur().text);
    // A label already defined lies behind this point, so Goto can only jump forward. Loops have to
    // be written with For or While.
    if (m_labels.count(low)) Fail(156, Cur());
    int j = Emit(kTokJump, 3, at);
    // The position goes in one map for a possible error 157 and the jump's index in another for
    // patching. Label erases both entries together, so the two maps hold the same names.
    m_pendingGotos[low].push_back({Cur().start, Cur().length});
    m_pendingJumps[low].push_back(j);
    ++m_i;
    EndStatement();
  }

  // Covers both forms. After Then, a line break starts the block form, which EndIf closes later;
  // any other lexeme starts the one-line form, which is completed inside this call.
  void If() {
    const SLex& at = Cur();
    ++m_i;
    if (AtEndOfStatement() || AtIdent("then")) Fail(144, at);
    Expression();
    if (!AtIdent("then")) Fail(144, At(kLEnd) ? at : Cur());
    ++m_i;
    SBlock b{kBIf, at.start, at.length, {}, {}};
    // Jump code 4 leaves for the Else part or the end when the condition does not hold. Its target
    // is unknown as yet, so its index travels in the block.
    b.condJump = Emit(kTokJump, 4, at);
    if (!AtEndOfStatement()) {  // one-line form: If c Then statement [Else statement]
      SDepth guard(*this);
      const std::size_t depth = m_blocks.size();
      // The block is pushed although the form ends in this call, so that the checks on nesting, in
      // Dim and Function for example, also see the one-line If.
      m_blocks.push_back(b);
      m_blocks.back().singleLine = true;
      ++m_singleLineIfs;
      Statement();
      --m_singleLineIfs;
      // The statement must leave the block stack as it found it.
      if (m_blocks.size() != depth + 1 || m_blocks.back().condJump != b.condJump) Fail(144, at);
      SBlock done = m_blocks.back();
      m_blocks.pop_back();
      if (AtIdent("else")) {
        const SLex& elseAt = Cur();
        // The jump that ends the Then part must be emitted before the condition's target is set.
        // In the other order a false condition would land on this jump and skip the Else statement
        // too.
        int skip = Emit(kTokJump, 3, elseAt);
        Tok(done.condJump).m_target = Here();
        ++m_i;
        if (AtEndOfStatement()) Fail(144, elseAt);
        ++m_singleLineIfs;
        Statement();
        --m_singleLineIfs;
        Tok(skip).m_target = Here();
        return;
      }
      Tok(done.condJump).m_target = Here();
      return;
    }
    m_blocks.push_back(b);
    EndStatement();
  }

  // Two jumps meet here: the end of the Then part gets a jump to EndIf, kept in patches, and the
  // condition's own jump is aimed just past it. A second Else for the same If gives 146.
  void Else() {
    const SLex& at = Cur();
    if (m_blocks.empty() || m_blocks.back().kind != kBIf) Fail(144, at);
    SBlock& b = m_blocks.back();
    if (b.hasElse) Fail(146, at);
    b.hasElse = true;
    b.patches.push_back(Emit(kTokJump, 3, at));
    Tok(b.condJump).m_target = Here();
    b.condJump = -1;
    ++m_i;
    EndStatement();
  }

  void EndIf() {
    const SLex& at = Cur();
    if (m_blocks.empty() || m_blocks.back().kind != kBIf) Fail(144, at);
    SBlock b = m_blocks.back();
    m_blocks.pop_back();
    // With no Else, the condition's jump comes straight here. With one, it has its target already
    // and the jump at the end of the Then part is the one that lands here.
    if (b.condJump >= 0) Tok(b.condJump).m_target = Here();
    for (int p : b.patches) Tok(p).m_target = Here();
    ++m_i;
    EndStatement();
  }

  // For i = 1 To 3 gives: number 1, InitFor i, number 3, exit test, body, and at Next a jump that
  // adds the step and returns to "number 3". The limit expression is therefore evaluated again on
  // each round.
  void For() {
    const SLex& at = Cur();
    ++m_i;
    if (!At(kLIdent) || !ValidName(Cur().text)) Fail(143, At(kLEnd) ? at : Cur());
    const SLex& nameAt = Cur();
    std::string low = Lower(nameAt.text);
    int scope = 0;
    SVar* v = FindVar(low, scope);
    // A counter that was not declared is created here, in the scope of the loop. It remains a
    // normal variable after Next, unlike the counter of ForSum, which lives just for its
    // expression.
    if (!v) {
      SVar nv;
      nv.slot = InFunction() ? m_localCount++ : static_cast<int>(m_globals.size());
      scope = InFunction() ? 1 : 0;
      v = &Scope().emplace(low, nv).first->second;
    }
    if (v->type != kAny && v->type != T::kNumber) Fail(141, nameAt);
    v->type = T::kNumber;
    v->initialised = true;
    ++m_i;
    if (!AtOp("=")) Fail(143, At(kLEnd) ? at : Cur());
    ++m_i;
    // Additive and not Expression: Range, further up the chain, would take "1 To 3" as a set and
    // swallow the To that this statement needs.
    if (int t = Additive(); t != kAny && t != T::kNumber) Fail(110, at);
    int init = Emit(kTokInitFor, 0, at);
    Tok(init).m_attr16 = static_cast<std::int16_t>(scope);
    Tok(init).m_attr32 = v->slot;
    if (!AtIdent("to")) Fail(143, At(kLEnd) ? at : Cur());
    ++m_i;
    SBlock b{kBFor, at.start, at.length, {}, {}};
    b.var = v->slot;
    b.varScope = scope;
    b.loopStart = Here();
    if (int t = Expression(); t != kAny && t != T::kNumber) Fail(110, at);
    if (AtIdent("step")) {
      ++m_i;
      // The step is a literal with an optional sign, so its value is fixed while compiling. It is
      // stored in both the exit test and the increment jump, as the test has to know the direction
      // of the count.
      double sign = 1;
      if (AtOp("-")) { sign = -1; ++m_i; }
      if (!At(kLNum)) Fail(143, Cur());
      b.step = sign * Cur().number;
      ++m_i;
    }
    // Tests the counter against the limit just computed. The jump's target is set by Next, and a
    // loop whose start is already past its limit skips the body altogether.
    b.condJump = Emit(kTokJump, 0, at);
    Tok(b.condJump).m_attr16 = static_cast<std::int16_t>(scope);
    Tok(b.condJump).m_attr32 = v->slot;
    Tok(b.condJump).m_set = {b.step};
    m_blocks.push_back(b);
    EndStatement();
  }

  void Next() {
    const SLex& at = Cur();
    if (m_blocks.empty() || m_blocks.back().kind != kBFor) Fail(143, at);
    SBlock b = m_blocks.back();
    m_blocks.pop_back();
    ++m_i;
    if (At(kLIdent)) ++m_i;
    // Jump code 2 steps the counter and goes back to the limit expression. It carries its own copy
    // of the step, slot and scope, since the block has been popped.
    int inc = Emit(kTokJump, 2, at);
    Tok(inc).m_attr16 = static_cast<std::int16_t>(b.varScope);
    Tok(inc).m_attr32 = b.var;
    Tok(inc).m_set = {b.step};
    Tok(inc).m_target = b.loopStart;
    // Both the exit test and the breaks land after the increment jump, so leaving the loop does
    // not step the counter once more.
    Tok(b.condJump).m_target = Here();
    for (int p : b.breaks) Tok(p).m_target = Here();
    EndStatement();
  }

  void While() {
    const SLex& at = Cur();
    ++m_i;
    if (AtEndOfStatement()) Fail(163, at);
    SBlock b{kBWhile, at.start, at.length, {}, {}};
    // Taken before the condition is compiled, so that EndWhile jumps back to its first token and
    // the condition is computed anew for each round.
    b.loopStart = Here();
    Expression();
    b.condJump = Emit(kTokJump, 4, at);
    m_blocks.push_back(b);
    EndStatement();
  }

  void EndWhile() {
    const SLex& at = Cur();
    if (m_blocks.empty() || m_blocks.back().kind != kBWhile) Fail(163, at);
    SBlock b = m_blocks.back();
    m_blocks.pop_back();
    // The jump back is emitted first. The condition's exit and the breaks then aim past it; set
    // earlier, they would land on it and start the loop again.
    int j = Emit(kTokJump, 3, at);
    Tok(j).m_target = b.loopStart;
    Tok(b.condJump).m_target = Here();
    for (int p : b.breaks) Tok(p).m_target = Here();
    ++m_i;
    EndStatement();
  }

  void Break() {
    const SLex& at = Cur();
    ++m_i;
    SBlock* loop = nullptr;
    // Searches outwards through enclosing Ifs to the nearest loop and stops at a function. The
    // break is only recorded in that loop's block; Next or EndWhile gives it a target.
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
      if (it->kind == kBFor || it->kind == kBWhile) { loop = &*it; break; }
      if (it->kind == kBFunction) break;
    }
    if (!loop || !AtEndOfStatement()) Fail(162, at);
    loop->breaks.push_back(Emit(kTokJump, 3, at));
    EndStatement();
  }

  // The body is compiled in place, so a jump around it is emitted first and patched by
  // EndFunction. Functions do not nest (171) and may not stand inside If, For or While (166).
  void Function() {
    const SLex& at = Cur();
    if (InFunction()) Fail(171, at);
    if (!m_blocks.empty() && m_blocks.back().kind != kBModule) Fail(166, at);
    ++m_i;
    if (!At(kLIdent) || !ValidName(Cur().text)) Fail(165, At(kLEnd) || At(kLNewline) ? at : Cur());
    const SLex& nameAt = Cur();
    std::string low = Lower(nameAt.text);
    if (m_functions.count(low) || m_globals.count(low)) Fail(165, nameAt);
    ++m_i;
    if (!At(kLLParen)) Fail(166, At(kLEnd) ? at : Cur());
    ++m_i;
    SBlock b{kBFunction, at.start, at.length, {}, {}};
    b.patches.push_back(Emit(kTokJump, 3, at));  // jump around the body
    // Here() now points just past the jump around the body, and that is where calls enter. The
    // result type stays kAny when no "As" follows the parameters.
    SFunc f{Here(), 0, {}, kAny, 0};
    // A function's labels are its own: no jump enters or leaves its frame.
    m_outerLabels = std::move(m_labels);
    m_outerPendingGotos = std::move(m_pendingGotos);
    m_outerPendingJumps = std::move(m_pendingJumps);
    // Cleared explicitly because a moved-from map has no promised content. Names used as labels in
    // the main body are therefore free again inside the function.
    m_labels.clear();
    m_pendingGotos.clear();
    m_pendingJumps.clear();
    m_locals.clear();
    m_localCount = 0;
    CPrecompiledScript::SFunction desc;
    desc.name = nameAt.text;
    while (!At(kLRParen)) {
      if (!At(kLIdent) || !ValidName(Cur().text)) Fail(167, Cur());
      const SLex& p = Cur();
      std::string pl = Lower(p.text);
      if (m_locals.count(pl)) Fail(168, p);
      ++m_i;
      if (!AtIdent("as")) Fail(169, Cur());
      ++m_i;
      int type = ParseTypeName();
      SVar v;
      // Parameters take the first local slots, in order, and count as initialised. Hidden and
      // declared locals come after them.
      v.slot = m_localCount++;
      v.type = type;
      v.initialised = true;
      m_locals.emplace(pl, v);
      f.argTypes.push_back(type);
      desc.args.push_back({p.text, TypeName(type)});
      if (At(kLComma)) { ++m_i; continue; }
      if (!At(kLRParen)) Fail(166, Cur());
    }
    ++m_i;
    if (AtIdent("as")) {
      ++m_i;
      f.resultType = ParseTypeName();
    }
    desc.type = TypeName(f.resultType);
    f.argc = static_cast<int>(f.argTypes.size());
    std::string key = m_module ? m_moduleName + "." + low : low;
    // Registered before the body is read, which is what lets a function call itself. In a module
    // the key is "module.name", both in lower case.
    m_functions[key] = f;
    // The pointer stays valid while other functions are added, since std::map keeps its nodes in
    // place. It being non-null is also what InFunction reports.
    m_function = &m_functions[key];
    if (m_module) {
      m_out.m_modules.back().functions.push_back(desc);
      m_moduleMembers[key] = {true, 0, 0};
    }
    m_blocks.push_back(b);
    EndStatement();
  }

  void Return() {
    const SLex& at = Cur();
    if (!InFunction()) Fail(104, at);
    ++m_i;
    int type = Expression();
    // The types are compared just when both are known. Return needs a value: with nothing after
    // it, the expression fails.
    if (m_function->resultType != kAny && type != kAny && type != m_function->resultType) Fail(147, at);
    Emit(kTokOther, kOtReturn, at);
    EndStatement();
  }

  // Pending Gotos must be settled before the outer labels come back; a label of the main body
  // could otherwise satisfy a jump that starts inside the function.
  void EndFunction() {
    const SLex& at = Cur();
    if (m_blocks.empty() || m_blocks.back().kind != kBFunction) Fail(166, at);
    if (!m_pendingGotos.empty())
      Fail(157, m_pendingGotos.begin()->second.front().first, m_pendingGotos.begin()->second.front().second);
    m_labels = std::move(m_outerLabels);
    m_pendingGotos = std::move(m_outerPendingGotos);
    m_pendingJumps = std::move(m_outerPendingJumps);
    m_outerLabels.clear();
    m_outerPendingGotos.clear();
    m_outerPendingJumps.clear();
    SBlock b = m_blocks.back();
    m_blocks.pop_back();
    // Closes the body for a run that reaches its end without a Return. Without it, execution would
    // go on into the code after the function.
    Emit(kTokOther, kOtEndFunction, at);
    m_function->localCount = m_localCount;
    // A call inside the function's own body was emitted while the local count was still 0. Now
    // that the count is known, those calls are found by their target and corrected.
    for (auto& t : m_out.m_tokens)
      if (t.m_kind == kTokUserFunction && t.m_target == m_function->entry) t.m_attr32 = m_localCount;
    m_function = nullptr;
    m_locals.clear();
    // The jump around the body lands after the end token, so the main flow passes the function by
    // without entering it.
    for (int p : b.patches) Tok(p).m_target = Here();
    ++m_i;
    EndStatement();
  }

  // A module must open at the top level, with no block around it, and its name must be new. It is
  // pushed as a block so that a missing EndModule is found at the end of the text.
  void Module() {
    const SLex& at = Cur();
    if (m_module) Fail(173, at);
    if (!m_blocks.empty() || InFunction()) Fail(175, at);
    ++m_i;
    if (AtEndOfStatement()) Fail(172, at);
    if (!At(kLIdent) || !ValidName(Cur().text)) Fail(174, Cur());
    m_moduleName = Lower(Cur().text);
    if (m_modules.count(m_moduleName)) Fail(174, Cur());
    m_modules.insert(m_moduleName);
    m_out.m_modules.push_back({Cur().text, {}, {}});
    ++m_i;
    if (!AtEndOfStatement()) Fail(172, Cur());
    m_module = true;
    m_blocks.push_back(SBlock{kBModule, at.start, at.length, {}, {}});
    EndStatement();
  }

  void EndModule() {
    const SLex& at = Cur();
    if (!m_module || m_blocks.empty() || m_blocks.back().kind != kBModule) Fail(178, at);
    m_blocks.pop_back();
    m_module = false;
    ++m_i;
    EndStatement();
  }

  void Assert() {
    const SLex& at = Cur();
    ++m_i;
    Expression();
    if (At(kLComma)) {
      ++m_i;
      if (int t = Expression(); t != kAny && t != T::kString) Fail(111, at);
    } else {
      // With no message, an empty string is emitted, so that the assert token has a condition and
      // a message before it in both cases.
      int s = Emit(kTokString, 0, at);
      Tok(s).m_text = "";
    }
    int t = Emit(kTokAssert, 0, at);
    // The token holds its number among the asserts, and m_asserts holds the token's index, so
    // either can be found from the other.
    Tok(t).m_attr32 = static_cast<std::int32_t>(m_out.m_asserts.size());
    m_out.m_asserts.push_back(t);
    EndStatement();
  }

  void Write(bool encoded) {
    const SLex& at = Cur();
    ++m_i;
    Expression();
    Emit(kTokWrite, encoded ? 1 : 0, at);
    EndStatement();
  }

  // ---- expressions (each returns the static type, kAny when unknown) ----
  // Deep nesting is refused rather than allowed to exhaust the stack.
  struct SDepth {
    CScriptCompiler& c;
    // When the limit is passed, the constructor throws and the destructor does not run. The count
    // stays too high, which does no harm because the error ends the compilation.
    explicit SDepth(CScriptCompiler& compiler) : c(compiler) {
      if (++c.m_depth > kMaxDepth) c.Fail(104, c.Cur());
    }
    ~SDepth() { --c.m_depth; }
  };
  // Expression, NotExpr and Unary each take one level, so a pair of parentheses costs three. From
  // depth 0, 65 nested pairs need 66 * 3 = 198 levels and pass; one more needs 201 and fails with
  // 104.
  static constexpr int kMaxDepth = 200;

  int Expression() {
    SDepth guard(*this);
    return Logical();
  }

  // Both operands are emitted before the operator with no jump between them, so the right side is
  // evaluated even when the left side already decides the result.
  int Logical() {
    int t = NotExpr();
    int connector = -1;
    while (AtIdent("and") || AtIdent("or")) {
      const SLex& op = Cur();
      int c = AtIdent("and") ? 0 : 1;
      // And and Or have no order of precedence: "a And b Or c" is refused with 105, and the script
      // must show the grouping with parentheses. Repeating the same word is allowed.
      if (connector >= 0 && c != connector) Fail(105, op);
      connector = c;
      ++m_i;
      int r = NotExpr();
      if (!Logicable(t) || !Logicable(r)) Fail(120, op);
      Emit(kTokLogical, c, op);
      t = T::kNumber;
    }
    return t;
  }
  static bool Logicable(int t) { return t == kAny || t == T::kNumber || t == T::kSet; }

  // Not takes a whole comparison, so "Not a = b" means Not (a = b). It is emitted as logical code
  // 2, next to 0 for And and 1 for Or.
  int NotExpr() {
    SDepth guard(*this);
    if (AtIdent("not")) {
      const SLex& op = Cur();
      ++m_i;
      int t = NotExpr();
      if (!Logicable(t)) Fail(120, op);
      Emit(kTokLogical, 2, op);
      return T::kNumber;
    }
    return Comparison();
  }

  // Returns -1 when no comparison follows. Codes 0 to 5 are the sign operators and 6 to 12 the set
  // words; Comparison uses that split to choose its type rules, so the order matters.
  int ComparisonCode() const {
    if (At(kLOp)) {
      static const std::map<std::string, int> ops = {{"=", 0}, {"<>", 1}, {"<", 2}, {"<=", 3}, {">", 4}, {">=", 5}};
      if (auto it = ops.find(Cur().text); it != ops.end()) return it->second;
      return -1;
    }
    if (!At(kLIdent)) return -1;
    static const std::map<std::string, int> words = {{"has", 6}, {"hasnone", 7}, {"hasall", 8},
                                                     {"hasallandnoother", 9}, {"hasandnoother", 10},
                                                     {"in", 11}, {"isincludedin", 12}};
    auto it = words.find(Lower(Cur().text));
    return it == words.end() ? -1 : it->second;
  }

  // Operands are ranges, which bind tighter: "x In 1 To 5" tests x against the set 1 To 5. The
  // result is a number, usable with And and Or.
  int Comparison() {
    int t = Range();
    int code = ComparisonCode();
    if (code < 0) return t;
    const SLex& op = Cur();
    ++m_i;
    int r = Range();
    if (code <= 5) {
      // A set may be compared with a number, and a date with a number, besides equal types. The
      // line after this removes sets from the ordering operators: {1;2} = 1 compiles, {1;2} < 3
      // gives 119.
      bool ok = t == kAny || r == kAny || t == r || (t == T::kSet && r == T::kNumber) ||
                (t == T::kNumber && r == T::kSet) || (t == T::kDate && r == T::kNumber) ||
                (t == T::kNumber && r == T::kDate);
      if (code >= 2 && (t == T::kSet || r == T::kSet || t == T::kArray)) ok = false;
      if (!ok) Fail(119, op);
    } else {
      auto setLike = [](int x) { return x == kAny || x == T::kSet || x == T::kNumber; };
      if (!setLike(t) || !setLike(r)) Fail(119, op);
    }
    Emit(kTokComparison, code, op);
    // A second comparison straight after the first, as in a < b < c, is refused. It would compare
    // the number resulting from the first one, which is rarely what the text suggests.
    if (ComparisonCode() >= 0) Fail(105, Cur());
    return T::kNumber;
  }

  // "a To b" makes a set from two numbers. It stands between comparison and addition, so 1 To n +
  // 1 reaches up to n + 1.
  int Range() {
    int t = Additive();
    if (AtIdent("to")) {
      const SLex& op = Cur();
      ++m_i;
      int r = Additive();
      if ((t != kAny && t != T::kNumber) || (r != kAny && r != T::kNumber)) Fail(110, op);
      Emit(kTokArithmetic, kArTo, op);
      return T::kSet;
    }
    return t;
  }

  // The four operators share one level and group from the left: 10 - 3 + 2 is emitted as 10, 3, -,
  // 2, + and gives 9. The type found for each step is the left operand's type for the next.
  int Additive() {
    int t = Multiplicative();
    while (true) {
      int code;
      if (AtOp("+")) code = kArAdd;
      else if (AtOp("-")) code = kArSub;
      else if (AtIdent("union")) code = kArUnion;
      else if (AtIdent("intersection")) code = kArIntersection;
      else return t;
      const SLex& op = Cur();
      ++m_i;
      int r = Multiplicative();
      t = AdditiveType(code, t, r, op);
      Emit(kTokArithmetic, code, op);
    }
  }

  // Wraps the shared table, which the leading "::" selects, as this method would otherwise call
  // itself. A refusal becomes an error on the operator and an unknown type becomes kAny.
  int AdditiveType(int code, int a, int b, const SLex& op) {
    int error = 0;
    const int t = ::AdditiveType(code, a, b, error);
    if (t == kTypeRefused) Fail(error, op);
    return t == kTypeUnknown ? kAny : t;
  }

  int Multiplicative() {
    int t = Unary();
    while (true) {
      int code;
      if (AtOp("*")) code = kArMul;
      else if (AtOp("/")) code = kArDiv;
      else if (AtIdent("mod")) code = kArMod;
      else return t;
      const SLex& op = Cur();
      ++m_i;
      int r = Unary();
      bool ok = (t == kAny || t == T::kNumber) && (r == kAny || r == T::kNumber);
      if (!ok) Fail(code == kArMul ? 116 : code == kArDiv ? 117 : 118, op);
      Emit(kTokArithmetic, code, op);
      t = T::kNumber;
    }
  }

  int Unary() {
    SDepth guard(*this);
    if (AtOp("-")) {
      const SLex& op = Cur();
      ++m_i;
      const int before = Here();
      int t = Unary();
      if (t != kAny && t != T::kNumber) Fail(110, op);
      // A negative literal is one number, as readers of compiled filters expect.
      if (Here() == before + 1 && Tok(before).m_kind == kTokNumber) {
        // With "- 5" at offset 4, the minus is at 4 and the digit at 6, so the token ends up with
        // start 4 and length 6 + 1 - 4 = 3. The length has to be computed before the start is
        // overwritten. A second minus folds the same way and turns the value back.
        CToken& n = Tok(before);
        n.m_value = -n.m_value;
        n.m_length = n.m_start + n.m_length - static_cast<int>(op.start);
        n.m_start = static_cast<int>(op.start);
        return T::kNumber;
      }
      Emit(kTokArithmetic, kArNeg, op);
      return T::kNumber;
    }
    if (AtOp("+")) {
      ++m_i;
      return Unary();
    }
    return Postfix();
  }

  // Takes any chain of [index] and .property after a value, updating the type at each link.
  // Indexing a set gives a number; indexing an array, or a value of unknown type, gives kAny.
  int Postfix() {
    int t = Primary();
    while (true) {
      if (At(kLLBracket)) {
        const SLex& op = Cur();
        if (t != kAny && t != T::kSet && t != T::kArray) Fail(122, op);
        ++m_i;
        if (At(kLRBracket)) Fail(109, Cur());
        int it = Expression();
        if (it != kAny && it != T::kNumber) Fail(121, op);
        if (!At(kLRBracket)) Fail(108, At(kLEnd) ? op : Cur());
        ++m_i;
        Emit(kTokOther, kOtIndex, op);
        t = t == T::kSet ? T::kNumber : kAny;
      } else if (At(kLDot)) {
        const SLex& op = Cur();
        if (t != T::kObject && t != kAny) Fail(134, op);
        ++m_i;
        if (!At(kLIdent)) Fail(136, Cur());
        std::string p = Lower(Cur().text);
        if (!Properties().count(p)) Fail(136, Cur());
        // "Item" makes sense where the script runs inside that loop, so the object's question must
        // be among the context loops. The check applies when the value came from a ^Q^ reference,
        // which is what sets m_lastObject.
        if (p == "item" && m_lastObject >= 0) {
          std::vector<int> loops = m_lang.GetContextLoops();
          if (std::find(loops.begin(), loops.end(), m_lastObject) == loops.end()) Fail(153, Cur());
        }
        int k = Emit(kTokProperty, 0, Cur());
        Tok(k).m_text = p;
        ++m_i;
        // The static type depends on the property alone: caption, shortcut and text are strings,
        // value and responses are unknown until the run, and the others are numbers.
        t = (p == "caption" || p == "shortcut" || p == "text") ? T::kString : (p == "value" || p == "responses") ? kAny : T::kNumber;
      } else {
        return t;
      }
    }
  }

  [[noreturn]] void ValueExpected() {
    switch (Cur().kind) {
      // These lexemes have little or nothing to show, and kLEnd has length 0, so the error is put
      // on the lexeme before them, the one that lacks its operand.
      case kLEnd: case kLNewline: case kLComma: Fail(109, m_i > 0 ? m_lex[m_i - 1] : Cur());
      case kLOp: Fail(101, Cur());
      case kLRParen: Fail(102, Cur());
      case kLRBracket: case kLLBracket: Fail(107, Cur());
      default: Fail(104, Cur());
    }
  }

  int Primary() {
    const SLex& l = Cur();
    // Cleared for each operand, so that Postfix does not test "Item" against a question object
    // from earlier in the expression.
    m_lastObject = -1;
    switch (l.kind) {
      case kLNum: ++m_i; Emit(kTokNumber, l.number, l); return T::kNumber;
      case kLStr: {
        ++m_i;
        int t = Emit(kTokString, 0, l);
        Tok(t).m_text = l.text;
        return T::kString;
      }
      case kLDate:
        ++m_i;
        if (l.form == 1) {
          Emit(kTokNumber, l.number, l);
          return T::kNumber;
        }
        Emit(kTokDate, l.number, l);
        return T::kDate;
      case kLSet: {
        ++m_i;
        int t = Emit(kTokSet, 0, l);
        Tok(t).m_set = l.set;
        return T::kSet;
      }
      case kLQuestion: return QuestionRef();
      case kLLParen: {
        ++m_i;
        if (At(kLRParen)) Fail(104, Cur());
        int t = Expression();
        if (!At(kLRParen)) Fail(103, l);
        ++m_i;
        return t;
      }
      case kLIdent: return Identifier();
      default: ValueExpected();
    }
  }

  // Splits the loop items off the name, looks up both, and leaves the items in m_loopItems. That
  // member is overwritten by the next reference, so QuestionRef copies it to its token at once.
  SScriptQuestion ResolveQuestion(const SLex& l) {
    std::string name = l.text;
    std::string items;
    if (auto bar = name.find('|'); bar != std::string::npos) {
      items = name.substr(bar);
      name = name.substr(0, bar);
    }
    SScriptQuestion q;
    if (name.empty() || !m_lang.LookupQuestion(name, q)) Fail(4, l);
    if (q.element == 0) Fail(5, l);
    m_loopItems.clear();
    // Loop items: ??Q|Loop=code|Other=code??
    std::size_t p = 0;
    while (p < items.size()) {
      // For Q5|R=2|S=1 the items are "|R=2|S=1": the first round finds the next bar at 4 and takes
      // "R=2", the second starts at 4 and takes "S=1". A name after the bar must be a loop (151)
      // that contains the question (148), given once (150).
      std::size_t next = items.find('|', p + 1);
      std::string part = items.substr(p + 1, next == std::string::npos ? std::string::npos : next - p - 1);
      p = next == std::string::npos ? items.size() : next;
      auto eq = part.find('=');
      if (eq == std::string::npos) Fail(148, l);
      SScriptQuestion loop;
      if (!m_lang.LookupQuestion(part.substr(0, eq), loop)) Fail(4, l);
      if (loop.element != 2) Fail(151, l);
      if (q.loops.empty()) Fail(149, l);
      if (std::find(q.loops.begin(), q.loops.end(), loop.index) == q.loops.end()) Fail(148, l);
      for (auto& [li, code] : m_loopItems)
        if (li == loop.index) Fail(150, l);
      m_loopItems.push_back({loop.index, std::strtol(part.c_str() + eq + 1, nullptr, 10)});
    }
    return q;
  }

  int QuestionRef() {
    const SLex& l = Cur();
    SScriptQuestion q = ResolveQuestion(l);
    ++m_i;
    // Indexed by the lexeme's form, which must be 0 to 3 here. Identifier resets the form to 0
    // before it hands over a bare name, including one read as @17 with form 4.
    static const int kinds[] = {kTokQuestion, kTokQuestionValue, kTokQuestionEntry, kTokQuestionObject};
    int t = Emit(kinds[l.form], 0, l);
    Tok(t).m_question = q.index;
    Tok(t).m_text = l.text;
    Tok(t).m_loopItems = m_loopItems;
    if (l.form == 3) {
      m_lastObject = q.index;
      return T::kObject;
    }
    // A loop has no single value or entry text, so the $$ and %% forms are refused with 164; the ^
    // form has returned already.
    if (q.element == 2 || q.type == 2) {
      if (l.form != 0) Fail(164, l);
      return T::kSet;  // a loop's items
    }
    if (l.form == 1) return T::kNumber;
    if (l.form == 2) return T::kString;
    return QuestionType(q.type);
  }

  static int QuestionType(int type) {
    switch (type) {
      case 1: case 6: case 7: return T::kSet;
      case 3: return T::kDate;
      case 4: return T::kString;
      case 5: return T::kNumber;
      default: return kAny;
    }
  }

  int Identifier() {
    const SLex& l = Cur();
    std::string low = Lower(l.text);
    if (low == "true" || low == "false") {
      ++m_i;
      Emit(kTokNumber, low == "true" ? 1 : 0, l);
      return T::kNumber;
    }
    if (low == "currentkvc") {
      if (!m_lang.IsReadWrite()) Fail(154, l);
      ++m_i;
      int t = Emit(kTokDynamic, 0, l);
      Tok(t).m_text = "CurrentKVC";
      Tok(t).m_attr32 = -1;
      return kAny;
    }
    // ValidName refuses property names for a script's own variables, so the name can pass here
    // just as a variable of the stopped script. Otherwise it is a property with no question before
    // it, error 135.
    if (Properties().count(low) && FindBuiltin(low) < 0) {
      int scope;
      if (!FindVar(low, scope)) Fail(135, l);
    }
    int scope = 0;
    if (SVar* v = FindVar(low, scope)) {
      if (!v->initialised) Fail(140, l);
      ++m_i;
      int t = Emit(kTokVariable, 0, l);
      Tok(t).m_attr16 = static_cast<std::int16_t>(scope);
      Tok(t).m_attr32 = v->slot;
      Tok(t).m_text = l.text;
      return v->type;
    }
    if (auto it = m_functions.find(low); it != m_functions.end()) return UserCall(it->second, l);
    if (m_modules.count(low)) return ModuleMember(low, l);
    if (int b = FindBuiltin(low); b >= 0 && ScriptBuiltins()[static_cast<std::size_t>(b)].kind != SBuiltin::kOperator)
      return BuiltinCall(b, l);
    if (Keywords().count(low)) ValueExpected();
    if (m_lex[m_i + 1].kind == kLDot) {
      SScriptQuestion q;
      if (!m_lang.LookupQuestion(l.text, q)) Fail(179, l);
    }
    if (m_lex[m_i + 1].kind == kLLParen) Fail(165, l);
    // Copied first, because l refers to the very lexeme that is replaced. The change stays in
    // m_lex, so when Assign steps back and compiles the line again, the name arrives as a question
    // and gives the same token.
    SLex asQuestion = l;
    asQuestion.kind = kLQuestion;
    asQuestion.form = 0;
    m_lex[m_i] = asQuestion;
    return QuestionRef();
  }

  // Finds "module.member" in m_moduleMembers. A function goes on to UserCall; a variable is read
  // from its global slot, and its type is given as unknown.
  int ModuleMember(const std::string& module, const SLex& l) {
    ++m_i;
    if (!At(kLDot)) Fail(134, l);
    ++m_i;
    if (!At(kLIdent)) Fail(176, Cur());
    std::string key = module + "." + Lower(Cur().text);
    auto it = m_moduleMembers.find(key);
    if (it == m_moduleMembers.end()) Fail(176, Cur());
    if (it->second.function) return UserCall(m_functions[key], Cur());
    const SLex& at = Cur();
    ++m_i;
    int t = Emit(kTokVariable, 0, at);
    Tok(t).m_attr32 = it->second.slot;
    return kAny;
  }

  // Arguments in parentheses; returns their static types.
  std::vector<int> Arguments(const SLex& at, bool required) {
    std::vector<int> types, questions;
    // Filled in at the closing parenthesis and not on the way, since a call among the arguments
    // runs this method too and would overwrite it. The local list collects the values until then.
    m_argQuestions.clear();
    if (!At(kLLParen)) {
      if (required) Fail(124, at);
      return types;
    }
    const SLex& open = Cur();
    ++m_i;
    if (At(kLRParen)) { ++m_i; return types; }
    while (true) {
      int before = Here();
      types.push_back(Expression());
      questions.push_back(Here() - before == 1 && Tok(before).m_kind == kTokQuestion ? Tok(before).m_question : -1);
      if (At(kLComma)) { ++m_i; continue; }
      if (At(kLRParen)) { ++m_i; m_argQuestions = questions; return types; }
      if (At(kLEnd) || At(kLNewline)) Fail(103, open);
      TrailingError();
    }
  }

  // Counts must match exactly, and types must match where both are known. The arguments' tokens
  // come before the call token, in the order written, which is the order of the parameter slots.
  int UserCall(SFunc& f, const SLex& l) {
    ++m_i;
    std::vector<int> types = Arguments(l, f.argc > 0);
    if (static_cast<int>(types.size()) < f.argc) Fail(124, l);
    if (static_cast<int>(types.size()) > f.argc) Fail(132, l);
    for (std::size_t i = 0; i < types.size(); ++i)
      if (f.argTypes[i] != kAny && types[i] != kAny && types[i] != f.argTypes[i]) Fail(159, l);
    int t = Emit(kTokUserFunction, 0, l);
    Tok(t).m_target = f.entry;
    Tok(t).m_attr16 = static_cast<std::int16_t>(f.argc);
    // Still 0 when the call stands inside the function being compiled; EndFunction then puts in
    // the real count.
    Tok(t).m_attr32 = f.localCount;
    Tok(t).m_text = l.text;
    return f.resultType;
  }

  // The last letter covers all further arguments: with "sn", argument 0 wants s and arguments 1, 2
  // and onwards want n. An empty string accepts any type.
  static int ArgCode(const char* args, std::size_t i) {
    std::size_t n = std::strlen(args);
    if (n == 0) return 'a';
    return args[std::min(i, n - 1)];
  }

  // Handles a call or a value from the table: arguments first, then the checks on count and type,
  // then one token with the built-in's id and the number of arguments. The For functions branch
  // off early because their last argument has to run repeatedly.
  int BuiltinCall(int id, const SLex& l) {
    const SBuiltin& b = ScriptBuiltins()[static_cast<std::size_t>(id)];
    ++m_i;
    std::string low = Lower(b.name);
    if (low == "formax" || low == "formin" || low == "forset" || low == "forsum") return ForFunction(id, l);
    std::vector<int> types;
    m_argQuestions.clear();
    if (b.kind == SBuiltin::kFunction) types = Arguments(l, b.minArgs > 0);
    // A bare question among the arguments must be known to give a set or a number. One of unknown
    // type is refused as well, unlike in the general check below.
    if (low == "avg")
      for (std::size_t i = 0; i < types.size(); ++i)
        if (m_argQuestions[i] >= 0 && types[i] != T::kSet && types[i] != T::kNumber) Fail(133, l);
    if (low == "getparameter" && types.size() > 1 && types[1] == T::kSet) Fail(160, l);
    if (static_cast<int>(types.size()) < b.minArgs) Fail(124, l);
    if (b.maxArgs >= 0 && static_cast<int>(types.size()) > b.maxArgs) Fail(132, l);
    for (std::size_t i = 0; i < types.size(); ++i) {
      int want = ArgCode(b.args, i);
      int got = types[i];
      if (got == kAny || want == 'a') continue;
      // Two letters are lenient: d also takes a number, and S also takes a number or an array. The
      // error code then follows the type that was wanted.
      bool ok = (want == 'n' && got == T::kNumber) || (want == 's' && got == T::kString) ||
                (want == 'd' && (got == T::kDate || got == T::kNumber)) ||
                (want == 'S' && (got == T::kSet || got == T::kNumber || got == T::kArray)) ||
                (want == 'q' && got == T::kObject);
      if (!ok) Fail(want == 'n' ? 110 : want == 's' ? 111 : want == 'd' ? 112 : want == 'S' ? 130 : 159, l);
    }
    // Functions with any number of arguments need one common type, a set counting as a number. So
    // a set and a number go together, while a number and a string fail with 125.
    if (b.maxArgs == -1 && types.size() > 1) {
      int first = kAny;
      for (int t : types) {
        if (t == kAny) continue;
        int norm = t == T::kSet ? T::kNumber : t;
        if (first == kAny) first = norm;
        else if (norm != first) Fail(125, l);
      }
    }
    if ((low == "responsecount" || low == "responsetext") && !types.empty()) CheckClosedLiteral(l);
    int t = Emit(b.kind == SBuiltin::kValue ? kTokDynamic : kTokFunction, 0, l);
    Tok(t).m_attr32 = id;
    Tok(t).m_attr16 = static_cast<std::int16_t>(types.size());
    Tok(t).m_text = b.name;
    if (low == "ci" || low == "currentitem") {
      const CToken& arg = Tok(t - 1);
      if (arg.m_kind == kTokNumber && static_cast<std::size_t>(arg.m_value) > m_lang.GetContextLoops().size())
        Fail(149, l);
    }
    if (b.result != T::kInvalid) return b.result;
    // Without a fixed result the first argument decides. A set gives a number, as one value is
    // drawn from it, except for shuffle and selectrandom, which give a set back.
    if (!types.empty() && types[0] != kAny) return types[0] == T::kSet && low != "shuffle" && low != "selectrandom" ? T::kNumber : types[0];
    return kAny;
  }

  // A literal shortcut given to a function that needs a closed question.
  void CheckClosedLiteral(const SLex& l) {
    // Must run before the call's own token is emitted, as it looks at the last token so far. A
    // text put together from parts ends in an operator token, not a string, and is left to the
    // run.
    const CToken& arg = Tok(Here() - 1);
    if (arg.m_kind != kTokString) return;
    SScriptQuestion q;
    if (!m_lang.LookupQuestion(arg.m_text, q)) Fail(161, l);
    if (q.element != 1 || (q.type != 1 && q.type != 6 && q.type != 7)) Fail(152, l);
    // The stored form names the question by id; the host finds it by shortcut.
    if (!q.shortcut.empty()) Tok(Here() - 1).m_text = q.shortcut;
  }

  // ForSum("i", N, expression): the expression is run N times with i = 1..N.
  int ForFunction(int id, const SLex& l) {
    // ForSum("i", 3, i * 2) with no other globals uses slots 0 for i, 1 for the total and 2 for
    // the limit. Tokens: 0-1 store 3 in the limit, 2 clears the total, 3-4 set i to 1, 5-6 test i
    // against the limit, 7-9 compute i * 2, 10 adds it, 11 steps i and returns to 5, 12 reads the
    // total. The exit test jumps to 12.
    const SBuiltin& b = ScriptBuiltins()[static_cast<std::size_t>(id)];
    if (!At(kLLParen)) Fail(124, l);
    const SLex& open = Cur();
    ++m_i;
    if (!At(kLStr)) Fail(At(kLRParen) ? 124 : 111, At(kLRParen) ? l : Cur());
    const SLex& nameAt = Cur();
    std::string low = Lower(nameAt.text);
    if (!ValidName(nameAt.text)) Fail(127, nameAt);
    ++m_i;
    if (!At(kLComma)) Fail(124, l);
    ++m_i;
    int scope = InFunction() ? 1 : 0;
    int counterSlot, accSlot;
    counterSlot = InFunction() ? m_localCount++ : NewHiddenGlobal();
    accSlot = InFunction() ? m_localCount++ : NewHiddenGlobal();
    // Compiled before the counter's name is in scope, so the limit cannot refer to it. The value
    // is stored once, unlike the limit of a For statement, which is computed again for each round.
    if (int t = Expression(); t != kAny && t != T::kNumber) Fail(110, l);
    // Limit kept on the stack under the loop by storing it into a hidden slot.
    int limitSlot = InFunction() ? m_localCount++ : NewHiddenGlobal();
    auto setSlot = [&](int kind, int slot) {
      int t = Emit(kind, 0, l);
      Tok(t).m_attr16 = static_cast<std::int16_t>(scope);
      Tok(t).m_attr32 = slot;
      return t;
    };
    setSlot(kTokSetVariable, limitSlot);
    int init = Emit(kTokInitFor, 0, l);  // accumulator starts "not set"
    Tok(init).m_attr16 = static_cast<std::int16_t>(scope);
    Tok(init).m_attr32 = accSlot;
    // No start value is emitted ahead of this InitFor, in contrast to the one for the counter; the
    // -1 tells the two apart.
    Tok(init).m_value = -1;
    Emit(kTokNumber, 1, l);
    setSlot(kTokInitFor, counterSlot);
    int loopStart = Here();
    setSlot(kTokVariable, limitSlot);
    int exitJump = Emit(kTokJump, 0, l);
    Tok(exitJump).m_attr16 = static_cast<std::int16_t>(scope);
    Tok(exitJump).m_attr32 = counterSlot;
    Tok(exitJump).m_set = {1};
    if (!At(kLComma)) Fail(124, l);
    ++m_i;
    SVar v;
    v.slot = counterSlot;
    v.type = T::kNumber;
    v.initialised = true;
    auto& sc = Scope();
    // A variable of the same name is set aside and put back after the expression. Its slot is not
    // touched, so its value survives and nested loops may reuse a name.
    auto previous = sc.find(low) == sc.end() ? std::optional<SVar>() : std::optional<SVar>(sc[low]);
    sc[low] = v;
    int bodyType = Expression();
    if (previous) {
      sc[low] = *previous;
    } else {
      sc.erase(low);
      // Global slots are numbered by the count of names: keep the count so a
      // nested loop's slots never fall outside the run's values.
      if (!InFunction()) sc.emplace(" loop" + std::to_string(counterSlot), v);
    }
    if (!At(kLRParen)) Fail(At(kLComma) ? 132 : 103, At(kLComma) ? l : open);
    ++m_i;
    // Takes the value of the expression and merges it into the accumulator. The lower-case
    // function name in m_text says whether to sum, compare or collect.
    int acc = Emit(kTokOther, kOtForAccumulate, l);
    Tok(acc).m_attr16 = static_cast<std::int16_t>(scope);
    Tok(acc).m_attr32 = accSlot;
    Tok(acc).m_value = kOtForAccumulate;
    Tok(acc).m_text = Lower(b.name);
    int inc = Emit(kTokJump, 2, l);
    Tok(inc).m_attr16 = static_cast<std::int16_t>(scope);
    Tok(inc).m_attr32 = counterSlot;
    Tok(inc).m_set = {1};
    Tok(inc).m_target = loopStart;
    // Set after the increment jump, so the exit lands on the read of the accumulator, which leaves
    // the function's value for the surrounding expression.
    Tok(exitJump).m_target = Here();
    setSlot(kTokVariable, accSlot);
    if (Lower(b.name) == "forset") return T::kSet;
    return bodyType == kAny ? kAny : T::kNumber;
  }

  int NewHiddenGlobal() {
    // The leading blank keeps the name from meeting any name of the script, and the map size makes
    // it unique, because the map never becomes smaller once an expression is done.
    std::string name = " hidden" + std::to_string(m_globals.size());
    SVar v;
    v.slot = static_cast<int>(m_globals.size());
    m_globals.emplace(name, v);
    return v.slot;
  }

  struct SMember {
    bool function;
    int slot;
    int unused;
  };

  CNuvraLanguage& m_lang;
  const std::string& m_text;
  CPrecompiledScript& m_out;
  std::vector<SLex> m_lex;
  std::size_t m_i = 0;
  std::vector<SBlock> m_blocks;
  // Entries may not be removed from m_globals without a replacement, as its size gives the next
  // free slot. m_locals is free of this rule; its slots come from m_localCount.
  std::map<std::string, SVar> m_globals, m_locals;
  std::map<std::string, SVar> m_console;
  int m_localCount = 0;
  std::map<std::string, SFunc> m_functions;
  SFunc* m_function = nullptr;
  std::set<std::string> m_modules;
  std::map<std::string, SMember> m_moduleMembers;
  bool m_module = false;
  std::string m_moduleName;
  std::map<std::string, int> m_labels;
  std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> m_pendingGotos;
  std::map<std::string, std::vector<int>> m_pendingJumps;
  // The main body's labels while a function is compiled.
  std::map<std::string, int> m_outerLabels;
  std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> m_outerPendingGotos;
  std::map<std::string, std::vector<int>> m_outerPendingJumps;
  std::vector<std::pair<int, long>> m_loopItems;
  int m_resultCount = 0;
  int m_resultType = kAny;
  int m_lastObject = -1;
  int m_depth = 0;
  int m_singleLineIfs = 0;  // one-line Ifs being compiled
  std::vector<int> m_argQuestions;
};

namespace {

// Byte offsets to 1-based character positions (CR LF stays two characters),
// counted once for the whole text.
class CCharPositions {
 public:
  // For the bytes C3 A9 3D 31 ("é=1") the table is 1, 2, 2, 3, 4, so the "=" at byte 2 is
  // character 2. Bytes of the form 10xxxxxx continue a character and do not advance the count. The
  // extra entry serves positions at the very end.
  explicit CCharPositions(const std::string& text) : m_positions(text.size() + 1, 1) {
    for (std::size_t i = 0; i < text.size(); ++i)
      m_positions[i + 1] = m_positions[i] + ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0);
  }
  // An offset past the end is held at the last entry, so an error at the end of the text gets a
  // position just behind its last character.
  int Position(std::size_t byte) const { return m_positions[std::min(byte, m_positions.size() - 1)]; }
  int Length(std::size_t start, std::size_t length) const { return Position(start + length) - Position(start); }

 private:
  std::vector<int> m_positions;
};

}  // namespace

// Chooses the extended scripts that the text needs. A source is added at most once, at the first
// of its modules found in use, with the place of that use so that errors in it can be shown in the
// script.
std::vector<CNuvraLanguage::SOutsideModule> CNuvraLanguage::OutsideModules(const std::string& text) const {
  std::vector<SOutsideModule> out;
  const std::vector<std::string> sources = GetExtendedScripts();
  if (sources.empty()) return out;
  const std::string low = Lower(text);
  // The names a text declares with "Module <name>" at the start of a line.
  auto declared = [](const std::string& lowText) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < lowText.size()) {
      std::size_t eol = lowText.find('\n', at);
      if (eol == std::string::npos) eol = lowText.size();
      std::size_t b = lowText.find_first_not_of(" \t", at);
      // Works on lowered text, line by line, without the lexer. A line with no visible character
      // gives npos, which fails the comparison with eol, and the loop moves on.
      if (b < eol && lowText.compare(b, 7, "module ") == 0) {
        std::size_t n = lowText.find_first_not_of(" \t", b + 7);
        std::size_t e = n;
        while (e < eol && (std::isalnum(static_cast<unsigned char>(lowText[e])) || lowText[e] == '_')) ++e;
        if (n < e) names.push_back(lowText.substr(n, e - n));
      }
      at = eol + 1;
    }
    return names;
  };
  const std::vector<std::string> own = declared(low);
  for (const std::string& source : sources) {
    // Only a module the script uses ("name.") and does not declare itself.
    for (const std::string& name : declared(Lower(source))) {
      if (std::find(own.begin(), own.end(), name) != own.end()) continue;
      std::size_t use = low.find(name + ".");
      // Skips finds that are the tail of a longer name: for the module "tax", the text
      // "mytax.rate" is passed over and the search goes on one character later.
      while (use != std::string::npos && use > 0 &&
             (std::isalnum(static_cast<unsigned char>(low[use - 1])) || low[use - 1] == '_'))
        use = low.find(name + ".", use + 1);
      if (use == std::string::npos) continue;
      out.push_back({source, use, name.size()});
      break;
    }
  }
  return out;
}

bool CNuvraLanguage::Compile(const std::string& text, int, CPrecompiledScript& out, bool inLine, int& errorCode,
                             int& errorStart, int& errorLength) {
  // Resets the flag on every way out, the early returns included, so a later call that is not
  // in-line cannot inherit it.
  struct SInLine {
    bool& flag;
    ~SInLine() { flag = false; }
  } resetInLine{m_compilingInLine};
  m_compilingInLine = inLine;
  out.Clean();
  errorCode = 0;
  errorStart = 0;
  errorLength = 0;
  bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  // An empty script returns false with error code 0. Callers must look at the code to tell
  // "nothing to run" from a script with an error.
  if (blank) return false;
  m_outsideModules = OutsideModules(text);
  try {
    CScriptCompiler(*this, text, out).Compile();
  } catch (const SError& e) {
    m_outsideModules.clear();
    // The tokens emitted before the error are discarded, so a failed compile never leaves half a
    // script in the output.
    out.Clean();
    errorCode = e.code;
    const CCharPositions chars(text);
    errorStart = chars.Position(e.start);
    errorLength = chars.Length(e.start, e.length);
    return false;
  }
  m_outsideModules.clear();
  // Byte positions of tokens become character positions.
  const CCharPositions chars(text);
  // Tokens of outside modules have offset 0 and length 0 and so end at position 1 with length 0,
  // marking nothing in the script.
  for (CToken& t : out.m_tokens) {
    std::size_t s = static_cast<std::size_t>(t.m_start);
    std::size_t l = static_cast<std::size_t>(t.m_length);
    t.m_start = chars.Position(s);
    t.m_length = chars.Length(s, l);
  }
  // Reached by a text that holds comments and no statement: it is not blank, yet it produces no
  // token, and is reported like an empty script.
  if (out.IsEmpty()) {
    errorCode = 0;
    return false;
  }
  return true;
}

// Compiles and returns a token that carries just the kind of the result. The kind is 0 when the
// type is unknown before the run or is none of the four listed; on failure the pointer is empty.
bool CNuvraLanguage::VerifyScript(const std::string& text, CPrecompiledScript& out, int& errorCode,
                                  int& errorPosition, int& errorLength, std::unique_ptr<CToken>& result) {
  result.reset();
  if (!Compile(text, 1, out, false, errorCode, errorPosition, errorLength)) return false;
  result = std::make_unique<CToken>();
  switch (out.m_resultType) {
    case CTokenRunValue::kNumber: result->m_kind = kTokNumber; break;
    case CTokenRunValue::kSet: result->m_kind = kTokSet; break;
    case CTokenRunValue::kString: result->m_kind = kTokString; break;
    case CTokenRunValue::kDate: result->m_kind = kTokDate; break;
    default: result->m_kind = 0;
  }
  return true;
}

// Checks the spelling alone, so a reserved word passes. TranslateScript asks IsRegisteredKeyword
// as well before it writes a name without delimiters.
bool CNuvraLanguage::IsValidKeyword(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return IsIdentChar(c); });
}

bool CNuvraLanguage::IsRegisteredKeyword(std::string_view name) {
  std::string low = Lower(name);
  return Keywords().count(low) || FindBuiltin(low) >= 0;
}

const char* CNuvraLanguage::TypeName(int valueType, bool set) {
  if (set) return valueType == CTokenRunValue::kString ? "stringarray" : valueType == CTokenRunValue::kNumber ? "numberarray" : "anything";
  switch (valueType) {
    case CTokenRunValue::kNumber: return "number";
    case CTokenRunValue::kString: return "string";
    case CTokenRunValue::kDate: return "date";
    default: return "anything";
  }
}

// Compares as unsigned characters because tolower is undefined for negative values other than EOF.
// Names that differ in case alone count as equal, so an ordered container with this comparison
// keeps one of them.
bool CNuvraLanguage::CStringCompareNoCaseLessThan::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// Gives the starting value for a declared type: 0, an empty text, date 0 or an empty set. Any
// other type name, "array" included, gives a default value.
CTokenRunValue CNuvraLanguage::SetValueFromObjectType(std::string_view declaredType) {
  const std::string t = Lower(declaredType);
  if (t == "number") return CTokenRunValue::Number(0);
  if (t == "string") return CTokenRunValue::String("");
  if (t == "date") return CTokenRunValue::Date(0);
  if (t == "set") return CTokenRunValue::Set({});
  return {};
}

const char* CNuvraLanguage::GetTypeFromParameter(std::string_view declaredType) {
  const CTokenRunValue v = SetValueFromObjectType(declaredType);
  // A declared set holds codes.
  return v.IsSet() ? TypeName(CTokenRunValue::kNumber, true) : TypeName(v.GetType(), false);
}

// Reads a name after optional blanks. The position moves only on success: from 3 in "Dim  abc," it
// returns "abc" and moves to 8. Otherwise the result is empty and the position stays, before the
// blanks.
std::string CNuvraLanguage::ExtractVariable(const std::string& text, std::size_t& position) {
  std::size_t p = position;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  auto first = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  if (p >= text.size() || !first(text[p])) return {};
  std::size_t e = p + 1;
  while (e < text.size() && (std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_')) ++e;
  position = e;
  return text.substr(p, e - p);
}

// Confirms that the question exists and returns the name as it was given. On failure neither
// output is changed.
bool CNuvraLanguage::TranslateQuestionName(std::string_view name, bool, std::string& out, int& index) const {
  SScriptQuestion q;
  if (!LookupQuestion(name, q)) return false;
  out = std::string(name);
  index = q.index;
  return true;
}

bool CNuvraLanguage::TranslateResponse(int, std::string_view response, bool, std::string& out, std::string&) const {
  out = std::string(response);
  return true;
}

namespace {

// The operators after which a set is read as a list of responses. Ordering signs are left out,
// since Comparison refuses sets there.
bool IsCompareWord(const SLex& l) {
  if (l.kind == kLOp) return l.text == "=" || l.text == "<>";
  if (l.kind != kLIdent) return false;
  static const std::set<std::string> words = {"has", "hasnone", "hasall", "hasallandnoother", "hasandnoother",
                                              "in", "isincludedin"};
  return words.count(Lower(l.text)) > 0;
}

// Names the script declares itself (variables, loop counters, functions and
// their parameters, modules, labels): a question of the same name is hidden.
std::set<std::string> DeclaredNames(const std::vector<SLex>& lex) {
  // One list for the whole text, without regard to scope: a name declared in one function also
  // hides the question of that name elsewhere in the script.
  std::set<std::string> names;
  for (std::size_t i = 0; i < lex.size(); ++i) {
    if (lex[i].kind != kLIdent) continue;
    const std::string w = Lower(lex[i].text);
    const bool lineStart = i == 0 || lex[i - 1].kind == kLNewline;
    if (lineStart && i + 1 < lex.size() && lex[i + 1].kind == kLColon) names.insert(w);
    if (i + 1 >= lex.size() || lex[i + 1].kind != kLIdent) {
      // ForSum("i", ...) declares i for its expression.
      if ((w == "forsum" || w == "formax" || w == "formin" || w == "forset") && i + 2 < lex.size() &&
          lex[i + 1].kind == kLLParen && lex[i + 2].kind == kLStr)
        names.insert(Lower(lex[i + 2].text));
      continue;
    }
    if (w == "for" || w == "module" || w == "goto") names.insert(Lower(lex[i + 1].text));
    if (w == "dim") {
      // In Dim a = Max(x, y), b the comma inside the parentheses is at depth 1 and announces no
      // name, so a and b are collected while x and y are not.
      int depth = 0;
      bool expectName = true;
      for (std::size_t k = i + 1; k < lex.size() && lex[k].kind != kLNewline && lex[k].kind != kLEnd; ++k) {
        const SLex& t = lex[k];
        if (t.kind == kLLParen || t.kind == kLLBracket) ++depth;
        else if (t.kind == kLRParen || t.kind == kLRBracket) --depth;
        else if (t.kind == kLComma && depth == 0) expectName = true;
        else if (t.kind == kLIdent && expectName && depth == 0) {
          names.insert(Lower(t.text));
          expectName = false;
        }
      }
    }
    if (w == "function") {
      names.insert(Lower(lex[i + 1].text));
      // A parameter is the name right after "(" or a comma. The words "as" and the type follow
      // another name, so they are passed over.
      bool expectName = false;
      for (std::size_t k = i + 2; k < lex.size() && lex[k].kind != kLNewline && lex[k].kind != kLEnd; ++k) {
        const SLex& t = lex[k];
        if (t.kind == kLLParen || t.kind == kLComma) expectName = true;
        else if (t.kind == kLIdent && expectName) {
          names.insert(Lower(t.text));
          expectName = false;
        } else {
          expectName = false;
        }
      }
    }
  }
  return names;
}

}  // namespace

bool CNuvraLanguage::TranslateScript(std::string& text, std::int16_t mode) {
  std::string error;
  return TranslateScript(text, mode, error);
}

// Rewrites question names and responses between the written and the stored form. The changes are
// gathered as edits and applied at the very end, so on any failure the text is still as it was
// passed in.
bool CNuvraLanguage::TranslateScript(std::string& text, std::int16_t mode, std::string& error) {
  std::vector<SLex> lex;
  try {
    lex = CLexer(text).Run();
  } catch (const SError& e) {
    error = ScriptErrorText(e.code);
    return false;
  }
  const bool toStored = mode == 1;
  const std::set<std::string> declared = DeclaredNames(lex);
  struct SEdit {
    std::size_t start, length;
    std::string text;
  };
  std::vector<SEdit> edits;
  // The question each lexeme names (-1 none), for the sets compared with it.
  std::vector<int> named(lex.size(), -1);
  auto fail = [&error](std::string why) {
    error = std::move(why);
    return false;
  };
  // Tells whether an identifier may be a question. Names after a dot are properties or members,
  // names after "as" are types, and names before "(" or ":" are calls or labels. Looking at i + 1
  // is possible because the last lexeme is kLEnd, not a name.
  auto isBareName = [&](std::size_t i) {
    const SLex& l = lex[i];
    if (l.kind != kLIdent) return false;
    const std::string low = Lower(l.text);
    if (declared.count(low) || Keywords().count(low) || FindBuiltin(low) >= 0) return false;
    if (i > 0 && (lex[i - 1].kind == kLDot || (lex[i - 1].kind == kLIdent && Lower(lex[i - 1].text) == "as")))
      return false;
    if (lex[i + 1].kind == kLLParen || lex[i + 1].kind == kLColon) return false;
    return true;
  };
  for (std::size_t i = 0; i < lex.size(); ++i) {
    const SLex& l = lex[i];
    if (l.kind == kLQuestion) {
      // ??Q|Loop=item|...??: the question, then each loop and its item.
      std::string out;
      std::size_t p = 0;
      int index = -1;
      // The first part is the question, further parts are loop=item. The test is "<=", so an empty
      // text still goes through once and is reported as an unknown question.
      while (p <= l.text.size()) {
        const std::size_t bar = std::min(l.text.find('|', p), l.text.size());
        const std::string part = l.text.substr(p, bar - p);
        if (p == 0) {
          std::string name;
          if (!TranslateQuestionName(part, toStored, name, index))
            return fail("unknown question \"" + part + "\" at character " + std::to_string(l.start + 1));
          out += name;
        } else {
          const std::size_t eq = part.find('=');
          std::string loopName;
          int loop = -1;
          if (eq == std::string::npos || !TranslateQuestionName(part.substr(0, eq), toStored, loopName, loop))
            return fail("unknown loop in \"" + l.text + "\" at character " + std::to_string(l.start + 1));
          std::string item;
          std::string why;
          const std::string given = part.substr(eq + 1);
          if (!TranslateResponse(loop, given, toStored, item, why)) return fail(why);
          out += "|" + loopName + "=" + item;
        }
        if (bar == l.text.size()) break;
        p = bar + 1;
      }
      named[i] = l.form == 0 || l.form == 3 ? index : -1;
      const std::size_t marker = l.form == 3 ? 1 : 2;
      if (out != l.text) edits.push_back({l.start + marker, l.text.size(), out});
    } else if (isBareName(i)) {
      std::string name;
      int index = -1;
      // An unknown plain name is left alone, but an @ name is by definition a question id, so
      // failing to find it is an error.
      if (!TranslateQuestionName(l.text, toStored, name, index)) {
        if (l.form == 4) return fail("no question has the id " + l.text.substr(1));
        continue;  // a name of a module or of the host, not a question
      }
      named[i] = index;
      // Bare in both forms only when the question's shortcut can stand bare
      // here; otherwise both forms delimit it.
      std::string shortcut, stored;
      int unused = -1;
      const bool bare = TranslateQuestionName(l.text, false, shortcut, unused) && IsValidKeyword(shortcut) &&
                        !IsRegisteredKeyword(shortcut) && !declared.count(Lower(shortcut));
      std::string written;
      if (!bare) written = "??" + name + "??";
      else if (name.size() > 1 && name[0] == '#') written = "@" + name.substr(1);
      else written = name;
      if (written != text.substr(l.start, l.length)) edits.push_back({l.start, l.length, written});
    } else if (l.kind == kLStr && i >= 2 && lex[i - 1].kind == kLLParen && lex[i - 2].kind == kLIdent &&
               (Lower(lex[i - 2].text) == "responsecount" || Lower(lex[i - 2].text) == "responsetext")) {
      // A shortcut given as text to a function.
      std::string name;
      int index = -1;
      // An unknown name is no error here, since the text may be something else. The edit starts
      // one past the opening quote, and its length fits the source because this lexer does not run
      // in the in-line mode that joins doubled quotes.
      if (TranslateQuestionName(l.text, toStored, name, index) && name != l.text)
        edits.push_back({l.start + 1, l.text.size(), name});
    }
  }
  // A set compared with a question holds its responses.
  auto questionBefore = [&](std::size_t op) -> int {
    if (op >= 1 && named[op - 1] >= 0) return named[op - 1];
    if (op >= 3 && lex[op - 1].kind == kLIdent && Lower(lex[op - 1].text) == "value" && lex[op - 2].kind == kLDot)
      return named[op - 3];
    return -1;
  };
  auto at = [&lex](std::size_t k) -> const SLex& { return k < lex.size() ? lex[k] : lex.back(); };
  auto namedAt = [&named](std::size_t k) { return k < named.size() ? named[k] : -1; };
  for (std::size_t i = 0; i < lex.size(); ++i) {
    if (lex[i].kind != kLSet) continue;
    // The left side is tried first. Sets that are compared with no question keep their codes
    // unchanged.
    int question = -1;
    if (i >= 1 && IsCompareWord(lex[i - 1])) question = questionBefore(i - 1);
    // {..} In ??Q?? or {..} In ^Q^.Value, but not another property of the object.
    if (question < 0 && IsCompareWord(at(i + 1)) && namedAt(i + 2) >= 0) {
      const bool property = at(i + 3).kind == kLDot;
      const bool value = property && at(i + 4).kind == kLIdent && Lower(at(i + 4).text) == "value";
      if (!property || value) question = namedAt(i + 2);
    }
    if (question < 0) continue;
    // Each item keeps its blanks; NR, NI and Autre stay as they are.
    const std::string& body = lex[i].text;
    std::size_t p = 0;
    while (p <= body.size()) {
      const std::size_t semi = std::min(body.find(';', p), body.size());
      // Blanks around an item are left out of the edit. With the set at offset 10 and the body "1;
      // 2", the second item has a = 3, so its edit starts at 10 + 1 + 3 = 14, the place of the 2.
      std::size_t a = p, b = semi;
      while (a < b && (body[a] == ' ' || body[a] == '\t')) ++a;
      while (b > a && (body[b - 1] == ' ' || body[b - 1] == '\t')) --b;
      const std::string item = body.substr(a, b - a);
      const std::string low = Lower(item);
      if (!item.empty() && low != "nr" && low != "ni" && low != "autre") {
        std::string out, why;
        if (!TranslateResponse(question, item, toStored, out, why)) return fail(why);
        if (out != item) edits.push_back({lex[i].start + 1 + a, item.size(), out});
      }
      if (semi == body.size()) break;
      p = semi + 1;
    }
  }
  // Applied from the end of the text to its start, so an edit that changes the length does not
  // shift the places still to be edited. Edits do not overlap, as they belong to different lexemes
  // or set items.
  std::sort(edits.begin(), edits.end(), [](const SEdit& x, const SEdit& y) { return x.start > y.start; });
  for (const SEdit& e : edits) text.replace(e.start, e.length, e.text);
  error.clear();
  return true;
}

bool CNuvraLanguage::ColorizeScript(const std::string& text, ColorSink sink, void* context) {
  std::vector<SLex> lex;
  try {
    // The whole text is read before the first call of the sink, so a script that cannot be
    // tokenized returns false without having coloured a part of it.
    lex = CLexer(text).Run();
  } catch (const SError&) {
    return false;
  }
  const CCharPositions chars(text);
  for (const SLex& l : lex) {
    int kind = 0;
    switch (l.kind) {
      case kLNum: kind = 3; break;
      case kLStr: kind = 7; break;
      case kLDate: kind = 10; break;
      case kLSet: kind = 8; break;
      case kLQuestion: kind = 4; break;
      case kLOp: kind = 1; break;
      case kLIdent: {
        std::string low = Lower(l.text);
        int b = FindBuiltin(low);
        // The table of built-ins is asked before the keyword list, so a word found in both takes
        // its colour from the table. Other names share one kind, whether variable or question.
        if (b >= 0) kind = ScriptBuiltins()[static_cast<std::size_t>(b)].kind == SBuiltin::kOperator ? 1 : 9;
        else if (Keywords().count(low)) kind = 16;
        else kind = 18;
        break;
      }
      default: continue;
    }
    // Positions are handed out from 0 here, unlike the 1-based positions of tokens and errors.
    // Line breaks, brackets and commas are not reported, nor are comments, which the lexer drops.
    if (sink) sink(context, kind, chars.Position(l.start) - 1, chars.Length(l.start, l.length));
  }
  return true;
}
