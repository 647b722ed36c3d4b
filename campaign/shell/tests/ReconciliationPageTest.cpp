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

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/ReconcileCommands.h"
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

using recrig::KeepRecPicture;
using recrig::RowOf;
using recrig::SRecRig;

// One questions-grid row as the page shows it.
struct SShownRow {
  std::string campaign, source, volume;
  int campaignImage, sourceImage;
  tide::Colour campaignText, sourceText;
  bool bold;
  unsigned indicator;
  bool operator==(const SShownRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SShownRow& r) {
  return out << r.campaign << "|" << r.source << "|" << r.volume << "|" << r.campaignImage << ","
             << r.sourceImage << "|" << std::hex << r.campaignText << "," << r.sourceText
             << std::dec << "|" << r.bold << "|" << r.indicator;
}

std::vector<SShownRow> ShownQuestionRows(tide::CRightReconciliationPage& page) {
  std::vector<SShownRow> rows;
  CWaveGridCtrl& g = page.QuestionGrid();
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    rows.push_back(
        {g.GetItemText(row, 4), g.GetItemText(row, 10), g.GetItemText(row, 13),
         g.GetItemImage(row, 1), g.GetItemImage(row, 7), g.GetItemFgColour(row, 3),
         g.GetItemFgColour(row, 9),
         g.IsItemBold(row, 3) && g.IsItemBold(row, 9) && g.GetItemBkColour(row, 5) == tide::kYellow,
         page.QuestionOverview().GetIndicatorKind(row - CWaveGridCtrl::kFixedRows)});
  return rows;
}

// The rows a fresh walk of the model gives: key, volume, source ID.
std::vector<std::tuple<long, std::int32_t, std::string>> ModelRows(const nuvra_wave::CCampaign& c,
                                                                   std::int32_t waveID) {
  std::vector<std::tuple<long, std::int32_t, std::string>> rows;
  const nuvra_wave::CWave& wave = *c.FindWave(waveID);
  for (const auto& q : c.Questions) {
    if (q->QuestionID == 1 || c.IsWaveBefore(q->DeletionWaveID, waveID)) continue;
    bool any = false;
    for (const auto& v : wave.Volumes)
      if (const auto* m = v->FindQuestionMatchingAt(q->QuestionID, v->VolumeID)) {
        rows.emplace_back(q->QuestionID, v->VolumeID, m->SourceID);
        any = true;
      }
    if (!any) rows.emplace_back(q->QuestionID, -1, "");
  }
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
  const auto shown = ShownQuestionRows(rig.Page());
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
  KeepRecPicture(*rig.frame, "tide-reconciliation-page");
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
  EXPECT_FALSE(menu.FindItem(platform::ui::WxId(32795))->IsEnabled());  // comes with its command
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
  ASSERT_TRUE(page.RunDisplayCommand(tide::ID_VIEW_QUESTION_VOLUMES));
  EXPECT_GT(rig.Q().GetColSize(13), 0);
  EXPECT_TRUE(page.IsDisplayOptionOn(tide::ID_VIEW_QUESTION_VOLUMES));
  ASSERT_TRUE(page.RunDisplayCommand(tide::ID_VIEW_QUESTION_CODES));
  EXPECT_EQ(rig.Q().GetColSize(3), 0);
  EXPECT_EQ(rig.Q().GetColSize(9), 0);
  ASSERT_TRUE(page.RunDisplayCommand(tide::ID_VIEW_ENTRY_CODES));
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

TEST(ReconciliationPage, BreakingAMatchingIsOneUndoableStepWithTheRowsOfAFreshLoad) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  const std::string before = rtest::Dump(rig.C());
  const auto rowsBefore = ShownQuestionRows(rig.Page());

  // Break SEX in the second volume from its row.
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  rig.Page().OnBreakQuestionMatching();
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
  rig.Page().OnBreakResponseMatching();
  nuvtest::PumpRounds(3);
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
  EXPECT_NE(campaignOnly, -1);
  EXPECT_NE(sourceOnly, -1);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), beforeResponse);
  // Nothing to break on a row without a source: no command.
  const int undoCount = rig.core.GetUndoCount();
  rig.Q().GoToCell(RowOf(rig.Q(), "SOLO", "Not matched"), 4);
  rig.Page().OnBreakQuestionMatching();
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
}

