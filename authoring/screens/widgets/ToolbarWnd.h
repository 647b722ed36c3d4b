// CToolbarWnd: the strip of seven large buttons along one edge of a test
// interview's screen (previous, next, stop, new interview, go to, debug,
// save). It draws its background and its buttons (our own pictures, a
// lighter look under the mouse), follows the mouse for the hover and pressed
// looks, shows each button's tooltip and tells its owner which was clicked.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <string>

namespace duvodi {

struct SToolbarSettings {
  std::int16_t m_position = 1;        // 0 and 4 top, 1 bottom, 2 left, 3 right
  std::uint32_t m_backColour = 0xC0C0C0;  // 0x00BBGGRR
  std::int32_t m_backgroundImage = -1;    // key of the owner's images, -1 none
  std::int16_t m_placement = 0;           // 0 to 6, as the screen background
};

class CToolbarWnd : public wxPanel {
 public:
  enum : int { kButtons = 7 };
  // `settings` is read at each use; `picture` gives a background image by
  // key (null when the owner holds none); `clicked` gets the button index.
  CToolbarWnd(wxWindow* owner, const SToolbarSettings& settings, std::function<void(int)> clicked,
              std::function<const wxBitmap*(std::int32_t)> picture = {});

  bool IsVertical() const { return m_settings.m_position == 2 || m_settings.m_position == 3; }
  wxRect GetButtonRect(int index) const;
  void SetButtonEnabled(int index, bool enabled);
  void SetButtonVisible(int index, bool visible);
  bool IsHot(int index) const { return m_hot[static_cast<std::size_t>(index)]; }
  int GetPressed() const { return m_pressed; }
  static std::string TooltipText(int index);

 private:
  void OnPaint(wxPaintEvent&);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent&);
  int HitButton(const wxPoint& point) const;

  const SToolbarSettings& m_settings;
  std::function<void(int)> m_clicked;
  std::function<const wxBitmap*(std::int32_t)> m_picture;
  std::array<bool, kButtons> m_hot{};
  std::array<bool, kButtons> m_disabled{};
  std::array<bool, kButtons> m_visible{};
  int m_pressed = -1;
  int m_tooltipShown = -1;
  std::array<wxBitmap, kButtons> m_normal, m_hotLook;
};

}  // namespace duvodi
