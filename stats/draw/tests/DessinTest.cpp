// Factor maps and tables laid out with fixed metrics, then painted on
// memory contexts; the clipboard and the focus frame under the test display.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "authoring/export/tests/LibreOffice.h"
#include "platform/files/Files.h"
#include "stats/Acp.h"
#include "stats/Rtf.h"
#include "stats/draw/Dessin.h"
#include "stats/tests/TableauTestData.h"

using namespace stx;
namespace mem = platform::memory;
using stxtest::Block;
using stxtest::Table;

namespace {

// Passed to the layout calls below. Text sizes follow from the font's pixel height alone, so the
// expected coordinates can be worked out by hand and do not depend on the installed fonts.
const platform::ui::CFixedTextMeasurer kFixed;

// One set of points with its style and labels, built from x, y pairs. The two global blocks and
// the string array belong to it, and jeu.pLibelles points at its own labels member. A JeuPoints
// copied out of it carries the same handles and pointer, so the Set must outlive each array that
// holds such a copy, and must not itself be copied.
struct Set {
  JeuPoints jeu;
  StyleJeu style;
  TableauChaines labels{};
  Set(const std::vector<double>& xy, const std::vector<std::string>& names, std::int16_t symbol) {
    jeu.hCoordonnees = Block(xy);
    // Two doubles make a point: {1, 1, -1, 0} gives 2 points and an empty list gives 0.
    jeu.NbPoints = static_cast<std::int32_t>(xy.size() / 2);
    STRInitialiserTableau(&labels);
    for (const auto& n : names) STRAjouterChaine(&labels, n);
    jeu.pLibelles = &labels;
    style.Format.TypeSymbole = symbol;
    style.Format.TailleSymbole = 6;
    style.Format.TaillePolice = 9;  // 11 px high: 12 px in the fixed metrics
    std::vector<std::uint32_t> colours;
    // One colour per point, each different from the others: 0x0000FF, 0x0001FF, 0x0002FF and so
    // on.
    for (std::int32_t i = 0; i < jeu.NbPoints; ++i) colours.push_back(0x0000FF + 0x100 * i);
    style.hCouleurs = Block(colours);
  }
  // From here on the handles in any copied JeuPoints are dead.
  ~Set() {
    if (jeu.hCoordonnees != 0) mem::GlobalFree(jeu.hCoordonnees);
    if (style.hCouleurs != 0) mem::GlobalFree(style.hCouleurs);
    STRLibererTableau(&labels);
  }
};

// Turns a trace into a string that can be compared whole: a letter for the kind, the text if there
// is one, then the points in order. The width is added for lines only, and only when it is not 1.
// A filled ellipse from 297,297 to 303,303 reads "D 297,297 303,303". Nothing else of a trace
// enters the string, so comparisons made through it say nothing about the rest.
std::string Describe(const Trace& t) {
  std::string s;
  switch (t.sorte) {
    case Trace::Sorte::Ligne:
      s = "L";
      break;
    case Trace::Sorte::Ellipse:
      s = t.rempli ? "D" : "O";
      break;
    case Trace::Sorte::Polygone:
      s = "P";
      break;
    case Trace::Sorte::Texte:
      s = "T'" + t.texte + "'";
      break;
  }
  for (const wxPoint& p : t.points) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  if (t.sorte == Trace::Sorte::Ligne && t.largeur != 1) s += " w" + std::to_string(t.largeur);
  return s;
}

std::vector<std::string> Describe(const Traces& traces) {
  std::vector<std::string> out;
  for (const Trace& t : traces) out.push_back(Describe(t));
  return out;
}

// Writes the picture into the folder named by NUV_SCREENSHOT_DIR. With the variable unset or empty
// nothing is written, so the tests do not depend on it.
void Keep(const wxBitmap& bmp, const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (folder != nullptr && *folder != '\0')
    bmp.ConvertToImage().SaveFile(std::string(folder) + "/" + name, wxBITMAP_TYPE_PNG);
}

// Stops at the first colour byte other than 255. The answer means "something was painted" only if
// the bitmap was cleared to white beforehand, as the callers do.
bool HasInk(const wxBitmap& bmp) {
  wxImage img = bmp.ConvertToImage();
  const unsigned char* d = img.GetData();
  for (int i = 0; i < img.GetWidth() * img.GetHeight() * 3; ++i)
    if (d[i] != 255) return true;
  return false;
}

}  // namespace

