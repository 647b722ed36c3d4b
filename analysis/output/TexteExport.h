// The table window's text export: the title, the title block, then one line
// per grid row of the screen layout with its cells separated by tabs (a
// merged cell leaves as many tabs as it covers), framed by the markers of the
// settings. Written beside the target and renamed over it.
#pragma once

#include <string>

#include "analysis/output/TableauGrid.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

struct CTexteMarkers {
  std::string before, after;
  bool afterOnLine = false;
  int linesAfter = 1;
};
CTexteMarkers ReadTexteMarkers();

// The content, from the screen cells (row after row, with their screen texts).
std::string BuildTexteExport(const CTableau& table, const Cells& screenCells,
                             const CTexteMarkers& markers);
// False after the message (string 63143 with the path) when it cannot be written.
bool WriteTexteExport(const std::string& path, const CTableau& table, const Cells& screenCells,
                      SMessage* failure = nullptr);

}  // namespace zizuzoz
