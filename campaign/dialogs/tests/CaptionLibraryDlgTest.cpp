// Tools > Caption Libraries in Tide's main frame, worked with real clicks:
// the tree of libraries, groups and labels, the two lists, the ticks, the
// base label, import and export, and OK or Cancel handing the working copy
// back or dropping it. The redo-reconciliation box opens the same dialog in
// its reconcile mode.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>

#include "campaign/dialogs/CaptionLibraryDlg.h"
#include "campaign/dialogs/ReReconciliationOptionsDlg.h"
#include "campaign/shell/CaptionLibraryFile.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

namespace ui = platform::ui;
using Dlg = tide::CCaptionLibraryDlg;
using nuvra_wave::CCaption;
using nuvra_wave::CCaptionGroup;
using nuvra_wave::CCaptionLibrary;

// Two libraries sharing the group "Yes" (labels "Yes", the base, and "Y");
// the group "No" only in the first; "Yes" ticked in the first library.
void FillStore(nuvra_wave::CCaptionLibraryStore& store) {
  // The group list owns the groups and each group its captions, while the libraries refer to
  // groups by plain pointer. That is how both libraries can share one "Yes" group, and why a
  // change to it shows in both.
  nuvra_wave::CaptionGroupList groups;
  nuvra_wave::CaptionLibraryList libraries;
  auto yes = std::make_unique<CCaptionGroup>("Yes");
  yes->AddChild(std::make_unique<CCaption>("Yes", yes.get()));
  yes->AddChild(std::make_unique<CCaption>("Y", yes.get()));
  // The base is recorded by the label's identifier. "No" gets no base here, so its label is later
  // listed as a duplicate and printed without a star.
  yes->BaseLabelID = yes->Captions[0]->Identifier;
  auto no = std::make_unique<CCaptionGroup>("No");
  no->AddChild(std::make_unique<CCaption>("No", no.get()));
  auto first = std::make_unique<CCaptionLibrary>("First");
  first->AddChild(yes.get());
  first->AddChild(no.get());
  // A tick belongs to the pair of library and label, so the same label stays unticked in "Second".
  first->SetCaptionState(yes->Captions[0].get(), 1);
  auto second = std::make_unique<CCaptionLibrary>("Second");
  second->AddChild(yes.get());
  // Moved only after the libraries have been linked, because `yes` and `no` are null from here on.
  // The groups themselves stay where they are, so the libraries' pointers remain valid.
  groups.push_back(std::move(yes));
  groups.push_back(std::move(no));
  libraries.push_back(std::move(first));
  libraries.push_back(std::move(second));
  store.SetCaptionLibraries(groups, libraries);
}

// The store as text: libraries with their groups and ticked labels, then
// the groups with their type and labels, the base marked.
std::string Describe(const nuvra_wave::CaptionGroupList& groups,
                     const nuvra_wave::CaptionLibraryList& libraries) {
  // Built in list order, so comparing two texts also compares the order of libraries, groups and
  // labels. Each entry ends in a space, which lets expected texts be joined from repeated pieces.
  std::string text;
  for (const auto& library : libraries) {
    text += library->Name + "[";
    for (CCaptionGroup* group : library->Groups) {
      text += group->Name + "(";
      for (const auto& caption : group->Captions)
        if (library->GetCaptionState(caption.get())) text += caption->Text + "+";
      text += ")";
    }
    text += "] ";
  }
  for (const auto& group : groups) {
    text += group->Name + ":" + std::to_string(group->Type) + "{";
    for (const auto& caption : group->Captions)
      text += caption->Text + (caption->Identifier == group->BaseLabelID ? "*" : "") + ",";
    text += "} ";
  }
  return text;
}

void ClickAt(wxWindow& window, const wxPoint& point) {
  wxUIActionSimulator mouse;
  // The simulator works in screen coordinates. The rounds after the move let the window take in
  // the new pointer position before the button goes down.
  mouse.MouseMove(window.ClientToScreen(point));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpRounds(5);
}

// Keys go to the window under the pointer on the test display.
void PointAt(wxWindow& window) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(window.ClientToScreen(wxPoint(window.GetSize().x / 2, window.GetSize().y / 2)));
  nuvtest::PumpRounds(3);
}

