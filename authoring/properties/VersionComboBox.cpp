/*
 * Shows the version ticks in a combo whose drop-down is a self-drawn list. The ticks live in the
 * control's CVersionChecks; the popup holds only the current line and asks its owner for the rest.
 * Clicks and the space bar go through ToggleLine, which updates ticks, list and field before it
 * tells the parent, while FillVersions and SetCheck change the state without a selection event.
 */
#include "authoring/properties/VersionComboBox.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include "platform/ui/PrivateMessages.h"

namespace duvodi {

// The open list: a check box and the text on each line; nothing is ever
// selected in it, a click or the space bar toggles the line.
class CVersionPopup : public wxVListBox, public wxComboPopup {
 public:
  explicit CVersionPopup(CVersionComboBox& owner) : m_owner(owner) {}
  bool Create(wxWindow* parent) override {
    if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE)) return false;
    // Not skipped, so the list box's own click handling does not run and no line gets selected.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      const int line = VirtualHitTest(e.GetPosition().y);
      if (line != wxNOT_FOUND) m_owner.ToggleLine(line);
    });
    // Swallowed for the same reason as the press.
    Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      // The list box has no selection to go by, so the keyboard line is tracked in m_current, -1
      // when the list is empty.
      if (e.GetKeyCode() == WXK_SPACE && m_current >= 0) {
        m_owner.ToggleLine(m_current);
      } else if (e.GetKeyCode() == WXK_DOWN && m_current + 1 < m_owner.GetCount()) {
        ++m_current, Refresh();
      } else if (e.GetKeyCode() == WXK_UP && m_current > 0) {
        --m_current, Refresh();
      } else {
        // Other keys, and arrows at either end of the list, go on to the default handling.
        e.Skip();
      }
    });
    return true;
  }
  wxWindow* GetControl() override { return this; }
  wxString GetStringValue() const override { return m_owner.GetJoinedText(); }
  void OnPopup() override {
    // Read again at each opening, since FillVersions may have changed the number of lines while
    // the list was closed.
    SetItemCount(static_cast<size_t>(m_owner.GetCount()));
    m_current = m_owner.GetCount() ? 0 : -1;
    Refresh();
  }
  void OnDismiss() override { m_owner.NotifyClosed(0); }
  void Redraw() {
    SetItemCount(static_cast<size_t>(m_owner.GetCount()));
    Refresh();
  }

 private:
  wxCoord OnMeasureItem(size_t) const override { return GetCharHeight() + 4; }
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    const int line = static_cast<int>(n);
    // The box is kept at least 2 pixels lower than its line, so boxes of neighbouring lines do not
    // touch.
    const int side = std::min(rect.height - 2, GetCharHeight() + 2);
    const wxRect box(rect.x + 1, rect.y + (rect.height - side) / 2, side, side);
    wxRendererNative::Get().DrawCheckBox(const_cast<CVersionPopup*>(this), dc, box,
                                         m_owner.GetCheck(line) ? int(wxCONTROL_CHECKED) : 0);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    const wxRect text(box.GetRight() + 4, rect.y, rect.width - side - 6, rect.height);
    dc.DrawLabel(" " + wxString::FromUTF8(m_owner.m_checks.GetText(line)), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    // The frame is the only sign of the keyboard line; it is drawn last so that the text does not
    // cover it.
    if (line == m_current) dc.SetPen(*wxGREY_PEN), dc.SetBrush(*wxTRANSPARENT_BRUSH), dc.DrawRectangle(rect);
  }

  CVersionComboBox& m_owner;
  int m_current = -1;
};

CVersionComboBox::CVersionComboBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxComboCtrl(parent, id, wxString(), pos, size, wxCB_READONLY) {
  m_popup = new CVersionPopup(*this);
  // From here on the combo control owns the popup and deletes it; m_popup is a plain pointer for
  // redrawing.
  SetPopupControl(m_popup);
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    // Opening the list can take the focus from the field; that is no closing, and OnDismiss
    // reports the real one.
    if (!IsPopupShown()) NotifyClosed(0);
  });
  // The hook sees Enter and Escape before the dialog's default handling can take them as OK or
  // Cancel.
  Bind(wxEVT_CHAR_HOOK, &CVersionComboBox::OnKey, this);
}

void CVersionComboBox::OnKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
    if (IsPopupShown()) Dismiss();
    NotifyClosed(0);
  } else if (event.GetKeyCode() == WXK_ESCAPE) {
    if (IsPopupShown()) Dismiss();
    NotifyClosed(1);
  } else {
    event.Skip();
  }
}

void CVersionComboBox::NotifyClosed(long wParam) {
  if (GetParent()) platform::ui::SendMessage(GetParent(), kListClosed, static_cast<platform::ui::WPARAM>(wParam), 0);
}

void CVersionComboBox::FillVersions(const CQuestionnaire& questionnaire, const CDWordArray& ids) {
  m_checks.FillVersions(questionnaire, ids);
  UpdateText();
}

void CVersionComboBox::GetSelectedVersions(const CQuestionnaire& questionnaire, CDWordArray& ids) const {
  m_checks.GetSelectedVersions(questionnaire, ids);
}

void CVersionComboBox::SetCheck(int line, bool ticked) {
  const bool others = m_checks.SetCheck(line, ticked);
  if (others || IsPopupShown()) m_popup->Redraw();
  UpdateText();
}

void CVersionComboBox::SetCheckAll(bool ticked) {
  m_checks.SetCheckAll(ticked);
  m_popup->Redraw();
  UpdateText();
}

void CVersionComboBox::ToggleLine(int line) {
  if (line < 0 || line >= GetCount()) return;
  // Ticks and field text are up to date before the event goes out, so a handler can call
  // GetSelectedVersions at once.
  SetCheck(line, !GetCheck(line));
  m_popup->Redraw();
  wxCommandEvent changed(wxEVT_COMBOBOX, GetId());
  changed.SetEventObject(this);
  changed.SetInt(line);
  ProcessWindowEvent(changed);
}

wxString CVersionComboBox::GetJoinedText() const {
  return wxString::FromUTF8(m_checks.JoinedText(";"));
}

void CVersionComboBox::UpdateText() { SetText(GetJoinedText()); }

}  // namespace duvodi
