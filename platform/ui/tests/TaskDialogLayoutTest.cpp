/*
 * Checks the task dialog's layout as plain arithmetic. Lay sends a config through LayoutTaskDialog
 * with fixed metrics and a fixed-width text measurer, and the tests look up the resulting items by
 * element and index to compare their places, sizes, ids and styles. Since a character and a line
 * have known sizes, the expected numbers can be worked out by hand. They depend on the metrics set
 * in Lay, so a change there means working them out again.
 */
#include "platform/ui/TaskDialogLayout.h"
#include "platform/ui/TextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Fixed metrics: a 9-point font is 12 pixels, 6 pixels a character, 15 a line;
// the large font (13.5 points) is 18 pixels, 9 a character, 22 a line.
CTaskDialogLayout Lay(const CTaskDialogConfig& config, bool expanded = false) {
  CTaskDialogMetrics metrics;
  metrics.normalFont.points = 9;
  metrics.baseUnitX = 6;
  metrics.baseUnitY = 15;
  metrics.monitorWidth = 800;
  static const CFixedTextMeasurer measurer;
  // The last argument is the window title used when the config gives none; the stacking test below
  // expects to find it in windowTitle.
  return LayoutTaskDialog(config, metrics, measurer, expanded, "Duvodi.exe");
}

// Gives the ids of the button row in layout order. Command links are a different element, so
// custom buttons shown as links do not appear here.
std::vector<int> ButtonIds(const CTaskDialogLayout& layout) {
  std::vector<int> ids;
  for (const auto& item : layout.items)
    if (item.element == ETaskElement::Button) ids.push_back(item.id);
  return ids;
}

TEST(TaskDialogLayout, ButtonsTheirOrderAndTheDefault) {
  struct Case {
    const char* name;
    std::uint32_t flags, common;
    std::vector<CTaskDialogButton> custom;
    int defaultButton;
    std::vector<int> row;
    int expectedDefault;
  };
  // A defaultButton of 0 asks for none in particular: the first custom button is then expected,
  // even when it is a command link, or else the first of the row. The common buttons are bits and
  // carry no order, so the row's order comes from the layout. The implicit OK appears when there
  // are no buttons at all; two command links alone leave the row empty.
  const Case cases[] = {
      {"nothing gives one OK", 0, 0, {}, 0, {TD_IDOK}, TD_IDOK},
      {"common buttons in table order", 0, TDCBF_CLOSE_BUTTON | TDCBF_CANCEL_BUTTON | TDCBF_YES_BUTTON,
       {}, 0, {TD_IDYES, TD_IDCANCEL, TD_IDCLOSE}, TD_IDYES},
      {"retry before cancel", 0, TDCBF_CANCEL_BUTTON | TDCBF_RETRY_BUTTON, {}, TD_IDCANCEL,
       {TD_IDRETRY, TD_IDCANCEL}, TD_IDCANCEL},
      {"custom buttons first", 0, TDCBF_OK_BUTTON, {{100, "Un"}, {101, "Deux"}}, 0, {100, 101, TD_IDOK}, 100},
      {"command links leave the row", TDF_USE_COMMAND_LINKS, 0, {{100, "Un"}, {101, "Deux\nnote"}}, 0, {}, 100},
      {"command links and a common button", TDF_USE_COMMAND_LINKS, TDCBF_CANCEL_BUTTON, {{100, "Un"}}, 0,
       {TD_IDCANCEL}, 100},
      {"an asked default", 0, TDCBF_OK_BUTTON | TDCBF_NO_BUTTON, {}, TD_IDNO, {TD_IDOK, TD_IDNO}, TD_IDNO},
  };
  for (const auto& c : cases) {
    CTaskDialogConfig config;
    config.flags = c.flags;
    config.commonButtons = c.common;
    config.buttons = c.custom;
    config.defaultButton = c.defaultButton;
    config.content = "Texte";
    const auto layout = Lay(config);
    EXPECT_EQ(ButtonIds(layout), c.row) << c.name;
    EXPECT_EQ(layout.defaultButton, c.expectedDefault) << c.name;
    // Every row button is as wide as the widest caption plus 32, and they end 10 pixels from the right.
    const auto buttons = ButtonIds(layout);
    // With command links alone there is no row, and the index below would be -1.
    if (!buttons.empty()) {
      const CTaskItem* last = layout.Find(ETaskElement::Button, static_cast<int>(buttons.size()) - 1);
      EXPECT_EQ(last->pixels.x + last->pixels.width, layout.clientWidth - 10) << c.name;
    }
  }
}

