/*
 * Checks the merge options and the font, table, chart and map presentations in two respects: the
 * exact bytes they write to an archive, and the user defaults they take from the application
 * profile. A default constructor reads the profile when the object is made, so a test writes its
 * settings first and creates a new object afterwards to see them. Settings that are missing, out
 * of range or of the wrong type are replaced one by one with built-in defaults. Objects made with
 * NoDefaults leave the profile alone and serve as targets for reading.
 */
#include <gtest/gtest.h>

#include "analysis/study/tests/StudyFixture.h"
#include "analysis/tables/PresentationDefaults.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/TypeFusion.h"
#include "analysis/tables/tests/Bytes.h"
#include "platform/profile/AppProfile.h"

using namespace zizuzoz;
using namespace zizuzoz::test;
namespace pp = platform::profile;

namespace {

class PresentationTest : public StudyTest {};

// A font is its face, the size as a double, four 32-bit flags starting with bold, and the colour.
// The face length varies, so fonts have no fixed size in the stream.
CBytes FontBytes(const std::string& face, double size, int bold, std::uint32_t colour,
                 bool ansi = false) {
  CBytes b;
  ansi ? b.Ansi(face) : b.Text(face);
  b.F64(size).I32(bold).I32(0).I32(0).I32(0).I32(colour);
  return b;
}

}  // namespace

TEST_F(PresentationTest, MergeOptionsAreTwentyTwoBytesAndTakeTheSavedDefaults) {
  CTypeFusion o;
  EXPECT_EQ(o.m_mergeType, 1);
  EXPECT_EQ(o.m_showLegend, 1);
  o.m_mergeType = 2;
  o.m_tabPerColumnQuestion = 1;
  o.m_toPortfolio = 1;
  o.m_emptyLinePerQuestion = 1;
  const std::string bytes = Store(404, [&](CArchiveVersion& ar) { o.Serialize(ar); });
  // Each flag takes a full word, even the last one, which is a single byte in memory: 2 + 5 * 4 =
  // 22.
  EXPECT_EQ(bytes, CBytes().I16(2).I32(0).I32(1).I32(1).I32(1).I32(1).Get());
  EXPECT_EQ(bytes.size(), 22u);
  CTypeFusion back(CTypeFusion::NoDefaults{});
  ASSERT_TRUE(Load(CBytes().I16(0).I32(1).I32(0).I32(0).I32(0).I32(5).Get(), 404,
                   [&](CArchiveVersion& ar) { back.Serialize(ar); }));
  EXPECT_EQ(back.m_mergeType, 0);
  EXPECT_EQ(back.m_tabPerLineQuestion, 1);
  EXPECT_EQ(back.m_emptyLinePerQuestion, 1);  // any non-zero value is 1
  std::string error;
  EXPECT_FALSE(Load(
      bytes.substr(0, 21), 404, [&](CArchiveVersion& ar) { back.Serialize(ar); }, &error));
  EXPECT_FALSE(error.empty());

  // Missing, out of range and wrongly typed values give the defaults.
  pp::WriteProfileInt("Fusion", "Type", 5);
  pp::WriteProfileInt("Fusion", "EstTableauParLigne", 2);
  pp::WriteProfileString("Fusion", "EstLibelleTraitement", "0");
  pp::WriteProfileInt("Fusion", "EstVersDossier", 1);
  CTypeFusion stored;
  EXPECT_EQ(stored.m_mergeType, 1);
  EXPECT_EQ(stored.m_tabPerLineQuestion, 0);
  EXPECT_EQ(stored.m_showLegend, 1);
  EXPECT_EQ(stored.m_toPortfolio, 1);
  o.m_mergeType = 0;
  // Writes every option, not just the changed one: the empty line flag set near the start comes
  // back as well.
  SaveMergeDefaults(o);
  CTypeFusion saved;
  EXPECT_EQ(saved.m_mergeType, 0);
  EXPECT_EQ(saved.m_emptyLinePerQuestion, 1);
}

