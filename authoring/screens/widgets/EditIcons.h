// CEditIcons: a text field with a small icon square at its left end, its
// right end or both; a click on an icon is a button press. The squares sit
// beside the field (a GTK entry cannot hold windows), with the geometry and
// hit rules of the icon edit: side s = the small-icon size, the right square
// from r - s - 3 to r - 3, the left one from 0 to s, the text between.
#pragma once

#include <cstdint>

#include <wx/bitmap.h>
#include <wx/panel.h>

class wxTextCtrl;

namespace duvodi {

class CEditIcons : public wxPanel {
 public:
  // Sent to the owner (the parent) after a click on the left and the right
  // icon; wParam = the control's id.
  static constexpr unsigned kLeftIconClicked = 4024, kRightIconClicked = 4025;

  // `textStyle`: the text field's own style bits.
  CEditIcons(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long textStyle = 0);
  ~CEditIcons() override;

  // Loads the program icon of that id at 16 x 16 as the left (right) icon; an
  // id that cannot be loaded leaves that side without icon.
  void SetLeftIcon(std::int32_t id);
  void SetRightIcon(std::int32_t id);
  bool HasLeftIcon() const { return m_leftIcon.IsOk(); }
  bool HasRightIcon() const { return m_rightIcon.IsOk(); }
  std::int32_t GetRightIconId() const { return m_rightIconId; }

  wxTextCtrl* GetEdit() const { return m_edit; }
  // Client coordinates of the control; empty when that side has no icon window.
  wxRect GetLeftIconRect() const { return m_leftRect; }
  wxRect GetRightIconRect() const { return m_rightRect; }
  // The text area between the icons.
  wxRect GetTextRect() const;
  wxWindow* GetRightIconWindow() const;
  wxWindow* GetLeftIconWindow() const;
  // The cursor at a point of the control: the arrow over an icon, else the text cursor.
  wxStockCursor CursorAt(const wxPoint& point) const;
  // A button release at a point of the control (client coordinates).
  void OnButtonUp(const wxPoint& point);

 protected:
  virtual void OnLeftIconClicked() {}
  virtual void OnRightIconClicked() {}
  void LayoutIcons();

 private:
  class CIconWnd;
  void SetIcon(bool left, std::int32_t id);

  int m_iconSize;
  wxBitmap m_leftIcon, m_rightIcon;
  std::int32_t m_rightIconId = 0;
  CIconWnd* m_leftWnd = nullptr;
  CIconWnd* m_rightWnd = nullptr;
  wxRect m_leftRect, m_rightRect;
  wxTextCtrl* m_edit = nullptr;
};

}  // namespace duvodi
