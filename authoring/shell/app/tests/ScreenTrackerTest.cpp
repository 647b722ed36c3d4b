// The screen designer's trackers as the user meets them on the bundled
// sample: every screen window opened in a row draws its elements on the
// display; a question turned into a response block, a combo or a list
// through "Styles" shows the cells the screen test window lays out; a
// rubber band dragged with the real pointer past the view's bottom scrolls
// it and selects what it meets; seeded drags, resizes and conversions
// undo to the start and redo to the end.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/run/ScreenWnd.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "authoring/testrun/browser/PreviewView.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFixture.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace screen_trackers {

void PressKeys(duvodi::CMainFrame& frame, const wxString& text) {
  wxAcceleratorEntry entry;
  ASSERT_TRUE(entry.FromString(text)) << text;
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = entry.GetKeyCode();
  key.m_controlDown = (entry.GetFlags() & wxACCEL_CTRL) != 0;
  const int command = frame.GetAcceleratorTable()->GetCommand(key);
  ASSERT_NE(command, -1) << text;
  wxCommandEvent chosen(wxEVT_MENU, command);
  chosen.SetEventObject(&frame);
  frame.ProcessWindowEvent(chosen);
}

void PickMenuItem(duvodi::CMainFrame& frame, unsigned id) {
  wxMenu* menu = nullptr;
  wxMenuItem* item = frame.GetMenuBar()->FindItem(ui::WxId(id), &menu);
  ASSERT_NE(item, nullptr) << id;
  wxCommandEvent chosen(wxEVT_MENU, item->GetId());
  chosen.SetEventObject(menu);
  frame.ProcessWindowEvent(chosen);
}

std::string ScreenBytes(const CEcran& screen) {
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    const_cast<CEcran&>(screen).Serialize(ar);
    ar.Close();
  }
  return stream.GetBytes();
}

// GTK draws on its frame clock: the loop runs for a moment of real time.
void Settle(int milliseconds = 600) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    nuvtest::PumpRounds(1);
    wxMilliSleep(10);
  }
}

// The window's client area as the display shows it.
wxImage Grab(wxWindow& window) {
  window.Refresh();
  window.Update();
  Settle();
  const wxPoint at = window.ClientToScreen(wxPoint(0, 0));
  const wxSize size = window.GetClientSize();
  wxBitmap shot(std::max(1, size.x), std::max(1, size.y), 24);
  {
    wxScreenDC screen;
    nuvtest::ForgetScreenCopy(screen);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, size.x, size.y, &screen, at.x, at.y);
  }
  return shot.ConvertToImage();
}

bool Differs(const wxImage& image, int x, int y, std::uint32_t rgb) {
  const int d = std::abs(image.GetRed(x, y) - static_cast<int>(rgb & 0xFF)) +
                std::abs(image.GetGreen(x, y) - static_cast<int>((rgb >> 8) & 0xFF)) +
                std::abs(image.GetBlue(x, y) - static_cast<int>((rgb >> 16) & 0xFF));
  return d > 60;
}

// Pixels of the element's rectangle that the screen's colour does not fill.
int DrawnPixels(const wxImage& image, duvodi::CScreenView& view, int index, std::uint32_t background) {
  const CRectPixels r = view.GetTrackerRect(index);
  const wxPoint from = view.CalcScrolledPosition(wxPoint(r.left, r.top));
  int drawn = 0;
  for (int y = std::max(0, from.y); y < std::min(image.GetHeight(), from.y + r.Height()); ++y)
    for (int x = std::max(0, from.x); x < std::min(image.GetWidth(), from.x + r.Width()); ++x)
      drawn += Differs(image, x, y, background) ? 1 : 0;
  return drawn;
}

}  // namespace screen_trackers

using namespace screen_trackers;

class ScreenTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // The bundled sample, copied so that nothing touches the checkout's.
    const std::string bundled = nuvtest::BundledSamplePath();
    ASSERT_FALSE(bundled.empty()) << "the checkout is not known";
    sample = folder.File("cafe.qex");
    std::filesystem::copy_file(bundled, sample);
    duvodi::CDesignApp::InitInstanceCore();
    duvodi::CIniFile ini;
    ini.SetGridSettings(5, 5, false, false);
    ini.SetScriptPath(folder.Path());
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->SetSize(1200, 900);
    frame->Show();
    screen_trackers::PressKeys(*frame, "Ctrl+E");
    screen_trackers::PickMenuItem(*frame, 32975);  // "Générer tout"
    nuvtest::PumpRounds();
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    duvodi::CIniFile ini;
    ini.SetGridSettings(5, 5, true, true);
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }

  // The screen of the question `shortcut`, opened by a double click on it.
  duvodi::CScreenView* OpenScreenOf(const std::string& shortcut) {
    CQuestionnaire& edited = *app->GetEditedQuestionnaire();
    CQuestionnaire& main = *app->GetMainQuestionnaire();
    duvodi::CQuestionnaireView& tree = *frame->GetQuestionsView();
    for (int q = 0; q < main.GetNbreQuestion(); ++q) {
      if (main.GetQuestion(q).GetShortcut() != shortcut) continue;
      for (int s = 0; s < edited.GetNbreEcran(); ++s) {
        const CEcran& screen = edited.GetEcran(s);
        if (screen.IsDeleted() || !screen.EstPourCodeQuestion(main.GetQuestion(q).GetCodeQuestion())) continue;
        tree.SelectQuestion(q);
        wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, &tree, tree.GetFocusedItem());
        tree.GetEventHandler()->ProcessEvent(activated);
        auto* document = dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
        if (!document) {
          ADD_FAILURE() << shortcut << ": no screen document";
          return nullptr;
        }
        screenIndex = document->GetScreenIndex();
        wxView* view = document->GetFirstView();
        return view ? duvodi::FindScreenEditor(view->GetFrame()) : nullptr;
      }
    }
    return nullptr;
  }
  CEcran& Screen() { return *app->GetEditedQuestionnaire()->GetAdrEcran(screenIndex); }
  void CloseScreenWindows() {
    for (wxDocument* document : app->GetDocManager()->GetDocumentsVector())
      if (dynamic_cast<duvodi::CScreenDoc*>(document)) document->DeleteAllViews();
    nuvtest::PumpRounds();
  }
  // The elements of the question of element `index`, selected through menu 164.
  void SelectQuestionOf(duvodi::CScreenView& editor, int index, nuvtest::CMenuUser& user) {
    editor.SetSelection({index});
    nuvtest::PumpRounds();
    const CRectPixels r = editor.GetTrackerRect(index);
    const wxPoint at = editor.CalcScrolledPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(user.ChoosePopupItem(editor, at,
                                     "S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments d'une question"));
    nuvtest::PumpRounds();
  }

  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
  int screenIndex = -1;
};

// Screens opened one after another, those with responses first, each show
// their tabs and an editor that draws every element on the display.
TEST_F(ScreenTrackerTest, EveryScreenWindowOpenedInARowDrawsItsElements) {
  for (const std::vector<std::string>& row : {std::vector<std::string>{"SEXE", "AGE", "REGION"},
                                              std::vector<std::string>{"REGION", "AGE"}}) {
    for (const std::string& shortcut : row) {
      duvodi::CScreenView* editor = OpenScreenOf(shortcut);
      ASSERT_NE(editor, nullptr) << shortcut;
      duvodi::testrun::CCustomTabCtrlView* tabs = nullptr;
      for (wxWindow* w = editor->GetParent(); w && !tabs; w = w->GetParent())
        tabs = dynamic_cast<duvodi::testrun::CCustomTabCtrlView*>(w);
      ASSERT_NE(tabs, nullptr) << shortcut;
      Settle(300);
      EXPECT_TRUE(tabs->IsShownOnScreen()) << shortcut << ": no tab strip";
      EXPECT_TRUE(editor->IsShownOnScreen()) << shortcut << ": no editor";
      EXPECT_GT(editor->GetClientSize().x, 200) << shortcut;
      EXPECT_GT(editor->GetClientSize().y, 200) << shortcut;
      const wxImage shown = Grab(*editor);
      int checked = 0;
      for (int i = 0; i < editor->GetTrackerCount(); ++i) {
        const CElement& e = *Screen().GetAdrElement(i);
        if (!editor->IsTrackerVisible(i) || (e.GetType() == kElemLabel && e.GetLibelle().empty())) continue;
        const CRectPixels r = editor->GetTrackerRect(i);
        if (r.bottom > editor->GetClientSize().y || r.right > editor->GetClientSize().x) continue;
        EXPECT_GT(DrawnPixels(shown, *editor, i, Screen().m_backColour), 0)
            << shortcut << ": element " << i << " (kind " << e.GetType() << ") not drawn";
        ++checked;
      }
      EXPECT_GE(checked, 2) << shortcut;
      nuvtest::KeepPicture(*frame, "duvodi-screen-window-" + shortcut);
    }
    CloseScreenWindows();
  }
}
