// The main frame as a user meets it: the title's marker following the
// history, Ctrl+Z and Ctrl+Y through the one key filter, the Undo item's
// text, the recent-file menu, the Edit menu without the matching commands.
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <filesystem>

#include <unistd.h>

#include "campaign/model/Campaign.h"
#include "campaign/shell/LeftView.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/MaximiseDlg.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/ViewLayout.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/files/Files.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/RecentFiles.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

struct CFrameRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  platform::ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;
  CFrameRig() {
    frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    frame->Show();
    Pump();
  }
  ~CFrameRig() {
    frame->Destroy();
    Pump();
  }
  static void Pump() {
    for (int i = 0; i < 5; ++i) {
      wxTheApp->Yield(true);
      wxTheApp->ProcessPendingEvents();
    }
  }
  std::string Title() const { return frame->GetTitle().utf8_string(); }
  void Edit(const std::string& name) {
    std::unique_ptr<tide::CCmdVirtual> cmd =
        std::make_unique<tidecore::CAddWaveCmd>(core.GetCampaign(), name);
    std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
    ASSERT_TRUE(core.ExecuteCommand(cmd, delegates));
    Pump();  // WM_COMMAND_EXECUTED arrives
  }
  static wxKeyEvent Key(int code) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.m_controlDown = true;
    return key;
  }
  // The File menu opened from the bar with the pointer, then closed: its
  // recent entries are then as it showed them.
  void OpenFileMenu() const {
    EXPECT_FALSE(nuvtest::CMenuUser().ShowMenuId(*frame, platform::ui::WxId(platform::ui::ID_FILE_SAVE_AS)).path.empty());
  }
  std::vector<std::string> FileMenuLabels() const {
    std::vector<std::string> labels;
    wxMenu* file = frame->GetMenuBar()->GetMenu(0);
    for (wxMenuItem* item : file->GetMenuItems()) {
      const unsigned id = platform::ui::CommandId(item->GetId());
      if (id >= 57616 && id <= 57631)
        labels.push_back(item->GetItemLabel().utf8_string() +
                         (item->IsEnabled() ? "" : " (disabled)"));
    }
    return labels;
  }
};

}  // namespace

// A command chosen from the frame's bar with the pointer, as the user does:
// false when it is on no menu or greyed.
bool FromMenu(wxFrame& frame, unsigned id) {
  return nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id));
}

// The item of the frame's bar as the user sees it, its menu opened.
nuvtest::SShownItem Shown(wxFrame& frame, unsigned id) {
  const nuvtest::SShownItem shown = nuvtest::CMenuUser().ShowMenuId(frame, platform::ui::WxId(id));
  EXPECT_FALSE(shown.path.empty()) << id << " not on the bar";
  return shown;
}

// A tool of the options bar as it is drawn.
nuvtest::SShownItem ShownTool(wxAuiToolBar& bar, unsigned id) {
  for (const nuvtest::SShownItem& tool : nuvtest::CMenuUser().ReadToolBar(bar, ""))
    if (tool.id == id) return tool;
  ADD_FAILURE() << id << " not drawn";
  return {};
}

TEST(MainFrame, TheMarkerFollowsTheHistoryAndTheKeysUndoAndRedo) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  EXPECT_EQ(rig.Title(), "Untitled01.vad - NuvraTide");
  rig.Edit("w1");
  EXPECT_EQ(rig.Title(), "Untitled01.vad * - NuvraTide");
  EXPECT_EQ(Shown(*rig.frame, 57643).text, "Undo add w1\tCtrl+Z");
  EXPECT_TRUE(tide::FilterUndoRedoKey(rig.core, CFrameRig::Key('Z')));
  rig.Pump();
  EXPECT_EQ(rig.core.GetCampaign()->Waves.size(), 0u);
  EXPECT_EQ(rig.Title(), "Untitled01.vad - NuvraTide");
  EXPECT_FALSE(Shown(*rig.frame, 57643).enabled);
  EXPECT_TRUE(tide::FilterUndoRedoKey(rig.core, CFrameRig::Key('Y')));
  EXPECT_EQ(rig.core.GetCampaign()->Waves.size(), 1u);
  EXPECT_EQ(rig.Title(), "Untitled01.vad * - NuvraTide");

  // While a modal dialog of the program is up the keys are swallowed.
  rig.core.EnterModalState();
  EXPECT_TRUE(tide::FilterUndoRedoKey(rig.core, CFrameRig::Key('Z')));
  EXPECT_EQ(rig.core.GetCampaign()->Waves.size(), 1u);
  EXPECT_FALSE(Shown(*rig.frame, 57643).enabled);
  rig.core.LeaveModalState();
  // Nothing to redo: still swallowed. Other keys are not the filter's.
  EXPECT_TRUE(tide::FilterUndoRedoKey(rig.core, CFrameRig::Key('Y')));
  EXPECT_FALSE(tide::FilterUndoRedoKey(rig.core, CFrameRig::Key('X')));
  wxKeyEvent shifted = CFrameRig::Key('Z');
  shifted.m_shiftDown = true;
  EXPECT_FALSE(tide::FilterUndoRedoKey(rig.core, shifted));
}

