// Copy and paste of questions between two running designers: the second one
// is duvodi_tree_clipboard_helper, which reads what this program copied or
// puts what this program then pastes.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/evtloop.h>
#include <wx/frame.h>

#include "authoring/shell/LeftView.h"
#include "authoring/shell/MultiTree.h"
#include "authoring/shell/QuestionClipboard.h"
#include "authoring/shell/QuestionnaireDocument.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

extern char** environ;

using namespace duvodi;

namespace {

using Lines = std::vector<std::string>;

// The helper as a second running process; stopped by its id.
class CDesignerProcess {
 public:
  // Starts the helper that lies beside the running test binary, with its standard output tied to a
  // pipe. If the pipe or the start fails, m_pid stays or becomes -1 and Started() tells the test.
  explicit CDesignerProcess(std::vector<std::string> args) {
    args.insert(args.begin(),
                (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "duvodi_tree_clipboard_helper").string());
    // The pointers lead into the strings of `args`, so that vector must not change from here until
    // the spawn; the null pointer ends the list as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // After a failed posix_spawn the id is unspecified, so it is set back to -1 and the destructor
    // signals nothing.
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // With this program's write end closed just above, a read can reach end of file when the
    // helper exits instead of waiting for good.
    m_out = out[0];
  }
  ~CDesignerProcess() {
    // m_done means the process has already been waited for; its id may then belong to another
    // process and must not be signalled.
    if (m_pid > 0 && !m_done) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
  }
  bool Started() const { return m_pid > 0; }
  // Reads one byte at a time so that nothing after the line break is taken from the pipe. It
  // blocks until a line or the end of the output, and at the end it returns what came so far,
  // possibly nothing.
  std::string ReadLine() {
    std::string line;
    char c;
    while (::read(m_out, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Serves this program's clipboard while the helper reads it; its exit code.
  // The pass limit only keeps a stuck helper from hanging the test.
  int ServeUntilExit() {
    // The copied data is handed over by this process on request, so an event loop has to be active
    // and running while the helper asks for it.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int pass = 0; pass < 600; ++pass) {
      int status = 0;
      // WNOHANG keeps the wait from blocking, since a blocked loop could not answer the helper.
      // The result is the exit code, -1 when a signal ended the helper, or -2 after 600 passes of
      // up to 50 ms each, about 30 seconds.
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_done = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      loop.DispatchTimeout(50);
    }
    return -2;
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  bool m_done = false;
};

class ClipboardBetweenDesigners : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_doc.NewQuestionnaire();
  }
  void TearDown() override {
    // This runs after a skipped SetUp too, when m_frame is still null. The frame takes its view
    // with it while m_doc, which the view refers to, still exists.
    delete m_frame;
    // What one test leaves on the clipboard would otherwise be there for the next.
    if (nuvtest::HasDisplay()) platform::ui::EmptyClipboard();
  }
  CQuestionnaire& Q() { return *m_doc.GetMainQuestionnaire(); }
  void AddQuestion(const char* shortcut, int level, std::int16_t element = nuv::kElementQuestion) {
    auto q = std::make_unique<CQuestion>(element, nuv::kTypeClosed, shortcut);
    q->SetCodeQuestion(Q().NewQuestionId());
    q->SetLevel(static_cast<std::int16_t>(level));
    Q().AddQuestion(std::move(q));
  }
  // Takes positions in the questionnaire but stores the questions' ids, so both questions must
  // have been added before.
  void AddRouting(int from, int to) {
    auto r = std::make_unique<CFiltre>();
    r->SetTypeFiltre(CFiltre::kAllerA);
    r->SetCodeQuestionDepart(Q().GetQuestion(from).GetCodeQuestion());
    r->SetCodeQuestionArrivee(Q().GetQuestion(to).GetCodeQuestion());
    Q().AddFiltre(std::move(r));
  }
  // The view is made on first use, so a test adds its questions first and the tree is filled with
  // them when the view is built.
  CLeftView& View() {
    if (!m_view) {
      m_frame = new wxFrame(nullptr, wxID_ANY, "tree");
      m_view = new CLeftView(m_frame, m_doc);
      m_frame->Show();
    }
    return *m_view;
  }
  CMultiTree& Tree() { return *View().GetTree(); }
  void SelectOnly(int question) { Tree().SelectOnly(FindTreeItemByData(Tree(), question)); }
  // Gives each question in tree order as shortcut and depth, such as "Q1:2". Items with a negative
  // key, which are not questions, are left out.
  Lines Outline() {
    Lines out;
    for (wxTreeItemId i = GetNextTreeItem(Tree(), Tree().GetRootItem()); i.IsOk(); i = GetNextTreeItem(Tree(), i)) {
      const int key = Tree().GetKey(i);
      if (key >= 0) out.push_back(Q().GetQuestion(key).GetShortcut() + ":" + std::to_string(GetTreeItemDepth(Tree(), i)));
    }
    return out;
  }

  CQuestionnaireDocument m_doc;
  wxFrame* m_frame = nullptr;
  CLeftView* m_view = nullptr;
};

Lines ReadLines(const std::string& path) {
  Lines lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ClipboardBetweenDesigners, AnotherProgramReadsTheCopiedBranchWithItsRoutings) {
  AddQuestion("C", 1, nuv::kElementChapter);
  AddQuestion("Q1", 2);
  AddQuestion("E", 1);
  AddRouting(1, 2);
  View();
  SelectOnly(0);
  nuvtest::Prompter().AnswerMessage(IDYES, "filtres");
  ASSERT_TRUE(platform::ui::SendCommand(View(), platform::ui::ID_EDIT_COPY));

  nuvtest::CTempFolder folder;
  const std::string out = folder.File("read.txt");
  CDesignerProcess other({"get", out});
  ASSERT_TRUE(other.Started());
  // The helper can read the clipboard only while this call runs the event loop; waiting for its
  // exit in a plain blocking way would leave it without an answer.
  ASSERT_EQ(other.ServeUntilExit(), 0);
  // The chapter comes with its question, as the tree nests them, and the
  // routing that starts at the question comes along.
  EXPECT_EQ(ReadLines(out), (Lines{"C:1", "Q1:2", "routings:1", "screens:0"}));
}

TEST_F(ClipboardBetweenDesigners, PastingWhatAnotherProgramPutInsertsItBeforeTheCaret) {
  AddQuestion("A", 1);
  View();
  CDesignerProcess other({"put"});
  ASSERT_TRUE(other.Started());
  // The helper prints this line once its data is on the clipboard; pasting earlier could find
  // nothing there.
  ASSERT_EQ(other.ReadLine(), "ready");
  EXPECT_TRUE(platform::ui::QueryUpdate(View(), platform::ui::ID_EDIT_PASTE).m_enabled);
  SelectOnly(0);
  ASSERT_TRUE(platform::ui::SendCommand(View(), platform::ui::ID_EDIT_PASTE));

  EXPECT_EQ(Outline(), (Lines{"P:1", "P1:2", "P2:1", "A:1"}));
  // The pasted questions are appended behind A in the questionnaire, at 1 to 3, though the tree
  // shows them before it. So P1 is question 2 and P2 is question 3 in the checks below.
  ASSERT_EQ(Q().GetNbreQuestion(), 4);
  ASSERT_EQ(Q().GetNbreFiltre(), 1);
  // The pasted routing follows the pasted questions' new ids.
  EXPECT_EQ(Q().GetFiltre(0).GetCodeQuestionDepart(), Q().GetQuestion(2).GetCodeQuestion());
  EXPECT_EQ(Q().GetFiltre(0).GetCodeQuestionArrivee(), Q().GetQuestion(3).GetCodeQuestion());
  EXPECT_TRUE(Q().GetQuestion(1).EstChapitre());

  // The routing format of the other program names its questions by shortcut.
  std::vector<std::uint8_t> block;
  ASSERT_TRUE(platform::ui::GetClipboardData(RoutingClipboardFormat(), block));
  ObArray<CFiltre> routings;
  std::string error;
  ASSERT_TRUE(LoadRoutingBlock(block, Q(), routings, error)) << error;
  ASSERT_EQ(routings.size(), 1u);
  EXPECT_EQ(routings[0]->GetCodeQuestionDepart(), Q().GetQuestion(2).GetCodeQuestion());

  // One undo step takes back the whole paste.
  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), (Lines{"A:1"}));
}

}  // namespace
