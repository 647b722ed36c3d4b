// The campaign of the reconciliation page's tests, built and reconciled
// by commands and opened in Tide's real main frame, and the helpers the
// page's test files share.
#pragma once

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/aui/auibar.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/LeftView.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/OverviewBar.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/RightView.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "campaign/views/MatchingRules.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/Commands.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace recrig {

using tide::CWaveGridCtrl;

struct SRecRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  platform::ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;

  SRecRig() {
    frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    frame->SetSize(1200, 900);
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SRecRig() {
    frame->Destroy();
    nuvtest::PumpRounds();
  }
  nuvra_wave::CCampaign& C() { return *core.GetCampaign(); }
  tide::CLeftView& Tree() { return *frame->GetCampaignTree(); }
  tide::CRightView& Right() { return *frame->GetItemPane(); }
  tide::CRightReconciliationPage& Page() { return *Right().GetReconciliationPage(); }
  CWaveGridCtrl& Q() { return Page().QuestionGrid(); }
  CWaveGridCtrl& R() { return Page().ResponseGrid(); }

  bool Run(std::unique_ptr<tide::CCmdVirtual> command) {
    std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
    const bool ran = core.ExecuteCommand(command, delegates);
    nuvtest::PumpRounds(3);
    return ran;
  }

  // A first wave of one volume (AGE, SEX, SOLO), then the wave shown:
  // three volumes that inherit from the first, AGE and SEX in each (AGE's
  // long caption differs in the last), EXTRA new in the last; then SEX's
  // matching broken in the second volume, a response of AGE deleted in the
  // wave and another merged in the last volume.
  void BuildReconciledCampaign() {
    nuvra_wave::CCampaign& c = C();
    c.Name = "Coffee campaign";
    rtest::AddVolume(c, 1, 1, 1, {1}, {1, 2}).SourceQuestionnaire = rtest::MakeSource(
        {1033}, {rtest::Closed(10, "AGE", 3, 100), rtest::Closed(11, "SEX", 2, 110),
                 rtest::Closed(12, "SOLO", 2, 120)});
    c.Waves[0]->Name = "Autumn";
    ASSERT_TRUE(Run(std::make_unique<tide::CCmdReconcileWave>(
        rtest::Context(c), c.Waves[0].get(), false, false, nullptr, nullptr, false, false)));
    for (int v = 2; v <= 4; ++v) {
      nuvra_wave::CVolume& volume = rtest::AddVolume(c, 2, v, 1, {1}, {1, 2});
      std::vector<rtest::SSrcQuestion> questions{rtest::Closed(10, "AGE", 3, 100),
                                                 rtest::Closed(11, "SEX", 2, 110)};
      if (v == 4) {
        questions[0].captions[1033].second = "How old are you, last volume?";
        questions.push_back(rtest::Closed(13, "EXTRA", 2, 130));
      }
      volume.SourceQuestionnaire = rtest::MakeSource({1033}, questions);
    }
    c.Waves[1]->Name = "Spring";
    ASSERT_TRUE(Run(std::make_unique<tide::CCmdReconcileWave>(
        rtest::Context(c), c.Waves[1].get(), false, false, nullptr, nullptr, false, false)));
    nuvra_wave::CVolume* v3 = c.FindVolume(3);
    nuvra_wave::CVolume* v4 = c.FindVolume(4);
    nuvra_wave::CQuestion* sex = c.FindQuestionByShortcut("SEX");
    nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
    ASSERT_TRUE(sex && age && age->Modalities.size() == 3u);
    ASSERT_TRUE(Run(std::make_unique<tide::CCmdBreakQuesMatching>(&c, v3, sex, std::string("11"))));
    ASSERT_TRUE(Run(std::make_unique<tide::CCmdChangeModality>(&c, age->Modalities[0], 1,
                                                               tide::CValue("True"))));
    ASSERT_TRUE(Run(
        std::make_unique<tide::CCmdChangeModality>(&c, age->Modalities[0], 10, tide::CValue(2))));
    ASSERT_TRUE(Run(std::make_unique<tide::CCmdMergeModalities>(&c, v4, age->Modalities[1],
                                                                age->Modalities[2])));
    Tree().RebuildTree();
  }

  wxTreeItemId WaveItem(std::int32_t waveID) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = Tree().Tree().GetFirstChild(Tree().Tree().GetRootItem(), cookie);
         item.IsOk(); item = Tree().Tree().GetNextChild(Tree().Tree().GetRootItem(), cookie))
      if (Tree().RecordOf(item)->id == waveID) return item;
    return {};
  }

  // Where the pointer goes on an item of the campaign tree.
  wxPoint TreePoint(const wxTreeItemId& item) {
    wxTreeCtrl& tree = Tree().Tree();
    tree.EnsureVisible(item);
    wxRect r;
    EXPECT_TRUE(tree.GetBoundingRect(item, r, true));
    return r.GetPosition() + wxPoint(8, r.height / 2);
  }
  // A right click on a tree item and the command chosen from its menu with
  // the pointer; false when the menu lacks it or shows it greyed.
  bool ChooseFromTree(const wxTreeItemId& item, unsigned id) {
    if (!item.IsOk()) return false;
    frame->Raise();
    const bool chosen = nuvtest::CMenuUser().ChoosePopupId(Tree().Tree(), TreePoint(item), platform::ui::WxId(id));
    nuvtest::PumpRounds(3);
    return chosen;
  }
  // What a user does: select the wave, open its menu, take Show Reconciliation.
  void ShowReconciliation(std::int32_t waveID) {
    const wxTreeItemId item = WaveItem(waveID);
    ASSERT_TRUE(item.IsOk());
    Tree().Tree().SelectItem(item);
    ASSERT_TRUE(ChooseFromTree(item, tide::ID_SHOW_RECONCILIATION));
    // The fades stand still at their start: a test reads them at its own
    // pace, however loaded the machine (FinishFlashes ends them).
    if (Right().GetReconciliationPage())
      Page().Flashes() = tide::CColourFlashes([] { return 0LL; });
  }
  // The frame's bar: an item as its opened menu shows it, and chosen.
  bool BarShows(unsigned id) {
    const nuvtest::SShownItem shown = nuvtest::CMenuUser().ShowMenuId(*frame, platform::ui::WxId(id));
    EXPECT_FALSE(shown.path.empty()) << id << " is on no menu of the bar";
    return shown.enabled;
  }
  bool ChooseFromBar(unsigned id) {
    const bool chosen = nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(id));
    nuvtest::PumpRounds(3);
    return chosen;
  }
  // Every command the bar's menus and the reconciliation tool bar show, and
  // whether it shows enabled (a command on both: as both show it).
  std::map<unsigned, bool> ShownCommands() {
    frame->Raise();
    nuvtest::PumpRounds();
    nuvtest::CMenuUser user;
    std::map<unsigned, bool> shown;
    for (const nuvtest::SShownItem& item : user.ReadMenuBar(*frame))
      if (item.id) shown[item.id] = item.enabled;
    for (const nuvtest::SShownItem& tool : user.ReadToolBar(RecBar(), "")) {
      const auto [at, fresh] = shown.emplace(tool.id, tool.enabled);
      EXPECT_TRUE(fresh || at->second == tool.enabled) << tool.id << " shows otherwise on the menu and the tool";
    }
    return shown;
  }
  // The reconciliation tool bar: a tool as drawn, and clicked.
  wxAuiToolBar& RecBar() { return *frame->GetToolBar(283); }
  bool ToolShows(unsigned id) {
    for (const nuvtest::SShownItem& tool : nuvtest::CMenuUser().ReadToolBar(RecBar(), ""))
      if (tool.id == id) return tool.enabled;
    ADD_FAILURE() << id << " is not on the reconciliation tool bar";
    return false;
  }
  bool ClickTool(unsigned id) {
    frame->Raise();
    const bool clicked = nuvtest::CMenuUser().ClickToolId(RecBar(), platform::ui::WxId(id));
    nuvtest::PumpRounds(3);
    return clicked;
  }
};

