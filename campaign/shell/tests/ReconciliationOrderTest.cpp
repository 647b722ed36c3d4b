// The page's find, clipboard and response-order commands on the reconciled
// campaign of the page's tests, the find dialog's answers scripted.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/listctrl.h>
#include <wx/aui/auibar.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>

#include "campaign/dialogs/FindQuestionDlg.h"
#include "campaign/reconcile/OrderingCommands.h"
#include "campaign/shell/ReconciliationDialogs.h"
#include "campaign/shell/tests/RecPageRig.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"

namespace {

using recrig::RowOf;
using recrig::SRecRig;
using tide::CWaveGridCtrl;

// A find dialog without a window: a test sets the answers below, hands the object to the page, and
// afterwards reads what the page passed to it.
class CScriptedFind : public tide::IFindQuestionDialog {
 public:
  // Calls are kept in order and duplicates are not merged, so the size of the list is the number
  // of questions the page offered. The question pointer is ignored.
  void AddSourceQuestion(std::int32_t volumeID, const std::string& sourceKey, const ::CQuestion*) override {
    offered.emplace_back(volumeID, sourceKey);
  }
  void SetWave(std::int32_t waveID, const std::set<std::int32_t>& allowedQuestions) override {
    wave = waveID;
    allowed = allowedQuestions;
  }
  // Returns at once, so no event loop runs and no prompter answer has to be queued for it.
  int DoModal() override { return answer; }
  bool ChoseCampaignQuestion() const override { return campaign; }
  std::int32_t GetQuestionID() const override { return questionID; }
  std::string GetSourceKey() const override { return sourceKey; }
  std::int32_t GetVolumeID() const override { return volumeID; }

  // The answers, set before the page is given the dialog. Left as they are they mean OK on the
  // source side, with no volume and an empty key.
  int answer = tide::kDialogOk;
  bool campaign = false;
  std::int32_t questionID = -1, volumeID = -1;
  std::string sourceKey;
  // What the page handed over. A wave still at -1 means that SetWave was not called.
  std::int32_t wave = -1;
  std::set<std::int32_t> allowed;
  std::vector<std::pair<std::int32_t, std::string>> offered;
};

// The clipboard's text as UTF-8, or an empty string when the clipboard cannot be opened or holds
// no text. Each successful Open is paired with a Close, since the clipboard stays held until then.
std::string ClipboardText() {
  std::string text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) text = data.GetText().utf8_string();
    wxTheClipboard->Close();
  }
  return text;
}

