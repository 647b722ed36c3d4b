// The page's difference commands on the reconciled campaign of the page's
// tests: moving between rows with differences and their command states,
// fixing them all through a scripted fix-all dialog, and applying caption
// libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "campaign/commands/CommandHistory.h"
#include "campaign/model/CaptionLibrary.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/shell/ReconciliationDialogs.h"
#include "campaign/shell/tests/RecPageRig.h"
#include "campaign/dialogs/DiffsDlg.h"
#include "campaign/dialogs/MultiCtrl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "campaign/dialogs/CaptionLibraryDlg.h"
#include "campaign/dialogs/FixAllDlg.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "platform/files/Files.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"

namespace {

using recrig::SRecRig;
using tide::CWaveGridCtrl;

// The oracle: a row differs when the page paints it bold on yellow.
bool PaintedAsDiffering(tide::CRightReconciliationPage& page, int row) {
  // Only the grid's drawn attributes are read, never the page's difference records, so the result
  // can check RowHasDiffs independently. Both marks are required, bold in column 3 and yellow in
  // column 5.
  CWaveGridCtrl& g = page.QuestionGrid();
  return g.IsItemBold(row, 3) && g.GetItemBkColour(row, 5) == tide::kYellow;
}

// Takes the place of the fix-all dialog: DoModal hands the group it receives to a callback and
// then answers OK, whether or not the callback changed anything. The page therefore can't learn
// from the answer that nothing was fixed.
class CScriptedFixAll : public tide::IFixAllDialog {
 public:
  explicit CScriptedFixAll(std::function<void(const nuvra_wave::SGuid&)> fixes)
      : m_fixes(std::move(fixes)) {}
  int DoModal(const nuvra_wave::SGuid& group) override {
    // Calling an empty std::function throws, so a null callback is skipped and plays a user who
    // closes the dialog without a fix.
    if (m_fixes) m_fixes(group);
    return tide::kDialogOk;
  }

 private:
  std::function<void(const nuvra_wave::SGuid&)> m_fixes;
};

// Gives a fixed answer without opening a window and keeps the mode the page asked for. The mode
// starts at -1, so a dialog that was never opened can't pass for one opened in mode 1.
class CScriptedCaptionLibraries : public tide::ICaptionLibraryDialog {
 public:
  explicit CScriptedCaptionLibraries(int answer) : m_answer(answer) {}
  int DoModal(int mode) override {
    mode_ = mode;
    return m_answer;
  }
  int mode_ = -1;

 private:
  int m_answer;
};

// The painted rows give the expected targets. The page's searches are checked from each row
// against them first, then the commands that move the focus, then the enabled states at chosen
// rows.
TEST(ReconciliationDiffs, NavigationGoesToTheRowsWithDifferencesAndItsStatesFollow) {
  // The rig shows a real frame, so without a display the test is skipped rather than failed.
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  tide::CRightReconciliationPage& page = rig.Page();
  CWaveGridCtrl& g = rig.Q();
  std::vector<int> differing;
  // Rows are gathered from top to bottom, so `differing` is in ascending order; the search below
  // and the uses of front() and back() rely on that.
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    if (PaintedAsDiffering(page, row)) differing.push_back(row);
  ASSERT_FALSE(differing.empty());  // AGE's long caption in the last volume
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row) {
    EXPECT_EQ(page.RowHasDiffs(row), PaintedAsDiffering(page, row)) << row;
    int next = -1, previous = -1;
    // The nearest differing rows on both sides, found by brute force, with -1 for none. With rows
    // 4 and 7 differing, row 5 gives next 7 and previous 4, while row 7 gives next -1 and previous
    // 4, because a row never counts as its own neighbour.
    for (int d : differing) {
      if (d > row && next == -1) next = d;
      if (d < row) previous = d;
    }
    EXPECT_EQ(page.FindNextDiffRow(row), next) << row;
    EXPECT_EQ(page.FindPreviousDiffRow(row), previous) << row;
  }
  EXPECT_EQ(page.FindFirstDiffRow(), differing.front());
  EXPECT_EQ(page.FindLastDiffRow(), differing.back());

  // From the last one, Next does nothing and keeps the selection.
  g.GoToCell(CWaveGridCtrl::kFixedRows, 10);
  EXPECT_TRUE(page.RunDiffNavigation(tide::ID_LAST_DIFFERENCE));
  EXPECT_EQ(g.GetFocusRow(), differing.back());
  // The focus was put in column 10 before the move, so a jump changes the row and keeps the
  // column.
  EXPECT_EQ(g.GetFocusColumn(), 10);
  EXPECT_FALSE(page.IsDiffCommandEnabled(tide::ID_NEXT_DIFFERENCE));
  EXPECT_FALSE(page.RunDiffNavigation(tide::ID_NEXT_DIFFERENCE));
  EXPECT_EQ(g.GetFocusRow(), differing.back());
  EXPECT_TRUE(page.RunDiffNavigation(tide::ID_FIRST_DIFFERENCE));
  EXPECT_EQ(g.GetFocusRow(), differing.front());
  // Moving the focus also changes which question the page shows, not just the highlighted cell.
  EXPECT_EQ(page.GetShownQuestionRow(), differing.front());

