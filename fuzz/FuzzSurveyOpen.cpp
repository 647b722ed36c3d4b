// Any bytes opened as a survey, as Zizuzoz's File Open does: the survey
// check refuses what is no survey with a reason and leaves its bytes as they
// were; what it accepts is read as a questionnaire, which may fail but not
// crash.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "analysis/data/AnalysisTables.h"
#include "analysis/study/StudyStrings.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    zizuzoz::RegisterStudyStrings();  // the reasons come from the program's texts
    return platform::files::CreateTempFolder("fuzz_survey_open");
  }();
  const std::string path = folder + "/survey.qes";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!platform::files::WriteFileAtomic(path, bytes)) return 0;
  zizuzoz::SMessage reason;
  if (!zizuzoz::stx::CheckSurveyDatabase(path, &reason)) {
    NUV_FUZZ_CHECK(!reason.Empty() && !zizuzoz::Tx(reason).empty());
    std::string after;
    NUV_FUZZ_CHECK(platform::files::ReadFile(path, after) && after == bytes);
  } else {
    CQuestionnaire questionnaire;
    questionnaire.ReadFromQesFormat(path);
  }
  platform::files::RemoveFile(path);
  return 0;
}
