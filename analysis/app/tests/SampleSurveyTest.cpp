// Zizuzoz on the coffee sample as the build writes it (500 seeded
// interviews, samples/SampleFieldwork.h): the program opens it with its
// interviews, and the flat count of SEXE read through the study's data
// loader shows the fieldwork's completes by sex, the same counts Python's
// sqlite3 reads in the file.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/TransferDlgs.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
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
      "    print('complete', k, n)\n"
      "for k, n in c.execute('SELECT [34;1], COUNT(*) FROM [NUV Reponse4] WHERE [34;1] > 0 GROUP "
      "BY 1'):\n"
      "    print('favourite', k, n)\n";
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

// Python's sqlite3 counting the values of one field of one table (NULL as "null").
std::map<std::string, int> PythonFieldCounts(const std::string& path, int table,
                                             const std::string& field) {
  nuvtest::CTempFolder folder;
  const std::string file = folder.File("field.py");
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fputs(
        "import sqlite3,sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "q = 'SELECT [%s], COUNT(*) FROM [NUV Reponse%s] GROUP BY 1' % (sys.argv[3], sys.argv[2])\n"
        "for k, n in c.execute(q):\n"
        "    print('null' if k is None else int(k), n)\n",
        f);
    std::fclose(f);
  }
  std::map<std::string, int> counts;
  const std::string command = "python3 '" + file + "' '" + path + "' " + std::to_string(table) +
                              " '" + field + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return counts;
  char value[32];
  int n = 0;
  while (std::fscanf(p, "%31s %d", value, &n) == 2) counts[value] = n;
  pclose(p);
  return counts;
}

// The answers' codes (positive ones) of a closed question as the outside reader sees them.
std::map<int, int> CodeCounts(const std::string& path, const CQuestion& q) {
  std::map<int, int> out;
  for (const auto& [value, n] :
       PythonFieldCounts(path, q.m_responseTable, std::to_string(q.GetCodeQuestion()) + ";1"))
    if (value != "null" && std::stoi(value) > 0) out[std::stoi(value)] = n;
  return out;
}

