// The screen designer as the user meets it: Ctrl+E, "Générer tout", a
// double click on a question opens its screen in the editor; clicks, a
// Ctrl+click and a rubber band select; dragging snaps to the grid and a
// handle resizes; every step is one Ctrl+Z and one Ctrl+Y, byte for byte;
// saving and opening again keeps the screens as left; F4 on two elements
// opens their property sheet, whose Apply and OK make one undo step.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/bookctrl.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/print.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/KvcPropertyPage.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/properties/elements/BitmapPropertyPage.h"
#include "authoring/properties/elements/EditPropertyPage.h"
#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/properties/elements/ElementPage.h"
#include "authoring/properties/elements/HTMLPropertyPage.h"
#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlCombo.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/tests/ShownTick.h"
#include "authoring/screens/designer/GridSettingDlg.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/screens/designer/TrackerGeometry.h"
#include "authoring/screens/run/ScreenRunWnd.h"
#include "authoring/screens/run/ScreenWnd.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/views/MultiTree.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/HtmlCodeView.h"
#include "authoring/testrun/browser/PreviewView.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace screen_designer {

constexpr int kGrid = 10;

void PickMenuItem(duvodi::CMainFrame& frame, unsigned id) {
  duvodi::testing::ChooseFromBar(frame, id);
}

void PressKeys(duvodi::CMainFrame& frame, const wxString& text) {
  duvodi::testing::PressFrameKeys(frame, std::string(wxString(text).utf8_str()));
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

// An added element stays in the screen, deleted, once its addition is
// undone: what the respondent sees is the screen's data and its live elements.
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

// The mouse as the toolkit delivers it to the editor, in client pixels.
void Mouse(duvodi::CScreenView& view, wxEventType type, wxPoint at, bool leftDown,
           bool ctrl = false) {
  wxMouseEvent event(type);
  event.SetPosition(at);
  event.m_leftDown = leftDown;
  event.m_controlDown = ctrl;
  event.SetEventObject(&view);
  view.GetEventHandler()->ProcessEvent(event);
}

wxPoint ClientOf(duvodi::CScreenView& view, int x, int y) {
  return view.CalcScrolledPosition(wxPoint(x, y));
}

wxPoint Centre(duvodi::CScreenView& view, int index) {
  const CRectPixels r = view.GetTrackerRect(index);
  return ClientOf(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void Click(duvodi::CScreenView& view, wxPoint at, bool ctrl = false) {
  Mouse(view, wxEVT_LEFT_DOWN, at, true, ctrl);
  Mouse(view, wxEVT_LEFT_UP, at, false, ctrl);
}

// Presses at `from`, moves in two steps and lets go at `to`.
void DragMouse(duvodi::CScreenView& view, wxPoint from, wxPoint to) {
  Mouse(view, wxEVT_LEFT_DOWN, from, true);
  Mouse(view, wxEVT_MOTION, (from + to) / 2, true);
  Mouse(view, wxEVT_MOTION, to, true);
  Mouse(view, wxEVT_LEFT_UP, to, false);
}

duvodi::CScreenView* EditorOf(wxView* view) {
  return view ? duvodi::FindScreenEditor(view->GetFrame()) : nullptr;
}

}  // namespace screen_designer

using namespace screen_designer;

class ScreenDesignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(
        duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
    // The settings are the program's once its start-up has named them.
    duvodi::CDesignApp::InitInstanceCore();
    duvodi::CIniFile ini;
    ini.SetGridSettings(kGrid, kGrid, true, true);
    // The previews' server runs our companion engine.
    ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
    ini.SetSocketPort(nuvtest::FreePort());
    ini.SetWebPort(nuvtest::FreePort());
    ini.SetScriptPath(folder.Path());
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(app->GetGridWidth(), kGrid);
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->SetSize(1200, 900);
    frame->Show();
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    duvodi::CIniFile ini;
    ini.SetGridSettings(5, 5, true, true);
    ini.SetZelphiPath("");
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }

  // Screen mode, every screen generated, the screen of the first question
  // with three live elements or more (or that `fits`) opened by a double click
  // on its item in the screens tab.
  duvodi::CScreenView* OpenAScreen(const std::function<bool(const CEcran&)>& fits = {}) {
    PressKeys(*frame, "Ctrl+E");
    PickMenuItem(*frame, 32975);
    CQuestionnaire& edited = *app->GetEditedQuestionnaire();
    CQuestionnaire& main = *app->GetMainQuestionnaire();
    for (int q = 0; q < main.GetNbreQuestion(); ++q) {
      for (int s = 0; s < edited.GetNbreEcran(); ++s) {
        const CEcran& screen = edited.GetEcran(s);
        if (screen.IsDeleted() ||
            !screen.EstPourCodeQuestion(main.GetQuestion(q).GetCodeQuestion()) ||
            (fits ? !fits(screen) : screen.GetNbreElement() < 4))
          continue;
        duvodi::CScreenDoc* document = duvodi::testing::OpenScreenFromList(*frame, *app->GetDocManager(), s);
        if (!document) return nullptr;
        screenIndex = document->GetScreenIndex();
        duvodi::CScreenView* editor = EditorOf(document->GetFirstView());
        if (editor) {
          editor->GetParent()->Layout();
          wxYield();
        }
        return editor;
      }
    }
    return nullptr;
  }
  CEcran& Screen() { return *app->GetEditedQuestionnaire()->GetAdrEcran(screenIndex); }
  // The step just made is one undo step: Ctrl+Z gives `before` back, Ctrl+Y the new bytes.
  // (Bytes are compared as booleans: a failure would print the whole archive.)
  void ExpectOneUndoStep(const std::string& before, const char* step, bool liveOnly = false) {
    auto bytes = [&] { return liveOnly ? LiveBytes(Screen()) : ScreenBytes(Screen()); };
    const std::string after = bytes();
    EXPECT_TRUE(after != before) << step << " changed nothing";
    PressKeys(*frame, "Ctrl+Z");
    EXPECT_TRUE(bytes() == before) << step << ": undo";
    PressKeys(*frame, "Ctrl+Y");
    EXPECT_TRUE(bytes() == after) << step << ": redo";
  }
  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
  int screenIndex = -1;
};

TEST_F(ScreenDesignerTest, SelectDragWithSnapAndResizeAreUndoStepsAndSavingKeepsThem) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  ASSERT_GE(editor->GetTrackerCount(), 4);
  EXPECT_EQ(frame->GetMenuShown(), 129u);

  // A click selects one element, a Ctrl+click adds another as dominant and
  // takes it away again; a click on nothing clears.
  Click(*editor, Centre(*editor, 0));
  EXPECT_EQ(editor->GetSelection(), (std::vector<int>{0}));
  Click(*editor, Centre(*editor, 1), true);
  EXPECT_EQ(editor->GetSelection(), (std::vector<int>{1, 0}));
  Click(*editor, Centre(*editor, 1), true);
  EXPECT_EQ(editor->GetSelection(), (std::vector<int>{0}));
  const wxSize client = editor->GetClientSize();
  const wxPoint empty(client.x - 5, client.y - 5);
  ASSERT_EQ(editor->HitTestElement(empty), -1);
  Click(*editor, empty);
  EXPECT_TRUE(editor->GetSelection().empty());

  // A rubber band over the first three elements selects them in index order.
  CRectPixels band{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (int i = 0; i < 3; ++i) {
    const CRectPixels r = editor->GetTrackerRect(i);
    band = {std::min(band.left, r.left), std::min(band.top, r.top), std::max(band.right, r.right),
            std::max(band.bottom, r.bottom)};
  }
  std::vector<int> inside;
  for (int i = 0; i < editor->GetTrackerCount(); ++i)
    if (editor->IsTrackerVisible(i) && duvodi::Intersects(band, editor->GetTrackerRect(i)))
      inside.push_back(i);
  ASSERT_GE(inside.size(), 3u);
  const wxPoint bandFrom = ClientOf(*editor, band.right + 3, band.bottom + 3);
  ASSERT_EQ(editor->HitTestElement(bandFrom), -1);
  DragMouse(*editor, bandFrom, ClientOf(*editor, band.left + 1, band.top + 1));
  EXPECT_EQ(editor->GetSelection(), inside);

  // Dragging one of them moves them all; the dragged one lands on the grid,
  // the others keep their offsets.
  std::string before = ScreenBytes(Screen());
  const std::vector<int> moved = editor->GetSelection();
  std::vector<CRectPixels> was;
  for (int i : moved) was.push_back(editor->GetTrackerRect(i));
  const int dragged = moved.back();
  DragMouse(*editor, Centre(*editor, dragged), Centre(*editor, dragged) + wxPoint(37, 23));
  ASSERT_EQ(editor->GetSelection().front(), dragged) << "the dragged element is dominant";
  const CRectPixels landed = editor->GetTrackerRect(dragged);
  EXPECT_EQ(landed.left % kGrid, 0);
  EXPECT_EQ(landed.top % kGrid, 0);
  const int dx = landed.left - was.back().left, dy = landed.top - was.back().top;
  EXPECT_NEAR(dx, 37, kGrid);
  EXPECT_NEAR(dy, 23, kGrid);
  for (std::size_t k = 0; k < moved.size(); ++k) {
    const CRectPixels now = editor->GetTrackerRect(moved[k]);
    EXPECT_EQ(now.left - was[k].left, dx) << moved[k];
    EXPECT_EQ(now.top - was[k].top, dy) << moved[k];
    EXPECT_EQ(now.Width(), was[k].Width()) << moved[k];
    // The element itself holds the new place, in twips.
    const CRectPixels element =
        duvodi::ElementRectToPixels(Screen().GetAdrElement(moved[k])->m_rect);
    EXPECT_EQ(element.left, now.left);
    EXPECT_EQ(element.top, now.top);
  }
  ExpectOneUndoStep(before, "drag");

  // A lone element's bottom-right handle resizes it, its edges on the grid.
  Click(*editor, Centre(*editor, 0));
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{0}));
  before = ScreenBytes(Screen());
  const CRectPixels start = editor->GetTrackerRect(0);
  const CRectPixels handle = duvodi::HandleRect(start, duvodi::kHitBottomRight);
  const wxPoint grip = ClientOf(*editor, handle.left + 3, handle.top + 3);
  DragMouse(*editor, grip, grip + wxPoint(41, 12));
  const CRectPixels resized = editor->GetTrackerRect(0);
  EXPECT_EQ(resized.left, start.left);
  EXPECT_EQ(resized.top, start.top);
  EXPECT_EQ(resized.right % kGrid, 0);
  EXPECT_EQ(resized.bottom % kGrid, 0);
  EXPECT_GT(resized.Width(), start.Width());
  ExpectOneUndoStep(before, "resize");

  // Escape during a drag puts everything back and records nothing.
  before = ScreenBytes(Screen());
  const int undoSize = app->GetDocument().UndoList().GetSize();
  Mouse(*editor, wxEVT_LEFT_DOWN, Centre(*editor, 0), true);
  Mouse(*editor, wxEVT_MOTION, Centre(*editor, 0) + wxPoint(50, 50), true);
  wxKeyEvent escape(wxEVT_KEY_DOWN);
  escape.m_keyCode = WXK_ESCAPE;
  editor->GetEventHandler()->ProcessEvent(escape);
  Mouse(*editor, wxEVT_LEFT_UP, Centre(*editor, 0), false);
  EXPECT_TRUE(ScreenBytes(Screen()) == before);
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), undoSize);

  // The picture of the designer, with the main window around it.
  nuvtest::KeepPicture(*frame, "screen_designer");

  // Save, close, open again: every screen as left.
  std::vector<std::string> screens;
  for (int s = 0; s < app->GetEditedQuestionnaire()->GetNbreEcran(); ++s)
    screens.push_back(ScreenBytes(app->GetEditedQuestionnaire()->GetEcran(s)));
  duvodi::testing::AnswerRevision("screens moved");
  PickMenuItem(*frame, ui::ID_FILE_SAVE);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  PressKeys(*frame, "Ctrl+E");
  const CQuestionnaire& reopened = *app->GetEditedQuestionnaire();
  ASSERT_EQ(reopened.GetNbreEcran(), static_cast<int>(screens.size()));
  for (int s = 0; s < reopened.GetNbreEcran(); ++s)
    EXPECT_TRUE(ScreenBytes(reopened.GetEcran(s)) == screens[s]) << s;
}

TEST_F(ScreenDesignerTest, LayoutCopyPasteDeleteAndInsertionFromTheMenusAreUndoSteps) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  // Three elements selected by Ctrl+clicks, the last one dominant.
  Click(*editor, Centre(*editor, 1));
  Click(*editor, Centre(*editor, 2), true);
  Click(*editor, Centre(*editor, 0), true);
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{0, 2, 1}));
  const double left = Screen().GetAdrElement(0)->m_rect.m_x,
               width = Screen().GetAdrElement(0)->m_rect.m_width;

  std::string before = ScreenBytes(Screen());
  PickMenuItem(*frame, 32783);  // à gauche
  for (int i : {1, 2}) EXPECT_DOUBLE_EQ(Screen().GetAdrElement(i)->m_rect.m_x, left) << i;
  ExpectOneUndoStep(before, "à gauche");
  // Undo and redo rebuild the view, which empties the selection.
  editor->SetSelection({0, 2, 1});
  before = ScreenBytes(Screen());
  PickMenuItem(*frame, 32787);  // en largeur
  for (int i : {1, 2}) EXPECT_DOUBLE_EQ(Screen().GetAdrElement(i)->m_rect.m_width, width) << i;
  ExpectOneUndoStep(before, "en largeur");
  editor->SetSelection({0, 2, 1});
  before = ScreenBytes(Screen());
  PickMenuItem(*frame, 32792);  // espacement vertical
  std::vector<CRectDouble> spaced;
  for (int i : {0, 1, 2}) spaced.push_back(Screen().GetAdrElement(i)->m_rect);
  std::sort(spaced.begin(), spaced.end(),
            [](const CRectDouble& a, const CRectDouble& b) { return a.m_y < b.m_y; });
  EXPECT_NEAR(spaced[1].m_y - spaced[0].GetBottom(), spaced[2].m_y - spaced[1].GetBottom(), 1e-6);
  if (ScreenBytes(Screen()) != before) ExpectOneUndoStep(before, "espacement vertical");

  // A label inserted from the context menu (menu 164) a right click opens,
  // selected alone.
  const int count = Screen().GetNbreElement();
  before = LiveBytes(Screen());
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(*editor, Centre(*editor, 0), ui::WxId(32796)));
  nuvtest::PumpRounds();
  ASSERT_EQ(Screen().GetNbreElement(), count + 1);
  EXPECT_EQ(editor->GetSelection(), (std::vector<int>{count}));
  EXPECT_EQ(Screen().GetAdrElement(count)->GetCodeQuestion(), 0);
  ExpectOneUndoStep(before, "insert a label", true);

  // Copy and paste of that free label: a second one at the same place.
  editor->SetSelection({count});
  PickMenuItem(*frame, 57634);
  before = LiveBytes(Screen());
  PickMenuItem(*frame, 57637);
  ASSERT_EQ(Screen().GetNbreElement(), count + 2);
  EXPECT_EQ(Screen().GetAdrElement(count + 1)->m_rect, Screen().GetAdrElement(count)->m_rect);
  EXPECT_EQ(editor->GetSelection(), (std::vector<int>{count + 1}));
  ExpectOneUndoStep(before, "paste", true);

  // Delete asks first: No keeps the element, Yes hides it.
  Click(*editor, Centre(*editor, 1));
  nuvtest::Prompter().AnswerMessage(IDNO,
                                    "emp\xC3\xAA"
                                    "cher de r\xC3\xA9pondre");
  PickMenuItem(*frame, 32797);
  EXPECT_FALSE(Screen().GetAdrElement(1)->EstSupprime());
  before = ScreenBytes(Screen());
  nuvtest::Prompter().AnswerMessage(IDYES,
                                    "emp\xC3\xAA"
                                    "cher de r\xC3\xA9pondre");
  PickMenuItem(*frame, 32797);
  EXPECT_TRUE(Screen().GetAdrElement(1)->EstSupprime());
  EXPECT_FALSE(editor->IsTrackerVisible(1));
  EXPECT_TRUE(editor->GetSelection().empty());
  ExpectOneUndoStep(before, "delete");

  // Whatever another program left under the format is refused whole.
  const std::string garbage = "\x01\x02\x00\x00\xff\xff\xff\xff\xff\xff";
  ASSERT_TRUE(
      ui::SetClipboardData({{duvodi::ControlClipboardFormat(), {garbage.begin(), garbage.end()}}}));
  before = ScreenBytes(Screen());
  const int undoSize = app->GetDocument().UndoList().GetSize();
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de coller");
  PickMenuItem(*frame, 57637);
  EXPECT_TRUE(ScreenBytes(Screen()) == before);
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), undoSize);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ui::EmptyClipboard();
}

