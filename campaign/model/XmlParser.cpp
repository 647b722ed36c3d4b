/*
 * Turns XML text into a tree of elements and back. Load decodes a file and hands the text to
 * Parse, which gathers characters into a tag or a text buffer and builds the tree below m_current,
 * the innermost open element; Save goes the other way through GetDocumentText and WriteElement.
 * Text and attribute values stay escaped inside the tree: AddElement escapes its text and
 * SetAttribute its value, GetText and GetAttribute unescape, and WriteElement copies them as held.
 * Searches among children share a cursor kept in the parent.
 */
#include "campaign/model/XmlParser.h"

#include <cstring>

#include "campaign/model/TextCompare.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"

namespace nuvra_wave {
namespace {

constexpr const char* kLineEnd = "\r\n";

struct SEntity {
  char character;
  const char* entity;
};

// The order in which Escape replaces; ampersands must go first.
constexpr SEntity kEntities[] = {
    {'&', "&amp;"}, {'\'', "&apos;"}, {'"', "&quot;"}, {'<', "&lt;"}, {'>', "&gt;"}};

std::string TrimSpaces(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string TrimWhite(const std::string& text) {
  const char* white = " \t\r\n";
  std::size_t first = text.find_first_not_of(white);
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(white);
  return text.substr(first, last - first + 1);
}

// One attribute of an attribute text: where its name and value lie.
struct SAttribute {
  std::size_t nameStart, nameEnd, valueStart, valueEnd;
};

// Walks the name="value" pairs in order, so a name is only ever matched
// whole and never inside another attribute's name or value.
bool FindAttribute(const std::string& attributes, const std::string& name, SAttribute& found) {
  // In id="7" name="x", looking for name: the first pass covers 0 to 5 without a match, i moves to
  // 6, and the second pass yields the name at 7 to 11 and the value at 13 to 14, ends exclusive.
  std::size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && attributes[i] == ' ') ++i;
    std::size_t equals = attributes.find('=', i);
    if (equals == std::string::npos) return false;
    std::size_t nameEnd = equals;
    while (nameEnd > i && attributes[nameEnd - 1] == ' ') --nameEnd;
    std::size_t open = equals + 1;
    while (open < attributes.size() && attributes[open] == ' ') ++open;
    if (open >= attributes.size() || attributes[open] != '"') return false;
    std::size_t close = attributes.find('"', open + 1);
    // With no closing quote the value runs to the end; valueEnd equal to the size is how
    // SetAttribute recognises this.
    if (close == std::string::npos) close = attributes.size();
    if (attributes.compare(i, nameEnd - i, name) == 0) {
      found = {i, nameEnd, open + 1, close};
      return true;
    }
    i = close + 1;
  }
  return false;
}

// Windows-1252 for the ANSI files; what it cannot hold becomes "?".
std::string ToAnsi(const std::string& utf8) {
  static const char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::u16string wide = CStaticTools::ToUTF16(utf8);
  std::string out;
  out.reserve(wide.size());
  for (char16_t c : wide) {
    // These codes have the same value in both sets. The rest are found by position: 0x20AC sits at
    // index 0 and becomes byte 0x80. Zero entries mark bytes without a character. A character that
    // takes two UTF-16 units comes out as two question marks.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] && kHigh[k] == c) mapped = static_cast<char>(0x80 + k);
    out += mapped;
  }
  return out;
}

// Classifies a tag buffer: -1 ignored (declarations, comments), 0 opening,
// 1 closing, 2 empty element; `tagText` gets the text between the brackets.
int Classify(const std::string& buffer, std::string& tagText) {
  tagText.clear();
  if (buffer.empty()) return -1;
  int kind = 0;
  char previous = 0;
  for (char c : buffer) {
    bool consumed = false;
    // Looks at the character after the bracket, not at a fixed position, since blanks may precede
    // the bracket in the buffer.
    if (previous == '<') {
      if (c == '!' || c == '?') return -1;
      if (c == '/') {
        kind = 1;
        consumed = true;
      }
    }
    if (previous == '/' && c == '>') {
      // The slash was added one step earlier, as only the next character shows that it ends the
      // tag: an empty element named br has gathered "br/" here and is left with "br".
      if (!tagText.empty()) tagText.pop_back();
      kind = 2;
    }
    if (!consumed && c != '<' && c != '>') tagText += c;
    previous = c;
  }
  return kind;
}

void SplitTag(const std::string& tagText, std::string& name, std::string& attributes) {
  std::size_t space = tagText.find(' ');
  if (space == std::string::npos) {
    name = tagText;
    attributes.clear();
  } else {
    name = tagText.substr(0, space);
    attributes = TrimSpaces(tagText.substr(space + 1));
  }
}

}  // namespace

CXmlElement::~CXmlElement() {
  // Children are moved onto a work list before they die, so each destructor
  // only ever sees an element without children.
  std::vector<std::unique_ptr<CXmlElement>> pending = std::move(Children);
  while (!pending.empty()) {
    std::unique_ptr<CXmlElement> element = std::move(pending.back());
    pending.pop_back();
    for (auto& child : element->Children) pending.push_back(std::move(child));
    element->Children.clear();
  }
}

