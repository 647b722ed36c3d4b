// The interview files an import reads from a folder: the start of an
// interview data file (its seed and end), and an interview XML file read
// into the interview tests' questionnaire; and the same bytes as a list of
// questions to remove. What the XML reader takes writes
// back and reads again to the same document.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SurveyFixture.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "tools/dataops/MergeSurvey.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char templ[] = "/tmp/fuzzintvwfiles.XXXXXX";
    const char* made = ::mkdtemp(templ);
    return std::string(made ? made : "/tmp") + "/";
  }();
  return folder;
}

CQuestionnaire& Survey() {
  static std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  return *q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = Folder() + "intvw1.xml";
  {
    FILE* f = std::fopen(input.c_str(), "wb");
    if (!f) return 0;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok) return 0;
  }
  std::vector<std::string> shortcuts;
  std::string listError;
  if (nuvratools::CMergeSurvey::ReadDeletionFile(input, shortcuts, listError)) NUV_FUZZ_CHECK(listError.empty());
  std::int32_t seed = 0;
  CInterviewTime end;
  (void)nuvratools::CMergeSurvey::ReadInterviewFileHeader(input, seed, end);
  std::string text, error;
  if (!nuvratools::CMergeSurvey::ReadXmlFileText(input, text, error)) return 0;
  CMarkup xml;
  if (!xml.SetDoc(text)) return 0;
  CMasqueSaisie m(&Survey());
  std::vector<std::string> errors;
  if (!m.FromXml(xml, errors)) {
    NUV_FUZZ_CHECK(!errors.empty());
    return 0;
  }
  CMarkup out;
  m.ToXml(out, false);
  CMarkup again;
  NUV_FUZZ_CHECK(again.SetDoc(out.GetDoc()));
  CMasqueSaisie back(&Survey());
  errors.clear();
  NUV_FUZZ_CHECK(back.FromXml(again, errors));
  CMarkup twice;
  back.ToXml(twice, false);
  NUV_FUZZ_CHECK(twice.GetDoc() == out.GetDoc());
  return 0;
}
