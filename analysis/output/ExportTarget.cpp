#include "analysis/output/ExportTarget.h"

#include <sys/stat.h>

#include <filesystem>


namespace zizuzoz {

namespace {

// The path with its existing folder resolved (links, "." and ".."), for a
// file that may not exist yet.
std::string Resolved(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p(path);
  auto folder = std::filesystem::weakly_canonical(p.has_parent_path() ? p.parent_path() : ".", ec);
  if (ec) return path;
  return (folder / p.filename()).string();
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {}, sb {};
  const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA != hasB) return false;
  return Resolved(a) == Resolved(b);
}

bool CheckExportTarget(const std::string& target, const std::string& databasePath, SMessage* refusal) {
  if (!IsSameFile(target, databasePath)) return true;
  if (refusal) *refusal = {63305, {}};
  return false;
}

}  // namespace zizuzoz