TEST_F(ScreenDesignerTest, BoldSizeAndTextColourFromTheFormattingBarAreUndoSteps) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  auto select = [&] { editor->SetSelection({0, 1}); };
  select();
  const bool bold = Screen().GetAdrElement(0)->m_police.IsBold();

  // Bold: both take the opposite of the dominant element's.
  std::string before = ScreenBytes(Screen());
  // Clicked with the pointer: a press on any tool of the bar once opened the
  // colour popup (the test then waits in it) and made no click.
  ASSERT_TRUE(nuvtest::CMenuUser().ClickToolId(*frame->GetFormattingBar(), ui::WxId(33050)));
  for (int i : {0, 1}) EXPECT_EQ(Screen().GetAdrElement(i)->m_police.IsBold(), !bold) << i;
  ExpectOneUndoStep(before, "bold");

  // Size 14 in the size box; 3 and 100 points change nothing.
  auto* size = dynamic_cast<wxComboBox*>(frame->GetFormattingBar()->FindWindow(ui::WxId(4446)));
  ASSERT_NE(size, nullptr);
  auto chooseSize = [&](const char* points) {
    size->SetValue(points);
    wxCommandEvent chosen(wxEVT_COMBOBOX, size->GetId());
    chosen.SetEventObject(size);
    chosen.SetString(points);
    size->GetEventHandler()->ProcessEvent(chosen);
  };
  for (const char* refused : {"3", "100", "douze"}) {
    select();
    before = ScreenBytes(Screen());
    chooseSize(refused);
    EXPECT_TRUE(ScreenBytes(Screen()) == before) << refused;
  }
  select();
  before = ScreenBytes(Screen());
  chooseSize("14");
  for (int i : {0, 1}) EXPECT_DOUBLE_EQ(Screen().GetAdrElement(i)->m_police.GetSize(), 14) << i;
  ExpectOneUndoStep(before, "size 14");

  // A text colour from "Plus de couleurs"; a cancelled dialog changes nothing.
  select();
  before = ScreenBytes(Screen());
  // Chosen from the arrow of the text colour button.
  auto moreColours = [&] {
    ASSERT_TRUE(nuvtest::CMenuUser().ChooseToolDropDownId(*frame->GetFormattingBar(), ui::WxId(33053),
                                                          ui::WxId(63950)));
  };
  nuvtest::Prompter().AnswerColour(std::nullopt);
  moreColours();
  EXPECT_TRUE(ScreenBytes(Screen()) == before);
  nuvtest::Prompter().AnswerColour(0x0000C0);
  moreColours();
  for (int i : {0, 1}) EXPECT_EQ(Screen().GetAdrElement(i)->m_textColour, 0x0000C0u) << i;
  ExpectOneUndoStep(before, "text colour");

  // "Couleur automatique" of either button: the window's text on its background.
  struct Automatic {
    unsigned more, automatic;
    bool text;
    std::uint32_t expected;
  } automatics[] = {{63950, 63949, true, 0x000000}, {63953, 63952, false, 0xFFFFFF}};
  for (const Automatic& a : automatics) {
    auto send = [&](unsigned id) {
      ASSERT_TRUE(nuvtest::CMenuUser().ChooseToolDropDownId(*frame->GetFormattingBar(),
                                                            ui::WxId(a.text ? 33053 : 33054), ui::WxId(id)));
    };
    auto colour = [&](int i) {
      const CElement& e = *Screen().GetAdrElement(i);
      return a.text ? e.m_textColour : e.m_backColour;
    };
    select();
    nuvtest::Prompter().AnswerColour(0x00C000);
    send(a.more);
    ASSERT_EQ(colour(0), 0x00C000u);
    select();
    before = ScreenBytes(Screen());
    send(a.automatic);
    for (int i : {0, 1}) EXPECT_EQ(colour(i), a.expected) << a.automatic << " " << i;
    ExpectOneUndoStep(before, "couleur automatique");
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(ScreenDesignerTest, TheGridToggleAndTheGridDialogReachTheEditor) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  auto gridItem = [&] {
    wxMenuItem* item = frame->GetMenuBar()->FindItem(ui::WxId(32777));
    EXPECT_NE(item, nullptr);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return item;
  };
  ASSERT_TRUE(app->IsGridShown());
  wxMenuItem* item = gridItem();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsEnabled());
  EXPECT_TRUE(item->IsChecked());
  PickMenuItem(*frame, 32777);
  EXPECT_FALSE(app->IsGridShown());
  EXPECT_FALSE(gridItem()->IsChecked());
  // The toggle is not stored: the settings still show the grid.
  int width = 0, height = 0;
  bool snap = false, show = false;
  duvodi::CIniFile().GetGridSettings(width, height, snap, show);
  EXPECT_TRUE(show);
  PickMenuItem(*frame, 32777);
  EXPECT_TRUE(app->IsGridShown());

  // The dialog: 0 and 51 keep it open with the range message; 20 by 8 without
  // snapping is stored, and a drag then keeps exact pixels.
  for (int twice = 0; twice < 2; ++twice) nuvtest::Prompter().AnswerMessage(IDOK, "50");
  std::vector<bool> stayedOpen;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ui::CDialog& d = user.Dialog();
        EXPECT_EQ(d.GetDlgItemText(duvodi::CGridSettingDlg::IDC_WIDTH), std::to_string(kGrid));
        nuvtest::KeepPicture(*d.GetSafeHwnd(), "grid_settings");
        for (const char* refused : {"0", "51"}) {
          d.SetDlgItemText(duvodi::CGridSettingDlg::IDC_WIDTH, refused);
          ASSERT_TRUE(user.Click(IDOK));
          nuvtest::PumpRounds(5);
          stayedOpen.push_back(d.GetSafeHwnd()->IsShown());
        }
        d.SetDlgItemText(duvodi::CGridSettingDlg::IDC_WIDTH, "20");
        d.SetDlgItemText(duvodi::CGridSettingDlg::IDC_HEIGHT, "8");
        ASSERT_TRUE(user.Click(duvodi::CGridSettingDlg::IDC_SNAP));
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CGridSettingDlg::IDD);
  PickMenuItem(*frame, 32778);
  EXPECT_EQ(stayedOpen, (std::vector<bool>{true, true}));
  EXPECT_EQ(app->GetGridWidth(), 20);
  EXPECT_EQ(app->GetGridHeight(), 8);
  EXPECT_FALSE(app->IsGridSnapping());
  duvodi::CIniFile().GetGridSettings(width, height, snap, show);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 8);
  EXPECT_FALSE(snap);
  EXPECT_TRUE(show);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  const CRectPixels start = editor->GetTrackerRect(0);
  DragMouse(*editor, Centre(*editor, 0), Centre(*editor, 0) + wxPoint(7, 3));
  const CRectPixels moved = editor->GetTrackerRect(0);
  EXPECT_EQ(moved.left - start.left, 7);
  EXPECT_EQ(moved.top - start.top, 3);
}

TEST_F(ScreenDesignerTest, DeletedElementsAreNeverHitDrawnOrSelected) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  Screen().GetAdrElement(1)->SetDeleted();
  editor->RebuildView();
  EXPECT_FALSE(editor->IsTrackerVisible(1));
  EXPECT_NE(editor->HitTestElement(Centre(*editor, 1)), 1);
  editor->SetSelection({1, 0});
  EXPECT_EQ(editor->GetSelection(), (std::vector<int>{0}));
  const wxSize client = editor->GetClientSize();
  DragMouse(*editor, wxPoint(client.x - 3, client.y - 3), wxPoint(1, 1));
  for (int i : editor->GetSelection()) EXPECT_NE(i, 1);
  // The deleted element's place stays the background's colour.
  wxBitmap picture(client);
  {
    wxMemoryDC dc(picture);
    editor->DrawScreen(dc, client);
  }
  const CRectPixels r = editor->GetTrackerRect(1);
  bool covered = false;
  for (int i = 0; i < editor->GetTrackerCount(); ++i)
    covered = covered || (i != 1 && editor->IsTrackerVisible(i) &&
                          duvodi::Intersects(r, editor->GetTrackerRect(i)));
  if (!covered && r.Width() > 4 && r.Height() > 4) {
    wxImage image = picture.ConvertToImage();
    const wxPoint at = ClientOf(*editor, r.left + 2, r.top + 2);
    if (at.x >= 0 && at.y >= 0 && at.x < image.GetWidth() && at.y < image.GetHeight()) {
      const std::uint32_t back = Screen().m_backColour;
      EXPECT_EQ(image.GetRed(at.x, at.y), back & 0xFF);
      EXPECT_EQ(image.GetGreen(at.x, at.y), (back >> 8) & 0xFF);
    }
  }
}

TEST_F(ScreenDesignerTest, SeededRandomDragsUndoToTheStartAndRedoToTheEnd) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  const std::string start = ScreenBytes(Screen());
  // "Générer tout" is the step before the drags.
  const int generated = app->GetDocument().UndoList().GetPosition();
  std::mt19937 random(77);
  int steps = 0;
  for (int round = 0; round < 12; ++round) {
    std::vector<int> live;
    for (int i = 0; i < editor->GetTrackerCount(); ++i)
      if (editor->IsTrackerVisible(i)) live.push_back(i);
    const int index = live[random() % live.size()];
    Click(*editor, Centre(*editor, index), random() % 2 == 0 && !editor->GetSelection().empty());
    if (editor->GetSelection().empty()) continue;
    const int undoBefore = app->GetDocument().UndoList().GetPosition();
    const int first = editor->GetSelection().front();
    const CRectPixels r = editor->GetTrackerRect(first);
    const int handle =
        editor->GetSelection().size() == 1 ? static_cast<int>(random() % 9) : duvodi::kHitMiddle;
    const CRectPixels grip = handle == duvodi::kHitMiddle ? r : duvodi::HandleRect(r, handle);
    const wxPoint from =
        ClientOf(*editor, (grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2);
    DragMouse(*editor, from,
              from + wxPoint(static_cast<int>(random() % 61), static_cast<int>(random() % 61)));
    steps += app->GetDocument().UndoList().GetPosition() - undoBefore;
  }
  ASSERT_GT(steps, 0);
  const std::string end = ScreenBytes(Screen());
  while (app->GetDocument().UndoList().GetPosition() > generated) PressKeys(*frame, "Ctrl+Z");
  EXPECT_TRUE(ScreenBytes(Screen()) == start);
  while (app->GetDocument().UndoList().CanRedo()) PressKeys(*frame, "Ctrl+Y");
  EXPECT_TRUE(ScreenBytes(Screen()) == end);
}

TEST_F(ScreenDesignerTest, PrintPrintDirectAndPreviewPaintTheScreenWithoutTheSelection) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  editor->SetSelection({0});
  // The page as a printer gets it, in a bitmap: the screen's colour and its
  // elements, never the dominant element's filled handles.
  std::unique_ptr<wxPrintout> printout(editor->MakePrintout());
  ASSERT_TRUE(printout->HasPage(1));
  EXPECT_FALSE(printout->HasPage(2));
  wxBitmap page(850, 1100);
  {
    wxMemoryDC dc(page);
    printout->SetDC(&dc);
    printout->SetPageSizePixels(850, 1100);
    printout->SetPPIScreen(96, 96);
    printout->SetPPIPrinter(96, 96);
    printout->SetPaperRectPixels(wxRect(0, 0, 850, 1100));
    printout->OnBeginPrinting();
    ASSERT_TRUE(printout->OnPrintPage(1));
    printout->OnEndPrinting();
    printout->SetDC(nullptr);
  }
  const wxBitmap picture = editor->RenderForPrint();
  ASSERT_TRUE(picture.IsOk());
  EXPECT_EQ(picture.GetSize(), editor->GetVirtualSize());
  const wxImage image = picture.ConvertToImage();
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const CRectPixels at = editor->GetTrackerRect(0);
  const wxPoint handle(at.left - 3, at.top - 3);  // inside the top left handle
  EXPECT_FALSE(image.GetRed(handle.x, handle.y) == highlight.Red() &&
               image.GetGreen(handle.x, handle.y) == highlight.Green() &&
               image.GetBlue(handle.x, handle.y) == highlight.Blue());
  const wxImage printed = page.ConvertToImage();
  bool inked = false;
  for (int y = 0; y < printed.GetHeight() && !inked; y += 3)
    for (int x = 0; x < printed.GetWidth() && !inked; x += 3)
      inked =
          printed.GetRed(x, y) < 128 && printed.GetGreen(x, y) < 128 && printed.GetBlue(x, y) < 128;
  EXPECT_TRUE(inked) << "the page shows no caption";

  // Ctrl+P prints through the dialog, 57608 without it. 57608 and the
  // preview's 57609 have their handler but no menu, tool or key of the
  // designer: they are sent as commands.
  std::vector<bool> prompts;
  const auto realJob = duvodi::CScreenView::PrintJobHook();
  duvodi::CScreenView::PrintJobHook() = [&](wxWindow*, wxPrintout& job, bool prompt) {
    prompts.push_back(prompt);
    return job.HasPage(1);
  };
  PressKeys(*frame, "Ctrl+P");
  wxCommandEvent direct(wxEVT_MENU, ui::WxId(57608));
  direct.SetEventObject(frame);
  frame->ProcessWindowEvent(direct);
  duvodi::CScreenView::PrintJobHook() = realJob;
  EXPECT_EQ(prompts, (std::vector<bool>{true, false}));

  // The preview opens on its one page.
  wxCommandEvent previewCommand(wxEVT_MENU, ui::WxId(57609));
  previewCommand.SetEventObject(frame);
  frame->ProcessWindowEvent(previewCommand);
  wxPreviewFrame* preview = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* f = dynamic_cast<wxPreviewFrame*>(w); f && f->IsShown()) preview = f;
  ASSERT_NE(preview, nullptr);
  wxPrintPreviewBase* shown = nullptr;
  for (wxWindow* child : preview->GetChildren())
    if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child)) shown = bar->GetPrintPreview();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetMaxPage(), 1);
  wxYield();
  nuvtest::KeepPicture(*preview, "screen_designer_preview");
  preview->Close(true);
  wxYield();
}

TEST_F(ScreenDesignerTest,
       AQuestionLabelAnActionButtonAndABroadcastAreInsertedForTheDominantQuestion) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  int source = -1;
  for (int i = 0; i < Screen().GetNbreElement() && source < 0; ++i)
    if (Screen().GetAdrElement(i)->GetCodeQuestion() != 0) source = i;
  ASSERT_GE(source, 0);
  const std::int32_t id = Screen().GetAdrElement(source)->GetCodeQuestion();
  CQuestion* question = nullptr;
  ASSERT_TRUE(app->GetEditedQuestionnaire()->FindQuestionById(id, question));
  struct Case {
    unsigned command;
    std::int16_t kind;
    std::string caption;
    double x, y;
  } cases[] = {{32823, kElemLabel, question->GetLongCaption(), 150, 150},
               {32924, kElemActionButton, "...", 150, 150},
               {33036, kElemBroadcast, "File.wav", Screen().GetAdrElement(source)->m_rect.m_x,
                Screen().GetAdrElement(source)->m_rect.m_y + 500}};
  for (const Case& c : cases) {
    // Nothing selected: greyed, so it cannot be chosen and adds nothing.
    editor->SetSelection({});
    const int count = Screen().GetNbreElement();
    EXPECT_FALSE(nuvtest::CMenuUser().ChooseMenuId(*frame, ui::WxId(c.command))) << c.command;
    nuvtest::PumpRounds(5);
    ASSERT_EQ(Screen().GetNbreElement(), count) << c.command;
    editor->SetSelection({source});
    const std::string before = LiveBytes(Screen());
    PickMenuItem(*frame, c.command);
    ASSERT_EQ(Screen().GetNbreElement(), count + 1) << c.command;
    const CElement& added = *Screen().GetAdrElement(count);
    EXPECT_EQ(added.GetType(), c.kind);
    EXPECT_EQ(added.GetCodeQuestion(), id);
    EXPECT_EQ(added.GetLibelle(), c.caption);
    EXPECT_DOUBLE_EQ(added.m_rect.m_x, c.x);
    EXPECT_DOUBLE_EQ(added.m_rect.m_y, c.y);
    if (c.kind == kElemLabel) EXPECT_EQ(added.m_backColour, Screen().m_backColour);
    EXPECT_EQ(editor->GetSelection(), (std::vector<int>{count}));
    ExpectOneUndoStep(before, "insert for the question", true);
  }
}

namespace screen_designer {

duvodi::testrun::CCustomTabCtrlView* TabsOf(wxView* view) {
  if (!view || !view->GetFrame()) return nullptr;
  for (wxWindow* child : view->GetFrame()->GetChildren())
    if (auto* tabs = dynamic_cast<duvodi::testrun::CCustomTabCtrlView*>(child)) return tabs;
  return nullptr;
}

// Where a fixed page puts a block whose first element is at `r`.
std::string FixedPlace(const CRectPixels& r) {
  return "left:" + std::to_string(r.left) + "px;top:" + std::to_string(r.top) + "px";
}

}  // namespace screen_designer

