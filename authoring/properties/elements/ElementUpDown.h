// The up-down control of an element page's number edit: each arrow steps
// the buddy edit's number by one within the control's range, and the edit's
// change then does what typing that number would.
#pragma once

class wxWindow;

namespace platform::ui {
class CDialog;
}

namespace duvodi {

// Made from a page's CreateCustomControl; `position` is the number shown first.
wxWindow* MakeElementUpDown(platform::ui::CDialog& page, wxWindow* parent, int id, int buddy,
                            int low, int high, int position);

}  // namespace duvodi
