/*
 * Shows HTML reports in a modeless window and the progress of long operations in another. The
 * report window keeps its own copy of the page, from which saving and opening in the browser write
 * a file, and it destroys itself on closing. The progress window refuses to be closed by the user;
 * the sink made by MakeProgressSink drives it and takes it down. Pumping events by hand lets the
 * progress window repaint while the operation holds the thread.
 */
#include "campaign/shell/ReportDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include <filesystem>

#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideStrings.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide {

namespace {
constexpr int kMinWidth = 600, kMinHeight = 300;
}

CReportDlg::CReportDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Dialog", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX) {
  SetClientSize(ConvertDialogToPixels(wxSize(539, 293)));
  const wxPoint browserAt = ConvertDialogToPixels(wxPoint(4, 4));
  const wxSize browserSize = ConvertDialogToPixels(wxSize(528, 260));
  const wxSize buttonSize = ConvertDialogToPixels(wxSize(64, 16));
  // Without a web view backend m_browser stays null, so each use of it must check; saving and
  // opening in the browser still work from m_html.
  if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
    m_browser = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, browserAt, browserSize);
  m_save =
      new wxButton(this, IDC_SAVE, "Save...", ConvertDialogToPixels(wxPoint(8, 272)), buttonSize);
  m_openInBrowser = new wxButton(this, IDC_OPEN_IN_BROWSER, "Open in Browser",
                                 ConvertDialogToPixels(wxPoint(74, 272)), buttonSize);
  m_close =
      new wxButton(this, wxID_OK, "Close", ConvertDialogToPixels(wxPoint(466, 272)), buttonSize);
  m_close->SetDefault();
  SetMinSize(wxSize(kMinWidth, kMinHeight));
  // Recorded before OnSize is bound, so the first resize is measured from the size the controls
  // were laid out for.
  m_lastClient = GetClientSize();
  m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); });
  m_openInBrowser->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpenInBrowser(); });
  // The window is modeless, so closing means Destroy, not ending a modal loop.
  m_close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  Bind(wxEVT_SIZE, &CReportDlg::OnSize, this);
  Bind(wxEVT_CHAR_HOOK, &CReportDlg::OnCharHook, this);
}

void CReportDlg::SetReportHtml(const std::string& html) {
  m_html = html;
  if (m_browser) m_browser->SetPage(wxString::FromUTF8(html), "file:///");
}

void CReportDlg::OnSave() {
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "html";
  request.filter = platform::strings::LoadString(IDS_HTML_FILTER);
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  std::string path = paths.front(), error;
  // The page title is the chosen file name without folder and extension: "/tmp/wave3.html" gives
  // "wave3".
  const std::string title = std::filesystem::path(path).stem().string();
  if (!WriteHtmlReportFile(error, m_html, title, path)) AfxMessageBox(error, MB_OK);
}

void CReportDlg::OnOpenInBrowser() {
  std::string path, error;
  // The path starts empty, and OpenInBrowser gets what the write left in it. A failed write skips
  // the browser, and either failure shows its error text.
  if (!WriteHtmlReportFile(error, m_html, CleanFileTitle(GetTitle().utf8_string()), path) ||
      !OpenInBrowser(error, path))
    AfxMessageBox(error, MB_OK);
}

// Controls move by the change since the last size: from 800 x 500 to 900 x 540 the browser grows
// by 100 and 40, the two left buttons go down 40, and Close moves by both. m_lastClient must be
// updated each time, or the same change would be applied again.
void CReportDlg::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  const int dx = client.x - m_lastClient.x, dy = client.y - m_lastClient.y;
  if (m_browser) m_browser->SetSize(m_browser->GetSize() + wxSize(dx, dy));
  for (wxButton* b : {m_save, m_openInBrowser}) b->Move(b->GetPosition() + wxPoint(0, dy));
  m_close->Move(m_close->GetPosition() + wxPoint(dx, dy));
  m_lastClient = client;
}

