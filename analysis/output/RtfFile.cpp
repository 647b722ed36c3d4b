/*
 * Writes an RTF document line by line into a temporary file in the target's folder, which Close
 * puts in place of the target. Fonts, colours and styles are collected in lists whose positions
 * are the numbers used in the text, and WriteHeader writes these lists out once. The order is
 * therefore Open, the styles and fonts, WriteHeader, then paragraphs, tables and pictures, and
 * Close. Tables are measured as a whole, cut by SplitTable and written row by row. Write errors
 * are only remembered on the way and reported by Close.
 */
#include "analysis/output/RtfFile.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "analysis/output/TableauGrid.h"
#include "analysis/study/Settings.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "platform/files/Files.h"
#include "platform/strings/RtfEscape.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

using platform::strings::EscapeRtf;

namespace {

constexpr std::string_view kCrLf = "\r\n";

// `pattern` must hold one %lld and stay short, since a result over 63 characters is cut.
std::string Format(const char* pattern, long long value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, value);
  return buf;
}

}  // namespace

CRtfFile::CRtfFile(std::string path) : m_path(std::move(path)) {}

// A file still open here was never closed by Close: the unfinished temporary file is dropped and
// the target stays as it was.
CRtfFile::~CRtfFile() {
  if (m_file) {
    std::fclose(m_file);
    platform::files::RemoveFile(m_tempPath);
  }
}

bool CRtfFile::Open(SMessage* failure) {
  const std::string folder = platform::files::FolderOf(m_path);
  // Made in the target's own folder, so that the replacement in Close stays within one file
  // system.
  m_tempPath = platform::files::CreateTempFile(".rtf-", ".tmp", folder.empty() ? "." : folder);
  if (!m_tempPath.empty()) m_file = std::fopen(m_tempPath.c_str(), "wb");
  if (!m_file) {
    if (!m_tempPath.empty()) platform::files::RemoveFile(m_tempPath);
    if (failure) *failure = {kStrCannotOpenFile, {m_path}};
    return false;
  }
  // The brace opened here encloses the whole document and is closed in Close.
  WriteLine("{\\rtf1\\ansi\\deff0\\deflang" + Format("%lld", GetLangue()));
  return true;
}

// Gives the \f number of a face, adding the face when it is new. A face must be known before
// WriteHeader, because the font table is written there and not extended later. The first face
// added becomes \f0, the document's default font.
int CRtfFile::GetFontIndex(const std::string& face) {
  for (std::size_t i = 0; i < m_fontNames.size(); ++i)
    if (m_fontNames[i] == face) return static_cast<int>(i);
  m_fontNames.push_back(face);
  return static_cast<int>(m_fontNames.size()) - 1;
}

// The position in the list, counted from 0; the number in the text is one higher, as the colour
// table starts with an empty entry. Like faces, colours must be known before WriteHeader.
int CRtfFile::GetColorIndex(std::uint32_t colour) {
  for (std::size_t i = 0; i < m_colours.size(); ++i)
    if (m_colours[i] == colour) return static_cast<int>(i);
  m_colours.push_back(colour);
  return static_cast<int>(m_colours.size()) - 1;
}

// Also registers the font's face and colour, so calling it has an effect even when the result is
// dropped. The result starts with a backslash and ends with a space, so it can follow another
// control word directly, and text can follow it.
std::string CRtfFile::FormatFont(const CPoliceAna& font) {
  std::string codes;
  if (font.m_underline) codes += "\\ul";
  if (font.m_bold) codes += "\\b";
  if (font.m_italic) codes += "\\i";
  // \fs counts half points, so 10.5 points become 21, and 10.3 become 20 because the fraction is
  // cut off. The limits below keep the number within what a 16-bit control word holds.
  const double twice = std::trunc(font.m_size * 2);
  codes += "\\f" + Format("%lld", GetFontIndex(font.m_face)) + "\\fs" +
           Format("%lld", static_cast<long long>(std::fmax(0, std::fmin(twice, 32767)))) + " ";
  const int colour = GetColorIndex(font.m_colour);
  // The first colour registered is left to the reader's default text colour; the second, index 1,
  // is written as \cf2.
  if (colour != 0) codes += "\\cf" + Format("%lld", colour + 1) + " ";
  return codes;
}

