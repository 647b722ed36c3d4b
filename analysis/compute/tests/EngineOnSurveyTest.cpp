// The engine on a survey database written by the interview store and opened
// as a study through the data access: the tables against direct counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <tuple>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/data/DBSources.h"
#include "analysis/data/DataFolder.h"
#include "analysis/data/Inversion.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/StudyFixture.h"
#include "analysis/tables/CalculEvolue.h"
#include "analysis/variables/Recodages.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"

using namespace zizuzoz;

namespace {

// A study that reads its structure and its answers from the survey file at m_databasePath, so
// tests go through the real data access.
class CSurveyEtude : public test::CTestEtude {
 public:
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override {
    // The source gets the address of the recode list, not a copy, so the study must outlive the
    // source.
    return std::make_unique<CDBQuestionnaire>(this, m_databasePath, &storedRecodes);
  }
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool useDataFiles) override {
    // The data folder is used only when the caller asks for it and the test has switched it on; by
    // default the tables of the file are read even if the caller passes true.
    return std::make_unique<CDBReponses>(*this, m_databasePath, useDataFiles && useFolder);
  }
  // Owns the recodes whose questions AddRecodes puts into the study.
  std::vector<std::unique_ptr<CRecodage>> storedRecodes;
  bool useFolder = false;
};

// Write creates the survey file and notes in m_answers what it stored, a test loads the file into
// m_etude, and the tables of the engine are compared with counts made from m_answers.
class EngineOnSurvey : public test::StudyTest {
 protected:
  // Interviews answering the single question S and the number N, or not.
  // With `someIncomplete` every third interview is not completed; with
  // `withLoops` they also answer the multiple question M, the open question O,
  // and the loop L with LQ and the counter loop K inside it with KN.
  void Write(unsigned seed, const std::string& path, bool someIncomplete = false,
             bool withLoops = false) {
    using I = nuvtest::SurveyIds;
    // Kept in the fixture because a test that rewrites an interview later needs the same
    // questionnaire.
    m_q = nuvtest::MakeSurvey();
    auto store = nuvtest::MakeSurveyFile(path, *m_q);
    const CQuestion *single = nullptr, *multi = nullptr, *loop = nullptr, *inLoop = nullptr;
    ASSERT_TRUE(m_q->FindQuestionById(I::kSingle, single));
    ASSERT_TRUE(m_q->FindQuestionById(I::kMulti, multi));
    ASSERT_TRUE(m_q->FindQuestionById(I::kLoop, loop));
    ASSERT_TRUE(m_q->FindQuestionById(I::kInLoop, inLoop));
    // The raw values of this generator are fixed by the C++ standard, and the code takes
    // remainders instead of using library distributions, so a seed gives the same survey on every
    // platform.
    std::mt19937 rng(seed);
    for (int i = 0; i < 40; ++i) {
      CMasqueSaisie m(m_q.get());
      m.Creer(i);
      CMasqueSaisie::ErrorPtr e;
      std::int32_t s = 0;
      // About one interview in five leaves S unanswered; s then stays 0, which the tests count
      // under response -2.
      if (rng() % 5) {
        s = single->GetModalite(static_cast<int>(rng() % 3)).GetCode();
        ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kSingle, {}), false, {s}, e));
      }
      double n = kMissingValue;
      if (rng() % 4) {
        n = static_cast<double>(rng() % 900);
        std::string text = std::to_string(static_cast<int>(n));
        const int slot = m.FindResponse(I::kNumber, {});
        ASSERT_TRUE(m.StockerReponseNumerique(slot, text, true, e)) << text;
        // Numeric answers get their state set explicitly after being stored, here and in
        // WriteMore.
        m.GetAdrReponse(slot)->SetState(CReponse::kStored);
      }
      // WriteMore draws from the same generator, so one seed gives different S and N answers with
      // and without loops.
      if (withLoops) WriteMore(rng, m, *multi, *loop, *inLoop);
      // A failed ASSERT leaves only the function it stands in, so a failure inside WriteMore has
      // to be looked for here.
      if (HasFatalFailure()) return;
      std::int32_t id = 0;
      // With someIncomplete, interviews 0, 3, 6 up to 39 are incomplete: 14 of the 40, leaving 26
      // completed.
      ASSERT_TRUE(
          store->WriteMasque(*m_q, m, id, 1, 0, !someIncomplete || i % 3 != 0, true, {}, nullptr))
          << store->GetLastError();
      // Added in writing order: a later test takes m_answers[0] as the interview with id 1.
      m_answers.push_back({s, n});
    }
  }
  // Goes from the outside in: the items of a loop are stored first, and the answers inside it are
  // then addressed by item code, or by item and turn for KN.
  void WriteMore(std::mt19937& rng, CMasqueSaisie& m, const CQuestion& multi, const CQuestion& loop,
                 const CQuestion& inLoop) {
    using I = nuvtest::SurveyIds;
    CMasqueSaisie::ErrorPtr e;
    std::vector<std::int32_t> codes;
    // The draw comes before the size test, so each response uses one random number even when two
    // codes are already chosen.
    for (int r = 0; r < multi.GetNbreModalite(); ++r)
      if (rng() % 3 == 0 && codes.size() < 2) codes.push_back(multi.GetModalite(r).GetCode());
    if (!codes.empty()) {
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kMulti, {}), false, codes, e));
    }
    // Only four different texts exist, so interviews share answers.
    if (rng() % 3) {
      ASSERT_TRUE(m.StockerReponseOuverte(m.FindResponse(I::kOpen, {}),
                                          "text " + std::to_string(rng() % 4), false, e));
    }
    std::vector<std::int32_t> chosen;
    for (int r = 0; r < loop.GetNbreModalite(); ++r)
      if (rng() % 3) chosen.push_back(loop.GetModalite(r).GetCode());
    // Without an item there is nothing to answer inside the loops; M and O are already stored at
    // this point.
    if (chosen.empty()) return;
    ASSERT_TRUE(m.StockerBoucle(m.FindResponse(I::kLoop, {}), chosen, e));
    // Each entry holds the keys {item, turn} and the text of one KN answer, kept back until the
    // other loop answers are stored.
    std::vector<std::pair<std::vector<std::int32_t>, std::string>> numbers;
    for (std::int32_t item : chosen) {
      std::vector<std::int32_t> ks;
      // The limit is drawn again on every round: turn 1 always passes, turn 2 in two cases of
      // three, turn 3 in one of three, and turn 4 never, so an item has one to three turns.
      for (int k = 1; k <= 1 + static_cast<int>(rng() % 3); ++k) ks.push_back(k);
      ASSERT_TRUE(m.StockerBoucle(m.FindResponse(I::kCounter, {item}), ks, e));
      for (std::int32_t k : ks)
        if (rng() % 3) numbers.push_back({{item, k}, std::to_string(rng() % 50)});
    }
    // Drawn from the chosen items, so the linked loop never holds an item that L lacks.
    std::vector<std::int32_t> linked;
    for (std::int32_t item : chosen)
      if (rng() % 2) linked.push_back(item);
    if (!linked.empty()) {
      ASSERT_TRUE(m.StockerBoucle(m.FindResponse(I::kLinked, {}), linked, e));
      for (std::int32_t item : linked) {
        ASSERT_TRUE(m.StockerReponseOuverte(m.FindResponse(I::kInLinked, {item}),
                                            "item " + std::to_string(rng() % 3), false, e));
      }
    }
    // One item in four leaves LQ unanswered; the others take one of its first two responses.
    for (std::int32_t item : chosen)
      if (rng() % 4) {
        const std::int32_t code = inLoop.GetModalite(static_cast<int>(rng() % 2)).GetCode();
        ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kInLoop, {item}), false, {code}, e));
      }
    for (const auto& [keys, text] : numbers) {
      // The slot is looked up just before it is written, after all the loops of the interview are
      // in place.
      const int slot = m.FindResponse(I::kInCounter, keys);
      ASSERT_TRUE(m.StockerReponseNumerique(slot, text, true, e)) << text;
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
    }
  }
  // Finds the question at the interview level. Questions with the loop flag or with values
  // attached are passed over, since several entries can share one code. A miss is recorded as a
  // failure and gives null, which the caller still has to check.
  CQuestionAna* Find(std::int32_t code) {
    for (int i = 0; i < m_etude.GetQuestionCount(); ++i) {
      CQuestionAna* q = m_etude.GetQuestionAt(i);
      if (q->GetCodeQuestion() == code && !q->m_loopFlag && q->GetValueCount() == 0 &&
          m_etude.GetQuestionLevelIndex(*q) == 0)
        return q;
    }
    ADD_FAILURE() << "no question " << code;
    return nullptr;
  }
  // Builds a definition for the interview level. Lines are made for the line question alone, one
  // per response in response order, so row r of a result stands for response r.
  std::unique_ptr<CTraitement> Definition(CQuestionAna* line, CQuestionAna* column,
                                          std::int16_t lineKind, std::int16_t columnKind,
                                          std::int16_t tableKind,
                                          std::initializer_list<std::int32_t> calculations) {
    auto d = std::make_unique<CTraitement>(&m_etude);
    d->m_lineKind = lineKind;
    d->m_columnKind = columnKind;
    d->m_tableKind = tableKind;
    d->m_dims[0].question = line;
    d->m_dims[1].question = column;
    // Tables built on a profile or a recode pass no question here and set their content
    // afterwards.
    if (line)
      for (const auto& r : line->GetModalites()) {
        auto l = std::make_unique<CLigne>(r->GetShortCaption(1036));
        l->m_code = r->GetCode();
        d->m_dims[0].lines.push_back(std::move(l));
      }
    for (std::int32_t code : calculations)
      d->m_calculations.push_back(std::make_unique<CCalcul>("c", code, true));
    // With this merge type the calculations share one table: {0, 1} gives counts in column 0 and
    // percentages in column 1 of a single result.
    d->m_mergeOptions.m_mergeType = 0;
    return d;
  }

  // What one interview was given: 0 stands for no answer to S, kMissingValue for no answer to N.
  struct SAnswer {
    std::int32_t single;
    double number;
  };
  std::unique_ptr<CQuestionnaire> m_q;
  std::vector<SAnswer> m_answers;
  CSurveyEtude m_etude;
};

