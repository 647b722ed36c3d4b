// The toolkit's own file chooser as a test meets it, through GTK's calls
// looked up in the running program (no GTK headers in the tests).
#pragma once

#include <set>
#include <string>

namespace nuvtest {

// The chooser mapped on the screen, or null.
void* MappedFileChooser();
// The mapped labels and buttons under `widget` (its internal children
// too), their access marks removed, into `texts`.
void ReadShownTexts(void* widget, std::set<std::string>& texts);
// Ends the chooser as one of its buttons would (GTK's response numbers).
void AnswerChooser(void* chooser, int response);
inline constexpr int kChooserCancel = -6;  // GTK_RESPONSE_CANCEL
inline constexpr int kChooserAccept = -3;  // GTK_RESPONSE_ACCEPT, its Open or Save
// The chooser's folder and file name, as typed; its chosen file, or "".
void NameInChooser(void* chooser, const std::string& folder, const std::string& name);
std::string ChosenFile(void* chooser);

}  // namespace nuvtest
