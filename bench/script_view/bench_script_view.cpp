// How long the script view takes to colour a script of --size lines (5,000
// by default) of the sample survey's questions, functions, strings and
// loops: the whole text put in, then one keystroke and the recolouring that
// follows it. The milliseconds of each run are printed, then the median.
// Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/scripts/ScriptView.h"
#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string MakeScript(long lines) {
  static const char* const kLines[] = {
      "Dim total = 0",
      "If ??AGE?? > 18 And ??SEXE?? Has {1} Then",
      "  total = total + Abs(??TASSES?? - 3) * 2",
      "EndIf",
      "For i = 1 To 10",
      "  total = total + Len(\"caf\xC3\xA9 \" + Format(i, \"0\"))",
      "Next",
      "' a comment line",
  };
  std::string text;
  for (long i = 0; i < lines; ++i) {
    text += kLines[i % 8];
    text += '\n';
  }
  return text + "total";
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 5000);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  auto survey = nuvsample::MakeCoffeeSurvey();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 700));
  auto* view = new duvodi::scripts::CScriptView(frame, 100);
  view->SetSize(frame->GetClientSize());
  view->SetQuestionnaire(survey.get());
  frame->Show();
  const std::string script = MakeScript(size);

  std::vector<double> whole, keystroke;
  for (int run = 0; run < 5; ++run) {
    auto start = Clock::now();
    view->SetScriptText(script);
    whole.push_back(Ms(start));
    // One character typed in the middle, then the colouring its timer runs.
    view->GotoPos(view->PositionFromLine(static_cast<int>(size / 2)));
    view->AddText("x");
    start = Clock::now();
    view->Recolour();
    keystroke.push_back(Ms(start));
  }
  for (std::size_t i = 0; i < whole.size(); ++i)
    std::printf("run %zu: %ld lines coloured %.1f ms, recoloured after a keystroke %.1f ms\n", i + 1, size, whole[i],
                keystroke[i]);
  std::printf("median: %ld lines coloured %.1f ms, recoloured after a keystroke %.1f ms\n", size, Median(whole),
              Median(keystroke));
  frame->Destroy();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