// Three tables on one engine: counts with percentages of S, statistics of N, and figures of N for
// each response of S.
TEST_F(EngineOnSurvey, SingleCountsStatisticsAndMeansMatchDirectCounting) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("survey.qes");
  Write(9, path);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  CQuestionAna* single = Find(I::kSingle);
  CQuestionAna* number = Find(I::kNumber);
  ASSERT_TRUE(single && number);

  std::map<std::int32_t, double> counts, sums;
  // answered takes in every interview, with or without an answer to S, and is the base of the
  // percentages; numbers counts only those that answered N.
  double answered = 0, numbers = 0, numberSum = 0;
  // An interview that did not answer S stands under the study's no-answer response (-2).
  for (const SAnswer& a : m_answers) {
    const std::int32_t code = a.single ? a.single : -2;
    counts[code] += 1;
    answered += 1;
    if (a.number != kMissingValue) {
      numbers += 1;
      numberSum += a.number;
      sums[code] += a.number;
    }
  }
  // Makes sure this seed leaves someone without an answer, or the -2 row would be compared with
  // nothing.
  ASSERT_GT(counts[-2], 0);
  CMoteurTraitement engine(m_etude);
  ASSERT_EQ(engine.Run(Definition(single, nullptr, 0, 4, 1, {0, 1})), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  const auto& responses = single->GetModalites();
  for (std::size_t r = 0; r < responses.size(); ++r) {
    const std::int32_t code = responses[r]->GetCode();
    // A response nobody gave is absent from the map and must show 0.
    const double expected = counts.count(code) ? counts[code] : 0;
    EXPECT_EQ(t.GetValue(static_cast<int>(r), 0), expected) << "code " << code;
    EXPECT_DOUBLE_EQ(t.GetValue(static_cast<int>(r), 1), expected / answered * 100)
        << "code " << code;
  }
  // The base includes the interviews under -2, so it equals the number of interviews written.
  EXPECT_EQ(t.m_baseTotal, answered);

  ASSERT_EQ(engine.Run(Definition(number, nullptr, 5, 4, 3, {0, 2})), 1);
  // Results pile up in the engine: each run adds its table after the earlier ones, so this one is
  // at index 1.
  ASSERT_EQ(engine.GetResultCount(), 2);
  // Here the calculations lie on rows: code 0 is the mean and code 2 the number of answers.
  EXPECT_DOUBLE_EQ(engine.GetResult(1)->GetValue(0, 0), numberSum / numbers);
  EXPECT_EQ(engine.GetResult(1)->GetValue(1, 0), numbers);

  // Calculation 4 is the sum, so this table is compared with sums, not means.
  ASSERT_EQ(engine.Run(Definition(single, number, 0, 5, 7, {4})), 1);
  ASSERT_EQ(engine.GetResultCount(), 3);
  const CTableau& means = *engine.GetResult(2);
  for (std::size_t r = 0; r < responses.size(); ++r) {
    const std::int32_t code = responses[r]->GetCode();
    EXPECT_DOUBLE_EQ(means.GetValue(static_cast<int>(r), 0), sums.count(code) ? sums[code] : 0)
        << "code " << code;
  }
}

