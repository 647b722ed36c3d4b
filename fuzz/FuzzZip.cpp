// Zip items from outside (resource packs, .qex): open from bytes, list the
// items, unpack each with a size cap, find each by name.
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Zip.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HZIP zip = OpenZipU({reinterpret_cast<const char*>(data), size}, true);
  if (!zip) return 0;
  ZIPENTRY all;
  if (GetZipItemW(zip, -1, all) == ZR_OK) {
    const int count = all.index < 64 ? all.index : 64;
    for (int i = 0; i < count; ++i) {
      ZIPENTRY entry;
      if (GetZipItemW(zip, i, entry) != ZR_OK) continue;
      std::string bytes;
      ZRESULT r = UnzipItem(zip, i, bytes, 1u << 20);
      if (r == ZR_OK || r == ZR_MORE) NUV_FUZZ_CHECK(bytes.size() <= (1u << 20));
      ZIPENTRY found;
      FindZipItemW(zip, entry.name, found);
    }
  }
  CloseZipU(zip);
  return 0;
}
