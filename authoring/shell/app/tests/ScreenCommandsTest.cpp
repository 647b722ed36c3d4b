// The screen commands of screen mode, chosen as the user does: Ctrl+E, then
// "Générer tout" and its siblings from the menu, F12 and a double click in
// the questions view opening the caret question's screen.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/document/tests/LargeQuestionnaire.h"
#include "nuvcmn/ArchiveVersion.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace screen_commands {

constexpr unsigned kVerifyAll = 32965, kGenerateGroup = 32973, kVerifyGroup = 32974,
                   kGenerateAll = 32975;
constexpr unsigned kOpenScreen = 32943;

void ChooseItem(duvodi::CMainFrame& frame, unsigned id) {
  duvodi::testing::ChooseFromBar(frame, id);
}

void PressAccel(duvodi::CMainFrame& frame, const wxString& text) {
  duvodi::testing::PressFrameKeys(frame, std::string(wxString(text).utf8_str()));
}

// A key the menu item carries in its text: the toolkit turns it into the
// item's choice while the item is enabled.
void PressMenuKey(duvodi::CMainFrame& frame, const wxString& text, unsigned id) {
  wxMenuItem* item = frame.GetMenuBar()->FindItem(ui::WxId(id));
  ASSERT_NE(item, nullptr) << id;
  std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
  ASSERT_NE(accel, nullptr) << id;
  ASSERT_EQ(accel->ToString(), text);
  ASSERT_TRUE(item->IsEnabled());
  ChooseItem(frame, id);
}

bool Enabled(duvodi::CMainFrame& frame, unsigned id) {
  wxMenuBar* bar = frame.GetMenuBar();
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI();
  wxMenuItem* item = bar->FindItem(ui::WxId(id));
  return item && item->IsEnabled();
}

int LiveScreens(const CQuestionnaire& q) {
  int live = 0;
  for (int i = 0; i < q.GetNbreEcran(); ++i) live += q.GetEcran(i).IsDeleted() ? 0 : 1;
  return live;
}

// The screen items the "Ecrans" list shows, over all its groups.
int ListedScreens(duvodi::CMainFrame& frame) {
  auto* list = dynamic_cast<duvodi::CScreenListView*>(frame.GetScreenListPane());
  if (!list) return -1;
  wxTreeCtrl& tree = list->Tree();
  const wxTreeItemId root = tree.GetRootItem();
  return root.IsOk() ? static_cast<int>(tree.GetChildrenCount(root, true) - tree.GetChildrenCount(root, false)) : 0;
}

int LiveGroups(const CQuestionnaire& q) {
  int live = 0;
  for (int i = 0; i < q.GetScreenGroupCount(); ++i) live += q.GetScreenGroup(i).IsDeleted() ? 0 : 1;
  return live;
}

// The questions (main questionnaire index) that have a live screen in a live group.
std::vector<int> QuestionsWithScreens(CQuestionnaire& main, const CQuestionnaire& edited) {
  std::vector<int> found;
  for (int i = 0; i < main.GetNbreQuestion(); ++i)
    for (int s = 0; s < edited.GetNbreEcran(); ++s)
      if (!edited.GetEcran(s).IsDeleted() &&
          edited.GetEcran(s).EstPourCodeQuestion(main.GetQuestion(i).GetCodeQuestion())) {
        found.push_back(i);
        break;
      }
  return found;
}

// What the designer shows of its screens: each live group's name and live
// screens in the group's order, each screen with its elements as stored.
std::string LiveScreensDump(const CQuestionnaire& q) {
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    for (int g = 0; g < q.GetScreenGroupCount(); ++g) {
      const CScreenGroup& group = q.GetScreenGroup(g);
      if (group.IsDeleted()) continue;
      std::string name = group.GetName();
      ar << name;
      for (int i = 0; i < group.GetScreensCount(); ++i) {
        const std::int32_t index = group.GetScreenIndex(i);
        if (index < 0 || index >= q.GetNbreEcran() || q.GetEcran(index).IsDeleted()) continue;
        CEcran copy(q.GetEcran(index));
        for (int e = copy.GetNbreElement(); e-- > 0;)
          if (copy.GetAdrElement(e)->EstSupprime()) copy.RemoveElement(e);
        copy.Serialize(ar);
      }
    }
    ar.Close();
  }
  return stream.GetBytes();
}

