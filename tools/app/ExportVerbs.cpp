#include "tools/app/ExportVerbs.h"

#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/store/DBStructureVirtual.h"
#include "tools/datamap/StackedExport.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/BatchParameters.h"

namespace nuvratools {

namespace {

// The stacked export the definition file `definitionfile` describes, to the
// file `datafile`; a question the definition names and the survey lacks is
// printed and left out. The exit code is the run's result.
bool StackedExportVerb(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.definitionfile.empty() || p.datafile.empty()) {
    error = p.definitionfile.empty() ? "le paramètre definitionfile (la définition de l'export empilé) est vide"
                                     : "le paramètre datafile (le fichier cible) est vide";
    c.exitCode = kStackedDefinitionUnusable;
    return false;
  }
  SStackedDefinition definition;
  std::vector<std::string> unknown;
  if (!LoadStackedExportDefinition(p.definitionfile, *c.opened->Questionnaire(), definition, error, &unknown)) {
    c.exitCode = kStackedDefinitionUnusable;
    return false;
  }
  for (const std::string& name : unknown)
    c.messages << "La question '" << name << "' de la définition n'existe pas dans le questionnaire\n";
  const int result = RunStackedExport(*c.opened->Data(), p.datafile, definition, error);
  c.exitCode = result;
  if (result != kStackedOk) return false;
  // Every interview of the survey is exported.
  std::vector<std::int32_t> ids;
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = c.opened->Data()->CreateStructure(&why);
  if (store && store->Open(true) && store->GetInterviewIds(ids))
    c.messages << "Exportation terminée : 0 erreur(s) - " << ids.size() << " interview(s)\n";
  return true;
}

}  // namespace

void AddExportVerbs(CBatchOperations& ops) { ops.verbs[kVerbStackedExport] = StackedExportVerb; }

}  // namespace nuvratools
