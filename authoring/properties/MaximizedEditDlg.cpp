/*
 * Opens a large editor above or below a small text field, fills it with the field's text and
 * copies a changed text back on closing. OnInitDialog computes the place and starts watching for
 * edits; OK, Cancel, the button and Ctrl+Q all end in OnOK, which writes back and notifies. A
 * modeless instance is created by its own constructor, and OnOK's delayed DestroyWindow leads to
 * PostNcDestroy, which frees the object. The target and notify windows are plain pointers and must
 * outlive the dialog.
 */
#include "authoring/properties/MaximizedEditDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/display.h>
#include <wx/textctrl.h>

#include "authoring/screens/images/ProgramIcons.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate EnlargedTemplate() {
  return {CMaximizedEditDlg::IDD,
          "",
          186,
          94,
          true,
          false,
          {{CMaximizedEditDlg::IDC_MULTI, CtrlKind::Edit, "", 7, 7, 172, 38, kCtrlMultiLine},
           {CMaximizedEditDlg::IDC_SINGLE, CtrlKind::Edit, "", 7, 50, 172, 16},
           {CMaximizedEditDlg::IDC_CLOSE, CtrlKind::Custom, "", 170, 78, 9, 9}}};
}

}  // namespace

CMaximizedEditDlg::CMaximizedEditDlg(wxTextCtrl* target, bool multiLine, wxWindow* notify, bool modeless,
                                     int targetId)
    : CDialog(EnlargedTemplate(), target ? target->GetParent() : nullptr),
      m_target(target),
      m_notify(notify),
      m_targetId(targetId),
      m_multiLine(multiLine),
      m_modelessSelf(modeless) {
  MapCommand(IDC_CLOSE, [this] { OnOK(); });
  if (modeless && !Create(GetParentWindow())) delete this;
}

// Uses the middle two thirds of the width and the larger side of the field. On a 1920 by 1080
// screen at the origin, x is 320 and the width 1280. A field at y 800 lies below the middle, so
// the place runs from 20 to 790; one at y 100 and 20 high gives 130 to 930.
wxRect CMaximizedEditDlg::PlaceFor(const wxRect& r, const wxRect& screen) {
  const int sw = screen.width, sh = screen.height;
  wxRect place;
  place.x = screen.x + sw / 6;
  place.width = sw * 5 / 6 - sw / 6;
  int top, bottom;
  if (sh / 2 < r.y - screen.y) {
    top = screen.y + 20;
    bottom = r.y - 10;
  } else {
    top = r.GetBottom() + 1 + 10;
    bottom = screen.y + sh - 150;
  }
  place.y = top;
  place.height = bottom - top;
  return place;
}

wxTextCtrl* CMaximizedEditDlg::Editor() const { return Item<wxTextCtrl>(m_multiLine ? IDC_MULTI : IDC_SINGLE); }

bool CMaximizedEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (wxWindow* other = GetDlgItem(m_multiLine ? IDC_SINGLE : IDC_MULTI)) other->Hide();
  wxTextCtrl* editor = Editor();
  if (m_target && editor) {
    const wxRect r(m_target->GetScreenPosition(), m_target->GetSize());
    int display = wxDisplay::GetFromWindow(m_target);
    if (display == wxNOT_FOUND) display = 0;
    m_place = PlaceFor(r, wxDisplay(static_cast<unsigned>(display)).GetGeometry());
    // ChangeValue sends no text event, so filling the editor does not count as a modification.
    editor->ChangeValue(m_target->GetValue());
    editor->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
      e.Skip();
      m_modified = true;
    });
    GetSafeHwnd()->SetSize(m_place);
    editor->SetFocus();
  }
  // The hook sees keys before the editor does. Those it does not use must be skipped, or typing
  // would never reach the text.
  GetSafeHwnd()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.ControlDown() && (e.GetKeyCode() == 'Q' || e.GetKeyCode() == 'q'))
      OnOK();
    else
      e.Skip();
  });
  return false;
}

wxWindow* CMaximizedEditDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_CLOSE) return CDialog::CreateCustomControl(control, parent);
  // If the icon cannot be loaded, a 9 by 9 bitmap takes its place, so the close button still
  // exists.
  wxBitmap icon = LoadPngBitmap(327);
  return new wxBitmapButton(parent, WxIdOf(IDC_CLOSE), icon.IsOk() ? icon : wxBitmap(9, 9));
}

void CMaximizedEditDlg::OnSize(int cx, int cy) {
  CDialog::OnSize(cx, cy);
  // Both editors get the same rectangle, since one of them is hidden. At 400 by 200 it is 390 by
  // 177; the lower bound of 1 keeps the size positive in a tiny window.
  for (int id : {int(IDC_MULTI), int(IDC_SINGLE)})
    if (wxWindow* edit = GetDlgItem(id)) edit->SetSize(5, 18, std::max(1, cx - 10), std::max(1, cy - 23));
  if (wxWindow* button = GetDlgItem(IDC_CLOSE)) button->SetSize(cx - 15, 2, 15, 15);
}

void CMaximizedEditDlg::OnOK() {
  // Closing can be asked for again while the notification below is being handled; the flag keeps
  // the text from being copied and announced twice.
  if (m_ending) return;
  m_ending = true;
  wxTextCtrl* editor = Editor();
  if (m_modified && m_target && editor) {
    // ChangeValue is silent, so the owner hears of the new text through the one event sent below,
    // which carries m_targetId instead of the control's own id.
    m_target->ChangeValue(editor->GetValue());
    wxWindow* to = m_notify ? m_notify : m_target->GetParent();
    if (to) {
      wxCommandEvent changed(wxEVT_TEXT, m_targetId);
      changed.SetEventObject(m_target);
      to->ProcessWindowEvent(changed);
    }
  }
  if (IsModeless()) {
    EndDialog(IDOK);
    // Destroyed once the handler that closed it has returned.
    wxWindow* window = GetSafeHwnd();
    if (window) window->CallAfter([this] { DestroyWindow(); });
  } else {
    EndDialog(IDOK);
  }
}

void CMaximizedEditDlg::PostNcDestroy() {
  // A modal dialog belongs to whoever created it and must not be deleted here.
  if (m_modelessSelf) delete this;
}

}  // namespace duvodi
