// Seeded questionnaires walked with a seeded answer oracle: going back gives
// the state of a fresh walk with the typed answers kept, and every walk ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/Version.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using Err = CMasqueSaisie::ErrorPtr;

namespace {

int Seeds() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? std::max(1, std::atoi(env)) : 300;
}

// NUV_FIRST_SEED starts the long walks at one seed, to look at it alone.
int FirstSeed() {
  const char* env = std::getenv("NUV_FIRST_SEED");
  return env ? std::max(1, std::atoi(env)) : 1;
}

// Chapters of closed and numeric questions (some rotated), a loop of two
// items, routings of every walk kind: go-tos (also inside rotated chapters),
// skips, value routings onto later numbers (constant or drawn), written
// text, messages, ignored responses, and come-backs when `comeBacks`.
std::unique_ptr<CQuestionnaire> MakeRandomSurvey(std::mt19937& rng, bool comeBacks, std::vector<int>& numbers) {
  using namespace nuv;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int id = 1;
  std::vector<int> questions;
  const int chapters = 1 + pick(3);
  for (int c = 0; c < chapters; ++c) {
    CQuestion* ch = nuvtest::AddElement(*q, id++, kElementChapter, kTypeUnknown, 1, "C" + std::to_string(c));
    ch->m_rotationType = pick(2);
    const int count = 2 + pick(5);
    for (int k = 0; k < count; ++k) {
      const bool numeric = pick(3) == 0;
      std::string shortcut = "Q" + std::to_string(id);
      CQuestion* e = nuvtest::AddElement(*q, id, kElementQuestion, numeric ? kTypeNumeric : kTypeClosed, 2, shortcut,
                                         numeric ? 0 : 3);
      if (numeric) {
        e->m_minimum = 0;
        e->m_maximum = 1000;
        e->m_length = 4;
        numbers.push_back(id);
      }
      questions.push_back(id++);
    }
  }
  if (pick(2)) {
    nuvtest::AddElement(*q, id++, kElementLoop, kLoopTable, 1, "L", 2);
    nuvtest::AddElement(*q, id, kElementQuestion, kTypeClosed, 2, "LQ" + std::to_string(id), 2);
    questions.push_back(id++);
  }
  nuvtest::AddElement(*q, id, kElementQuestion, kTypeClosed, 1, "END", 2);
  questions.push_back(id++);
  const int routings = 2 + pick(8);
  for (int r = 0; r < routings; ++r) {
    const int from = questions[static_cast<std::size_t>(pick(static_cast<int>(questions.size())))];
    const int to = questions[static_cast<std::size_t>(pick(static_cast<int>(questions.size())))];
    const std::int16_t kind = pick(2) ? 10 : 11;
    CFiltre* f = nullptr;
    switch (pick(comeBacks ? 8 : 7)) {
      case 0: f = &nuvtest::AddRouting(*q, from, CFiltre::kAllerA, to, kind); break;
      case 1: f = &nuvtest::AddRouting(*q, from, CFiltre::kNePasPoser, to, kind); break;
      case 2:
        if (numbers.empty()) break;
        f = &nuvtest::AddRouting(*q, from, pick(2) ? CFiltre::kSpecifierValeur : CFiltre::kValeurEtCacher,
                                 numbers[static_cast<std::size_t>(pick(static_cast<int>(numbers.size())))], kind);
        f->SetValueIfTrue(pick(2) ? "5" : "Random(900)");
        break;
      case 3: f = &nuvtest::AddRouting(*q, from, CFiltre::kScriptNuvra, 0, kind); f->SetValueIfTrue("Write \"M;\""); break;
      case 4: f = &nuvtest::AddRouting(*q, from, CFiltre::kMessage, 0, kind); f->SetMessage("m"); break;
      case 5: f = &nuvtest::AddRouting(*q, from, CFiltre::kIgnorerReponses, to, kind); f->SetIgnoredReponses("1"); break;
      case 6: f = &nuvtest::AddRouting(*q, from, CFiltre::kAllerAIncomplet, to, kind); break;
      default: f = &nuvtest::AddRouting(*q, from, CFiltre::kRevenirA, to, kind); break;
    }
    // A scripted condition that draws, so a replay must draw the same numbers.
    if (f && kind == 11) f->SetCondition("Random(3) <> 1");
  }
  return q;
}

