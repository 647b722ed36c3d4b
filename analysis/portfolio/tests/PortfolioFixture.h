// The portfolio tests' study: the bundled coffee sample with its 500 walked
// interviews, written once per test program and opened through the survey
// database sources as Zizuzoz opens it; definitions of a cross tab and a
// flat count of its questions, and their tables computed by the engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/compute/MoteurTraitement.h"
#include "analysis/data/DBSources.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/portfolio/DossierFile.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/tests/StudyFixture.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace zizuzoz::test {

// Prepares a real survey once and gives each test its own study loaded from it. The suite setup
// writes the survey file and then runs the interviews into it; SetUp sets the study's path before
// Load, because the source factories below read that path. Cross and Count build definitions on
// the loaded study, Compute turns one into a table, and Refs and ExpectSameCells serve the file
// tests that follow.
class CSampleEtude : public CTestEtude {
 public:
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override {
    // The source receives the address of recodes, so the vector belongs to the study and lives as
    // long as it does.
    return std::make_unique<CDBQuestionnaire>(this, m_databasePath, &recodes);
  }
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool) override {
    return std::make_unique<CDBReponses>(*this, m_databasePath, false);
  }
  std::vector<std::unique_ptr<CRecodage>> recodes;
};

class PortfolioTest : public OutputTest {
 protected:
  static void SetUpTestSuite() {
    s_folder = std::make_unique<nuvtest::CTempFolder>();
    s_survey = s_folder->File("cafe.qes");
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(s_survey));
    // Runs after the survey is saved, since the interviews are made on that file.
    ASSERT_TRUE(nuvsample::RunFieldwork(s_survey, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
  }
  static void TearDownTestSuite() { s_folder.reset(); }

  void SetUp() override {
    OutputTest::SetUp();
    m_study.m_databasePath = s_survey;
    ASSERT_TRUE(m_study.Load()) << m_study.m_errorText;
  }

  CQuestionAna* Q(const std::string& name) {
    CQuestionAna* q = m_study.FindQuestionByName(name);
    // EXPECT is used because a function that returns a value cannot use ASSERT. An unknown name
    // therefore comes back as null, and Cross and Count dereference it, so their names must exist
    // in the sample.
    EXPECT_NE(q, nullptr) << name;
    return q;
  }
  static void AllLines(CTraitement::Dimension& d, CQuestionAna& q) {
    for (int i = 0; i < q.GetNbreModalite(); ++i) {
      d.lines.push_back(std::make_unique<CLigne>(q.ResponseAt(i)));
    }
  }
  // Counts and column percentages of `lines` by `columns`.
  std::unique_ptr<CTraitement> Cross(const std::string& lines, const std::string& columns) {
    auto d = std::make_unique<CTraitement>(&m_study);
    d->m_tableKind = 2;
    d->m_lineKind = 0;
    d->m_columnKind = 0;
    d->m_dims[0].question = Q(lines);
    d->m_dims[1].question = Q(columns);
    AllLines(d->m_dims[0], *d->m_dims[0].question);
    AllLines(d->m_dims[1], *d->m_dims[1].question);
    for (std::int32_t code : {0, 2}) d->m_calculations.push_back(std::make_unique<CCalcul>("c", code, true));
    d->m_mergeOptions.m_mergeType = 0;
    d->m_title = lines + " x " + columns;
    return d;
  }
  std::unique_ptr<CTraitement> Count(const std::string& name) {
    auto d = std::make_unique<CTraitement>(&m_study);
    d->m_tableKind = 1;
    d->m_lineKind = 0;
    // A flat count fills the first dimension alone; the second keeps no question and no lines.
    d->m_columnKind = 4;
    d->m_dims[0].question = Q(name);
    AllLines(d->m_dims[0], *d->m_dims[0].question);
    for (std::int32_t code : {0, 1}) d->m_calculations.push_back(std::make_unique<CCalcul>("c", code, true));
    d->m_mergeOptions.m_mergeType = 0;
    d->m_title = name;
    return d;
  }
  // Takes the definition over, so a caller that needs it again passes a copy. A run without
  // results fails the test and returns null, which callers check before using the table.
  std::unique_ptr<CTableau> Compute(std::unique_ptr<CTraitement> definition) {
    CMoteurTraitement engine(m_study);
    engine.Run(std::move(definition));
    auto results = engine.TakeResults();
    EXPECT_FALSE(results.empty());
    return results.empty() ? nullptr : std::move(results.front());
  }
  // The pointers are borrowed: the list is valid while the elements live, and keeps their order.
  static DossierRefs Refs(const DossierElements& elements) {
    DossierRefs out;
    for (const auto& e : elements) out.push_back(e.get());
    return out;
  }
  static void ExpectSameCells(const CTableau& a, const CTableau& b) {
    // The sizes are checked fatally first, so the loops never ask b for a cell it lacks. The
    // values are then compared exactly, with no tolerance.
    ASSERT_EQ(a.m_rows, b.m_rows);
    ASSERT_EQ(a.m_columns, b.m_columns);
    for (int r = 0; r < a.m_rows; ++r)
      for (int c = 0; c < a.m_columns; ++c) EXPECT_EQ(a.GetValue(r, c), b.GetValue(r, c)) << r << "," << c;
  }

  static inline std::unique_ptr<nuvtest::CTempFolder> s_folder;
  static inline std::string s_survey;
  // The test framework creates a new fixture object per test, so changes to this study do not
  // reach the next one.
  CSampleEtude m_study;
};

}  // namespace zizuzoz::test
