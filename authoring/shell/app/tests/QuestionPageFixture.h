// The fixture of the page tests: the application with the sample open in
// a shown window, the tree to select with, real keys and clicks, Ctrl+Z.
#pragma once

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "authoring/properties/VersionComboBox.h"
#include "authoring/properties/VersionListDlg.h"
#include "authoring/properties/ImportationTypeDlg.h"
#include <wx/button.h>
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "authoring/settings/IniFile.h"
#include "authoring/testrun/htmledit/HtmlEditCtrl.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/frame/RightQuestionPage.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/views/UtilArbre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"


namespace pagetest {

using duvodi::CRightQuestionPage;
using duvodi::testing::CAppScope;
namespace ui = platform::ui;

class QuestionPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(Sample()->SaveToExchangeFormat(sample, folder.File("none/")));
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->SetSize(40, 40, 1100, 900);
    frame->Show();
    frame->Raise();
    ASSERT_NE(app->GetDesignFrame(), nullptr);
    // The toolkit lays the shown window out before anyone types into it.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    nuvtest::PumpRounds(20);
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }

  // The questionnaire the test opens.
  virtual std::unique_ptr<CQuestionnaire> Sample() { return duvodi::MakeSampleQuestionnaire(); }

  CQuestionnaire& Model() { return *app->GetMainQuestionnaire(); }
  const CQuestion& Live(int index) { return Model().GetQuestion(index); }
  int Steps() { return app->GetDocument().UndoList().GetPosition(); }
  const duvodi::CScreenAction* LastStep() {
    const int n = Steps();
    return n ? app->GetDocument().UndoList().GetAt(n - 1) : nullptr;
  }

  // Selects the question in the tree as a click would, and waits for its page.
  CRightQuestionPage* Select(int index) {
    duvodi::CLeftView* view = app->GetLeftView(false);
    if (!view) return nullptr;
    view->GetTree()->SelectOnly(duvodi::FindTreeItemByData(*view->GetTree(), index));
    nuvtest::PumpRounds(5);
    CRightQuestionPage* page = app->GetRightView()->GetQuestionPage();
    if (!page || !nuvtest::PumpUntil([&] { return page->IsShownOnScreen() && page->GetQuestion() == index; }))
      return nullptr;
    return page;
  }
  template <class T>
  T* Control(CRightQuestionPage& page, int id) {
    return dynamic_cast<T*>(page.FindWindow(id));
  }
  // The pointer over the control, a click, and the focus there. The click
  // waits for what the display says: a window opened since (a tooltip, the
  // last test's dialog) may lie over the frame, and without a window manager
  // it would take the click and the focus.
  bool ClickOn(wxWindow& control, wxPoint at = wxDefaultPosition) {
    if (at == wxDefaultPosition) at = wxPoint(control.GetSize().x / 2, control.GetSize().y / 2);
    const bool clicked = nuvtest::ClickAt(control, at);
    nuvtest::PumpRounds(10);
    return clicked;
  }
  bool Focus(wxWindow& control) {
    ClickOn(control, wxPoint(4, 4));
    if (wxWindow::FindFocus() != &control) control.SetFocus();
    return nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == &control; }, 3000);
  }
  void Key(int code, int modifiers = 0) {
    wxUIActionSimulator user;
    user.Char(code, modifiers);
    nuvtest::PumpRounds(10);
  }
  void Type(const std::string& text) {
    wxUIActionSimulator user;
    user.Text(text.c_str());
    nuvtest::PumpRounds(10);
  }
  // The item `index` dragged with the mouse from the tree onto the caption's
  // formatted view: its shortcut lands at the page's caret, stored at once.
  // The item shown is dragged, since pressing another one selects it.
  void DragOntoCaption(duvodi::htmledit::CHTMLEditCtrl* editor, int index) {
    ASSERT_NE(editor, nullptr);
    if (!editor->GetWebView()) GTEST_SKIP() << "no browser engine";
    if (editor->GetMode() != duvodi::htmledit::CHTMLEditCtrl::kPreview)
      ASSERT_TRUE(editor->SetMode(duvodi::htmledit::CHTMLEditCtrl::kPreview));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return editor->IsDocumentValid(); }, 15000));
    const std::string caption = Live(index).GetLongCaption();
    ASSERT_FALSE(caption.empty());
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      std::string body;
      editor->RunScript("document.body.innerHTML", &body);
      return body == caption;
    }, 15000));
    // The caret at the end of the caption, in the focused page.
    ClickOn(*editor->GetWebView());
    editor->GetWebView()->SetFocus();
    editor->RunScript(
        "document.body.focus(); var r = document.createRange(); r.selectNodeContents(document.body);"
        " r.collapse(false); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true");
    nuvtest::PumpRounds(10);

    duvodi::CLeftView* tree = app->GetLeftView(false);
    ASSERT_NE(tree, nullptr);
    const wxTreeItemId item = duvodi::FindTreeItemByData(*tree->GetTree(), index);
    ASSERT_TRUE(item.IsOk());
    wxRect label;
    ASSERT_TRUE(tree->GetTree()->GetBoundingRect(item, label, true));
    const wxPoint from = tree->GetTree()->ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2));
    const wxSize size = editor->GetWebView()->GetSize();
    const wxPoint to = editor->GetWebView()->ClientToScreen(wxPoint(size.x / 2, size.y / 2));
    const int steps = Steps();
    wxUIActionSimulator user;
    user.MouseMove(from);
    nuvtest::PumpRounds(5);
    user.MouseDown();
    nuvtest::PumpRounds(5);
    for (int i = 1; i <= 10; ++i) {
      user.MouseMove(from + (to - from) * i / 10);
      nuvtest::PumpRounds(3);
    }
    user.MouseUp();
    const std::string shortcut = "??" + Live(index).GetShortcut() + "??";
    EXPECT_TRUE(nuvtest::PumpUntil([&] {
      return Live(index).GetLongCaption().find(shortcut) != std::string::npos;
    }, 15000)) << Live(index).GetLongCaption();
    EXPECT_EQ(Live(index).GetLongCaption(), caption + shortcut);
    EXPECT_EQ(Steps(), steps + 1);
  }
  // The caption's page shown, clicked into and all of it selected, the focus there.
  void SelectCaption(duvodi::htmledit::CHTMLEditCtrl* editor, int index) {
    ASSERT_NE(editor, nullptr);
    if (!editor->GetWebView()) GTEST_SKIP() << "no browser engine";
    // The "Preview" tab (the page opens on the source unless UseHTMLControl is set).
    if (editor->GetMode() != duvodi::htmledit::CHTMLEditCtrl::kPreview) {
      ASSERT_TRUE(editor->SetMode(duvodi::htmledit::CHTMLEditCtrl::kPreview));
    }
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return editor->IsDocumentValid(); }, 15000));
    const std::string caption = Live(index).GetLongCaption();
    // The page shows the caption, then the user clicks into it and selects it all.
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      std::string body;
      editor->RunScript("document.body.innerHTML", &body);
      return body == caption;
    }, 15000)) << caption;
    ClickOn(*editor->GetWebView());
    editor->GetWebView()->SetFocus();
    editor->RunScript(
        "document.body.focus(); var r = document.createRange(); r.selectNodeContents(document.body);"
        " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true");
    // The focus in the page, where the command route starts.
    auto inEditor = [&] {
      for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == editor) return true;
      return false;
    };
    ASSERT_TRUE(nuvtest::PumpUntil(inEditor, 15000));
  }
  // Bold and a colour put on the whole long caption through the designer's
  // commands with the focus in the caption's page: one undo step, undone.
  void FormatCaption(duvodi::htmledit::CHTMLEditCtrl* editor, int index) {
    ASSERT_NO_FATAL_FAILURE(SelectCaption(editor, index));
    if (IsSkipped()) return;
    const std::string caption = Live(index).GetLongCaption();
    const int steps = Steps();
    // The formatting bar's commands, clicked with the pointer, reach the
    // focused caption.
    wxWindow* focus = wxWindow::FindFocus();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(nuvtest::CMenuUser().ClickToolId(*frame->GetFormattingBar(), ui::WxId(duvodi::htmledit::CHTMLEditCtrl::kBold)));
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      return Live(index).GetLongCaption().find("<b>") != std::string::npos;
    }, 15000)) << Live(index).GetLongCaption();
    nuvtest::Prompter().AnswerColour(0x0000C0);
    // "Plus de couleurs" from the colour arrow's popup, which the bar owns:
    // the caption with the focus takes it.
    ASSERT_TRUE(nuvtest::CMenuUser().ChooseToolDropDownId(
        *frame->GetFormattingBar(), ui::WxId(duvodi::htmledit::CHTMLEditCtrl::kTextColour),
        ui::WxId(duvodi::htmledit::CHTMLEditCtrl::kMoreColours)));
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      return Live(index).GetLongCaption().find("style=\"color:#c00000\"") != std::string::npos;
    }, 15000)) << Live(index).GetLongCaption();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(Live(index).GetLongCaption(), caption);
    Undo();
    EXPECT_EQ(Live(index).GetLongCaption(), caption);
  }
  // Edition › Annuler and Rétablir, chosen with the pointer.
  void Undo() { duvodi::testing::ChooseFromBar(*frame, ui::ID_EDIT_UNDO); }
  void Redo() { duvodi::testing::ChooseFromBar(*frame, ui::ID_EDIT_REDO); }
  // A key of the main window's table, pressed on the keyboard.
  void Accelerator(const char* keys) {
    duvodi::testing::PressFrameKeys(*frame, std::string(wxString(keys).utf8_str()));
    nuvtest::PumpRounds(5);
  }

  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
};

