// CSelectQuestionDlg: dialog 166, "Selection of a question": one question
// (or none, or several) picked in the study's question tree; questions the
// caller's mode cannot use show the greyed image 8 and are refused on OK, as
// are questions of another level than the current one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace platform::ui {
class CMultiTree;
}

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CUtilArbre;

class CSelectQuestionDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 166, IDC_TREE = 1036 };
  static constexpr int kGreyImage = 8, kNoneImage = 9;

  CSelectQuestionDlg(CEtude& study, int mode, CQuestionAna* preselected, wxWindow* parent);
  ~CSelectQuestionDlg() override;

  // Set before DoModal.
  bool m_allowNone = false;
  bool m_multiSelect = false;
  std::string m_title;

  CQuestionAna* GetQuestion() const { return m_result; }
  // The selected questions in tree order (multi-select).
  const std::vector<CQuestionAna*>& GetQuestions() const { return m_selection; }
  platform::ui::CMultiTree* Tree() const { return m_tree; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  // The question of an item; -1 data is "None".
  int DataOf(const void* item) const;
  bool Refuse(unsigned message);

  CEtude& m_study;
  int m_mode;
  CQuestionAna* m_preselected;
  CQuestionAna* m_result = nullptr;
  std::vector<CQuestionAna*> m_selection;
  platform::ui::CMultiTree* m_tree = nullptr;
  std::unique_ptr<CUtilArbre> m_images;
};

}  // namespace zizuzoz
