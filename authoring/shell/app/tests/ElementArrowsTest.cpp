// The arrows of an entry field's "Edition" page as the user meets them: a
// generated screen of the sample opened in the designer, the field clicked,
// F4, and the arrows beside the columns and the lines clicked with the
// pointer. Each click steps the number once within its range, the arrows go
// on from a number typed, and OK keeps the number shown.
#include <gtest/gtest.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/properties/elements/EditPropertyPage.h"
#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/FrameUser.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

namespace ui = platform::ui;
using P = duvodi::CEditPropertyPage;

// The side-by-side arrows clicked with the pointer: "+" on the right, "-"
// on the left, the click before let age so that two make no double click.
void ClickArrow(wxSpinButton& arrows, bool up) {
  nuvtest::PumpUntil([] { return false; }, 500);
  const wxRect r = arrows.GetScreenRect();
  wxUIActionSimulator hand;
  hand.MouseMove(up ? r.x + r.width * 3 / 4 : r.x + r.width / 4, r.y + r.height / 2);
  nuvtest::PumpRounds(5);
  hand.MouseClick();
  nuvtest::PumpRounds(10);
}

int EntryFieldOf(const CEcran& screen) {
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& e = *screen.GetAdrElement(i);
    if (!e.EstSupprime() && (e.GetType() == kElemNumeric || e.GetType() == kElemOpen)) return i;
  }
  return -1;
}

class ElementArrowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(
        duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
    duvodi::CDesignApp::InitInstanceCore();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->Show();
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }

  // Screen mode, every screen generated, the first screen holding an entry
  // field opened from the question tree.
  duvodi::CScreenView* OpenEntryFieldScreen() {
    duvodi::testing::PressFrameKeys(*frame, "Ctrl+E");
    duvodi::testing::ChooseFromBar(*frame, 32975);  // Générer tout
    CQuestionnaire& edited = *app->GetEditedQuestionnaire();
    CQuestionnaire& main = *app->GetMainQuestionnaire();
    duvodi::CQuestionnaireView& tree = *frame->GetQuestionsView();
    for (int q = 0; q < main.GetNbreQuestion(); ++q)
      for (int s = 0; s < edited.GetNbreEcran(); ++s) {
        const CEcran& screen = edited.GetEcran(s);
        if (screen.IsDeleted() ||
            !screen.EstPourCodeQuestion(main.GetQuestion(q).GetCodeQuestion()) ||
            EntryFieldOf(screen) < 0)
          continue;
        tree.SelectQuestion(q);
        wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, &tree, tree.GetFocusedItem());
        tree.GetEventHandler()->ProcessEvent(activated);
        auto* document =
            dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
        if (!document) return nullptr;
        screenIndex = document->GetScreenIndex();
        duvodi::CScreenView* editor = duvodi::FindScreenEditor(document->GetFirstView()->GetFrame());
        if (editor) {
          editor->GetParent()->Layout();
          nuvtest::PumpRounds();
        }
        return editor;
      }
    return nullptr;
  }
  CEcran& Screen() { return *app->GetEditedQuestionnaire()->GetAdrEcran(screenIndex); }

  nuvtest::CTempFolder folder;
  std::string sample;
  duvodi::testing::CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
  int screenIndex = -1;
};

// Columns run from 1 to 140 and lines from 1 to 20; a click at a bound
// leaves the number there and the next one the other way steps it back. The
// arrows go on from a number typed. Every click ends: a step refused made
// the toolkit step back and the two answer each other for ever.
TEST_F(ElementArrowsTest, TheEntryFieldArrowsStepTheNumberShownOncePerClickWithinItsRange) {
  duvodi::CScreenView* editor = OpenEntryFieldScreen();
  ASSERT_NE(editor, nullptr);
  const int field = EntryFieldOf(Screen());
  ASSERT_GE(field, 0);
  // The field selected with the pointer.
  const CRectPixels box = editor->GetTrackerRect(field);
  const wxPoint middle = editor->ClientToScreen(
      editor->CalcScrolledPosition(wxPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2)));
  {
    wxUIActionSimulator hand;
    hand.MouseMove(middle);
    nuvtest::PumpRounds(5);
    hand.MouseClick();
    nuvtest::PumpRounds();
  }
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{field}));
  struct SStep {
    int edit;
    const char* typed;  // typed before the click, or nothing
    bool up;
    const char* shown;
  };
  const SStep steps[] = {
      {P::IDC_COLUMNS, "139", true, "140"}, {P::IDC_COLUMNS, nullptr, true, "140"},
      {P::IDC_COLUMNS, nullptr, false, "139"},
      // 0 is refused: left for the arrows, the field shows 139 again.
      {P::IDC_COLUMNS, "0", true, "140"},
      {P::IDC_COLUMNS, "2", false, "1"}, {P::IDC_COLUMNS, nullptr, false, "1"},
      {P::IDC_COLUMNS, nullptr, true, "2"},
      {P::IDC_LINES, "2", false, "1"}, {P::IDC_LINES, nullptr, false, "1"},
      {P::IDC_LINES, "19", true, "20"}, {P::IDC_LINES, nullptr, true, "20"},
      {P::IDC_LINES, nullptr, false, "19"},
  };
  std::vector<std::string> shown;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    P* page = nullptr;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
      if (auto* p = dynamic_cast<P*>(sheet.GetPage(i))) page = p;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sheet.SetActivePage(page));
    nuvtest::PumpRounds();
    for (const SStep& s : steps) {
      auto* edit = page->Item<wxTextCtrl>(s.edit);
      auto* arrows =
          page->Item<wxSpinButton>(s.edit == P::IDC_COLUMNS ? P::IDC_COLUMNS_SPIN : P::IDC_LINES_SPIN);
      ASSERT_TRUE(edit && arrows);
      if (s.typed) {
        ASSERT_TRUE(user.Click(*edit));
        edit->SelectAll();
        user.Type(s.typed);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return edit->GetValue() == s.typed; })) << s.typed;
      }
      ClickArrow(*arrows, s.up);
      shown.push_back(edit->GetValue().utf8_string());
    }
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "duvodi-element-sheet-arrows");
    ASSERT_TRUE(user.Click(IDOK));
  });
  duvodi::testing::PressFrameKeys(*frame, "F4");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(shown.size(), std::size(steps));
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i], steps[i].shown) << "click " << i;
  EXPECT_EQ(Screen().GetAdrElement(field)->m_columns, 2);
  EXPECT_EQ(Screen().GetAdrElement(field)->m_lines, 19);
}

}  // namespace
