/*
 * Checks the question icon table and the moves of items within a tree control. The move tests
 * share one small tree, put the selection on an item by its text, call a move and compare the
 * whole tree written as a string. Each item carries its text a second time as item data, so the
 * comparison also shows that data follows its item through a move.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/imaglist.h>

#include "analysis/shell/UtilArbre.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

// The tree control owns this object and deletes it with its item.
struct CTextData : wxTreeItemData {
  explicit CTextData(std::string t) : text(std::move(t)) {}
  std::string text;
};

TEST(QuestionIcons, ByKindTypeAndLevel) {
  // The last two columns are the icons expected when the final argument is true and when it is
  // false. For kind 1 the second is often the first plus 10, as in 4 and 14, but type 2 gives 1
  // and 0 and type 3 gives 18 and 19, so no fixed offset can replace the table. Kinds 0, 2 and 3
  // use the same icon in both cases.
  const struct {
    int kind, type;
    bool first, second;
    int at, elsewhere;
  } cases[] = {
      {0, 3, false, false, 0, 0},   {1, 1, true, false, 4, 14},  {1, 1, false, true, 2, 12},
      {1, 1, false, false, 7, 17},  {1, 2, false, false, 1, 0},  {1, 3, false, false, 18, 19},
      {1, 4, false, false, 5, 15},  {1, 5, false, false, 1, 11}, {1, 6, false, false, 2, 12},
      {1, 7, false, false, 3, 13},  {1, 9, false, false, 1, 0},  {2, 1, false, false, 6, 6},
      {2, 6, false, false, 2, 2},   {2, 4, false, false, 0, 0},  {3, 0, false, false, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuestionIconIndex(c.kind, c.type, c.first, c.second, true), c.at) << c.kind << c.type;
    EXPECT_EQ(QuestionIconIndex(c.kind, c.type, c.first, c.second, false), c.elsewhere)
        << c.kind << c.type;
  }
}

class TreeMovesTest : public testing::Test {
 protected:
  // A (A1 (A1a, A1b), A2), B (B1), C
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "Moves");
    m_tree = new wxTreeCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxSize(300, 300),
                            wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    const wxTreeItemId root = m_tree->AddRoot("root");
    m_a = Add(root, "A");
    m_a1 = Add(m_a, "A1");
    Add(m_a1, "A1a");
    Add(m_a1, "A1b");
    Add(m_a, "A2");
    m_b = Add(root, "B");
    Add(m_b, "B1");
    Add(root, "C");
    m_tree->ExpandAll();
    // B alone stays closed, so the moves also meet a collapsed parent.
    m_tree->Collapse(m_b);
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
  }
  wxTreeItemId Add(const wxTreeItemId& parent, const char* text) {
    return m_tree->AppendItem(parent, text, -1, -1, new CTextData(text));
  }
  // The tree as text: "A(A1(A1a,A1b),A2),B(B1),C".
  std::string Shape(const wxTreeItemId& item) const {
    // Children are written depth first, each list in brackets after its parent and separated by
    // commas. The item passed in is not named itself, so the hidden root never appears.
    std::string out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_tree->GetFirstChild(item, cookie); c.IsOk();
         c = m_tree->GetNextChild(item, cookie)) {
      if (!out.empty()) out += ",";
      out += m_tree->GetItemText(c).utf8_string();
      auto* data = static_cast<CTextData*>(m_tree->GetItemData(c));
      EXPECT_TRUE(data && data->text == m_tree->GetItemText(c).utf8_string());
      if (m_tree->ItemHasChildren(c)) out += "(" + Shape(c) + ")";
    }
    return out;
  }
  std::string Shape() const { return Shape(m_tree->GetRootItem()); }
  // Depth-first search that returns the first match, so texts must be unique in the tree. An
  // invalid start means the root, and an invalid id comes back when nothing matches.
  wxTreeItemId Find(const std::string& text, wxTreeItemId from = {}) const {
    if (!from.IsOk()) from = m_tree->GetRootItem();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_tree->GetFirstChild(from, cookie); c.IsOk();
         c = m_tree->GetNextChild(from, cookie)) {
      if (m_tree->GetItemText(c).utf8_string() == text) return c;
      if (wxTreeItemId f = Find(text, c); f.IsOk()) return f;
    }
    return {};
  }
  // Looks the item up by text each time, so no id from before a move is relied on.
  void Caret(const std::string& text) { m_tree->SelectItem(Find(text)); }
  std::string CaretText() const { return m_tree->GetItemText(m_tree->GetSelection()).utf8_string(); }

  wxFrame* m_frame = nullptr;
  wxTreeCtrl* m_tree = nullptr;
  wxTreeItemId m_a, m_a1, m_b;
};

// A1 is the first child of A, so without the flag it cannot move. With the flag it leaves A and
// stands just before it, taking its children along, still expanded.
TEST_F(TreeMovesTest, UpOutOfTheFirstParent) {
  Caret("A1");
  EXPECT_EQ(TreeMoveItemUp(*m_tree, false), 0);
  EXPECT_EQ(Shape(), "A(A1(A1a,A1b),A2),B(B1),C");
  EXPECT_EQ(TreeMoveItemUp(*m_tree, true), 1);
  EXPECT_EQ(Shape(), "A1(A1a,A1b),A(A2),B(B1),C");
  EXPECT_EQ(CaretText(), "A1");
  EXPECT_TRUE(m_tree->IsExpanded(m_tree->GetSelection()));
  // The flag is not needed here: B1 becomes the last child of A and so keeps its depth.
  Caret("B1");
  EXPECT_EQ(TreeMoveItemUp(*m_tree, false), 1);  // into the parent's previous sibling
  EXPECT_EQ(Shape(), "A1(A1a,A1b),A(A2,B1),B,C");
}

TEST_F(TreeMovesTest, DownOutInAndDepth) {
  Caret("A2");
  EXPECT_EQ(TreeMoveItemDown(*m_tree, false), 1);  // first child of the parent's next sibling
  EXPECT_EQ(Shape(), "A(A1(A1a,A1b)),B(A2,B1),C");
  // A1, the parent, has no next sibling since A2 left, so the search climbs to A, whose next
  // sibling is B; A1b lands after B at the top level.
  Caret("A1b");
  EXPECT_EQ(TreeMoveItemDown(*m_tree, true), 1);  // after the next sibling of an ancestor
  EXPECT_EQ(Shape(), "A(A1(A1a)),B(A2,B1),A1b,C");
  Caret("C");
  EXPECT_EQ(TreeMoveItemDown(*m_tree, true), 0);
  // Moving in makes C a child of its previous sibling, A1b.
  EXPECT_EQ(TreeMoveItemIn(*m_tree, 3), 1);
  EXPECT_EQ(Shape(), "A(A1(A1a)),B(A2,B1),A1b(C)");
  Caret("A1a");
  // Top-level items have depth 1, so A is 1, A1 is 2 and A1a is 3.
  EXPECT_EQ(TreeItemDepth(*m_tree, Find("A1a")), 3);
  EXPECT_EQ(TreeMoveItemIn(*m_tree, 3), 0);  // at the maximum depth
  // Moving out places the item right after its former parent.
  EXPECT_EQ(TreeMoveItemOut(*m_tree), 1);
  EXPECT_EQ(Shape(), "A(A1,A1a),B(A2,B1),A1b(C)");
  // A, A1, A1a, B, A2, B1, A1b and C make 8; the root itself is not counted.
  EXPECT_EQ(TreeCountDescendants(*m_tree, m_tree->GetRootItem()), 8);
}

TEST_F(TreeMovesTest, DescendantsBeyondTheDepthAreLifted) {
  Caret("B");
  // B is at depth 1, and going into A would make it 2, beyond the maximum of 1.
  EXPECT_EQ(TreeMoveItemIn(*m_tree, 1), 0);
  Caret("A2");
  EXPECT_EQ(TreeMoveItemUp(*m_tree, true), 1);
  EXPECT_EQ(Shape(), "A(A2,A1(A1a,A1b)),B(B1),C");
  Caret("A1");
  // A2 is at depth 2, so A1 arrives at 3, the maximum. Its children would need depth 4 and become
  // its siblings instead.
  EXPECT_EQ(TreeMoveDataItemIn(*m_tree, 3, [this](const wxTreeItemId& i) {
              return m_tree->GetItemText(i).utf8_string();
            }),
            1);
  // No level left below the moved item: its children follow it, reversed.
  EXPECT_EQ(Shape(), "A(A2(A1,A1b,A1a)),B(B1),C");
  Caret("A2");
  EXPECT_EQ(TreeMoveItemIn(*m_tree, 1), 0);
}

TEST_F(TreeMovesTest, IconsForTreesAndLists) {
  CUtilArbre icons;
  icons.InitTreeImages(*m_tree);
  ASSERT_NE(m_tree->GetImageList(), nullptr);
  // Indexes 0 to 20 exist, which covers the highest icon in the table above, 19.
  EXPECT_EQ(m_tree->GetImageList()->GetImageCount(), 21);
}

}  // namespace
