/*
 * Carries out maintenance on the survey database that CheminBaseEnquete names and tells the user
 * the outcome in message boxes. The four commands that return a result refuse an empty path first,
 * then catch engine exceptions around their database work and turn them into a message, a text in
 * `erreur` and a result value. Deleting responses and rewriting labels run in one transaction that
 * the catch block rolls back; compacting and repairing work on the file by its path. The label and
 * repair commands finish by reading the questionnaire again, so that memory follows the file.
 */
#include "oldtools/toolswindow/Maintenance.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <vector>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace jet = platform::jet;
namespace ui = platform::ui;

namespace {

// The default title is evaluated at each call, so a box carries the application title current at
// that moment.
int Demander(const std::string& texte, unsigned style, const std::string& titre = ui::AppTitle()) {
  return ui::Prompter().MessageBox(texte, titre, style);
}

bool Echouer(std::string* erreur, const std::string& texte) {
  if (erreur) *erreur = texte;
  return false;
}

// "NUV Reponse" followed by digits only.
bool EstTableReponseNumerotee(const std::string& nom) {
  static const std::string prefixe = "NUV Reponse";
  // The bare prefix must be refused here: all_of is true on an empty range, so "NUV Reponse" alone
  // would otherwise pass. "NUV Reponse12" passes, "NUV Reponse1b" does not.
  if (nom.size() <= prefixe.size() || nom.compare(0, prefixe.size(), prefixe) != 0) return false;
  return std::all_of(nom.begin() + static_cast<std::ptrdiff_t>(prefixe.size()), nom.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

// Only spaces are trimmed, so tabs and line breaks stay; an empty or all-space label gives an
// empty one.
std::string LibelleCourtDepuisLong(const std::string& libelleLong) {
  const std::size_t debut = libelleLong.find_first_not_of(' ');
  if (debut == std::string::npos) return {};
  const std::size_t fin = libelleLong.find_last_not_of(' ');
  const std::string t = libelleLong.substr(debut, fin - debut + 1);
  // 50 characters, not bytes: stop before the 51st UTF-8 lead byte.
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so 60 two-byte letters
  // (120 bytes) are cut at byte 100 and no character is split.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80 && ++n > 50) return t.substr(0, i);
  }
  return t;
}

IssueMaintenance SupprimerTousInterviews(std::string* erreur) {
  if (CheminBaseEnquete.empty()) {
    Demander(LireTexteRessource(1788), MB_OK | MB_ICONEXCLAMATION);
    return IssueMaintenance::Refus;
  }
  // Declared outside both try blocks so that the second catch can still roll back. A failure to
  // open ends in Refus, a failure after that in Echec.
  jet::Database base;
  try {
    base = jet::Database::Open(CheminBaseEnquete);
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    Demander(LireTexteRessource(1807), MB_YESNO | MB_ICONQUESTION);
    return IssueMaintenance::Refus;
  }
  try {
    // The names are gathered before anything is deleted, so the empty case and the question to the
    // user are both settled before the transaction begins.
    std::vector<std::string> tables;
    for (const std::string& nom : base.TableNames())
      if (EstTableReponseNumerotee(nom)) tables.push_back(nom);
    if (tables.empty()) {
      base.Close();
      Demander(LireTexteRessource(1808), MB_OK | MB_ICONEXCLAMATION);
      return IssueMaintenance::Refus;
    }
    if (Demander(LireTexteRessource(1809), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      base.Close();
      return IssueMaintenance::Abandon;
    }
    base.BeginTrans();
    for (const std::string& nom : tables) base.DeleteTable(nom);
    if (!EstTableExistante("Propriete", base)) {
      std::string texte;
      // Throwing reaches the catch below, which also brings back the response tables deleted a
      // moment ago.
      if (!CreerTablePropriete(base, &texte)) throw std::runtime_error(texte);
    }
    MajProprietesStructure(base);
    base.CommitTrans();
    base.Close();
    // Cleared only after the commit, so a run that is rolled back leaves the flag as it was.
    EstReponseMaj = kFaux;
    return IssueMaintenance::Fini;
  } catch (const std::exception& e) {
    // The error may come before BeginTrans (while listing tables) or after the commit, when there
    // is nothing to roll back. The rollback precedes the message so that no transaction stays open
    // while the box waits.
    if (base.IsOpen() && base.TransactionLevel() > 0) base.Rollback();
    Demander(e.what(), MB_OK | MB_ICONSTOP);
    Echouer(erreur, e.what());
    return IssueMaintenance::Echec;
  }
}

IssueMaintenance ModifierLibellesCourts(std::string* erreur) {
  if (CheminBaseEnquete.empty()) {
    Demander(LireTexteRessource(1788), MB_OK | MB_ICONEXCLAMATION);
    return IssueMaintenance::Refus;
  }
  const std::string texte =
      "Attention, tous les libellés courts seront écrasés par les\r"
      "50 premiers caractères des libellés longs.\r\r"
      "Cette opération est irréversible, êtes-vous sûr(e) de vouloir continuer ?";
  if (Demander(texte, MB_YESNO | MB_ICONQUESTION, "Confirmation !") != IDYES) return IssueMaintenance::Abandon;
  jet::Database base;
  try {
    base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset rs = base.OpenRecordset("SELECT LibelleCourt, LibelleLong FROM Questionnaire", jet::dbOpenDynaset);
    // All rows change in this one transaction: an error on the last row also undoes the first.
    base.BeginTrans();
    while (!rs.IsEOF()) {
      rs.Edit();
      rs.SetField("LibelleCourt", jet::Value::Text(LibelleCourtDepuisLong(rs.GetText("LibelleLong"))));
      rs.Update();
      rs.MoveNext();
    }
    base.CommitTrans();
    rs.Close();
    base.Close();
  } catch (const std::exception& e) {
    if (base.IsOpen() && base.TransactionLevel() > 0) base.Rollback();
    Echouer(erreur, e.what());
    Demander(std::string("Erreur système : ") + e.what() + " !", MB_OK | MB_ICONSTOP, "Erreur !");
    return IssueMaintenance::Echec;
  }
  // Shown once the labels are committed. If the reading that follows fails, the result is Echec
  // but the new labels stay in the file.
  Demander("Mise à jour terminée...", MB_OK | MB_ICONINFORMATION, "Information !");
  // The questionnaire in memory takes the new labels.
  if (!LireQuestionnaire(erreur)) return IssueMaintenance::Echec;
  return IssueMaintenance::Fini;
}

IssueMaintenance CompacterBase(std::string* erreur) {
  if (CheminBaseEnquete.empty()) {
    Demander(LireTexteRessource(1788), MB_OK | MB_ICONEXCLAMATION);
    return IssueMaintenance::Refus;
  }
  std::string texte;
  try {
    // A false return and an exception both leave their text in `texte` and meet at the single
    // report below; compacting is reached only when the deletion succeeded.
    if (SupprimerTablesLex(&texte)) {
      jet::Database::CompactInPlace(CheminBaseEnquete);
      return IssueMaintenance::Fini;
    }
  } catch (const std::exception& e) {
    texte = e.what();
  }
  Echouer(erreur, texte);
  Demander(texte, MB_OK | MB_ICONEXCLAMATION);
  return IssueMaintenance::Echec;
}

IssueMaintenance ReparerBase(std::string* erreur) {
  if (CheminBaseEnquete.empty()) {
    Demander(LireTexteRessource(1788), MB_OK | MB_ICONEXCLAMATION);
    return IssueMaintenance::Refus;
  }
  std::string texte;
  try {
    jet::Database::Repair(CheminBaseEnquete);
    // Fini needs both the repair and the reading to succeed. When only the reading fails, the file
    // has been repaired all the same and the command still reports Echec.
    if (LireQuestionnaire(&texte)) return IssueMaintenance::Fini;
  } catch (const std::exception& e) {
    texte = e.what();
  }
  Echouer(erreur, texte);
  Demander(texte, MB_OK | MB_ICONSTOP);
  return IssueMaintenance::Echec;
}

void SupprimerSelectionInterviews() { Demander(LireTexteRessource(1806), MB_OK | MB_ICONEXCLAMATION); }

}  // namespace zuzevi
