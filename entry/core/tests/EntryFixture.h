// Test helpers: a questionnaire file of the shared survey with agents and
// seeded interviews, written through the store the program uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace entrytest {

// The shared survey (SurveyFixture.h), in English.
std::unique_ptr<CQuestionnaire> MakeQuestionnaire();
// `path` with `q` saved, its response tables and the agents (surname, first
// name); their new ids in `agentIds`.
void MakeFile(const std::string& path, CQuestionnaire& q,
              const std::vector<std::pair<std::string, std::string>>& agents = {},
              std::vector<std::int32_t>* agentIds = nullptr);
// An interview answered to the end from `seed` (every slot the walk asks).
std::unique_ptr<CMasqueSaisie> AnsweredInterview(CQuestionnaire& q, unsigned seed);
// Writes it; its new id.
std::int32_t WriteInterview(const std::string& path, CQuestionnaire& q, CMasqueSaisie& m, std::int32_t agent,
                            bool completed);

}  // namespace entrytest
