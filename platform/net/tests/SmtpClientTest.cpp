// The SMTP client against a loopback server (aiosmtpd), what arrives read by
// Python's email package.
#include "platform/net/SmtpClient.h"
#include "platform/net/tests/LoopbackSmtp.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using namespace platform::net;
using nuvsmtp::LoopbackSmtp;

namespace {
// A message that is hard to carry: accented text in the name, subject, body and a file name, plus
// binary content. Tests change single fields of it and compare the rest with what arrives.
SmtpMessage Sample() {
  SmtpMessage m;
  m.fromName = "Agence Étoile";
  m.fromAddress = "etudes@example.org";
  m.replyTo = "reponses@example.org";
  m.to = {"claire@example.net"};
  m.subject = "Votre avis compte : enquête n°12";
  // The line with a single dot would end the mail early in SMTP if the client did not protect it.
  m.body = "Bonjour Claire,\nmerci de répondre.\n.\nUne ligne avec un point seul au-dessus.";
  m.priority = 1;
  m.readReceipt = true;
  std::string binary;
  // 7 and 256 share no factor, so i * 7 % 256 runs through all 256 byte values before it repeats.
  // The 1000 bytes hold each value at least three times, zero, CR and LF among them.
  for (int i = 0; i < 1000; ++i) binary += static_cast<char>(i * 7 % 256);
  m.attachments = {{"questionnaire.pdf", binary, "application/pdf"}, {"liste été.txt", "a;b\r\nc", "text/plain"}};
  return m;
}

TEST_F(LoopbackSmtp, AMailArrivesWithEveryHeaderBodyAndAttachment) {
  Start(false);
  if (IsSkipped()) return;
  SmtpMessage m = Sample();
  SmtpResult r = SendMail(server_, m);
  ASSERT_TRUE(r.ok) << r.error;
  // Asserted, since Read(1) has nothing to parse without the mail.
  ASSERT_EQ(Received(), 1);
  auto f = Read(1);
  EXPECT_EQ(f["from_name"], m.fromName);
  EXPECT_EQ(f["from_addr"], m.fromAddress);
  EXPECT_EQ(f["to"], "claire@example.net");
  EXPECT_EQ(f["reply"], m.replyTo);
  EXPECT_EQ(f["subject"], m.subject);
  EXPECT_EQ(f["priority"], "1");
  // The receipt is asked for at the sender's address, although the sample also has a different
  // reply address.
  EXPECT_EQ(f["receipt"], m.fromAddress);
  EXPECT_EQ(f["body_type"], "text/plain");
  // The parser may return the body with a line break at its end. The sample body has none there,
  // so cutting them off leaves the comparison exact up to the last character.
  std::string body = f["body"];
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  EXPECT_EQ(body, m.body);
  // Python's parser counts what it finds malformed in each part of the message; 0 means it
  // accepted the structure as it stands.
  EXPECT_EQ(f["defects"], "0");
  ASSERT_EQ(f["attachments"], "2");
  for (int i = 0; i < 2; ++i) {
    std::string hex;
    char b[3];
    // The unsigned char matters: a negative char would be widened to an int and print as
    // "ffffffe9" instead of "e9". Two digits and the closing zero fill b.
    for (unsigned char c : m.attachments[i].content) {
      std::snprintf(b, sizeof b, "%02x", c);
      hex += b;
    }
    EXPECT_EQ(f["att" + std::to_string(i) + "_name"], m.attachments[i].name);
    EXPECT_EQ(f["att" + std::to_string(i) + "_data"], hex);
  }
}

TEST_F(LoopbackSmtp, HtmlAndPlainAsciiBodiesKeepTheirType) {
  Start(false);
  if (IsSkipped()) return;
  // HTML and plain text, with ASCII and with accented letters written as UTF-8 bytes, so the
  // result does not hang on the encoding of the source file.
  struct Case { bool html; std::string body; } cases[] = {
      {true, "<p>Hello</p>"}, {false, "plain ascii"}, {true, "<p>d\xC3\xA9j\xC3\xA0</p>"}};
  int n = 0;
  for (const auto& c : cases) {
    SmtpMessage m;
    m.fromAddress = "a@example.org";
    m.to = {"b@example.org"};
    m.subject = "s";
    m.body = c.body;
    m.html = c.html;
    ASSERT_TRUE(SendMail(server_, m).ok);
    // One server takes the mails of all cases, so the counter follows its numbering: case one is
    // mail-1, case two mail-2.
    auto f = Read(++n);
    EXPECT_EQ(f["body_type"], c.html ? "text/html" : "text/plain") << c.body;
    // Only the front is compared, because the parsed body can end with a line break that c.body
    // lacks.
    EXPECT_EQ(f["body"].substr(0, c.body.size()), c.body);
    EXPECT_EQ(f["receipt"], "");
  }
}

TEST_F(LoopbackSmtp, ARefusedRecipientFailsWithTheServersCode) {
  Start(false);
  if (IsSkipped()) return;
  SmtpMessage m = Sample();
  // The server answers 550 to any recipient that starts with "refused". It is the only recipient
  // here, so no message text is taken and no mail file appears.
  m.to = {"refused@example.net"};
  SmtpResult r = SendMail(server_, m);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.serverCode, 550);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(Received(), 0);
}

