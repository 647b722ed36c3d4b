#include "tools/app/BatchVerbs.h"

#include "tools/app/DataMapVerbs.h"
#include "tools/app/ExportVerbs.h"
#include "tools/app/OverwriteVerbs.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/ui/FileCases.h"
#include "tools/app/MacroActions.h"
#include "tools/app/QuestionList.h"
#include "tools/app/RestructureVerbs.h"
#include "tools/app/ToolsDocument.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/dataops/MergeSurveyLevel.h"
#include "tools/dimensions/DimensionsColumnImport.h"
#include "tools/dimensions/DimensionsImport.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/edits/SelectionActions.h"
#include "tools/edits/Verification.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/NumberEntryCodes.h"
#include "tools/datastore/ToolsData.h"
#include "tools/interchange/ImportAdo.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

namespace {

constexpr std::uint32_t kApplicationLanguage = 1036;

class COpenedSurvey : public IBatchSurvey {
 public:
  CQuestionnaire* Questionnaire() override { return &m_questionnaire; }
  CToolsData* Data() override { return m_data.get(); }

  CQuestionnaire m_questionnaire;
  std::unique_ptr<CToolsData> m_data;
};

// Points the data source at what the switches name; false when a database
// source cannot be opened.
bool OpenBatchDataSource(CToolsData& data, std::int16_t type, std::int32_t surveyId,
                         const std::string& connection, bool single, const std::string& webTable,
                         std::string& error) {
  if ((surveyId != 0 && type == -1) || type == 1 || type == 3) {
    data.SetConnectionSource(connection, surveyId, type == 3 ? true : single);
    std::string why;
    auto store = data.CreateStructure(&why);
    if (!store || !store->Open(true)) {
      error = why.empty() ? "la base de l'enquête ne peut pas être ouverte : " + connection : why;
      return false;
    }
  } else if (type == 4) {
    data.SetWebInterviewSource(connection, webTable);
    return true;
  }
  if (type != -1 && type != 4 && !data.SetSourceType(type)) {
    error = "la source de données de type " + std::to_string(type) + " ne peut pas être ouverte";
    return false;
  }
  return true;
}

std::unique_ptr<IBatchSurvey> OpenSurvey(const std::string& survey, const CBatchParameters& p,
                                         std::string& error) {
  auto opened = std::make_unique<COpenedSurvey>();
  CQuestionnaire& q = opened->m_questionnaire;
  // The questionnaire reads a .qes through the store's reader.
  CDBStructure::InstallQuestionnaireReader();
  CInvertedDB::SettleSurveySwap(survey);  // a replacement killed part-way ends before the read
  if (!q.Read(survey, true, true, true, true, false, 1, kApplicationLanguage, true) &&
      q.GetLastErrorCode() <= 8) {
    error = "le questionnaire du fichier " + survey + " ne peut pas être lu" +
            (q.GetLastError().empty() ? std::string() : " : " + q.GetLastError());
    return nullptr;
  }
  MendNumberEntryCodes(q, survey);
  q.PreparerSaisie();
  opened->m_data = std::make_unique<CToolsData>(&q, survey, 0);
  opened->m_data->SetCurrentLanguage(kApplicationLanguage);
  if (!OpenBatchDataSource(*opened->m_data, p.type, p.surveyid, p.surveyconnection, p.singletable,
                           p.webtable, error))
    return nullptr;
  return opened;
}

bool Compact(CBatchContext& c, std::string& error) {
  // The compacted copy is written beside the survey and replaces it only
  // when whole: a failure leaves the survey as it was.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(c.survey, ec)) {
    error = "le fichier d'enquête n'existe pas : " + c.survey;
    return false;
  }
  try {
    // A damaged survey is repaired first, the damaged file kept beside as
    // it was; what it lost is an error of the run, as is a file the check
    // still fails. Each table that lost rows is named with its questions,
    // its counts and the interviews (the rows' first key) they belonged to.
    const std::string keep = DamagedCopyName(c.survey);
    const auto lost = platform::jet::Database::RepairAndCompactReporting(c.survey, nuv::qes::KeyName(1), keep);
    std::error_code kept;
    const std::string keptAs = std::filesystem::exists(keep, kept) ? keep : std::string();
    std::map<std::string, std::string> labels;
    if (!lost.empty()) {
      CQuestionnaire q;
      std::string why;
      if (ReadToolsQuestionnaire(q, c.survey, why)) labels = RepairLossLabels(q, c.survey, lost);
    }
    if (RepairLostRows(lost)) {
      error = CompactionReport(lost, labels, keptAs);
      return false;
    }
    if (!keptAs.empty()) c.messages << CompactionReport(lost, labels, keptAs) << "\n";
  } catch (const platform::jet::JetError& e) {
    // A survey another program holds, or one that cannot be written, is
    // said by its case, as the window says it: the run can be made again.
    if (e.Case() != platform::jet::FailCase::kOther && e.Case() != platform::jet::FailCase::kDamaged) {
      error = platform::ui::FileFailureMessage(e, c.survey);
      return false;
    }
    error = "l'enquête ne peut pas être compactée, le moteur de base de données répond : « " +
            platform::jet::texts::FrenchDescription(e) + " »";
    return false;
  }
  return true;
}

