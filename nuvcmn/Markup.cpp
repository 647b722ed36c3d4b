/*
 * Wraps a pugixml tree in a cursor with three handles: a parent, a main element below it and a
 * child below that. The Find methods move the main or child handle forward, IntoElem and OutOfElem
 * shift all three by one level, and the reading and writing methods act on whichever element the
 * cursor stands on. Text passes through Encode when it is stored and Decode when it is read, so
 * control characters that XML forbids survive a round trip. Replacing the document resets the
 * cursor, because old handles point into the old tree.
 */
#include "nuvcmn/Markup.h"

#include "nuvcmn/MarkupAccess.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

// Blank text is kept only when it is the sole content of its element: "<a> </a>" keeps its space,
// while indentation between elements is dropped. Line ends are not normalised, so a CR in the
// source stays in the tree.
constexpr unsigned kParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
constexpr unsigned kFormat = pugi::format_indent | pugi::format_no_declaration;

// XML 1.0 has no place for the control characters other than tab, LF and CR,
// even as references. They travel as U+E000 (a private-use character)
// followed by '@' + the code (U+0001 -> U+E000 'A'); U+E000 itself is doubled.
constexpr std::string_view kEscape = "\xEE\x80\x80";  // U+E000 in UTF-8

// Takes an unsigned char because a plain char may be signed, and the bytes of UTF-8 sequences
// would then be negative and pass for control characters.
bool NeedsEscape(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

std::string Encode(std::string_view text) {
  std::size_t i = 0;
  // Looks for the first place that needs work, so ordinary text is returned as a plain copy.
  for (; i < text.size(); ++i)
    if (NeedsEscape(static_cast<unsigned char>(text[i])) || (text[i] == '\xEE' && text.substr(i, 3) == kEscape)) break;
  if (i == text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  out.reserve(text.size() + 8);
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (NeedsEscape(c)) {
      out += kEscape;
      // Code 0x1F becomes '_' (0x40 + 0x1F = 0x5F), the top of the range that Decode accepts.
      out += static_cast<char>('@' + c);
    } else if (c == 0xEE && text.substr(i, 3) == kEscape) {
      out += kEscape;
      out += kEscape;
      // Together with the loop's own step this passes the three bytes of U+E000.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Decode(std::string_view text) {
  std::size_t at = text.find(kEscape);
  if (at == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, at));
  std::size_t i = at;
  while (i < text.size()) {
    if (text.substr(i, 3) == kEscape) {
      std::string_view rest = text.substr(i + 3);
      // The doubled form is tested first, as it stands for a literal U+E000 and both halves must
      // be consumed at once.
      if (rest.substr(0, 3) == kEscape) {
        out += kEscape;
        i += 6;
        continue;
      }
      // Only codes that Encode produces are undone. U+E000 followed by 'I' would mean a tab (0x49
      // - 0x40 = 9), which is never escaped, so it is left as written.
      if (!rest.empty() && rest[0] >= '@' && rest[0] <= '_' && NeedsEscape(static_cast<unsigned char>(rest[0] - '@'))) {
        out += static_cast<char>(rest[0] - '@');
        i += 4;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// A raw CR in text would come back as LF from a conforming reader.
std::string EscapeCarriageReturns(std::string text) {
  // This must run on finished output: put into the tree beforehand, "&#13;" would itself be
  // escaped and come out as "&amp;#13;".
  if (text.find('\r') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\r') out += "&#13;";
    else out += c;
  }
  return out;
}

// An empty name matches any element; text and comment nodes never match.
bool NameMatches(const pugi::xml_node& n, std::string_view name) {
  return n.type() == pugi::node_element && (name.empty() || name == n.name());
}

// Joins the element's own text and CDATA and leaves out that of nested elements:
// "<a>x<b>y</b>z</a>" gives "xz".
std::string TextOf(const pugi::xml_node& n) {
  std::string out;
  if (!n) return out;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return Decode(out);
}

// pugixml may deliver its output in several chunks, so each one is appended.
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

std::string NodeText(const pugi::xml_node& n, unsigned flags) {
  StringWriter w;
  n.print(w, "\t", flags, pugi::encoding_utf8);
  return EscapeCarriageReturns(std::move(w.out));
}

std::string_view StripBom(std::string_view s) {
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

}  // namespace

// The cursor state beside the tree it points into. Main, when set, is a child of parent, and child
// is a child of main; an empty handle means the position before the first element of that level.
// The text member is declared before the document so that it is destroyed after it.
struct CMarkup::Impl {
  std::string text;  // the parsed buffer of TakeDocLenient (the tree points into it)
  pugi::xml_document doc;
  pugi::xml_node parent;
  pugi::xml_node main;
  pugi::xml_node child;
  Impl() { parent = doc; }
};

CMarkup::CMarkup() : m_impl(std::make_unique<Impl>()) {}
CMarkup::CMarkup(std::string_view doc) : CMarkup() { SetDoc(doc); }
// Copies the tree, but not the position: the other object's handles refer to its own nodes, so the
// copy starts at the top.
CMarkup::CMarkup(const CMarkup& other) : CMarkup() {
  m_impl->doc.reset(other.m_impl->doc);
  ResetPos();
}
CMarkup& CMarkup::operator=(const CMarkup& other) {
  // Without this test, resetting the document from itself would empty it before it was copied.
  if (this != &other) {
    m_impl->doc.reset(other.m_impl->doc);
    m_error = other.m_error;
    m_errorStatus = other.m_errorStatus;
    m_errorOffset = other.m_errorOffset;
    ResetPos();
  }
  return *this;
}
// A move hands over the Impl pointer, so the nodes keep their addresses and the position carries
// over. The source is left without an Impl, which the other methods dereference, so it can only be
// destroyed or move-assigned.
CMarkup::CMarkup(CMarkup&&) noexcept = default;
CMarkup& CMarkup::operator=(CMarkup&&) noexcept = default;
CMarkup::~CMarkup() = default;

// pugixml keeps what it parsed before an error. The lenient form leaves that partial tree in
// place, this one discards it; the error details remain in both cases.
bool CMarkup::SetDoc(std::string_view doc) {
  bool ok = SetDocLenient(doc);
  if (!ok) {
    m_impl->doc.reset();
    ResetPos();
  }
  return ok;
}

namespace {

// Sets status to pugixml's code for a syntax error, or to -1 when the text parsed but has no root.
// The error text is not touched on success, so callers clear it first.
bool ParseResult(const pugi::xml_parse_result& r, const pugi::xml_document& doc, std::string& error, int& status,
                 long long& offset) {
  status = 0;
  offset = 0;
  if (!r) {
    error = std::string(r.description()) + " (offset " + std::to_string(r.offset) + ")";
    status = static_cast<int>(r.status);
    offset = static_cast<long long>(r.offset);
    return false;
  }
  if (!doc.document_element()) {
    error = "no root element";
    status = -1;
    return false;
  }
  return true;
}

const char* FrenchParseError(int status) {
  switch (status) {
    case -1: return "aucun élément racine";
    case pugi::status_out_of_memory: return "mémoire insuffisante";
    case pugi::status_unrecognized_tag: return "balise non reconnue";
    case pugi::status_bad_pi: return "instruction de traitement mal formée";
    case pugi::status_bad_comment: return "commentaire mal formé";
    case pugi::status_bad_cdata: return "section CDATA mal formée";
    case pugi::status_bad_doctype: return "déclaration de type de document mal formée";
    case pugi::status_bad_pcdata: return "texte mal formé";
    case pugi::status_bad_start_element: return "balise ouvrante mal formée";
    case pugi::status_bad_attribute: return "attribut mal formé";
    case pugi::status_bad_end_element: return "balise fermante mal formée";
    case pugi::status_end_element_mismatch: return "balise fermante ne correspondant pas à la balise ouvrante";
    case pugi::status_no_document_element: return "aucun élément dans le document";
    default: return "document mal formé";
  }
}

}  // namespace

bool CMarkup::TakeDocLenient(std::string&& doc) {
  // The old tree may point into the text buffer, so it has to go before the buffer is replaced.
  m_impl->doc.reset();
  m_impl->text = std::move(doc);
  m_error.clear();
  std::string& text = m_impl->text;
  // The byte order mark is stepped over rather than erased, so the buffer is not shifted. Offsets
  // in error messages therefore count from the byte after it.
  std::size_t skip = StripBom(text).size() == text.size() ? 0 : 3;
  pugi::xml_parse_result r = m_impl->doc.load_buffer_inplace(text.data() + skip, text.size() - skip, kParseOptions,
                                                             pugi::encoding_utf8);
  ResetPos();
  return ParseResult(r, m_impl->doc, m_error, m_errorStatus, m_errorOffset);
}

std::string CMarkup::GetErrorText(bool french) const {
  if (!french || m_error.empty()) return m_error;
  std::string text = FrenchParseError(m_errorStatus);
  // The missing-root status is negative and has no position to report. A syntax error at offset 12
  // ends in "(position 12)".
  if (m_errorStatus > 0) text += " (position " + std::to_string(m_errorOffset) + ")";
  return text;
}

bool CMarkup::SetDocLenient(std::string_view doc) {
  doc = StripBom(doc);
  m_impl->doc.reset();
  m_impl->text.clear();
  m_error.clear();
  // load_buffer makes its own copy, so the caller's text need not outlive this call.
  pugi::xml_parse_result r = m_impl->doc.load_buffer(doc.data(), doc.size(), kParseOptions, pugi::encoding_utf8);
  ResetPos();
  return ParseResult(r, m_impl->doc, m_error, m_errorStatus, m_errorOffset);
}

std::string CMarkup::GetDoc(std::string_view prefix) const {
  StringWriter w;
  w.out = prefix;
  m_impl->doc.save(w, "\t", kFormat, pugi::encoding_utf8);
  return EscapeCarriageReturns(std::move(w.out));
}

bool CMarkup::IsWellFormed() const { return static_cast<bool>(m_impl->doc.document_element()); }

// Searches onward from the main element, or from the first child of the parent when there is none.
// A failed search leaves the position on the last match, so starting over needs ResetMainPos.
bool CMarkup::FindElem(std::string_view name) {
  Impl& d = *m_impl;
  pugi::xml_node n = d.main ? d.main.next_sibling() : d.parent.first_child();
  for (; n; n = n.next_sibling())
    if (NameMatches(n, name)) {
      d.main = n;
      d.child = pugi::xml_node();
      return true;
    }
  return false;
}

bool CMarkup::FindChildElem(std::string_view name) {
  Impl& d = *m_impl;
  // Lets a caller search for children straight after SetDoc: without a main element, the first one
  // at this level is taken.
  if (!d.main && !FindElem()) return false;
  pugi::xml_node n = d.child ? d.child.next_sibling() : d.main.first_child();
  for (; n; n = n.next_sibling())
    if (NameMatches(n, name)) {
      d.child = n;
      return true;
    }
  return false;
}

bool CMarkup::IntoElem() {
  Impl& d = *m_impl;
  if (!d.main) return false;
  d.parent = d.main;
  // The child, if there is one, becomes the main element. Otherwise main is empty and the next
  // FindElem starts at the first child of the element just entered.
  d.main = d.child;
  d.child = pugi::xml_node();
  return true;
}

bool CMarkup::OutOfElem() {
  Impl& d = *m_impl;
  if (d.parent == d.doc || !d.parent) return false;
  // The element just left becomes the child position, so a FindChildElem loop around IntoElem and
  // OutOfElem carries on with its next sibling.
  d.child = d.main;
  d.main = d.parent;
  d.parent = d.parent.parent();
  return true;
}

void CMarkup::ResetPos() {
  m_impl->parent = m_impl->doc;
  m_impl->main = pugi::xml_node();
  m_impl->child = pugi::xml_node();
}

// Unlike ResetPos this keeps the parent, so the search restarts at the current level.
void CMarkup::ResetMainPos() {
  m_impl->main = pugi::xml_node();
  m_impl->child = pugi::xml_node();
}

void CMarkup::ResetChildPos() { m_impl->child = pugi::xml_node(); }

std::string CMarkup::GetTagName() const { return m_impl->main ? m_impl->main.name() : ""; }
std::string CMarkup::GetChildTagName() const { return m_impl->child ? m_impl->child.name() : ""; }

// A missing attribute and an empty one both give ""; HasAttrib or FindAttrib tells them apart. The
// name is copied because pugixml needs a terminated string and a view may not be one.
std::string CMarkup::GetAttrib(std::string_view name) const {
  if (!m_impl->main) return {};
  return Decode(m_impl->main.attribute(std::string(name).c_str()).value());
}

std::string CMarkup::GetChildAttrib(std::string_view name) const {
  if (!m_impl->child) return {};
  return Decode(m_impl->child.attribute(std::string(name).c_str()).value());
}

bool CMarkup::HasAttrib(std::string_view name) const {
  return m_impl->main && m_impl->main.attribute(std::string(name).c_str());
}

bool CMarkup::HasChildAttrib(std::string_view name) const {
  return m_impl->child && m_impl->child.attribute(std::string(name).c_str());
}

// The value is left as it was when the attribute is missing, so the caller may preset a default.
bool CMarkup::FindAttrib(const char* name, std::string& value) const {
  if (!m_impl->main) return false;
  pugi::xml_attribute a = m_impl->main.attribute(name);
  if (!a) return false;
  value = Decode(a.value());
  return true;
}

// Hands out pointers into the tree without copying or decoding. They hold only while those
// attributes stay unchanged, and values must go through DecodeAttrib before use.
void CMarkup::ListAttribs(std::vector<std::pair<const char*, const char*>>& out) const {
  out.clear();
  if (!m_impl->main) return;
  for (pugi::xml_attribute a = m_impl->main.first_attribute(); a; a = a.next_attribute())
    out.emplace_back(a.name(), a.value());
}

std::string CMarkup::DecodeAttrib(std::string_view raw) { return Decode(raw); }

// Skips the lookup that SetAttrib makes, so the name must be new to the element: a second
// attribute of the same name would be hidden behind the first.
bool CMarkup::AppendAttrib(const char* name, std::string_view value) {
  pugi::xml_node& n = m_impl->main;
  if (!n || !name || !*name) return false;
  return n.append_attribute(name).set_value(Encode(value).c_str());
}

std::string CMarkup::GetData() const { return TextOf(m_impl->main); }
std::string CMarkup::GetChildData() const { return TextOf(m_impl->child); }

// Raw format adds no indentation, which would otherwise become part of mixed text. The result is
// markup, so entities and U+E000 escapes remain in it.
std::string CMarkup::GetChildMixedContentData() const {
  std::string out;
  if (!m_impl->child) return out;
  for (pugi::xml_node c = m_impl->child.first_child(); c; c = c.next_sibling())
    out += NodeText(c, pugi::format_raw);
  return out;
}

std::string CMarkup::GetSubDoc() const { return m_impl->main ? NodeText(m_impl->main, kFormat) : ""; }
std::string CMarkup::GetChildSubDoc() const { return m_impl->child ? NodeText(m_impl->child, kFormat) : ""; }

bool CMarkup::AddElem(std::string_view name, std::string_view data) {
  Impl& d = *m_impl;
  if (name.empty()) return false;
  if (d.parent == d.doc && d.doc.document_element() && !d.main) return false;  // one root only
  // A main element at document level is the root itself, so a sibling for it is refused.
  if (d.parent == d.doc && d.main) return false;
  // Inserting after the main element, which then moves to the new one, keeps repeated calls in
  // written order. After ResetMainPos the element goes to the end of the parent instead.
  pugi::xml_node n = d.main ? d.parent.insert_child_after(pugi::node_element, d.main)
                            : d.parent.append_child(pugi::node_element);
  if (!n) return false;
  n.set_name(std::string(name).c_str());
  if (!data.empty()) n.append_child(pugi::node_pcdata).set_value(Encode(data).c_str());
  d.main = n;
  d.child = pugi::xml_node();
  return true;
}

bool CMarkup::AddChildElem(std::string_view name, std::string_view data) {
  Impl& d = *m_impl;
  if (!d.main || name.empty()) return false;
  // Goes right after the current child, not always last: after a FindChildElem the new element
  // lands behind the one found.
  pugi::xml_node n = d.child ? d.main.insert_child_after(pugi::node_element, d.child)
                             : d.main.append_child(pugi::node_element);
  if (!n) return false;
  n.set_name(std::string(name).c_str());
  if (!data.empty()) n.append_child(pugi::node_pcdata).set_value(Encode(data).c_str());
  d.child = n;
  return true;
}

namespace {

// The caller owns the fragment document, because the returned node lives in it and must last until
// it has been copied.
pugi::xml_node ParseFragment(pugi::xml_document& frag, std::string_view xml) {
  pugi::xml_parse_result r = frag.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8);
  if (!r) return {};
  return frag.document_element();
}

}  // namespace

bool CMarkup::AddSubDoc(std::string_view xml) {
  Impl& d = *m_impl;
  pugi::xml_document frag;
  pugi::xml_node e = ParseFragment(frag, xml);
  if (!e) return false;
  // At document level a fragment can only become the root of an empty document.
  if (d.parent == d.doc && d.doc.document_element()) return false;
  pugi::xml_node n = d.main ? d.parent.insert_copy_after(e, d.main) : d.parent.append_copy(e);
  if (!n) return false;
  d.main = n;
  d.child = pugi::xml_node();
  return true;
}

bool CMarkup::AddChildSubDoc(std::string_view xml) {
  Impl& d = *m_impl;
  if (!d.main) return false;
  pugi::xml_document frag;
  pugi::xml_node e = ParseFragment(frag, xml);
  if (!e) return false;
  pugi::xml_node n = d.child ? d.main.insert_copy_after(e, d.child) : d.main.append_copy(e);
  if (!n) return false;
  d.child = n;
  return true;
}

bool CMarkup::SetAttrib(std::string_view name, std::string_view value) {
  pugi::xml_node& n = m_impl->main;
  if (!n || name.empty()) return false;
  std::string k(name);
  pugi::xml_attribute a = n.attribute(k.c_str());
  // An existing attribute is overwritten in its place; a new one goes behind the others.
  if (!a) a = n.append_attribute(k.c_str());
  return a.set_value(Encode(value).c_str());
}

bool CMarkup::SetChildAttrib(std::string_view name, std::string_view value) {
  pugi::xml_node& n = m_impl->child;
  if (!n || name.empty()) return false;
  std::string k(name);
  pugi::xml_attribute a = n.attribute(k.c_str());
  if (!a) a = n.append_attribute(k.c_str());
  return a.set_value(Encode(value).c_str());
}

namespace {

bool SetText(pugi::xml_node n, std::string_view data) {
  if (!n) return false;
  for (pugi::xml_node c = n.first_child(); c;) {
    // The next sibling is fetched first because removing a node frees it.
    pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) n.remove_child(c);
    c = next;
  }
  // The new text goes before the remaining elements: setting "z" on "<a>x<b/>y</a>" gives
  // "<a>z<b/></a>".
  if (!data.empty()) n.prepend_child(pugi::node_pcdata).set_value(Encode(data).c_str());
  return true;
}

}  // namespace

bool CMarkup::SetData(std::string_view data) { return SetText(m_impl->main, data); }
bool CMarkup::SetChildData(std::string_view data) { return SetText(m_impl->child, data); }

// Steps back to the previous element, so the next FindElem lands on whatever followed the removed
// one. If the first was removed, main is empty and the search starts at the new first element,
// which lets a loop find and remove without skipping any.
bool CMarkup::RemoveElem() {
  Impl& d = *m_impl;
  if (!d.main) return false;
  pugi::xml_node prev = d.main.previous_sibling();
  while (prev && prev.type() != pugi::node_element) prev = prev.previous_sibling();
  d.parent.remove_child(d.main);
  d.main = prev;
  d.child = pugi::xml_node();
  return true;
}

bool CMarkup::RemoveChildElem() {
  Impl& d = *m_impl;
  if (!d.child) return false;
  pugi::xml_node prev = d.child.previous_sibling();
  while (prev && prev.type() != pugi::node_element) prev = prev.previous_sibling();
  d.main.remove_child(d.child);
  d.child = prev;
  return true;
}

// Gives direct access to the live node, not a copy: changes show in the document, and the handle
// is empty when there is no main element.
pugi::xml_node CMarkupAccess::Main(const CMarkup& xml) { return xml.m_impl->main; }
