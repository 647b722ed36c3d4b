// The merge wizard's rules: which rows can be ticked, the names and files of
// a merge, its command, and its export on the bundled sample's waves.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>
#include <csignal>

#include "platform/files/Files.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "campaign/dialogs/MergeExport.h"

#include "campaign/dialogs/MergeWaves.h"
#include "campaign/dialogs/tests/SampleWaves.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Database.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using tide::EMergeAvailability;
using tide::SMergeWaveRow;

// Builds one row per letter: 'e' is Empty, 'u' NotReconciled and any other letter Eligible, so the
// tables below write 'r' for an ordinary row. The id is the size before the push plus one, so
// "reu" gives ids 1, 2 and 3. Names stay blank because the row rules under test are compared by
// state alone.
std::vector<SMergeWaveRow> Rows(const std::string& kinds) {
  std::vector<SMergeWaveRow> rows;
  for (char k : kinds)
    rows.push_back({static_cast<std::int32_t>(rows.size() + 1), "", "",
                    k == 'e'   ? EMergeAvailability::Empty
                    : k == 'u' ? EMergeAvailability::NotReconciled
                               : EMergeAvailability::Eligible});
  return rows;
}

// "E" an enabled "Available" row, "d" a disabled "Available" one, "n" "Not
// contiguous", "x" "Empty", "u" "Not reconciled".
std::string Code(const std::vector<tide::SMergeRowState>& states) {
  // A '?' marks a row that is enabled although its text gives a reason to refuse it. No expected
  // string holds a '?', so such a state fails the comparison instead of passing as 'x', 'u' or
  // 'n'.
  std::string code;
  for (const auto& s : states) {
    if (s.availability == "Empty")
      code += s.enabled ? '?' : 'x';
    else if (s.availability == "Not reconciled")
      code += s.enabled ? '?' : 'u';
    else if (s.availability == "Not contiguous")
      code += s.enabled ? '?' : 'n';
    else
      code += s.enabled ? 'E' : 'd';
  }
  return code;
}

// With row 2 alone ticked, its neighbours 1 and 3 may join and rows 4 and 5 may not: "EEEnn". With
// rows 2 to 4 ticked, row 3 is disabled because unticking it would split the run, while the two
// ends can still be unticked: "EEdEE". An empty or unreconciled row also breaks the run, so in
// "rerrr" the first row cannot reach a run that starts at row 3.
TEST(MergeWaves, RowStatesKeepTheTickedRunContiguous) {
  struct {
    const char* kinds;
    // The first case passes an empty vector for five rows, so both functions have to take a vector
    // shorter than the rows as nothing ticked.
    std::vector<bool> ticked;
    const char* states;
    // True from two ticked rows up; a single wave is not a merge.
    bool next;
  } cases[] = {
      {"rrrrr", {}, "EEEEE", false},
      {"rrrrr", {0, 1, 0, 0, 0}, "EEEnn", false},
      {"rrrrr", {0, 1, 1, 0, 0}, "EEEEn", true},
      {"rrrrr", {0, 1, 1, 1, 0}, "EEdEE", true},
      {"rrrrr", {1, 1, 0, 0, 0}, "EEEnn", true},
      {"rrurr", {0, 1, 0, 0, 0}, "EEunn", false},
      {"rerrr", {0, 0, 1, 1, 0}, "nxEEE", true},
  };
  for (const auto& c : cases) {
    const auto rows = Rows(c.kinds);
    EXPECT_EQ(Code(tide::MergeRowStates(rows, c.ticked)), c.states) << c.kinds;
    EXPECT_EQ(tide::CanMergeTicked(c.ticked), c.next) << c.kinds;
  }
}

// Builds the campaign by hand, without commands or files, so only the volumes' statuses decide a
// row's availability. One volume at status 0 is enough to refuse its wave, as in {2, 0}, and a
// wave without volumes is Empty, not NotReconciled.
TEST(MergeWaves, AvailabilityOfACampaignsWaves) {
  nuvra_wave::CCampaign campaign;
  auto addWave = [&](std::int32_t id, std::vector<std::int32_t> statuses) {
    auto wave = std::make_unique<nuvra_wave::CWave>();
    wave->WaveID = id;
    wave->Name = "W" + std::to_string(id);
    for (std::int32_t status : statuses) {
      auto volume = std::make_unique<nuvra_wave::CVolume>();
      volume->Status = status;
      wave->Volumes.push_back(std::move(volume));
    }
    campaign.Waves.push_back(std::move(wave));
  };
  addWave(1, {2});
  addWave(2, {2, 1});  // incomplete counts as reconciled
  addWave(3, {2, 0});
  addWave(4, {});
  const auto rows = tide::ListMergeWaves(campaign);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].availability, EMergeAvailability::Eligible);
  EXPECT_EQ(rows[1].availability, EMergeAvailability::Eligible);
  EXPECT_EQ(rows[2].availability, EMergeAvailability::NotReconciled);
  EXPECT_EQ(rows[3].availability, EMergeAvailability::Empty);
  EXPECT_EQ(rows[1].name, "W2");
}

