// The File menu's remote surveys under Xvfb, through the prompter: a live
// survey of the stand-in survey-task service (log-in, the tasks, the
// downloaded sample opening with the live database's connection and keys),
// the web interviews of the walked sample read from an SQLite table over
// ODBC and every write refused, and a survey of the field database.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LoopbackSurveyService.h"
#include "OdbcTestSupport.h"
#include "nuvcmn/Encryption.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "platform/files/Files.h"
#include "platform/odbc/Odbc.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/app/ImportInterviewsDlg.h"
#include "tools/app/OpenDatabaseSurveyDlgs.h"
#include "tools/app/OpenLiveSurveyDlg.h"
#include "tools/app/ToolsDocument.h"
#include "tools/app/ToolsFrame.h"
#include "tools/datastore/ToolsData.h"
#include "tools/roundtrip/tests/AnswerCompare.h"
#include "tools/shell/IniFile.h"

// Runs the tools application in the test process and works it as a user would: answers for
// dialogs, message boxes and file choices are queued first, then a command is picked from the menu
// bar and its modal windows consume them. Each test then checks that no answer is left over and
// looks at the document that opened, its data source and the stored settings. The fixture holds
// the temporary folder, the redirected data folder and the application, and settings are written
// before the application starts. Where interviews are read back, a map from interview number to
// seed lets each be compared with a new walk of the same seed.
extern const char* const kCommands_nuvratools_fr;
extern const char* const kCommands_nuvratools_en;

namespace {

using namespace nuvratools;
using nuvtest::CDialogUser;

// Shared ground of the tests. SetUp leaves the application unstarted, so that a test can write its
// settings first and then call Start, or call InitInstance itself when it needs a file opened.
class RemoteSurveyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // The tables outlive a fixture and SetUp runs again before the next test, so they are emptied
    // before being parsed anew.
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench)
                    .Parse(kCommands_nuvratools_fr, &error));
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish)
                    .Parse(kCommands_nuvratools_en, &error));
    // Both names are in place before the first CIniFile is made below and before InitInstance
    // runs.
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("NuvraToolsRemoteTest");
    // Downloads land in the test's own application-data folder.
    if (const char* was = std::getenv("XDG_DATA_HOME")) m_dataHome = was;
    // The environment belongs to the whole process, so the earlier value is kept above and
    // TearDown puts it back. The tests build their expected download paths from this same
    // "appdata" folder.
    platform::files::CreateFolders(m_dir.File("appdata"));
    ::setenv("XDG_DATA_HOME", m_dir.File("appdata").c_str(), 1);
    CIniFile ini;
    // Settings written by one test can be there for the next. With address, log-in and password
    // blank, the live dialog has nothing to connect with at its first opening, which the first
    // test relies on.
    ini.SetFieldApiUrl("");
    ini.SetFieldApiLogin("");
    ini.SetText("Settings", "FieldAPiPassword", "");
  }
  // Runs after a skipped test too, and after one that never started the application, so
  // ExitInstance is also called without an InitInstance before it.
  void TearDown() override {
    m_app.ExitInstance();
    // Lets events left over from the exit run while m_app and m_dir still exist.
    wxYield();
    if (m_dataHome)
      ::setenv("XDG_DATA_HOME", m_dataHome->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  // Call it once the settings are written and before FromMenu, which takes the main frame from
  // m_app. The check is an EXPECT because googletest's ASSERT macros cannot be used in a function
  // that returns a value.
  CMainFrame& Start() {
    EXPECT_TRUE(m_app.InitInstance({}));
    wxYield();
    return *m_app.GetMainFrame();
  }
  // The command picked from the menu bar shown, as a user picks it.
  void FromMenu(unsigned id) {
    CMainFrame& frame = *m_app.GetMainFrame();
    // A missing item ends this helper only, not the calling test. The caller's later check for
    // pending answers then fails too, since no dialog came to take them.
    ASSERT_TRUE(frame.GetMenuBar()->FindItem(platform::ui::WxId(id))) << id;
    // Chosen from the bar with the pointer; a greyed item is refused.
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id))) << id;
  }
  // Entries in the order shown, as UTF-8, so a comparison with a vector checks the order as well
  // as the names.
  static std::vector<std::string> Items(wxChoice& box) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < box.GetCount(); ++i) out.push_back(box.GetString(i).utf8_string());
    return out;
  }
  // The list opened with a click, the entry taken with the keys.
  static void Choose(wxChoice& box, const std::string& text) {
    // FindString ignores case unless told otherwise, so entries differing only in case could not
    // be told apart here.
    const int at = box.FindString(wxString::FromUTF8(text));
    ASSERT_NE(at, wxNOT_FOUND) << text;
    EXPECT_TRUE(nuvtest::ChooseFromList(box, at)) << text;
    // Gives the handlers of the selection time to run, so that fields filled from the chosen entry
    // can be read right after the call.
    nuvtest::PumpRounds();
  }
  // Members are destroyed in reverse order: the application goes first, while the folder holding
  // its files is still there. Keep m_dir above m_app.
  nuvtest::CTempFolder m_dir;
  // Empty when the variable was not set at all; TearDown then unsets it rather than leaving an
  // empty value.
  std::optional<std::string> m_dataHome;
  CNuvraToolsApp m_app;
};

