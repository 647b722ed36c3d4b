// The sweep of Tide's menus with a reconciliation page open: the coffee
// campaign's second wave shown, the bar's menus and its three tool bars,
// then the questions grid's popup on a matched row that differs, on a
// left-over source row and on a header cell, and the responses grid's popup
// on a matched response, each opened by a real right click and read as the
// toolkit shows it, against its table in tests/menus/.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>

#include <string>
#include <utility>
#include <vector>

#include "campaign/shell/tests/RecPageRig.h"
#include "platform/ui/testing/MenuUser.h"

namespace tide_reconciliation_sweep {

using recrig::RowOf;
using recrig::SRecRig;
using tide::CWaveGridCtrl;

// The middle of a cell, in the grid window's client pixels.
wxPoint CellMiddle(CWaveGridCtrl& g, int row, int column) {
  g.MakeCellVisible(row, column);
  nuvtest::PumpRounds(3);
  const wxRect rect = g.CellToRect(row, column);
  int x = 0, y = 0;
  g.CalcScrolledPosition(rect.x + rect.width / 2, rect.y + rect.height / 2, &x, &y);
  return {x, y};
}

TEST(ReconciliationMenuSweep, EveryMenuShownMatchesItsTableWithAReconciliationPageOpen) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  // Two user applications named, neither with a program: two greyed entries
  // of the Tools menu (unnamed, they would both show blank).
  rig.core.Settings().userApps.app1Title = "Duvodi";
  rig.core.Settings().userApps.app1Path.clear();
  rig.core.Settings().userApps.app2Title = "Zizuzoz";
  rig.core.Settings().userApps.app2Path.clear();
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  ASSERT_EQ(rig.Right().GetPageShown(), 1);
  nuvtest::CMenuUser user;
  const std::string tables = "campaign/shell/tests/menus/";
  nuvtest::ExpectShownAsTable(user.ReadMenuBar(*rig.frame), tables + "reconciliation-page.txt");
  std::vector<nuvtest::SShownItem> tools;
  for (const auto& [id, name] :
       {std::pair{128u, "Main"}, std::pair{283u, "Reconciliation"}, std::pair{291u, "Options"}}) {
    wxAuiToolBar* bar = rig.frame->GetToolBar(id);
    ASSERT_NE(bar, nullptr) << name;
    for (nuvtest::SShownItem& tool : user.ReadToolBar(*bar, std::string(name) + " > ")) tools.push_back(tool);
  }
  nuvtest::ExpectShownAsTable(tools, tables + "reconciliation-page-toolbars.txt");

  const int differs = RowOf(rig.Q(), "AGE", "V4");
  const int leftOver = RowOf(rig.Q(), "SEX", "V3");
  ASSERT_NE(differs, -1);
  ASSERT_NE(leftOver, -1);
  const struct {
    int row, column;
    const char* table;
    const char* picture;
  } questions[] = {
      {differs, 4, "reconciliation-question-popup-differs.txt", "tide-reconciliation-question-popup"},
      {leftOver, 10, "reconciliation-question-popup-left-over.txt", ""},
      {CWaveGridCtrl::kFixedRows - 1, 4, "reconciliation-question-header-popup.txt", ""},
  };
  for (const auto& c : questions)
    nuvtest::ExpectShownAsTable(
        user.ReadPopup(*rig.Q().GetGridWindow(), CellMiddle(rig.Q(), c.row, c.column), c.picture), tables + c.table);

  // AGE in V2: its response AGE-r2 matched and alike on both sides.
  rig.Q().GoToCell(RowOf(rig.Q(), "AGE", "V2"), 4);
  nuvtest::PumpRounds(2);
  int matched = -1;
  for (int row = CWaveGridCtrl::kFixedRows; row < rig.R().GetRowCount() && matched < 0; ++row)
    if (rig.R().GetItemText(row, 4) == "AGE-r2" && rig.R().GetItemText(row, 8) == "AGE-r2") matched = row;
  ASSERT_NE(matched, -1);
  nuvtest::ExpectShownAsTable(user.ReadPopup(*rig.R().GetGridWindow(), CellMiddle(rig.R(), matched, 4)),
                              tables + "reconciliation-response-popup-matched.txt");
}

}  // namespace tide_reconciliation_sweep
