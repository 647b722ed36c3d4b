// The finished walk written into the survey database as a new interview:
// its row of response table 1, then its answers in the numbered response
// tables, level by level (the interview, then each loop iteration), all in
// one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/jet/Database.h"

namespace zuzevi {

// The highest NroTableReponse of a question that is not a heading.
std::int16_t DonnerNbreTablesReponse();
// The interview's key, or -1 when it could not be written: nothing of it
// stays and the reason was shown.
std::int32_t EcrireInterviewAleatoire();
// Entries premiere..derniere at one level; throws on any error (the caller
// rolls the whole interview back). A key path past five is refused.
bool EcrireReponsesNiveau(std::int32_t premiere, std::int32_t derniere,
                          std::vector<platform::jet::Recordset>& tables, std::int16_t niveau,
                          std::vector<std::int32_t>& cles, std::int16_t tableBoucle,
                          std::int16_t ordre);
bool ChercherLigneNiveau(platform::jet::Recordset& table, const std::vector<std::int32_t>& cles,
                         std::int16_t niveau);
void AjouterLigneNiveau(platform::jet::Recordset& table, const std::vector<std::int32_t>& cles,
                        std::int16_t niveau);

// Tests: called before each row is saved (a failure or a kill in between).
inline std::function<void()> CrochetEcritureInterview;

}  // namespace zuzevi
