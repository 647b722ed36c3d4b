// Screen-based entry on the real run window: the survey's
// generated screens keyed through CScreenEditRunWnd from the interview
// page, the go-to command through the go-to dialog, and the interview
// written as keyed.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>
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
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/app/ScreenEditRunWnd.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/TestPrompter.h"

namespace {

using namespace entrygui;
using duvodi::CScreenWnd;
using nuvraentry::CNuvraEntryDlg;
using nuvtest::CDialogUser;
namespace ui = platform::ui;

// Gives 16 as the height of any text, whatever the font or rectangle, so the generated layouts do
// not depend on the fonts of the machine that runs the tests.
class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

// Builds a survey file with generated screens for each test. The order in SetUp matters: the
// profile is prepared before the clerk's name goes into the ini file, and the screens are
// generated in memory, then saved to the file, because RunMain is given a path and not this
// questionnaire. A skip or a failed ASSERT in SetUp keeps the test body from running, so the
// bodies can use `file` without a null check.
struct ScreenEntry : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    PrepareProfile();
    nuvraentry::CIniFile ini;
    ini.SetSurname("Smith");
    ini.SetFirstname("Jane");
    file = std::make_unique<CSurveyFile>();
    FixedHeights heights;
    // The returned index is what the generation uses to find the group again; the group holds no
    // screens of its own until GenerateGroup has run, hence the count check below.
    group = file->q->AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration gen(file->q.get(), heights);
    gen.GenerateGroup(*file->q->GetAdrScreenGroup(group));
    ASSERT_GT(file->q->GetNbreEcran(), 0);
    CDBStructure store(file->path);
    ASSERT_TRUE(store.Open(false));
    // Until this save the screens exist in the in-memory questionnaire alone, and a main window
    // opened on the path would not find them.
    ASSERT_TRUE(store.SauverEcrans(*file->q)) << store.GetLastError();
    nuvraentry::InstallEntryScreenServices();
  }
  // The answers of Stored{} given through the window's controls; the box of
  // slot `empty` is left as it is.
  static void Answer(duvodi::CScreenRunWnd& w, const Stored& a, int empty = -1) {
    // Walks the slots shown on this screen, not those of the whole interview, so a caller can hand
    // the same full set of answers to every screen. Closed questions are answered by a click
    // message to the view, the others by changing the text of their box. An ASSERT in here ends
    // this helper alone; the caller goes on.
    CMasqueSaisie& e = *w.GetEngine();
    const CQuestionnaire& q = *e.GetQuestionnaire();
    for (int i = 0; i < w.GetPositions().GetSize(); ++i) {
      const int slot = w.GetPositions()[i];
      // Slots count from 0, so the default of -1 matches none and every box is filled.
      if (slot == empty) continue;
      const CQuestion& question = q.GetQuestion(e.GetReponse(slot).GetQuestionIndex());
      if (question.GetNbreModalite() > 0) {
        // Stored holds the index of a response, not its code: with s = 2 the click goes to the
        // control whose element carries the code of GetModalite(2). A closed question other than S
        // takes the answer of E.
        const int k = question.GetCodeQuestion() == kS ? a.s : a.e;
        // One slot has a control per response, so the slot alone does not identify the one to
        // click; the response code of its screen element does. The message goes to the view, with
        // the control's window as its parameter, as the control itself would report a click.
        for (const auto& [index, c] : w.Controls())
          if (c.m_position == slot && (c.m_kind == 2 || c.m_kind == 3) &&
              w.GetScreen().GetAdrElement(index)->GetCodeModalite() == question.GetModalite(k).GetCode())
            ui::SendMessage(w.GetView(), duvodi::CControlResponse::kMsgClicked, 0, ui::ToLParam(c.m_window));
      } else if (const auto* c = w.FindControl(question.GetCodeQuestion() == kN ? 4 : 5, slot)) {
        // The box is given the focus before its text changes, as when a clerk enters it. A
        // question with no such control on the screen is passed over silently.
        auto* entry = dynamic_cast<duvodi::CControlOpen*>(c->m_window);
        ASSERT_NE(entry, nullptr);
        entry->SetFocus();
        entry->ChangeValue(question.GetCodeQuestion() == kN ? a.n : a.o);
      }
    }
  }
  std::unique_ptr<CSurveyFile> file;
  // Index of the generated group, -1 until SetUp has added it.
  int group = -1;
};

