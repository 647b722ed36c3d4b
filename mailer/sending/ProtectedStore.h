// The protected store of the SMTP password: the password sealed
// (libsodium secretbox) with a per-user key that only the user can read.
#pragma once

#include <string>

namespace postrel {

// Seals `password` into the store (an empty one clears it). False with the
// reason when the key or the sealed file cannot be written.
bool StoreSmtpPassword(const std::string& password, std::string* error = nullptr);
// The password kept, or empty when there is none or it cannot be opened.
std::string ReadSmtpPassword();
// Where the store keeps its key and its sealed text (tests look at them).
std::string ProtectedKeyPath();
std::string ProtectedSecretPath();

}  // namespace postrel