// An axis grows in one of two ways. When its range holds 0, both ends are multiplied by 1.1: -1 to
// 3 becomes -1.1 to 3.3. Otherwise the half width grows around the centre: 2 to 4 has centre 3 and
// half width 1, which gives 1.9 to 4.1. A flat axis and a set without points both end at -1.1 to
// 1.1.
TEST(FactorMap, FramesGrowByATenthAndHoldTheirPoints) {
  struct Case {
    std::vector<double> xy;
    // The braces below fill XMin, XMax, YMax, YMin in that order: the larger y comes before the
    // smaller.
    CadreDonnees expected;
  };
  const Case cases[] = {
      {{-1, 2, 3, 2, 0.5, 2}, {-1.1, 3.3, 1.1, -1.1}},  // flat y
      {{2, -1, 4, 1, 3, 0.5}, {1.9, 4.1, 1.1, -1.1}},   // x does not hold 0: around its centre
      {{-2, -4, -1, -2}, {-2.05, -0.95, -1.9, -4.1}},   // neither axis holds 0
      {{0, 0}, {-1.1, 1.1, 1.1, -1.1}},                 // one point
      {{}, {-1.1, 1.1, 1.1, -1.1}},                     // no point
  };
  for (const Case& c : cases) {
    Set s(c.xy, {}, 1);
    CadreDonnees f;
    MAPDonnerRectangleEnglobant(&s.jeu, &f);
    EXPECT_NEAR(f.XMin, c.expected.XMin, 1e-12);
    EXPECT_NEAR(f.XMax, c.expected.XMax, 1e-12);
    EXPECT_NEAR(f.YMax, c.expected.YMax, 1e-12);
    EXPECT_NEAR(f.YMin, c.expected.YMin, 1e-12);
    // Only x is compared with the frame: in the flat case y is 2 while the expected YMax is 1.1,
    // so the same check on y would fail there. The bound is written i + 1 < size() because size()
    // - 1 would wrap to a huge unsigned number for the empty case.
    for (std::size_t i = 0; i + 1 < c.xy.size(); i += 2) {
      EXPECT_GT(c.xy[i], f.XMin);
      EXPECT_LT(c.xy[i], f.XMax);
    }
  }
  Set s({1, 2, 3, 4}, {}, 1);
  mem::HGLOBAL h = MAPDonnerPositionInitiale(&s.jeu);
  ASSERT_NE(h, 0u);
  // Two points of two 8-byte doubles make 32 bytes. The block is separate from the Set's own
  // coordinates, so the test frees it itself.
  ASSERT_EQ(mem::GlobalSize(h), 32u);
  const auto* d = static_cast<const double*>(mem::GlobalLock(h));
  EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{1, 2, 3, 4}));
  mem::GlobalUnlock(h);
  mem::GlobalFree(h);
}

