/*
 * Writes XML straight into a string; only Fragment goes through a pugixml tree. XmlTextWriter
 * keeps the string longer than its content: m_used marks the real end, and its Finish must cut off
 * the rest after the last element is closed. XmlTextFieldWriter turns visited fields into
 * attributes of the open element and leaves out those equal to their defaults. Its own Finish must
 * run after the last field and before that element is closed, because captions become child
 * elements.
 */
#include "nuvcmn/XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

#include "nuvcmn/StaticTools.h"

namespace nuv::detail {

namespace {

// The last document's size: the next one is usually about as large, so its
// buffer is taken once instead of doubling its way there.
std::atomic<std::size_t> g_sizeHint{1 << 16};

constexpr std::string_view kEscape = "\xEE\x80\x80";  // U+E000, as CMarkup writes it

bool IsControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

XmlTextWriter::XmlTextWriter(std::string& out) : m_out(out), m_used(out.size()) {
  m_open.reserve(8);
  // The room is taken at once, but used (and zeroed) only as the text grows,
  // so a small document after a large one costs no more than its own size.
  m_out.reserve(m_used + g_sizeHint.load(std::memory_order_relaxed));
  m_out.resize(m_used + std::min<std::size_t>(m_out.capacity() - m_used, 1 << 16));
}

XmlTextWriter::~XmlTextWriter() = default;

// At least doubles the size, so repeated appends stay cheap. The resize can move the buffer, and
// pointers into m_out taken earlier then no longer hold.
void XmlTextWriter::Reserve(std::size_t n) {
  std::size_t want = std::max(m_out.size() * 2, m_used + n);
  m_out.resize(want);
}

void XmlTextWriter::Finish() {
  m_out.resize(m_used);
  // Adds a sixteenth of slack: 160000 bytes used give a hint of 170000. Relaxed order is enough,
  // as a stale hint affects only how much is reserved.
  g_sizeHint.store(m_used + m_used / 16, std::memory_order_relaxed);
}

void XmlTextWriter::Indent(std::size_t depth) {
  if (m_out.size() - m_used < depth + 1) Reserve(depth + 1);
  m_out[m_used++] = '\n';
  std::memset(m_out.data() + m_used, '\t', depth);
  m_used += depth;
}

void XmlTextWriter::CloseStartTag() {
  if (m_startTagOpen) {
    Put('>');
    m_startTagOpen = false;
  }
}

// The start tag is left without its ">" so that attributes can follow and Close can still choose "
// />". Only the name pointer is kept, so its text must live until the element is closed.
void XmlTextWriter::Open(const char* name) {
  if (!m_open.empty()) {
    CloseStartTag();
    Indent(m_open.size());
  }
  Put('<');
  Put(std::string_view(name));
  m_open.push_back(name);
  m_startTagOpen = true;
}

// Copies the value unescaped, so it must hold no character that needs escaping; numbers and id
// lists qualify. The 4 covers the space, the "=" and two quotes. Room is made before `o` is taken
// because Reserve may move the buffer.
void XmlTextWriter::PlainAttribute(const char* name, std::string_view value) {
  std::size_t n = std::strlen(name);
  if (m_out.size() - m_used < n + value.size() + 4) Reserve(n + value.size() + 4);
  char* o = m_out.data() + m_used;
  *o++ = ' ';
  std::memcpy(o, name, n);
  o += n;
  *o++ = '=';
  *o++ = '"';
  std::memcpy(o, value.data(), value.size());
  o += value.size();
  *o++ = '"';
  m_used = static_cast<std::size_t>(o - m_out.data());
}

void XmlTextWriter::Attribute(const char* name, std::string_view value) {
  Put(' ');
  Put(std::string_view(name));
  Put('=');
  Put('"');
  PutEscaped(value, true);
  Put('"');
}

// The tree's two steps in one: CMarkup's control-character escape, then the
// entity escapes of its printer (attributes also escape quotes, tabs and
// line breaks; text keeps them, but CR, which the document writes as a
// reference so that no reader turns it into LF).
void XmlTextWriter::PutEscaped(std::string_view text, bool attribute) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end) {
    // Copies the longest run that needs no escape in one go, then handles the character that
    // stopped it.
    const char* run = p;
    while (p != end) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c < 0x20 || c == '&' || c == '<' || c == 0xEE || (attribute ? c == '"' : c == '>')) break;
      ++p;
    }
    Put(std::string_view(run, static_cast<std::size_t>(p - run)));
    if (p == end) break;
    unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '&': Put("&amp;"); break;
      case '<': Put("&lt;"); break;
      case '>': Put("&gt;"); break;
      case '"': Put("&quot;"); break;
      case '\r': Put("&#13;"); break;
      case '\t':
        // An XML reader turns a raw tab or line break in an attribute into a space, so there they
        // are written as references.
        if (attribute) Put("&#09;"); else Put('\t');
        break;
      case '\n':
        if (attribute) Put("&#10;"); else Put('\n');
        break;
      // 0xEE also starts characters other than U+E000, and those pass through. A real U+E000 is
      // doubled to tell it from an escape; the 2 here and the ++p below step over its three bytes.
      case 0xEE:
        if (std::string_view(p, static_cast<std::size_t>(end - p)).substr(0, 3) == kEscape) {
          Put(kEscape);
          Put(kEscape);
          p += 2;
        } else {
          Put(static_cast<char>(c));
        }
        break;
      default:
        if (IsControl(c)) {
          // For example, 0x01 becomes U+E000 and "A", and 0x1F becomes U+E000 and "_".
          Put(kEscape);
          Put(static_cast<char>('@' + c));
        } else {
          Put(static_cast<char>(c));
        }
    }
    ++p;
  }
}

