/*
 * Compiles and runs the expression language of computed variables. TokenizeExpression turns the
 * text into a flat token list, CheckExpression proves its structure and types, and CEvaluator then
 * walks the same tokens once per interview. No tree is built: checker and evaluator both rely on
 * CStructure to find the partner of a bracket or IF, and both recurse over token ranges. The
 * evaluator does not check syntax again, so it must only be given tokens that passed the check.
 * ComputeExpressionValues runs these steps in order.
 */
#include "analysis/variables/Expression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "analysis/variables/ConditionScript.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters change, whatever the locale, so bytes of UTF-8 characters pass through
// unaltered.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value's meaning depends on the kind: the number itself for a constant, an EFunction for a
// function, 1 (and) or 2 (or) for logic.
struct SKeyword {
  const char* word;
  std::int32_t kind;
  double value;
};

// The order is part of the grammar. The first entry that begins the remaining text wins, so a word
// must stand before its own prefixes: SINONSI, SINON, SIN, SI. Reverse alphabetical order
// guarantees this; a new word must be inserted at its place in it.
const SKeyword kKeywords[] = {
    {"VRAI", kExConstant, 1},
    {"TRUE", kExConstant, 1},
    {"THEN", kExThen, 0},
    {"TAILLE", kExFunction, 7},
    {"SQR", kExFunction, 5},
    {"SIZE", kExFunction, 7},
    {"SINONSI", kExElseIf, 0},
    {"SINON", kExElse, 0},
    {"SIN", kExFunction, 6},
    {"SI", kExIf, 0},
    {"RAC", kExFunction, 5},
    {"OU", kExLogic, 2},
    {"OTHER", kExConstant, -3},
    {"OR", kExLogic, 2},
    {"NR", kExConstant, kExpressionMissing},
    {"NI", kExConstant, kExpressionNotAsked},
    {"NA", kExConstant, kExpressionNotAsked},
    {"LOG", kExFunction, 3},
    {"LN", kExFunction, 4},
    {"INT", kExFunction, 9},
    {"IF", kExIf, 0},
    {"FINSI", kExEndIf, 0},
    {"FAUX", kExConstant, 0},
    {"FALSE", kExConstant, 0},
    {"EXP", kExFunction, 2},
    {"ET", kExLogic, 1},
    {"ENTIER", kExFunction, 9},
    {"ENDIF", kExEndIf, 0},
    {"ELSEIF", kExElseIf, 0},
    {"ELSE", kExElse, 0},
    {"DK", kExConstant, kExpressionMissing},
    {"CVNRNI", kExFunction, 8},
    {"CVDKNA", kExFunction, 8},
    {"COS", kExFunction, 1},
    {"AUTRE", kExConstant, -3},
    {"AND", kExLogic, 1},
    {"ALORS", kExThen, 0},
};

// These numbers must agree with the values of the function entries in kKeywords. None may be 0,
// which the evaluator uses for no pending function.
enum EFunction {
  kCos = 1,
  kExp = 2,
  kLog = 3,
  kLn = 4,
  kSqr = 5,
  kSin = 6,
  kSize = 7,
  kCvDkNa = 8,
  kInt = 9
};

std::uint32_t ColourOf(std::int32_t kind) {
  switch (kind) {
    case kExConstant:
      return kColourConstant;
    case kExFunction:
    case kExLogic:
    case kExIf:
    case kExThen:
    case kExElse:
    case kExElseIf:
    case kExEndIf:
      return kColourKeyword;
    case kExNumeric:
    case kExSingle:
    case kExMultiple:
      return kColourQuestion;
    default:
      return kColourPlain;
  }
}

// Exact comparison is intended: the markers are assigned as constants and passed on unchanged, not
// computed.
bool IsMissing(double v) { return v == kExpressionMissing || v == kExpressionNotAsked; }

}  // namespace

std::string ExpressionMessageText(const SExpressionError& error) {
  std::string text = platform::strings::LoadString(static_cast<unsigned>(error.message));
  if (std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, error.name);
  return text;
}

