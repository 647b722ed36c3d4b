// The designer's tree helpers: the question and routing icons (CUtilArbre)
// and operations on trees whose items carry a 32-bit key (the model object
// they show): search, expand and collapse, tree positions, and moving a
// branch up, down, out and in. The trees hide their root: a top-level item's
// parent is "none".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <wx/treectrl.h>

#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Objet.h"

class wxBitmapComboBox;
class wxImageList;
class wxListCtrl;

namespace duvodi {

class CTreePosition;

// An item's key; kNoKey for the hidden root or an item without one.
inline constexpr std::int32_t kNoKey = INT32_MIN;

// A tree whose items carry keys; the owner gives texts and images (the
// framework asked for them on demand; here they are set on insert and
// refreshed on request).
class CKeyedTree : public wxTreeCtrl {
 public:
  // What an item of a key shows: its text and its image (normal and selected
  // alike); an empty part is left as it is. `given` false: the owner has no
  // looks by key and decorates items itself.
  struct ItemLook {
    bool given = false;
    std::optional<wxString> text;
    std::optional<int> image;
  };

  CKeyedTree(wxWindow* parent, wxWindowID id, long style);
  // What the item of `key` shows; by default nothing given.
  virtual ItemLook LookOf(std::int32_t key) const;
  // Sets the text and the images of an item from its key; by default from
  // LookOf, touching only what differs (each change measures the item again).
  virtual void DecorateItem(const wxTreeItemId& item);
  // Gives an item the look InsertKeyed would give it now (a part not given:
  // no text, no image); by default as DecorateItem.
  void RestoreLook(const wxTreeItemId& item);
  // Refreshes every item's text and images.
  void RefreshItems();

  std::int32_t GetKey(const wxTreeItemId& item) const;
  void SetKey(const wxTreeItemId& item, std::int32_t key);
  // Inserts under `parent` (none: top level) after `after` (none: first),
  // decorated; `end` appends instead.
  wxTreeItemId InsertKeyed(wxTreeItemId parent, wxTreeItemId after, std::int32_t key, bool end = false);
  // The parent, none for a top-level item.
  wxTreeItemId ParentOf(const wxTreeItemId& item) const;
  // Children of `item` (none: the top level).
  std::vector<wxTreeItemId> ChildrenOf(wxTreeItemId item) const;
  wxTreeItemId LastTopLevelItem() const;
  bool AllowsMultipleSelection() const { return HasFlag(wxTR_MULTIPLE); }
  // Selects `item` as the caret (the only selection in a multi-selection tree).
  void SelectOnly(const wxTreeItemId& item);
};

// The question and routing image lists.
class CUtilArbre : public CObjet {
 public:
  static constexpr int kQuestionImages = 26;
  static constexpr int kRoutingImages = 25;
  static constexpr int kFirstRoutingImage = 26;
  static constexpr int kEndImage = 51;

  // 16x16 question images drawn by our own code (index order of the rule).
  static std::unique_ptr<wxImageList> InitQuestionImages();
  // The tree's list: question images, routing images (26 + type), then the
  // empty end image (51). Returns the tree's previous list (not owned).
  wxImageList* SetTreeImageList(wxTreeCtrl& tree);
  // The question images as a list control's small images; returns the
  // list's previous small-image list (not owned).
  wxImageList* SetListImageList(wxListCtrl& list);
  // The question images for a combo box with images. The toolkit's combo
  // box holds a bitmap per item, not a list, so there is no previous list
  // (null); SetComboItemImage gives an item its image from this list.
  wxImageList* SetComboImageList(wxBitmapComboBox& combo);
  void SetComboItemImage(wxBitmapComboBox& combo, unsigned item, int image) const;
  static void AddRoutingTypeIcons(wxImageList& list);
  void InitRoutingImages();
  wxImageList* GetImageList() const { return m_images.get(); }

