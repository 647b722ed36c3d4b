/*
 * Builds a wxToolBar from a list of button definitions and keeps a record of each in m_buttons, in
 * the same order. Callers pass 1-based indexes, which Valid checks before the record at index - 1
 * is used; a bad index gives an empty result or no action. Tooltips and pictures go into the
 * record first and reach the toolkit only while the tool exists, so a hidden button can be rebuilt
 * from its record.
 */
#include "platform/ui/forms/FormToolBar.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/menu.h>

namespace platform::ui::forms {

namespace {
// An empty or unknown art id falls through to a blank 16 by 16 bitmap, so a tool gets a valid
// picture either way.
wxBitmap Picture(const std::string& art) {
  wxBitmap bmp;
  if (!art.empty()) bmp = wxArtProvider::GetBitmap(wxString(art), wxART_TOOLBAR, wxSize(16, 16));
  if (!bmp.IsOk()) bmp = wxBitmap(16, 16);
  return bmp;
}
}  // namespace

CFormToolBar::CFormToolBar(wxWindow* parent, const std::vector<FormButton>& buttons, long style)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style) {
  for (const FormButton& b : buttons) {
    Button button;
    button.def = b;
    if (b.separator) {
      button.id = AddSeparator()->GetId();
    } else {
      button.id = wxWindow::NewControlId();
      AddTool(button.id, wxString(b.key), Picture(b.art), wxNullBitmap,
              b.dropDown ? wxITEM_DROPDOWN : wxITEM_NORMAL);
      if (b.dropDown) {
        // The tool takes ownership of the menu; the pointer kept here is only borrowed.
        button.menu = new wxMenu;
        SetDropdownMenu(button.id, button.menu);
      }
    }
    m_buttons.push_back(button);
  }
  Realize();
}

int CFormToolBar::IndexOfKey(const std::string& key) const {
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (!m_buttons[i].def.separator && m_buttons[i].def.key == key) return static_cast<int>(i) + 1;
  return 0;
}

int CFormToolBar::ButtonId(int index) const { return Valid(index) ? m_buttons[index - 1].id : wxID_NONE; }

const std::string& CFormToolBar::ButtonKey(int index) const {
  // The result is a reference, so the empty key must outlive the call.
  static const std::string kNone;
  return Valid(index) ? m_buttons[index - 1].def.key : kNone;
}

void CFormToolBar::SetButtonToolTip(int index, const std::string& text) {
  if (!Valid(index)) return;
  Button& b = m_buttons[index - 1];
  b.tip = text;
  if (b.visible && !b.def.separator) SetToolShortHelp(b.id, wxString::FromUTF8(text));
}

std::string CFormToolBar::ButtonToolTip(int index) const { return Valid(index) ? m_buttons[index - 1].tip : std::string(); }

void CFormToolBar::SetButtonVisible(int index, bool visible) {
  if (!Valid(index)) return;
  Button& b = m_buttons[index - 1];
  if (b.visible == visible) return;
  // The toolkit destroys a removed tool's widget, so a hidden button is
  // deleted and made again in its place when it comes back.
  if (!visible) {
    // DeleteTool destroys the menu with its tool, so ids and labels are copied out first. A
    // pointer obtained earlier from ButtonMenu is dead afterwards.
    if (b.menu) {
      b.hiddenItems.clear();
      for (wxMenuItem* item : b.menu->GetMenuItems()) b.hiddenItems.emplace_back(item->GetId(), item->GetItemLabel());
    }
    DeleteTool(b.id);
    b.menu = nullptr;
  } else {
    // The toolkit counts only the tools present: with buttons 2 and 3 of four hidden, showing 3
    // gives pos 1, not 2.
    size_t pos = 0;
    for (int i = 0; i < index - 1; ++i)
      if (m_buttons[i].visible) ++pos;
    if (b.def.separator) {
      // A separator comes back with a new id; a button keeps its own, so events bound to that id
      // still match.
      b.id = InsertSeparator(pos)->GetId();
    } else {
      InsertTool(pos, b.id, wxString(b.def.key), b.picture.IsOk() ? b.picture : Picture(b.def.art), wxNullBitmap,
                 b.def.dropDown ? wxITEM_DROPDOWN : wxITEM_NORMAL, wxString::FromUTF8(b.tip));
      if (b.def.dropDown) {
        b.menu = new wxMenu;
        for (const auto& [id, label] : b.hiddenItems) b.menu->Append(id, label);
        SetDropdownMenu(b.id, b.menu);
      }
    }
  }
  b.visible = visible;
  Realize();
}

bool CFormToolBar::IsButtonVisible(int index) const { return Valid(index) && m_buttons[index - 1].visible; }

wxMenu* CFormToolBar::ButtonMenu(int index) const { return Valid(index) ? m_buttons[index - 1].menu : nullptr; }

void CFormToolBar::SetButtonBitmap(int index, const wxBitmap& bitmap) {
  if (!Valid(index) || m_buttons[index - 1].def.separator || !bitmap.IsOk()) return;
  Button& b = m_buttons[index - 1];
  b.picture = bitmap;
  // A hidden button has no tool to update; InsertTool picks up the stored picture later.
  if (b.visible) {
    SetToolNormalBitmap(b.id, bitmap);
    Realize();
  }
}

wxBitmap CFormToolBar::ButtonBitmap(int index) const {
  if (!Valid(index) || m_buttons[index - 1].def.separator) return wxNullBitmap;
  const Button& b = m_buttons[index - 1];
  return b.picture.IsOk() ? b.picture : Picture(b.def.art);
}

}  // namespace platform::ui::forms
