// The questionnaire's plan: script references resolved to slots once, the
// loops of each question, response orders drawn without the general
// rotation. Checked against the engine's own lookups and conditions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Version.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

namespace {

int PlanSeeds() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? std::max(1, std::atoi(env)) : 150;
}

struct CPlanProbe : CMasqueSaisie {
  using CMasqueSaisie::CMasqueSaisie;
  using CMasqueSaisie::PlannedLoops;
  using CMasqueSaisie::PlannedSlot;
};

// Chapters of closed questions (some rotated), a loop of two or three items
// holding closed questions, closed routings of kinds 12, 13 and 15 that skip
// or jump; with `scripts` each condition is written as the same script.
std::unique_ptr<CQuestionnaire> MakePlanSurvey(std::uint32_t seed, bool scripts) {
  using namespace nuv;
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  int id = 1;
  std::vector<std::vector<int>> groups;  // questions that may route to each other
  const int chapters = 1 + pick(3);
  for (int c = 0; c < chapters; ++c) {
    CQuestion* ch = nuvtest::AddElement(*q, id++, kElementChapter, kTypeUnknown, 1, "C" + std::to_string(c));
    ch->m_rotationType = pick(3) == 0 ? 1 : 0;
    groups.emplace_back();
    for (int k = 2 + pick(5); k > 0; --k) {
      CQuestion* e = nuvtest::AddElement(*q, id, kElementQuestion, kTypeClosed, 2, "Q" + std::to_string(id), 3 + pick(3));
      e->m_rotationType = pick(2);
      e->m_multiple = pick(3) == 0;
      e->m_maxResponses = 2;
      groups.back().push_back(id++);
    }
  }
  if (pick(3) > 0) {
    CQuestion* loop = nuvtest::AddElement(*q, id++, kElementLoop, kLoopTable, 1, "L", 2 + pick(2));
    loop->m_rotationType = pick(2) ? 3 : 0;
    groups.emplace_back();
    for (int k = 2 + pick(3); k > 0; --k) {
      nuvtest::AddElement(*q, id, kElementQuestion, kTypeClosed, 2, "LQ" + std::to_string(id), 3);
      groups.back().push_back(id++);
    }
  }
  nuvtest::AddElement(*q, id, kElementQuestion, kTypeClosed, 1, "END", 2);
  for (int r = 4 + pick(10); r > 0; --r) {
    const std::vector<int>& g = groups[static_cast<std::size_t>(pick(static_cast<int>(groups.size())))];
    if (g.size() < 2) continue;
    const int at = pick(static_cast<int>(g.size()) - 1);
    const int from = g[static_cast<std::size_t>(at)], to = g[static_cast<std::size_t>(at + 1 + pick(static_cast<int>(g.size()) - at - 1))];
    const CQuestion* start;
    q->FindQuestionById(from, start);
    std::string codes, set;
    for (int k = 0; k < start->GetNbreModalite(); ++k)
      if (pick(2)) {
        const std::string c = std::to_string(start->GetModalite(k).GetCode());
        codes += (codes.empty() ? "" : ";") + c;
        set += (set.empty() ? "" : " ; ") + c;
      }
    if (codes.empty()) continue;
    static const std::int16_t kinds[] = {12, 13, 15};
    static const char* const words[] = {"Has", "HasNone", "HasAndNoOther"};
    const int kind = pick(3);
    CFiltre& f = nuvtest::AddRouting(*q, from, pick(3) == 0 ? CFiltre::kAllerA : CFiltre::kNePasPoser, to, kinds[kind]);
    f.SetModalites(codes);
    if (scripts) {
      f.m_conditionKind = 11;
      f.SetCondition("??" + start->GetShortcut() + "?? " + words[kind] + " {" + set + "}");
    }
  }
  return q;
}

