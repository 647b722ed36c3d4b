// frmFindReplace: a small window kept above the others that finds, and
// replaces, a text in the body of one mail window.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include "mailer/editor/FindReplace.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

namespace postrel {

class CMailWindow;

class CFindReplaceWindow : public wxFrame {
 public:
  // The one window, on `mail`, in find or replace mode; a window already
  // open only takes the mail and the mode and comes forward.
  static CFindReplaceWindow* Open(wxWindow* parent, CMailWindow* mail, bool replace);
  // The word box focused, its text selected.
  void TakeFocus();
  // Find next from the main window: the window is loaded (not shown) when closed.
  static void FindNext(wxWindow* parent, CMailWindow* mail);
  static CFindReplaceWindow* Current();
  ~CFindReplaceWindow() override;

  void SetFindOrReplace();
  void DirectionChanged();
  void Find();
  void Replace();
  void ReplaceEvery();

  wxWeakRef<CMailWindow> m_fMail;
  bool m_isReplace = false;
  SFindState m_state;
  wxTextCtrl *txtWordFind = nullptr, *txtWordReplace = nullptr;
  wxChoice* cmbDirection = nullptr;
  wxCheckBox* chkCompareText = nullptr;
  wxButton *cmdFind = nullptr, *cmdReplace = nullptr, *cmdReplaceAll = nullptr,
           *cmdCancel = nullptr;
  wxStaticText *lblFind = nullptr, *lblReplace = nullptr, *lblDirection = nullptr;

 private:
  CFindReplaceWindow(wxWindow* parent, CMailWindow* mail, bool replace);
  std::wstring Body() const;
};

}  // namespace postrel