// The walked file serves twice: its questionnaire becomes the download, its interviews are copied
// into the live database. What the application opens is then compared with a walk made afresh from
// each seed, so a wrong key, connection or copy shows as a difference in answers.
TEST_F(RemoteSurveyTest, ALiveSurveyDownloadsOpensAndGetsItsDatabaseAndKeys) {
  ODBC_READY_OR_SKIP();
  nuvremote::LoopbackSurveyService service;
  service.Start();
  // A skip or fatal failure raised inside Start returns from Start only, so the test has to look
  // for it and leave by itself.
  if (IsSkipped() || HasFatalFailure()) return;
  // The task's content: the walked sample's questionnaire as an exchange
  // file. Its interviews, their open answers enciphered under the task's
  // keys, live in a single-survey database whose connection the service
  // gives enciphered too.
  std::string error;
  const std::string walked = m_dir.File("walked.qes");
  {
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    nuvsample::SFieldwork work;
    ASSERT_TRUE(sample->SaveToQesFormat(walked) && nuvsample::RunFieldwork(walked, 8, work))
        << work.error;
  }
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(walked)) << q.GetLastError();
  q.PreparerSaisie();
  const std::string content = m_dir.File("content.qex");
  ASSERT_TRUE(q.SaveToExchangeFormat(content, "")) << q.GetLastError();
  // Kept to the end of the test: the downloaded file must equal these bytes exactly.
  std::string sample;
  ASSERT_TRUE(platform::files::ReadFile(content, sample));
  service.SetContent(sample);
  // Two different keys, so that taking one for the other would fail the key checks further down.
  const std::string regular(32, 'r'), anonymized(32, 'a');
  // Two lowercase digits a byte, high half first: 'r' is 0x72 and gives "72", so a key of 32 bytes
  // becomes 64 digits.
  const auto hex = [](const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes)
      out += "0123456789abcdef"[c >> 4], out += "0123456789abcdef"[c & 15];
    return out;
  };
  // Builds a key object from a sealed key and the private key that opens it. Each call makes its
  // own RSA pair, so the regular and the anonymized key share nothing.
  const auto dataKey = [](const std::string& clear) {
    std::string privateKey, publicKey, sealed;
    EXPECT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(privateKey, publicKey, true));
    EXPECT_TRUE(CEncryptionKey::EncryptWithPublicKey(publicKey, clear, sealed));
    return std::make_shared<CEncryptionKey>(reinterpret_cast<const std::uint8_t*>(sealed.data()),
                                            sealed.size(), privateKey);
  };
  // One string used three times: the store below writes through it, the service hands it out, and
  // the opened document must report the same text.
  const std::string live = odbctest::DriverText(odbctest::NewFile("live.db"));
  // Keyed by the number the live store gives an interview, not by its number in the walked file.
  std::map<std::int32_t, std::int32_t> seedOf;
  {
    CDBStructure db(walked);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> done;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, done)) << db.GetLastError();
    // The survey id here, 42, is the one the opened document must report for the task chosen in
    // the dialog.
    CDBStructureSingle store(live, 42);
    // The keys are set before the store is opened and before any interview is written, so that the
    // open answers go in enciphered.
    store.SetEncryptionKeys(dataKey(regular), dataKey(anonymized));
    ASSERT_TRUE(store.Open(false) && store.VerifyResponseStructure(q)) << store.GetLastError();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false)) << db.GetLastError();
      // WriteMasque hands back the stored number through this variable. Were two interviews given
      // the same number, seedOf would hold fewer entries than the store lists and the size check
      // below would fail.
      std::int32_t id = 0;
      ASSERT_TRUE(store.WriteMasque(q, m, id, seeds[i], agents[i], done[i] != 0, true))
          << store.GetLastError();
      seedOf[id] = seeds[i];
    }
  }
  service.Config()["connection"] = live;
  service.Config()["keys"] = {{"regular", hex(regular)}, {"anonymized", hex(anonymized)}};
  service.Config()["ready_after"] = 2;
  // Changes to Config are followed by WriteConfig to hand them to the service; here that happens
  // before the application makes its first request.
  service.WriteConfig();
  CMainFrame& frame = Start();
  // Nothing stored: the dialog opens quietly with an empty list. A wrong
  // password is refused with the service's reason, Connect then says so.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        // This body runs when the command opens the dialog, not here. It captures the test's
        // locals by reference, so the answer has to be used up before the test returns; an ASSERT
        // inside leaves the lambda only.
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        // The cast is unchecked: it rests on the IDD passed with this answer, which ties the body
        // to that dialog.
        auto& dlg = static_cast<COpenLiveSurveyDlg&>(u.Dialog());
        auto& list = *dlg.Item<wxChoice>(COpenLiveSurveyDlg::IDC_SURVEYS);
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_FALSE(list.IsEnabled());
        // The message is queued before the click because the box is modal: it opens and must be
        // answered while Click is still running. The same order holds for the other messages.
        nuvtest::Prompter().AnswerMessage(IDOK, platform::strings::LoadString(6001));
        u.Click(COpenLiveSurveyDlg::IDC_CONNECT);
        dlg.SetDlgItemText(COpenLiveSurveyDlg::IDC_URL, service.Address());
        dlg.SetDlgItemText(COpenLiveSurveyDlg::IDC_LOGIN, "nuv");
        dlg.SetDlgItemText(COpenLiveSurveyDlg::IDC_PASSWORD, "wrong");
        nuvtest::Prompter().AnswerMessage(IDOK, "Unauthorized");
        u.Click(COpenLiveSurveyDlg::IDC_CONNECT);
        // The quote and the backslash are characters that quoted text formats escape, so this
        // password tests both the log-in and the stored setting; it is read back unchanged at the
        // end.
        dlg.SetDlgItemText(COpenLiveSurveyDlg::IDC_PASSWORD, "s\"3\\cret");
        dlg.Item<wxCheckBox>(COpenLiveSurveyDlg::IDC_KEEP_PASSWORD)->SetValue(true);
        nuvtest::Prompter().AnswerMessage(IDOK, "Connecté!");
        u.Click(COpenLiveSurveyDlg::IDC_CONNECT);
        // Twice: no second log-in, the same message.
        nuvtest::Prompter().AnswerMessage(IDOK, "Connecté!");
        u.Click(COpenLiveSurveyDlg::IDC_CONNECT);
        EXPECT_EQ(Items(list),
                  (std::vector<std::string>{"Zèbre café", "Apples"}));  // the reply's order
        EXPECT_TRUE(list.IsEnabled());
        // OK without a survey keeps the dialog, the settings already written.
        nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez sélectionner une enquête!");
        u.Click(IDOK);
        EXPECT_TRUE(dlg.IsOpen());
        EXPECT_EQ(CIniFile().GetFieldApiUrl(), service.Address());
        Choose(list, "Zèbre café");
        nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-live-survey");
        u.Click(IDOK);
      },
      COpenLiveSurveyDlg::IDD);
  FromMenu(CMainFrame::kOpenLiveSurvey);
  // The streamed text is evaluated only when the check fails, so front() is not reached with an
  // empty list.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << nuvtest::Prompter().PendingAnswers().front();
  int logins = 0;
  // A comparison yields 0 or 1, which is added. Of the Connect clicks, the one without an address
  // sends no log-in, "wrong" sends one, the right password one, and the repeated click none: two
  // in all.
  for (const auto& r : service.Requests()) logins += r["path"] == "/Session";
  EXPECT_EQ(logins, 2);  // the refused one and the good one

  // The sample opened from the application-data folder, named after the task.
  ASSERT_EQ(frame.Children().size(), 1u);
  CToolsDocument& doc = frame.ActiveChild()->Document();
  // The service's address without its scheme and colon names the folder: port 8080 would give
  // "127.0.0.18080".
  const std::string expected = m_dir.File("appdata") + "/Nuvra/Tools/127.0.0.1" +
                               std::to_string(service.Port()) + "/Zèbre café.qex";
  EXPECT_EQ(doc.GetPath(), expected);
  std::string downloaded;
  ASSERT_TRUE(platform::files::ReadFile(expected, downloaded));
  EXPECT_EQ(downloaded, sample);
  EXPECT_EQ(doc.GetQuestionnaire()->GetNbreQuestion(), q.GetNbreQuestion());
  // The live database: the connection deciphered, the keys recovered, and
  // every interview read through them equal to a fresh walk.
  const CToolsData& data = *doc.GetData();
  EXPECT_EQ(data.GetSourceType(), CToolsData::single);
  EXPECT_EQ(data.GetSurveyId(), 42);
  EXPECT_EQ(data.GetConnection(), live);
  // Fatal, since the two checks below dereference the keys.
  ASSERT_TRUE(data.GetFirstKey() && data.GetSecondKey());
  EXPECT_EQ(data.GetFirstKey()->GetKey(), regular);
  EXPECT_EQ(data.GetSecondKey()->GetKey(), anonymized);
  auto store = data.CreateStructure();
  // The message tests the pointer again because the check also fails when no store was made.
  ASSERT_TRUE(store && store->Open(true)) << (store ? store->GetLastError() : "");
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store->GetInterviewIds(ids)) << store->GetLastError();
  EXPECT_EQ(ids.size(), seedOf.size());
  for (std::int32_t id : ids) {
    // The stored interview is read over the downloaded questionnaire and the walk made over the
    // local one, so equal answers also show that the two questionnaires agree.
    CMasqueSaisie read(doc.GetQuestionnaire()), fresh(&q);
    ASSERT_TRUE(store->ReadMasque(read, id, false)) << store->GetLastError();
    roundtrip::FreshWalk(fresh, seedOf[id]);
    EXPECT_EQ(roundtrip::Answers(read), roundtrip::Answers(fresh)) << id;
  }

  // Opened again with what was stored: connected at once, without a word.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        auto& dlg = static_cast<COpenLiveSurveyDlg&>(u.Dialog());
        // No message is queued this time: the list is already filled when the dialog opens, from
        // the stored address, log-in and password.
        EXPECT_EQ(Items(*dlg.Item<wxChoice>(COpenLiveSurveyDlg::IDC_SURVEYS)).size(), 2u);
        EXPECT_FALSE(dlg.m_token.empty());
        EXPECT_TRUE(dlg.Item<wxCheckBox>(COpenLiveSurveyDlg::IDC_KEEP_PASSWORD)->GetValue());
        // A changed password logs in again at OK; the box cleared, none is kept.
        dlg.SetDlgItemText(COpenLiveSurveyDlg::IDC_PASSWORD, "typo");
        // Editing the password drops the token at once. OK therefore has to log in again and meets
        // the refusal, instead of going on with the earlier session.
        EXPECT_TRUE(dlg.m_token.empty());
        dlg.Item<wxCheckBox>(COpenLiveSurveyDlg::IDC_KEEP_PASSWORD)->SetValue(false);
        nuvtest::Prompter().AnswerMessage(IDOK, "Unauthorized");
        u.Click(IDOK);
        EXPECT_TRUE(dlg.IsOpen());
        u.Click(IDCANCEL);
      },
      COpenLiveSurveyDlg::IDD);
  FromMenu(CMainFrame::kOpenLiveSurvey);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(CIniFile().GetFieldApiPassword(), "s\"3\\cret");  // Cancel wrote nothing
}

