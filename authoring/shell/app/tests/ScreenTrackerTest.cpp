// The screen designer's trackers as the user meets them on the bundled
// sample: every screen window opened in a row draws its elements on the
// display; a question turned into a response block, a combo or a list
// through "Styles" shows the cells the screen test window lays out; a
// rubber band dragged with the real pointer past the view's bottom scrolls
// it and selects what it meets; seeded drags, resizes and conversions
// undo to the start and redo to the end.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/choice.h>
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
#include <optional>
#include <vector>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/designer/TrackerGeometry.h"
#include "authoring/screens/run/ScreenWnd.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/UndoList.h"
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
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace screen_trackers {

void PressKeys(duvodi::CMainFrame& frame, const wxString& text) {
  duvodi::testing::PressFrameKeys(frame, std::string(wxString(text).utf8_str()));
}

void PickMenuItem(duvodi::CMainFrame& frame, unsigned id) {
  duvodi::testing::ChooseFromBar(frame, id);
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

// The screen's data and its live elements: what the respondent sees.
std::string LiveBytes(const CEcran& screen) {
  CEcran copy(screen);
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    for (int i = 0; i < copy.GetNbreElement(); ++i)
      if (!copy.GetAdrElement(i)->EstSupprime()) copy.GetAdrElement(i)->Serialize(ar);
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

// "Bloc de réponses", "Boîte combo" and "Liste déroulante" chosen in the
// popup's "Styles": the designer shows the cells and places the screen test
// window (32804) lays out, within a pixel; a block resized by a handle
// keeps the size its panes need.
TEST_F(ScreenTrackerTest, StylesShowTheCellsTheScreenTestWindowLaysOut) {
  duvodi::CScreenView* editor = OpenScreenOf("REGION");
  ASSERT_NE(editor, nullptr);
  nuvtest::CMenuUser user;
  auto firstOfKind = [&](std::int16_t kind) {
    for (int i = 0; i < Screen().GetNbreElement(); ++i)
      if (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == kind) return i;
    return -1;
  };
  const int response = firstOfKind(kElemSingle);
  ASSERT_GE(response, 0);
  // The live controls of the screen as the test window lays them out.
  struct SShown {
    std::map<int, wxRect> rects;
    std::vector<CRectPixels> cells;
    wxSize blockSize;
    std::map<int, int> comboHeights;  // the toolkit's own height of each live combo
  };
  auto showTestWindow = [&] {
    SShown shown;
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          auto& test = static_cast<duvodi::CScreenWnd&>(window);
          for (const auto& [index, control] : test.Controls()) {
            shown.rects[index] = control.m_window->GetRect();
            if (auto* combo = dynamic_cast<wxChoice*>(control.m_window)) shown.comboHeights[index] = combo->GetBestSize().y;
            if (auto* block = dynamic_cast<duvodi::CControlResponseBlock*>(control.m_window)) {
              shown.blockSize = block->GetSize();
              const wxSize border = (block->GetSize() - block->GetClientSize()) / 2;
              for (int pane = 0; pane < block->ChildCount(); ++pane) {
                CRectPixels r = block->PaneRect(pane);
                r.left += border.x, r.right += border.x, r.top += border.y, r.bottom += border.y;
                shown.cells.push_back(r);
              }
            }
          }
          test.DoAction(2);
        },
        duvodi::CScreenWnd::kTemplate);
    EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*frame->GetStandardBar(), ui::WxId(32804)));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    return shown;
  };

  // The response block.
  SelectQuestionOf(*editor, response, user);
  const CRectPixels at = editor->GetTrackerRect(response);
  ASSERT_TRUE(user.ChoosePopupItem(*editor, editor->CalcScrolledPosition(wxPoint(at.left + 5, at.top + 5)),
                                   "Styles > Bloc de r\xC3\xA9ponses"));
  nuvtest::PumpRounds();
  const int block = firstOfKind(kElemResponseBlock);
  ASSERT_GE(block, 0) << "no block made";
  const duvodi::SBlockLayout* layout = editor->GetBlockLayout(block);
  ASSERT_NE(layout, nullptr);
  const CRectPixels blockRect = editor->GetTrackerRect(block);
  // The element stores the size its panes need, which its sheet shows.
  EXPECT_EQ(duvodi::ElementRectToPixels(Screen().GetAdrElement(block)->m_rect).Width(), blockRect.Width());
  nuvtest::KeepPicture(*editor, "duvodi-designer-response-block");
  SShown shown = showTestWindow();
  ASSERT_EQ(shown.cells.size(), layout->m_rects.size());
  EXPECT_NEAR(shown.blockSize.x, blockRect.Width(), 1);
  EXPECT_NEAR(shown.blockSize.y, blockRect.Height(), 1);
  for (std::size_t i = 0; i < shown.cells.size(); ++i) {
    const CRectPixels& live = shown.cells[i];
    const CRectPixels& drawn = layout->m_rects[i];
    EXPECT_NEAR(live.left, drawn.left + duvodi::kBlockBorder, 1) << "pane " << i;
    EXPECT_NEAR(live.top, drawn.top + duvodi::kBlockBorder, 1) << "pane " << i;
    EXPECT_NEAR(live.Width(), drawn.Width(), 1) << "pane " << i;
    EXPECT_NEAR(live.Height(), drawn.Height(), 1) << "pane " << i;
  }
  EXPECT_GT(layout->m_rects.size(), 5u);
  // A resize by the bottom-right handle snaps back: no step, the same size.
  const std::string before = ScreenBytes(Screen());
  editor->SetSelection({block});
  const wxPoint corner = editor->CalcScrolledPosition(wxPoint(blockRect.right + 3, blockRect.bottom + 3));
  std::vector<wxPoint> path;
  for (int step = 1; step <= 4; ++step) path.push_back(corner + wxPoint(step * 20, step * 15));
  ASSERT_TRUE(nuvtest::DragAlong(*editor, corner, path));
  EXPECT_TRUE(ScreenBytes(Screen()) == before) << "a resize of the block was kept";
  EXPECT_EQ(editor->GetTrackerRect(block).Width(), blockRect.Width());
  EXPECT_EQ(editor->GetTrackerRect(block).Height(), blockRect.Height());
  // A move by the same pointer is kept, the size with it.
  const wxPoint inside = editor->CalcScrolledPosition(wxPoint(blockRect.left + 4, blockRect.top + 4));
  path.clear();
  for (int step = 1; step <= 4; ++step) path.push_back(inside + wxPoint(step * 10, step * 5));
  ASSERT_TRUE(nuvtest::DragAlong(*editor, inside, path));
  EXPECT_EQ(editor->GetTrackerRect(block).left, blockRect.left + 40);
  EXPECT_EQ(editor->GetTrackerRect(block).top, blockRect.top + 20);
  EXPECT_EQ(editor->GetTrackerRect(block).Width(), blockRect.Width());
  EXPECT_EQ(duvodi::ElementRectToPixels(Screen().GetAdrElement(block)->m_rect).Height(), blockRect.Height());
  PressKeys(*frame, "Ctrl+Z");
  nuvtest::PumpRounds();
  PressKeys(*frame, "Ctrl+Z");
  nuvtest::PumpRounds();

  // The combo and the list take the place the test window gives them.
  for (const auto& [style, kind] : std::vector<std::pair<const char*, std::int16_t>>{
           {"Styles > Bo\xC3\xAEte combo", kElemResponseCombo}, {"Styles > Liste d\xC3\xA9roulante", kElemResponseList}}) {
    const int first = firstOfKind(kElemSingle);
    ASSERT_GE(first, 0) << style;
    SelectQuestionOf(*editor, first, user);
    const CRectPixels r = editor->GetTrackerRect(first);
    ASSERT_TRUE(user.ChoosePopupItem(*editor, editor->CalcScrolledPosition(wxPoint(r.left + 5, r.top + 5)), style));
    nuvtest::PumpRounds();
    const int made = firstOfKind(kind);
    ASSERT_GE(made, 0) << style;
    const CRectPixels drawn = editor->GetTrackerRect(made);
    nuvtest::KeepPicture(*editor, kind == kElemResponseCombo ? "duvodi-designer-combo" : "duvodi-designer-list");
    shown = showTestWindow();
    ASSERT_TRUE(shown.rects.count(made)) << style;
    const wxRect& live = shown.rects[made];
    EXPECT_NEAR(live.x, drawn.left, 1) << style;
    EXPECT_NEAR(live.y, drawn.top, 1) << style;
    EXPECT_NEAR(live.width, drawn.Width(), 1) << style;
    if (kind == kElemResponseList) EXPECT_NEAR(live.height, drawn.Height(), 1) << style;
    // The chosen answer is shown whole: never shorter than the toolkit's combo.
    if (kind == kElemResponseCombo) {
      ASSERT_TRUE(shown.comboHeights.count(made)) << style;
      EXPECT_GE(live.height, shown.comboHeights[made]) << style;
    }
    PressKeys(*frame, "Ctrl+Z");
    nuvtest::PumpRounds();
  }
}