TEST(MainFrame, TheRecentFileMenuFollowsTheList) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  rig.OpenFileMenu();
  EXPECT_EQ(rig.FileMenuLabels(), std::vector<std::string>{"Recent File (disabled)"});
  ASSERT_TRUE(rig.recent.SetMaxCount(16));
  for (int i = 16; i >= 1; --i) rig.recent.Add("/d/c" + std::to_string(i) + ".vad");
  rig.recent.Add("/d/R&D.vad");
  rig.OpenFileMenu();
  auto labels = rig.FileMenuLabels();
  ASSERT_EQ(labels.size(), 16u);
  EXPECT_EQ(labels[0], "&1 /d/R&&D.vad");
  EXPECT_EQ(labels[9], "1&0 /d/c9.vad");
  EXPECT_EQ(labels[15], "16 /d/c15.vad");
  rig.OpenFileMenu();
  EXPECT_EQ(rig.FileMenuLabels().size(), 16u) << "never more entries";
  ASSERT_TRUE(rig.recent.SetMaxCount(4));
  rig.OpenFileMenu();
  EXPECT_EQ(rig.FileMenuLabels().size(), 4u) << "no stale entries";
  rig.recent.Clear();
  rig.OpenFileMenu();
  EXPECT_EQ(rig.FileMenuLabels(), std::vector<std::string>{"Recent File (disabled)"});
}

// Seven recent files listed at start: the File menu's very first opening
// shows them all through Exit, so the last one is chosen where it shows.
TEST(MainFrame, TheFirstOpeningOfTheFileMenuShowsEveryRecentFile) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  platform::ui::CRecentFiles recent{10, "Recent File List"};
  std::vector<std::string> files;
  for (int i = 7; i >= 1; --i) {
    files.push_back(profile.Folder().File("Campagne " + std::to_string(i) + ".vad"));
    vadtest::CreateCampaignFile(files.back(), *tidecore::MakeCampaignWithSources(files.back()));
    recent.Add(files.back());
  }
  // Each time a new frame, its File menu opened for the first time: Exit
  // pointed at (lit by the toolkit, the screen kept), then the seventh
  // entry, just above Exit, chosen.
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "the seventh entry chosen" : "Exit pointed at");
    auto* frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    // Low on the screen, as a window manager may place it: the menu then has
    // just the room its whole height needs below the bar.
    const wxRect area = wxDisplay(0u).GetClientArea();
    frame->SetPosition(wxPoint(area.x + 100, area.y + area.height * 45 / 100));
    frame->Show();
    CFrameRig::Pump();
    if (choose) {
      EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(57616 + 6)));
      EXPECT_TRUE(nuvtest::PumpUntil([&] { return core.GetCampaignPath() == files.front(); }))
          << core.GetCampaignPath();
    } else {
      bool lit = false;
      const nuvtest::SShownItem exit =
          nuvtest::CMenuUser().ShowMenuId(*frame, platform::ui::WxId(platform::ui::ID_APP_EXIT), [&] {
            lit = true;
            nuvtest::KeepScreenArea(wxDisplay(0u).GetGeometry(), "tide-file-menu-first-opening");
          });
      EXPECT_EQ(exit.path, "File > Exit");
      EXPECT_TRUE(lit) << "Exit could not be pointed at on the first opening";
    }
    frame->Destroy();
    CFrameRig::Pump();
  }
}

