// The mailing window's run without its window, against a loopback SMTP
// server: the connection watch, groups and waits, pause, resume and stop,
// the result lines, the report, the traces and the tracking columns.
#include "mailer/sending/MailingSession.h"
#include "mailer/sending/Schedule.h"
#include "mailer/sending/Texts.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/net/tests/LoopbackSmtp.h"
#include "platform/process/tests/Python.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>
#include <deque>
#include <mutex>

using namespace postrel;
namespace jet = platform::jet;

namespace {

// What the worker posts, run by the test as the window's event loop would.
struct PostBox {
  // Guards posts. RunUntil releases it before running a post, so a post may itself call Push
  // without deadlock.
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::function<void()>> posts;
  void Push(std::function<void()> f) {
    std::lock_guard<std::mutex> l(mu);
    posts.push_back(std::move(f));
    cv.notify_one();
  }
  // Runs posts until `done` holds; false after 20 s.
  bool RunUntil(const std::function<bool()>& done) {
    // The deadline is set once for the whole call, so the 20 seconds cover the posts together
    // rather than each one. done is checked before every post is taken; posts still queued when it
    // holds stay there for the next call.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      std::unique_lock<std::mutex> l(mu);
      // The wait wakes for posts alone, so a done that turns true without one is noticed after the
      // next post or not at all. On a timeout the predicate is checked once more, and a post that
      // arrived just then still runs.
      if (!cv.wait_until(l, until, [&] { return !posts.empty(); })) return false;
      auto f = std::move(posts.front());
      posts.pop_front();
      l.unlock();
      f();
    }
    return true;
  }
};

// The lookup and the connection attempt done, as a second between ticks gives.
void WaitSettled(MailingSession& s) {
  // Polls without sleeping and gives up silently after 10 seconds; the caller's next tick then
  // works with whatever state the connection is in.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (auto st = s.ProbeState(); st == platform::net::ESocketState::resolving ||
                                 st == platform::net::ESocketState::connecting;
       st = s.ProbeState())
    if (std::chrono::steady_clock::now() > until) return;
}

// One message the session showed. The callback's third argument, an unsigned, is dropped.
struct Shown {
  std::string text, title;
};

class MailingSessionTest : public nuvsmtp::LoopbackSmtp {
 protected:
  // Builds a fresh file for each test but starts no server; a test calls Start itself with the
  // options it needs. Of the seven rows, Chloe's address is one the server refuses and Fred's is
  // Null, which gives the figures used below: 6 addresses, 5 mails sent, 1 refused, 1 empty.
  void SetUp() override {
    m_folder = platform::files::CreateTempFolder("postrel-session");
    m_db = m_folder + "/list.mdb";
    jet::Database db = jet::Database::Create(m_db);
    jet::TableDef t;
    t.name = "Clients";
    t.AddField("Name", jet::FieldType::Text, 30);
    t.AddField("Email", jet::FieldType::Text, 60);
    db.CreateTable(t);
    const char* names[] = {"Anne", "Bob", "Chloe", "Dan", "Eve", "Fred", "Gus"};
    for (int i = 0; i < 7; ++i) {
      jet::Value mail = std::string(names[i]) + "@example.net";
      if (i == 2) mail = "refused@example.net";
      if (i == 5) mail = jet::Value::Null();
      db.Execute("INSERT INTO Clients (Name, Email) VALUES (?, ?)", 0, {names[i], mail});
    }
    db.Close();
  }
  void TearDown() override {
    // The moment source is set through a free function and would outlast the test, so it is
    // cleared here before another test reads the time.
    SetMomentSource({});
    platform::files::RemoveFolder(m_folder);
    LoopbackSmtp::TearDown();
  }
  // Builds a session over the Clients table; a non-empty db replaces the fixture's own file. Posts
  // go to m_box and run when Idle is called, and messages collect in m_shown. Both callbacks
  // capture this, so the session must not outlive the fixture.
  std::unique_ptr<MailingSession> Make(bool isTest, int groupSize, std::string db = "") {
    SessionSettings s;
    s.server = server_;
    s.groupSize = groupSize;
    s.tracking = true;
    s.programFolder = m_folder;
    SessionMail m;
    m.mail.fromAddress = "etudes@example.org";
    m.mail.fromName = "Etudes";
    m.mail.subject = "Bonjour [Name]";
    m.mail.body = "Cher [Name]";
    m.databasePath = db.empty() ? m_db : db;
    m.table = "Clients";
    m.emailColumn = "Email";
    platform::net::SmtpServer server = server_;
    return std::make_unique<MailingSession>(
        s, m, isTest, "tester@example.net",
        [server](const platform::net::SmtpMessage& msg) { return platform::net::SendMail(server, msg); },
        [this](std::function<void()> f) { m_box.Push(std::move(f)); },
        [this](const std::string& text, const std::string& title, unsigned) { m_shown.push_back({text, title}); });
  }
  // Connection-watch ticks until the first group is under way.
  void Connect(MailingSession& s) {
    // Settles the connection before each tick, so a tick meets a finished attempt. connectTimer
    // goes off when sending starts and also when the run ends early, so passing here does not
    // prove a connection. The assertion returns from this helper alone; the test goes on after it.
    for (int i = 0; i < 25 && s.connectTimer; ++i) {
      WaitSettled(s);
      s.OnConnectTick();
    }
    ASSERT_FALSE(s.connectTimer);
  }
  // Runs the worker's posts on the test's thread until the session is no longer busy, which is one
  // group or one pause, not the whole run. A following group needs OnWaitTick first.
  void Idle(MailingSession& s) { ASSERT_TRUE(m_box.RunUntil([&] { return !s.IsBusy(); })); }
  // Maps each name to its mark and its send count: "-1/1" for a row sent once, "/0" for one never
  // marked. It reads the tracking columns, so a session with tracking on must have added them
  // before.
  std::map<std::string, std::string> Tracking() {
    std::map<std::string, std::string> out;
    jet::Database db = jet::Database::Open(m_db, true);
    jet::Recordset rs = db.OpenRecordset("SELECT * FROM Clients", jet::dbOpenSnapshot);
    for (; !rs.IsEOF(); rs.MoveNext())
      out[rs.GetText("Name")] = rs.GetField("NuvIsSent").ToText(true) + "/" + rs.GetField("NuvSendCount").ToText();
    return out;
  }
  // Many expectations compare English literals with texts the session loads, so the language is
  // held fixed for the fixture's lifetime.
  CTestLanguage m_language{"en_US.UTF-8"};
  std::string m_folder, m_db;
  PostBox m_box;
  std::vector<Shown> m_shown;
};

}  // namespace

