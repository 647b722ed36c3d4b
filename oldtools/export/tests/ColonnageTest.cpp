/*
 * Checks how a column layout is worked out from the loops around each question, and how its
 * options and stored entries are read. The tests fill the global question tables through
 * AjouterElement, or write a small survey file, after a CModule has been set up. CalculerPositions
 * turns each entry's first start and width into one start per combination of iterations, and the
 * loop lists tested first give the nesting this rests on. The last tests go through the settings
 * and the survey file, where unusable values and rows must be replaced or left out.
 */
#include "oldtools/export/Colonnage.h"

#include <gtest/gtest.h>

#include "oldtools/export/Boucles.h"
#include "oldtools/export/tests/Questions.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"

using namespace zuzevi;
using zuzevitest::AjouterElement;
using zuzevitest::Iterations;

// Levels alone make the tree. From Q the climb goes through IN, T and EXT; the heading T is
// crossed but not listed. S has the same level as IN, so its parent is T and only EXT surrounds
// it.
TEST(Boucles, WalksUpThroughParentsAndListsLoopsNearestFirst) {
  zuzevitest::CModule module;
  const auto haut = AjouterElement("H", 1, 1);
  const auto ext = AjouterElement("EXT", 2, 1, Iterations({"x", "y", "z"}));
  const auto titre = AjouterElement("T", 0, 2);
  const auto in = AjouterElement("IN", 2, 3, Iterations({"a", "b"}));
  const auto q = AjouterElement("Q", 1, 4);
  const auto sous = AjouterElement("S", 1, 3);  // under the heading, after the inner loop
  const auto apres = AjouterElement("APRES", 1, 1);
  struct Cas {
    std::int16_t index;
    // The first list starts with the question itself when it is a loop, the second holds only the
    // loops above it: IN gives {IN, EXT} and {EXT}. An index outside the questionnaire gives two
    // empty lists.
    std::vector<std::int16_t> question, parentes;
  } cas[] = {
      {haut, {}, {}},
      {ext, {ext}, {}},
      {titre, {ext}, {ext}},
      {in, {in, ext}, {ext}},
      {q, {in, ext}, {in, ext}},
      {sous, {ext}, {ext}},
      {apres, {}, {}},
      {-1, {}, {}},
      {99, {}, {}},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(DonnerBouclesQuestion(c.index), c.question) << c.index;
    EXPECT_EQ(DonnerBouclesParentes(c.index), c.parentes) << c.index;
  }
}

namespace {

// Leaves Positions and NbOccurrences unset, since CalculerPositions has to fill them.
ColonnageQuestion Entree(std::int16_t index, std::int32_t debut, std::int16_t longueur, bool exporte = true) {
  ColonnageQuestion e;
  e.IndexQuestion = index;
  e.EstExporte = exporte;
  e.Debut = debut;
  e.Longueur = longueur;
  return e;
}

}  // namespace

