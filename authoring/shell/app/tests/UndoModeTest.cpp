// Undo and redo of an edit made in another mode bring that mode's windows
// up, and the screen and resource windows found by their index: all chosen
// as the user does, from the menus and the keys of table 128.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/document/LeftPanes.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/SplitterWndEx2.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace {

// The tests compare these with GetMode(), which reports 0 in question mode, 1 in routing mode and
// 2 in screen mode. The numbers are the program's command ids, so a lookup in the wx menu bar
// passes them through ui::WxId first.
constexpr unsigned kQuestionMode = 32837, kRoutingMode = 32846, kScreenMode = 32838;

// Chooses an item of the frame's menu bar as the toolkit reports it.
void ChooseMenuItem(duvodi::CMainFrame& frame, unsigned command) {
  duvodi::testing::ChooseFromBar(frame, command);
}

// A key of table 128, as the frame's table turns it into its command.
void PressKey(duvodi::CMainFrame& frame, const wxString& text) {
  duvodi::testing::PressFrameKeys(frame, std::string(wxString(text).utf8_str()));
}

// Runs the event loop until `done` holds, at most a few seconds.
template <class F>
bool PumpUntilHeld(F done) {
  // The steady clock keeps the deadline right even if the system time is changed while the loop
  // waits.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    // The deadline is tested after the condition, so a condition that already holds returns true
    // without running the event loop. On a timeout the result is false and the caller has to
    // assert on it.
    if (std::chrono::steady_clock::now() > until) return false;
    wxYield();
    wxTheApp->ProcessPendingEvents();
  }
  return true;
}

// Collects the keys in display order, so two lists differ as soon as one row has moved. The walk
// starts at the first visible item, so lists are comparable when both trees begin at the same row.
std::vector<int> TreeKeys(const duvodi::CMultiTree& tree) {
  std::vector<int> keys;
  for (wxTreeItemId item = tree.GetFirstVisibleItem(); item.IsOk(); item = duvodi::GetNextTreeItem(tree, item))
    keys.push_back(tree.GetKey(item));
  return keys;
}

}  // namespace

// Each test gets a newly started program with the sample questionnaire open. Members are destroyed
// in reverse order, so the application scope goes before the temporary folder that holds the
// opened file.
class UndoModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also skips the test body, but googletest still calls TearDown, which therefore
    // repeats the check.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    // The window is asked of the application, not taken from the frame member, which is still null
    // if SetUp stopped early. It is fetched before ExitInstance and destroyed after it.
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }

  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
};

TEST_F(UndoModeTest, UndoInScreenModeOfAQuestionEditBringsTheQuestionWindowBack) {
  duvodi::CLeftView* view = app->GetLeftView(false);
  ASSERT_NE(view, nullptr);
  view->GetTree()->SelectOnly(duvodi::FindTreeItemByData(*view->GetTree(), 2));
  // The menu item toggles the flag, so the starting value is remembered and later checks compare
  // with it, whichever value the sample has.
  const bool allowed = app->GetMainQuestionnaire()->GetQuestion(2).m_allowDK;
  {
    // The tree reference is confined to this block: the switch to screen mode below takes the
    // design frame away, and the left view is fetched again after the undo.
    duvodi::CMultiTree& tree = *view->GetTree();
    const wxTreeItemId item = duvodi::FindTreeItemByData(tree, 2);
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(tree, nuvtest::ItemPoint(tree, item),
                                                   ui::WxId(duvodi::CLeftView::ID_ALLOW_DK)));
  }
  // Proves that the edit took effect. Otherwise the check after the undo would pass without
  // anything having been undone.
  ASSERT_NE(app->GetMainQuestionnaire()->GetQuestion(2).m_allowDK, allowed);

  ChooseMenuItem(*frame, kScreenMode);
  ASSERT_EQ(app->GetMode(), 2);
  // Screen mode has no design frame and shows the pane bar; question mode is the other way round.
  // The checks after the undo look for exactly this reversal.
  EXPECT_EQ(app->GetDesignFrame(), nullptr);
  EXPECT_TRUE(frame->IsPaneBarShown());

  // One key press has to do two things: return to the mode where the edit was made, and revert the
  // edit.
  PressKey(*frame, "Ctrl+Z");
  EXPECT_EQ(app->GetMode(), 0);
  ASSERT_NE(app->GetDesignFrame(), nullptr);
  EXPECT_FALSE(frame->IsPaneBarShown());
  // The hidden column tells the two design layouts apart: 2 in question mode, 1 in routing mode.
  EXPECT_EQ(app->GetDesignFrame()->GetOuterSplitter()->GetHiddenColumn(), 2);
  EXPECT_EQ(app->GetMainQuestionnaire()->GetQuestion(2).m_allowDK, allowed);
  // Fetched anew, because the view pointer from the start of the test belongs to windows that the
  // mode switch replaced.
  ASSERT_NE(app->GetLeftView(false), nullptr);
  EXPECT_EQ(app->GetLeftView(false)->GetSelectedQuestion(), 2);

  // Redo from screen mode likewise.
  ChooseMenuItem(*frame, kScreenMode);
  ASSERT_EQ(app->GetMode(), 2);
  PressKey(*frame, "Ctrl+Y");
  EXPECT_EQ(app->GetMode(), 0);
  EXPECT_NE(app->GetDesignFrame(), nullptr);
  // After the redo the flag is again the opposite of its starting value, as it was after the menu
  // choice.
  EXPECT_NE(app->GetMainQuestionnaire()->GetQuestion(2).m_allowDK, allowed);
}

