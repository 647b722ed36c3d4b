/*
 * Keeps the user's profile in one text file and a parsed copy of it in memory. Reads call Refresh,
 * which parses the file again when its identity has changed, then look names up in lower case.
 * Writes go through Impl::Write, which locks, reloads, lets a lambda change the map and replaces
 * the file with the whole map formatted anew. Parse and Format are two halves of one format, so a
 * change to either needs its match in the other. The mutex orders the threads of this process, the
 * lock file orders processes.
 */
#include "platform/profile/ProfileStore.h"

#include "platform/files/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::profile {

namespace {

constexpr const char* kFileName = "profile.reg";
constexpr const char* kHeader = "NuvraProfile 1";

// Folds only ASCII letters, whatever the locale, so the bytes of UTF-8 names pass unchanged and
// the length stays the same; SubKeys relies on that length.
std::string Lower(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// "\Software\Quorlen\" and "Software\Quorlen" become the same path; backslashes inside the path
// are kept.
std::string NormaliseKey(std::string key) {
  while (!key.empty() && key.back() == '\\') key.pop_back();
  while (!key.empty() && key.front() == '\\') key.erase(key.begin());
  return key;
}

struct NamedValue {
  std::string name;
  ProfileValue value;
};

struct Key {
  std::string name;
  std::map<std::string, NamedValue> values;  // by lower-case name
};

using KeyMap = std::map<std::string, Key>;  // by lower-case path

// Parse splits the file at line feeds, so a line feed inside a text must become the two characters
// \n, or the value would break over two lines.
std::string Escape(const std::string& s) {
  std::string r;
  r.reserve(s.size() + 2);
  for (char c : s) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '"': r += "\\\""; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default: r += c;
    }
  }
  return r;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool Unquote(const std::string& s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  out.clear();
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    // The character after a backslash is taken as itself unless it is n, r or t, which undoes the
    // escaped quote and backslash too.
    if (c == '\\' && pos + 1 < s.size()) {
      char n = s[++pos];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
    } else {
      out += c;
    }
  }
  return false;
}

bool ParseValue(const std::string& text, ProfileValue& v) {
  if (text.rfind("dword:", 0) == 0) {
    char* end = nullptr;
    unsigned long n = std::strtoul(text.c_str() + 6, &end, 16);
    if (end == text.c_str() + 6 || *end) return false;
    v.type = ValueType::Integer;
    // Going through the unsigned type brings negative numbers back: -7 is stored as fffffff9 and
    // reads as -7 again.
    v.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    return true;
  }
  if (text.rfind("hex:", 0) == 0) {
    v.type = ValueType::Binary;
    v.binary.clear();
    // Starts after "hex:". With nothing behind it the loop does not run and the value is a valid
    // empty binary; "hex:00,01,ff" gives 0, 1, 255.
    size_t p = 4;
    while (p < text.size()) {
      char* end = nullptr;
      unsigned long b = std::strtoul(text.c_str() + p, &end, 16);
      if (end == text.c_str() + p || b > 255) return false;
      v.binary.push_back(static_cast<std::uint8_t>(b));
      p = static_cast<size_t>(end - text.c_str());
      if (p < text.size() && text[p] == ',') ++p;
    }
    return true;
  }
  if (!text.empty() && text[0] == '"') {
    size_t p = 0;
    v.type = ValueType::Text;
    // Text left over after the closing quote makes the value unreadable, so the whole line is
    // skipped.
    return Unquote(text, p, v.text) && p == text.size();
  }
  return false;
}

// Lines that cannot be read are skipped: a damaged line must not cost the rest.
KeyMap Parse(const std::string& content) {
  KeyMap keys;
  Key* current = nullptr;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string name = NormaliseKey(line.substr(1, line.size() - 2));
      // A key listed twice is merged into one entry under its first spelling. The pointer kept in
      // current stays valid because a std::map does not move its nodes on insertion.
      Key& k = keys[Lower(name)];
      if (k.name.empty()) k.name = name;
      current = &k;
      continue;
    }
    // The header line also ends here, since it comes before the first key and has no opening
    // quote.
    if (!current || line.front() != '"') continue;
    size_t p = 0;
    std::string name;
    if (!Unquote(line, p, name) || p >= line.size() || line[p] != '=') continue;
    ProfileValue v;
    if (!ParseValue(line.substr(p + 1), v)) continue;
    current->values[Lower(name)] = NamedValue{name, std::move(v)};
  }
  return keys;
}