// Runs the page's find handler once per case with a scripted dialog and checks both directions:
// where the grid's focus ends, and what the page told the dialog beforehand.
TEST(ReconciliationOrder, FindGoesToTheChosenQuestionAndToTheChosenVolumesRow) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  CWaveGridCtrl& g = rig.Q();
  const nuvra_wave::CQuestion* age = rig.C().FindQuestionByShortcut("AGE");
  // SEX's source question is left over in the third and fourth volumes.
  const int inV3 = RowOf(g, "SEX", "V3"), inV4 = RowOf(g, "SEX", "V4");
  ASSERT_TRUE(inV3 > 0 && inV4 > 0);
  // The row wanted shows SEX in the source column 10, carries volume 4 as the item data of column
  // 9, and has no positive campaign question key. The last such row wins if there are several.
  int sexSourceOnlyV4 = -1;
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    if (g.GetItemText(row, 10) == "SEX" && g.GetItemData(row, 9) == 4 &&
        rig.Page().QuestionRows().GetKeyOfRow(row) <= 0)
      sexSourceOnlyV4 = row;
  ASSERT_GT(sexSourceOnlyV4, 0);

  // The first five members script the dialog; row and column are the focus expected afterwards.
  struct SCase {
    const char* name;
    int answer;
    bool campaign;
    std::int32_t questionID, volumeID;
    std::string sourceKey;
    int row, column;
  };
  // Cases that must not move the focus expect the start cell again. Its column 3 differs from the
  // columns a successful find goes to, 4 for a campaign question and 10 for a source question, so
  // staying and moving cannot be confused.
  const int startRow = CWaveGridCtrl::kFixedRows;
  // Source key "11" appears twice: with volume 4 the focus goes to the left-over SEX row, column
  // 10, while with volume 1 no row fits and it stays at the start cell. The cancelled case carries
  // a valid question ID, so only the dialog's answer can hold the move back.
  const std::vector<SCase> cases{
      {"campaign question", tide::kDialogOk, true, age->QuestionID, -1, "", RowOf(g, "AGE", "V2"), 4},
      {"source in the last volume", tide::kDialogOk, false, -1, 4, "11", sexSourceOnlyV4, 10},
      {"cancelled", tide::kDialogCancel, true, age->QuestionID, -1, "", startRow, 3},
      {"no question chosen", tide::kDialogOk, true, -1, -1, "", startRow, 3},
      {"a volume without that source", tide::kDialogOk, false, -1, 1, "11", startRow, 3},
  };
  for (const SCase& c : cases) {
    g.GoToCell(startRow, 3);
    // A new dialog for each case, so that the offered questions are counted from zero.
    CScriptedFind find;
    find.answer = c.answer;
    find.campaign = c.campaign;
    find.questionID = c.questionID;
    find.volumeID = c.volumeID;
    find.sourceKey = c.sourceKey;
    rig.Page().OnFindQuestion(find);
    EXPECT_EQ(g.GetFocusRow(), c.row) << c.name;
    EXPECT_EQ(g.GetFocusColumn(), c.column) << c.name;
    EXPECT_EQ(find.wave, 2) << c.name;
    EXPECT_TRUE(find.allowed.count(age->QuestionID)) << c.name;
    // Zero is no campaign question's key, and rows without a campaign question must not bring it
    // into the allowed set.
    EXPECT_FALSE(find.allowed.count(0)) << c.name;
    // Column 9 has item data -1 on rows without a source question. Each remaining row must have
    // been offered exactly once, including the left-over rows.
    int withSource = 0;
    for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
      withSource += g.GetItemData(row, 9) != -1;
    EXPECT_EQ(static_cast<int>(find.offered.size()), withSource) << c.name;
    // The modal state must be over again after every answer, a cancelled one included.
    EXPECT_FALSE(rig.core.IsModal());
  }
}

// The reconciliation toolbar's Find button, clicked with the pointer, opens
// the find dialog wherever the focus is: on the campaign tree, on the page
// itself, on a grid, or on the summary pane.
TEST(ReconciliationOrder, TheToolbarsFindButtonOpensTheDialogWhereverTheFocusIs) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  wxAuiToolBar* bar = rig.frame->GetToolBar(283);
  ASSERT_TRUE(bar);
  wxAuiToolBarItem* tool = bar->FindTool(platform::ui::WxId(tide::ID_FIND_QUESTION));
  ASSERT_TRUE(tool);
  // Another program's window (here a frame of the test) holding the focus:
  // nothing inside Tide has it.
  auto* elsewhere = new wxFrame(nullptr, wxID_ANY, "elsewhere", wxPoint(0, 0), wxSize(200, 100));
  // The foreign frame comes last because it stays shown and raised once its turn has come; the
  // earlier places are tried before it can take the focus or cover anything.
  const std::vector<std::pair<const char*, wxWindow*>> places{
      {"tree", &rig.Tree().Tree()},
      {"page", &rig.Page()},
      {"grid", &rig.Q()},
      {"summary pane", rig.frame->GetBottomView()},
      {"another window", elsewhere},
  };
  for (const auto& [name, place] : places) {
    SCOPED_TRACE(name);
    if (place == elsewhere) {
      elsewhere->Show();
      elsewhere->Raise();
    }
    place->SetFocus();
    nuvtest::PumpRounds(5);
    // The button's enabled state follows the focus change only as events are handled, so the test
    // waits for it; a click on a greyed button would open nothing.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return bar->GetToolEnabled(tool->GetId()); }));
    bool opened = false;
    // The answer is queued before the click, because the dialog is modal and must be dealt with
    // while it is still open.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          // A failed assertion here leaves only the lambda, not the test. The flag then stays
          // false and the check after the click reports it.
          ASSERT_TRUE(user.Ready());
          opened = true;
          // Escape closes the dialog without a choice, so the next place starts with no dialog
          // open.
          user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
        },
        133);
    // The tool's rectangle is in the bar's client pixels, while the simulator wants screen pixels.
    // A tool at (10, 2) of size 24 by 24 is clicked at (22, 14) of the bar, converted to the
    // screen.
    const wxRect rect = bar->GetToolRect(tool->GetId());
    wxUIActionSimulator pointer;
    pointer.MouseMove(bar->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
    nuvtest::PumpRounds(3);
    pointer.MouseClick();
    // Nothing is pending once the dialog has taken its answer. After a timeout the unused answer
    // is dropped, or it would still be waiting when the next place is tried.
    nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }, 3000);
    if (nuvtest::Prompter().Pending() != 0u) nuvtest::Prompter().Reset();
    EXPECT_TRUE(opened);
    nuvtest::PumpRounds(3);
  }
  // The toolkit deletes a top-level window only later, from its event loop, so the rounds after
  // this let it go before the rig is torn down.
  elsewhere->Destroy();
  nuvtest::PumpRounds(3);
}

