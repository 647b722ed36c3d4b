/*
 * Composes RTF documents in memory and writes each to disk in one go when it is closed. Opening a
 * target hands out a file number that keys a shared map; the writers format their piece in a local
 * string and append it under that number, and closing takes the text out, ends it and saves it.
 * The pieces are plain concatenation, so the header has to come first, because it opens the outer
 * group and defines the fonts and styles that later pieces refer to by number. Tables from both
 * the piecewise and the one-call route go through PreparerGrille and then EcrireTableauRTF.
 */
#include "stats/Rtf.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/strings/RtfEscape.h"

namespace stx {
namespace {

namespace mem = platform::memory;

// Opens the colour table group that kCouleurs2 closes, so the two are appended together and in
// this order. The lone ";" after \colortbl is entry 0, the automatic colour, which makes black
// \cf1 and blue \cf2.
const char kCouleurs1[] =
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
    "\\red0\\green255\\blue0;"
    "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
    "\\red255\\green255\\blue255;";
const char kCouleurs2[] =
    "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;"
    "\\red128\\green0\\blue128;"
    "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
    "\\red192\\green192\\blue192;}\n";
// A4 in twips (1440 to the inch): 16840 by 11907, with margins of 1418, about 2.5 cm. Landscape
// swaps the two sizes here and also needs \lndscpsxn in the section text.
const char kPaysage[] = "\\paperw16840\\paperh11907\\margl1418\\margr1418\\margt1418\\margb1418";
const char kPortrait[] = "\\paperw11907\\paperh16840\\margl1418\\margr1418\\margt1418\\margb1418";
const char kSectionPaysage[] =
    "\\deftab1134\\ftnbj\\aenddoc\\hyphhotz425\\hyphcaps0 \\fet0\\sectd "
    "\\lndscpsxn\\linex0\\headery709\\footery709"
    "\\colsx709\n";
const char kSectionPortrait[] =
    "\\deftab1134\\ftnbj\\aenddoc\\hyphhotz425\\hyphcaps0 \\fet0\\sectd "
    "\\psz9\\linex0\\headery709\\footery709"
    "\\colsx709\n";

// An open document: its target and its text so far (line feeds as "\n").
struct Document {
  std::string chemin;
  std::string texte;
};

// Guards g_documents and g_prochain. It is held for a lookup and an append, while the formatting
// is done before it is taken.
std::mutex g_mutex;
std::map<std::int32_t, Document> g_documents;
// Counts up and is not wound back on closing, so the number of a closed document does not come to
// name a later one.
std::int32_t g_prochain = 1;

// Refuses an empty path, a path that is itself a folder and a target whose folder does not exist.
// A bare file name has no folder part and is checked against ".". Nothing is written here, so a
// document that is never closed leaves no trace on disk.
std::int32_t Ouvrir(const std::string& chemin) {
  std::string folder = platform::files::FolderOf(chemin);
  if (chemin.empty() || platform::files::FolderExists(chemin) ||
      !platform::files::FolderExists(folder.empty() ? "." : folder))
    return -1;
  std::lock_guard lock(g_mutex);
  std::int32_t n = g_prochain++;
  g_documents[n] = Document{chemin, {}};
  return n;
}

// Appends to an open document; false when the number names none.
bool Ajouter(std::int32_t fichier, const std::string& text) {
  std::lock_guard lock(g_mutex);
  auto it = g_documents.find(fichier);
  if (it == g_documents.end()) return false;
  it->second.texte += text;
  return true;
}

// The entry is moved out and erased under the lock, and the slow disk write happens after it is
// released, so other documents can go on meanwhile. The number is dead from then on even when the
// write fails: a second close returns -1.
std::int32_t Fermer(std::int32_t fichier) {
  Document d;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_documents.find(fichier);
    if (it == g_documents.end()) return -1;
    d = std::move(it->second);
    g_documents.erase(it);
  }
  // The brace ends the group that "{\rtf1" opened in the header.
  d.texte += "\n\\pard }";
  // Text mode: every line feed reaches the file as CR LF.
  std::string crlf;
  // The extra sixteenth is a guess at the number of line feeds; with more of them the string
  // simply grows.
  crlf.reserve(d.texte.size() + d.texte.size() / 16);
  for (char c : d.texte) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  platform::files::RemoveDeadTemporaries(d.chemin);
  return platform::files::WriteFileAtomic(d.chemin, crlf) ? 0 : -1;
}

std::string Nombre(long long v) { return std::to_string(v); }

}  // namespace

std::string TexteRTF(const std::string& texte) {
  return platform::strings::EscapeRtf(platform::encoding::AnsiToUtf8(texte),
                                      platform::strings::RtfEscapeStyle::kHexBytes);
}

