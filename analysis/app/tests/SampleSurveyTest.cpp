// Zizuzoz on the coffee sample as the build writes it (500 seeded
// interviews, samples/SampleFieldwork.h): the program opens it with its
// interviews, and the flat count of SEXE read through the study's data
// loader shows the fieldwork's completes by sex, the same counts Python's
// sqlite3 reads in the file.
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/strings/CommandTable.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

using namespace zizuzoz;

namespace {

// Python's sqlite3 counting SEXE's codes (field "2;1") over the interviews,
// all of them and the completes; empty when Python cannot be run.
std::map<std::string, int> PythonCounts(const std::string& path) {
  const std::string script =
      "import sqlite3,sys\n"
      "c = sqlite3.connect(sys.argv[1])\n"
      "for k, n in c.execute('SELECT [2;1], COUNT(*) FROM [NUV Reponse1] GROUP BY 1'):\n"
      "    print('all', k, n)\n"
      "for k, n in c.execute('SELECT [2;1], COUNT(*) FROM [NUV Reponse1] WHERE Completed <> 0 "
      "GROUP BY 1'):\n"
      "    print('complete', k, n)\n";
  nuvtest::CTempFolder folder;
  const std::string file = folder.File("count.py");
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fputs(script.c_str(), f);
    std::fclose(f);
  }
  std::map<std::string, int> counts;
  FILE* p = popen(("python3 '" + file + "' '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return counts;
  char kind[16];
  int code = 0, n = 0;
  while (std::fscanf(p, "%15s %d %d", kind, &code, &n) == 3)
    counts[std::string(kind) + " " + std::to_string(code)] = n;
  pclose(p);
  return counts;
}

class SampleSurvey : public test::OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench)
                    .Parse(kCommands_zizuzoz_fr, &error))
        << error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish)
                    .Parse(kCommands_zizuzoz_en, &error))
        << error;
    m_survey = m_dir.File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(m_survey));
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, nuvsample::kSampleInterviews, m_fieldwork))
        << m_fieldwork.error;
  }
  void TearDown() override {
    if (m_app) m_app->ExitInstance();
    m_app.reset();
    wxYield();
    OutputTest::TearDown();
  }
  std::unique_ptr<CAnalyseApp> m_app;
  std::string m_survey;
  nuvsample::SFieldwork m_fieldwork;
};

TEST_F(SampleSurvey, OpensWithItsInterviewsAndTheFlatCountOfSexShowsTheQuotasShares) {
  m_app = std::make_unique<CAnalyseApp>();
  ASSERT_TRUE(m_app->InitInstance({m_survey}));
  wxYield();
  ASSERT_TRUE(m_app->IsStudyOpen());
  EXPECT_EQ(m_app->GetInterviewCount(), nuvsample::kSampleInterviews);
  EXPECT_EQ(m_app->GetMainFrame()->GetInterviewLabel()->GetLabel(),
            wxString::Format("In.: %d", nuvsample::kSampleInterviews));

  // The flat count of SEXE, as the table engine reads it.
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  ASSERT_NE(sex, nullptr);
  std::vector<std::int16_t> map;
  for (int k = 0; k < sex->GetNbreModalite(); ++k) map.push_back(static_cast<std::int16_t>(k));
  CLecteurDonnees loader(m_app->GetEtude());
  std::vector<double> counts;
  double base = 0, total = 0;
  std::string error;
  ASSERT_TRUE(loader.CountResponses(*sex, counts, base, total, map.data(), 0, -1, -1, error))
      << error;
  EXPECT_EQ(base, nuvsample::kSampleInterviews);

  // The same counts in the file, read by an outside reader.
  const std::map<std::string, int> python = PythonCounts(m_survey);
  if (python.empty() && (std::getenv("NUV_REQUIRE_ORACLES") || std::getenv("CI")))
    FAIL() << "python3 with sqlite3 is needed for this test";
  int men = 0, women = 0;
  for (int k = 0; k < sex->GetNbreModalite() && k < static_cast<int>(counts.size()); ++k) {
    const std::int32_t code = sex->ResponseAt(k).GetCode();
    if (code <= 0) continue;  // the special responses: none answered
    if (!python.empty())
      EXPECT_EQ(counts[static_cast<std::size_t>(k)], python.at("all " + std::to_string(code)));
    (k == 0 ? men : women) = static_cast<int>(counts[static_cast<std::size_t>(k)]);
  }
  EXPECT_EQ(men + women, nuvsample::kSampleInterviews);
  // The quota's shares: half men, half women, within the sampling's noise;
  // among completes the quota's cells are equal in both sexes.
  EXPECT_NEAR(men / static_cast<double>(nuvsample::kSampleInterviews), 0.5, 0.05);
  if (!python.empty()) {
    const std::int32_t manCode = sex->ResponseAt(0).GetCode(),
                       womanCode = sex->ResponseAt(1).GetCode();
    const int completedMen = python.at("complete " + std::to_string(manCode));
    const int completedWomen = python.at("complete " + std::to_string(womanCode));
    EXPECT_EQ(completedMen + completedWomen, m_fieldwork.completes);
    EXPECT_NEAR(completedMen / static_cast<double>(m_fieldwork.completes), 0.5, 0.05);
  }
}

}  // namespace
