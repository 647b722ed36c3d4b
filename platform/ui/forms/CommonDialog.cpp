#include "platform/ui/forms/CommonDialog.h"

#include <vector>

#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace platform::ui::forms {

namespace {

std::string NameOf(const std::string& path) {
  const auto p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

std::string OverwriteQuestion(const std::string& path) {
  if (platform::strings::GetLanguage() == platform::strings::kLangEnglish)
    return path + " already exists.\nDo you want to replace it?";
  return path + " existe déjà.\nVoulez-vous le remplacer ?";
}

std::string CCommonDialog::FileTitle() const { return NameOf(FileName); }

bool CCommonDialog::ShowOpen() { return Show(true); }
bool CCommonDialog::ShowSave() { return Show(false); }

bool CCommonDialog::Show(bool open) {
  FileDialogRequest request;
  request.open = open;
  request.title = DialogTitle;
  request.fileName = FileName;
  request.filter = Filter;
  request.defaultExtension = DefaultExt;
  // The question is asked here, after the extension is added, so it names
  // the file that would be replaced.
  request.overwritePrompt = false;
  // Each "no" to the replace question shows the dialog again; a cancel ends.
  while (true) {
    std::vector<std::string> paths;
    if (!Prompter().FileDialog(request, paths) || paths.empty() || paths.front().empty()) return false;
    std::string chosen = paths.front();
    if (!DefaultExt.empty() && NameOf(chosen).find('.') == std::string::npos) chosen += "." + DefaultExt;
    if (!open && (Flags & cdlOFNOverwritePrompt) && platform::files::PathExists(chosen) &&
        Prompter().MessageBox(OverwriteQuestion(chosen), request.title, MB_YESNO | MB_ICONWARNING) != IDYES) {
      request.fileName = chosen;
      continue;
    }
    FileName = chosen;
    return true;
  }
}

}  // namespace platform::ui::forms
