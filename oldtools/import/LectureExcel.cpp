/*
 * Turns the first worksheet of an .xls workbook into rows of UTF-8 text and runs the column
 * analysis over them. Opening resolves the compound file's sector chains down to the workbook
 * stream, then consumes records up to the worksheet's start. From there rows are built by pulling
 * records one at a time, so opening must succeed before rows are read, and the stream position is
 * shared by both stages. The first fault is kept and ends the reading; callers tell it from a
 * normal end by looking at the error text. The analysis drives the reader this way, growing its
 * column list as wider rows appear.
 */
#include "oldtools/import/LectureExcel.h"

#include <iconv.h>

#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "oldtools/import/Commun.h"
#include "oldtools/import/Excel.h"
#include "oldtools/import/detail/TexteOutils.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "stats/ExcelNumbers.h"

namespace zuzevi {

using detail::NomFichier;

namespace {

constexpr std::uint32_t kFinChaine = 0xFFFFFFFEu;
constexpr std::size_t kMaxColonnesXL = 256;  // a BIFF 5 to 8 sheet has no more

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Callers pass a single byte or 16-bit unit, so three output bytes are the longest form needed.
// For example 0xE9 becomes C3 A9. A surrogate value has no UTF-8 form of its own and is replaced
// by U+FFFD.
void AjouterUtf8(std::string& s, std::uint32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A cell's number as the sheet shows it, at most 15 significant digits, in
// the user's regional form.
std::string NombreCellule(double d) {
  // Infinity and NaN have no text, so such a cell reads like an empty one.
  if (!std::isfinite(d)) return {};
  char buffer[64];
  // Fifteen digits hide binary rounding: the sum of 0.1 and 0.2 comes out as 0.3, not
  // 0.30000000000000004.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 15);
  std::string texte(buffer, r.ptr);
  // to_chars ignores the locale and writes a point, so the regional separator has to be put in
  // afterwards: 12.5 becomes 12,5 when it is a comma. An empty separator leaves the point.
  if (!SeparateurDecimal.empty())
    if (auto point = texte.find('.'); point != std::string::npos) texte.replace(point, 1, SeparateurDecimal);
  return texte;
}

double Double(const std::uint8_t* p) { return stx::XLNumFromIEEE(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]); }

// The BIFF8 characters of a string spread over a record and its CONTINUE
// records: a new segment starts with its own option byte.
struct Curseur {
  // Borrowed, not owned: the segments must outlive the cursor.
  const std::vector<std::vector<std::uint8_t>>* segments;
  std::size_t seg = 0, pos = 0;
  // Takes n raw bytes, crossing segment ends without expecting an option byte; a null sortie just
  // skips them. False means the segments ran out, and the bytes taken before that stay consumed.
  bool Octets(std::size_t n, std::vector<std::uint8_t>* sortie) {
    while (n > 0) {
      if (seg >= segments->size()) return false;
      const auto& s = (*segments)[seg];
      if (pos == s.size()) {
        ++seg;
        pos = 0;
        continue;
      }
      const std::size_t k = std::min(n, s.size() - pos);
      if (sortie) sortie->insert(sortie->end(), s.begin() + static_cast<std::ptrdiff_t>(pos), s.begin() + static_cast<std::ptrdiff_t>(pos + k));
      pos += k;
      n -= k;
    }
    return true;
  }
  // Reads one string and leaves the cursor on the next. The fixed part is a 16-bit character count
  // and an option byte, followed by an optional run count and an optional extension size, in that
  // order.
  bool Chaine(std::string& texte) {
    std::vector<std::uint8_t> tete;
    if (!Octets(3, &tete)) return false;
    std::size_t reste = U16(tete.data());
    std::uint8_t options = tete[2];
    std::uint32_t runs = 0, ext = 0;
    if (options & 0x08) {
      std::vector<std::uint8_t> b;
      if (!Octets(2, &b)) return false;
      runs = U16(b.data());
    }
    if (options & 0x04) {
      std::vector<std::uint8_t> b;
      if (!Octets(4, &b)) return false;
      ext = U32(b.data());
    }
    texte.clear();
    bool large = options & 0x01;
    // reste counts characters, not bytes, because the width can change in mid-string when a new
    // segment begins.
    while (reste > 0) {
      if (seg >= segments->size()) return false;
      if (pos == (*segments)[seg].size()) {
        ++seg;
        pos = 0;
        if (seg >= segments->size() || (*segments)[seg].empty()) return false;
        // The new segment's option byte decides the width of the characters still to come: a
        // string can start with one byte per character and go on with two. The byte is then
        // stepped over so it is not taken for text.
        large = (*segments)[seg][0] & 0x01;
        pos = 1;
        continue;
      }
      const auto& s = (*segments)[seg];
      const std::size_t taille = large ? 2 : 1;
      // A two-byte character must lie whole within one segment; a lone byte at the end is a fault.
      if (s.size() - pos < taille) return false;
      AjouterUtf8(texte, large ? U16(&s[pos]) : s[pos]);
      pos += taille;
      --reste;
    }
    // the formatting runs and the phonetic block are not text
    return Octets(static_cast<std::size_t>(runs) * 4, nullptr) && Octets(ext, nullptr);
  }
};

}  // namespace

CLecteurExcel::~CLecteurExcel() {
  if (m_fichier) std::fclose(m_fichier);
  if (m_conv) iconv_close(static_cast<iconv_t>(m_conv));
}

namespace {

// The iconv name of a code page a CODEPAGE record can give; empty for the
// pages read as Windows-1252 (1252 itself, ASCII, and 32769, Excel's other
// name for 1252) and for pages the record has no business naming.
std::string NomIconv(std::uint16_t page) {
  switch (page) {
    case 367: case 1252: case 32769: return {};
    case 10000: case 32768: return "MACINTOSH";
    case 10006: return "MACGREEK";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MACCENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 10081: return "MACTURKISH";
    case 1361: return "JOHAB";
    default: break;
  }
  if ((page >= 437 && page <= 950) || (page >= 1250 && page <= 1258)) return "CP" + std::to_string(page);
  return {};
}

}  // namespace

// Only the first fault is recorded, so a later and vaguer message cannot hide the cause. Returning
// false lets callers fail and report in one statement.
bool CLecteurExcel::Faute(const std::string& texte) {
  if (m_erreur.empty()) m_erreur = "« " + m_nom + " » : " + texte;
  return false;
}

// Leaves the stream just after the worksheet's BOF record, which is where LireLigne expects to
// start. The file stays open for later reads until the object is destroyed.
bool CLecteurExcel::Ouvrir(const std::string& chemin, std::string& erreur) {
  m_nom = NomFichier(chemin);
  m_fichier = std::fopen(chemin.c_str(), "rb");
  auto echec = [&](const std::string& texte) {
    Faute(texte);
    erreur = m_erreur;
    return false;
  };
  if (!m_fichier) return echec("le fichier ne peut pas être ouvert.");
  std::fseek(m_fichier, 0, SEEK_END);
  const long tailleFichier = std::ftell(m_fichier);
  std::fseek(m_fichier, 0, SEEK_SET);
  std::array<std::uint8_t, 512> tete{};
  static const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (tailleFichier < 512 || std::fread(tete.data(), 1, 512, m_fichier) != 512 ||
      std::memcmp(tete.data(), signature, 8) != 0)
    return echec("ce n'est pas un classeur Excel 95 à 2003.");
  const std::uint16_t decalage = U16(&tete[0x1E]);
  if (decalage != 9 && decalage != 12) return echec("taille de secteur inconnue.");
  // A shift of 9 gives 512-byte sectors and 12 gives 4096.
  m_tailleSecteur = 1u << decalage;
  // Rounded up, so a last sector cut short by the end of the file still counts.
  const std::uint64_t nbSecteurs = (static_cast<std::uint64_t>(tailleFichier) + m_tailleSecteur - 1) / m_tailleSecteur;
  // Sector 0 starts one sector into the file, after the header, hence the + 1. The buffer is
  // zeroed first and a short read is accepted, so a truncated last sector is padded with zeros.
  auto lireSecteur = [&](std::uint32_t s, std::vector<std::uint8_t>& b) {
    if (s >= nbSecteurs) return false;
    b.assign(m_tailleSecteur, 0);
    if (std::fseek(m_fichier, static_cast<long>((static_cast<std::uint64_t>(s) + 1) * m_tailleSecteur), SEEK_SET) != 0)
      return false;
    return std::fread(b.data(), 1, m_tailleSecteur, m_fichier) > 0;
  };
  // The FAT: its sectors are listed in the header, then in DIFAT sectors.
  std::vector<std::uint32_t> secteursFat;
  const std::uint32_t nbFat = U32(&tete[0x2C]);
  // Bounds the allocations and loops below before the count read from the file is used.
  if (nbFat > nbSecteurs) return echec("table d'allocation plus grande que le fichier.");
  for (int i = 0; i < 109 && secteursFat.size() < nbFat; ++i) secteursFat.push_back(U32(&tete[0x4C + 4 * i]));
  std::uint32_t difat = U32(&tete[0x44]);
  std::vector<std::uint8_t> b;
  // Reached only when the header's 109 entries are not enough. With 512-byte sectors a DIFAT
  // sector carries 127 FAT sector numbers, and its last four bytes name the next DIFAT sector.
  // garde stops a chain that loops.
  for (std::uint64_t garde = 0; secteursFat.size() < nbFat; ++garde) {
    if (garde > nbSecteurs || !lireSecteur(difat, b)) return echec("table d'allocation illisible.");
    const std::size_t n = m_tailleSecteur / 4 - 1;
    for (std::size_t i = 0; i < n && secteursFat.size() < nbFat; ++i) secteursFat.push_back(U32(&b[4 * i]));
    difat = U32(&b[4 * n]);
  }
  // All the FAT sectors laid end to end: fat[s] is the sector that follows s in its chain.
  std::vector<std::uint32_t> fat;
  fat.reserve(secteursFat.size() * (m_tailleSecteur / 4));
  for (std::uint32_t s : secteursFat) {
    if (!lireSecteur(s, b)) return echec("table d'allocation illisible.");
    for (std::size_t i = 0; i < m_tailleSecteur / 4; ++i) fat.push_back(U32(&b[4 * i]));
  }
  // A chain ends at its mark; a loop or a sector outside the file is a fault.
  auto chaine = [&](std::uint32_t debut, std::vector<std::uint32_t>& sortie) {
    sortie.clear();
    for (std::uint32_t s = debut; s != kFinChaine; s = fat[s]) {
      // The range test comes before fat[s] is read by the loop step. A chain longer than the file
      // has sectors must be looping.
      if (s >= fat.size() || s >= nbSecteurs || sortie.size() > nbSecteurs) return false;
      sortie.push_back(s);
    }
    return true;
  };
  std::vector<std::uint32_t> repertoire;
  if (!chaine(U32(&tete[0x30]), repertoire)) return echec("répertoire illisible.");
  std::uint32_t debutFlux = 0, debutMini = kFinChaine;
  std::uint64_t tailleFlux = 0, tailleMini = 0;
  bool trouve = false;
  std::size_t entree = 0;
  for (std::uint32_t s : repertoire) {
    if (!lireSecteur(s, b)) return echec("répertoire illisible.");
    // Directory entries are 128 bytes, four to a 512-byte sector. entree keeps counting across
    // sectors, so only the very first entry of the directory is number 0.
    for (std::size_t o = 0; o + 128 <= m_tailleSecteur; o += 128, ++entree) {
      const std::uint8_t* e = &b[o];
      // The stored name length is in bytes and is capped at the 64 the field holds. Characters
      // outside ASCII become '?', which is enough to compare with the two names sought.
      const std::uint16_t longueur = std::min<std::uint16_t>(U16(e + 0x40), 64);
      std::string nom;
      for (std::size_t i = 0; i + 1 < longueur && U16(e + i) != 0; i += 2) nom += static_cast<char>(U16(e + i) < 128 ? U16(e + i) : '?');
      // With 512-byte sectors only the low 32 bits of the size are used; the high half counts only
      // for 4096-byte sectors.
      const std::uint64_t taille = decalage == 9 ? U32(e + 0x78) : (U32(e + 0x78) | (static_cast<std::uint64_t>(U32(e + 0x7C)) << 32));
      // The root entry gives the start and size of the mini stream, which is needed if the
      // workbook turns out to be small.
      if (entree == 0 && e[0x42] == 5) {
        debutMini = U32(e + 0x74);
        tailleMini = taille;
      } else if (e[0x42] == 2 && !trouve && (nom == "Workbook" || nom == "Book")) {
        trouve = true;
        debutFlux = U32(e + 0x74);
        tailleFlux = taille;
      }
    }
  }
  if (!trouve) return echec("aucun flux de classeur (Workbook ou Book).");
  if (tailleFlux > static_cast<std::uint64_t>(tailleFichier)) return echec("le flux du classeur dit une taille plus grande que le fichier.");
  // Streams shorter than this header value live in the mini stream; the others have a chain of
  // full sectors.
  const std::uint32_t coupure = U32(&tete[0x38]);
  if (tailleFlux < coupure) {
    // In the mini stream: 64-byte sectors chained by the mini FAT.
    std::vector<std::uint32_t> cMini, cFatMini;
    if (!chaine(debutMini, cMini) || !chaine(U32(&tete[0x3C]), cFatMini)) return echec("mini flux illisible.");
    std::vector<std::uint32_t> fatMini;
    for (std::uint32_t s : cFatMini) {
      if (!lireSecteur(s, b)) return echec("mini flux illisible.");
      for (std::size_t i = 0; i < m_tailleSecteur / 4; ++i) fatMini.push_back(U32(&b[4 * i]));
    }
    std::vector<std::uint8_t> mini;
    for (std::uint32_t s : cMini) {
      if (!lireSecteur(s, b)) return echec("mini flux illisible.");
      mini.insert(mini.end(), b.begin(), b.end());
    }
    // Whole sectors were appended, so the padding after the mini stream's stated end is cut off
    // and cannot pass for data.
    if (mini.size() > tailleMini) mini.resize(static_cast<std::size_t>(tailleMini));
    std::size_t garde = 0;
    for (std::uint32_t s = debutFlux; m_petit.size() < tailleFlux && s != kFinChaine; s = fatMini[s]) {
      // The sector must exist in the mini FAT and lie wholly inside the mini stream. garde catches
      // a loop, since no chain can have more links than the table has entries.
      if (s >= fatMini.size() || (static_cast<std::size_t>(s) + 1) * 64 > mini.size() || ++garde > fatMini.size())
        return echec("mini flux illisible.");
      m_petit.insert(m_petit.end(), mini.begin() + s * 64, mini.begin() + (s + 1) * 64);
    }
    if (m_petit.size() < tailleFlux) return echec("le flux du classeur est plus court que sa taille.");
    m_petit.resize(static_cast<std::size_t>(tailleFlux));
  } else {
    // The chain must cover the stated size: LireFlux indexes m_chaine from the position alone and
    // relies on this.
    if (!chaine(debutFlux, m_chaine) || static_cast<std::uint64_t>(m_chaine.size()) * m_tailleSecteur < tailleFlux)
      return echec("le flux du classeur est plus court que sa taille.");
  }
  m_taille = tailleFlux;
  // The globals: the version, the code page and the shared strings, up to
  // the first worksheet's BOF.
  Enregistrement e;
  bool globaux = false;
  // The first record must be a BOF, which fixes the BIFF version used to decode later strings. The
  // EOF of the globals matches no branch, so the loop simply runs on into the sheets.
  while (Suivant(e)) {
    if (e.type == 0x0809 && e.donnees.size() >= 4) {
      const std::uint16_t version = U16(&e.donnees[0]), genre = U16(&e.donnees[2]);
      if (!globaux) {
        if (version != 0x0600 && version != 0x0500) return echec("version d'Excel antérieure à Excel 95.");
        m_biff = version == 0x0600 ? 8 : 5;
        globaux = true;
        if (genre == 0x0010) return true;
        continue;
      }
      if (genre == 0x0010) return true;
      // a chart or macro sheet: skip it up to its EOF
      int profondeur = 1;
      while (profondeur > 0 && Suivant(e)) {
        if (e.type == 0x0809) ++profondeur;
        if (e.type == 0x000A) --profondeur;
      }
    } else if (!globaux) {
      return echec("ce n'est pas un classeur Excel 95 à 2003.");
    } else if (e.type == 0x0042 && e.donnees.size() >= 2) {
      m_pageCode = U16(&e.donnees[0]);
      // Only BIFF5 text depends on the code page. BIFF8 strings carry their own width, so no
      // converter is opened for them.
      const std::string nom = m_biff == 5 ? NomIconv(m_pageCode) : std::string();
      if (!nom.empty() && !m_conv) {
        iconv_t c = iconv_open("UTF-8", nom.c_str());
        // a page this system cannot convert keeps the Windows-1252 reading
        if (c != reinterpret_cast<iconv_t>(-1)) m_conv = c;
      }
    } else if (e.type == 0x00FC && m_biff == 8) {
      if (!LireSst(e)) {
        erreur = m_erreur;
        return false;
      }
      continue;
    }
  }
  // Reached when the stream ends without a worksheet; a fault met on the way takes precedence over
  // this message.
  if (m_erreur.empty()) Faute("aucune feuille de calcul.");
  erreur = m_erreur;
  return false;
}

// Copies n bytes from the current position and advances it. Asking for bytes past the end returns
// false without recording a fault, so callers decide whether that is an error.
bool CLecteurExcel::LireFlux(std::uint8_t* p, std::size_t n) {
  if (m_pos + n > m_taille) return false;
  // A small workbook is wholly in memory. The test on m_chaine keeps an empty stream, which fills
  // neither vector, away from the sector arithmetic.
  if (!m_petit.empty() || m_chaine.empty()) {
    std::memcpy(p, m_petit.data() + m_pos, n);
    m_pos += n;
    return true;
  }
  while (n > 0) {
    const std::uint64_t s = m_pos / m_tailleSecteur, o = m_pos % m_tailleSecteur;
    // One pass stops at a sector boundary, as the next sector of the chain may be anywhere in the
    // file. With 512-byte sectors, 100 bytes wanted at position 500 are read as 12 and then 88.
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_tailleSecteur - o));
    const std::uint64_t adresse = (static_cast<std::uint64_t>(m_chaine[s]) + 1) * m_tailleSecteur + o;
    if (std::fseek(m_fichier, static_cast<long>(adresse), SEEK_SET) != 0 || std::fread(p, 1, k, m_fichier) != k)
      return Faute("lecture impossible.");
    p += k;
    n -= k;
    m_pos += k;
  }
  return true;
}

