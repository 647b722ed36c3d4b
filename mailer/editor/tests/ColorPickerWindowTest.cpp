// The colour picker as a user meets it: the mail window's colour buttons,
// the link appearance window's and the table designer's, the pointer moved
// over and clicked in the colour pages, More and Cancel.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "mailer/editor/ColorHexaWindow.h"
#include "mailer/editor/tests/PickerUser.h"
#include "mailer/editor/tests/UserSteps.h"
#include "mailer/editor/HexaColor.h"
#include "mailer/editor/LinkAppearenceWindow.h"
#include "mailer/editor/MailWindow.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/editor/PostrelApp.h"
#include "mailer/editor/TableDesignerWindow.h"
#include "mailer/editor/TipWindow.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/forms/FormToolBar.h"
#include "platform/ui/forms/InputBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace postrel;
using postrel::steps::CPickerUser;
namespace forms = platform::ui::forms;
using platform::ui::CModalWindow;

namespace {

// Each test starts with the main window loaded and one new mail open in m_mail, its profile and
// data kept in a temporary folder of its own. The picker's pages and last answer outlive a single
// dialog, so TearDown has to close the picker and empty the shared state.
class ColorPickerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both skips come before anything is created. GoogleTest still runs TearDown after a skip,
    // which is why it tests m_main and m_root first.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no web view";
    m_root = platform::files::CreateTempFolder("postrel-colour");
    ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    // Set before InitPostrel and the main window, so both start under m_locale.
    m_language.emplace(m_locale);
    platform::profile::CProfileStore::Instance().SetFolder(m_root + "/profile");
    InitPostrel();
    ResetState();
    // On a clean profile Load asks for the mail server. The handler answers in place of the input
    // box, so no dialog holds up the set-up.
    forms::SetInputBoxHandler([](const forms::InputBoxRequest&) -> std::optional<std::string> {
      return "smtp.example.org";
    });
    m_main = new CMdiMenu;
    m_main->Show();
    ASSERT_TRUE(m_main->Load(""));
    postrel::steps::CloseTip();
    Menu("mnuNew");
    // The new mail is the last in the list.
    m_mail = m_main->MailWindows().back();
    nuvtest::PumpRounds(10);
  }
  void TearDown() override {
    forms::SetInputBoxHandler({});
    // A test may end with the picker hidden but still loaded. It is closed while the state still
    // holds its page paths, and only then is the state emptied for the next test.
    CHexaColor().HexaClose();
    HexaColorState() = {};
    if (m_main) m_main->Destroy();
    // wxWidgets deletes a destroyed top-level window in idle time, so these rounds let it go
    // before its folder is removed and the language object is dropped.
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
    if (!m_root.empty()) platform::files::RemoveFolder(m_root);
    m_language.reset();
  }
  // Chosen from the bar with the pointer, the main window brought up first.
  void Menu(const char* name) {
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*m_main, m_main->MenuId(name))) << name;
    nuvtest::PumpRounds(5);
  }
  // A button of the mail window's formatting bar clicked; a greyed one is
  // refused.
  void Tool(const char* key) {
    auto* bar = m_mail->tbHTML;
    m_main->Raise();
    // The wait's result is not checked: if the bar never shows, the click below reports the
    // failure under the button's key.
    nuvtest::PumpUntil([&] { return bar->IsShownOnScreen(); }, 3000);
    EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*bar, bar->ButtonId(bar->IndexOfKey(key)))) << key;
  }
  // `open`, the gesture that brings the picker up, answered by `drive`: the
  // user in front of it once it is on screen, who ends it. True when the
  // driver ran to its end.
  static bool Picker(const std::function<void()>& open, const std::function<void(CPickerUser&)>& drive) {
    // Stays false when the dialog never came up or the driver stopped early, so a test cannot pass
    // on checks that never ran.
    bool driven = false;
    // Queued before open() is called, because the gesture runs the picker as a modal dialog and
    // returns only once somebody has ended it.
    nuvtest::Prompter().AnswerDialog(
        [&](CModalWindow& window) {
          CPickerUser u(window);
          ASSERT_TRUE(u.User().Ready());
          drive(u);
          // An ASSERT inside `drive` returns from `drive` alone. Without this test the code below
          // would go on to wait for a dialog that nobody is closing.
          if (HasFatalFailure()) return;
          EXPECT_TRUE(u.User().WaitClosed());
          driven = true;
        },
        CColorHexaWindow::IDD);
    open();
    return driven;
  }
  static std::string Body(CMailWindow* m) {
    return std::string(m->txtMailBody->GetValue().utf8_str());
  }

  std::string m_root;
  CMdiMenu* m_main = nullptr;
  // Under a window manager the tip of the day stays above the main window:
  // a click it is in the way of closes it first, as a user does.
  nuvtest::CAnswerInTheWay m_tipInTheWay{postrel::steps::CloseTipInTheWay};
  CMailWindow* m_mail = nullptr;
  // Read in SetUp, which runs after the constructors, so a derived fixture can still change it in
  // its own constructor.
  const char* m_locale = "en_US.UTF-8";  // the language the program starts in
  // Optional so that it can be made in SetUp, after the skips, and ended at a chosen point in
  // TearDown.
  std::optional<CTestLanguage> m_language;
};

