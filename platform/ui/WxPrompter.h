// The prompter that asks a person, with wxWidgets dialogs.
#pragma once

#include "platform/ui/Prompter.h"

namespace platform::ui {

class CWxPrompter : public CPrompter {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
  bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
  bool FolderDialog(const FolderDialogRequest& request, std::string& folder) override;
  bool ColourDialog(std::uint32_t& colour) override;
};

// Makes the wxWidgets prompter the default (a windowed program's start).
void UseWxPrompterByDefault();

// "Text (*.txt)|*.txt||" as the programs write filters, made into wx's form.
std::string WxFilter(const std::string& filter);

}  // namespace platform::ui
