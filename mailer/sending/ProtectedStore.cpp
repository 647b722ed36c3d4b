#include "mailer/sending/ProtectedStore.h"

#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace postrel {

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Written beside the target with mode 0600 and renamed over it, so the key
// and the sealed text are never readable by others, nor left half-written.
bool WritePrivateFile(const std::string& path, const std::string& data, std::string* error) {
  std::string folder = platform::files::FolderOf(path);
  if (!platform::files::CreateFolders(folder)) return Fail(error, LoadResString(1086, {folder}));
  ::chmod(folder.c_str(), 0700);
  std::string temp = path + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Fail(error, LoadResString(1086, {temp}) + " (" + std::strerror(errno) + ")");
  ::fchmod(fd, 0600);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail(error, LoadResString(1086, {temp}));
    }
    done += static_cast<size_t>(n);
  }
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return Fail(error, LoadResString(1086, {path}));
  }
  return true;
}

bool ReadPrivateFile(const std::string& path, std::string& data) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // A key that others could read or that another user owns is not trusted.
  if ((st.st_mode & 077) != 0 || st.st_uid != ::getuid()) return false;
  if (st.st_size > 4096) return false;
  return platform::files::ReadFile(path, data);
}

bool UserKey(std::string& key, bool create, std::string* error) {
  if (sodium_init() < 0) return Fail(error, LoadResString(1085));
  if (ReadPrivateFile(ProtectedKeyPath(), key) && key.size() == crypto_secretbox_KEYBYTES)
    return true;
  if (!create) return false;
  key.assign(crypto_secretbox_KEYBYTES, '\0');
  crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
  return WritePrivateFile(ProtectedKeyPath(), key, error);
}

}  // namespace

std::string ProtectedKeyPath() { return ProgramFile("protected/user.key"); }
std::string ProtectedSecretPath() { return ProgramFile("protected/smtp.sealed"); }

bool StoreSmtpPassword(const std::string& password, std::string* error) {
  if (password.empty()) {
    ::unlink(ProtectedSecretPath().c_str());
    return !platform::files::PathExists(ProtectedSecretPath()) ||
           Fail(error, LoadResString(1086, {ProtectedSecretPath()}));
  }
  if (password.size() > 1024) return Fail(error, LoadResString(1084));
  std::string key;
  if (!UserKey(key, true, error)) return false;
  std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(password.data()), password.size(), out,
                        reinterpret_cast<const unsigned char*>(key.data()));
  sodium_memzero(key.data(), key.size());
  return WritePrivateFile(ProtectedSecretPath(), sealed, error);
}

std::string ReadSmtpPassword() {
  std::string sealed, key;
  if (!ReadPrivateFile(ProtectedSecretPath(), sealed)) return {};
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return {};
  if (!UserKey(key, false, nullptr)) return {};
  std::string plain(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
  int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                      in + crypto_secretbox_NONCEBYTES,
                                      sealed.size() - crypto_secretbox_NONCEBYTES, in,
                                      reinterpret_cast<const unsigned char*>(key.data()));
  sodium_memzero(key.data(), key.size());
  if (rc != 0) return {};
  return plain;
}

}  // namespace postrel
