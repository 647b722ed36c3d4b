// Writes that cannot place an answer, layouts that go stale, damaged counts.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using namespace nuv::qes;
using nuvtest::SurveyIds;
using platform::jet::Recordset;
using platform::jet::Value;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

// A fresh survey file holding the fixture questionnaire.
struct StoreCase {
  // Members are built in this order and destroyed in reverse. The file needs the folder and the
  // questionnaire to exist first, and it is closed before the folder goes away.
  nuvtest::CTempFolder dir;
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  std::unique_ptr<CDBStructure> store = nuvtest::MakeSurveyFile(dir.File("s.qes"), *q);

  // Turns a zero-based response position into the code the questionnaire gave it, so the tests do
  // not hard-code codes. The id must belong to a question of q.
  std::int32_t Item(int id, int k) {
    const CQuestion* question;
    q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  // Stores a closed answer. The keys are the iterations of the enclosing loops, outermost first,
  // and stay empty outside a loop. A failed ASSERT leaves only this helper; the calling test
  // records the failure and goes on.
  static void Codes(CMasqueSaisie& m, int id, std::vector<std::int32_t> codes,
                    std::vector<std::int32_t> keys = {}) {
    Err e;
    int s = m.FindResponse(id, keys);
    ASSERT_GE(s, 0) << id;
    ASSERT_TRUE(m.StockerReponseModalite(s, false, codes, e));
  }
  // Stores a typed answer through the numeric or the open entry point, chosen from the question's
  // own type, so one helper serves both kinds.
  static void Text(CMasqueSaisie& m, int id, const std::string& text,
                   std::vector<std::int32_t> keys = {}) {
    Err e;
    int s = m.FindResponse(id, keys);
    ASSERT_GE(s, 0) << id;
    const CQuestion& question = m.GetQuestionnaire()->GetQuestion(m.GetReponse(s).GetQuestionIndex());
    bool ok = question.GetTypeQuestion() == nuv::kTypeNumeric
                  ? m.StockerReponseNumerique(s, text, false, e)
                  : m.StockerReponseOuverte(s, text, false, e);
    ASSERT_TRUE(ok);
    // Reached only once the answer was accepted, because the ASSERT above returns first otherwise.
    m.GetAdrReponse(s)->SetState(CReponse::kStored);
  }
  // Chooses the iterations of a loop: response codes for a loop over responses, plain numbers such
  // as 1 and 2 for a counter. This must come before answers inside those iterations are stored,
  // since FindResponse looks them up by these keys.
  static void Loop(CMasqueSaisie& m, int id, std::vector<std::int32_t> items,
                   std::vector<std::int32_t> keys = {}) {
    Err e;
    ASSERT_TRUE(m.StockerBoucle(m.FindResponse(id, keys), items, e));
  }
  std::vector<std::int32_t> Ids() {
    std::vector<std::int32_t> ids;
    // EXPECT and not ASSERT, because an ASSERT cannot return from a function that yields a value.
    EXPECT_TRUE(store->GetInterviewIds(ids));
    return ids;
  }
  // Stores an interview with a single answer outside any loop and returns the number the write
  // gave it. Starting from id 0 asks for a new interview.
  std::int32_t WriteBasic() {
    CMasqueSaisie m(q.get());
    m.Creer(1);
    Codes(m, SurveyIds::kAfter, {Item(SurveyIds::kAfter, 0)});
    std::int32_t id = 0;
    EXPECT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true)) << store->GetLastError();
    return id;
  }
};

// Each TEST_F gets its own folder, questionnaire and file by inheritance. The table-driven tests
// build one StoreCase per row instead, so that a row's edits cannot reach the next.
struct StoreFaults : ::testing::Test, StoreCase {};

// The pointer leads into q itself, so setting a field through it edits the questionnaire in place.
// The shortcut must exist.
CQuestion* Find(CQuestionnaire& q, const std::string& shortcut) {
  return q.GetAdrQuestion(q.FindQuestionByShortcut(shortcut));
}

}  // namespace

