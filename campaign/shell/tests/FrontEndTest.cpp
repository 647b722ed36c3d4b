// The command front end: execute and post, undo and redo with their menu
// texts and the restored selection, the modal lock, name checks, a worker's
// command that the panes and menus keep off, and the shut-down order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "campaign/commands/MetaCommands.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/ModalPrompter.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace {

// The profile is declared before the application, so it is set up first and destroyed last. The
// hooks count posts and collect the waves of restored selections, and a new campaign is open when
// a test begins.
struct CFrontRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore app;
  int posted = 0;
  std::vector<int> restoredWaves;
  CFrontRig() {
    app.Hooks().postCommandExecuted = [this] { ++posted; };
    app.Hooks().restoreViewSelection = [this](const tide::SViewSelection& s) {
      restoredWaves.push_back(s.waveID);
    };
    EXPECT_TRUE(app.NewCampaign());
  }
  // Runs one test command through the front end. The returned pointer is borrowed from the
  // command, which was handed to ExecuteCommand, and is null when execution failed, so tests can
  // use it as a success flag. A group links commands into one undo step, and selectedWave is what
  // the selection hook reports later.
  tidecore::CAddWaveCmd* Run(const std::string& name, const nuvra_wave::SGuid& group = {},
                             int selectedWave = -1, bool fail = false) {
    auto cmd = std::make_unique<tidecore::CAddWaveCmd>(app.GetCampaign(), name);
    cmd->groupGuid = group;
    cmd->failExecute = fail;
    // Taken while cmd still owns the object; after the move cmd is empty.
    tidecore::CAddWaveCmd* raw = cmd.get();
    std::unique_ptr<tide::CCmdVirtual> command = std::move(cmd);
    std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
    auto selection = std::make_unique<tide::SViewSelection>();
    selection->waveID = selectedWave;
    return app.ExecuteCommand(command, delegates, nullptr, std::move(selection)) ? raw : nullptr;
  }
};

}  // namespace

TEST(FrontEnd, ExecutePostsAndTheMenusNameTheCommands) {
  CFrontRig rig;
  EXPECT_EQ(rig.app.GetUndoMenuText(), "Undo");
  EXPECT_EQ(rig.app.GetRedoMenuText(), "Redo");
  ASSERT_TRUE(rig.Run("w1"));
  EXPECT_EQ(rig.posted, 1);
  EXPECT_EQ(rig.Run("bad", {}, -1, true), nullptr);
  EXPECT_EQ(rig.posted, 1) << "a failed command posts nothing";
  // The failed command did not enter the history either, so the menu still names the one before
  // it.
  EXPECT_EQ(rig.app.GetUndoMenuText(), "Undo add w1");
  ASSERT_TRUE(rig.app.Undo());
  EXPECT_EQ(rig.app.GetRedoMenuText(), "Redo add w1");
  EXPECT_EQ(rig.app.GetUndoMenuText(), "Undo");
  rig.app.SetUnattended(true);
  ASSERT_TRUE(rig.Run("w2"));
  EXPECT_EQ(rig.posted, 1) << "an unattended run posts nothing";
}

TEST(FrontEnd, TheModalFlagLocksUndoAndRedo) {
  CFrontRig rig;
  rig.Run("a");
  rig.Run("b");
  // Leaves one command to undo and one to redo. Without this, one of the two checks under the lock
  // would pass for lack of any entry.
  rig.app.Undo();
  rig.app.EnterModalState();
  EXPECT_FALSE(rig.app.CanUndo());
  EXPECT_FALSE(rig.app.CanRedo());
  EXPECT_FALSE(rig.app.Undo());
  EXPECT_FALSE(rig.app.Redo());
  // Exactly the wave of "a" remains, so the refused calls did not alter the campaign.
  EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 1u);
  rig.app.LeaveModalState();
  EXPECT_TRUE(rig.app.CanUndo());
  EXPECT_TRUE(rig.app.CanRedo());
}

