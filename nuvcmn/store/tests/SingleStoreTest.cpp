// The live-survey store on a database server, over the SQLite ODBC driver
// (and over SQL Server through FreeTDS when NUV_TEST_MSSQL names one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "OdbcTestSupport.h"
#include "nuvcmn/Encryption.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "nuvcmn/store/ServerTables.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/odbc/Odbc.h"

using nuvtest::SurveyIds;
using ErrSingle = CMasqueSaisie::ErrorPtr;

namespace {

// Builds a data key of 32 bytes all equal to fill, seals it with the RSA public key and hands the
// sealed bytes to CEncryptionKey along with the private key. Two keys made here differ in their
// fill byte alone, so a key with another fill is well formed but holds other bytes. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::shared_ptr<CEncryptionKey> MakeDataKey(char fill) {
  static std::string privateKey, publicKey;
  // The pair lives in function statics and is generated on the first call. Later calls find the
  // private key filled in and reuse it, which saves the slow RSA generation and lets every data
  // key of the run open with the same private key.
  if (privateKey.empty()) {
    EXPECT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(privateKey, publicKey, true));
  }
  std::string sealed;
  EXPECT_TRUE(CEncryptionKey::EncryptWithPublicKey(publicKey, std::string(32, fill), sealed));
  return std::make_shared<CEncryptionKey>(reinterpret_cast<const std::uint8_t*>(sealed.data()),
                                          sealed.size(), privateKey);
}

// GoogleTest builds a new fixture object for each test, so a test may change q (a question's type,
// its storage flag, its anonymise flag) without the next one seeing it. The masques are built on
// the raw pointer q.get(), while the fixture keeps ownership.
struct SingleSurveyStore : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeStoreSurvey();
  // Connection text shared by the stores and by the raw connections some tests open beside them,
  // so that both look at the same database.
  std::string connection;
  // Survey number that goes into the table names. Some tests also use survey + 10 and survey + 30,
  // and SetUp has to know those offsets to clear their tables.
  std::int32_t survey = 0;

  void SetUp() override {
    // An empty variable counts as unset and leads to the SQLite branch.
    if (const char* mssql = std::getenv("NUV_TEST_MSSQL"); mssql && *mssql) {
      // A SQL Server through FreeTDS: the survey's tables start afresh.
      connection = mssql;
      survey = 9907;
      platform::odbc::Connection raw;
      platform::odbc::Error e;
      ASSERT_TRUE(raw.Open(connection, false, e)) << e.Text();
      std::vector<std::string> tables;
      // These are the numbers the tests write under: 9907 itself, 9917 and 9937 for the two stores
      // of the agents test, and 9937 again for the second store of the two-writers test. A test
      // that takes another offset needs it added here, or its rows from an earlier run would still
      // be on the server and the expected ids 1, 2 and so on would not hold.
      for (std::int32_t id : {survey, survey + 10, survey + 30}) {
        tables.insert(tables.end(), {CDBStructureSingle::GetDataTableName(id),
                                     CDBStructureSingle::GetInterviewTableName(id),
                                     CDBStructureAdo::GetDataStructureTableName(id),
                                     nuv::store::server::AgentTableName(id),
                                     nuv::store::server::SemiOpenTableName(id)});
        // The number of tables a questionnaire spreads over is not known at this point, so table
        // numbers 1 to 20 are dropped. A test survey that needs more than 20 would find old tables
        // left from the run before.
        for (int n = 1; n <= 20; ++n) tables.push_back(CDBStructureAdo::GetTableName(id, n));
      }
      // The result of the DROP is not looked at; IF EXISTS covers the tables that no earlier run
      // created.
      for (const std::string& t : tables)
        raw.Run("DROP TABLE IF EXISTS " + platform::odbc::QuoteName(t), {}, e);
    } else {
      std::string why;
      // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so the tests
      // need no check of their own for the driver.
      if (!odbctest::Ready(why)) GTEST_SKIP() << why;
      // A new database file per test gives empty tables, which the tests rely on when they expect
      // the first interview to be number 1.
      connection = odbctest::DriverText(odbctest::NewFile("single.db"));
      survey = 7;
    }
  }
  // Opens one more store over the same connection text; several may be alive at once, for instance
  // a writer and a read-only reader. A failed Open is reported but the pointer is returned all the
  // same, so the caller always gets an object. Creating the tables is left to the caller, through
  // VerifyResponseStructure.
  std::unique_ptr<CDBStructureSingle> Store(bool readOnly = false) {
    auto s = std::make_unique<CDBStructureSingle>(connection, survey);
    EXPECT_TRUE(s->Open(readOnly)) << s->GetLastError();
    return s;
  }

  // Gives the code of the item at position k, counted from 0. The result of the search is not
  // tested, so id has to be a question of q and k one of its items. Tests go through this helper
  // because answers are stored by item code, not by position.
  std::int32_t Item(int id, int k) {
    const CQuestion* question;
    q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  // The keys name one iteration of each enclosing loop, outermost first, and are empty for a
  // question outside loops. For example {i2, 2} on kInCounter means item i2 of kLoop, then
  // iteration 2 of kCounter.
  int Slot(CMasqueSaisie& m, int id, std::vector<std::int32_t> keys = {}) {
    return m.FindResponse(id, keys);
  }
  // An ASSERT in a helper leaves the helper only: the failure is recorded, but the calling test
  // goes on with the answer not stored. The same holds for Text, Loop and ExpectSame.
  void Codes(CMasqueSaisie& m, int id, std::vector<std::int32_t> codes,
             std::vector<std::int32_t> keys = {}) {
    ErrSingle e;
    ASSERT_TRUE(m.StockerReponseModalite(Slot(m, id, keys), false, codes, e));
  }
  void Text(CMasqueSaisie& m, int id, const std::string& text,
            std::vector<std::int32_t> keys = {}) {
    ErrSingle e;
    int s = Slot(m, id, keys);
    const CQuestion& question = q->GetQuestion(m.GetReponse(s).GetQuestionIndex());
    // The storing call must fit the question's kind: numeric and date questions have their own,
    // and other kinds go in as open text. The kind is read from q at the time of the call, so a
    // test that changes a type must do so before it fills answers.
    bool ok = question.GetTypeQuestion() == nuv::kTypeNumeric
                  ? m.StockerReponseNumerique(s, text, true, e)
              : question.GetTypeQuestion() == nuv::kTypeDate
                  ? m.StockerReponseDate(s, text, true, e)
                  : m.StockerReponseOuverte(s, text, true, e);
    // The error pointer is tested first, since a failure need not come with a message object.
    ASSERT_TRUE(ok) << (e ? e->m_message : "");
    // The state is set after the value has gone in, which leaves the answer marked kStored
    // whatever state the storing call gave it.
    m.GetAdrReponse(s)->SetState(CReponse::kStored);
  }
  void Loop(CMasqueSaisie& m, int id, std::vector<std::int32_t> items,
            std::vector<std::int32_t> keys = {}) {
    ErrSingle e;
    ASSERT_TRUE(m.StockerBoucle(Slot(m, id, keys), items, e));
  }
  // Every question kind, in and out of loops (a counter loop inside an item
  // loop, a linked loop).
  CMasqueSaisie Full(const std::string& open) {
    // Loops are stored before the answers inside them, and the ids passed as keys are items chosen
    // just above. Several tests depend on these exact values: item 1 for kSingle, 12.75 for
    // kNumber, and two open texts, the one passed in and the one in the linked loop.
    CMasqueSaisie m(q.get());
    m.Creer(0);
    // Fractions of .25 and .75 have an exact binary form, so the tests can compare the times with
    // plain equality after a round trip through the server.
    m.SetStartTime(45000.25);
    m.SetEndTime(45000.75);
    m.SetIPAddress("192.168.100.200");
    m.SetCallId(77);
    Codes(m, SurveyIds::kSingle, {Item(SurveyIds::kSingle, 1)});
    // The codes are given out of item order and with a negative one among them, so the round trip
    // covers more than a sorted list of ordinary items.
    Codes(m, SurveyIds::kMulti, {Item(3, 2), -3, Item(3, 0)});
    Text(m, SurveyIds::kNumber, "12.75");
    Text(m, SurveyIds::kOpen, open);
    // A leap day with hours, minutes and seconds: a store that dropped the time or computed the
    // day wrongly would not give back the same answer.
    Text(m, SurveyIds::kDate, "2024-02-29 13:05:09");
    std::int32_t i1 = Item(SurveyIds::kLoop, 0), i2 = Item(SurveyIds::kLoop, 1);
    // The second item is chosen before the first, so the iterations are not in the order of the
    // item list.
    Loop(m, SurveyIds::kLoop, {i2, i1});
    Codes(m, SurveyIds::kInLoop, {-1}, {i1});
    // The counter loop is opened under i2 alone; under i1 it has no answer. The second iteration
    // is then filled before the first, and the first gets "0", a real answer that must not come
    // back as a missing one.
    Loop(m, SurveyIds::kCounter, {1, 2}, {i2});
    Text(m, SurveyIds::kInCounter, "12.5", {i2, 2});
    Text(m, SurveyIds::kInCounter, "0", {i2, 1});
    Loop(m, SurveyIds::kLinked, {i1});
    Text(m, SurveyIds::kInLinked, "dans la boucle liée", {i1});
    m.GetAdrReponse(Slot(m, SurveyIds::kMulti))->SetDuration(14);
    return m;
  }
  // Compares two masques slot by slot, which supposes that both lay out their slots from the same
  // questionnaire. The count is an ASSERT because the loop reads b with indexes taken from a.
  // EqualData comes last, as a check on the masques as a whole.
  void ExpectSame(CMasqueSaisie& a, CMasqueSaisie& b) {
    ASSERT_EQ(a.GetNbreReponse(), b.GetNbreReponse());
    for (int s = 0; s < a.GetNbreReponse(); ++s)
      EXPECT_EQ(a.GetReponse(s), b.GetReponse(s))
          << "slot " << s << " question " << a.GetReponse(s).GetQuestionIndex() << " states "
          << a.GetReponse(s).GetState() << "/" << b.GetReponse(s).GetState() << " codes "
          << a.GetReponse(s).GetCodes().size() << "/" << b.GetReponse(s).GetCodes().size()
          << " texts '" << a.GetReponse(s).GetReponse() << "'/'" << b.GetReponse(s).GetReponse()
          << "' iteration " << a.GetReponse(s).IsIteration();
    EXPECT_TRUE(a.EqualData(b));
  }
};

}  // namespace

