// The analysts' objects stored in the survey database: sub-populations and
// weightings (in "STX ChampEtude" and "STX Redressement"), saved, listed and
// deleted, with the stored texts of their references and targets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"
#include "nuvcmn/Types.h"

namespace platform::jet {
class Database;
}

namespace zizuzoz {

class CChampEtude;
class CEtude;
class CQuestionAna;
class CRedressement;

// "%d@%s@%d": question code, key values, regrouping code (0@@0 for none).
std::string CompactReference(const CQuestionAna* question);
// The weighting's definition: its question's reference, "~", then the nodes
// in pre-order, root first, each "reference|depth|kind|targets#".
std::string WeightingDefinition(const CRedressement& weighting);

// A new object (code not in the table) gets the row's counter; saving again
// edits the same row. Lists start with their fixed entry (code -1).
bool SaveWeighting(platform::jet::Database& db, CRedressement& weighting, SMessage& error);
bool GetWeightingList(platform::jet::Database& db, ObArray<CRedressement>& list, SMessage& error);
bool DeleteWeighting(platform::jet::Database& db, std::int32_t code, SMessage& error);

bool SaveSubPopulation(platform::jet::Database& db, CChampEtude& subPopulation, SMessage& error);
bool ReadSubPopulationList(platform::jet::Database& db, ObArray<CChampEtude>& list, SMessage& error);
bool DeleteSubPopulation(platform::jet::Database& db, std::int32_t code, SMessage& error);

class CQuestionCalculee;
class CRecodage;

// Computed variables in "STX Variable": the code is the caller's; rows read
// in code order with their question references as stored (the variable
// resolves them). "EstCumule" is neither written nor read.
bool HasComputedVariables(platform::jet::Database& db);
// "Expression" takes the definition's text (a profile's for kinds 8 and 11).
bool SaveVariable(platform::jet::Database& db, const CEtude& study,
                  const CQuestionCalculee& variable, SMessage& error);
bool ReadComputedVariables(platform::jet::Database& db, std::vector<std::unique_ptr<CQuestionCalculee>>& list,
                           SMessage& error);
bool DeleteVariable(platform::jet::Database& db, std::int32_t code, SMessage& error);

// Profiles ("STX ListeVariable") and styles ("STX Style") as their stored
// texts (the profile's and the calculation list's own ToString forms), so
// that this layer stays under the table engine. Lists of profiles start
// with "{None}" (code -1); the style list has no fixed entry.
struct StoredTexts {
  std::int32_t code = 0;
  std::string name;
  std::string first;   // active profile, or the style's calculations
  std::string second;  // illustrative profile
};
bool SaveProfile(platform::jet::Database& db, StoredTexts& profile, SMessage& error);
bool GetProfileList(platform::jet::Database& db, std::vector<StoredTexts>& list, SMessage& error);
bool DeleteProfile(platform::jet::Database& db, std::int32_t code, SMessage& error);
bool SaveStyle(platform::jet::Database& db, StoredTexts& style, SMessage& error);
bool GetStyleList(platform::jet::Database& db, std::vector<StoredTexts>& list, SMessage& error);
bool DeleteStyle(platform::jet::Database& db, std::int32_t code, SMessage& error);

// Recodes in "STX Recode": the columns of the file version (402 and before
// without "DateType"); the level codes are those of the study's levels at the
// recode's start and arrival indexes. Reading makes each row's kind through
// the recode factory, skips unknown kinds, and maps level codes back to
// indexes (0 when the study has no such level).
bool SaveRecode(platform::jet::Database& db, std::int32_t fileVersion, CRecodage& recode,
                const std::vector<std::int32_t>& levelCodes, SMessage& error);
bool ReadRecodes(platform::jet::Database& db, std::int32_t fileVersion, CEtude* study,
                 const std::vector<std::int32_t>& levelCodes, std::vector<std::unique_ptr<CRecodage>>& recodes,
                 SMessage& error);
bool DeleteRecode(platform::jet::Database& db, std::int32_t code, SMessage& error);

}  // namespace zizuzoz