// Answers each slot asked from the seed and the slot, as a respondent would;
// the slots asked.
std::vector<int> WalkPlanned(CMasqueSaisie& e, std::uint32_t seed) {
  std::vector<int> path;
  const int bound = 4 * e.GetNbreReponse() + 10;
  while (static_cast<int>(path.size()) < bound && e.Avancer()) {
    const int s = e.m_currentPosition;
    path.push_back(s);
    const CQuestion& question = e.GetQuestionnaire()->GetQuestion(e.GetReponse(s).GetQuestionIndex());
    const std::vector<std::int32_t> order = e.GetResponseOrder(s);
    const std::uint32_t h = seed * 2654435761u + static_cast<std::uint32_t>(s) * 40503u;
    std::vector<std::int32_t> chosen = {order[h % order.size()]};
    if (question.m_multiple && (h >> 8) % 2 && order.size() > 1) chosen.push_back(order[(h % order.size() + 1) % order.size()]);
    CMasqueSaisie::ErrorPtr error;
    EXPECT_TRUE(e.StockerReponseModalite(s, true, chosen, error)) << "seed " << seed << " slot " << s;
  }
  return path;
}

std::string ArchiveOf(CMasqueSaisie& e) {
  CMemoryArchiveStream stream;
  CArchiveVersion ar(&stream, CArchiveVersion::store);
  e.Serialize(ar);
  ar.Close();
  return stream.GetBytes();
}

TEST(Plan, ScriptReferencesLeadWhereTheEnginesLookupsDo) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    auto q = MakePlanSurvey(seed, false);
    CPlanProbe e(q.get());
    ASSERT_TRUE(e.Creer(static_cast<std::int32_t>(seed)));
    for (int qi = 0; qi < q->GetNbreQuestion(); ++qi) {
      CListe loops;
      std::vector<int> expected;
      const bool inLoop = q->IsQuestionInLoop(qi, loops);
      for (int l : loops) expected.push_back(l);
      EXPECT_EQ(e.PlannedLoops(qi), expected) << "seed " << seed << " question " << qi;
      const int single = inLoop ? -1 : e.TrouverCodeQuestion(q->GetQuestion(qi).GetCodeQuestion(), 2, -1);
      EXPECT_EQ(e.PlannedSlot(qi), single) << "seed " << seed << " question " << qi;
    }
  }
}

TEST(Plan, ScriptConditionsWalkAsTheSameClosedConditions) {
  const int seeds = PlanSeeds();
  for (int seed = 1; seed <= seeds; ++seed) {
    auto listed = MakePlanSurvey(static_cast<std::uint32_t>(seed), false);
    auto scripted = MakePlanSurvey(static_cast<std::uint32_t>(seed), true);
    CMasqueSaisie a(listed.get()), b(scripted.get());
    // Two interviews each, so the second runs on the plan the first built.
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(a.Creer(seed + run));
      ASSERT_TRUE(b.Creer(seed + run));
      const std::vector<int> pathA = WalkPlanned(a, static_cast<std::uint32_t>(seed + run));
      const std::vector<int> pathB = WalkPlanned(b, static_cast<std::uint32_t>(seed + run));
      ASSERT_EQ(pathA, pathB) << "seed " << seed << " run " << run;
      ASSERT_EQ(ArchiveOf(a), ArchiveOf(b)) << "seed " << seed << " run " << run;
    }
  }
}

TEST(Plan, ResponseOrdersOfFreeResponsesAreTheGeneralRotations) {
  // A first response marked to follow the previous one has none to follow:
  // it rotates as a free one, through the general rotation.
  for (int type = CMasqueSaisie::kRotationShuffle; type <= CMasqueSaisie::kRotationReverse; ++type) {
    for (int n = 0; n <= 9; ++n) {
      CQuestionnaire free, general;
      for (CQuestionnaire* q : {&free, &general}) {
        q->AddLanguage(std::make_unique<CLanguage>(1036, true));
        CQuestion* e = nuvtest::AddElement(*q, 5, nuv::kElementQuestion, nuv::kTypeClosed, 1, "Q", n);
        e->m_rotationType = static_cast<std::int16_t>(type);
        if (q == &general && n > 0) e->GetAdrModalite(0)->m_rotation = CMasqueSaisie::kFollowsPrevious;
      }
      CMasqueSaisie a(&free), b(&general);
      for (int seed = 1; seed <= 30; ++seed) {
        ASSERT_TRUE(a.Creer(seed));
        ASSERT_TRUE(b.Creer(seed));
        EXPECT_EQ(a.GetResponseOrder(0), b.GetResponseOrder(0)) << "type " << type << " n " << n << " seed " << seed;
      }
    }
  }
}

