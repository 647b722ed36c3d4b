// One question's values for all interviews: on a survey file (questions of
// the first and of a later response table), through its ADO connection and
// on the inverted store, each against the interviews read back one by one;
// a damaged vector fails naming its file; the key comparison by cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include "InvertedFixture.h"
#include "OdbcTestSupport.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"

using namespace nuvratools;
using platform::jet::Value;

namespace {

// S closed, N numeric, O open in table 1; 90 fillers; N3 numeric and O3 open
// in a later table.
struct SValuesSurvey {
  // Held by shared pointer because the struct is returned by value: copies share one folder
  // object, which lives until the last of them goes.
  std::shared_ptr<nuvtest::CTempFolder> dir = std::make_shared<nuvtest::CTempFolder>();
  std::string folder, path, invPath;
  std::unique_ptr<CQuestionnaire> q;
  // The ids the survey file gave, in the order of writing. The tests expect the inverted store to
  // list the same ids in the same order.
  std::vector<std::int32_t> ids;
};

// Writes the same thirty random interviews to a survey file and to an inverted store. The
// questionnaire is saved first and then read back, so that the interviews are built on the form a
// store returns.
SValuesSurvey MakeSurvey() {
  using namespace nuv;
  using invtest::Add;
  SValuesSurvey s;
  s.folder = s.dir->Path();
  s.path = s.folder + "/values.qes";
  s.invPath = s.folder + "/values_inv.qes";
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  // Codes are handed out in order: S is 1, N is 2, O is 3, the fillers take 4 to 93, N3 is 94 and
  // O3 is 95. The lookup of question 3 further down depends on O staying third.
  int id = 1;
  Add(*q, id++, kElementQuestion, kTypeClosed, 1, "S", 3);
  Add(*q, id++, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, id++, kElementQuestion, kTypeOpen, 1, "O");
  for (int k = 0; k < 90; ++k)
    Add(*q, id++, kElementQuestion, kTypeNumeric, 1, "F" + std::to_string(k));
  Add(*q, id++, kElementQuestion, kTypeNumeric, 1, "N3");
  Add(*q, id++, kElementQuestion, kTypeOpen, 1, "O3");
  {
    // The block ends the life of this store before the file is read again through its path.
    CDBStructure db(s.path);
    EXPECT_TRUE(db.CreateDatabase(q->GetFileVersion()) && db.DoSaveQuestionnaire(*q) &&
                db.VerifyResponseStructure(*q));
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(s.path));
  s.q->PreparerSaisie();
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  CDBStructure invQes(s.invPath);
  EXPECT_TRUE(invQes.CreateDatabase(s.q->GetFileVersion()) && invQes.DoSaveQuestionnaire(*s.q));
  CDBStructureInverted inv(s.invPath, 2);
  EXPECT_TRUE(inv.Open(false));
  // A fixed seed gives the same sequence at each run, so a failing interview can be found again.
  std::mt19937 rng(9214);
  const char* hostile[] = {"it's", "a;b", "<&\"'>", ""};
  for (int i = 0; i < 30; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    // Equal texts in several interviews, and some answers left empty.
    const int o = m.TrouverCodeQuestion(3, 2, 0);
    // Ten interviews pass this test, for i = 0, 3, 6 up to 27. Their i % 4 runs 0, 3, 2, 1 and
    // round again, so the first and the empty text are given three times each and the other two
    // twice.
    if (o >= 0 && i % 3 == 0) {
      m.GetAdrReponse(o)->SetReponse(hostile[i % 4]);
      m.GetAdrReponse(o)->SetState(i % 4 == 3 ? CReponse::kNotReached : CReponse::kAnswered);
    }
    // Copied before the first write, which takes the interview by non-const reference, so that the
    // second store starts from the interview as it was filled.
    CMasqueSaisie copy(m);
    std::int32_t nid = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, nid, i + 1, 1, m.IsCompleted(), false))
        << db.GetLastError();
    // The inverted store leaves this at 0: it gives its ids later, when the buffered interviews
    // are merged.
    std::int32_t iid = 0;
    EXPECT_TRUE(inv.WriteMasque(*s.q, copy, iid, i + 1, 1, copy.IsCompleted(), false));
    s.ids.push_back(nid);
  }
  // Thirty interviews stay under the smallest batch limit of the store (200), so nothing is merged
  // or on disk until this flush.
  EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  return s;
}

