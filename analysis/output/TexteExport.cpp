/*
 * Builds the whole text in memory from the cell list and the markers, then hands it to the atomic
 * writer in one piece. BuildTexteExport takes the markers as an argument, so only WriteTexteExport
 * depends on the current settings.
 */
#include "analysis/output/TexteExport.h"

#include "analysis/study/Settings.h"
#include "analysis/tables/Tableau.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

CTexteMarkers ReadTexteMarkers() {
  return {GetMarqueurAvant(), GetMarqueurApres(), GetMarqueurSurLigne(),
          GetNombreLigneApresTableau()};
}

namespace {
// A cell is one field of its line: its own line breaks and tabs become spaces.
std::string OneField(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}
}  // namespace

std::string BuildTexteExport(const CTableau& table, const Cells& cells,
                             const CTexteMarkers& markers) {
  std::string out = OneField(table.m_title) + "\n";
  // Above the table the block keeps its own line breaks; in the corner cell OneField flattens
  // them.
  if (table.m_presentation.m_titleAbove) out += GetTitleBlock(table);
  out += "\n";
  out += markers.before;
  for (std::size_t i = 0; i < cells.size();) {
    const int count = CountCellsInRow(cells, i);
    for (int k = 0; k < count; ++k) {
      const CCellule& cell = *cells[i + static_cast<std::size_t>(k)];
      out += OneField(cell.m_text);
      // The last cell drops one tab, as nothing follows it: spans 2, 1 and 1 give 2 + 1 + 0 = 3
      // tabs for 4 columns.
      const int tabs = cell.m_columnSpan - (k == count - 1 ? 1 : 0);
      out.append(static_cast<std::size_t>(std::max(0, tabs)), '\t');
    }
    i += static_cast<std::size_t>(count);
    if (i >= cells.size() && markers.afterOnLine) out += markers.after;
    out += "\n";
  }
  if (!markers.afterOnLine) out += markers.after;
  // A negative count would turn into a huge size_t, so it is taken as 0.
  out.append(static_cast<std::size_t>(std::max(0, markers.linesAfter)), '\n');
  return out;
}

bool WriteTexteExport(const std::string& path, const CTableau& table, const Cells& cells, SMessage* failure) {
  std::string error;
  if (platform::files::WriteFileAtomic(path, BuildTexteExport(table, cells, ReadTexteMarkers()),
                                       &error))
    return true;
  if (failure) *failure = {kStrCannotOpenFile, {path}};
  return false;
}

}  // namespace zizuzoz