void ClickRow(wxListCtrl& list, int row) {
  wxRect rect;
  ASSERT_TRUE(list.GetItemRect(row, rect));
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.ClientToScreen(wxPoint(rect.x + 12, rect.y + rect.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpRounds(5);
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
  SMessage error;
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

  // PREFEREE takes its responses from BUES through its link alone: the
  // study offers the seven brands, and counts each as the file holds it.
  CQuestionAna* favourite = m_app->FindQuestionByName("PREFEREE");
  ASSERT_NE(favourite, nullptr);
  std::vector<std::int16_t> all;
  for (int k = 0; k < favourite->GetNbreModalite(); ++k)
    all.push_back(static_cast<std::int16_t>(k));
  ASSERT_TRUE(loader.CountResponses(*favourite, counts, base, total, all.data(), 0, -1, -1, error))
      << error;
  int brands = 0;
  for (int k = 0; k < favourite->GetNbreModalite() && k < static_cast<int>(counts.size()); ++k) {
    const std::int32_t code = favourite->ResponseAt(k).GetCode();
    if (code <= 0) continue;
    ++brands;
    if (!python.empty()) {
      const auto it = python.find("favourite " + std::to_string(code));
      EXPECT_EQ(counts[static_cast<std::size_t>(k)], it == python.end() ? 0 : it->second)
          << "brand " << code;
    }
  }
  EXPECT_EQ(brands, 7);
}

// Fichier > Exporter un ensemble de questions: SEXE and REGION chosen with the
// mouse in the question list, a version number typed, the target given in
// the save dialog. The new file reads in the store and in Python with the
// codes renumbered from 1 across the questionnaire, and opens in Zizuzoz with
// the same counts.
TEST_F(SampleSurvey, QuestionSetExportFromTheFileMenuOpensWithRenumberedCodes) {
  m_app = std::make_unique<CAnalyseApp>();
  ASSERT_TRUE(m_app->InitInstance({m_survey}));
  wxYield();
  CMainFrame& frame = *m_app->GetMainFrame();
  // The splash goes at its tick, before the user reaches the menus.
  if (frame.Timers().IsRunning(CMainFrame::kSplashTimer)) frame.Timers().Fire(CMainFrame::kSplashTimer);
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* region = m_app->FindQuestionByName("REGION");
  ASSERT_TRUE(sex && region);
  int sexIndex = -1, regionIndex = -1;
  for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
    if (m_app->GetQuestionAt(i) == sex) sexIndex = i;
    if (m_app->GetQuestionAt(i) == region) regionIndex = i;
  }
  ASSERT_TRUE(zizuzoz::test::ShownEnabled(frame, CMainFrame::kExportQuestionSet));
  using D = CQuestionListDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        for (int index : {sexIndex, regionIndex}) {
          const std::vector<int>& left = dialog.List(D::IDC_LEFT)->Elements();
          const auto at = std::find(left.begin(), left.end(), index);
          ASSERT_NE(at, left.end()) << index;
          ClickRow(*dialog.List(D::IDC_LEFT), static_cast<int>(at - left.begin()));
          user.Click(D::IDC_TO_RIGHT);
        }
        user.Click(D::IDC_VERSION);
        dialog.GotoDlgCtrl(D::IDC_NUMBER);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return user.FocusId() == D::IDC_NUMBER; }));
        user.Key('A', wxMOD_CONTROL);
        user.Key(WXK_DELETE);
        user.Type("7");
        EXPECT_EQ(dialog.GetDlgItemText(D::IDC_NUMBER), "7");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  const std::string target = m_dir.File("set.qes");
  nuvtest::Prompter().AnswerFile({target});
  EXPECT_TRUE(zizuzoz::test::FromMenu(frame, CMainFrame::kExportQuestionSet));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(platform::files::PathExists(target));

  CQuestionnaire back;
  ASSERT_TRUE(back.Read(target));
  ASSERT_EQ(back.GetNbreQuestion(), 3);
  EXPECT_EQ(back.GetQuestion(0).GetShortcut(), "Version");
  EXPECT_EQ(back.GetQuestion(1).GetShortcut(), "SEXE");
  EXPECT_EQ(back.GetQuestion(2).GetShortcut(), "REGION");
  // The source's own responses, codes 1, 2, ... across both questions.
  std::map<int, int> newCodeOf;  // source code -> exported code
  int next = 1;
  for (int q = 1; q <= 2; ++q) {
    const CQuestionAna& source = q == 1 ? *sex : *region;
    const CQuestion& copy = back.GetQuestion(q);
    int k = 0;
    for (int i = 0; i < source.GetNbreModalite(); ++i) {
      const std::int32_t code = source.ResponseAt(i).GetCode();
      if (code == -1 || code == -2) continue;
      ASSERT_LT(k, copy.GetNbreModalite());
      EXPECT_EQ(copy.GetModalite(k).GetCode(), next) << q << " " << i;
      if (code > 0) newCodeOf[code * 10 + q] = next;
      ++k, ++next;
    }
    EXPECT_EQ(k, copy.GetNbreModalite());
  }

  // Outside reader: every interview is there with the version, and each
  // answer under its new code.
  const std::map<std::string, int> versions =
      PythonFieldCounts(target, back.GetQuestion(0).m_responseTable,
                        std::to_string(back.GetQuestion(0).GetCodeQuestion()) + ";1");
  if (versions.empty() && (std::getenv("NUV_REQUIRE_ORACLES") || std::getenv("CI")))
    FAIL() << "python3 with sqlite3 is needed for this test";
  if (!versions.empty()) {
    EXPECT_EQ(versions, (std::map<std::string, int>{{"7", m_app->GetInterviewCount()}}));
    for (int q = 1; q <= 2; ++q) {
      const CQuestionAna& source = q == 1 ? *sex : *region;
      std::map<int, int> want;
      for (const auto& [code, n] : CodeCounts(m_survey, source))
        want[newCodeOf.at(code * 10 + q)] = n;
      EXPECT_EQ(CodeCounts(target, back.GetQuestion(q)), want) << q;
    }
  }

  // Zizuzoz opens it: the flat count of its SEXE equals the survey's.
  auto flatCount = [&](CQuestionAna& q) {
    std::vector<std::int16_t> map;
    for (int k = 0; k < q.GetNbreModalite(); ++k) map.push_back(static_cast<std::int16_t>(k));
    CLecteurDonnees loader(m_app->GetEtude());
    std::vector<double> counts;
    double base = 0, total = 0;
    SMessage error;
    EXPECT_TRUE(loader.CountResponses(q, counts, base, total, map.data(), 0, -1, -1, error))
        << error;
    std::map<std::string, double> byCaption;
    for (int k = 0; k < q.GetNbreModalite() && k < static_cast<int>(counts.size()); ++k)
      if (q.ResponseAt(k).GetCode() > 0)
        byCaption[q.ResponseAt(k).GetCaption()] = counts[static_cast<std::size_t>(k)];
    return byCaption;
  };
  const std::map<std::string, double> before = flatCount(*sex);
  const int interviews = m_app->GetInterviewCount();
  ASSERT_TRUE(m_app->OpenDocumentFile(target));
  EXPECT_EQ(m_app->GetInterviewCount(), interviews);
  CQuestionAna* copy = m_app->FindQuestionByName("SEXE");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(flatCount(*copy), before);
}

