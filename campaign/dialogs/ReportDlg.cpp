/*
 * Shows an HTML report in a window that can save it or open it in the browser, and shows the
 * progress of long work in a small bar window. ShowReportDialog creates the report window, then
 * gives it its title, HTML and place. For progress, MakeProgressSink opens the dialog and wraps it
 * in a CDialogProgress, whose calls set the text and move the CProgressBar. The work shares the UI
 * thread with the windows, so the sink takes events and repaints along the way.
 */
#include "campaign/dialogs/ReportDlg.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideStrings.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide {

namespace {

namespace ui = platform::ui;

ui::CDialogTemplate ReportTemplate() {
  using ui::CtrlKind;
  return {CReportDlg::IDD,
          "Dialog",
          539,
          293,
          true,
          false,
          {{CReportDlg::IDC_BROWSER, CtrlKind::Custom, "<Report Browser>", 4, 4, 528, 260},
           {CReportDlg::IDC_SAVE, CtrlKind::Button, "Save...", 8, 272, 64, 16},
           {CReportDlg::IDC_OPEN_IN_BROWSER, CtrlKind::Button, "Open in Browser", 74, 272, 64, 16},
           {IDOK, CtrlKind::Button, "Close", 466, 272, 64, 16, ui::kCtrlDefault}}};
}

ui::CDialogTemplate ProgressTemplate() {
  using ui::CtrlKind;
  return {CProgressDlg::IDD,
          "Dialog",
          187,
          38,
          false,
          false,
          {{CProgressDlg::IDC_TEXT, CtrlKind::Static, "Static", 7, 5, 173, 10},
           {CProgressDlg::IDC_PROGRESS, CtrlKind::Custom, "", 7, 19, 173, 12}}};
}

// Centred on the main window (on the screen without one), and kept whole on
// the main window's screen: a main window near an edge, or not placed yet,
// would otherwise push it past the edge.
void CentreOnMainWindow(wxWindow& window) {
  wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  // GetTopWindow may answer the very window being placed; it then counts as having no main window
  // and is centred on the screen.
  if (main == &window) main = nullptr;
  const int index = wxDisplay::GetFromWindow(main ? main : &window);
  const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
  wxSize d = window.GetSize();
  // Shrinking to the screen's usable area comes before the clamps below: a window larger than the
  // area would put their upper limit under the lower one, which std::clamp does not allow.
  d.DecTo(area.GetSize());
  if (d != window.GetSize()) window.SetSize(d);
  const wxRect m = main ? main->GetRect() : area;
  int x = m.x + m.width / 2 - d.x / 2, y = m.y + m.height / 2 - d.y / 2;
  // GetRight is the last column inside, hence the + 1. With an area from 0 to 1919 and a window
  // 600 wide the limit is 1320, so a main window at 1500 and 400 wide, which would give 1400, puts
  // it at 1320.
  x = std::clamp(x, area.x, area.GetRight() + 1 - d.x);
  y = std::clamp(y, area.y, area.GetBottom() + 1 - d.y);
  window.Move(x, y);
}

}  // namespace

CReportDlg::CReportDlg(wxWindow* parent) : CDialog(ReportTemplate(), parent) {
  MapCommand(IDC_SAVE, [this] { OnSave(); });
  MapCommand(IDC_OPEN_IN_BROWSER, [this] { OnOpenInBrowser(); });
}