TEST_F(UndoModeTest, UndoInRoutingModeOfATreeMoveLaysOutQuestionModeWithTheOldOrder) {
  duvodi::CLeftView* view = app->GetLeftView(false);
  ASSERT_NE(view, nullptr);
  duvodi::CMultiTree& tree = *view->GetTree();
  const std::vector<int> before = TreeKeys(tree);
  tree.SelectOnly(duvodi::FindTreeItemByData(tree, 1));
  auto* down = dynamic_cast<wxButton*>(wxWindow::FindWindowById(duvodi::CLeftView::kMoveDown, view));
  // The cast gives null both when no window has the id and when the window found is not a button,
  // so this one check covers both.
  ASSERT_NE(down, nullptr);
  // The click is a command event handed straight to the button's handler. ProcessEvent returns
  // once it is handled, so the new order can be read on the next line without running the event
  // loop.
  wxCommandEvent click(wxEVT_BUTTON, down->GetId());
  click.SetEventObject(down);
  down->GetEventHandler()->ProcessEvent(click);
  // Without a real change of order, the final comparison with the old order would prove nothing.
  ASSERT_NE(TreeKeys(tree), before);

  ChooseMenuItem(*frame, kRoutingMode);
  ASSERT_EQ(app->GetMode(), 1);
  // Unlike screen mode, routing mode keeps a design frame, so a mere check for null could not show
  // that the undo changed the layout. The hidden column does: 1 here, 2 after the undo.
  ASSERT_EQ(app->GetDesignFrame()->GetOuterSplitter()->GetHiddenColumn(), 1);

  ChooseMenuItem(*frame, ui::ID_EDIT_UNDO);
  EXPECT_EQ(app->GetMode(), 0);
  ASSERT_NE(app->GetDesignFrame(), nullptr);
  EXPECT_EQ(app->GetDesignFrame()->GetOuterSplitter()->GetHiddenColumn(), 2);
  ASSERT_NE(app->GetLeftView(false), nullptr);
  // Read through the view the application has now, not through the tree reference taken before the
  // mode changes.
  EXPECT_EQ(TreeKeys(*app->GetLeftView(false)->GetTree()), before);
}

TEST_F(UndoModeTest, TheModeCommandsAreTickedInTheirModeAndCtrlQComesBack) {
  ChooseMenuItem(*frame, kScreenMode);
  ASSERT_EQ(app->GetMode(), 2);
  wxMenuBar* bar = frame->GetMenuBar();
  // wx refreshes the ticks through update events, normally in idle time. Asking each menu for them
  // here makes IsChecked reflect the mode just chosen.
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI();
  EXPECT_TRUE(bar->FindItem(ui::WxId(kScreenMode))->IsChecked());
  EXPECT_FALSE(bar->FindItem(ui::WxId(kQuestionMode))->IsChecked());
  PressKey(*frame, "Ctrl+Q");
  EXPECT_EQ(app->GetMode(), 0);
  EXPECT_NE(app->GetDesignFrame(), nullptr);
  PressKey(*frame, "Ctrl+R");
  EXPECT_EQ(app->GetMode(), 1);
  PressKey(*frame, "Ctrl+E");
  EXPECT_EQ(app->GetMode(), 2);
}

