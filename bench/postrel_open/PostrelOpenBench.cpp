// Fichier > Ouvrir of a mail document of --size=N bytes (20 MB by default) of
// short HTML lines, as Postrel_FR opens it: the mail window made, the file
// read and its header taken out, the source shown and the preview loaded.
// Three times from the open: the window loaded; shown on the screen with its
// source painted while the program answers; every line laid out (the first
// idle). The peak memory is the program's. Beside it, a bare toolkit text box
// given the same text in its own frame, until every line is laid out. Needs a
// display (xvfb-run).
#include "BenchSize.h"
#include "mailer/editor/MailWindow.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/editor/PostrelApp.h"
#include "mailer/sending/Settings.h"
#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/forms/InputBox.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Events served until the window is on the screen and the toolkit has gone
// idle after painting it.
void UntilShownAndIdle(wxWindow& window) {
  bool idle = false;
  auto seen = [&](wxIdleEvent& e) {
    idle = true;
    e.Skip();
  };
  window.Bind(wxEVT_IDLE, seen);
  for (;;) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    idle = false;
    wxTheApp->ProcessIdle();
    if (idle && window.IsShownOnScreen()) break;
    wxMilliSleep(1);
  }
  window.Update();
  window.Unbind(wxEVT_IDLE, seen);
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 20L << 20);
  const std::string dir = platform::files::CreateTempFolder("postrel-open-bench");
  ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
  platform::profile::CProfileStore::Instance().SetFolder(dir + "/profile");
  std::string html = "<html>\r\n<head>\r\n<title>Offre</title>\r\n</head>\r\n<body bgcolor=\"#ffffff\">\r\n";
  for (int i = 0; static_cast<long>(html.size()) < size; ++i)
    html += "<p>Bonjour <b>[Nom]</b>, voici l'offre " + std::to_string(i) + " de la saison \xe9t\xe9.</p>\r\n";
  html += "</body>\r\n</html>\r\n";
  const std::string path = dir + "/offre.htm";
  platform::files::WriteFileAtomic(path, html);  // Windows-1252, as the mailer writes it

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
  platform::ui::forms::SetInputBoxHandler(
      [](const platform::ui::forms::InputBoxRequest&) -> std::optional<std::string> { return std::string("localhost"); });
  auto* main = new postrel::CMdiMenu;
  if (!main->Load("")) return 1;
  main->Show();
  UntilShownAndIdle(*main);

  const auto t0 = Clock::now();
  postrel::CMailWindow* mail = main->OpenMailFile(path);
  if (!mail) return 1;
  const double loaded = std::chrono::duration<double>(Clock::now() - t0).count();
  // Shown and painted, answering: a timer of the program served (as a key or
  // a click is) once the window is on the screen, and its source painted
  // then. The toolkit lays the lines below the first screen out after that,
  // in steps between which input, timers and painting go on.
  double shown = 0, longestWait = 0;
  wxTimer answer;
  auto last = Clock::now();
  answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // while the rest is laid out: the longest the program left its timer waiting
    const auto now = Clock::now();
    if (shown > 0) longestWait = std::max(longestWait, std::chrono::duration<double>(now - last).count());
    last = now;
    if (shown > 0 || !mail->IsShownOnScreen() || !mail->txtMailBody->IsShownOnScreen()) return;
    mail->Update();
    shown = std::chrono::duration<double>(Clock::now() - t0).count();
    last = Clock::now();
  });
  answer.Start(5);
  while (shown == 0) loop.Dispatch();
  UntilShownAndIdle(*mail);
  answer.Stop();
  const double ours = std::chrono::duration<double>(Clock::now() - t0).count();
  const long chars = mail->txtMailBody->GetLastPosition();

  auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(1000, 700));
  auto* bare = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxHSCROLL);
  frame->Show();
  UntilShownAndIdle(*frame);
  const auto p0 = Clock::now();
  std::string text;
  platform::files::ReadFile(path, text);
  bare->ChangeValue(wxString(text.data(), wxCSConv(wxFONTENCODING_CP1252), text.size()));
  UntilShownAndIdle(*frame);
  const double peer = std::chrono::duration<double>(Clock::now() - p0).count();

  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  std::printf("open of a %ld-byte mail document (%ld characters): loaded %.2f s, shown and painted %.2f s, "
              "every line laid out %.2f s (the program answering within %.0f ms meanwhile); a bare text box given it: every line laid out %.2f s (ratio %.2f); "
              "peak %ld MB\n",
              size, chars, loaded, shown, ours, longestWait * 1000, peer, peer > 0 ? ours / peer : 0, use.ru_maxrss / 1024);
  mail->m_isEdit = false;
  frame->Destroy();
  main->Destroy();
  while (wxTheApp->Pending()) wxTheApp->Dispatch();
  wxEntryCleanup();
  platform::files::RemoveFolder(dir);
  return 0;
}
