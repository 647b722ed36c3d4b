/*
 * Builds and rearranges trees whose items each carry a 32-bit key, and draws the icons shown
 * beside them. An item's text and image are asked from LookOf by its key. A move copies the branch
 * into parallel lists of keys and levels, deletes it and inserts it again, so the old item ids of
 * the branch are dead afterwards and callers must go on with the new one. The Move functions
 * choose the new parent and sibling, Reinsert does the work, and the collapsed state is carried
 * over by key.
 */
#include "authoring/views/UtilArbre.h"

#include <wx/bmpcbox.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "authoring/document/TreePosition.h"
#include "platform/ui/MultiTree.h"

namespace duvodi {

namespace {

// The tree owns this object and deletes it together with its item.
class CKeyData : public wxTreeItemData {
 public:
  explicit CKeyData(std::int32_t key) : m_key(key) {}
  std::int32_t m_key;
};

constexpr int kSize = 16;

// Our own 16x16 drawings of the question icons, in the rule's order.
void DrawQuestionIcon(wxDC& dc, int index) {
  const wxColour ink(40, 70, 140), accent(200, 120, 20);
  dc.SetPen(wxPen(ink, 1));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetTextForeground(ink);
  wxFont font(wxFontInfo(8).Bold());
  dc.SetFont(font);
  auto letter = [&](const wxString& s) {
    wxSize e = dc.GetTextExtent(s);
    dc.DrawText(s, (kSize - e.x) / 2, (kSize - e.y) / 2);
  };
  // Two quarter arcs round (8,8), one above and one below, as DrawArc goes counter-clockwise. The
  // pen is set back to one pixel, but the brush stays transparent for whatever is drawn next.
  auto loop = [&]() {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(ink, 2));
    dc.DrawArc(12, 4, 4, 4, 8, 8);
    dc.DrawArc(4, 12, 12, 12, 8, 8);
    dc.SetPen(wxPen(ink, 1));
  };
  switch (index) {
    case 0:  // speech bubble with lines
      dc.DrawRoundedRectangle(1, 2, 14, 10, 3);
      dc.DrawLine(4, 5, 12, 5);
      dc.DrawLine(4, 8, 10, 8);
      dc.DrawLine(4, 12, 3, 15);
      break;
    case 1: {  // bookmark
      dc.SetBrush(wxBrush(accent));
      wxPoint p[] = {{4, 1}, {12, 1}, {12, 15}, {8, 11}, {4, 15}};
      dc.DrawPolygon(5, p);
      break;
    }
    case 2:
      letter("9");
      break;
    case 3:  // radio button
      dc.DrawCircle(8, 8, 6);
      dc.SetBrush(wxBrush(ink));
      dc.DrawCircle(8, 8, 3);
      break;
    case 4:  // sliders
      dc.DrawLine(2, 5, 14, 5);
      dc.DrawLine(2, 11, 14, 11);
      dc.SetBrush(wxBrush(accent));
      dc.DrawRectangle(5, 3, 3, 5);
      dc.DrawRectangle(9, 9, 3, 5);
      break;
    case 5:  // tick
      dc.DrawRectangle(1, 1, 14, 14);
      dc.SetPen(wxPen(ink, 2));
      dc.DrawLine(4, 8, 7, 11);
      dc.DrawLine(7, 11, 12, 4);
      break;
    case 6:
      letter("T");
      break;
    case 7:  // calendar
      dc.DrawRectangle(1, 2, 14, 13);
      dc.SetBrush(wxBrush(accent));
      dc.DrawRectangle(1, 2, 14, 4);
      dc.DrawLine(5, 9, 6, 9);
      dc.DrawLine(9, 9, 10, 9);
      dc.DrawLine(5, 12, 6, 12);
      break;
    case 8:
      loop();
      break;
    case 9:
      loop();
      dc.DrawLine(6, 8, 8, 10);
      dc.DrawLine(8, 10, 11, 6);
      break;
    case 10:
      loop();
      dc.SetBrush(wxBrush(ink));
      dc.DrawCircle(8, 8, 2);
      break;
    case 11:
      loop();
      dc.SetFont(wxFontInfo(6));
      dc.DrawText("9", 6, 4);
      break;
    case 24:  // drawing tools
      dc.DrawLine(2, 14, 12, 4);
      dc.SetBrush(wxBrush(accent));
      dc.DrawRectangle(10, 2, 4, 4);
      break;
    case 25:  // web browser
      dc.DrawCircle(8, 8, 6);
      dc.DrawLine(2, 8, 14, 8);
      dc.DrawEllipse(5, 2, 6, 12);
      break;
    // Other indices leave the background empty. 12 to 23 are the grey copies and are never drawn
    // from here.
    default:
      break;
  }
}

wxBitmap Render(int index, bool grey) {
  wxBitmap bitmap(kSize, kSize, 32);
  {
    // The inner block ends the DC, which frees the bitmap before it is read below.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
    dc.Clear();
    DrawQuestionIcon(dc, index);
  }
  wxImage image = bitmap.ConvertToImage();
  // The magenta background becomes the transparent part, so no icon may use that colour.
  image.SetMaskColour(255, 0, 255);
  if (grey) {
    image = image.ConvertToGreyscale();
    // Reading the mask colour back from the corner works whether or not the conversion changed it,
    // as long as no icon paints pixel (0,0).
    image.SetMaskColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
  }
  return wxBitmap(image);
}

// A routing: an arrow in the type's colour with its number.
wxBitmap RenderRouting(int type) {
  wxBitmap bitmap(kSize, kSize, 32);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
    dc.Clear();
    // Red runs from 30 to 209 in steps of 37 that wrap at 180: type 1 gives 67, type 5 gives 30 +
    // 185 % 180 = 35.
    const wxColour colour(30 + (type * 37) % 180, 90, 160);
    dc.SetPen(wxPen(colour, 2));
    dc.DrawLine(2, 3, 2, 9);
    dc.DrawLine(2, 9, 9, 9);
    dc.DrawLine(6, 6, 9, 9);
    dc.DrawLine(6, 12, 9, 9);
    dc.SetTextForeground(colour);
    dc.SetFont(wxFontInfo(6));
    dc.DrawText(wxString::Format("%d", type), 9, 0);
  }
  wxImage image = bitmap.ConvertToImage();
  image.SetMaskColour(255, 0, 255);
  return wxBitmap(image);
}

