// The long steps of a campaign taken back and done again, on the bundled
// sample's three waves and on the same waves enlarged as the benchmark writes
// them: the campaign saved after Undo is the one saved before the step, and
// the one saved after Redo the one saved after the step, row for row as
// Python's sqlite3 dumps them. A merge whose command fails leaves the
// campaign as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "bench/tide_reconcile/EnlargedWaves.h"
#include "campaign/commands/CommandStrings.h"
#include "campaign/commands/MetaCommands.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/dialogs/MergeExport.h"
#include "campaign/dialogs/MergeWaves.h"
#include "campaign/dialogs/tests/SampleWaves.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// The three waves, each a volume inheriting from the one before; the third
// reconciled only when asked.
struct SWaves {
  // Members are destroyed in reverse order, so the folder outlives the campaign, and the history
  // with its commands goes before the campaign they point into.
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  std::vector<std::string> sources;
  // Stays null when any step of the setup fails; the tests check it before using it.
  nuvra_wave::CWave* third = nullptr;

  // extra is the number of questions added to each wave, 0 for the plain sample. A failed step
  // reports itself and returns early.
  SWaves(long extra, bool reconcileThird) {
    tide::RegisterTideStrings();
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    std::int32_t ancestor = -1;
    for (int w = 1; w <= 3; ++w) {
      const std::string name = "cafe-wave" + std::to_string(w) + ".qes";
      const std::string sample = nuvtest::BuildDir() + "samples/" + name;
      sources.push_back(folder.File(name));
      std::string error;
      if (extra == 0)
        std::filesystem::copy_file(sample, sources.back());
      else if (!enlarged::WriteEnlargedWave(sample, sources.back(), w, extra, error)) {
        ADD_FAILURE() << error;
        return;
      }
      // The setup goes through the same history as the step under test, which is therefore the
      // last thing on it when Undo is called.
      const auto run = [this](std::unique_ptr<tide::CCmdVirtual> command) {
        return rtest::Run(history, std::move(command));
      };
      // The method sets third itself, so the assignment after the loop is not needed on this path.
      if (w == 3 && !reconcileThird) {
        AddThirdUnreconciled(run, ancestor);
        return;
      }
      const nuvra_wave::CVolume* volume = mergetest::AddReconciledWave(
          c, run, "W" + std::to_string(w), "", "V" + std::to_string(w), sources.back(), ancestor);
      if (!volume) return;
      // Chains the volumes: V1 has no ancestor (-1), V2 inherits from V1 and V3 from V2.
      ancestor = volume->VolumeID;
    }
    third = c.Waves.size() == 3 ? c.Waves[2].get() : nullptr;
  }

  // The same steps as AddReconciledWave without the last one, so that the reconciliation is left
  // for the step under test. It is a void method because ASSERT_TRUE cannot be used in a
  // constructor.
  void AddThirdUnreconciled(const mergetest::RunCommand& run, std::int32_t ancestor) {
    auto wave = std::make_unique<tide::CCmdNewWave>(&c, -1, "W3", "", nuvra_wave::SOleDate{},
                                                    nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
    // The unique_ptr is moved into run, so the raw pointer is the way back to the wave the command
    // made. It relies on the history keeping the command alive.
    tide::CCmdNewWave* made = wave.get();
    ASSERT_TRUE(run(std::move(wave)));
    tide::SNewVolumeValues values;
    values.name = "V3";
    values.ancestorId = ancestor;
    values.ancestorValues = 1;
    values.questionMethods = {0, 1, 2};
    values.responseMethods = {0, 1, 2};
    values.questionSource.SourceString = sources.back();
    values.interviewSource.SourceString = sources.back();
    auto volume = std::make_unique<tide::CCmdNewVolume>(&c, made->GetNewWave(), values);
    tide::CCmdNewVolume* volumeCommand = volume.get();
    ASSERT_TRUE(run(std::move(volume)));
    ASSERT_TRUE(run(std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, volumeCommand->GetNewVolume(), 1033)));
    // Set last, so a failed assertion above leaves it null.
    third = made->GetNewWave();
  }

