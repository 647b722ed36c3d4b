/*
 * Turns a table record into a grid of display cells that an exporter can read without caring
 * whether the table was transposed. PreparerGrille checks the record's counts, then fills texts,
 * alignments and spans, reading the memory blocks through Lecture and printing numbers from the
 * format strings of ConstruireFormatNombre. The decimal separator is passed in by the caller, so
 * filling the grid does not consult the locale. MarcheFusion is a separate walk over the spans: it
 * takes the cells in row order and tells which of them open a merged block.
 */
#include "stats/Tableau.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>

namespace stx {
namespace {

namespace mem = platform::memory;

// A locked block read as an array of T, its count from the block's size.
template <class T>
class Lecture {
 public:
  // The lock lasts as long as the object. A zero handle or a failed lock leaves the count at 0, so
  // that reads give 0 instead of touching memory.
  explicit Lecture(HGLOBAL h) : m_h(h) {
    if (h != 0) {
      m_data = static_cast<const unsigned char*>(mem::GlobalLock(h));
      // Trailing bytes too few for a whole T are not counted.
      if (m_data != nullptr) m_count = mem::GlobalSize(h) / sizeof(T);
    }
  }
  ~Lecture() {
    if (m_data != nullptr) mem::GlobalUnlock(m_h);
  }
  // A copy would unlock the same block a second time.
  Lecture(const Lecture&) = delete;
  Lecture& operator=(const Lecture&) = delete;
  bool Present() const { return m_data != nullptr; }
  std::size_t Count() const { return m_count; }
  // 0 past the end or without a block.
  T operator[](std::size_t i) const {
    T v{};
    // memcpy reads the value whatever the alignment of the block.
    if (i < m_count) std::memcpy(&v, m_data + i * sizeof(T), sizeof(T));
    return v;
  }

 private:
  HGLOBAL m_h;
  const unsigned char* m_data = nullptr;
  std::size_t m_count = 0;
};

std::string Libelle(const TableauChaines& t, std::int32_t i) {
  if (t.NbChaines <= 0 || t.hIndex == 0) return {};
  std::string s = STRRenvoyerChaine(&t, i);
  if (s.size() > kLongueurMaxLibelle) s.resize(kLongueurMaxLibelle);
  return s;
}

const char* Symbole(double v) {
  // An infinite or huge score (a cell of no spread) has no symbol: casting it
  // to an integer would be undefined.
  if (!(std::fabs(v) < 4.0)) return " ";
  // trunc drops the fraction towards zero: 2.7 gives "++", while -0.9 gives 0 and so a blank.
  switch (static_cast<long long>(std::trunc(v))) {
    case -3:
      return "---";
    case -2:
      return "--";
    case -1:
      return "-";
    case 1:
      return "+";
    case 2:
      return "++";
    case 3:
      return "+++";
    default:
      return " ";
  }
}

}  // namespace

// Only the first byte of the locale's decimal point is kept, as FormaterNombre replaces one
// character by one character.
char LireSeparateurDecimal() {
  const std::lconv* lc = std::localeconv();
  return lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] != '\0'
             ? lc->decimal_point[0]
             : '.';
}

std::string ConstruireFormatNombre(int decimales, bool parentheses, bool pourcent) {
  std::string f = parentheses ? "( " : "";
  if (decimales >= 0 && decimales <= 3) f += "%." + std::to_string(decimales) + "lf";
  // The sign is doubled because FormaterNombre turns "%%" back into a single one.
  if (pourcent) f += " %%";
  if (parentheses) f += " )";
  return f;
}

std::string FormaterNombre(const std::string& format, double valeur, char separateur) {
  // The format's own pieces, the number printed in the C locale's way.
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "%%") == 0) {
      out += '%';
      ++i;
    } else if (format.compare(i, 2, "%.") == 0 && i + 4 < format.size() + 1 &&
               format.compare(i + 3, 2, "lf") == 0) {
      int precision = format[i + 2] - '0';
      // Room for any finite double in fixed notation: at most 309 digits before the point, a sign,
      // the point and a one-digit number of decimals.
      char buf[400];
      auto [end, ec] =
          std::to_chars(buf, buf + sizeof buf, valeur, std::chars_format::fixed, precision);
      std::string n(buf, ec == std::errc() ? end : buf);
      for (char& c : n)
        if (c == '.') c = separateur;
      out += n;
      // The piece "%.1lf" has five characters; the loop's own step skips the fifth.
      i += 4;
    } else {
      out += format[i];
    }
  }
  return out;
}

// The counts are the cells beyond the first: v = 1 covers two rows, h = 2 three columns. Cells
// must come from left to right, with DebutLigne before each row, since one horizontal counter
// serves the whole row. For h = 2 followed by zeros it goes 2, 1, 0: the first cell starts the
// block and the third sets finBlocHorizontal.
bool MarcheFusion::Avancer(int c, std::uint16_t v, std::uint16_t h, bool commit,
                           bool& finBlocHorizontal, bool& finBlocVertical) {
  bool debut = false;
  int& reste = m_resteVertical[static_cast<std::size_t>(c)];
  if (reste > 0) {
    finBlocVertical = reste == 1;
    // Without commit the column's counter stays as it is, so a row can be walked several times.
    // Exactly one walk of each row has to commit, or the rows below lose step.
    if (commit) --reste;
    if (m_resteHorizontal > 0) --m_resteHorizontal;
    m_resteHorizontal += h;
  } else {
    // Also set for a cell covered from the left, so that each column of a wide block counts its
    // own rows below.
    if (commit) reste = v;
    finBlocVertical = v == 0;
    if (m_resteHorizontal == 0) {
      m_resteHorizontal = h;
      debut = true;
    } else {
      --m_resteHorizontal;
    }
  }
  finBlocHorizontal = m_resteHorizontal == 0;
  return debut;
}

