// The evolved tables: CCrossedProfilePane (261), the general page that edits
// the list of operations with the table's common settings and keeps the list
// as a named calculation style in the survey or the user's library, and
// CCrossedProfileTabDlg (260), the notebook of that page and the two profile
// panes of the lines and the columns (kinds 14, 2, 2).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/ProfilePanes.h"
#include "analysis/tables/CalculEvolue.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/TypeFusion.h"

class wxComboBox;
class wxListCtrl;
class wxNotebook;

namespace zizuzoz {

class CIdName;

// The survey's stored styles, as texts of the operation list.
struct SStyleStore {
  std::function<bool(std::vector<CIdName>& list)> list;
  std::function<bool(std::int32_t code, std::string& text)> read;
  // A code not found makes a new style and gives its code.
  std::function<bool(std::int32_t& code, const std::string& name, const std::string& text,
                     std::string& error)>
      save;
  std::function<bool(std::int32_t code, std::string& error)> remove;
  std::function<std::string()> libraryPath;
};

class CCrossedProfilePane : public platform::ui::CDialog {
 public:
  enum {
    IDD = 261,
    IDC_TITLE = 1005,
    IDC_PRESENTATION = 1009,
    IDC_MERGE = 1010,
    IDC_SUBPOPULATION = 1034,
    IDC_CHOOSE_SUBPOPULATION = 1055,
    IDC_WEIGHTING = 1035,
    IDC_CHOOSE_WEIGHTING = 1056,
    IDC_LEVEL = 1149,
    IDC_CHOOSE_LEVEL = 1015,
    IDC_LIST = 1177,
    IDC_ADD = 1003,
    IDC_EDIT = 1182,
    IDC_DELETE = 1013,
    IDC_UP = 1001,
    IDC_DOWN = 1002,
    IDC_STYLE = 1011,
    IDC_NEW_STYLE = 1006,
    IDC_SAVE_STYLE = 1007,
    IDC_DELETE_STYLE = 1008,
    IDC_FROM_LIBRARY = 1012,
    IDC_TO_LIBRARY = 1014
  };
  enum { kOperationDialog = 273, kItemDialog = 279, kLevelDialog = 258 };
  static constexpr std::size_t kMaxStyleName = 50;

  CCrossedProfilePane(CEtude& study, SStyleStore store, SDialogServices services,
                      wxWindow* parent);
  ~CCrossedProfilePane() override;
  void LoadFromDefinition(const CTraitement& definition);
  void SaveToDefinition(CTraitement& definition);
  bool Validate();
  // False when the user cancels or the save asked for fails.
  bool CheckStyleChanged();
  const std::vector<std::unique_ptr<CCalculEvolue>>& Operations() const { return m_operations; }
  // The operations in row order.
  std::vector<const CCalculEvolue*> Rows() const;
  SStyleState StyleState() const { return m_style; }
  wxListCtrl* List() const { return m_list; }
  wxComboBox* StyleBox() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void FillStyles();
  void AddRow(const CCalculEvolue& operation);
  void ShowRow(long row);
  void ShowNames();
  void Edited();
  int FocusedRow() const;
  void AddOperation();
  void EditOperation();
  void DeleteOperation();
  void MoveOperation(int by);
  void NewStyle();
  void StyleChosen();
  bool SaveStyle();
  void DeleteStyle();
  void ToLibrary();
  void FromLibrary();
  void ReplaceOperations(const CListeCalculsEvolues& list);
  bool LoadStyle(std::int32_t code);
  int StyleEntry(std::int32_t code) const;
  std::unique_ptr<CListeCalculsEvolues> CurrentList(std::int32_t code,
                                                    const std::string& name) const;
  void OnListKey(wxKeyEvent& event);

  CEtude& m_study;
  SStyleStore m_store;
  SDialogServices m_services;
  std::string m_title;
  CPresentationTableau m_presentation;
  CTypeFusion m_merge;
  std::int32_t m_subPopulation, m_weighting, m_level;
  std::string m_subPopulationName, m_weightingName, m_levelName;
  std::vector<std::unique_ptr<CCalculEvolue>> m_operations;
  std::vector<std::int32_t> m_styleCodes;  // the combo's entries' codes
  SStyleState m_style;
  std::string m_styleText;
  wxListCtrl* m_list = nullptr;
};

class CCrossedProfileTabDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 260, IDC_TABS = 1168 };
  CCrossedProfileTabDlg(CEtude& study, SStyleStore store, SDialogServices services,
                        wxWindow* parent);
  CCrossedProfileTabDlg(CEtude& study, const CTraitement& definition, SStyleStore store,
                        SDialogServices services, wxWindow* parent);
  ~CCrossedProfileTabDlg() override;
  std::unique_ptr<CTraitement> GetTraitement() { return std::move(m_result); }
  CCrossedProfilePane* GeneralPane() const { return m_general.get(); }
  CProfileResponsesPane* ProfilePane(int dimension) const {
    return (dimension == 0 ? m_lines : m_columns).get();
  }
  wxNotebook* Tabs() const { return m_tabs; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  CEtude& m_study;
  const CTraitement* m_editing;
  SStyleStore m_store;
  SDialogServices m_services;
  int m_level = 0;
  wxNotebook* m_tabs = nullptr;
  std::unique_ptr<CCrossedProfilePane> m_general;
  std::unique_ptr<CProfileResponsesPane> m_lines, m_columns;
  std::unique_ptr<CTraitement> m_result;
};

}  // namespace zizuzoz
