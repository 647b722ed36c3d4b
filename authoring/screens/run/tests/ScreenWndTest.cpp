// The screen windows under the test display: the generated screens of the
// shared survey run through real run windows by the test driver, answered
// through their controls, and a screen with every element kind in the test
// window; keys, the windows' private messages and command ids as the program
// sends them.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "SurveyFixture.h"
#include "authoring/screens/controls/ControlCombo.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlList.h"
#include "authoring/screens/controls/ControlMedia.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/run/ScreenRun.h"
#include "authoring/screens/run/ScreenRunWnd.h"
#include "authoring/screens/run/ScreenScrollWnd.h"
#include "authoring/screens/run/ScreenTestWnd.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CNuvraEntryInfo;
using duvodi::CScreenRun;
using duvodi::CScreenRunWnd;
using duvodi::CScreenTestWnd;
using duvodi::CScreenWnd;
using duvodi::SScreenControl;
namespace ui = platform::ui;

namespace {

// Gives height 16 for whatever text, font and rectangle it is asked about, so the screens
// generated in SetUp do not depend on the fonts of the machine running the tests.
class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

// Assigned to m_forcedRect by the tests on run windows, so their dialog has a known size whatever
// the display's.
const wxRect kWindowRect(0, 0, 900, 700);

// A key as the keyboard gives it to the screen's dialog: it reaches the
// dialog's key hook first, as every key does.
void Key(CScreenWnd& w, int code, int modifiers = 0) {
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = code;
  // Printable ASCII carries its character as well as its key code: '7' gives 55 in both fields.
  // Keys outside 32 to 126, such as Escape (27) or Page Down, carry WXK_NONE and can be recognised
  // by key code alone.
  event.m_uniChar = (code >= 32 && code < 127) ? static_cast<wxChar>(code) : static_cast<wxChar>(WXK_NONE);
  // Shift is the one modifier passed on; other bits given in modifiers have no effect on the
  // event.
  event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
  // The hook may look at which control the key came from, so the event names the focused window.
  // The dialog stands in when nothing has the focus. A caller that depends on a particular control
  // must check that it has the focus first.
  wxWindow* focus = wxWindow::FindFocus();
  event.SetEventObject(focus ? focus : w.GetDialog());
  // ProcessEvent runs the handlers before it returns, and the pumped rounds then let whatever they
  // posted take effect. The key may have ended the window by then, which is why callers ask
  // IsOpen() before going on.
  w.GetDialog()->GetEventHandler()->ProcessEvent(event);
  nuvtest::PumpRounds(2);
}

// What a control tells the view, as the control itself sends it.
void Click(CScreenWnd& w, wxWindow* response) {
  // The pointer to the control travels in the LPARAM and the view receives it synchronously, so
  // tests can check ticks and answers on the next line. Neither the mouse nor the focus is
  // involved.
  ui::SendMessage(w.GetView(), duvodi::CControlResponse::kMsgClicked, 0, ui::ToLParam(response));
}

// Returns null both when no control of that kind stands at the position and when its window is of
// another class. AnswerWindow relies on this to find out which kind of entry a slot has.
template <class T>
T* ControlAt(CScreenWnd& w, std::int16_t kind, int position) {
  const SScreenControl* c = w.FindControl(kind, position);
  return c ? dynamic_cast<T*>(c->m_window) : nullptr;
}

// Copies the engine's list into a plain vector. Callers take front() as the screen's first
// position and back() as its last, so the order of the list has to be kept.
std::vector<int> PositionsOf(const CEcran& screen, const CMasqueSaisie& e) {
  CListeTriee list;
  screen.FindEntryPositions(list, &e);
  std::vector<int> out;
  for (int i = 0; i < list.GetSize(); ++i) out.push_back(list[i]);
  return out;
}

// What the window shows on the display.
wxImage Grab(CScreenWnd& w) {
  // Lists lay their rows out when the program is idle.
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessIdle();
    nuvtest::PumpRounds(4);
  }
  // Refresh only marks the dialog as needing a repaint and Update paints it; the rounds after that
  // give child windows and the display time to catch up before the pixels are copied.
  w.GetDialog()->Refresh();
  w.GetDialog()->Update();
  nuvtest::PumpRounds(20);
  wxWindow* window = w.GetDialog();
  // The copy starts at the dialog's top left corner on the display, so a pixel of the image is
  // addressed relative to the dialog and not to the screen.
  const wxRect rect = window->GetScreenRect();
  wxBitmap shot(rect.width, rect.height, 24);
  {
    // The inner block ends the life of the memory DC before the bitmap is converted: a bitmap
    // should not be read while it is still selected into a DC.
    wxScreenDC screen;
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  return shot.ConvertToImage();
}

// Does nothing unless NUV_SCREENSHOT_DIR is set, so ordinary runs write no files. It must be
// called while the dialog is open, since the picture is taken from the display.
void KeepScreenshot(CScreenWnd& w, const std::string& name) {
  const char* dir = std::getenv("NUV_SCREENSHOT_DIR");
  if (!dir || !w.GetDialog()) return;
  // SaveFile needs a registered PNG handler. The check avoids registering a second one on later
  // calls; wxImage takes ownership of the handler passed to it.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  Grab(w).SaveFile(std::string(dir) + "/" + name, wxBITMAP_TYPE_PNG);
}

// Each test gets its own survey and a freshly generated screen group, whose index is kept in
// group. The two answering methods derive their values from slot and seed by the same formulas, so
// an engine driven directly and one driven through windows can be compared answer by answer.
struct ScreenWindows : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  FixedHeights heights;
  int group = -1;

  void SetUp() override {
    // GTEST_SKIP returns from this function only. A derived SetUp that calls this one therefore
    // has to test IsSkipped() itself before it touches the generated group.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // The literal is split after \xA9 because a hexadecimal escape takes as many hex digits as
    // follow it: the "e" of "er" would otherwise be read as part of the escape.
    platform::strings::RegisterTable(platform::strings::kLangFrench,
                                     "63502\tImpossible cr\xC3\xA9" "er questionnaire (2)\n");
    // The group has to exist in the questionnaire before the generator can fill it; the generator
    // works on the group through the pointer returned for this index.
    group = q->AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration gen(q.get(), heights);
    gen.GenerateGroup(*q->GetAdrScreenGroup(group));
  }
  // A slot is a position in the interview, not a question number, so the question is reached
  // through the index held by the slot's answer.
  const CQuestion& QuestionAt(const CMasqueSaisie& e, int slot) const {
    return q->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
  }
  // The scripted answer of a slot, given as the engine's own call.
  void AnswerEngine(CMasqueSaisie& e, int slot, unsigned seed) const {
    // The tests run from the most specific property to the least: a question with responses is
    // answered by code whatever its type, then numeric, date and open questions by text. A slot
    // matching none of these is left alone, and the result and error of the store are not looked
    // at.
    const CQuestion& question = QuestionAt(e, slot);
    CMasqueSaisie::ErrorPtr err;
    if (question.GetNbreModalite() > 0) {
      const int n = question.GetNbreModalite();
      // The response index wraps round the number of responses. For slot 5, seed 1 and 4 responses
      // it is 6 % 4 = 2, the third response; seed 2 gives 7 % 4 = 3, the fourth, so another seed
      // can take another route through the survey.
      e.StockerReponseModalite(slot, true, {question.GetModalite(static_cast<int>((slot + seed) % n)).GetCode()}, err);
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      // The value stays between 0 and 89. Slot 3 with seed 1 gives 22, and slot 13 with seed 2
      // gives 93 % 90 = 3.
      e.StockerReponseNumerique(slot, std::to_string((slot * 7 + seed) % 90), true, err);
    } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
      e.StockerReponseDate(slot, "2024-03-01 10:30:00", true, err);
    } else if (question.EstOuverte()) {
      e.StockerReponseOuverte(slot, "t" + std::to_string(slot + seed), true, err);
    }
  }
  // The same answer given through the window's controls.
  void AnswerWindow(CScreenRunWnd& w, const CMasqueSaisie& e, int slot, unsigned seed) const {
    // Any change to the formulas in AnswerEngine has to be made here too, or the comparison
    // between the two engines fails for a reason that has nothing to do with the windows.
    const CQuestion& question = QuestionAt(e, slot);
    if (question.GetNbreModalite() > 0) {
      const std::int32_t code = question.GetModalite(static_cast<int>((slot + seed) % question.GetNbreModalite())).GetCode();
      // The code belongs to the element and not to the control, so the control's index is used to
      // look up its element on the screen. Kinds 2 and 3 are the clickable responses; controls of
      // other slots on the same screen are passed over by the position test.
      for (const auto& [index, c] : w.Controls())
        if (c.m_position == slot && (c.m_kind == 2 || c.m_kind == 3) &&
            w.GetScreen().GetAdrElement(index)->GetCodeModalite() == code)
          Click(w, c.m_window);
    } else if (auto* numeric = ControlAt<duvodi::CControlOpen>(w, 4, slot)) {
      // The text is put in without sending the commit message, so the engine must have it by the
      // time Page Down has left the screen.
      numeric->SetFocus();
      numeric->ChangeValue(std::to_string((slot * 7 + seed) % 90));
    } else if (auto* date = ControlAt<duvodi::CControlDateTime>(w, 11, slot)) {
      // Date and time are two controls on the same slot, kinds 11 and 12. Together they give the
      // 2024-03-01 10:30 that AnswerEngine passes as one string; the time control may be absent.
      date->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
      if (auto* time = ControlAt<duvodi::CControlDateTime>(w, 12, slot)) time->SetValue(wxDateTime(1, wxDateTime::Mar, 2024, 10, 30));
    } else if (auto* open = ControlAt<duvodi::CControlOpen>(w, 5, slot)) {
      open->ChangeValue("t" + std::to_string(slot + seed));
    }
  }
};

