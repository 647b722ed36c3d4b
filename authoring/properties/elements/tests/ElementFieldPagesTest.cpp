// The entry-field, list, slider, recording and button pages of the element
// sheet on the test display, driven by control id over the fixture screen:
// one element and several that differ, the copies checked after OK, the
// third state of check boxes, Enter's beep, and one OK as one undo step.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "authoring/properties/elements/ButtonPropertyPage.h"
#include "authoring/properties/elements/EditPropertyPage.h"
#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/ListPropertyPage.h"
#include "authoring/properties/elements/RecordingPropertyPage.h"
#include "authoring/properties/elements/SliderPropertyPage.h"
#include "authoring/properties/elements/tests/ElementSheetHost.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/scripts/ScriptView.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/script/MasqueLanguage.h"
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

// GoogleTest builds a new fixture for each test, so every test starts with its own host and
// screen. Within one test the host is shared by all Run calls, so cases in a loop must reset the
// element fields and records they depend on.
class ElementFieldPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // The remembered page lives outside the fixture and would otherwise carry over from one test
    // to the next.
    LastElementPage() = 0;
  }

  // Opens the sheet over `positions` on `page`, runs `drive` on it and
  // presses OK when it leaves the sheet open; the sheet's result.
  int Run(const std::vector<int>& positions, EElementPage page,
          const std::function<void(CDialogUser&, CElementPropertyPage&)>& drive,
          const char* picture = nullptr) {
    CElementPropertySheet sheet(m_host, m_host.Screen(), positions, nullptr);
    CElementPropertyPage* shown = sheet.Page(page);
    EXPECT_NE(shown, nullptr);
    // The method returns a value, so the fatal ASSERT macros cannot be used in its own body. A
    // missing page is reported by the EXPECT above and ends the run with -1.
    if (!shown) return -1;
    // The answer has to be registered before DoModal, which does not return until the sheet
    // closes. The lambda captures locals by reference, which is sound because they outlive that
    // call.
    nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
      CDialogUser user(window);
      ASSERT_TRUE(user.Ready());
      nuvtest::PumpRounds();
      // The picture is taken before the drive, so it shows the page as it opened.
      if (picture) nuvtest::KeepPicture(*sheet.Sheet().GetSafeHwnd(), picture);
      drive(user, *shown);
      // A drive may close the sheet itself; OK is pressed only when it is still open.
      if (sheet.Sheet().IsOpen()) {
        ASSERT_TRUE(user.Click(IDOK));
      }
    });
    return sheet.DoModal(sheet.Sheet().GetPageIndex(shown));
  }

  // Types `text` in place of the edit's whole text, as a user does.
  static void Retype(CDialogUser& user, CElementPropertyPage& page, int id,
                     const std::string& text) {
    auto* edit = page.Item<wxTextCtrl>(id);
    ASSERT_NE(edit, nullptr) << id;
    ASSERT_TRUE(user.Click(*edit));
    edit->SelectAll();
    // Typing an empty text would send no key and leave the selected text in place, so Delete
    // clears it.
    if (text.empty())
      user.Key(WXK_DELETE);
    else
      user.Type(text);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return edit->GetValue().utf8_string() == text; })) << text;
  }

  // Gives the live element on the screen, not one of the sheet's copies. Tests use it to prepare
  // values before the sheet opens and to read them after OK. The position must exist, because the
  // pointer is dereferenced unchecked.
  CElement& At(int position) { return *m_host.Screen().GetAdrElement(position); }

  test::CElementSheetHost m_host;
};

