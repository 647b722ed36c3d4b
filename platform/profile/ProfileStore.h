// The per-user registry profile: keys (backslash paths such as
// "Software\Quorlen\Duvodi\Settings") holding typed named values.
// One store file per user, in the XDG config folder. Every write is a
// read-modify-write under a file lock followed by an atomic rename, so
// several programs of the suite can share the store without losing values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::profile {

enum class ValueType { None, Integer, Text, Binary };

struct ProfileValue {
  ValueType type = ValueType::None;
  std::int32_t integer = 0;
  std::string text;
  std::vector<std::uint8_t> binary;
};

class CProfileStore {
 public:
  // The store of the current user: $NUV_PROFILE_DIR, else
  // $XDG_CONFIG_HOME/Quorlen, else ~/.config/Quorlen.
  static CProfileStore& Instance();
  static std::string DefaultFolder();

  CProfileStore();
  ~CProfileStore();
  CProfileStore(const CProfileStore&) = delete;
  CProfileStore& operator=(const CProfileStore&) = delete;

  // Points the store at another folder (tests use a temporary one).
  void SetFolder(const std::string& folder);
  std::string FilePath() const;

  // Key and value names compare without regard to case, as in the registry.
  bool GetValue(const std::string& key, const std::string& name, ProfileValue& value);
  bool SetValue(const std::string& key, const std::string& name, const ProfileValue& value);
  bool DeleteValue(const std::string& key, const std::string& name);
  // Deletes the key, its values and its subkeys.
  bool DeleteKey(const std::string& key);
  bool KeyExists(const std::string& key);
  std::vector<std::string> ValueNames(const std::string& key);
  std::vector<std::string> SubKeys(const std::string& key);

  const std::string& LastError() const { return m_lastError; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::string m_lastError;
};

}  // namespace platform::profile