TEST_F(ScreenDesignerTest, TheCodeTabAndTheQuestionnairesTestShowADraggedElementAtItsNewPlace) {
  // The preview goes through the local survey server and our companion
  // engine (set up with the settings); pages laid out as placed in the designer.
  app->GetEditedQuestionnaire()->GetInternetOptions().PageType = 1;
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  auto* document = dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
  duvodi::testrun::CCustomTabCtrlView* tabs = TabsOf(document->GetFirstView());
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurrentTab(), 0);
  nuvtest::KeepPicture(*frame, "screen_designer_tabs");
  auto* strip = dynamic_cast<wxBookCtrlBase*>(editor->GetParent());
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetPageText(0), "Duvodi");
  EXPECT_EQ(strip->GetPageText(1), "IE preview");
  EXPECT_EQ(strip->GetPageText(2), "HTML code");

  // The code of the screen as generated: some element anchors a block.
  strip->SetSelection(2);
  EXPECT_EQ(tabs->GetCurrentTab(), 2);
  const std::string first = tabs->GetCode()->GetText();
  int anchor = -1;
  for (int i = 0; i < editor->GetTrackerCount() && anchor < 0; ++i)
    if (editor->IsTrackerVisible(i) &&
        first.find(FixedPlace(editor->GetTrackerRect(i))) != std::string::npos)
      anchor = i;
  ASSERT_GE(anchor, 0) << first.substr(0, 2000);

  // Back in the designer, the element dragged with the mouse; the code tab follows.
  strip->SetSelection(0);
  Click(*editor, Centre(*editor, anchor));
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{anchor}));
  DragMouse(*editor, Centre(*editor, anchor), Centre(*editor, anchor) + wxPoint(60, 40));
  const CRectPixels moved = editor->GetTrackerRect(anchor);
  strip->SetSelection(2);
  const std::string after = tabs->GetCode()->GetText();
  nuvtest::KeepPicture(*frame, "screen_designer_code");
  EXPECT_NE(after.find(FixedPlace(moved)), std::string::npos) << FixedPlace(moved);

  // The browser's tab shows the same screen from the local survey server.
  if (duvodi::testrun::CHtmlBrowserView::IsAvailable()) {
    strip->SetSelection(1);
    EXPECT_EQ(tabs->GetCurrentTab(), 1);
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] { return tabs->GetBrowser()->GetCurrentUrl().find("ShowPage") != std::string::npos; },
        10000));
    nuvtest::PumpUntil([] { return false; }, 1500);
    nuvtest::KeepPicture(*frame, "screen_designer_browser");
    strip->SetSelection(2);
  }

  // While the code shows, an undo is shown at once.
  PressKeys(*frame, "Ctrl+Z");
  EXPECT_EQ(tabs->GetCode()->GetText().find(FixedPlace(moved)), std::string::npos);
  PressKeys(*frame, "Ctrl+Y");
  EXPECT_NE(tabs->GetCode()->GetText().find(FixedPlace(moved)), std::string::npos);

  // The questionnaire's test (32809) runs the screen with the element where it was dragged.
  const std::int32_t question = Screen().GetAdrElement(anchor)->GetCodeQuestion();
  bool seen = false;
  wxPoint shownAt;
  CRectDouble ranAt;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        auto& run = static_cast<duvodi::CScreenWnd&>(window);
        if (run.GetScreen().EstPourCodeQuestion(question) &&
            anchor < run.GetScreen().GetNbreElement()) {
          seen = true;
          ranAt = run.GetScreen().GetAdrElement(anchor)->m_rect;
          for (const auto& [index, control] : run.Controls())
            if (control.m_element == anchor && control.m_window)
              shownAt = control.m_window->GetPosition();
        }
        run.DoAction(2);
      },
      duvodi::CScreenWnd::kTemplate);
  PickMenuItem(*frame, 32809);
  ASSERT_TRUE(seen) << "the run starts on the designer's screen";
  EXPECT_EQ(duvodi::ElementRectToPixels(ranAt).left, moved.left);
  EXPECT_EQ(duvodi::ElementRectToPixels(ranAt).top, moved.top);
  if (shownAt != wxPoint()) EXPECT_EQ(shownAt, wxPoint(moved.left, moved.top));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Started on a relative path ("Duvodi work/cafe.qex"), the working folder
// changed afterwards: the preview's pages are written in the questionnaire's
// temporary folder by absolute paths, their address is a whole file://
// address, and an outside HTML parser reads the screen's page.
TEST_F(ScreenDesignerTest, APreviewOfAQuestionnaireNamedByARelativePathHasAnAbsoluteAddress) {
  ASSERT_TRUE(platform::files::CreateFolders(folder.File("work")));
  std::filesystem::copy_file(sample, folder.File("work/cafe.qex"));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  const bool opened = app->OpenQuestionnaire("work/cafe.qex", false);
  std::filesystem::current_path(before);
  ASSERT_TRUE(opened);
  frame = app->GetMainFrame();
  PressKeys(*frame, "Ctrl+E");
  PickMenuItem(*frame, 32975);
  const CQuestionnaire& edited = *app->GetEditedQuestionnaire();
  duvodi::CScreenDoc* document = nullptr;
  for (int s = 0; s < edited.GetNbreEcran() && !document; ++s) {
    if (edited.GetEcran(s).IsDeleted()) continue;
    wxView* view = app->GetScreenView(s, true);
    ASSERT_NE(view, nullptr);
    document = dynamic_cast<duvodi::CScreenDoc*>(view->GetDocument());
  }
  ASSERT_NE(document, nullptr);
  std::string path;
  EXPECT_FALSE(document->WritePreviewPage(path)) << "the detection page first";
  ASSERT_TRUE(document->WritePreviewPage(path));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/') << path;
  EXPECT_EQ(path.rfind(platform::files::AbsolutePath(folder.File("work/")), 0), 0u) << path;
  EXPECT_TRUE(platform::files::FileExists(path)) << path;
  EXPECT_EQ(platform::files::FileUrl(path).rfind("file:///", 0), 0u);
  // Python's HTML parser reads the page whole: its form closed, every tag
  // it opened of table and form closed again.
  const std::string script = folder.File("parse.py");
  std::ofstream(script) << "import sys, html.parser\n"
                           "class P(html.parser.HTMLParser):\n"
                           "    def __init__(s):\n"
                           "        super().__init__(); s.open = {}; s.forms = 0\n"
                           "    def handle_starttag(s, t, a):\n"
                           "        s.open[t] = s.open.get(t, 0) + 1; s.forms += t == 'form'\n"
                           "    def handle_endtag(s, t):\n"
                           "        s.open[t] = s.open.get(t, 0) - 1\n"
                           "p = P(); p.feed(open(sys.argv[1], encoding='utf-8', errors='replace').read()); p.close()\n"
                           "bad = [t for t in ('form', 'table') if p.open.get(t, 0) != 0]\n"
                           "sys.exit(0 if p.forms == 1 and not bad else 1)\n";
  EXPECT_EQ(std::system(("python3 '" + script + "' '" + path + "'").c_str()), 0) << path;
}

TEST_F(ScreenDesignerTest, TwoScreensPreviewedTogetherWriteTwoPageFiles) {
  PressKeys(*frame, "Ctrl+E");
  PickMenuItem(*frame, 32975);
  const CQuestionnaire& edited = *app->GetEditedQuestionnaire();
  std::vector<duvodi::CScreenDoc*> documents;
  for (int s = 0; s < edited.GetNbreEcran() && documents.size() < 2; ++s) {
    if (edited.GetEcran(s).IsDeleted()) continue;
    wxView* view = app->GetScreenView(s, true);
    ASSERT_NE(view, nullptr);
    documents.push_back(dynamic_cast<duvodi::CScreenDoc*>(view->GetDocument()));
  }
  ASSERT_EQ(documents.size(), 2u);
  auto contents = [](const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(platform::files::ReadFile(path, bytes)) << path;
    return bytes;
  };
  auto withoutNumber = [](const std::string& page) {
    return std::regex_replace(page, std::regex("name=\"Intvw\" value=\"[0-9]+\""), "");
  };
  // The detection script's folder is a setting, written as attribute text.
  documents[1]->m_preview.m_detectionFolder = [] { return std::string("/a\"b&c/"); };
  std::vector<std::string> paths;
  for (duvodi::CScreenDoc* document : documents) {
    // The first preview of a document is the detection page, written once.
    std::string path;
    EXPECT_FALSE(document->WritePreviewPage(path));
    EXPECT_NE(contents(path).find("detection.js"), std::string::npos);
    EXPECT_EQ(document->GetPreviewIdentity(), "ie");
    if (document == documents[1])
      EXPECT_NE(contents(path).find("src=\"/a&quot;b&amp;c/detection.js\""), std::string::npos);
    ASSERT_TRUE(document->WritePreviewPage(path));
    paths.push_back(path);
  }
  // Within the same second, each screen keeps its own file and its own page.
  EXPECT_NE(paths[0], paths[1]);
  for (std::size_t k = 0; k < 2; ++k) {
    const std::string page = contents(paths[k]);
    EXPECT_NE(page.find("</form>"), std::string::npos) << k;
    EXPECT_EQ(withoutNumber(page), withoutNumber(app->RenderScreenPage(*documents[k]))) << k;
  }
  EXPECT_NE(withoutNumber(contents(paths[0])), withoutNumber(contents(paths[1])));
  // A later preview of the same screen replaces its file by a new one.
  std::string again;
  ASSERT_TRUE(documents[0]->WritePreviewPage(again));
  EXPECT_NE(again, paths[0]);
  EXPECT_FALSE(platform::files::FileExists(paths[0]));
  EXPECT_TRUE(platform::files::FileExists(paths[1]));
  paths[0] = again;
  for (const std::string& path : paths)
    EXPECT_NE(std::find(app->GetTempFiles().begin(), app->GetTempFiles().end(), path),
              app->GetTempFiles().end());
  // Closing a screen's window refreshes the property bar shortly after.
  frame->KillTimer(duvodi::CMainFrame::kTimerProperties);
  app->CloseScreenView(documents[0]->GetScreenIndex());
  EXPECT_TRUE(frame->IsTimerRunning(duvodi::CMainFrame::kTimerProperties));
}

TEST_F(ScreenDesignerTest, NoAnswerButtonsAndFiltersAreInsertedFromTheContextMenu) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  // The first response of the screen's closed question, and a second one shown as a list.
  int response = -1, list = -1;
  for (int i = 0; i < Screen().GetNbreElement(); ++i)
    if (Screen().GetAdrElement(i)->GetType() == kElemSingle) (response < 0 ? response : list) = i;
  ASSERT_GE(list, 0);
  Screen().GetAdrElement(list)->m_type = kElemResponseList;
  editor->RebuildView();
  const std::int32_t id = Screen().GetAdrElement(response)->GetCodeQuestion();
  CQuestion* question = nullptr;
  ASSERT_TRUE(app->GetEditedQuestionnaire()->FindQuestionById(id, question));
  question->m_allowDK = false;

  // Chosen with the pointer from the popup a right click on the selected
  // element opens.
  auto at = [&] { return Centre(*editor, editor->GetSelection().front()); };
  auto choose = [&](unsigned command) {
    ASSERT_FALSE(editor->GetSelection().empty());
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(*editor, at(), ui::WxId(command))) << command;
    nuvtest::PumpRounds();
  };

  const CRectDouble source = Screen().GetAdrElement(response)->m_rect;
  const CRectDouble below = Screen().GetAdrElement(list)->m_rect;
  struct Case {
    unsigned command;
    int selected;
    bool allowNoAnswer;
    const char* refusal;  // the message, nothing inserted; else the inserted kind
    std::int16_t kind;
    std::int16_t level;
  } cases[] = {
      {33055, response, false, "autoriser les non", 0, 0},
      {33055, response, true, nullptr, kElemSingle, -1},
      {33055, response, true, "Non-R\xC3\xA9ponse\" pour cette question", 0, 0},
      {33070, list, true, nullptr, kElemResponseFilter, -1},
      {33070, list, true, "contr\xC3\xB4le filtre pour cette question", 0, 0},
      {33074, list, true, nullptr, kElemHierarchicalList, 0},
      {33074, list, true, nullptr, kElemHierarchicalList, 1},
      {33071, list, true, nullptr, kElemHierarchicalCombo, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.kind << " " << c.level);
    question->m_allowDK = c.allowNoAnswer;
    editor->SetSelection({c.selected});
    const int count = Screen().GetNbreElement();
    const std::string before = LiveBytes(Screen());
    if (c.refusal) {
      nuvtest::Prompter().AnswerMessage(IDOK, c.refusal);
      choose(c.command);
      EXPECT_EQ(Screen().GetNbreElement(), count);
      EXPECT_TRUE(LiveBytes(Screen()) == before);
      continue;
    }
    choose(c.command);
    ASSERT_EQ(Screen().GetNbreElement(), count + 1);
    const CElement& added = *Screen().GetAdrElement(count);
    EXPECT_EQ(added.GetType(), c.kind);
    EXPECT_EQ(added.GetCodeQuestion(), id);
    EXPECT_EQ(editor->GetSelection(), (std::vector<int>{count}));
    if (c.command == 33055) {
      EXPECT_EQ(added.GetCodeModalite(), -1);
      EXPECT_EQ(added.GetLibelle(), "Non-R\xC3\xA9ponse");
      EXPECT_EQ(added.m_rect,
                CRectDouble(source.m_x + source.m_width + 300, source.m_y, 1500, source.m_height));
    } else {
      EXPECT_DOUBLE_EQ(added.m_rect.m_x, below.m_x);
      EXPECT_DOUBLE_EQ(added.m_rect.m_y, below.m_y + below.m_height + 30);
      if (c.kind != kElemResponseFilter) EXPECT_EQ(added.m_level, c.level);
    }
    ExpectOneUndoStep(before, "insertion", true);
  }
  // Deleted filters do not count: with the first list filter undone, its level is free again.
  editor->SetSelection({list});
  PressKeys(*frame, "Ctrl+Z");  // the combo
  PressKeys(*frame, "Ctrl+Z");  // the second list filter
  PressKeys(*frame, "Ctrl+Z");  // the first list filter
  editor->SetSelection({list});
  const int count = Screen().GetNbreElement();
  choose(33074);
  ASSERT_EQ(Screen().GetNbreElement(), count + 1);
  EXPECT_EQ(Screen().GetAdrElement(count)->m_level, 0);
  // A response filter undone no longer stands in the way of a new one.
  PressKeys(*frame, "Ctrl+Z");
  PressKeys(*frame, "Ctrl+Z");
  editor->SetSelection({list});
  choose(33070);
  EXPECT_EQ(Screen().GetAdrElement(Screen().GetNbreElement() - 1)->GetType(), kElemResponseFilter);
  // Greyed without exactly one list selected.
  editor->SetSelection({response});
  for (unsigned command : {33070u, 33074u}) {
    const nuvtest::SShownItem shown = nuvtest::CMenuUser().ShowPopupId(*editor, at(), ui::WxId(command));
    EXPECT_FALSE(shown.path.empty()) << command;
    EXPECT_FALSE(shown.enabled) << command;
  }
}

TEST_F(ScreenDesignerTest, ElementChangesApplyAsOneStepOrNotAtAll) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  CElement first(*Screen().GetAdrElement(0)), second(*Screen().GetAdrElement(1));
  first.m_rect.Translate(300, 150);
  second.SetLibelle("Nouveau texte");
  const int count = Screen().GetNbreElement();
  const int steps = app->GetDocument().UndoList().GetSize();
  const std::string before = ScreenBytes(Screen());
  // A bad position or a missing value anywhere leaves every element as it was.
  struct Refused {
    std::vector<const CElement*> values;
    std::vector<int> positions;
  } refused[] = {{{&first, &second}, {0, count}}, {{&first}, {0, 1}}, {{&first, nullptr}, {0, 1}}};
  for (const Refused& r : refused) {
    EXPECT_FALSE(editor->ApplyElementChanges(r.values, r.positions));
    EXPECT_TRUE(ScreenBytes(Screen()) == before);
    EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps);
  }
  ASSERT_TRUE(editor->ApplyElementChanges({&first, &second}, {0, 1}));
  EXPECT_EQ(Screen().GetAdrElement(0)->m_rect, first.m_rect);
  EXPECT_EQ(Screen().GetAdrElement(1)->GetLibelle(), "Nouveau texte");
  EXPECT_EQ(editor->GetTrackerRect(0), duvodi::ElementRectToPixels(first.m_rect));
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps + 1);
  ExpectOneUndoStep(before, "element changes");
}

