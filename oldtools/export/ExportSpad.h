// The SPAD base export (.sba): header, variables with their statistics,
// individuals and the rectangular matrix of the chosen closed and numeric
// questions, one variable (or yes/no set) per combination of iterations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oldtools/export/ExportFixe.h"

namespace zuzevi {

struct ResultatExportSpad {
  IssueExport issue = IssueExport::Echec;
  std::int32_t individus = 0;
  std::int32_t variables = 0;
  std::string erreur;
};

// "0." for -999999.99; otherwise up to 15 significant digits with a point,
// in exponent form (1E+30) only for very large or very small magnitudes.
std::string FormaterNombreSpad(double x);

// "I" and the individual's number on at least five digits (I00001, I100000).
std::string IdentifiantIndividuSpad(std::int32_t k);

// The combinations of iterations of a loop list (innermost first); 1 when
// the list is empty.
std::int32_t DonnerNbCombinaisons(const std::vector<std::int16_t>& boucles);
// Combination j: the level keys (outermost first), the identifier suffix
// (iteration numbers) and the label suffix (iteration texts, each followed
// by a blank). The innermost loop changes slowest.
void DecoderCombinaison(std::int32_t j, const std::vector<std::int16_t>& boucles, std::vector<std::int32_t>& cles,
                        std::string& suffixeIdent, std::string& suffixeLibelle);

// `questions` are questionnaire indices. Shows text 1341 (and writes no
// file) for a survey without response tables; any other failure is in the
// result and leaves an earlier file whole. `date` is the creation date
// written, dd/mm/yyyy (today when empty).
ResultatExportSpad ExporterBaseSpad(const std::string& chemin, std::int16_t nombre,
                                    const std::vector<std::int32_t>& questions, const std::string& date = {});

}  // namespace zuzevi
