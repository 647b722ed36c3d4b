#include "tools/app/OverwriteVerbs.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "tools/app/BatchVerbs.h"
#include "tools/app/QuestionList.h"
#include "tools/app/ToolsDocument.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/BatchParameters.h"

namespace nuvratools {

namespace {

// The interviews the selection switches choose; a failed selection gives -5.
bool Select(CBatchContext& c, std::vector<std::int32_t>& ids, std::string& error) {
  CSurveySelection selection = BatchSelection(c.params, c.params.completes, c.params.incompletes);
  if (selection.Choose(*c.opened->Data(), ids)) return true;
  error = "la sélection des interviews a échoué" +
          (selection.GetLastError().empty() ? std::string() : ": " + selection.GetLastError());
  c.exitCode = -5;
  return false;
}

// The interviews whose `idquestion` answer a line of `datafile` holds take
// the answers of its columns; lines with errors are used, repeated ids
// allowed, "." the decimal mark, a multiple answer in one cell. Lines the
// report names fail the run after the rest is written.
bool Overwrite(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "le paramètre datafile (le fichier délimité) est vide";
    return false;
  }
  const CQuestionnaire& q = *c.opened->Questionnaire();
  const int id = q.FindQuestionByShortcut(p.idquestion);
  if (id < 0) {
    error = p.idquestion.empty() ? "le paramètre idquestion (la question identifiant) est vide"
                                 : "la question " + p.idquestion + " n'existe pas ; rien n'a été remplacé";
    return false;
  }
  CMergeSurvey engine;
  CMergeSurvey::SOverwriteRun run;
  const bool ok = engine.OverwriteFromDelimited(*c.opened->Data(), p.datafile, q.GetQuestion(id), p.sepquestion,
                                                p.sepresponse, 0, true, true, static_cast<std::int16_t>(p.closedtype),
                                                true, run);
  for (const std::string& m : engine.Messages()) c.messages << m << "\n";
  if (!ok) {
    error = ToolsText(64301, {engine.GetLastError()});
    return false;
  }
  c.messages << run.summary << "\n";
  if (run.errors > 0) {
    error = ToolsText(64300, {std::to_string(run.errors), run.reportPath});
    return false;
  }
  return true;
}

// `targetquestion` recoded from `sourcequestion` through the table of the
// file `datafile` (fields split on `sepquestion`) or of the rows of `query`
// on the connection `datafile`; the exit code is the run's result.
BatchOperation Recode(bool sql) {
  return [sql](CBatchContext& c, std::string& error) {
    const CBatchParameters& p = c.params;
    std::vector<std::int32_t> ids;
    if (!Select(c, ids, error)) return false;
    CMergeSurvey engine;
    std::map<std::string, std::string> table;
    if (p.datafile.empty() || (sql && p.query.empty())) {
      error = p.datafile.empty() ? "le paramètre datafile est vide" : "le paramètre query est vide";
      c.exitCode = -103;
      return false;
    }
    if (!(sql ? engine.ReadEquivalenceQuery(p.datafile, p.query, table)
              : engine.ReadEquivalenceFile(p.datafile, p.sepquestion, table))) {
      error = engine.GetLastError();
      c.exitCode = -103;
      return false;
    }
    int interviews = 0, answers = 0;
    const int result = engine.RecodeThroughTable(*c.opened->Data(), ids, p.sourcequestion, p.targetquestion, table,
                                                 false, &interviews, &answers);
    c.exitCode = result;
    if (result != 0) {
      error = ToolsText(64302, {engine.GetLastError()});
      return false;
    }
    c.messages << "L\u2019importation est terminée - " << interviews << " interviews ont été modifiées, " << answers
               << " réponses ont été modifiées\n";
    return true;
  };
}

// Each question's time per selected interview into `datafile`, the first
// column the answer to `idquestion` (the seed without one).
bool ExportTimingVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "le paramètre datafile (le fichier des durées) est vide";
    return false;
  }
  std::vector<std::int32_t> ids;
  if (!Select(c, ids, error)) return false;
  CMergeSurvey engine;
  if (!engine.ExportTiming(*c.opened->Data(), p.datafile, ids, p.idquestion)) {
    error = engine.GetLastError();
    return false;
  }
  c.messages << ids.size() << " interview(s) écrite(s) dans " << p.datafile << "\n";
  return true;
}