TEST_F(ScreenDesignerTest, TheToolbarsScreenTestShowsTheScreenAsEdited) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  Click(*editor, Centre(*editor, 0));
  DragMouse(*editor, Centre(*editor, 0), Centre(*editor, 0) + wxPoint(50, 30));
  const CRectDouble moved = Screen().GetAdrElement(0)->m_rect;
  int elements = -1;
  CRectDouble shown;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        auto& test = static_cast<duvodi::CScreenWnd&>(window);
        elements = test.GetScreen().GetNbreElement();
        shown = test.GetScreen().GetAdrElement(0)->m_rect;
        test.DoAction(2);
      },
      duvodi::CScreenWnd::kTemplate);
  // The standard bar's button, clicked with the pointer.
  EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*frame->GetStandardBar(), ui::WxId(32804)));
  EXPECT_EQ(elements, Screen().GetNbreElement());
  EXPECT_EQ(shown.m_x, moved.m_x);
  EXPECT_EQ(shown.m_y, moved.m_y);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(ScreenDesignerTest, ScreenPropertiesApplyAsOneStep) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  CEcran properties(Screen());
  properties.m_backColour = 0x3366CC;
  const int elements = Screen().GetNbreElement();
  const std::string before = ScreenBytes(Screen());
  editor->ApplyScreenProperties(properties);
  EXPECT_EQ(Screen().m_backColour, 0x3366CCu);
  EXPECT_EQ(Screen().GetNbreElement(), elements);
  ExpectOneUndoStep(before, "screen properties");
}

TEST_F(ScreenDesignerTest, SeededRandomCommandsUndoToTheStartAndRedoToTheEnd) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  // A list among the responses, so that the filters have their source.
  for (int i = 0; i < Screen().GetNbreElement(); ++i)
    if (Screen().GetAdrElement(i)->GetType() == kElemSingle) {
      Screen().GetAdrElement(i)->m_type = kElemResponseList;
      break;
    }
  editor->RebuildView();
  CQuestion* question = nullptr;
  ASSERT_TRUE(app->GetEditedQuestionnaire()->FindQuestionById(
      Screen().GetAdrElement(Screen().GetNbreElement() - 1)->GetCodeQuestion(), question));
  question->m_allowDK = true;
  // Added elements stay in the screen, deleted, once undone: the live ones are compared.
  const std::string start = LiveBytes(Screen());
  using V = duvodi::CScreenView;
  const unsigned commands[] = {V::kAlignLeft,
                               V::kSameWidth,
                               V::kSpaceDown,
                               V::kTighten,
                               V::kInsertLabel,
                               V::kInsertQuestionLabel,
                               V::kInsertActionButton,
                               V::kInsertNoAnswer,
                               V::kInsertResponseFilter,
                               V::kInsertHierarchicalList,
                               V::kBold,
                               V::kItalic,
                               V::kDelete,
                               V::kAutoTextColour,
                               V::kSelectAll};
  std::mt19937 random(1077);
  int steps = 0;
  // Within the list's reach: it keeps the newest records only.
  const int generated = app->GetDocument().UndoList().GetPosition();  // "Générer tout"
  for (int round = 0; round < 60 && steps < duvodi::CUndoList::kMaxRecords - generated; ++round) {
    std::vector<int> live;
    for (int i = 0; i < editor->GetTrackerCount(); ++i)
      if (editor->IsTrackerVisible(i)) live.push_back(i);
    if (live.empty()) break;
    std::vector<int> selection;
    for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k) {
      const int pick = live[random() % live.size()];
      if (std::find(selection.begin(), selection.end(), pick) == selection.end())
        selection.push_back(pick);
    }
    editor->SetSelection(selection);
    const unsigned command = commands[random() % std::size(commands)];
    const int undoBefore = app->GetDocument().UndoList().GetPosition();
    // Questions and refusals are answered as they come.
    const std::size_t pending = nuvtest::Prompter().Pending();
    nuvtest::Prompter().AnswerMessage(IDYES);
    editor->Do(command);
    if (nuvtest::Prompter().Pending() > pending) nuvtest::Prompter().Reset();
    const int made = app->GetDocument().UndoList().GetPosition() - undoBefore;
    steps += made;
  }
  ASSERT_GT(steps, 0);
  const std::string end = LiveBytes(Screen());
  while (app->GetDocument().UndoList().GetPosition() > generated) PressKeys(*frame, "Ctrl+Z");
  EXPECT_TRUE(LiveBytes(Screen()) == start);
  while (app->GetDocument().UndoList().CanRedo()) PressKeys(*frame, "Ctrl+Y");
  EXPECT_TRUE(LiveBytes(Screen()) == end);
}

// An entry field of a generated screen of the sample: a click selects it,
// F4 opens its sheet, "Edition" takes the typed columns and lines, OK is
// one undo step, and the sheet's changes survive saving and opening again.
TEST_F(ScreenDesignerTest, F4OnAnEntryFieldEditsItsSizeAsOneUndoStep) {
  auto entryField = [](const CEcran& screen) {
    for (int i = 0; i < screen.GetNbreElement(); ++i) {
      const CElement& e = *screen.GetAdrElement(i);
      if (!e.EstSupprime() && (e.GetType() == kElemNumeric || e.GetType() == kElemOpen)) return i;
    }
    return -1;
  };
  duvodi::CScreenView* editor = OpenAScreen([&](const CEcran& s) { return entryField(s) >= 0; });
  ASSERT_NE(editor, nullptr);
  const int field = entryField(Screen());
  ASSERT_GE(field, 0);
  ASSERT_TRUE(duvodi::IsElementPageRegistered(duvodi::EElementPage::General));
  Click(*editor, Centre(*editor, field));
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{field}));
  const std::string before = ScreenBytes(Screen());
  const std::int16_t columns = Screen().GetAdrElement(field)->m_columns == 33 ? 34 : 33;
  std::vector<std::string> tabs;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    duvodi::CEditPropertyPage* page = nullptr;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      tabs.push_back(sheet.GetPage(i)->GetCaption());
      if (auto* p = dynamic_cast<duvodi::CEditPropertyPage*>(sheet.GetPage(i))) page = p;
    }
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sheet.SetActivePage(page));
    nuvtest::PumpRounds();
    using P = duvodi::CEditPropertyPage;
    for (const auto& [id, text] : {std::pair{P::IDC_COLUMNS, std::to_string(columns)}, std::pair{P::IDC_LINES, std::string("4")}}) {
      auto* edit = page->Item<wxTextCtrl>(id);
      ASSERT_NE(edit, nullptr);
      ASSERT_TRUE(user.Click(*edit));
      edit->SelectAll();
      user.Type(text);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return edit->GetValue().utf8_string() == text; }));
    }
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "duvodi-element-sheet-entry-field");
    ASSERT_TRUE(user.Click(IDOK));
  });
  PressKeys(*frame, "F4");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(tabs.empty());
  EXPECT_EQ(tabs.front(), "G\xC3\xA9n\xC3\xA9ral");
  EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Edition"), tabs.end());
  EXPECT_EQ(std::find(tabs.begin(), tabs.end(), "Listes"), tabs.end());
  EXPECT_EQ(Screen().GetAdrElement(field)->m_columns, columns);
  EXPECT_EQ(Screen().GetAdrElement(field)->m_lines, 4);
  ExpectOneUndoStep(before, "entry-field page");

  const std::string edited = ScreenBytes(Screen());
  const int index = screenIndex;
  duvodi::testing::AnswerRevision("entry field resized");
  PickMenuItem(*frame, ui::ID_FILE_SAVE);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  PressKeys(*frame, "Ctrl+E");
  const CQuestionnaire& reopened = *app->GetEditedQuestionnaire();
  ASSERT_LT(index, reopened.GetNbreEcran());
  EXPECT_TRUE(ScreenBytes(reopened.GetEcran(index)) == edited);
  EXPECT_EQ(reopened.GetEcran(index).GetAdrElement(field)->m_columns, columns);
}

namespace screen_designer {

// The first two visible response elements, selected with a click and a Ctrl+click.
std::vector<int> ClickTwoResponses(duvodi::CScreenView& editor, const CEcran& screen) {
  std::vector<int> responses;
  for (int i = 0; i < screen.GetNbreElement() && responses.size() < 2; ++i) {
    const CElement& e = *screen.GetAdrElement(i);
    if (!e.EstSupprime() && (e.GetType() == kElemSingle || e.GetType() == kElemMultiple) && editor.IsTrackerVisible(i))
      responses.push_back(i);
  }
  if (responses.size() < 2) return {};
  Click(editor, Centre(editor, responses[0]));
  Click(editor, Centre(editor, responses[1]), true);
  return responses;
}

// The element sheet's "Multimédia" page, made the active one.
duvodi::CMultimediaPropertyPage* ShowMediaPage(ui::CPropertySheet& sheet) {
  duvodi::CMultimediaPropertyPage* media = nullptr;
  for (int i = 0; i < sheet.GetPageCount() && !media; ++i)
    media = dynamic_cast<duvodi::CMultimediaPropertyPage*>(sheet.GetPage(i));
  if (!media) return nullptr;
  sheet.SetActivePage(media);
  nuvtest::PumpRounds();
  return media;
}

// Chooses the resource list's entry `text` from the opened list.
bool ChooseResource(duvodi::CMultimediaPropertyPage& media, const std::string& text) {
  auto* list = media.Item<wxBitmapComboBox>(duvodi::CMultimediaPropertyPage::IDC_RESOURCE);
  const int entry = list ? list->FindString(wxString::FromUTF8(text)) : wxNOT_FOUND;
  return entry != wxNOT_FOUND && nuvtest::ChooseFromList(*list, entry);
}

}  // namespace screen_designer

// Two response elements selected with clicks, F4, their picture and its
// justification on "Multimédia", Apply and OK: one undo step, kept by saving.
// The picture's file does not decode: the designer still draws the screen.
TEST_F(ScreenDesignerTest, TheMediaPageGivesTwoElementsAPictureAsOneUndoStep) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  const std::string picture = folder.File("logo.png");
  ASSERT_TRUE(platform::files::WriteFileAtomic(picture, "not a png at all"));
  nuvtest::Prompter().AnswerFile({picture});
  PickMenuItem(*frame, 32812);  // Ressources › Image
  CQuestionnaire& q = *app->GetEditedQuestionnaire();
  ASSERT_GT(q.GetResourceCount(), 0);
  const int resource = q.GetResourceCount() - 1;
  ASSERT_EQ(q.GetResource(resource).GetName(), "logo.png");
  const std::vector<int> responses = ClickTwoResponses(*editor, Screen());
  ASSERT_EQ(responses.size(), 2u);
  ASSERT_EQ(editor->GetSelection().size(), 2u);
  const std::string before = ScreenBytes(Screen());
  const int steps = app->GetDocument().UndoList().GetSize();
  bool shown = false;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    duvodi::CMultimediaPropertyPage* media = ShowMediaPage(sheet);
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(ChooseResource(*media, "logo.png"));
    ASSERT_EQ(media->Shown(), duvodi::CMultimediaPropertyPage::ESubPage::Picture);
    auto* justification = media->Picture()->Item<wxChoice>(duvodi::CBitmapPropertyPage::IDC_JUSTIFICATION);
    ASSERT_NE(justification, nullptr);
    ASSERT_TRUE(nuvtest::ChooseFromList(*justification, justification->FindString("Droite")));
    nuvtest::PumpRounds();
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "element_sheet_media");
    ASSERT_TRUE(user.Click(ui::ID_APPLY_NOW));
    nuvtest::PumpRounds();
    ASSERT_TRUE(user.Click(IDOK));
    shown = true;
  });
  PressKeys(*frame, "F4");
  EXPECT_TRUE(shown);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps + 1) << "Apply then OK is one step";
  for (int i : responses) {
    EXPECT_EQ(Screen().GetAdrElement(i)->m_resource, resource);
    EXPECT_EQ(Screen().GetAdrElement(i)->m_justification, 2);
  }
  ExpectOneUndoStep(before, "media page");
  // The undecodable picture is drawn as best it can be, and at once.
  editor->Refresh();
  editor->Update();
  nuvtest::PumpRounds();
  nuvtest::KeepPicture(*frame, "designer_damaged_picture");

  const std::string edited = ScreenBytes(Screen());
  duvodi::testing::AnswerRevision("pictures");
  PickMenuItem(*frame, ui::ID_FILE_SAVE);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  const CQuestionnaire& reopened = *app->GetEditedQuestionnaire();
  EXPECT_TRUE(ScreenBytes(reopened.GetEcran(screenIndex)) == edited);
  ASSERT_GT(reopened.GetResourceCount(), resource);
  EXPECT_EQ(reopened.GetResource(resource).GetName(), "logo.png");
  EXPECT_EQ(reopened.GetResource(resource).GetType(), CMediaResource::kPicture);
}

// An installed extension control chosen on "Multimédia" joins the
// questionnaire's resources once OK is pressed; the elements take its index.
TEST_F(ScreenDesignerTest, AnInstalledControlChosenOnTheMediaPageJoinsTheQuestionnaire) {
  auto control = std::make_unique<CKvcControl>();
  ASSERT_TRUE(control->ReadDescription(
      "<KvxPackage Kind=\"control\" Name=\"Etoiles\" Version=\"1\" Single=\"1\" Multiple=\"1\"/>"));
  control->m_fileName = "etoiles.kvc";
  app->AddKvcControl(std::move(control));
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  const std::vector<int> responses = ClickTwoResponses(*editor, Screen());
  ASSERT_EQ(responses.size(), 2u);
  CQuestionnaire& q = *app->GetEditedQuestionnaire();
  const int resources = q.GetResourceCount();
  const int steps = app->GetDocument().UndoList().GetSize();
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    duvodi::CMultimediaPropertyPage* media = ShowMediaPage(dynamic_cast<ui::CPropertySheet&>(user.Dialog()));
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(ChooseResource(*media, "Etoiles"));
    EXPECT_EQ(q.GetResourceCount(), resources) << "nothing added before OK";
    ASSERT_TRUE(user.Click(IDOK));
  });
  PressKeys(*frame, "F4");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(q.GetResourceCount(), resources + 1);
  EXPECT_EQ(q.GetResource(resources).GetType(), CMediaResource::kKvc);
  EXPECT_EQ(q.GetResource(resources).GetName(), "Etoiles");
  for (int i : responses) EXPECT_EQ(Screen().GetAdrElement(i)->m_resource, resources);
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps + 1);
}

// The element sheet as the designer meets it: two response elements picked
// with the mouse, F4, a font on "Général" and code after the elements on
// "HTML", Apply then OK as one undo step, saved and opened again.
TEST_F(ScreenDesignerTest, TheElementSheetEditsTwoResponsesAsOneStepThatSavingKeeps) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  // A picture of the questionnaire for "Multimédia".
  const std::string picture = folder.File("carte.png");
  ASSERT_TRUE(wxImage(24, 16).SaveFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_PNG));
  nuvtest::Prompter().AnswerFile({picture});
  PickMenuItem(*frame, 32812);  // Ressources › Image
  const int resource = app->GetEditedQuestionnaire()->GetResourceCount() - 1;
  ASSERT_GE(resource, 0);
  std::vector<int> responses;
  for (int i = 0; i < editor->GetTrackerCount() && responses.size() < 2; ++i) {
    const CElement& e = *Screen().GetAdrElement(i);
    if (!e.EstSupprime() && editor->IsTrackerVisible(i) && (e.GetType() == kElemSingle || e.GetType() == kElemMultiple))
      responses.push_back(i);
  }
  ASSERT_EQ(responses.size(), 2u) << "the sample's screen shows two responses";
  Click(*editor, Centre(*editor, responses[0]));
  Click(*editor, Centre(*editor, responses[1]), true);
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{responses[1], responses[0]}));
  const std::string before = ScreenBytes(Screen());
  const int steps = app->GetDocument().UndoList().GetSize();
  std::vector<std::string> pages;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(window);
    sheet.SetActivePage(0);
    nuvtest::PumpRounds();
    for (int i = 0; i < sheet.GetPageCount(); ++i) pages.push_back(sheet.GetPage(i)->GetTemplate().caption);
    // "Général": the font dialog, 14 points bold.
    nuvtest::Prompter().AnswerDialog([](ui::CModalWindow& chooser) {
      auto& font = dynamic_cast<ui::CFontDialog&>(chooser);
      ui::FontChoice chosen = font.Choice();
      chosen.faceName = "DejaVu Serif";
      chosen.pointTenths = 140;
      chosen.weight = 700;
      font.Choose(chosen);
    });
    ASSERT_TRUE(user.Click(duvodi::CElementPage::IDC_FONT));
    nuvtest::PumpRounds();
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "duvodi-element-sheet");
    // "HTML": the code after the elements.
    sheet.SetActivePage(1);
    nuvtest::PumpRounds();
    auto* after = sheet.GetPage(1)->Item<wxTextCtrl>(duvodi::CHTMLPropertyPage::IDC_AFTER);
    ASSERT_NE(after, nullptr);
    ASSERT_TRUE(user.Click(*after));
    after->SelectAll();
    user.Type("<hr>");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return after->GetValue() == "<hr>"; }));
    // "Multimédia": the picture, shown on the right.
    duvodi::CMultimediaPropertyPage* media = ShowMediaPage(sheet);
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(ChooseResource(*media, "carte.png"));
    ASSERT_EQ(media->Shown(), duvodi::CMultimediaPropertyPage::ESubPage::Picture);
    auto* justification = media->Picture()->Item<wxChoice>(duvodi::CBitmapPropertyPage::IDC_JUSTIFICATION);
    ASSERT_NE(justification, nullptr);
    ASSERT_TRUE(nuvtest::ChooseFromList(*justification, justification->FindString("Droite")));
    nuvtest::PumpRounds();
    ASSERT_TRUE(user.Click(ui::ID_APPLY_NOW));
    nuvtest::PumpRounds();
    EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps + 1) << "Apply";
    ASSERT_TRUE(user.Click(IDOK));
  });
  PressKeys(*frame, "F4");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[0], "G\xC3\xA9n\xC3\xA9ral");
  EXPECT_EQ(pages[1], "HTML");
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps + 1) << "Apply then OK is one step";
  auto expectEdited = [&](const CEcran& screen) {
    for (int i : responses) {
      const CElement& e = *screen.GetAdrElement(i);
      EXPECT_EQ(e.m_police.GetFaceName(), "DejaVu Serif") << i;
      EXPECT_DOUBLE_EQ(e.m_police.GetSize(), 14) << i;
      EXPECT_TRUE(e.m_police.IsBold()) << i;
      EXPECT_EQ(e.m_htmlAfter, "<hr>") << i;
      EXPECT_EQ(e.m_resource, resource) << i;
      EXPECT_EQ(e.m_justification, 2) << i;
    }
  };
  expectEdited(Screen());
  ExpectOneUndoStep(before, "element sheet");
  expectEdited(Screen());

  const std::string edited = ScreenBytes(Screen());
  const int index = screenIndex;
  duvodi::testing::AnswerRevision("element sheet");
  PickMenuItem(*frame, ui::ID_FILE_SAVE);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  PressKeys(*frame, "Ctrl+E");
  const CEcran& reopened = app->GetEditedQuestionnaire()->GetEcran(index);
  EXPECT_TRUE(ScreenBytes(reopened) == edited);
  expectEdited(reopened);
}