// Enter and Escape close the window as "Close" does.
void CReportDlg::OnCharHook(wxKeyEvent& event) {
  // The hook comes before the focused control's own key handling, so Enter closes the window even
  // when "Save..." has the focus.
  const int key = event.GetKeyCode();
  if (key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    Destroy();
    return;
  }
  event.Skip();
}

// The returned pointer is good only until the window is closed, since the window deletes itself.
CReportDlg* ShowReportDialog(wxWindow* parent, const std::string& title, const std::string& html) {
  auto* dialog = new CReportDlg(parent);
  dialog->SetTitle(wxString::FromUTF8(title));
  dialog->SetReportHtml(html);
  dialog->CentreOnParent();
  dialog->Show();
  return dialog;
}

CProgressDlg::CProgressDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Dialog", wxDefaultPosition, wxDefaultSize, wxCAPTION) {
  SetClientSize(ConvertDialogToPixels(wxSize(187, 38)));
  m_text = new wxStaticText(this, 1182, "Static", ConvertDialogToPixels(wxPoint(7, 5)),
                            ConvertDialogToPixels(wxSize(173, 10)));
  m_progress = new wxGauge(this, 1181, 100, ConvertDialogToPixels(wxPoint(7, 19)),
                           ConvertDialogToPixels(wxSize(173, 12)));
  // No way to close it: the operation does.
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) { event.Veto(); });
}

CProgressDlg* ShowProgressDialog(const std::string& title, const std::string& text, int range,
                                 wxWindow* parent) {
  auto* dialog = new CProgressDlg(parent);
  dialog->SetTitle(wxString::FromUTF8(title));
  if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
    const wxRect m = main->GetRect();
    const wxSize d = dialog->GetSize();
    dialog->Move(m.x + m.width / 2 - d.x / 2, m.y + m.height / 2 - d.y / 2);
  } else {
    dialog->Centre();
  }
  dialog->Show();
  dialog->m_text->SetLabel(wxString::FromUTF8(text));
  // A range of 70000 arrives as 70000 - 65536 = 4464.
  dialog->m_progress->SetRange(static_cast<std::uint16_t>(range));
  // Lets the window paint before the caller starts its work.
  PumpPendingMessages();
  return dialog;
}

namespace {
// Holds the window until Close, which may be called early; the destructor then finds a null
// pointer and does nothing. After that, SetPos still records the position.
class CDialogProgress : public CProgressSink {
 public:
  explicit CDialogProgress(CProgressDlg* dialog) : m_dialog(dialog) {}
  ~CDialogProgress() override { Close(); }
  void SetText(const std::string& text) override {
    if (m_dialog) m_dialog->m_text->SetLabel(wxString::FromUTF8(text));
    PumpPendingMessages();
  }
  void SetPos(int pos) override {
    // The gauge is held at its range, while GetPos answers the position as given: with a range of
    // 100, SetPos(120) shows 100 and GetPos gives 120.
    if (m_dialog) m_dialog->m_progress->SetValue(std::min(pos, m_dialog->m_progress->GetRange()));
    m_pos = pos;
  }
  int GetPos() const override { return m_pos; }
  void Close() override {
    if (!m_dialog) return;
    m_dialog->m_progress->SetValue(std::max(m_dialog->m_progress->GetRange() - 1, 0));
    m_dialog->Destroy();
    // Cleared before pumping, so a handler that calls back into the sink no longer reaches the
    // destroyed window.
    m_dialog = nullptr;
    PumpPendingMessages();
  }

 private:
  CProgressDlg* m_dialog;
  int m_pos = 0;
};
}  // namespace

std::unique_ptr<CProgressSink> MakeProgressSink(const std::string& title, const std::string& text,
                                                int range, wxWindow* parent) {
  return std::make_unique<CDialogProgress>(ShowProgressDialog(title, text, range, parent));
}

// Handlers of other windows can run inside this call, so callers must expect state to change
// across it. Pending is asked before each Dispatch, which would otherwise wait for an event.
bool PumpPendingMessages() {
  if (!wxTheApp) return false;
  while (wxTheApp->Pending()) wxTheApp->Dispatch();
  wxTheApp->ProcessIdle();
  return true;
}

}  // namespace tide
