// The icon edit, the enlarged editor and the text-entry dialog.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "authoring/properties/EnterTextDlg.h"
#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/properties/tests/GridTestUtil.h"
#include "authoring/screens/widgets/EditIcons.h"
#include "authoring/document/DuvodiStrings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include <wx/uiaction.h>
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
namespace ui = platform::ui;

namespace {

// Shows a CEditIcons on a panel and records the icon messages that reach that panel. Each message
// carries the identifier of the edit, 77, so an owner with several edits can tell them apart.
struct IconsFixture {
  IconsFixture() {
    frame = new wxFrame(nullptr, wxID_ANY, "icons", wxPoint(60, 60), wxSize(300, 120));
    panel = new wxPanel(frame);
    edit = new CEditIcons(panel, 77, wxPoint(10, 10), wxSize(200, 24));
    ui::BindMessage(*panel, CEditIcons::kRightIconClicked, [this](ui::WPARAM id, ui::LPARAM) {
      rightClicks.push_back(static_cast<int>(id));
      return ui::LRESULT(0);
    });
    ui::BindMessage(*panel, CEditIcons::kLeftIconClicked, [this](ui::WPARAM id, ui::LPARAM) {
      leftClicks.push_back(static_cast<int>(id));
      return ui::LRESULT(0);
    });
    frame->Show();
    // The frame must really be on screen before a simulated mouse click can hit it, so
    // construction waits for that and then lets pending events settle.
    nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); });
    nuvtest::PumpRounds(10);
  }
  ~IconsFixture() { frame->Destroy(); }
  // The windows belong to their wx parents. Destroying the frame takes the panel and the edit with
  // it, so neither is deleted separately.
  wxFrame* frame;
  wxPanel* panel;
  CEditIcons* edit;
  std::vector<int> rightClicks, leftClicks;
};

}  // namespace

TEST(EditIcons, TheRightIconNarrowsTheTextAndItsClicksReachTheOwner) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  IconsFixture f;
  EXPECT_FALSE(f.edit->HasRightIcon());
  EXPECT_EQ(f.edit->GetTextRect().width, 200);
  f.edit->SetRightIcon(kIconEnlarge);
  ASSERT_TRUE(f.edit->HasRightIcon());
  // The icon is 16 pixels wide and stands 3 pixels from the right edge, so it starts at 200 - 16 -
  // 3 = 181.
  EXPECT_EQ(f.edit->GetRightIconRect(), wxRect(200 - 16 - 3, 0, 16, 16));
  // GetRight gives the last pixel inside the rectangle, hence the + 1: the text ends at 181,
  // exactly where the icon begins.
  EXPECT_EQ(f.edit->GetTextRect().GetRight() + 1, 200 - 16 - 3);
  ASSERT_NE(f.edit->GetRightIconWindow(), nullptr);
  EXPECT_EQ(f.edit->GetRightIconWindow()->GetId(), 1);
  // Cursor: the arrow over the icon, the text cursor over the text.
  EXPECT_EQ(f.edit->CursorAt(wxPoint(190, 5)), wxCURSOR_ARROW);
  EXPECT_EQ(f.edit->CursorAt(wxPoint(20, 5)), wxCURSOR_IBEAM);
  // A real click on the icon square.
  nuvtest::CDialogUser* none = nullptr;
  (void)none;
  wxWindow* icon = f.edit->GetRightIconWindow();
  wxUIActionSimulator user;
  // The simulator works in screen coordinates, so the middle of the 16-pixel icon has to be
  // converted first.
  user.MouseMove(icon->ClientToScreen(wxPoint(8, 8)));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  // The click travels through the system's event queue, so the test keeps pumping until the panel
  // has received the message.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !f.rightClicks.empty(); }, 3000));
  EXPECT_EQ(f.rightClicks, std::vector<int>{77});
  // A release over the text is the edit's own.
  f.edit->OnButtonUp(wxPoint(20, 5));
  EXPECT_EQ(f.rightClicks.size(), 1u);
  EXPECT_TRUE(f.leftClicks.empty());
}

TEST(EditIcons, GeometryOfLowControlsMissingIconsAndTheLeftIcon) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  IconsFixture f;
  f.edit->SetSize(200, 12);
  f.edit->SetRightIcon(kIconEnlarge);
  // A control lower than its icon pushes the icon upwards: 12 - 16 = -4, which keeps the icon's
  // bottom on the control's bottom edge.
  EXPECT_EQ(f.edit->GetRightIconRect().y, -4);
  EXPECT_EQ(f.edit->GetRightIconRect().GetBottom() + 1, 12);
  f.edit->SetLeftIcon(kIconOwnValue);
  wxWindow* first = f.edit->GetLeftIconWindow();
  f.edit->SetLeftIcon(kIconInherited);
  EXPECT_EQ(f.edit->GetLeftIconWindow(), first);  // the same window, a new icon
  // The left icon takes 16 pixels and a gap of 3, so the text starts at 19. The release at (4, 4)
  // below therefore falls on the icon.
  EXPECT_EQ(f.edit->GetTextRect().x, 16 + 3);
  f.edit->OnButtonUp(wxPoint(4, 4));
  EXPECT_EQ(f.leftClicks, std::vector<int>{77});
  // An icon that cannot be loaded leaves that side without icon.
  f.edit->SetRightIcon(999999);
  EXPECT_FALSE(f.edit->HasRightIcon());
  EXPECT_EQ(f.edit->GetTextRect().GetRight() + 1, 200);
}