// An answer without a field fails the write, names its question and writes nothing;
// after the structure check the same interview is written whole.
TEST_F(StoreFaults, AnAnswerWithoutAFieldFailsTheWrite) {
  // One way for the questionnaire to move away from the file. "change" edits it in memory after
  // the file was laid out, and "answer" fills an interview that needs the place the file does not
  // have. Both receive the StoreCase as an argument because each row runs on a new one.
  struct Case {
    const char* name;
    const char* question;  // the one named in the error
    std::function<void(StoreCase&)> change;
    std::function<void(StoreCase&, CMasqueSaisie&)> answer;
  } cases[] = {
      {"question added", "NEW",
       [](StoreCase& t) {
         nuvtest::AddElement(*t.q, 50, nuv::kElementQuestion, nuv::kTypeOpen, 1, "NEW");
       },
       [](StoreCase&, CMasqueSaisie& m) { Text(m, 50, "réponse"); }},
      {"more answers", "M",
       [](StoreCase& t) { Find(*t.q, "M")->m_maxResponses = 4; },
       [](StoreCase& t, CMasqueSaisie& m) {
         // Four codes need four fields, but the file was laid out before the maximum was raised to
         // 4, so they do not all have a place.
         Codes(m, SurveyIds::kMulti,
               {t.Item(3, 0), t.Item(3, 1), t.Item(3, 2), t.Item(3, 3)});
       }},
      {"table dropped", "LQ",
       [](StoreCase& t) {
         // Points LQ at a table number the file does not hold; 2 would become 42. The cast is
         // needed because the sum is an int.
         int inner = Find(*t.q, "LQ")->m_responseTable;
         Find(*t.q, "LQ")->m_responseTable = static_cast<std::int16_t>(inner + 40);
       },
       [](StoreCase& t, CMasqueSaisie& m) {
         std::int32_t i1 = t.Item(SurveyIds::kLoop, 0);
         Loop(m, SurveyIds::kLoop, {i1});
         Codes(m, SurveyIds::kInLoop, {-1}, {i1});
       }},
      {"moved into a loop", "A",
       [](StoreCase& t) {
         // Removal hands over ownership of the question, which is then moved back in. The position
         // of LQ is looked up after the removal, since taking a question out can shift the others.
         auto a = t.q->RemoveQuestion(t.q->FindQuestionByShortcut("A"));
         a->SetLevel(2);
         t.q->InsertQuestion(t.q->FindQuestionByShortcut("LQ") + 1, std::move(a));
       },
       [](StoreCase& t, CMasqueSaisie& m) {
         std::int32_t i1 = t.Item(SurveyIds::kLoop, 0);
         Loop(m, SurveyIds::kLoop, {i1});
         // A now takes a loop key, so its answer belongs to an iteration and the field it had
         // outside the loop cannot hold it.
         Codes(m, SurveyIds::kAfter, {t.Item(SurveyIds::kAfter, 1)}, {i1});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreCase t;
    // Stored before the change, so that the file already holds an interview whose survival can be
    // checked after the refused write.
    std::int32_t first = t.WriteBasic();
    c.change(t);
    // Built after the change, so that the interview has a response for the edited question.
    CMasqueSaisie m(t.q.get());
    m.Creer(2);
    c.answer(t, m);
    std::int32_t id = 0;
    EXPECT_FALSE(t.store->WriteMasque(*t.q, m, id, 2, 1, true, true));
    const std::string& error = t.store->GetLastError();
    EXPECT_NE(error.find(std::string("« ") + c.question + " »"), std::string::npos) << error;
    EXPECT_NE(error.find("vérification de la structure"), std::string::npos) << error;
    // The list still holds just the first interview: the refused write left no half-written one
    // behind.
    EXPECT_EQ(t.Ids(), std::vector<std::int32_t>{first});
    // The structure check gives the answer its field.
    ASSERT_TRUE(t.store->DoSaveQuestionnaire(*t.q)) << t.store->GetLastError();
    ASSERT_TRUE(t.store->VerifyResponseStructure(*t.q)) << t.store->GetLastError();
    // The same interview object is written again without being refilled, which shows that the
    // refusal did not disturb its answers either.
    ASSERT_TRUE(t.store->WriteMasque(*t.q, m, id, 2, 1, true, true)) << t.store->GetLastError();
    CMasqueSaisie back(t.q.get());
    ASSERT_TRUE(t.store->ReadMasque(back, id, false)) << t.store->GetLastError();
    EXPECT_TRUE(back.EqualData(m));
  }
}

// The layout follows the questionnaire and the file, not the object's address.
TEST_F(StoreFaults, TheLayoutFollowsEditsRereadsAndOtherWriters) {
  // Writes once before any edit, so that a layout kept from this write would give wrong results in
  // the steps below.
  WriteBasic();
  // Reads one raw field of the interview's row by SQL. ReadMasque would not do here: if writing
  // and reading shared the same wrong layout, the two errors would cancel out and the answers
  // would seem right.
  auto readBack = [&](std::int32_t id, const std::string& field) {
    Recordset rs = store->GetDatabase().OpenRecordset(
        "SELECT [" + field + "] FROM [NUV Reponse1] WHERE [Cle1]=?", platform::jet::dbOpenSnapshot,
        {Value::Long(id)});
    return rs.GetField(0);
  };
  // An in-place edit that swaps two open questions' places.
  nuvtest::AddElement(*q, 51, nuv::kElementQuestion, nuv::kTypeOpen, 1, "B");
  ASSERT_TRUE(store->DoSaveQuestionnaire(*q));
  ASSERT_TRUE(store->VerifyResponseStructure(*q));
  {
    CMasqueSaisie m(q.get());
    m.Creer(1);
    Text(m, SurveyIds::kOpen, "o1");
    Text(m, 51, "b1");
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true));
  }
  // No save or structure check follows this move. Both fields already exist in the file, so the
  // next write has to place the answers from the questionnaire as it now stands in memory.
  auto b = q->RemoveQuestion(q->FindQuestionByShortcut("B"));
  b->SetLevel(2);
  q->InsertQuestion(q->FindQuestionByShortcut("O"), std::move(b));
  {
    CMasqueSaisie m(q.get());
    m.Creer(1);
    Text(m, SurveyIds::kOpen, "o2");
    Text(m, 51, "b2");
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true)) << store->GetLastError();
    // The field name starts with the question's number, 5 for O and 51 for B. A layout based on
    // the old positions could put "b2" under 5 and "o2" under 51, which is why the two texts
    // differ.
    EXPECT_EQ(readBack(id, "5;1").ToText(), "o2");
    EXPECT_EQ(readBack(id, "51;1").ToText(), "b2");
  }
  // An in-place re-read of a file whose questionnaire another writer changed.
  {
    // Plays a second program: its own questionnaire object and its own connection to the same
    // file, while the first store stays open and is told nothing.
    CQuestionnaire other;
    ASSERT_TRUE(other.ReadFromQesFormat(store->GetPath())) << other.GetLastError();
    auto moved = other.RemoveQuestion(other.FindQuestionByShortcut("B"));
    // Moves B behind A and adds X, so both the order of the questions and the set of fields differ
    // from what the first store last used.
    other.InsertQuestion(other.FindQuestionByShortcut("A") + 1, std::move(moved));
    other.GetAdrQuestion(other.FindQuestionByShortcut("B"))->SetLevel(1);
    nuvtest::AddElement(other, 52, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "X");
    CDBStructure writer(store->GetPath());
    ASSERT_TRUE(writer.Open(false));
    ASSERT_TRUE(writer.DoSaveQuestionnaire(other)) << writer.GetLastError();
    ASSERT_TRUE(writer.VerifyResponseStructure(other)) << writer.GetLastError();
  }
  // The object stays at the same address while its contents are replaced. A layout remembered by
  // address would look current here and miss both the new order and X.
  ASSERT_TRUE(q->ReadFromQesFormat(store->GetPath())) << q->GetLastError();
  {
    CMasqueSaisie m(q.get());
    m.Creer(1);
    Text(m, SurveyIds::kOpen, "o3");
    Text(m, 51, "b3");
    Text(m, 52, "7.5");
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true)) << store->GetLastError();
    EXPECT_EQ(readBack(id, "5;1").ToText(), "o3");
    EXPECT_EQ(readBack(id, "51;1").ToText(), "b3");
    EXPECT_DOUBLE_EQ(readBack(id, "52;1").ToDouble(), 7.5);
    CMasqueSaisie back(q.get());
    ASSERT_TRUE(store->ReadMasque(back, id, false));
    EXPECT_TRUE(back.EqualData(m));
  }
}

