// The shell's small helpers the exports use: distinct-value lists, the
// special responses of a question, the outline of the questionnaire.
#include "oldtools/export/Liste.h"
#include "oldtools/export/Outline.h"
#include "oldtools/export/Speciales.h"

#include <gtest/gtest.h>

#include "oldtools/export/tests/Questions.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

using namespace zuzevi;
namespace jet = platform::jet;
using L = ValeurListe;

// An unset value (Rien) equals 0, the empty text and another unset one, while Null equals nothing,
// not even another Null. Text is compared with its case, and the number 3 differs from the text
// "3". Each pair is tried both ways round, so the comparison must not depend on the order of its
// arguments.
TEST(Liste, ValuesMatchAsTaggedValuesDo) {
  struct Cas {
    L a, b;
    bool egal;
  };
  const Cas cas[] = {{L::Texte("a"), L::Texte("A"), false}, {L::Texte("a"), L::Texte("a"), true},
                     {L::Nombre(3), L::Texte("3"), false},  {L::Nombre(3), L::Nombre(3.0), true},
                     {L::Rien(), L::Nombre(0), true},       {L::Rien(), L::Texte(""), true},
                     {L::Rien(), L::Rien(), true},          {L::Null(), L::Null(), false},
                     {L::Null(), L::Nombre(0), false},      {L::Rien(), L::Texte("x"), false}};
  for (const Cas& c : cas) {
    EXPECT_EQ(ValeursEgales(c.a, c.b), c.egal) << c.a.texte << c.a.nombre << " / " << c.b.texte << c.b.nombre;
    EXPECT_EQ(ValeursEgales(c.b, c.a), c.egal);
  }
}

// The list and its count travel together. "a" and "A" are two entries, the second "a" is refused,
// and 3 and "3" are two more, which makes 4.
TEST(Liste, AppendOnlyWhatIsNotAmongTheCountedEntries) {
  std::vector<L> liste;
  std::int32_t n = 0;
  EXPECT_TRUE(AjouterSansDoublon(L::Texte("a"), n, liste));
  EXPECT_EQ(liste.size(), 1u);
  EXPECT_TRUE(AjouterSansDoublon(L::Texte("A"), n, liste));
  EXPECT_FALSE(AjouterSansDoublon(L::Texte("a"), n, liste));
  EXPECT_TRUE(AjouterSansDoublon(L::Nombre(3), n, liste));
  EXPECT_TRUE(AjouterSansDoublon(L::Texte("3"), n, liste));
  EXPECT_EQ(n, 4);
  // The index starts at a value no search returns, which shows that a failed search leaves it as
  // it was. Positions count from 0, so the number 3, added third, is found at 2.
  std::int16_t p = -7;
  EXPECT_TRUE(ChercherDansListe(L::Nombre(3), n, liste, p));
  EXPECT_EQ(p, 2);
  p = -7;
  EXPECT_FALSE(ChercherDansListe(L::Texte("z"), n, liste, p));
  EXPECT_EQ(p, -7);
  // Beyond the count nothing is found; an append cuts the array there.
  std::vector<L> longue = {L::Nombre(1), L::Nombre(2), L::Nombre(9), L::Nombre(8)};
  // With a count of 2, the entries at positions 2 and 3 are leftovers: 9 is not found, and 8 is
  // appended although an 8 stands further on. The result is {1, 2, 8}, with the size brought down
  // to the count.
  std::int32_t compte = 2;
  EXPECT_FALSE(ChercherDansListe(L::Nombre(9), compte, longue, p));
  EXPECT_TRUE(AjouterSansDoublon(L::Nombre(8), compte, longue));
  EXPECT_EQ(compte, 3);
  ASSERT_EQ(longue.size(), 3u);
  EXPECT_EQ(longue[2].nombre, 8);
  EXPECT_FALSE(ChercherDansListe(L::Nombre(1), 0, longue, p));
}

TEST(Outline, ParentsAndExpansion) {
  COutline o;
  DeplierOutline(o);
  EXPECT_EQ(o.ListCount(), 0);
  for (int i = 0; i < 4; ++i) o.AjouterElement("e" + std::to_string(i));
  // The items end at levels 1, 2, 3 and 2.
  ASSERT_TRUE(o.DefinirIndent(1, 2));
  ASSERT_TRUE(o.DefinirIndent(2, 3));
  ASSERT_TRUE(o.DefinirIndent(3, 2));
  // A parent is the nearest earlier item one level up: item 3, at level 2, passes over items 2 and
  // 1 to reach item 0. Indexes outside the list, here 4 and -1, give -1 as a top-level item does.
  const std::pair<std::int16_t, std::int16_t> parents[] = {{3, 0}, {2, 1}, {0, -1}, {1, 0}, {4, -1}, {-1, -1}};
  for (const auto& [i, parent] : parents) EXPECT_EQ(DonnerParentOutline(o, i), parent) << i;
  DeplierOutline(o);
  for (std::int16_t i = 0; i < 4; ++i) EXPECT_TRUE(o.Element(i).deplie) << i;
  // A level-2 item with no level-1 item before it has no parent.
  COutline seul;
  seul.AjouterElement("a");
  seul.Element(0).indent = 2;
  EXPECT_EQ(DonnerParentOutline(seul, 0), -1);
}

