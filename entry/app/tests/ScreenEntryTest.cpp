// Screen-based entry on the real run window: the survey's
// generated screens keyed through CScreenEditRunWnd from the interview
// page, the go-to command through the go-to dialog, and the interview
// written as keyed.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EntryGuiFixture.h"
#include "SurveyFixture.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/MasqueGotoDlg.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/run/ScreenRunWnd.h"
#include "authoring/screens/run/ScreenScrollWnd.h"
#include "authoring/screens/widgets/ToolbarWnd.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/app/ScreenEditRunWnd.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/TestPrompter.h"

namespace {

using namespace entrygui;
using duvodi::CScreenWnd;
using nuvraentry::CNuvraEntryDlg;
using nuvtest::CDialogUser;
namespace ui = platform::ui;

class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

struct ScreenEntry : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    PrepareProfile();
    nuvraentry::CIniFile ini;
    ini.SetSurname("Smith");
    ini.SetFirstname("Jane");
    file = std::make_unique<CSurveyFile>();
    FixedHeights heights;
    group = file->q->AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration gen(file->q.get(), heights);
    gen.GenerateGroup(*file->q->GetAdrScreenGroup(group));
    ASSERT_GT(file->q->GetNbreEcran(), 0);
    CDBStructure store(file->path);
    ASSERT_TRUE(store.Open(false));
    ASSERT_TRUE(store.SauverEcrans(*file->q)) << store.GetLastError();
    nuvraentry::InstallEntryScreenServices();
  }
  // The answers of Stored{} given through the window's controls.
  static void Answer(duvodi::CScreenRunWnd& w, const Stored& a) {
    CMasqueSaisie& e = *w.GetEngine();
    const CQuestionnaire& q = *e.GetQuestionnaire();
    for (int i = 0; i < w.GetPositions().GetSize(); ++i) {
      const int slot = w.GetPositions()[i];
      const CQuestion& question = q.GetQuestion(e.GetReponse(slot).GetQuestionIndex());
      if (question.GetNbreModalite() > 0) {
        const int k = question.GetCodeQuestion() == kS ? a.s : a.e;
        for (const auto& [index, c] : w.Controls())
          if (c.m_position == slot && (c.m_kind == 2 || c.m_kind == 3) &&
              w.GetScreen().GetAdrElement(index)->GetCodeModalite() == question.GetModalite(k).GetCode())
            ui::SendMessage(w.GetView(), duvodi::CControlResponse::kMsgClicked, 0, ui::ToLParam(c.m_window));
      } else if (const auto* c = w.FindControl(question.GetCodeQuestion() == kN ? 4 : 5, slot)) {
        auto* entry = dynamic_cast<duvodi::CControlOpen*>(c->m_window);
        ASSERT_NE(entry, nullptr);
        entry->SetFocus();
        entry->ChangeValue(question.GetCodeQuestion() == kN ? a.n : a.o);
      }
    }
  }
  std::unique_ptr<CSurveyFile> file;
  int group = -1;
};

