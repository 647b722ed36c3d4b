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