// A new wxImage is black all over, so masking black leaves it fully transparent.
wxBitmap Blank() {
  wxImage image(kSize, kSize);
  image.SetMaskColour(0, 0, 0);
  return wxBitmap(image);
}

// Parents come before their children and siblings in order, so replaying the list finds each
// position's parent and previous item already in place.
void CollectChildrenPositions(const CKeyedTree& tree, const wxTreeItemId& item,
                              std::vector<std::unique_ptr<CTreePosition>>& positions) {
  for (const wxTreeItemId& child : tree.ChildrenOf(item)) {
    auto p = std::make_unique<CTreePosition>();
    FillTreePosition(tree, child, *p);
    positions.push_back(std::move(p));
    CollectChildrenPositions(tree, child, positions);
  }
}

// Deletes `item` and puts its branch back under `parent` after `after`;
// `texts`: the items keep their texts and images.
wxTreeItemId Reinsert(CKeyedTree& tree, wxTreeItemId item, wxTreeItemId parent, wxTreeItemId after,
                      int limit = 99, bool texts = false) {
  CTreeTextBranch branch;
  if (texts)
    CollectBranchWithImages(tree, item, branch);
  else
    CollectBranchData(tree, item, branch);
  // All that is known of the branch must be read before Delete, which ends `item` and every item
  // below it. `parent` and `after` must therefore lie outside the branch.
  const bool expanded = tree.ItemHasChildren(item) && tree.IsExpanded(item);
  std::set<std::int32_t> collapsed;
  SaveCollapsedItems(tree, item, collapsed);
  tree.Delete(item);
  wxTreeItemId moved = texts ? InsertBranchTexts(tree, parent, after, branch, limit)
                             : InsertBranchData(tree, parent, after, branch, limit);
  if (!moved.IsOk()) return moved;
  // The keys outlive the deletion where item ids don't. The set covers only what is below the
  // moved item, so the item's own state is kept in `expanded`.
  RestoreCollapsedItems(tree, moved, collapsed);
  if (expanded) tree.Expand(moved);
  tree.SelectOnly(moved);
  tree.Refresh();
  return moved;
}

}  // namespace

// The root is hidden, and an invalid id stands for the top level: ParentOf returns one for a
// top-level item, and InsertKeyed and ChildrenOf take one to mean the root.
CKeyedTree::CKeyedTree(wxWindow* parent, wxWindowID id, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style | wxTR_HIDE_ROOT) {
  platform::ui::KeepScrollbarsStill(*this);
}

