/*
 * Supplies question icons and moves items within a tree. QuestionIconIndex and MakeImages share
 * one numbering, so a change to either must be matched in the other. A move saves the subtree as a
 * flat list, deletes it and builds it anew elsewhere: Up, Down, Out and In choose the destination
 * and Move carries it out. Item ids kept for the moved subtree are therefore invalid afterwards,
 * while the item data objects are carried over.
 */
#include "analysis/shell/UtilArbre.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "analysis/study/QuestionAna.h"

namespace zizuzoz {

int QuestionIconIndex(int kind, int type, bool firstFlag, bool secondFlag, bool at) {
  if (kind == 0) return 0;
  if (kind == 1) {
    switch (type) {
      // The first flag wins over the second: with both set the icon is 4, or 14 when greyed.
      // Greyed signs stand ten above their coloured ones.
      case 1: return at ? (firstFlag ? 4 : secondFlag ? 2 : 7) : (firstFlag ? 14 : secondFlag ? 12 : 17);
      // This type has no greyed sign of its own and falls back to the grey dot.
      case 2: return at ? 1 : 0;
      case 3: return at ? 18 : 19;
      case 4: return at ? 5 : 15;
      case 5: return at ? 1 : 11;
      case 6: return at ? 2 : 12;
      case 7: return at ? 3 : 13;
      default: return at ? 1 : 0;
    }
  }
  // Loops ignore the level: they are never greyed.
  if (kind == 2) {
    switch (type) {
      case 1: return 6;
      case 5: return 1;
      case 6: return 2;
      case 7: return 3;
      default: return 0;
    }
  }
  return 1;
}

int QuestionImageIndex(const CQuestionAna& q, bool atCurrentLevel) {
  // Several answers allowed is the check-box question; a numeric-coded
  // closed question the one of digits.
  return QuestionIconIndex(q.m_typeElement, q.m_typeQuestion, q.m_maxResponses > 1,
                           q.m_numericKind != 0, atCurrentLevel);
}

namespace {

// Our own pictures: a grey dot, the yellow question sign with its mark, a
// red cross, a green tick, an empty circle, the calendar page, a separator.
wxBitmap DrawIcon(int index) {
  wxBitmap bitmap(16, 16, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxBLACK_BRUSH);  // black is the mask colour
  dc.Clear();
  const wxColour yellow(240, 200, 0);
  auto sign = [&](const char* mark) {
    dc.SetBrush(wxBrush(yellow));
    dc.SetPen(wxPen(wxColour(160, 120, 0)));
    dc.DrawRoundedRectangle(1, 1, 14, 14, 3);
    dc.SetTextForeground(wxColour(60, 40, 0));
    dc.SetFont(wxFontInfo(6));
    dc.DrawText(mark, 4, 2);
  };
  // Indexed by icon number; the empty first entry only lets 1 to 7 be used without an offset.
  static const char* marks[] = {"", "9", "0", "[", "v", "a", "S", "o"};
  if (index == 0) {
    dc.SetBrush(wxBrush(wxColour(128, 128, 128)));
    dc.DrawCircle(8, 8, 3);
  } else if (index >= 1 && index <= 7) {
    sign(marks[index]);
  } else if (index == 8) {
    dc.SetPen(wxPen(wxColour(220, 0, 0), 2));
    dc.DrawLine(3, 3, 13, 13);
    dc.DrawLine(13, 3, 3, 13);
  } else if (index == 9) {
    dc.SetPen(wxPen(wxColour(0, 170, 0), 2));
    dc.DrawLine(3, 8, 6, 12);
    dc.DrawLine(6, 12, 13, 4);
  } else if (index == 10) {
    dc.SetPen(wxPen(wxColour(90, 90, 90)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawCircle(8, 8, 5);
  } else if (index == 18) {
    sign("1");
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(3, 3, 10, 10);
  } else if (index == 20) {
    dc.SetPen(wxPen(wxColour(100, 100, 100)));
    dc.DrawLine(1, 8, 15, 8);
  }
  // Selecting the bitmap out ends the drawing, so that it can be copied and converted.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

wxBitmap Greyed(const wxBitmap& bitmap) {
  // Black stays black in greyscale, so the mask colour still works on the greyed copy.
  wxImage image = bitmap.ConvertToImage().ConvertToGreyscale();
  return wxBitmap(image);
}

std::unique_ptr<wxImageList> MakeImages(int count) {
  auto list = std::make_unique<wxImageList>(16, 16, true, count);
  std::vector<wxBitmap> pictures;
  // Every picture is made, whatever the count, because greyed ones copy earlier entries: 11 is
  // made from 1, 17 from 7 and 19 from 18. The sources must therefore come first.
  for (int i = 0; i < CUtilArbre::kImageCount; ++i) {
    if (i >= 11 && i <= 17)
      pictures.push_back(Greyed(pictures[static_cast<std::size_t>(i - 10)]));
    else if (i == 19)
      pictures.push_back(Greyed(pictures[18]));
    else
      pictures.push_back(DrawIcon(i));
  }
  // Only the first `count` pictures go into the list, so it must not exceed kImageCount.
  for (int i = 0; i < count; ++i) list->Add(pictures[static_cast<std::size_t>(i)], *wxBLACK);
  return list;
}

}  // namespace

CUtilArbre::CUtilArbre() = default;
// Defined here, where wxImageList is a complete type that the unique_ptr members can delete.
CUtilArbre::~CUtilArbre() = default;

void CUtilArbre::InitTreeImages(wxTreeCtrl& tree) {
  // A second call destroys the previous image list, so one object serves one tree at a time and
  // must outlive the tree's use of the icons.
  m_tree = MakeImages(kImageCount);
  tree.SetImageList(m_tree.get());
}

void CUtilArbre::InitListImages(wxListCtrl& list) {
  // Icons 0 to 10 only: a list has no greyed pictures, and an index of 11 or more has no image
  // there.
  m_list = MakeImages(11);
  list.SetImageList(m_list.get(), wxIMAGE_LIST_SMALL);
}

// ---- tree moves ----

namespace {

// Limit for up, down and out moves; only a move in gets its limit from the caller.
constexpr int kMoveMaximumDepth = 99;

// One item of the subtree, in the order parent before children; `depth` is what lets Move rebuild
// the nesting. Between Save and Insert this record alone holds the item data.
struct Saved {
  std::string text;
  wxTreeItemData* data;
  int image, selectedImage;
  int depth;  // relative to the moved item
  bool expanded;
};

// With `after` unset, the `first` argument of Move decides between first and last child of the
// parent.
struct Destination {
  wxTreeItemId parent;
  wxTreeItemId after;  // not set: first under the parent
};

wxTreeItemId Caret(wxTreeCtrl& tree) {
  wxTreeItemId item = tree.GetFocusedItem();
  // A tree with multiple selection has no single selection to ask for, so there only the focused
  // item counts. The result may be unset, which the callers check.
  if (!item.IsOk() && !tree.HasFlag(wxTR_MULTIPLE)) item = tree.GetSelection();
  return item;
}

bool IsTop(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  return tree.GetItemParent(item) == tree.GetRootItem();
}

void Save(wxTreeCtrl& tree, const wxTreeItemId& item, int depth, const TreeTextProvider* text,
          std::vector<Saved>& out) {
  // The text is asked for before this item's data is taken off, so a provider can still read it.
  // For a child, the data of its parents within the moved subtree is already gone.
  out.push_back({text ? (*text)(item) : tree.GetItemText(item).utf8_string(), tree.GetItemData(item),
                 tree.GetItemImage(item), tree.GetItemImage(item, wxTreeItemIcon_Selected), depth,
                 tree.IsExpanded(item)});
  tree.SetItemData(item, nullptr);  // the data moves; deleting the item must not free it
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
    Save(tree, c, depth + 1, text, out);
}

wxTreeItemId Insert(wxTreeCtrl& tree, const wxTreeItemId& parent, const wxTreeItemId& after,
                    bool first, const Saved& s) {
  const wxString text = wxString::FromUTF8(s.text);
  // Each of the three calls gives the saved data back to the tree, which owns it again from then
  // on.
  if (first) return tree.PrependItem(parent, text, s.image, s.selectedImage, s.data);
  if (!after.IsOk()) return tree.AppendItem(parent, text, s.image, s.selectedImage, s.data);
  return tree.InsertItem(parent, after, text, s.image, s.selectedImage, s.data);
}

int Move(wxTreeCtrl& tree, const wxTreeItemId& item, const Destination& dest, bool first,
         int maximumDepth, const TreeTextProvider* text) {
  std::vector<Saved> saved;
  // The destination's position item must outlive the delete: it never lies
  // inside the moved subtree by construction of the destinations.
  Save(tree, item, 0, text, saved);
  const bool expanded = saved.front().expanded;
  // From here on `item` is invalid; the rest works from the saved records alone.
  tree.Delete(item);
  const wxTreeItemId parent = dest.parent.IsOk() ? dest.parent : tree.GetRootItem();
  const wxTreeItemId moved = Insert(tree, parent, dest.after, first && !dest.after.IsOk(), saved[0]);
  const int base = TreeItemDepth(tree, moved);
  // Entry d is the newest item at relative depth d, hence the parent for the next record at depth
  // d + 1.
  std::vector<wxTreeItemId> lastAt{moved};  // by relative depth
  wxTreeItemId lastSibling = moved;
  for (std::size_t i = 1; i < saved.size(); ++i) {
    const Saved& s = saved[i];
    if (base >= maximumDepth) {
      // No level below is allowed: siblings right after the moved item.
      Insert(tree, parent, moved, false, s);
      continue;
    }
    // Levels too deep are flattened: with a limit of 4 and the moved item at 3, a grandchild gets
    // min(2, 4 - 3) = 1 and becomes a direct child.
    const int depth = std::min(s.depth, maximumDepth - base);
    const wxTreeItemId under = lastAt[static_cast<std::size_t>(depth - 1)];
    const wxTreeItemId made = Insert(tree, under, wxTreeItemId(), false, s);
    // Drops entries of finished branches. After depths 0, 1, 2 a second 1 goes under entry 0, and
    // the list is cut to that entry before the new item is added.
    lastAt.resize(static_cast<std::size_t>(depth));
    lastAt.push_back(made);
  }
  (void)lastSibling;
  if (tree.HasFlag(wxTR_MULTIPLE)) {
    // Selecting adds to the selection in this mode, so the old one is cleared first. The focus is
    // set as well because Caret reads it for the next move.
    tree.UnselectAll();
    tree.SelectItem(moved);
    tree.SetFocusedItem(moved);
  } else {
    tree.SelectItem(moved);
  }
  // Expanding has to wait until the children are back, as an item without children cannot be
  // expanded.
  if (expanded) tree.Expand(moved);
  tree.Refresh();
  return 1;
}

int Up(wxTreeCtrl& tree, bool allowLevelChange, const TreeTextProvider* text) {
  const wxTreeItemId item = Caret(tree);
  if (!item.IsOk() || item == tree.GetRootItem()) return 0;
  const wxTreeItemId prev = tree.GetPrevSibling(item);
  if (prev.IsOk()) {
    // To pass the previous sibling, the item goes after the one before that: in A B C, moving C up
    // inserts it after A. For B there is none before A, so it becomes the first child.
    const wxTreeItemId before = tree.GetPrevSibling(prev);
    return Move(tree, item, {tree.GetItemParent(item), before}, true, kMoveMaximumDepth, text);
  }
  if (IsTop(tree, item)) return 0;
  const wxTreeItemId parent = tree.GetItemParent(item);
  const wxTreeItemId parentPrev = tree.GetPrevSibling(parent);
  // A first child goes to the end of its parent's previous sibling, which keeps its depth and so
  // needs no permission to change level.
  if (parentPrev.IsOk())
    return Move(tree, item, {parentPrev, wxTreeItemId()}, false, kMoveMaximumDepth, text);
  if (!allowLevelChange) return 0;
  // The parent is itself a first child here, so first place under the grandparent is directly
  // above it.
  return Move(tree, item, {tree.GetItemParent(parent), wxTreeItemId()}, true, kMoveMaximumDepth,
              text);
}

int Down(wxTreeCtrl& tree, bool allowLevelChange, const TreeTextProvider* text) {
  const wxTreeItemId item = Caret(tree);
  if (!item.IsOk() || item == tree.GetRootItem()) return 0;
  const wxTreeItemId next = tree.GetNextSibling(item);
  if (next.IsOk())
    return Move(tree, item, {tree.GetItemParent(item), next}, false, kMoveMaximumDepth, text);
  if (allowLevelChange) {
    // A last child climbs to the nearest ancestor with a next sibling and lands after that
    // sibling: X, last in P and with Q following P, ends up as P, Q, X on one level.
    for (wxTreeItemId a = tree.GetItemParent(item); a.IsOk() && a != tree.GetRootItem();
         a = tree.GetItemParent(a)) {
      const wxTreeItemId aNext = tree.GetNextSibling(a);
      if (aNext.IsOk())
        return Move(tree, item, {tree.GetItemParent(a), aNext}, false, kMoveMaximumDepth, text);
    }
    return 0;
  }
  if (IsTop(tree, item)) return 0;
  const wxTreeItemId parentNext = tree.GetNextSibling(tree.GetItemParent(item));
  if (!parentNext.IsOk()) return 0;
  // Without level changes the item becomes the first child of its parent's next sibling, at the
  // same depth.
  return Move(tree, item, {parentNext, wxTreeItemId()}, true, kMoveMaximumDepth, text);
}

int Out(wxTreeCtrl& tree, const TreeTextProvider* text) {
  const wxTreeItemId item = Caret(tree);
  if (!item.IsOk() || item == tree.GetRootItem() || IsTop(tree, item)) return 0;
  const wxTreeItemId parent = tree.GetItemParent(item);
  // Lands directly after its former parent; siblings that followed it stay where they were.
  return Move(tree, item, {tree.GetItemParent(parent), parent}, false, kMoveMaximumDepth, text);
}

int In(wxTreeCtrl& tree, int maximumDepth, const TreeTextProvider* text) {
  const wxTreeItemId item = Caret(tree);
  if (!item.IsOk() || item == tree.GetRootItem()) return 0;
  const wxTreeItemId prev = tree.GetPrevSibling(item);
  // The item itself would sink one level: with a limit of 2, an item at depth 1 may go in and one
  // at 2 may not. Levels below it are left to Move to flatten.
  if (!prev.IsOk() || TreeItemDepth(tree, item) >= maximumDepth) return 0;
  return Move(tree, item, {prev, wxTreeItemId()}, false, maximumDepth, text);
}

}  // namespace

int TreeMoveItemUp(wxTreeCtrl& tree, bool allowLevelChange) { return Up(tree, allowLevelChange, nullptr); }
int TreeMoveItemDown(wxTreeCtrl& tree, bool allowLevelChange) {
  return Down(tree, allowLevelChange, nullptr);
}
int TreeMoveItemOut(wxTreeCtrl& tree) { return Out(tree, nullptr); }
int TreeMoveItemIn(wxTreeCtrl& tree, int maximumDepth) { return In(tree, maximumDepth, nullptr); }
// The data variants always allow a change of level, unlike the plain ones, which leave that to the
// caller.
int TreeMoveDataItemUp(wxTreeCtrl& tree, const TreeTextProvider& text) { return Up(tree, true, &text); }
int TreeMoveDataItemDown(wxTreeCtrl& tree, const TreeTextProvider& text) {
  return Down(tree, true, &text);
}
int TreeMoveDataItemOut(wxTreeCtrl& tree, const TreeTextProvider& text) { return Out(tree, &text); }
int TreeMoveDataItemIn(wxTreeCtrl& tree, int maximumDepth, const TreeTextProvider& text) {
  return In(tree, maximumDepth, &text);
}

void TreeExpandAll(wxTreeCtrl& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  if (tree.ItemHasChildren(item)) tree.Expand(item);
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
    TreeExpandAll(tree, c);
}

int TreeCountDescendants(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return 0;
  // Counts all levels below the item, without the item itself.
  return static_cast<int>(tree.GetChildrenCount(item, true));
}

int TreeItemDepth(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  int depth = 0;
  // Counts the steps up to the root, which is itself not counted, so the root gives 0.
  for (wxTreeItemId i = item; i.IsOk() && i != tree.GetRootItem(); i = tree.GetItemParent(i)) ++depth;
  return depth;
}

}  // namespace zizuzoz
