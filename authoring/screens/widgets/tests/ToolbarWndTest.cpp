// The test-run toolbar under the mouse of the test display.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "authoring/screens/widgets/ToolbarWnd.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CToolbarWnd;
using duvodi::SToolbarSettings;

namespace {

// Shows a real toolbar in a frame and records the clicks it reports. The bar keeps a reference to
// `settings` and its callback keeps `this`, so the host must stay in place and outlive the bar.
struct ToolbarHost {
  SToolbarSettings settings;
  wxFrame* frame = nullptr;
  CToolbarWnd* bar = nullptr;
  std::vector<int> clicks;
  explicit ToolbarHost(std::int16_t position) {
    settings.m_position = position;
    settings.m_backColour = 0x00A0C0E0;
    frame = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(0, 0), wxSize(640, 640));
    bar = new CToolbarWnd(frame, settings, [this](int i) { clicks.push_back(i); });
    bar->SetSize(position == 2 || position == 3 ? wxRect(0, 0, 70, 600) : wxRect(0, 0, 600, 70));
    frame->Show();
    // The simulated mouse works on the screen, so the frame has to be visible before a test moves
    // the pointer.
    nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000);
    nuvtest::PumpRounds(10);
  }
  ~ToolbarHost() {
    frame->Destroy();
    // Destroying a frame is completed by the event loop; pumping here lets the bar go while
    // `settings` and `clicks` still exist.
    nuvtest::PumpRounds(5);
  }
  void MoveTo(wxPoint point) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(bar->ClientToScreen(point));
    nuvtest::PumpRounds(8);
  }
  wxPoint Centre(int button) const {
    const wxRect r = bar->GetButtonRect(button);
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
  }
};

TEST(ToolbarWnd, ButtonPlacesAlongEitherEdge) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const struct {
    std::int16_t position;
    bool vertical;
    int button;
    wxRect rect;
  } cases[] = {{0, false, 0, {50, 3, 64, 64}}, {1, false, 6, {470, 3, 64, 64}}, {4, false, 1, {120, 3, 64, 64}},
               {2, true, 1, {3, 120, 64, 64}}, {3, true, 0, {3, 50, 64, 64}}};
  // One bar serves every case, because it reads the position from `settings` at each call. Along
  // the edge a button starts at 50 + 70 * index, so button 6 is at 470; across the edge it is 3.
  SToolbarSettings settings;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "toolbar");
  auto& bar = *new CToolbarWnd(frame, settings, [](int) {});
  for (const auto& c : cases) {
    settings.m_position = c.position;
    EXPECT_EQ(bar.IsVertical(), c.vertical) << c.position;
    EXPECT_EQ(bar.GetButtonRect(c.button), c.rect) << c.position;
  }
  EXPECT_EQ(CToolbarWnd::TooltipText(1), "Suivant");
  EXPECT_EQ(CToolbarWnd::TooltipText(7), "");
  frame->Destroy();
  nuvtest::PumpRounds(3);
}

TEST(ToolbarWnd, AClickTellsTheOwnerAndAReleaseOutsideNothing) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ToolbarHost host(1);
  host.MoveTo(host.Centre(1));
  // The hover look changes only when the motion event is handled, hence the wait.
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return host.bar->IsHot(1); }, 2000));
  EXPECT_FALSE(host.bar->IsHot(0));
  // A picture of the bar is saved only when the variable names a folder.
  if (const char* dir = std::getenv("NUV_SCREENSHOT_DIR"); dir && *dir) {
    host.bar->Update();
    wxClientDC dc(host.bar);
    wxBitmap shot(host.bar->GetClientSize());
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, shot.GetWidth(), shot.GetHeight(), &dc, 0, 0);
    // The bitmap must be released from the DC before it is saved.
    memory.SelectObject(wxNullBitmap);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    shot.SaveFile(std::string(dir) + "/duvodi-screen-toolbar.png", wxBITMAP_TYPE_PNG);
  }
  wxUIActionSimulator mouse;
  mouse.MouseClick();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return !host.clicks.empty(); }, 2000));
  EXPECT_EQ(host.clicks, (std::vector<int>{1}));
  EXPECT_EQ(host.bar->GetPressed(), -1);

  // Pressed on Stop, released over the gap between buttons: nothing.
  host.MoveTo(host.Centre(2));
  mouse.MouseDown();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return host.bar->GetPressed() == 2; }, 2000));
  // Button 2 covers 190 to 253, so this point is at 256, inside the gap of 6 pixels before button
  // 3 at 260.
  host.MoveTo(wxPoint(host.bar->GetButtonRect(2).GetRight() + 3, 30));
  mouse.MouseUp();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return host.bar->GetPressed() == -1; }, 2000));
  // Gives a wrongly sent click time to arrive before the count is checked.
  nuvtest::PumpRounds(5);
  EXPECT_EQ(host.clicks.size(), 1u);
}

TEST(ToolbarWnd, HiddenAndDisabledButtonsTakeNoMouse) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ToolbarHost host(2);
  host.bar->SetButtonVisible(3, false);
  host.bar->SetButtonEnabled(4, false);
  for (int button : {3, 4}) {
    host.MoveTo(host.Centre(button));
    EXPECT_FALSE(host.bar->IsHot(button)) << button;
    wxUIActionSimulator mouse;
    mouse.MouseClick();
    // Nothing is expected to happen, so there is no condition to wait for, only a fixed number of
    // rounds.
    nuvtest::PumpRounds(10);
    EXPECT_EQ(host.bar->GetPressed(), -1) << button;
  }
  EXPECT_TRUE(host.clicks.empty());
  // A working button in the same column shows that the bar does receive the mouse, so the silence
  // above comes from the two flags.
  host.MoveTo(host.Centre(5));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return host.bar->IsHot(5); }, 2000)) << "the column goes on below";
}

}  // namespace
