/*
 * Assembles an RTF file from strings, one WriteLine at a time, in a temporary file that takes the
 * target's place only at the end. The calls have a fixed order: OpenDocument, WriteHeader, the
 * body, CloseDocument. Styles, fonts and colours gather in m_styles, m_fonts and m_colours, and
 * WriteHeader prints them as tables, so an entry registered later gets an index the printed tables
 * lack. ApplyStyle repeats a style's stored codes in front of body text. A failed write only sets
 * m_writeFailed, which CloseDocument turns into its result.
 */
#include "authoring/export/RTFExport.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "authoring/settings/RTFExportOptions.h"
#include "nuvcmn/HTMLText.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/strings/RtfEscape.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

// Number of the first style added: it gets \s15, the next one \s16.
constexpr std::size_t kStyleBase = 15;

// The search resumes after the inserted text, so a replacement may contain what it replaces:
// WriteTable turns "\r\n" into "\par\r\n" without looping. `from` must not be empty.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Escaped line breaks of a caption become paragraph ends.
std::string BreaksToParagraphs(std::string text) {
  // The CR LF pair goes first; taken singly, its two bytes would give two paragraphs. The space
  // after \par ends the control word, so a letter that follows is not read as part of it.
  text = ReplaceAll(std::move(text), "\\'0D\\'0A", "\\par ");
  text = ReplaceAll(std::move(text), "\\'0A", "\\par ");
  return ReplaceAll(std::move(text), "\\'0D", "\\par ");
}

}  // namespace

CRTFExport::CRTFExport(std::string path) : m_path(std::move(path)) {}

// m_file is still set only when an opened document was not closed: the abandoned export then drops
// its temporary file and leaves the target alone.
CRTFExport::~CRTFExport() {
  if (m_file) {
    std::fclose(m_file);
    platform::files::RemoveFile(m_tempPath);
  }
}

std::string CRTFExport::Escape(std::string_view text) {
  return platform::strings::EscapeRtf(text, platform::strings::RtfEscapeStyle::kHexBytes);
}

