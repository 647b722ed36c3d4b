/*
 * Moves real wx controls through CAlignControls and reads their places back from the screen. The
 * steps on the first control build on one another, so their order matters.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "platform/ui/testing/TestSupport.h"
#include "tools/shell/AlignControls.h"

using namespace nuvratools;

namespace {

// A dialog-like window with its controls on an inner panel, so client
// coordinates of the window and of the controls' parent differ.
struct SAligned : CAlignControls {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "align", wxDefaultPosition, wxSize(500, 300));
  wxPanel* panel = new wxPanel(frame, wxID_ANY, wxPoint(20, 30), wxSize(460, 240));
  wxWindow* GetAlignWindow() override { return frame; }
  // Destroying the frame also destroys the panel and the test's controls, its children.
  ~SAligned() override { frame->Destroy(); }
  wxRect Client(wxWindow& w) {
    const wxRect r = w.GetScreenRect();
    return wxRect(frame->ScreenToClient(r.GetTopLeft()), r.GetSize());
  }
};

}  // namespace

TEST(AlignControls, MovesAndStretchesInTheDialogsClientCoordinates) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SAligned d;
  d.frame->Show();
  std::vector<wxWindow*> row;
  for (int i = 0; i < 3; ++i)
    row.push_back(new wxWindow(d.panel, wxID_ANY, wxPoint(5, 5), wxSize(40, 15)));
  const int lefts[] = {10, 139, 268};
  for (int i = 0; i < 3; ++i) {
    // Three controls share 400 less two margins of 10 and two gaps of 6: 368 / 3 = 122.67,
    // expected as 123. Each left is then 129 after the one before.
    d.DistributeHorizontally(*row[static_cast<size_t>(i)], 10, 6, i, 3, 400);
    const wxRect r = d.Client(*row[static_cast<size_t>(i)]);
    EXPECT_EQ(r.width, 123) << i;
    EXPECT_EQ(r.x, lefts[i]) << i;
    EXPECT_EQ(r.height, 15) << i;
  }
  wxWindow& c = *row[0];
  // Half of height 15 is 7 in whole numbers, so the top is 100 - 7 = 93.
  d.CentreVertically(c, 100);
  EXPECT_EQ(d.Client(c).y, 93);
  EXPECT_EQ(d.AlignTop(c, 40), 55);
  EXPECT_EQ(d.AlignBottom(c, 80), 65);
  EXPECT_EQ(d.Client(c).y, 65);
  EXPECT_EQ(d.AlignLeft(c, 50), 173);
  // The result here is the width, 123; the new left is 300 - 123 = 177.
  EXPECT_EQ(d.AlignRight(c, 300), 123);
  EXPECT_EQ(d.Client(c).x, 177);
  // Stretching keeps the top left corner: 120 - 65 = 55 high, then 200 - 177 = 23 wide.
  d.StretchBottom(c, 120);
  EXPECT_EQ(d.Client(c), wxRect(177, 65, 123, 55));
  d.StretchRight(c, 200);
  EXPECT_EQ(d.Client(c), wxRect(177, 65, 23, 55));
}
