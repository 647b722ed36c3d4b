// The page's difference commands: moving between the rows with
// differences, rebuilding them, and fixing them all through the fix-all
// dialog as one undoable group.
#include <wx/utils.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "campaign/commands/CommandHistory.h"
#include "campaign/commands/MetaCommands.h"
#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CaptionLibrary.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/shell/ReconciliationDialogs.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace tide {

// TideGuid.h clashes with the source reader in this file as well.
bool CreateGuid(nuvra_wave::SGuid& guid);

bool CreateGuid(nuvra_wave::SGuid& guid);

// Differences are kept per question and volume, so the row's key alone is not enough; the volume
// ID is the item data of column 9. If question 15 stands on two rows, for volumes 2 and 3, and
// only the pair {15, 2} is recorded, only the first row reports a difference. Fixed rows, rows
// past the end and rows without a positive key report none.
bool CRightReconciliationPage::RowHasDiffs(int row) {
  if (row < CWaveGridCtrl::kFixedRows || row >= m_questionGrid->GetRowCount()) return false;
  const long key = m_questionRows.GetKeyOfRow(row);
  if (key <= 0) return false;
  const CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  if (!entry) return false;
  const auto volumeID = static_cast<std::int32_t>(m_questionGrid->GetItemData(row, 9));
  return entry->questionDiffs.count({static_cast<std::int32_t>(key), volumeID}) != 0;
}

// Searches strictly after the given row and returns -1 at the end, without wrapping round. A row
// of -1 or one within the fixed rows is raised to the first data row.
int CRightReconciliationPage::FindNextDiffRow(int row) {
  for (int r = std::max(row + 1, CWaveGridCtrl::kFixedRows); r < m_questionGrid->GetRowCount(); ++r)
    if (RowHasDiffs(r)) return r;
  return -1;
}

// The mirror image: searches strictly before the given row. In a grid of 10 rows, a start of 10 or
// 25 is cut to 10 and the search begins at row 9.
int CRightReconciliationPage::FindPreviousDiffRow(int row) {
  for (int r = std::min(row, m_questionGrid->GetRowCount()) - 1; r >= CWaveGridCtrl::kFixedRows; --r)
    if (RowHasDiffs(r)) return r;
  return -1;
}

int CRightReconciliationPage::FindFirstDiffRow() {
  // The search skips the row it is given, so it gets the one just before the first data row;
  // otherwise a difference in that first row would be missed.
  return FindNextDiffRow(CWaveGridCtrl::kFixedRows - 1);
}

int CRightReconciliationPage::FindLastDiffRow() {
  // The row count is one past the last row, so the last row is included in the search.
  return FindPreviousDiffRow(m_questionGrid->GetRowCount());
}

// The navigation entries need a focus cell, and each is enabled by running the same search as the
// command itself, so an enabled entry has a row to go to. Fixing all does not depend on the focus,
// only on recorded question differences.
bool CRightReconciliationPage::IsDiffCommandEnabled(unsigned id) {
  const int focusRow = m_questionGrid->GetFocusRow();
  const bool focus = focusRow >= 0 && m_questionGrid->GetFocusColumn() >= 0;
  switch (id) {
    case ID_NEXT_DIFFERENCE: return focus && FindNextDiffRow(focusRow) != -1;
    case ID_PREVIOUS_DIFFERENCE: return focus && FindPreviousDiffRow(focusRow) != -1;
    case ID_FIRST_DIFFERENCE: return focus && FindFirstDiffRow() != -1;
    case ID_LAST_DIFFERENCE: return focus && FindLastDiffRow() != -1;
    case ID_FIX_ALL_DIFFERENCES: {
      const CampaignDiffsWaveEntry* entry = GetWaveDiffs();
      return entry && !entry->questionDiffs.empty();
    }
    default: return false;
  }
}

// False means either that the ID is not a navigation command or that no row was found; the focus
// is untouched in both cases.
bool CRightReconciliationPage::RunDiffNavigation(unsigned id) {
  const int focusRow = m_questionGrid->GetFocusRow();
  int row = -1;
  switch (id) {
    case ID_NEXT_DIFFERENCE: row = FindNextDiffRow(focusRow); break;
    case ID_PREVIOUS_DIFFERENCE: row = FindPreviousDiffRow(focusRow); break;
    case ID_FIRST_DIFFERENCE: row = FindFirstDiffRow(); break;
    case ID_LAST_DIFFERENCE: row = FindLastDiffRow(); break;
    default: return false;
  }
  if (row == -1) return false;
  // The focus column stays; a grid without one starts at the shortcut.
  const int column = m_questionGrid->GetFocusColumn() >= 0 ? m_questionGrid->GetFocusColumn() : 4;
  m_questionGrid->GoToCell(row, column);
  return true;
}

