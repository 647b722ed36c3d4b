// The import settings of a question as the import dialog edits them, without
// a window: the radio order, what each type shows, and how the fields become
// the question's import string and base.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CQuestion;

namespace duvodi {

inline constexpr int kImportRadioCount = 8;

// The radio buttons in tab order, and the import type of each.
std::int16_t ImportTypeFromRadio(int radio);
// Any type outside the table gives radio 0 ("Aucune").
int RadioFromImportType(std::int16_t type);
// Whether the loop grid replaces the first label and field for that type.
bool ImportTypeUsesGrid(std::int16_t type);

// What the dialog holds between its controls and the question.
struct CImportFields {
  int radio = 0;
  std::string field1;               // edit 1103
  std::string field2;               // edit 1104
  std::vector<std::int32_t> items;  // the loop items' ids (empty without a loop)
  std::vector<std::string> cells;   // the grid's item cells, one per item
  int closedChoice = 0;             // 0 caption, 1 order, 2 entry code
  bool hide = false;
  int panelAccess = 0;              // type 6: 0 read/write, 1 read, 2 write
  bool vorcallAllowed = true;       // only a free numeric question imports from Vorcall
};

// The fields as the dialog opens them on `question` (inside `loop` when given).
CImportFields LoadImportFields(const CQuestion& question, const CQuestion* loop);

struct CImportResult {
  std::int16_t type = 0;
  std::string importString;
  std::string importBase;
  // Refused: the string-table message, and the grid cell to select (-1 none).
  unsigned message = 0;
  int cell = -1;
};
// What OK makes of the fields; `message` non-zero keeps the dialog open.
CImportResult TakeImportFields(const CImportFields& fields);

}  // namespace duvodi
