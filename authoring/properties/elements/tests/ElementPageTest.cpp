// The general page "Général" and the "HTML" page, driven through a sheet on
// the test display over the bundled sample: one element and several that
// differ, every field by its control id, the copies checked after the apply,
// the third states and empty fields of differing values, Enter, the colour
// and font choosers, the enlarged editor, and texts too long to edit.
#include <gtest/gtest.h>

#include <clocale>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/properties/elements/ElementPage.h"
#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/HTMLPropertyPage.h"
#include "authoring/properties/elements/tests/ElementSheetHost.h"
#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Police.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi {
namespace {

using namespace platform::ui;
using nuvtest::CDialogUser;
using G = CElementPage;
using H = CHTMLPropertyPage;

// The fixture owns a host with the sample screen and the sheet currently open over it. A test
// prepares elements through m_host, then passes Run a driver that works the controls while the
// sheet is modal. What the driver reads goes into locals, which are checked after Run returns
// together with the elements and the host's undo records.
class ElementPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp also keeps the test body from running, so no sheet is built where there
    // is no display.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    RegisterDuvodiStrings();
    LastElementPage() = 0;
  }

  // Opens the sheet on its first page over `positions` and gives `drive` the user and the
  // sheet once it is on screen; the driver ends the sheet.
  int Run(const std::vector<int>& positions,
          const std::function<void(CDialogUser&, CElementPropertySheet&)>& drive) {
    // The last page is state outside the fixture, so it is reset before each sheet. Tests that
    // call Run twice rely on it: the question test leaves its first sheet on the HTML page and
    // reads the general page in the second.
    LastElementPage() = 0;
    // The new sheet is built before the assignment destroys the one from an earlier Run. It stays
    // in m_sheet after Run returns, until the next Run or the end of the test.
    m_sheet = std::make_unique<CElementPropertySheet>(m_host, m_host.Screen(), positions, nullptr);
    // The answer is queued before DoModal because that call blocks until the sheet ends. Capturing
    // by reference is fine here, since the driver runs inside DoModal while Run's arguments still
    // exist.
    nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
      CDialogUser user(window);
      // An ASSERT in a driver or helper returns from that function only; the code that called it
      // goes on.
      ASSERT_TRUE(user.Ready());
      drive(user, *m_sheet);
    });
    const int result = m_sheet->DoModal();
    // Nothing may be left in the queue: a leftover answer means that a dialog the driver expected,
    // such as a colour or font chooser, did not open.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    return result;
  }
  // Gives null both when the sheet lacks the page and when the page lacks the control.
  static wxWindow* Control(CElementPropertySheet& sheet, EElementPage page, int id) {
    CElementPropertyPage* p = sheet.Page(page);
    return p ? p->GetDlgItem(id) : nullptr;
  }
  // A control that is not a text field also gives null here. Most callers dereference the result
  // at once, so the id must be that of a text field on a page the sheet has.
  static wxTextCtrl* Text(CElementPropertySheet& sheet, EElementPage page, int id) {
    return dynamic_cast<wxTextCtrl*>(Control(sheet, page, id));
  }
  static void Show(CElementPropertySheet& sheet, EElementPage page) {
    // Pages() runs parallel to the tabs: entry i names the page behind tab i. A page the sheet
    // lacks matches no entry and leaves the active page as it is.
    for (int i = 0; i < sheet.Sheet().GetPageCount(); ++i)
      if (sheet.Pages()[static_cast<std::size_t>(i)] == page) sheet.Sheet().SetActivePage(i);
    nuvtest::PumpRounds();
  }
  // A list's choice as the user makes it: the list opened, the item taken with the keys.
  static void Choose(CElementPropertySheet& sheet, int id, int item) {
    // Looks on the general page only; item is the zero-based index in the list. A list that is not
    // on screen cannot be opened by the user, so its page is brought to the front first.
    auto* box = dynamic_cast<wxChoice*>(Control(sheet, EElementPage::General, id));
    ASSERT_NE(box, nullptr) << id;
    if (!box->IsShownOnScreen()) Show(sheet, EElementPage::General);
    EXPECT_TRUE(nuvtest::ChooseFromList(*box, item)) << id;
  }
  // Selects the whole text of a field by a click and types `text` over it.
  static void TypeInto(CDialogUser& user, wxTextCtrl& edit, const std::string& text) {
    // The click comes before SelectAll because taking the focus can itself fill a field with the
    // first element's value. Selecting afterwards covers that text too, so the typing replaces it
    // instead of adding to it.
    ASSERT_TRUE(user.Click(edit));
    edit.SelectAll();
    // Typing an empty string would send no key and leave the selected text in place, so emptying a
    // field takes the Delete key.
    if (text.empty())
      user.Key(WXK_DELETE);
    else
      user.Type(text);
    nuvtest::PumpRounds();
  }
  // Refers to the live element on the screen. A test that needs the state before an edit must copy
  // it, as beforeA and beforeB do.
  const CElement& At(int position) { return *m_host.Screen().GetAdrElement(position); }

  // Declared before m_sheet, so it is destroyed after it: the sheet was built over this host and
  // its screen.
  test::CElementSheetHost m_host;
  std::unique_ptr<CElementPropertySheet> m_sheet;
};

