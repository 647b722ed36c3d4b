/*
 * Keeps a program's settings as typed values in the profile store, under a key built from the
 * vendor, the program and a section. The two names are shared state and must be set first: until
 * then reads give the default or false, and writes return false without touching the store. Each
 * write passes on the store's own result.
 */
#include "platform/profile/AppProfile.h"

#include "platform/profile/ProfileStore.h"

namespace platform::profile {

namespace {

std::string g_vendor;
std::string g_program;

// Callers check ProfileRoot first; with an empty root the key would start with a backslash.
std::string SectionKey(const std::string& section) {
  return ProfileRoot() + "\\" + section;
}

}  // namespace

void SetRegistryKey(const std::string& vendor) { g_vendor = vendor; }
void SetProfileName(const std::string& program) { g_program = program; }

std::string ProfileRoot() {
  // Vendor "V" and program "P" give Software\V\P; with either one missing, no partial key is
  // formed.
  if (g_vendor.empty() || g_program.empty()) return {};
  return "Software\\" + g_vendor + "\\" + g_program;
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
  ProfileValue v;
  // The checks run in this order so that the store is not asked without a root, and the type is
  // looked at only after a value was found.
  if (ProfileRoot().empty() ||
      !CProfileStore::Instance().GetValue(SectionKey(section), entry, v) ||
      v.type != ValueType::Integer)
    return defaultValue;
  return v.integer;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  if (ProfileRoot().empty()) return false;
  ProfileValue v;
  v.type = ValueType::Integer;
  v.integer = value;
  return CProfileStore::Instance().SetValue(SectionKey(section), entry, v);
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue) {
  ProfileValue v;
  if (ProfileRoot().empty() ||
      !CProfileStore::Instance().GetValue(SectionKey(section), entry, v) ||
      v.type != ValueType::Text)
    return defaultValue;
  // A stored empty text is returned as it is; the default does not replace it.
  return v.text;
}

bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value) {
  if (ProfileRoot().empty()) return false;
  ProfileValue v;
  v.type = ValueType::Text;
  v.text = value;
  return CProfileStore::Instance().SetValue(SectionKey(section), entry, v);
}

bool GetProfileBinary(const std::string& section, const std::string& entry,
                      std::vector<std::uint8_t>& data) {
  ProfileValue v;
  // Cleared before the lookup, so after a failure the caller holds an empty buffer rather than its
  // earlier content.
  data.clear();
  if (ProfileRoot().empty() ||
      !CProfileStore::Instance().GetValue(SectionKey(section), entry, v) ||
      v.type != ValueType::Binary)
    return false;
  data = std::move(v.binary);
  return true;
}

bool WriteProfileBinary(const std::string& section, const std::string& entry,
                        const std::vector<std::uint8_t>& data) {
  if (ProfileRoot().empty()) return false;
  ProfileValue v;
  v.type = ValueType::Binary;
  v.binary = data;
  return CProfileStore::Instance().SetValue(SectionKey(section), entry, v);
}

}  // namespace platform::profile
