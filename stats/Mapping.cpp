/*
 * Reads points out of a locked block of doubles, finds the frame that holds them and maps data
 * coordinates linearly to the screen. LirePoint does the bounds checks for both the frame and the
 * copy of positions; the frame then supplies the widths that PlacerX and PlacerY divide by.
 */
#include "stats/Mapping.h"

#include <cmath>
#include <cstring>

namespace stx {
namespace {

namespace mem = platform::memory;

void Agrandir(double& lo, double& hi) {
  // Tested first because 0 to 0 would also pass the next test and stay flat, leaving a zero width
  // to divide by.
  if (lo == hi) {
    lo = -1.1;
    hi = 1.1;
  } else if (lo <= 0 && hi >= 0) {
    lo *= 1.1;
    hi *= 1.1;
  } else {
    // Scaling the bounds themselves would cut off points: 2 to 4 would start at 2.2, while growing
    // around the centre 3 gives 1.9 to 4.1.
    const double centre = (lo + hi) / 2, half = (hi - lo) / 2 * 1.1;
    lo = centre - half;
    hi = centre + half;
  }
}

}  // namespace

bool LirePoint(const JeuPoints& jeu, std::int32_t i, double& x, double& y) {
  if (jeu.hCoordonnees == 0 || i < 0 || jeu.NbColonnes <= 0 || jeu.ColonneX < 0 ||
      jeu.ColonneY < 0 || jeu.ColonneX >= jeu.NbColonnes || jeu.ColonneY >= jeu.NbColonnes)
    return false;
  const std::size_t count = mem::GlobalSize(jeu.hCoordonnees) / sizeof(double);
  const std::size_t base = static_cast<std::size_t>(i) * static_cast<std::size_t>(jeu.NbColonnes);
  // The whole row must fit, not just the two columns read: point 3 of a 2-column set needs 8
  // doubles.
  if (base + static_cast<std::size_t>(jeu.NbColonnes) > count) return false;
  const auto* d = static_cast<const double*>(mem::GlobalLock(jeu.hCoordonnees));
  if (d == nullptr) return false;
  x = d[base + static_cast<std::size_t>(jeu.ColonneX)];
  y = d[base + static_cast<std::size_t>(jeu.ColonneY)];
  mem::GlobalUnlock(jeu.hCoordonnees);
  return true;
}

void MAPDonnerRectangleEnglobant(const JeuPoints* jeu, CadreDonnees* cadre) {
  CadreDonnees c{0, 0, 0, 0};
  bool any = false;
  for (std::int32_t i = 0; jeu != nullptr && i < jeu->NbPoints; ++i) {
    double x, y;
    if (!LirePoint(*jeu, i, x, y)) break;
    // A not-a-number taken as the first point would stay in the frame, since every later
    // comparison with it is false.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (!any) {
      c = {x, x, y, y};
      any = true;
      continue;
    }
    if (x < c.XMin) c.XMin = x;
    if (x > c.XMax) c.XMax = x;
    if (y > c.YMax) c.YMax = y;
    if (y < c.YMin) c.YMin = y;
  }
  Agrandir(c.XMin, c.XMax);
  Agrandir(c.YMin, c.YMax);
  *cadre = c;
}

HGLOBAL MAPDonnerPositionInitiale(const JeuPoints* jeu) {
  const std::int32_t n = jeu != nullptr && jeu->NbPoints > 0 ? jeu->NbPoints : 0;
  HGLOBAL h = mem::GlobalAlloc(mem::GHND, static_cast<std::size_t>(n) * 2 * sizeof(double));
  if (h == 0 || n == 0) return h;
  auto* out = static_cast<double*>(mem::GlobalLock(h));
  for (std::int32_t i = 0; i < n; ++i) {
    double x, y;
    // Unlike the frame, which keeps the points read so far, one unreadable point discards the
    // whole block.
    if (!LirePoint(*jeu, i, x, y)) {
      mem::GlobalUnlock(h);
      mem::GlobalFree(h);
      return 0;
    }
    out[2 * i] = x;
    out[2 * i + 1] = y;
  }
  mem::GlobalUnlock(h);
  return h;
}

double PlacerX(double x, const CadreDonnees& f, const CadreEcran& e, double dx) {
  return e.Gauche + (x - f.XMin) * (e.Droite - e.Gauche) / (f.XMax - f.XMin) - dx;
}

double PlacerY(double y, const CadreDonnees& f, const CadreEcran& e, double dy) {
  // YMax lands on Haut and YMin on Bas, less dy: with Haut 0, Bas 100 and a frame of -1 to 1, y =
  // 0 gives 50 - dy.
  return e.Haut - (y - f.YMax) * (e.Haut - e.Bas) / (f.YMin - f.YMax) - dy;
}

}  // namespace stx