TEST_F(ElementPageTest, TheQuestionFieldNamesTheQuestionAndItsResponse) {
  const CQuestionnaire& q = m_host.Questionnaire();
  CElement element(kElemSingle);
  const CQuestion* question = nullptr;
  ASSERT_TRUE(q.FindQuestionById(At(m_host.PositionOf(kElemSingle)).GetCodeQuestion(), question));
  // The next line takes response 0, so the question must have at least one.
  ASSERT_GT(question->GetNbreModalite(), 0);
  const CModalite& response = question->GetModalite(0);
  const std::string shortcut = question->GetShortcut();
  // The response code picks the suffix: 0 adds none, -3 and -1 have fixed texts, a code of the
  // question adds that response's short caption, and an unknown code such as 987654 adds
  // "{Inconnu}". An unknown question gives an empty text whatever the response.
  struct Case {
    std::int32_t question, response;
    std::string shown;
  } cases[] = {
      {question->GetCodeQuestion(), 0, shortcut},
      {question->GetCodeQuestion(), -3, shortcut + "::Autre(s) (spécifier)"},
      {question->GetCodeQuestion(), -1, shortcut + "::Non-Réponse"},
      {question->GetCodeQuestion(), response.GetCode(),
       shortcut + "::" + response.GetShortCaption()},
      {question->GetCodeQuestion(), 987654, shortcut + "::{Inconnu}"},
      {987654, 0, ""},
  };
  for (const Case& c : cases) {
    element.SetCodeQuestion(c.question);
    element.SetCodeModalite(c.response);
    EXPECT_EQ(CElementPage::QuestionText(&q, element), c.shown) << c.question << " " << c.response;
  }
  // The open page shows it for one element, and nothing for two with the same question.
  const int one = m_host.PositionOf(kElemSingle);
  // Set before the sheet opens, so the field must show the shortcut followed by "::Autre(s)
  // (spécifier)".
  m_host.Screen().GetAdrElement(one)->SetCodeModalite(-3);
  std::string shownForOne, shownForTwo;
  Run({one}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    shownForOne = Text(sheet, EElementPage::General, G::IDC_QUESTION)->GetValue().utf8_str().data();
    nuvtest::KeepPicture(*sheet.Sheet().GetSafeHwnd(), "duvodi-element-sheet-general");
    Show(sheet, EElementPage::Html);
    nuvtest::KeepPicture(*sheet.Sheet().GetSafeHwnd(), "duvodi-element-sheet-html");
    ASSERT_TRUE(user.Click(IDCANCEL));
  });
  EXPECT_EQ(shownForOne, shortcut + "::Autre(s) (spécifier)");
  const int two = m_host.AddDifferent(kElemSingle);
  Run({one, two}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    shownForTwo = Text(sheet, EElementPage::General, G::IDC_QUESTION)->GetValue().utf8_str().data();
    ASSERT_TRUE(user.Click(IDCANCEL));
  });
  EXPECT_EQ(shownForTwo, "");
}

