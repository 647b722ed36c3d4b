// Version texts of campaign files ("5.3.2.3" or "5,4,9,0") and the schema
// thresholds that decide which columns a file has.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tide {

// Schema thresholds: each is the first version whose files have a change.
inline constexpr const char* kVersion5_1_6_15 = "5.1.6.15";
inline constexpr const char* kVersion5_2_0_0 = "5.2.0.0";
inline constexpr const char* kVersion5_2_1_1 = "5.2.1.1";
inline constexpr const char* kVersion5_2_3_5 = "5.2.3.5";
inline constexpr const char* kVersion5_3_0_0 = "5.3.0.0";
inline constexpr const char* kVersion5_3_0_1 = "5.3.0.1";
inline constexpr const char* kVersion5_3_1_0 = "5.3.1.0";
inline constexpr const char* kVersion5_3_2_3 = "5.3.2.3";
inline constexpr const char* kVersion5_3_3_0 = "5.3.3.0";
inline constexpr const char* kVersion5_3_4_6 = "5.3.4.6";
inline constexpr const char* kVersion5_3_5_1 = "5.3.5.1";
// The schema of a file at this version needs no upgrade.
inline constexpr const char* kCurrentDatabaseVersion = kVersion5_3_5_1;
// What the authoring program stamps on the campaigns it writes.
inline constexpr const char* kAuthoringProgramVersion = "5,4,6,0";

// The four numbers of a version text; missing parts are 0.
void SplitVersionString(const std::string& version, std::uint32_t numbers[4]);
// True when a is lower than b.
bool CompareVersionStrings(const std::string& a, const std::string& b);
bool IsVersionEqual(const std::string& a, const std::string& b);
// Neither equal nor lower.
bool IsVersionGreater(const std::string& a, const std::string& b);
// The file needs UpgradeDatabase.
bool IsLowerThanDatabaseVersion(const std::string& version);

// Holds the version of the file a recordset binds; the recordsets whose
// columns depend on it derive from this.
class CTideVersionUtils {
 public:
  explicit CTideVersionUtils(std::string version) : m_version(std::move(version)) {}
  virtual ~CTideVersionUtils() = default;

  // Asked at every row a recordset exchanges: each threshold's answer is kept.
  bool IsLowerThan(const std::string& other) const {
    for (const auto& [threshold, lower] : m_lowerThan)
      if (threshold == other) return lower;
    const bool lower = CompareVersionStrings(m_version, other);
    m_lowerThan.emplace_back(other, lower);
    return lower;
  }
  bool IsGreaterThan(const std::string& other) const { return IsVersionGreater(m_version, other); }
  bool IsEqual(const std::string& other) const { return IsVersionEqual(m_version, other); }
  const std::string& GetVersion() const { return m_version; }

 private:
  std::string m_version;
  mutable std::vector<std::pair<std::string, bool>> m_lowerThan;
};

}  // namespace tide
