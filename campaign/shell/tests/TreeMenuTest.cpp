// The campaign tree's menu as the user meets it: a right click on an item
// opens it, each entry is enabled exactly by its rule (read as the toolkit
// shows it), and the entries chosen with the pointer do their work; F2
// renames in place.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "campaign/reconcile/RuleCommands.h"
#include "campaign/shell/tests/RecPageRig.h"
#include "campaign/shell/MaximiseDlg.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"

namespace {

using recrig::SRecRig;

wxPoint On(wxTreeCtrl& tree, const wxTreeItemId& item) {
  tree.EnsureVisible(item);
  wxRect r;
  EXPECT_TRUE(tree.GetBoundingRect(item, r, true));
  return r.GetPosition() + wxPoint(8, r.height / 2);
}

wxTreeItemId VolumeItem(SRecRig& rig, std::int32_t volumeID) {
  wxTreeCtrl& tree = rig.Tree().Tree();
  std::vector<wxTreeItemId> pending{tree.GetRootItem()};
  while (!pending.empty()) {
    const wxTreeItemId at = pending.back();
    pending.pop_back();
    const auto* record = rig.Tree().RecordOf(at);
    if (record && record->kind == 2 && record->id == volumeID) return at;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(at, cookie); c.IsOk(); c = tree.GetNextChild(at, cookie))
      pending.push_back(c);
  }
  return {};
}

// Three waves: the first with two reconciled volumes (the first one's
// questionnaire known), the second with one not reconciled, the third
// without volumes. Duvodi is the first user application (a script that
// notes its arguments); Zizuzoz is nowhere.
struct STreeRig : SRecRig {
  nuvtest::CTempFolder folder;
  std::string noted, source;
  STreeRig() {
    tide::InstallRuleCommands(core.Hooks());
    nuvra_wave::CCampaign& c = C();
    rtest::AddVolume(c, 1, 1, 1, {1}, {1}).Status = 2;
    rtest::AddVolume(c, 1, 2, 1, {1}, {1}).Status = 2;
    rtest::AddVolume(c, 2, 3, 1, {1}, {1}).Status = 0;
    auto empty = std::make_unique<nuvra_wave::CWave>();
    empty->WaveID = 3;
    empty->WaveOrder = 3;
    c.AddWave(std::move(empty));
    source = folder.File("autumn.qes");
    c.FindVolume(1)->MetaData.SourceString = source;
    noted = folder.File("noted.txt");
    const std::string script = folder.File("duvodi.sh");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << noted << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    core.Settings().userApps.app1Title = "Duvodi";
    core.Settings().userApps.app1Path = script;
    core.Settings().userApps.app2Title = "Zizuzoz";
    core.Settings().userApps.app2Path.clear();
    Tree().RebuildTree();
    Tree().Tree().ExpandAll();
    nuvtest::PumpRounds();
  }
  std::map<unsigned, bool> Shown(const wxTreeItemId& item) {
    std::map<unsigned, bool> out;
    for (const nuvtest::SShownItem& shown : nuvtest::CMenuUser().ReadPopup(Tree().Tree(), On(Tree().Tree(), item)))
      if (shown.id) out[shown.id] = shown.enabled;
    return out;
  }
};

TEST(TreeMenu, EveryEntryIsEnabledExactlyByItsRuleOnCampaignWavesAndVolumes) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  const wxTreeItemId campaign = rig.Tree().Tree().GetRootItem();
  const bool analysisBuilt = !platform::files::SuiteProgramPath("Zizuzoz").empty();
  const struct Case {
    const char* what;
    wxTreeItemId item;
    std::map<unsigned, bool> shown;
  } cases[] = {
      // An unreconciled volume somewhere: no new wave, no maximising; never saved: no folder.
      {"campaign", campaign, {{32788, false}, {32869, false}, {32870, false}, {32919, false}}},
      {"reconciled wave",
       rig.WaveItem(1),
       {{32786, true}, {32788, true}, {32846, true}, {32923, true}, {32793, false}, {32794, true}, {32819, true},
        {32859, true}, {32886, true}, {32795, true}}},
      {"wave with an unreconciled volume",
       rig.WaveItem(2),
       {{32786, true}, {32788, true}, {32846, false}, {32923, true}, {32793, true}, {32794, false}, {32819, false},
        {32859, false}, {32886, false}, {32795, true}}},
      {"wave without volumes",
       rig.WaveItem(3),
       {{32786, true}, {32788, true}, {32846, false}, {32923, false}, {32793, false}, {32794, false},
        {32819, false}, {32859, false}, {32886, true}, {32795, true}}},
      // The designer is found and the questionnaire known; the analysis program
      // only where the build put it beside the others.
      {"first volume of two", VolumeItem(rig, 1),
       {{32803, true}, {32918, analysisBuilt}, {32787, false}, {32861, true}}},
      {"last volume, no questionnaire", VolumeItem(rig, 2), {{32803, false}, {32918, false}, {32787, true}, {32861, true}}},
      {"unreconciled volume", VolumeItem(rig, 3), {{32803, false}, {32918, false}, {32787, true}, {32861, false}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.item.IsOk()) << c.what;
    EXPECT_EQ(rig.Shown(c.item), c.shown) << c.what;
  }
  // Every volume reconciled: the campaign offers a new wave and the maximising.
  rig.C().FindVolume(3)->Status = 2;
  EXPECT_EQ(rig.Shown(campaign), (std::map<unsigned, bool>{{32788, true}, {32869, false}, {32870, true}, {32919, true}}));
}

