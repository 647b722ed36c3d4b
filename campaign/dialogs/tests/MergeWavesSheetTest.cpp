// Edit > Merge Waves... as a user meets it: the sample's three differing waves
// built by commands and saved, a stub analysis program set as a user
// application, the wizard driven with the mouse, then Undo, a save and a
// reopen; and the runs that must leave the campaign as it was (the program
// failing, missing, cancelled while it works, or writing an unreadable file).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "campaign/dialogs/MergeWavesSheet.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using tide::CMergeWavesFinalPage;
using tide::CMergeWavesOptionsPage;
using tide::CMergeWavesSheet;

constexpr int kUndo = 57643;

// The stub analysis program: checks its arguments, keeps a copy of the
// campaign file it was given, then fails, sleeps or writes the output as
// its mode file says.
std::string WriteStub(const std::string& folder, const std::string& source) {
  const std::string path = folder + "/stub-analysis.sh";
  std::ofstream out(path);
  out << "#!/bin/sh\n"
         "dir='"
      << folder
      << "'\n"
         "printf '%s\\n' \"$@\" > \"$dir/stub.args\"\n"
         "[ $# -eq 6 ] && [ -f \"$1\" ] || exit 9\n"
         "[ \"$2\" = /type:3 ] && [ \"$3\" = /exportsptoinv ] && [ \"$6\" = /exclude:Wave ] || "
         "exit 9\n"
         "case \"$4\" in /output:*) output=\"${4#/output:}\" ;; *) exit 9 ;; esac\n"
         "cp \"$1\" \"$dir/seen.vad\"\n"
         "case \"$(cat \"$dir/stub.mode\" 2>/dev/null)\" in\n"
         "  fail) exit 3 ;;\n"
         "  garbage) echo 'not a questionnaire' > \"$output\"; exit 0 ;;\n"
         "  sleep) echo 'partial' > \"$output\"; echo $$ > \"$dir/stub.pid\"; sleep 60 & wait; "
         "exit 0 ;;\n"
         "esac\n"
         "cp '"
      << source << "' \"$output\"\n";
  out.close();
  ::chmod(path.c_str(), 0755);
  return path;
}

