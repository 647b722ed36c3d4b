/*
 * Lays a table out as Trace values for text lines, cell borders and an outer frame, which
 * TBDessinerDefTableau then paints. Column edges come first; each row is then walked from left to
 * right with MarcheFusion to find where merged blocks start, its height is measured, and its
 * traces are added only if it is in view. Rows must be taken in order, because the walk carries
 * its state from row to row and y grows by each height. Metrique caches character widths per font
 * for both word breaking and line wrapping.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/encoding/TextEncoding.h"
#include "stats/draw/Dessin.h"

namespace stx {
namespace {

using platform::ui::CTextFont;
using platform::ui::CTextMeasurer;

// Length of the UTF-8 sequence that starts with byte c.
std::size_t Longueur(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// Character widths of one font, each measured once.
class Metrique {
 public:
  // Holds references to the font and the measurer, so both must outlive this object. A width of -1
  // marks an ASCII character not yet measured.
  Metrique(const CTextFont& f, const CTextMeasurer& m) : m_font(f), m_mesure(m) {
    m_ascii.fill(-1);
  }
  // The width of the character at s[i]; n receives its length in bytes.
  int Largeur(const std::string& s, std::size_t i, std::size_t& n) {
    const auto c = static_cast<unsigned char>(s[i]);
    // A sequence cut off by the end of the string is shortened to the bytes left, so a caller
    // advancing by n never passes the end.
    n = std::min(Longueur(c), s.size() - i);
    if (c < 0x80) {
      if (m_ascii[c] < 0) m_ascii[c] = m_mesure.Measure(std::string_view(&s[i], 1), m_font).width;
      return m_ascii[c];
    }
    const std::string key = s.substr(i, n);
    auto it = m_autres.find(key);
    if (it != m_autres.end()) return it->second;
    const int w = m_mesure.Measure(key, m_font).width;
    m_autres.emplace(key, w);
    return w;
  }
  // Sums single character widths, which may differ slightly from measuring the whole string at
  // once.
  int Texte(const std::string& s, std::size_t from = 0, std::size_t to = std::string::npos) {
    int w = 0;
    to = std::min(to, s.size());
    for (std::size_t i = from, n = 1; i < to; i += n) w += Largeur(s, i, n);
    return w;
  }
  int Ligne() {
    if (m_ligne < 0) m_ligne = m_mesure.LineHeight(m_font);
    return m_ligne;
  }
  const CTextFont& Police() const { return m_font; }
  const CTextMeasurer& Mesure() const { return m_mesure; }

 private:
  const CTextFont& m_font;
  const CTextMeasurer& m_mesure;
  std::array<int, 128> m_ascii;
  std::map<std::string, int> m_autres;
  int m_ligne = -1;
};

// Adds line feeds inside words too wide for the column and leaves the rest as it is. With a width
// of 40 and characters 10 wide, abcdef becomes abcd, a line feed, then ef.
std::string Couper(const std::string& texte, int gauche, int droite, Metrique& m) {
  if (gauche + 1 >= droite) return texte;
  const int largeur = droite - gauche;
  // Word wrapping only overflows on a word wider than the line: the width of
  // the current word, carried along, tells where the drawing would overflow.
  std::string out;
  out.reserve(texte.size() + 8);
  int mot = 0;
  for (std::size_t i = 0, n = 1; i < texte.size(); i += n) {
    const char c = texte[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      n = 1;
      out += c;
      mot = 0;
      continue;
    }
    const int w = m.Largeur(texte, i, n);
    if (mot + w > largeur) {
      out += '\n';
      mot = 0;
    }
    out.append(texte, i, n);
    mot += w;
  }
  return out;
}

// Fills lines word by word and also ends one at each line feed. With a width of 50 and characters
// 10 wide, "aa bb cc" gives "aa bb" (20 + 10 + 20 = 50) and "cc". An empty text gives one empty
// line, and a final line feed adds one.
std::vector<std::string> Lignes(const std::string& texte, int largeur, Metrique& m) {
  std::vector<std::string> lignes;
  const int espace = m.Texte(" ");
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(texte.find('\n', start), texte.size());
    std::string ligne;
    int w = 0;
    std::size_t p = start;
    bool any = false;
    while (p < end) {
      std::size_t q = texte.find(' ', p);
      if (q == std::string::npos || q > end) q = end;
      const int ww = m.Texte(texte, p, q);
      // The first word of a line is accepted whatever its width, so a word wider than the line
      // gets a line of its own with no empty line before it.
      if (any && w + espace + ww > largeur) {
        lignes.push_back(ligne);
        ligne.clear();
        w = 0;
        any = false;
      }
      if (any) {
        ligne += ' ';
        w += espace;
      }
      ligne.append(texte, p, q - p);
      w += ww;
      any = true;
      // Steps over one space only. Further spaces become empty words, each adding its space back,
      // so runs inside a line are kept.
      p = q + 1;
    }
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    lignes.push_back(ligne);
    if (end >= texte.size()) break;
    start = end + 1;
  }
  return lignes;
}

struct Cellule {
  int gauche, droite;  // narrowed edges of the block
  std::vector<std::string> lignes;
};

}  // namespace

std::string CouperMotsLongs(const std::string& texte, int gauche, int droite,
                            const CTextFont& police, const CTextMeasurer& mesure) {
  Metrique m(police, mesure);
  return Couper(texte, gauche, droite, m);
}

std::vector<std::string> LignesCoupees(const std::string& texte, int largeur,
                                       const CTextFont& police, const CTextMeasurer& mesure) {
  Metrique m(police, mesure);
  return Lignes(texte, largeur, m);
}

bool TracerTableau(int haut, int decalage, const DefTableau& def, double zoom, bool fixes,
                   int largeurClient, int basClient, const CTextMeasurer& mesure, Traces& traces,
                   MiseEnPageTableau& page) {
  GrilleTableau g;
  // On failure the caller's traces and page keep their contents, as both are reset only below.
  if (!PreparerGrille(def, g, LireSeparateurDecimal())) return false;
  traces.clear();
  page = MiseEnPageTableau{};
  const int cols = g.Cols();
  // Column edges.
  if (fixes) {
    int x = 40;
    for (int c = 0; c < cols; ++c) {
      const int w = c == 0 ? 160 : c < g.colLibelles ? 160 : 80;
      page.gauche.push_back(x);
      page.droite.push_back(x + w);
      x += w;
    }
  } else {
    // Label columns weigh twice as much as the others. With a client width of 680, one label
    // column and four others, w = 600 / 6 = 100, so the labels run from 40 to 240 and the next
    // column from 240 to 340.
    const int parts = g.colonnes + 2 * g.colLibelles;
    const double w = parts > 0 ? (largeurClient - 80.0) / parts : 0;
    double x = 40;
    for (int c = 0; c < cols; ++c) {
      page.gauche.push_back(static_cast<int>(x));
      x = std::trunc(x + (c < g.colLibelles ? 2 * w : w));
      page.droite.push_back(static_cast<int>(x));
    }
  }
  page.bordDroit = page.droite.empty() ? 40 : page.droite.back();
  // Text uses edges 3 pixels inside the column; page keeps the full ones, and the borders add the
  // 3 back.
  std::vector<int> gauche(page.gauche), droite(page.droite);
  for (int c = 0; c < cols; ++c) {
    gauche[c] += 3;
    droite[c] -= 3;
  }
  // Fonts.
  auto police = [&](const PoliceTableau& p) {
    return PoliceDeHauteur(p.Nom, static_cast<int>(std::trunc(p.Taille * zoom * 1.3)), p.Gras != 0,
                           p.Italique != 0);
  };
  const CTextFont fLignes = police(def.PoliceLignes), fColonnes = police(def.PoliceColonnes),
                  fCellules = police(def.PoliceCellules);
  Metrique mLignes(fLignes, mesure), mColonnes(fColonnes, mesure), mCellules(fCellules, mesure);

  MarcheFusion marche(cols);
  int y = haut;
  for (int r = 0; r < g.Rows(); ++r) {
    const CTextFont& fDonnees = r < g.enTetes ? fColonnes : fCellules;
    Metrique& mDonnees = r < g.enTetes ? mColonnes : mCellules;
    // Rows out of view are still measured, since the position of later rows and the total height
    // depend on them.
    const bool visible = y >= -30 && y <= basClient;
    // Measured with commit 0 when the row is drawn (the drawing walk then
    // commits), with commit 1 when it is not; both see the same blocks.
    std::vector<Cellule> cellules(static_cast<std::size_t>(cols));
    std::vector<char> debut(static_cast<std::size_t>(cols), 0),
        finH(static_cast<std::size_t>(cols), 0);
    int h = 0;
    marche.DebutLigne();
    for (int c = 0; c < cols; ++c) {
      bool fh = false, fv = false;
      const bool start =
          marche.Avancer(c, g.fusV[g.At(r, c)], g.fusH[g.At(r, c)], !visible, fh, fv);
      debut[c] = start;
      finH[c] = fh;
      if (!start) continue;
      Metrique& m = c < g.colLibelles ? mLignes : mDonnees;
      const int last = std::min(cols - 1, c + marche.ResteHorizontal());
      const std::string text = platform::encoding::AnsiToUtf8(g.textes[g.At(r, c)]);
      Cellule& cell = cellules[c];
      cell.gauche = gauche[c];
      cell.droite = droite[last];
      // A block too narrow for text still counts 10 pixels, while a row in which no block starts
      // has height 0.
      int ch = 10;
      if (cell.gauche + 1 < cell.droite) {
        // A text on one line within its own column needs neither breaks nor wrapping.
        if (text.find('\n') == std::string::npos && m.Texte(text) <= droite[c] - gauche[c]) {
          cell.lignes.assign(1, text);
        } else {
          // Words are broken to the starting column's width, while the lines then fill the whole
          // merged block.
          cell.lignes = Lignes(Couper(text, gauche[c], droite[c], m), cell.droite - cell.gauche, m);
        }
        ch = static_cast<int>(cell.lignes.size()) * m.Ligne();
      }
      h = std::max(h, ch);
    }
    if (visible) {
      // Repeats the walk over the same columns, this time with commit set, so the state is ready
      // for the next row.
      marche.DebutLigne();
      for (int c = 0; c < cols; ++c) {
        bool fh = false, fv = false;
        marche.Avancer(c, g.fusV[g.At(r, c)], g.fusH[g.At(r, c)], true, fh, fv);
      }
    }
    page.hauteursLignes.push_back(h);
    page.dessinee.push_back(visible);
    if (visible) {
      const int bas = y + h;
      for (int c = 0; c < cols; ++c) {
        const CTextFont& f = c < g.colLibelles ? fLignes : fDonnees;
        if (debut[c]) {
          const Cellule& cell = cellules[c];
          if (cell.gauche + 1 < cell.droite) {
            const int lh = mesure.LineHeight(f);
            const std::int16_t a = g.alignements[g.At(r, c)];
            int ly = y;
            for (const std::string& line : cell.lignes) {
              const int w = mesure.Measure(line, f).width;
              int x = cell.gauche;
              // 1 centres, 2 aligns right and other values stay left: a line of 30 pixels in a
              // block of 80 is moved by 25 or by 50.
              if (a == 1)
                x = cell.gauche + (cell.droite - cell.gauche - w) / 2;
              else if (a == 2)
                x = cell.droite - w;
              if (!line.empty()) {
                Trace t;
                t.sorte = Trace::Sorte::Texte;
                t.points = {wxPoint(x + decalage, ly)};
                t.texte = line;
                t.police = f;
                traces.push_back(t);
              }
              ly += lh;
            }
          }
          // Only the top and right sides are drawn; the left side comes from the neighbour's right
          // side or the outer frame.
          Trace top;
          top.points = {wxPoint(cell.gauche + decalage - 3, y),
                        wxPoint(cell.droite + decalage + 3, y),
                        wxPoint(cell.droite + decalage + 3, bas)};
          traces.push_back(top);
        } else if (finH[c]) {
          // A cell that starts no block draws just a right side where the walk marks an end, so
          // the block's border runs on down.
          Trace side;
          side.points = {wxPoint(droite[c] + decalage + 3, y),
                         wxPoint(droite[c] + decalage + 3, bas)};
          traces.push_back(side);
        }
      }
    }
    y += h;
  }
  // Closes the outline over the height of all rows, hidden ones included, and comes last so it is
  // painted over the cell borders.
  Trace frame;
  frame.largeur = 2;
  frame.points = {wxPoint(40 + decalage, haut), wxPoint(page.bordDroit + decalage, haut),
                  wxPoint(page.bordDroit + decalage, y), wxPoint(40 + decalage, y),
                  wxPoint(40 + decalage, haut)};
  traces.push_back(frame);
  page.hauteur = y - haut;
  return true;
}

void TBDessinerDefTableau(std::int32_t haut, std::int32_t decalage, wxDC& dc, const DefTableau& def,
                          double zoom, std::int16_t fixes, std::int32_t* hauteur,
                          std::int32_t* bordDroit) {
  platform::ui::CWxTextMeasurer mesure(dc);
  const wxSize size = dc.GetSize();
  Traces traces;
  MiseEnPageTableau page;
  if (!TracerTableau(haut, decalage, def, zoom, fixes != 0, size.GetWidth(), size.GetHeight(),
                     mesure, traces, page))
    return;
  Rendre(dc, traces);
  if (hauteur != nullptr) *hauteur = page.hauteur;
  if (bordDroit != nullptr) *bordDroit = page.bordDroit;
}

std::int32_t TBDessinerDefTableauOld(std::int32_t haut, wxDC& dc, const DefTableau& def,
                                     double zoom) {
  std::int32_t hauteur = 0, bord = 0;
  // Proportional columns without a shift; the height stays 0 when the layout fails.
  TBDessinerDefTableau(haut, 0, dc, def, zoom, 0, &hauteur, &bord);
  return hauteur;
}

}  // namespace stx