// Inside an unsaved loop an element has one field at the loop's level: the
// first iteration reads it back; differing iterations are refused.
TEST_F(StoreFaults, AnUnsavedLoopsElementsKeepOneValue) {
  // K is still asked but no longer stored, so its iterations get no rows of their own. After the
  // structure check KN has to live in the table of the level above, next to LQ.
  Find(*q, "K")->m_storageFlag = false;
  ASSERT_TRUE(store->DoSaveQuestionnaire(*q));
  ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
  const CQuestion* kn = Find(*q, "KN");
  EXPECT_EQ(kn->m_responseTable, Find(*q, "LQ")->m_responseTable);
  int type = 0;
  // 9 is K's number: a loop that is not stored has no field for its iteration count.
  EXPECT_FALSE(store->IsExistingField(ResponseTableName(kn->m_responseTable), "9;1", type));
  std::int32_t i1 = Item(SurveyIds::kLoop, 0);
  CMasqueSaisie m(q.get());
  m.Creer(1);
  Loop(m, SurveyIds::kLoop, {i1});
  Loop(m, SurveyIds::kCounter, {1, 2}, {i1});
  // Iterations 1 and 2 of K hold "4" and "5", but there is one field for both. Keeping either
  // would lose the other, so the write must refuse and name KN.
  Text(m, SurveyIds::kInCounter, "4", {i1, 1});
  Text(m, SurveyIds::kInCounter, "5", {i1, 2});
  std::int32_t id = 0;
  EXPECT_FALSE(store->WriteMasque(*q, m, id, 1, 1, true, true));
  EXPECT_NE(store->GetLastError().find("« KN »"), std::string::npos) << store->GetLastError();
  // Both iterations now hold "4", so the single field loses nothing and the write goes through.
  Text(m, SurveyIds::kInCounter, "4", {i1, 2});
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true)) << store->GetLastError();
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false));
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kInCounter, {i1, 1})).GetReponse(), "4");
  // The one stored value goes to the first iteration. The second stays unreadable and is not
  // filled with a copy.
  EXPECT_FALSE(
      back.GetReponse(back.FindResponse(SurveyIds::kInCounter, {i1, 2})).EstTypeReponseLisible());
}

