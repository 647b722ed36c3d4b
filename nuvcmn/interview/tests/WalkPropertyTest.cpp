// Seeded questionnaires walked with a seeded answer oracle: going back gives
// the state of a fresh walk with the typed answers kept, and every walk ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using Err = CMasqueSaisie::ErrorPtr;

namespace {

int Seeds() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? std::max(1, std::atoi(env)) : 300;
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
