// The prompter that asks a person, with wxWidgets dialogs.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Prompter.h"

namespace platform::ui {

class CWxPrompter : public CPrompter {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
  bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
  bool FolderDialog(const FolderDialogRequest& request, std::string& folder) override;
  bool ColourDialog(std::uint32_t& colour) override;
};

// The button texts of a message box in the program's language (the string
// table it reads), whatever the locale: "&Oui", "&Non", "Annuler" in
// French, "&Yes", "&No", "Cancel" in English; the order is yes, no,
// cancel, OK.
std::vector<std::string> MessageBoxButtonLabels();

// The width in pixels a message box is made at least, so that a window
// manager shows its whole title over a short text.
int MessageBoxTitleWidth(const std::string& caption);

// Makes the wxWidgets prompter the default (a windowed program's start).
void UseWxPrompterByDefault();

// "Text (*.txt)|*.txt||" as the programs write filters, made into wx's form.
std::string WxFilter(const std::string& filter);

}  // namespace platform::ui