// Works in two modes. Without `colours` it fills `tokens` and stops at the first error; with
// `colours` it leaves `tokens` alone, colours the pieces and carries on after most errors so that
// the rest of the text is coloured too. In both modes the result is false if an error was met.
bool TokenizeExpression(std::string_view text, const IScriptStudy& study,
                        std::vector<CElementCompile>& tokens, SExpressionError& error,
                        std::vector<SExpressionColour>* colours) {
  error = {};
  bool failed = false;
  // Character index of each byte offset, met in increasing order.
  std::size_t countedByte = 0;
  std::int32_t countedChars = 0;
  // Counts on from the previous call, which keeps the whole scan linear, so offsets must not go
  // backwards: an earlier one would return the current count. In "é+" the plus is at byte 2 but at
  // character 1.
  auto charAt = [&](std::size_t byte) {
    for (; countedByte < byte && countedByte < text.size(); ++countedByte)
      if ((static_cast<unsigned char>(text[countedByte]) & 0xC0) != 0x80) ++countedChars;
    return countedChars;
  };
  auto colour = [&](std::size_t begin, std::size_t end, std::uint32_t rgb) {
    if (!colours) return;
    // The start must be taken before the end, because charAt only moves forward.
    std::int32_t start = charAt(begin);
    colours->push_back({start, charAt(end) - start, rgb});
  };
  // Records the error; true when the scan stops (checking mode).
  auto fail = [&](std::int32_t message, std::size_t begin, std::size_t end,
                  std::string_view name = {}) {
    std::int32_t start = charAt(begin);
    std::int32_t length = charAt(end) - start;
    // Only the first error is kept for the caller. Its position counts from 1, while token and
    // colour starts count from 0.
    if (!failed) {
      failed = true;
      error.message = message;
      error.position = start + 1;
      error.length = length;
      error.name = std::string(name);
    }
    if (colours) colours->push_back({start, length, kColourError});
    // Callers return at once on true; in colouring mode they step over the faulty piece and go on.
    return colours == nullptr;
  };
  auto add = [&](std::int32_t kind, double value, std::size_t begin, std::size_t end) {
    // Taken before the end offset, as charAt requires.
    std::int32_t start = charAt(begin);
    if (colours)
      colours->push_back({start, charAt(end) - start, ColourOf(kind)});
    else
      tokens.push_back({kind, value, start, charAt(end) - start});
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  // Only a text of no bytes is caught here. One made of blanks passes with no tokens and is
  // reported by CheckExpression.
  if (n == 0) {
    error.message = kMsgEmpty;
    return false;
  }
  while (i < n) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    switch (c) {
      case '(':
        add(kExOpen, 0, i, i + 1), ++i;
        continue;
      case ')':
        add(kExClose, 0, i, i + 1), ++i;
        continue;
      case '*':
        add(kExOperator, 9, i, i + 1), ++i;
        continue;
      case '+':
        add(kExOperator, 7, i, i + 1), ++i;
        continue;
      case '/':
        add(kExOperator, 10, i, i + 1), ++i;
        continue;
      case '=':
        add(kExComparator, 1, i, i + 1), ++i;
        continue;
      case '<':
        // Two-character comparators are tried before the single one; otherwise "<=" would be cut
        // into "<" and "=".
        if (i + 1 < n && text[i + 1] == '=')
          add(kExComparator, 3, i, i + 2), i += 2;
        else if (i + 1 < n && text[i + 1] == '>')
          add(kExComparator, 2, i, i + 2), i += 2;
        else
          add(kExComparator, 4, i, i + 1), ++i;
        continue;
      case '>':
        if (i + 1 < n && text[i + 1] == '=')
          add(kExComparator, 6, i, i + 2), i += 2;
        else
          add(kExComparator, 5, i, i + 1), ++i;
        continue;
      default:
        break;
    }
    // A minus directly before a digit belongs to the number: "-3" is one constant, "- 3" an
    // operator and a constant.
    if (c == '-' && !(i + 1 < n && IsDigit(text[i + 1]))) {
      add(kExOperator, 8, i, i + 1), ++i;
      continue;
    }
    if (c == '-' || IsDigit(c) || c == '.' || c == ',') {
      // Takes every following digit, point and comma, and leaves it to EstDouble to judge the run
      // as a whole, so a malformed number is reported in full.
      std::size_t end = i + 1;
      while (end < n && (IsDigit(text[end]) || text[end] == '.' || text[end] == ',')) ++end;
      double value = 0;
      if (CStaticTools::EstDouble(text.substr(i, end - i), value, false))
        add(kExConstant, value, i, end);
      else if (fail(kMsgBadNumber, i, end))
        return false;
      i = end;
      continue;
    }
    if (c == '?') {
      if (!(i + 1 < n && text[i + 1] == '?')) {
        if (fail(kMsgUnexpectedSymbol, i, i + 1)) return false;
        ++i;
        continue;
      }
      std::size_t close = text.find("??", i + 2);
      // Without the closing marks nothing tells where the name ends, so the scan stops even in
      // colouring mode, with the rest of the text marked as an error.
      if (close == std::string_view::npos) {
        fail(kMsgSeparatorMissing, i, i + 2);
        if (colours) colour(i + 2, n, kColourError);
        return false;
      }
      if (close + 2 < n && text[close + 2] == '?') ++close;
      std::string_view name = text.substr(i + 2, close - i - 2);
      std::size_t end = close + 2;
      int index = -1;
      // The token's value is the question's index in the study, which the evaluator later uses to
      // read the answers.
      if (!study.FindQuestion(name, index)) {
        if (fail(kMsgNoQuestion, i, end, name)) return false;
      } else if (study.IsNumeric(index)) {
        add(kExNumeric, index, i, end);
      } else if (study.IsClosed(index)) {
        add(study.IsMultiple(index) ? kExMultiple : kExSingle, index, i, end);
      } else if (fail(kMsgUnusable, i, end, name)) {
        return false;
      }
      i = end;
      continue;
    }
    const SKeyword* found = nullptr;
    // A keyword needs no blank after it: "ORSIN(0)" is read as OR, then SIN.
    for (const SKeyword& k : kKeywords) {
      std::size_t len = std::strlen(k.word);
      if (n - i < len) continue;
      bool same = true;
      for (std::size_t m = 0; m < len && same; ++m) same = Upper(text[i + m]) == k.word[m];
      if (same) {
        found = &k;
        break;
      }
    }
    if (found) {
      std::size_t end = i + std::strlen(found->word);
      add(found->kind, found->value, i, end);
      i = end;
      continue;
    }
    // Covers all bytes of one UTF-8 character, so the error spans a whole character and the scan
    // does not resume in its middle.
    std::size_t end = i + 1;
    while (end < n && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    if (fail(kMsgUnexpectedSymbol, i, end)) return false;
    i = end;
  }
  return !failed;
}

// ---- Check and evaluation share the token structure ------------------------

namespace {

// Finds the partner of each opening bracket and IF once, so that checker and evaluator can jump
// over a group instead of searching for its end. It keeps a reference to the tokens, which must
// outlive it and stay unchanged.
class CStructure {
 public:
  explicit CStructure(const std::vector<CElementCompile>& tokens) : m_tokens(tokens) {
    // -1 marks a token without a partner. For "(1+(2))" entry 0 becomes 6 and entry 3 becomes 5.
    m_match.assign(tokens.size(), -1);
    std::vector<std::size_t> brackets, ifs;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
      switch (tokens[k].m_kind) {
        case kExOpen:
          brackets.push_back(k);
          break;
        case kExClose:
          // A closing bracket with no opener is passed over here; the checker reports it when it
          // meets it.
          if (!brackets.empty())
            m_match[brackets.back()] = static_cast<std::ptrdiff_t>(k), brackets.pop_back();
          break;
        case kExIf:
          ifs.push_back(k);
          break;
        case kExEndIf:
          if (!ifs.empty()) m_match[ifs.back()] = static_cast<std::ptrdiff_t>(k), ifs.pop_back();
          break;
        default:
          break;
      }
    }
  }

  // The THEN, ELSEIF and ELSE of the IF at `at` (matched before `end`),
  // skipping nested IF blocks and bracket groups.
  const std::vector<std::size_t>& Markers(std::size_t at) {
    // Kept after the first call, because the evaluator asks for the same IF once per interview.
    // References into an unordered_map survive later insertions, so a caller may hold one while
    // nested IFs add theirs.
    auto found = m_markers.find(at);
    if (found != m_markers.end()) return found->second;
    std::vector<std::size_t>& out = m_markers[at];
    // Needs a matched IF: an entry of -1 would become a huge end. Callers test the match first, or
    // run on checked tokens.
    std::size_t end = static_cast<std::size_t>(m_match[at]);
    for (std::size_t k = at + 1; k < end; ++k) {
      std::int32_t kind = m_tokens[k].m_kind;
      // Jumping to the partner hides the inner markers, which belong to the nested IF.
      if ((kind == kExIf || kind == kExOpen) && m_match[k] >= 0 &&
          static_cast<std::size_t>(m_match[k]) < end)
        k = static_cast<std::size_t>(m_match[k]);
      else if (kind == kExThen || kind == kExElseIf || kind == kExElse)
        out.push_back(k);
    }
    return out;
  }

  std::ptrdiff_t Match(std::size_t at) const { return m_match[at]; }
  const std::vector<CElementCompile>& m_tokens;

 private:
  std::vector<std::ptrdiff_t> m_match;
  std::unordered_map<std::size_t, std::vector<std::size_t>> m_markers;
};

// Checks order, nesting and types in one recursive pass. A type is 6 for a number and 106 for a
// set. The rules it enforces, such as one kind of operator per chain, are what let the evaluator
// compute from left to right without precedence.
class CChecker {
 public:
  CChecker(const std::vector<CElementCompile>& tokens, SExpressionError& error)
      : m_s(tokens), m_t(tokens), m_error(error) {}

  bool Run() {
    int type = 0;
    // The list must not be empty, since Range falls back on the last token to report an empty
    // range; CheckExpression ensures this.
    return Range(0, m_t.size(), true, 0, 0, type);
  }

 private:
  bool Fail(std::int32_t message, std::size_t token) {
    m_error.message = message;
    m_error.token = static_cast<std::int32_t>(token);
    m_error.position = m_t[token].m_start + 1;
    m_error.length = m_t[token].m_length;
    m_error.name.clear();
    return false;
  }

  static bool Arithmetic(double op, int left, int right, int& result) {
    // Adding and subtracting accept sets, and one set on either side makes the result a set. The
    // other operators need two numbers.
    if (op == 7 || op == 8) {
      result = left == 6 && right == 6 ? 6 : 106;
      return true;
    }
    result = 6;
    return left == 6 && right == 6;
  }

  // Checks [first, end); `anchor` is reported for an empty range.
  bool Range(std::size_t first, std::size_t end, bool ifAllowed, int depth, std::size_t anchor,
             int& type) {
    // For "()" the range is empty and the anchor, the opening bracket, is reported.
    if (first >= end) return Fail(kMsgUnexpectedSymbol, std::min(anchor, m_t.size() - 1));
    // The scan alternates between wanting a value and wanting something that joins two values;
    // this flag tells which. A group or IF is checked by recursion and then counts as a single
    // value.
    bool operand = true;
    std::ptrdiff_t function = -1, pendingOp = -1, pendingCmp = -1, pendingLogic = -1;
    double chainOp = 0, logicUsed = 0;
    int arith = 0, cmpLeft = 0, logicLeft = 0;
    // Ends the current chain, so that a different operator may be used after a comparator or a
    // logic word.
    auto closeArith = [&]() {
      pendingOp = -1;
      chainOp = 0;
      return arith;
    };
    // A comparison yields a number whatever its sides were, sets included.
    auto closeComparison = [&](int x) {
      if (pendingCmp < 0) return x;
      pendingCmp = -1;
      return 6;
    };
    // Both sides of a logic word must be numbers, so a set has to be compared or measured before
    // it can be used there.
    auto closeLogic = [&](int y, int& z) {
      if (pendingLogic < 0) return z = y, true;
      if (logicLeft != 6 || y != 6)
        return Fail(kMsgLogicNumbers, static_cast<std::size_t>(pendingLogic));
      return z = 6, true;
    };
    auto value = [&](int t) {
      // A function binds to the value right after it, before any operator: "LOG 10 + 1" is the
      // logarithm of 10, plus 1.
      if (function >= 0) t = 6, function = -1;
      if (pendingOp >= 0) {
        int r = 0;
        double op = m_t[static_cast<std::size_t>(pendingOp)].m_value;
        if (!Arithmetic(op, arith, t, r))
          return Fail(op == 9 ? kMsgCannotMultiply : kMsgCannotDivide,
                      static_cast<std::size_t>(pendingOp));
        arith = r;
      } else {
        arith = t;
      }
      operand = false;
      return true;
    };
    for (std::size_t k = first; k < end; ++k) {
      const CElementCompile& t = m_t[k];
      if (operand) {
        switch (t.m_kind) {
          case kExOpen: {
            // The limit bounds the recursion here and, since the evaluator descends through the
            // same groups, there too.
            if (depth + 1 > kExpressionMaxDepth) return Fail(kMsgTooDeep, k);
            std::ptrdiff_t close = m_s.Match(k);
            // A partner at or past the end lies outside this range, as when a bracket opens inside
            // a THEN part and closes after it.
            if (close < 0 || static_cast<std::size_t>(close) >= end)
              return Fail(kMsgBracketMissing, k);
            int inner = 0;
            if (!Range(k + 1, static_cast<std::size_t>(close), true, depth + 1, k, inner))
              return false;
            if (!value(inner)) return false;
            k = static_cast<std::size_t>(close);
            break;
          }
          case kExClose:
            return Fail(kMsgUnexpectedBracket, k);
          case kExComparator:
            return Fail(kMsgUnexpectedComparator, k);
          case kExOperator:
            return Fail(kMsgUnexpectedOperator, k);
          case kExLogic:
            return Fail(kMsgUnexpectedLogic, k);
          case kExThen:
          case kExElse:
          case kExElseIf:
          case kExEndIf:
            return Fail(kMsgSyntax, k);
          case kExConstant:
          case kExNumeric:
          case kExSingle:
            if (!value(6)) return false;
            break;
          case kExMultiple:
            if (!value(106)) return false;
            break;
          case kExFunction:
            // Two functions in a row need brackets: "SIN COS 1" is refused, "SIN (COS 1)" passes.
            if (function >= 0) return Fail(kMsgHazardous, k);
            function = static_cast<std::ptrdiff_t>(k);
            break;
          case kExIf: {
            // An IF must start its range, so "1 + IF ..." is refused while "1 + (IF ...)" passes.
            // A condition may not be a bare IF either, but it may hold one in brackets, since a
            // bracket range allows it again.
            if (k != first || !ifAllowed) return Fail(kMsgUnexpectedIf, k);
            if (depth + 1 > kExpressionMaxDepth) return Fail(kMsgTooDeep, k);
            std::ptrdiff_t close = m_s.Match(k);
            if (close < 0 || static_cast<std::size_t>(close) >= end)
              return Fail(kMsgEndIfExpected, k);
            int block = 0;
            if (!IfBlock(k, static_cast<std::size_t>(close), depth + 1, block)) return false;
            if (!value(block)) return false;
            k = static_cast<std::size_t>(close);
            break;
          }
          default:
            return Fail(kMsgSyntax, k);
        }
        continue;
      }
      switch (t.m_kind) {
        case kExOpen:
        case kExClose:
          return Fail(kMsgUnexpectedBracket, k);
        case kExOperator:
          // A chain may repeat one operator but not mix two: "1+2+3" passes, "1+2*3" is refused
          // and "1+(2*3)" passes.
          if (chainOp != 0 && chainOp != t.m_value) return Fail(kMsgHazardous, k);
          chainOp = t.m_value;
          pendingOp = static_cast<std::ptrdiff_t>(k);
          operand = true;
          break;
        case kExComparator:
          // One comparison per side of a logic word: "1<2<3" is refused.
          if (pendingCmp >= 0) return Fail(kMsgHazardous, k);
          cmpLeft = closeArith();
          if (cmpLeft > 106) return Fail(kMsgCannotCompare, k);
          pendingCmp = static_cast<std::ptrdiff_t>(k);
          operand = true;
          break;
        case kExLogic: {
          // AND and OR cannot be mixed at one level without brackets, as with operators.
          if (logicUsed != 0 && logicUsed != t.m_value) return Fail(kMsgHazardous, k);
          int z = 0;
          // Closed from the inside out, arithmetic, then comparison, then logic, so the words bind
          // in that order.
          if (!closeLogic(closeComparison(closeArith()), z)) return false;
          logicLeft = z;
          logicUsed = t.m_value;
          pendingLogic = static_cast<std::ptrdiff_t>(k);
          operand = true;
          break;
        }
        default:
          return Fail(kMsgSyntax, k);
      }
    }
    // The range ended while a value was still wanted, as after "1 +"; its last token is reported.
    if (operand) return Fail(kMsgUnexpectedOperator, end - 1);
    return closeLogic(closeComparison(closeArith()), type);
  }

  // Consumes the markers as pairs of condition and part: IF, THEN, ELSEIF, THEN, ELSE gives the
  // markers THEN, ELSEIF, THEN, ELSE. The caller has already made sure that the ENDIF exists.
  bool IfBlock(std::size_t at, std::size_t endIf, int depth, int& type) {
    const std::vector<std::size_t>& markers = m_s.Markers(at);
    std::size_t m = 0;
    std::size_t start = at + 1;  // the current condition's first token
    // The IF or ELSEIF whose condition is being read; a missing THEN or an empty condition is
    // reported there.
    std::size_t owner = at;
    bool first = true;
    while (true) {
      if (m >= markers.size() || m_t[markers[m]].m_kind != kExThen)
        return Fail(kMsgThenExpected, owner);
      int t = 0;
      if (!Range(start, markers[m], false, depth, owner, t)) return false;
      std::size_t then = markers[m++];
      std::size_t stop = m < markers.size() ? markers[m] : endIf;
      if (!Range(then + 1, stop, true, depth, then, t)) return false;
      // The block's type, as seen by the surrounding expression, is that of its first THEN part.
      if (first) type = t, first = false;
      // ELSE is optional; an interview meeting no condition then gets no value from the evaluator.
      if (m >= markers.size()) return true;
      std::size_t next = markers[m++];
      if (m_t[next].m_kind == kExElseIf) {
        owner = next;
        start = next + 1;
        continue;
      }
      if (m_t[next].m_kind != kExElse) return Fail(kMsgSyntax, next);
      stop = m < markers.size() ? markers[m] : endIf;
      if (!Range(next + 1, stop, true, depth, next, t)) return false;
      // ELSE must be the last marker; a second one has its own message.
      if (m < markers.size())
        return Fail(m_t[markers[m]].m_kind == kExElse ? kMsgOneElse : kMsgSyntax, markers[m]);
      return true;
    }
  }

  CStructure m_s;
  const std::vector<CElementCompile>& m_t;
  SExpressionError& m_error;
};

}  // namespace