// Traces come out in painting order: the circle, the axes, then set after set, each symbol
// followed by its label. The expected list relies on that order, and so do the later checks by
// index: without a circle, t[2] is the first trace after the two axes.
TEST(FactorMap, PointsSymbolsLabelsCircleAndAxes) {
  // Area 400 x 400; frame 1 from -2 to 2: X = (x + 2) * 100, Y = (2 - y) * 100.
  const CadreEcran e{0, 400, 0, 400};
  // Frame 2 spans -4 to 4, so X = (x + 4) * 50 and Y = (4 - y) * 50. The point 2,-2 falls on
  // 300,300 and its disc of size 6 reaches 3 px each way. The unit circle gets a radius of 50 px
  // around 200,200.
  const CadreDonnees f1{-2, 2, 2, -2}, f2{-4, 4, 4, -4};
  // "ab" is 10 px wide, so its label starts 5 px left of X = 300, at 295, and 3 px below Y = 100,
  // at 103. "c" is 5 px wide and half of that is cut to 2, so it starts at 100 - 2 = 98.
  Set a({1, 1, -1, 0}, {"ab", "c"}, 1);
  Set b({2, -2}, {"zz"}, 2);
  b.jeu.Affichage = 3;
  Set c({0, 0}, {"t"}, 0);
  // The array holds copies, so Affichage must be set before this line. A later change to b.jeu
  // needs a new array, which is why hidden is built afresh.
  const JeuPoints jeux[2] = {a.jeu, b.jeu};
  // Fixed metrics at 11 px (8.25 points): s = 11, characters 5 px, lines 13 px.
  EXPECT_EQ(
      Describe(TracerMapping(e, f1, f2, a.style, b.style, jeux, 0, 0, kFixed)),
      (std::vector<std::string>{
          "O 150,150 250,250",                   // set 2's unit circle in frame 2
          "L 0,200 400,200", "L 200,0 200,400",  // axes of frame 1
          "L 297,97 304,104 w2", "L 297,103 304,96 w2", "T'ab' 295,103",  // cross, label below it
          "L 97,197 104,204 w2", "L 97,203 104,196 w2", "T'c' 98,203", "D 297,297 303,303",
          "T'zz' 295,303",  // disc in frame 2
      }));
  // Scrolled; set 2 hidden: no circle, no points, the axes of frame 1 stay.
  b.jeu.Affichage = 0;
  const JeuPoints hidden[2] = {a.jeu, b.jeu};
  std::vector<std::string> scrolled =
      Describe(TracerMapping(e, f1, f2, a.style, b.style, hidden, 10, 20, kFixed));
  // Two axes, then two strokes and a label for each of the two points of set 1: 2 + 2 * 3 = 8. The
  // scroll is subtracted from each coordinate: the horizontal axis moves from 200 to 200 - 20 =
  // 180 and starts at 0 - 10 = -10.
  ASSERT_EQ(scrolled.size(), 8u);
  EXPECT_EQ(scrolled[0], "L -10,180 390,180");
  EXPECT_EQ(scrolled[1], "L 190,-20 190,380");
  // Without a symbol the label is centred on its point; the triangle's half height is an integer.
  c.style.Format.TypeSymbole = 0;
  const JeuPoints centred[2] = {c.jeu, c.jeu};
  std::vector<std::string> t =
      Describe(TracerMapping(e, f1, f1, c.style, c.style, centred, 0, 0, kFixed));
  // Both halves are cut to integers: 200 - 5 / 2 = 198 and 200 - 13 / 2 = 194.
  EXPECT_EQ(t[2], "T't' 198,194");
  c.style.Format.TypeSymbole = 3;
  c.style.Format.TailleSymbole = 7;
  t = Describe(TracerMapping(e, f1, f1, c.style, c.style, centred, 0, 0, kFixed));
  EXPECT_EQ(t[2], "P 200,197 197,201 202,201");
  // A label past the strings is empty.
  Set d({1, 1, 0, 0}, {"only"}, 1);
  const JeuPoints short_[2] = {d.jeu, d.jeu};
  t = Describe(TracerMapping(e, f1, f1, d.style, d.style, short_, 0, 0, kFixed));
  // Index 7 is the second point's label, after two axes, three traces for the first point and two
  // strokes for the second. The missing string still yields a trace; its width of 0 leaves it at X
  // = 200.
  EXPECT_EQ(t[7], "T'' 200,203");
  // The preview: the symbol at the centre and the sample text under it.
  EXPECT_EQ(Describe(TracerApercuSymbole(100, 60, c.style.Format, kFixed)),
            (std::vector<std::string>{"P 50,26 46,31 53,31", "T'AaBbCcDd' 30,33"}));
}