namespace {

// Three screens of a group "Accueil" (the first deleted; the first two show
// FREQ) and a resource "logo", in the working copy of screen mode.
void AddScreensAndALogo(CQuestionnaire& copy, std::int32_t freq) {
  auto group = std::make_unique<CScreenGroup>();
  group->SetName("Accueil");
  // The group is moved into the questionnaire, so from here on it is reached through the returned
  // index.
  const int groupIndex = copy.AddScreenGroup(std::move(group));
  for (const char* caption : {"Gone", "Frequence", "Other"}) {
    auto screen = std::make_unique<CEcran>(&copy);
    screen->SetCaption(caption, true);
    screen->SetGroup(groupIndex);
    auto element = std::make_unique<CElement>();
    // An element refers to a question by its code, not by its index. The value -1 leaves "Other"
    // without a link to FREQ, so a search for that question has to pass it over.
    element->SetCodeQuestion(std::string(caption) == "Other" ? -1 : freq);
    screen->AddElement(std::move(element));
    // Deletion is a mark and the screen keeps its place. In a copy that starts without screens,
    // "Gone" is 0, "Frequence" 1 and "Other" 2, the indexes the tests use.
    if (std::string(caption) == "Gone") screen->SetDeleted(true);
    copy.GetAdrScreenGroup(groupIndex)->AddScreen(copy.AddEcran(std::move(screen)));
  }
  auto logo = std::make_unique<CMediaResource>();
  logo->SetName("logo");
  copy.AddResource(std::move(logo));
}

}  // namespace

TEST_F(UndoModeTest, ScreenAndResourceWindowsAreFoundByTheirIndex) {
  ChooseMenuItem(*frame, kScreenMode);
  ASSERT_EQ(app->GetMode(), 2);
  CQuestionnaire& copy = *app->GetWorkingCopy();
  AddScreensAndALogo(copy, app->GetMainQuestionnaire()->GetQuestion(1).GetCodeQuestion());
  // The screen list shows the new group, which becomes the current one.
  app->RebuildScreenList();
  wxAuiNotebook& tabs = *frame->GetMDIClient();
  // Tabs are counted against this starting number, so the test does not depend on how many the
  // frame already shows.
  const size_t pages = tabs.GetPageCount();

  // The first live screen of the current group that shows FREQ.
  ASSERT_TRUE(app->OpenScreenOfQuestion(1));
  // With false the call looks up an open window and opens none. Screen 0 also shows FREQ but is
  // deleted, so the search must have gone on to screen 1.
  wxView* view = app->GetScreenView(1, false);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(app->GetScreenView(0, false), nullptr);
  EXPECT_EQ(tabs.GetPageCount(), pages + 1);
  EXPECT_EQ(tabs.GetPageText(tabs.GetPageIndex(view->GetFrame())), "Accueil::Frequence");
  // The screen window shows the screen editor's menu.
  EXPECT_EQ(frame->GetMenuShown(), 129u);
  // Asked again, the same window; an index beyond the screens opens none.
  EXPECT_EQ(app->GetScreenView(1, true), view);
  // The three screens have indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_EQ(app->GetScreenView(3, true), nullptr);
  EXPECT_EQ(tabs.GetPageCount(), pages + 1);

  auto* screen = dynamic_cast<duvodi::CScreenDoc*>(view->GetDocument());
  ASSERT_NE(screen, nullptr);
  app->UpdateScreenDocuments();
  app->RefreshScreenView(1);
  // One update comes from UpdateScreenDocuments and one from RefreshScreenView, which makes two.
  EXPECT_EQ(screen->GetUpdateCount(), 2);
  // A deleted screen's window closes.
  copy.GetAdrEcran(1)->SetDeleted(true);
  // The refresh finds the deleted mark and closes the window, so view and screen must not be used
  // after this line.
  app->RefreshScreenView(1);
  EXPECT_EQ(app->GetScreenView(1, false), nullptr);
  EXPECT_EQ(tabs.GetPageCount(), pages);

  wxView* media = app->GetMediaView(0, true);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(tabs.GetPageText(tabs.GetPageIndex(media->GetFrame())), "logo");
  // A resource window has no menu of its own: the frame's shows.
  EXPECT_EQ(frame->GetMenuShown(), 128u);
  EXPECT_EQ(app->GetMediaView(0, false), media);
  EXPECT_EQ(app->GetMediaView(1, true), nullptr);
  app->CloseMediaView(0);
  EXPECT_EQ(app->GetMediaView(0, false), nullptr);
  EXPECT_EQ(tabs.GetPageCount(), pages);

  // Bringing a window forward shows its menu.
  ASSERT_NE(app->GetScreenView(2, true), nullptr);
  ASSERT_NE(app->GetMediaView(0, true), nullptr);
  EXPECT_EQ(frame->GetMenuShown(), 128u);
  // Even with false, a window that is already open comes to the front, which is why the menu
  // changes from 128 to 129.
  app->GetScreenView(2, false);
  EXPECT_EQ(frame->GetMenuShown(), 129u);
  // Closing the screen window leaves the resource window in front, and the menu goes back to 128.
  app->CloseScreenView(2);
  EXPECT_EQ(frame->GetMenuShown(), 128u);
  app->CloseMediaView(0);
  EXPECT_EQ(tabs.GetPageCount(), pages);
}

