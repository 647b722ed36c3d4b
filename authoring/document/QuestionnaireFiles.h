// File helpers of the designer's open and save: the format by extension, the
// temporary folder beside a file, and the gathering of resource files.
#pragma once

#include <string>
#include <vector>

class CMediaResource;

namespace duvodi {

enum FileFormat : int { kFormatQes = 0, kFormatQex = 1, kFormatVad = 2, kFormatXml = 3 };

// By the last three letters of the path, in any case; anything else is a .qes.
FileFormat GetFileFormat(const std::string& path);
// The path with the extension of its file name replaced by ".tmp/"; a dot in
// a folder name never counts. Empty when the file name has no extension.
std::string TempFolderBesideFile(const std::string& path);
// True when `path` lies inside `folder` once both are made absolute and
// normal ("..", symbolic links).
bool IsInsideFolder(const std::string& path, const std::string& folder);
// Copies in full; unless keepTarget, an existing target is replaced.
bool CopyFileContents(const std::string& source, const std::string& target, bool keepTarget);

// Copies the files that the given resources name into `folder` and points
// the resources at the copies. Resources flagged deleted or stored outside
// are skipped; a resource whose file lies outside every allowed folder is
// refused and named in `refused`.
void GatherResourceFiles(const std::string& folder, const std::vector<CMediaResource*>& resources,
                         const std::vector<std::string>& allowedFolders, std::vector<std::string>& refused);

}  // namespace duvodi
