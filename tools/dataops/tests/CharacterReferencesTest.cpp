// Character references: the decoder by cases, hostile lengths in bounded
// time, open answers of walked-like interviews against the answers read
// before, and captions of every language.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "InvertedFixture.h"
#include "SeededSurvey.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/CharacterReferences.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

using namespace nuvratools;

TEST(CharacterReferences, DecodeByCases) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a&#233;b",
       "a\xC3\xA9"
       "b"},
      {"&#38;#65;", "A"},  // decoded twice
      {"&#38;&#65;", "&A"},
      {"&#38;#38;#233;", "\xC3\xA9"},
      {"&#x41;", "&#x41;"},
      {"&#;", "&#;"},
      {"x&#65", "x&#65"},
      {"&#65;&#66;&#x43;&#68;", "AB&#x43;D"},
      {"&# 65 ;", "A"},
      {"&#+65;", "A"},
      {"&#65601;", "\xF0\x90\x81\x81"},  // U+10041, not its low 16 bits
      {"&#1114111;", "\xF4\x8F\xBF\xBF"},
      {"&#1114112;", "&#1114112;"},
      {"&#0;", "&#0;"},  // a NUL would cut the stored text
      {"&#55296;", "&#55296;"},
      {"&#57343;", "&#57343;"},
      {"&#-65;", "&#-65;"},
      {"&#99999999999;", "&#99999999999;"},
      {"&#abc &#65;", "&#abc A"},
      {"no reference", "no reference"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string t = c.in;
    EXPECT_EQ(DecodeCharacterReferences(t), -1);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

TEST(CharacterReferences, HostileLengthsStayAsWrittenInLinearTime) {
  // A thousand digits, a million starts without an end, a long chain of
  // ampersands decoding into each other: each returns promptly.
  std::string digits = "&#" + std::string(1000, '9') + ";";
  std::string t = digits;
  DecodeCharacterReferences(t);
  EXPECT_EQ(t, digits);
  std::string zeros = "&#" + std::string(1000, '0') + "65;";
  DecodeCharacterReferences(zeros);
  EXPECT_EQ(zeros, "A");
  std::string starts;
  for (int i = 0; i < 500000; ++i) starts += "&#1";
  starts += ";";
  std::string s = starts;
  DecodeCharacterReferences(s);
  EXPECT_EQ(s, starts.substr(0, starts.size() - 4) + "\x01");
  std::string chain = "&";
  for (int i = 0; i < 200000; ++i) chain += "#38;";
  chain += "#65;";
  DecodeCharacterReferences(chain);
  EXPECT_EQ(chain, "A");
}

namespace {

const char* const kOpenTexts[] = {"caf&#233; noir", "&#38;#65;", "plain",
                                  "&#0;x",          "&#65601;",  "&#233"};

struct SSurvey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
  std::vector<std::int32_t> ids;
};

// Interviews whose open answers (and, to prove they stay, numeric and date
// texts) hold references.
SSurvey WriteSurvey(const std::string& path, int interviews, unsigned seed) {
  SSurvey s;
  s.path = path;
  auto built = invtest::MakeLoopSurvey(4);
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(path));
  s.q->PreparerSaisie();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  std::mt19937 rng(seed);
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      CReponse& r = *m.GetAdrReponse(k);
      if (r.m_isIteration || r.m_questionIndex < 0 || r.m_text.empty()) continue;
      if (s.q->GetQuestion(r.m_questionIndex).EstOuverte()) r.m_text = kOpenTexts[rng() % 6];
    }
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, i + 1, m.GetAgentId(), m.IsCompleted(), false))
        << db.GetLastError();
    s.ids.push_back(id);
  }
  return s;
}

std::vector<CMasqueSaisie> ReadAll(const SSurvey& s) {
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(true));
  std::vector<CMasqueSaisie> all;
  for (const std::int32_t id : s.ids) {
    all.emplace_back(s.q.get());
    EXPECT_TRUE(db.ReadMasque(all.back(), id, false)) << id;
  }
  return all;
}

struct SStopAt : IProgress {
  int stopAt;
  int pos = 0;
  explicit SStopAt(int at) : stopAt(at) {}
  void SetText(const std::string&) override {}
  void SetRange(int, int) override {}
  void SetPos(int p) override { pos = p; }
  bool IsCancelRequested() const override { return pos >= stopAt; }
};

}  // namespace