// Without weights the counts read the study's loaded matrices in place and
// count integers; they give what the weighted counting gives with weights of
// 1, read first from the file and then once loaded.
TEST_F(EngineOnSurvey, UnweightedCountsOfLoadedAnswersMatchTheWeightedCounting) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("survey.qes");
  // The loops are asked for because the multiple question is answered only with them.
  Write(21, path, true, true);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  const CQuestionAna* single = Find(I::kSingle);
  const CQuestionAna* multi = Find(I::kMulti);
  ASSERT_TRUE(single && multi);
  // Hides each third response: five responses map to 0, 1, -1, 3, 4. Shown ones keep their own
  // index, so hidden lines leave gaps, and the hidden answers test how bases and totals treat
  // them.
  auto shown = [](const CQuestionAna& q) {
    std::vector<std::int16_t> map(q.GetModalites().size());
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = i % 3 == 2 ? -1 : static_cast<std::int16_t>(i);
    return map;
  };
  // Reads the answers into a matrix of the test's own, apart from what the loader uses, so the
  // expected figures come from a separate copy.
  auto read = [&](const CQuestionAna& q) {
    CMatriceReponses m(1);
    EXPECT_TRUE(m_etude.CreateResponseSource(true)->ReadClosedAtLevel(q, 0, m));
    return m;
  };
  const CMatriceReponses s = read(*single), m = read(*multi);
  ASSERT_GT(s.GetRowCount(), 0);
  // With a single column, the multiple question would be counted like a single one.
  ASSERT_GT(m.GetColumnCount(), 1);
  const std::vector<double> ones(static_cast<std::size_t>(s.GetRowCount()), 1.0);
  const std::vector<std::int16_t> mapS = shown(*single), mapM = shown(*multi);
  const auto nS = static_cast<std::int32_t>(mapS.size()), nM = static_cast<std::int32_t>(mapM.size());
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded" : "read from the file");
    // Only the first round empties the cache, so its loader has to read the file; the second finds
    // the answers that the first left loaded.
    if (!loaded) m_etude.m_closedCache->Clear();
    CLecteurDonnees loader(m_etude);
    SMessage error;
    for (const auto& [q, answers, map] : {std::tuple{single, &s, &mapS}, std::tuple{multi, &m, &mapM}}) {
      std::vector<double> counts, expected;
      double base = 0, total = 0, expectedBase = 0, expectedTotal = 0;
      ASSERT_TRUE(loader.CountResponses(*q, counts, base, total, map->data(), 0, -1, -1, error)) << error;
      // The reference: the weighted counting run directly on the matrices, each interview weighing
      // 1.
      CLecteurDonnees::CountAnswers(*answers, ones.data(), static_cast<std::int32_t>(map->size()), map->data(),
                                    nullptr, expected, expectedBase, expectedTotal);
      // Exact equality is right here, as both sides add up whole numbers.
      EXPECT_EQ(counts, expected) << q->GetShortcut();
      EXPECT_EQ(base, expectedBase) << q->GetShortcut();
      EXPECT_EQ(total, expectedTotal) << q->GetShortcut();
    }
    std::vector<double> cells, expected;
    double grand = 0;
    std::map<std::int32_t, std::vector<std::uint8_t>> respondents;
    std::vector<std::uint8_t> expectedRespondents;
    // This crossing asks for the respondents too; the one below swaps the questions and leaves
    // them out, so both forms of the call are run.
    ASSERT_TRUE(loader.CrossCounts(*single, *multi, cells, grand, mapS.data(), mapM.data(), 0, -1, -1, error,
                                   &respondents))
        << error;
    CLecteurDonnees::CrossAnswers(s, m, ones.data(), nS, mapS.data(), nM, mapM.data(), expected,
                                  &expectedRespondents);
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(respondents[0], expectedRespondents);
    ASSERT_TRUE(loader.CrossCounts(*multi, *single, cells, grand, mapM.data(), mapS.data(), 0, -1, -1, error))
        << error;
    CLecteurDonnees::CrossAnswers(m, s, ones.data(), nM, mapM.data(), nS, mapS.data(), expected, nullptr);
    EXPECT_EQ(cells, expected);
    // The last cell of a crossing holds its grand total, which the loader also returns on its own.
    EXPECT_EQ(grand, expected.back());
  }
  // Reading in place leaves the loaded answers as they were.
  const CMatriceReponses again = read(*single);
  ASSERT_EQ(again.GetRowCount(), s.GetRowCount());
  EXPECT_TRUE(std::equal(s.GetCells(), s.GetCells() + s.GetRowCount() * s.GetColumnCount(), again.GetCells()));
}

