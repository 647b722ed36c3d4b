// The mail source box and a bare toolkit text box given the same document:
// --size=N bytes of HTML on one line, then 20 MB of short lines (the source
// box only: short lines are never folded). Each figure is the time from
// setting the text to the first idle, when the toolkit has laid it out.
// Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "BenchSize.h"
#include "mailer/editor/MailSourceBox.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Document(std::size_t bytes, bool oneLine) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i)
    s += "<p>Bonjour <b>[Nom]</b>, voici l'offre " + std::to_string(i) + " de la saison.</p>" + (oneLine ? " " : "\r\n");
  return s;
}

// Seconds from the text set to the first idle after it.
double TimeToLayout(wxTextCtrl& box, const std::string& text) {
  const wxString value = wxString::FromUTF8(text);
  const auto start = Clock::now();
  box.ChangeValue(value);
  // The toolkit lays the text out in idle steps of a higher priority than
  // the application's idle time: the first idle event comes once it is done.
  bool idle = false;
  auto seen = [&](wxIdleEvent&) { idle = true; };
  box.Bind(wxEVT_IDLE, seen);
  while (!idle) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
  box.Unbind(wxEVT_IDLE, seen);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 500000);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 700));
  const long style = wxTE_MULTILINE | wxTE_PROCESS_TAB | wxHSCROLL;
  auto* source = new postrel::CMailSourceBox(frame, wxID_ANY, style);
  auto* bare = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, style);
  source->SetSize(0, 0, 1000, 350);
  bare->SetSize(0, 350, 1000, 350);
  frame->Show();
  // Mapped on the screen before the first text, as in the mail window.
  for (int i = 0; i < 50 && !frame->IsShownOnScreen(); ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
    wxMilliSleep(10);
  }
  const std::string oneLine = Document(static_cast<std::size_t>(size), true);
  const double ours = TimeToLayout(*source, oneLine);
  source->ChangeValue("");
  const double peer = TimeToLayout(*bare, oneLine);
  bare->ChangeValue("");
  std::printf("one line of %ld bytes: source box %.2f s, bare text box %.2f s (ratio %.3f)\n", size, ours, peer,
              peer > 0 ? ours / peer : 0);
  const double lines = TimeToLayout(*source, Document(20u << 20, false));
  std::printf("20 MB of short lines: source box %.2f s\n", lines);
  frame->Destroy();
  wxEntryCleanup();
  return 0;
}
