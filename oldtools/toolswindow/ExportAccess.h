// The export of chosen questions into one flat table "Exportation Nuvra" of
// a new database of the suite's own format ("Base SQLite", `.sqlite`; Access
// cannot open it, any SQLite client and the suite's Access importers can): one row per
// interview, one column per answer position and loop iteration, closed
// answers as their labels.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/jet/Value.h"

namespace zuzevi {

struct ResultatExportAccess {
  bool fini = false;
  std::int32_t interviews = 0;
  std::int32_t colonnes = 0;
  std::string erreur;
};

// Every "." becomes a space; leading and trailing spaces go.
std::string EnleverPoint(const std::string& texte);
// A closed answer in clear: a label, a special caption or Null.
platform::jet::Value DonnerModaliteEnClair(const platform::jet::Value& valeur, std::int16_t question);

// `questions` are questionnaire indexes in questionnaire order. The file is
// built beside `chemin` and renamed over it once whole: a name clash (shown),
// a choice giving no column, a name the engine refuses or any failure while
// the file is built or filled leaves no new file and an earlier one whole.
// A survey without response tables gives the table without rows and text
// 1341.
ResultatExportAccess ExporterAccess(const std::string& chemin, const std::vector<std::int16_t>& questions);

// The menu command: the picker over the whole outline with the field count
// (mode 0), then the file; `montrer` shows the picker with Echange set and
// leaves its result there. A cancel at either step creates nothing.
bool CommandeExporterAccess(const std::function<void()>& montrer,
                            const std::function<std::optional<std::string>()>& choisirFichier);

}  // namespace zuzevi
