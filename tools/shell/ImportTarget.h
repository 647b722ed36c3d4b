// What every import into a new survey says about its target: the file is
// built beside it and moved in only when whole, so a cancel or a failure
// leaves it as it was.
#pragma once

#include <string>

namespace nuvratools {

// True when `target` may be written: it does not exist, or the user agrees to
// replace it. `alreadyAsked` is a path the file dialog has confirmed already.
bool ConfirmReplaceSurvey(const std::string& target, const std::string& alreadyAsked = {});
// "Importation annulée : '<target>' est inchangé".
std::string ImportCancelledText(const std::string& target);
void SayImportCancelled(const std::string& target);

}  // namespace nuvratools
