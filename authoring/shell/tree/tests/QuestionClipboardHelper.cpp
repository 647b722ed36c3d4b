// A second designer for the clipboard tests: questions cross between two
// running programs through the private formats.
//   get <file>   reads the "NuvraQuestion" block and writes one line per
//                question ("shortcut:level"), then "routings:<n>" and
//                "screens:<n>" (exit 2 when the clipboard lacks the format,
//                3 when the block does not read)
//   put          puts a chapter P with question P1, a question P2 and a
//                routing from P1 to P2 as "NuvraQuestion", and the same
//                routing as "NuvraRouting"; prints "ready" and serves the
//                clipboard until stopped
//   put-copy     copies SEXE, as the tree copies it, from a questionnaire of
//                SEXE, AGE and AVIS where SEXE goes to AVIS if
//                "Size(??#<AGE>??) = 1"; prints "ready" and serves the
//                clipboard until stopped
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/QuestionnaireUtility.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Clipboard.h"

namespace {

class CHelperApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

int Get(const std::string& path) {
  std::vector<std::uint8_t> block;
  if (!platform::ui::GetClipboardData(duvodi::QuestionClipboardFormat(), block)) return 2;
  CQuestionnaire read;
  std::string error;
  if (!duvodi::LoadQuestionBlock(block, read, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 3;
  }
  std::ofstream out(path);
  for (const auto& q : read.GetQuestions()) out << q->GetShortcut() << ':' << q->GetLevel() << '\n';
  out << "routings:" << read.GetNbreFiltre() << '\n' << "screens:" << read.GetNbreEcran() << '\n';
  return out ? 0 : 1;
}

void Add(CQuestionnaire& q, const char* shortcut, int level, std::int16_t element) {
  auto question = std::make_unique<CQuestion>(element, nuv::kTypeClosed, shortcut);
  question->SetCodeQuestion(q.NewQuestionId());
  question->SetLevel(static_cast<std::int16_t>(level));
  q.AddQuestion(std::move(question));
}

int Put() {
  CQuestionnaire q;
  Add(q, "P", 1, nuv::kElementChapter);
  Add(q, "P1", 2, nuv::kElementQuestion);
  Add(q, "P2", 1, nuv::kElementQuestion);
  auto routing = std::make_unique<CFiltre>();
  routing->SetTypeFiltre(CFiltre::kAllerA);
  routing->SetCodeQuestionDepart(q.GetQuestion(1).GetCodeQuestion());
  routing->SetCodeQuestionArrivee(q.GetQuestion(2).GetCodeQuestion());
  q.AddFiltre(std::move(routing));
  std::vector<platform::ui::CClipboardItem> items;
  items.push_back({duvodi::RoutingClipboardFormat(), duvodi::StoreRoutingBlock(q.GetFiltres(), q)});
  items.push_back({duvodi::QuestionClipboardFormat(), duvodi::StoreQuestionBlock(q)});
  std::string error;
  if (!platform::ui::SetClipboardData(items, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  wxEventLoop loop;
  return loop.Run();
}

int PutCopy() {
  CQuestionnaire q;
  Add(q, "SEXE", 1, nuv::kElementQuestion);
  Add(q, "AGE", 1, nuv::kElementQuestion);
  Add(q, "AVIS", 1, nuv::kElementQuestion);
  auto routing = std::make_unique<CFiltre>();
  routing->SetTypeFiltre(CFiltre::kAllerA);
  routing->SetCodeQuestionDepart(q.GetQuestion(0).GetCodeQuestion());
  routing->SetCodeQuestionArrivee(q.GetQuestion(2).GetCodeQuestion());
  routing->SetCondition("Size(??#" + std::to_string(q.GetQuestion(1).GetCodeQuestion()) + "??) = 1");
  q.AddFiltre(std::move(routing));
  duvodi::CTreeBranch branch;
  branch.keys = {0};
  branch.levels = {0};
  CQuestionnaire copy;
  duvodi::CopyQuestionsWithRoutingsAndScreens(copy, q, {branch}, false);
  std::string error;
  if (!platform::ui::SetClipboardData({{duvodi::QuestionClipboardFormat(), duvodi::StoreQuestionBlock(copy)}}, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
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
  if (mode == "get" && argc == 3) result = Get(argv[2]);
  if (mode == "put" && argc == 2) result = Put();
  if (mode == "put-copy" && argc == 2) result = PutCopy();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
