// The "Ecrans" tab as the designer meets it on the sample: Ctrl+E, "Générer
// tout", then clicks, Ctrl+clicks, the popup's commands, F2 and Delete; each
// change one Ctrl+Z giving back the screens' bytes, and a save keeps them.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/propertybar/SizingPropertyBar.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/document/ScreenPage.h"
#include "authoring/screens/document/ScreenGroupDlg.h"
#include "authoring/properties/elements/DefaultElementPage.h"
#include "authoring/properties/elements/DefaultGeneralPage.h"
#include "authoring/properties/elements/DefaultTemplatePage.h"
#include "authoring/properties/elements/ResponseBlockPropertyPage.h"
#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/KvcPropertyPage.h"
#include "authoring/properties/PropertyListCtrl.h"
#include <wx/bmpcbox.h>
#include <wx/notebook.h>
#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ResponseGeometry.h"
#include "authoring/screens/run/ScreenWnd.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/screens/generation/dialog/GenerateFromExistingDlg.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/WebWalk.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/websettings/WebPages.h"
#include "authoring/websettings/ui/WebPageWnd.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::CScreenListView;
using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace screen_list {

// The command id SetUp picks from the frame's menu bar once Ctrl+E has changed the mode; the tests
// start from the screens that this command makes.
constexpr unsigned kGenerateAll = 32975;

// Key text such as "Ctrl+Z" goes to the frame as UTF-8. Undo, redo and the mode change are driven
// by key here, so a test also covers the accelerator's path to its command, not the document's
// undo list alone.
void Accelerator(duvodi::CMainFrame& frame, const wxString& text) {
  duvodi::testing::PressFrameKeys(frame, std::string(wxString(text).utf8_str()));
}

// Two objects are held equal when they serialise to the same bytes, which covers whatever
// Serialize writes without naming fields. A field that Serialize leaves out goes unseen by the
// tests built on this.
std::string Bytes(CObjet& object) {
  CMemoryArchiveStream stream;
  {
    // The archive lives in a block of its own: it is closed and destroyed before the stream under
    // it is read.
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    // Set before Serialize, so that every snapshot is written in the one newest layout; snapshots
    // written under different versions could not be compared.
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    object.Serialize(ar);
    ar.Close();
  }
  return stream.GetBytes();
}

// Screens by index, then groups by index, with no test for deletion: a screen marked deleted still
// counts. After an undo that leaves added elements behind, marked deleted, these bytes are not
// those of before; LiveBytes leaves such elements out.
std::string ScreensBytes(CQuestionnaire& q) {
  std::string all;
  for (int i = 0; i < q.GetNbreEcran(); ++i) all += Bytes(*q.GetAdrEcran(i));
  for (int i = 0; i < q.GetScreenGroupCount(); ++i) all += Bytes(*q.GetAdrScreenGroup(i));
  return all;
}

// What the respondent sees of a screen: its data and its live elements (an
// element whose addition was undone stays in the screen, deleted).
std::string LiveBytes(const CEcran& screen) {
  // The screen's own fields are written from a copy emptied of its elements, so that deleted
  // elements leave no trace in them and the caller's const screen is untouched.
  CEcran copy(screen);
  copy.DeleteAllElements();
  std::string all = Bytes(copy);
  // Bytes wants an object it may change, so the element is taken from a temporary copy of the
  // screen, which lives until the end of that expression. Elements A, B (deleted) and C give the
  // bytes of A then C, whatever places the deleted ones hold.
  for (int i = 0; i < screen.GetNbreElement(); ++i)
    if (!screen.GetAdrElement(i)->EstSupprime()) all += Bytes(*CEcran(screen).GetAdrElement(i));
  return all;
}

// The oracle of the order: a plain scan of the questions for each element.
int FirstQuestion(const CEcran& screen, const CQuestionnaire& q) {
  // The starting value has to be above any question's position, as std::min can only lower it. A
  // screen without a live question keeps it and so sorts behind the others.
  int first = CScreenListView::kNoQuestion;
  for (int e = 0; e < screen.GetNbreElement(); ++e) {
    const CElement& element = *screen.GetAdrElement(e);
    // Undone additions stay in a screen, marked deleted; counting them would sort a screen by a
    // question it no longer shows.
    if (element.EstSupprime()) continue;
    // The smallest position wins: live elements for the questions at positions 7 and 3 give 3, in
    // whatever order the elements stand.
    for (int i = 0; i < q.GetNbreQuestion(); ++i)
      if (q.GetQuestion(i).GetCodeQuestion() == element.GetCodeQuestion()) first = std::min(first, i);
  }
  return first;
}

// The direct children in the order shown, without their descendants. The cookie carries the walk's
// place from one call to the next. The list is a snapshot: an id whose item the tree has since
// deleted names nothing, so ask again after an edit that changes the rows.
std::vector<wxTreeItemId> Children(wxTreeCtrl& tree, const wxTreeItemId& parent) {
  std::vector<wxTreeItemId> items;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie))
    items.push_back(item);
  return items;
}

// A click on the item's label as the mouse gives it to the tree.
void Click(ui::CMultiTree& tree, const wxTreeItemId& item, bool ctrl = false) {
  // An item scrolled out of view has no bounding rectangle, so it is brought into view before
  // being measured.
  tree.EnsureVisible(item);
  wxRect rect;
  // The third argument asks for the label's rectangle, not the whole row's. A failed assertion
  // leaves this helper only; the calling test goes on with the selection it had.
  ASSERT_TRUE(tree.GetBoundingRect(item, rect, true));
  // Press and release are handed straight to the tree's event handler, without the real pointer,
  // so neither window stacking nor focus matters here. The Ctrl flag is set on both events, and it
  // makes a click extend the selection.
  for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent event(type);
    // Four pixels into the label at half its height: a label at (40, 60) that is 18 high is
    // clicked at (44, 69).
    event.SetPosition(rect.GetPosition() + wxPoint(4, rect.height / 2));
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    event.m_controlDown = ctrl;
    event.SetEventObject(&tree);
    tree.GetEventHandler()->ProcessEvent(event);
  }
}

// Sends a key-down and nothing else, without a character event: enough for F2 and Delete, which
// the list handles as keys, but not a way to type text into a field.
void Press(wxWindow& window, int code) {
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = code;
  key.SetEventObject(&window);
  window.GetEventHandler()->ProcessEvent(key);
}

// Where a user right-clicks the list: its selected screen's item.
wxPoint OnSelected(CScreenListView& list) {
  wxTreeCtrl& tree = list.Tree();
  // The item with the caret is preferred to the selected ones. After Ctrl+clicks it is the last
  // one clicked, so the right click lands on a selected item and the selection stays as the test
  // made it.
  wxTreeItemId item = tree.GetFocusedItem();
  // A tree with wxTR_MULTIPLE has to be asked through GetSelections; GetSelection is meant for
  // trees with one selection, which the other branch serves.
  if (!item.IsOk() && tree.HasFlag(wxTR_MULTIPLE)) {
    wxArrayTreeItemIds selected;
    if (tree.GetSelections(selected) > 0) item = selected[0];
  } else if (!item.IsOk()) {
    item = tree.GetSelection();
  }
  // The window is raised so that no other one covers the point where the popup will be asked for.
  if (wxWindow* top = wxGetTopLevelParent(&tree)) top->Raise();
  // With neither caret nor selection the popup is asked for near the tree's corner, so the caller
  // still gets a point inside the tree.
  return item.IsOk() ? nuvtest::ItemPoint(tree, item) : wxPoint(10, 10);
}

// The popup's item: present, and enabled as the popup shows it.
bool Offered(CScreenListView& list, unsigned id) {
  return nuvtest::CMenuUser().ShowPopupId(list.Tree(), OnSelected(list), ui::WxId(id)).enabled;
}

// The command runs inside this call, with any dialog or message it shows. A test therefore queues
// its answers with the prompter before calling, and finds their effects in place afterwards.
void Choose(CScreenListView& list, unsigned id) {
  // The assertion ends this helper alone: after a greyed or missing command the test continues,
  // and its next checks fail as well.
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(list.Tree(), OnSelected(list), ui::WxId(id)))
      << id << " is not offered by the popup";
  // Events the command posted, such as a window's closing or a refill, run before the caller looks
  // at the result.
  nuvtest::PumpRounds(5);
}

// The designer's popup a right click on the first selected element opens
// (the selection stays), its item `id` chosen there: false when it is
// greyed or missing.
bool FromDesignerPopup(duvodi::CScreenView& view, unsigned id) {
  // The selection decides where to click. With nothing selected the point stays at (10, 10), which
  // is how the popup of the bare screen is reached.
  const std::vector<int> selection = view.GetSelection();
  wxPoint at(10, 10);
  if (!selection.empty()) {
    // The tracker rectangle is in the drawing's coordinates; its middle is turned into a place in
    // the window by CalcScrolledPosition, which takes the scroll offset away.
    const CRectPixels r = view.GetTrackerRect(selection.front());
    const wxPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    at = view.CalcScrolledPosition(middle);
    // An element beyond the window's edge is scrolled to first, as a user
    // brings it into sight before right-clicking it.
    const wxSize client = view.GetClientSize();
    // A point outside the client area would put the right click on another window, or on none.
    if (!wxRect(client).Contains(at)) {
      int unitX = 0, unitY = 0;
      view.GetScrollPixelsPerUnit(&unitX, &unitY);
      // Scrolls until the element's middle is near the window's: a middle at x = 1000 in a window
      // 600 wide with units of 10 pixels gives (1000 - 300) / 10 = 70 units. Near the left or top
      // edge the value is held at 0; an axis that does not scroll gets -1, which leaves it alone.
      view.Scroll(unitX > 0 ? std::max(0, (middle.x - client.x / 2) / unitX) : -1,
                  unitY > 0 ? std::max(0, (middle.y - client.y / 2) / unitY) : -1);
      nuvtest::PumpRounds(3);
      // Scrolling moved the element, so its place is worked out again. If it still lies outside,
      // the result is false, the same as for a command that cannot be chosen.
      at = view.CalcScrolledPosition(middle);
      if (!wxRect(client).Contains(at)) return false;
    }
  }
  if (wxWindow* top = wxGetTopLevelParent(&view)) top->Raise();
  nuvtest::PumpRounds(3);
  const bool chosen = nuvtest::CMenuUser().ChoosePopupId(view, at, ui::WxId(id));
  nuvtest::PumpRounds(5);
  return chosen;
}

// A command of the screen designer as a user reaches it: from the popup,
// else from the main window's bar.
void RunInDesigner(duvodi::CScreenView& view, unsigned id) {
  // This menu is built to look the command up and is not shown; the popup used for the choice is
  // opened by the right click.
  wxMenu popup;
  view.BuildContextMenu(popup);
  // Being present is enough to take this branch. A command that the popup holds but greys fails
  // here and is not looked for in the main window's bar.
  if (popup.FindItem(ui::WxId(id))) {
    ASSERT_TRUE(FromDesignerPopup(view, id)) << id << " not chosen from the popup";
  } else {
    auto* frame = dynamic_cast<duvodi::CMainFrame*>(wxGetTopLevelParent(&view));
    ASSERT_NE(frame, nullptr);
    // Checked before the choice, so that a command found in no menu is reported as such and not as
    // a failed click.
    ASSERT_FALSE(nuvtest::MenuPath(*frame, ui::WxId(id)).empty()) << id << " is in no menu";
    duvodi::testing::ChooseFromBar(*frame, id);
  }
  nuvtest::PumpRounds(5);
}

}  // namespace screen_list

using screen_list::Accelerator;
using screen_list::Children;
using screen_list::Choose;
using screen_list::Click;
using screen_list::FirstQuestion;
using screen_list::Offered;
using screen_list::Press;
using screen_list::FromDesignerPopup;
using screen_list::RunInDesigner;
using screen_list::LiveBytes;
using screen_list::ScreensBytes;

// Gives each test its own application, opened on a copy of the bundled sample in a temporary
// folder, in the screens' mode with the screens generated. Rows of the list, indices of screens in
// the questionnaire and ids of questions are three different numbers here: IndexOf turns a row's
// item into a screen index, FindScreenItem does the reverse.
class ScreenListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test's body from running, but TearDown still runs; it repeats
    // the same check so as not to close an application that was not started.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    sample = folder.File("cafe.qex");
    std::string error;
    std::unique_ptr<CQuestionnaire> bundled = nuvtest::LoadBundledSample(error);
    ASSERT_NE(bundled, nullptr) << error;
    // The sample is written to the temporary folder and opened from there, so a test that edits or
    // saves works on a file that goes away with the folder.
    ASSERT_TRUE(bundled->SaveToExchangeFormat(sample, folder.File("none/")));
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    Accelerator(*frame, "Ctrl+E");
    // The change of mode is asserted before the generation, since the list's pane asked for below
    // belongs to this mode.
    ASSERT_EQ(app->GetMode(), 2);
    duvodi::testing::ChooseFromBar(*frame, screen_list::kGenerateAll);
    // The cast gives null when the pane is something else or missing; the tests use the pointer
    // without a further check, so it is settled here.
    list = dynamic_cast<CScreenListView*>(frame->GetScreenListPane());
    ASSERT_NE(list, nullptr);
    nuvtest::PumpRounds(5);
    // Screen property sheets open on the page the last one showed.
    duvodi::websettings::SetLastSheetPage(0);
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    // The frame is read while the application still runs and destroyed after ExitInstance. A SetUp
    // that stopped on an assertion comes through here too, hence the test for null.
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }
  // Asked anew at each use: after another file is opened the edited questionnaire is another
  // object, and a reference kept from before must not be used.
  CQuestionnaire& Edited() { return *app->GetEditedQuestionnaire(); }
  // The first group of the tree. With no group left, at() throws and the test fails, so a test
  // that deletes the group looks at the root's children directly. A second group, when there is
  // one, is child 1.
  wxTreeItemId Group() { return Children(list->Tree(), list->Tree().GetRootItem()).at(0); }
  // The rows of the first group only, even when the questionnaire has several.
  std::vector<wxTreeItemId> Screens() { return Children(list->Tree(), Group()); }
  // The screens the list shows, in its order.
  std::vector<int> Shown() {
    // These are indices of screens in the questionnaire, not row numbers: three rows may give 4,
    // 0, 7.
    std::vector<int> shown;
    for (const wxTreeItemId& item : Screens()) shown.push_back(list->IndexOf(item));
    return shown;
  }
  // The group's live screens, ordered by the oracle.
  std::vector<int> Expected() {
    CQuestionnaire& q = Edited();
    std::vector<int> screens;
    // The group's own list of screens is the source, so a screen that belongs to another group
    // does not appear in the expected order.
    const CScreenGroup& group = q.GetScreenGroup(list->GetActiveGroup());
    for (int i = 0; i < group.GetScreensCount(); ++i)
      if (!q.GetEcran(group.GetScreenIndex(i)).IsDeleted()) screens.push_back(group.GetScreenIndex(i));
    // The sort is stable: two screens that begin with the same question, or that have none, keep
    // the order the group holds them in. An unstable sort could give another order for them from
    // one library to the next.
    std::stable_sort(screens.begin(), screens.end(), [&](int a, int b) {
      return FirstQuestion(q.GetEcran(a), q) < FirstQuestion(q.GetEcran(b), q);
    });
    return screens;
  }
  // The position in the undo list. A test reads it before and after an action: one more means that
  // the action is one Ctrl+Z, the same value means that nothing was recorded.
  int Steps() { return app->GetDocument().UndoList().GetPosition(); }
  // The first screen showing only one question that fits.
  int ScreenOfOne(const std::function<bool(const CQuestion&)>& fits) {
    CQuestionnaire& q = Edited();
    for (const wxTreeItemId& item : Screens()) {
      // The ids come from the screen itself. The size is tested before ids[0] is read, so a screen
      // without questions is passed over.
      const std::vector<std::int32_t> ids = q.GetEcran(list->IndexOf(item)).GetUsedQuestionIDs();
      const CQuestion* found = nullptr;
      if (ids.size() == 1 && q.FindQuestionById(ids[0], found) && fits(*found)) return list->IndexOf(item);
    }
    // The result is a screen index, or -1 when no screen of the list fits; the tests assert that
    // it is not negative before using it.
    return -1;
  }
  // The screen opened from the list, with every live element selected.
  duvodi::CScreenView* OpenSelectingAll(int screen) {
    // The popup works on the selected screens, so the screen is clicked before the open command is
    // chosen.
    Click(list->Tree(), list->FindScreenItem(screen));
    Choose(*list, CScreenListView::kOpen);
    // With false the view is only looked up, not created: the window has to come from the command
    // just chosen. With true the same call opens one.
    duvodi::CScreenView* view = duvodi::FindScreenEditor(app->GetScreenView(screen, false)->GetFrame());
    // A selection is made of element indices in the screen. Deleted elements keep their index, so
    // the live ones need not be 0, 1, 2 in a row.
    std::vector<int> all;
    for (int i = 0; i < Edited().GetEcran(screen).GetNbreElement(); ++i)
      if (!Edited().GetEcran(screen).GetAdrElement(i)->EstSupprime()) all.push_back(i);
    // Without an editor the result is null; callers assert on it before going on.
    if (view) view->SetSelection(all);
    return view;
  }
  // The types in element order, with repeats, so that a test can count how many elements of a kind
  // a conversion made or removed.
  std::vector<std::int16_t> LiveKinds(int screen) {
    std::vector<std::int16_t> kinds;
    for (int i = 0; i < Edited().GetEcran(screen).GetNbreElement(); ++i)
      if (!Edited().GetEcran(screen).GetAdrElement(i)->EstSupprime())
        kinds.push_back(Edited().GetEcran(screen).GetAdrElement(i)->GetType());
    return kinds;
  }
  // Two neighbouring screens whose questions share their loops (none or the same).
  std::pair<int, int> MergeablePair() {
    // The pair returned holds positions in this list of rows, not screen indices; callers pass
    // them through Screens() and IndexOf, and do so before an edit shifts the rows.
    const std::vector<wxTreeItemId> items = Screens();
    CQuestionnaire& q = Edited();
    auto loopsOf = [&](int screen) {
      std::vector<std::int32_t> loops;
      for (std::int32_t id : q.GetEcran(screen).GetUsedQuestionIDs()) {
        // Two steps are needed: the id is turned into the question's position, and
        // IsQuestionInLoop takes that position.
        int position = -1;
        CListe found;
        if (q.FindQuestionById(id, position) && q.IsQuestionInLoop(position, found))
          loops.insert(loops.end(), found.begin(), found.end());
      }
      // Sorted and rid of repeats, so that the loops of a screen with several questions in one
      // loop are listed once.
      std::sort(loops.begin(), loops.end());
      loops.erase(std::unique(loops.begin(), loops.end()), loops.end());
      return loops;
    };
    // A pair is taken when both sets are empty, so its two screens lie outside the loops. Rows
    // with the loops {3}, {} and {} give {1, 2}. Writing i + 1 < size also keeps an empty list
    // from wrapping the unsigned count.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
      if (loopsOf(list->IndexOf(items[i])).empty() && loopsOf(list->IndexOf(items[i + 1])).empty())
        return {static_cast<int>(i), static_cast<int>(i + 1)};
    return {-1, -1};
  }

  // Members are destroyed in reverse order, so the application, declared further down, goes before
  // the folder that holds its files.
  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
  CScreenListView* list = nullptr;
};

TEST_F(ScreenListTest, ListsTheGroupWithItsScreensByFirstQuestion) {
  CQuestionnaire& q = Edited();
  ASSERT_EQ(Children(list->Tree(), list->Tree().GetRootItem()).size(), 1u);
  EXPECT_EQ(list->Tree().GetItemText(Group()).utf8_string(), q.GetScreenGroup(list->GetActiveGroup()).GetName());
  EXPECT_TRUE(list->Tree().IsBold(Group()));
  // Enough rows for the comparison of orders below to mean something.
  ASSERT_GT(Screens().size(), 10u);
  EXPECT_EQ(Shown(), Expected());
  for (const wxTreeItemId& item : Screens())
    EXPECT_EQ(list->Tree().GetItemText(item).utf8_string(), q.GetEcran(list->IndexOf(item)).GetCaption(q));
  // A screen that uses no question sorts after every screen that does.
  const int last = list->IndexOf(Screens().back());
  // The screen is emptied in the model, without a command, so nothing tells the list; FillTree is
  // called by hand before the order is read again.
  q.GetAdrEcran(list->IndexOf(Screens().front()))->DeleteAllElements();
  list->FillTree();
  EXPECT_EQ(Shown(), Expected());
  EXPECT_EQ(FirstQuestion(q.GetEcran(Shown().back()), q), CScreenListView::kNoQuestion);
  // The screen emptied stood first. Another screen at the end than before shows that it moved the
  // whole way down and not that the old last one happened to have no question.
  EXPECT_NE(Shown().back(), last);
  nuvtest::KeepPicture(*frame, "duvodi-screen-list");
}

// The refill that moves "Générer tout"'s gauge makes the same list, and
// counts each live screen's item once, in order; a deleted screen gets none.
TEST_F(ScreenListTest, TheReportingRefillCountsEachLiveScreenOnce) {
  CQuestionnaire& q = Edited();
  const std::vector<int> before = Shown();
  ASSERT_GT(before.size(), 2u);
  // The second screen is marked deleted in the model and the list is not yet refilled, so the
  // reporting refill is the one that has to leave it out.
  q.GetAdrEcran(before[1])->SetDeleted();
  std::vector<int> counts;
  // The callback gets the number of items added so far. With 12 rows before and one screen
  // deleted, the counts must be 1 to 11, one call for each item.
  list->RefillReporting([&](int added) { counts.push_back(added); });
  const std::vector<int> after = Shown();
  ASSERT_EQ(after.size(), before.size() - 1);
  EXPECT_EQ(after, Expected());
  std::vector<int> expected(after.size());
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
  EXPECT_EQ(counts, expected);
  // Once done, the plain refill reports nothing more.
  list->Refill();
  // The vector is captured by reference, so a callback still held by the list would have made it
  // longer during the plain refill.
  EXPECT_EQ(counts.size(), expected.size());
}