// The oracle: the answer typed at a slot depends on the seed and the slot only.
void Answer(CMasqueSaisie& e, int slot, std::uint32_t seed) {
  const CQuestion& question = e.GetQuestionnaire()->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
  const std::uint32_t h = seed * 2654435761u + static_cast<std::uint32_t>(slot) * 40503u;
  Err err;
  if (question.GetNbreModalite() > 0) {
    std::int32_t code = question.GetModalite(static_cast<int>(h % static_cast<std::uint32_t>(question.GetNbreModalite()))).GetCode();
    e.StockerReponseModalite(slot, false, {code}, err);
  } else {
    e.StockerReponseNumerique(slot, std::to_string(100 + h % 800), false, err);
  }
}

// Walks answering every slot asked; the slots asked, at most `bound` of them.
std::vector<int> Walk(CMasqueSaisie& e, std::uint32_t seed, int bound, int stopAt = -1) {
  std::vector<int> path;
  while (static_cast<int>(path.size()) < bound && e.Avancer()) {
    int s = e.m_currentPosition;
    path.push_back(s);
    Answer(e, s, seed);
    if (s == stopAt) break;
  }
  return path;
}

std::string Show(const CReponse& r) {
  std::string s = "state " + std::to_string(r.GetState()) + " text '" + r.GetReponse() + "' visited " +
                  std::to_string(r.m_visited) + " codes";
  for (auto c : r.GetCodes()) s += " " + std::to_string(c);
  return s;
}

std::string Bytes(CMasqueSaisie& e) {
  CMemoryArchiveStream stream;
  CArchiveVersion ar(&stream, CArchiveVersion::store);
  e.Serialize(ar);
  ar.Close();
  return stream.GetBytes();
}

TEST(WalkProperty, GoingBackGivesAFreshWalksStateWithTheTypedAnswers) {
  const int seeds = Seeds();
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    std::vector<int> numbers;
    auto q = MakeRandomSurvey(rng, false, numbers);
    CMasqueSaisie e(q.get());
    ASSERT_TRUE(e.Creer(seed));
    const int bound = 4 * e.GetNbreReponse() + 10;
    std::vector<int> path = Walk(e, static_cast<std::uint32_t>(seed), bound);
    ASSERT_LT(static_cast<int>(path.size()), bound) << "seed " << seed << ": the walk does not end";
    if (path.empty()) continue;
    const int p = path[rng() % path.size()];
    CMasqueSaisie fresh(q.get());
    ASSERT_TRUE(fresh.Creer(seed));
    Walk(fresh, static_cast<std::uint32_t>(seed), bound, p);
    ASSERT_EQ(fresh.m_currentPosition, p) << "seed " << seed;
    const std::string expected = Bytes(fresh);

    CMasqueSaisie back = e;
    back.ReculerUpTo(p);
    EXPECT_EQ(Bytes(back), expected) << "seed " << seed << ": ReculerUpTo(" << p << ")";
    EXPECT_EQ(back.GetWrittenText(), fresh.GetWrittenText()) << "seed " << seed;

    // Reculer keeps later answers for display; the slots up to the position are the fresh walk's.
    CMasqueSaisie shown = e;
    shown.Reculer(p);
    for (int k = 0; k <= shown.GetWalkRank(p); ++k) {
      int s = shown.GetSlotAtRank(k);
      EXPECT_EQ(shown.GetReponse(s), fresh.GetReponse(s)) << "seed " << seed << " slot " << s << ": "
                                                          << Show(shown.GetReponse(s)) << " / " << Show(fresh.GetReponse(s));
    }
    EXPECT_EQ(shown.GetWrittenText(), fresh.GetWrittenText()) << "seed " << seed;

    // Going on from either, or from an archive of it, ends as the walk that never went back.
    CMasqueSaisie again = back;
    std::vector<int> rest = Walk(again, static_cast<std::uint32_t>(seed), bound);
    std::vector<int> freshRest = Walk(fresh, static_cast<std::uint32_t>(seed), bound);
    EXPECT_EQ(rest, freshRest) << "seed " << seed;
    EXPECT_EQ(Bytes(again), Bytes(fresh)) << "seed " << seed;

    CMemoryArchiveStream stream(Bytes(back));
    CMasqueSaisie read(q.get());
    CArchiveVersion in(&stream, CArchiveVersion::load);
    read.Serialize(in);
    EXPECT_EQ(Walk(read, static_cast<std::uint32_t>(seed), bound), freshRest) << "seed " << seed;

    // Stepping back for entry lands on the previous answer, as a fresh walk left it.
    CMasqueSaisie entry = e;
    entry.m_currentPosition = p;
    if (entry.MoveBackForEntry(p)) {
      const int at = entry.m_currentPosition;
      CMasqueSaisie upTo(q.get());
      ASSERT_TRUE(upTo.Creer(seed));
      Walk(upTo, static_cast<std::uint32_t>(seed), bound, at);
      EXPECT_EQ(upTo.m_currentPosition, at) << "seed " << seed;
      for (int k = 0; k <= entry.GetWalkRank(at); ++k) {
        int s = entry.GetSlotAtRank(k);
        EXPECT_EQ(entry.GetReponse(s), upTo.GetReponse(s)) << "seed " << seed << " slot " << s << " at " << at << ": "
                                                            << Show(entry.GetReponse(s)) << " / " << Show(upTo.GetReponse(s));
      }
    }
  }
}

