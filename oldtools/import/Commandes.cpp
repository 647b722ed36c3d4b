// The two import commands of the main window: the dialogs, then the import;
// a failure is shown (file and step) and the program goes on.
#include <string>

#include "oldtools/import/Destin.h"
#include "oldtools/import/Question.h"
#include "oldtools/import/detail/Dialogues.h"
#include "oldtools/import/Sphinx.h"
#include "oldtools/shell/Importeurs.h"
#include "oldtools/shell/Ouverture.h"
#include "oldtools/shell/Textes.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/forms/CommonDialog.h"

namespace zuzevi {

namespace detail {

// The dialog object belongs to the caller and is used again by later commands, so title, file
// name, filter and flags are all set anew each time. chemin is written only when the user
// confirms.
bool ChoisirSource(platform::ui::forms::CCommonDialog& dialogue, std::int32_t filtre, std::string& chemin) {
  dialogue.DialogTitle = LireTexteRessource(1280);
  dialogue.FileName.clear();
  dialogue.Filter = LireTexteRessource(filtre);
  dialogue.Flags = 0;
  if (!dialogue.ShowOpen()) return false;
  chemin = dialogue.FileName;
  return true;
}

// Hides the step text before the message box opens, then hands ok back so that a command can
// return it directly.
bool TerminerImport(bool ok, const std::string& erreur) {
  MasquerMessageEtat();
  if (!ok)
    platform::ui::Prompter().MessageBox(erreur, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
  return ok;
}

}  // namespace detail

using detail::ChoisirSource;

bool ImporterSphinx(platform::ui::forms::CCommonDialog& dialogue) {
  std::string source, cible, erreur;
  if (!ChoisirSource(dialogue, 1281, source)) return false;
  if (!SelectionnerFichierQES(dialogue, LireTexteRessource(1284), cible)) return false;
  return detail::TerminerImport(ImporterSphinxFichiers(source, cible, erreur), erreur);
}

bool ImporterDestin(platform::ui::forms::CCommonDialog& dialogue) {
  std::string source, cible, erreur;
  if (!ChoisirSource(dialogue, 1294, source)) return false;
  // Another size is not refused outright: the user is asked, and any reply but Yes ends the
  // command before the target is chosen.
  if (platform::files::FileSize(source) != 49 &&
      platform::ui::Prompter().MessageBox(LireTexteRessource(1295), platform::ui::AppTitle(),
                                          MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  if (!SelectionnerFichierQES(dialogue, LireTexteRessource(1284), cible)) return false;
  return detail::TerminerImport(ImporterDestinFichiers(source, cible, erreur), erreur);
}

// False means either a cancelled dialog or a failed import whose message has already been shown,
// so the caller has nothing left to report.
bool ImporterQuestion(platform::ui::forms::CCommonDialog& dialogue) {
  std::string source, cible, erreur;
  if (!ChoisirSource(dialogue, 1666, source)) return false;
  if (!SelectionnerFichierQES(dialogue, LireTexteRessource(1284), cible)) return false;
  return detail::TerminerImport(ImporterQuestionFichiers(source, cible, erreur), erreur);
}

}  // namespace zuzevi
