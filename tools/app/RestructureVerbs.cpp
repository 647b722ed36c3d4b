/*
 * Registers three batch verbs and builds a macro engine, all of which hand the real work to a
 * CMergeSurveyTransform made for the one call. A verb checks its parameters, turns them into
 * question positions or a pattern, runs the engine, writes one line to the batch messages and,
 * when sources were deleted, compacts the survey file. It fails by returning false with the reason
 * in error. The macro callbacks go straight to the engine: they neither compact the file nor write
 * messages.
 */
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
#include "tools/app/ToolsDocument.h"
#include "tools/dataops/MergeSurveyTransform.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/BatchParameters.h"

namespace nuvratools {
namespace {

// After sources were deleted the survey file is compacted; the copy
// replaces it only when whole.
bool CompactAfterDeletion(CBatchContext& c, std::string& error) {
  // Any other source type counts as success with nothing done, since there is no survey file of
  // this kind to compact.
  if (c.opened->Data()->GetSourceType() != CToolsData::questionnaireFile) return true;
  try {
    // A damaged file is kept beside, as the compaction verb keeps it.
    const std::string keep = DamagedCopyName(c.survey);
    const auto lost = platform::jet::Database::RepairAndCompactReporting(c.survey, {}, keep);
    if (!lost.empty()) {
      error =
          "l'enquête était endommagée et a été réparée après la transformation ; des lignes ont été perdues (le "
          "fichier endommagé est gardé sous le nom « " + keep + " »)";
      // The transformation is already done and the file repaired by now; false makes the verb
      // report the loss and undoes nothing.
      return false;
    }
  } catch (const platform::jet::JetError& e) {
    // The exception ends here, so the batch sees an ordinary failed verb with the database
    // engine's reason in its text.
    error = "l'enquête ne peut pas être compactée, le moteur de base de données répond : « " +
            platform::jet::texts::FrenchDescription(e) + " »";
    return false;
  }
  return true;
}

// The engine may fail without leaving a text; the fallback keeps the verb from failing with an
// empty reason.
std::string Failure(const CMergeSurvey& engine) {
  return engine.GetLastError().empty() ? "la transformation a échoué" : engine.GetLastError();
}

// createloop and createmultiple: the "questions" list (at least 2), else
// the groups of the "marker", else of the "regex".
BatchOperation SeriesVerb(bool multiple) {
  // Only the flag is captured. Everything else comes from the context given at each run, so one
  // operation can serve several surveys in turn.
  return [multiple](CBatchContext& c, std::string& error) {
    const CBatchParameters& p = c.params;
    const char* verb = multiple ? "createmultiple" : "createloop";
    CToolsData& data = *c.opened->Data();
    CQuestionnaire& q = *c.opened->Questionnaire();
    CMergeSurveyTransform engine;
    // Counted before the engine runs, so that the closing message can give the number on both
    // sides of the transformation.
    const int before = q.GetNbreQuestion();
    bool ok = false;
    // A question list comes first: when it is given, marker and regex are ignored.
    if (!p.questions.empty()) {
      std::vector<std::int32_t> indexes;
      std::set<std::string> shortcuts;
      if (!ExpandQuestionList(q, p.questions, p.excludequestions, "", "", indexes, shortcuts,
                              error))
        return false;
      // The count is of the positions ExpandQuestionList gave back, not of the words in the
      // parameter: one position is refused, two are enough.
      if (indexes.size() < 2) {
        error = "le paramètre questions désigne moins de 2 questions : " + p.questions;
        return false;
      }
      const std::vector<int> positions(indexes.begin(), indexes.end());
      ok = multiple ? engine.TransformIntoMultiple(data, positions, p.deleteFlag, p.shortcut,
                                                   p.questioncaption, p.modalities, true, p.yes)
                    : engine.TransformIntoLoop(data, positions, p.deleteFlag, p.shortcut,
                                               p.questioncaption, p.modalities, true);
    } else if (!p.marker.empty() || !p.regex.empty()) {
      // With both given, marker is used and regex ignored; the flag tells the engine which kind of
      // pattern it receives.
      const bool expression = p.marker.empty();
      const std::string& pattern = expression ? p.regex : p.marker;
      ok = multiple
               ? engine.TransformIntoMultipleByPattern(data, pattern, p.deleteFlag, true, p.yes,
                                                       expression)
               : engine.TransformIntoLoopByPattern(data, pattern, p.deleteFlag, true, expression);
    } else {
      error = "donnez le paramètre questions, marker ou regex";
      return false;
    }
    if (!ok) {
      error = Failure(engine);
      return false;
    }
    c.messages << verb << ": " << q.GetNbreQuestion() << " question(s), " << before << " avant\n";
    // The compaction's result becomes the verb's: a failure there fails the verb although its
    // message is already written.
    return !p.deleteFlag || CompactAfterDeletion(c, error);
  };
}

bool CreateClosedVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  CToolsData& data = *c.opened->Data();
  CQuestionnaire& q = *c.opened->Questionnaire();
  // Here the parameter holds one shortcut, not a list to expand.
  const int at = q.FindQuestionByShortcut(p.questions);
  if (p.questions.empty() || at < 0) {
    error = "le paramètre questions ne désigne aucune question : " + p.questions;
    return false;
  }
  const CQuestion& source = q.GetQuestion(at);
  // The source must be a free numeric or an open question; anything else is refused before the
  // survey is touched.
  if (!source.EstNumeriqueLibre() && !source.EstOuverte()) {
    error = "La question '" + source.GetShortcut() + "' n'est pas compatible avec les autres !";
    return false;
  }
  // Comes after the checks, so a refused call leaves data as it was, and before the engine, which
  // works on data.
  if (p.inverted) data.UseInvertedDB(true);
  CMergeSurveyTransform engine;
  if (!engine.CreateClosedQuestion(data, at, p.deleteFlag, p.shortcut, p.questioncaption, p.nohide,
                                   true)) {
    error = Failure(engine);
    return false;
  }
  // The new question takes the source's place when the source is deleted, and otherwise stands
  // just after it: for a source at 4, position 4 or 5.
  c.messages << "createclosed: " << q.GetQuestion(p.deleteFlag ? at : at + 1).GetShortcut()
             << " avec " << q.GetQuestion(p.deleteFlag ? at : at + 1).GetNbreModalite()
             << " réponse(s)\n";
  return !p.deleteFlag || CompactAfterDeletion(c, error);
}

}  // namespace

