// The script debugger "Debugger un script" over a test interview, and the
// run-time error dialog "Erreur d'execution".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "nuvcmn/script/PrecompiledScript.h"
#include "platform/ui/Dialog.h"

class CFiltre;
class CMasqueSaisie;
class CMasqueLanguage;
class CQuestionnaire;
class IScriptHost;

namespace duvodi::scripts {

class CScriptView;

class CMasqueDebugDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDC_VIEW = 100,
    IDC_QUESTION = 1133,
    IDC_FUNCTIONS = 1145,
    IDC_COMPILE = 1144,
    IDC_TOKENS = 1290,
    IDC_STEP = 1094,
    IDC_RUN = 1095,
    IDC_RESTART = 1093,
    IDC_CONTINUE = 1043,
    IDC_INLINE = 1044,
    IDC_OUTPUT = 1103,
    IDC_SCRIPT_GROUP = 1291,
    IDC_RUN_GROUP = 1292,
    IDC_QUESTION_LABEL = 1059
  };
  // An in-line page script at a position of the interview.
  CMasqueDebugDlg(CMasqueSaisie& interview, const std::string& script, int position,
                  wxWindow* parent);
  // A routing's script (kind 0 condition, 1 value if true, 2 value if false),
  // or, without a routing, an empty script on the interview's position.
  CMasqueDebugDlg(CMasqueSaisie& interview, CFiltre* routing, int kind, int position,
                  wxWindow* parent);
  ~CMasqueDebugDlg() override;

  CScriptView* View() const { return m_view; }
  int CurrentToken() const { return m_current; }
  int TokenCount() const { return m_compiled.GetTokenCount(); }
  const std::string& Output() const { return m_output; }

  void OnCompile();
  void OnStep();
  void OnRun();
  void OnRestart();
  void InsertFunction(int command);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnSize(int width, int height) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  bool CompileScript();
  bool NewRun();
  void RefreshRows();
  void RememberValue(int token);
  void ShowRunError(int code);
  void Layout();

  CMasqueSaisie& m_interview;
  CFiltre* m_routing = nullptr;
  int m_kind = 0;
  std::int32_t m_questionCode = -1;
  int m_position = 0;
  std::string m_script;
  CPrecompiledScript m_compiled;
  std::unique_ptr<CPrecompiledScript::CGlobalValues> m_values;
  std::unique_ptr<CMasqueLanguage> m_language;
  std::unique_ptr<IScriptHost> m_host;
  std::string m_compiledText;
  std::map<int, int> m_inLinePositions;
  std::map<int, std::string> m_tokenValues;  // the value each run token left
  int m_current = 0;
  int m_inLine = 0;
  int m_continue = 0;
  std::string m_output;
  CScriptView* m_view = nullptr;
};

class CMasqueRuntimeErrorDlg : public platform::ui::CDialog {
 public:
  enum : int { IDC_VIEW = 100, IDC_MESSAGE = 1296, IDC_REPORT = 1043 };
  // Mode 0: a script error (position 1-based, CR LF counting as two).
  CMasqueRuntimeErrorDlg(bool* report, const std::string& script, int code, int position,
                         int length, const CQuestionnaire* questionnaire, wxWindow* parent);
  // Mode 1 (a shortcut unknown in a script function), 2 (in a caption), 3 and above a ready text.
  CMasqueRuntimeErrorDlg(bool* report, int mode, const std::string& text, wxWindow* parent);

  CScriptView* View() const { return m_view; }
  const std::string& Message() const { return m_message; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  bool* m_report;
  int m_mode;
  std::string m_script;
  int m_code = 0, m_position = 0, m_length = 0;
  const CQuestionnaire* m_questionnaire = nullptr;
  std::string m_message;
  int m_check = 0;
  CScriptView* m_view = nullptr;
};

}  // namespace duvodi::scripts
