// Leaving an interview is not answering it: a new interview of the bundled
// sample keyed up to a question and left there by OK, by a navigation
// button or by a filter command, then saved with Yes, keeps that question
// and every later one not asked, whatever their "no answer" flag; what was
// keyed reads back as keyed. Read from outside: Python's sqlite3 and the
// sqlite3 shell. The form's Cancel asks before a changed interview is
// dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EntryGuiFixture.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/process/tests/Python.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

// A namespace of its own: the tests are built as one unit with the others.
namespace leaveentry {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
using entrygui::PrintedBy;
using nuvtest::CDialogUser;

// A non-drinker's answers in the order the form asks them (FREQ 4 skips
// the habits, brands and purchases).
const std::vector<std::pair<std::string, std::string>> kKeyed = {
    {"SEXE", "1"},     {"AGE", "35"},        {"REGION", "3"},   {"PROFESSION", "1"}, {"FOYER", "3"},
    {"DIPLOME", "4"},  {"FREQ", "4"},        {"MACHINE", "2"},  {"MOULIN", "2"},     {"CAPSULES", "0"},
    {"IMG1", "1"},     {"IMG2", "2"},        {"IMG3", "3"},     {"IMG4", "4"},       {"IMG5", "1"},
    {"IMG6", "2"},     {"IMG7", "3"},        {"IMG8", "4"},     {"AMELIORER", "Rien"}, {"NOTEENQUETE", "7"}};

std::string Current(const CMasqueSaisie& e) {
  const int slot = e.m_currentPosition;
  if (slot < 0 || slot >= e.GetNbreReponse()) return "";
  const int index = e.GetReponse(slot).GetQuestionIndex();
  return index < 0 ? "" : e.GetQuestionnaire()->GetQuestion(index).GetShortcut();
}

int SlotOf(const CMasqueSaisie& e, const std::string& shortcut) {
  for (int s = 0; s < e.GetNbreReponse(); ++s) {
    const int index = e.GetReponse(s).GetQuestionIndex();
    if (index >= 0 && !e.GetReponse(s).IsIteration() &&
        e.GetQuestionnaire()->GetQuestion(index).GetShortcut() == shortcut)
      return s;
  }
  return -1;
}

// Keys the sample's answers into the form until `stop` is the question
// shown; the shortcuts answered on the way go to `answered`.
void KeyUpTo(CDialogUser& u, CFastEntryEntryDlg& form, const std::string& stop, std::set<std::string>& answered) {
  for (int guard = 0; guard < 60; ++guard) {
    CMasqueSaisie* e = form.GetEngine();
    ASSERT_NE(e, nullptr);
    const int slot = e->m_currentPosition;
    const std::string at = Current(*e);
    if (at == stop) return;
    const int index = slot >= 0 ? e->GetReponse(slot).GetQuestionIndex() : -1;
    if (index >= 0 && e->GetQuestionnaire()->GetQuestion(index).EstChapitre()) {
      u.Key(WXK_RETURN);
    } else {
      auto keyed = std::find_if(kKeyed.begin(), kKeyed.end(), [&](const auto& k) { return k.first == at; });
      ASSERT_NE(keyed, kKeyed.end()) << "the form asks " << at;
      u.Type(keyed->second);
      // A code or a number that fills its box moves on by itself.
      if (!nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 300)) u.Key(WXK_RETURN);
      answered.insert(at);
    }
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000))
        << "the form stays on " << at;
  }
  FAIL() << stop << " never shown";
}

// Interview `id`'s answer columns as Python's sqlite3 reads them
// (fixtures/stored_answers.py): "<question>;<k>" to its value.
std::map<std::string, std::string> StoredColumns(const std::string& python, const std::string& path, std::int32_t id) {
  const std::string out = PrintedBy("'" + python + "' '" + nuvtest::SourceDir() +
                                    "entry/app/tests/fixtures/stored_answers.py' '" + path + "' " + std::to_string(id));
  std::map<std::string, std::string> columns;
  std::size_t from = 0;
  while (from < out.size()) {
    const std::size_t end = std::min(out.find('\n', from), out.size());
    const std::string line = out.substr(from, end - from);
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) columns[line.substr(0, space)] = line.substr(space + 1);
    from = end + 1;
  }
  return columns;
}

