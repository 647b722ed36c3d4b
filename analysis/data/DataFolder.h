// The data folder of a study: beside the survey database, its answers already
// laid out per question and the record keys of every level, with a stamp that
// holds the interview count of the last complete run. All files little-endian;
// every writer replaces its file atomically (a failed writer leaves the old one).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysis/study/CleReponse.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

class CMatriceReponses;
class CQuestionAna;
class CVecteur;

namespace datafolder {

// The database path with "dat" in place of its last three characters.
std::string GetDataFolder(const std::string& databasePath);
std::string StampPath(const std::string& folder);

// Reads the count at the head of the stamp. Without `checkInversion` the count
// is taken from the stamp; with it the stamp must equal `count`. A missing or
// short stamp gives false.
bool CheckStamp(const std::string& folder, bool checkInversion, std::int32_t& count);
// Writes the count over the first four bytes; whatever the tools program keeps
// after it (its storage mode) stays as it was, taken from the stamp set aside
// when there is no stamp, which then goes.
bool WriteStamp(const std::string& folder, std::int32_t count, SMessage& error);
// An inversion sets the stamp aside (renamed, its bytes kept) before it writes
// anything, so that a run that does not end leaves no stamp and the readers
// go to the tables. False with `error` when the stamp cannot be moved.
bool SetStampAside(const std::string& folder, SMessage& error);
std::string StampAsidePath(const std::string& folder);
// Removes the temporary files of writers that ended before renaming them into
// place (a killed run): those of processes no longer running. The number removed.
int RemovePartialFiles(const std::string& folder);
// Beside the stamp (whose bytes stay as they are): the survey's
// DateModifSaisie the folder was made from (CTablesReponses::ReadAnswersMark).
std::string AnswersMarkPath(const std::string& folder);
bool WriteAnswersMark(const std::string& folder, double mark, SMessage& error);
// False when the folder has no mark or it differs from `mark`.
bool SameAnswersMark(const std::string& folder, double mark);

// File names: prefix "Pro" (profile question), "Mod" (closed), "Num" (free
// numeric) or none, the question code, ";key" per key value, ".maxAnswers".
std::string GetDataFileName(const std::string& folder, const CQuestionAna& question);
std::string GetDataFileNameForKeys(const std::string& folder, const CQuestionAna& question,
                                   const std::vector<std::int32_t>& keys);
std::string GetLevelFileName(const std::string& folder, std::int32_t levelCode, std::int32_t depth);

bool WriteClosedDataFile(const std::string& path, const CMatriceReponses& answers, SMessage& error);
bool WriteNumericDataFile(const std::string& path, const CVecteur& answers, SMessage& error);
bool WriteLevelFile(const std::string& path, const std::map<CCleReponse, std::int32_t>& keys,
                    std::int32_t keyLength, SMessage& error);

// Readers check every count against the file's size before allocating, so a
// lying header ends in false, never in a huge allocation.
bool ReadClosedDataFile(const std::string& path, CMatriceReponses& answers);
// The same over a file's bytes.
bool ParseClosedData(const std::string& data, CMatriceReponses& answers);
bool ParseNumericData(const std::string& data, CVecteur& answers);
bool ParseLevelData(const std::string& data, std::map<CCleReponse, std::int32_t>& keys);
bool ReadNumericDataFile(const std::string& path, CVecteur& answers);
bool ReadLevelFile(const std::string& path, std::map<CCleReponse, std::int32_t>& keys);

}  // namespace datafolder
}  // namespace zizuzoz
