// The interviews of another survey copied in through a match of the two
// questionnaires, with new ids or their own, optionally taken out of the
// source once the target holds them.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace nuvratools {

namespace {

// Copies chosen interviews from one survey into another and can then delete them from the source.
// MergeInterviews matches the two questionnaires, opens both stores, maps other-specify texts and
// interviewers into the target file, then rebuilds each interview against the target questionnaire
// and writes it. CheckSuperposable guards the match by position, and its messages are built by
// Pair, which needs two "%s" in the pattern and looks for the second one after the first inserted
// text, so a "%s" inside a shortcut stays as it is. The target is committed before any source
// interview is deleted.
std::string Pair(const char* pattern, const std::string& a, const std::string& b) {
  std::string out(pattern);
  const std::size_t first = out.find("%s");
  out.replace(first, 2, a);
  const std::size_t second = out.find("%s", first + a.size());
  out.replace(second, 2, b);
  return out;
}

}  // namespace

// Returns an empty text when the questionnaires fit position by position, otherwise a message
// about the first difference found.
std::string CMergeSurvey::CheckSuperposable(const CQuestionnaire& target, const CQuestionnaire& source) {
  if (target.GetNbreQuestion() != source.GetNbreQuestion())
    return "Les deux enquêtes n'ont pas le même nombre de questions";
  for (int i = 0; i < target.GetNbreQuestion(); ++i) {
    const CQuestion& t = target.GetQuestion(i);
    const CQuestion& s = source.GetQuestion(i);
    // For chapters only the element type has to agree; the question type is not compared.
    if (t.GetTypeElement() != s.GetTypeElement() ||
        (t.GetTypeElement() != nuv::kElementChapter && t.GetTypeQuestion() != s.GetTypeQuestion()))
      return Pair("Les questions '%s' et '%s' n'ont pas le même type", t.GetShortcut(), s.GetShortcut());
    if (t.EstAModalite()) {
      if (t.GetNbreModaliteIncludingLinkedQuestions() != s.GetNbreModaliteIncludingLinkedQuestions())
        return Pair("Les questions '%s' et '%s' n'ont pas le même nombre de réponses", t.GetShortcut(), s.GetShortcut());
      if (t.GetNbMaxReponse() != s.GetNbMaxReponse())
        return Pair("Les questions '%s' et '%s' n'ont pas le même maximum de réponses possibles", t.GetShortcut(),
                    s.GetShortcut());
    }
    CListe tl, sl;
    // The lists hold question positions, so equal lists mean that both questions sit in loops at
    // the same places.
    target.IsQuestionInLoop(i, tl);
    source.IsQuestionInLoop(i, sl);
    if (tl != sl)
      return Pair("Les questions '%s' et '%s' ne sont pas dans la même boucle!", t.GetShortcut(), s.GetShortcut());
  }
  return {};
}

