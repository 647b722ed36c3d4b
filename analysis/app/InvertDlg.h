// CInvertDlg: "Invert database" (dialog 213): a second after it opens, the
// study's per-question data files are written behind a progress bar; Cancel
// only raises the stop flag, so the dialog stays until the run has ended,
// then closes by itself. A stopped or failed run writes no stamp.
#pragma once

#include <memory>
#include <string>

#include "analysis/study/StudyStrings.h"
#include "platform/ui/Dialog.h"

namespace platform::ui {
class CWindowTimers;
}

namespace zizuzoz {

class CEtude;
struct InvertPlan;

class CInvertDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 213, IDC_PROGRESS = 1112, IDC_STEP = 1113 };
  // "Please recalculate all variables": a computed variable's file was not written.
  static constexpr unsigned kStrRecalculateVariables = 63493;
  // What the run does at its item `done` (0: before the first).
  static std::string StepText(const InvertPlan& plan, std::size_t done);
  static constexpr unsigned kStartTimer = 101;

  CInvertDlg(wxWindow* parent, CEtude& study);
  ~CInvertDlg() override;
  bool Stopped() const { return m_stop; }
  bool Succeeded() const { return m_succeeded; }
  // The failure worded in the running language.
  std::string Error() const { return Tx(m_error); }
  platform::ui::CWindowTimers* Timers() const { return m_timers.get(); }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Run();
  static constexpr unsigned kStrLevelStep = 64486, kStrQuestionStep = 64487;

  CEtude& m_study;
  bool m_stop = false;
  bool m_running = false;
  bool m_succeeded = false;
  SMessage m_error;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
};

}  // namespace zizuzoz
