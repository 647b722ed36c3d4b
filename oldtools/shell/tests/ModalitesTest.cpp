/*
 * Checks how the answers of a question are gathered, how questions are found by code, label or
 * position, and how a text is cut into pieces. Ajouter fills the global TabQuestions directly,
 * with labels in an ANSI string table and codes in a global memory block, and the functions under
 * test then read that table. The tests that use it begin with a CModule and count on starting from
 * an empty table, since several of them rely on fixed indices from 0. Reading answers can rewrite
 * the table, so the order of calls inside a test matters.
 */
#include "oldtools/shell/Modalites.h"

#include <gtest/gtest.h>

#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "stats/Vectors.h"

using namespace zuzevi;
namespace mem = platform::memory;

namespace {

struct Rep {
  std::string libelle;
  std::int32_t code;
};

// Appends a question to the table as the loader would build it.
std::int16_t Ajouter(std::int32_t code, std::int16_t picture, std::int16_t type, std::vector<Rep> reps,
                     std::int16_t liaison = 0, std::int32_t source = 0, std::string court = {}) {
  // NbQuestions is still the old count here, so the new question takes that index and one spare
  // entry follows it: the first call leaves 2 entries, the second 3. Callers get the index back,
  // which stays valid when a later call resizes the table; a reference might not.
  TabQuestions.resize(static_cast<std::size_t>(NbQuestions + 2));
  QuestionQuestionnaire& q = TabQuestions[NbQuestions];
  q.CodeQuestion = code;
  q.PictureType = picture;
  q.TypeQuestion = type;
  q.TypeLiaison = liaison;
  q.CodeQuestionSource = source;
  q.LibelleCourt = court.empty() ? "Q" + std::to_string(code) : court;
  q.NbModalites = static_cast<std::int16_t>(reps.size());
  stx::STRInitialiserTableau(&q.LibellesModalites);
  q.CodesModalites = mem::GlobalAlloc(mem::GHND, reps.size() * 4);
  void* bloc = mem::GlobalLock(q.CodesModalites);
  // Labels and codes are tied together only by their position, so both must be added in the same
  // order.
  for (std::size_t i = 0; i < reps.size(); ++i) {
    stx::STRAjouterChaine(&q.LibellesModalites, VersAnsi(reps[i].libelle));
    stx::VBRemplirVecteurLong(bloc, static_cast<std::int32_t>(i), reps[i].code);
  }
  mem::GlobalUnlock(q.CodesModalites);
  return NbQuestions++;
}

struct Liste {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t nombre = 0;
};

// EXPECT is used because a fatal assertion cannot return from a function that gives a value. After
// a failure the caller goes on with whatever the lists hold.
Liste Donner(std::int16_t index) {
  Liste l;
  EXPECT_TRUE(DonnerModalites(index, l.libelles, l.codes, l.nombre));
  return l;
}

// The code list can hold a spare entry after the real ones, so it is cut at nombre before any
// comparison.
std::vector<std::int32_t> Codes(const Liste& l) { return {l.codes.begin(), l.codes.begin() + l.nombre}; }

}  // namespace

