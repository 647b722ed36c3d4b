// The walk of the random interviews: its layout against a plain recursive
// expansion of the questionnaire, the codes and iterations it reads, the
// orders of an interview, the skips of loops, the masks of closed
// questions, the tokens of texts sent out, and the routing's engine.
#include <gtest/gtest.h>

#include <set>

#include "oldtools/saisie/Parcours.h"
#include "oldtools/saisie/Scripts.h"
#include "oldtools/saisie/tests/Fixture.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Textes.h"

using namespace zuzevi;
using namespace zuzevitest;
using V = platform::jet::Value;

namespace {

// The arguments after the label are PictureType, TypeQuestion and Indent. Expanded, the ten
// questions give 18 entries: H1 at 0, Q11 at 1, L12 from 2 to 10, H2 with its two descendants from
// 11 to 13, and L3 from 14 to 17.
void Arbre(CEnqueteEcrite& e) {
  e.Question(0, 100, "H1", 0, 0, 1);
  e.Question(1, 101, "Q11", 1, 1, 2);
  e.Reponse(101, 0, "Un", 1);
  e.Reponse(101, 1, "Deux", 2);
  e.Reponse(101, 2, "Trois", 3);
  e.Question(2, 102, "L12", 2, 4, 2, {{"NbMaxReponse", 3}});
  e.Question(3, 103, "Q121", 1, 5, 3);
  e.Question(4, 104, "Q122", 1, 1, 3);
  e.Reponse(104, 0, "A", 41);
  // EstArret at -1 makes this heading a stop, so its expected state is 0 where H1 gets 2.
  e.Question(5, 200, "H2", 0, 0, 1, {{"EstArret", -1}});
  // Hidden itself, it also hides its child Q211, since visibility is handed down the tree.
  e.Question(6, 201, "Q21", 1, 1, 2, {{"EstVisible", 0}});
  e.Question(7, 202, "Q211", 1, 4, 3);
  e.Question(8, 300, "L3", 2, 1, 1, {{"NbMaxReponse", 2}});
  e.Reponse(300, 0, "X", 31);
  e.Reponse(300, 1, "Y", 32);
  e.Question(9, 301, "Q31", 1, 5, 2);
}

// One expected entry. q is a rank in TabQuestions, while parent is a position in the walk, -1 at
// the top level; suivantes counts the descendants of this one iteration.
struct Attendue {
  std::int16_t q;
  std::int32_t parent;
  std::int32_t suivantes;
  std::int16_t etat;
  bool affichee;
};

// The oracle: each item followed by its subtree, a loop's as many times as
// it iterates, straight from the question table.
std::int32_t Developper(std::int16_t debut, std::int16_t fin, std::int32_t parent, bool affichee,
                        std::vector<Attendue>& out) {
  const std::size_t avant = out.size();
  std::int16_t i = debut;
  while (i < fin) {
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(i)];
    // j ends up on the first question that is not deeper than i, so i + 1 to j is the subtree; it
    // is empty when the next question has the same Indent.
    std::int16_t j = i + 1;
    while (j < fin && TabQuestions[static_cast<std::size_t>(j)].Indent > q.Indent) ++j;
    const bool vue = affichee && q.EstVisible == -1;
    int fois = q.PictureType == 2 ? q.NbMaxReponse : 1;
    // A loop over responses cannot iterate more often than it has responses, whatever NbMaxReponse
    // allows.
    if (q.PictureType == 2 && q.TypeQuestion == 1) fois = std::min<int>(fois, q.NbModalites);
    for (int k = 0; k < fois; ++k) {
      // 0 is an entry still to be asked. Headings that are no stop and loops over responses get 2,
      // as nothing is asked there; later iterations of loop types 3 and 4 get 3, because the first
      // entry's answer settles them all.
      std::int16_t etat = 0;
      if (q.PictureType == 0 && q.EstArret != -1) etat = 2;
      if (q.PictureType == 2 && q.TypeQuestion == 1) etat = 2;
      if (q.PictureType == 2 && (q.TypeQuestion == 3 || q.TypeQuestion == 4) && k > 0) etat = 3;
      const auto moi = static_cast<std::int32_t>(out.size());
      // The first entry of a type 4 loop is expected unshown, yet its children receive vue and so
      // stay shown.
      out.push_back(
          {i, parent, 0, etat, vue && !(q.PictureType == 2 && q.TypeQuestion == 4 && k == 0)});
      // The recursion grows the vector and may move it. C++17 evaluates the right side of an
      // assignment first, so the element is looked up by index afterwards; a reference taken
      // before the call could dangle.
      out[static_cast<std::size_t>(moi)].suivantes =
          Developper(static_cast<std::int16_t>(i + 1), j, moi, vue, out);
    }
    i = j;
  }
  return static_cast<std::int32_t>(out.size() - avant);
}

}  // namespace