TEST(MainFrame, TheEditMenuLosesTheMatchingCommandsAndTheBarsToggle) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  wxMenuBar* bar = rig.frame->GetMenuBar();
  const int edit = bar->FindMenu("&Edit");
  ASSERT_NE(edit, wxNOT_FOUND);
  EXPECT_EQ(bar->GetMenu(edit)->FindChildItem(platform::ui::WxId(tide::ID_REAPPLY_MATCHES)),
            nullptr);
  EXPECT_EQ(bar->GetMenu(edit)->FindChildItem(platform::ui::WxId(tide::ID_VALIDATE_MATCHES)),
            nullptr);
  EXPECT_EQ(Shown(*rig.frame, tide::ID_RECONCILIATION_TOOLBAR).checked, true);
  EXPECT_TRUE(FromMenu(*rig.frame, tide::ID_RECONCILIATION_TOOLBAR));
  EXPECT_EQ(Shown(*rig.frame, tide::ID_RECONCILIATION_TOOLBAR).checked, false);
  EXPECT_FALSE(Shown(*rig.frame, tide::ID_BACKUP_CAMPAIGN).enabled)
      << "no file yet";
}

TEST(MainFrame, TheSummaryPaneKeepsItsHeightWhenTheFrameShrinks) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  rig.frame->SetSize(900, 800);
  rig.Pump();
  const int bottom = rig.frame->GetBottomView()->GetSize().y;
  rig.frame->SetSize(900, 600);
  rig.Pump();
  EXPECT_EQ(rig.frame->GetBottomView()->GetSize().y, bottom) << "the item pane took the change";
  rig.frame->SetSize(900, 250);
  // Under load the window manager may take several rounds to apply the size.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  do {
    rig.Pump();
  } while (rig.frame->GetInnerSplitter()->GetSashPosition() > 1 &&
           std::chrono::steady_clock::now() < deadline);
  EXPECT_LE(rig.frame->GetInnerSplitter()->GetSashPosition(), 1)
      << "the item pane goes down to nothing";
}

namespace {
int g_mergeRecordsAlive = 0;
struct CMergeRecord : tide::CCallBackInfo {
  CMergeRecord() { ++g_mergeRecordsAlive; }
  ~CMergeRecord() override { --g_mergeRecordsAlive; }
};
}  // namespace

TEST(MainFrame, MergeNotificationsAreHeardOnceAndTheirRecordsFreed) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  std::vector<std::string> heard;
  rig.frame->m_onMergeWaves = [&heard](const tide::CCallBackInfo* record, bool undone) {
    heard.push_back(std::string(undone ? "undone" : "done") +
                    (dynamic_cast<const CMergeRecord*>(record) ? "" : "?"));
  };
  for (unsigned message :
       {tide::WM_MERGEWAVES_EXECUTED, tide::WM_MERGEWAVES_UNDONE, tide::WM_MERGEWAVES_REDONE})
    platform::ui::PostMessage(rig.frame, message, platform::ui::ToWParam(new CMergeRecord), 0);
  rig.Pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"done", "undone", "done"}));
  EXPECT_EQ(g_mergeRecordsAlive, 0);
}

TEST(MainFrame, TheLanguagePaneShowsTheCurrentLanguage) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  rig.Pump();
  const wxString shown = rig.frame->GetStatusBar()->GetStatusText(1);
  EXPECT_FALSE(shown.empty());
  EXPECT_NE(shown, "Lang") << "the new campaign has its language";
}

TEST(MainFrame, AWorkersCommandEndsWithAMessageAndThenThePanesAndMenusSeeIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  bool finished = false, ran = false;
  ASSERT_TRUE(rig.frame->RunWorkerCommand(
      std::make_unique<tidecore::CAddWaveCmd>(rig.core.GetCampaign(), "long", 100), nullptr,
      [&](bool r, const std::string&) {
        finished = true;
        ran = r;
      }));
  // Read from the update alone: opening the menu would outlast the worker.
  EXPECT_FALSE(platform::ui::QueryUpdate(*rig.frame, 57643).m_enabled) << "no undo while it runs";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!finished && std::chrono::steady_clock::now() < deadline) {
    rig.Pump();
    wxMilliSleep(5);
  }
  ASSERT_TRUE(finished);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(rig.core.IsBusy());
  rig.Pump();
  EXPECT_EQ(rig.Title(), "Untitled01.vad * - NuvraTide");
  EXPECT_EQ(Shown(*rig.frame, 57643).text, "Undo add long\tCtrl+Z");
}