bool PreparerGrille(const DefTableau& def, GrilleTableau& g, char separateur) {
  if (def.NbNiveauxLignes < 1 || def.NbNiveauxLignes > 3 || def.NbNiveauxColonnes < 0 ||
      def.NbNiveauxColonnes > 3 || def.NbColonnes < 0 || def.NbLignes < 0)
    return false;
  // Stored rows become display columns when transposed, so a record of 32767 rows or more is shown
  // untransposed whatever it asks for.
  bool transposee = def.EstTransposee != 0 && def.NbLignes < 32767;
  // The column levels would become the label columns, and at least one is needed.
  if (transposee && def.NbNiveauxColonnes == 0) return false;
  // Widened to 64 bits so that the products below cannot overflow.
  const std::int64_t storedRows = def.NbLignes, storedCols = def.NbColonnes;
  Lecture<double> valeurs(def.hValeurs);
  if (storedRows * storedCols > 0 &&
      valeurs.Count() < static_cast<std::size_t>(storedRows * storedCols))
    return false;
  // The grid must fit memory: a hostile count is refused, not allocated.
  const std::int64_t cells = (storedRows + 3) * (storedCols + 3);
  if (cells > (std::int64_t{1} << 28)) return false;

  // Every refusal lies above this line, which leaves the caller's grid as it was.
  g = GrilleTableau{};
  g.transposee = transposee;
  g.enTetes = transposee ? def.NbNiveauxLignes : def.NbNiveauxColonnes;
  g.colLibelles = transposee ? def.NbNiveauxColonnes : def.NbNiveauxLignes;
  g.lignes = static_cast<int>(transposee ? storedCols : storedRows);
  g.colonnes = static_cast<int>(transposee ? storedRows : storedCols);
  const std::size_t n = static_cast<std::size_t>(g.Rows()) * g.Cols();
  g.textes.assign(n, std::string());
  g.alignements.assign(n, 0);
  g.fusV.assign(n, 0);
  g.fusH.assign(n, 0);

  // Labels: the header rows read the column levels of the display.
  const TableauChaines* enTete = transposee ? def.LibellesLignes : def.LibellesColonnes;
  const TableauChaines* cote = transposee ? def.LibellesColonnes : def.LibellesLignes;
  for (int i = 0; i < g.enTetes; ++i) {
    for (int j = 0; j < g.colLibelles; ++j)
      g.textes[g.At(i, j)] = j == 0 ? def.Titre : std::string();
    for (int k = 0; k < g.colonnes; ++k) {
      g.textes[g.At(i, g.colLibelles + k)] = Libelle(enTete[i], k);
      g.alignements[g.At(i, g.colLibelles + k)] = 1;
    }
  }
  for (int r = 0; r < g.lignes; ++r)
    for (int j = 0; j < g.colLibelles; ++j) g.textes[g.At(g.enTetes + r, j)] = Libelle(cote[j], r);

  // Values.
  const std::string formats[3] = {
      ConstruireFormatNombre(def.NbDecimales[0], def.EntreParentheses[0] != 0, false),
      ConstruireFormatNombre(def.NbDecimales[1], def.EntreParentheses[1] != 0,
                             def.AvecPourcent != 0),
      ConstruireFormatNombre(def.NbDecimales[2], def.EntreParentheses[2] != 0, false)};
  Lecture<std::int16_t> typesLignes(def.hTypesLignes), typesColonnes(def.hTypesColonnes);
  // A row block that can be locked decides the kinds alone and the column block is ignored. Rows
  // past its end read as kind 0.
  const bool parLignes = typesLignes.Present();
  for (int r = 0; r < g.lignes; ++r) {
    for (int c = 0; c < g.colonnes; ++c) {
      // Maps the display cell back to the stored one. With 4 stored columns, transposed cell r =
      // 1, c = 2 is stored row 2, column 1, so value 2 * 4 + 1 = 9.
      const std::int64_t sr = transposee ? c : r, sc = transposee ? r : c;
      const double v = valeurs[static_cast<std::size_t>(sr * storedCols + sc)];
      int kind = parLignes ? typesLignes[static_cast<std::size_t>(sr)]
                           : typesColonnes[static_cast<std::size_t>(sc)];
      if (kind < 0 || kind > 3) kind = 0;
      std::string& t = g.textes[g.At(g.enTetes + r, g.colLibelles + c)];
      if (v == kValeurManquante || std::isnan(v))
        t = " ";
      else if (kind == 3)
        t = Symbole(v);
      else
        t = FormaterNombre(formats[kind], v, separateur);
      g.alignements[g.At(g.enTetes + r, g.colLibelles + c)] = transposee ? 1 : 2;
    }
  }

  // Spans, stored in the record's own grid, read transposed when needed.
  Lecture<std::uint16_t> verticales(def.hFusionsVerticales), horizontales(def.hFusionsHorizontales);
  // The span blocks cover the label cells too, so their rows are wider than those of the values.
  const std::int64_t storedGridCols = def.NbNiveauxLignes + storedCols;
  for (int r = 0; r < g.Rows(); ++r) {
    for (int c = 0; c < g.Cols(); ++c) {
      const std::int64_t sr = transposee ? c : r, sc = transposee ? r : c;
      const std::size_t k = static_cast<std::size_t>(sr * storedGridCols + sc);
      // Transposing turns a downward span into one to the right, so the two blocks change places.
      // An absent or short block reads as 0, which merges nothing.
      g.fusV[g.At(r, c)] = transposee ? horizontales[k] : verticales[k];
      g.fusH[g.At(r, c)] = transposee ? verticales[k] : horizontales[k];
    }
  }
  return true;
}

}  // namespace stx