// The three conversions of a walk on the sample, each chosen from the
// editor's popup once the question's elements are selected: "Bloc de
// réponses" on REGION, "Boîte combo" on PROFESSION, "Tableau de questions
// vertical" on SATIS. Each is one step: Ctrl+Z gives the screen's bytes
// back, Ctrl+Y the converted ones; saved with Ctrl+S and opened again, the
// three screens are as left.
TEST_F(ScreenTrackerTest, ThreeConversionsAreOneStepEachAndTheFileKeepsThem) {
  const struct {
    const char* shortcut;
    const char* path;
    std::int16_t made;  // a kind of element the conversion makes, 0: the screen's table mode
  } walk[] = {
      {"REGION", "Styles > Bloc de r\xC3\xA9ponses", kElemResponseBlock},
      {"PROFESSION", "Styles > Bo\xC3\xAEte combo", kElemResponseCombo},
      {"SATIS", "Styles > Tableau de questions vertical", 0},
  };
  nuvtest::CMenuUser user;
  const duvodi::CUndoList& undo = app->GetDocument().UndoList();
  std::map<std::string, std::string> left;
  for (const auto& step : walk) {
    SCOPED_TRACE(step.shortcut);
    duvodi::CScreenView* editor = OpenScreenOf(step.shortcut);
    ASSERT_NE(editor, nullptr);
    nuvtest::PumpRounds();
    int response = -1;
    for (int i = 0; i < Screen().GetNbreElement() && response < 0; ++i)
      if (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == kElemSingle) response = i;
    ASSERT_GE(response, 0);
    SelectQuestionOf(*editor, response, user);
    // Elements a conversion adds stay in the screen, deleted, once it is
    // undone: the screen's data and its live elements are what must come back.
    const std::string before = LiveBytes(Screen());
    const int steps = undo.GetPosition();
    const CRectPixels at = editor->GetTrackerRect(response);
    ASSERT_TRUE(user.ChoosePopupItem(*editor, editor->CalcScrolledPosition(wxPoint(at.left + 5, at.top + 5)), step.path));
    nuvtest::PumpRounds();
    const std::string after = ScreenBytes(Screen());
    ASSERT_TRUE(LiveBytes(Screen()) != before) << "converted nothing";
    EXPECT_EQ(undo.GetPosition(), steps + 1);
    bool made = false;
    for (int i = 0; i < Screen().GetNbreElement(); ++i)
      made = made || (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == step.made);
    EXPECT_TRUE(step.made ? made : Screen().m_subFormMode != 0);
    PressKeys(*frame, "Ctrl+Z");
    nuvtest::PumpRounds();
    EXPECT_TRUE(LiveBytes(Screen()) == before) << "Ctrl+Z";
    EXPECT_EQ(undo.GetPosition(), steps);
    PressKeys(*frame, "Ctrl+Y");
    nuvtest::PumpRounds();
    EXPECT_TRUE(ScreenBytes(Screen()) == after) << "Ctrl+Y";
    left[step.shortcut] = LiveBytes(Screen());
    CloseScreenWindows();
  }

  duvodi::testing::AnswerRevision("three conversions");
  PressKeys(*frame, "Ctrl+S");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().Flags().m_screens) << "not saved";
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  PressKeys(*frame, "Ctrl+E");
  const CQuestionnaire& opened = *app->GetEditedQuestionnaire();
  for (const auto& step : walk) {
    const int question = opened.FindQuestionByShortcut(step.shortcut);
    ASSERT_GE(question, 0) << step.shortcut;
    int found = 0;
    for (int s = 0; s < opened.GetNbreEcran(); ++s) {
      const CEcran& screen = opened.GetEcran(s);
      if (screen.IsDeleted() || !screen.EstPourCodeQuestion(opened.GetQuestion(question).GetCodeQuestion())) continue;
      ++found;
      EXPECT_TRUE(LiveBytes(screen) == left[step.shortcut]) << step.shortcut << " reopened";
    }
    EXPECT_EQ(found, 1) << step.shortcut;
  }
}