// A picture resource of the questionnaire, held in memory as PNG bytes.
int AddPicture(CQuestionnaire& q) {
  // SaveFile can write PNG only with its handler registered. Looking for the handler first keeps a
  // second call in the same process from registering them all again.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  wxMemoryOutputStream out;
  EXPECT_TRUE(wxImage(8, 6).SaveFile(out, wxBITMAP_TYPE_PNG));
  // CopyTo writes into an existing buffer, so the string is sized to the stream first.
  std::string bytes(out.GetLength(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  auto resource = std::make_unique<CMediaResource>();
  resource->m_type = 0;
  resource->SetPath("logo.png");
  resource->SetMemory(bytes);
  // The questionnaire takes the resource over; the number returned is what a screen uses to ask
  // for the picture.
  return q.AddResource(std::move(resource));
}

// One factory makes a window for two surveys in turn, and the same picture number is looked up
// after each. The first must give the 8 by 6 image of AddPicture, known by its width of 8. The
// second survey has no such resource, so a bitmap there would mean that the lookup still served
// the previous survey.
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
    // Making the window is the step under test: the picture service is asked right after it, while
    // this window is still alive.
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
  // S by its third response (index 2), N as 17, O as Coffee and E by its second response (index
  // 1). The same values are compared with the stored interview at the end.
  const Stored keyed{2, "17", "Coffee", 1, true};
  int windows = 0, gotos = 0;
  // Taken before the run so that the new interview can be told apart: one more id afterwards, the
  // new one last.
  std::vector<std::int32_t> before = file->StoredIds();
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = d.InterviewPage();
    EXPECT_TRUE(page.GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)->IsEnabled());
    EXPECT_EQ(page.GetEntryMode(), 1) << "a survey with screens is keyed through them";
    // The hook must be in place before New is clicked, because that click runs the whole interview
    // and returns when its last screen has closed. The hook is called for each window made, before
    // it is shown, and queues one dialog answer, so every screen shown gets its own.
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = wxRect(0, 0, 800, 600);
      nuvtest::Prompter().AnswerDialog(
          [&w, &windows, &gotos, &keyed](ui::CModalWindow&) {
            ++windows;
            // The screen window's own texts (its tool tips) in English too.
            EXPECT_EQ(FrenchAmong(WindowTexts(*w.GetDialog())), std::vector<std::string>{});
            if (gotos == 0) {
              // The first screen: go to its first question, which shows it again.
              ++gotos;
              // Queued before DoAction(4), which opens the go-to dialog: the answer has to be
              // waiting when the dialog comes up.
              nuvtest::Prompter().AnswerDialog(
                  [](ui::CModalWindow& dialog) {
                    CDialogUser u(dialog);
                    ASSERT_TRUE(u.Ready());
                    auto& go = static_cast<duvodi::CMasqueGotoDlg&>(u.Dialog());
                    // In the program's language, as its other windows.
                    EXPECT_EQ(go.GetSafeHwnd()->GetLabel(), "Go To question");
                    EXPECT_EQ(go.GetDlgItem(IDCANCEL)->GetLabel(), "Cancel");
                    EXPECT_EQ(FrenchAmong(WindowTexts(*go.GetSafeHwnd())), std::vector<std::string>{});
                    auto* list = go.GetList();
                    ASSERT_NE(list, nullptr);
                    // The last question is not reached yet: OK stays and the
                    // dialog's status line names the first one to answer.
                    list->SetItemState(list->GetItemCount() - 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                    u.Click(*go.GetDlgItem(IDOK));
                    // The refusal is seen by its effects: a text in the status line and a dialog
                    // that is still open. The text is waited for because the click is handled
                    // through the event loop.
                    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !go.GetStatusText().empty(); }, 3000));
                    EXPECT_TRUE(go.IsOpen());
                    EXPECT_EQ(go.GetStatusText(), "Not reached yet: answer S first.");
                    EXPECT_NE(go.GetDlgItem(duvodi::CMasqueGotoDlg::IDC_STATUS)->GetSize().x, 0);
                    nuvtest::KeepPicture(*go.GetSafeHwnd(), "nuvraentry-goto-not-reached");
                    // RowOfSlot gives a negative number when the slot has no row; the first row is
                    // used then.
                    const long row = list->RowOfSlot(0) >= 0 ? list->RowOfSlot(0) : 0;
                    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                    u.Click(*go.GetDlgItem(IDOK));
                  },
                  duvodi::CMasqueGotoDlg::IDD);
              // The actions used in these tests are 0 for back, 1 for next, 2 for stop and 4 for
              // go-to. Stopping a window that is still open is a way out: if the action was
              // refused, the dialog would otherwise stay up and the click on New would never
              // return.
              w.DoAction(4);
              if (w.IsOpen()) w.DoAction(2);
              return;
            }
            // Reached from the second window on. Because go-to led back to the first question,
            // that screen is answered here and not on its first showing.
            Answer(w, keyed);
            w.DoAction(1);
            if (w.IsOpen()) w.DoAction(2);
          },
          CScreenWnd::kTemplate);
    });
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    // An answer still pending would mean that a dialog or message the test expected never came up.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(page.GetCount(), 1);
  });
  EXPECT_EQ(gotos, 1);
  // With three generated screens this is four windows: the first one shown twice, the others once.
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