TEST_F(ScreenListTest, TheEnableRulesFollowTheSelection) {
  using L = CScreenListView;
  // One selection and what the popup must then offer. Commands left out of a case's map are not
  // checked for it; kTest, for instance, is looked at with one screen selected and not elsewhere.
  struct Case {
    const char* what;
    std::vector<int> screens;  // items clicked (Ctrl after the first); -1 the group
    std::map<unsigned, bool> enabled;
  };
  // What the table pins down: merging needs two screens and no group, renaming one item of either
  // sort, and a selection that mixes a group with a screen loses both deletion and properties.
  const std::vector<Case> cases = {
      {"one screen", {0},
       {{L::kSelectActiveGroup, false}, {L::kOpen, true}, {L::kMerge, false}, {L::kGenerate, true},
        {L::kRegenerate, true}, {L::kVerify, true}, {L::kDelete, true}, {L::kRename, true}, {L::kTest, true},
        {L::kGenerateFromExisting, true}, {L::kProperties, true}, {L::kUseAsDefaultTemplate, false}}},
      {"two screens", {0, 1},
       {{L::kSelectActiveGroup, false}, {L::kOpen, true}, {L::kMerge, true}, {L::kGenerate, false},
        {L::kRegenerate, true}, {L::kVerify, false}, {L::kDelete, true}, {L::kRename, false},
        {L::kGenerateFromExisting, false}, {L::kProperties, true}}},
      {"the group", {-1},
       {{L::kSelectActiveGroup, true}, {L::kOpen, false}, {L::kMerge, false}, {L::kGenerate, true},
        {L::kRegenerate, false}, {L::kVerify, true}, {L::kDelete, true}, {L::kRename, true},
        {L::kProperties, true}, {L::kUseAsDefaultTemplate, true}}},
      {"a group and a screen", {-1, 0},
       {{L::kSelectActiveGroup, false}, {L::kOpen, true}, {L::kMerge, false}, {L::kRegenerate, false},
        {L::kDelete, false}, {L::kRename, false}, {L::kProperties, false}}},
  };
  // A case begins with a click without Ctrl, which replaces the selection the case before it left;
  // the clicks after that add to it.
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.screens.size(); ++i)
      Click(list->Tree(), c.screens[i] < 0 ? Group() : Screens().at(static_cast<std::size_t>(c.screens[i])), i > 0);
    // One right click per selection, as a user reads the whole popup.
    const std::vector<nuvtest::SShownItem> shown = nuvtest::CMenuUser().ReadPopup(list->Tree(), screen_list::OnSelected(*list));
    // An empty list would make each expected false come true, so a popup that did not open ends
    // the test here.
    ASSERT_FALSE(shown.empty()) << c.what << ": no popup came";
    // A command missing from the popup counts as not offered, the same as one shown greyed.
    // Submenu entries are passed over, as an id there is not a command to choose.
    auto offered = [&](unsigned id) {
      for (const nuvtest::SShownItem& item : shown)
        if (!item.submenu && item.id == id) return item.enabled;
      return false;
    };
    for (const auto& [id, on] : c.enabled) EXPECT_EQ(offered(id), on) << c.what << ": " << id;
    // A new group needs no selection.
    EXPECT_TRUE(offered(L::kNewGroup)) << c.what;
  }
}

TEST_F(ScreenListTest, MergingTwoScreensIsOneUndoStep) {
  CQuestionnaire& q = Edited();
  const auto [first, second] = MergeablePair();
  // When no pair was found both numbers are -1, which would index far outside the rows once cast
  // to an unsigned type.
  ASSERT_GE(first, 0);
  // Both screen indices are taken before the merge. The rows change with it, the indices in the
  // questionnaire do not: the merged screen is marked deleted and keeps its place.
  const int target = list->IndexOf(Screens()[static_cast<std::size_t>(first)]);
  const int merged = list->IndexOf(Screens()[static_cast<std::size_t>(second)]);
  // Open the second screen's window: the merge closes it.
  Click(list->Tree(), Screens()[static_cast<std::size_t>(second)]);
  Choose(*list, CScreenListView::kOpen);
  // The window has to be open beforehand, or its absence after the merge would show nothing.
  ASSERT_NE(app->GetScreenView(merged, false), nullptr);
  const std::string before = ScreensBytes(q);
  // Counts deleted elements too, as it serves as the index at which the merge starts to append.
  const int elements = q.GetEcran(target).GetNbreElement();
  const int count = static_cast<int>(Screens().size());
  // The lowest bottom is worked out from the height each element really takes, in pixels, brought
  // to twips by 15 a pixel: an element at y = 300 that is 20 pixels high ends at 600.
  double bottom = 0;
  for (int e = 0; e < elements; ++e)
    bottom = std::max(bottom, q.GetAdrEcran(target)->GetAdrElement(e)->m_rect.m_y +
                                  15.0 * q.GetAdrEcran(target)->GetAdrElement(e)->GetRealHeight(q, nullptr));
  // Starts above any coordinate of a screen, so that the first element sets it. The reference to
  // the merged screen is used again after the merge, which is possible because the screen is
  // marked deleted and not taken out.
  double secondTop = 1e9;
  const CEcran& from = q.GetEcran(merged);
  for (int e = 0; e < from.GetNbreElement(); ++e) secondTop = std::min(secondTop, from.GetAdrElement(e)->m_rect.m_y);

  Click(list->Tree(), Screens()[static_cast<std::size_t>(first)]);
  Click(list->Tree(), Screens()[static_cast<std::size_t>(second)], true);
  // Read after the clicks and just before the command, so that the difference is the command's
  // own.
  const int steps = Steps();
  Choose(*list, CScreenListView::kMerge);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_TRUE(q.GetEcran(merged).IsDeleted());
  EXPECT_EQ(app->GetScreenView(merged, false), nullptr);
  // The elements of the second screen are appended to the first, so the count is the sum of both
  // and the new ones begin at the old count.
  ASSERT_EQ(q.GetEcran(target).GetNbreElement(), elements + from.GetNbreElement());
  EXPECT_EQ(static_cast<int>(Screens().size()), count - 1);
  // The second screen's elements keep their layout 150 twips below the first's lowest bottom.
  double addedTop = 1e9;
  for (int e = elements; e < q.GetEcran(target).GetNbreElement(); ++e)
    addedTop = std::min(addedTop, q.GetEcran(target).GetAdrElement(e)->m_rect.m_y);
  // The whole block moves by one distance. With a lowest bottom of 600 and a second screen
  // starting at 150, its top element must land at 900: 900 - 150 = 750 = 600 + 150.
  EXPECT_DOUBLE_EQ(addedTop - secondTop, bottom + 150);
  const std::string after = ScreensBytes(q);

  Accelerator(*frame, "Ctrl+Z");
  EXPECT_FALSE(q.GetEcran(merged).IsDeleted());
  EXPECT_EQ(static_cast<int>(Screens().size()), count);
  EXPECT_EQ(Shown(), Expected());
  // The added elements stay, deleted: the merged-into screen shows what it showed.
  for (int e = elements; e < q.GetEcran(target).GetNbreElement(); ++e)
    EXPECT_TRUE(q.GetEcran(target).GetAdrElement(e)->EstSupprime());
  Accelerator(*frame, "Ctrl+Y");
  // Deleted elements are part of these bytes, so a redo that appended fresh copies instead of
  // reviving the ones already there would not match.
  EXPECT_EQ(ScreensBytes(q), after);
  EXPECT_EQ(static_cast<int>(Screens().size()), count - 1);
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_EQ(ScreensBytes(q).size(), before.size() + (after.size() - before.size()));
}

TEST_F(ScreenListTest, AMergeOfScreensInDifferentLoopsIsRefused) {
  CQuestionnaire& q = Edited();
  // A screen of a loop's question and a screen outside every loop.
  int inLoop = -1, outside = -1;
  for (std::size_t i = 0; i < Screens().size(); ++i) {
    const int screen = list->IndexOf(Screens()[i]);
    bool loop = false;
    for (std::int32_t id : q.GetEcran(screen).GetUsedQuestionIDs()) {
      int position = -1;
      CListe found;
      // One question inside a loop is enough to make the screen a loop's screen; once that is
      // known the remaining lookups are skipped.
      loop = loop || (q.FindQuestionById(id, position) && q.IsQuestionInLoop(position, found));
    }
    (loop ? inLoop : outside) = static_cast<int>(i);
    // The scan ends as soon as it has one row of each sort.
    if (inLoop >= 0 && outside >= 0) break;
  }
  ASSERT_GE(inLoop, 0);
  ASSERT_GE(outside, 0);
  // The loop's screen first, so that it is no smaller list than the other's.
  Click(list->Tree(), Screens()[static_cast<std::size_t>(inLoop)]);
  Click(list->Tree(), Screens()[static_cast<std::size_t>(outside)], true);
  const std::string before = ScreensBytes(q);
  const int steps = Steps();
  // The loops of one list are compared over the shorter one: an empty list matches anything.
  bool loops = false;
  // The check itself is called here, not the command. The loop's screen has a loop and the other
  // has none, so the shorter list is empty and there is nothing to disagree on: the result is
  // true, and the second value says that loops were met.
  EXPECT_TRUE(list->CheckMergeLoops({list->IndexOf(Screens()[static_cast<std::size_t>(inLoop)]),
                                     list->IndexOf(Screens()[static_cast<std::size_t>(outside)])},
                                    loops));
  EXPECT_TRUE(loops);
  // Two loops' screens differ: refused with the message, nothing changed.
  int otherLoop = -1;
  // The loops of the row already found are compared with those of the other rows, to find a screen
  // whose loop is a different one.
  std::vector<std::int32_t> firstLoops;
  auto loopsOf = [&](int screen) {
    std::vector<std::int32_t> all;
    for (std::int32_t id : q.GetEcran(screen).GetUsedQuestionIDs()) {
      int position = -1;
      CListe found;
      if (q.FindQuestionById(id, position) && q.IsQuestionInLoop(position, found))
        all.insert(all.end(), found.begin(), found.end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  };
  firstLoops = loopsOf(list->IndexOf(Screens()[static_cast<std::size_t>(inLoop)]));
  for (std::size_t i = 0; i < Screens().size(); ++i) {
    const std::vector<std::int32_t> here = loopsOf(list->IndexOf(Screens()[i]));
    // Rows without a loop are left aside, since the check lets them merge with anything. The lists
    // are sorted, so front() is the smallest loop of each.
    if (!here.empty() && here.front() != firstLoops.front()) otherLoop = static_cast<int>(i);
  }
  ASSERT_GE(otherLoop, 0) << "the sample has two loops with screens";
  Click(list->Tree(), Screens()[static_cast<std::size_t>(inLoop)]);
  Click(list->Tree(), Screens()[static_cast<std::size_t>(otherLoop)], true);
  // Queued before the command, because the message appears while the command runs. The literal is
  // cut after \xA9 since a hexadecimal escape takes in as many hex digits as follow, and the c of
  // "crans" is one.
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de fusionner ces \xC3\xA9" "crans");
  Choose(*list, CScreenListView::kMerge);
  // No answer left over shows that the message was really asked, not just that nothing changed.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(ScreensBytes(q), before);
  // A refused merge may not leave an empty step behind: the next Ctrl+Z would then seem to do
  // nothing.
  EXPECT_EQ(Steps(), steps);
}

TEST_F(ScreenListTest, F2RenamesAndDeleteThenCtrlZBringsBothBackSorted) {
  CQuestionnaire& q = Edited();
  const std::string before = ScreensBytes(q);
  const std::vector<int> order = Shown();
  ui::CMultiTree& tree = list->Tree();

  // F2 on one screen, a new name typed, Enter.
  frame->Raise();
  // The rename is typed with real keys, which go to the window that has the focus: the frame is
  // raised, and the tree is clicked and focused first.
  Click(tree, Screens()[2]);
  tree.SetFocus();
  const int renamed = list->IndexOf(Screens()[2]);
  Press(tree, WXK_F2);
  // The label's editor comes up through events, so its presence is waited for before it is used.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() != nullptr; }));
  wxTextCtrl& edit = *tree.GetEditControl();
  edit.SetFocus();
  // The old name is selected so that the typed text takes its place instead of being added to it.
  edit.SelectAll();
  nuvtest::PumpRounds(5);
  {
    // The simulator sends keystrokes to whatever has the focus. The pause between the text and
    // Return lets the letters arrive before the editor closes.
    wxUIActionSimulator user;
    user.Text("Accueil");
    nuvtest::PumpRounds(10);
    user.Char(WXK_RETURN);
  }
  // From here on the editor is gone and the reference to it must not be used.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() == nullptr; }));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(q.GetEcran(renamed).GetCaption(q), "Accueil");
  EXPECT_EQ(tree.GetItemText(list->FindScreenItem(renamed)).utf8_string(), "Accueil");
  Accelerator(*frame, "Ctrl+Z");
  // Equal bytes show more than the old caption back: whatever the rename recorded in the screen is
  // undone too.
  EXPECT_EQ(ScreensBytes(q), before);
  EXPECT_NE(tree.GetItemText(list->FindScreenItem(renamed)).utf8_string(), "Accueil");

  // Delete on two screens: one step; Ctrl+Z brings both back in their places.
  const int steps = Steps();
  Click(tree, Screens()[1]);
  Click(tree, Screens()[4], true);
  // Both indices are read before the key, as rows 1 and 4 name other screens once the two are
  // gone.
  const int a = list->IndexOf(Screens()[1]), b = list->IndexOf(Screens()[4]);
  Press(tree, WXK_DELETE);
  EXPECT_TRUE(q.GetEcran(a).IsDeleted());
  EXPECT_TRUE(q.GetEcran(b).IsDeleted());
  EXPECT_EQ(Shown().size(), order.size() - 2);
  // Two screens deleted by one key press are one step, so a single Ctrl+Z brings both back.
  EXPECT_EQ(Steps(), steps + 1);
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_EQ(Shown(), order);
  EXPECT_EQ(ScreensBytes(q), before);
  Accelerator(*frame, "Ctrl+Y");
  EXPECT_EQ(Shown().size(), order.size() - 2);

  // Saved and opened again: the screens are as left.
  auto liveCaptions = [&] {
    // The captions of live screens in index order, read from the questionnaire and not from the
    // list, so that the file's round trip is compared apart from the tree's sorting.
    std::vector<std::string> captions;
    CQuestionnaire& edited = Edited();
    for (int i = 0; i < edited.GetNbreEcran(); ++i)
      if (!edited.GetEcran(i).IsDeleted()) captions.push_back(edited.GetEcran(i).GetCaption(edited));
    return captions;
  };
  const std::vector<std::string> left = liveCaptions();
  const std::string saved = folder.File("saved.qex");
  // The document is pointed at a new file before it is saved, so that the sample copy is not
  // overwritten and the file opened next is the one just written.
  ASSERT_TRUE(app->GetDocument().ChangeFilePath(saved, true));
  ASSERT_TRUE(app->GetDocument().SaveQuestionnaire());
  ASSERT_TRUE(app->OpenQuestionnaire(saved, true));
  Accelerator(*frame, "Ctrl+E");
  // The pane is asked for again after the opening and the mode change, instead of trusting the
  // pointer from SetUp.
  list = dynamic_cast<CScreenListView*>(frame->GetScreenListPane());
  ASSERT_NE(list, nullptr);
  // The deletion redone above was saved with the file: the two screens are still missing after the
  // reopening.
  EXPECT_EQ(Shown().size(), order.size() - 2);
  EXPECT_EQ(liveCaptions(), left);
  EXPECT_EQ(Shown(), Expected());
}

TEST_F(ScreenListTest, ADeletedGroupComesBackWithItsScreens) {
  CQuestionnaire& q = Edited();
  const std::vector<int> order = Shown();
  const std::string before = ScreensBytes(q);
  Click(list->Tree(), Group());
  Choose(*list, CScreenListView::kDelete);
  // The root has no child left, which is why Group() cannot be called at this point.
  EXPECT_TRUE(Children(list->Tree(), list->Tree().GetRootItem()).empty());
  EXPECT_TRUE(q.GetScreenGroup(0).IsDeleted());
  Accelerator(*frame, "Ctrl+Z");
  ASSERT_EQ(Children(list->Tree(), list->Tree().GetRootItem()).size(), 1u);
  // The screens came back under the group in the same order, though the deletion was asked for on
  // the group alone.
  EXPECT_EQ(Shown(), order);
  EXPECT_EQ(ScreensBytes(q), before);
}

// "Génerer à partir d'un existant" on a second group: its dialog offers the
// first group by its template name; the copies keep the model's layout. Done
// again, the group's screens are asked about, then replaced for good.
TEST_F(ScreenListTest, AGroupTakesTheScreensOfAnotherOne) {
  CQuestionnaire& q = Edited();
  const int model = list->GetActiveGroup();
  // The new group's index in the questionnaire; a negative value would mean that none was added.
  const int target = app->AddScreenGroup();
  ASSERT_GE(target, 0);
  q.GetAdrScreenGroup(target)->SetName("Tablette");
  // The dialog lists groups by this template name, and the target shows by its own name, so the
  // two texts cannot be taken for one another below.
  q.GetAdrScreenGroup(model)->GetGenerationSettings().SetTemplateName("Modèle PC");
  // A deleted element and a deleted screen of the model are no part of the copy.
  const CScreenGroup& from = q.GetScreenGroup(model);
  std::vector<int> live;
  for (int i = 0; i < from.GetScreensCount(); ++i) live.push_back(from.GetScreenIndex(i));
  // live[1] is marked deleted, then an element of live[0]; the entry is erased from the vector
  // only afterwards, so that both indices still mean what they did when read. From here live holds
  // the screens a copy should have, in order.
  q.GetAdrEcran(live[1])->SetDeleted(true);
  q.GetAdrEcran(live[0])->GetAdrElement(0)->SetDeleted(true);
  live.erase(live.begin() + 1);
  list->FillTree();
  // Groups follow one another under the root, so child 1 is the group added last.
  const wxTreeItemId second = Children(list->Tree(), list->Tree().GetRootItem()).at(1);
  EXPECT_EQ(list->Tree().GetItemText(second).utf8_string(), "Tablette");

  // Declared outside the handler because the handler serves three openings of the dialog; the
  // attempt without a choice is made in the first one only.
  bool tryWithoutChoice = true;
  // Kept in a variable so that it can be queued again for the later rounds. It runs inside the
  // command, when the dialog opens.
  auto pickTheModel = [&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto* box = user.Dialog().Item<wxListBox>(duvodi::CGenerateScreensFromexistingDlg::IDC_LIST);
    ASSERT_NE(box, nullptr);
    // One row: the group being filled is not offered as its own model.
    ASSERT_EQ(box->GetCount(), 1u);
    EXPECT_EQ(box->GetString(0).utf8_string(), "Modèle PC");
    EXPECT_EQ(user.Dialog().GetWindowText(), "Tablette");
    // OK without a choice asks for one and stays (the toolkit may have
    // chosen the first row when the list took the focus).
    if (tryWithoutChoice) {
      tryWithoutChoice = false;
      box->SetSelection(wxNOT_FOUND);
      nuvtest::Prompter().AnswerMessage(IDOK, "Select a Screens Template");
      // This click must leave the dialog open, as it is used again right after; the assertion that
      // follows the message checks it.
      ASSERT_TRUE(user.Click(IDOK));
      ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
      EXPECT_TRUE(user.Dialog().IsOpen());
    }
    // Row 0 is the model, the one entry, chosen explicitly because the selection was taken away
    // just before.
    box->SetSelection(0);
    ASSERT_TRUE(user.Click(IDOK));
  };
  nuvtest::Prompter().AnswerDialog(pickTheModel, duvodi::CGenerateScreensFromexistingDlg::IDD);
  Click(list->Tree(), second);
  Choose(*list, CScreenListView::kGenerateFromExisting);
  const CScreenGroup& made = q.GetScreenGroup(target);
  ASSERT_EQ(made.GetScreensCount(), static_cast<int>(live.size()));
  // Copy i of the target stands for live[i] of the model, so the two lists are walked side by
  // side.
  for (std::size_t i = 0; i < live.size(); ++i) {
    const CEcran& source = q.GetEcran(live[i]);
    const CEcran& copy = q.GetEcran(made.GetScreenIndex(static_cast<int>(i)));
    EXPECT_EQ(copy.GetGroup(), target);
    std::vector<const CElement*> kept;
    for (int e = 0; e < source.GetNbreElement(); ++e)
      if (!source.GetAdrElement(e)->EstSupprime()) kept.push_back(source.GetAdrElement(e));
    // The count is asserted before the elements are compared, since the copies are then read by
    // the same positions as the kept ones. The element deleted in the model must have no copy, not
    // even a deleted one.
    ASSERT_EQ(copy.GetNbreElement(), static_cast<int>(kept.size())) << i;
    for (std::size_t e = 0; e < kept.size(); ++e) {
      EXPECT_EQ(copy.GetAdrElement(static_cast<int>(e))->m_rect, kept[e]->m_rect);
      EXPECT_EQ(copy.GetAdrElement(static_cast<int>(e))->GetType(), kept[e]->GetType());
    }
  }
  ASSERT_EQ(Children(list->Tree(), list->Tree().GetRootItem()).size(), 2u);

  // Again: the screens it has are asked about; No keeps them.
  const wxTreeItemId again = Children(list->Tree(), list->Tree().GetRootItem()).at(1);
  const int first = made.GetScreenIndex(0);
  // Opened on purpose: without a window on a screen about to be replaced, its closing could not be
  // seen.
  app->GetScreenView(first, true);
  ASSERT_NE(app->GetScreenView(first, false), nullptr);
  nuvtest::Prompter().AnswerDialog(pickTheModel, duvodi::CGenerateScreensFromexistingDlg::IDD);
  // The message comes after the dialog's OK, so its answer is queued next to the dialog's and both
  // are used up by one command.
  nuvtest::Prompter().AnswerMessage(IDNO, "Des \xC3\xA9" "crans ont \xC3\xA9t\xC3\xA9 g\xC3\xA9n\xC3\xA9r\xC3\xA9s");
  Click(list->Tree(), again);
  Choose(*list, CScreenListView::kGenerateFromExisting);
  EXPECT_FALSE(q.GetEcran(first).IsDeleted());
  EXPECT_NE(app->GetScreenView(first, false), nullptr);
  // Yes: the old ones go, their window closes and no undo step points at them.
  Click(list->Tree(), Screens().at(0));
  // Deletes a screen of the model, which does two things: the undo list is no longer empty, and
  // the model has one screen less to lend.
  Press(list->Tree(), WXK_DELETE);
  ASSERT_GT(Steps(), 0);
  nuvtest::Prompter().AnswerDialog(pickTheModel, duvodi::CGenerateScreensFromexistingDlg::IDD);
  nuvtest::Prompter().AnswerMessage(IDYES, "Des \xC3\xA9" "crans ont \xC3\xA9t\xC3\xA9 g\xC3\xA9n\xC3\xA9r\xC3\xA9s");
  Click(list->Tree(), Children(list->Tree(), list->Tree().GetRootItem()).at(1));
  Choose(*list, CScreenListView::kGenerateFromExisting);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(q.GetEcran(first).IsDeleted());
  EXPECT_EQ(app->GetScreenView(first, false), nullptr);
  // The replaced screens are gone for good, so the list of steps is emptied; a step kept from
  // before could refer to them.
  EXPECT_EQ(Steps(), 0);
  // One fewer than the first time, because of the model's screen deleted above: with 19 live
  // screens at first, the second copy makes 18.
  EXPECT_EQ(q.GetScreenGroup(target).GetScreensCount(), static_cast<int>(live.size()) - 1);
}

// "Propriétés" on three screens: what differs shows nothing until set; a new
// background colour and the ticked "Voir les éléments désactivés" go to all
// three as one step, which Ctrl+Z gives back byte for byte.
// The property pane follows the list: chosen screens show their rows, a
// chosen group the questionnaire's.
TEST_F(ScreenListTest, ScreensChosenInTheListShowTheirRowsInThePropertyPane) {
  using duvodi::CViewPropertyManager;
  // The bar is cast to its own class, as the kind of thing it shows is asked of it below.
  auto* bar = dynamic_cast<duvodi::CSizingPropertyBar*>(frame->GetPropertyBar());
  ASSERT_NE(bar, nullptr);
  frame->SetActiveTab(duvodi::CMainFrame::kTabScreens);
  Click(list->Tree(), Screens().at(0));
  Click(list->Tree(), Screens().at(1), true);
  // The pane follows the selection with a delay, so the kind is waited for and not read right
  // after the click.
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return bar->GetKind() == CViewPropertyManager::kScreens; }));
  Click(list->Tree(), Group());
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return bar->GetKind() == CViewPropertyManager::kQuestionnaire; }));
}

