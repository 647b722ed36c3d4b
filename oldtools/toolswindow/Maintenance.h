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

// The short label a long label gives.
std::string LibelleCourtDepuisLong(const std::string& libelleLong);

}  // namespace zuzevi
