// CMappingExtent: the smallest and largest coordinates on the two axes of a
// factorial map. Every bound starts at 0, so the extent always holds the origin.
#pragma once

namespace zizuzoz {

class CMappingExtent {
 public:
  void Include(double x, double y) {
    if (x < m_minX) m_minX = x;
    if (x > m_maxX) m_maxX = x;
    if (y < m_minY) m_minY = y;
    if (y > m_maxY) m_maxY = y;
  }

  double m_minX = 0;
  double m_minY = 0;
  double m_maxX = 0;
  double m_maxY = 0;
};

}  // namespace zizuzoz
