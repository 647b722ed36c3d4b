#include "mailer/sending/Registry.h"

#include "platform/profile/ProfileStore.h"

namespace postrel {

using platform::profile::CProfileStore;
using platform::profile::ProfileValue;
using platform::profile::ValueType;

std::string GetRegistryKeyPath(const std::string& section) {
  return "Software\\Quorlen\\Postrel\\" + section + "\\";
}

std::string RegistryRootPrefix(int root) {
  switch (root) {
    case kHkeyClassesRoot: return "HKCR\\";
    case kHkeyLocalMachine: return "HKLM\\";
    case kHkeyCurrentUser: return "HKCU\\";
    default: return {};
  }
}

namespace {

// Splits a full name into the store's key and value name; false for any root
// but the current user's, which is the only one the profile holds.
bool SplitName(const std::string& full, std::string& key, std::string& value) {
  static const std::string kUser = "HKCU\\";
  if (full.compare(0, kUser.size(), kUser) != 0) return false;
  std::string rest = full.substr(kUser.size());
  size_t last = rest.find_last_of('\\');
  if (last == std::string::npos || last + 1 >= rest.size()) return false;
  value = rest.substr(last + 1);
  key = rest.substr(0, last);
  // "Settings\\nTipPos": the doubled separator names the same key.
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return !key.empty();
}

}  // namespace

std::string ReadRegistryValue(int root, const std::string& name) {
  std::string key, value;
  if (!SplitName(RegistryRootPrefix(root) + name, key, value)) return {};
  ProfileValue v;
  if (!CProfileStore::Instance().GetValue(key, value, v)) return {};
  if (v.type == ValueType::Text) return v.text;
  if (v.type == ValueType::Integer) return std::to_string(v.integer);
  return {};
}

bool WriteRegistryValue(int root, const std::string& name, const std::string& text,
                        std::string* error) {
  std::string key, value;
  if (!SplitName(RegistryRootPrefix(root) + name, key, value)) {
    if (error) *error = "The value \"" + name + "\" cannot be written under this root.";
    return false;
  }
  ProfileValue v;
  v.type = ValueType::Text;
  v.text = text;
  CProfileStore& store = CProfileStore::Instance();
  if (!store.SetValue(key, value, v)) {
    if (error) *error = store.LastError();
    return false;
  }
  return true;
}

std::string ReadSetting(const std::string& section, const std::string& value) {
  return ReadRegistryValue(kHkeyCurrentUser, GetRegistryKeyPath(section) + value);
}

bool WriteSetting(const std::string& section, const std::string& value, const std::string& text) {
  return WriteRegistryValue(kHkeyCurrentUser, GetRegistryKeyPath(section) + value, text);
}

}  // namespace postrel