// To be called before WriteHeader, which writes the stylesheet. Numbers start at 15, clear of the
// 0 and 10 that the header uses itself: with two styles held, the next new one becomes \s17.
void CRtfFile::DefineStyle(const std::string& name, const CPoliceAna& font) {
  const long long number = 15 + static_cast<long long>(m_styles.size());
  std::string codes = "\\s" + Format("%lld", number) + FormatFont(font);
  m_styles[name] = std::move(codes);
}

// Writes the tables as they stand now, then the page setup. The orientation is kept because
// WriteTable reads its piece limits by it.
void CRtfFile::WriteHeader(bool portrait) {
  m_portrait = portrait;
  WriteLine("{\\fonttbl");
  for (std::size_t i = 0; i < m_fontNames.size(); ++i)
    WriteLine("{\\f" + Format("%lld", static_cast<long long>(i)) + "\\froman\\fcharset0\\fprq2 " +
              EscapeRtf(m_fontNames[i]) + ";}");
  WriteLine("}");
  if (!m_colours.empty()) {
    // The semicolon ends an empty entry 0, the automatic colour. In the entries that follow, the
    // lowest byte of a colour is its red and the third byte its blue.
    WriteLine("{\\colortbl;");
    std::string line;
    for (std::uint32_t c : m_colours)
      line += "\\red" + Format("%lld", c & 0xFF) + "\\green" + Format("%lld", (c >> 8) & 0xFF) +
              "\\blue" + Format("%lld", (c >> 16) & 0xFF) + ";";
    WriteLine(line);
    WriteLine("}");
  }
  WriteLine("{\\stylesheet");
  WriteLine("{\\f0\\fs20 \\snext0 Normal;}");
  WriteLine("{\\*\\cs10 \\additive Default Paragraph Font;}");
  for (const auto& [name, codes] : m_styles) {
    // The number is the one DefineStyle put after "\s".
    const std::size_t end = codes.find_first_not_of("0123456789", 2);
    const std::string number = codes.substr(2, end - 2);
    WriteLine("{" + codes + "\\snext" + number + " " + EscapeRtf(name) + ";}");
  }
  WriteLine("}");
  WriteLine("{\\info{\\author Nuvra Zizuzoz}");
  WriteLine("}");
  if (portrait) {
    WriteLine("\\paperw11907\\paperh16840\\margl737\\margr737\\margt981\\margb1979");
    WriteLine(
        "\\widowctrl\\ftnbj\\aenddoc\\formshade \\fet0\\sectd \\psz9\\linex0\\headery709"
        "\\footery709\\colsx709");
  } else {
    // The portrait page turned on its side: its top margin of 981 becomes the left one and its
    // bottom margin of 1979 the right one.
    WriteLine("\\paperw16840\\paperh11907\\margl981\\margr1979\\margt737\\margb737");
    WriteLine(
        "\\widowctrl\\ftnbj\\aenddoc\\formshade \\horzdoc \\fet0\\sectd \\lndscpsxn \\psz127"
        "\\linex0\\headery709\\footery709\\colsx709");
  }
}

// An unknown style writes nothing, so the paragraph goes on with the formatting in force before
// it.
void CRtfFile::BeginParagraph(const std::string& style) {
  auto found = m_styles.find(style);
  if (found == m_styles.end()) return;
  WriteLine("\\pard\\plain " + found->second);
}

// Takes finished RTF: escaping is up to the caller. Does nothing without an open file, and a short
// write sets a flag that Close turns into a failure, so callers need not check each line.
void CRtfFile::WriteLine(std::string_view text) {
  if (!m_file) return;
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() ||
      std::fwrite(kCrLf.data(), 1, kCrLf.size(), m_file) != kCrLf.size())
    m_writeFailed = true;
}

// Escapes the text between line breaks and writes each break as \par: "a\r\nb" becomes "a\par b".
// A lone "\n" is not taken as a break here and goes to EscapeRtf with the rest.
void CRtfFile::WriteText(std::string_view text) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(kCrLf, at);
    out += EscapeRtf(text.substr(at, next == std::string_view::npos ? next : next - at));
    if (next == std::string_view::npos) break;
    out += "\\par ";
    at = next + 2;
  }
  WriteLine(out);
}

