// A mailing of --size=N rows (default 5000) read from a generated recipients
// table, merged and sent one by one to a loopback aiosmtpd server that only
// counts what arrives, each sent row marked in the tracking columns. Prints
// mails per second for the whole run (query, merge, send, mark). With
// "connect-each" every mail opens its own connection, as a plain SendMail does;
// with "no-tracking" no row is marked.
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
import asyncio, os, sys, warnings
warnings.simplefilter('ignore')
from aiosmtpd.smtp import SMTP
class Handler:
    async def handle_DATA(self, server, session, envelope):
        return '250 OK'
async def main():
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(lambda: SMTP(Handler()), '127.0.0.1', 0)
    port = srv.sockets[0].getsockname()[1]
    with open(sys.argv[1] + '.tmp', 'w') as f:
        f.write(str(port))
    os.rename(sys.argv[1] + '.tmp', sys.argv[1])
    await asyncio.Event().wait()
asyncio.run(main())
)PY";

std::string Python() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import aiosmtpd' >/dev/null 2>&1").c_str()) == 0) return p;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = nuvbench::TakeSize(argc, argv, 5000);
  bool connectEach = false, mark = true;
  for (int i = 1; i < argc; ++i) {
    connectEach = connectEach || std::string(argv[i]) == "connect-each";
    mark = mark && std::string(argv[i]) != "no-tracking";
  }
  const std::string python = Python();
  if (python.empty()) {
    std::fprintf(stderr, "python3-aiosmtpd is missing\n");
    return 77;
  }
  const std::string dir = platform::files::CreateTempFolder("postrel-bench");
  platform::files::WriteFileAtomic(dir + "/server.py", kCountingServer);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp(python.c_str(), python.c_str(), (dir + "/server.py").c_str(), (dir + "/port").c_str(),
             static_cast<char*>(nullptr));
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
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  platform::files::RemoveFolder(dir);
  const double s = std::chrono::duration<double>(t1 - t0).count();
  std::printf("mailing %ld rows%s: %d sent, %d not sent, end %d, %.2f s, %.0f mails/s\n", rows, connectEach ? " (a connection per mail)" : "", run.Sent(),
              run.NotSent(), static_cast<int>(end), s, run.Sent() / s);
  return run.Sent() == rows ? 0 : 1;
}