TEST(FactorMap, PaintedCopiedAndWrittenIntoRtf) {
  const CadreEcran e{0, 300, 0, 300};
  Set a({0.5, 0.8, -0.6, 0.2, 0.1, -0.7, -0.3, -0.4}, {"Paris", "Lyon", "Lille", "Nantes"}, 2);
  Set b({0.9, -0.1, -0.8, 0.6}, {"Oui", "Non"}, 3);
  a.jeu.Affichage = 3;
  b.style.Format.TailleSymbole = 10;
  CadreDonnees f1, f2;
  MAPDonnerRectangleEnglobant(&a.jeu, &f1);
  MAPDonnerRectangleEnglobant(&b.jeu, &f2);
  const JeuPoints jeux[2] = {a.jeu, b.jeu};
  // The picture comes back as PNG bytes in a global block that the test has to free.
  mem::HGLOBAL png = MAPDonnerMetaFile(e, f1, f2, a.style, b.style, jeux);
  ASSERT_NE(png, 0u);
  const auto* bytes = static_cast<const unsigned char*>(mem::GlobalLock(png));
  ASSERT_GT(mem::GlobalSize(png), 8u);
  EXPECT_EQ(std::memcmp(bytes, "\x89PNG", 4), 0);
  mem::GlobalUnlock(png);
  // The copy is a block of its own: it is freed at once, while png stays valid until the end of
  // the test.
  mem::HGLOBAL copy = VBCopierHMetaFile(png);
  EXPECT_EQ(mem::GlobalSize(copy), mem::GlobalSize(png));
  mem::GlobalFree(copy);

  wxBitmap bmp(350, 350, 24);
  {
    // The inner scope destroys the context before the bitmap is read, since a bitmap should not be
    // used elsewhere while it is selected into a wxMemoryDC.
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    MAPDessinerMapping(dc, e, f1, f2, a.style, b.style, jeux, 0, 0);
  }
  EXPECT_TRUE(HasInk(bmp));
  Keep(bmp, "stx32-factor-map.png");

  // The clipboard holds the picture.
  ASSERT_TRUE(MAPCopierMapping(e, f1, f2, a.style, b.style, jeux));
  // The queries below need an open clipboard, so a failure here stops the test. Close hands it
  // back before the picture is examined.
  ASSERT_TRUE(wxTheClipboard->Open());
  EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
  wxBitmapDataObject got;
  EXPECT_TRUE(wxTheClipboard->GetData(got));
  wxTheClipboard->Close();
  // The area of 300 px gives a picture of 350 px, 50 px more in each direction.
  EXPECT_EQ(got.GetBitmap().GetWidth(), 350);
  EXPECT_EQ(got.GetBitmap().GetHeight(), 350);

  // Into an RTF document as a picture of 20000 units.
  std::string dir = platform::files::CreateTempFolder("stx-map-") + "/";
  const std::string fonts[] = {"Arial"};
  // The returned number identifies the open document in the calls that follow. The file is read
  // back only after TBEcrireFinRTF has ended it.
  std::int32_t f = TBEcrireEnteteRTF(dir + "map.rtf", fonts, 1, 0);
  EXPECT_EQ(MAPExporterMappingRTF(f, e, f1, f2, a.style, b.style, jeux), 0);
  ASSERT_EQ(TBEcrireFinRTF(f), 0);
  std::string doc;
  ASSERT_TRUE(platform::files::ReadFile(dir + "map.rtf", doc));
  // The PNG signature, 89504e47 in hexadecimal, must come right after the picture's header. RTF
  // counts picwgoal in twips: 11340 / 1440 = 7.875 inches, which the scale of 80 percent brings
  // down to 6.3.
  EXPECT_NE(
      doc.find(
          "\\pard {\\pict\\pngblip\\picw20000\\pich20000\\picwgoal11340\\pichgoal11340\\picscal"
          "ex80\\picscaley80\r\n89504e47"),
      std::string::npos);
  platform::files::RemoveFolder(dir);
  mem::GlobalFree(png);
}

TEST(FocusRect, TheSecondCallPutsBackWhatTheFirstCovered) {
  wxBitmap bmp(60, 40, 24);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetBrush(*wxRED_BRUSH);
  dc.DrawRectangle(5, 5, 30, 20);
  // The context has to let go of the bitmap before it is converted, so each snapshot sits between
  // SelectObject(wxNullBitmap) and a new SelectObject(bmp).
  dc.SelectObject(wxNullBitmap);
  const wxImage before = bmp.ConvertToImage();
  dc.SelectObject(bmp);
  const RECT r{2, 3, 50, 30};
  EXPECT_TRUE(DessinerFocusRect(dc, &r));
  dc.SelectObject(wxNullBitmap);
  const wxImage framed = bmp.ConvertToImage();
  EXPECT_NE(std::memcmp(before.GetData(), framed.GetData(), 60 * 40 * 3), 0);
  dc.SelectObject(bmp);
  EXPECT_TRUE(DessinerFocusRect(dc, &r));
  dc.SelectObject(wxNullBitmap);
  const wxImage after = bmp.ConvertToImage();
  // All 60 * 40 pixels of 3 bytes are compared, so a change left inside or outside the frame would
  // show as well.
  EXPECT_EQ(std::memcmp(before.GetData(), after.GetData(), 60 * 40 * 3), 0);
  // Left and right are both 5: a width of 0 is enough for a refusal, although the height is 4.
  const RECT empty{5, 5, 5, 9};
  EXPECT_FALSE(DessinerFocusRect(dc, &empty));
}