// An item by its path of names from a library: "First/Yes/Y".
wxTreeItemId FindItem(const wxTreeCtrl& tree, const std::string& path) {
  wxTreeItemId at = tree.GetRootItem();
  std::size_t start = 0;
  // Each round looks up one part among the children of the item found so far. "First/Yes/Y" gives
  // the parts at 0 to 5, 6 to 9 and 10 to 11; `start` then becomes 12, past the size of 11, and
  // the loop ends.
  while (start <= path.size()) {
    // With no further slash, find returns npos, and the minimum turns that into the end of the
    // path.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    wxTreeItemIdValue cookie;
    wxTreeItemId found;
    for (wxTreeItemId child = tree.GetFirstChild(at, cookie); child.IsOk();
         child = tree.GetNextChild(at, cookie))
      if (tree.GetItemText(child).utf8_string() == part) {
        found = child;
        break;
      }
    // An invalid item is the answer for a path that does not exist; the tests use it to check that
    // something has left the tree.
    if (!found.IsOk()) return {};
    at = found;
    start = end + 1;
  }
  return at;
}

// A failed ASSERT leaves this helper but not the test that called it, so the steps after the call
// still run.
void ClickItem(wxTreeCtrl& tree, const std::string& path, bool onBox = false) {
  const wxTreeItemId item = FindItem(tree, path);
  ASSERT_TRUE(item.IsOk()) << path;
  // GetBoundingRect fails for an item that is scrolled out of view or lies under a collapsed
  // parent.
  tree.EnsureVisible(item);
  nuvtest::PumpRounds(3);
  wxRect r;
  ASSERT_TRUE(tree.GetBoundingRect(item, r, true));
  wxPoint point(r.x + r.width / 2, r.y + r.height / 2);
  if (onBox) {
    // The check box is the state image left of the item's picture.
    bool found = false;
    // Steps left from the label one pixel at a time until the hit test reports the state image.
    // The first hit is the right edge of the box, so the click goes 4 pixels further in: a hit at
    // x = 40 is clicked at 36.
    for (int x = r.x; x > 0 && !found; --x) {
      int flags = 0;
      if (tree.HitTest(wxPoint(x, point.y), flags) == item &&
          (flags & wxTREE_HITTEST_ONITEMSTATEICON)) {
        point.x = x - 4;
        found = true;
      }
    }
    ASSERT_TRUE(found) << "no check box on " << path;
  }
  ClickAt(tree, point);
}

// The row is found by its first column whatever `column` says, which just picks the cell to click.
// Of several rows with the same text the last one is taken.
void ClickRow(wxListCtrl& list, const std::string& text, int column = 0) {
  long row = -1;
  for (long i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i).utf8_string() == text) row = i;
  ASSERT_GE(row, 0) << text;
  wxRect r;
  ASSERT_TRUE(list.GetSubItemRect(row, column, r));
  // Aims near the left edge of the cell and at half its height.
  ClickAt(list, wxPoint(r.x + 6, r.y + r.height / 2));
}

// One "first|second" text per row. The second column is the type in the group list, as in
// "Yes|Response", and the role in the label list, as in "Y|Duplicate".
std::vector<std::string> Rows(const wxListCtrl& list) {
  std::vector<std::string> rows;
  for (long i = 0; i < list.GetItemCount(); ++i)
    rows.push_back(list.GetItemText(i, 0).utf8_string() + "|" +
                   list.GetItemText(i, 1).utf8_string());
  return rows;
}

