// The forms run time's common file dialog: properties kept between uses,
// shown as an open or a save dialog through the prompter. A cancelled
// dialog reports a failure and leaves FileName as it was.
#pragma once

#include <string>

namespace platform::ui::forms {

// Flags: the only one the programs use.
inline constexpr int cdlOFNOverwritePrompt = 2;

class CCommonDialog {
 public:
  std::string FileName;     // chosen (and proposed) full path
  std::string DialogTitle;
  std::string Filter;       // "description|pattern|description|pattern"
  std::string DefaultExt;   // added to a name given without extension
  int Flags = 0;

  // The chosen file's name without its folders.
  std::string FileTitle() const;

  bool ShowOpen();
  // With cdlOFNOverwritePrompt, choosing a file that exists asks first; a
  // "no" shows the dialog again.
  bool ShowSave();

 private:
  bool Show(bool open);
};

// The text of the replace question for a path.
std::string OverwriteQuestion(const std::string& path);

}  // namespace platform::ui::forms