void CXmlElement::Clear() {
  Name.clear();
  AttributeText.clear();
  Text.clear();
  SearchName.clear();
  {
    CXmlElement holder;  // its destructor frees the old subtree flat
    holder.Children = std::move(Children);
  }
  Children.clear();
  Cursor = -1;
  Parent = nullptr;
}

std::string CXmlParser::Escape(const std::string& text) {
  std::string out = text;
  // Each pass rewrites the output of the one before. With the ampersand first, "a<b" becomes
  // "a&lt;b"; with it last, the new ampersand would be escaped again to "a&amp;lt;b". For the same
  // reason text that is already escaped must not come through here.
  for (const SEntity& e : kEntities) {
    std::string replaced;
    for (char c : out) {
      if (c == e.character)
        replaced += e.entity;
      else
        replaced += c;
    }
    out = std::move(replaced);
  }
  return out;
}

std::string CXmlParser::Unescape(const std::string& text) {
  // One pass: each entity becomes its character once, so "&amp;apos;" reads
  // back as "&apos;".
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const SEntity& e : kEntities) {
        std::size_t length = std::strlen(e.entity);
        // Near the end of the text, compare looks at what is left and fails to match; an ampersand
        // that starts no known entity is copied as it is.
        if (text.compare(i, length, e.entity) == 0) {
          out += e.character;
          i += length;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

CXmlElement* CXmlParser::AddElement(CXmlElement* parent, const std::string& name,
                                    const std::string* attributeText, const std::string* text) {
  auto element = std::make_unique<CXmlElement>();
  element->Name = TrimWhite(name);
  // The text comes in plain and is escaped here, but the attribute text is stored as given, so its
  // values must already be escaped.
  if (text) element->Text = Escape(*text);
  if (attributeText) element->AttributeText = *attributeText;
  element->Parent = parent;
  parent->Children.push_back(std::move(element));
  return parent->Children.back().get();
}

CXmlElement* CXmlParser::FindChild(CXmlElement* element, const std::string& name) {
  // Each search starts from the front whatever the cursor was, so of several children with one
  // name it returns the first. After a miss the cursor is -1, and NextChild would then start at
  // the first child.
  element->Cursor = -1;
  element->SearchName = name;
  for (int i = 0; i < static_cast<int>(element->Children.size()); ++i) {
    if (EqualsNoCase(element->Children[i]->Name, name)) {
      element->Cursor = i;
      return element->Children[i].get();
    }
  }
  return nullptr;
}

CXmlElement* CXmlParser::FirstChild(CXmlElement* element) {
  if (element->Children.empty()) {
    element->Cursor = -1;
    return nullptr;
  }
  element->Cursor = 0;
  return element->Children.front().get();
}

CXmlElement* CXmlParser::NextChild(CXmlElement* element) {
  // Past the last child the cursor rests on the end until FirstChild.
  int next = element->Cursor + 1;
  if (next >= static_cast<int>(element->Children.size())) {
    element->Cursor = static_cast<int>(element->Children.size());
    return nullptr;
  }
  element->Cursor = next;
  return element->Children[next].get();
}

std::string CXmlParser::GetText(const CXmlElement* element) const {
  return Unescape(element->Text);
}

std::string CXmlParser::GetAttribute(const CXmlElement* element, const std::string& name) const {
  SAttribute found;
  if (!FindAttribute(element->AttributeText, name, found)) return {};
  return Unescape(
      element->AttributeText.substr(found.valueStart, found.valueEnd - found.valueStart));
}

void CXmlParser::SetAttribute(CXmlElement* element, const std::string& name,
                              const std::string& value) {
  std::string& attributes = element->AttributeText;
  SAttribute found;
  // Names are compared byte for byte. A new attribute goes to the end; an existing one keeps its
  // place and only the value between its quotes is replaced.
  if (!FindAttribute(attributes, name, found)) {
    if (!attributes.empty()) attributes += ' ';
    attributes += name + "=\"" + Escape(value) + "\"";
    return;
  }
  if (found.valueEnd >= attributes.size()) return;  // no closing quote: leave it
  attributes.replace(found.valueStart, found.valueEnd - found.valueStart, Escape(value));
}

// ---- Writing ----

void CXmlParser::WriteElement(std::string& out, const CXmlElement* element) {
  // Returns before the depth changes, so each increase below has its matching decrease. An element
  // without a name drops out together with its children.
  if (!element || element->Name.empty()) return;
  ++m_depth;
  out.append(m_depth, '\t');
  out += '<';
  out += element->Name;
  if (!element->AttributeText.empty()) {
    out += ' ';
    out += element->AttributeText;
  }
  if (!element->Children.empty() || !element->Text.empty()) {
    out += '>';
    if (!element->Text.empty())
      out += element->Text;
    else
      out += kLineEnd;
    for (const auto& child : element->Children) WriteElement(out, child.get());
    if (element->Text.empty()) out.append(m_depth, '\t');
    out += "</";
    out += element->Name;
    out += '>';
    out += kLineEnd;
  } else {
    out += "/>";
    out += kLineEnd;
  }
  --m_depth;
}

std::string CXmlParser::GetDocumentText(bool wide) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-";
  out += wide ? "16" : "8";
  out += "\"?>";
  out += kLineEnd;
  // Starting at -1 puts the root at depth 0, without a tab; each level below adds one.
  m_depth = -1;
  WriteElement(out, &m_root);
  m_depth = -1;
  return out;
}

bool CXmlParser::Save(const std::string& path, int encoding, std::string* error) {
  bool wide = encoding != kEncodingAnsi;
  std::string text = GetDocumentText(wide);
  std::string bytes;
  if (wide) {
    std::u16string units = CStaticTools::ToUTF16(text);
    bytes = "\xFF\xFE";
    for (char16_t u : units) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
  } else {
    // The ANSI file says UTF-8 in its declaration; Load reads it as ANSI all
    // the same, as files of earlier versions need.
    bytes = ToAnsi(text);
  }
  return platform::files::WriteFileAtomic(path, bytes, error);
}

// ---- Reading ----

bool CXmlParser::Load(const std::string& path, int encodingHint) {
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes) || bytes.empty()) return false;
  bool marked = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                static_cast<unsigned char>(bytes[1]) == 0xFE;
  std::string_view body(bytes);
  if (marked) body.remove_prefix(2);
  // A hint outweighs the mark: with the ANSI hint a marked file is still read byte by byte, only
  // without its first two bytes. With neither hint nor mark the file is ANSI.
  bool utf16 = encodingHint == kEncodingUnicode || (encodingHint != kEncodingAnsi && marked);
  std::string text;
  if (utf16) {
    std::u16string units;
    // Testing i + 1 leaves out a lone last byte. The casts to unsigned char keep a low byte of
    // 0x80 or more from spilling sign bits into the high half.
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
      char16_t u = static_cast<char16_t>(static_cast<unsigned char>(body[i]) |
                                         (static_cast<unsigned char>(body[i + 1]) << 8));
      if (u == 0) break;
      units += u;
    }
    text = CStaticTools::ToUTF8(units);
  } else {
    std::size_t zero = body.find('\0');
    text = CStaticTools::FromAnsi(body.substr(0, zero));
  }
  if (text.empty()) return false;
  return Parse(text);
}

