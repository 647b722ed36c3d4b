#include "analysis/mvwindows/RunProgress.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

constexpr unsigned kStrCancel = 63884;
// How often the bar moves and the events go through: often enough for
// Cancel to answer at once, rarely enough to cost the run nothing.
constexpr auto kYieldPeriod = std::chrono::milliseconds(50);

}  // namespace

CRunProgress::CRunProgress(wxWindow* parent, const std::string& text) : CGaugeDlg(parent) {
  SetName("CRunProgress");
  SetText(text);
  SetRange(0, 1);
  auto* cancel = new wxButton(this, IDC_CANCEL_RUN, wxString::FromUTF8(platform::strings::LoadString(kStrCancel)));
  GetSizer()->Add(cancel, 0, wxALIGN_CENTRE_HORIZONTAL | wxBOTTOM, 6);
  Fit();
  CentreOnParent();
  cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_cancelled = true; });
  Update();
  m_last = std::chrono::steady_clock::now();
}

CRunProgress::~CRunProgress() = default;

bool CRunProgress::Continue(double done) {
  if (m_cancelled) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_last < kYieldPeriod) return true;
  m_last = now;
  SetPos(done);
  // Only this window takes input meanwhile: the run's own windows stay as they are.
  wxSafeYield(this, true);
  return !m_cancelled;
}

}  // namespace zizuzoz