  struct SState {
    int focusRow;
    bool next, previous, first, last, fixAll;
  };
  const int lastRow = g.GetRowCount() - 1;
  // Next is expected where a differing row lies below the focus and Previous where one lies above.
  // First, Last and Fix All don't depend on the focus. On the first differing row Previous is off,
  // and Next is on only if there is a second one.
  const std::vector<SState> states{
      {CWaveGridCtrl::kFixedRows, differing.back() > CWaveGridCtrl::kFixedRows,
       differing.front() < CWaveGridCtrl::kFixedRows, true, true, true},
      {lastRow, differing.back() > lastRow, differing.front() < lastRow, true, true, true},
      {differing.front(), differing.size() > 1, false, true, true, true},
  };
  for (const SState& s : states) {
    g.GoToCell(s.focusRow, 4);
    EXPECT_EQ(page.IsDiffCommandEnabled(tide::ID_NEXT_DIFFERENCE), s.next) << s.focusRow;
    EXPECT_EQ(page.IsDiffCommandEnabled(tide::ID_PREVIOUS_DIFFERENCE), s.previous) << s.focusRow;
    EXPECT_EQ(page.IsDiffCommandEnabled(tide::ID_FIRST_DIFFERENCE), s.first) << s.focusRow;
    EXPECT_EQ(page.IsDiffCommandEnabled(tide::ID_LAST_DIFFERENCE), s.last) << s.focusRow;
    EXPECT_EQ(page.IsDiffCommandEnabled(tide::ID_FIX_ALL_DIFFERENCES), s.fixAll) << s.focusRow;
  }

  // Without any difference recorded nothing is enabled and nothing moves.
  page.GetWaveDiffs()->questionDiffs.clear();
  // Only the recorded differences were emptied. The commands have to follow the records at once,
  // without a reload of the grid.
  for (unsigned id : {tide::ID_NEXT_DIFFERENCE, tide::ID_PREVIOUS_DIFFERENCE, tide::ID_FIRST_DIFFERENCE,
                      tide::ID_LAST_DIFFERENCE, tide::ID_FIX_ALL_DIFFERENCES}) {
    EXPECT_FALSE(page.IsDiffCommandEnabled(id)) << id;
    // Fix All is no movement, so only its enabled state is checked here.
    if (id != tide::ID_FIX_ALL_DIFFERENCES) {
      EXPECT_FALSE(page.RunDiffNavigation(id)) << id;
    }
  }
  // The last entry of the state table left the focus on the first differing row, and the refused
  // moves must not have shifted it.
  EXPECT_EQ(g.GetFocusRow(), differing.front());
  // Rebuilding records them again.
  page.RebuildDifferences();
  EXPECT_EQ(page.FindFirstDiffRow(), differing.front());
}

// Runs the page's fix-all with a dialog that answers OK but does nothing. The page has to notice
// this, return false and leave no trace of the group it opened.
TEST(ReconciliationDiffs, FixAllThatChangesNothingLeavesTheHistoryAsItWas) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  const int undoCount = rig.core.GetUndoCount();
  // The count alone would miss one entry being replaced by another, so the identity of the newest
  // command is kept as well.
  const tide::CCmdVirtual* newest = rig.core.History().GetLastUndoCommand();
  const std::string before = rtest::Dump(rig.C());
  CScriptedFixAll nothing(nullptr);
  EXPECT_FALSE(rig.Page().OnFixAll(nothing));
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  EXPECT_EQ(rig.core.History().GetLastUndoCommand(), newest);
  // Taking the empty group away with an ordinary undo would leave it waiting to be redone.
  EXPECT_FALSE(rig.core.CanRedo());
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  EXPECT_FALSE(rig.core.IsModal());
}

// A fix that leaves the difference counts as they were is still a fix: it
// stays in the history and one undo takes it back.
TEST(ReconciliationDiffs, AFixThatLeavesTheCountsEqualStaysUndoable) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  const int undoCount = rig.core.GetUndoCount();
  const std::string before = rtest::Dump(rig.C());
  // The modal state holds only while the dialog runs, so it is sampled inside the callback and
  // checked once OnFixAll has returned.
  bool modalInside = false;
  CScriptedFixAll fix([&](const nuvra_wave::SGuid& group) {
    modalInside = rig.core.IsModal();
    // Property 3 of the campaign is its description, as the check further down shows. It belongs
    // to no question or response, so the edit leaves the difference counts alone.
    std::unique_ptr<tide::CCmdVirtual> command =
        std::make_unique<tide::CCmdChangeCampaign>(&rig.C(), 3, tide::CValue("fixed by hand"));
    // The command has to carry the group the page handed to the dialog. Otherwise it would stand
    // in the history as a step of its own, and the single undo below would not take back the
    // opening, the fix and the closing together.
    command->groupGuid = group;
    std::unique_ptr<tide::CPostExecuteDelegatesBase> none;
    // An ASSERT inside a lambda leaves only the lambda, not the test. If the command fails, the
    // checks after OnFixAll still run and report it.
    ASSERT_TRUE(rig.core.ExecuteCommand(command, none));
  });
  EXPECT_TRUE(rig.Page().OnFixAll(fix));
  EXPECT_TRUE(modalInside);
  EXPECT_FALSE(rig.core.IsModal());
  EXPECT_EQ(rig.C().Description, "fixed by hand");
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 3);  // opening, the fix, closing
  // The state after the fix is kept so that the redo can be compared with it, just as the undo is
  // compared with `before`.
  const std::string after = rtest::Dump(rig.C());
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  // One Undo removes all three entries of the group, bringing the count from undoCount + 3 back to
  // undoCount.
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), after);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  EXPECT_GT(rig.Q().GetRowCount(), CWaveGridCtrl::kFixedRows);
}

