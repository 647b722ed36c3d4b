// The campaign tree and the reconciliation page as a user meets them: a
// campaign of one wave and three volumes, reconciled and then edited by
// commands (a matching broken, a response deleted, one merged, a caption
// that differs), opened in the tree, "Show Reconciliation", the rows
// against a fresh walk of the model and a table of looks, the display
// commands, the splitter and the layout, the page's matching commands with
// undo and redo.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <tuple>

#include "campaign/dialogs/CaptionLibraryDlg.h"
#include "campaign/dialogs/ReReconciliationOptionsDlg.h"
#include "campaign/dialogs/ReportDlg.h"
#include "campaign/commands/MetaCmd.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/LeftView.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/OverviewBar.h"
#include "campaign/shell/ReconciliationPageCommands.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/RightView.h"
#include "campaign/shell/SplitterBar.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "campaign/shell/tests/PointerDrag.h"
#include "campaign/shell/tests/RecPageRig.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using tide::CWaveGridCtrl;

using recrig::RowOf;
using recrig::SRecRig;

// One questions-grid row as the page shows it.
struct SShownRow {
  std::string campaign, source, volume;
  int campaignImage, sourceImage;
  tide::Colour campaignText, sourceText;
  bool bold;
  unsigned indicator;
  auto operator<=>(const SShownRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SShownRow& r) {
  return out << r.campaign << "|" << r.source << "|" << r.volume << "|" << r.campaignImage << ","
             << r.sourceImage << "|" << std::hex << r.campaignText << "," << r.sourceText
             << std::dec << "|" << r.bold << "|" << r.indicator;
}

// Sorted unless asked in grid order: a patched page keeps a split row beside
// its partner, where a load puts it among the left-overs.
std::vector<SShownRow> ShownQuestionRows(tide::CRightReconciliationPage& page, bool sorted = true) {
  std::vector<SShownRow> rows;
  CWaveGridCtrl& g = page.QuestionGrid();
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    rows.push_back(
        {g.GetItemText(row, 4), g.GetItemText(row, 10), g.GetItemText(row, 13),
         g.GetItemImage(row, 1), g.GetItemImage(row, 7), g.GetItemFgColour(row, 3),
         g.GetItemFgColour(row, 9),
         g.IsItemBold(row, 3) && g.IsItemBold(row, 9) && g.GetItemBkColour(row, 5) == tide::kYellow,
         page.QuestionOverview().GetIndicatorKind(row - CWaveGridCtrl::kFixedRows)});
  if (sorted) std::sort(rows.begin(), rows.end());
  return rows;
}

// The rows a fresh walk of the model gives: key, volume, source ID.
std::vector<std::tuple<long, std::int32_t, std::string>> ModelRows(const nuvra_wave::CCampaign& c,
                                                                   std::int32_t waveID) {
  std::vector<std::tuple<long, std::int32_t, std::string>> rows;
  const nuvra_wave::CWave& wave = *c.FindWave(waveID);
  for (const auto& q : c.Questions) {
    if (q->QuestionID == 1 || c.IsWaveBefore(q->DeletionWaveID, waveID) ||
        c.IsVolumeBefore(wave.Volumes.back()->VolumeID, q->AppearanceVolumeID))
      continue;
    bool any = false;
    for (const auto& v : wave.Volumes)
      if (const auto* m = v->FindQuestionMatchingAt(q->QuestionID, v->VolumeID)) {
        rows.emplace_back(q->QuestionID, v->VolumeID, m->SourceID);
        any = true;
      }
    if (!any) rows.emplace_back(q->QuestionID, -1, "");
  }
  std::sort(rows.begin(), rows.end());
  for (const auto& v : wave.Volumes) {
    std::multimap<std::int32_t, std::string> matched;
    v->GetQuestionSourceIDs(v->VolumeID, matched);
    std::set<std::string> ids;
    for (const auto& [question, source] : matched) ids.insert(source);
    for (int i = 0; i < v->SourceQuestionnaire->GetNbreQuestion(); ++i) {
      const std::string id =
          std::to_string(v->SourceQuestionnaire->GetAdrQuestion(i)->GetCodeQuestion());
      if (!ids.count(id)) rows.emplace_back(0, v->VolumeID, id);
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::tuple<long, std::int32_t, std::string>> PageRows(
    tide::CRightReconciliationPage& page) {
  std::vector<std::tuple<long, std::int32_t, std::string>> rows;
  CWaveGridCtrl& g = page.QuestionGrid();
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row) {
    long key = page.QuestionRows().GetKeyOfRow(row);
    const std::string source = page.SourceQuestionRows().GetKeyOfRow(row);
    rows.emplace_back(key > 0 ? key : 0, static_cast<std::int32_t>(g.GetItemData(row, 9)),
                      source == tide::kInvalidSourceKey ? "" : source);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

constexpr tide::Colour D = tide::kDefaultColour;

TEST(ReconciliationPage, TheTreeShowsTheCampaignAndShowReconciliationFillsTheRows) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  wxTreeCtrl& tree = rig.Tree().Tree();
  EXPECT_EQ(tree.GetItemText(tree.GetRootItem()).utf8_string(), "Coffee campaign");
  const wxTreeItemId wave = rig.WaveItem(2);
  EXPECT_EQ(tree.GetItemText(wave).utf8_string(), "Spring");
  EXPECT_EQ(tree.GetChildrenCount(wave, false), 3u);
  EXPECT_EQ(tree.GetItemTextColour(wave), *wxBLACK);  // every volume reconciled

  rig.ShowReconciliation(2);
  EXPECT_EQ(rig.Right().GetPageShown(), 1);
  EXPECT_TRUE(rig.Page().IsShown());
  EXPECT_EQ(PageRows(rig.Page()), ModelRows(rig.C(), 2));

  // AGE in the three volumes with its differences (a deleted response
  // changes its response count, its caption differs in the last); SEX still
  // matched in the first volume only; EXTRA new; SOLO in no volume; SEX's
  // source questions left over in the other two.
  const tide::Colour G = tide::kGreen, Red = tide::kRed;
  const SShownRow expected[] = {
      {"AGE", "AGE", "V2", 1, 1, D, D, true, 1},
      {"AGE", "AGE", "V3", 1, 1, D, D, true, 1},
      {"AGE", "AGE", "V4", 1, 1, D, D, true, 1},
      {"SEX", "SEX", "V2", 1, 1, D, D, false, 0},
      {"EXTRA", "EXTRA", "V4", 2, 1, D, G, false, 0},
      {"SOLO", "Not matched", "Not matched", 1, 0, D, Red, false, 2},
      {"Not matched", "SEX", "V3", 0, 1, Red, D, false, 2},
      {"Not matched", "SEX", "V4", 0, 1, Red, D, false, 2},
  };
  const auto shown = ShownQuestionRows(rig.Page(), false);
  ASSERT_EQ(shown.size(), std::size(expected));
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << "row " << i;
  // Kind icons: closed questions on both sides; none on the missing side.
  EXPECT_EQ(rig.Q().GetItemImage(2, 2), 13);
  EXPECT_EQ(rig.Q().GetItemImage(2, 8), 13);
  EXPECT_EQ(rig.Q().GetItemImage(RowOf(rig.Q(), "SOLO", "Not matched"), 8), 36);
  EXPECT_EQ(rig.Q().GetItemText(2, 0), "1");
  EXPECT_EQ(rig.Q().GetItemText(0, 1), "Campaign Questions");
  EXPECT_EQ(rig.Q().GetItemText(1, 13), "Volume");
  EXPECT_EQ(rig.Q().GetItemData(2, 9), 2);
  EXPECT_EQ(rig.Q().GetItemData(RowOf(rig.Q(), "SOLO", "Not matched"), 9), -1);
  EXPECT_EQ(rig.Page().QuestionOverview().GetIndicatorCount(), 8);

  // The first row is focused and lists its responses.
  EXPECT_EQ(rig.Q().GetFocusRow(), 2);
  EXPECT_EQ(rig.Page().GetCurrentQuestionID(), rig.C().FindQuestionByShortcut("AGE")->QuestionID);
  EXPECT_EQ(rig.R().GetRowCount(), 5);

  // The last volume's row: the deleted response, the normal one, the merged one.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V4"), 4);
  nuvtest::PumpRounds(2);
  CWaveGridCtrl& r = rig.R();
  ASSERT_EQ(r.GetRowCount(), 5);
  EXPECT_EQ(r.GetItemImage(2, 1), 4);
  EXPECT_EQ(r.GetItemFgColour(2, 4), tide::kGrey);
  EXPECT_EQ(r.GetItemImage(3, 1), 1);
  EXPECT_EQ(r.GetItemImage(4, 1), 5);
  EXPECT_EQ(r.GetItemFgColour(4, 4), tide::kGrey);
  EXPECT_EQ(r.GetItemText(4, 4), "AGE-r3 (merged to \"AGE-r2\")");
  EXPECT_EQ(r.GetItemText(3, 3), "2");  // the response's own entry code
  EXPECT_EQ(r.GetItemText(3, 8), "AGE-r2");
  EXPECT_EQ(r.GetItemText(3, 9), "V4");
  EXPECT_EQ(r.GetItemData(3, 6), 4);
  EXPECT_EQ(rig.Page().ResponseOverview().GetIndicatorCount(), 3);

  // A left-over source question: no campaign response, its source responses.
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V3"), 4);
  nuvtest::PumpRounds(2);
  ASSERT_EQ(r.GetRowCount(), 4);
  EXPECT_EQ(r.GetItemText(2, 2), "Not matched");
  EXPECT_EQ(r.GetItemImage(2, 1), 0);
  EXPECT_EQ(r.GetItemText(2, 8), "SEX-r1");
  EXPECT_LT(rig.Page().ResponseRows().GetKeyOfRow(2), 0);  // a placeholder
  EXPECT_EQ(rig.Page().GetCurrentQuestionID(), -1);
  // Back on AGE for the picture.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V4"), 4);
  nuvtest::KeepPicture(*rig.frame, "tide-reconciliation-page");
}

TEST(ReconciliationPage, TheTreeFollowsTheCampaignsWavesAndTheirReconciliation) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  wxTreeCtrl& tree = rig.Tree().Tree();
  // A campaign without waves: the root alone, with the default name.
  EXPECT_EQ(tree.GetCount(), 1u);
  EXPECT_EQ(tree.GetItemText(tree.GetRootItem()).utf8_string(), "Unnamed campaign");
  // A wave without volume is orange and offers no reconciliation.
  auto wave = std::make_unique<nuvra_wave::CWave>();
  wave->WaveID = 5;
  wave->WaveOrder = 1;
  rig.C().AddWave(std::move(wave));
  rig.Tree().RebuildTree();
  wxTreeItemId item = rig.WaveItem(5);
  EXPECT_EQ(tree.GetItemText(item).utf8_string(), "Unnamed wave");
  EXPECT_EQ(tree.GetItemTextColour(item), wxColour(255, 142, 22));
  wxMenu menu;
  ASSERT_TRUE(rig.Tree().BuildContextMenu(item, menu));
  EXPECT_FALSE(menu.FindItem(platform::ui::WxId(tide::ID_SHOW_RECONCILIATION))->IsEnabled());
  EXPECT_FALSE(menu.FindItem(platform::ui::WxId(tide::ID_SHOW_RECONCILIATION_SUMMARY))->IsEnabled());
  // Remove Wave is always offered; Reconcile Questions waits for a volume.
  EXPECT_TRUE(menu.FindItem(platform::ui::WxId(tide::ID_REMOVE_WAVE))->IsEnabled());
  EXPECT_FALSE(menu.FindItem(platform::ui::WxId(32793))->IsEnabled());
  // An unreconciled volume keeps it orange; reconciled, it turns black.
  nuvra_wave::CVolume& volume = rtest::AddVolume(rig.C(), 5, 7, 7, {1}, {1});
  volume.Name = "Paris";
  rig.Tree().RebuildTree();
  EXPECT_EQ(tree.GetItemTextColour(rig.WaveItem(5)), wxColour(255, 142, 22));
  volume.Status = 2;
  rig.Tree().RepaintTree();
  EXPECT_EQ(tree.GetItemTextColour(rig.WaveItem(5)), *wxBLACK);
  // Rebuilding keeps an expanded wave expanded.
  tree.Expand(rig.WaveItem(5));
  rig.Tree().RebuildTree();
  EXPECT_TRUE(tree.IsExpanded(rig.WaveItem(5)));
  // Selections: a volume gives its wave; a loud selection moves the pane, a quiet one not.
  rig.Tree().SelectVolume(7, false);
  EXPECT_EQ(rig.Tree().GetSelectedVolumeID(), 7);
  EXPECT_EQ(rig.Tree().GetSelectedWaveID(), 5);
  EXPECT_EQ(rig.Right().GetTreePage()->GetShownVolumeID(), 7);
  rig.Tree().SelectCampaign(true);
  EXPECT_EQ(rig.Tree().GetSelectedWaveID(), -1);
  EXPECT_EQ(rig.Right().GetTreePage()->GetShownVolumeID(), 7);  // quiet: the pane stays
  rig.Tree().SelectWave(99, false);                             // no such wave: nothing
  EXPECT_EQ(rig.Tree().GetSelectedWaveID(), -1);
  EXPECT_FALSE(rig.Tree().IsLastVolumeOfWave(nullptr));
  EXPECT_TRUE(rig.Tree().IsLastVolumeOfWave(&volume));
}

TEST(ReconciliationPage, DisplayCommandsSplitterResizeAndTheProfileLayout) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  tide::CRightReconciliationPage& page = rig.Page();
  // The volume column is hidden by default; the command shows it.
  EXPECT_EQ(rig.Q().GetColSize(13), 0);
  // Each from the popup a right click on a header cell of its grid opens.
  ASSERT_TRUE(recrig::ChooseFromCell(rig.Q(), 0, 4, tide::ID_VIEW_QUESTION_VOLUMES));
  EXPECT_GT(rig.Q().GetColSize(13), 0);
  EXPECT_TRUE(page.IsDisplayOptionOn(tide::ID_VIEW_QUESTION_VOLUMES));
  bool ticked = false;
  for (const nuvtest::SShownItem& item :
       nuvtest::CMenuUser().ReadPopup(*rig.Q().GetGridWindow(), recrig::CellPoint(rig.Q(), 0, 4)))
    if (item.id == tide::ID_VIEW_QUESTION_VOLUMES) ticked = item.checked;
  EXPECT_TRUE(ticked) << "the popup shows the volumes ticked";
  ASSERT_TRUE(recrig::ChooseFromCell(rig.Q(), 0, 4, tide::ID_VIEW_QUESTION_CODES));
  EXPECT_EQ(rig.Q().GetColSize(3), 0);
  EXPECT_EQ(rig.Q().GetColSize(9), 0);
  ASSERT_TRUE(recrig::ChooseFromCell(rig.R(), 0, 4, tide::ID_VIEW_ENTRY_CODES));
  EXPECT_EQ(rig.R().GetColSize(3), 0);
  EXPECT_FALSE(page.RunDisplayCommand(12345));

  // The splitter moves the boundary; the share follows it.
  const int before = rig.Q().GetSize().y;
  page.Splitter().MoveTo(before - 100);
  nuvtest::PumpRounds(2);
  EXPECT_EQ(rig.Q().GetSize().y, before - 100);
  EXPECT_EQ(rig.Page().ResponseGrid().GetPosition().y,
            before - 100 + tide::CSplitterBar::Thickness());
  const float share = page.GetQuestionGridShare();
  EXPECT_GT(share, 0.f);
  EXPECT_LT(share, 1.f);
  // A resize keeps the share and the bars beside their grids.
  rig.frame->SetSize(1000, 700);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(page.QuestionOverview().GetSize().y, rig.Q().GetSize().y);
  EXPECT_EQ(rig.Q().GetPosition().x, 21);
  EXPECT_NEAR(page.GetQuestionGridShare(), share, 0.01);
  // Every column width stays at or above 0 in a very narrow pane.
  rig.frame->GetOuterSplitter()->SetSashPosition(rig.frame->GetClientSize().x - 30);
  nuvtest::PumpRounds(5);
  for (int column = 0; column < rig.Q().GetNumberCols(); ++column)
    EXPECT_GE(rig.Q().GetColSize(column), 0);
  // The pane writes its questions grid's height.
  rig.Right().SaveLayout();
  EXPECT_EQ(platform::profile::GetProfileInt("Layout", "QuestionsGridHeight", -1),
            page.GetQuestionGridHeight());
}

TEST(ReconciliationPage, AnUnreadableSourceIsAMessageThroughThePrompter) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  nuvra_wave::CVolume& volume = rtest::AddVolume(rig.C(), 1, 1, 1, {1}, {1});
  volume.Status = 2;
  volume.MetaData.SourceString = rig.profile.Folder().File("gone.qes");
  rig.Tree().RebuildTree();
  nuvtest::Prompter().AnswerMessage(IDOK, "could not be found or is not a valid source file");
  rig.ShowReconciliation(1);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rig.Q().GetRowCount(), CWaveGridCtrl::kFixedRows);
}

