// The arrows beside an element page's number, clicked with the pointer on
// the test display: where the edit holds no number (elements that differ,
// "Tous" on the list page) the first click steps from the arrows' own
// position, and each click after steps once more the way it was clicked.
#include <gtest/gtest.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/properties/elements/EditPropertyPage.h"
#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/ListPropertyPage.h"
#include "authoring/properties/elements/tests/ElementSheetHost.h"
#include "nuvcmn/Element.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi {
namespace {

using namespace platform::ui;
using nuvtest::CDialogUser;

// "+" on the right of the side-by-side arrows, "-" on the left; the click
// before let age so that two make no double click.
void ClickArrow(wxSpinButton& arrows, bool up) {
  nuvtest::PumpUntil([] { return false; }, 500);
  const wxRect r = arrows.GetScreenRect();
  wxUIActionSimulator hand;
  hand.MouseMove(up ? r.x + r.width * 3 / 4 : r.x + r.width / 4, r.y + r.height / 2);
  nuvtest::PumpRounds(5);
  hand.MouseClick();
  nuvtest::PumpRounds(10);
}

class ElementUpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }

  // The sheet over `positions` on `page`, `typed` typed in the edit `edit`
  // when given; the edit's text after each click of `clicks` (true: "+") on
  // the arrows `spin`, then OK.
  std::vector<std::string> Click(const std::vector<int>& positions, EElementPage page, int edit,
                                 int spin, const std::vector<bool>& clicks,
                                 const char* typed = nullptr) {
    std::vector<std::string> shown;
    CElementPropertySheet sheet(m_host, m_host.Screen(), positions, nullptr);
    CElementPropertyPage* onPage = sheet.Page(page);
    EXPECT_NE(onPage, nullptr);
    if (!onPage) return shown;
    nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
      CDialogUser user(window);
      ASSERT_TRUE(user.Ready());
      nuvtest::PumpRounds();
      auto* arrows = onPage->Item<wxSpinButton>(spin);
      ASSERT_NE(arrows, nullptr);
      if (typed) {
        auto* field = onPage->Item<wxTextCtrl>(edit);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(user.Click(*field));
        field->SelectAll();
        user.Type(typed);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return field->GetValue() == typed; })) << typed;
      }
      for (bool up : clicks) {
        ClickArrow(*arrows, up);
        shown.push_back(onPage->GetDlgItemText(edit));
      }
      ASSERT_TRUE(user.Click(IDOK));
    });
    sheet.DoModal(sheet.Sheet().GetPageIndex(onPage));
    return shown;
  }

  CElement& At(int position) { return *m_host.Screen().GetAdrElement(position); }

  test::CElementSheetHost m_host;
};

TEST_F(ElementUpDownTest, ArrowsOverAnEmptyEditStepFromTheFirstElementsNumber) {
  using P = CEditPropertyPage;
  const int a = m_host.PositionOf(kElemNumeric);
  const int b = m_host.PositionOf(kElemOpen);
  At(a).m_columns = 10;
  At(b).m_columns = 12;
  EXPECT_EQ(Click({a, b}, EElementPage::EntryField, P::IDC_COLUMNS, P::IDC_COLUMNS_SPIN,
                  {true, true, false, false}),
            (std::vector<std::string>{"11", "12", "11", "10"}));
  EXPECT_EQ(At(a).m_columns, 10);
  EXPECT_EQ(At(b).m_columns, 10);
}

// The list page's arrows run from 0 to 1000 items; "Tous" (0 or less) is 0.
// A number typed beyond them is brought back within by the first click, and
// the arrows stand at it: the next click steps on from there.
TEST_F(ElementUpDownTest, ListArrowsStepFromTousAndStopAtTheirBounds) {
  using P = CListPropertyPage;
  const int list = m_host.PositionOf(kElemResponseList);
  struct {
    std::int16_t lines;
    std::vector<bool> clicks;
    std::vector<std::string> shown;
    std::int16_t stored;
    const char* typed = nullptr;
  } const cases[] = {
      {-2, {true, true, false}, {"1", "2", "1"}, 1},
      {0, {false, true}, {"Tous", "1"}, 1},
      {999, {true, true, false}, {"1000", "1000", "999"}, 999},
      {3, {false, false, true}, {"1000", "999", "1000"}, 1000, "5000"},
  };
  for (const auto& c : cases) {
    At(list).m_lines = c.lines;
    EXPECT_EQ(Click({list}, EElementPage::List, P::IDC_VISIBLE, P::IDC_VISIBLE_SPIN, c.clicks, c.typed),
              c.shown)
        << c.lines;
    EXPECT_EQ(At(list).m_lines, c.stored) << c.lines;
  }
}

}  // namespace
}  // namespace duvodi