bool GroupGone(pid_t group) {
  for (int i = 0; i < 300; ++i) {
    if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Campaign copies left in the folder (eight hexadecimal digits and .vad).
int CopiesLeft(const std::string& folder) {
  int count = 0;
  const std::regex copy("[0-9A-F]{8}\\.vad(-journal)?");
  for (const auto& entry : fs::directory_iterator(folder))
    if (std::regex_match(entry.path().filename().string(), copy)) ++count;
  return count;
}

// What the analysis program exports of waves 2 and 3: every question either
// asked (all but MOULIN, which wave 1 alone asked), each under the id of the
// campaign question it stands for, as the merge's literal matching reads it.
std::string WriteExport(const nuvra_wave::CCampaign& campaign, const std::string& path) {
  std::map<std::string, std::int32_t> campaignIdOf;  // source id -> campaign id
  for (int w = 1; w <= 2; ++w) {
    const nuvra_wave::CVolume& volume = *campaign.Waves[static_cast<std::size_t>(w)]->Volumes[0];
    std::multimap<std::int32_t, std::string> sources;
    volume.GetQuestionSourceIDs(volume.VolumeID, sources);
    for (const auto& [questionID, sourceID] : sources) campaignIdOf.emplace(sourceID, questionID);
  }
  auto form = nuvsample::MakeCoffeeSurvey();
  for (int i = 0; i < form->GetNbreQuestion(); ++i)
    if (form->GetQuestion(i).GetShortcut() == "MOULIN") form->RemoveQuestion(i);
  // Out of the way first, so that no two questions share an id meanwhile.
  for (int i = 0; i < form->GetNbreQuestion(); ++i)
    form->GetAdrQuestion(i)->SetCodeQuestion(form->GetQuestion(i).GetCodeQuestion() + 100000);
  for (int i = 0; i < form->GetNbreQuestion(); ++i) {
    CQuestion& question = *form->GetAdrQuestion(i);
    auto it = campaignIdOf.find(std::to_string(question.GetCodeQuestion() - 100000));
    EXPECT_NE(it, campaignIdOf.end()) << question.GetShortcut();
    if (it != campaignIdOf.end()) question.SetCodeQuestion(it->second);
  }
  EXPECT_TRUE(form->SaveToQesFormat(path)) << form->GetLastError();
  return path;
}

struct SMergeRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;
  nuvtest::CTempFolder folder;
  std::string campaignPath, stub, output;

  explicit SMergeRig(bool save = true) {
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    // The sample's three waves, each with its fieldwork.
    std::vector<std::string> sources;
    for (int w = 1; w <= nuvsample::kCampaignWaves; ++w) {
      sources.push_back(folder.File("cafe-wave" + std::to_string(w) + ".qes"));
      auto form = nuvsample::MakeCoffeeWave(w);
      EXPECT_TRUE(form->SaveToQesFormat(sources.back())) << form->GetLastError();
      nuvsample::SFieldwork fieldwork;
      EXPECT_TRUE(nuvsample::RunFieldwork(sources.back(), 20, fieldwork)) << fieldwork.error;
    }
    nuvra_wave::CCampaign& c = *core.GetCampaign();
    std::int32_t ancestor = -1;
    int w = 0;
    for (const char* name : {"January", "February", "March"}) {
      const std::string& source = sources[static_cast<std::size_t>(w++)];
      auto newWave = std::make_unique<tide::CCmdNewWave>(
          &c, -1, name, std::string(name) + " wave", nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{},
          nuvra_wave::SOleDate{});
      tide::CCmdNewWave* waveCommand = newWave.get();
      EXPECT_TRUE(Run(std::move(newWave)));
      nuvra_wave::CWave* wave = waveCommand->GetNewWave();
      tide::SNewVolumeValues values;
      values.name = std::string("Volume of ") + name;
      values.ancestorId = ancestor;
      values.questionMethods = {0, 1, 2};
      values.responseMethods = {0, 1, 2};
      values.questionSource.SourceString = source;
      values.interviewSource.SourceString = source;
      auto newVolume = std::make_unique<tide::CCmdNewVolume>(&c, wave, values);
      tide::CCmdNewVolume* volumeCommand = newVolume.get();
      EXPECT_TRUE(Run(std::move(newVolume)));
      nuvra_wave::CVolume* volume = volumeCommand->GetNewVolume();
      ancestor = volume->VolumeID;
      EXPECT_TRUE(Run(std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, volume, 1033)));
      EXPECT_TRUE(Run(std::make_unique<tide::CCmdReconcileWave>(
          rtest::Context(c), wave, false, false, nullptr, nullptr, false, false)));
    }
    campaignPath = folder.File("coffee.vad");
    std::string error;
    if (save) {
      EXPECT_TRUE(core.SaveCampaignTo(campaignPath, error)) << error;
    }
    const std::string exported = WriteExport(c, folder.File("export.qes"));
    stub = WriteStub(folder.Path(), exported);
    tide::SUserDefinedApps& apps = core.Settings().userApps;
    apps.app1Title = "Zizuzoz";
    apps.app1Path = stub;
    output = folder.File("Wave Merged from 2-3.qes");
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SMergeRig() {
    frame->Destroy();
    nuvtest::PumpRounds();
  }
  bool Run(std::unique_ptr<tide::CCmdVirtual> command) {
    std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
    return core.ExecuteCommand(command, delegates);
  }
  void SetMode(const std::string& mode) { std::ofstream(folder.File("stub.mode")) << mode << "\n"; }
  std::string Waves() const {
    std::string text;
    for (const auto& wave : core.GetCampaign()->Waves) {
      text += wave->Name + "(";
      for (const auto& volume : wave->Volumes) text += std::to_string(volume->Status);
      text += ") ";
    }
    return text;
  }
};

void ClickBox(ui::CCheckListCtrl& list, long row) {
  const wxRect box = list.GetCheckRect(row);
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpUntil([&] { return list.IsChecked(row); });
}

struct SRun {
  std::vector<std::string> rows;
  bool nextWithOne = true, nextWithTwo = false, backupEnabled = false;
  std::string nextLabel, status, error;
  std::vector<std::string> titles;
  int progress = 0;
  bool closed = false;
};

// Ticks the 2nd and 3rd waves, ticks the backup, Next, Next, Merge; `during`
// runs while the final page works; Finish.
void DriveWizard(SMergeRig& rig, SRun& run,
                 const std::function<void(nuvtest::CDialogUser&, CMergeWavesSheet&)>& during = {},
                 const std::string& picture = {}) {
  // The driver runs later, from the menu command: it keeps its own copies.
  nuvtest::Prompter().AnswerDialog([&rig, &run, during, picture](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CMergeWavesSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    ui::CCheckListCtrl& list = *sheet.Selection().List();
    run.titles.push_back(sheet.GetWindowText());
    for (long row = 0; row < list.GetRowCount(); ++row)
      run.rows.push_back(list.GetItemText(row, 1).utf8_string() + "|" +
                         list.GetItemText(row, 2).utf8_string() +
                         (list.IsRowEnabled(row) ? "" : "|off"));
    ClickBox(list, 1);
    run.nextWithOne = sheet.GetDlgItem(ui::ID_WIZNEXT)->IsEnabled();
    ClickBox(list, 2);
    run.nextWithTwo = sheet.GetDlgItem(ui::ID_WIZNEXT)->IsEnabled();
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    CMergeWavesOptionsPage& options = sheet.Options();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &options; }));
    wxWindow* backup = options.GetDlgItem(CMergeWavesOptionsPage::IDC_BACKUP);
    run.backupEnabled = backup->IsEnabled();
    run.titles.push_back(sheet.GetWindowText());
    // An unsaved campaign has no file to back up.
    if (run.backupEnabled) {
      ASSERT_TRUE(user.Click(*backup));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return static_cast<wxCheckBox*>(backup)->GetValue(); }));
    }
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActiveIndex() == 2; }));
    run.nextLabel = sheet.GetDlgItem(ui::ID_WIZNEXT)->GetLabel().utf8_string();
    run.titles.push_back(sheet.GetWindowText());
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    CMergeWavesFinalPage& final = sheet.Final();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return final.HasStarted(); }));
    if (during) during(user, sheet);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !final.IsRunning(); }, 60000));
    run.status = final.GetDlgItemText(CMergeWavesFinalPage::IDC_STATUS);
    run.error = final.ErrorText();
    run.progress =
        final.Item<tide::CMergeProgressBar>(CMergeWavesFinalPage::IDC_PROGRESS)->GetValue();
    run.titles.push_back(sheet.GetWindowText());
    if (!picture.empty()) nuvtest::KeepPicture(*sheet.GetSafeHwnd(), picture);
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    run.closed = user.WaitClosed();
  });
}

