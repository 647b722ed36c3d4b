// Test helpers: a new .qes holding the fixture questionnaire, ready for interviews.
#pragma once

#include <memory>
#include <string>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"

namespace nuvtest {

// Creates `path` with `q` saved and its response tables made; the store stays open.
std::unique_ptr<CDBStructure> MakeSurveyFile(const std::string& path, CQuestionnaire& q);
// A questionnaire of `count` questions cycling over closed single, closed
// multiple (5 answers), numeric, open and date questions.
std::unique_ptr<CQuestionnaire> MakeWideSurvey(int count);
// The interview tests' survey, its counter loop's number taking two decimals
// (the store and study tests keep 12.5 and quarters there).
std::unique_ptr<CQuestionnaire> MakeStoreSurvey();

}  // namespace nuvtest