// A damaged iteration count fails the read, naming interview and question,
// within bounded time and memory (checked in a child process).
TEST_F(StoreFaults, DamagedCountsFailTheRead) {
  std::int32_t i1 = Item(SurveyIds::kLoop, 0);
  CMasqueSaisie m(q.get());
  m.Creer(1);
  Loop(m, SurveyIds::kLoop, {i1});
  Loop(m, SurveyIds::kCounter, {1, 2}, {i1});
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true));
  // The count of K is kept in the row of the loop around it, so the table is the one K itself is
  // assigned to, not the one that holds its iterations.
  std::string table = ResponseTableName(Find(*q, "K")->m_responseTable);
  const double inf = std::numeric_limits<double>::infinity();
  // 2e9 still fits a 32-bit integer but is far too many iterations to build. 1e300 and the
  // infinities do not fit an integer at all, -1 is no count, and 3500 and 4 show that being a
  // modest whole number is not enough to be accepted.
  for (double bad : {2e9, -1.0, 1e300, inf, -inf, 3.5e3, 4.0}) {
    SCOPED_TRACE(bad);
    // No WHERE is needed: one interview with one outer iteration has one row in this table.
    store->GetDatabase().Execute("UPDATE " + platform::jet::Bracket(table) + " SET [9;1]=?", 0,
                                 {Value::Double(bad)});
    // The read runs in a child, so that a runaway loop or allocation ends the child and the test
    // can still report which value caused it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Five seconds of processor time, not of waiting. Beyond that the system kills the child,
      // which the parent sees as an end by signal.
      struct rlimit cpu {5, 5};
      setrlimit(RLIMIT_CPU, &cpu);
#if !defined(NUV_ASAN)
      // Caps the address space at 1 GiB. AddressSanitizer reserves far more than that for its own
      // bookkeeping, so the cap is left out of such builds.
      struct rlimit as {1ul << 30, 1ul << 30};
      setrlimit(RLIMIT_AS, &as);
#endif
      CDBStructure reader(store->GetPath());
      // The child leaves through _exit on each path. A normal return would run the destructors and
      // delete the temporary folder the parent still uses, and would carry on the test run in two
      // processes.
      if (!reader.Open(true)) _exit(3);
      CMasqueSaisie back(q.get());
      bool ok = reader.ReadMasque(back, id, false);
      const std::string& e = reader.GetLastError();
      bool named = e.find("« K »") != std::string::npos && e.find("1") != std::string::npos;
      // Exit codes tell the outcomes apart: 0 means both reads failed and named K, 1 the single
      // read succeeded, 2 its error lacked the names, 3 the file did not open, 4 the pass over all
      // interviews succeeded, 5 that error lacked the names.
      if (ok || !named) _exit(ok ? 1 : 2);
      // The same in one pass over every interview.
      ok = reader.ReadMasques(back, [](CMasqueSaisie&) { return true; });
      named = e.find("« K »") != std::string::npos && e.find("1") != std::string::npos;
      _exit(ok ? 4 : named ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked before the exit code, which has a meaning only when the child ended by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "child killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // NaN cannot be stored (the file keeps Null): no iteration is read.
  store->GetDatabase().Execute("UPDATE " + platform::jet::Bracket(table) + " SET [9;1]=?", 0,
                               {Value::Double(std::numeric_limits<double>::quiet_NaN())});
  {
    // Two outcomes are accepted: a read that finds no iteration, or a refusal that names K.
    CMasqueSaisie back(q.get());
    if (store->ReadMasque(back, id, false))
      EXPECT_TRUE(back.GetReponse(back.FindResponse(SurveyIds::kCounter, {i1})).GetCodes().empty());
    else
      EXPECT_NE(store->GetLastError().find("« K »"), std::string::npos);
  }
  // A sound count still reads.
  store->GetDatabase().Execute("UPDATE " + platform::jet::Bracket(table) + " SET [9;1]=2");
  // 2 is the count first written, so the interview must again equal the original, which also shows
  // that the damaged reads changed nothing in the file.
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
  EXPECT_TRUE(back.EqualData(m));
}

namespace {

// True when WriteMasque can be called with a pointer to List as its last argument. It turns "this
// call must not compile" into a value that static_assert can test.
template <class List>
concept TakenAsTableList = requires(CDBStructureVirtual& s, CQuestionnaire& q, CMasqueSaisie& m,
                                    std::int32_t& id, const List* list) {
  s.WriteMasque(q, m, id, 0, 0, true, true, list);
};

}  // namespace

// The sub-questionnaire's index map is no table list; the model's list is.
static_assert(!TakenAsTableList<std::vector<int>>);
// Refused even though its elements have the same width as a table number: what counts is the type,
// not the contents.
static_assert(!TakenAsTableList<std::vector<std::int16_t>>);
// The positive case guards the negative ones. If another argument of the call stopped matching,
// the concept would be false for each type and the refusals above would prove nothing.
static_assert(TakenAsTableList<CResponseTableList>);

// Stores a full interview, changes one answer in each table, then rewrites it with the table list.
// Comparing the whole interview afterwards also covers the neighbours of the changed answers,
// which a rewrite of only the changed fields could lose.
TEST_F(StoreFaults, TheModelsTableListRewritesEachTableWhole) {
  std::int32_t i1 = Item(SurveyIds::kLoop, 0);
  CMasqueSaisie m(q.get());
  m.Creer(1);
  Loop(m, SurveyIds::kLoop, {i1});
  Codes(m, SurveyIds::kInLoop, {-1}, {i1});
  Loop(m, SurveyIds::kCounter, {1}, {i1});
  Text(m, SurveyIds::kInCounter, "1", {i1, 1});
  Codes(m, SurveyIds::kAfter, {Item(SurveyIds::kAfter, 0)});
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true));
  // One question of each of the three tables changes.
  std::vector<int> positions{q->FindQuestionByShortcut("A"), q->FindQuestionByShortcut("KN"),
                             q->FindQuestionByShortcut("LQ")};
  // Turns question positions into the tables that hold them. A is in table 1, KN and LQ are in two
  // others, hence the count of 3.
  CResponseTableList tables = q->GetResponseTableList(positions);
  EXPECT_EQ(tables.Tables().size(), 3u);
  EXPECT_TRUE(tables.Contains(1));
  Codes(m, SurveyIds::kAfter, {Item(SurveyIds::kAfter, 1)});
  Text(m, SurveyIds::kInCounter, "2", {i1, 1});
  Codes(m, SurveyIds::kInLoop, {Item(SurveyIds::kInLoop, 1)}, {i1});
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true, &tables));
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false));
  EXPECT_TRUE(back.EqualData(m));
}