namespace screen_designer {

// An installed control with a shown text, a shown list and a hidden property.
int InstallGauge(duvodi::CDesignApp& app, const std::string& flags = "Single=\"1\" Multiple=\"1\"",
                 const std::string& name = "Jauge") {
  auto control = std::make_unique<CKvcControl>();
  EXPECT_TRUE(control->ReadDescription(
      "<KvxPackage Kind=\"control\" Name=\"" + name + "\" Version=\"1\" " + flags +
      "><Category Name=\"look\" Caption=\"Apparence\"/>"
      "<Property Name=\"Titre\" Caption=\"Titre\" Type=\"0\" Default=\"Bonjour\" Category=\"0\"/>"
      "<Property Name=\"Mode\" Caption=\"Mode\" Type=\"1\" Default=\"slow\" Category=\"0\">"
      "<Option Name=\"Lent\" Value=\"slow\"/><Option Name=\"Rapide\" Value=\"fast\"/></Property>"
      "<Property Name=\"Secret\" Caption=\"Secret\" Type=\"0\" Default=\"x\" Category=\"0\" Visible=\"0\"/>"
      "</KvxPackage>"));
  control->m_fileName = name + ".kvc";
  return app.AddKvcControl(std::move(control));
}

std::map<std::string, std::string> KvcValues(const CElement& element) {
  std::map<std::string, std::string> values;
  EXPECT_TRUE(CKvcControl::PropertiesToMap(element.m_mmInControl, values)) << element.m_mmInControl;
  return values;
}

// A row of the extension-control grid given a new text as a user does:
// a click on its caption, Enter, the text typed, Enter.
void TypeIntoGridRow(nuvtest::CDialogUser& user, duvodi::CKvcPropertyPage& page, const std::string& caption,
                     const std::string& text) {
  duvodi::CPropertyListCtrl& grid = *page.GetGrid();
  int row = -1;
  for (int i = 0; i < grid.GetRowCount(); ++i)
    if (grid.GetPropertyItem(i)->GetCaption() == caption) row = i;
  ASSERT_GE(row, 0) << caption;
  const wxRect r = grid.GetRowRect(row);
  wxUIActionSimulator mouse;
  mouse.MouseMove(grid.ClientToScreen(wxPoint(r.x + 40, r.y + r.height / 2)));
  nuvtest::PumpRounds(5);
  mouse.MouseClick();
  nuvtest::PumpRounds(10);
  user.Key(WXK_RETURN);
  auto* editor = dynamic_cast<duvodi::CInPlaceEditPropItemString*>(grid.GetEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == editor->GetEdit(); }));
  editor->GetEdit()->SelectAll();
  user.Type(text);
  user.Key(WXK_RETURN);
  nuvtest::PumpRounds(5);
}

}  // namespace screen_designer

// Two responses showing an extension control, each with its own values,
// a hidden one and one the package does not describe: F4, one row typed in
// the control's grid on "Multimédia", OK. One undo step; only that property
// changed, in each element.
TEST_F(ScreenDesignerTest, F4OnElementsShowingAControlEditsOnePropertyInItsGrid) {
  const int installed = InstallGauge(*app.operator->());
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  const int resource = app->AddKvcControlResource(installed);
  ASSERT_GE(resource, 0);
  std::vector<int> responses;
  for (int i = 0; i < Screen().GetNbreElement() && responses.size() < 2; ++i) {
    const CElement& e = *Screen().GetAdrElement(i);
    if (!e.EstSupprime() && (e.GetType() == kElemSingle || e.GetType() == kElemMultiple) && editor->IsTrackerVisible(i))
      responses.push_back(i);
  }
  ASSERT_EQ(responses.size(), 2u);
  // As a loaded file holds them.
  using Values = std::map<std::string, std::string>;
  const Values own[2] = {{{"Titre", "Salut"}, {"Secret", "s0"}, {"Ailleurs", "f0"}}, {{"Mode", "fast"}, {"Secret", "s1"}}};
  for (int k = 0; k < 2; ++k) {
    CElement& e = *Screen().GetAdrElement(responses[k]);
    e.SetResource(resource);
    e.SetMMInControl(CKvcControl::PropertiesToString(own[k]));
  }
  Click(*editor, Centre(*editor, responses[0]));
  Click(*editor, Centre(*editor, responses[1]), true);
  ASSERT_EQ(editor->GetSelection().size(), 2u);
  const std::string before = ScreenBytes(Screen());
  const int steps = app->GetDocument().UndoList().GetSize();
  bool edited = false;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    duvodi::CMultimediaPropertyPage* media = ShowMediaPage(sheet);
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->Shown(), duvodi::CMultimediaPropertyPage::ESubPage::Control);
    auto* grid = dynamic_cast<duvodi::CKvcPropertyPage*>(media->ControlPage());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->GetSafeHwnd()->IsShownOnScreen());
    TypeIntoGridRow(user, *grid, "Titre", "Hey");
    EXPECT_TRUE(media->IsModified()) << "an edit in the grid enables Apply";
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "duvodi-element-media-control");
    ASSERT_TRUE(user.Click(IDOK));
    edited = true;
  });
  PressKeys(*frame, "F4");
  EXPECT_TRUE(edited);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps + 1);
  EXPECT_EQ(KvcValues(*Screen().GetAdrElement(responses[0])),
            (Values{{"Titre", "Hey"}, {"Secret", "s0"}, {"Ailleurs", "f0"}}));
  EXPECT_EQ(KvcValues(*Screen().GetAdrElement(responses[1])),
            (Values{{"Titre", "Hey"}, {"Mode", "fast"}, {"Secret", "s1"}}));
  for (int i : responses) EXPECT_EQ(Screen().GetAdrElement(i)->m_resource, resource);
  ExpectOneUndoStep(before, "extension-control grid");
}

// An installed control that shows multiple questions only as a response
// block, dropped onto an exclusive response of a multiple question: the
// question becomes one response block (one step), and the element sheet
// opens on "Multimédia" over the block with the control chosen; OK is a
// second step. A control that takes no block is refused and changes nothing.
TEST_F(ScreenDesignerTest, AControlDroppedOnAResponseItCannotShowMakesAResponseBlock) {
  const int blockOnly = InstallGauge(*app.operator->(), "Multiple=\"1\" AcceptsResponseBlocks=\"1\"", "Bloc");
  const int noBlock = InstallGauge(*app.operator->(), "Multiple=\"1\"", "Rien");
  // The sample's closed question made multiple: its responses stay single
  // ones, exclusive responses as a file may hold them.
  auto closedResponse = [&](const CEcran& screen) {
    const CQuestionnaire* q = app->GetEditedQuestionnaire();
    for (int i = 0; i < screen.GetNbreElement(); ++i) {
      const CElement& e = *screen.GetAdrElement(i);
      const CQuestion* question = nullptr;
      if (!e.EstSupprime() && e.GetType() == kElemSingle && q->FindQuestionById(e.GetCodeQuestion(), question) &&
          question)
        return i;
    }
    return -1;
  };
  duvodi::CScreenView* editor = OpenAScreen([&](const CEcran& s) { return closedResponse(s) >= 0; });
  ASSERT_NE(editor, nullptr);
  const int target = closedResponse(Screen());
  ASSERT_GE(target, 0);
  const std::int32_t question = Screen().GetAdrElement(target)->GetCodeQuestion();
  for (CQuestionnaire* q : {app->GetEditedQuestionnaire(), app->GetMainQuestionnaire()}) {
    int index = -1;
    ASSERT_TRUE(q->FindQuestionById(question, index));
    q->GetAdrQuestion(index)->m_multiple = true;
  }
  const std::string before = LiveBytes(Screen());
  const int steps = app->GetDocument().UndoList().GetSize();
  const int resources = app->GetEditedQuestionnaire()->GetResourceCount();

  nuvtest::Prompter().AnswerMessage(IDOK, "ne peut \xC3\xAAtre utilis\xC3\xA9 avec cet \xC3\xA9l\xC3\xA9ment");
  editor->DropKvcControl(noBlock, Centre(*editor, target));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(LiveBytes(Screen()) == before);
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps);
  EXPECT_EQ(app->GetEditedQuestionnaire()->GetResourceCount(), resources) << "a refused control does not join";

  const int elements = Screen().GetNbreElement();
  bool shown = false;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    EXPECT_EQ(sheet.GetPageCount(), 1 + duvodi::IsElementPageRegistered(duvodi::EElementPage::General) +
                                        duvodi::IsElementPageRegistered(duvodi::EElementPage::Html));
    auto* media = dynamic_cast<duvodi::CMultimediaPropertyPage*>(sheet.GetActivePage());
    ASSERT_NE(media, nullptr) << "the sheet opens on the media page";
    EXPECT_EQ(media->Edits().First().GetType(), kElemResponseBlock);
    EXPECT_EQ(media->Shown(), duvodi::CMultimediaPropertyPage::ESubPage::Control);
    EXPECT_NE(dynamic_cast<duvodi::CKvcPropertyPage*>(media->ControlPage()), nullptr);
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "duvodi-element-sheet-after-drop");
    ASSERT_TRUE(user.Click(IDOK));
    shown = true;
  });
  editor->DropKvcControl(blockOnly, Centre(*editor, target));
  EXPECT_TRUE(shown);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(app->GetEditedQuestionnaire()->GetResourceCount(), resources + 1);
  const int resource = resources;
  EXPECT_EQ(app->GetEditedQuestionnaire()->GetResource(resource).GetName(), "Bloc");
  int block = -1;
  for (int i = elements; i < Screen().GetNbreElement(); ++i)
    if (Screen().GetAdrElement(i)->GetType() == kElemResponseBlock) block = i;
  ASSERT_GE(block, 0);
  EXPECT_EQ(Screen().GetAdrElement(block)->GetCodeQuestion(), question);
  EXPECT_EQ(Screen().GetAdrElement(block)->GetResource(), resource);
  EXPECT_TRUE(Screen().GetAdrElement(target)->EstSupprime());
  EXPECT_EQ(editor->GetSelection(), std::vector<int>{block});
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), steps + 2);
  PressKeys(*frame, "Ctrl+Z");
  EXPECT_EQ(Screen().GetAdrElement(block)->GetResource(), -1) << "the sheet's step first";
  EXPECT_FALSE(Screen().GetAdrElement(block)->EstSupprime());
  PressKeys(*frame, "Ctrl+Z");
  EXPECT_TRUE(LiveBytes(Screen()) == before) << "then the conversion";
  PressKeys(*frame, "Ctrl+Y");
  PressKeys(*frame, "Ctrl+Y");
  EXPECT_EQ(Screen().GetAdrElement(block)->GetResource(), resource);
  EXPECT_TRUE(Screen().GetAdrElement(target)->EstSupprime());
}

// The nested menus as the user opens them: a right click on an element opens
// the context menu, hovering opens "Inserer un contrôle", "Styles" and "Media
// capture", a click on "Boîte combo" converts the selection; the bar's
// "Présentations" opens "Aligner" and "Espacement" with three elements selected.
TEST_F(ScreenDesignerTest, TheNestedMenusOpenAndTheirCommandsRunFromTheRealMenus) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  std::vector<int> responses;
  for (int i = 0; i < Screen().GetNbreElement(); ++i)
    if (Screen().GetAdrElement(i)->GetType() == kElemSingle && !Screen().GetAdrElement(i)->EstSupprime())
      responses.push_back(i);
  ASSERT_GE(responses.size(), 3u);
  editor->SetSelection({responses[0], responses[1]});
  nuvtest::PumpRounds();
  nuvtest::CMenuUser user;
  const wxPoint at = Centre(*editor, responses[0]);
  std::map<std::string, bool> shown;
  for (const nuvtest::SShownItem& item : user.ReadPopup(*editor, at)) shown[item.path] = item.enabled;
  for (const char* path : {"Inserer un contr\xC3\xB4le", "Styles", "Media capture",
                           "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer une \xC3\xA9tiquette",
                           "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un filtre hi\xC3\xA9rarchique",
                           "Styles > Bo\xC3\xAEte combo", "Styles > R\xC3\xA9ponses classiques",
                           "Media capture > Image"}) {
    ASSERT_TRUE(shown.count(path)) << path << " not shown";
    EXPECT_TRUE(shown[path]) << path << " greyed";
  }
  // A style converts a whole question: its elements are selected first.
  ASSERT_TRUE(user.ChoosePopupItem(*editor, at, "S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments d'une question"));
  nuvtest::PumpRounds();
  EXPECT_GT(editor->GetSelection().size(), 2u);
  const std::string before = LiveBytes(Screen());
  ASSERT_TRUE(user.ChoosePopupItem(*editor, at, "Styles > Bo\xC3\xAEte combo"));
  nuvtest::PumpRounds();
  bool combo = false;
  for (int i = 0; i < Screen().GetNbreElement(); ++i)
    combo = combo || (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == kElemResponseCombo);
  EXPECT_TRUE(combo) << "no combo made";
  ExpectOneUndoStep(before, "Boîte combo", true);
  PressKeys(*frame, "Ctrl+Z");

  // The bar's nested menus, with three elements selected.
  // Three responses of different widths, so that their right edges differ.
  Screen().GetAdrElement(responses[1])->m_rect.m_width -= 200;
  Screen().GetAdrElement(responses[2])->m_rect.m_width -= 400;
  editor->RebuildView();
  editor->SetSelection({responses[0], responses[1], responses[2]});
  nuvtest::PumpRounds();
  // As shown in the bar: every nested entry of "Présentations" is live.
  std::size_t nested = 0;
  for (const nuvtest::SShownItem& item : user.ReadMenuBar(*frame))
    if (item.path.rfind("Pr\xC3\xA9sentations > ", 0) == 0) {
      EXPECT_TRUE(item.enabled) << item.path;
      ++nested;
    }
  EXPECT_EQ(nested, 13u);
  const std::string start = ScreenBytes(Screen());
  ASSERT_TRUE(user.ChooseMenuItem(*frame, "Pr\xC3\xA9sentations > Aligner > \xC3\xA0 droite"));
  nuvtest::PumpRounds();
  const double right = Screen().GetAdrElement(responses[0])->m_rect.m_x + Screen().GetAdrElement(responses[0])->m_rect.m_width;
  for (int index : {responses[1], responses[2]}) {
    const CRectDouble& r = Screen().GetAdrElement(index)->m_rect;
    EXPECT_DOUBLE_EQ(r.m_x + r.m_width, right) << index;
  }
  ExpectOneUndoStep(start, "Aligner > \xC3\xA0 droite");
  editor->SetSelection({responses[0], responses[1], responses[2]});
  nuvtest::PumpRounds();
  const std::string aligned = ScreenBytes(Screen());
  ASSERT_TRUE(user.ChooseMenuItem(*frame, "Pr\xC3\xA9sentations > Espacement > en resserrant"));
  nuvtest::PumpRounds();
  ExpectOneUndoStep(aligned, "Espacement > en resserrant");
}