bool ImportAdo(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  std::map<std::string, std::string> args{{"datafile", p.datafile},
                                          {"query", p.query},
                                          {"inverted", p.inverted ? "1" : "0"},
                                          {"maxresponse", std::to_string(p.maxresponse)},
                                          {"maxdiscrete", std::to_string(p.maxdiscrete)}};
  return RunImportAdo(c.survey, args, error);
}

bool ImportSav(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  CSPSSTools tools;
  tools.SetSilent(true);
  const bool ok =
      p.inverted ? tools.ImportSavInverted(p.datafile, c.survey, p.noscaled, kApplicationLanguage)
                 : tools.ImportSav(p.datafile, c.survey, p.noscaled, kApplicationLanguage);
  if (!ok) {
    error = tools.GetMessages().empty() ? "le fichier SPSS ne peut pas être importé : " + p.datafile
                                        : tools.GetMessages().back();
    return false;
  }
  return true;
}

// importdimensions (the datafile is the connection string) and importpkd (a
// connection built around the datafile), both into the column-wise store.
// Every report is a log line.
BatchOperation ImportDimensionsVerb(bool pkd) {
  return [pkd](CBatchContext& c, std::string& error) {
    const CBatchParameters& p = c.params;
    dimensions::SDimensionsImportArgs args;
    args.connection = pkd ? dimensions::PkdConnectionString(p.datafile) : p.datafile;
    args.target = c.survey;
    args.systemDkNames = p.systemdk;
    args.groupDk = p.groupdk;
    args.idVariable = p.respondentid;
    if (args.idVariable.empty()) args.idVariable = pkd ? "LevelID" : GetDimensionsIdVariable(p.datafile);
    args.prefixSubQuestions = p.prefixsubquestions;
    dimensions::SDimensionsImportResult result;
    const bool ok = dimensions::ImportDimensionsColumns(args, result);
    for (std::size_t k = 0; k < result.messages.size(); ++k) {
      const int code = k < result.codes.size() ? result.codes[k] : -6;
      WriteImportLog(result.messages[k], code, true, p.logfile, p.pid, nullptr);
    }
    if (!ok) error = result.messages.empty() ? "la source Dimensions ne peut pas être importée" : result.messages.back();
    return ok;
  };
}

// The interview selection of the switches completes, incompletes, after,
// before and additionalfilter.
bool SelectInterviews(CBatchContext& c, bool completes, bool incompletes,
                      std::vector<std::int32_t>& ids, std::string& error) {
  CSurveySelection selection = BatchSelection(c.params, completes, incompletes);
  const bool ok = selection.Choose(*c.opened->Data(), ids);
  if (!ok)
    error = "la sélection des interviews a échoué" +
            (selection.GetLastError().empty() ? std::string() : ": " + selection.GetLastError());
  return ok;
}

bool SelectOrMinusFive(CBatchContext& c, std::vector<std::int32_t>& ids, std::string& error) {
  if (SelectInterviews(c, c.params.completes, c.params.incompletes, ids, error)) return true;
  c.exitCode = -5;
  return false;
}

