/*
 * Implements the entry controls of a screen: a text field with optional completion, a date or time
 * picker, and a gauge. Each takes 1000 plus its element index as window id. The text field and the
 * gauge report to their parent by messages. In the text field, typing sets m_modified, and the
 * change is committed either by the filter timer or when the focus leaves. The finder works on the
 * field through a small adapter, and its own edits must not count as typing.
 */
#include "authoring/screens/controls/ControlEntry.h"

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>

#include "authoring/fastentry/FastFinder.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Timers.h"

namespace duvodi {

namespace {

// The lowest byte is red: 0x0000FF gives pure red, 0xFF0000 pure blue.
wxColour EntryColour(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Lets the finder read and change a text field without knowing the toolkit. It holds only a
// reference, so it is created on the stack for each call and must not outlive the field.
class CEntryFinderEdit : public IFinderEdit {
 public:
  explicit CEntryFinderEdit(wxTextCtrl& edit) : m_edit(edit) {}
  std::string GetText() const override { return std::string(m_edit.GetValue().utf8_str()); }
  // With nothing selected, both ends equal the caret position, so this also tells where the caret
  // is.
  long GetSelectionStart() const override {
    long from = 0, to = 0;
    m_edit.GetSelection(&from, &to);
    return from;
  }
  // Selects from the given position to the end: "paris" from 2 leaves "ris" selected, so the next
  // typed character replaces it.
  void SetTextSelectFrom(const std::string& text, long from) override {
    const wxString value = wxString::FromUTF8(text);
    m_edit.ChangeValue(value);
    // The new text's own length: the toolkit's end position can lag behind.
    m_edit.SetSelection(from, static_cast<long>(value.length()));
    // A single-line field keeps its caret in view by itself, and showing a
    // position there moves the caret, which drops the selection.
    if (m_edit.IsMultiLine()) m_edit.ShowPosition(from);
  }

 private:
  wxTextCtrl& m_edit;
};

// Without the two PROCESS styles, Enter and Tab could be taken for dialog navigation before the
// key handlers see them.
long OpenStyle(bool singleLine) {
  // A multi-line field wraps its lines, so that only the vertical bar ever
  // shows, and only when the text no longer fits.
  return wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxBORDER_SUNKEN |
         (singleLine ? 0L : wxTE_MULTILINE | wxTE_WORDWRAP);
}

}  // namespace

// Upper-casing applies to multi-line fields only; a single-line field ignores the request.
CControlOpen::CControlOpen(wxWindow* parent, int elementIndex, const wxRect& rect, const SEntryLook& look,
                           bool singleLine, bool upperCase)
    : wxTextCtrl(parent, 1000 + elementIndex, wxString(), rect.GetPosition(), rect.GetSize(), OpenStyle(singleLine)),
      m_singleLine(singleLine),
      m_upperCase(upperCase && !singleLine),
      m_timers(std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) { OnTimer(id); })) {
  SetBackgroundColour(EntryColour(look.m_backColour));
  SetForegroundColour(EntryColour(look.m_textColour));
  SetFont(CHTMLDrawer::DonnerFont(look.m_font));
  Bind(wxEVT_TEXT, &CControlOpen::OnText, this);
  Bind(wxEVT_KEY_DOWN, &CControlOpen::OnKeyDown, this);
  Bind(wxEVT_CHAR, &CControlOpen::OnChar, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    // The flag is cleared after the parent has handled the message, so each stay in the field
    // starts as unmodified.
    platform::ui::SendMessage(GetParent(), kMsgFocus, 0, platform::ui::ToLParam(this));
    m_modified = false;
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    if (!m_modified) return;
    // The pending timer is stopped first, or the same change would be committed a second time when
    // it fires.
    m_timers->KillTimer(kFilterTimer);
    platform::ui::SendMessage(GetParent(), kMsgCommitted, 0, platform::ui::ToLParam(this));
  });
}

// Defined here because the unique_ptr members need the complete types of what they delete.
CControlOpen::~CControlOpen() = default;

// ChangeValue raises no wxEVT_TEXT: text set from code is not completed, starts no timer and does
// not mark the field as modified.
void CControlOpen::SetText(const std::string& text) { ChangeValue(wxString::FromUTF8(text)); }

std::string CControlOpen::GetText() const { return std::string(GetValue().utf8_str()); }

// Takes ownership of the finder; null turns completion off.
void CControlOpen::SetFinder(std::unique_ptr<CFastFinder> finder) { m_finder = std::move(finder); }

void CControlOpen::OnText(wxCommandEvent&) {
  if (m_completing) return;
  if (m_finder) {
    // After the toolkit has placed the caret for the typed character, or
    // the proposal's selection would be lost. Completing changes the text
    // without a notification of its own.
    CallAfter([this] {
      // The call runs later from the event loop, and the finder may have been removed since it was
      // queued.
      if (!m_finder) return;
      CEntryFinderEdit edit(*this);
      m_finder->Complete(edit);
    });
  }
  if (m_filterEntry) m_timers->SetTimer(kFilterTimer, kFilterDelayMs);
  m_modified = true;
}

