// CCaptionLibraryDlg (dialog 150, "Caption Libraries"): edits a working copy
// of the application's caption groups and libraries, which OK hands back to
// the store and Cancel drops. Mode 0 edits only, mode 1 is opened before the
// libraries are applied to duplicate responses ("Apply"), mode 2 before a
// reconciliation that uses the ticked libraries ("Reconcile"); the callers
// of modes 1 and 2 go on only when DoModal answers IDOK.
#pragma once

#include <string>
#include <vector>

#include "campaign/model/CaptionLibrary.h"
#include "campaign/shell/ReconciliationDialogs.h"
#include "platform/ui/Dialog.h"

class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxTreeCtrl;
class wxTreeEvent;
class wxTreeItemId;

namespace tide {

class CWaveAppCore;

class CCaptionLibraryDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 150,
    IDC_TREE = 1207,
    IDC_GROUPS = 1172,
    IDC_LABELS = 1208,
    IDC_ADD_TO_LIBRARY = 1209,
    IDC_NEW_GROUP = 1210,
    IDC_REMOVE_GROUP = 1211,
    IDC_NEW_LABEL = 1212,
    IDC_REMOVE_LABEL = 1213,
    IDC_IMPORT = 1214,
    IDC_EXPORT = 1215,
    IDC_BEVEL = 1216,
    IDC_NEW_LIBRARY = 1217,
    IDC_REMOVE_IN_TREE = 1219,
    IDC_ADD_RESPONSES = 1221,
    IDC_MAKE_BASE = 1222,
  };
  enum { kModeEdit = 0, kModeApply = 1, kModeReconcile = 2 };

  CCaptionLibraryDlg(wxWindow* parent, nuvra_wave::CCaptionLibraryStore& store);
  ~CCaptionLibraryDlg() override;

  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }
  // The kept response's caption first, the removed one second; shows the
  // button that adds both to the selected group.
  void SetResponseCaptions(const std::string& first, const std::string& second);

  // The working copy, as the controls show it.
  const nuvra_wave::CaptionGroupList& Groups() const { return m_groups; }
  const nuvra_wave::CaptionLibraryList& Libraries() const { return m_libraries; }
  wxTreeCtrl* Tree() const { return m_tree; }
  wxListCtrl* GroupList() const { return m_groupList; }
  wxListCtrl* LabelList() const { return m_labelList; }
  // The drop-down of a group's type while it is shown.
  wxChoice* TypeChoice() const { return m_typeChoice; }
  // The node an item of the tree shows.
  nuvra_wave::CCaptionLibraryBase* NodeOf(const wxTreeItemId& item) const;
  bool IsItemTicked(const wxTreeItemId& item) const;
  static std::string ToolTipOf(int id, int mode, int treeSelectionType = -1);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  nuvra_wave::CCaptionGroup* SelectedGroup() const;
  nuvra_wave::CCaption* SelectedCaption() const;
  nuvra_wave::CCaptionLibraryBase* TreeSelection() const;
  nuvra_wave::CCaptionLibrary* LibraryOf(const wxTreeItemId& item) const;
  std::vector<wxTreeItemId> ItemsShowing(const nuvra_wave::CCaptionLibraryBase* node) const;

  void FillTree();
  wxTreeItemId AddGroupItem(const wxTreeItemId& libraryItem, nuvra_wave::CCaptionLibrary& library,
                            nuvra_wave::CCaptionGroup& group);
  void ShowTicks(const wxTreeItemId& libraryItem);
  void FillGroups();
  void FillLabels();
  void UpdateButtons();
  void UpdateBaseButton();
  void AddCaptions(const std::vector<std::string>& texts);

  void OnNewLibrary();
  void OnAddToLibrary();
  void OnRemoveInTree();
  void OnNewGroup();
  void OnRemoveGroup();
  void OnRemoveLabel();
  void OnMakeBase();
  void OnImport();
  void OnExport();
  void OnTick(const wxTreeItemId& item);
  void OnTypeClick(long row);
  void OnGroupRenamed(nuvra_wave::CCaptionGroup& group, const std::string& name);
  void OnCaptionRenamed(nuvra_wave::CCaption& caption, const std::string& name);
  void OnTreeRenamed(const wxTreeItemId& item, const std::string& name);

  nuvra_wave::CCaptionLibraryStore& m_store;
  nuvra_wave::CaptionGroupList m_groups;
  nuvra_wave::CaptionLibraryList m_libraries;
  std::vector<std::string> m_typeNames;
  int m_mode = kModeApply;
  std::string m_responseCaptions[2];
  bool m_hasResponseCaptions = false;
  wxTreeCtrl* m_tree = nullptr;
  wxListCtrl* m_groupList = nullptr;
  wxListCtrl* m_labelList = nullptr;
  wxChoice* m_typeChoice = nullptr;
  long m_typeRow = -1;
};

// How the application's commands open the dialog: over its caption library,
// in the given mode, with the modal flag set around it. The reconciliation
// page takes it as its ICaptionLibraryDialog.
class CCaptionLibraryPrompt : public ICaptionLibraryDialog {
 public:
  CCaptionLibraryPrompt(wxWindow* parent, CWaveAppCore& core) : m_parent(parent), m_core(core) {}
  int DoModal(int mode) override { return Run(mode, nullptr, nullptr); }
  // With the kept and the removed response's captions.
  int DoModal(int mode, const std::string& kept, const std::string& removed) {
    return Run(mode, &kept, &removed);
  }

 private:
  int Run(int mode, const std::string* kept, const std::string* removed);

  wxWindow* m_parent;
  CWaveAppCore& m_core;
};

}  // namespace tide
