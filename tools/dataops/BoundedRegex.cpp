/*
 * Parses a pattern into a tree of nodes and matches it by backtracking, with limits on pattern
 * length, group nesting, steps and stack. CParser descends from alternation to sequence to
 * quantified atom and throws CBadPattern. CMatcher walks the tree in continuation style: a node
 * that matches calls the function for the rest of the pattern with its new position, and a false
 * return makes it try its next choice. BoundedRegexMatch runs the two in turn and makes results of
 * both exceptions.
 */
#include "tools/dataops/BoundedRegex.h"

#include <cctype>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {

constexpr std::size_t kMaxPattern = 1000;
// The parser recurses for each open group, so 50 nested groups are accepted and the 51st is
// refused.
constexpr int kMaxDepth = 50;
// Each step that matched waits for the rest on the stack.
constexpr int kMaxFrames = 4000;

struct SNode {
  enum Kind { literal, any, set, start, end, group, alternation, sequence, repeat } kind = literal;
  char c = 0;
  std::vector<std::pair<unsigned char, unsigned char>> ranges;  // set
  bool negated = false;
  int capture = -1;  // group: its index, -1 for (?:...)
  // Passes a repeat needs and allows, with -1 for no upper limit: "+" is 1 and -1, "?" is 0 and 1,
  // "{2,}" is 2 and -1.
  int min = 0, max = -1;
  bool greedy = true;
  std::vector<std::unique_ptr<SNode>> children;
};

struct CBadPattern : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Thrown to drop the whole search at once; returning false instead would make the callers try
// their other choices.
struct CTooComplex {};

class CParser {
 public:
  explicit CParser(const std::string& p) : m_p(p) {}
  std::unique_ptr<SNode> Parse() {
    auto n = Alternation(0);
    // Parsing stops at a ")" that no group opened, so "a)" leaves a character unread and is
    // refused here.
    if (m_at != m_p.size()) throw CBadPattern(ToolsText(64358));
    return n;
  }
  int Captures() const { return m_captures; }

 private:
  bool More() const { return m_at < m_p.size(); }
  char Peek() const { return m_p[m_at]; }

  std::unique_ptr<SNode> Alternation(int depth) {
    if (depth > kMaxDepth) throw CBadPattern(ToolsText(64359));
    auto alt = std::make_unique<SNode>();
    alt->kind = SNode::alternation;
    // A sequence may be empty, so "a|" matches "a" or nothing.
    alt->children.push_back(Sequence(depth));
    while (More() && Peek() == '|') {
      ++m_at;
      alt->children.push_back(Sequence(depth));
    }
    return alt;
  }

  std::unique_ptr<SNode> Sequence(int depth) {
    auto seq = std::make_unique<SNode>();
    seq->kind = SNode::sequence;
    while (More() && Peek() != '|' && Peek() != ')') {
      auto atom = Atom(depth);
      seq->children.push_back(Quantified(std::move(atom)));
    }
    return seq;
  }

  int Number() {
    if (!More() || Peek() < '0' || Peek() > '9') throw CBadPattern(ToolsText(64345));
    int n = 0;
    while (More() && Peek() >= '0' && Peek() <= '9') {
      n = n * 10 + (Peek() - '0');
      // Checked at each digit, so a long run of digits is refused before n can overflow. 1000
      // itself is accepted.
      if (n > 1000) throw CBadPattern(ToolsText(64360));
      ++m_at;
    }
    return n;
  }

  // Wraps the atom again for each quantifier, the last one outermost: "a{2}*" is a repeat of a
  // repeat and matches an even number of letters.
  std::unique_ptr<SNode> Quantified(std::unique_ptr<SNode> atom) {
    while (More()) {
      int min = 0, max = -1;
      const char q = Peek();
      if (q == '*') {
        ++m_at;
      } else if (q == '+') {
        min = 1;
        ++m_at;
      } else if (q == '?') {
        max = 1;
        ++m_at;
      } else if (q == '{') {
        ++m_at;
        min = max = Number();
        if (More() && Peek() == ',') {
          ++m_at;
          max = More() && Peek() == '}' ? -1 : Number();
        }
        if (!More() || Peek() != '}') throw CBadPattern(ToolsText(64346));
        ++m_at;
        if (max >= 0 && max < min) throw CBadPattern(ToolsText(64347));
      } else {
        break;
      }
      if (atom->kind == SNode::start || atom->kind == SNode::end)
        throw CBadPattern(ToolsText(64348));
      auto rep = std::make_unique<SNode>();
      rep->kind = SNode::repeat;
      rep->min = min;
      rep->max = max;
      if (More() && Peek() == '?') {
        rep->greedy = false;
        ++m_at;
      }
      rep->children.push_back(std::move(atom));
      atom = std::move(rep);
    }
    return atom;
  }

