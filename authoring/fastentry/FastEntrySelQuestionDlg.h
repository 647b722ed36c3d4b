// CFastEntrySelQuestionDlg: the questions the fast-entry form shows and stops
// at (its stop list): every question on the left, the chosen ones on the
// right in questionnaire order; OK needs at least one.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"

class CQuestionnaire;
class wxTreeCtrl;

namespace duvodi {

class CUtilArbre;

class CFastEntrySelQuestionDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 159, IDC_ALL = 1031, IDC_CHOSEN = 1033, IDC_ADD = 1034, IDC_REMOVE = 1035 };
  CFastEntrySelQuestionDlg(std::vector<int> stopList, const CQuestionnaire& questionnaire, wxWindow* parent = nullptr);
  ~CFastEntrySelQuestionDlg() override;
  std::vector<int> m_stopList;
  void Add();
  void Remove();
  wxTreeCtrl* AllTree() const { return m_all; }
  wxTreeCtrl* ChosenTree() const { return m_chosen; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Insert(int question);
  const CQuestionnaire& m_questionnaire;
  wxTreeCtrl* m_all = nullptr;
  wxTreeCtrl* m_chosen = nullptr;
  std::unique_ptr<CUtilArbre> m_allIcons, m_chosenIcons;
};

}  // namespace duvodi
