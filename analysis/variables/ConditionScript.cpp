/*
 * Compiles a condition written as text and evaluates it once for each interview, giving one result
 * text per interview. CompileAndRunScript leads the way: TokenizeScript turns the text into nodes,
 * ParseScript checks types and lists the nodes in evaluation order, and RunScript reads the
 * answers and walks that list. The same nodes serve all three stages: as tokens, as operations
 * whose arguments are indexes into the list, and as holders of the current interview's value. An
 * operand stands before the operation that uses it, so one forward pass is enough. Errors carry a
 * code with a position and length counted in characters.
 */
#include "analysis/variables/ConditionScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/StaticTools.h"

namespace zizuzoz {

namespace {

// Marker for an answer that SUM and AVG leave out and CVDKNA turns into 0. It is compared by exact
// equality, so the data must hold this very double.
constexpr double kDontKnow = -999999.99;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Changes ASCII letters alone and leaves the bytes of accented characters as they are, whatever
// the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Character positions of byte offsets, for offsets met in increasing order.
class CCharCounter {
 public:
  explicit CCharCounter(std::string_view text) : m_text(text) {}
  std::int32_t At(std::size_t byte) {
    // An offset before the last one restarts the count at the beginning: the answer stays right
    // and costs a second scan.
    if (byte < m_byte) m_byte = 0, m_chars = 0;
    for (; m_byte < byte && m_byte < m_text.size(); ++m_byte)
      if ((static_cast<unsigned char>(m_text[m_byte]) & 0xC0) != 0x80) ++m_chars;
    return m_chars;
  }
  // 1-based position of `begin` and the characters of [begin, end).
  void Span(std::size_t begin, std::size_t end, std::int32_t& position, std::int32_t& length) {
    // The start is counted before the end so that the counter moves forward. In "é=1" the sign is
    // byte 2 to 3: At(2) is 1 and At(3) is 2, which gives position 2 and length 1.
    std::int32_t first = At(begin);
    length = At(end) - first;
    position = first + 1;
  }

