#include "campaign/shell/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "campaign/model/Guid.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/TideStrings.h"
#include "platform/files/Files.h"
#include "platform/process/Process.h"
#include "platform/profile/ProfileStore.h"
#include "platform/strings/StringTable.h"

namespace tide {

namespace fs = std::filesystem;
using platform::strings::LoadString;

namespace {

std::string Format(unsigned id, const std::string& a, const std::string& b = {},
                   const std::string& c = {}) {
  std::string text = LoadString(id);
  for (const std::string* arg : {&a, &b, &c}) {
    const auto pos = text.find("%s");
    if (pos == std::string::npos) break;
    text.replace(pos, 2, *arg);
  }
  return text;
}

std::string FormatInt(std::string text, long value) {
  const auto pos = text.find("%d");
  if (pos != std::string::npos) text.replace(pos, 2, std::to_string(value));
  return text;
}

std::string WithoutExtension(const std::string& path) {
  const fs::path p(path);
  return (p.parent_path() / p.stem()).string();
}

}  // namespace

std::string MakeSafeFileName(const std::string& name) {
  std::string safe;
  for (unsigned char c : name) {
    const bool bad = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '<' || c == '>' ||
                     c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
    safe += bad ? '_' : static_cast<char>(c);
  }
  if (safe.find_first_not_of('.') == std::string::npos) return "_";
  return safe;
}

std::string CleanFileTitle(const std::string& title) {
  std::string clean;
  for (char c : title)
    if (c != '"' && c != '<' && c != '>' && c != '|') clean += c;
  return clean;
}

std::string DataFolderOf(const std::string& filePath) {
  return WithoutExtension(filePath) + "." + LoadString(IDS_DAT);
}

std::string GetDataFolderPath(const std::string& filePath) {
  const std::string folder = DataFolderOf(filePath);
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::string EnsureCompanionFolder(const std::string& filePath) {
  return GetDataFolderPath(filePath);
}

bool DeleteCompanionFolder(const std::string& filePath) {
  EmptyDataFolder(filePath);
  std::error_code ec;
  return fs::remove(DataFolderOf(filePath), ec) && !ec;
}

void EmptyDataFolder(const std::string& filePath) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(DataFolderOf(filePath), ec))
    if (!entry.is_directory(ec)) fs::remove(entry.path(), ec);
}

bool CopyFolderContent(const std::string& source, const std::string& target, bool recursive) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(source, ec)) {
    const fs::path to = fs::path(target) / entry.path().filename();
    if (entry.is_directory(ec)) {
      if (!recursive) continue;
      fs::create_directory(to, ec);
      CopyFolderContent(entry.path().string(), to.string(), true);
    } else {
      fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing, ec);
    }
  }
  return true;
}

std::string CopySourceFileToFolder(const std::string& source, const std::string& targetFolder,
                                   bool unique) {
  const fs::path src(source);
  const std::string suffix = unique ? "_" + MakeShortUniqueName() : std::string();
  const std::string stem = MakeSafeFileName(src.stem().string()) + suffix;
  const fs::path copy = fs::path(targetFolder) / (stem + src.extension().string());
  std::error_code ec;
  if (!fs::copy_file(src, copy, fs::copy_options::overwrite_existing, ec) || ec) return {};
  const std::string data = DataFolderOf(source);
  if (fs::is_directory(data, ec)) {
    const fs::path dataCopy = fs::path(targetFolder) / (stem + "." + LoadString(IDS_DAT));
    fs::create_directories(dataCopy, ec);
    CopyFolderContent(data, dataCopy.string(), true);
  }
  return copy.string();
}

namespace {
void AppendAll(const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& to) {
  // A copy first: inserting a vector's own range into it is undefined.
  if (&from == &to) {
    const std::vector<std::uint32_t> copy = from;
    to.insert(to.end(), copy.begin(), copy.end());
  } else {
    to.insert(to.end(), from.begin(), from.end());
  }
}
}  // namespace

void AppendDWordArrayToVector(const CDWordArray& array, std::vector<std::uint32_t>& vector) {
  AppendAll(array, vector);
}

void AppendVectorToDWordArray(const std::vector<std::uint32_t>& vector, CDWordArray& array) {
  AppendAll(vector, array);
}

std::string MakeShortUniqueName() {
  const nuvra_wave::SGuid guid = nuvra_wave::SGuid::Create();
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", guid.Bytes[0], guid.Bytes[1], guid.Bytes[2],
                guid.Bytes[3]);
  return text;
}

std::string GetBackupFolder(const std::string& filePath) {
  const fs::path folder = fs::path(filePath).parent_path() / LoadString(IDS_TIDE_BACKUPS);
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder.string();
}