// Richer questionnaires: rotated chapters and responses, a table loop
// holding a counter loop, two versions (routings of one; with
// `elementVersions`, questions and responses of one version or both too), a question whose responses come only
// through its link to an earlier one (those chosen there), routings of every
// walk kind with closed, numeric and script conditions, some run before the
// question or even when it is skipped, "come back to" routings on their
// start question's answer, and one screen per chapter and per loop body.
std::unique_ptr<CQuestionnaire> MakeRichSurvey(std::mt19937& rng, bool elementVersions = false) {
  using namespace nuv;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  q->AddVersion(std::make_unique<CVersion>(3, "V3"));
  q->AddVersion(std::make_unique<CVersion>(4, "V4"));
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int id = 1;
  std::vector<int> questions, numbers, closed;
  std::vector<std::vector<int>> pages;
  auto question = [&](int level, bool numeric) {
    CQuestion* e =
        nuvtest::AddElement(*q, id, kElementQuestion, numeric ? kTypeNumeric : kTypeClosed, level,
                            "Q" + std::to_string(id), numeric ? 0 : 3);
    if (numeric) {
      e->m_minimum = 0;
      e->m_maximum = 1000;
      e->m_length = 4;
      numbers.push_back(id);
    } else {
      e->m_rotationType = pick(3) == 0 ? 1 + pick(4) : 0;
      closed.push_back(id);
      // A response of one version only (the others stay for every version).
      if (elementVersions && pick(4) == 0) e->GetAdrModalite(0)->SetVersions({static_cast<std::uint32_t>(3 + pick(2))});
    }
    // A question of one version, or of both.
    if (elementVersions && pick(5) == 0)
      e->SetVersions(pick(3) ? CDWordArray{static_cast<std::uint32_t>(3 + pick(2))} : CDWordArray{3, 4});
    questions.push_back(id);
    pages.back().push_back(id);
    return id++;
  };
  const int chapters = 2 + pick(3);
  for (int c = 0; c < chapters; ++c) {
    CQuestion* ch =
        nuvtest::AddElement(*q, id++, kElementChapter, kTypeUnknown, 1, "C" + std::to_string(c));
    ch->m_rotationType = pick(2);
    pages.emplace_back();
    const int count = 2 + pick(4);
    for (int k = 0; k < count; ++k) question(2, pick(3) == 0);
  }
  if (pick(3)) {
    nuvtest::AddElement(*q, id++, kElementLoop, kLoopTable, 1, "L", 2)->m_rotationType = pick(2);
    pages.emplace_back();
    question(2, false);
    CQuestion* k = nuvtest::AddElement(*q, id++, kElementLoop, kLoopCounter, 2, "K");
    k->m_maxResponses = static_cast<std::int16_t>(1 + pick(2));
    pages.emplace_back();
    question(3, true);
  }
  pages.emplace_back();
  question(1, false);
  if (pick(2)) {
    // Responses only through its link: the source's responses chosen there.
    const int source = closed[static_cast<std::size_t>(pick(static_cast<int>(closed.size())))];
    CQuestion* linked =
        nuvtest::AddElement(*q, id, kElementQuestion, kTypeClosed, 1, "Q" + std::to_string(id));
    linked->m_linkSource = source;
    linked->m_linkType = 2;
    linked->m_allowDK = true;
    questions.push_back(id);
    pages.back().push_back(id++);
  }
  auto any = [&](const std::vector<int>& v) {
    return v[static_cast<std::size_t>(pick(static_cast<int>(v.size())))];
  };
  const int routings = 3 + pick(10);
  for (int r = 0; r < routings; ++r) {
    const int from = any(questions), to = any(questions);
    const bool numeric = std::find(numbers.begin(), numbers.end(), from) != numbers.end();
    CFiltre* f = nullptr;
    const int kind = pick(14);
    switch (kind) {
      case 0:
      case 1:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kAllerA, to);
        break;
      case 13:
        // Back to an earlier question when the start question's answer is
        // one response: the respondent who changes it there goes on.
        // (A question of its own responses: one offered a single response could not change.)
        if (to >= from || std::find(closed.begin(), closed.end(), from) == closed.end()) break;
        f = &nuvtest::AddRouting(*q, from, CFiltre::kRevenirA, to);
        break;
      case 2:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kNePasPoser, to);
        break;
      case 3:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kNePoserQueSi, to);
        break;
      case 4:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kRendreInvisible, to);
        break;
      case 5:
        if (numbers.empty()) break;
        f = &nuvtest::AddRouting(
            *q, from, pick(2) ? CFiltre::kSpecifierValeur : CFiltre::kValeurEtCacher, any(numbers));
        f->SetValueIfTrue(pick(2) ? "5" : "Random(900)");
        break;
      case 6:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kScriptNuvra, 0);
        f->SetValueIfTrue("Write \"W\" + Str(Random(9))");
        break;
      case 7:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kMessage, 0);
        f->SetMessage("m");
        break;
      case 8:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kIgnorerReponses, any(closed));
        f->SetIgnoredReponses("1");
        break;
      case 9:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kAllerAIncomplet, to);
        break;
      case 10:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kScenarioCourant, 0);
        f->m_versionId = 3 + pick(2);
        break;
      case 11:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kAllerASansSauver, to);
        break;
      default:
        f = &nuvtest::AddRouting(*q, from, CFiltre::kChangerOrdreReponses, any(closed));
        f->SetValueIfTrue("3;1;2");
        break;
    }
    if (!f) continue;
    // Conditions on the start question's answer, or scripts reading it and drawing.
    switch (kind == 13 ? 4 : pick(4)) {
      case 4:
        f->m_conditionKind = 12;  // has the response
        f->SetModalites(std::to_string(1 + pick(3)) + ";");
        break;
      case 0:
        break;
      case 1:
        if (numeric) {
          f->m_conditionKind = static_cast<std::int16_t>(17 + pick(9));
          f->SetModalites(std::to_string(100 + pick(800)) + "@" + std::to_string(500 + pick(500)));
        } else {
          f->m_conditionKind = static_cast<std::int16_t>(12 + pick(5));
          f->SetModalites(std::to_string(1 + pick(3)) + ";");
        }
        break;
      case 2:
        f->m_conditionKind = 11;
        f->SetCondition("Random(3) <> 1");
        break;
      default:
        f->m_conditionKind = 11;
        f->SetCondition("??Q" + std::to_string(any(questions)) + "?? = ??Q" + std::to_string(from) +
                        "??");
        break;
    }
    f->m_avant = kind != 13 && pick(5) == 0;
    f->m_evenWhenSkipped = kind != 13 && pick(6) == 0;
    if (pick(6) == 0) f->SetVersions({static_cast<std::uint32_t>(3 + pick(2))});
  }
  auto g = std::make_unique<CScreenGroup>();
  g->SetName("Desktop");
  q->AddScreenGroup(std::move(g));
  for (const std::vector<int>& page : pages) {
    if (page.empty()) continue;
    auto screen = std::make_unique<CEcran>(q.get());
    screen->SetGroup(0);
    for (int qid : page) {
      auto e = std::make_unique<CElement>(
          std::find(numbers.begin(), numbers.end(), qid) != numbers.end() ? kElemNumeric
                                                                          : kElemResponseList);
      e->SetCodeQuestion(qid);
      e->m_rect = CRectDouble(100, 0, 2000, 250);
      screen->AddElement(std::move(e));
    }
    int index = q->AddEcran(std::move(screen));
    q->GetAdrScreenGroup(0)->AddScreen(index);
  }
  return q;
}

