/*
 * Shows a ready-made HTML report in a web view and can write it to a file and open that file. The
 * HTML has to be set before the dialog opens, because OnInitDialog loads it once. The file output
 * works from the stored HTML, not from the web view, so it does not need one.
 */
#include "campaign/dialogs/DuplicateQuestionsReportDlg.h"

#include <wx/webview.h>

#include "campaign/shell/FileUtils.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate ReportTemplate() {
  using ui::CtrlKind;
  using D = CDuplicateQuestionsReportDlg;
  return {D::IDD,
          "Duplicate Questions",
          388,
          200,
          false,
          false,
          {{-1, CtrlKind::Static,
            "There are questions in the campaign that share the same shortcut. Details are below:", 7, 7, 374, 10},
           {D::IDC_BROWSER, CtrlKind::Custom, "", 7, 20, 374, 152},
           {D::IDC_OPEN_IN_BROWSER, CtrlKind::Button, "Open in Browser", 7, 179, 70, 14},
           {IDOK, CtrlKind::Button, "Save Anyway", 277, 179, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Cancel", 331, 179, 50, 14}}};
}

}  // namespace

CDuplicateQuestionsReportDlg::CDuplicateQuestionsReportDlg(wxWindow* parent, const std::string& campaignName)
    : CDialog(ReportTemplate(), parent), m_campaignName(campaignName) {
  openFile = [](std::string& error, const std::string& path) { return OpenInBrowser(error, path); };
  MapCommand(IDC_OPEN_IN_BROWSER, [this] { OnOpenInBrowser(); });
}

wxWindow* CDuplicateQuestionsReportDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  // Without a web view backend the base class makes the control and m_browser stays null, which
  // OnInitDialog checks for.
  if (control.id == IDC_BROWSER && wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    m_browser = wxWebView::New(parent, WxIdOf(control.id), wxWebViewDefaultURLStr);
    return m_browser;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CDuplicateQuestionsReportDlg::OnInitDialog() {
  const bool result = CDialog::OnInitDialog();
  if (m_browser) m_browser->SetPage(wxString::FromUTF8(m_html), "file:///");
  return result;
}

std::string CDuplicateQuestionsReportDlg::ReportFileTitle() const {
  // Only the campaign name is cleaned; the quotes and fixed words are added afterwards.
  const std::string name = CleanFileTitle(m_campaignName.empty() ? "Unknown" : m_campaignName);
  return "Campaign '" + name + "' Duplicate Questions Report";
}

void CDuplicateQuestionsReportDlg::OnOpenInBrowser() {
  std::string path, error;
  // Writing comes first because it fills in the path to open. An empty `openFile` counts as
  // success, and `error` holds the text of whichever step failed. m_lastPath changes only when
  // both steps succeed.
  if (!WriteHtmlReportFile(error, m_html, ReportFileTitle(), path) || (openFile && !openFile(error, path))) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  m_lastPath = path;
}

}  // namespace tide