// A download refused keeps the dialog; database settings refused are said,
// and the survey opens without a live database.
TEST_F(RemoteSurveyTest, ALiveSurveysRefusalsAreShown) {
  nuvremote::LoopbackSurveyService service;
  service.Start();
  if (IsSkipped() || HasFatalFailure()) return;
  std::string sample;
  // The bundled file itself serves as content; no interviews or keys are needed, as this test ends
  // with no live database.
  ASSERT_TRUE(platform::files::ReadFile(nuvtest::BundledSamplePath(), sample));
  service.SetContent(sample);
  // Task 7 is "Apples", as the survey id checked at the end shows. The fault makes its download
  // answer with status 500 while log-in and the task list still work.
  service.Config()["faults"] = {{"/SurveyTasks/7/Content", "500"}};
  service.WriteConfig();
  // Written before Start, so the dialog connects while opening and its list is ready for the
  // choice without a click on Connect.
  CIniFile ini;
  ini.SetFieldApiUrl(service.Address());
  ini.SetFieldApiLogin("nuv");
  ini.SetFieldApiPassword("s\"3\\cret");
  CMainFrame& frame = Start();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        auto& dlg = static_cast<COpenLiveSurveyDlg&>(u.Dialog());
        auto& list = *dlg.Item<wxChoice>(COpenLiveSurveyDlg::IDC_SURVEYS);
        Choose(list, "Apples");
        nuvtest::Prompter().AnswerMessage(IDOK, "Internal Server Error");
        u.Click(IDOK);
        EXPECT_TRUE(dlg.IsOpen());
        // The assignment replaces the whole set of faults: the content can now be downloaded and
        // only the database settings fail. The second OK thus shows the same message but closes
        // the dialog and opens the survey.
        service.Config()["faults"] = {{"/SurveyTasks/7/DatabaseSettings", "500"}};
        service.WriteConfig();
        nuvtest::Prompter().AnswerMessage(IDOK, "Internal Server Error");
        u.Click(IDOK);
      },
      COpenLiveSurveyDlg::IDD);
  FromMenu(CMainFrame::kOpenLiveSurvey);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(frame.Children().size(), 1u);
  const CToolsData& data = *frame.ActiveChild()->Document().GetData();
  EXPECT_EQ(data.GetSurveyId(), 7);
  EXPECT_TRUE(data.GetConnection().empty());
  EXPECT_FALSE(data.GetFirstKey() || data.GetSecondKey());
}