// Stand-ins for the creation commands the page's flows wait for: a new
// campaign question made from the source (counters given back on undo) and
// a question matching, which can be told to fail.
class CFakeNewQuestion : public tide::CCmdVirtual {
 public:
  CFakeNewQuestion(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                   ::CQuestion* source)
      : CCmdVirtual(campaign), m_volume(volume), m_source(source) {}
  bool Execute(tide::CallBackInfoPtr& info) override {
    m_before = Snapshot();
    auto question = tide::NewQuestionFromSource(*m_campaign, *m_volume, *m_source, -1, false, -1);
    m_id = question->QuestionID;
    m_campaign->AddQuestion(std::move(question));
    m_after = Snapshot();
    CreateCallBackInfo(info);
    return true;
  }
  bool Undo(tide::CallBackInfoPtr& info) override {
    m_detached = m_campaign->RemoveQuestion(m_id);
    Restore(m_before);
    CreateCallBackInfo(info);
    return m_detached != nullptr;
  }
  bool Redo(tide::CallBackInfoPtr& info) override {
    if (!m_detached) return false;
    m_campaign->AddQuestion(std::move(m_detached));
    Restore(m_after);
    CreateCallBackInfo(info);
    return true;
  }
  std::string GetDescription() const override { return "new question"; }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override {
    auto record = std::make_unique<tide::CCallBackInfoPageNewItem>();
    record->questionID = m_id;
    info = std::move(record);
  }

 private:
  // The counters and every question's order, which the insertion renumbers.
  struct SState {
    std::int32_t maxQuestion = 0, maxOrder = 0;
    std::map<std::int32_t, std::int32_t> orders;
  };
  SState Snapshot() const {
    SState state{m_campaign->MaxQuestionID, m_campaign->MaxOrder, {}};
    for (const auto& q : m_campaign->Questions) state.orders[q->QuestionID] = q->Order;
    return state;
  }
  void Restore(const SState& state) {
    m_campaign->MaxQuestionID = state.maxQuestion;
    m_campaign->MaxOrder = state.maxOrder;
    for (const auto& q : m_campaign->Questions)
      if (auto it = state.orders.find(q->QuestionID); it != state.orders.end())
        q->Order = it->second;
    std::stable_sort(m_campaign->Questions.begin(), m_campaign->Questions.end(),
                     [](const auto& a, const auto& b) { return a->Order < b->Order; });
    m_campaign->RebuildQuestionIndex();
  }

  nuvra_wave::CVolume* m_volume;
  ::CQuestion* m_source;
  std::int32_t m_id = 0;
  SState m_before, m_after;
  std::unique_ptr<nuvra_wave::CQuestion> m_detached;
};

class CFakeCreateQuesMatching : public tide::CCmdVirtual {
 public:
  CFakeCreateQuesMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                          nuvra_wave::CQuestion* question, ::CQuestion* source, bool fail)
      : CCmdVirtual(campaign),
        m_volume(volume),
        m_question(question),
        m_source(source),
        m_fail(fail) {}
  bool Execute(tide::CallBackInfoPtr& info) override {
    if (m_fail) return false;
    m_volume->AddQuestionMatching(tide::NewQuestionMatching(
        m_question->QuestionID, std::to_string(m_source->GetCodeQuestion()), *m_volume));
    CreateCallBackInfo(info);
    return true;
  }
  bool Undo(tide::CallBackInfoPtr& info) override {
    m_detached = m_volume->RemoveQuestionMatching(m_question->QuestionID);
    CreateCallBackInfo(info);
    return m_detached != nullptr;
  }
  bool Redo(tide::CallBackInfoPtr& info) override {
    if (!m_detached) return false;
    m_volume->AddQuestionMatching(std::move(m_detached));
    CreateCallBackInfo(info);
    return true;
  }
  std::string GetDescription() const override { return "create question matching"; }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override {
    info = std::make_unique<tide::CCallBackInfo>();
  }

 private:
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CQuestion* m_question;
  ::CQuestion* m_source;
  bool m_fail;
  std::unique_ptr<nuvra_wave::CQuestionMatching> m_detached;
};

