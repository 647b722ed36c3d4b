/*
 * Checks how a DefTableau becomes a grid of texts ready to draw. Number formats come first, then
 * PreparerGrille, which lays out title, labels and values in either orientation and refuses
 * inconsistent records. MarcheFusion is tried last: it is fed the merge spans cell by cell and
 * says where each merged block starts and ends.
 */
#include <gtest/gtest.h>

#include "stats/Tableau.h"
#include "stats/tests/TableauTestData.h"

using namespace stx;
using stxtest::Table;

TEST(Tableau, NumberFormatsAndTheirTexts) {
  struct Case {
    int decimals;
    bool parentheses, percent;
    double value;
    char separator;
    const char* format;
    const char* text;
  };
  // Five decimals give an empty format, and an empty format gives an empty text. 2.5 lies exactly
  // between two integers and rounds to the even 2. -0.0005 is stored slightly beyond the half and
  // rounds to -0.001.
  const Case cases[] = {
      {2, false, false, 1234.5, ',', "%.2lf", "1234,50"},
      {5, false, false, 1234.5, ',', "", ""},
      {1, true, true, 12.5, ',', "( %.1lf %% )", "( 12,5 % )"},
      {0, false, true, 2.5, '.', "%.0lf %%", "2 %"},
      {3, true, false, -0.0005, '.', "( %.3lf )", "( -0.001 )"},
      {0, false, false, 1e20, '.', "%.0lf", "100000000000000000000"},
  };
  for (const Case& c : cases) {
    std::string format = ConstruireFormatNombre(c.decimals, c.parentheses, c.percent);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(FormaterNombre(format, c.value, c.separator), c.text) << c.format;
  }
}

TEST(Tableau, GridOfLabelsValuesAndKinds) {
  // Two row levels, two column levels, 2 rows x 3 columns; row kinds win.
  Table t({{"r1", "r2"}, {"s1", "s2"}}, {{"A", "B", "C"}, {"a", "b", "c"}},
          {1.25, -999999.99, 3, -2.4, 2.9, 0.6}, {1, 3}, {0, 0, 0});
  t.def.NbDecimales[1] = 1;
  t.def.AvecPourcent = 1;
  GrilleTableau g;
  // The first row is of kind 1, with one decimal: 1.25 gives "1,2 %" and the missing value a
  // blank. The second is of kind 3, which draws one sign per whole unit: -2.4 gives "--", 2.9
  // gives "++" and 0.6 a blank.
  ASSERT_TRUE(PreparerGrille(t.def, g, ','));
  ASSERT_EQ(g.Rows(), 4);
  ASSERT_EQ(g.Cols(), 5);
  const std::vector<std::string> expected = {
      "Titre", "",   "A",     "B",  "C",      //
      "Titre", "",   "a",     "b",  "c",      //
      "r1",    "s1", "1,2 %", " ",  "3,0 %",  //
      "r2",    "s2", "--",    "++", " ",
  };
  EXPECT_EQ(g.textes, expected);
  EXPECT_EQ(g.alignements, (std::vector<std::int16_t>{0, 0, 1, 1, 1, 0, 0, 1, 1, 1,
                                                      0, 0, 2, 2, 2, 0, 0, 2, 2, 2}));

  // Transposed: the rows' levels head the columns, values centred.
  t.def.EstTransposee = 1;
  // The value of row r and column c now sits at grid row c + 2 and column r + 2, so the "++" of
  // (1, 1) is found at (3, 3).
  ASSERT_TRUE(PreparerGrille(t.def, g, ','));
  ASSERT_EQ(g.Rows(), 5);
  ASSERT_EQ(g.Cols(), 4);
  const std::vector<std::string> transposed = {
      "Titre", "",  "r1",    "r2",  //
      "Titre", "",  "s1",    "s2",  //
      "A",     "a", "1,2 %", "--",  //
      "B",     "b", " ",     "++",  //
      "C",     "c", "3,0 %", " ",
  };
  EXPECT_EQ(g.textes, transposed);
  EXPECT_EQ(g.alignements[g.At(2, 2)], 1);

  // Only column kinds: kind 3 in column 0; a kind outside 0 to 3 shows format 0.
  Table k({{"r1"}}, {{"A", "B"}}, {-3.7, 7.25}, {}, {3, 9});
  ASSERT_TRUE(PreparerGrille(k.def, g, '.'));
  // -3.7 drops its fraction and draws three minus signs.
  EXPECT_EQ(g.textes, (std::vector<std::string>{"Titre", "A", "B", "r1", "---", "7"}));
}