TEST(FrontEnd, UndoingAGroupRestoresTheSelectionOfItsNewest) {
  CFrontRig rig;
  const auto group = nuvra_wave::SGuid::Create();
  rig.Run("a", group, 11);
  rig.Run("b", group, 12);
  rig.Run("c", group, 13);
  // The shared group makes one Undo take back all three commands. The selection hook is called
  // once for the group, with 13 from the newest command.
  ASSERT_TRUE(rig.app.Undo());
  EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 0u);
  EXPECT_EQ(rig.restoredWaves, std::vector<int>{13});
  ASSERT_TRUE(rig.app.Redo());
  // Redo runs the group forward and reports the selection of its oldest command, 11, again with
  // one call.
  EXPECT_EQ(rig.restoredWaves, (std::vector<int>{13, 11}));
  EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 3u);
  EXPECT_TRUE(rig.app.DropLastUndoEntry());
  // Dropping works on a single command and not on the group: 3 entries become 2.
  EXPECT_EQ(rig.app.GetUndoCount(), 2);
  EXPECT_TRUE(rig.app.IsModified());
}

TEST(FrontEnd, NameLengthsAsOneTable) {
  tidecore::CTideProfile profile;
  struct Case {
    int length;
    // Both ends of the range are allowed, so the cases sit on each side of 1 and of 50.
    bool ok;
  } cases[] = {{0, false}, {1, true}, {50, true}, {51, false}};
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(
        tide::ValidateWaveNameLength(std::string(static_cast<std::size_t>(c.length), 'w'), message),
        c.ok);
    if (!c.ok) {
      EXPECT_EQ(message,
                "The length of the wave name must be between 1 and 50 characters.\n\nThe current "
                "length is " +
                    std::to_string(c.length) + " characters.");
    }
  }
  std::string message;
  std::string accents;
  // The letter takes two bytes in UTF-8, so 50 of them are 100 bytes and still pass. One more
  // plain letter makes 51 characters and fails.
  for (int i = 0; i < 50; ++i) accents += "\xC3\xA9";
  EXPECT_TRUE(tide::ValidateCampaignNameLength(accents, message)) << "characters, not bytes";
  EXPECT_FALSE(tide::ValidateCampaignNameLength(accents + "e", message));
  EXPECT_TRUE(tide::ValidateVolumeNameLength("été", message));
  EXPECT_FALSE(tide::ValidateCampaignNameLength("", message));
  // The three checks word their message for the kind of name, so the campaign check must not speak
  // of a wave.
  EXPECT_NE(message.find("campaign name"), std::string::npos);
}

TEST(FrontEnd, ACampaignWithoutVolumesCountsAsReconciled) {
  CFrontRig rig;
  // No volume is there to be unreconciled, so the answer is true. The maximise test below depends
  // on this to run with an empty campaign.
  EXPECT_TRUE(rig.app.AreAllVolumesReconciled());
}

// Under ThreadSanitizer this shows that a worker's command and the UI
// thread's read paths never touch the campaign or the history at once.
TEST(FrontEnd, AWorkerCommandKeepsThePanesAndMenusOffTheCampaign) {
  CFrontRig rig;
  rig.Run("first");
  // Atomic, so the callback may set it from the worker thread without a data race.
  std::atomic<bool> notified{false};
  // The command spins for 150 ms while it rewrites the campaign's name, which gives the loop below
  // time to meet a busy front end.
  ASSERT_TRUE(rig.app.StartWorkerCommand(
      std::make_unique<tidecore::CAddWaveCmd>(rig.app.GetCampaign(), "long", 150), nullptr,
      [&notified] { notified.store(true); }));
  EXPECT_TRUE(rig.app.IsBusy());
  // readsWhileBusy adds up the answers of ReadCampaign. A refused read answers false and adds 0,
  // so one read let through makes the sum positive.
  int readsWhileBusy = 0, loops = 0;
  // A worker that hangs makes the test fail after 20 seconds instead of blocking it for good.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!rig.app.IsWorkerDone() && std::chrono::steady_clock::now() < deadline) {
    // What a repaint, an update handler and a timer do.
    readsWhileBusy +=
        rig.app.ReadCampaign([](const nuvra_wave::CCampaign& c) { (void)c.Name.size(); });
    EXPECT_FALSE(rig.app.CanUndo());
    EXPECT_FALSE(rig.app.CanRedo());
    // "first" is in the history, yet the text is bare: while the worker runs, the menu must not
    // look into the history for a name.
    EXPECT_EQ(rig.app.GetUndoMenuText(), "Undo");
    std::unique_ptr<tide::CCmdVirtual> cmd =
        std::make_unique<tidecore::CAddWaveCmd>(rig.app.GetCampaign(), "x");
    std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
    EXPECT_FALSE(rig.app.ExecuteCommand(cmd, delegates)) << "no second command meanwhile";
    EXPECT_FALSE(rig.app.Undo());
    ++loops;
  }
  ASSERT_TRUE(rig.app.IsWorkerDone()) << "the worker did not end";
  EXPECT_EQ(readsWhileBusy, 0);
  // Shows that the checks in the loop ran at least once; otherwise the zero above would prove
  // nothing.
  EXPECT_GT(loops, 0);
  std::string error;
  // The thread's end alone does not complete the command. This call records it in the history,
  // posts it and ends the busy state, so it has to follow IsWorkerDone.
  ASSERT_TRUE(rig.app.FinishWorkerCommand(&error)) << error;
  EXPECT_TRUE(notified.load());
  EXPECT_FALSE(rig.app.IsBusy());
  // One post came from "first", the other from the finished worker command.
  EXPECT_EQ(rig.posted, 2) << "the panes hear of it once it is over";
  std::size_t waves = 0;
  EXPECT_TRUE(
      rig.app.ReadCampaign([&waves](const nuvra_wave::CCampaign& c) { waves = c.Waves.size(); }));
  EXPECT_EQ(waves, 2u);
  EXPECT_EQ(rig.app.GetUndoMenuText(), "Undo add long");
  ASSERT_TRUE(rig.app.Undo());
  EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 1u);
}

