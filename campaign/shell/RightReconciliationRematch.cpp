// Re-matching on the page: a source question or response dragged onto
// another campaign item, or armed from the cell menu and completed by a
// click on the target. Each re-match runs as one composite command.
#include <wx/cursor.h>
#include <wx/utils.h>

#include "campaign/commands/MetaCmd.h"
#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/dialogs/CaptionLibraryDlg.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace {

// The loop depth of a campaign question and of a source question, by their
// places in their lists; 0 when not found.
int CampaignDepthOf(const nuvra_wave::CCampaign& campaign, const nuvra_wave::CQuestion& question) {
  // Depths are paired with questions by index, so the loop stops at the shorter of the two lists.
  // The question is found by address, not by ID, so the caller must pass the object the campaign
  // itself holds; a copy would come back as depth 0.
  const std::vector<int> depths = CampaignLoopDepths(campaign);
  for (std::size_t i = 0; i < campaign.Questions.size() && i < depths.size(); ++i)
    if (campaign.Questions[i].get() == &question) return depths[i];
  return 0;
}

// Same lookup on the source side. The two depths are meant to be compared with each other in
// QuestionRematchCheck, so both must be counted over their whole lists and not from the question
// alone.
int SourceDepthOf(const CQuestionnaire& questionnaire, const ::CQuestion& question) {
  const std::vector<int> depths = SourceLoopDepths(questionnaire);
  const auto& list = questionnaire.GetQuestions();
  for (std::size_t i = 0; i < list.size() && i < depths.size(); ++i)
    if (list[i].get() == &question) return depths[i];
  return 0;
}

}  // namespace

// Both gestures end in the same methods: a drop and a click on an armed target each reach
// CompleteQuestionRematch or CompleteResponseRematch. In the drag callbacks a result of 0 accepts
// the cell and -1 refuses it.
void CRightReconciliationPage::SetUpRematchGestures() {
  m_questionGrid->onQueryDrag = [this](int row, int column) {
    m_questionDragging = CanStartQuestionDrag(row, column);
    return m_questionDragging ? 0 : -1;
  };
  // The source row comes from the grid's own drag state, not from m_rematchQuestionCell, which
  // serves the click gesture. The row test keeps header rows from being looked up as questions.
  m_questionGrid->onDragOver = [this](int row, int column) {
    const int source = m_questionGrid->GetDragSourceCell().first;
    return source >= CWaveGridCtrl::kFixedRows && QuestionRematchCheck(source, row, column) == 0
               ? 0
               : -1;
  };
  m_questionGrid->onDragLeave = [this](int, int) { m_questionDragging = false; };
  // The row passed in is the one that was dragged; the row under the pointer has to be read from
  // the last hovered cell. The cancel runs whether or not the re-match went through, so no drag
  // state outlives the drop.
  m_questionGrid->onDrop = [this](int row, int) {
    const std::pair<int, int> target = m_questionGrid->GetLastHoveredCell();
    if (row >= CWaveGridCtrl::kFixedRows && target.first >= CWaveGridCtrl::kFixedRows)
      CompleteQuestionRematch(row, target.first);
    CancelQuestionRematch();
  };
  // One grid serves two drags, told apart by the cell where they start: a source response starts a
  // re-match, a campaign response starts a duplicate removal. Both flags are cleared first so that
  // at most one is set, because onDragOver and onDrop choose their path by them.
  m_responseGrid->onQueryDrag = [this](int row, int column) {
    m_draggingSourceResponse = m_draggingCampaignResponse = false;
    m_responseDragging = false;
    if (CanStartResponseRematch(row, column)) {
      m_draggingSourceResponse = true;
      // This cell is shared with the click gesture, which is why the drop handler ends with
      // CancelResponseRematch: a row left here would look like an armed source.
      m_rematchResponseCell = {row, column};
    } else if (CanStartDuplicateDrag(row, column)) {
      m_draggingCampaignResponse = true;
      m_draggedCampaignResponseCell = {row, column};
    } else {
      return -1;
    }
    m_responseDragging = true;
    return 0;
  };
  m_responseGrid->onDragOver = [this](int row, int column) {
    if (m_draggingSourceResponse && m_rematchResponseCell.first >= 0)
      return IsResponseRematchTarget(m_rematchResponseCell.first, row, column) ? 0 : -1;
    if (m_draggingCampaignResponse && m_draggedCampaignResponseCell.first >= 0)
      return IsDuplicateTarget(m_draggedCampaignResponseCell.first, row, column) ? 0 : -1;
    return -1;
  };
  m_responseGrid->onDragLeave = [this](int, int) { m_responseDragging = false; };
  m_responseGrid->onDrop = [this](int row, int) {
    const std::pair<int, int> target = m_responseGrid->GetLastHoveredCell();
    // A drop on the dragged row itself is filtered here only for the duplicate path; for a
    // re-match CompleteResponseRematch does that test. Removal runs only after ConfirmDuplicate
    // returns true.
    if (m_draggingSourceResponse && row >= CWaveGridCtrl::kFixedRows &&
        target.first >= CWaveGridCtrl::kFixedRows)
      CompleteResponseRematch(row, target.first);
    else if (m_draggingCampaignResponse && row >= CWaveGridCtrl::kFixedRows &&
             target.first >= CWaveGridCtrl::kFixedRows && target.first != row &&
             ConfirmDuplicate(row, target.first))
      RemoveDuplicateResponse(row, target.first);
    // Cleared on each outcome, including a declined question and a drop on a header, so the next
    // drag starts from nothing.
    m_draggingSourceResponse = m_draggingCampaignResponse = false;
    m_draggedCampaignResponseCell = {-1, -1};
    CancelResponseRematch();
  };
  m_questionGrid->onMouseOver = [this](int row, int column) { OnGridHover(true, row, column); };
  m_responseGrid->onMouseOver = [this](int row, int column) { OnGridHover(false, row, column); };
  m_questionGrid->onCellClick = [this](int row, int column) { OnQuestionGridClick(row, column); };
  m_responseGrid->onCellClick = [this](int row, int column) { OnResponseGridClick(row, column); };
}

