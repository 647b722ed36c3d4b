// A damaged survey named on NuvraEntry's command line is checked before
// anything is keyed, as NuvraTools checks it: named with its reason (the
// quick check's finding), offered read-only or not at all, and never
// written into, byte for byte (fixtures/damage_survey.py damages a copy of
// the bundled sample: a response table's leaf page, the schema's page, a
// file cut inside a table). The cases a clerk meets at open (a read-only
// folder, a damaged file, a response table missing) are one box each, in
// the program's own dialog and in the shipped program.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "EntryGuiFixture.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/process/tests/Python.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

// A namespace of its own: the tests are built as one unit with the others.
namespace damagedentry {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
using nuvtest::CDialogUser;

std::string PrintedBy(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DamagedSurvey : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    python = nuvtest::PythonWith("sqlite3");
    if (python.empty()) GTEST_SKIP() << "no Python with sqlite3";
    entrygui::PrepareProfile();
    sample = folder.File("sample.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(sample));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(sample, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
    nuvraentry::CIniFile ini;  // the sample's interviewer
    ini.SetSurname("Martin");
    ini.SetFirstname("Claire");
  }
  // A copy of the sample damaged as `how` says.
  std::string Damaged(const std::string& how, std::string* said = nullptr) {
    const std::string path = folder.File(how + ".qes");
    std::filesystem::copy_file(sample, path, std::filesystem::copy_options::overwrite_existing);
    const std::string out = PrintedBy("'" + python + "' '" + nuvtest::SourceDir() +
                                      "entry/app/tests/fixtures/damage_survey.py' '" + path + "' " + how);
    EXPECT_FALSE(out.empty()) << how;
    if (said) *said = out;
    return path;
  }
  nuvtest::CTempFolder folder;
  std::string sample, python;
};

TEST_F(DamagedSurvey, IsNamedWithItsReasonOfferedReadOnlyOrNotAtAllAndNeverWrittenInto) {
  struct SCase {
    const char* how;
    bool offered;  // read-only offered (the file still reads), else only named
  };
  for (const SCase c : {SCase{"leaf", true}, SCase{"catalogue", false}, SCase{"cut", false}}) {
    SCOPED_TRACE(c.how);
    const std::string path = Damaged(c.how);
    const std::string before = Bytes(path);
    // Refused: the question names the file and its reason; nothing opens.
    nuvtest::Prompter().AnswerMessage(c.offered ? IDNO : IDOK, c.offered ? "The survey file " + path + " is damaged ("
                                                                         : "The survey " + path + " cannot be opened: ");
    entrygui::RunMain(path, [&](CDialogUser&, CNuvraEntryDlg& d) {
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "not named";
      EXPECT_FALSE(d.Session().IsOpen());
    });
    std::string said;
    for (const auto& shown : nuvtest::Prompter().History())
      if (shown.kind == platform::ui::CTestPrompter::Kind::Message) said = shown.text;
    // The reason: the quick check's finding, or the open's own case.
    EXPECT_NE(said.find(c.offered ? "out of range" : "is damaged"), std::string::npos) << said;
    if (c.offered) EXPECT_NE(said.find(" of its interviews cannot be read. "), std::string::npos) << said;
    EXPECT_TRUE(Bytes(path) == before) << "the file changed";
    if (!c.offered) continue;
    // Read-only: browsed, with nothing that writes.
    nuvtest::Prompter().AnswerMessage(IDYES, "is damaged (");
    entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      ASSERT_TRUE(d.Session().IsOpen());
      EXPECT_TRUE(d.Session().IsReadOnly());
      ASSERT_TRUE(d.SelectTab(1));
      nuvraentry::CInterviewPage& page = d.InterviewPage();
      EXPECT_FALSE(page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW)->IsEnabled());
      ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FIRST));  // on a page the damage spares
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& w) {
            CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
            auto bar = [&](int button) -> wxWindow& {
              return *form.GetBottomPage()->FindWindow(platform::ui::CDialog::WxIdOf(button));
            };
            EXPECT_FALSE(bar(CFastEntryEntryDlg::IDC_DELETE).IsEnabled());
            EXPECT_FALSE(bar(CFastEntryEntryDlg::IDC_COMPLETED).IsEnabled());
            nuvtest::KeepPicture(*form.GetSafeHwnd(), "nuvraentry-damaged-read-only");
            u.Key(WXK_ESCAPE);
            ASSERT_TRUE(u.WaitClosed());
          },
          CFastEntryEntryDlg::IDD);
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    });
    EXPECT_TRUE(Bytes(path) == before) << "the file changed";
  }
}

