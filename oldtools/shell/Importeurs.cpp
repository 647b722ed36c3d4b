#include "oldtools/shell/Importeurs.h"

namespace zuzevi {

// The importers come with their own work; until then nothing is imported.
// Sphinx, Destin, Access and delimited text are in oldtools/import.
bool ImporterExcel(platform::ui::forms::CCommonDialog&) { return false; }
bool ImporterQuestion(platform::ui::forms::CCommonDialog&) { return false; }

}  // namespace zuzevi
