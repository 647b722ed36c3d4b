#include "entry/core/Credentials.h"

#include "platform/credentials/Credentials.h"

namespace nuvraentry {

namespace {
// Its name is part of where already sealed passwords are opened from.
constexpr std::string_view kKeyFile = "nuvraentry-credentials.key";
}  // namespace

std::string CredentialKeyPath() { return platform::credentials::KeyPath(kKeyFile); }

std::string ProtectConnectionString(const std::string& connection) {
  return platform::credentials::ProtectConnectionString(connection, kKeyFile);
}

std::string UnprotectConnectionString(const std::string& stored) {
  return platform::credentials::UnprotectConnectionString(stored, kKeyFile);
}

}  // namespace nuvraentry