// The verification script `definitionfile` over the selection, its report
// in `logfile`; the result is the number of interviews with a failed
// assert, or the run's negative code.
bool RunVerification(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  std::vector<std::int32_t> ids;
  if (!SelectOrMinusFive(c, ids, error)) return false;
  SVerificationRun run;
  const std::int32_t result = RunVerificationScript(*c.opened->Data(), p.definitionfile, ids, p.logfile, run, p.reducedsurvey);
  c.exitCode = result;
  if (result >= 0) return true;
  error = run.error.empty() ? "la vérification a échoué (" + std::to_string(result) + ")" : run.error;
  return false;
}

bool ExportSav(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  std::vector<std::int32_t> ids;
  if (!SelectInterviews(c, p.completes, p.incompletes, ids, error)) return false;
  CQuestionnaire& q = *c.opened->Questionnaire();
  std::vector<std::int32_t> indexes;
  std::set<std::string> shortcuts;
  if (!ExpandQuestionList(q, p.questions, p.excludequestions, p.regex, p.excluderegex, indexes,
                          shortcuts, error))
    return false;
  const bool chosen = !p.questions.empty() || !p.regex.empty();
  if (chosen && indexes.empty()) {
    error = "la liste de questions ne désigne aucune question exportable : " +
            (p.questions.empty() ? p.regex : p.questions);
    return false;
  }
  // A file of no case is no export.
  if (ids.empty()) {
    error = !p.completes && !p.incompletes
                ? "aucune interview n'est sélectionnée : donnez le paramètre completes, incompletes ou les deux"
                : "la sélection ne contient aucune interview : rien n'est écrit dans " + p.datafile;
    return false;
  }
  CQuestionnaire sub;
  std::vector<int> subToSource;
  if (!q.CreateWorkingSubQuestionnaire(std::vector<int>(indexes.begin(), indexes.end()), sub,
                                       subToSource)) {
    error = "les questions ne peuvent pas être copiées pour l'exportation : " + q.GetLastError();
    return false;
  }
  sub.PreparerSaisie();
  CToolsData data(&sub, *c.opened->Data());
  const SSavExportOptions o = SavOptionsOf(p);
  CSPSSTools tools;
  tools.SetSilent(true);
  if (!tools.ExportSav(p.datafile, data, sub, shortcuts, ids, o)) {
    error = tools.GetMessages().empty() ? "le fichier SPSS ne peut pas être écrit : " + p.datafile
                                        : tools.GetMessages().back();
    return false;
  }
  c.messages << "Exportation terminée : " << tools.GetCaseErrorCount() << " erreur(s) - " << ids.size()
             << " interview(s)\n";
  // Answers cut to the size asked, or values refused: written, but not a success.
  if (tools.GetCaseErrorCount() > 0) {
    error = std::to_string(tools.GetCaseErrorCount()) + " erreur(s) dans " + p.datafile + ", la première : " +
            tools.GetMessages().front();
    return false;
  }
  return true;
}

// A survey read from its file keeps an inverted copy that changes to its
// interviews make stale; a run on the inverted store itself keeps it.
void ResetInvertedCopy(const CToolsData& data) {
  if (data.GetSourceType() == CToolsData::questionnaireFile) data.ResetInvertedDB();
}

