// The page's four matching commands (break a question or response
// matching, make a source question or response a campaign item), the cell
// context menus that offer them, and the callbacks that refresh the page
// after each command, its undo and its redo.
#include <wx/menu.h>
#include <wx/utils.h>

#include "campaign/commands/CommandHistory.h"
#include "campaign/commands/MetaCmd.h"
#include "campaign/commands/MetaCommands.h"
#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignTypes.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/RightReconciliationPage.h"

#include "campaign/dialogs/DiffsDlg.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"

namespace tide {

// TideGuid.h's own kOpenEnd clashes with the source reader's in this file.
bool CreateGuid(nuvra_wave::SGuid& guid);

namespace {

// Menu numbers that BuildCellMenu hands to BuildPopupMenu, which looks them up in the command
// table. Each grid has its own popup, so both numbers must exist there or no menu opens for that
// grid.
constexpr unsigned kQuestionCellMenu = 201;
constexpr unsigned kResponseCellMenu = 211;

}  // namespace

// Collects the commands as callables, so the handlers below build them through m_factory and test
// each one for being empty before using it. A call only builds a command; running it is left to
// Execute. The lambdas that need a reconcile context keep core by reference and make the context
// at call time, so core must outlive the returned factory and every copy of it.
SPageCommandFactory MakePageCommands(CWaveAppCore& core) {
  SPageCommandFactory f;
  f.newQuestion = [](nuvra_wave::CCampaign& campaign, nuvra_wave::CVolume& volume,
                     ::CQuestion& source) -> std::unique_ptr<CCmdVirtual> {
    return std::make_unique<CCmdNewQuestion>(&campaign, &volume, &source);
  };
  f.newModality = [](nuvra_wave::CCampaign& campaign, nuvra_wave::CVolume& volume,
                     nuvra_wave::CQuestion& question,
                     const CModalite& source) -> std::unique_ptr<CCmdVirtual> {
    // SplitIntoNewResponse passes a response order as this last argument; the -1 here is not taken
    // from any existing response.
    return std::make_unique<CCmdNewModality>(&campaign, &volume, &question, &source, -1);
  };
  f.createQuestionMatching = [&core](nuvra_wave::CCampaign&, nuvra_wave::CVolume& volume,
                                     nuvra_wave::CQuestion& question,
                                     ::CQuestion& source) -> std::unique_ptr<CCmdVirtual> {
    return std::make_unique<CCmdCreateQuesMatching>(MakeReconcileContext(core), &volume, &question,
                                                    &source);
  };
  f.createModalityMatching = [&core](nuvra_wave::CCampaign&, nuvra_wave::CVolume& volume,
                                     nuvra_wave::CModality& response,
                                     const CModalite& source) -> std::unique_ptr<CCmdVirtual> {
    return std::make_unique<CCmdCreateModMatching>(MakeReconcileContext(core), &volume, &response,
                                                   &source);
  };
  f.rematchQuestion = [&core](nuvra_wave::CCampaign&, nuvra_wave::CVolume& volume,
                              nuvra_wave::CQuestion& question) -> std::unique_ptr<CCmdVirtual> {
    return std::make_unique<CCmdDeepRematchQuestion>(MakeReconcileContext(core), &volume,
                                                     &question);
  };
  f.rematchModality = [&core](nuvra_wave::CCampaign&, nuvra_wave::CVolume& volume,
                              nuvra_wave::CQuestion& question, ::CQuestion& source,
                              nuvra_wave::CModality& response) -> std::unique_ptr<CCmdVirtual> {
    return std::make_unique<CCmdDeepRematchModality>(MakeReconcileContext(core), &volume, &question,
                                                     &source, &response);
  };
  return f;
}

// Reloads the page and puts the focus back. The old positions are read before LoadWave, because
// afterwards the grids may hold other rows. With the question formerly on row 7 and now on row 5,
// the focus goes to 5; if its key is gone, it goes to row 7 as long as the grid still has that
// row. A questionID of 0 skips the lookup by key and relies on the position alone.
void CRightReconciliationPage::ReloadAndReselect(std::int32_t questionID) {
  const int questionRow = m_questionGrid->GetFocusRow();
  const int responseRow = m_responseGrid->GetFocusRow();
  const int responseColumn = m_responseGrid->GetFocusColumn();
  if (!LoadWave(m_waveId)) return;
  // The same question again, else the row where the focus was.
  int row = questionID > 0 ? m_questionRows.GetFirstRowOfKey(questionID) : kInvalidRow;
  // The old position is used only if it is a data row of the reloaded grid. Otherwise row stays
  // kInvalidRow and the question focus is left where the reload put it.
  if (row == kInvalidRow && questionRow >= CWaveGridCtrl::kFixedRows &&
      questionRow < m_questionGrid->GetRowCount())
    row = questionRow;
  if (row != kInvalidRow && row != m_questionGrid->GetFocusRow()) m_questionGrid->GoToCell(row, 4);
  // The response is restored by position, not by key, so after a change in the list the same row
  // may show another response. Columns below 2, including -1 for no focus, are raised to 2.
  if (responseRow >= CWaveGridCtrl::kFixedRows && responseRow < m_responseGrid->GetRowCount())
    m_responseGrid->SetFocusCell(responseRow, std::max(responseColumn, 2));
}

// ---- Break This Matching ----

void CRightReconciliationPage::OnBreakQuestionMatching() {
  const int row = m_questionGrid->GetFocusRow();
  nuvra_wave::CVolume* volume = VolumeOfRow(row);
  nuvra_wave::CQuestion* question = QuestionOfRow(row);
  ::CQuestion* source = SourceQuestionOfRow(row);
  // Breaking needs a pair: a row with just a campaign question, or just a source question, ends
  // here without a command.
  if (!volume || !question || !source) return;
  Execute(std::make_unique<CCmdBreakQuesMatching>(m_core.GetCampaign(), volume, question, source));
}

void CRightReconciliationPage::OnBreakResponseMatching() {
  wxBusyCursor wait;
  // The volume is taken from the focus row of the question grid, since the response row is only
  // asked for its two responses. The two grids must therefore show the same question when this
  // runs.
  nuvra_wave::CVolume* volume = VolumeOfRow(m_questionGrid->GetFocusRow());
  if (!volume) return;
  const int row = m_responseGrid->GetFocusRow();
  nuvra_wave::CModality* response = ResponseOfRow(row);
  const CModalite* source = SourceResponseOfRow(row);
  if (!response || !source) return;
  // The source response is named by its code in decimal text, so code 12 goes in as "12", while
  // the question command above takes the source object itself.
  Execute(std::make_unique<CCmdBreakModMatching>(m_core.GetCampaign(), volume, response,
                                                 std::to_string(source->GetCode())));
}

// ---- Create New Campaign Question ----

void CRightReconciliationPage::OnCreateCampaignQuestion() {
  const int row = m_questionGrid->GetFocusRow();
  if (row < CWaveGridCtrl::kFixedRows) return;
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CVolume* volume = VolumeOfRow(row);
  ::CQuestion* source = m_currentSourceQuestion;
  if (!campaign || !volume || !source) return;

  // A source question can become a campaign item in two ways. If a campaign question with the same
  // shortcut exists but starts later, it is moved back and matched in a single composite. In all
  // other cases a new question is created, and the commands that follow it are run as a group.
  nuvra_wave::CQuestion* existing = campaign->FindQuestionByShortcut(source->GetShortcut());
  if (existing) {
    // A throwaway question filled from the source, so that element type and question type can be
    // compared in the campaign's own terms. It is never added to the campaign.
    nuvra_wave::CQuestion image;
    std::vector<std::unique_ptr<nuvra_wave::CModality>> scratch;
    image.FillFromQuestionnaireQuestion(*source, scratch);
    // scratch is declared after image and so destroyed before it. Emptying the list keeps image
    // from holding pointers to responses that scratch has already freed.
    image.Modalities.clear();
    std::int32_t later = -1;
    const bool matchedLater =
        FindLaterQuestionMatchingStart(*campaign, existing->QuestionID, volume->VolumeID, later);
    const nuvra_wave::CWave* laterWave = matchedLater ? campaign->FindWaveOfVolume(later) : nullptr;
    // Reuse asks for equal types, no deletion wave, a start after this volume, and no later
    // matching that begins in this same wave. For example, a question that appears and is first
    // matched in wave 3 can be pulled back to wave 1. If its later matching starts in another
    // volume of wave 1, or in a volume whose wave is not found, a new question is made instead.
    if (existing->ElementType == image.ElementType &&
        existing->QuestionType == image.QuestionType &&
        existing->DeletionWaveID == nuvra_wave::kOpenEnd &&
        campaign->IsVolumeBefore(volume->VolumeID, existing->AppearanceVolumeID) &&
        (!matchedLater || (laterWave && laterWave->WaveID != m_waveId))) {
      if (!m_factory.createQuestionMatching) return;
      // The question moves back to appear in this volume, with its responses.
      auto composite = std::make_unique<CMetaChangeQuesAppVolIDCmd>(IDS_CREATE_NEW_QUESTION, volume,
                                                                    existing, nullptr);
      // The appearance changes of the question and its responses are added ahead of the matching,
      // so the matching is the last step and refers to a question that already reaches back to
      // this volume.
      composite->AddCommand(
          std::make_unique<CCmdChangeQuestion>(campaign, existing, 28, CValue(volume->VolumeID)));
      for (nuvra_wave::CModality* response : existing->Modalities)
        composite->AddCommand(
            std::make_unique<CCmdChangeModality>(campaign, response, 11, CValue(volume->VolumeID)));
      composite->AddCommand(
          m_factory.createQuestionMatching(*campaign, *volume, *existing, *source));
      Execute(std::move(composite));
      return;
    }
  }

  // All four builders are checked before anything runs. Checking them one by one later could leave
  // a new question in the campaign with no way to match it.
  if (!m_factory.newQuestion || !m_factory.createQuestionMatching || !m_factory.rematchQuestion ||
      !m_factory.rematchModality)
    return;
  nuvra_wave::SGuid group{};
  CreateGuid(group);
  std::unique_ptr<CCmdVirtual> create = m_factory.newQuestion(*campaign, *volume, *source);
  if (!create) return;
  // Every command of this path gets the same GUID, which lets UndoLastCommandGroup take them back
  // together.
  create->groupGuid = group;
  // Cleared first, so that an ID left by an earlier creation is not mistaken for this one. It is
  // filled in while the command runs, and the new question is then looked up by it.
  m_lastQuestionId = 0;
  if (!Execute(std::move(create))) return;
  nuvra_wave::CQuestion* created =
      campaign->FindQuestion(static_cast<std::int32_t>(m_lastQuestionId));
  if (!created) return;
  // The source question may have moved with the reload: look it up again.
  ::CQuestion* sourceNow = nullptr;
  if (!volume->SourceQuestionnaire ||
      !volume->SourceQuestionnaire->FindQuestionById(source->GetCodeQuestion(), sourceNow))
    return;

  // The matching and the re-match take the created question as an argument, so they cannot be
  // built until the first command has run. That is why this is a group of separate commands and
  // not one composite.
  auto first = std::make_unique<CMetaCmd>(IDS_CREATE_NEW_QUESTION);
  first->AddCommand(m_factory.createQuestionMatching(*campaign, *volume, *created, *sourceNow));
  first->AddCommand(m_factory.rematchQuestion(*campaign, *volume, *created));
  first->groupGuid = group;
  bool ran = Execute(std::move(first));
  if (ran) {
    auto second = std::make_unique<CMetaCmd>(IDS_CREATE_NEW_QUESTION);
    // The responses are walked only after the question has been matched and re-matched, so the
    // list is the one that step leaves behind.
    for (nuvra_wave::CModality* response : created->Modalities)
      second->AddCommand(
          m_factory.rematchModality(*campaign, *volume, *created, *sourceNow, *response));
    second->groupGuid = group;
    ran = Execute(std::move(second));
  }
  // A failure in either composite undoes the group, which includes the question created at the
  // start. The page is reloaded only if something was undone; with no current question the 0 makes
  // the reselection go by row.
  if (!ran && m_core.History().UndoLastCommandGroup())
    ReloadAndReselect(m_currentQuestion ? m_currentQuestion->QuestionID : 0);
}

// ---- Create New Campaign Response ----

void CRightReconciliationPage::OnCreateCampaignResponse() {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CQuestion* question = m_currentQuestion;
  ::CQuestion* sourceQuestion = m_currentSourceQuestion;
  if (!campaign || !question || !sourceQuestion) return;
  // The volume comes from the first row that carries the current question's key, not from the
  // focus row. A question without a row gives no volume, and nothing is created.
  const int firstRow = m_questionRows.GetFirstRowOfKey(question->QuestionID);
  nuvra_wave::CVolume* volume = firstRow == kInvalidRow ? nullptr : VolumeOfRow(firstRow);
  if (!volume) return;
  const CModalite* source = SourceResponseOfRow(m_responseGrid->GetFocusRow());
  if (!source) return;
  nuvra_wave::SGuid group{};
  CreateGuid(group);

  // The counterpart is sought by short caption in the campaign's current language, among the
  // responses of this question only. No types are compared here, unlike for questions.
  nuvra_wave::CModality* existing = question->FindModalityByCaption(
      source->GetLocalisedShortCaption(static_cast<std::uint16_t>(campaign->CurrentLanguageID)),
      campaign->CurrentLanguageID);
  // The same rule as for questions: the existing response must not be deleted, must start after
  // this volume and must have no later matching that begins in this wave. A response that first
  // appears in wave 4 can be moved back to wave 2; one that already appears in this volume cannot,
  // and a new one is created.
  if (existing && existing->DeletionWaveID == nuvra_wave::kOpenEnd &&
      campaign->IsVolumeBefore(volume->VolumeID, existing->AppearanceVolumeID)) {
    std::int32_t later = -1;
    const bool matchedLater =
        FindLaterResponseMatchingStart(*campaign, existing->ModalityID, volume->VolumeID, later);
    const nuvra_wave::CWave* laterWave = matchedLater ? campaign->FindWaveOfVolume(later) : nullptr;
    if (!matchedLater || (laterWave && laterWave->WaveID != m_waveId)) {
      if (!m_factory.createModalityMatching) return;
      // Both changes fit in one composite, which is undone as one step, so no group GUID is set on
      // it.
      auto composite = std::make_unique<CMetaChangeModAppVolIDCmd>(IDS_CREATE_NEW_RESPONSE, volume,
                                                                   existing, nullptr);
      composite->AddCommand(
          std::make_unique<CCmdChangeModality>(campaign, existing, 11, CValue(volume->VolumeID)));
      composite->AddCommand(
          m_factory.createModalityMatching(*campaign, *volume, *existing, *source));
      Execute(std::move(composite));
      return;
    }
  }

  if (!m_factory.newModality || !m_factory.createModalityMatching || !m_factory.rematchModality)
    return;
  std::unique_ptr<CCmdVirtual> create =
      m_factory.newModality(*campaign, *volume, *question, *source);
  if (!create) return;
  create->groupGuid = group;
  m_lastResponseId = 0;
  // The code is copied before Execute, so that the source response can be found again by number
  // afterwards and not through the earlier pointer.
  const std::int32_t sourceID = source->GetCode();
  if (!Execute(std::move(create))) return;
  nuvra_wave::CModality* created =
      campaign->FindModality(static_cast<std::int32_t>(m_lastResponseId));
  const CModalite* sourceNow = nullptr;
  if (!created ||
      !static_cast<const ::CQuestion*>(sourceQuestion)->FindModaliteById(sourceID, sourceNow))
    return;
  // Matching comes before the re-match, and both wait for the created response, which exists only
  // once the first command has run.
  auto composite = std::make_unique<CMetaCmd>(IDS_CREATE_NEW_RESPONSE);
  composite->AddCommand(m_factory.createModalityMatching(*campaign, *volume, *created, *sourceNow));
  composite->AddCommand(
      m_factory.rematchModality(*campaign, *volume, *question, *sourceQuestion, *created));
  composite->groupGuid = group;
  // Both commands share the group, so a failure here also takes back the new response and the page
  // is then reloaded.
  if (!Execute(std::move(composite)) && m_core.History().UndoLastCommandGroup())
    ReloadAndReselect(m_currentQuestion ? m_currentQuestion->QuestionID : 0);
}

// ---- Context menus of the cells ----

bool CRightReconciliationPage::BuildCellMenu(bool questions, int row, wxMenu& menu) const {
  // Builds the popup for one cell: all entries start disabled and are then enabled by what the row
  // holds. The row is an argument but the column is read from the grid's focus, so OnCellMenu must
  // move the focus to the clicked cell first.
  const int column = (questions ? m_questionGrid : m_responseGrid)->GetFocusColumn();
  if (!platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(),
                                    questions ? kQuestionCellMenu : kResponseCellMenu, 0))
    return false;
  // The gestures of the other entries come with drag and drop: disabled.
  for (wxMenuItem* item : menu.GetMenuItems()) item->Enable(false);
  // An ID that the popup does not contain is ignored, so the menu table may leave out entries
  // listed below.
  auto enable = [&menu](unsigned id, bool on) {
    if (wxMenuItem* item = menu.FindItem(platform::ui::WxId(id))) item->Enable(on);
  };
  // The difference lookups are not const, and this method is, hence the cast.
  auto* self = const_cast<CRightReconciliationPage*>(this);
  if (questions) {
    // Breaking and creating exclude each other: a row with both sides offers the break, a row with
    // only the source offers creation, and a row with only the campaign question offers neither.
    const bool campaignSide = QuestionOfRow(row) != nullptr;
    enable(ID_VIEW_QUESTION_DIFFERENCES, campaignSide && SourceQuestionOfRow(row) && self->RowHasDiffs(row));
    enable(ID_BREAK_QUESTION_MATCHING, campaignSide && SourceQuestionOfRow(row) != nullptr);
    enable(ID_CREATE_CAMPAIGN_QUESTION, !campaignSide && SourceQuestionOfRow(row) != nullptr);
    enable(ID_REMATCH_SOURCE_QUESTION, CanStartQuestionDrag(row, column));
    const nuvra_wave::CQuestion* question = QuestionOfRow(row);
    enable(ID_REMOVE_CAMPAIGN_QUESTION, question && !IsDeletedInWave(question->DeletionWaveID) &&
                                            IsCampaignQuestionTextColumn(column));
    enable(ID_REORDER_RESPONSES, question && SourceQuestionOfRow(row) &&
                                     QuestionHasResponses(*question) &&
                                     IsCampaignQuestionTextColumn(column));
  } else if (m_currentQuestion) {
    // This branch needs a current question; without one every response entry stays disabled.
    const bool campaignSide = ResponseOfRow(row) != nullptr;
    std::multimap<std::int32_t, std::shared_ptr<CDiffInfo>> diffs;
    enable(ID_VIEW_RESPONSE_DIFFERENCES,
           campaignSide && SourceResponseOfRow(row) &&
               self->CollectResponseDiffs(static_cast<std::int32_t>(m_responseRows.GetKeyOfRow(row)), diffs) > 0);
    enable(ID_BREAK_RESPONSE_MATCHING, campaignSide && SourceResponseOfRow(row) != nullptr);
    enable(ID_CREATE_CAMPAIGN_RESPONSE, !campaignSide && SourceResponseOfRow(row) != nullptr);
    const nuvra_wave::CModality* response = ResponseOfRow(row);
    const bool live = response && !IsDeletedInWave(response->DeletionWaveID);
    // While a merge is pending, a re-match can be started only from a row that has no campaign
    // response. The merge entry below is likewise off until the pending one is over.
    enable(ID_REMATCH_SOURCE_RESPONSE,
           CanStartResponseRematch(row, column) && (!response || !m_pendingMerge));
    enable(ID_REMOVE_CAMPAIGN_RESPONSE, live && IsCampaignResponseTextColumn(column));
    enable(ID_MERGE_CAMPAIGN_RESPONSE,
           live && !m_pendingMerge && IsCampaignResponseTextColumn(column));
  }
  return true;
}