// matchMode 0 matches by position, 1 by shortcut and 2 by id. idMode 1 keeps the source ids.
// summary stays empty unless the whole import succeeds.
bool CMergeSurvey::MergeInterviews(const CToolsData& target, const CToolsData& source,
                                   const std::vector<std::int32_t>& ids, int matchMode, int idMode,
                                   bool deleteAfterCopy, std::string& summary) {
  m_messages.clear();
  summary.clear();
  if (matchMode < 0 || matchMode > 2) return Fail("Type de fusion inconnu");
  if (ids.empty()) return Fail("Aucune interview n'a été sélectionée !");
  const bool inverted = target.GetSourceType() == CToolsData::inverted;
  if (target.GetSourceType() != CToolsData::questionnaireFile && !inverted)
    return Fail("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  CQuestionnaire& tq = *target.GetQuestionnaire();
  CQuestionnaire& sq = *source.GetQuestionnaire();
  if (matchMode == 0)
    if (const std::string why = CheckSuperposable(tq, sq); !why.empty()) return Fail(why);
  QuestionnaireMatch match;
  if (matchMode == 0) MatchQuestionsByPosition(sq, tq, match);
  else if (matchMode == 1) MatchQuestionsByShortcut(sq, tq, match);
  else MatchQuestionsById(sq, tq, match);
  std::string report;
  WriteMatchReport(report, sq, match.sourceToTarget, match.sourceResponses, "Source", source.GetSurveyPath());
  WriteMatchReport(report, tq, match.targetToSource, match.targetResponses, "But", target.GetSurveyPath());

  std::string why;
  auto sourceStore = source.CreateStructure(&why);
  // The source is opened with false only when interviews will be deleted from it, the same value
  // the target file gets below for writing.
  if (!sourceStore || !sourceStore->Open(!deleteAfterCopy)) return Fail(sourceStore ? sourceStore->GetLastError() : why);
  // Other-specify texts and interviewers go into the survey file; the
  // interviews into it or into a copy of the inverted folder swapped in
  // before the file commits.
  CDBStructure file(target.GetSurveyPath());
  // The file is opened even for an inverted target, but its response structure is checked only
  // when the interviews go into it.
  if (!file.Open(false) || (!inverted && !file.VerifyResponseStructure(tq))) return Fail(file.GetLastError());
  dataops::CInvertedSwap swap;
  std::string error;
  if (inverted && !swap.Begin(target, error)) return Fail(error);
  CDBStructureVirtual& interviews = inverted ? static_cast<CDBStructureVirtual&>(swap.Store()) : file;
  std::vector<std::int32_t> present;
  if (!interviews.GetInterviewIds(present)) return Fail(interviews.GetLastError());
  // Clashes are looked for before anything is written, so keeping ids is refused as a whole. The
  // message names at most ten ids and ends the list with "..." at the tenth.
  if (idMode == 1) {
    const std::unordered_set<std::int32_t> taken(present.begin(), present.end());
    std::string list;
    int listed = 0;
    for (const std::int32_t id : ids) {
      if (!taken.count(id)) continue;
      list += (listed ? ", " : "") + std::to_string(id);
      if (++listed == 10) {
        list += ", ...";
        break;
      }
    }
    if (listed > 0)
      return Fail("Ne peut pas importer tout en préservant les IDs! Certaines IDs (" + list +
                  ") sont déjà présentes dans le questionnaire cible!");
  }
  // Opened before the other-specify mapping and the interviewer mapping because both are given the
  // file to add to.
  dataops::COuterTransaction transaction(file);
  SemiOpenMap semiOpen;
  if (!MapSemiOpenResponses(sq, tq, match.sourceToTarget, file, semiOpen)) return false;
  // Interviewers by first name and name, when both sides are survey files.
  auto* sourceFile = dynamic_cast<CDBStructure*>(sourceStore.get());
  std::vector<std::int32_t> tIds, sIds;
  std::vector<std::string> tFirst, tNames, sFirst, sNames;
  const bool agents = sourceFile && source.GetSourceType() == CToolsData::questionnaireFile &&
                      file.GetAgentList(tIds, tFirst, tNames) && sourceFile->GetAgentList(sIds, sFirst, sNames);
  std::map<std::int32_t, std::int32_t> agentMap;
  // Finds the target interviewer for a source id: first in the cache, then by equal first name and
  // name, and last by adding a new one. It returns false for an id the source does not list.
  const auto mapAgent = [&](std::int32_t from, std::int32_t& to) {
    if (const auto hit = agentMap.find(from); hit != agentMap.end()) {
      to = hit->second;
      return true;
    }
    const auto at = std::find(sIds.begin(), sIds.end(), from);
    if (at == sIds.end()) return false;
    const std::size_t i = static_cast<std::size_t>(at - sIds.begin());
    // The assignment runs before the comma, so the pair is cached and true is returned. Source id
    // 7 with the names of target id 3 stores 3 under 7.
    for (std::size_t k = 0; k < tIds.size(); ++k)
      if (tFirst[k] == sFirst[i] && tNames[k] == sNames[i]) return agentMap[from] = to = tIds[k], true;
    std::int32_t added = 0;
    if (!file.AddAgent(added, sNames[i], sFirst[i])) return agentMap[from] = to = 0, false;
    // The three target lists are parallel and must grow together; a later source interviewer with
    // the same names then finds this entry instead of adding another.
    tIds.push_back(added);
    tFirst.push_back(sFirst[i]);
    tNames.push_back(sNames[i]);
    return agentMap[from] = to = added, true;
  };
  if (m_progress) {
    m_progress->SetText("Importation des données");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  const std::string reportPath = platform::files::FolderOf(target.GetSurveyPath()) + "ImportReport.txt";
  // Adds the error to the match report and writes it out, so the report tells where the import
  // stopped.
  const auto stop = [&](const std::string& text) {
    report += text + "\r\n";
    platform::files::WriteFileAtomic(reportPath, report);
    return Fail(text);
  };
  int done = 0;
  for (std::size_t n = 0; n < ids.size(); ++n) {
    CMasqueSaisie s(&sq);
    if (!sourceStore->ReadMasque(s, ids[n], false))
      return stop("Interview " + std::to_string(n + 1) + ": " + sourceStore->GetLastError());
    CMasqueSaisie t(&tq);
    // The new interview takes the source's seed, and the same seed is passed to WriteMasque below.
    t.Creer(s.GetSeed(), 0, false);
    std::int32_t agent = s.GetAgentId();
    // An interviewer that cannot be mapped is replaced by the one the newly created interview has.
    if (agents && !mapAgent(s.GetAgentId(), agent)) agent = t.GetAgentId();
    t.SetAgentId(agent);
    t.SetIPAddress(s.GetIPAddress());
    t.SetStartTime(s.GetStartTime());
    t.SetEndTime(s.GetEndTime());
    t.SetCompleted(s.IsCompleted());
    t.SetGUID(s.GetGUID());
    t.SetLanguage(s.GetLanguage());
    t.SetCallId(s.GetCallId());
    CopyMatchedAnswers(s, sq, t, tq, match, semiOpen);
    // For any idMode but 1 the store is given -1 in place of an id.
    std::int32_t id = idMode == 1 ? ids[n] : -1;
    if (!interviews.WriteMasque(tq, t, id, s.GetSeed(), agent, s.IsCompleted(), true))
      return stop("Interview no" + std::to_string(n + 1) + ": erreur lors de l'écriture dans la base :'" +
                  interviews.GetLastError() + "'");
    ++done;
    if (m_progress) {
      m_progress->SetPos(done);
      // Cancelling returns before either commit and leaves the report unwritten.
      if (m_progress->IsCancelRequested()) return Fail("Importation annulée.");
    }
    if (n % 20 == 0) PumpMessages();
  }
  // A failed swap short-circuits the test, so the file transaction is then not committed.
  if ((inverted && !swap.Commit(error)) || !transaction.Commit(error)) return stop(error);
  // The survey file has gained interviews, so the inverted database belonging to it is reset. An
  // inverted target has just been replaced itself.
  if (!inverted) target.ResetInvertedDB();
  // The source loses its copies only now that the target holds them, all
  // in one transaction: a kill in between leaves them in both.
  if (deleteAfterCopy) {
    dataops::COuterTransaction sourceTransaction(*sourceStore);
    for (std::size_t n = 0; n < ids.size(); ++n)
      if (!sourceStore->DeleteInterview(ids[n], sq))
        return stop("Interview " + std::to_string(n + 1) + ": " + sourceStore->GetLastError() +
                    " (les interviews importées restent aussi dans la source)");
    if (!sourceTransaction.Commit(error)) return stop(error + " (les interviews importées restent aussi dans la source)");
    if (source.GetSourceType() == CToolsData::questionnaireFile) source.ResetInvertedDB();
  }
  // The error count is fixed at 0 because any failed interview has already ended the import.
  summary = "Importation terminée. " + std::to_string(done) + " interview(s) - 0 erreur(s)";
  report += summary;
  // The interviews are already committed here, so a report that cannot be written is only a
  // message and not a failure.
  if (!platform::files::WriteFileAtomic(reportPath, report)) m_messages.push_back("Ne peut pas créer le fichier " + reportPath);
  return true;
}

}  // namespace nuvratools