void CRightReconciliationPage::RebuildDifferences() {
  // The flag is set before the reload so that the reload finds it. Without an entry there is
  // nothing to mark, and the page is simply loaded again.
  if (CampaignDiffsWaveEntry* entry = GetWaveDiffs()) entry->needsFullPass = true;
  LoadWave(m_waveId);
}

// Brackets the dialog's work between two placeholder commands that carry one GUID. The dialog gets
// the same GUID for the commands it runs, so opening, fixes and closing form a single group.
// Returns true only if something was run after the opening placeholder.
bool CRightReconciliationPage::OnFixAll(IFixAllDialog& dialog) {
  nuvra_wave::SGuid group;
  if (!CreateGuid(group)) return false;
  auto opening = std::make_unique<CCmdPlaceHolder>(IDS_FIX_ALL_DIFFERENCES, group);
  // Kept only to be compared with the top of the undo list later. Execute takes ownership in the
  // next step, so this pointer is never dereferenced.
  const CCmdVirtual* openingCommand = opening.get();
  if (!Execute(std::move(opening))) return false;

  // Counts of differences per question and volume, and per response, taken before the dialog
  // opens. They have to be copies, because the fixes may change the entry they are counted from.
  std::map<QuestionDiffKey, int> questionCounts;
  std::map<std::int32_t, int> responseCounts;
  if (const CampaignDiffsWaveEntry* entry = GetWaveDiffs()) {
    for (const auto& [key, diff] : entry->questionDiffs) ++questionCounts[key];
    for (const auto& [id, diff] : entry->modalityDiffs) ++responseCounts[id];
    dialog.SetWaveDiffs(m_waveId, *entry);
  }

  m_core.EnterModalState();
  dialog.DoModal(group);
  m_core.LeaveModalState();

  // Nothing ran after the opening placeholder: take it out again. The
  // counts alone cannot tell, a fix may leave them as they were.
  if (m_core.History().GetLastUndoCommand() == openingCommand) {
    m_core.DropLastUndoEntry();
    return false;
  }

  // With no entry, or a cache of another type, the invalidation is skipped, but the group is still
  // closed below.
  auto* cache = dynamic_cast<CWaveDiffsCache*>(m_core.GetDiffsCache());
  if (CampaignDiffsWaveEntry* entry = GetWaveDiffs(); entry && cache) {
    std::map<QuestionDiffKey, int> nowQuestions;
    std::map<std::int32_t, int> nowResponses;
    for (const auto& [key, diff] : entry->questionDiffs) ++nowQuestions[key];
    for (const auto& [id, diff] : entry->modalityDiffs) ++nowResponses[id];
    // Only questions whose count changed are invalidated. A pair that went from 3 differences to 1
    // is, one that stays at 2 is not, and a pair that is new counts as changed because the lookup
    // in the old map yields 0.
    for (const auto& [key, count] : nowQuestions)
      if (questionCounts[key] != count) cache->InvalidateItem(0, key.first);
    // A changed response invalidates the question it belongs to. One that the campaign no longer
    // finds is passed over, since its question cannot be read.
    for (const auto& [id, count] : nowResponses)
      if (responseCounts[id] != count)
        if (const nuvra_wave::CModality* response = m_core.GetCampaign()->FindModality(id))
          cache->InvalidateItem(0, response->QuestionID);
  }
  // The closing half of the bracket, with the same GUID as the opening placeholder.
  Execute(std::make_unique<CCmdPlaceHolder>(IDS_FIX_ALL_DIFFERENCES, group));
  return true;
}

