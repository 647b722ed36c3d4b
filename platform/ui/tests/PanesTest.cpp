/*
 * Checks docking panes on a real frame: they are added under a control id, looked up, hidden, and
 * their layout is saved to the profile and read back. The fixture builds a new frame, manager and
 * three panes for every test, with 101 on the left and 102 on the right. It sets the registry key
 * and profile name first, so the layout tests write and read under names of their own.
 */
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Panes.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace platform::ui;

namespace {

class Panes : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("PanesTest");
    m_frame = new wxFrame(nullptr, wxID_ANY, "panes", wxDefaultPosition, wxSize(800, 600));
    m_manager = std::make_unique<wxAuiManager>(m_frame);
    m_left = new wxPanel(m_frame);
    m_right = new wxPanel(m_frame);
    AddPane(*m_manager, new wxPanel(m_frame), {0, "", DockSide::Center});
    AddPane(*m_manager, m_left, {101, "Questions", DockSide::Left, 280, 100});
    AddPane(*m_manager, m_right, {102, "Propriétés", DockSide::Right, 250, 100});
    m_manager->Update();
  }
  // TearDown also runs after SetUp has skipped, when the frame and manager are still null, hence
  // the check. UnInit comes before Destroy because the manager is hooked into the frame's event
  // handling and must be detached while the frame still exists.
  void TearDown() override {
    if (!m_frame) return;
    m_manager->UnInit();
    m_frame->Destroy();
  }
  wxFrame* m_frame = nullptr;
  std::unique_ptr<wxAuiManager> m_manager;
  wxPanel *m_left = nullptr, *m_right = nullptr;
};

TEST_F(Panes, APaneIsFoundByItsControlIdAndDocksWhereAsked) {
  EXPECT_EQ(FindPane(*m_manager, 101), m_left);
  EXPECT_EQ(FindPane(*m_manager, 102), m_right);
  EXPECT_EQ(FindPane(*m_manager, 103), nullptr);
  EXPECT_EQ(m_manager->GetPane(m_left).dock_direction, wxAUI_DOCK_LEFT);
  EXPECT_EQ(m_manager->GetPane(m_right).dock_direction, wxAUI_DOCK_RIGHT);
  EXPECT_EQ(m_manager->GetPane(m_left).caption, "Questions");
  EXPECT_EQ(m_manager->GetPane(m_left).best_size, wxSize(280, 100));
}

TEST_F(Panes, TheLayoutIsKeptInTheProfileAndRestored) {
  ShowPane(*m_manager, 102, false);
  EXPECT_FALSE(IsPaneShown(*m_manager, 102));
  ASSERT_TRUE(SaveLayout(*m_manager, "Layout", "Main"));
  // The pane is shown again first, so that its being hidden after the restore can only come from
  // the saved layout.
  ShowPane(*m_manager, 102, true);
  EXPECT_TRUE(IsPaneShown(*m_manager, 102));
  EXPECT_TRUE(RestoreLayout(*m_manager, "Layout", "Main"));
  EXPECT_FALSE(IsPaneShown(*m_manager, 102));
  EXPECT_TRUE(IsPaneShown(*m_manager, 101));
}

TEST_F(Panes, AMissingOrDamagedLayoutLeavesThePanesAlone) {
  EXPECT_FALSE(RestoreLayout(*m_manager, "Layout", "Nothing"));
  // This entry exists but cannot be read as a layout, while the one above was absent; both must be
  // refused without moving or hiding a pane.
  platform::profile::WriteProfileString("Layout", "Damaged", "not a layout");
  EXPECT_FALSE(RestoreLayout(*m_manager, "Layout", "Damaged"));
  EXPECT_TRUE(IsPaneShown(*m_manager, 101));
  EXPECT_TRUE(IsPaneShown(*m_manager, 102));
  EXPECT_EQ(m_manager->GetPane(m_left).dock_direction, wxAUI_DOCK_LEFT);
}

TEST_F(Panes, TabsTakeTheirTitlesFromTheStringTable) {
  using namespace platform::strings;
  RegisterTable(kLangFrench, "63452\tQuestions\n63447\tEcrans\n63449\tRessources\n");
  auto* tabs = new wxAuiNotebook(m_left);
  EXPECT_EQ(AddTab(*tabs, new wxPanel(tabs), 63452), 0);
  EXPECT_EQ(AddTab(*tabs, new wxPanel(tabs), 63447), 1);
  EXPECT_EQ(AddTab(*tabs, new wxPanel(tabs), 63449), 2);
  EXPECT_EQ(tabs->GetPageText(1), "Ecrans");
  EXPECT_EQ(tabs->GetPageText(2), "Ressources");
  ClearTables();
}

}  // namespace
