// Stx32's drawing: factor maps, tables and the focus frame on a wxDC. Each
// drawing is first laid out as a list of strokes and texts measured by a
// platform/ui text measurer (the fixed-metric one in tests), then painted.
#pragma once

#include <wx/dc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "platform/ui/TextMeasurer.h"
#include "stats/Mapping.h"
#include "stats/Tableau.h"
#include "stats/Vectors.h"

namespace stx {

// One stroke or text, in device coordinates.
struct Trace {
  enum class Sorte { Ligne, Ellipse, Polygone, Texte };
  Sorte sorte = Sorte::Ligne;
  std::vector<wxPoint> points;  // a polyline, two corners, a polygon, a text's top-left
  std::uint32_t couleur = 0;    // pen, brush or text (red in the low byte)
  int largeur = 1;              // pen width
  bool rempli = false;          // ellipse and polygon: filled with `couleur`
  std::string texte;            // UTF-8, one line
  platform::ui::CTextFont police;
};
using Traces = std::vector<Trace>;

void Rendre(wxDC& dc, const Traces& traces);
// The font of a label or cell of `hauteur` pixels.
platform::ui::CTextFont PoliceDeHauteur(const std::string& nom, int hauteur, bool gras,
                                        bool italique);

// ---- factor maps ---------------------------------------------------------

Traces TracerMapping(const CadreEcran& e, const CadreDonnees& f1, const CadreDonnees& f2,
                     const StyleJeu& s1, const StyleJeu& s2, const JeuPoints jeux[2], int dx,
                     int dy, const platform::ui::CTextMeasurer& mesure);
Traces TracerApercuSymbole(int largeur, int hauteur, const FormatPoint& f,
                           const platform::ui::CTextMeasurer& mesure);

void MAPDessinerMapping(wxDC& dc, const CadreEcran& e, const CadreDonnees& f1,
                        const CadreDonnees& f2, const StyleJeu& s1, const StyleJeu& s2,
                        const JeuPoints jeux[2], std::int16_t dx, std::int16_t dy);
// The map as a PNG of (Droite + 50) x (Bas + 50) pixels on white, in a new block.
HGLOBAL MAPDonnerMetaFile(const CadreEcran& e, const CadreDonnees& f1, const CadreDonnees& f2,
                          const StyleJeu& s1, const StyleJeu& s2, const JeuPoints jeux[2]);
// The map on the clipboard as a picture of 200 mm square; false when the
// clipboard cannot take it.
bool MAPCopierMapping(const CadreEcran& e, const CadreDonnees& f1, const CadreDonnees& f2,
                      const StyleJeu& s1, const StyleJeu& s2, const JeuPoints jeux[2]);
// The map as a picture of an open RTF document; -1 when it is not open.
std::int32_t MAPExporterMappingRTF(std::int32_t fichier, const CadreEcran& e,
                                   const CadreDonnees& f1, const CadreDonnees& f2,
                                   const StyleJeu& s1, const StyleJeu& s2, const JeuPoints jeux[2]);
void MAPDessinerApercuSymbole(wxDC& dc, const FormatPoint& f);

// A copy of a picture's bytes (a PNG block) in a new block; 0 for none.
HGLOBAL VBCopierHMetaFile(HGLOBAL image);

// The dotted focus frame; the second call on the same context and rectangle
// puts back what the first covered.
bool DessinerFocusRect(wxDC& dc, const RECT* rect);

// ---- tables --------------------------------------------------------------

struct MiseEnPageTableau {
  std::vector<int> gauche, droite;  // column edges before narrowing
  int hauteur = 0;                  // drawn height
  int bordDroit = 0;                // the table's right edge
  std::vector<int> hauteursLignes;  // by grid row, drawn or not
  std::vector<bool> dessinee;       // by grid row
};

// Breaks the words wider than [gauche, droite) where they overflow; the
// text unchanged when it fits or the width is 1 or less.
std::string CouperMotsLongs(const std::string& texte, int gauche, int droite,
                            const platform::ui::CTextFont& police,
                            const platform::ui::CTextMeasurer& mesure);
// Lines of a text wrapped at words within `largeur` (line feeds kept).
std::vector<std::string> LignesCoupees(const std::string& texte, int largeur,
                                       const platform::ui::CTextFont& police,
                                       const platform::ui::CTextMeasurer& mesure);

// The table's strokes and texts in a client area of `largeurClient` x
// `basClient`; false when the record cannot be laid out.
bool TracerTableau(int haut, int decalage, const DefTableau& def, double zoom, bool fixes,
                   int largeurClient, int basClient, const platform::ui::CTextMeasurer& mesure,
                   Traces& traces, MiseEnPageTableau& page);
void TBDessinerDefTableau(std::int32_t haut, std::int32_t decalage, wxDC& dc, const DefTableau& def,
                          double zoom, std::int16_t fixes, std::int32_t* hauteur,
                          std::int32_t* bordDroit);
std::int32_t TBDessinerDefTableauOld(std::int32_t haut, wxDC& dc, const DefTableau& def,
                                     double zoom);

}  // namespace stx