// Applies a library whose captions are all switched off. OK still runs and leaves an undoable
// group around no change, and the differences recorded for the other wave are dropped too.
TEST(ReconciliationDiffs, CaptionLibrariesWhoseGroupsAreAllDisabledGiveOneEmptyGroup) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CCaptionLibraryStore& store = rig.core.CaptionLibrary();
  auto group = std::make_unique<nuvra_wave::CCaptionGroup>("Sexes");
  for (const char* text : {"SEX-r1", "SEX-r2"})
    group->AddChild(std::make_unique<nuvra_wave::CCaption>(text, group.get()));
  // The base label refers to a caption by identifier, so it can be set only once the captions are
  // in the group.
  group->BaseLabelID = group->Captions[0]->Identifier;
  auto library = std::make_unique<nuvra_wave::CCaptionLibrary>("Disabled");
  // The library gets a plain pointer and the store becomes the owner below. Moving the unique_ptr
  // doesn't move the group itself, so the pointer stays valid.
  library->AddChild(group.get());
  // This has to run before the group is moved into the store, because `group` is null afterwards.
  // State 0 switches a caption off for this library.
  for (const auto& caption : group->Captions) library->SetCaptionState(caption.get(), 0);
  store.Groups.push_back(std::move(group));
  store.Libraries.push_back(std::move(library));

  // An entry of another wave with a difference: cleared too.
  auto* cache = dynamic_cast<tide::CWaveDiffsCache*>(rig.core.GetDiffsCache());
  ASSERT_TRUE(cache);
  tide::CampaignDiffsWaveEntry* other = cache->GetWaveEntry(1, true);
  other->questionDiffs.emplace(tide::QuestionDiffKey{2, 1}, tide::PropertyDiff{26, nullptr});
  // Set to false first, so that finding it true at the end proves that applying the libraries
  // asked for a new computation.
  other->needsFullPass = false;

  const int undoCount = rig.core.GetUndoCount();
  const std::string before = rtest::Dump(rig.C());
  // Cancel comes first, while the history and the other wave's record are untouched, so any effect
  // of it would show before OK is tried.
  CScriptedCaptionLibraries cancel(tide::kDialogCancel);
  EXPECT_FALSE(rig.Page().OnApplyCaptionLibraries(cancel));
  EXPECT_EQ(cancel.mode_, 1);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  EXPECT_FALSE(other->questionDiffs.empty());

  CScriptedCaptionLibraries apply(tide::kDialogOk);
  EXPECT_TRUE(rig.Page().OnApplyCaptionLibraries(apply));
  // The two entries are the opening and the closing of the group. Nothing stands between them,
  // which is why the campaign's dump is unchanged.
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 2);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  // The other wave isn't shown, so its entry isn't recomputed now. It is emptied and marked, and a
  // later full pass has to fill it again.
  EXPECT_TRUE(other->questionDiffs.empty());
  EXPECT_TRUE(other->needsFullPass);
  ASSERT_TRUE(rig.core.CanUndo());
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
}

}  // namespace

