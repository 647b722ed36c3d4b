// The password inside a stored connection string, sealed with a key that
// only the user can read (libsodium secret box); the rest of the string
// stays readable.
#pragma once

#include <string>

namespace nuvraentry {

// Every "Password" or "Pwd" value replaced by its sealed form. Without a
// usable key the password is left out, never written in the clear.
std::string ProtectConnectionString(const std::string& connection);
// The reverse. A value that cannot be opened (no key, another user's key,
// damaged text, or a clear value someone typed in) reads as empty.
std::string UnprotectConnectionString(const std::string& stored);
// The key file, beside the user's profile store.
std::string CredentialKeyPath();

}  // namespace nuvraentry