TEST(TreeMenu, OpenVolumeStartsTheDesignerAndMaximiseResponseCountIsOneUndoStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  for (const auto& volume : rig.C().Waves[1]->Volumes) volume->Status = 2;
  wxTreeCtrl& tree = rig.Tree().Tree();
  nuvtest::CMenuUser user;
  // The designer started with the volume's questionnaire.
  ASSERT_TRUE(user.ChoosePopupItem(tree, On(tree, VolumeItem(rig, 1)), "Open Volume in Nuvra Duvodi"));
  std::string noted;
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return platform::files::ReadFile(rig.noted, noted) && !noted.empty(); }, 5000));
  EXPECT_EQ(noted, rig.source + "\n");
  // Maximise Response Count from the campaign's menu: its dialog, then one undo step.
  ASSERT_FALSE(rig.core.CanUndo());
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser dialog(window);
        dialog.Ready();
        EXPECT_TRUE(dialog.Click(IDOK));
        EXPECT_TRUE(dialog.WaitClosed());
      },
      tide::CMaximiseResponseCountsDlg::IDD);
  nuvtest::Prompter().AnswerMessage(IDOK, "updated");
  ASSERT_TRUE(user.ChoosePopupItem(tree, On(tree, tree.GetRootItem()), "Maximise Response Count"));
  nuvtest::PumpRounds();
  EXPECT_TRUE(rig.core.CanUndo());
  EXPECT_TRUE(rig.core.Undo());
  EXPECT_FALSE(rig.core.CanUndo()) << "more than one step";
}

// Reconcile Unmatched Questions Only is offered on a wave without volumes,
// and chosen there it runs (one undo step, the wave's page shown) instead of
// doing nothing.
TEST(TreeMenu, ReconcileUnmatchedQuestionsOnlyRunsOnAWaveWithoutVolumes) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  wxTreeCtrl& tree = rig.Tree().Tree();
  const int undoCount = rig.core.GetUndoCount();
  rig.Tree().SelectWave(3, true);
  nuvtest::PumpRounds();
  ASSERT_TRUE(
      nuvtest::CMenuUser().ChoosePopupItem(tree, On(tree, rig.WaveItem(3)), "Reconcile Unmatched Questions Only"));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
  EXPECT_EQ(rig.Tree().GetSelectedWaveID(), 3);
  EXPECT_TRUE(rig.Right().IsReconciliationPageShown());
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
}

TEST(TreeMenu, F2RenamesAWaveInPlaceEnterKeepsEscapeDrops) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  rig.C().FindWave(1)->Name = "Autumn";
  rig.Tree().RebuildTree();
  wxTreeCtrl& tree = rig.Tree().Tree();
  const struct {
    int end;
    const char* name;
  } cases[] = {{WXK_ESCAPE, "Autumn"}, {WXK_RETURN, "Summer"}};
  wxUIActionSimulator hand;
  for (const auto& c : cases) {
    rig.Tree().SelectWave(1, true);
    // The keys go to the window under the pointer on the test display.
    hand.MouseMove(tree.ClientToScreen(On(tree, rig.WaveItem(1))));
    tree.SetFocus();
    nuvtest::PumpRounds();
    hand.Char(WXK_F2);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() != nullptr; }, 3000)) << "F2 opened no editor";
    tree.GetEditControl()->SelectAll();
    hand.Text("Summer");
    nuvtest::PumpRounds();
    hand.Char(c.end);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return tree.GetEditControl() == nullptr; }, 3000));
    nuvtest::PumpRounds();
    EXPECT_EQ(rig.C().FindWave(1)->Name, c.name);
  }
  // The rename is one undo step.
  EXPECT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds();
  EXPECT_EQ(rig.C().FindWave(1)->Name, "Autumn");
}

}  // namespace

namespace {

// The sweep: the bar's menus on the three-wave campaign with a wave, then a
// volume selected, and the tree's popup on each kind of item, read as
// shown, each against its table in tests/menus/.
TEST(TreeMenu, EveryMenuShownMatchesItsTableInEachState) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  nuvtest::CMenuUser user;
  wxTreeCtrl& tree = rig.Tree().Tree();
  rig.Tree().SelectWave(1, false);
  nuvtest::PumpRounds();
  nuvtest::ExpectShownAsTable(user.ReadMenuBar(*rig.frame), "campaign/shell/tests/menus/wave-selected.txt");
  rig.Tree().SelectVolume(3, false);
  nuvtest::PumpRounds();
  nuvtest::ExpectShownAsTable(user.ReadMenuBar(*rig.frame), "campaign/shell/tests/menus/volume-selected.txt");
  // The reconciled wave's popup is kept for the README as
  // tide-tree-menu-reconciled-wave.
  const struct {
    wxTreeItemId item;
    const char* table;
    const char* picture;
  } popups[] = {{tree.GetRootItem(), "campaign/shell/tests/menus/tree-popup-campaign.txt", ""},
                {rig.WaveItem(1), "campaign/shell/tests/menus/tree-popup-reconciled-wave.txt",
                 "tide-tree-menu-reconciled-wave"},
                {rig.WaveItem(2), "campaign/shell/tests/menus/tree-popup-unreconciled-wave.txt", ""},
                {VolumeItem(rig, 1), "campaign/shell/tests/menus/tree-popup-first-volume.txt", ""}};
  for (const auto& p : popups)
    nuvtest::ExpectShownAsTable(user.ReadPopup(tree, On(tree, p.item), p.picture), p.table);
}

}  // namespace