// How the interview is left.
enum class Leave { kOK, kFirst, kPrevious, kFilter };

struct SLeaveCase {
  const char* stop;  // the question shown when the interview is left
  Leave leave;
  bool backToRegion;  // the clerk steps back to REGION (answered) before leaving
};

// FOYER (numeric) and DISPONIBLE (date) allow "no answer" or not, as the
// test's parameter says; REGION and DIPLOME (closed) allow it, FREQ and AGE not.
const SLeaveCase kCases[] = {
    {"REGION", Leave::kOK, false},     {"REGION", Leave::kPrevious, false}, {"FREQ", Leave::kFirst, false},
    {"FOYER", Leave::kFilter, false},  {"FOYER", Leave::kOK, false},        {"AGE", Leave::kOK, false},
    {"DIPLOME", Leave::kFilter, false}, {"NOTEENQUETE", Leave::kPrevious, false},
    {"DISPONIBLE", Leave::kOK, false}, {"DISPONIBLE", Leave::kFirst, false}, {"FOYER", Leave::kPrevious, true},
};

const char* Name(Leave l) {
  switch (l) {
    case Leave::kOK: return "OK";
    case Leave::kFirst: return "|<";
    case Leave::kPrevious: return "<";
    case Leave::kFilter: return "filter";
  }
  return "?";
}

// A copy of the sample with its fieldwork, keyed by its interviewer;
// `noAnswer`: FOYER and DISPONIBLE allow "no answer".
struct SampleCopy : ::testing::Test {
  void Make(bool noAnswer) {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    python = nuvtest::PythonWith("sqlite3");
    if (python.empty()) GTEST_SKIP() << "no Python with sqlite3";
    entrygui::PrepareProfile();
    path = folder.File("cafe.qes");
    ASSERT_NO_FATAL_FAILURE(entrygui::MakeSampleCopy(path, [&](CQuestionnaire& q) {
      for (const char* s : {"FOYER", "DISPONIBLE"}) q.GetAdrQuestion(q.FindQuestionByShortcut(s))->m_allowDK = noAnswer;
    }));
    entrygui::BeTheSampleInterviewer();
  }
  // The interviews of the file, counted by the sqlite3 shell.
  int Count() const {
    return std::atoi(PrintedBy("sqlite3 -readonly '" + path + "' 'select count(*) from \"NUV Reponse1\"'").c_str());
  }
  nuvtest::CTempFolder folder;
  std::string path, python;
};

struct LeaveEntry : SampleCopy, ::testing::WithParamInterface<bool> {
  void SetUp() override { Make(GetParam()); }
};

struct CancelEntry : SampleCopy {
  void SetUp() override { Make(false); }
};

