/*
 * Puts checked, typed access over the platform profile and gives each named setting its section,
 * key, default and bounds. The named accessors go through the generic readers and writers, which
 * call the profile each time; no value is kept in memory here. Bounds apply on reading only: a
 * value outside them is written as given, then read back as the default.
 */
#include "analysis/study/Settings.h"

#include "nuvcmn/StaticTools.h"
#include "platform/profile/AppProfile.h"

#include <climits>

namespace zizuzoz {

namespace pp = platform::profile;

namespace {

// A value no stored integer can take tells "missing" from a stored value.
constexpr int kAbsent = INT_MIN;

// Returns false for a missing key and then leaves `value` untouched. A missing key answers INT_MIN
// to the first call and 0 to the second; a stored INT_MIN answers INT_MIN to both, which is how
// the two are told apart.
bool ReadInt(const std::string& section, const std::string& key, int& value) {
  int a = pp::GetProfileInt(section, key, kAbsent);
  if (a != kAbsent) {
    value = a;
    return true;
  }
  // INT_MIN itself may be stored: ask again with another default.
  int b = pp::GetProfileInt(section, key, 0);
  if (b == kAbsent) {
    value = b;
    return true;
  }
  return false;
}

}  // namespace

// Both bounds are accepted, and a value beyond them is replaced, not clamped: with default 5 and
// range 0 to 50, 50 is returned as is but 51 gives 5. The default itself is not checked against
// the range.
int GetSettingInt(const std::string& section, const std::string& key, int defaultValue, int minimum, int maximum) {
  int v = 0;
  if (!ReadInt(section, key, v) || v < minimum || v > maximum) return defaultValue;
  return v;
}

bool GetSettingBool(const std::string& section, const std::string& key, bool defaultValue) {
  int v = 0;
  if (!ReadInt(section, key, v) || (v != 0 && v != 1)) return defaultValue;
  return v == 1;
}

double GetSettingDouble(const std::string& section, const std::string& key, double defaultValue, double minimum,
                        double maximum) {
  // The empty default makes a missing key and an empty stored text take the same way out below.
  std::string text = pp::GetProfileString(section, key, std::string());
  double v = 0;
  // The order matters: the range is tested only once the text has been converted into `v`.
  if (text.empty() || !CStaticTools::EstDouble(text, v, false) || v < minimum || v > maximum) return defaultValue;
  return v;
}

// Strings have no range or format to check, so the profile's answer is passed on unchanged.
std::string GetSettingString(const std::string& section, const std::string& key, const std::string& defaultValue) {
  return pp::GetProfileString(section, key, defaultValue);
}

void WriteSettingDouble(const std::string& section, const std::string& key, double value) {
  // "%g" keeps six significant digits, so 1.959964 is stored as 1.95996. The English form matches
  // what GetSettingDouble has to parse under another locale.
  pp::WriteProfileString(section, key, CStaticTools::FormatDoubleAsEnglish("%g", value));
}

void WriteSettingInt(const std::string& section, const std::string& key, int value) {
  pp::WriteProfileInt(section, key, value);
}

// Stores exactly 1 or 0, the two values GetSettingBool accepts.
void WriteSettingBool(const std::string& section, const std::string& key, bool value) {
  pp::WriteProfileInt(section, key, value ? 1 : 0);
}

void WriteSettingString(const std::string& section, const std::string& key, const std::string& value) {
  pp::WriteProfileString(section, key, value);
}

namespace {
// These strings are constructed during static initialization, so the accessors must not be called
// from another file's static initializers, which may run earlier.
const std::string kOptions = "Options";
const std::string kTableau = "Tableau";
const std::string kWeighting = "Weighting";
const std::string kExcel = "Excel";
}  // namespace

// As in the accessors below, the arguments after the key are default, minimum and maximum: a
// stored 3 is out of range here and gives 2.
int GetCaptionType() { return GetSettingInt(kOptions, "CaptionType", 2, 0, 2); }
int GetEffectifSignificativite() { return GetSettingInt(kOptions, "EffectifSignificativite", 5, 0, 50); }
int GetSignificanceType() { return GetSettingInt(kOptions, "SignificanceType", 0, 0, 2); }
void SetSignificanceType(int value) { WriteSettingInt(kOptions, "SignificanceType", value); }
// The three thresholds are separate keys and fall back separately: an unusable value in one leaves
// the other two as stored.
double GetSignificanceThreshold1() { return GetSettingDouble(kOptions, "SignificanceThreshold1", 1.645, 0, 20); }
void SetSignificanceThreshold1(double value) { WriteSettingDouble(kOptions, "SignificanceThreshold1", value); }
double GetSignificanceThreshold2() { return GetSettingDouble(kOptions, "SignificanceThreshold2", 1.96, 0, 20); }
void SetSignificanceThreshold2(double value) { WriteSettingDouble(kOptions, "SignificanceThreshold2", value); }
double GetSignificanceThreshold3() { return GetSettingDouble(kOptions, "SignificanceThreshold3", 2.576, 0, 20); }
void SetSignificanceThreshold3(double value) { WriteSettingDouble(kOptions, "SignificanceThreshold3", value); }
double GetConfidenceIntervalThreshold() {
  return GetSettingDouble(kOptions, "ConfidenceIntervalThreshold", 1.96, 0, 20);
}
void SetConfidenceIntervalThreshold(double value) {
  WriteSettingDouble(kOptions, "ConfidenceIntervalThreshold", value);
}
int GetTotalType() { return GetSettingInt(kOptions, "TotalType", 0, 0, 1); }
void SetTotalType(int value) { WriteSettingInt(kOptions, "TotalType", value); }
// Kept as an integer, though its range lets through only 0 and 1.
int GetUseCompletedOnly() { return GetSettingInt(kOptions, "UseCompletedOnly", 0, 0, 1); }
void SetUseCompletedOnly(int value) { WriteSettingInt(kOptions, "UseCompletedOnly", value); }
bool GetCheckInversion() { return GetSettingBool(kOptions, "CheckInversion", true); }
void SetCheckInversion(bool value) { WriteSettingBool(kOptions, "CheckInversion", value); }
bool GetGroupSemiOpens() { return GetSettingBool(kOptions, "GroupSemiOpens", false); }

// The four markers are empty strings unless the profile holds a text for them.
std::string GetMarqueurRTFAvant() { return GetSettingString(kTableau, "MarqueurRTFAvant", ""); }
std::string GetMarqueurRTFApres() { return GetSettingString(kTableau, "MarqueurRTFApres", ""); }
std::string GetMarqueurAvant() { return GetSettingString(kTableau, "MarqueurAvant", ""); }
std::string GetMarqueurApres() { return GetSettingString(kTableau, "MarqueurApres", ""); }
bool GetMarqueurSurLigne() { return GetSettingBool(kTableau, "MarqueurSurLigne", false); }
int GetNombreLigneApresTableau() { return GetSettingInt(kTableau, "NombreLigneApresTableau", 1, 0, 10); }
int GetNombreLigneApresTitre() { return GetSettingInt(kTableau, "NombreLigneApresTitre", 1, 0, 10); }
// Each orientation has its own key. The default equals the maximum, so a stored 9, below the
// minimum of 10, gives 32768 and not 10.
int GetLinesPerTableInWord(bool landscape) {
  return GetSettingInt(kTableau, landscape ? "LinesPerTableInWordLandscape" : "LinesPerTableInWord", 32768, 10,
                       32768);
}
// The key must be chosen as in the getter, or a saved value would be read back for the other
// orientation.
void SetLinesPerTableInWord(bool landscape, int value) {
  WriteSettingInt(kTableau, landscape ? "LinesPerTableInWordLandscape" : "LinesPerTableInWord", value);
}
// The default depends on the orientation too: a stored 3 gives 14 in landscape and 11 otherwise,
// not the minimum of 4.
int GetColumnsPerTableInWord(bool landscape) {
  return GetSettingInt(kTableau, landscape ? "ColumnsPerTableInWordLandscape" : "ColumnsPerTableInWord",
                       landscape ? 14 : 11, 4, 32768);
}
// Reads the profile directly because GetColumnsPerTableInWord cannot tell a saved 11 from the
// default 11. The bounds repeat that getter's 4 to 32768 and must change with them; otherwise this
// could report as saved a value the getter ignores.
bool IsColumnsPerTableInWordSaved(bool landscape) {
  int v = 0;
  return ReadInt(kTableau, landscape ? "ColumnsPerTableInWordLandscape" : "ColumnsPerTableInWord", v) && v >= 4 &&
         v <= 32768;
}
void SetColumnsPerTableInWord(bool landscape, int value) {
  WriteSettingInt(kTableau, landscape ? "ColumnsPerTableInWordLandscape" : "ColumnsPerTableInWord", value);
}
bool GetIsBreakColumnsFirst() { return GetSettingBool(kTableau, "IsBreakColumnsFirst", true); }
void SetIsBreakColumnsFirst(bool value) { WriteSettingBool(kTableau, "IsBreakColumnsFirst", value); }
bool GetIsTotalBefore() { return GetSettingBool(kTableau, "IsTotalBefore", false); }
void SetIsTotalBefore(bool value) { WriteSettingBool(kTableau, "IsTotalBefore", value); }

int GetLangue() { return GetSettingInt("Libelle", "Langue", 1036, 0, 20000); }
int GetIterationPerQuestion() { return GetSettingInt(kWeighting, "IterationPerQuestion", 30, 1, 1000); }
int GetAccuracy() { return GetSettingInt(kWeighting, "Accuracy", 10, 1, 25); }
// The accepted ranges of the two weight limits do not overlap: the minimum goes up to 90 and the
// maximum starts at 110, so the pair read is in order whatever the profile holds.
int GetMinWeight() { return GetSettingInt(kWeighting, "MinWeight", 0, 0, 90); }
int GetMaxWeight() { return GetSettingInt(kWeighting, "MaxWeight", 500, 110, 9000000); }
std::string GetPostcodePath() { return GetSettingString("CACI", "PostcodePath", ""); }
// The number becomes part of the key: 2 reads "LabelPath2".
std::string GetLabelPath(std::int16_t number) {
  return GetSettingString("CACI", "LabelPath" + std::to_string(number), "");
}
bool GetIsOneSheetPerTable() { return GetSettingBool(kExcel, "IsOneSheetPerTable", false); }
void SetIsOneSheetPerTable(bool value) { WriteSettingBool(kExcel, "IsOneSheetPerTable", value); }
bool GetIsFastExport() { return GetSettingBool(kExcel, "IsFastExport", false); }
void SetIsFastExport(bool value) { WriteSettingBool(kExcel, "IsFastExport", value); }

}  // namespace zizuzoz
