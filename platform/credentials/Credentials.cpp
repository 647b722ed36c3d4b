/*
 * Replaces the password values of a connection string by sealed text and back, leaving the other
 * parts as they are. MapPasswords splits the string, hands each password value to Seal or Open and
 * joins the parts again; a failure of either leaves the value empty. Both get the key from
 * LoadKey, but only sealing may create it. The key is read from its file on every use, so a change
 * to the file or its permissions takes effect at once.
 */
#include "platform/credentials/Credentials.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <optional>
#include <vector>

#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"

namespace platform::credentials {

namespace {

constexpr std::string_view kSealed = "nuvenc1:";
using Key = std::vector<unsigned char>;

// The parts of "k=v;k2={a;b};k3='x'" between the semicolons that lie
// outside quotes and braces; joined with ";" they give the text back.
std::vector<std::string> Parts(const std::string& text) {
  // Starting with one part means that empty text gives one empty part and "a;;b" gives three, so
  // joining restores every semicolon.
  std::vector<std::string> parts(1);
  char closing = 0;
  for (char c : text) {
    // Inside quotes or braces only the matching end counts; an unclosed one takes the rest of the
    // text into its part.
    if (closing) {
      if (c == closing) closing = 0;
    } else if (c == '{') {
      closing = '}';
    } else if (c == '"' || c == '\'') {
      closing = c;
    } else if (c == ';') {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

// Case and all white space are ignored, so " Pwd " matches as well.
bool IsPassword(std::string_view key) {
  std::string k;
  for (char c : key)
    if (!std::isspace(static_cast<unsigned char>(c))) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k == "password" || k == "pwd";
}

// The user's key, made on first use when `create`; none when the file is
// not a private file of the user's own.
std::optional<Key> LoadKey(const std::string& path, bool create) {
  if (sodium_init() < 0) return std::nullopt;
  // O_NOFOLLOW refuses a symbolic link in place of the key file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && create) {
    platform::files::CreateFolders(platform::files::FolderOf(path));
    // O_EXCL lets only one of several runs create the file, so they cannot overwrite each other's
    // key. The mode makes it private from the start.
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) {
      Key key(crypto_secretbox_KEYBYTES);
      crypto_secretbox_keygen(key.data());
      // The key must be completely on disk before anything is sealed with it; a password sealed
      // under a lost key could never be opened.
      const bool ok = ::write(made, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(made) == 0;
      ::close(made);
      // A partial file would be refused as too short on later calls and would also block the
      // creation of a new one.
      if (!ok) {
        ::unlink(path.c_str());
        return std::nullopt;
      }
      return key;
    }
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // another run made it meanwhile
  }
  if (fd < 0) return std::nullopt;
  struct stat st {};
  Key key(crypto_secretbox_KEYBYTES);
  // The checks use the open descriptor, so they concern the very file that is read. Any permission
  // for group or others, another owner or fewer bytes than a key rules it out.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                  (st.st_mode & 077) == 0 && ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  if (!ok) return std::nullopt;
  return key;
}

std::optional<std::string> Seal(const std::string& clear, const std::string& keyPath) {
  const auto key = LoadKey(keyPath, true);
  if (!key) return std::nullopt;
  // The layout is nonce, authentication tag, then the encrypted text: 24 + 16 + 1 = 41 bytes for a
  // password of one letter, or 55 base64 characters.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size());
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(clear.data()),
                        clear.size(), box.data(), key->data());
  // This base64 variant uses neither ';' nor '=' nor quotes, so the sealed value stays a single
  // part. The computed length includes a terminating zero, which is cut off below.
  std::string text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(text.find('\0'));
  return std::string(kSealed) + text;
}

std::optional<std::string> Open(const std::string& sealed, const std::string& keyPath) {
  // A value without the prefix was never sealed and is refused, not passed through.
  if (sealed.rfind(kSealed, 0) != 0) return std::nullopt;
  const auto key = LoadKey(keyPath, false);
  if (!key) return std::nullopt;
  const std::string text = sealed.substr(kSealed.size());
  std::vector<unsigned char> box(text.size() + 1);
  size_t length = 0;
  constexpr size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  // No characters are ignored, so anything outside the alphabet fails. The length test has to come
  // before the subtractions below, which would wrap around on a short box.
  if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length < kOverhead)
    return std::nullopt;
  std::string clear(length - kOverhead, '\0');
  // This also verifies the tag, so a wrong key or a changed byte fails instead of giving garbage.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), box.data() + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, box.data(), key->data()) != 0)
    return std::nullopt;
  return clear;
}

template <class F>
std::string MapPasswords(const std::string& text, F&& map) {
  std::string out;
  bool first = true;
  for (std::string& part : Parts(text)) {
    const auto eq = part.find('=');
    // The first '=' ends the key, and the value is passed on with its quotes or braces, so they
    // come back exactly. An empty value stays empty and is not sealed.
    if (eq != std::string::npos && eq + 1 < part.size() && IsPassword(std::string_view(part).substr(0, eq)))
      part = part.substr(0, eq + 1) + map(part.substr(eq + 1)).value_or(std::string());
    // A flag is needed because the output may still be empty after the first part: ";;Password"
    // would lose its leading semicolons if emptiness were tested.
    if (!first) out += ';';
    out += part;
    first = false;
  }
  return out;
}

}  // namespace

// The name is appended directly, so the folder has to come with its trailing separator.
std::string KeyPath(std::string_view keyFileName) {
  return platform::files::FolderOf(platform::profile::CProfileStore::Instance().FilePath()) + std::string(keyFileName);
}

std::string ProtectConnectionString(const std::string& connection, std::string_view keyFileName) {
  const std::string path = KeyPath(keyFileName);
  return MapPasswords(connection, [&](const std::string& clear) { return Seal(clear, path); });
}

std::string UnprotectConnectionString(const std::string& stored, std::string_view keyFileName) {
  const std::string path = KeyPath(keyFileName);
  return MapPasswords(stored, [&](const std::string& sealed) { return Open(sealed, path); });
}

}  // namespace platform::credentials
