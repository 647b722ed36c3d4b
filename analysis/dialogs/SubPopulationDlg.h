// CSubPopulationDlg: dialog 171, "Sub-population": the survey's
// sub-populations listed by name, created, described, edited through four
// condition panels (172) and their condition dialog (173, with the closed
// page 175 and the numeric page 174), saved, deleted and chosen. The caller
// reads the chosen code and name after OK.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/ChampEtude.h"
#include "platform/ui/Dialog.h"

class wxTreeCtrl;
class wxTreeEvent;

namespace zizuzoz {

class CEtude;
class CUtilArbre;
class CSubPopulationDlg;

// Where sub-populations are written: the survey database, each operation a
// transaction of its own. False with the database's text.
struct SSubPopulationStore {
  std::function<bool(CChampEtude& definition, std::string& error)> save;
  std::function<bool(std::int32_t code, std::string& error)> remove;
};

// Page 175: the responses of a closed question and the kind of the test.
class CClosedConditionPage : public platform::ui::CDialog {
 public:
  enum { IDD = 175, IDC_RESPONSES = 1000, IDC_AT_LEAST_ONE = 1048 };
  CClosedConditionPage(CEtude& study, CChampCondition& condition, wxWindow* parent);
  void Load();

 protected:
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  CEtude& m_study;
  CChampCondition& m_condition;
};

// Page 174: the kind of a numeric test and its bounds a and b.
class CNumericConditionPage : public platform::ui::CDialog {
 public:
  enum { IDD = 174, IDC_FIRST_KIND = 1038, IDC_A = 1053, IDC_B = 1006 };
  CNumericConditionPage(CChampCondition& condition, wxWindow* parent);
  void Load();
  // The bounds the kind needs are numbers; else 63118 and the focus.
  bool Validate();

 private:
  void UpdateEnabling();
  CChampCondition& m_condition;
  bool m_loading = false;
};

// Dialog 173 "Definition of a condition": the question tree and the page of
// the chosen question's kind, over a working copy of the condition.
class CConditionDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 173, IDC_TREE = 1036 };
  CConditionDlg(CEtude& study, const CChampCondition& condition, wxWindow* parent);
  ~CConditionDlg() override;
  const CChampCondition& GetCondition() const { return m_condition; }
  wxTreeCtrl* Tree() const { return m_tree; }
  CClosedConditionPage* ClosedPage() const { return m_closed.get(); }
  CNumericConditionPage* NumericPage() const { return m_numeric.get(); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void OnSelChanged();
  CEtude& m_study;
  CChampCondition m_condition;
  wxTreeCtrl* m_tree = nullptr;
  std::unique_ptr<CUtilArbre> m_images;
  std::unique_ptr<CClosedConditionPage> m_closed;
  std::unique_ptr<CNumericConditionPage> m_numeric;
};

// Panel 172: one condition's text and its Define button.
class CConditionPanel : public platform::ui::CDialog {
 public:
  enum { IDD = 172, IDC_TEXT = 1005, IDC_DEFINE = 1045 };
  CConditionPanel(CSubPopulationDlg& owner, CEtude& study, CChampCondition& condition,
                  wxWindow* parent);
  void Refresh();
  void Define();

 private:
  CSubPopulationDlg& m_owner;
  CEtude& m_study;
  CChampCondition& m_condition;
};

class CSubPopulationDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 171,
    IDC_NAME = 1011,
    IDC_NEW = 1054,
    IDC_DELETE = 1008,
    IDC_DESCRIPTION = 1044,
    IDC_AND1 = 1038,
    IDC_OR1 = 1039,
    IDC_AND2 = 1040,
    IDC_OR2 = 1041,
    IDC_AND3 = 1042,
    IDC_OR3 = 1043,
    IDC_DEFAULT = 1130,
    IDC_COPY_LOOP = 1006
  };
  CSubPopulationDlg(CEtude& study, std::int32_t initialCode, SSubPopulationStore store,
                    wxWindow* parent);
  ~CSubPopulationDlg() override;

  void GetSelection(std::int32_t& code, std::string& name) const {
    code = m_code;
    name = m_name;
  }
  CConditionPanel* Panel(int i) const { return m_panels[static_cast<std::size_t>(i)].get(); }
  // A panel's condition changed.
  void OnConditionChanged() { m_modified = true; }
  bool IsModified() const { return m_modified; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void ClearEntry();
  void LoadSelection(bool read);
  // The save question before leaving the entry; false: stay on it.
  bool AskLeave();
  void OnSelChangeName();
  void OnNew();
  void OnDelete();
  void OnCopyLoop();
  bool Save();
  void TakeOperators();
  void ShowEntry();
  CChampEtude Entry() const;
  void FillCombo();

  CEtude& m_study;
  SSubPopulationStore m_store;
  std::int32_t m_code;
  int m_index = -1;
  std::string m_name, m_description, m_complexText;
  std::array<int, 3> m_radios{};
  int m_default = 0;
  std::array<std::int16_t, 3> m_operators{1, 1, 1};
  std::array<CChampCondition, 4> m_conditions;
  std::array<std::unique_ptr<CConditionPanel>, 4> m_panels;
  std::vector<std::int32_t> m_itemCodes;  // the code of each name item
  bool m_modified = false;
  bool m_filling = false;  // control changes made by the dialog itself
};

}  // namespace zizuzoz