TEST(MergeWaves, TheMenuItemWantsAWaveAndNoWorker) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ui::CRecentFiles recent{10, "Recent File List"};
  auto* frame = new tide::CMainFrame(core, recent);
  ASSERT_TRUE(core.NewCampaign());
  EXPECT_FALSE(ui::QueryUpdate(*frame, tide::ID_MERGE_WAVES).m_enabled) << "no wave";
  std::unique_ptr<tide::CCmdVirtual> add =
      std::make_unique<tidecore::CAddWaveCmd>(core.GetCampaign(), "one");
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  ASSERT_TRUE(core.ExecuteCommand(add, delegates));
  EXPECT_TRUE(ui::QueryUpdate(*frame, tide::ID_MERGE_WAVES).m_enabled);
  ASSERT_TRUE(core.StartWorkerCommand(
      std::make_unique<tidecore::CAddWaveCmd>(core.GetCampaign(), "long", 300), nullptr, {}));
  EXPECT_FALSE(ui::QueryUpdate(*frame, tide::ID_MERGE_WAVES).m_enabled) << "a worker holds it";
  ASSERT_TRUE(core.FinishWorkerCommand());
  EXPECT_TRUE(ui::QueryUpdate(*frame, tide::ID_MERGE_WAVES).m_enabled);
  frame->Destroy();
  nuvtest::PumpRounds();
}

