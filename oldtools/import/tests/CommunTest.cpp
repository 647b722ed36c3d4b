/*
 * Checks the import helpers on values given in the code: column types, sorting, bounded reads,
 * numbers and code page 850. Tables of cases pair inputs with results, and the first two tests
 * keep a CModule alive while they run.
 */
#include "oldtools/import/Commun.h"

#include <gtest/gtest.h>

#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"

using namespace zuzevi;

TEST(AideImport, ColumnKindsAreRefinedValueByValue) {
  zuzevitest::CModule module;
  struct Cas {
    std::int16_t depart;
    std::vector<const char*> valeurs;
    std::vector<std::int16_t> types;
  };
  const Cas cas[] = {
      {-1, {"1", "2", "mot", "3"}, {6, 6, 1, 1}},
      {-1, {"12/03/2024", "01/01/2000", "hier"}, {8, 8, 1}},
      {-1, {"18 à 25 ans", "26 à 35 ans"}, {7, 7}},
      {-1, {"rouge"}, {1}},
      {6, {"4", "10 à 20", "x"}, {6, 7, 7}},
      {5, {"3.5", "abc", "4"}, {5, 4, 4}},
      {4, {"1"}, {4}},
      {7, {"mot"}, {7}},
      {0, {"1"}, {0}},
      {-1, {"30/02/2023"}, {1}},
  };
  for (const Cas& c : cas) {
    // t carries over from one value to the next, so each expected type depends on all the values
    // before it. From 6, "10 à 20" gives 7 and "x" no longer changes it.
    std::int16_t t = c.depart;
    for (std::size_t i = 0; i < c.valeurs.size(); ++i) {
      AffinerTypeColonne(c.valeurs[i], t);
      EXPECT_EQ(t, c.types[i]) << c.depart << " after " << c.valeurs[i];
    }
  }
}

TEST(AideImport, SortsAndOneLineTexts) {
  zuzevitest::CModule module;
  std::vector<std::string> t = {"b", "A", "a", "B", "c"};
  TrierChaines(t, 5);
  EXPECT_EQ(t, (std::vector<std::string>{"A", "a", "b", "B", "c"}));
  std::vector<std::string> n = {"10", "2", "2.0", "x"};
  // Only the first three are sorted. "2.0" equals "2" as a number and is dropped, which brings the
  // count to 2.
  std::int16_t nb = 3;
  ASSERT_TRUE(TrierValeursNumeriques(n, nb));
  EXPECT_EQ(nb, 2);
  EXPECT_EQ(n[0], "2");
  EXPECT_EQ(n[1], "10");
  EXPECT_EQ(n[3], "x");  // beyond the count: as it was
  std::vector<std::string> mauvais = {"1", "deux"};
  nb = 2;
  std::string erreur;
  EXPECT_FALSE(TrierValeursNumeriques(mauvais, nb, &erreur));
  // A lone number is placed among the ranges: 15 follows "12 - 16" although it lies inside it.
  std::vector<std::string> r = {"30 - 40", "0 - 10", "15", "12 - 16"};
  TrierIntervalles(r, 4);
  EXPECT_EQ(r, (std::vector<std::string>{"0 - 10", "12 - 16", "15", "30 - 40"}));
  EXPECT_EQ(RemplacerRetourLigne("un\r\ndeux\r\ntrois"), "un deux trois");
  EXPECT_EQ(RemplacerRetourLigne("a\rb\nc"), "a\rb\nc");
}

TEST(AideImport, BoundedReadsNumbersAndCodePage850) {
  CLecteurOctets f;
  // The explicit length keeps the zero bytes, which a plain literal would end at.
  f.Donnees(std::string("abc\0\0xy", 7), "f.bin");
  std::string t;
  ASSERT_TRUE(f.LireChaineTerminee(t));
  EXPECT_EQ(t, "abc");
  ASSERT_TRUE(f.LireChaineTerminee(t));
  EXPECT_EQ(t, "");
  EXPECT_FALSE(f.LireChaineTerminee(t));  // no terminator before the end
  std::int32_t v;
  EXPECT_FALSE(f.LireEntier32(v));
  struct Cas {
    const char* texte;
    bool ok;
    std::int16_t valeur;
  };
  for (const Cas& c : {Cas{"12", true, 12}, Cas{" 1 2 ", true, 12}, Cas{"2.5", true, 2}, Cas{"3.5", true, 4},
                       Cas{"-2.5", true, -2}, Cas{"abc", true, 0}, Cas{"7x9", true, 7}, Cas{"32767", true, 32767},
                       Cas{"32768", false, 0}, Cas{"-32768", true, -32768}, Cas{"1e9", true, 1}}) {
    // Spaces are dropped and halves go to the even number: 2.5 gives 2, 3.5 gives 4. Text without
    // a leading number is 0, and only a value outside 16 bits fails.
    std::int16_t n = 0;
    EXPECT_EQ(NombreTexte16(c.texte, n), c.ok) << c.texte;
    if (c.ok) {
      EXPECT_EQ(n, c.valeur) << c.texte;
    }
  }
  EXPECT_EQ(DepuisOem("\x82t\x82 \x87"), "été ç");
  EXPECT_EQ(DepuisOem("\xb0\xdb"), "░█");
  EXPECT_EQ(CouperAuCaractereNul(std::string("123456789\0abc", 13)), "123456789");
  EXPECT_EQ(Rogner("  a b  "), "a b");
}