TEST_F(ScreenListTest, PropertiesOfThreeScreensAreOneUndoStep) {
  CQuestionnaire& q = Edited();
  const std::vector<wxTreeItemId> items = Screens();
  const int a = list->IndexOf(items[0]), b = list->IndexOf(items[1]), c = list->IndexOf(items[2]);
  // Two pictures positions and mixed shifts; the rest alike.
  q.GetAdrEcran(b)->m_backgroundPlacement = 3;
  // Set in the model and not through the sheet: these differences belong to the starting state,
  // and the bytes taken next include them.
  q.GetAdrEcran(c)->m_shiftElementsUp = true;
  const std::string before = ScreensBytes(q);
  const int steps = Steps();
  Click(list->Tree(), items[0]);
  Click(list->Tree(), items[1], true);
  Click(list->Tree(), items[2], true);
  // The handler is queued here and runs when the properties command opens the sheet, further down.
  // Variables are captured by reference, which holds because the test is still inside this
  // function at that time.
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), "duvodi-screen-properties");
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    EXPECT_EQ(sheet.GetWindowText(), "Propri\xC3\xA9t\xC3\xA9s de l'\xC3\xA9" "cran");
    auto& page = dynamic_cast<duvodi::CScreenPage&>(*sheet.GetPage(0));
    using P = duvodi::CScreenPage;
    // A caption belongs to one screen, so with three chosen the field is empty and cannot be
    // edited.
    EXPECT_FALSE(page.GetDlgItem(P::IDC_CAPTION)->IsEnabled());
    EXPECT_EQ(page.Item<wxTextCtrl>(P::IDC_CAPTION)->GetValue(), "") << "three screens have no one title";
    // The placements are 0, 3 and 0: no one value holds for the three, so nothing is selected. The
    // sub-form choice is alike in the three and shows its value.
    EXPECT_EQ(page.Item<wxChoice>(P::IDC_PICTURE_POSITION)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(page.Item<wxChoice>(P::IDC_SUBFORM)->GetSelection(), 0);
    // One screen shifts and two do not, so the box is in its third state, which stands for "leave
    // as it is" until it is clicked.
    EXPECT_EQ(page.Item<wxCheckBox>(P::IDC_SHIFT_UP)->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_EQ(page.Item<wxCheckBox>(P::IDC_SHOW_DISABLED)->Get3StateValue(), wxCHK_UNCHECKED);
    // The colour is queued before the button is clicked, since the click opens the colour dialog
    // and does not return until it is answered.
    nuvtest::Prompter().AnswerColour(0x00C0FF);
    ASSERT_TRUE(user.Click(*page.GetDlgItem(P::IDC_BACK)));
    ASSERT_TRUE(user.Click(*page.GetDlgItem(P::IDC_SHOW_DISABLED)));
    EXPECT_EQ(page.Item<wxCheckBox>(P::IDC_SHOW_DISABLED)->Get3StateValue(), wxCHK_CHECKED);
    // The mixed box clicked once: unchecked for all.
    ASSERT_TRUE(user.Click(*page.GetDlgItem(P::IDC_SHIFT_UP)));
    EXPECT_EQ(page.Item<wxCheckBox>(P::IDC_SHIFT_UP)->Get3StateValue(), wxCHK_UNCHECKED);
    ASSERT_TRUE(user.Click(IDOK));
  });
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Steps(), steps + 1);
  for (int screen : {a, b, c}) {
    EXPECT_EQ(q.GetEcran(screen).m_backColour, 0x00C0FFu) << screen;
    EXPECT_TRUE(q.GetEcran(screen).m_showDisabledElements) << screen;
    EXPECT_FALSE(q.GetEcran(screen).m_shiftElementsUp) << screen;
  }
  // What was mixed and left alone stays each screen's own.
  EXPECT_EQ(q.GetEcran(b).m_backgroundPlacement, 3);
  // The placement still differs between the screens: a choice left blank in the sheet must not be
  // written as some value to all of them.
  EXPECT_EQ(q.GetEcran(a).m_backgroundPlacement, 0);
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_EQ(ScreensBytes(q), before);
  // The position is back where it was, so the three screens and three kinds of change took one
  // step.
  EXPECT_EQ(Steps(), steps);

  // Opened and closed with OK without a change: no step.
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    ASSERT_TRUE(user.Click(IDOK));
  });
  Choose(*list, CScreenListView::kProperties);
  // An OK without a change may not record a step, though the sheet went through its normal
  // closing.
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(ScreensBytes(q), before);
}

// "Utiliser comme modèle par défaut": settings already in a library are named
// from there; else they are saved in the user's library first.
TEST_F(ScreenListTest, TheGroupsSettingsBecomeTheDefaultTemplate) {
  CQuestionnaire& q = Edited();
  // Two libraries, one standing for the user's and one for the shared one; the setting written at
  // the end tells which of them holds the template.
  const std::string local = folder.File("local.mdb"), global = folder.File("global.mdb");
  for (const std::string& path : {local, global}) {
    ::CDBLibrary library(path);
    ASSERT_TRUE(library.Create()) << library.GetLastError();
  }
  // The paths are set through the application's settings, which the command reads; the default
  // template starts out empty so that what is found afterwards was written by the command.
  duvodi::CIniFile ini;
  ini.SetLibraryPath(local);
  ini.SetGlobalLibraryPath(global);
  ini.SetDefaultTemplates("");
  // Opens the library anew for each reading, so the result is what reached the file. The library
  // is closed when the function returns, before the application works on it again.
  auto templates = [](const std::string& path) {
    ::CDBLibrary library(path);
    std::vector<CGenerationSettings> all;
    EXPECT_TRUE(library.Open(true));
    // An empty library may answer false here; that is accepted as long as the list is empty as
    // well.
    EXPECT_TRUE(library.GetGenerationSettingsTemplateList(all) || all.empty());
    return all;
  };
  q.GetAdrScreenGroup(list->GetActiveGroup())->GetGenerationSettings().SetTemplateName("Sondage PC");
  const CGenerationSettings& settings = q.GetScreenGroup(list->GetActiveGroup()).GetGenerationSettings();

  // Equal settings in the global library only: named from there, nothing saved.
  {
    ::CDBLibrary library(global);
    // Opened for writing, in a block of its own, so that it is closed again before the command
    // looks for the template.
    ASSERT_TRUE(library.Open(false));
    CGenerationSettings stored(settings);
    // The stored copy does not carry the id that the group's settings have; the id to expect is
    // read back from the library.
    stored.SetID(0);
    ASSERT_TRUE(library.SaveGenerationSettingsTemplate(stored)) << library.GetLastError();
  }
  const std::int32_t globalId = templates(global).at(0).GetID();
  Click(list->Tree(), Group());
  Choose(*list, CScreenListView::kUseAsDefaultTemplate);
  // The digit before the sign tells the library: 2 for the global one, 1 for the user's. Template
  // 5 of the global library is written as "2=5;".
  EXPECT_EQ(ini.GetDefaultTemplates(), "2=" + std::to_string(globalId) + ";");
  // Equal settings were found, so nothing was copied into the user's library.
  EXPECT_TRUE(templates(local).empty());
  EXPECT_EQ(templates(global).size(), 1u);

  // Changed settings: saved as a new template of the user's library.
  q.GetAdrScreenGroup(list->GetActiveGroup())->GetGenerationSettings().SetGenerationBackColour(0x336699);
  // The group is still selected from the click above; the changed colour makes its settings unlike
  // the one stored, so none can be named from a library.
  Choose(*list, CScreenListView::kUseAsDefaultTemplate);
  const std::vector<CGenerationSettings> saved = templates(local);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved[0].CompareSettings(settings));
  EXPECT_EQ(ini.GetDefaultTemplates(), "1=" + std::to_string(saved[0].GetID()) + ";");
  // The same settings again: found in the user's library, nothing added.
  Choose(*list, CScreenListView::kUseAsDefaultTemplate);
  // The comparison is by settings and not by name or by the fact of a previous save: the same
  // values a second time add no entry.
  EXPECT_EQ(templates(local).size(), 1u);
  // Other settings under the same name: replacing is asked; No keeps it all.
  q.GetAdrScreenGroup(list->GetActiveGroup())->GetGenerationSettings().SetGenerationBackColour(0x112233);
  nuvtest::Prompter().AnswerMessage(IDNO, "Un mod\xC3\xA8le avec le m\xC3\xAAme nom existe d\xC3\xA9j\xC3\xA0");
  Choose(*list, CScreenListView::kUseAsDefaultTemplate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // After No the default still names the template saved earlier, whose settings are no longer the
  // group's.
  EXPECT_EQ(ini.GetDefaultTemplates(), "1=" + std::to_string(saved[0].GetID()) + ";");
  // Yes replaces that template under its id.
  nuvtest::Prompter().AnswerMessage(IDYES, "Un mod\xC3\xA8le avec le m\xC3\xAAme nom existe d\xC3\xA9j\xC3\xA0");
  Choose(*list, CScreenListView::kUseAsDefaultTemplate);
  const std::vector<CGenerationSettings> replaced = templates(local);
  ASSERT_EQ(replaced.size(), 1u);
  // The id is kept on replacement, so a setting that names the template by id stays valid.
  EXPECT_EQ(replaced[0].GetID(), saved[0].GetID());
  EXPECT_EQ(replaced[0].GetGenerationBackColour(), 0x112233u);
  // The settings outlive the test, so they are emptied again: a later test must not look for
  // libraries in a folder that is gone.
  ini.SetLibraryPath("");
  ini.SetGlobalLibraryPath("");
  ini.SetDefaultTemplates("");
}

// Alt+Enter in the designer with nothing selected: the screen's own
// properties; a cleared title gives the default caption, one undo step.
TEST_F(ScreenListTest, AltEnterInTheDesignerEditsTheScreen) {
  CQuestionnaire& q = Edited();
  const int screen = list->IndexOf(Screens()[3]);
  // A title given beforehand, so that clearing it in the sheet has something to take away. It is
  // set in the model and is part of the state the undo must give back.
  q.GetAdrEcran(screen)->SetCaption("Mon titre", true);
  Click(list->Tree(), Screens()[3]);
  Choose(*list, CScreenListView::kOpen);
  ASSERT_NE(app->GetScreenView(screen, false), nullptr);
  const std::string before = ScreensBytes(q);
  // Opening the screen is over by now, so the count that follows covers the sheet's work alone.
  const int steps = Steps();
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    auto& page = dynamic_cast<duvodi::CScreenPage&>(*sheet.GetPage(0));
    using P = duvodi::CScreenPage;
    auto* caption = page.Item<wxTextCtrl>(P::IDC_CAPTION);
    ASSERT_NE(caption, nullptr);
    // With one screen the title can be edited, unlike in the sheet for several.
    EXPECT_TRUE(caption->IsEnabled());
    EXPECT_EQ(caption->GetValue().utf8_string(), "Mon titre");
    caption->SetFocus();
    caption->SelectAll();
    nuvtest::PumpRounds(5);
    // The field is emptied by a real key, as a user does it, and the result is waited for: OK
    // pressed too early would store the old title.
    user.Key(WXK_DELETE);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return caption->GetValue().empty(); }));
    nuvtest::Prompter().AnswerColour(0x204060);
    ASSERT_TRUE(user.Click(*page.GetDlgItem(P::IDC_FORE)));
    ASSERT_TRUE(user.Click(IDOK));
  });
  // The editor has the focus and nothing is selected in it, so the keys open the screen's sheet
  // and not an element's.
  Accelerator(*frame, "Alt+Enter");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(q.GetEcran(screen).m_foreColour, 0x204060u);
  // An emptied title is not stored as an empty caption: the mark of a user's own title goes, and
  // the screen falls back on its default one.
  EXPECT_FALSE(q.GetEcran(screen).m_userCaption);
  EXPECT_EQ(q.GetEcran(screen).GetCaption(q), q.GetEcran(screen).GetDefaultCaption(q));
  // The list's row is checked as well, since the edit was made in the designer and not from the
  // list.
  EXPECT_EQ(list->Tree().GetItemText(list->FindScreenItem(screen)).utf8_string(), q.GetEcran(screen).GetCaption(q));
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_EQ(ScreensBytes(q), before);
}

namespace screen_list {

// The tab titles of a sheet, in order.
std::vector<std::string> Titles(const ui::CPropertySheet& sheet) {
  std::vector<std::string> titles;
  for (int i = 0; i < sheet.GetPageCount(); ++i) titles.push_back(sheet.GetPage(i)->GetCaption());
  return titles;
}

// A click on the tab `index` of the sheet, found along the row of tabs.
void GoToTab(ui::CPropertySheet& sheet, int index) {
  // The sheet keeps its tabs in a notebook among its direct children; the first one found is
  // taken.
  wxNotebook* book = nullptr;
  for (wxWindow* child : sheet.GetSafeHwnd()->GetChildren())
    if (!book) book = dynamic_cast<wxNotebook*>(child);
  ASSERT_NE(book, nullptr);
  // The strip is probed every 4 pixels across and down until HitTest names the wanted tab.
  // Positions are not computed, as a tab's width depends on its title and the font.
  for (int y = 4; y < 40; y += 4)
    for (int x = 2; x < book->GetSize().x; x += 4)
      if (book->HitTest(wxPoint(x, y)) == index) {
        wxUIActionSimulator user;
        // Six pixels further right than the first hit, away from the tab's edge: a hit at x = 150
        // is clicked at 156. This is the real pointer, so screen coordinates are needed.
        user.MouseMove(book->ClientToScreen(wxPoint(x + 6, y)));
        nuvtest::PumpRounds(5);
        user.MouseClick();
        // The page changes through events; callers read the page at once, so the change is waited
        // for here.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActiveIndex() == index; })) << index;
        return;
      }
  // Reached when no point of the strip belongs to the tab, for instance when it is scrolled out of
  // the notebook's width.
  FAIL() << "no tab " << index;
}

duvodi::CWebPageWnd& WebPage(ui::CPropertySheet& sheet, int index) {
  // The cast to a reference throws if the page is not a web page, as page 0 is not. Indices differ
  // between the two sheets: page 1 is the header in the list's sheet and the CSS in the
  // designer's.
  return dynamic_cast<duvodi::CWebPageWnd&>(*sheet.GetPage(index));
}

// Text typed into a field of a page, replacing what it held.
void Retype(nuvtest::CDialogUser& user, wxTextCtrl& edit, const std::string& text) {
  // The click gives the field the focus that the typed text needs.
  ASSERT_TRUE(user.Click(edit));
  edit.SelectAll();
  nuvtest::PumpRounds(3);
  user.Type(text);
  // Waits for the exact text, so a lost or late keystroke fails here and not in a later comparison
  // of settings.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return edit.GetValue().utf8_string() == text; }));
}

}  // namespace screen_list

// "Propriétés" on three screens of the list: the general page and the six
// web pages, without the CSS page. A colour on the first and settings on two
// web pages go to all three screens as one undo step; what a screen had of
// its own stays; the next sheet opens on the page last shown; a save keeps it.
TEST_F(ScreenListTest, TheWebPagesOfThreeScreensApplyWithTheGeneralPageAsOneStep) {
  using screen_list::GoToTab;
  using screen_list::Retype;
  using screen_list::WebPage;
  CQuestionnaire& q = Edited();
  const std::vector<wxTreeItemId> items = Screens();
  // Indices are taken once, in the order of the rows; screens[1] is the one that gets a footer of
  // its own.
  const std::vector<int> screens = {list->IndexOf(items[0]), list->IndexOf(items[1]), list->IndexOf(items[2])};
  // The second screen has a footer of its own.
  CInternetOptions own = q.GetEcran(screens[1]).GetWebOptions();
  // A footer counts when the default is switched off as well, so both fields are set together.
  own.UseDefaultFooter = false;
  own.Footer = "<p>Pied du deuxi\xC3\xA8me</p>";
  q.GetAdrEcran(screens[1])->SetWebOptions(own);
  const std::string before = ScreensBytes(q);
  const int steps = Steps();
  for (std::size_t i = 0; i < screens.size(); ++i) Click(list->Tree(), items[i], i > 0);
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    // The order matters to the rest of the test, which goes to tabs by index: "Page" is 3 and
    // "Boutons" 4.
    EXPECT_EQ(screen_list::Titles(sheet),
              (std::vector<std::string>{"G\xC3\xA9n\xC3\xA9ral", "En-tete/ Pied-de-page", "Contenu", "Page",
                                        "Boutons", "Erreurs", "Javascript"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    auto& general = dynamic_cast<duvodi::CScreenPage&>(*sheet.GetPage(0));
    nuvtest::Prompter().AnswerColour(0x3366CC);
    ASSERT_TRUE(user.Click(*general.GetDlgItem(duvodi::CScreenPage::IDC_BACK)));

    // "Page": the default unticked, the background colour off, a width typed.
    GoToTab(sheet, 3);
    duvodi::CWebPageWnd& layout = WebPage(sheet, 3);
    // The width field is closed while the page follows the default; the box clicked next opens it.
    // That box is UseDefaultHtmlGeneration in the options checked after OK.
    EXPECT_FALSE(layout.GetDlgItem(1103)->IsEnabled());
    ASSERT_TRUE(user.Click(*layout.GetDlgItem(1048)));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return layout.GetDlgItem(1103)->IsEnabled(); }));
    // This one is the background colour's switch, read below as GenerateBackColor.
    ASSERT_TRUE(user.Click(*layout.GetDlgItem(1044)));
    Retype(user, *layout.Item<wxTextCtrl>(1103), "640");
    nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), "duvodi-screen-web-properties");

    // "Boutons": the previous button hidden.
    GoToTab(sheet, 4);
    duvodi::CWebPageWnd& buttons = WebPage(sheet, 4);
    // The first click leaves the default for the previous button, the second hides it; without the
    // first the second box would have no say.
    ASSERT_TRUE(user.Click(*buttons.GetDlgItem(1043)));
    ASSERT_TRUE(user.Click(*buttons.GetDlgItem(1019)));
    // Edits on the web pages enable Apply of the whole sheet, though the tab shown is not the
    // general one.
    EXPECT_TRUE(sheet.GetDlgItem(platform::ui::ID_APPLY_NOW)->IsEnabled());
    ASSERT_TRUE(user.Click(IDOK));
  });
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The colour of the general page and the options of two web pages were applied by one OK: they
  // have to share a step, or one Ctrl+Z would leave half of the change.
  EXPECT_EQ(Steps(), steps + 1);
  for (int screen : screens) {
    const CInternetOptions& web = q.GetEcran(screen).GetWebOptions();
    EXPECT_EQ(q.GetEcran(screen).m_backColour, 0x3366CCu) << screen;
    EXPECT_FALSE(web.UseDefaultHtmlGeneration) << screen;
    EXPECT_FALSE(web.GenerateBackColor) << screen;
    EXPECT_EQ(web.AssumedWidth, 640) << screen;
    EXPECT_FALSE(web.UseDefaultPrevious) << screen;
    EXPECT_FALSE(web.PreviousVisible) << screen;
    // The footer page was not touched, so the second screen keeps its own text and the other two
    // stay empty and on the default. Writing one screen's options whole to the others would fail
    // here.
    EXPECT_EQ(web.Footer, screen == screens[1] ? own.Footer : std::string()) << screen;
    EXPECT_EQ(web.UseDefaultFooter, screen != screens[1]) << screen;
  }
  const std::string after = ScreensBytes(q);
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_EQ(ScreensBytes(q), before);
  Accelerator(*frame, "Ctrl+Y");
  EXPECT_EQ(ScreensBytes(q), after);

  // The next sheet opens on "Boutons"; closed without a change, no step.
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    // The page is remembered from the OK of the sheet before: "Boutons", index 4.
    EXPECT_EQ(sheet.GetActiveIndex(), 4);
    // The three screens agree on the hidden button, so the box shows a plain unticked state.
    EXPECT_EQ(WebPage(sheet, 4).Item<wxCheckBox>(1019)->GetValue(), false);
    ASSERT_TRUE(user.Click(IDOK));
  });
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(Steps(), steps + 1);

  const std::string saved = folder.File("web.qex");
  ASSERT_TRUE(app->GetDocument().ChangeFilePath(saved, true));
  ASSERT_TRUE(app->GetDocument().SaveQuestionnaire());
  ASSERT_TRUE(app->OpenQuestionnaire(saved, true));
  // The bytes are taken from the questionnaire opened just now, hence Edited() and not the
  // reference held since the start.
  EXPECT_EQ(ScreensBytes(Edited()), after);
}