// PREFEREE, a question linked to the brands drunk (BUES) with no response
// of its own: its filter lists BUES's brands, and filtering on one keeps
// the interviews the sqlite3 shell counts. On the file with a damaged leaf,
// opened read-only, the same filter says how many interviews it could not
// read: those an independent reader of the page's cells (before the damage)
// finds there, of the clerk's; the open's question counts every clerk's,
// as the administrator's filter does.
TEST_F(DamagedSurvey, AFilterSaysHowManyInterviewsTheDamageHoldsAndALinkedQuestionListsItsSourcesBrands) {
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(sample));
  const CQuestion& bues = q.GetQuestion(q.FindQuestionByShortcut("BUES"));
  const CQuestion& preferee = q.GetQuestion(q.FindQuestionByShortcut("PREFEREE"));
  ASSERT_EQ(preferee.GetNbreModalite(), 0) << "PREFEREE offers responses of its own";
  const std::int32_t brand = bues.GetModalite(0).GetCode();
  const std::string field = std::to_string(preferee.GetCodeQuestion()) + ";1";
  std::string place;  // the damaged page and its table, a line each
  const std::string damaged = Damaged("leaf", &place);
  // The filter run from Modify on the first interview; the list it leaves.
  // `offer` gets the open's question, `note` the filter's last message.
  auto filter = [&](const std::string& path, bool readOnly, std::size_t& listed, std::string& note,
                    std::string* offer = nullptr) {
    const std::size_t shownBefore = nuvtest::Prompter().History().size();
    if (readOnly) nuvtest::Prompter().AnswerMessage(IDYES, "is damaged (");
    entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
      ASSERT_TRUE(d.Session().IsOpen());
      ASSERT_TRUE(d.SelectTab(1));
      nuvraentry::CInterviewPage& page = d.InterviewPage();
      ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FIRST));
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& w) {
            CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
            nuvtest::Prompter().AnswerDialog(
                [&](platform::ui::CModalWindow& fw) {
                  CDialogUser fu(fw);
                  ASSERT_TRUE(fu.Ready());
                  auto& f = static_cast<nuvraentry::CFastEntryFilterClosedDlg&>(fu.Dialog());
                  ASSERT_EQ(f.GetList()->GetCount(), static_cast<unsigned>(bues.GetNbreModalite()));
                  for (int k = 0; k < bues.GetNbreModalite(); ++k)
                    EXPECT_EQ(f.GetList()->GetString(static_cast<unsigned>(k)).utf8_string(),
                              bues.GetModalite(k).GetShortCaption(q.GetCurrentLanguage()));
                  f.GetList()->SetSelection(0);
                  fu.Click(IDOK);
                },
                nuvraentry::CFastEntryFilterClosedDlg::IDD);
            if (readOnly) nuvtest::Prompter().AnswerMessage(IDOK, "could not be read: the filter left them out");
            int slot = -1;
            for (int s = 0; s < form.GetEngine()->GetNbreReponse() && slot < 0; ++s)
              if (form.GetEngine()->GetReponse(s).GetQuestionIndex() == q.FindQuestionByShortcut("PREFEREE")) slot = s;
            ASSERT_GE(slot, 0);
            form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES, form.GetList()->RowOfSlot(slot));
            EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
            listed = form.GetInterviewList().size();
            u.Key(WXK_ESCAPE);
            ASSERT_TRUE(u.WaitClosed());
          },
          CFastEntryEntryDlg::IDD);
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    });
    const auto& history = nuvtest::Prompter().History();
    for (std::size_t k = shownBefore; k < history.size(); ++k) {
      if (history[k].kind != platform::ui::CTestPrompter::Kind::Message) continue;
      if (offer && offer->empty()) *offer = history[k].text;
      note = history[k].text;
    }
  };
  // Martin's interviews (agent 1 of the sample) with the brand, as the sqlite3 shell counts them.
  auto counted = [&](const std::string& excluded) {
    return std::atoi(PrintedBy("sqlite3 -readonly '" + sample +
                               "' 'select count(*) from \"NUV Reponse4\" a join \"NUV Reponse1\" b on a.Cle1 = b.Cle1"
                               " join Enqueteur e on e.CodeEnqueteur = b.CodeEnqueteur where e.Nom = \"Martin\" and a.\"" +
                               field + "\" = " + std::to_string(brand) + excluded + "'")
                         .c_str());
  };
  std::size_t listed = 0;
  std::string note;
  filter(sample, false, listed, note);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(static_cast<int>(listed), counted(""));
  EXPECT_GT(listed, 0u);
  // The damaged copy: the keys of the page's rows, read from its cells in
  // the file before the damage; Martin's among them.
  const std::size_t cut = place.find('\n');
  ASSERT_NE(cut, std::string::npos) << place;
  const std::string pageNumber = place.substr(0, cut);
  std::string table = place.substr(cut + 1);
  while (!table.empty() && table.back() == '\n') table.pop_back();
  std::string keys = PrintedBy("'" + python + "' '" + nuvtest::SourceDir() + "entry/app/tests/fixtures/damage_survey.py' '" +
                               sample + "' rows " + pageNumber + " '" + table + "'");
  for (char& ch : keys)
    if (ch == '\n') ch = ',';
  while (!keys.empty() && keys.back() == ',') keys.pop_back();
  ASSERT_FALSE(keys.empty());
  const int held = std::atoi(PrintedBy("sqlite3 -readonly '" + sample +
                                       "' 'select count(*) from \"NUV Reponse1\" b join Enqueteur e on e.CodeEnqueteur ="
                                       " b.CodeEnqueteur where e.Nom = \"Martin\" and b.Cle1 in (" + keys + ")'")
                                 .c_str());
  ASSERT_GT(held, 0) << "the damage holds none of Martin's interviews";
  // Every clerk's interviews on the page: the open's question counts them.
  const int heldInAll = std::atoi(PrintedBy("sqlite3 -readonly '" + sample +
                                            "' 'select count(*) from \"NUV Reponse1\" where Cle1 in (" + keys + ")'")
                                      .c_str());
  ASSERT_GT(heldInAll, held) << "the damage holds only Martin's interviews";
  std::string offer;
  filter(damaged, true, listed, note, &offer);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_NE(offer.find("): " + std::to_string(heldInAll) + " of its interviews cannot be read. "), std::string::npos)
      << offer;
  EXPECT_EQ(note.rfind(std::to_string(held) + " interviews of the survey file " + damaged, 0), 0u) << note;
  EXPECT_EQ(static_cast<int>(listed), counted(" and a.Cle1 not in (" + keys + ")"));
  // The administrator filters every clerk's interviews: the note counts
  // as the open's question did.
  {
    nuvraentry::CIniFile ini;
    ini.SetSurname("Administrator");
    ini.SetFirstname("");
  }
  offer.clear();
  filter(damaged, true, listed, note, &offer);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_NE(offer.find("): " + std::to_string(heldInAll) + " of its interviews cannot be read. "), std::string::npos)
      << offer;
  EXPECT_EQ(note.rfind(std::to_string(heldInAll) + " interviews of the survey file " + damaged, 0), 0u) << note;
}