TEST(Parcours, TheWalkIsTheQuestionnaireExpandedLoopByLoop) {
  CQuestionnaireTest f(Arbre);
  InitialiserParcours(false);
  std::vector<Attendue> attendu;
  Developper(0, NbQuestions, -1, true, attendu);
  // An assertion that stops the test, since the loop below indexes both vectors by the same
  // position.
  ASSERT_EQ(NbEntreesParcours, static_cast<std::int32_t>(attendu.size()));
  EXPECT_GE(Parcours.size(), attendu.size() + 1);  // one spare entry
  for (std::size_t p = 0; p < attendu.size(); ++p) {
    const EntreeParcours& e = Parcours[p];
    EXPECT_EQ(e.IndiceQuestion, attendu[p].q) << p;
    EXPECT_EQ(e.EntreeParent, attendu[p].parent) << p;
    EXPECT_EQ(e.NbSuivantes, attendu[p].suivantes) << p;
    EXPECT_EQ(e.Etat, attendu[p].etat) << p;
    EXPECT_EQ(e.EstAffichee == -1, attendu[p].affichee) << p;
  }
  // The counter loop: 3 iterations of the loop entry and its two children.
  const std::int32_t boucle = ChercherEntreeParCode(102, 1, -1);
  ASSERT_EQ(boucle, 2);
  // Two, not eight: an entry counts the descendants of its own iteration and not the iterations
  // that follow it.
  EXPECT_EQ(Parcours[2].NbSuivantes, 2);
  std::int32_t cible = -1;
  EXPECT_TRUE(DonnerIteration(boucle, 2, cible));
  // Iterations are numbered from 0 and lie NbSuivantes + 1 entries apart, so number 2 is at 2 + 2
  // * 3 = 8. Number 3 would be a fourth and is refused.
  EXPECT_EQ(cible, boucle + 6);
  EXPECT_FALSE(DonnerIteration(boucle, 3, cible));
  // The loop over responses carries its codes.
  const std::int32_t l3 = ChercherEntreeParCode(300, 1, -1);
  EXPECT_EQ(Parcours[static_cast<std::size_t>(l3)].Reponse, "31");
  EXPECT_EQ(Parcours[static_cast<std::size_t>(l3 + 2)].Reponse, "32");
  // With 1 as second argument the search from -1 gives the first entry of the code, with 0 the
  // last one.
  EXPECT_EQ(ChercherEntreeParCode(300, 0, -1), l3 + 2);
  EXPECT_EQ(ChercherEntreeParCode(999, 1, -1), -1);
  // This count takes a question's rank and ignores iterations: H1 has 4 deeper questions below it,
  // although its walk entry has 10 descendants.
  EXPECT_EQ(DonnerNbDescendants(0), 4);
  EXPECT_EQ(DonnerNbDescendants(9), 0);
}