namespace {

class CScriptedDiffs : public tide::IQuestionDiffsDialog, public tide::IResponseDiffsDialog {
 public:
  void SetDiffs(const tide::DiffMap& given) override { diffs = given; }
  void SetWave(std::int32_t waveID, std::int32_t volumeID) override {
    wave = waveID;
    volume = volumeID;
  }
  void SetItems(nuvra_wave::CQuestion* q, ::CQuestion* s) override {
    question = q;
    sourceQuestion = s;
  }
  void SetItems(nuvra_wave::CModality* r, const CModalite* s) override {
    response = r;
    sourceResponse = s;
  }
  int DoModal() override { return answer; }
  // Builds one slot for each recorded difference, in the order `diffs` is walked, where an empty
  // slot means leave that property alone. With differences for 24 and then 25 and a text for 25
  // only, the result is an empty slot followed by that text.
  bool GetUpdates(std::vector<std::optional<std::string>>& updates) override {
    updates.clear();
    for (const auto& [property, diff] : diffs) {
      // The lookup goes by property alone, so a script can't give one property different texts in
      // two languages.
      auto it = texts.find(property);
      updates.push_back(it == texts.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    return true;
  }

  int answer = tide::kDialogOk;
  std::map<std::int32_t, std::string> texts;  // by property
  tide::DiffMap diffs;
  std::int32_t wave = -1, volume = -1;
  // The item pointers stay null until the page hands items over, so null after a call means that
  // the page turned back before filling the dialog.
  nuvra_wave::CQuestion* question = nullptr;
  ::CQuestion* sourceQuestion = nullptr;
  nuvra_wave::CModality* response = nullptr;
  const CModalite* sourceResponse = nullptr;
};

// A difference carries the language it was found in. The test checks that an edit lands in that
// language only, and that cancelling or taking nothing leaves both campaign and history alone.
TEST(ReconciliationDiffs, TheQuestionDifferencesDialogChangesOnlyWhatItWasGivenInItsLanguage) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
  ASSERT_FALSE(c.Languages.empty());
  const std::int32_t first = c.Languages.front()->LanguageID;
  // The campaign gets a second language, so that a caption written to the wrong one can be
  // noticed.
  rtest::AddCampaignLanguage(c, first + 1, false);
  const std::int32_t second = first + 1;
  // V4 is the volume whose source words AGE's long caption differently, so this pair already has a
  // real difference, property 25.
  rig.Q().GoToCell(recrig::RowOf(rig.Q(), "AGE", "V4"), 4);
  nuvtest::PumpRounds(2);
  // A short caption that differs in the second language.
  rig.Page().GetWaveDiffs()->questionDiffs.emplace(
      tide::QuestionDiffKey{age->QuestionID, 4},
      tide::PropertyDiff{24, std::make_shared<tide::CCaptionDiffInfo>(second)});
  const std::string before = rtest::Dump(c);
  const int undoCount = rig.core.GetUndoCount();
  // A question may have no caption in a language. That case is read as empty text here and again
  // in the comparison after the edit.
  const std::string firstShort = age->FindCaption(first) ? age->FindCaption(first)->ShortCaption : "";

  struct SCase {
    const char* name;
    int answer;
    std::map<std::int32_t, std::string> texts;
    bool ran;
  };
  // The order matters: the two cases that must change nothing come first, since they are compared
  // with the state taken before the loop. Only the last case edits the campaign.
  const std::vector<SCase> cases{
      {"cancelled", tide::kDialogCancel, {{25, "x"}}, false},
      {"nothing taken", tide::kDialogOk, {}, false},
      {"long caption and the second language", tide::kDiffsUpdateAll,
       {{25, "How old are you, last volume?"}, {24, "Age two"}}, true},
  };
  for (const SCase& s : cases) {
    CScriptedDiffs dialog;
    dialog.answer = s.answer;
    dialog.texts = s.texts;
    EXPECT_EQ(rig.Page().OnViewQuestionDifferences(dialog), s.ran) << s.name;
    nuvtest::PumpRounds(2);
    EXPECT_EQ(dialog.question, age) << s.name;
    EXPECT_TRUE(dialog.sourceQuestion) << s.name;
    EXPECT_EQ(dialog.wave, 2) << s.name;
    // Both the long caption's difference found by the page and the short caption's recorded by
    // hand have to reach the dialog.
    EXPECT_TRUE(dialog.diffs.count(25) && dialog.diffs.count(24)) << s.name;
    EXPECT_FALSE(rig.core.IsModal());
    if (!s.ran) {
      EXPECT_EQ(rig.core.GetUndoCount(), undoCount) << s.name;
      EXPECT_EQ(rtest::Dump(c), before) << s.name;
    }
  }
  // Two captions were edited, yet the history grows by a single entry, so one undo takes back
  // both.
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
  ASSERT_TRUE(age->FindCaption(second));
  // Property 24 was recorded for the second language, so its text goes there, and the first
  // language keeps the short caption it had.
  EXPECT_EQ(age->FindCaption(second)->ShortCaption, "Age two");
  EXPECT_EQ(age->FindCaption(first) ? age->FindCaption(first)->ShortCaption : "", firstShort);
  EXPECT_EQ(age->FindCaption(first)->LongCaption, "How old are you, last volume?");
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(2);
  EXPECT_NE(age->FindCaption(first)->LongCaption, "How old are you, last volume?");
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(2);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
}

// The same path for a response. The dialog is refused while nothing is recorded for the row; after
// that an edited caption has to reach the model, the grid and the history.
TEST(ReconciliationDiffs, TheResponseDifferencesDialogChangesTheResponse) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CModality* r1 = c.FindQuestionByShortcut("SEX")->Modalities[0];
  rig.Q().GoToCell(recrig::RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  // The grid row is looked up by the response's key, because a response's place in its question
  // isn't its row number. The -1 stays if the response isn't shown, and the assertion below stops
  // the test.
  int row = -1;
  for (int r = CWaveGridCtrl::kFixedRows; r < rig.R().GetRowCount(); ++r)
    if (rig.Page().ResponseRows().GetKeyOfRow(r) == r1->ModalityID) row = r;
  ASSERT_GT(row, 0);
  rig.R().GoToCell(row, 4);
  const int undoCount = rig.core.GetUndoCount();
  CScriptedDiffs none;
  EXPECT_FALSE(rig.Page().OnViewResponseDifferences(none));  // no difference recorded
  // The page refused before handing over any items, so the dialog was never filled.
  EXPECT_FALSE(none.response);
  // The rig leaves this response without a difference, so one is recorded by hand for property 9,
  // the caption that the dialog then edits.
  rig.Page().GetWaveDiffs()->modalityDiffs.emplace(
      r1->ModalityID, tide::PropertyDiff{9, std::make_shared<tide::CCaptionDiffInfo>(c.CurrentLanguageID)});
  CScriptedDiffs dialog;
  dialog.texts = {{9, "Man"}};
  ASSERT_TRUE(rig.Page().OnViewResponseDifferences(dialog));
  nuvtest::PumpRounds(2);
  EXPECT_EQ(dialog.response, r1);
  EXPECT_TRUE(dialog.sourceResponse);
  EXPECT_EQ(r1->GetShortCaption(c.CurrentLanguageID), "Man");
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
  // The edited caption is shown, and now differs from the source.
  EXPECT_EQ(rig.R().GetItemText(rig.Page().ResponseRows().GetRowOfKey(r1->ModalityID), 4), "Man");
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  ASSERT_TRUE(rig.core.Undo());
  // This is the caption the response had before the edit, as the rig's source questionnaire gives
  // it.
  EXPECT_EQ(r1->GetShortCaption(c.CurrentLanguageID), "SEX-r1");
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  ASSERT_TRUE(rig.core.Redo());
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
}


// The questions grid's texts of both sides and the volume, row by row.
std::vector<std::string> QuestionGridTexts(CWaveGridCtrl& g) {
  std::vector<std::string> rows;
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    rows.push_back(g.GetItemText(row, 4) + "|" + g.GetItemText(row, 10) + "|" + g.GetItemText(row, 13));
  // Sorting takes the grid's own order out of the comparison. Equal rows are kept, so a caller can
  // also count how often a row occurs. A typical entry is "AGE|AGE|V4".
  std::sort(rows.begin(), rows.end());
  return rows;
}

// After the change, its undo and its redo: the rows equal a fresh load.
void ExpectGridOfAFreshLoad(SRecRig& rig, const char* when) {
  // The shared helper's failures don't say which step they belong to; the trace adds "after",
  // "undone" or "redone" to them.
  SCOPED_TRACE(when);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  const auto shown = QuestionGridTexts(rig.Q());
  // The helper above asked for a full pass before its load. This load asks for none and still has
  // to show the same rows.
  rig.Page().LoadWave(2);
  EXPECT_EQ(QuestionGridTexts(rig.Q()), shown) << when;
}

// Choosing a new item in either dialog detaches the source item from its campaign item and gives
// it one of its own. The question half comes first and is undone before the response half starts.
TEST(ReconciliationDiffs, NewQuestionAndNewResponseSplitTheSourceItemIntoANewCampaignItem) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
  rig.Q().GoToCell(recrig::RowOf(rig.Q(), "AGE", "V4"), 4);
  nuvtest::PumpRounds(2);
  rig.Page().GetWaveDiffs()->questionDiffs.emplace(
      tide::QuestionDiffKey{age->QuestionID, 4},
      tide::PropertyDiff{25, std::make_shared<tide::CCaptionDiffInfo>(c.CurrentLanguageID)});
  const std::string before = rtest::Dump(c);
  const std::size_t questions = c.Questions.size();
  const int undoCount = rig.core.GetUndoCount();
  CScriptedDiffs dialog;
  dialog.answer = tide::kDiffsNewItem;
  ASSERT_TRUE(rig.Page().OnViewQuestionDifferences(dialog));
  nuvtest::PumpRounds(3);
  const std::string after = rtest::Dump(c);
  EXPECT_EQ(c.Questions.size(), questions + 1);
  // V4's AGE is now its own campaign question; the old one keeps V2 and V3.
  int ownRows = 0;
  // The whole text has to match, so a count of one shows that V4's AGE appears once and not under
  // both the old and the new question.
  for (const std::string& row : QuestionGridTexts(rig.Q()))
    if (row == "AGE|AGE|V4") ++ownRows;
  EXPECT_EQ(ownRows, 1);