// A header typed on the web page of every screen of the group reaches each
// page of a test interview, as Python's HTML parser reads it.
TEST_F(ScreenListTest, AHeaderGivenToEveryScreenShowsOnEachPageOfTheTestRun) {
  // The walk needs a script engine and a web view; where they are missing the test is skipped and
  // not failed.
  if (!webwalk::CanWalk()) GTEST_SKIP() << "no node or web view for the test run";
  const std::vector<wxTreeItemId> items = Screens();
  for (std::size_t i = 0; i < items.size(); ++i) Click(list->Tree(), items[i], i > 0);
  // Typed as the test display's keyboard gives it: plain ASCII.
  const std::string header = "<div id=\"nuvScreenHeader\">Entete des ecrans</div>";
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    screen_list::GoToTab(sheet, 1);
    duvodi::CWebPageWnd& page = screen_list::WebPage(sheet, 1);
    // The header field stays closed until its default box is unticked, so its opening is waited
    // for before typing.
    ASSERT_TRUE(user.Click(*page.GetDlgItem(1045)));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return page.GetDlgItem(1023)->IsEnabled(); }));
    screen_list::Retype(user, *page.Item<wxTextCtrl>(1023), header);
    ASSERT_TRUE(user.Click(IDOK));
  });
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  for (const wxTreeItemId& item : items) EXPECT_EQ(Edited().GetEcran(list->IndexOf(item)).GetWebOptions().Header, header);

  // The walk answers with one JSON object per line, one for each page met; an empty answer means
  // that the run did not begin.
  const std::string walk = webwalk::WalkTestRun(app.App(), *frame, folder.Path());
  ASSERT_FALSE(walk.empty()) << "the test run did not start";
  std::vector<CDataObject> pages;
  std::istringstream lines(walk);
  for (std::string line; std::getline(lines, line);) {
    CDataObject o;
    // Both the line and the whole walk go into the message, since a broken line alone would not
    // tell where the run went wrong.
    ASSERT_TRUE(CDataObject::FromJson(line, o)) << line << "\n" << walk;
    pages.push_back(o);
  }
  // With the last page left out below, three pages make at least two that must show the header.
  ASSERT_GE(pages.size(), 3u) << walk;
  // Every page but the end page shows a screen.
  for (std::size_t i = 0; i + 1 < pages.size(); ++i)
    EXPECT_EQ(pages[i].GetMember("ids")->GetString("nuvScreenHeader"), "Entete des ecrans")
        << i << "\n" << walk;
}

// Alt+Enter in the designer with nothing selected: eight pages, CSS after the
// general page. Apply makes the step at once and Cancel then undoes nothing;
// the list's sheet of seven pages, last shown on the eighth, opens on its last.
TEST_F(ScreenListTest, TheDesignersSheetOfOneScreenStartsItsWebPagesWithTheCss) {
  using screen_list::GoToTab;
  using screen_list::Retype;
  using screen_list::WebPage;
  CQuestionnaire& q = Edited();
  const int screen = list->IndexOf(Screens()[2]);
  Click(list->Tree(), Screens()[2]);
  Choose(*list, CScreenListView::kOpen);
  ASSERT_NE(app->GetScreenView(screen, false), nullptr);
  const std::string before = ScreensBytes(q);
  const int steps = Steps();
  const std::string css = "body { color: #336699; }";
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    EXPECT_EQ(screen_list::Titles(sheet),
              (std::vector<std::string>{"G\xC3\xA9n\xC3\xA9ral", "CSS", "En-tete/ Pied-de-page", "Contenu", "Page",
                                        "Boutons", "Erreurs", "Javascript"}));
    GoToTab(sheet, 1);
    duvodi::CWebPageWnd& page = WebPage(sheet, 1);
    // Unticks the default of the main style sheet, which opens the text field beside it.
    ASSERT_TRUE(user.Click(*page.GetDlgItem(1348)));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return page.GetDlgItem(1349)->IsEnabled(); }));
    Retype(user, *page.Item<wxTextCtrl>(1349), css);
    ASSERT_TRUE(user.Click(platform::ui::ID_APPLY_NOW));
    // Checked while the sheet is still open: Apply has already recorded its step and the screen
    // holds the text.
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(q.GetEcran(screen).GetWebOptions().MainCss, css);
    // Leaves the sheet on its last page, index 7, a page the list's sheet does not have.
    GoToTab(sheet, 7);
    ASSERT_TRUE(user.Click(IDCANCEL));
  });
  Accelerator(*frame, "Alt+Enter");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Cancel neither takes the applied step back nor adds one of its own.
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_FALSE(q.GetEcran(screen).GetWebOptions().UseDefaultMainCss);
  EXPECT_EQ(q.GetEcran(screen).GetWebOptions().MainCss, css);
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_EQ(ScreensBytes(q), before);

  Click(list->Tree(), Screens()[2]);
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    // The remembered 7 is beyond a sheet whose pages run from 0 to 6, so it is brought down to the
    // last one.
    EXPECT_EQ(sheet.GetActiveIndex(), 6);
    EXPECT_EQ(sheet.GetPage(6)->GetCaption(), "Javascript");
    ASSERT_TRUE(user.Click(IDCANCEL));
  });
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// The designer's "Styles": a closed question's responses become a combo box,
// a drop-down list and classic responses again; a refusal changes nothing;
// every step is one Ctrl+Z giving back the screen's bytes.
TEST_F(ScreenListTest, TheStylesConvertAQuestionsResponsesStepByStep) {
  CQuestionnaire& q = Edited();
  // A screen of one closed question, not multiple, with a few responses.
  int screen = -1;
  const CQuestion* question = nullptr;
  for (const wxTreeItemId& item : Screens()) {
    const CEcran& s = q.GetEcran(list->IndexOf(item));
    const std::vector<std::int32_t> ids = s.GetUsedQuestionIDs();
    const CQuestion* found = nullptr;
    // A closed question with several responses and one answer: the styles tried here refuse a
    // multiple question. The loop stops at the first such screen.
    if (ids.size() == 1 && q.FindQuestionById(ids[0], found) && found->EstAModalite() && !found->m_multiple) {
      screen = list->IndexOf(item);
      question = found;
      break;
    }
  }
  ASSERT_GE(screen, 0);
  Click(list->Tree(), list->FindScreenItem(screen));
  Choose(*list, CScreenListView::kOpen);
  duvodi::CScreenView* view = duvodi::FindScreenEditor(app->GetScreenView(screen, false)->GetFrame());
  ASSERT_NE(view, nullptr);
  // Selects the live elements of the question and returns their indices. It is called again before
  // each command, because a conversion deletes elements and appends others, and the earlier
  // indices then point at deleted ones.
  auto selectTheQuestion = [&] {
    std::vector<int> all;
    for (int i = 0; i < q.GetEcran(screen).GetNbreElement(); ++i) {
      const CElement& e = *q.GetEcran(screen).GetAdrElement(i);
      if (!e.EstSupprime() && e.GetCodeQuestion() == question->GetCodeQuestion()) all.push_back(i);
    }
    view->SetSelection(all);
    return all;
  };
  auto liveKinds = [&] {
    std::vector<std::int16_t> kinds;
    for (int i = 0; i < q.GetEcran(screen).GetNbreElement(); ++i)
      if (!q.GetEcran(screen).GetAdrElement(i)->EstSupprime()) kinds.push_back(q.GetEcran(screen).GetAdrElement(i)->GetType());
    return kinds;
  };
  // Counts in a list of kinds taken beforehand, so that two counts can be made on one state of the
  // screen.
  auto count = [](const std::vector<std::int16_t>& kinds, std::int16_t kind) {
    return std::count(kinds.begin(), kinds.end(), kind);
  };
  const std::string original = LiveBytes(q.GetEcran(screen));
  const std::int64_t responses = count(liveKinds(), kElemSingle);
  // More than one response, so that a selection with one left out still holds a response.
  ASSERT_GT(responses, 1);

  // One response left out: refused, nothing changes.
  std::vector<int> all = selectTheQuestion();
  std::vector<int> some;
  // The first response met is dropped and everything else kept, so that the selection is
  // incomplete by exactly one element.
  bool leftOut = false;
  for (int index : all) {
    if (!leftOut && q.GetEcran(screen).GetAdrElement(index)->GetType() == kElemSingle) {
      leftOut = true;
      continue;
    }
    some.push_back(index);
  }
  view->SetSelection(some);
  nuvtest::Prompter().AnswerMessage(IDOK, "S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments d'une question");
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kComboStyle));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Compared with == inside EXPECT_TRUE: a failure then does not print two long binary strings.
  EXPECT_TRUE(LiveBytes(q.GetEcran(screen)) == original);
  // An open question's capture is refused on a closed one.
  selectTheQuestion();
  nuvtest::Prompter().AnswerMessage(IDOK, "La question doit \xC3\xAAtre ouverte !");
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kCapturePicture));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  const int steps = Steps();
  // states[0] is the classic screen, then come the combo box, the list and the classic responses
  // again, at 1, 2 and 3. The undo and redo loops walk this list down and up.
  std::vector<std::string> states = {LiveBytes(q.GetEcran(screen))};
  selectTheQuestion();
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kComboStyle));
  EXPECT_EQ(count(liveKinds(), kElemSingle), 0);
  EXPECT_EQ(count(liveKinds(), kElemResponseCombo), 1);
  // The element made takes the place of the question's elements in the selection, so a user could
  // go on working with it at once.
  ASSERT_EQ(view->GetSelection().size(), 1u);
  states.push_back(LiveBytes(q.GetEcran(screen)));
  selectTheQuestion();
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kListStyle));
  EXPECT_EQ(count(liveKinds(), kElemResponseCombo), 0);
  EXPECT_EQ(count(liveKinds(), kElemResponseList), 1);
  states.push_back(LiveBytes(q.GetEcran(screen)));
  selectTheQuestion();
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kClassicResponses));
  EXPECT_EQ(count(liveKinds(), kElemResponseList), 0);
  // As many responses as at the start: the way back from a list rebuilds each of them.
  EXPECT_EQ(count(liveKinds(), kElemSingle), responses);
  states.push_back(LiveBytes(q.GetEcran(screen)));
  EXPECT_EQ(Steps(), steps + 3);
  // Classic responses again: nothing to convert, no step.
  selectTheQuestion();
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kClassicResponses));
  // A conversion to the form the question already has is no refusal either: no message was queued,
  // and none may come.
  EXPECT_EQ(Steps(), steps + 3);

  // After three edits the first undo must give states[2], the second states[1], the third
  // states[0].
  for (int i = 3; i > 0; --i) {
    Accelerator(*frame, "Ctrl+Z");
    EXPECT_TRUE(LiveBytes(q.GetEcran(screen)) == states[static_cast<std::size_t>(i - 1)]) << i;
  }
  // Redo starts from the original again: the first one gives states[1].
  for (int i = 1; i <= 3; ++i) {
    Accelerator(*frame, "Ctrl+Y");
    EXPECT_TRUE(LiveBytes(q.GetEcran(screen)) == states[static_cast<std::size_t>(i)]) << i;
  }
}

// "Media capture" › "Image" on an open question: its entry gives way to a
// picture capture button with the caption and cell of a capture.
TEST_F(ScreenListTest, AnOpenQuestionsEntryBecomesAPictureCapture) {
  CQuestionnaire& q = Edited();
  int screen = -1;
  std::int32_t id = 0;
  for (const wxTreeItemId& item : Screens()) {
    const CEcran& s = q.GetEcran(list->IndexOf(item));
    const std::vector<std::int32_t> ids = s.GetUsedQuestionIDs();
    const CQuestion* found = nullptr;
    // The id is kept next to the screen index, because the elements to select are found by their
    // question below.
    if (ids.size() == 1 && q.FindQuestionById(ids[0], found) && found->EstOuverte()) {
      screen = list->IndexOf(item);
      id = ids[0];
      break;
    }
  }
  ASSERT_GE(screen, 0) << "the sample has an open question";
  Click(list->Tree(), list->FindScreenItem(screen));
  Choose(*list, CScreenListView::kOpen);
  duvodi::CScreenView* view = duvodi::FindScreenEditor(app->GetScreenView(screen, false)->GetFrame());
  ASSERT_NE(view, nullptr);
  std::vector<int> all;
  for (int i = 0; i < q.GetEcran(screen).GetNbreElement(); ++i)
    if (q.GetEcran(screen).GetAdrElement(i)->GetCodeQuestion() == id) all.push_back(i);
  // The whole question is selected, its label included, since a style works on a complete
  // question.
  view->SetSelection(all);
  const std::string before = LiveBytes(q.GetEcran(screen));
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kCapturePicture));
  // Both are counted over live elements: the entry replaced stays in the screen marked deleted and
  // must not be taken for one still shown.
  int captures = 0, entries = 0;
  for (int i = 0; i < q.GetEcran(screen).GetNbreElement(); ++i) {
    const CElement& e = *q.GetEcran(screen).GetAdrElement(i);
    if (e.EstSupprime()) continue;
    entries += e.GetType() == kElemOpen ? 1 : 0;
    if (e.GetType() == kElemPictureCapture) {
      ++captures;
      // Caption, cell class and question are what tells a finished capture button from an element
      // of the right type alone.
      EXPECT_EQ(e.GetLibelle(), "Prendre une photo");
      EXPECT_EQ(e.m_htmlCell, "class='media-capture'");
      EXPECT_EQ(e.GetCodeQuestion(), id);
    }
  }
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(entries, 0);
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_TRUE(LiveBytes(q.GetEcran(screen)) == before);
}

// The Styles' refusals, each by its message and with the screen unchanged.
TEST_F(ScreenListTest, TheStylesRefuseWhatDoesNotFit) {
  CQuestionnaire& q = Edited();
  // Looks for the first screen of the list with one question that fits, and gives its index in the
  // questionnaire or -1.
  auto screenOf = [&](const std::function<bool(const CQuestion&)>& fits) {
    for (const wxTreeItemId& item : Screens()) {
      const CEcran& s = q.GetEcran(list->IndexOf(item));
      const std::vector<std::int32_t> ids = s.GetUsedQuestionIDs();
      const CQuestion* found = nullptr;
      if (ids.size() == 1 && q.FindQuestionById(ids[0], found) && fits(*found)) return list->IndexOf(item);
    }
    return -1;
  };
  const int multiple = screenOf([](const CQuestion& c) { return c.EstAModalite() && c.m_multiple; });
  const int open = screenOf([](const CQuestion& c) { return c.EstOuverte(); });
  const int closed = screenOf([](const CQuestion& c) { return c.EstAModalite() && !c.m_multiple; });
  ASSERT_GE(multiple, 0);
  ASSERT_GE(open, 0);
  ASSERT_GE(closed, 0);
  // A second question's screen, merged below the closed one for a two-question selection.
  struct Case {
    const char* what;
    int screen;
    unsigned command;
    const char* message;
    bool twoQuestions = false, unknownQuestion = false;
  };
  // The order of the cases matters. Three of them share the closed screen, and what the last two
  // do to it is not taken back: the capture comes while the screen is still whole, then it gets a
  // second question, then its questions are made unknown.
  const Case cases[] = {
      {"a combo of a multiple question", multiple, duvodi::CScreenView::kComboStyle,
       "La question ne peut pas \xC3\xAAtre multiple"},
      {"a list of an open question", open, duvodi::CScreenView::kListStyle,
       "La question doit-\xC3\xAAtre \xC3\xA0 modalit\xC3\xA9s"},
      {"a capture of a closed question", closed, duvodi::CScreenView::kCaptureVideo,
       "La question doit \xC3\xAAtre ouverte !"},
      {"two questions", closed, duvodi::CScreenView::kComboStyle,
       "S\xC3\xA9lectionner les \xC3\xA9l\xC3\xA9ment d'une seule question", true},
      {"a question gone from the questionnaire", closed, duvodi::CScreenView::kListStyle,
       "La question a \xC3\xA9t\xC3\xA9 supprim\xC3\xA9" "e...", false, true},
  };
  for (const Case& c : cases) {
    CEcran& screen = *q.GetAdrEcran(c.screen);
    if (c.twoQuestions) {
      auto other = std::make_unique<CElement>(kElemNumeric);
      // The added element must belong to another question than the screen's: question 0 is taken
      // unless it is the screen's own, in which case question 1 serves.
      other->SetCodeQuestion(q.GetQuestion(0).GetCodeQuestion() == screen.GetUsedQuestionIDs()[0]
                                 ? q.GetQuestion(1).GetCodeQuestion()
                                 : q.GetQuestion(0).GetCodeQuestion());
      screen.AddElement(std::move(other));
    }
    // The code given to the elements is no question of the sample. The element added for the case
    // before gets it as well, so the selection is of one question again and the refusal is about
    // its absence.
    if (c.unknownQuestion)
      for (int i = 0; i < screen.GetNbreElement(); ++i) screen.GetAdrElement(i)->SetCodeQuestion(987654);
    Click(list->Tree(), list->FindScreenItem(c.screen));
    Choose(*list, CScreenListView::kOpen);
    duvodi::CScreenView* view = duvodi::FindScreenEditor(app->GetScreenView(c.screen, false)->GetFrame());
    ASSERT_NE(view, nullptr) << c.what;
    // The elements were changed behind the view's back, so its controls are made again before the
    // selection is set.
    view->RebuildView();
    std::vector<int> all;
    for (int i = 0; i < screen.GetNbreElement(); ++i)
      if (!screen.GetAdrElement(i)->EstSupprime()) all.push_back(i);
    view->SetSelection(all);
    // Taken after the case's own preparation, so that the comparison shows what the refused
    // command did and not what the test did.
    const std::string before = LiveBytes(screen);
    const int steps = Steps();
    nuvtest::Prompter().AnswerMessage(IDOK, c.message);
    ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, c.command)) << c.what;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.what;
    EXPECT_TRUE(LiveBytes(screen) == before) << c.what;
    // A refusal leaves the undo list alone too, not just the screen.
    EXPECT_EQ(Steps(), steps) << c.what;
  }
}

