// The Access command of the main window's Importer menu: the source, the
// picker, the target, then the import.
#include <string>

#include "oldtools/import/Access.h"
#include "oldtools/import/SelectionTable.h"
#include "oldtools/import/detail/Dialogues.h"
#include "oldtools/shell/Importeurs.h"
#include "oldtools/shell/Ouverture.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/forms/CommonDialog.h"

namespace zuzevi {

// A cancelled dialog ends the command without a message, and the import starts only once all
// choices are made. The opening check comes before the picker, which needs a base it can list.
bool ImporterAccess(platform::ui::forms::CCommonDialog& dialogue) {
  std::string source, nom, cible, erreur;
  bool estRequete = false;
  if (!detail::ChoisirSource(dialogue, 1327, source)) return false;
  if (!VerifierOuvertureBase(source, &erreur)) {
    platform::ui::Prompter().MessageBox(erreur, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!ChoisirTableAccess(source, nom, estRequete)) return false;
  if (!SelectionnerFichierQES(dialogue, LireTexteRessource(1284), cible)) return false;
  // erreur is passed by reference, so TerminerImport sees the text that the import has just put
  // there.
  return detail::TerminerImport(ImporterAccessFichiers(source, nom, estRequete, cible, erreur), erreur);
}

}  // namespace zuzevi
