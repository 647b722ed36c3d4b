// The routings a test run needs sound: each routing of the questionnaire
// must have its start and target questions, know when to run, have an
// action, the values its action needs, and scripts that compile. The
// first faulty routing is given with its index and the reason, the
// routing named (duvodi::routing::RoutingName).
#pragma once

#include <string>

class CQuestionnaire;

namespace duvodi::testrun {

bool CheckRoutingsForTest(CQuestionnaire& questionnaire, std::string& message, int& index);

}  // namespace duvodi::testrun