// Two engines walk the same survey: the driver's is answered through window controls, the oracle
// by direct calls. After each screen they must agree on all slots up to the screen's last one,
// which catches a control that stores the wrong value as well as a screen that disturbs an earlier
// answer.
TEST_F(ScreenWindows, TheDriverAnswersTheSurveyToTheEndThroughRunWindows) {
  for (unsigned seed = 1; seed <= 2; ++seed) {
    q->PreparerSaisie();
    CMasqueSaisie oracle(q.get());
    ASSERT_TRUE(oracle.Creer(1));
    CScreenRun run(q.get(), group, -1);
    int screens = 0;
    // The driver calls this for each screen it wants shown, and the returned value tells it how
    // the screen was left. The lambda captures locals by reference, which is sound because
    // run.Run() is called within their scope.
    run.m_runScreen = [&](CEcran& screen, CMasqueSaisie& e, CNuvraEntryInfo& info) {
      ++screens;
      const std::vector<int> positions = PositionsOf(screen, e);
      CScreenRunWnd window(screen, e, info);
      window.m_forcedRect = kWindowRect;
      // The modal call below does not return until the dialog ends, so what the user does has to
      // be queued before it. The callback runs while the window is open.
      nuvtest::Prompter().AnswerDialog(
          [&](ui::CModalWindow&) {
            for (int p : positions) AnswerWindow(window, e, p, seed);
            if (seed == 1 && screens <= 6) KeepScreenshot(window, "duvodi-screen-run-" + std::to_string(screens) + ".png");
            // Page Down: the next screen.
            Key(window, WXK_PAGEDOWN);
          },
          CScreenWnd::kTemplate);
      const int result = window.RunModal(nullptr);
      // Brings the oracle up to the screen just left. Avancer applies the routings and moves to
      // the next position, which is then answered before the following step, so later routings see
      // the same answers as in the window's engine.
      while (oracle.m_currentPosition < positions.back() && oracle.Avancer())
        AnswerEngine(oracle, oracle.m_currentPosition, seed);
      // Starts from slot 0 and not from the screen's first position, so skipped questions and
      // answers of earlier screens are compared again.
      for (int s = 0; s <= positions.back(); ++s) {
        EXPECT_EQ(e.GetReponse(s).GetCodes(), oracle.GetReponse(s).GetCodes()) << "seed " << seed << " slot " << s;
        EXPECT_EQ(e.GetReponse(s).GetReponse(), oracle.GetReponse(s).GetReponse()) << "seed " << seed << " slot " << s;
      }
      // Stops a survey whose routing never ends. Without this cap a loop in the walk would hang
      // the test instead of failing it at the check on the number of screens.
      return screens > 60 ? int(CScreenRun::kStop) : result;
    };
    int number = 1;
    ASSERT_TRUE(run.Run(&number)) << "seed " << seed;
    EXPECT_GT(screens, 5);
    EXPECT_LT(screens, 60) << "the walk ends";
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
}


// ---- a screen with every element kind, in the test window -----------------

constexpr int kHier = 60, kTwelve = 61;

// Adds to the generated survey a hierarchical question and one with twelve responses, then builds
// by hand a screen holding elements of kinds 1 to 23. Tests find an element through indexOf, or by
// counting from it where neighbours were added in a known order.
struct EveryKind : ScreenWindows {
  CEcran screen{nullptr};
  std::map<std::int16_t, int> indexOf;  // the first element of each kind

  void SetUp() override {
    ScreenWindows::SetUp();
    if (IsSkipped()) return;
    CQuestion* h = nuvtest::AddElement(*q, kHier, nuv::kElementQuestion, nuv::kTypeClosed, 1, "H");
    // The separator cuts each caption into levels: "Europe/France/Paris" has Europe at level 0,
    // France at level 1 and Paris at level 2. The filter elements of kinds 22 and 23 below work on
    // these levels.
    h->m_levelSeparator = "/";
    for (const char* caption : {"Europe/France/Paris", "Europe/France/Lyon", "Europe/Spain/Madrid"}) {
      auto m = std::make_unique<CModalite>(q->NewResponseId(), caption);
      h->AddModalite(std::move(m));
    }
    // Added last, so this question is the last of the questionnaire; the keyboard test finds it at
    // GetNbreQuestion() - 1.
    nuvtest::AddElement(*q, kTwelve, nuv::kElementQuestion, nuv::kTypeClosed, 1, "T", 12);
    screen.SetQuestionnaire(q.get());
    screen.m_toolbarPosition = 1;
    using I = nuvtest::SurveyIds;
    const CQuestion* single;
    q->FindQuestionById(I::kSingle, single);
    double y = 150;
    // Appends an element below the previous one and returns its index on the screen. The code is
    // the response the element stands for, or 0 where it stands for the question as a whole.
    auto add = [&](std::int16_t kind, int question, std::int32_t code, const std::string& caption, double width = 2400,
                   double height = 300) {
      auto e = std::make_unique<CElement>(kind);
      e->SetCodeQuestion(question);
      e->SetCodeModalite(code);
      e->SetLibelle(caption);
      const bool third = question == kTwelve;
      // Heights from 20000 up serve as a marker for the third column. The first twelve-response
      // element jumps to 20150, and the offset is taken off again for the rectangle. As y never
      // comes back down, elements of this question have to be added after all the others.
      if (third && y < 20000) y = 20150;
      // Three columns, at x 150, 6300 and 10500. An element reached at y = 9150 goes to the second
      // column at 9150 - 8850 = 300; the first of the third column lands at 20150 - 20000 = 150.
      e->m_rect = CRectDouble(third ? 10500 : y > 9000 ? 6300 : 150, third ? y - 20000 : y > 9000 ? y - 8850 : y, width, height);
      if (kind == 3) e->m_responseStyle = 1;
      e->m_police = CPolice("Arial", 9);
      y += height + 60;
      // The current count is the index the element is about to receive, so this has to come before
      // AddElement. emplace leaves an existing entry alone, so later elements of the same kind do
      // not replace the first.
      indexOf.emplace(kind, screen.GetNbreElement());
      return screen.AddElement(std::move(e));
    };
    add(1, I::kSingle, 0, "<b>Every element kind</b>");
    for (int k = 0; k < 3; ++k) add(2, I::kSingle, single->GetModalite(k).GetCode(), single->GetModalite(k).GetShortCaption());
    // Code -3 is the companion of the semi-open list added next: ticking it shows the list, and -3
    // stays the answer until something is chosen there.
    add(2, I::kSingle, -3, "Autre");
    add(6, I::kSingle, 0, "", 2400, 450);
    add(3, I::kMulti, 4, "M r1");
    add(20, I::kMulti, -1, "Ne sait pas");
    add(4, I::kNumber, 0, "");
    add(5, I::kOpen, 0, "");
    add(11, I::kDate, 0, "", 1800, 375);
    add(12, I::kDate, 0, "", 1800, 375);
    add(7, I::kInLoop, 0, "", 2400, 450);
    add(8, I::kAfter, 0, "", 2400, 900);
    add(9, I::kMulti, 5, "");
    add(10, I::kInCounter, 0, "", 3000, 450);
    add(13, I::kAfter, 0, "");
    add(14, I::kOpen, 0, "", 1500, 600);
    add(15, I::kNumber, 0, "Programme");
    add(16, 0, 0, "", 3000, 600);
    add(17, I::kNumber, 0, "Action");
    const int block = add(18, I::kInLoop, 0, "", 4500, 900);
    screen.GetAdrElement(block)->SetRBVerticalLoop(1);
    add(19, 0, 0, "", 1200, 600);
    add(21, kHier, 0, "");
    const int level0 = add(22, kHier, 0, "", 2400, 450);
    screen.GetAdrElement(level0)->m_level = 0;
    const int level1 = add(23, kHier, 0, "", 2400, 900);
    screen.GetAdrElement(level1)->m_level = 1;
    // The second element of kind 8. indexOf keeps pointing to the one of the earlier question, so
    // the filter test has to look for this one by kind and position.
    add(8, kHier, 0, "", 2400, 900);
    const CQuestion* twelve;
    q->FindQuestionById(kTwelve, twelve);
    // These must stay the last twelve elements: the keyboard test computes the first of them as
    // the element count minus 12.
    for (int k = 0; k < 12; ++k) add(2, kTwelve, twelve->GetModalite(k).GetCode(), twelve->GetModalite(k).GetShortCaption());
  }
  // A new window on each call. Changes a test wants to see on the screen, such as a media
  // resource, are made before calling it.
  std::unique_ptr<CScreenTestWnd> Window() {
    auto w = std::make_unique<CScreenTestWnd>(screen, q.get());
    w->m_forcedRect = wxRect(0, 0, 1200, 900);
    return w;
  }
  // Runs the window with `drive` working it; its result.
  int Run(CScreenWnd& w, const std::function<void()>& drive) {
    // Queues the user's part, then runs the window. An ASSERT that fails in drive returns from
    // drive only, so the DoAction(2) after it still closes the dialog and the modal loop cannot
    // hang. A window closed this way gives kStop.
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow&) {
          drive();
          if (w.IsOpen()) w.DoAction(2);
        },
        CScreenWnd::kTemplate);
    return w.RunModal(nullptr);
  }
  wxWindow* Control(CScreenWnd& w, int element) { return w.ControlWindow(element); }
};

