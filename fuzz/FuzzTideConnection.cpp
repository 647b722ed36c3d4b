// Stored connection strings of the campaign manager's settings: reading any
// text never fails, and what was read is stored and read back unchanged
// (its password through the cipher).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "campaign/shell/Credentials.h"
#include "fuzz/FuzzCheck.h"
#include "platform/profile/ProfileStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/fuzz_tide_connection.XXXXXX";
  if (::mkdtemp(folder)) platform::profile::CProfileStore::Instance().SetFolder(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string read = tide::UnprotectConnectionString(text);
  const std::string stored = tide::ProtectConnectionString(read);
  NUV_FUZZ_CHECK(tide::UnprotectConnectionString(stored) == read);
  return 0;
}