// Show Reconciliation Summary from the wave's menu: a report window over the
// tree with the wave's counts and one heading per volume; an unreadable
// source is a message and no window.
TEST(ReconciliationPage, TheWavesSummaryOpensInAReportWindow) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  const wxTreeItemId item = rig.WaveItem(2);
  ASSERT_TRUE(item.IsOk());
  rig.Tree().Tree().SelectItem(item);
  bool offered = false;
  for (const nuvtest::SShownItem& shown : nuvtest::CMenuUser().ReadPopup(rig.Tree().Tree(), rig.TreePoint(item)))
    if (shown.id == tide::ID_SHOW_RECONCILIATION_SUMMARY)
      offered = shown.enabled && shown.path == "Show Reconciliation Summary";
  EXPECT_TRUE(offered);
  ASSERT_TRUE(rig.ChooseFromTree(item, tide::ID_SHOW_RECONCILIATION_SUMMARY));

  wxWindow* report = nullptr;
  for (wxWindow* window : wxTopLevelWindows)
    if (window->GetLabel() == "Reconciliation Summary for Wave \"Spring\"") report = window;
  ASSERT_NE(report, nullptr) << "the report window is open";
  EXPECT_NE(report->FindWindow(platform::ui::CDialog::WxIdOf(tide::CReportDlg::IDC_BROWSER)), nullptr);
  report->Close();
  nuvtest::PumpRounds(3);

  // A source gone since: its message, and no window.
  rig.C().FindVolume(3)->SourceQuestionnaire.reset();
  rig.C().FindVolume(3)->MetaData.SourceString = rig.profile.Folder().File("gone.qes");
  nuvtest::Prompter().AnswerMessage(IDOK, "could not be found or is not a valid source file");
  ASSERT_TRUE(rig.ChooseFromTree(item, tide::ID_SHOW_RECONCILIATION_SUMMARY));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  for (wxWindow* window : wxTopLevelWindows)
    EXPECT_NE(window->GetLabel(), "Reconciliation Summary for Wave \"Spring\"") << "no second window";
}

// A right click on the focused cell of a grid and `id` chosen from its menu.
void ChooseFromCellMenu(SRecRig& rig, bool questions, unsigned id) {
  CWaveGridCtrl& grid = questions ? rig.Q() : rig.R();
  ASSERT_TRUE(recrig::ChooseFromCell(grid, grid.GetFocusRow(), grid.GetFocusColumn(), id))
      << id << " not offered";
}

TEST(ReconciliationPage, BreakingAMatchingIsOneUndoableStepWithTheRowsOfAFreshLoad) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  const std::string before = rtest::Dump(rig.C());
  const auto rowsBefore = ShownQuestionRows(rig.Page());

  // Break SEX in the second volume from its row: the row splits in place,
  // the source going just below it, and no load.
  const int sexRow = RowOf(rig.Q(), "SEX", "V2");
  rig.Q().GoToCell(sexRow, 4);
  const int loads = rig.Page().GetLoadCount();
  ChooseFromCellMenu(rig, true, tide::ID_BREAK_QUESTION_MATCHING);
  EXPECT_EQ(rig.Page().GetLoadCount(), loads);
  EXPECT_EQ(RowOf(rig.Q(), "SEX", "Not matched"), sexRow);
  EXPECT_EQ(RowOf(rig.Q(), "SEX", "V2"), sexRow + 1);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  rig.ShowReconciliation(2);
  ASSERT_TRUE(rig.core.Undo());
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  const std::string after = rtest::Dump(rig.C());
  EXPECT_NE(after, before);
  EXPECT_EQ(PageRows(rig.Page()), ModelRows(rig.C(), 2));
  // The pair is gone: the source question is left over, the campaign one matched nowhere.
  const int leftOver = RowOf(rig.Q(), "SEX", "V2");
  ASSERT_NE(leftOver, -1);
  EXPECT_EQ(rig.Q().GetItemText(leftOver, 4), "Not matched");
  EXPECT_NE(RowOf(rig.Q(), "SEX", "Not matched"), -1);
  EXPECT_EQ(rig.Q().GetItemText(rig.Q().GetFocusRow(), 4), "SEX");  // the question stays current
  const auto rowsAfter = ShownQuestionRows(rig.Page());

  // Undo goes back to the question the command was given on, wherever the focus is.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V3"), 4);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsBefore);
  EXPECT_EQ(rig.Q().GetItemText(rig.Q().GetFocusRow(), 4), "SEX");
  EXPECT_EQ(rig.Tree().GetSelectedWaveID(), 2);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), after);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsAfter);
  // A fresh load gives the same rows.
  rig.Page().LoadWave(2);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsAfter);

  // A response: AGE-r2 in the first volume.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  const std::string beforeResponse = rtest::Dump(rig.C());
  rig.R().GoToCell(3, 4);
  ASSERT_EQ(rig.R().GetItemText(3, 4), "AGE-r2");
  ChooseFromCellMenu(rig, false, tide::ID_BREAK_RESPONSE_MATCHING);
  EXPECT_NE(rtest::Dump(rig.C()), beforeResponse);
  EXPECT_EQ(rig.Q().GetItemText(rig.Q().GetFocusRow(), 4), "AGE");
  // The campaign response without its source and the source response alone.
  int campaignOnly = -1, sourceOnly = -1;
  for (int row = 2; row < rig.R().GetRowCount(); ++row) {
    if (rig.R().GetItemText(row, 4) == "AGE-r2" && rig.R().GetItemText(row, 8) == "Not matched")
      campaignOnly = row;
    if (rig.R().GetItemText(row, 8) == "AGE-r2" && rig.R().GetItemText(row, 4) == "Not matched")
      sourceOnly = row;
  }
  EXPECT_EQ(campaignOnly, 3);
  EXPECT_EQ(sourceOnly, 4);  // split beside its partner
  EXPECT_EQ(rig.R().GetFocusRow(), 3);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  rig.R().GoToCell(3, 4);
  nuvtest::PumpRounds(2);
  const int loadsBeforeUndo = rig.Page().GetLoadCount();
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.Page().GetLoadCount(), loadsBeforeUndo);
  EXPECT_EQ(rtest::Dump(rig.C()), beforeResponse);
  // Joined again, in place of the source-only row.
  EXPECT_EQ(rig.R().GetItemText(3, 4), "AGE-r2");
  EXPECT_EQ(rig.R().GetItemText(3, 8), "AGE-r2");
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  // Nothing to break on a row without a source: no command.
  const int undoCount = rig.core.GetUndoCount();
  EXPECT_FALSE(recrig::EntryEnabled(recrig::ReadCellMenu(rig.Q(), RowOf(rig.Q(), "SOLO", "Not matched"), 4),
                                    tide::ID_BREAK_QUESTION_MATCHING));
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
}

// A command the history refuses: put in place of one step of a creation
// to see what a failing composite leaves.
class CRefusedCommand : public tide::CCmdVirtual {
 public:
  explicit CRefusedCommand(nuvra_wave::CCampaign* campaign) : CCmdVirtual(campaign) {}
  bool Execute(tide::CallBackInfoPtr&) override { return false; }
  bool Undo(tide::CallBackInfoPtr&) override { return false; }
  bool Redo(tide::CallBackInfoPtr&) override { return false; }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override {
    info = std::make_unique<tide::CCallBackInfo>();
  }
};

int ResponseRowOf(CWaveGridCtrl& g, const std::string& campaign, const std::string& source) {
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    if (g.GetItemText(row, 4) == campaign && g.GetItemText(row, 8) == source) return row;
  return -1;
}

// The responses grid as shown: campaign text, source text, both images.
std::vector<std::tuple<std::string, std::string, int, int>> ShownResponseRows(CWaveGridCtrl& g) {
  std::vector<std::tuple<std::string, std::string, int, int>> rows;
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    rows.emplace_back(g.GetItemText(row, 4), g.GetItemText(row, 8), g.GetItemImage(row, 1),
                      g.GetItemImage(row, 6));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// What a user does on the focused cell: its menu, the entry (enabled), chosen.

// The page's rows equal those of a load with the wave's differences
// computed again, and a fresh walk of the model.
void ExpectRowsOfAFreshLoad(SRecRig& rig, std::int32_t waveID, long keepCaptionOf = 0) {
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page(), keepCaptionOf);
  const auto shown = ShownQuestionRows(rig.Page());
  const auto keys = PageRows(rig.Page());
  rig.Right().RefreshDifferences();
  nuvtest::PumpRounds(2);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), shown);
  EXPECT_EQ(PageRows(rig.Page()), keys);
  EXPECT_EQ(keys, ModelRows(rig.C(), waveID));
}

TEST(ReconciliationPage,
     CreatingACampaignQuestionIsOneGroupAndAFailingCompositeLeavesTheCampaignAsBefore) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CCampaign& c = rig.C();
  const std::string before = rtest::Dump(c);
  const auto rowsBefore = ShownQuestionRows(rig.Page());
  const int undoBefore = rig.core.GetUndoCount();
  const std::size_t questionsBefore = c.Questions.size();
  const std::int32_t oldSex = c.FindQuestionByShortcut("SEX")->QuestionID;

  // The left-over SEX of the second volume becomes a campaign question of its
  // own (the campaign's SEX appeared in the first wave), with its responses.
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V3"), 4);
  ChooseFromCellMenu(rig, true, tide::ID_CREATE_CAMPAIGN_QUESTION);
  const std::string after = rtest::Dump(c);
  EXPECT_NE(after, before);
  EXPECT_EQ(c.Questions.size(), questionsBefore + 1);
  EXPECT_EQ(rig.core.GetUndoCount(), undoBefore + 3);
  const int row = RowOf(rig.Q(), "SEX", "V3");
  ASSERT_NE(row, -1);
  EXPECT_EQ(rig.Q().GetItemText(row, 4), "SEX");
  EXPECT_EQ(rig.Q().GetItemImage(row, 1), 2);  // new in this wave
  const long created = rig.Page().QuestionRows().GetKeyOfRow(row);
  EXPECT_GT(created, 0);
  EXPECT_NE(created, oldSex);
  EXPECT_EQ(rig.Q().GetFocusRow(), row);  // the new question is current
  EXPECT_NE(ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1"), -1);
  EXPECT_NE(ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), -1);
  ExpectRowsOfAFreshLoad(rig, 2);
  const auto rowsAfter = ShownQuestionRows(rig.Page());

  // One Undo takes the whole group back, one Redo brings it again.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), before);
  EXPECT_EQ(rig.core.GetUndoCount(), undoBefore);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsBefore);
  ExpectRowsOfAFreshLoad(rig, 2);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), after);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsAfter);
  ExpectRowsOfAFreshLoad(rig, 2);

  // The matching composite or the responses' composite refused: the new
  // question goes back with it, and nothing run before the command.
  const int undoAfter = rig.core.GetUndoCount();
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "second composite" : "first composite");
    tide::SPageCommandFactory& factory = rig.Page().CommandFactory();
    factory = tide::MakePageCommands(rig.core);
    if (second)
      factory.rematchModality = [](nuvra_wave::CCampaign& cc, nuvra_wave::CVolume&,
                                   nuvra_wave::CQuestion&, ::CQuestion&, nuvra_wave::CModality&) {
        return std::make_unique<CRefusedCommand>(&cc);
      };
    else
      factory.rematchQuestion = [](nuvra_wave::CCampaign& cc, nuvra_wave::CVolume&,
                                   nuvra_wave::CQuestion&) {
        return std::make_unique<CRefusedCommand>(&cc);
      };
    rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V4"), 4);
    ChooseFromCellMenu(rig, true, tide::ID_CREATE_CAMPAIGN_QUESTION);
    EXPECT_EQ(rtest::Dump(c), after);
    EXPECT_EQ(rig.core.GetUndoCount(), undoAfter);
    EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsAfter);
  }

  // Without its commands the flow does nothing.
  rig.Page().CommandFactory() = {};
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V4"), 4);
  ChooseFromCellMenu(rig, true, tide::ID_CREATE_CAMPAIGN_QUESTION);
  EXPECT_EQ(rig.core.GetUndoCount(), undoAfter);
}