// The next interview after a change that keeps every count sees the change:
// response codes, a routing's codes and bounds, loop items, a link's source.
int SlotOf(const CMasqueSaisie& e, int id) { return e.TrouverCodeQuestion(id, 1, 0); }

std::vector<std::int32_t> ItemsOf(const CMasqueSaisie& e, int loopId) {
  std::vector<std::int32_t> items;
  const CQuestionnaire& q = *e.GetQuestionnaire();
  for (int s = 0; s < e.GetNbreReponse(); ++s) {
    const CReponse& r = e.GetReponse(s);
    if (r.IsIteration() && q.GetQuestion(r.GetQuestionIndex()).GetCodeQuestion() == loopId)
      items.push_back(r.m_iterationCode);
  }
  return items;
}

// Walks to `id`, answers it with `codes`, and gives the next slot asked.
int NextAfter(CMasqueSaisie& e, int id, const std::vector<std::int32_t>& codes) {
  const int slot = SlotOf(e, id);
  for (int steps = 0; steps < 100 && e.Avancer(); ++steps) {
    if (e.m_currentPosition != slot) continue;
    CMasqueSaisie::ErrorPtr error;
    EXPECT_TRUE(e.StockerReponseModalite(slot, true, codes, error));
    return e.Avancer() ? e.m_currentPosition : -1;
  }
  return -2;
}