TEST_F(ElementPageTest, GeneralPageOverTwoDifferingElementsChangesOnlyWhatWasEditedAsOneStep) {
  const int a = m_host.PositionOf(kElemSingle);
  const int b = m_host.AddDifferent(kElemSingle);
  // Both borders get the same value, which makes the border the one list checked here that shows a
  // choice; the alignment and sub-form lists differ and show none.
  m_host.Screen().GetAdrElement(a)->m_border = -1;
  m_host.Screen().GetAdrElement(b)->m_border = -1;
  // Only the first element gets this font. The name "Arial", the size of 10 points and the
  // character set 2 are each looked for later, to show that the first element supplies the
  // starting font.
  m_host.Screen().GetAdrElement(a)->m_police = CPolice("Arial", 10, false, false, false, 2);
  // Copies, not references: the sheet changes the elements in place, and the checks below need the
  // old values.
  const CElement beforeA = At(a), beforeB = At(b);
  // The starting numbers are results that no check below accepts. The lists start at -2 because
  // wxNOT_FOUND is -1 and is the expected selection for differing values, so a read that never
  // took place cannot pass.
  struct Shown {
    std::string caption, left, width, font;
    int alignment = -2, border = -2, subform = -2;
    bool transparent = false;
    int beeps = -1;
    std::string leftAfterEmpty;
  } shown;
  const int result = Run({a, b}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    auto text = [&](int id) {
      return std::string(Text(sheet, EElementPage::General, id)->GetValue().utf8_str());
    };
    auto choice = [&](int id) {
      return dynamic_cast<wxChoice*>(Control(sheet, EElementPage::General, id))->GetSelection();
    };
    // Differing values show nothing; the border of -1 on both reads "3D".
    shown.caption = text(G::IDC_CAPTION);
    shown.left = text(G::IDC_LEFT);
    shown.alignment = choice(G::IDC_ALIGNMENT);
    shown.border = choice(G::IDC_BORDER);
    shown.subform = choice(G::IDC_SUBFORM);
    shown.font =
        dynamic_cast<wxStaticText*>(Control(sheet, EElementPage::General, G::IDC_FONT_NAME))
            ->GetLabel()
            .utf8_str()
            .data();
    // Focusing a position field shows the first element's value; leaving empties it.
    wxTextCtrl& left = *Text(sheet, EElementPage::General, G::IDC_LEFT);
    // The field is refilled in answer to the focus change, so the test pumps events until the text
    // arrives. The 10 is the first element's left edge in pixels.
    ASSERT_TRUE(user.Click(left));
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return left.GetValue() == "10"; })) << left.GetValue();
    // The click on another field is what takes the focus away from the left field.
    ASSERT_TRUE(user.Click(*Text(sheet, EElementPage::General, G::IDC_TOP)));
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return left.GetValue().empty(); }));
    // An empty position changes nothing and Enter beeps there.
    TypeInto(user, left, "");
    user.Key(WXK_RETURN);
    nuvtest::PumpRounds();
    // The count must come to exactly 1, so nothing before this Enter may have sounded the bell,
    // neither the focus changes nor the emptying.
    shown.beeps = sheet.Page(EElementPage::General)->BeepCount();
    EXPECT_TRUE(sheet.Sheet().IsOpen());
    EXPECT_FALSE(sheet.Page(EElementPage::General)->IsChanged());
    // 12 pixels from the left, a caption, one width, the alignment and the sub-form.
    TypeInto(user, left, "12");
    TypeInto(user, *Text(sheet, EElementPage::General, G::IDC_CAPTION), "C");
    TypeInto(user, *Text(sheet, EElementPage::General, G::IDC_WIDTH), "64");
    Choose(sheet, G::IDC_ALIGNMENT, 1);
    Choose(sheet, G::IDC_SUBFORM, 0);
    // The transparent box: a click writes the ticked state into both.
    auto* transparent =
        dynamic_cast<wxCheckBox*>(Control(sheet, EElementPage::General, G::IDC_TRANSPARENT));
    ASSERT_TRUE(user.Click(*transparent));
    nuvtest::PumpRounds();
    // The state after the click is kept and compared with both elements later, so the test does
    // not depend on what the box showed at first.
    shown.transparent = transparent->GetValue();
    // The background from the colour dialog; a cancelled one changes nothing.
    nuvtest::Prompter().AnswerColour(std::nullopt);
    // This click uses the cancelled answer queued just before it. Answers are queued one at a time
    // ahead of the click that opens their dialog, so the text colour must stay and only the
    // background becomes 0x123456.
    ASSERT_TRUE(user.Click(G::IDC_FORE));
    nuvtest::Prompter().AnswerColour(0x123456);
    ASSERT_TRUE(user.Click(G::IDC_BACK));
    nuvtest::PumpRounds();
    // The font dialog: 12 points bold italic.
    nuvtest::Prompter().AnswerDialog([](CModalWindow& window) {
      auto& font = dynamic_cast<CFontDialog&>(window);
      EXPECT_EQ(font.Choice().faceName, "Arial");
      // The dialog counts in tenths of a point, so the first element's 10 points arrive as 100.
      EXPECT_EQ(font.Choice().pointTenths, 100);
      FontChoice chosen = font.Choice();
      chosen.faceName = "DejaVu Sans";
      chosen.pointTenths = 125;
      chosen.weight = 700;
      chosen.italic = true;
      font.Choose(chosen);
    });
    ASSERT_TRUE(user.Click(G::IDC_FONT));
    // The new name on the page shows that the chosen font has come back, so OK is not clicked too
    // early.
    EXPECT_TRUE(nuvtest::PumpUntil([&] {
      return dynamic_cast<wxStaticText*>(Control(sheet, EElementPage::General, G::IDC_FONT_NAME))
                 ->GetLabel() == "DejaVu Sans";
    }));
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown.caption, "");
  EXPECT_EQ(shown.left, "");
  EXPECT_EQ(shown.alignment, wxNOT_FOUND);
  // A stored border of -1 is shown as item 2, "3D". Showing it must not store it: both elements
  // still hold -1 after OK, as checked below.
  EXPECT_EQ(shown.border, 2);
  EXPECT_EQ(shown.subform, wxNOT_FOUND);
  EXPECT_EQ(shown.font, "Arial");
  EXPECT_EQ(shown.beeps, 1);
  // All the edits, over both elements, must end in a single undo record that lists the two
  // positions in order.
  ASSERT_EQ(m_host.records.size(), 1u);
  EXPECT_EQ(m_host.records[0].positions, (std::vector<int>{a, b}));
  for (int position : {a, b}) {
    const CElement& e = At(position);
    const CElement& was = position == a ? beforeA : beforeB;
    SCOPED_TRACE(position);
    EXPECT_EQ(e.GetLibelle(), "C");
    // Rectangles are stored at 15 units to the pixel, so the 12 typed becomes 12 * 15 = 180.
    EXPECT_EQ(e.m_rect.m_x, 180);
    EXPECT_EQ(e.m_rect.m_width, 64 * 15);
    EXPECT_EQ(e.m_rect.m_y, was.m_rect.m_y);
    EXPECT_EQ(e.m_rect.m_height, was.m_rect.m_height);
    EXPECT_EQ(e.m_alignment, 1);
    EXPECT_EQ(e.m_subFormPosition, 0);
    EXPECT_EQ(e.m_border, -1) << "no border was chosen";
    EXPECT_EQ(e.m_transparent != 0, shown.transparent);
    EXPECT_EQ(e.m_backColour, 0x123456u);
    EXPECT_EQ(e.m_textColour, was.m_textColour);
    EXPECT_EQ(e.m_auto, was.m_auto);
    // 12.5 points chosen: whole points are kept; the first element's
    // character set stays.
    EXPECT_EQ(e.m_police.GetFaceName(), "DejaVu Sans");
    EXPECT_DOUBLE_EQ(e.m_police.GetSize(), 12);
    EXPECT_TRUE(e.m_police.IsBold());
    EXPECT_TRUE(e.m_police.IsItalic());
    EXPECT_FALSE(e.m_police.IsUnderline());
    // The second element gets this character set too, because the whole font is written to both.
    EXPECT_EQ(e.m_police.GetCharSet(), 2);
  }
  // Untouched differing values stay each element's own.
  EXPECT_EQ(At(a).m_htmlBefore, beforeA.m_htmlBefore);
  EXPECT_EQ(At(b).m_htmlBefore, beforeB.m_htmlBefore);
}

