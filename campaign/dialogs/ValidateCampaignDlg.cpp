/*
 * Shows the findings of a campaign check, applies the corrections on request, and runs the check
 * itself behind a window that can skip it. Both long operations work alike: a worker advances an
 * atomic counter and sets a done flag, while the calling thread polls them about every 30 ms,
 * moves the bar and pumps window events so the program keeps painting. For the validation dialog,
 * findings and page must be set before it opens, since its initialisation reads both.
 */
#include "campaign/dialogs/ValidateCampaignDlg.h"

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <thread>

#include "campaign/dialogs/ReportDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Prompter.h"

namespace tide {

namespace ui = platform::ui;

namespace {

// The page is a Custom control, so it is made in CreateCustomControl.
ui::CDialogTemplate ValidateTemplate() {
  using ui::CtrlKind;
  using D = CValidateCampaignDlg;
  return {D::IDD,
          "Campaign Validation",
          539,
          293,
          false,
          false,
          {{D::IDC_TEXT, CtrlKind::Static,
            "Errors and inconsistencies have been found in the campaign. To open the campaign "
            "successfully, the campaign must be validated.",
            4, 4, 528, 14},
           {D::IDC_BROWSER, CtrlKind::Custom, "", 4, 20, 528, 248},
           {D::IDC_SAVE, CtrlKind::Button, "Save...", 8, 272, 62, 14},
           {D::IDC_OPEN_IN_BROWSER, CtrlKind::Button, "Open in Browser", 74, 272, 62, 14},
           {D::IDC_VALIDATE, CtrlKind::Button, "Validate", 402, 272, 62, 14, ui::kCtrlDefault},
           {IDOK, CtrlKind::Button, "Close", 468, 272, 62, 14}}};
}

ui::CDialogTemplate SkipTemplate() {
  using ui::CtrlKind;
  using D = CSkipValidationDlg;
  return {D::IDD,
          "Checking the campaign validity",
          187,
          58,
          false,
          false,
          {{D::IDC_TEXT, CtrlKind::Static, "", 7, 5, 173, 10},
           {D::IDC_PROGRESS, CtrlKind::Custom, "", 7, 19, 173, 12},
           {IDCANCEL, CtrlKind::Button, "Skip Validation", 110, 37, 70, 14}}};
}

// Must match the end of the report page byte for byte for OnValidate to insert its sentence inside
// the body.
constexpr char kClosingTail[] = "\t</body>\r\n</html>\r\n";

}  // namespace

CValidateCampaignDlg::CValidateCampaignDlg(wxWindow* parent, CWaveAppCore& core)
    : CDialog(ValidateTemplate(), parent), m_core(core) {
  MapCommand(IDC_VALIDATE, [this] { OnValidate(); });
  MapCommand(IDC_SAVE, [this] { OnSave(); });
  MapCommand(IDC_OPEN_IN_BROWSER, [this] { OnOpenInBrowser(); });
}

// Without a web view backend m_browser stays null. The page is then not displayed, but saving and
// opening it still work, as they use m_html.
wxWindow* CValidateCampaignDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                    wxWindow* parent) {
  if (control.id == IDC_BROWSER && wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    m_browser = wxWebView::New(parent, WxIdOf(control.id), wxWebViewDefaultURLStr);
    return m_browser;
  }
  return CDialog::CreateCustomControl(control, parent);
}

// The wave order flag counts when false, unlike the lists, which count when not empty.
bool CValidateCampaignDlg::HasCorrections() const {
  const ValidationFindings& f = m_findings;
  return !f.missingCampaignQuestions.empty() || !f.missingCampaignResponses.empty() ||
         !f.missingSourceQuestions.empty() || !f.missingSourceResponses.empty() ||
         !f.newLanguages.empty() || !f.deletedQuestions.empty() || !f.deletedResponses.empty() ||
         !f.waveOrderIsValid;
}

// The base class runs first, so that the controls exist before they are used. Exactly one of Close
// and Validate starts enabled: Validate when there is something to correct.
bool CValidateCampaignDlg::OnInitDialog() {
  const bool result = CDialog::OnInitDialog();
  GetSafeHwnd()->SetMinSize(wxSize(kMinWidth, kMinHeight));
  // The baseline from which OnSize measures its first change.
  m_lastClient = GetSafeHwnd()->GetClientSize();
  const bool corrections = HasCorrections();
  EnableItem(IDOK, !corrections);
  EnableItem(IDC_VALIDATE, corrections);
  ShowPage();
  return result;
}