// The user in front of "Générer tout"'s gauge: once it is on screen and
// reports some questions done, a click on its Cancel button. The program is
// inside the run meanwhile, so the user acts from the events the gauge's
// updates serve.
class CGaugeCanceller : public wxEventFilter {
 public:
  CGaugeCanceller() { wxEvtHandler::AddFilter(this); }
  ~CGaugeCanceller() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent&) override {
    if (m_clickedAt > 0 || m_busy) return Event_Skip;
    m_busy = true;
    for (wxWindow* top : wxTopLevelWindows) {
      auto* gauge = dynamic_cast<wxGenericProgressDialog*>(top);
      if (!gauge || !gauge->IsShownOnScreen() || gauge->GetValue() < 1) continue;
      auto* cancel = dynamic_cast<wxButton*>(gauge->FindWindow(wxID_CANCEL));
      if (!cancel || !cancel->IsShownOnScreen() || !cancel->IsEnabled()) continue;
      m_label = cancel->GetLabelText();
      m_total = gauge->GetRange();
      m_clickedAt = gauge->GetValue();
      wxUIActionSimulator user;
      const wxSize size = cancel->GetSize();
      user.MouseMove(cancel->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
      user.MouseClick();
      // The click is taken before the run goes on: a fast run would end first.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!gauge->WasCancelled() && std::chrono::steady_clock::now() < until) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxMilliSleep(1);
      }
      break;
    }
    m_busy = false;
    return Event_Skip;
  }
  int ClickedAt() const { return m_clickedAt; }
  int Total() const { return m_total; }
  const wxString& Label() const { return m_label; }

 private:
  int m_clickedAt = 0;
  int m_total = 0;
  wxString m_label;
  bool m_busy = false;
};

// What `command` writes on its output, without its last line end.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace screen_commands

using namespace screen_commands;

class ScreenCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    const std::string sample = folder.File("cafe.qex");
    ASSERT_TRUE(
        duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }

  nuvtest::CTempFolder folder;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
};

TEST_F(ScreenCommandsTest, GenerateAllThenF12AndADoubleClickOpenTheCaretQuestionsScreen) {
  for (unsigned id : {kVerifyAll, kGenerateGroup, kVerifyGroup, kGenerateAll, kOpenScreen})
    EXPECT_FALSE(Enabled(*frame, id)) << id << " is greyed in question mode";
  PressAccel(*frame, "Ctrl+E");
  ASSERT_EQ(app->GetMode(), 2);
  CQuestionnaire& edited = *app->GetEditedQuestionnaire();
  EXPECT_TRUE(Enabled(*frame, kGenerateAll));
  EXPECT_TRUE(Enabled(*frame, kOpenScreen));

  // No group yet: one is made and filled without a question.
  ASSERT_EQ(LiveGroups(edited), 0);
  const size_t asked = nuvtest::Prompter().History().size();
  ChooseItem(*frame, kGenerateAll);
  EXPECT_EQ(nuvtest::Prompter().History().size(), asked);
  ASSERT_EQ(LiveGroups(edited), 1);
  const int generated = LiveScreens(edited);
  ASSERT_GT(generated, 0);
  EXPECT_TRUE(app->GetDocument().Flags().m_screens);
  for (unsigned id : {kVerifyAll, kGenerateGroup, kVerifyGroup})
    EXPECT_TRUE(Enabled(*frame, id)) << id;

  // F12 on one question, a double click on another: each opens its screen.
  const std::vector<int> questions = QuestionsWithScreens(*app->GetMainQuestionnaire(), edited);
  ASSERT_GE(questions.size(), 2u);
  duvodi::CQuestionnaireView& tree = *frame->GetQuestionsView();
  wxAuiNotebook& tabs = *frame->GetMDIClient();
  const size_t pages = tabs.GetPageCount();
  tree.SelectQuestion(questions[0]);
  PressMenuKey(*frame, "F12", kOpenScreen);
  ASSERT_EQ(tabs.GetPageCount(), pages + 1);
  tree.SelectQuestion(questions[1]);
  wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, &tree, tree.GetFocusedItem());
  tree.GetEventHandler()->ProcessEvent(activated);
  ASSERT_EQ(tabs.GetPageCount(), pages + 2);
  const std::int32_t second =
      app->GetMainQuestionnaire()->GetQuestion(questions[1]).GetCodeQuestion();
  auto* shown = dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(edited.GetEcran(shown->GetScreenIndex()).EstPourCodeQuestion(second));

  // Generating again asks first, saying the run can be undone: No changes nothing.
  nuvtest::Prompter().AnswerMessage(IDNO, "l'op\xC3\xA9ration pourra \xC3\xAAtre annul\xC3\xA9" "e");
  ChooseItem(*frame, kGenerateAll);
  EXPECT_EQ(LiveScreens(edited), generated);
  EXPECT_EQ(edited.GetNbreEcran(), generated);
  EXPECT_EQ(tabs.GetPageCount(), pages + 2);
  // Yes: the old screens are flagged deleted, their windows close, the new
  // ones replace them one for one.
  nuvtest::Prompter().AnswerMessage(IDYES,
                                    "Des \xC3\xA9"
                                    "crans");
  ChooseItem(*frame, kGenerateAll);
  EXPECT_EQ(LiveScreens(edited), generated);
  EXPECT_EQ(tabs.GetPageCount(), pages);
  EXPECT_EQ(app->GetDocument().UndoList().GetPosition(), 1) << "the run is the one step left";
  for (int s = 0; s < generated; ++s) EXPECT_TRUE(edited.GetEcran(s).IsDeleted()) << s;

  // The active group: asked (this one clears the undo list and says so),
  // replaced; verification of freshly generated screens finds nothing and
  // says so.
  nuvtest::Prompter().AnswerMessage(IDYES, "ne pourra pas \xC3\xAAtre annul\xC3\xA9" "e");
  ChooseItem(*frame, kGenerateGroup);
  EXPECT_EQ(LiveScreens(edited), generated);
  nuvtest::Prompter().AnswerMessage(IDOK, "rification termin");
  ChooseItem(*frame, kVerifyGroup);
  nuvtest::Prompter().AnswerMessage(IDOK, "rification termin");
  ChooseItem(*frame, kVerifyAll);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(LiveScreens(edited), generated);

  // Back in question mode they grey again.
  PressAccel(*frame, "Ctrl+Q");
  for (unsigned id : {kVerifyAll, kGenerateGroup, kVerifyGroup, kGenerateAll, kOpenScreen})
    EXPECT_FALSE(Enabled(*frame, id)) << id;
}

