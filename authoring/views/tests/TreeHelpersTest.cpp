// The tree helpers of trees that keep their own texts and images: a branch
// copied out and in with them, and the four moves that carry them; the
// question images given to a list and to a combo box.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "authoring/views/UtilArbre.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

// Texts are the tree's own: nothing is supplied on demand.
class CTextTree : public CKeyedTree {
 public:
  explicit CTextTree(wxWindow* parent) : CKeyedTree(parent, wxID_ANY, wxTR_DEFAULT_STYLE) {}
  // With no decoration, inserting an item restores neither text nor images, so whatever a move
  // fails to carry over stays missing and Outline can show it.
  void DecorateItem(const wxTreeItemId&) override {}
};

class TreeHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here ends SetUp with m_frame still null. The test body is not run, but TearDown is,
    // hence its null check.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "tree helpers");
    // The frame is the parent and deletes the tree with itself, so the fixture keeps only a plain
    // pointer.
    m_tree = new CTextTree(m_frame);
    m_images = std::make_unique<CUtilArbre>();
    // The tree needs an image list before items are given image indices. The unique_ptr keeps that
    // list alive, since the tree does not own it.
    m_images->SetTreeImageList(*m_tree);
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
  }
  // An item whose text is "t<key>" and whose images follow the key.
  wxTreeItemId Add(wxTreeItemId parent, int key) {
    // The last argument appends, so siblings end up in the order of the calls.
    wxTreeItemId item = m_tree->InsertKeyed(parent, {}, key, true);
    m_tree->SetItemText(item, wxString::Format("t%d", key));
    // The remainder keeps indices between 0 and 20, inside the tree's list. The selected image is
    // one higher than the normal one, so mixing up the two shows: key 21 gets 1 and 2. Keys 10 and
    // 30 share images and differ by text.
    m_tree->SetItemImage(item, key % 20, wxTreeItemIcon_Normal);
    m_tree->SetItemImage(item, key % 20 + 1, wxTreeItemIcon_Selected);
    return item;
  }
  // P1(10){a(11), b(12)}, P2(20){c(21)}, P3(30).
  void Build() {
    m_tree->DeleteAllItems();
    wxTreeItemId p1 = Add({}, 10);
    Add(p1, 11);
    Add(p1, 12);
    // The inner call runs first and returns item 20, which becomes the parent of 21.
    Add(Add({}, 20), 21);
    Add({}, 30);
    m_tree->ExpandAll();
  }
  // "key:depth" in pre-order; a text or an image lost shows as "!".
  std::string Outline() const {
    std::string out;
    // The walk starts at the hidden root, which is not printed itself, and ends when no next item
    // is left. Top-level items have depth 1.
    for (wxTreeItemId i = GetNextTreeItem(*m_tree, m_tree->GetRootItem()); i.IsOk(); i = GetNextTreeItem(*m_tree, i)) {
      const int key = m_tree->GetKey(i);
      const bool dressed = m_tree->GetItemText(i) == wxString::Format("t%d", key) &&
                           m_tree->GetItemImage(i, wxTreeItemIcon_Normal) == key % 20 &&
                           m_tree->GetItemImage(i, wxTreeItemIcon_Selected) == key % 20 + 1;
      out += std::to_string(key) + ":" + std::to_string(GetTreeItemDepth(*m_tree, i)) + (dressed ? " " : "! ");
    }
    return out;
  }
  wxTreeItemId Item(int key) const { return FindTreeItemByData(*m_tree, key); }

  wxFrame* m_frame = nullptr;
  CTextTree* m_tree = nullptr;
  std::unique_ptr<CUtilArbre> m_images;
};

}  // namespace