// Rows flagged deleted keep their answers through saves and their codes are
// never given again; a response removed since the read is kept flagged; only
// a question the user removed loses its fields.
TEST_F(StoreFaults, DeletedRowsSurviveSaves) {
  CMasqueSaisie m(q.get());
  m.Creer(1);
  Codes(m, SurveyIds::kAfter, {Item(SurveyIds::kAfter, 1)});
  Codes(m, SurveyIds::kSingle, {Item(SurveyIds::kSingle, 2)});
  Text(m, SurveyIds::kOpen, "ouverte");
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true));
  // Taken from the questionnaire in memory, which still knows both responses after their rows are
  // flagged in the file.
  const std::int32_t highestResponse = Item(SurveyIds::kAfter, 1);
  const std::int32_t removedResponse = Item(SurveyIds::kSingle, 2);
  platform::jet::Database& db = store->GetDatabase();
  // Another program flagged A (the highest code) deleted.
  db.Execute("UPDATE [Questionnaire] SET [EstSupprime]=-1 WHERE [CodeQuestion]=?", 0,
             {Value::Long(SurveyIds::kAfter)});
  CQuestionnaire read;
  ASSERT_TRUE(read.ReadFromQesFormat(store->GetPath())) << read.GetLastError();
  // A negative position means not found: a question flagged as deleted is not loaded, so the saves
  // below work from a questionnaire that knows nothing of A.
  ASSERT_LT(read.FindQuestionByShortcut("A"), 0);
  // Position 2 is the response the stored interview chose for S, so its code is still in use in
  // the file.
  read.GetAdrQuestion(read.FindQuestionByShortcut("S"))->RemoveModalite(2);
  read.RemoveQuestion(read.FindQuestionByShortcut("O"));  // the user's removal
  // The second pass matters because the first save has already flagged the response. Saving again
  // must not take the rows missing from memory for rows to delete.
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    ASSERT_TRUE(store->DoSaveQuestionnaire(read)) << store->GetLastError();
    auto count = [&](const std::string& sql, std::int32_t code) {
      return db.OpenRecordset(sql, platform::jet::dbOpenSnapshot, {Value::Long(code)}).RecordCount();
    };
    EXPECT_EQ(count("SELECT * FROM [Questionnaire] WHERE [CodeQuestion]=? AND [EstSupprime]<>0",
                    SurveyIds::kAfter),
              1);
    EXPECT_EQ(count("SELECT * FROM [Modalite] WHERE [CodeModalite]=?", highestResponse), 1);
    EXPECT_EQ(count("SELECT * FROM [Modalite] WHERE [CodeModalite]=? AND [EstSupprime]<>0",
                    removedResponse),
              1);
    int type = 0;
    // A is missing because of its flag and keeps its field. O is missing because it was removed
    // here and loses its field, although both are equally absent from the questionnaire.
    EXPECT_TRUE(store->IsExistingField("NUV Reponse1", FieldName(SurveyIds::kAfter, 1), type));
    EXPECT_FALSE(store->IsExistingField("NUV Reponse1", FieldName(SurveyIds::kOpen, 1), type));
    Recordset t1 = db.OpenRecordset("NUV Reponse1");
    t1.MoveFirst();
    EXPECT_EQ(t1.GetLong(FieldName(SurveyIds::kAfter, 1), 0), highestResponse);
    EXPECT_EQ(t1.GetLong(FieldName(SurveyIds::kSingle, 1), 0), removedResponse);
  }
  CQuestionnaire again;
  ASSERT_TRUE(again.ReadFromQesFormat(store->GetPath())) << again.GetLastError();
  EXPECT_LT(again.FindQuestionByShortcut("A"), 0);
  EXPECT_EQ(again.GetQuestion(again.FindQuestionByShortcut("S")).GetNbreModalite(), 2);
  // New numbers must also pass those of flagged rows. Otherwise a new question or response could
  // take over a number that stored answers still use.
  EXPECT_GT(again.NewQuestionId(), SurveyIds::kAfter);
  EXPECT_GT(again.NewResponseId(), highestResponse);
}

