// The page's find, clipboard and response-order commands.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "campaign/commands/CommandHistory.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/OrderingCommands.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/shell/ReconciliationDialogs.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace tide {

// Answers the page's find, copy, select-all and response-order commands. Grid rows become model
// objects through the row mappers and the page's row lookups, where a campaign key of 0 or less
// means the row has no campaign item. The order commands do not change the model themselves: each
// builds a command object and hands it to Execute, whose result they return. The enabling tests
// repeat the conditions on focus and current question that the commands rely on, so a change to
// one side has to be carried to the other.
void CRightReconciliationPage::OnFindQuestion(IFindQuestionDialog& dialog) {
  std::set<std::int32_t> allowed;
  for (int row = CWaveGridCtrl::kFixedRows; row < m_questionGrid->GetRowCount(); ++row) {
    const long key = m_questionRows.GetKeyOfRow(row);
    // The set keeps a question once even when it is matched in several volumes and so fills
    // several rows.
    if (key > 0) allowed.insert(static_cast<std::int32_t>(key));
    // Column 9, the source code cell, carries the VolumeID as its item data; -1 marks a row
    // without a source question.
    const auto volumeID = static_cast<std::int32_t>(m_questionGrid->GetItemData(row, 9));
    if (volumeID != -1)
      dialog.AddSourceQuestion(volumeID, m_sourceQuestionRows.GetKeyOfRow(row), SourceQuestionOfRow(row));
  }
  dialog.SetWave(m_waveId, allowed);
  m_core.EnterModalState();
  const int answer = dialog.DoModal();
  // Leaving comes before any of the returns below, so a cancelled dialog does not leave the core
  // in its modal state.
  m_core.LeaveModalState();
  if (answer == kDialogCancel) return;
  if (dialog.ChoseCampaignQuestion()) {
    if (dialog.GetQuestionID() == -1) return;
    const int row = m_questionRows.GetFirstRowOfKey(dialog.GetQuestionID());
    if (row != kInvalidRow) m_questionGrid->GoToCell(row, 4);
    return;
  }
  // A source key can be shown in several volumes: the chosen one's row.
  const std::string key = dialog.GetSourceKey();
  // The walk's position lives in the mapper, not in this loop, so the body must not start another
  // lookup there before it goes on. GoToCell can set off focus handling, which is why the loop
  // returns right after it.
  for (int row = m_sourceQuestionRows.GetFirstRowOfKey(key); row != kInvalidRow;
       row = m_sourceQuestionRows.GetNextRowOfKey(key))
    if (m_questionGrid->GetItemData(row, 9) == dialog.GetVolumeID()) {
      m_questionGrid->GoToCell(row, 10);
      return;
    }
}

// Works in two passes: the first finds the rectangle around all selected cells, the second writes
// that rectangle out. Header rows are left out, and an empty selection gives an empty string.
std::string CRightReconciliationPage::SelectionText(const CWaveGridCtrl& grid) {
  int top = -1, bottom = -1, left = -1, right = -1;
  for (int row = CWaveGridCtrl::kFixedRows; row < grid.GetNumberRows(); ++row)
    for (int column = 0; column < grid.GetNumberCols(); ++column)
      if (grid.IsInSelection(row, column)) {
        // Rows are scanned downwards, so the first hit fixes top and the latest one bottom;
        // columns come in any order and need min and max.
        if (top < 0) top = row;
        bottom = row;
        left = left < 0 ? column : std::min(left, column);
        right = std::max(right, column);
      }
  std::string text;
  for (int row = top; top >= 0 && row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      // An unselected cell inside the rectangle stays blank but keeps its tab, so columns line up
      // when pasted. With only (2,3) and (4,5) selected, three lines come out, each with two tabs,
      // and the middle one has no text.
      if (grid.IsInSelection(row, column)) text += grid.GetItemText(row, column);
      if (column < right) text += '\t';
    }
    text += '\n';
  }
  return text;
}

