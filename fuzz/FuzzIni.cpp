// The private settings files: any text reads without a crash, and a value
// set in it reads back, whatever the text held before.
#include "fuzz/FuzzCheck.h"
#include "platform/profile/PrivateProfile.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace platform::profile;
  FindPrivateProfileValue(text, "Bibliotheque", "Chemin", "");
  std::string changed = SetPrivateProfileValue(text, "Bibliotheque", "Chemin", "/lib/x.mdb");
  NUV_FUZZ_CHECK(FindPrivateProfileValue(changed, "bibliotheque", "CHEMIN", "none") == "/lib/x.mdb");
  std::string again = SetPrivateProfileValue(changed, "Bibliotheque", "Chemin", "/lib/x.mdb");
  NUV_FUZZ_CHECK(again == changed);
  return 0;
}