TEST(Plan, AChangeKeepingTheCountsReachesTheNextInterview) {
  using I = nuvtest::SurveyIds;
  auto q = nuvtest::MakeSurvey();
  CQuestion *s, *l, *ll, *a;
  q->FindQuestionById(I::kSingle, s);
  q->FindQuestionById(I::kLoop, l);
  q->FindQuestionById(I::kLinked, ll);
  q->FindQuestionById(I::kAfter, a);
  const std::int32_t s1 = s->GetModalite(0).GetCode(), s2 = s->GetModalite(1).GetCode();
  // S skips M when answered with its first response.
  CFiltre& skip = nuvtest::AddRouting(*q, I::kSingle, CFiltre::kNePasPoser, I::kMulti, 12);
  skip.SetModalites(std::to_string(s1));
  CMasqueSaisie e(q.get());
  ASSERT_TRUE(e.Creer(1));
  const int sSlot = SlotOf(e, I::kSingle), mSlot = SlotOf(e, I::kMulti), nSlot = SlotOf(e, I::kNumber);
  EXPECT_EQ(NextAfter(e, I::kSingle, {s1}), nSlot);

  // A response takes another code.
  const std::int32_t renumbered = q->NewResponseId();
  s->GetAdrModalite(0)->SetCode(renumbered);
  ASSERT_TRUE(e.Creer(2));
  CMasqueSaisie::ErrorPtr error;
  EXPECT_TRUE(e.EstReponseModaliteOk(sSlot, {renumbered}, true, error));
  EXPECT_FALSE(e.EstReponseModaliteOk(sSlot, {s1}, true, error));
  EXPECT_TRUE(e.StockerReponseModalite(sSlot, true, {renumbered}, error));
  EXPECT_FALSE(e.StockerReponseModalite(sSlot, true, {s1}, error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->m_kind, 18);

  // The routing's codes change, their text as long as before.
  ASSERT_EQ(std::to_string(s1).size(), std::to_string(s2).size());
  skip.SetModalites(std::to_string(s2));
  ASSERT_TRUE(e.Creer(3));
  EXPECT_EQ(NextAfter(e, I::kSingle, {s2}), nSlot);
  ASSERT_TRUE(e.Creer(4));
  EXPECT_EQ(NextAfter(e, I::kSingle, {renumbered}), mSlot);

  // A loop's item takes another code: its iterations and the linked loop's follow.
  const std::int32_t item0 = l->GetModalite(0).GetCode(), item1 = l->GetModalite(1).GetCode();
  ASSERT_TRUE(e.Creer(5));
  EXPECT_EQ(ItemsOf(e, I::kLinked), (std::vector<std::int32_t>{item0, item1}));
  const std::int32_t newItem = q->NewResponseId();
  l->GetAdrModalite(0)->SetCode(newItem);
  ASSERT_TRUE(e.Creer(6));
  EXPECT_EQ(ItemsOf(e, I::kLoop), (std::vector<std::int32_t>{newItem, item1}));
  EXPECT_EQ(ItemsOf(e, I::kLinked), (std::vector<std::int32_t>{newItem, item1}));
  EXPECT_TRUE(e.StockerBoucle(SlotOf(e, I::kLoop), {newItem}, error));
  EXPECT_FALSE(e.StockerBoucle(SlotOf(e, I::kLoop), {item0}, error));

  // The linked loop takes its items from another question of as many responses.
  ASSERT_EQ(a->GetNbreModalite(), l->GetNbreModalite());
  ll->m_linkSource = I::kAfter;
  ASSERT_TRUE(e.Creer(7));
  EXPECT_EQ(ItemsOf(e, I::kLinked), (std::vector<std::int32_t>{a->GetModalite(0).GetCode(), a->GetModalite(1).GetCode()}));
  (void)mSlot;
}

TEST(Plan, ABoundChangedKeepingItsLengthReachesTheNextInterview) {
  using I = nuvtest::SurveyIds;
  auto q = nuvtest::MakeSurvey();
  // N skips O when below 20; then below 30.
  CFiltre& below = nuvtest::AddRouting(*q, I::kNumber, CFiltre::kNePasPoser, I::kOpen, 17);
  below.SetBornes(20, nuv::kNotSet);
  CMasqueSaisie e(q.get());
  auto nextAfterNumber = [&](const std::string& value) {
    const int slot = SlotOf(e, I::kNumber);
    for (int steps = 0; steps < 100 && e.Avancer(); ++steps) {
      if (e.m_currentPosition != slot) {
        const std::vector<std::int32_t> order = e.GetResponseOrder(e.m_currentPosition);
        CMasqueSaisie::ErrorPtr error;
        if (!order.empty()) e.StockerReponseModalite(e.m_currentPosition, true, {order[0]}, error);
        continue;
      }
      CMasqueSaisie::ErrorPtr error;
      EXPECT_TRUE(e.StockerReponseNumerique(slot, value, true, error));
      return e.Avancer() ? e.m_currentPosition : -1;
    }
    return -2;
  };
  ASSERT_TRUE(e.Creer(1));
  EXPECT_EQ(nextAfterNumber("25"), SlotOf(e, I::kOpen));
  below.SetBornes(30, nuv::kNotSet);
  ASSERT_TRUE(e.Creer(2));
  EXPECT_EQ(nextAfterNumber("25"), SlotOf(e, I::kDate));
}

TEST(Plan, PassFlagsAndImportSourcesReachTheNextInterview) {
  using I = nuvtest::SurveyIds;
  auto q = nuvtest::MakeSurvey();
  CQuestion* s;
  q->FindQuestionById(I::kSingle, s);
  const std::int32_t s1 = s->GetModalite(0).GetCode();
  CFiltre& skip = nuvtest::AddRouting(*q, I::kSingle, CFiltre::kNePasPoser, I::kMulti, 12);
  skip.SetModalites(std::to_string(s1));
  CMasqueSaisie e(q.get());
  ASSERT_TRUE(e.Creer(1));
  const int mSlot = SlotOf(e, I::kMulti), nSlot = SlotOf(e, I::kNumber);
  EXPECT_EQ(NextAfter(e, I::kSingle, {s1}), nSlot);
  // Run only in data edits, then only before asking: the walk's pass no longer runs it.
  skip.m_apres = skip.m_pendant = false;
  skip.m_edits = true;
  ASSERT_TRUE(e.Creer(2));
  EXPECT_EQ(NextAfter(e, I::kSingle, {s1}), mSlot);
  skip.m_edits = false;
  skip.m_apres = true;
  ASSERT_TRUE(e.Creer(3));
  EXPECT_EQ(NextAfter(e, I::kSingle, {s1}), nSlot);
  // Deleted, then back.
  skip.SetDeleted(true);
  ASSERT_TRUE(e.Creer(4));
  EXPECT_EQ(NextAfter(e, I::kSingle, {s1}), mSlot);
  skip.SetDeleted(false);
  ASSERT_TRUE(e.Creer(5));
  EXPECT_EQ(NextAfter(e, I::kSingle, {s1}), nSlot);

  // A question that starts reading from an outside source is marked to fill.
  CQuestion* o;
  q->FindQuestionById(I::kOpen, o);
  const int oSlot = SlotOf(e, I::kOpen);
  EXPECT_FALSE(e.GetReponse(oSlot).EstTypeReponseARemplir());
  o->m_importType = CMasqueSaisie::kImportOdbc;
  o->SetChaineImportation("SELECT 1");
  ASSERT_TRUE(e.Creer(6));
  EXPECT_TRUE(e.GetReponse(oSlot).EstTypeReponseARemplir());
  o->SetChaineImportation("");
  ASSERT_TRUE(e.Creer(7));
  EXPECT_FALSE(e.GetReponse(oSlot).EstTypeReponseARemplir());
}

}  // namespace