// The status bar as the pointer crosses an item of the designer's bar: each
// command shows its own prompt (the fast test's tells it apart from 32809's).
TEST_F(ScreenDesignerTest, EachCommandShowsItsPromptInTheStatusBar) {
  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(frame->GetMenuShown(), 129u);
  // Every element selected and copied, so that each item below is live: the
  // toolkit lights no greyed item under the pointer.
  std::vector<int> live;
  for (int i = 0; i < editor->GetTrackerCount(); ++i)
    if (editor->IsTrackerVisible(i)) live.push_back(i);
  ASSERT_GE(live.size(), 3u);
  editor->SetSelection(live);
  PickMenuItem(*frame, 57634);
  nuvtest::CMenuUser user;
  const std::vector<std::pair<unsigned, std::string>> prompts = {
      {57634, "Copier la s\xC3\xA9lection et la sauvegarder dans le Bloc-Note"},
      {57637, "Insert Clipboard contents"},
      {32796, "Ins\xC3\xA9rer une \xC3\xA9tiquette dans l'\xC3\xA9" "cran courant"},
      {32797, "Supprimer l'\xC3\xA9l\xC3\xA9ment s\xC3\xA9lectionn\xC3\xA9"},
      {32847, "Tester le questionnaire en mode rapide"},
      {32809, "Tester le questionnaire"},
      {32783, "Aligner le bord gauche des \xC3\xA9l\xC3\xA9ments s\xC3\xA9lectionn\xC3\xA9s \xC3\xA0 l'\xC3\xA9l\xC3\xA9ment dominant"},
      {32786, "Aligner le bord inf\xC3\xA9rieur des \xC3\xA9l\xC3\xA9ments s\xC3\xA9lectionn\xC3\xA9s \xC3\xA0 l'\xC3\xA9l\xC3\xA9ment dominant"},
      {32789, "Ajuster la taille des \xC3\xA9l\xC3\xA9ments s\xC3\xA9lectionn\xC3\xA9s \xC3\xA0 celle de l'\xC3\xA9l\xC3\xA9ment dominant"},
      {32792, "Espacement vertical proportionnel des \xC3\xA9l\xC3\xA9ments s\xC3\xA9lectionn\xC3\xA9s"},
  };
  wxStatusBar* bar = frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  for (const auto& [id, prompt] : prompts) {
    wxMenuItem* item = frame->GetMenuBar()->FindItem(ui::WxId(id));
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->GetHelp().utf8_string(), prompt) << id;
    std::string crossed;
    const nuvtest::SShownItem shown =
        user.ShowMenuId(*frame, ui::WxId(id), [&] { crossed = bar->GetStatusText(0).utf8_string(); });
    EXPECT_TRUE(shown.enabled) << id << " " << shown.path;
    EXPECT_EQ(crossed, prompt) << id << " " << shown.path;
  }
  // The standard bar's "Visualiser l'écran en mode saisie" (no menu item):
  // its prompt is the long help, its tooltip stays the short text.
  wxAuiToolBar* tools = frame->GetStandardBar();
  ASSERT_NE(tools, nullptr);
  wxAuiToolBarItem* test = tools->FindTool(ui::WxId(32804));
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->GetLongHelp().utf8_string(), "Tester l'\xC3\xA9" "cran");
  EXPECT_EQ(test->GetShortHelp().utf8_string(), "Visualiser l'\xC3\xA9" "cran en mode saisie");

  // The real pointer resting on a tool shows its prompt; off the bar, the
  // text it covered comes back.
  wxAuiToolBarItem* other = nullptr;  // the bar's first other tool with a prompt
  for (int i = 0; i < static_cast<int>(tools->GetToolCount()) && !other; ++i)
    if (wxAuiToolBarItem* tool = tools->FindToolByIndex(i);
        tool != test && tool->GetKind() == wxITEM_NORMAL && !tool->GetLongHelp().empty())
      other = tool;
  ASSERT_NE(other, nullptr);
  const wxString before = "Pr\xC3\xAAt";
  bar->SetStatusText(wxString::FromUTF8(before), 0);
  wxUIActionSimulator mouse;
  auto rest = [&](wxAuiToolBar& on, wxAuiToolBarItem& tool) {
    const wxRect r = on.GetToolRect(tool.GetId());
    const wxPoint middle = on.ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    mouse.MouseMove(middle - wxPoint(1, 0));
    mouse.MouseMove(middle);
    return nuvtest::PumpUntil([&] { return bar->GetStatusText(0) == tool.GetLongHelp(); });
  };
  for (auto [on, tool] : {std::pair{tools, test}, std::pair{tools, other}, std::pair{tools, test}}) {
    EXPECT_TRUE(rest(*on, *tool)) << tool->GetLongHelp() << " not shown: " << bar->GetStatusText(0);
    const wxPoint off = frame->GetStatusBar()->ClientToScreen(wxPoint(bar->GetSize().x / 2, bar->GetSize().y / 2));
    mouse.MouseMove(off);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return bar->GetStatusText(0) == wxString::FromUTF8(before); }))
        << "left showing " << bar->GetStatusText(0);
  }
}

namespace screen_designer {

// Every menu read: each submenu's entry is enabled exactly when one of its
// entries shows enabled, and an enabled one opened with an enabled entry; a
// popup holds a live entry.
void ExpectMenusFollowTheirEntries(const std::vector<nuvtest::SShownItem>& items, const std::string& state, bool bar) {
  ASSERT_FALSE(items.empty()) << state << ": nothing shown";
  std::map<std::string, bool> anyEntry;  // a menu's path -> one of its entries read enabled
  for (const nuvtest::SShownItem& item : items) {
    const std::size_t at = item.path.rfind(" > ");
    if (at == std::string::npos) continue;
    bool& any = anyEntry[item.path.substr(0, at)];
    any = any || item.enabled;
  }
  for (const nuvtest::SShownItem& item : items) {
    if (!item.submenu) continue;
    EXPECT_EQ(item.enabled, item.entryEnabled) << state << ": " << item.path;
    if (item.enabled) EXPECT_TRUE(anyEntry[item.path]) << state << ": " << item.path << " opened with nothing live";
  }
  // The bar's own menus always open (their titles are not greyed).
  if (!bar) {
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const nuvtest::SShownItem& i) { return i.enabled; }))
        << state << ": nothing live";
  }
}

wxPoint TreeItemMiddle(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect r;
  if (!item.IsOk()) return {};
  tree.EnsureVisible(item);
  tree.GetBoundingRect(item, r, true);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace screen_designer

// The bar's menus 128, 140 and 129 and the popups 194, 231 and 164 in the
// states a user meets them, opened through the toolkit: no submenu is live
// without a live entry, none greyed with one, and each popup holds a live
// entry.
TEST_F(ScreenDesignerTest, EverySubmenuIsEnabledExactlyWhenOneOfItsEntriesIs) {
  nuvtest::CMenuUser user;
  ASSERT_EQ(frame->GetMenuShown(), 140u);
  ExpectMenusFollowTheirEntries(user.ReadMenuBar(*frame), "140, the sample open", true);
  ASSERT_NE(app->GetDesignFrame(), nullptr);
  duvodi::CLeftView* left = app->GetDesignFrame()->GetLeftView();
  ASSERT_NE(left, nullptr);
  const wxTreeItemId question = duvodi::FindTreeItemByData(*left->GetTree(), 1);
  ASSERT_TRUE(question.IsOk());
  ExpectMenusFollowTheirEntries(user.ReadPopup(*left->GetTree(), TreeItemMiddle(*left->GetTree(), question)),
                                "194, a question", false);

  duvodi::CScreenView* editor = OpenAScreen();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(frame->GetMenuShown(), 129u);
  // The "Ecrans" list's popup, on a screen and on its group.
  {
    auto* list = dynamic_cast<duvodi::CScreenListView*>(frame->GetScreenListPane());
    ASSERT_NE(list, nullptr);
    wxTreeCtrl& screens = list->Tree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId group = screens.GetFirstChild(screens.GetRootItem(), cookie);
    ASSERT_TRUE(group.IsOk());
    const wxTreeItemId screen = screens.GetFirstChild(group, cookie);
    ASSERT_TRUE(screen.IsOk());
    ExpectMenusFollowTheirEntries(user.ReadPopup(screens, TreeItemMiddle(screens, screen)), "231, a screen", false);
    ExpectMenusFollowTheirEntries(user.ReadPopup(screens, TreeItemMiddle(screens, group)), "231, the group", false);
  }
  editor->SetSelection({});
  nuvtest::PumpRounds();
  ExpectMenusFollowTheirEntries(user.ReadMenuBar(*frame), "129, nothing selected", true);
  const wxSize client = editor->GetClientSize();
  const wxPoint empty(client.x - 5, client.y - 5);
  ASSERT_EQ(editor->HitTestElement(empty), -1);
  ExpectMenusFollowTheirEntries(user.ReadPopup(*editor, empty), "164, nothing selected", false);
  std::vector<int> live;
  for (int i = 0; i < Screen().GetNbreElement(); ++i)
    if (Screen().GetAdrElement(i)->GetType() == kElemSingle && !Screen().GetAdrElement(i)->EstSupprime())
      live.push_back(i);
  ASSERT_GE(live.size(), 3u);
  for (std::size_t count : {1u, 2u, 3u}) {
    editor->SetSelection(std::vector<int>(live.begin(), live.begin() + static_cast<long>(count)));
    nuvtest::PumpRounds();
    const std::string selected = std::to_string(count) + " selected";
    ExpectMenusFollowTheirEntries(user.ReadMenuBar(*frame), "129, " + selected, true);
    ExpectMenusFollowTheirEntries(user.ReadPopup(*editor, Centre(*editor, live[0])), "164, " + selected, false);
  }


  // A resource's window has no menu of its own: the frame's 128 shows.
  auto logo = std::make_unique<CMediaResource>();
  logo->SetName("logo");
  const int resource = app->GetEditedQuestionnaire()->AddResource(std::move(logo));
  ASSERT_NE(app->GetMediaView(resource, true), nullptr);
  nuvtest::PumpRounds();
  ASSERT_EQ(frame->GetMenuShown(), 128u);
  ExpectMenusFollowTheirEntries(user.ReadMenuBar(*frame), "128, a resource's window", true);
}

// The designer's submenus as a user works through them, each choice one
// Ctrl+Z and one Ctrl+Y over the screen's bytes: on one question "Inserer un
// contrôle › Insérer un bouton non-réponse"; on another "Styles › Boîte
// combo", then "Réponses classiques", then "Tableau de questions vertical";
// then "Présentations › Aligner › à droite" and "Espacement › en resserrant"
// with three elements selected. Saved and opened again: as left.
TEST_F(ScreenDesignerTest, TheSubmenusConvertQuestionsStepByStepAndTheScreensAreSavedAsLeft) {
  // The bundled sample, with its many closed questions.
  {
    std::string error;
    std::unique_ptr<CQuestionnaire> bundled = nuvtest::LoadBundledSample(error);
    ASSERT_NE(bundled, nullptr) << error;
    sample = folder.File("bundled.qex");
    ASSERT_TRUE(bundled->SaveToExchangeFormat(sample, folder.File("none/")));
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
  }
  // The working copy once in screen mode.
  auto edited = [&]() -> CQuestionnaire& { return *app->GetEditedQuestionnaire(); };
  // Two closed single questions, each with a screen of its own.
  auto closedScreen = [&](const CEcran& s, std::int32_t not_, int elements) {
    const std::vector<std::int32_t> ids = s.GetUsedQuestionIDs();
    const CQuestion* q = nullptr;
    return ids.size() == 1 && ids[0] != not_ && edited().FindQuestionById(ids[0], q) && q && q->EstAModalite() &&
           !q->m_multiple && s.GetNbreElement() >= elements;
  };
  // The first question has no no-answer response yet.
  duvodi::CScreenView* editor = OpenAScreen([&](const CEcran& s) {
    for (int i = 0; i < s.GetNbreElement(); ++i)
      if (!s.GetAdrElement(i)->EstSupprime() && s.GetAdrElement(i)->GetCodeModalite() == -1) return false;
    return closedScreen(s, 0, 4);
  });
  ASSERT_NE(editor, nullptr);
  const std::int32_t first = Screen().GetUsedQuestionIDs().at(0);
  nuvtest::CMenuUser user;
  const wxRect shot = frame->GetScreenRect();
  auto liveOf = [&](std::int32_t question, std::int16_t kind) {
    for (int i = 0; i < Screen().GetNbreElement(); ++i) {
      const CElement& e = *Screen().GetAdrElement(i);
      if (!e.EstSupprime() && e.GetCodeQuestion() == question && (kind == 0 || e.GetType() == kind)) return i;
    }
    return -1;
  };
  auto countOf = [&](std::int32_t question, std::int16_t kind) {
    int n = 0;
    for (int i = 0; i < Screen().GetNbreElement(); ++i) {
      const CElement& e = *Screen().GetAdrElement(i);
      n += !e.EstSupprime() && e.GetCodeQuestion() == question && e.GetType() == kind ? 1 : 0;
    }
    return n;
  };

  // 1. The no-answer button, for a question that allows no answer.
  for (CQuestionnaire* q : {app->GetEditedQuestionnaire(), app->GetMainQuestionnaire()}) {
    CQuestion* question = nullptr;
    ASSERT_TRUE(q->FindQuestionById(first, question));
    question->m_allowDK = true;
  }
  int response = liveOf(first, kElemSingle);
  ASSERT_GE(response, 0);
  Click(*editor, Centre(*editor, response));
  nuvtest::PumpRounds();
  std::map<std::string, bool> shown;
  for (const nuvtest::SShownItem& item : user.ReadPopup(*editor, Centre(*editor, response))) shown[item.path] = item.enabled;
  for (const char* path : {"Inserer un contr\xC3\xB4le", "Styles", "Media capture", "Media capture > Image",
                           "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un bouton non-r\xC3\xA9ponse"})
    EXPECT_TRUE(shown[path]) << path << " greyed or not shown";
  std::string before = LiveBytes(Screen());
  const int noAnswers = countOf(first, kElemSingle);
  ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, response),
                                   "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un bouton non-r\xC3\xA9ponse",
                                   [&] { nuvtest::KeepScreenArea(shot, "duvodi-designer-insert-submenu"); }));
  nuvtest::PumpRounds();
  EXPECT_EQ(countOf(first, kElemSingle), noAnswers + 1) << "no no-answer button made";
  ExpectOneUndoStep(before, "Ins\xC3\xA9rer un bouton non-r\xC3\xA9ponse", true);
  const int noAnswerScreen = screenIndex;

  // 2. Another question's screen, opened from the tree.
  int other = -1;
  for (int s = 0; s < edited().GetNbreEcran() && other < 0; ++s)
    if (!edited().GetEcran(s).IsDeleted() && closedScreen(edited().GetEcran(s), first, 3)) other = s;
  ASSERT_GE(other, 0);
  const std::int32_t second = edited().GetEcran(other).GetUsedQuestionIDs().at(0);
  {
    int position = -1;
    ASSERT_TRUE(app->GetMainQuestionnaire()->FindQuestionById(second, position));
    ASSERT_TRUE(app->OpenScreenOfQuestion(position));
    auto* document = dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
    ASSERT_NE(document, nullptr);
    screenIndex = document->GetScreenIndex();
    ASSERT_EQ(Screen().GetUsedQuestionIDs(), std::vector<std::int32_t>{second});
    editor = EditorOf(document->GetFirstView());
    ASSERT_NE(editor, nullptr);
    editor->GetParent()->Layout();
    nuvtest::PumpRounds();
  }
  struct Step {
    const char* path;
    std::int16_t made;  // a live element of this kind shows the question afterwards
    const char* picture;
  };
  const Step steps[] = {
      {"Styles > Bo\xC3\xAEte combo", kElemResponseCombo, "duvodi-designer-styles-submenu"},
      {"Styles > R\xC3\xA9ponses classiques", kElemSingle, nullptr},
      {"Styles > Tableau de questions vertical", 0, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path);
    // A response, else the combo, else whatever shows the question.
    int at = liveOf(second, kElemSingle);
    if (at < 0) at = liveOf(second, kElemResponseCombo);
    if (at < 0) at = liveOf(second, 0);
    ASSERT_GE(at, 0);
    Click(*editor, Centre(*editor, at));
    nuvtest::PumpRounds();
    ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, at),
                                     "S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments d'une question"));
    nuvtest::PumpRounds();
    ASSERT_GT(editor->GetSelection().size(), 1u);
    before = LiveBytes(Screen());
    const std::string screenBefore = ScreenBytes(Screen());
    ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, at), step.path, [&] {
      if (step.picture) nuvtest::KeepScreenArea(shot, step.picture);
    }));
    nuvtest::PumpRounds();
    if (step.made) EXPECT_GE(liveOf(second, step.made), 0);
    EXPECT_TRUE(ScreenBytes(Screen()) != screenBefore) << "nothing converted";
    ExpectOneUndoStep(before, step.path, true);
  }
  const std::string converted = ScreenBytes(Screen());
  const int convertedScreen = screenIndex;

  // 3. The bar's nested menus with three elements selected.
  std::vector<int> three;
  for (int i = 0; i < Screen().GetNbreElement() && three.size() < 3; ++i)
    if (!Screen().GetAdrElement(i)->EstSupprime()) three.push_back(i);
  ASSERT_EQ(three.size(), 3u);
  Screen().GetAdrElement(three[1])->m_rect.m_width -= 150;
  Screen().GetAdrElement(three[2])->m_rect.m_width -= 300;
  editor->RebuildView();
  editor->SetSelection(three);
  nuvtest::PumpRounds();
  std::string start = ScreenBytes(Screen());
  ASSERT_TRUE(user.ChooseMenuItem(*frame, "Pr\xC3\xA9sentations > Aligner > \xC3\xA0 droite",
                                  [&] { nuvtest::KeepScreenArea(shot, "duvodi-designer-align-submenu"); }));
  nuvtest::PumpRounds();
  const CRectDouble& dominant = Screen().GetAdrElement(three[0])->m_rect;
  for (int index : {three[1], three[2]})
    EXPECT_DOUBLE_EQ(Screen().GetAdrElement(index)->m_rect.GetRight(), dominant.GetRight()) << index;
  ExpectOneUndoStep(start, "Aligner > \xC3\xA0 droite");
  editor->SetSelection(three);
  nuvtest::PumpRounds();
  start = ScreenBytes(Screen());
  ASSERT_TRUE(user.ChooseMenuItem(*frame, "Pr\xC3\xA9sentations > Espacement > en resserrant"));
  nuvtest::PumpRounds();
  ExpectOneUndoStep(start, "Espacement > en resserrant");
  EXPECT_TRUE(ScreenBytes(Screen()) != converted);

  // Saved, opened again: every screen as left.
  // Elements deleted by undone steps are not written: what is compared is
  // each screen's live elements and its own fields.
  auto saved = [](const CEcran& screen) {
    CEcran live(screen);
    live.DeleteAllElements();
    return ScreenBytes(live) + LiveBytes(screen);
  };
  std::vector<std::string> screens;
  for (int s = 0; s < edited().GetNbreEcran(); ++s) screens.push_back(saved(edited().GetEcran(s)));
  duvodi::testing::AnswerRevision("submenus");
  PickMenuItem(*frame, ui::ID_FILE_SAVE);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  PressKeys(*frame, "Ctrl+E");
  const CQuestionnaire& reopened = *app->GetEditedQuestionnaire();
  ASSERT_EQ(reopened.GetNbreEcran(), static_cast<int>(screens.size()));
  for (int s = 0; s < reopened.GetNbreEcran(); ++s) EXPECT_TRUE(saved(reopened.GetEcran(s)) == screens[s]) << s;
  EXPECT_NE(noAnswerScreen, convertedScreen) << "two questions, two screens";
  EXPECT_GT(reopened.GetEcran(convertedScreen).GetNbreElement(), 4);
}