TEST_F(ElementPageTest, TheCaptionFromTheQuestionnaireLocksTheCaptionAndTheEnlargedEditorWritesIt) {
  const int label = m_host.PositionOf(kElemLabel);
  // Each flag starts at the opposite of what is expected, so a driver that stops early makes the
  // test fail.
  bool lockedAtOpen = false, lockedAfterClick = true;
  Run({label}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    wxTextCtrl& caption = *Text(sheet, EElementPage::General, G::IDC_CAPTION);
    wxWindow& enlarge = *Control(sheet, EElementPage::General, G::IDC_ENLARGE);
    // Either control being disabled counts as locked here, since both must be usable at first.
    // After the click both must be disabled, hence the && there.
    lockedAtOpen = !caption.IsEnabled() || !enlarge.IsEnabled();
    // The enlarged editor's text comes back into the caption and applies.
    nuvtest::Prompter().AnswerDialog(
        [](CModalWindow& window) {
          CDialogUser editor(window);
          ASSERT_TRUE(editor.Ready());
          auto* text = editor.Dialog().Item<wxTextCtrl>(CMaximizedEditDlg::IDC_MULTI);
          ASSERT_NE(text, nullptr);
          // The caret goes to the end so that the typing adds to the caption: "Element 1" becomes
          // "Element 1 long".
          text->SetInsertionPointEnd();
          editor.Type(" long");
          EXPECT_TRUE(nuvtest::PumpUntil([&] { return text->GetValue().EndsWith(" long"); }));
          ASSERT_TRUE(editor.Click(CMaximizedEditDlg::IDC_CLOSE));
        },
        CMaximizedEditDlg::IDD);
    ASSERT_TRUE(user.Click(enlarge));
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return caption.GetValue() == "Element 1 long"; }))
        << caption.GetValue();
    ASSERT_TRUE(user.Click(G::IDC_FROM_QUESTIONNAIRE));
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return !caption.IsEnabled(); }));
    lockedAfterClick = !caption.IsEnabled() && !enlarge.IsEnabled();
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_FALSE(lockedAtOpen);
  EXPECT_TRUE(lockedAfterClick);
  // Ticking the box locks the field but leaves the caption just edited in place, and both changes
  // are written.
  EXPECT_EQ(At(label).GetLibelle(), "Element 1 long");
  EXPECT_TRUE(At(label).m_captionFromQuestionnaire);
  // Ticked, the next sheet opens with the caption locked.
  Run({label}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    lockedAtOpen = !Text(sheet, EElementPage::General, G::IDC_CAPTION)->IsEnabled() &&
                   !Control(sheet, EElementPage::General, G::IDC_ENLARGE)->IsEnabled();
    ASSERT_TRUE(user.Click(IDCANCEL));
  });
  EXPECT_TRUE(lockedAtOpen);
  // The second sheet was cancelled, so the only record is the one from the first.
  EXPECT_EQ(m_host.records.size(), 1u);
}