TEST(ReconciliationOrder, CopiedCellsAreReadBackFromTheClipboard) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  CWaveGridCtrl& g = rig.Q();
  const int age = RowOf(g, "AGE", "V2");
  // The block chosen as a user does: a click, then Shift with the arrows.
  recrig::ClickCell(g, age, 4);
  recrig::PressKey(*g.GetGridWindow(), WXK_DOWN, wxMOD_SHIFT);
  recrig::PressKey(*g.GetGridWindow(), WXK_RIGHT, wxMOD_SHIFT);
  // The columns the block reached, each row's cells tab-separated.
  std::vector<int> columns;
  // The columns are read back from the selection instead of assuming that one press of the right
  // arrow reaches column 5.
  for (int column = 4; column < g.GetNumberCols(); ++column)
    if (g.IsInSelection(age, column)) columns.push_back(column);
  ASSERT_GE(columns.size(), 2u);
  // The block must be exactly the two rows from AGE in V2 downwards and must not reach left of
  // column 4; the expected text is built on that.
  ASSERT_TRUE(g.IsInSelection(age + 1, 4) && !g.IsInSelection(age + 2, 4) && !g.IsInSelection(age, 3));
  // Every row ends in a newline, the last one too. Two columns with cells a, b and c, d give: a,
  // tab, b, newline, c, tab, d, newline.
  std::string expected;
  for (int row : {age, age + 1})
    for (std::size_t i = 0; i < columns.size(); ++i)
      expected += g.GetItemText(row, columns[i]) + (i + 1 < columns.size() ? "\t" : "\n");
  EXPECT_EQ(tide::CRightReconciliationPage::SelectionText(g), expected);
  // Ctrl+C on the grid, as the keyboard gives it.
  recrig::PressKey(*g.GetGridWindow(), 'C', wxMOD_CONTROL);
  EXPECT_EQ(ClipboardText(), expected);
  // Nothing selected: the page copies nothing.
  g.ClearSelection();
  EXPECT_EQ(tide::CRightReconciliationPage::SelectionText(g), "");
  EXPECT_FALSE(rig.Page().CopySelection(g));
}

// The short captions of a question's responses by their ModalityOrder, whatever their places in
// the Modalities list. Orders 2 for SEX-r1 and 1 for SEX-r2 give SEX-r2, SEX-r1. Equal orders are
// sorted by caption, and a response without captions gives an empty string.
std::vector<std::string> ResponseOrder(const nuvra_wave::CQuestion& q) {
  std::vector<std::pair<std::int32_t, std::string>> byOrder;
  for (const nuvra_wave::CModality* m : q.Modalities)
    byOrder.emplace_back(m->ModalityOrder, m->Captions.empty() ? "" : m->Captions[0]->ShortCaption);
  std::sort(byOrder.begin(), byOrder.end());
  std::vector<std::string> out;
  for (auto& [order, caption] : byOrder) out.push_back(caption);
  return out;
}

