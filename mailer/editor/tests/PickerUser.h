// The user in front of the colour picker: its pages waited for, a cell
// pointed at or clicked with the real pointer.
#pragma once

#include <wx/uiaction.h>
#include <wx/webview.h>

#include <string>

#include "mailer/editor/ColorHexaWindow.h"
#include "mailer/editor/HexaColor.h"
#include "platform/ui/testing/DialogUser.h"

namespace postrel::steps {

// The user in front of the picker.
class CPickerUser {
 public:
  explicit CPickerUser(platform::ui::CModalWindow& window)
      : m_user(window), m_picker(dynamic_cast<CColorHexaWindow&>(m_user.Dialog())) {}
  CColorHexaWindow& Picker() { return m_picker; }
  nuvtest::CDialogUser& User() { return m_user; }
  std::string Label() { return m_picker.GetDlgItemText(CColorHexaWindow::kStatusFirst); }
  // Waits for the pane's page to be there with all its cells.
  bool Loaded(int pane) {
    wxWebView* view = m_picker.Pane(pane);
    const wxString count = pane == 1 ? "140" : "320";
    return view &&
           nuvtest::PumpUntil(
               [&] {
                 wxString result;
                 return !view->IsBusy() &&
                        view->RunScript("String(document.getElementsByTagName('td').length)",
                                        &result) &&
                        result == count;
               },
               10000);
  }
  // The middle of entry `entry`'s cell on the screen.
  wxPoint Cell(int entry) {
    const int pane = entry <= kFirstPageCount ? 1 : 2;
    wxWebView* view = m_picker.Pane(pane);
    const int index = pane == 1 ? entry - 1 : entry - kFirstPageCount - 1;
    wxString result;
    view->RunScript(
        wxString::Format("(function(){var c=document.getElementsByTagName('td')[%d];"
                         "c.scrollIntoView({block:'nearest',inline:'nearest'});"
                         "var r=c.getBoundingClientRect();return Math.round(r.left+r.width/2)+"
                         "','+Math.round(r.top+r.height/2);})()",
                         index),
        &result);
    long x = 0, y = 0;
    result.BeforeFirst(',').ToLong(&x);
    result.AfterFirst(',').ToLong(&y);
    return view->ClientToScreen(wxPoint(static_cast<int>(x), static_cast<int>(y)));
  }
  void Point(int entry) {
    std::string code, name;
    GetColorEntry(entry, code, name);
    m_mouse.MouseMove(Cell(entry));
    nuvtest::PumpUntil([&] { return Label().find("Name : " + name) != std::string::npos; }, 3000);
  }
  void Pick(int entry) {
    m_mouse.MouseMove(Cell(entry));
    nuvtest::PumpRounds(5);
    m_mouse.MouseClick();
  }

 private:
  nuvtest::CDialogUser m_user;
  CColorHexaWindow& m_picker;
  wxUIActionSimulator m_mouse;
};

}  // namespace postrel::steps
