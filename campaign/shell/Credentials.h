// Passwords inside stored connection strings are kept encrypted with a key
// that only the user can read (libsodium secret boxes); everything else of
// the string stays readable.
#pragma once

#include <string>

namespace tide {

// The connection string with the value of every "Password" or "Pwd" key
// replaced by its encrypted form. When no usable key exists the password is
// left out, never written in clear.
std::string ProtectConnectionString(const std::string& connection);
// The reverse; a password that cannot be decrypted (no key, another user's
// key, damaged text) reads as empty.
std::string UnprotectConnectionString(const std::string& stored);
// The key file: in the folder of the user's profile store.
std::string CredentialKeyPath();

}  // namespace tide
