/*
 * Keeps no setting in memory: each getter and setter goes straight to the profile store, under one
 * of three section names. The last survey's path goes through AbsolutePath before it is stored.
 * The two connection strings are protected on the way in and unprotected on the way out, so a
 * direct read of those keys gives the protected form.
 */
#include "entry/core/IniFile.h"

#include <filesystem>

#include "entry/core/Credentials.h"
#include "platform/profile/AppProfile.h"

namespace nuvraentry {

namespace profile = platform::profile;

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kField = "Field";
constexpr const char* kVorcall = "Vorcall";

std::string Text(const char* section, const char* key) { return profile::GetProfileString(section, key); }
void SetText(const char* section, const char* key, const std::string& value) {
  profile::WriteProfileString(section, key, value);
}

}  // namespace

// Folds "." and ".." by text alone, so the file need not exist: "../a.qes" seen from /work/x
// becomes /work/a.qes. The error_code overload reports a failure through `ec` instead of throwing.
std::string AbsolutePath(const std::string& path) {
  // Keeps SetLastSurvey("") storing an empty value, whatever the library makes of an empty path.
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

bool CIniFile::GetYesNo(const std::string& section, const std::string& key, bool defaultValue) {
  // The default goes in as 0 or 1, so an absent key passes through the same tests as a stored
  // value; a stored 5 fails both and ends at the default.
  const int v = profile::GetProfileInt(section, key, defaultValue ? 1 : 0);
  if (v == 0) return false;
  if (v == 1) return true;
  return defaultValue;
}

std::string CIniFile::GetLastSurvey() const { return Text(kSettings, "LastSurvey"); }
void CIniFile::SetLastSurvey(const std::string& path) {
  // Absolute, so a start from another folder finds it again.
  SetText(kSettings, "LastSurvey", AbsolutePath(path));
}
// 1 is the seed until one has been stored.
int CIniFile::GetSeed() const { return profile::GetProfileInt(kSettings, "Seed", 1); }
void CIniFile::SetSeed(int seed) { profile::WriteProfileInt(kSettings, "Seed", seed); }
std::string CIniFile::GetSurname() const { return Text(kSettings, "Surname"); }
void CIniFile::SetSurname(const std::string& surname) { SetText(kSettings, "Surname", surname); }
std::string CIniFile::GetFirstname() const { return Text(kSettings, "Firstname"); }
void CIniFile::SetFirstname(const std::string& firstName) { SetText(kSettings, "Firstname", firstName); }
bool CIniFile::GetSendEmail() const { return GetYesNo(kSettings, "SendEmail", false); }
bool CIniFile::GetIsFullScreen() const { return GetYesNo(kSettings, "IsFullScreen", true); }
std::string CIniFile::GetSurveyDB() const { return UnprotectConnectionString(Text(kField, "SurveyDB")); }
// Getter and setter must keep the same key and the matching protect and unprotect calls, or a
// stored connection no longer reads back.
void CIniFile::SetSurveyDB(const std::string& connection) {
  SetText(kField, "SurveyDB", ProtectConnectionString(connection));
}
std::string CIniFile::GetFieldDB() const { return UnprotectConnectionString(Text(kField, "FieldDB")); }
void CIniFile::SetFieldDB(const std::string& connection) {
  SetText(kField, "FieldDB", ProtectConnectionString(connection));
}
std::string CIniFile::GetVorcallDir() const { return Text(kVorcall, "VorcallDir"); }
std::string CIniFile::GetVorcallExe() const { return Text(kVorcall, "VorcallExe"); }

}  // namespace nuvraentry