// Calls the dialog's static helpers only; no window is opened and the application is not started.
TEST_F(RemoteSurveyTest, TheLiveDialogsFolderAndFileNames) {
  EXPECT_EQ(COpenLiveSurveyDlg::ContentFolder("Tools", "https://h:8443/api"),
            COpenLiveSurveyDlg::ContentFolder("Tools", "http://h:8443/api"));
  EXPECT_EQ(COpenLiveSurveyDlg::ContentFolder("Tools", "https://h:8443/api"),
            m_dir.File("appdata") + "/Nuvra/Tools/h8443api");
  for (const char* name : {"../../etc/passwd", "a/b\\c:d*e?f\"g<h>i|j", "..", ".", "", "x\ny"}) {
    const std::string safe = COpenLiveSurveyDlg::SafeFileName(name);
    EXPECT_EQ(safe.find_first_of("/\\:*?\"<>|\n"), std::string::npos) << name;
    // Rejects a result made of dots alone, and an empty one too, as the search then finds nothing.
    // Names such as ".." and "" must therefore come back as something else.
    EXPECT_NE(safe.find_first_not_of('.'), std::string::npos) << name;
  }
  EXPECT_EQ(COpenLiveSurveyDlg::SafeFileName("Zèbre café"), "Zèbre café");
}