TEST(MergeWaves, NamesAndFiles) {
  // The names come from the string table, so it is filled and set to English before any of them is
  // compared.
  tide::RegisterTideStrings();
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  const std::vector<std::int32_t> ids{3, 4, 5};
  EXPECT_EQ(tide::MergeIdList(ids), "3;4;5");
  EXPECT_EQ(tide::MergedWaveName("", ids), "Wave Merged from 3;4;5");
  EXPECT_EQ(tide::MergedWaveName("Spring", ids), "Spring");
  EXPECT_EQ(tide::MergedVolumeName(ids), "Volume Merged from 3;4;5");
  // The ids are joined with dashes in the file name, while the wave's name keeps its semicolons.
  EXPECT_EQ(tide::MergedOutputPath("/c d", ids), "/c d/Wave Merged from 3-4-5.qes");
  // Another campaign's merged file, and another export at work (its part
  // held by a live merge), keep theirs.
  nuvtest::CTempFolder folder;
  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk before the next call looks at the folder.
  std::ofstream(folder.File("Wave Merged from 3-4-5.qes")) << "merged elsewhere";
  const std::string atWork = folder.File("Wave Merged from 3-4-5 (2).qes.part");
  std::ofstream(atWork) << "at work";
  {
    // The lock lives just for this block. While it is held, the part counts as a merge at work;
    // the check after the block depends on its being released here.
    platform::files::CFileLock live;
    ASSERT_TRUE(live.Acquire(atWork, nullptr, "merge"));
    // The plain name is taken by a finished file and "(2)" by the locked part, so the first free
    // name is "(3)".
    EXPECT_EQ(tide::MergedOutputPath(folder.Path(), ids), folder.File("Wave Merged from 3-4-5 (3).qes"));
    EXPECT_TRUE(std::filesystem::exists(atWork));
  }
  // Once its merge is gone, its part and journal go and the name is free.
  std::ofstream(atWork + "-journal") << "dead";
  // Asking for a path also tidies up: this call finds the part unlocked, removes it with its
  // journal and lock file, and returns "(2)". The plain name is still taken by the finished file.
  EXPECT_EQ(tide::MergedOutputPath(folder.Path(), ids), folder.File("Wave Merged from 3-4-5 (2).qes"));
  EXPECT_FALSE(std::filesystem::exists(atWork));
  EXPECT_FALSE(std::filesystem::exists(atWork + "-journal"));
  EXPECT_FALSE(std::filesystem::exists(atWork + ".lock"));
}

}  // namespace

namespace {

// Three reconciled waves of one source, built by the engine's commands.
struct SThreeWaves {
  // Members are destroyed in reverse order, so the history goes before the campaign its commands
  // point into, and the folder goes last, after whatever may still use its files.
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  std::string source;

  SThreeWaves() {
    // The reader is set for the whole class of questionnaires, so it has to be in place before a
    // command reads a .qes source.
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    rtest::Context(c);  // the string table
    source = rtest::WriteSource(folder.Path(), "w.qes",
                                *rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 3, 100),
                                                            rtest::Closed(11, "REGION", 2, 110)}));
    // The first volume has no ancestor; -1 says so. Later rounds put the volume just made here,
    // which chains V1, V2 and V3 by inheritance.
    std::int32_t ancestor = -1;
    for (const char* name : {"W1", "W2", "W3"}) {
      auto newWave = std::make_unique<tide::CCmdNewWave>(
          &c, -1, name, "", nuvra_wave::SOleDate{1.0, 0}, nuvra_wave::SOleDate{2.0, 0},
          nuvra_wave::SOleDate{3.0, 0});
      // The raw pointer is taken before the move: the history then owns the command, and the new
      // wave is read through this pointer once the command has run.
      tide::CCmdNewWave* waveCommand = newWave.get();
      // EXPECT is used because an ASSERT returns from its function, which a constructor does not
      // allow.
      EXPECT_TRUE(rtest::Run(history, std::move(newWave)));
      tide::SNewVolumeValues values;
      values.name = std::string("V") + name;
      values.ancestorId = ancestor;
      values.questionMethods = {0, 1, 2};
      values.responseMethods = {0, 1, 2};
      values.questionSource.SourceString = source;
      auto newVolume = std::make_unique<tide::CCmdNewVolume>(&c, waveCommand->GetNewWave(), values);
      tide::CCmdNewVolume* volumeCommand = newVolume.get();
      EXPECT_TRUE(rtest::Run(history, std::move(newVolume)));
      ancestor = volumeCommand->GetNewVolume()->VolumeID;
      // The matchings are analysed before the wave is reconciled, since the reconciliation works
      // on what the analysis proposes. With the wave and the volume this makes four commands a
      // wave, twelve for the fixture, a count the undo check below relies on.
      EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(
                                          &c, volumeCommand->GetNewVolume(), 1033)));
      EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdReconcileWave>(
                                          rtest::Context(c), waveCommand->GetNewWave(), false,
                                          false, nullptr, nullptr, false, false)));
    }
  }
  // Writes each wave as name, order and volume statuses, for example "W1[1](2) " for a first wave
  // with one reconciled volume. The blank after the last wave stays, so expected texts end with
  // one too.
  std::string Waves() const {
    std::string text;
    for (const auto& wave : c.Waves) {
      text += wave->Name + "[" + std::to_string(wave->WaveOrder) + "](";
      for (const auto& volume : wave->Volumes) text += std::to_string(volume->Status);
      text += ") ";
    }
    return text;
  }
};

