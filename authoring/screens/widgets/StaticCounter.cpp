/*
 * Paints a text as seven-segment characters and edits the number behind it with the mouse. A press
 * chooses the button's role, moves add their horizontal distance to the value, and the release may
 * add one step. Each change goes through SetValueInRange, which clamps the value, rebuilds m_text
 * with FormatValue and asks for a repaint. Draw shows m_text rather than the value, so an owner
 * can also set a text such as a time directly. Segment sizes are measured at the first Draw and
 * then kept until m_geometryReady is cleared.
 */
#include "authoring/screens/widgets/StaticCounter.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "authoring/screens/widgets/StaticDC.h"

namespace duvodi {

namespace {

// The one conversion of a printf format, or 0 when it has none or several.
char Conversion(const std::string& format) {
  // For "%.3d" the flags, width and precision are skipped and 'd' is returned; "%%" counts as
  // plain text. A length modifier is taken as the conversion itself, so "%ld" gives 'l', which
  // FormatValue doesn't accept.
  char found = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() && std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos) ++j;
    // FormatValue passes exactly one argument, so a second conversion or a trailing '%' rejects
    // the whole format.
    if (j >= format.size() || found) return 0;
    found = format[j];
    i = j;
  }
  return found;
}

}  // namespace

CStaticCounter::CStaticCounter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CStaticCounter::OnPaint, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
    Bind(type, &CStaticCounter::OnMouse, this);
}

// Each digit is a sum of segment bits: '1' is 0x40 + 0x20 = 0x60, the two right segments. A blank
// gives 0 and lights nothing; Draw handles ':', '.' and ',' itself.
int CStaticCounter::SegmentMask(char c) {
  switch (c) {
    case '0': return 0xFC;
    case '1': return 0x60;
    case '2': return 0xDA;
    case '3': return 0xF2;
    case '4': return 0x66;
    case '5': return 0xB6;
    case '6': return 0xBE;
    case '7': return 0xE0;
    case '8': return 0xFE;
    case '9': return 0xF6;
    case '-': return 0x02;
    default: return 0;
  }
}

void CStaticCounter::Geometry(int height, bool bandShown, int bandHeight, int& thickness, int& length) {
  // A client height of 50 with a band of 10 leaves h = 42, so the thickness is 2 (from 2.52) and
  // the length 14 (from 14.7). The minimum of 1 keeps tiny controls drawable.
  const int h = bandShown ? height + 2 - bandHeight : height;
  thickness = std::max(static_cast<int>(h * 0.06), 1);
  length = std::max(static_cast<int>(h * 0.35), 1);
}

// Advances from character to character, with less room around a colon. With t = 2 and length 14,
// "12:34" gives 0, 22, 38, 53 and 75.
std::vector<int> CStaticCounter::Positions(const std::string& text, int t, int length) {
  std::vector<int> positions;
  int x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) {
      if (text[i] == ':')
        x += t + length;
      else if (text[i - 1] == ':')
        x += length + 1;
      else
        x += length + 4 * t;
    }
    positions.push_back(x);
  }
  return positions;
}

std::string CStaticCounter::Padded(const std::string& text, int minimumWidth) {
  // The size is compared as a signed number, so a zero or negative minimum returns the text
  // unchanged.
  if (static_cast<int>(text.size()) >= minimumWidth) return text;
  return std::string(static_cast<size_t>(minimumWidth) - text.size(), ' ') + text;
}

std::string CStaticCounter::FormatValue() const {
  // The owner's format takes the value only with a conversion of its type.
  const char conversion = Conversion(m_format);
  // A format that doesn't match m_decimal falls back to a fixed one: the default "%.3d" shows 7 as
  // "007", but with m_decimal set the result is "7.00". Longer output is cut to the buffer.
  char buffer[128] = {};
  if (m_decimal && conversion && std::string_view("fFeEgG").find(conversion) != std::string_view::npos)
    std::snprintf(buffer, sizeof buffer, m_format.c_str(), static_cast<double>(m_value));
  else if (!m_decimal && conversion && std::string_view("di").find(conversion) != std::string_view::npos)
    std::snprintf(buffer, sizeof buffer, m_format.c_str(), static_cast<int>(m_value));
  else if (m_decimal)
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(m_value));
  else
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(m_value));
  return buffer;
}

void CStaticCounter::SetValueInRange(float value) {
  // std::clamp needs an upper bound not below the lower one; if the maximum is below the minimum,
  // the value becomes the minimum. The fraction is kept in m_value even when whole numbers are
  // shown, so small right-button moves add up.
  m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
  m_text = FormatValue();
  Refresh(false);
}

void CStaticCounter::MouseDown(bool left, int x) {
  if (!m_editable) return;
  // Exactly one role is active at a time; pressing the other button during a drag switches to its
  // role.
  m_leftDrag = left;
  m_rightDrag = !left;
  m_lastMouseX = x;
  m_dragDistance = 0;
  m_moved = false;
  // Only a window on screen can hold the mouse.
  if (IsShownOnScreen() && !HasCapture()) CaptureMouse();
}

void CStaticCounter::MouseMove(int x) {
  if (!m_editable || !(m_leftDrag || m_rightDrag)) return;
  // The distance counts from the previous move, not from the press. Five pixels to the right add 5
  // with the left button and 0.05 with the right one. Since the value is clamped at each move,
  // turning back at a limit takes effect at once.
  m_dragDistance = x - m_lastMouseX;
  m_lastMouseX = x;
  m_moved = true;
  SetValueInRange(m_value + (m_leftDrag ? static_cast<float>(m_dragDistance) : m_dragDistance * 0.01f));
}