TEST(ReconciliationPage, CreatingACampaignQuestionIsOneGroupAndAFailureLeavesTheCampaignAsBefore) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  bool failMatching = false;
  tide::SPageCommandFactory& factory = rig.Page().CommandFactory();
  factory.newQuestion = [](nuvra_wave::CCampaign& c, nuvra_wave::CVolume& v, ::CQuestion& s) {
    return std::make_unique<CFakeNewQuestion>(&c, &v, &s);
  };
  factory.createQuestionMatching = [&failMatching](nuvra_wave::CCampaign& c, nuvra_wave::CVolume& v,
                                                   nuvra_wave::CQuestion& q, ::CQuestion& s) {
    return std::make_unique<CFakeCreateQuesMatching>(&c, &v, &q, &s, failMatching);
  };
  const std::string before = rtest::Dump(rig.C());
  const auto rowsBefore = ShownQuestionRows(rig.Page());
  const int undoBefore = rig.core.GetUndoCount();

  // The left-over SEX of the second volume becomes a campaign question of its own.
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V3"), 4);
  rig.Page().OnCreateCampaignQuestion();
  nuvtest::PumpRounds(3);
  const std::string after = rtest::Dump(rig.C());
  EXPECT_NE(after, before);
  EXPECT_EQ(PageRows(rig.Page()), ModelRows(rig.C(), 2));
  const int row = RowOf(rig.Q(), "SEX", "V3");
  ASSERT_NE(row, -1);
  EXPECT_EQ(rig.Q().GetItemText(row, 4), "SEX");
  EXPECT_EQ(rig.Q().GetItemImage(row, 1), 2);  // new in this wave
  const auto rowsAfter = ShownQuestionRows(rig.Page());
  // One Undo takes the whole group back, one Redo brings it again.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsBefore);
  EXPECT_EQ(rig.core.GetUndoCount(), undoBefore);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), after);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsAfter);

  // A matching that fails takes the new question back, and nothing earlier.
  failMatching = true;
  const int undoAfter = rig.core.GetUndoCount();
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V4"), 4);
  rig.Page().OnCreateCampaignQuestion();
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), after);
  EXPECT_EQ(rig.core.GetUndoCount(), undoAfter);
  EXPECT_EQ(ShownQuestionRows(rig.Page()), rowsAfter);

  // A row with a campaign question offers no creation; without the commands nothing runs.
  rig.Page().CommandFactory() = {};
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V4"), 4);
  rig.Page().OnCreateCampaignQuestion();
  EXPECT_EQ(rig.core.GetUndoCount(), undoAfter);
}

// Stand-ins for the response creation commands: a campaign response made
// from the source response, and its matching (which can be told to fail).
class CFakeNewModality : public tide::CCmdVirtual {
 public:
  CFakeNewModality(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                   nuvra_wave::CQuestion* question, const CModalite* source)
      : CCmdVirtual(campaign), m_volume(volume), m_question(question), m_source(source) {}
  bool Execute(tide::CallBackInfoPtr& info) override {
    m_before = {m_campaign->MaxModalityID, m_question->MaxModalityOrder};
    auto response =
        tide::NewModalityFromSource(*m_campaign, *m_volume, *m_question, *m_source, -1, false);
    m_id = response->ModalityID;
    response->AddCaption(tide::NewModalityCaption(m_question->QuestionID, m_id, 1033,
                                                  m_source->GetLocalisedShortCaption(1033)));
    nuvra_wave::CModality* added = response.get();
    m_campaign->AddModality(std::move(response));
    m_question->AddModality(added);
    m_after = {m_campaign->MaxModalityID, m_question->MaxModalityOrder};
    CreateCallBackInfo(info);
    return true;
  }
  bool Undo(tide::CallBackInfoPtr& info) override {
    m_question->RemoveModality(m_id);
    m_detached = m_campaign->RemoveModality(m_id);
    std::tie(m_campaign->MaxModalityID, m_question->MaxModalityOrder) = m_before;
    CreateCallBackInfo(info);
    return m_detached != nullptr;
  }
  bool Redo(tide::CallBackInfoPtr& info) override {
    if (!m_detached) return false;
    nuvra_wave::CModality* added = m_detached.get();
    m_campaign->AddModality(std::move(m_detached));
    m_question->AddModality(added);
    std::tie(m_campaign->MaxModalityID, m_question->MaxModalityOrder) = m_after;
    CreateCallBackInfo(info);
    return true;
  }
  std::string GetDescription() const override { return "new response"; }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override {
    auto record = std::make_unique<tide::CCallBackInfoPageNewItem>();
    record->modalityID = m_id;
    info = std::move(record);
  }

