#include "mailer/sending/TopMost.h"

#include <wx/toplevel.h>

namespace postrel {

namespace {
bool SetTopMost(wxWindow* window, bool topMost, std::string* error) {
  auto* top = dynamic_cast<wxTopLevelWindow*>(window);
  if (!top) {
    if (error) *error = window ? "the window is not a top-level window" : "no window";
    return false;
  }
  const wxRect before = top->GetRect();
  long style = top->GetWindowStyleFlag();
  style = topMost ? style | wxSTAY_ON_TOP : style & ~static_cast<long>(wxSTAY_ON_TOP);
  top->SetWindowStyleFlag(style);
  // The window manager may move a window whose state changes; it stays put.
  if (top->GetRect() != before) top->SetSize(before);
  return true;
}
}  // namespace

bool MakeTopMost(wxWindow* window, std::string* error) { return SetTopMost(window, true, error); }
bool MakeNotTopMost(wxWindow* window, std::string* error) { return SetTopMost(window, false, error); }

}  // namespace postrel
