// Fichier > Ouvrir of a mail document of --size=N bytes (20 MB by default) of
// short HTML lines, as Postrel_FR opens it: the mail window made, the file
// read and its header taken out, the source shown and the preview loaded.
// The time runs from the open to the first idle once the window is shown on
// the screen and painted; the peak memory is the program's. Beside it, a
// bare toolkit text box given the same text in its own frame. Needs a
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
#include <wx/utils.h>

#include <sys/resource.h>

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
  UntilShownAndIdle(*mail);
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
  std::printf("open of a %ld-byte mail document (%ld characters shown): %.2f s; a bare text box given it: %.2f s "
              "(ratio %.2f); peak %ld MB\n",
              size, chars, ours, peer, peer > 0 ? ours / peer : 0, use.ru_maxrss / 1024);
  mail->m_isEdit = false;
  frame->Destroy();
  main->Destroy();
  while (wxTheApp->Pending()) wxTheApp->Dispatch();
  wxEntryCleanup();
  platform::files::RemoveFolder(dir);
  return 0;
}