// Seeded conversions over the sample's screens of one closed question: each
// undo gives back what the screen showed, each redo the converted screen.
TEST_F(ScreenListTest, SeededConversionsUndoAndRedoByteForByte) {
  CQuestionnaire& q = Edited();
  // A fixed seed: the same build goes through the same screens, commands and orders at each run,
  // so a failure can be met again.
  std::mt19937 random(79);
  using V = duvodi::CScreenView;
  const unsigned commands[] = {V::kComboStyle,     V::kListStyle,        V::kClassicResponses, V::kTableVertical,
                               V::kTableHorizontal, V::kResponseBlock, V::kFastFinder};
  int converted = 0;
  for (const wxTreeItemId& item : Screens()) {
    const int screen = list->IndexOf(item);
    const std::vector<std::int32_t> ids = q.GetEcran(screen).GetUsedQuestionIDs();
    const CQuestion* question = nullptr;
    // The number of questions is tested first, as ids[0] and the pointer have a meaning only after
    // it.
    if (ids.size() != 1 || !q.FindQuestionById(ids[0], question) || !question->EstAModalite() || question->m_multiple)
      continue;
    // About half of the fitting screens are left out, which keeps the run short while the choice
    // stays the same for the seed.
    if (random() % 2) continue;
    Click(list->Tree(), item);
    Choose(*list, CScreenListView::kOpen);
    duvodi::CScreenView* view = duvodi::FindScreenEditor(app->GetScreenView(screen, false)->GetFrame());
    ASSERT_NE(view, nullptr);
    // The rounds build on one another: each ends with a redo, so the next starts from the
    // converted screen and not from the generated one.
    for (int round = 0; round < 3; ++round) {
      // Gathered anew in each round, since the conversion before it replaced the elements.
      std::vector<int> all;
      for (int i = 0; i < q.GetEcran(screen).GetNbreElement(); ++i)
        if (!q.GetEcran(screen).GetAdrElement(i)->EstSupprime() && q.GetEcran(screen).GetAdrElement(i)->GetCodeQuestion() == ids[0])
          all.push_back(i);
      // A style may not depend on the order in which a user picked the elements, so the selection
      // is given in a shuffled order.
      std::shuffle(all.begin(), all.end(), random);
      view->SetSelection(all);
      const std::string before = LiveBytes(q.GetEcran(screen));
      // Two outcomes count as nothing done: the popup did not let the command be chosen, or it ran
      // without recording a step because the question already had that form. The round is then
      // left out of the count.
      const int steps = Steps();
      // A greyed style cannot be chosen: nothing to convert.
      if (!FromDesignerPopup(*view, commands[random() % std::size(commands)]) || Steps() == steps) continue;
      const std::string after = LiveBytes(q.GetEcran(screen));
      Accelerator(*frame, "Ctrl+Z");
      EXPECT_TRUE(LiveBytes(q.GetEcran(screen)) == before) << screen << " round " << round;
      Accelerator(*frame, "Ctrl+Y");
      EXPECT_TRUE(LiveBytes(q.GetEcran(screen)) == after) << screen << " round " << round;
      ++converted;
    }
  }
  // Without this the test would pass when every round had been left out.
  EXPECT_GT(converted, 3);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// "Coller la présentation": one question's elements copied with Ctrl+C lend
// their look to another question's, label to label and n-th response to n-th.
TEST_F(ScreenListTest, PastingAPresentationRestylesTheMatchingElements) {
  CQuestionnaire& q = Edited();
  std::vector<int> closed;
  for (const wxTreeItemId& item : Screens()) {
    const std::vector<std::int32_t> ids = q.GetEcran(list->IndexOf(item)).GetUsedQuestionIDs();
    const CQuestion* found = nullptr;
    if (ids.size() == 1 && q.FindQuestionById(ids[0], found) && found->EstAModalite() && !found->m_multiple)
      closed.push_back(list->IndexOf(item));
  }
  ASSERT_GE(closed.size(), 2u);
  // Both are screens of one closed question, so responses face responses and labels face labels.
  const int from = closed[0], onto = closed[1];
  // Opens a screen, selects its live elements and gives its view, or null when no editor came.
  auto openAndSelect = [&](int screen) {
    Click(list->Tree(), list->FindScreenItem(screen));
    Choose(*list, CScreenListView::kOpen);
    duvodi::CScreenView* view = duvodi::FindScreenEditor(app->GetScreenView(screen, false)->GetFrame());
    std::vector<int> all;
    for (int i = 0; i < q.GetEcran(screen).GetNbreElement(); ++i)
      if (!q.GetEcran(screen).GetAdrElement(i)->EstSupprime()) all.push_back(i);
    if (view) view->SetSelection(all);
    return view;
  };
  // The colour is put straight on the source's elements, in the model, so that it is no undo step
  // and marks whatever takes its look from here.
  for (int i = 0; i < q.GetEcran(from).GetNbreElement(); ++i) q.GetAdrEcran(from)->GetAdrElement(i)->m_backColour = 0x00FF00;
  duvodi::CScreenView* source = openAndSelect(from);
  ASSERT_NE(source, nullptr);
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*source, duvodi::CScreenView::kCopy));
  // Opened after the copy, so the paste works from the clipboard and not from the selection in the
  // source's window.
  duvodi::CScreenView* target = openAndSelect(onto);
  ASSERT_NE(target, nullptr);
  const std::string before = LiveBytes(q.GetEcran(onto));
  const int steps = Steps();
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*target, duvodi::CScreenView::kPastePresentation));
  // Several elements restyled by one paste are still one step.
  EXPECT_EQ(Steps(), steps + 1);
  auto countOf = [&](int screen, std::int16_t kind) {
    int n = 0;
    for (int i = 0; i < q.GetEcran(screen).GetNbreElement(); ++i)
      n += !q.GetEcran(screen).GetAdrElement(i)->EstSupprime() && q.GetEcran(screen).GetAdrElement(i)->GetType() == kind;
    return n;
  };
  // Only the target's live elements are counted, by the colour that the source was given.
  int green = 0;
  for (int i = 0; i < q.GetEcran(onto).GetNbreElement(); ++i) {
    const CElement& e = *q.GetEcran(onto).GetAdrElement(i);
    if (!e.EstSupprime() && e.m_backColour == 0x00FF00) ++green;
  }
  // Elements are matched by kind and rank, so the shorter side sets the number: one label and 5
  // responses pasted on one label and 3 responses colour 1 + 3 = 4 elements. Responses past the
  // shorter list keep their look.
  EXPECT_EQ(green, std::min(countOf(from, kElemSingle), countOf(onto, kElemSingle)) +
                       std::min(countOf(from, kElemLabel), countOf(onto, kElemLabel)));
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_TRUE(LiveBytes(q.GetEcran(onto)) == before);
}

// "Dissocier": on a screen of two questions (two screens merged), the second
// question's elements go to a new screen of the group, which opens; a part of
// a question is refused; Ctrl+Z takes the new screen away again.
TEST_F(ScreenListTest, SplittingAQuestionOffMakesANewScreen) {
  CQuestionnaire& q = Edited();
  const auto [first, second] = MergeablePair();
  ASSERT_GE(first, 0);
  const int target = list->IndexOf(Screens()[static_cast<std::size_t>(first)]);
  // The question's id is read before the merge, while the second screen is still a row of the
  // list.
  const std::int32_t moved = q.GetEcran(list->IndexOf(Screens()[static_cast<std::size_t>(second)])).GetUsedQuestionIDs().at(0);
  Click(list->Tree(), Screens()[static_cast<std::size_t>(first)]);
  Click(list->Tree(), Screens()[static_cast<std::size_t>(second)], true);
  // The merge makes the screen of two questions that the test needs; it is a step of its own, made
  // before the count is taken.
  Choose(*list, CScreenListView::kMerge);
  Click(list->Tree(), list->FindScreenItem(target));
  Choose(*list, CScreenListView::kOpen);
  duvodi::CScreenView* view = duvodi::FindScreenEditor(app->GetScreenView(target, false)->GetFrame());
  ASSERT_NE(view, nullptr);
  // The elements that came with the second screen, found by their question: the first screen's own
  // elements have other codes.
  std::vector<int> elements;
  for (int i = 0; i < q.GetEcran(target).GetNbreElement(); ++i)
    if (!q.GetEcran(target).GetAdrElement(i)->EstSupprime() && q.GetEcran(target).GetAdrElement(i)->GetCodeQuestion() == moved)
      elements.push_back(i);
  // At least two, so that leaving the last one out still gives a selection to be refused.
  ASSERT_GT(elements.size(), 1u);
  const std::string before = LiveBytes(q.GetEcran(target));
  const int screens = q.GetNbreEcran(), shown = static_cast<int>(Screens().size()), steps = Steps();

  // All but the last: a question may not end up half on one screen and half on another.
  view->SetSelection({elements.begin(), elements.end() - 1});
  nuvtest::Prompter().AnswerMessage(IDOK, "Vous devez s\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments");
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kSplitScreen));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(q.GetNbreEcran(), screens);

  view->SetSelection(elements);
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kSplitScreen));
  ASSERT_EQ(q.GetNbreEcran(), screens + 1);
  // The new screen is appended, so its index is the old number of screens.
  const CEcran& made = q.GetEcran(screens);
  // The caption counts from 1: the screen made at index 30 is "Ecran 31".
  EXPECT_EQ(made.GetCaption(q), "Ecran " + std::to_string(screens + 1));
  EXPECT_EQ(made.GetUsedQuestionIDs(), std::vector<std::int32_t>{moved});
  // The question has left the first screen, deleted leftovers not counting as its presence.
  EXPECT_FALSE(q.GetEcran(target).EstPourCodeQuestion(moved));
  EXPECT_EQ(static_cast<int>(Screens().size()), shown + 1);
  EXPECT_NE(app->GetScreenView(screens, false), nullptr);
  EXPECT_EQ(Steps(), steps + 1);

  Accelerator(*frame, "Ctrl+Z");
  // After the undo the screen is still in the questionnaire, marked deleted, so its index can be
  // read; the list and the window treat it as gone.
  EXPECT_TRUE(q.GetEcran(screens).IsDeleted());
  EXPECT_EQ(app->GetScreenView(screens, false), nullptr);
  EXPECT_EQ(static_cast<int>(Screens().size()), shown);
  EXPECT_TRUE(LiveBytes(q.GetEcran(target)) == before);
}

// Every generated screen of the sample: each label's and response's caption,
// wrapped in the box its live control draws it in, fits the element's height
// and cuts no word at its right edge.
// The captions the issue met cut are among the rows.
TEST_F(ScreenListTest, NoGeneratedCaptionIsCut) {
  CQuestionnaire& q = Edited();
  // The measurer works on this device context, which therefore has to be made first and to live as
  // long.
  wxScreenDC dc;
  const platform::ui::CWxTextMeasurer measurer(dc);
  std::map<std::string, int> lines;  // caption -> lines it wraps to
  int checked = 0;
  for (const wxTreeItemId& item : Screens()) {
    const CEcran& screen = q.GetEcran(list->IndexOf(item));
    for (int i = 0; i < screen.GetNbreElement(); ++i) {
      const CElement& e = *screen.GetAdrElement(i);
      const std::int16_t kind = e.GetType();
      if (e.EstSupprime() || e.GetLibelle().empty()) continue;
      // The element's rectangle becomes pixels the way the live screen turns it, so that rounding
      // counts in the check as it does on the screen.
      const CRectPixels pixels = duvodi::ElementRectToPixels(e.m_rect);
      std::string text = e.GetLibelle();
      int left = 10;  // a label's caption
      if (kind == kElemSingle || kind == kElemMultiple || kind == kElemNoAnswerButton) {
        // The text measured is the one drawn: with the entry code shown it is longer than the
        // caption alone, and could wrap once more.
        text = duvodi::ResponseText(e.GetLibelle(), e.m_codeSaisie, e.m_showEntryCode);
        // A response's caption begins behind its button or box, so the left edge comes from the
        // geometry of the live control. A label's begins at 10.
        left = duvodi::ResponseGeometry(200, pixels.Width(), pixels.Height(), true, e.m_alignment, e.m_responseStyle)
                   .m_captionX;
      } else if (kind != kElemLabel) {
        continue;
      }
      // The box starts where the font's accented capitals are whole.
      const CRectPixels box =
          duvodi::CaptionRect(left, pixels.Width(), pixels.Height(), false, CHTMLDrawer::InkAbove(measurer, e.m_police));
      // Laid out with word breaks in the box's width, which gives the height the wrapped text
      // would need.
      const CHTMLLayout layout =
          CHTMLDrawer::Layout(measurer, text, e.m_police, e.m_textColour, box, CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak);
      // Too tall means a last line cut at the bottom; the message gives the caption, its kind and
      // size, so that the row can be found in the screen.
      EXPECT_LE(layout.m_height, box.Height())
          << "\"" << text << "\" (kind " << kind << ", " << pixels.Width() << " x " << pixels.Height() << " px, "
          << layout.m_lineCount << " lines) on " << screen.GetCaption(q);
      // Wrapping cannot break inside a word, so a word wider than the box shows here and not in
      // the height.
      EXPECT_LE(layout.m_width, box.Width()) << "\"" << text << "\" (kind " << kind << ", " << pixels.Width()
                                             << " px wide) on " << screen.GetCaption(q);
      lines[e.GetLibelle()] = layout.m_lineCount;
      ++checked;
    }
  }
  // Enough captions must have been measured for the two checks above to say something.
  EXPECT_GT(checked, 100);
  // No two live elements of a generated screen meet.
  for (const wxTreeItemId& item : Screens()) {
    const CEcran& screen = q.GetEcran(list->IndexOf(item));
    // Starting b after a looks at each pair once and does not compare an element with itself.
    for (int a = 0; a < screen.GetNbreElement(); ++a)
      for (int b = a + 1; b < screen.GetNbreElement(); ++b) {
        const CElement &ea = *screen.GetAdrElement(a), &eb = *screen.GetAdrElement(b);
        if (ea.EstSupprime() || eb.EstSupprime()) continue;
        const CRectPixels ra = duvodi::ElementRectToPixels(ea.m_rect), rb = duvodi::ElementRectToPixels(eb.m_rect);
        // Strict comparisons: elements that share an edge, one ending at 100 where the next begins
        // at 100, do not meet.
        EXPECT_FALSE(ra.left < rb.right && rb.left < ra.right && ra.top < rb.bottom && rb.top < ra.bottom)
            << "\"" << ea.GetLibelle() << "\" meets \"" << eb.GetLibelle() << "\" on " << screen.GetCaption(q);
      }
  }
  for (const char* caption : {"Salari\xC3\xA9(e) \xC3\xA0 temps plein", "Auvergne-Rh\xC3\xB4ne-Alpes"})
    EXPECT_TRUE(lines.count(caption)) << caption << " not generated";
}

// The list's captions follow each screen's questions through undo and redo:
// after a split, a merge, a delete and a rename, undone then redone, every
// item shows its screen's caption.
TEST_F(ScreenListTest, TheCaptionsFollowUndoAndRedoOfEachEdit) {
  CQuestionnaire& q = Edited();
  // Compares each row's text with its screen's caption as it is now; the moment is named in the
  // message, since the same check runs four times for each edit.
  auto expectCaptions = [&](const std::string& when) {
    for (const wxTreeItemId& item : Screens()) {
      const int screen = list->IndexOf(item);
      EXPECT_EQ(list->Tree().GetItemText(item).utf8_string(), q.GetEcran(screen).GetCaption(q))
          << when << ": screen " << screen;
    }
  };
  // The pair is looked for at each call, because the rows may have changed since the case before.
  auto mergeTwo = [&] {
    const auto [first, second] = MergeablePair();
    ASSERT_GE(first, 0);
    Click(list->Tree(), Screens()[static_cast<std::size_t>(first)]);
    Click(list->Tree(), Screens()[static_cast<std::size_t>(second)], true);
    Choose(*list, CScreenListView::kMerge);
  };
  // An edit and the state it needs. The step count is taken between the two, so that the
  // preparation does not count as part of the edit.
  struct Case {
    const char* what;
    std::function<void()> prepare;  // not undone: the state the edit starts from
    std::function<void()> edit;
  };
  // Set while the split is prepared and read by its edit, which is why it lives outside both
  // functions.
  int target = -1;
  const std::vector<Case> cases = {
      {"merge", {}, mergeTwo},
      {"split",
       [&] {
         const auto [first, second] = MergeablePair();
         // The pair is found here and again inside mergeTwo. Nothing changes in between, so both
         // see the same two screens, and the first of them is the one that remains.
         target = list->IndexOf(Screens()[static_cast<std::size_t>(first)]);
         mergeTwo();
       },
       [&] {
         // The merged screen's second question split off again.
         const std::int32_t moved = q.GetEcran(target).GetUsedQuestionIDs().back();
         // The question moved is the last in the merged screen's list of ids; its live elements
         // are gathered below and split off.
         Click(list->Tree(), list->FindScreenItem(target));
         Choose(*list, CScreenListView::kOpen);
         duvodi::CScreenView* view = duvodi::FindScreenEditor(app->GetScreenView(target, false)->GetFrame());
         ASSERT_NE(view, nullptr);
         std::vector<int> elements;
         for (int i = 0; i < q.GetEcran(target).GetNbreElement(); ++i)
           if (!q.GetEcran(target).GetAdrElement(i)->EstSupprime() &&
               q.GetEcran(target).GetAdrElement(i)->GetCodeQuestion() == moved)
             elements.push_back(i);
         view->SetSelection(elements);
         ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, duvodi::CScreenView::kSplitScreen));
       }},
      {"delete",
       {},
       [&] {
         // Two screens that are not neighbours, so that both gaps have to close and open again in
         // the right places.
         Click(list->Tree(), Screens()[1]);
         Click(list->Tree(), Screens()[3], true);
         Press(list->Tree(), WXK_DELETE);
       }},
      {"rename", {},
       [&] {
         // F2, a new name typed, Enter.
         ui::CMultiTree& tree = list->Tree();
         frame->Raise();
         // Real keys are used from here on: frame on top, row clicked and tree focused come before
         // F2.
         Click(tree, Screens()[2]);
         tree.SetFocus();
         Press(tree, WXK_F2);
         ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() != nullptr; }));
         wxTextCtrl& edit = *tree.GetEditControl();
         edit.SetFocus();
         edit.SelectAll();
         nuvtest::PumpRounds(5);
         wxUIActionSimulator user;
         user.Text("Accueil");
         nuvtest::PumpRounds(10);
         user.Char(WXK_RETURN);
         ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() == nullptr; }));
         nuvtest::PumpRounds(5);
       }},
  };
  for (const Case& c : cases) {
    // An empty std::function throws when it is called, so cases without a preparation are tested
    // for.
    if (c.prepare) c.prepare();
    const int steps = Steps();
    c.edit();
    // If the edit made no step or several, the Ctrl+Z below would undo something else; the test
    // ends instead.
    ASSERT_EQ(Steps(), steps + 1) << c.what;
    expectCaptions(std::string(c.what) + " done");
    Accelerator(*frame, "Ctrl+Z");
    expectCaptions(std::string(c.what) + " undone");
    Accelerator(*frame, "Ctrl+Y");
    expectCaptions(std::string(c.what) + " redone");
    // Undone a second time, so the next case starts from the state this edit found. A merge made
    // in a preparation is not undone and stays for the cases after it.
    Accelerator(*frame, "Ctrl+Z");
    expectCaptions(std::string(c.what) + " undone again");
  }
}

// "Tester écran" runs a test interview from the caret screen's first
// question; with the caret on the group it starts at screen 0.
TEST_F(ScreenListTest, TestScreenRunsFromTheCaretsScreen) {
  CQuestionnaire& q = Edited();
  std::vector<std::int32_t> shown;
  // Handles the run's window when it opens: the question ids of the first screen shown are copied
  // out before the action ends the run, since the screen is not there any more afterwards.
  auto stop = [&](ui::CModalWindow& window) {
    auto& run = static_cast<duvodi::CScreenWnd&>(window);
    shown = run.GetScreen().GetUsedQuestionIDs();
    run.DoAction(2);
  };
  const wxTreeItemId third = Screens().at(3);
  const std::vector<std::int32_t> expected = q.GetEcran(list->IndexOf(third)).GetUsedQuestionIDs();
  Click(list->Tree(), third);
  // The caret is set apart from the selection, because the command goes by the caret.
  list->Tree().SetFocusedItem(third);
  nuvtest::Prompter().AnswerDialog(stop, duvodi::CScreenWnd::kTemplate);
  // The number the next test interview would take. It must be one higher after the run, which
  // shows that the run used it.
  const int interview = app->GetDocument().PeekNextTestInterviewNumber();
  Choose(*list, CScreenListView::kTest);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The screen the run began with has the same questions as the caret's screen, so the interview
  // did not start at the beginning.
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(app->GetDocument().PeekNextTestInterviewNumber(), interview + 1);

  Click(list->Tree(), Group());
  list->Tree().SetFocusedItem(Group());
  nuvtest::Prompter().AnswerDialog(stop, duvodi::CScreenWnd::kTemplate);
  Choose(*list, CScreenListView::kTest);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // With the caret on the group the run starts at the questionnaire's first screen by index, which
  // need not be the first row of the list.
  EXPECT_EQ(shown, q.GetEcran(0).GetUsedQuestionIDs());
}

// Fast finder, response block, slider and stopwatch: the question's elements
// give way to the one element built, one step undone byte for byte.
TEST_F(ScreenListTest, AQuestionBecomesAFastFinderABlockASliderOrAStopwatch) {
  using V = duvodi::CScreenView;
  const int closed = ScreenOfOne([](const CQuestion& c) { return c.EstAModalite() && !c.m_multiple; });
  const int numeric = ScreenOfOne([](const CQuestion& c) { return c.EstNumeriqueLibre(); });
  ASSERT_GE(closed, 0);
  ASSERT_GE(numeric, 0);
  // For each command: the screen it works on, the kind of element it must make once, and the kind
  // that must be gone from the live ones.
  struct Case {
    unsigned command;
    int screen;
    std::int16_t made, gone;
  };
  const Case cases[] = {{V::kFastFinder, closed, kElemFastFinder, kElemSingle},
                        {V::kResponseBlock, closed, kElemResponseBlock, kElemSingle},
                        {V::kSlider, numeric, kElemGauge, kElemNumeric},
                        {V::kStopWatch, numeric, kElemStopwatch, kElemNumeric}};
  for (const Case& c : cases) {
    // The reference stays good through the command and its undo: the screen is changed in place.
    const CEcran& screen = Edited().GetEcran(c.screen);
    duvodi::CScreenView* view = OpenSelectingAll(c.screen);
    ASSERT_NE(view, nullptr);
    const std::string before = LiveBytes(screen);
    const int steps = Steps();
    ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, c.command)) << c.command;
    const std::vector<std::int16_t> kinds = LiveKinds(c.screen);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), c.made), 1) << c.command;
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), c.gone), 0) << c.command;
    EXPECT_EQ(Steps(), steps + 1) << c.command;
    if (c.command == V::kStopWatch) {
      // The stopwatch is appended, so it is the last element. Its size and colour are its own and
      // not taken from the entry it replaces.
      const CElement& watch = *screen.GetAdrElement(screen.GetNbreElement() - 1);
      EXPECT_EQ(watch.m_rect.m_width, 2500);
      EXPECT_EQ(watch.m_rect.m_height, 400);
      EXPECT_EQ(watch.m_backColour, 0u);
    }
    // Also puts the screen back for the case that follows, as two cases share each screen.
    Accelerator(*frame, "Ctrl+Z");
    EXPECT_TRUE(LiveBytes(screen) == before) << c.command;
  }
  // Without the question's label selected, the slider does nothing.
  duvodi::CScreenView* view = OpenSelectingAll(numeric);
  // Everything but the labels, so that the question is incomplete when it has one.
  std::vector<int> entries;
  for (int index : view->GetSelection())
    if (Edited().GetEcran(numeric).GetAdrElement(index)->GetType() != kElemLabel) entries.push_back(index);
  // The refusal is expected only if something was left out. For a question without a label the
  // selection is whole, and an answer queued for a message that does not come would stay pending.
  const bool hasLabel = entries.size() < view->GetSelection().size();
  view->SetSelection(entries);
  const int steps = Steps();
  if (hasLabel) nuvtest::Prompter().AnswerMessage(IDOK, "S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments");
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(*view, V::kSlider));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Steps(), steps);
}