// The value a question's column must hold for an interview, from the
// interview read whole: its text or number, or an empty key.
void ExpectValue(const CMasqueSaisie& m, const CQuestion& question, const Value& v,
                 const std::string& where) {
  // The helper must return void: a failed ASSERT leaves by a plain return, and it ends this
  // function only, not the test that called it.
  const int slot = m.TrouverCodeQuestion(question.GetCodeQuestion(), 2, 0);
  ASSERT_GE(slot, 0) << where;
  const CReponse& r = m.GetReponse(slot);
  // Both conditions count: a slot may have a readable state and yet an empty text, and that too
  // must come out as an empty key.
  const bool answered = r.EstTypeReponseLisible() && !r.GetReponse().empty();
  if (!answered) {
    EXPECT_TRUE(CMergeSurvey::IsEmptyKey(v)) << where << " holds " << v.ToText();
    return;
  }
  // A text must come back as text and match byte for byte. For a number only the value counts,
  // since stores may hold it in different numeric types.
  if (question.EstOuverte()) {
    EXPECT_EQ(v.Type(), platform::jet::VarType::Text) << where;
    EXPECT_EQ(v.ToText(), r.GetReponse()) << where;
  } else {
    double want = 0;
    ASSERT_TRUE(CStaticTools::EstDouble(r.GetReponse(), want, true)) << where;
    EXPECT_DOUBLE_EQ(v.ToDouble(), want) << where;
  }
}

}  // namespace

TEST(QuestionValues, EveryStoreKindGivesWhatTheInterviewsHold) {
  SValuesSurvey s = MakeSurvey();
  ASSERT_TRUE(s.q);
  CDBStructure file(s.path);
  ASSERT_TRUE(file.Open(true));
  CDBStructureAdo ado(CDBStructureAdo::GetQesConnectionString(s.path));
  ASSERT_TRUE(ado.Open(true)) << ado.GetLastError();
  CDBStructureInverted inv(s.invPath, 2);
  ASSERT_TRUE(inv.Open(true)) << inv.GetLastError();
  // Pairs each store with the kind number that ReadQuestionValues takes beside it; the two must
  // agree.
  struct {
    const char* name;
    int kind;
    CDBStructureVirtual* store;
  } stores[] = {{"survey file", CToolsData::questionnaireFile, &file},
                {"ADO connection", CToolsData::database, &ado},
                {"inverted", CToolsData::inverted, &inv}};
  const int later = s.q->FindQuestionByShortcut("N3");
  ASSERT_GT(s.q->GetQuestion(later).m_responseTable, 1) << "N3 must live in a later table";
  for (const char* shortcut : {"N", "O", "N3", "O3"}) {
    const CQuestion& question = s.q->GetQuestion(s.q->FindQuestionByShortcut(shortcut));
    for (const auto& st : stores) {
      const std::string where = std::string(st.name) + " " + shortcut;
      CMergeSurvey engine;
      // Starts with a stale id, so the comparison with s.ids also shows that the call replaces the
      // list and does not append to it.
      std::vector<std::int32_t> ids{99};
      std::vector<Value> values;
      ASSERT_TRUE(engine.ReadQuestionValues(st.kind, *st.store, question, ids, values))
          << where << ": " << engine.GetLastError();
      ASSERT_EQ(ids, s.ids) << where;
      ASSERT_EQ(values.size(), ids.size()) << where;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        CMasqueSaisie m(s.q.get());
        // The reference interview comes from the survey file for all three stores, which works
        // because the ids were just found equal.
        ASSERT_TRUE(file.ReadMasque(m, ids[i], false));
        ExpectValue(m, question, values[i], where + " interview " + std::to_string(ids[i]));
      }
    }
  }
  // A closed question has no vector of values in the inverted store: the
  // ids come, the values do not.
  CMergeSurvey engine;
  std::vector<std::int32_t> ids;
  std::vector<Value> values;
  EXPECT_FALSE(
      engine.ReadQuestionValues(CToolsData::inverted, inv, s.q->GetQuestion(0), ids, values));
  EXPECT_EQ(ids, s.ids);
  EXPECT_TRUE(values.empty());
  // Question 1 is N, which the inverted store can give, so the refusal here comes from the kind
  // alone.
  EXPECT_FALSE(
      engine.ReadQuestionValues(CToolsData::webInterview, inv, s.q->GetQuestion(1), ids, values));
  EXPECT_NE(engine.GetLastError().find("pas implementée"), std::string::npos);
}

