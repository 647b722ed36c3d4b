// The model's own guarantees: id counters after every read, bad indexes,
// lookups kept in step with renames, and the unique shortcut rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "Fixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"

namespace {

// True means that the text parsed and the questionnaire was read. Values skipped on the way do not
// make it false; they show in GetLastErrorCode() of q.
bool FromXml(const std::string& doc, CQuestionnaire& q) {
  CMarkup m;
  return m.SetDoc(doc) && q.FromXML(m);
}

// Sets the first attribute of that name, adds it to the root element if absent, or removes it when
// value is null. It works on the text itself, so a test can write values that the model would not
// produce.
std::string SetAttribute(std::string doc, const std::string& name, const char* value) {
  // The leading space keeps the name from matching the tail of a longer attribute name.
  std::size_t at = doc.find(" " + name + "=\"");
  if (at == std::string::npos) {
    if (!value) return doc;
    // 14 is the length of "<Questionnaire", so the new attribute lands right after the tag name.
    std::size_t root = doc.find("<Questionnaire") + 14;
    return doc.insert(root, " " + name + "=\"" + value + "\"");
  }
  // The name plus 3 skips the space, the equals sign and the opening quote. The search starts at
  // the first character of the value and finds the closing quote even when the value is empty.
  std::size_t end = doc.find('"', at + name.size() + 3);
  return doc.erase(at, end + 1 - at).insert(at, value ? " " + name + "=\"" + value + "\"" : "");
}

// Scans the responses of the whole questionnaire, because response ids share one counter across
// questions. Gives 0 when there are no responses or no positive code.
std::int32_t HighestResponseId(const CQuestionnaire& q) {
  std::int32_t h = 0;
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    for (int k = 0; k < q.GetQuestion(i).GetNbreModalite(); ++k)
      h = std::max(h, q.GetQuestion(i).GetModalite(k).m_code);
  return h;
}

}  // namespace

TEST(IdCounters, RiseToTheHighestIdsAfterEveryRead) {
  const CQuestionnaire source = MakeFixture();
  const std::int32_t topQuestion = source.m_lastQuestionId, topResponse = HighestResponseId(source);
  ASSERT_GT(topQuestion, 0);
  ASSERT_GT(topResponse, 0);
  // Counters absent, low or unreadable in the XML.
  struct Case {
    // A null pointer removes the attribute from the document, and code is the error code expected
    // after reading. Low or absent counters are corrected silently; unreadable or negative ones
    // are reported as 10.
    const char* question;
    const char* response;
    int code;
  } cases[] = {
      {nullptr, nullptr, 0}, {"1", "1", 0}, {"0", "0", 0}, {"x", "-5", 10}, {"99", "999", 0}};
  for (const auto& c : cases) {
    std::string doc = SetAttribute(SetAttribute(Xml(source), "LastQuestionId", c.question),
                                   "LastResponseId", c.response);
    CQuestionnaire q;
    ASSERT_TRUE(FromXml(doc, q));
    EXPECT_EQ(q.GetLastErrorCode(), c.code)
        << (c.question ? c.question : "absent") << q.GetLastError();
    std::int32_t newQuestion = q.NewQuestionId(), newResponse = q.NewResponseId();
    // Whatever the file said, a new id must lie above the highest one in use, or two questions
    // could share it.
    EXPECT_GT(newQuestion, topQuestion);
    EXPECT_GT(newResponse, topResponse);
    int index;
    EXPECT_FALSE(q.FindQuestionById(newQuestion, index)) << "a new id never meets a file's";
    if (c.question && std::string(c.question) == "99") {
      EXPECT_EQ(newQuestion, 100) << "a higher counter is kept";
      EXPECT_EQ(newResponse, 1000);
    }
  }
  // The archive: counters written low are raised too.
  CQuestionnaire low = source;
  low.m_lastQuestionId = low.m_lastResponseId = 0;
  CMemoryArchiveStream s;
  {
    CArchiveVersion ar(&s, CArchiveVersion::store);
    // The version is set by hand when storing and again when loading. Both sides must agree, since
    // it is not read from the stream here.
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    low.Serialize(ar, "");
  }
  CMemoryArchiveStream in(s.GetBytes());
  CArchiveVersion ar(&in, CArchiveVersion::load);
  ar.m_version = CQuestionnaire::kNewestFileVersion;
  CQuestionnaire back;
  back.Serialize(ar, ".\\");
  EXPECT_EQ(back.GetLastErrorCode(), 0);
  // The stored counters were 0, so these values can only come from the ids found in the questions
  // and responses.
  EXPECT_EQ(back.m_lastQuestionId, topQuestion);
  EXPECT_EQ(back.m_lastResponseId, topResponse);
}

