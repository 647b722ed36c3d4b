// Export of a sub-population: a copy of the survey database without the
// interviews the filter leaves out. The copy is made beside the target and
// renamed over it only when whole, so a failure leaves nothing new under the
// target name.
#pragma once

#include <functional>
#include <string>

#include "analysis/data/TablesReponses.h"

namespace zizuzoz {

class CVecteur;

// `interviews`: level 0's key map; `filter`: one value per row of it, 0 to
// leave the interview out. Records of interviews outside the map go too.
// `afterTable` (tests) runs after each response table is filtered.
bool ExportSubPopulation(const std::string& databasePath, const std::string& target, const KeyMap& interviews,
                         const CVecteur& filter, std::string& error,
                         const std::function<void(int table)>& afterTable = {});

}  // namespace zizuzoz