TEST(FrontEnd, AFailedWorkerCommandRecordsNothing) {
  CFrontRig rig;
  auto cmd = std::make_unique<tidecore::CAddWaveCmd>(rig.app.GetCampaign(), "bad");
  cmd->failExecute = true;
  ASSERT_TRUE(rig.app.StartWorkerCommand(std::move(cmd), nullptr, {}));
  // The first command fails almost at once, so its thread may already be over here. A second start
  // is refused all the same, because the first has not yet been collected by FinishWorkerCommand.
  EXPECT_FALSE(rig.app.StartWorkerCommand(
      std::make_unique<tidecore::CAddWaveCmd>(rig.app.GetCampaign(), "b"), nullptr, {}));
  std::string error;
  // The command's own error text comes out through the argument, and neither the history nor the
  // post counter moves.
  EXPECT_FALSE(rig.app.FinishWorkerCommand(&error));
  EXPECT_EQ(error, "refused");
  EXPECT_EQ(rig.app.GetUndoCount(), 0);
  EXPECT_EQ(rig.posted, 0);
}

TEST(FrontEnd, ShutdownClearsTheHistoryThenWritesTheSettings) {
  CFrontRig rig;
  rig.Run("a");
  struct CWriter : tidecore::CRecordingWriter {
    tide::CWaveAppCore* app = nullptr;
    bool historyClearedFirst = false;
    void WriteInt(const std::string& s, const std::string& e, int v) override {
      // Samples the state at the very first value, while no line is recorded yet. Afterwards it
      // would no longer show the order. The flag stays false if the first value arrives through
      // WriteString, so the test also relies on an integer coming first.
      if (lines.empty())
        historyClearedFirst = app->GetUndoCount() == 0 && app->GetCampaign() == nullptr;
      CRecordingWriter::WriteInt(s, e, v);
    }
  } writer;
  writer.app = &rig.app;
  rig.app.Shutdown(writer);
  EXPECT_TRUE(writer.historyClearedFirst);
  ASSERT_FALSE(writer.Sections().empty());
  // The first and last section fix both ends of the order in which settings are written.
  EXPECT_EQ(writer.Sections().front(), "LanguageOptions");
  EXPECT_EQ(writer.Sections().back(), "BehaviourSettings");
}

