/*
 * Switches the right pane between its two child pages and passes commands on to the reconciliation
 * page. Each Show function records its page in m_pageShown (0 tree, 1 reconciliation, 2 before the
 * first of these calls), hides the other page, sizes and shows its own, then fills it. Page
 * pointers are null until InitialUpdate, so they are tested before use, directly or through
 * IsReconciliationPageShown. m_shownWaveId keeps the last wave asked for, even after the tree goes
 * back to the whole campaign.
 */
#include "campaign/shell/RightView.h"

#include <wx/frame.h>

#include "campaign/dialogs/CaptionLibraryDlg.h"
#include "campaign/dialogs/FindQuestionDlg.h"
#include "campaign/dialogs/FixAllDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/reconcile/CampaignChecks.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace tide {

CRightView::CRightView(wxWindow* parent, CWaveAppCore& core)
    : CPaneView(parent, "RightView"), m_core(core) {
  Bind(wxEVT_SIZE, &CRightView::OnSize, this);
}

void CRightView::InitialUpdate() {
  // The null tests make a repeated call harmless: existing pages are kept and only the tree page
  // is shown and filled again. The pane is the pages' wx parent and destroys them, hence the raw
  // pointers.
  if (!m_treePage) m_treePage = new CRightTreePage(this, m_core);
  if (!m_reconciliationPage) {
    const int height = platform::profile::GetProfileInt("Layout", "QuestionsGridHeight", -1);
    m_reconciliationPage = new CRightReconciliationPage(this, m_core, height);
  }
  ShowTreePage();
}

// Sizes the page before showing it, because a hidden page is not resized by OnSize and may still
// have an old size.
void CRightView::PlacePage(wxWindow* page) {
  if (!page) return;
  page->SetSize(GetClientSize());
  page->Show();
}

// The page is made visible before LoadWave runs. Without pages, only m_pageShown and the wave ID
// are recorded.
void CRightView::ShowReconciliationPage(std::int32_t waveID) {
  m_pageShown = 1;
  if (m_treePage) m_treePage->Hide();
  PlacePage(m_reconciliationPage);
  m_shownWaveId = waveID;
  if (m_reconciliationPage) m_reconciliationPage->LoadWave(waveID);
}

void CRightView::ShowTreePage() {
  m_pageShown = 0;
  if (m_reconciliationPage) m_reconciliationPage->Hide();
  PlacePage(m_treePage);
  if (m_treePage) m_treePage->ShowCampaignQuestions();
}

void CRightView::ShowTreePageForWave(std::int32_t waveID) {
  m_pageShown = 0;
  if (m_reconciliationPage) m_reconciliationPage->Hide();
  PlacePage(m_treePage);
  // An ID of 0 or less still switches to the tree page but keeps its previous contents and the
  // remembered wave.
  if (waveID > 0) {
    m_shownWaveId = waveID;
    if (m_treePage) m_treePage->ShowWaveQuestions(waveID);
  }
}

void CRightView::ShowTreePageForVolume(std::int32_t volumeID) {
  m_pageShown = 0;
  if (m_reconciliationPage) m_reconciliationPage->Hide();
  PlacePage(m_treePage);
  if (volumeID > 0) {
    m_shownVolumeId = volumeID;
    if (m_treePage) m_treePage->ShowVolumeQuestions(volumeID);
  }
}

bool CRightView::IsReconciliationPageShown() const {
  // Tests the window's own flag as well as m_pageShown, since m_pageShown is also set to 1 when
  // there is no page yet. A true result lets callers dereference m_reconciliationPage without a
  // test of their own.
  return m_reconciliationPage && m_pageShown == 1 && m_reconciliationPage->IsShown();
}

const std::vector<unsigned>& CRightView::ForwardedCommands() {
  static const std::vector<unsigned> ids{32799, 32800, 32801, 32802, 32805, 32824,
                                         32848, 32850, 32853, 32872, 32882, 32884,
                                         32904, 32905, 32906, 57634, 57642};
  return ids;
}

bool CRightView::IsForwardedCommandEnabled(unsigned id) const {
  if (!IsReconciliationPageShown()) return false;
  switch (id) {
    case 32884:  // handled by the pane
    case 32872:  // accepted by the page, which does nothing with it
    case ID_APPLY_CAPTION_LIBRARIES:
      return true;
    case ID_FIX_ALL_DIFFERENCES:
    case ID_NEXT_DIFFERENCE:
    case ID_PREVIOUS_DIFFERENCE:
    case ID_LAST_DIFFERENCE:
    case ID_FIRST_DIFFERENCE: return m_reconciliationPage->IsDiffCommandEnabled(id);
    case ID_MOVE_RESPONSE_DOWN:
    case ID_MOVE_RESPONSE_UP:
    case ID_MOVE_RESPONSE_BOTTOM:
    case ID_MOVE_RESPONSE_TOP: return m_reconciliationPage->IsOrderCommandEnabled(id);
    case ID_FIND_QUESTION: return true;
    case ID_EDIT_COPY:
    case ID_EDIT_SELECT_ALL:
    case ID_SORT_BY_SOURCE_ORDER: {
      bool known = false;
      // The call must stay left of the &&: it fills in `known`, which is read only afterwards. A
      // command the page does not know is therefore off, whatever the call returns.
      return m_reconciliationPage->IsEditCommandEnabled(id, wxWindow::FindFocus(), known) && known;
    }
    default:
      // 32853 is never on.
      return false;
  }
}

