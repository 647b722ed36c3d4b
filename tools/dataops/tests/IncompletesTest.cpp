// Where incomplete interviews stopped: the drop-out rule by cases, and the
// report a selection gives.
#include <gtest/gtest.h>

#include "InvertedFixture.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"

using namespace nuvratools;

namespace {

// UTF-16LE text back to UTF-8 (the report's letters are all in the BMP).
std::string FromUtf16(const std::string& bytes) {
  std::string out;
  // Bytes are taken in pairs, low byte first, so an odd last byte is ignored and empty input gives
  // empty text. A byte order mark would be kept as a character, so the whole-text comparison below
  // also requires a report that starts straight with its heading.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The casts keep bytes of 0x80 and above from being sign-extended into the high bits. For é
    // the bytes E9 00 give 0xE9, which the two-byte branch writes as C3 A9.
    const unsigned c =
        static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What one case puts into a reply slot: the state, and the time spent there, which decides whether
// an unanswered question counts as passed.
struct SSlot {
  std::int16_t state;
  std::int32_t duration;
};

}  // namespace

// C a shown chapter, A closed, O open, H closed and hidden at entry, B closed.
TEST(Incompletes, DropOutPositionByCases) {
  using namespace nuv;
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  q.SetCurrentLanguage(1036);
  // Codes run from 1 to 5 but the expected results are positions from 0 to 4. Setting m_display
  // makes the chapter itself a place where an interview can stop.
  invtest::Add(q, 1, kElementChapter, kTypeUnknown, 1, "C")->m_display = true;
  invtest::Add(q, 2, kElementQuestion, kTypeClosed, 1, "A", 2);
  invtest::Add(q, 3, kElementQuestion, kTypeOpen, 1, "O");
  // H sits between O and B so that the cases passing O must give 4, not 3.
  invtest::Add(q, 4, kElementQuestion, kTypeClosed, 1, "H", 2)->m_visible = false;
  invtest::Add(q, 5, kElementQuestion, kTypeClosed, 1, "B", 2);
  q.PreparerSaisie();
  constexpr std::int16_t o = CReponse::kNotReached, s = CReponse::kSkipped, a = CReponse::kAnswered,
                         st = CReponse::kStored;
  // Slots follow the order C, A, O, H, B, and 5, one past the last position, means that no
  // drop-out was found. With A answered and nothing after it, O without time gives 2; the same O
  // with a time of 4 is passed, H is left out, and the result is B at 4.
  const struct {
    const char* what;
    SSlot slots[5];
    int expected;
  } cases[] = {
      {"nothing reached: the shown chapter", {{o, 0}, {o, 0}, {o, 0}, {o, 0}, {o, 0}}, 0},
      {"chapter passed with time: the first closed question",
       {{o, 5}, {o, 0}, {o, 0}, {o, 0}, {o, 0}},
       1},
      {"an open question left empty before a closed one",
       {{st, 5}, {a, 3}, {o, 0}, {o, 0}, {o, 0}},
       2},
      {"an open question given time is passed", {{st, 5}, {a, 3}, {o, 4}, {o, 0}, {o, 0}}, 4},
      {"a skipped question is passed", {{st, 5}, {s, 0}, {a, 2}, {o, 0}, {o, 0}}, 4},
      {"an answer with time after the open one forgets it",
       {{st, 5}, {a, 3}, {o, 0}, {o, 0}, {a, 1}},
       5},
      {"every question through", {{st, 5}, {a, 3}, {a, 2}, {o, 0}, {a, 1}}, 5},
  };
  for (const auto& c : cases) {
    // A new mask for each case keeps states and times from leaking into the next one.
    CMasqueSaisie m(&q);
    ASSERT_TRUE(m.Creer(1, 0, false));
    for (int k = 0; k < 5; ++k) {
      // The lookup goes by question code, hence k + 1. A negative slot must end the test before it
      // is used to fetch a reply.
      const int slot = m.TrouverCodeQuestion(k + 1, 2, -1);
      ASSERT_GE(slot, 0) << k;
      m.GetAdrReponse(slot)->m_state = c.slots[k].state;
      m.GetAdrReponse(slot)->m_duration = c.slots[k].duration;
    }
    // The rule needs only the mask, so these cases run without a store.
    EXPECT_EQ(CMergeSurvey::FindDropOutQuestion(m), c.expected) << c.what;
  }
}

// Two incomplete interviews and a completed one, reported with commas
// (".CSV"), the list of incompletes, the completes summary and the answer
// log appended to the report.
TEST(Incompletes, TheReportCountsListsAndLogs) {
  using namespace nuv;
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("s.qes");
  {
    CQuestionnaire built;
    built.AddLanguage(std::make_unique<CLanguage>(1036, true));
    built.SetCurrentLanguage(1036);
    invtest::Add(built, 1, kElementQuestion, kTypeClosed, 1, "A", 2);
    invtest::Add(built, 2, kElementQuestion, kTypeOpen, 1, "O");
    invtest::Add(built, 3, kElementQuestion, kTypeClosed, 1, "B", 2);
    CDBStructure db(path);
    ASSERT_TRUE(db.CreateDatabase(built.GetFileVersion()) && db.DoSaveQuestionnaire(built) &&
                db.VerifyResponseStructure(built));
  }
  // The questionnaire is read back from the file, so interviews and report work on what was
  // stored, not on the object that built it.
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(path));
  q.PreparerSaisie();
  std::vector<std::int32_t> ids;
  {
    CDBStructure db(path);
    ASSERT_TRUE(db.Open(false) && db.VerifyResponseStructure(q));
    // Interview k gets k answers: none, then A, then A and B. The first therefore stops at A and
    // the second at O, which is never answered, and only the third is written as completed.
    for (int k = 0; k < 3; ++k) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(m.Creer(k + 1, 0, false));
      for (int answered = 0; answered < k; ++answered) {
        // The first answer goes to code 1 (A) and the second to code 3 (B), leaving out O.
        CReponse& r = *m.GetAdrReponse(m.TrouverCodeQuestion(answered == 0 ? 1 : 3, 2, -1));
        r.m_codes = {1};
        r.m_state = CReponse::kStored;
      }
      std::int32_t id = 0;
      ASSERT_TRUE(db.WriteMasque(q, m, id, k + 1, 1, k == 2, false)) << db.GetLastError();
      ids.push_back(id);
    }
  }
  CToolsData data(&q, path, 0);
  CMergeSurvey engine;
  const std::string report = dir.File("R.CSV");
  // The flags run parallel to ids, the 1 marking the completed interview. Giving the report's path
  // a second time is what puts the answer log into the same file.
  ASSERT_TRUE(engine.AnalyseIncompletes(data, report, report, ids, {0, 0, 1}, 2, true, false))
      << engine.GetLastError();
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(report, bytes));
  // The store hands out the ids, so the expected text is built from them. Their start and end
  // columns stay empty because no times were set.
  const std::string id0 = std::to_string(ids[0]), id1 = std::to_string(ids[1]);
  // The completed one is counted unread and is not in the log.
  EXPECT_EQ(FromUtf16(bytes),
            "Question,Nbr d'abandon\r\nA,1\r\nO,1\r\nCompletés,1\r\n"
            "\r\nID,Début,Fin,Question abandon\r\n" +
                id0 + ",,,A\r\n" + id1 +
                ",,,O\r\n"
                "\r\nQuestion,Completed\r\nA,2\r\nO,1\r\nB,1\r\n"
                ",A,O,B,\r\n" +
                id0 + ",,\r\n" + id1 + ",,,\r\n");
  // A store that cannot be opened is a failure with its reason.
  CToolsData missing(&q, dir.File("none.qes"), 0);
  EXPECT_FALSE(
      engine.AnalyseIncompletes(missing, dir.File("r.txt"), "", ids, {0, 0, 1}, 0, false, false));
  EXPECT_FALSE(engine.GetLastError().empty());
  // A failed run must not leave a report behind that could be taken for a result.
  EXPECT_FALSE(platform::files::FileExists(dir.File("r.txt")));
}