TEST(FrontEnd, EveryQuestionMarksTheProgramModalWhileItIsUp) {
  CFrontRig rig;
  // Stands in for the real prompter and notes the state of the front end during the call, which is
  // the only time the modal flag can be observed.
  struct CProbe : platform::ui::CPrompter {
    tide::CWaveAppCore* core = nullptr;
    std::vector<bool> modal;
    int MessageBox(const std::string&, const std::string&, unsigned) override {
      modal.push_back(core->IsModal() && !core->CanUndo());
      return IDOK;
    }
    bool FileDialog(const platform::ui::FileDialogRequest&, std::vector<std::string>&) override {
      modal.push_back(core->IsModal());
      return false;
    }
    bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override {
      modal.push_back(core->IsModal());
      return false;
    }
    bool ColourDialog(std::uint32_t&) override { return false; }
    int ModalDialog(platform::ui::CModalWindow&) override {
      modal.push_back(core->IsModal() && !core->CanUndo());
      return IDCANCEL;
    }
  };
  struct CWindow : platform::ui::CModalWindow {
    int TemplateId() const override { return 170; }
    std::string Title() const override { return "w"; }
    // Would answer IDOK if the window's own loop ran. The test expects IDCANCEL, which proves that
    // the call went to the wrapped prompter.
    int RunModalLoop(const std::function<void()>&) override { return IDOK; }
    bool IsOpen() const override { return false; }
    void End(int) override {}
  };
  auto probe = std::make_unique<CProbe>();
  probe->core = &rig.app;
  // A borrowed pointer, taken before the probe moves into the prompter. It is valid while the
  // prompter lives.
  CProbe* seen = probe.get();
  tide::CModalPrompter prompter(rig.app, std::move(probe));
  // Gives the history an entry, so that CanUndo being false inside a question is caused by the
  // modal state and not by an empty history.
  rig.Run("a");
  prompter.MessageBox("?", "", MB_OK);
  std::vector<std::string> paths;
  prompter.FileDialog({}, paths);
  std::string folder;
  prompter.FolderDialog({}, folder);
  CWindow window;
  EXPECT_EQ(prompter.ModalDialog(window), IDCANCEL);
  // One entry each for the message, the file dialog, the folder dialog and the modal window, in
  // the order of the calls.
  EXPECT_EQ(seen->modal, (std::vector<bool>{true, true, true, true}));
  EXPECT_FALSE(rig.app.IsModal()) << "cleared once answered";
  EXPECT_TRUE(rig.app.CanUndo());
  // Modal states nest: a question asked within one must give back the state it found, not simply
  // clear it.
  rig.app.EnterModalState();
  prompter.MessageBox("?", "", MB_OK);
  EXPECT_TRUE(rig.app.IsModal()) << "an outer modal state stays";
}

