// The response and response-block pages on the test display, through the
// prompter: one element and several that differ, the third state of the
// check boxes, the styles of several rows, the templates of the local
// library, the defaults mode, and one undo step per OK.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/library/DBLibrary.h"
#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/ResponseBlockPropertyPage.h"
#include "authoring/properties/elements/ResponsePropertyPage.h"
#include "authoring/properties/elements/tests/ElementSheetHost.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/DuvodiStrings.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/ResponseBlock.h"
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
using RB = CResponseBlockPropertyPage;
using RP = CResponsePropertyPage;

// Opens the response and response-block pages in a real property sheet, plays the user on them and
// checks the elements that result. A test sets up elements in m_host, and Run queues an answer
// with the shared prompter and then shows the sheet, so the test's own steps run inside DoModal.
// While the sheet is open the edits sit in the copies held by page.Edits(); after OK the tests
// read the elements through At and count m_host.records to see that one step was added. Library
// paths go through the profile, so a test that needs a library has to set its path before it calls
// Run. The last test builds its own sheet, because its page edits a block of the caller and no
// element of the host.
class ResponsePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body is not run, so no window is created where
    // there is no display.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    RegisterDuvodiStrings();
    // The call gives access to state that outlives one fixture; setting it to 0 keeps the page
    // left by an earlier test from influencing this one.
    LastElementPage() = 0;
    // The library paths live in a profile of the test's own.
    platform::profile::CProfileStore::Instance().SetFolder(m_profile.Path());
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("Duvodi");
    // Built after the folder, key and name are set, so that the paths written through it belong to
    // the test's profile.
    CIniFile ini;
    ini.SetLibraryPath("");
    ini.SetGlobalLibraryPath("");
  }
  void TearDown() override {
    CIniFile ini;
    ini.SetLibraryPath("");
    ini.SetGlobalLibraryPath("");
  }
  // The pointer is dereferenced without a check, so the position must be that of an existing
  // element. The reference leads to the host's element and not to the page's copy, so edits show
  // here after OK.
  CElement& At(int position) { return *m_host.Screen().GetAdrElement(position); }
  // Runs the sheet on `positions`; `drive` acts on the page of `kind`.
  template <class Page, class Drive>
  int Run(const std::vector<int>& positions, EElementPage kind, Drive drive, const char* picture = nullptr) {
    CElementPropertySheet sheet(m_host, m_host.Screen(), positions, nullptr);
    // Queued before DoModal, which does not return until the dialog has closed. The captures by
    // reference hold because the sheet and the drive are both still alive during that call.
    nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
      CDialogUser user(window);
      // A failing ASSERT inside this lambda leaves only the lambda; the test that called Run goes
      // on with its own checks.
      ASSERT_TRUE(user.Ready());
      auto* page = dynamic_cast<Page*>(sheet.Page(kind));
      ASSERT_NE(page, nullptr);
      // The page is made active explicitly, so the test does not depend on which page the sheet
      // opens with. The rounds that follow let the page settle before a picture is taken or a
      // control is used.
      sheet.Sheet().SetActivePage(sheet.Sheet().GetPageIndex(page));
      nuvtest::PumpRounds();
      if (picture) nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), picture);
      drive(user, *page);
    });
    return sheet.DoModal();
  }
  // Declared first and so destroyed last: the profile folder is still there while the host is
  // taken down.
  nuvtest::CTempFolder m_profile;
  test::CElementSheetHost m_host;
  nuvtest::CTempFolder m_folder;
};

// A press on a check box as the mouse gives it.
void Press(CDialogUser& user, CPropertyPage& page, int id) {
  // A failure here returns from Press alone, so the caller continues with the failure recorded.
  // The pumping afterwards lets the page handle the click before the caller reads any state.
  ASSERT_TRUE(user.Click(*page.GetDlgItem(id)));
  nuvtest::PumpRounds();
}

