// The mailing run's rules with a stand-in for the SMTP server.
#include "mailer/sending/Condition.h"
#include "mailer/sending/EmlWriter.h"
#include "mailer/sending/MailingRun.h"
#include "mailer/sending/Texts.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

using namespace postrel;
using platform::net::SmtpMessage;
using platform::net::SmtpResult;

namespace {

struct FakeServer {
  std::vector<SmtpMessage> received;
  SmtpResult operator()(const SmtpMessage& m) {
    SmtpResult r;
    if (m.to[0].find("refused") != std::string::npos) {
      r.serverCode = 550;
      r.error = "550 no such user";
      return r;
    }
    received.push_back(m);
    r.ok = true;
    return r;
  }
  MailingRun::Sender Sender() {
    return [this](const SmtpMessage& m) { return (*this)(m); };
  }
};

RunRow Row(std::optional<std::string> email, std::string name) {
  return {{"Email", std::move(email)}, {"Name", std::move(name)}};
}

RunMail Template() {
  RunMail m;
  m.fromAddress = " etudes@example.org ";
  m.fromName = "Etudes [Name]";
  m.subject = "Bonjour [Name]";
  m.body = "Cher [Name], [name] reste.";
  m.priorityIndex = 0;
  m.receipt = true;
  return m;
}

// A folder of the test's own for a run's traces and copies, removed with
// what it holds however the test leaves it.
struct RunFolder {
  RunFolder() {
    char t[] = "/tmp/nuv_run_XXXXXX";
    if (::mkdtemp(t)) path = t;
  }
  ~RunFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  std::string path;
};

TEST(MailingRunTest, SevenRowsInGroupsOfThreeWaitTwiceAndMergeEachRow) {
  FakeServer server;
  MailingRun run(Template(), server.Sender());
  std::vector<RunRow> rows;
  for (int i = 0; i < 7; ++i) rows.push_back(Row("r" + std::to_string(i) + "@example.net", "N" + std::to_string(i)));
  run.SetRows("Email", rows);
  run.SetGroupSize(3);
  std::vector<size_t> marked;
  run.SetMarker([&](size_t i, std::string&) { marked.push_back(i); return true; });
  EXPECT_EQ(run.SendGroup(), RunEnd::None);
  EXPECT_EQ(run.Processed(), 3u);
  EXPECT_EQ(run.SendGroup(), RunEnd::None);
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  EXPECT_EQ(run.Groups(), 3);
  EXPECT_EQ(run.Sent(), 7);
  EXPECT_TRUE(run.NoRowFailed());
  EXPECT_EQ(marked.size(), 7u);
  ASSERT_EQ(server.received.size(), 7u);
  const SmtpMessage& m = server.received[4];
  EXPECT_EQ(m.to[0], "r4@example.net");
  EXPECT_EQ(m.fromAddress, "etudes@example.org");
  EXPECT_EQ(m.replyTo, "etudes@example.org");
  EXPECT_EQ(m.fromName, "Etudes N4");
  EXPECT_EQ(m.subject, "Bonjour N4");
  EXPECT_EQ(m.body, "Cher N4, [name] reste.");  // tags match with exact case
  EXPECT_EQ(m.priority, 1);
  EXPECT_TRUE(m.readReceipt);
}

TEST(MailingRunTest, ATableEndingAtAGroupBoundaryEndsWithoutAWait) {
  FakeServer server;
  MailingRun run(Template(), server.Sender());
  run.SetRows("Email", {Row("a@example.net", "A"), Row("b@example.net", "B"), Row("c@example.net", "C")});
  run.SetGroupSize(3);
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  EXPECT_EQ(run.Groups(), 1);
}

TEST(MailingRunTest, EachFailedRowCountsOnceIsNotMarkedAndSendingGoesOn) {
  struct Case {
    const char* what;
    RunRow row;
    RunMail mail;
    bool empty;
  };
  RunMail breakSubject = Template();
  breakSubject.subject = "Hi [Name]";
  RunMail twoSenders = Template();
  twoSenders.fromAddress = "x[Name]@example.org";
  RunMail breakSender = Template();
  breakSender.fromAddress = "x[Name]@example.org";
  RunMail breakName = Template();
  Case cases[] = {
      {"Null address", Row(std::nullopt, "A"), Template(), true},
      {"blank address", Row("   ", "A"), Template(), true},
      {"five characters", Row("a@b.c", "A"), Template(), false},
      {"no at sign", Row("ab.example.net", "A"), Template(), false},
      {"refused by the server", Row("refused@example.net", "A"), Template(), false},
      {"line break in merged subject", Row("a@example.net", "x\r\nBcc: v@evil.org"), breakSubject, false},
      {"merged sender is two addresses", Row("a@example.net", "a@x.org,b"), twoSenders, false},
      {"line break in merged sender", Row("a@example.net", "\nBcc: v@evil.org\n"), breakSender, false},
      {"line break in merged name", Row("a@example.net", "N\nBcc: v@evil.org"), breakName, false},
  };
  for (const auto& c : cases) {
    FakeServer server;
    MailingRun run(c.mail, server.Sender());
    run.SetRows("Email", {c.row, Row("ok@example.net", "B")});
    run.SetGroupSize(10);
    std::vector<size_t> marked;
    run.SetMarker([&](size_t i, std::string&) { marked.push_back(i); return true; });
    EXPECT_EQ(run.SendGroup(), RunEnd::Finished) << c.what;
    EXPECT_EQ(run.Sent(), 1) << c.what;
    EXPECT_EQ(run.NotSent() + run.Empty(), 1) << c.what;
    EXPECT_EQ(run.Empty(), c.empty ? 1 : 0) << c.what;
    EXPECT_FALSE(run.NoRowFailed()) << c.what;
    ASSERT_EQ(run.BadRows().size(), 1u) << c.what;
    EXPECT_EQ(run.BadRows()[0].row, 0u) << c.what;
    EXPECT_EQ(marked, std::vector<size_t>{1}) << c.what;
    ASSERT_EQ(server.received.size(), 1u) << c.what;
    EXPECT_EQ(server.received[0].to[0], "ok@example.net") << c.what;
  }
}

// The log names a merged header that would break the mail in the user's own language.
TEST(MailingRunTest, TheBadMailLogNamesABrokenMergedHeaderInTheUsersLanguage) {
  const std::pair<const char*, const char*> languages[] = {
      {"fr_FR.UTF-8", "Expéditeur, adresse de réponse ou objet fusionné non valide : a@example.net\r\n"},
      {"en_US.UTF-8", "Merged sender, reply address or subject is not valid : a@example.net\r\n"}};
  for (auto [locale, entry] : languages) {
    CTestLanguage language(locale);
    FakeServer server;
    RunMail mail = Template();
    mail.subject = "Hi [Name]";
    MailingRun run(mail, server.Sender());
    const RunFolder folder;
    const std::string& dir = folder.path;
    run.SetTraceFolder(dir);
    run.SetRows("Email", {Row("a@example.net", "x\r\nBcc: v@evil.org")});
    EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
    std::string log;
    ASSERT_TRUE(platform::files::ReadFile(run.BadMailPath(), log)) << locale;
    EXPECT_EQ(log, entry) << locale;
  }
}

// The condition checker's errors, an unreadable attachment and the .eml
// writer's refusals in the user's language, as the string tables give them.
TEST(MailingRunTest, ConditionAttachmentAndEmlRefusalsSpeakTheUsersLanguage) {
  struct Case {
    const char* locale;
    const char* tooLong;
    const char* damaged;
    const char* attachment;
    const char* lineBreak;
  } cases[] = {{"fr_FR.UTF-8", "La condition enregistr\xC3\xA9" "e est trop longue.",
                "La condition enregistr\xC3\xA9" "e contient une comparaison endommag\xC3\xA9" "e : \"Town\".",
                "Pi\xC3\xA8" "ce jointe dynamique illisible : /nonexistent/nuv/lettre.txt (",
                "Un nom d'exp\xC3\xA9" "diteur ou un objet contient un saut de ligne."},
               {"en_US.UTF-8", "The stored condition is too long.", "The stored condition holds a damaged comparison: \"Town\".",
                "Dynamic attachment unreadable: /nonexistent/nuv/lettre.txt (",
                "A sender name or subject holds a line break."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    CTestLanguage language(c.locale);
    ConditionList rows;
    std::string error;
    EXPECT_FALSE(GetDecryptedCondition(std::string(70000, 'x'), rows, error));
    EXPECT_EQ(error, c.tooLong);
    EXPECT_FALSE(GetDecryptedCondition("Town", rows, error));
    EXPECT_EQ(error, c.damaged);

    RunMail mail = Template();
    mail.attachments = {{"/nonexistent/nuv/lettre.txt", true, false}};
    FakeServer server;
    MailingRun run(mail, server.Sender());
    const RunFolder folder;
    const std::string& dir = folder.path;
    run.SetTraceFolder(dir);
    run.SetRows("Email", {Row("a@example.net", "A")});
    EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
    ASSERT_EQ(run.BadRows().size(), 1u);
    EXPECT_EQ(run.BadRows()[0].reason.rfind(c.attachment, 0), 0u) << run.BadRows()[0].reason;

    SEmlMail eml;
    eml.senderName = "Ann";
    eml.senderAddress = eml.recipient = "a@example.net";
    eml.subject = "Hi\r\nBcc: all@example.org";
    std::string bytes;
    EXPECT_FALSE(BuildEml(eml, bytes, error));
    EXPECT_EQ(error, c.lineBreak);
  }
}

TEST(MailingRunTest, AddressesOfSixCharactersAreValidAndOfFiveAreNot) {
  EXPECT_FALSE(MailingRun::IsValidAddress("a@b.c"));
  EXPECT_TRUE(MailingRun::IsValidAddress("a@b.cd"));
  EXPECT_FALSE(MailingRun::IsValidAddress("abc@defg"));
}

TEST(MailingRunTest, AFailedTestEndsWithCodeNineAndATestNeverMerges) {
  FakeServer server;
  RunMail mail = Template();
  mail.attachments = {{"[File]", false, true}};
  MailingRun ok(mail, server.Sender());
  EXPECT_EQ(ok.SendTest("me@example.net"), RunEnd::Finished);
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received[0].subject, "Bonjour [Name]");
  EXPECT_TRUE(server.received[0].attachments.empty());  // field attachments are left out
  MailingRun failed(mail, server.Sender());
  EXPECT_EQ(failed.SendTest("refused@example.net"), RunEnd::TestFailed);
  EXPECT_EQ(static_cast<int>(RunEnd::TestFailed), 9);
}

TEST(MailingRunTest, ADynamicAttachmentWhoseFirstLineIsEmptyIsMergedWhole) {
  const RunFolder folder;
  const std::string& dir = folder.path;
  ASSERT_FALSE(dir.empty());
  std::string src = dir + "/lettre.txt";
  ASSERT_TRUE(platform::files::WriteFileAtomic(src, "\r\nBonjour [Name]\r\n[Missing] [Email]\r\n"));
  std::string plain = dir + "/plan.pdf";
  ASSERT_TRUE(platform::files::WriteFileAtomic(plain, std::string("%PDF\0\x01", 6)));
  RunMail mail = Template();
  mail.attachments = {{src, true, false}, {"[File]", false, true}, {plain, false, false}};
  FakeServer server;
  MailingRun run(mail, server.Sender());
  RunRow good = Row("a@example.net", "Anne");
  good.push_back({"File", plain});
  RunRow noFile = Row("b@example.net", "Bob");
  noFile.push_back({"File", std::nullopt});
  run.SetRows("Email", {noFile, good});
  run.SetWorkFolder(dir + "/work");
  run.SetGroupSize(10);
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  EXPECT_EQ(run.Sent(), 1);
  EXPECT_EQ(run.NotSent(), 1);  // the field attachment of the second row is missing
  ASSERT_EQ(server.received.size(), 1u);
  const auto& atts = server.received[0].attachments;
  ASSERT_EQ(atts.size(), 3u);
  EXPECT_EQ(atts[0].name, "lettre.txt");
  EXPECT_EQ(atts[0].content, "\r\nBonjour Anne\r\n[Missing] a@example.net\r\n");
  EXPECT_EQ(atts[1].name, "plan.pdf");
  EXPECT_EQ(atts[2].content, std::string("%PDF\0\x01", 6));
  std::string copy;
  EXPECT_TRUE(platform::files::ReadFile(dir + "/work/lettre.txt", copy));
  EXPECT_EQ(copy, atts[0].content);
}

TEST(MailingRunTest, AnUnreadableDynamicAttachmentMakesABadRow) {
  RunMail mail = Template();
  mail.attachments = {{"/nonexistent/nuv/lettre.txt", true, false}};
  FakeServer server;
  MailingRun run(mail, server.Sender());
  run.SetRows("Email", {Row("a@example.net", "A")});
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  EXPECT_EQ(run.NotSent(), 1);
  EXPECT_TRUE(server.received.empty());
}

TEST(MailingRunTest, PauseActsAfterTheRowAndStopBeforeTheNext) {
  FakeServer server;
  MailingRun run(Template(), server.Sender());
  std::vector<RunRow> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(Row("r" + std::to_string(i) + "@example.net", "N"));
  run.SetRows("Email", rows);
  run.SetGroupSize(3);
  run.RequestPause();
  EXPECT_EQ(run.SendGroup(), RunEnd::Paused);
  EXPECT_EQ(run.Processed(), 1u);
  run.Resume();
  EXPECT_EQ(run.SendGroup(), RunEnd::None);  // the next row starts a new group
  EXPECT_EQ(run.Processed(), 4u);
  run.RequestStop();
  EXPECT_EQ(run.SendGroup(), RunEnd::Stopped);
  EXPECT_EQ(run.Processed(), 4u);
  EXPECT_EQ(server.received.size(), 4u);
}

}  // namespace