// Answers the first screen, then stops. The answer No to the save question is queued once, before
// New; that it was used proves that the question was asked, and the empty list of ids proves that
// No wrote nothing.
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
  // A single window: Stop ended the interview and led to no further screen.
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
              // Buttons with an empty rectangle are not on the bar and have nothing to point at.
              // For the others the pointer goes to the middle: a button at (10, 4) of 24 by 20 is
              // pointed at in (22, 14), turned into screen coordinates because the simulator moves
              // the real pointer.
              const wxRect r = bar->GetButtonRect(i);
              if (r.IsEmpty()) continue;
              mouse.MouseMove(bar->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
              // The mouse move arrives as an event, so the loop has to run before the bar has the
              // text of the new button.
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
  // Without this check a bar with no visible button would pass, since the loop below would have
  // nothing to compare.
  ASSERT_FALSE(shown.empty());
  const std::vector<std::string> english = {"Previous", "Next", "Stop", "New interview",
                                            "Go wherever you wish in the questionnaire", "Debugger",
                                            "Save this interview"};
  // Checks that each text shown is one of these, not that all of these were shown: buttons that
  // are not on the bar are no failure, and neither are repeats.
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
                // The counter is read before it is raised, so this is true for the first window
                // alone. That window is answered; the second one is left untouched and its engine
                // read, to see what survived the Cancel.
                const bool first = windows++ == 0;
                const int slotS = file->Slot(*w.GetEngine(), kS);
                if (first)
                  Answer(w, keyed);
                else
                  shownAnswers.push_back(w.GetEngine()->GetReponse(slotS).GetCodes());
                // Queued before the key is sent, because Escape brings up the question while the
                // loop below is being pumped.
                nuvtest::Prompter().AnswerMessage(first ? IDCANCEL : IDYES, "save this interview");
                wxUIActionSimulator keyboard;
                // The simulated key goes to the window that has the focus, so the pointer is first
                // put over the dialog and the pending events are handled.
                keyboard.MouseMove(w.GetDialog()->ClientToScreen(wxPoint(2, 2)));
                nuvtest::PumpRounds(5);
                keyboard.Char(WXK_ESCAPE);
                // Unlike DoAction, the key takes effect through the event loop, so the closing has
                // to be waited for.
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
  // The response list of a filter ends each code with a semicolon: a first response of code 3
  // gives "3;". The routing is saved to the file below, as the program run by RunMain reads the
  // survey from there.
  nuvtest::AddRouting(*file->q, kS, CFiltre::kNePasPoser, kO, 12).SetModalites(std::to_string(file->Code(kS, 0)) + ";");
  {
    CDBStructure store(file->path);
    ASSERT_TRUE(store.Open(false));
    ASSERT_TRUE(store.DoSaveFilters(*file->q)) << store.GetLastError();
  }
  file->q->PreparerSaisie();
  // S starts on its second response, which does not set off the routing, so the stored interview
  // does hold an answer to O that the change must remove.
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
            // Each window leaves one line in `steps`: whether it shows S, then its answers, the
            // text and the first code of each. A screen with N alone gives "later: 17". The number
            // of lines so far then chooses the action, so the window just shown is counted
            // already: the first line leads to Next, the second to back, the third to the changed
            // answer, the fourth to Stop.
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
            // Lets the run end even if the action above was refused and left the window open.
            if (w.IsOpen()) w.DoAction(2);
          },
          CScreenWnd::kTemplate);
    });
    nuvtest::Prompter().AnswerMessage(IDYES, "save");
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  // The checks below index up to steps[3], so fewer windows must end the test here.
  ASSERT_GE(steps.size(), 4u);
  // rfind with position 0 can match at the start alone, so this asks whether the line begins with
  // "S:".
  EXPECT_EQ(steps[0].rfind("S:", 0), 0u);
  EXPECT_EQ(steps[2].rfind("S:", 0), 0u) << "back showed the first screen again";
  // The second and fourth windows show the same screen, before and after S was changed. Equal
  // lines mean that changing S did not wipe the answers after it.
  EXPECT_EQ(steps[1], steps[3]) << "the next screen shows its kept answer again";

  auto stored = file->Read(id);
  ASSERT_NE(stored, nullptr);
  CMasqueSaisie fresh(file->q.get());
  ASSERT_TRUE(fresh.Creer(1));
  CMasqueSaisie::ErrorPtr error;
  // The reference is walked by the engine itself: Avancer moves to the next question to ask and
  // returns false at the end. S gets the corrected answer, the others those of `before`. The
  // answer for O is offered too, but the routing means that O is not reached, which the check
  // after the loop confirms.
  while (fresh.Avancer()) {
    const int slot = fresh.m_currentPosition;
    const int question = file->q->GetQuestion(fresh.GetReponse(slot).GetQuestionIndex()).GetCodeQuestion();
    if (question == kS) fresh.StockerReponseModalite(slot, true, {file->Code(kS, 0)}, error);
    if (question == kN) fresh.StockerReponseNumerique(slot, before.n, true, error);
    if (question == kO) fresh.StockerReponseOuverte(slot, before.o, true, error);
    if (question == kE) fresh.StockerReponseModalite(slot, true, {file->Code(kE, before.e)}, error);
  }
  EXPECT_TRUE(fresh.GetReponse(file->Slot(fresh, kO)).GetReponse().empty()) << "the routing skips O";
  // Both come from the same questionnaire, so equal slot numbers stand for the same question.
  // Codes and text are both compared, since closed questions use the one and open or numeric ones
  // the other.
  for (int slot = 0; slot < fresh.GetNbreReponse(); ++slot) {
    EXPECT_EQ(stored->GetReponse(slot).GetCodes(), fresh.GetReponse(slot).GetCodes()) << "slot " << slot;
    EXPECT_EQ(stored->GetReponse(slot).GetReponse(), fresh.GetReponse(slot).GetReponse()) << "slot " << slot;
  }
  // Checked against plain values as well, because the comparison above would also hold if both
  // interviews had lost these answers.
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
            // Each screen is answered and passed with Next, so the interview runs to its end and
            // no save question is queued.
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
  // Declared outside the run because the lock is taken in the first window and released in the
  // second.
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
                // The order is the point of the test: the answers are keyed, the lock is taken,
                // then Stop leads to two messages in turn, the save question answered Yes and the
                // refusal of the store. In the second window the answers are checked before the
                // lock is released, so what is seen there came through the failed save.
                if (first) {
                  Answer(w, keyed);
                  holder = std::make_unique<CLockHolder>(file->path);
                  ASSERT_TRUE(holder->Holds());
                  nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
                  nuvtest::Prompter().AnswerMessage(IDOK, "is in use by another program. Try again once it has let it go; nothing was written.\nDetail: ");
                } else {
                  EXPECT_EQ(w.GetEngine()->GetReponse(file->Slot(*w.GetEngine(), kS)).GetCodes(),
                            std::vector<std::int32_t>{file->Code(kS, keyed.s)});
                  // The lock has to be gone before DoAction(2) below, or the second Yes would meet
                  // the same refusal.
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
  // Counts the rows from a separate process, independent of the program's own reading of the file.
  // The path goes in as an argument, and print adds the newline that the comparison expects.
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

namespace {

// One value of a new interview's row, as an outside client reads it: Python's
// sqlite3 and the sqlite3 shell each print column `field` of interview `id`.
std::string ReadOutside(const std::string& path, std::int32_t id, const std::string& field, bool shell) {
  // A whole number is printed as one by both.
  const std::string column = "\\\"" + field + "\\\"";
  // A value equal to its integer cast is printed without decimals, so a stored 5.0 reads 5, while
  // -999999.99 stays as it is. A null fails the comparison, falls to ELSE and is printed by the
  // shell as an empty line. The Python form converts to float, which None does not allow, so a
  // column that may be null is read with `shell` set.
  const std::string sql = "SELECT CASE WHEN " + column + " = CAST(" + column + " AS INTEGER) THEN CAST(" + column +
                          " AS INTEGER) ELSE " + column + " END FROM \\\"NUV Reponse1\\\" WHERE Cle1=" +
                          std::to_string(id);
  // Both clients open the file read-only, so reading cannot change what is tested. Their error
  // output is joined to the result, so a failing command shows its message in the failed
  // comparison.
  const std::string command =
      shell ? "sqlite3 -readonly '" + path + "' \"" + sql + "\" 2>&1"
            : "python3 -c \"import sqlite3,sys; db=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro', uri=True); "
              "v=db.execute('SELECT \\\"" + field + "\\\" FROM \\\"NUV Reponse1\\\" WHERE Cle1=" + std::to_string(id) +
              "').fetchone()[0]; print(int(v) if float(v).is_integer() else v)\" '" + path + "' 2>&1";
  // Stays empty if the command cannot be started. The newline at the end is cut off below, so
  // callers compare with the bare value.
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

// Enter (fast entry) or Next (screens) on an empty box of a new interview,
// per question kind and "no answer" setting: where the question allows it,
// the interview goes on and the file holds "no answer" there (the no-answer
// code -1 for a closed question, the no-value number for a numeric one),
// as Python's sqlite3 and the sqlite3 shell read it; where it does not, the
// engine's message and the box stays, and the answer typed then is stored.
TEST_F(ScreenEntry, AnEmptyBoxStoresNoAnswerWhereTheQuestionAllowsItInEitherEntryMode) {
  struct Case {
    int question;  // kS or kN
    bool allowed, screens;
  };
  std::vector<Case> cases;
  // Eight cases, the four of fast entry first. They share one survey file, so each counts the
  // interviews again before it starts.
  for (bool screens : {false, true})
    for (int question : {static_cast<int>(kS), static_cast<int>(kN)})
      for (bool allowed : {true, false}) cases.push_back({question, allowed, screens});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.question == kS ? "closed" : "numeric") + (c.allowed ? ", no answer allowed" : "") +
                 (c.screens ? ", screens" : ", fast entry"));
    for (int id : {static_cast<int>(kS), static_cast<int>(kN)}) {
      CQuestion* question = nullptr;
      file->q->FindQuestionById(id, question);
      // Set for both questions in each case, so that the setting of the previous case does not
      // linger: at most the question under test allows an empty box, and the other is answered
      // normally.
      question->m_allowDK = id == c.question && c.allowed;
    }
    {
      CDBStructure store(file->path);
      ASSERT_TRUE(store.Open(false));
      ASSERT_TRUE(store.DoSaveQuestionnaire(*file->q)) << store.GetLastError();
    }
    const std::vector<std::int32_t> before = file->StoredIds();
    int refusals = 0;
    RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
      ASSERT_TRUE(d.SelectTab(1));
      auto& page = d.InterviewPage();
      // The mode is chosen explicitly, since a survey with screens opens on screen entry and the
      // fast entry cases would otherwise go through the screens.
      ASSERT_TRUE(user.Click(*page.GetDlgItem(c.screens ? nuvraentry::CInterviewPage::IDC_SCREENS
                                                         : nuvraentry::CInterviewPage::IDC_FASTENTRY)));
      if (c.screens) {
        page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
          w.m_forcedRect = wxRect(0, 0, 800, 600);
          nuvtest::Prompter().AnswerDialog(
              [&](ui::CModalWindow&) {
                const int target = file->Slot(*w.GetEngine(), c.question);
                bool here = false;
                for (int i = 0; i < w.GetPositions().GetSize(); ++i) here = here || w.GetPositions()[i] == target;
                // The tested question is left empty on its own screen; on other screens -1 leaves
                // nothing out.
                Answer(w, Stored{}, here ? target : -1);
                if (here && !c.allowed) {
                  // The first Next is refused and the window stays. The screen is then filled
                  // completely, and the Next after this block passes. Where an empty box is
                  // allowed, that same Next is the first one and goes through with the box empty.
                  nuvtest::Prompter().AnswerMessage(IDOK, "Please answer the question.");
                  w.DoAction(1);
                  ++refusals;
                  EXPECT_TRUE(w.IsOpen()) << "the screen stays";
                  Answer(w, Stored{});
                }
                w.DoAction(1);
              },
              CScreenWnd::kTemplate);
        });
        user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
        // Leaves the callback of RunMain alone; the checks of the file after it run for the
        // screens too.
        return;
      }
      nuvtest::Prompter().AnswerDialog(
          [&](ui::CModalWindow& w) {
            CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            auto& form = static_cast<nuvraentry::CFastEntryEntryDlg&>(u.Dialog());
            // Fast entry types the number of a response, counted from 1: "2" for S is the response
            // of index 1. The answers to S and N must match the defaults of Stored, because both
            // modes are compared with one expected value.
            const std::map<int, std::string> typed = {{kS, "2"}, {kN, "5"}, {kO, "Tea"}, {kE, "1"}};
            for (int question : {static_cast<int>(kS), static_cast<int>(kN), static_cast<int>(kO),
                                 static_cast<int>(kE)}) {
              CMasqueSaisie& e = *form.GetEngine();
              const int slot = file->Slot(e, question);
              // Typing before the form has moved to this question would put the text in the
              // previous box.
              ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetBottomPage()->GetCurrentResponse() == slot; }, 3000))
                  << "the form does not reach question " << question;
              // The answer to E completes the interview and brings up this question, so its reply
              // is queued before E is typed.
              if (question == kE)
                nuvtest::Prompter().AnswerMessage(IDYES, "Question completed. Do you want to start a new one?");
              if (question == c.question) {
                if (!c.allowed) {
                  nuvtest::Prompter().AnswerMessage(IDOK, "Please answer the question.");
                  u.Key(WXK_RETURN);
                  ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
                  nuvtest::PumpRounds(5);
                  // The position is unchanged after the message. The code then goes on to type the
                  // answer in the same box, as for a question that was not refused.
                  EXPECT_EQ(form.GetEngine()->m_currentPosition, slot) << "the box stays";
                  ++refusals;
                } else {
                  u.Key(WXK_RETURN);
                  ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000));
                  // The empty box was accepted and the form has moved on, so typing this
                  // question's answer now would fill the next one.
                  continue;
                }
              }
              u.Type(typed.at(question));
              // The form may move on by itself once an answer is typed. Enter is pressed only if
              // it has not done so within the short wait; otherwise it would land on the next,
              // still empty box. The engine's address is compared first: completing the interview
              // can replace the engine, and `e` must not be read after that.
              if (!nuvtest::PumpUntil([&] { return form.GetEngine() != &e || e.m_currentPosition != slot; }, 300))
                u.Key(WXK_RETURN);
              ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine() != &e || e.m_currentPosition != slot; }, 3000));
            }
            ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
            u.Key(WXK_ESCAPE);  // the next interview, untouched
            ASSERT_TRUE(u.WaitClosed());
          },
          nuvraentry::CFastEntryEntryDlg::IDD);
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    });
    EXPECT_EQ(refusals, c.allowed ? 0 : 1);
    const std::vector<std::int32_t> ids = file->StoredIds();
    ASSERT_EQ(ids.size(), before.size() + 1);
    const std::int32_t id = ids.back();
    const std::string field = std::to_string(c.question) + ";1";
    // A refused box holds the answer given afterwards, the second response for S or 5 for N. An
    // accepted one holds the no-answer value of its kind.
    const std::string expected = !c.allowed ? (c.question == kS ? std::to_string(file->Code(kS, 1)) : "5")
                                 : c.question == kS ? "-1"
                                                    : "-999999.99";
    EXPECT_EQ(ReadOutside(file->path, id, field, false), expected);
    EXPECT_EQ(ReadOutside(file->path, id, field, true), expected);
    // The ";0" column of a question holds -2 while it has not been asked, so any other value shows
    // that the empty box counted as asked.
    EXPECT_NE(ReadOutside(file->path, id, std::to_string(c.question) + ";0", true), "-2") << "asked";
  }
}