// Takes one store through the life of two interviews. The steps build on one another: the filter
// query relies on the rewrite of interview 1 before it, and the deletions on the two numbers given
// at the start.
TEST_F(SingleSurveyStore, WritesReadsListsCompletesAndDeletesInterviews) {
  auto store = Store();
  ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
  ASSERT_TRUE(store->VerifyResponseStructure(*q))
      << store->GetLastError();  // twice: nothing to add
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store->GetInterviewIds(ids));
  EXPECT_TRUE(ids.empty());
  // The text holds a quote, a comment mark, a whole SQL statement and bytes outside ASCII. It
  // comes back unchanged only if it reaches the server as a value and not as part of the statement
  // text.
  CMasqueSaisie m = Full("O'Brien -- '; DROP TABLE x; \xe4\xb8\xad\xe6\x96\x87");
  // Both 0 and -1 ask for a new interview. WriteMasque puts the number it took back into the
  // variable, which is why the expected values are 1 and 2 afterwards.
  std::int32_t first = 0, second = -1;
  ASSERT_TRUE(store->WriteMasque(*q, m, first, 1234, 7, true, false)) << store->GetLastError();
  CMasqueSaisie copy = m;
  ASSERT_TRUE(store->WriteMasque(*q, copy, second, 99, 8, false, false)) << store->GetLastError();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store->ReadMasque(back, first, false)) << store->GetLastError();
  EXPECT_EQ(back.GetSeed(), 1234);
  EXPECT_EQ(back.GetAgentId(), 7);
  EXPECT_TRUE(back.IsCompleted());
  EXPECT_EQ(back.GetIPAddress(), "192.168.100.200");
  EXPECT_EQ(back.GetCallId(), 77);
  EXPECT_EQ(back.GetStartTime(), m.GetStartTime());
  ExpectSame(m, back);

  std::vector<std::int32_t> seeds, agents;
  std::vector<std::uint8_t> done;
  // The four lists run in parallel: position 1 in each belongs to interview 2, with seed 99, agent
  // 8 and flag 0 for not completed.
  ASSERT_TRUE(store->GetInterviewIds(ids, seeds, agents, done));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(seeds, (std::vector<std::int32_t>{1234, 99}));
  EXPECT_EQ(agents, (std::vector<std::int32_t>{7, 8}));
  EXPECT_EQ(done, (std::vector<std::uint8_t>{1, 0}));
  ASSERT_TRUE(store->SetInterviewCompleted(2, true));
  // There is no interview 42, and an update that touches nothing has to be reported as a failure.
  EXPECT_FALSE(store->SetInterviewCompleted(42, true));
  // A rewrite keeps the id; answers no longer given go.
  CMasqueSaisie fewer(q.get());
  fewer.Creer(5);
  Codes(fewer, SurveyIds::kSingle, {Item(SurveyIds::kSingle, 0)});
  ASSERT_TRUE(store->WriteMasque(*q, fewer, first, 5, 7, true, false)) << store->GetLastError();
  EXPECT_EQ(first, 1);
  // back still holds the full interview from the first read. The comparison with the one-answer
  // masque passes only if reading clears what was there and the rewrite removed the old rows.
  ASSERT_TRUE(store->ReadMasque(back, first, false)) << store->GetLastError();
  ExpectSame(fewer, back);
  // Closed codes stay clear for SQL filters: a bound query finds them.
  std::vector<std::int32_t> found;
  // The values are bound to the question marks in order. Both interviews began with item 1 for
  // kSingle, but the rewrite gave interview 1 item 0, so interview 2 alone is left.
  ASSERT_TRUE(store->RunQueryAndReturnFirstField(
      "SELECT DISTINCT [InterviewID] FROM " +
          platform::odbc::QuoteName(CDBStructureSingle::GetDataTableName(survey)) +
          " WHERE [QuestionID] = ? AND [ClosedData] = ? ORDER BY [InterviewID]",
      found, {SurveyIds::kSingle, Item(SurveyIds::kSingle, 1)}))
      << store->GetLastError();
  EXPECT_EQ(found, std::vector<std::int32_t>{2});
  ASSERT_TRUE(store->DeleteInterview(2, *q)) << store->GetLastError();
  // Deleting twice is a failure the second time, since the interview no longer exists.
  EXPECT_FALSE(store->DeleteInterview(2, *q));
  EXPECT_FALSE(store->ReadMasque(back, 2, false));
  EXPECT_NE(store->GetLastError().find("2"), std::string::npos);
  ASSERT_TRUE(store->DeleteAllInterviews(*q));
  // ids still holds 1 and 2 from the earlier call, so an empty list also shows that the call
  // replaces the content and does not append to it.
  ASSERT_TRUE(store->GetInterviewIds(ids));
  EXPECT_TRUE(ids.empty());
  // Read-only: reads go, writes are refused.
  auto reader = Store(true);
  // The number 0 asks for a new interview, which the writable store accepted for the same masque.
  std::int32_t none = 0;
  EXPECT_FALSE(reader->WriteMasque(*q, m, none, 1, 1, false, false));
}