TEST_F(ElementPageTest, HtmlPageOverTwoDifferingElementsAndTheGeneralPageMakeOneStep) {
  const int a = m_host.PositionOf(kElemNumeric);
  const int b = m_host.AddDifferent(kElemNumeric);
  // Each pair is made to differ so that its field opens without a common value: the code before
  // shows empty and the error box takes its third state.
  m_host.Screen().GetAdrElement(a)->m_htmlBefore = "a";
  m_host.Screen().GetAdrElement(b)->m_htmlBefore = "b";
  m_host.Screen().GetAdrElement(a)->m_errorControl = true;
  m_host.Screen().GetAdrElement(b)->m_errorControl = false;
  m_host.Screen().GetAdrElement(a)->m_htmlInputType = "tel";
  m_host.Screen().GetAdrElement(b)->m_htmlLine = "<tr class=x>";
  const CElement beforeA = At(a), beforeB = At(b);
  std::string before, focused;
  // Again the opposite of the expected states: undetermined at opening, unchecked after one click.
  wxCheckBoxState errorShown = wxCHK_CHECKED, errorAfter = wxCHK_UNDETERMINED;
  bool lineEmpty = false;
  const int result = Run({a, b}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    // One edit on the general page.
    TypeInto(user, *Text(sheet, EElementPage::General, G::IDC_HEIGHT), "33");
    Show(sheet, EElementPage::Html);
    wxTextCtrl& beforeEdit = *Text(sheet, EElementPage::Html, H::IDC_BEFORE);
    before = beforeEdit.GetValue().utf8_str().data();
    lineEmpty = Text(sheet, EElementPage::Html, H::IDC_LINE)->GetValue().empty();
    auto* error =
        dynamic_cast<wxCheckBox*>(Control(sheet, EElementPage::Html, H::IDC_ERROR_CONTROL));
    errorShown = error->Get3StateValue();
    ASSERT_TRUE(user.Click(beforeEdit));
    // The result of the wait is not tested here; the text is kept in focused and checked after the
    // sheet has closed.
    nuvtest::PumpUntil([&] { return beforeEdit.GetValue() == "a"; });
    focused = beforeEdit.GetValue().utf8_str().data();
    beforeEdit.SelectAll();
    user.Type("x");
    // Enter applies the code and goes no further: no new line, the sheet stays.
    user.Key(WXK_RETURN);
    nuvtest::PumpRounds();
    // Had Enter reached the multi-line field, the text would now hold a line break after the x.
    EXPECT_EQ(beforeEdit.GetValue(), "x");
    EXPECT_TRUE(sheet.Sheet().IsOpen());
    // The code after, typed at the end of the shared text.
    wxTextCtrl& after = *Text(sheet, EElementPage::Html, H::IDC_AFTER);
    ASSERT_TRUE(user.Click(after));
    // The typing is added to whatever both elements share here. The elements end up with exactly
    // "<br>", so that shared text was empty.
    after.SetInsertionPointEnd();
    user.Type("<br>");
    ASSERT_TRUE(user.Click(*error));
    nuvtest::PumpRounds();
    errorAfter = error->Get3StateValue();
    // An emptied input type is written empty.
    TypeInto(user, *Text(sheet, EElementPage::Html, H::IDC_INPUT_TYPE), "");
    // The code inside the control through its enlarged editor, multi-line
    // for this one-line field too.
    nuvtest::Prompter().AnswerDialog(
        [](CModalWindow& window) {
          CDialogUser editor(window);
          ASSERT_TRUE(editor.Ready());
          auto* multi = editor.Dialog().Item<wxTextCtrl>(CMaximizedEditDlg::IDC_MULTI);
          ASSERT_TRUE(multi && multi->IsShown());
          ASSERT_TRUE(editor.Click(*multi));
          editor.Type("data-x=1");
          EXPECT_TRUE(nuvtest::PumpUntil([&] { return multi->GetValue() == "data-x=1"; }));
          ASSERT_TRUE(editor.Click(CMaximizedEditDlg::IDC_CLOSE));
        },
        CMaximizedEditDlg::IDD);
    ASSERT_TRUE(user.Click(H::IDC_ENLARGE_CONTROL));
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] { return Text(sheet, EElementPage::Html, H::IDC_CONTROL)->GetValue() == "data-x=1"; }));
    // Apply must write the record at once, and with it the height typed on the general page, which
    // is no longer the active one.
    ASSERT_TRUE(user.Click(ID_APPLY_NOW));
    nuvtest::PumpRounds();
    EXPECT_EQ(m_host.records.size(), 1u) << "Apply";
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(before, "");
  EXPECT_EQ(focused, "a");
  EXPECT_EQ(errorShown, wxCHK_UNDETERMINED);
  EXPECT_EQ(errorAfter, wxCHK_UNCHECKED);
  EXPECT_TRUE(lineEmpty);
  // Apply then OK with nothing more: one undo record with both elements.
  ASSERT_EQ(m_host.records.size(), 1u);
  EXPECT_EQ(m_host.records[0].positions, (std::vector<int>{a, b}));
  for (int position : {a, b}) {
    const CElement& e = At(position);
    const CElement& was = position == a ? beforeA : beforeB;
    SCOPED_TRACE(position);
    EXPECT_EQ(e.m_htmlBefore, "x");
    EXPECT_EQ(e.m_htmlAfter, "<br>");
    EXPECT_FALSE(e.m_errorControl);
    // Emptying this field is an edit and is written to both elements, unlike an empty position
    // field, which changes nothing.
    EXPECT_EQ(e.m_htmlInputType, "");
    EXPECT_EQ(e.m_htmlControl, "data-x=1");
    // This field also opened empty because its values differ, but nobody edited it, so each
    // element keeps its own line.
    EXPECT_EQ(e.m_htmlLine, was.m_htmlLine);
    EXPECT_EQ(e.m_htmlFont, was.m_htmlFont);
    EXPECT_EQ(e.m_rect.m_height, 33 * 15);
  }
}

