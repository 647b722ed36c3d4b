// The delimited text command of the main window's Importer menu: the file,
// the separators, the target, then the import; a line with the wrong number
// of fields is put to the user.
#include <string>

#include "oldtools/import/Progression.h"
#include "oldtools/import/SelectionSeparateur.h"
#include "oldtools/import/Texte.h"
#include "oldtools/import/detail/Dialogues.h"
#include "oldtools/shell/Importeurs.h"
#include "oldtools/shell/Ouverture.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/forms/CommonDialog.h"

namespace zuzevi {

bool ImporterTexte(platform::ui::forms::CCommonDialog& dialogue) {
  std::string source, cible, erreur;
  SeparateursTexte s;
  bool noms = false;
  if (!detail::ChoisirSource(dialogue, 1347, source)) return false;
  if (!ChoisirSeparateurs(true, s, noms)) return false;
  if (!SelectionnerFichierQES(dialogue, LireTexteRessource(1284), cible)) return false;
  auto demander = [](std::int32_t ligne, std::int16_t colonnes, std::int16_t champs) {
    const std::string texte = FormaterTexteRessource(
        1351, {{"|1", static_cast<double>(ligne)}, {"|2", static_cast<double>(colonnes)}, {"|3", static_cast<double>(champs)}});
    return platform::ui::Prompter().MessageBox(texte, platform::ui::AppTitle(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
  };
  bool ok = false;
  {
    CProgressionImport progression(1120);
    ok = ImporterTexteFichier(source, s, noms, cible, demander, erreur);
  }
  if (!ok && erreur.empty()) {
    MasquerMessageEtat();
    return false;  // the user stopped at a line
  }
  return detail::TerminerImport(ok, erreur);
}

}  // namespace zuzevi
