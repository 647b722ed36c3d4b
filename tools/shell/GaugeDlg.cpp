#include "tools/shell/GaugeDlg.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>

#include <chrono>
#include <memory>

#include "platform/ui/MessageBox.h"
#include "tools/shell/AppServices.h"

namespace nuvratools {

using namespace platform::ui;

namespace {

constexpr int kTextId = 1031;
constexpr int kBarId = 1025;

CDialogTemplate GaugeTemplate() {
  CDialogTemplate t;
  t.id = 221;
  t.cx = 270;
  t.cy = 62;
  t.controls = {{kTextId, CtrlKind::Static, "", 7, 7, 256, 14, kCtrlCenter},
                {kBarId, CtrlKind::Custom, "", 7, 24, 256, 13, 0},
                {IDCANCEL, CtrlKind::Button, "Annuler", 110, 42, 50, 14, 0}};
  return t;
}

// The innermost modal dialog on screen, `closing` left out.
wxDialog* OpenModalDialog(wxWindow* closing) {
  wxDialog* innermost = nullptr;
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog != closing && dialog->IsModal())
      innermost = dialog;
  return innermost;
}

bool IsWithin(wxWindow* window, wxWindow* ancestor) {
  for (; window; window = window->GetParent())
    if (window == ancestor) return true;
  return false;
}

}  // namespace

void EnableUnlessCovered(std::vector<wxWeakRef<wxWindow>> windows, wxWindow* closing) {
  wxDialog* modal = OpenModalDialog(closing);
  auto covered = std::make_shared<std::vector<wxWeakRef<wxWindow>>>();
  for (wxWeakRef<wxWindow>& window : windows) {
    if (!window) continue;
    // The toolkit keeps a modal dialog's cover with a grab, which a progress
    // window shown inside it breaks: the disabled state alone holds it.
    if (!modal || IsWithin(window.get(), modal))
      window->Enable();
    else
      covered->push_back(window);
  }
  if (covered->empty()) return;
  const auto release = [covered, modal] {
    if (covered->empty()) return;
    std::vector<wxWeakRef<wxWindow>> back;
    back.swap(*covered);
    EnableUnlessCovered(std::move(back), modal);
  };
  modal->Bind(wxEVT_SHOW, [release](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) release();
  });
  modal->Bind(wxEVT_DESTROY, [release, modal](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == modal) release();
  });
}

namespace {

// Every other window on screen loses its input while the progress window is up.
std::vector<wxWeakRef<wxWindow>> DisableAllBut(wxWindow* own) {
  std::vector<wxWeakRef<wxWindow>> disabled;
  for (wxWindow* top : wxTopLevelWindows) {
    if (top == own || !top->IsShown() || !top->IsEnabled()) continue;
    top->Disable();
    disabled.emplace_back(top);
  }
  return disabled;
}

}  // namespace

CGaugeDlg::CGaugeDlg(wxWindow* parent) : CDialog(GaugeTemplate(), parent) {
  Create(parent);
  m_disabled = DisableAllBut(GetSafeHwnd());
}

CGaugeDlg::~CGaugeDlg() {
  wxWindow* own = GetSafeHwnd();
  DestroyWindow();
  EnableUnlessCovered(std::move(m_disabled), own);
}

wxWindow* CGaugeDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != kBarId) return CDialog::CreateCustomControl(control, parent);
  m_bar = new wxGauge(parent, wxID_ANY, 32767);
  return m_bar;
}

bool CGaugeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (GetSafeHwnd()) GetSafeHwnd()->Centre(wxBOTH);
  if (m_bar) m_bar->SetRange(32767);
  return true;
}

void CGaugeDlg::DoDataExchange(CDataExchange& dx) { DDX_Text(dx, kTextId, m_text); }

void CGaugeDlg::SetText(const std::string& text) {
  m_text = text;
  UpdateData(false);
}

void CGaugeDlg::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
}

void CGaugeDlg::OnCancel() {
  m_cancelled = true;
  EnableItem(IDCANCEL, false);
}

void CGaugeDlg::AllowCancel(bool allow) { EnableItem(IDCANCEL, allow && !m_cancelled); }

void CGaugeDlg::SetPos(int position) {
  int at = GaugePosition(m_lower, m_upper, position);
  if (at < 0 || !m_bar) return;
  at = std::min(at, 32767);
  // Moving and painting the bar at every step would cost more than the
  // work itself: it follows a few times a second, and at its end.
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  // A bar that stays where it is still lets the window be served as often.
  const bool moved = m_bar->GetValue() != at;
  if (now - m_paintedAt < 100 && (at != 32767 || !moved)) return;
  m_paintedAt = now;
  if (moved) {
    m_bar->SetValue(at);
    if (wxWindow* w = GetSafeHwnd()) w->Update();
  }
  // The window, Annuler included, is served while the engine works.
  AppServices().Pump();
}

int CGaugeDlg::GetBarPosition() const { return m_bar ? m_bar->GetValue() : 0; }

int PumpMessages() {
  if (!wxTheApp) return 1;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  wxTheApp->ProcessPendingEvents();
  if (loop && loop->IsRunning()) {
    // A false Dispatch() only says the toolkit's innermost loop was asked to
    // return (GTK asks it of the enclosing loop each time a modal dialog
    // closes): this round of serving ends, the work goes on.
    while (loop->Pending())
      if (!loop->Dispatch()) break;
  } else {
    wxTheApp->Yield(true);
  }
  return AppServices().IsClosing() ? 0 : 1;
}

void InstallPump() { AppServices().SetPump(&PumpMessages); }

}  // namespace nuvratools