// The interviews pass from the walked file through raw SQL into a table, then back through the
// document's store. The store has to open for reading only and refuse writing and deletion.
TEST_F(RemoteSurveyTest, WebInterviewsAreReadFromTheirTableAndNeverWritten) {
  ODBC_READY_OR_SKIP();
  // The walked sample's interviews, copied into the runtime's table under
  // other numbers: what is read comes from the table.
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string walked = m_dir.File("walked.qes");
  nuvsample::SFieldwork work;
  ASSERT_TRUE(sample->SaveToQesFormat(walked) && nuvsample::RunFieldwork(walked, 12, work))
      << work.error;
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(walked)) << q.GetLastError();
  q.PreparerSaisie();
  const std::string connection = odbctest::DriverText(odbctest::NewFile("web.db"));
  std::map<std::int32_t, std::int32_t> seedOf;
  std::vector<std::int32_t> expectedIds;
  {
    CDBStructure db(walked);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> done;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, done)) << db.GetLastError();
    platform::odbc::Connection raw;
    platform::odbc::Error e;
    ASSERT_TRUE(raw.Open(connection, false, e)) << e.Text();
    // The name holds a space, hence the brackets in the SQL; the dialog is given the bare name
    // "Web Runs".
    ASSERT_TRUE(raw.Run(
        "CREATE TABLE [Web Runs] (Seed INTEGER, IsCompleted INTEGER, InterviewType INTEGER, "
        "InterviewData BLOB)",
        {}, e))
        << e.Text();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false)) << db.GetLastError();
      std::string bytes;
      ASSERT_TRUE(m.SaveToFile(bytes));
      // Every fourth is a test run of the runtime (a negative type): no interview.
      const bool test = i % 4 == 3;
      // With 12 interviews, i runs from 0 to 11 and the numbers from 1000 to 1011. Rows 1003, 1007
      // and 1011 are test runs, which leaves nine interviews expected.
      const std::int32_t number = 1000 + static_cast<std::int32_t>(i);
      ASSERT_TRUE(raw.Run(
          "INSERT INTO [Web Runs] VALUES (?, ?, ?, ?)",
          {platform::jet::Value::Long(number), platform::jet::Value::Long(done[i]),
           platform::jet::Value::Long(test ? -1 : 0),
           platform::jet::Value::Bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))},
          e))
          << e.Text();
      if (!test) {
        expectedIds.push_back(number);
        seedOf[number] = seeds[i];
      }
    }
  }
  // A row the runtime began without its data: listed, not readable.
  {
    // A second connection, opened after the block above has closed its own.
    platform::odbc::Connection raw;
    platform::odbc::Error e;
    ASSERT_TRUE(raw.Open(connection, false, e)) << e.Text();
    ASSERT_TRUE(raw.Run("INSERT INTO [Web Runs] VALUES (2000, 0, 0, NULL)", {}, e)) << e.Text();
  }
  // Added last because the list is compared in order and 2000 is the highest number.
  expectedIds.push_back(2000);
  // Blank, so that the dialog has no connection to offer and must ask for one below.
  CIniFile().SetWebInterviewDBConnectionString("");
  CMainFrame& frame = Start();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        auto& dlg = static_cast<COpenWebInterviewSurveyDlg&>(u.Dialog());
        // Each missing entry is named and the dialog stays.
        nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez sélectionner un fichier QES!");
        u.Click(IDOK);
        // The file choice is queued before Browse is clicked, for the same reason as the messages:
        // the click does not return until it is answered.
        nuvtest::Prompter().AnswerFile({walked});
        u.Click(COpenWebInterviewSurveyDlg::IDC_BROWSE);
        EXPECT_EQ(dlg.GetDlgItemText(COpenWebInterviewSurveyDlg::IDC_QES), walked);
        nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez entrer une chaine de connection!");
        u.Click(IDOK);
        dlg.SetDlgItemText(COpenWebInterviewSurveyDlg::IDC_CONNECTION, connection);
        nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez entrer une table web !");
        u.Click(IDOK);
        EXPECT_TRUE(dlg.IsOpen());
        dlg.SetDlgItemText(COpenWebInterviewSurveyDlg::IDC_TABLE, "Web Runs");
        nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-web-interviews");
        u.Click(IDOK);
      },
      COpenWebInterviewSurveyDlg::IDD);
  FromMenu(CMainFrame::kOpenWebInterview);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(frame.Children().size(), 1u);
  CToolsDocument& doc = frame.ActiveChild()->Document();
  ASSERT_EQ(doc.GetSourceType(), CToolsData::webInterview);

  // Every interview of the table, each equal to a fresh walk of its respondent.
  auto store = doc.GetData()->CreateStructure();
  ASSERT_TRUE(store);
  // A refused opening for writing leaves the store usable: the same object is opened for reading
  // next.
  EXPECT_FALSE(store->Open(false));
  EXPECT_EQ(store->GetLastError(), platform::strings::LoadString(64206));
  ASSERT_TRUE(store->Open(true)) << store->GetLastError();
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store->GetInterviewIds(ids)) << store->GetLastError();
  EXPECT_EQ(ids, expectedIds);
  CMasqueSaisie empty(doc.GetQuestionnaire());
  EXPECT_FALSE(store->ReadMasque(empty, 2000, false));
  EXPECT_EQ(store->GetLastError(), "The interview 2000 of Web Runs holds no data.");
  // Drops 2000, the row without data, which the comparison above showed to be the last.
  ids.pop_back();
  for (std::int32_t id : ids) {
    CMasqueSaisie read(doc.GetQuestionnaire()), fresh(&q);
    ASSERT_TRUE(store->ReadMasque(read, id, false)) << store->GetLastError();
    roundtrip::FreshWalk(fresh, seedOf[id]);
    EXPECT_EQ(roundtrip::Answers(read), roundtrip::Answers(fresh)) << id;
    // A copy, since WriteMasque takes the number by reference and id is still needed for the
    // messages.
    std::int32_t newId = id;
    EXPECT_FALSE(store->WriteMasque(*doc.GetQuestionnaire(), read, newId, 1, 1, true, false));
    EXPECT_EQ(store->GetLastError(), platform::strings::LoadString(64206));
  }
  EXPECT_FALSE(store->DeleteAllInterviews(*doc.GetQuestionnaire()));
  // The connection is kept for the next time; the table is asked again.
  EXPECT_EQ(CIniFile().GetWebInterviewDBConnectionString(), connection);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        auto& dlg = static_cast<COpenWebInterviewSurveyDlg&>(u.Dialog());
        EXPECT_EQ(dlg.GetDlgItemText(COpenWebInterviewSurveyDlg::IDC_CONNECTION), connection);
        EXPECT_EQ(dlg.GetDlgItemText(COpenWebInterviewSurveyDlg::IDC_TABLE), "");
        u.Click(IDCANCEL);
      },
      COpenWebInterviewSurveyDlg::IDD);
  FromMenu(CMainFrame::kOpenWebInterview);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// The field database supplies the list and prefills the dialog; the survey database typed in is a
