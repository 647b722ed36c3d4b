// The question trees' shared pieces: CUtilArbre holds the 21 question icons
// (an image list for trees and lists) and picks a question's icon; the tree
// moves carry the caret item with its whole subtree up, down, out of its
// parent or into its previous sibling, as the move buttons of the selection
// dialogs and the portfolio do.
#pragma once

#include <wx/treectrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxImageList;
class wxListCtrl;

namespace zizuzoz {

class CQuestionAna;

// The icon of an element by its kind (0 chapter, 1 question, 2 loop, ...),
// type code and the two response-mode flags; greyed when the question is not
// available at the study's current level.
int QuestionIconIndex(int kind, int type, bool firstFlag, bool secondFlag, bool atCurrentLevel);
// The same for an analysis question (the level's check is the caller's).
int QuestionImageIndex(const CQuestionAna& question, bool atCurrentLevel);

class CUtilArbre {
 public:
  static constexpr int kImageCount = 21;
  CUtilArbre();
  ~CUtilArbre();
  // The 21 icons as the tree's normal image list (the tree does not own it).
  void InitTreeImages(wxTreeCtrl& tree);
  // The first 11 as the list's small images.
  void InitListImages(wxListCtrl& list);
  wxImageList* TreeImages() const { return m_tree.get(); }

 private:
  std::unique_ptr<wxImageList> m_tree, m_list;
};

// Moves of the caret item with its subtree; 1 when moved, 0 when impossible
// (nothing changes). The moved item becomes the caret item, expanded as it was.
int TreeMoveItemUp(wxTreeCtrl& tree, bool allowLevelChange);
int TreeMoveItemDown(wxTreeCtrl& tree, bool allowLevelChange);
int TreeMoveItemOut(wxTreeCtrl& tree);
int TreeMoveItemIn(wxTreeCtrl& tree, int maximumDepth);
// Trees whose owner gives the texts: only data and subtree move.
using TreeTextProvider = std::function<std::string(const wxTreeItemId&)>;
int TreeMoveDataItemUp(wxTreeCtrl& tree, const TreeTextProvider& text);
int TreeMoveDataItemDown(wxTreeCtrl& tree, const TreeTextProvider& text);
int TreeMoveDataItemOut(wxTreeCtrl& tree, const TreeTextProvider& text);
int TreeMoveDataItemIn(wxTreeCtrl& tree, int maximumDepth, const TreeTextProvider& text);

void TreeExpandAll(wxTreeCtrl& tree, const wxTreeItemId& item);
int TreeCountDescendants(const wxTreeCtrl& tree, const wxTreeItemId& item);
// 0 for no item, 1 for a top-level item.
int TreeItemDepth(const wxTreeCtrl& tree, const wxTreeItemId& item);

}  // namespace zizuzoz