// A main frame over a core whose store holds the sample libraries. Each rig starts from the same
// content, so the cases of a test don't affect one another.
struct SLibraryRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;
  SLibraryRig() {
    // Filled before the frame exists, so whatever the frame opens finds the sample libraries.
    FillStore(core.CaptionLibrary());
    frame = new tide::CMainFrame(core, recent);
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SLibraryRig() {
    // The deletion is carried out by the rounds that follow, while the core and the recent list
    // the frame was built with still exist.
    frame->Destroy();
    nuvtest::PumpRounds();
  }
  std::string Store() {
    return Describe(core.CaptionLibrary().Groups, core.CaptionLibrary().Libraries);
  }
  // Tools > Caption Libraries, worked by `act`, which leaves the dialog open
  // for `end` to close.
  void Run(const std::function<void(nuvtest::CDialogUser&, Dlg&)>& act, int end = IDOK) {
    // Queued before the menu is chosen, since that call is held up by the modal dialog until this
    // handler has closed it.
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(window.Title(), "Caption Libraries");
          // The cast holds because the answer is queued for Dlg::IDD.
          act(user, static_cast<Dlg&>(user.Dialog()));
          // An act may have closed the dialog itself, in which case there is no button left to
          // press.
          if (window.IsOpen()) ASSERT_TRUE(user.Click(end));
          EXPECT_TRUE(user.WaitClosed());
        },
        Dlg::IDD);
    ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, ui::WxId(tide::ID_CAPTION_LIBRARIES)));
    nuvtest::PumpRounds(5);
  }
};

class CaptionLibraryDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests of this fixture need no
    // display check of their own.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
};

// The sample store as Describe prints it: in "First" the label "Yes" is ticked and nothing in
// "No"; "Second" has no ticks; both groups have type 0, and the star marks "Yes" as the base of
// its group.
constexpr char kStart[] = "First[Yes(Yes+)No()] Second[Yes()] Yes:0{Yes*,Y,} No:0{No,} ";

TEST_F(CaptionLibraryDlgTest, TheMenuOpensTheWorkingCopyInTheTreeAndLists) {
  SLibraryRig rig;
  wxMenuItem* item = rig.frame->GetMenuBar()->FindItem(ui::WxId(tide::ID_CAPTION_LIBRARIES));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetItemLabelText(), "Caption Libraries");
  EXPECT_TRUE(item->IsEnabled());
  std::vector<std::string> groups, labels;
  std::string okText, okTip;
  // Each flag starts as the opposite of what is expected below, so the test also fails if the
  // handler does not run.
  bool yesTicked = false, yInSecondTicked = true, baseEnabled = true, addEnabled = true;
  rig.Run([&](nuvtest::CDialogUser&, Dlg& dialog) {
    groups = Rows(*dialog.GroupList());
    labels = Rows(*dialog.LabelList());
    okText = dialog.GetDlgItemText(IDOK);
    okTip = dialog.GetDlgItem(IDOK)->GetToolTipText().utf8_string();
    yesTicked = dialog.IsItemTicked(FindItem(*dialog.Tree(), "First/Yes/Yes"));
    yInSecondTicked = dialog.IsItemTicked(FindItem(*dialog.Tree(), "Second/Yes/Y"));
    // The first label is the base: nothing to make base.
    baseEnabled = dialog.GetDlgItem(Dlg::IDC_MAKE_BASE)->IsEnabled();
    addEnabled = dialog.GetDlgItem(Dlg::IDC_ADD_TO_LIBRARY)->IsEnabled();
    EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_ADD_RESPONSES)->IsShown());
    nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-caption-libraries");
  });
  EXPECT_EQ(groups, (std::vector<std::string>{"Yes|Response", "No|Response"}));
  EXPECT_EQ(labels, (std::vector<std::string>{"Yes|Base", "Y|Duplicate"}));
  EXPECT_EQ(okText, "OK");
  EXPECT_EQ(okTip, "Save any changes and close");
  EXPECT_TRUE(yesTicked);
  EXPECT_FALSE(yInSecondTicked);
  EXPECT_FALSE(baseEnabled);
  EXPECT_FALSE(addEnabled) << "no library selected";
  EXPECT_EQ(rig.Store(), kStart) << "OK without edits gives an equal copy";
}

