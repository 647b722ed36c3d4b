/*
 * Turns HTML markup into a tree of nodes, lets callers edit that tree and writes it back as HTML.
 * ParseFragment walks the markup once, cuts it into text, start tags and end tags, and feeds them
 * in source order to CTreeBuilder, which keeps the open elements on a stack and hands back
 * parentless nodes. SetInnerHTML and InsertAdjacentHTML hang those nodes into an existing tree;
 * WriteOuter and WriteInner recurse over it to produce markup again. A parent owns its children
 * through shared pointers while a child points back with a raw one, so an edit must change both
 * sides together. Reading and writing share the void tag list, the entity rules and the script and
 * style exception, and must keep agreeing on them for markup to survive a round trip.
 */
#include "authoring/testrun/htmledit/HtmlTree.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <unordered_map>

namespace duvodi::htmledit {

namespace {

// A name missing here is kept in lower case, so it does not match the upper-case names the parser
// and the writer compare with.
constexpr std::array kKnownTags = {
    "A",      "ABBR",     "APPLET",  "AREA",     "B",      "BASE",   "BIG",   "BLOCKQUOTE", "BODY",
    "BR",     "BUTTON",   "CAPTION", "CENTER",   "CITE",   "CODE",   "COL",   "COLGROUP",   "DD",
    "DIV",    "DL",       "DT",      "EM",       "EMBED",  "FONT",   "FORM",  "FRAMESET",   "H1",
    "H2",     "H3",       "H4",      "H5",       "H6",     "HEAD",   "HR",    "HTML",       "I",
    "IFRAME", "IMG",      "INPUT",   "LABEL",    "LAYER",  "LI",     "LINK",  "MAP",        "META",
    "NOBR",   "NOSCRIPT", "OBJECT",  "OL",       "OPTION", "P",      "PARAM", "PRE",        "S",
    "SCRIPT", "SELECT",   "SMALL",   "SPAN",     "STRIKE", "STRONG", "STYLE", "SUB",        "SUP",
    "TABLE",  "TBODY",    "TD",      "TEXTAREA", "TFOOT",  "TH",     "THEAD", "TITLE",      "TR",
    "TT",     "U",        "UL",      "WBR"};

// Read in two places that must agree: Start does not leave these open, and WriteOuter writes
// neither content nor end tag for them. A child appended to such a node by an edit is therefore
// not written.
constexpr std::array kVoidTags = {"AREA", "BASE",  "BR",   "COL",  "EMBED", "HR",
                                  "IMG",  "INPUT", "LINK", "META", "PARAM", "WBR"};

// The comparison is by content and exact in case, so a parsed name has to go through
// BrowserTagName first.
template <std::size_t N>
bool In(const std::array<const char*, N>& list, std::string_view tag) {
  return std::any_of(list.begin(), list.end(), [&](const char* t) { return tag == t; });
}

bool In(std::initializer_list<std::string_view> list, std::string_view tag) {
  return std::find(list.begin(), list.end(), tag) != list.end();
}

// The cast to unsigned char matters for UTF-8 bytes: a negative char passed to std::toupper is
// undefined behaviour.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

// Gives the form names are stored in, so the lookups can compare with plain equality.
std::string DomAttributeName(std::string_view name) {
  return SameNoCase(name, "className") ? std::string("class") : Lower(name);
}

// Zero, surrogates and values above 0x10FFFF come out as U+FFFD, so a numeric reference cannot put
// a NUL or invalid UTF-8 into the text. Example: 0x20AC takes the three-byte branch and gives E2
// 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct SEntity {
  const char* name;
  std::uint32_t code;
};
// Names match whole and in exact case. One not listed stays as text, and its ampersand is escaped
// on writing: "&hellip;" is written "&amp;hellip;", which reads back as the same text.
constexpr std::array<SEntity, 16> kEntities = {{{"nbsp", 0xA0},
                                                {"amp", '&'},
                                                {"lt", '<'},
                                                {"gt", '>'},
                                                {"quot", '"'},
                                                {"apos", '\''},
                                                {"copy", 0xA9},
                                                {"reg", 0xAE},
                                                {"eacute", 0xE9},
                                                {"egrave", 0xE8},
                                                {"agrave", 0xE0},
                                                {"ccedil", 0xE7},
                                                {"euro", 0x20AC},
                                                {"laquo", 0xAB},
                                                {"raquo", 0xBB},
                                                {"ecirc", 0xEA}}};

// Character references become their characters; an unknown one stays as written.
std::string Decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    const std::size_t semi = s.find(';', i + 1);
    // The name or number between '&' and ';' may have at most 11 characters. Otherwise the '&' is
    // an ordinary character and reading goes on right after it.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += s[i++];
      continue;
    }
    std::string_view body = s.substr(i + 1, semi - i - 1);
    bool done = false;
    // The size test makes body[1] readable; "&#;" goes to the name search, matches nothing and
    // stays as written.
    if (body.size() > 1 && body[0] == '#') {
      std::uint32_t cp = 0;
      bool hex = body[1] == 'x' || body[1] == 'X';
      std::string_view digits = body.substr(hex ? 2 : 1);
      // "&#x;" has no digits and stays as written.
      bool ok = !digits.empty();
      for (char c : digits) {
        int d = std::isdigit(static_cast<unsigned char>(c))           ? c - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                      : -1;
        if (d < 0) {
          ok = false;
          break;
        }
        // The value sticks at 0x110000, so a long number cannot wrap round to a valid character:
        // "&#9999999999;" becomes U+FFFD.
        cp =
            std::min<std::uint32_t>(cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
      }
      if (ok) {
        AppendUtf8(out, cp);
        done = true;
      }
    } else {
      for (const SEntity& e : kEntities) {
        if (body == e.name) {
          AppendUtf8(out, e.code);
          done = true;
          break;
        }
      }
    }
    if (done) {
      // Decoded output is not looked at again, so "&amp;lt;" gives the text "&lt;" and not "<".
      i = semi + 1;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Attribute values are written between double quotes, so there '"' is escaped and '<' and '>'
// stay; in text it is the other way round.
std::string Escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      out += "&amp;";
    } else if (!attribute && c == '<') {
      out += "&lt;";
    } else if (!attribute && c == '>') {
      out += "&gt;";
    } else if (attribute && c == '"') {
      out += "&quot;";
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      // The no-break space is the two bytes C2 A0 in UTF-8; the extra step below skips the second
      // one.
      out += "&nbsp;";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// The colon keeps a prefixed name such as "o:p" in one piece.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Builds the tree under a root element that is not handed out. m_stack holds the open elements,
// outermost first, with the root at index 0; the closing loops stop at index 1, so there is always
// an element to append to. The raw pointers stay valid because m_root owns the tree until Take.
class CTreeBuilder {
 public:
  CTreeBuilder() : m_root(CHtmlNode::MakeElement("#fragment")) { m_stack.push_back(m_root.get()); }

  // Text goes to the innermost element on m_stack, even when one past the depth cap is open; it
  // then lands beside that one. Two calls make two nodes, so "a<!-- x -->b" gives separate "a" and
  // "b".
  void Text(std::string_view raw) {
    if (raw.empty()) return;
    m_stack.back()->AppendChild(CHtmlNode::MakeText(Decode(raw)));
  }

  // Not decoded, to match WriteOuter, which writes script and style content unescaped.
  void RawText(std::string_view raw) {
    m_stack.back()->AppendChild(CHtmlNode::MakeText(std::string(raw)));
  }

  // Closes what the new tag ends by implication, then appends the element and leaves it open
  // unless it is void. Elements closed here keep m_closedExplicitly false.
  void Start(std::string tag, std::vector<std::pair<std::string, std::string>> attributes) {
    // In "<td>a<td>b" the second cell becomes a sibling of the first. The TABLE boundary protects
    // an outer cell when the new one belongs to a table nested in it.
    if (In({"TD", "TH"}, tag)) {
      CloseOpen({"TD", "TH"}, {"TR", "TABLE"});
    } else if (tag == "TR") {
      CloseOpen({"TR"}, {"TABLE"});
    } else if (tag == "LI") {
      CloseOpen({"LI"}, {"UL", "OL"});
    }
    // A paragraph ends where a block starts: "<p>a<div>b" puts the DIV beside the P. A paragraph
    // outside the nearest listed boundary stays open.
    if (In({"P", "DIV", "TABLE", "UL", "OL", "H1", "H2", "H3", "H4", "H5", "H6", "HR"}, tag))
      CloseOpen({"P"}, {"TD", "TH", "TABLE", "LI", "DIV", "BODY"});
    // Asked before `tag` is moved from on the next line.
    const bool isVoid = In(kVoidTags, tag);
    HtmlNodePtr element = CHtmlNode::MakeElement(std::move(tag));
    // The first of two equal attribute names wins, while SetAttribute alone would let the last one
    // win.
    for (auto& [name, value] : attributes)
      if (!element->HasAttribute(name)) element->SetAttribute(name, value);
    CHtmlNode* raw = element.get();
    m_stack.back()->AppendChild(std::move(element));
    if (isVoid) return;
    // The size counts the root, so 255 nested elements fit on the stack and the 256th goes to
    // m_overflow.
    if (m_stack.size() <= kMaxParsedDepth) {
      m_stack.push_back(raw);
    } else {
      // The index is taken before the push, so it is the element's own place in m_overflow.
      m_overflowByTag[raw->GetTagName()].push_back(m_overflow.size());
      m_overflow.push_back(raw);
    }
  }

  // An element past the depth cap is still open for its own end tag, which
  // must not close one of its ancestors: otherwise the written tree, read
  // back, would come out different.
  void End(const std::string& tag) {
    if (auto it = m_overflowByTag.find(tag); it != m_overflowByTag.end() && !it->second.empty()) {
      const std::size_t at = it->second.back();
      m_overflow[at]->m_closedExplicitly = true;
      // Those opened after it close with it.
      for (std::size_t j = m_overflow.size(); j-- > at;)
        m_overflowByTag[m_overflow[j]->GetTagName()].pop_back();
      m_overflow.resize(at);
      return;
    }
    // Looks from the innermost element outwards. Those inside the match close with it but are not
    // marked as closed explicitly; an end tag without a match changes nothing.
    for (std::size_t i = m_stack.size(); i-- > 1;) {
      if (m_stack[i]->GetTagName() == tag) {
        m_stack[i]->m_closedExplicitly = true;
        Pop(i);
        return;
      }
    }
  }

  std::vector<HtmlNodePtr> Take() {
    // A copy, because Remove erases from the root's own list while the loop runs. The nodes come
    // out without a parent, ready to be inserted elsewhere.
    std::vector<HtmlNodePtr> nodes = m_root->GetChildren();
    for (const auto& n : nodes) n->Remove();
    return nodes;
  }

 private:
  // Closes the innermost open target together with what is open inside it, unless a boundary comes
  // first.
  void CloseOpen(std::initializer_list<std::string_view> targets,
                 std::initializer_list<std::string_view> boundaries) {
    for (std::size_t i = m_stack.size(); i-- > 1;) {
      const std::string& t = m_stack[i]->GetTagName();
      if (In(targets, t)) {
        Pop(i);
        return;
      }
      if (In(boundaries, t)) return;
    }
  }

  // Elements past the cap belong to the innermost open one; they close with it.
  void Pop(std::size_t size) {
    // `size` is the index of the element being closed, so that element goes too. Callers pass at
    // least 1, which keeps the root.
    m_stack.resize(size);
    m_overflow.clear();
    m_overflowByTag.clear();
  }

  HtmlNodePtr m_root;
  std::vector<CHtmlNode*> m_stack;
  std::vector<CHtmlNode*> m_overflow;  // open past the cap, innermost last
  // Where each tag stands in m_overflow, so an end tag finds its element
  // without a scan: input of any size stays linear.
  std::unordered_map<std::string, std::vector<std::size_t>> m_overflowByTag;
};

// Reads a tag's attributes from `i` (just after its name) up to its closing
// '>', whose position it returns; npos when the tag never closes. A '>'
// inside a quoted value does not close it.
std::size_t ParseAttributes(std::string_view s, std::size_t i,
                            std::vector<std::pair<std::string, std::string>>& attributes) {
  // A '/' counts as a space between attributes, so "<br/>" reads as "<br>".
  for (;;) {
    while (i < s.size() && (IsSpace(s[i]) || s[i] == '/')) ++i;
    if (i >= s.size()) return std::string_view::npos;
    if (s[i] == '>') return i;
    const std::size_t nameStart = i;
    while (i < s.size() && !IsSpace(s[i]) && s[i] != '=' && s[i] != '/' && s[i] != '>') ++i;
    std::string name = Lower(s.substr(nameStart, i - nameStart));
    while (i < s.size() && IsSpace(s[i])) ++i;
    std::string value;
    // Without '=' the value is empty: "disabled" is written back as disabled="".
    if (i < s.size() && s[i] == '=') {
      ++i;
      while (i < s.size() && IsSpace(s[i])) ++i;
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        const char quote = s[i++];
        const std::size_t end = s.find(quote, i);
        // An unclosed quote swallows the rest of the input, so the tag counts as never closed.
        if (end == std::string_view::npos) return end;
        value = Decode(s.substr(i, end - i));
        i = end + 1;
      } else {
        // A '/' belongs to an unquoted value, as in href=a/b.
        const std::size_t valueStart = i;
        while (i < s.size() && !IsSpace(s[i]) && s[i] != '>') ++i;
        value = Decode(s.substr(valueStart, i - valueStart));
      }
    }
    // A stray '=' gives an empty name: in <a ="x" href=y> the "x" is read past and dropped, and
    // href is kept.
    if (!name.empty()) attributes.emplace_back(std::move(name), std::move(value));
  }
}

}  // namespace

