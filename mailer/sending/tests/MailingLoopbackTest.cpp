// A mailing of seven rows in groups of three through the SMTP client to a
// loopback server, with a refused recipient and a bad row.
#include "mailer/sending/MailingRun.h"
#include "platform/net/SmtpClient.h"
#include "platform/net/tests/LoopbackSmtp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace postrel;

namespace {

class MailingLoopback : public nuvsmtp::LoopbackSmtp {};

TEST_F(MailingLoopback, SevenRowsInGroupsOfThreeArriveMergedAndFailuresAreCountedOnce) {
  Start(false);
  if (IsSkipped()) return;
  RunMail mail;
  mail.fromAddress = "etudes@example.org";
  mail.fromName = "Etudes";
  mail.subject = "Enquête pour [Name]";
  mail.body = "Bonjour [Name] ([City])";
  mail.priorityIndex = 2;
  mail.receipt = false;
  std::vector<RunRow> rows;
  const char* names[] = {"Anne", "Bob", "Chloé", "Dan", "Eve", "Fred", "Gus"};
  for (int i = 0; i < 7; ++i)
    rows.push_back({{"Email", std::string(names[i]) + "@example.net"}, {"Name", names[i]}, {"City", "Lyon"}});
  rows[2][0].value = "refused@example.net";
  rows[5][1].value = "F\r\nBcc: x@evil.org";  // breaks the subject: a bad row
  platform::net::SmtpServer server = server_;
  MailingRun run(mail, [server](const platform::net::SmtpMessage& m) { return platform::net::SendMail(server, m); });
  run.SetRows("Email", rows);
  run.SetGroupSize(3);
  std::vector<size_t> marked;
  run.SetMarker([&](size_t i, std::string&) { marked.push_back(i); return true; });
  EXPECT_EQ(run.SendGroup(), RunEnd::None);
  EXPECT_EQ(run.SendGroup(), RunEnd::None);
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  EXPECT_EQ(run.Groups(), 3);
  EXPECT_EQ(run.Sent(), 5);
  EXPECT_EQ(run.NotSent(), 2);
  EXPECT_FALSE(run.NoRowFailed());
  EXPECT_EQ(marked, (std::vector<size_t>{0, 1, 3, 4, 6}));
  ASSERT_EQ(Received(), 5);
  const int sentRows[] = {0, 1, 3, 4, 6};
  for (int n = 1; n <= 5; ++n) {
    auto f = Read(n);
    std::string name = names[sentRows[n - 1]];
    EXPECT_EQ(f["to"], name + "@example.net");
    EXPECT_EQ(f["subject"], "Enquête pour " + name);
    EXPECT_EQ(f["body"].substr(0, 15 + name.size()), "Bonjour " + name + " (Lyon)");
    EXPECT_EQ(f["priority"], "5");
    EXPECT_EQ(f["receipt"], "");
    EXPECT_EQ(f["defects"], "0");
  }
}

}  // namespace