// Each edit through the controls, then OK or Cancel, and the store after.
TEST_F(CaptionLibraryDlgTest, EditsReachTheStoreOnlyThroughOk) {
  using Act = std::function<void(nuvtest::CDialogUser&, Dlg&)>;
  // `act` edits the open dialog, `end` is the button that closes it, and `store` is the whole
  // store expected afterwards, so an unwanted side effect shows up as well.
  struct SCase {
    const char* name;
    Act act;
    int end;
    std::string store;
  };
  const SCase cases[] = {
      {"removing a shared group from one library keeps it in the other",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         ClickItem(*dialog.Tree(), "First/Yes");
         EXPECT_EQ(dialog.GetDlgItem(Dlg::IDC_REMOVE_IN_TREE)->GetToolTipText(),
                   "Remove the selected group");
         ASSERT_TRUE(user.Click(Dlg::IDC_REMOVE_IN_TREE));
         EXPECT_FALSE(FindItem(*dialog.Tree(), "First/Yes").IsOk());
         EXPECT_TRUE(FindItem(*dialog.Tree(), "Second/Yes").IsOk());
         // The selection moves up to the library that held the removed group.
         EXPECT_EQ(dialog.Tree()->GetSelection(), FindItem(*dialog.Tree(), "First"));
       },
       IDOK, "First[No()] Second[Yes()] Yes:0{Yes*,Y,} No:0{No,} "},
      {"the group minus takes the group out of both libraries",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         ClickRow(*dialog.GroupList(), "Yes");
         ASSERT_TRUE(user.Click(Dlg::IDC_REMOVE_GROUP));
         EXPECT_FALSE(FindItem(*dialog.Tree(), "Second/Yes").IsOk());
         // The label list is left empty rather than switching to the labels of "No".
         EXPECT_EQ(Rows(*dialog.LabelList()), (std::vector<std::string>{}));
       },
       IDOK, "First[No()] Second[] No:0{No,} "},
      {"removing a library leaves its groups in the list",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         ClickItem(*dialog.Tree(), "First");
         // Removing a library drops its references to the groups. The group list owns them, so
         // both are still there afterwards, with their labels and base.
         ASSERT_TRUE(user.Click(Dlg::IDC_REMOVE_IN_TREE));
       },
       IDOK, "Second[Yes()] Yes:0{Yes*,Y,} No:0{No,} "},
      {"removing the base label leaves every other a duplicate",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         ClickRow(*dialog.LabelList(), "Yes");
         ASSERT_TRUE(user.Click(Dlg::IDC_REMOVE_LABEL));
         // "Y" is not promoted when the base goes, so the group ends up without one. The tick that
         // "First" had on the removed label disappears with it.
         EXPECT_EQ(Rows(*dialog.LabelList()), (std::vector<std::string>{"Y|Duplicate"}));
         EXPECT_FALSE(FindItem(*dialog.Tree(), "First/Yes/Yes").IsOk());
       },
       IDOK, "First[Yes()No()] Second[Yes()] Yes:0{Y,} No:0{No,} "},
      {"make base moves the base",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         ClickRow(*dialog.LabelList(), "Y");
         ASSERT_TRUE(dialog.GetDlgItem(Dlg::IDC_MAKE_BASE)->IsEnabled());
         ASSERT_TRUE(user.Click(Dlg::IDC_MAKE_BASE));
         EXPECT_EQ(Rows(*dialog.LabelList()),
                   (std::vector<std::string>{"Yes|Duplicate", "Y|Base"}));
         // The button follows the selected label, which has just become the base, so there is
         // nothing more to make base.
         EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_MAKE_BASE)->IsEnabled());
       },
       IDOK, "First[Yes(Yes+)No()] Second[Yes()] Yes:0{Yes,Y*,} No:0{No,} "},
      {"ticking a library ticks its labels in that library only",
       [](nuvtest::CDialogUser&, Dlg& dialog) {
         // At the start one of the three labels in "First" is ticked. A click on the library's box
         // ticks the other two instead of clearing that one.
         ClickItem(*dialog.Tree(), "First", true);
         EXPECT_TRUE(dialog.IsItemTicked(FindItem(*dialog.Tree(), "First/No/No")));
         EXPECT_TRUE(dialog.IsItemTicked(FindItem(*dialog.Tree(), "First")));
         EXPECT_FALSE(dialog.IsItemTicked(FindItem(*dialog.Tree(), "Second/Yes/Y")));
       },
       IDOK, "First[Yes(Yes+Y+)No(No+)] Second[Yes()] Yes:0{Yes*,Y,} No:0{No,} "},
      {"ticking a label, then a group off",
       [](nuvtest::CDialogUser&, Dlg& dialog) {
         ClickItem(*dialog.Tree(), "Second/Yes/Y", true);
         // Just one of the two labels in this group is ticked beforehand, and a partly ticked
         // group counts as off. The first click therefore ticks both, and it takes the second to
         // clear them.
         ClickItem(*dialog.Tree(), "First/Yes", true);  // on: all its labels
         ClickItem(*dialog.Tree(), "First/Yes", true);  // and off again
       },
       IDOK, "First[Yes()No()] Second[Yes(Y+)] Yes:0{Yes*,Y,} No:0{No,} "},
      {"the group's library arrow is off when the library holds it",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         // The arrow depends on both selections: the library in the tree and the group in the
         // list. "Second" already holds "Yes" but not "No", so it turns on with the second row.
         ClickItem(*dialog.Tree(), "Second");
         ClickRow(*dialog.GroupList(), "Yes");
         EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_ADD_TO_LIBRARY)->IsEnabled());
         ClickRow(*dialog.GroupList(), "No");
         ASSERT_TRUE(dialog.GetDlgItem(Dlg::IDC_ADD_TO_LIBRARY)->IsEnabled());
         ASSERT_TRUE(user.Click(Dlg::IDC_ADD_TO_LIBRARY));
         EXPECT_EQ(dialog.Tree()->GetSelection(), FindItem(*dialog.Tree(), "Second/No"));
         EXPECT_TRUE(FindItem(*dialog.Tree(), "Second/No/No").IsOk());
         // The added group is now the selected tree item, and its library holds the group, so the
         // arrow goes off again.
         EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_ADD_TO_LIBRARY)->IsEnabled());
       },
       IDOK, "First[Yes(Yes+)No()] Second[Yes()No()] Yes:0{Yes*,Y,} No:0{No,} "},
      {"a new label shows under both libraries of its group, untick",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         // No group needs to be clicked first: the dialog opens with the labels of "Yes" on show,
         // and the new label goes there.
         ASSERT_TRUE(user.Click(Dlg::IDC_NEW_LABEL));
         // Its text is open for editing: a new one typed and Enter.
         ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.LabelList()->GetEditControl(); }));
         PointAt(*dialog.LabelList()->GetEditControl());
         // Selects the whole proposed text, so that what is typed replaces it instead of being
         // added to it.
         user.Key('A', wxMOD_CONTROL);
         user.Type("Yeah");
         user.Key(WXK_RETURN);
         nuvtest::PumpRounds(5);
         nuvtest::PumpRounds(5);
         // The label was added once, to the shared group, and so appears under both libraries. No
         // tick comes with it, as the expected text shows.
         EXPECT_TRUE(FindItem(*dialog.Tree(), "First/Yes/Yeah").IsOk());
         EXPECT_TRUE(FindItem(*dialog.Tree(), "Second/Yes/Yeah").IsOk());
       },
       IDOK, "First[Yes(Yes+)No()] Second[Yes()] Yes:0{Yes*,Y,Yeah,} No:0{No,} "},
      {"a group renamed in the tree is renamed in the list and both libraries",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         ClickItem(*dialog.Tree(), "Second/Yes");
         // F2 opens the tree item's text for editing. The edit control appears a little later,
         // hence the wait before typing.
         user.Key(WXK_F2);
         ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.Tree()->GetEditControl(); }));
         PointAt(*dialog.Tree()->GetEditControl());
         user.Key('A', wxMOD_CONTROL);
         user.Type("Agree");
         user.Key(WXK_RETURN);
         nuvtest::PumpRounds(5);
         // Renaming under "Second" changes the one shared group, so the list and "First" must
         // follow.
         EXPECT_EQ(Rows(*dialog.GroupList())[0], "Agree|Response");
         EXPECT_TRUE(FindItem(*dialog.Tree(), "First/Agree").IsOk());
       },
       IDOK, "First[Agree(Yes+)No()] Second[Agree()] Agree:0{Yes*,Y,} No:0{No,} "},
      {"a new group with the question type",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         ASSERT_TRUE(user.Click(Dlg::IDC_NEW_GROUP));
         ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.GroupList()->GetEditControl(); }));
         PointAt(*dialog.GroupList()->GetEditControl());
         // Escape must be taken by the edit control. If it got through to the dialog, that would
         // close and the remaining steps would have nothing to work on.
         user.Key(WXK_ESCAPE);  // keeps its proposed name
         nuvtest::PumpRounds(5);
         ASSERT_TRUE(dialog.IsOpen()) << "Escape ends the edit, not the dialog";
         // The type cell offers the two names.
         ClickRow(*dialog.GroupList(), "(group name)", 1);
         // The choice may not exist yet or may still be hidden, so the pointer is tested first.
         // Focus is awaited too, because the Down key below is meant for this control.
         ASSERT_TRUE(nuvtest::PumpUntil([&] {
           return dialog.TypeChoice() && dialog.TypeChoice()->IsShown() &&
                  wxWindow::FindFocus() == dialog.TypeChoice();
         }));
         EXPECT_EQ(dialog.TypeChoice()->GetCount(), 2u);
         PointAt(*dialog.TypeChoice());
         user.Key(WXK_DOWN);
         // Down moves the choice from its first entry to its second. Index 1 is shown as
         // "Question" and ends up in the store as type 1, the ":1" in the expected text.
         ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.TypeChoice()->GetSelection() == 1; }));
         nuvtest::PumpRounds(5);
         EXPECT_EQ(Rows(*dialog.GroupList())[2], "(group name)|Question");
       },
       IDOK, "First[Yes(Yes+)No()] Second[Yes()] Yes:0{Yes*,Y,} No:0{No,} (group name):1{} "},
      {"with no group left, plus under the labels does nothing",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         for (const char* name : {"Yes", "No"}) {
           ClickRow(*dialog.GroupList(), name);
           ASSERT_TRUE(user.Click(Dlg::IDC_REMOVE_GROUP));
         }
         EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_NEW_LABEL)->IsEnabled());
         // The result is ignored on purpose: the button is disabled, so the click need not
         // succeed. What counts is that no label appears.
         user.Click(Dlg::IDC_NEW_LABEL);
         EXPECT_EQ(dialog.LabelList()->GetItemCount(), 0);
       },
       IDOK, "First[] Second[] "},
      {"Cancel after edits changes nothing",
       [](nuvtest::CDialogUser& user, Dlg& dialog) {
         // Both edits change the dialog's working copy, which Cancel drops, so the store must
         // still read as at the start.
         ClickItem(*dialog.Tree(), "First");
         ASSERT_TRUE(user.Click(Dlg::IDC_REMOVE_IN_TREE));
         ClickRow(*dialog.GroupList(), "No");
         ASSERT_TRUE(user.Click(Dlg::IDC_REMOVE_GROUP));
       },
       IDCANCEL, kStart},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    // A new rig for each case, destroyed at the end of the round, so every case starts from
    // kStart.
    SLibraryRig rig;
    rig.Run(test.act, test.end);
    EXPECT_EQ(rig.Store(), test.store);
  }
}

