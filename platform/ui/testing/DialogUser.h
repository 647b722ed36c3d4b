// A user in front of a modal dialog, for the drivers tests give the scripted
// prompter: real keys and clicks on the test display (wxUIActionSimulator),
// each followed by a bounded wait for the program to take them.
#pragma once

#include <functional>
#include <string>

class wxControlWithItems;
class wxListBox;
class wxWindow;

namespace platform::ui {
class CDialog;
class CModalWindow;
}  // namespace platform::ui

namespace nuvtest {

// Serves events until `done` holds; false when `ms` went by first.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000);
// A few rounds of the event loop, for input whose effect has no sign to wait on.
void PumpRounds(int rounds = 10);
// Opens a drop-down list (a choice or a combo) with a click on its arrow
// and takes the entry at `index` with the keys: Home, Down, Enter. False
// when the list did not open or the entry is not taken (the toolkit says
// nothing when the entry shown is taken again).
bool ChooseFromList(wxControlWithItems& list, int index);
// The same for a choice the program may refuse and undo (a question answered
// Cancel): true once the program was told of the entry at `index`, whatever
// the list shows afterwards.
bool ChooseFromListRefusable(wxControlWithItems& list, int index);

// A click (`clicks` 2: a double click) on the row `row` of a list box, where
// the list's own hit test finds it among the rows shown; true once the list
// shows it selected (after a double click, once the clicks were handled: the
// program may have taken the row away).
bool ClickListRow(wxListBox& list, int row, int clicks = 1);

class CDialogUser {
 public:
  // `window` is what the prompter hands the driver: a CDialog.
  explicit CDialogUser(platform::ui::CModalWindow& window);

  platform::ui::CDialog& Dialog() const { return m_dialog; }
  // Waits until the dialog is on screen with the pointer over it (the test
  // display gives keys to the window under the pointer) and the focus in it.
  bool Ready();
  // Presses a key (wx key code, wxMOD_* modifiers) or types text, as the
  // keyboard does: to the focused control.
  void Key(int keyCode, int modifiers = 0);
  void Type(const std::string& text);
  // Types `keys` ('\r' is Return; lower case, digits, space) all at once,
  // before the program takes the first: a typist ahead of a busy program.
  // The caller waits for what the keys do.
  bool TypeAhead(const std::string& keys);
  // Clicks the middle of the control of a template id.
  bool Click(int id);
  bool Click(wxWindow& control);
  // The focused window, and its template id (0 when the focus is elsewhere).
  wxWindow* Focus() const;
  int FocusId() const;
  // Waits for the dialog to end.
  bool WaitClosed();

 private:
  platform::ui::CDialog& m_dialog;
};

}  // namespace nuvtest