// NUV_SCREENSHOT_DIR=<folder> keeps the designer's drawing of its screen.
void KeepDrawing(duvodi::CScreenView& view, const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  // Does nothing when the variable is unset or empty, so an ordinary run leaves no files.
  if (!folder || !*folder) return;
  // The window may not be laid out yet: a page-sized picture.
  const wxSize area(640, 480);
  wxBitmap picture(area.x, area.y, 24);
  {
    // The device context is destroyed at the end of the block: a bitmap may not be converted while
    // it is still selected into one.
    wxMemoryDC dc(picture);
    view.DrawScreen(dc, area);
  }
  picture.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

// The designer's popup offers the "Styles" entry, enabled, and chooses it.
void ChooseStyle(duvodi::CScreenView& view, unsigned id) {
  wxMenu popup;
  // The popup is looked at first because RunInDesigner would fall back on the main window's bar; a
  // style that disappeared from the popup has to fail here.
  view.BuildContextMenu(popup);
  ASSERT_NE(popup.FindItem(ui::WxId(id)), nullptr) << id;
  ASSERT_NO_FATAL_FAILURE(RunInDesigner(view, id)) << id;
}

// Both question tables made of each closed question of the sample: every
// header's caption (and the question's on its row), wrapped as the live label
// draws it, fits its cell in height and in width (no word cut at the right).
TEST_F(ScreenListTest, EveryQuestionTableHeaderHoldsItsCaption) {
  using V = duvodi::CScreenView;
  CQuestionnaire& q = Edited();
  wxScreenDC dc;
  const platform::ui::CWxTextMeasurer measurer(dc);
  // The captions met, so that two long ones can be asked for by name at the end: a sample without
  // them would make the test weaker without failing.
  std::set<std::string> seen;
  int checked = 0;
  for (const wxTreeItemId& item : Screens()) {
    const int index = list->IndexOf(item);
    const std::vector<std::int32_t> ids = q.GetEcran(index).GetUsedQuestionIDs();
    const CQuestion* question = nullptr;
    // Multiple questions are taken as well: a table can be made of any question with responses.
    if (ids.size() != 1 || !q.FindQuestionById(ids[0], question) || !question->EstAModalite()) continue;
    // Both tables are made of the same screen one after the other, the first being undone before
    // the second.
    for (const unsigned command : {V::kTableVertical, V::kTableHorizontal}) {
      SCOPED_TRACE(testing::Message() << command << " on " << q.GetEcran(index).GetCaption(q));
      CEcran& screen = *q.GetAdrEcran(index);
      duvodi::CScreenView* view = OpenSelectingAll(index);
      ASSERT_NE(view, nullptr);
      std::vector<std::string> captions;  // the responses' captions become the headers'
      for (int i : view->GetSelection())
        if (screen.GetAdrElement(i)->GetType() == kElemSingle || screen.GetAdrElement(i)->GetType() == kElemMultiple)
          captions.push_back(screen.GetAdrElement(i)->GetLibelle());
      // Elements made by the command are appended, so those from this index on are the table's
      // labels.
      const int count = screen.GetNbreElement();
      const std::string before = LiveBytes(screen);
      ChooseStyle(*view, command);
      // At least one header for each response is needed before the headers are read by index;
      // there may be more, such as the row's label.
      ASSERT_GE(screen.GetNbreElement(), count + static_cast<int>(captions.size()));
      for (std::size_t i = 0; i < captions.size(); ++i)
        ASSERT_EQ(screen.GetAdrElement(count + static_cast<int>(i))->GetLibelle(), captions[i]);
      // The columns' headers, then the question's caption on its row (over
      // the one column of the horizontal table).
      for (int i = count; i < screen.GetNbreElement(); ++i) {
        const CElement& header = *screen.GetAdrElement(i);
        const std::string& text = header.GetLibelle();
        ASSERT_EQ(header.GetType(), kElemLabel);
        // A header without a text has nothing to cut.
        if (text.empty()) continue;
        const CRectPixels pixels = duvodi::ElementRectToPixels(header.m_rect);
        // Labels draw their caption from x = 10, the offset used for the box here.
        const CRectPixels box = duvodi::CaptionRect(10, pixels.Width(), pixels.Height(), false);
        const CHTMLLayout layout = CHTMLDrawer::Layout(measurer, text, header.m_police, header.m_textColour, box,
                                                       CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak);
        EXPECT_LE(layout.m_height, box.Height()) << "\"" << text << "\" " << pixels.Width() << " x "
                                                 << pixels.Height() << " px, " << layout.m_lineCount << " lines";
        EXPECT_LE(layout.m_width, box.Width()) << "\"" << text << "\" " << pixels.Width() << " px wide";
        seen.insert(text);
        ++checked;
      }
      // Pictures are kept for one question, the one with the long region names.
      if (ids[0] == q.GetQuestion(q.FindQuestionByShortcut("REGION")).GetCodeQuestion())
        KeepDrawing(*view, command == V::kTableVertical ? "duvodi-vertical-table-region" : "duvodi-horizontal-table-region");
      Accelerator(*frame, "Ctrl+Z");
      // An assertion and not an expectation, as the next table is built on this screen.
      ASSERT_TRUE(LiveBytes(screen) == before);
    }
  }
  EXPECT_GT(checked, 50);
  for (const char* caption : {"\xC3\x8Ele-de-France", "Auvergne-Rh\xC3\xB4ne-Alpes"})
    EXPECT_TRUE(seen.count(caption)) << caption << " not met";
}

TEST(ScreenViewPlaceholder, TheFirstScreenVariableOfACaption) {
  const struct {
    const char* caption;
    const char* variable;
  } cases[] = {
      {"Rate ??Brand?? please", "??Brand??"},
      {"??Q1?? and ??Q2??", "??Q1??"},
      {"No variable here", "No variable here"},
      {"Only ??one pair", "Only ??one pair"},
      {"??A???", "??A???"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(duvodi::CScreenView::GetFirstPlaceholder(c.caption), c.variable) << c.caption;
}

// "Tableau de questions vertical / horizontal" and "Ranking" from the popup:
// the question laid out as the Parts place it, the screen a sub-form; one
// Ctrl+Z gives back the screen's bytes and its sub-form mode, Ctrl+Y the table.
TEST_F(ScreenListTest, QuestionTablesAndRankEntriesAreOneStepWithTheScreen) {
  using V = duvodi::CScreenView;
  CQuestionnaire& q = Edited();
  const int closed = ScreenOfOne([](const CQuestion& c) { return c.EstAModalite() && !c.m_multiple; });
  const int multiple = ScreenOfOne([](const CQuestion& c) { return c.EstAModalite() && c.m_multiple; });
  const int numeric = ScreenOfOne([](const CQuestion& c) { return c.EstNumeriqueLibre(); });
  ASSERT_GE(closed, 0);
  ASSERT_GE(multiple, 0);
  ASSERT_GE(numeric, 0);
  // One exclusive response stays a response beside the rank entries.
  CQuestion* ranked = nullptr;
  // The pointer is not const: the question is changed below.
  ASSERT_TRUE(q.FindQuestionById(q.GetEcran(multiple).GetUsedQuestionIDs()[0], ranked));
  ASSERT_GT(ranked->GetNbreModalite(), 1);
  // The last response is made exclusive in the model. It is the one that the ranking must leave as
  // a response.
  ranked->GetAdrModalite(ranked->GetNbreModalite() - 1)->SetExclusive(true);
  // A case with a refusal expects that message and no change; the others expect a layout, and name
  // the picture to keep.
  const struct {
    unsigned command;
    int screen;
    const char* refusal;
    const char* picture;
  } cases[] = {
      {V::kTableVertical, closed, nullptr, "duvodi-styles-vertical-table"},
      {V::kTableHorizontal, closed, nullptr, "duvodi-styles-horizontal-table"},
      {V::kTableVertical, numeric, nullptr, "duvodi-styles-entry-row"},
      {V::kTableHorizontal, numeric, "La question doit-\xC3\xAAtre \xC3\xA0 modalit\xC3\xA9s", nullptr},
      {V::kRankingEntries, multiple, nullptr, "duvodi-styles-rank-entries"},
      {V::kRankingEntries, closed, "La question doit \xC3\xAAtre multiple", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " on screen " << c.screen);
    CEcran& screen = *q.GetAdrEcran(c.screen);
    duvodi::CScreenView* view = OpenSelectingAll(c.screen);
    ASSERT_NE(view, nullptr);
    const std::vector<int> selected = view->GetSelection();
    // The oracle's inputs, read before the command.
    double labelsBottom = 150, responsesRight = 150;
    // Kept by kind: responses are laid out in columns or ranked, while a question without
    // responses has entries that are put side by side.
    std::vector<int> responses, entries;
    int label = -1;
    for (int index : selected) {
      const CElement& e = *screen.GetAdrElement(index);
      if (e.GetType() == kElemLabel) {
        // The first label is the question's; the lowest bottom is taken over the labels together,
        // as the table begins below them.
        if (label < 0) label = index;
        labelsBottom = std::max(labelsBottom, e.m_rect.GetBottom());
      } else {
        entries.push_back(index);
        if (e.GetType() == kElemSingle || e.GetType() == kElemMultiple) {
          responses.push_back(index);
          responsesRight = std::max(responsesRight, e.m_rect.GetRight());
        }
      }
    }
    // Copies of the elements themselves: the command moves the responses and empties their
    // captions in place, so the old values cannot be read from the screen afterwards.
    const std::vector<CElement> old = [&] {
      std::vector<CElement> copies;
      for (int i = 0; i < screen.GetNbreElement(); ++i) copies.push_back(*screen.GetAdrElement(i));
      return copies;
    }();
    const int count = screen.GetNbreElement();
    const std::int16_t mode = screen.m_subFormMode;
    const std::string before = LiveBytes(screen);
    // The size of the scrolled area, compared after the undo to see that the view shrank again and
    // not only the data.
    const wxSize area = view->GetVirtualSize();
    const int steps = Steps();
    if (c.refusal) {
      nuvtest::Prompter().AnswerMessage(IDOK, c.refusal);
      ChooseStyle(*view, c.command);
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      EXPECT_TRUE(LiveBytes(screen) == before);
      EXPECT_EQ(Steps(), steps);
      continue;
    }
    ChooseStyle(*view, c.command);
    EXPECT_EQ(Steps(), steps + 1);
    // The table's top: 75 twips below the lowest label, or below 150 when the labels end higher.
    const double base = labelsBottom + 75;
    if (c.command == V::kTableVertical && c.screen == closed) {
      EXPECT_EQ(screen.m_subFormMode, 1);
      // The columns share 6900 twips. With 3 responses each has 2300, and response 1 stands at
      // 2100 + 2300 + (2300 - 600) / 2 = 5250, centred in its column with a width of 600.
      const double w = 6900.0 / static_cast<double>(responses.size());
      for (std::size_t i = 0; i < responses.size(); ++i) {
        const CElement& r = *screen.GetAdrElement(responses[i]);
        // The step is w from one response to the next, so rounding a column's width to whole twips
        // would show here for counts that do not divide 6900.
        EXPECT_DOUBLE_EQ(r.m_rect.m_x, 2100 + static_cast<double>(i) * w + (w - 600) * 0.5) << i;
        // Below the header row, as tall as its tallest caption needs.
        EXPECT_DOUBLE_EQ(r.m_rect.m_y, base + screen.GetAdrElement(count)->m_rect.m_height + 200) << i;
        EXPECT_EQ(r.GetLibelle(), "");
        EXPECT_EQ(r.m_subFormPosition, 1);
        // Its column header: the response's caption over the column.
        const CElement& header = *screen.GetAdrElement(count + static_cast<int>(i));
        EXPECT_EQ(header.GetType(), kElemLabel);
        // The caption has moved from the response to the header above it: the copy still has it,
        // the response itself is empty now.
        EXPECT_EQ(header.GetLibelle(), old[static_cast<std::size_t>(responses[i])].GetLibelle());
        // Headers start a tenth into their column: with columns of 2300, header 1 is at 2100 + 1.1
        // x 2300 = 4630.
        EXPECT_DOUBLE_EQ(header.m_rect.m_x, 2100 + (static_cast<double>(i) + 0.1) * w);
        EXPECT_DOUBLE_EQ(header.m_rect.m_y, base);
        // Position 0 is expected on the headers and the caption, 1 on the row of responses.
        EXPECT_EQ(header.m_subFormPosition, 0);
      }
      // The row label, then the header label.
      ASSERT_EQ(screen.GetNbreElement(), count + static_cast<int>(responses.size()) + (label >= 0 ? 2 : 1));
      // With a label on the screen two elements follow the headers, a row label and this one;
      // without it, this one alone.
      const CElement& header = *screen.GetAdrElement(screen.GetNbreElement() - 1);
      EXPECT_DOUBLE_EQ(header.m_rect.m_y, base);
      EXPECT_EQ(header.m_htmlLine, " class=\"nuvra-grid-header\"");
      if (label >= 0) EXPECT_EQ(screen.GetAdrElement(label)->m_subFormPosition, 0);
    } else if (c.command == V::kTableHorizontal) {
      EXPECT_EQ(screen.m_subFormMode, 2);
      // The column as wide and its caption's row as tall as that caption needs.
      ASSERT_GE(label, 0);
      // The question's caption comes right after the responses' headers. Its width and height are
      // what the responses are placed by below.
      const CRectDouble row = screen.GetAdrElement(count + static_cast<int>(responses.size()))->m_rect;
      EXPECT_GE(row.m_width, 1080);
      EXPECT_GE(row.m_height, 270);
      for (int index : responses) {
        // The column stands 75 twips to the right of where the responses used to end, and each
        // response is as wide as the caption's row.
        EXPECT_DOUBLE_EQ(screen.GetAdrElement(index)->m_rect.m_x, responsesRight + 75);
        EXPECT_DOUBLE_EQ(screen.GetAdrElement(index)->m_rect.m_width, row.m_width);
        // Each response moves down by that row's height and 30 more: from 600, with a row of 270,
        // to 900.
        EXPECT_DOUBLE_EQ(screen.GetAdrElement(index)->m_rect.m_y,
                         old[static_cast<std::size_t>(index)].m_rect.m_y + row.m_height + 30);
      }
    } else if (c.command == V::kTableVertical) {
      // A question without responses: its entries side by side on the body row.
      EXPECT_EQ(screen.m_subFormMode, 1);
      // Entries are placed from 2100 on, each after the whole part of the last one's width and 30
      // more: a first entry 1200.6 wide puts the second at 2100 + 1200 + 30 = 3330.
      double x = 2100;
      for (int index : entries) {
        const CElement& e = *screen.GetAdrElement(index);
        EXPECT_DOUBLE_EQ(e.m_rect.m_x, x);
        EXPECT_DOUBLE_EQ(e.m_rect.m_y, base + 500);
        EXPECT_EQ(e.m_subFormPosition, 1);
        x += std::trunc(e.m_rect.m_width) + 30;
      }
      const CElement& header = *screen.GetAdrElement(screen.GetNbreElement() - 1);
      EXPECT_EQ(header.GetType(), kElemLabel);
      EXPECT_DOUBLE_EQ(header.m_rect.m_y, base);
      EXPECT_EQ(header.m_subFormPosition, 0);
    } else {
      // Rank entries: a label and its entry for each response; the exclusive
      // ones, and those that are no response of the question, stay responses.
      long kept = 0;
      for (int index : responses) {
        const CModalite* response = nullptr;
        const std::int32_t code = old[static_cast<std::size_t>(index)].GetCodeModalite();
        // The order of the tests matters: -1 is an element without a response, a failed lookup
        // leaves the pointer null, and only after both can the response be asked whether it is
        // exclusive.
        if (code == -1 || !ranked->FindModaliteById(code, response) || response->IsExclusive()) ++kept;
      }
      // At least the response made exclusive above; otherwise the two counts below would not tell
      // kept responses from ranked ones.
      ASSERT_GT(kept, 0);
      const std::vector<std::int16_t> kinds = LiveKinds(c.screen);
      EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kElemMultiple), 0);
      EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kElemNoAnswerButton), kept);
      // With 6 responses of which one is kept, 5 rank entries are expected.
      EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kElemRank), static_cast<long>(responses.size()) - kept);
      for (int i = count; i < screen.GetNbreElement(); ++i) {
        const CElement& e = *screen.GetAdrElement(i);
        if (e.GetType() != kElemRank) continue;
        // An entry directly follows its caption, so the pair is found by the index before it, and
        // both carry the same response.
        const CElement& caption = *screen.GetAdrElement(i - 1);
        EXPECT_EQ(caption.GetType(), kElemLabel);
        EXPECT_EQ(e.GetCodeModalite(), caption.GetCodeModalite());
        EXPECT_DOUBLE_EQ(e.m_rect.m_x, caption.m_rect.GetRight() + 150);
        EXPECT_DOUBLE_EQ(e.m_rect.m_width, 600);
        EXPECT_EQ(e.m_border, 2);
      }
    }
    if (c.picture) KeepDrawing(*view, c.picture);
    const std::string after = LiveBytes(screen);
    // The larger area after the command, to be found again after the redo.
    const wxSize grown = view->GetVirtualSize();
    Accelerator(*frame, "Ctrl+Z");
    EXPECT_TRUE(LiveBytes(screen) == before);
    EXPECT_EQ(screen.m_subFormMode, mode);
    // The scroll area follows: the undone elements, deleted, take no room.
    EXPECT_EQ(view->GetVirtualSize(), area);
    Accelerator(*frame, "Ctrl+Y");
    EXPECT_TRUE(LiveBytes(screen) == after);
    EXPECT_EQ(view->GetVirtualSize(), grown);
    // Undone once more, since later cases work on the same screens and count from their first
    // state.
    Accelerator(*frame, "Ctrl+Z");
  }
}