// The selection dialog's OK run unattended: no question, no closing
// message; a refusal or a failure is the verb's error.
bool ChangeSelected(CBatchContext& c, bool completes, bool incompletes, int mode,
                    std::string& error) {
  const CBatchParameters& p = c.params;
  SSelectionJob job;
  job.mode = mode;
  job.completes = completes;
  job.incompletes = incompletes;
  job.useFrom = p.after.given;
  job.from = p.after.value;
  job.useTo = p.before.given;
  job.to = p.before.value;
  job.filter = p.additionalfilter;
  if (mode != kDeleteSelection && !p.setquestion.empty()) {
    job.setValue = true;
    job.question = c.opened->Questionnaire()->FindQuestionByShortcut(p.setquestion);
    job.expression = p.setvalue;
    if (job.question < 0) {
      error = "la question " + p.setquestion + " (setquestion) n'existe pas";
      return false;
    }
  }
  SSelectionMessage refusal;
  SSelectionRun run;
  std::int32_t left = 0;
  if (RunSelectionJob(*c.opened->Data(), job, nullptr, refusal, run, left) == ESelectionEnd::done) {
    c.messages << run.changed << " interview(s) modifiée(s), " << left << " inchangée(s)\n";
    return true;
  }
  error = refusal.id ? ToolsText(refusal.id, refusal.args) : refusal.text;
  // A failure before any store was opened is the selection's.
  if (!refusal.id && run.error.empty()) error = "la sélection des interviews a échoué : " + error;
  return false;
}

bool DeleteInterviews(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (!(p.completes && p.incompletes && p.additionalfilter.empty() && !p.after.given &&
        !p.before.given))
    return ChangeSelected(c, p.completes, p.incompletes, 0, error);
  std::string why;
  auto store = c.opened->Data()->CreateStructure(&why);
  if (!store || !store->Open(false)) {
    error = store ? store->GetLastError() : why;
    return false;
  }
  if (!store->DeleteAllInterviews(*c.opened->Questionnaire())) {
    error = "les interviews ne peuvent pas être supprimées : " + store->GetLastError();
    return false;
  }
  store.reset();
  ResetInvertedCopy(*c.opened->Data());
  return true;
}

BatchOperation MarkAs(bool complete) {
  return [complete](CBatchContext& c, std::string& error) {
    // Marking as complete works on the incomplete interviews, and the reverse.
    return ChangeSelected(c, !complete, complete, complete ? 2 : 1, error);
  };
}

bool RunMacro(CBatchContext& c, std::string& error) {
  if (c.params.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  const SMacroRun run = RunMacroFile(*c.opened->Data(), c.params.datafile, c.params.exitonerror,
                                     c.params.forceonerror);
  if (!run.failed) return true;
  for (const auto& e : run.errors) error += (error.empty() ? "" : "; ") + e;
  if (!error.empty() && error.back() == '\n') error.pop_back();
  return false;
}

// The interview files of the folder `datafile` added to the survey; the
// summary is in the folder's report and on the messages.
BatchOperation ImportInterviewFolder(bool xml) {
  return [xml](CBatchContext& c, std::string& error) {
    if (c.params.datafile.empty()) {
      error = "le paramètre datafile (le dossier des fichiers d'interviews) est vide";
      return false;
    }
    CMergeSurvey engine;
    std::string summary;
    const bool ok = xml ? engine.ImportXmlInterviews(*c.opened->Data(), c.params.datafile, true, summary)
                        : engine.ImportInterviewFiles(*c.opened->Data(), c.params.datafile, false, true, summary);
    if (!ok) {
      error = engine.GetLastError();
      return false;
    }
    c.messages << summary << "\n";
    ResetInvertedCopy(*c.opened->Data());
    return true;
  };
}

// Where the selected incomplete interviews stopped, with their list, in the
// report `datafile`; completed interviews are read too.
bool AnalyseIncompletesVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "le paramètre datafile (le rapport) est vide";
    return false;
  }
  CMergeSurvey engine;
  std::vector<std::int32_t> ids;
  std::vector<std::uint8_t> completed;
  CSurveySelection selection = BatchSelection(p, p.completes, p.incompletes);
  if (!selection.Choose(*c.opened->Data(), ids, &completed)) {
    error = "la sélection des interviews a échoué" +
            (selection.GetLastError().empty() ? std::string() : ": " + selection.GetLastError());
    c.exitCode = -5;
    return false;
  }
  if (!engine.AnalyseIncompletes(*c.opened->Data(), p.datafile, "", ids, completed, 2, false, true)) {
    error = engine.GetLastError();
    return false;
  }
  return true;
}

