/*
 * Runs the batch verbs that move interviews and column maps between a survey and outside files,
 * and enters them in the table the batch run dispatches through. A verb takes its switches from
 * the context, builds a map or a settings structure, calls an engine, and returns true, or false
 * with an error text. The exports of interviews choose them through SelectBatchInterviews, and the
 * fixed-column and Triple-S runs end in Outcome. Apart from importtriples, the verbs work on the
 * survey held in the context, which must be open before they are called.
 */
#include "tools/app/DataMapVerbs.h"

#include <algorithm>
#include <memory>
#include <set>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "tools/app/QuestionList.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/Delimited.h"
#include "tools/datastore/ToolsData.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/triples/TripleS.h"
#include "platform/profile/AppProfile.h"
#include "tools/shell/IniFile.h"

namespace nuvratools {

namespace {

// Exit code for a selection that could not be evaluated. A selection that works but finds no
// interview fails the verb without setting this code.
constexpr std::int32_t kSelectionFailed = -5;

CInterviewTime AsTime(const SBatchDate& d) { return CInterviewTime::Valid(d.value); }

// The interviews the selection switches choose.
bool SelectBatchInterviews(CBatchContext& c, const CToolsData& data, std::vector<std::int32_t>& ids,
                           std::string& error) {
  const CBatchParameters& p = c.params;
  CSurveySelection selection = BatchSelection(p, p.completes, p.incompletes);
  if (!selection.Choose(data, ids)) {
    error = "les interviews ne peuvent pas être sélectionnées" +
            (selection.GetLastError().empty() ? "" : ": " + selection.GetLastError());
    c.exitCode = kSelectionFailed;
    return false;
  }
  // The exports' selection: a file of no interview is no export.
  if (ids.empty()) {
    // With neither switch given, the message names the missing switches; otherwise the filters
    // themselves left nothing, and the message names the file that is not written.
    error = !p.completes && !p.incompletes
                ? "aucune interview n'est sélectionnée : donnez le paramètre completes, incompletes ou les deux"
                : "la sélection ne contient aucune interview : rien n'est écrit dans " + p.datafile;
    return false;
  }
  return true;
}

// A run's errors are printed with its summary and fail the verb.
bool Outcome(CBatchContext& c, const SDataMapRun& run, const std::string& summary, std::string& error) {
  // A run that did not complete returns before the summary is printed. A run that completed with
  // errors prints its summary first and then fails: with 3 errors the text starts "3 erreur(s), la
  // première : " and goes on with the run's own error.
  if (!run.ok) {
    error = run.error.empty() ? "l'opération a échoué" : run.error;
    return false;
  }
  c.messages << summary << "\n";
  if (run.errors > 0) {
    error = std::to_string(run.errors) + " erreur(s), la première : " + run.error;
    return false;
  }
  return true;
}

// What a fixed-column file leaves out of the map's questions: the open and
// date questions the options keep out of the map, and the other-specify
// texts, which have no column. Empty when nothing is left out.
std::string LeftOutOfMap(const CDataMap& map) {
  // The counts are taken per map column whose question passes EstQuestion. Two open questions and
  // one other-specify left out give "2 question(s) ouverte(s), 1 question(s) aux réponses autres"
  // after the prefix.
  int opens = 0, dates = 0, others = 0;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    const CDataMapCol& c = map.GetColumn(i);
    const CQuestion& q = *c.question;
    if (!q.EstQuestion()) continue;
    // Dates are tested before open questions, so a question that answers to both is counted once,
    // as a date. The third case looks at exported columns: the closed answer has its column, and
    // only the text beside it is lost.
    if (!c.exported && q.EstDate()) ++dates;
    else if (!c.exported && q.EstOuverte()) ++opens;
    else if (c.exported && q.EstAModalite() && q.m_semiOpen) ++others;
  }
  std::string out;
  auto add = [&](int n, const char* what) {
    if (n > 0) out += (out.empty() ? "" : ", ") + std::to_string(n) + what;
  };
  add(opens, " question(s) ouverte(s)");
  add(dates, " date(s)");
  add(others, " question(s) aux réponses autres");
  return out.empty() ? out : "Non exportées par les options : " + out;
}

// exportfixedlength and exporttriples share the map, the sub-questionnaire and the selection.
bool ExportMappedVerb(CBatchContext& c, bool triples, std::string& error) {
  const CBatchParameters& p = c.params;
  CQuestionnaire& full = *c.opened->Questionnaire();
  CToolsData& data = *c.opened->Data();
  std::vector<std::int32_t> indexes;
  std::set<std::string> shortcuts;
  // The four filters are passed empty, so the question switches of the command line do not narrow
  // this export.
  if (!ExpandQuestionList(full, "", "", "", "", indexes, shortcuts, error)) return false;
  CQuestionnaire sub;
  std::vector<int> back;
  // The chosen questions go with the loops that enclose them into a working questionnaire. The map
  // and subData are both given its address, so sub must stay alive, and in place, until the export
  // has returned.
  full.CreateWorkingSubQuestionnaire(WithEnclosingLoops(full, std::vector<int>(indexes.begin(), indexes.end())), sub,
                                     back);
  sub.PreparerSaisie();
  CDataMap map(&sub, data.GetSurveyPath(), data.GetExchangeFile());
  map.LoadDefinition();
  // Without an exported column and without generate, the verb leaves a message and succeeds, and
  // no file is written. This is decided before datafile is looked at, so an empty datafile goes
  // unreported in that case.
  if (!map.HasFlaggedColumn()) {
    if (!p.generate) {
      c.messages << (triples ? "exporttriples" : "exportfixedlength") << " : le colonnage n'a aucune colonne exportée (donnez generate pour en créer un)\n";
      return true;
    }
    // The columns generated here serve this run: unlike generatedatamap, this path does not call
    // SaveDefinition.
    map.Generate(data);
  }
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  CToolsData subData(&sub, data);
  std::vector<std::int32_t> ids;
  // The selection reads through subData, the same view the export reads, so the ids and the data
  // written come from one source.
  if (!SelectBatchInterviews(c, subData, ids, error)) return false;
  if (triples) {
    STripleSExport how;
    how.format = 1;
    how.language = full.GetDefaultLanguage();
    // One switch sets the encoding of both the metadata and the data file, so the pair cannot
    // differ.
    how.unicodeXml = how.unicodeData = p.unicode;
    // Loop numbering has no batch switch; it comes from the user's profile and is off when the
    // entry is absent.
    how.loopNumeric = platform::profile::GetProfileInt("DataMap", "TripleSExportLoopNumeric", 0) != 0;
    CTripleSTools tools;
    if (!tools.Export(p.datafile, subData, sub, map, ids, how)) {
      error = tools.GetLastError().empty() ? "l'exportation Triple-S a échoué" : tools.GetLastError();
      return false;
    }
    const std::string leftOut = LeftOutOfMap(map);
    return Outcome(c, tools.GetDataRun(), map.GetLastError() + (leftOut.empty() ? "" : "\n" + leftOut), error);
  }
  const std::string leftOut = LeftOutOfMap(map);
  const SDataMapRun run =
      map.ExportFixedLength(subData, p.datafile, false, CDataMapOption::FromSettings(), ids, true);
  // The map's last-error text serves as the summary of a successful run too, so it has to be read
  // after the export. What the options left out follows on its own line, when there is anything to
  // tell.
  return Outcome(c, run, map.GetLastError() + (leftOut.empty() ? "" : "\n" + leftOut), error);
}

bool ExportFixedLengthVerb(CBatchContext& c, std::string& error) { return ExportMappedVerb(c, false, error); }

// Builds the survey of the command line from Triple-S XML metadata and its data.
bool ImportTriplesVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  STripleSImport how;
  how.language = 1036;
  how.systemDkCaptions = p.systemdk;
  how.groupDk = p.groupdk;
  how.inverted = p.inverted;
  how.allowDK = CIniFile().IsTripleSAllowDK();
  CTripleSTools tools;
  // The import is given the survey named on the command line, not an opened one, since it builds
  // that survey.
  const SDataMapRun run = tools.ImportXml(p.datafile, c.survey, how);
  // The importer's messages are copied before the outcome is judged, so they are kept when the
  // import fails.
  for (const std::string& m : tools.GetMessages()) c.messages << "importtriples: " << m << "\n";
  return Outcome(c, run, "Importation terminée : " + std::to_string(run.records) + " interview(s)", error);
}
bool ExportTriplesVerb(CBatchContext& c, std::string& error) { return ExportMappedVerb(c, true, error); }