TEST(MainFrame, SaveAsFromTheMenuNamesTheWindowAndTheCloseBoxAsksFirst) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  rig.Edit("w1");
  const std::string path = rig.profile.Folder().File("Study.qewx");
  nuvtest::Prompter().AnswerFile({path});
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*rig.frame, "File > Save As..."));
  rig.Pump();
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  EXPECT_EQ(nuvtest::Prompter().History().back().text, "Save Campaign As") << "the dialog has its title";
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(rig.Title(), "Study.qewx - NuvraTide");
  EXPECT_EQ(rig.recent.GetPath(0), path);
  EXPECT_TRUE(Shown(*rig.frame, tide::ID_BACKUP_CAMPAIGN).enabled);

  rig.Edit("w2");
  EXPECT_EQ(rig.Title(), "Study.qewx * - NuvraTide");
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "Save changes to " + path);
  EXPECT_FALSE(rig.frame->Close()) << "Cancel keeps the window";
  rig.Pump();
  EXPECT_TRUE(rig.frame->IsShown());
  EXPECT_TRUE(FromMenu(*rig.frame, platform::ui::ID_FILE_SAVE))
      << "File > Save asks nothing";
  rig.Pump();
  EXPECT_EQ(rig.Title(), "Study.qewx - NuvraTide");
}

// A campaign opened while another Tide holds it says so in the title; once
// that Tide closes it, this one takes the lock on its own (its watch timer)
// and the title says so no longer; an unattended run would then find a
// window holding it.
TEST(MainFrame, ACampaignHeldElsewhereIsReadOnlyInTheTitleUntilItsLockComesFree) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  const std::string path = rig.profile.Folder().File("Shared.vad");
  vadtest::CreateCampaignFile(path, *tidecore::MakeCampaignWithSources(path));
  tide::CWaveAppCore first;
  ASSERT_TRUE(first.OpenCampaign(path));
  ASSERT_TRUE(rig.core.OpenCampaign(path));
  rig.Pump();
  const std::string readOnly = "(read-only: open in another program)";
  EXPECT_NE(rig.Title().find(readOnly), std::string::npos) << rig.Title();
  first.CloseCampaign();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return rig.Title().find(readOnly) == std::string::npos; }, 8000))
      << rig.Title();
  EXPECT_EQ(rig.Title(), "Shared.vad - NuvraTide");
  EXPECT_FALSE(rig.core.HeldElsewhere());
  EXPECT_EQ(platform::files::CFileLock::HolderOf(path), "window");
}

// Two Tides on one campaign: File > Save in the read-only one offers another
// name and leaves the file as it was; the holder's own Save then writes it.
TEST(MainFrame, SaveInTheReadOnlyTideOffersSaveAsAndTheHolderSavesInPlace) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig holder;
  const std::string path = holder.profile.Folder().File("Shared.vad");
  vadtest::CreateCampaignFile(path, *tidecore::MakeCampaignWithSources(path));
  ASSERT_TRUE(holder.core.OpenCampaign(path));
  CFrameRig second;
  ASSERT_TRUE(second.core.OpenCampaign(path));
  second.Pump();
  ASSERT_NE(second.Title().find("(read-only: open in another program)"), std::string::npos)
      << second.Title();
  const auto bytes = [&path] {
    std::string content;
    EXPECT_TRUE(platform::files::ReadFile(path, content));
    return content;
  };
  const std::string before = bytes();
  second.Edit("from the read-only window");
  nuvtest::Prompter().AnswerMessage(IDNO, "is open in another Tide window");
  EXPECT_TRUE(FromMenu(*second.frame, platform::ui::ID_FILE_SAVE));
  EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }));
  EXPECT_EQ(bytes(), before) << "the read-only window wrote the campaign";
  EXPECT_NE(second.Title().find(" * "), std::string::npos) << "its change is still there";

  holder.Edit("from the holder");
  EXPECT_TRUE(FromMenu(*holder.frame, platform::ui::ID_FILE_SAVE));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return holder.Title() == "Shared.vad - NuvraTide"; }))
      << holder.Title();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_NE(bytes(), before);
  tide::CWaveAppCore reader;
  ASSERT_TRUE(reader.OpenCampaign(path));
  bool holders = false, seconds = false;
  for (const auto& wave : reader.GetCampaign()->Waves) {
    holders = holders || wave->Name == "from the holder";
    seconds = seconds || wave->Name == "from the read-only window";
  }
  EXPECT_TRUE(holders);
  EXPECT_FALSE(seconds);
}