bool CRTFExport::OpenDocument(int language) {
  const std::string folder = platform::files::FolderOf(m_path);
  // Same folder as the target, so the final replacement stays within one file system; a path
  // without a folder uses ".".
  m_tempPath = platform::files::CreateTempFile(".rtf-", ".tmp", folder.empty() ? "." : folder);
  if (!m_tempPath.empty()) m_file = std::fopen(m_tempPath.c_str(), "wbe");
  if (!m_file) {
    if (!m_tempPath.empty()) platform::files::RemoveFile(m_tempPath);
    AfxMessageBox("Ne peut pas créer le fichier '" + m_path + "'", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The byte escapes are Windows-1252 (what \ansi means to word processors);
  // saying so keeps readers that default to another code page right.
  WriteLine("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang" + std::to_string(language));
  // The group opened by "{\rtf1" stays open until CloseDocument writes its brace.
  return true;
}

bool CRTFExport::CloseDocument(std::string* error) {
  if (!m_file) {
    if (error) *error = "Ne peut pas créer le fichier '" + m_path + "'";
    return false;
  }
  WriteLine("}");
  // The data must reach the disk before the file takes the target's name; otherwise a crash soon
  // after could leave that name on a truncated file.
  bool ok = !m_writeFailed && std::fflush(m_file) == 0 && ::fsync(fileno(m_file)) == 0;
  // fclose stands to the left of && so that it runs even after a failure. Clearing m_file then
  // keeps the destructor from closing the file again.
  ok = std::fclose(m_file) == 0 && ok;
  m_file = nullptr;
  if (!ok) {
    platform::files::RemoveFile(m_tempPath);
    if (error) *error = "Impossible d'écrire le fichier " + m_path;
    return false;
  }
  std::string reason;
  if (!platform::files::ReplaceFile(m_tempPath, m_path, &reason)) {
    platform::files::RemoveFile(m_tempPath);
    if (error)
      *error =
          "Impossible d'écrire le fichier " + m_path + (reason.empty() ? "" : " (" + reason + ")");
    return false;
  }
  return true;
}

// The result is the position in the font table, the number that \f refers to; a new face is
// appended, so earlier indices stay valid.
int CRTFExport::GetFontIndex(const std::string& face) {
  for (std::size_t i = 0; i < m_fonts.size(); ++i)
    if (m_fonts[i] == face) return static_cast<int>(i);
  m_fonts.push_back(face);
  return static_cast<int>(m_fonts.size()) - 1;
}

// m_colours starts with 0, so black is index 0. The printed number is one higher, because
// WriteHeader opens the colour table with an empty entry: index 0 is \cf1.
int CRTFExport::GetColorIndex(Colorref colour) {
  for (std::size_t i = 0; i < m_colours.size(); ++i)
    if (m_colours[i] == colour) return static_cast<int>(i);
  m_colours.push_back(colour);
  return static_cast<int>(m_colours.size()) - 1;
}

const std::string* CRTFExport::FindStyle(const std::string& name) const {
  for (const auto& [key, codes] : m_styles)
    if (key == name) return &codes;
  return nullptr;
}

// Builds the codes that serve both as style sheet entry and as body prefix: "\s15\b\f0\fs20 " for
// a first style in bold, black, 10 points, without frame or shading. A font with m_isExported
// unset registers nothing, and ApplyStyle then returns false for a name that has no style.
void CRTFExport::AddStyle(const std::string& name, const CRTFFont& font) {
  if (!font.m_isExported) return;
  const int faceIndex = GetFontIndex(font.m_font.GetFaceName());
  const int textColour = GetColorIndex(font.m_textColor);
  std::string* existing = nullptr;
  for (auto& [key, codes] : m_styles)
    if (key == name) existing = &codes;
  std::string codes = "\\s" + std::to_string(m_styles.size() + kStyleBase);
  // Redefining a style keeps its "\s" and digits, so its number stays the same and stays unique.
  if (existing) codes = existing->substr(0, existing->find_first_not_of("0123456789", 2));
  if (font.m_font.IsUnderline()) codes += "\\ul";
  if (font.m_font.IsBold()) codes += "\\b";
  if (font.m_font.IsItalic()) codes += "\\i";
  if (font.m_frame) codes += "\\box\\brdrsh\\brdrs\\brdrw15\\brsp20";
  if (font.m_backColor != 0xFFFFFF && font.m_backColor != 0xFF000000)
    codes += "\\cbpat" + std::to_string(GetColorIndex(font.m_backColor) + 1);
  // \fs counts half points: size 10 gives 20, and 10.7 gives 21.4, truncated to 21.
  const double half = std::clamp(std::trunc(font.m_font.GetSize() * 2), 0.0, 32767.0);
  codes +=
      "\\f" + std::to_string(faceIndex) + "\\fs" + std::to_string(static_cast<int>(half)) + " ";
  if (textColour != 0) codes += "\\cf" + std::to_string(textColour + 1) + " ";
  if (existing)
    *existing = std::move(codes);
  else
    m_styles.emplace_back(name, std::move(codes));
}

bool CRTFExport::ApplyStyle(const std::string& name) {
  const std::string* codes = FindStyle(name);
  if (!codes) return false;
  WriteLine("\\pard\\plain " + *codes);
  return true;
}

// Registers the styles before printing any table, since AddStyle is what fills the font and colour
// lists.
void CRTFExport::WriteHeader(const CQuestionnaire& questionnaire,
                             const CRTFExportOptions& options) {
  int deepest = 1;
  for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i)
    deepest = std::max<int>(deepest, questionnaire.GetQuestion(i).GetLevel());
  const CRTFFont& chapter = options.m_styles[2];
  for (int level = 1; level <= deepest; ++level) {
    CRTFFont heading = chapter;
    // Headings lose a point per level down to 8: level 1 is 16, level 9 and deeper are 8.
    heading.m_font.SetSize(std::max(8, 17 - level));
    AddStyle("Titre " + std::to_string(level), heading);
  }
  CRTFFont normal;
  normal.m_font.SetFaceName("Times New Roman");
  normal.m_font.SetSize(10);
  normal.m_font.SetBold(false);
  normal.m_font.SetItalic(false);
  normal.m_font.SetUnderline(false);
  AddStyle("Normal", normal);
  AddStyle("Question", options.m_styles[0]);
  AddStyle("Réponse", options.m_styles[1]);
  AddStyle("Chapitre", options.m_styles[2]);
  AddStyle("Filtre", options.m_styles[3]);
  AddStyle("Commentaire", options.m_styles[4]);
  AddStyle("EntryBox", options.m_styles[5]);
  // Belongs to none of the fixed styles, so it is registered by hand before the font table is
  // printed.
  GetFontIndex("Wingdings");

  WriteLine("{\\fonttbl");
  for (std::size_t i = 0; i < m_fonts.size(); ++i) {
    // The check-box font is a symbol font: with character set 0 a reader
    // without Wingdings shows the letters "q" and "m" in place of the boxes.
    const char* charset = m_fonts[i] == "Wingdings" ? "\\fcharset2" : "\\fcharset0";
    WriteLine("{\\f" + std::to_string(i) + "\\froman" + charset + "\\fprq2 " + Escape(m_fonts[i]) +
              ";}");
  }
  WriteLine("}");
  std::string colours = "{\\colortbl;";
  WriteLine(colours);
  colours.clear();
  // A Colorref holds red in its low byte: 0x0000FF prints \red255\green0\blue0.
  for (Colorref c : m_colours)
    colours += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
               "\\blue" + std::to_string((c >> 16) & 0xFF) + ";";
  WriteLine(colours);
  WriteLine("}");
  WriteLine("{\\stylesheet");
  WriteLine("{\\f0\\fs20 \\snext0 Normal;}");
  WriteLine("{\\*\\cs10 \\additive Default Paragraph Font;}");
  for (const auto& [name, codes] : m_styles) {
    // Takes the digits back out of the codes ("\s15\b..." gives 15), so that \snext makes a style
    // its own successor.
    const std::string number = codes.substr(2, codes.find_first_not_of("0123456789", 2) - 2);
    WriteLine("{" + codes + "\\snext" + number + " " + Escape(name) + ";}");
  }
  WriteLine("}");
  WriteLine("{\\info{\\author Quorlen' Nuvra}");
  WriteLine("}");
  // Sizes are in twips. kTableWidth is derived from this page width and these margins and has to
  // change with them.
  WriteLine("\\paperw11907\\paperh16840\\margl737\\margr737\\margt981\\margb1979");
  WriteLine(
      "\\widowctrl\\ftnbj\\aenddoc\\formshade \\fet0\\sectd "
      "\\psz9\\linex0\\headery709\\footery709\\colsx709");
}

// RTF readers ignore the line end, so splitting output here adds no text. Without an open file the
// call does nothing.
void CRTFExport::WriteLine(std::string_view text) {
  if (!m_file) return;
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() ||
      std::fwrite("\r\n", 1, 2, m_file) != 2)
    m_writeFailed = true;
}