void CControlOpen::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_TAB) {
    // Enter sends 0 and Tab 1, in both parameters. Returning without Skip keeps the key from
    // adding a line or a tab, or from moving the focus by itself.
    const platform::ui::WPARAM which = key == WXK_TAB ? 1 : 0;
    platform::ui::SendMessage(GetParent(), kMsgEnterOrTab, which, static_cast<platform::ui::LPARAM>(which));
    return;
  }
  if (m_finder) {
    CEntryFinderEdit edit(*this);
    if (key == WXK_BACK) {
      // The completed part goes first; Backspace then deletes one more character.
      long from = 0, to = 0;
      GetSelection(&from, &to);
      if (to > from) {
        // Remove raises wxEVT_TEXT. The flag makes OnText ignore it, so no new completion is
        // queued for this intermediate text; the Backspace that follows raises its own event.
        m_completing = true;
        Remove(from, to);
        m_completing = false;
        SetInsertionPoint(from);
        ShowPosition(from);
      }
    } else if (key == WXK_UP) {
      m_finder->PreviousMatch(edit);
    } else if (key == WXK_DOWN) {
      m_finder->NextMatch(edit);
    }
  }
  event.Skip();
}

void CControlOpen::OnChar(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // These keys were already reported from OnKeyDown, so their character is dropped here.
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_TAB) return;
  if (m_upperCase) {
    const wxChar c = event.GetUnicodeKey();
    if (c != WXK_NONE && wxIslower(c)) {
      // The capital is written in place of the typed letter, and the event is not skipped, or the
      // small letter would be inserted as well. WriteText still raises wxEVT_TEXT, so OnText
      // treats it as typing.
      WriteText(wxString(static_cast<wxChar>(wxToupper(c))));
      return;
    }
  }
  event.Skip();
}

void CControlOpen::OnTimer(unsigned id) {
  if (id != kFilterTimer) return;
  m_timers->KillTimer(kFilterTimer);
  // Cleared before the message goes out: if the parent's handling takes the focus away, the
  // kill-focus handler finds nothing left to commit.
  m_modified = false;
  platform::ui::SendMessage(GetParent(), kMsgCommitted, 0, platform::ui::ToLParam(this));
}

// Creates either the date picker or the check box with the time picker. The other methods tell the
// two forms apart by whether m_datePicker is set.
CControlDateTime::CControlDateTime(wxWindow* parent, int elementIndex, const wxRect& rect, bool time)
    : wxControl(parent, 1000 + elementIndex, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE) {
  const wxSize size = rect.GetSize();
  if (!time) {
    m_datePicker = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxPoint(0, 0), size,
                                        wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE);
    // An invalid wxDateTime stands for "no date", which the picker accepts only because of
    // wxDP_ALLOWNONE.
    m_datePicker->SetValue(wxDateTime());
    return;
  }
  // wx time pickers hold a value always: the box in front says whether
  // there is one.
  m_check = new wxCheckBox(this, wxID_ANY, wxString());
  const int boxWidth = m_check->GetBestSize().x;
  m_check->SetSize(0, 0, boxWidth, size.y);
  // The time picker gets the width left beside the box, but at least one pixel.
  m_timePicker = new wxTimePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxPoint(boxWidth, 0),
                                      wxSize(std::max(1, size.x - boxWidth), size.y));
  m_timePicker->Enable(false);
  m_check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_timePicker->Enable(m_check->IsChecked()); });
}

bool CControlDateTime::HasValue() const {
  if (m_datePicker) return m_datePicker->GetValue().IsValid();
  return m_check->IsChecked();
}

// An invalid result means no value; an unticked box hides whatever time the picker still holds.
wxDateTime CControlDateTime::GetValue() const {
  if (m_datePicker) return m_datePicker->GetValue();
  return m_check->IsChecked() ? m_timePicker->GetValue() : wxDateTime();
}

void CControlDateTime::SetValue(const wxDateTime& value) {
  if (m_datePicker) {
    m_datePicker->SetValue(value);
    return;
  }
  m_check->SetValue(value.IsValid());
  // An invalid value never reaches the time picker; it only clears the box and disables the
  // picker, which keeps its previous time.
  if (value.IsValid()) m_timePicker->SetValue(value);
  m_timePicker->Enable(value.IsValid());
}

wxWindow* CControlDateTime::GetPicker() const {
  return m_datePicker ? static_cast<wxWindow*>(m_datePicker) : static_cast<wxWindow*>(m_timePicker);
}

// Runs from 0 to 100 and starts at 0; arrow and page steps are both 10, matching the tick spacing
// when ticks are shown.
CControlGauge::CControlGauge(wxWindow* parent, int elementIndex, const wxRect& rect, bool showTicks)
    : CMySliderControl(parent, 1000 + elementIndex, 0, 0, 100, rect.GetPosition(), rect.GetSize(),
                       wxSL_HORIZONTAL | wxSL_BOTH | (showTicks ? wxSL_AUTOTICKS : 0L)) {
  SetLineSize(10);
  SetPageSize(10);
  if (showTicks) SetTickFreq(10);
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    event.Skip();
    // After the slider's own handling, so that the position read is the new one.
    CallAfter([this] {
      Refresh();
      // The message carries neither the position nor the sender, and only a mouse release triggers
      // it here.
      platform::ui::SendMessage(GetParent(), kMsgReleased, 0, 0);
    });
  });
}

}  // namespace duvodi
