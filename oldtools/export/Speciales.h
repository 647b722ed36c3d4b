// The special answers of a closed question appended to its response list:
// the semi-open response (-3), no answer (-1) and the typed semi-open texts
// (minus their code), as the layout exports and the SPAD base show them.
// Labels are UTF-8, as DonnerModalites gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::jet {
class Database;
}

namespace zuzevi {

// Appends (text 12, -3) for a semi-open question, then (text 3, -1) for one
// that allows no answer, at position `nombre` (arrays cut to the count).
void AjouterModalitesSpeciales(std::int16_t index, std::vector<std::string>& libelles,
                               std::vector<std::int32_t>& codes, std::int16_t& nombre);
// Appends (LibelleSemiOuverte, -3) and, when `tableExiste`, every text typed
// for the question in the order of "Index1", each with its negated code.
// The engine's errors reach the caller.
void LireReponsesSemiOuvertes(std::int16_t index, std::vector<std::string>& libelles,
                              std::vector<std::int32_t>& codes, std::int16_t& nombre, bool tableExiste,
                              platform::jet::Database& base);

}  // namespace zuzevi