// "div" gives "DIV", while a name outside kKnownTags, such as "Section", gives "section".
std::string BrowserTagName(std::string_view name) {
  std::string upper = Upper(name);
  return In(kKnownTags, upper) ? upper : Lower(name);
}

// Quotes stay as they are, so the result suits text between tags and not an attribute value.
std::string EscapeText(std::string_view text) { return Escape(text, false); }

// What lies before textStart has been passed to the builder or dropped; from textStart to `i` is
// pending text. A branch that consumes markup must first flush that text and then move both
// positions past the markup.
std::vector<HtmlNodePtr> ParseFragment(std::string_view html) {
  CTreeBuilder builder;
  std::size_t textStart = 0;
  std::size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<' || i + 1 >= html.size()) {
      ++i;
      continue;
    }
    const char next = html[i + 1];
    if (html.substr(i, 4) == "<!--") {
      builder.Text(html.substr(textStart, i - textStart));
      // A comment that never ends takes the rest of the input with it.
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
      textStart = i;
      continue;
    }
    const bool endTag = next == '/';
    const std::size_t nameStart = i + (endTag ? 2 : 1);
    // Declarations and processing instructions, such as "<!DOCTYPE html>", are dropped up to the
    // next '>'.
    if (next == '!' || next == '?') {
      builder.Text(html.substr(textStart, i - textStart));
      const std::size_t end = html.find('>', i);
      i = end == std::string_view::npos ? html.size() : end + 1;
      textStart = i;
      continue;
    }
    // A '<' without a letter after it, as in "a < b", stays in the pending text and is written
    // back as "&lt;".
    if (nameStart >= html.size() || !std::isalpha(static_cast<unsigned char>(html[nameStart]))) {
      ++i;
      continue;
    }
    std::size_t nameEnd = nameStart;
    while (nameEnd < html.size() && IsNameChar(html[nameEnd])) ++nameEnd;
    std::vector<std::pair<std::string, std::string>> attributes;
    // Run for end tags too, to find their '>'; their attributes are then ignored.
    const std::size_t end = ParseAttributes(html, nameEnd, attributes);
    // textStart still points before this tag, so the final Text call keeps the tag as written:
    // "a<b" becomes one text node.
    if (end == std::string_view::npos) break;  // the rest is text
    builder.Text(html.substr(textStart, i - textStart));
    std::string tag = BrowserTagName(html.substr(nameStart, nameEnd - nameStart));
    const bool rawText = !endTag && (tag == "SCRIPT" || tag == "STYLE");
    if (endTag) {
      builder.End(tag);
    } else {
      builder.Start(tag, std::move(attributes));
    }
    i = end + 1;
    textStart = i;
    if (rawText) {
      // Script and style content is text up to its end tag, taken as written.
      // The tag's name must end there, as browsers read it ("</script" at the
      // end, or "</scriptx", is still text): otherwise what is written back
      // would read differently.
      const std::string closing = "</" + Lower(tag);
      auto closesHere = [&](std::size_t at) {
        // Near the end of the input substr returns a shorter piece, which cannot equal the closing
        // text.
        if (Lower(html.substr(at, closing.size())) != closing) return false;
        const std::size_t after = at + closing.size();
        if (after >= html.size()) return false;
        const char c = html[after];
        return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
      };
      // Tests the first position as well, so an empty script gets no text node, then jumps from
      // one '<' to the next. Without an end tag the rest of the input is content.
      std::size_t close = i;
      while (close < html.size() && !closesHere(close)) {
        close = html.find('<', close + 1);
        if (close == std::string_view::npos) close = html.size();
      }
      if (close > i) builder.RawText(html.substr(i, close - i));
      // The end tag is left for the main loop, which closes the element through End.
      i = textStart = close;
      // An end tag cut off by the end of the input is dropped, as browsers do:
      // kept as text it would be written back where it closes the element.
      std::vector<std::pair<std::string, std::string>> ignored;
      if (close < html.size() &&
          ParseAttributes(html, close + closing.size(), ignored) == std::string_view::npos)
        i = textStart = html.size();
    }
  }
  builder.Text(html.substr(textStart));
  return builder.Take();
}