// A picture resource of the questionnaire, held in memory as PNG bytes.
int AddPicture(CQuestionnaire& q) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  wxMemoryOutputStream out;
  EXPECT_TRUE(wxImage(8, 6).SaveFile(out, wxBITMAP_TYPE_PNG));
  std::string bytes(out.GetLength(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  auto resource = std::make_unique<CMediaResource>();
  resource->m_type = 0;
  resource->SetPath("logo.png");
  resource->SetMemory(bytes);
  return q.AddResource(std::move(resource));
}

TEST_F(ScreenEntry, AScreenShowsThePicturesOfItsOwnSurvey) {
  const int picture = AddPicture(*file->q);
  auto other = std::make_unique<CSurveyFile>();
  auto windows = nuvraentry::MakeScreenWindows(nullptr, nullptr);
  for (CQuestionnaire* q : {file->q.get(), other->q.get()}) {
    q->PreparerSaisie();
    CMasqueSaisie engine(q);
    ASSERT_TRUE(engine.Creer(1));
    std::unique_ptr<CEcran> screen = std::make_unique<CEcran>();
    duvodi::CNuvraEntryInfo info;
    auto window = windows(*screen, engine, info);
    const wxBitmap shown = duvodi::ScreenWindowServices().picture(picture);
    if (q == file->q.get()) {
      ASSERT_TRUE(shown.IsOk());
      EXPECT_EQ(shown.GetWidth(), 8);
    } else {
      EXPECT_FALSE(shown.IsOk()) << "another survey's screen never shows the first one's pictures";
    }
  }
}

TEST_F(ScreenEntry, NewInterviewsAreKeyedScreenByScreenAndGoToGoesBack) {
  const Stored keyed{2, "17", "Coffee", 1, true};
  int windows = 0, gotos = 0;
  std::vector<std::int32_t> before = file->StoredIds();
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    EXPECT_TRUE(page.GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)->IsEnabled());
    EXPECT_EQ(page.GetEntryMode(), 1) << "a survey with screens is keyed through them";
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = wxRect(0, 0, 800, 600);
      nuvtest::Prompter().AnswerDialog(
          [&w, &windows, &gotos, &keyed](ui::CModalWindow&) {
            ++windows;
            if (gotos == 0) {
              // The first screen: go to its first question, which shows it again.
              ++gotos;
              nuvtest::Prompter().AnswerDialog(
                  [](ui::CModalWindow& dialog) {
                    CDialogUser u(dialog);
                    ASSERT_TRUE(u.Ready());
                    auto& go = static_cast<duvodi::CMasqueGotoDlg&>(u.Dialog());
                    auto* list = go.GetList();
                    ASSERT_NE(list, nullptr);
                    const long row = list->RowOfSlot(0) >= 0 ? list->RowOfSlot(0) : 0;
                    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                    u.Click(*go.GetDlgItem(IDOK));
                  },
                  duvodi::CMasqueGotoDlg::IDD);
              w.DoAction(4);
              if (w.IsOpen()) w.DoAction(2);
              return;
            }
            Answer(w, keyed);
            w.DoAction(1);
            if (w.IsOpen()) w.DoAction(2);
          },
          CScreenWnd::kTemplate);
    });
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(page.GetCount(), 1);
  });
  EXPECT_EQ(gotos, 1);
  EXPECT_EQ(windows, 1 + file->q->GetNbreEcran()) << "go-to showed the first screen again";
  const std::vector<std::int32_t> after = file->StoredIds();
  ASSERT_EQ(after.size(), before.size() + 1);
  auto m = file->Read(after.back());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->IsCompleted());
  EXPECT_EQ(m->GetAgentId(), file->agents[0]);
  EXPECT_EQ(m->GetReponse(file->Slot(*m, kS)).GetCodes(), std::vector<std::int32_t>{file->Code(kS, keyed.s)});
  EXPECT_EQ(m->GetReponse(file->Slot(*m, kN)).GetReponse(), keyed.n);
  EXPECT_EQ(m->GetReponse(file->Slot(*m, kO)).GetReponse(), keyed.o);
  EXPECT_EQ(m->GetReponse(file->Slot(*m, kE)).GetCodes(), std::vector<std::int32_t>{file->Code(kE, keyed.e)});
}

TEST_F(ScreenEntry, StoppingAsksWhetherToSaveAndNoKeepsNothing) {
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = wxRect(0, 0, 800, 600);
      nuvtest::Prompter().AnswerDialog(
          [&w](ui::CModalWindow&) {
            Answer(w, Stored{});
            w.DoAction(2);
          },
          CScreenWnd::kTemplate);
    });
    nuvtest::Prompter().AnswerMessage(IDNO, "save");
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(page.GetCount(), 0);
  });
  EXPECT_TRUE(file->StoredIds().empty());
}

// New, then Stop on the first screen with nothing keyed: no question, and
// the file holds no interview.
TEST_F(ScreenEntry, StopOnTheFirstScreenOfAnUntouchedInterviewAsksNothingAndWritesNothing) {
  int windows = 0;
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = wxRect(0, 0, 800, 600);
      nuvtest::Prompter().AnswerDialog(
          [&w, &windows](ui::CModalWindow&) {
            ++windows;
            w.DoAction(2);
          },
          CScreenWnd::kTemplate);
    });
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(page.GetCount(), 0);
  });
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(file->StoredIds().empty());
}

// The run window's buttons, pointed at with the mouse, name themselves in
// NuvraEntry's own words.
TEST_F(ScreenEntry, TheRunButtonsTooltipsAreInTheProgramsLanguage) {
  std::vector<std::string> shown;
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = wxRect(0, 0, 800, 600);
      nuvtest::Prompter().AnswerDialog(
          [&w, &shown](ui::CModalWindow&) {
            duvodi::CToolbarWnd* bar = w.GetToolbar();
            ASSERT_NE(bar, nullptr);
            wxUIActionSimulator mouse;
            for (int i = 0; i < duvodi::CToolbarWnd::kButtons; ++i) {
              const wxRect r = bar->GetButtonRect(i);
              if (r.IsEmpty()) continue;
              mouse.MouseMove(bar->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
              nuvtest::PumpRounds(4);
              shown.push_back(bar->GetToolTipText().utf8_string());
            }
            w.DoAction(2);
          },
          CScreenWnd::kTemplate);
    });
    // Nothing keyed: Stop asks nothing.
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  ASSERT_FALSE(shown.empty());
  const std::vector<std::string> english = {"Previous", "Next", "Stop", "New interview",
                                            "Go wherever you wish in the questionnaire", "Debugger",
                                            "Save this interview"};
  for (const std::string& text : shown)
    EXPECT_NE(std::find(english.begin(), english.end(), text), english.end()) << text;
}