// File > Save while another program holds the campaign (Python's sqlite3, a
// write transaction, then an exclusive lock): the shared wait window shows at
// once over a frame that keeps painting; its Cancel refuses the save in plain
// words, the file as it was and the change kept; once the other program lets
// go, the same Save writes it.
TEST(MainFrame, ASaveUnderAnotherProgramsLockShowsTheWaitAndSavesOnceItIsFree) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  CFrameRig rig;
  const std::string path = rig.profile.Folder().File("Held.vad");
  vadtest::CreateCampaignFile(path, *tidecore::MakeCampaignWithSources(path));
  ASSERT_TRUE(rig.core.OpenCampaign(path));
  rig.Pump();
  const auto bytes = [&path] {
    std::string content;
    EXPECT_TRUE(platform::files::ReadFile(path, content));
    return content;
  };
  rig.Edit("kept through the wait");
  for (const auto mode : {nuvtest::CPythonLockHolder::Mode::kWrite, nuvtest::CPythonLockHolder::Mode::kExclusive}) {
    SCOPED_TRACE(mode == nuvtest::CPythonLockHolder::Mode::kWrite ? "write" : "exclusive");
    nuvtest::CPythonLockHolder holder(path, mode);
    ASSERT_TRUE(holder.Holds());
    const std::string before = bytes();
    {
      ASSERT_NE(rig.frame->GetStatusBar(), nullptr);
      nuvtest::CLockWaitWatch watch(*rig.frame->GetStatusBar(), *rig.frame, "tide-save-wait");
      nuvtest::Prompter().AnswerMessage(IDOK, "was cancelled: another program held it, nothing was written");
      EXPECT_TRUE(FromMenu(*rig.frame, platform::ui::ID_FILE_SAVE));
      ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }, 20000));
      EXPECT_GE(watch.ShownAtMs(), 0) << "no wait window";
      EXPECT_LT(watch.ShownAtMs(), 500);
      EXPECT_TRUE(watch.Painted()) << "the main window did not paint during the wait";
      EXPECT_FALSE(watch.TopTookInput());
    }
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::LockWaitWindowShown() == nullptr; }));
    EXPECT_TRUE(holder.Release());
    EXPECT_EQ(bytes(), before);
    EXPECT_NE(rig.Title().find(" * "), std::string::npos) << "the change is still there";
  }
  EXPECT_TRUE(FromMenu(*rig.frame, platform::ui::ID_FILE_SAVE));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return rig.Title() == "Held.vad - NuvraTide"; })) << rig.Title();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  tide::CWaveAppCore reader;
  ASSERT_TRUE(reader.OpenCampaign(path));
  bool kept = false;
  for (const auto& wave : reader.GetCampaign()->Waves) kept = kept || wave->Name == "kept through the wait";
  EXPECT_TRUE(kept);
}

// A campaign this user cannot write, made immutable, and by its modes and
// its folder's (in a run of its own bound by them where the user is root),
// opens saying so in one sentence, greys Save and keeps Save As, and its
// file stays byte for byte.
TEST(MainFrame, AnUnwritableCampaignOpensSayingItIsReadOnly) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  namespace fs = std::filesystem;
  const bool byModes = nuvtest::EnvValue("NUV_UNWRITABLE_BY_MODES") == "1";
  const bool root = ::geteuid() == 0;
  CFrameRig rig;
  if (root && !byModes) {
    std::string said;
    const std::string log = rig.profile.Folder().File("modes.log");
    const bool passed = nuvtest::RerunBoundByModes("NUV_UNWRITABLE_BY_MODES", log);
    (void)platform::files::ReadFile(log, said);
    EXPECT_TRUE(passed) << said;
  }
  const std::string folder = rig.profile.Folder().File("lecture");
  fs::create_directory(folder);
  const std::string path = folder + "/Protected.vad";
  vadtest::CreateCampaignFile(path, *tidecore::MakeCampaignWithSources(path));
  std::string before, after;
  ASSERT_TRUE(platform::files::ReadFile(path, before));
  const bool modes = byModes || !root;
  std::optional<nuvtest::CUnwritableFile> unwritable(std::in_place, path, modes);
  if (!unwritable->Made()) GTEST_SKIP() << "no immutable files here (the file system has none)";
  const std::size_t from = nuvtest::Prompter().History().size();
  const std::string sentence =
      platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly, {path});
  nuvtest::Prompter().AnswerMessage(IDOK, sentence);
  EXPECT_TRUE(rig.core.OpenCampaign(path));
  rig.Pump();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<std::string> boxes;
  for (std::size_t i = from; i < nuvtest::Prompter().History().size(); ++i)
    if (nuvtest::Prompter().History()[i].kind == platform::ui::CTestPrompter::Kind::Message)
      boxes.push_back(nuvtest::Prompter().History()[i].text);
  EXPECT_EQ(boxes, std::vector<std::string>{sentence});
  // A change made: Save is greyed on the bar and the tool bar as they show,
  // and refused; Save As stays. Writable again, Save is offered.
  rig.Edit("Vague en lecture seule");
  wxAuiToolBar* bar = rig.frame->GetToolBar(128);
  ASSERT_NE(bar, nullptr);
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    if (!readOnly) unwritable.reset();
    EXPECT_EQ(Shown(*rig.frame, platform::ui::ID_FILE_SAVE).enabled, !readOnly);
    EXPECT_TRUE(Shown(*rig.frame, platform::ui::ID_FILE_SAVE_AS).enabled);
    rig.Pump();
    EXPECT_EQ(ShownTool(*bar, platform::ui::ID_FILE_SAVE).enabled, !readOnly);
    if (readOnly) {
      nuvtest::KeepPicture(*rig.frame, "tide-read-only");
      EXPECT_FALSE(FromMenu(*rig.frame, platform::ui::ID_FILE_SAVE));
      rig.Pump();
    }
  }
  ASSERT_TRUE(platform::files::ReadFile(path, after));
  EXPECT_TRUE(after == before) << "the read-only campaign changed";
}