// Stored by verb key, so a second call replaces these entries, and the other verbs in ops are left
// alone.
void AddRestructureVerbs(CBatchOperations& ops) {
  ops.verbs[kVerbCreateLoop] = SeriesVerb(false);
  ops.verbs[kVerbCreateMultiple] = SeriesVerb(true);
  ops.verbs[kVerbCreateClosed] = CreateClosedVerb;
}

CMacroEngine StandardMacroEngine() {
  CMacroEngine macros;
  // Recorded macros run the same transformations, without boxes.
  macros.makeLoop = [](CToolsData& data, const std::vector<std::int32_t>& indexes,
                       bool deleteSource, const std::string& shortcut, const std::string& caption,
                       const std::string& responses, bool quiet) {
    // A new engine for each action, so no state passes from one to the next; the caller gets only
    // the success flag.
    CMergeSurveyTransform engine;
    return engine.TransformIntoLoop(data, std::vector<int>(indexes.begin(), indexes.end()),
                                    deleteSource, shortcut, caption, responses, quiet);
  };
  macros.makeMultiple = [](CToolsData& data, const std::vector<std::int32_t>& indexes,
                           bool deleteSource, const std::string& shortcut,
                           const std::string& caption, const std::string& responses, bool quiet,
                           bool yesNo) {
    CMergeSurveyTransform engine;
    return engine.TransformIntoMultiple(data, std::vector<int>(indexes.begin(), indexes.end()),
                                        deleteSource, shortcut, caption, responses, quiet, yesNo);
  };
  return macros;
}

}  // namespace nuvratools