std::string Format(const KeyMap& keys) {
  std::string out = std::string(kHeader) + "\n";
  // The longest piece is "dword:" with eight digits, 14 characters and the terminator.
  char buf[16];
  for (const auto& [lower, key] : keys) {
    out += "\n[" + key.name + "]\n";
    for (const auto& [vl, nv] : key.values) {
      out += "\"" + Escape(nv.name) + "\"=";
      const ProfileValue& v = nv.value;
      switch (v.type) {
        case ValueType::Integer:
          std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<std::uint32_t>(v.integer));
          out += buf;
          break;
        case ValueType::Binary:
          out += "hex:";
          for (size_t i = 0; i < v.binary.size(); ++i) {
            std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.binary[i]);
            out += buf;
          }
          break;
        // A value of type None is written as text as well, so it reads back as Text.
        default:
          out += "\"" + Escape(v.text) + "\"";
      }
      out += "\n";
    }
  }
  return out;
}

// An exclusive lock on a companion file, held while a write runs.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
      // A signal can interrupt the wait for the lock, in which case it is asked for again.
      while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
  }
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace

// Refresh and Write do not take the mutex; the caller must already hold it, and it is not
// recursive.
struct CProfileStore::Impl {
  std::mutex mutex;
  std::string folder;
  KeyMap keys;
  // Identity of the file last read; a change means another process wrote it.
  bool loaded = false;
  ino_t inode = 0;
  timespec mtime{};
  off_t size = -1;

  std::string Path() const { return platform::files::WithSeparator(folder) + kFileName; }

  void Refresh() {
    struct stat st{};
    if (::stat(Path().c_str(), &st) != 0) {
      // A missing file is an empty store. The size of -1 matches no real file, so the store is
      // read as soon as one appears.
      keys.clear();
      loaded = true;
      size = -1;
      return;
    }
    if (loaded && st.st_ino == inode && st.st_size == size &&
        st.st_mtim.tv_sec == mtime.tv_sec && st.st_mtim.tv_nsec == mtime.tv_nsec)
      return;
    std::string content;
    if (platform::files::ReadFile(Path(), content)) keys = Parse(content);
    loaded = true;
    // The identity was taken before the read. If another process replaces the file in between, the
    // next call sees a different identity and reads again.
    inode = st.st_ino;
    size = st.st_size;
    mtime = st.st_mtim;
  }

  // The change returns whether it altered the map; on false nothing is written and the result is
  // still true, so the delete methods check their own found flag as well.
  template <typename Change>
  bool Write(std::string& error, Change change) {
    if (!platform::files::CreateFolders(folder)) {
      error = "Cannot create the profile folder \"" + folder + "\"";
      return false;
    }
    // The folder has to exist by now, as opening the lock file creates only the file.
    FileLock lock(Path() + ".lock");
    if (!lock.Held()) {
      error = "Cannot lock the profile \"" + Path() + "\"";
      return false;
    }
    loaded = false;  // read what other processes wrote, under the lock
    Refresh();
    if (!change(keys)) return true;
    if (!platform::files::WriteFileAtomic(Path(), Format(keys), &error)) {
      // The map already holds the change that could not be saved; the next Refresh drops it by
      // reading the file again.
      loaded = false;
      return false;
    }
    loaded = false;
    Refresh();
    return true;
  }
};

CProfileStore& CProfileStore::Instance() {
  static CProfileStore store;
  return store;
}