namespace {

// The source-problems reports open, by their title.
int SourceProblemWindows() {
  int shown = 0;
  for (wxWindow* w : wxTopLevelWindows)
    if (w->IsShown() && w->GetLabel() == "Source File Problems") ++shown;
  return shown;
}

void CloseSourceProblemWindows() {
  for (wxWindow* w : wxTopLevelWindows)
    if (w->GetLabel() == "Source File Problems") w->Destroy();
  CFrameRig::Pump();
}

// File > Open of `path` in the frame; true once the campaign is shown and
// its sources checked.
bool OpenFromMenu(CFrameRig& rig, const std::string& path) {
  nuvtest::Prompter().AnswerFile({path});
  if (!FromMenu(*rig.frame, platform::ui::ID_FILE_OPEN)) return false;
  const bool opened = nuvtest::PumpUntil([&] { return rig.core.GetCampaignPath() == path && !rig.core.IsBusy(); });
  rig.Pump();
  return opened;
}

}  // namespace

// A study folder with accents and spaces, its campaign folder also reached
// through a link: a campaign made by its real path, opened through the link,
// a wave renamed and saved there, then opened by its real path, finds its
// source each time; so does one made through the link and opened by the
// real path. The sources move away last: the report then shows, as the
// check's own proof.
TEST(MainFrame, ACampaignOpenedThroughALinkToItsFolderFindsItsSources) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  namespace fs = std::filesystem;
  // The sources read as the program reads them.
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  CFrameRig rig;
  std::string top = rig.profile.Folder().File("");
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  const std::string study = top + "/Étude café 2026";
  fs::create_directories(study + "/données");
  fs::create_directories(study + "/étude");
  fs::create_directory_symlink(study + "/étude", top + "/lien");
  const std::string source = study + "/données/vague 1.qes";
  fs::copy_file(nuvtest::BuildDir() + "/samples/cafe-wave1.qes", source);
  // Made by the shipped program's unattended run.
  const auto make = [&](const std::string& target) {
    const std::string command = "'" + nuvtest::EnvValue("NUV_TIDE_PROGRAM") + "' '/source:" + source +
                                "' '/target:" + target + "' /A:QR > /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string real = study + "/étude/suivi été.vad", linked = top + "/lien/suivi été.vad";
  const std::string throughLink = top + "/lien/par le lien.vad", itsReal = study + "/étude/par le lien.vad";
  ASSERT_EQ(make(real), 0);
  ASSERT_EQ(make(throughLink), 0);

  ASSERT_TRUE(OpenFromMenu(rig, linked));
  EXPECT_EQ(SourceProblemWindows(), 0) << "opened through the link";
  nuvtest::KeepPicture(*rig.frame, "tide-campaign-through-link");
  ASSERT_EQ(rig.core.GetCampaign()->Waves.size(), 1u);
  const std::int32_t wave = rig.core.GetCampaign()->Waves.front()->WaveID;
  rig.frame->GetCampaignTree()->Rename(1, wave, "vague renommée");
  rig.Pump();
  ASSERT_TRUE(FromMenu(*rig.frame, platform::ui::ID_FILE_SAVE));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return rig.Title() == "suivi été.vad - NuvraTide"; })) << rig.Title();

  ASSERT_TRUE(OpenFromMenu(rig, real));
  EXPECT_EQ(SourceProblemWindows(), 0) << "opened by its real path after the save through the link";
  ASSERT_EQ(rig.core.GetCampaign()->Waves.size(), 1u);
  EXPECT_EQ(rig.core.GetCampaign()->Waves.front()->Name, "vague renommée");
  ASSERT_TRUE(OpenFromMenu(rig, itsReal));
  EXPECT_EQ(SourceProblemWindows(), 0) << "made through the link, opened by its real path";

  // Read by Python's sqlite3 from the real folder: both stored relative,
  // both found.
  const std::string script = nuvtest::SourceDir() + "campaign/shell/tests/scripts/vad-read.py";
  for (const std::string& vad : {real, itsReal}) {
    const std::string listing = rig.profile.Folder().File("sources.txt");
    ASSERT_EQ(std::system(("python3 '" + script + "' sources '" + vad + "' > '" + listing + "'").c_str()), 0);
    std::string read;
    ASSERT_TRUE(platform::files::ReadFile(listing, read));
    EXPECT_EQ(read, "ok 1 ../données/vague 1.qes\nok 1 ../données/vague 1.qes\n") << vad;
  }

  ASSERT_TRUE(rig.core.NewCampaign());
  fs::rename(study + "/données", study + "/ailleurs");
  ASSERT_TRUE(OpenFromMenu(rig, linked));
  EXPECT_TRUE(nuvtest::PumpUntil([] { return SourceProblemWindows() == 1; })) << "the moved source is not reported";
  CloseSourceProblemWindows();
}

