// A mailing of seven rows in groups of three through the SMTP client to a
// loopback server, with a refused recipient and a bad row.
#include "mailer/sending/EmlWriter.h"
#include "mailer/sending/MailingRun.h"
#include "platform/net/SmtpClient.h"
#include "platform/net/tests/LoopbackSmtp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace postrel;

namespace {

class MailingLoopback : public nuvsmtp::LoopbackSmtp {
 protected:
  // The display name of the n-th message's sender as RFC 2047 reads it: the
  // space between two encoded words is not part of the text (the parser's
  // address objects keep it).
  std::string SenderName(int n) {
    static const char* kName = R"PY(
import sys, email, email.policy
from email.header import decode_header, make_header
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.compat32)
raw = m['From'].replace('\r\n', '').replace('\n', '')
text = str(make_header(decode_header(raw)))
name = text[:text.rindex(' <')]
if name.startswith('"'):
  name = name[1:-1].replace('\\"', '"').replace('\\\\', '\\')
sys.stdout.write(name.encode('utf-8').hex())
)PY";
    std::string error;
    platform::files::WriteFileAtomic(dir_ + "/name.py", kName, &error);
    FILE* p = ::popen(("'" + python_ + "' '" + dir_ + "/name.py' '" + dir_ + "/mail-" + std::to_string(n) + ".eml'").c_str(), "r");
    std::string out;
    char buf[8192];
    for (size_t k; p && (k = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, k);
    if (p) ::pclose(p);
    return nuvsmtp::FromHexText(out);
  }
};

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

std::string HexOf(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string h;
  for (unsigned char c : s) {
    h += d[c >> 4];
    h += d[c & 15];
  }
  return h;
}

TEST_F(MailingLoopback, ThePlainFieldAndDynamicAttachmentsArriveAsEachRowHasThem) {
  Start(false);
  if (IsSkipped()) return;
  const std::string plain = dir_ + "/tarif.bin", dynamic = dir_ + "/lettre.txt";
  const std::string bytes("\x00\xff\r\nPDF", 7);
  ASSERT_TRUE(platform::files::WriteFileAtomic(plain, bytes));
  ASSERT_TRUE(platform::files::WriteFileAtomic(dynamic, "\r\nCher [Name],\r\nvotre code [Code]\r\n"));
  std::vector<std::string> own;
  for (const char* n : {"Anne", "Bob"}) {
    own.push_back(dir_ + "/own-" + n + ".txt");
    ASSERT_TRUE(platform::files::WriteFileAtomic(own.back(), std::string("pour ") + n));
  }
  RunMail mail;
  mail.fromAddress = "etudes@example.org";
  mail.subject = "Pièces";
  mail.body = "Bonjour";
  mail.receipt = true;
  mail.priorityIndex = 0;
  mail.attachments = {{plain, false, false}, {"[File]", false, true}, {dynamic, true, false}};
  std::vector<RunRow> rows = {
      {{"Email", std::string("anne@example.net")}, {"Name", std::string("Anne")}, {"Code", std::string("A1")},
       {"File", own[0]}},
      {{"Email", std::string("bob@example.net")}, {"Name", std::string("Bob")}, {"Code", std::nullopt},
       {"File", own[1]}}};
  platform::net::SmtpServer server = server_;
  MailingRun run(mail, [server](const platform::net::SmtpMessage& m) { return platform::net::SendMail(server, m); });
  run.SetRows("Email", rows);
  run.SetGroupSize(5);
  run.SetWorkFolder(dir_ + "/work");
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  ASSERT_EQ(Received(), 2);
  const char* names[] = {"Anne", "Bob"};
  const char* codes[] = {"A1", "[Code]"};  // a Null value leaves the tag
  for (int n = 1; n <= 2; ++n) {
    auto f = Read(n);
    EXPECT_EQ(f["defects"], "0");
    EXPECT_EQ(f["priority"], "1");
    EXPECT_EQ(f["receipt"], "etudes@example.org");
    ASSERT_EQ(f["attachments"], "3") << n;
    EXPECT_EQ(f["att0_name"], "tarif.bin");
    EXPECT_EQ(f["att0_data"], HexOf(bytes));
    EXPECT_EQ(f["att1_name"], std::string("own-") + names[n - 1] + ".txt");
    EXPECT_EQ(f["att1_data"], HexOf(std::string("pour ") + names[n - 1]));
    EXPECT_EQ(f["att2_name"], "lettre.txt");
    EXPECT_EQ(f["att2_data"],
              HexOf(std::string("\r\nCher ") + names[n - 1] + ",\r\nvotre code " + codes[n - 1] + "\r\n"));
  }
  // a test send leaves the field attachment out and merges nothing
  MailingRun test(mail, [server](const platform::net::SmtpMessage& m) { return platform::net::SendMail(server, m); });
  EXPECT_EQ(test.SendTest("tester@example.net"), RunEnd::Finished);
  auto t = Read(3);
  ASSERT_EQ(t["attachments"], "2");
  EXPECT_EQ(t["att1_name"], "lettre.txt");
  EXPECT_EQ(t["att1_data"], HexOf("\r\nCher [Name],\r\nvotre code [Code]\r\n"));
}

