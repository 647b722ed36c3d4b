// NuvraEntry's settings (Software\Quorlen\NuvraEntry): one getter and one
// setter per key, read and written at the moment of the call. The two
// connection strings of the field survey never hold a password in the
// clear: it is stored encrypted and read back decrypted.
#pragma once

#include <string>

namespace nuvraentry {

// `path` made absolute against the current folder (as it stands when empty
// or when the folder cannot be read).
std::string AbsolutePath(const std::string& path);

class CIniFile {
 public:
  CIniFile() = default;
  virtual ~CIniFile() = default;

  // The last survey opened, stored absolute.
  std::string GetLastSurvey() const;
  void SetLastSurvey(const std::string& path);
  int GetSeed() const;
  void SetSeed(int seed);
  std::string GetSurname() const;
  void SetSurname(const std::string& surname);
  std::string GetFirstname() const;
  void SetFirstname(const std::string& firstName);
  bool GetSendEmail() const;
  bool GetIsFullScreen() const;
  std::string GetSurveyDB() const;
  void SetSurveyDB(const std::string& connection);
  std::string GetFieldDB() const;
  void SetFieldDB(const std::string& connection);
  std::string GetVorcallDir() const;
  std::string GetVorcallExe() const;

  // 0 false, 1 true, anything else (or nothing) the default.
  static bool GetYesNo(const std::string& section, const std::string& key, bool defaultValue);
};

}  // namespace nuvraentry
