// The study, answers and loader of the table engine's tests: answers by
// short name at the interview level, a weighting (7) and a sub-population
// (3) of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/study/Caches.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/StudyFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace zizuzoz::test {

// Answers at the interview level by short name, as a survey database gives them.
struct SLoaderAnswers {
  // Cells hold response positions counted from 0, while Closed gives the responses codes from 1:
  // cell 0 stands for code 1.
  std::map<std::string, CMatriceReponses> closed;
  std::map<std::string, std::vector<double>> numeric;
  std::map<std::string, std::vector<std::string>> open;
  // Counts the attempts to read, failed ones included, so a test can tell a cached answer from a
  // fresh read.
  int reads = 0;
};

// Serves answers from memory by the question's short name. It keeps references to the study and
// the answers, so both must outlive it. A name with no answers makes the read return false, with
// the name in m_error. The level passed to the reads is ignored.
class CLoaderSource : public CSourceReponses {
 public:
  CLoaderSource(CTestEtude& study, SLoaderAnswers& answers) : m_study(study), m_answers(answers) {}
  bool BuildKeyMap(int level, std::map<CCleReponse, std::int32_t>& keys) override {
    // The map's size before the insertion becomes the row number, so five distinct keys entering
    // an empty map get 0 to 4. A repeated key is not inserted and uses up no number.
    for (const CCleReponse& k : m_study.levelKeys[level])
      keys.emplace(k, static_cast<std::int32_t>(keys.size()));
    return true;
  }
  bool ReadClosedAtLevel(const CQuestionAna& q, int, CMatriceReponses& out) override {
    ++m_answers.reads;
    auto it = m_answers.closed.find(q.GetShortcut());
    if (it == m_answers.closed.end()) {
      m_error = LayerText("closed answers of " + q.GetShortcut());
      return false;
    }
    out = it->second;
    return true;
  }
  bool ReadOpen(const CQuestionAna& q, std::vector<std::string>& out) override {
    ++m_answers.reads;
    auto it = m_answers.open.find(q.GetShortcut());
    if (it == m_answers.open.end()) {
      m_error = LayerText("open answers of " + q.GetShortcut());
      return false;
    }
    out = it->second;
    return true;
  }
  bool ReadNumericAtLevel(const CQuestionAna& q, int, CVecteur& out) override {
    ++m_answers.reads;
    auto it = m_answers.numeric.find(q.GetShortcut());
    if (it == m_answers.numeric.end()) {
      m_error = LayerText("numeric answers of " + q.GetShortcut());
      return false;
    }
    // The vector is sized first because SetAt fills existing places by index.
    out = CVecteur(static_cast<std::int32_t>(it->second.size()));
    for (std::size_t i = 0; i < it->second.size(); ++i)
      out.SetAt(static_cast<std::int32_t>(i), it->second[i]);
    return true;
  }

 private:
  CTestEtude& m_study;
  SLoaderAnswers& m_answers;
};

class CLoaderStudy : public CTestEtude {
 public:
  // Each call makes a new source, yet they share one set of answers, so reads adds up over all of
  // them.
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool) override {
    return std::make_unique<CLoaderSource>(*this, answers);
  }
  SLoaderAnswers answers;
};

// Weightings and sub-populations of the tests' own: weighting 7 doubles the
// weight of every odd row, sub-population 3 keeps the first two rows.
class CTestLoader : public CLecteurDonnees {
 public:
  using CLecteurDonnees::CLecteurDonnees;
  int weightings = 0;

 protected:
  bool ComputeWeights(std::int32_t weighting, std::int32_t, CVecteurPoids& w,
                      SMessage& error) override {
    // Counted before the number is checked, so a refused weighting counts as well.
    ++weightings;
    if (weighting != 7) {
      error = LayerText("unknown weighting");
      return false;
    }
    // Scales the weights already there instead of setting them: five rows of weight 1 become 1, 2,
    // 1, 2, 1.
    for (std::int32_t i = 1; i < w.GetSize(); i += 2) w.SetAt(i, 2 * w.GetAt(i));
    return true;
  }
  bool ApplySubPopulation(std::int32_t s, std::int32_t, CVecteurPoids& w,
                          SMessage& error) override {
    if (s != 3) {
      error = LayerText("unknown sub-population");
      return false;
    }
    // Rows are zeroed and not removed, so the positions still match the answers. Combined with
    // weighting 7 the order does not matter, since doubling a zero leaves zero.
    for (std::int32_t i = 2; i < w.GetSize(); ++i) w.SetAt(i, 0);
    return true;
  }
};

// Sets up a study with one level of five interviews, two closed questions and a numeric one.
class LoaderReading : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    auto level = std::make_unique<CNiveau>(&m_loaderStudy);
    m_loaderStudy.m_levels.push_back(std::move(level));
    // The five keys must match the five entries of each answer list below, row for row.
    m_loaderStudy.levelKeys[0] = {{1}, {2}, {3}, {4}, {5}};
    m_loaderStudy.m_weightCache = std::make_unique<CCacheNiveau>(6);
    Closed(m_sex, "SEX", 2);
    Closed(m_brand, "BRAND", 3);
    m_age.SetShortcut("AGE");
    auto rows = [](std::initializer_list<std::int16_t> cells) {
      CMatriceReponses m(1);
      for (std::int16_t c : cells) m.SetAt(m.AddRow(), 0, c);
      return m;
    };
    // Row 4 has no SEX and row 2 a don't-know AGE, while BRAND is answered throughout, so tables
    // of these questions differ in their bases.
    m_loaderStudy.answers.closed["SEX"] = rows({0, 1, 1, 0, kEmptyCell});
    m_loaderStudy.answers.closed["BRAND"] = rows({2, 0, 1, 1, 2});
    m_loaderStudy.answers.numeric["AGE"] = {20, 30, kDontKnowValue, 50, 60};
  }
  void Closed(CQuestionAna& q, const char* name, int responses) {
    q.SetShortcut(name);
    for (int i = 0; i < responses; ++i) {
      auto r = std::make_unique<CModaliteAna>(&m_loaderStudy);
      r->SetCode(i + 1);
      q.AddModalite(std::move(r));
    }
  }

  // Declared before the questions, which take its address when they are built. Members are
  // destroyed in reverse order, so the study also outlives them.
  CLoaderStudy m_loaderStudy;
  CQuestionAna m_sex{&m_loaderStudy}, m_brand{&m_loaderStudy}, m_age{&m_loaderStudy};
};

// Builds a table definition by hand, filling the first dimension alone. The caller owns the
// result, but the question is held by plain pointer and must outlive it. Being inline lets several
// test sources include this header without clashing at link time.
inline std::unique_ptr<CTraitement> Definition(
    CEtude& study, CQuestionAna* question, std::int16_t lineKind, std::int16_t columnKind,
    std::int16_t tableKind, std::initializer_list<std::int32_t> lineCodes,
    std::initializer_list<std::int32_t> calculationCodes) {
  auto d = std::make_unique<CTraitement>(&study);
  d->m_lineKind = lineKind;
  d->m_columnKind = columnKind;
  d->m_tableKind = tableKind;
  d->m_title = "Table";
  d->m_dims[0].question = question;
  for (std::int32_t code : lineCodes) {
    auto line = std::make_unique<CLigne>("line " + std::to_string(code));
    line->m_code = code;
    d->m_dims[0].lines.push_back(std::move(line));
  }
  for (std::int32_t code : calculationCodes)
    d->m_calculations.push_back(
        std::make_unique<CCalcul>("calculation " + std::to_string(code), code, true));
  return d;
}

}  // namespace zizuzoz::test
