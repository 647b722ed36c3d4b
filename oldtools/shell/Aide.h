// Zuzevi's help pages, built into the program and opened in the desktop's
// browser.
#pragma once

#include <string>

namespace zuzevi {

// Writes the pages into a folder of this run and opens the first in the
// browser; false with the reason when it cannot.
bool OuvrirAide(std::string* erreur = nullptr);

}  // namespace zuzevi