TEST(FrontEnd, EachCampaignGetsItsDifferencesCacheAndWorkersReadItUnderTheLock) {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore app;
  // Counts living instances through a counter outside the object, so the test can see both a cache
  // left behind and one destroyed too early.
  struct CCache : tide::CCampaignDiffsCache {
    explicit CCache(int* alive) : alive(alive) { ++*alive; }
    ~CCache() override { --*alive; }
    void InvalidateFromWave(const nuvra_wave::CWave*) override {}
    int* alive;
  };
  int alive = 0;
  app.Hooks().makeDiffsCache = [&alive](nuvra_wave::CCampaign&) {
    return std::make_unique<CCache>(&alive);
  };
  ASSERT_TRUE(app.NewCampaign());
  EXPECT_NE(app.GetDiffsCache(), nullptr);
  EXPECT_EQ(alive, 1);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  // The worker fetches the pointer and drops it without looking inside, because the main thread
  // replaces the cache at the same time and the object may be gone a moment later.
  std::thread worker([&] {
    while (!stop.load()) {
      (void)app.GetDiffsCache();
      ++reads;
    }
  });
  // Each new campaign replaces the cache of the one before, so after 200 rounds the count must
  // still be 1.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(app.NewCampaign());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The 200 rounds may be over before the worker has done much. Waiting for 100 reads makes sure
  // that it really ran, and the deadline bounds the wait.
  while (reads.load() < 100 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  stop = true;
  worker.join();
  EXPECT_EQ(alive, 1) << "one cache for the open campaign";
  tidecore::CRecordingWriter writer;
  app.Shutdown(writer);
  // Shutdown releases the cache together with its campaign, so the count falls to 0 and the getter
  // answers null.
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(app.GetDiffsCache(), nullptr);
}

// Under the sanitizers this also shows that nothing leaks or is freed twice.
TEST(FrontEnd, ACommandOwnsWhatItTookOutAndNothingElse) {
  tidecore::CTideProfile profile;
  nuvra_wave::CCampaign campaign;
  { tidecore::CAddWaveCmd never(&campaign, "never"); }
  EXPECT_TRUE(campaign.Waves.empty()) << "a command that never ran touched nothing";
  tide::CallBackInfoPtr info;
  {
    // The inner scope destroys the command before the checks. After Execute it holds just the ID
    // of the wave, so the wave survives it.
    tidecore::CAddWaveCmd executed(&campaign, "kept");
    ASSERT_TRUE(executed.Execute(info));
  }
  ASSERT_EQ(campaign.Waves.size(), 1u) << "the wave belongs to the campaign";
  EXPECT_EQ(campaign.Waves[0]->Name, "kept");
  {
    // After Undo the command owns the wave and takes it along when the scope ends. The count stays
    // at 1 because "kept" is still there.
    tidecore::CAddWaveCmd undone(&campaign, "taken back");
    ASSERT_TRUE(undone.Execute(info));
    ASSERT_TRUE(undone.Undo(info));
  }
  EXPECT_EQ(campaign.Waves.size(), 1u) << "the undone wave went with its command";
}

namespace {
// Stands for a maximise command: it changes nothing and reports a count.
template <class TRecord>
class CCountingCmd : public tide::CCmdVirtual {
 public:
  CCountingCmd(int count, std::vector<std::string>& log, std::string what)
      : m_count(count), m_log(log), m_what(std::move(what)) {}
  bool Execute(tide::CallBackInfoPtr& info) override { return Step("x", info); }
  bool Undo(tide::CallBackInfoPtr& info) override { return Step("u", info); }
  bool Redo(tide::CallBackInfoPtr& info) override { return Step("r", info); }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override {
    auto record = std::make_unique<TRecord>();
    // The count travels in the callback record, whose type is the template argument. The front end
    // takes the number for its message from there.
    record->count = m_count;
    info = std::move(record);
  }

 private:
  // Execute, Undo and Redo share this path and differ in the letter put before the text, so
  // "xkeep" is an execution and "ukeep" its undo.
  bool Step(const char* step, tide::CallBackInfoPtr& info) {
    m_log.push_back(step + m_what);
    CreateCallBackInfo(info);
    return true;
  }
  int m_count;
  // Held by reference, so the log has to exist whenever a step of the command runs.
  std::vector<std::string>& m_log;
  std::string m_what;
};
}  // namespace

TEST(FrontEnd, TheMaximiseCommandsAskRunAndReportTheirCount) {
  CFrontRig rig;
  std::vector<std::string> log;
  int refreshed = 0;
  rig.app.Hooks().refreshReconciliationPage = [&refreshed] { ++refreshed; };
  rig.app.Hooks().makeMaximiseDecimalsCommand = [&log](nuvra_wave::CCampaign&, bool keep) {
    return std::make_unique<CCountingCmd<tide::CCallBackInfoMaximiseNumericDecimals>>(
        4, log, keep ? "keep" : "all");
  };
  rig.app.Hooks().makeMaximiseResponseCountCommand = [&log](nuvra_wave::CCampaign&, int choice) {
    return std::make_unique<CCountingCmd<tide::CCallBackInfoMaximiseResponseCnt>>(
        7, log, std::to_string(choice));
  };
  EXPECT_TRUE(rig.app.CanMaximise()) << "a campaign without volumes counts as reconciled";
  // Cancel ends the action before a command runs, hence the empty log. Yes passes keep as true,
  // which the log shows as "xkeep".
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "Keep existing 'numeric decimals'");
  rig.app.OnMaximiseNumericDecimals();
  EXPECT_TRUE(log.empty());
  nuvtest::Prompter().AnswerMessage(IDYES, "Keep existing 'numeric decimals'");
  nuvtest::Prompter().AnswerMessage(IDOK, "4 question(s) updated.");
  rig.app.OnMaximiseNumericDecimals();
  EXPECT_EQ(log, std::vector<std::string>{"xkeep"});
  ASSERT_TRUE(rig.app.Undo());
  ASSERT_TRUE(rig.app.Redo());
  EXPECT_EQ(refreshed, 3) << "executed, undone, redone; the count is told once";
  nuvtest::Prompter().AnswerMessage(IDOK, "7 question(s) updated.");
  rig.app.OnMaximiseResponseCounts(2);
  // The choice handed in is stored as the last one used, and the dialog further down starts from
  // it.
  EXPECT_EQ(rig.app.Settings().lastUsedMaximiseResponseCountType, 2);
  EXPECT_EQ(log.back(), "x2");
  // CCountingCmd supplies no description of its own, so nothing follows the space.
  EXPECT_EQ(rig.app.GetUndoMenuText(), "Undo ");

  // From the menu: the dialog starts from the last choice; Cancel runs
  // nothing and keeps it, OK stores the new one and runs with it.
  std::vector<int> offered;
  bool modalWhileAsked = false;
  // A negative value makes the hook act as Cancel; any other value is handed back as the choice.
  int answer = -1;
  rig.app.Hooks().chooseMaximiseResponseCount = [&](int& choice) {
    offered.push_back(choice);
    modalWhileAsked = rig.app.IsModal();
    if (answer < 0) return false;
    choice = answer;
    return true;
  };
  const std::size_t before = log.size();
  rig.app.OnMaximiseResponseCounts();
  EXPECT_EQ(log.size(), before);
  EXPECT_EQ(rig.app.Settings().lastUsedMaximiseResponseCountType, 2);
  answer = 0;
  nuvtest::Prompter().AnswerMessage(IDOK, "7 question(s) updated.");
  rig.app.OnMaximiseResponseCounts();
  EXPECT_EQ(log.back(), "x0");
  EXPECT_EQ(rig.app.Settings().lastUsedMaximiseResponseCountType, 0);
  // Offered 2 both times: the cancelled round did not change the setting, and the 0 was stored
  // only after the second dialog had opened.
  EXPECT_EQ(offered, (std::vector<int>{2, 2}));
  EXPECT_TRUE(modalWhileAsked);
  EXPECT_FALSE(rig.app.IsModal());

  // A volume that is not reconciled turns both off.
  auto wave = std::make_unique<nuvra_wave::CWave>();
  wave->WaveID = 9;
  auto volume = std::make_unique<nuvra_wave::CVolume>();
  volume->VolumeID = 1;
  volume->Status = nuvra_wave::CVolume::kStatusIncomplete;
  wave->AddVolume(std::move(volume));
  // Added directly and not through a command, so the history is unchanged and the unreconciled
  // volume alone turns the commands off.
  rig.app.GetCampaign()->AddWave(std::move(wave));
  EXPECT_FALSE(rig.app.CanMaximise());
  const std::size_t ran = log.size();
  // No answer is prepared here, because the action must stop before it asks anything.
  rig.app.OnMaximiseNumericDecimals();
  EXPECT_EQ(log.size(), ran);
}