// Duplicate interviews removed: by the answer to `idquestion`, else by
// seed, interviewer and start; the counts go to the messages.
bool DeleteDuplicatesVerb(CBatchContext& c, std::string& error) {
  const std::string& key = c.params.idquestion;
  CMergeSurvey engine;
  std::string summary;
  bool ok = false;
  if (key.empty()) {
    ok = engine.DeleteDuplicateInterviews(*c.opened->Data(), summary);
  } else {
    const int index = c.opened->Questionnaire()->FindQuestionByShortcut(key);
    if (index < 0) {
      // Nothing to group by: the survey stays as it is.
      c.messages << "La question " << key << " n'existe pas ; aucune interview n'a été supprimée.\n";
      return true;
    }
    ok = engine.DeleteDuplicatesByQuestion(*c.opened->Data(), index, summary);
  }
  if (!ok) {
    error = engine.GetLastError();
    return false;
  }
  c.messages << summary;
  ResetInvertedCopy(*c.opened->Data());
  return true;
}

// The loop level ids of a column-wise survey (`type:2`) repaired; the
// number of loops repaired goes to the messages.
bool FixInvertedVerb(CBatchContext& c, std::string& error) {
  CMergeSurvey engine;
  int repaired = 0;
  if (!engine.FixInverted(*c.opened->Data(), repaired)) {
    error = engine.GetLastError();
    return false;
  }
  if (repaired == 0)
    c.messages << "Aucune erreur n\u2019a été trouvée !\n";
  else
    c.messages << repaired << " fichiers ont été réparés\n";
  return true;
}

// The survey's edits over every interview; the summary (and a report that
// could not be written) goes to the messages, EditReport.txt beside the
// survey. A read or write error fails the run after the summary.
bool RunEditsVerb(CBatchContext& c, std::string& error) {
  CMergeSurvey engine;
  CMergeSurvey::SEditRun run;
  if (!engine.RunEdits(*c.opened->Data(), -1, run)) {
    error = engine.GetLastError();
    return false;
  }
  c.messages << run.summary << "\n";
  for (const std::string& m : engine.Messages()) c.messages << m << "\n";
  if (run.errors > 0) {
    error = std::to_string(run.errors) + " interview(s) n'ont pas pu être modifiées ; voir " + run.reportPath;
    return false;
  }
  return true;
}

// The questions the file `datafile` names removed with their answers.
bool DeleteVariablesVerb(CBatchContext& c, std::string& error) {
  if (c.params.datafile.empty()) {
    error = "le paramètre datafile (la liste des questions à supprimer) est vide";
    return false;
  }
  CMergeSurvey engine;
  int removed = 0;
  if (!engine.DeleteVariables(*c.opened->Data(), c.params.datafile, removed)) {
    error = engine.GetLastError().empty() ? "le fichier " + c.params.datafile + " n'est pas une liste de questions à supprimer"
                                          : engine.GetLastError();
    return false;
  }
  for (const std::string& name : engine.NotFoundShortcuts())
    c.messages << "La question " << name << " n'existe pas ; elle n'a pas été supprimée.\n";
  c.messages << removed << " question(s) supprimée(s)\n";
  if (removed > 0) ResetInvertedCopy(*c.opened->Data());
  return true;
}

// The second survey a merge names: its questionnaire from `sourcepath`, its
// data source from the source switches.
std::unique_ptr<IBatchSurvey> OpenSourceSurvey(const CBatchParameters& p, std::string& error) {
  if (p.sourcepath.empty()) {
    error = "le paramètre sourcepath (la seconde enquête) est vide";
    return nullptr;
  }
  auto opened = std::make_unique<COpenedSurvey>();
  CQuestionnaire& q = opened->m_questionnaire;
  CDBStructure::InstallQuestionnaireReader();
  if (!q.Read(p.sourcepath, true, true, true, true, false, 1, kApplicationLanguage, true) &&
      q.GetLastErrorCode() <= 8) {
    error = "la seconde enquête " + p.sourcepath + " ne peut pas être lue" +
            (q.GetLastError().empty() ? std::string() : " : " + q.GetLastError());
    return nullptr;
  }
  MendNumberEntryCodes(q);
  q.PreparerSaisie();
  opened->m_data = std::make_unique<CToolsData>(&q, p.sourcepath, 0);
  opened->m_data->SetCurrentLanguage(kApplicationLanguage);
  if (!OpenBatchDataSource(*opened->m_data, p.sourcetype, p.sourcesurveyid,
                           p.sourcesurveyconnection, p.sourcesingletable, p.sourcewebtable, error))
    return nullptr;
  return opened;
}

