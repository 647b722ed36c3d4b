// The screen windows under the test display: the generated screens of the
// shared survey run through real run windows by the test driver, answered
// through their controls, and a screen with every element kind in the test
// window; keys, the windows' private messages and command ids as the program
// sends them.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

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
#include "authoring/screens/run/ScreenTestWnd.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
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

class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

const wxRect kWindowRect(0, 0, 900, 700);

// A key as the keyboard gives it to the screen's dialog: it reaches the
// dialog's key hook first, as every key does.
void Key(CScreenWnd& w, int code, int modifiers = 0) {
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = code;
  event.m_uniChar = (code >= 32 && code < 127) ? static_cast<wxChar>(code) : static_cast<wxChar>(WXK_NONE);
  event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
  wxWindow* focus = wxWindow::FindFocus();
  event.SetEventObject(focus ? focus : w.GetDialog());
  w.GetDialog()->GetEventHandler()->ProcessEvent(event);
  nuvtest::PumpRounds(2);
}

// What a control tells the view, as the control itself sends it.
void Click(CScreenWnd& w, wxWindow* response) {
  ui::SendMessage(w.GetView(), duvodi::CControlResponse::kMsgClicked, 0, ui::ToLParam(response));
}

template <class T>
T* ControlAt(CScreenWnd& w, std::int16_t kind, int position) {
  const SScreenControl* c = w.FindControl(kind, position);
  return c ? dynamic_cast<T*>(c->m_window) : nullptr;
}

std::vector<int> PositionsOf(const CEcran& screen, const CMasqueSaisie& e) {
  CListeTriee list;
  screen.FindEntryPositions(list, &e);
  std::vector<int> out;
  for (int i = 0; i < list.GetSize(); ++i) out.push_back(list[i]);
  return out;
}

void KeepScreenshot(CScreenWnd& w, const std::string& name) {
  const char* dir = std::getenv("NUV_SCREENSHOT_DIR");
  if (!dir || !w.GetDialog()) return;
  nuvtest::PumpRounds(20);
  wxWindow* window = w.GetDialog();
  const wxSize size = window->GetClientSize();
  wxBitmap shot(size);
  wxMemoryDC memory(shot);
  wxClientDC screen(window);
  memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  memory.SelectObject(wxNullBitmap);
  shot.SaveFile(std::string(dir) + "/" + name, wxBITMAP_TYPE_PNG);
}

struct ScreenWindows : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  FixedHeights heights;
  int group = -1;

  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::RegisterTable(platform::strings::kLangFrench,
                                     "63502\tImpossible cr\xC3\xA9" "er questionnaire (2)\n");
    group = q->AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration gen(q.get(), heights);
    gen.GenerateGroup(*q->GetAdrScreenGroup(group));
  }
  const CQuestion& QuestionAt(const CMasqueSaisie& e, int slot) const {
    return q->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
  }
  // The scripted answer of a slot, given as the engine's own call.
  void AnswerEngine(CMasqueSaisie& e, int slot, unsigned seed) const {
    const CQuestion& question = QuestionAt(e, slot);
    CMasqueSaisie::ErrorPtr err;
    if (question.GetNbreModalite() > 0) {
      const int n = question.GetNbreModalite();
      e.StockerReponseModalite(slot, true, {question.GetModalite(static_cast<int>((slot + seed) % n)).GetCode()}, err);
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      e.StockerReponseNumerique(slot, std::to_string((slot * 7 + seed) % 90), true, err);
    } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
      e.StockerReponseDate(slot, "2024-03-01 10:30:00", true, err);
    } else if (question.EstOuverte()) {
      e.StockerReponseOuverte(slot, "t" + std::to_string(slot + seed), true, err);
    }
  }
  // The same answer given through the window's controls.
  void AnswerWindow(CScreenRunWnd& w, const CMasqueSaisie& e, int slot, unsigned seed) const {
    const CQuestion& question = QuestionAt(e, slot);
    if (question.GetNbreModalite() > 0) {
      const std::int32_t code = question.GetModalite(static_cast<int>((slot + seed) % question.GetNbreModalite())).GetCode();
      for (const auto& [index, c] : w.Controls())
        if (c.m_position == slot && (c.m_kind == 2 || c.m_kind == 3) &&
            w.GetScreen().GetAdrElement(index)->GetCodeModalite() == code)
          Click(w, c.m_window);
    } else if (auto* numeric = ControlAt<duvodi::CControlOpen>(w, 4, slot)) {
      numeric->SetFocus();
      numeric->ChangeValue(std::to_string((slot * 7 + seed) % 90));
    } else if (auto* date = ControlAt<duvodi::CControlDateTime>(w, 11, slot)) {
      date->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
      if (auto* time = ControlAt<duvodi::CControlDateTime>(w, 12, slot)) time->SetValue(wxDateTime(1, wxDateTime::Mar, 2024, 10, 30));
    } else if (auto* open = ControlAt<duvodi::CControlOpen>(w, 5, slot)) {
      open->ChangeValue("t" + std::to_string(slot + seed));
    }
  }
};

TEST_F(ScreenWindows, TheDriverAnswersTheSurveyToTheEndThroughRunWindows) {
  for (unsigned seed = 1; seed <= 2; ++seed) {
    q->PreparerSaisie();
    CMasqueSaisie oracle(q.get());
    ASSERT_TRUE(oracle.Creer(1));
    CScreenRun run(q.get(), group, -1);
    int screens = 0;
    run.m_runScreen = [&](CEcran& screen, CMasqueSaisie& e, CNuvraEntryInfo& info) {
      ++screens;
      const std::vector<int> positions = PositionsOf(screen, e);
      CScreenRunWnd window(screen, e, info);
      window.m_forcedRect = kWindowRect;
      nuvtest::Prompter().AnswerDialog(
          [&](ui::CModalWindow&) {
            for (int p : positions) AnswerWindow(window, e, p, seed);
            // Page Down: the next screen.
            Key(window, WXK_PAGEDOWN);
          },
          CScreenWnd::kTemplate);
      const int result = window.RunModal(nullptr);
      while (oracle.m_currentPosition < positions.back() && oracle.Avancer())
        AnswerEngine(oracle, oracle.m_currentPosition, seed);
      for (int s = 0; s <= positions.back(); ++s) {
        EXPECT_EQ(e.GetReponse(s).GetCodes(), oracle.GetReponse(s).GetCodes()) << "seed " << seed << " slot " << s;
        EXPECT_EQ(e.GetReponse(s).GetReponse(), oracle.GetReponse(s).GetReponse()) << "seed " << seed << " slot " << s;
      }
      return screens > 60 ? int(CScreenRun::kStop) : result;
    };
    int number = 1;
    ASSERT_TRUE(run.Run(&number)) << "seed " << seed;
    EXPECT_GT(screens, 5);
    EXPECT_LT(screens, 60) << "the walk ends";
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
}

}  // namespace