// A question changing kind over stored interviews: the check re-types its
// field converting each value, or fails naming it and changes nothing.
TEST(StoreTypeChanges, EachChangeConvertsOrRefusesInAnyLocale) {
  using nuv::kTypeClosed, nuv::kTypeNumeric, nuv::kTypeDate, nuv::kTypeOpen;
  // In rows that start from a closed question only the type of "expected" counts, because its
  // value is replaced below by the code the questionnaire really gave.
  struct Case {
    std::int16_t from, to;
    const char* answer;  // closed: a position among the responses ("#0") or a code
    Value expected;      // the converted ";1"; Null when the check must fail
  };
  // Dates are day counts with the time as a fraction: 45000 is 2023-03-15 at midnight and 45000.5
  // is noon. Closed answers need a whole number, so midnight converts to 45000 while noon and 2.5
  // are refused. Spaces around a number are accepted; a decimal comma is refused in the French
  // locale too.
  const Case table[] = {
      {kTypeClosed, kTypeNumeric, "#0", Value::Double(-1)},
      {kTypeClosed, kTypeDate, "#0", Value::Double(-1)},
      {kTypeClosed, kTypeOpen, "#0", Value::Text("")},
      {kTypeNumeric, kTypeClosed, "3", Value::Long(3)},
      {kTypeNumeric, kTypeClosed, "2.5", Value()},
      {kTypeNumeric, kTypeOpen, "12.5", Value::Text("12.5")},
      {kTypeNumeric, kTypeDate, "45000.5", Value::Double(45000.5)},
      {kTypeDate, kTypeNumeric, "2023-03-15 12:00:00", Value::Double(45000.5)},
      {kTypeDate, kTypeOpen, "2023-03-15 12:00:00", Value::Text("45000.5")},
      {kTypeDate, kTypeClosed, "2023-03-15 12:00:00", Value()},
      {kTypeDate, kTypeClosed, "2023-03-15 00:00:00", Value::Long(45000)},
      {kTypeOpen, kTypeClosed, "7", Value::Long(7)},
      {kTypeOpen, kTypeClosed, "sept", Value()},
      {kTypeOpen, kTypeNumeric, " 12.25 ", Value::Double(12.25)},
      {kTypeOpen, kTypeNumeric, "12,25", Value()},
      {kTypeOpen, kTypeDate, "2023-03-15 12:00:00", Value::Double(45000.5)},
      {kTypeOpen, kTypeDate, "45000.5", Value::Double(45000.5)},
  };
  // Copied into a string because a later setlocale call may overwrite the text the pointer leads
  // to. The copy is used to restore the locale at the end.
  std::string before = setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "fr_FR.UTF-8"}) {
    if (!setlocale(LC_ALL, locale)) {
      ADD_FAILURE() << "locale " << locale << " missing (scripts/install-deps)";
      continue;
    }
    // Taken by value, since "expected" is rewritten for closed rows and the table is used again
    // for the next locale.
    for (Case c : table) {
      SCOPED_TRACE(std::string(locale) + " " + std::to_string(c.from) + "->" +
                   std::to_string(c.to) + " " + c.answer);
      StoreCase t;
      // X gets two responses whatever its first type, so a later change to closed has responses to
      // choose from.
      CQuestion* x = nuvtest::AddElement(*t.q, 60, nuv::kElementQuestion, c.from, 1, "X", 2);
      ASSERT_TRUE(t.store->DoSaveQuestionnaire(*t.q));
      ASSERT_TRUE(t.store->VerifyResponseStructure(*t.q)) << t.store->GetLastError();
      CMasqueSaisie m(t.q.get());
      m.Creer(1);
      std::string answer = c.answer;
      if (c.from == kTypeClosed) {
        // The digit after "#" is the position: "#0" gives '0' - '0' = 0, the first response. One
        // digit is read.
        std::int32_t code = x->GetModalite(answer[1] - '0').GetCode();
        StoreCase::Codes(m, 60, {code});
        // The code itself, as text or number.
        c.expected = c.expected.Type() == platform::jet::VarType::Text
                         ? Value::Text(std::to_string(code))
                         : Value::Double(code);
      } else {
        // The answer as the engine keeps it (C form), set directly: the
        // engine's own parsing is not under test here.
        CReponse* r = m.GetAdrReponse(m.FindResponse(60, {}));
        r->m_text = answer;
        r->SetState(CReponse::kStored);
      }
      std::int32_t id = 0;
      ASSERT_TRUE(t.store->WriteMasque(*t.q, m, id, 1, 1, true, true)) << t.store->GetLastError();
      // Records the text and the storage type together. A number 3 and a text "3" look the same as
      // text, so the type is needed to notice a field that was re-typed by a refused change.
      std::string dump = [&] {
        Recordset rs = t.store->GetDatabase().OpenRecordset("NUV Reponse1");
        rs.MoveFirst();
        return rs.GetField("60;1").ToText() + "/" + std::to_string(static_cast<int>(rs.GetField("60;1").Type()));
      }();
      x = Find(*t.q, "X");
      x->SetTypeQuestion(c.to);
      // The new type is saved first, then the check compares the fields with it. The check alone
      // decides whether the stored values can follow.
      ASSERT_TRUE(t.store->DoSaveQuestionnaire(*t.q));
      bool ok = t.store->VerifyResponseStructure(*t.q);
      Recordset rs = t.store->GetDatabase().OpenRecordset("NUV Reponse1");
      rs.MoveFirst();
      if (c.expected.IsNull()) {
        EXPECT_FALSE(ok);
        EXPECT_NE(t.store->GetLastError().find("« X » (60)"), std::string::npos)
            << t.store->GetLastError();
        // The message must also say how many interviews stand in the way, here the single one
        // stored.
        EXPECT_NE(t.store->GetLastError().find("1 interview"), std::string::npos);
        EXPECT_EQ(rs.GetField("60;1").ToText() + "/" +
                      std::to_string(static_cast<int>(rs.GetField("60;1").Type())),
                  dump);  // unchanged
        continue;
      }
      ASSERT_TRUE(ok) << t.store->GetLastError();
      const Value got = rs.GetField("60;1");
      // Compares by the expected type, so text is checked letter by letter. This is where "12.5"
      // written with a comma under the French locale would show.
      if (c.expected.Type() == platform::jet::VarType::Text)
        EXPECT_EQ(got.ToText(), c.expected.ToText());
      else if (c.expected.Type() == platform::jet::VarType::I4)
        EXPECT_EQ(got.ToLong(0), c.expected.ToLong(0));
      else
        EXPECT_DOUBLE_EQ(got.ToDouble(0), c.expected.ToDouble(0));
      // Later writes of the new kind go through.
      CMasqueSaisie again(t.q.get());
      again.Creer(2);
      Err e;
      int s = again.FindResponse(60, {});
      if (c.to == kTypeClosed)
        StoreCase::Codes(again, 60, {x->GetModalite(0).GetCode()});
      else if (c.to == kTypeOpen)
        ASSERT_TRUE(again.StockerReponseOuverte(s, "texte", false, e));
      else if (c.to == kTypeNumeric)
        ASSERT_TRUE(again.StockerReponseNumerique(s, "4", false, e));
      else
        ASSERT_TRUE(again.StockerReponseDate(s, "2024-01-02", false, e));
      // A separate interview is written, so the converted one stays as it is and the new type is
      // tested on an ordinary write and read.
      std::int32_t second = 0;
      ASSERT_TRUE(t.store->WriteMasque(*t.q, again, second, 1, 1, true, true))
          << t.store->GetLastError();
      CMasqueSaisie back(t.q.get());
      ASSERT_TRUE(t.store->ReadMasque(back, second, false));
      EXPECT_TRUE(back.EqualData(again));
    }
  }
  setlocale(LC_ALL, before.c_str());
}