// The name is stored as given, and later comparisons are exact, so pass it in the form
// BrowserTagName returns. An element made here counts as not closed explicitly, so a "P" is
// written without its end tag until m_closedExplicitly is set.
HtmlNodePtr CHtmlNode::MakeElement(std::string tag) {
  HtmlNodePtr node(new CHtmlNode(Kind::Element));
  node->m_tag = std::move(tag);
  return node;
}

// Takes plain characters, not markup: "<b>" is written out as "&lt;b&gt;", except inside script
// and style.
HtmlNodePtr CHtmlNode::MakeText(std::string text) {
  HtmlNodePtr node(new CHtmlNode(Kind::Text));
  node->m_text = std::move(text);
  return node;
}

// Children still held elsewhere must not point at a freed parent.
CHtmlNode::~CHtmlNode() {
  for (auto& c : m_children) c->m_parent = nullptr;
}

std::vector<HtmlNodePtr> CHtmlNode::GetChildElements() const {
  std::vector<HtmlNodePtr> elements;
  for (const auto& c : m_children)
    if (c->IsElement()) elements.push_back(c);
  return elements;
}

// A missing attribute and an empty one both give an empty string; HasAttribute tells them apart.
std::string CHtmlNode::GetAttribute(std::string_view name) const {
  const std::string n = DomAttributeName(name);
  for (const auto& [k, v] : m_attributes)
    if (k == n) return v;
  return {};
}

