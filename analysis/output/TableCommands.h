// The rules of the table window's commands that need no window: which
// definition dialog "Back to definition" opens for a definition kind, and
// when a table may go to the factorial analyses.
#pragma once

namespace zizuzoz {

class CTableau;

// The dialog of a definition kind; 0 for a kind that has none.
int DefinitionDialogOfKind(int kind);
// At least 3 lines and 3 columns, and no definition or one with at most one calculation.
bool CanSendToFactorial(const CTableau& table);

}  // namespace zizuzoz