TEST_F(EveryKind, EachElementBecomesItsLiveControl) {
  auto w = Window();
  EXPECT_EQ(Run(*w, [&] {
              struct Expect {
                std::int16_t kind;
                std::function<bool(wxWindow*)> is;
              };
              // Each row pairs an element kind with a test on the class of its window. Some need
              // more than the class: the semi-open list (6) must start hidden, 11 and 12 share a
              // class and differ by IsTime(), 13 must have a finder, and a response block (18)
              // must have built children.
              const Expect table[] = {
                  {1, [](wxWindow* c) { return dynamic_cast<duvodi::CControlStatic*>(c) != nullptr; }},
                  {2, [](wxWindow* c) { return dynamic_cast<duvodi::CControlResponse*>(c) != nullptr; }},
                  {3, [](wxWindow* c) { return dynamic_cast<duvodi::CControlResponse*>(c) != nullptr; }},
                  {4, [](wxWindow* c) { return dynamic_cast<duvodi::CControlOpen*>(c) != nullptr; }},
                  {5, [](wxWindow* c) { return dynamic_cast<duvodi::CControlOpen*>(c) != nullptr; }},
                  {6, [](wxWindow* c) { return dynamic_cast<duvodi::CControlCombo*>(c) && !c->IsShown(); }},
                  {7, [](wxWindow* c) { return dynamic_cast<duvodi::CControlCombo*>(c) != nullptr; }},
                  {8, [](wxWindow* c) { return dynamic_cast<duvodi::CControlList*>(c) != nullptr; }},
                  {9, [](wxWindow* c) { return dynamic_cast<duvodi::CControlOpen*>(c) != nullptr; }},
                  {10, [](wxWindow* c) { return dynamic_cast<duvodi::CControlGauge*>(c) != nullptr; }},
                  {11, [](wxWindow* c) { auto* d = dynamic_cast<duvodi::CControlDateTime*>(c); return d && !d->IsTime(); }},
                  {12, [](wxWindow* c) { auto* d = dynamic_cast<duvodi::CControlDateTime*>(c); return d && d->IsTime(); }},
                  {13, [](wxWindow* c) { auto* o = dynamic_cast<duvodi::CControlOpen*>(c); return o && o->GetFinder(); }},
                  {14, [](wxWindow* c) { return dynamic_cast<duvodi::CControlRecording*>(c) != nullptr; }},
                  {15, [](wxWindow* c) { return dynamic_cast<duvodi::CControlButton*>(c) != nullptr; }},
                  {16, [](wxWindow* c) { return dynamic_cast<duvodi::CControlStopWatch*>(c) != nullptr; }},
                  {17, [](wxWindow* c) { return dynamic_cast<duvodi::CControlButton*>(c) != nullptr; }},
                  {18, [](wxWindow* c) { auto* b = dynamic_cast<duvodi::CControlResponseBlock*>(c); return b && b->ChildCount() > 0; }},
                  {19, [](wxWindow* c) { return dynamic_cast<duvodi::CControlBroadcast*>(c) != nullptr; }},
                  {20, [](wxWindow* c) { return dynamic_cast<duvodi::CControlResponse*>(c) != nullptr; }},
                  {21, [](wxWindow* c) { return dynamic_cast<duvodi::CControlOpen*>(c) != nullptr; }},
                  {22, [](wxWindow* c) { return dynamic_cast<duvodi::CControlCombo*>(c) != nullptr; }},
                  {23, [](wxWindow* c) { return dynamic_cast<duvodi::CControlList*>(c) != nullptr; }},
              };
              for (const Expect& e : table) {
                wxWindow* c = Control(*w, indexOf.at(e.kind));
                EXPECT_TRUE(c && e.is(c)) << "kind " << e.kind;
                if (c) {
                  // The controls must be children of the view and not of the dialog, because the
                  // view is what holds and scrolls the screen's contents.
                  EXPECT_EQ(c->GetParent(), w->GetView()) << "kind " << e.kind;
                }
              }
              // Neither a missing nor an extra control: one for each element, the hidden list
              // included.
              EXPECT_EQ(w->Controls().size(), static_cast<std::size_t>(screen.GetNbreElement()));
            }),
            CScreenWnd::kStop);
}

TEST_F(EveryKind, FocusOrderKeepsEachQuestionTogetherAndEntryCodesHaveTheDigitsOfTheirCount) {
  auto w = Window();
  Run(*w, [&] {
    const std::vector<int>& order = w->FocusOrder();
    ASSERT_FALSE(order.empty());
    // No label in the focus order; a position's elements follow each other.
    std::vector<int> seen;
    // seen holds the positions already left. For the positions 4, 4, 5, 4 the change to 5 records
    // 4, and the next change finds 4 in the list and fails. The check comes before the push, so a
    // position is compared with those left before it.
    for (std::size_t i = 0; i < order.size(); ++i) {
      const CElement& e = *w->GetScreen().GetAdrElement(order[i]);
      EXPECT_NE(e.GetType(), 1);
      const int p = e.m_interviewPosition;
      if (i > 0 && w->GetScreen().GetAdrElement(order[i - 1])->m_interviewPosition != p) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), p), 0) << "position " << p << " comes back";
        seen.push_back(w->GetScreen().GetAdrElement(order[i - 1])->m_interviewPosition);
      }
    }
    // S: 4 responses (1 digit); T: 12 responses (2 digits).
    EXPECT_EQ(w->GetScreen().GetAdrElement(indexOf.at(2))->m_codeSaisie, "1");
    // The twelve responses were added last, so their elements are the final ones of the screen.
    // With 12 responses the codes need two digits, "01" to "12", where the four of the other
    // question need one.
    const int firstTwelve = screen.GetNbreElement() - 12;
    EXPECT_EQ(w->GetScreen().GetAdrElement(firstTwelve)->m_codeSaisie, "01");
    EXPECT_EQ(w->GetScreen().GetAdrElement(firstTwelve + 11)->m_codeSaisie, "12");
    // Typing 0 selects nothing yet; 7 next selects the seventh response.
    wxWindow* first = Control(*w, firstTwelve);
    first->SetFocus();
    // Keys go where the display has put the focus; a loaded one takes a while.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == first; }, 30000))
        << "the first response never took the focus";
    // With two-digit codes a single digit is not yet a choice. The 0 has to be remembered by the
    // window until the next key: 0 then 7 makes "07", the response at index 6.
    Key(*w, '0');
    for (int k = 0; k < 12; ++k)
      EXPECT_FALSE(static_cast<duvodi::CControlResponse*>(Control(*w, firstTwelve + k))->IsTicked());
    Key(*w, '7');
    EXPECT_TRUE(static_cast<duvodi::CControlResponse*>(Control(*w, firstTwelve + 6))->IsTicked());
    // The test window is asked for answers by question code, here kTwelve, where the tests on run
    // windows ask by interview position.
    EXPECT_EQ(w->Answers().Get(kTwelve), std::vector<std::int32_t>{q->GetQuestion(q->GetNbreQuestion() - 1).GetModalite(6).GetCode()});
  });
}