namespace {

// Leaving is not answering, through the screens too: a new interview
// stopped on the screen of a question never answered, and saved, keeps
// that question not asked whatever its "no answer" setting (the number N,
// the closed E), as Python's sqlite3 and the sqlite3 shell read it; the
// answers keyed before it are stored.
TEST_F(ScreenEntry, StopOnAQuestionNeverAnsweredKeepsItNotAsked) {
  for (int stop : {static_cast<int>(kN), static_cast<int>(kE)})
    for (bool allowed : {true, false}) {
      SCOPED_TRACE(std::string(stop == kN ? "numeric" : "closed") + (allowed ? ", no answer allowed" : ""));
      CQuestion* question = nullptr;
      ASSERT_TRUE(file->q->FindQuestionById(stop, question));
      // Saved to the file before the run, as the program reads the setting from there. It stays
      // set for the cases that follow, which is harmless: when E is tested, N is answered in any
      // case.
      question->m_allowDK = allowed;
      {
        CDBStructure store(file->path);
        ASSERT_TRUE(store.Open(false));
        ASSERT_TRUE(store.DoSaveQuestionnaire(*file->q)) << store.GetLastError();
      }
      const std::vector<std::int32_t> before = file->StoredIds();
      RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
        ASSERT_TRUE(d.SelectTab(1));
        auto& page = d.InterviewPage();
        ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)));
        page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
          w.m_forcedRect = wxRect(0, 0, 800, 600);
          nuvtest::Prompter().AnswerDialog(
              [&](ui::CModalWindow&) {
                const int target = file->Slot(*w.GetEngine(), stop);
                bool here = false;
                for (int i = 0; i < w.GetPositions().GetSize(); ++i) here = here || w.GetPositions()[i] == target;
                // Screens before the target are answered and passed with Next, so there are real
                // answers to store by the time the run stops.
                if (!here) {
                  Answer(w, Stored{});
                  w.DoAction(1);
                  return;
                }
                Answer(w, Stored{}, target);  // all but the question stopped on
                // Queued on the target's screen alone, where Stop is used; the screens before it
                // ask nothing.
                nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
                w.DoAction(2);
              },
              CScreenWnd::kTemplate);
        });
        user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      });
      const std::vector<std::int32_t> ids = file->StoredIds();
      ASSERT_EQ(ids.size(), before.size() + 1);
      const std::int32_t id = ids.back();
      const std::string field = std::to_string(stop);
      // Not asked is -2 in the ";0" column, and must read so with both clients. That is what sets
      // leaving apart from pressing Next on an empty box, which marks the question as asked.
      EXPECT_EQ(ReadOutside(file->path, id, field + ";0", false), "-2");
      EXPECT_EQ(ReadOutside(file->path, id, field + ";0", true), "-2");
      // Read by the shell because the value may be null here, which it prints as an empty text.
      const std::string value = ReadOutside(file->path, id, field + ";1", true);
      EXPECT_TRUE(value.empty() || value == "-2") << value;
      // S comes before both N and E, so its answer was keyed in all four cases and must have been
      // saved with the rest.
      EXPECT_EQ(ReadOutside(file->path, id, std::to_string(kS) + ";1", true), std::to_string(file->Code(kS, Stored{}.s)));
    }
}

}  // namespace