TEST_F(CaptionLibraryDlgTest, ImportTwiceGivesTwoCopiesAndFailuresSaySo) {
  nuvtest::CTempFolder folder;
  const std::string file = folder.File("CaptionsLibrary.xml");
  const std::string broken = folder.File("broken.xml");
  // Cut off in the middle of a tag, so it cannot be parsed as XML.
  ASSERT_TRUE(platform::files::WriteFileAtomic(broken, "<CaptionLibrary><Group"));
  SLibraryRig rig;
  {
    // The start exported, then imported twice.
    nuvtest::Prompter().AnswerFile({file});
    // Closed with Cancel, which shows that an export is written at once and does not wait for OK.
    rig.Run([&](nuvtest::CDialogUser& user, Dlg&) { ASSERT_TRUE(user.Click(Dlg::IDC_EXPORT)); },
            IDCANCEL);
  }
  std::vector<std::string> groupIds;
  std::size_t libraries = 0;
  // The answers are queued in the order the clicks below ask for them: two good imports, the
  // broken one with its message, an export into a folder that does not exist with its message, and
  // a cancelled import.
  nuvtest::Prompter().AnswerFile({file});
  nuvtest::Prompter().AnswerFile({file});
  nuvtest::Prompter().AnswerFile({broken});
  nuvtest::Prompter().AnswerMessage(IDOK, "Unable to import the captions library.");
  nuvtest::Prompter().AnswerFile({folder.File("missing/folder/out.xml")});
  nuvtest::Prompter().AnswerMessage(IDOK, "Unable to export the captions library.");
  nuvtest::Prompter().AnswerFile({});  // a cancelled import does nothing
  rig.Run([&](nuvtest::CDialogUser& user, Dlg& dialog) {
    // The third click takes the broken file. The clicks after it show that a failed import leaves
    // the dialog usable.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(user.Click(Dlg::IDC_IMPORT));
    ASSERT_TRUE(user.Click(Dlg::IDC_EXPORT));
    ASSERT_TRUE(user.Click(Dlg::IDC_IMPORT));
    // Collected while the dialog is open, since its working copy is not available through `dialog`
    // after it closes.
    for (const auto& group : dialog.Groups()) groupIds.push_back(group->GetIdText());
    libraries = dialog.Libraries().size();
    // Without recursion this counts the libraries alone: the 2 already there plus 2 from each of
    // the two imports that worked, 6 in all.
    EXPECT_EQ(dialog.Tree()->GetChildrenCount(dialog.Tree()->GetRootItem(), false), 6u);
  });
  EXPECT_EQ(groupIds.size(), 6u);
  EXPECT_EQ(libraries, 6u);
  // std::unique finds equal neighbours only, so the identifiers are sorted first. If it returns
  // the end, no two were equal, and each import made groups of its own instead of reusing those
  // with the same name.
  std::sort(groupIds.begin(), groupIds.end());
  EXPECT_EQ(std::unique(groupIds.begin(), groupIds.end()), groupIds.end()) << "new identifiers";
  // The imported copies keep their bases and ticks.
  std::string libs, groups;
  // Three rounds stand for the original and its two imported copies. Libraries and groups are
  // gathered apart because Describe prints all libraries before the first group.
  for (int i = 0; i < 3; ++i) {
    libs += "First[Yes(Yes+)No()] Second[Yes()] ";
    groups += "Yes:0{Yes*,Y,} No:0{No,} ";
  }
  EXPECT_EQ(rig.Store(), libs + groups);
}