TEST(MergeWaves, TheMergedWaveStandsWhereTheMergedRunWasAndUndoes) {
  struct {
    std::vector<std::int32_t> ids;
    // An empty name asks for the default one, made from the ids.
    std::string name;
    // The wave orders start as 1, 2 and 3. Merging 1 and 2 gives the merged wave W3's order 3 and
    // moves W3 to 4. When no wave follows the run, as with {2, 3}, the merged wave gets 4, one
    // past the last.
    const char* waves;
  } cases[] = {
      {{1, 2}, "", "Wave Merged from 1;2[3](2) W3[4](2) "},
      {{2, 3}, "Spring", "W1[1](2) Spring[4](2) "},
      {{1, 2, 3}, "", "Wave Merged from 1;2;3[4](2) "},
  };
  // Orders are not closed up after a removal: the merged wave takes the
  // order of the wave after the run, which moves on.
  for (const auto& m : cases) {
    // A merge changes the campaign, so each case starts from a new one.
    SThreeWaves s;
    SCOPED_TRACE(s.Waves());
    const std::string before = rtest::Dump(s.c);
    // No export is run here: the three volumes share one source file, so that same file can stand
    // in as the merged output.
    auto command = tide::MakeMergeWavesCommand(s.c, rtest::Context(s.c), m.ids, m.name, s.source);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
    EXPECT_EQ(s.Waves(), m.waves);
    // The fixture numbers its waves from 1 in list order, so id n sits at index n - 1. The merged
    // wave takes the place of the first merged one: {2, 3} puts it at index 1.
    const nuvra_wave::CWave* merged = s.c.Waves[m.ids.front() - 1].get();
    ASSERT_EQ(merged->Volumes.size(), 1u);
    EXPECT_EQ(merged->Volumes[0]->Name, tide::MergedVolumeName(m.ids));
    EXPECT_EQ(merged->WaveEnd.Date, 3.0) << "the dates of the last merged wave";
    // Twelve entries come from the fixture, four for each of three waves, and the merge adds one.
    // However many changes the merge makes inside, a single undo has to take them all back.
    EXPECT_EQ(s.history.GetUndoCount(), 13) << "one entry for the merge";
    EXPECT_EQ(s.history.GetLastUndoCommand()->GetDescription(), "merge waves");
    // Whole campaign dumps are compared, so a change that undo or redo leaves behind anywhere in
    // the dump shows up, not just one in the waves.
    const std::string afterMerge = rtest::Dump(s.c);
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), before);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), afterMerge);
  }
  SThreeWaves s;
  // No wave has id 9, so no command is made at all; a caller has to check for null before running
  // it.
  EXPECT_EQ(tide::MakeMergeWavesCommand(s.c, rtest::Context(s.c), {2, 9}, "", s.source), nullptr);
}

// The bundled sample's three waves, each volume inheriting from the one
// before, reconciled.
struct SSampleWaves {
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  // Paths in wave order: wave n reads sources[n - 1].
  std::vector<std::string> sources;

  SSampleWaves() {
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    rtest::Context(c);
    std::int32_t ancestor = -1;
    for (int w = 1; w <= 3; ++w) {
      const std::string name = "cafe-wave" + std::to_string(w) + ".qes";
      sources.push_back(folder.File(name));
      // The tests work on copies, so one that spoils or removes a source leaves the bundled sample
      // as it was.
      std::filesystem::copy_file(nuvtest::BuildDir() + "samples/" + name, sources.back());
      // The helper gets a function that runs commands in this fixture's history, so the building
      // steps can be undone like any others.
      const nuvra_wave::CVolume* volume = mergetest::AddReconciledWave(
          c, [this](std::unique_ptr<tide::CCmdVirtual> command) { return rtest::Run(history, std::move(command)); },
          "W" + std::to_string(w), "", "V" + std::to_string(w), sources.back(), ancestor);
      // Without this volume the next one has nothing to inherit from, so the building stops here.
      if (!volume) return;
      ancestor = volume->VolumeID;
    }
  }
  // A directory is listed in no fixed order; the set sorts the names so that two listings can be
  // compared directly. Subfolders are named but not entered.
  std::vector<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.insert(entry.path().filename().string());
    return {names.begin(), names.end()};
  }
};