// A record is a type and a length, two bytes each, then its data. Fewer than four bytes left
// counts as the normal end; data running past the end is a fault.
bool CLecteurExcel::Suivant(Enregistrement& e) {
  std::uint8_t tete[4];
  if (m_pos + 4 > m_taille) return false;
  if (!LireFlux(tete, 4)) return false;
  e.type = U16(tete);
  const std::uint16_t longueur = U16(tete + 2);
  if (m_pos + longueur > m_taille) return Faute("enregistrement coupé.");
  e.donnees.resize(longueur);
  // A record without data is valid and needs no read.
  return longueur == 0 || LireFlux(e.donnees.data(), longueur);
}

// Gathers the record and its CONTINUE records first, then decodes, because a string may straddle
// them. Their boundaries must be kept: the cursor needs them to find the option bytes.
bool CLecteurExcel::LireSst(const Enregistrement& sst) {
  std::vector<std::vector<std::uint8_t>> segments{sst.donnees};
  Enregistrement e;
  std::uint64_t avant = m_pos;
  while (Suivant(e) && e.type == 0x003C) {
    segments.push_back(e.donnees);
    avant = m_pos;
  }
  m_pos = avant;  // the record after the last CONTINUE is read again
  if (segments[0].size() < 8) return Faute("table des chaînes partagées coupée.");
  const std::uint32_t nombre = U32(&segments[0][4]);
  // Decoding starts after two 32-bit counts; the second, read just above, is the number of strings
  // stored.
  Curseur c{&segments, 0, 8};
  std::size_t octets = 0;
  for (const auto& s : segments) octets += s.size();
  // each string takes three bytes at least: a lying count is found here
  if (nombre > octets / 3) return Faute("table des chaînes partagées plus longue que ses données.");
  m_partagees.reserve(nombre);
  std::string t;
  for (std::uint32_t i = 0; i < nombre; ++i) {
    if (!c.Chaine(t)) return Faute("table des chaînes partagées coupée.");
    m_partagees.push_back(t);
  }
  return true;
}