// Merges responses that the caption libraries treat as the same. Within a question, the response
// with a group's base caption is kept and those with the group's other captions are removed as its
// duplicates. If the base is "Yes" and the group also has "Yeah", a question with both keeps
// "Yes". All merges lie between two placeholders of one group.
bool CRightReconciliationPage::OnApplyCaptionLibraries(ICaptionLibraryDialog& dialog) {
  m_core.EnterModalState();
  const int answer = dialog.DoModal(1);
  m_core.LeaveModalState();
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  // The wave is looked up after the dialog has closed, by ID, and a wave that is not found ends
  // the command just as a cancelled dialog does.
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  if (answer != kDialogOk || !wave) return false;
  nuvra_wave::SGuid group;
  if (!CreateGuid(group)) return false;
  if (!Execute(std::make_unique<CCmdPlaceHolder>(IDS_APPLY_CAPTION_LIBRARIES, group))) return false;

  const std::int32_t language = campaign->CurrentLanguageID;
  // Copied first: the commands below may change the list.
  std::vector<nuvra_wave::CQuestion*> questions;
  for (const auto& question : campaign->Questions) questions.push_back(question.get());
  for (nuvra_wave::CQuestion* question : questions) {
    if (question->QuestionID == 1 || question->IsDeleted || !QuestionHasResponses(*question)) continue;
    // Becomes the first volume of this wave in which the question is matched. It stays null when
    // there is none, and is passed on as null to the merge check and the command.
    nuvra_wave::CVolume* volume = nullptr;
    for (const auto& candidate : wave->Volumes)
      if (candidate->FindQuestionMatchingAt(question->QuestionID, candidate->VolumeID)) {
        volume = candidate.get();
        break;
      }
    for (const auto& library : m_core.CaptionLibrary().Libraries) {
      for (const nuvra_wave::CCaptionGroup* captions : library->Groups) {
        const nuvra_wave::CCaption* base = captions ? captions->GetBaseCaption() : nullptr;
        // A caption in state 0 takes no part. For the base caption this rules out the whole group,
        // as there is then nothing to merge into; for any other caption, the check below skips
        // just that one.
        if (!base || library->GetCaptionState(base) == 0) continue;
        nuvra_wave::CModality* kept = question->FindModalityByCaption(base->Text, language);
        // Without a response for the base caption the group is left alone, even if the question
        // has responses for two of its other captions.
        if (!kept) continue;
        for (const auto& caption : captions->Captions) {
          if (caption.get() == base || library->GetCaptionState(caption.get()) == 0) continue;
          nuvra_wave::CModality* duplicate = question->FindModalityByCaption(caption->Text, language);
          // Two captions of a group can lead to the same response, which must not be merged into
          // itself.
          if (!duplicate || duplicate == kept) continue;
          // A deleted response still counts in waves before its deletion. If it was deleted in
          // wave 5, it can be merged while the page shows wave 3, but is skipped when the page
          // shows wave 5 or a later one.
          if (duplicate->IsDeleted && !campaign->IsWaveBefore(m_waveId, duplicate->DeletionWaveID))
            continue;
          if (!CanMergeModalities(*campaign, volume, kept->ModalityID, duplicate->ModalityID)) continue;
          std::unique_ptr<CCmdVirtual> command = std::make_unique<CCmdRemoveDuplicateModality>(
              campaign, wave, volume, question, kept, duplicate);
          // Set on each command before it runs, so the merges belong to the group opened by the
          // placeholder.
          command->groupGuid = group;
          // A refused one is dropped and the walk goes on.
          std::unique_ptr<CPostExecuteDelegatesBase> none;
          // Goes straight to the core with no callbacks, bypassing the page's own Execute, so the
          // page does not refresh after each merge. The single LoadWave at the end does it for
          // all.
          m_core.ExecuteCommand(command, none, nullptr, m_core.CaptureViewSelection());
        }
      }
    }
  }
  Execute(std::make_unique<CCmdPlaceHolder>(IDS_APPLY_CAPTION_LIBRARIES, group));
  // The merges may reach any question, so the cache is invalidated as a whole from wave 0 on and
  // not item by item as in OnFixAll. It has to happen before the reload, which would otherwise
  // show differences recorded before the merges.
  if (auto* cache = dynamic_cast<CWaveDiffsCache*>(m_core.GetDiffsCache())) cache->InvalidateFromWave(0);
  LoadWave(m_waveId);
  return true;
}

}  // namespace tide

// ---- The difference dialogs ----

namespace tide {

namespace {

// A caption difference carries its own language, which may not be the campaign's current one. Any
// other kind of difference gets the fallback, as does a null pointer.
std::int32_t CaptionLanguage(const std::shared_ptr<CDiffInfo>& diff, std::int32_t fallback) {
  const auto* caption = dynamic_cast<const CCaptionDiffInfo*>(diff.get());
  return caption ? caption->LanguageID : fallback;
}

// Accepts the text only if all of it is one number that fits: "12" gives 12, while an empty text,
// " 12", "12a" and a number too large for 32 bits fail. With "12a" the value 12 has already been
// written to id, so callers must go by the result and not by id.
bool ParseSourceID(const std::string& text, std::int32_t& id) {
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, id);
  return error == std::errc() && last == end;
}

}  // namespace

