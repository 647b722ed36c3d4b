#include "campaign/shell/Credentials.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <optional>
#include <vector>

#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"

namespace tide {

namespace {

constexpr const char* kPrefix = "nuvenc1:";

struct SKeyValue {
  std::string key, value;  // value with its quotes or braces, as written
  bool hasValue = false;
};

// Splits "k=v;k2={a;b};k3='x'" at the semicolons outside quotes and braces.
std::vector<SKeyValue> SplitConnection(const std::string& text) {
  std::vector<SKeyValue> parts;
  std::string current;
  char closing = 0;
  auto flush = [&] {
    SKeyValue part;
    const auto eq = current.find('=');
    if (eq == std::string::npos) {
      part.key = current;
    } else {
      part.key = current.substr(0, eq);
      part.value = current.substr(eq + 1);
      part.hasValue = true;
    }
    parts.push_back(part);
    current.clear();
  };
  for (char c : text) {
    if (closing) {
      if (c == closing) closing = 0;
    } else if (c == '{') {
      closing = '}';
    } else if (c == '"' || c == '\'') {
      closing = c;
    } else if (c == ';') {
      flush();
      continue;
    }
    current += c;
  }
  // Every ";" separates two parts, so the text joins back exactly.
  if (!text.empty()) flush();
  return parts;
}

bool IsPasswordKey(const std::string& key) {
  std::string k;
  for (char c : key)
    if (!std::isspace(static_cast<unsigned char>(c)))
      k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k == "password" || k == "pwd";
}

// The key, made on first use; none when the file is not the user's own.
std::optional<std::vector<unsigned char>> LoadKey(bool create) {
  if (sodium_init() < 0) return std::nullopt;
  const std::string path = CredentialKeyPath();
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && create) {
    platform::files::CreateFolders(platform::files::FolderOf(path));
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      std::vector<unsigned char> key(crypto_secretbox_KEYBYTES);
      crypto_secretbox_keygen(key.data());
      const bool written =
          ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
          ::fsync(fd) == 0;
      ::close(fd);
      if (!written) {
        ::unlink(path.c_str());
        return std::nullopt;
      }
      return key;
    }
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // made meanwhile by another run
  }
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::vector<unsigned char> key(crypto_secretbox_KEYBYTES);
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                  (st.st_mode & 077) == 0 &&
                  ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  if (!ok) return std::nullopt;
  return key;
}

std::optional<std::string> Encrypt(const std::string& clear) {
  auto key = LoadKey(true);
  if (!key) return std::nullopt;
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 clear.size());
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clear.data()), clear.size(),
                        box.data(), key->data());
  std::string text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                   '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(text.find('\0'));
  return kPrefix + text;
}

std::optional<std::string> Decrypt(const std::string& stored) {
  if (stored.rfind(kPrefix, 0) != 0) return std::nullopt;
  auto key = LoadKey(false);
  if (!key) return std::nullopt;
  const std::string text = stored.substr(std::char_traits<char>::length(kPrefix));
  std::vector<unsigned char> box(text.size());
  size_t length = 0;
  if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  std::string clear(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(
          reinterpret_cast<unsigned char*>(clear.data()), box.data() + crypto_secretbox_NONCEBYTES,
          length - crypto_secretbox_NONCEBYTES, box.data(), key->data()) != 0)
    return std::nullopt;
  return clear;
}

std::string Join(const std::vector<SKeyValue>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) text += ';';
    text += parts[i].key;
    if (parts[i].hasValue) text += "=" + parts[i].value;
  }
  return text;
}

}  // namespace

std::string CredentialKeyPath() {
  return platform::files::FolderOf(platform::profile::CProfileStore::Instance().FilePath()) +
         "tide-credentials.key";
}

std::string ProtectConnectionString(const std::string& connection) {
  std::vector<SKeyValue> parts = SplitConnection(connection);
  for (SKeyValue& part : parts) {
    if (!IsPasswordKey(part.key) || part.value.empty()) continue;
    auto sealed = Encrypt(part.value);
    part.value = sealed ? *sealed : std::string();
  }
  return Join(parts);
}

std::string UnprotectConnectionString(const std::string& stored) {
  std::vector<SKeyValue> parts = SplitConnection(stored);
  for (SKeyValue& part : parts) {
    if (!IsPasswordKey(part.key) || part.value.empty()) continue;
    auto clear = Decrypt(part.value);
    part.value = clear ? *clear : std::string();
  }
  return Join(parts);
}

}  // namespace tide