void CStaticCounter::MouseUp() {
  if (!m_editable || !(m_leftDrag || m_rightDrag)) return;
  // No horizontal distance in the last move: a click, one step.
  if (!m_moved || m_dragDistance == 0) {
    // The left button steps down and the right one up.
    const float step = m_decimal ? 0.01f : 1.0f;
    SetValueInRange(m_value + (m_leftDrag ? -step : step));
  }
  if (HasCapture()) ReleaseMouse();
  m_leftDrag = m_rightDrag = false;
  m_dragDistance = 0;
}

void CStaticCounter::DrawCharacter(wxDC& dc, int x, int mask) {
  const int t = m_segmentThickness;
  const int l = m_segmentLength;
  struct Line {
    int bit, x1, y1, x2, y2;
  };
  // Centre lines of the strokes, in the bit order of SegmentMask. For x = 0, t = 2 and l = 14 the
  // top runs from (4, 2) to (14, 2), the middle lies at y = 20 and the bottom at y = 36.
  const Line lines[] = {
      {0x80, x + 2 * t, t, x + l, t},
      {0x40, x + l + t, 2 * t, x + l + t, l + 2 * t},
      {0x20, x + l + t, l + 4 * t, x + l + t, 2 * l + 3 * t},
      {0x10, x + 2 * t, 2 * l + 4 * t, x + l, 2 * l + 4 * t},
      {0x08, x + t, l + 4 * t, x + t, 2 * l + 3 * t},
      {0x04, x + t, 2 * t, x + t, l + 2 * t},
      {0x02, x + 2 * t, l + 3 * t, x + l, l + 3 * t},
  };
  for (const Line& line : lines)
    if (mask & line.bit) dc.DrawLine(line.x1, line.y1, line.x2, line.y2);
}

void CStaticCounter::Draw(wxDC& dc, const wxSize& client) {
  m_clientRect = wxRect(wxPoint(0, 0), client);
  // Measuring also overwrites m_penWidth. After a change of height or band, m_geometryReady has to
  // be cleared for the segments to follow.
  if (!m_geometryReady) {
    Geometry(client.y, m_bandShown, m_bandHeight, m_segmentThickness, m_segmentLength);
    m_penWidth = m_segmentThickness;
    m_geometryReady = true;
  }
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(m_background));
  dc.DrawRectangle(m_clientRect);
  const std::string text = Padded(m_text, m_minimumWidth);
  const std::vector<int> positions = Positions(text, m_segmentThickness, m_segmentLength);
  // Without an own colour, unlit segments take a third of the lit one: (100, 255, 100) becomes
  // (33, 85, 33).
  const wxColour unlit = m_ownUnlitColour ? m_unlit : wxColour(m_lit.Red() / 3, m_lit.Green() / 3, m_lit.Blue() / 3);
  const wxPen litPen(m_lit, m_penWidth);
  const int t = m_segmentThickness;
  const int l = m_segmentLength;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const int x = positions[i];
    if (c == ':') {
      dc.SetPen(litPen);
      // A colon is two short strokes, one at half height of each digit part, and has no unlit
      // segments beneath it.
      dc.DrawLine(x + 4 * t, l, x + l / 2 + 2 * t, l);
      dc.DrawLine(x + 4 * t, 2 * l + t, x + l / 2 + 2 * t, 2 * l + t);
      continue;
    }
    // All seven segments go first in the unlit colour, so that the lit ones cover them.
    if (m_showUnlit) {
      dc.SetPen(wxPen(unlit, m_penWidth));
      DrawCharacter(dc, x, 0xFE);
    }
    dc.SetPen(litPen);
    if (c == '.' || c == ',')
      dc.DrawLine(x + 2 * t, 2 * l + 4 * t, x + l / 2, 2 * l + 4 * t);
    else
      DrawCharacter(dc, x, SegmentMask(c));
  }
  if (m_bandShown) {
    // The band is drawn last along the bottom edge; dark top and left lines with light bottom and
    // right ones make it look sunken.
    const wxRect band(0, client.y - m_bandHeight, client.x, m_bandHeight);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(band);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(band.GetLeft(), band.GetTop(), band.GetRight(), band.GetTop());
    dc.DrawLine(band.GetLeft(), band.GetTop(), band.GetLeft(), band.GetBottom());
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(band.GetLeft(), band.GetBottom(), band.GetRight(), band.GetBottom());
    dc.DrawLine(band.GetRight(), band.GetTop(), band.GetRight(), band.GetBottom());
  }
}

void CStaticCounter::OnPaint(wxPaintEvent&) {
  wxPaintDC paint(this);
  // Declared after the paint DC, the buffer is destroyed first and copies its picture while the
  // paint DC still exists.
  CStaticDC buffer(paint, wxRect(wxPoint(0, 0), GetClientSize()));
  Draw(buffer.GetDC(), GetClientSize());
}

void CStaticCounter::OnMouse(wxMouseEvent& event) {
  if (event.LeftDown() || event.RightDown())
    MouseDown(event.LeftDown(), event.GetX());
  else if (event.Dragging() || event.Moving())
    MouseMove(event.GetX());
  else if (event.LeftUp() || event.RightUp())
    MouseUp();
}

}  // namespace duvodi
