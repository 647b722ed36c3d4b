/*
 * Checks the orders an interview gives its items and responses, the messages it posts to a debug
 * window, the filling of captions, and the walk from screen to screen. RotateOrder is first tested
 * alone, on item behaviours and captions; the fixture then reaches the same rotations through
 * GetResponseOrder, where the order comes from the seed, the question and the slot. Change-order
 * routings override a rotation and are undone when the walk goes back. The two windows record what
 * the interview posts, one taking script stops as records and the other as plain messages.
 */
#include <algorithm>
#include <set>
#include <gtest/gtest.h>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;
using M = CMasqueSaisie;

namespace {

// Records each message with its text and drops the position argument. It leaves
// PostInLineScriptDebug to the interface, and `stops` is filled by the derived window.
struct CTextWindow : IMasqueDebugWindow {
  std::vector<std::pair<int, std::string>> messages;
  std::vector<SInLineScriptDebug> stops;
  long PostDebugMessage(int message, long, const std::string& text) override {
    messages.push_back({message, text});
    return 0;
  }
  long PostScriptError(const SScriptError&) override { return 0; }
};

// Takes script stops as whole records, so they land in `stops` and add nothing to `messages`.
struct CStopWindow : CTextWindow {
  long PostInLineScriptDebug(const SInLineScriptDebug& record) override {
    stops.push_back(record);
    return 0;
  }
};

struct OrderTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};
  void SetUp() override { ASSERT_TRUE(m.Creer(42)); }
  // Works for questions outside loops, which have a single slot; a question inside a loop gives -1
  // in mode 2.
  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }
  // Returns the questionnaire's own question, so a test that sets a rotation on it changes every
  // interview over `q`.
  CQuestion* Question(int id) {
    int index = -1;
    q->FindQuestionById(id, index);
    return q->GetAdrQuestion(index);
  }
  std::vector<std::int32_t> Codes(int id) {
    std::vector<std::int32_t> out;
    for (int k = 0; k < Question(id)->GetNbreModalite(); ++k) out.push_back(Question(id)->GetModalite(k).GetCode());
    return out;
  }
  // The routing leaves from question `from` and acts on `to`; `script` is the list of codes in
  // braces, separated by semicolons, in the wanted order.
  void AddOrderRouting(int from, std::int16_t type, int to, const std::string& script) {
    auto f = std::make_unique<CFiltre>();
    f->SetCodeQuestionDepart(from);
    f->SetTypeFiltre(type);
    f->SetCodeQuestionArrivee(to);
    f->m_conditionKind = 10;
    f->SetValueIfTrue(script);
    q->AddFiltre(std::move(f));
  }
};

// Sorts its own copy, so the caller's order is untouched. True when the values are exactly 0 to
// n-1: {2, 0, 1} passes, {0, 0, 2} fails at index 1. An empty list passes.
bool IsPermutation(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] != static_cast<int>(i)) return false;
  return true;
}

}  // namespace

TEST(RotateOrder, FixedAndFollowingItemsKeepTheirPlaceOrTheirLeader) {
  // Sorted, these captions give a, b, c, d, e, which are the indexes 3, 1, 4, 0, 2.
  const std::vector<std::string> abc = {"d", "b", "e", "a", "c"};
  struct Case { int type; std::vector<int> behaviours; std::vector<int> expected; };
  // An expected list holds original indexes in their new places. A fixed item keeps its index
  // while the others are ordered around it: with item 2 fixed, the alphabetical order is 3, 1,
  // [2], 4, 0. A follower moves as one block with the item before it: when item 1 follows item 0,
  // the reverse order ends in 0, 1 and not 1, 0. An unknown type such as 9 leaves the order alone.
  const Case cases[] = {
      {M::kRotationNone, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}},
      {M::kRotationReverse, {0, 0, 0, 0, 0}, {4, 3, 2, 1, 0}},
      {M::kRotationReverse, {0, 0, 0, 0, M::kFixed}, {3, 2, 1, 0, 4}},
      {M::kRotationReverse, {M::kFixed, 0, 0, 0, M::kFixed}, {0, 3, 2, 1, 4}},
      {M::kRotationReverse, {0, M::kFollowsPrevious, 0, 0, 0}, {4, 3, 2, 0, 1}},
      {M::kRotationAlphabetical, {0, 0, 0, 0, 0}, {3, 1, 4, 0, 2}},
      {M::kRotationAlphabetical, {0, 0, M::kFixed, 0, 0}, {3, 1, 2, 4, 0}},
      {M::kRotationAlphabetical, {0, 0, 0, M::kFollowsPrevious, 0}, {1, 4, 0, 2, 3}},
      {9, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    CRandomSequence r(1);
    EXPECT_EQ(M::RotateOrder(c.type, c.behaviours, abc, r), c.expected) << c.type;
  }
}

