// NuvraEntry on the coffee sample as the build writes it (500 interviews):
// a non-drinker's interview keyed with the keyboard through the fast-entry
// form of the main dialog's New button is saved, and a fresh store reads it
// back equal to a fresh walk of the same answers.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EntryGuiFixture.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntryPages.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/run/ScreenRunWnd.h"
#include "authoring/screens/run/ScreenScrollWnd.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/app/ScreenEditRunWnd.h"
#include "entry/core/EntryStrings.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/WxPrompter.h"
#include "platform/process/tests/Python.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
using entrygui::PrintedBy;
using nuvtest::CDialogUser;

// What the interviewer keys, by question: entry codes, numbers, texts and
// dates (typed in the form's date format, see Typed). A non-drinker: no
// habits, day, brands, purchases nor recommendation are asked. The test
// display's key simulator types no accented letters: the texts are plain.
const std::map<std::string, std::string> kKeyed = {{"SEXE", "2"},
                                                   {"AGE", "41"},
                                                   {"REGION", "3"},
                                                   {"PROFESSION", "1"},
                                                   {"FOYER", "3"},
                                                   {"DIPLOME", "4"},
                                                   {"FREQ", "4"},
                                                   {"MACHINE", "2"},
                                                   {"MOULIN", "3"},
                                                   {"CAPSULES", "0"},
                                                   {"IMG1", "1"},
                                                   {"IMG2", "2"},
                                                   {"IMG3", "3"},
                                                   {"IMG4", "4"},
                                                   {"IMG5", "1"},
                                                   {"IMG6", "2"},
                                                   {"IMG7", "3"},
                                                   {"IMG8", "4"},
                                                   {"AMELIORER", "Plus de choix en bio"},
                                                   {"NOTEENQUETE", "7"},
                                                   {"DISPONIBLE", "2025-06-15"},
                                                   {"RECONTACT", "2"},
                                                   {"COMMENTAIRE", "Rien"},
                                                   {"MERCI", "1"}};

// The keys typed for a question; the date as the test's form gives it.
std::string Typed(const std::string& shortcut, const std::string& date) {
  return shortcut == "DISPONIBLE" ? date : kKeyed.at(shortcut);
}

std::string Current(const CMasqueSaisie& e) {
  const int slot = e.m_currentPosition;
  if (slot < 0 || slot >= e.GetNbreReponse()) return "";
  const int index = e.GetReponse(slot).GetQuestionIndex();
  return index < 0 ? "" : e.GetQuestionnaire()->GetQuestion(index).GetShortcut();
}

// The keyed answers stored straight into an engine walking the same survey.
// With `only`, the walk stops at the first question not in it (an
// interview stopped there).
// `changed` holds answers given in place of the keyed ones.
void WalkTheSameAnswers(CMasqueSaisie& e, const std::set<std::string>* only = nullptr,
                        const std::map<std::string, std::string>* changed = nullptr) {
  const CQuestionnaire& q = *e.GetQuestionnaire();
  ASSERT_TRUE(e.Creer(1));
  for (int guard = 0; guard < 200 && e.Avancer(); ++guard) {
    const std::string at = Current(e);
    if (only && !only->count(at)) break;
    ASSERT_TRUE(kKeyed.count(at)) << "the walk asks " << at;
    const std::string& typed = changed && changed->count(at) ? changed->at(at) : kKeyed.at(at);
    const CQuestion& question = q.GetQuestion(e.GetReponse(e.m_currentPosition).GetQuestionIndex());
    CMasqueSaisie::ErrorPtr err;
    bool ok = false;
    switch (question.GetTypeQuestion()) {
      case nuv::kTypeClosed:
        ok = e.StockerReponseModalite(e.m_currentPosition, true,
                                      {question.GetModalite(std::stoi(typed) - 1).GetCode()}, err);
        break;
      case nuv::kTypeNumeric:
        ok = e.StockerReponseNumerique(e.m_currentPosition, typed, true, err);
        break;
      case nuv::kTypeOpen:
        ok = e.StockerReponseOuverte(e.m_currentPosition, typed, true, err);
        break;
      default:
        ok = e.StockerReponseDate(e.m_currentPosition, typed, true, err);
        break;
    }
    ASSERT_TRUE(ok) << at << ": " << (err ? err->m_message : "");
  }
}

// One non-drinker's interview keyed into the open form, the date typed
// as `date`; the form asks the next one when it is written.
// `listedDate` gets the date's text in the form's list once it is taken.
void KeySampleInterview(CDialogUser& u, CFastEntryEntryDlg& form, const std::string& date,
                        std::vector<std::string>& asked, std::string* listedDate = nullptr) {
  for (int guard = 0; guard < 80; ++guard) {
    CMasqueSaisie* e = form.GetEngine();
    ASSERT_NE(e, nullptr);
    const int slot = e->m_currentPosition;
    const std::string at = Current(*e);
    const int index = e->GetReponse(slot).GetQuestionIndex();
    if (index >= 0 && e->GetQuestionnaire()->GetQuestion(index).EstChapitre()) {
      // The form stops on each chapter's heading: Enter goes on.
      u.Key(WXK_RETURN);
      ASSERT_TRUE(
          nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000))
          << "the form stays on " << at;
      continue;
    }
    ASSERT_TRUE(kKeyed.count(at)) << "the form asks " << at << " after " << asked.size()
                                  << " answers";
    asked.push_back(at);
    if (at == "MERCI") {
      nuvtest::Prompter().AnswerMessage(IDYES,
                                        "Question completed. Do you want to start a new one?");
      entrygui::AnswerVersion(-1);  // the new one begun: keyed without a version
    }
    if (at == "DISPONIBLE") {
      // A date that is none is refused with a message; the form stays.
      // Its ten characters end it as Enter would.
      nuvtest::Prompter().AnswerMessage(IDOK, "Invalid date");
      u.Type("15/13/2025");
      ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
      nuvtest::PumpRounds();
      EXPECT_EQ(form.GetEngine()->m_currentPosition, slot);
      auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
      ASSERT_NE(field, nullptr) << "the date field lost the focus";
      field->SelectAll();
    }
    u.Type(Typed(at, date));
    // A code or a number that fills its box moves on by itself; the
    // others are ended with Enter.
    if (!nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 300))
      u.Key(WXK_RETURN);
    if (at == "MERCI") break;
    ASSERT_TRUE(
        nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000))
        << "the form stays on " << at;
    if (at == "DISPONIBLE" && listedDate) {
      wxListCtrl& list = *form.GetList();
      for (long row = 0; row < list.GetItemCount(); ++row)
        if (static_cast<int>(list.GetItemData(row)) == slot) *listedDate = list.GetItemText(row, 1).utf8_string();
    }
  }
}

