#include "oldtools/shell/Reglages.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/detail/FichierIni.h"
#include "platform/files/Files.h"

namespace zuzevi {

namespace {

std::string g_cheminIni;

std::string SansBlancs(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

bool MemeNom(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 0x20;
    if (y >= 'a' && y <= 'z') y -= 0x20;
    if (x != y) return false;
  }
  return true;
}

std::vector<std::string> Lignes(const std::string& contenu) {
  std::vector<std::string> lignes;
  std::size_t debut = 0;
  while (debut < contenu.size()) {
    auto fin = contenu.find('\n', debut);
    if (fin == std::string::npos) fin = contenu.size();
    std::string l = contenu.substr(debut, fin - debut);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lignes.push_back(std::move(l));
    debut = fin + 1;
  }
  return lignes;
}

// The section named by a "[name]" line, else false.
bool EstSection(const std::string& ligne, std::string& nom) {
  const std::string t = SansBlancs(ligne);
  if (t.size() < 2 || t.front() != '[') return false;
  const auto fin = t.find(']');
  if (fin == std::string::npos) return false;
  nom = SansBlancs(std::string_view(t).substr(1, fin - 1));
  return true;
}

bool EstCle(const std::string& ligne, const std::string& cle, std::string* valeur) {
  const auto egal = ligne.find('=');
  if (egal == std::string::npos || !MemeNom(SansBlancs(std::string_view(ligne).substr(0, egal)), cle))
    return false;
  if (valeur) {
    std::string v = SansBlancs(std::string_view(ligne).substr(egal + 1));
    // The profile functions drop the quotes around a value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    *valeur = v;
  }
  return true;
}

}  // namespace

std::string CheminFichierIni() {
  if (!g_cheminIni.empty()) return g_cheminIni;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
  else base = ".";
  return base + "/Quorlen/NUVRA.INI";
}

void DefinirCheminFichierIni(const std::string& chemin) { g_cheminIni = chemin; }

namespace detail {

std::string LireDansIni(const std::string& contenu, const std::string& section, const std::string& cle,
                        const std::string& defaut) {
  bool dans = false;
  std::string nom, valeur;
  for (const std::string& l : Lignes(contenu)) {
    if (EstSection(l, nom)) {
      dans = MemeNom(nom, section);
    } else if (dans && EstCle(l, cle, &valeur)) {
      return valeur;
    }
  }
  return defaut;
}

std::string EcrireDansIni(const std::string& contenu, const std::string& section, const std::string& cle,
                          const std::string& valeur) {
  std::vector<std::string> lignes = Lignes(contenu);
  std::string nom;
  std::size_t finSection = std::string::npos;
  bool dans = false, ecrit = false;
  for (std::size_t i = 0; i < lignes.size() && !ecrit; ++i) {
    if (EstSection(lignes[i], nom)) {
      if (dans) break;
      dans = MemeNom(nom, section);
      if (dans) finSection = i + 1;
    } else if (dans) {
      if (EstCle(lignes[i], cle, nullptr)) {
        lignes[i] = cle + "=" + valeur;
        ecrit = true;
      } else if (!SansBlancs(lignes[i]).empty()) {
        finSection = i + 1;
      }
    }
  }
  if (!ecrit) {
    if (finSection != std::string::npos) {
      lignes.insert(lignes.begin() + static_cast<std::ptrdiff_t>(finSection), cle + "=" + valeur);
    } else {
      lignes.push_back("[" + section + "]");
      lignes.push_back(cle + "=" + valeur);
    }
  }
  std::string texte;
  for (const std::string& l : lignes) texte += l + "\r\n";
  return texte;
}

}  // namespace detail

std::string LireIni(const std::string& section, const std::string& cle, const std::string& defaut) {
  std::string contenu;
  platform::files::ReadFile(CheminFichierIni(), contenu);
  std::string resultat = detail::LireDansIni(contenu, VersAnsi(section), VersAnsi(cle), VersAnsi(defaut));
  // A buffer of 255 characters holds 254 and the terminator.
  if (resultat.size() > 254) resultat.resize(254);
  return DepuisAnsi(resultat);
}

bool EcrireIni(const std::string& section, const std::string& cle, const std::string& valeur,
               std::string* erreur) {
  const std::string chemin = CheminFichierIni();
  std::string contenu;
  platform::files::ReadFile(chemin, contenu);
  const std::string texte = detail::EcrireDansIni(contenu, VersAnsi(section), VersAnsi(cle), VersAnsi(valeur));
  platform::files::CreateFolders(platform::files::FolderOf(chemin));
  return platform::files::WriteFileAtomic(chemin, texte, erreur);
}

bool EstNombre(const std::string& texte, double& valeur) {
  std::string t = SansBlancs(texte);
  if (t.empty()) return false;
  if (!SeparateurDecimal.empty() && SeparateurDecimal != ".")
    if (auto p = t.find(SeparateurDecimal); p != std::string::npos) t.replace(p, SeparateurDecimal.size(), ".");
  const char* b = t.data();
  if (*b == '+') ++b;
  if (b == t.data() + t.size()) return false;
  auto r = std::from_chars(b, t.data() + t.size(), valeur, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(valeur);
}

namespace {
bool EnLong(const std::string& texte, std::int32_t& out) {
  double d;
  if (!EstNombre(texte, d)) return false;
  d = std::nearbyint(d);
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