// The ranking styles of a ranked question, sent to the designer as their
// commands (no menu holds them), and a themed slider: each one step undone byte for byte.
TEST_F(ScreenListTest, RankingStylesAndThemedSlidersMarkTheQuestionsElements) {
  using V = duvodi::CScreenView;
  CQuestionnaire& q = Edited();
  const int multiple = ScreenOfOne([](const CQuestion& c) { return c.EstAModalite() && c.m_multiple; });
  const int numeric = ScreenOfOne([](const CQuestion& c) { return c.EstNumeriqueLibre(); });
  ASSERT_GE(multiple, 0);
  ASSERT_GE(numeric, 0);
  CQuestion* question = nullptr;
  // Asked for as a pointer that is not const, so that the question can be marked as ranked after
  // the refusal.
  ASSERT_TRUE(q.FindQuestionById(q.GetEcran(multiple).GetUsedQuestionIDs()[0], question));
  // Not ranked yet: refused.
  duvodi::CScreenView* view = OpenSelectingAll(multiple);
  ASSERT_NE(view, nullptr);
  nuvtest::Prompter().AnswerMessage(IDOK, "La question doit \xC3\xAAtre class\xC3\xA9" "e !");
  // The ranking variants and themed sliders have a handler but no menu,
  // popup, tool or key: they are sent as commands.
  ASSERT_TRUE(ui::SendCommand(*view, V::kRankingButtons));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Changed in the model once the refusal has been seen; from here on the ranking commands must
  // accept the question.
  question->m_ranked = true;
  std::vector<std::int32_t> codes;
  question->DonnerCodeModalites(codes);
  // The height of the drag and drop zones: 450 twips a response, but no less than 3000. 5
  // responses would need 2250 and get 3000, 8 get 3600.
  const double zone = std::max(3000.0, 450.0 * static_cast<double>(codes.size()));

  const struct {
    unsigned command;
    int screen;
    const char* control;  // the block's style in control, or the slider's control
  } cases[] = {
      {V::kRankingButtons, multiple, "class=\"nuvra-ranking-button\""},
      {V::kRankingList, multiple, "class=\"nuvra-ranking-list\""},
      {V::kRankingDragDrop, multiple, "class=\"nuvra-ranking-dragdrop\""},
      {V::kRankingNumbers, multiple, nullptr},
      {V::kSliderLuna, numeric, "class=\"nuvra-slider luna\""},
      {V::kSliderWinXP, numeric, "class=\"nuvra-slider winXP\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command);
    CEcran& screen = *q.GetAdrEcran(c.screen);
    view = OpenSelectingAll(c.screen);
    ASSERT_NE(view, nullptr);
    // Elements made by the command start at this index, the block first.
    const int count = screen.GetNbreElement();
    const std::string before = LiveBytes(screen);
    const int steps = Steps();
    ASSERT_TRUE(ui::SendCommand(*view, c.command));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(Steps(), steps + 1);
    if (c.command == V::kRankingNumbers) {
      int marked = 0;
      for (int i = 0; i < screen.GetNbreElement(); ++i) {
        const CElement& e = *screen.GetAdrElement(i);
        // Both kinds of response are accepted, since what counts is that each of them carries the
        // output mark.
        if (e.EstSupprime() || (e.GetType() != kElemSingle && e.GetType() != kElemMultiple)) continue;
        EXPECT_EQ(e.m_htmlAfter, "&nbsp;<span id=\"rankingOutputM??RESPONSENO??_??ITEMNO??\"></span>");
        ++marked;
      }
      // Without a marked response the loop above would have compared nothing.
      EXPECT_GT(marked, 0);
    } else if (c.screen == numeric) {
      int sliders = 0;
      for (int i = 0; i < screen.GetNbreElement(); ++i) {
        const CElement& e = *screen.GetAdrElement(i);
        if (e.EstSupprime() || e.GetType() != kElemNumeric) continue;
        EXPECT_EQ(e.m_htmlControl, c.control);
        EXPECT_EQ(e.m_htmlBefore, "<div>");
        EXPECT_EQ(e.m_htmlAfter, "</div>");
        ++sliders;
      }
      // One entry of the question became one slider: the theme is text around and inside the
      // control, and the element keeps its numeric type.
      EXPECT_EQ(sliders, 1);
    } else {
      // The block is the first element appended. Its style for cell (0, 0) carries the class that
      // gives the ranking its look.
      const CElement& block = *screen.GetAdrElement(count);
      ASSERT_EQ(block.GetType(), kElemResponseBlock);
      const CRBStyle* style = block.FindRBStyle(0, 0);
      ASSERT_NE(style, nullptr);
      EXPECT_EQ(style->m_inControl, c.control);
      if (c.command == V::kRankingDragDrop) {
        // Block, drag zone and drop zone, in this order.
        ASSERT_EQ(screen.GetNbreElement(), count + 3);
        const CElement& drag = *screen.GetAdrElement(count + 1);
        const CElement& drop = *screen.GetAdrElement(count + 2);
        EXPECT_DOUBLE_EQ(drag.m_rect.m_height, zone);
        // The height is written in whole pixels, at 15 twips each: a zone of 3000 gives
        // "height:200px".
        EXPECT_EQ(drag.m_htmlLine, "style=\"height:" + std::to_string(static_cast<int>(zone) / 15) + "px\"");
        EXPECT_EQ(drop.m_htmlCell, "id=\"nuvra-drop-??RESPONSENO??\"");
        // The drop zone begins half the block's width to the right of the drag zone, so the two
        // share that width.
        EXPECT_DOUBLE_EQ(drop.m_rect.m_x, drag.m_rect.m_x + block.m_rect.m_width * 0.5);
        // The block is placed under the zones with 150 twips between.
        EXPECT_DOUBLE_EQ(block.m_rect.m_y, drag.m_rect.m_y + zone + 150);
        KeepDrawing(*view, "duvodi-styles-ranking-dragdrop");
      }
    }
    const std::string after = LiveBytes(screen);
    Accelerator(*frame, "Ctrl+Z");
    EXPECT_TRUE(LiveBytes(screen) == before);
    Accelerator(*frame, "Ctrl+Y");
    EXPECT_TRUE(LiveBytes(screen) == after);
    // Leaves the screen as it was for the next style, as several are tried on one question.
    Accelerator(*frame, "Ctrl+Z");
  }
}

// The laid-out screens run: "Tester écran" shows the rank entries and the
// table's responses as live controls; they are saved as they are.
TEST_F(ScreenListTest, LaidOutScreensRunInATestInterview) {
  using V = duvodi::CScreenView;
  CQuestionnaire& q = Edited();
  const int closed = ScreenOfOne([](const CQuestion& c) { return c.EstAModalite() && !c.m_multiple; });
  const int multiple = ScreenOfOne([](const CQuestion& c) { return c.EstAModalite() && c.m_multiple; });
  ASSERT_GE(closed, 0);
  ASSERT_GE(multiple, 0);
  // For each command, its screen and the kind of element that must come up as a live control in
  // the run.
  const struct {
    unsigned command;
    int screen;
    std::int16_t shown;
  } cases[] = {{V::kRankingEntries, multiple, kElemRank}, {V::kTableVertical, closed, kElemSingle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command);
    duvodi::CScreenView* view = OpenSelectingAll(c.screen);
    ASSERT_NE(view, nullptr);
    ChooseStyle(*view, c.command);
    // Filled by the handler while the run's window is open, read after the command has returned.
    std::vector<std::int32_t> questions;
    long live = 0;
    auto stop = [&](ui::CModalWindow& window) {
      auto& run = static_cast<duvodi::CScreenWnd&>(window);
      questions = run.GetScreen().GetUsedQuestionIDs();
      // Adds one for each control of the kind that really has a window; an element without one
      // would be data that the respondent cannot see.
      for (const auto& [index, control] : run.Controls()) live += control.m_kind == c.shown && control.m_window;
      run.DoAction(2);
    };
    Click(list->Tree(), list->FindScreenItem(c.screen));
    // The caret is set on the screen because the test run begins there.
    list->Tree().SetFocusedItem(list->FindScreenItem(c.screen));
    nuvtest::Prompter().AnswerDialog(stop, duvodi::CScreenWnd::kTemplate);
    Choose(*list, CScreenListView::kTest);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(questions, q.GetEcran(c.screen).GetUsedQuestionIDs());
    const std::vector<std::int16_t> kinds = LiveKinds(c.screen);
    // One live control for each element of the kind, so none of the laid-out elements was left
    // out.
    EXPECT_EQ(live, std::count(kinds.begin(), kinds.end(), c.shown));
    EXPECT_GT(live, 0);
  }
  // Saved and opened again: the laid-out screens are as left.
  const std::string tables = LiveBytes(q.GetEcran(closed)), ranks = LiveBytes(q.GetEcran(multiple));
  // Read before the file is opened again, as the reference to the questionnaire is not used after
  // that.
  const std::int16_t mode = q.GetEcran(closed).m_subFormMode;
  const std::string saved = folder.File("laid-out.qex");
  ASSERT_TRUE(app->GetDocument().ChangeFilePath(saved, true));
  ASSERT_TRUE(app->GetDocument().SaveQuestionnaire());
  ASSERT_TRUE(app->OpenQuestionnaire(saved, true));
  EXPECT_TRUE(LiveBytes(Edited().GetEcran(closed)) == tables);
  // These layouts were not undone, so the file holds them; live bytes are compared because the
  // elements replaced are still there, deleted.
  EXPECT_TRUE(LiveBytes(Edited().GetEcran(multiple)) == ranks);
  EXPECT_EQ(Edited().GetEcran(closed).m_subFormMode, mode);
  EXPECT_EQ(mode, 1);
}

// Inside a loop, a table's row label shows the loop's variable, whatever
// the question's label says.
TEST_F(ScreenListTest, ATableRowInsideALoopShowsTheLoopsVariable) {
  CQuestionnaire& q = Edited();
  // Filled by the search below as it goes: when it stops, the list holds the loops of the question
  // accepted.
  CListe loops;
  const int screen = ScreenOfOne([&](const CQuestion& c) {
    int index = -1;
    // Emptied for each question tried, or the loops of one refused earlier would be found first.
    loops.clear();
    return c.EstAModalite() && q.FindQuestionById(c.GetCodeQuestion(), index) && q.IsQuestionInLoop(index, loops);
  });
  ASSERT_GE(screen, 0);
  const std::string variable = "??" + q.GetQuestion(loops.GetAt(0)).GetShortcut() + "??";
  duvodi::CScreenView* view = OpenSelectingAll(screen);
  ASSERT_NE(view, nullptr);
  const int count = q.GetEcran(screen).GetNbreElement();
  ChooseStyle(*view, duvodi::CScreenView::kTableVertical);
  int rows = 0;
  for (int i = count; i < q.GetEcran(screen).GetNbreElement(); ++i) {
    const CElement& e = *q.GetEcran(screen).GetAdrElement(i);
    // The row's label is found among the new elements by its line class, so its place in the order
    // is left open.
    if (e.m_htmlLine.find("nuvra-grid-row") == std::string::npos) continue;
    EXPECT_EQ(e.GetLibelle(), variable);
    // The caption is now the screen's own; one still taken from the questionnaire would be
    // replaced by the question's text.
    EXPECT_FALSE(e.m_captionFromQuestionnaire);
    ++rows;
  }
  EXPECT_EQ(rows, 1);
}

namespace screen_list {

// The dialog's page on its tab, shown as a click on the tab shows it.
template <class Page>
Page& ShowTab(duvodi::CScreenGroupDlg& dialog, int tab) {
  // SetSelection sends the page-changed events, so a page that fills itself when shown does it
  // here; the rounds after it let that happen before the page is used.
  dialog.GetTabs()->SetSelection(static_cast<std::size_t>(tab));
  nuvtest::PumpRounds(3);
  // Throws when the tab holds another class of page than the caller expects.
  return dynamic_cast<Page&>(*dialog.GetPage(tab));
}

// Real keys into a field of a page: the focus, select all, the text.
void TypeInto(nuvtest::CDialogUser& user, wxWindow& field, const std::string& text) {
  field.SetFocus();
  nuvtest::PumpRounds(3);
  // A text field or a combo box gets its content selected so that the text replaces it; a window
  // of another sort takes the keys as they come. Unlike Retype, this does not wait for the text to
  // arrive.
  if (auto* edit = dynamic_cast<wxTextCtrl*>(&field)) edit->SelectAll();
  if (auto* combo = dynamic_cast<wxComboBox*>(&field)) combo->SelectAll();
  user.Type(text);
}

}  // namespace screen_list

using screen_list::ShowTab;
using screen_list::TypeInto;

// "Propriétés" on the group: the screen-group dialog with its 19 tabs. The
// group's name and two element defaults changed there are one undo step, and
// the screens generated afterwards carry the new defaults.
TEST_F(ScreenListTest, TheGroupsDialogChangesItsDefaultsAndTheGeneratedScreensFollow) {
  using duvodi::CDefaultElementPage;
  using duvodi::CScreenGroupDlg;
  CQuestionnaire& q = Edited();
  const int group = list->GetActiveGroup();
  const std::string before = ScreensBytes(q);
  // A copy and not a reference, since the dialog's OK changes the group's settings and the old
  // ones are needed to build what is expected.
  const CGenerationSettings old = q.GetScreenGroup(group).GetGenerationSettings();
  const int steps = Steps();
  Click(list->Tree(), Group());
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CScreenGroupDlg&>(user.Dialog());
        // The tabs are gone to by number below, so their count is settled first, with two titles
        // checked as a sample.
        ASSERT_EQ(dialog.GetTabs()->GetPageCount(), 19u);
        EXPECT_EQ(dialog.GetTabs()->GetPageText(4).utf8_string(), "R\xC3\xA9ponse");
        EXPECT_EQ(dialog.GetTabs()->GetPageText(18).utf8_string(), "Javascript");
        EXPECT_EQ(dialog.GetDlgItemText(CScreenGroupDlg::IDC_GROUP_NAME), q.GetScreenGroup(group).GetName());
        EXPECT_EQ(dialog.GetTemplateBox()->GetCount(), 0u) << "no library set";
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-screen-group-template");
        auto& screen = ShowTab<duvodi::CDefaultGeneralPage>(dialog, 1);
        // The installed extension controls, each name once, after "Aucun".
        std::vector<std::string> names;
        // Several installed controls may share a name; each name is kept at its first place, which
        // is the order the list must have.
        for (int i = 0; i < app->GetKvcControlCount(); ++i)
          if (std::find(names.begin(), names.end(), app->GetKvcControl(i).GetName()) == names.end())
            names.push_back(app->GetKvcControl(i).GetName());
        // One row more than the names, for the entry without a control; name i is therefore at row
        // i + 1.
        ASSERT_EQ(screen.ControlList(0)->GetCount(), names.size() + 1);
        for (std::size_t i = 0; i < names.size(); ++i)
          EXPECT_EQ(screen.ControlList(2)->GetString(static_cast<unsigned>(i + 1)).utf8_string(), names[i]);
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-screen-group-screen");
        // "Réponse": a new background through the colour dialog.
        auto& responses = ShowTab<CDefaultElementPage>(dialog, 4);
        // The colour is queued first, as the button's click waits for the colour dialog.
        nuvtest::Prompter().AnswerColour(0x00C0FFEEu);
        ASSERT_TRUE(user.Click(*responses.GetDlgItem(CDefaultElementPage::IDC_BACK)));
        // "Question": the code after the caption, typed; Enter and Escape leave the dialog open.
        auto& captions = ShowTab<CDefaultElementPage>(dialog, 2);
        TypeInto(user, *captions.GetDlgItem(CDefaultElementPage::IDC_AFTER), "<hr class=q>");
        // These keys would normally press the dialog's default or cancel button; in a page's field
        // they must not close it, or the edits would be cut short.
        user.Key(WXK_RETURN);
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(dialog.IsOpen()) << "Enter and Escape in a page";
        EXPECT_EQ(captions.GetDlgItemText(CDefaultElementPage::IDC_AFTER), "<hr class=q>");
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-screen-group-element");
        // The header tab writes into the group's own web settings.
        ui::CDialog& header = ShowTab<ui::CDialog>(dialog, 13);
        // Gives the focus to the header's field, so that the text typed next goes there.
        header.GotoDlgCtrl(1023);
        nuvtest::PumpRounds(2);
        user.Type("<h1>Web</h1>");
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-screen-group-web");
        TypeInto(user, *dialog.GetDlgItem(CScreenGroupDlg::IDC_GROUP_NAME), "Sondage web");
        ASSERT_TRUE(user.Click(IDOK));
      },
      CScreenGroupDlg::IDD);
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The name, the colour, the code and the web header, changed on four tabs, make one step.
  ASSERT_EQ(Steps(), steps + 1);
  const CScreenGroup& edited = q.GetScreenGroup(group);
  EXPECT_EQ(edited.GetName(), "Sondage web");
  EXPECT_EQ(list->Tree().GetItemText(Group()).utf8_string(), "Sondage web");
  EXPECT_EQ(edited.GetGenerationSettings().GetID(), old.GetID());
  // Only the two edited values changed.
  CGenerationSettings expected(old);
  // What the settings should be is built from the old ones with the edits made by hand, then
  // compared as text: any other setting changed on the way would show.
  expected.SetGenerationControlBackColour(GenerationResponse, 0x00C0FFEEu);
  expected.SetGenerationHTMLAfter(GenerationCaption, "<hr class=q>");
  expected.m_modified = true;  // the dialog's pages wrote into them
  // The web header is checked by itself, and the old copy is checked to be still empty, so that
  // the copy is known to share nothing with the edited settings.
  EXPECT_EQ(edited.GetGenerationSettings().m_internetOptions.Header, "<h1>Web</h1>");
  EXPECT_EQ(old.m_internetOptions.Header, "");
  // The web options were checked just above; they are carried over so that the comparison is about
  // the remaining settings.
  expected.m_internetOptions = edited.GetGenerationSettings().m_internetOptions;
  EXPECT_TRUE(edited.GetGenerationSettings().ToString() == expected.ToString());
  Accelerator(*frame, "Ctrl+Z");
  // These bytes contain the groups as well as the screens, so the group's name and settings are
  // covered by the comparison.
  EXPECT_EQ(ScreensBytes(q), before);
  Accelerator(*frame, "Ctrl+Y");
  EXPECT_EQ(q.GetScreenGroup(group).GetName(), "Sondage web");

  // Generated again, the screens carry the new defaults.
  nuvtest::Prompter().AnswerMessage(IDYES, "Des \xC3\xA9" "crans ont \xC3\xA9t\xC3\xA9 g\xC3\xA9n\xC3\xA9r\xC3\xA9s");
  // The group already has screens, so the generation asks before replacing them; Yes was queued
  // for that.
  Click(list->Tree(), Group());
  Choose(*list, CScreenListView::kGenerate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  int responses = 0, afters = 0;
  const CScreenGroup& regenerated = q.GetScreenGroup(group);
  ASSERT_GT(regenerated.GetScreensCount(), 5);
  for (int i = 0; i < regenerated.GetScreensCount(); ++i) {
    const CEcran& screen = q.GetEcran(regenerated.GetScreenIndex(i));
    if (screen.IsDeleted()) continue;
    for (int e = 0; e < screen.GetNbreElement(); ++e) {
      const CElement& element = *screen.GetAdrElement(e);
      if (element.EstSupprime()) continue;
      // Elements without a response of the question behind them are left aside: the new default
      // colour is asked of the responses themselves.
      if ((element.GetType() == kElemSingle || element.GetType() == kElemMultiple) && element.m_codeModalite > 0) {
        ++responses;
        EXPECT_EQ(element.m_backColour, 0x00C0FFEEu) << screen.GetCaption(q);
      }
      if (element.m_htmlAfter == "<hr class=q>") ++afters;
    }
  }
  // A minimum for both counts, so that a generation that made few or no elements does not pass.
  EXPECT_GT(responses, 10);
  EXPECT_GT(afters, 5) << "the questions' captions";
}

// The "Écran" tab's "..." buttons: the response-block page alone in a sheet
// titled "Simple" edits the default block of single questions, the installed
// control's properties dialog its property text. OK keeps both in the group
// as one undo step, and the single questions' screens generated afterwards
// hold a response block with that layout, run by that control.
TEST_F(ScreenListTest, TheGroupsDialogGivesSingleQuestionsABlockAndAControlWithItsProperties) {
  using duvodi::CDefaultGeneralPage;
  using duvodi::CResponseBlockPropertyPage;
  using duvodi::CScreenGroupDlg;
  auto stars = std::make_unique<CKvcControl>();
  // A small control made up in the test: it takes single and multiple questions and both forms of
  // block, and has one property, "Titre", to be typed.
  ASSERT_TRUE(stars->ReadDescription(
      "<KvxPackage Kind=\"control\" Name=\"Etoiles\" Version=\"1\" Single=\"1\" Multiple=\"1\" ResponseBlockA=\"1\" "
      "ResponseBlockB=\"1\"><Category Name=\"\"/>"
      "<Property Name=\"Titre\" Caption=\"Titre\" Default=\"\" Type=\"0\" Category=\"0\" Visible=\"1\"/></KvxPackage>"));
  // The file name is what the control is found by later, among the questionnaire's resources.
  stars->m_fileName = "etoiles.kvc";
  app->AddKvcControl(std::move(stars));
  CQuestionnaire& q = Edited();
  const int group = list->GetActiveGroup();
  const std::string before = ScreensBytes(q);
  const int steps = Steps();
  // The titles of the inner dialogs in the order they opened, to show that each button opened its
  // own.
  std::vector<std::string> opened;
  Click(list->Tree(), Group());
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CScreenGroupDlg&>(user.Dialog());
        auto& screen = ShowTab<CDefaultGeneralPage>(dialog, 1);
        // The block of single questions: three columns typed on its page.
        nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& inner) {
          nuvtest::CDialogUser sheetUser(inner);
          ASSERT_TRUE(sheetUser.Ready());
          auto& sheet = dynamic_cast<ui::CPropertySheet&>(sheetUser.Dialog());
          opened.push_back(inner.Title());
          // The page is alone in its sheet here, unlike in an element's properties.
          ASSERT_EQ(sheet.GetPageCount(), 1);
          auto* page = dynamic_cast<CResponseBlockPropertyPage*>(sheet.GetPage(0));
          ASSERT_NE(page, nullptr);
          EXPECT_TRUE(page->IsDefaultsMode());
          EXPECT_EQ(sheet.GetDlgItem(ui::ID_APPLY_NOW), nullptr) << "no Apply";
          nuvtest::PumpRounds(3);
          TypeInto(sheetUser, *page->GetDlgItem(CResponseBlockPropertyPage::IDC_COLUMNS), "3");
          nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "duvodi-screen-group-response-block");
          ASSERT_TRUE(sheetUser.Click(IDOK));
        });
        // Opens the sheet whose handler was queued just before; the click returns when that inner
        // sheet has been closed.
        ASSERT_TRUE(user.Click(CDefaultGeneralPage::IDC_RB_SINGLE_EDIT));
        // A block typed by hand is in no library, so the list shows it as customised, at row 1.
        EXPECT_EQ(screen.BlockList(0)->GetSelection(), 1) << "a block of no library: the customised entry";
        // The control of single questions, chosen in its list, then its "Titre" typed in the grid.
        wxBitmapComboBox& controls = *screen.ControlList(0);
        // Found by name, since the row depends on the controls installed; row 0 is the entry
        // without one, hence the test for more than 0.
        const int entry = controls.FindString("Etoiles", true);
        ASSERT_GT(entry, 0);
        ASSERT_TRUE(nuvtest::ChooseFromList(controls, entry)) << "Etoiles not taken from the list";
        nuvtest::Prompter().AnswerDialog(
            [&](ui::CModalWindow& inner) {
              nuvtest::CDialogUser kvcUser(inner);
              ASSERT_TRUE(kvcUser.Ready());
              opened.push_back(inner.Title());
              duvodi::CKvcPropertyPage* page = dynamic_cast<duvodi::CKvcControlPropertyDlg&>(kvcUser.Dialog()).GetPage();
              ASSERT_NE(page, nullptr);
              duvodi::CPropertyListCtrl& grid = *page->GetGrid();
              // The property's row is looked for by its caption, because categories take rows of
              // the grid too.
              int row = -1;
              for (int i = 0; i < grid.GetRowCount(); ++i)
                if (grid.GetPropertyItem(i)->GetCaption() == "Titre") row = i;
              ASSERT_GE(row, 0);
              const wxRect r = grid.GetRowRect(row);
              wxUIActionSimulator mouse;
              // The real pointer, 40 pixels into the row at half its height, selects the property;
              // Return then opens its editor.
              mouse.MouseMove(grid.ClientToScreen(wxPoint(r.x + 40, r.y + r.height / 2)));
              nuvtest::PumpRounds(5);
              mouse.MouseClick();
              nuvtest::PumpRounds(10);
              kvcUser.Key(WXK_RETURN);
              auto* editor = dynamic_cast<duvodi::CInPlaceEditPropItemString*>(grid.GetEditor());
              ASSERT_NE(editor, nullptr);
              // The typed text goes to the focused window, so the editor's field must have the
              // focus before the keys are sent.
              ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == editor->GetEdit(); }));
              editor->GetEdit()->SelectAll();
              kvcUser.Type("Bonjour");
              kvcUser.Key(WXK_RETURN);
              nuvtest::KeepPicture(*kvcUser.Dialog().GetSafeHwnd(), "duvodi-screen-group-control-properties");
              ASSERT_TRUE(kvcUser.Click(IDOK));
            },
            duvodi::CKvcControlPropertyDlg::IDD);
        ASSERT_TRUE(user.Click(CDefaultGeneralPage::IDC_KVC_SINGLE_EDIT));
        // The choices made in the inner dialogs have reached the page, which is what OK will
        // store.
        EXPECT_TRUE(screen.IsModified());
        ASSERT_TRUE(user.Click(IDOK));
      },
      CScreenGroupDlg::IDD);
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(opened, (std::vector<std::string>{"Simple", "KVC properties"}));
  // Two inner dialogs with an OK each, but one step: they write into the open dialog, and the
  // group changes with the outer OK.
  ASSERT_EQ(Steps(), steps + 1);
  auto defaultsHeld = [&] {
    // The defaults are lists within lists: "KVCSingle" is itself a property list, whose "KvcProp"
    // holds the control's own values as text. They are taken apart level by level.
    const CPropertyList defaults(q.GetScreenGroup(group).GetGenerationSettings().GetResponseBlocksGenerationSettings());
    CResponseBlock block;
    block.SetResponseBlockFromString(defaults.GetPropertyString("RBSingle"));
    const CPropertyList control(defaults.GetPropertyString("KVCSingle"));
    std::map<std::string, std::string> properties;
    CKvcControl::PropertiesToMap(control.GetPropertyString("KvcProp"), properties);
    // The block of multiple questions must still be empty: the edit was of single questions alone.
    return block.GetRBColumns() == 3 && control.GetPropertyString("KvcName") == "Etoiles" &&
           properties["Titre"] == "Bonjour" && defaults.GetPropertyString("RBMultiple").empty();
  };
  EXPECT_TRUE(defaultsHeld());
  Accelerator(*frame, "Ctrl+Z");
  EXPECT_EQ(ScreensBytes(q), before);
  // The same check turned round after the undo, so that it is known to tell the two states apart.
  EXPECT_FALSE(defaultsHeld());
  Accelerator(*frame, "Ctrl+Y");
  EXPECT_TRUE(defaultsHeld());

  // Generated again: each single question's screen holds one block, three
  // columns wide, run by the control with the typed title.
  nuvtest::Prompter().AnswerMessage(IDYES, "Des \xC3\xA9" "crans ont \xC3\xA9t\xC3\xA9 g\xC3\xA9n\xC3\xA9r\xC3\xA9s");
  Click(list->Tree(), Group());
  Choose(*list, CScreenListView::kGenerate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  int resource = -1;
  for (int i = 0; i < q.GetResourceCount(); ++i)
    if (q.GetResource(i).GetType() == CMediaResource::kKvc && q.GetResource(i).GetFileName() == "etoiles.kvc")
      resource = i;
  // Generation added the control to the questionnaire's resources; the blocks are then compared by
  // that resource's index.
  ASSERT_GE(resource, 0) << "the control joined the questionnaire";
  const CScreenGroup& regenerated = q.GetScreenGroup(group);
  int blocks = 0, singles = 0;
  for (int i = 0; i < regenerated.GetScreensCount(); ++i) {
    const CEcran& shown = q.GetEcran(regenerated.GetScreenIndex(i));
    if (shown.IsDeleted()) continue;
    for (int e = 0; e < shown.GetNbreElement(); ++e) {
      const CElement& element = *shown.GetAdrElement(e);
      if (element.EstSupprime()) continue;
      const CQuestion* question = nullptr;
      if (!q.FindQuestionById(element.GetCodeQuestion(), question) || question == nullptr) continue;
      // What counts as a single question here: closed, not multiple and not half open. Other
      // questions keep their usual elements.
      const bool single = question->m_typeQuestion == nuv::kTypeClosed && !question->EstMultiple() &&
                          !question->EstSemiOuverte();
      if (element.GetType() == kElemResponseBlock) {
        ++blocks;
        // A block on any other sort of question would mean that the default spread beyond single
        // ones.
        EXPECT_TRUE(single) << shown.GetCaption(q);
        EXPECT_EQ(element.GetRBColumns(), 3) << shown.GetCaption(q);
        EXPECT_EQ(element.GetResource(), resource) << shown.GetCaption(q);
        std::map<std::string, std::string> properties;
        // The control's values are stored in the element as text, and are read back as a map to
        // find the title typed in the group's dialog.
        CKvcControl::PropertiesToMap(element.m_mmInControl, properties);
        EXPECT_EQ(properties["Titre"], "Bonjour") << shown.GetCaption(q);
      } else if (single && element.GetType() == kElemSingle) {
        ++singles;
      }
    }
  }
  EXPECT_GT(blocks, 3);
  // Looked for beside the blocks, as a question could have been given a block and kept its own
  // responses too.
  EXPECT_EQ(singles, 0) << "no single question keeps its own responses";
}