// The two elements differ in type, response style and entry code but agree on the suffix order.
// The first three must therefore show as undecided, and the suffix box as plainly unticked.
TEST_F(ResponsePagesTest, ResponsesThatDifferShowTheThirdStateAndAClickGivesAllOneValue) {
  const int single = m_host.PositionOf(kElemSingle);
  const int multiple = m_host.PositionOf(kElemMultiple);
  At(multiple).m_responseStyle = 1;
  At(multiple).m_showEntryCode = true;
  // One click leaves the box unticked: both become non-exclusive; a second
  // makes both exclusive.
  std::vector<std::int16_t> afterOne;
  // Both elements are edited in one sheet, so a value set on the page has to reach two copies.
  EXPECT_EQ(Run<RP>({single, multiple}, EElementPage::Responses,
                    [&](CDialogUser& user, RP& page) {
                      // The styles are 0 and 1, so no single entry of the list would be true for
                      // both.
                      EXPECT_EQ(page.Item<wxChoice>(RP::IDC_SELECTION_TYPE)->GetSelection(), wxNOT_FOUND);
                      EXPECT_EQ(page.Item<wxCheckBox>(RP::IDC_PREFIX_CODE)->Get3StateValue(), wxCHK_UNDETERMINED);
                      EXPECT_EQ(page.Item<wxCheckBox>(RP::IDC_SUFFIX_ORDER)->Get3StateValue(), wxCHK_UNCHECKED);
                      auto* exclusive = page.Item<wxCheckBox>(RP::IDC_EXCLUSIVE);
                      EXPECT_EQ(exclusive->Get3StateValue(), wxCHK_UNDETERMINED);
                      Press(user, page, RP::IDC_EXCLUSIVE);
                      EXPECT_EQ(exclusive->Get3StateValue(), wxCHK_UNCHECKED);
                      // Read from the copies while the sheet is still open, because the second
                      // press changes the types again and the elements would show only the final
                      // state.
                      for (CElement* copy : page.Edits().Copies()) afterOne.push_back(copy->GetType());
                      Press(user, page, RP::IDC_EXCLUSIVE);
                      EXPECT_EQ(exclusive->Get3StateValue(), wxCHK_CHECKED);
                      ASSERT_TRUE(user.Click(IDOK));
                    },
                    "duvodi-response-page"),
            IDOK);
  // Unticked stands for kElemMultiple and ticked for kElemSingle: after one press both copies are
  // multiple, and after the second both end as single.
  EXPECT_EQ(afterOne, (std::vector<std::int16_t>{kElemMultiple, kElemMultiple}));
  // Two presses over two elements still make one record, since the record comes with OK and not
  // with each change.
  ASSERT_EQ(m_host.records.size(), 1u);
  EXPECT_EQ(At(single).GetType(), kElemSingle);
  EXPECT_EQ(At(multiple).GetType(), kElemSingle);
  // Untouched fields keep each element's own value.
  EXPECT_EQ(At(single).m_responseStyle, 0);
  EXPECT_EQ(At(multiple).m_responseStyle, 1);
  EXPECT_TRUE(At(multiple).m_showEntryCode);
  EXPECT_FALSE(At(single).m_showEntryCode);
}

// Four cases, each run over one element and then over two, give eight sheets. Each sheet must add
// exactly one record.
TEST_F(ResponsePagesTest, EachResponseFieldReachesEveryCopy) {
  struct SCase {
    const char* what;
    std::function<void(CDialogUser&, RP&)> act;
    // Evaluated on the host's elements after OK, so it proves that the value was written back and
    // not merely shown on the page.
    std::function<bool(const CElement&)> holds;
  };
  const std::vector<SCase> cases = {
      {"selection type",
       [](CDialogUser&, RP& page) {
         EXPECT_TRUE(nuvtest::ChooseFromList(*page.Item<wxChoice>(RP::IDC_SELECTION_TYPE), 3));
       },
       [](const CElement& e) { return e.m_responseStyle == 3; }},
      {"prefix", [](CDialogUser& user, RP& page) { Press(user, page, RP::IDC_PREFIX_CODE); },
       [](const CElement& e) { return e.m_showEntryCode; }},
      {"suffix", [](CDialogUser& user, RP& page) { Press(user, page, RP::IDC_SUFFIX_ORDER); },
       [](const CElement& e) { return e.m_suffixEntryOrder; }},
      {"not exclusive", [](CDialogUser& user, RP& page) { Press(user, page, RP::IDC_EXCLUSIVE); },
       [](const CElement& e) { return e.GetType() == kElemMultiple; }},
  };
  // The first element must start as kElemSingle, because the last case expects one press to turn
  // it into kElemMultiple.
  const int first = m_host.PositionOf(kElemSingle);
  const int second = m_host.AddDifferent(kElemSingle);
  for (const SCase& c : cases) {
    for (const std::vector<int>& positions : {std::vector<int>{first}, std::vector<int>{first, second}}) {
      // A full copy by value, taken before the edit. It refills every position used in the run, so
      // each case starts with its boxes unticked and a single press ticks or unticks them
      // predictably.
      const CElement before = At(first);
      // Records pile up over the runs, so the check compares with the count before this run and
      // not with a fixed number.
      const std::size_t records = m_host.records.size();
      Run<RP>(positions, EElementPage::Responses, [&](CDialogUser& user, RP& page) {
        c.act(user, page);
        ASSERT_TRUE(user.Click(IDOK));
      });
      ASSERT_EQ(m_host.records.size(), records + 1) << c.what;
      for (int p : positions) EXPECT_TRUE(c.holds(At(p))) << c.what << " at " << p;
      // Back for the next case.
      for (int p : positions) At(p) = before, At(p).SetLibelle(p == first ? "Element 2" : "Other 2");
    }
  }
}