void CRtfFile::EndParagraph() { WriteLine("\\par"); }

// Kinds 1, 2 and 3 pick the thin, normal and thick pair of size and type from m_borders, which
// WritePiece sets for its table. Other kinds, or a size or type of 0, give no border. Kind 2 with
// size 2 and type 3 gives a dotted line of width 30.
std::string CRtfFile::GetBorderCodes(int kind) const {
  if (kind < 1 || kind > 3) return {};
  const int size = m_borders[(kind - 1) * 2], type = m_borders[(kind - 1) * 2 + 1];
  if (size == 0 || type == 0) return {};
  const char* style = type == 2 ? "\\brdrdash" : type == 3 ? "\\brdrdot" : "\\brdrs";
  return std::string(style) + "\\brdrw" + Format("%lld", size * 15LL) + " ";
}

// Writes the row's definition, which RTF wants before the contents of its cells. The three vectors
// run in parallel, one entry per cell, and the right edges must rise from left to right. The group
// opened at the end is closed by WritePiece after the last cell.
void CRtfFile::BeginRow(const std::vector<int>& rightEdges,
                        const std::vector<const CCellule*>& cells,
                        const std::vector<bool>& shaded) {
  WriteLine("\\trowd \\trgaph108\\trleft" + Format("%lld", GetRowLeft()) + " ");
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CCellule& cell = *cells[i];
    const std::pair<const char*, int> sides[] = {{"\\clbrdrt", cell.m_top},
                                                 {"\\clbrdrb", cell.m_bottom},
                                                 {"\\clbrdrl", cell.m_left},
                                                 {"\\clbrdrr", cell.m_right}};
    for (const auto& [word, kind] : sides) {
      const std::string codes = GetBorderCodes(kind);
      if (!codes.empty()) line += word + codes;
    }
    // \clshdng counts hundredths of a percent, so this is a 10% shade.
    if (shaded[i]) line += "\\clcbpat8\\clshdng1000";
    line += "\\cellx" + Format("%lld", rightEdges[i]);
  }
  WriteLine(line);
  WriteLine("\\pard \\intbl {");
}

// Like WriteText, but the last paragraph is ended by \cell instead of \par. The line break put
// after \par also ends that control word, so the next letters are not read as part of it.
void CRtfFile::WriteCell(std::string_view text) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(kCrLf, at);
    out += EscapeRtf(text.substr(at, next == std::string_view::npos ? next : next - at));
    if (next == std::string_view::npos) break;
    out += "\\par";
    out += kCrLf;
    at = next + 2;
  }
  out += "\\cell";
  WriteLine(out);
}

namespace {

// A word's width in twips at `points`, from the widths of a wide
// proportional face's letters (the face a reader falls back on may be wider
// than the one named; bold an eighth wider): enough that the word never wraps
// inside.
int WordTwips(std::string_view word, double points, bool bold) {
  // Summed in units of the font size. "MW" is 2.0 wide, which at 10 points gives 2 * 10 * 20 = 400
  // twips, or 450 in bold.
  double ems = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if ((c & 0xC0) == 0x80) continue;  // inside a UTF-8 letter
    if (std::string_view("ijlI.,;:!'|").find(static_cast<char>(c)) != std::string_view::npos) ems += 0.32;
    else if (std::string_view("tfr()-").find(static_cast<char>(c)) != std::string_view::npos) ems += 0.45;
    else if (std::string_view("mwMW%").find(static_cast<char>(c)) != std::string_view::npos) ems += 1.0;
    else if (c >= 'A' && c <= 'Z') ems += 0.78;
    else if (c >= 0xC3 && i + 1 < word.size() && static_cast<unsigned char>(word[i + 1]) < 0xA0)
      ems += 0.78;  // an accented capital
    else ems += 0.64;
  }
  return static_cast<int>(std::ceil(ems * points * 20 * (bold ? 1.125 : 1.0)));
}

constexpr int kMargins = 2 * 108 + 60;  // \trgaph108 on each side, and the reader's own padding