TEST_F(UndoModeTest, UndoingAScreensDeletionClosesItsWindowAndRedoOpensIt) {
  ChooseMenuItem(*frame, kScreenMode);
  ASSERT_EQ(app->GetMode(), 2);
  CQuestionnaire& copy = *app->GetWorkingCopy();
  AddScreensAndALogo(copy, app->GetMainQuestionnaire()->GetQuestion(1).GetCodeQuestion());
  ASSERT_NE(app->GetScreenView(1, true), nullptr);
  ASSERT_NE(app->GetMediaView(0, true), nullptr);
  // Two edits as the screen list and the resources pane record them: the
  // screen and the resource were deleted before, so undoing brings them
  // back and redoing takes them away.
  auto before = std::make_unique<CEcran>(&copy);
  // The copy is taken before the deleted mark is set, so the action holds the live state that undo
  // restores.
  before->CopyProperties(copy.GetEcran(1));
  copy.GetAdrEcran(1)->SetDeleted(true);
  app->GetDocument().AddUndoAction(std::make_unique<duvodi::CScreenAction>(duvodi::CScreenAction::kScreens, std::move(before), 1));
  auto resource = std::make_unique<CMediaResource>(copy.GetResource(0));
  copy.GetAdrResource(0)->SetDeleted(true);
  app->GetDocument().AddUndoAction(
      std::make_unique<duvodi::CScreenAction>(duvodi::CScreenAction::kMedia, std::move(resource), 0));
  // Both windows are closed by hand, so if they are open after the undo, the undo opened them.
  app->CloseScreenView(1);
  app->CloseMediaView(0);

  // The resource was recorded last and so comes back first, then the screen. Redo runs in the
  // order of recording: screen first, resource second.
  PressKey(*frame, "Ctrl+Z");
  EXPECT_FALSE(copy.GetResource(0).IsDeleted());
  EXPECT_NE(app->GetMediaView(0, false), nullptr);
  PressKey(*frame, "Ctrl+Z");
  EXPECT_FALSE(copy.GetEcran(1).IsDeleted());
  EXPECT_NE(app->GetScreenView(1, false), nullptr);
  // These edits belong to screen mode, so undoing them there leaves the mode alone.
  EXPECT_EQ(app->GetMode(), 2);

  PressKey(*frame, "Ctrl+Y");
  EXPECT_TRUE(copy.GetEcran(1).IsDeleted());
  EXPECT_EQ(app->GetScreenView(1, false), nullptr);
  PressKey(*frame, "Ctrl+Y");
  EXPECT_TRUE(copy.GetResource(0).IsDeleted());
  EXPECT_EQ(app->GetMediaView(0, false), nullptr);
}

