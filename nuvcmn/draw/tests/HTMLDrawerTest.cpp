// HTML captions: parsing, layout with fixed metrics, and drawing.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// 12 points: 16 px, characters 8 px wide (9 bold), lines 20 px high.
const CPolice kFont("Arial", 12);
const platform::ui::CFixedTextMeasurer kFixed;

// Writes runs as short text the tests can compare: "|" for a line break, otherwise the style
// letters, a colon and the text in brackets. Bold italic "x" becomes "[bi:x]". Face, size and
// colour are not shown, so they need checks of their own.
std::string Describe(const std::vector<CHTMLRun>& runs) {
  std::string out;
  for (const auto& r : runs) {
    if (r.m_lineBreak) {
      out += "|";
      continue;
    }
    out += "[";
    if (r.m_font.m_bold) out += "b";
    if (r.m_font.m_italic) out += "i";
    if (r.m_font.m_underline) out += "u";
    out += ":" + r.m_text + "]";
  }
  return out;
}

}  // namespace

// Besides plain nesting, the cases pin down what happens to imperfect input: an unclosed tag lasts
// to the end, a stray closing tag and unknown tags vanish while their text stays, and a "<" that
// opens no tag is kept as text.
TEST(HTMLDrawer, ParsesTheCaptionSubsetInDocumentOrder) {
  struct Case { const char* html; const char* runs; } cases[] = {
      {"Plain", "[:Plain]"},
      {"<b>Gras</b> et <i>ita<u>lique</u></i>", "[b:Gras][: et ][i:ita][iu:lique]"},
      {"<STRONG>A</STRONG><em>B</em>", "[b:A][i:B]"},
      {"un<br>deux<br/>trois</p>quatre", "[:un]|[:deux]|[:trois]|[:quatre]"},
      {"&lt;tag&gt; &amp; &eacute;t&eacute;", "[:<tag> & été]"},
      {"<b>non fermé", "[b:non fermé]"},
      {"</b>stray<span class=x>kept</span>", "[:straykept]"},
      {"a < b", "[:a < b]"},
  };
  CHTMLFont base;
  for (const auto& c : cases) {
    std::vector<CHTMLRun> runs;
    CHTMLDrawer::ParseHTMLText(c.html, base, runs);
    EXPECT_EQ(Describe(runs), c.runs) << c.html;
  }
}

// Size 5 stands for 18 points, and "+1" counts from HTML's normal size 3, giving size 4, or 14
// points. Only the first face of the list is kept.
TEST(HTMLDrawer, FontTagsSetFaceSizeAndColour) {
  std::vector<CHTMLRun> runs;
  CHTMLDrawer::ParseHTMLText("<font face=\"Verdana, sans\" size=5 color=#FF8000>x</font><font size=\"+1\" color=blue>y</font>z",
                             CHTMLFont(), runs);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].m_font.m_face, "Verdana");
  EXPECT_EQ(runs[0].m_font.m_size, 18);
  // Colours hold red in the low byte, so #FF8000 reads back as 0x0080FF and blue as 0xFF0000.
  EXPECT_EQ(runs[0].m_font.m_colour, 0x0080FFu);
  EXPECT_EQ(runs[1].m_font.m_size, 14);
  EXPECT_EQ(runs[1].m_font.m_colour, 0xFF0000u);
  // Closing the tag brings back the default font whole, not just the attribute changed last.
  EXPECT_EQ(runs[2].m_font, CHTMLFont());
}

// The rectangle is only 10 px high, less than any expected result, which shows that the height
// comes from the text and the width alone.
TEST(HTMLDrawer, MeasuresHeightsWithFixedMetrics) {
  struct Case { const char* html; int width; int height; } cases[] = {
      {"", 100, 20},
      {"Bonjour", 100, 20},                          // 56 px on one line
      {"Bonjour tout le monde", 100, 40},            // "Bonjour tout" (96 px) / "le monde"
      {"Bonjour tout le monde", 1000, 20},
      {"un<br>deux<br>trois", 1000, 60},
      {"<font size=7>Grand</font> petit", 1000, 60}, // 36 pt: 48 px, line 60
      {"Anticonstitutionnellement", 40, 20},         // a long word stands alone
  };
  for (const auto& c : cases)
    EXPECT_EQ(CHTMLDrawer::FindHeight(kFixed, c.html, kFont, {0, 0, c.width, 10}), c.height) << c.html;
}

