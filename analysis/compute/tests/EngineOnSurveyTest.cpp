// The engine on a survey database written by the interview store and opened
// as a study through the data access: the tables against direct counting.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/data/DBSources.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/StudyFixture.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"

using namespace zizuzoz;

namespace {

class CSurveyEtude : public test::CTestEtude {
 public:
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override {
    return std::make_unique<CDBQuestionnaire>(this, m_databasePath, &storedRecodes);
  }
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool) override {
    return std::make_unique<CDBReponses>(*this, m_databasePath, false);
  }
  std::vector<std::unique_ptr<CRecodage>> storedRecodes;
};

class EngineOnSurvey : public test::StudyTest {
 protected:
  // Interviews answering the single question S and the number N, or not.
  void Write(unsigned seed, const std::string& path) {
    using I = nuvtest::SurveyIds;
    m_q = nuvtest::MakeSurvey();
    auto store = nuvtest::MakeSurveyFile(path, *m_q);
    const CQuestion* single = nullptr;
    ASSERT_TRUE(m_q->FindQuestionById(I::kSingle, single));
    std::mt19937 rng(seed);
    for (int i = 0; i < 40; ++i) {
      CMasqueSaisie m(m_q.get());
      m.Creer(i);
      CMasqueSaisie::ErrorPtr e;
      std::int32_t s = 0;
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
        m.GetAdrReponse(slot)->SetState(CReponse::kStored);
      }
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*m_q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
      m_answers.push_back({s, n});
    }
  }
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
  std::unique_ptr<CTraitement> Definition(CQuestionAna* line, CQuestionAna* column, std::int16_t lineKind,
                                          std::int16_t columnKind, std::int16_t tableKind,
                                          std::initializer_list<std::int32_t> calculations) {
    auto d = std::make_unique<CTraitement>(&m_etude);
    d->m_lineKind = lineKind;
    d->m_columnKind = columnKind;
    d->m_tableKind = tableKind;
    d->m_dims[0].question = line;
    d->m_dims[1].question = column;
    if (line)
      for (const auto& r : line->GetModalites()) {
        auto l = std::make_unique<CLigne>(r->GetShortCaption(1036));
        l->m_code = r->GetCode();
        d->m_dims[0].lines.push_back(std::move(l));
      }
    for (std::int32_t code : calculations) d->m_calculations.push_back(std::make_unique<CCalcul>("c", code, true));
    d->m_mergeOptions.m_mergeType = 0;
    return d;
  }

  struct SAnswer {
    std::int32_t single;
    double number;
  };
  std::unique_ptr<CQuestionnaire> m_q;
  std::vector<SAnswer> m_answers;
  CSurveyEtude m_etude;
};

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
  ASSERT_GT(counts[-2], 0);
  CMoteurTraitement engine(m_etude);
  ASSERT_EQ(engine.Run(Definition(single, nullptr, 0, 4, 1, {0, 1})), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  const auto& responses = single->GetModalites();
  for (std::size_t r = 0; r < responses.size(); ++r) {
    const std::int32_t code = responses[r]->GetCode();
    const double expected = counts.count(code) ? counts[code] : 0;
    EXPECT_EQ(t.GetValue(static_cast<int>(r), 0), expected) << "code " << code;
    EXPECT_DOUBLE_EQ(t.GetValue(static_cast<int>(r), 1), expected / answered * 100) << "code " << code;
  }
  EXPECT_EQ(t.m_baseTotal, answered);

  ASSERT_EQ(engine.Run(Definition(number, nullptr, 5, 4, 3, {0, 2})), 1);
  ASSERT_EQ(engine.GetResultCount(), 2);
  EXPECT_DOUBLE_EQ(engine.GetResult(1)->GetValue(0, 0), numberSum / numbers);
  EXPECT_EQ(engine.GetResult(1)->GetValue(1, 0), numbers);

  ASSERT_EQ(engine.Run(Definition(single, number, 0, 5, 7, {4})), 1);
  ASSERT_EQ(engine.GetResultCount(), 3);
  const CTableau& means = *engine.GetResult(2);
  for (std::size_t r = 0; r < responses.size(); ++r) {
    const std::int32_t code = responses[r]->GetCode();
    EXPECT_DOUBLE_EQ(means.GetValue(static_cast<int>(r), 0), sums.count(code) ? sums[code] : 0) << "code " << code;
  }
}

}  // namespace