TEST(RotateOrder, DrawnOrdersRepeatForASeedAndLeaveFixedItemsInPlace) {
  std::vector<int> withFixed(12, M::kFree), withFollower(12, M::kFree);
  withFixed[5] = M::kFixed;
  withFollower[8] = M::kFollowsPrevious;
  std::vector<std::string> captions(12);
  for (int type : {M::kRotationShuffle, M::kRotationCircular}) {
    std::set<std::vector<int>> seen;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      // Nearby small seeds start the sequence alike, so they are spread.
      CRandomSequence a(seed * 100003u), b(seed * 100003u);
      std::vector<int> order = M::RotateOrder(type, withFixed, captions, a);
      // `a` and `b` start from the same seed and have drawn nothing else, so equal orders show
      // that the draw depends on the generator alone.
      EXPECT_EQ(order, M::RotateOrder(type, withFixed, captions, b));
      EXPECT_TRUE(IsPermutation(order));
      EXPECT_EQ(order[5], 5);
      seen.insert(order);
      order = M::RotateOrder(type, withFollower, captions, a);
      EXPECT_TRUE(IsPermutation(order));
      auto at = std::find(order.begin(), order.end(), 7);
      // Item 7 leads item 8, so it can never come last; this also guards the dereference on the
      // next line.
      ASSERT_NE(at + 1, order.end());
      EXPECT_EQ(*(at + 1), 8);
    }
    // Guards against a draw that ignores the seed. The bound is low because a circular order of 11
    // free items has just 11 possible starts.
    EXPECT_GT(seen.size(), 3u) << type;
  }
  // A circular order keeps the free items' cyclic sequence.
  std::vector<int> free(6, M::kFree);
  CRandomSequence r(3);
  std::vector<int> order = M::RotateOrder(M::kRotationCircular, free, std::vector<std::string>(6), r);
  // Each item is followed by its successor, with a wrap from 5 to 0, as in 4, 5, 0, 1, 2, 3.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) EXPECT_EQ((order[i] + 1) % 6, order[i + 1]);
}

TEST_F(OrderTest, ResponseRotationDependsOnTheSeedOnly) {
  std::vector<std::int32_t> codes = Codes(SurveyIds::kMulti);
  EXPECT_EQ(m.GetResponseOrder(Slot(SurveyIds::kMulti)), codes);
  // The rotation is read when the order is asked for, so the change takes effect without creating
  // the interview again.
  Question(SurveyIds::kMulti)->m_rotationType = M::kRotationReverse;
  EXPECT_EQ(m.GetResponseOrder(Slot(SurveyIds::kMulti)), std::vector<std::int32_t>(codes.rbegin(), codes.rend()));

  Question(SurveyIds::kMulti)->m_rotationType = M::kRotationShuffle;
  std::set<std::vector<std::int32_t>> seen;
  for (int seed = 1; seed <= 12; ++seed) {
    CMasqueSaisie a(q.get()), b(q.get());
    ASSERT_TRUE(a.Creer(seed));
    ASSERT_TRUE(b.Creer(seed));
    // Walking and drawing from the interview's generator does not move the order.
    while (b.Avancer()) b.GetRandom().Next();
    // The slot is looked up in `m` but used on `a` and `b`: all three share one questionnaire and
    // so one layout.
    std::vector<std::int32_t> order = a.GetResponseOrder(Slot(SurveyIds::kMulti));
    EXPECT_EQ(order, b.GetResponseOrder(Slot(SurveyIds::kMulti)));
    std::vector<std::int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // No code is lost or repeated. The comparison relies on the fixture listing this question's
    // codes in ascending order.
    EXPECT_EQ(sorted, codes);
    seen.insert(order);
  }
  EXPECT_GT(seen.size(), 2u);
}

