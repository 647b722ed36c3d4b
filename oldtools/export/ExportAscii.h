// The ASCII export: the chosen questions as delimited text, one line per
// interview after an optional line of column names, closed answers as
// response texts or positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oldtools/export/ExportFixe.h"
#include "oldtools/export/VariablesExport.h"

namespace zuzevi {

struct ResultatExportAscii {
  IssueExport issue = IssueExport::Echec;
  std::int32_t lignes = 0;  // interviews written
  std::string erreur;
};

// `questions` are questionnaire indices in questionnaire order. The file is
// written beside its target and renamed once whole. A survey without
// response tables gives an empty file and text 1341; a complete export
// shows text 1343.
ResultatExportAscii ExporterAscii(const std::string& chemin, const SeparateursExport& sep, std::int16_t nombre,
                                  const std::vector<std::int32_t>& questions, bool noms, bool enNumeros);

}  // namespace zuzevi