// Modes 1 and 2 name their OK button after what follows, and the response
// captions given go into the selected group.
TEST_F(CaptionLibraryDlgTest, ModesAndResponseCaptions) {
  struct SCase {
    int mode;
    const char* ok;
    const char* okTip;
  };
  const SCase cases[] = {
      {Dlg::kModeApply, "Apply",
       "Save any changes and remove duplicate reponses using the captions libraries"},
      {Dlg::kModeReconcile, "Reconcile",
       "Save any changes and reconcile using the selected libraries"}};
  for (const SCase& test : cases) {
    SLibraryRig rig;
    std::string ok, tip;
    bool modal = false;
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<Dlg&>(user.Dialog());
          // Read while the dialog is open and compared after DoModal returns, when the core must
          // no longer count as modal.
          modal = rig.core.IsModal();
          ok = dialog.GetDlgItemText(IDOK);
          tip = dialog.GetDlgItem(IDOK)->GetToolTipText().utf8_string();
          ASSERT_TRUE(dialog.GetDlgItem(Dlg::IDC_ADD_RESPONSES)->IsShown());
          // The captions go to the selected group. The dialog opens on "Yes", so without this
          // click they would be added there.
          ClickRow(*dialog.GroupList(), "No");
          ASSERT_TRUE(user.Click(Dlg::IDC_ADD_RESPONSES));
          // "No" has no base label, and adding captions does not create one, so all three rows are
          // duplicates.
          EXPECT_EQ(Rows(*dialog.LabelList()),
                    (std::vector<std::string>{"No|Duplicate", "Oui|Duplicate", "Si|Duplicate"}));
          // The last caption added ends up selected in the tree, under the library that holds the
          // group.
          EXPECT_EQ(dialog.Tree()->GetSelection(), FindItem(*dialog.Tree(), "First/No/Si"));
          ASSERT_TRUE(user.Click(IDOK));
          EXPECT_TRUE(user.WaitClosed());
        },
        Dlg::IDD);
    tide::CCaptionLibraryPrompt prompt(rig.frame, rig.core);
    // Opened directly rather than from the menu, because the mode and the two captions are
    // arguments of this call. It blocks until the handler queued above has closed the dialog.
    EXPECT_EQ(prompt.DoModal(test.mode, "Oui", "Si"), tide::kDialogOk);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(rig.core.IsModal());
    EXPECT_EQ(ok, test.ok);
    EXPECT_EQ(tip, test.okTip);
    EXPECT_EQ(rig.Store(), "First[Yes(Yes+)No()] Second[Yes()] Yes:0{Yes*,Y,} No:0{No,Oui,Si,} ");
    // Cancel answers so, through the page's interface too.
    nuvtest::Prompter().AnswerDialog(
        [](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          ASSERT_TRUE(user.Click(IDCANCEL));
          EXPECT_TRUE(user.WaitClosed());
        },
        Dlg::IDD);
    // Calls through the base interface, as a page would, and passes the mode without any captions.
    tide::ICaptionLibraryDialog& page = prompt;
    EXPECT_EQ(page.DoModal(test.mode), tide::kDialogCancel);
  }
}

