/*
 * Checks how LireBornes takes one or two numbers out of a label, and which characters count as
 * part of a number. Both tests set the global SeparateurDecimal themselves, since the same label
 * reads differently under another separator.
 */
#include "oldtools/shell/Bornes.h"

#include <gtest/gtest.h>

#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"

using namespace zuzevi;

TEST(LireBornes, NumbersAndIncreasingRangesInLabels) {
  zuzevitest::CModule module;
  struct Case { const char* separateur; const char* texte; std::int16_t attendu; double premier, second; };
  // 99 marks an output left as it was.
  const Case cases[] = {
      {".", "18 à 25 ans", -1, 18, 25},
      {".", "10", -1, 10, 10},
      {".", "environ 10 ans", -1, 10, 10},
      {".", "10-20", 0, 10, -20},
      {".", "10 - 20", -1, 10, 20},
      {".", "-5 à -1", -1, -5, -1},
      {".", "25 ans et 18", 0, 25, 18},
      {".", "1 2 3", 0, 1, 2},
      {",", "1,5 à 2,5 kg", -1, 1.5, 2.5},
      {".", "1,5 à 2,5 kg", 0, 1, 5},
      {".", "aucun chiffre", 0, 99, 99},
      {".", "", 0, 99, 99},
      {".", "1.2.3 ans", 0, 99, 99},
      {".", "de +3 à +7", -1, 3, 7},
      {".", "20 et plus", -1, 20, 20},
  };
  for (const Case& c : cases) {
    // "1,5 à 2,5 kg" gives 1.5 and 2.5 with a comma, but 1 and 5 with a point.
    SeparateurDecimal = c.separateur;
    // Refusal does not imply untouched outputs: "10-20" reads as 10 and -20, which do not
    // increase, yet both are stored.
    double premier = 99, second = 99;
    EXPECT_EQ(LireBornes(c.texte, premier, second), c.attendu) << c.texte;
    EXPECT_DOUBLE_EQ(premier, c.premier) << c.texte;
    EXPECT_DOUBLE_EQ(second, c.second) << c.texte;
  }
}

TEST(LireBornes, ANumberCharacterIsADigitOrTheSeparator) {
  zuzevitest::CModule module;
  SeparateurDecimal = ",";
  struct Case { const char* c; std::int16_t attendu; };
  // "12" fails because only a single character can qualify.
  const Case cases[] = {{"0", -1}, {"9", -1}, {",", -1}, {".", 0}, {"", 0}, {"a", 0}, {"12", 0}};
  for (const Case& c : cases) EXPECT_EQ(EstCaractereNumerique(c.c), c.attendu) << c.c;
}