void CXmlParser::OpenTag(const std::string& tagText) {
  if (m_root.Name.empty()) {
    // After a leading declaration Parse still counts as inside a tag, so the line end before the
    // root lands in the tag buffer. Without this trim SplitTag would cut at that blank and leave
    // the root's name empty.
    SplitTag(TrimSpaces(tagText), m_root.Name, m_root.AttributeText);
    return;
  }
  auto element = std::make_unique<CXmlElement>();
  SplitTag(tagText, element->Name, element->AttributeText);
  element->Parent = m_current;
  m_current->Children.push_back(std::move(element));
  m_current = m_current->Children.back().get();
}

bool CXmlParser::Parse(const std::string& source) {
  m_root.Clear();
  m_current = &m_root;
  // Line ends and tabs become blanks in this copy, so splitting and trimming need to know one
  // character only. A line break inside an element's text is therefore read as a blank.
  m_documentText = source;
  for (char& c : m_documentText)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  std::string tagBuffer, textBuffer, tagText;
  bool insideTag = false;
  int depth = 0;
  for (char c : m_documentText) {
    if (c == '<') {
      tagBuffer += c;
      // Text is kept when there is some: an element's text written before
      // its children is not wiped by the tag of the first child.
      std::string text = TrimSpaces(textBuffer);
      // Text belongs to the element that is open when the next tag begins; of several pieces in
      // one element the last one stays.
      if (!text.empty()) m_current->Text = text;
      textBuffer.clear();
      insideTag = true;
    } else if (c == '>') {
      tagBuffer += c;
      int kind = Classify(tagBuffer, tagText);
      tagBuffer.clear();
      if (kind == 0 || kind == 2) {
        // The root is not counted: 256 levels below it are accepted, and the 257th clears the
        // tree.
        if (!m_root.Name.empty() && ++depth > kMaxDepth) {
          m_root.Clear();
          m_current = &m_root;
          return false;
        }
        OpenTag(tagText);
      }
      // The root has no parent, so its own closing tag leaves m_current and the depth as they are.
      if ((kind == 1 || kind == 2) && m_current->Parent) {
        m_current = m_current->Parent;
        --depth;
      }
      if (kind != -1) insideTag = false;
    } else if (insideTag) {
      tagBuffer += c;
    } else {
      textBuffer += c;
    }
  }
  m_current = &m_root;
  return true;
}

}  // namespace nuvra_wave
