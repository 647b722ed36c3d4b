#include "platform/ui/forms/FormToolBar.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>

using namespace platform::ui::forms;

TEST(FormToolBar, ButtonsByIndexAndKeyWithTipsHidingAndMenus) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
  auto* bar = new CFormToolBar(frame, {{"cmdNew", false, "wxART_NEW"},
                                       {"", true, ""},
                                       {"cmdList", false, "", true},
                                       {"cmdLast", false, ""}});
  EXPECT_EQ(bar->ButtonCount(), 4);
  EXPECT_EQ(bar->IndexOfKey("cmdList"), 3);
  EXPECT_EQ(bar->IndexOfKey("nothing"), 0);
  EXPECT_EQ(bar->GetToolsCount(), 4u);
  bar->SetButtonToolTip(1, "New");
  EXPECT_EQ(bar->ButtonToolTip(1), "New");
  EXPECT_EQ(std::string(bar->GetToolShortHelp(bar->ButtonId(1)).utf8_str()), "New");
  ASSERT_NE(bar->ButtonMenu(3), nullptr);
  EXPECT_EQ(bar->ButtonMenu(1), nullptr);
  bar->SetButtonVisible(2, false);
  bar->SetButtonVisible(3, false);
  EXPECT_FALSE(bar->IsButtonVisible(3));
  EXPECT_EQ(bar->GetToolsCount(), 2u);
  bar->SetButtonToolTip(3, "List");
  bar->SetButtonVisible(3, true);
  EXPECT_EQ(bar->GetToolPos(bar->ButtonId(3)), 1);
  EXPECT_EQ(std::string(bar->GetToolShortHelp(bar->ButtonId(3)).utf8_str()), "List");
  EXPECT_FALSE(bar->IsButtonVisible(0));
  bar->SetButtonVisible(99, false);  // out of range: nothing
  frame->Destroy();
}
