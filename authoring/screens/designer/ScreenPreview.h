// The questionnaire a preview of one screen runs on: the questions the
// screen shows (and those its extension controls name), every resource and
// screen group, and the screen itself as screen 0.
#pragma once

class CEcran;
class CQuestionnaire;

namespace duvodi {

// Fills the empty `target` from `source` for `screen`. Loops the screen does
// not show become plain tables: a counter loop gets responses 1 to its count,
// each captioned with its code; any other loop runs once per response code.
void BuildScreenPreviewQuestionnaire(const CQuestionnaire& source, const CEcran& screen,
                                     CQuestionnaire& target);

}  // namespace duvodi