// A target in the lower half gets the editor above it: at y 600 it runs from 20 to 590, 10 pixels
// short of the target. Otherwise it goes below: at y 100 it starts at 100 + 20 + 10 = 130 and ends
// at 900 - 150 = 750. A target exactly at half, 450 of 900, still counts as upper. PlaceFor is
// pure geometry, so no display is needed.
TEST(MaximizedEdit, PlacementFollowsTheHalfOfTheScreenTheTargetIsIn) {
  const wxRect screen(0, 0, 1200, 900);
  struct Case {
    wxRect target;
    wxRect place;
  } cases[] = {
      {wxRect(100, 600, 80, 20), wxRect(200, 20, 800, 600 - 10 - 20)},
      {wxRect(100, 100, 80, 20), wxRect(200, 130, 800, 900 - 150 - 130)},
      {wxRect(100, 450, 80, 20), wxRect(200, 480, 800, 900 - 150 - 480)},
  };
  for (const Case& c : cases) EXPECT_EQ(CMaximizedEditDlg::PlaceFor(c.target, screen), c.place) << c.target.y;
}

TEST(MaximizedEdit, TheModelessEditorOfTheGridWritesBackOnlyAChange) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  gridtest::CGridFixture f;
  f.SelectRow(f.Row(gridtest::kText));
  auto* editor = dynamic_cast<CInPlaceEditPropItemString*>(f.grid->GetEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->GetRightIconId(), kIconEnlarge);
  // The modeless window is not handed to the test, so it is looked up among the top-level windows.
  // Visibility is tested too, because a closed window can stay in that list until wx deletes it.
  auto enlarged = [] {
    for (wxWindow* w : wxTopLevelWindows)
      if (w->GetId() == CMaximizedEditDlg::IDD && w->IsShown()) return w;
    return static_cast<wxWindow*>(nullptr);
  };
  // Opened and closed without typing: nothing is written or taken.
  editor->OnButtonUp(editor->GetRightIconRect().GetPosition() + wxPoint(4, 4));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return enlarged() != nullptr; }));
  wxWindow* window = enlarged();
  // FindWindow expects wx identifiers, so the dialog's control identifier is translated by WxIdOf
  // first.
  auto* text = dynamic_cast<wxTextCtrl*>(window->FindWindow(ui::CDialog::WxIdOf(CMaximizedEditDlg::IDC_MULTI)));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetValue(), "Bonjour");
  wxKeyEvent ctrlQ(wxEVT_CHAR_HOOK);
  ctrlQ.m_keyCode = 'Q';
  ctrlQ.m_controlDown = true;
  ctrlQ.SetEventObject(text);
  text->ProcessWindowEvent(ctrlQ);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return enlarged() == nullptr; }));
  EXPECT_TRUE(f.manager->changed.empty());
  // Typed into: the text goes back into the editor and the grid takes it.
  editor->OnButtonUp(editor->GetRightIconRect().GetPosition() + wxPoint(4, 4));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return enlarged() != nullptr; }));
  // The window and its text control are fetched again, since pointers from the first opening may
  // refer to a destroyed window.
  window = enlarged();
  text = dynamic_cast<wxTextCtrl*>(window->FindWindow(ui::CDialog::WxIdOf(CMaximizedEditDlg::IDC_MULTI)));
  ASSERT_NE(text, nullptr);
  // SetValue sends a text event, as typing does, whereas ChangeValue would not; the editor has to
  // notice a change here.
  text->SetValue(wxString::FromUTF8("Bonjour à tous"));
  wxKeyEvent escape(wxEVT_CHAR_HOOK);
  escape.m_keyCode = WXK_ESCAPE;
  escape.SetEventObject(text);
  text->ProcessWindowEvent(escape);  // Escape applies like OK
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return enlarged() == nullptr; }));
  EXPECT_EQ(f.manager->Item(gridtest::kText)->GetValueText(), "Bonjour à tous");
  // One entry means the row was written once for the whole edit, with nothing added by the first,
  // untouched opening.
  EXPECT_EQ(f.manager->changed, std::vector<std::int16_t>{gridtest::kText});
}

