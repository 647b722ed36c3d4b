// Stx32's factor maps, the part without drawing: the caller's sets of
// points, their presentation, frames and placement.
#pragma once

#include <cstdint>
#include <string>

#include "platform/memory/GlobalMemory.h"
#include "stats/StringArray.h"

namespace stx {

using platform::memory::HGLOBAL;

struct JeuPoints {
  std::uint16_t Affichage = 1;  // 0 hidden, 3 with its unit circle
  std::int16_t ColonneX = 0, ColonneY = 1, NbColonnes = 2;
  HGLOBAL hCoordonnees = 0;  // NbPoints x NbColonnes doubles
  std::int32_t NbPoints = 0;
  const TableauChaines* pLibelles = nullptr;
};

struct FormatPoint {
  std::uint16_t AfficherTexte = 1;
  std::int16_t TypeSymbole = 1;  // 0 none, 1 cross, 2 disc, 3 triangle
  std::int16_t Gras = 0, Italique = 0;
  std::string NomPolice = "Arial";
  float TaillePolice = 8;
  std::int16_t TailleSymbole = 6;
  std::uint32_t CouleurTexte = 0, CouleurSymbole = 0;  // red in the low byte
};

struct StyleJeu {
  HGLOBAL hCouleurs = 0;  // NbPoints colours
  FormatPoint Format;
};

struct CadreDonnees {
  double XMin = -1, XMax = 1, YMax = 1, YMin = -1;
};
struct CadreEcran {
  double Gauche = 0, Droite = 0, Haut = 0, Bas = 0;
};

// The frame of the set's points, grown by 10%: away from 0 when the axis
// holds 0, else around the axis's centre. A set without points, or a flat
// axis, spans -1.1 to 1.1.
void MAPDonnerRectangleEnglobant(const JeuPoints* jeu, CadreDonnees* cadre);
// A new block of NbPoints (x, y) pairs; 0 when the coordinates do not fit.
HGLOBAL MAPDonnerPositionInitiale(const JeuPoints* jeu);

// Point i of a set (false when the block does not hold it).
bool LirePoint(const JeuPoints& jeu, std::int32_t i, double& x, double& y);
// Position on the area, before truncation.
double PlacerX(double x, const CadreDonnees& f, const CadreEcran& e, double dx);
double PlacerY(double y, const CadreDonnees& f, const CadreEcran& e, double dy);

}  // namespace stx