// Four answers keyed, then the form's Cancel button: the question comes; No
// keeps the form and every answer, Yes drops the interview. Untouched, a new
// interview's Cancel asks nothing.
TEST_F(CancelEntry, TheFormsCancelAsksBeforeAChangedInterviewIsDropped) {
  const int before = Count();
  ASSERT_GT(before, 0);
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    entrygui::AnswerVersion(-1);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          std::set<std::string> answered;
          KeyUpTo(u, form, "FOYER", answered);
          ASSERT_EQ(answered.size(), 4u);
          const int foyer = form.GetEngine()->m_currentPosition;
          auto codesOf = [&] {
            std::vector<std::vector<std::int32_t>> codes;
            for (const char* s : {"SEXE", "REGION", "PROFESSION"})
              codes.push_back(form.GetEngine()->GetReponse(SlotOf(*form.GetEngine(), s)).GetCodes());
            codes.push_back({static_cast<std::int32_t>(
                std::atoi(form.GetEngine()->GetReponse(SlotOf(*form.GetEngine(), "AGE")).GetReponse().c_str()))});
            return codes;
          };
          const auto keyed = codesOf();
          EXPECT_EQ(keyed.back(), std::vector<std::int32_t>{35});
          nuvtest::Prompter().AnswerMessage(IDNO, "Abandon this interview?");
          u.Click(wxID_CANCEL);
          ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
          nuvtest::PumpRounds();
          ASSERT_TRUE(form.GetSafeHwnd()->IsShown()) << "No closed the form";
          EXPECT_EQ(codesOf(), keyed);
          EXPECT_EQ(form.GetEngine()->m_currentPosition, foyer);
          nuvtest::Prompter().AnswerMessage(IDYES, "Abandon this interview?");
          u.Click(wxID_CANCEL);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // A new interview left untouched: Cancel closes it without a word.
    entrygui::AnswerVersion(-1);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          u.Click(wxID_CANCEL);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  EXPECT_EQ(Count(), before);
  EXPECT_EQ(PrintedBy("sqlite3 '" + path + "' 'pragma integrity_check'"), "ok\n");
}

TEST_P(LeaveEntry, AQuestionNeverAnsweredStaysNotAskedWhicheverWayTheInterviewIsLeft) {
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(path));
  std::vector<std::set<std::string>> answeredOf;
  std::vector<std::int32_t> ids;
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    for (const SLeaveCase& c : kCases) {
      SCOPED_TRACE(std::string(c.stop) + " left by " + Name(c.leave) + (c.backToRegion ? " back on REGION" : ""));
      std::set<std::string> answered;
      entrygui::AnswerVersion(-1);
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& w) {
            CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
            KeyUpTo(u, form, c.stop, answered);
            if (::testing::Test::HasFatalFailure()) return;
            if (c.backToRegion) {
              // PageUp twice: PROFESSION, then REGION with its answer shown.
              for (int k = 0; k < 2; ++k) {
                const int slot = form.GetEngine()->m_currentPosition;
                u.Key(WXK_PAGEUP);
                ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000));
              }
              ASSERT_EQ(Current(*form.GetEngine()), "REGION");
            }
            nuvtest::Prompter().AnswerMessage(IDYES, "This questionnaire has been modified");
            auto bar = [&](int button) -> wxWindow& {
              return *form.GetBottomPage()->FindWindow(platform::ui::CDialog::WxIdOf(button));
            };
            switch (c.leave) {
              case Leave::kOK: u.Click(wxID_OK); break;
              case Leave::kFirst: u.Click(bar(CFastEntryEntryDlg::IDC_FIRST)); break;
              case Leave::kPrevious: u.Click(bar(CFastEntryEntryDlg::IDC_PREVIOUS)); break;
              case Leave::kFilter: {
                // The filter asks to save first, then opens; the clerk cancels it.
                nuvtest::Prompter().AnswerDialog(
                    [](platform::ui::CModalWindow& fw) {
                      CDialogUser fu(fw);
                      ASSERT_TRUE(fu.Ready());
                      fu.Click(IDCANCEL);
                    },
                    nuvraentry::CFastEntryFilterClosedDlg::IDD);
                const int sex = SlotOf(*form.GetEngine(), "SEXE");
                form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES, form.GetList()->RowOfSlot(sex));
                break;
              }
            }
            ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
            if (c.leave != Leave::kOK) {
              u.Key(WXK_ESCAPE);  // nothing changed since: closes without a question
              ASSERT_TRUE(u.WaitClosed());
            }
          },
          CFastEntryEntryDlg::IDD);
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
      ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
      if (HasFatalFailure()) return;
      answeredOf.push_back(answered);
      // Each case stores one interview: the newest.
      ids.push_back(std::atoi(PrintedBy("sqlite3 -readonly '" + path + "' 'select max(Cle1) from \"NUV Reponse1\"'").c_str()));
    }
  });
  ASSERT_EQ(ids.size(), std::size(kCases));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const SLeaveCase& c = kCases[i];
    SCOPED_TRACE(std::string(c.stop) + " left by " + Name(c.leave) + (c.backToRegion ? " back on REGION" : ""));
    const auto columns = StoredColumns(python, path, ids[i]);
    ASSERT_FALSE(columns.empty()) << "interview " << ids[i] << " not stored";
    for (const auto& [shortcut, typed] : kKeyed) {
      const CQuestion& question = q.GetQuestion(q.FindQuestionByShortcut(shortcut));
      const std::string field = std::to_string(question.GetCodeQuestion());
      auto value = [&](const char* k) {
        auto found = columns.find(field + ";" + k);
        return found == columns.end() ? std::string("null") : found->second;
      };
      if (answeredOf[i].count(shortcut)) {
        EXPECT_NE(value("0"), "-2") << shortcut << " keyed, stored not asked";
        std::string expected = typed;
        if (question.GetTypeQuestion() == nuv::kTypeClosed)
          expected = std::to_string(question.GetModalite(std::stoi(typed) - 1).GetCode());
        else if (question.GetTypeQuestion() == nuv::kTypeNumeric)
          expected += ".0";  // a REAL as Python prints it
        EXPECT_EQ(value("1"), expected) << shortcut;
      } else {
        // Never answered: not asked, its duration not written either.
        EXPECT_TRUE(value("0") == "-2" || value("0") == "null") << shortcut << " stored " << value("0");
        EXPECT_TRUE(value("1") == "-2" || value("1") == "null") << shortcut << " stored " << value("1");
      }
    }
    for (const char* later : {"DISPONIBLE", "RECONTACT", "MERCI"}) {
      const std::string field = std::to_string(q.GetQuestion(q.FindQuestionByShortcut(later)).GetCodeQuestion());
      auto found = columns.find(field + ";0");
      EXPECT_TRUE(found == columns.end() || found->second == "-2") << later;
    }
    // The question left on, read by the sqlite3 shell: not asked.
    const CQuestion& left = q.GetQuestion(q.FindQuestionByShortcut(c.stop));
    if (!c.backToRegion) {
      const std::string shell = PrintedBy("sqlite3 -readonly '" + path + "' 'select \"" +
                                          std::to_string(left.GetCodeQuestion()) + ";0\" from \"NUV Reponse" +
                                          std::to_string(left.m_responseTable) + "\" where Cle1=" +
                                          std::to_string(ids[i]) + "'");
      EXPECT_EQ(shell, "-2\n") << c.stop;
    }
  }
}