wxWindow* CReportDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  // Without a web view backend m_browser stays null and the base class handles the control.
  // SetReportHtml then just stores the HTML, which Save and Open in Browser work from.
  if (control.id == IDC_BROWSER && wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    m_browser = wxWebView::New(parent, WxIdOf(control.id), wxWebViewDefaultURLStr);
    return m_browser;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CReportDlg::OnInitDialog() {
  const bool result = CDialog::OnInitDialog();
  GetSafeHwnd()->SetMinSize(wxSize(kMinWidth, kMinHeight));
  // The starting size from which OnSize measures its first change.
  m_lastClient = GetSafeHwnd()->GetClientSize();
  return result;
}

void CReportDlg::Close() {
  // Deferred: the window may be inside one of its own handlers.
  if (wxWindow* window = GetSafeHwnd()) window->Destroy();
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
  // The report's title is the chosen file's name without folder and extension:
  // "reports/wave1.html" gives "wave1".
  const std::string title = std::filesystem::path(path).stem().string();
  if (!WriteHtmlReportFile(error, m_html, title, path)) AfxMessageBox(error, MB_OK);
}

void CReportDlg::OnOpenInBrowser() {
  std::string path, error;
  // The path goes in empty and is what OpenInBrowser then opens, so the writing step has to supply
  // it. If writing fails, the browser is not tried and the message is the writer's.
  if (!WriteHtmlReportFile(error, m_html, CleanFileTitle(GetWindowText()), path) ||
      !OpenInBrowser(error, path))
    AfxMessageBox(error, MB_OK);
}

// The page takes what the window gains; the buttons keep to their corners.
void CReportDlg::OnSize(int width, int height) {
  // A zero size means that OnInitDialog has not recorded the client size yet, so there is nothing
  // to measure a change against.
  if (m_lastClient == wxSize()) return;
  // From 800 x 500 to 900 x 560, dx is 100 and dy is 60: the page grows by both, the two left
  // buttons move down 60, and Close moves right 100 and down 60.
  const int dx = width - m_lastClient.x, dy = height - m_lastClient.y;
  if (wxWindow* page = GetDlgItem(IDC_BROWSER)) page->SetSize(page->GetSize() + wxSize(dx, dy));
  for (int id : {static_cast<int>(IDC_SAVE), static_cast<int>(IDC_OPEN_IN_BROWSER), IDOK}) {
    wxWindow* button = GetDlgItem(id);
    if (button) button->Move(button->GetPosition() + wxPoint(id == IDOK ? dx : 0, dy));
  }
  // Changes are added to the present positions, so without this update the next call would apply
  // the same change again.
  m_lastClient = wxSize(width, height);
}

CReportDlg* ShowReportDialog(wxWindow* parent, const std::string& title, const std::string& html) {
  auto* dialog = new CReportDlg(parent);
  if (!dialog->Create()) {
    delete dialog;
    return nullptr;
  }
  dialog->SetWindowText(title);
  dialog->SetReportHtml(html);
  CentreOnMainWindow(*dialog->GetSafeHwnd());
  return dialog;
}

CProgressBar::CProgressBar(wxWindow* parent, wxWindowID id, int range)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), m_range(std::max(range, 0)) {
  // The system then does not erase the background, so the paint handler has to cover the whole
  // client area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    // The trough and the filled part in the system's colours: the theme's
    // renderer draws the fill of a window without focus barely visible.
    const wxRect trough = GetClientRect();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(trough);
    wxRect filled = trough;
    filled.Deflate(1);
    // The product is formed in long long so that a wide bar with large values cannot overflow int.
    // A width of 200 at value 30 of 120 fills 50; a range of 0 fills nothing and avoids the
    // division.
    filled.width = m_range > 0 ? static_cast<int>(static_cast<long long>(filled.width) * m_value / m_range) : 0;
    if (filled.width <= 0) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(filled);
  });
}

void CProgressBar::SetRange(int range) {
  m_range = std::max(range, 0);
  // Keeps the value within 0 to m_range when the range shrinks: 80 becomes 50 under a new range of
  // 50.
  m_value = std::min(m_value, m_range);
  Refresh();
}

void CProgressBar::SetValue(int value) {
  value = std::clamp(value, 0, m_range);
  // An unchanged value costs no repaint, so callers may report the same position often.
  if (value == m_value) return;
  m_value = value;
  Refresh();
}

CProgressDlg::CProgressDlg(wxWindow* parent) : CDialog(ProgressTemplate(), parent) {}

wxWindow* CProgressDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_PROGRESS) return CDialog::CreateCustomControl(control, parent);
  // The 100 is a starting range; ShowProgressDialog replaces it with the caller's.
  return new CProgressBar(parent, WxIdOf(control.id), 100);
}