TEST(ReconciliationPage,
     CreatingACampaignResponseIsOneGroupAndAFailingCompositeLeavesTheCampaignAsBefore) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
  // AGE-r2 of the first volume left without its source response.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  rig.R().GoToCell(ResponseRowOf(rig.R(), "AGE-r2", "AGE-r2"), 4);
  ChooseFromCellMenu(rig, false, tide::ID_BREAK_RESPONSE_MATCHING);
  const std::string before = rtest::Dump(c);
  const auto responsesBefore = ShownResponseRows(rig.R());
  const int undoBefore = rig.core.GetUndoCount();
  const std::size_t countBefore = age->Modalities.size();
  const int sourceRow = ResponseRowOf(rig.R(), "Not matched", "AGE-r2");
  ASSERT_NE(sourceRow, -1);

  // The response of that caption appeared before this volume: a new one is made.
  rig.R().GoToCell(sourceRow, 8);
  ChooseFromCellMenu(rig, false, tide::ID_CREATE_CAMPAIGN_RESPONSE);
  const std::string after = rtest::Dump(c);
  EXPECT_NE(after, before);
  EXPECT_EQ(age->Modalities.size(), countBefore + 1);
  EXPECT_EQ(rig.core.GetUndoCount(), undoBefore + 2);
  EXPECT_EQ(ResponseRowOf(rig.R(), "Not matched", "AGE-r2"), -1);
  const int created = ResponseRowOf(rig.R(), "AGE-r2", "AGE-r2");
  ASSERT_NE(created, -1);
  EXPECT_EQ(rig.R().GetItemImage(created, 1), 2);  // new in this wave
  EXPECT_EQ(rig.Q().GetItemText(rig.Q().GetFocusRow(), 4), "AGE");
  const auto responsesAfter = ShownResponseRows(rig.R());
  ExpectRowsOfAFreshLoad(rig, 2);

  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), before);
  EXPECT_EQ(rig.core.GetUndoCount(), undoBefore);
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  EXPECT_EQ(ShownResponseRows(rig.R()), responsesBefore);
  ExpectRowsOfAFreshLoad(rig, 2);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), after);
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  EXPECT_EQ(ShownResponseRows(rig.R()), responsesAfter);
  ExpectRowsOfAFreshLoad(rig, 2);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);

  // The matching or the rematch refused: the new response goes back, and
  // not the break before it.
  for (const bool rematch : {false, true}) {
    SCOPED_TRACE(rematch ? "rematch refused" : "matching refused");
    tide::SPageCommandFactory& factory = rig.Page().CommandFactory();
    factory = tide::MakePageCommands(rig.core);
    if (rematch)
      factory.rematchModality = [](nuvra_wave::CCampaign& cc, nuvra_wave::CVolume&,
                                   nuvra_wave::CQuestion&, ::CQuestion&, nuvra_wave::CModality&) {
        return std::make_unique<CRefusedCommand>(&cc);
      };
    else
      factory.createModalityMatching = [](nuvra_wave::CCampaign& cc, nuvra_wave::CVolume&,
                                          nuvra_wave::CModality&, const CModalite&) {
        return std::make_unique<CRefusedCommand>(&cc);
      };
    rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
    nuvtest::PumpRounds(2);
    rig.R().GoToCell(ResponseRowOf(rig.R(), "Not matched", "AGE-r2"), 8);
    ChooseFromCellMenu(rig, false, tide::ID_CREATE_CAMPAIGN_RESPONSE);
    EXPECT_EQ(rtest::Dump(c), before);
    EXPECT_EQ(rig.core.GetUndoCount(), undoBefore);
    EXPECT_EQ(ShownResponseRows(rig.R()), responsesBefore);
  }
}

TEST(ReconciliationPage, AResponseThatAppearsInALaterVolumeMovesItsAppearanceBack) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
  ASSERT_TRUE(age);
  // A fourth response of AGE in the sources of the first and the last volume;
  // the campaign response made from the last one, matched nowhere.
  ::CQuestion* sourceAge[5] = {};
  for (const int v : {2, 4}) {
    auto fourth = rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 4, 100)});
    ASSERT_TRUE(c.FindVolume(v)->SourceQuestionnaire->FindQuestionById(10, sourceAge[v]));
    sourceAge[v]->AddModalite(fourth->GetAdrQuestion(0)->RemoveModalite(3));
  }
  const CModalite* lastSource = nullptr;
  ASSERT_TRUE(static_cast<const ::CQuestion*>(sourceAge[4])->FindModaliteById(103, lastSource));
  ASSERT_TRUE(
      rig.Run(std::make_unique<tide::CCmdNewModality>(&c, c.FindVolume(4), age, lastSource, -1)));
  nuvra_wave::CModality* fourth = age->Modalities.back();
  ASSERT_EQ(fourth->AppearanceVolumeID, 4);
  rig.ShowReconciliation(2);
  const std::string before = rtest::Dump(c);
  const std::size_t countBefore = age->Modalities.size();

  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  const int sourceRow = ResponseRowOf(rig.R(), "Not matched", "AGE-r4");
  ASSERT_NE(sourceRow, -1);
  rig.R().GoToCell(sourceRow, 8);
  ChooseFromCellMenu(rig, false, tide::ID_CREATE_CAMPAIGN_RESPONSE);
  // The existing response is taken: it appears in the first volume now, matched there.
  EXPECT_EQ(age->Modalities.size(), countBefore);
  EXPECT_EQ(fourth->AppearanceVolumeID, 2);
  EXPECT_NE(c.FindVolume(2)->FindModalityMatchingAt(fourth->ModalityID, 2), nullptr);
  const int row = ResponseRowOf(rig.R(), "AGE-r4", "AGE-r4");
  ASSERT_NE(row, -1);
  EXPECT_EQ(rig.Page().ResponseRows().GetKeyOfRow(row), fourth->ModalityID);
  const std::string after = rtest::Dump(c);
  ExpectRowsOfAFreshLoad(rig, 2);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), before);
  EXPECT_EQ(fourth->AppearanceVolumeID, 4);
  ExpectRowsOfAFreshLoad(rig, 2);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), after);
  ExpectRowsOfAFreshLoad(rig, 2);
}

TEST(ReconciliationPage, ASourceResponseWhoseCaptionBelongsToADeletedResponseGetsANewOne) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CQuestion* age = rig.C().FindQuestionByShortcut("AGE");
  nuvra_wave::CModality* deleted = age->Modalities[0];  // deleted in this wave
  ASSERT_NE(deleted->DeletionWaveID, nuvra_wave::kOpenEnd);
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  rig.R().GoToCell(ResponseRowOf(rig.R(), "AGE-r1", "AGE-r1"), 4);
  ChooseFromCellMenu(rig, false, tide::ID_BREAK_RESPONSE_MATCHING);
  const std::size_t count = age->Modalities.size();
  const std::string before = rtest::Dump(rig.C());
  rig.R().GoToCell(ResponseRowOf(rig.R(), "Not matched", "AGE-r1"), 8);
  ChooseFromCellMenu(rig, false, tide::ID_CREATE_CAMPAIGN_RESPONSE);
  EXPECT_EQ(age->Modalities.size(), count + 1);
  EXPECT_EQ(deleted->AppearanceVolumeID, 1);
  const int row = ResponseRowOf(rig.R(), "AGE-r1", "AGE-r1");
  ASSERT_NE(row, -1);
  EXPECT_NE(rig.Page().ResponseRows().GetKeyOfRow(row), deleted->ModalityID);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
}

TEST(ReconciliationPage, ASourceQuestionOfAQuestionThatAppearsLaterMovesItsAppearanceBack) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  nuvra_wave::CCampaign& c = rig.C();
  // EXTRA appeared in the last volume; its matching there broken, and the
  // second volume's source now holds an EXTRA of its own.
  nuvra_wave::CQuestion* extra = c.FindQuestionByShortcut("EXTRA");
  ASSERT_TRUE(extra);
  ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdBreakQuesMatching>(&c, c.FindVolume(4), extra,
                                                                    std::string("13"))));
  c.FindVolume(3)->SourceQuestionnaire->AddQuestion(
      rtest::MakeSource({1033}, {rtest::Closed(14, "EXTRA", 2, 140)})->RemoveQuestion(0));
  rig.ShowReconciliation(2);
  const std::string before = rtest::Dump(c);
  const std::size_t questionsBefore = c.Questions.size();
  rig.Q().GoToCell(RowOf(rig.Q(), "EXTRA", "V3"), 4);
  ChooseFromCellMenu(rig, true, tide::ID_CREATE_CAMPAIGN_QUESTION);
  EXPECT_EQ(c.Questions.size(), questionsBefore);  // the existing question is taken
  EXPECT_EQ(extra->AppearanceVolumeID, 3);
  for (const nuvra_wave::CModality* response : extra->Modalities)
    EXPECT_EQ(response->AppearanceVolumeID, 3);
  const int row = RowOf(rig.Q(), "EXTRA", "V3");
  ASSERT_NE(row, -1);
  EXPECT_EQ(rig.Page().QuestionRows().GetKeyOfRow(row), extra->QuestionID);
  EXPECT_NE(ResponseRowOf(rig.R(), "EXTRA-r1", "EXTRA-r1"), -1);
  const std::string after = rtest::Dump(c);
  ExpectRowsOfAFreshLoad(rig, 2);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), before);
  ExpectRowsOfAFreshLoad(rig, 2);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), after);
  ExpectRowsOfAFreshLoad(rig, 2);
}

TEST(ReconciliationPage, TheRightPaneBeforeItsPagesAndWhileTheTreePageIsShown) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ASSERT_TRUE(core.NewCampaign());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "pane");
  auto* pane = new tide::CRightView(frame, core);
  // Before the first initial update nothing is shown and nothing answers.
  EXPECT_EQ(pane->GetPageShown(), 2);
  pane->RefreshDifferences();
  pane->RefreshResponses();
  pane->SelectQuestion(2);
  EXPECT_EQ(pane->GetCurrentQuestionId(), -1);
  EXPECT_EQ(pane->GetCurrentResponseId(), -1);
  frame->SetSize(600, 400);  // a resize with no page moves nothing
  pane->InitialUpdate();
  EXPECT_EQ(pane->GetPageShown(), 0);
  EXPECT_TRUE(pane->GetTreePage()->IsShown());
  EXPECT_FALSE(pane->IsReconciliationPageShown());
  // A wave ID of 0 or below shows the tree page and keeps the shown wave.
  pane->ShowTreePageForWave(4);
  pane->ShowTreePageForWave(0);
  pane->ShowTreePageForWave(-3);
  EXPECT_EQ(pane->GetShownWaveID(), 4);
  EXPECT_EQ(pane->GetTreePage()->GetShownWaveID(), 4);
  EXPECT_EQ(pane->GetCurrentQuestionId(), -1);
  frame->Destroy();
  nuvtest::PumpRounds(2);
}

TEST(ReconciliationPage, AClickOnTheOverviewBarFocusesItsRowAndMenusOfferWhatTheRowAllows) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  tide::COverviewBar& bar = rig.Page().QuestionOverview();
  // A click at the red band (the last rows) focuses the row under it.
  int y = -1;
  for (int probe = 0; probe < bar.GetSize().y; ++probe)
    if (bar.HitTestRow(probe) == 6) {
      y = probe;
      break;
    }
  ASSERT_NE(y, -1);
  // Clicks with the real pointer, apart enough not to make a double click.
  const auto click = [&bar](int atY) {
    wxMilliSleep(450);
    const wxPoint at = bar.ClientToScreen(wxPoint(5, atY));
    wxUIActionSimulator hand;
    hand.MouseMove(at - wxPoint(1, 0));
    nuvtest::PumpRounds(2);
    hand.MouseMove(at);
    nuvtest::PumpRounds(2);
    hand.MouseClick();
    nuvtest::PumpRounds(3);
  };
  click(y);
  EXPECT_EQ(rig.Q().GetFocusRow(), 6 + CWaveGridCtrl::kFixedRows);
  EXPECT_EQ(bar.m_marker, y);
  // Above the bar: the marker goes and nothing moves.
  click(1);
  EXPECT_EQ(bar.m_marker, -1);
  EXPECT_EQ(rig.Q().GetFocusRow(), 6 + CWaveGridCtrl::kFixedRows);

  // Break on a matched row, Create on a left-over source question; the rest waits.
  struct {
    bool questions;
    int row;
    unsigned id;
    bool enabled;
  } cases[] = {
      {true, RowOf(rig.Q(), "AGE", "V2"), tide::ID_BREAK_QUESTION_MATCHING, true},
      {true, RowOf(rig.Q(), "AGE", "V2"), tide::ID_CREATE_CAMPAIGN_QUESTION, false},
      {true, RowOf(rig.Q(), "SEX", "V3"), tide::ID_BREAK_QUESTION_MATCHING, false},
      {true, RowOf(rig.Q(), "SEX", "V3"), tide::ID_CREATE_CAMPAIGN_QUESTION, true},
      {true, RowOf(rig.Q(), "SOLO", "Not matched"), tide::ID_BREAK_QUESTION_MATCHING, false},
      {true, RowOf(rig.Q(), "AGE", "V2"), 32812, false},
  };
  // Each read from the popup a right click on the row's campaign cell opens.
  for (const auto& c : cases) {
    const recrig::CellMenu menu = recrig::ReadCellMenu(c.questions ? rig.Q() : rig.R(), c.row, 4);
    ASSERT_TRUE(menu.count(c.id)) << c.id;
    EXPECT_EQ(menu.at(c.id), c.enabled) << c.row << " " << c.id;
  }
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  const recrig::CellMenu responses = recrig::ReadCellMenu(rig.R(), 3, 4);
  EXPECT_TRUE(recrig::EntryEnabled(responses, tide::ID_BREAK_RESPONSE_MATCHING));
  EXPECT_TRUE(responses.count(tide::ID_CREATE_CAMPAIGN_RESPONSE));
  EXPECT_FALSE(recrig::EntryEnabled(responses, tide::ID_CREATE_CAMPAIGN_RESPONSE));
}

