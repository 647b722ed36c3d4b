// Writes the sample survey in each form named on the command line, chosen by
// extension: duvodi_make_sample cafe.qex cafe.xml cafe.qes
#include <cstdio>
#include <string>

#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <target.qex|.xml|.qes>...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string target = argv[i];
    auto survey = nuvsample::MakeCoffeeSurvey();
    bool ok = false;
    if (EndsWith(target, ".qex")) {
      // No resources: an empty folder name would pack a stale folder beside the target.
      ok = survey->SaveToExchangeFormat(target, target + ".none/");
    } else if (EndsWith(target, ".xml")) {
      ok = survey->SaveXMLFile(target);
    } else if (EndsWith(target, ".qes")) {
      ok = survey->SaveToQesFormat(target);
    } else {
      std::fprintf(stderr, "%s: not a .qex, .xml or .qes name\n", target.c_str());
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", target.c_str(), survey->GetLastError().c_str());
      return 1;
    }
  }
  return 0;
}
