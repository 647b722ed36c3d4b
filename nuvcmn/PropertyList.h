// CPropertyList: an ordered list of named text values with typed access.
//
// Text form (GetString / SetString): `key=value;` per property, in order.
// In keys and values the characters `\`, `=` and `;` are written `\\`, `\=`
// and `\;`; a line break is written `\n`, a carriage return `\r`. Reading
// accepts a missing final `;` and ignores empty pieces.
// CSV form (GetStringAsCSV / SetStringFromCSV): `key:"value",key:"value"`,
// with `"` doubled inside the quotes.
// Keys are case-sensitive. Setting an existing key replaces its value in place.
// Numbers are written with "." and read by CStaticTools::EstDouble / EstLong;
// booleans are written "1"/"0" and read from "1", "true", "yes" (any case) as
// true, anything else as false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CPropertyList {
 public:
  CPropertyList() = default;
  explicit CPropertyList(std::string_view text) { SetString(text); }

  // The whole list as text, and back (replaces the content).
  void SetString(std::string_view text);
  std::string GetString() const;
  // Appends a name or value with the list's escaping of \ = ; and line ends.
  static void AppendEscaped(std::string& out, std::string_view s);
  void SetStringFromCSV(std::string_view text);
  std::string GetStringAsCSV() const;
  // Names and values in order.
  void GetNamesAndValues(std::vector<std::string>& names, std::vector<std::string>& values) const;
  const std::vector<std::pair<std::string, std::string>>& GetItems() const { return m_items; }

  // Non-zero when present; `value` gets the property.
  int GetProperty(std::string_view key, std::string& value) const;
  int GetProperty(std::string_view key, long& value) const;
  int GetProperty(std::string_view key, int& value) const;
  int GetProperty(std::string_view key, double& value) const;
  bool HasProperty(std::string_view key) const;

  // Typed getters with a default for a missing or unreadable value.
  std::string GetPropertyString(std::string_view key, std::string_view def = {}) const;
  bool GetPropertyBool(std::string_view key, bool def = false) const;
  std::int16_t GetPropertyShort(std::string_view key, std::int16_t def = 0) const;
  long GetPropertyLong(std::string_view key, long def = 0) const;
  double GetPropertyDouble(std::string_view key, double def = 0.0) const;

  void SetProperty(std::string_view key, std::string_view value);
  void SetProperty(std::string_view key, const char* value) { SetProperty(key, std::string_view(value)); }
  void SetProperty(std::string_view key, const std::string& value) { SetProperty(key, std::string_view(value)); }
  void SetProperty(std::string_view key, int value);
  void SetProperty(std::string_view key, long value);
  void SetProperty(std::string_view key, double value);
  void SetProperty(std::string_view key, bool value);
  // True when the key was there.
  bool RemoveProperty(std::string_view key);
  void RemoveAll() { m_items.clear(); }
  int GetCount() const { return static_cast<int>(m_items.size()); }

  // Equal as property lists: the same keys with the same values, in any order.
  bool operator==(const CPropertyList& other) const;

 private:
  const std::string* FindValue(std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> m_items;
};