TEST_F(EveryKind, ResponsesTieTogetherByQuestionAndClearingLeavesNoAnswer) {
  auto w = Window();
  Run(*w, [&] {
    using I = nuvtest::SurveyIds;
    // The four responses of the question lie side by side on the screen: r1 to r1 + 2 are the
    // ordinary ones and r1 + 3 the companion of the semi-open list.
    const int r1 = indexOf.at(2);
    auto response = [&](int element) { return static_cast<duvodi::CControlResponse*>(Control(*w, element)); };
    Click(*w, Control(*w, r1));
    Click(*w, Control(*w, r1 + 1));
    EXPECT_FALSE(response(r1)->IsTicked()) << "an exclusive response unticks the others";
    EXPECT_TRUE(response(r1 + 1)->IsTicked());
    const std::vector<std::int32_t> second = w->Answers().Get(I::kSingle);
    // An exclusive response cannot be unticked by clicking it again; emptying the question takes
    // the clear command checked further down.
    Click(*w, Control(*w, r1 + 1));
    EXPECT_EQ(w->Answers().Get(I::kSingle), second) << "clicked again: nothing changes";
    // The companion response shows its semi-open list, and answers -3 while none is chosen.
    Click(*w, Control(*w, r1 + 3));
    EXPECT_TRUE(Control(*w, indexOf.at(6))->IsShown());
    EXPECT_EQ(w->Answers().Get(I::kSingle), std::vector<std::int32_t>{-3});
    Click(*w, Control(*w, r1));
    EXPECT_FALSE(Control(*w, indexOf.at(6))->IsShown()) << "unticked, the list hides";
    // The no-answer button disables the position's entries.
    Click(*w, Control(*w, indexOf.at(20)));
    EXPECT_FALSE(Control(*w, indexOf.at(9))->IsEnabled());
    Click(*w, Control(*w, indexOf.at(20)));
    EXPECT_TRUE(Control(*w, indexOf.at(9))->IsEnabled());
    // "Effacer les réponses" empties the answer; it never leaves -1.
    for (int target : {r1, indexOf.at(7), indexOf.at(8)}) {
      const int p = w->GetScreen().GetAdrElement(target)->m_interviewPosition;
      // An answer is put in first so that clearing has something to remove. The targets are a
      // response button, a combo and a list, which show an answer in different ways but must all
      // end with an empty set of codes.
      w->Answers().SetAnswer(p, 5);
      w->ClearAnswersOf(Control(*w, target));
      EXPECT_TRUE(w->Answers().Get(p).empty()) << "kind " << w->GetScreen().GetAdrElement(target)->GetType();
    }
    EXPECT_FALSE(response(r1)->IsTicked());
  });
}

// The window as its context menu leaves it, opened on a control.
struct MenuOpenedOn : CScreenTestWnd {
  using CScreenTestWnd::CScreenTestWnd;
  using CScreenWnd::m_menuTarget;
};

TEST_F(EveryKind, TheContextMenusCommandClearsTheControlItWasOpenedOn) {
  MenuOpenedOn w(screen, q.get());
  w.m_forcedRect = wxRect(0, 0, 1200, 900);
  Run(w, [&] {
    const int r1 = indexOf.at(2);
    // Ticks the response first: without an answer to remove, the empty result at the end would
    // prove nothing.
    Click(w, Control(w, r1));
    ASSERT_FALSE(w.Answers().Get(nuvtest::SurveyIds::kSingle).empty());
    // Chosen from the menu a right click on the control opens.
    wxWindow& control = *Control(w, r1);
    // The popup works with wx identifiers, so the program's command number is converted before it
    // is looked up. The click is placed at the control's centre so that it falls on the control
    // itself.
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(control, wxPoint(control.GetSize().x / 2, control.GetSize().y / 2),
                                                   ui::WxId(CScreenWnd::kClearAnswers)));
    nuvtest::PumpRounds(5);
    EXPECT_EQ(w.m_menuTarget, &control);
    EXPECT_TRUE(w.Answers().Get(nuvtest::SurveyIds::kSingle).empty());
    EXPECT_FALSE(static_cast<duvodi::CControlResponse*>(Control(w, r1))->IsTicked());
  });
}

TEST_F(EveryKind, TheHierarchicalFilterNarrowsEuropeFranceParis) {
  auto w = Window();
  Run(*w, [&] {
    auto* level0 = static_cast<duvodi::CControlCombo*>(Control(*w, indexOf.at(22)));
    auto* level1 = static_cast<duvodi::CControlList*>(Control(*w, indexOf.at(23)));
    // Three captions share the first level, so the combo lists Europe once, followed by an empty
    // entry.
    ASSERT_EQ(level0->GetCount(), 2u);
    EXPECT_EQ(level0->GetString(0), "Europe");
    EXPECT_EQ(level0->GetString(1), "");
    // Europe chosen, as the combo tells its view.
    level0->SetSelection(0);
    // SetSelection changes the combo without telling anybody, so the message a user's choice would
    // cause is sent by hand. Without it the lower level and the target list keep their unfiltered
    // contents.
    ui::SendMessage(w->GetView(), duvodi::CControlCombo::kMsgSelected, 0, ui::ToLParam(level0));
    // France appears once although two captions pass through it: a level shows distinct names, not
    // responses.
    EXPECT_EQ(level1->FilterModel().GetTexts(), (std::vector<std::string>{"France", "Spain"}));
    // France in the level list: the target keeps the French cities.
    level1->ToggleRow(0);
    const SScreenControl* target = nullptr;
    // Two lists of kind 8 are on this screen; the position tells the one of the hierarchical
    // question from the other.
    for (const auto& [index, c] : w->Controls())
      if (c.m_kind == 8 && c.m_position == kHier) target = &c;
    ASSERT_NE(target, nullptr);
    auto* list = static_cast<duvodi::CControlList*>(target->m_window);
    // Europe and France together keep Paris and Lyon and drop Madrid.
    EXPECT_EQ(list->Model().GetRowCount(), 2);
    // The filter text narrows further.
    auto* entry = static_cast<duvodi::CControlOpen*>(Control(*w, indexOf.at(21)));
    // "par" in small letters still finds Paris, so the text filter ignores case. Together with the
    // chosen levels it leaves one row of the two.
    entry->ChangeValue("par");
    ui::SendMessage(w->GetView(), duvodi::CControlOpen::kMsgCommitted, 0, ui::ToLParam(entry));
    EXPECT_EQ(list->Model().GetRowCount(), 1);
    // The text narrows the target list and not the level lists: France and Spain are both still
    // offered, and France keeps its mark.
    EXPECT_EQ(level1->FilterModel().GetTexts(), (std::vector<std::string>{"France", "Spain"}));
    EXPECT_EQ(level1->GetItemCount(), 2);
    EXPECT_EQ(level1->FilterModel().GetMarkedText(), "France");
    Click(*w, Control(*w, indexOf.at(2) + 1));
    Click(*w, Control(*w, indexOf.at(3)));
    KeepScreenshot(*w, "duvodi-screen-test-window.png");
  });
}

TEST_F(EveryKind, MediaPlaysOnRequestAndEscapeStopsItWithoutEndingTheScreen) {
  std::vector<std::string> played;
  bool playing = false;
  duvodi::CScreenWindowServices services;
  // The player is replaced by a flag and a list of paths, so the test hears nothing but can see
  // what was asked for. The lambdas capture locals by reference and the services are installed
  // globally, which is why empty services are installed again before the test returns.
  services.play = [&](wxWindow*, const std::string& path, bool) {
    played.push_back(path);
    playing = true;
    return true;
  };
  services.isPlaying = [&] { return playing; };
  services.stopPlaying = [&] { playing = false; };
  duvodi::InstallScreenWindowServices(services);
  auto sound = std::make_unique<CMediaResource>();
  sound->SetPath("/tmp/son.wav");
  sound->m_type = CMediaResource::kSound;
  const int resource = q->AddResource(std::move(sound));
  // The resource index exists only once the sound has been added to the questionnaire, and the
  // element must carry it before the window is made.
  screen.GetAdrElement(indexOf.at(19))->SetResource(resource);
  auto w = Window();
  bool stayed = false;
  EXPECT_EQ(Run(*w, [&] {
              // The broadcast's play button asks for its element's media.
              ui::SendMessage(w->GetView(), duvodi::CControlStatic::kMsgPlay, static_cast<ui::WPARAM>(indexOf.at(19)), 0);
              // While something plays, Escape goes to the player and is used up there. The window
              // must still be open afterwards, which is recorded in stayed because the check comes
              // after the modal call.
              Key(*w, WXK_ESCAPE);
              stayed = w->IsOpen();
              // A recording that asks to start is let start.
              auto* recording = static_cast<duvodi::CControlRecording*>(Control(*w, indexOf.at(14)));
              recording->RequestRecording();
              EXPECT_TRUE(recording->IsRecording());
              Key(*w, WXK_ESCAPE);
            }),
            CScreenWnd::kStop);
  EXPECT_TRUE(stayed) << "Escape stopped the player only";
  EXPECT_EQ(played, std::vector<std::string>{"/tmp/son.wav"});
  EXPECT_FALSE(playing);
  duvodi::InstallScreenWindowServices({});
}