// The same set-up under a French locale; only m_locale differs.
class ColorPickerWindowFrenchTest : public ColorPickerWindowTest {
 protected:
  ColorPickerWindowFrenchTest() { m_locale = "fr_FR.UTF-8"; }
};

// A real click in the middle of a button.
void Press(wxButton* button) {
  // Raised first, since another window lying over the button would take the click.
  button->GetParent()->Raise();
  nuvtest::PumpUntil([&] { return button->IsShownOnScreen(); });
  wxUIActionSimulator user;
  user.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
  // Lets the button see the pointer arrive before the click is sent.
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds(10);
}


}  // namespace

TEST_F(ColorPickerWindowTest, TheBodyColourButtonShowsTheFirstPagePointsAndPicksByThePointer) {
  m_mail->txtMailBody->SetValue("<html><body><p>Bonjour</p></body></html>");
  ASSERT_TRUE(Picker([&] { Tool("cmdBodyColor"); }, [](CPickerUser& u) {
    ASSERT_TRUE(u.Loaded(1));
    auto& d = u.Picker();
    EXPECT_EQ(d.GetWindowText(), "HexaColor");
    EXPECT_EQ(d.GetDlgItemText(CColorHexaWindow::kMore), "More >>");
    EXPECT_FALSE(d.GetDlgItem(CColorHexaWindow::kSecondColor)->IsShown());
    // At 15 twips to the pixel, 6060 / 15 = 404; the expanded window checked in the next test is
    // 10575 / 15 = 705.
    EXPECT_EQ(d.GetSafeHwnd()->GetClientSize().x, 404);  // 6060 twips
    postrel::steps::ExpectOwnBoxesAtEachSize(*d.GetSafeHwnd(), "colour picker");
    EXPECT_EQ(u.Label(), "");
    u.Point(9);
    EXPECT_EQ(u.Label(), "Color Code : #fffafa\nColor Name : snow");
    // off the grid: the label stays
    wxUIActionSimulator().MouseMove(
        d.GetDlgItem(CColorHexaWindow::kStatusFirst)->GetScreenRect().GetBottomLeft() + wxPoint(4, -4));
    // Time for a late hover event to arrive; without it an unchanged label would prove nothing.
    nuvtest::PumpRounds(20);
    EXPECT_EQ(u.Label(), "Color Code : #fffafa\nColor Name : snow");
    nuvtest::KeepPicture(*d.GetSafeHwnd(), "postrel-colour-picker-first");
    // The pick ends the dialog; Picker then waits for it to close.
    u.Pick(1);
  }));
  // The colour goes in as an attribute of the existing body tag, by the page's own word for it:
  // entry 1 gives "aqua" as both code and name, where other entries give a hexadecimal code.
  EXPECT_EQ(Body(m_mail), "<html><body bgcolor=\"aqua\"><p>Bonjour</p></body></html>");
  // An object made after the dialog has gone still reads its outcome, so the result does not live
  // in the CHexaColor that showed the picker.
  CHexaColor picker;
  EXPECT_FALSE(picker.isCancel());
  EXPECT_EQ(picker.GetColorCode(), "aqua");
  EXPECT_EQ(picker.GetColorName(), "aqua");
  // the editor closes the picker after its pick: both pages are gone
  EXPECT_FALSE(CColorHexaWindow::IsLoaded());
  // The state keeps the path after the file is deleted, which is what lets the test look for it.
  EXPECT_FALSE(platform::files::FileExists(HexaColorState().firstPage));
  EXPECT_FALSE(platform::files::FileExists(HexaColorState().secondPage));
}

