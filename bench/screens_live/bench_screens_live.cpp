// How long live screens take to open in the screen window: a response block
// of --size rows (a loop's items, 30 by default) by 10 responses, and a
// screen of 10 x --size responses (300 by default). Each screen is opened in
// the screen test window, shown and painted, then closed; the milliseconds
// of each run are printed, then the median. Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/screens/run/ScreenTestWnd.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Prompter.h"

namespace {

using Clock = std::chrono::steady_clock;

// Handles the waiting events, then runs an idle round, three times over, because idle work can
// queue new events such as repaints. The fixed number of rounds means it does not wait for the
// queue to stay empty.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

// Ends each screen once it is up and painted.
class CClosingPrompter : public platform::ui::CPrompter {
 public:
  // Answers at once with the default button, so that no message can stop the benchmark to wait for
  // a user.
  int MessageBox(const std::string&, const std::string&, unsigned type) override {
    return platform::ui::DefaultButton(type);
  }
  bool FileDialog(const platform::ui::FileDialogRequest&, std::vector<std::string>&) override { return false; }
  bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override { return false; }
  bool ColourDialog(std::uint32_t&) override { return false; }
  // Runs the window's modal loop with a step that paints the dialog, handles what is pending,
  // notes the time and ends the loop. The time is taken before End, so closing is not counted. The
  // cast is unchecked: it holds because the modal windows opened here are screen windows, and
  // another kind would need its own branch.
  int ModalDialog(platform::ui::CModalWindow& window) override {
    return window.RunModalLoop([&window, this] {
      auto& screen = static_cast<duvodi::CScreenWnd&>(window);
      screen.GetDialog()->Update();
      Settle();
      m_shown = Clock::now();
      window.End(102);
    });
  }
  // Set by the step in ModalDialog and read by Open once RunModal has returned; it holds the time
  // of the latest screen only.
  Clock::time_point m_shown;
};

// Adds a question with numbered responses and returns a pointer to it. The questionnaire owns the
// question, so the pointer must not be deleted or kept beyond the questionnaire's life.
CQuestion* AddQuestion(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type, int level,
                       const std::string& shortcut, int responses) {
  auto question = std::make_unique<CQuestion>(kind, type, shortcut);
  question->SetCodeQuestion(id);
  question->SetLevel(static_cast<std::int16_t>(level));
  question->SetShortCaption(1036, shortcut);
  for (int k = 0; k < responses; ++k)
    question->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), "R\xC3\xA9ponse " + std::to_string(k + 1)));
  CQuestion* raw = question.get();
  q.AddQuestion(std::move(question));
  return raw;
}

// Builds a loop L with one item per row, a closed question B of 10 responses at level 2, hence
// inside the loop, and a question R back at level 1, outside it. Their codes 1, 2 and 3 stand at
// positions 0, 1 and 2, and main relies on both numberings.
std::unique_ptr<CQuestionnaire> MakeQuestionnaire(int rows, int responses) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  AddQuestion(*q, 1, nuv::kElementLoop, nuv::kLoopTable, 1, "L", rows);
  AddQuestion(*q, 2, nuv::kElementQuestion, nuv::kTypeClosed, 2, "B", 10);
  AddQuestion(*q, 3, nuv::kElementQuestion, nuv::kTypeClosed, 1, "R", responses);
  return q;
}

// Times from before the window is built until the prompter sees it painted. The prompter passed
// must be the one installed with SetPrompter, or m_shown would not belong to this window. Closing
// and settling come after the time is computed, so that leftover events do not weigh on the next
// screen.
double Open(CQuestionnaire& q, const CEcran& screen, CClosingPrompter& prompter) {
  const auto start = Clock::now();
  duvodi::CScreenTestWnd window(screen, &q);
  window.m_forcedRect = wxRect(0, 0, 1280, 1024);
  window.RunModal(nullptr);
  const double ms = std::chrono::duration<double, std::milli>(prompter.m_shown - start).count();
  window.Close();
  Settle();
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 30);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  // SetPrompter takes ownership; this plain pointer is kept to read m_shown and is valid until the
  // prompter is replaced at the end of main.
  auto* prompter = new CClosingPrompter;
  platform::ui::SetPrompter(std::unique_ptr<platform::ui::CPrompter>(prompter));
  // Capped at 1000 rows, so the other screen has at most 10,000 responses; the default 30 gives
  // 300.
  const int rows = static_cast<int>(std::min(size, 1000L));
  auto q = MakeQuestionnaire(rows, rows * 10);

  CEcran blockScreen(q.get());
  auto block = std::make_unique<CElement>(kElemResponseBlock);
  block->SetCodeQuestion(2);
  block->m_rect = CRectDouble(150, 150, 11 * 80 * 15, 600);
  block->SetRBVerticalLoop(1);
  blockScreen.AddElement(std::move(block));

  CEcran responseScreen(q.get());
  // Taken by position: this is R, whose code is 3, as used for the elements below.
  const CQuestion& many = q->GetQuestion(2);
  const int perColumn = 50;
  for (int i = 0; i < many.GetNbreModalite(); ++i) {
    auto e = std::make_unique<CElement>(i % 2 ? kElemMultiple : kElemSingle);
    e->SetCodeQuestion(3);
    e->SetCodeModalite(many.GetModalite(i).GetCode());
    e->SetLibelle("R\xC3\xA9ponse <b>" + std::to_string(i + 1) + "</b>");
    e->m_showEntryCode = true;
    // Columns of 50, filled downwards. Response index 73 falls in column 1, row 23, so it sits at
    // x 3150 and y 7050.
    e->m_rect = CRectDouble(150 + (i / perColumn) * 3000, 150 + (i % perColumn) * 300, 2850, 300);
    responseScreen.AddElement(std::move(e));
  }

  std::vector<double> blockTimes, responseTimes;
  for (int run = 0; run < 5; ++run) {
    blockTimes.push_back(Open(*q, blockScreen, *prompter));
    responseTimes.push_back(Open(*q, responseScreen, *prompter));
  }
  for (std::size_t i = 0; i < blockTimes.size(); ++i)
    std::printf("run %zu: block %d x 10 %.1f ms, %d responses %.1f ms\n", i + 1, rows, blockTimes[i], rows * 10,
                responseTimes[i]);
  std::printf("median: block %d x 10 %.1f ms, %d responses %.1f ms\n", rows, Median(blockTimes), rows * 10,
              Median(responseTimes));
  // Destroys the prompter while wxWidgets is still running; the pointer must not be used after
  // this.
  platform::ui::SetPrompter(nullptr);
  // Called by hand because the program starts wxWidgets piecemeal instead of through wxEntry,
  // which would do it. It has to precede wxEntryCleanup, which deletes the application.
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