TEST(IdCounters, SharedIdsAreReportedAsCode10) {
  CQuestionnaire q = MakeFixture();
  // Gives question 3 the id of question 1. The read below still succeeds and reports the clash
  // through the error code, so the user keeps the data.
  q.GetAdrQuestion(3)->SetCodeQuestion(q.GetQuestion(1).GetCodeQuestion());
  CQuestionnaire back;
  ASSERT_TRUE(FromXml(Xml(q), back));
  EXPECT_EQ(back.GetLastErrorCode(), 10);
  EXPECT_NE(back.GetLastError().find("identifiants de question partagés : " +
                                     std::to_string(q.GetQuestion(1).GetCodeQuestion())),
            std::string::npos)
      << back.GetLastError();

  CQuestionnaire r = MakeFixture();
  CModalite* m = r.GetAdrQuestion(6)->GetAdrModalite(0);
  ASSERT_NE(m, nullptr);
  // The two responses belong to different questions. Sharing a code is still an error, as response
  // ids must be unique in the whole questionnaire.
  m->m_code = r.GetQuestion(1).GetModalite(0).m_code;
  CQuestionnaire back2;
  ASSERT_TRUE(FromXml(Xml(r), back2));
  EXPECT_EQ(back2.GetLastErrorCode(), 10);
  EXPECT_NE(back2.GetLastError().find("identifiants de réponse partagés"), std::string::npos)
      << back2.GetLastError();
}

TEST(IdCounters, ASharedShortcutIsReportedAsCode10NamingTheQuestions) {
  CQuestionnaire q = MakeFixture();
  const std::string name = q.GetQuestion(1).GetShortcut();
  q.GetAdrQuestion(3)->SetShortcut(name);
  for (const auto& [language, says] :
       {std::pair<std::uint32_t, std::string>{1036, "abréviations partagées (questions) : "},
        {1033, "shortcuts shared (questions): "}}) {
    // The message language is static, shared by all questionnaires, so it is set before the read
    // that builds the text and put back to 1036 at the end.
    CQuestionnaire::SetMessageLanguage(language);
    CQuestionnaire back;
    ASSERT_TRUE(FromXml(Xml(q), back));
    EXPECT_EQ(back.GetLastErrorCode(), 10);
    // The message shows one-based positions: indexes 1 and 3 appear as (2, 4).
    EXPECT_NE(back.GetLastError().find(says + name + " (2, 4)"), std::string::npos)
        << back.GetLastError();
    // The archive form says the same.
    CQuestionnaire copy = q;
    CQuestionnaire fromArchive;
    CMemoryArchiveStream stream(Archive(copy));
    CArchiveVersion ar(&stream, CArchiveVersion::load);
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    fromArchive.Serialize(ar, ".\\");
    EXPECT_EQ(fromArchive.GetLastErrorCode(), 10);
    EXPECT_NE(fromArchive.GetLastError().find(says + name), std::string::npos)
        << fromArchive.GetLastError();
  }
  CQuestionnaire::SetMessageLanguage(1036);
}

// Each message is in the message language throughout: its headline and its details.
TEST(Messages, AReadsMessageIsInOneLanguage) {
  CQuestionnaire q = MakeFixture();
  // The shared id is just a means of getting a message that has both a headline and details.
  q.GetAdrQuestion(3)->SetCodeQuestion(q.GetQuestion(1).GetCodeQuestion());
  const std::string doc = Xml(q);
  struct SCase {
    std::uint32_t language;
    // The first list must appear in the message and the second must not, which catches a headline
    // in one language followed by details in the other.
    std::vector<std::string> says, never;
  } cases[] = {
      {1036,
       {"Le questionnaire a été lu", "valeur(s) ignorée(s)", "identifiants de question partagés"},
       {"skipped", "shared"}},
      {1033,
       {"The questionnaire was read", "value(s) skipped", "question ids shared"},
       {"ignoré", "partagés", "lu ;"}},
  };
  for (const SCase& c : cases) {
    CQuestionnaire::SetMessageLanguage(c.language);
    CQuestionnaire back;
    ASSERT_TRUE(FromXml(doc, back));
    for (const std::string& s : c.says)
      EXPECT_NE(back.GetLastError().find(s), std::string::npos) << back.GetLastError();
    for (const std::string& s : c.never)
      EXPECT_EQ(back.GetLastError().find(s), std::string::npos) << back.GetLastError();
    // A document that is not well-formed says why in the same language.
    CMarkup xml;
    EXPECT_FALSE(xml.SetDoc("<a><b></a>"));
    const std::string why = xml.GetErrorText(c.language == 1036);
    EXPECT_EQ(why.find(c.language == 1036 ? "mismatch" : "correspondant"), std::string::npos)
        << why;
    EXPECT_NE(why.find(c.language == 1036 ? "balise fermante ne correspondant pas" : "mismatch"),
              std::string::npos)
        << why;
  }
  CQuestionnaire::SetMessageLanguage(1036);
}