// The stored interview `id` equals a fresh walk of the keyed answers.
void ExpectStoredAsFreshWalk(const std::string& path, std::int32_t id, bool completed,
                             const std::set<std::string>* only = nullptr,
                             const std::map<std::string, std::string>* changed = nullptr) {
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(path));
  q.PreparerSaisie();
  CDBStructure store(path);
  ASSERT_TRUE(store.Open(true));
  CMasqueSaisie stored(&q);
  ASSERT_TRUE(store.ReadMasque(stored, id, false)) << store.GetLastError();
  EXPECT_EQ(stored.IsCompleted(), completed) << id;
  CMasqueSaisie fresh(&q);
  WalkTheSameAnswers(fresh, only, changed);
  ASSERT_EQ(stored.GetNbreReponse(), fresh.GetNbreReponse());
  int answers = 0;
  for (int s = 0; s < fresh.GetNbreReponse(); ++s) {
    const CReponse& a = stored.GetReponse(s);
    const CReponse& b = fresh.GetReponse(s);
    if (b.IsIteration()) continue;
    const std::string name = b.GetQuestionIndex() >= 0
                                 ? q.GetQuestion(b.GetQuestionIndex()).GetShortcut()
                                 : std::string("?");
    EXPECT_EQ(a.EstTypeReponseLisible(), b.EstTypeReponseLisible()) << id << " " << name;
    if (!a.EstTypeReponseLisible() || !b.EstTypeReponseLisible()) continue;
    EXPECT_EQ(a.GetCodes(), b.GetCodes()) << id << " " << name;
    EXPECT_EQ(a.GetReponse(), b.GetReponse()) << id << " " << name;
    ++answers;
  }
  EXPECT_GT(answers, only ? 0 : 10) << id;
}

// The locale `name` ("en_US.UTF-8") as the program sets it from LC_ALL. One
// the machine lacks is compiled from its source definition into `folder`
// (LOCPATH), so the test needs no locale installed.
bool UseLocale(const std::string& name, const nuvtest::CTempFolder& folder) {
  setenv("LC_ALL", name.c_str(), 1);
  nuvraentry::UseUserLocale();
  const std::string language = name.substr(0, name.find('.'));
  auto taken = [&] { return std::string(std::setlocale(LC_TIME, nullptr)).rfind(language, 0) == 0; };
  if (taken()) return true;
  const std::string compiled = folder.File("locales");
  std::filesystem::create_directories(compiled);
  const std::string command = "localedef -i " + language + " -f UTF-8 '" + compiled + "/" + name + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) > 1) return false;  // 1: warnings only
  setenv("LOCPATH", compiled.c_str(), 1);
  nuvraentry::UseUserLocale();
  return taken();
}

// Under a desk's locale, as the program sets it (French unless the test
// says otherwise).
struct SampleEntry : ::testing::Test {
  virtual std::string Locale() const { return "fr_FR.UTF-8"; }
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    saved = std::setlocale(LC_ALL, nullptr);
    const char* before = std::getenv("LC_ALL");
    savedEnv = before ? before : "";
    if (!UseLocale(Locale(), folder)) GTEST_SKIP() << Locale() << " is not installed nor can be compiled";
    entrygui::PrepareProfile();
    path = folder.File("cafe.qes");
    ASSERT_NO_FATAL_FAILURE(entrygui::MakeSampleCopy(path));
  }
  void TearDown() override {
    if (savedEnv.empty())
      unsetenv("LC_ALL");
    else
      setenv("LC_ALL", savedEnv.c_str(), 1);
    unsetenv("LOCPATH");
    if (!saved.empty()) std::setlocale(LC_ALL, saved.c_str());
  }
  nuvtest::CTempFolder folder;
  std::string path, saved, savedEnv;
};

// A date typed in a locale's order, and how the form's list shows it.
struct SDateCase {
  const char* locale;
  const char* typed;
  const char* listed;
};

struct SampleDates : SampleEntry, ::testing::WithParamInterface<SDateCase> {
  std::string Locale() const override { return GetParam().locale; }
};

