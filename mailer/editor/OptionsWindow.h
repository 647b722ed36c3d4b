// frmOptions: the mailer's settings in four tabs (General, Tags library,
// Sign, Set-up). General and Set-up each have their own Apply, which sets the
// program-wide settings the next send reads and writes them to the profile.
#pragma once

#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "mailer/sending/Signatures.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxListCtrl;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;
class wxWebView;

namespace postrel {

class CMdiMenu;
class CParamPop;

class COptionsWindow : public wxFrame {
 public:
  enum Tab { kGeneral = 0, kTags = 1, kSign = 2, kSetup = 3 };
  // The one window, created on first use, shown on `tab`.
  static COptionsWindow* Open(CMdiMenu* main, int tab);
  static COptionsWindow* Current();
  ~COptionsWindow() override;

  void LoadGeneralOptions();
  void LoadSetupOptions();
  void CheckSetupApply();
  void ApplyGeneral();
  void ApplySetup();
  void OpenParameters();
  // Each activation: the signature list again, the integration mode's limits.
  void Activated();

  // Tags library tab
  void LoadTags(int select);
  void NewTag();
  void EditTag();
  void SaveTag();
  void DeleteTag();
  void RestoreDefaultTags();
  void ShowTag(int index);

  // Sign tab
  void LoadSignList();
  void PreviewSign();
  void AddSign();
  void EditSign();
  void RenameSign();
  void DeleteSign();
  void SetDefaultSign();

  CMdiMenu* m_main = nullptr;
  wxNotebook* sstabOptions = nullptr;
  // General
  wxTextCtrl *txtFromName = nullptr, *txtFromMail = nullptr, *txtSendTestTo = nullptr;
  wxStaticText *lblFrom = nullptr, *lblFromMail = nullptr, *lblAdrSendTest = nullptr;
  wxCheckBox *chkIsNotHtml = nullptr, *chkIsSaveHeader = nullptr;
  wxButton* cmdApply[2] = {nullptr, nullptr};
  // Set-up
  wxTextCtrl *txtSmtp = nullptr, *txtPort = nullptr, *txtNGroup = nullptr,
             *txtPlainLoginHost = nullptr, *txtCaFile = nullptr;
  wxChoice *lstIntervalHour = nullptr, *lstIntervalMin = nullptr;
  wxCheckBox *chkUpdateDataBase = nullptr, *chkValidateEmail = nullptr,
             *chkDynamicAttachment = nullptr;
  wxButton *cmdParam = nullptr, *cmdCaFile = nullptr;
  // Tags library
  wxListCtrl* lstTag = nullptr;
  wxTextCtrl *txtTag = nullptr, *txtComment = nullptr;
  wxButton *cmdNewTag = nullptr, *cmdEditTag = nullptr, *cmdSaveTag = nullptr, *cmdDelTag = nullptr,
           *cmdDefaultTag = nullptr;
  bool m_isNewTag = false;
  // Sign
  wxListBox* cmbSignName = nullptr;
  wxWebView* wbViewSign = nullptr;
  wxTextCtrl* txtViewSign = nullptr;  // the preview where no web view exists
  wxButton *cmdAddSign = nullptr, *cmdEditSign = nullptr, *cmdRenSign = nullptr,
           *cmdDelSign = nullptr, *cmdDefaultSign = nullptr;
  SSignMenu m_signs;  // the listed signatures (files that exist and are not empty)
  wxButton* cmdClose = nullptr;
  std::unique_ptr<CParamPop> m_paramPop;

 private:
  explicit COptionsWindow(CMdiMenu* main);
  wxWindow* BuildGeneral(wxWindow* parent);
  wxWindow* BuildTags(wxWindow* parent);
  wxWindow* BuildSign(wxWindow* parent);
  wxWindow* BuildSetup(wxWindow* parent);
  bool m_integrationNoted = false;
  bool m_loading = false;
};

}  // namespace postrel
