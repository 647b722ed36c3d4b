// A portfolio tree as text, one element a line with its depth and title, each
// computed table's cells after it: what two running programs compare.
#pragma once

#include <cstdio>
#include <string>

#include "analysis/portfolio/DossierFile.h"
#include "analysis/portfolio/ElementDossier.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz::test {

inline std::string PortfolioText(const DossierRefs& treeOrder) {
  std::string out;
  for (const CElementDossier* e : treeOrder) {
    out += std::to_string(e->m_level) + " " + e->GetTitle() + "\n";
    if (!e->IsComputed()) continue;
    const CTableau& t = *e->GetTable();
    out += "  " + std::to_string(t.m_rows) + "x" + std::to_string(t.m_columns) + ":";
    char cell[32];
    for (int r = 0; r < t.m_rows; ++r)
      for (int c = 0; c < t.m_columns; ++c) {
        std::snprintf(cell, sizeof cell, " %.17g", t.GetValue(r, c));
        out += cell;
      }
    out += "\n";
  }
  return out;
}

}  // namespace zizuzoz::test