TEST(ReconciliationPage, ASourceThatLostAMatchedQuestionEmptiesThePageAndClearsItsDifferences) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  ASSERT_GT(rig.Q().GetRowCount(), CWaveGridCtrl::kFixedRows);
  tide::CampaignDiffsWaveEntry* entry = rig.Page().GetWaveDiffs();
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->questionDiffs.empty());
  // The third volume's source no longer holds AGE (10).
  CQuestionnaire& source = *rig.C().FindVolume(3)->SourceQuestionnaire;
  int position = -1;
  ASSERT_TRUE(source.FindQuestionById(10, position));
  source.RemoveQuestion(position);
  nuvtest::Prompter().AnswerMessage(IDOK, "does \nnot contain the question '10'");
  EXPECT_FALSE(rig.Page().LoadWave(2));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rig.Q().GetRowCount(), CWaveGridCtrl::kFixedRows);
  EXPECT_TRUE(entry->questionDiffs.empty());
  EXPECT_TRUE(entry->needsFullPass);
  EXPECT_EQ(rig.Page().GetCurrentQuestionID(), -1);
}

TEST(ReconciliationPage, TheStoredQuestionsGridHeightIsAppliedAndAnOversizedOneGivesTwoThirds) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  const int page = rig.Page().GetClientSize().y;
  platform::profile::WriteProfileInt("Layout", "QuestionsGridHeight", 150);
  rig.Right().ApplyLayout();
  EXPECT_EQ(rig.Q().GetSize().y, 150);
  EXPECT_EQ(rig.Page().QuestionOverview().GetSize().y, 150);
  platform::profile::WriteProfileInt("Layout", "QuestionsGridHeight", page + 10);
  rig.Right().ApplyLayout();
  EXPECT_EQ(rig.Q().GetSize().y, page * 2 / 3);
  rig.Page().LayOutPage(-1);
  EXPECT_EQ(rig.Q().GetSize().y, page * 2 / 3);
}

TEST(ReconciliationPage, AWaveUnderACollapsedRootComesBackCollapsed) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  wxTreeCtrl& tree = rig.Tree().Tree();
  tree.Expand(rig.WaveItem(2));
  tree.Collapse(tree.GetRootItem());
  rig.Tree().RebuildTree();
  EXPECT_TRUE(tree.IsExpanded(tree.GetRootItem()));
  EXPECT_FALSE(tree.IsExpanded(rig.WaveItem(2)));
}

TEST(ReconciliationPage, ASourceThatLostAMatchedResponseIsToldOnceAndTheLoadGoesOn) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  // The last volume's AGE no longer holds its second response (101).
  ::CQuestion* age = nullptr;
  ASSERT_TRUE(rig.C().FindVolume(4)->SourceQuestionnaire->FindQuestionById(10, age));
  int position = -1;
  ASSERT_TRUE(age->FindModaliteById(101, position));
  age->RemoveModalite(position);
  nuvtest::Prompter().AnswerMessage(IDOK, "does \nnot contain the response '101'");
  rig.Right().RefreshDifferences();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(PageRows(rig.Page()), ModelRows(rig.C(), 2));
  // The cached load that follows asks nothing.
  EXPECT_TRUE(rig.Page().LoadWave(2));
}

TEST(ReconciliationPage, FindOpenNumericEquivalentsReportsTheShownWavesPairsOrSaysThereAreNone) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  nuvra_wave::CCampaign& c = rig.C();
  const unsigned id = tide::ID_FIND_OPEN_NUMERIC_EQUIVALENTS;
  EXPECT_EQ(nuvtest::MenuPath(*rig.frame, platform::ui::WxId(id)), "Tools > Find Open Numeric Equivalents");
  EXPECT_FALSE(rig.BarShows(id)) << "tree page shown";
  rig.ShowReconciliation(2);
  EXPECT_TRUE(rig.BarShows(id));
  std::vector<std::pair<std::string, std::string>> reports;
  rig.core.Hooks().showReport = [&reports](const std::string& title, const std::string& page) {
    reports.emplace_back(title, page);
  };

  // No pair: the information message and no report.
  nuvtest::Prompter().AnswerMessage(IDOK, "No open-numeric equivalents were found for this wave.");
  ASSERT_TRUE(rig.ChooseFromBar(id));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  EXPECT_TRUE(nuvtest::Prompter().History().back().type & MB_ICONINFORMATION);
  EXPECT_TRUE(reports.empty());

  // SOLO, matched in the first wave only, made numeric; an open "solo" new
  // in the wave's second volume: one pair in the report window.
  c.FindQuestionByShortcut("SOLO")->QuestionType = 5;
  auto open = tide::NewCampaignQuestion(c, c.FindVolume(3), "solo", -1);
  open->QuestionType = 4;
  c.AddQuestion(std::move(open));
  const std::size_t messages = nuvtest::Prompter().History().size();
  ASSERT_TRUE(rig.ChooseFromBar(id));
  EXPECT_EQ(nuvtest::Prompter().History().size(), messages);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "Open Numeric Question Pairs");
  EXPECT_NE(reports[0].second.find("Spring"), std::string::npos);
  EXPECT_NE(reports[0].second.find(">solo<"), std::string::npos);
  EXPECT_NE(reports[0].second.find(">V3<"), std::string::npos);

  // Back on the tree page the command is off again.
  rig.Tree().SelectCampaign(false);
  nuvtest::PumpRounds(2);
  EXPECT_FALSE(rig.BarShows(id));
}

TEST(ReconciliationPage, TheForwardedCommandsAreOffOnTheTreePageAndOnlyThoseWithHandlersOnThePage) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  const std::set<unsigned> onWithThePage{tide::ID_FIND_OPEN_NUMERIC_EQUIVALENTS,
                                         tide::ID_VALIDATE_MATCHES, tide::ID_FIND_QUESTION,
                                         tide::ID_APPLY_CAPTION_LIBRARIES};
  ASSERT_EQ(tide::CRightView::ForwardedCommands().size(), 17u);
  // Read as the menus and the reconciliation tool bar show them. The four
  // response moves, the sort, Copy / Select All (which come by their keys on
  // the grids, tested with the differences) and Re-apply / Validate Matches
  // (taken off the Edit menu when the frame first shows) are on neither:
  // their state is asked of the routing.
  auto shownAs = [](const std::map<unsigned, bool>& shown, unsigned id, tide::CMainFrame& frame) {
    const auto it = shown.find(id);
    return it != shown.end() ? it->second : platform::ui::QueryUpdate(frame, id).m_enabled;
  };
  const std::set<unsigned> shownSomewhere{32799, 32800, 32801, 32802, 32805, 32824, 32882, 32884};
  std::map<unsigned, bool> shown = rig.ShownCommands();
  for (unsigned id : shownSomewhere) EXPECT_TRUE(shown.count(id)) << id << " is on no menu or tool";
  for (unsigned id : tide::CRightView::ForwardedCommands())
    EXPECT_FALSE(shownAs(shown, id, *rig.frame)) << id << " on the tree page";
  rig.ShowReconciliation(2);
  // The page decides the difference and response-order commands; see
  // ForwardedCommandsRunOnThePage for their work through the frame.
  tide::CRightReconciliationPage& page = rig.Page();
  auto pageSays = [&](unsigned id) -> int {
    switch (id) {
      case tide::ID_NEXT_DIFFERENCE:
      case tide::ID_PREVIOUS_DIFFERENCE:
      case tide::ID_LAST_DIFFERENCE:
      case tide::ID_FIRST_DIFFERENCE:
      case tide::ID_FIX_ALL_DIFFERENCES: return page.IsDiffCommandEnabled(id);
      case tide::ID_MOVE_RESPONSE_DOWN:
      case tide::ID_MOVE_RESPONSE_UP:
      case tide::ID_MOVE_RESPONSE_BOTTOM:
      case tide::ID_MOVE_RESPONSE_TOP: return page.IsOrderCommandEnabled(id);
      case tide::ID_EDIT_COPY:
      case tide::ID_EDIT_SELECT_ALL:
      case tide::ID_SORT_BY_SOURCE_ORDER: {
        bool known = false;
        return page.IsEditCommandEnabled(id, wxWindow::FindFocus(), known) && known;
      }
      default: return -1;
    }
  };
  // The page decides with the focus where the user left it: on the questions grid.
  rig.Q().SetFocus();
  nuvtest::PumpRounds(2);
  std::map<unsigned, int> decided;
  for (unsigned id : tide::CRightView::ForwardedCommands()) decided[id] = pageSays(id);
  shown = rig.ShownCommands();
  for (unsigned id : tide::CRightView::ForwardedCommands())
    EXPECT_EQ(shownAs(shown, id, *rig.frame), decided[id] >= 0 ? decided[id] == 1 : onWithThePage.count(id) > 0)
        << id;
  // Validate Matches is taken and changes nothing (sent: no menu holds it).
  EXPECT_TRUE(nuvtest::MenuPath(*rig.frame, platform::ui::WxId(tide::ID_VALIDATE_MATCHES)).empty());
  const std::string before = rtest::Dump(rig.C());
  EXPECT_TRUE(platform::ui::SendCommand(*rig.frame, tide::ID_VALIDATE_MATCHES));
  EXPECT_EQ(rtest::Dump(rig.C()), before);
}

// A user's drag with the real pointer from one cell to a target cell of the
// same grid; the target must take the drop.
void DragCell(CWaveGridCtrl& g, int fromRow, int fromColumn, int toRow, int toColumn) {
  g.MakeCellVisible(toRow, toColumn);
  g.MakeCellVisible(fromRow, fromColumn);
  nuvtest::PumpRounds(3);
  auto screenPoint = [&](int row, int column) {
    const wxRect rect = g.CellToRect(row, column);
    int x = 0, y = 0;
    g.CalcScrolledPosition(rect.x + rect.width / 2, rect.y + rect.height / 2, &x, &y);
    return g.GetGridWindow()->ClientToScreen(wxPoint(x, y));
  };
  int drops = 0;
  auto owner = g.onDrop;
  g.onDrop = [&](int row, int column) {
    ++drops;
    if (owner) owner(row, column);
  };
  const bool ended = rtest::PointerDrag(*g.GetGridWindow(), screenPoint(fromRow, fromColumn),
                                        screenPoint(toRow, toColumn), rtest::DragNudge(g));
  g.onDrop = owner;
  ASSERT_TRUE(ended);
  ASSERT_EQ(drops, 1) << "the target took no drop";
  EXPECT_EQ(g.GetDragSourceCell(), std::make_pair(fromRow, fromColumn));
  nuvtest::PumpRounds(3);
}

// The pointer brought onto a cell, as a hand moves it.
void PointAtCell(CWaveGridCtrl& g, int row, int column) {
  const wxPoint at = g.GetGridWindow()->ClientToScreen(recrig::CellPoint(g, row, column));
  wxUIActionSimulator hand;
  hand.MouseMove(at - wxPoint(1, 0));
  nuvtest::PumpRounds(2);
  hand.MouseMove(at);
  nuvtest::PumpRounds(3);
}

// A user's left click on a data cell.
void ClickCell(CWaveGridCtrl& g, int row, int column) {
  PointAtCell(g, row, column);
  wxUIActionSimulator().MouseClick();
  nuvtest::PumpRounds(3);
}

// After a re-match: one undo gives back the campaign and its rows, redo the change.
// An undone merge keeps its merged caption until the next load.
void ExpectOneUndoableStep(SRecRig& rig, const std::string& before, int undoBefore,
                           long mergedResponse = 0) {
  const std::string after = rtest::Dump(rig.C());
  EXPECT_NE(after, before);
  EXPECT_EQ(rig.core.GetUndoCount(), undoBefore + 1);
  ExpectRowsOfAFreshLoad(rig, rig.Page().GetWaveID());
  const auto responsesAfter = ShownResponseRows(rig.R());
  // Undo and redo patch the rows: no load.
  const int loads = rig.Page().GetLoadCount();
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.Page().GetLoadCount(), loads);
  EXPECT_TRUE(rig.Page().Flashes().IsEmpty());  // an undo sets its colours at once
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  if (mergedResponse > 0) {
    const int row = rig.Page().ResponseRows().GetRowOfKey(mergedResponse);
    ASSERT_GE(row, CWaveGridCtrl::kFixedRows);
    EXPECT_NE(rig.R().GetItemText(row, 4).find("merged to"), std::string::npos);
  }
  ExpectRowsOfAFreshLoad(rig, rig.Page().GetWaveID(), mergedResponse);
  const int loadsBeforeRedo = rig.Page().GetLoadCount();
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.Page().GetLoadCount(), loadsBeforeRedo);
  EXPECT_TRUE(rig.Page().Flashes().IsEmpty());
  EXPECT_EQ(rtest::Dump(rig.C()), after);
  ExpectRowsOfAFreshLoad(rig, rig.Page().GetWaveID());
  (void)responsesAfter;
}