bool CheckExpression(const std::vector<CElementCompile>& tokens, SExpressionError& error) {
  error = {};
  if (tokens.empty()) {
    error.message = kMsgEmpty;
    return false;
  }
  return CChecker(tokens, error).Run();
}

bool CompileExpressionText(std::string_view text, const IScriptStudy& study,
                           std::vector<CElementCompile>& tokens, SExpressionError& error) {
  // Cleared first so that nothing of an earlier compilation remains; after a failure the list may
  // hold the tokens read so far.
  tokens.clear();
  if (!TokenizeExpression(text, study, tokens, error)) return false;
  return CheckExpression(tokens, error);
}

// ---- Evaluation ---------------------------------------------------------------

namespace {

// A plain number is treated as a set of one element, which lets sets and numbers be mixed in sums
// and comparisons.
void Elements(const CCalcValue& v, std::vector<double>& out) {
  if (v.set)
    out = v.elements;
  else
    out.assign(1, v.number);
}

bool Contains(const std::vector<double>& s, double v) {
  return std::find(s.begin(), s.end(), v) != s.end();
}

// Order and repeats do not matter, and an empty first set is included in any other.
bool Included(const std::vector<double>& a, const std::vector<double>& b) {
  for (double v : a)
    if (!Contains(b, v)) return false;
  return true;
}

CCalcValue Number(double v) { return CCalcValue{true, false, v, {}}; }

// Runs checked tokens for one interview at a time. Load must succeed before the first Evaluate,
// because it sets up the per-token pointers that Question follows. One instance keeps the current
// interview and scratch vectors as state, so its evaluations cannot overlap.
class CEvaluator {
 public:
  CEvaluator(const std::vector<CElementCompile>& tokens, IScriptStudy& study)
      : m_s(tokens), m_t(tokens), m_study(study) {}