TEST(Parcours, CodesIterationsAndOrders) {
  CQuestionnaireTest f(Arbre);
  struct Cas {
    const char* texte;
    std::vector<std::int32_t> codes;
  };
  // A blank text gives the single code -1, but a text with only unreadable pieces gives an empty
  // list. Halves round to the even number, so 2.5 gives 2 and 3.5 gives 4, and 1e99, too large for
  // a code, is dropped.
  for (const Cas& c : std::vector<Cas>{{"   ", {-1}},
                                       {"", {-1}},
                                       {"3;;x;5", {3, 5}},
                                       {"x", {}},
                                       {"2.5;3.5;-7", {2, 4, -7}},
                                       {"1e99;4", {4}}})
    EXPECT_EQ(DecouperCodes(c.texte), c.codes) << c.texte;
  InitialiserParcours(false);
  // Iterations answered "1;", "2" and nothing.
  for (std::int32_t k = 0; k < 3; ++k) {
    // L12's three iterations start at 2, 5 and 8, three entries apart.
    Parcours[static_cast<std::size_t>(2 + 3 * k)].Etat = k < 2 ? 4 : 0;
    Parcours[static_cast<std::size_t>(2 + 3 * k)].Reponse = k == 0 ? "1;" : k == 1 ? "2" : "";
  }
  // Asked from the second iteration, it still gathers all of them in walk order, adds the ";"
  // missing after "2" and leaves out the unanswered one.
  EXPECT_EQ(DonnerReponsesQuestion(5), "1;2;");
  std::vector<std::int32_t> v{10, 20, 30, 40, 50};
  GraineInterview = 0;
  // With a seed of 0 the order stays as it was.
  MelangerOrdre(2, v, 5);
  EXPECT_EQ(v, (std::vector<std::int32_t>{10, 20, 30, 40, 50}));
  GraineInterview = 7;
  MelangerOrdre(2, v, 5);
  // Order 2 rotates: the list starts two places further on, and 7 modulo 5 is 2.
  EXPECT_EQ(v, (std::vector<std::int32_t>{30, 40, 50, 10, 20}));
  std::set<std::vector<std::int32_t>> ordres;
  for (std::int32_t graine : {1, 1, 2, 3, 4, 5}) {
    std::vector<std::int32_t> w{1, 2, 3, 4, 5, 6};
    GraineInterview = graine;
    MelangerOrdre(1, w, 6);
    // Sorting a copy shows that the shuffle neither lost nor repeated a value.
    std::vector<std::int32_t> trie = w;
    std::sort(trie.begin(), trie.end());
    EXPECT_EQ(trie, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    ordres.insert(w);
  }
  EXPECT_GE(ordres.size(), 4u);  // one seed, one order; seeds differ
  std::vector<std::int32_t> w{1, 2, 3};
  // An order kind it does not know leaves the list alone, even though the seed is still 5 here.
  MelangerOrdre(9, w, 3);
  EXPECT_EQ(w, (std::vector<std::int32_t>{1, 2, 3}));
}

// ---- Skips of loops ----------------------------------------------------------

namespace {

// Three kinds of loop, then a plain question. The walk has 30 entries: Nombre from 0 to 14, Choix
// from 15 to 20, Tant from 21 to 28 and Apres at 29. N2 has EstQuota set, which gives it state 6
// instead of 1 when it is skipped.
void Boucles(CEnqueteEcrite& e) {
  e.Question(0, 10, "Nombre", 2, 4, 1, {{"NbMaxReponse", 5}});
  e.Question(1, 11, "N1", 1, 5, 2);
  e.Question(2, 12, "N2", 1, 5, 2, {{"EstQuota", -1}});
  e.Question(3, 20, "Choix", 2, 3, 1, {{"NbMaxReponse", 3}});
  e.Reponse(20, 0, "Deux", 2);
  e.Reponse(20, 1, "Sept", 7);
  e.Question(4, 21, "C1", 1, 5, 2);
  e.Question(5, 30, "Tant", 2, 2, 1, {{"NbMaxReponse", 4}});
  e.Reponse(30, 0, "a", 1);
  e.Reponse(30, 1, "b", 2);
  e.Question(6, 31, "T1", 1, 5, 2);
  e.Question(7, 40, "Apres", 1, 5, 1);
}

}  // namespace

TEST(Parcours, LoopAnswersSwitchTheirIterations) {
  CQuestionnaireTest f(Boucles);
  InitialiserParcours(false);
  // Counter loop: entries 0..14, iterations at 0, 3, 6, 9, 12.
  EnregistrerReponse(0, "2", true);
  // Fifteen one-digit states and their spaces take 29 characters. The loop entries of the dropped
  // iterations keep state 3 and only their children are skipped.
  EXPECT_EQ(Etats().substr(0, 29), "4 0 0 3 0 0 3 1 6 3 1 6 3 1 6");
  // The count given at entry 0 is not kept there as such: each iteration in use holds its own
  // number, so entry 0 reads "1" and entry 3 reads "2".
  for (std::int32_t k = 0; k < 5; ++k)
    EXPECT_EQ(Parcours[static_cast<std::size_t>(3 * k)].Reponse, k < 2 ? std::to_string(k + 1) : "")
        << k;
  // SauteePar names the loop entry of the child's own iteration, not the entry where the answer
  // was given.
  EXPECT_EQ(Parcours[7].SauteePar, 6);
  EXPECT_EQ(Parcours[14].SauteePar, 12);
  EnregistrerReponse(0, "4", true);
  // A larger count first brings back iterations three and four; only the fifth stays skipped.
  EXPECT_EQ(Etats().substr(0, 29), "4 0 0 3 0 0 3 0 0 3 0 0 3 1 6");
  // Loop over chosen responses, answered 7 then 2: entries 15..20.
  EnregistrerReponse(15, "7;2;", true);
  // The iterations follow the order of the answer, not that of the response list. With two codes
  // for three iterations the last one stays empty and its child at 20 is skipped.
  EXPECT_EQ(Parcours[15].Reponse, "7");
  EXPECT_EQ(Parcours[17].Reponse, "2");
  EXPECT_EQ(Parcours[19].Reponse, "");
  EXPECT_EQ(Etats().substr(30, 11), "4 0 3 0 3 1");
  // Repeat while answered: entries 21..28, the third iteration (25) unanswered.
  EnregistrerReponse(21, "1;", true);
  EnregistrerReponse(23, "2;", true);
  EnregistrerReponse(25, "", true);
  // The empty answer at 25 skips its own child at 26 and the whole next iteration, including loop
  // entry 27, which in this loop type is asked in its turn and so has no state 3.
  for (std::int32_t p = 26; p <= 28; ++p) {
    EXPECT_EQ(Parcours[static_cast<std::size_t>(p)].Etat, 1) << p;
    EXPECT_EQ(Parcours[static_cast<std::size_t>(p)].SauteePar, 25) << p;
  }
  EXPECT_EQ(Parcours[29].Etat, 0);  // the question after the loop
  // A changed answer brings the iterations back.
  EnregistrerReponse(25, "1;", true);
  EXPECT_EQ(Parcours[27].Etat, 0);
  // Blocks: states 2 and 3 stay, an answer stays with its skipped entry.
  Parcours[1].Etat = 4;
  Parcours[1].Reponse = "12";
  // 40 lies beyond the 30 entries and only marks who did the skipping; RetablirEntrees below finds
  // the entries again by the same mark.
  SauterBloc(40, 0, -1);
  EXPECT_EQ(Parcours[0].Etat, 1);
  EXPECT_EQ(Parcours[1].Etat, 1);
  EXPECT_EQ(Parcours[1].Reponse, "12");
  EXPECT_EQ(Parcours[2].Etat, 6);
  EXPECT_EQ(Parcours[3].Etat, 3);
  // A skipped entry keeps what it had; a loop entry still propagates.
  EnregistrerReponse(0, "1", true);
  EXPECT_EQ(Parcours[0].Reponse, "1");
  EXPECT_EQ(Parcours[0].Etat, 1);
  // Entry 3 held "2" since the count of 4; with a count of 1 it is emptied, although entry 0 is
  // itself skipped.
  EXPECT_EQ(Parcours[3].Reponse, "");
  RetablirEntrees(40, -1);
  // Brought back, the entry is to be asked again: its state is 0, not the 4 it had before the
  // skip.
  EXPECT_EQ(Parcours[1].Etat, 0);
}

// ---- Masks -------------------------------------------------------------------

namespace {

// B2 offers what was answered in A, B3 what was not, and C takes over the list of B2. The response
// 99 is B2's and B3's own and does not depend on A.
void Liens(CEnqueteEcrite& e) {
  e.Question(0, 1, "A", 1, 1, 1, {{"EstMultiple", -1}, {"NbMaxReponse", 6}});
  for (int c = 1; c <= 6; ++c) e.Reponse(1, c, std::to_string(c).c_str(), c);
  e.Question(1, 2, "B2", 1, 1, 1, {{"TypeLiaison", 2}, {"CodeQuestionSource", 1}});
  e.Reponse(2, 0, "Autre", 99);
  e.Question(2, 3, "B3", 1, 1, 1, {{"TypeLiaison", 3}, {"CodeQuestionSource", 1}});
  e.Reponse(3, 0, "Autre", 99);
  e.Question(3, 4, "C", 1, 1, 1, {{"TypeLiaison", 1}, {"CodeQuestionSource", 2}});
  e.Question(4, 5, "Filtree", 1, 1, 1);
  for (int c = 1; c <= 4; ++c) e.Reponse(5, c, ("F" + std::to_string(c)).c_str(), c);
  // Two lists to hide when A was answered 3, one whose departure is never asked.
  e.Ligne("Filtre", {{"TypeFiltre", 4},
                     {"CodeQuestionDepart", 1},
                     {"CodeQuestionArrivee", 5},
                     {"TypeCondition", 12},
                     {"ModalitesFiltres", "3"},
                     {"ModalitesNePasPoser", "1"}});
  // Condition 10 holds whatever the answer, so 2 is hidden in all cases; 9 matches no response of
  // the question and has no effect.
  e.Ligne("Filtre", {{"TypeFiltre", 4},
                     {"CodeQuestionDepart", 1},
                     {"CodeQuestionArrivee", 5},
                     {"TypeCondition", 10},
                     {"ModalitesNePasPoser", "2;9"}});
  e.Ligne("Filtre", {{"TypeFiltre", 4},
                     {"CodeQuestionDepart", 77},
                     {"CodeQuestionArrivee", 5},
                     {"TypeCondition", 10},
                     {"ModalitesNePasPoser", "4"}});
}

// Lists the codes still offered at a walk position, each followed by a space. The responses are
// fetched by question rank, but the mask needs the position, because it depends on answers in the
// walk.
std::string Montrees(std::int32_t position) {
  std::vector<std::string> l;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  DonnerModalites(Parcours[static_cast<std::size_t>(position)].IndiceQuestion, l, codes, n);
  // The count comes back in n; codes is cut to it so that codes and mask run in step.
  codes.resize(static_cast<std::size_t>(n));
  std::vector<bool> masque(codes.size(), false);
  MasquerModalites(position, codes, masque);
  std::string s;
  for (std::size_t k = 0; k < codes.size(); ++k)
    if (!masque[k]) s += std::to_string(codes[k]) + " ";
  return s;
}

}  // namespace

TEST(Masques, LinksAndFiltersHideWhatDataEntryWouldNotOffer) {
  CQuestionnaireTest f(Liens);
  InitialiserParcours(false);
  struct Cas {
    const char* reponseA;
    const char* b2;
    const char* b3;
    const char* c;
    const char* filtree;
  };
  // With no loop, positions equal ranks. For "3;5;" B2 keeps 3 and 5, B3 keeps 1, 2, 4 and 6, and
  // the filtered question loses 1 to the first filter and 2 to the second, leaving 3 and 4.
  for (const Cas& c : std::vector<Cas>{{"3;5;", "3 5 99 ", "1 2 4 6 99 ", "3 5 99 ", "3 4 "},
                                       {"", "99 ", "1 2 3 4 5 6 99 ", "99 ", "1 3 4 "},
                                       {"1;", "1 99 ", "2 3 4 5 6 99 ", "1 99 ", "1 3 4 "}}) {
    Parcours[0].Reponse = c.reponseA;
    Parcours[0].Etat = 4;
    EXPECT_EQ(Montrees(1), c.b2) << c.reponseA;
    EXPECT_EQ(Montrees(2), c.b3) << c.reponseA;
    EXPECT_EQ(Montrees(3), c.c) << c.reponseA;  // what A hides in B2 is hidden in C
    EXPECT_EQ(Montrees(4), c.filtree) << c.reponseA;
  }
  EXPECT_TRUE(EstLieeA(3, 1));
  // The link is followed through B2 up to A, but only in that direction, as the last check shows.
  EXPECT_TRUE(EstLieeA(3, 0));
  EXPECT_FALSE(EstLieeA(4, 0));
  EXPECT_FALSE(EstLieeA(0, 3));
}

// ---- Tokens ------------------------------------------------------------------

namespace {

void Jetons(CEnqueteEcrite& e) {
  e.Question(0, 1, "AGE", 1, 5, 1);
  e.Question(1, 2, "MARQUE", 1, 1, 1);
  e.Reponse(2, 0, "Arabica", 7);
  e.Question(2, 3, "NOM", 1, 4, 1);
  e.Question(3, 4, "PLUSTARD", 1, 5, 1);
  e.Question(4, 5, "DATE", 1, 4, 1);
}

}  // namespace

TEST(Jetons, TokensTakeTheAnswersAndTheClock) {
  CQuestionnaireTest f(Jetons);
  InitialiserParcours(false);
  Parcours[0].Reponse = "42";
  Parcours[1].Reponse = "7;";
  // The question marks are escaped because some of these texts hold sequences such as two marks
  // before "/" or "!", which are trigraphs in older C++ dialects.
  Parcours[2].Reponse = "O'Brien \?\?AGE\?\?";
  Parcours[3].Reponse = "-999999.99";
  Parcours[4].Reponse = "la question";
  // 2026-12-18 14:05 local time.
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0; tm_isdst at -1 lets mktime work out summer time
  // itself.
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 18;
  tm.tm_hour = 14;
  tm.tm_min = 5;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // A fixed clock makes the time tokens predictable; the fixture's destructor takes it away again.
  HorlogeJetons = [t] { return t; };
  struct Cas {
    const char* texte;
    std::int32_t position;
    const char* attendu;
  };
  // Names match in any case. An unknown name stays in the text, and in that example the time token
  // after it stays too, though it is replaced elsewhere; a token left open is also kept.
  for (const Cas& c : std::vector<Cas>{
           {"age \?\?AGE\?\? ans", 2, "age 42 ans"},
           {"\?\?age\?\?/\?\?AGE\?\?", 0, "42/42"},
           {"\?\?MARQUE\?\?", 2, "Arabica"},
           {"\?\?NOM\?\?!", 4, "O'Brien \?\?AGE\?\?!"},  // a value is never read again
           {"\?\?PLUSTARD\?\?", 0, ""},                  // the missing number gives nothing
           {"\?\?INCONNU\?\? \?\?heure\?\?", 2, "\?\?INCONNU\?\? \?\?heure\?\?"},
           {"ouvert \?\?AGE", 2, "ouvert \?\?AGE"},
           {"\?\?heure\?\? \?\?Time\?\?", 2, "14:05 14:05"},
           {"\?\?NomEnqueteur\?\?|\?\?CALLINFO\?\?|", 2, " ||"},
           {"\?\?DATE\?\?", 2, "la question"},  // a question of that name first
       }) {
    std::string s = c.texte;
    SubstituerJetons(s, c.position);
    EXPECT_EQ(s, c.attendu) << c.texte;
  }
  // The long date, in any case of the name, once no question holds it.
  TabQuestions[4].LibelleCourt = "AUTRE";
  for (const char* nom : {"\?\?date\?\?", "\?\?Date\?\?", "\?\?DATE\?\?"}) {
    std::string s = nom;
    SubstituerJetons(s, 0);
    EXPECT_EQ(s, "vendredi 18 décembre 2026") << nom;
  }
  // In a statement every answer becomes a bound value, quotes and all.
  std::vector<std::string> valeurs;
  // The quotes around the token go with it, since a quoted ? would be a literal and not a
  // parameter. Values are collected in the order of their tokens.
  EXPECT_EQ(SubstituerJetonsRequete("SELECT x FROM t WHERE n = '\?\?NOM\?\?' AND a = \?\?AGE\?\?;",
                                    2, valeurs),
            "SELECT x FROM t WHERE n = ? AND a = ?;");
  EXPECT_EQ(valeurs, (std::vector<std::string>{"O'Brien \?\?AGE\?\?", "42"}));
}

// ---- The routing's engine ------------------------------------------------------

namespace {

void Routage(CEnqueteEcrite& e) {
  e.Question(0, 1, "Boit", 1, 1, 1);
  e.Reponse(1, 0, "Oui", 1);
  e.Reponse(1, 1, "Non", 2);
  e.Question(1, 2, "Combien", 1, 5, 1);
  e.Question(2, 3, "Marque", 1, 1, 1);
  e.Reponse(3, 0, "M", 1);
  e.Question(3, 4, "Fin", 1, 5, 1);
  e.Question(4, 5, "Bonus", 1, 5, 1);
  // Non-drinkers go to the end question; a big number hides "Bonus".
  e.Ligne("Filtre", {{"TypeFiltre", 0},
                     {"CodeQuestionDepart", 1},
                     {"CodeQuestionArrivee", 4},
                     {"TypeCondition", 12},
                     {"ModalitesFiltres", "2"}});
  // Condition 19 compares numbers: 12 exceeds 10 and skips Bonus, 3 does not.
  e.Ligne("Filtre", {{"TypeFiltre", 1},
                     {"CodeQuestionDepart", 2},
                     {"CodeQuestionArrivee", 5},
                     {"TypeCondition", 19},
                     {"ModalitesFiltres", "10"}});
}

}  // namespace

TEST(Routage, GoToAndSkipFollowTheAnswersAndNothingRunsWithRoutingOff) {
  CQuestionnaireTest f(Routage);
  // The labels of the stored lists became codes.
  EXPECT_EQ(TabFiltres[0].ModalitesFiltres, "2;");
  EXPECT_EQ(TabFiltres[1].ModalitesFiltres, "10");
  struct Cas {
    bool actif;
    const char* boit;
    const char* combien;
    std::vector<std::int32_t> arrets;
  };
  // "2;" jumps from 0 to 3, so the answer for Combien is never used. The last case has answers
  // that would set off both rules, but with routing off all five questions are stops.
  for (const Cas& c : std::vector<Cas>{{true, "2;", "", {0, 3, 4}},
                                       {true, "1;", "3", {0, 1, 2, 3, 4}},
                                       {true, "1;", "12", {0, 1, 2, 3}},
                                       {false, "2;", "12", {0, 1, 2, 3, 4}}}) {
    EstFiltrageActif = c.actif ? -1 : 0;
    InitialiserParcours(true);
    PositionCourante = -1;
    std::vector<std::int32_t> arrets;
    // Nothing here calls IntegrerFiltres: recording and advancing are enough for the rules to act.
    // The walk is over when the position equals NbEntreesParcours.
    for (AvancerQuestion(); PositionCourante < NbEntreesParcours; AvancerQuestion()) {
      arrets.push_back(PositionCourante);
      EnregistrerReponse(PositionCourante,
                         PositionCourante == 0   ? c.boit
                         : PositionCourante == 1 ? c.combien
                                                 : "1",
                         true);
    }
    EXPECT_EQ(arrets, c.arrets) << c.boit << " " << c.combien;
  }
  // Answered again, the go-to's skip is undone before it routes anew.
  EstFiltrageActif = -1;
  InitialiserParcours(true);
  EnregistrerReponse(0, "2;", true);
  IntegrerFiltres(0, true);
  EXPECT_EQ(Etats(), "4 1 1 0 0");
  EnregistrerReponse(0, "1;", true);
  IntegrerFiltres(0, true);
  EXPECT_EQ(Etats(), "4 0 0 0 0");
}

TEST(Routage, ConditionKindsReadTheAnswerAsTheInterviewEngineDoes) {
  CQuestionnaireTest f(Routage);
  InitialiserParcours(false);
  TabFiltres.resize(3);
  NbFiltres = 1;
  struct Cas {
    std::int16_t genre;
    const char* liste;
    std::int32_t entree;
    const char* reponse;
    std::int16_t etat;
    bool vrai;
  };
  // Kind 10 holds even without an answer, and 26 only without one. 13 is the reverse of 12, and 24
  // of 23, whose range "1@5" includes its upper bound. The code -2 in a list matches an unanswered
  // entry.
  for (const Cas& c : std::vector<Cas>{
           {10, "", 0, "", 0, true},
           {26, "", 0, "", 0, true},
           {26, "", 0, "1;", 4, false},
           {12, "1;2;", 0, "2;", 4, true},
           {13, "1;2;", 0, "2;", 4, false},
           {12, "-2;", 0, "", 0, true},
           {14, "1;2;", 0, "2;", 4, false},
           {15, "1;2;", 0, "1;", 4, true},
           {16, "1;", 0, "1;", 4, true},
           {0, "2;", 0, "2;", 4, true},
           {1, "2;", 0, "2;", 4, false},
           {19, "10", 1, "12", 4, true},
           {19, "10", 1, "", 4, false},
           {23, "1@5", 1, "5", 4, true},
           {24, "1@5", 1, "5", 4, false},
           {25, "", 1, "", 4, true},
           {2, "10", 1, "10", 4, false},  // numeric old kind 2: >
       }) {
    // A fresh filter keeps the fields of one case from reaching the next.
    TabFiltres[0] = FiltreQuestionnaire{};
    TabFiltres[0].TypeCondition = c.genre;
    TabFiltres[0].ModalitesFiltres = c.liste;
    Parcours[static_cast<std::size_t>(c.entree)].Reponse = c.reponse;
    Parcours[static_cast<std::size_t>(c.entree)].Etat = c.etat;
    EXPECT_EQ(EvaluerCondition(c.entree, 0), c.vrai)
        << c.genre << " " << c.liste << " " << c.reponse;
  }
}

TEST(Routage, ScriptConditionsRunInTheScriptLanguageOverTheWalk) {
  CQuestionnaireTest f([](CEnqueteEcrite& e) {
    Routage(e);
    // Added after the two rules of Routage, this one has index 2. It skips Marque, at position 2,
    // when Combien is at least 3 and Boit includes 1; an empty Combien does not satisfy it.
    e.Ligne("Filtre", {{"TypeFiltre", 1},
                       {"CodeQuestionDepart", 2},
                       {"CodeQuestionArrivee", 3},
                       {"TypeCondition", 11},
                       {"Condition", "$$Combien$$ >= 3 And ??Boit?? Has {1}"}});
  });
  ASSERT_EQ(NbFiltres, 3);
  EstFiltrageActif = -1;
  InstallerEvaluateurScripts();
  struct Cas {
    const char* boit;
    const char* combien;
    const char* etats;
  };
  for (const Cas& c : std::vector<Cas>{
           {"1;", "5", "4 4 1 0 0"}, {"1;", "2", "4 4 0 0 0"}, {"1;", "", "4 4 0 0 0"}}) {
    InitialiserParcours(false);
    EnregistrerReponse(0, c.boit, true);
    EnregistrerReponse(1, c.combien, true);
    IntegrerFiltres(1, true);
    EXPECT_EQ(Etats(), c.etats) << c.combien;
  }
  // A script that does not compile does not hold, and says so.
  TabFiltres[2].Condition = "$$Combien$$ >=";
  InitialiserParcours(false);
  EnregistrerReponse(1, "5", true);
  IntegrerFiltres(1, true);
  EXPECT_EQ(Etats(), "0 4 0 0 0");
  EXPECT_NE(MessageMoteur.find("script"), std::string::npos);
  // The evaluator is set outside the state that the fixture resets, so it has to be removed here.
  nuvsai::NUVDefinirEvaluateurScript(nullptr);
}

TEST(Parcours, AWalkPast32767EntriesDoesNotWrap) {
  // 300 iterations of a loop entry and 120 children, plus the last question, make 36301 entries,
  // more than a 16-bit position can hold. The response tables are not needed and are left out.
  CQuestionnaireTest f(
      [](CEnqueteEcrite& e) {
        e.Question(0, 1, "Fois", 2, 4, 1, {{"NbMaxReponse", 300}});
        for (int k = 0; k < 120; ++k)
          e.Question(k + 1, 10 + k, ("S" + std::to_string(k)).c_str(), 1, 5, 2);
        e.Question(121, 2, "Fin", 1, 5, 1);
      },
      false);
  InitialiserParcours(false);
  ASSERT_EQ(NbEntreesParcours, 300 * 121 + 1);
  std::int32_t cible = 0;
  ASSERT_TRUE(DonnerIteration(0, 299, cible));
  // Iteration 299 begins at 299 * 121 = 36179, itself already past 32767.
  EXPECT_EQ(cible, 299 * 121);
  EXPECT_EQ(Parcours[static_cast<std::size_t>(cible)].NbSuivantes, 120);
  EXPECT_EQ(ChercherEntreeParCode(2, 1, -1), 300 * 121);
  EnregistrerReponse(0, "300", true);
  EXPECT_EQ(Parcours[static_cast<std::size_t>(cible)].Reponse, "300");
  EXPECT_EQ(Parcours[static_cast<std::size_t>(cible + 120)].Etat, 0);
  // The walk reaches the question after the loop, then its end.
  PositionCourante = cible + 120;
  AvancerQuestion();
  EXPECT_EQ(PositionCourante, 300 * 121);
  AvancerQuestion();
  EXPECT_EQ(PositionCourante, NbEntreesParcours);
}

// The walk is Q at 0, then a loop entry and its Note for each of 31, 32 and 33, so the Notes are
// at 2, 4 and 6. Answer 2 hides 32 and 33, which leaves only the Note at 2.
TEST(Masques, AHiddenResponseSkipsItsLoopIteration) {
  CQuestionnaireTest f([](CEnqueteEcrite& e) {
    e.Question(0, 1, "Q", 1, 1, 1);
    e.Reponse(1, 0, "Oui", 1);
    e.Reponse(1, 1, "Non", 2);
    e.Question(1, 30, "L", 2, 1, 1, {{"NbMaxReponse", 3}});
    for (int c : {31, 32, 33}) e.Reponse(30, c, ("M" + std::to_string(c)).c_str(), c);
    e.Question(2, 40, "Note", 1, 5, 2);
    e.Ligne("Filtre", {{"TypeFiltre", 4},
                       {"CodeQuestionDepart", 1},
                       {"CodeQuestionArrivee", 30},
                       {"TypeCondition", 12},
                       {"ModalitesFiltres", "2"},
                       {"ModalitesNePasPoser", "32;33"}});
  });
  struct Cas {
    const char* q;
    std::vector<std::int32_t> arrets;
  };
  for (const Cas& c : std::vector<Cas>{{"1;", {0, 2, 4, 6}}, {"2;", {0, 2}}}) {
    EstFiltrageActif = -1;
    InitialiserParcours(false);
    PositionCourante = -1;
    std::vector<std::int32_t> arrets;
    for (AvancerQuestion(); PositionCourante < NbEntreesParcours; AvancerQuestion()) {
      arrets.push_back(PositionCourante);
      EnregistrerReponse(PositionCourante, PositionCourante == 0 ? c.q : "5", true);
    }
    EXPECT_EQ(arrets, c.arrets) << c.q;
  }
  // Answered again, the iterations come back; what was answered is passed.
  EnregistrerReponse(0, "1;", true);
  PositionCourante = 0;
  AvancerQuestion();
  EXPECT_EQ(Parcours[3].Etat, 2);
  EXPECT_EQ(PositionCourante, 4);
}