// Regrouped counts, a profile, an evolved table and crossed mean profiles on the same survey.
TEST_F(EngineOnSurvey, RegroupedProfileAndEvolvedTablesMatchDirectCounting) {
  using I = nuvtest::SurveyIds;
  // Four tables from one load: a regrouping, an evolved table, and crossed mean profiles, each
  // checked against sums over m_answers.
  const std::string path = m_dir.File("survey.qes");
  Write(4, path);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  CQuestionAna* single = Find(I::kSingle);
  CQuestionAna* number = Find(I::kNumber);
  ASSERT_TRUE(single && number);
  std::map<std::int32_t, double> counts, sums, numbers;
  for (const SAnswer& a : m_answers) {
    const std::int32_t code = a.single ? a.single : -2;
    counts[code] += 1;
    if (a.number != kMissingValue) {
      sums[code] += a.number;
      numbers[code] += 1;
    }
  }
  const auto& responses = single->GetModalites();
  ASSERT_GE(responses.size(), 3u);
  auto codeAt = [&](std::size_t r) { return responses[r]->GetCode(); };
  // Reads through count so that asking for an unused code does not add it to the map.
  auto countOf = [&](std::int32_t code) { return counts.count(code) ? counts[code] : 0.0; };
  CMoteurTraitement engine(m_etude);

  // The first two responses in one group, the third in another.
  GroupItems items;
  // A flat list read by depth: an item of depth 0 opens a group and the items of depth 1 after it
  // belong to that group. The codes 9001 and 9002 name the groups; the members carry real response
  // codes.
  items.push_back(std::make_unique<CModaliteGroupe>(&m_etude, 9001, "first two", 0));
  items.push_back(std::make_unique<CModaliteGroupe>(&m_etude, codeAt(0), "r0", 1));
  items.push_back(std::make_unique<CModaliteGroupe>(&m_etude, codeAt(1), "r1", 1));
  items.push_back(std::make_unique<CModaliteGroupe>(&m_etude, 9002, "third", 0));
  items.push_back(std::make_unique<CModaliteGroupe>(&m_etude, codeAt(2), "r2", 1));
  auto regrouped = Definition(nullptr, nullptr, 1, 4, 9, {0});
  regrouped->SetRecode(single, items, 0);
  ASSERT_EQ(engine.Run(std::move(regrouped)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& groups = *engine.GetResult(0);
  // Each group row stands before its members and holds their sum: counts of 10, 12 and 8 give 22,
  // 10, 12, 8, 8.
  const double expected[5] = {countOf(codeAt(0)) + countOf(codeAt(1)), countOf(codeAt(0)),
                              countOf(codeAt(1)), countOf(codeAt(2)), countOf(codeAt(2))};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(groups.GetValue(r, 0), expected[r]) << r;

  // The profile holds one question with all its responses, given as new objects that carry just
  // the code.
  CProfil profile;
  Responses all;
  for (const auto& r : responses) {
    auto copy = std::make_unique<CModaliteAna>(&m_etude);
    copy->SetCode(r->GetCode());
    all.push_back(std::move(copy));
  }
  profile.AddItem(single, all);
  auto evolved = Definition(nullptr, nullptr, 2, 2, 14, {});
  // The same profile stands on lines and columns, so S is crossed with itself.
  evolved->SetProfile(profile, 0);
  evolved->SetProfile(profile, 1);
  evolved->SetEvolvedCalculations(std::make_unique<CListeCalculsEvolues>(&m_etude));
  auto cross = std::make_unique<CCalculEvolue>();
  // Type 0 gives the crossed counts, one column per response; type 1 adds a total, here as one
  // more column on the right, hence the n + 1 columns below.
  cross->m_type = 0;
  evolved->GetEvolvedCalculations()->Add(std::move(cross));
  auto total = std::make_unique<CCalculEvolue>();
  total->m_type = 1;
  total->m_position = 0;
  evolved->GetEvolvedCalculations()->Add(std::move(total));
  ASSERT_EQ(engine.Run(std::move(evolved)), 1);
  ASSERT_EQ(engine.GetResultCount(), 2);
  const CTableau& grid = *engine.GetResult(1);
  const auto n = static_cast<int>(responses.size());
  ASSERT_EQ(grid.m_rows, n);
  ASSERT_EQ(grid.m_columns, n + 1);
  for (int r = 0; r < n; ++r) {
    // An interview has one response to S, so it can fall only on the diagonal, and the total of a
    // row equals its diagonal cell.
    for (int c = 0; c < n; ++c)
      EXPECT_EQ(grid.GetValue(r, c), r == c ? countOf(codeAt(static_cast<std::size_t>(r))) : 0)
          << r << " " << c;
    EXPECT_EQ(grid.GetValue(r, n), countOf(codeAt(static_cast<std::size_t>(r))));
  }

  // Calculation 0 is a mean for this kind of table, and the column profile holds the number N.
  auto means = Definition(nullptr, nullptr, 2, 3, 13, {0});
  means->SetProfile(profile, 0);
  CProfil numeric;
  numeric.AddQuestionItem(number);
  means->SetProfile(numeric, 1);
  ASSERT_EQ(engine.Run(std::move(means)), 1);
  ASSERT_EQ(engine.GetResultCount(), 3);
  const CTableau& byResponse = *engine.GetResult(2);
  for (int r = 0; r < n; ++r) {
    const std::int32_t code = codeAt(static_cast<std::size_t>(r));
    // A response whose interviews gave no number has no mean to compare, so its cell is left
    // unchecked.
    if (numbers.count(code)) {
      EXPECT_DOUBLE_EQ(byResponse.GetValue(r, 0), sums[code] / numbers[code]) << "code " << code;
    }
  }
}

}  // namespace

namespace {

// The counts of a flat table of `question` at `level`, read as a command reads them.
std::vector<double> FlatCounts(CEtude& study, const CQuestionAna& question, std::int32_t level) {
  // A new loader for each call, so that what survives between two calls is held by the study.
  CLecteurDonnees loader(study);
  std::vector<std::int16_t> shown(question.GetModalites().size());
  // Every response is shown on its own line, which keeps the counts in response order.
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = static_cast<std::int16_t>(i);
  std::vector<double> counts;
  double base = 0, total = 0;
  SMessage error;
  EXPECT_TRUE(
      loader.CountResponses(question, counts, base, total, shown.data(), level, -1, -1, error))
      << error;
  // The total goes last, so comparing two vectors compares it too.
  counts.push_back(total);
  return counts;
}

}  // namespace

// One study stays open while its data and settings change. After each change its figures must
// equal those of a study loaded afresh from the same path, and must differ from the figures before
// it, so stale data cannot pass unnoticed.
TEST_F(EngineOnSurvey, TheNextTableShowsTheDataAsItStandsAfterEachChange) {
  using I = nuvtest::SurveyIds;
  const std::string path = m_dir.File("changing.qes");
  Write(4, path, /*someIncomplete*/ true, /*withLoops*/ true);
  if (HasFatalFailure()) return;
  m_etude.m_databasePath = path;
  m_etude.useFolder = true;
  // Captured by reference in the cases, so a case can move the counting of both studies to another
  // level.
  std::int32_t level = 0;  // where the tables count
  ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  CQuestionAna* single = Find(I::kSingle);
  ASSERT_TRUE(single);
  const std::string folder = datafolder::GetDataFolder(path);
  SMessage error;
  // Builds the plan from a source that does not use the folder, then writes the folder from the
  // tables of the file.
  auto invert = [&] {
    CDBReponses source(m_etude, path, false);
    InvertPlan plan;
    ASSERT_TRUE(source.BuildInvertPlan(plan)) << source.GetErrorText();
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    CTablesReponses tables(db);
    ASSERT_TRUE(InvertDatabase(tables, folder, plan, error)) << error;
  };
  // The single question's answers set to one response for every interview.
  auto everyone = [&](int response) {
    CMatriceReponses m(1);
    // One row for each interview the study counts at that moment.
    m.SetRowCount(m_etude.GetInterviewCount());
    for (std::int32_t r = 0; r < m.GetRowCount(); ++r)
      m.SetAt(r, 0, static_cast<std::int16_t>(response));
    return m;
  };

  struct Case {
    const char* change;
    std::function<void()> make;
  };
  // The cases run in order and build on each other: the folder written by one is altered by a
  // later one, and the level and the filter are set and then set back.
  const std::vector<Case> cases = {
      {"an answer rewritten through the store, the count unchanged",
       [&] {
         // The answer is changed through a separate store and the study is not told. The number of
         // interviews stays the same, so a check on that number alone would miss the change.
         CDBStructure store(path);
         ASSERT_TRUE(store.Open(false));
         CMasqueSaisie m(m_q.get());
         ASSERT_TRUE(store.ReadMasque(m, 1, false)) << store.GetLastError();
         CMasqueSaisie::ErrorPtr e;
         // Takes response 0 unless the interview already has it, and response 1 in that case, so
         // the answer does change.
         const std::int32_t other =
             single->GetResponseCode(m_answers[0].single == single->GetResponseCode(0) ? 1 : 0);
         ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kSingle, {}), false, {other}, e));
         std::int32_t id = 1;
         // Passing on the interview's own completed state keeps the answer as the only difference.
         ASSERT_TRUE(store.WriteMasque(*m_q, m, id, 1, 0, m.IsCompleted(), true, {}, nullptr))
             << store.GetLastError();
       }},
      {"a computed variable's answers written again",
       [&] {
         CDBReponses writer(m_etude, path, false);
         const CMatriceReponses m = everyone(1);
         ASSERT_TRUE(writer.WriteQuestionData(*single, &m, nullptr)) << writer.GetErrorText();
         // Written through a separate source, so the study is told to drop what it holds of this
         // question.
         m_etude.InvalidateQuestionData(single);
       }},
      {"an inversion", [&] { invert(); }},
      {"a new inversion with other answers",
       [&] {
         // Only the file in the folder gets these answers, with another response than the one
         // written to the tables above, so the figures can change only if the folder is read.
         ASSERT_TRUE(datafolder::WriteClosedDataFile(datafolder::GetDataFileName(folder, *single),
                                                     everyone(2), error));
         // The stamp follows the data file and carries the current number of interviews.
         ASSERT_TRUE(datafolder::WriteStamp(folder, m_etude.GetInterviewCount(), error)) << error;
       }},
      {"the loop's level", [&] { level = 1; }},
      {"completed interviews only", [&] { m_etude.m_completedOnly = true; }},
      {"all interviews again", [&] { m_etude.m_completedOnly = false; }},
      {"the interviews' level again", [&] { level = 0; }},
  };
  std::vector<double> before = FlatCounts(m_etude, *single, level);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    // The cases use ASSERT inside lambdas, which ends the lambda but not this loop.
    if (HasFatalFailure()) return;
    const std::vector<double> got = FlatCounts(m_etude, *single, level);
    // Has loaded nothing before, so it shows the data as it is stored now; the filter and the
    // folder switch are copied to make the two comparable.
    CSurveyEtude fresh;
    fresh.m_databasePath = path;
    fresh.useFolder = true;
    fresh.m_completedOnly = m_etude.m_completedOnly;
    ASSERT_TRUE(fresh.Load()) << fresh.m_errorText;
    CQuestionAna* same = nullptr;
    // Questions belong to their study, so the same one is looked up again by shortcut at the
    // interview level.
    for (int i = 0; i < fresh.GetQuestionCount() && !same; ++i)
      if (fresh.GetQuestionAt(i)->GetShortcut() == single->GetShortcut() &&
          fresh.GetQuestionLevelIndex(*fresh.GetQuestionAt(i)) == 0)
        same = fresh.GetQuestionAt(i);
    ASSERT_TRUE(same);
    EXPECT_EQ(got, FlatCounts(fresh, *same, level));
    EXPECT_EQ(m_etude.GetInterviewCount(), fresh.GetInterviewCount());
    // An inversion copies the answers without changing them, so its figures must stay the same.
    if (std::string(c.change) != "an inversion") {
      EXPECT_NE(got, before) << "the change shows in no figure";
    }
    // Each step is compared with the one before it, so going back to an earlier setting also has
    // to show.
    before = got;
  }
}

