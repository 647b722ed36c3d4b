// Workbooks written by the tests: BIFF 5 or 8 records in the "Workbook" (or
// "Book") stream of a compound file, which goes in the mini stream when it
// is under 4,096 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zuzevitest {

// Each cell or record method appends to m_flux in call order, and Fichier wraps the result without
// changing it. The caller must place Bof and Eof around the cells itself, as nothing checks the
// sequence. The version changes only Bof and Label.
class CClasseurXls {
 public:
  explicit CClasseurXls(int biff = 8) : m_biff(biff) {}

  // The length field has 16 bits, so d must stay below 65,536 bytes; longer data has to be cut
  // into several records by the caller.
  void Enregistrement(std::uint16_t type, const std::string& d) {
    m_flux += U16(type) + U16(static_cast<std::uint16_t>(d.size())) + d;
  }
  void Bof(std::uint16_t genre) {
    std::string d = U16(m_biff == 8 ? 0x0600 : 0x0500) + U16(genre) + U16(0x0DBB) + U16(0x07CC);
    // The BIFF8 record is 16 bytes long, the BIFF5 one 8.
    if (m_biff == 8) d += std::string(8, '\0');
    Enregistrement(0x0809, d);
  }
  void Eof() { Enregistrement(0x000A, ""); }
  void PageCode(std::uint16_t p) { Enregistrement(0x0042, U16(p)); }
  // The shared strings as raw bytes (built by the caller), cut into an SST
  // and CONTINUE records at the given sizes.
  void Sst(std::uint32_t nombre, const std::vector<std::string>& morceaux) {
    // The total and the distinct count are both given as nombre. morceaux needs at least one
    // piece, since the first is read unconditionally.
    Enregistrement(0x00FC, U32(nombre) + U32(nombre) + morceaux[0]);
    for (std::size_t i = 1; i < morceaux.size(); ++i) Enregistrement(0x003C, morceaux[i]);
  }
  // A BIFF8 string: count, options, then the characters (8- or 16-bit).
  static std::string Chaine8(const std::u16string& t, bool large, std::uint16_t runs = 0, std::uint32_t ext = 0) {
    std::string r = U16(static_cast<std::uint16_t>(t.size()));
    // Bit 1 means 16-bit characters, 8 formatting runs, 4 extended data: a large string with both
    // gives 13. The two sizes come before the characters and their filler after them, 4 bytes per
    // run.
    r += static_cast<char>((large ? 1 : 0) | (runs ? 8 : 0) | (ext ? 4 : 0));
    if (runs) r += U16(runs);
    if (ext) r += U32(ext);
    // Without large only the low byte is kept, so characters have to be below 256.
    for (char16_t c : t) r += large ? U16(static_cast<std::uint16_t>(c)) : std::string(1, static_cast<char>(c));
    r += std::string(4u * runs, '\x01') + std::string(ext, '\x02');
    return r;
  }
  std::string Tete(std::uint16_t ligne, std::uint16_t col) const { return U16(ligne) + U16(col) + U16(15); }
  void Nombre(std::uint16_t l, std::uint16_t c, double d) {
    std::string b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    Enregistrement(0x0203, Tete(l, c) + b);
  }
  void Rk(std::uint16_t l, std::uint16_t c, std::int32_t n) {
    // The low two bits are flags, and 2 marks an integer: 5 is stored as 22. That leaves 30 bits
    // for n, sign included; the unsigned cast keeps the shift of a negative number well defined.
    Enregistrement(0x027E, Tete(l, c) + U32(static_cast<std::uint32_t>(n) << 2 | 2));
  }
  void MulRk(std::uint16_t l, std::uint16_t c, const std::vector<std::int32_t>& ns) {
    std::string d = U16(l) + U16(c);
    for (std::int32_t n : ns) d += U16(15) + U32(static_cast<std::uint32_t>(n) << 2 | 2);
    // The record ends with its last column: three values from column 2 end at 4. ns must not be
    // empty.
    Enregistrement(0x00BD, d + U16(static_cast<std::uint16_t>(c + ns.size() - 1)));
  }
  void LabelSst(std::uint16_t l, std::uint16_t c, std::uint32_t k) { Enregistrement(0x00FD, Tete(l, c) + U32(k)); }
  // LABEL: BIFF8 string, or BIFF5 count and code-page bytes.
  void Label(std::uint16_t l, std::uint16_t c, const std::string& octets, bool large = false) {
    // The count is in characters, so 16-bit text has half as many as bytes.
    const std::uint16_t n = static_cast<std::uint16_t>(large ? octets.size() / 2 : octets.size());
    Enregistrement(0x0204, Tete(l, c) + U16(n) + (m_biff == 8 ? std::string(1, large ? '\x01' : '\0') : "") + octets);
  }
  void Booleen(std::uint16_t l, std::uint16_t c, int valeur, bool erreur = false) {
    // The last byte tells whether the value is a Boolean or an error code.
    Enregistrement(0x0205, Tete(l, c) + std::string(1, static_cast<char>(valeur)) + std::string(1, erreur ? '\1' : '\0'));
  }
  void Formule(std::uint16_t l, std::uint16_t c, const std::string& resultat8) {
    // resultat8 must be exactly 8 bytes, or the fields after it shift. The final zero is the
    // length of an empty formula.
    Enregistrement(0x0006, Tete(l, c) + resultat8 + U16(0) + U32(0) + U16(0));
  }
  void FormuleTexte(std::uint16_t l, std::uint16_t c, const std::string& latin1) {
    // The closing FF FF says the result is not a number, and the first byte gives its kind: 0 for
    // a text held in the next record, 1 for a Boolean in the third byte. The explicit length keeps
    // the zero bytes.
    Formule(l, c, std::string("\0\0\0\0\0\0\xFF\xFF", 8));
    Enregistrement(0x0207, U16(static_cast<std::uint16_t>(latin1.size())) + std::string(1, '\0') + latin1);
  }
  void FormuleBooleen(std::uint16_t l, std::uint16_t c, bool v) {
    Formule(l, c, std::string("\1\0", 2) + std::string(1, v ? '\1' : '\0') + std::string("\0\0\0\xFF\xFF", 5));
  }

