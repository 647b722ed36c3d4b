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
#include "MailingBenchServer.h"
#include "mailer/sending/MailingRun.h"
#include "mailer/sending/MailingSource.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const long rows = nuvbench::TakeSize(argc, argv, 5000);
  bool connectEach = false, mark = true, peer = true;
  for (int i = 1; i < argc; ++i) {
    connectEach = connectEach || std::string(argv[i]) == "connect-each";
    mark = mark && std::string(argv[i]) != "no-tracking";
    peer = peer && std::string(argv[i]) != "no-peer";
  }
  nuvbench::CMailingBench bench;
  if (const int started = bench.Start(rows); started != 0) return started;
  const platform::net::SmtpServer& server = bench.server;
  const std::string& db = bench.db;
  const std::string& attachment = bench.attachment;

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
  bool peerOk = true;
  if (peer) peerSeconds = bench.Peer(rows, peerOk);
  long received = 0, defects = 0, wrong = 0;
  const bool read = bench.Tally(received, defects, wrong);
  bench.Stop();
  const double s = std::chrono::duration<double>(t1 - t0).count();
  std::printf("mailing %ld rows with an attachment, STARTTLS and a log-in%s: %d sent, %d not sent, end %d, %.2f s, %.0f mails/s\n",
              rows, connectEach ? " (a connection per mail)" : "", run.Sent(), run.NotSent(), static_cast<int>(end), s,
              run.Sent() / s);
  if (peer) {
    std::printf("python smtplib, the same mails: %s, %.2f s, %.0f mails/s\n", peerOk ? "all sent" : "FAILED",
                peerSeconds, rows / peerSeconds);
    std::printf("ratio postrel / smtplib: %.2f\n", s / peerSeconds);
  }
  const long expected = peer ? 2 * rows : run.Sent();
  std::printf("read by Python's email, both sides: %ld mails, %ld defects, %ld not their row's\n", received, defects,
              wrong);
  return run.Sent() == rows && peerOk && read && received == expected && defects == 0 && wrong == 0 ? 0 : 1;
}