  // The campaign saved into a new file, dumped; the folder's name taken out,
  // so that two runs' dumps compare.
  std::string SavedDump(const std::string& name) {
    const std::string path = folder.File(name + ".vad");
    // Removing a file that does not exist is no error; either way the database is created from
    // nothing.
    std::filesystem::remove(path);
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(path);
    EXPECT_TRUE(dao.CreateDatabase()) << dao.GetLastErrorText();
    dao.Close();
    // The new database is closed and opened again by a second object before the campaign is saved
    // into it.
    tide::CDBAccessDAO saving;
    saving.SetDatabasePath(path);
    EXPECT_TRUE(saving.Open() && saving.SaveAll(c)) << saving.GetLastErrorText();
    saving.Close();
    const std::string out = path + ".dump";
    // Python's error output goes into the same file, so a failed dump can be read in the returned
    // text.
    const std::string command = "python3 -c 'import sqlite3, sys; "
                                "print(\"\\n\".join(sqlite3.connect(sys.argv[1]).iterdump()))' '" +
                                path + "' > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << path;
    std::ifstream in(out);
    std::string dump((std::istreambuf_iterator<char>(in)), {});
    // Each pass replaces one occurrence, and the loop ends because the replacement does not
    // contain the folder's path.
    for (std::size_t at; (at = dump.find(folder.Path())) != std::string::npos;)
      dump.replace(at, folder.Path().size(), "<folder>/");
    return dump;
  }
};

// The first line where two dumps part.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string p, q;
  while (true) {
    // Both streams are read in every round to stay in step. Comparing the flags matters when one
    // dump only has an extra empty line at its end: both strings are then empty, but one read
    // failed.
    const bool more = static_cast<bool>(std::getline(x, p)), other = static_cast<bool>(std::getline(y, q));
    if (!more && !other) return "same";
    if (p != q || more != other) return "expected: " + p + "\ngot: " + q;
  }
}

// With NUV_UNDO_DUMPS=<folder>, each dump is kept there too, to compare two
// builds' results.
void Keep(const std::string& name, const std::string& dump) {
  // An unset and an empty variable both mean that nothing is kept.
  const char* folder = std::getenv("NUV_UNDO_DUMPS");
  if (!folder || !*folder) return;
  std::ofstream(std::string(folder) + "/" + name + ".sql") << dump;
}

// The name labels failures and kept dumps. make runs after the "before" dump is taken, and returns
// the command without running it.
struct SStep {
  const char* name;
  bool reconcileThird;
  std::function<std::unique_ptr<tide::CCmdVirtual>(SWaves&)> make;
};

// The merged source must be written first, since the command is built on that file. The cancel
// flag is never set, and a failed export is only reported, as ASSERT cannot be used in a function
// that returns a value.
std::unique_ptr<tide::CCmdVirtual> MergeOfTheLastTwo(SWaves& s) {
  const std::string output = s.folder.File("Wave Merged from 2-3.qes");
  std::atomic<bool> cancel{false};
  std::atomic<int> progress{0};
  std::string error;
  EXPECT_TRUE(tide::ExportMergedWaves(tide::MakeMergeExport(s.c, {2, 3}), output, cancel, progress, error))
      << error;
  return tide::MakeMergeWavesCommand(s.c, rtest::Context(s.c), {2, 3}, "", output);
}

