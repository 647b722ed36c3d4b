#include "tools/shell/GaugeDlg.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>

namespace nuvratools {

using namespace platform::ui;

namespace {

constexpr int kTextId = 1031;
constexpr int kBarId = 1025;

CDialogTemplate GaugeTemplate() {
  CDialogTemplate t;
  t.id = 221;
  t.cx = 270;
  t.cy = 44;
  t.controls = {{kTextId, CtrlKind::Static, "", 7, 7, 256, 14, kCtrlCenter},
                {kBarId, CtrlKind::Custom, "", 7, 24, 256, 13, 0}};
  return t;
}

}  // namespace

CGaugeDlg::CGaugeDlg(wxWindow* parent) : CDialog(GaugeTemplate(), parent) { Create(parent); }

CGaugeDlg::~CGaugeDlg() { DestroyWindow(); }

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

void CGaugeDlg::SetPos(int position) {
  int at = GaugePosition(m_lower, m_upper, position);
  if (at >= 0 && m_bar) m_bar->SetValue(std::min(at, 32767));
}

int CGaugeDlg::GetBarPosition() const { return m_bar ? m_bar->GetValue() : 0; }

int PumpMessages() {
  if (!wxTheApp) return 1;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  wxTheApp->ProcessPendingEvents();
  if (loop) {
    while (loop->Pending()) {
      if (!loop->Dispatch()) return 0;
    }
  } else {
    wxTheApp->Yield(true);
  }
  return 1;
}

}  // namespace nuvratools