// Each move is checked in the campaign, by the order and a full dump, and several also in the
// grid. Every undo must bring back the dump taken before the first move.
TEST(ReconciliationOrder, TopBottomAndStepMovesAreUndoableAndTheirStatesFollow) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  tide::CRightReconciliationPage& page = rig.Page();
  nuvra_wave::CQuestion* sex = rig.C().FindQuestionByShortcut("SEX");
  // The responses grid lists the responses of the question row in focus, so the focus is set first
  // and the events are pumped before any response row is looked up.
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  // Searched afresh on every call, since a move or an undo changes the rows; a row number kept
  // from before would point at another response.
  auto rowOf = [&](const std::string& caption) {
    for (int row = CWaveGridCtrl::kFixedRows; row < rig.R().GetRowCount(); ++row)
      if (rig.R().GetItemText(row, 4) == caption) return row;
    return -1;
  };
  const auto start = ResponseOrder(*sex);
  ASSERT_EQ(start, (std::vector<std::string>{"SEX-r1", "SEX-r2"}));
  rig.R().GoToCell(rowOf("SEX-r1"), 4);
  EXPECT_FALSE(page.IsOrderCommandEnabled(tide::ID_MOVE_RESPONSE_UP));
  EXPECT_FALSE(page.IsOrderCommandEnabled(tide::ID_MOVE_RESPONSE_TOP));
  EXPECT_TRUE(page.IsOrderCommandEnabled(tide::ID_MOVE_RESPONSE_DOWN));
  EXPECT_TRUE(page.IsOrderCommandEnabled(tide::ID_MOVE_RESPONSE_BOTTOM));
  const std::string before = rtest::Dump(rig.C());

  // The argument chooses the edge: false is the bottom, true is the top. The move acts on the
  // focused response, here SEX-r1.
  ASSERT_TRUE(page.MoveResponseToEdge(false));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(ResponseOrder(*sex), (std::vector<std::string>{"SEX-r2", "SEX-r1"}));
  EXPECT_LT(rowOf("SEX-r2"), rowOf("SEX-r1"));
  EXPECT_EQ(rig.R().GetFocusRow(), rowOf("SEX-r1"));  // the moved response keeps the focus
  recrig::ExpectPatchedAgreesWithReloaded(page);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  recrig::ExpectPatchedAgreesWithReloaded(page);

  // The undo put SEX-r2 back in second place, so it has room to go up. With two responses this
  // gives the same order as moving SEX-r1 to the bottom.
  rig.R().GoToCell(rowOf("SEX-r2"), 4);
  ASSERT_TRUE(page.MoveResponseToEdge(true));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(ResponseOrder(*sex), (std::vector<std::string>{"SEX-r2", "SEX-r1"}));
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);

  // One step down, then redo after an undo.
  rig.R().GoToCell(rowOf("SEX-r1"), 4);
  ASSERT_TRUE(page.MoveResponseStep(false));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(ResponseOrder(*sex), (std::vector<std::string>{"SEX-r2", "SEX-r1"}));
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  recrig::ExpectPatchedAgreesWithReloaded(page);
  // The redo is left standing, so from here on SEX-r2 is the first response.
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(ResponseOrder(*sex), (std::vector<std::string>{"SEX-r2", "SEX-r1"}));
  EXPECT_LT(rowOf("SEX-r2"), rowOf("SEX-r1"));
  recrig::ExpectPatchedAgreesWithReloaded(page);

  // With a response filter that hides some matchings nothing may move.
  rig.core.Settings().viewOptions.flags[12] = 0;
  // SEX-r2 is first and could otherwise move down, so only the filter can disable the command. The
  // state is worked out when asked for: no events are pumped between changing the flag and asking.
  rig.R().GoToCell(rowOf("SEX-r2"), 4);
  EXPECT_FALSE(page.IsOrderCommandEnabled(tide::ID_MOVE_RESPONSE_DOWN));
  // The flag is set back before the last step, so that the refusal below comes from the response's
  // position and not from the filter.
  rig.core.Settings().viewOptions.flags[12] = 1;
  EXPECT_TRUE(page.IsOrderCommandEnabled(tide::ID_MOVE_RESPONSE_DOWN));
  // The first response cannot step further up.
  const int undoCount = rig.core.GetUndoCount();
  // A refused step must also leave the history alone, or the user would get an undo step that
  // undoes nothing.
  EXPECT_FALSE(page.MoveResponseStep(true));
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
}

}  // namespace