std::string CreateNumberedBackupFile(const std::string& filePath) {
  const std::string folder = GetBackupFolder(filePath);
  const std::string format = LoadString(IDS_BACKUP_FILE_FORMAT);
  for (int n = 1; n > 0; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, format.c_str(), n);
    const std::string path = (fs::path(folder) / name).string();
    FILE* file = std::fopen(path.c_str(), "wx");
    if (file) {
      std::fclose(file);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string JoinTexts(const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ";" : "") + texts[i];
  return out;
}

std::string IntToText(int value) { return std::to_string(value); }
std::string BoolToText(bool value) { return LoadString(value ? IDS_TRUE : IDS_FALSE); }

std::vector<std::string> FindDuplicateKeys(const std::multimap<std::string, std::string>& entries) {
  std::vector<std::string> duplicates;
  for (auto it = entries.begin(); it != entries.end();) {
    auto range = entries.equal_range(it->first);
    if (std::distance(range.first, range.second) > 1) duplicates.push_back(range.first->second);
    it = range.second;
  }
  return duplicates;
}

std::string ReportPagesFolder() {
  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
    base = cache;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.cache";
  if (base.empty()) return {};
  const std::string folder = base + "/Quorlen/NuvraTide/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  ::chmod(folder.c_str(), 0700);
  return fs::is_directory(folder, ec) ? folder : std::string();
}

bool WriteHtmlToFile(std::string& error, const std::string& html, const std::string& title,
                     std::string& path) {
  error.clear();
  std::string cleaned = CleanFileTitle(title);
  std::error_code ec;
  if (!path.empty()) {
    if (fs::is_directory(path, ec)) {
      error = FormatInt(LoadString(IDS_DELETE_BEFORE_WRITE), EISDIR);
      if (const auto pos = error.find("%s"); pos != std::string::npos) error.replace(pos, 2, path);
      return false;
    }
  } else {
    const std::string folder = ReportPagesFolder();
    if (folder.empty()) {
      error = FormatInt(LoadString(IDS_NO_REPORT_FOLDER), -1);
      return false;
    }
    if (cleaned.empty()) cleaned = LoadString(IDS_UNKNOWN_TITLE);
    const std::string name = MakeSafeFileName(cleaned);
    for (int n = 1;; ++n) {
      const std::string candidate = folder + name + " - " + std::to_string(n) + ".htm";
      if (!fs::exists(candidate, ec)) {
        path = candidate;
        break;
      }
    }
  }
  std::string why;
  if (!platform::files::WriteFileAtomic(path, html, &why)) {
    error = Format(IDS_WRITE_FILE_ERROR, path, why);
    return false;
  }
  return true;
}

bool WriteReportFile(const std::string& path, const std::string& text) {
  std::error_code ec;
  fs::remove(path, ec);
  return platform::files::WriteFileAtomic(path, text);
}

bool OpenInBrowser(std::string& error, const std::string& path) {
  if (platform::process::SpawnDetached({"xdg-open", path})) return true;
  error = FormatInt(Format(IDS_BROWSER_ERROR, path), errno);
  return false;
}

std::string SiblingProgramName(int kind) {
  return LoadString(kind == kDesignerProgram ? IDS_DUVODI : IDS_ZIZUZOZ);
}

bool FindRegisteredProgramPath(std::string& path, int kind) {
  path.clear();
  const std::string key =
      LoadString(kind == kDesignerProgram ? IDS_DESIGNER_REGISTRY_KEY : IDS_ANALYSIS_REGISTRY_KEY);
  platform::profile::ProfileValue value;
  if (!platform::profile::CProfileStore::Instance().GetValue(key, "", value) ||
      value.type != platform::profile::ValueType::Text || value.text.size() > 260)
    return false;
  std::string text = value.text;
  text.erase(0, text.find_first_not_of('"'));
  const std::string tail = "\" \"%1\"";
  for (auto pos = text.find(tail); pos != std::string::npos; pos = text.find(tail))
    text.erase(pos, tail.size());
  path = text;
  return true;
}

bool FindSiblingProgramPath(std::string& path, int kind, const SUserDefinedApps& apps) {
  path.clear();
  const std::string name = SiblingProgramName(kind);
  auto same = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) !=
          std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  };
  if (same(apps.app1Title, name) && !apps.app1Path.empty()) {
    path = apps.app1Path;
    return true;
  }
  if (same(apps.app2Title, name) && !apps.app2Path.empty()) {
    path = apps.app2Path;
    return true;
  }
  // The suite's own program beside Tide (installed side by side, or where
  // the same build puts it) before any registration a setting left.
  path = platform::files::SuiteProgramPath(name);
  if (!path.empty()) return true;
  return FindRegisteredProgramPath(path, kind);
}

bool LaunchProgram(const std::string& program, const std::string& argument) {
  std::vector<std::string> args{program};
  if (!argument.empty()) args.push_back(argument);
  return platform::process::SpawnDetached(args);
}

}  // namespace tide