// The middle of a grid cell in the grid window's coordinates, the cell
// scrolled into view first.
inline wxPoint CellPoint(CWaveGridCtrl& g, int row, int column) {
  g.MakeCellVisible(row, column);
  nuvtest::PumpRounds(2);
  const wxRect rect = g.CellToRect(row, column);
  int x = 0, y = 0;
  g.CalcScrolledPosition(rect.x + rect.width / 2, rect.y + rect.height / 2, &x, &y);
  return {x, y};
}

// A left click on a cell with the pointer, a modifier key held down if asked.
inline void ClickCell(CWaveGridCtrl& g, int row, int column, int modifier = 0) {
  const wxPoint at = g.GetGridWindow()->ClientToScreen(CellPoint(g, row, column));
  wxUIActionSimulator hand;
  hand.MouseMove(at - wxPoint(1, 0));
  nuvtest::PumpRounds(2);
  hand.MouseMove(at);
  nuvtest::PumpRounds(2);
  if (modifier) hand.KeyDown(modifier);
  hand.MouseClick();
  if (modifier) hand.KeyUp(modifier);
  nuvtest::PumpRounds(3);
}

// A key pressed on the keyboard with `window` holding the focus (the test
// display gives keys to the window under the pointer).
inline void PressKey(wxWindow& window, int key, int modifiers = 0) {
  wxUIActionSimulator hand;
  hand.MouseMove(window.ClientToScreen(wxPoint(4, 4)));
  window.SetFocus();
  nuvtest::PumpRounds(3);
  hand.Char(key, modifiers);
  nuvtest::PumpRounds(3);
}

