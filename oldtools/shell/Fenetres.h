// The window helpers of the shared module: centre a window on the screen,
// take it out of the topmost band.
#pragma once

#include <cstdint>

class wxTopLevelWindow;

namespace zuzevi {

// Moves the window to the centre of the screen, keeping its size (a window
// larger than the screen gets a negative position).
void CentrerFeuille(wxTopLevelWindow& feuille);
// With a false flag the window leaves the topmost band and is shown, keeping
// its place and size and without taking the activation; a true flag does
// nothing.
void MettreAuPremierPlan(wxTopLevelWindow& feuille, std::int16_t drapeau);

}  // namespace zuzevi