// \fs counts half-points, so a heading has 15 - niveau points: level 1 gives \fs28 (14 points),
// level 5 gives \fs20 (10 points). Italic starts at level 3. The header's stylesheet and
// TBEcrireTexteRTF both use this, which keeps a style and its paragraphs alike.
std::string FormaterPoliceTitre(int niveau) {
  std::string s = "\\f0 \\b ";
  if (niveau >= 3) s += "\\i ";
  return s + "\\fs" + Nombre((15 - niveau) * 2) + " ";
}

// Half-points again, truncated: 10.5 gives \fs21 and 10.3 gives \fs20. The result has no closing
// space, so what follows must be a space or another control word; plain text would run into the
// last one.
std::string FormaterPoliceRTF(int numero, float taille, bool gras, bool italique) {
  std::string s = "\\plain\\f" + Nombre(numero) + "\\fs" +
                  Nombre(static_cast<long long>(std::trunc(taille * 2.0)));
  if (gras) s += "\\b";
  if (italique) s += "\\i";
  return s;
}

// Gives the right edge of each column, not its width, since that is what \cellx takes. A label
// column counts as two parts and a data column as one. For 9477 twips, 3 data columns and 1 label
// column there are 5 parts of 1895.4, giving edges 3790, 5685, 7580 and 9475. No columns at all
// gives an empty list.
std::vector<std::int32_t> CalculerLargeursRTF(int largeurTotale, int colonnes, int colLibelles) {
  std::vector<std::int32_t> bords;
  const int parts = colonnes + 2 * colLibelles;
  if (parts <= 0) return bords;
  const double w = static_cast<double>(largeurTotale) / parts;
  double bord = 0;
  for (int j = 0; j < colLibelles + colonnes; ++j) {
    // The truncated edge feeds the next step, so the lost fractions add up and the last edge can
    // end a few twips short of the total.
    bord = std::trunc(bord + (j < colLibelles ? 2 * w : w));
    bords.push_back(static_cast<std::int32_t>(bord));
  }
  return bords;
}

// RTF wants all cell definitions of a row before its contents, so each row is walked twice: once
// for borders and edges, once for texts. Both passes emit something for every column, merged or
// not, because the count of \cell has to match the count of \cellx. Borders of 30 twips frame the
// table, the header rows and the label columns; inner lines are 15.
std::string EcrireTableauRTF(const GrilleTableau& g, bool paysage,
                             const std::string& policeLibelles, const std::string& policeColonnes,
                             const std::string& policeCellules) {
  static const char* const kAlignements[] = {"\\ql ", "\\qc ", "\\qr "};
  const int cols = g.Cols();
  const std::vector<std::int32_t> bords =
      CalculerLargeursRTF(paysage ? 13644 : 9477, g.colonnes, g.colLibelles);
  // One walker serves the whole table, since a vertical merge started in one row has to be
  // remembered in the rows below.
  MarcheFusion marche(cols);
  std::string out;
  for (int r = 0; r < g.Rows(); ++r) {
    // Thick lines lie above the first row and the first data row, and below the last header row
    // and the last row. With 2 header rows out of 5, haut holds for r = 0 and 2, bas for r = 1 and
    // 4.
    const bool haut = r == 0 || r == g.enTetes;
    const bool bas = r == g.enTetes - 1 || r == g.Rows() - 1;
    const std::string& policeDonnees = r < g.enTetes ? policeColonnes : policeCellules;
    // \trowd resets the row properties to their defaults, so the borders below are repeated for
    // every row.
    out += "\\trowd \\trgaph70\\trleft-70 \n";
    out +=
        "\\trbrdrt\\brdrs\\brdrw30 \\trbrdrl\\brdrs\\brdrw30 \\trbrdrb\\brdrs\\brdrw30 "
        "\\trbrdrr\\brdrs\\brdrw30 "
        "\\trbrdrh\\brdrs\\brdrw15 \\trbrdrv\\brdrs\\brdrw15 \n";
    marche.DebutLigne();
    for (int c = 0; c < cols; ++c) {
      bool finH = false, finV = false;
      const bool debut =
          marche.Avancer(c, g.fusV[g.At(r, c)], g.fusH[g.At(r, c)], false, finH, finV);
      // A cell covered by a merge gets no thin top line, which would cut through a vertical merge;
      // the thick line is drawn regardless.
      if (debut)
        out += haut ? "\\clbrdrt\\brdrs\\brdrw30 " : "\\clbrdrt\\brdrs\\brdrw15 ";
      else if (haut)
        out += "\\clbrdrt\\brdrs\\brdrw30 ";
      if (bas)
        out += "\\clbrdrb\\brdrs\\brdrw30 ";
      else if (finV)
        out += "\\clbrdrb\\brdrs\\brdrw15 ";
      if (c == 0 || c == g.colLibelles) out += "\\clbrdrl\\brdrs\\brdrw30 ";
      if (c == g.colLibelles - 1 || c == cols - 1)
        out += "\\clbrdrr\\brdrs\\brdrw30 ";
      else if (debut ? marche.ResteHorizontal() == 0 : finH)
        out += "\\clbrdrr\\brdrs\\brdrw15 ";
      // \cellx ends the definition of the current cell, so its borders must already have been
      // written.
      out += "\\cellx" + Nombre(bords[static_cast<std::size_t>(c)]) + "\n";
    }
    out += "\\pard \\intbl \n";
    out += "{" + policeLibelles;
    marche.DebutLigne();
    for (int c = 0; c < cols; ++c) {
      // The label font opened the group; from the first data column on, the column-label or number
      // font takes over.
      if (c == g.colLibelles) out += policeDonnees + " ";
      bool finH = false, finV = false;
      if (marche.Avancer(c, g.fusV[g.At(r, c)], g.fusH[g.At(r, c)], true, finH, finV)) {
        const std::int16_t a = g.alignements[g.At(r, c)];
        // 0 is left, 1 centred, 2 right; any other value falls back to left.
        out += kAlignements[a >= 0 && a <= 2 ? a : 0];
        out += TexteRTF(g.textes[g.At(r, c)]);
        out += "\\cell ";
      } else {
        out += " \\cell ";
      }
    }
    // Without data columns the loop never reaches c == colLibelles, so the font switch is written
    // here instead.
    if (g.colonnes == 0) out += policeDonnees + " ";
    out += "}\n\\pard \\intbl{\\fs24 \\row }\n";
  }
  return out;
}

