// The Excel command of the main window's Importer menu: the workbook, the
// missing-value texts (no field separator), the target, then the import.
#include <string>

#include "oldtools/import/Excel.h"
#include "oldtools/import/Progression.h"
#include "oldtools/import/SelectionSeparateur.h"
#include "oldtools/import/detail/Dialogues.h"
#include "oldtools/shell/Importeurs.h"
#include "oldtools/shell/Ouverture.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/forms/CommonDialog.h"

namespace zuzevi {

bool ImporterExcel(platform::ui::forms::CCommonDialog& dialogue) {
  std::string source, cible, erreur;
  SeparateursTexte s;
  bool noms = false;
  if (!detail::ChoisirSource(dialogue, 1383, source)) return false;
  if (!ChoisirSeparateurs(false, s, noms)) return false;
  if (!SelectionnerFichierQES(dialogue, LireTexteRessource(1284), cible)) return false;
  bool ok = false;
  {
    CProgressionImport progression(1122);
    ok = ImporterExcelFichier(source, s, noms, cible, erreur);
  }
  if (!ok && erreur.empty()) {
    MasquerMessageEtat();
    return false;  // stopped by the user
  }
  return detail::TerminerImport(ok, erreur);
}

}  // namespace zuzevi
