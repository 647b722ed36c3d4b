#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/ParamPop.h"
#include "mailer/sending/ProtectedStore.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

using namespace postrel;
using platform::ui::CModalWindow;

namespace {

class ParamPopTest : public MailerTest {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    MailerTest::SetUp();
  }
  // Types into the boxes as a user and presses OK (or only looks, for POP3).
  int Run(bool pop3, const std::string& name, const std::string& password,
          std::function<void(CParamPop&)> look = {}) {
    CParamPop dlg;
    dlg.m_isPop3 = pop3;
    nuvtest::Prompter().AnswerDialog(
        [&](CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          if (look) look(dlg);
          dlg.SetDlgItemText(CParamPop::kName, name);
          dlg.SetDlgItemText(CParamPop::kPassWord, password);
          user.Click(IDOK);
          user.WaitClosed();
        },
        CParamPop::IDD);
    return dlg.DoModal();
  }
};

std::string Column(const char* name) {
  platform::jet::Database db = platform::jet::Database::Open(ConfigPath());
  platform::jet::Recordset rs = db.OpenRecordset("Select * from ConnectionSMTP", platform::jet::dbOpenSnapshot);
  return rs.IsEOF() ? "<no row>" : rs.GetText(name);
}

}  // namespace

TEST_F(ParamPopTest, TheLogInRoundTripsAndConfigHoldsNoPassword) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  EXPECT_EQ(Run(false, "o'brien", "pa'ss word"), IDOK);
  EXPECT_EQ(g_sSMTPUserName, "o'brien");
  EXPECT_EQ(g_sSMTPPassword, "pa'ss word");
  EXPECT_EQ(Column("SMTPUserName"), "o'brien");
  EXPECT_EQ(Column("SMTPPassword"), "");
  ResetState();
  ASSERT_TRUE(OpenConfigAtStart().opened);
  std::string shownName, shownPassword;
  EXPECT_EQ(Run(false, "o'brien", "second", [&](CParamPop& d) {
              shownName = d.GetDlgItemText(CParamPop::kName);
              shownPassword = d.GetDlgItemText(CParamPop::kPassWord);
              EXPECT_TRUE(d.GetDlgItem(CParamPop::kPassWord)->HasFlag(wxTE_PASSWORD));
              EXPECT_FALSE(d.GetDlgItem(CParamPop::kMin)->IsShown());
            }),
            IDOK);
  EXPECT_EQ(shownName, "o'brien");
  EXPECT_EQ(shownPassword, "pa'ss word");
  std::string bytes;
  platform::files::ReadFile(ConfigPath(), bytes);
  EXPECT_EQ(bytes.find("second"), std::string::npos);
  EXPECT_EQ(bytes.find("pa'ss word"), std::string::npos);
  EXPECT_EQ(ReadSmtpPassword(), "second");
}

TEST_F(ParamPopTest, Pop3ModeShowsTheMinutesAndStoresNothing) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  std::string caption, first;
  unsigned count = 0;
  EXPECT_EQ(Run(true, "pop", "pw", [&](CParamPop& d) {
              caption = d.GetWindowText();
              auto* list = d.Item<wxChoice>(CParamPop::kMin);
              count = list->GetCount();
              first = std::string(list->GetStringSelection().utf8_str());
            }),
            IDOK);
  EXPECT_EQ(caption, "POP3 Parameters");
  EXPECT_EQ(count, 60u);
  EXPECT_EQ(first, "00");
  EXPECT_EQ(Column("SMTPUserName"), "<no row>");
  EXPECT_EQ(g_sSMTPUserName, "");
}

TEST_F(ParamPopTest, EachOkStoresWhatWasTypedInOneRowAndAFailedStoreKeepsTheWindowAndItsText) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  auto rows = [] {
    platform::jet::Database db = platform::jet::Database::Open(ConfigPath());
    platform::jet::Recordset rs = db.OpenRecordset("Select * from ConnectionSMTP", platform::jet::dbOpenSnapshot);
    int n = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) ++n;
    return n;
  };
  EXPECT_EQ(rows(), 0);
  // successive OKs, each read back by a fresh start; the log-in is used only with both
  struct Case {
    const char *name, *password;
  };
  const Case cases[] = {
      {"o'brien", "pw one"},  // the first OK inserts the row
      {"o'brien", ""},        // a name alone: stored, no log-in
      {"", "pw two"},         // a password alone, likewise
      {"", ""},               // both emptied: mails go without authentication
      {"nuv", "s3cret"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(false, c.name, c.password), IDOK) << c.name << "/" << c.password;
    EXPECT_EQ(rows(), 1) << c.name << "/" << c.password;
    EXPECT_EQ(Column("SMTPPassword"), "");
    ResetState();
    ASSERT_TRUE(OpenConfigAtStart().opened);
    EXPECT_EQ(g_sSMTPUserName, c.name);
    EXPECT_EQ(g_sSMTPPassword, c.password);
  }

  // a name the column cannot hold: said, the window stays with what was typed, nothing changes
  const std::string tooLong(51, 'u');
  CParamPop dlg;
  bool stayed = false;
  nuvtest::Prompter().AnswerDialog(
      [&](CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        dlg.SetDlgItemText(CParamPop::kName, tooLong);
        dlg.SetDlgItemText(CParamPop::kPassWord, "other");
        nuvtest::Prompter().AnswerMessage(IDOK);
        user.Click(IDOK);
        nuvtest::PumpRounds(10);
        stayed = dlg.IsOpen() && dlg.GetDlgItemText(CParamPop::kName) == tooLong &&
                 dlg.GetDlgItemText(CParamPop::kPassWord) == "other";
        user.Key(WXK_ESCAPE);
        user.WaitClosed();
      },
      CParamPop::IDD);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(g_sSMTPUserName, "nuv");
  EXPECT_EQ(g_sSMTPPassword, "s3cret");
  ResetState();
  ASSERT_TRUE(OpenConfigAtStart().opened);
  EXPECT_EQ(g_sSMTPUserName, "nuv");
  EXPECT_EQ(g_sSMTPPassword, "s3cret");
}
