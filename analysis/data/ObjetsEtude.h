// The analysts' objects stored in the survey database: sub-populations and
// weightings (in "STX ChampEtude" and "STX Redressement"), saved, listed and
// deleted, with the stored texts of their references and targets.
#pragma once

#include <cstdint>
#include <string>

#include "nuvcmn/Types.h"

namespace platform::jet {
class Database;
}

namespace zizuzoz {

class CChampEtude;
class CQuestionAna;
class CRedressement;

// "%d@%s@%d": question code, key values, regrouping code (0@@0 for none).
std::string CompactReference(const CQuestionAna* question);
// The weighting's definition: its question's reference, "~", then the nodes
// in pre-order, root first, each "reference|depth|kind|targets#".
std::string WeightingDefinition(const CRedressement& weighting);

// A new object (code not in the table) gets the row's counter; saving again
// edits the same row. Lists start with their fixed entry (code -1).
bool SaveWeighting(platform::jet::Database& db, CRedressement& weighting, std::string& error);
bool GetWeightingList(platform::jet::Database& db, ObArray<CRedressement>& list, std::string& error);
bool DeleteWeighting(platform::jet::Database& db, std::int32_t code, std::string& error);

bool SaveSubPopulation(platform::jet::Database& db, CChampEtude& subPopulation, std::string& error);
bool ReadSubPopulationList(platform::jet::Database& db, ObArray<CChampEtude>& list, std::string& error);
bool DeleteSubPopulation(platform::jet::Database& db, std::int32_t code, std::string& error);

}  // namespace zizuzoz