// A store that cannot be opened or read is reported as a failure without ending the test, as a
// function that returns a value cannot use ASSERT.
std::size_t InterviewCount(const std::string& path) {
  CDBStructure store(path);
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(store.Open(true) && store.GetInterviewIds(ids)) << store.GetLastError();
  return ids.size();
}

// Exports waves 2 and 3, then reads the file back and looks up its question and response codes in
// the campaign.
TEST(MergeExport, WritesTheWavesInterviewsUnderTheCampaignsIdentifiers) {
  SSampleWaves s;
  const tide::SMergeExport merge = tide::MakeMergeExport(s.c, {2, 3});
  ASSERT_EQ(merge.volumes.size(), 2u);
  // The volumes follow the order of the ids: wave 2 reads sources[1] and wave 3 sources[2].
  EXPECT_EQ(merge.volumes[0].interviewPath, s.sources[1]);
  EXPECT_EQ(merge.volumes[1].interviewPath, s.sources[2]);
  const std::string output = s.folder.File("merged.qes");
  // The flag and the progress are atomics, so a caller may run the export on one thread and stop
  // or follow it from another. Here everything stays on one thread.
  std::atomic<bool> cancel{false};
  std::atomic<int> progress{0};
  std::string error;
  ASSERT_TRUE(tide::ExportMergedWaves(merge, output, cancel, progress, error)) << error;
  EXPECT_EQ(progress, 100);
  // The count is the plain sum, so no interview is dropped and none is joined with another.
  EXPECT_EQ(InterviewCount(output), InterviewCount(s.sources[1]) + InterviewCount(s.sources[2]));
  // Every question and response under an identifier of the campaign, each
  // campaign question once; the waves' own questions all there.
  CQuestionnaire exported;
  ASSERT_TRUE(tide::ReadQuestionnaireFile(exported, output, 0, 1, 1033));
  std::set<std::string> shortcuts;
  for (int i = 0; i < exported.GetNbreQuestion(); ++i) {
    const CQuestion& question = exported.GetQuestion(i);
    // In the merged file a question's code is the campaign's QuestionID, not the code it had in
    // its own wave's file, so the lookup has to succeed.
    const nuvra_wave::CQuestion* standsFor = s.c.FindQuestion(question.GetCodeQuestion());
    ASSERT_NE(standsFor, nullptr) << question.GetShortcut();
    // insert() returns false for a shortcut already seen, which catches a campaign question
    // written twice, once for each wave.
    EXPECT_TRUE(shortcuts.insert(standsFor->Shortcut).second) << standsFor->Shortcut;
    for (int k = 0; k < question.GetNbreModalite(); ++k) {
      // The response is found across the whole campaign and then checked to belong to this
      // question; a code translated to another question's response would pass the lookup alone.
      const nuvra_wave::CModality* response = s.c.FindModality(question.GetModalite(k).GetCode());
      EXPECT_TRUE(response && response->QuestionID == standsFor->QuestionID)
          << question.GetShortcut() << " " << question.GetModalite(k).GetCode();
    }
  }
  for (const char* shortcut : {"CAPSULES", "DECA", "BUES", "BOUCLEMARQUE", "PREFEREE"})
    EXPECT_EQ(shortcuts.count(shortcut), 1u) << shortcut;
  // MOULIN belongs to wave 1, which is not among the merged ids, so its absence shows that the
  // file holds the merged waves' questions and not the whole campaign's.
  EXPECT_EQ(shortcuts.count("MOULIN"), 0u) << "asked in the first wave only";
}

// Codes of each closed field outside its question's responses, read with
// Python's sqlite3: "" when every code is a response, a no-answer, an
// other-specify text or an empty slot.
constexpr const char* kStrayCodes = R"py(
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
responses = {}
for question, code in db.execute("select CodeQuestion, CodeModalite from Modalite"):
    responses.setdefault(question, set()).add(code)
for (table,) in db.execute("select name from sqlite_master where type = 'table' and name like 'NUV Reponse%'").fetchall():
    for _, name, kind, *rest in db.execute('pragma table_info("%s")' % table).fetchall():
        if ";" not in name or kind != "INTEGER" or name.endswith(";0"): continue
        codes = responses.get(int(name.split(";")[0]))
        if not codes: continue
        for (value,) in db.execute('select "%s" from "%s"' % (name, table)):
            if value is not None and value > 0 and value not in codes: print(name, value)
)py";