// The sample as a file from before versions: its first response table
// without the VersionId column, removed by Python's sqlite3 (column and
// catalogue row). NuvraEntry adds it back at open, its interviews untouched;
// a short-version interview keyed there keeps its version.
struct OldFileEntry : SampleCopy {
  void SetUp() override {
    Make(false);
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string script = folder.File("drop_version.py");
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("import sqlite3,sys\n"
               "db=sqlite3.connect(sys.argv[1])\n"
               "t='NUV Reponse1'\n"
               "(o,)=db.execute('select ord from __jet_field where tbl=? and name=?',(t,'VersionId')).fetchone()\n"
               "db.execute('alter table \"NUV Reponse1\" drop column VersionId')\n"
               "db.execute('delete from __jet_field where tbl=? and name=?',(t,'VersionId'))\n"
               "db.execute('update __jet_field set ord=ord-1 where tbl=? and ord>?',(t,o))\n"
               "db.commit()\n",
               f);
    std::fclose(f);
    ASSERT_EQ(PrintedBy("'" + python + "' '" + script + "' '" + path + "' && echo done"), "done\n");
    before = folder.File("before.qes");
    std::filesystem::copy_file(path, before);
  }
  std::string before;
};

TEST_F(OldFileEntry, AShortVersionInterviewKeepsItsVersionAndTheOthersStayAsTheyWere) {
  const int count = Count();
  std::set<std::string> answered;
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    entrygui::AnswerVersion(1);  // "Courte": no images
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          EXPECT_EQ(form.GetEngine()->GetVersion(), nuvsample::kVersionShort);
          // Keyed past the images the short version does not ask.
          KeyUpTo(u, form, "NOTEENQUETE", answered);
          if (::testing::Test::HasFatalFailure()) return;
          nuvtest::Prompter().AnswerMessage(IDYES, "This questionnaire has been modified");
          u.Click(wxID_OK);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(answered.count("IMG1"));
  ASSERT_EQ(Count(), count + 1);
  const std::string id = PrintedBy("sqlite3 -readonly '" + path + "' 'select max(Cle1) from \"NUV Reponse1\"'");
  // Read from outside: the new interview's version, and every row of the
  // others as the copy taken before holds it.
  const std::string script = folder.File("compare.py");
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("import sqlite3,sys\n"
               "a=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro',uri=True)\n"
               "b=sqlite3.connect('file:'+sys.argv[2]+'?mode=ro',uri=True)\n"
               "new=int(sys.argv[3])\n"
               "print('version',b.execute('select VersionId from \"NUV Reponse1\" where Cle1=?',(new,)).fetchone()[0])\n"
               "rows=diff=0\n"
               "for (t,) in a.execute(\"select name from sqlite_master where type='table' and name like 'NUV Reponse%'\"):\n"
               "  cols=[r[1] for r in a.execute('pragma table_info(\"%s\")'%t)]\n"
               "  q='select %s from \"%s\" where Cle1<>? order by rowid'%(','.join('\"%s\"'%c for c in cols),t)\n"
               "  ra=a.execute(q,(new,)).fetchall(); rb=b.execute(q,(new,)).fetchall()\n"
               "  rows+=len(ra); diff+=(ra!=rb)\n"
               "  if t=='NUV Reponse1': diff+=b.execute('select count(*) from \"%s\" where Cle1<>? and VersionId is not null'%t,(new,)).fetchone()[0]\n"
               "print('rows',rows,'differ',diff)\n",
               f);
    std::fclose(f);
  }
  const std::string out = PrintedBy("'" + python + "' '" + script + "' '" + before + "' '" + path + "' " + id);
  EXPECT_EQ(out.substr(0, out.find('\n')), "version " + std::to_string(nuvsample::kVersionShort)) << out;
  EXPECT_NE(out.find("differ 0\n"), std::string::npos) << out;
  EXPECT_EQ(PrintedBy("sqlite3 '" + path + "' 'pragma integrity_check'"), "ok\n");
  // Modified through fast entry, it walks as the short version: its images
  // are skipped, not waiting to be asked.
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_LAST));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          CMasqueSaisie* e = form.GetEngine();
          ASSERT_NE(e, nullptr);
          EXPECT_EQ(e->GetVersion(), nuvsample::kVersionShort);
          // Enter through its answers: the walk never stops on an image.
          std::vector<std::string> walked;
          for (int guard = 0; guard < 40 && Current(*form.GetEngine()) != "NOTEENQUETE"; ++guard) {
            const int slot = form.GetEngine()->m_currentPosition;
            walked.push_back(Current(*form.GetEngine()));
            u.Key(WXK_RETURN);
            ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000))
                << "the form stays on " << walked.back();
          }
          EXPECT_EQ(Current(*form.GetEngine()), "NOTEENQUETE");
          for (const std::string& at : walked) EXPECT_EQ(at.rfind("IMG", 0), std::string::npos) << at;
          EXPECT_FALSE(form.IsChanged());
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
}

INSTANTIATE_TEST_SUITE_P(NoAnswerOnNumberAndDate, LeaveEntry, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Allowed") : std::string("Refused"); });

}  // namespace leaveentry