  EXPECT_EQ(recrig::RowOf(rig.Q(), "AGE", "V2") != -1, true);
  nuvra_wave::CVolume* v4 = c.FindVolume(4);
  std::string sourceText;
  // The old question has lost its match in V4, which shows that the match moved and wasn't copied.
  EXPECT_FALSE(v4->GetQuestionSourceIDAt(4, age->QuestionID, sourceText));
  ExpectGridOfAFreshLoad(rig, "after");
  EXPECT_FALSE(rig.core.IsModal());
  // One undo takes the whole group back.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), before);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  ExpectGridOfAFreshLoad(rig, "undone");
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), after);
  ExpectGridOfAFreshLoad(rig, "redone");
  // Back to the campaign as built, so that the response half starts from the original questions.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);

  // A response: SEX-r1 in V2 becomes a new response just after it.
  nuvra_wave::CQuestion* sex = c.FindQuestionByShortcut("SEX");
  nuvra_wave::CModality* r1 = sex->Modalities[0];
  rig.Q().GoToCell(recrig::RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  int row = -1;
  for (int r = CWaveGridCtrl::kFixedRows; r < rig.R().GetRowCount(); ++r)
    if (rig.Page().ResponseRows().GetKeyOfRow(r) == r1->ModalityID) row = r;
  ASSERT_GT(row, 0);
  rig.R().GoToCell(row, 4);
  // Without a recorded difference the page would refuse to open the response dialog, so one is
  // added by hand.
  rig.Page().GetWaveDiffs()->modalityDiffs.emplace(
      r1->ModalityID, tide::PropertyDiff{9, std::make_shared<tide::CCaptionDiffInfo>(c.CurrentLanguageID)});
  const std::string beforeResponse = rtest::Dump(c);
  const std::size_t responses = sex->Modalities.size();
  CScriptedDiffs split;
  split.answer = tide::kDiffsNewItem;
  ASSERT_TRUE(rig.Page().OnViewResponseDifferences(split));
  nuvtest::PumpRounds(3);
  const std::string afterResponse = rtest::Dump(c);
  // An assertion rather than an expectation, because the checks below index the third response.
  // SEX starts with two, so the split must give three.
  ASSERT_EQ(sex->Modalities.size(), responses + 1);
  // The new response comes right after the one it leaves.
  nuvra_wave::CModality* created = sex->Modalities[1];
  EXPECT_EQ(sex->Modalities[0], r1);
  // Position and ID are independent: the new response stands second, between r1 and the former
  // second response, and still has a higher ID than the latter.
  EXPECT_GT(created->ModalityID, sex->Modalities[2]->ModalityID);
  // V2's match has moved from r1 to the new response; a match left on both would count the source
  // item twice.
  EXPECT_TRUE(c.FindVolume(2)->FindModalityMatchingAt(created->ModalityID, 2));
  EXPECT_FALSE(c.FindVolume(2)->FindModalityMatchingAt(r1->ModalityID, 2));
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), beforeResponse);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), afterResponse);
}

}  // namespace

namespace {

// The question differences dialog as a user meets it: the row's cell menu
// offers View Question Differences where the pair differs; the dialog lists
// the difference, a value typed in marks it changed, OK changes the campaign
// question in one undo step. Its picture goes to the README.
TEST(ReconciliationDiffs, TheQuestionDifferencesDialogChangesTheCampaignQuestion) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
  ASSERT_TRUE(age);
  const std::int32_t decimals = age->Decimals;
  // The field is set directly and not by a command, so the change leaves no entry in the history
  // and has no undo of its own.
  age->Decimals = decimals + 7;  // the campaign side no longer agrees with its sources
  rig.ShowReconciliation(2);
  // Loads the wave again so that the grid and its differences are taken from the changed field.
  rig.Page().LoadWave(2);
  const int row = recrig::RowOf(rig.Q(), "AGE", "V4");
  ASSERT_GE(row, CWaveGridCtrl::kFixedRows);
  rig.Q().GoToCell(row, 4);
  nuvtest::PumpRounds(2);
  // Taken after the decimals were altered, so the undo at the end must bring back the altered
  // value and not the original one.
  const std::string before = rtest::Dump(c);
  const int undoCount = rig.core.GetUndoCount();
  std::vector<std::string> names;
  std::string statusAfterTyping, source;
  // The answer is queued before the menu command, because that command doesn't return until the
  // dialog has closed.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        // Casting to a reference throws if another dialog opened, so the steps below can't run on
        // the wrong one.
        auto& dialog = dynamic_cast<tide::CQuestionDiffsDlg&>(user.Dialog());
        for (int r = 0; r < dialog.GetRowCount(); ++r) names.push_back(dialog.GetRowName(r));
        // The row is found by its property, 12 for the decimals, so the test doesn't depend on the
        // order in which the dialog lists its differences.
        int decimalsRow = -1;
        for (int r = 0; r < dialog.GetRowCount(); ++r)
          if (dialog.GetRowProperty(r) == 12) decimalsRow = r;
        ASSERT_GE(decimalsRow, 0);
        dialog.SelectRow(decimalsRow);
        source = dialog.GetDlgItemText(tide::CDiffsDlgBase::IDC_SOURCE);
        wxTextCtrl* edit = dialog.CampaignEditor()->GetEdit();
        ASSERT_TRUE(edit);
        ASSERT_TRUE(user.Click(*edit));
        edit->SelectAll();
        // The "x-" has to be dropped by the field. If the source has 0 decimals, typing "0x-"
        // leaves "0", which is the value the question must end up with.
        user.Type(std::to_string(decimals) + "x-");  // digits only
        // Typing arrives as events, so the status changes only after some of them have been
        // handled; reading it at once could be too early.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.GetRowStatus(decimalsRow) == "Changed"; }));
        statusAfterTyping = dialog.GetRowStatus(decimalsRow);
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-question-differences-dialog");
        ASSERT_TRUE(user.Click(tide::CDiffsDlgBase::IDC_OK));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CQuestionDiffsDlg::IDD);
  ASSERT_TRUE(recrig::ChooseFromCell(rig.Q(), row, 4, tide::ID_VIEW_QUESTION_DIFFERENCES));
  EXPECT_NE(std::find(names.begin(), names.end(), "Decimals"), names.end());
  EXPECT_EQ(statusAfterTyping, "Changed");
  EXPECT_EQ(source, std::to_string(decimals));
  // The question is back at its sources' value, seven less than the number it held when the dialog
  // opened.
  EXPECT_EQ(age->Decimals, decimals);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
  EXPECT_FALSE(rig.core.IsModal());
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), before);
}

}  // namespace