TEST(HTMLDrawer, LaysOutPiecesWithAlignment) {
  CRectPixels rect{10, 10, 110, 110};
  auto layout = CHTMLDrawer::Layout(kFixed, "<b>Oui</b> non", kFont, 0, rect, CHTMLDrawer::kCenter | CHTMLDrawer::kVCenter);
  ASSERT_EQ(layout.m_pieces.size(), 2u);
  // "Oui" bold 27 px, space 8, "non" 24: 59 px wide, centred in 100.
  EXPECT_EQ(layout.m_width, 59);
  // (100 - 59) / 2 is 20 in whole pixels. The rectangle starts at 10, but positions are relative
  // to it, so the 10 does not appear.
  EXPECT_EQ(layout.m_pieces[0].m_x, 20);
  EXPECT_EQ(layout.m_pieces[1].m_x, 20 + 27 + 8);
  // One line of 20 px in a height of 100 leaves 80, half of it above.
  EXPECT_EQ(layout.m_pieces[0].m_y, 40);
  auto right = CHTMLDrawer::Layout(kFixed, "abc", kFont, 0, rect, CHTMLDrawer::kRight);
  EXPECT_EQ(right.m_pieces[0].m_x, 100 - 24);
  // The text is 21 characters, 168 px, far wider than the 50 px allowed, and must still stay on
  // one line.
  auto single = CHTMLDrawer::Layout(kFixed, "Bonjour tout le monde", kFont, 0, {0, 0, 50, 20}, CHTMLDrawer::kSingleLine);
  EXPECT_EQ(single.m_lineCount, 1);
}

// Uses real fonts, whose shapes differ between machines, so the amounts of ink are only loose
// lower bounds.
TEST(HTMLDrawer, DrawsTheFixtureCaptionsInsideTheirRectangle) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxBitmap bitmap(200, 100);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  CRectPixels rect{10, 10, 190, 60};
  CHTMLDrawer::DrawHTMLText(dc, "<b>Quelle marque</b> <font color=#FF0000>préférez</font>-vous ?", kFont, 0, rect);
  EXPECT_GT(CHTMLDrawer::FindHeight(dc, "<b>Quelle marque</b>", kFont, rect), 0);
  // The bitmap has to be released from the DC before its pixels are read.
  dc.SelectObject(wxNullBitmap);
  wxImage image = bitmap.ConvertToImage();
  int inked = 0, outside = 0, red = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      // A pixel counts as ink when any channel is clearly below white, so red text counts too; the
      // palest smoothed edges do not.
      bool ink = image.GetRed(x, y) < 200 || image.GetGreen(x, y) < 200 || image.GetBlue(x, y) < 200;
      bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
      if (ink && in) ++inked;
      if (ink && !in) ++outside;
      if (image.GetRed(x, y) > 180 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100) ++red;
    }
  EXPECT_GT(inked, 50);
  // The drawer's clip lets ink through up to 3 px above the rectangle, but this count starts right
  // at its top, so this caption must not use that room.
  EXPECT_EQ(outside, 0) << "drawing is clipped to the rectangle";
  EXPECT_GT(red, 5);
}

namespace {

// The dark pixels of a caption drawn in `box` on a white page: by the
// drawer (clipped to the box), or piece by piece with no clip at all.
std::vector<bool> Ink(const std::string& text, const CPolice& font, const CRectPixels& box, bool clipped) {
  // Both ways of drawing use a page of the same size, so the results can be compared index by
  // index; a pixel is at y * 160 + x.
  wxBitmap page(160, 80, 24);
  {
    // The inner block destroys the DC, which frees the bitmap for ConvertToImage.
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (clipped) {
      CHTMLDrawer::DrawHTMLText(dc, text, font, 0, box);
    } else {
      // The layout uses the default format, as DrawHTMLText does above, so the clip is the one
      // thing that can make the two pictures differ.
      const CHTMLLayout layout = CHTMLDrawer::Layout(platform::ui::CWxTextMeasurer(dc), text, font, 0, box);
      dc.SetTextForeground(*wxBLACK);
      for (const auto& piece : layout.m_pieces) {
        dc.SetFont(CHTMLDrawer::MakeFont(piece.m_font));
        dc.DrawText(wxString::FromUTF8(piece.m_text), box.left + piece.m_x, box.top + piece.m_y);
      }
    }
  }
  const wxImage image = page.ConvertToImage();
  std::vector<bool> ink;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) ink.push_back(image.GetRed(x, y) < 250);
  return ink;
}

}  // namespace

// A capital's accent may be inked above its line's top: drawn in its box,
// the caption keeps every pixel it has when drawn with no clip, at the sizes
// the labels use.
TEST(HTMLDrawer, AccentedCapitalsAreDrawnWholeAtTheBoxTop) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // A hexadecimal escape takes in every hex digit after it. The letters that follow directly here,
  // "t" and "l", are not hex digits; a letter from a to f would need the literal split.
  const std::string text = "\xC3\x89tiquette \xC3\x8Ele \xC3\x80 \xC3\x82";
  for (const double points : {8.0, 9.0, 10.0, 12.0, 13.0}) {
    for (const bool bold : {false, true}) {
      CPolice font("Arial", points);
      font.SetBold(bold);
      // The box starts 30 px down the page, so accents above its top still land on the bitmap in
      // the unclipped drawing.
      const CRectPixels box{5, 30, 155, 70};
      const std::vector<bool> drawn = Ink(text, font, box, true), whole = Ink(text, font, box, false);
      int lost = 0;
      // Counts pixels present without the clip and missing with it; one missing pixel fails the
      // test.
      for (std::size_t i = 0; i < drawn.size(); ++i) lost += whole[i] && !drawn[i];
      EXPECT_EQ(lost, 0) << points << (bold ? " bold" : "");
    }
  }
}
