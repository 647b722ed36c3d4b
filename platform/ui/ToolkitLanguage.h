// The toolkit's own texts (wxWidgets' from its catalogue, GTK's dialogs such
// as the file chooser through gettext) in the program's language.
#pragma once

namespace platform::ui {

// In the language of platform::strings::GetLanguage(). gettext takes
// LANGUAGE first, except under the plain C locale: there the messages alone
// move to C.UTF-8, which keeps the C rules and honours it. The caller's
// values are kept, once, for RestoreCallerLanguage.
void UseToolkitLanguage();
// Gives the caller's LANGUAGE and messages locale back (a window that ran
// inside another program, or before programs it starts).
void RestoreCallerLanguage();

}  // namespace platform::ui
