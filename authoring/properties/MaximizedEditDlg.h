// CMaximizedEditDlg: the text of a small field edited in a wide window next
// to it. Closing (OK, Escape, its button, Ctrl+Q) copies a changed text back
// into the field and tells the owner with the field's change notification.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class wxTextCtrl;

namespace duvodi {

class CMaximizedEditDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 335, IDC_MULTI = 1103, IDC_SINGLE = 1104, IDC_CLOSE = 1308 };

  // `notify` gets the change (wxEVT_TEXT with `targetId`); the target's
  // parent when null. Modeless: the window opens at once and the object
  // deletes itself when it closes.
  CMaximizedEditDlg(wxTextCtrl* target, bool multiLine, wxWindow* notify, bool modeless, int targetId = 1);

  // The window's place for a target at `target` on a screen of `screen` size.
  static wxRect PlaceFor(const wxRect& target, const wxRect& screen);
  bool IsModified() const { return m_modified; }
  wxRect GetPlace() const { return m_place; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }
  void OnSize(int width, int height) override;
  void PostNcDestroy() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  wxTextCtrl* Editor() const;

  wxTextCtrl* m_target;
  wxWindow* m_notify;
  int m_targetId;
  bool m_multiLine;
  bool m_modelessSelf;
  bool m_modified = false;
  bool m_ending = false;
  wxRect m_place;
};

}  // namespace duvodi