// Each keystroke is a change: typing 141 stores 1, then 14, and 141 is
// refused. Enter on a refused text beeps; leaving it shows what is stored.
TEST_F(ElementFieldPagesTest, EntryFieldTakesColumnsUpTo140AndLinesUpTo20AndEnterBeepsOnTheRest) {
  using P = CEditPropertyPage;
  struct {
    int id;
    const char* typed;
    // What the element holds after OK, or nullopt when no keystroke gave a number in range. Typing
    // 150 passes through 1 and 15 before 150 is refused, so 15 stays; a "0" is refused at its
    // first key, so nothing is stored.
    std::optional<std::int16_t> stored;
    int beeps;
  } const cases[] = {
      {P::IDC_COLUMNS, "140", 140, 0},
      {P::IDC_COLUMNS, "141", 14, 1},
      {P::IDC_COLUMNS, "150", 15, 1},
      {P::IDC_COLUMNS, "0", std::nullopt, 1},
      {P::IDC_COLUMNS, "", std::nullopt, 1},
      {P::IDC_LINES, "20", 20, 0},
      {P::IDC_LINES, "21", 2, 1},
      {P::IDC_LINES, "0", std::nullopt, 1},
  };
  const int field = m_host.PositionOf(kElemOpen);
  At(field).m_columns = 30;
  At(field).m_lines = 3;
  // OK writes into this same element, so each case starts by putting back this copy with 30
  // columns and 3 lines.
  const CElement before = At(field);
  for (const auto& c : cases) {
    At(field) = before;
    m_host.records.clear();
    // No case expects -1, so a drive that stops before reading the counter cannot pass by chance.
    int beeps = -1;
    bool stayedOpen = false;
    std::string shownAfter;
    int arrowsAt = -1;
    Run({field}, EElementPage::EntryField, [&](CDialogUser& user, CElementPropertyPage& page) {
      EXPECT_EQ(page.GetDlgItemText(P::IDC_COLUMNS), "30");
      EXPECT_EQ(page.GetDlgItemText(P::IDC_LINES), "3");
      Retype(user, page, c.id, c.typed);
      // The arrows go on from the number last taken.
      auto* arrows =
          page.Item<wxSpinButton>(c.id == P::IDC_COLUMNS ? P::IDC_COLUMNS_SPIN : P::IDC_LINES_SPIN);
      ASSERT_NE(arrows, nullptr);
      arrowsAt = arrows->GetValue();
      // Enter stays in the field: the sheet does not close on it.
      user.Key(WXK_RETURN);
      nuvtest::PumpRounds();
      beeps = page.BeepCount();
      stayedOpen = page.GetSheet()->IsOpen();
      // Clicking the other field takes the focus away, which makes the edited field replace a
      // refused text with the number last taken: 141 turns back into 14.
      ASSERT_TRUE(user.Click(c.id == P::IDC_COLUMNS ? P::IDC_LINES : P::IDC_COLUMNS));
      nuvtest::PumpRounds();
      shownAfter = page.GetDlgItemText(c.id);
    });
    EXPECT_TRUE(stayedOpen) << c.typed;
    EXPECT_EQ(beeps, c.beeps) << c.typed;
    const std::int16_t edited = c.id == P::IDC_COLUMNS ? At(field).m_columns : At(field).m_lines;
    const std::int16_t other = c.id == P::IDC_COLUMNS ? At(field).m_lines : At(field).m_columns;
    // Columns and lines sit on the same page, so this checks that editing one does not write the
    // other.
    EXPECT_EQ(other, c.id == P::IDC_COLUMNS ? before.m_lines : before.m_columns) << c.typed;
    if (!c.stored) {
      // Nothing stored, nothing recorded.
      EXPECT_TRUE(m_host.records.empty()) << c.typed;
      EXPECT_EQ(edited, c.id == P::IDC_COLUMNS ? before.m_columns : before.m_lines) << c.typed;
      // The text returns to the element's original number, 30 or 3, even though the user typed "0"
      // or emptied the field. The arrows are not compared in these cases.
      EXPECT_EQ(shownAfter, std::to_string(edited)) << c.typed;
      continue;
    }
    EXPECT_EQ(m_host.records.size(), 1u) << c.typed;
    EXPECT_EQ(edited, *c.stored) << c.typed;
    EXPECT_EQ(shownAfter, std::to_string(*c.stored)) << c.typed;
    EXPECT_EQ(arrowsAt, *c.stored) << c.typed;
  }
}

