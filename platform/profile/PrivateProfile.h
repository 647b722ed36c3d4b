// Private settings files (".ini"), as the programs' GetPrivateProfileString
// read them: sections "[name]" of "key=value" lines, names without regard to
// case, quotes around a value dropped, the file's line endings kept (CR LF for
// a new file). A file named without a folder lives in the profile store's
// folder (the user's config folder), found there whatever the case of its
// name, so the programs that share one (NUVRA.INI) meet in the same file.
// Values are the file's bytes: the shared files are Windows-1252, which the
// callers convert.
#pragma once

#include <string>
#include <string_view>

namespace platform::profile {

// The value, or the default when the file, the section or the key is missing.
// Section and key names compare without regard to case.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);
// Sets the value (the file is replaced atomically); false when it cannot be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& fileName);
// The same over a file's text (the readers and writers above use them).
std::string FindPrivateProfileValue(std::string_view text, const std::string& section, const std::string& key,
                                    const std::string& defaultValue);
std::string SetPrivateProfileValue(std::string_view text, const std::string& section, const std::string& key,
                                   const std::string& value);
// The file a name stands for.
std::string PrivateProfilePath(const std::string& fileName);

}  // namespace platform::profile