// The stored DISPONIBLE of interview `id` as the sqlite3 module of Python
// reads the file: its OLE date number, or a message.
std::string StoredOleDate(const std::string& path, std::int32_t field, std::int32_t id) {
  const std::string script =
      "import sqlite3,sys\n"
      "db=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro',uri=True)\n"
      "col=sys.argv[2]+';1'\n"
      "for (t,) in db.execute(\"select name from sqlite_master where type='table' and name like 'NUV Reponse%'\"):\n"
      "  if col in [r[1] for r in db.execute('pragma table_info(\"%s\")'%t)]:\n"
      "    print(repr(db.execute('select \"%s\" from \"%s\" where Cle1=?'%(col,t),(int(sys.argv[3]),)).fetchone()[0]))\n";
  const std::string file = path + ".read.py";
  if (!platform::files::WriteFileAtomic(file, script)) return "no script";
  const std::string command = "python3 '" + file + "' '" + path + "' " + std::to_string(field) + " " + std::to_string(id);
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST_P(SampleDates, AnInterviewKeyedIntoTheSampleIsSavedAndReadBack) {
  entrygui::BeTheSampleInterviewer();
  std::vector<std::string> asked;
  std::vector<std::int32_t> written;
  std::string listed;
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_GT(d.Session().GetCurrentAgent(), 0) << "the sample's interviewer is not known";
    ASSERT_TRUE(d.SelectTab(1));
    entrygui::AnswerVersion(-1);  // asked before the form opens; without a version the images are not asked
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          KeySampleInterview(u, form, GetParam().typed, asked, &listed);
          if (HasFatalFailure()) return;
          ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
          written = form.GetFullList();
          // The list names each loop iteration by its item.
          wxListCtrl& list = *form.GetList();
          int iterations = 0;
          for (long row = 0; row < list.GetItemCount(); ++row) {
            const int slot = static_cast<int>(list.GetItemData(row));
            if (slot < 0 || slot >= form.GetEngine()->GetNbreReponse() ||
                !form.GetEngine()->GetReponse(slot).IsIteration())
              continue;
            ++iterations;
            EXPECT_FALSE(list.GetItemText(row, 1).empty()) << list.GetItemText(row, 0);
            if (iterations == 1) {
              list.EnsureVisible(row + 6 < list.GetItemCount() ? row + 6 : row);
              nuvtest::KeepPicture(*form.GetSafeHwnd(), "nuvraentry-fastentry-loop-items");
            }
          }
          EXPECT_GT(iterations, 4);
          u.Key(WXK_ESCAPE);  // the new interview begun after it: nothing to save
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  // The interviewer's list: her fieldwork interviews, then the new one.
  ASSERT_FALSE(written.empty());
  const std::int32_t id = written.back();
  EXPECT_EQ(id, nuvsample::kSampleInterviews + 1);
  EXPECT_EQ(asked.back(), "MERCI");
  // Listed as typed, in the order the date box reads it.
  EXPECT_EQ(listed, GetParam().listed);
  {
    CQuestionnaire read;
    ASSERT_TRUE(read.Read(path));
    const std::int32_t field = read.GetQuestion(read.FindQuestionByShortcut("DISPONIBLE")).GetCodeQuestion();
    // Stored as meant: 15 June 2025 as an OLE date, read from outside.
    const std::string ole = StoredOleDate(path, field, id);
    char* end = nullptr;
    const double value = std::strtod(ole.c_str(), &end);
    ASSERT_TRUE(end && end != ole.c_str()) << ole;
    EXPECT_DOUBLE_EQ(value, static_cast<double>(nuvdate::DaysFromCivil(2025, 6, 15))) << ole;
  }
  for (const char* skipped : {"TASSES", "BUES", "MAGASIN", "BUDGET", "RECO", "PREFEREE"})
    EXPECT_EQ(std::find(asked.begin(), asked.end(), skipped), asked.end()) << skipped;

  // A fresh store reads it back as a fresh walk of the same answers gives it.
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(path));
  q.PreparerSaisie();
  CDBStructure store(path);
  ASSERT_TRUE(store.Open(true));
  CMasqueSaisie stored(&q);
  ASSERT_TRUE(store.ReadMasque(stored, id, false)) << store.GetLastError();
  EXPECT_TRUE(stored.IsCompleted());
  CMasqueSaisie fresh(&q);
  WalkTheSameAnswers(fresh);
  ASSERT_EQ(stored.GetNbreReponse(), fresh.GetNbreReponse());
  int answers = 0;
  for (int s = 0; s < fresh.GetNbreReponse(); ++s) {
    const CReponse& a = stored.GetReponse(s);
    const CReponse& b = fresh.GetReponse(s);
    if (b.IsIteration()) continue;
    const std::string name = b.GetQuestionIndex() >= 0
                                 ? q.GetQuestion(b.GetQuestionIndex()).GetShortcut()
                                 : std::string("?");
    EXPECT_EQ(a.EstTypeReponseLisible(), b.EstTypeReponseLisible()) << name;
    if (!a.EstTypeReponseLisible() || !b.EstTypeReponseLisible()) continue;
    EXPECT_EQ(a.GetCodes(), b.GetCodes()) << name;
    EXPECT_EQ(a.GetReponse(), b.GetReponse()) << name;
    ++answers;
  }
  EXPECT_GE(answers, static_cast<int>(asked.size()));
}

// The sample's fieldwork browsed in the fast-entry form the Modify button
// opens: the bottom page's buttons move through the interviewer's
// interviews, a filter on the sex question keeps the women, Completed and
// Delete go to the store at once.
struct SampleBrowse : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    entrygui::PrepareProfile();
    path = folder.File("cafe.qes");
    ASSERT_NO_FATAL_FAILURE(entrygui::MakeSampleCopy(path));
  }
  nuvtest::CTempFolder folder;
  std::string path;
};

int SlotOf(const CMasqueSaisie& e, const std::string& shortcut) {
  for (int s = 0; s < e.GetNbreReponse(); ++s) {
    const int index = e.GetReponse(s).GetQuestionIndex();
    if (index >= 0 && !e.GetReponse(s).IsIteration() &&
        e.GetQuestionnaire()->GetQuestion(index).GetShortcut() == shortcut)
      return s;
  }
  return -1;
}

