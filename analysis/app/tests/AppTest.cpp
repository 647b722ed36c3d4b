#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <unistd.h>

#include <cstdlib>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tablewindow/TableauView.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/files/Files.h"
#include "samples/SampleFixture.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/TestPrompter.h"

extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

using namespace zizuzoz;
using namespace zizuzoz::test;
using platform::ui::SendCommand;

namespace {

class AppTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearCommandTables();
    platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_zizuzoz_fr);
    platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en);
    // The sample survey with a few interviews.
    m_survey = m_dir.File("cafe.qes");
    std::string error;
    m_questionnaire = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(m_questionnaire) << error;
    auto store = nuvtest::MakeSurveyFile(m_survey, *m_questionnaire);
    ASSERT_TRUE(store);
    for (int i = 0; i < kInterviews; ++i) {
      CMasqueSaisie m(m_questionnaire.get());
      m.Creer(i);
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*m_questionnaire, m, id, 1, 0, true, true, {}, nullptr))
          << store->GetLastError();
    }
  }
  void TearDown() override {
    if (m_app) m_app->ExitInstance();
    m_app.reset();
    wxYield();
    OutputTest::TearDown();
  }
  CMainFrame& Start(std::vector<std::string> arguments) {
    m_app = std::make_unique<CAnalyseApp>();
    EXPECT_TRUE(m_app->InitInstance(arguments));
    wxYield();
    return *m_app->GetMainFrame();
  }
  bool Enabled(unsigned id) { return platform::ui::QueryUpdate(*m_app->GetMainFrame(), id).m_enabled; }
  void Screenshot(wxWindow& window, const std::string& name) {
    window.Update();
    wxYield();
    wxClientDC dc(&window);
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size);
    {
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
    bitmap.ConvertToImage().SaveFile(
        wxString::FromUTF8((folder ? std::string(folder) + "/" : m_dir.Path()) + name), wxBITMAP_TYPE_PNG);
  }

  static constexpr int kInterviews = 7;
  std::unique_ptr<CQuestionnaire> m_questionnaire;
  std::unique_ptr<CAnalyseApp> m_app;
  std::string m_survey;
};

TEST_F(AppTest, StartsEmptyWithTheSplashUntilItsTick) {
  CMainFrame& frame = Start({});
  EXPECT_TRUE(frame.IsShown());
  EXPECT_TRUE(frame.IsMaximized());
  EXPECT_FALSE(m_app->IsStudyOpen());
  EXPECT_EQ(frame.GetQuestionTree(), nullptr);
  ASSERT_NE(frame.GetSplash(), nullptr);
  EXPECT_TRUE(frame.Timers().IsRunning(CMainFrame::kSplashTimer));
  frame.Timers().Fire(CMainFrame::kSplashTimer);
  EXPECT_EQ(frame.GetSplash(), nullptr);
  EXPECT_FALSE(Enabled(CMainFrame::kExportSubPopulation));
  EXPECT_FALSE(Enabled(CMainFrame::kCloseAll));
  EXPECT_TRUE(Enabled(CMainFrame::kFileOpen));
}

TEST_F(AppTest, SurveyOnTheCommandLineShowsItsTree) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_TRUE(m_app->IsStudyOpen());
  platform::ui::CMultiTree* tree = frame.GetQuestionTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_GT(tree->GetCount(), 20u);
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
  EXPECT_TRUE(tree->IsItemSelected(first));
  EXPECT_EQ(tree->GetFirstSelectedItem(), first);
  EXPECT_TRUE(tree->IsExpanded(first) || !tree->ItemHasChildren(first));
  EXPECT_EQ(m_app->GetInterviewCount(), kInterviews);
  EXPECT_EQ(frame.GetInterviewLabel()->GetLabel(), wxString::Format("In.: %d", kInterviews));
  // Questions carry their icons.
  int questions = 0;
  for (int i = 0; i < m_app->GetQuestionCount(); ++i)
    if (m_app->GetQuestionAt(i)->m_typeElement == 1) ++questions;
  EXPECT_GT(questions, 0);
  EXPECT_TRUE(Enabled(CMainFrame::kExportSubPopulation));
  frame.Timers().Fire(CMainFrame::kSplashTimer);
  Screenshot(frame, "zizuzoz-main-window.png");
}

