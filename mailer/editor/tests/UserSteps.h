// What a user does to a window's controls on the test display: real clicks,
// tab clicks and typing, each followed by the events it makes.
#pragma once

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "mailer/editor/TipWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"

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
// A real click on the row of a list box that shows `text`, found by the
// list's own hit test; false when no shown row holds it.
inline bool ClickRow(wxListBox* list, const std::string& text) {
  const int row = list->FindString(wxString::FromUTF8(text));
  const wxSize size = list->GetClientSize();
  for (int y = 1; row != wxNOT_FOUND && y < size.y; ++y)
    if (list->HitTest(wxPoint(size.x / 2, y)) == row) {
      wxUIActionSimulator user;
      user.MouseMove(list->ClientToScreen(wxPoint(size.x / 2, y + 3)));
      nuvtest::PumpRounds(5);
      user.MouseClick();
      return nuvtest::PumpUntil([&] { return list->GetSelection() == row; }, 3000);
    }
  ADD_FAILURE() << "no shown row \"" << text << "\"";
  return false;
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
  // Keys go to the window holding the focus (under a window manager, the
  // one the user clicked forward).
  EXPECT_TRUE(nuvtest::BringUp(*box, true)) << box->GetName();
  box->SetFocus();
  nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == box; }, 2000);
  box->SelectAll();
  wxUIActionSimulator user;
  if (!box->IsEmpty()) user.Char(WXK_DELETE);
  user.Text(text.c_str());
  nuvtest::PumpUntil([&] { return std::string(box->GetValue().utf8_str()) == text; }, 3000);
}

// A real click on a button (or any control) of a window that may lie under
// another (without a window manager every window opens at the same corner;
// under one, another may be stacked over it): the window is brought up
// first, as a user clicks it forward.
inline void ClickRaised(wxWindow* control) {
  nuvtest::PumpUntil([&] { return control->IsShownOnScreen(); }, 3000);
  EXPECT_TRUE(nuvtest::BringUp(*control)) << control->GetName();
  nuvtest::PumpRounds(5);
  ClickOn(control);
}
// The list of a choice opened with a click, the entry at `index` reached
// with the keys from the first and taken with Enter (the toolkit says
// nothing when the entry shown is taken again).
inline void ChooseInChoice(wxChoice* list, int index) {
  auto grab = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gtk_grab_get_current"));
  ASSERT_NE(grab, nullptr);
  nuvtest::PumpUntil([&] { return list->IsShownOnScreen(); }, 3000);
  ASSERT_TRUE(nuvtest::BringUp(*list)) << list->GetName();
  nuvtest::PumpRounds(5);
  ClickOn(list);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return grab() != nullptr; }, 3000)) << "the list did not open";
  wxUIActionSimulator keys;
  keys.Char(WXK_HOME);
  nuvtest::PumpRounds(10);
  for (int i = 0; i < index; ++i) {
    keys.Char(WXK_DOWN);
    nuvtest::PumpRounds(10);
  }
  keys.Char(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetSelection() == index; }, 3000)) << list->GetSelection();
  nuvtest::PumpRounds(10);
}
// The tip of the day, when it came, closed with its OK button.
inline void CloseTip() {
  CTipWindow* tip = CTipWindow::Current();
  if (!tip) return;
  ClickRaised(tip->GetDlgItem(IDOK));
  EXPECT_TRUE(nuvtest::PumpUntil([] { return CTipWindow::Current() == nullptr; }, 3000));
}

// The tip of the day found in the way of a click (a window manager keeps it
// above the main window), closed as the user closes it; for
// nuvtest::CAnswerInTheWay.
inline bool CloseTipInTheWay(wxWindow& inTheWay) {
  CTipWindow* tip = CTipWindow::Current();
  if (!tip || tip->GetSafeHwnd() != &inTheWay) return false;
  CloseTip();
  return CTipWindow::Current() == nullptr;
}

// Every shown control of a window, frames and panels looked into, lies
// inside the window's client area and covers no other (a frame's own tool
// bar and status bar lie outside its client area by design).
inline void ExpectOwnBoxes(wxWindow& window, const std::string& when) {
  const wxRect client(window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize());
  std::vector<wxWindow*> leaves;
  auto* frame = dynamic_cast<wxFrame*>(&window);
  std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
      if (!child->IsShown() || child->IsTopLevel()) continue;
      if (frame && (child == frame->GetToolBar() || child == frame->GetStatusBar())) continue;
      if (dynamic_cast<wxStaticBox*>(child) || dynamic_cast<wxPanel*>(child)) {
        walk(child);
        continue;
      }
      leaves.push_back(child);
    }
  };
  walk(&window);
  for (size_t i = 0; i < leaves.size(); ++i) {
    const wxRect a = leaves[i]->GetScreenRect();
    EXPECT_TRUE(client.Contains(a)) << when << ": " << leaves[i]->GetName() << " at " << a.x << "," << a.y << " "
                                    << a.width << "x" << a.height << " outside " << client.x << "," << client.y << " "
                                    << client.width << "x" << client.height;
    for (size_t j = i + 1; j < leaves.size(); ++j)
      EXPECT_FALSE(a.Intersects(leaves[j]->GetScreenRect()))
          << when << ": " << leaves[i]->GetName() << " over " << leaves[j]->GetName();
  }
}
// The same at the window's own size and, when the user can resize it, at
// the smallest they can give it (the toolkit keeps it at its minimum), then
// its own size again.
inline void ExpectOwnBoxesAtEachSize(wxWindow& window, const std::string& name) {
  nuvtest::PumpUntil([&] { return window.IsShownOnScreen(); }, 3000);
  const wxSize own = window.GetSize();
  std::vector<wxSize> sizes{own};
  if (window.HasFlag(wxRESIZE_BORDER)) sizes.insert(sizes.end(), {window.GetMinSize(), wxSize(100, 80)});
  for (const wxSize size : sizes) {
    window.SetSize(size);
    nuvtest::PumpRounds(10);
    ExpectOwnBoxes(window, name + " at " + std::to_string(window.GetSize().x) + "x" +
                               std::to_string(window.GetSize().y));
  }
  window.SetSize(own);
  nuvtest::PumpRounds(5);
}

}  // namespace postrel::steps