  // Adds the same ranges for a letter and its capital; negating is up to the caller.
  static void ClassOf(char e, SNode& n) {
    auto add = [&](unsigned char a, unsigned char b) { n.ranges.emplace_back(a, b); };
    switch (e) {
      case 'd':
      case 'D':
        add('0', '9');
        break;
      case 'w':
      case 'W':
        add('0', '9');
        add('a', 'z');
        add('A', 'Z');
        add('_', '_');
        break;
      case 's':
      case 'S':
        add(' ', ' ');
        // Tab to carriage return are five adjacent codes, 9 to 13.
        add('\t', '\r');
        break;
      default:
        break;
    }
  }

  char Escaped() {
    if (!More()) throw CBadPattern(ToolsText(64349));
    const char e = m_p[m_at++];
    if (e >= '0' && e <= '9') throw CBadPattern(ToolsText(64350));
    switch (e) {
      case 'n':
        return '\n';
      case 't':
        return '\t';
      case 'r':
        return '\r';
      default:
        break;
    }
    // A letter without a meaning here is an error, so "\b" does not silently match the letter b.
    // Punctuation stands for itself.
    if ((e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z'))
      throw CBadPattern(ToolsText(64351, {std::string(1, e)}));
    return e;
  }

  std::unique_ptr<SNode> Atom(int depth) {
    auto n = std::make_unique<SNode>();
    const char c = m_p[m_at++];
    switch (c) {
      case '.':
        n->kind = SNode::any;
        return n;
      case '^':
        n->kind = SNode::start;
        return n;
      case '$':
        n->kind = SNode::end;
        return n;
      case '*':
      case '+':
      case '?':
      case '{':
        throw CBadPattern(ToolsText(64348));
      case '(': {
        n->kind = SNode::group;
        // compare accepts a start equal to the size, so a "(" that ends the pattern passes here
        // and fails below for want of its ")".
        if (m_p.compare(m_at, 2, "?:") == 0) {
          m_at += 2;
        } else if (More() && Peek() == '?') {
          throw CBadPattern(ToolsText(64352));
        } else {
          // Numbered before the contents are parsed, so groups count by their opening parenthesis:
          // in "((a)b)" the outer one is 0 and the inner one 1.
          n->capture = m_captures++;
        }
        n->children.push_back(Alternation(depth + 1));
        if (!More() || Peek() != ')') throw CBadPattern(ToolsText(64353));
        ++m_at;
        return n;
      }
      case '[': {
        n->kind = SNode::set;
        if (More() && Peek() == '^') {
          n->negated = true;
          ++m_at;
        }
        // A "]" right after "[" or "[^" is a member and not the end: "[]a]" matches "]" or "a".
        bool first = true;
        while (More() && (Peek() != ']' || first)) {
          first = false;
          char a = m_p[m_at++];
          if (a == '\\') {
            if (More() && std::string("dwsDWS").find(Peek()) != std::string::npos) {
              // One negated flag serves the whole set, so a capital class among other members
              // cannot be expressed.
              if (std::isupper(static_cast<unsigned char>(Peek())))
                throw CBadPattern(ToolsText(64354));
              ClassOf(m_p[m_at++], *n);
              continue;
            }
            a = Escaped();
          }
          char b = a;
          // A "-" just before "]" is a plain member, so "[a-]" holds "a" and "-".
          if (m_at + 1 < m_p.size() && Peek() == '-' && m_p[m_at + 1] != ']') {
            ++m_at;
            b = m_p[m_at++];
            if (b == '\\') b = Escaped();
            if (static_cast<unsigned char>(b) < static_cast<unsigned char>(a))
              throw CBadPattern(ToolsText(64355));
          }
          n->ranges.emplace_back(static_cast<unsigned char>(a), static_cast<unsigned char>(b));
        }
        if (!More()) throw CBadPattern(ToolsText(64356));
        ++m_at;
        return n;
      }
      case '\\': {
        if (More() && std::string("dwsDWS").find(Peek()) != std::string::npos) {
          const char e = m_p[m_at++];
          n->kind = SNode::set;
          n->negated = std::isupper(static_cast<unsigned char>(e)) != 0;
          ClassOf(static_cast<char>(std::tolower(static_cast<unsigned char>(e))), *n);
          return n;
        }
        n->c = Escaped();
        return n;
      }
      default:
        n->c = c;
        return n;
    }
  }

  const std::string& m_p;
  std::size_t m_at = 0;
  int m_captures = 0;
};

using Next = std::function<bool(std::size_t)>;

class CMatcher {
 public:
  CMatcher(const std::string& text, int captures, long maxSteps)
      : m_text(text),
        m_caps(static_cast<std::size_t>(captures), {std::string::npos, 0}),
        m_left(maxSteps) {}

  // True when n matches at `at` and the rest accepts the position after it. The lambdas hold next
  // by reference, which works because they run before the call that made them returns; one kept
  // for later would dangle.
  bool Match(const SNode& n, std::size_t at, const Next& next) {
    // Steps and nested calls are limited apart: "a*" over 5,000 letters takes few steps but nests
    // a call for each letter, so it ends as tooComplex.
    if (--m_left < 0 || m_depth > kMaxFrames) throw CTooComplex{};
    struct SDeeper {
      int& depth;
      explicit SDeeper(int& d) : depth(++d) {}
      ~SDeeper() { --depth; }
    } deeper(m_depth);
    switch (n.kind) {
      case SNode::literal:
        return at < m_text.size() && m_text[at] == n.c && next(at + 1);
      case SNode::any:
        // Moves on by one char, so a character encoded in several bytes needs several dots.
        return at < m_text.size() && m_text[at] != '\n' && next(at + 1);
      case SNode::set: {
        if (at >= m_text.size()) return false;
        const unsigned char c = static_cast<unsigned char>(m_text[at]);
        bool in = false;
        for (const auto& [a, b] : n.ranges) in = in || (c >= a && c <= b);
        return in != n.negated && next(at + 1);
      }
      case SNode::start:
        return at == 0 && next(at);
      case SNode::end:
        return at == m_text.size() && next(at);
      case SNode::group: {
        if (n.capture < 0) return Match(*n.children[0], at, next);
        auto& cap = m_caps[static_cast<std::size_t>(n.capture)];
        return Match(*n.children[0], at, [&, at](std::size_t e) {
          // Recorded before the rest runs and put back if that fails: "(a|ab)c" on "abc" records
          // "a", restores, then records "ab". In a repeated group the last pass stays.
          const auto old = cap;
          cap = {at, e};
          if (next(e)) return true;
          cap = old;
          return false;
        });
      }
      case SNode::alternation:
        for (const auto& child : n.children)
          if (Match(*child, at, next)) return true;
        return false;
      case SNode::sequence:
        return Sequence(n, 0, at, next);
      case SNode::repeat:
        return Repeat(n, 0, at, next);
    }
    return false;
  }

  std::vector<std::pair<std::size_t, std::size_t>>& Captures() { return m_caps; }

 private:
  // Each child gets the remaining children as its continuation, so a failure further on returns
  // into it and it can try another length.
  bool Sequence(const SNode& n, std::size_t i, std::size_t at, const Next& next) {
    if (i == n.children.size()) return next(at);
    return Match(*n.children[i], at, [&, i](std::size_t e) { return Sequence(n, i + 1, e, next); });
  }

  bool Repeat(const SNode& n, int count, std::size_t at, const Next& next) {
    if (--m_left < 0) throw CTooComplex{};
    const auto more = [&] {
      if (n.max >= 0 && count >= n.max) return false;
      return Match(*n.children[0], at, [&, count, at](std::size_t e) {
        // An empty pass past the minimum would repeat for ever.
        if (e == at && count >= n.min) return false;
        return Repeat(n, count + 1, e, next);
      });
    };
    // Below the minimum, stopping is no choice. From there on greedy decides just which is tried
    // first: "(a+?)(a*)" on "aaa" gives "a" and "aa".
    if (count < n.min) return more();
    if (n.greedy) return more() || next(at);
    return next(at) || more();
  }

  const std::string& m_text;
  std::vector<std::pair<std::size_t, std::size_t>> m_caps;
  long m_left;
  int m_depth = 0;
};

}  // namespace

RegexMatch BoundedRegexMatch(const std::string& pattern, const std::string& text,
                             std::vector<std::string>& groups, std::string& error, long maxSteps) {
  groups.clear();
  if (pattern.size() > kMaxPattern) {
    error = ToolsText(64357, {std::to_string(kMaxPattern)});
    return RegexMatch::badPattern;
  }
  std::unique_ptr<SNode> root;
  int captures = 0;
  try {
    CParser parser(pattern);
    root = parser.Parse();
    captures = parser.Captures();
  } catch (const CBadPattern& e) {
    error = ToolsText(64361, {pattern, e.what()});
    return RegexMatch::badPattern;
  }
  CMatcher matcher(text, captures, maxSteps);
  try {
    // The last continuation accepts nothing but the end of the text, so "a|ab" on "ab" fails with
    // its first choice and matches with the second.
    if (!matcher.Match(*root, 0, [&](std::size_t e) { return e == text.size(); }))
      return RegexMatch::notMatched;
  } catch (const CTooComplex&) {
    error = ToolsText(64362, {pattern, text});
    return RegexMatch::tooComplex;
  }
  // A group left at npos took no part; it gives the same empty string as a group that matched
  // nothing.
  for (const auto& [a, e] : matcher.Captures())
    groups.push_back(a == std::string::npos ? std::string() : text.substr(a, e - a));
  return RegexMatch::matched;
}

}  // namespace nuvratools
