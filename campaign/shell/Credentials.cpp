#include "campaign/shell/Credentials.h"

#include "platform/credentials/Credentials.h"

namespace tide {

namespace {
// Its name is part of where already encrypted passwords are opened from.
constexpr std::string_view kKeyFile = "tide-credentials.key";
}  // namespace

std::string CredentialKeyPath() { return platform::credentials::KeyPath(kKeyFile); }

std::string ProtectConnectionString(const std::string& connection) {
  return platform::credentials::ProtectConnectionString(connection, kKeyFile);
}

std::string UnprotectConnectionString(const std::string& stored) {
  return platform::credentials::UnprotectConnectionString(stored, kKeyFile);
}

}  // namespace tide
