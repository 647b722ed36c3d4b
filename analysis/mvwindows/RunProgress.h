// The progress window of a long analysis run: the gauge's text and bar with
// a Cancel button. The engines ask it between steps; it lets the window's
// events through a few times a second, so Cancel can be pressed, and answers
// false once it was.
#pragma once

#include <chrono>
#include <string>

#include "analysis/multivariate/RunProgress.h"
#include "analysis/tablewindow/GaugeDlg.h"

namespace zizuzoz {

class CRunProgress : public CGaugeDlg, public IRunProgress {
 public:
  enum { IDC_CANCEL_RUN = 1113 };
  CRunProgress(wxWindow* parent, const std::string& text);
  ~CRunProgress() override;

  bool Continue(double done) override;
  bool CancelRequested() const { return m_cancelled; }

 private:
  bool m_cancelled = false;
  std::chrono::steady_clock::time_point m_last;
};

}  // namespace zizuzoz
