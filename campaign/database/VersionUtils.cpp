/*
 * Turns version texts into four numbers and compares them from left to right. Every comparison
 * goes through SplitVersionString, so texts with dots and texts with commas can be compared with
 * each other.
 */
#include "campaign/database/VersionUtils.h"

#include <vector>

#include "nuvcmn/StaticTools.h"

namespace tide {

void SplitVersionString(const std::string& version, std::uint32_t numbers[4]) {
  // "," separates only in a text without "." ("5,4,9,0" is a program version).
  char separator = version.find('.') != std::string::npos ? '.' : ',';
  CDWordArray parts;
  CStaticTools::LireChaineSeparateurDWORD(version, separator, parts);
  for (int i = 0; i < 4; ++i) numbers[i] = i < static_cast<int>(parts.size()) ? parts[i] : 0;
}

bool CompareVersionStrings(const std::string& a, const std::string& b) {
  std::uint32_t x[4], y[4];
  SplitVersionString(a, x);
  SplitVersionString(b, y);
  for (int i = 0; i < 4; ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  return false;
}

bool IsVersionEqual(const std::string& a, const std::string& b) {
  std::uint32_t x[4], y[4];
  SplitVersionString(a, x);
  SplitVersionString(b, y);
  for (int i = 0; i < 4; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

bool IsVersionGreater(const std::string& a, const std::string& b) {
  return !IsVersionEqual(a, b) && !CompareVersionStrings(a, b);
}

bool IsLowerThanDatabaseVersion(const std::string& version) {
  return CompareVersionStrings(version, kCurrentDatabaseVersion);
}

}  // namespace tide