bool ImportFixedLengthVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  CToolsData& data = *c.opened->Data();
  CDataMap map(c.opened->Questionnaire(), data.GetSurveyPath(), data.GetExchangeFile());
  map.LoadDefinition();
  // As in the export, a map without exported columns ends the verb with a message and success;
  // here no switch can create one.
  if (!map.HasFlaggedColumn()) {
    c.messages << "importfixedlength : le colonnage n'a aucune colonne exportée\n";
    return true;
  }
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  const SDataMapRun run = map.ImportFixedLength(data, p.datafile, CDataMapOption::FromSettings(), true);
  return Outcome(c, run, map.GetLastError(), error);
}

bool ExportDataMapVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  CToolsData& data = *c.opened->Data();
  CQuestionnaire& q = *c.opened->Questionnaire();
  CDataMap map(&q, data.GetSurveyPath(), data.GetExchangeFile());
  map.LoadDefinition();
  // Columns are generated only when none is flagged and generate was given. Without the switch the
  // listing is still written, from the map as loaded, where the fixed-column export would stop.
  if (!map.HasFlaggedColumn() && p.generate) map.Generate(data);
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  if (!map.ExportListing(p.detailed, p.datafile, q.GetCurrentLanguage(), CDataMapOption::FromSettings())) {
    error = map.GetLastError();
    return false;
  }
  return true;
}