TEST_F(EveryKind, KeysNavigate) {
  struct Case {
    int key;
    int result;
  } cases[] = {{WXK_ESCAPE, CScreenWnd::kStop}, {WXK_PAGEDOWN, CScreenWnd::kNext}, {WXK_PAGEUP, CScreenWnd::kPrevious}};
  for (const Case& c : cases) {
    // Each key ends its window, so each case needs a new one.
    auto w = Window();
    EXPECT_EQ(Run(*w, [&] { Key(*w, c.key); }), c.result) << c.key;
  }
}

// ---- the run window on the survey's screens --------------------------------

struct RunWindow : ScreenWindows {
  std::unique_ptr<CMasqueSaisie> engine;
  std::unique_ptr<CEcran> screen;
  CNuvraEntryInfo info;
  void SetUp() override {
    ScreenWindows::SetUp();
    if (IsSkipped()) return;
    // The questionnaire is prepared before an engine is built on it. The engine is then told which
    // screen group to use, so that AvancerEcran walks the screens generated in SetUp.
    q->PreparerSaisie();
    engine = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(engine->Creer(1));
    engine->m_screenGroup = group;
  }
  // The screen of question `id`, prepared as the driver does.
  CScreenRunWnd& Open(int id, std::unique_ptr<CScreenRunWnd>& w) {
    screen.reset();
    // Walks screen by screen until one starts with the wanted question. Screens passed on the way
    // are answered with seed 1, since the walk depends on their answers. The wanted question must
    // be the first of a screen this walk reaches, because the screen is used right after the loop.
    while (engine->AvancerEcran(screen, nullptr, nullptr, true) && screen) {
      const std::vector<int> positions = PositionsOf(*screen, *engine);
      if (!positions.empty() && QuestionAt(*engine, positions.front()).GetCodeQuestion() == id) break;
      for (int p : positions) AnswerEngine(*engine, p, 1);
      // The engine is put on the last position of the screen before Avancer, so that it steps past
      // the whole screen and not just to its second question.
      engine->m_currentPosition = positions.back();
      engine->Avancer();
    }
    engine->PreparerEcran(*screen, true, false);
    // The window is built on the fixture's screen, engine and entry data by reference. Tests that
    // add elements or store answers afterwards build another window on the same three objects.
    w = std::make_unique<CScreenRunWnd>(*screen, *engine, info);
    w->m_forcedRect = kWindowRect;
    return *w;
  }
  int Run(CScreenWnd& w, const std::function<void()>& drive) {
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow&) {
          drive();
          if (w.IsOpen()) w.DoAction(2);
        },
        CScreenWnd::kTemplate);
    return w.RunModal(nullptr);
  }
};

TEST_F(RunWindow, ARefusedAnswerKeepsTheScreenWithTheEnginesMessage) {
  std::unique_ptr<CScreenRunWnd> w;
  Open(nuvtest::SurveyIds::kMulti, w);
  const int p = w->GetFirstPosition();
  bool stayed = false;
  // Exactly one message is provided for: the refusal of the first Page Down. The second one has to
  // pass without a message.
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_EQ(Run(*w, [&] {
              // Four responses where three at most are allowed.
              for (const auto& [index, c] : w->Controls())
                if (c.m_kind == 3) Click(*w, c.m_window);
              Key(*w, WXK_PAGEDOWN);
              stayed = w->IsOpen();
              for (const auto& [index, c] : w->Controls())
                if (c.m_kind == 3) {
                  // All responses are ticked at this point, so one click unticks the first and
                  // brings the answer from four codes down to the three allowed.
                  Click(*w, c.m_window);
                  break;
                }
              Key(*w, WXK_PAGEDOWN);
            }),
            CScreenWnd::kNext);
  EXPECT_TRUE(stayed);
  // The history holds the screen's own dialog first and the refusal message second, which is why
  // the message is looked for at index 1.
  ASSERT_EQ(nuvtest::Prompter().History().size(), 2u);
  EXPECT_EQ(nuvtest::Prompter().History()[1].kind, ui::CTestPrompter::Kind::Message);
  EXPECT_EQ(engine->GetReponse(p).GetCodes().size(), 3u);
}

TEST_F(RunWindow, GoingBackKeepsTheAnswersUncheckedAndClearingStoresNoAnswer) {
  std::unique_ptr<CScreenRunWnd> w;
  Open(nuvtest::SurveyIds::kMulti, w);
  const int p = w->GetFirstPosition();
  EXPECT_EQ(Run(*w, [&] {
              std::vector<wxWindow*> responses;
              for (const auto& [index, c] : w->Controls())
                if (c.m_kind == 3) responses.push_back(c.m_window);
              Click(*w, responses[0]);
              EXPECT_EQ(engine->GetReponse(p).GetCodes().size(), 1u) << "each change goes to the engine at once";
              // The answer goes through the engine and not just the screen: the count of codes
              // there goes from 1 to 0 before the window is left.
              w->ClearAnswersOf(responses[0]);
              EXPECT_TRUE(engine->GetReponse(p).GetCodes().empty()) << "cleared: no answer, never -1";
              for (wxWindow* r : responses) Click(*w, r);  // four: too many, but going back does not check
              Key(*w, WXK_PAGEUP);
            }),
            CScreenWnd::kPrevious);
  // The one entry is the screen's dialog itself; a check on the four codes would have added a
  // message.
  EXPECT_TRUE(nuvtest::Prompter().History().size() == 1u) << "no message going back";
  EXPECT_EQ(engine->m_currentPosition, p) << "the engine is back on the screen's first position";
}

TEST_F(RunWindow, EnterOnTheLastQuestionGoesToTheNextScreen) {
  std::unique_ptr<CScreenRunWnd> w;
  Open(nuvtest::SurveyIds::kSingle, w);
  EXPECT_EQ(Run(*w, [&] {
              wxWindow* first = nullptr;
              for (const auto& [index, c] : w->Controls())
                if (c.m_kind == 2 && !first) first = c.m_window;
              Click(*w, first);
              first->SetFocus();
              nuvtest::PumpRounds(3);
              // Enter only means something on a focused response. Where the display gives no
              // focus, the window is left with action 1, so the kNext expected outside still
              // holds: GTEST_SKIP returns from this lambda, not from the test.
              if (wxWindow::FindFocus() != first) {
                w->DoAction(1);
                GTEST_SKIP() << "the display gives no focus";
              }
              Key(*w, WXK_RETURN);
            }),
            CScreenWnd::kNext);
  EXPECT_EQ(nuvtest::Prompter().History().size(), 1u);
}

TEST_F(RunWindow, ASemiOpenTextTypedInTheNewResponseDialogIsTheAnswer) {
  std::unique_ptr<CScreenRunWnd> w;
  Open(nuvtest::SurveyIds::kSingle, w);
  const int p = w->GetFirstPosition();
  std::int32_t chosen = 0;
  EXPECT_EQ(Run(*w, [&] {
              for (const auto& [index, c] : w->Controls())
                if (c.m_kind == 2 && w->GetScreen().GetAdrElement(index)->GetCodeModalite() == -3) Click(*w, c.m_window);
              auto* combo = ControlAt<duvodi::CControlCombo>(*w, 6, p);
              ASSERT_NE(combo, nullptr);
              EXPECT_TRUE(combo->IsShown());
              EXPECT_EQ(w->Answers().Get(p), std::vector<std::int32_t>{-3});
              // "Nouveau..." opens the new-response dialog.
              nuvtest::Prompter().AnswerDialog(
                  [](ui::CModalWindow& window) {
                    nuvtest::CDialogUser user(window);
                    ASSERT_TRUE(user.Ready());
                    user.Dialog().GotoDlgCtrl(1069);
                    ASSERT_TRUE(nuvtest::PumpUntil([&] { return user.FocusId() == 1069; }));
                    user.Type("Rooibos vert");
                    ASSERT_TRUE(user.Click(IDOK));
                  },
                  172);
              // The entry with data 0 opens the dialog for a new response, so that dialog's
              // answers must already be queued. Selecting does not notify the view; the message
              // sent next is what opens it, and it returns once the dialog is closed.
              ASSERT_TRUE(combo->SelectByData(0));
              ui::SendMessage(w->GetView(), duvodi::CControlCombo::kMsgSelected, 0, ui::ToLParam(combo));
              ASSERT_EQ(w->Answers().Get(p).size(), 1u);
              chosen = w->Answers().Get(p).front();
              // -3 means "other, nothing chosen yet", so a response added during the interview
              // must have a code below it to be told apart.
              EXPECT_LT(chosen, -3);
              EXPECT_EQ(combo->GetItemValue(combo->GetSelection()), chosen);
              Key(*w, WXK_PAGEDOWN);
            }),
            CScreenWnd::kNext);
  EXPECT_EQ(engine->GetReponse(p).GetCodes(), std::vector<std::int32_t>{chosen});
  // The code alone does not show that the text was kept. The engine's list of added responses for
  // the question must hold one entry, with the words typed in the dialog.
  ObArray<CSemiOpen> added;
  engine->GetQuestionSemiOpens(engine->GetReponse(p).GetQuestionIndex(), added);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->GetShortCaption(), "Rooibos vert");
}

