// CStaticCounter: a static control that shows its text as seven-segment
// digits and lets the user change a number by dragging the mouse over it
// (left button whole units, right button hundredths). Its members are
// public: the owner sets them and refreshes the control.
#pragma once

#include <wx/control.h>

#include <string>
#include <vector>

class wxDC;

namespace duvodi {

class CStaticCounter : public wxControl {
 public:
  CStaticCounter(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

  // The segments of a character: bit 0x80 top, then clockwise 0x40 upper
  // right ... 0x04 upper left, 0x02 middle; 0 for no digit.
  static int SegmentMask(char c);
  // Thickness and length of the segments for a client height.
  static void Geometry(int height, bool bandShown, int bandHeight, int& thickness, int& length);
  // The x of each character of `text` (after padding).
  static std::vector<int> Positions(const std::string& text, int thickness, int length);
  // The text padded on the left with blanks to `minimumWidth`.
  static std::string Padded(const std::string& text, int minimumWidth);
  // The value as the text shows it.
  std::string FormatValue() const;

  void Draw(wxDC& dc, const wxSize& client);
  // Mouse editing, as the events drive it.
  void MouseDown(bool left, int x);
  void MouseMove(int x);
  void MouseUp();

  int m_dragDistance = 0;
  int m_bandHeight = 10;
  bool m_showUnlit = true;
  bool m_geometryReady = false;
  bool m_ownUnlitColour = false;
  std::string m_text = "0";
  std::string m_format = "%.3d";
  wxRect m_clientRect;
  float m_minimum = 0.0f;
  float m_maximum = 100.0f;
  int m_minimumWidth = 0;
  int m_lastMouseX = 0;
  int m_penWidth = 1;
  int m_segmentLength = 1;
  int m_segmentThickness = 1;
  wxColour m_background = wxColour(0, 0, 0);
  wxColour m_lit = wxColour(100, 255, 100);
  wxColour m_unlit;
  float m_value = 0.0f;
  bool m_bandShown = true;
  bool m_leftDrag = false;
  bool m_rightDrag = false;
  bool m_editable = true;
  bool m_decimal = false;

 private:
  void SetValueInRange(float value);
  void DrawCharacter(wxDC& dc, int x, int mask);
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  bool m_moved = false;
};

}  // namespace duvodi
