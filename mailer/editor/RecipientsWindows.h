// frmSelDatabase, the picker of the recipients source (one folder browser
// for the file, then its table and e-mail column), and frmSQLQuery, the
// builder of its condition, with the recipients test both use.
#pragma once

#include "mailer/sending/ConditionBuilder.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>

class wxGenericDirCtrl;
class wxListBox;
class wxListCtrl;
class wxStaticText;
class wxButton;
class wxChoice;
class wxTextCtrl;
class wxMenu;

namespace postrel {

class CMailWindow;

// Counts the recipients a condition keeps and says so: 0 at least one row,
// -1 none (always said), -2 the file or the condition failed.
int TestRecipientsSource(bool showSuccess, const std::string& path, const std::string& table,
                         const std::string& emailColumn, const ConditionList& condition);

// Where the builder writes its result: the opener's condition, its stored
// form and its "is filtered" label.
struct SConditionTarget {
  std::string* condition = nullptr;
  std::string* crypted = nullptr;
  wxWindow* isConditionLabel = nullptr;
};

class CSQLQueryDialog : public wxDialog {
 public:
  CSQLQueryDialog(wxWindow* parent, SConditionTarget target, std::string dbPath, std::string table,
                  std::string emailField);
  // Loads the field list and the opener's stored rows; false with a message
  // when the source cannot be read (the builder needs its fields).
  bool Load(const std::string& crypted);
  // Runs the dialog modally; tests replace it to drive the open dialog.
  static std::function<int(CSQLQueryDialog&)> Runner;

  void ChooseField(int row);
  void ChooseCondition(int row);
  void Insert();
  void Edit();
  void Remove();
  void Clear();
  void TestFilter();
  bool Apply();  // false when the count refuses the condition (the dialog stays)
  // The keyword menu of the current field type (True/False/Yes/No, or Null)
  // and the value box's typing help after a key.
  std::unique_ptr<wxMenu> KeywordMenu();
  void ValueKeyUp(int keyCode);
  wxButton* cmdStdValue = nullptr;

  CConditionBuilder builder;
  wxListCtrl *lvwField = nullptr, *lvwCondition = nullptr;
  wxChoice *cmbMathOperator = nullptr, *cmbLogicalOperator = nullptr;
  wxTextCtrl* txtValue = nullptr;
  wxButton *cmdIns = nullptr, *cmdEdit = nullptr, *cmdRemove = nullptr, *cmdClear = nullptr,
           *cmdTestQuery = nullptr, *cmdApply = nullptr, *cmdClose = nullptr;

 private:
  void FillOperatorLists();
  void ShowRows();
  bool Refused(EValueCheck check);
  std::string SelectedField() const;

  SConditionTarget m_target;
  std::string m_dbPath, m_table, m_email;
  int m_fieldType = 10;
};

class CSelDatabaseWindow : public wxFrame {
 public:
  explicit CSelDatabaseWindow(CMailWindow* mail);
  // The picker's load: the editor's source selected again, or the last folder.
  void Load();

  void FolderChanged(const std::string& folder);
  void FileClicked(const std::string& path);
  void TableClicked(const std::string& table);
  void ColumnClicked(const std::string& column);
  void SetCondition();
  void ApplyChoice();
  std::string Folder() const;

  std::string m_strCondition, m_strCryptedCondition;
  wxGenericDirCtrl* objDir = nullptr;
  wxListBox *lstTable = nullptr, *lstFields = nullptr;
  wxStaticText *lblSelDataBase = nullptr, *lblIsCondition = nullptr;
  wxButton *cmdSetCondition = nullptr, *cmdApply = nullptr, *cmdCancel = nullptr;

 private:
  void ClearCondition();
  wxWeakRef<CMailWindow> m_mail;
  std::string m_strSourcePath;
  bool m_loading = false;
};

}  // namespace postrel
