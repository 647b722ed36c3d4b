// Stx32's RTF writers: a document composed piece by piece on a file
// number, or a one-table document in one call. Texts are cp1252 and go
// through the suite's RTF escaping. A document is kept in memory and put in
// place on closing (written beside its target and renamed), so a failed or
// interrupted write leaves the former file whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/Tableau.h"

namespace stx {

struct PoliceRTF {
  std::int16_t NumPolice = 0;  // in the caller's font list, from 0
  std::int16_t Gras = 0;
  std::int16_t Italique = 0;
  float Taille = 10;
};

// Opens a composed document: \f0 Times New Roman, then the caller's fonts.
// The file number, or -1 when the target's folder cannot take the file.
std::int32_t TBEcrireEnteteRTF(const std::string& chemin, std::span<const std::string> polices,
                               std::int16_t nbPolices, std::int16_t paysage);
// A heading or paragraph of level 1 to 5; the bytes written, or -1.
std::int32_t TBEcrireTexteRTF(std::int32_t fichier, const std::string& texte, std::int16_t niveau);
// The table with the three styles (label columns, column labels, numbers);
// -1 when the record cannot be laid out or the number names no document.
std::int32_t TBEcrireTableauRTF(std::int32_t fichier, const DefTableau& def,
                                std::span<const PoliceRTF> styles);
// A picture: the block's bytes (a PNG) as \pngblip, 11340 twips wide at 80 %.
std::int32_t TBEcrireMetaFileRTF(std::int32_t fichier, HGLOBAL image, std::int32_t largeur,
                                 std::int32_t hauteur);
// Ends and puts the document in place; 0, or -1 when that failed.
std::int32_t TBEcrireFinRTF(std::int32_t fichier);
// The one-table document; 0, or -1 (the former file is then kept).
std::int32_t TBExporterDefTableauRTF(const std::string& chemin, const DefTableau& def);

// The pieces, for the drawing and the tests.
std::string FormaterPoliceTitre(int niveau);
std::string FormaterPoliceRTF(int numero, float taille, bool gras, bool italique);
std::vector<std::int32_t> CalculerLargeursRTF(int largeurTotale, int colonnes, int colLibelles);
// The RTF text of a table (line feeds as "\n").
std::string EcrireTableauRTF(const GrilleTableau& g, bool paysage,
                             const std::string& policeLibelles, const std::string& policeColonnes,
                             const std::string& policeCellules);
// A cp1252 text as RTF.
std::string TexteRTF(const std::string& texte);

}  // namespace stx
