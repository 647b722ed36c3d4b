// The display grid of a computed table: header rows above, header columns on
// the left, the presentation's swap of lines and columns applied, merged
// header cells, per-cell fonts, border kinds, alignment and cell texts. The
// table window, the RTF writer, its page pieces and the text export all read
// a table through these services, which never change it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/output/Cellule.h"

namespace zizuzoz {

class CTableau;
class CLigne;
class CPoliceAna;

constexpr double kEmptyValue = -999999.99;

int GetHeaderRowCount(const CTableau& t);
int GetHeaderColumnCount(const CTableau& t);
int GetDataRowCount(const CTableau& t);
int GetDataColumnCount(const CTableau& t);
// Data coordinates.
double GetDisplayValue(const CTableau& t, int r, int c);
int GetDisplayCode(const CTableau& t, int r, int c);
// Grid coordinates; a table without span map reads 0, without borders 2.
int GetRowSpan(const CTableau& t, int r, int c);
int GetColumnSpan(const CTableau& t, int r, int c);
int GetLeftBorder(const CTableau& t, int r, int c);
int GetTopBorder(const CTableau& t, int r, int c);
const std::string& GetDisplayLineHeaderCaption(const CTableau& t, int level, int i);
const std::string& GetDisplayColumnHeaderCaption(const CTableau& t, int level, int i);

CPoliceAna GetCellFont(const CTableau& t, int r, int c);
int GetAlignmentCode(const CTableau& t, int r, int c);
std::string GetCellText(const CTableau& t, int r, int c);
// The text a texts-list cell (code 4) shows: empty outside the list.
std::string GetListText(const CTableau& t, double v);
// The data-cell text of the table window: a blank for an empty cell, " %"
// after percentages; unknown codes show nothing.
std::string GetScreenValueText(const CTableau& t, int r, int c);
std::string GetTitleBlock(const CTableau& t);
void GetTitleLines(const CTableau& t, std::vector<std::string>& lines);

using Cells = std::vector<std::unique_ptr<CCellule>>;
using Fonts = std::vector<std::unique_ptr<CPoliceAna>>;
// The cells of the whole grid, row after row (header columns first, then the
// data columns); texts are GetCellText's. Fonts are shared by equality.
void BuildCellList(const CTableau& t, Cells& cells, Fonts& fonts);
int CountCellsInRow(const Cells& cells, std::size_t i);
// The position of a font equal to `font`, appended when absent.
int FindOrAddFont(Fonts& fonts, const CPoliceAna& font);

}  // namespace zizuzoz