// Ctrl+Shift+V with the focus in the tree pastes the clipboard's questions
// as a structure over the caret question and the next one.
TEST_F(UndoModeTest, CtrlShiftVPastesAStructureIntoTheFocusedTree) {
  duvodi::CLeftView* view = app->GetLeftView(false);
  ASSERT_NE(view, nullptr);
  duvodi::CMultiTree& tree = *view->GetTree();
  // The first two shortcuts stand for the questions pasted over, and the third is built from the
  // first. With the caret on FREQ, "BIS_%1.s%" becomes "BIS_FREQ", and it is the one question
  // added.
  CQuestionnaire pattern;
  for (const char* shortcut : {"%1.s%", "%2.s%", "BIS_%1.s%"}) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, shortcut);
    question->SetCodeQuestion(pattern.NewQuestionId());
    question->SetLevel(2);
    pattern.AddQuestion(std::move(question));
  }
  std::string error;
  ASSERT_TRUE(ui::SetClipboardData({{duvodi::QuestionClipboardFormat(), duvodi::StoreQuestionBlock(pattern)}}, &error))
      << error;
  tree.SelectOnly(duvodi::FindTreeItemByData(tree, 1));
  tree.SetFocus();
  // Focus may arrive later, through the event loop, and the paste key acts on the focused tree, so
  // the test waits for it.
  ASSERT_TRUE(PumpUntilHeld([&] { return wxWindow::FindFocus() == &tree; }));
  // The old count is also the index of the question the paste appends, and is used as such below.
  const int questions = app->GetMainQuestionnaire()->GetNbreQuestion();
  const int steps = app->GetDocument().UndoList().GetSize();
  PressKey(*frame, "Ctrl+Shift+V");
  ASSERT_EQ(app->GetMainQuestionnaire()->GetNbreQuestion(), questions + 1);
  EXPECT_EQ(app->GetMainQuestionnaire()->GetQuestion(questions).GetShortcut(), "BIS_FREQ");
  // The whole paste is one undo step.
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps + 1);
  // Placed after FREQ and TASSES, under the same chapter.
  const wxTreeItemId pasted = duvodi::FindTreeItemByData(tree, questions);
  ASSERT_TRUE(pasted.IsOk());
  EXPECT_EQ(tree.GetKey(tree.GetPrevSibling(pasted)), 2);
}

namespace {

// A screens list and a resources pane that note what they are told.
class CNotingScreenList : public wxPanel, public duvodi::CScreenListPane {
 public:
  explicit CNotingScreenList(wxWindow* parent) : wxPanel(parent) {}
  void InsertScreenItem(int screen) override { said.push_back("insert " + std::to_string(screen)); }
  void RemoveScreenItem(int screen) override { said.push_back("remove " + std::to_string(screen)); }
  // The second argument is left out of the note, so the tests cannot tell its two values apart.
  void InsertScreenGroupItem(int group, bool) override { said.push_back("insert group " + std::to_string(group)); }
  void RemoveScreenGroupItem(int group) override { said.push_back("remove group " + std::to_string(group)); }
  void SelectScreen(int screen) override { said.push_back("select " + std::to_string(screen)); }
  void UpdateScreenItem(int screen) override { said.push_back("update " + std::to_string(screen)); }
  void RefreshItems() override { said.push_back("refresh"); }
  void Refill() override { said.push_back("refill"); }
  int GetActiveGroup() const override { return activeGroup; }
  std::vector<std::string> said;
  // The value -1 means that no group is chosen; a test sets it to steer which group the
  // application takes as current.
  int activeGroup = -1;
};

// It is a panel so that it can stand as a tab page, and a resources pane so that the application
// can call it.
class CNotingResources : public wxPanel, public duvodi::CResourcesPane {
 public:
  explicit CNotingResources(wxWindow* parent) : wxPanel(parent) {}
  void ShowResource(int resource) override { said.push_back("show " + std::to_string(resource)); }
  void HideResource(int resource) override { said.push_back("hide " + std::to_string(resource)); }
  void RefreshResource(int resource) override { said.push_back("refresh " + std::to_string(resource)); }
  void ReloadResource(int resource) override { said.push_back("reload " + std::to_string(resource)); }
  void Redraw() override { said.push_back("redraw"); }
  std::vector<std::string> said;
};

using Said = std::vector<std::string>;

}  // namespace