TEST_F(RunWindow, TheGeographicAndActionButtonsFillTheirQuestion) {
  std::unique_ptr<CScreenRunWnd> w;
  Open(nuvtest::SurveyIds::kNumber, w);
  const int p = w->GetFirstPosition();
  for (std::int16_t kind : {std::int16_t(kElemGeoButton), std::int16_t(kElemActionButton)}) {
    auto button = std::make_unique<CElement>(kind);
    button->SetCodeQuestion(nuvtest::SurveyIds::kNumber);
    button->m_interviewPosition = p;
    button->SetLibelle(kind == kElemGeoButton ? "Programme" : "Action");
    button->SetDynamicResource("7 * 6");
    // The offset by kind keeps the two buttons from lying on top of each other; the geographic one
    // sits at 1200.
    button->m_rect = CRectDouble(150, 1200 + 600 * (kind - kElemGeoButton), 1500, 400);
    screen->AddElement(std::move(button));
  }
  // The window made by Open was built before the buttons were added, so another is built on the
  // completed screen.
  w = std::make_unique<CScreenRunWnd>(*screen, *engine, info);
  w->m_forcedRect = kWindowRect;
  std::vector<int> asked;
  // Stands in for the geographic program: notes the position it was asked for and gives back 314.
  // Returning true tells the window that a value was chosen.
  w->m_runGeographic = [&](int position, long& value) {
    asked.push_back(position);
    value = 314;
    return true;
  };
  std::string afterGeographic, afterAction;
  Run(*w, [&] {
    const SScreenControl* geo = w->FindControl(kElemGeoButton, p);
    const SScreenControl* action = w->FindControl(kElemActionButton, p);
    ASSERT_TRUE(geo && action);
    ui::SendMessage(w->GetView(), duvodi::CControlButton::kMsgClicked, 0, ui::ToLParam(geo->m_window));
    // Read while the window is open, since its controls no longer exist after the modal call. The
    // action button then overwrites 314 with the result of its script, 7 * 6.
    afterGeographic = ControlAt<duvodi::CControlOpen>(*w, 4, p)->GetText();
    ui::SendMessage(w->GetView(), duvodi::CControlButton::kMsgClicked, 0, ui::ToLParam(action->m_window));
    afterAction = ControlAt<duvodi::CControlOpen>(*w, 4, p)->GetText();
  });
  EXPECT_EQ(asked, std::vector<int>{p});
  EXPECT_EQ(afterGeographic, "314");
  // Compares the first two characters only, leaving open how the engine writes the rest of the
  // number.
  EXPECT_EQ(afterAction.substr(0, 2), "42") << "the script's value, shown again from the engine";
}

TEST_F(RunWindow, ADynamicCaptionFollowsTheAnswerItNames) {
  std::unique_ptr<CScreenRunWnd> w;
  Open(nuvtest::SurveyIds::kNumber, w);
  const int p = w->GetFirstPosition();
  auto label = std::make_unique<CElement>(kElemLabel);
  label->SetLibelle("Vous avez dit ??N??");
  // With this flag the caption is worked out from the answers. The marker between double question
  // marks names question N, the one this screen asks, so the label has to change while the screen
  // is open.
  label->m_dynamicCaption = true;
  label->m_rect = CRectDouble(150, 1500, 3000, 300);
  const int index = screen->AddElement(std::move(label));
  w = std::make_unique<CScreenRunWnd>(*screen, *engine, info);
  w->m_forcedRect = kWindowRect;
  std::string shown;
  Run(*w, [&] {
    auto* entry = ControlAt<duvodi::CControlOpen>(*w, 4, p);
    entry->ChangeValue("12");
    // ChangeValue alone leaves the engine and the label as they were; the commit message is what
    // makes the window store the text and refresh dependent captions.
    ui::SendMessage(w->GetView(), duvodi::CControlOpen::kMsgCommitted, 0, ui::ToLParam(entry));
    shown = static_cast<duvodi::CControlStatic*>(w->ControlWindow(index))->GetLook().m_caption;
  });
  // rfind from position 0 tests for a beginning: it gives 0 only if the caption starts with this
  // text. What follows the 12 is free.
  EXPECT_EQ(shown.rfind("Vous avez dit 12", 0), 0u) << shown;
}

TEST_F(RunWindow, AResponseBlockAnswersEachLoopItemAtOnce) {
  std::unique_ptr<CScreenRunWnd> w;
  Open(nuvtest::SurveyIds::kInLoop, w);
  const int p = w->GetFirstPosition();
  CEcran blockScreen(q.get());
  auto block = std::make_unique<CElement>(kElemResponseBlock);
  block->SetCodeQuestion(nuvtest::SurveyIds::kInLoop);
  block->m_interviewPosition = p;
  // Lays the block out with one row per loop item, so panes of one row share an interview position
  // and other rows have another.
  block->SetRBVerticalLoop(1);
  block->m_rect = CRectDouble(150, 150, 4500, 900);
  blockScreen.AddElement(std::move(block));
  CScreenRunWnd window(blockScreen, *engine, info);
  window.m_forcedRect = kWindowRect;
  std::map<int, std::int32_t> clicked;  // slot -> code
  Run(window, [&] {
    auto* b = ControlAt<duvodi::CControlResponseBlock>(window, kElemResponseBlock, p);
    ASSERT_NE(b, nullptr);
    // One response per row: the second response of each loop item.
    std::map<int, int> seen;
    for (int pane = 0; pane < b->ChildCount(); ++pane) {
      const duvodi::SBlockPane& info = b->Pane(pane);
      // The increment comes last in the condition, so it counts response panes with a real
      // position and no headings. At one position the first pane brings the count to 1 and is
      // passed over, the second brings it to 2 and is clicked, the third to 3 and is passed over.
      if (info.m_kind != kElemSingle || info.m_position < 0 || ++seen[info.m_position] != 2) continue;
      // The panes are children of the block, so their click is sent to the block and not to the
      // view as for ordinary responses.
      ui::SendMessage(b, duvodi::CControlResponse::kMsgClicked, 0, ui::ToLParam(b->Child(pane)));
      clicked[info.m_position] = info.m_code;
    }
  });
  ASSERT_EQ(clicked.size(), 2u) << "two loop items, two rows";
  for (const auto& [slot, code] : clicked)
    EXPECT_EQ(engine->GetReponse(slot).GetCodes(), std::vector<std::int32_t>{code}) << "slot " << slot;
}

