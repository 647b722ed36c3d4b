// Writes the sample survey in each form named on the command line, chosen by
// extension: duvodi_make_sample cafe.qex cafe.xml cafe.qes
// "--interviews N" before .qes names also writes N seeded interviews into them;
// "--wave W" before names writes the campaign's wave W (1 to 3) instead.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--wave W] [--interviews N] <target.qex|.xml|.qes>...\n",
                 argv[0]);
    return 2;
  }
  int interviews = 0, wave = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string target = argv[i];
    if (target == "--wave") {
      char* end = nullptr;
      const long w = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
      if (w < 1 || w > nuvsample::kCampaignWaves || !end || *end) {
        std::fprintf(stderr, "--wave needs a wave from 1 to %d\n", nuvsample::kCampaignWaves);
        return 2;
      }
      wave = static_cast<int>(w);
      ++i;
      continue;
    }
    if (target == "--interviews") {
      char* end = nullptr;
      const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
      if (n < 0 || n > 100000 || !end || *end) {
        std::fprintf(stderr, "--interviews needs a count from 0 to 100000\n");
        return 2;
      }
      interviews = static_cast<int>(n);
      ++i;
      continue;
    }
    auto survey = wave ? nuvsample::MakeCoffeeWave(wave) : nuvsample::MakeCoffeeSurvey();
    bool ok = false;
    if (EndsWith(target, ".qex")) {
      // No resources: an empty folder name would pack a stale folder beside the target.
      ok = survey->SaveToExchangeFormat(target, target + ".none/");
    } else if (EndsWith(target, ".xml")) {
      ok = survey->SaveXMLFile(target);
    } else if (EndsWith(target, ".qes")) {
      ok = survey->SaveToQesFormat(target);
      if (ok && interviews > 0) {
        nuvsample::SFieldwork fieldwork;
        if (!nuvsample::RunFieldwork(target, interviews, fieldwork)) {
          std::fprintf(stderr, "%s\n", fieldwork.error.c_str());
          return 1;
        }
      }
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
