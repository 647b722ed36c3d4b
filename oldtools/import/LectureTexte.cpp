#include "oldtools/import/Texte.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "oldtools/import/Commun.h"
#include "oldtools/import/detail/TexteOutils.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"

namespace zuzevi {

using namespace detail;

namespace {

constexpr std::size_t kTailleTampon = 1 << 16;
constexpr std::size_t kMaxValeurs = 30;
constexpr std::size_t kMaxColonnes = 32767;

void AjouterUtf8(std::string& s, std::uint32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Windows-1252 as code points, built once from the shell's converter.
const std::array<std::uint32_t, 256>& Table1252() {
  static const std::array<std::uint32_t, 256> t = [] {
    std::array<std::uint32_t, 256> r{};
    for (int b = 0; b < 256; ++b) {
      const std::string u = DepuisAnsi(std::string(1, static_cast<char>(b)));
      std::uint32_t c = static_cast<unsigned char>(u.empty() ? 0 : u[0]);
      if (c >= 0xF0) c = ((c & 0x07) << 18) | ((u[1] & 0x3F) << 12) | ((u[2] & 0x3F) << 6) | (u[3] & 0x3F);
      else if (c >= 0xE0) c = ((c & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
      else if (c >= 0xC0) c = ((c & 0x1F) << 6) | (u[1] & 0x3F);
      r[static_cast<std::size_t>(b)] = c;
    }
    return r;
  }();
  return t;
}

// Streams the file once: true when every byte sequence is valid UTF-8.
bool EstUtf8Valide(std::FILE* f) {
  std::vector<unsigned char> t(kTailleTampon);
  int reste = 0;
  std::uint32_t c = 0, min = 0;
  std::size_t n;
  while ((n = std::fread(t.data(), 1, t.size(), f)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char b = t[i];
      if (reste) {
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
        if (--reste == 0 && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) return false;
      } else if (b >= 0x80) {
        if ((b & 0xE0) == 0xC0) reste = 1, c = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0) reste = 2, c = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0) reste = 3, c = b & 0x07, min = 0x10000;
        else return false;
      }
    }
  }
  return reste == 0 && !std::ferror(f);
}

}  // namespace

CLecteurLignes::~CLecteurLignes() {
  if (m_fichier) std::fclose(m_fichier);
}

bool CLecteurLignes::Ouvrir(const std::string& chemin, std::string& erreur) {
  m_nom = NomFichier(chemin);
  m_fichier = std::fopen(chemin.c_str(), "rb");
  if (!m_fichier) {
    erreur = "« " + chemin + " » : " + std::strerror(errno);
    return false;
  }
  unsigned char bom[3] = {0, 0, 0};
  const std::size_t n = std::fread(bom, 1, 3, m_fichier);
  std::size_t debut = 0;
  if (n == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF) {
    m_encodage = EncodageTexte::Utf8Bom, debut = 3;
  } else if (n >= 2 && bom[0] == 0xFF && bom[1] == 0xFE) {
    m_encodage = EncodageTexte::Utf16Le, debut = 2;
  } else if (n >= 2 && bom[0] == 0xFE && bom[1] == 0xFF) {
    m_encodage = EncodageTexte::Utf16Be, debut = 2;
  } else {
    std::rewind(m_fichier);
    m_encodage = EstUtf8Valide(m_fichier) ? EncodageTexte::Utf8 : EncodageTexte::Windows1252;
  }
  std::fseek(m_fichier, static_cast<long>(debut), SEEK_SET);
  m_tampon.resize(kTailleTampon);
  m_pos = m_fin = 0;
  m_erreur.clear();
  m_lignesPhysiques = 1;
  return true;
}

bool CLecteurLignes::Octet(std::uint8_t& b) {
  if (m_pos == m_fin) {
    m_fin = std::fread(m_tampon.data(), 1, m_tampon.size(), m_fichier);
    m_pos = 0;
    if (m_fin == 0) {
      if (std::ferror(m_fichier)) m_erreur = "« " + m_nom + " » : lecture impossible.";
      return false;
    }
  }
  b = m_tampon[m_pos++];
  return true;
}

bool CLecteurLignes::Caractere(std::uint32_t& c) {
  auto faute = [&](const char* quoi) {
    m_erreur = "« " + m_nom + " », ligne " + std::to_string(m_lignesPhysiques) + " : " + quoi;
    return false;
  };
  std::uint8_t a, b;
  switch (m_encodage) {
    case EncodageTexte::Windows1252:
      if (!Octet(a)) return false;
      c = Table1252()[a];
      return true;
    case EncodageTexte::Utf8: case EncodageTexte::Utf8Bom: {
      if (!Octet(a)) return false;
      if (a < 0x80) return c = a, true;
      int reste = (a & 0xE0) == 0xC0 ? 1 : (a & 0xF0) == 0xE0 ? 2 : (a & 0xF8) == 0xF0 ? 3 : -1;
      if (reste < 0) return faute("octet UTF-8 invalide.");
      c = a & (0x3F >> reste);
      while (reste--) {
        if (!Octet(b) || (b & 0xC0) != 0x80) return m_erreur.empty() ? faute("caractère UTF-8 incomplet.") : false;
        c = (c << 6) | (b & 0x3F);
      }
      return true;
    }
    case EncodageTexte::Utf16Le: case EncodageTexte::Utf16Be: {
      auto unite = [&](std::uint32_t& u, bool premier) {
        if (!Octet(a)) return false;
        if (!Octet(b)) return m_erreur.empty() ? faute("fin de fichier au milieu d'un caractère UTF-16.") : false;
        (void)premier;
        u = m_encodage == EncodageTexte::Utf16Le ? (a | (b << 8)) : ((a << 8) | b);
        return true;
      };
      std::uint32_t u = 0, v = 0;
      if (!unite(u, true)) return false;
      if (u >= 0xDC00 && u <= 0xDFFF) return faute("demi-caractère UTF-16 isolé.");
      if (u >= 0xD800 && u <= 0xDBFF) {
        if (!unite(v, false)) return m_erreur.empty() ? faute("demi-caractère UTF-16 isolé.") : false;
        if (v < 0xDC00 || v > 0xDFFF) return faute("demi-caractère UTF-16 isolé.");
        u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
      }
      c = u;
      return true;
    }
  }
  return false;
}

bool CLecteurLignes::LireLigne(std::string& ligne) {
  ligne.clear();
  if (!m_fichier || !m_erreur.empty()) return false;
  auto garder = [&] { return !(ligne.find_first_not_of(' ') == std::string::npos || ligne == std::string(1, '\0')); };
  std::uint32_t c;
  while (Caractere(c)) {
    if (c == '\n') {
      ++m_lignesPhysiques;
      if (garder()) return true;
      ligne.clear();
    } else if (c != '\r') {
      AjouterUtf8(ligne, c);
    }
  }
  if (!m_erreur.empty()) return false;
  return garder();
}

std::vector<std::string> DecouperChamps(const std::string& ligne, const SeparateursTexte& s) {
  std::vector<std::string> champs;
  if (ligne.empty()) return champs;
  const std::string& sep = s.SeparateurChamp;
  if (sep.empty()) return {ligne};
  std::size_t debut = 0, p;
  while ((p = ligne.find(sep, debut)) != std::string::npos) {
    champs.emplace_back(ligne, debut, p - debut);
    debut = p + sep.size();
  }
  champs.emplace_back(ligne, debut);
  return champs;
}

bool EstTexteNonReponse(const std::string& v, const SeparateursTexte& s) {
  return v == s.NonReponseNumerique || v == s.NonReponseModalite;
}

bool EstTexteNonInterroge(const std::string& v, const SeparateursTexte& s) { return v == s.NonInterroge || v.empty(); }

void AjouterValeurColonne(const std::string& valeur, ColonneTexte& c) {
  if (c.TypeColonne == 4 || c.TypeColonne == 5) return;
  if (c.ValeursDistinctes.size() >= kMaxValeurs) {
    c.TypeColonne = c.TypeColonne == 6 ? 5 : 4;
    c.ValeursDistinctes.clear();
    return;
  }
  const std::string v = Rogne(valeur);
  if (c.TypeColonne == 6) {
    double a = 0;
    EstNombre(v, a);
    for (const std::string& x : c.ValeursDistinctes) {
      double b = 0;
      if (EstNombre(x, b) && a == b) return;
    }
  } else {
    const std::string m = Majuscules(v);
    for (const std::string& x : c.ValeursDistinctes)
      if (Majuscules(x) == m) return;
  }
  c.ValeursDistinctes.push_back(v);
}

void AnalyserValeurColonne(const std::string& valeur, const SeparateursTexte& s, ColonneTexte& c) {
  if (!EstColonneFermee(c.TypeColonne)) return;
  const std::vector<std::string> parties = Parties(valeur, s.SeparateurMultiple);
  auto examiner = [&](const std::string& v) {
    if (EstTexteNonReponse(v, s) || EstTexteNonInterroge(v, s)) return;
    AffinerTypeColonne(v, c.TypeColonne);
    AjouterValeurColonne(v, c);
  };
  if (parties.size() <= 1) {
    examiner(valeur);
    return;
  }
  for (const std::string& p : parties) examiner(p);
  if (static_cast<std::int16_t>(parties.size()) > c.NbMaxParties)
    c.NbMaxParties = static_cast<std::int16_t>(std::min<std::size_t>(parties.size(), 32767));
}

bool AnalyserTexte(const std::string& chemin, const SeparateursTexte& s, bool noms, const DemandeLigne& demander,
                   std::vector<ColonneTexte>& colonnes, std::int32_t& totalLignes, std::string& erreur) {
  colonnes.clear();
  totalLignes = 0;
  CLecteurLignes f;
  if (!f.Ouvrir(chemin, erreur)) return false;
  auto finFaute = [&](std::int32_t texte) {
    erreur = f.Erreur().empty() ? LireTexteRessource(texte) : f.Erreur();
    return false;
  };
  std::string ligne;
  std::int32_t compteur = 0;
  if (!f.LireLigne(ligne)) return finFaute(1348);
  ++compteur;
  const std::vector<std::string> premiers = DecouperChamps(ligne, s);
  if (premiers.size() < 2) return finFaute(1349);
  if (premiers.size() > kMaxColonnes) {
    erreur = "« " + NomFichier(chemin) + " » : plus de 32 767 colonnes.";
    return false;
  }
  colonnes.resize(premiers.size());
  for (std::size_t i = 0; i < premiers.size(); ++i)
    colonnes[i].NomColonne = noms && !premiers[i].empty() ? Rogne(premiers[i]) : std::to_string(i + 1);
  bool donnee = true;
  if (noms) {
    if (!f.LireLigne(ligne)) return finFaute(1350);
    ++compteur;
  }
  while (donnee) {
    const std::vector<std::string> champs = DecouperChamps(ligne, s);
    if (champs.size() != colonnes.size()) {
      if (demander && !demander(compteur, static_cast<std::int16_t>(colonnes.size()),
                                static_cast<std::int16_t>(std::min<std::size_t>(champs.size(), 32767)))) {
        erreur.clear();  // the user stopped: nothing more to say
        return false;
      }
    } else {
      for (std::size_t i = 0; i < champs.size(); ++i) AnalyserValeurColonne(champs[i], s, colonnes[i]);
    }
    if (compteur == INT32_MAX) {
      erreur = "« " + NomFichier(chemin) + " » : trop de lignes.";
      return false;
    }
    ++compteur;
    AfficherProgression(compteur, 0);
    donnee = f.LireLigne(ligne);
  }
  if (!f.Erreur().empty()) {
    erreur = f.Erreur();
    return false;
  }
  totalLignes = compteur + 1;
  return true;
}

}  // namespace zuzevi