// n is a number of bytes, even for two-byte characters. One-byte BIFF8 text is the low half of
// 16-bit units, whereas BIFF5 text is in the workbook's code page, or read as ANSI when there is
// no converter.
std::string CLecteurExcel::Texte8(const std::uint8_t* p, std::size_t n, bool large) const {
  std::string s;
  if (large) {
    for (std::size_t i = 0; i + 1 < n; i += 2) AjouterUtf8(s, U16(p + i));
  } else if (m_biff == 8) {
    for (std::size_t i = 0; i < n; ++i) AjouterUtf8(s, p[i]);  // Latin-1
  } else if (m_conv) {
    s = DepuisPage(p, n);
  } else {
    s = DepuisAnsi(std::string_view(reinterpret_cast<const char*>(p), n));
  }
  return s;
}

std::string CLecteurExcel::DepuisPage(const std::uint8_t* p, std::size_t n) const {
  iconv_t c = static_cast<iconv_t>(m_conv);
  // The descriptor is reused from one string to the next, so any shift state left by the last one
  // is cleared first.
  iconv(c, nullptr, nullptr, nullptr, nullptr);
  std::string s;
  char tampon[1024];
  char* entree = const_cast<char*>(reinterpret_cast<const char*>(p));
  std::size_t reste = n;
  while (reste > 0) {
    char* sortie = tampon;
    std::size_t place = sizeof tampon;
    const std::size_t r = iconv(c, &entree, &reste, &sortie, &place);
    s.append(tampon, static_cast<std::size_t>(sortie - tampon));
    // A full output buffer is not a fault: the piece was just appended and iconv resumes where it
    // stopped.
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // a byte the page does not define, or a double-byte character cut at
    // the string's end: one replacement character, then on
    s += "\xEF\xBF\xBD";
    ++entree;
    --reste;
    iconv(c, nullptr, nullptr, nullptr, nullptr);
  }
  return s;
}

