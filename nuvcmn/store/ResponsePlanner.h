// The planner of the response tables: which answer fields each element of a
// questionnaire gets, and in which "NUV Reponse<n>" table they go. Every
// writer of response tables (the store, the older tools, the analysis
// program) places fields through it, so the layout is one.
//
// Rules: elements of one loop level fill the level's current table; after an
// element's fields are added, a table holding more than 80 fields is closed
// and the level goes on in a new table (an element never spans two tables).
// A loop opens a new table for its inner level, numbered when it opens, so
// numbers of different levels interleave in questionnaire order; a loop
// linked by level to an earlier loop of the same level continues that loop's
// inner table. Elements not saved get no field; an unsaved loop is skipped
// alone, its inner elements going on at the loop's own level.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/jet/Schema.h"

class CQuestion;
class CQuestionnaire;

namespace nuv::qes {

// Where one element's answers go (0 = nowhere).
struct CElementPlacement {
  std::int16_t table = 0;                       // the table of its own fields
  std::int16_t reference = 0;                   // loops: first table of the inner level
  std::int16_t loopTable = 0;                   // loops: last table of the inner level
  int level = 0;                                // loop depth of the element
  std::vector<platform::jet::FieldDef> fields;  // ";0", ";1" ...
};

struct CResponsePlan {
  std::vector<platform::jet::TableDef> tables;  // table n at index n-1, with its keys
  std::vector<int> levels;                      // loop level of each table
  std::vector<CElementPlacement> elements;      // by question index
};

// The answer fields of an element, empty when it gets none.
std::vector<platform::jet::FieldDef> AnswerFields(const CQuestion& q);
// The number of answer fields after ";0" that hold codes (closed questions,
// loops other than counters), 0 otherwise.
int CodeFieldCount(const CQuestion& q);

// The fields the 80-field rule counts: keys, interview columns and answer
// fields; table 1's `LanguageId` (ours alone) is not counted.
int CountedFieldCount(const platform::jet::TableDef& t);

CResponsePlan PlanResponseTables(const CQuestionnaire& q);

// A response table as the file has it.
struct CFileTable {
  int number = 0;
  int keyCount = 1;
  std::vector<platform::jet::FieldDef> fields;
};

// What a file holding interviews needs for a questionnaire: tables and
// fields are only added (or re-typed), never moved or removed.
struct CIncrementalPlan {
  struct Field {
    int table = 0;
    int question = 0;  // question index
    platform::jet::FieldDef def;
    bool retype = false;  // the field exists with another type
  };
  std::vector<platform::jet::TableDef> newTables;
  std::vector<Field> fields;                // in the order to apply
  std::vector<CElementPlacement> elements;  // by question index (table, reference, loopTable)
};

// Places a questionnaire into a file's tables: an element goes where the
// file holds its "<code>;k" fields at its level (whatever numbers the model
// carries, as a questionnaire from elsewhere has its own); a new element goes
// to the last table of its level, a new table past 80 fields; a loop whose
// inner elements have no fields yet gets a new table. Pure: the caller
// applies the result in one transaction.
CIncrementalPlan PlanIncrementalPlacement(const std::vector<CFileTable>& file,
                                          const CQuestionnaire& q);

// Writes the plan's table numbers into the questionnaire's elements.
void ApplyPlacement(const CResponsePlan& plan, CQuestionnaire& q);
void ApplyPlacement(const CIncrementalPlan& plan, CQuestionnaire& q);

}  // namespace nuv::qes
