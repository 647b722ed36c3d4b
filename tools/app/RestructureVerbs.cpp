#include "tools/app/RestructureVerbs.h"

#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "tools/app/MacroActions.h"
#include "tools/app/QuestionList.h"
#include "tools/dataops/MergeSurveyTransform.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/BatchParameters.h"

namespace nuvratools {
namespace {

// After sources were deleted the survey file is compacted; the copy
// replaces it only when whole.
bool CompactAfterDeletion(CBatchContext& c, std::string& error) {
  if (c.opened->Data()->GetSourceType() != CToolsData::questionnaireFile) return true;
  try {
    const std::vector<std::string> lost = platform::jet::Database::RepairAndCompact(c.survey);
    if (!lost.empty()) {
      error = "the survey was damaged and has been repaired after the transformation; rows were lost";
      return false;
    }
  } catch (const platform::jet::JetError& e) {
    error = "the survey cannot be compacted: " + e.Description();
    return false;
  }
  return true;
}

std::string Failure(const CMergeSurvey& engine) {
  return engine.GetLastError().empty() ? "the transformation failed" : engine.GetLastError();
}

// createloop and createmultiple: the "questions" list (at least 2), else
// the groups of the "marker", else of the "regex".
BatchOperation SeriesVerb(bool multiple) {
  return [multiple](CBatchContext& c, std::string& error) {
    const CBatchParameters& p = c.params;
    const char* verb = multiple ? "createmultiple" : "createloop";
    CToolsData& data = *c.opened->Data();
    CQuestionnaire& q = *c.opened->Questionnaire();
    CMergeSurveyTransform engine;
    const int before = q.GetNbreQuestion();
    bool ok = false;
    if (!p.questions.empty()) {
      std::vector<std::int32_t> indexes;
      std::set<std::string> shortcuts;
      if (!ExpandQuestionList(q, p.questions, p.excludequestions, "", "", indexes, shortcuts, error)) return false;
      if (indexes.size() < 2) {
        error = "the switch questions names fewer than 2 questions: " + p.questions;
        return false;
      }
      const std::vector<int> positions(indexes.begin(), indexes.end());
      ok = multiple ? engine.TransformIntoMultiple(data, positions, p.deleteFlag, p.shortcut, p.questioncaption,
                                                   p.modalities, true, p.yes)
                    : engine.TransformIntoLoop(data, positions, p.deleteFlag, p.shortcut, p.questioncaption,
                                               p.modalities, true);
    } else if (!p.marker.empty() || !p.regex.empty()) {
      const bool expression = p.marker.empty();
      const std::string& pattern = expression ? p.regex : p.marker;
      ok = multiple ? engine.TransformIntoMultipleByPattern(data, pattern, p.deleteFlag, true, p.yes, expression)
                    : engine.TransformIntoLoopByPattern(data, pattern, p.deleteFlag, true, expression);
    } else {
      error = "give the switch questions, marker or regex";
      return false;
    }
    if (!ok) {
      error = Failure(engine);
      return false;
    }
    c.messages << verb << ": " << q.GetNbreQuestion() << " question(s), " << before << " before\n";
    return !p.deleteFlag || CompactAfterDeletion(c, error);
  };
}

bool CreateClosedVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  CToolsData& data = *c.opened->Data();
  CQuestionnaire& q = *c.opened->Questionnaire();
  const int at = q.FindQuestionByShortcut(p.questions);
  if (p.questions.empty() || at < 0) {
    error = "the switch questions names no question: " + p.questions;
    return false;
  }
  const CQuestion& source = q.GetQuestion(at);
  if (!source.EstNumeriqueLibre() && !source.EstOuverte()) {
    error = "Question '" + source.GetShortcut() + "' is not compatible with the others!";
    return false;
  }
  if (p.inverted) data.UseInvertedDB(true);
  CMergeSurveyTransform engine;
  if (!engine.CreateClosedQuestion(data, at, p.deleteFlag, p.shortcut, p.questioncaption, p.nohide, true)) {
    error = Failure(engine);
    return false;
  }
  c.messages << "createclosed: " << q.GetQuestion(p.deleteFlag ? at : at + 1).GetShortcut() << " with "
             << q.GetQuestion(p.deleteFlag ? at : at + 1).GetNbreModalite() << " response(s)\n";
  return !p.deleteFlag || CompactAfterDeletion(c, error);
}

}  // namespace

void AddRestructureVerbs(CBatchOperations& ops) {
  ops.verbs[kVerbCreateLoop] = SeriesVerb(false);
  ops.verbs[kVerbCreateMultiple] = SeriesVerb(true);
  ops.verbs[kVerbCreateClosed] = CreateClosedVerb;
}

CMacroEngine StandardMacroEngine() {
  CMacroEngine macros;
  // Recorded macros run the same transformations, without boxes.
  macros.makeLoop = [](CToolsData& data, const std::vector<std::int32_t>& indexes, bool deleteSource,
                       const std::string& shortcut, const std::string& caption, const std::string& responses,
                       bool quiet) {
    CMergeSurveyTransform engine;
    return engine.TransformIntoLoop(data, std::vector<int>(indexes.begin(), indexes.end()), deleteSource,
                                    shortcut, caption, responses, quiet);
    };
  macros.makeMultiple = [](CToolsData& data, const std::vector<std::int32_t>& indexes, bool deleteSource,
                           const std::string& shortcut, const std::string& caption, const std::string& responses,
                           bool quiet, bool yesNo) {
    CMergeSurveyTransform engine;
    return engine.TransformIntoMultiple(data, std::vector<int>(indexes.begin(), indexes.end()), deleteSource,
                                        shortcut, caption, responses, quiet, yesNo);
    };
  return macros;
}

}  // namespace nuvratools
