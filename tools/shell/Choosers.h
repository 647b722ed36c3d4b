// The program's file and folder choosers: the prompter's dialogs with the
// title the user reads in the chooser's bar, "Ouvrir" or "Enregistrer sous"
// (or "Choisir un dossier") when the caller gives none.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Prompter.h"

namespace nuvratools {

bool ChooseFiles(platform::ui::FileDialogRequest request, std::vector<std::string>& paths);
bool ChooseFolder(platform::ui::FolderDialogRequest request, std::string& folder);

}  // namespace nuvratools