namespace {
// Stands for a change command: it notes what it would change.
class CNotingCmd : public tide::CCmdVirtual {
 public:
  CNotingCmd(std::vector<std::string>& log, std::string what)
      : m_log(log), m_what(std::move(what)) {}
  bool Execute(tide::CallBackInfoPtr& info) override {
    m_log.push_back(m_what);
    CreateCallBackInfo(info);
    return true;
  }
  // Undo and Redo note the same text again, so the log tells how many steps ran but not which
  // kind.
  bool Undo(tide::CallBackInfoPtr& info) override { return Execute(info); }
  bool Redo(tide::CallBackInfoPtr& info) override { return Execute(info); }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override {
    info = std::make_unique<tide::CCallBackInfo>();
  }

 private:
  std::vector<std::string>& m_log;
  std::string m_what;
};
}  // namespace

// Shows which commands a choice of languages produces. With a new default, the old one is switched
// off, the new one on, the campaign's property 0 set and the preparation run. Property 1 follows
// only if the current language changes too. Choosing what is already set produces nothing.
TEST(FrontEnd, TheLanguagesCommandChangesTheDefaultOrOnlyTheCurrentLanguage) {
  struct Case {
    const char* name;
    int defaultIndex, currentIndex;
    const char* expected;
  } cases[] = {
      {"a new default and current", 1, 1,
       "1033 IsDefault=False;1036 IsDefault=True;campaign 0=1036;prepare;campaign 1=1036"},
      {"a new default only", 1, 0,
       "1033 IsDefault=False;1036 IsDefault=True;campaign 0=1036;prepare"},
      {"the same default, another current", 0, 1, "campaign 1=1036"},
      {"nothing changes", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFrontRig rig;  // one language, 1033, default and current
    auto french = std::make_unique<nuvra_wave::CLanguage>(1036);
    // The second language, so it has index 1, and 1033 has index 0.
    rig.app.GetCampaign()->AddLanguage(std::move(french));
    std::vector<std::string> log;
    auto& hooks = rig.app.Hooks();
    hooks.chooseLanguages = [&c, &rig](const nuvra_wave::CCampaign&,
                                       tide::SLanguageChoice& choice) {
      EXPECT_TRUE(rig.app.IsModal()) << "the dialog runs modal";
      // The dialog answers with positions in the campaign's list of languages, not with language
      // IDs; the IDs appear in the commands made from them.
      choice = {c.defaultIndex, c.currentIndex};
      return true;
    };
    hooks.makeChangeLanguageCommand = [&log](nuvra_wave::CCampaign&, nuvra_wave::CLanguage& l,
                                             int property, const tide::CValue& v) {
      return std::make_unique<CNotingCmd>(
          log, std::to_string(l.LanguageID) + (property == 0 ? " IsDefault=" : " ?=") + v.text);
    };
    hooks.makeChangeCampaignCommand = [&log](nuvra_wave::CCampaign&, int property,
                                             const tide::CValue& v) {
      return std::make_unique<CNotingCmd>(log,
                                          "campaign " + std::to_string(property) + "=" + v.text);
    };
    hooks.makePrepDefLangCommand = [&log](nuvra_wave::CCampaign&) {
      return std::make_unique<CNotingCmd>(log, "prepare");
    };
    int refreshed = 0;
    hooks.refreshReconciliationPage = [&refreshed] { ++refreshed; };
    rig.app.OnLanguages();
    EXPECT_EQ(tide::JoinTexts(log), c.expected);
    // Looks at the first character of the expected text, which is zero for an empty text. The
    // first case runs five commands and still leaves a single undo step, while a choice that
    // changes nothing leaves none.
    EXPECT_EQ(rig.app.GetUndoCount(), *c.expected ? 1 : 0) << "one step for the whole change";
    EXPECT_EQ(refreshed, *c.expected ? 1 : 0);
    EXPECT_FALSE(rig.app.IsModal());
  }
}

// Undo and Redo of Redo Reconciliation and of Merge Waves open a progress
// window at once and move it member by member; other steps open none.
TEST(FrontEnd, TheLongCompositesShowTheirProgressMemberByMember) {
  struct SWindow : tide::CProgressSink {
    std::string* log;
    explicit SWindow(std::string* l) : log(l) {}
    void SetPos(int pos) override { *log += " " + std::to_string(pos); }
    void Close() override { *log += " closed"; }
  };
  using Make = std::function<std::unique_ptr<tide::CMetaCmd>()>;
  // Each case builds its composite anew, as it is consumed by the run. The last row uses the
  // number 63593 of the merge row with the plain base class, so the kind of composite decides on
  // the window and not the number.
  struct SCase {
    const char* name;
    Make make;
    const char* undone;  // the window's title and what it was told
    const char* redone;
  } cases[] = {
      {"redo reconciliation", [] { return std::make_unique<tide::CMetaReReconcileWaveCmd>(63355, nullptr); },
       "Undo re-reconcile wave: 0 2500 5000 7500 10000 closed",
       "Redo re-reconcile wave: 0 2500 5000 7500 10000 closed"},
      {"merge waves", [] { return std::make_unique<tide::CMetaMergeWavesCmd>(63593); },
       "Undo merge waves: 0 2500 5000 7500 10000 closed", "Redo merge waves: 0 2500 5000 7500 10000 closed"},
      {"another composite", [] { return std::make_unique<tide::CMetaCmd>(63593); }, "", ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFrontRig rig;
    std::string log;
    rig.app.Hooks().makeProgress = [&](const std::string& title, const std::string&, int range) {
      // The range is fixed and divided among the members: with four of them each step is 10000 / 4
      // = 2500, so the window sees 0, 2500, 5000, 7500 and 10000.
      EXPECT_EQ(range, 10000);
      log += title + ":";
      // The title is logged when the window is made, the positions and the closing by the window
      // itself, so the text also proves their order.
      return std::make_unique<SWindow>(&log);
    };
    auto composite = c.make();
    for (int i = 0; i < 4; ++i)
      composite->AddCommand(std::make_unique<tidecore::CAddWaveCmd>(rig.app.GetCampaign(), "w" + std::to_string(i)));
    std::unique_ptr<tide::CCmdVirtual> command = std::move(composite);
    std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
    ASSERT_TRUE(rig.app.ExecuteCommand(command, delegates));
    EXPECT_EQ(log, "") << "the step itself shows its own";
    ASSERT_TRUE(rig.app.Undo());
    EXPECT_EQ(log, c.undone);
    EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 0u);
    // Cleared so that the text compared after Redo holds that step alone.
    log.clear();
    ASSERT_TRUE(rig.app.Redo());
    EXPECT_EQ(log, c.redone);
    EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 4u);
  }
}