TEST(ReconciliationPage, ASourceQuestionDraggedOrArmedAndClickedIsRematchedInOneStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CQuestion* solo = rig.C().FindQuestionByShortcut("SOLO");
  nuvra_wave::CQuestion* sex = rig.C().FindQuestionByShortcut("SEX");
  ASSERT_TRUE(solo && sex);

  // Dropping on its own row, or on a source cell, does nothing.
  const int sexV3 = RowOf(rig.Q(), "SEX", "V3");
  ASSERT_NE(sexV3, -1);
  const std::string start = rtest::Dump(rig.C());
  const int undoStart = rig.core.GetUndoCount();
  rig.Q().GoToCell(sexV3, 10);
  ASSERT_TRUE(rig.Q().StartDrag(false));
  EXPECT_LT(rig.Q().onDragOver(RowOf(rig.Q(), "AGE", "V3"), 10), 0);  // not the campaign side
  rig.Q().GoToCell(sexV3, 4);
  EXPECT_FALSE(rig.Q().StartDrag(false));  // the campaign side is no drag source

  // SEX left over in V3 dropped on SOLO, matched nowhere: the creation only.
  nuvtest::Prompter().AnswerMessage(
      IDYES,
      "Add question matching between campaign question \"SOLO\" and source question \"SEX\"");
  DragCell(rig.Q(), sexV3, 10, RowOf(rig.Q(), "SOLO", "Not matched"), 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rig.Q().GetItemText(RowOf(rig.Q(), "SOLO", "V3"), 10), "SEX");
  // The joined row differs: bold at once, its background fading to yellow.
  EXPECT_TRUE(rig.Q().IsItemBold(RowOf(rig.Q(), "SOLO", "V3"), 4));
  if (!std::getenv("NUV_SCREENSHOT_DIR")) {
    EXPECT_FALSE(rig.Page().Flashes().IsEmpty());
  }
  nuvtest::KeepPicture(*rig.frame, "tide-reconciliation-rematch");
  ExpectOneUndoableStep(rig, start, undoStart);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);

  // Armed from the menu on SEX in V2, completed by a click on AGE in V2:
  // both matchings broken, SEX's source given to AGE. SEX appeared in the
  // first wave, so no removal is offered.
  const int sexV2 = RowOf(rig.Q(), "SEX", "V2");
  rig.Q().GoToCell(sexV2, 4);
  {
    wxMenu menu;
    ASSERT_TRUE(rig.Page().BuildCellMenu(true, sexV2, menu));
    EXPECT_FALSE(menu.FindItem(platform::ui::WxId(tide::ID_REMATCH_SOURCE_QUESTION))->IsEnabled());
  }
  rig.Q().GoToCell(sexV2, 10);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, true, tide::ID_REMATCH_SOURCE_QUESTION);
  EXPECT_TRUE(rig.Page().IsQuestionRematchArmed());
  // A click on a source cell is refused without a message and disarms.
  ClickCell(rig.Q(), RowOf(rig.Q(), "AGE", "V2"), 10);
  EXPECT_FALSE(rig.Page().IsQuestionRematchArmed());
  EXPECT_EQ(rtest::Dump(rig.C()), start);
  rig.Q().GoToCell(sexV2, 10);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, true, tide::ID_REMATCH_SOURCE_QUESTION);
  nuvtest::Prompter().AnswerMessage(
      IDYES,
      "Break question matching between campaign question \"AGE\" and source question \"AGE\"");
  ClickCell(rig.Q(), RowOf(rig.Q(), "AGE", "V2"), 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(rig.Page().IsQuestionRematchArmed());
  int ageTakesSex = -1;
  for (int row = 2; row < rig.Q().GetRowCount(); ++row)
    if (rig.Q().GetItemText(row, 4) == "AGE" && rig.Q().GetItemText(row, 10) == "SEX" &&
        rig.Q().GetItemText(row, 13) == "V2")
      ageTakesSex = row;
  EXPECT_NE(ageTakesSex, -1);
  ExpectOneUndoableStep(rig, start, undoStart);

  // EXTRA, new in this wave, loses its only source to SOLO: its removal is offered.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  nuvtest::Prompter().AnswerMessage(IDYES,
                                    "Break question matching between campaign question \"EXTRA\"");
  nuvtest::Prompter().AnswerMessage(IDNO,
                                    "remove the campaign question 'EXTRA' that the rematched");
  DragCell(rig.Q(), RowOf(rig.Q(), "EXTRA", "V4"), 10, RowOf(rig.Q(), "SOLO", "Not matched"), 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ExpectOneUndoableStep(rig, start, undoStart);

  // Answered No: nothing runs.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  nuvtest::Prompter().AnswerMessage(IDNO, "Are you sure");
  DragCell(rig.Q(), RowOf(rig.Q(), "SEX", "V3"), 10, RowOf(rig.Q(), "SOLO", "Not matched"), 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rtest::Dump(rig.C()), start);
}

TEST(ReconciliationPage, ASourceResponseDraggedOntoAnotherCampaignResponseTakesItsMatching) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  const std::string start = rtest::Dump(rig.C());
  const int undoStart = rig.core.GetUndoCount();
  const int r2 = ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1");
  const int r3 = ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2");
  ASSERT_NE(r2, -1);
  ASSERT_NE(r3, -1);
  // The campaign side is no drag source for a re-match.
  {
    wxMenu menu;
    rig.R().GoToCell(r2, 4);
    ASSERT_TRUE(rig.Page().BuildCellMenu(false, r2, menu));
    EXPECT_FALSE(menu.FindItem(platform::ui::WxId(tide::ID_REMATCH_SOURCE_RESPONSE))->IsEnabled());
  }
  nuvtest::Prompter().AnswerMessage(
      IDYES,
      "Add response matching between campaign response \"SEX-r2\" and source response \"SEX-r1\"");
  DragCell(rig.R(), r2, 8, r3, 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_NE(ResponseRowOf(rig.R(), "SEX-r2", "SEX-r1"), -1);
  EXPECT_NE(ResponseRowOf(rig.R(), "SEX-r1", "Not matched"), -1);
  EXPECT_NE(ResponseRowOf(rig.R(), "Not matched", "SEX-r2"), -1);
  const auto afterRows = ShownResponseRows(rig.R());
  ExpectOneUndoableStep(rig, start, undoStart);

  // Armed from the menu, then disarmed by opening the menu again; the entry
  // is offered again on a source cell.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  rig.R().GoToCell(ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1"), 8);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, false, tide::ID_REMATCH_SOURCE_RESPONSE);
  EXPECT_TRUE(rig.Page().IsResponseRematchArmed());
  // A click in the questions grid disarms it.
  ClickCell(rig.Q(), rig.Q().GetFocusRow(), 4);
  EXPECT_FALSE(rig.Page().IsResponseRematchArmed());
  rig.R().GoToCell(ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1"), 8);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, false, tide::ID_REMATCH_SOURCE_RESPONSE);
  nuvtest::Prompter().AnswerMessage(IDYES,
                                    "Break response matching between campaign response \"SEX-r2\"");
  ClickCell(rig.R(), ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), 3);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(rig.Page().IsResponseRematchArmed());
  EXPECT_EQ(ShownResponseRows(rig.R()), afterRows);
  ExpectOneUndoableStep(rig, start, undoStart);
}

TEST(ReconciliationPage, AnArmedMergeCompletedByAClickFoldsTheResponseInOneStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  // SEX-r2 first loses its source in V2, so both responses are not matched together.
  rig.R().GoToCell(ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), 4);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, false, tide::ID_BREAK_RESPONSE_MATCHING);
  const std::string start = rtest::Dump(rig.C());
  const int undoStart = rig.core.GetUndoCount();
  nuvra_wave::CModality* r2 = rig.C().FindQuestionByShortcut("SEX")->Modalities[1];
  const int merged = ResponseRowOf(rig.R(), "SEX-r2", "Not matched");
  ASSERT_NE(merged, -1);
  rig.R().GoToCell(merged, 3);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, false, tide::ID_MERGE_CAMPAIGN_RESPONSE);
  EXPECT_TRUE(rig.Page().IsMergeArmed());
  {
    wxMenu menu;
    ASSERT_TRUE(rig.Page().BuildCellMenu(false, merged, menu));
    EXPECT_FALSE(menu.FindItem(platform::ui::WxId(tide::ID_MERGE_CAMPAIGN_RESPONSE))->IsEnabled());
    EXPECT_TRUE(menu.FindItem(platform::ui::WxId(tide::ID_REMOVE_CAMPAIGN_RESPONSE))->IsEnabled());
  }
  // A click on its own row is no target and disarms.
  ClickCell(rig.R(), merged, 3);
  EXPECT_FALSE(rig.Page().IsMergeArmed());
  EXPECT_EQ(rtest::Dump(rig.C()), start);
  rig.R().GoToCell(merged, 3);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, false, tide::ID_MERGE_CAMPAIGN_RESPONSE);
  // Without a source response: the merge line alone, then the closing question.
  nuvtest::Prompter().AnswerMessage(IDYES, "Merge campaign response");
  ClickCell(rig.R(), ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1"), 3);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(rig.Page().IsMergeArmed());
  EXPECT_TRUE(r2->IsDeleted);
  EXPECT_EQ(r2->DeletionWaveID, 2);
  EXPECT_TRUE(rig.C().IsMergedChild(r2->ModalityID));
  ExpectOneUndoableStep(rig, start, undoStart, r2->ModalityID);
}

}  // namespace

namespace {

// A user's right click on a cell; `look` sees the menu as it showed.
void RightClickCell(SRecRig&, CWaveGridCtrl& g, int row, int column,
                    const std::function<void(const recrig::CellMenu&)>& look) {
  look(recrig::ReadCellMenu(g, row, column));
}

using recrig::EntryEnabled;

// The mouse moved over a cell of a grid.
void HoverCell(CWaveGridCtrl& g, int row, int column) { PointAtCell(g, row, column); }

// Escape pressed on the keyboard while a grid has the focus (the test
// display gives keys to the window under the pointer).
void PressEscape(CWaveGridCtrl& grid) {
  const wxPoint at = grid.GetGridWindow()->ClientToScreen(wxPoint(4, 4));
  wxUIActionSimulator hand;
  hand.MouseMove(at);
  grid.SetFocus();
  nuvtest::PumpRounds(3);
  hand.Char(WXK_ESCAPE);
  nuvtest::PumpRounds(3);
}

}  // namespace

TEST(ReconciliationPage, BothCellMenusOfferWhatTheClickedCellAllows) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  using namespace tide;
  // The difference dialogs are offered where the pair differs (AGE in V4,
  // by its long caption and response count), never on one side alone or on
  // a pair that agrees (AGE-r2).
  struct SCase {
    const char* campaign;
    const char* volume;
    int column;
    std::vector<std::pair<unsigned, bool>> states;
  };
  const SCase questions[] = {
      {"AGE",
       "V4",
       4,
       {{32798, true},
        {ID_BREAK_QUESTION_MATCHING, true},
        {ID_REMATCH_SOURCE_QUESTION, false},
        {ID_CREATE_CAMPAIGN_QUESTION, false},
        {ID_REMOVE_CAMPAIGN_QUESTION, true},
        {ID_REORDER_RESPONSES, true}}},
      {"AGE",
       "V4",
       10,
       {{ID_REMATCH_SOURCE_QUESTION, true},
        {ID_REMOVE_CAMPAIGN_QUESTION, false},
        {ID_REORDER_RESPONSES, false}}},
      {"SOLO",
       "Not matched",
       4,
       {{32798, false},
        {ID_BREAK_QUESTION_MATCHING, false},
        {ID_REMATCH_SOURCE_QUESTION, false},
        {ID_CREATE_CAMPAIGN_QUESTION, false},
        {ID_REMOVE_CAMPAIGN_QUESTION, true},
        {ID_REORDER_RESPONSES, false}}},
      {"SEX",
       "V3",
       10,
       {{ID_BREAK_QUESTION_MATCHING, false},
        {ID_REMATCH_SOURCE_QUESTION, true},
        {ID_CREATE_CAMPAIGN_QUESTION, true},
        {ID_REMOVE_CAMPAIGN_QUESTION, false},
        {ID_REORDER_RESPONSES, false}}},
  };
  for (const SCase& c : questions) {
    SCOPED_TRACE(std::string(c.campaign) + " " + c.volume + " column " + std::to_string(c.column));
    const int row = RowOf(rig.Q(), c.campaign, c.volume);
    ASSERT_NE(row, -1);
    bool opened = false;
    RightClickCell(rig, rig.Q(), row, c.column, [&](const recrig::CellMenu& menu) {
      opened = true;
      for (const auto& [id, on] : c.states) EXPECT_EQ(EntryEnabled(menu, id), on) << id;
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(rig.Q().GetFocusRow(), row);
  }

  // Responses of AGE in V2: AGE-r1 removed in this wave, AGE-r2 matched.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  struct SResponseCase {
    const char* campaign;
    const char* source;
    int column;
    std::vector<std::pair<unsigned, bool>> states;
  };
  const SResponseCase responses[] = {
      {"AGE-r2",
       "AGE-r2",
       4,
       {{32804, false},
        {ID_BREAK_RESPONSE_MATCHING, true},
        {ID_REMATCH_SOURCE_RESPONSE, false},
        {ID_CREATE_CAMPAIGN_RESPONSE, false},
        {ID_REMOVE_CAMPAIGN_RESPONSE, true},
        {ID_MERGE_CAMPAIGN_RESPONSE, true}}},
      {"AGE-r2",
       "AGE-r2",
       8,
       {{ID_REMATCH_SOURCE_RESPONSE, true},
        {ID_REMOVE_CAMPAIGN_RESPONSE, false},
        {ID_MERGE_CAMPAIGN_RESPONSE, false}}},
      {"AGE-r1",
       "AGE-r1",
       4,
       {{ID_BREAK_RESPONSE_MATCHING, true},
        {ID_REMOVE_CAMPAIGN_RESPONSE, false},
        {ID_MERGE_CAMPAIGN_RESPONSE, false}}},
  };
  for (const SResponseCase& c : responses) {
    SCOPED_TRACE(std::string(c.campaign) + " column " + std::to_string(c.column));
    const int row = ResponseRowOf(rig.R(), c.campaign, c.source);
    ASSERT_NE(row, -1);
    RightClickCell(rig, rig.R(), row, c.column, [&](const recrig::CellMenu& menu) {
      for (const auto& [id, on] : c.states) EXPECT_EQ(EntryEnabled(menu, id), on) << id;
    });
  }
  // A source-only response row offers its creation and its re-match.
  rig.R().GoToCell(ResponseRowOf(rig.R(), "AGE-r2", "AGE-r2"), 4);
  ChooseFromCellMenu(rig, false, ID_BREAK_RESPONSE_MATCHING);
  RightClickCell(rig, rig.R(), ResponseRowOf(rig.R(), "Not matched", "AGE-r2"), 8,
                 [&](const recrig::CellMenu& menu) {
                   EXPECT_TRUE(EntryEnabled(menu, ID_CREATE_CAMPAIGN_RESPONSE));
                   EXPECT_TRUE(EntryEnabled(menu, ID_REMATCH_SOURCE_RESPONSE));
                   EXPECT_FALSE(EntryEnabled(menu, ID_BREAK_RESPONSE_MATCHING));
                   EXPECT_FALSE(EntryEnabled(menu, ID_MERGE_CAMPAIGN_RESPONSE));
                 });

  // Armed, the re-match ends when its grid's menu opens, and the entry is
  // offered again; an armed merge turns its own entry off.
  const int r1 = ResponseRowOf(rig.R(), "AGE-r1", "AGE-r1");
  ASSERT_TRUE(recrig::ChooseFromCell(rig.R(), r1, 8, ID_REMATCH_SOURCE_RESPONSE));
  EXPECT_TRUE(rig.Page().IsResponseRematchArmed());
  RightClickCell(rig, rig.R(), r1, 8, [&](const recrig::CellMenu& menu) {
    EXPECT_FALSE(rig.Page().IsResponseRematchArmed());
    EXPECT_TRUE(EntryEnabled(menu, ID_REMATCH_SOURCE_RESPONSE));
  });
  const int r2 = ResponseRowOf(rig.R(), "AGE-r2", "Not matched");
  ASSERT_TRUE(recrig::ChooseFromCell(rig.R(), r2, 4, ID_MERGE_CAMPAIGN_RESPONSE));
  EXPECT_TRUE(rig.Page().IsMergeArmed());
  RightClickCell(rig, rig.R(), r2, 4, [&](const recrig::CellMenu& menu) {
    EXPECT_FALSE(EntryEnabled(menu, ID_MERGE_CAMPAIGN_RESPONSE));
  });
  // A right click on the questions grid disarms its question re-match.
  const int sexV3 = RowOf(rig.Q(), "SEX", "V3");
  ASSERT_TRUE(recrig::ChooseFromCell(rig.Q(), sexV3, 10, ID_REMATCH_SOURCE_QUESTION));
  EXPECT_TRUE(rig.Page().IsQuestionRematchArmed());
  RightClickCell(rig, rig.Q(), 0, 3, [](const recrig::CellMenu&) {});  // a header cell
  EXPECT_FALSE(rig.Page().IsQuestionRematchArmed());
}