// What the respondent answered last at each slot.
struct STypedAnswer {
  std::vector<std::int32_t> codes;
  std::string text;
};
using FinalAnswers = std::map<int, STypedAnswer>;

void Store(CMasqueSaisie& e, int slot, const STypedAnswer& a) {
  Err err;
  const CQuestion& question =
      e.GetQuestionnaire()->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
  if (question.GetTypeQuestion() == nuv::kTypeClosed)
    e.StockerReponseModalite(slot, false, a.codes, err);
  else
    e.StockerReponseNumerique(slot, a.text, false, err);
}

STypedAnswer Draw(CMasqueSaisie& e, int slot, std::mt19937& rng) {
  const CQuestion& question =
      e.GetQuestionnaire()->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
  STypedAnswer a;
  if (question.m_linkType != 0 || question.GetNbreModalite() > 0) {
    // What the engine offers there: the responses of the interview's version,
    // those of a link that it leaves.
    std::vector<std::int32_t> codes, offered;
    question.GetAllModalityCodes(codes, question.m_linkType != 0);
    const std::vector<std::uint8_t> excluded = e.IntegrerLiaison(slot, codes);
    for (std::size_t k = 0; k < codes.size(); ++k)
      if (!excluded[k]) offered.push_back(codes[k]);
    a.codes = {offered.empty() ? nuv::kCodeNoAnswer : offered[rng() % offered.size()]};
  } else
    a.text = std::to_string(100 + rng() % 800);
  return a;
}