// A block over a stored answer, as going Back or modifying an interview
// builds it: its responses ticked exactly for the stored codes (each held
// once by the screen), its combo on the stored code, its rank entries
// numbered in the stored order.
TEST_F(RunWindow, ABlockShowsTheStoredAnswerInItsResponsesComboAndRankEntries) {
  struct Case {
    const char* what;
    int question;
    std::int16_t controlType;  // 1: one combo per row
    bool ranked;
    std::vector<int> stored;  // response indexes, in the stored order
    std::string ticks;        // the responses' ticks, in pane order
    int combo;                // the combo's response index (-1: no combo)
    std::vector<std::string> ranks;  // the rank entries' texts, in pane order
  };
  // The stored order matters for ranks only. With {2, 0} the third response was given first and
  // the first one second, so the entries read "2", "", "1", "", while plain ticks show "x.x."
  // whichever came first. A row without responses of the button kind expects empty ticks.
  const Case cases[] = {
      {"single", nuvtest::SurveyIds::kSingle, 0, false, {1}, ".x.", -1, {}},
      {"multiple", nuvtest::SurveyIds::kMulti, 0, false, {2, 0}, "x.x.", -1, {}},
      {"combo", nuvtest::SurveyIds::kSingle, 1, false, {2}, "", 2, {}},
      {"ranks", nuvtest::SurveyIds::kMulti, 0, true, {2, 0}, "", -1, {"2", "", "1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQuestion* question = q->GetAdrQuestion(q->FindQuestionByShortcut(c.question == nuvtest::SurveyIds::kSingle ? "S" : "M"));
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->GetCodeQuestion(), c.question);
    // Set before the engine and the block are built, since both depend on it, and reset at the end
    // of the case because the question is shared by the cases that follow.
    question->m_ranked = c.ranked;
    // A new engine for each case, so an answer stored by the previous one cannot show up in this
    // block.
    engine = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(engine->Creer(1));
    engine->m_screenGroup = group;
    std::unique_ptr<CScreenRunWnd> w;
    // Used here to bring the engine to the first screen of the interview; the window it makes is
    // not run. The block is then built on a screen of its own.
    Open(nuvtest::SurveyIds::kSingle, w);
    const int p = engine->FindResponse(c.question, {});
    ASSERT_GE(p, 0);
    std::vector<std::int32_t> codes;
    for (int k : c.stored) codes.push_back(question->GetModalite(k).GetCode());
    CMasqueSaisie::ErrorPtr error;
    ASSERT_TRUE(engine->StockerReponseModalite(p, false, codes, error));
    CEcran blockScreen(q.get());
    auto block = std::make_unique<CElement>(kElemResponseBlock);
    block->SetCodeQuestion(c.question);
    block->m_interviewPosition = p;
    block->SetRBControlType(c.controlType);
    block->m_rect = CRectDouble(150, 150, 6000, 900);
    blockScreen.AddElement(std::move(block));
    // Prepared after the answer was stored, so that the screen is set up on the state a user would
    // find on coming back.
    engine->PreparerEcran(blockScreen, true, false);
    CScreenRunWnd window(blockScreen, *engine, info);
    window.m_forcedRect = kWindowRect;
    std::string ticks;
    std::vector<std::string> ranks;
    std::int32_t combo = 0;
    std::vector<std::int32_t> held;
    Run(window, [&] {
      auto* b = ControlAt<duvodi::CControlResponseBlock>(window, kElemResponseBlock, p);
      ASSERT_NE(b, nullptr);
      for (int pane = 0; pane < b->ChildCount(); ++pane) {
        const duvodi::SBlockPane& info = b->Pane(pane);
        // Panes at another position, such as headings, and panes without a window have nothing to
        // report and are left out of the expected strings.
        if (info.m_position != p || !b->Child(pane)) continue;
        // The class of the child decides what is read: a tick, a rank text, or the code selected
        // in a combo. A case thus fails as well if the block builds the wrong kind of control,
        // because its text ends up in another result.
        if (auto* response = dynamic_cast<duvodi::CControlResponse*>(b->Child(pane)))
          ticks += response->IsTicked() ? 'x' : '.';
        else if (auto* entry = dynamic_cast<duvodi::CControlOpen*>(b->Child(pane)); entry && info.m_kind == kElemRank)
          ranks.push_back(entry->GetText());
        else if (auto* list = dynamic_cast<duvodi::CControlCombo*>(b->Child(pane)); list && list->GetSelection() >= 0)
          combo = list->GetItemValue(list->GetSelection());
      }
      held = window.Answers().Get(p);
    });
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(ranks, c.ranks);
    // Without a combo the value stays at its initial 0, which is also what the expected side gives
    // for -1.
    EXPECT_EQ(combo, c.combo < 0 ? 0 : question->GetModalite(c.combo).GetCode());
    EXPECT_EQ(held, codes) << "the screen holds the stored codes, each once";
    question->m_ranked = false;
  }
}

TEST_F(RunWindow, AScreenWithoutPositionsCannotRunAndTheDriverEndsWithOneMessage) {
  CEcran empty(q.get());
  auto label = std::make_unique<CElement>(kElemLabel);
  empty.AddElement(std::move(label));
  CScreenRunWnd w(empty, *engine, info);  // builds without throwing
  // No dialog answer is queued because none may open: without an interview position the window
  // gives up before creating its dialog.
  EXPECT_EQ(w.RunModal(nullptr), CScreenWnd::kFailed);
  EXPECT_EQ(w.GetDialog(), nullptr);
}

TEST_F(RunWindow, StoredAnswersComeBackIntoTheControls) {
  std::unique_ptr<CScreenRunWnd> w;
  Open(nuvtest::SurveyIds::kNumber, w);
  const int p = w->GetFirstPosition();
  CMasqueSaisie::ErrorPtr err;
  ASSERT_TRUE(engine->StockerReponseNumerique(p, "42", true, err));
  // The answer is stored first and the window built after it, so the value shown must have come
  // from the engine and not from typing.
  w = std::make_unique<CScreenRunWnd>(*screen, *engine, info);
  w->m_forcedRect = kWindowRect;
  std::string shown;
  Run(*w, [&] { shown = ControlAt<duvodi::CControlOpen>(*w, 4, p)->GetText(); });
  EXPECT_EQ(shown.substr(0, 2), "42");
}


// ---- the window's layout: bands, scroll sizes, gaps, background, arrows ---

struct Layout : ScreenWindows {
  // The questionnaire can be attached only in SetUp, after the base fixture is ready. Tests add
  // just the elements they need to this empty screen and may change it between two calls of Show.
  CEcran screen{nullptr};
  void SetUp() override {
    ScreenWindows::SetUp();
    if (IsSkipped()) return;
    screen.SetQuestionnaire(q.get());
  }
  // Positions and sizes are in screen units of which 15 make a pixel: the default 1500 x 300 is
  // 100 x 20 pixels.
  int Add(std::int16_t kind, double x, double y, double w = 1500, double h = 300, int question = nuvtest::SurveyIds::kSingle) {
    auto e = std::make_unique<CElement>(kind);
    e->SetCodeQuestion(question);
    e->SetLibelle("e");
    e->m_rect = CRectDouble(x, y, w, h);
    return screen.AddElement(std::move(e));
  }
  template <class F>
  void Show(F&& check) {
    // Builds the window anew on each call, so changes made to the screen since the last call are
    // seen. It is closed here if check has left it open.
    CScreenTestWnd w(screen, q.get());
    w.m_forcedRect = wxRect(0, 0, 800, 600);
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow&) {
          check(w);
          if (w.IsOpen()) w.DoAction(2);
        },
        CScreenWnd::kTemplate);
    w.RunModal(nullptr);
  }
};

TEST_F(Layout, ToolbarBandsAndTheView) {
  Add(1, 150, 150);
  struct Case {
    std::int16_t position;
    wxRect toolbar;
    bool viewShown;
  } cases[] = {{0, {0, 0, 800, 70}, true},   {1, {0, 530, 800, 70}, true}, {2, {0, 0, 70, 600}, true},
               {3, {730, 0, 70, 600}, true}, {4, {0, 0, 800, 70}, true},   {5, {}, false}};
  for (const Case& c : cases) {
    screen.m_toolbarPosition = c.position;
    Show([&](CScreenWnd& w) {
      // An empty rectangle marks the position without a toolbar, where the view is hidden as well.
      if (c.toolbar.IsEmpty()) {
        EXPECT_EQ(w.GetToolbar(), nullptr) << c.position;
      } else {
        ASSERT_NE(w.GetToolbar(), nullptr) << c.position;
        EXPECT_EQ(w.GetToolbar()->GetRect(), c.toolbar) << c.position;
        const wxRect view = w.GetView()->GetRect();
        EXPECT_FALSE(view.Intersects(c.toolbar)) << c.position;
        // Two rectangles that do not overlap and whose areas add up to the window's leave no strip
        // uncovered: for a band along the top, 800 x 70 = 56000 plus 800 x 530 = 424000 makes
        // 480000.
        EXPECT_EQ(view.GetWidth() * view.GetHeight() + c.toolbar.GetWidth() * c.toolbar.GetHeight(), 800 * 600)
            << c.position;
      }
      EXPECT_EQ(w.GetView()->IsShown(), c.viewShown) << c.position;
    });
  }
}