TEST(TableDrawing, ColumnEdgesAndFontHeights) {
  Table t({{"r1"}, {"s1"}}, {{"a", "b", "c"}}, {1, 2, 3}, {0});
  Traces traces;
  MiseEnPageTableau page;
  // With the flag true, label columns are 160 px wide and data columns 80 px: 40 + 2 * 160 + 3 *
  // 80 = 600, short of the 800 px on offer.
  ASSERT_TRUE(TracerTableau(0, 0, t.def, 1, true, 800, 600, kFixed, traces, page));
  EXPECT_EQ(page.gauche, (std::vector<int>{40, 200, 360, 440, 520}));
  EXPECT_EQ(page.droite, (std::vector<int>{200, 360, 440, 520, 600}));
  EXPECT_EQ(page.bordDroit, 600);
  // The title's text starts at the narrowed left edge 43.
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(Describe(traces[0]).substr(0, 13), "T'Titre' 43,0");

  Table p({{"r"}}, {{"1", "2", "3", "4", "5", "6"}}, {1, 2, 3, 4, 5, 6}, {0});
  // With the flag false, the columns fill the width between two margins of 40 px. The 880 - 80 =
  // 800 px are shared in eight parts of 100, two for the label column and one for each of the six
  // data columns.
  ASSERT_TRUE(TracerTableau(0, 0, p.def, 1, false, 880, 600, kFixed, traces, page));
  EXPECT_EQ(page.gauche, (std::vector<int>{40, 240, 340, 440, 540, 640, 740}));
  EXPECT_EQ(page.droite, (std::vector<int>{240, 340, 440, 540, 640, 740, 840}));

  // A font's pixel height is size * zoom * 1.3, cut to an integer, and a point is 4/3 px, so 13 px
  // are 9.75 points. At zoom 1.5 a size of 10 gives 19.5, cut to 19, the height used at the end of
  // this test.
  EXPECT_EQ(PoliceDeHauteur("Arial", static_cast<int>(10 * 1.0 * 1.3), false, false).points * 4 / 3,
            13);
  EXPECT_EQ(static_cast<int>(9 * 1.5 * 1.3), 17);
  // Row heights follow the font: 13 px fonts give 16 px lines with fixed metrics.
  p.def.PoliceLignes.Taille = p.def.PoliceColonnes.Taille = p.def.PoliceCellules.Taille = 10;
  ASSERT_TRUE(TracerTableau(0, 0, p.def, 1, false, 880, 600, kFixed, traces, page));
  EXPECT_EQ(page.hauteursLignes, (std::vector<int>{16, 16}));
  ASSERT_TRUE(TracerTableau(0, 0, p.def, 1.5, false, 880, 600, kFixed, traces, page));
  EXPECT_EQ(page.hauteursLignes, (std::vector<int>{23, 23}));  // 19 px fonts: 23 px lines
}