// Two things must hold: the column belongs to the source side for this row's key, and the row
// really resolves to a source question. The cast lets this const method ask the mapper for the
// key.
bool CRightReconciliationPage::CanStartQuestionDrag(int row, int column) const {
  return IsSourceQuestionCell(
             const_cast<CQuestionSourceRowMultiMapper&>(m_sourceQuestionRows).GetKeyOfRow(row),
             column) &&
         SourceQuestionOfRow(row) != nullptr;
}

bool CRightReconciliationPage::CanStartResponseRematch(int row, int column) const {
  if (!m_currentQuestion) return false;
  return IsSourceResponseCell(
             const_cast<CModalitySourceRowMultiMapper&>(m_sourceResponseRows).GetKeyOfRow(row),
             column) &&
         SourceResponseOfRow(row) != nullptr;
}

// Needs a source response on the dragged row and a campaign response under the pointer, in one of
// its own columns. A campaign response that counts as deleted by its DeletionWaveID cannot receive
// a match. Drag, hover and click all use this test, so they agree on what a target is.
bool CRightReconciliationPage::IsResponseRematchTarget(int sourceRow, int targetRow,
                                                       int targetColumn) const {
  if (sourceRow < CWaveGridCtrl::kFixedRows || !SourceResponseOfRow(sourceRow)) return false;
  const nuvra_wave::CModality* response = ResponseOfRow(targetRow);
  return IsCampaignResponseCell(m_responseRows.GetKeyOfRow(targetRow), targetColumn) && response &&
         !IsDeletedInWave(response->DeletionWaveID);
}

