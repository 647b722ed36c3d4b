// Stx32's table definition record and the grid the table exports share:
// orientation, cell texts with their alignments, number formats, merged
// blocks in display coordinates and the walk over them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/StringArray.h"

namespace stx {

using platform::memory::HGLOBAL;

struct PoliceTableau {
  std::string Nom;
  float Taille = 10;
  std::int16_t Gras = 0;
  std::int16_t Italique = 0;
};

// The record's fields in its order; the caller keeps the blocks.
struct DefTableau {
  std::string Titre;
  PoliceTableau PoliceLignes, PoliceColonnes, PoliceCellules;
  std::int16_t EstTransposee = 0;
  std::int16_t EstPaysage = 0;
  std::int16_t NbDecimales[3] = {0, 0, 0};
  std::int16_t EntreParentheses[3] = {0, 0, 0};
  std::int16_t AvecPourcent = 0;
  std::int16_t NbNiveauxColonnes = 0;
  std::int16_t NbNiveauxLignes = 1;
  std::int16_t NbColonnes = 0;
  std::int32_t NbLignes = 0;
  TableauChaines LibellesLignes[3] = {};
  TableauChaines LibellesColonnes[3] = {};
  HGLOBAL hValeurs = 0;            // NbLignes x NbColonnes doubles
  HGLOBAL hFusionsVerticales = 0;  // 16-bit per stored grid cell
  HGLOBAL hFusionsHorizontales = 0;
  HGLOBAL hTypesLignes = 0;    // 16-bit kind per data row
  HGLOBAL hTypesColonnes = 0;  // 16-bit kind per data column
};

inline constexpr double kValeurManquante = -999999.99;
// Labels are cut to this many bytes.
inline constexpr std::size_t kLongueurMaxLibelle = 2047;

// The displayed table: (header rows + data rows) x (label columns + data
// columns) texts and alignments (0 left, 1 centred, 2 right), spans in
// display coordinates.
struct GrilleTableau {
  int enTetes = 0, colLibelles = 0, lignes = 0, colonnes = 0;
  bool transposee = false;
  std::vector<std::string> textes;
  std::vector<std::int16_t> alignements;
  std::vector<std::uint16_t> fusV, fusH;
  // The display's kinds of rows and columns as the values' kind rule reads them.
  int Rows() const { return enTetes + lignes; }
  int Cols() const { return colLibelles + colonnes; }
  std::size_t At(int r, int c) const { return static_cast<std::size_t>(r) * Cols() + c; }
};

// Fills `grille` from the record; false (nothing filled) when its counts
// are outside the layout (levels above 3, no label column, negative
// counts) or its value block is smaller than the table.
bool PreparerGrille(const DefTableau& def, GrilleTableau& grille, char separateurDecimal);
// The user's decimal point ("." in the C locale).
char LireSeparateurDecimal();
// "( %.1lf %% )" and the like; decimals outside 0 to 3 put in no number.
std::string ConstruireFormatNombre(int decimales, bool parentheses, bool pourcent);
// A value printed with such a format, "." replaced by the separator.
std::string FormaterNombre(const std::string& format, double valeur, char separateur);

// The merge walk over one pass of a grid: one counter per column for the
// rows still covered from above, one per row for the columns still covered
// from the left.
class MarcheFusion {
 public:
  explicit MarcheFusion(int colonnes) : m_resteVertical(colonnes, 0) {}
  void DebutLigne() { m_resteHorizontal = 0; }
  // One cell of column `c` with counts v and h; true when it starts a block.
  bool Avancer(int c, std::uint16_t v, std::uint16_t h, bool commit, bool& finBlocHorizontal,
               bool& finBlocVertical);
  int ResteHorizontal() const { return m_resteHorizontal; }

 private:
  std::vector<int> m_resteVertical;
  int m_resteHorizontal = 0;
};

}  // namespace stx
