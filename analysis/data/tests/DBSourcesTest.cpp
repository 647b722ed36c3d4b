/*
 * Checks that interviews written to a survey file come back unchanged through a study, whether the
 * response tables answer or the folder of data files that an inversion makes from them.
 * WriteInterviews stores seeded random answers and notes in an Expected what each record was
 * given. The study then loads the file, and ExpectClosed and ExpectNumeric compare its columns
 * with those notes at a chosen level. Other tests cover killed inversions, recodes, exported
 * question sets, computed answers written back, unknown codes and a plain Recordset walk. A test
 * sets the path and the completed rule on m_etude before Load, and calls Find and Rows only after
 * it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <map>
#include <random>
#include <set>

#include "analysis/data/DBSources.h"
#include "analysis/data/DataFolder.h"
#include "analysis/data/Export.h"
#include "analysis/data/Inversion.h"
#include "analysis/study/Caches.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/StudyFixture.h"
#include "analysis/variables/Recodages.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

using namespace zizuzoz;

namespace {

// A study whose sources are the survey database at m_databasePath.
class CQesEtude : public test::CTestEtude {
 public:
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override {
    // The source gets the address of storedRecodes, so it must not be used after the study is
    // gone.
    return std::make_unique<CDBQuestionnaire>(this, m_databasePath, &storedRecodes);
  }
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool useDataFiles) override {
    // The data files are used only when both the caller and the test allow them.
    return std::make_unique<CDBReponses>(*this, m_databasePath, useDataFiles && useFolder);
  }
  std::vector<std::unique_ptr<CRecodage>> storedRecodes;
  // Read each time a response source is created, so a test can change the route of a study that is
  // already loaded. It is off by default, which leaves the tables to answer.
  bool useFolder = false;
};

// What the interviews were given, by record key.
struct Expected {
  // Holds every interview written, finished or not. The maps below hold only answers that were
  // given, so an absent key there means that no answer is expected.
  std::map<std::vector<std::int32_t>, bool> completed;               // id
  std::map<std::vector<std::int32_t>, std::int32_t> single, inLoop;  // (id), (id, item)
  std::map<std::vector<std::int32_t>, double> number, inCounter;     // (id), (id, item, k)
};

// Holds the survey, the study and the helpers that compare them. The helpers use ASSERT, which
// leaves only the helper itself, so a test that cannot go on without one must look at
// HasFatalFailure afterwards.
class DBSourcesTest : public test::StudyTest {
 protected:
  // Interviews with an answer to S and N, the loop L with LQ, the counter loop K with KN.
  void WriteInterviews(unsigned seed, const std::string& path, Expected& x) {
    using I = nuvtest::SurveyIds;
    // Kept in the fixture because later tests look up response codes in it.
    m_q = nuvtest::MakeStoreSurvey();
    auto store = nuvtest::MakeSurveyFile(path, *m_q);
    const CQuestion *loop, *inLoop, *single;
    ASSERT_TRUE(m_q->FindQuestionById(I::kLoop, loop));
    ASSERT_TRUE(m_q->FindQuestionById(I::kInLoop, inLoop));
    ASSERT_TRUE(m_q->FindQuestionById(I::kSingle, single));
    m_items = {loop->GetModalite(0).GetCode(), loop->GetModalite(1).GetCode()};
    // The draws use the generator with a plain remainder. The standard fixes the output of mt19937
    // but not that of the distributions, so a seed gives the same interviews with any library.
    std::mt19937 rng(seed);
    for (int i = 0; i < 16; ++i) {
      CMasqueSaisie m(m_q.get());
      m.Creer(i);
      CMasqueSaisie::ErrorPtr e;
      const bool completed = rng() % 3 != 0;
      // Stays 0 when S is not answered, and the end of the loop then leaves the interview out of
      // x.single.
      std::int32_t s = 0;
      if (rng() % 4) {
        s = single->GetModalite(static_cast<int>(rng() % 3)).GetCode();
        ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kSingle, {}), false, {s}, e));
      }
      // Stays empty when N is not answered. An answer of 0 gives the text "0", so it is not
      // mistaken for a missing one.
      std::string n;
      if (rng() % 4) {
        n = std::to_string(rng() % 900);
        const int slot = m.FindResponse(I::kNumber, {});
        ASSERT_TRUE(m.StockerReponseNumerique(slot, n, true, e)) << n;
        m.GetAdrReponse(slot)->SetState(CReponse::kStored);
      }
      std::vector<std::int32_t> chosen;
      for (std::int32_t item : m_items)
        if (rng() % 3) chosen.push_back(item);
      // The loop answers are only drawn here. They are stored once all the loops of the interview
      // have their records, so each slot is looked up among the final responses.
      std::vector<std::pair<std::int32_t, std::int32_t>> closed;          // item, code
      std::vector<std::pair<std::vector<std::int32_t>, double>> numbers;  // (item, k), value
      if (!chosen.empty()) {
        // The items of L are stored first, because the counter loop K is then looked up under each
        // of them.
        ASSERT_TRUE(m.StockerBoucle(m.FindResponse(I::kLoop, {}), chosen, e));
        for (std::int32_t item : chosen) {
          if (rng() % 4)
            closed.push_back({item, inLoop->GetModalite(static_cast<int>(rng() % 2)).GetCode()});
          // One to three records, numbered from 1: a count of 3 gives the keys 1, 2 and 3.
          const int count = 1 + static_cast<int>(rng() % 3);
          std::vector<std::int32_t> ks;
          for (int k = 1; k <= count; ++k) ks.push_back(k);
          ASSERT_TRUE(m.StockerBoucle(m.FindResponse(I::kCounter, {item}), ks, e));
          for (int k = 1; k <= count; ++k)
            if (rng() % 3) numbers.push_back({{item, k}, static_cast<double>(rng() % 400) / 4});
        }
        for (const auto& [item, code] : closed)
          ASSERT_TRUE(
              m.StockerReponseModalite(m.FindResponse(I::kInLoop, {item}), false, {code}, e));
        for (const auto& [keys, value] : numbers) {
          const int slot = m.FindResponse(I::kInCounter, keys);
          // The values are quarters below 100, such as 99.75. Both a double and the six decimals
          // of to_string hold them exactly, so the text loses nothing.
          std::string text = std::to_string(value);
          ASSERT_TRUE(m.StockerReponseNumerique(slot, text, true, e)) << text;
          m.GetAdrReponse(slot)->SetState(CReponse::kStored);
        }
      }
      // Filled in by WriteMasque. The notes below are keyed by it, which is why they can only be
      // made after the write.
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*m_q, m, id, 1, 0, completed, true, {}, nullptr))
          << store->GetLastError();
      x.completed[{id}] = completed;
      if (s) x.single[{id}] = s;
      if (!n.empty()) x.number[{id}] = std::stod(n);
      for (const auto& [item, code] : closed) x.inLoop[{id, item}] = code;
      // Joins the interview's id with item and counter: interview 4, item 2, second record is
      // found under {4, 2, 2}.
      for (const auto& [keys, value] : numbers) x.inCounter[{id, keys[0], keys[1]}] = value;
    }
  }

  // The study's question of `code` at `level` standing for no loop item.
  int Find(std::int32_t code, int level) {
    for (int i = 0; i < m_etude.GetQuestionCount(); ++i) {
      const CQuestionAna* q = m_etude.GetQuestionAt(i);
      // The same question code can also stand for the loop itself or for one loop item. The loop
      // flag and the value count shut those out, and the level picks the right one of what is
      // left.
      if (q->GetCodeQuestion() == code && !q->m_loopFlag && q->GetValueCount() == 0 &&
          m_etude.GetQuestionLevelIndex(*q) == level)
        return i;
    }
    // Marks the test as failed without stopping it, so the caller goes on with question 0.
    ADD_FAILURE() << "no question " << code << " at level " << level;
    return 0;
  }

  // The record keys of a level, by row.
  std::vector<std::vector<std::int32_t>> Rows(int level) {
    // Turns the map from key to row round, so that the result is indexed by row. This relies on
    // the rows being numbered from 0 without a gap: with 3 keys, a row number of 3 would write
    // past the end.
    const auto& keys = m_etude.GetNiveau(level).GetKeys();
    std::vector<std::vector<std::int32_t>> rows(keys.size());
    for (const auto& [key, row] : keys) rows[static_cast<std::size_t>(row)] = key.Values();
    return rows;
  }

  // Reads a closed question at a level and compares the first cell of each row with the noted
  // code. Only the first keyLength parts of the row's key are looked up: at the counter level a
  // row {4, 2, 1} with length 1 looks up {4}, so each record below interview 4 expects that
  // interview's answer.
  void ExpectClosed(int index, int level,
                    const std::map<std::vector<std::int32_t>, std::int32_t>& codes,
                    std::size_t keyLength) {
    const CQuestionAna* q = m_etude.GetQuestionAt(index);
    SCOPED_TRACE(q->GetShortcut() + " at level " + std::to_string(level));
    CMatriceReponses got;
    ASSERT_TRUE(m_etude.ReadVariableClosed(index, level, got));
    const auto rows = Rows(level);
    ASSERT_EQ(got.GetRowCount(), static_cast<std::int32_t>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<std::int32_t> key(rows[r].begin(),
                                    rows[r].begin() + static_cast<std::ptrdiff_t>(keyLength));
      auto it = codes.find(key);
      const std::int16_t cell = got.GetAt(static_cast<std::int32_t>(r), 0);
      // No answer may show as an empty cell or as a response with a negative code, and both are
      // accepted.
      if (it == codes.end())
        EXPECT_TRUE(cell == kEmptyCell || q->GetResponseCode(cell) < 0)
            << "row " << r << " cell " << cell;
      else
        EXPECT_EQ(q->GetResponseCode(cell), it->second) << "row " << r;
    }
  }

  // The numeric counterpart of ExpectClosed, with the same shortened key. A row without a noted
  // value must hold kMissingValue.
  void ExpectNumeric(int index, int level,
                     const std::map<std::vector<std::int32_t>, double>& values,
                     std::size_t keyLength) {
    SCOPED_TRACE(m_etude.GetQuestionAt(index)->GetShortcut() + " at level " +
                 std::to_string(level));
    CVecteur got;
    ASSERT_TRUE(m_etude.ReadVariableNumeric(index, level, got));
    const auto rows = Rows(level);
    ASSERT_EQ(got.GetSize(), static_cast<std::int32_t>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<std::int32_t> key(rows[r].begin(),
                                    rows[r].begin() + static_cast<std::ptrdiff_t>(keyLength));
      auto it = values.find(key);
      EXPECT_DOUBLE_EQ(got.GetAt(static_cast<std::int32_t>(r)),
                       it == values.end() ? kMissingValue : it->second)
          << "row " << r;
    }
  }

  std::unique_ptr<CQuestionnaire> m_q;
  // The codes of the first two items of loop L, in the order of the survey.
  std::vector<std::int32_t> m_items;
  CQesEtude m_etude;
};

}  // namespace

TEST_F(DBSourcesTest, AStoreWrittenSurveyOpensAsAStudyAndReadsBackAtEveryLevel) {
  using I = nuvtest::SurveyIds;
  // Two seeds, each with and without the completed rule, make four files such as s5a.qes and
  // s5c.qes. One study object loads them in turn, so each Load must replace what the one before
  // left.
  for (unsigned seed : {5u, 21u}) {
    for (bool completedOnly : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) +
                   (completedOnly ? ", completed only" : ", all interviews"));
      const std::string path =
          m_dir.File("s" + std::to_string(seed) + (completedOnly ? "c" : "a") + ".qes");
      Expected x;
      WriteInterviews(seed, path, x);
      if (HasFatalFailure()) return;
      m_etude.m_databasePath = path;
      m_etude.m_completedOnly = completedOnly;
      // An empty map would let the comparisons pass without looking at a single answer.
      ASSERT_TRUE(!x.single.empty() && !x.number.empty() && !x.inLoop.empty() &&
                  !x.inCounter.empty());
      ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
      // Interviews, the loop L and the counter loop K inside it.
      ASSERT_EQ(m_etude.GetNiveauCount(), 4);  // and the linked loop LL
      int loopLevel = 0, counterLevel = 0;
      ASSERT_TRUE(FindLevelByCode(I::kLoop, loopLevel, m_etude));
      ASSERT_TRUE(FindLevelByCode(I::kCounter, counterLevel, m_etude));
      std::size_t interviews = 0;
      // Adds 1 for an interview the rule keeps: all of them without the rule, the completed ones
      // with it.
      for (const auto& [id, completed] : x.completed) interviews += completed || !completedOnly;
      EXPECT_EQ(m_etude.GetInterviewCount(), static_cast<std::int32_t>(interviews));

      const int single = Find(I::kSingle, 0), number = Find(I::kNumber, 0);
      const int inLoop = Find(I::kInLoop, loopLevel), inCounter = Find(I::kInCounter, counterLevel);
      // The last argument is the length of the key an answer hangs on: 1 for the interview, 2 for
      // interview and item, 3 with the counter added.
      ExpectClosed(single, 0, x.single, 1);
      ExpectNumeric(number, 0, x.number, 1);
      ExpectClosed(inLoop, loopLevel, x.inLoop, 2);
      ExpectNumeric(inCounter, counterLevel, x.inCounter, 3);
      // Brought down to the loops: every record takes its interview's (or its item's) answer.
      ExpectClosed(single, loopLevel, x.single, 1);
      ExpectNumeric(number, counterLevel, x.number, 1);
      ExpectClosed(inLoop, counterLevel, x.inLoop, 2);
      // Going up needs a level recode: a clear refusal.
      CVecteur up;
      EXPECT_FALSE(m_etude.ReadVariableNumeric(inCounter, 0, up));
      // With the rule, a loop record of an interview left out is left out too.
      std::size_t loopRecords = 0;
      for (const auto& key : Rows(loopLevel)) {
        EXPECT_TRUE(!completedOnly || x.completed[{key[0]}]);
        ++loopRecords;
      }
      // The level's own record count must agree with the number of keys it holds.
      EXPECT_EQ(static_cast<std::int32_t>(loopRecords),
                m_etude.GetNiveau(loopLevel).GetRecordCount());
    }
  }
}

// Shows which route answers by making the folder and the tables disagree. The route is then
// switched in turn by an inversion, by useFolder and by a stamp that no longer fits.
TEST_F(DBSourcesTest, TheDataFolderServesTheStudyWhileItsStampHolds) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("folder.qes");
  Expected x;
  WriteInterviews(9, path, x);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  m_etude.useFolder = true;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  const int single = Find(I::kSingle, 0), number = Find(I::kNumber, 0);
  // A source of the test's own, used only to ask which route an opened source takes.
  CDBReponses source(m_etude, path, true);
  ASSERT_TRUE(source.Open());
  EXPECT_FALSE(source.UsesDataFolder());  // never inverted

  // Invert the interview-level questions, then spoil the tables' answers in
  // the folder's favour: what the study reads must come from the folder.
  platform::jet::Database db = platform::jet::Database::Open(path, true);
  CTablesReponses tables(db);
  InvertPlan plan = CDBReponses::LevelPlan(m_etude);
  // Keeps the interview level alone. The two questions added below sit at that level, so they need
  // neither loops nor child counts.
  plan.levels.resize(1);
  plan.questions.push_back({m_etude.GetQuestionAt(single), 0, {}, {}});
  plan.questions.push_back({m_etude.GetQuestionAt(number), 0, {}, {}});
  const std::string folder = datafolder::GetDataFolder(path);
  SMessage error;
  ASSERT_TRUE(InvertDatabase(tables, folder, plan, error)) << error;
  CVecteur fromFolder;
  ASSERT_TRUE(datafolder::ReadNumericDataFile(
      datafolder::GetDataFileName(folder, *m_etude.GetQuestionAt(number)), fromFolder));
  // The interviews gave numbers below 900, so a value of 1000 or more can only come from the
  // doctored file.
  for (std::int32_t r = 0; r < fromFolder.GetSize(); ++r) fromFolder.SetAt(r, 1000 + r);
  ASSERT_TRUE(datafolder::WriteNumericDataFile(
      datafolder::GetDataFileName(folder, *m_etude.GetQuestionAt(number)), fromFolder, error));

  // A new source is needed, as the first one was opened before the folder existed.
  CDBReponses inverted(m_etude, path, true);
  ASSERT_TRUE(inverted.Open());
  EXPECT_TRUE(inverted.UsesDataFolder());
  // The closed file was not doctored, so the folder must give the same answers as the tables.
  ExpectClosed(single, 0, x.single, 1);
  CVecteur got;
  ASSERT_TRUE(m_etude.ReadVariableNumeric(number, 0, got));
  ASSERT_EQ(got.GetSize(), fromFolder.GetSize());
  for (std::int32_t r = 0; r < got.GetSize(); ++r) EXPECT_EQ(got.GetAt(r), 1000 + r);

  // The study keeps what it read until told otherwise.
  CVecteur* cached = nullptr;
  // The pointer belongs to the cache, and the lookup is paired with the Release below once the
  // value has been seen.
  ASSERT_TRUE(m_etude.m_numericCache->Lookup(m_etude.GetQuestionAt(number), cached));
  EXPECT_EQ(cached->GetAt(0), 1000);
  m_etude.m_numericCache->Release(m_etude.GetQuestionAt(number), cached);
  // Without the data files the tables answer.
  m_etude.useFolder = false;
  // Without this the study would go on answering from the column it keeps in memory, whatever the
  // route.
  m_etude.InvalidateQuestionData(m_etude.GetQuestionAt(number));
  ExpectNumeric(number, 0, x.number, 1);
  // A stale stamp sends the study back to the tables too.
  m_etude.useFolder = true;
  // The data files still hold 1000 and up, so reading the interviews' own numbers below proves
  // that they were passed over because of the stamp.
  ASSERT_TRUE(datafolder::WriteStamp(folder, 999, error)) << error;
  m_etude.m_checkInversion = true;
  m_etude.InvalidateQuestionData(m_etude.GetQuestionAt(number));
  ExpectNumeric(number, 0, x.number, 1);
}

// The run given the levels the study holds loaded writes the very files it
// writes when it reads the levels from the tables itself.
TEST_F(DBSourcesTest, AnInversionOnTheStudysLoadedLevelsWritesTheSameFiles) {
  for (const bool completedOnly : {true, false}) {
  SCOPED_TRACE(completedOnly ? "completed only" : "every interview");
  const std::string path = m_dir.File(completedOnly ? "loaded_c.qes" : "loaded_a.qes");
  Expected x;
  WriteInterviews(23, path, x);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  m_etude.m_completedOnly = completedOnly;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  InvertPlan plan;
  // Opened without the data files, so the plan rests on the tables.
  CDBReponses source(m_etude, path, false);
  ASSERT_TRUE(source.BuildInvertPlan(plan)) << source.GetErrorText();
  // Pointers into the study's levels, one per level in level order. They are declared inside the
  // loop because the next Load replaces what they point to.
  std::vector<const KeyMap*> loaded;
  for (int l = 0; l < m_etude.GetNiveauCount(); ++l) {
    SMessage error;
    ASSERT_TRUE(m_etude.GetNiveau(l).Load(m_etude, l, error)) << error;
    loaded.push_back(&m_etude.GetNiveau(l).GetKeys());
  }
  // With the interview level alone, the loops' keys would not be tested at all.
  ASSERT_GT(loaded.size(), 1u);
  // Maps each file name in a folder to its bytes, so comparing two maps finds a missing file, an
  // extra file and a changed byte alike.
  auto files = [](const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      std::string data;
      EXPECT_TRUE(platform::files::ReadFile(e.path().string(), data));
      out[e.path().filename().string()] = data;
    }
    return out;
  };
  platform::jet::Database db = platform::jet::Database::Open(path, true);
  CTablesReponses tables(db);
  SMessage error;
  const std::string own = path + ".own", given = path + ".given";
  // Both runs share the tables and the plan. The levels handed to the second are the only
  // difference, so any difference between the folders comes from them.
  ASSERT_TRUE(InvertDatabase(tables, own, plan, error)) << error;
  ASSERT_TRUE(InvertDatabase(tables, given, plan, error, {}, loaded)) << error;
  const auto a = files(own), b = files(given);
  // Two empty folders would compare equal, so a minimum number of files is asked for first.
  EXPECT_GT(a.size(), 4u);
  EXPECT_EQ(a, b);
  }
}

// An inversion killed at random moments (seeded: at one of its steps, its
// files perhaps still being written, or after a delay within two runs' time),
// with or without the folder of an earlier run: it leaves no stamp, the reads
// go to the tables, and the files it left half written are removed by the
// next open and by the next inversion, which completes.
TEST_F(DBSourcesTest, AKilledInversionLeavesNoStampAndTheNextOpenOrRunRemovesItsPartialFiles) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("killed.qes");
  Expected x;
  WriteInterviews(17, path, x);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  m_etude.useFolder = true;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  const int single = Find(I::kSingle, 0);
  // Built once before any child process exists, and used again by the child runs and the complete
  // ones.
  InvertPlan plan;
  {
    CDBReponses source(m_etude, path, false);
    ASSERT_TRUE(source.BuildInvertPlan(plan)) << source.GetErrorText();
  }
  const std::string folder = datafolder::GetDataFolder(path);
  // A complete run on its own read-only database. An empty progress function is accepted and means
  // that nobody is told of the steps.
  auto invert = [&](const std::function<bool(std::size_t)>& progress) {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    CTablesReponses tables(db);
    SMessage error;
    const bool ok = InvertDatabase(tables, folder, plan, error, progress);
    EXPECT_TRUE(ok) << error;
    return ok;
  };
  // Counts the files still under a temporary name. With the error_code a missing folder counts as
  // 0 instead of throwing.
  auto partials = [&] {
    int n = 0;
    std::error_code failed;
    for (const auto& e : std::filesystem::directory_iterator(folder, failed))
      n += e.path().filename().string().ends_with(".tmp");
    return n;
  };
  // Opening the source is more than a question here: it also removes partial files, so the checks
  // below call this before counting them.
  auto usesFolder = [&] {
    CDBReponses source(m_etude, path, true);
    return source.Open() && source.UsesDataFolder();
  };
  std::size_t steps = 0;
  const auto start = std::chrono::steady_clock::now();
  // The comma first counts the step, then returns true so that the run goes on. This run gives the
  // number of steps and the time from which the moments of the kills are drawn.
  ASSERT_TRUE(invert([&](std::size_t) { return ++steps, true; }));
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_GT(steps, 3u);
  int killed = 0;
  for (unsigned seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Odd seeds die at a step, even seeds after a delay. The remainder by 4 below decides on an
    // earlier folder, so seeds 1 to 4 cover step with folder, delay without, step without and
    // delay with, four rounds of each in all.
    const bool atStep = seed % 2 == 1;
    const std::size_t step = rng() % steps;
    // Anything from 0 to twice a full run, so some children may end before the signal. The + 1
    // keeps the divisor above zero.
    const auto delay = std::chrono::microseconds(rng() % (2 * whole.count() + 1));
    if (seed % 4 < 2) {
      ASSERT_TRUE(invert({}));  // an earlier run's folder and stamp
    } else {
      platform::files::RemoveFolder(folder);
    }
    // The earlier stamp's file: a stamp after the kill must be another, written at the run's end.
    struct stat before {};
    const bool hadStamp = ::stat(datafolder::StampPath(folder).c_str(), &before) == 0;
    // File names with their inode numbers. A file that is written anew and renamed into place gets
    // another inode, which tells a rewritten file from an untouched one even when the bytes are
    // equal.
    auto inodes = [&] {
      std::map<std::string, ino_t> out;
      std::error_code failed;
      for (const auto& e : std::filesystem::directory_iterator(folder, failed)) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0) out[e.path().filename().string()] = st.st_ino;
      }
      return out;
    };
    const auto earlier = inodes();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens its own database after the fork, so it shares no open handle with the
    // parent.
    if (child == 0) {
      platform::jet::Database db = platform::jet::Database::Open(path, true);
      CTablesReponses tables(db);
      SMessage error;
      const bool ok = InvertDatabase(tables, folder, plan, error, [&](std::size_t item) {
        // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, just as when a
        // run is killed from outside.
        if (atStep && item == step) raise(SIGKILL);
        return true;
      });
      // _exit skips the exit handlers and the output buffers copied from the parent, which would
      // otherwise print the test's report a second time.
      _exit(ok ? 0 : 1);
    }
    if (!atStep) {
      std::this_thread::sleep_for(delay);
      // The child may have ended already. It keeps its process number until waitpid collects it,
      // so the signal cannot reach another process.
      kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal does not count as exited, so only a complete and successful run is
    // finished.
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    killed += !finished;
    // A kill may land after the stamp, as the run ends: the stamp is then this run's own.
    struct stat after {};
    const bool stamped = ::stat(datafolder::StampPath(folder).c_str(), &after) == 0;
    if (finished) EXPECT_TRUE(stamped);
    // The earlier stamp stands only when the run was killed before it wrote a thing.
    if (stamped && hadStamp && after.st_ino == before.st_ino) EXPECT_EQ(inodes(), earlier);
    // Opening: the tables answer unless the run ended, and nothing partial stays.
    EXPECT_EQ(usesFolder(), stamped);
    // Counted after usesFolder has opened a source, since that opening does the removal.
    EXPECT_EQ(partials(), 0);
    // Drops the column read in the round before, so the answers are read again by the route now in
    // force.
    m_etude.InvalidateQuestionData(m_etude.GetQuestionAt(single));
    ExpectClosed(single, 0, x.single, 1);
    // A partial file of a killed writer is removed by the next run too.
    std::ofstream(folder + "/.Mod1.1.999999999.AbCdEf.tmp") << "partial";
    // This run meets the partial file placed above and must both remove it and complete.
    ASSERT_TRUE(invert({}));
    EXPECT_EQ(partials(), 0);
    EXPECT_TRUE(usesFolder());
    m_etude.InvalidateQuestionData(m_etude.GetQuestionAt(single));
    ExpectClosed(single, 0, x.single, 1);
  }
  // The eight rounds that stop at a step reach this number by themselves. The delayed ones may or
  // may not add to it, depending on the machine's speed.
  EXPECT_GE(killed, 8);
}

// A level recode brings the answers of LQ from the loop's records up to the interview, each code
// once. The test compares that column with the noted answers, then exports it and reads the
// exported copy back.
TEST_F(DBSourcesTest, ALevelRecodeGathersTheLoopsAnswersAndWidensItsExportedCopy) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("recode.qes");
  Expected x;
  WriteInterviews(13, path, x);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  int loopLevel = 0;
  ASSERT_TRUE(FindLevelByCode(I::kLoop, loopLevel, m_etude));
  // LQ's answers over the loop's items, every answer once, at the interviews
  // (the tables alone would give a code twice when two items got it).
  CRecodageLevelModalite recode(&m_etude);
  // The question made from the recode carries this number as its regrouping code, and that is how
  // it is found again below.
  recode.m_id = 77;
  recode.m_questionCode = I::kInLoop;
  recode.m_label = "LQ per interview";
  recode.SetSourceLevel(loopLevel);
  recode.SetTargetLevel(0);
  recode.SetSubType(1);
  CDBQuestionnaire structure(&m_etude, path, nullptr);
  const int before = m_etude.GetQuestionCount();
  // Adds the question to the study's own list, so the study reads it like any other question.
  structure.AddRecodedQuestions(recode, m_etude.m_questions);
  ASSERT_EQ(m_etude.GetQuestionCount(), before + 1);
  int index = -1;
  for (int i = 0; i < m_etude.GetQuestionCount(); ++i)
    if (m_etude.GetQuestionAt(i)->m_regroupingCode == 77) index = i;
  ASSERT_GE(index, 0);
  const CQuestionAna& recoded = *m_etude.GetQuestionAt(index);
  EXPECT_EQ(m_etude.GetQuestionLevelIndex(recoded), 0);

  CMatriceReponses got(1);
  ASSERT_TRUE(m_etude.ReadVariableClosed(index, 0, got));
  const auto rows = Rows(0);
  ASSERT_EQ(got.GetRowCount(), static_cast<std::int32_t>(rows.size()));
  int widest = 0;
  bool repeated = false;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // want holds each code of the interview once, all holds them with repeats. Two items answered
    // 5 and 5 give want {5} and all {5, 5}. have is a multiset as well, so a code delivered twice
    // would not match.
    std::multiset<std::int32_t> want, have, all;
    for (const auto& [key, code] : x.inLoop)
      if (key[0] == rows[r][0]) {
        all.insert(code);
        if (!want.count(code)) want.insert(code);
      }
    repeated = repeated || all.size() > want.size();
    for (int c = 0; c < got.GetColumnCount(); ++c) {
      const std::int16_t cell = got.GetAt(static_cast<std::int32_t>(r), c);
      // Cells without a response, and responses whose code is not positive, are no answers and are
      // left out.
      if (cell >= 0 && recoded.GetResponseCode(cell) > 0)
        have.insert(recoded.GetResponseCode(cell));
    }
    EXPECT_EQ(have, want) << "interview " << rows[r][0];
    widest = std::max(widest, static_cast<int>(want.size()));
  }
  // These two guards make sure that the seed gave an interview with several codes and one with a
  // repeated code. Without them the recode's two effects would go untested.
  ASSERT_GT(widest, 1);
  ASSERT_TRUE(repeated);

  // The export's copy takes as many answers as the widest interview.
  CDBReponses studyReader(m_etude, path, false);
  platform::jet::Database db = platform::jet::Database::Open(path, true);
  CTablesReponses tables(db);
  QuestionSetExport what;
  what.questions = {&recoded, m_etude.GetQuestionAt(Find(I::kSingle, 0))};
  what.languages = {1036};
  what.keys = m_etude.GetNiveau(0).GetKeys();
  what.studyReader = &studyReader;
  const std::string target = m_dir.File("recoded-set.qes");
  std::vector<SMessage> problems;
  SMessage error;
  ASSERT_TRUE(ExportQuestionSet(tables, what, target, problems, error)) << error;
  EXPECT_TRUE(problems.empty()) << problems.front();
  CQuestionnaire exported;
  ASSERT_TRUE(exported.ReadFromQesFormat(target));
  const CQuestion& copy = exported.GetQuestion(0);
  // The copy must be as wide as the matrix, or the widest interview would lose answers.
  EXPECT_EQ(copy.GetNbMaxReponse(), got.GetColumnCount());
  EXPECT_TRUE(copy.m_multiple);
  EXPECT_EQ(exported.GetQuestion(1).GetNbMaxReponse(), 1);
  // Its answers read back: every interview's codes in the copy's numbering.
  platform::jet::Database out = platform::jet::Database::Open(target, true);
  CTablesReponses outTables(out);
  KeyMap outKeys;
  // The exported interviews sit in table 1 with a single key part, and no completed rule is
  // applied.
  ASSERT_TRUE(outTables.BuildKeyMap(1, 0, false, outKeys));
  ASSERT_EQ(outKeys.size(), rows.size());
  CQuestionAna copyAna(&m_etude, copy);
  CMatriceReponses back;
  ASSERT_TRUE(outTables.ReadClosed(copyAna, 0, outKeys, back)) << outTables.GetErrorText();
  // The rows of the copy follow those of the source, so one row number serves both matrices. The
  // response codes are numbered anew in the copy, so the entry codes are compared instead.
  for (const auto& [key, row] : outKeys) {
    std::multiset<std::string> want, have;
    for (int c = 0; c < got.GetColumnCount(); ++c) {
      const std::int16_t cell = got.GetAt(row, c);
      if (cell >= 0 && recoded.GetResponseCode(cell) > 0)
        want.insert(recoded.GetModalite(cell).GetEntryCode());
    }
    for (int c = 0; c < back.GetColumnCount(); ++c) {
      const std::int16_t cell = back.GetAt(row, c);
      if (cell >= 0) have.insert(copyAna.GetModalite(cell).GetEntryCode());
    }
    EXPECT_EQ(have, want) << "row " << row;
  }
}

// A question set exported at the loop's level: one interview per loop record,
// numbered from 1, the loop's question and the interview's single answer on
// each; a name of more than 50 characters keeps its first 50.
TEST_F(DBSourcesTest, AQuestionSetAtTheLoopsLevelGivesOneInterviewPerRecord) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("loop.qes");
  Expected x;
  WriteInterviews(21, path, x);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  int loopLevel = 0;
  ASSERT_TRUE(FindLevelByCode(I::kLoop, loopLevel, m_etude));
  SMessage failure;
  // Loaded outright because the export below takes a copy of this level's keys.
  ASSERT_TRUE(m_etude.GetNiveau(loopLevel).Load(m_etude, loopLevel, failure)) << failure;
  SMessage error;
  CQuestionAna* inLoop = m_etude.GetQuestionAt(Find(I::kInLoop, loopLevel));
  CQuestionAna* single = m_etude.GetQuestionAt(Find(I::kSingle, 0));
  const std::string longName(64, 'S');
  // Set on the study's question and longer than the copy will hold, to bring out the cut at 50
  // characters.
  single->SetShortcut(longName);
  CDBReponses studyReader(m_etude, path, false);
  platform::jet::Database db = platform::jet::Database::Open(path, true);
  CTablesReponses tables(db);
  QuestionSetExport what;
  what.questions = {inLoop, single};
  what.languages = {1036};
  what.level = loopLevel;
  what.keys = m_etude.GetNiveau(loopLevel).GetKeys();
  // The depth belongs to the level and is taken from the level plan, so that it agrees with the
  // keys passed beside it.
  what.depth = CDBReponses::LevelPlan(m_etude).levels[static_cast<std::size_t>(loopLevel)].depth;
  what.studyReader = &studyReader;
  const std::string target = m_dir.File("loop-set.qes");
  std::vector<SMessage> problems;
  ASSERT_TRUE(ExportQuestionSet(tables, what, target, problems, error)) << error;
  EXPECT_TRUE(problems.empty()) << problems.front();

  CQuestionnaire exported;
  ASSERT_TRUE(exported.ReadFromQesFormat(target));
  ASSERT_EQ(exported.GetNbreQuestion(), 2);
  EXPECT_EQ(exported.GetQuestion(1).GetShortcut(), longName.substr(0, 50));
  platform::jet::Database out = platform::jet::Database::Open(target, true);
  CTablesReponses outTables(out);
  KeyMap outKeys;
  ASSERT_TRUE(outTables.BuildKeyMap(1, 0, false, outKeys));
  const auto rows = Rows(loopLevel);
  ASSERT_EQ(outKeys.size(), rows.size());
  std::int32_t expectedId = 1;
  // The keys come in ascending order, so the numbers must run 1, 2, 3 without a gap.
  for (const auto& [key, row] : outKeys) EXPECT_EQ(key.GetAt(0), expectedId++) << row;
  // The source's code of each answer read back from the copy.
  auto sourceCodes = [&](int k, const CQuestionAna& source) {
    CQuestionAna copy(&m_etude, exported.GetQuestion(k));
    CMatriceReponses back;
    EXPECT_TRUE(outTables.ReadClosed(copy, 0, outKeys, back)) << outTables.GetErrorText();
    // The source's codes without -1 and -2, in their order. Position i in the copy stands for
    // own[i]: with source codes 11, 12 and -1, a copy cell of 1 means 12.
    std::vector<std::int32_t> own;
    for (int i = 0; i < source.GetNbreModalite(); ++i)
      if (source.GetResponseCode(i) != -1 && source.GetResponseCode(i) != -2)
        own.push_back(source.GetResponseCode(i));
    // Rows without an answer keep 0, which the comparisons at the end use for "none".
    std::vector<std::int32_t> codes(rows.size(), 0);
    for (std::int32_t r = 0; r < back.GetRowCount(); ++r) {
      const std::int16_t cell = back.GetAt(r, 0);
      if (cell >= 0 && copy.GetResponseCode(cell) > 0)
        codes[static_cast<std::size_t>(r)] = own[static_cast<std::size_t>(cell)];
    }
    return codes;
  };
  const std::vector<std::int32_t> loopCodes = sourceCodes(0, *inLoop),
                                  singleCodes = sourceCodes(1, *single);
  // An empty answer is stored as -2.
  const CQuestion& singleCopy = exported.GetQuestion(1);
  // Reads the stored number itself, since ReadClosed turns it into a position and would hide which
  // value stands for an empty answer.
  platform::jet::Recordset raw =
      out.OpenRecordset(CTablesReponses::ResponseTableName(singleCopy.m_responseTable));
  std::map<std::int32_t, std::int32_t> stored;
  for (raw.MoveFirst(); !raw.IsEOF(); raw.MoveNext())
    stored[raw.GetField("Cle1").ToLong()] =
        raw.GetField(CTablesReponses::FieldName(singleCopy.GetCodeQuestion(), 1)).ToLong(99);
  // Record r of the loop became interview r + 1 of the copy. The count makes sure that at least
  // one record had no answer to check.
  int empty = 0;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (!x.single.count({rows[r][0]})) {
      EXPECT_EQ(stored[static_cast<std::int32_t>(r) + 1], -2) << r;
      ++empty;
    }
  EXPECT_GT(empty, 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    // A row's key at this level is {id, item}, the very key of x.inLoop, whereas the interview's
    // own answer is found by the id alone.
    const auto l = x.inLoop.find(rows[r]);
    EXPECT_EQ(loopCodes[r], l == x.inLoop.end() ? 0 : l->second);
    const auto s = x.single.find({rows[r][0]});
    EXPECT_EQ(singleCodes[r], s == x.single.end() ? 0 : s->second);
  }
}

// Checks the plan that the study's questions and loops produce, then runs it and reads both the
// single files and the study through the folder.
TEST_F(DBSourcesTest, TheInvertPlanComesFromTheStudysQuestionsAndLoops) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("plan.qes");
  Expected x;
  WriteInterviews(7, path, x);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  m_etude.useFolder = true;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  int loopLevel = 0, counterLevel = 0;
  ASSERT_TRUE(FindLevelByCode(I::kLoop, loopLevel, m_etude));
  ASSERT_TRUE(FindLevelByCode(I::kCounter, counterLevel, m_etude));
  const int inLoop = Find(I::kInLoop, loopLevel), inCounter = Find(I::kInCounter, counterLevel);
  CDBReponses source(m_etude, path, true);
  InvertPlan plan;
  ASSERT_TRUE(source.BuildInvertPlan(plan)) << source.GetErrorText();
  ASSERT_EQ(plan.levels.size(), static_cast<std::size_t>(m_etude.GetNiveauCount()));
  // Indexes the plan by question, so that each expected question can be looked up. The pointers
  // stay valid while plan is left unchanged.
  std::map<const CQuestionAna*, const InvertPlan::Question*> byQuestion;
  for (const auto& q : plan.questions) byQuestion[q.question] = &q;
  for (int code : {I::kSingle, I::kNumber})
    EXPECT_EQ(byQuestion.count(m_etude.GetQuestionAt(Find(code, 0))), 1u);
  ASSERT_EQ(byQuestion.count(m_etude.GetQuestionAt(inLoop)), 1u);
  ASSERT_EQ(byQuestion.count(m_etude.GetQuestionAt(inCounter)), 1u);
  const InvertPlan::Question& lq = *byQuestion[m_etude.GetQuestionAt(inLoop)];
  ASSERT_EQ(lq.loops.size(), 1u);
  // This also keeps the std::equal below inside the codes, since it reads as many of them as there
  // are items.
  ASSERT_GE(lq.loops[0].codes.size(), m_items.size());  // then not asked, which gets no file
  EXPECT_TRUE(std::equal(m_items.begin(), m_items.end(), lq.loops[0].codes.begin()));
  // One count per interview, answered or not, so the list lines up with the rows of the interview
  // level.
  EXPECT_EQ(lq.childCounts.size(), static_cast<std::size_t>(m_etude.GetInterviewCount()));
  // KN sits inside K, which sits inside L, so its files are told apart by two keys.
  EXPECT_EQ(byQuestion[m_etude.GetQuestionAt(inCounter)]->loops.size(), 2u);

  platform::jet::Database db = platform::jet::Database::Open(path, true);
  CTablesReponses tables(db);
  const std::string folder = datafolder::GetDataFolder(path);
  SMessage error;
  ASSERT_TRUE(InvertDatabase(tables, folder, plan, error)) << error;
  // One file per loop item (and per counter value inside it), one row per interview.
  const auto interviews = Rows(0);
  const CQuestionAna& lqa = *m_etude.GetQuestionAt(inLoop);
  for (std::int32_t item : m_items) {
    SCOPED_TRACE(item);
    CMatriceReponses got;
    ASSERT_TRUE(datafolder::ReadClosedDataFile(
        datafolder::GetDataFileNameForKeys(folder, lqa, {item}), got));
    ASSERT_EQ(got.GetRowCount(), static_cast<std::int32_t>(interviews.size()));
    for (std::size_t r = 0; r < interviews.size(); ++r) {
      // A row here is an interview, not a loop record. An interview that did not choose the item
      // has no noted answer and must show an empty or negative response.
      auto it = x.inLoop.find({interviews[r][0], item});
      const std::int16_t cell = got.GetAt(static_cast<std::int32_t>(r), 0);
      if (it == x.inLoop.end())
        EXPECT_TRUE(cell == kEmptyCell || lqa.GetResponseCode(cell) < 0) << "row " << r;
      else
        EXPECT_EQ(lqa.GetResponseCode(cell), it->second) << "row " << r;
    }
  }
  std::size_t seen = 0;
  // The first key part picks the row and the other two pick the file: {4, 2, 3} is interview 4 in
  // the file for item 2, counter 3.
  for (const auto& [key, value] : x.inCounter) {
    CVecteur got;
    ASSERT_TRUE(datafolder::ReadNumericDataFile(
        datafolder::GetDataFileNameForKeys(folder, *m_etude.GetQuestionAt(inCounter),
                                           {key[1], key[2]}),
        got));
    for (std::size_t r = 0; r < interviews.size(); ++r)
      if (interviews[r][0] == key[0]) {
        EXPECT_DOUBLE_EQ(got.GetAt(static_cast<std::int32_t>(r)), value);
        ++seen;
      }
  }
  // Each noted value must have met exactly one interview row. A value whose interview is missing
  // would otherwise go unnoticed.
  EXPECT_EQ(seen, x.inCounter.size());
  // The study now reads from the folder, and reads the same.
  CDBReponses inverted(m_etude, path, true);
  ASSERT_TRUE(inverted.Open());
  EXPECT_TRUE(inverted.UsesDataFolder());
  // The study has to put the files per item together again into one column per loop record, and
  // must get what the tables gave.
  ExpectClosed(inLoop, loopLevel, x.inLoop, 2);
  ExpectNumeric(inCounter, counterLevel, x.inCounter, 3);
}

// Adds four recodes to one study and reads each as a question: intervals and listed values on N, a
// regrouping on S, and a sum of KN from the counter loop up to the interview.
TEST_F(DBSourcesTest, IntervalsListedValuesRegroupingsAndNumericLevelRecodesReadThroughTheStudy) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("kinds.qes");
  Expected x;
  WriteInterviews(11, path, x);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  int counterLevel = 0;
  ASSERT_TRUE(FindLevelByCode(I::kCounter, counterLevel, m_etude));
  const CQuestion* single = nullptr;
  ASSERT_TRUE(m_q->FindQuestionById(I::kSingle, single));
  const std::int32_t s0 = single->GetModalite(0).GetCode(), s1 = single->GetModalite(1).GetCode(),
                     s2 = single->GetModalite(2).GetCode();

  CRecodageIntervalle intervals(&m_etude);
  intervals.m_id = 81;
  intervals.m_questionCode = I::kNumber;
  intervals.m_bounds = {100, 400};
  CRecodageDiscrete listed(&m_etude);
  listed.m_id = 82;
  listed.m_questionCode = I::kNumber;
  // The listed values are taken from real answers, so some interviews are sure to match them.
  for (const auto& [key, value] : x.number)
    if (listed.m_values.size() < 3) listed.m_values.push_back(value);
  CRecodageModalite groups(&m_etude);
  groups.m_id = 83;
  groups.m_questionCode = I::kSingle;
  // An entry of depth 0 opens a group and the entries of depth 1 after it belong to it. The first
  // two responses thus form group 0 and the third forms group 1, which is what the case for 83
  // expects.
  for (auto [code, depth] : std::vector<std::pair<std::int32_t, std::int16_t>>{
           {0, 0}, {s0, 1}, {s1, 1}, {0, 0}, {s2, 1}})
    groups.m_items.push_back(std::make_unique<CModaliteGroupe>(nullptr, code, "g", depth));
  CRecodageLevelNumerique sums(&m_etude);
  sums.m_id = 84;
  sums.m_questionCode = I::kInCounter;
  sums.SetSourceLevel(counterLevel);
  sums.SetTargetLevel(0);
  sums.SetSubType(0);
  CDBQuestionnaire structure(&m_etude, path, nullptr);
  for (const CRecodage* recode :
       std::initializer_list<const CRecodage*>{&intervals, &listed, &groups, &sums})
    structure.AddRecodedQuestions(*recode, m_etude.m_questions);
  std::map<std::int32_t, int> index;  // recode id -> question index
  for (int i = 0; i < m_etude.GetQuestionCount(); ++i)
    if (m_etude.GetQuestionAt(i)->m_regroupingCode > 80)
      index[m_etude.GetQuestionAt(i)->m_regroupingCode] = i;
  // One question per recode. The lookups by number below would otherwise add an index of 0 for a
  // missing one.
  ASSERT_EQ(index.size(), 4u);
  const auto rows = Rows(0);

  struct ClosedCase {
    std::int32_t id;
    std::function<int(std::int32_t)> want;  // expected position for an interview, -5 for none given
  };
  auto number = [&](std::int32_t id) { return x.number.find({id}); };
  const ClosedCase closed[] = {
      {81,
       [&](std::int32_t id) {
         // The expectation comes from the recode's own Classify on the noted number, so this
         // compares the study's way of reading with the rule itself and does not test the bounds.
         return number(id) == x.number.end() ? -5 : intervals.Classify(number(id)->second);
       }},
      {82,
       [&](std::int32_t id) {
         return number(id) == x.number.end() ? -5 : listed.Classify(number(id)->second);
       }},
      {83,
       [&](std::int32_t id) {
         auto it = x.single.find({id});
         return it == x.single.end() ? -5 : (it->second == s2 ? 1 : 0);
       }},
  };
  for (const auto& c : closed) {
    SCOPED_TRACE(c.id);
    const CQuestionAna& q = *m_etude.GetQuestionAt(index[c.id]);
    CMatriceReponses got;
    ASSERT_TRUE(m_etude.ReadVariableClosed(index[c.id], 0, got)) << m_etude.m_errorText;
    ASSERT_EQ(got.GetRowCount(), static_cast<std::int32_t>(rows.size()));
    int hits = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const int want = c.want(rows[r][0]);
      const std::int16_t cell = got.GetAt(static_cast<std::int32_t>(r), 0);
      if (want >= 0) {
        EXPECT_EQ(cell, want) << "interview " << rows[r][0];
        ++hits;
      } else {
        EXPECT_TRUE(cell == kEmptyCell || q.GetResponseCode(cell) < 0 || c.id != 83)
            << "interview " << rows[r][0];
      }
    }
    // At least one interview must have fallen into a class, or the comparison above would have
    // checked nothing.
    EXPECT_GT(hits, 0);
  }
  // Sums of KN over each interview's records of the counter loop.
  std::map<std::int32_t, double> sum;
  // Adds up over items and counters alike, since only the interview's id is kept as the key.
  for (const auto& [key, value] : x.inCounter) sum[key[0]] += value;
  CVecteur got;
  ASSERT_TRUE(m_etude.ReadVariableNumeric(index[84], 0, got)) << m_etude.m_errorText;
  ASSERT_EQ(got.GetSize(), static_cast<std::int32_t>(rows.size()));
  // Only interviews with at least one value are compared, as the others have no sum to expect.
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (sum.count(rows[r][0])) {
      EXPECT_DOUBLE_EQ(got.GetAt(static_cast<std::int32_t>(r)), sum[rows[r][0]]);
    }
}

// Covers what does not come from an ordinary answer: the loops' own questions, the system fields
// of an interview and the field numbered 0 of a question.
TEST_F(DBSourcesTest, LoopItemsSystemFieldsAndFieldZeroReadThroughTheStudy) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("system.qes");
  Expected x;
  WriteInterviews(3, path, x);
  if (HasFatalFailure()) return;
  // Field (S, 0) of every interview: three times its id.
  {
    platform::jet::Database db = platform::jet::Database::Open(path, false);
    platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(1));
    const std::string field = CTablesReponses::FieldName(I::kSingle, 0);
    // A negative index means that the table has no such field, and the writes below would then
    // have no target.
    ASSERT_GE(rs.FieldIndex(field), 0);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      rs.Edit();
      // A value that depends on the id, so a row matched with the wrong interview shows at once.
      rs.SetField(field, rs.GetField("Cle1").ToLong(0) * 3);
      rs.Update();
    }
  }
  m_etude.m_databasePath = path;
  m_etude.m_completedOnly = true;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  int loopLevel = 0, counterLevel = 0;
  ASSERT_TRUE(FindLevelByCode(I::kLoop, loopLevel, m_etude));
  ASSERT_TRUE(FindLevelByCode(I::kCounter, counterLevel, m_etude));

  // The loops' own questions give each record's item.
  int loopQuestion = -1, counterQuestion = -1;
  for (int i = 0; i < m_etude.GetQuestionCount(); ++i) {
    const CQuestionAna* q = m_etude.GetQuestionAt(i);
    // Keeps the questions that stand for a loop itself, and leaves out those made from a recode.
    if (!q->m_loopFlag || q->GetRecodage()) continue;
    if (q->GetCodeQuestion() == I::kLoop) loopQuestion = i;
    if (q->GetCodeQuestion() == I::kCounter) counterQuestion = i;
  }
  ASSERT_GE(loopQuestion, 0);
  ASSERT_GE(counterQuestion, 0);
  ASSERT_EQ(m_etude.GetQuestionLevelIndex(*m_etude.GetQuestionAt(loopQuestion)), loopLevel);
  CMatriceReponses items;
  ASSERT_TRUE(m_etude.ReadVariableClosed(loopQuestion, loopLevel, items)) << m_etude.m_errorText;
  const auto loopRows = Rows(loopLevel);
  ASSERT_EQ(items.GetRowCount(), static_cast<std::int32_t>(loopRows.size()));
  ASSERT_FALSE(loopRows.empty());
  for (std::size_t r = 0; r < loopRows.size(); ++r)
    EXPECT_EQ(m_etude.GetQuestionAt(loopQuestion)
                  ->GetResponseCode(items.GetAt(static_cast<std::int32_t>(r), 0)),
              loopRows[r][1]);
  CVecteur counter;
  ASSERT_TRUE(m_etude.ReadVariableNumeric(counterQuestion, counterLevel, counter))
      << m_etude.m_errorText;
  const auto counterRows = Rows(counterLevel);
  ASSERT_EQ(counter.GetSize(), static_cast<std::int32_t>(counterRows.size()));
  for (std::size_t r = 0; r < counterRows.size(); ++r)
    EXPECT_EQ(counter.GetAt(static_cast<std::int32_t>(r)), counterRows[r][2]);

  // System fields of the interviews kept by the completed rule; the place
  // counts the interviews left out too.
  CDBReponses source(m_etude, path, false);
  const auto rows = Rows(0);
  std::vector<std::int32_t> allIds;
  // The map is ordered by id, so an interview's position in this list is its place among all
  // interviews.
  for (const auto& [id, completed] : x.completed) allIds.push_back(id[0]);
  std::vector<platform::jet::Value> values;
  ASSERT_TRUE(source.ReadSystemField(4, values)) << source.GetErrorText();
  ASSERT_EQ(values.size(), rows.size());
  // Field 4 gives the interview's id, the first part of the row's key.
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(values[r].ToLong(0), rows[r][0]);
  ASSERT_TRUE(source.ReadSystemField(7, values));
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_NE(values[r].ToLong(0), 0);
  ASSERT_TRUE(source.ReadSystemField(3, values));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // With interviews 1, 2 and 3 of which 2 is unfinished, the rows are 1 and 3, and their places
    // must be 1 and 3, not 1 and 2.
    const auto place = std::find(allIds.begin(), allIds.end(), rows[r][0]) - allIds.begin() + 1;
    EXPECT_EQ(values[r].ToLong(0), place);
  }
  CVecteur zero;
  ASSERT_TRUE(source.AddFieldZeroValues(*m_etude.GetQuestionAt(Find(I::kSingle, 0)), zero))
      << source.GetErrorText();
  ASSERT_EQ(zero.GetSize(), static_cast<std::int32_t>(rows.size()));
  // One value per interview kept by the rule, in the order of the level's rows.
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(zero.GetAt(static_cast<std::int32_t>(r)), rows[r][0] * 3);
  EXPECT_LT(rows.size(), x.completed.size());  // the rule left someone out
}

// Writes answers back by two ways, raw blocks and data objects, and reads them from the tables
// after each. The row order of both is that of the interview level under the completed rule.
TEST_F(DBSourcesTest, ComputedAnswersWrittenFromBlocksAndDataAtTheInterviewsReadBack) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("written.qes");
  Expected x;
  WriteInterviews(19, path, x);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  m_etude.m_completedOnly = true;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  // Two computed variables shaped like S (closed, don't know) and N, with response fields of their
  // own.
  CQuestionAna closed(*m_etude.GetQuestionAt(Find(I::kSingle, 0)));
  CQuestionAna numeric(*m_etude.GetQuestionAt(Find(I::kNumber, 0)));
  closed.SetCodeQuestion(901);
  numeric.SetCodeQuestion(902);
  {
    platform::jet::Database db = platform::jet::Database::Open(path, false);
    CTablesReponses tables(db);
    int table = 0;
    // The table number is handed back through the last argument, and the question must be told of
    // it before anything can be written or read. The variable is set to 0 again for the second
    // question, so the first result does not carry over.
    ASSERT_TRUE(tables.CreateResponseFields(901, closed.GetNbMaxReponse(), 1, table))
        << tables.GetErrorText();
    closed.m_responseTable = table;
    table = 0;
    ASSERT_TRUE(tables.CreateResponseFields(902, 1, 5, table)) << tables.GetErrorText();
    numeric.m_responseTable = table;
  }
  const auto& keys = m_etude.GetNiveau(0).GetKeys();
  const std::size_t n = keys.size();
  ASSERT_GT(n, 2u);
  const int count = closed.GetNbreModalite();
  const std::size_t width = static_cast<std::size_t>(std::max<int>(1, closed.GetNbMaxReponse()));
  // Laid out row after row, with cell c of row r at r * width + c. Only the first cell of each row
  // is filled, the others stay empty.
  std::vector<std::int16_t> block(n * width, kEmptyCell);
  std::vector<double> values(n);
  for (std::size_t r = 0; r < n; ++r) {
    // Mixes no answer, real positions and one past the last. With 4 responses, rows 0 to 6 get -5,
    // 1, 2, 3, 4, 0 and -5, where 4 is the position past the end that stands for "don't know".
    block[r * width] = static_cast<std::int16_t>(r % static_cast<std::size_t>(count + 2) == 0
                                                     ? -5
                                                     : r % static_cast<std::size_t>(count + 1));
    values[r] = r == 1 ? kMissingValue : 0.25 * static_cast<double>(r);
  }
  // Opens the file anew for each reading, so what is compared comes from the file and not from the
  // writer's objects. Its ASSERTs leave only the lambda, which is why HasFatalFailure is looked at
  // after each call.
  auto readBack = [&](CMatriceReponses& m, CVecteur& v) {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    CTablesReponses tables(db);
    ASSERT_TRUE(tables.ReadClosed(closed, 0, keys, m)) << tables.GetErrorText();
    ASSERT_TRUE(tables.ReadNumeric(numeric, 0, keys, v)) << tables.GetErrorText();
  };
  const int dontKnow = closed.FindResponseByCode(-1);
  ASSERT_GE(dontKnow, 0);
  // Makes sure that there are enough interviews for the "don't know" position to occur in the
  // block.
  ASSERT_NE(std::find(block.begin(), block.end(), static_cast<std::int16_t>(count)), block.end());
  {
    CDBReponses writer(m_etude, path, false);
    ASSERT_TRUE(writer.WriteClosedResponses(closed, block)) << writer.GetErrorText();
    ASSERT_TRUE(writer.WriteNumericResponses(numeric, values)) << writer.GetErrorText();
    // A block shorter than the interviews is refused.
    EXPECT_FALSE(
        writer.WriteNumericResponses(numeric, std::span<const double>(values.data(), n - 1)));
    EXPECT_FALSE(writer.GetErrorText().empty());
  }
  CMatriceReponses m;
  CVecteur v;
  readBack(m, v);
  if (HasFatalFailure()) return;
  for (std::size_t r = 0; r < n; ++r) {
    SCOPED_TRACE(r);
    const std::int16_t given = block[r * width];
    const std::int16_t cell = m.GetAt(static_cast<std::int32_t>(r), 0);
    if (given == count)
      EXPECT_EQ(cell, dontKnow);  // one past the last: don't know
    else if (given >= 0)
      EXPECT_EQ(cell, given);
    else
      EXPECT_TRUE(cell == kEmptyCell || closed.GetResponseCode(cell) < 0) << cell;
    // Row 1 was given kMissingValue and must read back as missing, not as 0 or another number.
    EXPECT_DOUBLE_EQ(v.GetAt(static_cast<std::int32_t>(r)), values[r]);
  }
  // The data objects: a matrix for the closed variable, a vector for the numeric one.
  CMatriceReponses matrix(1);
  matrix.SetRowCount(static_cast<std::int32_t>(n));
  CVecteur vector(static_cast<std::int32_t>(n));
  for (std::size_t r = 0; r < n; ++r) {
    matrix.SetAt(static_cast<std::int32_t>(r), 0, static_cast<std::int16_t>(r % 2));
    vector.SetAt(static_cast<std::int32_t>(r), 100.0 + static_cast<double>(r));
  }
  {
    CDBReponses writer(m_etude, path, false);
    ASSERT_TRUE(writer.WriteQuestionData(closed, &matrix, nullptr)) << writer.GetErrorText();
    ASSERT_TRUE(writer.WriteQuestionData(numeric, nullptr, &vector)) << writer.GetErrorText();
    // A closed question needs the matrix. The vector alone is refused, and the reading below shows
    // that the stored answers are still those of the matrix.
    EXPECT_FALSE(writer.WriteQuestionData(closed, nullptr, &vector));
  }
  readBack(m, v);
  if (HasFatalFailure()) return;
  for (std::size_t r = 0; r < n; ++r) {
    EXPECT_EQ(m.GetAt(static_cast<std::int32_t>(r), 0), static_cast<std::int16_t>(r % 2)) << r;
    EXPECT_DOUBLE_EQ(v.GetAt(static_cast<std::int32_t>(r)), 100.0 + static_cast<double>(r));
  }
}

// Answer codes that no response of the question carries stay out of its
// answers, and are said once for the question: its name, number and the
// first codes met, whatever the number of reads.
TEST_F(DBSourcesTest, CodesNoResponseCarriesAreLeftOutAndReportedOncePerQuestion) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("unknown.qes");
  Expected x;
  WriteInterviews(5, path, x);
  if (HasFatalFailure()) return;
  ASSERT_GE(x.completed.size(), 3u);
  // Three interviews given codes the question does not have (one twice).
  std::vector<std::int32_t> ids;
  for (const auto& entry : x.completed) ids.push_back(entry.first[0]);
  const std::string field = "[" + CTablesReponses::FieldName(I::kSingle, 1) + "]";
  {
    platform::jet::Database db = platform::jet::Database::Open(path);
    const std::pair<std::int32_t, std::int32_t> changes[] = {
        {ids[0], 77}, {ids[1], 88}, {ids[2], 77}};
    for (const auto& [id, code] : changes) {
      // One row changed per statement shows that the interview exists and that the code really
      // went in.
      EXPECT_EQ(db.Execute("UPDATE [NUV Reponse1] SET " + field + " = " + std::to_string(code) +
                           " WHERE Cle1 = " + std::to_string(id)),
                1);
      // The answer given in the interview is gone, so from here on these three count as not
      // answered.
      x.single.erase({id});
    }
  }
  m_etude.m_databasePath = path;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  const int single = Find(I::kSingle, 0);
  // Drops what loading may have said, so that the count below covers the reading alone.
  m_etude.messages.clear();
  ExpectClosed(single, 0, x.single, 1);  // the three are without answer
  ASSERT_EQ(m_etude.messages.size(), 1u);
  const CQuestionAna& q = *m_etude.GetQuestionAt(single);
  // Code 77 was stored twice but is named once.
  EXPECT_EQ(m_etude.messages[0], CEtude::UnknownCodesText(q, {77, 88}));
  EXPECT_NE(m_etude.messages[0].find(q.GetShortCaption()), std::string::npos);
  EXPECT_NE(m_etude.messages[0].find(std::to_string(I::kSingle)), std::string::npos);
  EXPECT_NE(m_etude.messages[0].find("77, 88"), std::string::npos);
  // Read again from the tables (the cache emptied): nothing more is said.
  if (m_etude.m_closedCache) m_etude.m_closedCache->Remove(m_etude.GetQuestionAt(single));
  ExpectClosed(single, 0, x.single, 1);
  // The second reading meets the same codes again, so a count of 1 shows that the study remembers
  // having reported them.
  EXPECT_EQ(m_etude.messages.size(), 1u);
  // The data folder made from these tables leaves them out as well.
  CDBReponses source(m_etude, path, false);
  InvertPlan plan;
  ASSERT_TRUE(source.Open() && source.BuildInvertPlan(plan));
  platform::jet::Database db = platform::jet::Database::Open(path, true);
  CTablesReponses tables(db);
  std::vector<std::int32_t> reported;
  // The tables are used here without a study in between, so the codes arrive through this callback
  // and not as a message.
  tables.m_onUnknownCodes = [&](const CQuestionAna&, const std::vector<std::int32_t>& codes) {
    reported = codes;
  };
  SMessage error;
  ASSERT_TRUE(InvertDatabase(tables, datafolder::GetDataFolder(path), plan, error, nullptr))
      << error;
  EXPECT_EQ(reported, (std::vector<std::int32_t>{77, 88}));
}

namespace {

// The walk the response tables were read with before the typed read: a
// table-type Recordset in key order, one Value per cell.
struct CWalkedTables {
  // Borrowed, so the database must outlive this object.
  platform::jet::Database& db;

  platform::jet::Recordset Open(int table) {
    platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(table));
    // The order of the walk gives the rows their numbers in Keys, so it has to be the order of the
    // primary key.
    rs.SetIndex("PrimaryKey");
    return rs;
  }
  // A record at depth d has d + 1 key parts: depth 0 reads the interview alone, depth 2 reads
  // interview, item and counter.
  static CCleReponse Key(const platform::jet::Recordset& rs, int depth) {
    CCleReponse key;
    for (int i = 1; i <= depth + 1; ++i)
      key.Add(rs.GetField(CTablesReponses::KeyFieldName(i)).ToLong(0));
    return key;
  }
  KeyMap Keys(int table, int depth, bool completedOnly) {
    KeyMap keys;
    platform::jet::Recordset rs = Open(table);
    std::int32_t row = 0;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      // A record left out takes no row number: with interviews 1, 2 and 3 of which 2 is
      // unfinished, 1 gets row 0 and 3 gets row 1. The rule applies to table 1 only, and an empty
      // Completed field counts as completed.
      if (completedOnly && table == 1 && rs.GetField("Completed").ToLong(1) == 0) continue;
      keys.emplace(Key(rs, depth), row++);
    }
    return keys;
  }
  // Per row of `keys`, the question's stored cells (Null left out) in field order.
  std::vector<std::vector<platform::jet::Value>> Cells(const CQuestionAna& q, int depth,
                                                       const KeyMap& keys) {
    std::vector<std::vector<platform::jet::Value>> rows(keys.size());
    platform::jet::Recordset rs = Open(q.m_responseTable);
    const int width = std::max<int>(1, q.GetNbMaxReponse());
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      const CCleReponse key = Key(rs, depth);
      bool other = false;
      // A question that stands for certain loop items takes only the records whose key carries
      // them after the interview's id. With the value 5, a record {4, 5} is kept and {4, 6} is
      // passed over.
      for (int i = 0; i < q.GetValueCount() && i + 1 < key.GetSize(); ++i)
        other |= key.GetAt(i + 1) != q.GetValueAt(i);
      auto it = keys.find(key);
      // Records outside keys, such as those of interviews left out, have no row to go to.
      if (other || it == keys.end()) continue;
      for (int p = 1; p <= width; ++p) {
        // A position the table has no field for gives a negative index and is passed over.
        const int f = rs.FieldIndex(CTablesReponses::FieldName(q.GetCodeQuestion(), p));
        if (f >= 0 && !rs.GetField(f).IsNull())
          rows[static_cast<std::size_t>(it->second)].push_back(rs.GetField(f));
      }
    }
    return rows;
  }
};

}  // namespace

// Holds the fast reading of keys and answers against the slow walk above, cell by cell, for two
// seeds with and without the completed rule.
TEST_F(DBSourcesTest, TheTypedReadGivesTheKeysAndAnswersOfARecordsetWalk) {
  for (unsigned seed : {3u, 17u}) {
    for (bool completedOnly : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) +
                   (completedOnly ? ", completed only" : ", all interviews"));
      const std::string path =
          m_dir.File("t" + std::to_string(seed) + (completedOnly ? "c" : "a") + ".qes");
      Expected x;
      WriteInterviews(seed, path, x);
      if (HasFatalFailure()) return;
      m_etude.m_databasePath = path;
      m_etude.m_completedOnly = completedOnly;
      ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
      platform::jet::Database db = platform::jet::Database::Open(path, true);
      CTablesReponses tables(db);
      CWalkedTables walked{db};
      const InvertPlan plan = CDBReponses::LevelPlan(m_etude);
      std::vector<KeyMap> levelKeys;
      for (std::size_t l = 0; l < plan.levels.size(); ++l) {
        const LevelInfo& level = plan.levels[l];
        KeyMap keys;
        // Only the interview level takes the completed rule here. The loop levels are compared
        // with all their records, and the walk is given the same condition.
        ASSERT_TRUE(tables.BuildKeyMap(level.table, level.depth, l == 0 && completedOnly, keys));
        const KeyMap want = walked.Keys(level.table, level.depth, l == 0 && completedOnly);
        // Plain pairs of key parts and row, so that one comparison covers the order, the keys and
        // the row numbers and prints readably when it fails.
        std::vector<std::pair<std::vector<std::int32_t>, std::int32_t>> got, expected;
        for (const auto& [key, row] : keys) got.emplace_back(key.Values(), row);
        for (const auto& [key, row] : want) expected.emplace_back(key.Values(), row);
        EXPECT_EQ(got, expected) << "level " << l;
        levelKeys.push_back(std::move(keys));
      }
      int compared = 0;
      for (int i = 0; i < m_etude.GetQuestionCount(); ++i) {
        const CQuestionAna& q = *m_etude.GetQuestionAt(i);
        const int level = m_etude.GetQuestionLevelIndex(q);
        // Recodes, loop questions and questions without a response table or level have no stored
        // column of their own that the walk could read.
        if (q.GetRecodage() || q.m_loopFlag || q.m_responseTable <= 0 || level < 0) continue;
        SCOPED_TRACE(q.GetShortcut());
        const int depth = plan.levels[static_cast<std::size_t>(level)].depth;
        const KeyMap& keys = levelKeys[static_cast<std::size_t>(level)];
        const auto cells = walked.Cells(q, depth, keys);
        if (q.IsClosed()) {
          CMatriceReponses got;
          ASSERT_TRUE(tables.ReadClosed(q, depth, keys, got)) << tables.GetErrorText();
          ASSERT_EQ(got.GetRowCount(), static_cast<std::int32_t>(keys.size()));
          for (std::size_t r = 0; r < cells.size(); ++r) {
            // The stored -2 stands for an empty answer and is left out on the one side, as are
            // empty cells and negative codes on the other. What is left must agree in order as
            // well, because these are vectors.
            std::vector<std::int32_t> want, have;
            for (const auto& v : cells[r])
              if (v.ToLong(-2) != -2) want.push_back(v.ToLong(-2));
            for (int c = 0; c < got.GetColumnCount(); ++c) {
              const std::int16_t cell = got.GetAt(static_cast<std::int32_t>(r), c);
              if (cell != kEmptyCell && q.GetResponseCode(cell) >= 0)
                have.push_back(q.GetResponseCode(cell));
            }
            EXPECT_EQ(have, want) << "row " << r;
          }
        } else if (q.m_typeQuestion == nuv::kTypeOpen) {
          // An open question has one text per row, and a row without a stored text must give an
          // empty string.
          std::vector<std::string> got;
          ASSERT_TRUE(tables.ReadOpen(q, depth, keys, got));
          for (std::size_t r = 0; r < cells.size(); ++r)
            EXPECT_EQ(got[r], cells[r].empty() ? std::string() : cells[r][0].ToText())
                << "row " << r;
        } else {
          // Both sides read the same stored number, so the values are compared with plain equality
          // and no tolerance.
          CVecteur got;
          ASSERT_TRUE(tables.ReadNumeric(q, depth, keys, got));
          for (std::size_t r = 0; r < cells.size(); ++r)
            EXPECT_EQ(got.GetAt(static_cast<std::int32_t>(r)),
                      cells[r].empty() ? kMissingValue : cells[r][0].ToDouble(kMissingValue))
                << "row " << r;
        }
        ++compared;
      }
      // The filter above may pass over many questions, so a minimum is asked for to show that real
      // columns were compared.
      EXPECT_GE(compared, 4);
    }
  }
}
