// Writes the sample questionnaire as an exchange file (samples/cafe.qex).
#include <cstdio>
#include <string>

#include "authoring/shell/SampleQuestionnaire.h"
#include "nuvcmn/Questionnaire.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <target.qex>\n", argv[0]);
    return 2;
  }
  auto questionnaire = duvodi::MakeSampleQuestionnaire();
  // No resources: an empty folder name would pack a stale folder beside the target.
  if (!questionnaire->SaveToExchangeFormat(argv[1], std::string(argv[1]) + ".none/")) {
    std::fprintf(stderr, "%s\n", questionnaire->GetLastError().c_str());
    return 1;
  }
  return 0;
}