TEST(MergeWaves, MergesTheSecondAndThirdWavesAsOneUndoStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMergeRig rig;
  // An unsaved change the export must see: the copy is the campaign in memory.
  rig.core.GetCampaign()->Waves[0]->Description = "changed after the save";
  const std::string before = rtest::Dump(*rig.core.GetCampaign());
  ASSERT_EQ(rig.Waves(), "January(2) February(2) March(2) ");
  // The oracle: the merged wave covers what the second and third covered.
  const auto matched = [](const nuvra_wave::CVolume& volume) {
    std::set<std::int32_t> ids;
    volume.GetMatchedQuestionIDsAt(volume.VolumeID, ids);
    return ids;
  };
  const nuvra_wave::CCampaign& campaign = *rig.core.GetCampaign();
  std::set<std::int32_t> covered[3];
  for (int w = 0; w < 3; ++w) covered[w] = matched(*campaign.Waves[w]->Volumes[0]);
  std::set<std::int32_t> expectedMerged = covered[1];
  expectedMerged.insert(covered[2].begin(), covered[2].end());
  // The waves differ as the sample's waves do.
  const auto in = [&](int w, const char* shortcut) {
    const nuvra_wave::CQuestion* question = campaign.FindQuestionByShortcut(shortcut);
    return question && covered[w].count(question->QuestionID) > 0;
  };
  EXPECT_TRUE(in(0, "MOULIN") && !in(1, "MOULIN") && !in(2, "MOULIN"));
  EXPECT_TRUE(!in(0, "CAPSULES") && in(1, "CAPSULES") && in(2, "CAPSULES"));
  EXPECT_TRUE(in(0, "DECA") && in(1, "DECA") && !in(2, "DECA"));
  // What a save and a reopen make of the campaign before the merge (a load
  // numbers response orders afresh and names languages in its own words).
  std::string reopenedBefore, error;
  {
    ASSERT_TRUE(rig.core.WriteCampaignCopy(rig.folder.File("before.vad.keep"), error)) << error;
    tide::CWaveAppCore reader;
    ASSERT_TRUE(reader.OpenCampaign(rig.folder.File("before.vad.keep")));
    reopenedBefore = rtest::Dump(*reader.GetCampaign());
  }

  wxMenuBar* bar = rig.frame->GetMenuBar();
  wxMenu* edit = bar->GetMenu(bar->FindMenu("&Edit"));
  wxMenuItem* item = edit->FindChildItem(ui::WxId(tide::ID_MERGE_WAVES));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText(), "Merge Waves...");
  EXPECT_TRUE(ui::QueryUpdate(*rig.frame, tide::ID_MERGE_WAVES).m_enabled);

  SRun run;
  DriveWizard(rig, run, {}, "tide-merge-waves-final");
  EXPECT_TRUE(ui::SendCommand(*rig.frame, tide::ID_MERGE_WAVES));
  nuvtest::PumpRounds();

  EXPECT_TRUE(run.closed);
  EXPECT_EQ(run.rows, (std::vector<std::string>{"January|Available", "February|Available",
                                                "March|Available"}));
  EXPECT_FALSE(run.nextWithOne);
  EXPECT_TRUE(run.nextWithTwo);
  EXPECT_TRUE(run.backupEnabled);
  EXPECT_EQ(run.nextLabel, "Merge");
  EXPECT_EQ(run.status, "The merge has completed successfully!") << run.error;
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.progress, 100);
  EXPECT_EQ(run.titles,
            (std::vector<std::string>{"Merge Waves - Wave Selection", "Merge Waves - Options",
                                      "Merge Waves - Confirmation", "Merge Waves"}));
  EXPECT_EQ(rig.Waves(), "January(2) Wave Merged from 2;3(2) ");
  ASSERT_EQ(rig.core.GetCampaign()->Waves.back()->Volumes.size(), 1u);
  EXPECT_EQ(rig.core.GetCampaign()->Waves.back()->Volumes[0]->Name, "Volume Merged from 2;3");
  EXPECT_EQ(matched(*rig.core.GetCampaign()->Waves.back()->Volumes[0]), expectedMerged);
  EXPECT_EQ(matched(*rig.core.GetCampaign()->Waves.front()->Volumes[0]), covered[0]);
  EXPECT_TRUE(fs::exists(rig.folder.File("Tide Backups/Backup00000001.vad")));
  EXPECT_TRUE(fs::exists(rig.output));
  EXPECT_EQ(CopiesLeft(rig.folder.Path()), 0);

  // The program was given the campaign in memory, and the merge's switches.
  std::ifstream argsFile(rig.folder.File("stub.args"));
  std::vector<std::string> args;
  for (std::string line; std::getline(argsFile, line);) args.push_back(line);
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[3], "/output:" + rig.output);
  EXPECT_EQ(args[4], "/script:??Wave?? Has {2;3}");
  {
    tide::CWaveAppCore reader;
    ASSERT_TRUE(reader.OpenCampaign(rig.folder.File("seen.vad")));
    EXPECT_EQ(reader.GetCampaign()->Waves[0]->Description, "changed after the save");
  }

  EXPECT_EQ(ui::QueryUpdate(*rig.frame, kUndo).m_text, "Undo merge waves\tCtrl+Z");
  EXPECT_TRUE(ui::SendCommand(*rig.frame, kUndo));
  nuvtest::PumpRounds();
  EXPECT_EQ(rtest::Dump(*rig.core.GetCampaign()), before);

  ASSERT_TRUE(rig.core.SaveCampaign(error)) << error;
  ASSERT_TRUE(rig.core.OpenCampaign(rig.campaignPath));
  EXPECT_EQ(rtest::Dump(*rig.core.GetCampaign()), reopenedBefore);
}