void CValidateCampaignDlg::ShowPage() {
  if (m_browser) m_browser->SetPage(wxString::FromUTF8(m_html), "file:///");
}

void CValidateCampaignDlg::OnValidate() {
  // The corrections run once at most: any result, even a failure, blocks a second run.
  if (!HasCorrections() || m_result >= 0) return;
  wxBusyCursor wait;
  CorrectionJob job;
  job.campaign = m_core.GetCampaign();
  job.findings = &m_findings;
  CProgressDlg* progress = ShowProgressDialog(
      "Validating the campaign", "Correcting invalid matchings...", 100, GetSafeHwnd());
  const int range = CountCorrections(job);
  if (progress) {
    // A range of at least 1 keeps the bar valid when nothing was counted.
    progress->m_progress->SetRange(std::max(range, 1));
    progress->m_progress->SetValue(0);
  }
  ui::PumpPendingMessages();
  std::atomic<bool> done{false};
  int result = 0;
  // If the worker does not start, the result stays 0 and the page reports a failure. The callback
  // refers to the local `done`, so this function must not leave the loop before it is set.
  if (StartCorrectionWorker(m_core, job, [&done] { done.store(true); })) {
    while (!done.load()) {
      // Capped, because the counter is not bound to stay within the counted range.
      if (progress) progress->m_progress->SetValue(std::min(job.counter.load(), range));
      ui::PumpPendingMessages();
      wxMilliSleep(30);
    }
    std::string error;
    // The command is finished on this thread, after the worker has reported done.
    result = m_core.FinishWorkerCommand(&error) ? 1 : 0;
  }
  m_result = result;
  // Failure comes first, then remaining loop mismatches, and only then the plain success text.
  const std::string sentence =
      result == 0 ? "The campaign could not be validated; note that any changes to the campaign "
                    "have not been saved."
      : !m_findings.loopHierarchyMismatches.empty()
          ? "The campaign has been validated, but there are matched questions that have "
            "different loop hierarchies. These cannot be corrected by Tide - you must check and "
            "correct these manually so that the campaign can be opened in Zizuzoz and Prism.\r\n"
          : "The campaign is now valid; note that any changes to the campaign have not been "
            "saved.";
  const std::string heading = "<h2>" + sentence + "</h2>\r\n";
  // Leaves out the terminating zero: the array has 20 bytes, the tail 19.
  const std::size_t tail = sizeof kClosingTail - 1;
  // Just before the page's closing tags; a page without them gets it at its end.
  if (m_html.size() >= tail && m_html.compare(m_html.size() - tail, tail, kClosingTail) == 0)
    m_html.insert(m_html.size() - tail, heading);
  else
    m_html += heading;
  ShowPage();
  if (progress) {
    progress->m_progress->SetValue(std::max(range - 1, 0));
    ui::PumpPendingMessages();
    progress->m_text->SetLabel(result ? "The campaign has been validated!"
                                      : "Failed to validate the campaign");
    // Ten turns of 100 ms keep the final text visible for about a second while the window still
    // repaints.
    for (int i = 0; i < 10; ++i) {
      ui::PumpPendingMessages();
      wxMilliSleep(100);
    }
    // The progress object deletes itself with its window, so `progress` must not be used after
    // this.
    progress->DestroyWindow();
    ui::PumpPendingMessages();
  }
  if (result && m_core.Hooks().showCampaign) m_core.Hooks().showCampaign();
  EnableItem(IDC_VALIDATE, false);
  // Close becomes available after a failure too, so the user is not held in the dialog.
  EnableItem(IDOK, true);
}

void CValidateCampaignDlg::OnSave() {
  ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "html";
  request.filter = platform::strings::LoadString(IDS_HTML_FILTER);
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  std::string path = paths.front(), error;
  if (!WriteHtmlReportFile(error, m_html, "Campaign Validation", path)) AfxMessageBox(error, MB_OK);
}

