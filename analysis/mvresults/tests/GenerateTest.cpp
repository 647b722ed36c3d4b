// New variables from an analysis: a partition and an axis result read back
// through the data access; a failure injected at each step leaves no new
// stored variable and hands no question over; the typology's group count.
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/data/DBSources.h"
#include "analysis/data/DataFolder.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Vecteur.h"
#include "platform/jet/Database.h"

using namespace zizuzoz;

namespace {

// The real steps, one of which fails when asked to.
class CFailingStore : public CVariableStore {
 public:
  using CVariableStore::CVariableStore;
  // kNone is the default and no override passes it, so a store left alone runs every real step.
  // The closed and numeric answer writers share kAnswers, which lets one value drive both kinds of
  // variable.
  enum Step { kNone, kFields, kAnswers, kDefinition, kDataFile };
  // The && stops at an injected failure: the real step is not run, so it writes nothing and cannot
  // replace the injected error text. The other overrides work the same way.
  bool CreateFields(std::int32_t q, int count, int kind, int& table, SMessage& error) override {
    return Injected(kFields, error) && CVariableStore::CreateFields(q, count, kind, table, error);
  }
  bool WriteClosed(const CQuestionAna& q, std::span<const std::int16_t> block, SMessage& error) override {
    return Injected(kAnswers, error) && CVariableStore::WriteClosed(q, block, error);
  }
  bool WriteNumeric(const CQuestionAna& q, std::span<const double> block, SMessage& error) override {
    return Injected(kAnswers, error) && CVariableStore::WriteNumeric(q, block, error);
  }
  bool SaveDefinition(const CQuestionCalculee& v, SMessage& error) override {
    return Injected(kDefinition, error) && CVariableStore::SaveDefinition(v, error);
  }
  bool WriteDataFile(const CQuestionAna& q, std::span<const std::int16_t> c, std::span<const double> n,
                     SMessage& error) override {
    // Counted before the injection, so a call that is made to fail still counts as one.
    ++dataFileCalls;
    return Injected(kDataFile, error) && CVariableStore::WriteDataFile(q, c, n, error);
  }
  Step failAt = kNone;
  int dataFileCalls = 0;

 private:
  // True means go on with the real step. The step's number goes into the text, for example "disk
  // full at step 3" for kDefinition, so a test can tell which step stopped the run.
  bool Injected(Step step, SMessage& error) const {
    if (step != failAt) return true;
    error = LayerText("disk full at step " + std::to_string(step));
    return false;
  }
};

// GoogleTest builds a new fixture for each test, so each one starts from its own survey of 30
// interviews without computed variables.
class Generate : public test::StudyTest {
 protected:
  void SetUp() override {
    test::StudyTest::SetUp();
    m_path = m_dir.File("survey.qes");
    test::WriteMvSurvey(m_path, 5, 30, 0.5, m_answers);
    // A fatal assertion inside a helper only leaves the helper, so SetUp has to check for it
    // before loading the file.
    if (HasFatalFailure()) return;
    m_etude.m_databasePath = m_path;
    ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
    m_etude.CreateTotalModalites();
  }
  // Reopens the database by its path, so the codes come from what was stored and not from the
  // study in memory.
  std::vector<std::int32_t> StoredCodes() {
    auto db = platform::jet::Database::Open(m_path, true);
    std::vector<std::unique_ptr<CQuestionCalculee>> list;
    SMessage error;
    ReadComputedVariables(db, list, error);
    std::vector<std::int32_t> codes;
    for (const auto& v : list) codes.push_back(v->m_code);
    return codes;
  }
  std::string m_path;
  std::vector<test::SMvAnswer> m_answers;
  test::CMvEtude m_etude;
};

}  // namespace

