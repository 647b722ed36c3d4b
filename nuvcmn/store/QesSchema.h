// The schema of the questionnaire file (.qes), as one declarative catalogue:
// every fixed table with its columns in order, Jet types, sizes, attributes
// and indexes; the response tables' names, keys and fields; the stored-value
// conventions. Every writer of a .qes creates its tables from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Schema.h"

namespace nuv::qes {

using platform::jet::FieldType;
using platform::jet::TableDef;

// ---- Stored-value conventions ----------------------------------------------------------
inline constexpr std::int32_t kCodeNoAnswer = -1;   // "don't know" in a closed field
inline constexpr std::int32_t kCodeEmptySlot = -2;  // not asked / unused slot (Null read the same)
inline constexpr std::int32_t kCodeOtherSpecify = -3;   // the semi-open "other" response
inline constexpr std::int32_t kFirstSemiOpenCode = 11;  // typed texts c >= 11 stored as -c
inline constexpr std::int32_t kSemiOpenPlaceholder = 10;
inline constexpr const char* kSemiOpenPlaceholderText = "DO NOT DELETE THIS RECORD";
inline constexpr double kRealNoValue = -999999.99;   // numeric and date "no value"
inline constexpr std::int16_t kTrue = -1;            // Jet true in Integer flag columns
inline constexpr int kMaxFieldsBeforeNewTable = 80;  // a table with more is closed
inline constexpr int kMaxResponseTables = 32767;

// ---- Names ----------------------------------------------------------------------------
inline constexpr const char* kQuestionnaire = "Questionnaire";
inline constexpr const char* kModalite = "Modalite";
inline constexpr const char* kFiltre = "Filtre";
inline constexpr const char* kErrorMessages = "ErrorMessages";
inline constexpr const char* kPropriete = "Propriete";
inline constexpr const char* kSemiOuverte = "NUV SemiOuverte";
inline constexpr const char* kEnqueteur = "Enqueteur";
inline constexpr const char* kParametre = "NUV Parametre";
inline constexpr const char* kLangue = "NUV Langue";
inline constexpr const char* kVersion = "NUV Version";
inline constexpr const char* kRevision = "NUV Revision";
inline constexpr const char* kClasse = "NUV ClasseQuestion";
inline constexpr const char* kEcran = "NUV Ecran";
inline constexpr const char* kGroupeEcran = "NUV GroupeEcran";
inline constexpr const char* kInternet = "NUV InternetSettings";
inline constexpr const char* kModelData = "NuvDonnees";  // the model's own fields of a row
inline constexpr const char* kPrimaryKey = "PrimaryKey";
inline constexpr const char* kIndex1 = "Index1";

// "NUV Reponse<n>", n from 1.
std::string ResponseTableName(int n);
// "Cle<i>", i from 1 (1 = the interview).
std::string KeyName(int i);
// "<question id>;<k>" (a negative id keeps its sign).
std::string FieldName(std::int32_t questionId, int k);
// The question id and k of an answer field name; false for other names.
bool ParseFieldName(std::string_view name, std::int32_t& questionId, int& k);

// ---- Catalogue --------------------------------------------------------------------------
// The fixed tables, in creation order.
const std::vector<TableDef>& Catalogue();
// A fixed table by name (case-insensitive), nullptr when none.
const TableDef* FindTable(std::string_view name);
// Response table `n` with `keyCount` keys (Cle1..Cle<keyCount>, Ordre after
// them when more than one); table 1 also has the interview columns.
TableDef ResponseTableDef(int n, int keyCount);
// The interview columns of response table 1 after Cle1.
const std::vector<platform::jet::FieldDef>& InterviewColumns();

// The version text of Propriete ("5.10" for 510) and back ("3.11" -> 311; no
// "." -> 200, as older files mean 2.0).
std::string VersionText(std::int32_t fileVersion);
std::int32_t ParseVersionText(std::string_view text);

}  // namespace nuv::qes