TEST_F(PresentationTest, ChartPresentationIs276BytesAndDropsSeriesPastTen) {
  CPresentationGraphique g;
  EXPECT_EQ(g.GetAreaBackColour(2), 0xDDCCBBu);
  EXPECT_EQ(g.GetAreaBorder(1), 5);
  // Colours have blue in the high byte and red in the low one, so 0x800000 is a dark blue.
  EXPECT_EQ(g.m_series[0].m_fillColour, 0x800000);    // navy
  EXPECT_EQ(g.m_series[2].m_symbolColour, 0x00FFFF);  // yellow
  g.m_chartType = 3;
  g.SetAreaVisible(4, 0);
  g.m_series[9].m_linePattern = 7;
  const std::string bytes = Store(404, [&](CArchiveVersion& ar) { g.Serialize(ar); });
  // Made up of the chart type in 2 bytes, five areas of 14, the series count in 4 and ten series
  // of 20: 2 + 70 + 4 + 200 = 276.
  ASSERT_EQ(bytes.size(), 276u);

  CBytes fixture;
  fixture.I16(6);
  // An area is its visible flag, back colour, fore colour and a 16-bit border. The back colour
  // comes first, which is why area 3 has the fore colour 3 and not 0x300.
  for (int k = 1; k <= 5; ++k) fixture.I32(k % 2).I32(0x100 * k).I32(k).I16(k);
  // Two series more than the object can hold. They must be read and thrown away, or the value
  // written after them would be taken from the middle of series 11.
  fixture.I32(12);
  for (int i = 0; i < 12; ++i) fixture.I32(i + 1).I32(2).I32(3).I32(0x10 + i).I32(0x20 + i);
  fixture.I32(0x5A5A);  // what the stream holds after the presentation
  CPresentationGraphique read(CPresentationGraphique::NoDefaults{});
  std::int32_t after = 0;
  ASSERT_TRUE(Load(fixture.Get(), 404, [&](CArchiveVersion& ar) {
    read.Serialize(ar);
    ar >> after;
  }));
  EXPECT_EQ(after, 0x5A5A);
  EXPECT_EQ(read.m_chartType, 6);
  EXPECT_EQ(read.GetAreaForeColour(3), 3u);
  EXPECT_EQ(read.GetAreaBorder(5), 5);
  EXPECT_EQ(read.m_series[9].m_linePattern, 10);
  EXPECT_EQ(read.m_series[9].m_symbolColour, 0x29);
  EXPECT_EQ(read.m_series[9].m_lineWidth, 2);  // not stored

  CPresentationGraphique again(CPresentationGraphique::NoDefaults{});
  ASSERT_TRUE(Load(bytes, 404, [&](CArchiveVersion& ar) { again.Serialize(ar); }));
  EXPECT_EQ(Store(404, [&](CArchiveVersion& ar) { again.Serialize(ar); }), bytes);

  // A negative count, or one beyond the stream, is an archive error.
  for (std::int64_t count : {-1LL, 2000000000LL}) {
    // The count is at offset 72, after the 2 bytes of the type and the 70 of the areas. Just these
    // four bytes are replaced.
    std::string damaged = bytes.substr(0, 72) + CBytes().I32(count).Get() + bytes.substr(76);
    std::string error;
    EXPECT_FALSE(Load(
        damaged, 404, [&](CArchiveVersion& ar) { again.Serialize(ar); }, &error))
        << count;
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(PresentationTest, TablePresentationCarriesShowLevelFromVersion405) {
  CPresentationTableau p;
  EXPECT_EQ(p.m_percentDigits, 1);  // the saved default when nothing is stored
  p.m_showLevel = 1;
  p.m_countDigits = 3;
  p.m_cellFont.m_face = "Arial Ünicode";
  const std::string v404 = Store(404, [&](CArchiveVersion& ar) { p.Serialize(ar); });
  const std::string v405 = Store(405, [&](CArchiveVersion& ar) { p.Serialize(ar); });
  // The difference is the level flag, a 32-bit word that version 404 leaves out.
  EXPECT_EQ(v405.size(), v404.size() + 4);

  CPresentationTableau a;
  ASSERT_TRUE(Load(v404, 404, [&](CArchiveVersion& ar) { a.Serialize(ar); }));
  EXPECT_EQ(a.m_showLevel, 0);  // the reader's default
  EXPECT_EQ(a.m_countDigits, 3);
  EXPECT_EQ(a.m_cellFont.m_face, "Arial Ünicode");
  CPresentationTableau b;
  ASSERT_TRUE(Load(v405, 405, [&](CArchiveVersion& ar) { b.Serialize(ar); }));
  EXPECT_EQ(b.m_showLevel, 1);
  EXPECT_EQ(Store(405, [&](CArchiveVersion& ar) { b.Serialize(ar); }), v405);

  // An older file: single-byte faces, the layout of version 404.
  CBytes older;
  for (const char* face : {"Arial", "Courier", "Times", "Verdana"})
    older.Raw(FontBytes(face, 8.5, 1, 0xFF, true).Get());
  // Five 16-bit values, eight 32-bit flags and six 16-bit values follow the four fonts. The level
  // flag is absent, as this is version 404. Of the last six, the fifth is the thick border's size
  // and the sixth its type.
  older.I16(1).I16(1).I16(2).I16(3).I16(0);
  older.I32(0).I32(0).I32(0).I32(0);
  older.I32(1).I32(0).I32(1).I32(1);
  older.I16(0).I16(1).I16(2).I16(3).I16(4).I16(0);
  CPresentationTableau c(CPresentationTableau::NoDefaults{});
  ASSERT_TRUE(Load(older.Get(), 404, [&](CArchiveVersion& ar) { c.Serialize(ar); }));
  EXPECT_EQ(c.m_lineFont.m_face, "Courier");
  EXPECT_EQ(c.m_cellFont.m_size, 8.5);
  EXPECT_EQ(c.m_orientation, 1);
  EXPECT_EQ(c.m_realDigits, 0);
  EXPECT_EQ(c.m_showPercentSign, 0);
  EXPECT_EQ(c.m_titleAbove, 1);
  EXPECT_EQ(c.m_thickBorderSize, 4);
  EXPECT_EQ(c.m_thickBorderType, 0);
  // Every truncation is a clear error.
  for (std::size_t n = 0; n < older.Get().size(); n += 7)
    EXPECT_FALSE(Load(older.Get().substr(0, n), 404, [&](CArchiveVersion& ar) { c.Serialize(ar); }))
        << n;
}

TEST_F(PresentationTest, DecimalCountsOfZeroToFourComeBack) {
  CPresentationTableau p;
  p.m_countDigits = 4;
  p.m_percentDigits = 4;
  // A saved 0 must be told apart from a missing setting, because the default here is 1.
  p.m_realDigits = 0;
  SaveTablePresentationDefaults(p);
  CPresentationTableau q;
  EXPECT_EQ(q.m_countDigits, 4);
  EXPECT_EQ(q.m_percentDigits, 4);
  EXPECT_EQ(q.m_realDigits, 0);
  // These overwrite the digits saved above, and all three are unusable: 5 and -1 are outside 0 to
  // 4, and 3 is stored as text. The defaults 0, 1 and 1 come back, not the earlier 4, 4 and 0.
  pp::WriteProfileInt("Tableau", "Effectif", 5);
  pp::WriteProfileInt("Tableau", "Reel", -1);
  pp::WriteProfileString("Tableau", "Pourcentage", "3");
  pp::WriteProfileInt("Tableau", "ThinBorderType", 4);
  pp::WriteProfileInt("Tableau", "EstTitreLevel", 1);
  CPresentationTableau r;
  EXPECT_EQ(r.m_countDigits, 0);
  EXPECT_EQ(r.m_realDigits, 1);
  EXPECT_EQ(r.m_percentDigits, 1);
  EXPECT_EQ(r.m_thinBorderType, 3);
  EXPECT_EQ(r.m_showLevel, 1);
}

TEST_F(PresentationTest, FontsReadTheirSizeAndCompareExactly) {
  // Sizes are stored as text and accept a comma as the decimal sign. Zero, negative and unreadable
  // sizes become 10.
  struct Case {
    const char* stored;
    double size;
  } cases[] = {{"0", 10},      {"-3", 10},     {"abc", 10}, {"", 10},
               {"10.5", 10.5}, {"10,5", 10.5}, {"7", 7}};
  for (const Case& c : cases) {
    pp::WriteProfileString("Cellule", "Taille", c.stored);
    CPoliceAna f;
    LoadFontSettings("Cellule", f);
    EXPECT_EQ(f.m_size, c.size) << c.stored;
  }
  pp::WriteProfileString("Cellule", "Gras", "1");  // wrongly typed
  pp::WriteProfileInt("Cellule", "Italique", 2);
  pp::WriteProfileInt("Cellule", "Couleur", 0x123456);
  CPoliceAna f;
  LoadFontSettings("Cellule", f);
  EXPECT_EQ(f.m_bold, 0);
  EXPECT_EQ(f.m_italic, 0);
  EXPECT_EQ(f.m_colour, 0x123456u);
  f.m_face = "Arial";
  f.m_size = 9.25;
  f.m_underline = 1;
  SaveFontSettings("Question", f);
  CPoliceAna g;
  LoadFontSettings("Question", g);
  EXPECT_EQ(g, f);
  // Comparison is case-sensitive for the face, so even this change counts as a different font.
  g.m_face = "arial";
  EXPECT_NE(g, f);
  const std::string bytes = Store(404, [&](CArchiveVersion& ar) { f.Serialize(ar); });
  // FontBytes writes 0 for the underline, so just its first 26 bytes are used: 14 for the face, 8
  // for the size and 4 for bold. The rest is added with the third flag set.
  EXPECT_EQ(bytes, FontBytes("Arial", 9.25, 0, 0x123456).Get().substr(0, 14 + 8 + 4) +
                       CBytes().I32(0).I32(1).I32(0).I32(0x123456).Get());
}

TEST_F(PresentationTest, MapPresentationDefaults) {
  CPresentationMapping m;
  EXPECT_EQ(m.m_linePoints.m_symbol, 1);
  EXPECT_EQ(m.m_linePoints.m_symbolColour, 0x7F0000u);
  EXPECT_EQ(m.m_linePoints.m_labelVisible, 0);
  EXPECT_EQ(m.m_columnPoints.m_symbol, 2);
  EXPECT_EQ(m.m_columnPoints.m_symbolColour, 0x7Fu);
  EXPECT_EQ(m.m_columnPoints.m_labelVisible, 1);
  EXPECT_EQ(m.m_linePoints.m_symbolSize, 8);
  EXPECT_EQ(m.m_backgroundColour, 0xFFFFFFu);
  // Size 31 is refused and 8 is kept, while symbol 8 is accepted. The label font has a section of
  // its own beside that of the points.
  pp::WriteProfileInt("MappingLigne", "TailleSymbole", 31);
  pp::WriteProfileInt("MappingColonne", "TypeSymbole", 8);
  pp::WriteProfileString("MappingColonnePolice", "Nom", "Arial");
  CPresentationMapping n;
  EXPECT_EQ(n.m_linePoints.m_symbolSize, 8);
  EXPECT_EQ(n.m_columnPoints.m_symbol, 8);
  EXPECT_EQ(n.m_columnPoints.m_labelFont.m_face, "Arial");
  n.m_showGrid = 1;
  n.m_linePoints.m_symbolColour = 0xABCDEF;
  SaveMappingDefaults(n);
  CPresentationMapping o;
  EXPECT_EQ(o.m_showGrid, 1);
  EXPECT_EQ(o.m_linePoints.m_symbolColour, 0xABCDEFu);

  pp::WriteProfileInt("Graphique", "Type", 7);
  pp::WriteProfileInt("Graphique", "Border3", 9);
  // Colours have 24 bits, so this is one too large and area 1 keeps its default.
  pp::WriteProfileInt("Graphique", "BackColor1", 0x1000000);
  // The section number is the zero-based index of the series, so these settings belong to
  // m_series[4]. Line pattern 8 is refused and fill pattern 11 taken.
  pp::WriteProfileInt("Style4", "LinePattern", 8);
  pp::WriteProfileInt("Style4", "FillPattern", 11);
  CPresentationGraphique g;
  EXPECT_EQ(g.m_chartType, 0);
  EXPECT_EQ(g.GetAreaBorder(3), 9);
  EXPECT_EQ(g.GetAreaBackColour(1), 0xCCBBAAu);
  EXPECT_EQ(g.m_series[4].m_linePattern, 2);
  EXPECT_EQ(g.m_series[4].m_fillPattern, 11);
  std::int32_t record[9];
  g.m_series[4].GetStyleRecord(record);
  EXPECT_EQ(record[1], 11);
  EXPECT_EQ(record[6], 3);
  g.m_series[4].m_symbol = 9;
  SaveGraphDefaults(g);
  CPresentationGraphique h;
  EXPECT_EQ(h.m_series[4].m_symbol, 9);
  EXPECT_EQ(GetDefaultPaletteColor(20), 0u);
}

// Negative heights ask Windows for a character height. With a resolution it is size * pixels / 72,
// so 10 at 96 gives 13.3 and -13. Without one it is the size and a quarter, so 10 gives 12.5 and
// -12. Fractions are cut off, not rounded, which is why 0.5 ends up as 0.
TEST(PoliceAnaTest, FontHeightsFromTheContextOrPointsAndAQuarter) {
  const struct {
    double size;
    int pixelsPerInch;
    int height;
  } cases[] = {{10, 96, -13}, {10, 0, -12}, {10, 72, -10}, {8.5, 96, -11}, {12, 0, -15}, {0.5, 0, 0}};
  for (const auto& c : cases) {
    CPoliceAna font;
    font.m_size = c.size;
    EXPECT_EQ(font.GetFontHeight(c.pixelsPerInch), c.height) << c.size << " at " << c.pixelsPerInch;
  }
}
