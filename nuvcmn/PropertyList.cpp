#include "nuvcmn/PropertyList.h"

#include <algorithm>

#include "nuvcmn/StaticTools.h"

namespace {


bool TextToBool(std::string_view v) {
  std::string t = CStaticTools::ToLower(CStaticTools::Trim(v));
  return t == "1" || t == "true" || t == "yes";
}

}  // namespace

void CPropertyList::SetString(std::string_view text) {
  m_items.clear();
  std::string key, value, *cur = &key;
  bool sawEq = false;
  auto flush = [&] {
    if (sawEq || !key.empty()) SetProperty(key, value);
    key.clear();
    value.clear();
    cur = &key;
    sawEq = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char n = text[++i];
      *cur += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else if (c == '=' && !sawEq) {
      sawEq = true;
      cur = &value;
    } else if (c == ';') {
      flush();
    } else {
      *cur += c;
    }
  }
  flush();
}

std::string CPropertyList::GetString() const {
  std::string out;
  for (const auto& [k, v] : m_items) {
    CPropertyList::AppendEscaped(out, k);
    out += '=';
    CPropertyList::AppendEscaped(out, v);
    out += ';';
  }
  return out;
}

void CPropertyList::SetStringFromCSV(std::string_view text) {
  m_items.clear();
  std::size_t i = 0;
  auto skipBlanks = [&] { while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i; };
  while (i < text.size()) {
    skipBlanks();
    std::string key;
    while (i < text.size() && text[i] != ':' && text[i] != ',') key += text[i++];
    std::string value;
    if (i < text.size() && text[i] == ':') {
      ++i;
      skipBlanks();
      if (i < text.size() && text[i] == '"') {
        ++i;
        while (i < text.size()) {
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') { value += '"'; i += 2; continue; }
            ++i;
            break;
          }
          value += text[i++];
        }
        while (i < text.size() && text[i] != ',') ++i;
      } else {
        while (i < text.size() && text[i] != ',') value += text[i++];
        value = CStaticTools::Trim(value);
      }
    }
    if (i < text.size() && text[i] == ',') ++i;
    key = CStaticTools::Trim(key);
    if (!key.empty()) SetProperty(key, value);
  }
}

std::string CPropertyList::GetStringAsCSV() const {
  std::string out;
  for (const auto& [k, v] : m_items) {
    if (!out.empty()) out += ',';
    out += k;
    out += ":\"";
    for (char c : v) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

void CPropertyList::GetNamesAndValues(std::vector<std::string>& names, std::vector<std::string>& values) const {
  names.clear();
  values.clear();
  for (const auto& [k, v] : m_items) {
    names.push_back(k);
    values.push_back(v);
  }
}

const std::string* CPropertyList::FindValue(std::string_view key) const {
  for (const auto& [k, v] : m_items)
    if (k == key) return &v;
  return nullptr;
}

bool CPropertyList::HasProperty(std::string_view key) const { return FindValue(key) != nullptr; }

int CPropertyList::GetProperty(std::string_view key, std::string& value) const {
  const std::string* v = FindValue(key);
  if (!v) return 0;
  value = *v;
  return 1;
}

int CPropertyList::GetProperty(std::string_view key, long& value) const {
  const std::string* v = FindValue(key);
  if (!v) return 0;
  value = CStaticTools::ToLong(*v);
  return 1;
}

int CPropertyList::GetProperty(std::string_view key, int& value) const {
  const std::string* v = FindValue(key);
  if (!v) return 0;
  value = CStaticTools::ToInt(*v);
  return 1;
}

int CPropertyList::GetProperty(std::string_view key, double& value) const {
  const std::string* v = FindValue(key);
  if (!v) return 0;
  value = CStaticTools::ToDouble(*v, true);
  return 1;
}

std::string CPropertyList::GetPropertyString(std::string_view key, std::string_view def) const {
  const std::string* v = FindValue(key);
  return v ? *v : std::string(def);
}

bool CPropertyList::GetPropertyBool(std::string_view key, bool def) const {
  const std::string* v = FindValue(key);
  return v ? TextToBool(*v) : def;
}

std::int16_t CPropertyList::GetPropertyShort(std::string_view key, std::int16_t def) const {
  const std::string* v = FindValue(key);
  long l;
  if (!v || !CStaticTools::EstLong(*v, l) || l < INT16_MIN || l > INT16_MAX) return def;
  return static_cast<std::int16_t>(l);
}

long CPropertyList::GetPropertyLong(std::string_view key, long def) const {
  const std::string* v = FindValue(key);
  long l;
  if (!v || !CStaticTools::EstLong(*v, l)) return def;
  return l;
}

double CPropertyList::GetPropertyDouble(std::string_view key, double def) const {
  const std::string* v = FindValue(key);
  double d;
  if (!v || !CStaticTools::EstDouble(*v, d, true)) return def;
  return d;
}

void CPropertyList::SetProperty(std::string_view key, std::string_view value) {
  for (auto& [k, v] : m_items)
    if (k == key) {
      v = value;
      return;
    }
  m_items.emplace_back(std::string(key), std::string(value));
}

void CPropertyList::SetProperty(std::string_view key, int value) { SetProperty(key, std::to_string(value)); }
void CPropertyList::SetProperty(std::string_view key, long value) { SetProperty(key, std::to_string(value)); }
void CPropertyList::SetProperty(std::string_view key, double value) {
  SetProperty(key, CStaticTools::ToString(value, true));
}
void CPropertyList::SetProperty(std::string_view key, bool value) {
  SetProperty(key, std::string_view(value ? "1" : "0"));
}

bool CPropertyList::RemoveProperty(std::string_view key) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.first == key; });
  if (it == m_items.end()) return false;
  m_items.erase(it);
  return true;
}

bool CPropertyList::operator==(const CPropertyList& other) const {
  if (m_items.size() != other.m_items.size()) return false;
  for (const auto& [k, v] : m_items) {
    const std::string* o = other.FindValue(k);
    if (!o || *o != v) return false;
  }
  return true;
}

void CPropertyList::AppendEscaped(std::string& out, std::string_view s) {
  // Runs without special characters go in whole.
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char* escape = nullptr;
    switch (s[i]) {
      case '\\': escape = "\\\\"; break;
      case '=': escape = "\\="; break;
      case ';': escape = "\\;"; break;
      case '\n': escape = "\\n"; break;
      case '\r': escape = "\\r"; break;
      default: continue;
    }
    out.append(s.substr(start, i - start));
    out += escape;
    start = i + 1;
  }
  out.append(s.substr(start));
}