// The groups are Anne, Bob, Chloe; then Dan, Eve, Fred; then Gus. Chloe's refusal counts as
// processed and Fred's missing address does not, so the text goes 3 / 6, then 5 / 6. The session
// is driven by hand: ticks start things and Idle waits for them.
TEST_F(MailingSessionTest, SevenRowsInGroupsOfThreeWithTwoWaitsEndWithTheReportAndTheTraces) {
  Start(false);
  if (IsSkipped()) return;
  // The whole part counts days and .5 is noon. As the moment never moves, the start and finish
  // lines below show the same time, while the total time comes from counted clock ticks.
  SetMomentSource([] { return 46000.5; });
  auto s = Make(false, 3);
  s->Init();
  EXPECT_TRUE(s->connectTimer);
  EXPECT_FALSE(s->canClose);
  Connect(*s);
  EXPECT_TRUE(s->clockTimer);
  Idle(*s);
  EXPECT_EQ(s->groupPercent, 100);
  EXPECT_TRUE(s->waitTimer);
  EXPECT_EQ(s->status, (std::vector<std::string>{" ", "1 groups processed", " "}));
  EXPECT_EQ(s->processedText, "3 / 6 e-Mails processed");
  s->OnClockTick();
  EXPECT_EQ(s->timeText, "00:00:01");
  s->OnWaitTick();  // both intervals 0: the next group starts at the first tick
  Idle(*s);
  EXPECT_EQ(s->processedText, "5 / 6 e-Mails processed");  // row 6 has no address
  s->OnWaitTick();
  Idle(*s);
  EXPECT_FALSE(s->waitTimer);
  // The last group is done, but the run does not end by itself: it takes one more clock tick. That
  // second tick adds nothing to the total, which the report still gives as 00:00:01.
  EXPECT_FALSE(s->IsEnded());
  s->OnClockTick();  // the clock ends the run
  ASSERT_TRUE(s->IsEnded());
  // Result 0 means the run reached its end, even with a failed row. The tests here also meet 1 for
  // a stop, 2 for a pause, 9 for a failed test send, 10 for no connection and 11 for a refused
  // log-in or TLS.
  EXPECT_EQ(s->LastResult(), 0);
  EXPECT_EQ(s->Run().Groups(), 3);
  EXPECT_EQ(s->Run().Sent(), 5);
  EXPECT_EQ(s->Run().NotSent(), 1);
  EXPECT_EQ(s->Run().Empty(), 1);
  EXPECT_EQ(Received(), 5);
  // a row failed: no "Success", the log is named instead
  ASSERT_EQ(m_shown.size(), 1u);
  EXPECT_NE(m_shown[0].title, "Success");
  EXPECT_EQ(m_shown[0].text, LoadResString(314) + "\r\n" + s->Run().BadMailPath());
  // The whole list is compared, so the order and the " " spacer lines count too. 5 sent, 1 not
  // sent and 1 empty add up to the 7 rows, while the address line says 6 because Fred's row has
  // none.
  std::vector<std::string> expected = {LoadResString(314), s->Run().BadMailPath(), " ",
                                       "Sent at : 2025-12-09 12:00:00", "Finished at : 2025-12-09 12:00:00",
                                       "Total time : 00:00:01", " ", "6 addresses present in the database",
                                       "5 e-mails sent", "1  e_mails isn't sent", "1 " + LoadResString(452), " ",
                                       "3  groups processed", " "};
  EXPECT_EQ(s->status, expected);
  EXPECT_TRUE(s->canClose && s->canPrint && s->canSave);
  EXPECT_FALSE(s->canStart || s->canPause || s->canStop);
  std::string log;
  ASSERT_TRUE(platform::files::ReadFile(s->Run().BadMailPath(), log));
  // the server's refusal is logged as such, its words after the table's; an empty address keeps its own text
  EXPECT_EQ(log.rfind(LoadResString(1030) + " (", 0), 0u) << log;
  // One search string spans both lines, which proves that row 6's entry directly follows row 3's
  // and that nothing stands after its colon.
  EXPECT_NE(log.find(" : refused@example.net\r\nEmpty or incorrect address : \r\n"), std::string::npos) << log;
  std::string report = s->ReportText(46000.5);
  EXPECT_EQ(report.substr(0, report.find("\r\n")), "Postrel - Report  09/12/2025 12:00:00");
  EXPECT_NE(report.find("\r\n\r\n\r\n" + LoadResString(314) + "\r\n"), std::string::npos);
  EXPECT_TRUE(platform::files::FileExists(s->Run().PositionFile()));
  s->Close();
  EXPECT_FALSE(platform::files::FileExists(s->Run().PositionFile()));  // a finished run removes it
  auto t = Tracking();
  EXPECT_EQ(t["Anne"], "-1/1");
  EXPECT_EQ(t["Chloe"], "/0");  // refused: not marked
  EXPECT_EQ(t["Fred"], "/0");
  EXPECT_EQ(t["Gus"], "-1/1");
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Read(n)["defects"], "0");
}

