/*
 * Works out a centred position for a top-level window and changes its topmost style, acting
 * directly on the window passed in.
 */
#include "oldtools/shell/Fenetres.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include "oldtools/shell/Reglages.h"

namespace zuzevi {

void CentrerFeuille(wxTopLevelWindow& feuille) {
  // A window that lies on no display falls back to display 0, because wxNOT_FOUND cast to unsigned
  // would not be a usable index.
  const wxRect ecran = wxDisplay(wxDisplay::GetFromWindow(&feuille) == wxNOT_FOUND
                                     ? 0u
                                     : static_cast<unsigned>(wxDisplay::GetFromWindow(&feuille)))
                           .GetGeometry();
  const wxSize taille = feuille.GetSize();
  const PositionFeuille p = PositionCentree(static_cast<float>(ecran.width), static_cast<float>(ecran.height),
                                            static_cast<float>(taille.x), static_cast<float>(taille.y));
  // The centred position is relative to the screen's corner, so its origin is added: on a display
  // starting at x = 1920, an offset of 300 gives 2220.
  feuille.Move(ecran.x + static_cast<int>(p.gauche), ecran.y + static_cast<int>(p.haut));
}

void MettreAuPremierPlan(wxTopLevelWindow& feuille, std::int16_t drapeau) {
  if (drapeau != 0) return;
  feuille.SetWindowStyleFlag(feuille.GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
  if (!feuille.IsShown()) feuille.ShowWithoutActivating();
}

}  // namespace zuzevi
