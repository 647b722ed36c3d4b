/*
 * Settles two questions for the table window from a kind number and from a table's size and
 * definition, changing nothing.
 */
#include "analysis/output/TableCommands.h"

#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"

namespace zizuzoz {

// Kinds 2 and 16 share dialog 167; 6 and 17 to 20 fall to 0.
int DefinitionDialogOfKind(int kind) {
  switch (kind) {
    case 1: return 143;
    case 2: return 167;
    case 3: return 179;
    case 4: return 181;
    case 5: return 183;
    case 7: return 186;
    case 8: return 187;
    case 9: return 190;
    case 10: return 214;
    case 11: return 215;
    case 12: return 228;
    case 13: return 241;
    case 14: return 260;
    case 15: return 275;
    case 16: return 167;
    case 21: return 287;
    default: return 0;
  }
}

bool CanSendToFactorial(const CTableau& table) {
  if (table.m_rows < 3 || table.m_columns < 3) return false;
  const CTraitement* definition = table.GetDefinition();
  // A missing definition passes on size alone.
  return !definition || definition->m_calculations.size() <= 1;
}

}  // namespace zizuzoz