// A new answer, unlike `current` where the question offers another: the
// respondent asked again and again by a "come back to" changes the answer.
STypedAnswer DrawOther(CMasqueSaisie& e, int slot, std::mt19937& rng, const STypedAnswer& current) {
  STypedAnswer a = Draw(e, slot, rng);
  for (int k = 0; k < 8 && a.codes == current.codes && a.text == current.text; ++k) a = Draw(e, slot, rng);
  return a;
}

// A fresh interview walked to its end with the final answers.
std::string FreshWalk(CMasqueSaisie& fresh, int seed, const FinalAnswers& answers, int bound,
                      int& unknown, std::int32_t version = 0) {
  fresh.SetVersion(version);
  fresh.Creer(seed);
  std::mt19937 rng(1);
  for (int steps = 0; steps < bound && fresh.Avancer(); ++steps) {
    const int s = fresh.m_currentPosition;
    auto it = answers.find(s);
    if (it == answers.end()) ++unknown;
    Store(fresh, s, it != answers.end() ? it->second : Draw(fresh, s, rng));
  }
  return Bytes(fresh) + "|" + fresh.GetWrittenText();
}

// The routings, to look at a failing seed (NUV_TRACE).
std::string Routings(const CQuestionnaire& q) {
  std::string out;
  if (!std::getenv("NUV_TRACE")) return out;
  for (int i = 0; i < q.GetNbreFiltre(); ++i) {
    const CFiltre& f = q.GetFiltre(i);
    out += "\n  " + std::to_string(f.GetCodeQuestionDepart()) + " type " +
           std::to_string(f.GetTypeFiltre()) + " -> " + std::to_string(f.GetCodeQuestionArrivee()) +
           " kind " + std::to_string(f.m_conditionKind) + " '" + f.GetCondition() +
           f.GetModalites() + "' avant " + std::to_string(f.m_avant) + " skipped " +
           std::to_string(f.m_evenWhenSkipped) + " versions " +
           std::to_string(f.GetVersions().size());
  }
  return out;
}

// Where two interviews part: the first slot that differs, or the walk state.
std::string Difference(const CMasqueSaisie& a, const CMasqueSaisie& b) {
  for (int s = 0; s < a.GetNbreReponse() && s < b.GetNbreReponse(); ++s)
    if (a.GetReponse(s) != b.GetReponse(s))
      return "slot " + std::to_string(s) + ": " + Show(a.GetReponse(s)) + " / fresh " +
             Show(b.GetReponse(s));
  if (a.GetWrittenText() != b.GetWrittenText())
    return "written '" + a.GetWrittenText() + "' / fresh '" + b.GetWrittenText() + "'";
  return "walk state (messages " + std::to_string(a.GetRoutingMessages().size()) + " / " +
         std::to_string(b.GetRoutingMessages().size()) + ", version " +
         std::to_string(a.GetVersion()) + " / " + std::to_string(b.GetVersion()) + ", position " +
         std::to_string(a.m_currentPosition) + " / " + std::to_string(b.m_currentPosition) + ")";
}

