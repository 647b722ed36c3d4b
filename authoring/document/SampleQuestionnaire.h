// A tiny questionnaire in French and English for the designer's unit tests,
// which count on its few elements. The demo's survey is samples/CoffeeSurvey.h.
#pragma once

#include <memory>

class CQuestionnaire;

namespace duvodi {

std::unique_ptr<CQuestionnaire> MakeSampleQuestionnaire();

}  // namespace duvodi
