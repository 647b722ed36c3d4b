// The campaign manager's caption library and local options files as another
// program or a hand edit may leave them: any bytes read without a crash, and
// a library that was read writes and reads back to the same shape.
#include "campaign/shell/CaptionLibraryFile.h"
#include "fuzz/FuzzCheck.h"
#include "platform/files/Files.h"

#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

std::string ScratchFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/fuzz_tide_library_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string("/tmp/");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = ScratchFolder() + "TideLocalOptions.xml";
  if (!platform::files::WriteFileAtomic(path, bytes)) return 0;
  tide::CTideSettings settings;
  tide::ReadLocalDiffsOptions(ScratchFolder() + "x.vad", settings);

  nuvra_wave::CaptionGroupList groups;
  nuvra_wave::CaptionLibraryList libraries;
  if (tide::ReadCaptionLibrary(groups, libraries, path)) {
    const std::string again = ScratchFolder() + "again.xml";
    NUV_FUZZ_CHECK(tide::WriteCaptionLibrary(again, groups, libraries));
    nuvra_wave::CaptionGroupList g2;
    nuvra_wave::CaptionLibraryList l2;
    NUV_FUZZ_CHECK(tide::ReadCaptionLibrary(g2, l2, again));
    NUV_FUZZ_CHECK(g2.size() == groups.size() && l2.size() == libraries.size());
    nuvra_wave::FreeCaptionLibraries(g2, l2);
  }
  nuvra_wave::FreeCaptionLibraries(groups, libraries);
  return 0;
}