// Row 6 has no address, so the count query finds 6 addresses for 7 rows: the
// total bar still rises by rows to exactly 100%, never past it. Rows come
// over as fast as the window takes them, several at once when it lags; none
// of them asks for a repaint of its own.
TEST_F(MailingSessionTest, TheTotalBarCountsEveryRowAndEndsAtAHundredPercent) {
  Start(false);
  if (IsSkipped()) return;
  auto s = Make(false, 7);
  std::vector<int> shown;
  int changes = 0;
  // Records the bar's value when it differs from the last one recorded. An empty list counts as 0,
  // so the bar's starting zero is left out.
  s->progressed = [&] {
    if ((shown.empty() ? 0 : shown.back()) != s->totalPercent) shown.push_back(s->totalPercent);
  };
  s->changed = [&] { ++changes; };
  s->Init();
  Connect(*s);
  // Posts wait in m_box until Idle runs them, so rows sent during Connect have not been shown yet.
  // Counting from here leaves out the repaints of Init and of the connection watch.
  const int beforeRows = changes;
  Idle(*s);
  EXPECT_EQ(changes - beforeRows, 1) << "only the group's end asks for a repaint";
  s->OnClockTick();
  ASSERT_TRUE(s->IsEnded());
  EXPECT_EQ(s->AddressCount(), 6);
  // The row number times 100 over 7, rounded down: row 2 gives 28.57, so 28, and row 6 gives 85.7,
  // so 85. A lagging window may skip values, so the test accepts any rising part of this list that
  // ends at 100.
  const std::vector<int> byRow{14, 28, 42, 57, 71, 85, 100};
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 100);
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_NE(std::find(byRow.begin(), byRow.end(), shown[i]), byRow.end()) << shown[i];
    if (i > 0) {
      EXPECT_GT(shown[i], shown[i - 1]);
    }
  }
  // The text counts addresses and the bar counts rows, so both arrive at their own end, 6 of 6 and
  // 100%, although seven rows were read.
  EXPECT_EQ(s->processedText, "6 / 6 e-Mails processed");
}

