// NuvraEntry on the coffee sample as the build writes it (500 interviews):
// a non-drinker's interview keyed with the keyboard through the fast-entry
// form of the main dialog's New button is saved, and a fresh store reads it
// back equal to a fresh walk of the same answers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EntryGuiFixture.h"
#include "authoring/fastentry/FastEntryPages.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
using nuvtest::CDialogUser;

// What the interviewer keys, by question: entry codes, numbers, texts and
// dates (typed in the form's date format, see Typed). The test display's
// key simulator types no accented letters: the texts are plain. A non-drinker: no habits, day,
// brands, purchases nor recommendation are asked.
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

// The keys typed for a question: a date in the form's own format.
std::string Typed(const std::string& shortcut) {
  if (shortcut == "DISPONIBLE")
    return duvodi::CFastEntryDatePage::FormatDatePart(45823);  // 2025-06-15
  return kKeyed.at(shortcut);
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

struct SampleEntry : ::testing::Test {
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

TEST_F(SampleEntry, AnInterviewKeyedIntoTheSampleIsSavedAndReadBack) {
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
            u.Type(Typed(at));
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

}  // namespace
