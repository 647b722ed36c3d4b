// The maintenance commands of the tools window that work on the open survey
// database (CheminBaseEnquete) without a window of their own.
#pragma once

#include <string>

namespace zuzevi {

enum class IssueMaintenance { Fini, Abandon, Refus, Echec };

// Deletes every numbered response table present ("NUV Reponse" and a
// number, gaps included) and updates the properties record, in one
// transaction, after text 1809 is answered Yes; No changes nothing. A
// database that does not open gives text 1807, one without response tables
// text 1808; no survey open, text 1788.
IssueMaintenance SupprimerTousInterviews(std::string* erreur = nullptr);

// Every short label becomes its long label trimmed of spaces and cut to 50
// characters, in one transaction, after confirmation; an error rolls it all
// back and is reported.
IssueMaintenance ModifierLibellesCourts(std::string* erreur = nullptr);

// Deletes the "LEX" tables, then compacts the database in place (the old
// file stays whole until the compacted one replaces it); a file held open
// elsewhere is refused and left whole. Errors are shown (exclamation).
IssueMaintenance CompacterBase(std::string* erreur = nullptr);
// The engine's repair in place; errors shown with the critical icon. On
// success the questionnaire in memory is read again.
IssueMaintenance ReparerBase(std::string* erreur = nullptr);
// Shows text 1806: a selection is never deleted.
void SupprimerSelectionInterviews();

// The short label a long label gives.
std::string LibelleCourtDepuisLong(const std::string& libelleLong);

}  // namespace zuzevi