TEST(ReconciliationPage, WhileArmedTheCursorShowsTheTargetsAndEscapeDisarms) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  using Cursor = tide::CRightReconciliationPage::EArmedCursor;
  tide::CRightReconciliationPage& page = rig.Page();
  const int sexV3 = RowOf(rig.Q(), "SEX", "V3");
  const int solo = RowOf(rig.Q(), "SOLO", "Not matched");
  // Unarmed, the cursor is the grid's own.
  HoverCell(rig.Q(), solo, 4);
  EXPECT_EQ(page.GetArmedCursor(), Cursor::None);
  rig.Q().GoToCell(sexV3, 10);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, true, tide::ID_REMATCH_SOURCE_QUESTION);
  HoverCell(rig.Q(), solo, 4);
  EXPECT_EQ(page.GetArmedCursor(), Cursor::Hand);
  EXPECT_TRUE(rig.Q().GetGridWindow()->GetCursor().IsOk());
  HoverCell(rig.Q(), solo, 10);  // the source side is no target
  EXPECT_EQ(page.GetArmedCursor(), Cursor::Refused);
  HoverCell(rig.R(), 2, 4);  // nothing armed on the responses grid
  EXPECT_EQ(page.GetArmedCursor(), Cursor::None);
  PressEscape(rig.Q());
  EXPECT_FALSE(page.IsQuestionRematchArmed());
  EXPECT_EQ(page.GetArmedCursor(), Cursor::None);
  HoverCell(rig.Q(), solo, 4);
  EXPECT_EQ(page.GetArmedCursor(), Cursor::None);

  // A response re-match and a merge, each ended by Escape.
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  const int r1 = ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1");
  const int r2 = ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2");
  rig.R().GoToCell(r1, 8);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, false, tide::ID_REMATCH_SOURCE_RESPONSE);
  HoverCell(rig.R(), r2, 4);
  EXPECT_EQ(page.GetArmedCursor(), Cursor::Hand);
  HoverCell(rig.R(), r2, 8);
  EXPECT_EQ(page.GetArmedCursor(), Cursor::Refused);
  PressEscape(rig.R());
  EXPECT_FALSE(page.IsResponseRematchArmed());
  EXPECT_EQ(page.GetArmedCursor(), Cursor::None);
  rig.R().GoToCell(r1, 4);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, false, tide::ID_MERGE_CAMPAIGN_RESPONSE);
  HoverCell(rig.R(), r1, 4);  // its own row
  EXPECT_EQ(page.GetArmedCursor(), Cursor::Refused);
  PressEscape(rig.R());
  EXPECT_FALSE(page.IsMergeArmed());
  EXPECT_EQ(page.GetArmedCursor(), Cursor::None);
}

TEST(ReconciliationPage, ACampaignResponseDroppedOnAnotherIsRemovedAsItsDuplicate) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CQuestion* sex = c.FindQuestionByShortcut("SEX");
  nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");

  // Starts refused: a merged response, one removed in this wave, a source cell.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V4"), 4);
  nuvtest::PumpRounds(2);
  struct SStart {
    int row, column;
    bool allowed;
  };
  const int merged = rig.Page().ResponseRows().GetRowOfKey(age->Modalities[2]->ModalityID);
  const int removed = rig.Page().ResponseRows().GetRowOfKey(age->Modalities[0]->ModalityID);
  const int master = rig.Page().ResponseRows().GetRowOfKey(age->Modalities[1]->ModalityID);
  ASSERT_GE(merged, 2);
  ASSERT_GE(removed, 2);
  for (const SStart& s :
       {SStart{merged, 4, false}, SStart{master, 4, false}, SStart{removed, 4, false}}) {
    rig.R().GoToCell(s.row, s.column);
    EXPECT_EQ(rig.R().StartDrag(false), s.allowed) << s.row;
  }

  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  const int r1 = ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1");
  const int r2 = ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2");
  const std::string start = rtest::Dump(c);
  const int undoStart = rig.core.GetUndoCount();
  // Targets: another campaign response, never a source cell; its own row does nothing.
  rig.R().GoToCell(r2, 3);
  ASSERT_TRUE(rig.R().StartDrag(false));
  EXPECT_EQ(rig.R().onDragOver(r1, 4), 0);
  EXPECT_LT(rig.R().onDragOver(r1, 8), 0);
  DragCell(rig.R(), r2, 3, r2, 4);
  EXPECT_EQ(rtest::Dump(c), start);
  // Answered No: nothing.
  nuvtest::Prompter().AnswerMessage(IDNO, "Remove the campaign response 'SEX-r2'");
  DragCell(rig.R(), r2, 3, r1, 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rtest::Dump(c), start);
  // Yes: SEX-r2 goes as of this wave; its source was already beside SEX-r1.
  nuvtest::Prompter().AnswerMessage(IDYES,
                                    "Break response matching between campaign response \"SEX-r2\" "
                                    "and source response \"SEX-r2\"");
  // Then the two captions offered to the caption libraries: the dialog
  // opens with its button adding them, and is cancelled.
  nuvtest::Prompter().AnswerMessage(IDYES, "Would you like to add the response captions to the captions library?");
  bool offered = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        wxWindow* add = user.Dialog().GetDlgItem(tide::CCaptionLibraryDlg::IDC_ADD_RESPONSES);
        offered = add && add->IsShown();
        ASSERT_TRUE(user.Click(IDCANCEL));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CCaptionLibraryDlg::IDD);
  DragCell(rig.R(), r2, 3, r1, 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(sex->Modalities[1]->IsDeleted);
  EXPECT_EQ(sex->Modalities[1]->DeletionWaveID, 2);
  ExpectOneUndoableStep(rig, start, undoStart);

  // Onto a response without a source in this volume: the confirmation adds
  // the matching; the command moves it only where the kept one is not seen.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  rig.R().GoToCell(ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1"), 4);
  ChooseFromCellMenu(rig, false, tide::ID_BREAK_RESPONSE_MATCHING);
  const std::string broken = rtest::Dump(c);
  const int undoBroken = rig.core.GetUndoCount();
  nuvtest::Prompter().AnswerMessage(
      IDYES,
      "Add response matching between campaign response \"SEX-r1\" and source response \"SEX-r2\"");
  nuvtest::Prompter().AnswerMessage(IDNO, "Would you like to add the response captions to the captions library?");
  DragCell(rig.R(), ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), 4,
           ResponseRowOf(rig.R(), "SEX-r1", "Not matched"), 2);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(sex->Modalities[1]->IsDeleted);
  ExpectOneUndoableStep(rig, broken, undoBroken);
}

// A merge's composite: the break when the merged response has a source in
// the volume, its removal flag unless already set, its deletion wave, the
// merging itself.
TEST(ReconciliationPage, AMergeRunsFourThreeOrTwoStepsAsItsResponseNeeds) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  nuvra_wave::CCampaign& c = rig.C();
  // SOLO-r1 carries the removal flag with no deletion wave yet.
  nuvra_wave::CModality* soloR1 = c.FindQuestionByShortcut("SOLO")->Modalities[0];
  ASSERT_TRUE(
      rig.Run(std::make_unique<tide::CCmdChangeModality>(&c, soloR1, 1, tide::CValue("True"))));
  struct SCase {
    std::int32_t wave;
    const char* question;
    const char* volume;
    const char* merged;
    const char* target;
    const char* broken;  // the response whose matching goes first
    int steps;
  };
  const SCase cases[] = {
      {2, "SEX", "V2", "SEX-r2", "SEX-r1", "SEX-r1", 4},  // matched: its break first
      {2, "SEX", "V2", "SEX-r2", "SEX-r1", "SEX-r2", 3},
      {1, "SOLO", "V1", "SOLO-r1", "SOLO-r2", "SOLO-r1", 2},  // already flagged removed
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(std::string(k.merged) + " " + std::to_string(k.steps));
    rig.ShowReconciliation(k.wave);
    rig.Q().GoToCell(RowOf(rig.Q(), k.question, k.volume), 4);
    nuvtest::PumpRounds(2);
    rig.R().GoToCell(ResponseRowOf(rig.R(), k.broken, k.broken), 4);
    nuvtest::PumpRounds(2);
    ChooseFromCellMenu(rig, false, tide::ID_BREAK_RESPONSE_MATCHING);
    const bool mergedHasSource = std::string(k.broken) != k.merged;
    const int row = ResponseRowOf(rig.R(), k.merged, mergedHasSource ? k.merged : "Not matched");
    const int target = ResponseRowOf(rig.R(), k.target, mergedHasSource ? "Not matched" : k.target);
    ASSERT_NE(row, -1);
    ASSERT_NE(target, -1);
    const std::string start = rtest::Dump(c);
    const int undoStart = rig.core.GetUndoCount();
    rig.R().GoToCell(row, 4);
    nuvtest::PumpRounds(2);
    ChooseFromCellMenu(rig, false, tide::ID_MERGE_CAMPAIGN_RESPONSE);
    nuvtest::Prompter().AnswerMessage(IDYES, "Merge campaign response");
    ClickCell(rig.R(), target, 4);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    const auto* composite =
        dynamic_cast<const tide::CMetaCmd*>(rig.core.History().GetLastUndoCommand());
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->GetCommandCount(), k.steps);
    // The merged look at once.
    const nuvra_wave::CModality* merged = nullptr;
    for (const auto& m : c.Modalities)
      if (m->GetShortCaption(c.CurrentLanguageID) == k.merged) merged = m.get();
    ASSERT_TRUE(merged);
    EXPECT_EQ(rig.R().GetItemImage(rig.Page().ResponseRows().GetRowOfKey(merged->ModalityID), 1),
              5);
    ExpectOneUndoableStep(rig, start, undoStart, merged->ModalityID);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(rig.core.Undo());
    nuvtest::PumpRounds(3);
  }
}

TEST(ReconciliationPage, RematchingASourceResponseOffersToRemoveAResponseNewInTheWave) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CCampaign& c = rig.C();
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  // SEX-r2's source becomes a campaign response of its own, new in this wave.
  rig.R().GoToCell(ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), 4);
  ChooseFromCellMenu(rig, false, tide::ID_BREAK_RESPONSE_MATCHING);
  rig.R().GoToCell(ResponseRowOf(rig.R(), "Not matched", "SEX-r2"), 8);
  nuvtest::PumpRounds(2);
  const std::size_t count = c.Modalities.size();
  ChooseFromCellMenu(rig, false, tide::ID_CREATE_CAMPAIGN_RESPONSE);
  ASSERT_EQ(c.Modalities.size(), count + 1);
  const nuvra_wave::CModality* made = c.Modalities.back().get();
  const int madeRow = rig.Page().ResponseRows().GetRowOfKey(made->ModalityID);
  ASSERT_GE(madeRow, 2);
  EXPECT_EQ(rig.R().GetItemImage(madeRow, 1), 2);  // new in the wave
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());

  // Its source dragged onto SEX-r2: the new response is offered for removal; Yes removes it.
  const std::string start = rtest::Dump(c);
  nuvtest::Prompter().AnswerMessage(IDYES,
                                    "Add response matching between campaign response \"SEX-r2\"");
  nuvtest::Prompter().AnswerMessage(IDYES, "remove the campaign modality");
  DragCell(rig.R(), rig.Page().ResponseRows().GetRowOfKey(made->ModalityID), 8,
           ResponseRowOf(rig.R(), "SEX-r2", "Not matched"), 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_NE(rtest::Dump(c), start);
  EXPECT_TRUE(made->IsDeleted);
  EXPECT_NE(ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), -1);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
}