namespace {

// Versions, per interview version (none, 3, 4): N belongs to version 3, S's
// first response to version 4, and a skip of O when S is its second
// response runs in version 3 only. An element or a response applies to an
// interview in one of its versions, or without a version; a routing
// restricted to versions never runs for an interview without one.
TEST(PlanVersions, ElementsResponsesAndRoutingsApplyToTheirVersionsOnly) {
  using namespace nuv;
  struct Case {
    std::int32_t version;
    bool asksN, offersFirst, asksO;
  } cases[] = {{0, true, true, true}, {3, true, false, false}, {4, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CQuestionnaire q;
    q.AddLanguage(std::make_unique<CLanguage>(1036, true));
    q.SetCurrentLanguage(1036);
    q.AddVersion(std::make_unique<CVersion>(3, "V3"));
    q.AddVersion(std::make_unique<CVersion>(4, "V4"));
    CQuestion* s = nuvtest::AddElement(q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
    s->GetAdrModalite(0)->SetVersions({4});
    CQuestion* n = nuvtest::AddElement(q, 2, kElementQuestion, kTypeNumeric, 1, "N");
    n->m_minimum = 0;
    n->m_maximum = 100;
    n->SetVersions({3});
    nuvtest::AddElement(q, 3, kElementQuestion, kTypeOpen, 1, "O");
    nuvtest::AddElement(q, 4, kElementQuestion, kTypeClosed, 1, "E", 2);
    nuvtest::AddRouting(q, 1, CFiltre::kNePasPoser, 3, 12)
        .SetModalites(std::to_string(s->GetModalite(1).GetCode()) + ";");
    q.GetAdrFiltre(0)->SetVersions({3});
    q.PreparerSaisie();
    CMasqueSaisie e(&q);
    e.SetVersion(c.version);
    ASSERT_TRUE(e.Creer(1));
    std::vector<std::string> asked;
    CMasqueSaisie::ErrorPtr error;
    for (int guard = 0; guard < 10 && e.Avancer(); ++guard) {
      const int slot = e.m_currentPosition;
      const CQuestion& at = q.GetQuestion(e.GetReponse(slot).GetQuestionIndex());
      asked.push_back(at.GetShortcut());
      if (at.GetTypeQuestion() == kTypeClosed) {
        std::vector<std::int32_t> codes;
        at.GetAllModalityCodes(codes, false);
        const std::vector<std::uint8_t> hidden = e.IntegrerLiaison(slot, codes);
        if (at.GetShortcut() == "S") {
          EXPECT_EQ(hidden[0] == 0, c.offersFirst);
          EXPECT_EQ(hidden[1], 0);
        }
        ASSERT_TRUE(e.StockerReponseModalite(slot, true, {at.GetModalite(1).GetCode()}, error));
      } else if (at.GetTypeQuestion() == kTypeNumeric) {
        ASSERT_TRUE(e.StockerReponseNumerique(slot, "5", true, error));
      } else {
        ASSERT_TRUE(e.StockerReponseOuverte(slot, "x", true, error));
      }
    }
    auto has = [&](const char* name) { return std::find(asked.begin(), asked.end(), name) != asked.end(); };
    EXPECT_TRUE(has("S"));
    EXPECT_EQ(has("N"), c.asksN);
    EXPECT_EQ(has("O"), c.asksO);
    EXPECT_TRUE(has("E"));
  }
}

}  // namespace
