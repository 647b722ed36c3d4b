/*
 * Writes a table as a SYLK spreadsheet, a text of one record per line. EcrireSLK lays the table
 * out with PreparerGrille, then emits the fonts and number pictures, the header rows and the data
 * rows, taking labels from the grid but numbers from the stored values so that they stay numeric.
 * The export function builds this text first and touches the disk afterwards. Records rely on the
 * current row and cell set by earlier ones, so their order matters.
 */
#include "stats/Sylk.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/files/Files.h"

namespace stx {
namespace {

namespace mem = platform::memory;

// The size is in twentieths of a point, truncated: 10 points give M200.
std::string Police(const PoliceTableau& p) {
  std::string s = "P;F" + p.Nom + ";M" +
                  std::to_string(static_cast<long long>(std::trunc(p.Taille * 20.0))) + ";S";
  if (p.Gras != 0) s += "B";
  if (p.Italique != 0) s += "I";
  return s + "\n";
}

// 2 decimals give P0.00; zero or less gives a whole number, and more than 30 are cut to 30.
std::string Image(int decimales) {
  if (decimales <= 0) return "P;P0\n";
  return "P;P0." + std::string(static_cast<std::size_t>(std::min(decimales, 30)), '0') + "\n";
}

// A text between the record's quotes: ";" doubled, line breaks as spaces.
std::string Texte(const std::string& t) {
  std::string s = "\"";
  for (char c : t) {
    if (c == ';')
      s += ";;";
    else if (c == '\r' || c == '\n')
      s += ' ';
    else
      s += c;
  }
  return s + "\"";
}

// Truncates toward zero, so 2.7 gives "++" and -0.5 an empty text. Beyond 3 either way the text is
// empty too.
std::string Symbole(double v) {
  static const char* const kSymboles[] = {"---", "--", "-", "", "+", "++", "+++"};
  double t = std::trunc(v);
  return t >= -3 && t <= 3 ? kSymboles[static_cast<int>(t) + 3] : "";
}

// A null handle, a negative index or one past the block's end reads as 0, the default kind, so a
// short type list is accepted.
std::int16_t Element(HGLOBAL h, std::int64_t i) {
  if (h == 0 || i < 0) return 0;
  std::size_t n = mem::GlobalSize(h) / sizeof(std::int16_t);
  if (static_cast<std::size_t>(i) >= n) return 0;
  std::int16_t v;
  std::memcpy(&v, static_cast<const char*>(mem::GlobalLock(h)) + i * sizeof v, sizeof v);
  mem::GlobalUnlock(h);
  return v;
}

}  // namespace

bool EcrireSLK(const DefTableau& def, std::string& out) {
  GrilleTableau g;
  if (!PreparerGrille(def, g, '.')) return false;
  // The values are copied out row by row as stored, so the block is unlocked before the text is
  // built.
  std::vector<double> valeurs(static_cast<std::size_t>(def.NbLignes) * def.NbColonnes);
  if (!valeurs.empty()) {
    std::memcpy(valeurs.data(), mem::GlobalLock(def.hValeurs), valeurs.size() * sizeof(double));
    mem::GlobalUnlock(def.hValeurs);
  }
  std::vector<std::int16_t> kinds;  // by stored column, else by stored row
  // Column types win when both lists exist.
  const bool parColonnes = def.hTypesColonnes != 0;
  const std::int64_t nKinds = parColonnes ? def.NbColonnes : def.NbLignes;
  for (std::int64_t i = 0; i < nKinds; ++i)
    kinds.push_back(Element(parColonnes ? def.hTypesColonnes : def.hTypesLignes, i));

  out = "ID;PWXL;N;E\n";
  // Record order is meaningful: "P;P0" is picture 0 and the three decimal formats are pictures 1
  // to 3, which the F records below pick by number.
  out += Police(def.PoliceCellules) + Police(def.PoliceLignes) + Police(def.PoliceColonnes);
  out +=
      "P;P0\n" + Image(def.NbDecimales[0]) + Image(def.NbDecimales[1]) + Image(def.NbDecimales[2]);
  MarcheFusion marche(g.Cols());
  for (int i = 0; i < g.enTetes; ++i) {
    marche.DebutLigne();
    bool enregistre = false;
    for (int c = 0; c < g.Cols(); ++c) {
      bool finH, finV;
      if (!marche.Avancer(c, g.fusV[g.At(i, c)], g.fusH[g.At(i, c)], true, finH, finV)) continue;
      // The label columns of the header rows carry the table's title instead of the grid's text.
      const std::string t = Texte(c < g.colLibelles ? def.Titre : g.textes[g.At(i, c)]);
      const std::string y = std::to_string(i + 1), x = std::to_string(c + 1);
      if (c == 0) {
        out += "C;Y" + y + ";X1;K" + t + "\nF;SDM1;X1\n";
      } else {
        // Y is written once per row; later records of the row inherit it and give just X.
        out += enregistre ? "C;X" + x + ";K" + t + "\n" : "C;Y" + y + ";X" + x + ";K" + t + "\n";
        out += "F;SDM2;X" + x + "\n";
      }
      enregistre = true;
    }
  }
  for (int r = 0; r < g.lignes; ++r) {
    const int R = g.enTetes + r;
    const std::string y = std::to_string(R + 1);
    marche.DebutLigne();
    bool enregistre = false;
    for (int j = 0; j < g.colLibelles; ++j) {
      bool finH, finV;
      if (!marche.Avancer(j, g.fusV[g.At(R, j)], g.fusH[g.At(R, j)], true, finH, finV)) continue;
      const std::string x = std::to_string(j + 1), t = Texte(g.textes[g.At(R, j)]);
      out += enregistre ? "C;X" + x + ";K" + t + "\n" : "C;Y" + y + ";X" + x + ";K" + t + "\n";
      enregistre = true;
    }
    out += "F;SDM1;X1\n";
    for (int c = 0; c < g.colonnes; ++c) {
      const int C = g.colLibelles + c;
      bool finH, finV;
      if (!marche.Avancer(C, g.fusV[g.At(R, C)], g.fusH[g.At(R, C)], true, finH, finV)) continue;
      // A transposed table shows stored rows as columns. With 4 stored columns, shown row 1 and
      // column 2 is stored row 2, column 1, so element 9.
      const std::int64_t sr = g.transposee ? c : r, sc = g.transposee ? r : c;
      const double v = valeurs[static_cast<std::size_t>(sr * def.NbColonnes + sc)];
      // Missing, infinite and not-a-number values get no record, which leaves the cell empty.
      if (v == kValeurManquante || !std::isfinite(v)) continue;
      int kind = kinds.empty() ? 0 : kinds[static_cast<std::size_t>(parColonnes ? sc : sr)];
      if (kind < 0 || kind > 3) kind = 0;
      const std::string x = std::to_string(C + 1);
      // When no label has set the row yet, this bare record does, because the F record below gives
      // only a column.
      if (!enregistre) out += "C;Y" + y + ";X" + x + "\n";
      enregistre = true;
      // The format record also moves to the cell, so the C record after it needs no position.
      // Kinds 0 to 2 use pictures 1 to 3; kind 3, shown as a symbol, uses picture 1.
      out += "F;P" + std::to_string(kind == 3 ? 1 : kind + 1) + ";X" + x + "\n";
      if (kind == 3) {
        out += "C;K\"" + Symbole(v) + "\"\n";
      } else {
        // The largest double takes 309 digits, plus sign, point and 6 decimals, so 400 characters
        // suffice. to_chars ignores the locale and writes a point.
        char buf[400];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        out += "C;K" + std::string(buf, ec == std::errc() ? end : buf) + "\n";
      }
    }
  }
  out += "E\n";
  return true;
}

// A failed layout returns before the path is looked at. An empty path, a path naming a folder or a
// missing folder also gives -1, and a bare file name is checked against ".".
std::int32_t TBExporterDefTableauSLK(const std::string& chemin, const DefTableau& def) {
  std::string text;
  if (!EcrireSLK(def, text)) return -1;
  std::string folder = platform::files::FolderOf(chemin);
  if (chemin.empty() || platform::files::FolderExists(chemin) ||
      !platform::files::FolderExists(folder.empty() ? "." : folder))
    return -1;
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  platform::files::RemoveDeadTemporaries(chemin);
  return platform::files::WriteFileAtomic(chemin, crlf) ? 0 : -1;
}

}  // namespace stx