// The widest word of the cells `wanted` picks, plus the cell's margins.
int WidestWord(const Cells& cells, const Fonts& fonts,
               const std::function<bool(const CCellule&)>& wanted) {
  // Stays 0 when no wanted cell has text, so the caller's own minimum width then decides.
  int widest = 0;
  for (const auto& cell : cells) {
    if (!cell->m_hasText || !wanted(*cell)) continue;
    const CPoliceAna& font = *fonts[static_cast<std::size_t>(cell->m_font)];
    const std::string& text = cell->m_text;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find_first_of(" \r\n\t", at);
      const std::string_view word(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
      if (!word.empty()) widest = std::max(widest, WordTwips(word, font.m_size, font.m_bold) + kMargins);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return widest;
}

// The text with every word wider than `room` twips cut into pieces that fit,
// each piece on a line of its own; other words stay whole.
std::string BreakWideWords(const std::string& text, const CPoliceAna& font, int room,
                           bool& broken) {
  std::string out;
  // The `<=` lets a text that ends in a separator pass once more with an empty word, which adds
  // nothing; the step to end + 1 then ends the loop.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find_first_of(" \r\n\t", at);
    if (end == std::string::npos) end = text.size();
    const std::string_view word(text.data() + at, end - at);
    if (WordTwips(word, font.m_size, font.m_bold) <= room) {
      out.append(word);
    } else {
      // Only ever set, so the caller can gather the answer over many cells in one flag.
      broken = true;
      std::size_t from = 0;
      for (std::size_t i = 0; i < word.size();) {
        // The bytes of one UTF-8 letter are taken together, so that a cut never falls inside it.
        std::size_t n = 1;
        while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
        // Cuts before the letter that would pass the room. At 10 points an "m" takes 200 twips, so
        // "mmmm" in a room of 500 becomes "mm" and "mm". Because of `i > from` a piece keeps at
        // least one letter, even one wider than the room.
        if (i > from &&
            WordTwips(word.substr(from, i + n - from), font.m_size, font.m_bold) > room) {
          out.append(word.substr(from, i - from));
          out += kCrLf;
          from = i;
        }
        i += n;
      }
      out.append(word.substr(from));
    }
    if (end < text.size()) out += text[end];
    at = end + 1;
  }
  return out;
}

}  // namespace

void CRtfFile::WriteTable(const CTableau& table, const std::string& continuationStyle,
                          const std::string& continuationTitle) {
  WriteTable(table, continuationStyle, continuationTitle, ReadPieceLimits(!m_portrait));
}