TEST(TaskDialogLayout, CaptionsSizeTheButtonsWithoutTheirAccelerator) {
  CTaskDialogConfig config;
  config.commonButtons = TDCBF_OK_BUTTON | TDCBF_RETRY_BUTTON;
  const auto layout = Lay(config);
  const CTaskItem* ok = layout.Find(ETaskElement::Button, 0);
  const CTaskItem* retry = layout.Find(ETaskElement::Button, 1);
  ASSERT_TRUE(ok && retry);
  EXPECT_EQ(retry->text, "&Réessayer");
  // Neither the ampersand nor the second UTF-8 byte of "é" counts as a character: 32 + 9 * 6 = 86,
  // where counting either one would give 92. The OK button is measured here because the widest
  // caption sets the width of its neighbours too.
  EXPECT_EQ(ok->pixels.width, 32 + 9 * 6);  // "Réessayer": nine characters
  EXPECT_EQ(ok->pixels.height, 10 + 15);
  EXPECT_EQ(retry->pixels.x - (ok->pixels.x + ok->pixels.width), 8);
  EXPECT_TRUE(ok->group && retry->group);
}

TEST(TaskDialogLayout, StylesFollowTheFlags) {
  constexpr std::uint32_t base = TD_WS_POPUP | TD_WS_VISIBLE | TD_WS_CAPTION | TD_DS_MODALFRAME;
  struct Case {
    std::uint32_t flags, common, style, exStyle;
  };
  // The system menu comes with either way of cancelling, the flag or a Cancel button.
  // Right-to-left layout leaves the normal style alone and shows only in the extended one.
  const Case cases[] = {
      {0, TDCBF_OK_BUTTON, base, 0},
      {TDF_ALLOW_DIALOG_CANCELLATION, 0, base | TD_WS_SYSMENU, 0},
      {0, TDCBF_CANCEL_BUTTON, base | TD_WS_SYSMENU, 0},
      {TDF_POSITION_RELATIVE_TO_WINDOW | TDF_CAN_BE_MINIMIZED, 0, base | TD_DS_CENTER | TD_WS_MINIMIZEBOX, 0},
      {TDF_RTL_LAYOUT, 0, base, TD_WS_EX_RIGHT | TD_WS_EX_RTLREADING},
  };
  for (const auto& c : cases) {
    CTaskDialogConfig config;
    config.flags = c.flags;
    config.commonButtons = c.common;
    const auto layout = Lay(config);
    EXPECT_EQ(layout.style, c.style) << c.flags;
    EXPECT_EQ(layout.exStyle, c.exStyle) << c.flags;
  }
}

