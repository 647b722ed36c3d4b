/*
 * Writes laid-out tables to .xlsx workbooks through libxlsxwriter, either one table alone or
 * several on shared or separate sheets. A table becomes a list of cells, and the sheet writer
 * turns each cell into a number, a string, a blank or a merged range, reusing formats across the
 * workbook. Column widths are gathered while cells are written and applied once a sheet is
 * complete. Both exports pass their filling code to one function that builds a temporary file,
 * closes and syncs it, then puts it in place of the target. A successful export can still fill the
 * error message, to report texts cut at the cell limit.
 */
#include "analysis/output/ExcelExport.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "analysis/output/TableauGrid.h"
#include "analysis/study/Settings.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "platform/files/Files.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

// Row and column count from 0, and the row is printed from 1. Row 0, column 27 gives 27 / 26 = 1
// for "A" and 27 % 26 = 1 for "B", so "AB1". Two letters reach as far as column 701, "ZZ".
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
  // A size outside 1 to 4 or a type outside 1 to 3 draws no line. Below, sizes 3 and 4 share the
  // thick line, and dotted lines ignore the size.
  if (size <= 0 || size > 4 || type <= 0 || type > 3) return LXW_BORDER_NONE;
  switch (type) {
    // Dashed and dotted as on screen and in the RTF export.
    case 2: return size == 1 ? LXW_BORDER_DASHED : LXW_BORDER_MEDIUM_DASHED;
    case 3: return LXW_BORDER_DOTTED;
    default: return size == 1 ? LXW_BORDER_THIN : size == 2 ? LXW_BORDER_MEDIUM : LXW_BORDER_THICK;
  }
}

// The stored colour has red in its low byte and the spreadsheet wants it in the high one, so the
// outer bytes swap and green stays: 0x0000FF becomes 0xFF0000.
lxw_color_t FromColorRef(std::uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Forces the finished file to disk before it is renamed over the target; without this a crash
// could leave the new name on incomplete contents. The library has already closed its own handle,
// so the file is opened again.
bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A data cell's text as the number it shows: digits with an optional sign and
// decimals, a percentage followed by "%". The number format gives back the
// same text: as many decimals, and the spreadsheet's own percent.
struct SNumber {
  double value = 0;
  std::string format;
};

// Accepts only text that the number format can reproduce, and returns false for the rest so that
// the cell stays a string. Display codes outside 0 to 2 are refused, and a "%" is accepted only
// with code 1.
bool ReadNumber(const std::string& text, int code, SNumber& out) {
  if (code < 0 || code > 2 || text.empty()) return false;
  std::string digits = text;
  const bool percent = code == 1 && digits.back() == '%';
  if (percent) digits.pop_back();
  // A minus sign is skipped only if something follows it; "-" alone then fails for want of digits.
  std::size_t i = digits.size() > 1 && digits[0] == '-' ? 1 : 0;
  std::size_t whole = 0, decimals = 0;
  while (i < digits.size() && digits[i] >= '0' && digits[i] <= '9') ++i, ++whole;
  if (i < digits.size() && digits[i] == '.') {
    ++i;
    while (i < digits.size() && digits[i] >= '0' && digits[i] <= '9') ++i, ++decimals;
    if (decimals == 0) return false;
  }
  // Refuses ".5", which has no whole part, and text with anything left over, such as "12 a" or a
  // decimal comma. "3." has already failed above.
  if (whole == 0 || i != digits.size()) return false;
  double v = 0;
  // from_chars ignores the locale, so the point is the decimal sign whatever the user's settings.
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return false;
  // The spreadsheet multiplies by 100 when it shows a percentage, so "12.5%" is stored as 0.125
  // with the format "0.0%" and reads 12.5% again.
  out.value = percent ? v / 100 : v;
  out.format = "0";
  if (decimals) out.format += "." + std::string(decimals, '0');
  if (percent) out.format += "%";
  return true;
}

}  // namespace

namespace {

// A sheet cell holds at most this many characters.
constexpr std::size_t kCellCharacters = 32767;

// `text` cut to the cell limit on a character boundary; `cut` counts the cuts.
const char* CellText(const std::string& text, std::string& kept, std::size_t& cut) {
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). The loop stops on the first
  // byte of the character past the limit, so `at` is a cut that never splits a character.
  std::size_t characters = 0, at = 0;
  for (; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && ++characters > kCellCharacters) break;
  if (at >= text.size()) return text.c_str();
  // The shortened copy lives in the caller's buffer, so the returned pointer holds only until the
  // next cut. A text that fits is returned as it is, without a copy.
  kept.assign(text, 0, at);
  ++cut;
  return kept.c_str();
}

