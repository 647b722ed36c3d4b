/*
 * Searches for duplicates on a worker thread while a progress window shows, then lists the groups
 * found and turns the ticked rows into one command for the executor. OnInitDialog starts the
 * thread, which reports progress through posted messages; its last one, kMsgDone, brings control
 * to OnSearchDone, which joins the thread, fills both lists and unlocks the controls. m_searching
 * is the gate: while it is set, closing and consolidating do nothing. Row numbers double as
 * positions in m_results, so the lists must keep the order FillLists gives them.
 */
#include "campaign/dialogs/CheckForDuplicatesDlg.h"

#include <wx/settings.h>
#include <wx/statline.h>
#include <wx/utils.h>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/dialogs/ReportDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"

namespace tide {

namespace ui = platform::ui;

namespace {

constexpr char kRowTip[] = "Remove/leave these duplicates";

ui::CDialogTemplate DuplicatesTemplate() {
  using ui::CtrlKind;
  using D = CCheckForDuplicatesDlg;
  return {D::IDD,
          "Duplicates",
          284,
          251,
          false,
          false,
          {{D::IDC_QUESTIONS_LABEL, CtrlKind::Static, "Questions", 7, 7, 270, 8},
           {D::IDC_QUESTIONS, CtrlKind::Custom, "", 7, 17, 270, 95},
           {D::IDC_RESPONSES_LABEL, CtrlKind::Static, "Responses", 7, 118, 270, 8},
           {D::IDC_RESPONSES, CtrlKind::Custom, "", 7, 128, 270, 95},
           {D::IDC_BEVEL, CtrlKind::Custom, "", 7, 228, 270, 2},
           {D::IDC_CONSOLIDATE, CtrlKind::Button, "Consolidate", 163, 232, 55, 14},
           {IDOK, CtrlKind::Button, "Close", 222, 232, 55, 14, ui::kCtrlDefault}}};
}

// Narrows a column by the scroll bar's width once the rows overflow.
void FitScrollBar(ui::CCheckListCtrl& list, int column) {
  // Rows that fit on one page bring no vertical scroll bar, so the column keeps its width.
  if (list.GetItemCount() <= list.GetCountPerPage()) return;
  const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list);
  // GetMetric answers -1 where the metric is unknown, which counts as 0 here. A column of 200 with
  // a bar of 17 becomes 183, and none shrinks below 10.
  list.SetColumnWidth(column, std::max(list.GetColumnWidth(column) - std::max(bar, 0), 10));
}

}  // namespace

CCheckForDuplicatesDlg::CCheckForDuplicatesDlg(wxWindow* parent, nuvra_wave::CCampaign* campaign,
                                               Executor execute)
    : CDialog(DuplicatesTemplate(), parent), m_campaign(campaign), m_execute(std::move(execute)) {
  MapCommand(IDC_CONSOLIDATE, [this] { OnConsolidate(); });
}

CCheckForDuplicatesDlg::~CCheckForDuplicatesDlg() {
  // Destroying a std::thread that is still joinable ends the program, and the worker writes
  // m_results, so it must finish before the members go.
  if (m_worker.joinable()) m_worker.join();
}

wxWindow* CCheckForDuplicatesDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                      wxWindow* parent) {
  if (control.id == IDC_BEVEL)
    return new wxStaticLine(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                            wxLI_HORIZONTAL);
  if (control.id == IDC_QUESTIONS || control.id == IDC_RESPONSES) {
    auto* list = new ui::CCheckListCtrl(parent, WxIdOf(control.id), wxDefaultPosition,
                                        wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    // Each tick or untick may change whether there is anything to consolidate. UpdateConsolidate
    // ignores the event while the search runs.
    list->Bind(ui::EVT_CHECKLIST_CHECKED, [this](wxCommandEvent&) { UpdateConsolidate(); });
    return list;
  }
  return CDialog::CreateCustomControl(control, parent);
}

void CCheckForDuplicatesDlg::SetUpColumns() {
  const int qw = m_questions->GetClientSize().x;
  // The tick and count columns take a tenth each and the shortcut gets the rest less 4 pixels: a
  // width of 400 gives 40, 316 and 40.
  const int tick = qw / 10;
  m_questions->AppendColumn("", wxLIST_FORMAT_CENTRE, tick);
  m_questions->AppendColumn("Question Shortcut", wxLIST_FORMAT_LEFT, qw - 2 * tick - 4);
  m_questions->AppendColumn("Count", wxLIST_FORMAT_LEFT, tick);
  m_questions->ShowHeaderCheck(true);

  // The question column takes what the others leave: with w at 400 the columns are 40, 158, 160
  // and 40, which is 2 short of w.
  const int w = m_responses->GetClientSize().x - 2;
  m_responses->AppendColumn("", wxLIST_FORMAT_CENTRE, w / 10);
  m_responses->AppendColumn("Response Short Caption", wxLIST_FORMAT_LEFT, w * 4 / 10 - 2);
  m_responses->AppendColumn("Question", wxLIST_FORMAT_LEFT,
                            w - w / 10 - (w * 4 / 10 - 2) - w / 10 - 2);
  m_responses->AppendColumn("Count", wxLIST_FORMAT_LEFT, w / 10);
  m_responses->ShowHeaderCheck(true);
}

bool CCheckForDuplicatesDlg::OnInitDialog() {
  m_questions = Item<ui::CCheckListCtrl>(IDC_QUESTIONS);
  m_responses = Item<ui::CCheckListCtrl>(IDC_RESPONSES);
  CDialog::OnInitDialog();
  SetUpColumns();
  // Close is locked too, since the dialog has to outlive the worker. OnSearchDone unlocks the same
  // four controls.
  for (int id : {int(IDC_QUESTIONS), int(IDC_RESPONSES), int(IDOK), int(IDC_CONSOLIDATE)})
    EnableItem(id, false);

  m_searching = true;
  wxBeginBusyCursor();
  m_progress =
      ShowProgressDialog("Checking for duplicates", "Checking questions", 100, GetSafeHwnd());

  wxWindow& window = *GetSafeHwnd();
  // The three handlers are bound before the thread starts, so that its first message already finds
  // them. All of them run on the window's thread, which makes it possible for them to touch
  // controls.
  ui::BindMessage(window, kMsgRange, [this](ui::WPARAM n, ui::LPARAM) -> ui::LRESULT {
    if (m_progress) m_progress->m_progress->SetRange(static_cast<std::uint16_t>(n));
    return 0;
  });
  ui::BindMessage(window, kMsgStep, [this](ui::WPARAM k, ui::LPARAM) -> ui::LRESULT {
    if (m_progress) {
      CProgressBar& bar = *m_progress->m_progress;
      // Steps are clamped to the range, so a surplus cannot push the bar past its end: 98 plus a
      // step of 5 in a range of 100 shows 100.
      bar.SetValue(std::min(bar.GetValue() + static_cast<int>(k), bar.GetRange()));
    }
    return 0;
  });
  ui::BindMessage(window, kMsgDone, [this](ui::WPARAM, ui::LPARAM) -> ui::LRESULT {
    OnSearchDone();
    return 0;
  });

  // The handle and the campaign pointer are copied for the worker, which then uses the dialog
  // itself only to store m_results.
  const ui::WindowHandle handle = ui::HandleOf(window);
  const nuvra_wave::CCampaign* campaign = m_campaign;
  m_worker = std::thread([this, handle, campaign] {
    SDuplicateResults results;
    // Without a campaign the results stay empty, but kMsgDone is still posted; without it the
    // dialog would stay locked.
    if (campaign) {
      SDuplicateProgress progress;
      progress.setRange = [handle](int n) { ui::PostMessage(handle, kMsgRange, n); };
      progress.advance = [handle](int k) { ui::PostMessage(handle, kMsgStep, k); };
      results = FindDuplicates(*campaign, progress);
    }
    // The results must be stored before kMsgDone is posted, because that message is what sends the
    // dialog to read them.
    m_results = std::move(results);
    ui::PostMessage(handle, kMsgDone);
  });
  return false;
}

void CCheckForDuplicatesDlg::OnSearchDone() {
  if (m_progress) {
    CProgressBar& bar = *m_progress->m_progress;
    bar.SetValue(std::max(bar.GetRange() - 1, 0));
    m_progress->DestroyWindow();  // deletes itself
    // DestroyWindow frees the object, so the pointer is cleared; the range and step handlers test
    // it before use.
    m_progress = nullptr;
  }
  // Posting kMsgDone is the worker's last act, so this wait is short. After the join, m_results
  // belongs to this thread alone.
  if (m_worker.joinable()) m_worker.join();
  FillLists();
  // Must be cleared before UpdateConsolidate below, which returns at once while it is set. That
  // call then corrects the Consolidate button, which the loop enables regardless of ticks.
  m_searching = false;
  wxEndBusyCursor();
  for (int id : {int(IDC_QUESTIONS), int(IDC_RESPONSES), int(IDOK), int(IDC_CONSOLIDATE)})
    EnableItem(id, true);
  UpdateConsolidate();
  GotoDlgCtrl(IDOK);
}

void CCheckForDuplicatesDlg::FillLists() {
  // Row n shows the nth entry of the results; OnConsolidate relies on this when it passes bare row
  // numbers.
  for (const auto& [shortcut, group] : m_results.questions) {
    const long row = m_questions->AppendRow(
        {"", wxString::FromUTF8(shortcut), wxString::Format("%d", static_cast<int>(group.size()))},
        true);
    m_questions->SetCellToolTip(row, 0, kRowTip);
  }
  FitScrollBar(*m_questions, 1);

  const std::int32_t language = m_campaign ? m_campaign->DefaultLanguageID : 0;
  // The caption shown is that of the group's first response, so a group must never be empty.
  for (const auto& [question, group] : m_results.responses) {
    const long row =
        m_responses->AppendRow({"", wxString::FromUTF8(group.front()->GetShortCaption(language)),
                                wxString::FromUTF8(question->Shortcut),
                                wxString::Format("%d", static_cast<int>(group.size()))},
                               true);
    m_responses->SetCellToolTip(row, 0, kRowTip);
  }
  FitScrollBar(*m_responses, 2);
}

void CCheckForDuplicatesDlg::UpdateConsolidate() {
  if (m_searching) return;
  // Only rows that are both ticked and enabled count, so rows already handed over no longer keep
  // the button alive.
  EnableItem(IDC_CONSOLIDATE, m_questions->AnyEnabledChecked() || m_responses->AnyEnabledChecked());
}

void CCheckForDuplicatesDlg::OnConsolidate() {
  if (m_searching || !m_campaign || m_campaign->Waves.empty()) return;
  std::vector<int> questionRows, responseRows;
  for (long row = 0; row < m_questions->GetRowCount(); ++row)
    if (m_questions->IsChecked(row) && m_questions->IsRowEnabled(row)) {
      questionRows.push_back(static_cast<int>(row));
      // A row is disabled as it is collected, so a second press skips it. It stays in the list,
      // which keeps the numbers of the rows after it in step with m_results.
      m_questions->SetRowEnabled(row, false);
    }
  for (long row = 0; row < m_responses->GetRowCount(); ++row)
    if (m_responses->IsChecked(row) && m_responses->IsRowEnabled(row)) {
      responseRows.push_back(static_cast<int>(row));
      m_responses->SetRowEnabled(row, false);
    }
  // Nothing is left to consolidate: an empty composite is never run.
  if (std::unique_ptr<CCmdVirtual> command =
          MakeConsolidation(*m_campaign, m_results, questionRows, responseRows))
    m_execute(std::move(command));
}

void CCheckForDuplicatesDlg::OnOK() {
  if (m_searching) return;
  EndDialog(IDOK);
}

void CCheckForDuplicatesDlg::OnCancel() {
  // The worker writes into this dialog: it cannot end before the search has.
  if (m_searching) return;
  EndDialog(IDCANCEL);
}

}  // namespace tide