namespace {

// A member's own callback: only the new item's ID is kept; the composite's
// callback refreshes the page.
std::unique_ptr<CPostExecuteDelegatesBase> RecordNewItem(long& questionID, long& responseID) {
  // Holds references to the two IDs passed in, here members of the page, so the delegate must not
  // outlive the page. The cast finds out which kind of item was created and leaves the other ID
  // alone.
  DelegateFn record = [&questionID, &responseID](CallBackInfoPtr info) {
    if (auto* question = dynamic_cast<CCallBackInfoNewQuestion*>(info.get()); question && question->question)
      questionID = question->question->QuestionID;
    if (auto* response = dynamic_cast<CCallBackInfoNewModality*>(info.get()); response && response->response)
      responseID = response->response->ModalityID;
  };
  // The same function is given for all three callbacks, so none of them does more than note an ID.
  return std::make_unique<CPostExecuteDelegates>(record, record, record);
}

}  // namespace

// The source question leaves the campaign question and becomes a new one,
// matched and re-matched; all three steps share one group, so a failure
// takes back what ran before it.
bool CRightReconciliationPage::SplitIntoNewQuestion(nuvra_wave::CQuestion& question,
                                                    ::CQuestion& source,
                                                    nuvra_wave::CVolume& volume) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!campaign || !m_factory.createQuestionMatching || !m_factory.rematchQuestion ||
      !m_factory.rematchModality)
    return false;
  nuvra_wave::SGuid group{};
  CreateGuid(group);
  // Copied before the first composite runs, because the source question is looked up again by this
  // ID afterwards.
  const std::int32_t sourceID = source.GetCodeQuestion();
  auto first = std::make_unique<CMetaCmd>(IDS_NEW_QUESTION_FROM_SOURCE);
  // The break is added before the creation, so the source question is already free of the old
  // campaign question when the new one is made from it.
  first->AddCommand(
      std::make_unique<CCmdDeepBreakQuesMatching>(campaign, &question, &source, volume.VolumeID));
  first->AddCommand(std::make_unique<CCmdNewQuestion>(campaign, &volume, &source),
                    RecordNewItem(m_lastQuestionId, m_lastResponseId));
  first->groupGuid = group;
  // Reset so that the lookup below cannot find a question from an earlier creation; RecordNewItem
  // fills it in while the composite runs.
  m_lastQuestionId = 0;
  if (!Execute(std::move(first))) return false;
  nuvra_wave::CQuestion* created = campaign->FindQuestion(static_cast<std::int32_t>(m_lastQuestionId));
  ::CQuestion* sourceNow = nullptr;
  if (!created || !volume.SourceQuestionnaire ||
      !volume.SourceQuestionnaire->FindQuestionById(sourceID, sourceNow) || !sourceNow)
    return true;
  // Needs the created question as an argument and so cannot be part of the first composite. The
  // matching is added first, then the re-match that builds on it.
  auto second = std::make_unique<CMetaCmd>(IDS_NEW_QUESTION_FROM_SOURCE);
  second->AddCommand(m_factory.createQuestionMatching(*campaign, volume, *created, *sourceNow));
  second->AddCommand(m_factory.rematchQuestion(*campaign, volume, *created));
  second->groupGuid = group;
  bool ran = Execute(std::move(second));
  if (ran) {
    auto third = std::make_unique<CMetaCmd>(IDS_NEW_QUESTION_FROM_SOURCE);
    for (nuvra_wave::CModality* response : created->Modalities)
      third->AddCommand(m_factory.rematchModality(*campaign, volume, *created, *sourceNow, *response));
    third->groupGuid = group;
    // A new question without responses leaves this composite empty. That counts as success, and
    // the empty composite is not run.
    ran = third->GetCommandCount() == 0 || Execute(std::move(third));
  }
  if (!ran) {
    // The undo has removed the new question, so the focus returns to the campaign question that
    // was split.
    if (m_core.History().UndoLastCommandGroup()) ReloadAndReselect(question.QuestionID);
    return false;
  }
  return true;
}

