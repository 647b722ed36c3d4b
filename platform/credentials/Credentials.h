// The password inside a stored connection string, sealed with a key that
// only the user can read (libsodium secret box); the rest of the string
// stays readable. Each program names its own key file, kept beside the
// user's profile store.
#pragma once

#include <string>
#include <string_view>

namespace platform::credentials {

// Every "Password" or "Pwd" value replaced by its sealed form ("nuvenc1:"
// and the box in URL-safe base64). Without a usable key the password is left
// out, never written in the clear. The key is made on first use.
std::string ProtectConnectionString(const std::string& connection, std::string_view keyFileName);
// The reverse. A value that cannot be opened (no key, another user's key,
// a key others can read, damaged text, or a clear value someone typed in)
// reads as empty.
std::string UnprotectConnectionString(const std::string& stored, std::string_view keyFileName);
// The key file `keyFileName` in the folder of the user's profile store.
std::string KeyPath(std::string_view keyFileName);

}  // namespace platform::credentials
