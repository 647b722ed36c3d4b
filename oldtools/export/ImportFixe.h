// The fixed-width import: each non-blank line of the file becomes a new
// interview of the current survey database, read from the columns of the
// layout, all lines in one transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oldtools/export/Colonnage.h"

namespace zuzevi {

struct ResultatImportFixe {
  bool ok = false;
  std::int32_t lignes = 0;          // interviews added
  std::int32_t lignesCourtes = 0;   // lines shorter than a record
  std::int32_t ligneEnErreur = 0;   // the file's line number of a failure
  std::string erreur;
};

// The layout expanded by CalculerPositions. A failure rolls every line
// back and names the line; the properties record is updated after the
// commit.
ResultatImportFixe ImporterFixe(const std::string& chemin, const std::vector<ColonnageQuestion>& colonnage,
                                std::int16_t nombre, std::int32_t finEnregistrement);

}  // namespace zuzevi