// Any mix of back moves and changed answers, walked on to the end, leaves
// the interview a fresh walk with the same final answers leaves, byte for byte.
TEST(WalkProperty, BackMovesAndChangedAnswersEndAsAFreshWalk) {
  const int walks = Seeds() * 4;
  int differ = 0;
  for (int seed = FirstSeed(); seed <= walks; ++seed) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed) * 7919u);
    auto q = MakeRichSurvey(rng, true);
    CMasqueSaisie e(q.get());
    // The version the interview starts in: none, or one chosen for it.
    const std::int32_t version = static_cast<std::int32_t>(rng() % 3) == 0 ? 0 : 3 + static_cast<std::int32_t>(rng() % 2);
    e.SetVersion(version);
    ASSERT_TRUE(e.Creer(seed));
    // "Come back to" re-asks its questions until the answer that sends back changes.
    const int bound = 16 * e.GetNbreReponse() + 200;
    FinalAnswers answers;
    std::vector<int> asked;
    std::map<int, int> timesAsked;
    int backMoves = 0, steps = 0;
    std::string moves;
    while (steps++ < bound && e.Avancer()) {
      const int s = e.m_currentPosition;
      asked.push_back(s);
      const int move = backMoves < 6 ? static_cast<int>(rng() % 100) : 99;
      if (move < 24 && asked.size() > 1) {
        ++backMoves;
        const int to = asked[rng() % (asked.size() - 1)];
        if (e.GetWalkRank(to) < e.GetWalkRank(s) && e.GetReponse(to).EstTypeReponseLisible() &&
            e.GetReponse(to).m_visited) {
          if (move < 8)
            e.Reculer(to), moves += " Reculer(" + std::to_string(to) + ")";
          else if (move < 16)
            e.ReculerUpTo(to), moves += " ReculerUpTo(" + std::to_string(to) + ")";
          else if (e.MoveBackForEntry(s))
            moves += " MoveBackForEntry(" + std::to_string(s) + ")";
        }
      }
      const int at = e.m_currentPosition;
      const CReponse& r = e.GetReponse(at);
      // Change the answer, type the one shown again, or go on with it.
      const int how = static_cast<int>(rng() % 3);
      if (++timesAsked[at] > 3 && r.EstTypeReponseLisible()) {
        Store(e, at, DrawOther(e, at, rng, STypedAnswer{r.GetCodes(), r.GetReponse()}));
      } else if (how == 0 || !r.EstTypeReponseLisible()) {
        Store(e, at, Draw(e, at, rng));
      } else if (how == 1) {
        Store(e, at, STypedAnswer{r.GetCodes(), r.GetReponse()});
      }
      answers[at] = STypedAnswer{e.GetReponse(at).GetCodes(), e.GetReponse(at).GetReponse()};
      if (std::getenv("NUV_TRACE"))
        moves +=
            " " + std::to_string(at) +
            (how == 0   ? "="
             : how == 1 ? ":"
                        : "~") +
            e.GetReponse(at).GetReponse() +
            (e.GetReponse(at).GetCodes().empty() ? ""
                                                 : std::to_string(e.GetReponse(at).GetCodes()[0]));
    }
    ASSERT_LT(steps, bound) << "seed " << seed << ": the walk does not end" << moves << Routings(*q);
    int unknown = 0;
    CMasqueSaisie fresh(q.get());
    const std::string expected = FreshWalk(fresh, seed, answers, bound, unknown, version);
    const std::string got = Bytes(e) + "|" + e.GetWrittenText();
    EXPECT_EQ(unknown, 0) << "seed " << seed
                          << ": the fresh walk asks a slot the walk never answered";
    // Where no routing changes the version, a question of other versions
    // is never asked; an interview without a version takes them all.
    bool versionChanges = false;
    for (int i = 0; i < q->GetNbreFiltre(); ++i) versionChanges |= q->GetFiltre(i).m_versionId != 0;
    for (int s = 0; s < fresh.GetNbreReponse() && !versionChanges && version != 0; ++s) {
      const CReponse& r = fresh.GetReponse(s);
      // Only what the walk asked: a value a routing set there is the routing's.
      if (r.IsIteration() || r.GetQuestionIndex() < 0 || !r.EstTypeReponseLisible() || !r.m_visited) continue;
      const CDWordArray& versions = q->GetQuestion(r.GetQuestionIndex()).GetVersions();
      EXPECT_TRUE(versions.empty() || std::find(versions.begin(), versions.end(),
                                                static_cast<std::uint32_t>(version)) != versions.end())
          << "seed " << seed << ": slot " << s << " of another version is asked";
    }
    if (got != expected) {
      ++differ;
      ADD_FAILURE() << "seed " << seed << ": " << Difference(e, fresh) << " after" << moves
                    << Routings(*q);

      if (differ > 5) break;
    }
  }
  EXPECT_EQ(differ, 0);
}

