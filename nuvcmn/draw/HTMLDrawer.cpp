/*
 * Turns caption HTML into positioned pieces of text and paints them on a wxDC. The text is parsed
 * into runs of one font, regrouped into words that may span several runs, broken into lines, and
 * then placed piece by piece. Measuring a height and drawing both go through Layout, so they agree
 * as long as measurer, font and width are the same. Piece positions are relative to the
 * rectangle's top-left corner, which DrawLayout adds back. The one state kept between calls is the
 * map of wx fonts in MakeFont.
 */
#include "nuvcmn/draw/HTMLDrawer.h"

#include <wx/dc.h>
#include <wx/font.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "nuvcmn/StaticTools.h"
#include "platform/ui/TextMeasurer.h"

using platform::ui::CTextFont;
using platform::ui::CTextMeasurer;

namespace {

// The colour is left out, as it does not affect measuring.
CTextFont ToTextFont(const CHTMLFont& f) { return {f.m_face, f.m_size, f.m_bold, f.m_italic, f.m_underline}; }

}  // namespace

CHTMLFont CHTMLDrawer::FromPolice(const CPolice& p, std::uint32_t colour) {
  CHTMLFont f;
  f.m_face = p.GetFaceName();
  f.m_size = p.GetSize();
  f.m_bold = p.IsBold();
  f.m_italic = p.IsItalic();
  f.m_underline = p.IsUnderline();
  f.m_colour = colour;
  return f;
}

// The leading :: picks the free function of the same name; without it the method would call
// itself.
void CHTMLDrawer::ParseHTMLText(std::string_view text, const CHTMLFont& defaultFont, std::vector<CHTMLRun>& runs) {
  ::ParseHTMLText(text, defaultFont, runs);
}

namespace {

struct Atom {
  std::string text;
  CHTMLFont font;
};
// A piece of text that may not be broken, with one atom per font: "<b>Gr</b>as" is one word of two
// atoms. A `lineBreak` word has no atoms and only ends the line.
struct Word {
  std::vector<Atom> atoms;
  bool spaceBefore = false;
  bool lineBreak = false;
  CHTMLFont spaceFont;
};

std::vector<Word> SplitWords(const std::vector<CHTMLRun>& runs) {
  std::vector<Word> words;
  // Both flags carry over from run to run, so a tag in the middle of a word does not split it, and
  // a space at the end of one run still separates the next.
  bool space = false, inWord = false;
  for (const auto& run : runs) {
    if (run.m_lineBreak) {
      Word w;
      w.lineBreak = true;
      w.spaceFont = run.m_font;
      words.push_back(w);
      space = inWord = false;
      continue;
    }
    for (char c : run.m_text) {
      // Any stretch of white space counts as one space. The bytes of a UTF-8 no-break space are
      // not in this list, so it stays inside its word.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        space = true;
        inWord = false;
        continue;
      }
      if (!inWord) {
        Word w;
        w.spaceBefore = space;
        w.spaceFont = run.m_font;
        words.push_back(w);
        inWord = true;
        space = false;
      }
      auto& atoms = words.back().atoms;
      if (atoms.empty() || !(atoms.back().font == run.m_font)) atoms.push_back({"", run.m_font});
      atoms.back().text += c;
    }
  }
  return words;
}

}  // namespace

// Works in two passes: the first fills lines from left to right, the second places them once each
// line's width and ascent are known.
CHTMLLayout CHTMLDrawer::Layout(const CTextMeasurer& measurer, std::string_view text, const CPolice& police,
                                std::uint32_t colour, const CRectPixels& rect, int format) {
  CHTMLFont base = FromPolice(police, colour);
  std::vector<CHTMLRun> runs;
  ParseHTMLText(text, base, runs);
  std::vector<Word> words = SplitWords(runs);
  // Only kSingleLine is tested; the absence of kWordBreak does not stop wrapping. Explicit breaks
  // start a new line in both modes.
  const bool wrap = !(format & kSingleLine);
  const int maxWidth = std::max(0, rect.Width());

  CHTMLLayout layout;
  struct Line {
    std::vector<CHTMLPiece> pieces;
    std::vector<int> ascents;
    int width = 0, ascent = 0, descent = 0;
  };
  std::vector<Line> lines(1);
  // Raises the line's ascent and descent to fit a font. The text measured is empty because only
  // the vertical metrics are wanted.
  auto fontMetrics = [&](Line& line, const CHTMLFont& f) {
    auto e = measurer.Measure("", ToTextFont(f));
    line.ascent = std::max(line.ascent, e.height - e.descent);
    line.descent = std::max(line.descent, e.descent);
  };
  for (const Word& w : words) {
    if (w.lineBreak) {
      // A break on an empty line still gives that line height, so "un<br><br>deux" has a blank
      // line in the middle.
      if (lines.back().pieces.empty()) fontMetrics(lines.back(), w.spaceFont);
      lines.emplace_back();
      continue;
    }
    int width = 0;
    std::vector<int> widths;
    for (const Atom& a : w.atoms) {
      widths.push_back(measurer.Measure(a.text, ToTextFont(a.font)).width);
      width += widths.back();
    }
    Line* line = &lines.back();
    int space = line->pieces.empty() || !w.spaceBefore ? 0 : measurer.Measure(" ", ToTextFont(w.spaceFont)).width;
    // The first word of a line is always placed, however wide. At 8 px a character and a width of
    // 100, "Bonjour tout" takes 56 + 8 + 32 = 96; adding " le" makes 120, so "le" moves down and
    // its space is dropped.
    if (wrap && !line->pieces.empty() && line->width + space + width > maxWidth) {
      lines.emplace_back();
      line = &lines.back();
      space = 0;
    }
    int x = line->width + space;
    for (std::size_t k = 0; k < w.atoms.size(); ++k) {
      line->pieces.push_back({x, 0, widths[k], w.atoms[k].text, w.atoms[k].font});
      auto e = measurer.Measure(w.atoms[k].text, ToTextFont(w.atoms[k].font));
      line->ascents.push_back(e.height - e.descent);
      fontMetrics(*line, w.atoms[k].font);
      x += widths[k];
    }
    line->width = x;
  }
  // A final break ends its line without opening another: "un<br>" is one line, "un<br><br>" two.
  if (lines.back().pieces.empty() && lines.size() > 1 && !words.empty() && words.back().lineBreak) lines.pop_back();
  int y = 0;
  for (Line& line : lines) {
    // Empty text still has one line, which takes the height of the base font.
    if (line.ascent == 0 && line.descent == 0) fontMetrics(line, base);
    // kRight wins over kCenter. A line wider than the rectangle gets a negative offset and sticks
    // out on the left.
    int offset = format & kRight ? maxWidth - line.width : format & kCenter ? (maxWidth - line.width) / 2 : 0;
    for (std::size_t k = 0; k < line.pieces.size(); ++k) {
      CHTMLPiece p = line.pieces[k];
      p.m_x += offset;
      // Lowers smaller fonts so that all pieces of a line share one baseline.
      p.m_y = y + line.ascent - line.ascents[k];
      layout.m_pieces.push_back(std::move(p));
    }
    layout.m_width = std::max(layout.m_width, line.width);
    y += line.ascent + line.descent;
  }
  layout.m_lineCount = static_cast<int>(lines.size());
  layout.m_height = y;
  int room = rect.Height() - layout.m_height;
  int shift = format & kBottom ? room : format & kVCenter ? room / 2 : 0;
  // Text taller than the rectangle stays at the top, so its first line remains visible.
  if (shift > 0)
    for (auto& p : layout.m_pieces) p.m_y += shift;
  return layout;
}