void XmlTextWriter::Close() {
  if (m_open.empty()) return;
  const char* name = m_open.back();
  // Popped first, so that the end tag is indented at the depth of its start tag.
  m_open.pop_back();
  if (m_startTagOpen) {
    Put(" />");
    m_startTagOpen = false;
  } else {
    Indent(m_open.size());
    Put("</");
    Put(std::string_view(name));
    Put('>');
  }
  if (m_open.empty()) Put('\n');
}

void XmlTextWriter::TextChild(const char* name, const char* attr, std::string_view value, std::string_view text) {
  Open(name);
  Attribute(attr, value);
  if (text.empty()) {
    Close();
    return;
  }
  // The end tag is not left to Close, whose line break and tabs would become part of the text.
  Put('>');
  m_startTagOpen = false;
  PutEscaped(text, false);
  Put("</");
  Put(std::string_view(name));
  Put('>');
  m_open.pop_back();
}

void XmlTextWriter::Fragment(std::string_view markup) {
  pugi::xml_document frag;
  constexpr unsigned kParse = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
  // Markup that does not parse or has no element is dropped before CloseStartTag, so the parent
  // can still end in " />".
  if (!frag.load_buffer(markup.data(), markup.size(), kParse, pugi::encoding_utf8)) return;
  pugi::xml_node e = frag.document_element();
  if (!e) return;
  CloseStartTag();
  StringWriter w;
  e.print(w, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8,
          static_cast<unsigned>(m_open.size()));
  // The tree's printer starts a sibling on a new line and ends the element
  // without one; a raw CR becomes a reference as everywhere in the document.
  std::string_view printed = w.out;
  if (!printed.empty() && printed.back() == '\n') printed.remove_suffix(1);
  Put('\n');
  for (char c : printed) {
    if (c == '\r') Put("&#13;");
    else Put(c);
  }
}

// ---- Fields ------------------------------------------------------------------------

void XmlTextFieldWriter::Whole(const char* name, long long v) {
  // Defaults are matched by visiting position, so the index advances even when the field is left
  // out, and the defaults must follow the same order.
  std::size_t i = m_index++;
  if (m_defaults && i < m_defaults->texts.size()) {
    if (m_defaults->kinds[i] == FieldDefaults::kWhole) {
      if (m_defaults->wholes[i] == v) return;
    } else {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      if (m_defaults->texts[i] == std::string_view(buf, static_cast<std::size_t>(r.ptr - buf))) return;
    }
  }
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  m_out.PlainAttribute(name, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void XmlTextFieldWriter::Text(const char* name, std::string_view text, bool plain) {
  std::size_t i = m_index++;
  if (m_defaults && i < m_defaults->texts.size() && m_defaults->texts[i] == text) return;
  if (plain) m_out.PlainAttribute(name, text);
  else m_out.Attribute(name, text);
}

void XmlTextFieldWriter::Field(const char* n, bool& v) { Whole(n, v ? 1 : 0); }
void XmlTextFieldWriter::Field(const char* n, std::uint8_t& v) { Whole(n, v); }
void XmlTextFieldWriter::Field(const char* n, std::int16_t& v) { Whole(n, v); }
void XmlTextFieldWriter::Field(const char* n, std::int32_t& v) { Whole(n, v); }
void XmlTextFieldWriter::Field(const char* n, std::uint32_t& v) { Whole(n, v); }

void XmlTextFieldWriter::Field(const char* n, double& v) {
  // Not advanced yet: Text does that below, so only the early return advances it here.
  std::size_t i = m_index;
  if (m_defaults && i < m_defaults->texts.size() && m_defaults->kinds[i] == FieldDefaults::kReal) {
    // The text form is one-to-one but for NaNs: equal bits, equal texts.
    double d = m_defaults->reals[i];
    if (std::memcmp(&d, &v, sizeof d) == 0 || (std::isnan(d) && std::isnan(v))) {
      ++m_index;
      return;
    }
  }
  char buf[CStaticTools::kRealChars];
  Text(n, std::string_view(buf, CStaticTools::ToChars(v, buf)), true);
}

void XmlTextFieldWriter::Field(const char* n, std::string& v) { Text(n, v, false); }

namespace {
// The separator is ";", unlike the "," of the property text. A 32-bit value takes at most 11
// characters, so the buffer is large enough.
template <class A>
std::string JoinIds(const A& values) {
  std::string out;
  char buf[16];
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ';';
    auto r = std::to_chars(buf, buf + sizeof buf, values[i]);
    out.append(buf, r.ptr);
  }
  return out;
}
}  // namespace

void XmlTextFieldWriter::Field(const char* n, CDWordArray& v) { Text(n, JoinIds(v), true); }
void XmlTextFieldWriter::Field(const char* n, std::vector<std::int32_t>& v) { Text(n, JoinIds(v), true); }

// Keeps a pointer, so the map must live until Finish. Captions take no position in m_index, so the
// defaults must not count them either.
void XmlTextFieldWriter::Field(const char* n, CCaptionMap& v) {
  if (!v.empty()) m_captions.emplace_back(n, &v);
}

void XmlTextFieldWriter::Finish() {
  for (const auto& [name, captions] : m_captions)
    for (const auto& [lang, text] : *captions) {
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, lang);
      m_out.TextChild(name, "Lang", std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), text);
    }
  m_captions.clear();
}

}  // namespace nuv::detail
