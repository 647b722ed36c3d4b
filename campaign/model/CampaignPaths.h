// Paths of a campaign's files: relative source paths and network forms.
#pragma once

#include <string>

namespace nuvra_wave {

// `path` made absolute with every existing folder of it resolved on the file
// system (links followed, ".." climbing the real parent); the part that does
// not exist yet is appended as written.
std::string RealFilePath(const std::string& path);
// `to` relative to the real folder of `from` (both files); empty when none exists.
std::string GetRelativeFilePath(const std::string& from, const std::string& to);
// `relative` (doubled backslashes first reduced) against the real folder of `file`,
// itself taken from the current folder when relative.
std::string MakeAbsoluteFilePath(const std::string& file, const std::string& relative);
// A file name as the user gave it, made absolute against the current folder
// (empty stays empty). Every name that enters the program passes here first.
std::string AbsoluteFilePath(const std::string& path);
// The network form of a path; empty when there is none (always, on Linux).
std::string GetUniversalPath(const std::string& path);
bool IsRelativePath(const std::string& path);
bool IsUNCPath(const std::string& path);

}  // namespace nuvra_wave
