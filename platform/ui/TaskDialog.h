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
#include <vector>

#include <wx/bitmap.h>
#include <wx/control.h>

class wxTimer;
class wxWindow;

namespace platform::ui {

class CXTaskDialog;

// A text with "<A HREF=...>...</A>" links, wrapped to its width; a click on
// a link hands its address to `onLink`.
class CXTaskDialogLinkText : public wxControl {
 public:
  CXTaskDialogLinkText(wxWindow* parent, int wxId, const std::string& markup,
                       std::function<void(const std::string&)> onLink);
  void SetMarkup(const std::string& markup);
  // Where each link lies after the last paint, in client pixels.
  struct CLinkPlace {
    std::string address;
    wxRect rect;
  };
  const std::vector<CLinkPlace>& LinkPlaces() const { return m_places; }

 private:
  struct CRun {
    std::string text, address;  // no address: plain text
  };
  void OnPaint();
  void OnMotion(const wxPoint& point);
  void OnClick(const wxPoint& point);
  const CLinkPlace* LinkAt(const wxPoint& point) const;
  bool AcceptsFocus() const override { return false; }
  wxSize DoGetBestSize() const override { return GetSize(); }

  std::vector<CRun> m_runs;
  std::vector<CLinkPlace> m_places;
  std::function<void(const std::string&)> m_onLink;
};

// A command link drawn as the system draws one: an arrow (or the shield
// when elevation is required), the title in the large font and the note
// under it; hot under the pointer, pressed while held.
class CXTaskDialogCommandLink : public wxControl {
 public:
  CXTaskDialogCommandLink(wxWindow* parent, int wxId, const std::string& text, bool withIcon);
  void SetFonts(const wxFont& large, const wxFont& normal);
  void SetElevationRequired(bool required);
  bool ElevationRequired() const { return m_shield; }
  bool Hot() const { return m_hot; }
  bool Pressed() const { return m_pressed; }

 private:
  void OnPaint();
  void Press();
  bool AcceptsFocus() const override { return IsEnabled(); }
  wxSize DoGetBestSize() const override { return GetSize(); }

  std::string m_title, m_note;
  bool m_withIcon;
  bool m_shield = false, m_hot = false, m_pressed = false;
  wxFont m_large, m_normal;
};

// The 16-pixel arrow of a command link (hot or not) and the shield.
wxBitmap TaskDialogArrow(bool hot);
wxBitmap TaskDialogShield(int size);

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
  // TDM_UPDATE_ELEMENT_TEXT: the same, always answered with 1.
  int UpdateElementText(int element, const std::string& text) {
    SetElementText(element, text);
    return 1;
  }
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
  // TDM_NAVIGATE_PAGE: the dialog is rebuilt for `config` once the caller's
  // handler has returned, then TDN_NAVIGATED.
  void NavigatePage(const CTaskDialogConfig& config);
  // TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE: the shield on button `id`.
  void SetButtonElevationRequiredState(int id, bool required);
  // TDM_UPDATE_ICON: the main icon (0) or footer icon (1) becomes `icon`
  // (a TD_..._ICON, 0 removes it).
  void UpdateIcon(int which, int icon);
  int MainIcon() const { return m_config.mainIcon; }
  int FooterIcon() const { return m_config.footerIcon; }
  // An expand or collapse is being drawn; clicks on the expando wait.
  bool Animating() const { return m_animating; }
  // Off, the information shows or hides at once.
  void SetAnimation(bool on) { m_animate = on; }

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
  void AnimationStep();
  void Place();
  void PaintBackground();
  void MapItems();
  void InitControls();
  void Navigate(const CTaskDialogConfig& config);
  wxWindow* MakeItemControl(const CTaskItem& item, wxWindow* parent);
  wxBitmap IconBitmap(int icon, int size) const;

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
  bool m_animate = true;
  std::unique_ptr<wxTimer> m_animation;
  bool m_animating = false;
  int m_animationTarget = 0, m_animationStep = 0;
};

}  // namespace platform::ui