 private:
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CQuestion* m_question;
  const CModalite* m_source;
  std::int32_t m_id = 0;
  std::pair<std::int32_t, std::int32_t> m_before, m_after;
  std::unique_ptr<nuvra_wave::CModality> m_detached;
};

class CFakeCreateModMatching : public tide::CCmdVirtual {
 public:
  CFakeCreateModMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                         nuvra_wave::CModality* response, const CModalite* source, bool fail)
      : CCmdVirtual(campaign),
        m_volume(volume),
        m_response(response),
        m_source(source),
        m_fail(fail) {}
  bool Execute(tide::CallBackInfoPtr& info) override {
    if (m_fail) return false;
    const nuvra_wave::CQuestion* question = m_campaign->FindQuestion(m_response->QuestionID);
    m_volume->AddModalityMatching(tide::NewModalityMatching(
        m_response->ModalityID, std::to_string(m_source->GetCode()), *m_volume, *question));
    CreateCallBackInfo(info);
    return true;
  }
  bool Undo(tide::CallBackInfoPtr& info) override {
    m_detached = m_volume->RemoveModalityMatching(m_response->ModalityID);
    CreateCallBackInfo(info);
    return m_detached != nullptr;
  }
  bool Redo(tide::CallBackInfoPtr& info) override {
    if (!m_detached) return false;
    m_volume->AddModalityMatching(std::move(m_detached));
    CreateCallBackInfo(info);
    return true;
  }
  std::string GetDescription() const override { return "create response matching"; }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override {
    info = std::make_unique<tide::CCallBackInfo>();
  }

 private:
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CModality* m_response;
  const CModalite* m_source;
  bool m_fail;
  std::unique_ptr<nuvra_wave::CModalityMatching> m_detached;
};

int ResponseRowOf(CWaveGridCtrl& g, const std::string& campaign, const std::string& source) {
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    if (g.GetItemText(row, 4) == campaign && g.GetItemText(row, 8) == source) return row;
  return -1;
}