std::int32_t TBEcrireEnteteRTF(const std::string& chemin, std::span<const std::string> polices,
                               std::int16_t nbPolices, std::int16_t paysage) {
  std::int32_t f = Ouvrir(chemin);
  if (f < 0) return -1;
  std::string s = "{\\rtf1\\ansi \n\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}";
  // A negative count means no fonts, and one beyond the list is cut to it: 5 with 3 names writes
  // 3. The caller's font i, from 0, becomes \f(i + 1) because \f0 is taken.
  const std::size_t n = std::min<std::size_t>(nbPolices < 0 ? 0 : nbPolices, polices.size());
  for (std::size_t i = 1; i <= n; ++i)
    s += "{\\f" + Nombre(static_cast<long long>(i)) + "\\froman " + TexteRTF(polices[i - 1]) + ";}";
  s += "}\n";
  s += kCouleurs1;
  s += kCouleurs2;
  s += "{\\stylesheet {\\f0\\fs20\\lang1036 \\snext0 Normal;}";
  // Styles \s1 to \s5 are the ones TBEcrireTexteRTF names by level.
  for (int k = 1; k <= 5; ++k)
    s += "{\\s" + Nombre(k) + "\\sb240\\sa60\\keepn " + FormaterPoliceTitre(k) +
         "\\lang1036\\kerning28 \\sbasedon0\\snext0 heading " + Nombre(k) + ";}";
  s += "{\\*\\cs10 \\additive Default Paragraph Font;}}\n";
  s += paysage != 0 ? kPaysage : kPortrait;
  s += paysage != 0 ? kSectionPaysage : kSectionPortrait;
  Ajouter(f, s);
  return f;
}

// \s merely names the style, so the heading's font commands are repeated beside it for the text to
// look right. The result counts the RTF text appended, control words included, not the characters
// of the caller's text.
std::int32_t TBEcrireTexteRTF(std::int32_t fichier, const std::string& texte, std::int16_t niveau) {
  std::string s = "\\pard\\plain \\s" + Nombre(niveau) + " " + FormaterPoliceTitre(niveau) +
                  "{\\kerning0 " + TexteRTF(texte) + "}\\par";
  return Ajouter(fichier, s) ? static_cast<std::int32_t>(s.size()) : -1;
}

// Fewer than three styles or a failed layout return before anything is appended, so the document
// stays usable as it was. NumPolice counts from 0 in the caller's list, hence the + 1 past \f0.
std::int32_t TBEcrireTableauRTF(std::int32_t fichier, const DefTableau& def,
                                std::span<const PoliceRTF> styles) {
  if (styles.size() < 3) return -1;
  GrilleTableau g;
  if (!PreparerGrille(def, g, LireSeparateurDecimal())) return -1;
  std::string polices[3];
  for (int k = 0; k < 3; ++k)
    polices[k] = FormaterPoliceRTF(styles[k].NumPolice + 1, styles[k].Taille, styles[k].Gras != 0,
                                   styles[k].Italique != 0);
  return Ajouter(fichier,
                 EcrireTableauRTF(g, def.EstPaysage != 0, polices[0], polices[1], polices[2]))
             ? 0
             : -1;
}