// EXPECT_DEBUG_DEATH expects the statement to abort in a debug build with a matching message. With
// NDEBUG it simply runs the statement, so the inner EXPECT_EQ checks then apply to the empty
// object returned.
TEST(BadIndexes, AssertInDebugAndGiveAnEmptyObjectInRelease) {
  const CQuestionnaire q = MakeFixture();
  const CQuestion& question = q.GetQuestion(1);
  for (int bad : {-1, 1000000}) {
    EXPECT_DEBUG_DEATH(EXPECT_EQ(q.GetQuestion(bad).GetNbreModalite(), 0), "out of range");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(q.GetLanguage(bad).m_id, 0u), "out of range");
    EXPECT_DEBUG_DEATH(q.GetVersion(bad), "out of range");
    EXPECT_DEBUG_DEATH(q.GetRevision(bad), "out of range");
    EXPECT_DEBUG_DEATH(q.GetQuestionClass(bad), "out of range");
    EXPECT_DEBUG_DEATH(q.GetFiltre(bad), "out of range");
    EXPECT_DEBUG_DEATH(q.GetEcran(bad), "out of range");
    EXPECT_DEBUG_DEATH(q.GetScreenGroup(bad), "out of range");
    EXPECT_DEBUG_DEATH(q.GetResource(bad), "out of range");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(question.GetModalite(bad).m_code, 0), "out of range");
    EXPECT_DEBUG_DEATH(question.GetSemiOpen(bad), "out of range");
  }
  // The shared empty object is the same every time, and a default one.
  EXPECT_NO_THROW({
#ifdef NDEBUG
    EXPECT_EQ(&q.GetQuestion(-1), &q.GetQuestion(99));
    EXPECT_EQ(q.GetQuestion(-1).GetShortcut(), CQuestion().GetShortcut());
#endif
  });
}

namespace {

// A plain scan as the reference for the lookups. With duplicate shortcuts the lowest index wins,
// which sets the rule that the fast lookup has to follow.
int OracleByShortcut(const CQuestionnaire& q, const std::string& s) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).GetShortcut() == s) return i;
  return -1;
}

int OracleById(const CQuestionnaire& q, std::int32_t id) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).GetCodeQuestion() == id) return i;
  return -1;
}

// The number of seeds can be raised through the environment for a longer run. Unset gives 4; text
// that is not a number, zero or a negative value gives 1, so the tests never run with no seed.
std::uint32_t SeedCount() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? static_cast<std::uint32_t>(std::max(1, std::atoi(env))) : 4u;
}

}  // namespace