// The source response leaves the campaign response and becomes a new one
// just after it. A failing second step leaves the break and the new
// response as they are.
bool CRightReconciliationPage::SplitIntoNewResponse(nuvra_wave::CModality& response,
                                                    const CModalite& source) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CQuestion* question = m_currentQuestion;
  ::CQuestion* sourceQuestion = m_currentSourceQuestion;
  // The question comes from the page's current selection and the volume from the focus row, so
  // both must still describe the response that was handed in.
  nuvra_wave::CVolume* volume = VolumeOfRow(m_questionGrid->GetFocusRow());
  if (!campaign || !question || !sourceQuestion || !volume || !m_factory.createModalityMatching ||
      !m_factory.rematchModality)
    return false;
  nuvra_wave::SGuid group{};
  CreateGuid(group);
  const std::int32_t sourceID = source.GetCode();
  auto first = std::make_unique<CMetaCmd>(IDS_NEW_RESPONSE_FROM_SOURCE);
  // The command takes a pointer to a non-const source response, which is the only reason for the
  // cast.
  first->AddCommand(std::make_unique<CCmdDeepBreakModMatching>(
      campaign, question, &response, const_cast<CModalite*>(&source), volume->VolumeID));
  // The order places the new response right behind the old one: with the old at order 4, the new
  // one is created with order 5.
  first->AddCommand(std::make_unique<CCmdNewModality>(campaign, volume, question, &source,
                                                      response.ModalityOrder + 1),
                    RecordNewItem(m_lastQuestionId, m_lastResponseId));
  first->groupGuid = group;
  m_lastResponseId = 0;
  if (!Execute(std::move(first))) return false;
  nuvra_wave::CModality* created = campaign->FindModality(static_cast<std::int32_t>(m_lastResponseId));
  const CModalite* sourceNow = nullptr;
  if (!created || !static_cast<const ::CQuestion*>(sourceQuestion)->FindModaliteById(sourceID, sourceNow) ||
      !sourceNow)
    return true;
  auto second = std::make_unique<CMetaCmd>(IDS_NEW_RESPONSE_FROM_SOURCE);
  second->AddCommand(m_factory.createModalityMatching(*campaign, *volume, *created, *sourceNow));
  second->AddCommand(m_factory.rematchModality(*campaign, *volume, *question, *sourceQuestion, *created));
  second->groupGuid = group;
  // The result is not used: the return value of true says that the first composite ran.
  Execute(std::move(second));
  return true;
}

// Resolves the focus row to a question, its source and their differences, shows the dialog and
// acts on its answer. Cancelling changes nothing, the new-item answer splits the source off into
// its own question, and any other answer turns the edited texts into one composite. Returns false
// whenever no change was carried out.
bool CRightReconciliationPage::OnViewQuestionDifferences(IQuestionDiffsDialog& dialog) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const int row = m_questionGrid->GetFocusRow();
  const long key = row >= CWaveGridCtrl::kFixedRows ? m_questionRows.GetKeyOfRow(row) : 0;
  if (!campaign || key <= 0) return false;
  const auto volumeID = static_cast<std::int32_t>(m_questionGrid->GetItemData(row, 9));
  const auto questionID = static_cast<std::int32_t>(key);
  DiffMap diffs;
  if (CollectQuestionDiffs(questionID, volumeID, diffs) == 0) return false;
  dialog.SetDiffs(diffs);
  dialog.SetWave(m_waveId, volumeID);
  nuvra_wave::CVolume* volume = campaign->FindVolume(volumeID);
  nuvra_wave::CQuestion* question = campaign->FindQuestion(questionID);
  std::string sourceText;
  std::int32_t sourceID = 0;
  ::CQuestion* source = nullptr;
  // The matching stores the source ID as text, so it must parse as a whole number before the
  // questionnaire can be searched. The order of the tests matters: each one guards the pointers
  // that the next ones use.
  if (!volume || !question || !volume->GetQuestionSourceIDAt(volumeID, questionID, sourceText) ||
      !ParseSourceID(sourceText, sourceID) || !volume->SourceQuestionnaire ||
      !volume->SourceQuestionnaire->FindQuestionById(sourceID, source) || !source)
    return false;
  dialog.SetItems(question, source);
  m_core.EnterModalState();
  const int answer = dialog.DoModal();
  m_core.LeaveModalState();
  if (answer == kDialogCancel) return false;
  if (answer == kDiffsNewItem) {
    wxBusyCursor busy;
    return SplitIntoNewQuestion(*question, *source, *volume);
  }
  std::vector<std::optional<std::string>> updates;
  if (!dialog.GetUpdates(updates)) return false;
  wxBusyCursor busy;
  auto composite = std::make_unique<CMetaChangeQuestionCmd>(IDS_CHANGE_QUESTION_DESCRIPTION, question);
  // updates runs parallel to diffs: the entry at position i belongs to the i-th difference in the
  // map's order, so the dialog must return them in that order. With three differences and only the
  // second entry filled, only the second property changes. A shorter list leaves the remaining
  // properties as they are.
  std::size_t i = 0;
  for (const auto& [property, diff] : diffs) {
    if (i >= updates.size()) break;
    // The index advances before the test for a missing text. Advancing it only for filled entries
    // would assign later texts to the wrong properties.
    const std::optional<std::string>& text = updates[i++];
    if (!text) continue;
    const std::int32_t language = CaptionLanguage(diff, campaign->CurrentLanguageID);
    // The two captions exist per language, so their commands take the text together with its
    // language. The other properties are set with the text alone.
    if (property == kQuestionShortCaptionCode)
      composite->AddCommand(std::make_unique<CCmdChangeQuestionShortCaption>(
          campaign, question, property, CCaptionValue(*text, language)));
    else if (property == kQuestionLongCaptionCode)
      composite->AddCommand(std::make_unique<CCmdChangeQuestionLongCaption>(
          campaign, question, property, CCaptionValue(*text, language)));
    else
      composite->AddCommand(std::make_unique<CCmdChangeQuestion>(campaign, question, property, CValue(*text)));
  }
  // An empty composite is not run, so that the undo list gets no step that changes nothing.
  if (composite->GetCommandCount() == 0) return false;
  return Execute(std::move(composite));
}