TEST_F(SingleSurveyStore, OpenAnswersAreEncipheredAndAWrongKeyFailsTheRead) {
  // Three keys from one RSA pair. As no question is marked anonymised in this test, the open
  // answers go under the first key passed to SetEncryptionKeys, and replacing that one is enough
  // to make the read fail.
  auto regular = MakeDataKey('\x11'), anonymised = MakeDataKey('\x22'), wrong = MakeDataKey('\x33');
  ASSERT_TRUE(regular->IsValid());
  const std::string secret = "Mon adresse : 12 rue des Lilas";
  std::int32_t id = 0;
  {
    // The keys are set before the write. The block ends the store's life, so what follows sees
    // only what reached the database.
    auto store = Store();
    store->SetEncryptionKeys(regular, anonymised);
    ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
    CMasqueSaisie m = Full(secret);
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, false)) << store->GetLastError();
    CMasqueSaisie back(q.get());
    ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
    ExpectSame(m, back);
  }
  // No open answer in clear on the server.
  platform::odbc::Connection raw;
  platform::odbc::Error e;
  ASSERT_TRUE(raw.Open(connection, true, e)) << e.Text();
  platform::odbc::Result rows;
  // Reads the table past the store, so the columns come as they lie on the server: position 0 is
  // the clear text, position 1 the ciphertext.
  ASSERT_TRUE(raw.Query("SELECT [OpenValue],[OpenCipher] FROM " +
                            platform::odbc::QuoteName(CDBStructureSingle::GetDataTableName(survey)),
                        {}, rows, e))
      << e.Text();
  int ciphers = 0;
  // The rows of closed and numeric answers pass through here too. They have neither text, so the
  // clear column is null in every row and the cipher column is filled only for open answers.
  for (const auto& row : rows.rows) {
    EXPECT_EQ(row[0].ToText().find("Lilas"), std::string::npos);
    EXPECT_TRUE(row[0].IsNull());
    if (!row[1].IsNull()) {
      ++ciphers;
      std::string bytes(row[1].AsBytes().begin(), row[1].AsBytes().end());
      EXPECT_EQ(bytes.find("Lilas"), std::string::npos);
    }
  }
  // The exact count also keeps the loop above from passing on an empty table, where none of its
  // checks would run.
  EXPECT_EQ(ciphers, 2);  // the open question and the one in the linked loop
  // A wrong key: the read fails naming interview and question; no answer returned.
  auto store = Store(true);
  store->SetEncryptionKeys(wrong, anonymised);
  CMasqueSaisie back(q.get());
  EXPECT_FALSE(store->ReadMasque(back, id, false));
  // Full texts of messages are not compared; the test asks only that the interview number is in
  // them.
  EXPECT_NE(store->GetLastError().find("interview " + std::to_string(id)), std::string::npos)
      << store->GetLastError();
  // Without keys the enciphered values cannot be read either.
  auto keyless = Store(true);
  EXPECT_FALSE(keyless->ReadMasque(back, id, false));
}

TEST_F(SingleSurveyStore, AnAnonymisedQuestionTakesTheSecondKey) {
  auto regular = MakeDataKey('\x11'), anonymised = MakeDataKey('\x22');
  const CQuestion* open;
  q->FindQuestionById(SurveyIds::kOpen, open);
  // FindQuestionById hands out a const pointer, but the questionnaire itself is not const, so
  // casting it away is valid. The flag is set before the structure check and the write, because it
  // decides which of the two keys seals the answer.
  const_cast<CQuestion*>(open)->m_anonymise = true;
  std::int32_t id = 0;
  CMasqueSaisie m = Full("anonyme");
  {
    auto store = Store();
    store->SetEncryptionKeys(regular, anonymised);
    ASSERT_TRUE(store->VerifyResponseStructure(*q));
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 1, true, false)) << store->GetLastError();
  }
  // The regular key alone reads every other answer but not the anonymised one.
  auto store = Store(true);
  // The regular key stands in both places. The anonymised answer was sealed under the 0x22 key, so
  // opening it with the 0x11 key fails, and that one answer fails the whole read.
  store->SetEncryptionKeys(regular, regular);
  CMasqueSaisie back(q.get());
  EXPECT_FALSE(store->ReadMasque(back, id, false));
  // The message names the question by its shortcut, or by its number when it has none.
  EXPECT_NE(
      store->GetLastError().find(open->GetShortcut().empty() ? std::to_string(SurveyIds::kOpen)
                                                             : open->GetShortcut()),
      std::string::npos)
      << store->GetLastError();
  // Keys can be exchanged on an open store: the same object, and the same masque, serve for the
  // read that succeeds.
  store->SetEncryptionKeys(regular, anonymised);
  ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
  ExpectSame(m, back);
  // A write whose anonymised key is missing fails naming the question, nothing written.
  auto writer = Store();
  // The other answers still have their key, so a store that wrote as it went could leave part of
  // an interview. The list of ids below must show the first interview and no second one.
  writer->SetEncryptionKeys(regular, nullptr);
  std::int32_t none = 0;
  EXPECT_FALSE(writer->WriteMasque(*q, m, none, 1, 1, true, false));
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(writer->GetInterviewIds(ids));
  EXPECT_EQ(ids, std::vector<std::int32_t>{id});
}