// Escape on the first screen asks whether to save: Cancel shows that screen
// again with its answers, and Escape then Yes writes the interview, not
// completed, as keyed so far.
TEST_F(ScreenEntry, CancelAtTheSaveQuestionKeepsTheScreenAndYesThenWritesIt) {
  const Stored keyed{2, "17", "Coffee", 1, true};
  std::vector<std::vector<std::int32_t>> shownAnswers;
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    int windows = 0;
    page.m_screenWindows =
        nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
          w.m_forcedRect = wxRect(0, 0, 800, 600);
          nuvtest::Prompter().AnswerDialog(
              [&](ui::CModalWindow&) {
                const bool first = windows++ == 0;
                const int slotS = file->Slot(*w.GetEngine(), kS);
                if (first)
                  Answer(w, keyed);
                else
                  shownAnswers.push_back(w.GetEngine()->GetReponse(slotS).GetCodes());
                nuvtest::Prompter().AnswerMessage(first ? IDCANCEL : IDYES, "save this interview");
                wxUIActionSimulator keyboard;
                keyboard.MouseMove(w.GetDialog()->ClientToScreen(wxPoint(2, 2)));
                nuvtest::PumpRounds(5);
                keyboard.Char(WXK_ESCAPE);
                EXPECT_TRUE(nuvtest::PumpUntil([&] { return !w.IsOpen(); }, 3000))
                    << "Escape stops";
              },
              CScreenWnd::kTemplate);
        });
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(windows, 2) << "Cancel showed the same screen once more";
    EXPECT_EQ(page.GetCount(), 1);
  });
  ASSERT_EQ(shownAnswers.size(), 1u);
  const std::vector<std::int32_t> chosen{file->Code(kS, keyed.s)};
  EXPECT_EQ(shownAnswers[0], chosen) << "the screen shown again keeps its answers";
  const std::vector<std::int32_t> ids = file->StoredIds();
  ASSERT_EQ(ids.size(), 1u);
  auto m = file->Read(ids.back());
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->IsCompleted());
  EXPECT_EQ(m->GetReponse(file->Slot(*m, kS)).GetCodes(), chosen);
}

// A stored interview changed through its screens: forward, back, the first
// answer changed so that a routing now skips O, then Stop and Save. The
// stored interview is what a fresh walk with the same answers gives: the
// later answers kept, the skipped one gone.
TEST_F(ScreenEntry, AStoredInterviewChangedThroughItsScreensIsStoredAsAFreshWalkOfItsAnswers) {
  nuvtest::AddRouting(*file->q, kS, CFiltre::kNePasPoser, kO, 12).SetModalites(std::to_string(file->Code(kS, 0)) + ";");
  {
    CDBStructure store(file->path);
    ASSERT_TRUE(store.Open(false));
    ASSERT_TRUE(store.DoSaveFilters(*file->q)) << store.GetLastError();
  }
  file->q->PreparerSaisie();
  const Stored before{1, "17", "Coffee", 1, true};
  const std::int32_t id = file->Write(file->agents[0], before);
  std::vector<std::string> steps;
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    ASSERT_EQ(page.GetCount(), 1);
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = wxRect(0, 0, 800, 600);
      nuvtest::Prompter().AnswerDialog(
          [&w, &steps, this](ui::CModalWindow&) {
            CMasqueSaisie& e = *w.GetEngine();
            const bool onS = w.GetPositions().EstElement(file->Slot(e, kS));
            std::string shown;
            for (int i = 0; i < w.GetPositions().GetSize(); ++i) {
              const CReponse& r = e.GetReponse(w.GetPositions()[i]);
              shown += " " + r.GetReponse() + (r.GetCodes().empty() ? "" : std::to_string(r.GetCodes()[0]));
            }
            steps.push_back((onS ? "S:" : "later:") + shown);
            switch (steps.size()) {
              case 1: w.DoAction(1); break;  // the stored first answer, unchanged
              case 2: w.DoAction(0); break;  // back
              case 3:
                // The first answer corrected: S's first response now skips O.
                Answer(w, Stored{0, "17", "Coffee", 1, true});
                w.DoAction(1);
                break;
              default: w.DoAction(2); break;  // Stop
            }
            if (w.IsOpen()) w.DoAction(2);
          },
          CScreenWnd::kTemplate);
    });
    nuvtest::Prompter().AnswerMessage(IDYES, "save");
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps[0].rfind("S:", 0), 0u);
  EXPECT_EQ(steps[2].rfind("S:", 0), 0u) << "back showed the first screen again";
  EXPECT_EQ(steps[1], steps[3]) << "the next screen shows its kept answer again";

  auto stored = file->Read(id);
  ASSERT_NE(stored, nullptr);
  CMasqueSaisie fresh(file->q.get());
  ASSERT_TRUE(fresh.Creer(1));
  CMasqueSaisie::ErrorPtr error;
  while (fresh.Avancer()) {
    const int slot = fresh.m_currentPosition;
    const int question = file->q->GetQuestion(fresh.GetReponse(slot).GetQuestionIndex()).GetCodeQuestion();
    if (question == kS) fresh.StockerReponseModalite(slot, true, {file->Code(kS, 0)}, error);
    if (question == kN) fresh.StockerReponseNumerique(slot, before.n, true, error);
    if (question == kO) fresh.StockerReponseOuverte(slot, before.o, true, error);
    if (question == kE) fresh.StockerReponseModalite(slot, true, {file->Code(kE, before.e)}, error);
  }
  EXPECT_TRUE(fresh.GetReponse(file->Slot(fresh, kO)).GetReponse().empty()) << "the routing skips O";
  for (int slot = 0; slot < fresh.GetNbreReponse(); ++slot) {
    EXPECT_EQ(stored->GetReponse(slot).GetCodes(), fresh.GetReponse(slot).GetCodes()) << "slot " << slot;
    EXPECT_EQ(stored->GetReponse(slot).GetReponse(), fresh.GetReponse(slot).GetReponse()) << "slot " << slot;
  }
  EXPECT_EQ(stored->GetReponse(file->Slot(*stored, kN)).GetReponse(), "17");
  EXPECT_EQ(stored->GetReponse(file->Slot(*stored, kE)).GetCodes(), std::vector<std::int32_t>{file->Code(kE, 1)});
}