void CValidateCampaignDlg::OnOpenInBrowser() {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const std::string name = campaign && !campaign->Name.empty() ? campaign->Name : "Unknown";
  std::string path, error;
  // The path starts empty and is filled in by the write. A failed write skips the browser, so one
  // message at most appears.
  if (!WriteHtmlReportFile(error, m_html,
                           "Campaign '" + CleanFileTitle(name) + "' Validation Report", path) ||
      !OpenInBrowser(error, path))
    AfxMessageBox(error, MB_OK);
}

// The page takes what the window gains; the buttons keep to their corners.
void CValidateCampaignDlg::OnSize(int width, int height) {
  // Sizes arriving before OnInitDialog has set the baseline are ignored.
  if (m_lastClient == wxSize() || !m_browser) return;
  // Going from 800x500 to 850x480 gives 50 and -20: the page becomes wider and lower, Save moves
  // up 20, and Validate moves up 20 and right 50.
  const int dx = width - m_lastClient.x, dy = height - m_lastClient.y;
  m_browser->SetSize(m_browser->GetSize() + wxSize(dx, dy));
  for (int id : {static_cast<int>(IDC_SAVE), static_cast<int>(IDC_OPEN_IN_BROWSER),
                 static_cast<int>(IDC_VALIDATE), IDOK}) {
    wxWindow* button = GetDlgItem(id);
    const bool right = id == IDC_VALIDATE || id == IDOK;
    if (button) button->Move(button->GetPosition() + wxPoint(right ? dx : 0, dy));
  }
  // Becomes the new baseline, so that each change is applied once.
  m_lastClient = wxSize(width, height);
}

CSkipValidationDlg::CSkipValidationDlg(wxWindow* parent) : CDialog(SkipTemplate(), parent) {}

wxWindow* CSkipValidationDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                  wxWindow* parent) {
  if (control.id == IDC_PROGRESS) {
    // The range of 100 is provisional; RunSkippableValidation sets the real one.
    m_gauge = new wxGauge(parent, WxIdOf(control.id), 100);
    return m_gauge;
  }
  return CDialog::CreateCustomControl(control, parent);
}

wxStaticText* CSkipValidationDlg::Text() const { return Item<wxStaticText>(IDC_TEXT); }

// Returns only once `work` has ended, even after a skip, so `work` must watch `cancel` itself to
// stop early. If the window cannot be created, the check still runs, with no way to skip it.
void RunSkippableValidation(wxWindow* parent, int range, std::atomic<int>& counter,
                            std::atomic<bool>& cancel, const std::function<void()>& work,
                            int lingerMs) {
  CSkipValidationDlg dialog(parent);
  const bool shown = dialog.Create(parent);
  if (shown) {
    dialog.Gauge()->SetRange(std::max(range, 1));
    dialog.Text()->SetLabel("Comparing campaign and source...");
    dialog.GetSafeHwnd()->CentreOnParent();
    dialog.GetSafeHwnd()->Show();
  }
  std::atomic<bool> done{false};
  // The thread borrows this function's locals and arguments by reference. An exception leaving
  // `work` would end the program.
  std::thread worker([&] {
    work();
    done.store(true);
  });
  // Only this window takes input while the check runs.
  {
    // Lives only in this block, so the other windows are enabled again before the closing text
    // lingers.
    wxWindowDisabler modal(shown ? dialog.GetSafeHwnd() : nullptr);
    while (!done.load()) {
      if (shown) {
        if (dialog.Skipped()) cancel.store(true);
        dialog.Gauge()->SetValue(std::min(counter.load(), std::max(range, 1)));
      }
      ui::PumpPendingMessages();
      wxMilliSleep(30);
    }
  }
  worker.join();
  if (!shown) return;
  // Catches a press made after the loop last looked; the button is then disabled so the outcome
  // cannot change under its text.
  if (dialog.Skipped()) cancel.store(true);
  dialog.EnableItem(IDCANCEL, false);
  dialog.Text()->SetLabel(cancel.load() ? "Checking campaign cancelled" : "Checking completed!");
  // Counts in steps of 50, so 1000 ms takes 20 turns and 0 skips the wait.
  for (int waited = 0; waited < lingerMs; waited += 50) {
    ui::PumpPendingMessages();
    wxMilliSleep(50);
  }
  // The dialog object is a local, so its window is destroyed and the pending events handled before
  // it goes out of scope.
  dialog.DestroyWindow();
  ui::PumpPendingMessages();
}

}  // namespace tide
