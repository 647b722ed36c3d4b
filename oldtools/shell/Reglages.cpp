/*
 * Reads and writes single values of the settings file and builds the typed readers and the recent
 * list on top of them. Every read goes through LireIni, which loads the file again, so a change
 * made by another program is seen at the next call. Text is converted to the file's encoding on
 * the way in and back on the way out. EstNombre depends on SeparateurDecimal, which must be set
 * before a number with a decimal comma can be read.
 */
#include "oldtools/shell/Reglages.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Module.h"
#include "platform/files/Files.h"
#include "platform/profile/PrivateProfile.h"

namespace zuzevi {

namespace {

std::string g_cheminIni;

std::string SansBlancs(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::string CheminFichierIni() {
  if (!g_cheminIni.empty()) return g_cheminIni;
  return platform::profile::PrivateProfilePath("NUVRA.INI");
}

void DefinirCheminFichierIni(const std::string& chemin) { g_cheminIni = chemin; }


std::string LireIni(const std::string& section, const std::string& cle, const std::string& defaut) {
  std::string contenu;
  platform::files::ReadFile(CheminFichierIni(), contenu);
  std::string resultat = platform::profile::FindPrivateProfileValue(contenu, VersAnsi(section), VersAnsi(cle), VersAnsi(defaut));
  // A buffer of 255 characters holds 254 and the terminator.
  if (resultat.size() > 254) resultat.resize(254);
  // Converted back only after the cut, which therefore counts single-byte characters and cannot
  // split an accented letter.
  return DepuisAnsi(resultat);
}

// Changes one value in the text of the whole file, then writes that text back in one piece.
bool EcrireIni(const std::string& section, const std::string& cle, const std::string& valeur,
               std::string* erreur) {
  const std::string chemin = CheminFichierIni();
  std::string contenu;
  platform::files::ReadFile(chemin, contenu);
  const std::string texte = platform::profile::SetPrivateProfileValue(contenu, VersAnsi(section), VersAnsi(cle), VersAnsi(valeur));
  platform::files::CreateFolders(platform::files::FolderOf(chemin));
  return platform::files::WriteFileAtomic(chemin, texte, erreur);
}

bool EstNombre(const std::string& texte, double& valeur) {
  std::string t = SansBlancs(texte);
  if (t.empty()) return false;
  // Only the first separator becomes a point: with a comma, "3,5" gives 3.5, while "1,2,3" becomes
  // "1.2,3" and is refused below.
  if (!SeparateurDecimal.empty() && SeparateurDecimal != ".")
    if (auto p = t.find(SeparateurDecimal); p != std::string::npos) t.replace(p, SeparateurDecimal.size(), ".");
  const char* b = t.data();
  // from_chars takes a minus sign but no plus sign.
  if (*b == '+') ++b;
  if (b == t.data() + t.size()) return false;
  auto r = std::from_chars(b, t.data() + t.size(), valeur, std::chars_format::general);
  // The number must use up the whole text, so "12abc" is refused, and isfinite drops the "inf" and
  // "nan" that from_chars accepts. The output may have been written even when the answer is false.
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(valeur);
}

namespace {
bool EnLong(const std::string& texte, std::int32_t& out) {
  double d;
  if (!EstNombre(texte, d)) return false;
  d = std::nearbyint(d);
  // Tested before the cast, which is undefined for a value beyond 32 bits.
  if (d < INT32_MIN || d > INT32_MAX) return false;
  out = static_cast<std::int32_t>(d);
  return true;
}
}  // namespace

std::int16_t LireIniBooleen(const std::string& section, const std::string& cle, std::int16_t defaut) {
  std::int32_t n;
  if (!EnLong(LireIni(section, cle, std::to_string(defaut)), n)) return defaut;
  return n == 0 || n == -1 ? static_cast<std::int16_t>(n) : defaut;
}

std::int32_t LireIniEntier(const std::string& section, const std::string& cle, std::int32_t defaut,
                           std::int32_t bas, std::int32_t haut) {
  std::int32_t n;
  if (!EnLong(LireIni(section, cle, std::to_string(defaut)), n)) return defaut;
  if (bas == 0 && haut == 0) return n;
  return bas <= n && n <= haut ? n : defaut;
}

void LireFichiersRecents(ListeRecents& liste) {
  std::size_t libre = 0;
  for (const char* cle : {"MRU1", "MRU2", "MRU3"}) {
    // Gaps close up: with MRU1 empty and MRU2 filled, MRU2 lands at index 0. Slots left over are
    // not cleared, so the caller passes a new list.
    std::string v = LireIni("MRU", cle, "");
    if (!v.empty()) liste[libre++] = std::move(v);
  }
}

void AjouterFichierRecent(const std::string& chemin) {
  ListeRecents l;
  LireFichiersRecents(l);
  const std::string m = Majuscules(chemin);
  if (m == Majuscules(l[0])) {
    // Already first: kept as first written.
  } else if (m == Majuscules(l[1])) {
    l[1] = l[0];
    l[0] = chemin;
  } else {
    // Covers a new path and one already third. From A, B, C, adding C gives C, A, B and adding D
    // gives D, A, B.
    l[2] = l[1];
    l[1] = l[0];
    l[0] = chemin;
  }
  EcrireIni("MRU", "MRU1", l[0]);
  EcrireIni("MRU", "MRU2", l[1]);
  EcrireIni("MRU", "MRU3", l[2]);
}

std::string DonnerNomFichier(const std::string& chemin) {
  if (chemin.empty()) return {};
  const auto p = chemin.find_last_of("\\/");
  return Majuscules(p == std::string::npos ? chemin : chemin.substr(p + 1));
}

PositionFeuille PositionCentree(float largeurEcran, float hauteurEcran, float largeur, float hauteur) {
  return {(largeurEcran - largeur) / 2, (hauteurEcran - hauteur) / 2};
}

}  // namespace zuzevi