TEST_F(OrderTest, AShuffledOrderIsTheSuitesShuffleOfTheCodes) {
  // The one shuffle of the suite (CRandomSequence::Shuffle), drawn from the
  // interview's seed, the question and the slot.
  CQuestion& question = *Question(SurveyIds::kMulti);
  question.m_rotationType = M::kRotationShuffle;
  const std::vector<std::int32_t> codes = Codes(SurveyIds::kMulti);
  for (std::int32_t seed = 1; seed <= 40; ++seed) {
    ASSERT_TRUE(m.Creer(seed));
    const int slot = Slot(SurveyIds::kMulti);
    // This repeats the formula that the interview must use. The arithmetic is unsigned and wraps
    // modulo 2^32, which is well defined. Changing a factor or a term on one side gives the same
    // seed another order and breaks the match.
    CRandomSequence random(static_cast<std::uint32_t>(seed) * 2654435761u +
                           static_cast<std::uint32_t>(question.GetCodeQuestion()) * 40503u +
                           static_cast<std::uint32_t>(question.m_rotationSeed) + static_cast<std::uint32_t>(slot));
    std::vector<std::int32_t> expected = codes;
    random.Shuffle(expected);
    EXPECT_EQ(m.GetResponseOrder(slot), expected) << "seed " << seed;
  }
}

TEST_F(OrderTest, ChangeOrderRoutingsSetTheOrderAndGoBackWithTheWalk) {
  std::vector<std::int32_t> r = Codes(SurveyIds::kMulti), items = Codes(SurveyIds::kLoop);
  // The list names the third and first responses plus a code that does not exist. The unknown code
  // is passed over, and the responses not named follow in questionnaire order.
  AddOrderRouting(SurveyIds::kSingle, CFiltre::kChangerOrdreReponses, SurveyIds::kMulti,
                  "{" + std::to_string(r[2]) + " ; " + std::to_string(r[0]) + " ; 99999}");
  AddOrderRouting(SurveyIds::kSingle, CFiltre::kChangeOrdre, SurveyIds::kLoop,
                  "{" + std::to_string(items[1]) + " ; " + std::to_string(items[0]) + "}");
  Question(SurveyIds::kMulti)->m_rotationType = M::kRotationReverse;  // a routing's order wins
  while (m.m_currentPosition != Slot(SurveyIds::kSingle)) ASSERT_TRUE(m.Avancer());
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Codes(SurveyIds::kSingle)[0]}, e));
  // Leaving S is what runs its routings, so the orders exist from here on and not when the answer
  // is stored.
  ASSERT_TRUE(m.Avancer());
  // r[1] and r[3] come last in their listed order, not reversed, so the routing replaces the
  // rotation rather than combining with it.
  const std::vector<std::int32_t> expected = {r[2], r[0], r[1], r[3]};
  EXPECT_EQ(m.GetResponseOrder(Slot(SurveyIds::kMulti)), expected);
  // GetRoutingOrder gives the routing's own list; it is empty when no routing has set one.
  EXPECT_EQ(m.GetRoutingOrder(Slot(SurveyIds::kLoop)), (std::vector<std::int32_t>{items[1], items[0]}));

  m.ReculerUpTo(Slot(SurveyIds::kSingle));
  // Going back to S undoes what its routings did, since S may now be answered otherwise. Moving on
  // runs them again and sets the same order.
  EXPECT_TRUE(m.GetRoutingOrder(Slot(SurveyIds::kMulti)).empty());
  EXPECT_TRUE(m.GetRoutingOrder(Slot(SurveyIds::kLoop)).empty());
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.GetResponseOrder(Slot(SurveyIds::kMulti)), expected);
  ASSERT_TRUE(m.Creer(42));
  // Creating the interview anew also clears the orders that routings had set.
  EXPECT_TRUE(m.GetRoutingOrder(Slot(SurveyIds::kMulti)).empty());
}