// The walk starts after the root, which has no look of its own, and ends at once in a tree without
// a root.
void CKeyedTree::RefreshItems() {
  for (wxTreeItemId item = GetNextTreeItem(*this, GetRootItem()); item.IsOk(); item = GetNextTreeItem(*this, item))
    DecorateItem(item);
  Refresh();
}

std::int32_t CKeyedTree::GetKey(const wxTreeItemId& item) const {
  if (!item.IsOk()) return kNoKey;
  // An item without data, or with data of another class, counts as having no key.
  auto* data = dynamic_cast<CKeyData*>(GetItemData(item));
  return data ? data->m_key : kNoKey;
}

void CKeyedTree::SetKey(const wxTreeItemId& item, std::int32_t key) { SetItemData(item, new CKeyData(key)); }

// The empty look makes DecorateItem leave texts and images alone; derived trees override this.
CKeyedTree::ItemLook CKeyedTree::LookOf(std::int32_t) const { return {}; }

// A text or image missing from the look is left as it is, and values that already match aren't set
// again.
void CKeyedTree::DecorateItem(const wxTreeItemId& item) {
  const ItemLook look = LookOf(GetKey(item));
  if (look.text && GetItemText(item) != *look.text) SetItemText(item, *look.text);
  if (look.image) {
    if (GetItemImage(item) != *look.image) SetItemImage(item, *look.image);
    if (GetItemImage(item, wxTreeItemIcon_Selected) != *look.image)
      SetItemImage(item, *look.image, wxTreeItemIcon_Selected);
  }
}

// For a look marked `given`, a missing text or image is cleared, to "" and -1, where DecorateItem
// would keep the old one.
void CKeyedTree::RestoreLook(const wxTreeItemId& item) {
  const ItemLook look = LookOf(GetKey(item));
  if (!look.given) {
    DecorateItem(item);
    return;
  }
  const wxString text = look.text.value_or(wxString());
  const int image = look.image.value_or(-1);
  if (GetItemText(item) != text) SetItemText(item, text);
  if (GetItemImage(item) != image) SetItemImage(item, image);
  if (GetItemImage(item, wxTreeItemIcon_Selected) != image) SetItemImage(item, image, wxTreeItemIcon_Selected);
}

wxTreeItemId CKeyedTree::InsertKeyed(wxTreeItemId parent, wxTreeItemId after, std::int32_t key, bool end) {
  // The hidden root is made with the first item.
  if (!GetRootItem().IsOk()) AddRoot(wxString());
  if (!parent.IsOk()) parent = GetRootItem();
  // The item is born with its text and image: setting them afterwards
  // measures it once per call, which a fill of thousands cannot afford.
  const ItemLook look = LookOf(key);
  const wxString text = look.text.value_or(wxString());
  const int image = look.image.value_or(-1);
  wxTreeItemId item;
  // `end` puts the item last. Otherwise it follows `after`, and an invalid `after` makes it the
  // first child, not the last. The size_t picks the overload that takes a position.
  if (end)
    item = AppendItem(parent, text, image, image, new CKeyData(key));
  else if (after.IsOk())
    item = InsertItem(parent, after, text, image, image, new CKeyData(key));
  else
    item = InsertItem(parent, size_t{0}, text, image, image, new CKeyData(key));
  if (!look.given) DecorateItem(item);
  return item;
}

// A top-level item gets an invalid id, so loops that climb with this end before the hidden root.
wxTreeItemId CKeyedTree::ParentOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return {};
  wxTreeItemId parent = GetItemParent(item);
  return parent == GetRootItem() ? wxTreeItemId() : parent;
}

// The result is a snapshot, so callers can recurse or expand items while looping. An invalid item
// means the top level, and a tree without a root gives an empty list.
std::vector<wxTreeItemId> CKeyedTree::ChildrenOf(wxTreeItemId item) const {
  std::vector<wxTreeItemId> children;
  if (!item.IsOk()) item = GetRootItem();
  if (!item.IsOk()) return children;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie)) children.push_back(c);
  return children;
}

wxTreeItemId CKeyedTree::LastTopLevelItem() const {
  return GetRootItem().IsOk() ? GetLastChild(GetRootItem()) : wxTreeItemId();
}