// A cell's menu as a right click opens it: each command's id and whether it
// shows enabled.
using CellMenu = std::map<unsigned, bool>;
inline CellMenu ReadCellMenu(CWaveGridCtrl& g, int row, int column) {
  CellMenu shown;
  for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadPopup(*g.GetGridWindow(), CellPoint(g, row, column)))
    if (item.id) shown[item.id] = item.enabled;
  nuvtest::PumpRounds(2);
  return shown;
}
inline bool EntryEnabled(const CellMenu& menu, unsigned id) {
  const auto it = menu.find(id);
  return it != menu.end() && it->second;
}
// A right click on a cell and `id` chosen from its menu with the pointer.
inline bool ChooseFromCell(CWaveGridCtrl& g, int row, int column, unsigned id) {
  const bool chosen =
      nuvtest::CMenuUser().ChoosePopupId(*g.GetGridWindow(), CellPoint(g, row, column), platform::ui::WxId(id));
  nuvtest::PumpRounds(3);
  return chosen;
}

inline constexpr tide::Colour kRemovedBackground = 0xC8C8C8;

// One grid row whole, as a set compares it: the pair of keys, the volume,
// and every cell's text, image, colours and weight.
struct SGridRow {
  long key;
  std::string source;
  long volume;
  std::vector<std::string> cells;
  auto operator<=>(const SGridRow&) const = default;
};

inline void PrintTo(const SGridRow& r, std::ostream* out) {
  *out << "\n  " << r.key << "/" << r.source << "/" << r.volume << ":";
  for (const std::string& cell : r.cells) *out << " [" << cell << "]";
}

