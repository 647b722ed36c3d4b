// The private settings files (Nuvra.ini, the older tools' NUVRA.INI) as another
// program or a hand edit may leave them: any text reads without a crash, a
// value set in it reads back, the other keys keep theirs.
#include "fuzz/FuzzCheck.h"
#include "platform/profile/PrivateProfile.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace platform::profile;
  FindPrivateProfileValue(text, "Bibliotheque", "Chemin", "");
  const std::string mru2 = FindPrivateProfileValue(text, "MRU", "MRU2", "<absent>");
  std::string changed = SetPrivateProfileValue(text, "Bibliotheque", "Chemin", "/lib/x.mdb");
  NUV_FUZZ_CHECK(FindPrivateProfileValue(changed, "bibliotheque", "CHEMIN", "none") == "/lib/x.mdb");
  NUV_FUZZ_CHECK(FindPrivateProfileValue(changed, "MRU", "MRU2", "<absent>") == mru2);
  std::string again = SetPrivateProfileValue(changed, "Bibliotheque", "Chemin", "/lib/x.mdb");
  NUV_FUZZ_CHECK(again == changed);
  return 0;
}