// With multiple selection SelectItem only adds to what is selected, so the rest must be cleared
// first and the focus moved separately.
void CKeyedTree::SelectOnly(const wxTreeItemId& item) {
  if (AllowsMultipleSelection()) {
    UnselectAll();
    SelectItem(item);
    SetFocusedItem(item);
  } else {
    SelectItem(item);
  }
}

std::unique_ptr<wxImageList> CUtilArbre::InitQuestionImages() {
  auto list = std::make_unique<wxImageList>(kSize, kSize, true, kQuestionImages);
  // The order fixes the image numbers: 0 to 11 in colour, 12 to 23 the same in grey, so the grey
  // form of i is i + 12. Images 24 and 25 have no grey form.
  for (int i = 0; i < 12; ++i) list->Add(Render(i, false));
  for (int i = 0; i < 12; ++i) list->Add(Render(i, true));
  list->Add(Render(24, false));
  list->Add(Render(25, false));
  return list;
}

// A routing's image number is its type plus the images already in the list: 26 + type after the
// question images, the type itself in a list of routings only.
void CUtilArbre::AddRoutingTypeIcons(wxImageList& list) {
  for (int type = 0; type < kRoutingImages; ++type) list.Add(RenderRouting(type));
}

void CUtilArbre::InitRoutingImages() {
  m_images = std::make_unique<wxImageList>(kSize, kSize, true, kRoutingImages);
  AddRoutingTypeIcons(*m_images);
}

// Returns the tree's former list so that the caller can put it back. SetImageList doesn't pass
// ownership, so this object must live as long as the tree uses the list. The blank image comes
// last, at 26 + kRoutingImages.
wxImageList* CUtilArbre::SetTreeImageList(wxTreeCtrl& tree) {
  wxImageList* previous = tree.GetImageList();
  m_images = InitQuestionImages();
  AddRoutingTypeIcons(*m_images);
  m_images->Add(Blank());
  tree.SetImageList(m_images.get());
  return previous;
}

wxImageList* CUtilArbre::SetListImageList(wxListCtrl& list) {
  wxImageList* previous = list.GetImageList(wxIMAGE_LIST_SMALL);
  // A list that already exists is shared, so image numbers mean the same in the tree and in the
  // list control.
  if (!m_images) m_images = InitQuestionImages();
  list.SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  return previous;
}

// The combo box takes bitmaps item by item, so this only prepares the images for SetComboItemImage
// and must be called before it. There is no former list to return.
wxImageList* CUtilArbre::SetComboImageList(wxBitmapComboBox&) {
  m_images = InitQuestionImages();
  return nullptr;
}

void CUtilArbre::SetComboItemImage(wxBitmapComboBox& combo, unsigned item, int image) const {
  // Without images, or with an item or image number out of range, the combo box is left unchanged.
  if (!m_images || image < 0 || image >= m_images->GetImageCount() || item >= combo.GetCount()) return;
  combo.SetItemBitmap(item, m_images->GetBitmap(image));
}

void ExpandTreeBranch(CKeyedTree& tree, wxTreeItemId item) {
  // The hidden root can't be expanded itself, so each top-level branch is expanded in its place.
  // An invalid item means the whole tree.
  if (!item.IsOk() || item == tree.GetRootItem()) {
    for (const wxTreeItemId& child : tree.ChildrenOf(item)) ExpandTreeBranch(tree, child);
    return;
  }
  if (tree.ItemHasChildren(item)) tree.ExpandAllChildren(item);
}

void CollapseTreeBranch(CKeyedTree& tree, wxTreeItemId item) {
  // The children are collapsed first, so a branch opened again later shows its inner levels
  // closed.
  for (const wxTreeItemId& child : tree.ChildrenOf(item)) CollapseTreeBranch(tree, child);
  if (item.IsOk() && item != tree.GetRootItem() && tree.ItemHasChildren(item)) tree.Collapse(item);
}

// Searches depth first in tree order and returns the first match if a key occurs twice. `start`
// itself isn't compared.
wxTreeItemId FindTreeItemByData(const CKeyedTree& tree, std::int32_t key, wxTreeItemId start) {
  for (const wxTreeItemId& child : tree.ChildrenOf(start)) {
    if (tree.GetKey(child) == key) return child;
    if (wxTreeItemId found = FindTreeItemByData(tree, key, child); found.IsOk()) return found;
  }
  return {};
}

// The item itself isn't counted: a single child with two children of its own gives 3.
int CountTreeDescendants(const CKeyedTree& tree, const wxTreeItemId& item) {
  int count = 0;
  for (const wxTreeItemId& child : tree.ChildrenOf(item)) count += 1 + CountTreeDescendants(tree, child);
  return count;
}

