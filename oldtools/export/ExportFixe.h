// The fixed-width export: every interview of the current survey database
// as one Windows-1252 line ending in CR LF, each exported question in the
// columns of the layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oldtools/export/Colonnage.h"

namespace zuzevi {

enum class IssueExport { Fini, Arrete, SansTables, Echec };

struct ResultatExportFixe {
  IssueExport issue = IssueExport::Echec;
  std::int32_t interviews = 0;
  std::int32_t nonConformes = 0;  // values that did not fit
  std::string erreur;
};

// The layout already expanded by CalculerPositions. The file is written
// beside its target and renamed at the end (also when the user stops, with
// the lines written so far); a failure leaves an earlier file whole.
ResultatExportFixe ExporterFixe(const std::string& chemin, const std::vector<ColonnageQuestion>& colonnage,
                                std::int16_t nombre, std::int32_t finEnregistrement);

}  // namespace zuzevi