// A code the campaign cannot translate (a response taken out of the
// questionnaire after the fieldwork) in an interview of the second wave: the
// wave goes interview by interview, which drops the code, and no stray code
// reaches the merged file.
TEST(MergeExport, ACodeNoResponseTakesIsDroppedAsInterviewByInterview) {
  SSampleWaves s;
  const std::string script = s.folder.File("stray.py");
  std::ofstream(script) << kStrayCodes;
  // Runs the script on a file and returns what it prints, one line for each stray code. Error
  // output goes to the same file, so a script that breaks also gives a text that is not empty,
  // besides its exit code.
  const auto stray = [&](const std::string& path) {
    const std::string out = s.folder.File("stray.out");
    EXPECT_EQ(std::system(("python3 '" + script + "' '" + path + "' > '" + out + "' 2>&1").c_str()), 0);
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  // The second interview of the third wave answers its first closed
  // question with a code the questionnaire no longer has.
  const std::string spoil = s.folder.File("spoil.py");
  // Takes the second interview by key order and changes its first closed field that holds a
  // positive answer. The new code is the question's highest plus 50, so if the highest were 104 it
  // would write 154, which no response of the question can have. It stops after one field.
  std::ofstream(spoil) << R"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
codes = {}
for question, code in db.execute("select CodeQuestion, CodeModalite from Modalite"):
    codes.setdefault(question, set()).add(code)
second = db.execute('select Cle1 from "NUV Reponse1" order by Cle1 limit 1 offset 1').fetchone()[0]
row = db.execute('select * from "NUV Reponse1" where Cle1 = ?', (second,)).fetchone()
for (_, name, kind, *rest), value in zip(db.execute('pragma table_info("NUV Reponse1")').fetchall(), row):
    if ";" in name and kind == "INTEGER" and not name.endswith(";0") and int(name.split(";")[0]) in codes and value and value > 0:
        db.execute('update "NUV Reponse1" set "%s" = ? where Cle1 = ?' % name, (max(codes[int(name.split(";")[0])]) + 50, second))
        db.commit()
        break
)py";
  // sources[2] is the third wave of the sample and the second volume of the merge. It is spoiled
  // after the campaign was reconciled, so the campaign has no translation for the new code.
  ASSERT_EQ(std::system(("python3 '" + spoil + "' '" + s.sources[2] + "'").c_str()), 0);
  // Shows that the script finds the stray code in the source; without this, the empty result for
  // the merged file would prove nothing.
  ASSERT_NE(stray(s.sources[2]), "") << "the source holds no stray code";
  const std::string output = s.folder.File("merged.qes");
  std::atomic<bool> cancel{false};
  std::atomic<int> progress{0};
  std::string error;
  ASSERT_TRUE(tide::ExportMergedWaves(tide::MakeMergeExport(s.c, {2, 3}), output, cancel, progress, error))
      << error;
  // Just the code is dropped: the interview that held it is still counted in the merged file.
  EXPECT_EQ(InterviewCount(output), InterviewCount(s.sources[1]) + InterviewCount(s.sources[2]));
  EXPECT_EQ(stray(output), "");
}

TEST(MergeExport, AStopOrAnUnreadableSourceLeavesNoFile) {
  // One stop and three failures: a source that is no survey, a source that is gone, and an output
  // folder that does not exist. The sources are spoiled once the campaign is built, so it is the
  // export that meets the damage.
  for (const char* mode : {"cancel", "unreadable", "missing", "no folder"}) {
    SCOPED_TRACE(mode);
    SSampleWaves s;
    const std::string m = mode;
    if (m == "unreadable") std::ofstream(s.sources[2], std::ios::trunc) << "not a survey\n";
    if (m == "missing") std::filesystem::remove(s.sources[2]);
    // Listed after the spoiling, so the removed source is not taken for something the export
    // deleted.
    const auto before = s.FolderNames();
    const std::string output =
        m == "no folder" ? s.folder.File("gone/merged.qes") : s.folder.File("merged.qes");
    // In the "cancel" case the flag is already up when the export starts.
    std::atomic<bool> cancel{m == "cancel"};
    std::atomic<int> progress{0};
    std::string error;
    EXPECT_FALSE(tide::ExportMergedWaves(tide::MakeMergeExport(s.c, {2, 3}), output, cancel,
                                         progress, error));
    // A stop gives no error text and a failure gives one; this is how a caller tells the two
    // apart, since both return false.
    EXPECT_EQ(error.empty(), m == "cancel") << error;
    EXPECT_LT(progress, 100);
    // The listing would also show a work file, a journal, a lock file or a newly made "gone"
    // folder.
    EXPECT_EQ(s.FolderNames(), before) << "nothing written, nothing left";
  }
}

