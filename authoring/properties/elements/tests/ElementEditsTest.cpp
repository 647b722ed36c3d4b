// The element sheet's rules without a window: the pages a selection gets,
// the page it opens on, and one undo step however many pages edited.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "authoring/properties/elements/ElementEdits.h"
#include "authoring/properties/elements/tests/ElementSheetHost.h"

namespace duvodi {
namespace {

using P = EElementPage;

// A page beyond the base three appears only when every selected element supports it. A combo alone
// gets EntryField and List, but a combo with a list keeps just List. Unknown or negative kinds
// support no extra page, so they fall back to the base pages. The vectors are compared in order,
// so the page order is checked too.
TEST(ElementSheetPages, TheKindsOfTheSelectionChooseThePages) {
  const std::vector<P> base = {P::General, P::Html, P::Media};
  struct SCase {
    const char* what;
    std::vector<std::int16_t> kinds;
    std::vector<P> pages;
  };
  const SCase cases[] = {
      {"a label", {kElemLabel}, base},
      {"a response and a label", {kElemSingle, kElemLabel}, base},
      {"two responses", {kElemSingle, kElemMultiple}, {P::General, P::Html, P::Responses, P::Media}},
      {"a combo of responses", {kElemResponseCombo}, {P::General, P::Html, P::EntryField, P::List, P::Media}},
      {"an other-specify combo", {kElemOtherCombo}, base},
      {"a list", {kElemResponseList}, {P::General, P::Html, P::List, P::Media}},
      {"a combo and a list", {kElemResponseCombo, kElemResponseList}, {P::General, P::Html, P::List, P::Media}},
      {"a date and a time", {kElemDate, kElemTime}, {P::General, P::Html, P::EntryField, P::Media}},
      {"numeric and open", {kElemNumeric, kElemOpen}, {P::General, P::Html, P::EntryField, P::Media}},
      {"a slider", {kElemGauge}, {P::General, P::Html, P::Slider, P::Media}},
      {"action buttons", {kElemActionButton, kElemActionButton}, {P::General, P::Html, P::Button, P::Media}},
      {"a geographic button", {kElemGeoButton}, base},
      {"a recording", {kElemRecording}, {P::General, P::Html, P::Media, P::Recording}},
      {"a response block", {kElemResponseBlock}, {P::General, P::Html, P::Media, P::ResponseBlock}},
      {"captures only", {kElemPictureCapture, kElemVideoCapture, kElemSoundCapture},
       {P::General, P::Html, P::Media, P::MediaCapture}},
      {"a capture and a button", {kElemPictureCapture, kElemActionButton}, base},
      {"an unknown kind", {27}, base},
      {"a negative kind", {-1}, base},
  };
  for (const SCase& c : cases) EXPECT_EQ(ElementSheetPages(c.kinds), c.pages) << c.what;
}

// The first argument is the remembered page and the second the number of pages. An index past the
// end gives the last page, so 6 of 3 opens page 2, and a negative one also goes to the last, so -1
// of 4 opens page 3.
TEST(ElementSheetPages, TheSheetOpensOnTheRememberedPageOrItsLast) {
  EXPECT_EQ(ElementSheetStartPage(6, 3), 2);
  EXPECT_EQ(ElementSheetStartPage(1, 3), 1);
  EXPECT_EQ(ElementSheetStartPage(0, 5), 0);
  EXPECT_EQ(ElementSheetStartPage(-1, 4), 3);
}

TEST(ElementEdits, OneApplyOfSeveralChangedPagesIsOneUndoStepWithEveryElement) {
  test::CElementSheetHost host;
  const int a = host.PositionOf(kElemSingle);
  const int b = host.AddDifferent(kElemSingle);
  // Both pages are built on this one shared set. That is what lets their edits reach the screen
  // together: with a set for each page, each would apply its own copies and record its own step.
  auto set = std::make_shared<CElementEditSet>(host.Screen(), std::vector<int>{a, b}, &host);
  CElementEdits general(set), html(set);
  general.Edit([](CElement& e) { e.SetLibelle("C"); });
  html.Edit([](CElement& e) { e.SetHTMLAfter("<br>"); });
  // The screen is untouched until the sheet applies.
  EXPECT_EQ(host.Screen().GetAdrElement(a)->GetLibelle(), "Element 2");
  ASSERT_TRUE(general.Apply());
  // The first Apply has already written the whole set, including the HTML edit, so this one
  // succeeds with nothing left to write and the host still holds a single record.
  ASSERT_TRUE(html.Apply());
  ASSERT_EQ(host.records.size(), 1u);
  EXPECT_EQ(host.records[0].positions, (std::vector<int>{a, b}));
  for (int position : {a, b}) {
    EXPECT_EQ(host.Screen().GetAdrElement(position)->GetLibelle(), "C");
    EXPECT_EQ(host.Screen().GetAdrElement(position)->m_htmlAfter, "<br>");
  }
  // What differed and was not edited stays as it was on each element.
  EXPECT_EQ(host.Screen().GetAdrElement(b)->m_backColour, 0x00FF00u);
  EXPECT_NE(host.Screen().GetAdrElement(a)->m_backColour, 0x00FF00u);
  // Nothing changed since: a second apply records nothing.
  ASSERT_TRUE(general.Apply());
  EXPECT_EQ(host.records.size(), 1u);
}

// When the host refuses, Apply returns false and the page still counts as changed. The edit need
// not be made again: the second Apply, once the host accepts, writes the alignment of 1.
TEST(ElementEdits, ARefusedApplyKeepsTheChangeForTheNextTry) {
  test::CElementSheetHost host;
  auto set = std::make_shared<CElementEditSet>(host.Screen(), std::vector<int>{host.PositionOf(kElemLabel)}, &host);
  CElementEdits page(set);
  page.Edit([](CElement& e) { e.m_alignment = 1; });
  host.refuse = true;
  EXPECT_FALSE(page.Apply());
  EXPECT_TRUE(page.IsChanged());
  host.refuse = false;
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(host.Screen().GetAdrElement(host.PositionOf(kElemLabel))->m_alignment, 1);
}

TEST(ElementEdits, MixedValuesShowNothingUntilEdited) {
  test::CElementSheetHost host;
  const int a = host.PositionOf(kElemLabel);
  const int b = host.AddDifferent(kElemLabel);
  // Position 999 does not exist on the screen. It is left out of the copies, so the set holds two
  // elements and the comparisons below see just those.
  auto set = std::make_shared<CElementEditSet>(host.Screen(), std::vector<int>{a, b, 999}, &host);
  ASSERT_EQ(set->Copies().size(), 2u) << "a position outside the screen is skipped";
  CElementEdits page(set);
  CMixed<std::string> caption = MixedOf<std::string>(page, [](const CElement& e) { return e.GetLibelle(); });
  EXPECT_FALSE(caption.allEqual);
  // With differing captions the text passed to Shown is what appears, while first still holds the
  // first element's value for a page that wants to offer it.
  EXPECT_EQ(caption.Shown(""), "");
  EXPECT_EQ(caption.first, "Element 1");
  CMixed<int> question = MixedOf<int>(page, [](const CElement& e) { return e.GetCodeQuestion(); });
  EXPECT_TRUE(question.allEqual);
  // An edit gives the mixed value one common text, so from here Shown returns "C" in place of the
  // fallback.
  caption.Edited("C");
  EXPECT_EQ(caption.Shown(""), "C");
  // State 2 is the third state of a check box. It becomes 0, and 0 and 1 stay as they are, so a
  // click can never leave a box in the third state.
  EXPECT_EQ(CheckStateAfterClick(2), 0);
  EXPECT_EQ(CheckStateAfterClick(1), 1);
  EXPECT_EQ(CheckStateAfterClick(0), 0);
}

}  // namespace
}  // namespace duvodi
