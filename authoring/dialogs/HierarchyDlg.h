// CHierarchyDlg: "Reconstruire la hiérarchie", the chapters of the
// questionnaire as a tree beside the list of the elements of the selected
// one. Chapters are inserted, deleted, renamed and moved; elements are
// moved into another chapter (armed with a button, done by selecting the
// chapter) and reordered; a search lists questions by shortcut. The model
// (CHierarchy) holds every change until the caller's OK step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/timer.h>
#include <wx/treebase.h>

#include "authoring/dialogs/Hierarchy.h"
#include "platform/ui/Dialog.h"

class CQuestionnaire;
class wxListCtrl;
class wxTreeCtrl;
class wxTreeEvent;

namespace duvodi {

class CUtilArbre;

class CHierarchyDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 364, IDC_TREE = 1001, IDC_LIST = 1068, IDC_SEARCH = 1103, IDC_CAPTION = 1092, IDC_UP = 1005,
    IDC_DOWN = 1006, IDC_LEFT = 1007, IDC_RIGHT = 1008, IDC_INSERT = 1009, IDC_DELETE = 1010,
    IDC_MATCHING = 1013, IDC_ARM = 1093, IDC_ROW_UP = 1011, IDC_ROW_DOWN = 1012
  };

  // `working`: the questions in tree order with their levels.
  CHierarchyDlg(const CQuestionnaire& working, wxWindow* parent = nullptr);
  ~CHierarchyDlg() override;

  // Reads a questionnaire file of any format (the program's reader, which
  // speaks for itself); without it the matching-file button stays disabled.
  std::function<bool(const std::string& path, CQuestionnaire& questionnaire)> m_readFile;

  const CHierarchy& Model() const { return m_model; }
  wxTreeCtrl* Tree() const { return m_tree; }
  wxListCtrl* List() const { return m_list; }
  // The tree item of a key (the root for kRoot).
  wxTreeItemId ItemOf(int key) const;
  int ShownKey() const { return m_shown; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void FillTree();
  void FillBranch(const wxTreeItemId& item, int key);
  void RebuildTree(const std::vector<int>& select, bool focusFirst);
  int KeyOf(const wxTreeItemId& item) const;
  std::vector<int> SelectedChapters() const;
  std::vector<int> SelectedRows() const;
  void ShowKey(int key);
  void FillList(const std::vector<int>& keys, const std::vector<int>& selected = {});
  void OnCaretChanged();
  void MoveChapters(bool (CHierarchy::*move)(const std::vector<int>&), bool focusFirst);
  void InsertChapter();
  void DeleteChapter();
  void MoveRows(bool up);
  void Search();
  void OpenMatchingFile();
  void MoveSelectionTo(int target);
  void OnEndLabel(wxTreeEvent& event);
  // Dragging rows of the list onto a chapter of the tree.
  void BeginListDrag();
  void EndListDrag(bool drop);
  void ScrollWhileDragging();

  CHierarchy m_model;
  wxTreeCtrl* m_tree = nullptr;
  wxListCtrl* m_list = nullptr;
  std::unique_ptr<CUtilArbre> m_icons;
  wxTreeItemId m_root;
  int m_shown = CHierarchy::kRoot;
  bool m_armed = false;
  bool m_labelEditing = false;
  bool m_filling = false;
  bool m_dragging = false;
  std::unique_ptr<wxTimer> m_dragTimer;  // scrolls the tree near its edges
};

}  // namespace duvodi
