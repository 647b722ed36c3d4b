// CXTaskDialog: the task dialog as programs written for the system one
// describe it, laid out by LayoutTaskDialog and run as a CDialog through the
// prompter. The callback gets the TDN_ notifications; its methods stand for
// the TDM_ messages a callback may send.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/TaskDialogLayout.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxTimer;
class wxWindow;

namespace platform::ui {

class CXTaskDialog;

// notification, wParam, lParam; a result of 1 to TDN_BUTTON_CLICKED keeps the dialog open.
using TaskDialogCallback = std::function<long(CXTaskDialog& dialog, int notification, std::intptr_t wParam,
                                              const std::string& lParam)>;

class CXTaskDialog : public CDialog {
 public:
  // 0 on success, -1 when the window cannot be made. The
  // pressed button, the selected radio button (-1 for none) and the
  // verification state go through the pointers that are not null.
  static long ShowIndirect(const CTaskDialogConfig& config, TaskDialogCallback callback, wxWindow* parent,
                           int* button, int* radioButton, bool* verification);

  CXTaskDialog(const CTaskDialogConfig& config, TaskDialogCallback callback, wxWindow* parent);
  ~CXTaskDialog() override;

  const CTaskDialogLayout& Layout() const { return m_layout; }
  bool Expanded() const { return m_expanded; }

  // TDM_CLICK_BUTTON, TDM_ENABLE_BUTTON, TDM_ENABLE_RADIO_BUTTON, TDM_CLICK_RADIO_BUTTON,
  // TDM_CLICK_VERIFICATION, TDM_SET_ELEMENT_TEXT (0 content, 1 expanded information,
  // 2 footer, 3 main instruction; false when absent; nothing is resized),
  // TDM_SET_PROGRESS_BAR_RANGE and TDM_SET_PROGRESS_BAR_POS (the previous position).
  void ClickButton(int id);
  void EnableButton(int id, bool enable);
  void ClickRadioButton(int id);
  void ClickVerification(bool checked, bool focus);
  bool SetElementText(int element, const std::string& text);
  void SetProgressBarRange(int minimum, int maximum);
  int SetProgressBarPos(int position);
  // TDM_SET_MARQUEE_PROGRESS_BAR: while on, the bar moves to and fro every
  // `milliseconds` (0: 30), its position aside; off shows the position again.
  void SetMarqueeProgressBar(bool on, int milliseconds);
  bool IsMarquee() const { return m_marquee; }
  // TDM_SET_PROGRESS_BAR_STATE (PBST_NORMAL 1, PBST_ERROR 2, PBST_PAUSED 3):
  // kept and answered with 1; the toolkit's bar has one colour.
  int SetProgressBarState(int state);
  int GetProgressBarState() const { return m_progressState; }

  int m_pressed = 0;
  int m_radio = -1;
  bool m_verification = false;

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const CDialogControl& control, wxWindow* parent) override;
  int DefaultButtonId() const override { return m_layout.defaultButton; }
  void PostNcDestroy() override;

 private:
  long Notify(int notification, std::intptr_t wParam = 0, const std::string& lParam = {});
  void OnButton(int id);
  void ToggleExpanded();
  void Place();
  void PaintBackground();

  CTaskDialogConfig m_config;
  TaskDialogCallback m_callback;
  CTaskDialogLayout m_layout;
  bool m_expanded = false;
  int m_progressMin = 0;
  int m_progressPos = 0;
  int m_progressState = 1;
  bool m_marquee = false;
  std::unique_ptr<wxTimer> m_marqueeTimer;
  // TDF_CALLBACK_TIMER: every 200 ms, the time since the start or since the callback last returned 1.
  std::unique_ptr<wxTimer> m_timer;
  std::chrono::steady_clock::time_point m_timerReference;
};

}  // namespace platform::ui