// "Bloc de r\xC3\xA9ponses" on three questions of long captions: every
// caption's longest word fits its column, in the designer's drawing and in the
// screen test window (32804), combos among them shown at the toolkit's height.
TEST_F(ScreenTrackerTest, ABlocksCaptionsFitTheirColumnsInTheDesignerAndTheTestWindow) {
  nuvtest::CMenuUser user;
  wxBitmap scratch(1, 1, 24);
  wxMemoryDC dc(scratch);
  const platform::ui::CWxTextMeasurer measurer(dc);
  // A one-pixel box: each word on a line of its own.
  auto longestWord = [&](const std::string& text) {
    return CHTMLDrawer::Layout(measurer, text, CPolice("Arial", 10), 0, CRectPixels{0, 0, 1, 1 << 16}).m_width;
  };
  for (const char* shortcut : {"REGION", "PROFESSION", "DIPLOME"}) {
    SCOPED_TRACE(shortcut);
    duvodi::CScreenView* editor = OpenScreenOf(shortcut);
    ASSERT_NE(editor, nullptr);
    int response = -1;
    for (int i = 0; i < Screen().GetNbreElement() && response < 0; ++i)
      if (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == kElemSingle) response = i;
    ASSERT_GE(response, 0);
    SelectQuestionOf(*editor, response, user);
    const CRectPixels at = editor->GetTrackerRect(response);
    ASSERT_TRUE(user.ChoosePopupItem(*editor, editor->CalcScrolledPosition(wxPoint(at.left + 5, at.top + 5)),
                                     "Styles > Bloc de r\xC3\xA9ponses"));
    nuvtest::PumpRounds();
    int block = -1;
    for (int i = 0; i < Screen().GetNbreElement(); ++i)
      if (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == kElemResponseBlock) block = i;
    ASSERT_GE(block, 0);
    const duvodi::SBlockLayout* layout = editor->GetBlockLayout(block);
    ASSERT_NE(layout, nullptr);
    if (std::string(shortcut) == "REGION") nuvtest::KeepPicture(*editor, "duvodi-designer-readable-block");
    std::vector<int> live;  // the test window's pane widths
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          auto& test = static_cast<duvodi::CScreenWnd&>(window);
          for (const auto& [index, control] : test.Controls())
            if (auto* shown = dynamic_cast<duvodi::CControlResponseBlock*>(control.m_window))
              for (int pane = 0; pane < shown->ChildCount(); ++pane) live.push_back(shown->PaneRect(pane).Width());
          test.DoAction(2);
        },
        duvodi::CScreenWnd::kTemplate);
    EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*frame->GetStandardBar(), ui::WxId(32804)));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_EQ(live.size(), layout->m_rects.size());
    int captions = 0;
    for (std::size_t i = 0; i < layout->m_cells.size(); ++i) {
      const std::string& text = layout->m_cells[i].m_text;
      if (text.empty() || layout->m_panes[i].m_kind != kElemLabel) continue;
      // The pane's label keeps 10 pixels each side of its caption.
      const int word = longestWord(text);
      EXPECT_LE(word + 20, layout->m_rects[i].Width()) << "\"" << text << "\" in the designer";
      EXPECT_LE(word + 20, live[i]) << "\"" << text << "\" in the test window";
      ++captions;
    }
    EXPECT_GT(captions, 3);
    PressKeys(*frame, "Ctrl+Z");
    nuvtest::PumpRounds();
    CloseScreenWindows();
  }
}

