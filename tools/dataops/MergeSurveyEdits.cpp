// The survey's edits run over its stored interviews: each interview the
// edit routings change is written back, in one transaction on a survey
// file, with a report beside the survey.
#include <filesystem>
#include <map>
#include <set>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/files/Files.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/shell/Progress.h"

namespace nuvratools {
namespace {

// Strips spaces only, at both ends; tabs stay. A text of nothing but spaces has no first position
// and gives an empty string.
std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// Makes a working questionnaire with every question in its place and adds copies of those filters
// that are marked as edits, so source is not changed. PreparerSaisie comes after the filters are
// in, and before RunEdits creates interviews on it.
bool CMergeSurvey::BuildEditQuestionnaire(const CQuestionnaire& source, CQuestionnaire& work) {
  std::vector<int> all(static_cast<std::size_t>(source.GetNbreQuestion()));
  for (int i = 0; i < source.GetNbreQuestion(); ++i) all[static_cast<std::size_t>(i)] = i;
  std::vector<int> unused;
  if (!source.CreateWorkingSubQuestionnaire(all, work, unused)) return false;
  for (int f = 0; f < source.GetNbreFiltre(); ++f)
    if (source.GetFiltre(f).m_edits) work.AddFiltre(std::make_unique<CFiltre>(source.GetFiltre(f)));
  work.PreparerSaisie();
  return true;
}

// Gathers the tables that WriteMasque has to write for the changed questions, so that a small edit
// needn't rewrite the whole interview. A table missing here would leave the stored answer as it
// was.
CResponseTableList CMergeSurvey::EditedTables(const CQuestionnaire& q,
                                              const std::set<int>& changed) {
  CResponseTableList tables;
  for (const int i : changed) {
    const CQuestion& question = q.GetQuestion(i);
    if (question.EstBoucle()) {
      if (question.GetTypeQuestion() != nuv::kLoopTable) tables.Add(question.m_responseTable);
      // A change to a loop can touch the answers inside it, so all its inner questions are
      // included. They stand right after the loop: a loop at 4 with 3 questions inside covers 5 to
      // 7.
      const int inside = q.DonnerNbreSousQuestion(i);
      for (int k = i + 1; k <= i + inside && k < q.GetNbreQuestion(); ++k)
        tables.Add(q.GetQuestion(k).m_responseTable);
    } else {
      tables.Add(question.m_responseTable);
    }
    // For a question inside loops, the level tables of the loops around it are added too.
    CListe loops;
    if (q.IsQuestionInLoop(i, loops))
      for (const int l : loops) tables.Add(q.GetQuestion(l).m_levelTable);
  }
  return tables;
}

// Reads each interview, runs the edit filters on it and writes it back if an answer really
// changed. An interview that can't be read or written is noted in the report and the run goes on,
// while a failure of the store as a whole ends it.
bool CMergeSurvey::RunEdits(const CToolsData& source, int maximum, SEditRun& run) {
  run = SEditRun{};
  CQuestionnaire work;
  if (!BuildEditQuestionnaire(*source.GetQuestionnaire(), work)) return Fail(work.GetLastError());
  std::string error;
  // An inverted folder is edited on a copy swapped in at the end.
  dataops::CInvertedSwap swap;
  // store only points to the structure in use, which belongs either to swap or to owned. Both are
  // declared before the transaction and so outlive it.
  std::unique_ptr<CDBStructureVirtual> owned;
  CDBStructureVirtual* store = nullptr;
  const bool inverted = source.GetSourceType() == CToolsData::inverted;
  if (inverted) {
    if (!swap.Begin(source, error)) return Fail(error);
    store = &swap.Store();
  } else {
    owned = source.CreateStructure(&error);
    if (!owned) return Fail(error);
    if (!owned->Open(false) || (source.GetSourceType() == CToolsData::questionnaireFile &&
                                !owned->VerifyResponseStructure(work)))
      return Fail(owned->GetLastError());
    store = owned.get();
  }
  run.reportPath =
      (std::filesystem::path(source.GetSurveyPath()).parent_path() / "EditReport.txt").string();
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store->GetInterviewIds(ids, seeds, agents, completed))
    return Fail("Pas d'interview dans le fichier source");
  // A negative maximum means no limit, while 0 selects nothing. With 500 ids and a maximum of 100,
  // the first 100 are processed.
  if (maximum >= 0 && ids.size() > static_cast<std::size_t>(maximum))
    ids.resize(static_cast<std::size_t>(maximum));
  std::map<std::int32_t, std::string> names;
  // Agent names come only from a store that is a CDBStructure; with other kinds the map stays
  // empty and each interview gets an empty name.
  if (auto* file = dynamic_cast<CDBStructure*>(store)) {
    std::vector<std::int32_t> agentIds;
    std::vector<std::string> first, second;
    if (file->GetAgentList(agentIds, first, second))
      for (std::size_t i = 0; i < agentIds.size() && i < first.size(); ++i)
        names[agentIds[i]] =
            Trimmed(first[i] + (i < second.size() && !second[i].empty() ? " " + second[i] : ""));
  }
  dataops::COuterTransaction transaction(*store);
  if (m_progress) {
    m_progress->SetText("Exécution des edits");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  std::string report;
  auto line = [&](std::size_t p, std::int32_t id, const std::string& why) {
    report += "Interview " + std::to_string(p + 1) + " id " + std::to_string(id) + ": erreur '" +
              why + "'\r\n";
    ++run.errors;
  };
  run.read = static_cast<int>(ids.size());
  for (std::size_t p = 0; p < ids.size(); ++p) {
    CMasqueSaisie m(&work);
    if (!store->ReadMasque(m, ids[p], false)) {
      line(p, ids[p], store->GetLastError());
      continue;
    }
    const auto name = names.find(m.GetAgentId());
    m.SetAgentName(name == names.end() ? std::string() : name->second);
    // Taken after the agent name is set and before the filters run, so that a later difference can
    // only come from the edits.
    const CMasqueSaisie before(m);
    // The number of slots is fixed before the filters run, so the loop below keeps its bounds even
    // if they change it.
    const int responses = m.GetNbreReponse();
    m.IntegrerFiltre(-1, true, 3, false);
    for (int i = 0; i < responses; ++i) m.IntegrerFiltre(i, true, 3, false);
    if (m.IsModified()) {
      std::set<int> changed;
      // Slots are compared by position within the shorter of the two interviews, and several
      // changed slots of one question count once.
      for (int i = 0; i < responses && i < before.GetNbreReponse(); ++i)
        if (m.GetReponse(i) != before.GetReponse(i) && m.GetReponse(i).GetQuestionIndex() >= 0)
          changed.insert(m.GetReponse(i).GetQuestionIndex());
      // A flag raised without an answer that differs writes nothing.
      if (changed.empty()) {
        // The jump passes over the progress code at the foot of the loop, so the bar is moved
        // here.
        if (m_progress) m_progress->SetPos(static_cast<int>(p) + 1);
        continue;
      }
      const CResponseTableList tables = EditedTables(work, changed);
      // Counted before the write, so that even a write that fails leads to ResetInvertedDB below.
      ++run.rewritten;
      std::int32_t id = ids[p];
      // The interview goes back under its own id. An inverted store gets no list of tables.
      if (!store->WriteMasque(work, m, id, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true,
                              inverted ? nullptr : &tables))
        line(p, ids[p], store->GetLastError());
    }
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(p) + 1);
      if (m_progress->IsCancelRequested()) {
        run.cancelled = true;
        break;
      }
    }
    if (p % 10 != 0) PumpMessages();
  }
  // Whatever is or is not kept, the column-wise copy may no longer match;
  // dropped before the commit, so that a kill after it leaves none stale.
  if (run.rewritten > 0 && !inverted) source.ResetInvertedDB();
  // The order matters: a cancelled run commits nothing, and an inverted copy is swapped in only
  // after its transaction has gone through.
  const bool committed =
      !run.cancelled && transaction.Commit(error) && (!inverted || swap.Commit(error));
  if (run.cancelled) return Fail("Edits annulés.");
  if (!committed) return Fail(error);
  run.summary = "Edits terminés\nInterview(s) lu(s) " + std::to_string(run.read) +
                "\nInterview(s) modifié(s) " + std::to_string(run.rewritten) + "\nErreur(s) " +
                std::to_string(run.errors);
  std::string text = run.summary;
  // The summary keeps plain line feeds and only the file's text is converted. Going on by 2 steps
  // past the pair just put in: in "a\nb" the break at 1 becomes two characters and the search
  // resumes at 3. By less it would find the same line feed again and never end.
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.replace(at, 1, "\r\n");
  // The edits are already committed at this point, so a report that can't be written gives a
  // message and a flag but does not turn the run into a failure.
  if (!platform::files::WriteFileAtomic(run.reportPath, report + text, &error)) {
    run.reportWritten = false;
    m_messages.assign(1, "Ne peut pas créer le fichier " + run.reportPath);
  } else {
    run.reportWritten = true;
  }
  return true;
}

}  // namespace nuvratools
