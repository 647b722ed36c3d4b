// Paths of a campaign's files: relative source paths and network forms.
#pragma once

#include <string>

namespace nuvra_wave {

// `to` relative to the folder of `from` (both files); empty when none exists.
std::string GetRelativeFilePath(const std::string& from, const std::string& to);
// `relative` (doubled backslashes first reduced) against the folder of `file`.
std::string MakeAbsoluteFilePath(const std::string& file, const std::string& relative);
// The network form of a path; empty when there is none (always, on Linux).
std::string GetUniversalPath(const std::string& path);
bool IsRelativePath(const std::string& path);
bool IsUNCPath(const std::string& path);

}  // namespace nuvra_wave
