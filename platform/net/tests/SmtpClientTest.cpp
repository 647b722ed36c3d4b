// The SMTP client against a loopback server (aiosmtpd), what arrives read by
// Python's email package.
#include "platform/net/SmtpClient.h"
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
#include <thread>

using namespace platform::net;
namespace fs = std::filesystem;

namespace {

// Stores each message as mail-N.eml with its envelope recipients in mail-N.rcpt;
// refuses recipients starting with "refused"; with a log-in, only nuv/s3cret passes.
const char* kServer = R"PY(
import asyncio, os, sys, warnings
warnings.simplefilter('ignore')
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
out, need_auth = sys.argv[1], sys.argv[2] == '1'
count = [0]
class Handler:
    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.startswith('refused'):
            return '550 5.1.1 no such user'
        envelope.rcpt_tos.append(address)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        count[0] += 1
        base = os.path.join(out, 'mail-%d' % count[0])
        with open(base + '.rcpt', 'w') as f:
            f.write('\n'.join(envelope.rcpt_tos))
        with open(base + '.tmp', 'wb') as f:
            f.write(envelope.original_content)
        os.rename(base + '.tmp', base + '.eml')
        return '250 Message accepted'
def auth(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == b'nuv' and data.password == b's3cret'
    return AuthResult(success=ok, handled=False)
async def main():
    loop = asyncio.get_running_loop()
    kw = dict(authenticator=auth, auth_required=True, auth_require_tls=False) if need_auth else {}
    srv = await loop.create_server(lambda: SMTP(Handler(), **kw), '127.0.0.1', 0)
    port = srv.sockets[0].getsockname()[1]
    with open(os.path.join(out, 'port.tmp'), 'w') as f:
        f.write(str(port))
    os.rename(os.path.join(out, 'port.tmp'), os.path.join(out, 'port'))
    await asyncio.Event().wait()
asyncio.run(main())
)PY";

// The fields Python's parser finds, one "key=hex(UTF-8)" per line.
const char* kReader = R"PY(
import sys, email, email.utils
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)
out = {
  'from_name': m['From'].addresses[0].display_name,
  'from_addr': m['From'].addresses[0].addr_spec,
  'to': ','.join(a.addr_spec for a in m['To'].addresses),
  'reply': m['Reply-To'].addresses[0].addr_spec if m['Reply-To'] else '',
  'subject': str(m['Subject']),
  'priority': m['X-Priority'] or '',
  'receipt': email.utils.parseaddr(str(m['Disposition-Notification-To']))[1] if m['Disposition-Notification-To'] else '',
  'body': m.get_body(('html', 'plain')).get_content(),
  'body_type': m.get_body(('html', 'plain')).get_content_type(),
  'defects': str(sum(len(p.defects) for p in m.walk())),
}
atts = list(m.iter_attachments())
out['attachments'] = str(len(atts))
for i, a in enumerate(atts):
  out['att%d_name' % i] = a.get_filename()
  out['att%d_data' % i] = a.get_payload(decode=True).hex()
for k, v in out.items():
  print(k + '=' + v.encode('utf-8').hex())
)PY";

std::string FromHexText(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return s;
}

// The Debian package lands in the system Python, which may not be the first on PATH.
std::string PythonWithAiosmtpd() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import aiosmtpd' >/dev/null 2>&1").c_str()) == 0) return p;
  return "";
}

