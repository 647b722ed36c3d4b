// The recipients as a mailing reads them, and the tracking columns it writes,
// on tables the tests make and on a copy of an outside Northwind file.
#include "mailer/sending/MailingSource.h"
#include "mailer/sending/Schedule.h"
#include "mailer/sending/Texts.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace postrel;
namespace jet = platform::jet;

namespace {

SConditionRow SourceCmp(std::string field, int type, int op, std::string value) {
  SConditionRow r;
  r.field = std::move(field);
  r.type = std::to_string(type);
  r.op = std::to_string(op);
  r.value = std::move(value);
  return r;
}

class MailingSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = platform::files::CreateTempFolder("postrel-src");
    m_path = m_dir + "/list.mdb";
    jet::Database db = jet::Database::Create(m_path);
    jet::TableDef t;
    t.name = "Clients";
    t.AddField("Nom", jet::FieldType::Text, 30);
    t.AddField("Email", jet::FieldType::Text, 60);
    t.AddField("Ville", jet::FieldType::Text, 30);
    db.CreateTable(t);
    const char* rows[][3] = {{"a", "a@x.fr", "Paris"}, {"b", nullptr, "Paris"}, {"c", "c@x.fr", "Lyon"},
                             {"d", "d@x.fr", "Paris"}};
    for (auto& r : rows)
      db.Execute("INSERT INTO Clients (Nom, Email, Ville) VALUES (?, ?, ?)", 0,
                 {r[0], r[1] ? jet::Value(r[1]) : jet::Value::Null(), r[2]});
    db.Close();
  }
  void TearDown() override {
    SetMomentSource({});
    platform::files::RemoveFolder(m_dir);
  }
  // Nom -> (NuvIsSent, NuvSendCount, NuvDateSent) as text.
  std::map<std::string, std::string> Tracking() {
    std::map<std::string, std::string> out;
    jet::Database db = jet::Database::Open(m_path, true);
    jet::Recordset rs = db.OpenRecordset("SELECT * FROM Clients", jet::dbOpenSnapshot);
    for (; !rs.IsEOF(); rs.MoveNext())
      out[rs.GetText("Nom")] = rs.GetField("NuvIsSent").ToText(true) + "/" + rs.GetField("NuvSendCount").ToText() +
                               "/" + rs.GetField("NuvDateSent").ToText();
    return out;
  }
  std::string m_dir, m_path;
};

}  // namespace

TEST_F(MailingSourceTest, TheConditionKeepsItsRowsAndTheCountLeavesOutNullAddresses) {
  struct {
    ConditionList condition;
    long count;
    size_t rows;
  } cases[] = {
      {{}, 3, 4},
      {{SourceCmp("Ville", 10, 0, "Paris")}, 2, 3},
      {{SourceCmp("Ville", 10, 0, "' OR ''='")}, 0, 0},
  };
  for (const auto& c : cases) {
    MailingSource src;
    std::string error;
    ASSERT_TRUE(src.Open(m_path, error)) << error;
    long count = -1;
    std::vector<RunRow> rows;
    ASSERT_TRUE(src.Query("Clients", "Email", c.condition, count, rows, error)) << error;
    EXPECT_EQ(count, c.count) << GetCondition(c.condition);
    ASSERT_EQ(rows.size(), c.rows) << GetCondition(c.condition);
    if (c.rows == 4) {
      EXPECT_EQ(rows[1][0].name, "Nom");
      EXPECT_EQ(rows[1][1].name, "Email");
      EXPECT_FALSE(rows[1][1].value.has_value());
      EXPECT_EQ(rows[0][2].value.value_or(""), "Paris");
    }
  }
}

