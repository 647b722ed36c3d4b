/*
 * Looks a text up by id through LoadString and, when that fails, falls back to a built-in French
 * one for the ids listed in the switch.
 */
#include "authoring/library/ui/LibraryTexts.h"

#include "platform/strings/StringTable.h"

namespace duvodi {

std::string LibraryText(unsigned id) {
  std::string text;
  if (platform::strings::LoadString(id, text)) return text;
  switch (id) {
    case kTextCopyFailed:
      return "Erreur lors de la copie vers le Bloc-Note";
    case kTextNeedCategoryName:
      return "Vous devez entrer un nom de catégorie";
    case kTextNewCategory:
      return "Créer une nouvelle catégorie";
    case kTextConfirmDeleteCategory:
      return "Etes vous sur de vouloir supprimer cette catégorie?";
    case kTextNameTaken:
      return "Ce nom est déjà utilisé";
    case kTextLocal:
      return "Locale";
    case kTextGlobal:
      return "Globale";
    default:
      // An id with no fallback text gives an empty string, not an error.
      return {};
  }
}

}  // namespace duvodi