// A top-level item has depth 1; the root and an invalid item have 0.
int GetTreeItemDepth(const CKeyedTree& tree, wxTreeItemId item) {
  int depth = 0;
  for (; item.IsOk() && item != tree.GetRootItem(); item = tree.GetItemParent(item)) ++depth;
  return depth;
}

// An item counts as its own ancestor, which MoveTreeItemToPosition needs to refuse putting an item
// under itself. An invalid candidate, the top level, is never one.
bool IsTreeAncestor(const CKeyedTree& tree, const wxTreeItemId& item, wxTreeItemId candidate) {
  if (!candidate.IsOk()) return false;
  for (wxTreeItemId i = item; i.IsOk(); i = tree.ParentOf(i))
    if (i == candidate) return true;
  return false;
}

// Climbs until some ancestor has a next sibling: in A(B(C)), D it goes from C to D. The result is
// invalid if the branch is the last of the tree.
wxTreeItemId GetNextItemAfterBranch(const CKeyedTree& tree, wxTreeItemId item) {
  for (; item.IsOk(); item = tree.ParentOf(item))
    if (wxTreeItemId next = tree.GetNextSibling(item); next.IsOk()) return next;
  return {};
}

wxTreeItemId GetNextTreeItem(const CKeyedTree& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return {};
  wxTreeItemIdValue cookie;
  if (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk()) return child;
  // The root has no siblings to go on with, so a tree without items ends here.
  if (item == tree.GetRootItem()) return {};
  return GetNextItemAfterBranch(tree, item);
}

void FillTreePosition(const CKeyedTree& tree, const wxTreeItemId& item, CTreePosition& position) {
  // m_item keeps its value here, as an invalid item has no key.
  if (!item.IsOk()) {
    position.m_parent = -1;
    position.m_previous = -1;
    return;
  }
  position.m_item = tree.GetKey(item);
  wxTreeItemId parent = tree.ParentOf(item);
  // -1 means the top level for the parent and the first place for the previous item, as
  // MoveTreeItemToPosition reads them.
  position.m_parent = parent.IsOk() ? tree.GetKey(parent) : -1;
  wxTreeItemId previous = tree.GetPrevSibling(item);
  position.m_previous = previous.IsOk() ? tree.GetKey(previous) : -1;
}

// The item's own position comes first. An invalid item gives an entry with -1 for both parent and
// previous, followed by every item of the tree.
void CollectTreePositions(const CKeyedTree& tree, const wxTreeItemId& item,
                          std::vector<std::unique_ptr<CTreePosition>>& positions) {
  auto p = std::make_unique<CTreePosition>();
  FillTreePosition(tree, item, *p);
  positions.push_back(std::move(p));
  CollectChildrenPositions(tree, item, positions);
}

// Keys and levels are parallel lists in tree order: A(B(C), D), started at level 0, has the levels
// 0, 1, 2, 1.
void CollectBranchData(const CKeyedTree& tree, const wxTreeItemId& item, CTreeBranch& branch, int level) {
  if (!item.IsOk()) return;
  branch.keys.push_back(tree.GetKey(item));
  branch.levels.push_back(level);
  for (const wxTreeItemId& child : tree.ChildrenOf(item)) CollectBranchData(tree, child, branch, level + 1);
}

// Inserts the branch's items after its first: an item of relative level 0
// follows `lastSibling` under `parent`, a deeper one goes last under the latest
// item one level up (`slots`). `levelOf` maps a stored level to that level.
template <class LevelOf, class Dress>
static void InsertBranchItems(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId lastSibling,
                              std::vector<wxTreeItemId> slots, const CTreeBranch& branch, LevelOf levelOf,
                              Dress dress) {
  for (std::size_t i = 1; i < branch.keys.size(); ++i) {
    // The level is kept within the known slots, so one that jumps too deep goes under the deepest
    // slot there is, and a negative one counts as 0.
    const int e = std::max(0, std::min(levelOf(branch.levels[i]), static_cast<int>(slots.size()) - 1));
    wxTreeItemId item;
    if (e == 0) {
      item = tree.InsertKeyed(parent, lastSibling, branch.keys[i]);
      lastSibling = item;
    } else {
      item = tree.InsertKeyed(slots[static_cast<std::size_t>(e)], {}, branch.keys[i], true);
    }
    dress(item, i);
    // The new item becomes the parent for the next level down. With levels 0, 1, 2, 1 for A, B, C,
    // D, B goes under A, C under B, and D under A again.
    if (slots.size() < static_cast<std::size_t>(e) + 2) slots.resize(static_cast<std::size_t>(e) + 2);
    slots[static_cast<std::size_t>(e) + 1] = item;
  }
}

