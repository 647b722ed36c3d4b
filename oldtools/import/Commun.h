// What the Sphinx and Destin importers share: the import helpers of the
// shell's module (value kinds, sorts, one-line texts, zero-terminated
// texts), a bounded reader over a source file's bytes, code page 850 and the
// build of a new survey database under a temporary name moved over the
// target only once whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zuzevi {

void AffinerTypeColonne(const std::string& valeur, std::int16_t& type);
void TrierChaines(std::vector<std::string>& textes, std::int16_t n);
bool TrierValeursNumeriques(std::vector<std::string>& textes, std::int16_t& n, std::string* erreur = nullptr);
void TrierIntervalles(std::vector<std::string>& textes, std::int16_t n);
std::string RemplacerRetourLigne(std::string texte);

// Code page 850 (the DOS texts of Destin) to UTF-8.
std::string DepuisOem(std::string_view oem);
std::string Rogner(std::string_view texte);  // leading and trailing blanks removed
std::string CouperAuCaractereNul(std::string_view texte);

// The bytes of one source file, read with bounds: every read past the end
// fails with a text naming the file.
class CLecteurOctets {
 public:
  bool Charger(const std::string& chemin, std::string& erreur);
  void Donnees(std::string octets, std::string nom) { m_octets = std::move(octets), m_nom = std::move(nom), m_pos = 0; }
  const std::string& Nom() const { return m_nom; }
  std::size_t Position() const { return m_pos; }
  std::size_t Taille() const { return m_octets.size(); }
  std::size_t Reste() const { return m_octets.size() - m_pos; }
  bool Fin() const { return m_pos >= m_octets.size(); }
  void Aller(std::size_t pos) { m_pos = pos < m_octets.size() ? pos : m_octets.size(); }
  std::string_view Vue(std::size_t pos, std::size_t n) const { return std::string_view(m_octets).substr(pos, n); }
  // LireChaineTerminee: the bytes up to the next 0, which is consumed.
  bool LireChaineTerminee(std::string& texte);
  bool Lire(std::size_t n, std::string_view& octets);
  bool Sauter(std::size_t n);
  bool LireOctet(std::uint8_t& b);
  bool LireEntier16(std::int16_t& v);
  bool LireEntier32(std::int32_t& v);
  bool LireReel32(float& v);

 private:
  std::string m_octets, m_nom;
  std::size_t m_pos = 0;
};

// A decimal number in a text (point separator, blanks ignored, reading stops
// at the first other character, 0 when none) rounded half to even; false
// outside the 16-bit range.
bool NombreTexte16(const std::string& texte, std::int16_t& valeur);

// True when `cible` names the same file as one of `sources` (a link or
// another spelling of the path included).
bool MemeFichier(const std::string& cible, const std::vector<std::string>& sources);

// How the temporary surveys of imports start their names.
inline constexpr std::string_view kPrefixeImport = ".import-";
// Builds a new survey database for `cible`: CheminBaseEnquete names a fresh
// file beside it while `etapes` run; on success that file replaces the
// target and CheminBaseEnquete names the target; on failure it is removed,
// the target is left as it was and the error is `erreur`.
bool ConstruireBase(const std::string& cible, const std::function<bool(std::string&)>& etapes,
                    std::string& erreur);
// Removes from `dossier` the temporary surveys (and their journals) of
// imports whose process is gone; ConstruireBase does it first.
void BalayerImportsMorts(const std::string& dossier);

}  // namespace zuzevi
