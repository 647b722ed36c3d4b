// The stored field-service password: any text read back from the settings
// either fails, leaving the output untouched, or gives a password that
// enciphers back to the very same letters.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tools/shell/CredentialCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static nuvratools::CCredentialCipher c;
  static const bool keyed = [] {
    c.SetPassPhrase("fuzzing pass phrase");
    return true;
  }();
  (void)keyed;
  const std::string letters(reinterpret_cast<const char*>(data), size);
  std::string clear = "untouched";
  if (!c.DecryptPasswordText(letters, clear)) {
    NUV_FUZZ_CHECK(clear == "untouched");
    return 0;
  }
  std::string again;
  NUV_FUZZ_CHECK(c.EncryptPasswordText(clear, again));
  std::string back;
  NUV_FUZZ_CHECK(c.DecryptPasswordText(again, back) && back == clear);
  return 0;
}
