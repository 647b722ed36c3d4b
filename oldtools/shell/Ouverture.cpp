/*
 * Takes the survey named by CheminBaseEnquete from a path to a questionnaire in memory. A Jet file
 * first goes through a conversion the user must accept, then the database is checked for a
 * Questionnaire table, and only then is it loaded. The first step that fails ends the sequence.
 * The steps are linked by CheminBaseEnquete: a conversion that succeeds moves it to the new file,
 * so the check and the load read the converted copy.
 */
#include "oldtools/shell/Ouverture.h"

#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/EchecFichier.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/forms/CommonDialog.h"

namespace zuzevi {

namespace {

// Asks for the new survey database and writes our format there.
bool Convertir(platform::ui::forms::CCommonDialog& dialogue, std::string& message) {
  // Kept apart because CheminBaseEnquete changes only after ConvertTo has returned; a refusal or a
  // failure leaves it on the old file.
  const std::string source = CheminBaseEnquete;
  if (platform::ui::Prompter().MessageBox(FormaterTexteRessource(5002, {{"|1", source}}), platform::ui::AppTitle(),
                                          MB_YESNO | MB_ICONQUESTION) != IDYES) {
    message = FormaterTexteRessource(5003, {{"|1", source}});
    return false;
  }
  std::string cible;
  if (!SelectionnerFichierQES(dialogue, LireTexteRessource(5004), cible)) {
    message = FormaterTexteRessource(5003, {{"|1", source}});
    return false;
  }
  try {
    // A target that cannot be removed is thrown with its path as the text, so it ends in the same
    // message as a failed conversion.
    if (platform::files::PathExists(cible) && !platform::files::RemoveFile(cible))
      throw std::runtime_error(cible);
    platform::jet::Database::Open(source, true).ConvertTo(cible);
  } catch (const std::exception& e) {
    message = FormaterTexteRessource(5001, {{"|1", cible}, {"|2", std::string(e.what())}});
    return false;
  }
  // Named in the recent list once it has loaded.
  CheminBaseEnquete = cible;
  return true;
}

}  // namespace

bool SelectionnerFichierQES(platform::ui::forms::CCommonDialog& dialogue, const std::string& titre,
                            std::string& chemin) {
  // The caller's dialog keeps its properties between uses, so each one needed here is set again
  // before it shows.
  dialogue.FileName.clear();
  dialogue.DialogTitle = titre;
  dialogue.DefaultExt = "qes";
  dialogue.Flags = platform::ui::forms::cdlOFNOverwritePrompt;
  dialogue.Filter = LireTexteRessource(329);
  if (!dialogue.ShowSave()) return false;
  chemin = dialogue.FileName;
  return true;
}

bool OuvrirEnquete(platform::ui::forms::CCommonDialog& dialogue, std::string& message) {
  message.clear();
  if (platform::jet::Database::IsJetFile(CheminBaseEnquete) && !Convertir(dialogue, message)) return false;
  // A database of another kind is refused before the load would add the
  // survey's columns to it.
  try {
    platform::jet::Database base = platform::jet::Database::Open(CheminBaseEnquete, true);
    bool questionnaire = false;
    // Compared in capitals, so a table named "questionnaire" passes too.
    for (const std::string& t : base.TableNames()) questionnaire = questionnaire || Majuscules(t) == "QUESTIONNAIRE";
    base.Close();
    if (!questionnaire) {
      message = TexteEchecFichier(CheminBaseEnquete, platform::jet::err::InputTableNotFound,
                                  platform::jet::JetText(platform::jet::err::InputTableNotFound, "Questionnaire"));
      return false;
    }
  } catch (const std::exception& e) {
    message = TexteEchecFichier(CheminBaseEnquete, e);
    return false;
  }
  std::string erreur;
  int numero = 0;
  if (!LireQuestionnaire(&erreur, &numero)) {
    message = TexteEchecFichier(CheminBaseEnquete, numero, erreur);
    return false;
  }
  return true;
}

}  // namespace zuzevi