// One table's cells from sheet row `top`; formats are shared by the whole workbook.
class CSheetWriter {
 public:
  // The workbook must stay open while the writer is in use, since the formats are created in it.
  explicit CSheetWriter(lxw_workbook* book) : m_book(book) {}
  // How many texts were cut at the cell limit.
  std::size_t Cut() const { return m_cut; }
  const char* Text(const std::string& text) { return CellText(text, m_kept, m_cut); }

  // Lays the table out and writes it in one go. The export of several tables calls WriteCells
  // directly, because it needs the row count before it chooses a sheet.
  lxw_error WriteTable(lxw_worksheet* sheet, const CTableau& table, int top, bool fast,
                       std::vector<double>& widths,
                       const std::function<void(std::size_t, std::size_t)>& progress) {
    Cells cells;
    Fonts fonts;
    BuildCellList(table, cells, fonts);
    return WriteCells(sheet, table, cells, fonts, top, fast, widths, progress);
  }
  // Stops at the first cell the library refuses and returns that error. `widths` is only ever
  // enlarged, so tables stacked on one sheet share the widest need of each column.
  lxw_error WriteCells(lxw_worksheet* sheet, const CTableau& table, const Cells& cells, const Fonts& fonts, int top,
                       bool fast, std::vector<double>& widths,
                       const std::function<void(std::size_t, std::size_t)>& progress) {
    const CPresentationTableau& presentation = table.m_presentation;
    lxw_error status = LXW_NO_ERROR;
    std::size_t written = 0;
    const int headerRows = GetHeaderRowCount(table), headerColumns = GetHeaderColumnCount(table);
    for (const auto& cell : cells) {
      // Reports at cells 0, 64, 128 and so on; `written` has already been incremented, hence the -
      // 1. With an empty callback nothing is counted.
      if (progress && written++ % 64 == 0) progress(written - 1, cells.size());
      // Inner edges come from the neighbours' bottom and right sides. A fast
      // export gives every cell the cell font and the normal border.
      const CPoliceAna* font = &presentation.m_cellFont;
      // A font index outside the list falls back to the presentation's cell font.
      if (!fast && cell->m_font >= 0 && cell->m_font < static_cast<int>(fonts.size()))
        font = fonts[static_cast<std::size_t>(cell->m_font)].get();
      // Only data cells can hold numbers; captions stay strings (never formulas).
      SNumber number;
      // The order of the tests matters: the header counts are subtracted only once the cell is
      // known to lie past the headers, so GetDisplayCode gets no negative index.
      const bool numeric = cell->m_hasText && cell->m_columnSpan == 1 && cell->m_row >= headerRows &&
                           cell->m_column >= headerColumns &&
                           ReadNumber(cell->m_text,
                                      GetDisplayCode(table, cell->m_row - headerRows, cell->m_column - headerColumns),
                                      number);
      const std::string& numberFormat = numeric ? number.format : std::string();
      // The sides go in the order bottom, right, top, left. Top is passed only for row 0 and left
      // only for column 0, so that a shared edge has a single source.
      lxw_format* f = fast ? FormatOf(*font, presentation, 2, 2, 2, 2, numberFormat)
                           : FormatOf(*font, presentation, cell->m_bottom, cell->m_right,
                                      cell->m_row == 0 ? cell->m_top : 0, cell->m_column == 0 ? cell->m_left : 0,
                                      numberFormat);
      const auto row = static_cast<lxw_row_t>(top + cell->m_row);
      const auto column = static_cast<lxw_col_t>(cell->m_column);
      const char* text = cell->m_hasText ? Text(cell->m_text) : "";
      // Spans run along one row. A merged cell is written as text and does not count towards the
      // widths, since a long caption would otherwise stretch its first column.
      if (cell->m_columnSpan > 1) {
        status = worksheet_merge_range(sheet, row, column, row,
                                       static_cast<lxw_col_t>(column + cell->m_columnSpan - 1), text, f);
      } else {
        status = numeric          ? worksheet_write_number(sheet, row, column, number.value, f)
                 : cell->m_hasText ? worksheet_write_string(sheet, row, column, text, f)
                                   : worksheet_write_blank(sheet, row, column, f);
        // Columns start at 8 and grow with the text's length in bytes, up to 60: 10 bytes ask for
        // 1.1 * 10 + 1 = 12, and from 54 bytes on the cap applies.
        if (widths.size() <= column) widths.resize(column + 1, 8.0);
        widths[column] =
            std::max(widths[column], std::min(60.0, 1.1 * static_cast<double>(cell->m_text.size()) + 1));
      }
      if (status != LXW_NO_ERROR) break;
    }
    return status;
  }

