#include "nuvcmn/ModelSerialize.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>

#include "nuvcmn/MarkupAccess.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/XMLTool.h"

namespace nuv::detail {

namespace {

template <class A>
std::string JoinList(const A& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ';';
    out += std::to_string(values[i]);
  }
  return out;
}

std::string_view TrimView(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

template <class T>
bool ParseWhole(std::string_view s, T& out) {
  std::string_view t = TrimView(s);
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (b != e && *b == '+') ++b;
  long long v = 0;
  auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e || b == e) return false;
  if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
      v > static_cast<long long>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
}

template <class A>
bool ParseList(std::string_view s, A& out) {
  out.clear();
  if (CStaticTools::Trim(s).empty()) return true;
  std::vector<std::string> pieces;
  CStaticTools::LireChaineSeparateurString(s, ';', pieces);
  bool ok = true;
  for (const auto& p : pieces) {
    typename A::value_type v{};
    if (ParseWhole(p, v)) out.push_back(v); else ok = false;
  }
  return ok;
}

}  // namespace

// ---- Collector -------------------------------------------------------------------

void FieldTextCollector::Field(const char*, bool& v) { texts.push_back(v ? "1" : "0"); }
void FieldTextCollector::Field(const char*, std::uint8_t& v) { texts.push_back(std::to_string(v)); }
void FieldTextCollector::Field(const char*, std::int16_t& v) { texts.push_back(std::to_string(v)); }
void FieldTextCollector::Field(const char*, std::int32_t& v) { texts.push_back(std::to_string(v)); }
void FieldTextCollector::Field(const char*, std::uint32_t& v) { texts.push_back(std::to_string(v)); }
void FieldTextCollector::Field(const char*, double& v) { texts.push_back(CStaticTools::ToString(v, true)); }
void FieldTextCollector::Field(const char*, std::string& v) { texts.push_back(v); }
void FieldTextCollector::Field(const char*, CDWordArray& v) { texts.push_back(JoinList(v)); }
void FieldTextCollector::Field(const char*, std::vector<std::int32_t>& v) { texts.push_back(JoinList(v)); }

void FieldDefaultsCollector::Whole(long long v) {
  defaults.texts.push_back(std::to_string(v));
  defaults.kinds.push_back(FieldDefaults::kWhole);
  defaults.wholes.push_back(v);
  defaults.reals.push_back(0);
}
void FieldDefaultsCollector::Other(std::string text) {
  defaults.texts.push_back(std::move(text));
  defaults.kinds.push_back(FieldDefaults::kOther);
  defaults.wholes.push_back(0);
  defaults.reals.push_back(0);
}
void FieldDefaultsCollector::Field(const char*, double& v) {
  defaults.texts.push_back(CStaticTools::ToString(v, true));
  defaults.kinds.push_back(FieldDefaults::kReal);
  defaults.wholes.push_back(0);
  defaults.reals.push_back(v);
}
void FieldDefaultsCollector::Field(const char*, CDWordArray& v) { Other(JoinList(v)); }
void FieldDefaultsCollector::Field(const char*, std::vector<std::int32_t>& v) { Other(JoinList(v)); }

// ---- XML writer ------------------------------------------------------------------

void XmlFieldWriter::Put(const char* name, const std::string& text) {
  std::size_t i = m_index++;
  if (m_defaults && i < m_defaults->size() && (*m_defaults)[i] == text) return;
  m_xml.AppendAttrib(name, text);
}

void XmlFieldWriter::Field(const char* n, bool& v) { Put(n, v ? "1" : "0"); }
void XmlFieldWriter::Field(const char* n, std::uint8_t& v) { Put(n, std::to_string(v)); }
void XmlFieldWriter::Field(const char* n, std::int16_t& v) { Put(n, std::to_string(v)); }
void XmlFieldWriter::Field(const char* n, std::int32_t& v) { Put(n, std::to_string(v)); }
void XmlFieldWriter::Field(const char* n, std::uint32_t& v) { Put(n, std::to_string(v)); }
void XmlFieldWriter::Field(const char* n, double& v) { Put(n, CStaticTools::ToString(v, true)); }
void XmlFieldWriter::Field(const char* n, std::string& v) { Put(n, v); }
void XmlFieldWriter::Field(const char* n, CDWordArray& v) { Put(n, JoinList(v)); }
void XmlFieldWriter::Field(const char* n, std::vector<std::int32_t>& v) { Put(n, JoinList(v)); }
void XmlFieldWriter::Field(const char* n, CCaptionMap& v) {
  for (const auto& [lang, text] : v) {
    m_xml.AddChildElem(n, text);
    m_xml.SetChildAttrib("Lang", std::to_string(lang));
  }
}

// ---- XML reader ------------------------------------------------------------------