TEST(QuestionValues, AVectorThatDoesNotReadFailsNamingItsFile) {
  SValuesSurvey s = MakeSurvey();
  ASSERT_TRUE(s.q);
  const CQuestion& n = s.q->GetQuestion(s.q->FindQuestionByShortcut("N"));
  const CQuestion& o = s.q->GetQuestion(s.q->FindQuestionByShortcut("O"));
  CDBStructureInverted inv(s.invPath, 2);
  ASSERT_TRUE(inv.Open(true));
  // Taken from the store itself, by the same calls its streamed load makes, so the files damaged
  // below are those a read opens.
  const std::string numeric = inv.GetNumericVectorPath(n, {});
  const std::string open = inv.GetOpenVectorPath(o, {});
  ASSERT_TRUE(platform::files::FileExists(numeric) && platform::files::FileExists(open));
  // Missing: no interview has an answer, and no two of them pair.
  ASSERT_TRUE(platform::files::RemoveFile(numeric));
  CMergeSurvey engine;
  std::vector<std::int32_t> ids;
  std::vector<Value> values;
  ASSERT_TRUE(engine.ReadQuestionValues(CToolsData::inverted, inv, n, ids, values))
      << engine.GetLastError();
  ASSERT_EQ(values.size(), s.ids.size());
  // With the file gone, each interview gets this number, and SameKey refuses to pair it even with
  // itself.
  for (const Value& v : values) EXPECT_DOUBLE_EQ(v.ToDouble(), -888888.88);
  EXPECT_FALSE(CMergeSurvey::SameKey(values[0], values[1]));
  // There but damaged (cut, or of another length): the read fails, naming it.
  for (const std::string& bytes : {std::string("\x01\x02", 2), std::string(64, '\xff')}) {
    // As SRowStream reads them, two bytes are too few for the four-byte count of a numeric vector
    // and announce 513 texts in an open one, with none following. Bytes of 0xFF give a count of -1
    // in both.
    for (const std::string& path : {numeric, open}) {
      // The stream is a temporary, closed at the end of the statement, so the bytes are in the
      // file before the read below.
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
      // Emptied first, so that the last check shows that a failed read adds no values.
      values.clear();
      const CQuestion& question = path == numeric ? n : o;
      EXPECT_FALSE(engine.ReadQuestionValues(CToolsData::inverted, inv, question, ids, values))
          << path;
      EXPECT_NE(engine.GetLastError().find(path), std::string::npos) << engine.GetLastError();
      EXPECT_TRUE(values.empty());
    }
  }
}