TEST_F(SingleSurveyStore, AStoredCountBeyondTheLoopFailsTheReadAndDetailsGiveTimes) {
  auto store = Store();
  ASSERT_TRUE(store->VerifyResponseStructure(*q));
  CMasqueSaisie m = Full("x");
  std::int32_t id = 0;
  ASSERT_TRUE(store->WriteMasque(*q, m, id, 3, 4, false, false)) << store->GetLastError();
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  std::vector<CInterviewTime> starts, ends;
  ASSERT_TRUE(store->GetInterviewDetails(ids, seeds, agents, done, starts, ends));
  // An ASSERT, because the next lines read position 0.
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], CInterviewTime::Valid(45000.25));
  EXPECT_EQ(ends[0], CInterviewTime::Valid(45000.75));
  // A second connection changes the stored count while the store stays open, as damaged data would
  // look to it.
  platform::odbc::Connection raw;
  platform::odbc::Error e;
  ASSERT_TRUE(raw.Open(connection, false, e)) << e.Text();
  // One count far too large, one negative, and NaN, for which every ordered comparison is false: a
  // test such as n < 0 || n > max would let it through. Each turn overwrites the value of the one
  // before, so a single interview serves for all three.
  for (double bad : {1e9, -1.0, std::nan("")}) {
    ASSERT_TRUE(raw.Run(
        "UPDATE " + platform::odbc::QuoteName(CDBStructureSingle::GetDataTableName(survey)) +
            " SET [NumericData] = ? WHERE [QuestionID] = ? AND [Position] = 0",
        {bad, SurveyIds::kCounter}, e))
        << e.Text();
    CMasqueSaisie back(q.get());
    EXPECT_FALSE(store->ReadMasque(back, id, false)) << bad;
    EXPECT_NE(store->GetLastError().find("itérations"), std::string::npos) << store->GetLastError();
  }
}

// The field survey store (one table per table number) on the same server.
TEST_F(SingleSurveyStore, TheFieldSurveyStoreWritesReadsListsAndDeletesInTablesByNumber) {
  CDBStructureAdo store(connection);
  // This store takes the survey number through a setter, not in its constructor. The number goes
  // into the table names, so it is set before Open and before any call that touches the tables.
  store.SetSurveyId(survey);
  ASSERT_TRUE(store.Open(false)) << store.GetLastError();
  ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
  EXPECT_TRUE(store.IsExistingTable(CDBStructureAdo::GetTableName(survey, 1)));
  CMasqueSaisie m = Full("texte d'O'Brien; --");
  std::int32_t id = 0;
  ASSERT_TRUE(store.WriteMasque(*q, m, id, 1234, 7, true, false)) << store.GetLastError();
  EXPECT_EQ(id, 1);
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store.ReadMasque(back, id, false)) << store.GetLastError();
  ExpectSame(m, back);
  CMasqueSaisie copy = m;
  std::int32_t second = 0;
  ASSERT_TRUE(store.WriteMasque(*q, copy, second, 5, 8, false, false)) << store.GetLastError();
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  ASSERT_TRUE(store.GetInterviewIds(ids, seeds, agents, done));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(done, (std::vector<std::uint8_t>{1, 0}));
  ASSERT_TRUE(store.SetInterviewCompleted(2, true));
  // Answers sit in the named fields, closed codes clear for SQL filters.
  std::vector<std::int32_t> found;
  // Cle1 holds the interview number. The second interview is a copy of the first, so both have
  // item 1 for kSingle and both are found.
  ASSERT_TRUE(store.RunQueryAndReturnFirstField(
      "SELECT [Cle1] FROM " + platform::odbc::QuoteName(CDBStructureAdo::GetTableName(survey, 1)) +
          " WHERE " +
          platform::odbc::QuoteName(CDBStructureVirtual::GetSQLFieldName(SurveyIds::kSingle, 1)) +
          " = ? ORDER BY [Cle1]",
      found, {Item(SurveyIds::kSingle, 1)}))
      << store.GetLastError();
  EXPECT_EQ(found, (std::vector<std::int32_t>{1, 2}));
  ASSERT_TRUE(store.DeleteInterview(1, *q)) << store.GetLastError();
  EXPECT_FALSE(store.ReadMasque(back, 1, false));
  // The answers of both interviews share the same tables; deleting interview 1 must leave the rows
  // of interview 2 whole.
  ASSERT_TRUE(store.ReadMasque(back, 2, false)) << store.GetLastError();
  ASSERT_TRUE(store.DeleteAllInterviews(*q));
  ASSERT_TRUE(store.GetInterviewIds(ids));
  EXPECT_TRUE(ids.empty());
}

TEST(FieldSurveyStoreNames, TablesAndTheQesConnection) {
  // The survey number is padded with zeros to four digits and never cut: 7 gives 0007 and 123456
  // stays as it is. The table number at the end is not padded.
  EXPECT_EQ(CDBStructureAdo::GetTableName(7, 1), "Nuvra0007Reponse1");
  EXPECT_EQ(CDBStructureAdo::GetTableName(123456, 12), "Nuvra123456Reponse12");
  EXPECT_EQ(CDBStructureSingle::GetDataTableName(7), "Nuvra0007Data");
  EXPECT_EQ(CDBStructureSingle::GetInterviewTableName(7), "Nuvra0007Interview");
  EXPECT_EQ(
      platform::jet::Database::OdbcText(CDBStructureAdo::GetQesConnectionString("/x/a b;c.qes")),
      "");
}