// separate connection, and it is the one the opened document must hold.
TEST_F(RemoteSurveyTest, AFieldSurveyOpensOnItsSurveyDatabase) {
  ODBC_READY_OR_SKIP();
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string qes = m_dir.File("field.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(qes));
  // The older layout (no InterviewStorage): a test survey, a deleted one
  // and one without an id are never listed.
  const std::string field = odbctest::DriverText(odbctest::NewFile("field.db"));
  {
    platform::odbc::Connection db;
    platform::odbc::Error e;
    ASSERT_TRUE(db.Open(field, false, e)) << e.Text();
    ASSERT_TRUE(
        db.Run("CREATE TABLE Surveys (SurveyID INTEGER, SurveyTitle TEXT, SurveyPath TEXT, "
               "IsUsingSQLServer INTEGER, SurveyType INTEGER, Deleted INTEGER)",
               {}, e));
    // Five rows, of which two may be listed: 8 has a survey type of 1, 9 is marked deleted and 0
    // has no usable id. Zinc is inserted before Apples but expected after it, so the list is
    // sorted by title rather than in table order.
    ASSERT_TRUE(
        db.Run("INSERT INTO Surveys VALUES (12, 'Zinc', ?, 1, 0, 0), (7, 'Apples', ?, 0, 0, 0), "
               "(8, 'Test', ?, 0, 1, 0), (9, 'Gone', ?, 0, 0, 1), (0, 'None', ?, 0, 0, 0)",
               {platform::jet::Value(qes), platform::jet::Value(qes), platform::jet::Value(qes),
                platform::jet::Value(qes), platform::jet::Value(qes)},
               e))
        << e.Text();
  }
  CIniFile ini;
  ini.SetFieldDBConnectionString(field);
  // Blank, so that the first OK meets the missing connection.
  ini.SetDBConnectionString("");
  CMainFrame& frame = Start();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        auto& dlg = static_cast<CSelectFieldTaskDlg&>(u.Dialog());
        auto& box = *dlg.Item<wxChoice>(CSelectFieldTaskDlg::IDC_SURVEYS);
        EXPECT_EQ(Items(box), (std::vector<std::string>{"Apples", "Zinc"}));
        EXPECT_EQ(Items(*dlg.Item<wxChoice>(CSelectFieldTaskDlg::IDC_STORAGE)).size(), 3u);
        Choose(box, "Zinc");
        EXPECT_EQ(dlg.GetDlgItemText(CSelectFieldTaskDlg::IDC_QES), qes);
        EXPECT_EQ(dlg.GetDlgItemText(CSelectFieldTaskDlg::IDC_SURVEYID), "12");
        // Zinc's row has IsUsingSQLServer at 1, and that selects entry 1 of the three storages.
        EXPECT_EQ(dlg.Item<wxChoice>(CSelectFieldTaskDlg::IDC_STORAGE)->GetSelection(), 1);
        // SQL Server storage needs the survey database.
        nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez entrer une chaine de connection!");
        u.Click(IDOK);
        // Nothing below opens a store on this text; it only has to reach the document's data and
        // the stored setting unchanged.
        dlg.SetDlgItemText(CSelectFieldTaskDlg::IDC_SURVEYDB, "DSN=Surveys");
        nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-field-survey");
        u.Click(IDOK);
      },
      CSelectFieldTaskDlg::IDD);
  FromMenu(CMainFrame::kOpenFieldSurvey);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(frame.Children().size(), 1u);
  const CToolsData& data = *frame.ActiveChild()->Document().GetData();
  EXPECT_EQ(data.GetSourceType(), CToolsData::database);
  EXPECT_EQ(data.GetSurveyId(), 12);
  EXPECT_EQ(data.GetConnection(), "DSN=Surveys");
  EXPECT_EQ(CIniFile().GetDBConnectionString(), "DSN=Surveys");
}

