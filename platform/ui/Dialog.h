// CDialog: the dialog base every program's dialogs derive from. A dialog is
// built from its template in dialog units, fills its controls and reads them
// back through its data exchange, and runs modally through the prompter, so
// tests drive it on the real path. The object outlives its window, as the
// programs read a dialog's members after DoModal.
#pragma once

#include "platform/ui/DialogUnits.h"
#include "platform/ui/Prompter.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class wxWindow;
class wxEvent;
class wxCommandEvent;
class wxKeyEvent;

namespace platform::ui {

// What a template control is, as a resource script writes it.
enum class CtrlKind {
  Static,       // text
  Edit,         // text box
  Button,       // push button
  CheckBox,
  RadioButton,
  GroupBox,
  ComboBox,     // drop-down with an edit
  DropList,     // drop-down list without edit
  ListBox,
  ListView,     // report-style list
  TreeView,
  Custom,       // made by the dialog's CreateCustomControl
};

// Style bits of a template control.
enum CtrlStyle : unsigned {
  kCtrlDefault = 1u << 0,     // the default push button
  kCtrlGroup = 1u << 1,       // first radio button of a group
  kCtrlDisabled = 1u << 2,
  kCtrlHidden = 1u << 3,
  kCtrlMultiLine = 1u << 4,   // edit
  kCtrlReadOnly = 1u << 5,    // edit
  kCtrlNumber = 1u << 6,      // edit: digits only
  kCtrlPassword = 1u << 7,    // edit
  kCtrlThreeState = 1u << 8,  // check box
  kCtrlNoTabStop = 1u << 9,
  kCtrlRight = 1u << 10,      // static text
  kCtrlCenter = 1u << 11,     // static text
  kCtrlSort = 1u << 12,       // list box, combo box
};

// The ids of the standard buttons; id -1 is a static nobody names.
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDHELP = 9;

struct CDialogControl {
  int id = IDC_STATIC;
  CtrlKind kind = CtrlKind::Static;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  unsigned style = 0;
};

// A dialog resource: size and controls in dialog units, in tab order.
struct CDialogTemplate {
  int id = 0;
  std::string caption;
  int cx = 0, cy = 0;
  bool resizable = false;
  bool child = false;  // a page or a dialog placed inside another window
  std::vector<CDialogControl> controls;
};

class CDialog;

// One pass of data exchange: into the controls, or out of them with
// validation. The first failure speaks through the prompter, puts the focus
// on the control it concerns and makes the rest of the pass do nothing.
class CDataExchange {
 public:
  CDataExchange(CDialog& dialog, bool saveAndValidate) : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

  CDialog& Dialog() const { return m_dialog; }
  bool Saving() const { return m_bSaveAndValidate; }
  bool Failed() const { return m_failed; }
  // The control of `id` (null when there is none), remembered as the one a
  // failure of the next check points to.
  wxWindow* PrepareCtrl(int id);
  void Fail(const std::string& message);
  wxWindow* LastControl() const { return m_lastControl; }

 private:
  CDialog& m_dialog;
  bool m_bSaveAndValidate;
  bool m_failed = false;
  wxWindow* m_lastControl = nullptr;
};

void DDX_Text(CDataExchange& dx, int id, std::string& value);
void DDX_Text(CDataExchange& dx, int id, int& value);
void DDX_Text(CDataExchange& dx, int id, double& value);
// 0 unchecked, 1 checked, 2 the third state.
void DDX_Check(CDataExchange& dx, int id, int& value);
// The index of the checked button in the radio group that starts at `firstId`
// (template order), -1 for none.
void DDX_Radio(CDataExchange& dx, int firstId, int& value);
// Selection index of a combo or list box, -1 for none.
void DDX_CBIndex(CDataExchange& dx, int id, int& value);
void DDX_CBString(CDataExchange& dx, int id, std::string& value);
void DDX_LBIndex(CDataExchange& dx, int id, int& value);
// Binds a member to the control of `id` (null when the kind differs).
template <class T>
void DDX_Control(CDataExchange& dx, int id, T*& control) {
  if (!control) control = dynamic_cast<T*>(dx.PrepareCtrl(id));
}
// Checks of the value just exchanged; the edit's length is also limited.
void DDV_MaxChars(CDataExchange& dx, const std::string& value, int count);
void DDV_MinMaxInt(CDataExchange& dx, int value, int minimum, int maximum);
void DDV_MinMaxDouble(CDataExchange& dx, double value, double minimum, double maximum);

class CDialog : public CModalWindow {
 public:
  explicit CDialog(CDialogTemplate dialogTemplate, wxWindow* parent = nullptr);
  ~CDialog() override;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Creates the window, initialises it and runs it modally through the
  // prompter; the window is destroyed before the result is returned.
  // -1 when the window cannot be created.
  int DoModal();
  // Modeless: creates and shows the window (a child window for a child
  // template), which lives until DestroyWindow or its parent goes.
  bool Create(wxWindow* parent = nullptr);
  // Ends the modal loop with `result`; a modeless dialog is hidden.
  void EndDialog(int result);
  bool DestroyWindow();

