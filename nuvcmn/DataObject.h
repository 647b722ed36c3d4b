// CDataObject: a JSON value (object, array, string, integer, real, boolean,
// null). An object's members form a map by name, so member order carries no
// meaning; ToJson writes them sorted by name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Types.h"

class CDataObject {
 public:
  enum Kind { kNull, kBool, kInteger, kReal, kString, kArray, kObject };

  // Texts nested deeper than this are refused by FromJson.
  static constexpr int kMaxDepth = 512;

  CDataObject() = default;
  CDataObject(const CDataObject&) = default;
  CDataObject(CDataObject&&) noexcept = default;
  CDataObject& operator=(const CDataObject&) = default;
  CDataObject& operator=(CDataObject&&) noexcept = default;
  // Without recursion, so that no nesting overflows the stack.
  ~CDataObject();
  CDataObject(bool v) : m_kind(kBool), m_bool(v) {}
  CDataObject(std::int64_t v) : m_kind(kInteger), m_int(v) {}
  CDataObject(int v) : m_kind(kInteger), m_int(v) {}
  CDataObject(double v) : m_kind(kReal), m_real(v) {}
  CDataObject(std::string v) : m_kind(kString), m_string(std::move(v)) {}
  CDataObject(const char* v) : m_kind(kString), m_string(v) {}
  static CDataObject MakeObject() { CDataObject o; o.m_kind = kObject; return o; }
  static CDataObject MakeArray() { CDataObject o; o.m_kind = kArray; return o; }

  Kind GetKind() const { return m_kind; }
  bool IsObject() const { return m_kind == kObject; }
  bool IsArray() const { return m_kind == kArray; }
  bool IsString() const { return m_kind == kString; }
  bool IsInteger() const { return m_kind == kInteger; }

  // The value "as" a kind: "" / 0 / false when it is of another kind.
  const std::string& AsString() const;
  std::int64_t AsInteger() const { return m_kind == kInteger ? m_int : 0; }
  bool AsBool() const { return m_kind == kBool && m_bool; }
  double AsReal() const { return m_kind == kReal ? m_real : m_kind == kInteger ? static_cast<double>(m_int) : 0.0; }

  // Members of an object (nullptr when absent or not an object).
  const CDataObject* GetMember(std::string_view name) const;
  std::string GetString(std::string_view name) const;
  std::int64_t GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  // Makes the value an object when it is not one.
  CDataObject& SetMember(std::string_view name, CDataObject value);
  const std::map<std::string, CDataObject, std::less<>>& GetMembers() const { return m_members; }

  // Items of an array.
  int GetCount() const { return static_cast<int>(m_items.size()); }
  const CDataObject& GetItem(int i) const { return nuv::ItemAt(m_items, i, "CDataObject::GetItem"); }
  CDataObject& Append(CDataObject value);  // makes the value an array when it is not one

  std::string ToJson() const;
  // False with `error` when the text is not one JSON value or is nested
  // deeper than kMaxDepth.
  static bool FromJson(std::string_view text, CDataObject& out, std::string* error = nullptr);

  bool operator==(const CDataObject& other) const;

 private:
  Kind m_kind = kNull;
  bool m_bool = false;
  std::int64_t m_int = 0;
  double m_real = 0;
  std::string m_string;
  std::vector<CDataObject> m_items;
  std::map<std::string, CDataObject, std::less<>> m_members;
};