  bool Load(std::string& readError) {
    m_closed.assign(m_t.size(), nullptr);
    m_numeric.assign(m_t.size(), nullptr);
    m_counts.assign(m_t.size(), 0);
    for (std::size_t k = 0; k < m_t.size(); ++k) {
      std::int32_t kind = m_t[k].m_kind;
      if (kind != kExNumeric && kind != kExSingle && kind != kExMultiple) continue;
      int q = static_cast<int>(m_t[k].m_value);
      if (kind == kExNumeric) {
        // Each question is read once, however often it is named. The tokens point into the map,
        // whose elements stay at their address when others are added.
        auto found = m_numericData.find(q);
        if (found == m_numericData.end()) {
          found = m_numericData.emplace(q, CVecteur()).first;
          if (!m_study.ReadNumeric(q, found->second, readError)) return false;
        }
        m_numeric[k] = &found->second;
      } else {
        auto found = m_closedData.find(q);
        if (found == m_closedData.end()) {
          found = m_closedData.emplace(q, CMatriceReponses()).first;
          if (!m_study.ReadClosed(q, found->second, readError)) return false;
        }
        m_closed[k] = &found->second;
        // Kept so that Question can drop cells that are not positions of existing responses.
        m_counts[k] = m_study.GetResponseCount(q);
      }
    }
    return true;
  }

