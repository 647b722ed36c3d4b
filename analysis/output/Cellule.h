// CCellule: one cell of a laid-out table grid, as the table window, the RTF
// writer and the exports walk it: where it starts, how many columns it
// covers, its font (an index into the layout's font list), its four border
// kinds (0 none, 1 thin, 2 normal, 3 thick) and whether it carries the text.
#pragma once

#include <string>

namespace zizuzoz {

struct CCellule {
  std::string m_text;
  int m_column = 0;
  int m_row = 0;
  int m_columnSpan = 1;
  int m_font = 0;
  int m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
  bool m_hasText = false;
  int m_alignment = 0;  // 0 left, 1 centred, 2 right
};

}  // namespace zizuzoz
