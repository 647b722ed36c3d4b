// CMasqueGotoDlg: the go-to dialog ("Aller à question" in Duvodi, its texts
// from the program's string table), the position of a running test
// interview to jump to, chosen in the fast-entry form's question list.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class CMasqueSaisie;

namespace duvodi {

class CFastEntryList;

class CMasqueGotoDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 324, IDC_LIST = 1156, IDC_STATUS = 1157 };
  CMasqueGotoDlg(CMasqueSaisie* engine, bool listMode, wxWindow* parent = nullptr);
  bool m_freeJump = false;
  int m_position = -1;
  CFastEntryList* GetList() const { return m_list; }
  // The status line: why the chosen question cannot be reached yet.
  std::string GetStatusText() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  CMasqueSaisie* m_engine;
  bool m_listMode;
  CFastEntryList* m_list = nullptr;
};

}  // namespace duvodi
