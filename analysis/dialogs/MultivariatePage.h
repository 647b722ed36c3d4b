// CCalMultivariatePage: page 227 of "Create a variable", "By multivariate
// calculus": the classes of a variable made by a typology, renamed in place,
// moved or deleted. Only a stored variable opens it; its data stay as they are.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class wxKeyEvent;
class wxTreeCtrl;

namespace zizuzoz {

class CCalMultivariatePage : public platform::ui::CDialog {
 public:
  enum { IDD = 227, IDC_TREE = 1074, IDC_UP = 1001, IDC_DOWN = 1002, IDC_DELETE = 1008 };
  CCalMultivariatePage();

  // Both texts "a|b|"; lists of different lengths load nothing.
  void LoadDefinition(const std::string& captions, const std::string& codes);
  bool CheckDefinition();
  void GetDefinition(std::string& captions, std::string& codes) const;
  wxTreeCtrl* Tree() const { return m_tree; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Move(bool up);
  void Delete();
  void OnKey(wxKeyEvent& event);
  wxTreeCtrl* m_tree = nullptr;
  bool m_editing = false;
};

}  // namespace zizuzoz
