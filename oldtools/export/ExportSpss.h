// The SPSS export: the chosen questions of the current survey database into
// a .sav file, one case per interview, one set of variables per combination
// of iterations for a looped question. It shows its own messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oldtools/export/ExportFixe.h"

namespace zuzevi {

struct ResultatExportSpss {
  IssueExport issue = IssueExport::Echec;
  std::int32_t cas = 0;
  std::int32_t echecs = 0;  // value and case calls that failed
  std::string erreur;
};

// The ASCII letters, and the digits after the first letter.
std::string NettoyerNomVariable(const std::string& texte);

// `questions` are questionnaire indices in questionnaire order. Variables
// are named "Q" and their number, or after the short labels. A failure
// leaves no .sav behind and an earlier file whole.
ResultatExportSpss ExporterSPSS(const std::string& chemin, std::int16_t nombre,
                                const std::vector<std::int32_t>& questions, bool libellesCourts);

}  // namespace zuzevi
