/*
 * Converts CDataObject trees to JSON text and back by way of an nlohmann::json tree, and
 * implements member access, comparison and destruction of the values. FromJson measures the
 * nesting on the raw text, then parses, then converts recursively. Reading a value as the wrong
 * kind yields an empty result, whereas SetMember and Append change the value into the kind they
 * need.
 */
#include "nuvcmn/DataObject.h"

#include <nlohmann/json.hpp>

namespace {

// AsString returns a reference, so a value of another kind needs a string that outlives the call.
const std::string kEmpty;

nlohmann::json ToNlohmann(const CDataObject& o) {
  switch (o.GetKind()) {
    case CDataObject::kNull: return nullptr;
    case CDataObject::kBool: return o.AsBool();
    case CDataObject::kInteger: return o.AsInteger();
    case CDataObject::kReal: return o.AsReal();
    case CDataObject::kString: return o.AsString();
    case CDataObject::kArray: {
      nlohmann::json a = nlohmann::json::array();
      for (int i = 0; i < o.GetCount(); ++i) a.push_back(ToNlohmann(o.GetItem(i)));
      return a;
    }
    case CDataObject::kObject: {
      nlohmann::json j = nlohmann::json::object();
      for (const auto& [k, v] : o.GetMembers()) j[k] = ToNlohmann(v);
      return j;
    }
  }
  return nullptr;
}

CDataObject FromNlohmann(const nlohmann::json& j) {
  if (j.is_object()) {
    CDataObject o = CDataObject::MakeObject();
    for (auto it = j.begin(); it != j.end(); ++it) o.SetMember(it.key(), FromNlohmann(it.value()));
    return o;
  }
  if (j.is_array()) {
    CDataObject a = CDataObject::MakeArray();
    for (const auto& item : j) a.Append(FromNlohmann(item));
    return a;
  }
  if (j.is_string()) return CDataObject(j.get<std::string>());
  if (j.is_boolean()) return CDataObject(j.get<bool>());
  if (j.is_number_integer()) return CDataObject(j.get<std::int64_t>());
  if (j.is_number_unsigned()) return CDataObject(static_cast<double>(j.get<std::uint64_t>()));
  if (j.is_number_float()) return CDataObject(j.get<double>());
  // A JSON null ends up here, since a default CDataObject is already kNull.
  return CDataObject();
}

}  // namespace

CDataObject::~CDataObject() {
  if (m_items.empty() && m_members.empty()) return;
  // Children move to a flat list before they die, so each dies childless.
  std::vector<CDataObject> pending;
  auto adopt = [&pending](CDataObject& o) {
    for (auto& item : o.m_items) pending.push_back(std::move(item));
    o.m_items.clear();
    for (auto& member : o.m_members) pending.push_back(std::move(member.second));
    o.m_members.clear();
  };
  adopt(*this);
  while (!pending.empty()) {
    // The value leaves the list before adopt runs, because adopt appends to that list and may
    // reallocate it. For [[1,2],3] the list holds [1,2] and 3; 3 goes first, then [1,2] leaves and
    // adds 1 and 2.
    CDataObject last = std::move(pending.back());
    pending.pop_back();
    adopt(last);
  }
}

const std::string& CDataObject::AsString() const { return m_kind == kString ? m_string : kEmpty; }

const CDataObject* CDataObject::GetMember(std::string_view name) const {
  if (m_kind != kObject) return nullptr;
  auto it = m_members.find(name);
  // The pointer leads into the map: it survives the adding of other members, but not the end or
  // reassignment of this object.
  return it == m_members.end() ? nullptr : &it->second;
}

std::string CDataObject::GetString(std::string_view name) const {
  const CDataObject* m = GetMember(name);
  return m ? m->AsString() : std::string();
}
std::int64_t CDataObject::GetInteger(std::string_view name) const {
  const CDataObject* m = GetMember(name);
  return m ? m->AsInteger() : 0;
}
bool CDataObject::GetBool(std::string_view name) const {
  const CDataObject* m = GetMember(name);
  return m && m->AsBool();
}

CDataObject& CDataObject::SetMember(std::string_view name, CDataObject value) {
  // Whatever the value held is dropped: an integer 5 becomes an object with this one member.
  if (m_kind != kObject) *this = MakeObject();
  auto it = m_members.find(name);
  if (it != m_members.end()) return it->second = std::move(value);
  return m_members.emplace(std::string(name), std::move(value)).first->second;
}

CDataObject& CDataObject::Append(CDataObject value) {
  if (m_kind != kArray) *this = MakeArray();
  m_items.push_back(std::move(value));
  // This reference holds only until the next Append, which may reallocate the items.
  return m_items.back();
}

std::string CDataObject::ToJson() const { return ToNlohmann(*this).dump(); }

bool CDataObject::FromJson(std::string_view text, CDataObject& out, std::string* error) {
  // The depth first: the conversion below recurses once per level.
  int depth = 0;
  // Brackets inside strings must not count: ["[["] has depth 1. A backslash skips exactly one
  // character, so an escaped quote does not end the string.
  bool inString = false, escape = false;
  for (char c : text) {
    if (inString) {
      if (escape) escape = false;
      else if (c == '\\') escape = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // 512 open levels pass and the 513th is refused, before the parser sees the text.
      if (++depth > kMaxDepth) {
        if (error) *error = "the JSON is nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
      }
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  // With exceptions turned off, a failed parse returns a discarded value; `out` is untouched on
  // both failure paths.
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "the text is not JSON";
    return false;
  }
  out = FromNlohmann(j);
  return true;
}

bool CDataObject::operator==(const CDataObject& o) const {
  // Kinds are compared before values, so integer 1 and real 1.0 differ although AsReal gives 1.0
  // for both.
  if (m_kind != o.m_kind) return false;
  switch (m_kind) {
    case kNull: return true;
    case kBool: return m_bool == o.m_bool;
    case kInteger: return m_int == o.m_int;
    case kReal: return m_real == o.m_real;
    case kString: return m_string == o.m_string;
    case kArray: return m_items == o.m_items;
    case kObject: return m_members == o.m_members;
  }
  return false;
}