TEST(ReconciliationPage, CreatingACampaignResponseIsOneGroupAndAFailureLeavesTheCampaignAsBefore) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  bool failMatching = false;
  tide::SPageCommandFactory& factory = rig.Page().CommandFactory();
  factory.newModality = [](nuvra_wave::CCampaign& c, nuvra_wave::CVolume& v,
                           nuvra_wave::CQuestion& q, const CModalite& s) {
    return std::make_unique<CFakeNewModality>(&c, &v, &q, &s);
  };
  factory.createModalityMatching = [&failMatching](nuvra_wave::CCampaign& c, nuvra_wave::CVolume& v,
                                                   nuvra_wave::CModality& r, const CModalite& s) {
    return std::make_unique<CFakeCreateModMatching>(&c, &v, &r, &s, failMatching);
  };
  // AGE-r2 of the first volume left without its source response.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  rig.R().GoToCell(ResponseRowOf(rig.R(), "AGE-r2", "AGE-r2"), 4);
  rig.Page().OnBreakResponseMatching();
  nuvtest::PumpRounds(3);
  const std::string before = rtest::Dump(rig.C());
  const int undoBefore = rig.core.GetUndoCount();
  const int sourceRow = ResponseRowOf(rig.R(), "Not matched", "AGE-r2");
  ASSERT_NE(sourceRow, -1);
  // The same caption belongs to a response that appeared before: a new one is made.
  rig.R().GoToCell(sourceRow, 8);
  rig.Page().OnCreateCampaignResponse();
  nuvtest::PumpRounds(3);
  const std::string after = rtest::Dump(rig.C());
  EXPECT_NE(after, before);
  EXPECT_EQ(ResponseRowOf(rig.R(), "Not matched", "AGE-r2"), -1);
  const int created = ResponseRowOf(rig.R(), "AGE-r2", "AGE-r2");
  ASSERT_NE(created, -1);
  EXPECT_EQ(rig.R().GetItemImage(created, 1), 2);  // new in this wave
  EXPECT_EQ(rig.Q().GetItemText(rig.Q().GetFocusRow(), 4), "AGE");
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  EXPECT_EQ(rig.core.GetUndoCount(), undoBefore);
  EXPECT_NE(ResponseRowOf(rig.R(), "Not matched", "AGE-r2"), -1);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), after);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);

  // A failing matching takes the new response back, and not the break before it.
  failMatching = true;
  rig.R().GoToCell(ResponseRowOf(rig.R(), "Not matched", "AGE-r2"), 8);
  rig.Page().OnCreateCampaignResponse();
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  EXPECT_EQ(rig.core.GetUndoCount(), undoBefore);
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
  tide::SPageCommandFactory& factory = rig.Page().CommandFactory();
  int created = 0;
  factory.newQuestion = [&created](nuvra_wave::CCampaign& cc, nuvra_wave::CVolume& v,
                                   ::CQuestion& s) {
    ++created;
    return std::make_unique<CFakeNewQuestion>(&cc, &v, &s);
  };
  factory.createQuestionMatching = [](nuvra_wave::CCampaign& cc, nuvra_wave::CVolume& v,
                                      nuvra_wave::CQuestion& q, ::CQuestion& s) {
    return std::make_unique<CFakeCreateQuesMatching>(&cc, &v, &q, &s, false);
  };
  const std::string before = rtest::Dump(c);
  rig.Q().GoToCell(RowOf(rig.Q(), "EXTRA", "V3"), 4);
  rig.Page().OnCreateCampaignQuestion();
  nuvtest::PumpRounds(3);
  EXPECT_EQ(created, 0);  // the existing question is taken
  EXPECT_EQ(extra->AppearanceVolumeID, 3);
  for (const nuvra_wave::CModality* response : extra->Modalities)
    EXPECT_EQ(response->AppearanceVolumeID, 3);
  const int row = RowOf(rig.Q(), "EXTRA", "V3");
  ASSERT_NE(row, -1);
  EXPECT_EQ(rig.Page().QuestionRows().GetKeyOfRow(row), extra->QuestionID);
  const std::string after = rtest::Dump(c);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), before);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(c), after);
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
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.SetPosition({5, y});
  bar.ProcessWindowEvent(up);
  nuvtest::PumpRounds(2);
  EXPECT_EQ(rig.Q().GetFocusRow(), 6 + CWaveGridCtrl::kFixedRows);
  EXPECT_EQ(bar.m_marker, y);
  // Above the bar: the marker goes and nothing moves.
  wxMouseEvent above(wxEVT_LEFT_UP);
  above.SetPosition({5, 1});
  bar.ProcessWindowEvent(above);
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
  for (const auto& c : cases) {
    wxMenu menu;
    ASSERT_TRUE(rig.Page().BuildCellMenu(c.questions, c.row, menu));
    wxMenuItem* item = menu.FindItem(platform::ui::WxId(c.id));
    ASSERT_TRUE(item) << c.id;
    EXPECT_EQ(item->IsEnabled(), c.enabled) << c.row << " " << c.id;
  }
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  wxMenu responses;
  ASSERT_TRUE(rig.Page().BuildCellMenu(false, 3, responses));
  EXPECT_TRUE(
      responses.FindItem(platform::ui::WxId(tide::ID_BREAK_RESPONSE_MATCHING))->IsEnabled());
  EXPECT_FALSE(
      responses.FindItem(platform::ui::WxId(tide::ID_CREATE_CAMPAIGN_RESPONSE))->IsEnabled());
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

}  // namespace