TEST(TableDrawing, WrapsBreaksMergesAndHiddenRows) {
  // A long word is broken where it overflows, plain words wrap.
  platform::ui::CTextFont font = PoliceDeHauteur("Arial", 12, false, false);  // 6 px characters
  // Five characters of 6 px fill the 30 px exactly, so a text that just fits is not broken. A
  // width of 1 px, tried below, holds no character at all, and the word then comes back whole.
  EXPECT_EQ(CouperMotsLongs("abcdefghij", 0, 30, font, kFixed), "abcde\nfghij");
  EXPECT_EQ(CouperMotsLongs("ab cd", 0, 30, font, kFixed), "ab cd");
  EXPECT_EQ(CouperMotsLongs("abcdefghij", 0, 1, font, kFixed), "abcdefghij");
  EXPECT_EQ(LignesCoupees("ab cd ef", 30, font, kFixed), (std::vector<std::string>{"ab cd", "ef"}));
  // 60 px hold 10 characters, so the 1048576 characters make 104858 pieces joined by 104857 line
  // breaks. The time limit below bounds the work spent on each break.
  const std::string huge(1 << 20, 'x');
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CouperMotsLongs(huge, 0, 60, font, kFixed).size(),
            huge.size() + (huge.size() + 9) / 10 - 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

  // Rows of 16 px; a block of two data columns in the first data row and a
  // vertical block from the first label cell over the next rows.
  Table t({{"r1", "r2", "r3", "r4"}}, {{"a", "b"}}, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0});
  t.def.PoliceLignes.Taille = t.def.PoliceColonnes.Taille = t.def.PoliceCellules.Taille = 10;
  // One entry per cell, header row included: 5 rows of 3 columns, indexed by row * 3 + column. A
  // value counts the further cells covered, so h = 1 merges two columns and v = 2 merges three
  // rows, here those of r1, r2 and r3.
  std::vector<std::uint16_t> v(15, 0), h(15, 0);
  h[1 * 3 + 1] = 1;
  v[1 * 3 + 0] = 2;
  t.Spans(v, h);
  Traces traces;
  MiseEnPageTableau page;
  ASSERT_TRUE(TracerTableau(0, 0, t.def, 1, true, 800, 600, kFixed, traces, page));
  std::vector<std::string> d = Describe(traces);
  // d is captured by reference, so after d is filled again for the scrolled table the same lambda
  // searches the new traces.
  auto has = [&](const std::string& s) { return std::find(d.begin(), d.end(), s) != d.end(); };
  // The block's text right-aligned across both columns, one top line over both.
  EXPECT_TRUE(has("T'1' 351,16")) << ::testing::PrintToString(d);
  EXPECT_TRUE(has("L 200,16 360,16 360,32"));
  // The value 2 lies under the block. The block's text ends 3 px inside the right edge and is 6 px
  // wide, 360 - 3 - 6 = 351, and no second text may be painted over it there.
  EXPECT_FALSE(has("T'2' 351,16"));
  // Covered cells of the vertical block draw no text; its last row ends it.
  EXPECT_FALSE(has("T'r2' 43,32"));
  // The outer frame is the last trace, so it is painted over the cell lines. Its bottom is five
  // rows of 16 px, 80.
  EXPECT_EQ(d.back(), "L 40,0 360,0 360,80 40,80 40,0 w2");
  EXPECT_EQ(page.hauteur, 80);

  // Scrolled so the first rows are above -30: measured, not drawn, the blocks still advance.
  ASSERT_TRUE(TracerTableau(-47, 0, t.def, 1, true, 800, 600, kFixed, traces, page));
  // The row tops are -47, -31, -15, 1 and 17; the first two are above -30. The vertical block
  // begins in a skipped row, yet it must still be counted so that r3 stays covered and r4 gets its
  // text.
  EXPECT_EQ(page.dessinee, (std::vector<bool>{false, false, true, true, true}));
  d = Describe(traces);
  EXPECT_FALSE(has("T'r3' 43,1"));
  EXPECT_TRUE(has("T'r4' 43,17")) << ::testing::PrintToString(d);
  EXPECT_EQ(page.hauteur, 80);

  // The older entry gives the same height as the new one with proportional widths.
  wxBitmap bmp(640, 200, 24);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  std::int32_t height = 0, right = 0;
  TBDessinerDefTableau(10, 0, dc, t.def, 1, 0, &height, &right);
  EXPECT_EQ(TBDessinerDefTableauOld(10, dc, t.def, 1), height);
  // The margin of 40 px is kept on the right: 640 - 40.
  EXPECT_EQ(right, 600);
  dc.SelectObject(wxNullBitmap);
  EXPECT_TRUE(HasInk(bmp));
}