TEST_F(LoopbackSmtp, ASessionSendsItsMailsOverOneConnectionARefusalIncluded) {
  // Two rounds, without and with a log-in, each against a server of its own.
  for (bool auth : {false, true}) {
    Start(auth);
    if (IsSkipped()) return;
    if (auth) {
      server_.user = "nuv";
      server_.password = "s3cret";
      // Must equal server_.host as text; otherwise the client declines to log in without TLS.
      server_.plainLoginHost = "127.0.0.1";
    }
    platform::net::CSmtpSession session(server_);
    long connections = 0;
    for (int i = 0; i < 5; ++i) {
      SmtpMessage m = Sample();
      // The third of five mails is refused, so the session has to go on after a failure in the
      // middle.
      m.to = {i == 2 ? "refused@example.net" : "r" + std::to_string(i) + "@example.net"};
      SmtpResult r = session.Send(m);
      EXPECT_EQ(r.ok, i != 2) << i << ": " << r.error;
      // Adds up how many connections each Send had to open; one session that keeps its connection
      // would give 1 in total.
      connections += r.newConnections;
    }
    session.Close();
    EXPECT_EQ(Received(), 4) << auth;
    EXPECT_LE(connections, 2) << auth;  // a refusal may cost the connection, nothing more
    // Mails 0, 1, 3 and 4 are accepted, so the fourth file is the one addressed to r4.
    EXPECT_EQ(Read(4)["to"], "r4@example.net");
    // Ended by hand so that the next round starts with an empty directory and counts from mail-1
    // again. Resetting pid_ and dir_ then keeps the framework's own TearDown from signalling a
    // process that is already gone.
    TearDown();
    pid_ = -1;
    dir_.clear();
  }
}

TEST_F(LoopbackSmtp, TheLogInIsUsedWhenUserAndPasswordAreBothSet) {
  Start(true);
  if (IsSkipped()) return;
  server_.plainLoginHost = "127.0.0.1";
  SmtpMessage m = Sample();
  // The server demands a log-in, so a client that sends none is refused as well. That covers the
  // first two cases, and only the last one gets a mail through.
  struct Case { std::string user, password; bool ok; } cases[] = {
      {"", "", false}, {"nuv", "", false}, {"nuv", "wrong", false}, {"nuv", "s3cret", true}};
  for (const auto& c : cases) {
    server_.user = c.user;
    server_.password = c.password;
    SmtpResult r = SendMail(server_, m);
    EXPECT_EQ(r.ok, c.ok) << c.user << "/" << c.password << ": " << r.error;
    // the password never shows in an error
    if (!c.password.empty()) {
      EXPECT_EQ(r.error.find(c.password), std::string::npos);
    }
  }
  EXPECT_EQ(Received(), 1);
}

TEST_F(LoopbackSmtp, RequiredTlsFailsAgainstAServerWithoutIt) {
  Start(false);
  if (IsSkipped()) return;
  // This server runs without a TLS context and so offers no STARTTLS. The client has to give up
  // instead of going on in clear.
  server_.requireTls = true;
  SmtpResult r = SendMail(server_, Sample());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Received(), 0);
}

// Byte strings a password could cross the wire as: plain, AUTH LOGIN, AUTH PLAIN.
bool HoldsPassword(const std::string& wire) {
  // These forms belong to the log-in that kServer accepts. If that log-in changes, change them
  // too, or the searches below find nothing and prove nothing.
  for (const char* p : {"s3cret", "czNjcmV0", "AG51dgBzM2NyZXQ="})
    if (wire.find(p) != std::string::npos) return true;
  return false;
}

TEST_F(LoopbackSmtp, ALogInIsNeverSentInClearUnlessToTheAllowedPrivateHost) {
  Start(true);
  if (IsSkipped()) return;
  server_.user = "nuv";
  server_.password = "s3cret";
  // No plainLoginHost is set yet, and the server offers no TLS. The client must stop before the
  // log-in, which auth-tried and wire.log confirm from the server's side.
  SmtpResult r = SendMail(server_, Sample());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, SmtpFailure::Tls) << r.error;
  EXPECT_NE(r.error.find("TLS"), std::string::npos) << r.error;
  EXPECT_FALSE(LogInTried());
  EXPECT_FALSE(HoldsPassword(Wire()));
  EXPECT_EQ(Received(), 0);
  // another name for the same host is not the allowed host
  server_.plainLoginHost = "localhost";
  EXPECT_EQ(SendMail(server_, Sample()).failure, SmtpFailure::Tls);
  // The log still holds the first attempt's bytes, so this check covers both refusals. After the
  // next, permitted send the password is on the wire, which is why the check is not repeated
  // there.
  EXPECT_FALSE(HoldsPassword(Wire()));
  server_.plainLoginHost = "127.0.0.1";
  r = SendMail(server_, Sample());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(LogInTried());
  EXPECT_EQ(Received(), 1);
}