  // Created on first use and then shared by the titles of all tables in the workbook.
  lxw_format* Title() {
    if (!m_title) {
      m_title = workbook_add_format(m_book);
      format_set_bold(m_title);
    }
    return m_title;
  }

 private:
  lxw_format* FormatOf(const CPoliceAna& font, const CPresentationTableau& p, int bottom, int right, int top,
                       int left, const std::string& numberFormat) {
    // The key is built from the final line styles, not the border codes, so two codes drawn alike
    // share a format.
    const std::uint8_t b = BorderStyle(bottom, p), r = BorderStyle(right, p), t = BorderStyle(top, p),
                       l = BorderStyle(left, p);
    // The four styles are packed one per byte into a single number. Every property set on the
    // format below must be part of this key, or cells that differ only in that property would get
    // each other's format.
    const auto key = std::make_tuple(font.m_face, font.m_size, font.m_bold, font.m_italic, font.m_underline,
                                     font.m_shaded, font.m_colour, (b << 24) | (r << 16) | (t << 8) | l, numberFormat);
    if (auto it = m_formats.find(key); it != m_formats.end()) return it->second;
    lxw_format* f = workbook_add_format(m_book);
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
    format_set_bottom(f, b);
    format_set_right(f, r);
    format_set_top(f, t);
    format_set_left(f, l);
    format_set_text_wrap(f);
    if (!numberFormat.empty()) format_set_num_format(f, numberFormat.c_str());
    m_formats.emplace(key, f);
    return f;
  }

  using Key = std::tuple<std::string, double, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         std::uint32_t, std::uint32_t, std::string>;
  // The workbook owns the formats and frees them when it closes; the map and the title hold plain
  // pointers that must not be used after that.
  lxw_workbook* m_book;
  std::string m_kept;
  std::size_t m_cut = 0;
  std::map<Key, lxw_format*> m_formats;
  lxw_format* m_title = nullptr;
};

// Runs after the cells of a sheet are written, when its widths are final, and stops at the first
// column that fails.
lxw_error SetWidths(lxw_worksheet* sheet, const std::vector<double>& widths) {
  lxw_error status = LXW_NO_ERROR;
  for (std::size_t c = 0; c < widths.size() && status == LXW_NO_ERROR; ++c)
    status = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
  return status;
}

// Writes beside the target, then renames over it.
bool WriteWorkbook(const std::string& path, SMessage& error,
                   const std::function<lxw_error(lxw_workbook*)>& fill) {
  // The temporary file sits in the target's own folder, so the final rename stays on one file
  // system. Until then an existing target is untouched, and each failure below removes the
  // temporary file.
  const std::string temp = platform::files::CreateTempFile(".xlsx-", ".tmp", platform::files::FolderOf(path));
  if (temp.empty()) {
    error = {64399, {path}};
    return false;
  }
  lxw_workbook* book = workbook_new(temp.c_str());
  if (!book) {
    platform::files::RemoveFile(temp);
    error = {64400, {path}};
    return false;
  }
  lxw_error status = fill(book);
  // Closing writes the file and frees the workbook, so it happens even when filling failed. The
  // filling error is then kept in preference to the one from closing.
  const lxw_error closed = workbook_close(book);
  if (status == LXW_NO_ERROR) status = closed;
  if (status != LXW_NO_ERROR || !SyncFile(temp)) {
    platform::files::RemoveFile(temp);
    error = {64401, {path, lxw_strerror(status)}};
    return false;
  }
  if (std::string why; !platform::files::ReplaceFile(temp, path, &why)) {
    error = LayerText(why);
    platform::files::RemoveFile(temp);
    return false;
  }
  return true;
}

}  // namespace

// Passes an empty callback, which the cell loop tests before calling.
bool WriteExcelExport(const std::string& path, const CTableau& table, SMessage& error) {
  return WriteExcelExport(path, table, error, {});
}

bool WriteExcelExport(const std::string& path, const CTableau& table, SMessage& error,
                      const std::function<void(std::size_t, std::size_t)>& progress) {
  std::size_t cut = 0;
  const bool written = WriteWorkbook(path, error, [&](lxw_workbook* book) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    CSheetWriter writer(book);
    std::vector<double> widths;
    const lxw_error status = writer.WriteTable(sheet, table, 0, GetIsFastExport(), widths, progress);
    // Read here because the writer ends with this lambda, while the message is built after the
    // file is in place.
    cut = writer.Cut();
    return status == LXW_NO_ERROR ? SetWidths(sheet, widths) : status;
  });
  // Here the function returns true with `error` filled: the file exists, but some texts were
  // shortened. Callers must go by the return value to tell this from a failure.
  if (written && cut > 0) error = {kStrCellsCut, {path, std::to_string(cut)}};
  return written;
}