TEST(TableDrawing, PaintsAMergedTableOnAMemoryContext) {
  Table t({{"Jeunes", "Adultes", "Seniors", "Ensemble"}, {"h", "f", "h", "f"}},
          {{"Oui", "Non", "NSP"}, {"o", "n", "x"}},
          {12.5, 80, 7.5, 40.25, 55, 4.75, -2, 3, 0.4, 33.3, 66.6, -999999.99}, {1, 1, 3, 0});
  // Accented letters are single bytes here. Each hexadecimal escape ends because g and s are not
  // hexadecimal digits; a letter from a to f in that place would become part of the escape.
  t.def.Titre = "Satisfaction par \xE2ge (une tr\xE8s longue colonne)";
  t.def.NbDecimales[1] = 1;
  t.def.AvecPourcent = 1;
  t.def.NbDecimales[0] = 2;
  // Two header rows and four data rows of 2 + 3 columns make 30 cells.
  std::vector<std::uint16_t> v(30, 0), h(30, 0);
  h[0 * 5 + 2] = 1;  // "Oui" over two columns
  v[2 * 5 + 0] = 1;  // "Jeunes" over two rows
  t.Spans(v, h);
  wxBitmap bmp(560, 220, 24);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  std::int32_t height = 0, right = 0;
  TBDessinerDefTableau(10, 0, dc, t.def, 1, 0, &height, &right);
  dc.SelectObject(wxNullBitmap);
  EXPECT_GT(height, 60);
  // The 560 - 80 = 480 px are shared in seven parts, two for each label column. Widths are cut to
  // integers, 137 and 68, so the edge is 40 + 2 * 137 + 3 * 68 = 518 and not 520.
  EXPECT_EQ(right, 518);
  EXPECT_TRUE(HasInk(bmp));
  Keep(bmp, "stx32-table.png");
}