// Returns a set of refusal flags, with 0 meaning the re-match is allowed. The method only gathers
// the facts; QuestionRematchFlags weighs them, and OnQuestionGridClick turns the flags into a
// message. Dragging, hovering and clicking share it, so a rule changed here changes all three.
int CRightReconciliationPage::QuestionRematchCheck(int sourceRow, int targetRow,
                                                   int targetColumn) const {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CQuestion* question = QuestionOfRow(targetRow);
  ::CQuestion* source = SourceQuestionOfRow(sourceRow);
  const nuvra_wave::CVolume* volume = VolumeOfRow(sourceRow);
  // With any object missing nothing can be compared, so the full set of flags is returned.
  // Returning 0 here would read as permission.
  if (!campaign || !question || !source || !volume || !volume->SourceQuestionnaire) return kRematchAll;
  SQuestionRematchFacts facts;
  facts.sameLoopDepth =
      CampaignDepthOf(*campaign, *question) == SourceDepthOf(*volume->SourceQuestionnaire, *source);
  facts.campaignQuestionDeleted = IsDeletedInWave(question->DeletionWaveID);
  const SReconcileContext context = MakeReconcileContext(m_core);
  facts.checkTypes = context.settings.checkQuesTypeForMatches != 0;
  // The source question is converted into a temporary campaign question, because the element types
  // can be compared only when both are in campaign form. The image and its scratch list are locals
  // and end with this call, which runs again for each hovered cell.
  nuvra_wave::CQuestion image;
  std::vector<std::unique_ptr<nuvra_wave::CModality>> scratch;
  image.FillFromQuestionnaireQuestion(*source, scratch);
  facts.sameElementType = image.ElementType == question->ElementType;
  facts.typesCompatible = QuestionTypesCompatible(context.settings, *question, *source);
  facts.targetColumn = targetColumn;
  return QuestionRematchFlags(facts);
}