bool CRightReconciliationPage::CopySelection(CWaveGridCtrl& grid) {
  const std::string text = SelectionText(grid);
  // With nothing selected the clipboard is not even opened, so its former contents survive.
  if (text.empty() || !wxTheClipboard->Open()) return false;
  // The clipboard takes ownership of the data object, so it must not be deleted here.
  const bool done = wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  wxTheClipboard->Close();
  return done;
}

bool CRightReconciliationPage::RunEditCommand(unsigned id, wxWindow* focus) {
  CWaveGridCtrl* grid = nullptr;
  // The focus usually sits on a child window of the grid, so the parents are climbed until one of
  // the two grids is met. A null focus finds neither.
  for (CWaveGridCtrl* candidate : {m_questionGrid, m_responseGrid})
    for (const wxWindow* w = focus; w; w = w->GetParent())
      if (w == candidate) grid = candidate;
  if (!grid) return false;
  if (id == ID_EDIT_COPY) return CopySelection(*grid);
  if (id != ID_EDIT_SELECT_ALL) return false;
  grid->SelectAll();
  return true;
}

bool CRightReconciliationPage::CanMoveCurrentResponse(bool down) const {
  const auto& flags = m_core.Settings().viewOptions.flags;
  // Only while every response matching is shown.
  for (int bit = 11; bit < 15; ++bit)
    if (!flags[bit]) return false;
  const int row = m_responseGrid->GetFocusRow();
  if (row < 0 || m_responseGrid->GetFocusColumn() < 0 || !m_currentQuestion) return false;
  if (m_responseRows.GetKeyOfRow(row) <= 0) return false;
  const nuvra_wave::CModality* response = ResponseOfRow(row);
  // A response with order 3 may go down only if the question has one with order 4, and up only if
  // it has one with order 2.
  return response &&
         m_currentQuestion->FindModalityByOrder(response->ModalityOrder + (down ? 1 : -1)) != nullptr;
}

// One step and a move to the edge share a test: both need a neighbour on that side.
bool CRightReconciliationPage::IsOrderCommandEnabled(unsigned id) const {
  switch (id) {
    case ID_MOVE_RESPONSE_DOWN:
    case ID_MOVE_RESPONSE_BOTTOM: return CanMoveCurrentResponse(true);
    case ID_MOVE_RESPONSE_UP:
    case ID_MOVE_RESPONSE_TOP: return CanMoveCurrentResponse(false);
    default: return false;
  }
}

bool CRightReconciliationPage::MoveResponseToEdge(bool top) {
  if (m_questionGrid->GetFocusRow() < 0 || !m_currentQuestion) return false;
  const int row = m_responseGrid->GetFocusRow();
  if (row < 0 || m_responseRows.GetKeyOfRow(row) <= 0) return false;
  nuvra_wave::CModality* response = ResponseOfRow(row);
  if (!response) return false;
  // The command gets the question as well, since the edge depends on all its responses; a single
  // step needs just the two that swap.
  return Execute(std::make_unique<CCmdMoveResponse>(m_core.GetCampaign(), m_currentQuestion, response, top));
}

bool CRightReconciliationPage::MoveResponseStep(bool up) {
  if (m_questionGrid->GetFocusRow() < 0) return false;
  const int row = m_responseGrid->GetFocusRow();
  if (row < CWaveGridCtrl::kFixedRows || m_responseRows.GetKeyOfRow(row) <= 0) return false;
  // The neighbouring row, not the neighbouring order: a deleted response
  // between them is not shown and does not count.
  const int neighbour = row + (up ? -1 : 1);
  // A neighbour in the header, past the last row or without a campaign response ends the move, so
  // a swap stays among the campaign responses.
  if (neighbour < CWaveGridCtrl::kFixedRows || neighbour >= m_responseGrid->GetRowCount() ||
      m_responseRows.GetKeyOfRow(neighbour) <= 0)
    return false;
  nuvra_wave::CModality* response = ResponseOfRow(row);
  nuvra_wave::CModality* other = ResponseOfRow(neighbour);
  if (!response || !other) return false;
  return Execute(std::make_unique<CCmdSwapResponseOrder>(m_core.GetCampaign(), response, other));
}

