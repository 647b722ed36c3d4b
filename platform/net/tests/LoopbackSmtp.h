// A loopback SMTP server (aiosmtpd) for tests, started on a free port, and
// Python's email package to read what arrives. Header-only: test programs of
// other subsystems include it too.
#pragma once

#include "platform/net/SmtpClient.h"
#include "platform/files/Files.h"
#include "platform/process/tests/Python.h"
#include "platform/process/tests/ServerChild.h"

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
#include <algorithm>
#include <sstream>
#include <string>
#include <thread>

namespace nuvsmtp {

namespace fs = std::filesystem;
using platform::net::SmtpServer;


// Stores each message as mail-N.eml with its envelope recipients in mail-N.rcpt;
// refuses recipients starting with "refused"; with a log-in, only nuv/s3cret passes.
// Every byte received in clear is appended to wire.log; each log-in attempt
// touches auth-tried. With TLS, STARTTLS is offered (server.pem / server.key)
// and a log-in is taken only after it.
inline const char* kServer = R"PY(
import asyncio, os, ssl, sys, warnings
warnings.simplefilter('ignore')
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
out, need_auth = sys.argv[1], sys.argv[2] == '1'
use_tls = len(sys.argv) > 3 and sys.argv[3] == '1'
count = [0]
class Recording(SMTP):
    def data_received(self, data):
        if not self._tls_protocol:
            with open(os.path.join(out, 'wire.log'), 'ab') as f:
                f.write(data)
        super().data_received(data)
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
    open(os.path.join(out, 'auth-tried'), 'a').close()
    ok = isinstance(data, LoginPassword) and data.login == b'nuv' and data.password == b's3cret'
    return AuthResult(success=ok, handled=False)
async def main():
    loop = asyncio.get_running_loop()
    kw = dict(authenticator=auth, auth_required=True, auth_require_tls=use_tls) if need_auth else {}
    if use_tls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(os.path.join(out, 'server.pem'), os.path.join(out, 'server.key'))
        kw['tls_context'] = ctx
    srv = await loop.create_server(lambda: Recording(Handler(), **kw), '127.0.0.1', 0)
    port = srv.sockets[0].getsockname()[1]
    with open(os.path.join(out, 'port.tmp'), 'w') as f:
        f.write(str(port))
    os.rename(os.path.join(out, 'port.tmp'), os.path.join(out, 'port'))
    await asyncio.Event().wait()
asyncio.run(main())
)PY";

// The fields Python's parser finds, one "key=hex(UTF-8)" per line.
inline const char* kReader = R"PY(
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
  'message_id': m['Message-ID'] or '',
  'date': m['Date'] or '',
}
atts = list(m.iter_attachments())
out['attachments'] = str(len(atts))
for i, a in enumerate(atts):
  out['att%d_name' % i] = a.get_filename()
  out['att%d_data' % i] = a.get_payload(decode=True).hex()
for k, v in out.items():
  print(k + '=' + v.encode('utf-8').hex())
)PY";

// Each pair of hex digits becomes one byte: "c3a9" gives the two UTF-8 bytes of "é". An odd last
// digit is left out, an empty text gives an empty string, and a pair that does not begin with a
// hex digit makes std::stoi throw.
inline std::string FromHexText(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return s;
}

