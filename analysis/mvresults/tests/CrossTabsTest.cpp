// The significant cross-tabs run on a survey database: kept pairs are the
// cross tables of their two questions, the threshold's edges, pairs without
// a degree of freedom, the refusals and the two sort orders.
#include <gtest/gtest.h>

#include "analysis/compute/Distributions.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/mvresults/IndependenceTest.h"
#include "analysis/mvresults/TrisSignificatifs.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/tables/Traitement.h"

using namespace zizuzoz;

namespace {

// Gives each test a survey of 90 interviews and three of its questions; the question pointers come
// from m_etude and are not owned here.
class CrossTabs : public test::StudyTest {
 protected:
  void SetUp() override {
    test::StudyTest::SetUp();
    test::WriteMvSurvey(m_dir.File("survey.qes"), 11, 90, 0.7, m_answers);
    // A failed write only returns from WriteMvSurvey, so SetUp must stop here itself; gtest then
    // skips the test body.
    if (HasFatalFailure()) return;
    m_etude.m_databasePath = m_dir.File("survey.qes");
    ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
    m_etude.CreateTotalModalites();
    m_s = m_etude.Find(nuvtest::SurveyIds::kSingle);
    m_b = m_etude.Find(test::kQuestionB);
    m_a = m_etude.Find(nuvtest::SurveyIds::kAfter);
    ASSERT_TRUE(m_s && m_b && m_a);
  }
  // The first `count` responses of a question as a profile item's choice.
  static Responses First(CQuestionAna& q, int count) {
    Responses r;
    for (int p = 0; p < count; ++p) r.push_back(std::make_unique<CModaliteAna>(q.ResponseAt(p)));
    return r;
  }
  // Uses a new loader for each run and expects an empty error text even from a refused run, since
  // a refusal is told by the status alone.
  ECrossTabsRun Run(CTrisSignificatifs& run, std::vector<SCrossTabResult>& results) {
    CLecteurDonnees loader(m_etude);
    std::string error;
    const ECrossTabsRun status = run.Run(loader, results, error);
    EXPECT_TRUE(error.empty()) << error;
    return status;
  }

  std::vector<test::SMvAnswer> m_answers;
  test::CMvEtude m_etude;
  CQuestionAna *m_s = nullptr, *m_b = nullptr, *m_a = nullptr;
};

}  // namespace

TEST_F(CrossTabs, KeptPairIsTheCrossTableOfItsTwoQuestions) {
  CTrisSignificatifs run(m_etude);
  // No probability can exceed 100 percent, so the pair is kept whatever answers the survey holds.
  run.m_threshold = 100;
  run.m_lines.AddItem(m_s, First(*m_s, 3));
  run.m_columns.AddItem(m_b, First(*m_b, 4));
  std::vector<SCrossTabResult> results;
  ASSERT_EQ(Run(run, results), ECrossTabsRun::kDone);
  // Merged by columns: one table of the three calculations.
  ASSERT_EQ(results.size(), 1u);
  const CTableau& table = *results[0].table;
  const CTraitement* d = table.GetDefinition();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->m_tableKind, 2);
  EXPECT_EQ(d->m_lineKind, 0);
  EXPECT_EQ(d->m_columnKind, 0);
  EXPECT_EQ(table.m_title, m_s->GetDisplayCaption() + " x " + m_b->GetDisplayCaption());
  // Three responses and the Total (last: IsTotalBefore is off).
  EXPECT_EQ(table.m_rows, 4);
  EXPECT_EQ(d->m_dims[0].lines.back()->m_code, -4);
  EXPECT_EQ(d->m_calculations.size(), 3u);
  // The probability is the independence test's on the same choice.
  CLecteurDonnees loader(m_etude);
  // Repeats the test by hand on the items' own lines. The 0, -1, -1 passed below equal the run's
  // default level, sub-population and weighting; other values could give another probability.
  Lines ls, cs;
  run.ItemLines(run.m_lines, 0, ls);
  run.ItemLines(run.m_columns, 0, cs);
  SIndependenceTest t;
  std::string error;
  ASSERT_TRUE(RunIndependenceTest(loader, *m_s, ls, *m_b, cs, 0, -1, -1, t, error));
  EXPECT_NEAR(results[0].probability, ChiSquareUpperTail(t.chiSquare, t.degrees) * 100, 1e-9);
  // Three responses against four: (3 - 1) x (4 - 1) = 6.
  EXPECT_EQ(t.degrees, 6);
}

