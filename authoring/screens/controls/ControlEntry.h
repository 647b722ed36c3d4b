// The screen controls that take a typed or set value:
// - CControlOpen: an edit field for numeric entries (kind 4), open texts (5),
//   rank entries (9), response search (13) and response filter entries (21).
//   Enter and Tab never reach the text; they go to the parent as 1035 (0 and
//   1). Gaining the focus sends 1036; a changed text is reported with 1047
//   when the focus leaves, or, for a filter entry, one second (timer 153)
//   after the last keystroke. A finder completes the text as it is typed.
// - CControlDateTime: a date picker (kind 11) or a time picker (kind 12),
//   both allowing no value.
// - CControlGauge: a slider from 0 to 100 (kind 10); releasing the mouse
//   sends 1035 to the parent.
#pragma once

#include <wx/textctrl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "authoring/screens/widgets/MySliderControl.h"
#include "nuvcmn/Police.h"

class wxCheckBox;
class wxDatePickerCtrl;
class wxTimePickerCtrl;
class wxDateTime;

namespace platform::ui {
class CWindowTimers;
}

namespace duvodi {

class CFastFinder;

struct SEntryLook {
  std::uint32_t m_backColour = 0xFFFFFF;  // 0x00BBGGRR
  std::uint32_t m_textColour = 0;
  CPolice m_font{"Arial", 10};
};

class CControlOpen : public wxTextCtrl {
 public:
  enum : unsigned { kMsgEnterOrTab = 1035, kMsgFocus = 1036, kMsgCommitted = 1047 };
  static constexpr unsigned kFilterTimer = 153;
  static constexpr unsigned kFilterDelayMs = 1000;

  CControlOpen(wxWindow* parent, int elementIndex, const wxRect& rect, const SEntryLook& look, bool singleLine,
               bool upperCase);
  ~CControlOpen() override;

  // The answer put back: no change is reported.
  void SetText(const std::string& text);
  std::string GetText() const;
  void SetFinder(std::unique_ptr<CFastFinder> finder);
  CFastFinder* GetFinder() const { return m_finder.get(); }
  void SetFilterEntry(bool filter) { m_filterEntry = filter; }
  bool IsModified() const { return m_modified; }
  bool IsSingleLine() const { return m_singleLine; }
  platform::ui::CWindowTimers& Timers() { return *m_timers; }

 private:
  void OnText(wxCommandEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnTimer(unsigned id);
  bool m_singleLine, m_upperCase;
  std::unique_ptr<CFastFinder> m_finder;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
  bool m_modified = false;
  bool m_filterEntry = false;
  bool m_completing = false;
};

class CControlDateTime : public wxControl {
 public:
  // `time`: a time picker (kind 12) with a check box for no value; otherwise
  // a date picker that allows none.
  CControlDateTime(wxWindow* parent, int elementIndex, const wxRect& rect, bool time);

  bool IsTime() const { return m_timePicker != nullptr; }
  bool HasValue() const;
  // Invalid when there is no value.
  wxDateTime GetValue() const;
  // An invalid value leaves the control without one.
  void SetValue(const wxDateTime& value);
  wxWindow* GetPicker() const;
  wxCheckBox* GetNoValueBox() const { return m_check; }

 private:
  wxDatePickerCtrl* m_datePicker = nullptr;
  wxTimePickerCtrl* m_timePicker = nullptr;
  wxCheckBox* m_check = nullptr;
};

class CControlGauge : public CMySliderControl {
 public:
  enum : unsigned { kMsgReleased = 1035 };
  CControlGauge(wxWindow* parent, int elementIndex, const wxRect& rect, bool showTicks);
};

}  // namespace duvodi