TEST_F(MailingSessionTest, PauseActsAfterTheRowResumeStartsAGroupAndAStopInTheWaitKeepsThePositionFile) {
  Start(false);
  if (IsSkipped()) return;
  auto s = Make(false, 3);
  s->Init();
  // The buttons switch at once, but the connection watch still runs and one row is still handled
  // before the pause takes hold.
  s->Pause();  // before the first row: the run pauses after it
  EXPECT_TRUE(s->canStart);
  EXPECT_FALSE(s->canPause);
  Connect(*s);
  Idle(*s);
  EXPECT_EQ(s->LastResult(), 2);
  EXPECT_EQ(s->status, (std::vector<std::string>{LoadResString(1024)}));
  EXPECT_EQ(s->Run().Processed(), 1u);
  EXPECT_FALSE(s->canClose);  // a pause leaves Close disabled
  EXPECT_FALSE(s->clockTimer);
  s->Resume();
  EXPECT_TRUE(s->clockTimer);
  Idle(*s);
  // Anne was row 1. Resume does not finish her group of three but opens a new one with Bob, Chloe
  // and Dan, so 1 + 3 = 4.
  EXPECT_EQ(s->Run().Processed(), 4u);  // the next row began a group of three
  EXPECT_TRUE(s->waitTimer);
  // During a wait no worker is running to notice the stop, so the request takes effect at the next
  // wait tick.
  s->RequestStop();
  s->OnWaitTick();
  EXPECT_EQ(s->LastResult(), 1);
  EXPECT_EQ(s->status, (std::vector<std::string>{"Despatch cancelled"}));
  EXPECT_TRUE(s->canClose);
  EXPECT_EQ(Received(), 3);  // Chloe was refused
  std::string pos;
  ASSERT_TRUE(platform::files::ReadFile(s->Run().PositionFile(), pos));
  // The position counts rows handled, not mails delivered: 4 rows here against 3 mails received.
  // The file outlives Close because the run was stopped; after a finished run Close removes it.
  EXPECT_EQ(pos, "Current position in database is : 4");
  s->Close();
  EXPECT_TRUE(platform::files::FileExists(s->Run().PositionFile()));
}

TEST_F(MailingSessionTest, ATestSendListsItsAddressAndAFailedOneEndsWithCodeNine) {
  Start(false);
  if (IsSkipped()) return;
  auto s = Make(true, 3);
  s->Init();
  Connect(*s);
  Idle(*s);
  EXPECT_EQ(s->LastResult(), 0);
  EXPECT_EQ(s->status, (std::vector<std::string>{"Mail successfully sent to : ", "tester@example.net"}));
  ASSERT_EQ(m_shown.size(), 1u);
  EXPECT_EQ(m_shown[0].title, "Success");
  EXPECT_EQ(Received(), 1);
  EXPECT_EQ(Read(1)["subject"], "Bonjour [Name]");  // a test never merges
  {
    jet::Database db = jet::Database::Open(m_db, true);  // nor adds the columns
    EXPECT_EQ(db.GetTableDef("Clients").FindField("NuvIsSent"), nullptr);
  }

  // The second session gets no database at all, which a test send does not need. server_ serves
  // the connection watch alone: the sender below answers with a refusal of its own and never
  // reaches the server.
  SessionSettings reach;
  reach.server = server_;
  auto failed = std::make_unique<MailingSession>(
      reach, SessionMail{}, true, "refused@example.net",
      [](const platform::net::SmtpMessage&) { return platform::net::SmtpResult{false, 550, "550 no"}; },
      [this](std::function<void()> f) { m_box.Push(std::move(f)); },
      [this](const std::string& text, const std::string& title, unsigned) { m_shown.push_back({text, title}); });
  failed->Init();
  Connect(*failed);
  Idle(*failed);
  EXPECT_EQ(failed->LastResult(), 9);
  EXPECT_EQ(failed->status.at(0), "Unknown error");
  EXPECT_EQ(m_shown.back().title, "Unknown error");
}