  CCalcValue Evaluate(std::int32_t interview) {
    m_j = interview;
    return Range(0, m_t.size());
  }

 private:
  CCalcValue Question(std::size_t k) {
    const CElementCompile& t = m_t[k];
    if (t.m_kind == kExNumeric) {
      const CVecteur* v = m_numeric[k];
      // An interview past the end of the data has no value rather than 0.
      if (m_j < v->GetSize()) return Number(v->GetAt(m_j));
      return {};
    }
    const CMatriceReponses* m = m_closed[k];
    if (m_j >= m->GetRowCount() || m->GetColumnCount() < 1) return {};
    // Matrix cells hold positions from 0 while expressions count responses from 1, so a stored 0
    // gives 1.
    if (t.m_kind == kExSingle) return Number(m->GetAt(m_j, 0) + 1);
    CCalcValue out{true, true, 0, {}};
    for (std::int32_t c = 0; c < m->GetColumnCount(); ++c) {
      std::int16_t code = m->GetAt(m_j, c);
      // Only positions of real responses enter the set. With 3 responses, cells 0, 2 and -2 give
      // {1, 3}.
      if (code != kEmptyCell && code != -2 && code >= 0 && code < m_counts[k])
        out.elements.push_back(code + 1);
    }
    return out;
  }