TEST_F(CaptionLibraryDlgTest, RedoReconciliationOpensTheLibrariesWhenTheBoxIsTicked) {
  using Redo = tide::CReReconciliationOptionsDlg;
  nuvra_wave::CCaptionLibraryStore store;
  FillStore(store);
  int opened = 0;
  // Runs when the box is ticked and opens the libraries inside the options dialog's own modal
  // loop. The counter tells how often that happened.
  Redo redo(nullptr, [&] {
    ++opened;
    Dlg libraries(nullptr, store);
    libraries.SetMode(Dlg::kModeReconcile);
    libraries.DoModal();
  });
  std::vector<std::string> okTexts;
  // Queues one answer, good for a single opening, so it is called again before each tick. The
  // handler notes the OK button's text and then cancels.
  auto answerLibraries = [&okTexts] {
    nuvtest::Prompter().AnswerDialog(
        [&okTexts](ui::CModalWindow& inner) {
          nuvtest::CDialogUser libraryUser(inner);
          ASSERT_TRUE(libraryUser.Ready());
          okTexts.push_back(libraryUser.Dialog().GetDlgItemText(IDOK));
          ASSERT_TRUE(libraryUser.Click(IDCANCEL));
          EXPECT_TRUE(libraryUser.WaitClosed());
        },
        Dlg::IDD);
  };
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* box = redo.Item<wxCheckBox>(Redo::IDC_APPLY_LIBRARY);
        ASSERT_TRUE(box->IsEnabled());
        // Has to come before the click: ticking opens a modal dialog, and the handler must already
        // be waiting for it.
        answerLibraries();
        ASSERT_TRUE(user.Click(*box));  // ticked: the libraries open
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return opened == 1; }));
        // No answer is queued for this click. Were the libraries to open here as well, the count
        // at the end would be 3 instead of 2.
        ASSERT_TRUE(user.Click(*box));  // cleared: nothing opens
        nuvtest::PumpRounds(5);
        answerLibraries();
        ASSERT_TRUE(user.Click(*box));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return opened == 2; }));
        ASSERT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(user.WaitClosed());
      },
      Redo::IDD);
  EXPECT_EQ(redo.DoModal(), IDOK);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(okTexts, (std::vector<std::string>{"Reconcile", "Reconcile"}));
  // Both library dialogs were cancelled, yet the option stays on because the box was ticked when
  // OK was pressed.
  EXPECT_EQ(redo.m_applyCaptionLibrary, 1) << "the libraries' answer is not looked at";
  // Neither dialog was closed with OK, so the store is unchanged.
  EXPECT_EQ(Describe(store.Groups, store.Libraries), kStart);
}

}  // namespace
