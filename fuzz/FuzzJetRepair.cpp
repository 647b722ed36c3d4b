// Damaged copies of our own SQLite files through the repair and compaction:
// each is repaired into a file the engine's check finds whole, or refused
// with a JetError; never a crash, a hang or unbounded memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace {
std::string TempFile() {
  static std::string dir = [] {
    char templ[] = "/tmp/fuzz_jet_repairXXXXXX";
    const char* made = ::mkdtemp(templ);
    return std::string(made ? made : "/tmp");
  }();
  return dir + "/input.qes";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::jet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Outside Jet files are read-only; their reader has its own target.
  if (bytes.find("Standard Jet DB") == 4 || bytes.find("Standard ACE DB") == 4) return 0;
  const std::string path = TempFile();
  for (const char* side : {"", "-journal", "-wal", "-shm", ".repair", ".repair-read", ".part"})
    std::remove((path + side).c_str());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  try {
    Database::RepairAndCompactReporting(path, "Cle1");
  } catch (const JetError&) {
    return 0;
  }
  // A repair that reports success leaves a file the check finds whole.
  if (!Database::CheckIntegrity(path).empty()) std::abort();
  return 0;
}