TEST_F(LoopbackSmtp, TheLogInPassesAfterStartTlsWithTheTestsCertificate) {
  Start(true, true);
  if (IsSkipped()) return;
  server_.user = "nuv";
  server_.password = "s3cret";
  SmtpResult r = SendMail(server_, Sample());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Received(), 1);
  EXPECT_TRUE(LogInTried());
  EXPECT_FALSE(HoldsPassword(Wire()));
  // Shows that the log did record the start of the session, so the password's absence above is not
  // due to an empty log.
  EXPECT_NE(Wire().find("STARTTLS"), std::string::npos);
  // without the test's CA the certificate is not trusted: refused before the log-in
  server_.caFile.clear();
  r = SendMail(server_, Sample());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, SmtpFailure::Tls) << r.error;
  // Still the one mail from the first send.
  EXPECT_EQ(Received(), 1);
}

TEST_F(LoopbackSmtp, EachFailureNamesItsCause) {
  Start(true);
  if (IsSkipped()) return;
  server_.plainLoginHost = "127.0.0.1";
  server_.user = "nuv";
  server_.password = "wrong";
  SmtpResult r = SendMail(server_, Sample());
  EXPECT_EQ(r.failure, SmtpFailure::Login) << r.error;
  EXPECT_NE(r.error.find("Log-in refused"), std::string::npos) << r.error;
  // The log-in has to succeed from here on, or its failure would come before the recipient is ever
  // named.
  server_.password = "s3cret";
  SmtpMessage m = Sample();
  m.to = {"refused@example.net"};
  r = SendMail(server_, m);
  EXPECT_EQ(r.failure, SmtpFailure::Recipient) << r.error;
  EXPECT_NE(r.error.find("Address refused by the server"), std::string::npos) << r.error;
  // Nothing is expected to listen on port 1, so the system refuses the connection at once.
  server_.port = 1;
  r = SendMail(server_, Sample());
  EXPECT_EQ(r.failure, SmtpFailure::Connection) << r.error;
  EXPECT_NE(r.error.find("Connection refused"), std::string::npos) << r.error;
}

TEST_F(LoopbackSmtp, EveryMessageHasAUniqueIdADateAndShortEncodedWords) {
  Start(false);
  if (IsSkipped()) return;
  SmtpMessage m = Sample();
  m.subject.clear();
  // Twelve pieces with accents make a subject far too long for one encoded word, so it has to be
  // split, and the parser has to join it again without loss.
  for (int i = 0; i < 12; ++i) m.subject += "Enquête été n°" + std::to_string(i) + " ";
  m.fromName = "Agence Étoile des études";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(SendMail(server_, m).ok);
  std::set<std::string> ids;
  for (int i = 1; i <= 3; ++i) {
    auto f = Read(i);
    EXPECT_EQ(f["defects"], "0");
    EXPECT_EQ(f["subject"], m.subject);
    EXPECT_EQ(f["from_name"], m.fromName);
    EXPECT_FALSE(f["date"].empty());
    const std::string id = f["message_id"];
    EXPECT_EQ(id.substr(id.size() - std::string("@example.org>").size()), "@example.org>") << id;
    ids.insert(id);
    std::string raw;
    platform::files::ReadFile(dir_ + "/mail-" + std::to_string(i) + ".eml", raw);
    int words = 0;
    // Walks through the raw file from one encoded word to the next, as the parsed fields no longer
    // show where the words were cut.
    for (size_t p = raw.find("=?utf-8?"); p != std::string::npos; p = raw.find("=?utf-8?", p + 2), ++words) {
      // "=?utf-8?" takes 8 characters and the encoding letter with its "?" two more, so the
      // encoded text starts at p + 10. Searching earlier could stop too soon: "=?utf-8?Q?=C3"
      // already has a "?=" at p + 9.
      size_t e = raw.find("?=", p + 10);
      ASSERT_NE(e, std::string::npos);
      // RFC 2047 allows an encoded word 75 characters, delimiters included; e + 2 - p is that full
      // length.
      EXPECT_LE(e + 2 - p, 75u) << raw.substr(p, e + 2 - p);
    }
    EXPECT_GT(words, 4);
  }
  // A set drops duplicates, so three entries mean three different ids.
  EXPECT_EQ(ids.size(), 3u);
}