TEST(MergeWaves, AFailingMissingCancelledOrUnreadableExportLeavesTheCampaignAsItWas) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct {
    const char* mode;
    const char* status;
    const char* error;
  } cases[] = {
      {"fail", "The merge did not succeed.", "Nuvra Zizuzoz returned an error."},
      {"missing", "The merge did not succeed.", "Unable to find the path to the Nuvra Zizuzoz executable"},
      {"garbage", "The merge did not succeed.",
       "The merge failed with the following error description:"},
      {"sleep", "Merge cancelled. The campaign has not been modified.", ""},
      {"unsaved", "The merge did not succeed.", "Unable to duplicate the current campaign file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const bool unsaved = std::string(c.mode) == "unsaved";
    SMergeRig rig(!unsaved);
    const std::string before = rtest::Dump(*rig.core.GetCampaign());
    const bool missing = std::string(c.mode) == "missing";
    if (missing) {
      rig.core.Settings().userApps.app1Path.clear();
      nuvtest::Prompter().AnswerMessage(IDOK, "is not installed on this computer");
    }
    rig.SetMode(c.mode);
    pid_t stubGroup = -1;
    SRun run;
    DriveWizard(rig, run, [&](nuvtest::CDialogUser& user, CMergeWavesSheet& sheet) {
      if (std::string(c.mode) != "sleep") return;
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return fs::exists(rig.folder.File("stub.pid")); }));
      std::ifstream(rig.folder.File("stub.pid")) >> stubGroup;
      ASSERT_EQ(stubGroup, sheet.Final().ProgramPid());
      ASSERT_TRUE(user.Click(IDCANCEL));
    });
    EXPECT_TRUE(ui::SendCommand(*rig.frame, tide::ID_MERGE_WAVES));
    nuvtest::PumpRounds();
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(run.backupEnabled, !unsaved);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.error.find(c.error), 0u) << run.error;
    EXPECT_EQ(run.error.find("NuvraAnalyse"), std::string::npos) << "one name for the program";
    EXPECT_LT(run.progress, 100) << "the bar is full only for a merge done";
    EXPECT_EQ(rtest::Dump(*rig.core.GetCampaign()), before);
    EXPECT_NE(ui::QueryUpdate(*rig.frame, kUndo).m_text, "Undo merge waves\tCtrl+Z");
    EXPECT_EQ(CopiesLeft(rig.folder.Path()), 0);
    EXPECT_FALSE(fs::exists(rig.output)) << "a failed or cancelled run's output goes";
    if (stubGroup > 0) {
      EXPECT_TRUE(GroupGone(stubGroup)) << "the stub and its sleep are stopped";
    }
  }
}

}  // namespace