// Runs the command behind a menu ID. True means that the ID is known, not that anything changed:
// the handlers may still return early when the row does not suit them, and their results are not
// passed on.
bool CRightReconciliationPage::RunCellCommand(unsigned id) {
  switch (id) {
    case ID_VIEW_QUESTION_DIFFERENCES: {
      CQuestionDiffsDlg dialog(this, MakeDiffsContext());
      OnViewQuestionDifferences(dialog);
      return true;
    }
    case ID_VIEW_RESPONSE_DIFFERENCES: {
      CModalityDiffsDlg dialog(this, MakeDiffsContext());
      OnViewResponseDifferences(dialog);
      return true;
    }
    case ID_BREAK_QUESTION_MATCHING:
      OnBreakQuestionMatching();
      return true;
    case ID_BREAK_RESPONSE_MATCHING:
      OnBreakResponseMatching();
      return true;
    case ID_CREATE_CAMPAIGN_QUESTION:
      OnCreateCampaignQuestion();
      return true;
    case ID_CREATE_CAMPAIGN_RESPONSE:
      OnCreateCampaignResponse();
      return true;
    case ID_REMATCH_SOURCE_QUESTION:
      // This and the two similar cases below run no command. They store the focus cell as the
      // starting point and raise a flag for the gesture to be completed later.
      m_rematchQuestionCell = {m_questionGrid->GetFocusRow(), m_questionGrid->GetFocusColumn()};
      m_pendingQuestionRematch = true;
      return true;
    case ID_MERGE_CAMPAIGN_RESPONSE:
      m_mergeCell = {m_responseGrid->GetFocusRow(), m_responseGrid->GetFocusColumn()};
      m_pendingMerge = true;
      return true;
    case ID_REMOVE_CAMPAIGN_QUESTION:
      RemoveCampaignQuestion(QuestionOfRow(m_questionGrid->GetFocusRow()), true);
      return true;
    case ID_REMOVE_CAMPAIGN_RESPONSE:
      RemoveCampaignResponse(ResponseOfRow(m_responseGrid->GetFocusRow()));
      return true;
    case ID_REORDER_RESPONSES:
      ReorderResponsesLikeSource();
      return true;
    case ID_REMATCH_SOURCE_RESPONSE:
      m_rematchResponseCell = {m_responseGrid->GetFocusRow(), m_responseGrid->GetFocusColumn()};
      m_pendingResponseRematch = true;
      return true;
    default:
      return false;
  }
}

void CRightReconciliationPage::OnCellMenu(CWaveGridCtrl& grid, int row, int column) {
  // The menu is the clicked cell's: it becomes the focus cell first.
  if (row != grid.GetFocusRow() || column != grid.GetFocusColumn()) grid.SetFocusCell(row, column);
  wxMenu menu;
  // The grid's address decides which popup is built: anything other than the question grid is
  // treated as the response grid.
  if (!BuildCellMenu(&grid == m_questionGrid, row, menu)) return;
  // The command runs once the popup is down: a dialog it opens from inside
  // the popup's own loop, with the popup's pointer grab still held, never
  // gets the keyboard.
  unsigned chosen = 0;
  menu.Bind(wxEVT_MENU, [&chosen](wxCommandEvent& event) { chosen = platform::ui::CommandId(event.GetId()); });
  PopupMenu(&menu);
  // chosen stays 0 when the popup is dismissed without a choice, so 0 cannot serve as a command
  // ID.
  if (chosen) RunCellCommand(chosen);
}

}  // namespace tide