wxTreeItemId InsertBranchData(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId after, const CTreeBranch& branch,
                              int depthLimit) {
  if (branch.empty()) return {};
  // The first item's real depth is needed for the limit. If it is at depth 2 with a limit of 3,
  // levels 1 and 2 both become 1, so grandchildren turn into children. At the limit itself,
  // everything below becomes a sibling after it.
  wxTreeItemId first = tree.InsertKeyed(parent, after, branch.keys[0]);
  const int d = GetTreeItemDepth(tree, first);
  InsertBranchItems(tree, parent, first, {parent, first}, branch,
                    [&](int level) { return d + level > depthLimit ? depthLimit - d : level; },
                    [](const wxTreeItemId&, std::size_t) {});
  return first;
}

namespace {

// Gives an inserted item the text and images the branch carries for it.
void DressItem(CKeyedTree& tree, const wxTreeItemId& item, const CTreeTextBranch& branch, std::size_t i) {
  // The lists may be shorter than the keys: CollectBranchTexts stores no images, and the item then
  // keeps those it was inserted with.
  if (i < branch.texts.size()) tree.SetItemText(item, branch.texts[i]);
  if (i < branch.images.size()) tree.SetItemImage(item, branch.images[i], wxTreeItemIcon_Normal);
  if (i < branch.selectedImages.size()) tree.SetItemImage(item, branch.selectedImages[i], wxTreeItemIcon_Selected);
}

}  // namespace

void CollectBranchTexts(const CKeyedTree& tree, const wxTreeItemId& item, CTreeTextBranch& branch, int level) {
  if (!item.IsOk()) return;
  branch.keys.push_back(tree.GetKey(item));
  branch.levels.push_back(level);
  branch.texts.push_back(tree.GetItemText(item));
  for (const wxTreeItemId& child : tree.ChildrenOf(item)) CollectBranchTexts(tree, child, branch, level + 1);
}

void CollectBranchWithImages(const CKeyedTree& tree, const wxTreeItemId& item, CTreeTextBranch& branch, int level) {
  if (!item.IsOk()) return;
  branch.keys.push_back(tree.GetKey(item));
  branch.levels.push_back(level);
  branch.texts.push_back(tree.GetItemText(item));
  branch.images.push_back(tree.GetItemImage(item, wxTreeItemIcon_Normal));
  branch.selectedImages.push_back(tree.GetItemImage(item, wxTreeItemIcon_Selected));
  for (const wxTreeItemId& child : tree.ChildrenOf(item)) CollectBranchWithImages(tree, child, branch, level + 1);
}

wxTreeItemId InsertBranchTexts(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId after,
                               const CTreeTextBranch& branch, int depthLimit) {
  if (branch.empty()) return {};
  wxTreeItemId first = tree.InsertKeyed(parent, after, branch.keys[0]);
  // InsertBranchItems starts at the second key, so the first item is dressed here.
  DressItem(tree, first, branch, 0);
  const int d = GetTreeItemDepth(tree, first);
  InsertBranchItems(tree, parent, first, {parent, first}, branch,
                    [&](int level) { return d + level > depthLimit ? depthLimit - d : level; },
                    [&](const wxTreeItemId& item, std::size_t i) { DressItem(tree, item, branch, i); });
  return first;
}

wxTreeItemId InsertBranchWithImages(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId after,
                                    const CTreeTextBranch& branch) {
  if (branch.empty()) return {};
  wxTreeItemId first = tree.InsertKeyed(parent, after, branch.keys[0]);
  DressItem(tree, first, branch, 0);
  // The levels are taken as stored, with no depth limit.
  InsertBranchItems(tree, parent, first, {parent, first}, branch, [](int level) { return level; },
                    [&](const wxTreeItemId& item, std::size_t i) { DressItem(tree, item, branch, i); });
  return first;
}

