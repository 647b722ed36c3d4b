// CDossierView: the portfolio's tree (a CMultiTree) and its commands
// (context menu 275): moves, renaming in place (F2), Delete, Copy and Paste
// in the "NuvraPortfolio" format, opening a table by double click, and the
// changes of a whole branch (sub-population, weighting, level, presentation,
// the don't-know line).
#pragma once

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <memory>
#include <vector>

#include "analysis/portfolio/DossierFile.h"

namespace platform::ui {
class CMultiTree;
}

namespace zizuzoz {

class CDossierDoc;

class CDossierView : public wxPanel {
 public:
  enum : unsigned {
    kMoveUp = 32806, kMoveDown = 32807, kMoveLeft = 32808, kMoveRight = 32809,
    kShowDK = 32926, kRemoveDK = 32895, kChangeSubPopulation = 32896, kChangeWeighting = 32897,
    kChangePresentation = 32898, kDelete = 32915, kCopy = 57634, kCut = 57635, kPaste = 57637,
    kChangeLevel = 32919, kRename = 32927,
  };
  static constexpr unsigned kContextMenu = 275;
  static constexpr int kMaximumDepth = 99;
  static constexpr int kSubPopulationDialog = 171, kWeightingDialog = 176, kLevelDialog = 258,
                       kPresentationDialog = 157;

  CDossierView(wxWindow* parent, CDossierDoc& document);
  ~CDossierView() override;

  CDossierDoc& GetDocument() const { return m_document; }
  platform::ui::CMultiTree& Tree() const { return *m_tree; }

  void BuildTree();
  // Depth first below `parent` (the root when not ok), setting each level.
  void CollectElements(DossierRefs& out, const wxTreeItemId& parent, int level) const;
  // An item for the element after the selected one (at the end when none);
  // the document becomes modified and the item is selected alone.
  void InsertElementItem(int index);
  // The element of an item, or null.
  CElementDossier* ElementOf(const wxTreeItemId& item) const;
  int IndexOf(const wxTreeItemId& item) const;
  // The selected items from the top, as the tree shows them.
  std::vector<wxTreeItemId> SelectedItems() const;
  // Where new items go: after the selected item; none (the end) without a selection.
  wxTreeItemId InsertionPoint() const;
  // The shown text of an element (its title, marked when not computed).
  std::string ItemText(const CElementDossier& element) const;
  void RefreshItemTexts();

  void OnMove(unsigned command);
  void OnDelete();
  void OnEditCopy();
  void OnEditPaste();
  void OnOpenSelected();
  void OnChangeSubPopulation();
  void OnChangeWeighting();
  void OnChangeLevel();
  void OnChangePresentation();
  void OnShowDK(bool show);
  void ShowContextMenu(const wxPoint& at);

 private:
  void BindCommands();
  void ExpandAll();
  // The elements with a definition in the selected branches (the whole tree when nothing is selected).
  std::vector<CElementDossier*> BranchElements(bool wholeTreeWhenEmpty) const;
  void RecomputeBranches(const std::vector<CElementDossier*>& elements);
  // A copy of an item and its branch (the same elements) under `parent`, after `after`.
  wxTreeItemId CopyBranch(const wxTreeItemId& source, const wxTreeItemId& parent, const wxTreeItemId& after);
  wxTreeItemId AddItem(const wxTreeItemId& parent, const wxTreeItemId& after, int index);

  CDossierDoc& m_document;
  platform::ui::CMultiTree* m_tree;
  std::unique_ptr<wxImageList> m_images;
  bool m_editing = false;
};

}  // namespace zizuzoz