// A merge killed while it writes leaves its work file and lock file; the
// next merge clears them, takes the first name and writes it whole.
TEST(MergeExport, AKilledMergesWorkFileGoesAtTheNextMerge) {
  SSampleWaves s;
  // Nothing is merged yet, so this is the plain name. The killed merge works on it, and the next
  // one should get it again.
  const std::string first = tide::MergedOutputPath(s.folder.Path(), {2, 3});
  const std::string part = first + ".part";
  // The child gets a copy of the fixture. It ends by _exit or by a signal, neither of which runs
  // destructors, so it cannot delete the folder the parent is still using or report test results
  // of its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a merge at work holds it, then killed before its rename.
    platform::files::CFileLock lock;
    // Exit code 2 means that the lock could not be taken. The parent then sees a normal exit, and
    // WIFSIGNALED fails the test.
    if (!lock.Acquire(part, nullptr, "merge")) ::_exit(2);
    // The part and its journal are written under the lock, in the order of a real merge. As
    // SIGKILL runs no destructor, nothing in the child tidies them away.
    std::ofstream(part) << "half a merge";
    std::ofstream(part + "-journal") << "its journal";
    ::raise(SIGKILL);
  }
  int status = 0;
  // Waiting ensures that the child is dead, and its hold on the lock gone, before the name is
  // asked for again.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(std::filesystem::exists(part));

  // This second call does the clearing: it finds a part that no live merge holds and removes it.
  // Had the part counted as held, the name would have been "(2)".
  const std::string output = tide::MergedOutputPath(s.folder.Path(), {2, 3});
  EXPECT_EQ(output, first);
  std::atomic<bool> cancel{false};
  std::atomic<int> progress{0};
  std::string error;
  ASSERT_TRUE(tide::ExportMergedWaves(tide::MakeMergeExport(s.c, {2, 3}), output, cancel, progress,
                                      error))
      << error;
  EXPECT_EQ(InterviewCount(output), InterviewCount(s.sources[1]) + InterviewCount(s.sources[2]));
  // Covers both merges: the dead one's files are gone, and the finished export left none of its
  // own under the same names.
  for (const char* left : {".part", ".part-journal", ".part.lock"})
    EXPECT_FALSE(std::filesystem::exists(output + left)) << left;
}

using mergetest::HeldMatchings;

// Wave W4 added after the merge: its volume V4 inherits from `merged`, reads
// the sample's third wave again and has its matchings analysed. Null on a
// step that failed (the failure is reported).
struct SWaveAfter {
  // Both pointers are borrowed: the history owns the command.
  tide::CCmdNewWave* wave = nullptr;
  nuvra_wave::CVolume* volume = nullptr;
};
SWaveAfter AddWaveAfterMerge(SSampleWaves& s, const nuvra_wave::CVolume& merged) {
  SWaveAfter after;
  const std::string again = s.folder.File("cafe-wave4.qes");
  // The same content under another path, so the new volume has a source of its own while the
  // matchings of the third wave can serve as the expected result.
  std::filesystem::copy_file(s.sources[2], again);
  auto newWave = std::make_unique<tide::CCmdNewWave>(&s.c, -1, "W4", "", nuvra_wave::SOleDate{},
                                                     nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
  tide::CCmdNewWave* waveCommand = newWave.get();
  if (!rtest::Run(s.history, std::move(newWave))) {
    // The function returns a value, so it cannot use ASSERT; it records the failure and hands back
    // null pointers for the caller to check.
    ADD_FAILURE() << "the new wave";
    return after;
  }
  tide::SNewVolumeValues values;
  values.name = "V4";
  values.ancestorId = merged.VolumeID;
  values.ancestorValues = 1;
  values.questionMethods = {0, 1, 2};
  values.responseMethods = {0, 1, 2};
  // Questions and interviews come from the same file.
  values.questionSource.SourceString = again;
  values.interviewSource.SourceString = again;
  auto newVolume = std::make_unique<tide::CCmdNewVolume>(&s.c, waveCommand->GetNewWave(), values);
  tide::CCmdNewVolume* volumeCommand = newVolume.get();
  if (!rtest::Run(s.history, std::move(newVolume))) {
    ADD_FAILURE() << "the new volume";
    return after;
  }
  nuvra_wave::CVolume& next = *volumeCommand->GetNewVolume();
  // The wave is analysed but not yet reconciled: the tests do that themselves, to read the report
  // and to undo it.
  if (!rtest::Run(s.history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&s.c, &next, 1033))) {
    ADD_FAILURE() << "the matchings' analysis";
    return after;
  }
  // Set once all steps have passed, so a volume that is not null means that the whole building
  // worked.
  after.wave = waveCommand;
  after.volume = &next;
  return after;
}

