/*
 * Checks that start-up sets the profile root and loads the strings, and that a main window can
 * then be shown and closed; each test runs the start-up itself, so neither needs the other.
 */
#include "authoring/shell/DesignApp.h"
#include "authoring/shell/MainFrame.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

TEST(DesignApp, StartUpSetsTheVendorKeyAndLoadsTheStrings) {
  duvodi::CDesignApp::InitInstanceCore();
  EXPECT_EQ(platform::profile::ProfileRoot(), "Software\\Quorlen\\Duvodi");
  EXPECT_EQ(platform::strings::LoadString(128), "Duvodi");
}

TEST(DesignApp, MainFrameOpensAndCloses) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  duvodi::CDesignApp::InitInstanceCore();
  auto* frame = new duvodi::CMainFrame();
  frame->Show();
  EXPECT_EQ(frame->GetTitle(), "Duvodi");
  frame->Destroy();
}