// Undo and redo in screen mode tell the screens list and the resources pane
// in the main frame's tabs what came back and what went.
TEST_F(UndoModeTest, TheScreensListAndTheResourcesPaneHearUndoAndRedo) {
  ChooseMenuItem(*frame, kScreenMode);
  ASSERT_EQ(app->GetMode(), 2);
  // The program's own list and resources tab are there; noting ones take their tabs.
  EXPECT_NE(frame->GetScreenListPane(), nullptr);
  EXPECT_NE(frame->GetResourceView(), nullptr) << "the resources tab";
  // Both panels are created with the pane bar as parent, and wx deletes children with their
  // parent, so the test does not delete them.
  auto* list = new CNotingScreenList(frame->GetLeftPaneBar());
  auto* resources = new CNotingResources(frame->GetLeftPaneBar());
  frame->SetTabPage(duvodi::CMainFrame::kTabScreens, list);
  frame->SetTabPage(duvodi::CMainFrame::kTabResources, resources);
  ASSERT_EQ(frame->GetScreenListPane(), list);
  ASSERT_EQ(frame->GetResourcesPane(), resources);
  EXPECT_EQ(frame->GetResourceView(), resources);
  EXPECT_EQ(app->GetScreenListView(), list);

  CQuestionnaire& copy = *app->GetWorkingCopy();
  AddScreensAndALogo(copy, app->GetMainQuestionnaire()->GetQuestion(1).GetCodeQuestion());
  auto before = std::make_unique<CEcran>(&copy);
  before->CopyProperties(copy.GetEcran(2));
  copy.GetAdrEcran(2)->SetDeleted(true);
  app->GetDocument().AddUndoAction(
      std::make_unique<duvodi::CScreenAction>(duvodi::CScreenAction::kScreens, std::move(before), 2));
  auto resource = std::make_unique<CMediaResource>(copy.GetResource(0));
  copy.GetAdrResource(0)->SetDeleted(true);
  app->GetDocument().AddUndoAction(
      std::make_unique<duvodi::CScreenAction>(duvodi::CScreenAction::kMedia, std::move(resource), 0));

  PressKey(*frame, "Ctrl+Z");
  // Exact comparison also catches surplus calls: setting up the screens and marking the deletions
  // must not have reached the pane.
  EXPECT_EQ(resources->said, (Said{"show 0", "redraw"}));
  PressKey(*frame, "Ctrl+Z");
  EXPECT_EQ(list->said, (Said{"insert 2", "refresh"}));
  PressKey(*frame, "Ctrl+Y");
  PressKey(*frame, "Ctrl+Y");
  // The notes were not cleared in between, so each list shows the undo followed by the redo.
  EXPECT_EQ(list->said, (Said{"insert 2", "refresh", "remove 2", "refresh"}));
  EXPECT_EQ(resources->said, (Said{"show 0", "redraw", "hide 0", "redraw"}));

  // The list's chosen group is the current one: its first live screen that
  // shows FREQ opens.
  list->activeGroup = 0;
  EXPECT_EQ(app->GetCurrentScreenGroup(), 0);
  EXPECT_TRUE(app->OpenScreenOfQuestion(1));
  EXPECT_NE(app->GetScreenView(1, false), nullptr);
  list->activeGroup = -1;
  // With no current group there is nowhere to search, although screen 1 still shows the question.
  EXPECT_FALSE(app->OpenScreenOfQuestion(1));
  list->said.clear();
  app->SelectScreenInList(1);
  app->UpdateScreenInList(1);
  app->RebuildScreenList();
  EXPECT_EQ(list->said, (Said{"select 1", "update 1", "refill"}));
  resources->said.clear();
  app->RefreshResourceItem(0);
  app->ReloadResourceItem(0);
  EXPECT_EQ(resources->said, (Said{"refresh 0", "reload 0"}));
  // Outside screen mode a screen is neither selected nor inserted.
  PressKey(*frame, "Ctrl+Q");
  // Cleared after the switch, so that anything noted while leaving screen mode does not count
  // against the two calls below.
  list->said.clear();
  app->SelectScreenInList(1);
  app->AddScreenToScreenList(1);
  EXPECT_TRUE(list->said.empty());
}