TEST_F(ColorPickerWindowTest,
       MoreShowsTheSecondPageWhoseCellsPickAsTheFirstOnesAndEachLoadStartsCollapsed) {
  m_mail->txtMailBody->SetValue("<p>un mot</p>");
  // "<p>" and "un " take three characters each, so "mot" runs from 6 up to, but not including, 9.
  m_mail->txtMailBody->SetSelection(6, 9);
  ASSERT_TRUE(Picker([&] { Tool("cmdFontColor"); }, [](CPickerUser& u) {
    auto& d = u.Picker();
    ASSERT_TRUE(u.User().Click(CColorHexaWindow::kMore));
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return d.GetDlgItem(CColorHexaWindow::kSecondColor)->IsShown(); }));
    EXPECT_EQ(d.GetDlgItemText(CColorHexaWindow::kMore), "<< Hide");
    EXPECT_EQ(d.GetSafeHwnd()->GetClientSize().x, 705);  // 10575 twips
    // The second page loads on its own, so its cells can be pointed at only after this wait.
    ASSERT_TRUE(u.Loaded(2));
    u.Point(173);
    EXPECT_EQ(u.Label(), "Color Code : #f0fff0\nColor Name : Honeydew1");
    nuvtest::PumpRounds(10);
    nuvtest::KeepPicture(*d.GetSafeHwnd(), "postrel-colour-picker");
    u.Pick(173);
  }));
  EXPECT_EQ(Body(m_mail), "<p>un <font color=\"#f0fff0\">mot</font></p>");
  long from = 0, to = 0;
  // The selection moves with the word: the font tag adds 22 characters before it, so 6 to 9
  // becomes 28 to 31.
  m_mail->txtMailBody->GetSelection(&from, &to);
  EXPECT_EQ(std::string(m_mail->txtMailBody->GetRange(from, to).utf8_str()), "mot");

  // expanded when it last went, the next load is collapsed again; Cancel then
  // leaves the last pick and the body as they were
  const std::string before = Body(m_mail);
  ASSERT_TRUE(Picker([&] { Tool("cmdBodyColor"); }, [](CPickerUser& u) {
    auto& d = u.Picker();
    EXPECT_EQ(d.GetDlgItemText(CColorHexaWindow::kMore), "More >>");
    EXPECT_FALSE(d.GetDlgItem(CColorHexaWindow::kSecondColor)->IsShown());
    ASSERT_TRUE(u.User().Click(CColorHexaWindow::kMore));
    ASSERT_TRUE(u.User().Click(IDCANCEL));
  }));
  CHexaColor picker;
  // A cancel sets the mark but leaves the earlier code readable, so a caller must ask isCancel
  // before it uses GetColorCode.
  EXPECT_TRUE(picker.isCancel());
  EXPECT_EQ(picker.GetColorCode(), "#f0fff0");
  EXPECT_EQ(Body(m_mail), before);
  EXPECT_FALSE(CColorHexaWindow::IsLoaded());
  EXPECT_FALSE(platform::files::FileExists(HexaColorState().firstPage));

  // the close box and Escape count as Cancel
  for (bool escape : {false, true}) {
    ASSERT_TRUE(Picker([&] { Tool("cmdFontColor"); }, [&](CPickerUser& u) {
      // The cancelled picker above was left expanded, so this also shows that cancelling does not
      // carry the expansion over.
      EXPECT_FALSE(u.Picker().IsExpanded());
      if (escape)
        u.User().Key(WXK_ESCAPE);
      else
        u.Picker().GetSafeHwnd()->Close();
    }));
    // The object made before these dialogs reports each new outcome, as it reads the shared state
    // and not a copy.
    EXPECT_TRUE(picker.isCancel());
    EXPECT_EQ(Body(m_mail), before);
  }
}