// SameKey is stricter than equality: null, empty text and certain numbers do not pair with
// themselves, and Long(12) does not pair with Double(12) because the kinds differ. Of the negative
// longs tried, -1 pairs and -2 does not.
TEST(QuestionValues, KeysPairOnlyWhenAnsweredAndOfTheSameKindAndValue) {
  struct {
    Value a, b;
    bool same;
  } cases[] = {
      {Value::Text("12"), Value::Text("12"), true},
      {Value::Long(12), Value::Long(12), true},
      {Value::Double(1.5), Value::Double(1.5), true},
      {Value::Long(12), Value::Double(12), false},
      {Value::Text("12"), Value::Long(12), false},
      {Value::Text("a"), Value::Text("b"), false},
      {Value::Null(), Value::Null(), false},
      {Value::Text(""), Value::Text(""), false},
      {Value::Double(-888888.88), Value::Double(-888888.88), false},
      {Value::Double(-999999.99), Value::Double(-999999.99), false},
      {Value::Long(-2), Value::Long(-2), false},
      {Value::Long(-1), Value::Long(-1), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CMergeSurvey::SameKey(c.a, c.b), c.same) << c.a.ToText() << " / " << c.b.ToText();
}

// A single-table survey over the SQLite ODBC driver: the rows of the
// question, in interview order, each the answer the interview holds.
TEST(QuestionValues, ASingleTableSurveyGivesItsRowsOfTheQuestion) {
  ODBC_READY_OR_SKIP();
  SValuesSurvey s = MakeSurvey();
  ASSERT_TRUE(s.q);
  CDBStructure file(s.path);
  ASSERT_TRUE(file.Open(true));
  CDBStructureSingle single(odbctest::DriverText(odbctest::NewFile("values-single.db")), 7);
  ASSERT_TRUE(single.Open(false) && single.VerifyResponseStructure(*s.q)) << single.GetLastError();
  std::map<std::int32_t, std::int32_t> fileIdOf;  // single-table id -> survey-file id
  for (const std::int32_t id : s.ids) {
    CMasqueSaisie m(s.q.get());
    ASSERT_TRUE(file.ReadMasque(m, id, false));
    std::int32_t sid = 0;
    ASSERT_TRUE(single.WriteMasque(*s.q, m, sid, m.GetSeed(), 1, m.IsCompleted(), false))
        << single.GetLastError();
    // The single-table store gives ids of its own, so the map is needed to find the survey-file
    // interview behind each row.
    fileIdOf[sid] = id;
  }
  for (const char* shortcut : {"N", "O", "O3"}) {
    const CQuestion& question = s.q->GetQuestion(s.q->FindQuestionByShortcut(shortcut));
    CMergeSurvey engine;
    std::vector<std::int32_t> ids;
    std::vector<Value> values;
    ASSERT_TRUE(engine.ReadQuestionValues(CToolsData::single, single, question, ids, values))
        << shortcut << ": " << engine.GetLastError();
    ASSERT_EQ(values.size(), ids.size());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << shortcut;
    std::size_t answered = 0;
    // Counts the interviews with an answer from the survey file, by the same rule as ExpectValue.
    for (const std::int32_t id : s.ids) {
      CMasqueSaisie m(s.q.get());
      ASSERT_TRUE(file.ReadMasque(m, id, false));
      const CReponse& r = m.GetReponse(m.TrouverCodeQuestion(question.GetCodeQuestion(), 2, 0));
      answered += r.EstTypeReponseLisible() && !r.GetReponse().empty() ? 1 : 0;
    }
    std::size_t given = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(s.q.get());
      ASSERT_TRUE(file.ReadMasque(m, fileIdOf[ids[i]], false));
      ExpectValue(m, question, values[i],
                  std::string(shortcut) + " interview " + std::to_string(ids[i]));
      given += CMergeSurvey::IsEmptyKey(values[i]) ? 0 : 1;
    }
    // The ids are not compared with the full list, so an answered interview left out by the store
    // shows only here, as a smaller count.
    EXPECT_EQ(given, answered) << shortcut;
  }
  CMergeSurvey engine;
  std::vector<std::int32_t> ids;
  std::vector<Value> values;
  // The closed question S is refused by this kind of store too.
  EXPECT_FALSE(
      engine.ReadQuestionValues(CToolsData::single, single, s.q->GetQuestion(0), ids, values));
}