// Inside an unsaved loop an element has one field at the loop's level, as in
// the questionnaire file: differing iterations are refused, the first
// iteration reads the value back.
TEST_F(SingleSurveyStore, TheFieldSurveyStoreKeepsOneValueForAnUnsavedLoop) {
  CQuestion* counter = nullptr;
  // GetAdrQuestion gives a pointer that can be written through, which the flag change below needs.
  for (int i = 0; i < q->GetNbreQuestion(); ++i)
    if (q->GetQuestion(i).GetCodeQuestion() == SurveyIds::kCounter) counter = q->GetAdrQuestion(i);
  ASSERT_NE(counter, nullptr);
  // Set before the structure check, since the tables are laid out from the questionnaire as it
  // stands at that call.
  counter->m_storageFlag = false;
  CDBStructureAdo store(connection);
  store.SetSurveyId(survey);
  ASSERT_TRUE(store.Open(false)) << store.GetLastError();
  ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
  std::int32_t i1 = Item(SurveyIds::kLoop, 0);
  CMasqueSaisie m(q.get());
  m.Creer(1);
  Loop(m, SurveyIds::kLoop, {i1});
  Loop(m, SurveyIds::kCounter, {1, 2}, {i1});
  // Both iterations map to the same field, which can hold 4 or 5 but not both. The store refuses
  // the write and does not keep one of them silently.
  Text(m, SurveyIds::kInCounter, "4", {i1, 1});
  Text(m, SurveyIds::kInCounter, "5", {i1, 2});
  std::int32_t id = 0;
  EXPECT_FALSE(store.WriteMasque(*q, m, id, 1, 1, true, false));
  EXPECT_NE(store.GetLastError().find("KN"), std::string::npos) << store.GetLastError();
  // With 4 in both iterations one field is enough, and the same masque is now accepted.
  Text(m, SurveyIds::kInCounter, "4", {i1, 2});
  ASSERT_TRUE(store.WriteMasque(*q, m, id, 1, 1, true, false)) << store.GetLastError();
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store.ReadMasque(back, id, false)) << store.GetLastError();
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kInCounter, {i1, 1})).GetReponse(), "4");
  // The second iteration comes back without an answer although it was written with the value 4:
  // the shared field is given to the first iteration and is not copied to the others.
  EXPECT_FALSE(
      back.GetReponse(back.FindResponse(SurveyIds::kInCounter, {i1, 2})).EstTypeReponseLisible());
  EXPECT_TRUE(back.GetReponse(back.FindResponse(SurveyIds::kLoop, {})).EstTypeReponseLisible());
}

// Once its tables hold interviews, a changed questionnaire adds fields and
// re-types those whose question changed kind, each stored value converted;
// a value with no form in the new kind refuses the whole check.
TEST_F(SingleSurveyStore, TheFieldSurveyStoreFollowsAChangedQuestionnaireAndKeepsItsData) {
  // Opens a new store for each step, so nothing remembered by an earlier object can help; what a
  // step knows of the structure has to come from the server.
  auto open = [&] {
    auto s = std::make_unique<CDBStructureAdo>(connection);
    s->SetSurveyId(survey);
    EXPECT_TRUE(s->Open(false)) << s->GetLastError();
    return s;
  };
  auto find = [&](int id) {
    for (int i = 0; i < q->GetNbreQuestion(); ++i)
      if (q->GetQuestion(i).GetCodeQuestion() == id) return q->GetAdrQuestion(i);
    // The cast gives this return the same type as the one in the loop, without which the lambda's
    // return type could not be deduced. Callers use the result directly, so the id must exist.
    return static_cast<CQuestion*>(nullptr);
  };
  ASSERT_TRUE(open()->VerifyResponseStructure(*q));
  CMasqueSaisie m = Full("texte libre");
  std::int32_t id = 0;
  ASSERT_TRUE(open()->WriteMasque(*q, m, id, 3, 4, true, false));
  // A new question and a numeric question made open.
  nuvtest::AddElement(*q, 60, nuv::kElementQuestion, nuv::kTypeOpen, 1, "X");
  // The stored 12.75 has to become the text "12.75" when the structure is next checked. The masque
  // m was filled on the old questionnaire and is not used again after this change; the later
  // checks look answers up by question id.
  find(SurveyIds::kNumber)->SetTypeQuestion(nuv::kTypeOpen);
  {
    // A store that has not checked the new questionnaire refuses to write it.
    CMasqueSaisie fresh(q.get());
    fresh.Creer(1);
    std::int32_t none = 0;
    auto s = open();
    EXPECT_FALSE(s->WriteMasque(*q, fresh, none, 1, 1, true, false));
    EXPECT_NE(s->GetLastError().find("vérifiez"), std::string::npos) << s->GetLastError();
  }
  {
    auto s = open();
    ASSERT_TRUE(s->VerifyResponseStructure(*q)) << s->GetLastError();
  }
  CMasqueSaisie back(q.get());
  // The reading store has not run the check itself. It is enough that another store brought the
  // tables up to date.
  ASSERT_TRUE(open()->ReadMasque(back, id, false));
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kNumber, {})).GetReponse(), "12.75");
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kOpen, {})).GetReponse(), "texte libre");
  // The field for question 60 was added after this interview was saved, so it must read as no
  // answer.
  EXPECT_FALSE(back.GetReponse(back.FindResponse(60, {})).EstTypeReponseLisible());
  CMasqueSaisie next(q.get());
  next.Creer(0);
  Codes(next, SurveyIds::kSingle, {Item(SurveyIds::kSingle, 0)});
  // int{...} turns the enumerators into plain int, so that the three pairs have one type and can
  // stand in the same list. "plus un nombre" is no number, so it can be kept only if the field
  // really became a text field.
  for (auto [qid, text] :
       {std::pair{60, "la nouvelle"}, std::pair{int{SurveyIds::kNumber}, "plus un nombre"},
        std::pair{int{SurveyIds::kOpen}, "encore"}}) {
    // Text and state are written straight into the answer, without the storing calls and their
    // checks.
    CReponse* r = next.GetAdrReponse(next.FindResponse(qid, {}));
    r->m_text = text;
    r->SetState(CReponse::kStored);
  }
  std::int32_t second = 0;
  ASSERT_TRUE(open()->WriteMasque(*q, next, second, 5, 6, false, false));
  CMasqueSaisie again(q.get());
  ASSERT_TRUE(open()->ReadMasque(again, second, false));
  ExpectSame(next, again);
  // "texte libre" has no numeric form: nothing changes.
  find(SurveyIds::kOpen)->SetTypeQuestion(nuv::kTypeNumeric);
  auto s = open();
  EXPECT_FALSE(s->VerifyResponseStructure(*q));
  EXPECT_NE(s->GetLastError().find("ne peut pas changer de type"), std::string::npos)
      << s->GetLastError();
  std::vector<std::int32_t> found;
  ASSERT_TRUE(s->RunQueryAndReturnFirstField(
      "SELECT [Cle1] FROM " + platform::odbc::QuoteName(CDBStructureAdo::GetTableName(survey, 1)) +
          " WHERE " +
          platform::odbc::QuoteName(CDBStructureVirtual::GetSQLFieldName(SurveyIds::kOpen, 1)) +
          " = ?",
      found, {platform::jet::Value::Text("texte libre")}));
  EXPECT_EQ(found, std::vector<std::int32_t>{id});
}