namespace {

// The question of `code` at `level` (-1: at any) standing for no loop item, or null.
CQuestionAna* FindAt(CEtude& study, std::int32_t code, int level) {
  // The first match wins and a miss is silent, unlike in the fixture's Find, because some callers
  // have a replacement ready.
  for (int i = 0; i < study.GetQuestionCount(); ++i) {
    CQuestionAna* q = study.GetQuestionAt(i);
    if (q->GetCodeQuestion() == code && !q->m_loopFlag && q->GetValueCount() == 0 &&
        (level < 0 || study.GetQuestionLevelIndex(*q) == level))
      return q;
  }
  return nullptr;
}

// Like the fixture's Definition but usable with any study, with a choice of level and with lines
// for both questions.
std::unique_ptr<CTraitement> Table(CEtude& study, CQuestionAna* line, CQuestionAna* column,
                                   std::int16_t lineKind, std::int16_t columnKind,
                                   std::int16_t tableKind, std::int32_t level,
                                   std::initializer_list<std::int32_t> calculations) {
  auto d = std::make_unique<CTraitement>(&study);
  d->m_lineKind = lineKind;
  d->m_columnKind = columnKind;
  d->m_tableKind = tableKind;
  d->m_levelIndex = level;
  CQuestionAna* questions[2] = {line, column};
  for (int dim = 0; dim < 2; ++dim) {
    d->m_dims[dim].question = questions[dim];
    // Only closed questions have responses to lay out as lines; a number gets none.
    if (questions[dim] && questions[dim]->IsClosed())
      for (const auto& r : questions[dim]->GetModalites()) {
        auto l = std::make_unique<CLigne>(r->GetShortCaption(1036));
        l->m_code = r->GetCode();
        d->m_dims[dim].lines.push_back(std::move(l));
      }
  }
  for (std::int32_t code : calculations)
    d->m_calculations.push_back(std::make_unique<CCalcul>("c", code, true));
  d->m_mergeOptions.m_mergeType = 0;
  return d;
}

// The cells of a table's results: sizes, base and figures, and the texts they point at.
using Cells = std::pair<std::vector<double>, std::vector<std::string>>;

// Every cell of every table the tables below give on `study`, by table.
std::vector<Cells> EveryKindOfTable(CEtude& study) {
  using I = nuvtest::SurveyIds;
  CQuestionAna *s0 = FindAt(study, I::kSingle, 0), *m0 = FindAt(study, I::kMulti, 0),
               *n0 = FindAt(study, I::kNumber, 0), *s1 = FindAt(study, I::kSingle, 1),
               *lq = FindAt(study, I::kInLoop, 1), *kn = FindAt(study, I::kInCounter, 2),
               *n2 = FindAt(study, I::kNumber, 2);
  EXPECT_TRUE(s0 && m0 && n0 && lq && kn);
  // Gives no tables when a question is missing, instead of building definitions on null.
  if (!(s0 && m0 && n0 && lq && kn)) return {};
  if (!s1) s1 = s0;  // a question of an upper level counted at the loop's level
  if (!n2) n2 = n0;
  CProfil profile;
  Responses all;
  // The profile takes all the responses of S, as copies that hold the code alone.
  for (const auto& r : s0->GetModalites()) {
    auto copy = std::make_unique<CModaliteAna>(&study);
    copy->SetCode(r->GetCode());
    all.push_back(std::move(copy));
  }
  profile.AddItem(s0, all);
  CProfil numeric;
  numeric.AddQuestionItem(n0);

  std::vector<std::unique_ptr<CTraitement>> tables;
  tables.push_back(Table(study, s0, nullptr, 0, 4, 1, 0, {0, 1}));  // flat, single
  tables.push_back(Table(study, m0, nullptr, 0, 4, 1, 0, {0, 1}));  // flat, multiple
  tables.push_back(Table(study, lq, nullptr, 0, 4, 1, 1, {0, 1}));  // flat in the loop
  tables.push_back(Table(study, s1, nullptr, 0, 4, 1, 1, {0}));     // brought down a level
  tables.push_back(Table(study, s0, m0, 0, 0, 2, 0, {0, 1, 2}));    // cross
  tables.push_back(Table(study, lq, s1, 0, 0, 2, 1, {0, 1}));       // cross in the loop
  tables.push_back(Table(study, s0, m0, 0, 0, 16, 0, {0}));         // cross mention rates
  tables.push_back(Table(study, m0, nullptr, 0, 4, 11, 0, {0}));    // mention order
  tables.push_back(Table(study, n0, nullptr, 5, 4, 3, 0, {0, 2}));  // statistics
  tables.push_back(Table(study, kn, nullptr, 5, 4, 3, 2, {0, 2}));  // statistics two loops deep
  tables.push_back(Table(study, s0, n0, 0, 5, 7, 0, {4}));          // means by column
  auto profiled = Table(study, nullptr, nullptr, 2, 4, 4, 0, {0});  // profile counts
  profiled->SetProfile(profile, 0);
  tables.push_back(std::move(profiled));
  auto crossed = Table(study, nullptr, nullptr, 2, 2, 8, 0, {0});  // crossed profiles
  crossed->SetProfile(profile, 0);
  crossed->SetProfile(profile, 1);
  tables.push_back(std::move(crossed));
  auto means = Table(study, nullptr, nullptr, 2, 3, 13, 0, {0});  // crossed mean profiles
  means->SetProfile(profile, 0);
  means->SetProfile(numeric, 1);
  tables.push_back(std::move(means));
  auto evolved = Table(study, nullptr, nullptr, 2, 2, 14, 0, {});  // evolved
  evolved->SetProfile(profile, 0);
  evolved->SetProfile(profile, 1);
  evolved->SetEvolvedCalculations(std::make_unique<CListeCalculsEvolues>(&study));
  auto cross = std::make_unique<CCalculEvolue>();
  cross->m_type = 0;
  evolved->GetEvolvedCalculations()->Add(std::move(cross));
  tables.push_back(std::move(evolved));
  GroupItems items;  // regrouped: the first two responses, then the third
  // Same layout as in the recode of AddRecodes: an item of depth 0 opens a group and those of
  // depth 1 fill it.
  items.push_back(std::make_unique<CModaliteGroupe>(&study, 9001, "first two", 0));
  items.push_back(std::make_unique<CModaliteGroupe>(&study, s0->GetResponseCode(0), "r0", 1));
  items.push_back(std::make_unique<CModaliteGroupe>(&study, s0->GetResponseCode(1), "r1", 1));
  items.push_back(std::make_unique<CModaliteGroupe>(&study, 9002, "third", 0));
  items.push_back(std::make_unique<CModaliteGroupe>(&study, s0->GetResponseCode(2), "r2", 1));
  auto regrouped = Table(study, nullptr, nullptr, 1, 4, 9, 0, {0});
  regrouped->SetRecode(s0, items, 0);
  tables.push_back(std::move(regrouped));

  int recoded = 0;
  // Open questions get no counts; they are gathered here and listed at the end, with the recoded
  // texts added along the way.
  std::vector<CQuestionAna*> open = {FindAt(study, I::kOpen, 0)};
  if (CQuestionAna* linked = FindAt(study, I::kInLinked, -1)) open.push_back(linked);
  EXPECT_EQ(open.size(), 2u);
  if (!open[0]) return {};
  for (int i = 0; i < study.GetQuestionCount(); ++i) {  // the recoded questions
    CQuestionAna* q = study.GetQuestionAt(i);
    // The ids given in AddRecodes, which has to run on the study before this function.
    if (q->m_regroupingCode < 81 || q->m_regroupingCode > 86) continue;
    ++recoded;
    const std::int32_t at = study.GetQuestionLevelIndex(*q);
    // The kind of the recoded question picks its table: counts for a closed one, a listing for a
    // text, statistics for a number, each at the question's own level.
    if (q->IsClosed())
      tables.push_back(Table(study, q, nullptr, 0, 4, 1, at, {0, 1}));
    else if (q->EstOuverte())
      open.push_back(q);
    else
      tables.push_back(Table(study, q, nullptr, 5, 4, 3, at, {0, 2}));
  }
  // One question for each of the six recodes; a recode that produced nothing would otherwise just
  // drop out of the comparison.
  EXPECT_EQ(recoded, 6);
  for (CQuestionAna* q : open) {  // open answers listed
    CProfil texts;
    texts.AddQuestionItem(q);
    // A listing has no calculation; the question reaches it through a profile on the lines.
    auto listed = Table(study, nullptr, nullptr, 7, -1, 12, study.GetQuestionLevelIndex(*q), {});
    listed->SetProfile(texts, 0);
    tables.push_back(std::move(listed));
  }

  CMoteurTraitement engine(study);
  std::vector<Cells> cells;
  for (auto& t : tables) {
    // One engine serves all the tables and keeps their results, so those of this run start at the
    // count taken before it.
    const int before = engine.GetResultCount();
    engine.Run(std::move(t));
    Cells these;
    for (int i = before; i < engine.GetResultCount(); ++i) {
      const CTableau& r = *engine.GetResult(i);
      // Size and base come before the figures, so tables of different shape differ even when their
      // figures run alike.
      these.first.push_back(r.m_rows);
      these.first.push_back(r.m_columns);
      these.first.push_back(r.m_baseTotal);
      for (int row = 0; row < r.m_rows; ++row)
        for (int c = 0; c < r.m_columns; ++c) these.first.push_back(r.GetValue(row, c));
      these.second.insert(these.second.end(), r.m_notes.begin(), r.m_notes.end());
    }
    // A table adds at least its size and base, so an empty list means that no table came out.
    // Without this check two ways of reading could agree on nothing.
    EXPECT_FALSE(these.first.empty()) << "table " << cells.size() << " gave no result";
    cells.push_back(std::move(these));
  }
  return cells;
}

// Recodes, ids 81 to 86: intervals, listed values, a regrouping, and level
// recodes of responses, numbers and texts, added to the study as its questions.
void AddRecodes(CSurveyEtude& study) {
  using I = nuvtest::SurveyIds;
  int loopLevel = 0, counterLevel = 0;
  // Level indexes are looked up by loop code in the study at hand, so it must be loaded first.
  ASSERT_TRUE(FindLevelByCode(I::kLoop, loopLevel, study));
  ASSERT_TRUE(FindLevelByCode(I::kCounter, counterLevel, study));
  CQuestionAna* single = FindAt(study, I::kSingle, 0);
  ASSERT_TRUE(single);
  auto intervals = std::make_unique<CRecodageIntervalle>(&study);
  intervals->m_id = 81;
  intervals->m_questionCode = I::kNumber;
  // Both bounds lie inside the range of N, 0 to 899, so there are answers on either side of each.
  intervals->m_bounds = {100, 400};
  auto listed = std::make_unique<CRecodageDiscrete>(&study);
  listed->m_id = 82;
  listed->m_questionCode = I::kInCounter;  // values 0 to 49
  // KN goes up to 49, so many answers are not in the list and their handling is tested too.
  listed->m_values = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  auto groups = std::make_unique<CRecodageModalite>(&study);
  groups->m_id = 83;
  groups->m_questionCode = I::kSingle;
  // Depth 0 opens a group, here with code 0, and depth 1 adds a response of S: the first two
  // responses together, the third alone.
  for (auto [code, depth] :
       std::vector<std::pair<std::int32_t, std::int16_t>>{{0, 0},
                                                          {single->GetResponseCode(0), 1},
                                                          {single->GetResponseCode(1), 1},
                                                          {0, 0},
                                                          {single->GetResponseCode(2), 1}})
    groups->m_items.push_back(std::make_unique<CModaliteGroupe>(nullptr, code, "g", depth));
  auto gathered = std::make_unique<CRecodageLevelModalite>(&study);
  gathered->m_id = 84;
  gathered->m_questionCode = I::kInLoop;
  // Takes the answers of LQ from the items of the loop up to the interview.
  gathered->SetSourceLevel(loopLevel);
  gathered->SetTargetLevel(0);
  gathered->SetSubType(1);
  auto sums = std::make_unique<CRecodageLevelNumerique>(&study);
  sums->m_id = 85;
  sums->m_questionCode = I::kInCounter;
  // Goes up one level only, from the turns of the counter to the items of the loop, so its result
  // still lies inside a loop.
  sums->SetSourceLevel(counterLevel);
  sums->SetTargetLevel(loopLevel);
  sums->SetSubType(0);
  auto texts = std::make_unique<CRecodageLevelOpen>(&study);
  texts->m_id = 86;
  texts->m_questionCode = I::kInLinked;
  CQuestionAna* linkedText = FindAt(study, I::kInLinked, -1);
  ASSERT_TRUE(linkedText);
  // The source level is read from the question itself, as the linked loop is not looked up by code
  // here.
  texts->SetSourceLevel(study.GetQuestionLevelIndex(*linkedText));
  texts->SetTargetLevel(0);
  // Used only to turn recodes into questions, so it gets no list of stored ones.
  CDBQuestionnaire structure(&study, study.m_databasePath, nullptr);
  std::vector<std::unique_ptr<CRecodage>> all;
  all.push_back(std::move(intervals));
  all.push_back(std::move(listed));
  all.push_back(std::move(groups));
  all.push_back(std::move(gathered));
  all.push_back(std::move(sums));
  all.push_back(std::move(texts));
  for (auto& recode : all) {
    // The questions are made before the recode moves into the study's list, since the move leaves
    // this pointer empty.
    structure.AddRecodedQuestions(*recode, study.m_questions);
    study.storedRecodes.push_back(std::move(recode));
  }
}

}  // namespace