TEST_F(Generate, PartitionAndAxisValuesReadBackThroughTheDataAccess) {
  const int n = m_etude.GetInterviewCount();
  ASSERT_EQ(n, 30);
  std::vector<std::int32_t> groups(static_cast<std::size_t>(n));
  std::vector<double> values(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Every fifth interview has no group: interview 4 gives 0, interview 5 gives 1 + 5 % 3 = 3.
    groups[static_cast<std::size_t>(i)] = i % 5 == 4 ? 0 : 1 + i % 3;
    // Interviews 0, 7, 14, 21 and 28 are missing. The others are multiples of 0.25, which a double
    // holds exactly, so they can be compared with EXPECT_EQ; interview 12 gives a real 0, which
    // must stay distinct from missing.
    values[static_cast<std::size_t>(i)] = i % 7 == 0 ? kMissingValue : 0.25 * i - 3;
  }
  CVariableStore store(m_etude);
  SMessage error;
  auto partition = GeneratePartition(m_etude, store, "Groups", 3, groups, error);
  ASSERT_TRUE(partition) << error;
  auto axis = GenerateNumeric(m_etude, store, "Axis 1", values, error);
  ASSERT_TRUE(axis) << error;
  EXPECT_TRUE(partition->IsClosed());
  // Three groups then the don't-know response (-2).
  ASSERT_EQ(partition->GetNbreModalite(), 4);
  EXPECT_EQ(partition->GetModalite(2).GetCode(), 3);
  EXPECT_EQ(partition->GetModalite(3).GetCode(), -2);
  EXPECT_TRUE(axis->EstNumerique());
  const auto stored = StoredCodes();
  EXPECT_EQ(stored.size(), 2u);

  CDBReponses reader(m_etude, m_path, false);
  ASSERT_TRUE(reader.Open()) << reader.GetErrorText();
  CMatriceReponses closed;
  ASSERT_TRUE(reader.ReadClosed(*partition, closed)) << reader.GetErrorText();
  CVecteur numeric;
  ASSERT_TRUE(reader.ReadNumeric(*axis, numeric)) << reader.GetErrorText();
  for (int i = 0; i < n; ++i) {
    // The matrix holds zero-based response positions, not codes: group 1 reads as 0, group 3 as 2,
    // and group 0 as 3, the position of code -2.
    const std::int32_t g = groups[static_cast<std::size_t>(i)];
    // No group reads as the no-answer response.
    EXPECT_EQ(closed.GetAt(i, 0), g ? g - 1 : 3) << i;
    EXPECT_EQ(numeric.GetAt(i), values[static_cast<std::size_t>(i)]) << i;
  }
}

TEST_F(Generate, AFailureAtEachStepLeavesNothingBehind) {
  using S = CFailingStore::Step;
  // With a data folder in use the data file is the last step.
  const std::string folder = datafolder::GetDataFolder(m_path);
  SMessage error;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(datafolder::WriteStamp(folder, m_etude.GetInterviewCount(), error)) << error;
  const std::vector<std::int32_t> groups(static_cast<std::size_t>(m_etude.GetInterviewCount()), 1);
  const std::vector<double> values(groups.size(), 2.5);
  for (S step : {S::kFields, S::kAnswers, S::kDefinition, S::kDataFile}) {
    // All eight runs use the same database, so anything a failed run left stored would also show
    // in the runs after it.
    for (bool closed : {true, false}) {
      SCOPED_TRACE(std::to_string(step) + (closed ? " closed" : " numeric"));
      CFailingStore store(m_etude);
      store.failAt = step;
      // Cleared so that the text of an earlier run cannot satisfy the check below.
      error = {};
      auto q = closed ? GeneratePartition(m_etude, store, "G", 2, groups, error)
                      : GenerateNumeric(m_etude, store, "V", values, error);
      EXPECT_FALSE(q);
      EXPECT_EQ(Tx(error), "disk full at step " + std::to_string(step));
      // The hardest case is kDataFile: the definition has been saved by then and must be gone
      // again.
      EXPECT_TRUE(StoredCodes().empty());
      // A failure in an earlier step must end the run before the data file is tried.
      EXPECT_EQ(store.dataFileCalls, step == S::kDataFile ? 1 : 0);
    }
  }
  // The control run, with failAt left at kNone: the same name and groups now succeed, so the
  // failures above came from the injection and do not block a later attempt.
  CFailingStore store(m_etude);
  auto q = GeneratePartition(m_etude, store, "G", 2, groups, error);
  ASSERT_TRUE(q) << error;
  EXPECT_EQ(StoredCodes().size(), 1u);
  CMatriceReponses fromFile;
  // Reads the data file directly, without the database, to show that the last step really wrote
  // it.
  EXPECT_TRUE(datafolder::ReadClosedDataFile(datafolder::GetDataFileName(folder, *q), fromFile));
  EXPECT_EQ(fromFile.GetRowCount(), m_etude.GetInterviewCount());
}

TEST_F(Generate, GroupCountBelowTwoIsRefusedWithTheRangeMessage) {
  const std::string range = "Please enter an integer between 2 and 30.";
  const struct {
    int k;
    bool refused;
  } cases[] = {{-3, true}, {0, true}, {1, true}, {2, false}, {5, false}, {30, false}, {31, false}};
  // An empty text means the count is accepted: 1 gives the range message, 2 gives nothing.
  for (const auto& c : cases) EXPECT_EQ(CheckGroupCount(c.k), c.refused ? range : "") << c.k;
}
