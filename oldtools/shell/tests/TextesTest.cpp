/*
 * Checks the shell's text, status line and regional constant helpers against literal expected
 * strings. Tests that change the module's globals hold a zuzevitest::CModule, which resets them
 * before and after, so the separator starts as a point. The engine's language and the repaint
 * callback lie outside that reset, so the tests put them back themselves.
 */
#include "oldtools/shell/Textes.h"

#include <gtest/gtest.h>

#include "nuvsai/TextesRessource.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"

using namespace zuzevi;

TEST(TextesParNumero, PlaceholdersAreReplacedPairAfterPair) {
  zuzevitest::CModule module;
  struct Case {
    const char* texte;
    std::vector<Remplacement> liste;
    const char* attendu;
  };
  // Pairs apply in list order to the whole text, and a pair does not rescan what it has just
  // inserted: "|1" replaced by "|1|1" stops there, while the "a|2" put in by a first pair becomes
  // "ab" through the second.
  const Case cases[] = {
      {"Fichier |1 lu", {{"|2", std::string("x")}}, "Fichier |1 lu"},
      {"|1 et |1", {{"|1", std::string("A")}}, "A et A"},
      {"<|1>", {{"|1", std::string("|1|1")}}, "<|1|1>"},
      {"|1 puis |2", {{"|1", std::string("a|2")}, {"|2", std::string("b")}}, "ab puis b"},
      {"|1 / |2 / |3", {{"|3", std::string("c")}, {"|1", std::string("a")}, {"|2", 2.0}}, "a / 2 / c"},
      {"|1 questions", {{"|1", 12.5}}, "12.5 questions"},
  };
  for (const Case& c : cases) EXPECT_EQ(RemplacerMarques(c.texte, c.liste), c.attendu) << c.texte;
  SeparateurDecimal = ",";
  EXPECT_EQ(RemplacerMarques("|1 %", {{"|1", 12.5}}), "12,5 %");
}

TEST(TextesParNumero, TextsComeFromTheEngineLibraryInUtf8) {
  nuvsai::NUVDefinirLangue(nuvsai::kLangueFrancais);
  EXPECT_EQ(LireTexteRessource(3), "Non réponse");
  EXPECT_EQ(LireTexteRessource(999999), "");
  EXPECT_EQ(FormaterTexteRessource(1114, {}), LireTexteRessource(1114));
  nuvsai::NUVDefinirLangue(nuvsai::kLangueAnglais);
  EXPECT_EQ(LireTexteRessource(3), "No answer");
  nuvsai::NUVDefinirLangue(nuvsai::kLangueFrancais);
}

TEST(LigneEtat, ProgressShowsTheMessageAndARoundedPercentage) {
  zuzevitest::CModule module;
  int repeints = 0;
  LigneEtatPrincipale().repeindre = [&] { ++repeints; };
  AfficherMessageEtat("Import");
  EXPECT_TRUE(LigneEtatPrincipale().visible);
  struct Case { double valeur, total; const char* attendu; };
  // A total of zero or less gives the bare value. Halves go to the even neighbour in these cases:
  // 12.5 shows as 12 and 37.5 as 38.
  const Case cases[] = {{5, 0, "Import - 5"},    {1, 8, "Import - 12 %"}, {3, 8, "Import - 38 %"},
                        {8, 8, "Import - 100 %"}, {0, 8, "Import - 0 %"},  {7, -1, "Import - 7"}};
  for (const Case& c : cases) {
    AfficherProgression(c.valeur, c.total);
    EXPECT_EQ(LigneEtatPrincipale().caption, c.attendu) << c.valeur << "/" << c.total;
  }
  MasquerMessageEtat();
  EXPECT_FALSE(LigneEtatPrincipale().visible);
  // The message survives hiding; progress does not show the line again.
  AfficherProgression(1, 2);
  EXPECT_EQ(LigneEtatPrincipale().caption, "Import - 50 %");
  EXPECT_FALSE(LigneEtatPrincipale().visible);
  // One message, six progress calls, one hide and one progress call while hidden: 9 repaints.
  EXPECT_EQ(repeints, 9);
  // The lambda refers to the local repeints, which ends with this test, while the status line
  // lives on.
  LigneEtatPrincipale().repeindre = nullptr;
}

TEST(ConstantesRegionales, TheDecimalSeparatorIsTheLocalesAndTheLabelsAreTexts3And4) {
  zuzevitest::CModule module;
  struct Case { const char* locale; const char* separateur; };
  const Case cases[] = {{"fr_FR.UTF-8", ","}, {"C", "."}};
  for (const Case& c : cases) {
    zuzevitest::CLocaleNumerique locale(c.locale);
    // Emptied so that a separator left by CModule or by the previous case cannot satisfy the
    // check.
    SeparateurDecimal.clear();
    InitialiserConstantesRegionales();
    EXPECT_EQ(SeparateurDecimal, c.separateur) << c.locale;
  }
  EXPECT_EQ(LibelleNonReponse, LireTexteRessource(3));
  EXPECT_EQ(LibelleSemiOuverte, LireTexteRessource(4));
  InitialiserCaractereNul();
  ASSERT_EQ(CaractereNul.size(), 1u);
  EXPECT_EQ(CaractereNul[0], '\0');
}