// The sub-population export keeps only the sub-population's interviews:
// "Femmes" stored in the survey, chosen in the sub-population dialog from the
// File menu, exported, read by Python and opened in Zizuzoz.
TEST_F(SampleSurvey, SubPopulationExportHoldsOnlyItsInterviews) {
  std::int32_t womanCode = 0;
  {
    m_app = std::make_unique<CAnalyseApp>();
    ASSERT_TRUE(m_app->InitInstance({m_survey}));
    wxYield();
    CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
    ASSERT_NE(sex, nullptr);
    womanCode = sex->ResponseAt(1).GetCode();
    CChampEtude women;
    women.m_name = "Femmes";
    women.m_operators = {1, 1, 1};  // AND: the empty conditions hold for everybody
    CChampCondition& c = women.m_conditions[0];
    c.m_kind = 0;  // one of the responses
    c.m_responses = {1};
    CEtude::EncodeQuestionKeys(sex, c.m_keys.m_code, c.m_keys.m_keys, c.m_keys.m_regroupingCode);
    m_app->ExitInstance();
    m_app.reset();
    wxYield();
    platform::jet::Database db = platform::jet::Database::Open(m_survey);
    SMessage error;
    ASSERT_TRUE(SaveSubPopulation(db, women, error)) << error;
  }
  m_app = std::make_unique<CAnalyseApp>();
  ASSERT_TRUE(m_app->InitInstance({m_survey}));
  wxYield();
  CMainFrame& frame = *m_app->GetMainFrame();
  // The splash goes at its tick, before the user reaches the menus.
  if (frame.Timers().IsRunning(CMainFrame::kSplashTimer)) frame.Timers().Fire(CMainFrame::kSplashTimer);
  ASSERT_TRUE(zizuzoz::test::ShownEnabled(frame, CMainFrame::kExportSubPopulation));
  // The user picks "Femmes" in dialog 171 and presses OK.
  auto pickWomen = [&] {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CSubPopulationDlg&>(user.Dialog());
          auto* combo = dialog.Item<wxComboBox>(CSubPopulationDlg::IDC_NAME);
          const int women = combo->FindString("Femmes");
          ASSERT_NE(women, wxNOT_FOUND);
          ASSERT_TRUE(nuvtest::ChooseFromList(*combo, women));
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CSubPopulationDlg::IDD);
  };
  const std::map<std::string, int> sexes = PythonFieldCounts(m_survey, 1, "2;1");
  const std::string target = m_dir.File("femmes.qes");
  nuvtest::Prompter().AnswerFile({target});
  pickWomen();
  EXPECT_TRUE(zizuzoz::test::FromMenu(frame, CMainFrame::kExportSubPopulation));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(platform::files::PathExists(target));
  const std::map<std::string, int> exported = PythonFieldCounts(target, 1, "2;1");
  if (exported.empty() && (std::getenv("NUV_REQUIRE_ORACLES") || std::getenv("CI")))
    FAIL() << "python3 with sqlite3 is needed for this test";
  if (!exported.empty()) {
    ASSERT_TRUE(sexes.count(std::to_string(womanCode)));
    EXPECT_EQ(exported, (std::map<std::string, int>{
                            {std::to_string(womanCode), sexes.at(std::to_string(womanCode))}}));
  }
  // Everybody under the completed-only setting: the completed interviews alone.
  m_app->m_completedOnly = true;
  const std::string completes = m_dir.File("completes.qes");
  ASSERT_TRUE(m_app->ExportSubPopulationTo(completes, -1));
  if (!exported.empty()) {
    int rows = 0;
    for (const auto& [value, count] : PythonFieldCounts(completes, 1, "Completed")) {
      EXPECT_NE(value, "0");
      rows += count;
    }
    EXPECT_EQ(rows, m_fieldwork.completes);
  }
  m_app->m_completedOnly = false;
  // The store reads the copy's questionnaire as the survey's.
  CQuestionnaire original, copy;
  ASSERT_TRUE(original.Read(m_survey));
  ASSERT_TRUE(copy.Read(target));
  EXPECT_EQ(copy.GetNbreQuestion(), original.GetNbreQuestion());
  // An unknown target folder: the failure is shown and nothing is written.
  const std::string nowhere = m_dir.File("no/such/folder/x.qes");
  nuvtest::Prompter().AnswerFile({nowhere});
  pickWomen();
  nuvtest::Prompter().AnswerMessage(IDOK, "");
  EXPECT_TRUE(zizuzoz::test::FromMenu(frame, CMainFrame::kExportSubPopulation));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(platform::files::PathExists(nowhere));
  // The open survey is refused before the dialog is shown.
  nuvtest::Prompter().AnswerFile({m_survey});
  nuvtest::Prompter().AnswerMessage(IDOK, "different file");
  EXPECT_TRUE(zizuzoz::test::FromMenu(frame, CMainFrame::kExportSubPopulation));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(m_app->OpenDocumentFile(target));
  if (!exported.empty()) EXPECT_EQ(m_app->GetInterviewCount(), sexes.at(std::to_string(womanCode)));
}

}  // namespace