namespace {

std::uint64_t NameHash(const char* s) {
  std::uint64_t h = 14695981039346656037ull;
  for (; *s; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 1099511628211ull;
  return h;
}

// One scratch per nesting depth of live readers on this thread.
struct ScratchPool {
  std::vector<std::unique_ptr<XmlFieldReader::Scratch>> items;
  std::size_t depth = 0;
};

ScratchPool& Pool() {
  thread_local ScratchPool pool;
  return pool;
}

// The text of an element: its text and CDATA children, escapes undone.
void NodeText(pugi::xml_node n, std::string& out) {
  pugi::xml_node c = n.first_child();
  auto isText = [](pugi::xml_node x) { return x.type() == pugi::node_pcdata || x.type() == pugi::node_cdata; };
  if (c && isText(c) && !c.next_sibling()) {
    std::string_view raw = c.value();
    if (raw.find('\xEE') == std::string_view::npos) out.assign(raw);
    else out = CMarkup::DecodeAttrib(raw);
    return;
  }
  std::string all;
  for (; c; c = c.next_sibling())
    if (isText(c)) all += c.value();
  out = CMarkup::DecodeAttrib(all);
}

}  // namespace

XmlFieldReader::XmlFieldReader(CMarkup& xml, int& warnings, const FieldNameTable* names)
    : m_xml(xml), m_warnings(warnings), m_names(names) {
  ScratchPool& pool = Pool();
  if (pool.depth == pool.items.size()) pool.items.push_back(std::make_unique<Scratch>());
  m_scratch = pool.items[pool.depth++].get();
}

XmlFieldReader::~XmlFieldReader() { --Pool().depth; }

void XmlFieldReader::List() {
  m_listed = true;
  Scratch& s = *m_scratch;
  s.attribs.clear();
  pugi::xml_node main = CMarkupAccess::Main(m_xml);
  for (pugi::xml_attribute a = main.first_attribute(); a; a = a.next_attribute()) s.attribs.emplace_back(a.name(), a.value());
  if (m_names) {
    const FieldNameTable& t = *m_names;
    std::size_t count = t.names.size();
    s.slots.assign(count, nullptr);
    // The writer follows the visiting order: look ahead in the table first,
    // and by name only for an attribute out of that order (then for the rest).
    std::size_t cursor = 0;
    bool ordered = true;
    for (const auto& [name, value] : s.attribs) {
      std::size_t position = count;
      if (ordered) {
        for (std::size_t p = cursor; p < count; ++p)
          if (t.names[p][0] == name[0] && std::strcmp(t.names[p], name) == 0) {
            position = t.first[p];
            cursor = p + 1;
            break;
          }
        ordered = position != count;
      }
      if (position == count) {
        auto it = t.position.find(name);
        if (it == t.position.end()) continue;
        position = it->second;
      }
      if (!s.slots[position]) s.slots[position] = value;
    }
    return;
  }
  s.hashes.resize(s.attribs.size());
  for (std::size_t i = 0; i < s.attribs.size(); ++i) s.hashes[i] = NameHash(s.attribs[i].first);
  // Checking for repeated names is quadratic: only for the usual short lists.
  m_distinct = s.attribs.size() <= 64;
  for (std::size_t i = 0; m_distinct && i < s.attribs.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (s.hashes[i] == s.hashes[j] && std::strcmp(s.attribs[i].first, s.attribs[j].first) == 0) {
        m_distinct = false;
        break;
      }
}

// The attribute of the field at the current position when `name` is the
// table's name there; `known` false when the visit strayed from the table.
const char* XmlFieldReader::Placed(const char* name, bool advance, bool& known) {
  known = false;
  if (!m_names || m_field >= m_names->names.size()) return nullptr;
  const char* expected = m_names->names[m_field];
  if (expected != name && std::strcmp(expected, name) != 0) return nullptr;
  known = true;
  const char* value = m_scratch->slots[m_names->first[m_field]];
  if (advance) ++m_field;
  return value;
}

const char* XmlFieldReader::Lookup(const char* name) {
  if (!m_listed) List();
  if (m_names) {
    bool known = false;
    const char* value = Placed(name, true, known);
    if (known) return value;
    m_names = nullptr;  // strayed: search by name from here on
    m_listed = false;
    List();
  }
  const auto& attribs = m_scratch->attribs;
  const auto& hashes = m_scratch->hashes;
  if (attribs.empty()) return nullptr;
  if (m_distinct && m_next < attribs.size() && std::strcmp(attribs[m_next].first, name) == 0)
    return attribs[m_next++].second;
  std::uint64_t h = NameHash(name);
  for (std::size_t i = 0; i < attribs.size(); ++i)
    if (hashes[i] == h && std::strcmp(attribs[i].first, name) == 0) {
      if (m_distinct) m_next = i + 1;
      return attribs[i].second;
    }
  return nullptr;
}

bool XmlFieldReader::Has(const char* name) {
  if (!m_listed) List();
  if (m_names) {
    bool known = false;
    const char* value = Placed(name, false, known);
    if (known && !value) ++m_field;  // the caller skips an absent field: it counts as visited
    if (known) return value != nullptr;
  }
  std::size_t next = m_next;
  bool found = Lookup(name) != nullptr;
  m_next = next;
  return found;
}

bool XmlFieldReader::Get(const char* name, std::string_view& text) {
  const char* raw = Lookup(name);
  if (!raw) return false;
  text = raw;
  // Only a value holding the escape character needs decoding.
  if (text.find('\xEE') != std::string_view::npos) {
    m_scratch->decoded = CMarkup::DecodeAttrib(text);
    text = m_scratch->decoded;
  }
  return true;
}

std::vector<std::string>& DamagedTexts() {
  thread_local std::vector<std::string> names;
  return names;
}

void XmlFieldReader::Damaged(const char* name) {
  ++m_warnings;
  auto& names = DamagedTexts();
  if (names.size() < 20) names.push_back(m_xml.GetTagName() + "." + name);  // enough to name them
}

template <class T>
void XmlFieldReader::Whole(const char* n, T& v) {
  std::string_view s;
  if (!Get(n, s)) return;
  if (!ParseWhole(s, v)) ++m_warnings;
}

void XmlFieldReader::Field(const char* n, std::uint8_t& v) { Whole(n, v); }
void XmlFieldReader::Field(const char* n, std::int16_t& v) { Whole(n, v); }
void XmlFieldReader::Field(const char* n, std::int32_t& v) { Whole(n, v); }
void XmlFieldReader::Field(const char* n, std::uint32_t& v) { Whole(n, v); }

void XmlFieldReader::Field(const char* n, bool& v) {
  std::string_view s;
  if (!Get(n, s)) return;
  if (s == "1") v = true;
  else if (s == "0") v = false;
  else v = CXMLTool::TextToBool(s);
}

void XmlFieldReader::Field(const char* n, double& v) {
  std::string_view s;
  if (!Get(n, s)) return;
  double d;
  if (CStaticTools::EstDouble(s, d, true)) {
    v = d;
  } else {
    ++m_warnings;
    if (m_unreadableRealsDamaged) v = std::numeric_limits<double>::quiet_NaN();
  }
}

void XmlFieldReader::Field(const char* n, std::string& v) {
  std::string_view s;
  if (Get(n, s)) v.assign(s);
}

void XmlFieldReader::Field(const char* n, CDWordArray& v) {
  std::string_view s;
  if (Get(n, s) && !ParseList(s, v)) ++m_warnings;
}

void XmlFieldReader::Field(const char* n, std::vector<std::int32_t>& v) {
  std::string_view s;
  if (Get(n, s) && !ParseList(s, v)) ++m_warnings;
}

void XmlFieldReader::Field(const char* n, CCaptionMap& v) {
  Lookup(n);  // keeps the field position (captions are child elements)
  v.clear();
  pugi::xml_node main = CMarkupAccess::Main(m_xml);
  for (pugi::xml_node c = main.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || std::strcmp(c.name(), n) != 0) continue;
    std::string_view raw = c.attribute("Lang").value();
    std::uint32_t lang = 0;
    bool read = raw.find('\xEE') == std::string_view::npos ? ParseWhole(raw, lang)
                                                           : ParseWhole(CMarkup::DecodeAttrib(raw), lang);
    if (!read) {
      ++m_warnings;
      continue;
    }
    NodeText(c, v[lang]);
  }
  m_xml.ResetChildPos();
}

// ---- Archive -----------------------------------------------------------------------

void ArchiveFieldVisitor::Field(const char*, bool& v) { Scalar(v); }
void ArchiveFieldVisitor::Field(const char*, std::uint8_t& v) { Scalar(v); }
void ArchiveFieldVisitor::Field(const char*, std::int16_t& v) { Scalar(v); }
void ArchiveFieldVisitor::Field(const char*, std::int32_t& v) { Scalar(v); }
void ArchiveFieldVisitor::Field(const char*, std::uint32_t& v) { Scalar(v); }
void ArchiveFieldVisitor::Field(const char*, double& v) { Scalar(v); }

void ArchiveFieldVisitor::Field(const char*, std::string& v) {
  if (m_skip) return;
  if (m_ar.IsStoring()) m_ar.WriteString(v); else v = m_ar.ReadString();
}

namespace {
template <class A>
void SerializeList(CArchiveVersion& ar, A& v) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<std::uint32_t>(v.size()));
    for (auto x : v) ar << x;
  } else {
    std::uint32_t n = ar.ReadCount();
    v.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
      typename A::value_type x;
      ar >> x;
      v.push_back(x);
    }
  }
}
}  // namespace

void ArchiveFieldVisitor::Field(const char*, CDWordArray& v) { if (!m_skip) SerializeList(m_ar, v); }
void ArchiveFieldVisitor::Field(const char*, std::vector<std::int32_t>& v) { if (!m_skip) SerializeList(m_ar, v); }

void ArchiveFieldVisitor::Field(const char*, CCaptionMap& v) {
  if (m_skip) return;
  if (m_ar.IsStoring()) {
    m_ar.WriteCount(static_cast<std::uint32_t>(v.size()));
    for (const auto& [lang, text] : v) {
      m_ar << lang;
      m_ar.WriteString(text);
    }
  } else {
    std::uint32_t n = m_ar.ReadCount();
    v.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t lang;
      m_ar >> lang;
      v[lang] = m_ar.ReadString();
    }
  }
}

}  // namespace nuv::detail
