// CIsapiParameter: the name/value pairs of a query string or a posted form
// ("a=1&b=x+y%21"). A leading word before "?" ("findidentity?x=1") is the
// action; without one, a posted "Action" field is.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CIsapiParameter {
 public:
  // `decode`: undo "+" and "%XX" in names and values.
  explicit CIsapiParameter(bool decode = true) : m_decode(decode) {}

  // Replaces the pairs. False when a "%" escape is malformed; the pairs
  // before and after it are kept (the bad escape stays as written).
  bool Parse(std::string_view text);
  // The first value of `name` (case-sensitive), "" when absent.
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& GetPairs() const { return m_pairs; }
  std::string GetAction() const;

  // "%XX" and "+" decoding; false on a malformed escape.
  static bool UrlDecode(std::string_view in, std::string& out);

 private:
  bool m_decode;
  std::string m_action;
  std::vector<std::pair<std::string, std::string>> m_pairs;
};
