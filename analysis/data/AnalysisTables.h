// The analysts' tables of a survey database ("STX ..."): created on first
// need with every field and index, the recode table's columns by file
// version, the stored numeric profiles and the weighting target texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"

namespace platform::jet {
class Database;
}

namespace zizuzoz::stx {

// Each creator makes sure its table exists (adding "DateType" to an older
// recode table); false with the reason when it could not.
bool CreateVariableTable(platform::jet::Database& db, SMessage& error);
bool CreateSubPopulationTable(platform::jet::Database& db, SMessage& error);
bool CreateProfileTable(platform::jet::Database& db, SMessage& error);
bool CreateNumericProfileTable(platform::jet::Database& db, SMessage& error);
bool CreateRecodeTable(platform::jet::Database& db, SMessage& error);
bool CreateWeightingTable(platform::jet::Database& db, SMessage& error);
bool CreateStyleTable(platform::jet::Database& db, SMessage& error);

// True when the file is a survey database: an existing database file holding
// the survey's tables ("Questionnaire" with its codes and indents,
// "Modalite", "Propriete"). Only then is the Boolean "IsLevelLink" added
// when missing; a file that opens read-only (made on Windows) is accepted as
// it is: the missing field reads as false. `reason` says why a file is not,
// as a message for the window to word.
bool CheckSurveyDatabase(const std::string& path, SMessage* reason = nullptr);

// The columns the recode recordset binds: 14, and "DateType" from version 403.
std::vector<std::string> RecodeColumns(std::int32_t fileVersion);

// A stored numeric profile: lists of compact question references, "0" for an
// empty position.
struct NumericProfile {
  std::int32_t code = 0;
  std::string name;
  std::vector<std::string> active;
  std::vector<std::string> illustrative;
};
std::string JoinReferences(const std::vector<std::string>& references);
std::vector<std::string> SplitReferences(const std::string& text);
// Adds or edits the row of the profile's code (a new row gives the profile its
// counter). False when the table could not be created or the row not written.
bool SaveNumericProfile(platform::jet::Database& db, NumericProfile& profile, SMessage& error);
bool ReadNumericProfile(platform::jet::Database& db, std::int32_t code, NumericProfile& profile,
                        SMessage& error);
// Every stored numeric profile, by name (none when the table does not exist yet), and the removal of one.
bool GetNumericProfileList(platform::jet::Database& db, std::vector<NumericProfile>& list, SMessage& error);
bool DeleteNumericProfile(platform::jet::Database& db, std::int32_t code, SMessage& error);

// Weighting targets, each followed by "@", in the shortest form that reads
// back exactly; the reader takes "," for "." and shorter older texts alike.
std::string FormatTargets(const std::vector<double>& targets);
std::vector<double> ParseTargets(const std::string& text);

}  // namespace zizuzoz::stx
