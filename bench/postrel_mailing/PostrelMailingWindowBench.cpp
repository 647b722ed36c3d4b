// The same mailing as postrel_mailing_bench, as a user runs it: the mail
// written in Postrel_FR's mail window, linked to the --size=N rows (default
// 5000) with the attachment, Fichier > Envoyer le mailing chosen, and the
// sending window shown, painting, until its report; each sent row marked in
// the tracking columns. The time runs from the command to the report,
// the connection watch's first tick (a second) and the clock's last included.
// Then the peer, Python's smtplib, on the same server in the same run, and
// the ratio. Needs a display (xvfb-run).
#include "BenchSize.h"
#include "MailingBenchServer.h"
#include "mailer/editor/MailWindow.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/editor/PostrelApp.h"
#include "mailer/editor/SendMailWindow.h"
#include "mailer/sending/Settings.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/forms/InputBox.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/choice.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void Serve() {
  while (wxTheApp->Pending()) wxTheApp->Dispatch();
  wxTheApp->ProcessIdle();
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = nuvbench::TakeSize(argc, argv, 5000);
  nuvbench::CMailingBench bench;
  if (const int started = bench.Start(rows); started != 0) return started;
  // a new user's profile and data folder, kept with the run's files
  ::setenv("XDG_DATA_HOME", (bench.Folder() + "/data").c_str(), 1);
  platform::profile::CProfileStore::Instance().SetFolder(bench.Folder() + "/profile");
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  // the loop the program runs, active, so its timers, posts and paints are served
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  postrel::InitPostrel();
  postrel::ResetState();
  // no prompter is installed: the questions take their default answers (Yes)
  platform::ui::forms::SetInputBoxHandler(
      [&](const platform::ui::forms::InputBoxRequest&) -> std::optional<std::string> { return bench.server.host; });
  auto* main = new postrel::CMdiMenu;
  if (!main->Load("")) return 1;
  main->Show();
  // the server as the Set-up tab and the log-in window leave it, one group
  postrel::g_sSMTP = bench.server.host;
  postrel::g_nSMTPPort = bench.server.port;
  postrel::g_sSMTPUserName = bench.server.user;
  postrel::g_sSMTPPassword = bench.server.password;
  postrel::g_sSMTPCaFile = bench.ca;
  postrel::g_nMailInGroup = static_cast<int>(rows);
  postrel::g_nMinInterval = postrel::g_nHourInterval = 0;
  postrel::g_isUpdateDbDuringSending = true;
  postrel::CMailWindow* mail = main->NewMail();
  mail->txtFromName->SetValue("Etudes");
  mail->txtFromMail->SetValue("etudes@example.org");
  mail->txtSubject->SetValue("Bonjour [Name]");
  mail->txtMailBody->SetValue(wxString::FromUTF8("<p>Cher [Name], de [City] : notre enquête vous attend.</p>"));
  mail->AddAttachment(bench.attachment, false, false);
  mail->m_strDatabasePath = bench.db;
  mail->m_strDatabaseTable = "Clients";
  mail->m_strDatabaseFields = "Email";
  for (int i = 0; i < 50 && !main->IsShownOnScreen(); ++i) {
    Serve();
    wxMilliSleep(10);
  }
  Serve();

  const auto t0 = Clock::now();
  wxCommandEvent send(wxEVT_MENU, main->MenuId("mnuSendMailing"));
  send.SetEventObject(main);
  main->ProcessWindowEvent(send);
  auto* window = dynamic_cast<postrel::CSendMailWindow*>(wxWindow::FindWindowByName("frmSendMail"));
  if (!window) {
    std::fprintf(stderr, "the sending window did not open\n");
    return 1;
  }
  // the toolkit's own loop, as the program runs it: timers, posts, paints
  const auto bound = t0 + std::chrono::seconds(600);
  auto said = Clock::now();
  while (!window->Session().IsEnded() && Clock::now() < bound) {
    wxTheApp->Dispatch();
    Serve();
    if (std::getenv("NUV_BENCH_TRACE") && Clock::now() - said > std::chrono::seconds(2)) {
      said = Clock::now();
      const auto& ss = window->Session();
      std::fprintf(stderr, "state: connect %d clock %d busy %d processed %zu headline %s status %s\n", ss.connectTimer,
                   ss.clockTimer, ss.IsBusy(), ss.Run().Processed(), ss.headline.c_str(),
                   ss.status.empty() ? "" : ss.status.back().c_str());
    }
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  const int sent = window->Session().Run().Sent();
  const int paints = window->Paints();
  bool peerOk = true;
  const double peerSeconds = bench.Peer(rows, peerOk);
  long received = 0, defects = 0, wrong = 0;
  const bool read = bench.Tally(received, defects, wrong);
  std::printf("mailing %ld rows from the menu, the sending window shown, STARTTLS and a log-in: %d sent, %d paints, "
              "%.2f s, %.0f mails/s\n",
              rows, sent, paints, s, sent / s);
  std::printf("python smtplib, the same mails: %s, %.2f s, %.0f mails/s\n", peerOk ? "all sent" : "FAILED",
              peerSeconds, rows / peerSeconds);
  std::printf("ratio postrel / smtplib: %.2f\n", s / peerSeconds);
  std::printf("read by Python's email, both sides: %ld mails, %ld defects, %ld not their row's\n", received, defects,
              wrong);
  window->Destroy();
  main->Destroy();
  Serve();
  bench.Stop();
  wxEntryCleanup();
  return sent == rows && peerOk && read && received == 2 * rows && defects == 0 && wrong == 0 ? 0 : 1;
}