// The mail window unloads the picker after each use, but the link window only hides it. Expansion,
// label and page files therefore survive between two picks here.
TEST_F(ColorPickerWindowTest, ThePickerStaysLoadedForTheLinkWindowAndShowsItselfAgainAsItWas) {
  m_mail->txtMailBody->SetValue("<html><head></head><body><a href=\"x\">x</a></body></html>");
  Menu("mnuEditLinkStyle");
  CLinkAppearenceWindow* link = CLinkAppearenceWindow::Current();
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->cmdChooseColor->IsEnabled());
  ASSERT_TRUE(Picker([&] { Press(link->cmdChooseColor); }, [](CPickerUser& u) {
    EXPECT_EQ(u.Picker().GetWindowText(), "Hexa Color");
    // Expanded on purpose before picking, so that the second showing has something to have kept.
    ASSERT_TRUE(u.User().Click(CColorHexaWindow::kMore));
    ASSERT_TRUE(u.Loaded(1));
    u.Point(35);
    u.Pick(35);
  }));
  EXPECT_EQ(std::string(link->txtColour->GetValue().utf8_str()), "#000000");
  EXPECT_EQ(link->m_pendingColour, "#000000");
  // hidden, not unloaded: the pages stay until it goes
  EXPECT_TRUE(CColorHexaWindow::IsLoaded());
  EXPECT_TRUE(platform::files::FileExists(HexaColorState().firstPage));
  EXPECT_TRUE(link->HasFlag(wxSTAY_ON_TOP));

  ASSERT_TRUE(Picker([&] { Press(link->cmdChooseColor); }, [](CPickerUser& u) {
    CHexaColor picker;
    EXPECT_FALSE(picker.isCancel());
    auto& d = u.Picker();
    // the same loaded window: still expanded, its label kept
    EXPECT_TRUE(d.GetDlgItem(CColorHexaWindow::kSecondColor)->IsShown());
    EXPECT_EQ(d.GetDlgItemText(CColorHexaWindow::kMore), "<< Hide");
    EXPECT_EQ(u.Label(), "Color Code : #000000\nColor Name : Black");
    ASSERT_TRUE(u.Loaded(2));
    // Picked from the second page without pressing More, which works only because the window came
    // back expanded.
    u.Pick(460);
  }));
  EXPECT_EQ(std::string(link->txtColour->GetValue().utf8_str()), "#90ee90");
  link->Close();
  nuvtest::PumpRounds(5);
}