void InsertBranchAfterSiblings(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId after, const CTreeBranch& branch) {
  // The branch's first item isn't inserted. Its children, at level 1, become level 0 and follow
  // `after` one by one, with their own items below them.
  InsertBranchItems(tree, parent, after, {parent}, branch, [](int level) { return level - 1; },
                    [](const wxTreeItemId&, std::size_t) {});
}

bool MoveTreeItemDown(CKeyedTree& tree, wxTreeItemId& item) {
  if (!item.IsOk()) return false;
  // The item becomes the next sibling of whatever follows its branch, which may be at a higher
  // level: in A(B), C, B moves to the top level after C. That target lies outside the branch, so
  // it survives the deletion.
  wxTreeItemId target = GetNextItemAfterBranch(tree, item);
  if (!target.IsOk()) return false;
  wxTreeItemId moved = Reinsert(tree, item, tree.ParentOf(target), target);
  if (!moved.IsOk()) return false;
  item = moved;
  return true;
}

bool MoveTreeItemUp(CKeyedTree& tree, wxTreeItemId& item) {
  if (!item.IsOk()) return false;
  wxTreeItemId parent = tree.ParentOf(item);
  wxTreeItemId newParent, after;
  if (wxTreeItemId s = tree.GetPrevSibling(item); s.IsOk()) {
    newParent = parent;
    // To pass `s`, the item goes after the sibling before it; if there is none, the invalid id
    // puts it first.
    after = tree.GetPrevSibling(s);
  } else {
    if (!parent.IsOk()) return false;
    // A first child becomes the last child of its parent's previous sibling. If the parent is
    // first as well, the item moves up one level and stands right before the parent.
    if (wxTreeItemId p = tree.GetPrevSibling(parent); p.IsOk()) {
      newParent = p;
      after = tree.GetLastChild(p);
    } else {
      newParent = tree.ParentOf(parent);
    }
  }
  wxTreeItemId moved = Reinsert(tree, item, newParent, after);
  if (!moved.IsOk()) return false;
  item = moved;
  return true;
}

bool MoveTreeItemLeft(CKeyedTree& tree, wxTreeItemId& item) {
  wxTreeItemId parent = tree.ParentOf(item);
  if (!parent.IsOk()) return false;
  // The item becomes the next sibling of its old parent; the siblings after it stay where they
  // were.
  wxTreeItemId moved = Reinsert(tree, item, tree.ParentOf(parent), parent);
  if (!moved.IsOk()) return false;
  item = moved;
  return true;
}

bool MoveTreeItemRight(CKeyedTree& tree, wxTreeItemId& item, int depthLimit) {
  // An item already at the limit stays; deeper parts of a branch that does move are flattened to
  // the limit.
  if (!item.IsOk() || GetTreeItemDepth(tree, item) >= depthLimit) return false;
  wxTreeItemId s = tree.GetPrevSibling(item);
  if (!s.IsOk()) return false;
  // It goes last under its previous sibling. A sibling without children gives an invalid last
  // child, which means the first place.
  wxTreeItemId moved = Reinsert(tree, item, s, tree.GetLastChild(s), depthLimit);
  if (!moved.IsOk()) return false;
  item = moved;
  return true;
}

// With `anyLevel` this goes where MoveTreeItemDown goes. Without it the item keeps its depth: it
// passes its next sibling, or becomes the first child of its parent's next sibling, and stays put
// if there is neither.
bool MoveTextItemDown(CKeyedTree& tree, wxTreeItemId& item, bool anyLevel) {
  if (!item.IsOk()) return false;
  wxTreeItemId parent, after;
  if (anyLevel) {
    after = GetNextItemAfterBranch(tree, item);
    if (!after.IsOk()) return false;
    parent = tree.ParentOf(after);
  } else if (wxTreeItemId next = tree.GetNextSibling(item); next.IsOk()) {
    parent = tree.ParentOf(item);
    after = next;
  } else {
    const wxTreeItemId up = tree.ParentOf(item);
    if (!up.IsOk()) return false;
    parent = tree.GetNextSibling(up);
    if (!parent.IsOk()) return false;
  }
  // `texts` is set, so the branch keeps its own texts and images instead of those LookOf gives for
  // the keys.
  wxTreeItemId moved = Reinsert(tree, item, parent, after, 99, true);
  if (!moved.IsOk()) return false;
  item = moved;
  return true;
}

