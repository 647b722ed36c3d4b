/*
 * Writes interviews to a survey file through CDBStructure and checks that what comes back equals
 * what went in, both through ReadMasque and by looking at the raw rows in between. A fixture pairs
 * a questionnaire with a new file. Its helpers fill a CMasqueSaisie by question id and loop keys,
 * and a second mask built on a questionnaire takes the interview read back. Questionnaire and file
 * have to stay in step, so a test that edits the questionnaire calls DoSaveQuestionnaire and then
 * VerifyResponseStructure before it reads or writes interviews again. The plain tests at the end
 * of the chain compare the store's date and number text with the interview's own, or with fixed
 * expectations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/NumberText.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/StoreInternal.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/OtherClients.h"
#include "platform/ui/testing/TestSupport.h"

using namespace nuv::qes;
using nuvtest::SurveyIds;
using platform::jet::Recordset;
using platform::jet::Value;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

// Member order matters: the store's initializer uses both dir and *q, so they come first.
// Destruction runs the other way, which closes the store before the questionnaire goes and before
// the folder holding its file does.
struct InterviewStore : ::testing::Test {
  nuvtest::CTempFolder dir;
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeStoreSurvey();
  std::unique_ptr<CDBStructure> store = nuvtest::MakeSurveyFile(dir.File("s.qes"), *q);

  // Gives the code of a question's choice at place k, counted from 0. Tests take codes from here
  // instead of writing them down, so they hold whatever codes the questionnaire gives. The id must
  // be one of q's, because question has no value before the lookup.
  std::int32_t Item(int id, int k) {
    const CQuestion* question;
    q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  // The keys name the iteration, outermost loop first: {i2, 2} is item i2 of the loop, then count
  // 2 of the counter inside it. A question outside loops takes an empty list.
  int Slot(CMasqueSaisie& m, int id, std::vector<std::int32_t> keys = {}) {
    return m.FindResponse(id, keys);
  }
  // The helpers return void because ASSERT_TRUE needs it. A failed assertion leaves the helper
  // only, so the calling test carries on with the answer missing.
  void Codes(CMasqueSaisie& m, int id, std::vector<std::int32_t> codes,
             std::vector<std::int32_t> keys = {}) {
    Err e;
    ASSERT_TRUE(m.StockerReponseModalite(Slot(m, id, keys), false, codes, e));
  }
  // Picks the storing call from the question's type: numeric, date, and open text for the rest.
  // The type comes from q, so m must have been built on the questionnaire as it stands now.
  void Text(CMasqueSaisie& m, int id, const std::string& text,
            std::vector<std::int32_t> keys = {}) {
    Err e;
    int s = Slot(m, id, keys);
    const CQuestion& question = q->GetQuestion(m.GetReponse(s).GetQuestionIndex());
    bool ok = question.GetTypeQuestion() == nuv::kTypeNumeric
                  ? m.StockerReponseNumerique(s, text, true, e)
              : question.GetTypeQuestion() == nuv::kTypeDate
                  ? m.StockerReponseDate(s, text, true, e)
                  : m.StockerReponseOuverte(s, text, true, e);
    // The error pointer can be empty even on failure, so it is tested before its message is read.
    ASSERT_TRUE(ok) << (e ? e->m_message : "");
    // Replaces the state left by the storing call with kStored, so that these answers look like
    // ones a store has read. The round-trip test compares whole slots with ==, not just their
    // values.
    m.GetAdrReponse(s)->SetState(CReponse::kStored);
  }
  // The order of items is part of the answer: it is the order in which the iterations were chosen,
  // and the store keeps it in the Ordre field.
  void Loop(CMasqueSaisie& m, int id, std::vector<std::int32_t> items,
            std::vector<std::int32_t> keys = {}) {
    Err e;
    ASSERT_TRUE(m.StockerBoucle(Slot(m, id, keys), items, e));
  }
  // An interview as a store gives it back (answers stored without checks).
  CMasqueSaisie Full() {
    // The mask keeps a pointer to q, so the returned interview is usable only while the fixture's
    // questionnaire lives.
    CMasqueSaisie m(q.get());
    m.Creer(0);
    m.SetStartTime(45000.25);
    m.SetEndTime(45000.75);
    m.SetIPAddress("192.168.100.200");
    m.SetCallId(77);
    // The typed text gets a code of its own, and that code is then stored like any other choice of
    // the single question.
    int so = m.AddSemiOpen(1, "autre");
    Codes(m, SurveyIds::kSingle, {so});
    // The codes are neither sorted nor all from the list: the third choice, then -3, then the
    // first choice. A store that reordered them or dropped the negative one would fail the
    // comparison.
    Codes(m, SurveyIds::kMulti, {Item(3, 2), -3, Item(3, 0)});
    Text(m, SurveyIds::kNumber, "-999999.99");
    // An empty text is still an answer. It must come back as one, different from a question that
    // was not asked.
    Text(m, SurveyIds::kOpen, "");
    Text(m, SurveyIds::kDate, "2024-02-29 13:05:09");
    std::int32_t i1 = Item(SurveyIds::kLoop, 0), i2 = Item(SurveyIds::kLoop, 1);
    // Chosen in reverse on purpose. With {i2, i1}, item i1 has place 1 counted from 0, which the
    // Ordre check relies on.
    Loop(m, SurveyIds::kLoop, {i2, i1});
    Codes(m, SurveyIds::kInLoop, {-1}, {i1});
    Loop(m, SurveyIds::kCounter, {1, 2}, {i2});
    // Count 2 is answered before count 1, so the order of storing differs from the order of the
    // iterations.
    Text(m, SurveyIds::kInCounter, "12.5", {i2, 2});
    Text(m, SurveyIds::kInCounter, "0", {i2, 1});
    // Only i1 is chosen here, while the loop it is linked to has both items. The row of i2
    // therefore exists without any answer for the linked part.
    Loop(m, SurveyIds::kLinked, {i1});
    Text(m, SurveyIds::kInLinked, "dans la boucle liée", {i1});
    m.GetAdrReponse(Slot(m, SurveyIds::kMulti))->SetDuration(14);
    return m;
  }
};

}  // namespace

// kAfter is left unanswered by Full, which gives this test a question that was not asked beside
// the answered ones.
TEST_F(InterviewStore, EveryConventionRoundTrips) {
  CMasqueSaisie m = Full();
  std::int32_t id = 0;
  // The id goes in as 0, meaning a new interview, and comes back as the number the store gave. The
  // following values are the seed, the agent and the completed flag, read back below.
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1234, 7, true, true)) << store->GetLastError();
  EXPECT_EQ(id, 1);
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
  EXPECT_EQ(back.GetSeed(), 1234);
  EXPECT_EQ(back.GetAgentId(), 7);
  EXPECT_TRUE(back.IsCompleted());
  // Comparing at the same slot numbers also requires the read to lay out the loop iterations in
  // the same places. Going slot by slot before EqualData makes a failure name the slot.
  for (int s = 0; s < m.GetNbreReponse(); ++s)
    EXPECT_EQ(back.GetReponse(s), m.GetReponse(s)) << "slot " << s;
  EXPECT_TRUE(back.EqualData(m));

  // The stored values follow the file's conventions.
  platform::jet::Database& db = store->GetDatabase();
  Recordset t1 = db.OpenRecordset("NUV Reponse1");
  t1.MoveFirst();
  // A field is named by the question's id and a place, such as "2;1". Places from 1 up hold the
  // answer's codes in order, and place 0 holds the duration, or -2 when the question was not
  // asked.
  EXPECT_EQ(t1.GetLong(FieldName(SurveyIds::kSingle, 1), 0),
            m.GetReponse(Slot(m, SurveyIds::kSingle)).GetCodes()[0]);
  // Codes of typed texts are stored at -11 or below, which keeps them apart from small negative
  // codes such as -1, -2 and -3.
  EXPECT_LE(t1.GetLong(FieldName(SurveyIds::kSingle, 1), 0), -11);
  EXPECT_EQ(t1.GetLong(FieldName(SurveyIds::kMulti, 2), 0), -3);
  EXPECT_EQ(t1.GetLong(FieldName(SurveyIds::kMulti, 0), 0), 14);  // the answer's duration
  EXPECT_DOUBLE_EQ(t1.GetField(FieldName(SurveyIds::kNumber, 1)).AsDouble(), -999999.99);
  EXPECT_EQ(t1.GetField(FieldName(SurveyIds::kOpen, 1)).ToText(), "");
  // The text check alone does not settle that the field holds a value, so Null is ruled out
  // separately. Null reads back as not asked, and this answer was given.
  EXPECT_FALSE(t1.IsNull(FieldName(SurveyIds::kOpen, 1)));
  EXPECT_EQ(t1.GetLong(FieldName(SurveyIds::kAfter, 0), 0), -2);  // not asked
  EXPECT_EQ(t1.GetLong(FieldName(SurveyIds::kAfter, 1), 0), -2);
  EXPECT_EQ(t1.GetText("IPAddress"), "192.168.100.200");
  // m_responseTable is the number of the table holding a question's answers, and ResponseTableName
  // turns it into the table's name. Questions inside a loop have another table than number 1.
  int inner = q->GetQuestion(q->FindQuestionByShortcut("LQ")).m_responseTable;
  Recordset loop = db.OpenRecordset(ResponseTableName(inner));
  EXPECT_EQ(loop.RecordCount(),
            2);  // one row per chosen iteration, the linked loop's in the same rows
  // A seek works on the current index, so the index is chosen first. Its key here is the
  // interview's id followed by the code of the loop item.
  loop.SetIndex(kPrimaryKey);
  ASSERT_TRUE(loop.SeekKeys("=", id, Item(SurveyIds::kLoop, 0)));
  EXPECT_EQ(loop.GetLong("Ordre", 0), 1);
  EXPECT_EQ(loop.GetLong(FieldName(SurveyIds::kInLoop, 1), 0), -1);
  EXPECT_EQ(loop.GetText(FieldName(SurveyIds::kInLinked, 1)), "dans la boucle liée");
}

// Null and the -2 written for an unasked question must mean the same to a reader. The interview is
// written with no answers, some of its fields are set to Null, and it must still equal the
// original.
TEST_F(InterviewStore, NullFieldsReadAsNotAsked) {
  CMasqueSaisie m(q.get());
  m.Creer(5);
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 5, 0, false, true));
  // Another program left Null in the fields (the older tools' importers do).
  store->GetDatabase().Execute("UPDATE [NUV Reponse1] SET [2;0]=Null, [2;1]=Null, [3;1]=Null");
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false));
  EXPECT_FALSE(back.GetReponse(Slot(back, SurveyIds::kSingle)).EstTypeReponseLisible());
  EXPECT_TRUE(back.GetReponse(Slot(back, SurveyIds::kMulti)).GetCodes().empty());
  EXPECT_TRUE(back.EqualData(m));
}

TEST_F(InterviewStore, ListCompleteAndDelete) {
  std::vector<std::int32_t> written;
  for (int i = 0; i < 3; ++i) {
    CMasqueSaisie m = Full();
    m.SetStartTime(45000.0 + i);
    // Interviews 1 and 3 ask for a new number with 0, the second with -1. The ids must still come
    // out as 1, 2, 3.
    std::int32_t id = i == 1 ? -1 : 0;  // both mean "a new interview"
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 100 + i, 10 + i, i == 0, true));
    written.push_back(id);
  }
  EXPECT_EQ(written, (std::vector<std::int32_t>{1, 2, 3}));
  // Only the first interview was written as completed. Marking the second here is what gives the
  // flags 1, 1, 0 below, and an id that is not in the file is refused.
  ASSERT_TRUE(store->SetInterviewCompleted(2, true));
  EXPECT_FALSE(store->SetInterviewCompleted(99, true));
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  std::vector<CInterviewTime> starts, ends;
  ASSERT_TRUE(store->GetInterviewDetails(ids, seeds, agents, done, starts, ends));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(seeds, (std::vector<std::int32_t>{100, 101, 102}));
  EXPECT_EQ(agents, (std::vector<std::int32_t>{10, 11, 12}));
  EXPECT_EQ(done, (std::vector<std::uint8_t>{1, 1, 0}));
  EXPECT_EQ(starts[2], CInterviewTime::Valid(45002.0));
  EXPECT_TRUE(store->IsDataInFile());

  ASSERT_TRUE(store->DeleteInterview(2, *q));
  // Deleting the same interview twice must report failure the second time, not pass silently.
  EXPECT_FALSE(store->DeleteInterview(2, *q));
  CMasqueSaisie m(q.get());
  EXPECT_FALSE(store->ReadMasque(m, 2, false));
  std::vector<std::int32_t> left;
  ASSERT_TRUE(store->GetInterviewIds(left));
  EXPECT_EQ(left, (std::vector<std::int32_t>{1, 3}));
  int inner = q->GetQuestion(q->FindQuestionByShortcut("LQ")).m_responseTable;
  // Each interview from Full has two rows in the loop table, one per chosen item. Three interviews
  // make 6 rows, and 4 remain once the second is deleted, so its loop rows went with it.
  EXPECT_EQ(store->GetDatabase().OpenRecordset(ResponseTableName(inner)).RecordCount(), 4);

  ASSERT_TRUE(store->DeleteAllInterviews(*q));
  ASSERT_TRUE(store->GetInterviewIds(left));
  EXPECT_TRUE(left.empty());
  // The loop table must be emptied along with table 1, or rows without an interview would stay
  // behind.
  EXPECT_EQ(store->GetDatabase().OpenRecordset(ResponseTableName(inner)).RecordCount(), 0);
  EXPECT_FALSE(store->IsDataInFile());
}

TEST_F(InterviewStore, RewriteKeepsTheIdAndTouchedTablesLimitTheRewrite) {
  CMasqueSaisie m = Full();
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, false, true));
  int inner = q->GetQuestion(q->FindQuestionByShortcut("LQ")).m_responseTable;
  // Change an answer in table 1 and one in the loop table; rewrite table 1 only.
  Codes(m, SurveyIds::kAfter, {Item(SurveyIds::kAfter, 1)});
  // This answer was -1 in the file. The write below leaves its table out, so for now mask and file
  // differ here.
  Codes(m, SurveyIds::kInLoop, {Item(SurveyIds::kInLoop, 0)}, {Item(SurveyIds::kLoop, 0)});
  // The list restricts a rewrite to the tables it names. A caller has to name every table whose
  // answers changed, since changes elsewhere stay in memory only.
  CResponseTableList touched({1});
  std::int32_t same = id;
  ASSERT_TRUE(store->WriteMasque(*q, m, same, 1, 1, true, true, &touched));
  EXPECT_EQ(same, id);
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false));
  EXPECT_EQ(back.GetReponse(Slot(back, SurveyIds::kAfter)).GetCodes(),
            (std::vector<std::int32_t>{Item(SurveyIds::kAfter, 1)}));
  // The old -1 is expected: it proves the loop's rows were not touched by a rewrite limited to
  // table 1.
  EXPECT_EQ(back.GetReponse(Slot(back, SurveyIds::kInLoop, {Item(SurveyIds::kLoop, 0)})).GetCodes(),
            (std::vector<std::int32_t>{-1}));
  // Braces accept no narrowing from int, hence the cast to the list's 16-bit table number.
  touched = CResponseTableList({static_cast<std::int16_t>(inner)});
  ASSERT_TRUE(store->WriteMasque(*q, m, same, 1, 1, true, true, &touched));
  // Reads into a mask that already holds the earlier state, so the read has to replace the old
  // answers. Both changes are now in the file and the interviews are equal again.
  ASSERT_TRUE(store->ReadMasque(back, id, false));
  EXPECT_TRUE(back.EqualData(m));
  // A chosen id that the file does not have yet is created with that number.
  std::int32_t chosen = 40;
  ASSERT_TRUE(store->WriteMasque(*q, m, chosen, 1, 1, true, true));
  EXPECT_EQ(chosen, 40);
  std::int32_t next = 0;
  // Numbering goes on from the highest id in the file: after 40 comes 41, not the unused 2.
  ASSERT_TRUE(store->WriteMasque(*q, m, next, 1, 1, true, true));
  EXPECT_EQ(next, 41);
}

// A questionnaire with too many fields for one table is split over several. The test checks the
// split itself, then that an interview spread over the tables is put together again.
TEST_F(InterviewStore, WideQuestionnaireSpreadsOverTablesAsPlanned) {
  auto wide = nuvtest::MakeWideSurvey(60);  // about 160 answer fields
  auto s = nuvtest::MakeSurveyFile(dir.File("wide.qes"), *wide);
  EXPECT_GE(s->GetResponseTableCount(), 2);
  // Collects the distinct table numbers the questions point to. Their count must equal the number
  // of tables, so the plan leaves no table without questions. Table numbers start at 1.
  std::set<int> tables;
  for (int i = 0; i < wide->GetNbreQuestion(); ++i)
    tables.insert(wide->GetQuestion(i).m_responseTable);
  EXPECT_EQ(static_cast<int>(tables.size()), s->GetResponseTableCount());
  for (int n = 1; n <= s->GetResponseTableCount(); ++n)
    EXPECT_LE(s->GetDatabase().GetTableDef(ResponseTableName(n)).fields.size(), 81u + 7) << n;  // LanguageId and VersionId not counted
  CMasqueSaisie m(wide.get());
  m.Creer(3);
  Err e;
  // Values vary with i so that two fields exchanged between tables would show. The remainder by 9
  // keeps the day to one digit after the "0": i = 10 gives 1 + 1, so 2020-01-02.
  for (int i = 0; i < wide->GetNbreQuestion(); ++i) {
    const CQuestion& question = wide->GetQuestion(i);
    int slot = m.FindResponse(question.GetCodeQuestion(), {});
    if (question.EstFermee())
      m.StockerReponseModalite(slot, false, {question.GetModalite(i % 3).GetCode()}, e);
    else if (question.GetTypeQuestion() == nuv::kTypeNumeric)
      m.StockerReponseNumerique(slot, std::to_string(i), false, e);
    else if (question.GetTypeQuestion() == nuv::kTypeOpen)
      m.StockerReponseOuverte(slot, "t" + std::to_string(i), false, e);
    else
      m.StockerReponseDate(slot, "2020-01-0" + std::to_string(1 + i % 9), false, e);
  }
  std::int32_t id = 0;
  ASSERT_TRUE(s->WriteMasque(*wide, m, id, 3, 0, true, true)) << s->GetLastError();
  CMasqueSaisie back(wide.get());
  ASSERT_TRUE(s->ReadMasque(back, id, false));
  EXPECT_TRUE(back.EqualData(m));
}

// With an interview in the file, the structure check has to add fields to the tables in place
// rather than plan them again.
TEST_F(InterviewStore, StructureGrowsWithoutLosingInterviews) {
  CMasqueSaisie m = Full();
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 9, 1, true, true));
  // A new question at the end, and more answers for the multiple question.
  nuvtest::AddElement(*q, 50, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "NEW");
  // The fourth answer needs a field of its own, "3;4", in a table that already has rows.
  q->GetAdrQuestion(q->FindQuestionByShortcut("M"))->m_maxResponses = 4;
  ASSERT_TRUE(store->DoSaveQuestionnaire(*q)) << store->GetLastError();
  ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
  // Receives the field's type from the lookup. Only the field's existence matters here.
  int type = 0;
  EXPECT_TRUE(store->IsExistingField("NUV Reponse1", "50;1", type));
  EXPECT_TRUE(store->IsExistingField("NUV Reponse1", "3;4", type));
  // The new mask is built after the questionnaire changed, while m dates from before. The answers
  // are therefore found by question id in each mask, not by a shared slot number.
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kMulti, {})).GetCodes(),
            m.GetReponse(m.FindResponse(SurveyIds::kMulti, {})).GetCodes());
  // The interview was written before question 50 existed, so its new field must read as
  // unanswered, not as the number 0.
  EXPECT_FALSE(back.GetReponse(back.FindResponse(50, {})).EstTypeReponseLisible());
}

TEST_F(InterviewStore, WritesNeedAMatchingInterviewAndAWritableFile) {
  // The mask belongs to another questionnaire than the one passed to WriteMasque. The store must
  // refuse it and leave no row behind.
  auto other = nuvtest::MakeWideSurvey(3);
  CMasqueSaisie m(other.get());
  m.Creer(1);
  std::int32_t id = 0;
  EXPECT_FALSE(store->WriteMasque(*q, m, id, 1, 1, true, true));
  EXPECT_FALSE(store->GetLastError().empty());
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store->GetInterviewIds(ids));
  EXPECT_TRUE(ids.empty());
  store->Close();
  // Open's argument asks for read-only. The store is closed first, and the same object is used
  // again.
  ASSERT_TRUE(store->Open(true));
  CMasqueSaisie good = Full();
  EXPECT_FALSE(store->WriteMasque(*q, good, id, 1, 1, true, true));
  // The messages are in French. "lecture seule" (read-only) shows that the refusal comes from the
  // way the file was opened, not from the interview.
  EXPECT_NE(store->GetLastError().find("lecture seule"), std::string::npos);
}

// Typed texts reach the file in two ways: held by a question of the questionnaire, or handed over
// alone as a CModalite. Both start with number 0 and must draw on one numbering.
TEST_F(InterviewStore, SemiOpenTextsGetTheStoresNumbers) {
  CQuestion* s = q->GetAdrQuestion(q->FindQuestionByShortcut("S"));
  auto fresh = std::make_unique<CSemiOpen>(0, "nouveau");
  // Ownership moves to the question on the next line. The raw pointer stays usable while the
  // question holds the text, and the number given by the save is read through it.
  CSemiOpen* raw = fresh.get();
  s->AddSemiOpen(std::move(fresh));
  ASSERT_TRUE(store->DoSaveSemiOpens(*q)) << store->GetLastError();
  EXPECT_GE(raw->GetId(), kFirstSemiOpenCode);
  CModalite typed(0, "encore");
  // This text is not attached to any question in q, so the question's code has to travel with it.
  typed.m_questionId = s->GetCodeQuestion();
  ASSERT_TRUE(store->SaveSemiOpenResponses({&typed}, *q));
  EXPECT_GT(typed.GetCode(), raw->GetId());
  // The copy starts from q, which already knows "nouveau". A count of 2 after loading means that
  // "encore" was added and "nouveau" was not taken twice.
  CQuestionnaire back = *q;
  ASSERT_TRUE(store->LireModalitesSemiOuvertes(back));
  EXPECT_EQ(back.GetQuestion(q->FindQuestionByShortcut("S")).GetSemiOpenCount(), 2);
}

// An interview covers several tables, so a write that fails on one must undo what it did in the
// others.
TEST_F(InterviewStore, AFailedWriteLeavesTheFileAsItWas) {
  CMasqueSaisie m = Full();
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true));
  // Another program removed a response table under the store.
  int inner = q->GetQuestion(q->FindQuestionByShortcut("LQ")).m_responseTable;
  {
    // The inner block closes this second connection before the store writes again.
    platform::jet::Database other = platform::jet::Database::Open(store->GetPath());
    other.DeleteTable(ResponseTableName(inner));
  }
  std::int32_t second = 0;
  EXPECT_FALSE(store->WriteMasque(*q, m, second, 2, 1, true, true));
  // Told as a failure on the file, the engine's words as the detail, no
  // name of the code's.
  EXPECT_EQ(store->GetLastCase(), platform::jet::FailCase::kOther);
  // The message has to name the file and the missing table, which a user can act on. The method's
  // name must not appear in it.
  EXPECT_NE(store->GetLastError().find(store->GetPath()), std::string::npos) << store->GetLastError();
  EXPECT_NE(store->GetLastError().find(ResponseTableName(inner)), std::string::npos) << store->GetLastError();
  EXPECT_EQ(store->GetLastError().find("WriteMasque"), std::string::npos) << store->GetLastError();
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store->GetInterviewIds(ids));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1}));  // no half-written interview
}

// The same object is opened twice: a refused writable open must leave it fit for a read-only one.
// Being readable as a database does not make the file a questionnaire, and that case has its own
// error code.
TEST(QesOutsideFile, AJetFileOpensReadOnlyOnly) {
  std::string mdb = nuvtest::SharedFixtures() + "jet/nwind.mdb";
  if (!std::ifstream(mdb).good()) GTEST_SKIP() << "no Jet fixture";
  CDBStructure store(mdb);
  EXPECT_FALSE(store.Open(false));
  EXPECT_NE(store.GetLastError().find("lecture seule"), std::string::npos);
  ASSERT_TRUE(store.Open(true)) << store.GetLastError();
  EXPECT_TRUE(store.IsReadOnly());
  CQuestionnaire q;
  EXPECT_FALSE(q.ReadFromQesFormat(mdb));
  EXPECT_EQ(q.GetLastErrorCode(), static_cast<std::int16_t>(QuestionnaireError::NotQuestionnaire));
}

// Here nothing is shared in memory between writer and reader. Where each answer lies must be
// recoverable from the questionnaire stored in the file.
TEST_F(InterviewStore, AQuestionnaireReadFromTheFileReadsItsInterviews) {
  CMasqueSaisie m = Full();
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 8, 2, true, true));
  ASSERT_TRUE(store->DoSaveSemiOpens(*q));
  store->Close();
  CQuestionnaire fromFile;
  ASSERT_TRUE(fromFile.ReadFromQesFormat(dir.File("s.qes"))) << fromFile.GetLastError();
  CDBStructure reader(dir.File("s.qes"));
  ASSERT_TRUE(reader.Open(true));
  CMasqueSaisie back(&fromFile);
  ASSERT_TRUE(reader.ReadMasque(back, id, false)) << reader.GetLastError();
  // Equal slots at equal numbers show that the questionnaire read from the file lays out its
  // questions and iterations like the one in memory.
  for (int s = 0; s < m.GetNbreReponse(); ++s) EXPECT_EQ(back.GetReponse(s), m.GetReponse(s)) << s;
}

// The seeds are 0, 10 and 20, so the bound value 10 selects interviews 2 and 3. A query that
// cannot run returns false and sets the error text.
TEST_F(InterviewStore, QueriesTakeTheirValuesAsParameters) {
  for (int i = 0; i < 3; ++i) {
    CMasqueSaisie m = Full();
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 10 * i, 1, true, true));
  }
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store->RunQueryAndReturnFirstField(
      "SELECT [Cle1] FROM [NUV Reponse1] WHERE [Seed] >= ? ORDER BY [Cle1]", ids,
      {Value::Long(10)}));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3}));
  EXPECT_FALSE(store->RunQueryAndReturnFirstField("SELECT [Nope] FROM [Missing]", ids));
  EXPECT_FALSE(store->GetLastError().empty());
}

TEST_F(InterviewStore, NewElementsInsideLoopsGoToTheLoopsTable) {
  CMasqueSaisie m = Full();
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 9, 1, true, true));
  // The loop's table and the number of tables are noted before the change, to show afterwards that
  // the new question joined the existing table.
  int inner = q->GetQuestion(q->FindQuestionByShortcut("LQ")).m_responseTable;
  int tables = store->GetResponseTableCount();
  // A new open question inside loop L, right after LQ.
  auto added = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "LNEW");
  added->SetCodeQuestion(60);
  // Level 2 and a position right after LQ place the question inside the loop. The structure check
  // works out its table from that.
  added->SetLevel(2);
  q->InsertQuestion(q->FindQuestionByShortcut("LQ") + 1, std::move(added));
  ASSERT_TRUE(store->DoSaveQuestionnaire(*q));
  ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
  EXPECT_EQ(q->GetQuestion(q->FindQuestionByShortcut("LNEW")).m_responseTable, inner);
  EXPECT_EQ(store->GetResponseTableCount(), tables);
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false));
  std::int32_t i1 = Item(SurveyIds::kLoop, 0);
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kInLinked, {i1})).GetReponse(), "dans la boucle liée");
  // Answers the new question in an old interview, whose row for i1 already exists. The rewrite
  // must fill the added field and keep the earlier answers of that row.
  Text(back, 60, "nouveau", {i1});
  ASSERT_TRUE(store->WriteMasque(*q, back, id, 9, 1, true, true));
  CMasqueSaisie again(q.get());
  ASSERT_TRUE(store->ReadMasque(again, id, false));
  EXPECT_TRUE(again.EqualData(back));
}

TEST_F(InterviewStore, WithoutInterviewsTheStructureIsRebuilt) {
  // Remove the first loop: without interviews the tables are planned afresh.
  int loop = q->FindQuestionByShortcut("L");
  // The span is taken before anything is removed, as it would change afterwards. Each removal
  // brings the next element to the same index, so the loop and its span go by removing at one
  // position: a span of 3 makes 4 removals.
  int span = q->DonnerNbreSousQuestion(loop);
  for (int k = 0; k <= span; ++k) q->RemoveQuestion(loop);
  // The loop that LL was linked to is gone, so LL has to stand as a loop of its own. That gives
  // two tables: number 1, and one for LL's iterations.
  q->GetAdrQuestion(q->FindQuestionByShortcut("LL"))->m_levelLink = false;
  ASSERT_TRUE(store->DoSaveQuestionnaire(*q));
  ASSERT_TRUE(store->VerifyResponseStructure(*q));
  EXPECT_EQ(store->GetResponseTableCount(), 2);
  EXPECT_EQ(q->GetQuestion(q->FindQuestionByShortcut("LLQ")).m_responseTable, 2);
}

// Dates read back are written in place by the store: the same text as the
// interview's own formatting, over seeded day numbers of every era.
TEST(StoredDates, FormattedAsTheInterviewFormatsThem) {
  // A fixed seed makes a failing day number come up again on the next run.
  std::mt19937 g(20);
  std::uniform_real_distribution<double> days(-657434.0, 2958465.99999);
  for (int i = 0; i < 20000; ++i) {
    // The first six rounds use chosen values: zero, a negative number with a fraction, both ends
    // of the range, and 1e9, which lies far beyond it. The rest are random.
    double d = i < 6 ? std::vector<double>{0.0, -1.5, 45400.5, 2958465.999988, -657434.0, 1e9}[i] : days(g);
    // Starting from a text that is no date shows up a formatter that leaves its output alone or
    // appends to it.
    std::string got = "stale";
    nuv::qes::detail::FormatStoredDate(d, got);
    ASSERT_EQ(got, CMasqueSaisie::FormatDate(d)) << "day number " << d;
  }
}

// Date answers are read on every write by the store's own reader: the same
// day number as the interview's reader, for the stored form and any other.
TEST(StoredDates, ReadAsTheInterviewReadsThem) {
  // The expected results are not written down: ParseDate decides. The list mixes limits of the
  // calendar, days that do not exist such as 2023-02-29, times out of range such as hour 24, and
  // forms other than the stored one.
  const char* texts[] = {"2024-05-17 10:30:00",
                         "0100-01-01 00:00:00",
                         "9999-12-31 23:59:59",
                         "1899-12-30 00:00:00",
                         "2024-02-29 12:00:00",
                         "2023-02-29 12:00:00",
                         "0099-12-31 00:00:00",
                         "2024-13-01 00:00:00",
                         "2024-04-31 00:00:00",
                         "2024-05-17 24:00:00",
                         "2024-05-17 10:60:00",
                         "2024-05-17 10:30:60",
                         "2024-05-17T10:30:00",
                         "2024-05-17 1a:30:00",
                         "+024-05-17 10:30:00",
                         "2024-05-17",
                         "17/05/2024 10:30",
                         " 2024-05-17 10:30:00 ",
                         "x"};
  for (const char* t : texts) {
    double want = -1, got = -1;
    const bool ok = CMasqueSaisie::ParseDate(t, 0, want);
    // Both readers must agree on refusing a text as well as on accepting it. The numbers are
    // compared only for accepted texts.
    EXPECT_EQ(nuv::qes::detail::ParseStoredDate(t, got), ok) << t;
    if (ok) EXPECT_EQ(got, want) << t;
  }
  std::mt19937 g(21);
  std::uniform_real_distribution<double> days(-657434.0, 2958465.99999);
  for (int i = 0; i < 20000; ++i) {
    const std::string t = CMasqueSaisie::FormatDate(days(g));
    double want = -1, got = -1;
    ASSERT_TRUE(CMasqueSaisie::ParseDate(t, 0, want)) << t;
    ASSERT_TRUE(nuv::qes::detail::ParseStoredDate(t, got)) << t;
    // Exact equality is meant. A difference in the last bit would already be a different day
    // number.
    ASSERT_EQ(got, want) << t;
  }
}

namespace {

// A table loop the walk goes through has no item answer of its own (the
// walk chooses none): its iterations' answers are written all the same, in
// a row per iteration answered, and read back in place.
TEST_F(InterviewStore, AWalkedTableLoopKeepsItsIterationsAnswers) {
  q->PreparerSaisie();
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(3));
  // The two iterations get different answers, so that rows exchanged or merged on the way would be
  // noticed.
  const std::int32_t first = Item(SurveyIds::kLoop, 0), second = Item(SurveyIds::kLoop, 1);
  Codes(m, SurveyIds::kInLoop, {Item(SurveyIds::kInLoop, 1)}, {first});
  Codes(m, SurveyIds::kInLoop, {Item(SurveyIds::kInLoop, 0)}, {second});
  // Makes sure the loop's own slot is empty, since that is the case under test: the store has to
  // find the iterations from the answers inside them.
  ASSERT_TRUE(m.GetReponse(Slot(m, SurveyIds::kLoop)).GetCodes().empty());
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 3, 1, true, false)) << store->GetLastError();
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
  for (std::int32_t item : {first, second}) {
    const CReponse& r = back.GetReponse(Slot(back, SurveyIds::kInLoop, {item}));
    EXPECT_TRUE(r.EstTypeReponseLisible()) << "item " << item;
    EXPECT_EQ(r.GetCodes(), m.GetReponse(Slot(m, SurveyIds::kInLoop, {item})).GetCodes())
        << "item " << item;
  }
}

}  // namespace

// The survey file in any SQLite client: every text column of every table
// filtered, sorted and updated by Python's sqlite3 and the sqlite3 shell.
TEST_F(InterviewStore, TheSurveyFileWorksInAnySqliteClient) {
  CMasqueSaisie m(q.get());
  m.Creer(0);
  Text(m, SurveyIds::kOpen, "Écho d'un avis");
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true)) << store->GetLastError();
  // Closes the file before other programs open it.
  store.reset();
  EXPECT_EQ(jettest::CheckedByOtherClients(dir.File("s.qes")), "");
}

// A loop left without a choice is walked over every item, nothing stored in
// its own slot: the iterations holding answers are kept, rows and items.
TEST_F(InterviewStore, ALoopWalkedWithoutAChoiceKeepsItsIterations) {
  const std::int32_t i1 = Item(SurveyIds::kLoop, 0), i2 = Item(SurveyIds::kLoop, 1);
  CMasqueSaisie m(q.get());
  m.Creer(0);
  // The walk's own way: every iteration asked in turn, the loop's slot untouched.
  int asked = 0;
  // The limit of 200 steps ends the test if the walk never reaches its end.
  for (int steps = 0; steps < 200 && m.Avancer(); ++steps) {
    const int s = m.m_currentPosition;
    const CQuestion& question = q->GetQuestion(m.GetReponse(s).GetQuestionIndex());
    Err e;
    if (question.GetCodeQuestion() == SurveyIds::kInLoop) {
      std::vector<std::int32_t> keys;
      m.GetLoopKeys(s, keys);
      // The first item gets the first choice and the other item the second. The key decides, not
      // the order in which the walk asks.
      ASSERT_TRUE(m.StockerReponseModalite(s, true, {Item(SurveyIds::kInLoop, keys[0] == i1 ? 0 : 1)}, e));
      ++asked;
    } else if (question.EstFermee()) {
      ASSERT_TRUE(m.StockerReponseModalite(s, true, {question.GetModalite(0).GetCode()}, e));
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      ASSERT_TRUE(m.StockerReponseNumerique(s, "7", true, e));
    } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
      ASSERT_TRUE(m.StockerReponseDate(s, "2024-05-06", true, e));
    } else {
      ASSERT_TRUE(m.StockerReponseOuverte(s, "texte", true, e));
    }
  }
  ASSERT_EQ(asked, 2);
  // Confirms that the walk stored nothing in the loop's slot, otherwise the checks on the rows
  // would prove nothing.
  ASSERT_FALSE(m.GetReponse(Slot(m, SurveyIds::kLoop)).EstTypeReponseLisible());
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true)) << store->GetLastError();

  platform::jet::Database& db = store->GetDatabase();
  const int inner = q->GetQuestion(q->FindQuestionByShortcut("LQ")).m_responseTable;
  Recordset rows = db.OpenRecordset(ResponseTableName(inner));
  EXPECT_EQ(rows.RecordCount(), 2);
  const int outer = q->GetQuestion(q->FindQuestionByShortcut("L")).m_responseTable;
  Recordset t = db.OpenRecordset(ResponseTableName(outer));
  t.MoveFirst();
  // The loop's fields are filled although its slot is empty: the store derives the items from the
  // answered iterations, i1 then i2.
  EXPECT_EQ(t.GetLong(FieldName(SurveyIds::kLoop, 1), 0), i1);
  EXPECT_EQ(t.GetLong(FieldName(SurveyIds::kLoop, 2), 0), i2);

  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
  for (std::int32_t item : {i1, i2})
    EXPECT_EQ(back.GetReponse(Slot(back, SurveyIds::kInLoop, {item})).GetCodes(),
              m.GetReponse(Slot(m, SurveyIds::kInLoop, {item})).GetCodes());
  // Written again as read, the same rows.
  ASSERT_TRUE(store->WriteMasque(*q, back, id, 1, 1, true, true)) << store->GetLastError();
  // A second write of what was read must replace the two rows, not add two more.
  EXPECT_EQ(db.OpenRecordset(ResponseTableName(inner)).RecordCount(), 2);
}

TEST(AnswerNumbers, TheFewestCharactersThatReadBack) {
  // The number of decimals serves to recognise a last-bit difference and never to round real
  // digits. With 1 decimal, the double next to 8.8 prints as 8.8, while 8.85 keeps both its
  // decimals.
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {8.8, 1, "8.8"},
      {std::nextafter(8.8, 9.0), 1, "8.8"},  // 8.800000000000002: a last-bit difference
      {std::nextafter(8.8, 9.0), 0, "8.800000000000002"},  // no decimals set: kept as it is
      {8.85, 1, "8.85"},                   // a real second decimal stays
      {1e20, 0, "100000000000000000000"},  // never an exponent form
      {-0.0, 2, "0"},
      {-12.5, 2, "-12.5"},
      {0.1 + 0.2, 2, "0.3"},
      {123456789.25, 2, "123456789.25"},
      // Real decimals beyond the question's are data at any magnitude.
      {-253361.6801, 2, "-253361.6801"},
      {1980399.8985, 2, "1980399.8985"},
      {999999999.125, 2, "999999999.125"},
      {std::nextafter(1980399.9, 2e6), 1, "1980399.9"},  // its last bit is still noise
      {std::nextafter(0.000123, 1.0), 6, "0.000123"},
  };
  for (const Case& c : cases) EXPECT_EQ(nuv::qes::ShortestNumber(c.value, c.decimals), c.text) << c.value;
  EXPECT_EQ(nuv::qes::ShortestNumber(std::nan(""), 2), "");
  // From 10^-6 to 10^9, a value with more decimals than shown reads back to
  // itself, and one off by its last bit reads back to the shown decimals.
  for (int e = -6; e <= 9; ++e) {
    for (const char* digits : {"1.234567", "9.876543", "4.0001", "2.5000003"}) {
      // The value is read from text, so it is the double nearest to the digits. Multiplying by a
      // power of ten could add an error of its own.
      const double v = std::strtod((std::string(digits) + "e" + std::to_string(e)).c_str(), nullptr);
      for (int decimals : {1, 2, 4}) {
        const std::string text = nuv::qes::ShortestNumber(v, decimals);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << digits << "e" << e << " as " << text;
        // The value rounded to the question's decimals: 1.234567 with 2 decimals gives 1.23. The
        // next double above it must print as "1.23" too.
        const double shown = std::round(v * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        // Small values round to zero, for example 1.234567e-6 with 1 decimal. The double next to
        // zero is a tiny number of its own, not a rounding difference, so there is nothing to
        // compare.
        if (shown == 0) continue;
        const std::string noisy = nuv::qes::ShortestNumber(std::nextafter(shown, INFINITY), decimals);
        EXPECT_EQ(noisy, nuv::qes::ShortestNumber(shown, 0)) << shown;
      }
    }
  }
}

// The version an interview was walked in is kept with it (Null for none),
// and a file from before the column reads as "no version" until its
// structure check adds the column.
TEST_F(InterviewStore, TheInterviewsVersionIsKeptWithIt) {
  // Reads into a new mask each time, so no version from an earlier read can linger. EXPECT is used
  // because ASSERT cannot leave a function that returns a value.
  auto versionOf = [&](std::int32_t id) {
    CMasqueSaisie back(q.get());
    EXPECT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
    return back.GetVersion();
  };
  CMasqueSaisie m = Full();
  m.SetVersion(2);
  std::int32_t withVersion = 0, without = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, withVersion, 5, 1, true, true)) << store->GetLastError();
  // Version 0 stands for none. It is stored as Null, which the query below checks, and reads back
  // as 0.
  m.SetVersion(0);
  ASSERT_TRUE(store->WriteMasque(*q, m, without, 6, 1, true, true)) << store->GetLastError();
  EXPECT_EQ(versionOf(withVersion), 2);
  EXPECT_EQ(versionOf(without), 0);
  EXPECT_TRUE(store->GetDatabase()
                  .OpenRecordset("SELECT [VersionId] FROM [NUV Reponse1] WHERE [Cle1] = " + std::to_string(without))
                  .GetField(0)
                  .IsNull());
  // Rewritten in another version.
  m.SetVersion(4);
  ASSERT_TRUE(store->WriteMasque(*q, m, withVersion, 5, 1, true, true)) << store->GetLastError();
  EXPECT_EQ(versionOf(withVersion), 4);

  // Turns the file into one from before the column existed. The store is then replaced, so that
  // the file is opened again without it.
  store->GetDatabase().DeleteField(ResponseTableName(1), "VersionId");
  store = std::make_unique<CDBStructure>(dir.File("s.qes"));
  ASSERT_TRUE(store->Open(false)) << store->GetLastError();
  // The version is lost with the column, yet the interview must still be readable before the
  // structure check has run.
  EXPECT_EQ(versionOf(withVersion), 0);
  ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
  int type = 0;
  EXPECT_TRUE(store->IsExistingField("NUV Reponse1", "VersionId", type));
  // The column added by the check must also take values: the same interview is written again and
  // its version read back.
  m.SetVersion(3);
  ASSERT_TRUE(store->WriteMasque(*q, m, withVersion, 5, 1, true, true)) << store->GetLastError();
  EXPECT_EQ(versionOf(withVersion), 3);
  store.reset();
  EXPECT_EQ(jettest::CheckedByOtherClients(dir.File("s.qes")), "");
}