TEST(Colonnage, PositionsFollowTheLoopsOfEachEntry) {
  struct Cas {
    const char* nom;
    // A function rather than a ready list, because the entries need the indexes AjouterElement
    // returns, and those exist only once the case's module is in place.
    void (*construire)(std::vector<ColonnageQuestion>&);
    std::vector<std::vector<std::int32_t>> positions;
    std::int32_t fin;
  } cas[] = {
      {"outside loops",
       [](std::vector<ColonnageQuestion>& c) {
         // The end is the first column after the last field: B starts at 8 and is 3 wide, so 11.
         c = {Entree(AjouterElement("A", 1, 1), 1, 4), Entree(AjouterElement("B", 1, 1), 8, 3)};
       },
       {{1}, {8}}, 11},
      {"loop of 3, width 2 at 10",
       [](std::vector<ColonnageQuestion>& c) {
         AjouterElement("L", 2, 1, Iterations({"x", "y", "z"}));
         // One iteration is as wide as the entries inside the loop, here 2, hence 10, 12, 14 and
         // an end of 14 + 2.
         c = {Entree(AjouterElement("A", 1, 2), 10, 2)};
       },
       {{10, 12, 14}}, 16},
      {"two questions in a loop of 2",
       [](std::vector<ColonnageQuestion>& c) {
         AjouterElement("L", 2, 1, Iterations({"x", "y"}));
         // A and B share one iteration of 2 + 3 = 5 columns, so each moves on by 5 and the two
         // stay interleaved.
         c = {Entree(AjouterElement("A", 1, 2), 5, 2), Entree(AjouterElement("B", 1, 2), 7, 3)};
       },
       {{5, 10}, {7, 12}}, 15},
      {"loop of 2 inside a loop of 3",
       [](std::vector<ColonnageQuestion>& c) {
         AjouterElement("EXT", 2, 1, Iterations({"x", "y", "z"}));
         AjouterElement("IN", 2, 2, Iterations({"a", "b"}));
         // The inner loop steps by 1 and the outer by 2 x 1 = 2. The positions run through the
         // inner iterations first: 1, 2 for x, 3, 4 for y, 5, 6 for z.
         c = {Entree(AjouterElement("Q", 1, 3), 1, 1)};
       },
       {{1, 2, 3, 4, 5, 6}}, 7},
      {"a loop without responses",
       [](std::vector<ColonnageQuestion>& c) {
         AjouterElement("L", 2, 1);
         // No iterations means no positions, and the entry does not count towards the end, which
         // stays 0. It is not an error.
         c = {Entree(AjouterElement("A", 1, 2), 3, 2)};
       },
       {{}}, 0},
      {"an exported loop is its own innermost loop",
       [](std::vector<ColonnageQuestion>& c) {
         // The loop's own answer is repeated with each iteration, so its 2 columns count in the
         // step: 2 + 1 = 3, giving 1, 4 for L and 3, 6 for A.
         c = {Entree(AjouterElement("L", 2, 1, Iterations({"x", "y"}), 2), 1, 2),
              Entree(AjouterElement("A", 1, 2), 3, 1)};
       },
       {{1, 4}, {3, 6}}, 7},
      {"an entry not exported",
       [](std::vector<ColonnageQuestion>& c) {
         // B would end at 59 if it counted; as it is not exported, the end is A's, 1 + 2 = 3.
         c = {Entree(AjouterElement("A", 1, 1), 1, 2), Entree(AjouterElement("B", 1, 1), 50, 9, false)};
       },
       {{1}, {}}, 3},
  };
  for (const Cas& c : cas) {
    zuzevitest::CModule module;
    std::vector<ColonnageQuestion> colonnage;
    c.construire(colonnage);
    std::int32_t fin = -1;
    std::string erreur;
    ASSERT_TRUE(CalculerPositions(colonnage, static_cast<std::int16_t>(colonnage.size()), fin, &erreur))
        << c.nom << ": " << erreur;
    EXPECT_EQ(fin, c.fin) << c.nom;
    for (std::size_t i = 0; i < colonnage.size(); ++i) {
      EXPECT_EQ(colonnage[i].Positions, c.positions[i]) << c.nom << " entry " << i;
      EXPECT_EQ(colonnage[i].NbOccurrences, static_cast<std::int16_t>(c.positions[i].size())) << c.nom;
    }
  }
}

TEST(Colonnage, AFieldBeyondThirtyTwoBitsIsAnError) {
  zuzevitest::CModule module;
  AjouterElement("L", 2, 1, Iterations({"x", "y", "z"}));
  // Only 647 columns remain between this start and the largest 32-bit value, so a width of 30000
  // already passes it in the first iteration. The call must fail with a reason instead of wrapping
  // round.
  std::vector<ColonnageQuestion> c = {Entree(AjouterElement("A", 1, 2), 2147483000, 30000)};
  std::int32_t fin = 0;
  std::string erreur;
  EXPECT_FALSE(CalculerPositions(c, 1, fin, &erreur));
  EXPECT_FALSE(erreur.empty());
}

