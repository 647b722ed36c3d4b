// NuvraEntry on the coffee sample as the build writes it (500 interviews):
// a non-drinker's interview keyed with the keyboard through the fast-entry
// form of the main dialog's New button is saved, and a fresh store reads it
// back equal to a fresh walk of the same answers.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "EntryGuiFixture.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntryPages.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/EntryStrings.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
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
void WalkTheSameAnswers(CMasqueSaisie& e) {
  const CQuestionnaire& q = *e.GetQuestionnaire();
  ASSERT_TRUE(e.Creer(1));
  for (int guard = 0; guard < 200 && e.Avancer(); ++guard) {
    const std::string at = Current(e);
    ASSERT_TRUE(kKeyed.count(at)) << "the walk asks " << at;
    const std::string& typed = kKeyed.at(at);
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

// Under a French desk's locale, as the program sets it: the date typed as
// written on paper, in the short and the long year and in the ISO form.
struct SampleEntry : ::testing::TestWithParam<const char*> {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    saved = std::setlocale(LC_ALL, nullptr);
    const char* before = std::getenv("LC_ALL");
    savedEnv = before ? before : "";
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    nuvraentry::UseUserLocale();
    if (std::string(std::setlocale(LC_TIME, nullptr)).rfind("fr_FR", 0) != 0)
      GTEST_SKIP() << "fr_FR.UTF-8 is not installed (scripts/install-deps)";
    entrygui::PrepareProfile();
    path = folder.File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(path));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, nuvsample::kSampleInterviews, fieldwork))
        << fieldwork.error;
  }
  void TearDown() override {
    if (savedEnv.empty())
      unsetenv("LC_ALL");
    else
      setenv("LC_ALL", savedEnv.c_str(), 1);
    if (!saved.empty()) std::setlocale(LC_ALL, saved.c_str());
  }
  nuvtest::CTempFolder folder;
  std::string path, saved, savedEnv;
};

TEST_P(SampleEntry, AnInterviewKeyedIntoTheSampleIsSavedAndReadBack) {
  nuvraentry::CIniFile ini;
  ini.SetSurname("Martin");
  ini.SetFirstname("Claire");
  std::vector<std::string> asked;
  std::vector<std::int32_t> written;
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_GT(d.Session().GetCurrentAgent(), 0) << "the sample's interviewer is not known";
    ASSERT_TRUE(d.SelectTab(1));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          for (int guard = 0; guard < 80; ++guard) {
            CMasqueSaisie* e = form.GetEngine();
            ASSERT_NE(e, nullptr);
            const int slot = e->m_currentPosition;
            const std::string at = Current(*e);
            const int index = e->GetReponse(slot).GetQuestionIndex();
            if (index >= 0 && e->GetQuestionnaire()->GetQuestion(index).EstChapitre()) {
              // The form stops on each chapter's heading: Enter goes on.
              u.Key(WXK_RETURN);
              ASSERT_TRUE(nuvtest::PumpUntil(
                  [&] { return form.GetEngine()->m_currentPosition != slot; }, 3000))
                  << "the form stays on " << at;
              continue;
            }
            ASSERT_TRUE(kKeyed.count(at))
                << "the form asks " << at << " after " << asked.size() << " answers";
            asked.push_back(at);
            if (at == "MERCI")
              nuvtest::Prompter().AnswerMessage(
                  IDYES, "Question completed. Do you want to start a new one?");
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
            u.Type(Typed(at, GetParam()));
            // A code or a number that fills its box moves on by itself; the
            // others are ended with Enter.
            if (!nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; },
                                    300))
              u.Key(WXK_RETURN);
            if (at == "MERCI") break;
            ASSERT_TRUE(nuvtest::PumpUntil(
                [&] { return form.GetEngine()->m_currentPosition != slot; }, 3000))
                << "the form stays on " << at;
          }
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
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(path));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, nuvsample::kSampleInterviews, fieldwork))
        << fieldwork.error;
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
  nuvraentry::CIniFile ini;  // the sample's interviewer
  ini.SetSurname("Martin");
  ini.SetFirstname("Claire");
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

INSTANTIATE_TEST_SUITE_P(DatesTyped, SampleEntry,
                         ::testing::Values("15/06/2025", "15/06/25", "2025-06-15"));

}  // namespace
