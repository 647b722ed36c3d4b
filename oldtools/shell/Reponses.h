// The response tables of a survey database: names, counts and levels, key
// and answer fields, their creation and upkeep through the common library's
// planner (so what Zuzevi writes is what the store reads), interview keys,
// the semi-open and interviewer tables, the properties record, the default
// interviewer of imports and the housekeeping routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/Database.h"

namespace zuzevi {

// "NUV Reponse" followed by n.
std::string NomTableReponse(std::int16_t n);
// Consecutive response tables from 1; 0 when table 1 is missing.
std::int16_t DonnerNbTablesReponse(platform::jet::Database& base);
// Key fields minus one; -1 when the table cannot be found.
std::int16_t DonnerNiveauTableReponse(std::int16_t n, platform::jet::Database& base);
// Cle1..Cle<nbCles>, Ordre from two keys on, and the unique "PrimaryKey".
void CreerClesTableReponse(platform::jet::TableDef& table, std::int16_t nbCles);
void AjouterChampDouble(platform::jet::TableDef& table, const std::string& nom);
void AjouterChampMemo(platform::jet::TableDef& table, const std::string& nom);
void AjouterChampLong(platform::jet::TableDef& table, const std::string& nom);

// Creates every response table of CheminBaseEnquete for TabQuestions, in one
// transaction, and records the table numbers in memory and in Questionnaire.
bool CreerTablesReponse(std::string* erreur = nullptr);
// Brings the tables up to the questionnaire: rebuilt without interviews,
// completed (fields added or re-typed with their values converted) with
// them; nothing changes on a failure. `nbInterviews` is the count before.
bool PreparerTablesReponse(std::int32_t& nbInterviews, std::string* erreur = nullptr);
// The same on an open connection, inside the caller's transaction if any:
// the store places the tables and the table numbers come back into
// TabQuestions; a failure leaves the caller to roll back.
bool PreparerTablesReponse(platform::jet::Database& base, std::int32_t& nbInterviews,
                           std::string* erreur = nullptr);
// The store's placement of the file's own questionnaire on that connection,
// TabQuestions left alone (another survey's tables).
bool PlacerTablesReponse(platform::jet::Database& base, std::string* erreur = nullptr);
void SupprimerTablesReponse(platform::jet::Database& base);
bool DonnerNbInterviews(std::int32_t& nombre, std::string* erreur = nullptr);
bool ExisteTablesReponse(bool& existe, std::string* erreur = nullptr);
// The records after `index` whose Indent is greater (a loop's inner elements).
std::int16_t DonnerNbElementsBoucle(std::int16_t index, std::int16_t nbQuestions);
// The first record of TabQuestions with the code: true with its index in
// `position`; false with `position` = nbQuestions.
bool TrouverQuestionParCode(std::int32_t code, std::int16_t& position, std::int16_t nbQuestions);

// True when no record has the key; false when the recordset stands on the
// first that has it. Any number of loop keys is sought whole; a negative
// count seeks nothing and finds nothing.
bool ChercherCleReponse(platform::jet::Recordset& rs, std::int32_t cleInterview,
                        const std::vector<std::int32_t>& clesBoucle, std::int16_t nbClesBoucle);
// A new record pending on the recordset with its keys set (Ordre is not).
void AjouterCleReponse(platform::jet::Recordset& rs, std::int32_t cleInterview,
                       const std::vector<std::int32_t>& clesBoucle, std::int16_t nbClesBoucle);

// "NUV SemiOuverte" of CheminBaseEnquete with its placeholder (code 10).
bool CreerTableSemiOuverte(std::string* erreur = nullptr);
void CreerTableEnqueteur(platform::jet::Database& base);

void MajProprietesSaisie(platform::jet::Database& base);
void MajProprietesStructure(platform::jet::Database& base);

// The interviewer standing for imported data (text 1138), added when missing.
bool AssurerEnqueteurImport(std::int32_t& codeEnqueteur, std::string* erreur = nullptr);
// True when the file opens as a database; otherwise the engine's text.
bool VerifierOuvertureBase(const std::string& chemin, std::string* erreur = nullptr);
// Deletes the tables of CheminBaseEnquete whose names begin with "LEX".
bool SupprimerTablesLex(std::string* erreur = nullptr);

}  // namespace zuzevi