TEST_F(SampleBrowse, TheFieldworkIsBrowsedFilteredCompletedAndDeletedFromTheForm) {
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(path));
  q.PreparerSaisie();
  // What a fresh store holds for an interview: its sex code and whether it
  // is completed; false when it is not there.
  auto stored = [&](std::int32_t id, std::int32_t* sex, bool* completed) {
    CDBStructure store(path);
    if (!store.Open(true)) return false;
    CMasqueSaisie m(&q);
    if (!store.ReadMasque(m, id, false)) return false;
    const int slot = SlotOf(m, "SEXE");
    if (sex)
      *sex =
          slot < 0 || m.GetReponse(slot).GetCodes().empty() ? -1 : m.GetReponse(slot).GetCodes()[0];
    if (completed) *completed = m.IsCompleted();
    return true;
  };
  const std::int32_t women =
      q.GetQuestion(q.FindQuestionByShortcut("SEXE")).GetModalite(1).GetCode();
  std::vector<std::int32_t> filtered;
  std::int32_t gone = -1;
  int count = 0;
  entrygui::BeTheSampleInterviewer();
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_GT(d.Session().GetCurrentAgent(), 0);
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    count = page.GetCount();
    ASSERT_GT(count, 3) << "the sample's interviewer has few interviews";
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_LAST));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          auto bar = [&](int id) -> wxWindow& {
            return *form.GetBottomPage()->FindWindow(platform::ui::CDialog::WxIdOf(id));
          };
          const std::string n = std::to_string(count);
          EXPECT_EQ(form.GetPositionText(), n + " / " + n);
          struct Step {
            int button;
            std::string text;
          } steps[] = {{CFastEntryEntryDlg::IDC_FIRST, "1 / " + n},
                       {CFastEntryEntryDlg::IDC_NEXT, "2 / " + n},
                       {CFastEntryEntryDlg::IDC_PREVIOUS, "1 / " + n},
                       {CFastEntryEntryDlg::IDC_PREVIOUS, "1 / " + n},
                       {CFastEntryEntryDlg::IDC_LAST, n + " / " + n},
                       {CFastEntryEntryDlg::IDC_NEXT, n + " / " + n},
                       {CFastEntryEntryDlg::IDC_FIRST, "1 / " + n}};
          for (const Step& s : steps) {
            u.Click(bar(s.button));
            EXPECT_EQ(form.GetPositionText(), s.text);
          }
          // The women only, through the filter dialog on the sex row.
          const int sexSlot = SlotOf(*form.GetEngine(), "SEXE");
          ASSERT_GE(sexSlot, 0);
          nuvtest::Prompter().AnswerDialog(
              [&](platform::ui::CModalWindow& fw) {
                CDialogUser fu(fw);
                ASSERT_TRUE(fu.Ready());
                auto& f = static_cast<nuvraentry::CFastEntryFilterClosedDlg&>(fu.Dialog());
                ASSERT_GT(f.GetList()->GetCount(), 1u);
                f.GetList()->SetSelection(1);
                fu.Click(IDOK);
              },
              nuvraentry::CFastEntryFilterClosedDlg::IDD);
          form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES,
                              form.GetList()->RowOfSlot(sexSlot));
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          filtered = form.GetInterviewList();
          ASSERT_FALSE(filtered.empty());
          ASSERT_LT(static_cast<int>(filtered.size()), count);
          for (std::int32_t id : filtered) {
            std::int32_t sex = -1;
            ASSERT_TRUE(stored(id, &sex, nullptr)) << id;
            EXPECT_EQ(sex, women) << id;
          }
          const std::string m = std::to_string(filtered.size());
          EXPECT_EQ(form.GetPositionText(), "1 / " + m + " Filtered");
          u.Click(bar(CFastEntryEntryDlg::IDC_LAST));
          EXPECT_EQ(form.GetPositionText(), m + " / " + m + " Filtered");
          nuvtest::KeepPicture(*form.GetSafeHwnd(), "nuvraentry-sample-browse-filtered");
          // Completed, clicked, is written at once.
          const std::int32_t last = filtered.back();
          auto* completed = static_cast<wxCheckBox*>(&bar(CFastEntryEntryDlg::IDC_COMPLETED));
          bool before = false, after = false;
          ASSERT_TRUE(stored(last, nullptr, &before));
          EXPECT_EQ(completed->GetValue(), before);
          u.Click(*completed);
          ASSERT_TRUE(stored(last, nullptr, &after));
          EXPECT_NE(after, before);
          // Delete asks, then the store loses it and the one before shows.
          nuvtest::Prompter().AnswerMessage(IDYES,
                                            "Are you sure you want to delete this interview?");
          u.Click(bar(CFastEntryEntryDlg::IDC_DELETE));
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          gone = last;
          EXPECT_FALSE(stored(gone, nullptr, nullptr));
          if (filtered.size() > 1) {
            const std::string k = std::to_string(filtered.size() - 1);
            EXPECT_EQ(form.GetPositionText(), k + " / " + k + " Filtered");
          }
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // The page counts one interview fewer.
    EXPECT_EQ(page.GetCount(), count - 1);
  });
  EXPECT_GE(gone, 0);
}

