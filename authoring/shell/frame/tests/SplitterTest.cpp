/*
 * Checks two pane dividers against real windows: a splitter whose columns can be hidden and shown
 * again, and a bar that is dragged between two panes. Each test builds its own small frame through
 * a fixture struct, drives the control with direct calls instead of mouse events, and then reads
 * back the rectangles of the panes. The fixtures destroy their frame at the end, so no state
 * passes between tests. Without a display the tests skip before any window is made.
 */
#include "authoring/shell/frame/SplitterBar.h"
#include "authoring/shell/frame/SplitterWndEx2.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

using duvodi::CSplitterBar;
using duvodi::CSplitterWndEx2;

namespace {

// A frame with a splitter of one row and three columns of 200, 150 and the rest.
struct ThreeColumns {
  ThreeColumns() : frame(new wxFrame(nullptr, wxID_ANY, "split", wxDefaultPosition, wxSize(800, 400))) {
    splitter = new CSplitterWndEx2(frame, wxID_ANY, 1, 3);
    for (int c = 0; c < 3; ++c) {
      panes[c] = new wxPanel(splitter);
      splitter->SetPane(0, c, panes[c], wxSize(c == 0 ? 200 : 150, 400));
    }
    // The frame is never shown in these tests, so the size is set by hand and the layout asked for
    // directly; the pane rectangles are read right after this.
    splitter->SetSize(0, 0, 800, 400);
    splitter->RecalcLayout();
  }
  // The splitter and its panes are child windows, so they go with the frame and must not be
  // deleted here.
  ~ThreeColumns() { frame->Destroy(); }
  wxFrame* frame;
  CSplitterWndEx2* splitter;
  wxPanel* panes[3] = {};
};

}  // namespace

TEST(SplitterWndEx2, ShowingWithNothingHiddenChangesNothing) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ThreeColumns w;
  const wxRect before = w.panes[1]->GetRect();
  w.splitter->ShowColumn();
  EXPECT_TRUE(w.splitter->IsAllShown());
  EXPECT_EQ(w.splitter->GetShownColumnCount(), 3);
  EXPECT_EQ(w.panes[1]->GetRect(), before);
}

TEST(SplitterWndEx2, HidingTheActiveColumnActivatesTheNextOrTheFirst) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // Hiding column 0 or 1 activates its right neighbour; column 2 has none, so the choice wraps to
  // column 0.
  struct Case {
    int hidden, expected;
  } cases[] = {{0, 1}, {1, 2}, {2, 0}};
  for (const Case& c : cases) {
    // A new window for each case: a column hidden in one case would change which neighbour is next
    // in the following one.
    ThreeColumns w;
    w.splitter->SetActivePane(0, c.hidden);
    w.splitter->HideColumn(c.hidden);
    EXPECT_EQ(w.splitter->GetActiveColumn(), c.expected) << c.hidden;
    EXPECT_FALSE(w.panes[c.hidden]->IsShown());
    EXPECT_EQ(w.splitter->GetShownColumnCount(), 2);
  }
}

TEST(SplitterWndEx2, AShownColumnGetsBackItsPlaceAndWidth) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ThreeColumns w;
  // 180 differs from the 150 given when the pane was set, so a column that came back with its
  // first width would fail the comparison below.
  w.splitter->SetColumnWidth(1, 180);
  const wxRect middle = w.panes[1]->GetRect();
  w.splitter->HideColumn(1);
  // The third column moves into the middle place.
  EXPECT_EQ(w.panes[2]->GetPosition().x, w.panes[0]->GetRect().GetRight() + 1 + CSplitterWndEx2::kSashSize);
  w.splitter->ShowColumn();
  EXPECT_TRUE(w.panes[1]->IsShown());
  EXPECT_EQ(w.panes[1]->GetRect(), middle);
  EXPECT_EQ(w.splitter->GetPane(0, 1), w.panes[1]);
}

namespace {

// Two panes that touch at 120 along the axis the bar moves on: the first runs from 20 to 120, the
// second from 120 to 320. The outer edges 20 and 320 are the limits the tests expect, and
// `dragged` counts the messages the parent gets.
struct BarWindow {
  explicit BarWindow(bool horizontal) : frame(new wxFrame(nullptr, wxID_ANY, "bar", wxDefaultPosition, wxSize(400, 400))) {
    parent = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 400));
    parent->SetSize(0, 0, 400, 400);
    if (horizontal) {
      first = new wxPanel(parent, wxID_ANY, wxPoint(0, 20), wxSize(400, 100));
      second = new wxPanel(parent, wxID_ANY, wxPoint(0, 120), wxSize(400, 200));
    } else {
      first = new wxPanel(parent, wxID_ANY, wxPoint(20, 0), wxSize(100, 400));
      second = new wxPanel(parent, wxID_ANY, wxPoint(120, 0), wxSize(200, 400));
    }
    bar = new CSplitterBar;
    bar->Create(0, wxRect(0, 0, 4, 4), parent, wxID_ANY, horizontal);
    bar->SetPanes(first, second);
    platform::ui::BindMessage(*parent, CSplitterBar::kMsgDragged, [this](platform::ui::WPARAM, platform::ui::LPARAM) {
      ++dragged;
      return 0;
    });
  }
  ~BarWindow() { frame->Destroy(); }
  wxFrame* frame;
  wxPanel* parent;
  wxPanel* first;
  wxPanel* second;
  CSplitterBar* bar;
  int dragged = 0;
};

}  // namespace

TEST(SplitterBar, SitsOnTheFirstPanesEdgeBetweenItsLimits) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  BarWindow w(true);
  EXPECT_EQ(w.bar->GetLowerLimit(), 20);
  EXPECT_EQ(w.bar->GetUpperLimit(), 320);
  const int t = CSplitterBar::Thickness(true);
  // The bar is centred on the shared edge, so it starts half its thickness before 120.
  EXPECT_EQ(w.bar->GetRect().y, 120 - t / 2);
  EXPECT_EQ(w.bar->GetRect().width, 400);
}

TEST(SplitterBar, AHorizontalBarDroppedAboveItsLimitEndsAtTheLimit) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  BarWindow w(true);
  w.bar->BeginDrag(wxPoint(10, 120));
  w.bar->DragTo(wxPoint(10, 60));
  // The drop at 5 lies above the limit, so the bar stops at 20 and the parent hears of one drag
  // only, though the bar moved through 60 first.
  w.bar->EndDrag(wxPoint(10, 5));
  EXPECT_EQ(w.bar->GetRect().y, 20);
  EXPECT_EQ(w.dragged, 1);
  const int border = CSplitterBar::Border(true);
  // The panes reach under the bar by its border on both sides, which is why the border is added
  // here and subtracted for the second pane.
  EXPECT_EQ(w.first->GetRect().GetBottom() + 1, 20 + border);
  EXPECT_EQ(w.second->GetRect().y, w.bar->GetRect().GetBottom() + 1 - border);
  EXPECT_EQ(w.second->GetRect().GetBottom() + 1, 320);  // the second pane keeps its far edge
}

TEST(SplitterBar, AVerticalBarDroppedPastItsLimitEndsWithItsRightEdgeThere) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  BarWindow w(false);
  w.bar->BeginDrag(wxPoint(120, 10));
  w.bar->EndDrag(wxPoint(390, 10));
  // GetRight() is the last pixel inside the rectangle, so one is added to get the edge itself;
  // dropped at 390, the bar ends at 320.
  EXPECT_EQ(w.bar->GetRect().GetRight() + 1, 320);
  EXPECT_EQ(w.dragged, 1);
}
