// CFindReplaceDlg: the modeless find-and-replace window of the designer. It
// lists the hits of a regular expression over the questionnaire's texts;
// a selected hit is shown in the question tree; Replace and Replace-all
// change the texts, Replace-all as one undo step. It deletes itself once
// its window is gone.
#pragma once

#include <memory>
#include <string>

#include "authoring/dialogs/FindReplace.h"
#include "platform/ui/Dialog.h"

class CQuestionnaire;
class wxListCtrl;

namespace duvodi {

class CQuestionTreeWindow;
class CScreenAction;
class CUtilArbre;
class CFoundList;

// What the window asks of the program.
class CFindReplaceHost {
 public:
  virtual ~CFindReplaceHost() = default;
  virtual CQuestionnaire* GetFindQuestionnaire() = 0;
  virtual void AddFindUndoAction(std::unique_ptr<CScreenAction> record) = 0;
  // The tree pane when one is open (none is created).
  virtual CQuestionTreeWindow* GetFindLeftView() = 0;
  // The window is gone: the program forgets it.
  virtual void OnFindDialogClosed() = 0;
};

class CFindReplaceDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 349, IDC_FIND = 1103, IDC_REPLACE = 1104, IDC_LIST = 1330, IDC_NEXT = 1093, IDC_REPLACE_ONE = 1094,
    IDC_REPLACE_ALL = 1095, IDC_SHORTCUTS = 1329, IDC_LONG = 1001, IDC_SHORT = 1002, IDC_RESPONSES = 1003,
    IDC_CURRENT_ONLY = 1043, IDC_MATCH_CASE = 1044
  };

  explicit CFindReplaceDlg(CFindReplaceHost& host);
  ~CFindReplaceDlg() override;

  // Creates the window at 200, 150 of the screen; false when it could not be.
  bool Open(wxWindow* parent);

  const CFindReplace& Engine() const { return m_engine; }
  wxListCtrl* List() const;
  // Whether the lower part (replace field, list, buttons) is shown.
  bool IsExpanded() const { return m_expanded; }
  // The row a hit is shown on, and the texts of a row as the list shows them.
  std::string RowText(long row, long column) const;
  int RowImage(long row) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void OnSearch();
  void OnNext();
  void OnReplace();
  void OnReplaceAll();
  void OnItemChanged(long row);
  long SelectedRow() const;
  void SelectRow(long row);
  void ShowHit(int index);
  void Expand();

  CFindReplaceHost& m_host;
  CFindReplace m_engine;
  std::string m_find;
  std::string m_replace;
  CFoundList* m_list = nullptr;
  std::unique_ptr<CUtilArbre> m_icons;
  bool m_listFollows = true;
  bool m_expanded = false;
  int m_fullHeight = 0;  // the template's client height
};

}  // namespace duvodi
