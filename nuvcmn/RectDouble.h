// CRectDouble: an element's rectangle in twips (15 to a pixel).
#pragma once

#include <cmath>

#include "nuvcmn/FieldVisitor.h"

// A rectangle in pixels (left, top, right, bottom).
struct CRectPixels {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const CRectPixels&) const = default;
};

class CRectDouble {
 public:
  static constexpr double kTwipsPerPixel = 15.0;

  CRectDouble() = default;
  CRectDouble(double x, double y, double width, double height) : m_x(x), m_y(y), m_width(width), m_height(height) {}

  double m_x = 0, m_y = 0, m_width = 0, m_height = 0;

  double GetLeft() const { return m_x; }
  double GetTop() const { return m_y; }
  double GetRight() const { return m_x + m_width; }
  double GetBottom() const { return m_y + m_height; }
  // Resize: the left and top edges stay where they are.
  void SetRight(double right) { m_width = right - m_x; }
  void SetBottom(double bottom) { m_height = bottom - m_y; }
  void Translate(double dx, double dy) { m_x += dx; m_y += dy; }

  // Each edge / 15, cut toward zero.
  CRectPixels ToRect() const {
    return {static_cast<int>(m_x / kTwipsPerPixel), static_cast<int>(m_y / kTwipsPerPixel),
            static_cast<int>((m_x + m_width) / kTwipsPerPixel), static_cast<int>((m_y + m_height) / kTwipsPerPixel)};
  }
  static CRectDouble FromPixels(const CRectPixels& r) {
    return {r.left * kTwipsPerPixel, r.top * kTwipsPerPixel, r.Width() * kTwipsPerPixel, r.Height() * kTwipsPerPixel};
  }

  void VisitFields(CFieldVisitor& v) {
    v.Field("X", m_x);
    v.Field("Y", m_y);
    v.Field("Width", m_width);
    v.Field("Height", m_height);
  }
  bool operator==(const CRectDouble&) const = default;
};

// The bound of a stored element's coordinates, in twips: 32,767 pixels, the
// largest window the toolkit makes; no screen shows a control beyond it.
inline constexpr double kMaxElementTwips = 15.0 * 32767;

// What a screen can place: every value finite and within the bound, the size
// not negative. Files and the clipboard are held to the same rule.
inline bool IsSoundElementRect(const CRectDouble& r) {
  for (double v : {r.m_x, r.m_y, r.m_width, r.m_height})
    if (!std::isfinite(v) || std::fabs(v) > kMaxElementTwips) return false;
  return r.m_width >= 0 && r.m_height >= 0;
}

// An unsound rectangle's faulty values put back where a screen shows them:
// a position at 0, a width of 1500 and a height of 300 twips (a generated
// response's). False when the rectangle was sound.
inline bool RepairElementRect(CRectDouble& r) {
  if (IsSoundElementRect(r)) return false;
  auto position = [](double& v) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxElementTwips) v = 0;
  };
  auto size = [](double& v, double fallback) {
    if (!std::isfinite(v) || v < 0 || v > kMaxElementTwips) v = fallback;
  };
  position(r.m_x);
  position(r.m_y);
  size(r.m_width, 1500);
  size(r.m_height, 300);
  return true;
}
