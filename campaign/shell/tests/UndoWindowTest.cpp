// Ctrl+Z in Tide's window after the long steps, on the bundled sample's
// waves enlarged to 2,069 questions as the benchmark writes them: Reconcile
// Questions and Redo Reconciliation from the tree's menu, Edit > Merge
// Waves... through its wizard. Undo shows the busy cursor, and for the last
// two its progress window while the main window is painted; File > Save then
// writes a file whose dump (Python's sqlite3) is the one saved before the
// step. Each step's time and its Undo's are printed, for a reader to compare.
#include <gtest/gtest.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "bench/tide_reconcile/EnlargedWaves.h"
#include "campaign/dialogs/MergeWavesSheet.h"
#include "campaign/dialogs/ReReconciliationOptionsDlg.h"
#include "campaign/dialogs/tests/SampleWaves.h"
#include "campaign/shell/tests/RecPageRig.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/LongStepWatch.h"
#include "platform/ui/testing/TestPrompter.h"

namespace {

namespace ui = platform::ui;

constexpr long kExtra = 2000;

// The progress window of an Undo, while there is one on screen.
wxWindow* UndoProgress() {
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* window = dynamic_cast<wxTopLevelWindow*>(top))
      if (window->IsShown() && window->GetTitle().StartsWith("Undo ")) return window;
  return nullptr;
}

struct SUndoRig : recrig::SRecRig {
  nuvtest::CTempFolder folder;
  std::vector<std::string> sources;
  std::string path;
  std::vector<std::string> opened;  // the progress windows' titles

  SUndoRig() {
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    for (int w = 1; w <= 3; ++w) {
      const std::string name = "cafe-wave" + std::to_string(w) + ".qes";
      sources.push_back(folder.File(name));
      std::string error;
      EXPECT_TRUE(enlarged::WriteEnlargedWave(nuvtest::BuildDir() + "samples/" + name, sources.back(), w, kExtra,
                                              error))
          << error;
    }
    auto real = core.Hooks().makeProgress;
    core.Hooks().makeProgress = [this, real](const std::string& title, const std::string& text, int range) {
      opened.push_back(title);
      return real(title, text, range);
    };
    path = folder.File("study.vad");
  }

  mergetest::RunCommand Runner() {
    return [this](std::unique_ptr<tide::CCmdVirtual> command) { return Run(std::move(command)); };
  }

  // The campaign saved where the test keeps it, dumped.
  std::string SaveAndDump(bool fromMenu) {
    std::string error;
    if (fromMenu) {
      EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*frame, "File > Save"));
      nuvtest::PumpRounds(3);
    } else {
      EXPECT_TRUE(core.SaveCampaignTo(path, error)) << error;
    }
    const std::string out = path + ".dump";
    const std::string command = "python3 -c 'import sqlite3, sys; "
                                "print(\"\\n\".join(sqlite3.connect(sys.argv[1]).iterdump()))' '" +
                                path + "' > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  // Ctrl+Z watched as a user sees it: was a progress window on screen, the
  // cursor busy, the main window painted meanwhile?
  struct SSeen {
    bool progress = false, busy = false, painted = false;
  };
  SSeen CtrlZ(const std::string& picture, const char* step, double stepSeconds) {
    opened.clear();
    nuvtest::CLongStepWatch watch(*frame, UndoProgress, picture);
    const auto t0 = std::chrono::steady_clock::now();
    recrig::PressKey(Tree().Tree(), 'Z', wxMOD_CONTROL);
    nuvtest::PumpRounds(3);
    // With NUV_SCREENSHOT_DIR the picture taken during the wait adds its own 1.5 s.
    std::printf("%s: the step %.2f s, its Ctrl+Z %.2f s (key to the window idle again)\n", step, stepSeconds,
                Seconds(t0));
    return {watch.ProgressShown(), watch.Busy(), watch.Repainted()};
  }

  static double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  }
};

// The wizard of Edit > Merge Waves... answered with the mouse: the first two
// waves ticked, Next, Next, Merge, and Finish once the merge is done.
void AnswerMergeWizard(std::string& status) {
  const auto click = [](ui::CCheckListCtrl& list, long row) {
    const wxRect box = list.GetCheckRect(row);
    wxUIActionSimulator mouse;
    mouse.MouseMove(list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    return nuvtest::PumpUntil([&] { return list.IsChecked(row); });
  };
  nuvtest::Prompter().AnswerDialog([&status, click](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<tide::CMergeWavesSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    ui::CCheckListCtrl& list = *sheet.Selection().List();
    ASSERT_TRUE(click(list, 0) && click(list, 1));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &sheet.Options(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActiveIndex() == 2; }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    tide::CMergeWavesFinalPage& final = sheet.Final();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return final.HasStarted(); }));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !final.IsRunning(); }, 120000));
    status = final.GetDlgItemText(tide::CMergeWavesFinalPage::IDC_STATUS);
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    EXPECT_TRUE(user.WaitClosed());
  });
}

std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string p, q;
  while (true) {
    const bool more = static_cast<bool>(std::getline(x, p)), other = static_cast<bool>(std::getline(y, q));
    if (!more && !other) return "same";
    if (p != q || more != other) return "before: " + p + "\nafter undo: " + q;
  }
}

