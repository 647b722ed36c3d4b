// frmLinkAppearence: how the mail's links look in each state, seen in a
// preview, written into the mail's head as its link style block by Apply.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <string>

#include "mailer/editor/ColorHexaWindow.h"
#include "mailer/editor/LinkStyle.h"

class wxButton;
class wxChoice;
class wxTextCtrl;
class wxWebView;

namespace postrel {

class CMailWindow;

class CLinkAppearenceWindow : public wxFrame {
 public:
  // The one window, opened on `mail` or brought forward with it.
  static CLinkAppearenceWindow* Open(wxWindow* parent, CMailWindow* mail,
                                     const std::string& bgColor);
  static CLinkAppearenceWindow* Current();
  ~CLinkAppearenceWindow() override;

  void ShowLinkState(int state);
  void StoreLinkState(int state);
  void Apply();
  // The link colour box from the picker; this window gives up staying on
  // top while the picker is shown.
  void ChooseColor();

  wxWeakRef<CMailWindow> m_fMail;
  std::string m_bgColor;
  SLinkStyles m_styles;
  std::string m_pendingColour;
  std::string m_previewSource;

  wxChoice *cmbLinkStatus = nullptr, *cmbDeco = nullptr, *cmbTransform = nullptr;
  wxTextCtrl* txtColour = nullptr;
  wxButton *cmdChooseColor = nullptr, *cmdApply = nullptr, *cmdClose = nullptr;
  wxWebView* wbViewLink = nullptr;
  CHexaColor objHexaColor;

 private:
  CLinkAppearenceWindow(wxWindow* parent, CMailWindow* mail, const std::string& bgColor);
  void WriteLinkPreview();
  bool m_showing = false;
  std::string m_previewPath;
};

}  // namespace postrel