// Lists what the re-match will undo before what it will add. Say source S2 is matched to Q2 and is
// dragged onto Q1, which is matched to S1: the lines are break Q1 and S1, break Q2 and S2, add Q1
// and S2. If neither side has a match yet, only the last line appears.
bool CRightReconciliationPage::ConfirmQuestionRematch(int sourceRow, int targetRow) {
  const nuvra_wave::CQuestion* target = QuestionOfRow(targetRow);
  const ::CQuestion* targetSource = SourceQuestionOfRow(targetRow);
  const nuvra_wave::CQuestion* previous = QuestionOfRow(sourceRow);
  const ::CQuestion* source = SourceQuestionOfRow(sourceRow);
  if (!target || !source) return false;
  std::vector<SConfirmLine> lines;
  if (targetSource)
    lines.push_back({IDS_CONFIRM_BREAK_QUESTION, {target->Shortcut, targetSource->GetShortcut()}});
  if (previous)
    lines.push_back({IDS_CONFIRM_BREAK_QUESTION, {previous->Shortcut, source->GetShortcut()}});
  lines.push_back({IDS_CONFIRM_ADD_QUESTION, {target->Shortcut, source->GetShortcut()}});
  const std::string text =
      BuildConfirmation(lines, IDS_CONFIRM_CLOSING, [this](unsigned id) { return Text(id); });
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Built in the same order as the question version, but responses are named by captions: the
// campaign's display caption for one side and the short source caption for the other. A missing
// target or source counts as a No.
bool CRightReconciliationPage::ConfirmResponseRematch(int sourceRow, int targetRow) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CModality* target = ResponseOfRow(targetRow);
  const CModalite* targetSource = SourceResponseOfRow(targetRow);
  const nuvra_wave::CModality* previous = ResponseOfRow(sourceRow);
  const CModalite* source = SourceResponseOfRow(sourceRow);
  if (!campaign || !target || !source) return false;
  auto caption = [campaign](const nuvra_wave::CModality& r) {
    return GetModalityDisplayCaption(*campaign, r);
  };
  std::vector<SConfirmLine> lines;
  if (targetSource)
    lines.push_back(
        {IDS_CONFIRM_BREAK_RESPONSE, {caption(*target), GetSourceResponseShortCaption(*targetSource)}});
  if (previous)
    lines.push_back(
        {IDS_CONFIRM_BREAK_RESPONSE, {caption(*previous), GetSourceResponseShortCaption(*source)}});
  lines.push_back(
      {IDS_CONFIRM_ADD_RESPONSE, {caption(*target), GetSourceResponseShortCaption(*source)}});
  const std::string text =
      BuildConfirmation(lines, IDS_CONFIRM_CLOSING, [this](unsigned id) { return Text(id); });
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Resolves all rows to objects first and returns false before any command is built if one that is
// needed is missing. On success previousOut receives the campaign question that lost its match, or
// null if the dragged source had none; on failure it stays null.
bool CRightReconciliationPage::RematchQuestion(std::pair<int, int> source,
                                               std::pair<int, int> target,
                                               nuvra_wave::CQuestion** previousOut) {
  if (previousOut) *previousOut = nullptr;
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!campaign || !m_factory.createQuestionMatching) return false;
  nuvra_wave::CVolume* targetVolume = VolumeOfRow(target.first);
  nuvra_wave::CQuestion* question = QuestionOfRow(target.first);
  if (!question) return false;
  const std::string targetKey = m_sourceQuestionRows.GetKeyOfRow(target.first);
  ::CQuestion* targetSource = nullptr;
  // An invalid key means the target question has no source question yet, so there is nothing to
  // break. With a valid key both the volume and the source question must resolve, as the break
  // command needs them.
  if (targetKey != kInvalidSourceKey) {
    targetSource = SourceQuestionOfRow(target.first);
    if (!targetVolume || !targetSource) return false;
  }
  nuvra_wave::CVolume* volume = VolumeOfRow(source.first);
  if (!volume) return false;
  nuvra_wave::CQuestion* previous = nullptr;
  if (m_questionRows.GetKeyOfRow(source.first) > 0) {
    previous = QuestionOfRow(source.first);
    if (!previous) return false;
  }
  ::CQuestion* dragged = SourceQuestionOfRow(source.first);
  if (!dragged) return false;

  // The breaks are added ahead of the new match, so that the dragged source and the target
  // question are both free when the match is made. With Q2-S2 and Q1-S1 as the old matches and S2
  // dragged onto Q1, the order is break Q2-S2, break Q1-S1, create Q1-S2.
  auto composite = std::make_unique<CMetaCmd>(IDS_REMATCH_QUESTION);
  if (previous)
    composite->AddCommand(std::make_unique<CCmdBreakQuesMatching>(
        campaign, volume, previous, std::to_string(dragged->GetCodeQuestion())));
  if (targetSource)
    composite->AddCommand(std::make_unique<CCmdBreakQuesMatching>(
        campaign, targetVolume, question, std::to_string(targetSource->GetCodeQuestion())));
  // The factory builds its command here, before Execute has run either break, so at this moment
  // the old matches are still in place.
  composite->AddCommand(m_factory.createQuestionMatching(*campaign, *volume, *question, *dragged));
  // The previous question is listed along with the target, because it changes too when it loses
  // its match.
  std::vector<std::int32_t> touched{question->QuestionID};
  if (previous) touched.push_back(previous->QuestionID);
  const bool ran = Execute(std::move(composite), true, {touched});
  if (ran && previousOut) *previousOut = previous;
  return ran;
}

// Differs from RematchQuestion in its volume: responses on both rows belong to the question in
// focus, so the volume of the question grid's focus row serves both breaks and the new match.
// Moving the focus before this call would change the volume.
bool CRightReconciliationPage::RematchResponse(std::pair<int, int> source,
                                               std::pair<int, int> target,
                                               nuvra_wave::CModality** previousOut) {
  wxBusyCursor wait;
  if (previousOut) *previousOut = nullptr;
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!campaign || !m_factory.createModalityMatching) return false;
  nuvra_wave::CVolume* volume = VolumeOfRow(m_questionGrid->GetFocusRow());
  if (!volume) return false;
  nuvra_wave::CModality* previous = nullptr;
  // A key below 1 means that the dragged source response has no campaign response beside it, so no
  // break is needed. A key of 1 or more that does not resolve to a response stops the whole
  // re-match.
  if (m_responseRows.GetKeyOfRow(source.first) >= 1) {
    previous = ResponseOfRow(source.first);
    if (!previous) return false;
  }
  const CModalite* dragged = SourceResponseOfRow(source.first);
  if (!dragged) return false;
  if (m_responseRows.GetKeyOfRow(target.first) < 0) return false;
  nuvra_wave::CModality* response = ResponseOfRow(target.first);
  if (!response) return false;
  const CModalite* targetSource = SourceResponseOfRow(target.first);

  auto composite = std::make_unique<CMetaCmd>(IDS_REMATCH_RESPONSE);
  if (previous)
    composite->AddCommand(std::make_unique<CCmdBreakModMatching>(
        campaign, volume, previous, std::to_string(dragged->GetCode())));
  if (targetSource)
    composite->AddCommand(std::make_unique<CCmdBreakModMatching>(
        campaign, volume, response, std::to_string(targetSource->GetCode())));
  composite->AddCommand(m_factory.createModalityMatching(*campaign, *volume, *response, *dragged));
  const bool ran = Execute(std::move(composite), true, {{response->QuestionID}});
  if (ran && previousOut) *previousOut = previous;
  return ran;
}