bool CHtmlNode::HasAttribute(std::string_view name) const {
  const std::string n = DomAttributeName(name);
  return std::any_of(m_attributes.begin(), m_attributes.end(),
                     [&](const auto& a) { return a.first == n; });
}

// An existing attribute keeps its place and a new one goes last, which is the order WriteOuter
// uses.
void CHtmlNode::SetAttribute(std::string_view name, std::string_view value) {
  const std::string n = DomAttributeName(name);
  for (auto& [k, v] : m_attributes) {
    if (k == n) {
      v = value;
      return;
    }
  }
  m_attributes.emplace_back(n, std::string(value));
}

bool CHtmlNode::RemoveAttribute(std::string_view name) {
  const std::string n = DomAttributeName(name);
  auto it = std::find_if(m_attributes.begin(), m_attributes.end(),
                         [&](const auto& a) { return a.first == n; });
  if (it == m_attributes.end()) return false;
  m_attributes.erase(it);
  return true;
}

// Found by a scan of the siblings, so the cost grows with their number.
int CHtmlNode::IndexInParent() const {
  if (!m_parent) return -1;
  const auto& siblings = m_parent->m_children;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return -1;
}

bool CHtmlNode::Remove() {
  const int index = IndexInParent();
  if (index < 0) return false;
  // Kept in a local because m_parent is cleared first: once the erase has run, this node may no
  // longer exist.
  CHtmlNode* parent = m_parent;
  m_parent = nullptr;
  parent->m_children.erase(parent->m_children.begin() + index);  // may free this node last
  return true;
}