inline std::vector<SGridRow> GridRows(tide::CRightReconciliationPage& page, bool questions,
                                      long keepCaptionOf = 0) {
  CWaveGridCtrl& g = questions ? page.QuestionGrid() : page.ResponseGrid();
  std::vector<SGridRow> rows;
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row) {
    SGridRow r;
    r.key = questions ? page.QuestionRows().GetKeyOfRow(row) : page.ResponseRows().GetKeyOfRow(row);
    if (r.key <= 0) r.key = 0;
    r.source = questions ? page.SourceQuestionRows().GetKeyOfRow(row)
                         : page.SourceResponseRows().GetKeyOfRow(row);
    r.volume = g.GetItemData(row, questions ? 9 : 6);
    // The light grey of an item a change deleted or merged lasts until the
    // next load, which shows the grid's own colour.
    const int image = g.GetItemImage(row, 1);
    const bool removed = r.key > 0 && (image == 4 || image == 5);
    for (int column = 1; column < g.GetNumberCols(); ++column) {
      std::string text = g.GetItemText(row, column);
      if (!questions && column == 4 && r.key == keepCaptionOf && keepCaptionOf > 0) text = "(kept)";
      tide::Colour background = g.GetItemBkColour(row, column);
      if (removed && background == kRemovedBackground) background = tide::kDefaultColour;
      r.cells.push_back(text + "|" + std::to_string(g.GetItemImage(row, column)) + "|" +
                        std::to_string(g.GetItemFgColour(row, column)) + "|" +
                        std::to_string(background) + "|" +
                        std::to_string(g.IsItemBold(row, column)));
    }
    r.cells.push_back(std::to_string((questions ? page.QuestionOverview() : page.ResponseOverview())
                                         .GetIndicatorKind(row - CWaveGridCtrl::kFixedRows)));
    rows.push_back(std::move(r));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The shown wave's differences as a set of (question, volume, property)
// and (response, property).
inline std::multiset<std::tuple<long, long, long>> CacheOf(tide::CRightReconciliationPage& page) {
  std::multiset<std::tuple<long, long, long>> out;
  const tide::CampaignDiffsWaveEntry* entry = page.GetWaveDiffs();
  if (!entry) return out;
  for (const auto& [key, diff] : entry->questionDiffs)
    out.emplace(key.first, key.second, diff.first);
  for (const auto& [id, diff] : entry->modalityDiffs) out.emplace(id, -1, diff.first);
  return out;
}

// Patched agrees with reloaded: both grids and the shown wave's differences
// equal, as sets, those of a load that computes every difference again,
// with the focus on the same rows.
inline void ExpectPatchedAgreesWithReloaded(tide::CRightReconciliationPage& page,
                                            long keepCaptionOf = 0) {
  page.FinishFlashes();
  CWaveGridCtrl& q = page.QuestionGrid();
  CWaveGridCtrl& r = page.ResponseGrid();
  const int qRow = q.GetFocusRow();
  ASSERT_GE(qRow, CWaveGridCtrl::kFixedRows);
  const long qKey = page.QuestionRows().GetKeyOfRow(qRow);
  const std::string qSource = page.SourceQuestionRows().GetKeyOfRow(qRow);
  const long qVolume = q.GetItemData(qRow, 9);
  const int qColumn = q.GetFocusColumn();
  const int rRow = r.GetFocusRow(), rColumn = r.GetFocusColumn();
  const long rKey = rRow >= CWaveGridCtrl::kFixedRows ? page.ResponseRows().GetKeyOfRow(rRow) : 0;
  const std::string rSource = rRow >= CWaveGridCtrl::kFixedRows
                                  ? page.SourceResponseRows().GetKeyOfRow(rRow)
                                  : tide::kInvalidSourceKey;
  const auto questions = GridRows(page, true);
  const auto responses = GridRows(page, false, keepCaptionOf);
  const auto cache = CacheOf(page);
  if (tide::CampaignDiffsWaveEntry* entry = page.GetWaveDiffs()) entry->needsFullPass = true;
  ASSERT_TRUE(page.LoadWave(page.GetWaveID()));
  EXPECT_EQ(GridRows(page, true), questions);
  EXPECT_EQ(CacheOf(page), cache);
  for (int row = CWaveGridCtrl::kFixedRows; row < q.GetRowCount(); ++row)
    if ((qKey > 0 ? page.QuestionRows().GetKeyOfRow(row) == qKey
                  : qSource != tide::kInvalidSourceKey) &&
        page.SourceQuestionRows().GetKeyOfRow(row) == qSource &&
        (qSource == tide::kInvalidSourceKey || q.GetItemData(row, 9) == qVolume))
      q.GoToCell(row, std::max(qColumn, 1));
  nuvtest::PumpRounds(1);
  EXPECT_EQ(GridRows(page, false, keepCaptionOf), responses);
  // The response focus back where it was.
  for (int row = CWaveGridCtrl::kFixedRows;
       row < r.GetRowCount() && rRow >= CWaveGridCtrl::kFixedRows; ++row)
    if ((rKey > 0 ? page.ResponseRows().GetKeyOfRow(row) == rKey
                  : page.SourceResponseRows().GetKeyOfRow(row) == rSource) &&
        page.SourceResponseRows().GetKeyOfRow(row) == rSource)
      r.GoToCell(row, std::max(rColumn, 1));
  nuvtest::PumpRounds(1);
}

inline int RowOf(CWaveGridCtrl& g, const std::string& shortcut, const std::string& volume) {
  for (int row = CWaveGridCtrl::kFixedRows; row < g.GetRowCount(); ++row)
    if ((g.GetItemText(row, 4) == shortcut || g.GetItemText(row, 10) == shortcut) &&
        g.GetItemText(row, 13) == volume)
      return row;
  return -1;
}

}  // namespace recrig
