// NuvraEntry's outside texts: a stored connection string (reading any text
// never fails, and what was read is stored and read back unchanged) and a
// text file read line by line (valid UTF-8 lines without line ends).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "entry/core/Credentials.h"
#include "entry/core/StdioFileEx.h"
#include "fuzz/FuzzCheck.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/profile/ProfileStore.h"

namespace {
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/fuzz_entry_text.XXXXXX";
  if (::mkdtemp(folder)) {
    platform::profile::CProfileStore::Instance().SetFolder(folder);
    g_file = std::string(folder) + "/text";
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string read = nuvraentry::UnprotectConnectionString(text);
  NUV_FUZZ_CHECK(nuvraentry::UnprotectConnectionString(nuvraentry::ProtectConnectionString(read)) == read);
  if (std::FILE* f = std::fopen(g_file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  for (int codePage : {-1, 65001}) {
    nuvraentry::CStdioFileEx file;
    file.m_codePage = codePage;
    if (!file.Open(g_file, nuvraentry::CStdioFileEx::modeRead)) continue;
    std::string line;
    std::size_t lines = 0;
    while (file.ReadString(line)) {
      NUV_FUZZ_CHECK(platform::encoding::IsValidUtf8(line));
      NUV_FUZZ_CHECK(line.find('\n') == std::string::npos);
      NUV_FUZZ_CHECK(++lines <= size + 1);
    }
  }
  return 0;
}