bool GenerateDataMapVerb(CBatchContext& c, std::string& error) {
  CToolsData& data = *c.opened->Data();
  CDataMap map(c.opened->Questionnaire(), data.GetSurveyPath(), data.GetExchangeFile());
  map.LoadDefinition();
  // Generation runs whether or not the loaded map already has exported columns; there is no
  // generate switch to ask for here.
  map.Generate(data);
  // The generated map is kept: a verb that changed nothing would serve no one.
  if (!map.SaveDefinition(true)) {
    error = map.GetLastError();
    return false;
  }
  return true;
}

bool ExportDelimitedVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  CQuestionnaire& q = *c.opened->Questionnaire();
  CToolsData& data = *c.opened->Data();
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  CDataMap map(&q, data.GetSurveyPath(), data.GetExchangeFile());
  map.LoadDefinition();
  std::vector<int> chosen;
  // With all four question filters empty, every question is taken. Otherwise the expanded
  // shortcuts are matched against the questionnaire in its own order, so the order typed on the
  // command line does not set the order of chosen.
  if (p.questions.empty() && p.excludequestions.empty() && p.regex.empty() && p.excluderegex.empty()) {
    for (int i = 0; i < q.GetNbreQuestion(); ++i) chosen.push_back(i);
  } else {
    std::vector<std::int32_t> indexes;
    std::set<std::string> shortcuts;
    if (!ExpandQuestionList(q, p.questions, p.excludequestions, p.regex, p.excluderegex, indexes, shortcuts, error))
      return false;
    for (int i = 0; i < q.GetNbreQuestion(); ++i)
      if (shortcuts.count(q.GetQuestion(i).GetShortcut())) chosen.push_back(i);
  }
  const int cells = PrepareDelimitedMap(map, q, chosen, p.semiopen);
  std::vector<std::int32_t> ids;
  if (!SelectBatchInterviews(c, data, ids, error)) return false;
  // This changes the opened questionnaire itself, not a copy, and comes after the interviews have
  // been chosen.
  q.DeleteRoutings();
  SDelimitedExportSettings s;
  s.target = p.datafile;
  s.multipleSeparator = ExpandTabToken(p.sepresponse);
  s.questionSeparator = ExpandTabToken(p.sepquestion);
  s.ids = ids;
  s.alwaysPoint = p.alwayspoint;
  s.repeatSeparator = p.repeatmultipleseparator;
  s.unicode = p.unicode;
  s.header = true;
  // The switch counts from 1 and the engine's mode from 0: 1 gives 0, 3 gives 2, and values
  // outside are held at the ends, so 0 gives 0 and 9 gives 2. The three caption switches below
  // follow the same rule.
  s.closedMode = static_cast<std::int16_t>(std::clamp<std::int32_t>(p.closedtype - 1, 0, 2));
  s.binary = p.multipleasbinary;
  s.semiOpen = p.semiopen;
  s.importNames = false;
  s.questionCaption = static_cast<std::int16_t>(std::clamp<int>(p.questionCaption - 1, 0, 2));
  s.loopCaption = static_cast<std::int16_t>(std::clamp<int>(p.questionCaptionLoop - 1, 0, 2));
  s.responseCaption = static_cast<std::int16_t>(std::clamp<int>(p.questionCaptionResponse - 1, 0, 2));
  s.headerSeparator = p.questionCaptionSeparator;
  s.language = q.GetCurrentLanguage();
  s.silent = true;
  int otherLeftOut = 0;
  const std::int16_t result = ExportDelimitedAscii(data, map, q, cells, s, &error, nullptr, &otherLeftOut);
  // The engine's result becomes the exit code, 0 included; any other value fails the verb with the
  // text the engine put in error.
  c.exitCode = result;
  if (result != 0) return false;
  c.messages << "Exportation terminée : 0 erreur(s) - " << ids.size() << " interview(s)\n";
  if (otherLeftOut > 0) c.messages << otherLeftOut << " réponses autres non exportées (paramètre semiopen)\n";
  return true;
}

