#include "oldtools/shell/Importeurs.h"

namespace zuzevi {

// The importers come with their own work; until then nothing is imported.
// Sphinx, Destin, Access, delimited text and four-file surveys are in
// oldtools/import.
bool ImporterExcel(platform::ui::forms::CCommonDialog&) { return false; }

}  // namespace zuzevi