// The sample enlarged to 100,000 interviews of its interviewer (copied by
// Python's sqlite3), browsed in the Modify form: filtered on both sexes and
// then on the women, the bottom page's position text shows "n / N Filtered"
// whole, at six digits and at five, beside its buttons.
TEST_F(SampleBrowse, TheFilteredPositionOfAHundredThousandInterviewsShowsWhole) {
  const std::string python = nuvtest::PythonWith("sqlite3");
  if (python.empty()) GTEST_SKIP() << "no Python with sqlite3";
  const std::string enlarge = "'" + python + "' '" + nuvtest::SourceDir() + "entry/app/tests/fixtures/enlarge_survey.py' '" + path +
                              "' 100000 Martin";
  ASSERT_EQ(PrintedBy(enlarge), "100000\n");
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(path));
  const CQuestion& sex = q.GetQuestion(q.FindQuestionByShortcut("SEXE"));
  // The oracle: the women among the file's interviews, counted by SQL.
  const std::string women = PrintedBy(
      "'" + python + "' -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(" +
      "\"select count(*) from [NUV Reponse1] where [" + std::to_string(sex.GetCodeQuestion()) + ";1] = ?\", (" +
      std::to_string(sex.GetModalite(1).GetCode()) + ",)).fetchone()[0], end=\"\")' '" + path + "'");
  ASSERT_GT(std::atoi(women.c_str()), 10000) << women;
  entrygui::BeTheSampleInterviewer();
  std::vector<std::string> shown;
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    ASSERT_EQ(page.GetCount(), 100000);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_LAST));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          duvodi::CFastEntryBottomPage& bottom = *form.GetBottomPage();
          auto bar = [&](int id) -> wxWindow& { return *bottom.FindWindow(platform::ui::CDialog::WxIdOf(id)); };
          auto* position = dynamic_cast<wxStaticText*>(bottom.FindWindow(duvodi::CFastEntryBottomPage::IDC_POSITION));
          ASSERT_NE(position, nullptr);
          const int sexSlot = SlotOf(*form.GetEngine(), "SEXE");
          ASSERT_GE(sexSlot, 0);
          // The filters in turn, each over what the one before kept.
          const struct {
            std::vector<int> entries;
            std::string count;
          } filters[] = {{{0, 1}, "100000"}, {{1}, women}};
          for (const auto& f : filters) {
            SCOPED_TRACE(f.count);
            nuvtest::Prompter().AnswerDialog(
                [&](platform::ui::CModalWindow& fw) {
                  CDialogUser fu(fw);
                  ASSERT_TRUE(fu.Ready());
                  auto& dialog = static_cast<nuvraentry::CFastEntryFilterClosedDlg&>(fu.Dialog());
                  for (int entry : f.entries) dialog.GetList()->SetSelection(entry);
                  fu.Click(IDOK);
                },
                nuvraentry::CFastEntryFilterClosedDlg::IDD);
            form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES, form.GetList()->RowOfSlot(sexSlot));
            EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
            u.Click(bar(CFastEntryEntryDlg::IDC_LAST));
            const std::string text = position->GetLabel().utf8_string();
            EXPECT_EQ(text, f.count + " / " + f.count + " Filtered");
            shown.push_back(text);
            // Whole in the control, and clear of the buttons beside it.
            EXPECT_GE(position->GetSize().x, position->GetTextExtent(position->GetLabel()).x) << text;
            EXPECT_LE(bar(CFastEntryEntryDlg::IDC_PREVIOUS).GetRect().GetRight(), position->GetRect().GetLeft());
            EXPECT_LE(position->GetRect().GetRight(), bar(CFastEntryEntryDlg::IDC_NEXT).GetRect().GetLeft());
            nuvtest::KeepPicture(*form.GetSafeHwnd(), "nuvraentry-filtered-" + f.count);
          }
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  EXPECT_EQ(shown.size(), 2u);
}

// The clerk's day at a French desk, on a copy of the sample given screens
// the way the designer generates them: NuvraEntry started from another
// folder reopens it; two interviewers key through the fast-entry form
// (the date as written on paper, then in ISO form) and one through the
// screens, stopped with Cancel and then Yes; the stored interviews are
// browsed, filtered on the sex question, completed and deleted. Every
// stored interview equals a fresh walk of its answers; every message the
// program shows is English.
class SampleHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

struct SampleDesk : SampleEntry {};

// The keyed answers of the questions on the screen, given through its
// controls; the shortcuts answered.
std::set<std::string> AnswerScreen(duvodi::CScreenRunWnd& w,
                                   const std::map<std::string, std::string>& changed = {}) {
  std::set<std::string> answered;
  CMasqueSaisie& e = *w.GetEngine();
  const CQuestionnaire& q = *e.GetQuestionnaire();
  for (int i = 0; i < w.GetPositions().GetSize(); ++i) {
    const int slot = w.GetPositions()[i];
    const int index = e.GetReponse(slot).GetQuestionIndex();
    if (index < 0) continue;
    const CQuestion& question = q.GetQuestion(index);
    auto keyed = changed.find(question.GetShortcut());
    if (keyed == changed.end()) {
      keyed = kKeyed.find(question.GetShortcut());
      if (keyed == kKeyed.end()) continue;
    }
    if (question.GetTypeQuestion() == nuv::kTypeClosed) {
      const std::int32_t code = question.GetModalite(std::stoi(keyed->second) - 1).GetCode();
      for (const auto& [element, c] : w.Controls())
        if (c.m_position == slot && (c.m_kind == 2 || c.m_kind == 3) &&
            w.GetScreen().GetAdrElement(element)->GetCodeModalite() == code) {
          platform::ui::SendMessage(w.GetView(), duvodi::CControlResponse::kMsgClicked, 0,
                                    platform::ui::ToLParam(c.m_window));
          answered.insert(keyed->first);
        }
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric ||
               question.GetTypeQuestion() == nuv::kTypeOpen) {
      for (std::int16_t kind : {4, 5})
        if (const auto* c = w.FindControl(kind, slot))
          if (auto* entry = dynamic_cast<duvodi::CControlOpen*>(c->m_window)) {
            entry->SetFocus();
            entry->ChangeValue(keyed->second);
            answered.insert(keyed->first);
            break;
          }
    }
  }
  return answered;
}

