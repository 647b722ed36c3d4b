// CVerificationScriptDlg (161 "Exécution des scripts de vérification"): a
// verification script typed or opened, compiled, saved and run over the
// open survey's interviews, interview after interview, to the next failed
// assert or a token at a time; the failed asserts with their interview,
// line and contexts, the summary by assert, and their export.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Dialog.h"

class wxTextCtrl;
class wxWebView;

namespace nuvratools {

class CToolsData;
class CListCtrlEx;
class CVerificationSession;

class CVerificationScriptDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 161,
    IDC_EDITOR = 101,
    IDC_POSITION = 1005,
    IDC_FIRST = 1006,
    IDC_PREVIOUS = 1011,
    IDC_NEXT = 1012,
    IDC_LAST = 1013,
    IDC_NEW = 1023,
    IDC_OPEN = 1024,
    IDC_SAVE = 1026,
    IDC_SELECTION = 1048,
    IDC_CONSOLE = 1063,
    IDC_COMPLETES = 1057,
    IDC_SPEED = 1058,
    IDC_STOP_ON_FAILURE = 1076,
    IDC_REDUCED = 1077,
    IDC_TOKENS = 1088,
    IDC_FAILURES = 1089,
    IDC_SUMMARY = 1090,
    IDC_COMPILE = 1144,
    IDC_RUN = 1145,
    IDC_RESTART = 1146,
    IDC_STEP = 1147,
    IDC_RESET = 1148,
    IDC_VIEW = 1149,
    IDC_EXPORT = 1150,
    IDC_GENERATE = 1151,
  };
  explicit CVerificationScriptDlg(CToolsData& source, wxWindow* parent = nullptr);
  ~CVerificationScriptDlg() override;

  int m_stopOnFailure = 0;
  int m_completesOnly = 1;
  int m_speedTest = 0;
  int m_reducedData = 0;

  const CVerificationSession& Session() const { return *m_session; }
  // The script as the editor holds it (the page's text area "Code").
  std::string EditorText() const;
  // The page's file; empty until the first page is written.
  const std::string& PagePath() const { return m_pagePath; }
  // The editor page has loaded (always true for the plain editor).
  bool PageReady() const { return !m_page || m_pageLoaded; }
  // The script changed since it was loaded or last compiled.
  bool Modified() const { return m_changed > 0; }
  bool Running() const { return m_running; }
  const std::string& ScriptPath() const { return m_scriptPath; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  void OnOK() override;
  void OnCancel() override;
  void OnSize(int width, int height) override;

 private:
  bool LoadScript(const std::string& text);
  bool CompileNow(bool showSuccess);
  bool EnsureCompiled();
  bool ConfirmSaveIfModified();
  bool SaveScriptAs();
  void OnOpen();
  void OnGenerateChecks();
  void OnRunContinue();
  void OnStep();
  void OnRestart();
  void OnReset();
  void GotoPosition(int position);
  void OnExport();
  void OnCompletesChanged();
  // "Sélection...": the selection condition edited in the script dialog.
  void OnSelection();
  void OnFailureActivated(long row);
  void OnSummaryActivated(long row);
  void SortSummary();
  void SelectInEditor(int from, int to);
  void ShowResults();
  void ShowTokens();
  void SetRunning(bool running);
  void Report(bool ok, const std::string& error);
  bool OnPageNavigation(const std::string& url);
  void LiveCompile();
  void EvaluateConsoleLine();

  CToolsData& m_source;
  std::string m_condition;
  std::unique_ptr<CVerificationSession> m_session;
  CListCtrlEx* m_tokens = nullptr;
  CListCtrlEx* m_failures = nullptr;
  CListCtrlEx* m_summary = nullptr;
  wxTextCtrl* m_console = nullptr;
  wxWebView* m_page = nullptr;  // null without a browser: a plain text editor instead
  bool m_pageLoaded = false;
  std::string m_loadedText;  // what the page shows until it has loaded
  std::string m_pagePath;
  std::string m_scriptPath;
  std::string m_compiledText;
  int m_changed = -1;  // above 0: the editor's text changed since its last compile
  bool m_loading = false;
  bool m_running = false;
  int m_contextColumns = 0;
};

}  // namespace nuvratools