TEST_F(ColorPickerWindowTest, TheTableDesignersButtonsColourTheTableAndTheSelectedCells) {
  Menu("mnuInsertTable");
  CTableDesignerWindow* d = m_main->Designer();
  ASSERT_NE(d, nullptr);
  nuvtest::PumpRounds(10);
  // Shared by both of the designer's colour buttons. Its checks are mostly EXPECT, because an
  // ASSERT in a lambda would not stop the test that calls it.
  auto pickWith = [&](wxButton* button, int entry) {
    EXPECT_TRUE(Picker([&] { Press(button); }, [&](CPickerUser& u) {
      EXPECT_EQ(u.Picker().GetWindowText(), "HexaColor");
      ASSERT_TRUE(u.Loaded(1));
      u.Pick(entry);
    }));
    EXPECT_FALSE(CColorHexaWindow::IsLoaded());  // closed after the pick
  };
  pickWith(d->cmdSelColor, 40);
  EXPECT_EQ(std::string(d->txtBgColor->GetValue().utf8_str()), "#bebebe");
  // The colour must reach the generated HTML as well as the text box.
  EXPECT_NE(d->m_table.CreateTable().find("#bebebe"), std::string::npos);
  // row 1 chosen (the rows' option, the first in the list), its second cell clicked
  postrel::steps::ClickRaised(d->optSelDetails[0]);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->optSelDetails[0]->GetValue(); }, 3000));
  postrel::steps::ChooseInChoice(d->cmbSel, 0);
  ASSERT_GT(d->lstSelDetails->GetItemCount(), 1);
  wxRect cell;
  ASSERT_TRUE(d->lstSelDetails->GetItemRect(1, cell));
  wxUIActionSimulator hand;
  // Ten pixels in from the cell's left edge and half way down, turned from list to screen
  // coordinates, which the simulator needs.
  hand.MouseMove(d->lstSelDetails->ClientToScreen(cell.GetPosition() + wxPoint(10, cell.height / 2)));
  nuvtest::PumpRounds(5);
  hand.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return d->lstSelDetails->GetSelectedItemCount() == 1; }, 3000));
  // The next gesture presses another button, so the display must first report this one as
  // released.
  ASSERT_TRUE(nuvtest::PumpUntil([] { return !wxGetMouseState().LeftIsDown(); }, 3000));
  pickWith(d->cmdSelDetailsColor, 78);
  EXPECT_EQ(std::string(d->txtDetailsColor->GetValue().utf8_str()), "#00ff00");
  EXPECT_EQ(std::string(d->lstSelDetails->GetItemText(1, 2).utf8_str()), "#00ff00");
  // Row 0 belongs to the same table row but was not clicked, so it must keep its own colour.
  EXPECT_NE(std::string(d->lstSelDetails->GetItemText(0, 2).utf8_str()), "#00ff00");  // not selected
  d->Close();
  nuvtest::PumpRounds(5);
}

TEST_F(ColorPickerWindowTest, PagesThatCannotBeWrittenAreSaidAndNoWindowOpens) {
  // With the folder gone the first page cannot be written, so the picker has to give up before it
  // shows a window.
  platform::files::RemoveFolder(ProgramFile("TempHtmFile"));
  const std::string before = Body(m_mail);
  nuvtest::Prompter().AnswerMessage(IDOK, "ColorCode1.htm");
  Tool("cmdBodyColor");
  // Nothing left pending means that the message naming ColorCode1.htm really appeared and used up
  // the queued answer.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(CColorHexaWindow::IsLoaded());
  EXPECT_EQ(Body(m_mail), before);
}

TEST_F(ColorPickerWindowFrenchTest, TheMoreButtonSpeaksFrenchBothWays) {
  EXPECT_TRUE(Picker([&] { Tool("cmdFontColor"); }, [](CPickerUser& u) {
    auto& d = u.Picker();
    EXPECT_EQ(d.GetDlgItemText(CColorHexaWindow::kMore), "Plus >>");
    ASSERT_TRUE(u.User().Click(CColorHexaWindow::kMore));
    // The caption is read only once the second page is shown, so it is the expanded one.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return d.GetDlgItem(CColorHexaWindow::kSecondColor)->IsShown(); }));
    EXPECT_EQ(d.GetDlgItemText(CColorHexaWindow::kMore), "<< Masquer");
    ASSERT_TRUE(u.User().Click(IDCANCEL));
  }));
}