// A new interview keyed through the screens has its start time.
TEST_F(ScreenEntry, ANewInterviewIsStoredWithItsStartTime) {
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = wxRect(0, 0, 800, 600);
      nuvtest::Prompter().AnswerDialog(
          [&w](ui::CModalWindow&) {
            Answer(w, Stored{});
            w.DoAction(1);
            if (w.IsOpen()) w.DoAction(2);
          },
          CScreenWnd::kTemplate);
    });
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
  });
  const std::vector<std::int32_t> ids = file->StoredIds();
  ASSERT_EQ(ids.size(), 1u);
  auto m = file->Read(ids.back());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetStartTime().m_status, CInterviewTime::valid) << "DebutInterview is written";
  EXPECT_GT(m->GetStartTime().m_date, 40000.0);
}

}  // namespace

// Another program keeps the survey file locked while the clerk stops a new
// interview and saves it: the store's message, and the screen shows again
// with its answers; once the lock is gone, Stop and Yes store it.
TEST_F(ScreenEntry, ASaveOnALockedFileKeepsTheScreenAndYesAgainStoresIt) {
  const Stored keyed{2, "17", "Coffee", 1, true};
  int windows = 0;
  std::unique_ptr<CLockHolder> holder;
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    page.m_screenWindows =
        nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
          w.m_forcedRect = wxRect(0, 0, 800, 600);
          nuvtest::Prompter().AnswerDialog(
              [&](ui::CModalWindow&) {
                const bool first = windows++ == 0;
                if (first) {
                  Answer(w, keyed);
                  holder = std::make_unique<CLockHolder>(file->path);
                  ASSERT_TRUE(holder->Holds());
                  nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
                  nuvtest::Prompter().AnswerMessage(IDOK, "Could not update; currently locked.");
                } else {
                  EXPECT_EQ(w.GetEngine()->GetReponse(file->Slot(*w.GetEngine(), kS)).GetCodes(),
                            std::vector<std::int32_t>{file->Code(kS, keyed.s)});
                  holder->Release();
                  nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
                }
                w.DoAction(2);
              },
              CScreenWnd::kTemplate);
        });
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(windows, 2) << "the failed save showed the same screen once more";
    EXPECT_EQ(page.GetCount(), 1);
  });
  const std::vector<std::int32_t> ids = file->StoredIds();
  ASSERT_EQ(ids.size(), 1u);
  const std::string command = "python3 -c \"import sqlite3,sys; db=sqlite3.connect(sys.argv[1]); "
                              "print(db.execute('SELECT COUNT(*) FROM [NUV Reponse1]').fetchone()[0])\" '" +
                              file->path + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  EXPECT_EQ(out, "1\n");
}