// Page by page: storing pages, going back one or more pages (answers kept)
// and submitting them changed or not ends as a fresh walk with the final answers.
TEST(WalkProperty, GoingBackPagesAndChangingThemEndsAsAFreshWalk) {
  const int walks = Seeds() * 2;
  int differ = 0, kept = 0;
  for (int seed = FirstSeed(); seed <= walks; ++seed) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed) * 104729u);
    auto q = MakeRichSurvey(rng);
    CMasqueSaisie e(q.get());
    ASSERT_TRUE(e.Creer(seed));
    const int bound = 12 * e.GetNbreReponse() + 200;  // come-backs re-ask their questions
    FinalAnswers answers;
    std::map<int, int> timesAsked;
    std::unique_ptr<CEcran> screen;
    int backMoves = 0, steps = 0;
    std::string moves;
    while (steps++ < bound && e.AvancerEcran(screen) && screen) {
      const int move = backMoves < 5 ? static_cast<int>(rng() % 100) : 99;
      if (move < 25) {
        ++backMoves;
        const int pagesBack = 1 + static_cast<int>(rng() % 2);
        for (int k = 0; k < pagesBack; ++k) {
          if (!e.ReculerEcran(e.m_currentPosition)) break;
          moves += " back";
        }
        continue;
      }
      CListeTriee positions;
      screen->FindEntryPositions(positions, &e);
      std::vector<CMasqueSaisie::SScreenAnswer> page;
      for (int p : positions) {
        const CReponse& r = e.GetReponse(p);
        // What the page hides: skipped, read-only, of another version.
        if (r.EstTypeReponseSautee() || r.GetState() == CReponse::kReadOnly || e.IsOfOtherVersion(p)) continue;
        STypedAnswer a{r.GetCodes(), r.GetReponse()};
        if (r.EstTypeReponseLisible()) ++kept;
        // A page shown again with its answers: most are submitted as shown.
        if (++timesAsked[p] > 3 && r.EstTypeReponseLisible()) a = DrawOther(e, p, rng, a);
        else if (!r.EstTypeReponseLisible() || rng() % 4 == 0) a = Draw(e, p, rng);
        CMasqueSaisie::SScreenAnswer sa;
        sa.position = p;
        sa.codes = a.codes;
        sa.text = a.text;
        page.push_back(sa);
      }
      std::vector<Err> errors;
      e.StockerEcran(page, false, errors);
      moves += " page";
      if (std::getenv("NUV_TRACE") && e.m_currentPosition < e.GetNbreReponse()) {
        moves += "[at " + std::to_string(screen->GetFirstPositionSaisie()) + ": ";
        for (const auto& sa : page) moves += std::to_string(sa.position) + " ";
        moves += "-> " + std::to_string(e.m_currentPosition) + " screen " +
                 std::to_string(e.GetScreenForPosition(e.m_currentPosition)) + " next " +
                 std::to_string(e.NextAskableAfter(e.m_currentPosition)) + " q " +
                 std::to_string(e.GetReponse(e.m_currentPosition).GetQuestionIndex()) + "]";
      }
      // What was typed, not what a routing of the page wrote over it.
      for (const auto& sa : page) {
        const std::int16_t state = e.GetReponse(sa.position).GetState();
        if (state != CReponse::kNotReached && !e.GetReponse(sa.position).EstTypeReponseSautee())
          answers[sa.position] = STypedAnswer{sa.codes, sa.text};
      }
    }
    ASSERT_LT(steps, bound) << "seed " << seed << ": the walk does not end";
    int unknown = 0;
    CMasqueSaisie fresh(q.get());
    const std::string expected = FreshWalk(fresh, seed, answers, bound, unknown);
    const std::string got = Bytes(e) + "|" + e.GetWrittenText();
    if (got != expected) {
      ++differ;
      ADD_FAILURE() << "seed " << seed << ": " << Difference(e, fresh) << " (" << unknown
                    << " unanswered) after" << moves << Routings(*q);
      if (differ > 5) break;
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(kept, 0) << "pages shown again show their answers";
}

TEST(WalkProperty, EveryWalkEnds) {
  const int seeds = Seeds();
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed) + 7777u);
    std::vector<int> numbers;
    auto q = MakeRandomSurvey(rng, true, numbers);
    CMasqueSaisie e(q.get());
    ASSERT_TRUE(e.Creer(seed));
    // Come-backs may loop; Avancer then stops with an entry error.
    const int bound = (CMasqueSaisie::kMaxComeBacks + 2) * (e.GetNbreReponse() + 2);
    int steps = 0;
    while (steps < bound && e.Avancer()) {
      Answer(e, e.m_currentPosition, static_cast<std::uint32_t>(seed));
      ++steps;
    }
    ASSERT_LT(steps, bound) << "seed " << seed;
  }
}

