// What both mailing benchmarks share: a loopback aiosmtpd server that only
// counts what arrives (STARTTLS under a certificate signed by a CA made for
// the run, a log-in, no mail before it), a generated recipients table of N
// rows, a 20 KB attachment, and the peer: Python's smtplib sending the same
// mails to the same server the same way, with TCP_NODELAY as libcurl sets it.
#pragma once

#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/net/SmtpClient.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace nuvbench {

namespace mailing {

const char* kCountingServer = R"PY(
import asyncio, email, email.policy, logging, os, signal, ssl, sys, warnings
warnings.simplefilter('ignore')
logging.getLogger('mail.log').setLevel(logging.ERROR)
from aiosmtpd.smtp import SMTP, AuthResult
folder = sys.argv[1]
# each message read by Python's email: its defects, and whether it is the
# mail of its row (subject, the one attachment whole)
tally = {'received': 0, 'defects': 0, 'wrong': 0}
class Handler:
    async def handle_DATA(self, server, session, envelope):
        m = email.message_from_bytes(envelope.original_content or envelope.content, policy=email.policy.default)
        tally['received'] += 1
        tally['defects'] += sum(len(part.defects) for part in m.walk())
        files = [a.get_content() for a in m.iter_attachments()]
        if not str(m['Subject']).startswith('Bonjour Name') or len(files) != 1 or len(files[0]) != 20480:
            tally['wrong'] += 1
        return '250 OK'
def report(*_):
    with open(os.path.join(folder, 'tally'), 'w') as f:
        f.write('%(received)d %(defects)d %(wrong)d' % tally)
    os._exit(0)
signal.signal(signal.SIGTERM, report)
def authenticator(server, session, envelope, mechanism, auth_data):
    return AuthResult(success=auth_data.login == b'bench' and auth_data.password == b'secret')
async def main():
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(os.path.join(folder, 'server.pem'), os.path.join(folder, 'server.key'))
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(
        lambda: SMTP(Handler(), authenticator=authenticator, auth_required=True, auth_require_tls=True,
                     tls_context=ctx, require_starttls=True),
        '127.0.0.1', 0)
    port = srv.sockets[0].getsockname()[1]
    with open(os.path.join(folder, 'port.tmp'), 'w') as f:
        f.write(str(port))
    os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
    await asyncio.Event().wait()
asyncio.run(main())
)PY";

// The same mails through smtplib: the rows as the table holds them, the
// attachment read again for each mail as the mailing does.
const char* kSmtplibPeer = R"PY(
import smtplib, socket, ssl, sys
from email.message import EmailMessage
port, rows, attachment, ca = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
smtp = smtplib.SMTP('127.0.0.1', port)
# libcurl sets TCP_NODELAY; without it delayed acknowledgements stall each mail
smtp.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
smtp.starttls(context=ssl.create_default_context(cafile=ca))
smtp.login('bench', 'secret')
for i in range(rows):
    name, city = 'Name%d' % i, 'Lyon' if i % 2 else 'Paris'
    m = EmailMessage()
    m['From'] = 'Etudes <etudes@example.org>'
    m['To'] = 'r%d@example.net' % i
    m['Subject'] = 'Bonjour ' + name
    m.set_content('<p>Cher %s, de %s : notre enquête vous attend.</p>' % (name, city), subtype='html')
    with open(attachment, 'rb') as f:
        m.add_attachment(f.read(), maintype='application', subtype='octet-stream', filename='questionnaire.pdf')
    smtp.send_message(m)
smtp.quit()
)PY";

std::string Python() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import aiosmtpd' >/dev/null 2>&1").c_str()) == 0) return p;
  return "";
}


}  // namespace mailing

class CMailingBench {
 public:
  CMailingBench() = default;
  CMailingBench(const CMailingBench&) = delete;
  CMailingBench& operator=(const CMailingBench&) = delete;
  ~CMailingBench() { Stop(); }

  // The server started, the table of `rows` rows and the attachment
  // written. 0 when ready; 77 when a tool is missing; 1 on a failure.
  int Start(long rows) {
    python_ = mailing::Python();
    if (python_.empty()) {
      std::fprintf(stderr, "python3-aiosmtpd is missing\n");
      return 77;
    }
    dir_ = platform::files::CreateTempFolder("postrel-bench");
    platform::files::WriteFileAtomic(dir_ + "/server.py", mailing::kCountingServer);
    platform::files::WriteFileAtomic(dir_ + "/peer.py", mailing::kSmtplibPeer);
    attachment = dir_ + "/questionnaire.pdf";
    {
      std::string bytes(20 * 1024, '\0');
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
      platform::files::WriteFileAtomic(attachment, bytes);
    }
    // a CA for the run, and the server's certificate for 127.0.0.1 signed by it
    platform::files::WriteFileAtomic(dir_ + "/san.ext", "subjectAltName=IP:127.0.0.1\n");
    const std::string certificates =
        "(cd '" + dir_ + "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
        "-subj /CN=BenchCA && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
        "-subj /CN=127.0.0.1 && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
        "-out server.pem -days 2 -extfile san.ext) >/dev/null 2>&1";
    if (std::system(certificates.c_str()) != 0) {
      std::fprintf(stderr, "openssl could not make the certificates\n");
      return 77;
    }
    ca = dir_ + "/ca.pem";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execlp(python_.c_str(), python_.c_str(), (dir_ + "/server.py").c_str(), dir_.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!platform::files::FileExists(dir_ + "/port")) {
      if (::waitpid(pid_, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > until) {
        std::fprintf(stderr, "the SMTP server did not start\n");
        return 1;
      }
      std::this_thread::yield();
    }
    server.host = "127.0.0.1";
    server.user = "bench";
    server.password = "secret";
    // STARTTLS checked against the run's CA, as the Set-up tab's trusted certificates give it
    server.caFile = ca;
    std::ifstream(dir_ + "/port") >> server.port;

    db = dir_ + "/list.mdb";
    platform::jet::Database d = platform::jet::Database::Create(db);
    platform::jet::TableDef t;
    t.name = "Clients";
    t.AddField("Name", platform::jet::FieldType::Text, 30);
    t.AddField("City", platform::jet::FieldType::Text, 30);
    t.AddField("Email", platform::jet::FieldType::Text, 60);
    d.CreateTable(t);
    d.BeginTrans();
    for (long i = 0; i < rows; ++i)
      d.Execute("INSERT INTO Clients (Name, City, Email) VALUES (?, ?, ?)", 0,
                {"Name" + std::to_string(i), i % 2 ? "Lyon" : "Paris", "r" + std::to_string(i) + "@example.net"});
    d.CommitTrans();
    return 0;
  }

  // The peer's seconds for the same `rows` mails; `ok` false when it failed.
  double Peer(long rows, bool& ok) const {
    const auto p0 = std::chrono::steady_clock::now();
    ok = std::system((python_ + " " + dir_ + "/peer.py " + std::to_string(server.port) + " " + std::to_string(rows) +
                      " " + attachment + " " + ca)
                         .c_str()) == 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
  }

  // What the server read of every mail it received, both sides together:
  // false when it could not tell. The server ends with it.
  bool Tally(long& received, long& defects, long& wrong) {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    std::ifstream in(dir_ + "/tally");
    return static_cast<bool>(in >> received >> defects >> wrong);
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (!dir_.empty()) platform::files::RemoveFolder(dir_);
    dir_.clear();
  }

  const std::string& Folder() const { return dir_; }

  platform::net::SmtpServer server;
  std::string attachment, ca, db;

 private:
  std::string python_, dir_;
  pid_t pid_ = -1;
};

}  // namespace nuvbench