  static CCalcValue Function(double fn, const CCalcValue& v) {
    if (!v.valid) return {};
    int f = static_cast<int>(fn);
    // Comes before the set test because it is the one function that accepts a set; a plain number
    // gives 0.
    if (f == kSize) return Number(v.set ? static_cast<double>(v.elements.size()) : 0);
    if (v.set) return {};
    double x = v.number;
    // A missing argument stays missing through every function but kCvDkNa, which turns it into 0.
    // Testing it here keeps the marker out of the computations below.
    if (IsMissing(x)) return Number(f == kCvDkNa ? 0 : kExpressionMissing);
    switch (f) {
      case kCos:
        return Number(std::cos(x));
      case kSin:
        return Number(std::sin(x));
      case kExp:
        return Number(std::exp(x));
      case kLog:
        // Arguments outside a function's domain give the missing marker, not a NaN or an infinity.
        return Number(x > 0 ? std::log10(x) : kExpressionMissing);
      case kLn:
        return Number(x > 0 ? std::log(x) : kExpressionMissing);
      case kSqr:
        return Number(x < 0 ? kExpressionMissing : std::sqrt(x));
      case kCvDkNa:
        return Number(x);
      default: {
        double t = std::trunc(x) + 0.0;  // as a 32-bit integer: never -0
        // Written as a negated comparison so that a NaN, for which every comparison is false, also
        // ends at the lower limit. Ordinary values are cut towards zero: -2.7 gives -2.
        if (!(t > -2147483648.0)) t = -2147483648.0;
        if (t > 2147483647.0) t = 2147483647.0;
        return Number(t);
      }
    }
  }

