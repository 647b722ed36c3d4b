/*
 * Checks how an interview lays out its slots, accepts or refuses answers, and survives being
 * written and read back. The fixture builds a sample questionnaire and an interview created over
 * it with seed 42; tests look up a slot from a question id and loop item codes, store into it,
 * then read its state or text. FillInterview gives one interview answers of several kinds, and the
 * round-trip test compares it by EqualData with copies read from XML text, a data file and an XML
 * file. The last tests feed hand-written XML whose bad parts are reported while the reading still
 * succeeds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "nuvcmn/Markup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/testing/TestSupport.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

struct InterviewTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  // Must stay declared after q: members are built in declaration order and this initialiser calls
  // q.get().
  CMasqueSaisie m{q.get()};
  void SetUp() override { ASSERT_TRUE(m.Creer(42)); }
  // `keys` takes one item code for each loop around the question and stays empty for a question
  // outside loops.
  int Slot(int id, std::vector<std::int32_t> keys = {}) { return m.FindResponse(id, keys); }
  std::int32_t Item(int questionId, int k) {
    const CQuestion* question;
    q->FindQuestionById(questionId, question);
    return question->GetModalite(k).GetCode();
  }
};

}  // namespace

TEST_F(InterviewTest, LayoutHasOneSlotPerElementAndIteration) {
  // 6 chapter block + loop L: 1 + 2 x (1 + LQ + K + 3 x (1 + KN)) + LL: 1 + 2 x (1 + LLQ) + A.
  EXPECT_EQ(m.GetNbreReponse(), 6 + (1 + 2 * (1 + 1 + 1 + 3 * 2)) + (1 + 2 * 2) + 1);
  int loop = m.TrouverCodeQuestion(SurveyIds::kLoop, 2, -1);
  ASSERT_GE(loop, 0);
  // The child count covers all descendants, not just the two iterations: 2 x 9 = 18.
  EXPECT_EQ(m.GetReponse(loop).GetChildCount(), 2 * (1 + 1 + 1 + 3 * 2));
  // Inside loops there is no single slot; mode 1 walks the iterations.
  EXPECT_EQ(m.TrouverCodeQuestion(SurveyIds::kInLoop, 2, -1), -1);
  int first = m.TrouverCodeQuestion(SurveyIds::kInLoop, 1, 0);
  // The search includes its start position, so it resumes at first + 1; starting at `first` would
  // find the same slot again. L has two items, so a third search gives -1.
  int second = m.TrouverCodeQuestion(SurveyIds::kInLoop, 1, first + 1);
  EXPECT_GT(second, first);
  EXPECT_EQ(m.TrouverCodeQuestion(SurveyIds::kInLoop, 1, second + 1), -1);
  // Nested keys, outermost first; the linked loop iterates the source's items.
  int kn = Slot(SurveyIds::kInCounter, {Item(SurveyIds::kLoop, 1), 3});
  ASSERT_GE(kn, 0);
  CListe its;
  EXPECT_TRUE(m.EstReponseDansBoucles(kn, its));
  // One entry for each enclosing loop: the item of L and the item of K.
  EXPECT_EQ(its.GetSize(), 2);
  EXPECT_GE(Slot(SurveyIds::kInLinked, {Item(SurveyIds::kLoop, 0)}), 0);
  EXPECT_EQ(Slot(SurveyIds::kInLoop, {999}), -1);
}

TEST_F(InterviewTest, StoringChecksAnswersAgainstTheQuestion) {
  int s = Slot(SurveyIds::kSingle), mm = Slot(SurveyIds::kMulti), n = Slot(SurveyIds::kNumber);
  int d = Slot(SurveyIds::kDate);
  std::int32_t r1 = Item(SurveyIds::kSingle, 0), r2 = Item(SurveyIds::kSingle, 1);
  std::int32_t m1 = Item(SurveyIds::kMulti, 0), m2 = Item(SurveyIds::kMulti, 1),
               m3 = Item(SurveyIds::kMulti, 2), m4 = Item(SurveyIds::kMulti, 3);
  // Three codes pass on the multiple question and four fail, as does a repeated code. -1 passes on
  // the single question but fails on the multiple one, so a negative code is judged by the
  // question too. Slot 9999 lies past the 31 slots of the layout and must give an error.
  struct Case {
    int slot;
    std::vector<std::int32_t> codes;
    bool ok;
  } cases[] = {
      {s, {r1}, true},
      {s, {-1}, true},
      {s, {-3}, true},
      {s, {r1, r2}, false},
      {s, {m1}, false},
      {mm, {m1, m2, m3}, true},
      {mm, {m1, m2, m3, m4}, false},
      {mm, {m1, m1}, false},
      {mm, {-1}, false},
      {n, {1}, false},
      {9999, {r1}, false},
  };
  for (const auto& c : cases) {
    Err e;
    EXPECT_EQ(m.StockerReponseModalite(c.slot, true, c.codes, e), c.ok)
        << c.slot << " " << c.codes.size();
    // The error pointer is set exactly when the store fails, so a caller may test either one.
    EXPECT_EQ(e == nullptr, c.ok);
  }
  Err e;
  EXPECT_TRUE(m.StockerReponseModalite(s, false, {r1, r2}, e));  // unchecked: stored as given
  EXPECT_EQ(m.GetReponse(s).GetState(), CReponse::kStored);

  // A decimal comma is stored as a point, "12,5" giving "12.5", and an empty text passes even when
  // checked. `stored` is compared for accepted texts alone.
  struct TextCase {
    int slot;
    const char* text;
    bool ok;
    const char* stored;
  } texts[] = {
      {n, "12,5", true, "12.5"}, {n, "abc", false, ""}, {n, "5000", false, ""}, {n, "", true, ""}};
  for (const auto& c : texts) {
    Err err;
    EXPECT_EQ(m.StockerReponseNumerique(c.slot, c.text, true, err), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(m.GetReponse(c.slot).GetReponse(), c.stored);
    }
  }
  struct DateCase {
    const char* text;
    std::uint32_t language;
    bool ok;
    const char* stored;
  } dates[] = {
      {"2024-02-29 13:05:09", 1036, true, "2024-02-29 13:05:09"},
      {"31/12/2023", 1036, true, "2023-12-31 00:00:00"},
      {"12/31/2023", 1033, true, "2023-12-31 00:00:00"},
      {"31/12/2023", 1033, false, ""},
      {"2023-02-29", 1036, false, ""},
      {"hier", 1036, false, ""},
  };
  for (const auto& c : dates) {
    // The language must be set before the store because it decides the day and month order:
    // "31/12/2023" is read under 1036 (French), while under 1033 (US English) 31 would be the
    // month and the text is refused.
    m.SetLanguage(c.language);
    Err err;
    EXPECT_EQ(m.StockerReponseDate(d, c.text, true, err), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(m.GetReponse(d).GetReponse(), c.stored);
    }
  }
}

TEST_F(InterviewTest, LoopSelectionMarksItsIterations) {
  int loop = m.TrouverCodeQuestion(SurveyIds::kLoop, 2, -1);
  Err e;
  // A code that is no item of the loop makes the whole selection fail.
  EXPECT_FALSE(m.StockerBoucle(loop, {12345}, e));
  ASSERT_TRUE(m.StockerBoucle(loop, {Item(SurveyIds::kLoop, 1)}, e));
  // Selecting just the second item leaves iteration 0 unreadable and marks iteration 1 as
  // answered.
  EXPECT_FALSE(m.GetReponse(m.DonnerPositionIteration(loop, 0)).EstTypeReponseLisible());
  EXPECT_TRUE(m.GetReponse(m.DonnerPositionIteration(loop, 1)).EstTypeReponseLisible());
  std::vector<std::int32_t> codes;
  m.DonnerTouteReponseBoucle(loop, codes);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{Item(SurveyIds::kLoop, 1)}));
}

namespace {

// An ASSERT that fails in here leaves this helper alone; the calling test runs on with a partly
// filled interview.
void FillInterview(CMasqueSaisie& m, CQuestionnaire& q) {
  auto item = [&](int id, int k) {
    const CQuestion* question;
    q.FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  };
  Err e;
  m.SetAgentId(7);
  // Quarter and half days are exact in binary, so the times can be compared after a round trip
  // through text.
  m.SetStartTime(45000.25);
  m.SetEndTime(45000.5);
  m.SetIPAddress("10.0.0.1");
  m.SetCompleted(true);
  // AddSemiOpen returns a code that is then stored like any listed response, so the free text has
  // to travel with the interview for the code to keep its meaning.
  int so = m.AddSemiOpen(1, "autre chose");
  ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(SurveyIds::kSingle, {}), true, {so}, e));
  ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(SurveyIds::kMulti, {}), true,
                                       {item(3, 2), item(3, 0)}, e));
  ASSERT_TRUE(m.StockerReponseNumerique(m.FindResponse(SurveyIds::kNumber, {}), "3.25", true, e));
  // The semicolon and the quotes are deliberate: the XML form ends list entries with ";" and
  // quotes its attributes.
  ASSERT_TRUE(m.StockerReponseOuverte(m.FindResponse(SurveyIds::kOpen, {}),
                                      "texte; avec \"guillemets\"", true, e));
  int loop = m.FindResponse(SurveyIds::kLoop, {});
  ASSERT_TRUE(m.StockerBoucle(loop, {item(SurveyIds::kLoop, 0), item(SurveyIds::kLoop, 1)}, e));
  int counter = m.FindResponse(SurveyIds::kCounter, {item(SurveyIds::kLoop, 1)});
  ASSERT_TRUE(m.StockerBoucle(counter, {1, 2}, e));
  // KN sits under two loops, so its keys are L's second item and then counter value 2.
  ASSERT_TRUE(m.StockerReponseNumerique(
      m.FindResponse(SurveyIds::kInCounter, {item(SurveyIds::kLoop, 1), 2}), "-4", true, e));
  ASSERT_TRUE(
      m.StockerReponseModalite(m.FindResponse(SurveyIds::kInLoop, {item(SurveyIds::kLoop, 0)}),
                               true, {item(SurveyIds::kInLoop, 1)}, e));
  m.GetAdrReponse(m.FindResponse(SurveyIds::kOpen, {}))->SetDuration(9);
}

}  // namespace

TEST_F(InterviewTest, XmlAndFileFormsRoundTrip) {
  FillInterview(m, *q);
  CMarkup xml;
  m.ToXml(xml);
  CMasqueSaisie back(q.get());
  std::vector<std::string> errors;
  // Parsing the document's text again makes the test cover escaping and reading, not just the tree
  // in memory.
  CMarkup parsed(xml.GetDoc());
  ASSERT_TRUE(back.FromXml(parsed, errors));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(back.EqualData(m));

  nuvtest::CTempFolder dir;
  ASSERT_TRUE(m.Save(dir.File("intvw1.dat")));
  CMasqueSaisie fromFile(q.get());
  ASSERT_TRUE(fromFile.Read(dir.File("intvw1.dat")));
  EXPECT_TRUE(fromFile.EqualData(m));
  ASSERT_TRUE(m.SaveXmlFile(dir.File("intvw1.xml")));
  CMasqueSaisie fromXml(q.get());
  ASSERT_TRUE(fromXml.ReadXmlFile(dir.File("intvw1.xml"), errors));
  EXPECT_TRUE(fromXml.EqualData(m));
  std::ifstream raw(dir.File("intvw1.xml"), std::ios::binary);
  char bom[2];
  raw.read(bom, 2);
  // FF FE is the byte order mark of little-endian UTF-16; the stream is opened in binary so the
  // bytes arrive unchanged.
  EXPECT_EQ(std::string(bom, 2), "\xFF\xFE");
  EXPECT_FALSE(fromFile.Read(dir.File("intvw1.xml")));  // not a data file
  EXPECT_FALSE(fromFile.Read(dir.File("missing.dat")));
  EXPECT_FALSE(fromFile.GetLastError().empty());
}

TEST_F(InterviewTest, XmlAnswersWithoutAPositionAreReported) {
  CMarkup xml(
      "<Interview Seed=\"3\"><Answer Question=\"8\" Keys=\"999;\" State=\"5\" Codes=\"1;\"/>"
      "<Answer Question=\"2\" State=\"5\" Codes=\"-1;\"/></Interview>");
  std::vector<std::string> errors;
  ASSERT_TRUE(m.FromXml(xml, errors));
  // Item 999 does not exist in L, so the answer to question 8 has no slot and gives the one error.
  // The answer to question 2 that follows is still taken.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(m.GetSeed(), 3);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kSingle)).GetReponseAModalite(), -1);
}

// A negative language is reported and not kept: written back it would be a
// number past any reader's range.
TEST_F(InterviewTest, ANegativeXmlLanguageIsReportedAndWrittenAsNone) {
  CMarkup xml("<Interview Seed=\"3\" Language=\"-036\"></Interview>");
  std::vector<std::string> errors;
  ASSERT_TRUE(m.FromXml(xml, errors));
  ASSERT_EQ(errors.size(), 1u);
  // The message quotes the attribute as written, leading zero included, rather than a converted
  // number.
  EXPECT_EQ(errors[0], "Bad value of Language: -036");
  CMarkup out;
  m.ToXml(out, false);
  CMarkup again(out.GetDoc());
  CMasqueSaisie back(q.get());
  errors.clear();
  ASSERT_TRUE(back.FromXml(again, errors));
  EXPECT_TRUE(errors.empty());
  // Read into a second interview, so the 0 comes from the written XML and not from what `m` held.
  EXPECT_EQ(back.GetLanguage(), 0u);
}