// Writes the title, settles one pair of column widths for the whole table, and only then cuts it,
// since the widths decide how many columns a piece may have.
void CRtfFile::WriteTable(const CTableau& table, const std::string& continuationStyle,
                          const std::string& continuationTitle, const CPieceLimits& limits) {
  const std::string normal = platform::strings::LoadString(63146);
  BeginParagraph(normal);
  if (table.m_presentation.m_titleAbove) WriteText(GetTitleBlock(table));
  EndParagraph();
  const std::string before = GetMarqueurRTFAvant(), after = GetMarqueurRTFApres();
  std::vector<std::unique_ptr<CTableau>> pieces;
  CPieceLimits fitted = limits;
  if (limits.columnsByWidth)
    fitted.columnsPerTable =
        std::min(limits.columnsPerTable, ColumnsKeepingWidth(GetPageWidth(), GetHeaderColumnCount(table)));
  // One width per column kind for every piece: what the fullest piece gives
  // on the page, widened to the longest header word, with as many columns a
  // piece as then fit (a word is never cut inside).
  const int page = GetPageWidth(), hc = GetHeaderColumnCount(table), hr = GetHeaderRowCount(table);
  Cells cells;
  Fonts fonts;
  BuildCellList(table, cells, fonts);
  // Merged headers are left out, as they have several columns to spread over. Values are not
  // measured either: a value too wide for its column is broken in WritePiece.
  const int dataWord = WidestWord(cells, fonts, [&](const CCellule& c) { return c.m_row < hr && c.m_column >= hc && c.m_columnSpan == 1; });
  const int headerWord = WidestWord(cells, fonts, [&](const CCellule& c) { return c.m_column < hc && c.m_columnSpan == 1; });
  // The limit includes the header columns, so they are taken off to count data columns alone; at
  // least one remains.
  int perPiece = std::max(1, std::min(fitted.columnsPerTable - hc, GetDataColumnCount(table)));
  SColumnWidths widths;
  // Fewer columns make each one wider, until the widest words fit. With a page of 10000, one
  // header column, a header word of 1000 and a data word of 1500, 8 columns would need 2000 + 8 *
  // 1500 = 14000; at 4 the widths are 3332 and 1666, in all 9996, and the loop ends.
  for (;; --perPiece) {
    const int m = page / (perPiece + 2 * hc);
    widths = {std::max(2 * m, headerWord), std::max(m, dataWord)};
    if (perPiece == 1 || hc * widths.header + perPiece * widths.data <= page) break;
  }
  // One data column beside the header columns always fits: the header
  // columns give way to it, and a word wider than its cell is broken there.
  if (hc * widths.header + widths.data > page) {
    // Reached only with one data column per piece. It keeps at least its plain share of the page,
    // and the header columns divide the rest: with a page of 10000 and one header column 9000
    // wide, the data column gets 3333 and the header 6667.
    const int least = page / (1 + 2 * hc);
    widths.data = std::min(widths.data, std::max(least, page - hc * widths.header));
    if (hc > 0)
      widths.header = std::max(1, (page - widths.data) / hc);
    else
      widths.data = page;
  }
  // Back to a count that includes the header columns, as SplitTable expects. A piece may still get
  // fewer columns when its cut moves back to a header group.
  fitted.columnsPerTable = std::min(fitted.columnsPerTable, perPiece + hc);
  SplitTable(table, fitted, pieces);
  if (pieces.empty()) {
    WritePiece(table, before, after, widths);
    return;
  }
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    // The first piece stands under the table's own title, so numbering starts at (2). Without a
    // continuation style the pieces follow one another untitled.
    if (k > 0 && !continuationStyle.empty()) {
      BeginParagraph(continuationStyle);
      WriteText(continuationTitle + " (" + Format("%lld", static_cast<long long>(k + 1)) + ")");
      EndParagraph();
      BeginParagraph(normal);
      EndParagraph();
    }
    WritePiece(*pieces[k], before, after, widths);
  }
}

