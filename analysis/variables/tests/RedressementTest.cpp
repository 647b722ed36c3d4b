// Weightings on a study in memory: the weights against a plain proportional
// fitting run outside, the bounds, non-convergence and the report.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/study/Caches.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/StudyFixture.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/variables/Redressement.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace zizuzoz {
namespace {

using namespace nuv;

// Stands for an interview with no answer to the question. Real answers are 0-based response
// positions, so tests that tally by response skip it with c >= 0.
constexpr std::int16_t E = -5;
const int kResponses[] = {2, 6, 10, 5};  // Q1 .. Q4

// A margin of the tree: question q (0-based) with targets, within the
// population of response `popr` of question `popq` (-1: at the root).
struct Margin {
  // An inner margin also needs a root margin on question popq. Store hangs it under that split,
  // and OracleInput takes the population's size from that margin's targets. Nesting goes one level
  // deep.
  int q;
  int popq;
  int popr;
  // Relative sizes, one per response from the first. They need not add up to 100, since only
  // target / sum counts: {1, 2, 3, 4, 0} asks for 10, 20, 30, 40 and 0 percent.
  std::vector<double> targets;
};

// Fixture with four closed questions, Q1 to Q4, and a numeric W. Build fills the study and keeps a
// second copy of the answers in m_codes. Store turns a list of margins into a weighting of the
// study, and Compute runs it. OracleInput writes the same margins with m_codes as plain text, so
// an outside program can solve the same problem without the study classes.
class WeightingStudy : public test::StudyTest {
 protected:
  void SetUp() override {
    test::StudyTest::SetUp();
    RegisterStudyStrings();
    // Messages and reports are compared word for word, so the language has to be fixed before each
    // test. It is set for the whole program, not for one study, and a test that changes it would
    // otherwise affect the next one.
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }
  // n interviews with random answers to Q1 .. Q4 (a share `missing` of each
  // left empty) and W, a positive starting weight or 0.
  void Build(int n, unsigned seed, double missing) {
    // Elements get keys 1 to 4 for Q1 to Q4 and 5 for W. The tree texts in the parsing test refer
    // to questions by these keys.
    CQuestionnaire& q = m_study.questionnaire;
    AddLanguages(q);
    for (int k = 0; k < 4; ++k) {
      CQuestion* question =
          test::AddElement(q, k + 1, kElementQuestion, kTypeClosed, 1, "Q" + std::to_string(k + 1));
      // Responses are numbered from 1 here, while the answers stored below are positions from 0:
      // answer 0 of Q1 is response "R1".
      for (int r = 0; r < kResponses[k]; ++r)
        test::AddResponse(*question, r + 1, "R" + std::to_string(r + 1));
    }
    test::AddElement(q, 5, kElementQuestion, kTypeNumeric, 1, "W");
    // All draws come from this one generator, in a fixed order, so a seed gives the same study on
    // each run. Adding or moving a draw changes every value after it.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    m_codes.assign(static_cast<std::size_t>(n), {});
    CVecteur w(n);
    for (int k = 0; k < 4; ++k) {
      CMatriceReponses answers(1);
      answers.SetRowCount(n);
      for (int i = 0; i < n; ++i) {
        // With missing at 0 the comparison cannot hold, because the draw is at least 0, so every
        // interview answers. The second draw happens only for an interview that does answer.
        std::int16_t c =
            unit(random) < missing ? E : static_cast<std::int16_t>(random() % kResponses[k]);
        answers.SetAt(i, 0, c);
        // The outside fittings read this copy, not the study's matrix. A test that replaces
        // closedAnswers after Build leaves the copy as it was, so it can no longer use
        // OracleInput.
        m_codes[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = c;
      }
      m_study.closedAnswers["Q" + std::to_string(k + 1)] = answers;
    }
    // About one interview in twenty starts at 0, the others between 0.5 and 2.5. Proportional
    // fitting only multiplies, so a weight that starts at 0 must end at exactly 0.
    for (int i = 0; i < n; ++i) w.SetAt(i, unit(random) < 0.05 ? 0 : 0.5 + 2 * unit(random));
    m_study.numericAnswers["W"] = w;
    for (int i = 0; i < n; ++i) m_study.levelKeys[0].push_back({i + 1});
    ASSERT_TRUE(m_study.Load());
    m_study.m_weightingsLoaded = true;
    m_study.m_accuracy = 20;
    m_study.m_iterationsPerQuestion = 1000;
    // OracleInput passes no bounds, so these must not affect the fit. The largest total in
    // FitCases is 250000, so no final weight can come near the maximum of 1e6.
    m_study.m_minWeight = 0;
    m_study.m_maxWeight = 1e6;
  }
  CQuestionAna* Q(const std::string& name) {
    for (int i = 0; i < m_study.GetQuestionCount(); ++i)
      if (m_study.GetQuestionAt(i)->GetShortcut() == name) return m_study.GetQuestionAt(i);
    // The failure is recorded but does not stop the test, and several callers use the returned
    // pointer at once. Ask only for names that Build has created.
    ADD_FAILURE() << name;
    return nullptr;
  }
  // A question node whose children are the populations of its responses
  // (mode 0) or none (mode 2).
  CNoeudRedressement Node(int q, std::int16_t mode, std::vector<double> targets) {
    CNoeudRedressement node;
    node.m_question = Q("Q" + std::to_string(q + 1));
    node.m_kind = mode;
    node.m_targets = std::move(targets);
    // One empty population per response, in response order, so Store can index the children
    // directly by popr. They carry no question of their own and serve only to hold further nodes.
    if (mode == 0) node.m_children.resize(static_cast<std::size_t>(kResponses[q]));
    return node;
  }
  // Stores the weighting of the margins (those within a population hang under
  // a split of their question at the root) and returns its code.
  std::int32_t Store(const std::vector<Margin>& margins, bool initial, double total,
                     const std::string& name = "W1") {
    CRedressement r;
    // The code is the same on each call, so a test that stores twice in one study relies on the
    // second definition taking the place of the first.
    r.m_code = 7;
    r.m_name = name;
    r.m_total = total;
    // Root margins go in first, so that the splits exist when the second loop looks for them. The
    // margins may therefore be listed in any order.
    for (const Margin& m : margins) {
      if (m.popq >= 0) continue;
      bool split = false;
      // A root question becomes a split (mode 0) as soon as one margin names it as its population;
      // otherwise it is a plain target node (mode 2) without children. Root margins have popq -1,
      // which matches no question.
      for (const Margin& inner : margins) split = split || inner.popq == m.q;
      r.m_root.m_children.push_back(Node(m.q, split ? 0 : 2, m.targets));
    }
    for (const Margin& m : margins) {
      if (m.popq < 0) continue;
      // Only root nodes are searched. An inner margin whose question has no root margin finds no
      // place and is left out of the weighting.
      for (CNoeudRedressement& split : r.m_root.m_children)
        if (split.m_question == Q("Q" + std::to_string(m.popq + 1)))
          split.m_children[static_cast<std::size_t>(m.popr)].m_children.push_back(
              Node(m.q, 2, m.targets));
    }
    std::int32_t code = 0, regrouping = 0;
    std::string keys;
    // The definition opens with the starting-weight question, closed by "~", and the tree follows.
    // Without starting weights the three fields stay at their defaults and the header reads
    // "0@@0~".
    if (initial) CEtude::EncodeQuestionKeys(Q("W"), code, keys, regrouping);
    r.m_definition = std::to_string(code) + "@" + keys + "@" + std::to_string(regrouping) + "~";
    r.m_root.ToText(m_study, 0, r.m_definition);
    m_study.StoreWeighting(r);
    return r.m_code;
  }
  // The constraints as the outside fittings read them.
  std::string OracleInput(const std::vector<Margin>& margins, bool initial, double total) {
    const std::size_t n = m_codes.size();
    std::vector<double> w0(n, 1);
    if (initial) {
      const CVecteur& w = m_study.numericAnswers["W"];
      for (std::size_t i = 0; i < n; ++i) w0[i] = w.GetAt(static_cast<std::int32_t>(i));
    }
    double S = 0;
    for (double v : w0) S += v;
    // A total of 0 means none was given: the weights then keep the sum of the starting weights, or
    // add up to the number of interviews when there are none. In the latter case w0 is all ones
    // and S equals n.
    const double T = total != 0 ? total : initial ? S : static_cast<double>(n);
    std::ostringstream in;
    // Seventeen significant digits let a double survive the trip through text unchanged. With
    // fewer, rounding of the input could eat into the 1e-9 tolerance of the comparisons.
    in.precision(17);
    in << n << " " << T << " 4 " << margins.size() << "\n";
    for (std::size_t i = 0; i < n; ++i) {
      for (std::int16_t c : m_codes[i]) in << c << " ";
      in << w0[i] * T / S << "\n";
    }
    // Turns a target into its part of the margin's sum, so the outside programs get counts and
    // need not know the scale of the targets.
    auto share = [](const std::vector<double>& t, std::size_t j) {
      double sum = 0;
      for (double v : t) sum += v;
      return t[j] / sum;
    };
    for (const Margin& m : margins) {
      // An inner margin is fitted to its population's share of the total. In the fourth case Q2
      // applies within the second response of Q1, which holds 250000 * 53 / 100 = 132500, so its
      // first target is 132500 * 10 / 100 = 13250.
      double population = T;
      for (const Margin& outer : margins)
        if (m.popq >= 0 && outer.popq < 0 && outer.q == m.popq)
          population = T * share(outer.targets, static_cast<std::size_t>(m.popr));
      in << m.q << " " << m.popq << " " << m.popr << " " << m.targets.size();
      for (std::size_t j = 0; j < m.targets.size(); ++j)
        in << " " << population * share(m.targets, j);
      in << "\n";
    }
    for (int r : kResponses) in << r << " ";  // read by R alone
    in << "\n";
    return in.str();
  }
  // The weights of the plain fitting in Python over the same constraints.
  std::vector<double> Oracle(const std::vector<Margin>& margins, bool initial, double total) {
    const std::string input = m_dir.File("oracle-in.txt"), output = m_dir.File("oracle-out.txt");
    EXPECT_TRUE(platform::files::WriteFileAtomic(input, OracleInput(margins, initial, total)));
    const std::string command =
        "python3 '" + nuvtest::TestDir() + "weighting_oracle.py' < '" + input + "' > '" + output + "'";
    // A failed run does not end the test here. The output is then short or empty, and the caller's
    // size check stops it before any weights are compared.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream read(output);
    std::vector<double> weights;
    for (double v; read >> v;) weights.push_back(v);
    return weights;
  }
  // A true result does not mean the fit converged: non-convergence also returns true, with
  // weights, and shows only in the message. Callers that care must look at the message too.
  std::vector<double> Compute(std::int32_t code, SMessage& message, bool expectTrue = true) {
    CVecteur out;
    EXPECT_EQ(ComputeWeights(code, 0, out, m_study, message), expectTrue) << message;
    std::vector<double> w;
    for (std::int32_t i = 0; i < out.GetSize(); ++i) w.push_back(out.GetAt(i));
    return w;
  }

  std::vector<std::array<std::int16_t, 4>> m_codes;
};

struct FitCase {
  const char* what;
  int n;
  // Also forms the name of the test instance, so no two cases may share a seed.
  unsigned seed;
  double missing;
  bool initial;
  double total;
  std::vector<Margin> margins;
};

const std::vector<FitCase>& FitCases() {
  static const std::vector<FitCase> cases = {
      {"two margins",
       3000,
       1,
       0,
       false,
       0,
       {{0, -1, 0, {48, 52}}, {1, -1, 0, {10, 20, 30, 15, 15, 10}}}},
      {"a target within a population, starting weights",
       3000,
       2,
       0,
       true,
       0,
       {{0, -1, 0, {40, 60}},
        {1, 0, 0, {5, 10, 20, 30, 25, 10}},
        {2, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {3, -1, 0, {30, 20, 20, 20, 10}}}},
      {"four margins, a stored total, a target 0, missing answers",
       3000,
       3,
       0.05,
       false,
       12345,
       {{0, -1, 0, {55, 45}},
        {1, -1, 0, {3, 1, 4, 1, 5, 9}},
        {2, -1, 0, {2, 7, 1, 8, 0, 8, 1, 8, 2, 8}},
        {3, -1, 0, {12.5, 20, 30, 17.5, 20}}}},
      {"100,000 interviews, nested, starting weights, a total, a target 0",
       100000,
       4,
       0.02,
       true,
       250000,
       {{0, -1, 0, {47, 53}},
        {1, 0, 1, {10, 0, 30, 20, 25, 15}},
        {2, -1, 0, {5, 5, 10, 10, 15, 15, 10, 10, 10, 10}},
        {3, -1, 0, {20, 20, 20, 20, 20}}}},
  };
  return cases;
}

class WeightingFit : public WeightingStudy, public testing::WithParamInterface<FitCase> {};

TEST_P(WeightingFit, AgreesWithProportionalFitting) {
  const FitCase& c = GetParam();
  m_study.m_databasePath = m_dir.File("survey.qes");
  Build(c.n, c.seed, c.missing);
  SMessage message;
  const std::vector<double> w = Compute(Store(c.margins, c.initial, c.total), message);
  const std::vector<double> o = Oracle(c.margins, c.initial, c.total);
  ASSERT_EQ(w.size(), o.size());
  // Checked apart from the result of Compute, which is true even when the iterations run out.
  EXPECT_EQ(Tx(message).find("does not converge"), std::string::npos) << message;
  std::size_t wrong = 0;
  // Where the outside weight is 0, the study's must be exactly 0, as a relative tolerance means
  // nothing there. Elsewhere the two may differ by one part in 1e9.
  for (std::size_t i = 0; i < w.size(); ++i)
    if (o[i] == 0 ? w[i] != 0 : std::fabs(w[i] - o[i]) > 1e-9 * o[i]) {
      // Prints the first three differences and only counts the rest, so a broken fit over 100,000
      // interviews does not flood the log.
      if (wrong++ < 3) ADD_FAILURE() << "interview " << i << ": " << w[i] << " against " << o[i];
    }
  EXPECT_EQ(wrong, 0u);
}

// The same weights from R's survey::rake, and the weighted flat count of Q2
// and cross-tab of Q1 by Q3 the table engine computes on the weighting
// against R's tables of the raked design.
TEST_P(WeightingFit, AgreesWithRakeOfRSurveyAndItsWeightedTables) {
  // Starting R and loading the package is slow, so it is tried once and the answer kept for all
  // cases. The path stays empty when Rscript is not found or the package does not load.
  static const std::string rscript = [] {
    const std::string r = nuvtest::FindRscript();
    return !r.empty() && std::system((r + " -e 'library(survey)' >/dev/null 2>&1").c_str()) == 0
               ? r
               : "";
  }();
  NUV_REQUIRE_ORACLE(rscript, "R's survey package (Rscript)");
  const FitCase& c = GetParam();
  m_study.m_databasePath = m_dir.File("survey.qes");
  Build(c.n, c.seed, c.missing);
  // Needed here because the table engine gets its weights through the study's caches. Tests that
  // only call ComputeWeights do without it.
  m_study.CreateCaches();
  const std::int32_t code = Store(c.margins, c.initial, c.total);
  SMessage message;
  const std::vector<double> w = Compute(code, message);
  std::ifstream script(nuvtest::TestDir() + "weighting_rake.R");
  const std::string text((std::istreambuf_iterator<char>(script)), {});
  std::vector<double> r;
  std::string error;
  ASSERT_TRUE(
      nuvtest::RunOracle(rscript, text, OracleInput(c.margins, c.initial, c.total), r, error))
      << error;
  const std::size_t n = w.size();
  const std::size_t flat = static_cast<std::size_t>(kResponses[1]),
                    cross = static_cast<std::size_t>(kResponses[0] * kResponses[2]);
  // R returns one flat list: the n weights, the 6 counts of Q2, then the 2 x 10 cells of Q1 by Q3,
  // row by row. For 3000 interviews that is 3026 numbers.
  ASSERT_EQ(r.size(), n + flat + cross);
  auto close = [](double a, double b) {
    return b == 0 ? a == 0 : std::fabs(a - b) <= 1e-9 * std::fabs(b);
  };
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (!close(w[i], r[i]) && wrong++ < 3)
      ADD_FAILURE() << "interview " << i << ": " << w[i] << " against R's " << r[i];
  EXPECT_EQ(wrong, 0u);

  // The tables, through the engine.
  auto define = [&](int line, int column) {
    auto d = std::make_unique<CTraitement>(&m_study);
    d->m_lineKind = 0;
    d->m_columnKind = column >= 0 ? 0 : 4;
    d->m_tableKind = column >= 0 ? 2 : 1;
    d->m_weightingId = code;
    for (int dim : {0, 1}) {
      const int q = dim == 0 ? line : column;
      if (q < 0) continue;
      d->m_dims[dim].question = Q("Q" + std::to_string(q + 1));
      for (const auto& response : d->m_dims[dim].question->GetModalites()) {
        auto l = std::make_unique<CLigne>(response->GetShortCaption(1036));
        l->m_code = response->GetCode();
        d->m_dims[dim].lines.push_back(std::move(l));
      }
    }
    d->m_calculations.push_back(std::make_unique<CCalcul>("n", 0, true));
    d->m_mergeOptions.m_mergeType = 0;
    return d;
  };
  CMoteurTraitement engine(m_study);
  // The order of the two runs matters: the results are read back as tables[0] for the flat count
  // and tables[1] for the cross-tab.
  ASSERT_EQ(engine.Run(define(1, -1)), 1);
  ASSERT_EQ(engine.Run(define(0, 2)), 1);
  std::vector<std::unique_ptr<CTableau>> tables = engine.TakeResults();
  ASSERT_EQ(tables.size(), 2u);
  for (std::size_t j = 0; j < flat; ++j)
    EXPECT_TRUE(close(tables[0]->GetValue(static_cast<int>(j), 0), r[n + j]))
        << "Q2 response " << j << ": " << tables[0]->GetValue(static_cast<int>(j), 0)
        << " against R's " << r[n + j];
  for (int a = 0; a < kResponses[0]; ++a)
    for (int b = 0; b < kResponses[2]; ++b) {
      // For Q1 response 1 and Q3 response 4 with 3000 interviews, the index is 3000 + 6 + 1 * 10 +
      // 4 = 3020.
      const double want = r[n + flat + static_cast<std::size_t>(a * kResponses[2] + b)];
      EXPECT_TRUE(close(tables[1]->GetValue(a, b), want))
          << "Q1 " << a << " by Q3 " << b << ": " << tables[1]->GetValue(a, b) << " against R's "
          << want;
    }
}

// Test names may hold only letters, digits and underscores, which the case descriptions do not
// respect; hence the seed.
INSTANTIATE_TEST_SUITE_P(Surveys, WeightingFit, testing::ValuesIn(FitCases()),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

TEST_F(WeightingStudy, AdjustKeepsBoundsAndTotal) {
  m_study.m_databasePath = m_dir.File("survey.qes");
  // Only there so that Node can find Q1. The answers come from each case's own codes, which may be
  // fewer than four.
  Build(4, 9, 0);
  struct Case {
    const char* what;
    std::vector<std::int16_t> codes;
    std::vector<double> targets;
    double total, minimum, maximum;
    std::vector<double> weights;
  };
  // In the second case 90% of 4 over two interviews is 1.8 each, cut to 1.5; the 0.6 removed
  // raises the other two from 0.2 to 0.5, and the sum stays 4. In the fifth every weight is
  // clamped, to 1.2, 1.2 and 0.5, which makes 2.9. Scaling by 3 / 2.9 gives about 1.241, above the
  // maximum: the total takes precedence over the bounds.
  const Case cases[] = {
      {"inside the bounds", {0, 0, 1, 1}, {75, 25}, 4, 0, 100, {1.5, 1.5, 0.5, 0.5}},
      {"above the maximum: the excess goes to the others",
       {0, 0, 1, 1},
       {90, 10},
       4,
       0,
       1.5,
       {1.5, 1.5, 0.5, 0.5}},
      {"below the minimum: the shortfall is taken from the others",
       {0, 0, 1, 1},
       {90, 10},
       4,
       0.4,
       100,
       {1.6, 1.6, 0.4, 0.4}},
      {"every weight clamped", {0, 1}, {90, 10}, 2, 0.5, 1.5, {1.5, 0.5}},
      {"every weight clamped, then rescaled",
       {0, 0, 1},
       {99, 1},
       3,
       0.5,
       1.2,
       {3.6 / 2.9, 3.6 / 2.9, 1.5 / 2.9}},
      {"no answer: weight 0", {0, E, 1, 1}, {50, 50}, 4, 0, 100, {2, 0, 1, 1}},
      {"a target 0", {0, 0, 1, 1}, {100, 0}, 4, 0, 100, {2, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    CNoeudRedressement node = Node(0, 2, c.targets);
    node.m_codes = c.codes;
    // With a share of 1 the node covers the whole total, as a margin at the root does.
    node.m_targetTotal = c.total;
    node.m_share = 1;
    std::vector<double> w(c.codes.size(), 1);
    Adjust(node, w, c.minimum, c.maximum);
    ASSERT_EQ(w.size(), c.weights.size());
    for (std::size_t i = 0; i < w.size(); ++i)
      EXPECT_NEAR(w[i], c.weights[i], 1e-12) << c.what << ", weight " << i;
  }
}

TEST_F(WeightingStudy, ReportsAndCountsInterviewsWithoutAnswer) {
  m_study.m_databasePath = m_dir.File("survey.qes");
  m_study.m_weightingReport = true;
  Build(4, 9, 0);
  CMatriceReponses q1(1);
  q1.SetRowCount(4);
  // Replaces the random answers to Q1. Targets of 50/50 on a total of 4 give 2 to each response: 1
  // + 1 for the first, 2 for the single interview of the second, and 0 for the one without answer.
  const std::int16_t codes[] = {0, 0, 1, E};
  for (int i = 0; i < 4; ++i) q1.SetAt(i, 0, codes[i]);
  m_study.closedAnswers["Q1"] = q1;
  // The report and the message in the language the program runs in.
  struct Case {
    int language;
    const char* message;
    const char* report;
  };
  // The deviation agrees with a mean of share differences: the three interviews that answered
  // stand at 2/3 and 1/3 against 1/2 and 1/2, and (1/6 + 1/6 + 0) / 3 = 0.111...
  const Case cases[] = {
      {platform::strings::kLangEnglish, "Interviews without answer to 'Q1', given weight 0: 1",
       "Min weight = 0\r\nMax weight = 1000000\r\nMax number of iteration=1000\r\nPrecision = 10e-20\r\n"
       "Iteration\tQuestion\tDeviation\r\n1\tQ1\t0.1111111111111111\r\nWeigthing successful\r\n"
       "R1\t50\t50\r\nR2\t50\t50\r\nNot asked\t0\t0\r\nInterviews without answer to 'Q1', given "
       "weight 0: 1\r\n"},
      {platform::strings::kLangFrench, "Interviews sans réponse à 'Q1', mis à un poids de 0 : 1",
       "Poids minimum = 0\r\nPoids maximum = 1000000\r\nNombre maximum d'itérations = 1000\r\n"
       "Précision = 10e-20\r\n"
       "Itération\tQuestion\tÉcart\r\n1\tQ1\t0.1111111111111111\r\nRedressement réussi\r\n"
       "R1\t50\t50\r\nR2\t50\t50\r\nNot asked\t0\t0\r\nInterviews sans réponse à 'Q1', mis à un "
       "poids de 0 : 1\r\n"},
  };
  std::int32_t code = 0;
  for (const Case& c : cases) {
    platform::strings::SetLanguage(c.language);
    // The deviation is over the three responses, "Not asked" among them.
    SMessage message;
    // Stored on the first pass only; the second computes the same weighting again in the other
    // language. The name holds slashes, dots and a control character to show how it turns into a
    // file name.
    const std::vector<double> w = Compute(
        code ? code : (code = Store({{0, -1, 0, {50, 50}}}, false, 0, "a/../b\x01")), message);
    EXPECT_EQ(w, (std::vector<double>{1, 1, 2, 0}));
    EXPECT_EQ(Tx(message), c.message);
    std::string report;
    // The folder takes its name from the database path, survey.qes giving survey.dat. Both passes
    // write the same file, and the exact comparison shows that the second replaces the first.
    ASSERT_TRUE(platform::files::ReadFile(m_dir.File("survey.dat/Report of a____b_.txt"), report));
    EXPECT_EQ(report, c.report);
  }
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

TEST_F(WeightingStudy, TargetsThatCannotBeMetEndInTheNonConvergenceMessage) {
  m_study.m_databasePath = m_dir.File("survey.qes");
  m_study.m_weightingReport = true;
  Build(300, 5, 0);
  // Must come after Build, which sets this limit to 1000.
  m_study.m_iterationsPerQuestion = 3;
  SMessage message;
  // Two margins on Q1 that ask for different shares.
  const std::vector<double> w =
      Compute(Store({{0, -1, 0, {50, 50}}, {0, -1, 0, {70, 30}}}, false, 0), message);
  ASSERT_EQ(w.size(), 300u);
  EXPECT_EQ(Tx(message), "The weighting does not converge probably because of targets for question '" +
                         Q("Q1")->GetDisplayCaption() + "'");
  std::string report;
  ASSERT_TRUE(platform::files::ReadFile(m_dir.File("survey.dat/Report of W1.txt"), report));
  EXPECT_EQ(report.find("Weigthing successful"), std::string::npos);
  EXPECT_NE(report.find("\r\n7\tQ1\t"), std::string::npos) << report;
  EXPECT_EQ(report.find("\r\n8\tQ1\t"), std::string::npos) << report;
  // The response table still follows the message, so a user can see how far the weights are from
  // the targets.
  EXPECT_NE(report.find(Tx(message) + "\r\nR1\t50\t"), std::string::npos) << report;
}

TEST_F(WeightingStudy, FailuresAndTheEmptyTree) {
  m_study.m_databasePath = m_dir.File("survey.qes");
  Build(10, 6, 0);
  SMessage message = LayerText("kept");
  CVecteur out;
  // An unknown code returns false and leaves the caller's message as it was.
  EXPECT_FALSE(ComputeWeights(99, 0, out, m_study, message));
  EXPECT_EQ(Tx(message), "kept");
  // No question: every weight is the total over the interviews.
  EXPECT_EQ(Compute(Store({}, false, 250), message), std::vector<double>(10, 25));
  // Starting weights that are all 0 cannot be scaled.
  m_study.numericAnswers["W"] = CVecteur(10);
  m_study.numericAnswers["W"].Fill(0);
  // Cleared because the message set at the start of the test could still be there and would hide
  // what this call does.
  message = {};
  Compute(Store({{0, -1, 0, {1, 1}}}, true, 0), message, false);
  EXPECT_TRUE(message.Empty()) << message;
}

TEST_F(WeightingStudy, TablesObtainTheWeightsThroughTheDataReader) {
  m_study.m_databasePath = m_dir.File("survey.qes");
  Build(500, 8, 0.1);
  m_study.CreateCaches();
  const std::vector<Margin> margins = {{0, -1, 0, {30, 70}}, {3, -1, 0, {1, 2, 3, 4, 0}}};
  const std::int32_t code = Store(margins, false, 1000);
  SMessage message;
  const std::vector<double> direct = Compute(code, message);
  CLecteurDonnees reader(m_study);
  CVecteurPoids* weights = nullptr;
  SMessage failure;
  ASSERT_TRUE(reader.GetWeights(0, -1, code, weights, failure)) << failure;
  ASSERT_EQ(weights->GetSize(), 500);
  // The weighted count of each response is its share of the total.
  std::vector<double> q4(5, 0);
  for (std::int32_t i = 0; i < 500; ++i) {
    EXPECT_DOUBLE_EQ(weights->GetAt(i), direct[static_cast<std::size_t>(i)]);
    const std::int16_t c = m_codes[static_cast<std::size_t>(i)][3];
    if (c >= 0) q4[static_cast<std::size_t>(c)] += weights->GetAt(i);
  }
  // The targets add up to 10 and the total is 1000, so each unit is worth 100: the third response
  // must weigh 300. Interviews without an answer to Q4 take no part of the total.
  for (std::size_t j = 0; j < 5; ++j)
    EXPECT_NEAR(q4[j], 100 * margins[1].targets[j], 1e-9 * 1000) << j;
  // Hands back the weights obtained from the reader, under the same arguments they were requested
  // with. They must not be read after this.
  m_study.m_weightCache->Release(0, -1, code, weights);
}

TEST_F(WeightingStudy, TreeTextReadsBackAndHostileTextsAreDropped) {
  m_study.m_databasePath = m_dir.File("survey.qes");
  Build(3, 1, 0);
  CNoeudRedressement tree;
  tree.m_children.push_back(Node(0, 0, {48, 52}));
  tree.m_children[0].m_children[0].m_children.push_back(Node(1, 2, {12.345678, 0, 1, 2, 3, 4}));
  std::string text;
  tree.ToText(m_study, 0, text);
  // Each record ends with "#" and holds the question's keys, its depth, its mode and its targets.
  // The records "0@@0|2|0|" are the two populations of Q1; the Q2 node at depth 3 belongs to the
  // first because it comes right after it.
  EXPECT_EQ(text, "0@@0|0|0|#1@@0|1|0|48@52@#0@@0|2|0|#2@@0|3|2|12.3457@0@1@2@3@4@#0@@0|2|0|#");
  CNoeudRedressement read;
  read.ParseTree(m_study, text);
  ASSERT_EQ(read.m_children.size(), 1u);
  ASSERT_EQ(read.m_children[0].m_children.size(), 2u);
  ASSERT_EQ(read.m_children[0].m_children[0].m_children.size(), 1u);
  // Targets are written with six significant digits, so 12.345678 comes back as 12.3457.
  EXPECT_EQ(read.m_children[0].m_children[0].m_children[0].m_targets,
            (std::vector<double>{12.3457, 0, 1, 2, 3, 4}));
  struct Case {
    std::string text;
    std::size_t children;
  };
  // A rejected record is dropped without an error, so the number of children is the only sign of
  // it. For odd numbers such as nan or 12,5 the test checks that the node is kept, not which value
  // it gets.
  const Case cases[] = {
      {"", 0},
      {"#", 0},
      {"x#1@@0|1|2|12,5@87,5@#", 1},
      {"x#1@@0|2|2|1@#", 0},                  // deeper than its parent
      {"x#1@@0|0|2|1@#1@@0|-3|2|#", 0},       // depths out of range
      {"x#99@@0|1|2|1@#", 0},                 // unknown question
      {"x#5@@0|1|2|1@#", 0},                  // not closed
      {"x#1@@0|1|2|1@2@3@4@5@6@7@8@9@#", 1},  // more targets than responses
      {"x#1@@0|1|2|nan@inf@-1e400@#", 1},
      {"x#1@@0|99999999999999999999|2|#|||#@@@|1|1|#", 0},
  };
  for (const Case& c : cases) {
    CNoeudRedressement node;
    node.ParseTree(m_study, c.text);
    EXPECT_EQ(node.m_children.size(), c.children) << c.text;
    for (const CNoeudRedressement& child : node.m_children)
      EXPECT_LE(child.m_targets.size(),
                static_cast<std::size_t>(child.m_question->GetNbreModalite()))
          << c.text;
  }
}

TEST(WeightingFileName, NeverLeavesTheFolder) {
  // Slashes, backslashes and control characters each become "_", and so do both dots of a pair, so
  // no ".." remains. A single dot stays: "..." loses its first two and ends as "__.".
  const std::pair<std::string, std::string> cases[] = {{"Census 2026", "Census 2026"},
                                                       {"../up", "___up"},
                                                       {"a\\b/c", "a_b_c"},
                                                       {"x\ny\t", "x_y_"},
                                                       {"...", "__."}};
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFileName(name), safe) << name;
}

}  // namespace
}  // namespace zizuzoz