TEST(UndoWindow, CtrlZAfterTheLongStepsShowsTheWaitAndSavesTheCampaignAsBefore) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SUndoRig rig;
  nuvra_wave::CCampaign& c = rig.C();
  const nuvra_wave::CVolume* first =
      mergetest::AddReconciledWave(c, rig.Runner(), "W1", "", "V1", rig.sources[0], -1);
  ASSERT_NE(first, nullptr);
  ASSERT_GT(c.Questions.size(), static_cast<std::size_t>(kExtra));
  const nuvra_wave::CVolume* second =
      mergetest::AddReconciledWave(c, rig.Runner(), "W2", "", "V2", rig.sources[1], first->VolumeID);
  ASSERT_NE(second, nullptr);
  // The third wave added, not reconciled.
  auto wave = std::make_unique<tide::CCmdNewWave>(&c, -1, "W3", "", nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{},
                                                  nuvra_wave::SOleDate{});
  tide::CCmdNewWave* third = wave.get();
  ASSERT_TRUE(rig.Run(std::move(wave)));
  tide::SNewVolumeValues values;
  values.name = "V3";
  values.ancestorId = second->VolumeID;
  values.ancestorValues = 1;
  values.questionMethods = {0, 1, 2};
  values.responseMethods = {0, 1, 2};
  values.questionSource.SourceString = rig.sources[2];
  values.interviewSource.SourceString = rig.sources[2];
  auto volume = std::make_unique<tide::CCmdNewVolume>(&c, third->GetNewWave(), values);
  tide::CCmdNewVolume* made = volume.get();
  ASSERT_TRUE(rig.Run(std::move(volume)));
  ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, made->GetNewVolume(), 1033)));
  const std::int32_t thirdID = third->GetNewWave()->WaveID, secondWaveID = c.Waves[1]->WaveID;
  rig.Tree().RebuildTree();
  nuvtest::PumpRounds(3);
  wxTreeCtrl& tree = rig.Tree().Tree();

  // Reconcile Questions on the third wave, no caption library; then Ctrl+Z.
  std::string before = rig.SaveAndDump(false);
  nuvtest::Prompter().AnswerMessage(IDNO, "caption library");
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(tree, rig.TreePoint(rig.WaveItem(thirdID)), "Reconcile Questions"));
  nuvtest::PumpRounds(3);
  ASSERT_EQ(c.FindWave(thirdID)->Volumes.front()->Status, 2);
  rig.CtrlZ("tide-undo-reconcile", "Reconcile Questions", SUndoRig::Seconds(t0));
  EXPECT_EQ(c.FindWave(thirdID)->Volumes.front()->Status, 0) << "Ctrl+Z took the reconciliation back";
  EXPECT_TRUE(rig.opened.empty()) << "its size is not known: the busy cursor alone";
  std::string after = rig.SaveAndDump(true);
  EXPECT_TRUE(after == before) << FirstDifference(before, after);

  // Redo Reconciliation of the second wave (its volume passes matchings on
  // to the third's), its options dialog answered OK; then Ctrl+Z.
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser dialog(window);
        dialog.Ready();
        EXPECT_TRUE(dialog.Click(IDOK));
        EXPECT_TRUE(dialog.WaitClosed());
      },
      tide::CReReconciliationOptionsDlg::IDD);
  t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      nuvtest::CMenuUser().ChoosePopupItem(tree, rig.TreePoint(rig.WaveItem(secondWaveID)), "Redo Reconciliation"));
  nuvtest::PumpRounds(3);
  ASSERT_EQ(rig.core.GetUndoMenuText(), "Undo re-reconcile wave");
  SUndoRig::SSeen seen =
      rig.CtrlZ("tide-undo-redo-reconciliation", "Redo Reconciliation", SUndoRig::Seconds(t0));
  EXPECT_EQ(rig.opened, std::vector<std::string>{"Undo re-reconcile wave"});
  EXPECT_TRUE(seen.progress && seen.busy && seen.painted)
      << "progress " << seen.progress << ", busy " << seen.busy << ", painted " << seen.painted;
  after = rig.SaveAndDump(true);
  EXPECT_TRUE(after == before) << FirstDifference(before, after);

  // Edit > Merge Waves... of the first two, through the wizard; then Ctrl+Z.
  std::string status;
  AnswerMergeWizard(status);
  t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*rig.frame, ui::WxId(tide::ID_MERGE_WAVES)));
  nuvtest::PumpRounds(3);
  const double merged = SUndoRig::Seconds(t0);
  EXPECT_EQ(status, "The merge has completed successfully!");
  ASSERT_EQ(c.Waves.size(), 2u);
  ASSERT_EQ(rig.core.GetUndoMenuText(), "Undo merge waves");
  seen = rig.CtrlZ("tide-undo-merge-waves", "Merge Waves (the wizard, from the menu to Finish)", merged);
  EXPECT_EQ(rig.opened, std::vector<std::string>{"Undo merge waves"});
  EXPECT_TRUE(seen.progress && seen.busy && seen.painted)
      << "progress " << seen.progress << ", busy " << seen.busy << ", painted " << seen.painted;
  EXPECT_EQ(c.Waves.size(), 3u);
  after = rig.SaveAndDump(true);
  EXPECT_TRUE(after == before) << FirstDifference(before, after);
}

}  // namespace