TEST_F(CrossTabs, ThresholdEdgesSelfCrossAndPairsWithoutDegrees) {
  struct Case {
    const char* name;
    std::int32_t threshold;
    bool selfListed, sbListed;
  };
  CLecteurDonnees loader(m_etude);
  Lines ls, cs;
  // The probe is never run; it only supplies the lines from which the expected probabilities are
  // computed.
  CTrisSignificatifs probe(m_etude);
  probe.m_lines.AddItem(m_s, First(*m_s, 3));
  probe.m_columns.AddItem(m_b, First(*m_b, 4));
  probe.ItemLines(probe.m_lines, 0, ls);
  probe.ItemLines(probe.m_columns, 0, cs);
  SIndependenceTest sb, self;
  std::string error;
  ASSERT_TRUE(RunIndependenceTest(loader, *m_s, ls, *m_b, cs, 0, -1, -1, sb, error));
  ASSERT_TRUE(RunIndependenceTest(loader, *m_s, ls, *m_s, ls, 0, -1, -1, self, error));
  const double pSb = (1 - sb.distribution) * 100, pSelf = (1 - self.distribution) * 100;
  // The self cross must be practically 0 and S x B above it, or the low thresholds below would not
  // tell the two pairs apart.
  ASSERT_LT(pSelf, 1e-6);
  ASSERT_GT(pSb, pSelf);
  // The expected lists follow the computed probabilities instead of fixed outcomes: at threshold
  // 3, S x B is expected if pSb is 2.5 and not if it is 3.5.
  const Case cases[] = {
      {"everything at 100", 100, true, true},
      {"a few percent keeps the self cross", 3, true, pSb <= 3},
      {"0 keeps only a probability of exactly 0", 0, pSelf == 0, pSb == 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTrisSignificatifs run(m_etude);
    run.m_threshold = c.threshold;
    // Two lines by two columns make four pairs. Both pairs of A have 1 - 1 = 0 as a factor of
    // their degrees, so at most S x S and S x B can be listed.
    run.m_lines.AddItem(m_s, First(*m_s, 3));
    // One chosen response of A: no degree of freedom, never listed, even at 100.
    run.m_lines.AddItem(m_a, First(*m_a, 1));
    run.m_columns.AddItem(m_s, First(*m_s, 3));
    run.m_columns.AddItem(m_b, First(*m_b, 4));
    std::vector<SCrossTabResult> results;
    ASSERT_EQ(Run(run, results), ECrossTabsRun::kDone);
    bool self = false, sbFound = false;
    for (const auto& r : results) {
      EXPECT_LE(r.probability, c.threshold);
      EXPECT_EQ(r.table->GetDefinition()->m_dims[0].question == m_a, false) << r.table->m_title;
      // The line question is S in the kept pairs, so the column question alone tells which pair it
      // is.
      self |= r.table->GetDefinition()->m_dims[1].question == m_s;
      sbFound |= r.table->GetDefinition()->m_dims[1].question == m_b;
    }
    EXPECT_EQ(self, c.selfListed);
    EXPECT_EQ(sbFound, c.sbListed);
    // Listed by probability, ascending.
    for (std::size_t i = 1; i < results.size(); ++i) EXPECT_LE(results[i - 1].probability, results[i].probability);
  }
}

// The refusals follow the order in which the run reports them, threshold, lines, columns, so each
// step removes one cause to reach the next.
TEST_F(CrossTabs, RefusalsAndSortOrders) {
  std::vector<SCrossTabResult> results;
  CTrisSignificatifs run(m_etude);
  for (std::int32_t bad : {-1, 101}) {
    run.m_threshold = bad;
    EXPECT_EQ(Run(run, results), ECrossTabsRun::kThresholdOutOfRange);
  }
  run.m_threshold = 100;
  EXPECT_EQ(Run(run, results), ECrossTabsRun::kNoLines);
  run.m_lines.AddItem(m_b, First(*m_b, 4));
  EXPECT_EQ(Run(run, results), ECrossTabsRun::kNoColumns);
  EXPECT_TRUE(results.empty());
  // B was added before S, so results left in item order would start with B x S; finding S first
  // below shows that the run sorted them.
  run.m_lines.AddItem(m_s, First(*m_s, 3));
  run.m_columns.AddItem(m_s, First(*m_s, 3));
  ASSERT_EQ(Run(run, results), ECrossTabsRun::kDone);
  ASSERT_EQ(results.size(), 2u);
  // The self cross comes first by probability; "B x S" first by title.
  EXPECT_EQ(results[0].table->GetDefinition()->m_dims[0].question, m_s);
  SortByTitle(results);
  EXPECT_EQ(results[0].table->GetDefinition()->m_dims[0].question, m_b);
  // Sorting back from the title order shows that the probability, not the earlier position,
  // decides.
  SortByProbability(results);
  EXPECT_EQ(results[0].table->GetDefinition()->m_dims[0].question, m_s);
}
