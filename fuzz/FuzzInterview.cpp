// The interview data file (CMasqueSaisie::Read) against a questionnaire with
// every question kind and nested loops. What was read saves and reads back
// with the same data. NUV_FUZZ_WRITE_SEED=<path> writes a seed file and exits.
#include "SurveyFixture.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/interview/MasqueSaisie.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Puts the input bytes in a file, because the reader takes a path, and loads them into an
// interview bound to the questionnaire. A load that succeeds must survive a save and a second
// load. The folder and the questionnaire are made on first use and kept for the process, so each
// run overwrites the same input file.
const std::string& Folder() {
  static const std::string folder = [] {
    char templ[] = "/tmp/fuzzintvw.XXXXXX";
    const char* made = ::mkdtemp(templ);
    return std::string(made ? made : "/tmp") + "/";
  }();
  return folder;
}

CQuestionnaire& Survey() {
  static std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  return *q;
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  // Closing comes first so that a short write still releases the file; it also flushes, so a write
  // error may show only here.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seed = std::getenv("NUV_FUZZ_WRITE_SEED")) {
    CMasqueSaisie m(&Survey());
    CMasqueSaisie::ErrorPtr e;
    // The chain stops at the first failure, so no seed is saved unless both answers were stored.
    bool ok = m.Creer(42) &&
              m.StockerReponseNumerique(m.FindResponse(nuvtest::SurveyIds::kNumber, {}), "3.25", true, e) &&
              m.StockerReponseOuverte(m.FindResponse(nuvtest::SurveyIds::kOpen, {}), "texte", true, e) &&
              m.Save(seed);
    std::exit(ok ? 0 : 1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = Folder() + "input.dat", saved = Folder() + "saved.dat";
  if (!WriteFile(input, data, size)) return 0;
  CMasqueSaisie m(&Survey());
  if (!m.Read(input)) {
    NUV_FUZZ_CHECK(!m.GetLastError().empty());
    return 0;
  }
  NUV_FUZZ_CHECK(m.Save(saved));
  CMasqueSaisie back(&Survey());
  NUV_FUZZ_CHECK(back.Read(saved));
  // Compared with the first load, not with the input bytes, which the save need not reproduce.
  NUV_FUZZ_CHECK(back.EqualData(m));
  return 0;
}