// Decodes one record into column and text pairs. The row is at offset 0, the column at 2 and, for
// single-cell records, the value at 6. Other record types return true with sortie untouched and
// ligne not set, so the caller must test sortie before using the row.
bool CLecteurExcel::Cellule(const Enregistrement& e, std::uint32_t& ligne,
                            std::vector<std::pair<std::uint16_t, std::string>>& sortie) {
  const auto& d = e.donnees;
  auto court = [&]() { return Faute("enregistrement de cellule coupé."); };
  // A string cell's text: BIFF8 count, option byte, characters; BIFF5 count
  // and code-page bytes.
  auto texteCellule = [&](const std::vector<std::uint8_t>& d, std::size_t o, std::string& t) {
    if (d.size() < o + 2) return false;
    const std::size_t n = U16(&d[o]);
    if (m_biff == 8) {
      if (d.size() < o + 3) return false;
      const bool large = d[o + 2] & 0x01;
      if (d.size() < o + 3 + n * (large ? 2 : 1)) return false;
      t = Texte8(&d[o + 3], n * (large ? 2 : 1), large);
    } else {
      if (d.size() < o + 2 + n) return false;
      t = Texte8(&d[o + 2], n, false);
    }
    return true;
  };
  switch (e.type) {
    case 0x00FD: {  // LABELSST
      if (d.size() < 10) return court();
      const std::uint32_t k = U32(&d[6]);
      if (k >= m_partagees.size()) return Faute("chaîne partagée " + std::to_string(k) + " absente.");
      sortie.emplace_back(U16(&d[2]), m_partagees[k]);
      break;
    }
    case 0x0204:    // LABEL
    case 0x00D6: {  // RSTRING
      std::string t;
      if (!texteCellule(d, 6, t)) return court();
      sortie.emplace_back(U16(&d[2]), t);
      break;
    }
    case 0x0203:  // NUMBER
      if (d.size() < 14) return court();
      sortie.emplace_back(U16(&d[2]), NombreCellule(Double(&d[6])));
      break;
    case 0x027E:  // RK
      if (d.size() < 10) return court();
      // The four bytes are passed highest first, the reverse of their order in the file.
      sortie.emplace_back(U16(&d[2]), NombreCellule(stx::XLNumFromRk(d[9], d[8], d[7], d[6])));
      break;
    case 0x00BD: {  // MULRK
      // A row, a first column and a last column take six bytes, and a cell takes six more: two of
      // format and four of number. Three cells make 24 bytes, with cells at offsets 4, 10 and 16;
      // the last column at 22 is not read.
      if (d.size() < 6 || (d.size() - 6) % 6 != 0) return court();
      std::uint16_t col = U16(&d[2]);
      for (std::size_t o = 4; o + 6 <= d.size() - 2; o += 6, ++col)
        sortie.emplace_back(col, NombreCellule(stx::XLNumFromRk(d[o + 5], d[o + 4], d[o + 3], d[o + 2])));
      break;
    }
    case 0x0205:  // BOOLERR: a boolean as boolean formulas give it, an error as no value
      if (d.size() < 8) return court();
      // An error still yields an entry with empty text, so its row counts as having a cell.
      sortie.emplace_back(U16(&d[2]), d[7] == 0 ? (d[6] ? "Oui" : "Non") : "");
      break;
    case 0x0006: {  // FORMULA: its last result
      if (d.size() < 14) return court();
      const std::uint16_t col = U16(&d[2]);
      // Two FF bytes at the top of the result mark something other than a number. The first byte
      // then gives the kind: 0 for text, 1 for a boolean whose value is in d[8], anything else
      // read as empty.
      if (d[12] == 0xFF && d[13] == 0xFF) {
        if (d[6] == 0) {
          // the text is in the STRING record that follows
          Enregistrement s;
          // Other records may stand between the formula and its text, so they are passed over.
          // This moves the stream on, and the next call to Suivant starts after the STRING record.
          do {
            if (!Suivant(s)) return Faute("résultat de formule absent.");
          } while (s.type != 0x0207);
          std::string t;
          if (!texteCellule(s.donnees, 0, t)) return court();
          sortie.emplace_back(col, t);
        } else {
          sortie.emplace_back(col, d[6] == 1 ? (d[8] ? "Oui" : "Non") : "");
        }
      } else {
        sortie.emplace_back(col, NombreCellule(Double(&d[6])));
      }
      break;
    }
    default:
      return true;
  }
  ligne = U16(&d[0]);
  return true;
}

