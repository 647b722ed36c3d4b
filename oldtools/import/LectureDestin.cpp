/*
 * Reads a survey stored as fixed-size records: a dictionary of variables, a list of labels and a
 * data file whose length is checked before use. The dictionary comes first, because the data check
 * walks through the variables it yields to work out how long the data file must be. Text is
 * converted from the OEM code page, and a fault returns false with a message in erreur. A separate
 * decoder turns six-byte reals into doubles.
 */
#include "oldtools/import/Destin.h"

#include <cstring>

#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/detail/BlocsDestin.h"

namespace zuzevi {

using namespace detail;

bool LireDictionnaireDestin(CLecteurOctets& f, std::vector<VariableDestin>& vs, std::string& erreur) {
  vs.clear();
  // With the reader at its start, a whole number of 95-byte records means Lire cannot run short,
  // so the loop does not test its result.
  if (f.Taille() % kTailleVariable != 0) {
    erreur = Enregistrement(f, f.Taille() / kTailleVariable) + " : enregistrement partiel (" +
             std::to_string(f.Taille() % kTailleVariable) + " octets sur 95).";
    return false;
  }
  for (std::size_t n = 0; !f.Fin(); ++n) {
    std::string_view o;
    f.Lire(kTailleVariable, o);
    // A record whose first integer is zero is passed over, yet n still counts it, so messages give
    // the record's place in the file.
    if (Entier16(o, 0) == 0) continue;
    VariableDestin v;
    v.Libelle = DepuisOem(CouperAuCaractereNul(o.substr(2, 60)));
    v.TypeVariable = Entier16(o, 67);
    v.Largeur = Entier16(o, 69);
    v.NbDecimales = Entier16(o, 71);
    v.NonReponse = Entier16(o, 73);
    v.PremierCode = Entier16(o, 75);
    v.DernierCode = Entier16(o, 77);
    v.PremierLibelle = Entier16(o, 79);
    v.NbRepetitions = Entier16(o, 81);
    v.PremierLibelleRepetition = Entier16(o, 83);
    const std::string ou = Enregistrement(f, n);
    if (v.TypeVariable < 0 || v.TypeVariable > 4) {
      erreur = ou + " : type " + std::to_string(v.TypeVariable) + " inconnu (0 à 4 attendu).";
      return false;
    }
    // Width 600 is refused for type 1, whose limit is 500, but accepted for type 4, which goes up
    // to 999.
    if ((v.TypeVariable == 1 || v.TypeVariable == 4) && (v.Largeur <= 0 || v.Largeur >= 1000 ||
                                                         (v.TypeVariable == 1 && v.Largeur > 500))) {
      erreur = ou + " : largeur " + std::to_string(v.Largeur) + " hors limites.";
      return false;
    }
    // The subtraction is done in int, so two 16-bit codes cannot overflow it.
    if ((v.TypeVariable == 1 || v.TypeVariable == 2) && v.DernierCode - v.PremierCode + 1 > kMax16) {
      erreur = ou + " : trop de réponses.";
      return false;
    }
    vs.push_back(std::move(v));
  }
  return true;
}

bool LireLibellesDestin(CLecteurOctets& f, std::vector<std::string>& libelles, std::string& erreur) {
  libelles.clear();
  if (f.Taille() % kTailleLibelle != 0) {
    erreur = Enregistrement(f, f.Taille() / kTailleLibelle) + " : enregistrement partiel (" +
             std::to_string(f.Taille() % kTailleLibelle) + " octets sur 39).";
    return false;
  }
  while (!f.Fin()) {
    std::string_view o;
    f.Lire(kTailleLibelle, o);
    // An empty label still gets its entry, so index i stays record i of the file.
    libelles.push_back(DepuisOem(CouperAuCaractereNul(o.substr(0, 37))));
  }
  return true;
}

// b[0] is the exponent, b[5] holds the sign bit and the top of the mantissa, and the leading 1 is
// implied. Bytes 82 00 00 00 00 40 (hex) give 2 + 64/64 = 3.
std::optional<double> DecoderReelDestin(const unsigned char b[6]) {
  static const unsigned char manquant[5] = {0xE4, 0x04, 0xCD, 0xC9, 0xF2};
  static const unsigned char vide[5] = {0xC3, 0xAC, 0xC5, 0xEB, 0x78};
  if (b[0] == 0) return 0.0;
  // Both markers must be tested before the arithmetic, which would decode them as ordinary
  // numbers; the sixth byte is not compared.
  if (std::memcmp(b, manquant, 5) == 0) return kValeurAbsente;
  if (std::memcmp(b, vide, 5) == 0) return std::nullopt;
  const bool negatif = (b[5] & 0x80) != 0;
  const int e = b[0];
  double v = std::ldexp(1.0, e - 129);
  v += (b[5] & 0x7F) * std::ldexp(1.0, e - 136);
  v += b[4] * std::ldexp(1.0, e - 144);
  v += b[3] * std::ldexp(1.0, e - 152);
  v += b[2] * std::ldexp(1.0, e - 160);
  v += b[1] * std::ldexp(1.0, e - 168);
  return negatif ? -v : v;
}

bool VerifierDonneesDestin(const CLecteurOctets& f, const std::vector<VariableDestin>& vs, std::string& erreur) {
  if (f.Taille() < kEnteteDonnees) {
    erreur = "Fichier « " + f.Nom() + " » tronqué : il se termine avant la fin de son en-tête de 1000 octets.";
    return false;
  }
  const std::int16_t n = Entier16(f.Vue(0, kEnteteDonnees), 61);
  if (n < 0) {
    erreur = "Fichier « " + f.Nom() + " » : nombre d'interviews négatif (" + std::to_string(n) + ").";
    return false;
  }
  std::uint64_t pos = kEnteteDonnees;
  for (std::size_t i = 0; i < vs.size(); ++i)
    for (std::int16_t t = 0; t < Sections(vs[i]); ++t) {
      // Sections follow one another after the header, so the end of one is the start of the next.
      // Bytes beyond the last section are accepted.
      pos += TailleSection(vs[i], static_cast<std::uint64_t>(n));
      if (pos > f.Taille()) {
        erreur = "Fichier « " + f.Nom() + " » tronqué : il se termine dans la section " + std::to_string(t + 1) +
                 " de la variable " + std::to_string(i + 1) + ".";
        return false;
      }
    }
  return true;
}

}  // namespace zuzevi