// A question of 199 responses in a column taller than the view: a rubber
// band dragged with the real pointer past the view's bottom scrolls the
// view, grows with it, and selects exactly the elements it meets, in index
// order, never a deleted one.
TEST_F(ScreenTrackerTest, ARubberBandPastTheBottomScrollsAndSelectsWhatItMeets) {
  duvodi::CScreenView* editor = OpenScreenOf("REGION");
  ASSERT_NE(editor, nullptr);
  const int first = Screen().GetNbreElement();
  std::int32_t question = 0;
  for (int i = 0; i < first; ++i)
    if (Screen().GetAdrElement(i)->GetType() == kElemSingle) question = Screen().GetAdrElement(i)->GetCodeQuestion();
  for (int k = 0; k < 199; ++k) {
    auto e = std::make_unique<CElement>(kElemSingle);
    e->SetCodeQuestion(question);
    e->SetLibelle("R\xC3\xA9ponse " + std::to_string(k + 1));
    e->m_rect = CRectDouble(400 * 15, (20 + 24 * k) * 15, 150 * 15, 20 * 15);
    e->SetDeleted(k % 7 == 3);  // some were deleted before
    Screen().AddElement(std::move(e));
  }
  editor->RebuildView();
  nuvtest::PumpRounds();
  const wxSize client = editor->GetClientSize();
  ASSERT_EQ(editor->CalcUnscrolledPosition(wxPoint(0, 0)).y, 0);
  wxUIActionSimulator mouse;
  // Each move is waited for until the view has it: a loaded display would
  // otherwise merge the steps, and the view scroll fewer times.
  std::optional<wxPoint> moved;
  auto atMotion = [&](wxMouseEvent& e) {
    moved = e.GetPosition();
    e.Skip();
  };
  editor->Bind(wxEVT_MOTION, atMotion);
  auto moveTo = [&](wxPoint to, bool mustMove = true) {
    moved.reset();
    mouse.MouseMove(editor->ClientToScreen(to));
    // The pointer may already rest there before the press, and then no move comes.
    const bool seen = nuvtest::PumpUntil([&] { return moved == to; }, mustMove ? 5000 : 500);
    EXPECT_TRUE(seen || !mustMove) << to.x << "," << to.y;
    nuvtest::PumpRounds();
  };
  const wxPoint from(390, 10);  // free space left of the column
  moveTo(from, false);
  mouse.MouseDown();
  nuvtest::PumpRounds();
  wxPoint to(420, client.y / 2);
  moveTo(to);
  // Past the bottom edge, a few steps, each scrolling on.
  for (int step = 0; step < 3; ++step) {
    to = wxPoint(420 + step, client.y + 30 + step);
    moveTo(to);
  }
  editor->Unbind(wxEVT_MOTION, atMotion);
  // The band ends where the release met the view, however far it had
  // scrolled by then, read at the release itself.
  std::optional<wxPoint> released;
  auto atRelease = [&](wxMouseEvent& e) {
    if (!released) released = editor->CalcUnscrolledPosition(e.GetPosition());
    e.Skip();
  };
  editor->Bind(wxEVT_LEFT_UP, atRelease);
  mouse.MouseUp();
  nuvtest::PumpUntil([&] { return released.has_value(); }, 5000);
  nuvtest::PumpRounds();
  editor->Unbind(wxEVT_LEFT_UP, atRelease);
  ASSERT_TRUE(released.has_value()) << "the release never reached the view";
  const wxPoint end = *released;
  const int scrolled = editor->CalcUnscrolledPosition(wxPoint(0, 0)).y;
  EXPECT_GT(scrolled, 0) << "the view did not scroll";
  EXPECT_GT(end.y, client.y + 30) << "the band did not grow with the view";
  std::vector<int> expected;
  const CRectPixels band{from.x, from.y, end.x + 1, end.y + 1};
  for (int i = 0; i < editor->GetTrackerCount(); ++i) {
    const CRectPixels r = editor->GetTrackerRect(i);
    if (editor->IsTrackerVisible(i) && r.left < band.right && band.left < r.right && r.top < band.bottom &&
        band.top < r.bottom)
      expected.push_back(i);
  }
  EXPECT_GT(expected.size(), static_cast<std::size_t>(client.y / 24)) << "more than one view's worth";
  EXPECT_EQ(editor->GetSelection(), expected);
  for (int index : editor->GetSelection()) EXPECT_FALSE(Screen().GetAdrElement(index)->EstSupprime()) << index;
}

