// Names and queries shared by the Dimensions import and export: the dotted,
// bracketed name of a question, which questions are read from the flat case
// view and which from a level table, the SELECTs of one level table, the
// category lists of the case data, and the sizes measured after a read.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "tools/datastore/Vectors.h"

namespace nuvratools::dimensions {

// The Dimensions side of a response built by an import: its category name
// and value. Response codes are unique in a questionnaire, so the table is
// keyed by code (but for grouped don't-knows, below).
struct SDimensionsCategory {
  std::string name;
  std::int32_t value = 0;
};
using CDimensionsCategoryTable = std::map<std::int32_t, SDimensionsCategory>;
// A don't-know grouped into the system response takes the system code, which
// every question shares: its category is kept under a key of its question.
inline std::int32_t GroupedDkKey(std::int32_t questionCode) { return INT32_MIN + questionCode; }
// An other (specify) category is no response: the question is semi-open,
// and its category is kept under another key of its question.
inline std::int32_t OtherSpecifyKey(std::int32_t questionCode) { return INT32_MIN / 2 + questionCode; }

// The chapter path of question `i` below `stop` (each chapter's shortcut and
// a dot, outermost first); empty when i <= stop.
std::string BuildBlockPrefix(const CQuestionnaire& q, int i, int stop);

// The SELECT of one level table. `levelPath` holds loop indexes, innermost
// first; `columns` the questions whose answers are read. With both bounds
// other than -1 the rows are limited to respondents first..last.
std::string BuildLevelSelect(std::string_view idVariable, const std::vector<int>& columns, const CListe& levelPath,
                             const CQuestionnaire& q, std::int32_t first, std::int32_t last);

// The identifier columns alone of one loop level table (loops innermost first).
std::string BuildLoopLevelIdSelect(std::string_view idVariable, const CListe& loops, const CQuestionnaire& q);

// The largest answer count of a multiple question read from a level table.
std::string BuildLevelAnswerCountSelect(const CQuestionnaire& q, int question, const CListe& loops);

// "[chapters.shortcut]" of the first question or loop outside every loop, or "".
std::string GetDefaultIdExpression(const CQuestionnaire& q);

// True when question i is read from the flat case view: no enclosing counter
// or preliminary loop and, with the limit, at most maxDepth - 2 enclosing loops.
bool IsFlatVariable(int i, const CQuestionnaire& q, bool limit, int maxDepth, int depth = 0);

// The questions (element type question) read from level tables: those that
// are not flat (IsFlatVariable with `limit` and `maxDepth`) and, with
// `wholeLoops`, every other question under the same outermost loop, so that
// a loop's level rows come from one road only.
std::set<int> LevelQuestions(const CQuestionnaire& q, bool limit, int maxDepth, bool wholeLoops);

// The nearest loop at or above question i, or -1.
int FindEnclosingLoop(int i, const CQuestionnaire& q);

// "{v1,v2,...}" to the codes of the question's responses with those category
// values (unknown values dropped). False, with `codes` empty, for text that is
// not a braced list.
bool ParseCategoryList(std::string_view text, std::vector<std::int32_t>& codes, const CQuestion& question,
                       const CDimensionsCategoryTable& categories);

// Gives every question a unique shortcut (with `prefix`, its enclosing
// elements' shortcuts in front joined by '_'). True when one changed.
bool MakeQuestionShortcutsUnique(CQuestionnaire& q, bool prefix);

// The largest number of leading answered cells over the rows (at least 1); a
// row with no answer gets, in its first cell, the value one above the
// question's number of responses.
std::int32_t MaxAnsweredCells(CVectorResponse& vector, const CQuestion& question);
// Shrinks or widens a closed question and its vector to what the data holds.
void FitResponseWidth(CVectorResponse& vector, CQuestion& question);

// The longest run of consecutive rows with the same key (rows in the
// provider's order; each row's key is its first `keyColumns` values), at
// least 1: the iteration count a counter loop really needs.
std::int32_t LongestKeyRun(const std::vector<std::vector<std::int32_t>>& rows, std::size_t keyColumns);

// The free physical memory in bytes, capped to 32 bits (MemAvailable).
std::uint32_t GetAvailablePhysicalMemory();

// The next block size of the wide-source reader: 70 % of the free memory
// (at most 2 GiB counted) over the largest interview estimate, within
// 10..5000. Without an estimate yet the current size is kept.
std::int32_t NextBlockSize(std::uint64_t freeBytes, std::uint32_t largestEstimate, std::int32_t current);

}  // namespace nuvratools::dimensions