namespace screen_designer {

// The user on a run window: the pointer on a control, then a click; keys go
// to the window under the pointer.
void ClickRunControl(wxWindow& control) {
  wxUIActionSimulator user;
  const wxSize size = control.GetSize();
  const wxPoint middle = control.ClientToScreen(wxPoint(size.x / 2, size.y / 2));
  user.MouseMove(middle - wxPoint(1, 0));
  user.MouseMove(middle);
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds();
}

}  // namespace screen_designer

// The questionnaire's test (32809) of the bundled sample's first screens
// once converted through the designer's submenus: SEXE, which allows no
// answer, with its generated no-answer response deleted and a no-answer
// button inserted, REGION as a response block ("Bloc de réponses"),
// PROFESSION as a combo box, DIPLOME as a combo turned back into classic
// responses, SATIS (in the brand loop) as a vertical question table and
// TYPES (a multiple question) as a response block. The run, chosen
// from the bar's "Ecrans" menu with the pointer, shows the
// converted controls and takes each answer through them with the real
// pointer and keys (AGE and FOYER typed); Page Down leaves each screen, and
// the interview holds what was given. Page Up goes back to each block: it
// shows the ticks of what was answered, on the live controls and on the
// screen's pixels, and a click on a stored code unticks it. The survey file, with a few
// interviews of the sample's fieldwork, is then saved with File > Save; with
// NUV_CONVERTED_SAMPLE set it is copied there (NuvraEntry's tests key
// interviews through these screens, see entry/app/tests/fixtures/README.md).
TEST_F(ScreenDesignerTest, TheTestRunShowsTheConvertedControlsAndTakesAnswersThroughThem) {
  {
    std::string error;
    std::unique_ptr<CQuestionnaire> bundled = nuvtest::LoadBundledSample(error);
    ASSERT_NE(bundled, nullptr) << error;
    // SEXE allows no answer.
    CQuestion* sex = bundled->GetAdrQuestion(bundled->FindQuestionByShortcut("SEXE"));
    ASSERT_NE(sex, nullptr);
    sex->m_allowDK = true;
    sample = folder.File("cafe.qes");
    ASSERT_TRUE(bundled->SaveToQesFormat(sample));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(sample, 12, fieldwork)) << fieldwork.error;
    ASSERT_GT(fieldwork.completes, 2);
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
  }
  auto edited = [&]() -> CQuestionnaire& { return *app->GetEditedQuestionnaire(); };
  PressKeys(*frame, "Ctrl+E");
  PickMenuItem(*frame, 32975);  // "Générer tout"
  auto idOf = [&](const char* shortcut) {
    const int index = edited().FindQuestionByShortcut(shortcut);
    return index < 0 ? -1 : edited().GetQuestion(index).GetCodeQuestion();
  };
  const std::int32_t sex = idOf("SEXE"), region = idOf("REGION"), job = idOf("PROFESSION"), degree = idOf("DIPLOME"),
                     satisfaction = idOf("SATIS"), types = idOf("TYPES");
  ASSERT_TRUE(sex >= 0 && region >= 0 && job >= 0 && degree >= 0 && satisfaction >= 0 && types >= 0);
  nuvtest::CMenuUser user;
  duvodi::CScreenView* editor = nullptr;
  auto open = [&](std::int32_t question) {
    int position = -1;
    ASSERT_TRUE(app->GetMainQuestionnaire()->FindQuestionById(question, position));
    ASSERT_TRUE(app->OpenScreenOfQuestion(position));
    auto* document = dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
    ASSERT_NE(document, nullptr);
    screenIndex = document->GetScreenIndex();
    ASSERT_EQ(Screen().GetUsedQuestionIDs(), std::vector<std::int32_t>{question});
    editor = EditorOf(document->GetFirstView());
    ASSERT_NE(editor, nullptr);
    editor->GetParent()->Layout();
    nuvtest::PumpRounds();
  };
  auto liveOf = [&](std::int32_t question, std::int16_t kind, std::int32_t code = -2) {
    for (int i = 0; i < Screen().GetNbreElement(); ++i) {
      const CElement& e = *Screen().GetAdrElement(i);
      if (!e.EstSupprime() && e.GetCodeQuestion() == question && (kind == 0 || e.GetType() == kind) &&
          (code == -2 || e.GetCodeModalite() == code))
        return i;
    }
    return -1;
  };
  // The question's elements selected from the popup, then `path` chosen.
  auto convert = [&](std::int32_t question, const char* path) {
    int at = liveOf(question, kElemSingle);
    if (at < 0) at = liveOf(question, 0);
    ASSERT_GE(at, 0);
    Click(*editor, Centre(*editor, at));
    nuvtest::PumpRounds();
    ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, at),
                                     "S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments d'une question"));
    nuvtest::PumpRounds();
    const std::string before = ScreenBytes(Screen());
    ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, at), path)) << path;
    nuvtest::PumpRounds();
    ASSERT_TRUE(ScreenBytes(Screen()) != before) << path << " converted nothing";
  };

  open(sex);
  {
    // The no-answer response generated: clicked, "Supprimer" from its popup, Yes.
    const int generated = liveOf(sex, kElemSingle, -1);
    ASSERT_GE(generated, 0);
    Click(*editor, Centre(*editor, generated));
    nuvtest::PumpRounds();
    ASSERT_EQ(editor->GetSelection(), std::vector<int>{generated});
    nuvtest::Prompter().AnswerMessage(IDYES, "Voulez vous continuer");
    ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, generated), "Supprimer"));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return liveOf(sex, kElemSingle, -1) < 0; })) << "Delete left it";
  }
  {
    const int response = liveOf(sex, kElemSingle);
    ASSERT_GE(response, 0);
    Click(*editor, Centre(*editor, response));
    nuvtest::PumpRounds();
    ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, response),
                                     "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un bouton non-r\xC3\xA9ponse"));
    nuvtest::PumpRounds();
    ASSERT_GE(liveOf(sex, kElemSingle, -1), 0);  // the button: the no-answer code's response
  }
  open(region);
  convert(region, "Styles > Bloc de r\xC3\xA9ponses");
  ASSERT_GE(liveOf(region, kElemResponseBlock), 0);
  {
    // REGION's block previewed: Python's HTML parser finds one radio per
    // response, all named by REGION's position, and every inline script
    // passes node --check.
    auto* document = dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
    ASSERT_NE(document, nullptr);
    std::string path;
    document->WritePreviewPage(path);  // the detection page first
    ASSERT_TRUE(document->WritePreviewPage(path));
    std::string page;
    ASSERT_TRUE(platform::files::ReadFile(path, page)) << path;
    const std::string probe = "python3 '" + nuvtest::SourceDir() + "authoring/testrun/engine/tests/fixtures/page_probe.py' '" +
                              path + "' 2>&1";
    std::map<std::string, int> radios;  // name -> count
    FILE* pipe = popen(probe.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string fact(line);
      if (fact.rfind("INPUT radio P", 0) == 0) ++radios[fact.substr(12, fact.find_last_not_of("\r\n") - 11)];
    }
    EXPECT_EQ(pclose(pipe), 0) << "the parser read " << path;
    const CQuestion* question = nullptr;
    ASSERT_TRUE(edited().FindQuestionById(region, question));
    ASSERT_EQ(radios.size(), 1u) << "one position: " << page;
    EXPECT_EQ(radios.begin()->second, question->GetNbreModalite()) << page;
    EXPECT_EQ(page.find("contr\xC3\xB4le non affich\xC3\xA9"), std::string::npos) << page;
    if (std::system("command -v node > /dev/null 2>&1") == 0) {
      const std::regex scripts("<script>([\\s\\S]*?)</script>");
      int n = 0;
      for (auto it = std::sregex_iterator(page.begin(), page.end(), scripts); it != std::sregex_iterator(); ++it) {
        const std::string file = folder.File("script" + std::to_string(n++) + ".js");
        std::ofstream(file) << (*it)[1].str();
        EXPECT_EQ(std::system(("node --check '" + file + "' > /dev/null 2>&1").c_str()), 0) << (*it)[1].str();
      }
      EXPECT_GT(n, 0);
    }
    // The "IE preview" tab shows the page, as a click on the tab opens it.
    duvodi::testrun::CCustomTabCtrlView* tabs = TabsOf(document->GetFirstView());
    auto* strip = dynamic_cast<wxBookCtrlBase*>(editor->GetParent());
    if (tabs && strip && duvodi::testrun::CHtmlBrowserView::IsAvailable()) {
      strip->SetSelection(1);
      EXPECT_EQ(tabs->GetCurrentTab(), 1);
      nuvtest::PumpUntil([&] { return !tabs->GetBrowser()->GetCurrentUrl().empty(); }, 10000);
      nuvtest::KeepPicture(*tabs, "duvodi-region-block-preview");
      strip->SetSelection(0);
      nuvtest::PumpRounds();
    }
  }
  open(job);
  convert(job, "Styles > Bo\xC3\xAEte combo");
  ASSERT_GE(liveOf(job, kElemResponseCombo), 0);
  open(degree);
  convert(degree, "Styles > Bo\xC3\xAEte combo");
  convert(degree, "Styles > R\xC3\xA9ponses classiques");
  ASSERT_LT(liveOf(degree, kElemResponseCombo), 0);
  ASSERT_GE(liveOf(degree, kElemSingle), 0);
  open(satisfaction);
  convert(satisfaction, "Styles > Tableau de questions vertical");
  ASSERT_NE(Screen().m_subFormMode, 0);
  open(types);
  convert(types, "Styles > Bloc de r\xC3\xA9ponses");
  ASSERT_GE(liveOf(types, kElemResponseBlock), 0);

  // The run, screen by screen from the first.
  std::map<std::int32_t, std::vector<std::int32_t>> keyed;  // question -> codes given
  std::map<std::int32_t, std::string> typed;                 // question -> text typed
  std::map<std::int32_t, std::vector<std::int16_t>> kinds;   // question -> kinds of its controls
  std::map<std::int32_t, std::vector<std::int32_t>> onScreen;
  std::map<std::int32_t, int> positions;
  std::vector<std::string> titles;
  CMasqueSaisie* engine = nullptr;
  std::map<std::int32_t, CReponse> stored;
  auto screenOf = [&](const char* title, std::function<void(duvodi::CScreenRunWnd&, std::int32_t)> answer) {
    nuvtest::Prompter().AnswerDialog(
        [&, title, answer](ui::CModalWindow& window) {
          auto& screen = static_cast<duvodi::CScreenRunWnd&>(window);
          titles.push_back(window.Title());
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return screen.GetDialog() && screen.GetDialog()->IsShownOnScreen(); }));
          ASSERT_EQ(window.Title(), title);
          const std::vector<std::int32_t> ids = screen.GetScreen().GetUsedQuestionIDs();
          ASSERT_EQ(ids.size(), 1u);
          kinds[ids[0]].clear();  // as the last visit showed it
          for (const auto& [index, c] : screen.Controls()) {
            kinds[ids[0]].push_back(c.m_kind);
            if (c.m_position >= 0) positions[ids[0]] = c.m_position;
          }
          answer(screen, ids[0]);
          engine = screen.GetEngine();
        },
        duvodi::CScreenWnd::kTemplate);
  };
  auto controlOf = [](duvodi::CScreenRunWnd& screen, std::int16_t kind, std::int32_t code) -> wxWindow* {
    for (const auto& [index, c] : screen.Controls())
      if (c.m_kind == kind && (code == -2 || screen.GetScreen().GetAdrElement(index)->GetCodeModalite() == code))
        return c.m_window;
    return nullptr;
  };
  auto pageDown = [] {
    wxUIActionSimulator().Char(WXK_PAGEDOWN);
    nuvtest::PumpRounds();
  };
  // A response clicked: the question's second one, or the no-answer button.
  auto click = [&](duvodi::CScreenRunWnd& screen, std::int32_t question, bool noAnswer) {
    const CQuestion* q = nullptr;
    ASSERT_TRUE(edited().FindQuestionById(question, q));
    const std::int32_t code = noAnswer ? -1 : q->GetModalite(1).GetCode();
    wxWindow* control = controlOf(screen, kElemSingle, code);
    // REGION's responses are panes of its block.
    if (auto* block = dynamic_cast<duvodi::CControlResponseBlock*>(controlOf(screen, kElemResponseBlock, -2)))
      for (int pane = 0; pane < block->ChildCount() && !control; ++pane)
        if (block->Pane(pane).m_kind == kElemSingle && block->Pane(pane).m_code == code) control = block->Child(pane);
    ASSERT_NE(control, nullptr) << "no response of code " << code;
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return control->IsShownOnScreen(); }));
    ClickRunControl(*control);
    keyed[question] = {code};
    onScreen[question] = screen.Answers().Get(positions[question]);
    pageDown();
  };
  // A visit of a block screen: the ticks it shows on arrival (read from the
  // live controls and from the screen's pixels), the responses clicked (by
  // their index in the question) and the ticks then; Page Down leaves it.
  struct SVisit {
    const char* what;
    std::vector<int> arrive, clicks, leave;
  };
  auto visit = [&](SVisit v) {
    return [&, v](duvodi::CScreenRunWnd& screen, std::int32_t question) {
      auto* block = dynamic_cast<duvodi::CControlResponseBlock*>(controlOf(screen, kElemResponseBlock, -2));
      ASSERT_NE(block, nullptr) << v.what << ": no block";
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return block->IsShownOnScreen(); }));
      const CQuestion* q = nullptr;
      ASSERT_TRUE(edited().FindQuestionById(question, q));
      const int position = positions[question];
      auto expected = [&](const std::vector<int>& ticked) {
        std::string ticks;
        for (int pane = 0; pane < block->ChildCount(); ++pane) {
          const duvodi::SBlockPane& info = block->Pane(pane);
          if (!block->Child(pane) || info.m_position != position || (info.m_kind != kElemSingle && info.m_kind != kElemMultiple))
            continue;
          bool on = false;
          for (int k : ticked) on = on || q->GetModalite(k).GetCode() == info.m_code;
          ticks += on ? 'x' : '.';
        }
        return ticks;
      };
      auto check = [&](const std::vector<int>& ticked, const char* when) {
        const std::string want = expected(ticked);
        EXPECT_EQ(nuvtest::BlockTicks(*block, position, false), want) << v.what << ", " << when << ": live controls";
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::BlockTicks(*block, position, true) == want; }, 3000))
            << v.what << ", " << when << ": the screen shows " << nuvtest::BlockTicks(*block, position, true)
            << ", not " << want;
      };
      check(v.arrive, "on arrival");
      if (!v.arrive.empty())
        nuvtest::KeepPicture(*screen.GetDialog(), question == region ? "duvodi-testrun-region-after-back"
                                                                     : "duvodi-testrun-types-after-back");
      for (int k : v.clicks) {
        wxWindow* control = nullptr;
        for (int pane = 0; pane < block->ChildCount() && !control; ++pane)
          if (block->Pane(pane).m_position == position && block->Pane(pane).m_code == q->GetModalite(k).GetCode())
            control = block->Child(pane);
        ASSERT_NE(control, nullptr) << v.what << ": no pane for response " << k;
        ClickRunControl(*control);
      }
      check(v.leave, "after the clicks");
      std::vector<std::int32_t> codes;
      for (int k : v.leave) codes.push_back(q->GetModalite(k).GetCode());
      std::vector<std::int32_t> held = screen.Answers().Get(position);
      std::sort(codes.begin(), codes.end());
      std::sort(held.begin(), held.end());
      EXPECT_EQ(held, codes) << v.what << ": the screen's answers, each code once";
      keyed[question] = screen.Answers().Get(position);
      onScreen[question] = screen.Answers().Get(position);
      wxUIActionSimulator().Char(WXK_PAGEDOWN);
      nuvtest::PumpRounds();
    };
  };
  auto pageUp = [](duvodi::CScreenRunWnd&, std::int32_t) {
    wxUIActionSimulator().Char(WXK_PAGEUP);
    nuvtest::PumpRounds();
  };
  auto type = [&](const std::string& text) {
    return [&, text](duvodi::CScreenRunWnd& screen, std::int32_t question) {
      wxWindow* entry = controlOf(screen, kElemNumeric, -2);
      ASSERT_NE(entry, nullptr);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return entry->IsShownOnScreen(); }));
      ClickRunControl(*entry);
      wxUIActionSimulator().Text(text.c_str());
      nuvtest::PumpRounds();
      typed[question] = text;
      pageDown();
    };
  };
  screenOf("SEXE", [&](duvodi::CScreenRunWnd& screen, std::int32_t q) { click(screen, q, true); });
  screenOf("AGE", type("34"));
  // REGION (single) ticked, left, and back: its tick; another ticked.
  screenOf("REGION", visit({"REGION ticked once", {}, {1}, {1}}));
  screenOf("PROFESSION", pageUp);
  screenOf("REGION", visit({"REGION after Back", {1}, {4}, {4}}));
  screenOf("PROFESSION", [&](duvodi::CScreenRunWnd& screen, std::int32_t q) {
    // The list takes the focus from a click and Down picks its next item.
    auto* list = dynamic_cast<duvodi::CControlCombo*>(controlOf(screen, kElemResponseCombo, -2));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->IsShownOnScreen(); }));
    ASSERT_GE(list->GetCount(), 3u);
    wxUIActionSimulator keys;
    keys.MouseMove(list->ClientToScreen(wxPoint(list->GetSize().x / 2, list->GetSize().y / 2)));
    list->SetFocus();
    nuvtest::PumpRounds();
    const int from = list->GetSelection();
    keys.Char(WXK_DOWN);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetSelection() != from; })) << "Down chose nothing";
    keyed[q] = {list->GetItemValue(list->GetSelection())};
    pageDown();
  });
  screenOf("FOYER", type("3"));
  screenOf("DIPLOME", [&](duvodi::CScreenRunWnd& screen, std::int32_t q) { click(screen, q, false); });
  screenOf("FREQ", [&](duvodi::CScreenRunWnd& screen, std::int32_t q) { click(screen, q, false); });
  screenOf("TASSES", type("2"));
  screenOf("PREMIERE", [&](duvodi::CScreenRunWnd& screen, std::int32_t q) { click(screen, q, false); });
  // TYPES (multiple): two ticked, left; back: one unticked, another ticked;
  // left and back again: the first ticked again.
  screenOf("TYPES", visit({"TYPES ticked twice", {}, {0, 2}, {0, 2}}));
  screenOf("LIEUX", pageUp);
  screenOf("TYPES", visit({"TYPES ticked and unticked", {0, 2}, {0, 3}, {2, 3}}));
  screenOf("LIEUX", pageUp);
  screenOf("TYPES", visit({"TYPES ticked again", {2, 3}, {0}, {0, 2, 3}}));
  screenOf("LIEUX", [&](duvodi::CScreenRunWnd& screen, std::int32_t) {
    for (const auto& [question, position] : positions) stored[question] = screen.GetEngine()->GetReponse(position);
    wxUIActionSimulator().Char(WXK_ESCAPE);
    nuvtest::PumpRounds();
  });
  ASSERT_TRUE(user.ChooseMenuItem(*frame, "Ecrans > Tester le Questionnaire"));  // 32809
  EXPECT_EQ(titles, (std::vector<std::string>{"SEXE", "AGE", "REGION", "PROFESSION", "REGION", "PROFESSION", "FOYER",
                                              "DIPLOME", "FREQ", "TASSES", "PREMIERE", "TYPES", "LIEUX", "TYPES",
                                              "LIEUX", "TYPES", "LIEUX"}));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  (void)engine;

  // What each converted screen showed.
  EXPECT_EQ(std::count(kinds[job].begin(), kinds[job].end(), kElemResponseCombo), 1) << "PROFESSION's combo";
  EXPECT_EQ(std::count(kinds[job].begin(), kinds[job].end(), kElemSingle), 0) << "responses beside the combo";
  EXPECT_EQ(std::count(kinds[region].begin(), kinds[region].end(), kElemResponseBlock), 1) << "REGION's block";
  EXPECT_EQ(std::count(kinds[region].begin(), kinds[region].end(), kElemSingle), 0) << "responses beside the block";
  EXPECT_EQ(std::count(kinds[degree].begin(), kinds[degree].end(), kElemResponseCombo), 0) << "DIPLOME's combo is gone";
  // What the screens recorded, and the interview once they were left.
  for (std::int32_t question : {region, degree}) EXPECT_EQ(onScreen[question], keyed[question]) << question;
  for (std::int32_t question : {sex, region, job, degree, types}) {
    ASSERT_TRUE(stored.count(question)) << question;
    std::vector<std::int32_t> codes = stored[question].GetCodes(), given = keyed[question];
    std::sort(codes.begin(), codes.end());
    std::sort(given.begin(), given.end());
    EXPECT_EQ(codes, given) << question;
  }
  for (const char* shortcut : {"AGE", "FOYER"}) {
    const std::int32_t question = idOf(shortcut);
    ASSERT_TRUE(stored.count(question)) << shortcut;
    EXPECT_EQ(stored[question].GetReponse(), typed[question]) << shortcut;
  }

  // Saved into the survey file: the converted screens and SEXE's no answer.
  duvodi::testing::AnswerRevision("converted screens");
  PickMenuItem(*frame, ui::ID_FILE_SAVE);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  {
    CQuestionnaire saved;
    ASSERT_TRUE(saved.Read(sample)) << saved.GetLastError();
    auto screenOfQuestion = [&](std::int32_t question) -> const CEcran* {
      for (int s = 0; s < saved.GetNbreEcran(); ++s)
        if (!saved.GetEcran(s).IsDeleted() && saved.GetEcran(s).GetUsedQuestionIDs() == std::vector<std::int32_t>{question})
          return &saved.GetEcran(s);
      return nullptr;
    };
    auto has = [](const CEcran* s, std::int16_t kind, std::int32_t code) {
      for (int i = 0; s && i < s->GetNbreElement(); ++i)
        if (!s->GetAdrElement(i)->EstSupprime() && s->GetAdrElement(i)->GetType() == kind &&
            (code == -2 || s->GetAdrElement(i)->GetCodeModalite() == code))
          return true;
      return false;
    };
    ASSERT_NE(screenOfQuestion(region), nullptr);
    EXPECT_TRUE(has(screenOfQuestion(region), kElemResponseBlock, -2)) << "REGION's block";
    EXPECT_TRUE(has(screenOfQuestion(types), kElemResponseBlock, -2)) << "TYPES's block";
    ASSERT_NE(screenOfQuestion(satisfaction), nullptr);
    EXPECT_NE(screenOfQuestion(satisfaction)->m_subFormMode, 0) << "SATIS's table";
    EXPECT_TRUE(has(screenOfQuestion(sex), kElemSingle, -1)) << "SEXE's no-answer button";
    EXPECT_TRUE(has(screenOfQuestion(job), kElemResponseCombo, -2)) << "PROFESSION's combo";
    EXPECT_FALSE(has(screenOfQuestion(degree), kElemResponseCombo, -2)) << "DIPLOME's classic responses";
    const CQuestion* savedSex = nullptr;
    ASSERT_TRUE(saved.FindQuestionById(sex, savedSex));
    EXPECT_TRUE(savedSex->m_allowDK) << "SEXE's no answer";
  }
  if (const char* keep = std::getenv("NUV_CONVERTED_SAMPLE")) {
    std::error_code ec;
    std::filesystem::copy_file(sample, keep, std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << keep << ": " << ec.message();
    return;
  }
  // NuvraEntry keys through the committed copy: its screens are these, made
  // again with the command of entry/app/tests/fixtures/README.md when they
  // differ (the window tests measure with their own fonts on every machine).
  auto shape = [](const CEcran& screen) { return std::to_string(screen.m_subFormMode) + ':' + LiveBytes(screen); };
  CQuestionnaire saved, committed;
  ASSERT_TRUE(saved.Read(sample)) << saved.GetLastError();
  const std::string fixture = nuvtest::SourceDir() + "entry/app/tests/fixtures/converted_screens.qes";
  ASSERT_TRUE(committed.Read(fixture)) << committed.GetLastError();
  ASSERT_EQ(committed.GetNbreEcran(), saved.GetNbreEcran()) << fixture << " is stale: make it again";
  for (int s = 0; s < saved.GetNbreEcran(); ++s)
    EXPECT_EQ(shape(committed.GetEcran(s)), shape(saved.GetEcran(s)))
        << fixture << " is stale at screen " << s + 1 << " (" << saved.GetEcran(s).GetCaption(saved)
        << "): make it again";
}

