// The values of one looped question for one interview, one per combination
// of iterations (outermost loop slowest), read from its response table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oldtools/export/VariablesExport.h"

namespace platform::jet {
class Recordset;
class Value;
}

namespace zuzevi {

// `niveau` loops are still to walk (the caller passes the whole list's
// size, no keys and a counter at 0). A combination without a row leaves
// its column as the caller set it. The engine's errors reach the caller.
void ExtraireValeursBoucle(std::int16_t question, std::size_t niveau, const std::vector<std::int16_t>& boucles,
                           std::vector<platform::jet::Recordset>& tables, std::int32_t cle,
                           std::vector<std::int32_t>& cles, std::vector<std::string>& valeurs,
                           const VariablesExport& variables, std::size_t position, std::int16_t& combinaison,
                           const SeparateursExport& sep, bool enNumeros);

// The field, or Null when the table has no such column (a question whose
// column was never made is read as unanswered).
const platform::jet::Value& LireChamp(const platform::jet::Recordset& rs, const std::string& champ);

// One question outside loops, the recordset standing on its interview.
std::string LireValeurQuestion(std::int16_t question, const platform::jet::Recordset& rs, const SeparateursExport& sep,
                               bool enNumeros, bool dansBoucle);

}  // namespace zuzevi