namespace {

std::string TodayDayMonth() {
  std::time_t t = std::time(nullptr);
  std::tm l{};
  localtime_r(&t, &l);
  char b[32];
  std::snprintf(b, sizeof b, "%02d%02d", l.tm_mday, l.tm_mon + 1);
  return b;
}

TEST(MailingRunTest, BadRowsAndFailedTrackingGoToTheBadMailLogAndThePositionFileFollowsTheRun) {
  struct Case {
    const char* locale;
    const char* position;
    const char* log;
    const char* badRow;
    const char* tracking;
  } cases[] = {
      {"fr_FR.UTF-8", "Position courante dans la base : ",
       "Adresse vide ou incorrecte : \r\n"
       "Adresse vide ou incorrecte : ab.example.net\r\n"
       "Mise \xC3\xA0 jour de la base impossible. read-only database / Ligne dans la base : 4\r\n",
       "ab.example.net: Adresse email vide ou non valide",
       "d@example.net : suivi non \xC3\xA9" "crit : read-only database"},
      {"en_US.UTF-8", "Current position in database is : ",
       "Empty or incorrect address : \r\n"
       "Empty or incorrect address : ab.example.net\r\n"
       "Cannot updating database. read-only database / Line in database is : 4\r\n",
       "ab.example.net: Invalid or empty email address",
       "d@example.net: tracking not written: read-only database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    CTestLanguage language(c.locale);
    const RunFolder folder;
    const std::string& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    FakeServer server;
    MailingRun run(Template(), server.Sender());
    run.SetRows("Email", {Row("", "A"), Row("ab.example.net", "B"), Row("ok@example.net", "C"), Row("d@example.net", "D")});
    run.SetGroupSize(3);
    run.SetTraceFolder(dir);
    run.SetMarker([](size_t i, std::string& e) {
      if (i != 3) return true;
      e = "read-only database";
      return false;
    });
    std::string pos;
    EXPECT_EQ(run.SendGroup(), RunEnd::None);
    ASSERT_TRUE(platform::files::ReadFile(run.PositionFile(), pos));
    EXPECT_EQ(pos, c.position + std::string("3"));
    EXPECT_EQ(run.PositionFile(), dir + "/CurrentPos_" + TodayDayMonth() + ".log");
    EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
    ASSERT_TRUE(platform::files::ReadFile(run.PositionFile(), pos));
    EXPECT_EQ(pos, c.position + std::string("4"));
    std::string log;
    ASSERT_TRUE(platform::files::ReadFile(dir + "/BadMail" + TodayDayMonth() + ".log", log));
    EXPECT_EQ(log, c.log);
    const std::vector<std::string>& lines = run.Log();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.badRow), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.tracking), lines.end());
    EXPECT_EQ(run.Sent(), 2);  // a failed tracking update does not change the counts
  }
}

