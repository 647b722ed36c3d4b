// Zizuzoz opening what it is given: the bundled survey before any interview,
// and files that are no survey, each refused with a message naming it, the
// file left as it was.
#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <cstdio>
#include <random>

#include "analysis/app/tests/AppWindowFixture.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/SampleFixture.h"

using namespace zizuzoz;

namespace {

class Opening : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string error;
    m_questionnaire = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(m_questionnaire) << error;
  }
  std::unique_ptr<CQuestionnaire> m_questionnaire;
};

// As the sample build writes it (no response table yet) and as the store makes it.
TEST_F(Opening, TheSurveyWithoutInterviewsOpensWithNone) {
  const std::string written = m_dir.File("cafe.qes"), stored = m_dir.File("stored.qes");
  ASSERT_TRUE(m_questionnaire->SaveToQesFormat(written)) << m_questionnaire->GetLastError();
  ASSERT_TRUE(nuvtest::MakeSurveyFile(stored, *m_questionnaire));
  ASSERT_TRUE(StartApp({}));
  for (const std::string& path : {written, stored}) {
    SCOPED_TRACE(path);
    // Any message here (a database error) fails the test.
    ASSERT_TRUE(m_app->OpenDocumentFile(path));
    ASSERT_TRUE(m_app->IsStudyOpen());
    EXPECT_EQ(m_app->GetInterviewCount(), 0);
    EXPECT_EQ(Frame().GetInterviewLabel()->GetLabel(), "In.: 0");
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(1), "In.: 0");
  }
}

TEST_F(Opening, FilesThatAreNoSurveyAreRefusedByNameAndLeftAsTheyWere) {
  const std::string survey = m_dir.File("cafe.qes");
  ASSERT_TRUE(nuvtest::MakeSurveyFile(survey, *m_questionnaire));
  std::string surveyBytes;
  ASSERT_TRUE(platform::files::ReadFile(survey, surveyBytes));
  std::mt19937 rng(101);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::string other = m_dir.File("other.qes");
  {
    auto db = platform::jet::Database::Create(other);
    db.Execute("CREATE TABLE Questionnaire (Nom TEXT)");
  }
  std::string otherBytes;
  ASSERT_TRUE(platform::files::ReadFile(other, otherBytes));
  // Each refusal in the French program says what is wrong with the file in
  // French; the database's own text comes only after "Détail".
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"random.qes", noise, "n'est pas une base de données"},
      {"truncated.qes", surveyBytes.substr(0, 3000), "endommagé ou tronqué"},
      {"header-only.qes", surveyBytes.substr(0, 100), "endommagé ou tronqué"},
      {"empty.qes", "", "n'est pas une base de données"},
      {"text.qes", "CodeQuestion;Questionnaire\n", "n'est pas une base de données"},
      {"another-sqlite.qes", otherBytes, "n'a pas de table"},
  };
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  ASSERT_TRUE(StartApp({}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_dir.File(c.name);
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, c.bytes));
    nuvtest::Prompter().AnswerMessage(IDOK, c.name);
    EXPECT_FALSE(m_app->OpenDocumentFile(path));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_FALSE(m_app->IsStudyOpen());
    ASSERT_FALSE(nuvtest::Prompter().History().empty());
    const std::string shown = nuvtest::Prompter().History().back().text;
    EXPECT_NE(shown.find(path), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
    const std::string lead = shown.substr(0, shown.find("\nDétail : "));
    for (const char* english : {"database", "Cannot", "Unrecognized", "file is", "corrupt"})
      EXPECT_EQ(lead.find(english), std::string::npos) << shown;
    std::string after;
    ASSERT_TRUE(platform::files::ReadFile(path, after));
    EXPECT_EQ(after, c.bytes);
  }
  // A survey another program holds in a write transaction: refused, once its
  // lock outlasts the wait, as locked by another program.
  {
    const std::string held = m_dir.File("held.qes"), ready = m_dir.File("held.ready"), done = m_dir.File("held.done");
    ASSERT_TRUE(platform::files::WriteFileAtomic(held, surveyBytes));
    const std::string script =
        "import os, sqlite3, sys, time\n"
        "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "c.execute('BEGIN EXCLUSIVE')\n"
        "open(sys.argv[2], 'w').close()\n"
        "while not os.path.exists(sys.argv[3]): time.sleep(0.05)\n"
        "c.execute('ROLLBACK')\n";
    ASSERT_TRUE(platform::files::WriteFileAtomic(m_dir.File("hold.py"), script));
    FILE* holder = ::popen(("python3 '" + m_dir.File("hold.py") + "' '" + held + "' '" + ready + "' '" + done + "'").c_str(), "r");
    ASSERT_TRUE(holder);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return platform::files::PathExists(ready); }, 30000));
    nuvtest::Prompter().AnswerMessage(IDOK, "held.qes");
    EXPECT_FALSE(m_app->OpenDocumentFile(held));
    ASSERT_FALSE(nuvtest::Prompter().History().empty());
    const std::string shown = nuvtest::Prompter().History().back().text;
    EXPECT_NE(shown.find("verrouillé par un autre programme"), std::string::npos) << shown;
    EXPECT_NE(shown.find(held), std::string::npos) << shown;
    ASSERT_TRUE(platform::files::WriteFileAtomic(done, ""));
    ::pclose(holder);
    std::string after;
    ASSERT_TRUE(platform::files::ReadFile(held, after));
    EXPECT_EQ(after, surveyBytes);
  }
  // A missing file too.
  nuvtest::Prompter().AnswerMessage(IDOK, "missing.qes");
  EXPECT_FALSE(m_app->OpenDocumentFile(m_dir.File("missing.qes")));
  EXPECT_FALSE(platform::files::PathExists(m_dir.File("missing.qes")));
  // The survey still opens afterwards.
  EXPECT_TRUE(m_app->OpenDocumentFile(survey));
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

}  // namespace
