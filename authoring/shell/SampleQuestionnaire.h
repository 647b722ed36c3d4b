// A tiny questionnaire in French and English: the demo's sample file and the
// tests' fixture.
#pragma once

#include <memory>

class CQuestionnaire;

namespace duvodi {

std::unique_ptr<CQuestionnaire> MakeSampleQuestionnaire();

}  // namespace duvodi