namespace {

// Clicks a point of a window's client area with the real pointer.
void ClickAt(wxWindow& window, const wxPoint& client) {
  // The simulator works in screen coordinates, so the client point is converted first. The pause
  // between move and click lets the window handle the motion before the button goes down.
  wxUIActionSimulator pointer;
  pointer.MouseMove(window.ClientToScreen(client));
  nuvtest::PumpRounds(3);
  pointer.MouseClick();
  nuvtest::PumpRounds(5);
}

// Fix All from the page's command: the dialog's lists, its Update state
// as ticks change, two runs reported one below the other, the saved
// report, and one undo taking back every run.
TEST(FixAllDlg, UpdatesTheTickedPartsReportsEachRunAndUndoesAsOneGroup) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CQuestion* age = rig.C().FindQuestionByShortcut("AGE");
  ASSERT_TRUE(age);
  // EXTRA's decimals differ from its source too: a second part for a second run.
  rig.C().FindQuestionByShortcut("EXTRA")->Decimals += 7;
  // The decimals were changed without a command, so the page has to be told to compute its
  // differences again.
  rig.Right().RefreshDifferences();
  nuvtest::PumpRounds(2);
  const tide::CampaignDiffsWaveEntry* entry = rig.Page().GetWaveDiffs();
  ASSERT_TRUE(entry && entry->questionDiffs.count({age->QuestionID, 4}));
  ASSERT_TRUE(rig.ToolShows(tide::ID_FIX_ALL_DIFFERENCES));
  const std::string before = rtest::Dump(rig.C());
  const int undoCount = rig.core.GetUndoCount();
  nuvtest::CTempFolder folder;
  const std::string saved = folder.File("fix all.html");
  std::string page, savedPage, opened;
  ::setenv("XDG_CACHE_HOME", folder.File("cache").c_str(), 1);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<tide::CFixAllDlg&>(user.Dialog());
        platform::ui::CCheckListCtrl& questions = *dialog.QuestionList();
        platform::ui::CCheckListCtrl& responses = *dialog.ResponseList();
        // The list has one row for each kind of property, also for those with a count of 0, so its
        // length doesn't depend on how many differences there are.
        ASSERT_EQ(questions.GetRowCount(), 20);
        ASSERT_EQ(responses.GetRowCount(), 6);
        // Largest count first, every row ticked.
        for (long row = 0; row + 1 < questions.GetRowCount(); ++row)
          EXPECT_GE(std::stoi(questions.GetItemText(row, 2).ToStdString()),
                    std::stoi(questions.GetItemText(row + 1, 2).ToStdString()));
        // Finds the two parts with work to do. Long captions are known by name; the other row with
        // a count other than 0 must be EXTRA's decimals, the only other difference made above.
        long longCaptions = -1, decimals = -1;
        for (long row = 0; row < questions.GetRowCount(); ++row) {
          if (questions.GetItemText(row, 1) == "Long captions") longCaptions = row;
          else if (questions.GetItemText(row, 2) != "0") decimals = row;
        }
        ASSERT_GE(longCaptions, 0);
        ASSERT_GE(decimals, 0) << "EXTRA's decimals are counted";
        // Both parts have to lie in rows 0 and 1, in either order, since the list is sorted by
        // count.
        EXPECT_LT(std::max(longCaptions, decimals), 2) << "the two parts with a count come first";
        EXPECT_TRUE(questions.IsChecked(0) && responses.IsChecked(0));
        EXPECT_TRUE(dialog.GetDlgItem(tide::CFixAllDlg::IDC_UPDATE)->IsEnabled());
        // Every box cleared through the headers: nothing left to update.
        for (platform::ui::CCheckListCtrl* list : {&questions, &responses}) {
          // The header has no rectangle to ask for, so the point is derived from the first row's
          // box: the same middle across, and half its top edge down. A box starting at y 24 gives
          // y 12, inside the header.
          const wxRect box = list->GetCheckRect(0);
          ClickAt(*list, wxPoint(box.x + box.width / 2, box.y / 2));
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return !list->IsChecked(0); })) << "the header box";
        }
        EXPECT_FALSE(dialog.GetDlgItem(tide::CFixAllDlg::IDC_UPDATE)->IsEnabled());
        // The long captions alone ticked again.
        auto tick = [&](long row) {
          // A click toggles the box, so this works only on a row that is unticked, as all are
          // after the header clicks.
          const wxRect box = questions.GetCheckRect(row);
          ClickAt(questions, box.GetPosition() + wxPoint(box.width / 2, box.height / 2));
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return questions.IsChecked(row); }));
        };
        tick(longCaptions);
        ASSERT_TRUE(nuvtest::PumpUntil(
            [&] { return dialog.GetDlgItem(tide::CFixAllDlg::IDC_UPDATE)->IsEnabled(); }));
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_UPDATE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !dialog.GetReportPage().empty(); }));
        EXPECT_EQ(questions.GetItemText(longCaptions, 2), "0") << "the count follows the update";
        // A finished run switches Update off until another box is ticked.
        EXPECT_FALSE(dialog.GetDlgItem(tide::CFixAllDlg::IDC_UPDATE)->IsEnabled());
        // The report after the first run is kept as a marker: the second run is known to be done
        // once the page no longer equals it.
        const std::string firstRun = dialog.GetReportPage();
        // A second run from the decimals: its section comes below.
        tick(decimals);
        ASSERT_TRUE(nuvtest::PumpUntil(
            [&] { return dialog.GetDlgItem(tide::CFixAllDlg::IDC_UPDATE)->IsEnabled(); }));
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_UPDATE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.GetReportPage() != firstRun; }));
        page = dialog.GetReportPage();
        nuvtest::PumpRounds(20);
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-fix-all-dialog");
        // Queued before the click, because Save asks for a file name and takes this answer.
        nuvtest::Prompter().AnswerFile({saved});
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_SAVE));
        // Replaces the step that opens the browser, so none is started. The path is kept for the
        // check below, and true reports success.
        dialog.openFile = [&](std::string&, const std::string& path) {
          opened = path;
          return true;
        };
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_OPEN_IN_BROWSER));
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_CLOSE));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CFixAllDlg::IDD);
  // The reconciliation toolbar's button, clicked.
  wxAuiToolBar* bar = rig.frame->GetToolBar(283);
  ASSERT_TRUE(bar);
  wxAuiToolBarItem* tool = bar->FindTool(platform::ui::WxId(tide::ID_FIX_ALL_DIFFERENCES));
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->GetShortHelp(), "Update all campaign questions");
  // The tool's enabled state follows the page with a delay, and a click on a tool that is still
  // greyed would open nothing.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return bar->GetToolEnabled(tool->GetId()); }));
  const wxRect rect = bar->GetToolRect(tool->GetId());
  ClickAt(*bar, rect.GetPosition() + rect.GetSize() / 2);
  // The queue is empty once the dialog has taken its answer, so a command that opened no dialog
  // fails here.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(age->GetLongCaption(1033), "How old are you, last volume?");
  // The report is HTML, so the quotation marks around the wave's name appear as entities.
  EXPECT_NE(page.find("Updating differences for wave &quot;Spring&quot;"), std::string::npos);
  const std::size_t first = page.find("Updating question Long captions");
  ASSERT_NE(first, std::string::npos) << page;
  EXPECT_NE(page.find("Long captions for language"), std::string::npos);
  EXPECT_NE(page.find("<td>How old are you, last volume?</td>"), std::string::npos);
  EXPECT_GT(page.find("<h2>", page.find("<h2>") + 1), first) << "two runs, the second below";
  ASSERT_TRUE(platform::files::ReadFile(saved, savedPage));
  EXPECT_EQ(savedPage, page);
  // Opening in the browser writes a copy of its own, named after the campaign and numbered, apart
  // from the file chosen in Save. Both must hold the same page.
  EXPECT_EQ(opened, tide::ReportPagesFolder() + "Campaign 'Coffee campaign' Fix All Report - 1.htm");
  ASSERT_TRUE(platform::files::ReadFile(opened, savedPage));
  EXPECT_EQ(savedPage, page);
  ::unsetenv("XDG_CACHE_HOME");
  EXPECT_GT(rig.core.GetUndoCount(), undoCount);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  // Both runs of Update belong to the group the page opened, so one undo removes them together
  // with its opening and closing.
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
}