TEST(MainFrame, MaximiseResponseCountsAsksHowWithTheLastChoiceAndTheKeysAnswer) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using Dlg = tide::CMaximiseResponseCountsDlg;
  CFrameRig rig;
  std::vector<int> ran;
  rig.core.Hooks().makeMaximiseResponseCountCommand = [&ran](nuvra_wave::CCampaign& campaign,
                                                            int choice) {
    ran.push_back(choice);
    return std::make_unique<tidecore::CAddWaveCmd>(&campaign, "max");
  };
  rig.core.Settings().lastUsedMaximiseResponseCountType = 1;
  auto checked = [](const platform::ui::CDialog& dialog) {
    std::vector<int> on;
    for (int id : {Dlg::IDC_CHOICE_CAMPAIGN, Dlg::IDC_CHOICE_SOURCE, Dlg::IDC_CHOICE_SOURCE_KEEP_HIGHER}) {
      auto* radio = dialog.Item<wxRadioButton>(id);
      on.push_back(radio ? (radio->GetValue() ? 1 : 0) : -1);
    }
    return on;
  };

  // Escape: the dialog showed the last choice, Undo rested, nothing ran.
  std::string caption, prompt;
  std::vector<int> shown;
  bool undoWhileUp = true, closed = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        caption = window.Title();
        prompt = user.Dialog().GetDlgItemText(Dlg::IDC_PROMPT);
        shown = checked(user.Dialog());
        undoWhileUp = rig.core.CanUndo();
        user.Key(WXK_ESCAPE);
        closed = user.WaitClosed();
      },
      Dlg::IDD);
  rig.Edit("before");
  EXPECT_TRUE(Shown(*rig.frame, tide::ID_MAXIMISE_RESPONSE_COUNTS).enabled);
  EXPECT_TRUE(FromMenu(*rig.frame, tide::ID_MAXIMISE_RESPONSE_COUNTS));
  EXPECT_TRUE(closed);
  EXPECT_EQ(caption, "Maximise Response Counts");
  EXPECT_EQ(prompt, "Please choose how the response counts should be maximised.");
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 0}));
  EXPECT_FALSE(undoWhileUp) << "the dialog is modal";
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(rig.core.Settings().lastUsedMaximiseResponseCountType, 1);

  // The arrow key moves the choice on; Enter is OK and runs the command with it.
  closed = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Dialog().GotoDlgCtrl(Dlg::IDC_CHOICE_SOURCE);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return user.FocusId() == Dlg::IDC_CHOICE_SOURCE; }));
        user.Key(WXK_DOWN);
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return checked(user.Dialog())[2] == 1; }));
        user.Key(WXK_RETURN);
        closed = user.WaitClosed();
      },
      Dlg::IDD);
  EXPECT_TRUE(FromMenu(*rig.frame, tide::ID_MAXIMISE_RESPONSE_COUNTS));
  rig.Pump();
  EXPECT_TRUE(closed);
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_EQ(rig.core.Settings().lastUsedMaximiseResponseCountType, 2);
  EXPECT_EQ(Shown(*rig.frame, 57643).text, "Undo add max\tCtrl+Z");
}