TEST_F(ElementPageTest, TextsOfAHundredThousandCharactersAreShownCutOrWholeAndNeverLost) {
  const int a = m_host.PositionOf(kElemOpen);
  std::string huge;
  // Sizes here are in UTF-8 bytes, where é takes two. A round adds 22 bytes plus the digits of i,
  // so the loop passes 100000 in round 3888 and resize cuts 22 bytes into that round's 26, inside
  // the closing tag. Another size or another text could split an é and leave invalid UTF-8.
  for (int i = 0; huge.size() < 100000; ++i)
    huge += "<span id=\"s" + std::to_string(i) + "\">é</span>";
  huge.resize(100000);
  CElement& element = *m_host.Screen().GetAdrElement(a);
  element.m_htmlControl = huge;
  element.m_htmlAfter = huge;
  element.SetLibelle(huge);
  bool controlEditable = true, afterEditable = false, afterWhole = false, captionWhole = false;
  std::size_t controlShown = 0;
  Run({a}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    // Compares byte lengths, as huge.size() counts bytes, not characters.
    captionWhole =
        Text(sheet, EElementPage::General, G::IDC_CAPTION)->GetValue().utf8_str().length() ==
        huge.size();
    Show(sheet, EElementPage::Html);
    auto* page = dynamic_cast<CHTMLPropertyPage*>(sheet.Page(EElementPage::Html));
    ASSERT_NE(page, nullptr);
    controlEditable = page->IsFieldEditable(H::IDC_CONTROL);
    afterEditable = page->IsFieldEditable(H::IDC_AFTER);
    controlShown = Text(sheet, EElementPage::Html, H::IDC_CONTROL)->GetValue().utf8_str().length();
    // A C string against a std::string compares the contents, so the whole text must match and not
    // just its length.
    afterWhole =
        Text(sheet, EElementPage::Html, H::IDC_AFTER)->GetValue().utf8_str().data() == huge;
    // The cut field takes no typing; another field's edit applies.
    ASSERT_TRUE(user.Click(*Text(sheet, EElementPage::Html, H::IDC_CONTROL)));
    // These keys must have no effect: the stored code is compared with the full text after OK.
    user.Type("zz");
    // Gives OK something to write. Without an edit there might be no record, and the test would
    // not show that writing the page spares the cut field.
    TypeInto(user, *Text(sheet, EElementPage::Html, H::IDC_INPUT_TYPE), "email");
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_TRUE(captionWhole);
  EXPECT_FALSE(controlEditable);
  EXPECT_LE(controlShown, CHTMLPropertyPage::kMaxLineText);
  // The cut may fall up to 3 bytes short of the limit, because a UTF-8 character has at most 4
  // bytes and must not be split.
  EXPECT_GT(controlShown, CHTMLPropertyPage::kMaxLineText - 4);
  EXPECT_TRUE(afterEditable);
  EXPECT_TRUE(afterWhole);
  ASSERT_EQ(m_host.records.size(), 1u);
  // The comparison sits inside EXPECT_TRUE, so a mismatch does not print two texts of 100000
  // bytes.
  EXPECT_TRUE(At(a).m_htmlControl == huge) << "the long code inside the control is kept whole";
  EXPECT_TRUE(At(a).m_htmlAfter == huge);
  EXPECT_TRUE(At(a).GetLibelle() == huge);
  EXPECT_EQ(At(a).m_htmlInputType, "email");
}

TEST_F(ElementPageTest, EnterInAListAppliesItsChoiceAndEnterInTheInputTypeEndsTheSheet) {
  const int a = m_host.PositionOf(kElemOpen);
  m_host.Screen().GetAdrElement(a)->m_border = -1;
  bool openAfterListEnter = false, changedAfterListEnter = false;
  const int result = Run({a}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    // "3D" is shown for -1: Enter in the list writes it.
    sheet.Page(EElementPage::General)->GotoDlgCtrl(G::IDC_BORDER);
    nuvtest::PumpRounds();
    // The selection is left as it is, so Enter alone has to mark the page as changed while the
    // sheet stays open.
    user.Key(WXK_RETURN);
    nuvtest::PumpRounds();
    openAfterListEnter = sheet.Sheet().IsOpen();
    changedAfterListEnter = sheet.Page(EElementPage::General)->IsChanged();
    Show(sheet, EElementPage::Html);
    TypeInto(user, *Text(sheet, EElementPage::Html, H::IDC_INPUT_TYPE), "tel");
    user.Key(WXK_RETURN);
    // No button is clicked: Enter in this one-line field has to close the sheet itself, with IDOK
    // as the result.
    EXPECT_TRUE(user.WaitClosed());
  });
  EXPECT_TRUE(openAfterListEnter);
  EXPECT_TRUE(changedAfterListEnter);
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(m_host.records.size(), 1u);
  // The shown item replaces the stored -1 because Enter confirmed it; where no choice is
  // confirmed, the -1 stays.
  EXPECT_EQ(At(a).m_border, 2);
  EXPECT_EQ(At(a).m_htmlInputType, "tel");
}