// A "Générer tout" cancelled from its gauge over screens there were is one
// undo step: Ctrl+Z gives the earlier screens back as they were, Ctrl+Y the
// screens the run made before it stopped.
TEST_F(ScreenCommandsTest, ACancelledGenerateAllIsOneUndoStep) {
  // Enough questions for the run to last past the moment its gauge shows.
  const std::string large = folder.File("large.qex");
  ASSERT_TRUE(nuvtest::LargeQuestionnaire(12000)->SaveToExchangeFormat(large, folder.File("none2/")));
  ASSERT_TRUE(app->OpenQuestionnaire(large, false));
  frame->Show();
  PressAccel(*frame, "Ctrl+E");
  ASSERT_EQ(app->GetMode(), 2);
  ChooseItem(*frame, kGenerateAll);
  CQuestionnaire& edited = *app->GetEditedQuestionnaire();
  const int whole = LiveScreens(edited);
  ASSERT_GT(whole, 1000);
  const std::string before = LiveScreensDump(edited);

  nuvtest::Prompter().AnswerMessage(IDYES, "Des \xC3\xA9" "crans");
  int clickedAt = 0;
  {
    CGaugeCanceller user;
    ChooseItem(*frame, kGenerateAll);
    clickedAt = user.ClickedAt();
    ASSERT_GT(clickedAt, 0) << "the gauge never showed a count with its Cancel";
    EXPECT_LT(clickedAt, user.Total());
    EXPECT_TRUE(user.Label() == "Annuler" || user.Label() == "Cancel") << user.Label();
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const int made = LiveScreens(edited);
  EXPECT_GT(made, 0) << "the screens made before the click stay";
  ASSERT_LT(made, whole) << "the run went to its end";
  const std::string cancelled = LiveScreensDump(edited);
  ASSERT_TRUE(cancelled != before);
  EXPECT_EQ(app->GetDocument().UndoList().GetPosition(), 1);
  EXPECT_EQ(ListedScreens(*frame), made);

  PressAccel(*frame, "Ctrl+Z");
  EXPECT_EQ(LiveScreens(edited), whole);
  EXPECT_EQ(ListedScreens(*frame), whole) << "the list shows the earlier screens";
  EXPECT_TRUE(LiveScreensDump(edited) == before) << "Ctrl+Z gives the earlier screens back";
  EXPECT_FALSE(app->GetDocument().UndoList().CanUndo());
  PressAccel(*frame, "Ctrl+Y");
  EXPECT_EQ(LiveScreens(edited), made);
  EXPECT_EQ(ListedScreens(*frame), made);
  EXPECT_TRUE(LiveScreensDump(edited) == cancelled) << "Ctrl+Y makes them again";
}

// The bundled sample, its interviews in it, opened from File › Open, its
// screens generated three times from the menu ("Générer tout" asking
// 67200 the second and third time) and saved with Ctrl+S: the file holds the
// live screens alone for Python's sqlite3 and the sqlite3 shell, every
// interview row as it was, and passes the shell's integrity check; it
// opens again with the same screens, and its XML export is well formed for
// xmllint and Python's XML reader, with the same screens.
TEST_F(ScreenCommandsTest, ThreeRegenerationsOfTheBundledSampleSaveItsLiveScreensAndItsInterviews) {
  if (nuvtest::BuildDir().empty()) GTEST_SKIP() << "no build folder for the sample";
  if (std::system("python3 -c 'import sqlite3, xml.etree.ElementTree' >/dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 >/dev/null && command -v xmllint >/dev/null") != 0)
    GTEST_SKIP() << "python3, the sqlite3 shell and xmllint are needed";
  const std::string file = folder.File("cafe.qes");
  std::filesystem::copy_file(nuvtest::BuildDir() + "samples/cafe.qes", file);
  const std::string shell = "sqlite3 '" + file + "' ";
  // The interviews, every row of every answer table, as each reader gives them.
  const std::string interviewsByShell =
      "for t in $(" + shell +
      "\"SELECT replace(name,' ','~') FROM sqlite_master WHERE type='table' AND "
      "name LIKE 'NUV Reponse%' ORDER BY name\"); do " +
      shell + "\"SELECT * FROM [$(echo $t | tr '~' ' ')] ORDER BY 1, 2\"; done";
  const std::string python =
      "python3 -c \"import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); "
      "ts = [r[0] for r in c.execute('SELECT name FROM sqlite_master "
      "WHERE type=? AND name LIKE ? ORDER BY name', ('table', 'NUV Reponse%'))]; "
      "print(c.execute('SELECT count(*) FROM [NUV Ecran]').fetchone()[0]); "
      "[print(t, repr(c.execute('SELECT * FROM [' + t + '] ORDER BY 1, 2').fetchall())) "
      "for t in ts]\" '" +
      file + "'";
  const std::string shellBefore = Output(interviewsByShell);
  const std::string pythonBefore = Output(python);
  ASSERT_NE(shellBefore.find('|'), std::string::npos) << "the sample holds interviews";
  ASSERT_EQ(pythonBefore.substr(0, 2), "0\n") << "the sample holds no screen";

  nuvtest::Prompter().AnswerFile({file});
  ChooseItem(*frame, ui::ID_FILE_OPEN);
  ASSERT_EQ(app->GetDocument().GetFilePath(), file);
  PressAccel(*frame, "Ctrl+E");
  ASSERT_EQ(app->GetMode(), 2);
  CQuestionnaire& edited = *app->GetEditedQuestionnaire();
  ChooseItem(*frame, kGenerateAll);
  const int live = LiveScreens(edited);
  EXPECT_EQ(live, 60);
  for (int again = 0; again < 2; ++again) {
    nuvtest::Prompter().AnswerMessage(IDYES,
                                      "l'op\xC3\xA9ration pourra \xC3\xAAtre annul\xC3\xA9"
                                      "e");
    ChooseItem(*frame, kGenerateAll);
    EXPECT_EQ(LiveScreens(edited), live);
  }
  EXPECT_EQ(edited.GetNbreEcran(), 3 * live) << "the dead screens are still held for Ctrl+Z";
  const std::string screens = LiveScreensDump(edited);
  duvodi::testing::AnswerRevision("trois g\xC3\xA9n\xC3\xA9rations");
  PressAccel(*frame, "Ctrl+S");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().Flags().m_screens) << "not saved";

  EXPECT_EQ(Output(shell + "'PRAGMA integrity_check'"), "ok");
  EXPECT_EQ(Output(shell + "'SELECT count(*) FROM [NUV Ecran]'"), std::to_string(live));
  EXPECT_TRUE(Output(interviewsByShell) == shellBefore) << "the interviews as the shell reads them";
  const std::string pythonAfter = Output(python);
  EXPECT_EQ(pythonAfter.substr(0, pythonAfter.find('\n')), std::to_string(live));
  EXPECT_TRUE(pythonAfter.substr(pythonAfter.find('\n')) ==
              pythonBefore.substr(pythonBefore.find('\n')))
      << "the interviews as Python's sqlite3 reads them";

  ASSERT_TRUE(app->OpenQuestionnaire(file, false));
  PressAccel(*frame, "Ctrl+E");
  const CQuestionnaire& reopened = *app->GetEditedQuestionnaire();
  EXPECT_EQ(reopened.GetNbreEcran(), live);
  EXPECT_EQ(LiveScreens(reopened), live);
  EXPECT_TRUE(LiveScreensDump(reopened) == screens) << "the file opens with the screens saved";

  const std::string xml = folder.File("cafe.xml");
  nuvtest::Prompter().AnswerFile({xml});
  ChooseItem(*frame, 33093);  // Exporter en XML
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0);
  EXPECT_EQ(Output("python3 -c \"import sys, xml.etree.ElementTree as E; "
                   "print(len(E.parse(sys.argv[1]).getroot().findall('Screens/Screen')))\" '" +
                   xml + "'"),
            std::to_string(live));
}