// The case by name: S sets N to 5, the respondent types 99, going back to a
// later question keeps 99; written text does not pile up.
TEST(WalkProperty, AValueRoutingDoesNotOverwriteTheTypedAnswer) {
  auto q = nuvtest::MakeSurvey();
  using I = nuvtest::SurveyIds;
  nuvtest::AddRouting(*q, I::kSingle, CFiltre::kSpecifierValeur, I::kNumber).SetValueIfTrue("5");
  nuvtest::AddRouting(*q, I::kMulti, CFiltre::kScriptNuvra, 0).SetValueIfTrue("Write \"M;\"");
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(3));
  const int n = m.TrouverCodeQuestion(I::kNumber, 2, -1), o = m.TrouverCodeQuestion(I::kOpen, 2, -1);
  Err err;
  while (m.Avancer() && m.m_currentPosition != o) {
    int s = m.m_currentPosition;
    if (s == n) {
      EXPECT_EQ(m.GetReponse(n).GetReponse(), "5");
      ASSERT_TRUE(m.StockerReponseNumerique(n, "99", true, err));
    } else {
      ASSERT_TRUE(m.StockerReponseModalite(s, true, {q->GetQuestion(m.GetReponse(s).GetQuestionIndex()).GetModalite(0).GetCode()}, err));
    }
  }
  ASSERT_EQ(m.m_currentPosition, o);
  EXPECT_EQ(m.GetWrittenText(), "M;");
  for (int k = 0; k < 3; ++k) {
    m.ReculerUpTo(o);
    EXPECT_EQ(m.GetReponse(n).GetReponse(), "99");
    m.Reculer(o);
    EXPECT_EQ(m.GetReponse(n).GetReponse(), "99");
  }
  EXPECT_EQ(m.GetWrittenText(), "M;");
}

// A go-to whose target comes earlier in a rotated chapter's walk order skips
// ahead and never loops back.
TEST(WalkProperty, AForwardGoToInARotatedChapterNeverMovesBack) {
  for (int seed = 1; seed <= 40; ++seed) {
    auto q = nuvtest::MakeSurvey();
    nuvtest::AddRotations(*q);
    using I = nuvtest::SurveyIds;
    nuvtest::AddRouting(*q, I::kOpen, CFiltre::kAllerA, I::kDate);
    nuvtest::AddRouting(*q, I::kSingle, CFiltre::kAllerA, I::kNumber);
    CMasqueSaisie m(q.get());
    ASSERT_TRUE(m.Creer(seed));
    int last = -1, steps = 0;
    while (steps < 200 && m.Avancer()) {
      EXPECT_GT(m.GetWalkRank(m.m_currentPosition), last) << "seed " << seed;
      last = m.GetWalkRank(m.m_currentPosition);
      Answer(m, m.m_currentPosition, static_cast<std::uint32_t>(seed));
      ++steps;
    }
    EXPECT_LT(steps, 200) << "seed " << seed;
  }
}

TEST(WalkProperty, AComeBackThatAlwaysFiresStopsWithAnEntryError) {
  auto q = nuvtest::MakeSurvey();
  using I = nuvtest::SurveyIds;
  nuvtest::AddRouting(*q, I::kNumber, CFiltre::kRevenirA, I::kSingle);
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  int steps = 0;
  while (m.Avancer()) {
    Answer(m, m.m_currentPosition, 1);
    ASSERT_LT(++steps, 4 * CMasqueSaisie::kMaxComeBacks);
  }
  ASSERT_NE(m.GetWalkError(), nullptr);
  EXPECT_FALSE(m.GetWalkError()->m_message.empty());
}

}  // namespace

namespace {

// An echoed open answer reaches the page as text.
TEST(WalkProperty, AnEncodedWriteIsEscaped) {
  auto q = nuvtest::MakeSurvey();
  using I = nuvtest::SurveyIds;
  nuvtest::AddRouting(*q, I::kOpen, CFiltre::kScriptNuvra, 0).SetValueIfTrue("WriteEncoded ??O??\nWrite \"<b>\"");
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  const int o = m.TrouverCodeQuestion(I::kOpen, 2, -1);
  ASSERT_TRUE(m.AvancerUpTo(o));
  Err err;
  ASSERT_TRUE(m.StockerReponseOuverte(o, "<script>alert('x')</script> & \"co\"", true, err));
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.GetWrittenText(), "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;co&quot;<b>");
}

}  // namespace