  // Exchanges the members with the controls; false (the dialog stays)
  // when a check failed.
  bool UpdateData(bool saveAndValidate = true);

  wxWindow* GetSafeHwnd() const { return m_window; }
  wxWindow* GetParentWindow() const { return m_parent; }
  const CDialogTemplate& GetTemplate() const { return m_template; }
  bool IsModeless() const { return m_modeless; }
  // The control of a template id (1 and 2 are OK and Cancel).
  wxWindow* GetDlgItem(int id) const;
  template <class T>
  T* Item(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
  std::string GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const std::string& text);
  void EnableItem(int id, bool enable);
  // Moves the focus to a control (an edit's text is selected).
  void GotoDlgCtrl(int id);
  void SetWindowText(const std::string& caption);
  std::string GetWindowText() const;
  wxRect MapDialogRect(const CDlgRect& rect) const;
  // The template id of a control, as the programs number it.
  static int TemplateIdOf(int wxId);
  static int WxIdOf(int templateId);

  // The message map: what a control's command (click, check, selection)
  // and text change run. A command of OK or Cancel that nobody maps runs
  // OnOK or OnCancel.
  void MapCommand(int id, std::function<void()> handler);
  void MapChange(int id, std::function<void()> handler);
  // Runs the command of `id` as a click of that control would.
  void SendCommand(int id);

  // CModalWindow
  int TemplateId() const override { return m_template.id; }
  std::string Title() const override;
  int RunModalLoop(const std::function<void()>& shown) override;
  bool IsOpen() const override { return m_inLoop && !m_ended; }
  void End(int result) override { EndDialog(result); }

 protected:
  // After the framework's: the members go into the controls. True gives the
  // focus to the first control that takes it; false keeps the focus given.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(CDataExchange& dx);
  // OK: the members are taken from the controls, the dialog ends with IDOK;
  // a failed check keeps it open.
  virtual void OnOK();
  virtual void OnCancel();
  // The client area's new size in pixels.
  virtual void OnSize(int width, int height);
  // After the window is gone (a self-owning modeless dialog deletes itself).
  virtual void PostNcDestroy() {}
  // The window of a Custom template control.
  virtual wxWindow* CreateCustomControl(const CDialogControl& control, wxWindow* parent);
  // Enter and Escape as the dialog takes them; a page leaves them to its sheet.
  virtual bool TakesDialogKeys() const { return !m_template.child; }
  // Commands of controls that are not the dialog's own children (a sheet's
  // pages) are passed on unless this answers them.
  virtual bool OnForeignCommand(int /*id*/) { return false; }
  // The button Enter presses: the template's default button, else OK.
  virtual int DefaultButtonId() const;
  // A control made by the dialog itself rather than its template.
  void RegisterControl(int id, wxWindow* control) { m_controls[id] = control; }
  // Where the focus goes when the window appears (OnInitDialog returning false).
  void SetInitialFocus(wxWindow* control) { m_initialFocus = control; }

 private:
  bool CreateWindow(wxWindow* parent, bool modal);
  void CreateControls();
  void ApplyInitialFocus();
  void OnWindowCommand(wxCommandEvent& event);
  void OnWindowChange(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnWindowDestroyed();

  CDialogTemplate m_template;
  wxWindow* m_parent;
  wxWindow* m_window = nullptr;
  std::map<int, wxWindow*> m_controls;
  std::map<int, std::function<void()>> m_commands;
  std::map<int, std::function<void()>> m_changes;
  std::string m_caption;
  wxWindow* m_initialFocus = nullptr;
  bool m_modeless = false;
  bool m_inLoop = false;
  bool m_ended = false;
  bool m_destroying = false;
  int m_result = 0;
};

}  // namespace platform::ui