// Merges waves 2 and 3, changes one matching by hand, then adds the third wave's file again as W4
// and expects it to inherit everything, the hand fix included. The reconciliation is then opened,
// repeated and undone.
TEST(MergeWaves, TheWaveAfterAMergeKeepsTheMergedMatchingsUnbroken) {
  SSampleWaves s;
  // Taken before the merge, which removes the third wave and its volume from the campaign.
  const std::map<std::string, std::string> third = HeldMatchings(*s.c.Waves[2]->Volumes[0]);
  const std::string output = s.folder.File("Wave Merged from 2-3.qes");
  std::atomic<bool> cancel{false};
  std::atomic<int> progress{0};
  std::string error;
  ASSERT_TRUE(tide::ExportMergedWaves(tide::MakeMergeExport(s.c, {2, 3}), output, cancel, progress,
                                      error)) << error;
  // The command counts its reconciliation for the wizard's bar.
  std::atomic<int> counted{0};
  auto merge = tide::MakeMergeWavesCommand(s.c, rtest::Context(s.c), {2, 3}, "", output, &counted);
  ASSERT_NE(merge, nullptr);
  ASSERT_TRUE(rtest::Run(s.history, std::move(merge)));
  // The count has to pass the half and stay within the upper bound, so a counter that hardly moves
  // fails, and so does one that runs over the end of the bar.
  EXPECT_GT(counted, tide::kProgressUpper / 2);
  EXPECT_LE(counted, tide::kProgressUpper);
  ASSERT_EQ(s.c.Waves.size(), 2u);
  // Three waves became two: W1 stays at index 0 and the merged wave follows it.
  nuvra_wave::CVolume& merged = *s.c.Waves[1]->Volumes[0];
  // A hand fix in the merged wave that no method would make: the grinder
  // question of the first wave taken for the descaling one.
  nuvra_wave::CQuestion* grinder = s.c.FindQuestionByShortcut("MOULIN");
  nuvra_wave::CQuestion* descaling = s.c.FindQuestionByShortcut("DETARTRAGE");
  ASSERT_TRUE(grinder && descaling);
  // The source questionnaire has to be loaded before it is searched below.
  ASSERT_TRUE(tide::ReadVolumeSourceIfEmpty(merged, 1, 1033));
  CQuestion* descalingSource = nullptr;
  // The export wrote the questions under the campaign's identifiers, so the campaign's QuestionID
  // finds the question in the merged file directly.
  ASSERT_TRUE(merged.SourceQuestionnaire->FindQuestionById(descaling->QuestionID, descalingSource));
  // The descaling question gives up its source question first, so that the grinder question can be
  // matched with it in the next step.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdBreakQuesMatching>(
                                        &s.c, &merged, descaling, std::to_string(descaling->QuestionID))));
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdCreateQuesMatching>(
                                        rtest::Context(s.c), &merged, grinder, descalingSource)));
  // The wave after holds it under its own id of the descaling question.
  std::map<std::string, std::string> expected;
  const std::string grinderKey = "Q" + std::to_string(grinder->QuestionID);
  const std::string descalingKey = "Q" + std::to_string(descaling->QuestionID);
  // rfind with position 0 looks at the start of the key alone, so this copies what the third wave
  // held except the entries of the descaling question and its responses.
  for (const auto& [key, source] : third)
    if (key.rfind(descalingKey, 0) != 0) expected.emplace(key, source);
  // The grinder question is now expected to hold what the descaling one held in the third wave. If
  // the third wave had no such matching, at() throws instead of adding an empty entry.
  expected[grinderKey] = third.at(descalingKey);
  // Drops the grinder question's response entries, for which `expected` has no counterpart, and
  // keeps its question entry: "Q7 R31" would go and "Q7" stay. erase() returns the next entry, so
  // the loop steps on just when nothing was erased.
  const auto questionsAndOthers = [&](std::map<std::string, std::string> held) {
    for (auto it = held.begin(); it != held.end();)
      it = it->first.rfind(grinderKey + " R", 0) == 0 ? held.erase(it) : std::next(it);
    return held;
  };

  // The sample's third wave again, inheriting from the merged wave.
  const SWaveAfter after = AddWaveAfterMerge(s, merged);
  ASSERT_NE(after.volume, nullptr);
  tide::CCmdNewWave* waveCommand = after.wave;
  nuvra_wave::CVolume& next = *after.volume;
  // Used for the first reconciliation and for the repeated one, so both meet the same checks. An
  // ASSERT that fails in here leaves the lambda, not the test.
  const auto reconcileUnbroken = [&] {
    auto reconcile = std::make_unique<tide::CCmdReconcileWave>(
        rtest::Context(s.c), waveCommand->GetNewWave(), false, false, nullptr, nullptr, false, false);
    tide::CCmdReconcileWave* reconcileCommand = reconcile.get();
    ASSERT_TRUE(rtest::Run(s.history, std::move(reconcile)));
    const std::string report = reconcileCommand->ReportText();
    // Every inherited matching holds: the questions' and each question's responses'.
    const std::regex valid("(\\d+) of (\\d+) inherited matchings are still valid");
    int checks = 0;
    // Compares the two numbers of each such line: "12 of 12" passes and "11 of 12" fails.
    for (auto it = std::sregex_iterator(report.begin(), report.end(), valid);
         it != std::sregex_iterator(); ++it, ++checks)
      EXPECT_EQ((*it)[1], (*it)[2]) << (*it)[0];
    // At least two lines have to be found, so a report without them cannot pass by giving the loop
    // nothing to compare.
    EXPECT_GT(checks, 1);
    EXPECT_EQ(report.find("doesn't exist"), std::string::npos);
    EXPECT_EQ(report.find("Broken inherited response"), std::string::npos);
    // The same file as the third wave: the same matchings, the hand fix's too.
    EXPECT_EQ(questionsAndOthers(HeldMatchings(next)), expected);
    EXPECT_EQ(next.Status, nuvra_wave::CVolume::kStatusReconciled);
  };
  // Taken when W4 is analysed but not reconciled; the last undo of the test has to return exactly
  // here.
  const std::string beforeReconcile = rtest::Dump(s.c);
  {
    SCOPED_TRACE("reconciled");
    reconcileUnbroken();
  }
  const std::string reconciled = rtest::Dump(s.c);
  // Redo Reconciliation's steps: the merged wave's matchings open again for
  // the new wave, which inherits them as the first time.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, next.VolumeID, false)));
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdReopenWaveInheritance>(&s.c, next.WaveID)));
  {
    SCOPED_TRACE("reconciled again");
    reconcileUnbroken();
  }
  // Opening and reconciling again ends in the same campaign as the first time, so repeating it
  // neither loses nor doubles a matching.
  EXPECT_EQ(rtest::Dump(s.c), reconciled);
  // Each step undoes exactly.
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(s.c), reconciled);
  // The three undos before took back the second reconciliation, the reopening and the
  // unreconciling. This fourth one takes back the first reconciliation.
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(s.c), beforeReconcile);
}

