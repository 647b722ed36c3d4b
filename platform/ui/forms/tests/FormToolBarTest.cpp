/*
 * Checks CFormToolBar on a real frame, comparing what its own methods report with what the
 * underlying wxToolBar holds. Buttons are hidden and shown again to see that position, tooltip and
 * picture survive the tool being deleted and remade. Both tests need a display and skip without
 * one.
 */
#include "platform/ui/forms/FormToolBar.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>

using namespace platform::ui::forms;

TEST(FormToolBar, ButtonsByIndexAndKeyWithTipsHidingAndMenus) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // The frame owns the bar as its child, so destroying the frame at the end releases both.
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
  auto* bar = new CFormToolBar(frame, {{"cmdNew", false, "wxART_NEW"},
                                       {"", true, ""},
                                       {"cmdList", false, "", true},
                                       {"cmdLast", false, ""}});
  EXPECT_EQ(bar->ButtonCount(), 4);
  EXPECT_EQ(bar->IndexOfKey("cmdList"), 3);
  EXPECT_EQ(bar->IndexOfKey("nothing"), 0);
  // The toolkit counts the separator as a tool too, hence four.
  EXPECT_EQ(bar->GetToolsCount(), 4u);
  bar->SetButtonToolTip(1, "New");
  EXPECT_EQ(bar->ButtonToolTip(1), "New");
  EXPECT_EQ(std::string(bar->GetToolShortHelp(bar->ButtonId(1)).utf8_str()), "New");
  ASSERT_NE(bar->ButtonMenu(3), nullptr);
  EXPECT_EQ(bar->ButtonMenu(1), nullptr);
  // Hiding the separator and the list button leaves cmdNew and cmdLast, so two tools remain.
  bar->SetButtonVisible(2, false);
  bar->SetButtonVisible(3, false);
  EXPECT_FALSE(bar->IsButtonVisible(3));
  EXPECT_EQ(bar->GetToolsCount(), 2u);
  // The button is hidden now, so the text is only stored; it reaches the toolkit when the tool is
  // inserted again.
  bar->SetButtonToolTip(3, "List");
  bar->SetButtonVisible(3, true);
  // Only cmdNew is visible before it, as the separator is still hidden, so the zero-based position
  // is 1.
  EXPECT_EQ(bar->GetToolPos(bar->ButtonId(3)), 1);
  EXPECT_EQ(std::string(bar->GetToolShortHelp(bar->ButtonId(3)).utf8_str()), "List");
  EXPECT_FALSE(bar->IsButtonVisible(0));
  bar->SetButtonVisible(99, false);  // out of range: nothing
  frame->Destroy();
}

namespace {
wxBitmap FilledBitmap(const wxColour& colour) {
  wxImage image(16, 16);
  image.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
  return wxBitmap(image);
}
// Samples one pixel near the middle, which is enough because the test bitmaps have a single
// colour.
bool ToolBitmapIs(const wxBitmap& bitmap, const wxColour& colour) {
  if (!bitmap.IsOk()) return false;
  wxImage image = bitmap.ConvertToImage();
  return image.GetRed(8, 8) == colour.Red() && image.GetGreen(8, 8) == colour.Green() &&
         image.GetBlue(8, 8) == colour.Blue();
}
}  // namespace

TEST(FormToolBar, AButtonsPictureStaysThroughHidingAndShowing) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
  auto* bar = new CFormToolBar(frame, {{"cmdBold", false, ""}, {"", true, ""}, {"cmdItalic", false, ""}});
  const wxColour red(200, 0, 0), blue(0, 0, 200);
  bar->SetButtonBitmap(1, FilledBitmap(red));
  bar->SetButtonBitmap(3, FilledBitmap(blue));
  bar->SetButtonBitmap(2, FilledBitmap(red));  // a separator has none
  EXPECT_FALSE(bar->ButtonBitmap(2).IsOk());
  // Reads the bitmap from the tool itself, since ButtonBitmap would only return the stored copy.
  EXPECT_TRUE(ToolBitmapIs(bar->FindById(bar->ButtonId(1))->GetNormalBitmap(), red));
  bar->SetButtonVisible(1, false);
  bar->SetButtonBitmap(1, FilledBitmap(blue));  // while hidden: taken when it comes back
  bar->SetButtonVisible(1, true);
  // Blue rather than red shows that the tool was remade from the picture set while it was hidden.
  EXPECT_TRUE(ToolBitmapIs(bar->FindById(bar->ButtonId(1))->GetNormalBitmap(), blue));
  EXPECT_TRUE(ToolBitmapIs(bar->ButtonBitmap(3), blue));
  frame->Destroy();
}