TEST(Tableau, OrientationLabelsAndRefusedRecords) {
  std::vector<std::string> many(40000, "x");
  Table t({many}, {{"A"}}, std::vector<double>(40000, 1));
  t.def.EstTransposee = 1;
  GrilleTableau g;
  // Transposing would need 40000 columns, so the request is dropped and the grid keeps its 40000
  // rows; the call still succeeds.
  ASSERT_TRUE(PreparerGrille(t.def, g, '.'));
  EXPECT_FALSE(g.transposee);
  EXPECT_EQ(g.lignes, 40000);

  // A label index past the last string is empty; labels are cut to 2047 bytes.
  Table l({{std::string(5000, 'L')}}, {{"A"}}, {1, 2}, {}, {});
  // Two values back the two rows, so only the second label is lacking.
  l.def.NbLignes = 2;
  ASSERT_TRUE(PreparerGrille(l.def, g, '.'));
  EXPECT_EQ(g.textes[g.At(1, 0)], std::string(2047, 'L'));
  EXPECT_EQ(g.textes[g.At(2, 0)], "");

  Table bad({{"r"}}, {{"A"}}, {1});
  bad.def.NbNiveauxLignes = 4;
  EXPECT_FALSE(PreparerGrille(bad.def, g, '.'));
  // Restores a valid level count, so the refusal below can come only from the value block.
  bad.def.NbNiveauxLignes = 1;
  bad.def.NbColonnes = 2;  // the value block holds one value
  EXPECT_FALSE(PreparerGrille(bad.def, g, '.'));
}

TEST(Tableau, MergeWalkMarksBlocksAndTheirEnds) {
  // 4 rows x 4 columns; vertical 2 on (1, 0), horizontal 1 on (0, 2).
  std::vector<std::uint16_t> v(16, 0), h(16, 0);
  v[1 * 4 + 0] = 2;
  h[0 * 4 + 2] = 1;
  struct Cell {
    bool start, finH, finV;
  };
  std::vector<Cell> cells;
  // The walker remembers open spans from row to row, so cells must be passed left to right and
  // rows top to bottom, with DebutLigne before each row.
  MarcheFusion walk(4);
  for (int r = 0; r < 4; ++r) {
    walk.DebutLigne();
    for (int c = 0; c < 4; ++c) {
      bool finH = false, finV = false;
      bool start = walk.Avancer(c, v[r * 4 + c], h[r * 4 + c], true, finH, finV);
      cells.push_back({start, finH, finV});
    }
  }
  auto at = [&](int r, int c) { return cells[static_cast<std::size_t>(r * 4 + c)]; };
  EXPECT_TRUE(at(1, 0).start);
  // A span of 2 covers rows 1 to 3, so the end is reported at row 3 only.
  EXPECT_FALSE(at(1, 0).finV);
  EXPECT_FALSE(at(2, 0).start);
  EXPECT_FALSE(at(2, 0).finV);
  EXPECT_FALSE(at(3, 0).start);
  EXPECT_TRUE(at(3, 0).finV);
  EXPECT_TRUE(at(0, 2).start);
  EXPECT_FALSE(at(0, 2).finH);
  EXPECT_FALSE(at(0, 3).start);
  EXPECT_TRUE(at(0, 3).finH);
  // A cell outside both spans starts a block of its own.
  EXPECT_TRUE(at(2, 1).start);
}