// A composed document with a principal component analysis's map, read by
// LibreOffice: the headings and the table's texts, and one picture.
TEST(FactorMap, LibreOfficeShowsTheMapOfAPrincipalComponentAnalysis) {
  // Without the programs the test is skipped on a developer's machine but fails where CI is set,
  // so it cannot drop out of the automatic runs unnoticed. pdftotext and pdftoppm, used further
  // down, belong to poppler-utils like pdfimages.
  if (!exporttest::HasProgram("soffice") || !exporttest::HasProgram("pdfimages")) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && *ci != '\0')
      FAIL() << "LibreOffice or poppler-utils missing (scripts/install-deps)";
    GTEST_SKIP() << "LibreOffice or poppler-utils missing";
  }
  // 8 towns x 3 answers.
  const std::vector<double> raw = {5, 3, 1, 4, 4, 2, 1, 2, 5, 2, 1, 4,
                                   3, 3, 3, 5, 1, 1, 2, 5, 2, 4, 2, 2};
  mem::HGLOBAL table = Block(raw), status = Block(std::vector<std::int16_t>(8, 0));
  mem::HGLOBAL prepared = 0, numbers = 0, r = 0, u = 0, e = 0, m = 0, f = 0, q = 0, c = 0, g = 0;
  std::int32_t nA = 0, nS = 0;
  ASSERT_EQ(ACPConstruireMatrice(table, 8, 3, status, 0, 0, &prepared, &numbers, &nA, &nS), -1);
  ASSERT_EQ(ACPTrouverValeurPropre(3, 0, nA, nS, prepared, &r, &u, &e, &m), -1);
  ASSERT_EQ(ACPCalculerCoordonnees(3, 0, nA, nS, 2, prepared, 0, u, e, &f, &q, &c, &g), -1);
  // Copies a block of doubles into a vector, taking the count from the block's size. With two axes
  // f holds 8 * 2 values and g 3 * 2, which are the x, y pairs a Set expects.
  auto column = [](mem::HGLOBAL h) {
    std::vector<double> v(mem::GlobalSize(h) / sizeof(double));
    std::memcpy(v.data(), mem::GlobalLock(h), v.size() * sizeof(double));
    mem::GlobalUnlock(h);
    return v;
  };
  Set towns(column(f), {"Paris", "Lyon", "Lille", "Nantes", "Brest", "Nice", "Pau", "Metz"}, 2);
  Set answers(column(g), {"Prix", "Service", "Choix"}, 3);
  answers.jeu.Affichage = 3;
  // This must come after both Sets are built: they hold blocks of their own, so the results of the
  // analysis can go.
  for (mem::HGLOBAL h : {table, status, prepared, numbers, r, u, e, m, f, q, c, g})
    if (h != 0) mem::GlobalFree(h);
  CadreDonnees f1, f2;
  MAPDonnerRectangleEnglobant(&towns.jeu, &f1);
  // The variables' coordinates are correlations with the axes and stay within -1 and 1, so this
  // frame holds them and the unit circle.
  f2 = {-1.1, 1.1, 1.1, -1.1};
  const JeuPoints jeux[2] = {towns.jeu, answers.jeu};
  const CadreEcran area{0, 400, 0, 400};

  // Braces and backslashes are control characters in RTF. Finding these labels unchanged in the
  // PDF's text shows that they were escaped.
  Table t({{"Jeunes {18-24}", "Adultes \\ 25+"}, {"h", "f"}}, {{"Oui", "Non"}}, {12.5, 7, -2.4, 3},
          {0, 3});
  t.def.EstTransposee = 1;
  std::vector<std::uint16_t> v(12, 0), h(12, 0);
  h[1 * 4 + 2] = 1;
  t.Spans(v, h);
  std::string dir = platform::files::CreateTempFolder("stx-map-lo-") + "/";
  const std::string fonts[] = {"DejaVu Sans", "DejaVu Serif"};
  std::int32_t doc = TBEcrireEnteteRTF(dir + "acp.rtf", fonts, 2, 0);
  // The headings are written with one-byte accents, while pdftotext is expected to return them in
  // UTF-8, hence the longer escapes in the search below.
  for (int level = 1; level <= 5; ++level)
    TBEcrireTexteRTF(doc, "Niveau " + std::to_string(level) + " \xE9t\xE9",
                     static_cast<std::int16_t>(level));
  const PoliceRTF styles[] = {{0, 1, 0, 10}, {1, 0, 1, 9}, {1, 0, 0, 9}};
  ASSERT_EQ(TBEcrireTableauRTF(doc, t.def, styles), 0);
  ASSERT_EQ(MAPExporterMappingRTF(doc, area, f1, f2, towns.style, answers.style, jeux), 0);
  ASSERT_EQ(TBEcrireFinRTF(doc), 0);
  const std::string pdf = exporttest::ConvertWithLibreOffice(dir + "acp.rtf", "pdf", "pdf", dir);
  ASSERT_FALSE(pdf.empty());
  const std::string listing = dir + "images.txt", text = dir + "acp.txt";
  // The && makes a failure of either program show in the exit status. The quotes keep the paths
  // whole in the shell.
  ASSERT_EQ(std::system(("pdfimages -list '" + pdf + "' > '" + listing +
                         "' && pdftotext -layout '" + pdf + "' '" + text + "'")
                            .c_str()),
            0);
  std::string images, words;
  ASSERT_TRUE(platform::files::ReadFile(listing, images));
  ASSERT_TRUE(platform::files::ReadFile(text, words));
  // A header of two lines and a rule, then one line per picture.
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 3) << images;
  for (const char* piece : {"Niveau 1 \xC3\xA9t\xC3\xA9", "Niveau 5 \xC3\xA9t\xC3\xA9",
                            "Jeunes {18-24}", "Adultes \\ 25+", "--"})
    EXPECT_NE(words.find(piece), std::string::npos) << piece << "\n" << words;
  // The first page as a picture: the map's dots and the table's lines are
  // there, not a blank page.
  ASSERT_EQ(
      std::system(
          ("pdftoppm -png -r 40 -f 1 -l 1 -singlefile '" + pdf + "' '" + dir + "page'").c_str()),
      0);
  // LoadFile needs a PNG handler, which is added only if none is registered yet; wxImage then owns
  // it.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  wxImage page;
  ASSERT_TRUE(page.LoadFile(dir + "page.png", wxBITMAP_TYPE_PNG));
  EXPECT_LT(page.GetWidth(), page.GetHeight()) << "a portrait page";
  // Counts the pixels whose three channels add up to less than 3 * 128 = 384, that is, darker than
  // middle grey on average.
  long dark = 0;
  for (int y = 0; y < page.GetHeight(); ++y)
    for (int x = 0; x < page.GetWidth(); ++x)
      if (page.GetRed(x, y) + page.GetGreen(x, y) + page.GetBlue(x, y) < 384) ++dark;
  EXPECT_GT(dark, 200) << "the page picture is nearly blank";
  const char* shots = std::getenv("NUV_SCREENSHOT_DIR");
  if (shots != nullptr && *shots != '\0')
    platform::files::WriteFileAtomic(std::string(shots) + "/stx32-rtf-acp-1.png", [&] {
      std::string bytes;
      platform::files::ReadFile(dir + "page.png", bytes);
      return bytes;
    }());
  platform::files::RemoveFolder(dir);
}