// Built once and shared by both sizes, which works because the steps hold no state and get their
// campaign as an argument.
const std::vector<SStep>& Steps() {
  static const std::vector<SStep> steps = {
      {"reconcile", false,
       [](SWaves& s) -> std::unique_ptr<tide::CCmdVirtual> {
         // The two commands are members of one composite, so a single Undo has to take both back.
         auto command = std::make_unique<tide::CMetaReconcileWaveCmd>(tide::IDS_RECONCILE_WAVE_DESCRIPTION, s.third);
         command->AddCommand(std::make_unique<tide::CCmdReconcileWave>(rtest::Context(s.c), s.third, false, true,
                                                                       nullptr, nullptr, false, false));
         command->AddCommand(std::make_unique<tide::CCmdPrepDefLang>(&s.c));
         return command;
       }},
      // The second wave's volume passes its matchings on to the third's.
      {"redo-reconciliation", true,
       [](SWaves& s) -> std::unique_ptr<tide::CCmdVirtual> {
         nuvra_wave::CWave* wave = s.c.Waves[1].get();
         auto command = std::make_unique<tide::CMetaReReconcileWaveCmd>(tide::IDS_RERECONCILE_WAVE, wave);
         // Members are added in the order they have to work: the volume is unreconciled, the
         // wave's inheritance reopened, and only then is the wave reconciled again.
         command->AddCommand(std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, wave->Volumes[0]->VolumeID, false));
         command->AddCommand(std::make_unique<tide::CCmdReopenWaveInheritance>(&s.c, wave->WaveID));
         command->AddCommand(std::make_unique<tide::CCmdReconcileWave>(rtest::Context(s.c), wave, false, true,
                                                                       nullptr, nullptr, false, false));
         return command;
       }},
      {"merge", true, MergeOfTheLastTwo},
      // In front of the third wave: its volume takes copies of what it inherited.
      {"new-wave-above", true,
       [](SWaves& s) -> std::unique_ptr<tide::CCmdVirtual> {
         // Passing the third wave's own order puts the new wave in its place, where the setup
         // passes -1 to add at the end.
         return std::make_unique<tide::CCmdNewWave>(&s.c, s.third->WaveOrder, "W2b", "", nuvra_wave::SOleDate{},
                                                    nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
       }},
      {"remove-wave", true,
       [](SWaves& s) -> std::unique_ptr<tide::CCmdVirtual> {
         nuvra_wave::CWave* wave = s.c.Waves[1].get();
         auto command = std::make_unique<tide::CMetaRemoveWaveCmd>(tide::IDS_REMOVE_WAVE_DESCRIPTION, wave);
         // The volume goes before the wave that holds it, so Undo has to bring back the wave
         // first.
         command->AddCommand(std::make_unique<tide::CCmdRemoveVolume>(&s.c, wave->Volumes[0]->VolumeID, false));
         command->AddCommand(std::make_unique<tide::CCmdRemoveWave>(&s.c, wave->WaveID));
         return command;
       }},
  };
  return steps;
}

class UndoAtSize : public ::testing::TestWithParam<long> {};

// Each step gets a fresh campaign, so no step sees what an earlier one did.
TEST_P(UndoAtSize, UndoAndRedoGiveBackTheSavedCampaignsRowForRow) {
  const long extra = GetParam();
  for (const SStep& step : Steps()) {
    const std::string name = std::string(step.name) + "-" + std::to_string(extra);
    SCOPED_TRACE(name);
    SWaves s(extra, step.reconcileThird);
    ASSERT_NE(s.third, nullptr);
    const std::string before = s.SavedDump("before");
    // Without this, dumps holding nothing but the same error text would compare equal; the start
    // of the text is shown instead.
    ASSERT_NE(before.find("INSERT INTO"), std::string::npos) << before.substr(0, 400);
    auto command = step.make(s);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
    const std::string done = s.SavedDump("done");
    // A step that changed nothing would make the comparison after Undo pass without proving
    // anything.
    EXPECT_NE(done, before);
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    const std::string undone = s.SavedDump("undone");
    // Compared as a bool so that a failure prints the first differing line and not two whole
    // dumps.
    EXPECT_TRUE(undone == before) << FirstDifference(before, undone);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    const std::string redone = s.SavedDump("redone");
    EXPECT_TRUE(redone == done) << FirstDifference(done, redone);
    Keep(name + "-before", before);
    Keep(name + "-done", done);
    Keep(name + "-undone", undone);
    Keep(name + "-redone", redone);
  }
}

// The merged wave's source gone once it is written: the merge's reconciliation
// fails, and the composite takes its earlier members back.
TEST_P(UndoAtSize, AMergeThatFailsInItsCommandLeavesTheCampaignAsItWas) {
  SWaves s(GetParam(), true);
  const std::string before = s.SavedDump("before");
  auto command = MergeOfTheLastTwo(s);
  ASSERT_NE(command, nullptr);
  // Removed only after the export and the building of the command have succeeded, so the failure
  // comes while the command runs.
  std::filesystem::remove(s.folder.File("Wave Merged from 2-3.qes"));
  EXPECT_FALSE(rtest::Run(s.history, std::move(command)));
  // The merged wave must not stay behind as a fourth.
  EXPECT_EQ(s.c.Waves.size(), 3u);
  const std::string after = s.SavedDump("after");
  EXPECT_TRUE(after == before) << FirstDifference(before, after);
}

// The sample as it is, and with 300 more questions in each wave.
INSTANTIATE_TEST_SUITE_P(SampleWaves, UndoAtSize, ::testing::Values(0L, 300L));

}  // namespace
