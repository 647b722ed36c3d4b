// Stx32's SYLK export of a table: labels as text cells, numbers in full
// with one of three pictures, merged blocks in their first cell. A ";" in
// a text is doubled and a line break becomes a space; missing and infinite
// values are left out. The file is put in place whole or not at all.
#pragma once

#include <cstdint>
#include <string>

#include "stats/Tableau.h"

namespace stx {

// 0, or -1 (the former file is then kept).
std::int32_t TBExporterDefTableauSLK(const std::string& chemin, const DefTableau& def);
// The file's text (line feeds as "\n"); false when the record is refused.
bool EcrireSLK(const DefTableau& def, std::string& texte);

}  // namespace stx