TEST(Modalites, LinkedQuestionsGiveTheFarthestSourceFirst) {
  zuzevitest::CModule module;
  Ajouter(10, 1, 1, {{"Oui", 1}, {"Non", 2}});
  Ajouter(11, 1, 1, {{"Peut-être", 3}}, 1, 10);
  // Question 12 points to 11 and 11 to 10, so the list is 1 and 2 from question 10, 3 from 11,
  // then 4 from 12 itself.
  const std::int16_t q = Ajouter(12, 1, 1, {{"Autre", 4}}, 1, 11);
  // No question has code 999, so the link is ignored and the question keeps its own answer.
  const std::int16_t orphelin = Ajouter(13, 1, 1, {{"Seul", 5}}, 1, 999);
  const std::int16_t vide = Ajouter(14, 1, 4, {});
  Liste l = Donner(q);
  EXPECT_EQ(Codes(l), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(l.libelles[2], "Peut-être");
  EXPECT_EQ(l.libelles.size(), 5u);  // one spare entry
  EXPECT_EQ(Codes(Donner(orphelin)), (std::vector<std::int32_t>{5}));
  Liste v = Donner(vide);
  EXPECT_EQ(v.nombre, 0);
  EXPECT_EQ(v.libelles.size(), 1u);  // bounds 0 to 0
  std::vector<std::string> l2;
  std::vector<std::int32_t> c2;
  EXPECT_TRUE(LireModalitesQuestion(vide, l2, c2, false));
  EXPECT_EQ(l2.size(), 1u);
  EXPECT_EQ(c2.size(), 1u);
  // The lookups see the same list.
  EXPECT_EQ(DonnerNbModalites(q), 4);
  EXPECT_EQ(DonnerCodeModaliteParPosition(q, 0), 1);
  // Four answers occupy positions 0 to 3. Position 4 is the spare entry and must not be given out
  // as a code.
  EXPECT_EQ(DonnerCodeModaliteParPosition(q, 4), std::nullopt);
  EXPECT_EQ(DonnerCodeModaliteParPosition(q, -1), std::nullopt);
  // Case is ignored for accented letters too: Ê matches ê.
  EXPECT_EQ(ChercherCodeModaliteParLibelle(q, "PEUT-ÊTRE"), 3);
  EXPECT_EQ(ChercherCodeModaliteParLibelle(q, "jamais"), std::nullopt);
}

// Questions 1, 3 and 2 link in a ring. From 3 the walk goes to 2, then 1, and stops because 1
// points back to 3; listed farthest first that is 1, 2, 3. From 1 the walk is 3, then 2, which
// gives 2, 3, 1.
TEST(Modalites, AChainOfLinksThatComesBackGivesEachQuestionOnce) {
  zuzevitest::CModule module;
  const std::int16_t a = Ajouter(1, 1, 1, {{"a", 1}}, 1, 3);
  Ajouter(2, 1, 1, {{"b", 2}}, 1, 1);
  const std::int16_t c = Ajouter(3, 1, 1, {{"c", 3}}, 1, 2);
  const std::int16_t soi = Ajouter(4, 1, 1, {{"d", 4}}, 1, 4);
  EXPECT_EQ(Codes(Donner(c)), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(Codes(Donner(a)), (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(Codes(Donner(soi)), (std::vector<std::int32_t>{4}));
}

TEST(Modalites, EmptyResponsesWithCodeZeroAreDroppedForGood) {
  zuzevitest::CModule module;
  // Only an answer with both an empty label and code 0 is dropped, here positions 0 and 3. An
  // empty label with code 7 stays, and so does "Zéro" with code 0.
  const std::int16_t q = Ajouter(1, 1, 1, {{"", 0}, {"", 7}, {"Zéro", 0}, {"", 0}, {"Fin", 9}});
  std::vector<std::string> l;
  std::vector<std::int32_t> c;
  // This direct read must come before Donner: it still sees five answers plus the spare entry and
  // leaves the table unchanged, while Donner packs the table itself down to three.
  ASSERT_TRUE(LireModalitesQuestion(q, l, c, false));
  EXPECT_EQ(l.size(), 6u);
  EXPECT_EQ(TabQuestions[q].NbModalites, 5);
  Liste d = Donner(q);
  EXPECT_EQ(Codes(d), (std::vector<std::int32_t>{7, 0, 9}));
  EXPECT_EQ(d.libelles[1], "Zéro");
  EXPECT_EQ(TabQuestions[q].NbModalites, 3);
  EXPECT_EQ(stx::STRRenvoyerChaine(&TabQuestions[q].LibellesModalites, 1), VersAnsi("Zéro"));
  EXPECT_EQ(mem::GlobalSize(TabQuestions[q].CodesModalites), 20u);  // the block keeps its size
  // Positions past the kept ones keep what the first copy put there.
  ASSERT_TRUE(LireModalitesQuestion(q, l, c, false));
  EXPECT_EQ(l.size(), 4u);
}

TEST(Modalites, ACodeBlockThatCannotBeLockedShowsText41) {
  zuzevitest::CModule module;
  const std::int16_t q = Ajouter(1, 1, 1, {{"a", 1}});
  mem::GlobalFree(TabQuestions[q].CodesModalites);
  // The handle is cleared after the block is freed, so the lock fails on a null handle and not on
  // a stale one.
  TabQuestions[q].CodesModalites = 0;
  // The answer to the message box has to be ready before the call that shows it.
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(41));
  // Values set beforehand show that a failed read leaves the caller's label list as it was.
  std::vector<std::string> l{"garde"};
  std::vector<std::int32_t> c{5};
  EXPECT_FALSE(LireModalitesQuestion(q, l, c, true));
  EXPECT_EQ(l, std::vector<std::string>{"garde"});
  EXPECT_EQ(nuvtest::Prompter().History().back().type, MB_OK | MB_ICONSTOP);
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(41));
  EXPECT_EQ(DonnerNbModalites(q), 0);
}

TEST(Modalites, AnIndexOutsideTheTableFindsNothing) {
  zuzevitest::CModule module;
  Ajouter(1, 1, 1, {{"a", 1}});
  Liste l;
  std::string erreur;
  // With one question in the table, index 1 is the first one outside. The error text is optional,
  // as the next call without it shows.
  EXPECT_FALSE(DonnerModalites(1, l.libelles, l.codes, l.nombre, &erreur));
  EXPECT_FALSE(erreur.empty());
  EXPECT_FALSE(DonnerModalites(-1, l.libelles, l.codes, l.nombre));
  EXPECT_FALSE(EstQuestionFermee(5));
  EXPECT_EQ(DonnerNbModalites(-3), 0);
}

TEST(Recherche, QuestionsByCodeLabelAndKind) {
  zuzevitest::CModule module;
  Ajouter(7, 1, 1, {}, 0, 0, "Age");
  // Shares code 7 with the question before it; a search by code must stop at the first, index 0.
  Ajouter(7, 1, 5, {}, 0, 0, "Doublon");
  Ajouter(8, 2, 3, {}, 0, 0, "Boucle");
  Ajouter(9, 0, 1, {}, 0, 0, "Titre");
  Ajouter(10, 1, 6, {}, 0, 0, "Note");
  std::int16_t i1 = -5, i2 = -5;
  EXPECT_TRUE(ChercherQuestionParCode(7, i1, i2));
  EXPECT_EQ(i1, 0);
  EXPECT_EQ(i2, 0);
  i1 = i2 = -5;
  EXPECT_FALSE(ChercherQuestionParCode(99, i1, i2));
  EXPECT_EQ(i1, -5);
  std::int16_t index = -5;
  EXPECT_TRUE(ChercherPositionQuestion(8, index));
  EXPECT_EQ(index, 2);
  // Unlike ChercherQuestionParCode, which leaves its outputs alone on failure, this search writes
  // the number of questions as its "not found" position.
  EXPECT_FALSE(ChercherPositionQuestion(99, index));
  EXPECT_EQ(index, NbQuestions);
  EXPECT_TRUE(ChercherQuestionParLibelle("doublon", i1, i2));
  EXPECT_EQ(i1, 1);
  EXPECT_FALSE(ChercherQuestionParLibelle("Doublons", i1, i2));
  struct Case { std::int16_t index; bool fermee; };
  // Picture and type decide together: 1 with 1 or 6 is closed and 1 with 5 is open, while picture
  // 2 counts as closed with type 3 and picture 0 does not even with type 1.
  const Case cases[] = {{-1, false}, {0, true}, {1, false}, {2, true}, {3, false}, {4, true}};
  for (const Case& c : cases) EXPECT_EQ(EstQuestionFermee(c.index), c.fermee) << c.index;
}

TEST(DecouperChaine, PiecesBetweenSeparatorsEmptyOnesDropped) {
  struct Case { const char* texte; const char* sep; std::int16_t nombre; std::vector<std::string> parties; };
  // The list ends with one spare empty string that nombre does not count. A text made only of
  // separators leaves the caller's list untouched, whereas an empty text replaces it with the
  // single spare entry. An empty separator cuts nothing, and separators are matched with their
  // case.
  const Case cases[] = {
      {"un;deux", ";", 2, {"un", "deux", ""}},
      {";un;;deux;", ";", 2, {"un", "deux", ""}},
      {"un", ";", 1, {"un", ""}},
      {"", ";", 0, {""}},
      {";;;", ";", 0, {"avant"}},
      {"a<>b<><>c", "<>", 3, {"a", "b", "c", ""}},
      {"a;b", "", 1, {"a;b", ""}},
      {"Aa;aA", "A", 1, {"a;a", ""}},
  };
  for (const Case& c : cases) {
    std::int16_t nombre = -1;
    std::vector<std::string> parties{"avant"};
    ASSERT_TRUE(DecouperChaine(c.texte, c.sep, nombre, parties));
    EXPECT_EQ(nombre, c.nombre) << c.texte;
    EXPECT_EQ(parties, c.parties) << c.texte;
  }
  std::string beaucoup;
  // 32768 pieces are one more than a 16-bit count can hold (32767), so the call must refuse.
  for (int i = 0; i < 32768; ++i) beaucoup += "x;";
  std::int16_t nombre;
  std::vector<std::string> parties;
  EXPECT_FALSE(DecouperChaine(beaucoup, ";", nombre, parties));
}
