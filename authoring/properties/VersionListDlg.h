// CVersionListDlg: the questionnaire's versions ("scénarios") in two
// columns, short and long caption. In edit mode the user inserts, deletes
// and renames them in place; in check mode the user ticks a subset.
#pragma once

#include <memory>
#include <vector>

#include "nuvcmn/Types.h"
#include "platform/ui/Dialog.h"

class CQuestionnaire;
class CVersion;
class wxListEvent;
class wxListView;
class wxTextCtrl;

namespace duvodi {

class CVersionListDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 280, IDC_LIST = 1221, IDC_EDIT = 1103, ID_INSERT = 32859, ID_DELETE = 32995 };

  CVersionListDlg(const CQuestionnaire& questionnaire, wxWindow* parent = nullptr);
  ~CVersionListDlg() override;

  bool m_checkMode = false;
  bool IsModified() const { return m_modified; }
  // Edit mode: the versions in list order (the dialog's own copies).
  const std::vector<CVersion*>& GetVersions() const { return m_result; }
  // Check mode: the ids of the ticked versions.
  const CDWordArray& GetCheckedIds() const { return m_resultIds; }

  // What the user does, as the list's clicks and keys reach them.
  void ClickCell(int row, int column);
  void InsertVersion();
  void DeleteVersion();
  void StartEdit(int row, int column);
  void EndEdit(bool accept);
  bool IsEditing() const { return m_editing; }
  wxListView* GetList() const { return m_list; }
  wxTextCtrl* GetEdit() const { return m_edit; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void AddRow(int copy);
  void OnListClick(wxMouseEvent& event);

  const CQuestionnaire& m_questionnaire;
  std::vector<std::unique_ptr<CVersion>> m_copies;
  std::vector<CVersion*> m_result;
  CDWordArray m_resultIds;
  bool m_modified = false;
  int m_lastClicked = -1;
  bool m_editing = false;
  int m_editRow = -1, m_editColumn = 0;
  wxListView* m_list = nullptr;
  wxTextCtrl* m_edit = nullptr;
};

}  // namespace duvodi