TEST_F(TreeHelpersTest, ABranchComesBackWithItsTextsAndImages) {
  Build();
  CTreeTextBranch texts;
  CollectBranchTexts(*m_tree, Item(10), texts);
  EXPECT_EQ(texts.keys, (std::vector<std::int32_t>{10, 11, 12}));
  // Levels count from the branch's own top item: 10 is 0 here though its depth in the tree is 1.
  EXPECT_EQ(texts.levels, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(texts.texts, (std::vector<wxString>{"t10", "t11", "t12"}));
  EXPECT_TRUE(texts.images.empty());
  CTreeTextBranch full;
  CollectBranchWithImages(*m_tree, Item(10), full);
  EXPECT_EQ(full.images, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(full.selectedImages, (std::vector<int>{11, 12, 13}));

  // The branch holds copies of keys, texts and images, so it outlives the deleted items. Deleting
  // first also keeps each key unique for the lookups by key.
  m_tree->Delete(Item(10));
  InsertBranchWithImages(*m_tree, {}, Item(30), full);
  EXPECT_EQ(Outline(), "20:1 21:2 30:1 10:1 11:2 12:2 ");
  // Texts alone, under a depth limit: the deep items come up to it.
  CTreeTextBranch deep;
  CollectBranchTexts(*m_tree, Item(20), deep);
  // All three lists are replaced together because entries at the same index describe one item. The
  // images stay empty, so only texts are inserted.
  deep.keys = {40, 41, 42};
  deep.levels = {0, 1, 2};
  deep.texts = {"t40", "t41", "t42"};
  // Item 10 is at depth 1, so 40 lands at 2 and 41 at 3. Item 42 would be at 4, beyond the limit,
  // and becomes a sibling of 41 under 40.
  const wxTreeItemId first = InsertBranchTexts(*m_tree, Item(10), {}, deep, 3);
  EXPECT_EQ(m_tree->GetKey(first), 40);
  EXPECT_EQ(m_tree->GetItemText(FindTreeItemByData(*m_tree, 42)), "t42");
  EXPECT_EQ(GetTreeItemDepth(*m_tree, FindTreeItemByData(*m_tree, 42)), 3);
  EXPECT_EQ(m_tree->ParentOf(FindTreeItemByData(*m_tree, 42)), FindTreeItemByData(*m_tree, 40));
}

// The flag shows on the same items. Going down, 12 becomes the first child of 20 when it is false,
// and a top-level item after 20's branch when it is true. Going up, 11 stays put when false and
// comes out before 10 when true.
TEST_F(TreeHelpersTest, MovesCarryTextsAndImagesAndTheFlagKeepsTheLevel) {
  struct Case {
    const char* name;
    int key;
    // Lambdas without captures convert to this one pointer type, which lets each case fix its own
    // flag or default depth limit.
    bool (*move)(CKeyedTree&, wxTreeItemId&);
    bool moved;
    const char* outline;
  } cases[] = {
      {"down after the next sibling", 11, [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemDown(t, i, false); },
       true, "10:1 12:2 11:2 20:1 21:2 30:1 "},
      {"down from the last child into the parent's next sibling", 12,
       [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemDown(t, i, false); }, true,
       "10:1 11:2 20:1 12:2 21:2 30:1 "},
      {"down from the very last item", 30, [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemDown(t, i, false); },
       false, "10:1 11:2 12:2 20:1 21:2 30:1 "},
      {"down at any level goes after the next branch", 12,
       [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemDown(t, i, true); }, true,
       "10:1 11:2 20:1 21:2 12:1 30:1 "},
      {"up keeps a first child whose parent is first", 11,
       [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemUp(t, i, false); }, false,
       "10:1 11:2 12:2 20:1 21:2 30:1 "},
      {"up at any level takes it out", 11, [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemUp(t, i, true); },
       true, "11:1 10:1 12:2 20:1 21:2 30:1 "},
      {"up from a first child to the end of the parent's previous sibling", 21,
       [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemUp(t, i, false); }, true,
       "10:1 11:2 12:2 21:2 20:1 30:1 "},
      {"left", 12, [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemLeft(t, i); }, true,
       "10:1 11:2 12:1 20:1 21:2 30:1 "},
      {"right", 20, [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemRight(t, i); }, true,
       "10:1 11:2 12:2 20:2 21:3 30:1 "},
      {"right of a first child", 11, [](CKeyedTree& t, wxTreeItemId& i) { return MoveTextItemRight(t, i); }, false,
       "10:1 11:2 12:2 20:1 21:2 30:1 "},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh tree, so the expected outlines do not depend on earlier moves.
    // Ids from the previous round are no longer valid.
    Build();
    wxTreeItemId item = Item(c.key);
    EXPECT_EQ(c.move(*m_tree, item), c.moved) << c.name;
    EXPECT_EQ(Outline(), c.outline) << c.name;
    if (c.moved) {
      // The move takes the id by reference. After a success it must name the item at its new
      // place, which must also have the focus.
      EXPECT_EQ(m_tree->GetKey(item), c.key) << c.name;
      EXPECT_EQ(m_tree->GetFocusedItem(), item) << c.name;
    }
  }
}

TEST_F(TreeHelpersTest, AListAndAComboBoxShowTheQuestionImages) {
  auto* list = new wxListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  CUtilArbre icons;
  EXPECT_EQ(icons.SetListImageList(*list), nullptr);
  ASSERT_NE(list->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
  EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount(), CUtilArbre::kQuestionImages);
  // The second call returns the list installed by the first, which must still be the one icons
  // holds.
  EXPECT_EQ(icons.SetListImageList(*list), icons.GetImageList());

  auto* combo = new wxBitmapComboBox(m_frame, wxID_ANY);
  combo->Append("FREQ");
  CUtilArbre comboIcons;
  EXPECT_EQ(comboIcons.SetComboImageList(*combo), nullptr);
  ASSERT_NE(comboIcons.GetImageList(), nullptr);
  // This comes after SetComboImageList because the image is taken from the list that call
  // prepared.
  comboIcons.SetComboItemImage(*combo, 0, 3);
  EXPECT_TRUE(combo->GetItemBitmap(0).IsOk());
  EXPECT_EQ(combo->GetItemBitmap(0).GetWidth(), 16);
  // An image or an item that is not there changes nothing.
  comboIcons.SetComboItemImage(*combo, 4, 3);
  // Index 400 is past the question images, just as item 4 is past the combo's single item.
  comboIcons.SetComboItemImage(*combo, 0, 400);
}

// A tree whose owner gives each key's look: items are born with it, and a
// refresh brings them to the current look, leaving a part not given as it is.
TEST_F(TreeHelpersTest, ItemsAreBornWithTheirKeysLookAndARefreshFollowsIt) {
  struct CLookTree : CKeyedTree {
    explicit CLookTree(wxWindow* parent) : CKeyedTree(parent, wxID_ANY, wxTR_DEFAULT_STYLE) {}
    ItemLook LookOf(std::int32_t key) const override {
      ItemLook look;
      look.given = true;
      // Key 3 gives no text and key 2 no image, so each kind of missing part is covered while the
      // look still counts as given.
      if (key != 3) look.text = wxString::Format("%s%d", prefix, key);
      if (key != 2) look.image = key + shift;
      return look;
    }
    wxString prefix = "a";
    int shift = 0;
  };
  auto* tree = new CLookTree(m_frame);
  m_images->SetTreeImageList(*tree);
  const wxTreeItemId one = tree->InsertKeyed({}, {}, 1, true);
  const wxTreeItemId two = tree->InsertKeyed(one, {}, 2, true);
  // Without the end flag the second argument counts: 3 goes right after 1 at the top level.
  const wxTreeItemId three = tree->InsertKeyed({}, one, 3);
  struct Row { wxTreeItemId item; wxString text; int image; };
  const auto check = [&](const std::vector<Row>& rows, const char* when) {
    for (const Row& r : rows) {
      EXPECT_EQ(tree->GetItemText(r.item), r.text) << when << ' ' << tree->GetKey(r.item);
      EXPECT_EQ(tree->GetItemImage(r.item, wxTreeItemIcon_Normal), r.image) << when << ' ' << tree->GetKey(r.item);
      EXPECT_EQ(tree->GetItemImage(r.item, wxTreeItemIcon_Selected), r.image) << when << ' ' << tree->GetKey(r.item);
      // A look sets only the normal and selected images, so the expanded one stays unset at -1.
      EXPECT_EQ(tree->GetItemImage(r.item, wxTreeItemIcon_Expanded), -1) << when;
    }
  };
  check({{one, "a1", 1}, {two, "a2", -1}, {three, "", 3}}, "born");
  // The parts that LookOf leaves out are set by hand, so a refresh that cleared them would be
  // noticed.
  tree->SetItemText(three, "kept");
  tree->SetItemImage(two, 7);
  tree->SetItemImage(two, 7, wxTreeItemIcon_Selected);
  tree->prefix = "b";
  tree->shift = 4;
  // Changing the prefix and shift does not touch existing items; this call makes them follow. Item
  // 1 goes from image 1 to 1 + 4 = 5 and item 3 to 3 + 4 = 7, while item 2 keeps the 7 set by
  // hand.
  tree->RefreshItems();
  check({{one, "b1", 5}, {two, "b2", 7}, {three, "kept", 7}}, "refreshed");
}