TEST(MailingSessionNoServer, AnUnreachableServerIsTriedAgainAtTicksFiveTenFifteenAndFailsAtTwentyFive) {
  CTestLanguage language("en_US.UTF-8");
  // a port bound but not listening refuses every attempt
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the system picks a free one and getsockname reads it back. The socket
  // is kept open until the sessions are done, so no other program can take the port and start
  // answering on it.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  SessionSettings s;
  s.server.host = "127.0.0.1";
  s.server.port = ntohs(a.sin_port);
  // shown and sends are captured by reference, so they are declared before the session and outlive
  // it. Posts are dropped, as no mail is ever started.
  std::vector<std::string> shown;
  int sends = 0;
  MailingSession session(
      s, SessionMail{}, true, "t@example.net",
      [&](const platform::net::SmtpMessage&) {
        ++sends;
        return platform::net::SmtpResult{};
      },
      [](std::function<void()>) {}, [&](const std::string& text, const std::string&, unsigned) { shown.push_back(text); });
  session.Init();
  // 24 failed ticks must leave the session still trying; the next one, number 25, ends it with
  // result 10. Connect's limit of 25 ticks rests on the same figure.
  for (int i = 0; i < 24; ++i) {
    WaitSettled(session);
    session.OnConnectTick();
  }
  EXPECT_TRUE(session.connectTimer);
  EXPECT_FALSE(session.IsEnded());
  session.OnConnectTick();
  EXPECT_FALSE(session.connectTimer);
  EXPECT_EQ(session.LastResult(), 10);
  EXPECT_EQ(session.status, (std::vector<std::string>{"Connection failed to : 127.0.0.1"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], LoadResString(208));
  EXPECT_EQ(sends, 0);
  EXPECT_TRUE(session.canClose);

  // a stop while connecting ends at the next tick
  MailingSession stopped(s, SessionMail{}, true, "t@example.net", {}, [](std::function<void()>) {},
                         [](const std::string&, const std::string&, unsigned) {});
  // There is no WaitSettled here: the stop must win whatever state the connection attempt is in.
  // The sender is empty because the session never gets as far as a mail.
  stopped.Init();
  stopped.RequestStop();
  stopped.OnConnectTick();
  EXPECT_EQ(stopped.LastResult(), 1);
  ::close(fd);
}

TEST_F(MailingSessionTest, RecipientsThatCannotBeReadEndTheRunBeforeItsFirstMailClosable) {
  Start(false);
  if (IsSkipped()) return;
  auto missing = Make(false, 3, m_folder + "/none.mdb");
  missing->Init();
  // A file that cannot be opened ends the run inside Init, before any tick, so the connection
  // watch is already off.
  EXPECT_TRUE(missing->IsEnded());
  EXPECT_TRUE(missing->canClose);
  EXPECT_FALSE(missing->connectTimer);
  ASSERT_EQ(missing->status.size(), 1u);
  EXPECT_NE(missing->status[0], "");

  // a stored condition that does not decode: nothing is sent, nothing widened
  SessionSettings s;
  s.server = server_;
  s.programFolder = m_folder;
  SessionMail m;
  m.mail.fromAddress = "etudes@example.org";
  m.databasePath = m_db;
  m.table = "Clients";
  m.emailColumn = "Email";
  m.cryptedCondition = "Name§10§0";
  platform::net::SmtpServer server = server_;
  MailingSession damaged(
      s, m, false, "", [server](const platform::net::SmtpMessage& msg) { return platform::net::SendMail(server, msg); },
      [this](std::function<void()> f) { m_box.Push(std::move(f)); },
      [](const std::string&, const std::string&, unsigned) {});
  damaged.Init();
  Connect(damaged);
  // Checked straight after Connect, without Idle, so the run must end without any post being
  // served.
  EXPECT_TRUE(damaged.IsEnded());
  EXPECT_TRUE(damaged.canClose);
  EXPECT_NE(damaged.status.at(0).find("condition"), std::string::npos);
  EXPECT_EQ(Received(), 0);
}

TEST_F(MailingSessionTest, ARefusedLogInOrTlsStopsTheRunBeforeAnyRowWithItsReason) {
  Start(true);
  if (IsSkipped()) return;
  // The order matters. The refused cases expect no mail received and no row marked, and the server
  // and the file are shared by the loop, so the case that sends has to stay last.
  struct Case {
    const char* what;
    const char* password;
    const char* plainHost;
    const char* reason;  // empty: the mailing goes
  } cases[] = {
      {"no TLS offered, no allowed host", "s3cret", "", "TLS refused"},
      {"wrong password to the allowed host", "wrong", "127.0.0.1", "Log-in refused"},
      {"the allowed private host", "s3cret", "127.0.0.1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_shown.clear();
    SessionSettings s;
    s.server = server_;
    s.server.user = "nuv";
    s.server.password = c.password;
    s.server.plainLoginHost = c.plainHost;
    s.groupSize = 10;
    s.tracking = true;
    s.programFolder = m_folder;
    SessionMail m;
    m.mail.fromAddress = "etudes@example.org";
    m.mail.subject = "Bonjour [Name]";
    m.mail.body = "x";
    m.mail.receipt = true;
    m.mail.priorityIndex = 0;
    m.databasePath = m_db;
    m.table = "Clients";
    m.emailColumn = "Email";
    // The sender is left empty, so the session uses its own sending, with its own log-in; the
    // lambda of Make would hide that path.
    MailingSession session(
        s, m, false, "", {}, [this](std::function<void()> f) { m_box.Push(std::move(f)); },
        [this](const std::string& text, const std::string& title, unsigned) { m_shown.push_back({text, title}); });
    session.Init();
    Connect(session);
    Idle(session);
    session.OnClockTick();
    ASSERT_TRUE(session.IsEnded());
    if (!*c.reason) {
      EXPECT_EQ(session.Run().Sent(), 5);
      EXPECT_EQ(Received(), 5);
      // The fifth mail is Gus, row 7, because Chloe and Fred left none. It also shows that a real
      // mailing merges the name, that priority index 0 is sent as 1 and that the receipt goes to
      // the sender's address.
      auto f = Read(5);
      EXPECT_EQ(f["subject"], "Bonjour Gus");
      EXPECT_EQ(f["priority"], "1");
      EXPECT_EQ(f["receipt"], "etudes@example.org");
      continue;
    }
    EXPECT_EQ(session.LastResult(), 11);
    EXPECT_EQ(session.Run().Sent(), 0);
    // A refusal at the log-in belongs to the run and not to a recipient, so no row may be counted
    // as failed, empty or processed.
    EXPECT_EQ(session.Run().NotSent() + session.Run().Empty(), 0);
    EXPECT_EQ(session.Run().Processed(), 0u);
    EXPECT_EQ(Received(), 0);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_NE(m_shown[0].text.find(c.reason), std::string::npos) << m_shown[0].text;
    ASSERT_EQ(session.status.size(), 2u);
    EXPECT_NE(session.status[1].find(c.reason), std::string::npos);
    std::string log;
    ASSERT_TRUE(platform::files::ReadFile(session.Run().BadMailPath(), log));
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_EQ(log.find("Empty or incorrect address"), std::string::npos) << log;
    std::string wire = Wire();
    // The search is made when no host is allowed a plain log-in; with one allowed, credentials may
    // cross the unencrypted link.
    for (const char* secret : {"s3cret", "czNjcmV0", "AG44prYiK5PbKAT="})
      if (std::string(c.plainHost).empty()) EXPECT_EQ(wire.find(secret), std::string::npos);
    // no row marked sent
    for (const auto& [name, mark] : Tracking()) EXPECT_NE(mark.substr(0, 2), "-1") << name;
    // Removed so that the next case cannot find this one's reason in a log of the same name.
    platform::files::RemoveFile(session.Run().BadMailPath());
  }
}

TEST_F(MailingSessionTest, WithNoServerListeningTheBadMailLogNamesARefusedConnection) {
  // a port bound but not listening refuses every attempt
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  SessionSettings s;
  s.server.host = "127.0.0.1";
  s.server.port = ntohs(a.sin_port);
  s.programFolder = m_folder;
  SessionMail m;
  m.mail.fromAddress = "etudes@example.org";
  m.databasePath = m_db;
  m.table = "Clients";
  m.emailColumn = "Email";
  MailingSession session(
      s, m, false, "", {}, [this](std::function<void()> f) { m_box.Push(std::move(f)); },
      [this](const std::string& text, const std::string& title, unsigned) { m_shown.push_back({text, title}); });
  session.Init();
  // Stops as soon as the session turns its timer off, at tick 25 at the latest, because no tick is
  // due after the run has ended. The cause of the failure must then be in the log, although no row
  // was tried.
  for (int i = 0; i < 25 && session.connectTimer; ++i) {
    WaitSettled(session);
    session.OnConnectTick();
  }
  ::close(fd);
  ASSERT_TRUE(session.IsEnded());
  EXPECT_EQ(session.LastResult(), 10);
  EXPECT_EQ(session.Run().Processed(), 0u);
  std::string log;
  ASSERT_TRUE(platform::files::ReadFile(session.Run().BadMailPath(), log));
  EXPECT_NE(log.find("Connection refused"), std::string::npos) << log;
  EXPECT_EQ(log.find("Empty or incorrect address"), std::string::npos) << log;
}

TEST_F(MailingSessionTest, AMailingLogsInAfterStartTlsWithTheTestsCertificateAndMarksEachRow) {
  Start(true, true);
  if (IsSkipped()) return;
  SessionSettings s;
  s.server = server_;  // with the test's CA
  s.server.user = "nuv";
  s.server.password = "s3cret";
  s.groupSize = 10;
  s.tracking = true;
  s.programFolder = m_folder;
  SessionMail m;
  m.mail.fromAddress = "etudes@example.org";
  m.mail.subject = "Bonjour [Name]";
  m.mail.body = "x";
  m.databasePath = m_db;
  m.table = "Clients";
  m.emailColumn = "Email";
  MailingSession session(
      s, m, false, "", {}, [this](std::function<void()> f) { m_box.Push(std::move(f)); },
      [this](const std::string& text, const std::string& title, unsigned) {
        m_shown.push_back({text, title});
      });
  session.Init();
  Connect(session);
  Idle(session);
  session.OnClockTick();
  ASSERT_TRUE(session.IsEnded());
  EXPECT_EQ(session.Run().Sent(), 5);
  EXPECT_EQ(Received(), 5);
  EXPECT_TRUE(LogInTried());
  // The command itself travels before encryption starts. Finding it shows that the recorded
  // traffic covers that part of the talk, which gives the searches for the password below
  // something to search.
  EXPECT_NE(Wire().find("STARTTLS"), std::string::npos);
  for (const char* secret : {"s3cret", "czNjcmV0", "AG44prYiK5PbKAT="})
    EXPECT_EQ(Wire().find(secret), std::string::npos);
  int marked = 0;
  for (const auto& [name, mark] : Tracking()) marked += mark.substr(0, 2) == "-1";
  EXPECT_EQ(marked, 5);
}

namespace {

// What a plain shell or Python says of a file, their output trimmed.
std::string Outside(const std::string& command) {
  std::string out;
  // The shell parses the command, so callers put quotes round their paths. Only standard output is
  // read and the exit status is ignored: a command that fails may simply give an empty string.
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

// A mailing over STARTTLS with the log-in, killed while it sends: the
// recipients file passes the sqlite3 shell's integrity check, the rows Python's
// sqlite3 finds marked sent are the mails the server kept (the one it took as
// the kill came may not be marked yet), and the position note is no more than
// a second behind what the server received.
TEST_F(MailingSessionTest, AMailingKilledMidRunLeavesAWholeFileItsTrackingAndANoteASecondBehindAtMost) {
  // The mailing below is forked, and a fork copies the locks other threads
  // held: run after the program's other tests (their threads and libraries'
  // state), the forked mailing sometimes never sent a mail. The test runs
  // again in a fresh copy of this program that has run nothing else.
  if (!std::getenv("NUV_KILL_TEST_ALONE")) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Must match this test's name exactly. After a rename that misses this string, the new run
    // would select no test and exit with 0, and the test would pass without having run.
    const std::string filter =
        "--gtest_filter=MailingSessionTest.AMailingKilledMidRunLeavesAWholeFileItsTrackingAndANoteASecondBehindAtMost";
    const pid_t alone = ::fork();
    ASSERT_GE(alone, 0);
    if (alone == 0) {
      ::setenv("NUV_KILL_TEST_ALONE", "1", 1);
      ::execl(self.c_str(), self.c_str(), filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(alone, &status, 0), alone);
    ASSERT_TRUE(WIFEXITED(status)) << "the test's own run was stopped by signal " << WTERMSIG(status);
    // A skip in the separate run also exits with 0, so it counts as a pass here. 127 means that
    // the program could not be started.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the test failed in its own run (its output is above)";
    return;
  }
  Start(true, true);
  if (IsSkipped()) return;
  const std::string sqlite = "/usr/bin/sqlite3";
  const std::string python = nuvtest::Python3OnPath();
  if (::access(sqlite.c_str(), X_OK) != 0 || python.empty()) GTEST_SKIP() << "the sqlite3 shell or python3 is missing";
  server_.user = "nuv";
  server_.password = "s3cret";
  const std::string db = m_folder + "/many.mdb";
  const long rows = 6000;
  {
    // The block closes the file before the fork, since an SQLite connection must not be carried
    // into a child process. One transaction holds the 6000 inserts, which would otherwise be
    // committed one by one.
    jet::Database d = jet::Database::Create(db);
    jet::TableDef t;
    t.name = "Clients";
    t.AddField("Name", jet::FieldType::Text, 30);
    t.AddField("Email", jet::FieldType::Text, 60);
    d.CreateTable(t);
    d.BeginTrans();
    for (long i = 0; i < rows; ++i)
      d.Execute("INSERT INTO Clients (Name, Email) VALUES (?, ?)", 0,
                {"N" + std::to_string(i), "r" + std::to_string(i) + "@example.net"});
    d.CommitTrans();
  }
  const long killAt = 2500;  // a few seconds into the run
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // the window's run, its posts served as the window's loop serves them
    SessionSettings s;
    s.server = server_;
    // One group takes in every row, because nothing in this child calls OnWaitTick and a second
    // group would never start.
    s.groupSize = static_cast<int>(rows);
    s.tracking = true;
    s.programFolder = m_folder;
    SessionMail m;
    m.mail.fromAddress = "etudes@example.org";
    m.mail.fromName = "Etudes";
    m.mail.subject = "Bonjour [Name]";
    m.mail.body = "Cher [Name]";
    m.databasePath = db;
    m.table = "Clients";
    m.emailColumn = "Email";
    PostBox box;
    MailingSession session(s, m, false, "", {}, [&](std::function<void()> f) { box.Push(std::move(f)); },
                           [](const std::string&, const std::string&, unsigned) {});
    session.Init();
    for (int i = 0; i < 25 && session.connectTimer; ++i) {
      WaitSettled(session);
      session.OnConnectTick();
    }
    // The condition never holds, so this serves posts until its 20 seconds run out, and the child
    // then exits with 3. The mails needed for the kill must arrive within that time, well inside
    // the parent's 120 seconds.
    box.RunUntil([] { return false; });
    ::_exit(3);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (Received() < killAt && std::chrono::steady_clock::now() < until) {
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs; its process id here would mean
    // that it ended by itself.
    ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the mailing ended before the kill";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(child, SIGKILL);
  // Taken from the file system's clock, so that it can be compared with the write times of the
  // kept mails further down.
  const auto killed = std::filesystem::file_time_type::clock::now();
  ::waitpid(child, nullptr, 0);
  const int received = Received();
  ASSERT_GE(received, killAt);
  ASSERT_LT(received, rows) << "the kill came after the end";

  EXPECT_EQ(Outside("'" + sqlite + "' '" + db + "' 'PRAGMA integrity_check'"), "ok");
  const std::string script = m_folder + "/marked.py";
  // The stream is a temporary and closes at the end of the statement, so the script is complete on
  // disk before Python opens it. Asking for a send count of exactly 1 leaves out a row sent twice.
  std::ofstream(script) << "import sqlite3, sys\n"
                           "c = sqlite3.connect(sys.argv[1])\n"
                           "print(c.execute('SELECT COUNT(*) FROM Clients WHERE NuvIsSent <> 0 AND NuvSendCount = 1')"
                           ".fetchone()[0])\n";
  const long marked = std::stol(Outside("'" + python + "' '" + script + "' '" + db + "'"));
  EXPECT_LE(marked, received);
  // A row is marked after the server has taken its mail. With 2500 mails received, 2499 or 2500
  // marks are right: the kill may fall between the two steps for one row.
  EXPECT_GE(marked, received - 1) << "a mail the server kept is not marked sent";

  std::string note;
  std::filesystem::path noteFile;
  // The session lived in the child, so its PositionFile cannot be asked for here; the note is
  // found by the start of its name in the program folder.
  for (const auto& e : std::filesystem::directory_iterator(m_folder))
    if (e.path().filename().string().rfind("CurrentPos_", 0) == 0) noteFile = e.path();
  ASSERT_FALSE(noteFile.empty());
  ASSERT_TRUE(platform::files::ReadFile(noteFile.string(), note));
  // The number follows the last space of the note, as in "Current position in database is : 4".
  const long noted = std::stol(note.substr(note.rfind(' ') + 1));
  // what the server had kept a second before the kill (and a little more, for
  // the moment between a mail kept and its row counted)
  long secondBefore = 0;
  // Kept mails are numbered from 1. One counts if it was written more than 1.2 seconds before the
  // kill: the second the note may lag, and 0.2 for the gap between keeping a mail and counting its
  // row.
  for (int n = 1; n <= received; ++n)
    if (std::filesystem::last_write_time(dir_ + "/mail-" + std::to_string(n) + ".eml") <
        killed - std::chrono::milliseconds(1200))
      ++secondBefore;
  // Each row here has its own address, so a position and a number of mails can be compared
  // directly. The note must not run ahead of the marks, nor fall more than one row behind the
  // count of a second before.
  EXPECT_LE(noted, marked);
  EXPECT_GE(noted, secondBefore - 1) << "the note says " << noted << " where the server had " << secondBefore
                                     << " a second before the kill";
}
