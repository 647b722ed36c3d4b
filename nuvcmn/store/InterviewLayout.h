// Internal: where each answer slot of a questionnaire's interviews sits in
// the response tables (computed once per questionnaire and file).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "nuvcmn/interview/Reponse.h"
#include "platform/jet/Schema.h"
#include "platform/jet/Statement.h"
#include "platform/jet/Value.h"

struct CSlotPlacement {
  enum Kind { closed, number, date, text, loopItems, loopCounter };
  int slot = 0;
  int question = 0;  // question index
  int table = 0;     // response table number
  Kind kind = closed;
  int col0 = -1;                   // column of ";0"
  std::vector<int> cols;           // columns of ";1" .. ";N" (-1 for a field the table lacks)
  std::vector<std::int32_t> keys;  // iteration codes, outermost first
  std::int16_t order = 0;          // 1-based position of the innermost iteration
  std::vector<int> iterations;     // enclosing iteration slots of saved loops
  int maxCount = 0;                // counter loops: the iterations the interview has
  // Inside unsaved loops one field serves every iteration: the placements of
  // one question and keys form a group; `group` is its first placement.
  int group = -1;
};

// An answer slot whose question has fields in no table of its level.
struct CMissingSlot {
  int slot = 0;
  int question = 0;
};

struct CTableLayout {
  int number = 0;
  int keyCount = 1;
  std::vector<std::string> columns;
  std::vector<platform::jet::FieldType> types;
  std::vector<bool> answerLong;  // Long answer field: -2 when empty
  std::vector<int> placements;   // indexes into CInterviewLayout::slots
  std::vector<int> ownColumns;   // the columns of the questionnaire's elements
  // Prepared on first use, while the layout holds: a new interview's rows
  // (every column, as AddNew would fill them), and an interview's rows
  // (keys, then the columns read, at readPos).
  std::vector<platform::jet::FieldDef> fields;
  std::vector<platform::jet::Value> defaults;
  mutable platform::jet::Statement insert;
  mutable platform::jet::Statement select;
  mutable platform::jet::Statement scan;  // every interview's rows, in key order
  mutable std::vector<int> interviewCols;  // table 1: the interview columns read
  mutable std::vector<platform::jet::Value> firstRow;  // table 1: a new row's values, bound until Step
  mutable std::vector<std::int8_t> firstRowRoles;  // table 1: by column, where a new row's value comes from
  mutable std::vector<int> readPos;  // by column: its place in `select`, -1 when not read
  mutable std::map<std::vector<std::int32_t>,
                   std::pair<std::vector<platform::jet::Value>, std::int16_t>>
      scratch;  // the rows being written, reused (see InterviewRows)
};

// A table's rows for one interview: iteration keys -> (row, Ordre).
using InterviewRows =
    std::map<std::vector<std::int32_t>, std::pair<std::vector<platform::jet::Value>, std::int16_t>>;

struct CInterviewLayout {
  int slotCount = 0;
  std::vector<CSlotPlacement> slots;
  std::map<int, CTableLayout> tables;  // by number
  // {question index, iteration codes...} -> placement index.
  std::map<std::vector<std::int32_t>, int> byKey;
  std::vector<int> loopSlots;  // slots of loops (for the iterations' state)
  std::vector<CMissingSlot> missing;
  std::map<int, std::vector<int>> groups;  // first placement -> every placement of its group
  // While an interview is written: per slot, 1 for an iteration of a loop
  // walked without a choice that holds an answer, and such a loop's slot as
  // the items it went through (WalkedLoops.h).
  mutable std::vector<std::uint8_t> walked;
  mutable std::map<int, CReponse> walkedLoops;
};
