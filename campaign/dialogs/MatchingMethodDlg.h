// CMatchingMethodDlg (dialog 148): the ordered check list of a volume's
// question or response matching methods. The user ticks the methods to use
// and drags them into the order in which they are tried.
#pragma once

#include "campaign/dialogs/MatchingMethods.h"
#include "platform/ui/Dialog.h"

namespace platform::ui {
class CCheckListCtrl;
}

namespace tide {

class CMatchingMethodDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 148, IDC_TITLE = 1010, IDC_METHODS = 1192 };

  explicit CMatchingMethodDlg(wxWindow* parent);
  void SetMethods(MatchingKind kind, const nuvra_wave::IdArray& methods);
  // The list given, and after OK the ticked codes in their order.
  const nuvra_wave::IdArray& GetMethods() const { return m_methods; }
  platform::ui::CCheckListCtrl* List() const { return m_list; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void UpdateOk();

  MatchingKind m_kind = MatchingKind::Questions;
  nuvra_wave::IdArray m_methods;
  platform::ui::CCheckListCtrl* m_list = nullptr;
};

}  // namespace tide