// Two blocks that differ: rows and the table tag show nothing; focusing the
// table tag shows the first block's without changing anything; a typed
// number of rows goes to both; bold on two style rows, a font on the first.
TEST_F(ResponsePagesTest, TwoDifferingBlocksTakeOnlyWhatTheUserTyped) {
  const int a = m_host.PositionOf(kElemResponseBlock);
  const int b = m_host.AddDifferent(kElemResponseBlock);
  At(a).SetRBRows(2);
  At(a).SetRBTableTag("<table class=\"a\">");
  At(b).SetRBRows(3);
  At(b).SetRBTableTag("<table class=\"b\">");
  // Starts as true so that the check after the sheet fails if the drive stops before it reaches
  // the assignment.
  bool changedByFocus = true;
  EXPECT_EQ(Run<RB>({a, b}, EElementPage::ResponseBlock,
                    [&](CDialogUser& user, RB& page) {
                      auto* rows = page.Item<wxTextCtrl>(RB::IDC_ROWS);
                      auto* tag = page.Item<wxTextCtrl>(RB::IDC_TABLE_TAG);
                      EXPECT_EQ(rows->GetValue(), "");
                      EXPECT_EQ(tag->GetValue(), "");
                      EXPECT_FALSE(page.GetDlgItem(RB::IDC_VERTICAL_LOOP)->IsEnabled());
                      EXPECT_FALSE(page.GetDlgItem(RB::IDC_HORIZONTAL_LOOP)->IsEnabled());
                      ASSERT_TRUE(user.Click(*tag));
                      // The text is filled in as a reaction to the focus, which may take several
                      // rounds of events, so the test waits for it.
                      EXPECT_TRUE(nuvtest::PumpUntil([&] { return tag->GetValue() == "<table class=\"a\">"; }));
                      ASSERT_TRUE(user.Click(*rows));
                      // Leaving the field must empty it again. If the first block's tag stayed, it
                      // could pass for a typed value and overwrite the second block's tag.
                      EXPECT_TRUE(nuvtest::PumpUntil([&] { return tag->GetValue().empty(); }));
                      // Taken before anything is typed, since the next line makes a real change.
                      changedByFocus = page.IsChanged();
                      // The keys go to the rows field, which got the focus from the click above.
                      user.Type("4");
                      EXPECT_TRUE(nuvtest::PumpUntil([&] { return rows->GetValue() == "4"; }));
                      // Style rows 1 and 2 of the first kind ("Ligne alternée", "Colonne alternée").
                      wxListCtrl* list = page.Item<wxListCtrl>(RB::IDC_STYLE_LIST);
                      ASSERT_EQ(list->GetItemCount(), 7);
                      // Maps list positions to style indexes. For this kind they coincide, so
                      // selecting list row 1 means style index 1.
                      EXPECT_EQ(page.GetStyleRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
                      // State 0 under the selected mask deselects row 0. Otherwise the bold would
                      // reach style 0 as well, which must not exist at the end.
                      list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
                      list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                      list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                      // The page must have seen the new selection before the bold box is pressed,
                      // or the press would act on the old one.
                      nuvtest::PumpRounds();
                      Press(user, page, RB::IDC_BOLD);
                      auto* font = page.Item<wxComboBox>(RB::IDC_FONT);
                      // With two rows selected, the font is expected on style 1 alone, while the
                      // bold goes to styles 1 and 2.
                      font->SetValue("Serif");
                      nuvtest::PumpRounds();
                      // Text that is no number must leave the size at 0 on both styles, which is
                      // checked after OK.
                      page.Item<wxComboBox>(RB::IDC_SIZE)->SetValue("abc");
                      nuvtest::PumpRounds();
                      // The rows kind lists "Ligne 1".."Ligne R" and "Dernier".
                      ASSERT_TRUE(user.Click(RB::IDC_KIND_ROWS));
                      // The result is not used, because the check that follows reports a kind that
                      // did not change.
                      nuvtest::PumpUntil([&] { return page.GetStyleKind() == 1; }, 30000);
                      EXPECT_EQ(page.GetStyleKind(), 1);
                      // Guards the call to back(), which is undefined on an empty vector, and asks
                      // for at least one numbered row besides the last one.
                      ASSERT_GE(page.GetStyleRows().size(), 2u);
                      EXPECT_EQ(page.GetStyleRows().back(), CResponseBlock::kLast);
                      EXPECT_EQ(list->GetItemText(0), "Ligne 1");
                      ASSERT_TRUE(user.Click(IDOK));
                    },
                    "duvodi-response-block-page"),
            IDOK);
  EXPECT_FALSE(changedByFocus);
  ASSERT_EQ(m_host.records.size(), 1u);
  // One record covers both blocks and lists their positions in the order in which they were passed
  // to Run.
  EXPECT_EQ(m_host.records[0].positions, (std::vector<int>{a, b}));
  for (int p : {a, b}) {
    EXPECT_EQ(At(p).GetRBRows(), 4) << p;
    for (int index : {1, 2}) {
      // The result can be null when no style is stored for that kind and index, so it is checked
      // before use.
      const CRBStyle* style = At(p).FindRBStyle(0, index);
      ASSERT_NE(style, nullptr) << p << " " << index;
      EXPECT_TRUE(style->m_bold);
      EXPECT_EQ(style->m_size, 0);
    }
    ASSERT_NE(At(p).FindRBStyle(0, 1), nullptr);
    EXPECT_EQ(At(p).FindRBStyle(0, 1)->m_font, "Serif");
    EXPECT_EQ(At(p).FindRBStyle(0, 2)->m_font, "");
    // Row 0 was deselected before the edits, so no style may have been created for it.
    EXPECT_EQ(At(p).FindRBStyle(0, 0), nullptr);
  }
  // Both tags survive, although the first block's tag was on display for a while with both blocks
  // selected.
  EXPECT_EQ(At(a).GetRBTableTag(), "<table class=\"a\">");
  EXPECT_EQ(At(b).GetRBTableTag(), "<table class=\"b\">");
}

// Each layout and style control over one block and over two that differ:
// the value reaches every copy, in one step.
TEST_F(ResponsePagesTest, EachBlockControlReachesEveryCopy) {
  struct SCase {
    const char* what;
    std::function<void(CDialogUser&, RB&)> act;
    std::function<bool(const CElement&)> holds;
  };
  // Makes an action that replaces the whole text of a control. SetValue sends a text event as
  // typing would, whereas ChangeValue would not. The id and the pointer are captured by value
  // because the action outlives this call; the literals passed in last as long as the program.
  auto text = [](int id, const char* value) {
    return [id, value](CDialogUser&, RB& page) { page.Item<wxTextCtrl>(id)->SetValue(value); };
  };
  auto choose = [](int id, int index) {
    return [id, index](CDialogUser&, RB& page) {
      EXPECT_TRUE(nuvtest::ChooseFromList(*page.Item<wxChoice>(id), index)) << id;
    };
  };
  // Looks at kind 0, index 0. The cases select no row themselves, so they count on the page
  // opening with that row selected. A default style stands in where none is stored, so a missing
  // style fails the comparison instead of dereferencing null.
  auto style = [](const CElement& e) {
    static const CRBStyle none;
    const CRBStyle* s = e.FindRBStyle(0, 0);
    return s ? *s : none;
  };
  // Most cases expect the entered value back unchanged. The row height is the exception: "abc"
  // must be stored as -1, and even that edit has to give one record.
  const std::vector<SCase> cases = {
      {"columns", text(RB::IDC_COLUMNS, "6"), [](const CElement& e) { return e.GetRBColumns() == 6; }},
      {"horizontal first", [](CDialogUser& u, RB& p) { Press(u, p, RB::IDC_HORIZONTAL_FIRST); },
       [](const CElement& e) { return e.GetRBHorizontalFirst(); }},
      {"captions in header", [](CDialogUser& u, RB& p) { Press(u, p, RB::IDC_CAPTIONS_IN_HEADER); },
       [](const CElement& e) { return e.GetRBShowResponseCaptionInHeader(); }},
      {"width in %", [](CDialogUser& u, RB& p) { Press(u, p, RB::IDC_WIDTH_IN_PERCENT); },
       [](const CElement& e) { return e.GetRBWidthInPercent(); }},
      {"control type", choose(RB::IDC_CONTROL_TYPE, 1), [](const CElement& e) { return e.GetRBControlType() == 1; }},
      {"html type", choose(RB::IDC_HTML_TYPE, 1), [](const CElement& e) { return e.GetRBHtmlType() == 1; }},
      {"max vertical", text(RB::IDC_MAX_VERTICAL, "??N??"), [](const CElement& e) { return e.GetRBMaxVertItems() == "??N??"; }},
      {"max horizontal", text(RB::IDC_MAX_HORIZONTAL, "4"), [](const CElement& e) { return e.GetRBMaxHorzItems() == "4"; }},
      {"top left", text(RB::IDC_TOP_LEFT, "Marques"), [](const CElement& e) { return e.GetRBTopLeft() == "Marques"; }},
      {"table tag", text(RB::IDC_TABLE_TAG, "<table>"), [](const CElement& e) { return e.GetRBTableTag() == "<table>"; }},
      {"cell", text(RB::IDC_TD, "nowrap"), [&](const CElement& e) { return style(e).m_td == "nowrap"; }},
      {"style", text(RB::IDC_STYLE, "color:red"), [&](const CElement& e) { return style(e).m_style == "color:red"; }},
      {"size", [](CDialogUser&, RB& p) { p.Item<wxComboBox>(RB::IDC_SIZE)->SetValue("12.5"); }, [&](const CElement& e) { return style(e).m_size == 12.5; }},
      {"centred", [](CDialogUser& u, RB& p) { Press(u, p, RB::IDC_ALIGN_CENTRE); },
       [&](const CElement& e) { return style(e).m_alignment == 1; }},
      {"error control", [](CDialogUser& u, RB& p) { Press(u, p, RB::IDC_ERROR_CONTROL); },
       [&](const CElement& e) { return style(e).m_errorControl; }},
      {"back colour",
       [](CDialogUser& u, RB& p) {
         // Queued before the press, because the press opens the colour dialog and the answer must
         // be waiting by then. The case runs twice and so queues one answer per run.
         nuvtest::Prompter().AnswerColour(0x00102030u);
         Press(u, p, RB::IDC_BACK_COLOUR);
       },
       [&](const CElement& e) { return style(e).m_backColor == 0x00102030; }},
      {"row height not a number", text(RB::IDC_ROW_HEIGHT, "abc"), [](const CElement& e) { return e.GetRBRowHeight(0) == -1; }},
      {"column width", text(RB::IDC_COLUMN_WIDTH, "80"), [](const CElement& e) { return e.GetRBColumnWidth(0) == 80; }},
  };
  const int first = m_host.PositionOf(kElemResponseBlock);
  const int second = m_host.AddDifferent(kElemResponseBlock);
  // Makes the second block differ in a field that none of the cases edits; it serves as the
  // witness for values that must not spread.
  At(second).SetRBRows(5);
  for (const SCase& c : cases) {
    for (const std::vector<int>& positions : {std::vector<int>{first}, std::vector<int>{first, second}}) {
      // One copy for each position, so that the second block gets its own values back, including
      // its 5 rows, and still differs in the next case.
      std::vector<CElement> before;
      for (int p : positions) before.push_back(At(p));
      const std::size_t records = m_host.records.size();
      Run<RB>(positions, EElementPage::ResponseBlock, [&](CDialogUser& user, RB& page) {
        c.act(user, page);
        // The text and list actions do not pump by themselves, so their events are handled here
        // before OK is clicked.
        nuvtest::PumpRounds();
        ASSERT_TRUE(user.Click(IDOK));
      });
      ASSERT_EQ(m_host.records.size(), records + 1) << c.what;
      for (int p : positions) EXPECT_TRUE(c.holds(At(p))) << c.what << " at " << p;
      if (positions.size() == 2) EXPECT_EQ(At(second).GetRBRows(), 5) << c.what << ": a field not edited";
      for (std::size_t i = 0; i < positions.size(); ++i) At(positions[i]) = before[i];
    }
  }
  // Nothing left over means that each queued colour was really asked for.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// A block that follows a library template opens on it; a template created
// and deleted before saving goes without a question; one saved without a
// global library goes to the local one; a second of the same name is
// refused; choosing a template gives its layout and name to the block.
TEST_F(ResponsePagesTest, TemplatesOfTheLocalLibrary) {
  const std::string path = m_folder.File("local.bib");
  std::vector<CResponseBlock> stored;
  {
    // The inner block ends the life of this library object before the page opens the same file.
    CDBLibrary library(path);
    ASSERT_TRUE(library.Create()) << library.GetLastError();
    ASSERT_TRUE(library.CreateResponseBlockTable(true)) << library.GetLastError();
    ASSERT_TRUE(library.GetResponseBlockList(stored));
  }
  // The indexes further down rest on this count: templates 0 to 2 come from the file, so those
  // made on the page get 3, 4 and 5.
  ASSERT_EQ(stored.size(), 3u);
  CIniFile().SetLibraryPath(path);
  const int a = m_host.PositionOf(kElemResponseBlock);
  // The block takes the layout and then the name of stored template 1, which is the one the page
  // must find when it opens.
  At(a).SetResponseBlockFromString(stored[1].GetResponseBlockAsString());
  At(a).SetName(stored[1].GetRBName());
  EXPECT_EQ(Run<RB>({a}, EElementPage::ResponseBlock,
                    [&](CDialogUser& user, RB& page) {
                      auto* combo = page.Item<wxComboBox>(RB::IDC_TEMPLATES);
                      // The entry -1 stands for no template and comes first, so a template sits
                      // one place below its index: template 1 is at list position 2.
                      EXPECT_EQ(page.GetTemplateEntries(), (std::vector<int>{-1, 0, 1, 2}));
                      EXPECT_EQ(page.GetSelectedTemplate(), 1);
                      EXPECT_EQ(combo->GetSelection(), 2);
                      EXPECT_TRUE(page.GetDlgItem(RB::IDC_SAVE_TEMPLATE)->IsEnabled());
                      // Finding the matching template while opening must not count as an edit.
                      EXPECT_FALSE(page.IsChanged());
                      // Made and deleted before saving: no question.
                      ASSERT_TRUE(user.Click(*page.GetDlgItem(RB::IDC_NEW_TEMPLATE)));
                      EXPECT_EQ(combo->GetValue(), "Nouveau");
                      // A new template lives on the page alone until it is saved; kOnPage marks
                      // that state.
                      EXPECT_EQ(page.GetTemplateLibrary(page.GetSelectedTemplate()), RB::kOnPage);
                      ASSERT_TRUE(user.Click(*page.GetDlgItem(RB::IDC_DELETE_TEMPLATE)));
                      EXPECT_EQ(page.GetSelectedTemplate(), -1);
                      // The deleted template keeps its index 3 and is only flagged, so the next
                      // new one becomes 4.
                      EXPECT_TRUE(page.GetTemplate(3).m_rbDeleted);
                      EXPECT_FALSE(page.GetDlgItem(RB::IDC_SAVE_TEMPLATE)->IsEnabled());
                      // Saved to the local library without asking.
                      ASSERT_TRUE(user.Click(*page.GetDlgItem(RB::IDC_NEW_TEMPLATE)));
                      // ChangeValue sends no event, so the save has to work with the name that
                      // stands in the control at that moment.
                      combo->ChangeValue("Mon bloc");
                      ASSERT_TRUE(user.Click(*page.GetDlgItem(RB::IDC_SAVE_TEMPLATE)));
                      EXPECT_EQ(page.GetTemplateLibrary(4), RB::kLocal);
                      EXPECT_TRUE(page.IsLibraryChanged());
                      // Index 3 is skipped, so position and index no longer differ by a constant:
                      // template 2 is at position 3, and template 4 at position 4.
                      EXPECT_EQ(page.GetTemplateEntries(), (std::vector<int>{-1, 0, 1, 2, 4}));
                      // The same name again is refused.
                      ASSERT_TRUE(user.Click(*page.GetDlgItem(RB::IDC_NEW_TEMPLATE)));
                      combo->ChangeValue("Mon bloc");
                      // The answer must be queued before the click that brings up the message. The
                      // escapes are the UTF-8 bytes of the accented letters in the expected text.
                      nuvtest::Prompter().AnswerMessage(IDOK, "Un mod\xC3\xA8le avec le m\xC3\xAAme nom");
                      ASSERT_TRUE(user.Click(*page.GetDlgItem(RB::IDC_SAVE_TEMPLATE)));
                      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
                      // The refused template stays on the page and therefore must not turn up in
                      // the file below.
                      EXPECT_EQ(page.GetTemplateLibrary(5), RB::kOnPage);
                      // Choosing the third template applies it.
                      EXPECT_TRUE(nuvtest::ChooseFromList(*combo, 3));
                      EXPECT_EQ(page.GetSelectedTemplate(), 2);
                      EXPECT_TRUE(page.IsChanged());
                      ASSERT_TRUE(user.Click(IDOK));
                    }),
            IDOK);
  // Saving to the library adds no record of its own; the only one comes from OK.
  ASSERT_EQ(m_host.records.size(), 1u);
  EXPECT_EQ(At(a).GetResponseBlockAsString(), stored[2].GetResponseBlockAsString());
  EXPECT_EQ(At(a).GetRBName(), stored[2].GetRBName());
  std::vector<CResponseBlock> after;
  // The file is opened afresh, so the checks see what was really written and not what the page
  // held.
  CDBLibrary library(path);
  ASSERT_TRUE(library.Open(true));
  ASSERT_TRUE(library.GetResponseBlockList(after));
  // Three stored templates and "Mon bloc" make four; the deleted one and the refused one are
  // absent.
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after.back().GetRBName(), "Mon bloc");
  // The new template was saved while the block still had the layout of stored template 1, before
  // the third was chosen, so it carries that layout.
  EXPECT_EQ(after.back().GetResponseBlockAsString(), stored[1].GetResponseBlockAsString());
}

// A renamed template asks before another is chosen: Cancel keeps the page
// on it, No goes on without saving.
TEST_F(ResponsePagesTest, ARenamedTemplateAsksBeforeAnotherIsChosen) {
  const std::string path = m_folder.File("local.bib");
  std::vector<CResponseBlock> stored;
  {
    CDBLibrary library(path);
    ASSERT_TRUE(library.Create());
    ASSERT_TRUE(library.CreateResponseBlockTable(true));
    ASSERT_TRUE(library.GetResponseBlockList(stored));
  }
  // Set after the file is complete and before Run, so that the page finds the three templates when
  // it opens.
  CIniFile().SetLibraryPath(path);
  const int a = m_host.PositionOf(kElemResponseBlock);
  At(a).SetResponseBlockFromString(stored[0].GetResponseBlockAsString());
  Run<RB>({a}, EElementPage::ResponseBlock, [&](CDialogUser& user, RB& page) {
    auto* combo = page.Item<wxComboBox>(RB::IDC_TEMPLATES);
    ASSERT_EQ(page.GetSelectedTemplate(), 0);
    // SetValue sends the text event from which the page learns of the new name; the check that
    // follows relies on it.
    combo->SetValue("Renomm\xC3\xA9");
    EXPECT_TRUE(page.IsTemplateChanged());
    nuvtest::Prompter().AnswerMessage(IDCANCEL, "a ete modifie");
    // This helper is used because the choice does not stand: after Cancel the list returns to
    // position 1, which is template 0.
    EXPECT_TRUE(nuvtest::ChooseFromListRefusable(*combo, 2));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(page.GetSelectedTemplate(), 0);
    EXPECT_EQ(combo->GetSelection(), 1);
    // The refused choice must not have applied the other template's layout to the block.
    EXPECT_FALSE(page.IsChanged());
    // The same choice again with No: position 2 is template 1, and the new name is dropped instead
    // of saved.
    nuvtest::Prompter().AnswerMessage(IDNO, "a ete modifie");
    EXPECT_TRUE(nuvtest::ChooseFromList(*combo, 2));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(page.GetSelectedTemplate(), 1);
    EXPECT_FALSE(page.IsTemplateChanged());
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(At(a).GetResponseBlockAsString(), stored[1].GetResponseBlockAsString());
  std::vector<CResponseBlock> after;
  CDBLibrary library(path);
  ASSERT_TRUE(library.Open(true));
  ASSERT_TRUE(library.GetResponseBlockList(after));
  // The name in the file is still the old one, because neither Cancel nor No writes to the
  // library.
  EXPECT_EQ(after.front().GetRBName(), stored.front().GetRBName()) << "nothing saved";
}

// A library that cannot be read costs the page its templates, not its other controls.
TEST_F(ResponsePagesTest, ADamagedLibrarySaysSoOnceAndThePageStillEdits) {
  const std::string path = m_folder.File("damaged.bib");
  // A file of 4096 equal letters exists and can be read, but it is no library, so the failure
  // comes from its content and not from a missing path.
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, std::string(4096, 'x'), nullptr));
  CIniFile().SetLibraryPath(path);
  const int a = m_host.PositionOf(kElemResponseBlock);
  // Queued before Run, because the message appears without any action by the drive. Only one
  // answer is provided, and the check at the end shows that it was used.
  nuvtest::Prompter().AnswerMessage(IDOK, "Ne peut pas ouvrir le fichier de biblioth\xC3\xA8que");
  EXPECT_EQ(Run<RB>({a}, EElementPage::ResponseBlock,
                    [&](CDialogUser& user, RB& page) {
                      EXPECT_EQ(page.GetTemplateCount(), 0);
                      page.Item<wxTextCtrl>(RB::IDC_COLUMNS)->SetValue("3");
                      ASSERT_TRUE(user.Click(IDOK));
                    }),
            IDOK);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(At(a).GetRBColumns(), 3);
}

// The defaults mode edits the caller's block; its loops are the levels.
TEST_F(ResponsePagesTest, DefaultsModeEditsTheCallersBlock) {
  // Declared before the page that refers to it, so it outlives the page and can be read after the
  // sheet has closed.
  CResponseBlock block;
  block.SetRBRows(1);
  // A plain sheet takes the place of Run here, since there are no positions and no host records,
  // and the result is read from the block itself.
  CPropertySheet sheet("Bloc", nullptr);
  RB page(block);
  sheet.AddPage(&page);
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto* loop = page.Item<wxChoice>(RB::IDC_VERTICAL_LOOP);
    // The three entries run from 0 to 2 and the index is the level itself: choosing entry 2,
    // "Niveau 2", stores 2 as the vertical loop.
    ASSERT_EQ(loop->GetCount(), 3u);
    EXPECT_EQ(loop->GetString(2), "Niveau 2");
    EXPECT_EQ(loop->GetSelection(), 0);
    EXPECT_TRUE(nuvtest::ChooseFromList(*loop, 2));
    // Text that is no number leaves the rows as they are.
    page.Item<wxTextCtrl>(RB::IDC_ROWS)->SetValue("x");
    // Read from the page's copy while the sheet is open: after "x" it still has the 1 set at the
    // start, and the 5 entered next is what OK hands on.
    EXPECT_EQ(page.Edits().First().GetRBRows(), 1);
    page.Item<wxTextCtrl>(RB::IDC_ROWS)->SetValue("5");
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // OK has carried the values from the page's copy to the caller's own block.
  EXPECT_EQ(block.GetRBRows(), 5);
  EXPECT_EQ(block.GetRBVerticalLoop(), 2);
}

}  // namespace
}  // namespace duvodi
