// CVerifyDlg: the findings of a screen verification, one row each; the user
// unticks the repairs not wanted (a click on the row's image, or the space bar
// on the selected rows) and may ask for a finding's whole screen to be
// regenerated. It only writes the findings' flags; the generator applies them.
#pragma once

#include <vector>

#include "authoring/screens/generation/ScreenVerification.h"
#include "platform/ui/Dialog.h"

class CQuestionnaire;
class wxCheckBox;
class wxImageList;
class wxListCtrl;
class wxKeyEvent;
class wxMouseEvent;

namespace duvodi {

class CVerifyDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 161, IDC_LIST = 1068, IDC_REGENERATE = 1226 };

  CVerifyDlg(CVerifyActions& findings, const CQuestionnaire* questionnaire, wxWindow* parent = nullptr);
  ~CVerifyDlg() override;

  // Whether row i will be applied (image 0).
  bool IsTicked(int row) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Toggle(long row);
  void OnSelectionChanged();
  void OnRegenerateClicked();
  void OnListClick(wxMouseEvent& event);
  void OnListKey(wxKeyEvent& event);
  CVerifyAction* FirstSelected() const;

  std::vector<CVerifyAction*> m_findings;
  const CQuestionnaire* m_questionnaire;
  wxImageList* m_images = nullptr;
  wxListCtrl* m_list = nullptr;
};

// The review the generator runs: the dialog on the findings, true on OK.
CVerifyReview MakeVerifyDialogReview(const CQuestionnaire* questionnaire);

}  // namespace duvodi
