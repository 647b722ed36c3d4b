// What every element page shares, through a sheet on the test display: the
// mixed-selection rule of texts, lists and check boxes, Enter taken by a
// field, one undo step for the whole sheet, and the page the next sheet
// opens on.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/tests/ElementSheetHost.h"
#include "authoring/document/DuvodiStrings.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi {
namespace {

using namespace platform::ui;
using nuvtest::CDialogUser;

// The ids join the template, the bindings and the test's lookups; the three probe pages use the
// same ones, so a control is found by page and id together.
constexpr int kCaption = 1008, kAlignment = 1013, kTransparent = 1044, kLeft = 1010;

// A page over the three kinds of bound field and one number taken on Enter.
class CProbePage : public CElementPropertyPage {
 public:
  // The template gives the check box its third state, without which a mixed selection could not
  // show as undetermined.
  CProbePage(std::string caption, std::shared_ptr<CElementEditSet> set)
      : CElementPropertyPage(CDialogTemplate{500,
                                             std::move(caption),
                                             200,
                                             80,
                                             false,
                                             true,
                                             {{kCaption, CtrlKind::Edit, "", 7, 7, 120, 12},
                                              {kAlignment, CtrlKind::DropList, "", 7, 24, 80, 60},
                                              {kTransparent, CtrlKind::CheckBox, "Transparent", 7, 42, 80, 10,
                                               kCtrlThreeState},
                                              {kLeft, CtrlKind::Edit, "", 7, 58, 40, 12, kCtrlNumber}}},
                             std::move(set)) {}

 protected:
  bool OnInitDialog() override {
    CElementPropertyPage::OnInitDialog();
    // The entries' order is the stored value: index 0 is "Gauche", 1 the centred one and 2
    // "Droite", the value AddDifferent gives its copy.
    if (auto* box = Item<wxChoice>(kAlignment))
      for (const char* item : {"Gauche", "Centr\xC3\xA9", "Droite"}) box->Append(wxString::FromUTF8(item));
    BindText(kCaption, [](const CElement& e) { return e.GetLibelle(); },
             [](CElement& e, const std::string& text) { e.SetLibelle(text); });
    BindIndex(kAlignment, [](const CElement& e) { return e.m_alignment; },
              [](CElement& e, int index) { e.m_alignment = static_cast<std::int16_t>(index); });
    BindFlag(kTransparent, [](const CElement& e) { return e.m_transparent != 0; },
             [](CElement& e, bool on) { e.m_transparent = on; });
    // Both paths return true to say that Enter was taken, so the key does not go on to the sheet's
    // default button and close it. The empty text must leave first because std::stod throws when
    // it finds no number.
    MapEnter(kLeft, [this] {
      const std::string text = GetDlgItemText(kLeft);
      if (text.empty()) {
        Beep();
        return true;
      }
      // Typed values are scaled by 15, as in the host's rectangles: "12" becomes 180.
      const double left = std::stod(text) * 15;
      // Only the left edge is replaced; top, width and height are read from the element being
      // edited, so a selection of two keeps its differences there.
      Edit([&](CElement& e) { e.m_rect = CRectDouble(left, e.m_rect.m_y, e.m_rect.m_width, e.m_rect.m_height); });
      return true;
    });
    return true;
  }
};

// Puts probe pages in place of the general and HTML pages while a test runs.
class ElementSheetTest : public ::testing::Test {
 protected:
  // A skip returns from here before any factory is saved. GoogleTest still runs TearDown, which
  // then finds an empty map and restores nothing.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    RegisterDuvodiStrings();
    for (EElementPage page : {EElementPage::General, EElementPage::Html, EElementPage::Media}) {
      // The current factory has to be saved before the probe is registered under the same page, or
      // TearDown would put the probe back.
      m_saved[page] = ElementPageFactoryOf(page);
      // The last literal is split because a hex escape takes as many hex digits as follow it: the
      // "d" of "dia" would otherwise be read as part of the escape.
      const std::string caption = page == EElementPage::General ? "G\xC3\xA9n\xC3\xA9ral"
                                  : page == EElementPage::Html  ? "HTML"
                                                                : "Multim\xC3\xA9" "dia";
      RegisterElementPage(page, [caption](std::shared_ptr<CElementEditSet> set) {
        return std::make_unique<CProbePage>(caption, std::move(set));
      });
    }
    // The remembered page outlives a sheet, so it is reset here; otherwise a test would open on
    // the page that an earlier one left active.
    LastElementPage() = 0;
  }
  void TearDown() override {
    for (auto& [page, factory] : m_saved) RegisterElementPage(page, factory);
  }

  // The factories that were registered before the test, put back by TearDown because the
  // registration outlives the fixture.
  std::map<EElementPage, ElementPageFactory> m_saved;
  test::CElementSheetHost m_host;
};

// Gives null for a missing page as well as a missing control, so the callers' dynamic_cast and
// assertion cover both cases.
wxWindow* PageItem(CPropertySheet& sheet, int page, int id) {
  CPropertyPage* p = sheet.GetPage(page);
  return p ? p->GetDlgItem(id) : nullptr;
}

