#include "campaign/model/CampaignPaths.h"

#include <filesystem>

namespace nuvra_wave {
namespace {

namespace fs = std::filesystem;

// The longest relative path the stored form accepts (MAX_PATH less one).
constexpr std::size_t kMaxRelativePath = 259;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

bool IsRelativePath(const std::string& path) { return !path.empty() && path.front() != '/'; }

std::string AbsoluteFilePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) return path;
  return absolute.lexically_normal().string();
}

// Linux has no UNC names: every path answers as a local one.
bool IsUNCPath(const std::string&) { return false; }

std::string GetUniversalPath(const std::string& path) {
  if (IsUNCPath(path)) return path;
  // A local path that no network share covers has no network form.
  return {};
}

std::string RealFilePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::path(AbsoluteFilePath(path)), ec);
  if (ec) return AbsoluteFilePath(path);
  return real.lexically_normal().string();
}

std::string GetRelativeFilePath(const std::string& from, const std::string& to) {
  // Both paths must share a root, which on Linux means both are absolute.
  if (IsRelativePath(from) || IsRelativePath(to) || from.empty() || to.empty()) return {};
  // Computed between the real folders: ".." from a linked folder climbs
  // the folder the system climbs, not the link's parent.
  fs::path folder = fs::path(RealFilePath(from)).parent_path();
  fs::path relative = fs::path(RealFilePath(to)).lexically_relative(folder);
  std::string text = relative.generic_string();
  if (text.empty() || text == "." || text.size() > kMaxRelativePath) return {};
  return text;
}

std::string MakeAbsoluteFilePath(const std::string& file, const std::string& relative) {
  // Older files store Windows separators, sometimes doubled.
  std::string text = Replace(relative, "\\\\", "\\");
  text = Replace(text, "\\", "/");
  // A relative result would be read later against some other folder.
  // Resolved from the real folder, as the system resolves it.
  if (!IsRelativePath(text)) return fs::path(text).lexically_normal().string();
  fs::path folder = fs::path(RealFilePath(file)).parent_path();
  return RealFilePath((folder / text).string());
}

}  // namespace nuvra_wave
