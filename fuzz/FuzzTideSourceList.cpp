// The list files of sources that Tide's unattended run reads: any bytes give
// one source per line, each valid UTF-8 without a line feed, and a line
// naming another list is kept as it is.
#include "campaign/shell/Unattended.h"
#include "fuzz/FuzzCheck.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

std::string ListFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/fuzz_tide_list_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string("/tmp/");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = ListFolder() + "sources.txt";
  if (!platform::files::WriteFileAtomic(path, bytes)) return 0;

  tide::CWaveCmdLineInfo info;
  info.sources = {"first.qes", path, "last.QES"};
  info.ExpandSourceLists();
  NUV_FUZZ_CHECK(info.sources.size() >= 2);
  NUV_FUZZ_CHECK(info.sources.front() == "first.qes" && info.sources.back() == "last.QES");

  const std::size_t breaks = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  const std::size_t lines = breaks + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
  NUV_FUZZ_CHECK(info.sources.size() == lines + 2);
  for (const std::string& line : info.sources) {
    NUV_FUZZ_CHECK(line.find('\n') == std::string::npos);
    NUV_FUZZ_CHECK(platform::encoding::IsValidUtf8(line));
  }
  return 0;
}