TEST(MailingRunTest, ASessionRefusalStopsTheRunBeforeTheRowAndARecipientRefusalLogsItsCause) {
  using platform::net::SmtpFailure;
  CTestLanguage language("en_US.UTF-8");
  struct Case {
    SmtpFailure failure;
    const char* error;
    bool stops;
    const char* logged;  // the table's sentence, the library's words after it in parentheses
  } cases[] = {
      {SmtpFailure::Connection, "Connection refused or lost: Couldn't connect", true,
       "Connection refused or lost (Couldn't connect)"},
      {SmtpFailure::Tls, "TLS refused: no STARTTLS", true, "TLS refused (no STARTTLS)"},
      {SmtpFailure::Login, "Log-in refused: 535", true, "Log-in refused (535)"},
      {SmtpFailure::Recipient, "Address refused by the server: RCPT failed: 550", false,
       "Address refused by the server (RCPT failed: 550)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const RunFolder folder;
    const std::string& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    int calls = 0;
    MailingRun run(Template(), [&](const SmtpMessage&) {
      ++calls;
      SmtpResult r;
      r.failure = c.failure;
      r.error = c.error;
      return r;
    });
    run.SetRows("Email", {Row("a@example.net", "A"), Row("b@example.net", "B")});
    run.SetGroupSize(5);
    run.SetTraceFolder(dir);
    std::vector<size_t> marked;
    run.SetMarker([&](size_t i, std::string&) { marked.push_back(i); return true; });
    RunEnd end = run.SendGroup();
    std::string log;
    ASSERT_TRUE(platform::files::ReadFile(run.BadMailPath(), log));
    EXPECT_TRUE(marked.empty());
    if (c.stops) {
      EXPECT_EQ(end, RunEnd::ConnectionFailed);
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(run.Processed(), 0u);
      EXPECT_EQ(run.NotSent(), 0);
      EXPECT_EQ(run.RefusedReason(), std::string(c.logged) + " (sending to a@example.net)");
      EXPECT_EQ(log, std::string(c.logged) + " (sending to a@example.net)\r\n");
      EXPECT_TRUE(run.StopRequested());
    } else {
      EXPECT_EQ(end, RunEnd::Finished);
      EXPECT_EQ(calls, 2);
      EXPECT_EQ(run.NotSent(), 2);
      EXPECT_TRUE(run.RefusedReason().empty());
      EXPECT_EQ(log, std::string(c.logged) + " : a@example.net\r\n" + c.logged + " : b@example.net\r\n");
    }
  }
}

// The position note follows the run at a clock's pace, not a row's: while a
// group is sent it is never more than a second behind the rows sent, and it
// is rewritten at most once a second; at a group's end, a pause and a stop it
// holds the exact count. The bad-mail log reaches the disk at each group's end.
TEST(MailingRunTest, ThePositionNoteKeepsASecondsPaceAndIsExactWhereverTheRunHalts) {
  CTestLanguage language("en_US.UTF-8");
  enum class Halt { group, pause, stop };
  struct Case {
    Halt halt;
    size_t haltAt;  // the call of the sender that asks for the pause or stop
    RunEnd end;
    size_t processed;
  } cases[] = {
      {Halt::group, 0, RunEnd::None, 20},
      {Halt::pause, 13, RunEnd::Paused, 14},
      {Halt::stop, 13, RunEnd::Stopped, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.halt));
    const RunFolder folder;
    ASSERT_FALSE(folder.path.empty());
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    const auto step = std::chrono::milliseconds(300);  // each mail takes 0.3 s
    std::vector<long> seen;  // the note as each send finds it
    std::vector<std::string> logSeen;
    size_t calls = 0;
    MailingRun* self = nullptr;
    auto note = [&] {
      std::string text;
      platform::files::ReadFile(self->PositionFile(), text);
      const size_t colon = text.rfind(' ');
      return colon == std::string::npos ? -1L : std::stol(text.substr(colon + 1));
    };
    MailingRun run(Template(), [&](const SmtpMessage&) {
      seen.push_back(note());
      std::string log;
      platform::files::ReadFile(self->BadMailPath(), log);
      logSeen.push_back(log);
      now += step;
      if (++calls == c.haltAt) {
        if (c.halt == Halt::pause) self->RequestPause();
        if (c.halt == Halt::stop) self->RequestStop();
      }
      SmtpResult r;
      r.ok = true;
      return r;
    });
    self = &run;
    std::vector<RunRow> rows{Row("", "empty")};  // logged in the first group
    for (int i = 0; i < 40; ++i) rows.push_back(Row("r" + std::to_string(i) + "@example.net", "N"));
    run.SetRows("Email", rows);
    run.SetGroupSize(20);
    run.SetTraceFolder(folder.path);
    run.SetClock([&] { return now; });
    EXPECT_EQ(run.SendGroup(), c.end);
    EXPECT_EQ(note(), static_cast<long>(run.Processed()));
    EXPECT_EQ(run.Processed(), c.processed);
    // row 0 had no address; send k went out after 1 + k rows were done
    long writes = 0, last = -1;
    for (size_t k = 0; k < seen.size(); ++k) {
      const long done = static_cast<long>(k) + 1;
      EXPECT_GE(seen[k], 0) << k;
      EXPECT_LE(done - seen[k], 4) << "send " << k << " found the note more than a second behind";
      if (seen[k] != last) ++writes;
      last = seen[k];
    }
    // 0.3 s a mail: one rewrite each 4 mails at most, beside the first note
    EXPECT_LE(writes, static_cast<long>(seen.size()) / 3 + 2) << writes << " rewrites for " << seen.size() << " mails";
    std::string log;
    ASSERT_TRUE(platform::files::ReadFile(run.BadMailPath(), log));
    EXPECT_EQ(log, LoadResString(195) + "\r\n");
    if (c.halt == Halt::group) {
      EXPECT_EQ(run.SendGroup(), RunEnd::None);
      EXPECT_EQ(note(), 40);
      EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
      EXPECT_EQ(note(), 41);
      ASSERT_GT(logSeen.size(), 20u);
      EXPECT_EQ(logSeen[20], LoadResString(195) + "\r\n") << "the first group's log is on disk before the second";
    }
  }
}