int CHTMLDrawer::FindHeight(const CTextMeasurer& measurer, std::string_view text, const CPolice& font,
                            const CRectPixels& rect) {
  // Neither the colour nor the rectangle's height affects the result; only the width does.
  return Layout(measurer, text, font, 0, rect).m_height;
}

int CHTMLDrawer::FindHeight(wxDC& dc, std::string_view text, const CPolice& font, const CRectPixels& rect) {
  return FindHeight(platform::ui::CWxTextMeasurer(dc), text, font, rect);
}

int CHTMLDrawer::InkAbove(const CTextMeasurer& measurer, const CPolice& font) {
  return measurer.InkAbove(ToTextFont(FromPolice(font)));
}

wxFont CHTMLDrawer::MakeFont(const CHTMLFont& f) {
  // A font of a pixel height is matched by measuring text: the screens and
  // the designer paint the same few fonts again and again, so each is made
  // once. (Drawing is the user interface thread's; the map lives until exit.)
  const int pixels = static_cast<int>(std::lround(f.m_size * 96.0 / 72.0));
  // Sizes that round to the same pixel height share a font; 12 points give 16 pixels. Colour is
  // not part of the key because DrawLayout sets it on the DC. The '\n' keeps a face name ending in
  // a digit apart from the size.
  const std::string key = f.m_face + '\n' + std::to_string(pixels) + (f.m_bold ? "b" : "") + (f.m_italic ? "i" : "") +
                          (f.m_underline ? "u" : "");
  // Never deleted, so no wxFont is destroyed during static destruction, after wxWidgets has shut
  // down.
  static auto* made = new std::map<std::string, wxFont>;
  if (const auto it = made->find(key); it != made->end()) return it->second;
  // Bounds the map. Fonts already returned stay valid, since wxFont copies share reference-counted
  // data.
  if (made->size() > 256) made->clear();
  wxFontInfo info(wxSize(0, pixels));
  info.FaceName(wxString::FromUTF8(f.m_face.data(), f.m_face.size())).Bold(f.m_bold).Italic(f.m_italic).Underlined(f.m_underline);
  return made->emplace(key, wxFont(info)).first->second;
}

wxFont CHTMLDrawer::DonnerFont(const CPolice& font) { return MakeFont(FromPolice(font)); }

void CHTMLDrawer::DrawLayout(wxDC& dc, const CHTMLLayout& layout, const CRectPixels& rect) {
  // A capital's accent may be inked a pixel or two above its line's top
  // (the font's ascent): the clip leaves it that room, or capitals lose their accents.
  constexpr int kAccentRoom = 3;
  // The height grows by as much as the top rises, so the bottom edge stays where it was.
  wxDCClipper clip(dc, wxRect(rect.left, rect.top - kAccentRoom, rect.Width(), rect.Height() + kAccentRoom));
  wxFont previousFont = dc.GetFont();
  wxColour previousColour = dc.GetTextForeground();
  for (const auto& p : layout.m_pieces) {
    dc.SetFont(MakeFont(p.m_font));
    // Red is in the low byte: 0x0080FF gives red 255, green 128, blue 0.
    std::uint32_t c = p.m_font.m_colour;
    dc.SetTextForeground(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    dc.DrawText(wxString::FromUTF8(p.m_text.data(), p.m_text.size()), rect.left + p.m_x, rect.top + p.m_y);
  }
  if (previousFont.IsOk()) dc.SetFont(previousFont);
  dc.SetTextForeground(previousColour);
}

void CHTMLDrawer::DrawHTMLText(wxDC& dc, std::string_view text, const CPolice& font, std::uint32_t colour,
                               const CRectPixels& rect, int format) {
  // The same `rect` must go to both calls, as the first aligns the pieces within it and the second
  // adds its corner.
  DrawLayout(dc, Layout(platform::ui::CWxTextMeasurer(dc), text, font, colour, rect, format), rect);
}