TEST(MainFrame, ARecentFileEntryOpensItsCampaign) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  rig.Edit("w1");
  const std::string path = rig.profile.Folder().File("Recent.vad");
  nuvtest::Prompter().AnswerFile({path});
  ASSERT_TRUE(FromMenu(*rig.frame, platform::ui::ID_FILE_SAVE_AS));
  ASSERT_TRUE(rig.core.NewCampaign());
  rig.Pump();
  EXPECT_EQ(rig.core.GetCampaign()->Waves.size(), 0u);
  rig.OpenFileMenu();
  ASSERT_EQ(rig.FileMenuLabels().size(), 1u);
  EXPECT_TRUE(FromMenu(*rig.frame, platform::ui::ID_FILE_MRU_FILE1));
  rig.Pump();
  EXPECT_EQ(rig.Title(), "Recent.vad - NuvraTide");
  EXPECT_EQ(rig.core.GetCampaign()->Waves.size(), 1u);
  // One file, one entry: the menu offers no second.
  rig.OpenFileMenu();
  EXPECT_EQ(rig.FileMenuLabels().size(), 1u);
  EXPECT_TRUE(nuvtest::MenuPath(*rig.frame, platform::ui::WxId(platform::ui::ID_FILE_MRU_FILE1 + 1)).empty());
  EXPECT_EQ(rig.Title(), "Recent.vad - NuvraTide");
}

TEST(MainFrame, TheOptionsToolbarChoosesGlobalOrLocalOptions) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  int refreshed = 0;
  rig.core.Hooks().refreshReconciliationPage = [&refreshed] { ++refreshed; };
  wxAuiToolBar* bar = rig.frame->GetToolBar(291);
  ASSERT_NE(bar, nullptr);
  for (unsigned id : {tide::ID_USE_GLOBAL_OPTIONS, tide::ID_USE_LOCAL_OPTIONS}) {
    wxAuiToolBarItem* tool = bar->FindTool(platform::ui::WxId(id));
    ASSERT_NE(tool, nullptr) << id;
    EXPECT_EQ(tool->GetKind(), wxITEM_RADIO) << id;
  }
  auto click = [bar](unsigned id) { return nuvtest::CMenuUser().ClickToolId(*bar, platform::ui::WxId(id)); };
  EXPECT_TRUE(ShownTool(*bar, tide::ID_USE_GLOBAL_OPTIONS).checked);
  EXPECT_FALSE(ShownTool(*bar, tide::ID_USE_LOCAL_OPTIONS).enabled)
      << "the folder has no local options";
  EXPECT_FALSE(click(tide::ID_USE_LOCAL_OPTIONS)) << "greyed on the bar";
  rig.core.OnUseLocalOptions();
  EXPECT_TRUE(rig.core.IsUsingGlobalOptions());

  rig.core.Settings().localOptionsExist = true;
  EXPECT_TRUE(ShownTool(*bar, tide::ID_USE_LOCAL_OPTIONS).enabled);
  EXPECT_TRUE(click(tide::ID_USE_LOCAL_OPTIONS));
  EXPECT_FALSE(rig.core.IsUsingGlobalOptions());
  EXPECT_TRUE(ShownTool(*bar, tide::ID_USE_LOCAL_OPTIONS).checked);
  EXPECT_FALSE(ShownTool(*bar, tide::ID_USE_GLOBAL_OPTIONS).checked);
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(click(tide::ID_USE_LOCAL_OPTIONS));  // already in force
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(click(tide::ID_USE_GLOBAL_OPTIONS));
  EXPECT_TRUE(rig.core.IsUsingGlobalOptions());
  EXPECT_EQ(refreshed, 2);
}

TEST(MainFrame, ImproveMetadataSpeedWaitsForAWave) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameRig rig;
  int runs = 0;
  rig.core.Hooks().writeMetadataCopies = [&runs](nuvra_wave::CCampaign&, const std::string&,
                                                  std::uint16_t) { return ++runs; };
  ASSERT_NE(rig.frame->GetMenuBar()->GetMenu(0)->FindChildItem(
                platform::ui::WxId(tide::ID_IMPROVE_METADATA_SPEED)),
            nullptr);
  EXPECT_FALSE(Shown(*rig.frame, tide::ID_IMPROVE_METADATA_SPEED).enabled);
  rig.Edit("Wave 1");
  EXPECT_TRUE(Shown(*rig.frame, tide::ID_IMPROVE_METADATA_SPEED).enabled);
  EXPECT_TRUE(FromMenu(*rig.frame, tide::ID_IMPROVE_METADATA_SPEED));
  EXPECT_EQ(runs, 1);
}