// A questionnaire whose table numbers do not come from this file (a .qex,
// an import, a merge) is placed by the fields the file holds.
TEST(StoreOrphans, PlacementFollowsTheFilesFields) {
  struct Case {
    const char* name;
    std::function<void(CQuestion&)> renumber;
  } cases[] = {
      {"numbers unset",
       [](CQuestion& e) {
         e.m_responseTable = 0;
         e.m_levelTable = 0;
       }},
      {"from another file",
       [](CQuestion& e) {
         // With three tables the numbers rotate: 1 becomes 2, 2 becomes 3 and 3 becomes 1. Each
         // number then exists in the file but belongs to another level. A level table of 0 stays
         // 0.
         e.m_responseTable = static_cast<std::int16_t>(e.m_responseTable % 3 + 1);
         e.m_levelTable = static_cast<std::int16_t>(e.m_levelTable ? e.m_levelTable % 3 + 1 : 0);
       }},
      {"swapped between levels",
       [](CQuestion& e) {
         // Exchanges 1 and 2 and leaves other numbers alone, so the outer level and a loop claim
         // each other's table.
         auto swap = [](std::int16_t t) -> std::int16_t { return t == 1 ? 2 : t == 2 ? 1 : t; };
         e.m_responseTable = swap(e.m_responseTable);
         e.m_levelTable = swap(e.m_levelTable);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreCase t;
    std::int32_t i1 = t.Item(SurveyIds::kLoop, 0), i2 = t.Item(SurveyIds::kLoop, 1);
    CMasqueSaisie old(t.q.get());
    old.Creer(1);
    StoreCase::Codes(old, SurveyIds::kSingle, {t.Item(SurveyIds::kSingle, 1)});
    StoreCase::Loop(old, SurveyIds::kLoop, {i1, i2});
    // LQ is answered only in i2 and the counter only in i1, so rows placed under the wrong
    // iteration would make the comparison fail.
    StoreCase::Codes(old, SurveyIds::kInLoop, {-1}, {i2});
    StoreCase::Loop(old, SurveyIds::kCounter, {1, 2}, {i1});
    StoreCase::Text(old, SurveyIds::kInCounter, "3", {i1, 2});
    StoreCase::Loop(old, SurveyIds::kLinked, {i2});
    StoreCase::Text(old, SurveyIds::kInLinked, "liée", {i2});
    std::int32_t id = 0;
    ASSERT_TRUE(t.store->WriteMasque(*t.q, old, id, 1, 1, true, true));
    const int tables = t.store->GetResponseTableCount();

    // A copy is renumbered while the original keeps the file's true numbers, to serve as the
    // reference.
    CQuestionnaire other = *t.q;
    for (int i = 0; i < other.GetNbreQuestion(); ++i) c.renumber(*other.GetAdrQuestion(i));
    // The check corrects the numbers inside "other". It must find the existing tables by their
    // fields and add none, which the table count and the loop below verify.
    ASSERT_TRUE(t.store->VerifyResponseStructure(other)) << t.store->GetLastError();
    EXPECT_EQ(t.store->GetResponseTableCount(), tables);
    for (int i = 0; i < other.GetNbreQuestion(); ++i) {
      EXPECT_EQ(other.GetQuestion(i).m_responseTable, t.q->GetQuestion(i).m_responseTable) << i;
      EXPECT_EQ(other.GetQuestion(i).m_levelTable, t.q->GetQuestion(i).m_levelTable) << i;
    }
    CMasqueSaisie back(&other);
    ASSERT_TRUE(t.store->ReadMasque(back, id, false)) << t.store->GetLastError();
    EXPECT_TRUE(back.EqualData(old));
    // Rewriting the old interview keeps its loop rows; a new one writes.
    ASSERT_TRUE(t.store->WriteMasque(other, back, id, 1, 1, true, true));
    // 0 asks for a new interview, so the same answers are stored twice: once over the old rows and
    // once in fresh ones.
    std::int32_t fresh = 0;
    ASSERT_TRUE(t.store->WriteMasque(other, back, fresh, 1, 1, true, true));
    for (std::int32_t n : {id, fresh}) {
      // Read with the original questionnaire, so rows written through the corrected copy must sit
      // where the original expects them.
      CMasqueSaisie again(t.q.get());
      ASSERT_TRUE(t.store->ReadMasque(again, n, false));
      // The second interview has its own number. Giving it the first one's leaves only the answers
      // to compare.
      again.SetInterviewId(id);
      EXPECT_TRUE(again.EqualData(old)) << n;
    }
  }
}

// A working sub-questionnaire's interview changes only its questions' fields
// in the stored interview and deletes no row.
TEST_F(StoreFaults, ASubQuestionnaireWriteChangesOnlyItsFields) {
  std::int32_t i1 = Item(SurveyIds::kLoop, 0), i2 = Item(SurveyIds::kLoop, 1);
  CMasqueSaisie m(q.get());
  m.Creer(1);
  Codes(m, SurveyIds::kSingle, {Item(SurveyIds::kSingle, 0)});
  Codes(m, SurveyIds::kAfter, {Item(SurveyIds::kAfter, 0)});
  Loop(m, SurveyIds::kLoop, {i1, i2});
  Codes(m, SurveyIds::kInLoop, {-1}, {i1});
  Codes(m, SurveyIds::kInLoop, {-1}, {i2});
  Loop(m, SurveyIds::kLinked, {i1, i2});
  Text(m, SurveyIds::kInLinked, "un", {i1});
  Text(m, SurveyIds::kInLinked, "deux", {i2});
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, true));
  CQuestionnaire sub;
  std::vector<int> map;
  std::vector<int> positions{q->FindQuestionByShortcut("L"), q->FindQuestionByShortcut("LQ"),
                             q->FindQuestionByShortcut("A")};
  ASSERT_TRUE(q->CreateWorkingSubQuestionnaire(positions, sub, map));
  CMasqueSaisie part(&sub);
  part.Creer(1);
  Err e;
  // The part chooses only i1, whereas the stored interview has i1 and i2. A full write would drop
  // the row of i2 here.
  ASSERT_TRUE(part.StockerBoucle(part.FindResponse(SurveyIds::kLoop, {}), {i1}, e));
  ASSERT_TRUE(part.StockerReponseModalite(part.FindResponse(SurveyIds::kInLoop, {i1}), false,
                                          {Item(SurveyIds::kInLoop, 1)}, e));
  ASSERT_TRUE(part.StockerReponseModalite(part.FindResponse(SurveyIds::kAfter, {}), false,
                                          {Item(SurveyIds::kAfter, 1)}, e));
  EXPECT_FALSE(store->WriteSubQuestionnaire(sub, part, 99));  // only into a stored interview
  ASSERT_TRUE(store->WriteSubQuestionnaire(sub, part, id)) << store->GetLastError();
  // Read with the full questionnaire, so that answers the part does not know, such as S and the
  // linked loop's texts, can be checked as well.
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, id, false));
  auto codes = [&](int question, std::vector<std::int32_t> keys = {}) {
    return back.GetReponse(back.FindResponse(question, keys)).GetCodes();
  };
  EXPECT_EQ(codes(SurveyIds::kAfter), std::vector<std::int32_t>{Item(SurveyIds::kAfter, 1)});
  EXPECT_EQ(codes(SurveyIds::kSingle), std::vector<std::int32_t>{Item(SurveyIds::kSingle, 0)});
  EXPECT_EQ(codes(SurveyIds::kInLoop, {i1}), std::vector<std::int32_t>{Item(SurveyIds::kInLoop, 1)});
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kInLinked, {i1})).GetReponse(), "un");
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kInLinked, {i2})).GetReponse(), "deux");
  // The row of the iteration the sub no longer chose is still there.
  int inner = Find(*q, "LQ")->m_responseTable;
  // Counted in the table itself, where the rows of i1 and i2 must both remain, because the loop's
  // new answer names only i1.
  EXPECT_EQ(store->GetDatabase().OpenRecordset(ResponseTableName(inner)).RecordCount(), 2);
}