// Copy and Select All reach the grid holding the focus only.
TEST(ReconciliationEdit, CopyAndSelectAllActOnTheFocusedGridOnly) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  CWaveGridCtrl& grid = rig.Q();
  // Sends the key with Ctrl held. The helper also moves the pointer over the window and gives it
  // the focus, so the window passed in decides which grid the command may reach.
  auto press = [](wxWindow& window, int key) { recrig::PressKey(window, key, wxMOD_CONTROL); };
  grid.GoToCell(CWaveGridCtrl::kFixedRows, 4);
  // The focus on the campaign tree: neither grid has it, Ctrl+A leaves them.
  press(rig.Tree().Tree(), 'A');
  // The last cell serves as the probe: the focus stands on the first row, so this cell can be
  // selected only if Select All reached the grid.
  EXPECT_FALSE(grid.IsInSelection(grid.GetRowCount() - 1, grid.GetNumberCols() - 1));
  EXPECT_FALSE(rig.R().IsSelection() && rig.R().IsInSelection(rig.R().GetRowCount() - 1, 4));
  press(*grid.GetGridWindow(), 'A');
  EXPECT_TRUE(grid.IsInSelection(grid.GetRowCount() - 1, grid.GetNumberCols() - 1));
  // Emptied first, so that any text found afterwards comes from this copy and not from what the
  // clipboard held before.
  if (wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  press(*grid.GetGridWindow(), 'C');
  std::string copied;
  if (wxTheClipboard->Open()) {
    wxTextDataObject text;
    if (wxTheClipboard->GetData(text)) copied = text.GetText().utf8_string();
    wxTheClipboard->Close();
  }
  EXPECT_NE(copied.find("AGE"), std::string::npos) << copied;
  // A tab separates cells of one row, so finding one shows that more than a single cell was
  // copied.
  EXPECT_NE(copied.find('\t'), std::string::npos);
}

}  // namespace

