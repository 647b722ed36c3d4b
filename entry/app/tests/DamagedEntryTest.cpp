// A damaged survey named on NuvraEntry's command line is checked before
// anything is keyed, as NuvraTools checks it: named with its reason (the
// quick check's finding), offered read-only or not at all, and never
// written into, byte for byte (fixtures/damage_survey.py damages a copy of
// the bundled sample: a response table's leaf page, the schema's page, a
// file cut inside a table). The cases a clerk meets on a file (at open, a
// save and Modify another program holds) are one box each, in the program
// started as it ships, under the French and the C locale.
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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/process/tests/Python.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/HelperProcess.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

// A namespace of its own: the tests are built as one unit with the others.
namespace damagedentry {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
using entrygui::FileBytes;
using entrygui::PrintedBy;
using nuvtest::CDialogUser;

struct DamagedSurvey : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    python = nuvtest::PythonWith("sqlite3");
    if (python.empty()) GTEST_SKIP() << "no Python with sqlite3";
    entrygui::PrepareProfile();
    sample = folder.File("sample.qes");
    ASSERT_NO_FATAL_FAILURE(entrygui::MakeSampleCopy(sample));
    entrygui::BeTheSampleInterviewer();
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
    const std::string before = FileBytes(path);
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
    EXPECT_TRUE(FileBytes(path) == before) << "the file changed";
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
    EXPECT_TRUE(FileBytes(path) == before) << "the file changed";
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

// NuvraEntry in a process of its own, started as the shipped program
// starts (nuvraentry_case_helper: its own start through wxEntry), under
// the locale given to that process: the lines it prints, and a line to it
// when it waits for the test.
class CProgramRun {
 public:
  CProgramRun(const std::string& command, const std::string& locale, const std::string& profile) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      // The locale is the program's own, not this test's.
      unsetenv("LANG");
      unsetenv("LANGUAGE");
      setenv("LC_ALL", locale.c_str(), 1);
      setenv("NUV_PROFILE_DIR", profile.c_str(), 1);
      execl("/bin/sh", "sh", "-c", ("exec " + command + " 2>/dev/null").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = fdopen(out[0], "r");
  }
  ~CProgramRun() {
    if (m_in >= 0) close(m_in);
    if (m_out) fclose(m_out);
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  // Reads up to the line that starts with `prefix` (which it gives), the
  // boxes shown on the way kept in `asked`; empty when the program ended.
  std::string Until(const std::string& prefix) {
    char buffer[8192];
    while (m_out && fgets(buffer, sizeof buffer, m_out)) {
      std::string line = buffer;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
      if (line.rfind("asked ", 0) == 0) asked.push_back(line.substr(6));
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
  }
  // Whether the program ended by itself, without a signal or an error.
  bool EndedWell() {
    if (m_in >= 0) close(m_in);
    m_in = -1;
    int status = 0;
    const bool ended = m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid;
    if (ended) m_pid = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  void Tell() {
    if (m_in >= 0 && write(m_in, "go\n", 3) != 3) ADD_FAILURE() << "the program does not listen";
  }
  // The boxes that named a case (the save question left aside).
  std::vector<std::string> CaseBoxes() const {
    std::vector<std::string> boxes;
    for (const std::string& a : asked)
      if (a.find("modified. Do you want to save it?") == std::string::npos) boxes.push_back(a);
    return boxes;
  }
  std::vector<std::string> asked, lines;

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  FILE* m_out = nullptr;
};

// The cases a clerk meets on a survey file, each in one box that names the
// file and its case in the program's language (English, whichever the
// locale), run in NuvraEntry started as it ships under the French locale
// and the C locale: at open a read-only folder, a damaged file and a
// response table missing; another program's write lock past the wait at a
// save, and its exclusive lock at Modify. The file is never written into;
// the interview whose save failed stays in the form and is stored on a
// later try, as Python's sqlite3 reads it.
TEST_F(DamagedSurvey, EachCaseIsOneBoxNamingTheFileAndItsCaseUnderEitherLocale) {
  // A folder this user cannot write to, holding a file it cannot write: the
  // modes say so, and root (whom modes do not stop) runs without the
  // capabilities that pass over them.
  const std::string roFolder = folder.File("read-only");
  std::filesystem::create_directory(roFolder);
  const std::string roFile = roFolder + "/sample.qes";
  std::filesystem::copy_file(sample, roFile);
  const bool root = ::geteuid() == 0;
  // A file made immutable, which root cannot write either (where the file
  // system has no such files, its case is left out).
  const std::string immutableFolder = folder.File("immutable");
  std::filesystem::create_directory(immutableFolder);
  const std::string immutableFile = immutableFolder + "/sample.qes";
  std::filesystem::copy_file(sample, immutableFile);
  const nuvtest::CUnwritableFile immutable(immutableFile, false);
  // The sample without one of its response tables.
  const std::string noTable = folder.File("no-table.qes");
  std::filesystem::copy_file(sample, noTable);
  ASSERT_EQ(PrintedBy("sqlite3 '" + noTable + "' 'drop table \"NUV Reponse2\"; select 1'"), "1\n");
  const std::string damagedFile = Damaged("leaf");
  const std::string held = folder.File("held.qes");
  std::filesystem::copy_file(sample, held);
  enum class At { kOpen, kSave, kModify };
  struct SCase {
    const char* name;
    std::string path;
    At at;
    bool readOnlyFolder;
    std::string said;  // what names the case
  };
  const std::string heldText = platform::ui::FileText(false, platform::ui::filetexts::kHeld, {held, "another program"});
  const SCase cases[] = {
      {"read-only folder", roFile, At::kOpen, true,
       platform::ui::FileText(false, platform::ui::filetexts::kOpenedReadOnly, {roFile})},
      {"immutable file", immutableFile, At::kOpen, false,
       platform::ui::FileText(false, platform::ui::filetexts::kOpenedReadOnly, {immutableFile})},
      {"damaged", damagedFile, At::kOpen, false, "The survey file " + damagedFile + " is damaged ("},
      {"missing response table", noTable, At::kOpen, false, "lacks its response tables, or some of them"},
      {"write lock past the wait at a save", held, At::kSave, false, heldText},
      {"exclusive lock at Modify", held, At::kModify, false, heldText},
  };
  ASSERT_FALSE(heldText.empty());
  namespace fs = std::filesystem;
  fs::permissions(roFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(roFolder, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string program = nuvtest::EnvValue("NUV_NUVRAENTRY_CASES");
  ASSERT_FALSE(program.empty());
  auto interviews = [&] {
    return std::atoi(PrintedBy("'" + python + "' -c \"import sqlite3,sys; print(sqlite3.connect(sys.argv[1])"
                               ".execute('select count(*) from [NUV Reponse1]').fetchone()[0])\" '" + held + "'")
                         .c_str());
  };
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(sample));
  int run = 0;
  for (const char* locale : {"fr_FR.UTF-8", "C"}) {
    for (const SCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " under LC_ALL=" + locale);
      if (c.path == immutableFile && !immutable.Made()) continue;
      nuvtest::CHangGuard guard(180);
      std::string before = FileBytes(c.path);
      const std::string profile = folder.File("profile-" + std::to_string(++run));
      fs::create_directory(profile);
      const char* verb = c.at == At::kOpen ? "open" : c.at == At::kSave ? "save" : "modify";
      std::string command = "'" + program + "' " + verb + " '" + c.path + "'";
      // Root without the capabilities that pass over a file's mode, as any
      // machine allows (a mount namespace is not given inside a chroot).
      if (c.readOnlyFolder && root) command = "setpriv --bounding-set -dac_override,-dac_read_search " + command;
      CProgramRun p(command, locale, profile);
      // The program runs under the locale given, whatever this test's.
      EXPECT_EQ(p.Until("locale "), std::string("locale ") + locale);
      std::unique_ptr<nuvtest::CPythonLockHolder> holder;
      const auto mode =
          c.at == At::kSave ? nuvtest::CPythonLockHolder::Mode::kWrite : nuvtest::CPythonLockHolder::Mode::kExclusive;
      const int stored = interviews();
      std::string kept, position;
      // A file this user cannot write: nothing new can be keyed into it.
      if (c.at == At::kOpen && (c.readOnlyFolder || c.path == immutableFile)) EXPECT_EQ(p.Until("new "), "new 0 0");
      if (c.at != At::kOpen) {
        if (c.at == At::kModify) position = p.Until("position ");
        ASSERT_EQ(p.Until("ready"), "ready") << testing::PrintToString(p.lines);
        before = FileBytes(c.path);  // a new interview drew its number from the file
        holder = std::make_unique<nuvtest::CPythonLockHolder>(c.path, mode);
        ASSERT_TRUE(holder->Holds());
        p.Tell();
      }
      if (c.at == At::kSave) {
        kept = p.Until("kept ");
        ASSERT_EQ(p.Until("again"), "again") << testing::PrintToString(p.lines);
      }
      if (c.at == At::kModify) {
        EXPECT_EQ(p.Until("form closed"), "form closed") << testing::PrintToString(p.lines);
        EXPECT_EQ(p.Until("position "), position) << "the Interviews page moved";
      }
      if (holder) EXPECT_TRUE(holder->Release());
      EXPECT_TRUE(FileBytes(c.path) == before) << "the file changed";
      if (c.at == At::kSave) {
        // The later try, once the other program let go, stores what the form kept.
        EXPECT_EQ(kept.rfind("kept ", 0), 0u) << "the interview was not kept in the form";
        p.Tell();
        EXPECT_EQ(p.Until("saved"), "saved") << testing::PrintToString(p.lines);
      }
      EXPECT_EQ(p.Until("done"), "done") << testing::PrintToString(p.lines);
      EXPECT_TRUE(p.EndedWell());
      const auto boxes = p.CaseBoxes();
      ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(p.asked);
      const std::string& said = boxes.front();
      EXPECT_NE(said.find(c.path), std::string::npos) << said;
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      for (const char* french : {"fichier", "enqu\xC3\xAAte", "endommag", "lecture seule", "Impossible", "Détail"})
        EXPECT_EQ(said.find(french), std::string::npos) << said;
      // No function of the store's code, no layer text before its "Detail:".
      const std::string lead = said.substr(0, said.find("Detail:"));
      for (const char* layer : {"Database error", "in '", "Masque", "Could not", "database", "SQLITE", "sqlite"})
        EXPECT_EQ(lead.find(layer), std::string::npos) << said;
      for (const std::string& line : p.lines) EXPECT_EQ(line.rfind("unanswered", 0), std::string::npos) << line;
      if (c.at != At::kSave) continue;
      // Read back from outside: one interview more, with what was keyed.
      EXPECT_EQ(interviews(), stored + 1);
      const std::string newest = PrintedBy("'" + python + "' -c \"import sqlite3,sys; print(sqlite3.connect(sys.argv[1])"
                                           ".execute('select max(Cle1) from [NUV Reponse1]').fetchone()[0])\" '" + held + "'");
      const std::string answers = PrintedBy("'" + python + "' '" + nuvtest::SourceDir() +
                                            "entry/app/tests/fixtures/stored_answers.py' '" + held + "' " + newest);
      std::string sexe, age;
      {
        std::istringstream in(kept.substr(5));
        in >> sexe >> age;
      }
      EXPECT_EQ(age, "35");
      // A question's column as Python prints it ("<code>;1 <value>").
      auto storedAs = [&](const char* shortcut) {
        const std::string column =
            "\n" + std::to_string(q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion()) + ";1 ";
        const std::size_t at = ("\n" + answers).find(column);
        if (at == std::string::npos) return std::string("none");
        const std::size_t from = at + column.size() - 1;
        return answers.substr(from, answers.find('\n', from) - from);
      };
      EXPECT_EQ(storedAs("SEXE"), sexe) << answers;
      EXPECT_EQ(std::atof(storedAs("AGE").c_str()), 35.0) << answers;
      EXPECT_EQ(PrintedBy("sqlite3 '" + held + "' 'pragma integrity_check'"), "ok\n");
    }
  }
  fs::permissions(roFolder, fs::perms::owner_all);
}

}  // namespace damagedentry