 private:
  std::string_view m_text;
  std::size_t m_byte = 0;
  std::int32_t m_chars = 0;
};

// The code is a double because it is copied into a node's m_code, which also holds the value of
// number literals; TRUE is simply the number 1. In the table below, a word that begins another
// must come after it: WEEKDAYASSTRING before WEEKDAY, INTERSECTION before INT, and INT before IN.
struct SKeyword {
  const char* word;
  std::int32_t kind;
  double code;
};

// Tried in this order; the first whose letters match wins.
const SKeyword kKeywords[] = {
    {"YEAR", kTokFunction, kFnYear},
    {"WEEKDAYASSTRING", kTokFunction, kFnWeekdayAsString},
    {"WEEKDAY", kTokFunction, kFnWeekday},
    {"VRAI", kTokNumber, 1},
    {"VAL", kTokFunction, kFnVal},
    {"UNION", kTokOperator, 0},
    {"TRUE", kTokNumber, 1},
    {"TAILLE", kTokFunction, kFnSize},
    {"SUM", kTokFunction, kFnSum},
    {"SOMME", kTokFunction, kFnSum},
    {"SIZE", kTokFunction, kFnSize},
    {"SECONDE", kTokFunction, kFnSecond},
    {"SECOND", kTokFunction, kFnSecond},
    {"OU", kTokLogic, 1},
    {"OR", kTokLogic, 1},
    {"ON", kTokFunction, kFnOn},
    {"NOT", kTokFunction, kFnNot},
    {"NON", kTokFunction, kFnNot},
    {"MOY", kTokFunction, kFnAvg},
    {"MONTHASSTRING", kTokFunction, kFnMonthAsString},
    {"MONTH", kTokFunction, kFnMonth},
    {"MOIS", kTokFunction, kFnMonth},
    {"MOD", kTokOperator, 5},
    {"MINUTE", kTokFunction, kFnMinute},
    {"LEN", kTokFunction, kFnLen},
    {"JOUR", kTokFunction, kFnDay},
    {"ISINCLUDEDIN", kTokComparison, 2},
    {"ISEMAIL", kTokFunction, kFnIsEmail},
    {"ISDATE", kTokFunction, kFnIsDate},
    {"INTERSECTION", kTokOperator, 4},
    {"INT", kTokFunction, kFnInt},
    {"IN", kTokComparison, 2},
    {"HOUR", kTokFunction, kFnHour},
    {"HEURE", kTokFunction, kFnHour},
    {"GETPARAMETER", kTokFunction, kFnGetParameter},
    {"FORMAT", kTokFunction, kFnFormat},
    {"FAUX", kTokNumber, 0},
    {"FALSE", kTokNumber, 0},
    {"ET", kTokLogic, 0},
    {"ESTINCLUSDANS", kTokComparison, 2},
    {"ESTEMAIL", kTokFunction, kFnIsEmail},
    {"ESTDATE", kTokFunction, kFnIsDate},
    {"ENTIER", kTokFunction, kFnInt},
    {"DAY", kTokFunction, kFnDay},
    {"CVNRNI", kTokFunction, kFnCvDkNa},
    {"CVDKNA", kTokFunction, kFnCvDkNa},
    {"AVG", kTokFunction, kFnAvg},
    {"ANNEE", kTokFunction, kFnYear},
    {"AND", kTokLogic, 0},
};

// Compares the word's own letters and asks nothing of what follows, so NOT1 reads as NOT and then
// 1. `word` must be in capitals, and `at` must not lie beyond the text or the subtraction would
// wrap round.
bool MatchesAt(std::string_view text, std::size_t at, const char* word) {
  std::size_t n = std::strlen(word);
  if (text.size() - at < n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (Upper(text[at + k]) != word[k]) return false;
  return true;
}

// "hh:mm[:ss]" as a fraction of a day.
bool ParseTimeText(std::string_view text, double& value) {
  std::size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
  if (begin == std::string_view::npos) return false;
  text = text.substr(begin, end - begin + 1);
  // Seconds that are not given stay 0.
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t at = 0;
  while (count < 3) {
    std::size_t digits = 0;
    int v = 0;
    // At most two digits a part; a third one then fails the test for the colon.
    while (at < text.size() && IsDigit(text[at]) && digits < 2)
      v = v * 10 + (text[at++] - '0'), ++digits;
    if (digits == 0) return false;
    parts[count++] = v;
    if (at == text.size()) break;
    if (text[at++] != ':') return false;
  }
  // Refuses a lone hour and anything left over after the third part. A text ending in a colon has
  // already failed above, for want of digits.
  if (at != text.size() || count < 2) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  // 12:30 is 45000 seconds, and 45000 / 86400 = 0.5208.
  value = (parts[0] * 3600 + parts[1] * 60 + parts[2]) / 86400.0;
  return true;
}

// The elements of a set literal's content, or false for error 12.
bool ReadSetContent(std::string_view content, std::string& normalised) {
  std::size_t count = 0;
  std::size_t start = 0;
  normalised.clear();
  // Writes the elements back as single numbers: "1;3 TO 5" becomes "1;3;4;5", the form that Run
  // splits at the semicolons.
  auto add = [&](long v) {
    if (!normalised.empty()) normalised += ';';
    normalised += std::to_string(v);
  };
  while (true) {
    std::size_t end = content.find(';', start);
    std::string element(content.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // Capitals let "to" be found as well as "TO".
    for (char& c : element) c = Upper(c);
    std::size_t to = element.find("TO");
    if (to == std::string::npos) {
      long v = 0;
      if (!CStaticTools::EstLong(element, v) || v < 1) return false;
      if (++count > kScriptMaxSetElements) return false;
      add(v);
    } else {
      long a = 0, b = 0;
      if (!CStaticTools::EstLong(std::string_view(element).substr(0, to), a) ||
          !CStaticTools::EstLong(std::string_view(element).substr(to + 2), b) || b < a)
        return false;
      // The size of the range is held against the room left before any of it is written, so a huge
      // range costs nothing.
      if (static_cast<unsigned long long>(b - a) + 1 > kScriptMaxSetElements - count) return false;
      count += static_cast<std::size_t>(b - a) + 1;
      // The end is tested after adding, so v is not raised past b, which would overflow if b were
      // the largest long.
      for (long v = a;; ++v) {
        add(v);
        if (v == b) break;
      }
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace

// Copies what the node is and its value, but not m_codeIndex and m_arguments: those are places in
// one program's code list and would mean nothing in another.
CScriptNode::CScriptNode(const CScriptNode& other)
    : m_kind(other.m_kind),
      m_code(other.m_code),
      m_text(other.m_text),
      m_position(other.m_position),
      m_length(other.m_length),
      m_setDepth(other.m_setDepth),
      m_valueType(other.m_valueType),
      m_number(other.m_number),
      m_valueText(other.m_valueText),
      m_elements(other.m_elements) {}

// The target keeps its own m_codeIndex and m_arguments, as these tie it to the program it belongs
// to.
CScriptNode& CScriptNode::operator=(const CScriptNode& other) {
  if (this == &other) return *this;
  m_kind = other.m_kind;
  m_code = other.m_code;
  m_text = other.m_text;
  m_position = other.m_position;
  m_length = other.m_length;
  m_setDepth = other.m_setDepth;
  m_valueType = other.m_valueType;
  m_number = other.m_number;
  m_valueText = other.m_valueText;
  m_elements = other.m_elements;
  return *this;
}

// Follows the same rule as CCharCounter, so lengths from both agree: "Café" has five bytes in
// UTF-8 and counts as four characters.
std::int32_t CountCharacters(std::string_view text) {
  std::int32_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Appends one node per token and reports the first error met. Most errors end the reading at once;
// an unknown character is noted and the reading goes on, but the result is then false whatever
// follows. The tokens already added stay in the list after a failure. The study is needed here
// because question names and response numbers are checked while reading.
bool TokenizeScript(std::string_view text, ScriptNodes& tokens, SScriptError& error,
                    const IScriptStudy& study) {
  CCharCounter chars(text);
  bool recorded = false;
  // Just the first failure is written; a later one finds `recorded` set and changes nothing.
  auto fail = [&](std::int32_t code, std::size_t begin, std::size_t end) {
    if (recorded) return;
    recorded = true;
    error.code = code;
    chars.Span(begin, end, error.position, error.length);
  };
  auto add = [&](std::int32_t kind, double code, std::size_t begin,
                 std::size_t end) -> CScriptNode& {
    auto node = std::make_unique<CScriptNode>();
    node->m_kind = kind;
    node->m_code = code;
    chars.Span(begin, end, node->m_position, node->m_length);
    tokens.push_back(std::move(node));
    return *tokens.back();
  };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    char c = text[i];
    switch (c) {
      case ' ':
      case '\t':
      case '\r':
      case '\n':
        ++i;
        continue;
      // For brackets and indexes, code 0 opens and code 1 closes; the parser's matching relies on
      // it.
      case '(':
        add(kTokBracket, 0, i, i + 1), ++i;
        continue;
      case ')':
        add(kTokBracket, 1, i, i + 1), ++i;
        continue;
      case '[':
        add(kTokIndex, 0, i, i + 1), ++i;
        continue;
      case ']':
        add(kTokIndex, 1, i, i + 1), ++i;
        continue;
      case ',':
        add(kTokSeparator, 0, i, i + 1), ++i;
        continue;
      // Operator codes are 0 for +, 1 for -, 2 for *, 3 for /, 4 for | and 5 for MOD. UNION and
      // INTERSECTION share 0 and 4. The parser and the runner both switch on these numbers.
      case '+':
        add(kTokOperator, 0, i, i + 1), ++i;
        continue;
      case '*':
        add(kTokOperator, 2, i, i + 1), ++i;
        continue;
      case '/':
        add(kTokOperator, 3, i, i + 1), ++i;
        continue;
      case '|':
        add(kTokOperator, 4, i, i + 1), ++i;
        continue;
      case '=':
        add(kTokComparison, 0, i, i + 1), ++i;
        continue;
      // Comparison codes are 0 for =, 1 for <>, 2 for <, 3 for <=, 4 for > and 5 for >=. IN has
      // the code of <, because on sets that means inclusion. The two-character signs are tried
      // first, or <= would be read as < and =.
      case '<':
        if (i + 1 < n && text[i + 1] == '=')
          add(kTokComparison, 3, i, i + 2), i += 2;
        else if (i + 1 < n && text[i + 1] == '>')
          add(kTokComparison, 1, i, i + 2), i += 2;
        else
          add(kTokComparison, 2, i, i + 1), ++i;
        continue;
      case '>':
        if (i + 1 < n && text[i + 1] == '=')
          add(kTokComparison, 5, i, i + 2), i += 2;
        else
          add(kTokComparison, 4, i, i + 1), ++i;
        continue;
      default:
        break;
    }
    // A minus right before a digit belongs to the number, even after an operand: "5-3" gives the
    // tokens 5 and -3, and the parser makes a subtraction of them. With a space, as in "5 - 3",
    // the minus is an operator here.
    if (c == '-' && !(i + 1 < n && IsDigit(text[i + 1]))) {
      add(kTokOperator, 1, i, i + 1), ++i;
      continue;
    }
    if (c == '-' || IsDigit(c) || c == '.') {
      std::size_t end = i + 1;
      while (end < n && (IsDigit(text[end]) || text[end] == '.')) ++end;
      double value = 0;
      if (!CStaticTools::EstDouble(text.substr(i, end - i), value, true)) {
        fail(1, i, end);
        return false;
      }
      add(kTokNumber, value, i, end);
      i = end;
      continue;
    }
    if (c == '"') {
      // The next quote ends the text; there is no way of writing a quote inside it.
      std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) {
        fail(10, i, i + 1);
        return false;
      }
      add(kTokText, 0, i, close + 1).m_text = std::string(text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (c == '#' || c == '&') {
      // Both marks give the same kind of token. A date between # signs must be a whole day number,
      // and a time between & signs is the fraction of a day from ParseTimeText. Errors point at
      // the opening mark.
      bool date = c == '#';
      std::size_t close = text.find(c, i + 1);
      if (close == std::string_view::npos) {
        fail(date ? 6 : 8, i, i + 1);
        return false;
      }
      std::string_view content = text.substr(i + 1, close - i - 1);
      double value = 0;
      bool ok = date ? nuvdate::ParseDateText(content, study.GetDateLanguage(), value) &&
                           value == std::floor(value)
                     : ParseTimeText(content, value);
      if (!ok) {
        fail(date ? 7 : 9, i, i + 1);
        return false;
      }
      add(kTokDate, value, i, close + 1);
      i = close + 1;
      continue;
    }
    if (c == '{') {
      std::size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) {
        fail(11, i, i + 1);
        return false;
      }
      std::string normalised;
      if (!ReadSetContent(text.substr(i + 1, close - i - 1), normalised)) {
        fail(12, i, close + 1);
        return false;
      }
      add(kTokSet, 0, i, close + 1).m_text = std::move(normalised);
      i = close + 1;
      continue;
    }
    if (c == '?') {
      if (!(i + 1 < n && text[i + 1] == '?')) {
        fail(2, i, i + 1);
        return false;
      }
      std::size_t close = text.find("??", i + 2);
      if (close == std::string_view::npos) {
        fail(3, i, i + 2);
        return false;
      }
      if (close + 2 < n && text[close + 2] == '?') ++close;
      std::string_view name = text.substr(i + 2, close - i - 2);
      std::size_t end = close + 2;
      int index = -1;
      // The last colon separates a response number from the question, so names may hold colons
      // themselves. If the part before it is no known question, the whole name is tried instead.
      std::size_t colon = name.rfind(':');
      if (colon != std::string_view::npos && study.FindQuestion(name.substr(0, colon), index)) {
        long r = CStaticTools::ToLong(name.substr(colon + 1));
        if (!study.IsClosed(index)) {
          fail(126, i, end);
          return false;
        }
        if (r < 1 || r > study.GetResponseCount(index)) {
          fail(127, i, end);
          return false;
        }
        add(kTokResponse, index, i, end).m_text = std::to_string(r);
      } else if (study.FindQuestion(name, index)) {
        add(kTokQuestion, index, i, end);
      } else {
        fail(4, i, end);
        return false;
      }
      i = end;
      continue;
    }
    const SKeyword* found = nullptr;
    for (const SKeyword& k : kKeywords)
      if (MatchesAt(text, i, k.word)) {
        found = &k;
        break;
      }
    if (found) {
      std::size_t end = i + std::strlen(found->word);
      add(found->kind, found->code, i, end);
      i = end;
      continue;
    }
    // The offending word is passed over so that the rest is read, but the result is already a
    // failure.
    fail(13, i, i + 1);
    // Skip the whole byte sequence of the character, then the letters after it.
    ++i;
    while (i < n && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    while (i < n && IsLetter(text[i])) ++i;
  }
  return !recorded;
}

// ---- Parser ---------------------------------------------------------------

namespace {

// Numbered from the tightest binding to the loosest; ReduceUpTo walks the slots in this order.
enum ESlot { kSlotMultiplicative = 0, kSlotAdditive = 1, kSlotComparison = 2, kSlotLogic = 3 };

// Precedence parser that keeps at most one waiting operator per strength instead of a tree. It
// gives each token's node a type and appends it to the program's code once its operands are there.
// Every bracket or index group is parsed by a call of its own, with its own SLevel and value
// stack, so operators inside cannot reach values outside. The nodes belong to the program; the
// parser holds plain pointers to them.
class CParser {
 public:
  CParser(SScriptCode& program, SScriptError& error, const IScriptStudy& study)
      : m_program(program), m_error(error), m_study(study) {}

  bool Run() {
    // Match comes first, as Parse works on the token list and the partner table it fills.
    Match();
    return Parse(0, m_tokens.size(), m_program.stack, 0);
  }

 private:
  // What waits at one nesting level. One operator per slot is enough, because a slot is reduced
  // before a new operator goes into it; `function` is a function still waiting for its operand.
  struct SLevel {
    CScriptNode* slots[4] = {nullptr, nullptr, nullptr, nullptr};
    CScriptNode* function = nullptr;
  };

  bool Fail(std::int32_t code, const CScriptNode& at) {
    m_error.code = code;
    m_error.position = at.m_position;
    m_error.length = at.m_length;
    return false;
  }

  // Brackets and indexes matched in one pass; -1 when unmatched.
  void Match() {
    for (auto& t : m_program.nodes) m_tokens.push_back(t.get());
    m_match.assign(m_tokens.size(), -1);
    // Brackets and indexes are paired on separate stacks, so a crossed pair as in "(1[2)]" does
    // match here; Parse refuses it because the partner lies beyond the end of the group.
    std::vector<std::size_t> open[2];
    for (std::size_t k = 0; k < m_tokens.size(); ++k) {
      const CScriptNode& t = *m_tokens[k];
      if (t.m_kind != kTokBracket && t.m_kind != kTokIndex) continue;
      auto& stack = open[t.m_kind == kTokIndex];
      if (t.m_code == 0) {
        stack.push_back(k);
      } else if (!stack.empty()) {
        m_match[stack.back()] = static_cast<std::ptrdiff_t>(k);
        stack.pop_back();
      }
    }
  }

  // Appending here fixes the order of evaluation: operands are emitted before the operation, so an
  // argument's index is smaller than that of its user.
  void Emit(CScriptNode* item, std::vector<CScriptNode*>& stack) {
    item->m_codeIndex = static_cast<std::int32_t>(m_program.code.size());
    m_program.code.push_back(item);
    stack.push_back(item);
  }

  static void SetType(CScriptNode* item, std::int32_t type, std::int16_t depth) {
    item->m_valueType = type;
    item->m_setDepth = depth;
  }

  bool ReduceSlot(SLevel& level, int slot, std::vector<CScriptNode*>& stack) {
    CScriptNode* op = level.slots[slot];
    if (!op) return true;
    level.slots[slot] = nullptr;
    // Reached when an operand is absent, as at the end of "1 +", where the stack holds one value.
    if (stack.size() < 2) return Fail(109, *op);
    // The right operand was pushed last and comes off first; swapping the two would turn round
    // subtraction and division.
    CScriptNode* right = stack.back();
    stack.pop_back();
    CScriptNode* left = stack.back();
    stack.pop_back();
    op->m_arguments = {left->m_codeIndex, right->m_codeIndex};
    if (!TypeOperator(op, *left, *right)) return false;
    Emit(op, stack);
    return true;
  }

  // Reduces the tightest slot first, so "1 + 2 * 3" does the product and then the sum. As an
  // operator's own slot is included before it is stored, equal strengths run from left to right:
  // "8 - 3 - 2" is (8 - 3) - 2 = 3.
  bool ReduceUpTo(SLevel& level, int last, std::vector<CScriptNode*>& stack) {
    for (int s = 0; s <= last; ++s)
      if (!ReduceSlot(level, s, stack)) return false;
    return true;
  }

  bool TypeOperator(CScriptNode* op, const CScriptNode& l, const CScriptNode& r) {
    if (op->m_kind == kTokComparison) {
      // A set may be compared with a set or with a single number. Without a set, both sides must
      // have the same type.
      bool ok = l.m_setDepth <= 1 && r.m_setDepth <= 1 &&
                ((l.m_setDepth == 1 || r.m_setDepth == 1)
                     ? l.m_valueType == kScriptNumber && r.m_valueType == kScriptNumber
                     : l.m_valueType == r.m_valueType);
      if (!ok) return Fail(119, *op);
      SetType(op, kScriptNumber, 0);
      return true;
    }
    if (op->m_kind == kTokLogic) {
      if (!l.IsSingle(kScriptNumber) || !r.IsSingle(kScriptNumber)) return Fail(120, *op);
      SetType(op, kScriptNumber, 0);
      return true;
    }
    // Error numbers by operator code, in the order + - * / | MOD.
    static const std::int32_t kErrors[] = {113, 114, 116, 117, 115, 118};
    int code = static_cast<int>(op->m_code);
    std::int32_t failure = kErrors[code];
    // One text operand is enough to give the result the type text, whatever the operator. When
    // run, + joins the two, and the other operators leave the node without a value.
    if (l.IsSingle(kScriptText) || r.IsSingle(kScriptText)) {
      SetType(op, kScriptText, 0);
      return true;
    }
    if (l.m_setDepth >= 2 || r.m_setDepth >= 2) return Fail(failure, *op);
    bool set = l.m_setDepth == 1 || r.m_setDepth == 1;
    bool numbers = l.m_valueType == kScriptNumber && r.m_valueType == kScriptNumber;
    bool dl = l.m_valueType == kScriptDate, dr = r.m_valueType == kScriptDate;
    // With a set on either side, +, - and | mean union, difference and intersection, and both
    // sides must hold numbers. The other operators refuse sets.
    if (code == 0 || code == 1 || code == 4) {
      if (set) {
        if (!numbers) return Fail(failure, *op);
        SetType(op, kScriptNumber, 1);
        return true;
      }
    } else if (set) {
      return Fail(failure, *op);
    }
    switch (code) {
      case 0:
        if (numbers) return SetType(op, kScriptNumber, 0), true;
        // A number of days may be added to a date on either side; two dates cannot be added.
        if ((dl && r.m_valueType == kScriptNumber) || (dr && l.m_valueType == kScriptNumber))
          return SetType(op, kScriptDate, 0), true;
        break;
      case 1:
        if (numbers || (dl && dr)) return SetType(op, kScriptNumber, 0), true;
        if (dl && r.m_valueType == kScriptNumber) return SetType(op, kScriptDate, 0), true;
        // A number minus a date compiles; it has no value when run.
        if (l.m_valueType == kScriptNumber && dr) return SetType(op, kScriptNumber, 0), true;
        break;
      // An intersection without any set ends as a failure.
      case 4:
        break;
      default:
        if (numbers) return SetType(op, kScriptNumber, 0), true;
        break;
    }
    return Fail(failure, *op);
  }

  // Called as soon as an operand is complete, so a function binds tighter than any operator: "NOT
  // 1 = 2" is (NOT 1) = 2. For a bracket, Group calls it with the group's own stack, where the
  // list functions find all their entries.
  bool ApplyFunction(SLevel& level, std::vector<CScriptNode*>& stack) {
    CScriptNode* fn = level.function;
    if (!fn) return true;
    level.function = nullptr;
    if (stack.empty()) return Fail(109, *fn);
    int code = static_cast<int>(fn->m_code);
    if (code == kFnGetParameter || code == kFnOn || code == kFnFormat)
      return ApplyListFunction(fn, code, stack);
    // One value is taken. With LEN ("a", "b") the first text and the separator stay on the group's
    // stack, and Group then refuses it with error 104.
    CScriptNode* a = stack.back();
    stack.pop_back();
    fn->m_arguments = {a->m_codeIndex};
    switch (code) {
      case kFnSize:
        SetType(fn, kScriptNumber, 0);
        break;
      case kFnNot:
      case kFnInt:
      case kFnCvDkNa:
        if (!a->IsSingle(kScriptNumber)) return Fail(110, *fn);
        SetType(fn, kScriptNumber, 0);
        break;
      case kFnIsDate:
      case kFnIsEmail:
      case kFnLen:
      case kFnVal:
        if (!a->IsSingle(kScriptText)) return Fail(111, *fn);
        SetType(fn, kScriptNumber, 0);
        break;
      case kFnWeekdayAsString:
      case kFnMonthAsString:
        if (!a->IsSingle(kScriptDate)) return Fail(112, *fn);
        SetType(fn, kScriptText, 0);
        break;
      case kFnSum:
      case kFnAvg:
        // The depth is not asked for, so a single number is taken like a set of one.
        if (a->m_valueType != kScriptNumber) return Fail(110, *fn);
        SetType(fn, kScriptNumber, 0);
        break;
      default:  // the parts of a date
        if (!a->IsSingle(kScriptDate)) return Fail(112, *fn);
        SetType(fn, kScriptNumber, 0);
        break;
    }
    Emit(fn, stack);
    return true;
  }

  // GETPARAMETER (t, n), FORMAT (x, d) and ON (n, c1, ..., ck) take every entry.
  bool ApplyListFunction(CScriptNode* fn, int code, std::vector<CScriptNode*>& stack) {
    // Takes the whole stack. In a well-formed list the values stand at even places and the
    // separators at odd ones.
    std::vector<CScriptNode*> e(stack.begin(), stack.end());
    stack.clear();
    auto separator = [](const CScriptNode* x) { return x->m_kind == kTokSeparator; };
    if (e.size() < 2) return Fail(124, *fn);
    if (code == kFnOn) {
      if (e.size() < 3) return Fail(124, *fn);
      const CScriptNode* last = e.back();
      // Walks back from the last choice, two entries at a time. For ON (n, a, b) there are five
      // entries: k = 4 checks the separator at 3 and compares a with b, then k = 2 checks the
      // separator at 1 and that n is a number.
      for (std::size_t k = e.size() - 1; k >= 2; k -= 2) {
        if (!separator(e[k - 1])) return Fail(124, *e[k - 1]);
        const CScriptNode* entry = e[k - 2];
        if (separator(entry)) return Fail(124, *entry);
        if (k - 2 == 0) {
          if (entry->m_valueType != kScriptNumber) return Fail(110, *entry);
        } else if (entry->m_valueType != last->m_valueType ||
                   entry->m_setDepth != last->m_setDepth) {
          return Fail(125, *entry);
        }
        if (k == 2) break;
      }
      if (e.size() % 2 == 0) return Fail(124, *fn);
      fn->m_arguments.clear();
      // Separators do not become arguments. They remain in the code list, where Step does nothing
      // for them.
      for (std::size_t k = 0; k < e.size(); k += 2) fn->m_arguments.push_back(e[k]->m_codeIndex);
      SetType(fn, last->m_valueType, last->m_setDepth);
      Emit(fn, stack);
      return true;
    }
    CScriptNode* second = e.back();
    if (second->m_valueType != kScriptNumber || separator(second)) return Fail(110, *second);
    if (!separator(e[e.size() - 2])) return Fail(124, *e[e.size() - 2]);
    if (e.size() != 3) return Fail(124, *fn);
    CScriptNode* first = e[0];
    if (code == kFnGetParameter) {
      if (first->m_valueType != kScriptText) return Fail(111, *first);
    } else if (first->m_valueType != kScriptNumber) {
      return Fail(110, *first);
    }
    fn->m_arguments = {first->m_codeIndex, second->m_codeIndex};
    SetType(fn, code == kFnGetParameter ? kScriptNumber : kScriptText, 0);
    Emit(fn, stack);
    return true;
  }

  // A bracket or index group: the inner tokens give exactly one value.
  bool Group(std::size_t at, std::size_t close, SLevel* outer, std::vector<CScriptNode*>& stack,
             int depth) {
    CScriptNode* open = m_tokens[at];
    // Parse and Group call each other once per nesting level, so this limit also bounds the depth
    // of the call stack.
    if (depth + 1 > kScriptMaxDepth) return Fail(kScriptErrorNesting, *open);
    std::vector<CScriptNode*> inner;
    if (!Parse(at + 1, close, inner, depth + 1)) return false;
    // The function in front of the bracket is applied before the values are counted, because a
    // list function turns several entries into one.
    if (outer && !ApplyFunction(*outer, inner)) return false;
    if (inner.size() != 1) return Fail(104, *open);
    stack.push_back(inner.front());
    return true;
  }

  // Alternates between two states: `operand` is true while a value is expected and false once one
  // is there. "2 + 3 * 4" emits 2, 3 and 4, then * and + at the end of the range, and leaves one
  // value on the stack. The range excludes `end`, so a group's closing token is not seen here.
  bool Parse(std::size_t first, std::size_t end, std::vector<CScriptNode*>& stack, int depth) {
    SLevel level;
    bool operand = true;
    for (std::size_t k = first; k < end; ++k) {
      CScriptNode* t = m_tokens[k];
      if (operand) {
        switch (t->m_kind) {
          case kTokBracket:
            if (t->m_code != 0) return Fail(102, *t);
            // A partner at or beyond `end` belongs to an outer group, so here the bracket counts
            // as unclosed.
            if (m_match[k] < 0 || static_cast<std::size_t>(m_match[k]) >= end) return Fail(103, *t);
            if (!Group(k, static_cast<std::size_t>(m_match[k]), &level, stack, depth)) return false;
            // Goes on to the closing bracket; the loop then steps past it.
            k = static_cast<std::size_t>(m_match[k]);
            operand = false;
            break;
          case kTokComparison:
          case kTokOperator:
          case kTokLogic:
          case kTokIndex:
            return Fail(101, *t);
          case kTokSeparator:
            return Fail(106, *t);
          case kTokNumber:
          case kTokResponse:
            SetType(t, kScriptNumber, 0);
            Emit(t, stack);
            operand = false;
            if (!ApplyFunction(level, stack)) return false;
            break;
          case kTokDate:
          case kTokText:
          case kTokSet:
          case kTokQuestion:
            if (t->m_kind == kTokDate)
              SetType(t, kScriptDate, 0);
            else if (t->m_kind == kTokText)
              SetType(t, kScriptText, 0);
            else if (t->m_kind == kTokSet)
              SetType(t, kScriptNumber, 1);
            else {
              SScriptType type = m_study.GetScriptType(static_cast<int>(t->m_code));
              // A question without a type the script can use is refused here, before any data is
              // read.
              if (type.valueType == kScriptNoValue) return Fail(126, *t);
              SetType(t, type.valueType, type.set ? 1 : 0);
            }
            Emit(t, stack);
            operand = false;
            if (!ApplyFunction(level, stack)) return false;
            break;
          case kTokFunction:
            // One function may wait at a level: NOT LEN "a" is refused, while NOT (LEN "a") works,
            // the bracket having a level of its own.
            if (level.function) return Fail(105, *t);
            level.function = t;
            break;
          default:
            break;
        }
        continue;
      }
      switch (t->m_kind) {
        case kTokBracket:
          return Fail(102, *t);
        case kTokComparison:
          if (!ReduceUpTo(level, kSlotComparison, stack)) return false;
          level.slots[kSlotComparison] = t;
          operand = true;
          break;
        case kTokOperator: {
          bool tight = t->m_code == 2 || t->m_code == 3 || t->m_code == 5;
          int slot = tight ? kSlotMultiplicative : kSlotAdditive;
          if (!ReduceUpTo(level, slot, stack)) return false;
          level.slots[slot] = t;
          operand = true;
          break;
        }
        case kTokLogic:
          // AND and OR share one slot and so have equal strength: "1 OR 1 AND 0" is (1 OR 1) AND 0
          // = 0.
          if (!ReduceUpTo(level, kSlotLogic, stack)) return false;
          level.slots[kSlotLogic] = t;
          operand = true;
          break;
        case kTokSeparator:
          // A separator ends its entry, so every operator still waiting is applied first. The
          // separator itself goes on the stack, where ApplyListFunction looks for it.
          if (!ReduceUpTo(level, kSlotLogic, stack)) return false;
          SetType(t, kScriptNoValue, 1);
          Emit(t, stack);
          operand = true;
          break;
        case kTokNumber: {
          // A number right after a value must be negative: it is the "-3" of "5-3", read as one
          // token. A minus node is made for it and the number loses its sign, so that "2-3*4" is 2
          // - (3 * 4) = -10. `operand` stays false because the number is the right operand
          // already.
          if (!(t->m_code < 0)) return Fail(106, *t);
          if (!ReduceUpTo(level, kSlotAdditive, stack)) return false;
          auto minus = std::make_unique<CScriptNode>();
          minus->m_kind = kTokOperator;
          minus->m_code = 1;
          minus->m_position = t->m_position;
          minus->m_length = t->m_length;
          level.slots[kSlotAdditive] = minus.get();
          // The program owns the new node like the others. Adding it is harmless to the loop,
          // which runs over m_tokens and not over this list.
          m_program.nodes.push_back(std::move(minus));
          t->m_code = -t->m_code;
          SetType(t, kScriptNumber, 0);
          Emit(t, stack);
          break;
        }
        case kTokQuestion:
        case kTokResponse:
        case kTokDate:
        case kTokSet:
        case kTokText:
        case kTokFunction:
          return Fail(106, *t);
        case kTokIndex: {
          if (t->m_code != 0) return Fail(107, *t);
          if (m_match[k] < 0 || static_cast<std::size_t>(m_match[k]) >= end) return Fail(108, *t);
          std::size_t close = static_cast<std::size_t>(m_match[k]);
          // The index value lands on the same stack, right above the value it applies to, and both
          // are taken off below. Since this happens at once, an index binds tighter than any
          // operator. A function without brackets has been applied even earlier, so an element is
          // passed as SUM (s[1]).
          if (!Group(k, close, nullptr, stack, depth)) return false;
          CScriptNode* index = stack.back();
          stack.pop_back();
          if (stack.empty()) return Fail(109, *t);
          CScriptNode* value = stack.back();
          stack.pop_back();
          if (!index->IsSingle(kScriptNumber)) return Fail(121, *t);
          if (value->m_setDepth < 1) return Fail(122, *t);
          t->m_arguments = {value->m_codeIndex, index->m_codeIndex};
          // Taking an element lowers the depth by one: an element of a set is a single value.
          SetType(t, value->m_valueType, static_cast<std::int16_t>(value->m_setDepth - 1));
          Emit(t, stack);
          k = close;
          break;
        }
        default:
          break;
      }
    }
    return ReduceUpTo(level, kSlotLogic, stack);
  }

  SScriptCode& m_program;
  SScriptError& m_error;
  const IScriptStudy& m_study;
  // Copied from the program's nodes before parsing, because that list grows when a minus is added.
  // The nodes are held by unique_ptr, so the pointers outlive the growth.
  std::vector<CScriptNode*> m_tokens;
  // For an opening token, the place of its closing partner; -1 for every other token and for an
  // opening one left open.
  std::vector<std::ptrdiff_t> m_match;
};

}  // namespace

// Expects nodes fresh from TokenizeScript. Parsing alters them in place, changing the sign of some
// numbers and adding minus nodes, so the same nodes are not to be parsed twice.
bool ParseScript(SScriptCode& program, SScriptError& error, const IScriptStudy& study) {
  program.code.clear();
  program.stack.clear();
  return CParser(program, error, study).Run();
}

// ---- Run ------------------------------------------------------------------

namespace {

// Six significant digits and no locale: 12.5 gives "12.5" and 1234567 gives "1.23457e+06". The
// buffer is far larger than the longest such text, so the error code is not looked at.
std::string NumberText(double v) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  return std::string(buffer, r.ptr);
}

// The old number and text stay in the node, so a reader has to look at the type first.
void SetNone(CScriptNode& n) {
  n.m_valueType = kScriptNoValue;
  n.m_setDepth = 0;
  n.m_elements.clear();
}

void SetNumber(CScriptNode& n, double v) {
  n.m_valueType = kScriptNumber;
  n.m_setDepth = 0;
  n.m_number = v;
}

void SetText(CScriptNode& n, std::string v) {
  n.m_valueType = kScriptText;
  n.m_setDepth = 0;
  n.m_valueText = std::move(v);
}

void SetDate(CScriptNode& n, double v) {
  n.m_valueType = kScriptDate;
  n.m_setDepth = 0;
  n.m_number = v;
}

// Sets the type alone; the caller fills m_elements, before or after.
void SetSet(CScriptNode& n) {
  n.m_valueType = kScriptNumber;
  n.m_setDepth = 1;
}

bool HasValue(const CScriptNode& n) { return n.m_valueType != kScriptNoValue && n.m_setDepth <= 1; }

// A number value's elements; a single number counts as one element.
void Elements(const CScriptNode& n, std::vector<double>& out) {
  if (n.m_setDepth == 1)
    out = n.m_elements;
  else
    out.assign(1, n.m_number);
}

bool Contains(const std::vector<double>& s, double v) {
  return std::find(s.begin(), s.end(), v) != s.end();
}

// An empty `a` is included in any `b`.
bool Included(const std::vector<double>& a, const std::vector<double>& b) {
  for (double v : a)
    if (!Contains(b, v)) return false;
  return true;
}

// The whole part as a 32-bit integer would hold it (so never -0).
double Whole(double v) {
  // Adding 0.0 turns the -0 that trunc gives for -0.4 into 0.
  double t = std::trunc(v) + 0.0;
  // Written as a negation so that a NaN, which fails every comparison, also ends at the lower
  // limit.
  if (!(t > -2147483648.0)) return -2147483648.0;
  if (t > 2147483647.0) return 2147483647.0;
  return t;
}

// The answers by question index. Maps are used because the runner keeps pointers to their entries,
// and these stay valid when others are added.
struct SRunData {
  std::map<int, CMatriceReponses> closed;
  std::map<int, CVecteur> numeric;
};

// Evaluates a parsed program. Load must succeed before Run, since it fills the three tables that
// run parallel to the code list. The values live in the program's own nodes and are overwritten at
// each interview, so a program cannot serve two runs at once.
class CRunner {
 public:
  CRunner(SScriptCode& program, IScriptStudy& study) : m_program(program), m_study(study) {}

  bool Load(std::string& readError) {
    for (CScriptNode* item : m_program.code) {
      if (item->m_kind != kTokQuestion && item->m_kind != kTokResponse) continue;
      int q = static_cast<int>(item->m_code);
      // A question named several times is read once.
      if (m_data.closed.count(q) || m_data.numeric.count(q)) continue;
      if (m_study.IsClosed(q)) {
        if (!m_study.ReadClosed(q, m_data.closed[q], readError)) return false;
      } else if (m_study.IsNumeric(q)) {
        if (!m_study.ReadNumeric(q, m_data.numeric[q], readError)) return false;
      }
    }
    m_closed.assign(m_program.code.size(), nullptr);
    m_numeric.assign(m_program.code.size(), nullptr);
    m_response.assign(m_program.code.size(), 0);
    for (std::size_t k = 0; k < m_program.code.size(); ++k) {
      CScriptNode* item = m_program.code[k];
      if (item->m_kind != kTokQuestion && item->m_kind != kTokResponse) continue;
      int q = static_cast<int>(item->m_code);
      if (auto c = m_data.closed.find(q); c != m_data.closed.end()) m_closed[k] = &c->second;
      if (auto v = m_data.numeric.find(q); v != m_data.numeric.end()) m_numeric[k] = &v->second;
      // The response number is converted once here and not again for each interview.
      if (item->m_kind == kTokResponse)
        m_response[k] = static_cast<double>(CStaticTools::ToLong(item->m_text));
    }
    return true;
  }

  void Run(std::vector<std::string>& results) {
    std::int32_t count = m_study.GetInterviewCount();
    // Literals keep their value for the whole run.
    for (CScriptNode* item : m_program.code) {
      switch (item->m_kind) {
        case kTokNumber:
          SetNumber(*item, item->m_code);
          break;
        case kTokText:
          SetText(*item, item->m_text);
          break;
        case kTokDate:
          SetDate(*item, item->m_code);
          break;
        case kTokSet:
          SetSet(*item);
          CStaticTools::FindTokensDouble(item->m_text, ';', item->m_elements);
          break;
        default:
          break;
      }
    }
    // The max keeps a negative count from becoming a huge size.
    results.reserve(results.size() + static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t j = 0; j < count; ++j) {
      // Going in code order means a node's arguments already hold this interview's values. The
      // last node is the outermost operation, hence the result.
      for (std::size_t k = 0; k < m_program.code.size(); ++k) Step(k, j);
      results.push_back(m_program.code.empty() ? std::string()
                                               : ScriptValueText(*m_program.code.back()));
    }
  }

 private:
  CScriptNode& Arg(const CScriptNode& item, std::size_t a) {
    return *m_program.code[static_cast<std::size_t>(item.m_arguments[a])];
  }

  void Step(std::size_t k, std::int32_t j) {
    CScriptNode& item = *m_program.code[k];
    switch (item.m_kind) {
      case kTokQuestion:
        Question(k, item, j);
        break;
      case kTokResponse:
        Response(k, item, j);
        break;
      case kTokOperator:
        Operator(item, Arg(item, 0), Arg(item, 1));
        break;
      case kTokComparison:
        // A comparison gives 1 or 0 even when an operand has no value.
        SetNumber(item, Compare(item, Arg(item, 0), Arg(item, 1)) ? 1 : 0);
        break;
      case kTokLogic: {
        const CScriptNode& l = Arg(item, 0);
        const CScriptNode& r = Arg(item, 1);
        // The types were checked by the parser, but an operand may have lost its value for this
        // interview, and then the result has none either.
        if (!l.IsSingle(kScriptNumber) || !r.IsSingle(kScriptNumber))
          SetNone(item);
        else if (item.m_code == 0)
          SetNumber(item, l.m_number != 0 && r.m_number != 0 ? 1 : 0);
        else
          SetNumber(item, l.m_number != 0 || r.m_number != 0 ? 1 : 0);
        break;
      }
      case kTokIndex: {
        const CScriptNode& s = Arg(item, 0);
        const CScriptNode& i = Arg(item, 1);
        if (!i.IsSingle(kScriptNumber) || s.m_setDepth != 1 || s.m_valueType == kScriptNoValue) {
          SetNone(item);
          break;
        }
        // Elements count from 1 and fractions are cut: 2.9 takes the second. An index outside the
        // set gives no value.
        double at = std::trunc(i.m_number);
        if (at >= 1 && at <= static_cast<double>(s.m_elements.size()))
          SetNumber(item, s.m_elements[static_cast<std::size_t>(at) - 1]);
        else
          SetNone(item);
        break;
      }
      case kTokFunction:
        Function(item);
        break;
      default:
        break;
    }
  }

  void Question(std::size_t k, CScriptNode& item, std::int32_t j) {
    if (const CMatriceReponses* m = m_closed[k]; m && j < m->GetRowCount()) {
      std::int32_t columns = m->GetColumnCount();
      if (columns == 1) {
        // Answers are stored from 0 and scripts count them from 1, so a stored 2 is seen as 3.
        SetNumber(item, m->GetAt(j, 0) + 1);
        return;
      }
      SetSet(item);
      // The list still holds the previous interview's answers. Empty cells are then left out, so
      // its size is the number of answers given.
      item.m_elements.clear();
      for (std::int32_t c = 0; c < columns; ++c)
        if (std::int16_t v = m->GetAt(j, c); v != kEmptyCell) item.m_elements.push_back(v + 1);
      return;
    }
    if (const CVecteur* v = m_numeric[k]; v && j < v->GetSize()) {
      SetNumber(item, v->GetAt(j));
      return;
    }
    SetNone(item);
  }

  void Response(std::size_t k, CScriptNode& item, std::int32_t j) {
    const CMatriceReponses* m = m_closed[k];
    if (!m || j >= m->GetRowCount()) {
      SetNone(item);
      return;
    }
    double r = m_response[k];
    bool found = false;
    for (std::int32_t c = 0; c < m->GetColumnCount() && !found; ++c)
      found = m->GetAt(j, c) + 1 == r;
    SetNumber(item, found ? 1 : 0);
  }

  void Operator(CScriptNode& item, const CScriptNode& l, const CScriptNode& r) {
    if (!HasValue(l) || !HasValue(r)) return SetNone(item);
    int code = static_cast<int>(item.m_code);
    bool text = l.IsSingle(kScriptText) || r.IsSingle(kScriptText);
    if (text) {
      // "n = " + 12.5 gives "n = 12.5": the other side is written as ScriptValueText shows it.
      if (code == 0) return SetText(item, ScriptValueText(l) + ScriptValueText(r));
      return SetNone(item);
    }
    bool numbers = l.m_valueType == kScriptNumber && r.m_valueType == kScriptNumber;
    bool set = l.m_setDepth == 1 || r.m_setDepth == 1;
    if (set || code == 4) {
      if (!numbers || code == 2 || code == 3 || code == 5) return SetNone(item);
      // Works on copies in the two scratch lists, because the difference erases from its left side
      // and the operand's own node must stay whole for other uses.
      Elements(l, m_left);
      Elements(r, m_right);
      std::vector<double>& out = item.m_elements;
      // {1;2} + {2;3} gives {1;2;3}, with the left side's order kept; {1;2;3} - {2} gives {1;3};
      // {1;2} | {2;3} gives {2}.
      if (code == 0) {
        out = m_left;
        for (double v : m_right)
          if (!Contains(out, v)) out.push_back(v);
      } else if (code == 1) {
        for (double v : m_right)
          if (auto at = std::find(m_left.begin(), m_left.end(), v); at != m_left.end())
            m_left.erase(at);
        out = m_left;
      } else {
        out.clear();
        for (double v : m_left)
          if (Contains(m_right, v)) out.push_back(v);
      }
      return SetSet(item);
    }
    bool dl = l.m_valueType == kScriptDate, dr = r.m_valueType == kScriptDate;
    double a = l.m_number, b = r.m_number;
    switch (code) {
      case 0:
        if (numbers) return SetNumber(item, a + b);
        if (dl != dr) return SetDate(item, a + b);
        break;
      case 1:
        if (numbers || (dl && dr)) return SetNumber(item, a - b);
        if (dl && r.m_valueType == kScriptNumber) return SetDate(item, a - b);
        break;
      case 2:
        if (numbers) return SetNumber(item, a * b);
        break;
      case 3:
        // Division by zero gives no value, not an infinity.
        if (numbers && b != 0) return SetNumber(item, a / b);
        break;
      // Both sides lose their fraction first and the sign follows the left one: -7.5 MOD 2 is -1.
      // A right side of 0.5 becomes 0 and gives no value.
      case 5:
        // A remainder of whole numbers: never -0.
        if (numbers && std::trunc(b) != 0)
          return SetNumber(item, std::fmod(std::trunc(a), std::trunc(b)) + 0.0);
        break;
      default:
        break;
    }
    SetNone(item);
  }

  // = and < on two values; false when they cannot be compared.
  bool Equal(const CScriptNode& l, const CScriptNode& r) {
    if (!HasValue(l) || !HasValue(r) || l.m_valueType != r.m_valueType) return false;
    if (l.m_setDepth == 1 || r.m_setDepth == 1) {
      if (l.m_valueType != kScriptNumber) return false;
      Elements(l, m_left);
      Elements(r, m_right);
      // Inclusion both ways, so neither order nor repeated elements matter.
      return Included(m_left, m_right) && Included(m_right, m_left);
    }
    if (l.m_valueType == kScriptText) return l.m_valueText == r.m_valueText;
    return l.m_number == r.m_number;
  }

  bool Less(const CScriptNode& l, const CScriptNode& r, bool orEqual) {
    if (!HasValue(l) || !HasValue(r) || l.m_valueType != r.m_valueType) return false;
    if (l.m_setDepth == 1 || r.m_setDepth == 1) {
      if (l.m_valueType != kScriptNumber) return false;
      Elements(l, m_left);
      Elements(r, m_right);
      // On sets the comparison means inclusion and `orEqual` has no part in it: {1;2} < {1;2} is
      // true, and so is 2 IN {1;2}.
      return Included(m_left, m_right);
    }
    if (l.m_valueType == kScriptText) {
      int c = l.m_valueText.compare(r.m_valueText);
      return orEqual ? c <= 0 : c < 0;
    }
    return orEqual ? l.m_number <= r.m_number : l.m_number < r.m_number;
  }

  bool Compare(const CScriptNode& item, const CScriptNode& l, const CScriptNode& r) {
    switch (static_cast<int>(item.m_code)) {
      case 0:
        return Equal(l, r);
      case 1:
        // The plain negation of Equal, so two values that cannot be compared count as different.
        return !Equal(l, r);
      case 2:
        return Less(l, r, false);
      case 3:
        return Less(l, r, true);
      case 4:
        // Greater-than is less-than with the sides exchanged.
        return Less(r, l, false);
      default:
        return Less(r, l, true);
    }
  }

  void Function(CScriptNode& item) {
    int code = static_cast<int>(item.m_code);
    if (code == kFnOn) {
      std::size_t choices = item.m_arguments.size() - 1;
      const CScriptNode& n = Arg(item, 0);
      // The last choice serves for a number that is out of range or has no value: ON (7, "a", "b")
      // gives "b".
      std::size_t pick = choices;
      if (n.IsSingle(kScriptNumber)) {
        double at = std::trunc(n.m_number);
        if (at >= 1 && at <= static_cast<double>(choices)) pick = static_cast<std::size_t>(at);
      }
      const CScriptNode& c = Arg(item, pick);
      // Copied field by field, because assigning the node would also overwrite its kind and code,
      // and it would no longer be run as ON at the next interview.
      item.m_valueType = c.m_valueType;
      item.m_setDepth = c.m_setDepth;
      item.m_number = c.m_number;
      item.m_valueText = c.m_valueText;
      item.m_elements = c.m_elements;
      return;
    }
    const CScriptNode& a = Arg(item, 0);
    switch (code) {
      case kFnSize:
        // A single value or no value at all has size 0.
        return SetNumber(item, a.m_setDepth == 1 && a.m_valueType != kScriptNoValue
                                   ? static_cast<double>(a.m_elements.size())
                                   : 0);
      case kFnNot:
        if (a.IsSingle(kScriptNumber)) return SetNumber(item, a.m_number == 0 ? 1 : 0);
        return SetNone(item);
      case kFnIsDate: {
        if (!a.IsSingle(kScriptText)) return SetNone(item);
        double day = 0;
        return SetNumber(
            item, nuvdate::ParseDateText(a.m_valueText, m_study.GetDateLanguage(), day) ? 1 : 0);
      }
      case kFnInt:
        if (a.IsSingle(kScriptNumber)) return SetNumber(item, Whole(a.m_number));
        return SetNone(item);
      case kFnWeekday:
      case kFnYear:
      case kFnMonth:
      case kFnDay:
      case kFnHour:
      case kFnMinute:
      case kFnSecond:
      case kFnWeekdayAsString:
      case kFnMonthAsString: {
        nuvdate::SDateTime d;
        if (!a.IsSingle(kScriptDate) || !nuvdate::Split(a.m_number, d)) return SetNone(item);
        switch (code) {
          case kFnWeekday:
            return SetNumber(item, d.weekday);
          case kFnYear:
            return SetNumber(item, d.year);
          case kFnMonth:
            return SetNumber(item, d.month);
          case kFnDay:
            return SetNumber(item, d.day);
          case kFnHour:
            return SetNumber(item, d.hour);
          case kFnMinute:
            return SetNumber(item, d.minute);
          case kFnSecond:
            return SetNumber(item, d.second);
          default:
            break;
        }
        std::tm tm{};
        tm.tm_year = d.year - 1900;
        tm.tm_mon = d.month - 1;
        tm.tm_mday = d.day;
        // tm_wday counts from 0 for Sunday, so the weekday given to scripts runs from 1 for
        // Sunday. strftime takes the name from the C locale in force.
        tm.tm_wday = d.weekday - 1;
        char buffer[128];
        std::size_t n =
            std::strftime(buffer, sizeof buffer, code == kFnWeekdayAsString ? "%A" : "%B", &tm);
        return SetText(item, std::string(buffer, n));
      }
      case kFnSum:
      case kFnAvg: {
        double sum = 0;
        std::size_t n = 0;
        if (a.m_valueType == kScriptNumber) {
          Elements(a, m_left);
          // Marked answers count neither in the sum nor in the divisor: 4, the marker and 8
          // average 6. If nothing is left the result is 0, which avoids dividing by zero.
          for (double v : m_left)
            if (v != kDontKnow) sum += v, ++n;
        }
        return SetNumber(item, code == kFnSum ? sum : (n ? sum / static_cast<double>(n) : 0));
      }
      case kFnCvDkNa:
        if (a.IsSingle(kScriptNumber))
          return SetNumber(item, a.m_number == kDontKnow ? 0 : a.m_number);
        return SetNone(item);
      case kFnIsEmail: {
        if (!a.IsSingle(kScriptText)) return SetNone(item);
        const std::string& t = a.m_valueText;
        std::size_t at = t.find('@');
        bool ok = at != std::string::npos && t.find('@', at + 1) == std::string::npos &&
                  t.find('.', at + 1) != std::string::npos;
        return SetNumber(item, ok ? 1 : 0);
      }
      case kFnLen:
        if (a.IsSingle(kScriptText))
          return SetNumber(item, static_cast<double>(a.m_valueText.size()));
        return SetNone(item);
      case kFnVal:
        return SetNumber(item, CStaticTools::ToDouble(ScriptValueText(a)));
      case kFnGetParameter: {
        const CScriptNode& n = Arg(item, 1);
        double value = 0;
        if (a.IsSingle(kScriptText) && n.IsSingle(kScriptNumber)) {
          // GETPARAMETER ("10,20,30", 2) gives 20; a place outside the list gives 0.
          std::vector<long> numbers = CStaticTools::FindTokensLong(a.m_valueText, ',');
          double at = std::trunc(n.m_number);
          if (at >= 1 && at <= static_cast<double>(numbers.size()))
            value = static_cast<double>(numbers[static_cast<std::size_t>(at) - 1]);
        }
        return SetNumber(item, value);
      }
      case kFnFormat: {
        const CScriptNode& d = Arg(item, 1);
        if (!a.IsSingle(kScriptNumber)) return SetNone(item);
        // Decimals beyond 100 are written as 100, so the text stays small.
        int decimals = d.IsSingle(kScriptNumber)
                           ? static_cast<int>(std::clamp(Whole(d.m_number), -1.0, 100.0))
                           : 0;
        // The clamp has brought every negative count to -1, and that stands for six decimals.
        if (decimals < 0) decimals = 6;
        // Large enough for the longest case: a sign, 309 digits, the point and 100 decimals make
        // 411 characters.
        char buffer[512];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, a.m_number, std::chars_format::fixed,
                               decimals);
        if (r.ec != std::errc()) return SetNone(item);
        return SetText(item, std::string(buffer, r.ptr));
      }
      default:
        return SetNone(item);
    }
  }

  SScriptCode& m_program;
  IScriptStudy& m_study;
  SRunData m_data;
  // One entry per node of the code list, null where the node has no such data. The pointers lead
  // into m_data.
  std::vector<const CMatriceReponses*> m_closed;
  std::vector<const CVecteur*> m_numeric;
  std::vector<double> m_response;
  // Scratch lists kept from step to step to spare allocations. Their content means something only
  // within the operation that filled them.
  std::vector<double> m_left, m_right;
};

}  // namespace

// Gives an empty text for a node without a value. Each element of a set is followed by a space, so
// {1;2} is written "{1 2 }".
std::string ScriptValueText(const CScriptNode& value) {
  if (value.m_valueType == kScriptNoValue || value.m_setDepth > 1) return {};
  if (value.m_setDepth == 1) {
    std::string out = "{";
    for (double v : value.m_elements) out += NumberText(v) + ' ';
    return out + '}';
  }
  switch (value.m_valueType) {
    case kScriptNumber:
      return NumberText(value.m_number);
    case kScriptText:
      return value.m_valueText;
    case kScriptDate:
      return nuvdate::FormatDayFirst(value.m_number);
    default:
      return {};
  }
}

// Adds the results to the list once all reading has succeeded; on a read error the list is left as
// it was.
bool RunScript(SScriptCode& program, IScriptStudy& study, std::vector<std::string>& results,
               std::string& readError) {
  CRunner runner(program, study);
  if (!runner.Load(readError)) return false;
  runner.Run(results);
  return true;
}

// Returns true when every interview has its result. The return value has to be tested and not just
// the error code, since an empty script fails with code 0.
bool CompileAndRunScript(std::string_view text, SScriptError& error, IScriptStudy& study,
                         std::vector<std::string>& results, std::string* readError) {
  error = {};
  SScriptCode program;
  if (!TokenizeScript(text, program.nodes, error, study)) return false;
  if (!ParseScript(program, error, study)) return false;
  error = {};
  std::int32_t length = CountCharacters(text);
  // An empty script leaves no value, and a comma outside any bracket, as in "1, 2", leaves
  // several. Position 0 with the full length points at the whole text instead of one place.
  if (program.stack.size() != 1) {
    error.code = program.stack.empty() ? 0 : 123;
    error.position = 0;
    error.length = length;
    return false;
  }
  std::string message;
  if (!RunScript(program, study, results, message)) {
    // On a read error the caller's list is emptied, including what it held before the call.
    results.clear();
    error.code = kScriptErrorRead;
    if (readError) *readError = message;
    return false;
  }
  return true;
}

}  // namespace zizuzoz