  CCalcValue Arithmetic(double op, const CCalcValue& l, const CCalcValue& r) {
    if (!l.valid || !r.valid) return {};
    // Tested before the set operations, so a missing number combined with a set gives missing and
    // is not taken as an element.
    if ((!l.set && IsMissing(l.number)) || (!r.set && IsMissing(r.number)))
      return Number(kExpressionMissing);
    if (l.set || r.set) {
      if (op != 7 && op != 8) return {};
      Elements(l, m_left);
      Elements(r, m_right);
      CCalcValue out{true, true, 0, {}};
      // Plus is a union that keeps the left order, minus removes the right elements: {1, 2} + {2,
      // 3} is {1, 2, 3} and {1, 2, 3} - {2} is {1, 3}.
      if (op == 7) {
        out.elements = m_left;
        for (double v : m_right)
          if (!Contains(out.elements, v)) out.elements.push_back(v);
      } else {
        for (double v : m_right)
          if (auto at = std::find(m_left.begin(), m_left.end(), v); at != m_left.end())
            m_left.erase(at);
        out.elements = m_left;
      }
      return out;
    }
    switch (static_cast<int>(op)) {
      case 7:
        return Number(l.number + r.number);
      case 8:
        return Number(l.number - r.number);
      case 9:
        return Number(l.number * r.number);
      default:
        // Division by zero gives no value instead of the missing marker, so a comparison with it
        // follows the rule for invalid sides.
        return r.number == 0 ? CCalcValue{} : Number(l.number / r.number);
    }
  }

  bool Equal(const CCalcValue& l, const CCalcValue& r) {
    if (!l.valid || !r.valid) return false;
    if (l.set || r.set) {
      Elements(l, m_left);
      Elements(r, m_right);
      // Sets are equal when each includes the other: {1, 2} equals {2, 1}, and the number 2 equals
      // {2}.
      return Included(m_left, m_right) && Included(m_right, m_left);
    }
    return l.number == r.number;
  }

  bool Less(const CCalcValue& l, const CCalcValue& r, bool orEqual) {
    if (!l.valid || !r.valid) return false;
    // With a set on either side the test is inclusion of the left in the right: {1} against {1, 2}
    // holds.
    if (l.set || r.set) {
      Elements(l, m_left);
      Elements(r, m_right);
      return Included(m_left, m_right);
    }
    return orEqual ? l.number <= r.number : l.number < r.number;
  }

  CCalcValue Compare(double op, const CCalcValue& l, const CCalcValue& r) {
    bool b = false;
    switch (static_cast<int>(op)) {
      case 1:
        b = Equal(l, r);
        break;
      case 2:
        // The plain negation of Equal, so it is true when a side has no value, while the other
        // comparisons are then false.
        b = !Equal(l, r);
        break;
      case 3:
        b = Less(l, r, true);
        break;
      case 4:
        b = Less(l, r, false);
        break;
      case 5:
        // Greater is computed as less with the sides exchanged, which for sets asks whether the
        // right is included in the left.
        b = Less(r, l, false);
        break;
      default:
        b = Less(r, l, true);
        break;
    }
    // A comparison therefore always yields a usable number, even from sides without a value.
    return Number(b ? 1 : 0);
  }

  static CCalcValue Logic(double op, const CCalcValue& l, const CCalcValue& r) {
    if (!l.valid || !r.valid || l.set || r.set) return {};
    bool b = op == 1 ? (l.number != 0 && r.number != 0) : (l.number != 0 || r.number != 0);
    return Number(b ? 1 : 0);
  }

  // A condition without a value, or one that is a set, counts as not met.
  static bool True(const CCalcValue& v) { return v.valid && !v.set && v.number != 0; }