namespace screen_trackers {

void Mouse(duvodi::CScreenView& view, wxEventType type, wxPoint at, bool leftDown, bool ctrl = false) {
  wxMouseEvent event(type);
  event.SetPosition(at);
  event.m_leftDown = leftDown;
  event.m_controlDown = ctrl;
  event.SetEventObject(&view);
  view.GetEventHandler()->ProcessEvent(event);
}

}  // namespace screen_trackers

// Seeded drags, handle resizes and conversions (response blocks, combos,
// lists, classic responses) over the sample's screens, two a seed so that
// every step stays in the undo list (20 steps): undoing every step gives
// each screen's live elements back and redoing them its end, byte for byte.
// A seed that once failed stays in the table.
TEST_F(ScreenTrackerTest, SeededDragsResizesAndConversionsUndoAndRedoByteForByte) {
  using duvodi::CScreenView;
  // A conversion that does not fit the question says why; nothing to answer.
  nuvtest::Prompter().SetUnansweredHandler([](const std::string&) {});
  const struct {
    unsigned seed;
    const char* screens[2];
  } runs[] = {{7, {"SEXE", "REGION"}}, {1234, {"PROFESSION", "FREQ"}}, {90210, {"REGION", "TYPES"}}};
  for (const auto& run : runs) {
    SCOPED_TRACE("seed " + std::to_string(run.seed));
    std::mt19937 random(run.seed);
    std::map<int, std::string> start, end;
    int steps = 0;
    const int origin = app->GetDocument().UndoList().GetPosition();
    for (const char* shortcut : run.screens) {
      CScreenView* editor = OpenScreenOf(shortcut);
      ASSERT_NE(editor, nullptr) << shortcut;
      if (!start.count(screenIndex)) start[screenIndex] = LiveBytes(Screen());
      for (int round = 0; round < 9; ++round) {
        std::vector<int> live;
        for (int i = 0; i < editor->GetTrackerCount(); ++i)
          if (editor->IsTrackerVisible(i)) live.push_back(i);
        ASSERT_FALSE(live.empty());
        const int index = live[random() % live.size()];
        const CRectPixels r = editor->GetTrackerRect(index);
        const wxPoint centre = editor->CalcScrolledPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        const int undoBefore = app->GetDocument().UndoList().GetPosition();
        Mouse(*editor, wxEVT_LEFT_DOWN, centre, true);
        Mouse(*editor, wxEVT_LEFT_UP, centre, false);
        if (editor->GetSelection().empty()) continue;
        if (random() % 3 == 0) {
          // A conversion of the clicked element's question.
          const unsigned command = std::vector<unsigned>{CScreenView::kResponseBlock, CScreenView::kComboStyle,
                                                         CScreenView::kListStyle,
                                                         CScreenView::kClassicResponses}[random() % 4];
          editor->Do(CScreenView::kSelectQuestion);
          editor->Do(command);
        } else {
          const int first = editor->GetSelection().front();
          const CRectPixels at = editor->GetTrackerRect(first);
          const int handle = static_cast<int>(random() % 9);
          const CRectPixels grip = handle == duvodi::kHitMiddle ? at : duvodi::HandleRect(at, handle);
          const wxPoint from =
              editor->CalcScrolledPosition(wxPoint((grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2));
          const wxPoint to = from + wxPoint(static_cast<int>(random() % 61) - 20, static_cast<int>(random() % 61) - 20);
          Mouse(*editor, wxEVT_LEFT_DOWN, from, true);
          Mouse(*editor, wxEVT_MOTION, (from + to) / 2, true);
          Mouse(*editor, wxEVT_MOTION, to, true);
          Mouse(*editor, wxEVT_LEFT_UP, to, false);
        }
        steps += app->GetDocument().UndoList().GetPosition() - undoBefore;
      }
      end[screenIndex] = ScreenBytes(Screen());
    }
    ASSERT_GT(steps, 3);
    ASSERT_LE(steps, 20);
    CQuestionnaire& edited = *app->GetEditedQuestionnaire();
    const int last = app->GetDocument().UndoList().GetPosition();
    while (app->GetDocument().UndoList().GetPosition() > origin) PressKeys(*frame, "Ctrl+Z");
    // An added element stays, deleted, once its addition is undone.
    for (const auto& [screen, bytes] : start) EXPECT_TRUE(LiveBytes(edited.GetEcran(screen)) == bytes) << screen;
    while (app->GetDocument().UndoList().CanRedo()) PressKeys(*frame, "Ctrl+Y");
    EXPECT_EQ(app->GetDocument().UndoList().GetPosition(), last);
    for (const auto& [screen, bytes] : end) EXPECT_TRUE(ScreenBytes(edited.GetEcran(screen)) == bytes) << screen;
    while (app->GetDocument().UndoList().GetPosition() > origin) PressKeys(*frame, "Ctrl+Z");
    CloseScreenWindows();
  }
}