void CRTFExport::WriteText(std::string_view caption) {
  // Runs first, so that a decoded reference ("&#123;" is a brace) is
  // escaped like any other character of the text.
  std::vector<CHTMLRun> runs;
  ParseHTMLText(caption, CHTMLFont(), runs);
  for (const CHTMLRun& run : runs) {
    if (run.m_lineBreak) {
      WriteLine("\\par ");
      continue;
    }
    const std::string text = BreaksToParagraphs(Escape(run.m_text));
    const CHTMLFont& f = run.m_font;
    if (!f.m_bold && !f.m_italic && !f.m_underline) {
      WriteLine(text);
      continue;
    }
    // The braces confine the codes to this run; the space after the last code only delimits it and
    // is not printed.
    std::string group = "{";
    if (f.m_underline) group += "\\ul";
    if (f.m_bold) group += "\\b";
    if (f.m_italic) group += "\\i";
    WriteLine(group + " " + text + "}");
  }
}

std::vector<int> CRTFExport::ColumnEdges(const std::vector<int>& weights) {
  double sum = 0;
  for (int w : weights) sum += w;
  std::vector<int> edges;
  double total = 0;
  // Rounding the running total instead of each width keeps errors from adding up: weights 1, 1, 2
  // give edges 2608, 5217 and 10433. Weights that sum to zero give edges of 0.
  for (int w : weights) {
    total += sum > 0 ? static_cast<double>(kTableWidth) * w / sum : 0.0;
    edges.push_back(static_cast<int>(total + 0.5));
  }
  return edges;
}

// `cells` needs rows * columns entries: at() throws on a shorter vector.
void CRTFExport::WriteTable(int rows, int columns, const std::vector<std::string>& cells,
                            const std::vector<int>& weights, int alignment) {
  const std::vector<int> edges = ColumnEdges(weights);
  for (int r = 0; r < rows; ++r) {
    WriteLine("\\trowd \\trgaph108\\trleft" + std::to_string(kTableLeft) + " ");
    std::string cellx;
    for (int e : edges) cellx += "\\cellx" + std::to_string(e);
    WriteLine(cellx);
    WriteLine("\\pard \\intbl {");
    WriteLine("\\ql");
    for (int c = 0; c < columns; ++c) {
      // The first column stays left-aligned. Later ones follow `alignment`: 0 or 1 left, 2 right,
      // and another value leaves the current alignment in force.
      if (c > 0) {
        if (alignment == 0 || alignment == 1)
          WriteLine("\\ql");
        else if (alignment == 2)
          WriteLine("\\qr");
      }
      const std::string& text =
          cells.at(static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                   static_cast<std::size_t>(c));
      WriteLine(ReplaceAll(ReplaceAll(text, "\r\n", "\\par\r\n"), "\\'0D\\'0A", "\\par\r\n") +
                "\\cell");
    }
    WriteLine("}\\pard \\intbl \\row");
  }
}

}  // namespace duvodi