TEST(Lookups, FollowSeededEditsLikeALinearScan) {
  // The pool is small on purpose of collisions: with some thirty questions and eight names,
  // duplicates are frequent, and the empty name takes part as well.
  const char* names[] = {"A", "B", "Q1", "Q2", "Q10", "é", "A_2", ""};
  for (std::uint32_t seed = 1; seed <= SeedCount(); ++seed) {
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    CQuestionnaire q = MakeLargeQuestionnaire(30, 2);
    for (int step = 0; step < 400; ++step) {
      int n = q.GetNbreQuestion();
      int i = below(n);
      switch (below(7)) {
        case 0:
          q.GetAdrQuestion(i)->SetShortcut(names[below(8)]);
          break;
        case 1:
          // Ids are drawn from 0 to 39, so several questions often share one and the first-match
          // rule is tested for ids too.
          q.GetAdrQuestion(i)->SetCodeQuestion(below(40));
          break;
        case 2:
          // Setting the name a question already has must leave the lookups unchanged.
          q.GetAdrQuestion(i)->SetShortcut(q.GetQuestion(i).GetShortcut());
          break;
        case 3: {
          // The copy is taken first because the source may be question i itself. Afterwards
          // question i has the same shortcut and id as its source, another way to create
          // duplicates.
          CQuestion copy = q.GetQuestion(below(n));  // assigning a copy back (undo)
          *q.GetAdrQuestion(i) = copy;
          break;
        }
        case 4:
          // Keeping at least five questions means that below(n) never divides by zero.
          if (n > 5) q.RemoveQuestion(i);
          break;
        case 5: {
          auto extra =
              std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, names[below(8)]);
          extra->SetCodeQuestion(below(40));
          // The range is n + 1 so that inserting after the last question is covered too.
          q.InsertQuestion(below(n + 1), std::move(extra));
          break;
        }
        case 6: {
          // Renaming such a copy must not reach the lookups of q, even though the copy came from a
          // question inside it. The search for "Detached" below checks this.
          CQuestion detached = q.GetQuestion(i);  // a copy naming the questionnaire, not in it
          detached.SetShortcut("Detached");
          detached.SetCodeQuestion(12345);
          break;
        }
      }
      for (const char* s : names) {
        // -7 is no valid index, so a lookup that returns true without setting its output is
        // caught.
        int expected = OracleByShortcut(q, s), found = -7;
        EXPECT_EQ(q.FindQuestionByShortcut(s, found), expected >= 0)
            << "seed " << seed << " step " << step;
        if (expected >= 0) {
          ASSERT_EQ(found, expected) << "seed " << seed << " step " << step << " " << s;
        }
      }
      EXPECT_EQ(q.FindQuestionByShortcut("Detached"), -1) << "seed " << seed;
      for (std::int32_t id = 0; id < 40; id += 3) {
        int expected = OracleById(q, id), found = -7;
        EXPECT_EQ(q.FindQuestionById(id, found), expected >= 0)
            << "seed " << seed << " step " << step;
        if (expected >= 0) {
          ASSERT_EQ(found, expected) << "seed " << seed << " step " << step << " id " << id;
        }
      }
    }
  }
}

TEST(Lookups, UniqueShortcutsFitTheirLimit) {
  for (int limit : {1, 2, 3, 50}) {
    for (std::uint32_t seed = 1; seed <= SeedCount(); ++seed) {
      std::mt19937 random(seed * 100 + static_cast<std::uint32_t>(limit));
      CQuestionnaire q;
      CShortcutSet used;
      const char* wanted[] = {"A", "AB", "ABC", "Q", "", "Élan", "A_2", "LongerName"};
      for (int step = 0; step < 40; ++step) {
        std::string want = wanted[random() % 8];
        std::string s = want;
        q.MakeShortcutUnique(s, -1, limit);
        // The name expected when there is no clash: the request, or "Q" if it is empty, cut to the
        // limit in characters.
        std::string cut = CStaticTools::Left(want.empty() ? std::string("Q") : want,
                                             static_cast<std::size_t>(limit));
        // With limit 1 there is no room for a suffix and the single-character names can run out.
        // An empty result then means that no name was found.
        if (s.empty()) {
          // Every name within the limit is taken: only possible for tiny limits.
          EXPECT_LE(limit, 1);
          continue;
        }
        EXPECT_LE(CStaticTools::CharCount(s), static_cast<std::size_t>(limit)) << limit << " " << s;
        EXPECT_EQ(OracleByShortcut(q, s), -1) << limit << " " << s;
        // If the cut name is still free it must come back unchanged; a suffix is only for real
        // clashes.
        if (OracleByShortcut(q, cut) < 0) {
          EXPECT_EQ(s, cut);
        }
        std::string set;
        CQuestionnaire::MakeShortcutUnique(want, set, used, limit);
        EXPECT_LE(CStaticTools::CharCount(set), static_cast<std::size_t>(limit));
        // Adding the question makes its name taken for the following steps, so clashes pile up
        // over the forty rounds.
        auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, s);
        question->SetCodeQuestion(q.NewQuestionId());
        q.AddQuestion(std::move(question));
      }
    }
  }
  CQuestionnaire q;
  q.AddQuestion(std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "A"));
  std::string s = "A";
  q.MakeShortcutUnique(s, -1, 1);
  EXPECT_EQ(s, "2") << "limit 1: no room for a suffix";
  s = "A";
  // Passing index 0 leaves that question out of the comparison, so its own name does not count as
  // taken.
  q.MakeShortcutUnique(s, 0, 1);
  EXPECT_EQ(s, "A") << "the question itself keeps its own";
}