TEST_F(ElementFieldPagesTest, EntryFieldsThatDifferShowNothingUntilFocusedAndTheArrowsStayInRange) {
  using P = CEditPropertyPage;
  const int a = m_host.PositionOf(kElemNumeric);
  const int b = m_host.PositionOf(kElemOpen);
  At(a).m_columns = 10;
  At(b).m_columns = 12;
  // Equal lines beside differing columns let one page show both behaviours: the lines field shows
  // 2 at once, while the columns field stays empty without focus.
  At(a).m_lines = At(b).m_lines = 2;
  Run(
      {a, b}, EElementPage::EntryField,
      [&](CDialogUser& user, CElementPropertyPage& page) {
        auto* columns = page.Item<wxTextCtrl>(P::IDC_COLUMNS);
        auto* lines = page.Item<wxTextCtrl>(P::IDC_LINES);
        ASSERT_TRUE(columns && lines);
        EXPECT_EQ(lines->GetValue(), "2");
        // Moving the focus to the lines field first gives a known start, whichever control had it
        // when the sheet opened.
        ASSERT_TRUE(user.Click(*lines));
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return columns->GetValue().empty(); }));
        // Focused from the keyboard, the field shows the first element's
        // value, selected (a click puts the caret where it lands).
        columns->SetFocus();
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return columns->GetValue() == "10"; }));
        long from = -1, to = -1;
        // The selection is polled because it may be set only after the text appears. From 0 to 2
        // covers both digits of "10".
        EXPECT_TRUE(nuvtest::PumpUntil([&] {
          columns->GetSelection(&from, &to);
          return from == 0 && to == 2;
        })) << from
            << " " << to;
        // Left without typing, it is empty again and nothing was edited.
        ASSERT_TRUE(user.Click(*lines));
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return columns->GetValue().empty(); }));
        // Showing the first element's 10 on focus must not count as typing; otherwise merely
        // passing through the field would write 10 over the other element's 12.
        EXPECT_FALSE(page.IsChanged());
        // The arrows run from 1 to 140, the numbers the field takes.
        auto* arrows = page.Item<wxSpinButton>(P::IDC_COLUMNS_SPIN);
        ASSERT_NE(arrows, nullptr);
        EXPECT_EQ(arrows->GetMin(), 1);
        EXPECT_EQ(arrows->GetMax(), 140);
        EXPECT_EQ(page.Item<wxSpinButton>(P::IDC_LINES_SPIN)->GetMax(), 20);
        // At either end a step keeps the number instead of wrapping round: 140 up stays 140 and 1
        // down stays 1. The order matters, because the last row leaves 1 in the field, and that is
        // the value OK stores below.
        for (const auto& [start, type, after] : {std::tuple{"139", wxEVT_SPIN_UP, "140"},
                                                 {"140", wxEVT_SPIN_UP, "140"},
                                                 {"1", wxEVT_SPIN_DOWN, "1"}}) {
          // ChangeValue sets the text without sending a text event, so the start number is not
          // itself an edit. The spin event then goes straight to the control's handler and the
          // arrow's own code does the change.
          columns->ChangeValue(start);
          wxSpinEvent step(type, arrows->GetId());
          step.SetEventObject(arrows);
          arrows->GetEventHandler()->ProcessEvent(step);
          EXPECT_EQ(page.GetDlgItemText(P::IDC_COLUMNS), after) << start;
        }
      },
      "duvodi-element-edit-page");
  ASSERT_EQ(m_host.records.size(), 1u);
  EXPECT_EQ(m_host.records[0].positions, (std::vector<int>{a, b}));
  for (int position : {a, b}) {
    // Both elements get the 1 left by the last arrow step, in place of their own 10 and 12. The
    // lines were focused but not edited and keep their 2.
    EXPECT_EQ(At(position).m_columns, 1) << position;
    EXPECT_EQ(At(position).m_lines, 2) << position;
  }
}