// The check stores the questionnaire beside its tables; a program that
// opens the survey later reads it back, with the same table numbers.
TEST_F(SingleSurveyStore, TheFieldSurveyStoreKeepsItsQuestionnaireForReadDataStructure) {
  {
    CDBStructureAdo none(connection);
    none.SetSurveyId(survey);
    ASSERT_TRUE(none.Open(false));
    CQuestionnaire empty;
    EXPECT_FALSE(none.ReadDataStructure(empty));
    EXPECT_NE(none.GetLastError().find(std::to_string(survey)), std::string::npos)
        << none.GetLastError();
  }
  CDBStructureAdo store(connection);
  store.SetSurveyId(survey);
  ASSERT_TRUE(store.Open(false)) << store.GetLastError();
  ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
  CMasqueSaisie m = Full("une réponse");
  std::int32_t id = 0;
  ASSERT_TRUE(store.WriteMasque(*q, m, id, 11, 12, true, false)) << store.GetLastError();
  // The campaign manager's connection test.
  std::vector<std::int32_t> one;
  // The query yields a 1 for each row, so the expected single 1 also shows that the table holds
  // exactly one row.
  ASSERT_TRUE(store.RunQueryAndReturnFirstField(
      "SELECT 1 FROM " + CDBStructureAdo::GetDataStructureTableName(survey), one));
  EXPECT_EQ(one, std::vector<std::int32_t>{1});

  CDBStructureAdo reader(connection);
  reader.SetSurveyId(survey);
  ASSERT_TRUE(reader.Open(true)) << reader.GetLastError();
  CQuestionnaire read;
  ASSERT_TRUE(reader.ReadDataStructure(read)) << reader.GetLastError();
  // An ASSERT, because the loop indexes both questionnaires by the same i.
  ASSERT_EQ(read.GetNbreQuestion(), q->GetNbreQuestion());
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    EXPECT_EQ(read.GetQuestion(i).GetCodeQuestion(), q->GetQuestion(i).GetCodeQuestion());
    // The table number tells the store where a question's answers are. If it came back different,
    // the reader would look for the answers in the wrong table.
    EXPECT_EQ(read.GetQuestion(i).m_responseTable, q->GetQuestion(i).m_responseTable) << i;
  }
  // The masque is built on the questionnaire read from the server, not on q, so this read uses
  // nothing from the writing side except the interview number.
  CMasqueSaisie back(&read);
  ASSERT_TRUE(reader.ReadMasque(back, id, false)) << reader.GetLastError();
  ASSERT_EQ(back.GetNbreReponse(), m.GetNbreReponse());
  for (int sl = 0; sl < m.GetNbreReponse(); ++sl)
    EXPECT_EQ(back.GetReponse(sl), m.GetReponse(sl)) << sl;
}

// Over a questionnaire file's ADO text the store is the file's own store.
TEST(FieldSurveyStoreOverQes, EveryCallGoesToTheFilesOwnTables) {
  auto q = nuvtest::MakeSurvey();
  const std::string path = odbctest::NewFile("survey.qes");
  // The returned owner is reset at once, which closes the file before the store opens it by its
  // path.
  nuvtest::MakeSurveyFile(path, *q).reset();
  CDBStructureAdo store(CDBStructureAdo::GetQesConnectionString(path));
  ASSERT_TRUE(store.Open(false)) << store.GetLastError();
  EXPECT_TRUE(store.IsQesFile());
  ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
  CMasqueSaisie m(q.get());
  m.Creer(3);
  CReponse* r = m.GetAdrReponse(m.FindResponse(SurveyIds::kOpen, {}));
  r->m_text = "dans le fichier";
  r->SetState(CReponse::kStored);
  std::int32_t id = 0;
  ASSERT_TRUE(store.WriteMasque(*q, m, id, 3, 4, true, false)) << store.GetLastError();
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store.GetInterviewIds(ids));
  EXPECT_EQ(ids, std::vector<std::int32_t>{id});
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store.ReadMasque(back, id, false)) << store.GetLastError();
  EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kOpen, {})).GetReponse(),
            "dans le fichier");
  EXPECT_FALSE(store.ReadMasque(back, id + 1, false));
  EXPECT_FALSE(store.GetLastError().empty());
  ASSERT_NE(store.GetConnection(), nullptr);
  // Goes through the store's own connection to the file's response table, to show that the
  // interview lies there and not in tables named after a survey number.
  platform::jet::Recordset rs = store.GetConnection()->OpenRecordset(
      "SELECT [Cle1] FROM " +
      platform::jet::Bracket(CDBStructureVirtual::GetQESResponseTableName(1)));
  EXPECT_FALSE(rs.IsEOF());
  CQuestionnaire read;
  ASSERT_TRUE(store.ReadDataStructure(read)) << store.GetLastError();
  EXPECT_EQ(read.GetNbreQuestion(), q->GetNbreQuestion());
  ASSERT_TRUE(store.DeleteInterview(id, *q)) << store.GetLastError();
  ASSERT_TRUE(store.GetInterviewIds(ids));
  EXPECT_TRUE(ids.empty());
}