// The media answers of the questions `questions` of the selected
// interviews as files in the folder `directory`, named by the pattern in
// `datafile`; answers passed over are listed, a stop fails the run.
bool ExportMultimediaVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.directory.empty()) {
    error = "le paramètre directory (le dossier des fichiers) est vide";
    return false;
  }
  if (p.questions.empty() && p.regex.empty()) {
    error = "Veuillez sélectionner au moins une question!";
    return false;
  }
  std::vector<std::int32_t> indexes;
  std::set<std::string> shortcuts;
  if (!ExpandQuestionList(*c.opened->Questionnaire(), p.questions, p.excludequestions, p.regex, p.excluderegex,
                          indexes, shortcuts, error))
    return false;
  if (indexes.empty()) {
    error = "Veuillez sélectionner au moins une question!";
    return false;
  }
  std::vector<std::int32_t> ids;
  if (!Select(c, ids, error)) return false;
  CMergeSurvey engine;
  const int files = engine.ExportMultimedia(*c.opened->Data(), ids, p.directory,
                                            p.datafile.empty() ? std::string("??shortcut????id??") : p.datafile,
                                            std::vector<int>(indexes.begin(), indexes.end()));
  for (const std::string& m : engine.Messages()) c.messages << m << "\n";
  c.messages << files << " fichier(s) ont été crées !\n";
  if (!engine.GetLastError().empty()) {
    error = engine.GetLastError();
    return false;
  }
  return true;
}

// The interviews of the survey `sourcepath` (completed only with
// `completesonly`, through `additionalfilter`) copied in by the match of
// `mergetype`, with their own ids under `preserveid`, taken out of the
// source under `delete`; the checks the import window makes come first.
bool MergeInterviewsVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  auto source = OpenBatchSourceSurvey(p, error);
  if (!source) return false;
  if (p.inverted && p.sourcetype == -1 && !source->Data()->SetSourceType(CToolsData::inverted)) {
    error = "la base inversée de la seconde enquête ne peut pas être ouverte";
    return false;
  }
  const int mode = p.mergetype >= 0 && p.mergetype <= 2 ? p.mergetype : 0;
  CMergeSurvey engine;
  std::vector<std::int32_t> ids;
  CSurveySelection selection = CSurveySelection::ForExports(p.completesonly, false, CInterviewTime{}, p.additionalfilter);
  if (!selection.Choose(*source->Data(), ids)) {
    error = "la sélection des interviews a échoué" +
            (selection.GetLastError().empty() ? std::string() : ": " + selection.GetLastError());
    return false;
  }
  std::string summary;
  if (!engine.MergeInterviews(*c.opened->Data(), *source->Data(), ids, mode, p.preserveid ? 1 : 0, p.deleteFlag,
                              summary)) {
    error = engine.GetLastError();
    return false;
  }
  for (const std::string& m : engine.Messages()) c.messages << m << "\n";
  c.messages << summary << "\n";
  return true;
}

}  // namespace

void AddOverwriteVerbs(CBatchOperations& ops) {
  ops.verbs[kVerbOverwrite] = Overwrite;
  ops.verbs[kVerbOverwriteWithTable] = Recode(false);
  ops.verbs[kVerbOverwriteWithSql] = Recode(true);
  ops.verbs[kVerbExportTiming] = ExportTimingVerb;
  ops.verbs[kVerbExportMultimedia] = ExportMultimediaVerb;
  ops.verbs[kVerbMergeInterviews] = MergeInterviewsVerb;
}

}  // namespace nuvratools