// Keeps ASCII letters and digits from the first letter on, so "3. Prix 2024" becomes "Prix2024",
// and a title without such letters becomes "S". The name returned is added to `taken`, so one set
// must serve the whole workbook.
std::string MakeSheetName(const std::string& title, std::set<std::string>& taken, std::size_t maximum) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto upper = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  };
  std::string name;
  bool started = false;
  for (char c : title) {
    started = started || isLetter(c);
    if (started && (isLetter(c) || isDigit(c))) name += c;
  }
  if (name.empty()) name = "S";
  if (name.size() > maximum) name.resize(maximum);
  // Names are compared in upper case because spreadsheets treat "Prix" and "PRIX" as the same
  // sheet name.
  if (!taken.count(upper(name))) {
    taken.insert(upper(name));
    return name;
  }
  long long counter = 2;
  std::size_t digits = name.size();
  while (digits > 0 && isDigit(name[digits - 1])) --digits;
  // A name that ends in digits continues from its own number: if "Q12" is taken, the stem is "Q"
  // and the next try "Q13". Fewer than 18 digits always fit a long long; a longer run stays in the
  // stem and the counter starts at 2.
  if (digits < name.size() && name.size() - digits < 18) {
    counter = std::stoll(name.substr(digits)) + 1;
    name.resize(digits);
  }
  for (;;) {
    std::string candidate = name + std::to_string(counter);
    // The stem gives up its last character until the number fits: a taken name of 31 letters
    // becomes its first 30 followed by 2. The counter stays the same while the stem shrinks.
    if (candidate.size() > maximum) {
      if (!name.empty()) name.pop_back();
      if (name.empty()) name = "Q";
      continue;
    }
    if (!taken.count(upper(candidate))) {
      taken.insert(upper(candidate));
      return candidate;
    }
    ++counter;
  }
}

bool WriteWorkbookExport(const std::string& path, const std::vector<SWorkbookTable>& tables, bool oneSheetPerTable,
                         bool fast, SMessage& error) {
  std::size_t cut = 0;
  const bool written = WriteWorkbook(path, error, [&](lxw_workbook* book) {
    CSheetWriter writer(book);
    // The destructor copies the cut count on every way out of the lambda, the early return
    // included. It is declared after the writer, so it is destroyed first and the writer is still
    // alive.
    struct Count {
      CSheetWriter& writer;
      std::size_t& cut;
      ~Count() { cut = writer.Cut(); }
    } count{writer, cut};
    std::set<std::string> taken;
    lxw_worksheet* sheet = nullptr;
    std::vector<double> widths;
    int row = 0;
    lxw_error status = LXW_NO_ERROR;
    // Moves to a new sheet: the one being left gets its widths, then widths and row start afresh.
    // The last sheet has no successor, so its widths are set after the loop.
    auto next = [&](const char* name) {
      if (sheet) status = SetWidths(sheet, widths);
      widths.clear();
      sheet = workbook_add_worksheet(book, name);
      row = 0;
    };
    for (const SWorkbookTable& t : tables) {
      if (status != LXW_NO_ERROR) break;
      Cells cells;
      Fonts fonts;
      BuildCellList(*t.table, cells, fonts);
      int rows = 0;
      // The height comes from the cells themselves, as the highest row index plus one; a table
      // without cells counts 0 rows.
      for (const auto& c : cells) rows = std::max(rows, c->m_row + 1);
      if (oneSheetPerTable) {
        // 31 characters is the longest sheet name Excel accepts. The temporary string lives until
        // the call ends, so its pointer is good inside `next`.
        next(MakeSheetName(t.title, taken, 31).c_str());
      } else if (!sheet || row + rows + 2 > 32768) {
        // Tables share a sheet until the title, the rows and a spare line would pass row 32768;
        // the table then starts on a new sheet instead of being split.
        next(nullptr);
      }
      if (!sheet) return LXW_ERROR_MEMORY_MALLOC_FAILED;
      status = worksheet_write_string(sheet, static_cast<lxw_row_t>(row), 0, writer.Text(t.title), writer.Title());
      ++row;
      if (status == LXW_NO_ERROR) status = writer.WriteCells(sheet, *t.table, cells, fonts, row, fast, widths, {});
      // Leaves one empty row between tables. With 10 rows from row 0, the title takes row 0, the
      // cells rows 1 to 10, and the next title goes to row 12.
      row += rows + 1;
    }
    // A workbook holds at least one sheet.
    if (!sheet) sheet = workbook_add_worksheet(book, nullptr);
    if (status == LXW_NO_ERROR && sheet) status = SetWidths(sheet, widths);
    return status;
  });
  if (written && cut > 0) error = {kStrCellsCut, {path, std::to_string(cut)}};
  return written;
}

}  // namespace zizuzoz
