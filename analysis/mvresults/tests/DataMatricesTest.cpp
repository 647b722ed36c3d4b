// The analyses' data matrices read from a survey against its answers.
#include <gtest/gtest.h>

#include "analysis/mvresults/DataMatrices.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Profil.h"

using namespace zizuzoz;

namespace {

// Checks the matrices built from interviews against the answers that were written into the survey.
// Set-up writes 40 interviews to a database file, keeps their answers in m_answers and loads the
// same file into m_etude, so a test can work out every expected cell from memory. One test expects
// 0/1 columns for chosen responses, the other puts a numeric question through three treatments of
// missing answers.
class DataMatrices : public test::StudyTest {
 protected:
  void SetUp() override {
    test::StudyTest::SetUp();
    test::WriteMvSurvey(m_dir.File("survey.qes"), 4, 40, 0.5, m_answers);
    // A fatal failure inside WriteMvSurvey only leaves that function, so it is checked here before
    // the file is loaded.
    if (HasFatalFailure()) return;
    m_etude.m_databasePath = m_dir.File("survey.qes");
    ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  }
  std::vector<test::SMvAnswer> m_answers;
  test::CMvEtude m_etude;
};

}  // namespace

TEST_F(DataMatrices, DisjunctiveTableOfChosenResponses) {
  CQuestionAna* s = m_etude.Find(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = m_etude.Find(test::kQuestionB);
  ASSERT_TRUE(s && b);
  CProfil active, illustrative;
  Responses chosenS, chosenB;
  // Response 1 is skipped, so active column 1 stands for response 2, and an interview that chose
  // response 1 has 0 in both active columns.
  for (int p : {0, 2}) chosenS.push_back(std::make_unique<CModaliteAna>(s->ResponseAt(p)));
  for (int p = 0; p < 4; ++p) chosenB.push_back(std::make_unique<CModaliteAna>(b->ResponseAt(p)));
  active.AddItem(s, chosenS);
  illustrative.AddItem(b, chosenB);
  // Interviews 0..29 active, 30..39 illustrative.
  std::vector<std::int32_t> a, i;
  for (int k = 0; k < 30; ++k) a.push_back(k);
  for (int k = 30; k < 40; ++k) i.push_back(k);
  SDataMatrix m;
  std::string error;
  ASSERT_TRUE(BuildDisjunctiveTable(m_etude, a, i, active, illustrative, true, 0, m, error)) << error;
  EXPECT_EQ(m.activeColumns, 2);
  EXPECT_EQ(m.illustrativeColumns, 4);
  ASSERT_EQ(m.rows.size(), 40u);
  EXPECT_EQ(m.captions[1], s->GetDisplayCaption() + ":" + s->ResponseAt(2).GetCaption());
  // A row is 6 cells wide, 2 active then 4 illustrative, so interview 30 starts at cell 180.
  for (std::size_t r = 0; r < 40; ++r) {
    const auto& x = m_answers[r];
    EXPECT_EQ(m.table[r * 6 + 0], x.single == 0 ? 1 : 0) << r;
    EXPECT_EQ(m.table[r * 6 + 1], x.single == 2 ? 1 : 0) << r;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(m.table[r * 6 + 2 + static_cast<std::size_t>(p)], x.b == p ? 1 : 0) << r;
  }
}

TEST_F(DataMatrices, NumericMatrixMissingModes) {
  CQuestionAna* n = m_etude.Find(nuvtest::SurveyIds::kNumber);
  ASSERT_TRUE(n);
  CProfil active, illustrative;
  active.AddQuestionItem(n);
  std::vector<std::int32_t> a;
  for (int k = 0; k < 40; ++k) a.push_back(k);
  double sum = 0, count = 0, missing = 0;
  for (const auto& x : m_answers)
    if (x.number > -888888) sum += x.number, count += 1;
    else missing += 1;
  // With no missing answer the three modes would give the same matrix and the cases below would
  // tell nothing apart.
  ASSERT_GT(missing, 0);
  const double mean = sum / count;
  const struct {
    std::int16_t mode;
    std::size_t rows;
  } cases[] = {{kMissingMean, 40}, {kMissingZero, 40}, {kMissingDelete, static_cast<std::size_t>(count)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SDataMatrix m;
    std::string error;
    ASSERT_TRUE(BuildNumericMatrix(m_etude, a, {}, active, illustrative, c.mode, 0, m, error)) << error;
    ASSERT_EQ(m.rows.size(), c.rows);
    EXPECT_EQ(m.active, static_cast<std::int32_t>(c.rows));
    for (std::size_t r = 0; r < m.rows.size(); ++r) {
      // Deletion closes the gaps, so row r need not be interview r; m.rows gives the interview it
      // came from.
      const double x = m_answers[static_cast<std::size_t>(m.rows[r])].number;
      const double want = x > -888888 ? x : c.mode == kMissingMean ? mean : 0;
      EXPECT_NEAR(m.values[r], want, 1e-9) << r;
    }
  }
}