bool ImportDataDelimitedVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "le paramètre datafile est vide";
    return false;
  }
  SDelimitedImportSettings s;
  s.source = p.datafile;
  s.questionSeparator = p.sepquestion;
  s.multipleSeparator = p.sepresponse;
  s.captionsOnFirstLine = true;
  s.importLinesWithErrors = true;
  // Here the switch is used without the shift by one of the export: 0 to 3 pass unchanged and 9
  // becomes 3.
  s.closedRule = static_cast<std::int16_t>(std::clamp<std::int32_t>(p.closedtype, 0, 3));
  s.alwaysPoint = p.alwayspoint;
  s.silent = true;
  const SDelimitedImportResult r = ImportDelimitedIntoSurvey(*c.opened->Data(), s);
  if (!r.ok) {
    error = r.message;
    return false;
  }
  c.messages << r.message << "\n";
  // Errors in the lines fail the verb only once the import has run, so the summary is already
  // printed and the error text gives their number and the report's path.
  if (r.errors > 0) {
    error = ToolsText(64300, {std::to_string(r.errors), r.reportPath});
    return false;
  }
  return true;
}

}  // namespace

// Assigning by verb replaces an entry already present, so the last registration of a verb is the
// one that runs.
void AddDataMapVerbs(CBatchOperations& ops) {
  ops.verbs[kVerbExportFixedLength] = ExportFixedLengthVerb;
  ops.verbs[kVerbImportFixedLength] = ImportFixedLengthVerb;
  ops.verbs[kVerbExportDataMap] = ExportDataMapVerb;
  ops.verbs[kVerbGenerateDataMap] = GenerateDataMapVerb;
  ops.verbs[kVerbExportDelimited] = ExportDelimitedVerb;
  ops.verbs[kVerbImportDataDelimited] = ImportDataDelimitedVerb;
  ops.verbs[kVerbExportTriples] = ExportTriplesVerb;
  ops.verbs[kVerbImportTriples] = ImportTriplesVerb;
}

}  // namespace nuvratools