namespace {

// A row found again by what it shows: campaign text, source text and, in
// the questions grid, the volume.
struct SRowTexts {
  std::string campaign, source, volume;
};

std::vector<SRowTexts> ShownRowsOf(CWaveGridCtrl& g, bool questions) {
  std::vector<SRowTexts> rows;
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    rows.push_back({g.GetItemText(row, 4), g.GetItemText(row, questions ? 10 : 8),
                    questions ? g.GetItemText(row, 13) : std::string()});
  return rows;
}

int FindShown(CWaveGridCtrl& g, bool questions, const SRowTexts& shown) {
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    if (g.GetItemText(row, 4) == shown.campaign &&
        g.GetItemText(row, questions ? 10 : 8) == shown.source &&
        (!questions || g.GetItemText(row, 13) == shown.volume))
      return row;
  return -1;
}

bool MenuOffers(SRecRig& rig, bool questions, int row, unsigned id) {
  wxMenu menu;
  if (!rig.Page().BuildCellMenu(questions, row, menu)) return false;
  wxMenuItem* item = menu.FindItem(platform::ui::WxId(id));
  return item && item->IsEnabled();
}

// Runs a gesture with every confirmation answered Yes; when it ran a
// command, the rows after it, after its undo and after its redo are patched
// without a load and agree with a fresh load; the last undo leaves the
// campaign as it was.
void CycleGesture(SRecRig& rig, const std::string& what, const std::function<void()>& gesture) {
  SCOPED_TRACE(what);
  const std::string before = rtest::Dump(rig.C());
  const int undo = rig.core.GetUndoCount();
  for (int i = 0; i < 4; ++i) nuvtest::Prompter().AnswerMessage(IDYES);
  int loads = rig.Page().GetLoadCount();
  gesture();
  nuvtest::PumpRounds(2);
  nuvtest::Prompter().Reset();
  if (rig.core.GetUndoCount() == undo) return;
  const std::string after = rtest::Dump(rig.C());
  EXPECT_EQ(rig.Page().GetLoadCount(), loads);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  // A gesture may run more than one group (a removal offered after a
  // re-match): undone group by group until the campaign is as it was.
  auto step = [&](bool undoing) {
    loads = rig.Page().GetLoadCount();
    ASSERT_TRUE(undoing ? rig.core.Undo() : rig.core.Redo());
    nuvtest::PumpRounds(2);
    EXPECT_EQ(rig.Page().GetLoadCount(), loads) << (undoing ? "undo" : "redo");
    recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  };
  int groups = 0;
  while (rtest::Dump(rig.C()) != before && rig.core.GetUndoCount() > undo && groups < 4) {
    step(true);
    ++groups;
  }
  for (int i = 0; i < groups; ++i) step(false);
  EXPECT_EQ(rtest::Dump(rig.C()), after);
  for (int i = 0; i < groups; ++i) step(true);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
}

// A drag that the target accepts; false when it refuses the drop.
bool DropCell(CWaveGridCtrl& g, int fromRow, int fromColumn, int toRow, int toColumn) {
  g.GoToCell(fromRow, fromColumn);
  nuvtest::PumpRounds(2);
  if (!g.StartDrag(false)) return false;
  const wxRect rect = g.CellToRect(toRow, toColumn);
  int x = 0, y = 0;
  g.CalcScrolledPosition(rect.x + rect.width / 2, rect.y + rect.height / 2, &x, &y);
  constexpr unsigned both = platform::ui::DROPEFFECT_COPY | platform::ui::DROPEFFECT_MOVE;
  if (g.DropCore().Over({g.GetClipboardFormat()}, x, y, 0, both) == platform::ui::DROPEFFECT_NONE) {
    g.DropCore().Leave();
    return false;
  }
  platform::ui::CDragData data(
      std::vector<platform::ui::CClipboardItem>{{g.GetClipboardFormat(), {0}}});
  g.DropCore().Drop(data, x, y, 0, both);
  nuvtest::PumpRounds(3);
  return true;
}

// Every command of the grids' cell menus and the re-match drags, on the
// rows a listing option leaves: those of the questions grid, those of the
// responses grid (AGE's, with its deleted and merged responses) or both.
void CycleEveryGesture(SRecRig& rig, bool questionGestures, bool responseGestures) {
  const auto questionRows = ShownRowsOf(rig.Q(), true);
  for (const SRowTexts& shown : questionRows) {
    if (!questionGestures) break;
    const std::string name = shown.campaign + "/" + shown.source + "/" + shown.volume;
    for (unsigned id : {tide::ID_BREAK_QUESTION_MATCHING, tide::ID_CREATE_CAMPAIGN_QUESTION,
                        tide::ID_REMOVE_CAMPAIGN_QUESTION}) {
      const int row = FindShown(rig.Q(), true, shown);
      ASSERT_NE(row, -1) << name;
      rig.Q().GoToCell(row, id == tide::ID_CREATE_CAMPAIGN_QUESTION ? 10 : 4);
      nuvtest::PumpRounds(1);
      if (!MenuOffers(rig, true, row, id)) continue;
      CycleGesture(rig, name + " command " + std::to_string(id),
                   [&] { rig.Page().RunCellCommand(id); });
    }
    // Its source dropped on the first row of another campaign question.
    if (shown.source == "Not matched") continue;
    for (const SRowTexts& target : questionRows) {
      if (target.campaign == shown.campaign || target.campaign == "Not matched") continue;
      bool dropped = false;
      CycleGesture(rig, name + " dropped on " + target.campaign, [&] {
        dropped = DropCell(rig.Q(), FindShown(rig.Q(), true, shown), 10,
                           FindShown(rig.Q(), true, target), 4);
      });
      if (dropped) break;
    }
  }
  for (const std::string question : {"AGE"}) {
    if (!responseGestures) break;
    int questionRow = -1;
    for (const SRowTexts& shown : questionRows)
      if (shown.campaign == question && shown.source != "Not matched" && questionRow == -1)
        questionRow = FindShown(rig.Q(), true, shown);
    if (questionRow == -1) continue;
    const SRowTexts questionShown = ShownRowsOf(rig.Q(), true)[questionRow - 2];
    auto focusQuestion = [&] {
      rig.Q().GoToCell(FindShown(rig.Q(), true, questionShown), 4);
      nuvtest::PumpRounds(1);
    };
    focusQuestion();
    const auto responseRows = ShownRowsOf(rig.R(), false);
    for (const SRowTexts& shown : responseRows) {
      const std::string name = question + ": " + shown.campaign + "/" + shown.source;
      for (unsigned id : {tide::ID_BREAK_RESPONSE_MATCHING, tide::ID_CREATE_CAMPAIGN_RESPONSE,
                          tide::ID_REMOVE_CAMPAIGN_RESPONSE}) {
        focusQuestion();
        const int row = FindShown(rig.R(), false, shown);
        ASSERT_NE(row, -1) << name;
        rig.R().GoToCell(row, id == tide::ID_CREATE_CAMPAIGN_RESPONSE ? 8 : 4);
        nuvtest::PumpRounds(1);
        if (!MenuOffers(rig, false, row, id)) continue;
        CycleGesture(rig, name + " command " + std::to_string(id),
                     [&] { rig.Page().RunCellCommand(id); });
      }
      if (shown.source == "Not matched") continue;
      for (const SRowTexts& target : responseRows) {
        if (target.campaign == shown.campaign || target.campaign == "Not matched") continue;
        focusQuestion();
        bool dropped = false;
        CycleGesture(rig, name + " dropped on " + target.campaign, [&] {
          dropped = DropCell(rig.R(), FindShown(rig.R(), false, shown), 8,
                             FindShown(rig.R(), false, target), 4);
        });
        if (dropped) break;
      }
    }
  }
}

}  // namespace

// Each listing option switched off in turn (the flags of the page's
// question and response listings): commands, undos and redos still patch
// the rows, dropping those the options hide and inserting those they list.
TEST(ReconciliationPage, UnderEachListingOptionCommandsUndoAndRedoPatchTheRowsOfAFreshLoad) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct SCase {
    const char* name;
    std::vector<int> off;
  };
  const SCase cases[] = {
      {"all listed", {}},
      {"question pairs with differences hidden", {2}},
      {"question pairs without differences hidden", {3}},
      {"campaign questions without source hidden", {4}},
      {"source questions without campaign question hidden", {5}},
      {"response pairs with differences hidden", {11}},
      {"response pairs without differences hidden", {12}},
      {"campaign responses without source hidden", {13}},
      {"source responses without campaign response hidden", {14}},
      {"new responses not listed regardless", {13, 15}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SRecRig rig;
    rig.BuildReconciledCampaign();
    for (int flag : c.off)
      rig.core.Settings().viewOptions.flags[static_cast<std::size_t>(flag)] = 0;
    rig.ShowReconciliation(2);
    ASSERT_GT(rig.Q().GetRowCount(), CWaveGridCtrl::kFixedRows);
    const bool responseOption = !c.off.empty() && c.off.front() >= 11;
    CycleEveryGesture(rig, !responseOption, c.off.empty() || responseOption);
  }
}

namespace {

// The rows fading, each as (grid, campaign text, source text).
std::set<std::tuple<int, std::string, std::string>> FadingRows(SRecRig& rig) {
  std::set<std::tuple<int, std::string, std::string>> rows;
  for (const auto& flash : rig.Page().Flashes().Flashes()) {
    CWaveGridCtrl& g = flash.grid == 1 ? rig.Q() : rig.R();
    rows.emplace(flash.grid, g.GetItemText(flash.row, 4),
                 g.GetItemText(flash.row, flash.grid == 1 ? 10 : 8));
  }
  return rows;
}

int QuestionRowOf(CWaveGridCtrl& g, const std::string& campaign, const std::string& source,
                  const std::string& volume) {
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    if (g.GetItemText(row, 4) == campaign && g.GetItemText(row, 10) == source &&
        g.GetItemText(row, 13) == volume)
      return row;
  return -1;
}

}  // namespace

