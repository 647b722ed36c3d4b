// The wxWidgets side of the forms run time: the input box as a text entry
// dialog over the active window.
#pragma once

namespace platform::ui::forms {

// Makes InputBox show a wxTextEntryDialog when no handler is installed.
void UseWxInputBox();

}  // namespace platform::ui::forms