namespace {

// Only the response parts ticked: a response brought back to its source's
// caption while the question's own differing part stays; and a dialog
// given no differences still runs Update into a section of empty tables.
TEST(FixAllDlg, ResponsePartsAloneAndAnUpdateWithNothingToDo) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CQuestion* sex = c.FindQuestionByShortcut("SEX");
  nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
  ASSERT_TRUE(sex && age);
  nuvra_wave::CModality* male = sex->Modalities[0];
  // Only the campaign's side changes: the response now says "Male?" while its sources still say
  // "SEX-r1", which gives the response part one difference to correct.
  ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdChangeModalityShortCaption>(
      &c, male, tide::kModalityShortCaptionCode, tide::CCaptionValue("Male?", c.CurrentLanguageID))));
  // Response captions compared, as the Options sheet's response page sets them.
  for (tide::CModalityDiffsOptions* options :
       {&rig.core.Settings().globalModalityDiffs, &rig.core.Settings().localModalityDiffs})
    options->SetPropertyEnabled(tide::kModalityShortCaptionCode, 1);
  // Shown only after the caption and the options are set, so the differences are computed with
  // both in place.
  rig.ShowReconciliation(2);
  const std::string ageLong = age->GetLongCaption(c.CurrentLanguageID);
  std::string page;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<tide::CFixAllDlg&>(user.Dialog());
        platform::ui::CCheckListCtrl& questions = *dialog.QuestionList();
        const wxRect box = questions.GetCheckRect(0);
        // The header box clears all question parts in one click. The response parts stay ticked,
        // which is why Update has to remain enabled.
        ClickAt(questions, wxPoint(box.x + box.width / 2, box.y / 2));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !questions.IsChecked(0); }));
        ASSERT_TRUE(nuvtest::PumpUntil(
            [&] { return dialog.GetDlgItem(tide::CFixAllDlg::IDC_UPDATE)->IsEnabled(); }));
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_UPDATE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !dialog.GetReportPage().empty(); }));
        page = dialog.GetReportPage();
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_CLOSE));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CFixAllDlg::IDD);
  ASSERT_TRUE(rig.ClickTool(tide::ID_FIX_ALL_DIFFERENCES));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(male->GetShortCaption(c.CurrentLanguageID), "SEX-r1");
  EXPECT_EQ(age->GetLongCaption(c.CurrentLanguageID), ageLong) << "no question part was ticked";
  EXPECT_EQ(page.find("Updating question"), std::string::npos);
  EXPECT_NE(page.find("Updating response Short captions"), std::string::npos) << page;
  // Each table row of the report gives the old caption first and then the new one.
  EXPECT_NE(page.find("<td>Male?</td><td>SEX-r1</td>"), std::string::npos) << page;

  // Nothing recorded: Update is on at the start and reports empty tables.
  tide::CFixAllDlg empty(nullptr, rig.core, rig.Page().MakeDiffsContext());
  // The dialog gets an entry without any differences for wave 2, although the page itself still
  // has some recorded.
  empty.SetWaveDiffs(2, tide::CampaignDiffsWaveEntry{});
  const int undoCount = rig.core.GetUndoCount();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_TRUE(empty.GetDlgItem(tide::CFixAllDlg::IDC_UPDATE)->IsEnabled());
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_UPDATE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !empty.GetReportPage().empty(); }));
        EXPECT_FALSE(empty.GetDlgItem(tide::CFixAllDlg::IDC_UPDATE)->IsEnabled());
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_CLOSE));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CFixAllDlg::IDD);
  EXPECT_EQ(empty.DoModal(nuvra_wave::SGuid{}), tide::kDialogOk);
  // The dialog is run directly and not through the page, so no group is opened or closed around
  // it, and an update that finds nothing adds no entry.
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  const std::string& report = empty.GetReportPage();
  // A volume gets its heading even when nothing in it was changed; only the table cells are
  // absent.
  EXPECT_NE(report.find("<h3 class=\"volume\">Volume &quot;V4&quot;</h3>"), std::string::npos) << report;
  EXPECT_EQ(report.find("<td>"), std::string::npos) << "no row in any table";
  EXPECT_NE(report.find("<ul></ul>"), std::string::npos);
  // Escape ends it with Cancel.
  tide::CFixAllDlg escaped(nullptr, rig.core, rig.Page().MakeDiffsContext());
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CFixAllDlg::IDD);
  // Closing by the button answers OK even after an update that did nothing; leaving with Escape
  // answers Cancel.
  EXPECT_EQ(escaped.DoModal(nuvra_wave::SGuid{}), tide::kDialogCancel);
}

}  // namespace

namespace {

// Apply Caption Libraries from the frame opens the real libraries dialog
// in its apply mode: Cancel runs nothing, Apply one undoable group.
TEST(ApplyCaptionLibraries, TheFramesCommandRunsThroughTheLibrariesDialog) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  ASSERT_FALSE(rig.ToolShows(tide::ID_APPLY_CAPTION_LIBRARIES)) << "the page is not shown";
  rig.ShowReconciliation(2);
  ASSERT_TRUE(rig.ToolShows(tide::ID_APPLY_CAPTION_LIBRARIES));
  const std::string before = rtest::Dump(rig.C());
  const int undoCount = rig.core.GetUndoCount();
  // Cancel goes first and must leave the count as it was, so the same starting count serves for
  // both rounds.
  for (int button : {IDCANCEL, IDOK}) {
    std::string okText;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          // Read before the click, since the button is gone once the dialog has closed. The
          // dialog's OK button carries a different text in this mode.
          okText = user.Dialog().GetDlgItemText(IDOK);
          ASSERT_TRUE(user.Click(button));
          EXPECT_TRUE(user.WaitClosed());
        },
        tide::CCaptionLibraryDlg::IDD);
    ASSERT_TRUE(rig.ClickTool(tide::ID_APPLY_CAPTION_LIBRARIES));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(okText, "Apply");
    // OK adds two entries, the opening and the closing of a group. The test sets up no library, so
    // the campaign itself stays the same.
    EXPECT_EQ(rig.core.GetUndoCount(), undoCount + (button == IDOK ? 2 : 0)) << button;
    EXPECT_EQ(rtest::Dump(rig.C()), before);
  }
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  // A single undo removes the whole empty group, both of its entries at once.
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
}

}  // namespace