// Agents, semi-open texts and the pass over every interview, on both server
// stores, as the data-entry program and the imports call them.
TEST_F(SingleSurveyStore, BothServerStoresKeepAgentsSemiOpenTextsAndReadEveryInterview) {
  // The kinds give survey + 10 and survey + 30, for example 17 and 37 when survey is 7. Both
  // offsets are among the tables SetUp drops.
  for (int kind : {1, 3}) {
    SCOPED_TRACE(kind);
    const std::int32_t id = survey + kind * 10;
    std::unique_ptr<CDBStructureVirtual> owned;
    // A generic lambda, so each store is used through its own type. An ASSERT inside it ends the
    // lambda only, and the loop still goes on to the other store.
    auto each = [&](auto& store) {
      ASSERT_TRUE(store.Open(false)) << store.GetLastError();
      ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
      std::vector<std::int32_t> ids;
      std::vector<std::string> first, last;
      ASSERT_TRUE(store.GetAgentList(ids, first, last)) << store.GetLastError();
      EXPECT_TRUE(ids.empty());
      std::int32_t a = 0, b = 0;
      // The last name comes before the first name here, whereas GetAgentList returns the first
      // names before the last names. The number taken is written back into a.
      ASSERT_TRUE(store.AddAgent(a, "O'Brien", "Ann")) << store.GetLastError();
      ASSERT_TRUE(store.AddAgent(b, "Zhang 张", "'; DROP TABLE x; --")) << store.GetLastError();
      EXPECT_EQ(a, 1);
      EXPECT_EQ(b, 2);
      ASSERT_TRUE(store.SaveAgent(a, "Durand", "Anne")) << store.GetLastError();
      // Saving agent -1 succeeds, yet the list below has only 1, 2 and 1000: the agent with the
      // negative number is left out of it.
      ASSERT_TRUE(store.SaveAgent(-1, "Admin", "")) << store.GetLastError();
      // CreateAgent takes a number chosen by the caller, while AddAgent draws the next one. After
      // 1000 has been put in this way, the next number drawn is 1001.
      ASSERT_TRUE(store.CreateAgent(1000, "Importation", "")) << store.GetLastError();
      ASSERT_TRUE(store.GetAgentList(ids, first, last));
      EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 1000}));
      EXPECT_EQ(last, (std::vector<std::string>{"Durand", "Zhang 张", "Importation"}));
      EXPECT_EQ(first, (std::vector<std::string>{"Anne", "'; DROP TABLE x; --", ""}));
      // The counter moves past an id chosen beside it, as the file's store does.
      std::int32_t next = 0;
      ASSERT_TRUE(store.AddAgent(next, "Nouveau", "")) << store.GetLastError();
      EXPECT_EQ(next, 1001);

      CSemiOpen s1, s2;
      s1.SetShortCaption("autre : vélo");
      s1.m_questionId = SurveyIds::kMulti;
      s2.SetShortCaption("autre ' -- train");
      s2.m_questionId = SurveyIds::kMulti;
      // New texts are numbered and the number is stored in the object: 11 and 12. That number
      // marks s1 as known, so saving it again below changes its caption under 11 and does not
      // create a 13.
      ASSERT_TRUE(store.SaveSemiOpenResponses({&s1, &s2}, *q)) << store.GetLastError();
      EXPECT_EQ(s1.GetId(), 11);
      EXPECT_EQ(s2.GetId(), 12);
      s1.SetShortCaption("autre : bicyclette");
      ASSERT_TRUE(store.SaveSemiOpenResponses({&s1}, *q)) << store.GetLastError();
      EXPECT_EQ(s1.GetId(), 11);
      // A newly made survey is filled, so the semi-open texts found in it can only come from the
      // server.
      auto read = nuvtest::MakeSurvey();
      ASSERT_TRUE(store.LireModalitesSemiOuvertes(*read)) << store.GetLastError();
      const CQuestion* multi = nullptr;
      read->FindQuestionById(SurveyIds::kMulti, multi);
      ASSERT_NE(multi, nullptr);
      ASSERT_EQ(multi->GetSemiOpenCount(), 2);
      EXPECT_EQ(multi->GetSemiOpen(0).GetId(), 11);
      EXPECT_EQ(multi->GetSemiOpen(0).GetShortCaption(), "autre : bicyclette");
      EXPECT_EQ(multi->GetSemiOpen(1).GetShortCaption(), "autre ' -- train");

      for (int n = 0; n < 3; ++n) {
        CMasqueSaisie m = Full("interview " + std::to_string(n));
        std::int32_t written = 0;
        ASSERT_TRUE(store.WriteMasque(*q, m, written, 100 + n, a, true, false))
            << store.GetLastError();
      }
      CMasqueSaisie pass(q.get());
      std::vector<std::string> texts;
      // The callback's result says whether to go on. It is true after the first interview (1 < 2)
      // and false after the second (2 < 2), so the third is never passed on. Stopping early still
      // counts as success.
      ASSERT_TRUE(store.ReadMasques(pass, [&](CMasqueSaisie& r) {
        texts.push_back(r.GetReponse(r.FindResponse(SurveyIds::kOpen, {})).GetReponse());
        return texts.size() < 2;
      })) << store.GetLastError();
      EXPECT_EQ(texts, (std::vector<std::string>{"interview 0", "interview 1"}));
    };
    if (kind == 1) {
      CDBStructureAdo store(connection);
      store.SetSurveyId(id);
      each(store);
    } else {
      CDBStructureSingle store(connection, id);
      each(store);
    }
  }
}

// The filters and reads of the tools program name the data table's columns:
// their statements (values bound) find the stored answers.
TEST_F(SingleSurveyStore, TheDataTableAnswersTheToolsFiltersAndReads) {
  auto store = Store();
  ASSERT_TRUE(store->VerifyResponseStructure(*q));
  // The three interviews differ so that each filter has its own result: 1 has item 1 and 12.75, 2
  // has item 2 and 12.75, 3 has item 1 and 40. Storing an answer again replaces the one Full gave.
  for (int n = 0; n < 3; ++n) {
    CMasqueSaisie m = Full("o" + std::to_string(n));
    if (n == 1) Codes(m, SurveyIds::kSingle, {Item(SurveyIds::kSingle, 2)});
    if (n == 2) Text(m, SurveyIds::kNumber, "40");
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, n, 1, true, false)) << store->GetLastError();
  }
  const std::string table = CDBStructureSingle::GetDataTableName(survey);
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store->RunQueryAndReturnFirstField(
      "Select [InterviewID] FROM " + table + " WHERE ((" +
          CDBStructureSingle::GetQuestionFieldName() + " = ?) AND (" +
          CDBStructureSingle::GetClosedDataFieldName() + " = ?) )",
      ids, {SurveyIds::kSingle, Item(SurveyIds::kSingle, 1)}))
      << store->GetLastError();
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 3}));
  // The outer filter keeps interview 3, the only one above 20; the inner one keeps 1 and 3, whose
  // code is not item 2. The four values are bound in the order of the question marks, across the
  // subquery.
  ASSERT_TRUE(store->RunQueryAndReturnFirstField(
      "Select [InterviewID] FROM " + table +
          " WHERE ((QuestionID = ?)  and  (NumericData > ?)) AND InterviewID IN(" +
          "Select [InterviewID] FROM " + table +
          " WHERE (QuestionID = ?)  and  (ClosedData NOT IN (?)))",
      ids, {SurveyIds::kNumber, 20.0, SurveyIds::kSingle, Item(SurveyIds::kSingle, 2)}))
      << store->GetLastError();
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3}));
  // Two columns are selected but only the first is returned, so the list holds interview numbers
  // and not the numeric values.
  ASSERT_TRUE(store->RunQueryAndReturnFirstField(
      "Select InterviewID,[" + CDBStructureSingle::GetNumericDataFieldName() + "] FROM " + table +
          " Where QuestionID = ? order by InterviewID",
      ids, {SurveyIds::kNumber}));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3}));
}

