// The application's profile functions: the running program's settings at
// Software\<vendor>\<program>\<section>, as the programs' framework offered them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::profile {

// Called once at start-up: the vendor key ("Quorlen") and the program name.
void SetRegistryKey(const std::string& vendor);
void SetProfileName(const std::string& program);
// "Software\<vendor>\<program>"; empty until both are set.
std::string ProfileRoot();

// A missing value, or one of another type, reads as the default.
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = {});
bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value);
bool GetProfileBinary(const std::string& section, const std::string& entry,
                      std::vector<std::uint8_t>& data);
bool WriteProfileBinary(const std::string& section, const std::string& entry,
                        const std::vector<std::uint8_t>& data);

}  // namespace platform::profile