TEST_F(SampleDesk, AClerksDayFromAnotherFolderInEnglish) {
  {
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(path));
    SampleHeights heights;
    const int group = q.AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration generation(&q, heights);
    generation.GenerateGroup(*q.GetAdrScreenGroup(group));
    ASSERT_GT(q.GetNbreEcran(), 0);
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(false));
    ASSERT_TRUE(store.SauverEcrans(q)) << store.GetLastError();
  }
  nuvraentry::InstallEntryScreenServices();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(path));
  q.PreparerSaisie();
  const std::int32_t women =
      q.GetQuestion(q.FindQuestionByShortcut("SEXE")).GetModalite(1).GetCode();
  auto storedSex = [&](std::int32_t id, std::int32_t& sex) {
    CDBStructure store(path);
    CMasqueSaisie m(&q);
    if (!store.Open(true) || !store.ReadMasque(m, id, false)) return false;
    const int slot = SlotOf(m, "SEXE");
    sex = slot < 0 || m.GetReponse(slot).GetCodes().empty() ? -1 : m.GetReponse(slot).GetCodes()[0];
    return true;
  };
  const std::size_t historyBefore = nuvtest::Prompter().History().size();

  const std::filesystem::path before = std::filesystem::current_path();
  entrygui::BeTheSampleInterviewer();
  std::filesystem::current_path(folder.Path());
  entrygui::RunMain("cafe.qes", [&](CDialogUser&, CNuvraEntryDlg& d) { EXPECT_TRUE(d.Session().IsOpen()); });
  nuvtest::CTempFolder elsewhere;
  std::filesystem::current_path(elsewhere.Path());

  struct Keyed {
    std::int32_t id;
    bool completed;
    std::set<std::string> only;
    std::map<std::string, std::string> changed;
  };
  std::vector<Keyed> keyed;
  std::vector<std::int32_t> agentsUsed;
  std::vector<std::int32_t> filtered;
  std::int32_t gone = -1;
  entrygui::RunMain("", [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.Session().IsOpen()) << "the last survey reopens";
    EXPECT_EQ(d.GetSurveyPath(), path);
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    auto keyFast = [&](const std::string& date) {
      ASSERT_TRUE(d.SelectTab(1));
      ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
      entrygui::AnswerVersion(-1);  // asked before the form opens
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& w) {
            CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
            std::vector<std::string> asked;
            KeySampleInterview(u, form, date, asked);
            ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
            keyed.push_back({form.GetFullList().back(), true, {}, {}});
            u.Key(WXK_ESCAPE);
            ASSERT_TRUE(u.WaitClosed());
          },
          CFastEntryEntryDlg::IDD);
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      agentsUsed.push_back(d.Session().GetCurrentAgent());
    };
    keyFast("15/06/2025");
    if (HasFatalFailure()) return;
    // The second interviewer, chosen on the Agents page.
    ASSERT_TRUE(d.SelectTab(0));
    wxListCtrl& agents = *d.AgentPage().GetList();
    long row = -1;
    for (long r = 0; r < agents.GetItemCount(); ++r)
      if (agents.GetItemText(r, 0) == "Bernard" || agents.GetItemText(r, 1) == "Bernard") row = r;
    ASSERT_GE(row, 0);
    agents.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    nuvtest::PumpRounds();
    ASSERT_EQ(d.Session().GetCurrentAgent(), d.AgentPage().AgentOfRow(row));
    keyFast("2025-06-15");
    if (HasFatalFailure()) return;
    // Through the screens: the first screen answered, Escape, Cancel keeps
    // it, Escape again and Yes writes the interview, not completed.
    ASSERT_TRUE(d.SelectTab(1));
    int windows = 0;
    std::set<std::string> onScreen;
    page.m_screenWindows =
        nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
          w.m_forcedRect = wxRect(0, 0, 1000, 700);
          nuvtest::Prompter().AnswerDialog(
              [&](platform::ui::CModalWindow&) {
                const bool first = windows++ == 0;
                if (first) {
                  onScreen = AnswerScreen(w);
                  nuvtest::KeepPicture(*w.GetDialog(), "nuvraentry-sample-screen");
                }
                nuvtest::Prompter().AnswerMessage(first ? IDCANCEL : IDYES, "save this interview");
                wxUIActionSimulator keyboard;
                keyboard.MouseMove(w.GetDialog()->ClientToScreen(wxPoint(2, 2)));
                nuvtest::PumpRounds(5);
                keyboard.Char(WXK_ESCAPE);
                EXPECT_TRUE(nuvtest::PumpUntil([&] { return !w.IsOpen(); }, 3000))
                    << "Escape stops";
              },
              duvodi::CScreenWnd::kTemplate);
        });
    ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)));
    const int before = page.GetCount();
    entrygui::AnswerVersion(-1);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(windows, 2) << "Cancel showed the same screen once more";
    ASSERT_EQ(page.GetCount(), before + 1);
    ASSERT_FALSE(onScreen.empty()) << "the first screen holds none of the keyed questions";
    {
      const auto* ids = d.Session().GetCurrentAgentInterviews();
      ASSERT_NE(ids, nullptr);
      keyed.push_back({ids->back(), false, onScreen, {}});
    }
    // Browsed, filtered on SEXE, completed and deleted in the form Modify opens.
    ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
    const int count = page.GetCount();
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_LAST));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          auto bar = [&](int id) -> wxWindow& {
            return *form.GetBottomPage()->FindWindow(platform::ui::CDialog::WxIdOf(id));
          };
          const std::string n = std::to_string(count);
          EXPECT_EQ(form.GetPositionText(), n + " / " + n);
          u.Click(bar(CFastEntryEntryDlg::IDC_FIRST));
          EXPECT_EQ(form.GetPositionText(), "1 / " + n);
          u.Click(bar(CFastEntryEntryDlg::IDC_NEXT));
          EXPECT_EQ(form.GetPositionText(), "2 / " + n);
          // The interview keyed through fast entry, changed there: leaving
          // it asks, Yes writes it.
          u.Click(bar(CFastEntryEntryDlg::IDC_LAST));
          u.Click(bar(CFastEntryEntryDlg::IDC_PREVIOUS));
          ASSERT_EQ(form.GetPositionText(), std::to_string(count - 1) + " / " + n);
          ASSERT_EQ(form.GetInterviewList()[count - 2], keyed[1].id);
          const int noteSlot = SlotOf(*form.GetEngine(), "NOTEENQUETE");
          ASSERT_GE(noteSlot, 0);
          CMasqueSaisie::ErrorPtr err;
          ASSERT_TRUE(form.GetEngine()->StockerReponseNumerique(noteSlot, "9", true, err));
          nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
          u.Click(bar(CFastEntryEntryDlg::IDC_FIRST));
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          EXPECT_EQ(form.GetPositionText(), "1 / " + n);
          keyed[1].changed = {{"NOTEENQUETE", "9"}};
          const int sexSlot = SlotOf(*form.GetEngine(), "SEXE");
          ASSERT_GE(sexSlot, 0);
          nuvtest::Prompter().AnswerDialog(
              [&](platform::ui::CModalWindow& fw) {
                CDialogUser fu(fw);
                ASSERT_TRUE(fu.Ready());
                auto& f = static_cast<nuvraentry::CFastEntryFilterClosedDlg&>(fu.Dialog());
                ASSERT_GT(f.GetList()->GetCount(), 1u);
                f.GetList()->SetSelection(1);
                fu.Click(IDOK);
              },
              nuvraentry::CFastEntryFilterClosedDlg::IDD);
          form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES,
                              form.GetList()->RowOfSlot(sexSlot));
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          filtered = form.GetInterviewList();
          ASSERT_FALSE(filtered.empty());
          for (std::int32_t id : filtered) {
            std::int32_t sex = -1;
            ASSERT_TRUE(storedSex(id, sex)) << id;
            EXPECT_EQ(sex, women) << id;
          }
          const std::string m = std::to_string(filtered.size());
          u.Click(bar(CFastEntryEntryDlg::IDC_LAST));
          EXPECT_EQ(form.GetPositionText(), m + " / " + m + " Filtered");
          // The last woman's interview: the one stopped in the screens
          // (SEXE is on its first screen). Completed, clicked, is written.
          EXPECT_EQ(filtered.back(), keyed[2].id);
          auto* completed = static_cast<wxCheckBox*>(&bar(CFastEntryEntryDlg::IDC_COMPLETED));
          EXPECT_FALSE(completed->GetValue());
          u.Click(*completed);
          keyed[2].completed = true;
          // Delete asks; the first woman's interview of the fieldwork goes.
          u.Click(bar(CFastEntryEntryDlg::IDC_FIRST));
          EXPECT_EQ(form.GetPositionText(), "1 / " + m + " Filtered");
          ASSERT_GT(filtered.size(), 2u);
          gone = filtered.front();
          nuvtest::Prompter().AnswerMessage(IDYES,
                                            "Are you sure you want to delete this interview?");
          u.Click(bar(CFastEntryEntryDlg::IDC_DELETE));
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          const std::string k = std::to_string(filtered.size() - 1);
          EXPECT_EQ(form.GetPositionText(), "1 / " + k + " Filtered");
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    if (gone >= 0) {
      EXPECT_EQ(page.GetCount(), count - 1);
    }
    // The interview stopped in the screens, changed through them: the
    // other sex chosen on its first screen, then Escape and Yes.
    const std::map<std::string, std::string> man = {{"SEXE", "1"}};
    int shownAgain = 0;
    std::vector<std::int32_t> sexShown;
    page.m_screenWindows =
        nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
          w.m_forcedRect = wxRect(0, 0, 1000, 700);
          nuvtest::Prompter().AnswerDialog(
              [&](platform::ui::CModalWindow&) {
                ++shownAgain;
                const int slot = SlotOf(*w.GetEngine(), "SEXE");
                if (slot >= 0) sexShown = w.GetEngine()->GetReponse(slot).GetCodes();
                AnswerScreen(w, man);
                nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
                wxUIActionSimulator keyboard;
                keyboard.MouseMove(w.GetDialog()->ClientToScreen(wxPoint(2, 2)));
                nuvtest::PumpRounds(5);
                keyboard.Char(WXK_ESCAPE);
                EXPECT_TRUE(nuvtest::PumpUntil([&] { return !w.IsOpen(); }, 3000));
              },
              duvodi::CScreenWnd::kTemplate);
        });
    ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)));
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_LAST));
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(shownAgain, 1);
    EXPECT_EQ(sexShown, std::vector<std::int32_t>{women}) << "the screen shows the stored answer";
    keyed[2].changed = man;
  });
  std::filesystem::current_path(before);
  // Every message box the program showed, and the buttons message boxes get.
  std::vector<std::string> shown;
  const auto& history = nuvtest::Prompter().History();
  for (std::size_t i = historyBefore; i < history.size(); ++i)
    if (history[i].kind == platform::ui::CTestPrompter::Kind::Message) {
      shown.push_back(history[i].text);
      shown.push_back(history[i].caption);
    }
  EXPECT_GE(shown.size(), 4u) << "the save question and the delete question";
  const std::vector<std::string> buttons = platform::ui::MessageBoxButtonLabels();
  EXPECT_EQ(buttons.at(0), "&Yes");
  shown.insert(shown.end(), buttons.begin(), buttons.end());

  ASSERT_EQ(keyed.size(), 3u);
  ASSERT_EQ(agentsUsed.size(), 2u);
  EXPECT_NE(agentsUsed[0], agentsUsed[1]) << "two interviewers keyed";
  for (const Keyed& k : keyed)
    ExpectStoredAsFreshWalk(path, k.id, k.completed, k.only.empty() ? nullptr : &k.only,
                            &k.changed);
  if (gone >= 0) {
    std::int32_t sex = -1;
    EXPECT_FALSE(storedSex(gone, sex)) << "the deleted interview is gone";
  }
  // English throughout: no French word of the engine, store or toolkit.
  for (const std::string& text : shown)
    for (const char* french :
         {"Oui", "Non", "Annuler", "Voulez", "Question termin", "Date invalide"})
      EXPECT_EQ(text.find(french), std::string::npos) << text;
}