TEST_F(Layout, ScrollSizesAndClosedGaps) {
  Add(1, 150, 150, 1500, 300);
  Show([&](CScreenWnd& w) {
    // The element ends at (150 + 1500) / 15 = 110 pixels across and (150 + 300) / 15 = 30 down,
    // within the 200 x 100 of the message. The expected size is 80 more each way.
    EXPECT_EQ(w.GetScrollSize(), wxSize(280, 180)) << "controls within 200 x 100";
  });
  // An element 1000 twips below everything above it comes up to 300.
  const int low = Add(1, 150, 1450, 1500, 300);
  screen.m_shiftElementsUp = true;
  Show([&](CScreenWnd& w) {
    EXPECT_DOUBLE_EQ(w.GetScreen().GetAdrElement(0)->m_rect.m_y, 150) << "the first never moves";
    // The first element ends at 150 + 300 = 450. The gap of 1000 below it shrinks to 300, which
    // puts the second at 750, or 50 pixels.
    EXPECT_DOUBLE_EQ(w.GetScreen().GetAdrElement(low)->m_rect.m_y, 750);
    EXPECT_EQ(w.ControlWindow(low)->GetPosition().y, 750 / 15);
  });
}

TEST_F(Layout, TheBackgroundPictureIsDrawnUnderTheControls) {
  // A small element in the corner, from 10 to 30 pixels, so that it covers none of the points
  // looked at below.
  Add(1, 150, 150, 300, 300);
  // This colour has blue in its high byte, whereas the rgb helper below puts red there. The same
  // blue is therefore expected as 0x0000FF, and 0xFF0000 in the checks means the red of the
  // picture.
  screen.m_backColour = 0xFF0000;  // blue
  screen.m_backgroundPicture = 0;
  screen.m_backgroundPlacement = 0;
  screen.m_toolbarPosition = 1;
  duvodi::CScreenWindowServices services;
  services.picture = [](int) {
    wxImage red(60, 40);
    red.SetRGB(wxRect(0, 0, 60, 40), 255, 0, 0);
    return wxBitmap(red);
  };
  duvodi::InstallScreenWindowServices(services);
  Show([&](CScreenWnd& w) {
    const wxImage shot = Grab(w);
    // The image starts at the dialog's corner, so the view's position in the dialog and the start
    // of its client area are added to get from view to image coordinates.
    const wxPoint origin = w.GetView()->GetClientAreaOrigin() + w.GetView()->GetPosition();
    const wxSize client = w.GetView()->GetClientSize();
    const wxPoint centre = origin + wxPoint(client.x / 2, client.y / 2);
    auto rgb = [&](int x, int y) {
      return (shot.GetRed(x, y) << 16) | (shot.GetGreen(x, y) << 8) | shot.GetBlue(x, y);
    };
    EXPECT_EQ(rgb(centre.x, centre.y), 0xFF0000) << "the picture centred";
    // The picture is 60 wide and centred, so it reaches 30 pixels to either side; 40 is just
    // outside it.
    EXPECT_EQ(rgb(centre.x + 40, centre.y), 0x0000FF) << "the background colour around it";
    EXPECT_EQ(rgb(origin.x + client.x - 20, origin.y + client.y - 20), 0x0000FF) << "the background colour around it";
  });
  duvodi::InstallScreenWindowServices({});
}

TEST_F(Layout, ArrowsMoveBetweenResponsesAndWrap) {
  // Added as a, b, c but placed with a and c on the top row and b below a. The focus order follows
  // the places: a, c, b. This is why Down from c, with nothing under it, goes on to b, and Tab
  // from b wraps to a.
  const int a = Add(2, 150, 150), b = Add(2, 150, 600), c = Add(2, 3000, 150);
  Show([&](CScreenWnd& w) {
    w.ControlWindow(a)->SetFocus();
    nuvtest::PumpRounds(3);
    if (wxWindow::FindFocus() != w.ControlWindow(a)) GTEST_SKIP() << "the display gives no focus";
    Key(w, WXK_DOWN);
    EXPECT_EQ(wxWindow::FindFocus(), w.ControlWindow(b)) << "the nearest below";
    Key(w, WXK_RIGHT);
    EXPECT_EQ(wxWindow::FindFocus(), w.ControlWindow(c)) << "the nearest to the right";
    Key(w, WXK_DOWN);
    EXPECT_EQ(wxWindow::FindFocus(), w.ControlWindow(b)) << "none below: the next in order";
    Key(w, WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), w.ControlWindow(a)) << "Tab wraps to the first";
  });
}


// ---- a hierarchical question in the run window -----------------------------

struct HierarchicalRun : ScreenWindows {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // The question is added before the base SetUp, because that is where the screens are
    // generated: added later it would have no screen and the walk in the test would never find it.
    CQuestion* h = nuvtest::AddElement(*q, kHier, nuv::kElementQuestion, nuv::kTypeClosed, 1, "H");
    h->m_levelSeparator = "/";
    for (const char* caption : {"Europe/France/Paris", "Europe/France/Lyon", "Europe/Spain/Madrid"})
      h->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), caption));
    ScreenWindows::SetUp();
  }
};

TEST_F(HierarchicalRun, EuropeThenFranceThenLyonIsTheAnswerTheEngineKeeps) {
  q->PreparerSaisie();
  CMasqueSaisie engine(q.get());
  ASSERT_TRUE(engine.Creer(1));
  engine.m_screenGroup = group;
  std::unique_ptr<CEcran> generated;
  int p = -1;
  // The same walk as RunWindow::Open, on a local engine: other screens are answered and passed
  // until the hierarchical question comes up, whose position is kept in p.
  while (engine.AvancerEcran(generated, nullptr, nullptr, true) && generated) {
    const std::vector<int> positions = PositionsOf(*generated, engine);
    if (!positions.empty() && QuestionAt(engine, positions.front()).GetCodeQuestion() == kHier) {
      p = positions.front();
      break;
    }
    for (int slot : positions) AnswerEngine(engine, slot, 1);
    engine.m_currentPosition = positions.back();
    engine.Avancer();
  }
  ASSERT_GE(p, 0);
  // The question shown through its filters: a level combo, a level list, a
  // filter text and the list of the remaining responses.
  CEcran screen(q.get());
  double y = 150;
  // The order fixes the element indexes used below: 0 is the filter text, 1 the level combo, 2 the
  // level list and 3 the list of responses.
  for (std::int16_t kind : {std::int16_t(21), std::int16_t(22), std::int16_t(23), std::int16_t(8)}) {
    auto e = std::make_unique<CElement>(kind);
    e->SetCodeQuestion(kHier);
    e->m_interviewPosition = p;
    e->m_rect = CRectDouble(150, y, 3000, kind == 21 || kind == 22 ? 450 : 1200);
    // The combo filters on level 0 and the list on level 1. The text and the target belong to no
    // level and get -1.
    e->m_level = kind == 22 ? 0 : kind == 23 ? 1 : -1;
    y += e->m_rect.m_height + 150;
    screen.AddElement(std::move(e));
  }
  engine.PreparerEcran(screen, true, false);
  CNuvraEntryInfo info;
  CScreenRunWnd w(screen, engine, info);
  w.m_forcedRect = kWindowRect;
  // The hierarchical question was added last and Lyon is the second of its three captions, hence
  // index 1.
  const std::int32_t lyon = q->GetQuestion(q->GetNbreQuestion() - 1).GetModalite(1).GetCode();
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow&) {
        auto* level0 = static_cast<duvodi::CControlCombo*>(w.ControlWindow(1));
        auto* level1 = static_cast<duvodi::CControlList*>(w.ControlWindow(2));
        auto* target = static_cast<duvodi::CControlList*>(w.ControlWindow(3));
        EXPECT_EQ(target->Model().GetRowCount(), 3);
        level0->SetSelection(0);
        ui::SendMessage(w.GetView(), duvodi::CControlCombo::kMsgSelected, 0, ui::ToLParam(level0));
        level1->ToggleRow(0);  // France
        ASSERT_EQ(target->Model().GetRowCount(), 2);
        int row = -1;
        // Rows of a filtered list are not response indexes, so each row is translated to its
        // response and compared by code. Row 0 could be either city.
        for (int r = 0; r < target->Model().GetRowCount(); ++r)
          if (target->Model().GetResponse(target->Model().ResponseOfRow(r)).m_code == lyon) row = r;
        ASSERT_GE(row, 0);
        target->ToggleRow(row);
        EXPECT_EQ(engine.GetReponse(p).GetCodes(), std::vector<std::int32_t>{lyon}) << "stored at once";
        Key(w, WXK_PAGEDOWN);
        // A safeguard for a Page Down that was refused: it ends the dialog so that the test fails
        // on the expected kNext instead of waiting forever.
        if (w.IsOpen()) w.DoAction(2);
      },
      CScreenWnd::kTemplate);
  EXPECT_EQ(w.RunModal(nullptr), CScreenWnd::kNext);
  EXPECT_EQ(engine.GetReponse(p).GetCodes(), std::vector<std::int32_t>{lyon});
  EXPECT_GT(engine.m_currentPosition, p) << "the engine went on";
}

}  // namespace