// A merged file whose id table was damaged since: the wave after the merge
// is reconciled as after any volume, its methods matching what the table no
// longer gives.
TEST(MergeWaves, TheWaveAfterAMergeWhoseIdTableIsDamagedIsReconciledAsAfterAnyVolume) {
  const struct {
    const char* name;
    // In these statements a row with both ids at 0 holds a source file's path, and the other rows
    // hold an identifier. The first case spoils the identifiers, the second the path, and the
    // third removes the table.
    const char* sql;
    bool read;  // the table is still read
  } cases[] = {
      {"ids naming nothing",
       "UPDATE [Tide Merged Source IDs] SET SourceID = '987654' WHERE QuestionID <> 0 OR ModalityID <> 0", true},
      {"the last wave's file gone",
       "UPDATE [Tide Merged Source IDs] SET SourceID = '/nowhere/wave3.qes' WHERE QuestionID = 0 AND ModalityID = 0",
       true},
      {"no table", "DROP TABLE [Tide Merged Source IDs]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SSampleWaves s;
    std::set<std::int32_t> thirdQuestions;
    // The third volume's own matched questions, kept before the merge removes the volume; they are
    // what W4 should end up with.
    s.c.Waves[2]->Volumes[0]->GetMatchedQuestionIDsAt(s.c.Waves[2]->Volumes[0]->VolumeID, thirdQuestions);
    const std::string output = s.folder.File("Wave Merged from 2-3.qes");
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
    std::string error;
    ASSERT_TRUE(tide::ExportMergedWaves(tide::MakeMergeExport(s.c, {2, 3}), output, cancel, progress, error))
        << error;
    ASSERT_TRUE(rtest::Run(s.history, tide::MakeMergeWavesCommand(s.c, rtest::Context(s.c), {2, 3}, "", output)));
    nuvra_wave::CVolume& merged = *s.c.Waves[1]->Volumes[0];
    // The damage comes after the merge command has run and before W4 is added, so the merged wave
    // itself is complete and just the later inheritance meets it.
    platform::jet::Database::Open(output).Execute(c.sql, platform::jet::dbFailOnError);
    nuvra_wave::SMergedSourceIds ids;
    // Reading does not check that the identifiers or the path lead anywhere: the two spoiled
    // tables are still read, and only the dropped one gives false.
    EXPECT_EQ(tide::ReadMergedSourceIds(output, ids), c.read);

    const SWaveAfter after = AddWaveAfterMerge(s, merged);
    ASSERT_NE(after.volume, nullptr);
    tide::CCmdNewWave* waveCommand = after.wave;
    nuvra_wave::CVolume& next = *after.volume;
    auto reconcile = std::make_unique<tide::CCmdReconcileWave>(rtest::Context(s.c), waveCommand->GetNewWave(), false,
                                                               false, nullptr, nullptr, false, false);
    tide::CCmdReconcileWave* reconcileCommand = reconcile.get();
    ASSERT_TRUE(rtest::Run(s.history, std::move(reconcile)));
    // The report has to speak of inherited matchings, but unlike the test above it need not find
    // them all valid.
    EXPECT_NE(reconcileCommand->ReportText().find("inherited matchings are still valid"), std::string::npos);
    EXPECT_EQ(next.Status, nuvra_wave::CVolume::kStatusReconciled);
    std::set<std::int32_t> nextQuestions;
    next.GetMatchedQuestionIDsAt(next.VolumeID, nextQuestions);
    // W4 reads a copy of the third wave's file, so the methods should match the same questions
    // without the table's help. Question ids are compared here, not the responses.
    EXPECT_EQ(nextQuestions, thirdQuestions);
  }
}

}  // namespace