// The response counterpart of OnViewQuestionDifferences, with the same order of steps and the same
// three outcomes.
bool CRightReconciliationPage::OnViewResponseDifferences(IResponseDiffsDialog& dialog) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const int row = m_responseGrid->GetFocusRow();
  const long key = row >= CWaveGridCtrl::kFixedRows ? m_responseRows.GetKeyOfRow(row) : 0;
  if (!campaign || key <= 0) return false;
  DiffMap diffs;
  if (CollectResponseDiffs(static_cast<std::int32_t>(key), diffs) == 0) return false;
  dialog.SetDiffs(diffs);
  std::int32_t responseID = 0, sourceID = 0;
  nuvra_wave::CModality* response = nullptr;
  const CModalite* source = nullptr;
  // Both items are found through the grid's texts: column 2 holds the campaign response's ID and
  // column 6 the source response's. A row lacking either number has no pair to show, and the
  // dialog does not open. The row's key serves only to collect the differences.
  if (ParseSourceID(m_responseGrid->GetItemText(row, 2), responseID))
    response = campaign->FindModality(responseID);
  if (!response || !m_currentSourceQuestion || !ParseSourceID(m_responseGrid->GetItemText(row, 6), sourceID) ||
      !static_cast<const ::CQuestion*>(m_currentSourceQuestion)->FindModaliteById(sourceID, source) || !source)
    return false;
  dialog.SetItems(response, source);
  m_core.EnterModalState();
  const int answer = dialog.DoModal();
  m_core.LeaveModalState();
  if (answer == kDialogCancel) return false;
  if (answer == kDiffsNewItem) {
    wxBusyCursor busy;
    return SplitIntoNewResponse(*response, *source);
  }
  std::vector<std::optional<std::string>> updates;
  if (!dialog.GetUpdates(updates)) return false;
  wxBusyCursor busy;
  auto composite = std::make_unique<CMetaChangeModalityCmd>(IDS_CHANGE_RESPONSE_DESCRIPTION, response);
  std::size_t i = 0;
  // Pairs each difference with its update by position, as for questions; here the short caption is
  // the only property with a command that carries a language.
  for (const auto& [property, diff] : diffs) {
    if (i >= updates.size()) break;
    const std::optional<std::string>& text = updates[i++];
    if (!text) continue;
    if (property == kModalityShortCaptionCode)
      composite->AddCommand(std::make_unique<CCmdChangeModalityShortCaption>(
          campaign, response, property, CCaptionValue(*text, CaptionLanguage(diff, campaign->CurrentLanguageID))));
    else
      composite->AddCommand(std::make_unique<CCmdChangeModality>(campaign, response, property, CValue(*text)));
  }
  if (composite->GetCommandCount() == 0) return false;
  return Execute(std::move(composite));
}

}  // namespace tide
