// The script dialogs: CScriptDlg (modal, for scripts outside the routings),
// and the two routing dialogs CScriptModelessDlg and CScriptMirrorDlg, which
// write the script back into the routing themselves.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"

class CFiltre;
class CQuestion;
class CQuestionnaire;
class wxMenu;

namespace duvodi::scripts {

class CScriptView;

// Menu 203's first popup: the functions by alphabetical range and by type.
void BuildFunctionsMenu(wxMenu& menu);

// Shared by the script dialogs: the view (id 100), the question combo and
// its response list, "Fonctions" and "Compiler".
class CScriptDialogBase : public platform::ui::CDialog {
 public:
  enum : int {
    IDC_VIEW = 100,
    IDC_FUNCTIONS = 1145,
    IDC_COMPILE = 1144,
    IDC_QUESTION_LABEL = 1059,
    IDC_RESPONSES = 1142,
    IDC_QUESTION = 1133,
    IDC_DEBUG = 1043
  };
  CScriptDialogBase(platform::ui::CDialogTemplate dialogTemplate, CQuestionnaire* questionnaire,
                    std::string script, std::int32_t contextCode, bool readWrite,
                    bool numberRequired, bool setsAllowed, wxWindow* parent);

  CScriptView* View() const { return m_view; }
  // The check of "Compiler" (showSuccess) and OK: true when the script may be stored.
  bool Check(bool showSuccess);
  // The insert text of a question shortcut, by the script setting.
  static std::string InsertTextFor(const std::string& shortcut);
  // A question let go at a screen point (the tree's hand-over): true when taken.
  virtual bool DropQuestion(const CQuestion& question, const wxPoint& screen);
  // Inserts the text of a functions-menu command.
  void InsertFunction(int command);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  void FillResponses();
  void InsertQuestion();
  void ShowFunctions();
  // The stored form of the view's text (mode 1); false when it does not translate.
  bool StoredForm(std::string& text);
  virtual bool HasQuestionCombo() const { return true; }

  CQuestionnaire* m_questionnaire;
  std::string m_script;
  std::int32_t m_contextCode;
  bool m_readWrite;
  bool m_numberRequired;
  bool m_setsAllowed;
  CScriptView* m_view = nullptr;
  std::string m_questionText;
};

class CScriptDlg : public CScriptDialogBase {
 public:
  CScriptDlg(const std::string& script, CQuestionnaire* questionnaire, bool numberRequired,
             bool setsAllowed, wxWindow* parent);
  // After IDOK: the accepted script in stored form.
  const std::string& GetScript() const { return m_script; }

 protected:
  void OnOK() override;
  void OnSize(int width, int height) override;
};

// Where a routing dialog writes: the routing, and what to do once its
// script changed (an undo step with the copy taken before, the list shown again).
struct SRoutingScriptTarget {
  CQuestionnaire* questionnaire = nullptr;
  int routing = -1;
  int kind = 0;  // 0 condition, 1 value if true, 2 value if false, 3 value if true read-write
  std::function<void(int routing, std::unique_ptr<CFiltre> before)> changed;
};

// The open routing script dialog of the program (the last one opened of
// those still open), or null.
platform::ui::CDialog* OpenScriptEditor();
// Closes every routing script dialog without storing, before the working
// copy they edit goes (leaving routing mode).
void CloseRoutingScriptEditors();

class CRoutingScriptDialog : public CScriptDialogBase {
 public:
  CRoutingScriptDialog(platform::ui::CDialogTemplate dialogTemplate, SRoutingScriptTarget target,
                       wxWindow* parent);
  ~CRoutingScriptDialog() override;
  // Creates and shows the window; the object then deletes itself with it.
  bool Open(wxWindow* parent);
  const SRoutingScriptTarget& Target() const { return m_target; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

  SRoutingScriptTarget m_target;
  int m_debug = 0;

 private:
  void Forget();
};

class CScriptModelessDlg : public CRoutingScriptDialog {
 public:
  CScriptModelessDlg(SRoutingScriptTarget target, wxWindow* parent);

 protected:
  void OnSize(int width, int height) override;
};

// The routing dialog without the question combo: the editor, "Debug au
// vol", "Compiler", OK and "Annuler". It opens where the last one was closed with OK.
class CScriptMirrorDlg : public CRoutingScriptDialog {
 public:
  CScriptMirrorDlg(SRoutingScriptTarget target, wxWindow* parent);
  static wxRect& RememberedPosition();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(int width, int height) override;
  bool HasQuestionCombo() const override { return false; }
};

// Opens the routing dialog the setting chooses (0 modeless, 1 and 2 mirror);
// null for another setting.
CRoutingScriptDialog* OpenRoutingScriptDialog(int setting, SRoutingScriptTarget target,
                                              wxWindow* parent);

}  // namespace duvodi::scripts