  const std::string& Flux() const { return m_flux; }
  std::string Fichier(const std::string& nom = "Workbook") const { return Cfb(m_flux, nom); }

  static std::string U16(std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
  static std::string U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v & 0xFFFF)) + U16(static_cast<std::uint16_t>(v >> 16)); }

  // The compound file: FAT sectors first, then the directory, the mini FAT
  // and mini stream when used, then the stream (never right after the header).
  static std::string Cfb(const std::string& flux, const std::string& nom) {
    constexpr std::uint32_t kFin = 0xFFFFFFFE, kLibre = 0xFFFFFFFF, kFat = 0xFFFFFFFD;
    const bool mini = flux.size() < 4096;
    auto secteurs = [](std::size_t n, std::size_t t) { return static_cast<std::uint32_t>((n + t - 1) / t); };
    // Each 64-byte mini sector needs a 4-byte entry: 1,000 bytes take 16 mini sectors, 64 bytes of
    // entries, hence one sector.
    const std::uint32_t nMiniFat = mini ? secteurs(secteurs(flux.size(), 64) * 4, 512) : 0;
    const std::uint32_t nMini = mini ? secteurs(flux.size(), 512) : 0;
    const std::uint32_t nFlux = mini ? 0 : secteurs(flux.size(), 512);
    // Past 109 FAT sectors, the others are listed in DIFAT sectors.
    std::uint32_t nFat = 1, nDifat = 0;
    // The FAT also has to cover its own sectors, so its size is found by growing it. A stream of
    // 70,000 bytes takes 137 sectors; with the directory and one FAT sector that is 139, over 128
    // entries, so two are needed.
    auto difats = [](std::uint32_t f) { return f <= 109 ? 0u : (f - 109 + 126) / 127; };
    while (nFat * 128 < nFat + difats(nFat) + 1 + nMiniFat + nMini + nFlux) ++nFat;
    nDifat = difats(nFat);
    std::vector<std::uint32_t> fat(nFat * 128, kLibre);
    std::uint32_t s = 0;
    for (; s < nFat; ++s) fat[s] = kFat;
    for (std::uint32_t i = 0; i < nDifat; ++i, ++s) fat[s] = 0xFFFFFFFC;
    const std::uint32_t rep = s;
    fat[s++] = kFin;
    auto chaine = [&](std::uint32_t n) {
      // Links n sectors from s onwards: three from 5 give 6, 7, end. An empty chain takes no
      // sector and starts at the end mark.
      const std::uint32_t debut = n ? s : kFin;
      for (std::uint32_t i = 0; i < n; ++i, ++s) fat[s] = i + 1 == n ? kFin : s + 1;
      return debut;
    };
    // The chains take their numbers in this order, so the bytes below must be appended in the same
    // order.
    const std::uint32_t debutMiniFat = chaine(nMiniFat), debutMini = chaine(nMini), debutFlux = chaine(nFlux);
    std::string tete(512, '\0');
    auto poser = [](std::string& b, std::size_t o, const std::string& v) { b.replace(o, v.size(), v); };
    poser(tete, 0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    // 9 and 6 are powers of two: sectors of 512 bytes and mini sectors of 64.
    poser(tete, 0x18, U16(0x3E) + U16(3) + U16(0xFFFE) + U16(9) + U16(6));
    poser(tete, 0x2C, U32(nFat) + U32(rep) + U32(0) + U32(4096) + U32(debutMiniFat) + U32(nMiniFat) +
                          U32(nDifat ? nFat : kFin) + U32(nDifat));
    for (std::uint32_t i = 0; i < 109; ++i) poser(tete, 0x4C + 4 * i, U32(i < nFat ? i : kLibre));
    std::string corps;
    for (std::uint32_t v : fat) corps += U32(v);
    for (std::uint32_t d = 0; d < nDifat; ++d) {
      std::string secteur;
      for (std::uint32_t i = 0; i < 127; ++i) {
        const std::uint32_t k = 109 + d * 127 + i;
        secteur += U32(k < nFat ? k : kLibre);
      }
      // The 127 numbers are followed by the link to the next DIFAT sector, which fills the 512
      // bytes.
      corps += secteur + U32(d + 1 < nDifat ? nFat + d + 1 : kFin);
    }
    auto entree = [&](const std::string& n, std::uint8_t type, std::uint32_t enfant, std::uint32_t debut, std::uint32_t taille) {
      std::string e(128, '\0');
      for (std::size_t i = 0; i < n.size(); ++i) poser(e, 2 * i, U16(static_cast<std::uint8_t>(n[i])));
      // The length is in bytes and counts the final zero: "Workbook" gives 18.
      poser(e, 0x40, U16(static_cast<std::uint16_t>(2 * (n.size() + 1))));
      e[0x42] = static_cast<char>(type);
      e[0x43] = 1;
      poser(e, 0x44, U32(kLibre) + U32(kLibre) + U32(enfant));
      poser(e, 0x74, U32(debut) + U32(taille));
      return e;
    };
    // The root entry owns the mini stream, and its child is entry 1. A small stream starts at mini
    // sector 0, a large one at an ordinary sector.
    std::string repertoire = entree("Root Entry", 5, 1, debutMini, mini ? nMini * 512 : 0) +
                             entree(nom, 2, kLibre, mini ? 0 : debutFlux, static_cast<std::uint32_t>(flux.size()));
    repertoire.resize(512, '\0');
    corps += repertoire;
    if (mini) {
      std::string mf;
      const std::uint32_t n = secteurs(flux.size(), 64);
      for (std::uint32_t i = 0; i < n; ++i) mf += U32(i + 1 == n ? kFin : i + 1);
      // Filling with FF marks the unused entries as free.
      mf.resize(nMiniFat * 512, '\xFF');
      corps += mf;
    }
    std::string f = flux;
    f.resize((mini ? nMini : nFlux) * 512, '\0');
    return tete + corps + f;
  }

 private:
  int m_biff;
  std::string m_flux;
};

}  // namespace zuzevitest