TEST_F(ElementFieldPagesTest, ListShowsTousForAllItemsAndWritesZeroForWords) {
  using P = CListPropertyPage;
  const int list = m_host.PositionOf(kElemResponseList);
  // Zero and negative numbers both show as "Tous". A stored -2 stays -2 when the field is left
  // alone, but typing "Tous" or emptying the field writes 0. A case without typed text opens the
  // sheet and presses OK, so it must record nothing.
  struct {
    std::int16_t lines;
    const char* shown;
    std::optional<std::string> typed;
    std::int16_t stored;
  } const cases[] = {
      {0, "Tous", std::nullopt, 0}, {-2, "Tous", std::nullopt, -2}, {5, "5", std::nullopt, 5},
      {5, "5", "Tous", 0},          {0, "Tous", "12", 12},          {5, "5", "", 0},
  };
  for (const auto& c : cases) {
    At(list).m_lines = c.lines;
    m_host.records.clear();
    Run({list}, EElementPage::List, [&](CDialogUser& user, CElementPropertyPage& page) {
      EXPECT_EQ(page.GetDlgItemText(P::IDC_VISIBLE), c.shown);
      if (c.typed) Retype(user, page, P::IDC_VISIBLE, *c.typed);
    });
    EXPECT_EQ(At(list).m_lines, c.stored) << c.shown;
    // Each typed case ends in one record, however many keystrokes it took: "12" is two changes but
    // one apply.
    EXPECT_EQ(m_host.records.size(), c.typed ? 1u : 0u) << c.shown;
  }
}