TEST(DebugMessages, TextsTheFrameShows) {
  using W = IMasqueDebugWindow;
  struct Case { int message; std::string first, second, expected; };
  // The second text appears in the two ODBC messages alone, as the error. A message kind without a
  // text of its own gives an empty string.
  const Case cases[] = {
      {W::kUnknownLanguageOrText, "ZZ", "", "Abréviation de langage non reconnue 'ZZ'"},
      {W::kInfiniteRecursion, "f()", "", "Récursion infinie dans 'f()'"},
      {W::kUnknownShortcutInCaption, "Q9", "", "Raccourci de question 'Q9' inconnu dans un libellé!"},
      {W::kUnknownShortcutInScript, "Q9", "", "Raccourci de question 'Q9' inconnu dans une fonction de script!"},
      {W::kOdbcImportError, "SELECT 1", "no table", "Erreur ODBC pendant importation\nRequete: 'SELECT 1'\nErreur: 'no table'"},
      {W::kOdbcQueryError, "UPDATE t", "locked", "Erreur ODBC pendant execution requete\nRequete: 'UPDATE t'\nErreur: 'locked'"},
      {W::kRoutingScriptDebug, "x", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(W::MessageText(c.message, c.first, c.second), c.expected) << c.message;
}

TEST_F(OrderTest, OdbcErrorsAndPageScriptStopsReachTheWindow) {
  CStopWindow w;
  m.SetDebugWindow(&w);
  // The flag picks the message kind: true reports an import error, false a query error.
  m.ReportOdbcError(true, "SELECT a FROM t WHERE k = ?", "no such table: t");
  m.ReportOdbcError(false, "UPDATE t SET a = ?", "database is locked");
  m.PostInLineScriptDebug("Write(?\?S?\?)", 3, 2);
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[0], (std::pair<int, std::string>{IMasqueDebugWindow::kOdbcImportError,
                                                       "Erreur ODBC pendant importation\nRequete: 'SELECT a FROM t WHERE k = ?'\nErreur: 'no such table: t'"}));
  EXPECT_EQ(w.messages[1].first, IMasqueDebugWindow::kOdbcQueryError);
  ASSERT_EQ(w.stops.size(), 1u);
  EXPECT_EQ(w.stops[0].script, "Write(?\?S?\?)");
  EXPECT_EQ(w.stops[0].interview, &m);
  EXPECT_EQ(w.stops[0].position, 3);
  EXPECT_EQ(w.stops[0].pageState, 2);

  CTextWindow plain;  // without its own record handling: (position, script)
  // A window that does not override the record handler gets the stop as an ordinary message
  // carrying the script, so the page state is not passed on.
  m.SetDebugWindow(&plain);
  m.PostInLineScriptDebug("x", 4, 0);
  EXPECT_EQ(plain.messages, (std::vector<std::pair<int, std::string>>{{IMasqueDebugWindow::kInLineScriptDebug, "x"}}));
}

TEST_F(OrderTest, CaptionsFillAnswersAndReportUnknownShortcuts) {
  CTextWindow w;
  m.SetDebugWindow(&w);
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Codes(SurveyIds::kSingle)[1]}, e));
  ASSERT_TRUE(m.StockerReponseNumerique(Slot(SurveyIds::kNumber), "12", true, e));
  struct Case { std::string caption, expected; bool unknown; };
  const Case cases[] = {
      {"Pas de réponse ? 100 % sûr", "Pas de réponse ? 100 % sûr", false},
      {"Vous avez dit ??S??.", "Vous avez dit S r2.", false},
      {"$$N$$ fois", "12 fois", false},
      {"%%S%%", "2", false},
      {"[??ZZ??]", "[]", true},
      {"open ??S", "open ??S", false},
  };
  for (const Case& c : cases) {
    w.messages.clear();
    EXPECT_EQ(m.TraduireLibelle(c.caption, Slot(SurveyIds::kAfter)), c.expected) << c.caption;
    if (c.unknown) {
      EXPECT_EQ(w.messages, (std::vector<std::pair<int, std::string>>{{IMasqueDebugWindow::kUnknownShortcutInCaption, "ZZ"}}));
    } else {
      EXPECT_TRUE(w.messages.empty()) << c.caption;
    }
  }
}