// Templates: a new one saved into the user's library, found again when the
// dialog opens on equal settings; leaving an edited one asks first; names
// are checked; "Utiliser comme modèle par défaut" names it.
TEST_F(ScreenListTest, TheGroupsDialogSavesAndPicksTemplatesOfTheLibrary) {
  using duvodi::CScreenGroupDlg;
  CQuestionnaire& q = Edited();
  // Both libraries are made empty, so that the rows of the template box can be counted from the
  // start.
  const std::string local = folder.File("local.mdb"), global = folder.File("global.mdb");
  for (const std::string& path : {local, global}) {
    ::CDBLibrary library(path);
    ASSERT_TRUE(library.Create()) << library.GetLastError();
  }
  duvodi::CIniFile ini;
  ini.SetLibraryPath(local);
  ini.SetGlobalLibraryPath(global);
  ini.SetDefaultTemplates("");
  // Reads the user's library from the file each time, and closes it on return.
  auto templates = [&] {
    ::CDBLibrary library(local);
    std::vector<CGenerationSettings> all;
    EXPECT_TRUE(library.Open(true));
    EXPECT_TRUE(library.GetGenerationSettingsTemplateList(all) || all.empty());
    return all;
  };
  Click(list->Tree(), Group());
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CScreenGroupDlg&>(user.Dialog());
        wxBitmapComboBox& box = *dialog.GetTemplateBox();
        EXPECT_EQ(box.GetCount(), 2u) << "the two headers";
        // Nothing is chosen yet, so there is nothing to save.
        EXPECT_FALSE(dialog.GetDlgItem(CScreenGroupDlg::IDC_SAVE)->IsEnabled());
        // A new template from these settings, named and saved in the user's library (No to the question).
        ASSERT_TRUE(user.Click(CScreenGroupDlg::IDC_NEW_FROM_CURRENT));
        // The new template has a provisional name, which is then typed over.
        EXPECT_EQ(box.GetValue().utf8_string(), "Nouveau");
        EXPECT_TRUE(dialog.GetDlgItem(CScreenGroupDlg::IDC_SAVE)->IsEnabled());
        TypeInto(user, box, "Sondage PC");
        const std::string which = "biblioth\xC3\xA8que globale ou";
        // The question offers the global library; No means the user's own. It was queued before
        // the save, which asks it.
        nuvtest::Prompter().AnswerMessage(IDNO, which);
        ASSERT_TRUE(user.Click(CScreenGroupDlg::IDC_SAVE));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // A header, the template and the second header: the template was put in its library's
        // section and not at the end.
        ASSERT_EQ(box.GetCount(), 3u);
        EXPECT_EQ(box.GetString(1).utf8_string(), "Sondage PC") << "above the global header";
        EXPECT_EQ(box.GetString(2).utf8_string(), "Globale");
        EXPECT_EQ(box.GetSelection(), 1);
        // Another unsaved template under the same name in the same library is refused.
        ASSERT_TRUE(user.Click(CScreenGroupDlg::IDC_NEW_DEFAULT));
        TypeInto(user, box, "Sondage PC");
        nuvtest::Prompter().AnswerMessage(IDNO, which);
        // Two messages in the order they come: first which library, then that the name is taken
        // there.
        nuvtest::Prompter().AnswerMessage(IDOK, "Un mod\xC3\xA8le avec le m\xC3\xAAme nom existe d\xC3\xA9j\xC3\xA0");
        ASSERT_TRUE(user.Click(CScreenGroupDlg::IDC_SAVE));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        // Deleting it asks nothing: it was in no library.
        ASSERT_TRUE(user.Click(CScreenGroupDlg::IDC_DELETE));
        // With the unsaved template gone nothing is chosen, so it cannot be deleted a second time.
        EXPECT_EQ(box.GetValue().utf8_string(), "");
        EXPECT_FALSE(dialog.GetDlgItem(CScreenGroupDlg::IDC_DELETE)->IsEnabled());
        // Back on the saved one.
        ASSERT_TRUE(nuvtest::ChooseFromList(box, 1)) << "the saved template not taken from the list";
        // The template's number counts templates alone and starts at 0; in the box the same one is
        // at row 1, behind a header.
        EXPECT_EQ(dialog.CurrentTemplate(), 0);
        ASSERT_TRUE(user.Click(IDOK));
      },
      CScreenGroupDlg::IDD);
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<CGenerationSettings> saved = templates();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].GetTemplateName(), "Sondage PC");
  // The group took over the settings of the template chosen at OK, so the two compare equal.
  EXPECT_TRUE(saved[0].CompareSettings(q.GetScreenGroup(list->GetActiveGroup()).GetGenerationSettings()));

  // Opened again, the template is chosen; an edit then another choice asks 63833, Cancel stays.
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CScreenGroupDlg&>(user.Dialog());
        wxBitmapComboBox& box = *dialog.GetTemplateBox();
        // The box finds the template by its settings when the dialog opens, without being told
        // which was used last.
        EXPECT_EQ(box.GetSelection(), 1);
        EXPECT_EQ(box.GetValue().utf8_string(), "Sondage PC");
        auto& screen = ShowTab<duvodi::CDefaultGeneralPage>(dialog, 1);
        TypeInto(user, *screen.GetDlgItem(duvodi::CDefaultGeneralPage::IDC_MAX_RESPONSES), "7");
        // Choosing another template would lose the edit, so a message asks first. Cancel keeps the
        // edited template as the current one.
        nuvtest::Prompter().AnswerMessage(IDCANCEL, "Le mod\xC3\xA8le de g\xC3\xA9n\xC3\xA9ration 'Sondage PC' a \xC3\xA9t\xC3\xA9 modifi\xC3\xA9");
        ASSERT_TRUE(user.Click(CScreenGroupDlg::IDC_NEW_DEFAULT));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_EQ(dialog.CurrentTemplate(), 0) << "Cancel stays on the template";
        EXPECT_EQ(box.GetValue().utf8_string(), "Sondage PC");
        // OK asks again: Yes saves the template, then the group takes it.
        nuvtest::Prompter().AnswerMessage(IDYES, "Le mod\xC3\xA8le de g\xC3\xA9n\xC3\xA9ration 'Sondage PC' a \xC3\xA9t\xC3\xA9 modifi\xC3\xA9");
        // The edit is still unsaved, so OK asks the same question again; Yes saves before the
        // dialog closes.
        ASSERT_TRUE(user.Click(IDOK));
      },
      CScreenGroupDlg::IDD);
  Choose(*list, CScreenListView::kProperties);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  saved = templates();
  ASSERT_EQ(saved.size(), 1u);
  // The same entry was changed in the library, and the group has the value as well.
  EXPECT_EQ(saved[0].GetGenerationMaxResponses(), 7);
  EXPECT_EQ(q.GetScreenGroup(list->GetActiveGroup()).GetGenerationSettings().GetGenerationMaxResponses(), 7);
  Choose(*list, CScreenListView::kUseAsDefaultTemplate);
  EXPECT_EQ(ini.GetDefaultTemplates(), "1=" + std::to_string(saved[0].GetID()) + ";");
  EXPECT_EQ(templates().size(), 1u) << "found, not saved again";

  // The library's form: the template asked for is chosen, and no group name is shown.
  CScreenGroupDlg library(1, saved[0].GetID(), local, global, frame);
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        // The dialog object is made by the test here, so the handler reads it directly instead of
        // casting the window it is given.
        EXPECT_EQ(library.GetTemplateBox()->GetValue().utf8_string(), "Sondage PC");
        EXPECT_FALSE(library.GetDlgItem(CScreenGroupDlg::IDC_GROUP_NAME)->IsShown());
        EXPECT_EQ(library.Current().GetGenerationMaxResponses(), 7);
        ASSERT_TRUE(user.Click(IDOK));
      },
      CScreenGroupDlg::IDD);
  // Runs the dialog itself, without a command of the list; the handler queued above answers it.
  EXPECT_EQ(library.DoModal(), IDOK);
  // The settings are emptied again, since the libraries go away with the test's folder.
  ini.SetLibraryPath("");
  ini.SetGlobalLibraryPath("");
  ini.SetDefaultTemplates("");
}

// "Nouveau groupe d'écrans": the dialog on a new group named "Nouveau"; a
// name another group has is refused; OK adds the group, one undo step.
TEST_F(ScreenListTest, ANewGroupIsMadeInTheGroupsDialog) {
  using duvodi::CScreenGroupDlg;
  CQuestionnaire& q = Edited();
  // The number of groups before is also the index the new one gets.
  const int groups = q.GetScreenGroupCount();
  // The name of the group that exists, used to provoke the refusal below.
  const std::string taken = q.GetScreenGroup(list->GetActiveGroup()).GetName();
  const int steps = Steps();
  // Cancel adds nothing.
  nuvtest::Prompter().AnswerDialog([](ui::CModalWindow& window) { window.End(IDCANCEL); }, CScreenGroupDlg::IDD);
  Choose(*list, CScreenListView::kNewGroup);
  EXPECT_EQ(q.GetScreenGroupCount(), groups);
  // A cancelled dialog leaves neither a group nor a step.
  EXPECT_EQ(Steps(), steps);
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<CScreenGroupDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetDlgItemText(CScreenGroupDlg::IDC_GROUP_NAME), "Nouveau");
        TypeInto(user, *dialog.GetDlgItem(CScreenGroupDlg::IDC_GROUP_NAME), taken);
        // The refused name keeps the dialog open, so the handler goes on in the same dialog with
        // another name.
        nuvtest::Prompter().AnswerMessage(IDOK, "Un groupe d'\xC3\xA9" "crans avec le m\xC3\xAAme nom existe d\xC3\xA9j\xC3\xA0");
        ASSERT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(dialog.IsOpen());
        TypeInto(user, *dialog.GetDlgItem(CScreenGroupDlg::IDC_GROUP_NAME), "Tablette");
        auto& target = ShowTab<duvodi::CDefaultTemplatePage>(dialog, 0);
        // One setting changed besides the name, to show that the group is added with the settings
        // of the dialog and not with the defaults.
        ASSERT_TRUE(user.Click(*target.GetDlgItem(duvodi::CDefaultTemplatePage::IDC_PAPER)));
        ASSERT_TRUE(user.Click(IDOK));
      },
      CScreenGroupDlg::IDD);
  Choose(*list, CScreenListView::kNewGroup);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(q.GetScreenGroupCount(), groups + 1);
  const CScreenGroup& added = q.GetScreenGroup(groups);
  EXPECT_EQ(added.GetName(), "Tablette");
  EXPECT_TRUE(added.GetGenerationSettings().IsPaperScreens());
  // The new group's settings have an id of their own, so they are not taken for those of the first
  // group.
  EXPECT_NE(added.GetGenerationSettings().GetID(), q.GetScreenGroup(list->GetActiveGroup()).GetGenerationSettings().GetID());
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_TRUE(list->FindGroupItem(groups).IsOk());
  Accelerator(*frame, "Ctrl+Z");
  // Undone, the group is still there, marked deleted, and its index stays valid; the list just has
  // no item for it.
  EXPECT_TRUE(q.GetScreenGroup(groups).IsDeleted());
  EXPECT_FALSE(list->FindGroupItem(groups).IsOk());
  Accelerator(*frame, "Ctrl+Y");
  EXPECT_FALSE(q.GetScreenGroup(groups).IsDeleted());
  EXPECT_TRUE(list->FindGroupItem(groups).IsOk());
  // The redo revives that same group under its index, with the name typed.
  EXPECT_EQ(q.GetScreenGroup(groups).GetName(), "Tablette");
}

namespace screen_list {

// Every part of a window painted while it lives, on the screen.
class CPaintRecorder : public wxEventFilter {
 public:
  // The filter is global: it sees the events of all windows from here until it is destroyed, so it
  // is kept to the one click that is watched.
  CPaintRecorder() { wxEvtHandler::AddFilter(this); }
  ~CPaintRecorder() override { wxEvtHandler::RemoveFilter(this); }
  // Called before the window handles the event. Event_Skip lets the event go on as usual, so
  // watching changes nothing in the painting.
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_PAINT) return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window) return Event_Skip;
    // The region to repaint is a set of rectangles. Each is recorded on its own, since one box
    // around them would take in places that are not drawn.
    for (wxRegionIterator part(window->GetUpdateRegion()); part; ++part) {
      wxRect box = part.GetRect();
      // Brought to screen coordinates, so that parts of different windows can be compared with one
      // another.
      box.Offset(window->ClientToScreen(wxPoint(0, 0)));
      painted.push_back({window, box});
    }
    return Event_Skip;
  }
  // The windows are held by plain pointer, so the list is to be read while they still exist, that
  // is within the click's round.
  std::vector<std::pair<wxWindow*, wxRect>> painted;
};

// The full-width row of `item`, on the screen.
wxRect RowOnScreen(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect row;
  // An item out of view has no rectangle; the empty result is caught by the caller's assertion.
  if (!tree.GetBoundingRect(item, row)) return {};
  // The item's own rectangle is widened to the tree's client width, as a changed selection redraws
  // the row and not just the label.
  row.x = 0;
  row.width = tree.GetClientSize().x;
  row.Offset(tree.ClientToScreen(wxPoint(0, 0)));
  return row;
}

}  // namespace screen_list

// A selection click in the "Ecrans" list and in the question tree, with the
// real pointer: what is drawn again is the row left, the row chosen and the
// property pane that follows the selection; not the rest of the tree, the
// notebooks, their tab strips, the tool bars or the frame around them.
TEST_F(ScreenListTest, ASelectionClickRedrawsItsTwoRowsAndThePropertyPaneAlone) {
  frame->SetSize(1200, 900);
  frame->Show();
  wxWindow* pane = frame->GetPropertyBar();
  ASSERT_NE(pane, nullptr);
  // Read at the start, to show at the end that the pane followed at all.
  const int refreshes = frame->GetPropertyRefreshCount();
  const std::vector<wxAuiToolBar*> bars = {frame->GetStandardBar(), frame->GetFormattingBar()};
  // One value for each tool, bar after bar and tool after tool; the comparison below walks the
  // bars in the same order.
  auto toolStates = [&] {
    std::vector<bool> states;
    for (wxAuiToolBar* bar : bars)
      for (std::size_t n = 0; n < bar->GetToolCount(); ++n) {
        const wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(n));
        states.push_back(tool->GetState() & wxAUI_BUTTON_STATE_DISABLED);
      }
    return states;
  };
  struct STree {
    const char* name;
    int tab;
    wxTreeCtrl* tree;
  };
  for (const STree& t : {STree{"Ecrans", duvodi::CMainFrame::kTabScreens, &list->Tree()},
                         STree{"questions", duvodi::CMainFrame::kTabQuestions, frame->GetQuestionsView()}}) {
    SCOPED_TRACE(t.name);
    ASSERT_NE(t.tree, nullptr);
    frame->SetActiveTab(t.tab);
    // A tab's tree takes a moment to come up, and a tree that is not shown has no visible rows to
    // click.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return t.tree->IsShownOnScreen(); }));
    std::vector<wxTreeItemId> items;
    for (wxTreeItemId item = t.tree->GetFirstVisibleItem(); item.IsOk() && items.size() < 6;
         item = t.tree->GetNextVisible(item))
      items.push_back(item);
    // The clicks use rows up to the sixth, so fewer would index past the end.
    ASSERT_GE(items.size(), 6u);
    wxUIActionSimulator hand;
    // Not set before the first click: that click also moves the focus, which draws more than two
    // rows, so its painting is not judged.
    wxTreeItemId left;
    // The first click gives the tree the focus; the others only move the selection.
    for (std::size_t i : {1u, 3u, 5u, 2u}) {
      // The loop's variable is a copy, so it can be changed for this round: if row 1 is already
      // selected the first click goes to row 4, as a click that changes no selection would leave
      // the pane as it is.
      if (!left.IsOk() && t.tree->IsSelected(items[i])) i = 4;  // the first click changes the selection too
      const wxRect row = screen_list::RowOnScreen(*t.tree, items[i]);
      ASSERT_FALSE(row.IsEmpty());
      // What an earlier click left to draw (the focus coming to the tree on
      // a loaded display) is drawn before this click is watched.
      if (left.IsOk()) {
        // Waiting long here costs nothing when the focus comes at once. Once it is there, Update
        // draws what is still due before the recorder is made.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == t.tree; }, 30000)) << "the tree took no focus";
        frame->Update();
        nuvtest::PumpRounds();
      }
      const int before = frame->GetPropertyRefreshCount();
      const std::vector<bool> toolsBefore = toolStates();
      // Made just before the click and destroyed at the end of this round, so that it holds what
      // this click caused.
      screen_list::CPaintRecorder recorder;
      wxRect label;
      ASSERT_TRUE(t.tree->GetBoundingRect(items[i], label, true));
      // The pointer goes to the label and not to the widened row, so the click is one on the item.
      hand.MouseMove(t.tree->ClientToScreen(label.GetPosition() + wxPoint(4, label.height / 2)));
      hand.MouseClick();
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return t.tree->IsSelected(items[i]); })) << i;
      // The pane follows the selection once its timer has run (a click
      // that leaves the pane as it was may refresh nothing).
      nuvtest::PumpUntil([&] { return frame->GetPropertyRefreshCount() > before; }, 1000);
      // The rest of the events are run, so that late paints are recorded too and not missed.
      nuvtest::PumpRounds();
      if (left.IsOk()) {
        // The toolkit hands a paint the box around what was invalidated:
        // the rows between the two are in it.
        std::vector<wxRect> allowed = {screen_list::RowOnScreen(*t.tree, left).Union(row), pane->GetScreenRect()};
        // A tool the new selection enables or disables is drawn again too.
        const std::vector<bool> toolsAfter = toolStates();
        // One running number across the bars, in step with the order in which toolStates listed
        // the tools.
        std::size_t k = 0;
        for (wxAuiToolBar* bar : bars)
          for (std::size_t n = 0; n < bar->GetToolCount(); ++n, ++k)
            if (toolsBefore[k] != toolsAfter[k]) {
              // The tool's place is relative to its bar, so it is moved to the screen before it
              // joins the places where drawing is allowed.
              wxRect tool = bar->GetToolRect(bar->FindToolByIndex(static_cast<int>(n))->GetId());
              tool.Offset(bar->ClientToScreen(wxPoint(0, 0)));
              allowed.push_back(tool);
            }
        // A painted part has to lie wholly inside one of the allowed places; one that overlaps two
        // of them without fitting in either counts as outside.
        for (const auto& [window, box] : recorder.painted) {
          bool inside = false;
          for (const wxRect& a : allowed) inside = inside || a.Contains(box);
          EXPECT_TRUE(inside) << wxString(window->GetClassInfo()->GetClassName()).utf8_string() << " painted "
                              << box.x << "," << box.y << " " << box.width << "x" << box.height << " on click " << i;
        }
        // The other half of the claim: without it a click that drew nothing would pass.
        EXPECT_TRUE(std::any_of(recorder.painted.begin(), recorder.painted.end(),
                                [&](const auto& p) { return p.first == t.tree && p.second.Intersects(row); }))
            << "the row chosen is not drawn";
      }
      // The row chosen now is the one that the next click leaves.
      left = items[i];
    }
  }
  // Checked over both trees together, since a single click is allowed to refresh nothing.
  EXPECT_GT(frame->GetPropertyRefreshCount(), refreshes);
  nuvtest::KeepPicture(*frame, "duvodi-question-tree-click");
}