// Selects a label and its altered copy, edits two pages of one sheet, and expects a single record
// covering both elements. The first page changes the caption and the check box, the second the
// alignment.
TEST_F(ElementSheetTest, DifferingValuesShowNothingUntilEditedAndOneOkIsOneUndoStep) {
  const int a = m_host.PositionOf(kElemLabel);
  const int b = m_host.AddDifferent(kElemLabel);
  CElementPropertySheet sheet(m_host, m_host.Screen(), {a, b}, nullptr);
  ASSERT_EQ(sheet.Pages(), (std::vector<EElementPage>{EElementPage::General, EElementPage::Html, EElementPage::Media}));
  EXPECT_EQ(sheet.Sheet().GetWindowText(), platform::strings::LoadString(63455));
  EXPECT_FALSE(sheet.Sheet().GetWindowText().empty());
  // Starts at -1 so that a driver that stops early cannot pass for a count of zero or one.
  int beeps = -1;
  // The driver is queued before DoModal, which blocks while it runs. An assertion that fails
  // inside it leaves the lambda, not the test, so the checks after DoModal still run.
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    CPropertySheet& s = sheet.Sheet();
    auto* caption = dynamic_cast<wxTextCtrl*>(PageItem(s, 0, kCaption));
    auto* alignment = dynamic_cast<wxChoice*>(PageItem(s, 0, kAlignment));
    auto* transparent = dynamic_cast<wxCheckBox*>(PageItem(s, 0, kTransparent));
    ASSERT_TRUE(caption && alignment && transparent);
    // The caption has the focus as the page opens: it shows the first
    // element's value; leaving it without typing empties it again.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return caption->GetValue() == "Element 1"; }));
    // The copy was given another alignment and the opposite transparency, so neither control has a
    // common value to show.
    EXPECT_EQ(alignment->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(transparent->Get3StateValue(), wxCHK_UNDETERMINED);
    // Clicking the number field does two jobs: it takes the focus from the caption and puts Enter
    // in the field whose handler is being tested.
    ASSERT_TRUE(user.Click(*PageItem(s, 0, kLeft)));
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return caption->GetValue().empty(); }));
    // Enter on an empty number beeps and does not close the sheet.
    user.Key(WXK_RETURN);
    nuvtest::PumpRounds();
    // Read while the sheet is still open and before the later edits, so the count covers just the
    // Enter on the empty field.
    beeps = sheet.Page(EElementPage::General)->BeepCount();
    EXPECT_TRUE(s.IsOpen());
    ASSERT_TRUE(user.Click(*caption));
    caption->SelectAll();
    user.Type("C");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return caption->GetValue() == "C"; }));
    // The three-state box: a click from the third state clears it.
    ASSERT_TRUE(user.Click(*transparent));
    nuvtest::PumpRounds();
    EXPECT_NE(transparent->Get3StateValue(), wxCHK_UNDETERMINED);
    // An edit on a second page too.
    s.SetActivePage(1);
    nuvtest::PumpRounds();
    auto* html = dynamic_cast<wxChoice*>(PageItem(s, 1, kAlignment));
    ASSERT_TRUE(html);
    // Index 1 is the centred entry. Both probe pages bind the same alignment member, so the value
    // expected below comes from this second page.
    EXPECT_TRUE(nuvtest::ChooseFromList(*html, 1));
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(beeps, 1);
  ASSERT_EQ(m_host.records.size(), 1u);
  EXPECT_EQ(m_host.records[0].positions, (std::vector<int>{a, b}));
  for (int position : {a, b}) {
    const CElement& e = *m_host.Screen().GetAdrElement(position);
    EXPECT_EQ(e.GetLibelle(), "C");
    EXPECT_EQ(e.m_alignment, 1);
  }
  // The two began with opposite values, so equality alone shows that the click reached both.
  EXPECT_EQ(m_host.Screen().GetAdrElement(a)->m_transparent, m_host.Screen().GetAdrElement(b)->m_transparent);
  // The border differed and was not touched.
  EXPECT_EQ(m_host.Screen().GetAdrElement(b)->m_border, 1);
  EXPECT_NE(m_host.Screen().GetAdrElement(a)->m_border, 1);
}

TEST_F(ElementSheetTest, CancelLeavesTheScreenAndTheNextSheetOpensOnTheLastActivePage) {
  const std::vector<int> label = {m_host.PositionOf(kElemLabel)};
  {
    CElementPropertySheet sheet(m_host, m_host.Screen(), label, nullptr);
    nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
      CDialogUser user(window);
      ASSERT_TRUE(user.Ready());
      auto* caption = dynamic_cast<wxTextCtrl*>(PageItem(sheet.Sheet(), 0, kCaption));
      ASSERT_TRUE(caption);
      // Set without an apply, so the label must still read "Element 1" after Cancel.
      caption->SetValue("lost");
      sheet.Sheet().SetActivePage(2);
      nuvtest::PumpRounds();
      ASSERT_TRUE(user.Click(IDCANCEL));
    });
    sheet.DoModal();
  }
  EXPECT_TRUE(m_host.records.empty());
  EXPECT_EQ(m_host.Screen().GetAdrElement(label[0])->GetLibelle(), "Element 1");
  EXPECT_EQ(LastElementPage(), 2);
  CElementPropertySheet next(m_host, m_host.Screen(), label, nullptr);
  int opened = -1;
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    // The index is taken before any page is changed, so it is the one the sheet opened on; 2 is
    // the third page, the media one.
    opened = next.Sheet().GetActiveIndex();
    ASSERT_TRUE(user.Click(IDCANCEL));
  });
  next.DoModal();
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace duvodi
