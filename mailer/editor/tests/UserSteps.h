// What a user does to a window's controls on the test display: real clicks,
// tab clicks and typing, each followed by the events it makes.
#pragma once

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>

#include "platform/ui/testing/DialogUser.h"

namespace postrel::steps {

// A real click in the middle of a control, then the events it makes.
inline void ClickOn(wxWindow* control) {
  wxUIActionSimulator user;
  const wxRect r = control->GetScreenRect();
  user.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds(10);
}
// A real click on a notebook's tab, found by the notebook's own hit test.
inline void ClickTab(wxNotebook* book, int page) {
  const wxSize size = book->GetSize();
  for (int y = 2; y < std::min(size.y, 60); y += 4)
    for (int x = 2; x < size.x; x += 6)
      if (book->HitTest(wxPoint(x, y)) == page) {
        wxUIActionSimulator user;
        user.MouseMove(book->ClientToScreen(wxPoint(x + 10, y + 4)));
        nuvtest::PumpRounds(5);
        user.MouseClick();
        nuvtest::PumpUntil([&] { return book->GetSelection() == page; }, 3000);
        nuvtest::PumpRounds(10);
        return;
      }
  ADD_FAILURE() << "no tab " << page;
}
// Real keys into a text box: focused, emptied, typed.
inline void TypeInto(wxTextCtrl* box, const std::string& text) {
  box->SetFocus();
  nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == box; }, 2000);
  box->SelectAll();
  wxUIActionSimulator user;
  if (!box->IsEmpty()) user.Char(WXK_DELETE);
  user.Text(text.c_str());
  nuvtest::PumpUntil([&] { return std::string(box->GetValue().utf8_str()) == text; }, 3000);
}

}  // namespace postrel::steps