class LoopbackSmtp : public ::testing::Test {
 protected:
  void Start(bool needAuth) {
    python_ = PythonWithAiosmtpd();
    if (python_.empty()) GTEST_SKIP() << "python3-aiosmtpd is missing";
    char tmpl[] = "/tmp/nuv_smtp_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::string err;
    ASSERT_TRUE(platform::files::WriteFileAtomic(dir_ + "/server.py", kServer, &err)) << err;
    ASSERT_TRUE(platform::files::WriteFileAtomic(dir_ + "/read.py", kReader, &err)) << err;
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::execlp(python_.c_str(), python_.c_str(), (dir_ + "/server.py").c_str(), dir_.c_str(),
               needAuth ? "1" : "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait for the port file, bounded; a dead server ends the wait at once.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir_ + "/port")) {
      int status;
      ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "the SMTP server ended early";
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the SMTP server did not start";
      std::this_thread::yield();
    }
    std::ifstream(dir_ + "/port") >> server_.port;
    server_.host = "127.0.0.1";
    server_.timeoutSeconds = 10;
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::map<std::string, std::string> Read(int n) {
    std::map<std::string, std::string> fields;
    std::string cmd = python_ + " '" + dir_ + "/read.py' '" + dir_ + "/mail-" + std::to_string(n) + ".eml'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return fields;
    char buf[65536];
    while (std::fgets(buf, sizeof buf, p)) {
      std::string line(buf);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      size_t eq = line.find('=');
      if (eq != std::string::npos) fields[line.substr(0, eq)] = FromHexText(line.substr(eq + 1));
    }
    ::pclose(p);
    return fields;
  }
  int Received() {
    int n = 0;
    while (fs::exists(dir_ + "/mail-" + std::to_string(n + 1) + ".eml")) ++n;
    return n;
  }
  std::string python_, dir_;
  pid_t pid_ = -1;
  SmtpServer server_;
};

SmtpMessage Sample() {
  SmtpMessage m;
  m.fromName = "Agence Étoile";
  m.fromAddress = "etudes@example.org";
  m.replyTo = "reponses@example.org";
  m.to = {"claire@example.net"};
  m.subject = "Votre avis compte : enquête n°12";
  m.body = "Bonjour Claire,\nmerci de répondre.\n.\nUne ligne avec un point seul au-dessus.";
  m.priority = 1;
  m.readReceipt = true;
  std::string binary;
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
  ASSERT_EQ(Received(), 1);
  auto f = Read(1);
  EXPECT_EQ(f["from_name"], m.fromName);
  EXPECT_EQ(f["from_addr"], m.fromAddress);
  EXPECT_EQ(f["to"], "claire@example.net");
  EXPECT_EQ(f["reply"], m.replyTo);
  EXPECT_EQ(f["subject"], m.subject);
  EXPECT_EQ(f["priority"], "1");
  EXPECT_EQ(f["receipt"], m.fromAddress);
  EXPECT_EQ(f["body_type"], "text/plain");
  std::string body = f["body"];
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  EXPECT_EQ(body, m.body);
  EXPECT_EQ(f["defects"], "0");
  ASSERT_EQ(f["attachments"], "2");
  for (int i = 0; i < 2; ++i) {
    std::string hex;
    char b[3];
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
    auto f = Read(++n);
    EXPECT_EQ(f["body_type"], c.html ? "text/html" : "text/plain") << c.body;
    EXPECT_EQ(f["body"].substr(0, c.body.size()), c.body);
    EXPECT_EQ(f["receipt"], "");
  }
}

TEST_F(LoopbackSmtp, ARefusedRecipientFailsWithTheServersCode) {
  Start(false);
  if (IsSkipped()) return;
  SmtpMessage m = Sample();
  m.to = {"refused@example.net"};
  SmtpResult r = SendMail(server_, m);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.serverCode, 550);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(Received(), 0);
}

TEST_F(LoopbackSmtp, TheLogInIsUsedWhenUserAndPasswordAreBothSet) {
  Start(true);
  if (IsSkipped()) return;
  SmtpMessage m = Sample();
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
  server_.requireTls = true;
  SmtpResult r = SendMail(server_, Sample());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Received(), 0);
}

TEST(SmtpMessageTest, HeaderValuesThatWouldBreakTheMessageAreRefused) {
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
    EXPECT_FALSE(SendMail(s, m).ok) << c.what;
  }
}

TEST(SmtpMessageTest, AQuoteInTheSenderNameStaysInsideTheName) {
  SmtpMessage m = Sample();
  m.fromName = "Evil\" <x@y.org>";
  std::string out, err;
  ASSERT_TRUE(BuildMimeMessage(m, out, err)) << err;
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