// The favourite brand's screen, generated for the sample, for a respondent
// who drinks every brand but Lavazza: the brands offered stand one under the
// other in the places the generator gave the first of them, with no gap
// where Lavazza is hidden, in the elements and in the live window.
TEST(SampleScreens, TheFavouriteBrandsScreenShowsTheBrandsDrunkWithNoGap) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto q = nuvsample::MakeCoffeeSurvey();
  SampleHeights heights;
  const int group = q->AddScreenGroupFromSettings(CGenerationSettings());
  duvodi::CScreenGeneration generation(q.get(), heights);
  generation.GenerateGroup(*q->GetAdrScreenGroup(group));
  const CQuestion& bues = q->GetQuestion(q->FindQuestionByShortcut("BUES"));
  std::vector<std::int32_t> drunk;
  std::int32_t lavazza = 0;
  for (int k = 0; k < bues.GetNbreModalite(); ++k) {
    const CModalite& m = bues.GetModalite(k);
    if (m.GetShortCaption().find("Lavazza") != std::string::npos) lavazza = m.GetCode();
    else if (drunk.size() < 3) drunk.push_back(m.GetCode());
  }
  ASSERT_NE(lavazza, 0);
  // A respondent whose walk reaches the favourite brand with those brands drunk.
  std::unique_ptr<CMasqueSaisie> engine;
  int favourite = -1;
  for (int respondent = 1; respondent < 300 && favourite < 0; ++respondent) {
    engine = std::make_unique<CMasqueSaisie>(q.get());
    engine->SetVersion(nuvsample::kVersionFull);
    if (!engine->Creer(respondent)) continue;
    CRandomSequence rng = nuvsample::Respondent(respondent);
    std::string why;
    for (int guard = 0; guard < 400 && engine->Avancer(); ++guard) {
      const int slot = engine->m_currentPosition;
      const std::string at = Current(*engine);
      if (at == "PREFEREE") {
        favourite = slot;
        break;
      }
      CMasqueSaisie::ErrorPtr err;
      const bool ok = at == "BUES" ? engine->StockerReponseModalite(slot, true, drunk, err)
                                   : nuvsample::AnswerAtSlot(*engine, slot, rng, why);
      if (!ok) break;
    }
  }
  ASSERT_GE(favourite, 0) << "no respondent reaches PREFEREE";
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(engine->AvancerEcran(screen, nullptr, nullptr, true) && screen);
  ASSERT_EQ(engine->m_currentPosition, favourite);
  // The places the generator gave the brands, top to bottom.
  std::vector<double> places;
  for (const auto& e : screen->GetElements())
    if (!e->EstSupprime() && (e->GetType() == 2 || e->GetType() == 3) && e->GetCodeModalite() > 0 &&
        e->GetCodeQuestion() == q->GetQuestion(engine->GetReponse(favourite).GetQuestionIndex()).GetCodeQuestion())
      places.push_back(e->m_rect.m_y);
  std::sort(places.begin(), places.end());
  ASSERT_GT(places.size(), drunk.size()) << "a place for every brand";
  engine->PreparerEcran(*screen, true, false);
  std::vector<double> shown;
  for (const auto& e : screen->GetElements())
    if (!e->EstSupprime() && !e->m_hidden && e->m_interviewPosition == favourite &&
        (e->GetType() == 2 || e->GetType() == 3) && e->GetCodeModalite() > 0) {
      EXPECT_NE(e->GetCodeModalite(), lavazza);
      shown.push_back(e->m_rect.m_y);
    }
  std::sort(shown.begin(), shown.end());
  ASSERT_EQ(shown.size(), drunk.size());
  for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], places[k]) << "brand " << k;

  // The live window: the shown brands' buttons one under the other, each
  // less than a button's height below the one before.
  nuvraentry::InstallEntryScreenServices();
  duvodi::CNuvraEntryInfo info;
  duvodi::CScreenRunWnd window(*screen, *engine, info);
  window.m_forcedRect = wxRect(0, 0, 1000, 700);
  std::vector<wxRect> buttons;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow&) {
        for (const auto& [element, c] : window.Controls())
          if (c.m_position == favourite && (c.m_kind == 2 || c.m_kind == 3) &&
              window.GetScreen().GetAdrElement(element)->GetCodeModalite() > 0 && c.m_window->IsShown())
            buttons.push_back(c.m_window->GetRect());
        nuvtest::KeepPicture(*window.GetDialog(), "nuvraentry-favourite-brand-screen");
        window.EndScreen(duvodi::CScreenWnd::kStop);
      },
      duvodi::CScreenWnd::kTemplate);
  window.RunModal(nullptr);
  window.Close();
  ASSERT_EQ(buttons.size(), drunk.size());
  std::sort(buttons.begin(), buttons.end(), [](const wxRect& a, const wxRect& b) { return a.y < b.y; });
  for (std::size_t k = 1; k < buttons.size(); ++k) {
    EXPECT_EQ(buttons[k].x, buttons[0].x);
    EXPECT_GT(buttons[k].y, buttons[k - 1].GetBottom());
    EXPECT_LT(buttons[k].y - buttons[k - 1].GetBottom(), buttons[k - 1].height) << "a gap above brand " << k;
  }
}

// Typed in each locale's own order, listed in it with a four-digit year.
INSTANTIATE_TEST_SUITE_P(DatesTyped, SampleDates,
                         ::testing::Values(SDateCase{"fr_FR.UTF-8", "15/06/2025", "15/06/2025"},
                                           SDateCase{"fr_FR.UTF-8", "15/06/25", "15/06/2025"},
                                           SDateCase{"fr_FR.UTF-8", "2025-06-15", "15/06/2025"},
                                           SDateCase{"C.UTF-8", "06/15/2025", "06/15/2025"},
                                           SDateCase{"C.UTF-8", "06/15/25", "06/15/2025"},
                                           SDateCase{"en_US.UTF-8", "06/15/2025", "06/15/2025"}));

}  // namespace
