/*
 * Picks a file format from a path's ending, derives a temporary folder path, tests whether a path
 * lies in a folder, copies file bytes and collects media files into one folder. No state is kept
 * between calls: everything passes through the arguments, the resources and the disk.
 * GatherResourceFiles relies on IsInsideFolder to decide what may be read, then settles the bytes,
 * the name and the resource's new path in that order. A resource's path changes only once its
 * bytes are at the new place.
 */
#include "authoring/document/QuestionnaireFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "nuvcmn/MediaResource.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace duvodi {

namespace {

// A path shorter than n comes back whole: "AB" with n = 3 gives "ab", which matches no format.
std::string LowerTail(const std::string& path, std::size_t n) {
  std::string tail = path.size() >= n ? path.substr(path.size() - n) : path;
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail;
}

// weakly_canonical resolves links in the part of the path that exists, so a file not yet created
// still gets a comparable form; on an error the purely textual normal form serves instead.
fs::path Normal(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return fs::path(path).lexically_normal();
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : canonical;
}

}  // namespace

FileFormat GetFileFormat(const std::string& path) {
  const std::string tail = LowerTail(path, 3);
  if (tail == "qex") return kFormatQex;
  if (tail == "vad") return kFormatVad;
  if (tail == "xml") return kFormatXml;
  return kFormatQes;
}

std::string TempFolderBesideFile(const std::string& path) {
  fs::path p(path);
  // "a.b/form" gives an empty result, while "a.b/form.qes" gives "a.b/form.tmp/".
  if (!p.has_filename() || !p.filename().has_extension()) return {};
  return platform::files::WithSeparator(p.replace_extension(".tmp").string());
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  const fs::path file = Normal(path);
  const fs::path root = Normal(folder);
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // the trailing separator of a folder
    if (f == file.end() || *f != *r) return false;
  }
  return f != file.end();
}

bool CopyFileContents(const std::string& source, const std::string& target, bool keepTarget) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  // The source is open by now, so a missing source leaves the old target in place.
  if (!keepTarget) platform::files::RemoveFile(target);
  else if (platform::files::PathExists(target)) return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  char block[4096];
  // The last, short read fails but still has bytes to write: 5000 bytes come as 4096, then 904,
  // and the next count of 0 ends the loop.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    out.write(block, in.gcount());
    if (!out) return false;
  }
  // Closing flushes the stream, so a write error that shows up only then is still reported.
  out.close();
  return !out.fail();
}

void GatherResourceFiles(const std::string& folder, const std::vector<CMediaResource*>& resources,
                         const std::vector<std::string>& allowedFolders, std::vector<std::string>& refused) {
  const std::string target = platform::files::WithSeparator(folder);
  for (CMediaResource* resource : resources) {
    if (!resource || resource->IsDeleted() || resource->m_storedExternally) continue;
    const std::string path = resource->GetPath();
    if (path.empty()) continue;
    const std::string destination = target + fs::path(path).filename().string();
    if (destination == path) continue;
    const bool allowed = std::any_of(allowedFolders.begin(), allowedFolders.end(),
                                     [&](const std::string& f) { return IsInsideFolder(path, f); });
    // A path outside the allowed folders passes only if no file is there and the resource holds
    // its bytes, since then nothing outside is read.
    if (!allowed && !(resource->HasMemory() && !platform::files::FileExists(path))) {
      refused.push_back(path);
      continue;
    }
    // The resource's bytes: its file's, else those it holds.
    std::string bytes;
    if (platform::files::FileExists(path)) {
      if (!platform::files::ReadFile(path, bytes)) continue;
    } else if (resource->HasMemory()) {
      bytes = resource->GetMemory();
    } else {
      continue;
    }
    // A same-named file already there is this resource only with the same
    // bytes; otherwise the resource takes the first free name.
    const fs::path name = fs::path(path).filename();
    std::string chosen = destination;
    // With a different "logo.png" in the folder the next tries are "logo_2.png" and "logo_3.png";
    // an existing file that cannot be read counts as different.
    for (int n = 2;; ++n) {
      std::string existing;
      if (!platform::files::PathExists(chosen)) {
        if (!platform::files::WriteFileAtomic(chosen, bytes)) chosen.clear();
        break;
      }
      if (platform::files::ReadFile(chosen, existing) && existing == bytes) break;
      chosen = target + name.stem().string() + "_" + std::to_string(n) + name.extension().string();
    }
    if (!chosen.empty()) resource->SetPath(chosen);
  }
}

}  // namespace duvodi