// The direction is not stored on the page but read from the command history: the first sort by a
// header is ascending, the next one descending, and so on.
bool CRightReconciliationPage::SortResponses(int key, int side) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  if (!m_currentQuestion || !wave) return false;
  bool descending = false;
  int position = -1;
  // The search resumes from position, which the call has to advance for the loop to end.
  while (tide::CCmdVirtual* found = m_core.History().FindCommandOfClass(typeid(CCmdSortResponses), position)) {
    const auto* sort = static_cast<CCmdSortResponses*>(found);
    // Question, key and side must all agree, so sorting by another header or in another question
    // does not turn this one round.
    if (sort->question == m_currentQuestion && sort->sortKey == key && sort->sortBasis == side) {
      descending = !sort->descending;
      break;
    }
  }
  return Execute(std::make_unique<CCmdSortResponses>(campaign, wave, m_currentQuestion, key, side, descending));
}

bool CRightReconciliationPage::ReorderResponsesLikeSource() {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  if (!m_currentQuestion || !wave) return false;
  return Execute(std::make_unique<CCmdReorderQuesModalities>(campaign, wave, m_currentQuestion));
}

// Here known tells a disabled command (true, result false) from one whose state the page does not
// decide (false).
bool CRightReconciliationPage::IsEditCommandEnabled(unsigned id, const wxWindow* focus, bool& known) const {
  known = true;
  const CWaveGridCtrl* grid = nullptr;
  for (const CWaveGridCtrl* candidate : {m_questionGrid, m_responseGrid})
    for (const wxWindow* w = focus; w; w = w->GetParent())
      if (w == candidate) grid = candidate;
  switch (id) {
    case ID_EDIT_COPY:
    case ID_EDIT_SELECT_ALL:
      if (!focus) {
        known = false;
        return false;
      }
      if (id == ID_EDIT_SELECT_ALL) return grid != nullptr;
      // Uses the same test as CopySelection. A single selected empty cell still yields a line
      // break, so Copy is enabled for it.
      return grid && !SelectionText(*grid).empty();
    case ID_REAPPLY_MATCHES_ON_PAGE: return false;
    case ID_SORT_BY_SOURCE_ORDER: {
      const auto& flags = m_core.Settings().viewOptions.flags;
      for (int bit = 11; bit < 15; ++bit)
        if (!flags[bit]) return false;
      return m_questionGrid->GetFocusRow() >= 0 && m_questionGrid->GetFocusColumn() >= 0 && m_currentQuestion &&
             QuestionHasResponses(*m_currentQuestion);
    }
    default:
      known = false;
      return false;
  }
}

// Only the title row sorts; true means that a sort command ran.
bool CRightReconciliationPage::OnResponseHeaderClick(int row, int column) {
  if (row != 1) return false;
  // One response without an entry code refuses the sort by code, as its place would be undefined;
  // a question with no responses passes.
  auto campaignCodes = [this] {
    if (!m_currentQuestion) return false;
    for (const nuvra_wave::CModality* response : m_currentQuestion->Modalities)
      if (response->EntryCode.empty()) return false;
    return true;
  };
  auto sourceCodes = [this] {
    if (!m_currentSourceQuestion) return false;
    for (int i = 0; i < m_currentSourceQuestion->GetNbreModalite(); ++i)
      if (m_currentSourceQuestion->GetModalite(i).GetEntryCode().empty()) return false;
    return true;
  };
  // Columns 3 and 7 hold the entry codes, 4 and 8 the short captions, as SetUpResponseHeader lays
  // them out.
  switch (column) {
    case 3: return campaignCodes() && SortResponses(1, 0);
    case 4: return SortResponses(0, 0);
    case 7: return sourceCodes() && SortResponses(1, 1);
    case 8: return SortResponses(0, 1);
    default: return false;
  }
}

}  // namespace tide
