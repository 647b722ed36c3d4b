// The mailer's registry access: string values under
// "Software\Quorlen\Postrel\<section>\" of the current user's profile.
#pragma once

#include <string>

namespace postrel {

inline constexpr int kHkeyClassesRoot = 0;
inline constexpr int kHkeyLocalMachine = 1;
inline constexpr int kHkeyCurrentUser = 2;

std::string GetRegistryKeyPath(const std::string& section);
// "HKCR\", "HKLM\", "HKCU\"; empty for any other code.
std::string RegistryRootPrefix(int root);
// Empty when the value cannot be read; only the current user's root is kept,
// the other roots read empty. A "\" before the value name names the same value.
std::string ReadRegistryValue(int root, const std::string& name);
// False with the reason in `error` when the value cannot be written.
bool WriteRegistryValue(int root, const std::string& name, const std::string& value,
                        std::string* error = nullptr);

// Shorthands over the current user's section values.
std::string ReadSetting(const std::string& section, const std::string& value);
bool WriteSetting(const std::string& section, const std::string& value, const std::string& text);

}  // namespace postrel
