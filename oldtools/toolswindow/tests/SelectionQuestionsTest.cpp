// The several-question picker driven as its buttons do: listing modes,
// duplicates, add all, the 255-field limit, the loop checks and cancel.
#include "oldtools/toolswindow/SelectionQuestions.h"

#include <gtest/gtest.h>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

using namespace zuzevi;
using V = platform::jet::Value;

namespace {

// 0 chapter Ch (indent 0), 1 S single (2 responses), 2 loop B (10) { 3 L
// closed 5 slots }, 4 T6 type 6 with 200 slots, 5 O open, 6 N numeric, 7 H
// not stored, 8 M multiple 3 slots, 9 X single (4 responses).
struct CEnqueteSelection {
  zuzevitest::CModule module;
  CEnqueteSelection() {
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    {
      // The writer sits in its own block so that it is destroyed before LireQuestionnaire reads
      // the same file.
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      e.Question(0, 10, "Ch", 0, 0, 0);
      e.Question(1, 20, "S", 1, 1, 1);
      for (int r = 0; r < 2; ++r) e.Reponse(20, r, "s", 200 + r);
      e.Question(2, 30, "B", 2, 1, 1, {{"NbMaxReponse", 10}});
      for (int r = 0; r < 10; ++r) e.Reponse(30, r, "b", 300 + r);
      e.Question(3, 40, "L", 1, 1, 2, {{"NbMaxReponse", 5}, {"EstMultiple", V::Bool(true)}});
      e.Question(4, 50, "T6", 1, 6, 1, {{"NbMaxReponse", 200}});
      e.Question(5, 60, "O", 1, 4, 1);
      e.Question(6, 70, "N", 1, 5, 1);
      e.Question(7, 80, "H", 1, 1, 1);
      e.Question(8, 90, "M", 1, 1, 1, {{"NbMaxReponse", 3}, {"EstMultiple", V::Bool(true)}});
      e.Question(9, 100, "X", 1, 1, 1);
      for (int r = 0; r < 4; ++r) e.Reponse(100, r, "x", 1000 + r);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    // This has to follow the load, which fills TabQuestions. Clearing the flag on H alone is what
    // keeps question 7 out of the lists that ListingModes expects.
    for (std::size_t i = 0; i < TabQuestions.size(); ++i) TabQuestions[i].EstSauvegarde = i == 7 ? kFaux : kVrai;
    // Echange is global and outlives a test, so it is reset here and no earlier test's choice or
    // return value leaks into the next one.
    Echange = EchangeDialogue();
  }
};

std::vector<std::int16_t> Indexes(const CSelectionQuestions& s) {
  std::vector<std::int16_t> r;
  for (const ElementOutline& e : s.Outline()) r.push_back(e.question);
  return r;
}

// The picker's constructor takes no arguments: it gets its settings through Echange, which must
// therefore be filled first. Valider later puts a count in ValeurDialogue, so the flag is set
// again for each opening.
CSelectionQuestions Ouvrir(bool compter, std::int16_t mode) {
  Echange.ValeurDialogue = compter;
  Echange.ModeDialogue = mode;
  return CSelectionQuestions();
}

}  // namespace

TEST(SelectionQuestions, ListingModes) {
  CEnqueteSelection f;
  struct Cas {
    std::int16_t mode;
    std::vector<std::int16_t> listes;
  };
  // H is in none of the lists. Mode 1 keeps S, T6 and X but leaves out the loop and the multiples
  // L and M; mode 3 brings those two back and adds the numeric N; mode 5 matches nothing.
  const Cas cas[] = {{0, {0, 1, 2, 3, 4, 5, 6, 8, 9}}, {4, {0, 1, 2, 3, 4, 5, 6, 8, 9}}, {1, {1, 4, 9}},
                     {2, {5}}, {3, {1, 3, 4, 6, 8, 9}}, {5, {}}};
  for (const Cas& c : cas) EXPECT_EQ(Indexes(Ouvrir(false, c.mode)), c.listes) << c.mode;
  const CSelectionQuestions arbre = Ouvrir(false, 0);
  EXPECT_EQ(arbre.Outline()[0].indent, 1);  // indent 0 is shown at 1
  EXPECT_EQ(arbre.Outline()[3].indent, 2);
  EXPECT_EQ(arbre.Outline()[2].picture, 2);
  // Position 1 in mode 3 is L, which the tree of mode 0 shows at indent 2.
  EXPECT_EQ(Ouvrir(false, 3).Outline()[1].indent, 1);  // flat
}

TEST(SelectionQuestions, AddRemoveAndAddAll) {
  CEnqueteSelection f;
  CSelectionQuestions s = Ouvrir(false, 0);
  // Deplacer takes a position in the outline, not a question index. The two agree up to 6; since H
  // is skipped, position 7 is question 8 and position 8 is question 9.
  s.Deplacer(4);
  s.Deplacer(1);
  s.Deplacer(4);  // a duplicate
  s.Deplacer(0);  // a chapter
  s.Deplacer(2);  // a loop
  // Question 4 was added first, yet the choice comes out in questionnaire order; the duplicate,
  // the chapter and the loop add nothing.
  EXPECT_EQ(s.Choix(), (std::vector<std::int16_t>{1, 4}));
  // Retirer counts within the choice: its position 0 is question 1 here, so 4 remains.
  s.Retirer(0);
  EXPECT_EQ(s.Choix(), std::vector<std::int16_t>{4});
  // Question 4 is already chosen when everything is added, and must still appear once.
  s.ToutAjouter();
  EXPECT_EQ(s.Choix(), (std::vector<std::int16_t>{1, 3, 4, 5, 6, 8, 9}));
  s.ToutRetirer();
  EXPECT_TRUE(s.Choix().empty());
}

TEST(SelectionQuestions, FieldCountCountsEveryClosedKind) {
  CEnqueteSelection f;
  EXPECT_EQ(DonnerNbChampNecessaire(3), 50);   // 5 slots times 10 iterations
  EXPECT_EQ(DonnerNbChampNecessaire(4), 200);  // type 6 gives its slots too
  EXPECT_EQ(DonnerNbChampNecessaire(0), 0);
  // L 50 + T6 200 + O + N + M 3 = 255 accepted; with X, 256 refused.
  CSelectionQuestions s = Ouvrir(true, 0);
  for (const std::size_t p : {3u, 4u, 5u, 6u, 7u}) s.Deplacer(p);
  ASSERT_TRUE(s.Valider());
  EXPECT_EQ(Echange.RetourDialogue, kVrai);
  // The value handed back is the number of questions chosen, 5, and not the 255 fields they take.
  EXPECT_EQ(std::get<std::int32_t>(Echange.ValeurDialogue), 5);
  EXPECT_EQ(Echange.TabSelection, (std::vector<std::int32_t>{3, 4, 5, 6, 8}));
  s.Deplacer(8);
  // The answer is queued before Valider because the message is asked for inside that call. The
  // empty queue checked at the end proves that it was shown.
  nuvtest::Prompter().AnswerMessage(IDOK, FormaterTexteRessource(1850, {{"|1", 256.0}}));
  EXPECT_FALSE(s.Valider());
  // A refusal leaves the choice as it was, X included, so the user can take something out and try
  // again.
  EXPECT_EQ(s.Choix().size(), 6u);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(SelectionQuestions, LoopTransformationChecks) {
  CEnqueteSelection f;
  struct Cas {
    std::vector<std::size_t> positions;
    std::vector<int> textes;  // messages in order
    bool accepte;
    std::int32_t selection;
  };
  // Outline positions: 1 S, 3 L (in a loop), 5 O, 8 X.
  const Cas cas[] = {{{1}, {2198}, false, -1},
                     {{3, 4}, {2199}, false, 0},
                     {{1, 3}, {2199}, false, 0},
                     {{1, 5}, {2200}, false, 1},
                     {{1, 8}, {3003}, true, -1}};
  for (const Cas& c : cas) {
    CSelectionQuestions s = Ouvrir(false, 4);
    for (const std::size_t p : c.positions) s.Deplacer(p);
    for (const int t : c.textes) nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(t));
    // No case expects 99, so a Valider that left the variable alone would fail even where -1 is
    // due.
    std::int32_t selection = 99;
    EXPECT_EQ(s.Valider(&selection), c.accepte) << c.textes[0];
    EXPECT_EQ(selection, c.selection) << c.textes[0];
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
}

TEST(SelectionQuestions, CancelOrFrameLeavesNoOldChoice) {
  CEnqueteSelection f;
  CSelectionQuestions s = Ouvrir(false, 0);
  s.Deplacer(1);
  ASSERT_TRUE(s.Valider());
  // The first picker has left its choice in the shared Echange; cancelling the second must leave
  // neither that one nor its own.
  CSelectionQuestions t = Ouvrir(false, 0);
  t.Deplacer(4);
  t.Annuler();
  EXPECT_EQ(Echange.RetourDialogue, kFaux);
  EXPECT_TRUE(Echange.TabSelection.empty());
}