TEST_F(OrderTest, TheScreenWalkGivesTheScreenOfEachQuestion) {
  // Returns what AddEcran gives, which the cases below compare with the screen found for a
  // position.
  auto addScreen = [&](std::int32_t group, std::vector<int> ids, bool deleted = false) {
    auto e = std::make_unique<CEcran>(q.get());
    e->SetGroup(group);
    e->SetDeleted(deleted);
    for (int id : ids) {
      auto element = std::make_unique<CElement>();
      element->SetCodeQuestion(id);
      e->AddElement(std::move(element));
    }
    return q->AddEcran(std::move(e));
  };
  // A deleted screen must be passed over: N is on this one too, yet the search has to give
  // `numbers`.
  addScreen(0, {SurveyIds::kNumber}, true);
  int first = addScreen(0, {SurveyIds::kSingle, SurveyIds::kMulti});
  int numbers = addScreen(0, {SurveyIds::kNumber});
  int other = addScreen(1, {SurveyIds::kSingle});
  int onlyOther = addScreen(1, {SurveyIds::kOpen});
  struct Case { std::int32_t group; int id; int screen; };
  // A screen of the current group wins, and without one a screen of another group serves: in group
  // 1, M falls back to `first`, and in group 0, O falls back to `onlyOther`. D is on no screen and
  // gives -1.
  const Case cases[] = {
      {0, SurveyIds::kSingle, first}, {0, SurveyIds::kMulti, first}, {0, SurveyIds::kNumber, numbers},
      {1, SurveyIds::kSingle, other}, {1, SurveyIds::kMulti, first}, {0, SurveyIds::kOpen, onlyOther},
      {0, SurveyIds::kDate, -1},
  };
  for (const Case& c : cases) {
    m.m_screenGroup = c.group;
    EXPECT_EQ(m.GetScreenForPosition(Slot(c.id)), c.screen) << c.group << " " << c.id;
  }
  EXPECT_EQ(m.GetScreenForPosition(-1), -1);
  // Valid positions end at GetNbreReponse() - 1, so the count itself is already out of range.
  EXPECT_EQ(m.GetScreenForPosition(m.GetNbreReponse()), -1);

  m.m_screenGroup = 0;
  m.m_enforceMandatory = false;
  std::unique_ptr<CEcran> screen;
  std::vector<int> shown;
  // Each call puts the next screen in `screen`; at the end it returns false and leaves the pointer
  // empty, which is checked after the loop.
  while (m.AvancerEcran(screen)) {
    ASSERT_TRUE(screen);
    CListeTriee positions;
    screen->FindEntryPositions(positions, &m);
    std::vector<CMasqueSaisie::SScreenAnswer> answers;
    // One entry for each position on the screen, with no codes and an empty text.
    for (int p : positions) answers.push_back({p, {}, ""});
    std::vector<CMasqueSaisie::ErrorPtr> errors;
    // Unchecked: the questions refuse an empty answer.
    ASSERT_TRUE(m.StockerEcran(answers, false, errors));
    shown.push_back(screen->GetNbreElement());
  }
  EXPECT_FALSE(screen);
  // {S, M}, {N}, then {O} of the other group; questions no screen shows are passed.
  EXPECT_EQ(shown, (std::vector<int>{2, 1, 1}));
}