// A row's end is known only when a cell of another row turns up, so that cell is held back and
// starts the next call's row. Consecutive records naming the same row are merged. ligne is the
// zero-based row number, and rows without cells are skipped rather than returned empty.
bool CLecteurExcel::LireLigne(std::vector<std::string>& cellules, std::uint32_t& ligne) {
  cellules.assign(m_colonnes, std::string());
  bool active = false;
  std::uint32_t courante = 0;
  Enregistrement e;
  std::vector<std::pair<std::uint16_t, std::string>> lues;
  while (true) {
    std::uint32_t r = 0;
    if (m_attente) {
      lues = std::move(m_cellulesSuivantes);
      r = m_ligneSuivante;
      m_attente = false;
    } else {
      if (m_fin) break;
      if (!Suivant(e)) {
        // Once set, m_fin makes later calls stop at once, so nothing is read beyond the sheet or
        // after a fault.
        m_fin = true;
        if (!m_erreur.empty()) return false;
        break;
      }
      if (e.type == 0x000A || e.type == 0x0809) {  // the first sheet ends
        m_fin = true;
        break;
      }
      lues.clear();
      if (!Cellule(e, r, lues)) {
        m_fin = true;
        return false;
      }
      if (lues.empty()) continue;
    }
    if (active && r != courante) {
      // the next row's first cells, kept for the next call
      m_cellulesSuivantes = std::move(lues);
      m_ligneSuivante = r;
      m_attente = true;
      break;
    }
    active = true;
    courante = r;
    for (auto& [c, t] : lues) {
      if (c >= kMaxColonnesXL) {
        m_fin = true;
        return Faute("colonne " + std::to_string(c + 1) + " au-delà des 256 d'une feuille.");
      }
      // The width only grows, and it lasts across calls: a row reaching column 5 makes later rows
      // at least five cells long.
      if (c >= m_colonnes) {
        m_colonnes = static_cast<std::size_t>(c) + 1;
        cellules.resize(m_colonnes);
      }
      cellules[c] = std::move(t);
    }
  }
  // At the end of the sheet the last row is still returned as true; the following call finds
  // nothing active and returns false.
  ligne = courante;
  return active;
}

}  // namespace zuzevi