// The typed read against a Recordset walk of every cell: each kind of table
// gives the same cells from the tables and from a data folder either read
// inverted, for all interviews and for completed ones only.
TEST_F(EngineOnSurvey, EveryKindOfTableGivesTheCellsOfARecordsetWalk) {
  for (unsigned seed : {2u, 13u}) {
    // One file per seed, so a survey does not mix with the one before.
    const std::string path = m_dir.File("same" + std::to_string(seed) + ".qes");
    Write(seed, path, /*someIncomplete*/ true, /*withLoops*/ true);
    if (HasFatalFailure()) return;
    const std::string folder = datafolder::GetDataFolder(path);
    for (bool completedOnly : {false, true}) {
      // The reference starts empty for each filter, as completed interviews give other figures
      // than all of them.
      std::vector<Cells> walked;
      struct Way {
        const char* name;
        bool walk, invert;
      };
      // The order matters: the first way, walking the tables of the file, supplies the reference
      // for the other three.
      for (const Way& way : {Way{"tables walked", true, false}, Way{"tables typed", false, false},
                             Way{"folder walked", true, true}, Way{"folder typed", false, true}}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (completedOnly ? ", completed" : ", all") +
                     ", " + way.name);
        // A static switch that acts on every reader. It is set before the inversion, so a folder
        // is also written in the way being tested.
        CTablesReponses::s_walkRecordsets = way.walk;
        // Each way starts without a folder, or it could read the one left by the way before.
        std::filesystem::remove_all(folder);
        CSurveyEtude study;
        study.m_databasePath = path;
        study.m_completedOnly = completedOnly;
        study.useFolder = way.invert;
        ASSERT_TRUE(study.Load()) << study.m_errorText;
        // Added before the plan is built, so the recoded questions are already in the study when
        // it is inverted.
        AddRecodes(study);
        if (HasFatalFailure()) return;
        if (way.invert) {
          CDBReponses source(study, path, false);
          InvertPlan plan;
          ASSERT_TRUE(source.BuildInvertPlan(plan)) << source.GetErrorText();
          platform::jet::Database db = platform::jet::Database::Open(path, true);
          CTablesReponses tables(db);
          SMessage error;
          ASSERT_TRUE(InvertDatabase(tables, folder, plan, error)) << error;
          // The study was loaded before the folder existed, so it has to look at its data again.
          study.CheckLoadedData();
          CDBReponses reader(study, path, true);
          ASSERT_TRUE(reader.Open());
          // Proves that the folder is really in use; falling back to the tables would make the
          // folder ways repeat the earlier ones and pass.
          ASSERT_TRUE(reader.UsesDataFolder());
        }
        const auto cells = EveryKindOfTable(study);
        // Set back at once, because the switch outlives this study and this test.
        CTablesReponses::s_walkRecordsets = false;
        // Compared exactly, without tolerance: every way has to deliver the same answers, so the
        // same arithmetic follows.
        if (walked.empty())
          walked = cells;
        else
          EXPECT_EQ(cells, walked);
      }
    }
  }
}