// NUV_SCREENSHOT_DIR=<folder> keeps a picture of the window.
inline void KeepPicture(wxWindow& window, const std::string& name) { nuvtest::KeepPicture(window, name); }

// The sample with a loop of three brands over one question, then a date
// question, at the end.
inline std::unique_ptr<CQuestionnaire> MakeLoopAndDateSample() {
  std::unique_ptr<CQuestionnaire> q = duvodi::MakeSampleQuestionnaire();
  auto add = [&q](std::int16_t element, std::int16_t type, const char* shortcut, std::int16_t level) -> CQuestion& {
    auto question = std::make_unique<CQuestion>(element, type, shortcut);
    question->SetCodeQuestion(q->NewQuestionId());
    question->SetLevel(level);
    question->SetLongCaption(std::string("Libellé de ") + shortcut);
    question->SetShortCaption(shortcut);
    return *q->GetAdrQuestion(q->AddQuestion(std::move(question)));
  };
  CQuestion& loop = add(nuv::kElementLoop, 1, "MARQUES", 1);
  for (const char* brand : {"Arabica", "Robusta", "Moka"})
    loop.AddModalite(std::make_unique<CModalite>(q->NewResponseId(), brand));
  loop.m_maxResponses = 3;
  add(nuv::kElementQuestion, nuv::kTypeNumeric, "NOTE", 2);
  CQuestion& date = add(nuv::kElementQuestion, nuv::kTypeDate, "VISITE", 1);
  date.m_dateKind = 0;
  return q;
}

// The index of the first element of that kind (and question type, when given).
inline int FindElement(const CQuestionnaire& q, std::int16_t element, int type = -1) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).GetTypeElement() == element && (type < 0 || q.GetQuestion(i).GetTypeQuestion() == type))
      return i;
  return -1;
}

// The first question of the sample whose element is a question.
inline int FirstQuestion(const CQuestionnaire& q) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).EstQuestion()) return i;
  return -1;
}

}  // namespace pagetest
