// A second designer for the response list's clipboard tests.
//   copy <caption>...   a list with those responses copies them all, prints
//                       "ready" and serves the clipboard until stopped
//   paste <file>        a list of one response pastes; the captions, one a
//                       line, go to the file (exit 0)
//   raw <file>          puts the file's bytes under the response format,
//                       prints "ready" and serves the clipboard
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "authoring/properties/ResponseList.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "platform/ui/Clipboard.h"

namespace {

class CHelperApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

int Serve() {
  std::printf("ready\n");
  std::fflush(stdout);
  wxEventLoop loop;
  return loop.Run();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  wxApp::SetInstance(new CHelperApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
  const std::string mode = argv[1];
  int result = 1;
  CQuestionnaire q;
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q1");
  question->SetCodeQuestion(1);
  if (mode == "paste") question->AddModalite(std::make_unique<CModalite>(1, "kept"));
  for (int i = 2; mode == "copy" && i < argc; ++i)
    question->AddModalite(std::make_unique<CModalite>(i, argv[i]));
  q.AddQuestion(std::move(question));
  auto* frame = new wxFrame(nullptr, wxID_ANY, "helper");
  auto* list = new duvodi::CResponseList(frame, 1102);
  list->InitList();
  list->LoadResponses(&q, 0);
  if (mode == "copy") {
    list->Rows().SelectAll();
    list->Copy();
    result = Serve();
  } else if (mode == "paste" && argc == 3) {
    list->Paste();
    std::ofstream out(argv[2], std::ios::binary);
    for (int row = 0; row < list->GetItemCount(); ++row) out << list->GetResponseCaption(row) << "\n";
    result = out ? 0 : 1;
  } else if (mode == "raw" && argc == 3) {
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (platform::ui::SetClipboardData({{platform::ui::RegisterClipboardFormat("NuvraResponse"), bytes}})) result = Serve();
  }
  frame->Destroy();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