 private:
  std::unique_ptr<wxImageList> m_images;
};

void ExpandTreeBranch(CKeyedTree& tree, wxTreeItemId item);
void CollapseTreeBranch(CKeyedTree& tree, wxTreeItemId item);
// Depth first below `start` (none: the whole tree).
wxTreeItemId FindTreeItemByData(const CKeyedTree& tree, std::int32_t key, wxTreeItemId start = wxTreeItemId());
int CountTreeDescendants(const CKeyedTree& tree, const wxTreeItemId& item);
int GetTreeItemDepth(const CKeyedTree& tree, wxTreeItemId item);
bool IsTreeAncestor(const CKeyedTree& tree, const wxTreeItemId& item, wxTreeItemId candidate);
wxTreeItemId GetNextItemAfterBranch(const CKeyedTree& tree, wxTreeItemId item);
wxTreeItemId GetNextTreeItem(const CKeyedTree& tree, const wxTreeItemId& item);
void FillTreePosition(const CKeyedTree& tree, const wxTreeItemId& item, CTreePosition& position);
void CollectTreePositions(const CKeyedTree& tree, const wxTreeItemId& item,
                          std::vector<std::unique_ptr<CTreePosition>>& positions);
void CollectBranchData(const CKeyedTree& tree, const wxTreeItemId& item, CTreeBranch& branch, int level = 0);
wxTreeItemId InsertBranchData(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId after, const CTreeBranch& branch,
                              int depthLimit = 99);
// A branch with each item's text, for trees that keep their own texts; the
// images are filled only by CollectBranchWithImages.
struct CTreeTextBranch : CTreeBranch {
  std::vector<wxString> texts;
  std::vector<int> images;
  std::vector<int> selectedImages;
};
void CollectBranchTexts(const CKeyedTree& tree, const wxTreeItemId& item, CTreeTextBranch& branch, int level = 0);
void CollectBranchWithImages(const CKeyedTree& tree, const wxTreeItemId& item, CTreeTextBranch& branch,
                             int level = 0);
// As InsertBranchData, each item taking its text (and its images when the
// branch has them).
wxTreeItemId InsertBranchTexts(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId after,
                               const CTreeTextBranch& branch, int depthLimit = 99);
// Every item under the last item of the level above, with its text and images.
wxTreeItemId InsertBranchWithImages(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId after,
                                    const CTreeTextBranch& branch);
// The moves of trees that keep their own texts: the branch keeps texts and
// images. Down with `anyLevel` false moves an item after its next sibling,
// or, when it is the last child, to the first place under its parent's next
// sibling; up with `anyLevel` false keeps a first child whose parent has no
// previous sibling where it is. With `anyLevel` true both move as the plain
// forms do.
bool MoveTextItemDown(CKeyedTree& tree, wxTreeItemId& item, bool anyLevel);
bool MoveTextItemUp(CKeyedTree& tree, wxTreeItemId& item, bool anyLevel);
bool MoveTextItemLeft(CKeyedTree& tree, wxTreeItemId& item);
bool MoveTextItemRight(CKeyedTree& tree, wxTreeItemId& item, int depthLimit = 99);
// Items 1..n-1 of `branch` under `parent` after `after`; item 0 stands for the parent.
void InsertBranchAfterSiblings(CKeyedTree& tree, wxTreeItemId parent, wxTreeItemId after, const CTreeBranch& branch);
bool MoveTreeItemDown(CKeyedTree& tree, wxTreeItemId& item);
bool MoveTreeItemUp(CKeyedTree& tree, wxTreeItemId& item);
bool MoveTreeItemLeft(CKeyedTree& tree, wxTreeItemId& item);
bool MoveTreeItemRight(CKeyedTree& tree, wxTreeItemId& item, int depthLimit = 99);
// The item now at the position, or none when its parent or previous item is missing.
wxTreeItemId MoveTreeItemToPosition(CKeyedTree& tree, const CTreePosition& position);
void DeleteTreeChildren(CKeyedTree& tree, const wxTreeItemId& item);
void SaveCollapsedItems(const CKeyedTree& tree, wxTreeItemId item, std::set<std::int32_t>& collapsed);
void RestoreCollapsedItems(CKeyedTree& tree, wxTreeItemId item, const std::set<std::int32_t>& collapsed);

}  // namespace duvodi
