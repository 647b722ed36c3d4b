// A tool bar as the forms run time had it: buttons addressed by their
// 1-based index (separators count) or by their key, each with a tooltip,
// a visible state and, for a drop-down button, its menu items.
#pragma once

#include <wx/toolbar.h>

#include <string>
#include <vector>

namespace platform::ui::forms {

struct FormButton {
  std::string key;        // empty for a separator
  bool separator = false;
  std::string art;        // a wxArtProvider id, or empty for a blank picture
  bool dropDown = false;
};

class CFormToolBar : public wxToolBar {
 public:
  CFormToolBar(wxWindow* parent, const std::vector<FormButton>& buttons, long style = wxTB_HORIZONTAL | wxTB_FLAT);

  int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
  int IndexOfKey(const std::string& key) const;  // 0 when none
  int ButtonId(int index) const;                 // wxID_NONE out of range
  const std::string& ButtonKey(int index) const;
  void SetButtonToolTip(int index, const std::string& text);
  std::string ButtonToolTip(int index) const;
  void SetButtonVisible(int index, bool visible);
  bool IsButtonVisible(int index) const;
  // The drop-down menu of a button made with dropDown (null otherwise).
  wxMenu* ButtonMenu(int index) const;
  // A button's picture; it stays when the button is hidden and shown again.
  void SetButtonBitmap(int index, const wxBitmap& bitmap);
  wxBitmap ButtonBitmap(int index) const;

 private:
  struct Button {
    FormButton def;
    int id = wxID_NONE;
    std::string tip;
    bool visible = true;
    wxMenu* menu = nullptr;
    wxBitmap picture;  // set by SetButtonBitmap, else the art's
    // A hidden button's menu items (id, text), given to the new menu when it comes back.
    std::vector<std::pair<int, wxString>> hiddenItems;
  };
  bool Valid(int index) const { return index >= 1 && index <= ButtonCount(); }
  std::vector<Button> m_buttons;
};

}  // namespace platform::ui::forms