bool CRightView::RunForwardedCommand(unsigned id) {
  // This test also guards the dereference below, as no command is enabled while the page is null
  // or hidden. 32884 and 32872 pass it but have no case here, so they end in the default and
  // return false.
  if (!IsForwardedCommandEnabled(id)) return false;
  CRightReconciliationPage& page = *m_reconciliationPage;
  switch (id) {
    case ID_NEXT_DIFFERENCE:
    case ID_PREVIOUS_DIFFERENCE:
    case ID_LAST_DIFFERENCE:
    case ID_FIRST_DIFFERENCE: return page.RunDiffNavigation(id);
    case ID_MOVE_RESPONSE_DOWN: return page.MoveResponseStep(false);
    case ID_MOVE_RESPONSE_UP: return page.MoveResponseStep(true);
    case ID_MOVE_RESPONSE_BOTTOM: return page.MoveResponseToEdge(false);
    case ID_MOVE_RESPONSE_TOP: return page.MoveResponseToEdge(true);
    case ID_SORT_BY_SOURCE_ORDER: return page.ReorderResponsesLikeSource();
    case ID_EDIT_COPY:
    case ID_EDIT_SELECT_ALL: return page.RunEditCommand(id, wxWindow::FindFocus());
    case ID_FIX_ALL_DIFFERENCES: {
      CFixAllDlg dialog(wxGetTopLevelParent(this), m_core, page.MakeDiffsContext());
      return page.OnFixAll(dialog);
    }
    case ID_APPLY_CAPTION_LIBRARIES: {
      CCaptionLibraryPrompt prompt(wxGetTopLevelParent(this), m_core);
      return page.OnApplyCaptionLibraries(prompt);
    }
    case ID_FIND_QUESTION: {
      const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
      if (!campaign) return false;
      CFindQuestionDlg dialog(wxGetTopLevelParent(this), *campaign, m_core.Settings());
      page.OnFindQuestion(dialog);
      // True means the dialog was handed to the page, not that a question was found.
      return true;
    }
    default: return false;
  }
}

void CRightView::OnFindOpenNumericEquivalents() {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  // Works from the remembered wave, not from the visible page, so it also runs while the tree page
  // is up. With no campaign, or no wave of that ID (such as the initial -1), it returns without a
  // message.
  const nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_shownWaveId) : nullptr;
  if (!wave) return;
  OpenNumericPairs pairs;
  FindOpenNumericPairs(*campaign, *wave, pairs);
  if (pairs.empty())
    AfxMessageBox(platform::strings::LoadString(IDS_NO_OPEN_NUMERIC_EQUIVALENTS),
                  MB_OK | MB_ICONINFORMATION);
  else
    ShowOpenNumericPairsReport(m_core.Hooks(), *campaign, *wave, pairs);
}

void CRightView::RefreshDifferences() {
  if (!IsReconciliationPageShown()) return;
  // The entry is marked before the reload so that LoadWave already finds the flag set. With no
  // entry the wave is simply loaded again.
  if (CampaignDiffsWaveEntry* entry = m_reconciliationPage->GetWaveDiffs())
    entry->needsFullPass = true;
  m_reconciliationPage->LoadWave(m_reconciliationPage->GetWaveID());
}

void CRightView::RefreshResponses() {
  if (!IsReconciliationPageShown()) return;
  m_reconciliationPage->ShowResponses(m_reconciliationPage->GetShownQuestionRow());
  m_reconciliationPage->LayOutResponseColumns(true);
}

void CRightView::RefreshQuestionColumns() {
  // Unlike the refreshes above, this one also reaches a hidden page, so its columns are already
  // laid out when it is next shown.
  if (m_reconciliationPage) m_reconciliationPage->LayOutQuestionColumns(true);
}

void CRightView::SelectQuestion(std::int32_t questionID) {
  if (IsReconciliationPageShown()) m_reconciliationPage->GoToQuestion(questionID);
}

long CRightView::GetCurrentResponseId() const {
  // -1 stands for no current response, which includes the time when the tree page is up.
  return IsReconciliationPageShown() ? m_reconciliationPage->GetCurrentResponseID() : -1;
}

long CRightView::GetCurrentQuestionId() const {
  return IsReconciliationPageShown() ? m_reconciliationPage->GetCurrentQuestionID() : -1;
}

void CRightView::SaveLayout() {
  CPaneView::SaveLayout();
  // If the pages were never created, the stored grid height is left as it was.
  if (m_reconciliationPage)
    platform::profile::WriteProfileInt("Layout", "QuestionsGridHeight",
                                       m_reconciliationPage->GetQuestionGridHeight());
}

void CRightView::GetSavedSize(int& width, int& height) const {
  CPaneView::GetSavedSize(width, height);
}

void CRightView::ApplyLayout() {
  // Both pages are sized, the hidden one too. The casts give the braced list a single element
  // type, which the loop needs to deduce it.
  for (wxWindow* page :
       {static_cast<wxWindow*>(m_treePage), static_cast<wxWindow*>(m_reconciliationPage)})
    if (page) page->SetSize(GetClientSize());
  if (m_reconciliationPage)
    m_reconciliationPage->LayOutPage(
        platform::profile::GetProfileInt("Layout", "QuestionsGridHeight", -1));
  // Comes last so that nothing done in LayOutPage can leave this page showing over the tree page.
  if (m_pageShown == 0 && m_reconciliationPage) m_reconciliationPage->Hide();
}

void CRightView::OnSize(wxSizeEvent& event) {
  event.Skip();
  // With m_pageShown still 2 there is nothing to place, so size events before InitialUpdate do
  // nothing.
  if (m_pageShown == 0)
    PlacePage(m_treePage);
  else if (m_pageShown == 1)
    PlacePage(m_reconciliationPage);
}

}  // namespace tide