// Fusion > "Interviews...": "Terrain" takes the source from a survey of the
// field database, its file, storage, connection and id.
TEST_F(RemoteSurveyTest, TheInterviewImportTakesItsSourceFromTheFieldDatabase) {
  ODBC_READY_OR_SKIP();
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  // Two copies of one sample under different names, so that the path put in the source field can
  // only have come from the survey's row.
  const std::string source = m_dir.File("source.qes"), target = m_dir.File("target.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(source) && sample->SaveToQesFormat(target));
  const std::string field = odbctest::DriverText(odbctest::NewFile("field2.db"));
  {
    platform::odbc::Connection db;
    platform::odbc::Error e;
    ASSERT_TRUE(db.Open(field, false, e)) << e.Text();
    ASSERT_TRUE(
        db.Run("CREATE TABLE Surveys (SurveyID INTEGER, SurveyTitle TEXT, SurveyPath TEXT, "
               "IsUsingSQLServer INTEGER, SurveyType INTEGER, Deleted INTEGER)",
               {}, e));
    ASSERT_TRUE(db.Run("INSERT INTO Surveys VALUES (7, 'Apples', ?, 0, 0, 0)", {platform::jet::Value(source)}, e))
        << e.Text();
  }
  CIniFile ini;
  ini.SetFieldDBConnectionString(field);
  // Called directly instead of through Start because the target file has to be open before the
  // import command is picked.
  ASSERT_TRUE(m_app.InitInstance({target}));
  wxYield();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        EXPECT_TRUE(u.Dialog().GetDlgItemText(kImportSourcePath).empty());
        // The picker's answer is queued from inside the outer dialog's body, as the picker opens
        // on top of it during the click on kImportFieldSurvey.
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              CDialogUser picker(inner);
              ASSERT_TRUE(picker.Ready());
              auto& dlg = static_cast<CSelectFieldTaskDlg&>(picker.Dialog());
              Choose(*dlg.Item<wxChoice>(CSelectFieldTaskDlg::IDC_SURVEYS), "Apples");
              picker.Click(IDOK);
            },
            CSelectFieldTaskDlg::IDD);
        EXPECT_TRUE(u.Click(kImportFieldSurvey));
        // By the time that click returns, the picker has closed and the fields are filled. Apples
        // has IsUsingSQLServer at 0, so the source kind is entry 0.
        EXPECT_EQ(u.Dialog().GetDlgItemText(kImportSourcePath), source);
        EXPECT_EQ(u.Dialog().Item<wxChoice>(kImportSourceKind)->GetSelection(), 0);
        EXPECT_EQ(u.Dialog().GetDlgItemText(kImportSurveyId), "7");
        // Cancelled on purpose: the test covers how the source is filled in and imports nothing.
        u.Click(IDCANCEL);
      },
      CImportInterviewsDlg::IDD);
  FromMenu(CMainFrame::kImportInterviews);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