TEST(Colonnage, OptionsKeepOnlyAcceptedValues) {
  zuzevitest::CModule module;
  const OptionsColonnage defaut = LireOptionsColonnage();
  EXPECT_FALSE(defaut.EstId);
  EXPECT_TRUE(defaut.EstNum);
  EXPECT_EQ(defaut.SizId, 5);
  EXPECT_EQ(defaut.SizOuv, 80);
  EXPECT_EQ(defaut.NonReponseNum, "-");
  EXPECT_EQ(defaut.NonConcerneNum, " ");
  // A size out of range or not a number falls back to its default, not to the nearest bound: 21
  // gives 5, and 257 gives 10. The bounds themselves, 20 and 256, are accepted. A flag is true for
  // -1 but not for 1, and an emptied fill text becomes a space instead of its default "-".
  struct Cas {
    const char* cle;
    const char* valeur;
    bool (*verifier)(const OptionsColonnage&);
  } cas[] = {
      {"SizId", "0", [](const OptionsColonnage& o) { return o.SizId == 5; }},
      {"SizId", "21", [](const OptionsColonnage& o) { return o.SizId == 5; }},
      {"SizId", "abc", [](const OptionsColonnage& o) { return o.SizId == 5; }},
      {"SizId", "20", [](const OptionsColonnage& o) { return o.SizId == 20; }},
      {"EstId", "1", [](const OptionsColonnage& o) { return !o.EstId; }},
      {"EstId", "-1", [](const OptionsColonnage& o) { return o.EstId; }},
      {"NonReponseNum", "", [](const OptionsColonnage& o) { return o.NonReponseNum == " "; }},
      {"NonReponse", "3", [](const OptionsColonnage& o) { return o.NonReponse == 2; }},
      {"SizOuv", "256", [](const OptionsColonnage& o) { return o.SizOuv == 256; }},
      {"SizNum", "257", [](const OptionsColonnage& o) { return o.SizNum == 10; }},
  };
  // The settings pile up from case to case, so each check looks at its own key only.
  for (const Cas& c : cas) {
    ASSERT_TRUE(EcrireIni(kSectionColonnage, c.cle, c.valeur));
    EXPECT_TRUE(c.verifier(LireOptionsColonnage())) << c.cle << "=" << c.valeur;
  }
  // Written over what the cases above left, so SizNum must come back as 12 and no longer as the
  // refused 257.
  OptionsColonnage o;
  o.EstOuv = false;
  o.SizNum = 12;
  o.NonConcerneNum = "*";
  ASSERT_TRUE(EcrireOptionsColonnage(o));
  const OptionsColonnage lu = LireOptionsColonnage();
  EXPECT_FALSE(lu.EstOuv);
  EXPECT_EQ(lu.SizNum, 12);
  EXPECT_EQ(lu.NonConcerneNum, "*");
  EXPECT_EQ(DonnerCaractereRemplissage(0), " ");
  EXPECT_EQ(DonnerCaractereRemplissage(1), "0");
  EXPECT_EQ(DonnerCaractereRemplissage(2), "9");
}

TEST(Colonnage, LoadsTheStoredEntriesInQuestionnaireOrder) {
  zuzevitest::CModule module;
  namespace jet = platform::jet;
  CheminBaseEnquete = module.Dossier().File("enquete.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  const auto a = AjouterElement("A", 1, 1);
  AjouterElement("T", 0, 1);
  const auto l = AjouterElement("L", 2, 1, Iterations({"x"}), 2);
  AjouterElement("M", 2, 1, Iterations({"x"}), 1);  // a loop of another type takes no part
  const auto b = AjouterElement("B", 1, 2);
  AjouterElement("SANS", 1, 1);  // no row
  {
    zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
    using V = jet::Value;
    // Of the stored values, a spacing of -1 is what marks the entry as binary; L below has none
    // and is read as not binary.
    e.Question(1, TabQuestions[a].CodeQuestion, "A", 1, 1, 1,
               {{"ExpDebut", V::Long(3)}, {"ExpLongueur", V::Long(2)}, {"ExpEspacement", V::Long(-1)}});
    // T and M have stored columns too, yet get no entry: a heading has no answer to export.
    e.Question(2, 101, "T", 0, 0, 1, {{"ExpDebut", V::Long(9)}, {"ExpLongueur", V::Long(1)}});
    e.Question(3, TabQuestions[l].CodeQuestion, "L", 2, 2, 1, {{"ExpDebut", V::Long(7)}, {"ExpLongueur", V::Long(1)}});
    e.Question(4, 103, "M", 2, 1, 1, {{"ExpDebut", V::Long(8)}, {"ExpLongueur", V::Long(1)}});
    // A row without a start or width still gives an entry, only not an exported one.
    e.Question(5, TabQuestions[b].CodeQuestion, "B", 1, 1, 2);
  }
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  std::string erreur;
  ASSERT_TRUE(ChargerColonnage(c, n, &erreur)) << erreur;
  ASSERT_EQ(n, 3);
  // The vector is sized on the whole questionnaire plus one, here 7, while 3 entries are filled.
  // Loops over a layout must stop at the count, not at the size.
  EXPECT_EQ(c.size(), static_cast<std::size_t>(NbQuestions) + 1);
  EXPECT_EQ(c[0].IndexQuestion, a);
  EXPECT_TRUE(c[0].EstExporte);
  EXPECT_EQ(c[0].Debut, 3);
  EXPECT_EQ(c[0].Longueur, 2);
  EXPECT_TRUE(c[0].EstBinaire);
  EXPECT_EQ(c[1].IndexQuestion, l);
  EXPECT_FALSE(c[1].EstBinaire);
  EXPECT_EQ(c[2].IndexQuestion, b);
  EXPECT_FALSE(c[2].EstExporte);
  // A survey that cannot be found makes the loading return false.
  CheminBaseEnquete = module.Dossier().File("absente.qes");
  EXPECT_FALSE(ChargerColonnage(c, n, &erreur));
}