TEST_F(MailingSourceTest, AStoredConditionThatDoesNotDecodeIsRefusedNotWidened) {
  ConditionList rows;
  std::string error;
  EXPECT_TRUE(LoadStoredCondition("", rows, error));
  EXPECT_TRUE(rows.empty());
  for (const char* damaged : {"Ville§10", "Ville§10§0§Paris£9£", "§§§"}) {
    error.clear();
    EXPECT_FALSE(LoadStoredCondition(damaged, rows, error)) << damaged;
    EXPECT_TRUE(rows.empty()) << damaged;
    EXPECT_NE(error, "") << damaged;
  }
  ConditionList paris{SourceCmp("Ville", 10, 0, "Paris")};
  ASSERT_TRUE(LoadStoredCondition(GetCryptedCondition(paris), rows, error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value, "Paris");
}

TEST_F(MailingSourceTest, RowsSentTwiceCountTwoWithTheLaterDateAndEmptyCountsBecomeZero) {
  double moment = 46000.5;
  SetMomentSource([&] { return moment; });
  for (int mailing = 0; mailing < 2; ++mailing) {
    MailingSource src;
    std::string error;
    ASSERT_TRUE(src.Open(m_path, error)) << error;
    src.AddTrackingColumns("Clients");  // the second time the columns are there: silently kept
    long count = 0;
    std::vector<RunRow> rows;
    ASSERT_TRUE(src.Query("Clients", "Email", {SourceCmp("Ville", 10, 0, "Paris")}, count, rows, error)) << error;
    ASSERT_EQ(rows.size(), 3u);
    // only the first Paris row ("a") is sent both times; "d" only the first time
    EXPECT_TRUE(src.MarkSent(0, CurrentMoment(), error)) << error;
    if (mailing == 0) {
      EXPECT_TRUE(src.MarkSent(2, CurrentMoment(), error)) << error;
    }
    EXPECT_FALSE(src.MarkSent(9, CurrentMoment(), error));
    moment += 1.25;
  }
  auto t = Tracking();
  EXPECT_EQ(t["a"], "-1/2/" + jet::FormatDate(jet::OleDate{46001.75}));
  EXPECT_EQ(t["d"], "-1/1/" + jet::FormatDate(jet::OleDate{46000.5}));
  EXPECT_EQ(t["b"], "/0/");  // not sent: its empty count became 0
  EXPECT_EQ(t["c"], "/0/");
}

// A row sent while another program (Python's sqlite3) holds the recipients'
// file, the user leaving the wait: its tracking fails in one line of French
// naming the file and the other program, the layer's words only after
// "Détail :"; nothing is written, and once let go the same row is marked.
TEST_F(MailingSourceTest, ATrackingWriteOnAHeldListSaysSoInTheUsersWordsAndLandsOnceLetGo) {
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  MailingSource src;
  std::string error;
  ASSERT_TRUE(src.Open(m_path, error)) << error;
  src.AddTrackingColumns("Clients");
  long count = 0;
  std::vector<RunRow> rows;
  ASSERT_TRUE(src.Query("Clients", "Email", {}, count, rows, error)) << error;
  {
    nuvtest::CPythonLockHolder holder(m_path, nuvtest::CPythonLockHolder::Mode::kWrite);
    ASSERT_TRUE(holder.Holds());
    platform::jet::SetLockWaitHook([](const platform::jet::LockWait&) { return false; });
    EXPECT_FALSE(src.MarkSent(0, 46000.0, error));
    platform::jet::SetLockWaitHook({});
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    const std::string detail = platform::ui::FileText(true, platform::ui::filetexts::kDetail, {""});
    const std::string head = error.substr(0, error.find(detail));
    EXPECT_NE(head.find(m_path), std::string::npos) << error;
    EXPECT_NE(head.find(platform::ui::FileText(true, platform::ui::filetexts::kAnotherProgram)), std::string::npos) << error;
    EXPECT_NE(error.find(detail), std::string::npos) << error;
    for (const char* english : {"locked", "Could not", "update"}) EXPECT_EQ(head.find(english), std::string::npos) << error;
    EXPECT_TRUE(holder.Release());
  }
  EXPECT_EQ(Tracking()["a"], "/0/");
  EXPECT_TRUE(src.MarkSent(0, 46000.0, error)) << error;
  src.Close();
  EXPECT_EQ(Tracking()["a"].substr(0, 5), "-1/1/");
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

TEST_F(MailingSourceTest, ARunMarksOnlyTheRowsItSentAndATestMarksNothing) {
  MailingSource src;
  std::string error;
  ASSERT_TRUE(src.Open(m_path, error)) << error;
  src.AddTrackingColumns("Clients");
  long count = 0;
  std::vector<RunRow> rows;
  ASSERT_TRUE(src.Query("Clients", "Email", {}, count, rows, error)) << error;
  RunMail mail;
  mail.fromAddress = "etudes@example.org";
  mail.subject = "Bonjour [Nom]";
  mail.body = "x";
  auto refuseC = [](const platform::net::SmtpMessage& m) {
    platform::net::SmtpResult r;
    r.ok = m.to[0] != "c@x.fr";
    if (!r.ok) r.error = "550 refused";
    return r;
  };
  MailingRun test(mail, refuseC);
  test.SetMarker([&](size_t i, std::string& e) { return src.MarkSent(i, 46000.0, e); });
  EXPECT_EQ(test.SendTest("t@x.fr"), RunEnd::Finished);
  EXPECT_EQ(Tracking()["a"], "/0/");
  MailingRun run(mail, refuseC);
  run.SetRows("Email", rows);
  run.SetGroupSize(10);
  run.SetMarker([&](size_t i, std::string& e) { return src.MarkSent(i, 46000.0, e); });
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  EXPECT_EQ(run.Sent(), 2);
  EXPECT_EQ(run.NotSent(), 1);
  EXPECT_EQ(run.Empty(), 1);
  src.Close();
  auto t = Tracking();
  EXPECT_EQ(t["a"].substr(0, 5), "-1/1/");
  EXPECT_EQ(t["b"], "/0/");
  EXPECT_EQ(t["c"], "/0/");
  EXPECT_EQ(t["d"].substr(0, 5), "-1/1/");
}

TEST_F(MailingSourceTest, AnOutsideFileIsReadButEachTrackingUpdateFailsAndIsLogged) {
  std::string nwind = nuvtest::SharedFixtures() + "jet/nwind.mdb";
  if (!platform::files::FileExists(nwind)) GTEST_SKIP() << nwind << " is absent";
  std::string copy = m_dir + "/nwind.mdb";
  std::string content, error;
  ASSERT_TRUE(platform::files::ReadFile(nwind, content));
  ASSERT_TRUE(platform::files::WriteFileAtomic(copy, content, &error)) << error;
  MailingSource src;
  ASSERT_TRUE(src.Open(copy, error)) << error;
  src.AddTrackingColumns("Customers");
  long count = 0;
  std::vector<RunRow> rows;
  ASSERT_TRUE(src.Query("Customers", "Fax", {SourceCmp("City", 10, 0, "London")}, count, rows, error)) << error;
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(count, static_cast<long>(rows.size()));
  RunMail mail;
  mail.fromAddress = "etudes@example.org";
  MailingRun run(mail, [](const platform::net::SmtpMessage&) {
    platform::net::SmtpResult r;
    r.ok = true;
    return r;
  });
  std::vector<RunRow> one{{{"Email", std::string("x@example.net")}}};
  run.SetRows("Email", one);
  run.SetTraceFolder(m_dir);
  run.SetMarker([&](size_t i, std::string& e) { return src.MarkSent(i, 46000.0, e); });
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  EXPECT_EQ(run.Sent(), 1);
  bool found = false;
  // the address, then the table's words in the language shown, then the cause
  const std::string lead = LoadResString(1071, {"x@example.net", ""});
  for (const auto& line : run.Log()) found = found || (line.rfind(lead, 0) == 0 && line.size() > lead.size());
  EXPECT_TRUE(found);
}

TEST_F(MailingSourceTest, AMissingFileOrColumnIsAClearFailure) {
  MailingSource src;
  std::string error;
  EXPECT_FALSE(src.Open(m_dir + "/none.mdb", error));
  EXPECT_NE(error, "");
  ASSERT_TRUE(src.Open(m_path, error)) << error;
  long count = 0;
  std::vector<RunRow> rows;
  error.clear();
  EXPECT_FALSE(src.Query("Clients", "Mail", {}, count, rows, error));
  EXPECT_NE(error.find("Mail"), std::string::npos);
  error.clear();
  EXPECT_FALSE(src.Query("Nobody", "Email", {}, count, rows, error));
  EXPECT_NE(error, "");
  // In the user's language, from the string tables.
  struct Case {
    const char *locale, *column, *unread;
  } cases[] = {{"fr_FR.UTF-8", "La colonne \"Mail\" n'est pas dans Clients.",
                "La base des destinataires n'a pu \xC3\xAAtre lue. ("},
               {"en_US.UTF-8", "The column \"Mail\" is not in Clients.", "The recipients database could not be read. ("}};
  for (const Case& c : cases) {
    CTestLanguage language(c.locale);
    error.clear();
    EXPECT_FALSE(src.Query("Clients", "Mail", {}, count, rows, error));
    EXPECT_EQ(error, c.column);
    // a file that is not a database: the sentence, then the database's words
    MailingSource other;
    EXPECT_FALSE(other.Open(m_dir + "/none.mdb", error));
    EXPECT_EQ(error.rfind(c.unread, 0), 0u) << error;
    EXPECT_GT(error.size(), std::string(c.unread).size() + 1) << error;
  }
}

TEST_F(MailingSourceTest, AKilledRunLeavesEachRowMarkedWholeOrNotAtAll) {
  {
    jet::Database db = jet::Database::Open(m_path);
    db.BeginTrans();
    for (int i = 0; i < 200; ++i)
      db.Execute("INSERT INTO Clients (Nom, Email, Ville) VALUES (?, ?, 'Lyon')", 0,
                 {"k" + std::to_string(i), "k" + std::to_string(i) + "@x.fr"});
    db.CommitTrans();
  }
  for (int kill = 0; kill < 3; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      MailingSource src;
      std::string error;
      long count = 0;
      std::vector<RunRow> rows;
      if (!src.Open(m_path, error)) ::_exit(2);
      src.AddTrackingColumns("Clients");
      if (!src.Query("Clients", "Email", {}, count, rows, error)) ::_exit(3);
      for (size_t i = 0;; i = (i + 1) % rows.size()) {
        if (!src.MarkSent(i, 46000.0 + static_cast<double>(i), error)) ::_exit(4);
        if (::write(fds[1], "x", 1) != 1) ::_exit(5);
      }
    }
    ::close(fds[1]);
    // killed after some marks, at a different count each time
    char b;
    for (int n = 0; n < 20 + 37 * kill; ++n) ASSERT_EQ(::read(fds[0], &b, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    jet::Database db = jet::Database::Open(m_path, true);
    jet::Recordset rs = db.OpenRecordset("SELECT * FROM Clients", jet::dbOpenSnapshot);
    long marked = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      bool sent = !rs.GetField("NuvIsSent").IsNull() && rs.GetField("NuvIsSent").AsBool();
      long n = rs.GetField("NuvSendCount").ToLong(-1);
      EXPECT_EQ(sent, n > 0) << rs.GetText("Nom");
      EXPECT_EQ(sent, !rs.GetField("NuvDateSent").IsNull()) << rs.GetText("Nom");
      marked += n;
    }
    EXPECT_GE(marked, 20 + 37 * kill) << kill;
  }
}