// Writes one table with the widths WriteTable settled, so columns are equally wide in all its
// pieces. The marker texts `before` and `after` go out unescaped, as RTF of their own.
void CRtfFile::WritePiece(const CTableau& piece, const std::string& before,
                          const std::string& after, const SColumnWidths& widths) {
  const CPresentationTableau& p = piece.m_presentation;
  // GetBorderCodes reads m_borders, so the piece's own borders are put there for the time of this
  // call and the former ones restored at the end.
  const std::int16_t saved[6] = {m_borders[0], m_borders[1], m_borders[2],
                                 m_borders[3], m_borders[4], m_borders[5]};
  const std::int16_t own[6] = {p.m_thinBorderSize,   p.m_thinBorderType,  p.m_normalBorderSize,
                               p.m_normalBorderType, p.m_thickBorderSize, p.m_thickBorderType};
  std::copy(own, own + 6, m_borders);

  Cells cells;
  Fonts fonts;
  BuildCellList(piece, cells, fonts);
  std::vector<std::string> fontCodes;
  // Worked out once per font and then picked by a cell's m_font, the index into `fonts`.
  for (const auto& font : fonts) fontCodes.push_back(FormatFont(*font));

  const int hc = GetHeaderColumnCount(piece);
  const int columns = GetDataColumnCount(piece) + hc;
  // The right edge of each column, summed from the left: a header column of 2000 and data columns
  // of 1000 give 2000, 3000, 4000.
  std::vector<int> edges;
  for (int c = 0; c < columns; ++c)
    edges.push_back((c == 0 ? 0 : edges.back()) + (c < hc ? widths.header : widths.data));

  if (!before.empty()) WriteLine(before);
  for (std::size_t i = 0; i < cells.size();) {
    // Relies on the cells being listed row by row. A row has only the cells it lists, so `count`
    // can be below the number of columns when headers are merged.
    const int count = CountCellsInRow(cells, i);
    std::vector<int> rights;
    std::vector<const CCellule*> row;
    std::vector<bool> shaded;
    for (int k = 0; k < count; ++k) {
      const CCellule& cell = *cells[i + static_cast<std::size_t>(k)];
      // A merged cell ends at the edge of its last column, held within the table: column 1 with
      // span 3 ends at edge 3.
      const int last = std::min(cell.m_column + cell.m_columnSpan - 1, columns - 1);
      rights.push_back(edges.empty() ? 0 : edges[static_cast<std::size_t>(std::max(0, last))]);
      row.push_back(&cell);
      shaded.push_back(fonts[static_cast<std::size_t>(cell.m_font)]->m_shaded != 0);
    }
    BeginRow(rights, row, shaded);
    for (const CCellule* cell : row) {
      WriteLine("\\plain" + fontCodes[static_cast<std::size_t>(cell->m_font)]);
      WriteLine(cell->m_alignment == 0 ? "\\ql" : cell->m_alignment == 2 ? "\\qr" : "\\qc");
      std::string text = cell->m_hasText ? cell->m_text : std::string();
      if (!text.empty() && !edges.empty()) {
        const int first = std::max(0, cell->m_column),
                  last = std::min(cell->m_column + cell->m_columnSpan - 1, columns - 1);
        // The cell's width is its right edge less the edge of the column before it. The margins
        // come off below, and the room stays at 1 or more, however narrow the cell.
        const int width = edges[static_cast<std::size_t>(std::max(first, last))] -
                          (first == 0 ? 0 : edges[static_cast<std::size_t>(first - 1)]);
        text = BreakWideWords(text, *fonts[static_cast<std::size_t>(cell->m_font)],
                              std::max(1, width - kMargins), m_wordsBroken);
      }
      WriteCell(text);
    }
    // Closes the group opened by BeginRow; \row then ends the row.
    WriteLine("}\\pard \\intbl \\row");
    i += static_cast<std::size_t>(count);
  }
  // A paragraph outside the table must follow: its \pard clears \intbl, and without it the rows of
  // the next piece would join on to this table.
  BeginParagraph(platform::strings::LoadString(63146));
  if (!after.empty()) WriteLine(after);
  EndParagraph();
  std::copy(saved, saved + 6, m_borders);
}

// `bytes` must be a PNG image, as \pngblip announces. The size on the page is set by the
// constants, whatever the image's own size, so an image of other proportions is stretched.
void CRtfFile::WritePicture(const unsigned char* bytes, std::size_t count) {
  WriteLine("\\pard \\plain");
  WriteLine(
      "{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0"
      "\\picw16644\\pich8574\\picwgoal9436\\pichgoal4861\\pngblip");
  static const char digits[] = "0123456789abcdef";
  std::string line;
  for (std::size_t i = 0; i < count; ++i) {
    // Starts a new line every 127 bytes, which is 254 hex digits.
    if (i % 127 == 0) {
      WriteLine(line);
      line.clear();
    }
    line += digits[bytes[i] >> 4];
    line += digits[bytes[i] & 0xF];
  }
  if (!line.empty()) WriteLine(line);
  WriteLine("}");
  WriteLine("\\par \\par");
}

// Completes the document and puts it in place of the target. Until the replacement the target is
// not touched, and on a failure the temporary file is removed.
bool CRtfFile::Close(SMessage* error) {
  if (!m_file) {
    if (error) *error = {64370};
    return false;
  }
  WriteLine("}");
  // The data is forced to disk before the rename, so that a crash cannot leave the new name on
  // incomplete contents. An earlier failed write skips the flush, as the file is dropped anyway.
  bool ok = !m_writeFailed && std::fflush(m_file) == 0 && ::fsync(fileno(m_file)) == 0;
  // fclose stands before `ok` so that it runs even after a failure; it can also report a late
  // write error itself.
  ok = std::fclose(m_file) == 0 && ok;
  // Cleared so that the destructor does not close the file a second time.
  m_file = nullptr;
  if (!ok) {
    platform::files::RemoveFile(m_tempPath);
    if (error) *error = {64371, {m_path}};
    return false;
  }
  if (std::string why; !platform::files::ReplaceFile(m_tempPath, m_path, &why)) {
    if (error) *error = LayerText(why);
    platform::files::RemoveFile(m_tempPath);
    return false;
  }
  return true;
}

}  // namespace zizuzoz
