/*
 * Writes a list of elements, already in tree order with their levels set, as text, as RTF or as a
 * workbook. The three writers share one test for a computed table: an element that fails it gives
 * only its title in the text and RTF forms and nothing in the workbook. The text form is built
 * whole in memory and then given its line ends, while the RTF form walks the list several times
 * because styles, fonts and page direction come before the header. Each writer returns false with
 * the reason in `error`.
 */
#include "analysis/portfolio/DossierExport.h"

#include <algorithm>
#include <cstdio>

#include "analysis/output/ExcelExport.h"
#include "analysis/output/RtfFile.h"
#include "analysis/output/TableauGrid.h"
#include "analysis/study/Settings.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {
// A tab or line break inside a title or cell would read as a new column or row, so each such
// character becomes one space; "a\r\nb" comes out with two.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

// Only the first "%d" is replaced; a string without it comes back as loaded.
std::string Formatted(int id, int number) {
  std::string text = platform::strings::LoadString(id);
  if (const auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

// Both tests are needed: an element that could not be computed can still hold a table for the sake
// of its definition.
bool HasTable(const CElementDossier& e) { return e.IsComputed() && e.GetTable(); }
}  // namespace

STextExportSettings ReadTextExportSettings() {
  return {GetMarqueurAvant(), GetMarqueurApres(), GetMarqueurSurLigne(), GetNombreLigneApresTableau(),
          GetNombreLigneApresTitre()};
}

std::string BuildPortfolioText(const DossierRefs& treeOrder, const STextExportSettings& s) {
  std::string out;
  for (const CElementDossier* e : treeOrder) {
    out += OneLine(e->GetTitle()) + "\n";
    // Chapters, charts and tables not computed stop here, with their title line alone.
    if (e->m_kind != CElementDossier::kTable || !HasTable(*e)) continue;
    const CTableau& table = *e->GetTable();
    if (table.m_presentation.m_titleAbove) out += GetTitleBlock(table) + "\n";
    out.append(static_cast<std::size_t>(std::clamp(s.linesAfterTitle, 0, 10)), '\n');
    out += s.before;
    Cells cells;
    Fonts fonts;
    BuildCellList(table, cells, fonts);
    // `i` stands on the first cell of a row and moves on by whole rows.
    for (std::size_t i = 0; i < cells.size();) {
      const int count = CountCellsInRow(cells, i);
      for (int k = 0; k < count; ++k) {
        const CCellule& cell = *cells[i + static_cast<std::size_t>(k)];
        out += OneLine(cell.m_text);
        // A cell gives as many tabs as the columns it spans, so the next text lands in its own
        // column: a span of 3 gives 3 tabs, but 2 at the end of a row, where no cell follows.
        const int tabs = cell.m_columnSpan - (k == count - 1 ? 1 : 0);
        out.append(static_cast<std::size_t>(std::max(0, tabs)), '\t');
      }
      // A count of zero still advances by one cell, otherwise the loop would not end.
      i += static_cast<std::size_t>(std::max(1, count));
      // The closing marker goes either on the last row, before its line end, or after the loop at
      // the start of the next line.
      if (i >= cells.size() && s.afterOnLine) out += s.after;
      out += "\n";
    }
    if (!s.afterOnLine) out += s.after;
    out.append(static_cast<std::size_t>(std::clamp(s.linesAfterTable, 0, 10)), '\n');
  }
  return out;
}

bool WritePortfolioText(const std::string& path, const DossierRefs& treeOrder, SMessage& error) {
  // Line ends as the program has always written them.
  std::string text;
  for (char c : BuildPortfolioText(treeOrder, ReadTextExportSettings())) {
    if (c == '\n') text += '\r';
    text += c;
  }
  if (std::string why; !platform::files::WriteFileAtomic(path, text, &why)) return error = LayerText(why), false;
  return true;
}

bool WritePortfolioRtf(const std::string& path, const DossierRefs& treeOrder, const ChartPicture& chartPicture,
                       SMessage& error) {
  CRtfFile rtf(path);
  if (!rtf.Open(&error)) return false;
  // Starting at 0 defines one heading style even for an empty list.
  std::int32_t deepest = 0;
  for (const CElementDossier* e : treeOrder) deepest = std::max(deepest, e->m_level);
  for (std::int32_t level = 0; level <= deepest; ++level) {
    CPoliceAna font;
    font.m_face = "Times New Roman";
    // Level 0 gets size 14, level 5 gets 9, and level 6 and deeper stay at 8.
    font.m_size = std::max(8, 14 - level);
    rtf.DefineStyle(Formatted(63145, level + 1), font);
  }
  CPoliceAna normal;
  normal.m_face = "Times New Roman";
  normal.m_size = 10;
  const std::string normalStyle = platform::strings::LoadString(63146);
  rtf.DefineStyle(normalStyle, normal);
  bool portrait = true;
  for (const CElementDossier* e : treeOrder) {
    // The fonts and the page direction of the tables are gathered before the header is written.
    // One table of page type 1 is enough to turn the whole file from portrait.
    if (e->m_kind != CElementDossier::kTable || !HasTable(*e)) continue;
    const CPresentationTableau& p = e->GetTable()->m_presentation;
    rtf.FormatFont(p.m_lineFont);
    rtf.FormatFont(p.m_columnFont);
    rtf.FormatFont(p.m_cellFont);
    if (p.m_pageType == 1) portrait = false;
  }
  rtf.WriteHeader(portrait);
  for (const CElementDossier* e : treeOrder) {
    // This must give the same name as the one defined above for the level, hence the same string
    // and the same level + 1.
    const std::string heading = Formatted(63145, e->m_level + 1);
    rtf.BeginParagraph(heading);
    rtf.WriteText(e->GetTitle());
    rtf.EndParagraph();
    rtf.BeginParagraph(normalStyle);
    rtf.EndParagraph();
    if (!HasTable(*e)) continue;
    if (e->m_kind == CElementDossier::kTable) {
      rtf.WriteTable(*e->GetTable(), heading, e->GetTitle());
    } else if (e->m_kind == CElementDossier::kChart && chartPicture) {
      const std::string png = chartPicture(*e->GetTable());
      if (!png.empty()) rtf.WritePicture(reinterpret_cast<const unsigned char*>(png.data()), png.size());
    }
  }
  if (!rtf.Close(&error)) return false;
  if (rtf.WordsBroken()) error = {kStrWordsBroken, {path}};
  return true;
}

bool WritePortfolioWorkbook(const std::string& path, const DossierRefs& treeOrder, SMessage& error) {
  std::vector<SWorkbookTable> tables;
  // The list points at the elements' own tables, so they must stay alive until the export returns.
  for (const CElementDossier* e : treeOrder)
    if (e->m_kind == CElementDossier::kTable && HasTable(*e)) tables.push_back({e->GetTitle(), e->GetTable()});
  return WriteWorkbookExport(path, tables, GetIsOneSheetPerTable(), GetIsFastExport(), error);
}

}  // namespace zizuzoz