// Meant for a question that has just lost its source through a re-match. Answering No leaves it in
// the campaign, unmatched.
void CRightReconciliationPage::OfferQuestionRemoval(nuvra_wave::CQuestion* question) {
  if (!question) return;
  if (AfxMessageBox(FillPercentS(Text(IDS_OFFER_QUESTION_REMOVAL), {question->Shortcut}),
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
    RemoveCampaignQuestion(question, false);
}

void CRightReconciliationPage::OfferResponseRemoval(nuvra_wave::CModality* response) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!response || !campaign) return;
  if (AfxMessageBox(FillPercentS(Text(IDS_OFFER_RESPONSE_REMOVAL),
                                 {GetModalityDisplayCaption(*campaign, *response)}),
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
    RemoveCampaignResponse(response);
}

// The order is confirm, run, offer to remove the question left without its source, then go to the
// target. A drop on the same row, a No or a failed command ends it before anything else is
// offered.
void CRightReconciliationPage::CompleteQuestionRematch(int sourceRow, int targetRow) {
  if (targetRow == sourceRow || !ConfirmQuestionRematch(sourceRow, targetRow)) return;
  // The ID is taken before the command runs, so the jump at the end does not rely on what
  // targetRow shows afterwards. It is 0 when there is no target question, and then no jump is
  // made.
  const std::int32_t targetQuestion =
      QuestionOfRow(targetRow) ? QuestionOfRow(targetRow)->QuestionID : 0;
  nuvra_wave::CQuestion* previous = nullptr;
  if (!RematchQuestion({sourceRow, 10}, {targetRow, 4}, &previous)) return;
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CWave* wave =
      previous && campaign ? campaign->FindWaveOfVolume(previous->AppearanceVolumeID) : nullptr;
  // Removal is offered only for a question that first appeared in the wave this page works on.
  // With m_waveId 3, a previous question whose appearance volume lies in wave 2 is kept without
  // asking, while one from wave 3 brings up the question.
  if (wave && wave->WaveID == m_waveId) OfferQuestionRemoval(previous);
  if (targetQuestion > 0) GoToQuestion(targetQuestion);
}

// Follows the question version, with the same rule on the wave of first appearance, but without a
// jump at the end.
void CRightReconciliationPage::CompleteResponseRematch(int sourceRow, int targetRow) {
  if (targetRow == sourceRow || !ConfirmResponseRematch(sourceRow, targetRow)) return;
  nuvra_wave::CModality* previous = nullptr;
  if (!RematchResponse({sourceRow, 8}, {targetRow, 4}, &previous)) return;
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CWave* wave =
      previous && campaign ? campaign->FindWaveOfVolume(previous->AppearanceVolumeID) : nullptr;
  if (wave && wave->WaveID == m_waveId) OfferResponseRemoval(previous);
}

// A click here drops an armed response re-match even when no question re-match is waiting. When
// one is waiting, the click uses it up: a refused target shows the reasons, if there are any to
// show, and the gesture must then be armed again.
void CRightReconciliationPage::OnQuestionGridClick(int row, int column) {
  CancelResponseRematch();
  if (!m_pendingQuestionRematch) return;
  const int source = m_rematchQuestionCell.first;
  const int flags = QuestionRematchCheck(source, row, column);
  if (flags != 0) {
    const std::string why =
        QuestionRematchMessage(flags, [this](unsigned id) { return Text(id); });
    if (!why.empty()) AfxMessageBox(why, MB_OK | MB_ICONINFORMATION);
  } else {
    CompleteQuestionRematch(source, row);
  }
  CancelQuestionRematch();
}

// At most one waiting gesture is completed per click, and a re-match goes before a merge. A click
// on an unsuitable cell ends the gesture without a message, unlike in the question grid; the
// cursor shown by OnGridHover is the only hint.
void CRightReconciliationPage::OnResponseGridClick(int row, int column) {
  CancelQuestionRematch();
  if (m_pendingResponseRematch) {
    const int source = m_rematchResponseCell.first;
    if (IsResponseRematchTarget(source, row, column)) CompleteResponseRematch(source, row);
    CancelResponseRematch();
  } else if (m_pendingMerge) {
    const int merged = m_mergeCell.first;
    if (IsMergeTarget(merged, row, column) && ConfirmMerge(merged, row)) MergeResponses(merged, row);
    CancelMerge();
  }
}

// Used for both the hover cursor and the click. The row test is needed because a response could
// otherwise be offered as a target for itself; the campaign's own merge rules are left to
// CanMergeModalities.
bool CRightReconciliationPage::IsMergeTarget(int mergeRow, int targetRow, int targetColumn) const {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CModality* merged = ResponseOfRow(mergeRow);
  const nuvra_wave::CModality* target = ResponseOfRow(targetRow);
  return campaign && merged && target && mergeRow != targetRow &&
         IsCampaignResponseTextColumn(targetColumn) &&
         CanMergeModalities(*campaign, m_currentVolume, merged->ModalityID, target->ModalityID);
}

// A matched response loses its source in the merge, so that break is listed first and a different
// closing text is used. An unmatched one gets the merge line alone with the ordinary closing.
bool CRightReconciliationPage::ConfirmMerge(int mergeRow, int targetRow) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CModality* merged = ResponseOfRow(mergeRow);
  const nuvra_wave::CModality* target = ResponseOfRow(targetRow);
  if (!campaign || !merged || !target) return false;
  const CModalite* source = SourceResponseOfRow(mergeRow);
  std::vector<SConfirmLine> lines;
  if (source)
    lines.push_back({IDS_CONFIRM_BREAK_RESPONSE,
                     {GetModalityDisplayCaption(*campaign, *merged), GetSourceResponseShortCaption(*source)}});
  lines.push_back({IDS_CONFIRM_MERGE, {GetModalityDisplayCaption(*campaign, *merged),
                                       GetModalityDisplayCaption(*campaign, *target)}});
  const std::string text = BuildConfirmation(lines, source ? IDS_CONFIRM_CLOSING_MERGE : IDS_CONFIRM_CLOSING,
                                             [this](unsigned id) { return Text(id); });
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Runs as one composite: break the merged response's match if it has one, update its properties,
// then merge it into the target. The merge comes last, so it acts on a response that no longer has
// a source.
bool CRightReconciliationPage::MergeResponses(int mergeRow, int targetRow) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CQuestion* question = m_currentQuestion;
  if (!campaign || !question || mergeRow == targetRow) return false;
  // The volume is that of the first grid row of the current question, and not of the focus row as
  // in RematchResponse. If the question has no row there is no volume, and the merge is refused.
  const int firstRow = m_questionRows.GetFirstRowOfKey(question->QuestionID);
  nuvra_wave::CVolume* volume = firstRow == kInvalidRow ? nullptr : VolumeOfRow(firstRow);
  nuvra_wave::CModality* target = ResponseOfRow(targetRow);
  nuvra_wave::CModality* merged = ResponseOfRow(mergeRow);
  if (!volume || !target || !merged) return false;
  const CModalite* source = SourceResponseOfRow(mergeRow);
  auto composite = std::make_unique<CMetaCmd>(IDS_MERGE_RESPONSES);
  if (source)
    composite->AddCommand(std::make_unique<CCmdDeepBreakModMatching>(
        campaign, question, merged, const_cast<CModalite*>(source), volume->VolumeID));
  // Left out when the response is already deleted, while the next change, which records this
  // page's wave, is made in both cases.
  if (!merged->IsDeleted)
    composite->AddCommand(std::make_unique<CCmdChangeModality>(campaign, merged, 1, CValue("True")));
  composite->AddCommand(std::make_unique<CCmdChangeModality>(campaign, merged, 10, CValue(m_waveId)));
  composite->AddCommand(std::make_unique<CCmdMergeModalities>(campaign, volume, target, merged));
  return Execute(std::move(composite), true, {{question->QuestionID}, merged->ModalityID});
}

// Each of the three cancel methods clears its own gesture only, but all reset the shared cursor.
// Calling one when nothing is armed does no harm.
void CRightReconciliationPage::CancelMerge() {
  m_pendingMerge = false;
  m_mergeCell = {-1, -1};
  SetArmedCursor(EArmedCursor::None);
}

void CRightReconciliationPage::CancelQuestionRematch() {
  m_pendingQuestionRematch = false;
  m_questionDragging = false;
  m_rematchQuestionCell = {-1, -1};
  SetArmedCursor(EArmedCursor::None);
}

void CRightReconciliationPage::CancelResponseRematch() {
  m_pendingResponseRematch = false;
  m_rematchResponseCell = {-1, -1};
  SetArmedCursor(EArmedCursor::None);
}

// Ends whatever gesture is waiting, for callers that do not know which one it is.
void CRightReconciliationPage::CancelArmed() {
  CancelQuestionRematch();
  CancelResponseRematch();
  CancelMerge();
}

// ---- The cursor while a re-match or a merge waits for its target ----

void CRightReconciliationPage::SetArmedCursor(EArmedCursor cursor) {
  // Remembered so that OnGridHover can tell whether the cursor has to change. Both grids get the
  // same cursor, and the null cursor gives them back their default one.
  m_cursor = cursor;
  const wxCursor shown = cursor == EArmedCursor::Hand      ? wxCursor(wxCURSOR_HAND)
                         : cursor == EArmedCursor::Refused ? wxCursor(wxCURSOR_NO_ENTRY)
                                                           : wxNullCursor;
  m_questionGrid->GetGridWindow()->SetCursor(shown);
  m_responseGrid->GetGridWindow()->SetCursor(shown);
}

// The cursor is worked out afresh for each cell from the same tests that the click handlers use,
// so a hand means that a click there will be accepted. Over headers, or with nothing waiting in
// that grid, it falls back to None.
void CRightReconciliationPage::OnGridHover(bool questions, int row, int column) {
  EArmedCursor cursor = EArmedCursor::None;
  const bool over = row >= CWaveGridCtrl::kFixedRows && column >= CWaveGridCtrl::kFixedColumns;
  if (questions) {
    if (m_pendingQuestionRematch && over)
      cursor = QuestionRematchCheck(m_rematchQuestionCell.first, row, column) == 0
                   ? EArmedCursor::Hand
                   : EArmedCursor::Refused;
  } else if (m_pendingResponseRematch && over) {
    cursor = IsResponseRematchTarget(m_rematchResponseCell.first, row, column)
                 ? EArmedCursor::Hand
                 : EArmedCursor::Refused;
  } else if (m_pendingMerge && over) {
    cursor =
        IsMergeTarget(m_mergeCell.first, row, column) ? EArmedCursor::Hand : EArmedCursor::Refused;
  }
  // Mouse movement calls this often, so the windows are touched only when the shape really
  // changes.
  if (cursor != m_cursor) SetArmedCursor(cursor);
}

// ---- A campaign response dropped on another as its duplicate ----

bool CRightReconciliationPage::CanStartDuplicateDrag(int row, int column) const {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CModality* response = ResponseOfRow(row);
  if (!campaign || !m_currentQuestion || !response ||
      !IsCampaignResponseCell(m_responseRows.GetKeyOfRow(row), column))
    return false;
  // A response that takes part in a merge, as child or as master, cannot be dragged away as a
  // duplicate.
  if (campaign->IsMergedChild(response->ModalityID) ||
      campaign->IsMergeMaster(response->ModalityID))
    return false;
  // With m_waveId 5, a response that is not deleted can be dragged, and so can one deleted in wave
  // 3; one already deleted in wave 5 cannot.
  return !response->IsDeleted || response->DeletionWaveID != m_waveId;
}

// The target test matches that of a response re-match, but the dragged row must hold a campaign
// response here, not a source response.
bool CRightReconciliationPage::IsDuplicateTarget(int draggedRow, int targetRow,
                                                 int targetColumn) const {
  if (draggedRow < CWaveGridCtrl::kFixedRows || !ResponseOfRow(draggedRow)) return false;
  const nuvra_wave::CModality* target = ResponseOfRow(targetRow);
  return target && IsCampaignResponseCell(m_responseRows.GetKeyOfRow(targetRow), targetColumn) &&
         !IsDeletedInWave(target->DeletionWaveID);
}

bool CRightReconciliationPage::ConfirmDuplicate(int draggedRow, int targetRow) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CModality* dragged = ResponseOfRow(draggedRow);
  const nuvra_wave::CModality* target = ResponseOfRow(targetRow);
  if (!campaign || !dragged || !target) return false;
  auto caption = [campaign](const nuvra_wave::CModality& r) {
    return GetModalityDisplayCaption(*campaign, r);
  };
  std::vector<SConfirmLine> lines;
  if (const CModalite* source = SourceResponseOfRow(draggedRow)) {
    lines.push_back(
        {IDS_CONFIRM_BREAK_RESPONSE, {caption(*dragged), GetSourceResponseShortCaption(*source)}});
    // The source response is announced as moving to the target only if the target has none of its
    // own. If the target is already matched, the text lists just the break and the removal.
    if (!SourceResponseOfRow(targetRow))
      lines.push_back(
          {IDS_CONFIRM_ADD_RESPONSE, {caption(*target), GetSourceResponseShortCaption(*source)}});
  }
  lines.push_back({IDS_CONFIRM_REMOVE_RESPONSE, {caption(*dragged)}});
  const std::string text = BuildConfirmation(lines, IDS_CONFIRM_CLOSING_REMOVE,
                                             [this](unsigned id) { return Text(id); });
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The draggedRow response is removed and the targetRow response is kept. The question is looked up
// from the kept response, and the volume comes from the question grid's focus row, which must
// therefore be a data row.
bool CRightReconciliationPage::RemoveDuplicateResponse(int draggedRow, int targetRow) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CModality* removed = ResponseOfRow(draggedRow);
  nuvra_wave::CModality* kept = ResponseOfRow(targetRow);
  if (!campaign || !removed || !kept || draggedRow == targetRow) return false;
  nuvra_wave::CQuestion* question = campaign->FindQuestion(kept->QuestionID);
  nuvra_wave::CWave* wave = campaign->FindWave(m_waveId);
  nuvra_wave::CVolume* volume = VolumeOfRow(m_questionGrid->GetFocusRow());
  if (!question || !wave || m_questionGrid->GetFocusRow() < CWaveGridCtrl::kFixedRows) return false;
  // Both captions are copied before the command runs, as the prompt below needs them after the
  // response has been removed.
  const std::string keptCaption = GetModalityDisplayCaption(*campaign, *kept);
  const std::string removedCaption = GetModalityDisplayCaption(*campaign, *removed);
  if (!Execute(std::make_unique<CCmdRemoveDuplicateModality>(campaign, wave, volume, question, kept, removed)))
    return false;
  // The two captions may go into a caption library for the next waves.
  if (AfxMessageBox("Would you like to add the response captions to the captions library?",
                    MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // Whatever the user does in this prompt, the removal stands and the method still returns true.
    CCaptionLibraryPrompt prompt(wxGetTopLevelParent(this), m_core);
    prompt.DoModal(0, keptCaption, removedCaption);
  }
  return true;
}

}  // namespace tide