TEST_F(AppTest, FileOpenThroughTheDialogAndANonSurvey) {
  CMainFrame& frame = Start({});
  const std::string other = m_dir.File("not-a-survey.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(other, "text"));
  nuvtest::Prompter().AnswerFile({other});
  EXPECT_TRUE(SendCommand(frame, CMainFrame::kFileOpen));
  EXPECT_FALSE(m_app->IsStudyOpen());
  nuvtest::Prompter().AnswerFile({m_survey});
  EXPECT_TRUE(SendCommand(frame, CMainFrame::kFileOpen));
  EXPECT_TRUE(m_app->IsStudyOpen());
  EXPECT_NE(frame.GetQuestionTree(), nullptr);
  nuvtest::Prompter().AnswerFile({});  // Cancel keeps the study
  EXPECT_TRUE(SendCommand(frame, CMainFrame::kFileOpen));
  EXPECT_TRUE(m_app->IsStudyOpen());
}

// Both exports refuse the open survey as their target, however it is spelt.
TEST_F(AppTest, ExportsNeverTargetTheOpenSurvey) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_EQ(symlink(m_survey.c_str(), m_dir.File("link.qes").c_str()), 0);
  int subPopulationDialogs = 0, exports = 0;
  std::string chosen;
  m_app->SetModalFactory(171, [&](wxWindow*, void* record) {
    ++subPopulationDialogs;
    chosen = *static_cast<std::string*>(record);
    return IDCANCEL;
  });
  m_app->SetModalFactory(250, [](wxWindow*, void*) { return IDOK; });
  m_app->SetModalFactory(-250, [&](wxWindow*, void*) { return ++exports, IDOK; });
  for (const std::string& target : {m_dir.File("./cafe.qes"), m_dir.File("link.qes")}) {
    for (unsigned command : {CMainFrame::kExportSubPopulation, CMainFrame::kExportQuestionSet}) {
      nuvtest::Prompter().AnswerFile({target});
      nuvtest::Prompter().AnswerMessage(IDOK, "different file");
      EXPECT_TRUE(SendCommand(frame, command));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << target;
    }
  }
  EXPECT_EQ(subPopulationDialogs, 0);
  EXPECT_EQ(exports, 0);
  const std::string elsewhere = m_dir.File("subset.qes");
  nuvtest::Prompter().AnswerFile({elsewhere});
  EXPECT_TRUE(SendCommand(frame, CMainFrame::kExportSubPopulation));
  EXPECT_EQ(subPopulationDialogs, 1);
  EXPECT_EQ(chosen, elsewhere);
  nuvtest::Prompter().AnswerFile({elsewhere});
  EXPECT_TRUE(SendCommand(frame, CMainFrame::kExportQuestionSet));
  EXPECT_EQ(exports, 1);
  // Without a factory the question list answers Cancel: no save dialog.
  m_app->SetModalFactory(250, nullptr);
  EXPECT_TRUE(SendCommand(frame, CMainFrame::kExportQuestionSet));
}

TEST_F(AppTest, TableWindowsAndTheirOwners) {
  CMainFrame& frame = Start({m_survey});
  int owner = 0;
  auto owned = MakeOutputTable(1, 1, 3, 3);
  auto borrowed = MakeOutputTable(1, 1, 3, 3);
  borrowed->m_ownedByWindow = 0;
  borrowed->m_owner = &owner;
  auto other = MakeOutputTable(1, 1, 3, 3);
  other->m_ownedByWindow = 0;
  m_app->ShowTableau(std::move(owned));
  m_app->ShowTableau(std::move(borrowed));
  m_app->ShowTableau(std::move(other));
  EXPECT_EQ(frame.TableWindows().size(), 3u);
  m_app->CloseResultWindowsOf(&owner);
  EXPECT_EQ(frame.TableWindows().size(), 2u);
  EXPECT_TRUE(Enabled(CMainFrame::kCloseAll));
  EXPECT_TRUE(SendCommand(frame, CMainFrame::kCloseAll));
  EXPECT_TRUE(frame.TableWindows().empty());
  EXPECT_NE(frame.GetQuestionTree(), nullptr);  // the questionnaire stays
}

TEST_F(AppTest, CalculatedQuestionsShareOneChapter) {
  Start({m_survey});
  const int before = m_app->GetQuestionCount();
  for (const char* name : {"Score", "Index"}) {
    auto q = std::make_unique<CQuestionAna>(m_app.get());
    q->m_typeElement = 1;
    q->SetLongCaption(name);
    m_app->AddCalculatedQuestion(std::move(q));
  }
  ASSERT_EQ(m_app->GetQuestionCount(), before + 3);
  EXPECT_EQ(m_app->GetQuestionAt(before)->GetCodeQuestion(), -100000);
  EXPECT_EQ(m_app->GetQuestionAt(before)->m_level, 1);
  EXPECT_EQ(m_app->GetQuestionAt(before + 2)->m_level, 2);
}

TEST_F(AppTest, ShowQuestionOncePerQuestion) {
  Start({m_survey});
  ASSERT_GT(m_app->GetQuestionCount(), 1);
  CQuestionAna* q = m_app->GetQuestionAt(1);
  m_app->ShowQuestion(q);
  m_app->ShowQuestion(q);
  CQuestionAna stranger(m_app.get());
  m_app->ShowQuestion(&stranger);
  EXPECT_EQ(m_app->m_shownQuestions, (std::vector<CQuestionAna*>{q}));
}

TEST_F(AppTest, TableOptionsFromTheMenu) {
  CMainFrame& frame = Start({});
  bool shown = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        shown = true;
        window.End(IDCANCEL);
      },
      284);
  EXPECT_TRUE(SendCommand(frame, CMainFrame::kTableOptions));
  EXPECT_TRUE(shown);
}

}  // namespace