namespace zuzevi {

// The analysis pass needs no database, so it lives beside the reader.

bool AnalyserExcel(const std::string& chemin, const SeparateursTexte& s, bool noms, std::vector<ColonneTexte>& colonnes,
                   std::int32_t& totalLignes, std::string& erreur) {
  colonnes.clear();
  totalLignes = 0;
  CLecteurExcel f;
  if (!f.Ouvrir(chemin, erreur)) {
    erreur = LireTexteRessource(1385) + " " + erreur;
    return false;
  }
  // The reader's own message is more precise, so the resource text serves only when the reader
  // simply ran out of rows.
  auto faute = [&](std::int32_t texte) {
    erreur = f.Erreur().empty() ? LireTexteRessource(texte) : f.Erreur();
    return false;
  };
  std::vector<std::string> cellules;
  std::uint32_t ligne = 0;
  // Must run after a row is read and before colonnes is indexed, since that row may have widened
  // the sheet. A new column is named by its position from 1, the third being "3".
  auto grandir = [&]() {
    for (std::size_t i = colonnes.size(); i < f.NbColonnes(); ++i) {
      colonnes.emplace_back();
      colonnes.back().NomColonne = std::to_string(i + 1);
    }
  };
  if (noms) {
    if (!f.LireLigne(cellules, ligne)) return faute(1384);
    // The reader counts rows from 0 and the sheet from 1, hence the + 1.
    if (!VerifierLongueurValeurs(cellules, NomFichier(chemin), std::int64_t{ligne} + 1, erreur)) return false;
    grandir();
    for (std::size_t i = 0; i < cellules.size(); ++i) {
      const std::string nom = Rogner(cellules[i]);
      // A blank heading leaves the column its number as a name.
      if (!nom.empty()) colonnes[i].NomColonne = nom;
    }
  }
  std::int32_t compteur = 0;
  while (f.LireLigne(cellules, ligne)) {
    if (!VerifierLongueurValeurs(cellules, NomFichier(chemin), std::int64_t{ligne} + 1, erreur)) return false;
    grandir();
    for (std::size_t i = 0; i < cellules.size(); ++i) AnalyserValeurColonne(cellules[i], s, colonnes[i]);
    ++compteur;
    // The status line repaints: every 256th line is enough.
    if (compteur % 256 == 0) AfficherProgression(compteur, 0);
    if (!AvancerImport(compteur, 0)) {
      erreur.clear();  // stopped by the user
      return false;
    }
  }
  // LireLigne returns false both at the end and on a fault; only the error text separates them.
  // Since it is not empty here, resource 0 is never looked up.
  if (!f.Erreur().empty()) return faute(0);
  if (compteur == 0) return faute(1384);
  totalLignes = compteur;
  return true;
}

}  // namespace zuzevi