// One open of a survey as the clerk meets it, run by the table below in a
// program of its own (so its folder can be made read-only for it alone):
// NuvraEntry started on NUV_CASE_FILE, every box it shows written to
// NUV_CASE_OUT, one a line, the offer of a read-only open refused.
TEST(SurveyCases, DISABLED_OneOpen) {
  const char* file = std::getenv("NUV_CASE_FILE");
  const char* out = std::getenv("NUV_CASE_OUT");
  ASSERT_TRUE(file && out && nuvtest::HasDisplay());
  entrygui::PrepareProfile();
  nuvtest::Prompter().SetUnansweredHandler([](const std::string&) {});  // a second box is counted, not failed
  nuvtest::Prompter().AnswerMessage(IDNO);
  entrygui::RunMain(file, [&](CDialogUser&, CNuvraEntryDlg&) {});
  std::ofstream said(out);
  for (const auto& shown : nuvtest::Prompter().History())
    if (shown.kind == platform::ui::CTestPrompter::Kind::Message) {
      std::string line = shown.text;
      for (char& ch : line)
        if (ch == '\n') ch = ' ';
      said << line << '\n';
    }
}

// The cases a clerk meets at open, each in one box that names the file and
// its case in the program's language (English, under a French locale too),
// through the program's own dialog and through the shipped NuvraEntry; the
// file is never written into.
TEST_F(DamagedSurvey, EachCaseAtOpenIsOneBoxNamingTheFileAndItsCaseAndNothingIsWritten) {
  // A folder this user cannot write to, holding a file it cannot write: the
  // modes say so, and root (whom modes do not stop) runs without the
  // capabilities that pass over them.
  const std::string roFolder = folder.File("read-only");
  std::filesystem::create_directory(roFolder);
  const std::string roFile = roFolder + "/sample.qes";
  std::filesystem::copy_file(sample, roFile);
  const bool root = ::geteuid() == 0;
  // The sample without one of its response tables.
  const std::string noTable = folder.File("no-table.qes");
  std::filesystem::copy_file(sample, noTable);
  ASSERT_EQ(PrintedBy("sqlite3 '" + noTable + "' 'drop table \"NUV Reponse2\"; select 1'"), "1\n");
  struct SCase {
    const char* name;
    std::string path;
    bool readOnlyFolder;
    std::string said;  // what names the case
  };
  const std::string damagedFile = Damaged("leaf");
  const SCase cases[] = {
      {"read-only folder", roFile, true,
       platform::ui::FileText(false, platform::ui::filetexts::kOpenedReadOnly, {roFile})},
      {"damaged", damagedFile, false, "The survey file " + damagedFile + " is damaged ("},
      {"missing response table", noTable, false, "lacks its response tables, or some of them"},
  };
  // The command as it runs in the case's folder: under its read-only mount.
  auto wrapped = [&](const SCase& c, const std::string& command) {
    if (!c.readOnlyFolder || !root) return command;
    // Root without the capabilities that pass over a file's mode, as any
    // machine allows (a mount namespace is not given inside a chroot).
    return "setpriv --bounding-set -dac_override,-dac_read_search " + command;
  };
  namespace fs = std::filesystem;
  fs::permissions(roFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(roFolder, fs::perms::owner_read | fs::perms::owner_exec);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Bytes(c.path);
    // The program's dialog, in a program of its own under a French locale.
    const std::string out = folder.File(std::string("said-") + c.name);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string run = "env -u NUV_TEST_DISPLAY LC_ALL=fr_FR.UTF-8 NUV_CASE_FILE=\"" + c.path + "\" NUV_CASE_OUT=\"" +
                            out + "\" NUV_PROFILE_DIR=\"" + folder.File("profile-cases") + "\" \"" + self +
                            "\" --gtest_also_run_disabled_tests --gtest_filter=SurveyCases.DISABLED_OneOpen --gtest_brief=1";
    EXPECT_EQ(std::system((wrapped(c, run) + " >/dev/null 2>&1").c_str()), 0);
    std::string said = Bytes(out);
    ASSERT_FALSE(said.empty()) << "no box";
    said.pop_back();
    EXPECT_EQ(said.find('\n'), std::string::npos) << "more than one box: " << said;
    EXPECT_NE(said.find(c.path), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    for (const char* french : {"fichier", "enqu\xC3\xAAte", "endommag", "lecture seule", "Impossible"})
      EXPECT_EQ(said.find(french), std::string::npos) << said;
    // The shipped program shows its box (its title) under that locale.
    const std::string program = nuvtest::EnvValue("NUV_NUVRAENTRY");
    const std::string profile = folder.File("profile-shipped");
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("LC_ALL", "fr_FR.UTF-8", 1);
      setenv("NUV_PROFILE_DIR", profile.c_str(), 1);
      const std::string command = wrapped(c, "\"" + program + "\" \"" + c.path + "\"");
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    bool shown = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown && std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      shown = PrintedBy("xwininfo -root -tree 2>/dev/null").find("\"NuvraEntry\"") != std::string::npos;
      if (!shown) wxMilliSleep(50);  // polling the X server, not a wait for time
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(shown) << "the shipped program showed no box";
    EXPECT_TRUE(Bytes(c.path) == before) << "the file changed";
  }
  fs::permissions(roFolder, fs::perms::owner_all);
}

}  // namespace damagedentry
