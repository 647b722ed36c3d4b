// Tools > Options... in Tide's main frame under real clicks and keys: the
// tree of pages, the difference pages' rows and defaults, the numbers the
// general page refuses, the n-gram length's floor, the boxes that depend
// on others, and the pages never opened changing nothing.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/treebook.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <functional>

#include "campaign/dialogs/OptionsSheet.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/PropertyNames.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/CheckListCtrl.h"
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
using tide::CDiffsOptionsPage;
using tide::CReconOptionsPage;

// Owns everything a test needs around one main frame. The frame is built on references to core and
// recent, so it has to be gone before those members are destroyed, which the destructor sees to.
struct SOptionsRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;
  SOptionsRig() {
    frame = new tide::CMainFrame(core, recent);
    // A constructor cannot use the ASSERT macros because they return a value expression, so a
    // failure here is recorded and the set-up goes on.
    EXPECT_TRUE(core.NewCampaign());
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SOptionsRig() {
    // Destroy on a top-level window only schedules the deletion. The rounds pumped after it let
    // the deletion happen while core and recent still exist.
    frame->Destroy();
    nuvtest::PumpRounds();
  }
  tide::CTideSettings& S() { return core.Settings(); }
  // Tools > Options..., worked by `act`, which ends the sheet.
  void RunSheet(const std::function<void(nuvtest::CDialogUser&, ui::CPropertySheet&)>& act) {
    // The answer is queued before the menu is chosen, because the command opens a modal sheet and
    // does not return until it closes. The callback, and act with it, runs inside that call, so
    // variables captured by reference are filled once RunSheet returns.
    nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
      nuvtest::CDialogUser user(window);
      ASSERT_TRUE(user.Ready());
      EXPECT_EQ(window.Title(), "Options");
      act(user, static_cast<ui::CPropertySheet&>(user.Dialog()));
      EXPECT_TRUE(user.WaitClosed());
    });
    ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, ui::WxId(tide::ID_TOOLS_OPTIONS)));
    nuvtest::PumpRounds(5);
  }
};

// Looks only among the sheet's direct children and gives null when no tree book is there, so
// callers check the result before using it.
wxTreebook* Book(ui::CPropertySheet& sheet) {
  for (wxWindow* child : sheet.GetSafeHwnd()->GetChildren())
    if (auto* book = dynamic_cast<wxTreebook*>(child)) return book;
  return nullptr;
}

// A click on the tree's item of that label.
void ClickPage(ui::CPropertySheet& sheet, const std::string& label) {
  wxTreebook* book = Book(sheet);
  ASSERT_TRUE(book);
  wxTreeCtrl* tree = book->GetTreeCtrl();
  // Searches depth first and compares whole labels, so "Reconciliation" does not stop at
  // "Reconciliation and Matching Options". It is a std::function because the lambda has to call
  // itself.
  std::function<wxTreeItemId(const wxTreeItemId&)> find =
      [&](const wxTreeItemId& from) -> wxTreeItemId {
    // Each level of the recursion has its own cookie, since wxTreeCtrl keeps the position of the
    // walk in it.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(from, cookie); item.IsOk();
         item = tree->GetNextChild(from, cookie)) {
      if (tree->GetItemText(item).utf8_string() == label) return item;
      if (wxTreeItemId inner = find(item); inner.IsOk()) return inner;
    }
    return {};
  };
  const wxTreeItemId item = find(tree->GetRootItem());
  ASSERT_TRUE(item.IsOk()) << label;
  wxRect r;
  // The rectangle covers the label only, and the call fails for an item that is not visible, so
  // the page's branch must be expanded for the click to be possible.
  ASSERT_TRUE(tree->GetBoundingRect(item, r, true));
  wxUIActionSimulator mouse;
  // The simulator works in screen coordinates while the rectangle is in the tree's own, hence the
  // conversion of the label's centre.
  mouse.MouseMove(tree->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpRounds(5);
}

// Turns each row into its column 1 text, with " [x]" added when ticked, so one string comparison
// covers both the name and the state.
std::vector<std::string> Rows(const ui::CCheckListCtrl& list) {
  std::vector<std::string> rows;
  for (long row = 0; row < list.GetRowCount(); ++row)
    rows.push_back(list.GetItemText(row, 1).utf8_string() + (list.IsChecked(row) ? " [x]" : ""));
  return rows;
}

class OptionsSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no rig and no frame is created without
    // a display.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(OptionsSheetTest, TheDifferencePagesListThePropertiesWithTheirDefaults) {
  SOptionsRig rig;
  // Both sets start empty so that the rows show the defaults. Question property 5 is then turned
  // off explicitly, to tell a stored 0 from a missing entry.
  rig.S().globalQuestionDiffs = {};
  rig.S().globalModalityDiffs = {};
  rig.S().globalQuestionDiffs.SetPropertyEnabled(5, 0);
  auto* cache = dynamic_cast<tide::CWaveDiffsCache*>(rig.core.GetDiffsCache());
  ASSERT_TRUE(cache);
  // Cleared beforehand, so that finding it true after OK can only come from what the sheet did.
  cache->GetWaveEntry(1, true)->needsFullPass = false;
  std::vector<std::string> questions, responses;
  std::vector<std::string> tree;
  rig.RunSheet([&](nuvtest::CDialogUser& user, ui::CPropertySheet& sheet) {
    wxTreebook* book = Book(sheet);
    ASSERT_TRUE(book);
    // Pages with a parent are indented by two spaces, which lets the flat list below check the
    // nesting as well as the order.
    for (size_t i = 0; i < book->GetPageCount(); ++i)
      tree.push_back(std::string(book->GetPageParent(i) == wxNOT_FOUND ? "" : "  ") +
                     book->GetPageText(i).utf8_string());
    // Both difference pages have the same class, so the cast cannot tell them apart. It is the
    // click that decides which list is read.
    ClickPage(sheet, "Question Differences");
    auto* q = dynamic_cast<CDiffsOptionsPage*>(sheet.GetActivePage());
    ASSERT_TRUE(q && q->List());
    questions = Rows(*q->List());
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "tide-options-question-differences");
    ClickPage(sheet, "Response Differences");
    auto* r = dynamic_cast<CDiffsOptionsPage*>(sheet.GetActivePage());
    ASSERT_TRUE(r && r->List());
    responses = Rows(*r->List());
    // "Value" ticked with the mouse.
    ui::CCheckListCtrl& list = *r->List();
    const wxRect box = list.GetCheckRect(0);
    wxUIActionSimulator mouse;
    mouse.MouseMove(
        list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    // The simulated click arrives through the event queue, so the test waits for the tick before
    // pressing OK. Otherwise the sheet could close without it.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return list.IsChecked(0); }));
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(tree, (std::vector<std::string>{"Environment", "  General", "  Reconciliation",
                                            "  User Defined Applications", "Differences",
                                            "  Question Differences", "  Response Differences",
                                            "Advanced", "  Reconciliation and Matching Options"}));
  // A row number is not an offset from the property id: property 2 is at row 0, but property 5 is
  // already at row 2.
  ASSERT_EQ(questions.size(), 22u);
  EXPECT_EQ(questions[0], tide::GetQuestionPropertyName(2) + " [x]") << "no entry: compared";
  EXPECT_EQ(questions[2], tide::GetQuestionPropertyName(5)) << "turned off";
  EXPECT_EQ(questions.back(), tide::GetQuestionPropertyName(26) + " [x]");
  // These rows were read before "Value" was ticked, so the first one still has no mark. A missing
  // entry means the opposite of what it means for questions.
  EXPECT_EQ(responses, (std::vector<std::string>{
                           tide::GetModalityPropertyName(3), tide::GetModalityPropertyName(5),
                           tide::GetModalityPropertyName(6), tide::GetModalityPropertyName(8),
                           tide::GetModalityPropertyName(9), tide::GetModalityPropertyName(12)}))
      << "no entry: not compared";
  // Row 0 of the response list is property 3, so the tick is stored under 3 once OK is pressed.
  EXPECT_EQ(rig.S().GetActiveModalityDiffsOptions().IsPropertyEnabled(3), 1);
  EXPECT_EQ(rig.S().GetActiveQuestionDiffsOptions().IsPropertyEnabled(5), 0);
  EXPECT_TRUE(cache->GetWaveEntry(1, true)->needsFullPass) << "the differences are found again";
  // The index counts pages without the group headings: General is 0, Reconciliation 1, and
  // Response Differences, the last one clicked, is 4.
  EXPECT_EQ(rig.S().lastUsedOptionsSheetIndex, 4);
}

TEST_F(OptionsSheetTest, OutOfRangeNumbersAreNotTakenAndTheNGramLengthIsAtLeastTwo) {
  SOptionsRig rig;
  // These two zeros are what should disable the loop types box and the browser control, both read
  // further down.
  rig.S().checkQuesTypeForMatches = 0;
  rig.S().viewOptions.flags[0] = 0;
  // Opens the sheet on the General page, which the callback takes as the active page without
  // clicking it.
  rig.S().lastUsedOptionsSheetIndex = 0;
  struct SCase {
    int id;
    std::string typed;
    bool pasted;  // the whole text at once (typed, "261" passes by 26)
  };
  // The rows run in order on the same two fields. For the size, 0 and 17 are refused, 12 is taken
  // and "x" must leave 12 in force. For the length, 19 and 261 are both refused, so the setting
  // keeps its starting 30.
  const SCase typed[] = {{tide::CEnvironmentGenOptionsPage::IDC_MRU_SIZE, "0", false},
                         {tide::CEnvironmentGenOptionsPage::IDC_MRU_SIZE, "17", true},
                         {tide::CEnvironmentGenOptionsPage::IDC_MRU_SIZE, "12", false},
                         {tide::CEnvironmentGenOptionsPage::IDC_MRU_SIZE, "x", false},
                         {tide::CEnvironmentGenOptionsPage::IDC_MRU_LENGTH, "19", false},
                         {tide::CEnvironmentGenOptionsPage::IDC_MRU_LENGTH, "261", true}};
  // Both start as true, so the expected false must have been read from the pages.
  bool loopTypes = true, browser = true;
  rig.RunSheet([&](nuvtest::CDialogUser& user, ui::CPropertySheet& sheet) {
    ui::CPropertyPage* general = sheet.GetActivePage();
    ASSERT_TRUE(general);
    for (const SCase& test : typed) {
      auto* edit = general->Item<wxTextCtrl>(test.id);
      ASSERT_TRUE(edit);
      edit->SetFocus();
      // Selecting the old text makes the typed characters replace it, not add to it. The rounds
      // that follow let focus and selection settle before any key is sent.
      edit->SelectAll();
      nuvtest::PumpRounds(2);
      // SetValue still raises the text event, so the page sees the pasted number as a change, but
      // without the shorter numbers that typing passes through.
      if (test.pasted)
        edit->SetValue(test.typed);
      else
        user.Type(test.typed);
      nuvtest::PumpRounds(3);
    }
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "tide-options-general");
    ClickPage(sheet, "Reconciliation");
    browser = sheet.GetActivePage()->GetDlgItem(1197)->IsEnabled();
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "tide-options-view");
    ClickPage(sheet, "Reconciliation and Matching Options");
    auto* recon = dynamic_cast<CReconOptionsPage*>(sheet.GetActivePage());
    ASSERT_TRUE(recon);
    loopTypes = recon->GetDlgItem(CReconOptionsPage::IDC_LOOP_TYPES)->IsEnabled();
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "tide-options-matching");
    // The length's slider moved to its lowest with the keyboard.
    wxSlider* length = recon->Slider(CReconOptionsPage::IDC_LENGTH);
    length->SetFocus();
    nuvtest::PumpRounds(2);
    user.Key(WXK_HOME);
    // Waits until the slider stands at 1, its lowest position. The stored length is nevertheless
    // 2, so the floor is applied on the way to the settings and not by the slider's range.
    nuvtest::PumpUntil([&] { return length->GetValue() == 1; });
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_FALSE(browser) << "no report, no browser";
  EXPECT_FALSE(loopTypes) << "types not checked";
  EXPECT_EQ(rig.S().environment.mruSize, 12);
  EXPECT_EQ(rig.S().environment.mruFileNameLength, 30);
  // The live list started with room for 10 files, so 12 shows that OK changes it as well as the
  // stored setting.
  EXPECT_EQ(rig.recent.GetMaxCount(), 12);
  EXPECT_EQ(rig.S().nGramLength, 2);
}

