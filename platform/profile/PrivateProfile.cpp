#include "platform/profile/PrivateProfile.h"

#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace platform::profile {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The lines of a text; in a CR LF file the CR goes with the line ending, in
// another it stays in the line, so a rewrite gives the same bytes back.
std::vector<std::string> Lines(std::string_view text, bool crlf) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (crlf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// The section a line opens, or false. The name ends at the first ']'; what
// follows it on the line is ignored, as the Windows readers do.
bool SectionOf(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  // Quotes around a value are dropped on reading.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return true;
}

// The line ending a file already uses; a new file gets the Windows one, since
// the file is shared with programs that were written for it.
std::string_view LineEndOf(std::string_view text) {
  std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return "\r\n";
  return lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// Names that differ only in case are one file on the systems the files come
// from: an existing file of the folder is found whatever its case.
std::string ExistingName(const std::string& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string found = entry.path().filename().string();
    if (found != name && SameName(found, name) && entry.is_regular_file(ec)) return found;
  }
  return name;
}

}  // namespace

std::string PrivateProfilePath(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  std::string store = CProfileStore::Instance().FilePath();
  std::size_t slash = store.rfind('/');
  std::string folder = slash == std::string::npos ? CProfileStore::DefaultFolder() : store.substr(0, slash);
  return folder + "/" + ExistingName(folder, fileName);
}

std::string FindPrivateProfileValue(std::string_view text, const std::string& section, const std::string& key,
                                    const std::string& defaultValue) {
  bool inSection = false;
  for (const std::string& line : Lines(text, false)) {
    std::string_view name, k, v;
    if (SectionOf(line, name))
      inSection = SameName(name, section);
    else if (inSection && KeyOf(line, k, v) && SameName(k, key))
      return std::string(v);
  }
  return defaultValue;
}

std::string SetPrivateProfileValue(std::string_view text, const std::string& section, const std::string& key,
                                   const std::string& value) {
  const std::string_view end = LineEndOf(text);
  std::vector<std::string> lines = Lines(text, end == "\r\n");
  std::string entry = key + "=" + value;
  bool inSection = false, done = false;
  std::size_t sectionEnd = lines.size();
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    std::string_view name, k, v;
    if (SectionOf(lines[i], name)) {
      if (inSection) break;
      inSection = SameName(name, section);
      if (inSection) sectionEnd = i + 1;
    } else if (inSection) {
      if (KeyOf(lines[i], k, v) && SameName(k, key)) {
        lines[i] = entry;
        done = true;
      } else if (!Trim(lines[i]).empty()) {
        sectionEnd = i + 1;
      }
    }
  }
  if (!done) {
    if (!inSection) {
      lines.push_back("[" + section + "]");
      sectionEnd = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
  }
  std::string out;
  for (const std::string& line : lines) out.append(line).append(end);
  return out;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName) {
  std::string text;
  if (!files::ReadFile(PrivateProfilePath(fileName), text)) return defaultValue;
  return FindPrivateProfileValue(text, section, key, defaultValue);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& fileName) {
  std::string path = PrivateProfilePath(fileName);
  std::string text;
  files::ReadFile(path, text);
  files::CreateFolders(path.substr(0, path.rfind('/')));
  return files::WriteFileAtomic(path, SetPrivateProfileValue(text, section, key, value));
}

}  // namespace platform::profile