TEST_F(ElementFieldPagesTest, ListsThatDifferShowNoHierarchyAndTheFirstNumberOfItems) {
  using P = CListPropertyPage;
  const int a = m_host.PositionOf(kElemResponseList);
  const int b = m_host.AddDifferent(kElemResponseList);
  At(a).m_hierarchicalDisplay = 1;
  At(b).m_hierarchicalDisplay = 2;
  At(a).m_lines = 4;
  At(b).m_lines = 9;
  // Untouched, nothing is written.
  Run({a, b}, EElementPage::List, [&](CDialogUser& user, CElementPropertyPage& page) {
    auto* hierarchy = page.Item<wxChoice>(P::IDC_HIERARCHY);
    ASSERT_NE(hierarchy, nullptr);
    ASSERT_EQ(hierarchy->GetCount(), 3u);
    // The literal is split because a hexadecimal escape takes in every hex digit after it, and the
    // "fa" of the next letters would be read as part of \xA9. The entry's text begins with a
    // space.
    EXPECT_EQ(hierarchy->GetString(0).utf8_string(),
              " D\xC3\xA9"
              "faut");
    // Hierarchies that differ select no entry, while the number of items shows the first element's
    // 4. The field gives no sign that the other list holds 9, so the checks after OK matter.
    EXPECT_EQ(hierarchy->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(page.GetDlgItemText(P::IDC_VISIBLE), "4");
    EXPECT_EQ(page.Item<wxCheckBox>(P::IDC_SORT)->Get3StateValue(), wxCHK_UNCHECKED);
    ASSERT_TRUE(user.Click(P::IDC_VISIBLE));
    // Opening the choice and leaving it with Escape picks nothing, and the click in the number
    // field types nothing. Neither may count as an edit, so the lists keep their differing values.
    ASSERT_TRUE(user.Click(*hierarchy));
    user.Key(WXK_ESCAPE);
    nuvtest::PumpRounds();
  });
  EXPECT_TRUE(m_host.records.empty());
  EXPECT_EQ(At(b).m_hierarchicalDisplay, 2);
  // A choice goes to both; the number of items stays each element's own.
  Run({a, b}, EElementPage::List, [&](CDialogUser&, CElementPropertyPage& page) {
    auto* hierarchy = page.Item<wxChoice>(P::IDC_HIERARCHY);
    EXPECT_TRUE(nuvtest::ChooseFromList(*hierarchy, 0));
  });
  ASSERT_EQ(m_host.records.size(), 1u);
  EXPECT_EQ(At(a).m_hierarchicalDisplay, 0);
  EXPECT_EQ(At(b).m_hierarchicalDisplay, 0);
  // The shown 4 came from the first list and was never edited, so applying the hierarchy must not
  // copy it over the 9 of the second.
  EXPECT_EQ(At(a).m_lines, 4);
  EXPECT_EQ(At(b).m_lines, 9);
}

// Every three-state box of these pages: one element's flag turned over by a
// click; two that differ show the third state, and one click clears both.
TEST_F(ElementFieldPagesTest, ThreeStateBoxesShowDifferingFlagsAsTheThirdStateAndAClickClearsThem) {
  struct {
    std::int16_t kind;
    EElementPage page;
    int id;
    // A pointer to member lets one loop read and write a different flag in each case, as in
    // At(a).*c.flag.
    bool CElement::*flag;
  } const cases[] = {
      {kElemResponseList, EElementPage::List, CListPropertyPage::IDC_SORT, &CElement::m_sortItems},
      {kElemGauge, EElementPage::Slider, CSliderPropertyPage::IDC_TICKS, &CElement::m_showTicks},
      {kElemRecording, EElementPage::Recording, CRecordingPropertyPage::IDC_START_AT_LOAD,
       &CElement::m_startRecordingAtOnce},
      {kElemRecording, EElementPage::Recording, CRecordingPropertyPage::IDC_ALLOW_PAUSE,
       &CElement::m_allowPause},
  };
  for (const auto& c : cases) {
    const int a = m_host.PositionOf(c.kind);
    for (bool first : {false, true}) {
      At(a).*c.flag = first;
      m_host.records.clear();
      // A single element never shows the third state, so this start value fails the check if the
      // drive does not reach the box.
      wxCheckBoxState shown = wxCHK_UNDETERMINED;
      Run({a}, c.page, [&](CDialogUser& user, CElementPropertyPage& page) {
        shown = page.Item<wxCheckBox>(c.id)->Get3StateValue();
        ASSERT_TRUE(user.Click(c.id));
        nuvtest::PumpRounds();
      });
      EXPECT_EQ(shown, first ? wxCHK_CHECKED : wxCHK_UNCHECKED) << c.id;
      EXPECT_EQ(At(a).*c.flag, !first) << c.id;
      EXPECT_EQ(m_host.records.size(), 1u) << c.id;
    }
    const int b = m_host.AddDifferent(c.kind);
    // The flags are set by hand after AddDifferent, so they are sure to differ whatever values the
    // added element came with.
    At(a).*c.flag = true;
    At(b).*c.flag = false;
    m_host.records.clear();
    // Both start as checked, which neither check below expects, so a value that was never read
    // shows up as a failure.
    wxCheckBoxState shown = wxCHK_CHECKED, after = wxCHK_CHECKED;
    Run({a, b}, c.page, [&](CDialogUser& user, CElementPropertyPage& page) {
      auto* box = page.Item<wxCheckBox>(c.id);
      shown = box->Get3StateValue();
      ASSERT_TRUE(user.Click(c.id));
      nuvtest::PumpRounds();
      after = box->Get3StateValue();
    });
    EXPECT_EQ(shown, wxCHK_UNDETERMINED) << c.id;
    EXPECT_EQ(after, wxCHK_UNCHECKED) << c.id;
    // The first element had the flag set and the second did not. One click ends with both cleared,
    // not with each flag turned over.
    EXPECT_FALSE(At(a).*c.flag) << c.id;
    EXPECT_FALSE(At(b).*c.flag) << c.id;
    ASSERT_EQ(m_host.records.size(), 1u) << c.id;
    EXPECT_EQ(m_host.records[0].positions, (std::vector<int>{a, b}));
    // The recording kind appears in two cases, so the added element is marked deleted before the
    // next case looks up its kind and adds another.
    At(b).SetDeleted();
  }
}

TEST_F(ElementFieldPagesTest, EditsOnTheEntryFieldAndListPagesOfOneComboAreOneUndoStep) {
  const int combo = m_host.PositionOf(kElemResponseCombo);
  At(combo).m_columns = 8;
  At(combo).m_lines = 0;
  // The sheet is built here and not through Run, because the drive needs two of its pages. Both
  // pointers are taken before the sheet opens, and sheet owns what they point to, so it must stay
  // alive through the checks in the drive.
  CElementPropertySheet sheet(m_host, m_host.Screen(), {combo}, nullptr);
  CElementPropertyPage* edit = sheet.Page(EElementPage::EntryField);
  CElementPropertyPage* list = sheet.Page(EElementPage::List);
  ASSERT_TRUE(edit && list);
  // Asking for a page that the selection does not get returns null, which is why Run tests its
  // page before using it.
  EXPECT_EQ(sheet.Page(EElementPage::Slider), nullptr);
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    Retype(user, *edit, CEditPropertyPage::IDC_COLUMNS, "25");
    // Retype clicks the control, so the list page has to be in front first. The columns edit on
    // the page left behind is still pending and goes out with the same OK.
    sheet.Sheet().SetActivePage(list);
    nuvtest::PumpRounds();
    nuvtest::KeepPicture(*sheet.Sheet().GetSafeHwnd(), "duvodi-element-list-page");
    Retype(user, *list, CListPropertyPage::IDC_VISIBLE, "6");
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(sheet.DoModal(sheet.Sheet().GetPageIndex(edit)), IDOK);
  // One record holds both edits: 25 columns from the first page and 6 lines from the second, where
  // the list's number of visible items is kept in m_lines.
  ASSERT_EQ(m_host.records.size(), 1u);
  EXPECT_EQ(At(combo).m_columns, 25);
  EXPECT_EQ(At(combo).m_lines, 6);
}

TEST_F(ElementFieldPagesTest, SliderAndRecordingPagesShowTheirControls) {
  Run(
      {m_host.PositionOf(kElemGauge)}, EElementPage::Slider,
      [&](CDialogUser&, CElementPropertyPage& page) {
        // "Skin:" is shown and stays empty.
        EXPECT_EQ(page.GetDlgItemText(CSliderPropertyPage::IDC_SKIN), "");
      },
      "duvodi-element-slider-page");
  // The empty drive just lets Run take the picture and press OK. Opening either page and accepting
  // it unedited must record nothing.
  Run(
      {m_host.PositionOf(kElemRecording)}, EElementPage::Recording,
      [](CDialogUser&, CElementPropertyPage&) {}, "duvodi-element-recording-page");
  EXPECT_TRUE(m_host.records.empty());
}

// The button page: the click value is shown in its written form; "..." edits
// it in the script editor and OK there gives it to every selected button,
// going out when the sheet applies.
TEST_F(ElementFieldPagesTest, ButtonScriptIsEditedInTheScriptEditorAndGoesToEveryButton) {
  using P = CButtonPropertyPage;
  const int a = m_host.PositionOf(kElemActionButton);
  const int b = m_host.AddDifferent(kElemActionButton);
  // TranslateScript rewrites this string in place from the written form to the one kept in the
  // element. It serves as the expected value for both buttons later.
  std::string stored = "??AGE?? >= 18";
  ASSERT_TRUE(CMasqueLanguage(&m_host.Questionnaire(), -1).TranslateScript(stored, 1));
  // If the two forms were equal, the checks below could not tell a page that translates the script
  // from one that stores the written text as it is.
  ASSERT_NE(stored, "??AGE?? >= 18");
  // Two different scripts make the value mixed, so both the view on the page and the editor open
  // empty.
  At(a).SetDynamicResource("1");
  At(b).SetDynamicResource("2");
  // This text separates an editor that opened with an empty script from one that never opened.
  std::string opened = "not opened";
  bool applyEnabled = true;
  Run(
      {a, b}, EElementPage::Button,
      [&](CDialogUser& user, CElementPropertyPage& page) {
        auto* view = page.Item<scripts::CScriptView>(P::IDC_VIEW);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetScriptText(), "");
        EXPECT_TRUE(view->GetReadOnly());
        const wxRect placed = view->GetRect();
        EXPECT_EQ(placed.x, 10);
        EXPECT_EQ(placed.y, 40);
        // The editor opens from inside the sheet's own drive, so its answer is registered just
        // before the click that opens it. The prompter then handles a second modal window while
        // the first is still running.
        nuvtest::Prompter().AnswerDialog(
            [&](CModalWindow& editor) {
              CDialogUser inEditor(editor);
              ASSERT_TRUE(inEditor.Ready());
              // The cast is to a reference, so a window of another type throws instead of giving a
              // null pointer.
              auto& dialog = dynamic_cast<scripts::CScriptDlg&>(editor);
              opened = dialog.View()->GetScriptText();
              dialog.View()->SetScriptText("??AGE?? >= 18");
              ASSERT_TRUE(inEditor.Click(IDOK));
              inEditor.WaitClosed();
            },
            195);
        ASSERT_TRUE(user.Click(P::IDC_EDIT_SCRIPT));
        // The page shows the script as the user wrote it, although the element is to keep the
        // translated form.
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return view->GetScriptText() == "??AGE?? >= 18"; }));
        // OK in the editor changes only the page's pending edits. The buttons on the screen get
        // the script when the sheet's own OK applies them, which leads to the single record below.
        EXPECT_TRUE(page.Edits().IsChanged());
        // The page leaves Apply as it was; OK takes the script out.
        applyEnabled = page.GetSheet()->GetDlgItem(ID_APPLY_NOW)->IsEnabled();
      },
      "duvodi-element-button-page");
  EXPECT_EQ(opened, "");
  // The variable starts as true, so this also proves that the drive got as far as reading the
  // button.
  EXPECT_FALSE(applyEnabled);
  ASSERT_EQ(m_host.records.size(), 1u);
  // Both buttons hold the translated form, so their different scripts "1" and "2" have been
  // replaced by one.
  EXPECT_EQ(At(a).m_dynamicResource, stored);
  EXPECT_EQ(At(b).m_dynamicResource, stored);

  // One button with that script: shown written; OK on it unchanged changes nothing.
  m_host.records.clear();
  opened = "not opened";
  // This goes the other way: the stored form is turned back into the written text for the view and
  // the editor. Accepting that same text must not mark the page as changed, or looking at a script
  // would create an undo step.
  Run({a}, EElementPage::Button, [&](CDialogUser& user, CElementPropertyPage& page) {
    EXPECT_EQ(page.Item<scripts::CScriptView>(P::IDC_VIEW)->GetScriptText(), "??AGE?? >= 18");
    nuvtest::Prompter().AnswerDialog(
        [&](CModalWindow& editor) {
          CDialogUser inEditor(editor);
          ASSERT_TRUE(inEditor.Ready());
          opened = dynamic_cast<scripts::CScriptDlg&>(editor).View()->GetScriptText();
          ASSERT_TRUE(inEditor.Click(IDOK));
          inEditor.WaitClosed();
        },
        195);
    ASSERT_TRUE(user.Click(P::IDC_EDIT_SCRIPT));
    nuvtest::PumpRounds();
    EXPECT_FALSE(page.Edits().IsChanged());
  });
  // The editor starts from the button's current script, in contrast to the empty start for the two
  // buttons that differed.
  EXPECT_EQ(opened, "??AGE?? >= 18");
  EXPECT_TRUE(m_host.records.empty());
  EXPECT_EQ(At(a).m_dynamicResource, stored);
}

}  // namespace
}  // namespace duvodi