// No merged value or body line changes the message's structure: a field
// holding boundary lines and a 5,000-character line arrive as one body part
// beside the attachment, every line within 998 octets.
TEST_F(MailingLoopback, AFieldHoldingBoundaryLinesAndAVeryLongLineLeaveThePartsAsSent) {
  Start(false);
  if (IsSkipped()) return;
  const std::string file = dir_ + "/tarif.bin";
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, "tarif"));
  RunMail mail;
  mail.fromAddress = "etudes@example.org";
  mail.subject = "Structure";
  mail.body = "Bonjour\n[Name]\n" + std::string(5000, 'x') + "\n--[Code]\nfin";
  mail.attachments = {{file, false, false}};
  const std::string fake =
      "--=_nuv_part_7f3a9c\nContent-Type: text/plain\n\nhidden part\n--=_nuv_part_7f3a9c--\n"
      "------_=_NextPart_000_00000000.00000000";
  std::vector<RunRow> rows = {{{"Email", std::string("anne@example.net")}, {"Name", fake},
                               {"Code", std::string("=_nuv_part_7f3a9c--")}}};
  platform::net::SmtpServer server = server_;
  MailingRun run(mail, [server](const platform::net::SmtpMessage& m) { return platform::net::SendMail(server, m); });
  run.SetRows("Email", rows);
  run.SetWorkFolder(dir_ + "/work");
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  ASSERT_EQ(Received(), 1);
  auto f = Read(1);
  EXPECT_EQ(f["defects"], "0");
  EXPECT_EQ(f["attachments"], "1");
  EXPECT_EQ(f["att0_data"], HexOf("tarif"));
  std::string body = f["body"];
  std::string want = "Bonjour\n" + fake + "\n" + std::string(5000, 'x') + "\n--=_nuv_part_7f3a9c--\nfin";
  EXPECT_EQ(body.size(), want.size());
  EXPECT_TRUE(body.rfind(want, 0) == 0) << body.substr(0, 200);
  std::string raw;
  ASSERT_TRUE(platform::files::ReadFile(dir_ + "/mail-1.eml", raw));
  for (size_t p = 0, e; (e = raw.find('\n', p)) != std::string::npos; p = e + 1) ASSERT_LE(e - p, 1000u);
}

// Merged subjects and sender names of every shape, over SMTP and in a saved
// .eml: the reader gets each text back exactly, every header line folded to
// 78 characters at a space and none over 998, the body with a NUL as sent.
TEST_F(MailingLoopback, EveryMergedSubjectAndSenderNameComesBackExactlyOnShortHeaderLines) {
  Start(false);
  if (IsSkipped()) return;
  std::string words;
  while (words.size() < 1500) words += "Questionnaire " + std::to_string(words.size()) + " sur la satisfaction, ";
  words.resize(1500);
  while (words.back() == ' ') words.back() = 'x';
  std::string accents;
  while (accents.size() < 600) accents += "éàçÔü";  // 300 accented characters
  const std::string texts[] = {
      words,
      std::string(1500, 'z'),
      accents,
      "=?utf-8?B?UGF5ZXo=?= now",
      "Payez =?iso-8859-1?Q?maintenant?=",
      "Avant\tapres",
      "Avant \x01 apres",
      std::string("Avant\0apres", 11),
  };
  std::vector<RunRow> rows;
  for (size_t i = 0; i < std::size(texts); ++i)
    rows.push_back({{"Email", "r" + std::to_string(i) + "@example.net"}, {"Text", texts[i]}});
  RunMail mail;
  mail.fromAddress = "etudes@example.org";
  mail.fromName = "[Text]";
  mail.subject = "[Text]";
  mail.body = std::string("Bonjour\0fin\n", 12);
  platform::net::SmtpServer server = server_;
  MailingRun run(mail, [server](const platform::net::SmtpMessage& m) { return platform::net::SendMail(server, m); });
  run.SetRows("Email", rows);
  run.SetGroupSize(100);
  EXPECT_EQ(run.SendGroup(), RunEnd::Finished);
  EXPECT_EQ(run.Sent(), static_cast<int>(std::size(texts)));
  ASSERT_EQ(Received(), static_cast<int>(std::size(texts)));
  for (size_t i = 0; i < std::size(texts); ++i) {
    SEmlMail eml;
    eml.senderName = texts[i];
    eml.senderAddress = "etudes@example.org";
    eml.recipient = "r@example.net";
    eml.subject = texts[i];
    eml.body = mail.body;
    std::string error;
    const int saved = 100 + static_cast<int>(i);
    ASSERT_TRUE(WriteEmlFile(dir_ + "/mail-" + std::to_string(saved) + ".eml", eml, error)) << error;
    for (int n : {static_cast<int>(i) + 1, saved}) {
      auto f = Read(n);
      EXPECT_EQ(f["defects"], "0") << i << " " << n;
      EXPECT_EQ(f["subject"], texts[i]) << i << " " << n;
      EXPECT_EQ(SenderName(n), texts[i]) << i << " " << n;
      EXPECT_EQ(f["body"].substr(0, 11), mail.body.substr(0, 11)) << i << " " << n;
      EXPECT_LE(LongestLine(n), 998u) << i << " " << n;
      std::string raw;
      ASSERT_TRUE(platform::files::ReadFile(dir_ + "/mail-" + std::to_string(n) + ".eml", raw));
      const std::string head = raw.substr(0, raw.find("\r\n\r\n"));
      for (size_t p = 0, e = 0; e != std::string::npos; p = e + 2) {
        e = head.find("\r\n", p);
        const std::string line = head.substr(p, e == std::string::npos ? std::string::npos : e - p);
        EXPECT_LE(line.size(), 78u) << i << " " << n << ": " << line;
      }
    }
  }
}

}  // namespace
