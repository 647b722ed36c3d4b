// Exports a large questionnaire to the path given, over and over, until it
// is killed: the kill test stops it at random moments.
#include <cstdio>
#include <string>

#include "authoring/export/QuestionnaireExport.h"
#include "authoring/export/tests/ExportFixture.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const auto q = exporttest::MakeLargeQuestionnaire(3000, 1000);
  const duvodi::CRTFExportOptions options = exporttest::DefaultOptions();
  std::fprintf(stdout, "ready\n");
  std::fflush(stdout);
  for (;;)
    if (!duvodi::ExportToRTF(argv[1], *q, options, {}, {})) return 1;
}