TEST(SmtpAddressRuleTest, OnlyTheAllowedHostWithAPrivateAddressMayLogInInClear) {
  // The cases sit on the edges of the ranges: 172.16 to 172.31 is private while 172.15 and 172.32
  // are not, and fe80 to febf is link-local while fec0 is outside. Host names count as not
  // private, "localhost" included.
  struct Case { const char* host; bool isPrivate; } cases[] = {
      {"127.0.0.1", true},       {"127.255.1.2", true},  {"10.0.0.5", true},         {"172.16.0.1", true},
      {"172.31.255.255", true},  {"172.15.0.1", false},  {"172.32.0.1", false},      {"192.168.1.10", true},
      {"192.169.0.1", false},    {"169.254.3.4", true},  {"8.8.8.8", false},         {"::1", true},
      {"[::1]", true},           {"fc00::1", true},      {"fd12:3456::9", true},     {"fe80::1", true},
      {"febf::1", true},         {"fec0::1", false},     {"2001:db8::1", false},     {"::ffff:192.168.0.1", true},
      {"::ffff:8.8.8.8", false}, {"localhost", false},   {"mail.example.org", false}, {"", false},
      {"127.0.0.1.evil.org", false}, {"0.0.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPrivateAddress(c.host), c.isPrivate) << c.host;
    SmtpServer s;
    s.host = c.host;
    // With both names equal, the kind of address alone decides. With an empty plainLoginHost the
    // answer is no for every host.
    s.plainLoginHost = c.host;
    EXPECT_EQ(PlainLoginAllowed(s), c.isPrivate) << c.host;
    s.plainLoginHost = "";
    EXPECT_FALSE(PlainLoginAllowed(s)) << c.host;
  }
  SmtpServer s;
  s.host = "10.1.2.3";
  // Both addresses are private, but they differ, and that is enough to refuse.
  s.plainLoginHost = "10.1.2.4";
  EXPECT_FALSE(PlainLoginAllowed(s));
}

TEST(SmtpMessageTest, HeaderValuesThatWouldBreakTheMessageAreRefused) {
  // Each case spoils one field of a sample that is otherwise accepted, so the refusal can only
  // come from that field. The lambdas capture nothing, which lets them convert to plain function
  // pointers.
  struct Case { const char* what; void (*spoil)(SmtpMessage&); } cases[] = {
      {"sender with line break", [](SmtpMessage& m) { m.fromAddress = "a@x.org\r\nBcc: v@y.org"; }},
      {"two senders", [](SmtpMessage& m) { m.fromAddress = "a@x.org,b@y.org"; }},
      {"sender without @", [](SmtpMessage& m) { m.fromAddress = "nobody"; }},
      {"reply with line break", [](SmtpMessage& m) { m.replyTo = "r@x.org\nX: y"; }},
      {"subject with line break", [](SmtpMessage& m) { m.subject = "Hi\r\nBcc: v@y.org"; }},
      {"name with line break", [](SmtpMessage& m) { m.fromName = "A\nB"; }},
      {"no recipient", [](SmtpMessage& m) { m.to.clear(); }},
      {"recipient with blank", [](SmtpMessage& m) { m.to = {"a b@x.org"}; }},
      {"attachment name with line break", [](SmtpMessage& m) { m.attachments[0].name = "a\r\nb"; }},
  };
  for (const auto& c : cases) {
    SmtpMessage m = Sample();
    c.spoil(m);
    std::string out, err;
    EXPECT_FALSE(BuildMimeMessage(m, out, err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
    SmtpServer s;
    s.host = "127.0.0.1";
    s.port = 1;  // never reached: the message is refused first
    // SendMail has to refuse the same message that BuildMimeMessage refused.
    EXPECT_FALSE(SendMail(s, m).ok) << c.what;
  }
}

TEST(SmtpMessageTest, AQuoteInTheSenderNameStaysInsideTheName) {
  SmtpMessage m = Sample();
  m.fromName = "Evil\" <x@y.org>";
  std::string out, err;
  ASSERT_TRUE(BuildMimeMessage(m, out, err)) << err;
  // The quote in the name comes out with a backslash before it, so the address inside the name
  // stays quoted text, and the one after it is the real sender.
  EXPECT_NE(out.find("From: \"Evil\\\" <x@y.org>\" <etudes@example.org>\r\n"), std::string::npos);
}

TEST(SmtpMessageTest, NoServerIsAClearError) {
  SmtpServer s;
  s.host = "127.0.0.1";
  s.port = 1;
  s.timeoutSeconds = 5;
  SmtpResult r = SendMail(s, Sample());
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
}

}  // namespace
