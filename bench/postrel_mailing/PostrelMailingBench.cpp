// A mailing of --size=N rows (default 5000) read from a generated recipients
// table, merged, each with a 20 KB attachment read from its file, and sent
// one by one after STARTTLS and a log-in to a loopback aiosmtpd server that
// only counts what arrives (its certificate signed by a CA made for the run,
// no log-in before TLS, no mail before the log-in), each sent row marked in
// the tracking columns. Then the peer:
// Python's smtplib sends the same mails (same fields, body and attachment,
// built by its email package) after the same STARTTLS, checked against the
// same CA, and log-in to the same server, with TCP_NODELAY as libcurl sets it.
// Prints each side's seconds and mails per second and their ratio. With
// "connect-each" every mail opens its own connection, as a plain SendMail
// does; with "no-tracking" no row is marked; with "no-peer" the peer is not
// run.
#include "BenchSize.h"
#include "mailer/sending/MailingRun.h"
#include "mailer/sending/MailingSource.h"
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

namespace {

const char* kCountingServer = R"PY(
import asyncio, logging, os, ssl, sys, warnings
warnings.simplefilter('ignore')
logging.getLogger('mail.log').setLevel(logging.ERROR)
from aiosmtpd.smtp import SMTP, AuthResult
folder = sys.argv[1]
class Handler:
    async def handle_DATA(self, server, session, envelope):
        return '250 OK'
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

}  // namespace

int main(int argc, char** argv) {
  const long rows = nuvbench::TakeSize(argc, argv, 5000);
  bool connectEach = false, mark = true, peer = true;
  for (int i = 1; i < argc; ++i) {
    connectEach = connectEach || std::string(argv[i]) == "connect-each";
    mark = mark && std::string(argv[i]) != "no-tracking";
    peer = peer && std::string(argv[i]) != "no-peer";
  }
  const std::string python = Python();
  if (python.empty()) {
    std::fprintf(stderr, "python3-aiosmtpd is missing\n");
    return 77;
  }
  const std::string dir = platform::files::CreateTempFolder("postrel-bench");
  platform::files::WriteFileAtomic(dir + "/server.py", kCountingServer);
  platform::files::WriteFileAtomic(dir + "/peer.py", kSmtplibPeer);
  const std::string attachment = dir + "/questionnaire.pdf";
  {
    std::string bytes(20 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    platform::files::WriteFileAtomic(attachment, bytes);
  }
  // a CA for the run, and the server's certificate for 127.0.0.1 signed by it
  platform::files::WriteFileAtomic(dir + "/san.ext", "subjectAltName=IP:127.0.0.1\n");
  const std::string certificates =
      "(cd '" + dir + "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
      "-subj /CN=BenchCA && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
      "-subj /CN=127.0.0.1 && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
      "-out server.pem -days 2 -extfile san.ext) >/dev/null 2>&1";
  if (std::system(certificates.c_str()) != 0) {
    std::fprintf(stderr, "openssl could not make the certificates\n");
    return 77;
  }
  const std::string ca = dir + "/ca.pem";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp(python.c_str(), python.c_str(), (dir + "/server.py").c_str(), dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!platform::files::FileExists(dir + "/port")) {
    if (::waitpid(pid, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > until) {
      std::fprintf(stderr, "the SMTP server did not start\n");
      return 1;
    }
    std::this_thread::yield();
  }
  platform::net::SmtpServer server;
  server.host = "127.0.0.1";
  server.user = "bench";
  server.password = "secret";
  // STARTTLS checked against the run's CA, as the Set-up tab's trusted certificates give it
  server.caFile = ca;
  std::ifstream(dir + "/port") >> server.port;

  const std::string db = dir + "/list.mdb";
  {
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
  }

  auto t0 = std::chrono::steady_clock::now();
  postrel::MailingSource source;
  std::string error;
  long count = 0;
  std::vector<postrel::RunRow> list;
  if (!source.Open(db, error) || (source.AddTrackingColumns("Clients"), false) ||
      !source.Query("Clients", "Email", {}, count, list, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  postrel::RunMail mail;
  mail.fromAddress = "etudes@example.org";
  mail.fromName = "Etudes";
  mail.subject = "Bonjour [Name]";
  mail.body = "<p>Cher [Name], de [City] : notre enquête vous attend.</p>";
  mail.html = true;
  mail.attachments.push_back({attachment, false, false});
  platform::net::CSmtpSession session(server);
  postrel::MailingRun run(mail, [&](const platform::net::SmtpMessage& m) {
    return connectEach ? platform::net::SendMail(server, m) : session.Send(m);
  });
  run.SetRows("Email", std::move(list));
  run.SetGroupSize(static_cast<int>(rows));
  if (mark) run.SetMarker([&](size_t i, std::string& e) { return source.MarkSent(i, 46000.0, e); });
  postrel::RunEnd end = run.SendGroup();
  session.Close();
  auto t1 = std::chrono::steady_clock::now();
  source.Close();
  double peerSeconds = 0;
  int peerStatus = 0;
  if (peer) {
    const auto p0 = std::chrono::steady_clock::now();
    peerStatus = std::system((python + " " + dir + "/peer.py " + std::to_string(server.port) + " " +
                              std::to_string(rows) + " " + attachment + " " + ca)
                                 .c_str());
    peerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  platform::files::RemoveFolder(dir);
  const double s = std::chrono::duration<double>(t1 - t0).count();
  std::printf("mailing %ld rows with an attachment, STARTTLS and a log-in%s: %d sent, %d not sent, end %d, %.2f s, %.0f mails/s\n",
              rows, connectEach ? " (a connection per mail)" : "", run.Sent(), run.NotSent(), static_cast<int>(end), s,
              run.Sent() / s);
  if (peer) {
    std::printf("python smtplib, the same mails: %s, %.2f s, %.0f mails/s\n", peerStatus == 0 ? "all sent" : "FAILED",
                peerSeconds, rows / peerSeconds);
    std::printf("ratio postrel / smtplib: %.2f\n", s / peerSeconds);
  }
  return run.Sent() == rows && peerStatus == 0 ? 0 : 1;
}