TEST(MaximizedEdit, TheModalEditorNotifiesTheTargetsParentAfterAChange) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "target", wxPoint(60, 500), wxSize(300, 100));
  wxPanel* panel = new wxPanel(frame);
  auto* target = new wxTextCtrl(panel, 1234, "court", wxPoint(5, 5), wxSize(200, 24));
  int changes = 0;
  // Counts text events that carry the target's own identifier, so that the parent is seen to be
  // told about its own control.
  panel->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) { changes += e.GetId() == 1234 ? 1 : 0; });
  frame->Show();
  nuvtest::PumpRounds(10);
  // The first pass closes the editor untouched and the second types one character, so both
  // outcomes of IsModified are covered.
  for (bool type : {false, true}) {
    nuvtest::Prompter().AnswerDialog(
        [type](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          // The double negative demands that the single-line field is visible, while the next line
          // demands that the multi-line one is hidden.
          EXPECT_FALSE(user.Dialog().GetDlgItem(CMaximizedEditDlg::IDC_SINGLE)->IsShown() == false);
          EXPECT_FALSE(user.Dialog().GetDlgItem(CMaximizedEditDlg::IDC_MULTI)->IsShown());
          if (type) user.Type("!");
          user.Key(WXK_RETURN);  // single line: Enter ends, adds no line
          if (user.Dialog().IsOpen()) EXPECT_TRUE(user.Click(CMaximizedEditDlg::IDC_CLOSE));
        },
        CMaximizedEditDlg::IDD);
    CMaximizedEditDlg dialog(target, false, nullptr, false, 1234);
    dialog.DoModal();
    EXPECT_EQ(dialog.IsModified(), type);
  }
  // The untouched pass sent no notice and the typed one sent a single notice, which makes 1 over
  // both passes.
  EXPECT_EQ(changes, 1);
  EXPECT_NE(target->GetValue().Find('!'), wxNOT_FOUND);
  EXPECT_EQ(target->GetValue().Find('\n'), wxNOT_FOUND);
  frame->Destroy();
}

namespace {
// Looks at the length alone: "12" passes and "1234" fails. Digits are left to the dialog's
// whole-number test.
bool OnlyDigitsAndShort(const std::string& text) { return text.size() < 3; }
}  // namespace

TEST(EnterText, TheNumberTestRunsBeforeTheCallersCheck) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RegisterDuvodiStrings();
  struct Case {
    bool whole;
    bool withCheck;
    const char* text;
    const char* message;  // part of the message shown, or null when accepted
  } cases[] = {
      {false, false, "", nullptr},
      {false, false, "n'importe quoi", nullptr},
      {true, false, "12", nullptr},
      {true, false, "douze", "Veuillez entrer une valeur"},
      {true, true, "douze", "Veuillez entrer une valeur"},  // never reaches the check
      {true, true, "1234", "Entrez un libellé"},
      {false, true, "ab", nullptr},
  };
  for (const Case& c : cases) {
    // A message answer is queued just for the texts that are refused, and it also names the text
    // that the message must contain.
    if (c.message) nuvtest::Prompter().AnswerMessage(IDOK, c.message);
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(user.Dialog().GetDlgItemText(CEnterTextDlg::IDC_CAPTION), "Entrer script:");
          user.Dialog().SetDlgItemText(CEnterTextDlg::IDC_TEXT, c.text);
          ASSERT_TRUE(user.Click(IDOK));
          // A refused text leaves the dialog open, so it is cancelled here to let DoModal return.
          // That is why a refused case expects IDCANCEL.
          if (user.Dialog().IsOpen()) EXPECT_TRUE(user.Click(IDCANCEL));
        },
        CEnterTextDlg::IDD);
    CEnterTextDlg dialog;
    dialog.m_caption = "Entrer script:";
    dialog.m_wholeNumber = c.whole;
    // The comma joins both assignments under the one condition, so the check and the message for
    // its refusal are set together.
    if (c.withCheck) dialog.m_check = &OnlyDigitsAndShort, dialog.m_checkMessage = 63454;
    const int result = dialog.DoModal();
    EXPECT_EQ(result, c.message ? IDCANCEL : IDOK) << c.text;
    if (!c.message) {
      EXPECT_EQ(dialog.m_text, c.text);
    }
  }
}

// The right and bottom edges follow the client size with a margin of 10. For 560 by 130 the edit
// ends at 550, OK ends at 130 - 10 - 28 = 92 and Cancel at 120. For 40 by 20 the edit's right edge
// is 30, left of its fixed x of 150, so its width turns negative and is left that way.
TEST(EnterText, TheLayoutFollowsTheClientSizeWithoutClamping) {
  const CEnterTextDlg::Places start{wxRect(150, 10, 380, 20), wxRect(450, 60, 75, 23), wxRect(450, 90, 75, 23)};
  struct Case {
    wxSize client;
  } cases[] = {{wxSize(560, 130)}, {wxSize(700, 200)}, {wxSize(40, 20)}};
  for (const Case& c : cases) {
    const CEnterTextDlg::Places p = CEnterTextDlg::LayoutFor(c.client, start);
    EXPECT_EQ(p.edit.x, 150);
    EXPECT_EQ(p.edit.GetRight() + 1, c.client.x - 10);
    EXPECT_EQ(p.ok.GetRight() + 1, c.client.x - 10);
    EXPECT_EQ(p.cancel.GetRight() + 1, c.client.x - 10);
    EXPECT_EQ(p.ok.GetBottom() + 1, c.client.y - 10 - 28);
    EXPECT_EQ(p.cancel.GetBottom() + 1, c.client.y - 10);
    EXPECT_EQ(p.ok.width, 75);
  }
}