TEST(Outline, TheQuestionnaireFillsItWithRefusedLevelsAtOne) {
  zuzevitest::CModule module;
  using zuzevitest::AjouterElement;
  AjouterElement("H", 0, 1);
  AjouterElement("B", 2, 2, zuzevitest::Iterations({"x"}));
  AjouterElement("Q", 1, 4);  // two levels below its parent: refused
  AjouterElement("R", 1, 2);
  AjouterElement("S", 1, 3);
  COutline o;
  // An item left from an earlier filling must go: five questions give five items, not six.
  o.AjouterElement("ancien");
  RemplirOutlineQuestions(NbQuestions, o);
  ASSERT_EQ(o.ListCount(), 5);
  // The refused Q stays at level 1, and R at level 2 then hangs below it, with S below R. Each
  // item's donnee keeps the index of its question.
  const std::int16_t niveaux[] = {1, 2, 1, 2, 3};
  const std::int16_t pictures[] = {0, 2, 1, 1, 1};
  for (std::int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(o.Element(i).indent, niveaux[i]) << i;
    EXPECT_EQ(o.Element(i).picture, pictures[i]) << i;
    EXPECT_EQ(o.Element(i).donnee, i);
    EXPECT_TRUE(o.Element(i).deplie);
  }
  EXPECT_EQ(o.Element(1).texte, "B");
  EXPECT_EQ(DonnerParentOutline(o, 4), 3);
}

TEST(Outline, TheWholeTextOfABoxIsSelected) {
  struct Zone {
    std::string valeur;
    long de = -1, a = -1;
    std::string GetValue() const { return valeur; }
    void SetSelection(long d, long f) { de = d, a = f; }
  };
  Zone vide, pleine{"123"};
  // An empty box receives no SetSelection call, so its bounds keep their -1; "123" is selected
  // from 0 to its length, 3.
  SelectionnerTexte(vide);
  SelectionnerTexte(pleine);
  EXPECT_EQ(vide.de, -1);
  EXPECT_EQ(pleine.de, 0);
  EXPECT_EQ(pleine.a, 3);
}

TEST(Speciales, SemiOpenAndNoAnswerEntries) {
  zuzevitest::CModule module;
  LibelleSemiOuverte = "Autre";
  using zuzevitest::AjouterElement;
  const std::int16_t q = AjouterElement("Q", 1, 1, {{"Un", 1}});
  TabQuestions[static_cast<std::size_t>(q)].EstSemiOuverte = kVrai;
  TabQuestions[static_cast<std::size_t>(q)].EstNonReponse = kVrai;
  std::vector<std::string> libelles = {"Un"};
  std::vector<std::int32_t> codes = {1};
  std::int16_t n = 1;
  // The special entries are appended after the real ones and the count follows: code 1, then -3
  // for the semi-open answer and -1 for no answer.
  AjouterModalitesSpeciales(q, libelles, codes, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1, -3, -1}));
  EXPECT_EQ(libelles[1], LireTexteRessource(12));
  EXPECT_EQ(libelles[2], LireTexteRessource(3));
  // The typed texts of the question in the order of their texts; the
  // placeholder (question 0) and other questions' texts are not among them.
  CheminBaseEnquete = module.Dossier().File("so.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  ASSERT_TRUE(CreerTableSemiOuverte());
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  {
    jet::Recordset rs = base.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
    // The texts go in out of alphabetical order, and the third belongs to another question code,
    // so both the sorting and the filter on the question are put to the test.
    for (const auto& [question, texte] : std::vector<std::pair<std::int32_t, const char*>>{
             {TabQuestions[static_cast<std::size_t>(q)].CodeQuestion, "zèbre"},
             {TabQuestions[static_cast<std::size_t>(q)].CodeQuestion, "abeille"},
             {TabQuestions[static_cast<std::size_t>(q)].CodeQuestion + 1, "autre question"}}) {
      rs.AddNew();
      rs.SetField("CodeQuestion", jet::Value::Long(question));
      rs.SetField("LibelleSO", jet::Value::Text(texte));
      rs.Update();
    }
  }
  std::vector<std::string> l2 = {"Un"};
  std::vector<std::int32_t> c2 = {1};
  std::int16_t n2 = 1;
  // Without the typed texts, one entry with code -3 stands for them all, under the label set in
  // LibelleSemiOuverte.
  LireReponsesSemiOuvertes(q, l2, c2, n2, false, base);
  EXPECT_EQ(n2, 2);
  EXPECT_EQ(l2[1], "Autre");
  EXPECT_EQ(c2[1], -3);
  // The count comes in as 2 and goes out as 5, with the typed texts in the last two places. Their
  // codes are distinct and below -10, which keeps them apart from -1 and -3.
  LireReponsesSemiOuvertes(q, l2, c2, n2, true, base);
  ASSERT_EQ(n2, 5);
  EXPECT_EQ(l2[3], "abeille");
  EXPECT_EQ(l2[4], "zèbre");
  EXPECT_LT(c2[3], -10);
  EXPECT_LT(c2[4], -10);
  EXPECT_NE(c2[3], c2[4]);
}