// Fixture whose tests call Start themselves, because each one picks log-in and TLS. The server
// runs as a separate Python process, and files in dir_ are how it reports back: port, mail-N.eml,
// wire.log and auth-tried. The helpers below only look at those files, so they need a Start that
// went through.
class LoopbackSmtp : public ::testing::Test {
 protected:
  // With tls, a test CA (ca.pem, given to the client as server_.caFile) signs
  // the server's certificate for 127.0.0.1.
  void Start(bool needAuth, bool tls = false) {
    python_ = nuvtest::PythonWith("aiosmtpd");
    // GTEST_SKIP returns from Start alone, not from the test that called it. That is why tests
    // check IsSkipped() right after Start.
    if (python_.empty()) GTEST_SKIP() << "python3-aiosmtpd is missing";
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/nuv_smtp_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::string err;
    if (tls) {
      // The certificate has to carry the address as a subject alternative name, where TLS clients
      // look for an IP address.
      ASSERT_TRUE(platform::files::WriteFileAtomic(dir_ + "/san.ext", "subjectAltName=IP:127.0.0.1\n", &err));
      // Three steps joined by "&&": a self-signed CA, a request for the server, and the CA's
      // signature on it. The "cd" puts the files in dir_, where kServer loads server.pem and
      // server.key by these names.
      const std::string cmd =
          "cd '" + dir_ + "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
          "-subj /CN=NuvTestCA && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
          "-subj /CN=127.0.0.1 && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
          "-out server.pem -days 2 -extfile san.ext";
      if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
      server_.caFile = dir_ + "/ca.pem";
    }
    ASSERT_TRUE(platform::files::WriteFileAtomic(dir_ + "/server.py", kServer, &err)) << err;
    ASSERT_TRUE(platform::files::WriteFileAtomic(dir_ + "/read.py", kReader, &err)) << err;
    // The order of the arguments is fixed by kServer, which reads the directory, the log-in switch
    // and the TLS switch from sys.argv[1] to [3].
    pid_ = nuvtest::StartServerChild(
        {python_, dir_ + "/server.py", dir_, needAuth ? "1" : "0", tls ? "1" : "0"},
        dir_ + "/server.log");
    ASSERT_GE(pid_, 0);
    // Wait for the port file, bounded; a dead server ends the wait at once.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The server writes port.tmp and renames it, so once "port" exists it holds the whole number.
    // waitpid with WNOHANG returns 0 while the child still runs.
    while (!fs::exists(dir_ + "/port")) {
      int status;
      ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "the SMTP server ended early";
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the SMTP server did not start";
      std::this_thread::yield();
    }
    // The server binds port 0, so the system chose this number and it differs from run to run.
    std::ifstream(dir_ + "/port") >> server_.port;
    server_.host = "127.0.0.1";
    server_.timeoutSeconds = 10;
  }
  // Runs after skipped and failed starts too, so both parts are conditional. The check on pid_
  // matters: kill with -1 would signal every process the user may signal. The server is ended and
  // waited for before its directory goes.
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Runs read.py on the n-th mail, counted from 1, and returns its fields by name. The values
  // travel as hex, so line breaks or "=" in a body cannot upset the line format: "subject=4869"
  // becomes "Hi". If the reader cannot be started or fails before printing, the map is empty.
  std::map<std::string, std::string> Read(int n) {
    std::map<std::string, std::string> fields;
    std::string cmd = "'" + python_ + "' '" + dir_ + "/read.py' '" + dir_ + "/mail-" + std::to_string(n) + ".eml'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return fields;
    // Read whole: a large body's line is longer than any buffer.
    std::string out;
    char buf[65536];
    // This n hides the parameter of the same name, whose value is already in cmd.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      size_t eq = line.find('=');
      if (eq != std::string::npos) fields[line.substr(0, eq)] = FromHexText(line.substr(eq + 1));
    }
    return fields;
  }
  // The longest line of the n-th message as it came over the wire.
  size_t LongestLine(int n) {
    std::string raw;
    platform::files::ReadFile(dir_ + "/mail-" + std::to_string(n) + ".eml", raw);
    // The line break is not counted, be it LF or CRLF: for "ab\r\n" the LF is at 3, less one for
    // the CR, which gives 2. A last line without a break is measured after the loop.
    size_t longest = 0, start = 0;
    for (size_t at; (at = raw.find('\n', start)) != std::string::npos; start = at + 1)
      longest = std::max(longest, at - start - (at > start && raw[at - 1] == '\r' ? 1 : 0));
    return std::max(longest, raw.size() - start);
  }
  // Holds clear bytes only: the server stops recording once TLS is on. The log grows over all
  // connections of one Start.
  std::string Wire() {
    std::string s;
    platform::files::ReadFile(dir_ + "/wire.log", s);
    return s;
  }
  // True after any attempt, refused ones included, and it stays true until the directory is
  // removed.
  bool LogInTried() { return fs::exists(dir_ + "/auth-tried"); }
  // The server numbers its mails without gaps and renames each finished file before it answers, so
  // a mail reported as sent is already counted here.
  int Received() {
    int n = 0;
    while (fs::exists(dir_ + "/mail-" + std::to_string(n + 1) + ".eml")) ++n;
    return n;
  }
  std::string python_, dir_;
  // -1 stands for no child to end; TearDown relies on it.
  pid_t pid_ = -1;
  SmtpServer server_;
};

}  // namespace nuvsmtp