bool CProgressDlg::OnInitDialog() {
  m_text = Item<wxStaticText>(IDC_TEXT);
  // ShowProgressDialog and CDialogProgress use this pointer without a test, so it must be set
  // before Create returns.
  m_progress = Item<CProgressBar>(IDC_PROGRESS);
  // With a colour of its own the window clears its area at each repaint:
  // with the theme's it showed what lay under it and drew its text over
  // the text before.
  if (wxWindow* window = GetSafeHwnd()) window->SetBackgroundColour(window->GetBackgroundColour());
  return CDialog::OnInitDialog();
}

CProgressDlg* ShowProgressDialog(const std::string& title, const std::string& text, int range,
                                 wxWindow* parent) {
  auto* dialog = new CProgressDlg(parent);
  if (!dialog->Create()) {
    delete dialog;
    return nullptr;
  }
  dialog->SetWindowText(title);
  CentreOnMainWindow(*dialog->GetSafeHwnd());
  dialog->GetSafeHwnd()->Refresh();
  dialog->SetDlgItemText(CProgressDlg::IDC_TEXT, text);
  dialog->m_progress->SetRange(static_cast<std::uint16_t>(range));
  // Lets the new window appear before the caller begins its work on this thread.
  PumpPendingMessages();
  return dialog;
}

namespace {
// Also works with a null dialog, which is what a failed ShowProgressDialog gives: positions are
// still recorded, but nothing is drawn.
class CDialogProgress : public CProgressSink {
 public:
  // With a range of 0 the test in SetPos would be 0 * 100 < 0 for an unchanged position and would
  // let every call repaint; at least 1 holds those back.
  CDialogProgress(CProgressDlg* dialog, int range) : m_dialog(dialog), m_range(std::max(range, 1)) {}
  ~CDialogProgress() override { Close(); }
  void SetText(const std::string& text) override {
    if (m_dialog) m_dialog->SetDlgItemText(CProgressDlg::IDC_TEXT, text);
    PumpPendingMessages();
  }
  void SetPos(int pos) override {
    // A position beyond the bar's range shows as full, while GetPos still answers the number
    // passed in.
    if (m_dialog) m_dialog->m_progress->SetValue(std::min(pos, m_dialog->m_progress->GetRange()));
    m_pos = pos;
    // The work runs on the UI thread: about every hundredth of the bar the
    // display's events are taken (not the user's input) and the windows
    // drawn, so the bar moves and no window freezes.
    if (!m_dialog || std::abs(pos - m_paintedAt) * 100 < m_range) return;
    // With a range of 500, a move of 4 gives 400 < 500 and has returned above; a move of 5 gets
    // here. A step backwards counts by its size too.
    m_paintedAt = pos;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
    for (wxWindow* window : wxTopLevelWindows)
      if (window->IsShown()) window->Update();
  }
  int GetPos() const override { return m_pos; }
  void Close() override {
    if (!m_dialog) return;
    m_dialog->m_progress->SetValue(std::max(m_dialog->m_progress->GetRange() - 1, 0));
    m_dialog->DestroyWindow();  // the dialog deletes itself
    // Makes a second Close, such as the destructor's, return at once, and keeps later SetText and
    // SetPos calls off the destroyed window.
    m_dialog = nullptr;
    PumpPendingMessages();
  }

 private:
  CProgressDlg* m_dialog;
  int m_range;
  int m_pos = 0, m_paintedAt = 0;
};
}  // namespace

std::unique_ptr<CProgressSink> MakeProgressSink(const std::string& title, const std::string& text,
                                                int range, wxWindow* parent) {
  return std::make_unique<CDialogProgress>(ShowProgressDialog(title, text, range, parent), range);
}

// Handles all waiting events, the user's input included, and then runs idle processing once.
// Handlers can therefore run in the middle of the caller's work. The answer is false only when
// there is no application object.
bool PumpPendingMessages() {
  if (!wxTheApp) return false;
  while (wxTheApp->Pending()) wxTheApp->Dispatch();
  wxTheApp->ProcessIdle();
  return true;
}

}  // namespace tide