// The second survey `sourcepath` imported as a new level named `shortcut`,
// its interviews paired by the answer to `idquestion` on both sides.
bool ImportInNewLevelVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  auto source = OpenSourceSurvey(p, error);
  if (!source) return false;
  const int targetKey = c.opened->Questionnaire()->FindQuestionByShortcut(p.idquestion);
  const int sourceKey = source->Questionnaire()->FindQuestionByShortcut(p.idquestion);
  if (p.idquestion.empty() || targetKey < 0 || sourceKey < 0) {
    error = p.idquestion.empty()
                ? "le paramètre idquestion (la question clé) est vide"
                : "la question " + p.idquestion + " n'est pas dans " +
                      (targetKey < 0 ? std::string("l'enquête") : "la seconde enquête") +
                      " ; rien n'a été importé";
    return false;
  }
  CMergeSurveyLevel engine;
  int matched = 0;
  if (!engine.ImportInNewLevel(*c.opened->Data(), c.opened->Questionnaire()->GetQuestion(targetKey),
                               *source->Data(), source->Questionnaire()->GetQuestion(sourceKey),
                               p.shortcut, &matched)) {
    error = engine.GetLastError().empty() ? "l'import de niveau a échoué" : engine.GetLastError();
    return false;
  }
  c.messages << matched << " interview(s) ont reçu le nouveau niveau\n";
  ResetInvertedCopy(*c.opened->Data());
  return true;
}

// The statement `query` run on the database `datafile` (a connection text)
// once per selected interview, in one transaction where the driver has
// them; the exit code is the run's result (-5 for a failed selection).
bool ExecuteQueryVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  std::vector<std::int32_t> ids;
  if (!SelectOrMinusFive(c, ids, error)) return false;
  if (p.datafile.empty() || p.query.empty()) {
    error = p.datafile.empty() ? "le paramètre datafile (la connexion à la base de données) est vide"
                               : "le paramètre query (l'instruction) est vide";
    return false;
  }
  CMergeSurvey engine;
  long affected = 0;
  const int result =
      engine.ExecuteQuery(ids, *c.opened->Data(), p.datafile, p.query, true, &affected);
  c.exitCode = result;
  if (result != 0) {
    error = engine.GetLastError().empty() ? "l'instruction a échoué (" + std::to_string(result) + ")"
                                          : engine.GetLastError();
    return false;
  }
  c.messages << affected << " enregistrements ont été affectés\n";
  return true;
}

// The source survey's questions appended and its interviews' answers
// copied into the interviews at the same positions.
bool MergeQuestionnaireVerb(CBatchContext& c, std::string& error) {
  auto source = OpenSourceSurvey(c.params, error);
  if (!source) return false;
  CMergeSurvey engine;
  if (!engine.MergeQuestionnaire(*c.opened->Data(), *source->Data())) {
    error = engine.GetLastError();
    return false;
  }
  c.messages << source->Questionnaire()->GetNbreQuestion() << " question(s) ajoutée(s)\n";
  ResetInvertedCopy(*c.opened->Data());
  return true;
}

// The same, the interviews paired by their answers to `idquestion`.
bool MergeQuestionnaireUsingIdVerb(CBatchContext& c, std::string& error) {
  auto source = OpenSourceSurvey(c.params, error);
  if (!source) return false;
  const std::string& key = c.params.idquestion;
  const int targetKey = c.opened->Questionnaire()->FindQuestionByShortcut(key);
  const int sourceKey = source->Questionnaire()->FindQuestionByShortcut(key);
  if (key.empty() || targetKey < 0 || sourceKey < 0) {
    // Nothing to pair by: the survey stays as it is.
    c.messages << "La question " << key << " n'est pas dans les deux enquêtes ; rien n'a été fusionné.\n";
    return true;
  }
  CMergeSurvey engine;
  const bool ok = engine.MergeQuestionnaireUsingId(*c.opened->Data(), targetKey, *source->Data(), sourceKey);
  for (const std::string& line : engine.Messages()) c.messages << line << "\n";
  if (!ok) {
    error = engine.GetLastError();
    return false;
  }
  c.messages << source->Questionnaire()->GetNbreQuestion() << " question(s) ajoutée(s), "
             << engine.MergedCount() << " interview(s) fusionnée(s)\n";
  ResetInvertedCopy(*c.opened->Data());
  return true;
}


}  // namespace