bool MoveTextItemUp(CKeyedTree& tree, wxTreeItemId& item, bool anyLevel) {
  if (!item.IsOk()) return false;
  const wxTreeItemId parent = tree.ParentOf(item);
  wxTreeItemId newParent, after;
  if (wxTreeItemId s = tree.GetPrevSibling(item); s.IsOk()) {
    newParent = parent;
    after = tree.GetPrevSibling(s);
  } else {
    if (!parent.IsOk()) return false;
    if (wxTreeItemId p = tree.GetPrevSibling(parent); p.IsOk()) {
      newParent = p;
      after = tree.GetLastChild(p);
    } else if (anyLevel) {
      newParent = tree.ParentOf(parent);
    } else {
      // Only a move to another level is left, so without `anyLevel` the item stays.
      return false;
    }
  }
  wxTreeItemId moved = Reinsert(tree, item, newParent, after, 99, true);
  if (!moved.IsOk()) return false;
  item = moved;
  return true;
}

bool MoveTextItemLeft(CKeyedTree& tree, wxTreeItemId& item) {
  wxTreeItemId parent = tree.ParentOf(item);
  if (!parent.IsOk()) return false;
  // Same place as in MoveTreeItemLeft, but with the texts and images kept.
  wxTreeItemId moved = Reinsert(tree, item, tree.ParentOf(parent), parent, 99, true);
  if (!moved.IsOk()) return false;
  item = moved;
  return true;
}

bool MoveTextItemRight(CKeyedTree& tree, wxTreeItemId& item, int depthLimit) {
  if (!item.IsOk() || GetTreeItemDepth(tree, item) >= depthLimit) return false;
  wxTreeItemId s = tree.GetPrevSibling(item);
  if (!s.IsOk()) return false;
  // The last child is looked up before the branch is deleted; it belongs to `s` and so isn't part
  // of the branch.
  wxTreeItemId moved = Reinsert(tree, item, s, tree.GetLastChild(s), depthLimit, true);
  if (!moved.IsOk()) return false;
  item = moved;
  return true;
}

wxTreeItemId MoveTreeItemToPosition(CKeyedTree& tree, const CTreePosition& position) {
  wxTreeItemId parent;
  // A key that isn't in the tree ends the call before anything is changed.
  if (position.m_parent != -1) {
    parent = FindTreeItemByData(tree, position.m_parent);
    if (!parent.IsOk()) return {};
  }
  wxTreeItemId after;
  if (position.m_previous != -1) {
    after = FindTreeItemByData(tree, position.m_previous);
    if (!after.IsOk()) return {};
  }
  wxTreeItemId item = FindTreeItemByData(tree, position.m_item);
  if (item.IsOk()) {
    // Putting an item under itself or after one of its own items has no place.
    if (IsTreeAncestor(tree, parent, item) || IsTreeAncestor(tree, after, item)) return {};
    return Reinsert(tree, item, parent, after);
  }
  // The key isn't in the tree yet, so it is inserted as a branch of one item.
  CTreeBranch one;
  one.keys.push_back(position.m_item);
  one.levels.push_back(0);
  wxTreeItemId created = InsertBranchData(tree, parent, after, one);
  tree.SelectOnly(created);
  tree.Refresh();
  return created;
}

void DeleteTreeChildren(CKeyedTree& tree, const wxTreeItemId& item) {
  // Unlike ChildrenOf, an invalid item doesn't mean the whole tree here: nothing is deleted.
  if (item.IsOk()) tree.DeleteChildren(item);
}

void SaveCollapsedItems(const CKeyedTree& tree, wxTreeItemId item, std::set<std::int32_t>& collapsed) {
  for (const wxTreeItemId& child : tree.ChildrenOf(item)) {
    // Nothing below a collapsed item is recorded. Items without children count as collapsed too,
    // which does no harm, as the restore leaves them alone.
    if (tree.IsExpanded(child))
      SaveCollapsedItems(tree, child, collapsed);
    else
      collapsed.insert(tree.GetKey(child));
  }
}

void RestoreCollapsedItems(CKeyedTree& tree, wxTreeItemId item, const std::set<std::int32_t>& collapsed) {
  for (const wxTreeItemId& child : tree.ChildrenOf(item)) {
    // An item whose key isn't in the set is expanded, so one added since the save opens as well.
    if (!collapsed.count(tree.GetKey(child))) {
      if (tree.ItemHasChildren(child)) tree.Expand(child);
      RestoreCollapsedItems(tree, child, collapsed);
    } else if (tree.ItemHasChildren(child)) {
      tree.Collapse(child);
    }
  }
}

}  // namespace duvodi