TEST(MailingRunTest, ClosingKeepsAStoppedRunsPositionFileOnlyAndTheEndRemovesTheWorkFolder) {
  for (bool stop : {false, true}) {
    const RunFolder folder;
    const std::string& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    std::string dyn = dir + "/dyn.txt";
    ASSERT_TRUE(platform::files::WriteFileAtomic(dyn, "Hello [Name]"));
    RunMail mail = Template();
    mail.attachments.push_back({dyn, true, false});
    FakeServer server;
    MailingRun run(mail, server.Sender());
    run.SetRows("Email", {Row("a@example.net", "A"), Row("b@example.net", "B")});
    run.SetGroupSize(1);
    run.SetTraceFolder(dir);
    run.SetWorkFolder(dir + "/work");
    EXPECT_EQ(run.SendGroup(), RunEnd::None);
    EXPECT_TRUE(platform::files::FileExists(dir + "/work/dyn.txt"));
    if (stop) {
      run.RequestStop();
      EXPECT_EQ(run.SendGroup(), RunEnd::Stopped);
    } else {
      EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
    }
    run.RemoveWorkFolder();
    EXPECT_FALSE(platform::files::FolderExists(dir + "/work")) << stop;
    ASSERT_TRUE(platform::files::FileExists(run.PositionFile()));
    run.ClosePositionFile();
    EXPECT_EQ(platform::files::FileExists(run.PositionFile()), stop);
  }
}

}  // namespace