namespace {

// Which way the newest sort in the history went, or -1 when it is no sort.
int LastSortDirection(recrig::SRecRig& rig) {
  // A cast from null, or from a command of another kind, gives null, and both end as -1.
  const auto* sort = dynamic_cast<const tide::CCmdSortResponses*>(rig.core.History().GetLastUndoCommand());
  return sort ? (sort->descending ? 1 : 0) : -1;
}

TEST(ReconciliationOrder, HeaderClicksSortAndTheDirectionAlternatesAlsoAcrossAnUndo) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  recrig::SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  rig.Q().GoToCell(recrig::RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  CWaveGridCtrl& r = rig.R();
  // A click on a header cell with the real pointer, apart enough from the
  // last one for the toolkit not to make a double click of them.
  const auto header = [&r](int row, int column) {
    wxMilliSleep(450);
    recrig::ClickCell(r, row, column);
  };
  const int undoCount = rig.core.GetUndoCount();
  // A click on a header cell that sorts nothing, or on the first header row.
  header(1, 5);
  header(0, 4);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  struct SClick {
    int column;
    int direction;  // 0 ascending, 1 descending
  };
  // Each column keeps its own direction. The first click on column 8 is ascending although column
  // 4 was just sorted, and the third click on column 4 is ascending again after ascending and
  // descending.
  for (const SClick& click : {SClick{4, 0}, SClick{8, 0}, SClick{4, 1}, SClick{8, 1}, SClick{4, 0}}) {
    header(1, click.column);
    nuvtest::PumpRounds(2);
    EXPECT_EQ(LastSortDirection(rig), click.direction) << click.column;
    recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  }
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 5);
  // The undone sort's direction comes again.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(2);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  // The undo took back the fifth sort, ascending on column 4. The next click there is therefore
  // ascending again; a direction that ignored the undo would now give descending.
  header(1, 4);
  nuvtest::PumpRounds(2);
  EXPECT_EQ(LastSortDirection(rig), 0);
  // Another question starts ascending.
  rig.Q().GoToCell(recrig::RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  header(1, 4);
  nuvtest::PumpRounds(2);
  EXPECT_EQ(LastSortDirection(rig), 0);
  // The responses are listed in the sorted order.
  const nuvra_wave::CQuestion* sex = rig.C().FindQuestionByShortcut("SEX");
  rig.Q().GoToCell(recrig::RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  // SEX was last sorted ascending on column 4, and the sort of AGE in between has not changed
  // that, so this click gives descending.
  header(1, 4);  // descending now
  nuvtest::PumpRounds(2);
  EXPECT_EQ(LastSortDirection(rig), 1);
  EXPECT_EQ(ResponseOrder(*sex), (std::vector<std::string>{"SEX-r2", "SEX-r1"}));
}

}  // namespace

namespace {

// The page reports two things about a command: whether it knows it at all for the given focus, and
// whether it is enabled. The focus window is passed in, so no real focus has to move.
TEST(ReconciliationOrder, EditCommandStatesFollowTheFocusAndReorderingLikeTheSourceIsUndoable) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  recrig::SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  tide::CRightReconciliationPage& page = rig.Page();
  rig.Q().GoToCell(recrig::RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  rig.R().ClearSelection();
  // The selection member concerns the questions grid only; the responses grid is cleared once
  // beforehand and stays without a selection.
  struct SState {
    const char* name;
    wxWindow* focus;
    bool selection;
    unsigned id;
    bool known, enabled;
  };
  // Without a focus window the edit commands are not even known, whereas on the page itself they
  // are known but disabled. Select all needs a grid but no selection, while copy needs both.
  const std::vector<SState> states{
      {"copy, no focus", nullptr, true, tide::ID_EDIT_COPY, false, false},
      {"select all, no focus", nullptr, true, tide::ID_EDIT_SELECT_ALL, false, false},
      {"copy on the page", &page, true, tide::ID_EDIT_COPY, true, false},
      {"select all on the page", &page, true, tide::ID_EDIT_SELECT_ALL, true, false},
      {"copy, grid without selection", &rig.R(), false, tide::ID_EDIT_COPY, true, false},
      {"select all, grid without selection", &rig.R(), false, tide::ID_EDIT_SELECT_ALL, true, true},
      {"copy, grid with selection", &rig.Q(), true, tide::ID_EDIT_COPY, true, true},
      {"re-apply", &rig.Q(), true, tide::ID_REAPPLY_MATCHES_ON_PAGE, true, false},
      {"sort by the source", &rig.Q(), true, tide::ID_SORT_BY_SOURCE_ORDER, true, true},
  };
  for (const SState& s : states) {
    // Cleared on every pass, so that a block from an earlier case does not enable copy in a later
    // one.
    rig.Q().ClearSelection();
    if (s.selection) rig.Q().SelectBlock(3, 4, 3, 4);
    // Starts false, so a call that leaves it untouched counts as not knowing the command.
    bool known = false;
    EXPECT_EQ(page.IsEditCommandEnabled(s.id, s.focus, known), s.enabled) << s.name;
    EXPECT_EQ(known, s.known) << s.name;
  }
  // With this view option off, sorting by the source order is refused even though the focus is on
  // the grid. It is set back for the steps that follow.
  rig.core.Settings().viewOptions.flags[13] = 0;
  bool known = false;
  EXPECT_FALSE(page.IsEditCommandEnabled(tide::ID_SORT_BY_SOURCE_ORDER, &rig.Q(), known));
  rig.core.Settings().viewOptions.flags[13] = 1;

  const std::string before = rtest::Dump(rig.C());
  const int undoCount = rig.core.GetUndoCount();
  // Re-order Campaign Responses from the question row's menu.
  ASSERT_TRUE(recrig::ChooseFromCell(rig.Q(), rig.Q().GetFocusRow(), 4, tide::ID_REORDER_RESPONSES));
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
  recrig::ExpectPatchedAgreesWithReloaded(page);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(2);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  recrig::ExpectPatchedAgreesWithReloaded(page);
}

}  // namespace

// The main menu's difference and order commands reach the page through the
// frame, each only while the page allows it.
TEST(ReconciliationOrder, ForwardedCommandsRunOnThePage) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  tide::CRightReconciliationPage& page = rig.Page();
  CWaveGridCtrl& g = rig.Q();
  const int first = page.FindFirstDiffRow(), last = page.FindLastDiffRow();
  ASSERT_GE(first, CWaveGridCtrl::kFixedRows);
  struct SStep {
    unsigned id;
    int fromRow;
    bool enabled;
    int focusAfter;
  };
  const int lastRow = g.GetRowCount() - 1;
  // The last two steps start on the very difference they would have to go beyond, so their buttons
  // are greyed, and clicking them must leave the focus where it was.
  const std::vector<SStep> steps{
      {tide::ID_LAST_DIFFERENCE, CWaveGridCtrl::kFixedRows, true, last},
      {tide::ID_FIRST_DIFFERENCE, lastRow, true, first},
      {tide::ID_NEXT_DIFFERENCE, last, false, last},
      {tide::ID_PREVIOUS_DIFFERENCE, first, false, first},
  };
  for (const SStep& s : steps) {
    g.GoToCell(s.fromRow, 4);
    // The tool bar takes up its new states while events are handled, so they are read only after
    // these rounds.
    nuvtest::PumpRounds(2);
    // The reconciliation tool bar's buttons, as drawn and clicked.
    EXPECT_EQ(rig.ToolShows(s.id), s.enabled) << s.id;
    EXPECT_EQ(rig.ClickTool(s.id), s.enabled) << s.id;
    EXPECT_EQ(g.GetFocusRow(), s.focusAfter) << s.id;
  }

