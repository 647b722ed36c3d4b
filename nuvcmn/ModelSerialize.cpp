#include "nuvcmn/ModelSerialize.h"

#include <charconv>
#include <cstring>
#include <limits>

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

}  // namespace

void XmlFieldReader::List() {
  m_listed = true;
  m_xml.ListAttribs(m_attribs);
  if (m_names) {
    m_slots.assign(m_names->names.size(), nullptr);
    for (const auto& [name, value] : m_attribs) {
      auto it = m_names->position.find(name);
      if (it != m_names->position.end() && !m_slots[it->second]) m_slots[it->second] = value;
    }
    return;
  }
  m_hashes.resize(m_attribs.size());
  for (std::size_t i = 0; i < m_attribs.size(); ++i) m_hashes[i] = NameHash(m_attribs[i].first);
  // Checking for repeated names is quadratic: only for the usual short lists.
  m_distinct = m_attribs.size() <= 64;
  for (std::size_t i = 0; m_distinct && i < m_attribs.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (m_hashes[i] == m_hashes[j] && std::strcmp(m_attribs[i].first, m_attribs[j].first) == 0) {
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
  const char* value = m_slots[m_names->first[m_field]];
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
  if (m_attribs.empty()) return nullptr;
  if (m_distinct && m_next < m_attribs.size() && std::strcmp(m_attribs[m_next].first, name) == 0)
    return m_attribs[m_next++].second;
  std::uint64_t h = NameHash(name);
  for (std::size_t i = 0; i < m_attribs.size(); ++i)
    if (m_hashes[i] == h && std::strcmp(m_attribs[i].first, name) == 0) {
      if (m_distinct) m_next = i + 1;
      return m_attribs[i].second;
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

bool XmlFieldReader::Get(const char* name, std::string& text) {
  const char* raw = Lookup(name);
  if (!raw) return false;
  text = CMarkup::DecodeAttrib(raw);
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

#define NUV_READ_WHOLE(T)                                   \
  void XmlFieldReader::Field(const char* n, T& v) {         \
    std::string s;                                          \
    if (!Get(n, s)) return;                                 \
    if (!ParseWhole(s, v)) ++m_warnings;                    \
  }
NUV_READ_WHOLE(std::uint8_t)
NUV_READ_WHOLE(std::int16_t)
NUV_READ_WHOLE(std::int32_t)
NUV_READ_WHOLE(std::uint32_t)
#undef NUV_READ_WHOLE

void XmlFieldReader::Field(const char* n, bool& v) {
  std::string s;
  if (Get(n, s)) v = CXMLTool::TextToBool(s);
}

void XmlFieldReader::Field(const char* n, double& v) {
  std::string s;
  if (!Get(n, s)) return;
  double d;
  if (CStaticTools::EstDouble(s, d, true)) v = d; else ++m_warnings;
}

void XmlFieldReader::Field(const char* n, std::string& v) {
  std::string s;
  if (Get(n, s)) v = std::move(s);
}

void XmlFieldReader::Field(const char* n, CDWordArray& v) {
  std::string s;
  if (Get(n, s) && !ParseList(s, v)) ++m_warnings;
}

void XmlFieldReader::Field(const char* n, std::vector<std::int32_t>& v) {
  std::string s;
  if (Get(n, s) && !ParseList(s, v)) ++m_warnings;
}

void XmlFieldReader::Field(const char* n, CCaptionMap& v) {
  Lookup(n);  // keeps the field position (captions are child elements)
  v.clear();
  m_xml.ResetChildPos();
  while (m_xml.FindChildElem(n)) {
    std::uint32_t lang = 0;
    if (!ParseWhole(m_xml.GetChildAttrib("Lang"), lang)) {
      ++m_warnings;
      continue;
    }
    v[lang] = m_xml.GetChildData();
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