// A French user types "250,5" in "Largeur": the comma is refused with the
// bell and the field's tip, and so is the 5 that follows it, so the width
// stays 250 pixels; letters the same in every position field. Backspace
// ends the refusal: the digits typed after it count again.
TEST_F(ElementPageTest, APositionFieldRefusesACharacterItWouldDrop) {
  // With a null locale, setlocale only asks for the current one. The pointer may stop being valid
  // at the next call, so the name is copied before the locale changes.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // False where this locale is not installed; the test then runs in the locale already set and
  // expects the same results.
  const bool french = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
  const int a = m_host.PositionOf(kElemLabel);
  // Every refused character rings once. In "250,5" the comma and the 5 give 2. In "40.5" the point
  // and the 5 give 2, Backspace then removes the 0 that was kept, and the 2 makes "42" with no
  // further bell.
  struct Case {
    int id;
    const char* typed;
    bool backspaceThenTwo;  // then Backspace and "2"
    const char* shown;
    int beeps;
  } cases[] = {
      {G::IDC_WIDTH, "250,5", false, "250", 2},
      {G::IDC_LEFT, "1x2", false, "1", 2},
      {G::IDC_TOP, "7a", false, "7", 1},
      {G::IDC_HEIGHT, "40.5", true, "42", 2},
  };
  struct Seen {
    std::string value, tip;
    int beeps = 0;
  };
  std::vector<Seen> seen;
  const int result = Run({a}, [&](CDialogUser& user, CElementPropertySheet& sheet) {
    for (const Case& c : cases) {
      wxTextCtrl& field = *Text(sheet, EElementPage::General, c.id);
      // The page counts its beeps over all its fields, so each case needs the count from before
      // its typing.
      const int before = sheet.Page(EElementPage::General)->BeepCount();
      TypeInto(user, field, c.typed);
      if (c.backspaceThenTwo) {
        user.Key(WXK_BACK);
        user.Type("2");
        nuvtest::PumpRounds();
      }
      Seen s;
      s.value = field.GetValue().utf8_string();
      s.tip = field.GetToolTipText().utf8_string();
      s.beeps = sheet.Page(EElementPage::General)->BeepCount() - before;
      seen.push_back(s);
    }
    ASSERT_TRUE(user.Click(IDOK));
  });
  // The locale belongs to the whole process, so it is restored before the checks: the ASSERT below
  // can leave the test early, and later tests would then run in French.
  if (french) std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(result, IDOK);
  // Checked before the loop: a driver that stopped early would leave fewer results than cases.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].typed);
    EXPECT_EQ(seen[i].value, cases[i].shown);
    EXPECT_EQ(seen[i].tip, "Nombre entier de pixels");
    EXPECT_EQ(seen[i].beeps, cases[i].beeps);
  }
  // The element takes what the fields kept.
  const CRectPixels r = At(a).m_rect.ToRect();
  // ToRect gives pixels, so the numbers match what the fields kept, and the refused ",5" has not
  // changed the 250.
  EXPECT_EQ(r.Width(), 250);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.Height(), 42);
}

}  // namespace
}  // namespace duvodi