std::string CProfileStore::DefaultFolder() {
  // An empty variable counts as unset. This folder is used as it stands, while the other choices
  // get a Quorlen subfolder.
  if (const char* dir = std::getenv("NUV_PROFILE_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::string(xdg) + "/Quorlen";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/Quorlen";
}

CProfileStore::CProfileStore() : m_impl(std::make_unique<Impl>()) {
  m_impl->folder = DefaultFolder();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
CProfileStore::~CProfileStore() = default;

void CProfileStore::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(m_impl->mutex);
  m_impl->folder = folder;
  m_impl->keys.clear();
  // Forces a new read even when the folder is the same one as before.
  m_impl->loaded = false;
}

std::string CProfileStore::FilePath() const { return m_impl->Path(); }

bool CProfileStore::GetValue(const std::string& key, const std::string& name,
                             ProfileValue& value) {
  std::lock_guard<std::mutex> guard(m_impl->mutex);
  m_impl->Refresh();
  auto k = m_impl->keys.find(Lower(NormaliseKey(key)));
  if (k == m_impl->keys.end()) return false;
  auto v = k->second.values.find(Lower(name));
  if (v == k->second.values.end()) return false;
  value = v->second.value;
  return true;
}

bool CProfileStore::SetValue(const std::string& key, const std::string& name,
                             const ProfileValue& value) {
  std::lock_guard<std::mutex> guard(m_impl->mutex);
  std::string path = NormaliseKey(key);
  return m_impl->Write(m_lastError, [&](KeyMap& keys) {
    // Creating a key creates its parents, as the registry does.
    for (size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1)) {
      // For "Software\Quorlen\Duvodi" this makes "Software" and then "Software\Quorlen". Existing
      // keys keep their spelling, while a value takes the spelling of its latest write.
      Key& parent = keys[Lower(path.substr(0, pos))];
      if (parent.name.empty()) parent.name = path.substr(0, pos);
    }
    Key& k = keys[Lower(path)];
    if (k.name.empty()) k.name = path;
    k.values[Lower(name)] = NamedValue{name, value};
    return true;
  });
}

// False when there was nothing to delete or the write failed. The key stays, even without values.
bool CProfileStore::DeleteValue(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> guard(m_impl->mutex);
  bool found = false;
  bool ok = m_impl->Write(m_lastError, [&](KeyMap& keys) {
    auto k = keys.find(Lower(NormaliseKey(key)));
    found = k != keys.end() && k->second.values.erase(Lower(name)) > 0;
    return found;
  });
  return ok && found;
}

bool CProfileStore::DeleteKey(const std::string& key) {
  std::lock_guard<std::mutex> guard(m_impl->mutex);
  std::string lower = Lower(NormaliseKey(key));
  bool found = false;
  bool ok = m_impl->Write(m_lastError, [&](KeyMap& keys) {
    for (auto it = keys.begin(); it != keys.end();) {
      // The added backslash keeps a sibling such as "software\quorlen2" when "software\quorlen" is
      // deleted.
      if (it->first == lower || it->first.rfind(lower + "\\", 0) == 0) {
        it = keys.erase(it);
        found = true;
      } else {
        ++it;
      }
    }
    return found;
  });
  return ok && found;
}

bool CProfileStore::KeyExists(const std::string& key) {
  std::lock_guard<std::mutex> guard(m_impl->mutex);
  m_impl->Refresh();
  return m_impl->keys.count(Lower(NormaliseKey(key))) > 0;
}

std::vector<std::string> CProfileStore::ValueNames(const std::string& key) {
  std::lock_guard<std::mutex> guard(m_impl->mutex);
  m_impl->Refresh();
  std::vector<std::string> names;
  auto k = m_impl->keys.find(Lower(NormaliseKey(key)));
  if (k != m_impl->keys.end())
    for (const auto& [lower, nv] : k->second.values) names.push_back(nv.name);
  return names;
}

std::vector<std::string> CProfileStore::SubKeys(const std::string& key) {
  std::lock_guard<std::mutex> guard(m_impl->mutex);
  m_impl->Refresh();
  std::string prefix = Lower(NormaliseKey(key)) + "\\";
  std::vector<std::string> names;
  for (const auto& [lower, k] : m_impl->keys) {
    // Only direct children pass: under "software\quorlen", "software\quorlen\duvodi" does, but a
    // path with one more backslash does not. The name is cut from the stored spelling at the same
    // offset.
    if (lower.rfind(prefix, 0) == 0 && lower.find('\\', prefix.size()) == std::string::npos)
      names.push_back(k.name.substr(prefix.size()));
  }
  return names;
}

}  // namespace platform::profile