// Each open slot equals its text read before, decoded; every other slot
// is as it was; only interviews with a changed open answer are written.
TEST(CharacterReferences, OpenAnswersAgainstTheInterviewsReadBefore) {
  nuvtest::CTempFolder dir;
  const SSurvey s = WriteSurvey(dir.File("s.qes"), 40, 11);
  const std::vector<CMasqueSaisie> before = ReadAll(s);
  std::vector<CMasqueSaisie> expected = before;
  int changed = 0;
  for (CMasqueSaisie& m : expected) {
    bool any = false;
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      CReponse& r = *m.GetAdrReponse(k);
      if (r.m_isIteration || r.m_questionIndex < 0 || !r.EstTypeReponseLisible() ||
          !s.q->GetQuestion(r.m_questionIndex).EstOuverte())
        continue;
      const std::string was = r.m_text;
      // The oracle: the cases of the decoder's table.
      if (was == "caf&#233; noir") r.m_text = "caf\xC3\xA9 noir";
      if (was == "&#38;#65;") r.m_text = "A";
      if (was == "&#65601;") r.m_text = "\xF0\x90\x81\x81";
      any = any || r.m_text != was;
    }
    changed += any ? 1 : 0;
  }
  ASSERT_GT(changed, 5);
  CToolsData data(s.q.get(), s.path, 0);
  {
    // A stopped run writes nothing.
    SStopAt stop(20);
    CMergeSurvey engine;
    engine.SetProgress(&stop);
    EXPECT_FALSE(engine.DecodeOpenAnswers(data));
    const std::vector<CMasqueSaisie> after = ReadAll(s);
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(invtest::View(after[i]), invtest::View(before[i])) << i;
  }
  CMergeSurvey engine;
  int written = -1;
  ASSERT_TRUE(engine.DecodeOpenAnswers(data, &written)) << engine.GetLastError();
  EXPECT_EQ(written, changed);
  const std::vector<CMasqueSaisie> after = ReadAll(s);
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(invtest::View(after[i]), invtest::View(expected[i])) << i;
  // A second pass finds nothing more to write.
  ASSERT_TRUE(engine.DecodeOpenAnswers(data, &written));
  EXPECT_EQ(written, 0);
}

// Every language's captions decoded, other texts as they were, the file
// saved and read back; no semi-open entries saved when there are none.
TEST(CharacterReferences, QuestionnaireCaptionsInEveryLanguage) {
  nuvtest::CTempFolder dir;
  const SSurvey s = WriteSurvey(dir.File("q.qes"), 1, 3);
  CQuestion& first = *s.q->GetAdrQuestion(s.q->FindQuestionByShortcut("S"));
  first.SetLocalisedLongCaption(1036, "Caf&#233; ou th&#233;");
  first.SetLocalisedLongCaption(1033, "Coffee or tea");
  first.SetLocalisedShortCaption(1033, "C&#38;#65;T");
  first.GetAdrModalite(0)->SetLocalisedShortCaption(1036, "Tr&#232;s");
  first.GetAdrModalite(1)->SetLocalisedShortCaption(1033, "&#0;kept");
  CToolsData data(s.q.get(), s.path, 0);
  CMergeSurvey engine;
  ASSERT_TRUE(engine.TranslateCharacterReferencesInQuestionnaire(data)) << engine.GetLastError();
  CQuestionnaire read;
  ASSERT_TRUE(read.Read(s.path));
  const CQuestion& q = *read.GetAdrQuestion(read.FindQuestionByShortcut("S"));
  EXPECT_EQ(q.GetLocalisedLongCaption(1036), "Caf\xC3\xA9 ou th\xC3\xA9");
  EXPECT_EQ(q.GetLocalisedLongCaption(1033), "Coffee or tea");
  EXPECT_EQ(q.GetLocalisedShortCaption(1033), "CAT");
  EXPECT_EQ(const_cast<CQuestion&>(q).GetAdrModalite(0)->GetLocalisedShortCaption(1036),
            "Tr\xC3\xA8s");
  EXPECT_EQ(const_cast<CQuestion&>(q).GetAdrModalite(1)->GetLocalisedShortCaption(1033),
            "&#0;kept");
  // The open questionnaire follows the save.
  EXPECT_EQ(s.q->GetAdrQuestion(s.q->FindQuestionByShortcut("S"))->GetLocalisedLongCaption(1036),
            "Caf\xC3\xA9 ou th\xC3\xA9");
}

// The decoding of open answers killed at seeded random interviews: every
// interview reads as before.
TEST(CharacterReferences, OpenAnswersKilledPartWayStayAsBefore) {
  nuvtest::CTempFolder dir;
  const SSurvey s = WriteSurvey(dir.File("c.qes"), 30, 19);
  std::vector<std::string> before;
  for (const CMasqueSaisie& m : ReadAll(s)) before.push_back(invtest::View(m));
  CToolsData data(s.q.get(), s.path, 0);
  std::mt19937 rng(91);
  for (int round = 0; round < 5; ++round) {
    const int at = 1 + static_cast<int>(rng() % 30);
    SCOPED_TRACE("killed at interview " + std::to_string(at));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      seeded::CStopAt kill(at, true);
      CMergeSurvey engine;
      engine.SetProgress(&kill);
      engine.DecodeOpenAnswers(data);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    std::vector<std::string> now;
    for (const CMasqueSaisie& m : ReadAll(s)) now.push_back(invtest::View(m));
    EXPECT_EQ(now, before);
  }
}