// A new execution fades the rows it joined or changed; the rows a matching
// that ended leaves behind take their colours at once, and the focus goes
// to the pair the change made, else to the item of the one it ended.
TEST(ReconciliationPage, ANewExecutionFadesWhatItJoinedOrChangedAndFocusesTheRowItMade) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  auto yes = [] {
    for (int i = 0; i < 4; ++i) nuvtest::Prompter().AnswerMessage(IDYES);
  };

  // Break This Matching on AGE in V4 (yellow, it differs): no fade, the
  // focus on AGE.
  const int ageV4 = QuestionRowOf(rig.Q(), "AGE", "AGE", "V4");
  ASSERT_NE(ageV4, -1);
  EXPECT_TRUE(rig.Q().IsItemBold(ageV4, 4));
  rig.Q().GoToCell(ageV4, 4);
  nuvtest::PumpRounds(2);
  ChooseFromCellMenu(rig, true, tide::ID_BREAK_QUESTION_MATCHING);
  EXPECT_TRUE(rig.Page().Flashes().IsEmpty());
  EXPECT_EQ(rig.Q().GetItemText(rig.Q().GetFocusRow(), 4), "AGE");
  // Its undo joins the pair again and focuses it, wherever the focus is.
  rig.Q().GoToCell(QuestionRowOf(rig.Q(), "SOLO", "Not matched", "Not matched"), 4);
  nuvtest::PumpRounds(2);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.Q().GetFocusRow(), QuestionRowOf(rig.Q(), "AGE", "AGE", "V4"));

  // AGE's source in V4 dropped on SOLO: the joined row fades, AGE's rows
  // and the source left over do not; the focus is on the joined row after
  // the execution and the redo, back on AGE's pair after the undo.
  yes();
  DragCell(rig.Q(), QuestionRowOf(rig.Q(), "AGE", "AGE", "V4"), 10,
           QuestionRowOf(rig.Q(), "SOLO", "Not matched", "Not matched"), 4);
  nuvtest::Prompter().Reset();
  const int joined = QuestionRowOf(rig.Q(), "SOLO", "AGE", "V4");
  ASSERT_NE(joined, -1);
  const auto fading = FadingRows(rig);
  EXPECT_TRUE(fading.count({1, "SOLO", "AGE"}));
  for (const auto& [grid, campaign, source] : fading)
    EXPECT_TRUE(grid == 0 || campaign == "SOLO") << campaign << "/" << source;
  EXPECT_EQ(rig.Q().GetFocusRow(), joined);
  rig.Page().FinishFlashes();
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.Q().GetFocusRow(), QuestionRowOf(rig.Q(), "AGE", "AGE", "V4"));
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_TRUE(rig.Page().Flashes().IsEmpty());
  EXPECT_EQ(rig.Q().GetFocusRow(), QuestionRowOf(rig.Q(), "SOLO", "AGE", "V4"));
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);

  // A response's source dropped on another response: the focus on the pair made.
  rig.Q().GoToCell(QuestionRowOf(rig.Q(), "SEX", "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  yes();
  DragCell(rig.R(), ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1"), 8,
           ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), 4);
  nuvtest::Prompter().Reset();
  EXPECT_EQ(rig.R().GetFocusRow(), ResponseRowOf(rig.R(), "SEX-r2", "SEX-r1"));
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.R().GetFocusRow(), ResponseRowOf(rig.R(), "SEX-r2", "SEX-r1"));
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);

  // SEX-r2 recorded as differing, so its row is yellow.
  nuvra_wave::CModality* r2 = rig.C().FindQuestionByShortcut("SEX")->Modalities[1];
  auto showSex = [&] {
    rig.Page().GetWaveDiffs()->modalityDiffs.emplace(
        r2->ModalityID,
        tide::PropertyDiff{9, std::make_shared<tide::CCaptionDiffInfo>(rig.C().CurrentLanguageID)});
    rig.Q().GoToCell(QuestionRowOf(rig.Q(), "AGE", "AGE", "V2"), 4);
    nuvtest::PumpRounds(2);
    rig.Q().GoToCell(QuestionRowOf(rig.Q(), "SEX", "SEX", "V2"), 4);
    nuvtest::PumpRounds(2);
    ASSERT_NE(ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), -1);
    ASSERT_TRUE(rig.R().IsItemBold(ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), 4));
  };

  // Dropped on SEX-r1 as its duplicate: the removed response's row takes
  // its colours at once.
  showSex();
  nuvtest::Prompter().AnswerMessage(IDYES, "Break response matching");
  nuvtest::Prompter().AnswerMessage(IDNO, "Would you like to add the response captions to the captions library?");
  DragCell(rig.R(), ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), 3,
           ResponseRowOf(rig.R(), "SEX-r1", "SEX-r1"), 4);
  nuvtest::Prompter().Reset();
  ASSERT_TRUE(r2->IsDeleted);
  for (const auto& [grid, campaign, source] : FadingRows(rig))
    EXPECT_FALSE(grid == 0 && campaign == "SEX-r2") << source;
  rig.Page().FinishFlashes();
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);

  // Removed as of the wave: its row fades from yellow.
  showSex();
  rig.R().GoToCell(ResponseRowOf(rig.R(), "SEX-r2", "SEX-r2"), 4);
  nuvtest::PumpRounds(2);
  yes();
  ChooseFromCellMenu(rig, false, tide::ID_REMOVE_CAMPAIGN_RESPONSE);
  nuvtest::Prompter().Reset();
  ASSERT_TRUE(r2->IsDeleted);
  bool fades = false;
  for (const auto& [grid, campaign, source] : FadingRows(rig))
    fades = fades || (grid == 0 && campaign == "SEX-r2");
  EXPECT_TRUE(fades);

  // The removed response stays light grey until the next load; its undo
  // gives the default background back, its redo the grey again.
  constexpr tide::Colour lightGrey = 0xC8C8C8;
  rig.Page().FinishFlashes();
  auto r2Background = [&] {
    const int row = rig.Page().ResponseRows().GetRowOfKey(r2->ModalityID);
    return row >= CWaveGridCtrl::kFixedRows ? rig.R().GetItemBkColour(row, 2) : 0u;
  };
  EXPECT_EQ(r2Background(), lightGrey);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  rig.Q().GoToCell(QuestionRowOf(rig.Q(), "SEX", "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  EXPECT_NE(r2Background(), lightGrey);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  rig.Q().GoToCell(QuestionRowOf(rig.Q(), "SEX", "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  EXPECT_EQ(r2Background(), lightGrey);
  ASSERT_TRUE(rig.Page().LoadWave(2));
  rig.Q().GoToCell(QuestionRowOf(rig.Q(), "SEX", "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  EXPECT_EQ(r2Background(), tide::kDefaultColour);

  // A campaign question removed as of the wave: the same.
  const int solo = QuestionRowOf(rig.Q(), "SOLO", "Not matched", "Not matched");
  rig.Q().GoToCell(solo, 4);
  nuvtest::PumpRounds(2);
  yes();
  ChooseFromCellMenu(rig, true, tide::ID_REMOVE_CAMPAIGN_QUESTION);
  nuvtest::Prompter().Reset();
  rig.Page().FinishFlashes();
  auto soloBackground = [&] {
    const int row = QuestionRowOf(rig.Q(), "SOLO", "Not matched", "Not matched");
    return row >= CWaveGridCtrl::kFixedRows ? rig.Q().GetItemBkColour(row, 3) : 0u;
  };
  EXPECT_EQ(soloBackground(), lightGrey);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(soloBackground(), tide::kDefaultColour);
}

namespace {

// Answers the next modal dialog of `id` by clicking `button`.
void AnswerDialogWith(int id, int button) {
  nuvtest::Prompter().AnswerDialog(
      [button](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ASSERT_TRUE(user.Click(button));
        EXPECT_TRUE(user.WaitClosed());
      },
      id);
}

// What every volume's questions and responses are matched to, however the
// matchings are recorded.
std::string EffectiveMatchings(const nuvra_wave::CCampaign& c) {
  std::string out;
  for (const auto& wave : c.Waves)
    for (const auto& volume : wave->Volumes) {
      for (const auto& question : c.Questions) {
        std::string id;
        if (volume->GetQuestionSourceIDAt(volume->VolumeID, question->QuestionID, id))
          out += volume->Name + " q" + std::to_string(question->QuestionID) + "=" + id + "\n";
      }
      for (const auto& response : c.Modalities)
        if (const auto* m = volume->FindModalityMatchingAt(response->ModalityID, volume->VolumeID))
          out += volume->Name + " r" + std::to_string(response->ModalityID) + "=" + m->ModalitySourceID + "\n";
    }
  return out + std::to_string(c.Questions.size()) + " questions, " + std::to_string(c.Modalities.size()) +
         " responses\n";
}

// Reconcile Questions on a campaign that already holds questions asks
// whether caption libraries apply: Cancel, or Cancel in the libraries'
// dialog, stops; No and Yes-then-Reconcile reconcile, one undo step.
TEST(TreeReconcile, TheCaptionLibraryQuestionDecidesWhetherAndHowTheWaveIsReconciled) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct SCase {
    int answer;
    int libraryButton;  // 0: the libraries' dialog does not open
    bool reconciles;
  };
  const std::vector<SCase> cases{{IDCANCEL, 0, false},
                                 {IDYES, IDCANCEL, false},
                                 {IDNO, 0, true},
                                 {IDYES, IDOK, true}};
  for (const SCase& k : cases) {
    SRecRig rig;
    rig.BuildReconciledCampaign();
    ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdUnreconcileVolume>(&rig.C(), 4, false)));
    rig.Tree().RebuildTree();
    rig.Tree().Tree().SelectItem(rig.WaveItem(2));
    const std::string before = rtest::Dump(rig.C());
    const int undoCount = rig.core.GetUndoCount();
    nuvtest::Prompter().AnswerMessage(k.answer, "Do you want to apply a caption library during reconciliation?");
    if (k.libraryButton) AnswerDialogWith(tide::CCaptionLibraryDlg::IDD, k.libraryButton);
    ASSERT_TRUE(rig.ChooseFromTree(rig.WaveItem(2), tide::ID_RECONCILE_QUESTIONS));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << k.answer;
    EXPECT_EQ(rig.C().FindVolume(4)->Status == nuvra_wave::CVolume::kStatusReconciled, k.reconciles) << k.answer;
    EXPECT_EQ(rig.core.GetUndoCount(), undoCount + (k.reconciles ? 1 : 0)) << k.answer;
    if (!k.reconciles) EXPECT_EQ(rtest::Dump(rig.C()), before) << k.answer;
  }
}

// Redo Reconciliation on a second wave whose one volume follows the first
// wave's: Cancel in its dialog changes nothing; Reconcile takes back the
// hand-made break of SEX and gives the campaign of a fresh reconciliation,
// as one undo step.
// Each question's order beside its shortcut, then each response's.
std::string Orders(const nuvra_wave::CCampaign& c) {
  std::string out;
  for (const auto& q : c.Questions) {
    out += q->Shortcut + "@" + std::to_string(q->Order) + ":";
    for (const auto* r : q->Modalities) out += " " + std::to_string(r->ModalityOrder);
    out += "\n";
  }
  return out;
}

TEST(TreeReconcile, RedoReconciliationGivesTheFreshReconciliationBackAsOneUndoStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // The second wave's volumes all inherit from the first wave's one; SEX's
  // matching is broken by hand in one of them before Redo.
  struct SShape {
    const char* name;
    int volumes;
    std::int32_t brokenIn;
  };
  const SShape shapes[] = {
      {"one volume", 1, 2},
      {"three volumes, broken in the first", 3, 2},
      {"three volumes, broken in the middle", 3, 3},
  };
  for (const SShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    SRecRig rig;
    nuvra_wave::CCampaign& c = rig.C();
    const auto source = [] {
      return rtest::MakeSource(
          {1033}, {rtest::Closed(10, "AGE", 3, 100), rtest::Closed(11, "SEX", 2, 110)});
    };
    rtest::AddVolume(c, 1, 1, 1, {1}, {1, 2}).SourceQuestionnaire = source();
    ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdReconcileWave>(
        rtest::Context(c), c.Waves[0].get(), false, false, nullptr, nullptr, false, false)));
    for (int v = 2; v < 2 + shape.volumes; ++v)
      rtest::AddVolume(c, 2, v, 1, {1}, {1, 2}).SourceQuestionnaire = source();
    ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdReconcileWave>(
        rtest::Context(c), c.Waves[1].get(), false, false, nullptr, nullptr, false, false)));
    const std::string fresh = EffectiveMatchings(c);
    const std::string freshOrders = Orders(c);
    nuvra_wave::CQuestion* sex = c.FindQuestionByShortcut("SEX");
    ASSERT_TRUE(sex);
    ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdBreakQuesMatching>(
        &c, c.FindVolume(shape.brokenIn), sex, std::string("11"))));
    rig.Tree().RebuildTree();
    rig.Tree().Tree().SelectItem(rig.WaveItem(2));
    std::string sourceID;
    ASSERT_FALSE(c.FindVolume(shape.brokenIn)
                     ->GetQuestionSourceIDAt(shape.brokenIn, sex->QuestionID, sourceID))
        << "broken by hand";
    const std::string before = rtest::Dump(c);
    const int undoCount = rig.core.GetUndoCount();
    AnswerDialogWith(tide::CReReconciliationOptionsDlg::IDD, IDCANCEL);
    ASSERT_TRUE(rig.ChooseFromTree(rig.WaveItem(2), tide::ID_REDO_RECONCILIATION));
    EXPECT_EQ(rtest::Dump(c), before);
    EXPECT_EQ(rig.core.GetUndoCount(), undoCount);

    AnswerDialogWith(tide::CReReconciliationOptionsDlg::IDD, IDOK);
    ASSERT_TRUE(rig.ChooseFromTree(rig.WaveItem(2), tide::ID_REDO_RECONCILIATION));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
    for (int v = 2; v < 2 + shape.volumes; ++v) {
      EXPECT_EQ(c.FindVolume(v)->Status, nuvra_wave::CVolume::kStatusReconciled) << v;
      EXPECT_TRUE(c.FindVolume(v)->GetQuestionSourceIDAt(v, sex->QuestionID, sourceID)) << v;
      EXPECT_EQ(sourceID, "11") << v;
    }
    EXPECT_EQ(EffectiveMatchings(c), fresh);
    EXPECT_EQ(Orders(c), freshOrders);
    EXPECT_TRUE(rig.Right().IsReconciliationPageShown());
    const std::string redone = rtest::Dump(c);
    ASSERT_TRUE(rig.core.Undo());
    nuvtest::PumpRounds(3);
    EXPECT_EQ(rtest::Dump(c), before);
    ASSERT_TRUE(rig.core.Redo());
    nuvtest::PumpRounds(3);
    EXPECT_EQ(rtest::Dump(c), redone);
  }
}

// The progress window titled so, when one is shown.
bool ProgressShown(const std::string& title) {
  for (wxWindow* window : wxTopLevelWindows)
    if (window->IsShown() && window->GetLabel().utf8_string() == title) return true;
  return false;
}

// Redo Reconciliation of a wave of three volumes, chosen from the tree's
// menu: its progress window opens from the click, before any removal, the
// bar moves while the volumes are unreconciled, and the window's events are
// handled meanwhile (so it repaints); one window for the whole run, closed
// at its end.
TEST(TreeReconcile, RedoReconciliationShowsItsProgressFromTheClick) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  nuvra_wave::CCampaign& c = rig.C();
  const std::string before = rtest::Dump(c);
  const auto someReconciled = [&c] {
    for (const auto& volume : c.FindWave(2)->Volumes)
      if (volume->Status == nuvra_wave::CVolume::kStatusReconciled) return true;
    return false;
  };
  struct SMove {
    int pos;
    bool removing, shown, painted;
  };
  std::vector<SMove> moves;
  std::vector<std::string> opened;
  std::string atOpen;
  int painted = -1;
  rig.Tree().Tree().Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
    if (painted >= 0) ++painted;
    event.Skip();
  });
  // The frame's own progress window, watched.
  class CWatched : public tide::CProgressSink {
   public:
    CWatched(std::unique_ptr<tide::CProgressSink> real, std::function<void(int)> moved)
        : m_real(std::move(real)), m_moved(std::move(moved)) {}
    void SetText(const std::string& text) override { m_real->SetText(text); }
    void SetPos(int pos) override {
      m_real->SetPos(pos);
      m_moved(pos);
    }
    int GetPos() const override { return m_real->GetPos(); }
    void Close() override { m_real->Close(); }

   private:
    std::unique_ptr<tide::CProgressSink> m_real;
    std::function<void(int)> m_moved;
  };
  auto real = rig.core.Hooks().makeProgress;
  ASSERT_TRUE(real);
  rig.core.Hooks().makeProgress = [&](const std::string& title, const std::string& text, int range) {
    opened.push_back(title);
    atOpen = rtest::Dump(c);
    auto shown = real(title, text, range);
    // Drawn again once the window is up: painted only if the work lets the display's events through.
    painted = 0;
    rig.Tree().Tree().Refresh();
    return std::make_unique<CWatched>(std::move(shown), [&, title](int pos) {
      moves.push_back({pos, someReconciled(), ProgressShown(title), painted > 0});
    });
  };
  rig.Tree().Tree().SelectItem(rig.WaveItem(2));
  AnswerDialogWith(tide::CReReconciliationOptionsDlg::IDD, IDOK);
  ASSERT_TRUE(rig.ChooseFromTree(rig.WaveItem(2), tide::ID_REDO_RECONCILIATION));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  rig.core.Hooks().makeProgress = real;

  ASSERT_EQ(opened, std::vector<std::string>{"Reconciliation Progress..."});
  EXPECT_EQ(atOpen, before) << "the window opened after a removal";
  // The removals' moves come until every volume of the wave is unreconciled.
  std::vector<int> removing;
  bool paintedWhileRemoving = false;
  std::size_t i = 0;
  for (; i < moves.size() && moves[i].removing; ++i) {
    removing.push_back(moves[i].pos);
    paintedWhileRemoving = paintedWhileRemoving || moves[i].painted;
  }
  for (const SMove& move : moves) EXPECT_TRUE(move.shown) << move.pos;
  ASSERT_GE(removing.size(), 3u) << "the bar stood still while the volumes were unreconciled";
  EXPECT_TRUE(std::is_sorted(removing.begin(), removing.end()));
  EXPECT_GT(removing.back(), removing.front());
  EXPECT_TRUE(paintedWhileRemoving) << "the tree was not painted during the removals";
  ASSERT_LT(i, moves.size()) << "the reconciliation moved no bar";
  EXPECT_GT(moves.back().pos, removing.back());
  for (const auto& volume : c.FindWave(2)->Volumes)
    EXPECT_EQ(volume->Status, nuvra_wave::CVolume::kStatusReconciled) << volume->VolumeID;
  EXPECT_FALSE(ProgressShown("Reconciliation Progress..."));
  EXPECT_TRUE(rig.frame->IsEnabled());
  EXPECT_NE(rtest::Dump(c), before);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), before);
}

}  // namespace
