// Generating, repacking, checking, saving and mapping a column layout, over
// in-memory questionnaires and a written survey.
#include "oldtools/export/EditionColonnage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "oldtools/export/tests/Questions.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

using namespace zuzevi;
using zuzevitest::AjouterElement;
using zuzevitest::Iterations;

namespace {

// Appends one blank entry after the real ones, so the vector is longer than the count the tests
// pass to the functions.
std::vector<ColonnageQuestion> Entrees(std::initializer_list<std::int16_t> index) {
  std::vector<ColonnageQuestion> c;
  for (std::int16_t i : index) {
    ColonnageQuestion e;
    e.IndexQuestion = i;
    c.push_back(e);
  }
  c.emplace_back();
  return c;
}

// Codes run from 1 to n, so n is both the number of answers and the largest code, which decides
// the width of a coded field.
std::vector<zuzevitest::Modalite> Codes(int n) {
  std::vector<zuzevitest::Modalite> r;
  for (int k = 1; k <= n; ++k) r.push_back({"r" + std::to_string(k), k});
  return r;
}

// Opened in binary so that the CR LF ends of the map are compared as written; text mode would turn
// them into LF on Windows.
std::string LireMap(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(EditionColonnage, WidthsOfGeneratedEntries) {
  zuzevitest::CModule module;
  const std::int16_t a = AjouterElement("A", 1, 1, Codes(12));
  TabQuestions[a].EstSemiOuverte = TabQuestions[a].EstNonReponse = kVrai;
  const std::int16_t b = AjouterElement("B", 1, 1, Codes(9));
  const std::int16_t m = AjouterElement("M", 1, 1, Codes(5), 1, 3);
  TabQuestions[m].EstMultiple = kVrai;
  const std::int16_t r = AjouterElement("R", 1, 1, Codes(5), 1, 3);
  // A ranked question stays in coded form in both cases below: one column per code would show
  // which answers were chosen, but not their order.
  TabQuestions[r].EstMultiple = TabQuestions[r].EstClasse = kVrai;
  const std::int16_t o = AjouterElement("O", 1, 1, {}, 4);
  const std::int16_t n = AjouterElement("N", 1, 1, {}, 5);
  const std::int16_t d = AjouterElement("D", 1, 1, {}, 8);
  struct Cas {
    bool estId, jamaisBinaire;
    std::vector<std::int32_t> debuts;
    std::vector<std::int16_t> longueurs;
    std::vector<bool> binaires;
  };
  // A 12 codes + 2 specials: 2 wide; B 9: 1; M 5 in binary; R ranked 3 x 1;
  // O 80 by default; N 10; D 10 (dd/mm/yyyy).
  const Cas cas[] = {{true, false, {6, 8, 9, 14, 17, 97, 107}, {2, 1, 5, 3, 80, 10, 10}, {false, false, true, false, false, false, false}},
                     {false, true, {1, 3, 4, 7, 10, 90, 100}, {2, 1, 3, 3, 80, 10, 10}, {false, false, false, false, false, false, false}}};
  // With an identifier of 5 columns the first field starts at 6, then each start adds the width
  // before it: 6 + 2 = 8, + 1 = 9, + 5 = 14, + 3 = 17, + 80 = 97, + 10 = 107. Without it the
  // fields start at 1, and M, no longer binary, takes 3 answers of 1 column instead of 5.
  for (const Cas& c : cas) {
    std::vector<ColonnageQuestion> l = Entrees({a, b, m, r, o, n, d});
    OptionsColonnage opt;
    opt.EstId = c.estId;
    opt.SizId = 5;
    opt.IsNeverBinary = c.jamaisBinaire;
    ASSERT_TRUE(GenererColonnage(l, 7, opt));
    for (std::size_t k = 0; k < 7; ++k) {
      EXPECT_EQ(l[k].Debut, c.debuts[k]) << k << " " << c.estId;
      EXPECT_EQ(l[k].Longueur, c.longueurs[k]) << k;
      EXPECT_EQ(l[k].EstBinaire, c.binaires[k]) << k;
    }
    EXPECT_TRUE(l[4].EstExporte);
    EXPECT_TRUE(l[6].EstExporte);
  }
  // The width is the number of decimal digits, so it grows at 10 and at 100.
  EXPECT_EQ(DonnerLargeurCode(9), 1);
  EXPECT_EQ(DonnerLargeurCode(10), 2);
  EXPECT_EQ(DonnerLargeurCode(99), 2);
  EXPECT_EQ(DonnerLargeurCode(100), 3);
}

TEST(EditionColonnage, LoopsReserveTheirFurtherIterations) {
  zuzevitest::CModule module;
  // L1 and L2, of type 3, are not exported by the generation and keep a start of 0; they still
  // multiply the columns of what they contain.
  const std::int16_t l1 = AjouterElement("L1", 2, 1, Codes(3), 3);
  const std::int16_t l2 = AjouterElement("L2", 2, 2, Codes(4), 3);
  const std::int16_t q = AjouterElement("Q", 1, 3, {}, 5);
  const std::int16_t a = AjouterElement("A", 1, 2, {}, 5);
  const std::int16_t b = AjouterElement("B", 1, 1, {}, 5);
  const std::int16_t l3 = AjouterElement("L3", 2, 1, Codes(2), 2);
  const std::int16_t c = AjouterElement("C", 1, 2, {}, 5);
  std::vector<ColonnageQuestion> l = Entrees({l1, l2, q, a, b, l3, c});
  OptionsColonnage opt;
  opt.SizNum = 2;
  ASSERT_TRUE(GenererColonnage(l, 7, opt));
  // Q: 1-2, then 6 columns for L2's three further iterations, A at 9; 16
  // columns (2 x (12 - 4)) and A's 4 (2 x 2) for L1 before B at 31. L3, of
  // type 2, is exported; C inside it reaches the end: nothing reserved.
  const std::int32_t debuts[] = {0, 0, 1, 9, 31, 33, 34};
  // Counted another way, Q takes 4 x 2 = 8 columns and A 2, so one iteration of L1 is 10 wide and
  // its three iterations fill 1 to 30.
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(l[k].Debut, debuts[k]) << k;
  EXPECT_TRUE(l[5].EstExporte);
  EXPECT_EQ(l[5].Longueur, 1);
  std::string message;
  // The check goes over all the iterations, not just the first starts, so it would find a
  // reservation that was too short.
  EXPECT_TRUE(VerifierColonnage(l, 7, message)) << message;
  // Repacking keeps the first start and packs the others with the same
  // reservations.
  l[2].Debut = 5;
  l[3].Debut = 50;
  l[4].Debut = 70;
  // The starts of 50 and 70 are discarded. From 5, Q's four iterations end at 12 and A follows at
  // 13; L1's 30 columns end at 34, which puts B at 35 and L3 two columns later.
  ASSERT_TRUE(AjusterColonnage(l, 7));
  EXPECT_EQ(l[2].Debut, 5);
  EXPECT_EQ(l[3].Debut, 13);
  EXPECT_EQ(l[4].Debut, 35);
  EXPECT_EQ(l[5].Debut, 37);
}

// A preliminary loop keeps its exported flag through a generation; when a
// layout written by NuvraTools exported it, its further iterations need
// their columns like the questions inside it, or the check refuses the
// generated layout (the brand loop of the sample did).
TEST(EditionColonnage, AnExportedPreliminaryLoopReservesItsIterations) {
  struct Cas {
    bool boucleExportee;
    std::int32_t debuts[4];
  };
  const Cas cas[] = {
      // P 1, S 2, N 3-12; 6 + 6 + 60 further columns before F.
      {true, {1, 2, 3, 85}},
      // P not exported: S 1, N 2-11, 6 + 60 further columns before F.
      {false, {0, 1, 2, 78}},
  };
  for (const Cas& c : cas) {
    zuzevitest::CModule module;
    const std::int16_t boucle = AjouterElement("P", 2, 1, Codes(7), 3);
    const std::int16_t s = AjouterElement("S", 1, 2, Codes(4), 1);
    const std::int16_t n = AjouterElement("N", 1, 2, {}, 5);
    const std::int16_t f = AjouterElement("F", 1, 1, Codes(3), 1);
    std::vector<ColonnageQuestion> l = Entrees({boucle, s, n, f});
    // Set before the generation, because the generation reads this flag for a loop of type 3 and
    // does not change it.
    l[0].EstExporte = c.boucleExportee;
    ASSERT_TRUE(GenererColonnage(l, 4, OptionsColonnage{}));
    EXPECT_EQ(l[0].EstExporte, c.boucleExportee);
    // Exported, P adds its own column to each iteration: 1 + 1 + 10 = 12, and 7 x 12 = 84 puts F
    // at 85. Otherwise an iteration is 11 wide, and 77 columns put F at 78.
    for (std::size_t k = 0; k < 4; ++k) {
      // A loop that is not exported has no column, so its start is not compared.
      if (k == 0 && !c.boucleExportee) continue;
      EXPECT_EQ(l[k].Debut, c.debuts[k]) << c.boucleExportee << " " << k;
    }
    std::string message;
    EXPECT_TRUE(VerifierColonnage(l, 4, message)) << message;
    // The loop's seventh code and the last N stay in front of F.
    EXPECT_EQ(l[3].Positions, std::vector<std::int32_t>{c.debuts[3]});
    // The last N may end right before F but not reach it. With P exported it starts at 3 + 6 x 12
    // = 75 and fills 75 to 84, just in front of 85.
    EXPECT_LT(l[2].Positions.back() + l[2].Longueur, l[3].Debut + 1);
  }
}

TEST(EditionColonnage, TheCheckNamesTheFirstSharedColumn) {
  zuzevitest::CModule module;
  const std::int16_t a = AjouterElement("A", 1, 1, {}, 5);
  const std::int16_t b = AjouterElement("B", 1, 1, {}, 5);
  std::vector<ColonnageQuestion> l = Entrees({a, b});
  // This also marks the blank entry at the end as exported, so the next line takes it back.
  for (auto& e : l) e.EstExporte = true;
  l[2].EstExporte = false;
  l[0].Debut = 0, l[0].Longueur = 4;  // a start of 0 has its cell
  // A covers columns 0 to 3 and B 2 to 4. They share 2 and 3, and the message must name 2, the
  // lower one, with the question placed first named first.
  l[1].Debut = 2, l[1].Longueur = 3;
  std::string message;
  EXPECT_FALSE(VerifierColonnage(l, 2, message));
  EXPECT_EQ(message, FormaterTexteRessource(1860, {{"|1", 2.0}, {"|2", std::string("A")}, {"|3", std::string("B")}}));
  // Fields that only touch are accepted: A ends at 3 and B starts at 4. A negative start is
  // refused, although 0 is not.
  l[1].Debut = 4;
  EXPECT_TRUE(VerifierColonnage(l, 2, message)) << message;
  l[1].Debut = -1;
  EXPECT_FALSE(VerifierColonnage(l, 2, message));
  std::vector<std::int16_t> table;
  // Two columns from 3 on fill cells 3 and 4, so the table grows to 5 cells. A cell holds the
  // question's index plus one; without that, the question of index 0 would look like an empty
  // cell.
  EXPECT_TRUE(AffecterPositionColonnage(a, 3, 2, table, message));
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(table[4], a + 1);
}

TEST(EditionColonnage, BoxTextsAsNumbers) {
  zuzevitest::CModule module;
  struct Cas {
    const char* texte;
    bool nombre;
    std::int64_t valeur;
  } cas[] = {{"12", true, 12}, {"-3", true, -3}, {"2.5", true, 2}, {"3.5", true, 4}, {"1e2", true, 100},
             {"", false, 0},   {"x", false, 0},  {"1x", false, 0}, {"+7", true, 7},  {" 8 ", true, 8}};
  // The whole text must be a number, so "1x" fails, but a sign, an exponent and surrounding spaces
  // are allowed. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  for (const Cas& c : cas) {
    std::int64_t v = -99;
    EXPECT_EQ(LireNombreColonne(c.texte, v), c.nombre) << c.texte;
    if (c.nombre) EXPECT_EQ(v, c.valeur) << c.texte;
  }
  // With a decimal comma "12,7" passes as a number, but its value stops at the comma: 12, not the
  // rounded 13.
  SeparateurDecimal = ",";
  std::int64_t v = 0;
  EXPECT_TRUE(LireNombreColonne("12,7", v));
  EXPECT_EQ(v, 12);  // read from the start with a point
}

TEST(EditionColonnage, SavedIntoTheSurveyAndMapped) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("c.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  {
    zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(1, 10, "Q1", 1, 1, 1, {{"ExpDebut", platform::jet::Value::Long(3)}, {"ExpLongueur", platform::jet::Value::Long(1)}});
    e.Reponse(10, 0, "Yes", 1);
    e.Reponse(10, 1, "No", 2);
    // Q2 has stored columns from the start, so that the save below has something to remove.
    e.Question(2, 20, "Q2", 1, 5, 1, {{"ExpDebut", platform::jet::Value::Long(9)}, {"ExpLongueur", platform::jet::Value::Long(4)}});
  }
  // The questionnaire has to be read first, as the layout's entries refer to questions by their
  // index in it.
  ASSERT_TRUE(LireQuestionnaire());
  std::vector<ColonnageQuestion> l;
  std::int16_t n = 0;
  ASSERT_TRUE(ChargerColonnage(l, n));
  ASSERT_EQ(n, 2);
  const std::string vide = module.Dossier().File("vide.txt");
  // With nothing exported the map is still written, with its heading line alone.
  l[0].EstExporte = l[1].EstExporte = false;
  ASSERT_TRUE(EcrireMapColonnage(vide, l, n, true));
  EXPECT_EQ(LireMap(vide), "Caption\tStart\tLength\r\n");
  l[0].EstExporte = true;
  l[0].Debut = 6;
  l[0].EstBinaire = true;
  ASSERT_TRUE(SauverColonnage(l, n));
  std::vector<ColonnageQuestion> relu;
  ASSERT_TRUE(ChargerColonnage(relu, n));
  EXPECT_TRUE(relu[0].EstExporte);
  EXPECT_EQ(relu[0].Debut, 6);
  EXPECT_TRUE(relu[0].EstBinaire);
  EXPECT_FALSE(relu[1].EstExporte);
  {
    platform::jet::Database base = platform::jet::Database::Open(CheminBaseEnquete);
    platform::jet::Recordset rs = base.OpenRecordset("SELECT * FROM [Questionnaire] WHERE [CodeQuestion]=20");
    // Saving an entry that is not exported clears its three fields: the 9 and 4 stored earlier are
    // gone. That is why it comes back as not exported when the layout is reloaded.
    EXPECT_TRUE(rs.IsNull("ExpDebut"));
    EXPECT_TRUE(rs.IsNull("ExpLongueur"));
    EXPECT_TRUE(rs.IsNull("ExpEspacement"));
  }
  const std::string map = module.Dossier().File("map.txt");
  // The last argument asks for the answers, one indented line per code under its question. Q2, not
  // exported, has no line in either map.
  ASSERT_TRUE(EcrireMapColonnage(map, relu, n, true));
  EXPECT_EQ(LireMap(map), "Caption\tStart\tLength\r\nQ1\t6\t1\r\n\t1\tYes\r\n\t2\tNo\r\n");
  ASSERT_TRUE(EcrireMapColonnage(map, relu, n, false));
  EXPECT_EQ(LireMap(map), "Caption\tStart\tLength\r\nQ1\t6\t1\r\n");
}
