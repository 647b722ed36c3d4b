#include "analysis/output/ExcelExport.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "analysis/output/TableauGrid.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "platform/files/Files.h"

namespace zizuzoz {

std::string CellReference(int row, int column) {
  std::string letters;
  if (column < 26) {
    letters += static_cast<char>('A' + column);
  } else {
    letters += static_cast<char>('A' - 1 + column / 26);
    letters += static_cast<char>('A' + column % 26);
  }
  return letters + std::to_string(row + 1);
}

namespace {

// A border code of the grid (0 none, 1 thin, 2 normal, 3 thick) as the
// spreadsheet's line, from the presentation's size and type of that border.
std::uint8_t BorderStyle(int code, const CPresentationTableau& p) {
  int size = 0, type = 0;
  switch (code) {
    case 1: size = p.m_thinBorderSize, type = p.m_thinBorderType; break;
    case 2: size = p.m_normalBorderSize, type = p.m_normalBorderType; break;
    case 3: size = p.m_thickBorderSize, type = p.m_thickBorderType; break;
    default: return LXW_BORDER_NONE;
  }
  if (size <= 0 || size > 4 || type <= 0 || type > 3) return LXW_BORDER_NONE;
  switch (type) {
    case 2: return LXW_BORDER_DOTTED;
    case 3: return size == 1 ? LXW_BORDER_DASHED : LXW_BORDER_MEDIUM_DASHED;
    default: return size == 1 ? LXW_BORDER_THIN : size == 2 ? LXW_BORDER_MEDIUM : LXW_BORDER_THICK;
  }
}

lxw_color_t FromColorRef(std::uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool WriteExcelExport(const std::string& path, const CTableau& table, std::string& error) {
  return WriteExcelExport(path, table, error, {});
}

bool WriteExcelExport(const std::string& path, const CTableau& table, std::string& error,
                      const std::function<void(std::size_t, std::size_t)>& progress) {
  const std::string temp = platform::files::CreateTempFile(".xlsx-", ".tmp", platform::files::FolderOf(path));
  if (temp.empty()) {
    error = "Cannot create a file beside " + path;
    return false;
  }
  lxw_workbook* book = workbook_new(temp.c_str());
  if (!book) {
    platform::files::RemoveFile(temp);
    error = "Cannot create the workbook " + path;
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  Cells cells;
  Fonts fonts;
  BuildCellList(table, cells, fonts);
  const CPresentationTableau& presentation = table.m_presentation;
  // One format per font and border set.
  std::map<std::tuple<int, int, int, int, int>, lxw_format*> formats;
  auto formatOf = [&](const CCellule& cell, int top, int left) {
    const auto key = std::make_tuple(cell.m_font, cell.m_bottom, cell.m_right, top, left);
    if (auto it = formats.find(key); it != formats.end()) return it->second;
    lxw_format* f = workbook_add_format(book);
    const CPoliceAna& font = cell.m_font >= 0 && cell.m_font < static_cast<int>(fonts.size())
                                 ? *fonts[static_cast<std::size_t>(cell.m_font)]
                                 : presentation.m_cellFont;
    format_set_font_name(f, font.m_face.c_str());
    format_set_font_size(f, font.m_size);
    if (font.m_bold) format_set_bold(f);
    if (font.m_italic) format_set_italic(f);
    if (font.m_underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    format_set_font_color(f, FromColorRef(font.m_colour));
    if (font.m_shaded) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, 0xC0C0C0);
    }
    format_set_bottom(f, BorderStyle(cell.m_bottom, presentation));
    format_set_right(f, BorderStyle(cell.m_right, presentation));
    format_set_top(f, BorderStyle(top, presentation));
    format_set_left(f, BorderStyle(left, presentation));
    format_set_text_wrap(f);
    formats.emplace(key, f);
    return f;
  };
  std::vector<double> widths;
  lxw_error status = LXW_NO_ERROR;
  std::size_t written = 0;
  for (const auto& cell : cells) {
    if (progress && written++ % 64 == 0) progress(written - 1, cells.size());
    // Inner edges come from the neighbours' bottom and right sides.
    lxw_format* f = formatOf(*cell, cell->m_row == 0 ? cell->m_top : 0, cell->m_column == 0 ? cell->m_left : 0);
    const auto row = static_cast<lxw_row_t>(cell->m_row);
    const auto column = static_cast<lxw_col_t>(cell->m_column);
    const char* text = cell->m_hasText ? cell->m_text.c_str() : "";
    if (cell->m_columnSpan > 1) {
      status = worksheet_merge_range(sheet, row, column, row, static_cast<lxw_col_t>(column + cell->m_columnSpan - 1),
                                     text, f);
    } else {
      status = cell->m_hasText ? worksheet_write_string(sheet, row, column, text, f)
                               : worksheet_write_blank(sheet, row, column, f);
      if (widths.size() <= column) widths.resize(column + 1, 8.0);
      widths[column] = std::max(widths[column], std::min(60.0, 1.1 * static_cast<double>(cell->m_text.size()) + 1));
    }
    if (status != LXW_NO_ERROR) break;
  }
  for (std::size_t c = 0; c < widths.size() && status == LXW_NO_ERROR; ++c)
    status = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
  const lxw_error closed = workbook_close(book);
  if (status == LXW_NO_ERROR) status = closed;
  if (status != LXW_NO_ERROR || !SyncFile(temp)) {
    platform::files::RemoveFile(temp);
    error = std::string("Cannot write the workbook ") + path + ": " + lxw_strerror(status);
    return false;
  }
  if (!platform::files::ReplaceFile(temp, path, &error)) {
    platform::files::RemoveFile(temp);
    return false;
  }
  return true;
}

}  // namespace zizuzoz
