// CSelectLevelDlg: dialog 258, "Select level": one level of the study (the
// interviews or a loop) picked in a tree of the levels by depth, each with
// the picture of its kind of loop. With a child level, only a proper
// ancestor of that level is accepted.
#pragma once

#include <memory>

#include "platform/ui/Dialog.h"

class wxImageList;
class wxTreeCtrl;

namespace zizuzoz {

class CEtude;

class CSelectLevelDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 258, IDC_TREE = 1037 };

  // Any level may be chosen.
  CSelectLevelDlg(CEtude& study, int selectedLevel, wxWindow* parent);
  // Only a proper ancestor of `childLevel` may be chosen.
  CSelectLevelDlg(CEtude& study, int selectedLevel, int childLevel, wxWindow* parent);
  ~CSelectLevelDlg() override;

  // The level shown selected at the start; after OK the chosen one.
  int m_selectedLevel;

  wxTreeCtrl* Tree() const { return m_tree; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  CEtude& m_study;
  int m_childLevel;
  wxTreeCtrl* m_tree = nullptr;
  std::unique_ptr<wxImageList> m_images;
};

}  // namespace zizuzoz
