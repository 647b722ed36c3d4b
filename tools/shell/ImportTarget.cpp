#include "tools/shell/ImportTarget.h"

#include <filesystem>
#include <system_error>

#include "platform/ui/MessageBox.h"
#include "tools/shell/AppServices.h"

namespace nuvratools {

bool ConfirmReplaceSurvey(const std::string& target, const std::string& alreadyAsked) {
  std::error_code ec;
  if (target == alreadyAsked || !std::filesystem::exists(target, ec)) return true;
  return AfxMessageBox("L'enquête '" + target + "' existe déjà. Voulez-vous la remplacer ?",
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::string ImportCancelledText(const std::string& target) {
  return "Importation annulée : '" + target + "' est inchangé";
}

// A program closing has said why it stopped.
void SayImportCancelled(const std::string& target) {
  if (!AppServices().IsClosing()) AfxMessageBox(ImportCancelledText(target), MB_OK);
}

}  // namespace nuvratools
