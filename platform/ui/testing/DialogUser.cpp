#include "platform/ui/testing/DialogUser.h"

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/ctrlsub.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/ui/Dialog.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/ServerWindow.h"

namespace nuvtest {

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    wxYield();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
  }
  return true;
}

void PumpRounds(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    wxYield();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
  }
}

CDialogUser::CDialogUser(platform::ui::CModalWindow& window)
    : m_dialog(dynamic_cast<platform::ui::CDialog&>(window)) {}

// How long a dialog may take to show and take the focus on a loaded
// machine; the waits end as soon as it has.
constexpr int kDialogPatienceMs = 30000;

bool CDialogUser::Ready() {
  wxWindow* window = m_dialog.GetSafeHwnd();
  if (!window || !PumpUntil([&] { return window->IsShownOnScreen(); }, kDialogPatienceMs)) return false;
  // A dialog without a control that takes the focus is ready once shown.
  bool focusable = false;
  for (wxWindow* child : window->GetChildren()) focusable = focusable || child->CanAcceptFocus();
  // Under a window manager the dialog is mapped when the manager has framed
  // it, and keys go to the window it focused: a dialog that did not get the
  // focus is clicked forward, as a user does.
  if (WindowManagerRuns() && !BringUp(*window, wxPoint(2, 2), focusable)) return false;
  // A corner of the client area, where no template control lies.
  wxUIActionSimulator user;
  user.MouseMove(window->ClientToScreen(wxPoint(2, 2)));
  PumpRounds(5);
  return !focusable || PumpUntil([&] { return Focus() != nullptr; }, kDialogPatienceMs);
}

// Each step makes a simulator of its own: making one runs the toolkit's loop
// and waits 50 ms, and these steps wait for nothing else before their keys
// (with one simulator shared, the coding dialog's keys went astray on 2 busy
// cores).
void CDialogUser::Key(int keyCode, int modifiers) {
  wxUIActionSimulator user;
  user.Char(keyCode, modifiers);
  PumpRounds();
}

void CDialogUser::Type(const std::string& text) {
  wxUIActionSimulator user;
  user.Text(text.c_str());
  PumpRounds();
}

bool CDialogUser::TypeAhead(const std::string& keys) { return TypeAheadOnServer(keys); }

bool CDialogUser::Click(int id) {
  wxWindow* control = m_dialog.GetDlgItem(id);
  return control && Click(*control);
}

bool CDialogUser::Click(wxWindow& control) {
  wxUIActionSimulator user;
  const wxSize size = control.GetSize();
  user.MouseMove(control.ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
  PumpRounds(5);
  user.MouseClick();
  PumpRounds();
  return true;
}

wxWindow* CDialogUser::Focus() const {
  wxWindow* window = m_dialog.GetSafeHwnd();
  wxWindow* focus = wxWindow::FindFocus();
  return window && focus && window->IsDescendant(focus) ? focus : nullptr;
}

int CDialogUser::FocusId() const {
  wxWindow* focus = Focus();
  // Parts of a compound control report the control itself.
  while (focus && focus->GetParent() && focus->GetParent() != m_dialog.GetSafeHwnd() &&
         focus->GetId() < 0)
    focus = focus->GetParent();
  return focus ? platform::ui::CDialog::TemplateIdOf(focus->GetId()) : 0;
}

namespace {

// Opens the list with a click on its arrow and presses Home, Down to the
// entry and Enter; false when the list did not open.
bool PressToEntry(wxControlWithItems& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.GetCount())) return false;
  auto grab = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gtk_grab_get_current"));
  if (!grab) return false;
  // The arrow is on the right, whether or not the list has a text field.
  const wxRect r = list.GetScreenRect();
  wxUIActionSimulator user;
  user.MouseMove(r.GetRight() - 10, r.y + r.height / 2);
  PumpRounds(5);
  user.MouseClick();
  if (!PumpUntil([&] { return grab() != nullptr; }, kDialogPatienceMs)) return false;
  PumpRounds(10);
  user.Char(WXK_HOME);
  PumpRounds(10);
  for (int i = 0; i < index; ++i) {
    user.Char(WXK_DOWN);
    PumpRounds(5);
  }
  user.Char(WXK_RETURN);
  return true;
}

}  // namespace

bool ChooseFromList(wxControlWithItems& list, int index) {
  if (!PressToEntry(list, index)) return false;
  const bool taken = PumpUntil([&] { return list.GetSelection() == index; }, kDialogPatienceMs);
  PumpRounds();
  return taken;
}

bool ChooseFromListRefusable(wxControlWithItems& list, int index) {
  // The list's own handler runs before the program's, which may put the
  // list back at once: what the program was told is read there.
  int told = wxNOT_FOUND;
  auto note = [&told](wxCommandEvent& event) {
    told = event.GetInt();
    event.Skip();
  };
  list.Bind(wxEVT_COMBOBOX, note);
  list.Bind(wxEVT_CHOICE, note);
  const bool taken = PressToEntry(list, index) &&
                     PumpUntil([&] { return told != wxNOT_FOUND; }, kDialogPatienceMs);
  list.Unbind(wxEVT_COMBOBOX, note);
  list.Unbind(wxEVT_CHOICE, note);
  PumpRounds();
  return taken && told == index;
}

bool ClickListRow(wxListBox& list, int row, int clicks) {
  // A list just filled or shown answers no hit test until the toolkit has
  // laid its rows out: the row is looked for until it is placed.
  int top = -1;
  const auto placed = [&] {
    const wxSize size = list.GetClientSize();
    for (int y = 1; y < size.y; ++y)
      if (list.HitTest(wxPoint(size.x / 2, y)) == row) {
        top = y;
        return true;
      }
    return false;
  };
  if (!PumpUntil([&] { return list.IsShownOnScreen() && placed(); }, kDialogPatienceMs)) {
    std::fprintf(stderr, "no shown row %d in the list\n", row);
    return false;
  }
  // A few pixels into the row, clear of its top edge.
  const int into = std::min(top + 3, list.GetClientSize().y - 1);
  if (!ClickAt(list, wxPoint(list.GetClientSize().x / 2, into), clicks)) return false;
  return clicks > 1 || PumpUntil([&] { return list.IsSelected(row); }, kDialogPatienceMs);
}

bool CDialogUser::WaitClosed() { return PumpUntil([&] { return !m_dialog.IsOpen(); }); }

}  // namespace nuvtest