  CCalcValue IfBlock(std::size_t at, std::size_t endIf) {
    const std::vector<std::size_t>& markers = m_s.Markers(at);
    std::size_t start = at + 1;
    for (std::size_t m = 0; m < markers.size(); ++m) {
      std::size_t marker = markers[m];
      std::size_t stop = m + 1 < markers.size() ? markers[m + 1] : endIf;
      if (m_t[marker].m_kind == kExThen) {
        // Only the part of the first condition met is evaluated; later conditions and parts are
        // not touched.
        if (True(Range(start, marker))) return Range(marker + 1, stop);
      } else if (m_t[marker].m_kind == kExElse) {
        return Range(marker + 1, stop);
      } else {
        // An ELSEIF only marks where the next condition starts; the THEN that follows it does the
        // test.
        start = marker + 1;
      }
    }
    return {};
  }

  // Folds the range from left to right in three layers: arith feeds a comparison, whose result
  // feeds logic. "2+1=3 OR 0" builds 3, sets it aside in cmpLeft at the comparator, builds 3
  // again, compares to 1 at OR, and ends with 1 or 0, which is 1.
  CCalcValue Range(std::size_t first, std::size_t end) {
    CCalcValue arith, cmpLeft, logic;
    // 0 means nothing pending in all four, which works because the operator, comparator, logic and
    // function numbers start at 1 or higher.
    double op = 0, cmp = 0, lop = 0, function = 0;
    for (std::size_t k = first; k < end; ++k) {
      const CElementCompile& t = m_t[k];
      CCalcValue v;
      switch (t.m_kind) {
        case kExFunction:
          function = t.m_value;
          continue;
        case kExOperator:
          op = t.m_value;
          continue;
        case kExComparator:
          cmpLeft = std::move(arith);
          arith = {};
          // Without this reset the first value after the comparator would be combined with the
          // emptied left side.
          op = 0;
          cmp = t.m_value;
          continue;
        case kExLogic: {
          CCalcValue y = cmp != 0 ? Compare(cmp, cmpLeft, arith) : std::move(arith);
          logic = lop != 0 ? Logic(lop, logic, y) : std::move(y);
          arith = {};
          op = cmp = 0;
          lop = t.m_value;
          continue;
        }
        case kExOpen: {
          std::size_t close = static_cast<std::size_t>(m_s.Match(k));
          v = Range(k + 1, close);
          // Moves to the closing bracket, so that the group's tokens are not read a second time.
          k = close;
          break;
        }
        case kExIf: {
          std::size_t close = static_cast<std::size_t>(m_s.Match(k));
          v = IfBlock(k, close);
          k = close;
          break;
        }
        case kExConstant:
          v = Number(t.m_value);
          break;
        case kExNumeric:
        case kExSingle:
        case kExMultiple:
          v = Question(k);
          break;
        default:
          continue;
      }
      // The function is applied before the pending operator, in the order the checker assumes, and
      // then cleared so that it affects one value only.
      if (function != 0) v = Function(function, v), function = 0;
      arith = op != 0 ? Arithmetic(op, arith, v) : std::move(v);
    }
    // The end of the range closes the layers just as a logic word does.
    CCalcValue y = cmp != 0 ? Compare(cmp, cmpLeft, arith) : std::move(arith);
    return lop != 0 ? Logic(lop, logic, y) : y;
  }

  CStructure m_s;
  const std::vector<CElementCompile>& m_t;
  IScriptStudy& m_study;
  std::int32_t m_j = 0;
  // These two maps own the answers; m_numeric and m_closed below only point into them, one entry
  // per token.
  std::unordered_map<int, CVecteur> m_numericData;
  std::unordered_map<int, CMatriceReponses> m_closedData;
  std::vector<const CVecteur*> m_numeric;
  std::vector<const CMatriceReponses*> m_closed;
  std::vector<int> m_counts;
  // Scratch space for Elements, reused between operations to spare allocations; each use
  // overwrites what the last one left.
  std::vector<double> m_left, m_right;
};

}  // namespace

// False leaves `values` empty. A text that does not compile is described in `error`; a question
// that cannot be read leaves `error` cleared and puts the reader's text in `readError`, if given.
bool ComputeExpressionValues(std::string_view text, IScriptStudy& study,
                             std::vector<double>& values, SExpressionError& error,
                             std::string* readError) {
  values.clear();
  std::vector<CElementCompile> tokens;
  if (!CompileExpressionText(text, study, tokens, error)) return false;
  CEvaluator evaluator(tokens, study);
  std::string message;
  if (!evaluator.Load(message)) {
    if (readError) *readError = message;
    return false;
  }
  std::int32_t count = study.GetInterviewCount();
  values.resize(static_cast<std::size_t>(std::max(count, 0)), 0.0);
  for (std::int32_t j = 0; j < count; ++j) {
    CCalcValue v = evaluator.Evaluate(j);
    values[static_cast<std::size_t>(j)] =
        v.valid && !v.set && std::isfinite(v.number) ? v.number : kExpressionMissing;
  }
  return true;
}

}  // namespace zizuzoz
