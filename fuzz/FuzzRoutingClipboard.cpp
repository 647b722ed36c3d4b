// The routing list's clipboard block, as another designer may put it: a
// damaged block is refused with an error; what is read pastes into the
// coffee sample and is written and read again.
#include "authoring/document/QuestionClipboard.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<CQuestionnaire> sample = nuvsample::MakeCoffeeSurvey();
  const std::vector<std::uint8_t> block(data, data + size);
  ObArray<CFiltre> routings;
  std::string error;
  if (!duvodi::LoadRoutingBlock(block, *sample, routings, error)) {
    NUV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  CQuestionnaire q(*sample);
  for (auto& routing : routings) {
    const int index = q.AddFiltre(std::make_unique<CFiltre>(*routing));
    q.GetAdrFiltre(index)->Preparer(q);
  }
  ObArray<CFiltre> again;
  duvodi::LoadRoutingBlock(duvodi::StoreRoutingBlock(routings, q), q, again, error);
  return 0;
}
