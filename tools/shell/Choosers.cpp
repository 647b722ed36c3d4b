#include "tools/shell/Choosers.h"

namespace nuvratools {

bool ChooseFiles(platform::ui::FileDialogRequest request, std::vector<std::string>& paths) {
  if (request.title.empty()) request.title = request.open ? "Ouvrir" : "Enregistrer sous";
  return platform::ui::Prompter().FileDialog(request, paths);
}

bool ChooseFolder(platform::ui::FolderDialogRequest request, std::string& folder) {
  if (request.title.empty()) request.title = "Choisir un dossier";
  return platform::ui::Prompter().FolderDialog(request, folder);
}

}  // namespace nuvratools