TEST(TaskDialogLayout, LinkMarkupIsStrippedForMeasuringOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Tags are matched by case, so the lower-case pair stays as text. An opening tag that is not
  // finished is left whole, while closing tags are removed even without an opening one.
  const Case cases[] = {
      {"voir <A HREF=\"x\">ici</A> svp", "voir ici svp"},
      {"<A HREF=a>un</A><A HREF=b>deux</A>", "undeux"},
      {"<a href=x>minuscules</a>", "<a href=x>minuscules</a>"},
      {"fin <A HREF=sans", "fin <A HREF=sans"},
      {"</A></A>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripTaskDialogLinks(c.in), c.out) << c.in;

  CTaskDialogConfig config;
  config.content = "<A HREF=\"https://exemple.org/une/longue/adresse\">ab</A>";
  auto layout = Lay(config);
  EXPECT_EQ(layout.Find(ETaskElement::Content)->kind, ETaskItemKind::Text);
  // The number is copied out now because the item belongs to the layout that the next Lay
  // replaces.
  const int plainWidth = layout.Find(ETaskElement::Content)->pixels.width;
  config.flags = TDF_ENABLE_HYPERLINKS;
  layout = Lay(config);
  const CTaskItem* content = layout.Find(ETaskElement::Content);
  EXPECT_EQ(content->kind, ETaskItemKind::LinkText);
  EXPECT_EQ(content->text, config.content);  // shown with its markup, which the link text reads
  // Only "ab" is measured: two characters of 6 pixels, plus the one extra pixel that text widths
  // get, make 13.
  EXPECT_EQ(content->pixels.width, 1 + 2 * 6);
  EXPECT_GT(plainWidth, content->pixels.width);
}

TEST(TaskDialogLayout, BlocksStackTenPixelsApartAndTheIconTakesTheLeft) {
  CTaskDialogConfig config;
  config.mainIcon = TD_WARNING_ICON;
  config.mainInstruction = "Titre";
  config.content = "Un texte";
  config.radioButtons = {{200, "Premier"}, {201, "Second"}};
  config.verificationText = "Ne plus demander";
  config.footer = "Pied";
  config.footerIcon = TD_INFORMATION_ICON;
  config.flags = TDF_SHOW_PROGRESS_BAR;
  const auto layout = Lay(config);
  const CTaskItem* icon = layout.Find(ETaskElement::MainIcon);
  const CTaskItem* title = layout.Find(ETaskElement::MainInstruction);
  const CTaskItem* content = layout.Find(ETaskElement::Content);
  const CTaskItem* bar = layout.Find(ETaskElement::ProgressBar);
  const CTaskItem* radio0 = layout.Find(ETaskElement::RadioButton, 0);
  const CTaskItem* radio1 = layout.Find(ETaskElement::RadioButton, 1);
  const CTaskItem* ok = layout.Find(ETaskElement::Button);
  const CTaskItem* check = layout.Find(ETaskElement::Verification);
  const CTaskItem* footerIcon = layout.Find(ETaskElement::FooterIcon);
  const CTaskItem* footer = layout.Find(ETaskElement::Footer);
  ASSERT_TRUE(icon && title && content && bar && radio0 && radio1 && ok && check && footerIcon && footer);
  EXPECT_EQ(icon->pixels, (CTaskRect{10, 14, 32, 32}));
  // The text column starts after the margin, the icon and a gap: 10 + 32 + 10 = 52. The radio
  // buttons are indented by another 10, to 62.
  EXPECT_EQ(title->pixels.x, 52);
  EXPECT_EQ(title->pixels.y, 10);
  EXPECT_EQ(title->pixels.height, 22);
  EXPECT_EQ(content->pixels.y, title->pixels.Bottom() + 10);
  EXPECT_EQ(bar->pixels.y, content->pixels.Bottom() + 10);
  EXPECT_EQ(bar->pixels.height, 14);
  EXPECT_EQ(bar->pixels.x + bar->pixels.width, layout.clientWidth - 10);
  EXPECT_EQ(radio0->pixels.x, 62);
  // Only the first radio button starts a group, which makes the two one set of choices. They also
  // touch, without the 10 pixels that part the other blocks.
  EXPECT_TRUE(radio0->group);
  EXPECT_FALSE(radio1->group);
  EXPECT_EQ(radio1->pixels.y, radio0->pixels.Bottom());
  // One line stands above the button row and one above the footer.
  ASSERT_EQ(layout.separators.size(), 2u);
  EXPECT_EQ(layout.separators[0], radio1->pixels.Bottom() + 10);
  EXPECT_EQ(ok->pixels.y, layout.separators[0] + 10);
  EXPECT_EQ(check->pixels.x, 10);
  EXPECT_EQ(check->pixels.y, ok->pixels.Bottom() + 10);
  EXPECT_EQ(layout.separators[1], check->pixels.Bottom() + 10);
  EXPECT_EQ(footer->pixels.y, layout.separators[1] + 10);
  // The footer text clears its smaller icon: 10 + 16 + 5 = 31.
  EXPECT_EQ(footer->pixels.x, 31);
  EXPECT_EQ(footerIcon->pixels, (CTaskRect{10, footer->pixels.y, 16, 16}));
  EXPECT_EQ(layout.clientHeight, footer->pixels.Bottom() + 5);
  // Elements without an id of their own are numbered after the radio buttons.
  EXPECT_GT(title->id, 201);
  // Dialog units: 4 per base-x pixel group, 8 per base-y.
  EXPECT_EQ(content->dialogUnits.x, content->pixels.x * 4 / 6);
  // The division drops the remainder: the title ends at 10 + 22 = 32, the content starts at 42,
  // and 42 * 8 / 15 gives 22.
  EXPECT_EQ(content->dialogUnits.y, content->pixels.y * 8 / 15);
  EXPECT_EQ(layout.windowTitle, "Duvodi.exe");
}

TEST(TaskDialogLayout, ExpandedInformationTakesRoomOnlyWhenExpanded) {
  for (const bool footerArea : {false, true}) {
    CTaskDialogConfig config;
    config.content = "Texte";
    config.expandedInformation = "Les détails\nsur deux lignes";
    config.footer = "Pied";
    if (footerArea) config.flags = TDF_EXPAND_FOOTER_AREA;
    const auto collapsed = Lay(config, false);
    const auto expanded = Lay(config, true);
    const CTaskItem* hidden = collapsed.Find(ETaskElement::ExpandedInformation);
    const CTaskItem* shown = expanded.Find(ETaskElement::ExpandedInformation);
    // The collapsed layout lists the information too, marked as not visible, so its id can be
    // looked up in either state.
    ASSERT_TRUE(hidden && shown);
    EXPECT_FALSE(hidden->visible);
    EXPECT_TRUE(shown->visible);
    EXPECT_EQ(shown->pixels.height, 2 * 15);
    EXPECT_EQ(collapsed.Find(ETaskElement::ExpandoButton)->text, "See &details >>");
    EXPECT_EQ(expanded.Find(ETaskElement::ExpandoButton)->text, "Hide &details <<");
    const int growth = expanded.clientHeight - collapsed.clientHeight;
    // Two lines take 30 pixels. Under the content they bring one gap of 10, so the window grows by
    // 40. In the footer area they bring their own separator with 10 on both sides, so it grows by
    // 50.
    EXPECT_EQ(growth, 2 * 15 + (footerArea ? 20 : 10)) << footerArea;
    EXPECT_EQ(expanded.separators.size(), collapsed.separators.size() + (footerArea ? 1 : 0));
  }
}

TEST(TaskDialogLayout, CommandLinksStackAndWidenTheColumn) {
  CTaskDialogConfig config;
  config.flags = TDF_USE_COMMAND_LINKS;
  config.content = "Choix";
  config.buttons = {{100, "Enregistrer"}, {101, "Fermer\nsans enregistrer"}};
  auto layout = Lay(config);
  const CTaskItem* first = layout.Find(ETaskElement::CommandLink, 0);
  const CTaskItem* second = layout.Find(ETaskElement::CommandLink, 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->pixels.height, 22 + 20);
  // A note adds its own line of 15 and 5 more of spacing: 62 in all, against 42 for a link with a
  // title alone.
  EXPECT_EQ(second->pixels.height, 22 + 25 + 15);
  EXPECT_EQ(second->pixels.y, first->pixels.Bottom());
  // The note "sans enregistrer" has more characters, but 16 * 6 = 96 in the normal font stays
  // under 11 * 9 = 99 in the large one. The width is 1 + 99 + 46 = 146.
  EXPECT_EQ(first->pixels.width, 1 + 11 * 9 + 46);  // the title "Enregistrer" in the large font is widest
  EXPECT_TRUE(layout.separators.empty());            // no button row, no expando, no check box
  config.flags |= TDF_USE_COMMAND_LINKS_NO_ICON;
  layout = Lay(config);
  // The flag changes the space beside the text from 46 to 66 pixels, so the same title now gives
  // 166.
  EXPECT_EQ(layout.Find(ETaskElement::CommandLink)->pixels.width, 1 + 11 * 9 + 66);
}

TEST(TaskDialogLayout, TextsWrapAtTheAvailableWidth) {
  CTaskDialogConfig config;
  config.width = 80;  // 80 * 6 / 8 = 60 pixels, a limit of 40
  config.content = "aaaa bbbb cccc";
  const auto layout = Lay(config);
  const CTaskItem* content = layout.Find(ETaskElement::Content);
  // The OK row (32 + 12 wide) is wider than the limit, which becomes 64: two words a line.
  EXPECT_EQ(content->pixels.height, 2 * 15);
  // "aaaa bbbb" takes 9 * 6 + 1 = 55 pixels and fits in 64. With " cccc" it would need 85, so the
  // third word goes to a second line.
  EXPECT_EQ(content->pixels.width, 1 + 9 * 6);
}

}  // namespace