std::unique_ptr<IBatchSurvey> OpenBatchSourceSurvey(const CBatchParameters& params, std::string& error) {
  return OpenSourceSurvey(params, error);
}

CSurveySelection BatchSelection(const CBatchParameters& params, bool completes, bool incompletes) {
  CSurveySelection s;
  s.completes = completes;
  s.incompletes = incompletes;
  s.useFrom = params.after.given;
  s.from = CInterviewTime::Valid(params.after.value);
  s.useTo = params.before.given;
  s.to = CInterviewTime::Valid(params.before.value);
  s.filter = params.additionalfilter;
  return s;
}

SSavExportOptions SavOptionsOf(const CBatchParameters& p) {
  SSavExportOptions o;
  o.useEntryCodes = true;
  o.nonResponseCoding = p.exportdkasnormal ? 0 : 1;
  o.defaultOpenWidth = p.opensize;
  o.openWidthIsLimit = p.opensizeGiven;
  o.prefixLoopItems = false;
  // `prefixloopitems` (or `preventreindexing`) also keeps the underscores.
  o.keepUnderscores = p.keepunderscores || p.loopPrefix;
  o.preventReindexing = p.loopPrefix;
  o.preserveCase = false;
  o.separator = "_";
  o.numericNonResponse = -1.0;
  o.language = kApplicationLanguage;
  o.silent = true;
  return o;
}

CBatchOperations StandardBatchOperations() {
  // The surveys a batch names are mostly .qes files.
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  CBatchOperations ops;
  ops.openSurvey = OpenSurvey;
  ops.verbs[kVerbCompact] = Compact;
  ops.verbs[kVerbImportAdo] = ImportAdo;
  ops.verbs[kVerbImportSav] = ImportSav;
  ops.verbs[kVerbImportDimensions] = ImportDimensionsVerb(false);
  ops.verbs[kVerbImportPkd] = ImportDimensionsVerb(true);
  ops.verbs[kVerbExportSav] = ExportSav;
  ops.verbs[kVerbDeleteInterviews] = DeleteInterviews;
  ops.verbs[kVerbMarkAsComplete] = MarkAs(true);
  ops.verbs[kVerbMarkAsIncomplete] = MarkAs(false);
  ops.verbs[kVerbRunMacro] = RunMacro;
  ops.verbs[kVerbImportXmlInterviews] = ImportInterviewFolder(true);
  ops.verbs[kVerbImportDat] = ImportInterviewFolder(false);
  ops.verbs[kVerbAnalyseIncompletes] = AnalyseIncompletesVerb;
  ops.verbs[kVerbDeleteDuplicates] = DeleteDuplicatesVerb;
  ops.verbs[kVerbDeleteVariable] = DeleteVariablesVerb;
  ops.verbs[kVerbFixInverted] = FixInvertedVerb;
  ops.verbs[kVerbRunEdits] = RunEditsVerb;
  ops.verbs[kVerbMergeQuestionnaire] = MergeQuestionnaireVerb;
  ops.verbs[kVerbMergeQuestionnaireUsingId] = MergeQuestionnaireUsingIdVerb;
  ops.verbs[kVerbExecuteQuery] = ExecuteQueryVerb;
  ops.verbs[kVerbImportInNewLevel] = ImportInNewLevelVerb;
  ops.verbs[kVerbRunVerification] = RunVerification;
  AddDataMapVerbs(ops);
  AddRestructureVerbs(ops);
  AddOverwriteVerbs(ops);
  AddExportVerbs(ops);
  return ops;
}

}  // namespace nuvratools