// The pages of the screens that the popup's "Styles", "Inserer un contrôle"
// and "Media capture" make of the bundled sample's questions, each previewed
// and read by Python's HTML parser: the answer inputs the control posts,
// all named by the question's position, or its visible line when a page
// cannot carry it; every inline script passes node --check.
TEST_F(ScreenDesignerTest, ThePreviewOfEachConvertedOrInsertedControlCarriesItsAnswerInputs) {
  {
    std::string error;
    std::unique_ptr<CQuestionnaire> bundled = nuvtest::LoadBundledSample(error);
    ASSERT_NE(bundled, nullptr) << error;
    sample = folder.File("cafe.qes");
    ASSERT_TRUE(bundled->SaveToQesFormat(sample));
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
  }
  PressKeys(*frame, "Ctrl+E");
  PickMenuItem(*frame, 32975);  // "Générer tout"
  CQuestionnaire& edited = *app->GetEditedQuestionnaire();
  // TASSES allows no answer once its screen is made: a button gives it.
  ASSERT_GE(edited.FindQuestionByShortcut("TASSES"), 0) << "the bundled sample";
  edited.GetAdrQuestion(edited.FindQuestionByShortcut("TASSES"))->m_allowDK = true;
  const bool node = std::system("command -v node > /dev/null 2>&1") == 0;
  struct Case {
    const char* question;
    const char* path;   // chosen from the popup on the question's elements
    const char* input;  // the answer inputs' type ("" none, "select")
    int count;          // -1: one per response of the question
    bool notShown;      // the page says it does not show the control
  };
  const Case cases[] = {
      {"AGE", "Styles > Slider", "range", 1, false},
      {"FOYER", "Styles > Chronom\xC3\xA8tre", "text", 1, false},
      {"PROFESSION", "Styles > Fast finder", "select", 1, false},
      {"FREQ", "Styles > Liste d\xC3\xA9roulante", "radio", -1, false},
      // The list's filters: a text, then two hierarchical levels.
      {"FREQ", "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un filtre de modalit\xC3\xA9s", "radio", -1, false},
      {"FREQ", "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un filtre hi\xC3\xA9rarchique > Listbox", "radio", -1, false},
      {"FREQ", "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un filtre hi\xC3\xA9rarchique > Combo-box", "radio", -1, false},
      {"TYPES", "Styles > Bloc de r\xC3\xA9ponses", "checkbox", -1, false},
      {"POURQUOI", "Media capture > Image", "file", 1, false},
      {"AMELIORER", "Media capture > Video", "file", 1, false},
      {"COMMENTAIRE", "Media capture > Sound", "file", 1, false},
      {"TASSES", "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un bouton non-r\xC3\xA9ponse", "checkbox", 1, false},
      {"SUCRE", "Inserer un contr\xC3\xB4le > Ins\xC3\xA9rer un contr\xC3\xB4le pour broadcast", "radio", -1, true},
  };
  nuvtest::CMenuUser user;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.question) + ": " + c.path);
    const int index = edited.FindQuestionByShortcut(c.question);
    ASSERT_GE(index, 0);
    const CQuestion& question = edited.GetQuestion(index);
    int position = -1;
    ASSERT_TRUE(app->GetMainQuestionnaire()->FindQuestionById(question.GetCodeQuestion(), position));
    ASSERT_TRUE(app->OpenScreenOfQuestion(position));
    auto* document = dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
    ASSERT_NE(document, nullptr);
    screenIndex = document->GetScreenIndex();
    duvodi::CScreenView* editor = EditorOf(document->GetFirstView());
    ASSERT_NE(editor, nullptr);
    editor->GetParent()->Layout();
    nuvtest::PumpRounds();
    int at = -1;
    for (int i = 0; i < Screen().GetNbreElement() && at < 0; ++i) {
      const CElement& e = *Screen().GetAdrElement(i);
      if (!e.EstSupprime() && e.GetCodeQuestion() == question.GetCodeQuestion() && e.GetType() != kElemLabel) at = i;
    }
    ASSERT_GE(at, 0);
    Click(*editor, Centre(*editor, at));
    nuvtest::PumpRounds();
    ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, at),
                                     "S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments d'une question"));
    nuvtest::PumpRounds();
    if (std::string(c.path).rfind("Inserer", 0) == 0) {
      // The question's first control alone: its list when it has one.
      for (int i = 0; i < Screen().GetNbreElement(); ++i)
        if (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == kElemResponseList &&
            Screen().GetAdrElement(i)->GetCodeQuestion() == question.GetCodeQuestion())
          at = i;
      editor->SetSelection({at});
    }
    const std::string before = LiveBytes(Screen());
    ASSERT_TRUE(user.ChoosePopupItem(*editor, Centre(*editor, at), c.path));
    nuvtest::PumpRounds();
    ASSERT_TRUE(LiveBytes(Screen()) != before) << "nothing changed";
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

    std::string path, page;
    document->WritePreviewPage(path);  // the detection page, the first time
    ASSERT_TRUE(document->WritePreviewPage(path));
    ASSERT_TRUE(platform::files::ReadFile(path, page)) << path;
    FILE* pipe = popen(("python3 '" + nuvtest::SourceDir() + "authoring/testrun/engine/tests/fixtures/page_probe.py' '" +
                        path + "' 2>&1").c_str(),
                       "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, int> inputs;  // "<type> <name>" of answer inputs
    bool notShown = false;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string fact(line);
      fact.erase(fact.find_last_not_of("\r\n") + 1);
      if (fact.rfind("INPUT ", 0) == 0 && fact.find(" P") != std::string::npos) ++inputs[fact.substr(6)];
      notShown = notShown || fact.rfind("CLASS nuvNotShown contr\xC3\xB4le non affich\xC3\xA9 : ", 0) == 0;
    }
    EXPECT_EQ(pclose(pipe), 0) << page;
    EXPECT_EQ(notShown, c.notShown) << page;
    const int want = c.count < 0 ? question.GetNbreModalite() : c.count;
    if (std::string(c.input) == "select") {
      const std::regex select("<select name=\"P[0-9]+\"");
      EXPECT_EQ(std::distance(std::sregex_iterator(page.begin(), page.end(), select), std::sregex_iterator()), want)
          << page;
    } else {
      int of = 0;
      std::set<std::string> names;
      for (const auto& [input, n] : inputs)
        if (input.rfind(std::string(c.input) + " P", 0) == 0) {
          of += n;
          names.insert(input);
        }
      EXPECT_EQ(names.size(), 1u) << "one position: " << page;
      EXPECT_GE(of, want) << page;
      EXPECT_LE(of, want + 1) << "a no-answer button beside the responses: " << page;
    }
    if (std::string(c.path).find("filtre") != std::string::npos)
      EXPECT_NE(page.find("class=\"nuvFilter\""), std::string::npos) << "the filter: " << page;
    if (node) {
      const std::regex scripts("<script>([\\s\\S]*?)</script>");
      int n = 0;
      for (auto it = std::sregex_iterator(page.begin(), page.end(), scripts); it != std::sregex_iterator(); ++it) {
        const std::string file = folder.File("script" + std::to_string(n++) + ".js");
        std::ofstream(file) << (*it)[1].str();
        EXPECT_EQ(std::system(("node --check '" + file + "' > /dev/null 2>&1").c_str()), 0) << (*it)[1].str();
      }
    }
  }
}