TEST_F(OptionsSheetTest, PagesNeverOpenedChangeNothingAndCancelKeepsThePage) {
  SOptionsRig rig;
  rig.S().lastUsedOptionsSheetIndex = 1;
  // 7 is neither the floor nor a value the test reads elsewhere, so a matching page that wrote its
  // controls back unopened could show up here.
  rig.S().nGramLength = 7;
  rig.S().globalModalityDiffs = {};
  // A copy, not a reference, so that it still holds the old options after the sheet has closed.
  const tide::CQuestionDiffsOptions questionsBefore = rig.S().globalQuestionDiffs;
  std::string first;
  rig.RunSheet([&](nuvtest::CDialogUser& user, ui::CPropertySheet& sheet) {
    // The caption joins the group and the page with "::", unlike the tree's label, which is the
    // page's name alone.
    first = sheet.GetActivePage()->GetCaption();
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(first, "Environment::Reconciliation") << "the page used last";
  EXPECT_EQ(rig.S().nGramLength, 7);
  EXPECT_TRUE(rig.S().globalQuestionDiffs == questionsBefore);
  EXPECT_TRUE(rig.S().globalModalityDiffs.Entries().empty());

  // The second sheet runs on the same rig. It moves from page 1 to page 2 and leaves with Escape,
  // so the remembered index must change although nothing is accepted.
  rig.RunSheet([&](nuvtest::CDialogUser& user, ui::CPropertySheet& sheet) {
    ClickPage(sheet, "User Defined Applications");
    user.Key(WXK_ESCAPE);
  });
  EXPECT_EQ(rig.S().lastUsedOptionsSheetIndex, 2) << "remembered on Cancel";
}

TEST_F(OptionsSheetTest, ClearListAndExportActAtOnce) {
  SOptionsRig rig;
  rig.S().lastUsedOptionsSheetIndex = 0;
  nuvtest::CTempFolder folder;
  // One file is added before the sheet opens so that there is something to clear. The count
  // variable likewise starts at 1, so that 0 has to come from the click.
  rig.recent.Add(folder.File("a.vad"));
  const std::string exported = folder.File("TideLocalOptions.xml");
  bool clearEnabled = true;
  std::size_t recentAfterClear = 1;
  rig.RunSheet([&](nuvtest::CDialogUser& user, ui::CPropertySheet& sheet) {
    using P = tide::CEnvironmentGenOptionsPage;
    ui::CPropertyPage& general = *sheet.GetActivePage();
    ASSERT_TRUE(user.Click(*general.GetDlgItem(P::IDC_CLEAR_LIST)));
    nuvtest::PumpRounds(3);
    // Read while the sheet is still open, which shows that the button and the list change at the
    // click and do not wait for OK.
    clearEnabled = general.GetDlgItem(P::IDC_CLEAR_LIST)->IsEnabled();
    recentAfterClear = static_cast<std::size_t>(rig.recent.GetFileCount());
    // An export to a folder that does not exist fails with its message.
    nuvtest::Prompter().AnswerFile({folder.File("missing/options.xml")});
    // The file name and the message's answer are both queued before the click, because the export
    // asks for them while the click is being handled.
    nuvtest::Prompter().AnswerMessage(IDOK, "Unable to export the options.");
    ASSERT_TRUE(user.Click(*general.GetDlgItem(P::IDC_EXPORT)));
    nuvtest::PumpRounds(3);
    // The second export uses the same button on the same page, so a failed attempt must leave the
    // page usable.
    nuvtest::Prompter().AnswerFile({exported});
    ASSERT_TRUE(user.Click(*general.GetDlgItem(P::IDC_EXPORT)));
    nuvtest::PumpRounds(3);
    user.Key(WXK_ESCAPE);
  });
  EXPECT_FALSE(clearEnabled);
  EXPECT_EQ(recentAfterClear, 0u) << "cleared before the sheet ends";
  EXPECT_EQ(rig.recent.GetFileCount(), 0) << "Cancel does not bring it back";
  EXPECT_TRUE(platform::files::FileExists(exported)) << "written though the sheet was cancelled";
  // No queued answer is left over, which shows that the failure message really appeared and that
  // both file prompts were asked.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