// The display width is fixed at 11340 twips and the height follows the proportions: 800 by 400
// gives 5670. A width of 0 gives a height goal of 0 instead of a division by zero. A null handle
// or empty block leaves the picture group without data.
std::int32_t TBEcrireMetaFileRTF(std::int32_t fichier, HGLOBAL image, std::int32_t largeur,
                                 std::int32_t hauteur) {
  const std::size_t size = image != 0 ? mem::GlobalSize(image) : 0;
  const auto* bytes =
      size > 0 ? static_cast<const unsigned char*>(mem::GlobalLock(image)) : nullptr;
  const long long goal =
      largeur != 0
          ? static_cast<long long>(std::trunc(static_cast<double>(hauteur) / largeur * 11340))
          : 0;
  // A paragraph of its own: after a table the picture would sit in a cell
  // paragraph without a row, which readers drop.
  std::string s = "\\pard {\\pict\\pngblip\\picw" + Nombre(largeur) + "\\pich" + Nombre(hauteur) +
                  "\\picwgoal11340\\pichgoal" + Nombre(goal) + "\\picscalex80\\picscaley80";
  static const char kHex[] = "0123456789abcdef";
  s.reserve(s.size() + size * 2 + size / 127 + 16);
  for (std::size_t i = 0; bytes != nullptr && i < size; ++i) {
    // The break before byte 0 matters: without it the first hex digits would be read as part of
    // \picscaley80. Later ones keep lines at 254 digits.
    if (i % 127 == 0) s += '\n';
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 15];
  }
  if (bytes != nullptr) mem::GlobalUnlock(image);
  s += "}\n\\par \\par";
  return Ajouter(fichier, s) ? 0 : -1;
}

std::int32_t TBEcrireFinRTF(std::int32_t fichier) { return Fermer(fichier); }

// The grid is prepared before the document is opened, so a failed layout leaves no entry in the
// map; after a successful opening the code always reaches Fermer. The three fonts are \f0 to \f2
// here, so k is passed to FormaterPoliceRTF unshifted.
std::int32_t TBExporterDefTableauRTF(const std::string& chemin, const DefTableau& def) {
  GrilleTableau g;
  if (!PreparerGrille(def, g, LireSeparateurDecimal())) return -1;
  std::int32_t f = Ouvrir(chemin);
  if (f < 0) return -1;
  std::string s = "{\\rtf1\\ansi \n\\deff0{\\fonttbl";
  s += "{\\f0\\froman " + TexteRTF(def.PoliceLignes.Nom) + ";}";
  s += "{\\f1\\froman " + TexteRTF(def.PoliceColonnes.Nom) + ";}";
  s += "{\\f2\\froman " + TexteRTF(def.PoliceCellules.Nom) + ";}";
  s += "}\n";
  s += kCouleurs1;
  s += kCouleurs2;
  if (def.EstPaysage != 0) {
    s += kPaysage;
    s += "\\deftab1134\\widowctrl\\ftnbj\\aenddoc\\hyphhotz425\\hyphcaps0 \\fet0\\sectd "
         "\\lndscpsxn\\linex0\\headery709"
         "\\footery709\\colsx709\n";
    s += "\\plain";
  } else {
    s += kPortrait;
    s += kSectionPortrait;
    s += "\\sectd\\pard\\qc\\sl240 \\plain";
  }
  // The title uses the label font, bold and underlined. The \plain and \pard after it keep that
  // formatting, and the centring in portrait, from carrying over into the table.
  s += "\\b\\ul\\f0\\fs" +
       Nombre(static_cast<long long>(std::trunc(def.PoliceLignes.Taille * 2.0))) + "\\cf0 " +
       TexteRTF(def.Titre) + "\\plain\\par\\par\\pard\n";
  const PoliceTableau* p[3] = {&def.PoliceLignes, &def.PoliceColonnes, &def.PoliceCellules};
  std::string polices[3];
  for (int k = 0; k < 3; ++k)
    polices[k] = FormaterPoliceRTF(k, p[k]->Taille, p[k]->Gras != 0, p[k]->Italique != 0);
  s += EcrireTableauRTF(g, def.EstPaysage != 0, polices[0], polices[1], polices[2]);
  Ajouter(f, s);
  return Fermer(f);
}

}  // namespace stx