bool CHtmlNode::RemoveTag() {
  const int index = IndexInParent();
  if (index < 0) return false;
  // The parent's list may hold the last reference; without this one the erase below could free the
  // node while its members are still being used.
  HtmlNodePtr self = shared_from_this();
  CHtmlNode* parent = m_parent;
  std::vector<HtmlNodePtr> children = std::move(m_children);
  m_children.clear();
  parent->m_children.erase(parent->m_children.begin() + index);
  m_parent = nullptr;
  for (std::size_t i = 0; i < children.size(); ++i) {
    children[i]->m_parent = parent;
    // The children take the node's place in order: for a node at index 2 with two children, they
    // land at 2 and 3.
    parent->m_children.insert(parent->m_children.begin() + index + static_cast<long>(i),
                              children[i]);
  }
  return true;
}

void CHtmlNode::AppendChild(HtmlNodePtr child) { InsertChild(m_children.size(), std::move(child)); }

// Moves the child if it already has a parent. `position` counts in the list as it is after the
// child has left its old place. The child must not be this node or one of its ancestors, as the
// tree would then own itself in a circle.
void CHtmlNode::InsertChild(std::size_t position, HtmlNodePtr child) {
  if (child->m_parent) child->Remove();
  child->m_parent = this;
  // The clamp is needed when AppendChild moves a node within its own parent: for A in [A, B] the
  // position is 2, but one child is left after the removal, so A goes in at 1.
  m_children.insert(m_children.begin() + static_cast<long>(std::min(position, m_children.size())),
                    std::move(child));
}