// The tools program's own statements over a field survey's tables (reads of
// one question, filters across tables, the repair of unknown codes), through
// the store's connection; SQL Server's IDENTITY_INSERT reaches the driver
// unchanged.
TEST_F(SingleSurveyStore, TheFieldSurveyTablesAnswerTheToolsStatements) {
  CDBStructureAdo store(connection);
  store.SetSurveyId(survey);
  ASSERT_TRUE(store.Open(false)) << store.GetLastError();
  ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
  for (int n = 0; n < 2; ++n) {
    CMasqueSaisie m = Full("t");
    std::int32_t id = 0;
    ASSERT_TRUE(store.WriteMasque(*q, m, id, n, 1, true, false)) << store.GetLastError();
  }
  // The pointer comes from the store, which must stay alive as long as db is in use.
  platform::jet::Database* db = store.GetConnection();
  ASSERT_NE(db, nullptr) << store.GetLastError();
  using platform::jet::Recordset;
  using platform::jet::VarType;
  const CQuestion* inLoop = nullptr;
  q->FindQuestionById(SurveyIds::kInLoop, inLoop);
  const std::string t1 = CDBStructureAdo::GetTableName(survey, 1);
  const std::string tn = CDBStructureAdo::GetTableName(survey, inLoop->m_responseTable);
  const std::string single = CDBStructureVirtual::GetSQLFieldName(SurveyIds::kSingle, 1);
  const std::string looped = CDBStructureVirtual::GetSQLFieldName(SurveyIds::kInLoop, 1);
  const std::string key = CDBStructureVirtual::GetSQLKeyName(1);
  Recordset one = db->OpenRecordset("Select [" + key + "],[" + single + "] FROM " + t1,
                                    platform::jet::dbOpenSnapshot);
  EXPECT_EQ(one.RecordCount(), 2);
  one.MoveFirst();
  EXPECT_EQ(one.GetField(single).Type(), VarType::I4);
  EXPECT_EQ(one.GetField(single).AsLong(), Item(SurveyIds::kSingle, 1));
  // kInLoop sits in the table of its loop, with a row for each chosen item. Full chooses two
  // items, so the join gives 2 x 2 = 4 rows, although only the iteration under i1 has an answer.
  Recordset joined = db->OpenRecordset("Select [" + t1 + "].[" + key + "],[" + tn + "].[" + looped +
                                           "] FROM " + t1 + " LEFT JOIN " + tn + " ON [" + t1 +
                                           "].[" + key + "] = [" + tn + "].[" + key + "]",
                                       platform::jet::dbOpenSnapshot);
  EXPECT_EQ(joined.RecordCount(), 4);  // two chosen iterations each
  std::vector<std::int32_t> ids;
  // The code -1 was stored under i1 alone, so the join matches one row per interview and no number
  // comes twice.
  ASSERT_TRUE(store.RunQueryAndReturnFirstField(
      "Select [" + t1 + "].[" + key + "] FROM [" + t1 + "] INNER JOIN [" + tn + "] ON [" + t1 +
          "]." + key + " = [" + tn + "]." + key + " WHERE [" + tn + "].[" + looped + "] = ?",
      ids, {-1}))
      << store.GetLastError();
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2}));
  long changed = 0;
  // Values are bound in the order of the text: the new code for SET first, then the old one for
  // WHERE. Both interviews held item 1, hence 2 changed rows.
  db->ExecuteConnection("UPDATE [" + t1 + "] Set [" + single + "]=? WHERE [" + single + "]=?",
                        &changed, {Item(SurveyIds::kSingle, 2), Item(SurveyIds::kSingle, 1)});
  EXPECT_EQ(changed, 2);
  // SQLite has no such statement. The driver's refusal must reach the caller as a JetError and not
  // be swallowed.
  EXPECT_THROW(db->ExecuteConnection("set IDENTITY_INSERT [" + t1 + "] ON"),
               platform::jet::JetError);
}

// Two agents saving new interviews at once, each on its own connection: every
// interview keeps its own number and rows (the number is taken from the
// server's counter in the save's transaction, never MAX + 1 with a DELETE of
// whatever sat under it), in both server stores; an interview written by an
// older program beside the counter moves it on.
TEST_F(SingleSurveyStore, TwoWritersSavingAtOnceKeepBothInterviews) {
  for (int kind = 0; kind < 2; ++kind) {
    // The return type is written out because the two branches return pointers to different
    // classes, which only the common base can hold.
    auto open = [&]() -> std::unique_ptr<CDBStructureVirtual> {
      if (kind == 0) return Store();
      auto s = std::make_unique<CDBStructureAdo>(connection);
      s->SetSurveyId(survey + 30);
      EXPECT_TRUE(s->Open(false)) << s->GetLastError();
      return s;
    };
    {
      // The tables are made once, and this store is closed, before the threads start. The writers
      // never check the structure, so the test is about saving at the same time and not about
      // creating tables at the same time.
      auto first = open();
      ASSERT_TRUE(first->VerifyResponseStructure(*q)) << first->GetLastError();
    }
    constexpr int kEach = 25;
    // Both vectors have their two places before the threads start, and each writer touches only
    // the place of its own number, so no lock is needed.
    std::vector<std::vector<std::int32_t>> given(2);
    std::vector<std::string> failures(2);
    auto writer = [&](int w) {
      // Opened inside the thread, which gives each writer a connection of its own.
      auto store = open();
      for (int i = 0; i < kEach; ++i) {
        CMasqueSaisie m = Full("agent " + std::to_string(w));
        std::int32_t id = 0;
        // The seed tells the writer and the turn: writer 0 uses 1000 to 1024 and writer 1 uses
        // 2000 to 2024, so the ranges never meet. A failure is kept as text and ends the writer;
        // the main thread checks it after the join.
        if (!store->WriteMasque(*q, m, id, 1000 * (w + 1) + i, w + 1, true, false)) {
          failures[static_cast<std::size_t>(w)] = store->GetLastError();
          return;
        }
        given[static_cast<std::size_t>(w)].push_back(id);
      }
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    ASSERT_EQ(failures[0], "") << "kind " << kind;
    ASSERT_EQ(failures[1], "") << "kind " << kind;
    auto store = open();
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> done;
    ASSERT_TRUE(store->GetInterviewIds(ids, seeds, agents, done));
    EXPECT_EQ(ids.size(), 2u * kEach) << "kind " << kind;
    // The set drops duplicates, so equal sizes mean that no number was given twice.
    std::set<std::int32_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size()) << "kind " << kind;
    for (int w = 0; w < 2; ++w)
      for (int i = 0; i < kEach; ++i) {
        // Counting is not enough, since one save could have replaced the rows of another. Each
        // number handed to a writer must lead back to the seed and the agent that this writer
        // stored under it.
        CMasqueSaisie back(q.get());
        const std::int32_t id = given[static_cast<std::size_t>(w)][static_cast<std::size_t>(i)];
        ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
        EXPECT_EQ(back.GetSeed(), 1000 * (w + 1) + i) << "kind " << kind << " interview " << id;
        EXPECT_EQ(back.GetAgentId(), w + 1) << "kind " << kind << " interview " << id;
      }
  }
}