  // Find: the user types a shortcut, picks the campaign question and goes
  // to it.
  g.GoToCell(CWaveGridCtrl::kFixedRows, 3);
  EXPECT_TRUE(rig.ToolShows(tide::ID_FIND_QUESTION));
  std::vector<std::string> listed;
  // Queued before the button is clicked, because the click returns only after the dialog has
  // closed.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        // A cast to a reference throws when another dialog has opened, so no null check is needed.
        auto& find = dynamic_cast<tide::CFindQuestionDlg&>(user.Dialog());
        auto* edit = find.Item<wxTextCtrl>(tide::CFindQuestionDlg::IDC_FIND_WHAT);
        ASSERT_TRUE(edit && user.Click(*edit));
        // The search box may already hold text; selecting it makes the typed word replace it.
        edit->SelectAll();
        user.Type("AGE");
        nuvtest::PumpRounds(3);
        wxListCtrl& list = *find.CampaignList();
        // The rows are copied out while the dialog lives, for the comparison made after it has
        // closed.
        for (long row = 0; row < list.GetItemCount(); ++row) listed.push_back(list.GetItemText(row).ToStdString());
        ASSERT_FALSE(listed.empty());
        list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        nuvtest::PumpRounds(3);
        ASSERT_TRUE(user.Click(tide::CFindQuestionDlg::IDC_GO_TO));
        EXPECT_TRUE(user.WaitClosed());
      },
      133);
  ASSERT_TRUE(rig.ClickTool(tide::ID_FIND_QUESTION));
  EXPECT_EQ(listed, (std::vector<std::string>{"AGE"}));
  EXPECT_EQ(g.GetFocusRow(), RowOf(g, "AGE", "V2"));
  EXPECT_EQ(g.GetFocusColumn(), 4);
  // The typed text must outlive the dialog in the settings.
  EXPECT_EQ(rig.core.Settings().environment.findQuestionSearchText, "AGE");

  nuvra_wave::CQuestion* sex = rig.C().FindQuestionByShortcut("SEX");
  g.GoToCell(RowOf(g, "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  auto rowOf = [&](const std::string& caption) {
    for (int row = CWaveGridCtrl::kFixedRows; row < rig.R().GetRowCount(); ++row)
      if (rig.R().GetItemText(row, 4) == caption) return row;
    return -1;
  };
  const std::string before = rtest::Dump(rig.C());
  struct SMove {
    unsigned id;
    const char* from;
    bool enabled;
    std::vector<std::string> after;
  };
  // Every case starts from SEX-r1, SEX-r2. Moving SEX-r1 down gives SEX-r2, SEX-r1, while moving
  // it up is refused and the order stays.
  const std::vector<SMove> moves{
      {tide::ID_MOVE_RESPONSE_UP, "SEX-r1", false, {"SEX-r1", "SEX-r2"}},
      {tide::ID_MOVE_RESPONSE_TOP, "SEX-r1", false, {"SEX-r1", "SEX-r2"}},
      {tide::ID_MOVE_RESPONSE_DOWN, "SEX-r1", true, {"SEX-r2", "SEX-r1"}},
      {tide::ID_MOVE_RESPONSE_BOTTOM, "SEX-r1", true, {"SEX-r2", "SEX-r1"}},
      {tide::ID_MOVE_RESPONSE_UP, "SEX-r2", true, {"SEX-r2", "SEX-r1"}},
      {tide::ID_MOVE_RESPONSE_TOP, "SEX-r2", true, {"SEX-r2", "SEX-r1"}},
      {tide::ID_MOVE_RESPONSE_DOWN, "SEX-r2", false, {"SEX-r1", "SEX-r2"}},
  };
  for (const SMove& m : moves) {
    rig.R().GoToCell(rowOf(m.from), 4);
    nuvtest::PumpRounds(2);
    // No menu, tool or key of the frame carries the moves: they are asked of
    // the routing and sent through it.
    EXPECT_EQ(platform::ui::QueryUpdate(*rig.frame, m.id).m_enabled, m.enabled) << m.id << m.from;
    // Sent even when the command is disabled: the routing itself must then hold it back, which the
    // unchanged order shows.
    platform::ui::SendCommand(*rig.frame, m.id);
    nuvtest::PumpRounds(3);
    EXPECT_EQ(ResponseOrder(*sex), m.after) << m.id << m.from;
    // Only an enabled move has added an undo step; undoing after a refused one would take back
    // something else. Either way the dump must equal the first one, which gives the next case its
    // starting order.
    if (m.enabled) {
      ASSERT_TRUE(rig.core.Undo());  // one undo step
      nuvtest::PumpRounds(3);
    }
    EXPECT_EQ(rtest::Dump(rig.C()), before) << m.id << m.from;
  }
}