void CHtmlNode::WriteInner(std::string& out) const {
  for (const auto& c : m_children) c->WriteOuter(out);
}

void CHtmlNode::WriteOuter(std::string& out) const {
  if (!IsElement()) {
    // Script and style content is written as it came.
    const bool raw = m_parent && (m_parent->m_tag == "SCRIPT" || m_parent->m_tag == "STYLE");
    out += raw ? m_text : Escape(m_text, false);
    return;
  }
  out += '<';
  out += m_tag;
  for (const auto& [k, v] : m_attributes) {
    out += ' ';
    out += k;
    out += "=\"";
    out += Escape(v, true);
    out += '"';
  }
  out += '>';
  if (In(kVoidTags, m_tag)) return;
  WriteInner(out);
  // "<p>a<p>b</p>" is written "<P>a<P>b</P>": the first paragraph was closed by the second one and
  // not by an end tag.
  if (m_tag == "P" && !m_closedExplicitly) return;
  out += "</";
  out += m_tag;
  out += '>';
}

std::string CHtmlNode::GetInnerHTML() const {
  std::string out;
  WriteInner(out);
  return out;
}

std::string CHtmlNode::GetOuterHTML() const {
  std::string out;
  WriteOuter(out);
  return out;
}

// Texts are joined with nothing between them, so "<p>a</p><p>b</p>" gives "ab" and a BR leaves no
// trace.
std::string CHtmlNode::GetInnerText() const {
  if (!IsElement()) return m_text;
  std::string out;
  for (const auto& c : m_children) out += c->GetInnerText();
  return out;
}

// `html` must not view a string owned by the old children, since they may be freed before it is
// parsed. The depth cap counts from the fragment's own top, not from this node's depth in its
// tree.
void CHtmlNode::SetInnerHTML(std::string_view html) {
  for (auto& c : m_children) c->m_parent = nullptr;
  m_children.clear();
  for (auto& n : ParseFragment(html)) AppendChild(std::move(n));
}

bool CHtmlNode::InsertAdjacentHTML(std::string_view where, std::string_view html) {
  std::size_t position = 0;
  CHtmlNode* into = this;
  if (SameNoCase(where, "afterBegin")) {
    position = 0;
  } else if (SameNoCase(where, "beforeEnd")) {
    position = m_children.size();
  } else if (SameNoCase(where, "beforeBegin") || SameNoCase(where, "afterEnd")) {
    const int index = IndexInParent();
    if (index < 0) return false;
    into = m_parent;
    position = static_cast<std::size_t>(index) + (SameNoCase(where, "afterEnd") ? 1 : 0);
  } else {
    return false;
  }
  // The rising position keeps the new nodes in source order; inserting them all at one position
  // would reverse them.
  for (auto& n : ParseFragment(html)) into->InsertChild(position++, std::move(n));
  return true;
}

// Judged by markup and not by visible text: a BR or a no-break space inside makes the node
// non-empty, while an element without children, even an IMG, is empty.
bool CHtmlNode::IsEmpty() const {
  const std::string inner = GetInnerHTML();
  return inner.find_first_not_of("\r\n \t") == std::string::npos;
}

CHtmlNode* CHtmlNode::FindParent(std::string_view tag) {
  for (CHtmlNode* n = this; n; n = n->m_parent)
    if (n->IsElement() && n->m_tag == tag) return n;
  return nullptr;
}

// Uses its own stack instead of recursion. The result holds references of its own, so a caller may
// remove or unwrap nodes while going through it. The node must already be owned by a shared
// pointer.
std::vector<HtmlNodePtr> CHtmlNode::FindAll(std::string_view tag) {
  std::vector<HtmlNodePtr> found;
  std::vector<HtmlNodePtr> pending{shared_from_this()};
  while (!pending.empty()) {
    HtmlNodePtr n = pending.back();
    pending.pop_back();
    if (!n->IsElement()) continue;
    if (n->m_tag == tag) found.push_back(n);
    // Pushed in reverse so that the first child is popped first, which gives document order.
    for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it) pending.push_back(*it);
  }
  return found;
}

}  // namespace duvodi::htmledit
