/*
 * Runs the real tree control in a frame and checks that its selection, its model and the events
 * its parent receives agree. Most tests hand made-up mouse and key events straight to the control,
 * which needs no pointer or keyboard focus. The last test sends input through the display instead,
 * so it must set the focus and pump events between steps. The fixture builds two chapters under a
 * hidden root, with the visible order Chapter A, Q1, Q2, Chapter B, Q3. Without a display the
 * tests are skipped.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using platform::ui::CMultiTree;

namespace {

class MultiTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "Tree", wxDefaultPosition, wxSize(400, 400));
    m_tree = new CMultiTree(m_frame, 77, wxDefaultPosition, wxDefaultSize,
                            wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    const wxTreeItemId root = m_tree->AddRoot("root");
    m_a = m_tree->AppendItem(root, "Chapter A");
    m_a1 = m_tree->AppendItem(m_a, "Q1");
    m_a2 = m_tree->AppendItem(m_a, "Q2");
    m_b = m_tree->AppendItem(root, "Chapter B");
    m_b1 = m_tree->AppendItem(m_b, "Q3");
    // Click positions come from the items' rectangles, which a control can give only for visible
    // items, so everything must be open.
    m_tree->ExpandAll();
    // Bound on the frame, not the tree: tree events travel up to the parent, which is where a
    // program would veto them.
    m_frame->Bind(wxEVT_TREE_SEL_CHANGING, [this](wxTreeEvent& e) {
      ++m_changing;
      // m_vetoed is an invalid id unless a test sets it. The IsOk check stops an event without an
      // item from matching it and being refused.
      if (e.GetItem() == m_vetoed && m_vetoed.IsOk()) e.Veto();
    });
    m_frame->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { ++m_changed; });
    m_frame->Show();
    wxYield();
  }
  void TearDown() override {
    // m_frame is still null if SetUp skipped. Destroy only schedules the deletion, so the yield
    // lets it take place.
    if (m_frame) m_frame->Destroy();
    wxYield();
  }
  // A point just inside the label, halfway down the row. The last argument asks for the rectangle
  // of the text alone, not of the whole row.
  wxPoint On(const wxTreeItemId& item) {
    wxRect r;
    EXPECT_TRUE(m_tree->GetBoundingRect(item, r, true));
    return r.GetPosition() + wxPoint(2, r.height / 2);
  }
  // Handed directly to the control's handlers, so the real pointer stays where it is and the
  // modifiers are just what the caller says.
  void Mouse(wxEventType type, wxPoint at, bool shift = false, bool ctrl = false) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.SetShiftDown(shift);
    e.SetControlDown(ctrl);
    e.SetEventObject(m_tree);
    m_tree->ProcessWindowEvent(e);
  }
  void Click(const wxTreeItemId& item, bool shift = false, bool ctrl = false) {
    Mouse(wxEVT_LEFT_DOWN, On(item), shift, ctrl);
    Mouse(wxEVT_LEFT_UP, On(item), shift, ctrl);
  }
  void Key(int code, bool shift = false) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.SetShiftDown(shift);
    e.SetEventObject(m_tree);
    m_tree->ProcessWindowEvent(e);
  }
  std::vector<wxTreeItemId> Selected() {
    std::vector<wxTreeItemId> out;
    // Walks the control's own list of selected items, which ends with an invalid id; the order is
    // compared with the expected lists as it stands.
    for (wxTreeItemId i = m_tree->GetFirstSelectedItem(); i.IsOk(); i = m_tree->GetNextSelectedItem(i))
      out.push_back(i);
    return out;
  }

  wxFrame* m_frame = nullptr;
  CMultiTree* m_tree = nullptr;
  wxTreeItemId m_a, m_a1, m_a2, m_b, m_b1, m_vetoed;
  int m_changing = 0, m_changed = 0;
  std::vector<wxTreeItemId> m_activated;
};

TEST_F(MultiTreeTest, MouseSelectsLikeTheModel) {
  Click(m_a1);
  Click(m_b, true);  // Shift: from the caret
  EXPECT_EQ(Selected(), (std::vector<wxTreeItemId>{m_a1, m_a2, m_b}));
  EXPECT_TRUE(m_tree->IsSelected(m_a2));  // the control shows it too
  // Ctrl takes Q2 out of the group and still moves the caret to it, as the next checks show.
  Click(m_a2, false, true);
  EXPECT_EQ(Selected(), (std::vector<wxTreeItemId>{m_a1, m_b}));
  EXPECT_EQ(m_tree->Model().Caret(), CMultiTree::ToItem(m_a2));
  EXPECT_FALSE(m_tree->IsSelected(m_a2));
  Click(m_b1);
  EXPECT_EQ(Selected(), (std::vector<wxTreeItemId>{m_b1}));
  EXPECT_GT(m_changed, 0);
  // No item is vetoed in this test, so each change asked about must also have been carried out.
  EXPECT_EQ(m_changing, m_changed);
}

TEST_F(MultiTreeTest, ParentVetoAndKeys) {
  // Two Shift steps down from Q1 pass over the refused Q2 and reach Chapter B, so the selection
  // has a gap.
  m_vetoed = m_a2;
  Click(m_a1);
  Key(WXK_DOWN, true);
  Key(WXK_DOWN, true);
  EXPECT_EQ(Selected(), (std::vector<wxTreeItemId>{m_a1, m_b}));
  EXPECT_FALSE(m_tree->IsSelected(m_a2));
  m_vetoed = wxTreeItemId();
  // Lands on Q2, which shows that the caret was on Chapter B and had not stopped at the refused
  // item.
  Key(WXK_UP);
  EXPECT_EQ(Selected(), (std::vector<wxTreeItemId>{m_a2}));
}

TEST_F(MultiTreeTest, CollapsingDeselectsTheHiddenCaret) {
  Click(m_a2);
  // Q2 held the caret inside Chapter A. Collapsing clears both selection and caret instead of
  // passing them to the chapter.
  m_tree->Collapse(m_a);
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(m_tree->Model().Caret());
}

TEST_F(MultiTreeTest, BandFromEmptySpace) {
  // Both corners lie far to the right of where the labels start, so the press lands on empty space
  // and the band takes rows by height: Chapter A, Q1 and Q2.
  const wxPoint top = On(m_a) + wxPoint(250, 0);
  const wxPoint bottom = On(m_a2) + wxPoint(260, 0);
  Mouse(wxEVT_LEFT_DOWN, top);
  Mouse(wxEVT_MOTION, bottom);
  EXPECT_EQ(Selected(), (std::vector<wxTreeItemId>{m_a, m_a1, m_a2}));
  Key(WXK_ESCAPE);
  EXPECT_TRUE(Selected().empty());
  // The release that follows Escape ends the band, so the next click starts afresh.
  Mouse(wxEVT_LEFT_UP, bottom);
  Click(m_b);
  Mouse(wxEVT_LEFT_DOWN, top);
  Mouse(wxEVT_LEFT_UP, top);  // a click on empty space
  EXPECT_TRUE(Selected().empty());
}

}  // namespace

// The mouse and keys as the test display delivers them, in single and in
// multiple mode: what the model holds is what the user chose.
TEST_F(MultiTreeTest, RealClicksDoubleClicksAndArrowsReachTheModelInBothModes) {
  m_frame->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) { m_activated.push_back(e.GetItem()); });
  auto screen = [&](const wxTreeItemId& item) { return m_tree->ClientToScreen(On(item) + wxPoint(6, 0)); };
  enum Step { kClick, kCtrlClick, kDouble, kDown, kUp };
  // The same steps can appear in both modes: a click on Q1 and a Ctrl click on Q3 leave only Q3 in
  // single mode, but both in multiple mode. Expected selections are listed from top to bottom of
  // the tree.
  const struct Case {
    bool multi;
    std::vector<std::pair<Step, wxTreeItemId>> steps;
    std::vector<wxTreeItemId> selected;
    std::vector<wxTreeItemId> activated;
  } cases[] = {
      {false, {{kClick, m_b1}}, {m_b1}, {}},
      {false, {{kClick, m_a1}, {kClick, m_b}}, {m_b}, {}},
      {false, {{kDouble, m_b}}, {m_b}, {m_b}},
      {false, {{kClick, m_b}, {kDown, {}}}, {m_b1}, {}},
      {false, {{kClick, m_b1}, {kUp, {}}}, {m_b}, {}},
      {false, {{kClick, m_a1}, {kCtrlClick, m_b1}}, {m_b1}, {}},
      {true, {{kClick, m_a1}, {kCtrlClick, m_b1}}, {m_a1, m_b1}, {}},
      {true, {{kClick, m_b}, {kDown, {}}}, {m_b1}, {}},
      {true, {{kDouble, m_b1}}, {m_b1}, {m_b1}},
  };
  wxUIActionSimulator hand;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << n++);
    m_tree->SetMultiSelect(c.multi);
    // Each case starts from Chapter A, which is in no expected result, so a selection left by the
    // case before can't make a case pass.
    m_tree->SelectItemAlone(m_a);
    m_activated.clear();
    // Keys sent through the display go to the window with the focus, unlike those sent by Key().
    m_tree->SetFocus();
    nuvtest::PumpRounds();
    for (const auto& [step, item] : c.steps) {
      if (step == kDown || step == kUp) {
        hand.Char(step == kDown ? WXK_DOWN : WXK_UP);
      } else {
        hand.MouseMove(screen(item));
        // Lets the control see the pointer arrive before the button goes down.
        nuvtest::PumpRounds(3);
        if (step == kDouble)
          hand.MouseDblClick();
        else if (step == kCtrlClick) {
          // The key is held only around the click; left down, it would turn the following steps
          // into Ctrl steps.
          hand.KeyDown(WXK_CONTROL);
          hand.MouseClick();
          hand.KeyUp(WXK_CONTROL);
        } else
          hand.MouseClick();
      }
      nuvtest::PumpRounds();
    }
    // The result of the wait is ignored on purpose: on a timeout the comparison below fails and
    // prints both lists.
    nuvtest::PumpUntil([&] { return Selected() == c.selected; }, 1000);
    EXPECT_EQ(Selected(), c.selected);
    // Waits for enough activations, not for an exact match. Where none is expected it returns at
    // once, and the comparison then catches any that has already arrived.
    nuvtest::PumpUntil([&] { return m_activated.size() >= c.activated.size(); }, 1000);
    EXPECT_EQ(m_activated, c.activated);
  }
}
