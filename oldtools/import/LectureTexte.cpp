/*
 * Reads a delimited text file and works out what its columns hold. Bytes are buffered, decoded by
 * a StreamDecoder and put back together as UTF-8 lines, which are then cut into fields. The
 * analysis names the columns from the first line or by number, then refines their types value by
 * value. The reader must be opened before lines are asked of it. When it stops giving lines, its
 * error text tells a fault from the end of the file.
 */
#include "oldtools/import/Texte.h"

#include <cerrno>
#include <cstring>

#include "oldtools/import/Commun.h"
#include "oldtools/import/detail/TexteOutils.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "platform/encoding/TextEncoding.h"

namespace zuzevi {

using namespace detail;

namespace {

constexpr std::size_t kTailleTampon = 1 << 16;
// Distinct values held for one column before AjouterValeurColonne gives it type 4 or 5 and drops
// the list.
constexpr std::size_t kMaxValeurs = 30;
// The largest signed 16-bit integer: AnalyserTexte hands column counts to its callback in that
// type.
constexpr std::size_t kMaxColonnes = 32767;
// A line is held whole in memory: past this it is refused.
constexpr std::size_t kLigneMax = 8 << 20;

std::string TexteValeurTropLongue() {
  return "une valeur de plus de 32 000 octets ne peut pas être gardée.";
}

// Expects a code point the decoder has accepted: surrogates and values past U+10FFFF are not
// tested here. The lead byte tells the length and each following byte carries six bits: U+00E9
// gives C3 A9, U+20AC gives E2 82 AC.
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

// Streams the file once: true when every byte sequence is valid UTF-8.
bool EstUtf8Valide(std::FILE* f) {
  std::vector<unsigned char> t(kTailleTampon);
  platform::encoding::StreamDecoder d(platform::encoding::Source::Utf8);
  using Step = platform::encoding::StreamDecoder::Step;
  std::size_t n;
  char32_t c;
  while ((n = std::fread(t.data(), 1, t.size(), f)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const Step e = d.Push(t[i], c);
      if (e == Step::Invalid || e == Step::Cut) return false;
    }
  }
  // A sequence still open at the last byte refuses the file too, and a read error must not pass
  // for a normal end.
  return d.Finish() == Step::Char && !std::ferror(f);
}

}  // namespace

CLecteurLignes::~CLecteurLignes() {
  if (m_fichier) std::fclose(m_fichier);
}

// The encoding comes from the byte order mark when there is one, else from a full read of the
// file. Binary mode keeps the offsets exact and the UTF-16 bytes untouched.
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
    // The rewind gives the test back the bytes just taken. One invalid sequence anywhere makes the
    // whole file Windows-1252.
    std::rewind(m_fichier);
    m_encodage = EstUtf8Valide(m_fichier) ? EncodageTexte::Utf8 : EncodageTexte::Windows1252;
  }
  // Returns to the start after the full read, or just past the mark, which would otherwise become
  // part of the first field.
  std::fseek(m_fichier, static_cast<long>(debut), SEEK_SET);
  using platform::encoding::Source;
  m_decodeur = platform::encoding::StreamDecoder(
      m_encodage == EncodageTexte::Utf16Le   ? Source::Utf16le
      : m_encodage == EncodageTexte::Utf16Be ? Source::Utf16be
      : m_encodage == EncodageTexte::Windows1252 ? Source::Windows1252
                                                 : Source::Utf8);
  m_tampon.resize(kTailleTampon);
  m_pos = m_fin = 0;
  m_erreur.clear();
  m_lignesPhysiques = 1;
  return true;
}

// False at the end of the file and on a read error alike; only the second fills m_erreur.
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

// Feeds bytes to the decoder until one code point is whole. False with m_erreur empty is the plain
// end of the file; a fault fills it, and LireLigne then gives no more lines.
bool CLecteurLignes::Caractere(std::uint32_t& c) {
  using Step = platform::encoding::StreamDecoder::Step;
  auto faute = [&](const char* quoi) {
    m_erreur = "« " + m_nom + " », ligne " + std::to_string(m_lignesPhysiques) + " : " + quoi;
    return false;
  };
  const bool utf8 = m_decodeur.GetSource() == platform::encoding::Source::Utf8;
  std::uint8_t b;
  char32_t cp = 0;
  while (Octet(b)) {
    switch (m_decodeur.Push(b, cp)) {
      case Step::Char: c = cp; return true;
      case Step::More: break;
      case Step::Cut: return faute("caractère UTF-8 incomplet.");
      case Step::Invalid: return faute(utf8 ? "octet UTF-8 invalide." : "demi-caractère UTF-16 isolé.");
    }
  }
  // A read error keeps its own message: Finish could otherwise replace it with one about the
  // sequence left open.
  if (!m_erreur.empty()) return false;
  switch (m_decodeur.Finish()) {
    case Step::Cut: return faute(utf8 ? "caractère UTF-8 incomplet." : "fin de fichier au milieu d'un caractère UTF-16.");
    case Step::Invalid: return faute("demi-caractère UTF-16 isolé.");
    default: return false;
  }
}

bool CLecteurLignes::LireLigne(std::string& ligne) {
  ligne.clear();
  if (!m_fichier || !m_erreur.empty()) return false;
  // Refuses an empty line, one made of spaces only, and one holding a single null character. Tabs
  // are not blanks here: they may be the separators of a row of empty fields.
  auto garder = [&] { return !(ligne.find_first_not_of(' ') == std::string::npos || ligne == std::string(1, '\0')); };
  std::uint32_t c;
  while (Caractere(c)) {
    if (c == '\n') {
      m_ligneRendue = m_lignesPhysiques++;
      if (garder()) return true;
      ligne.clear();
    } else if (c != '\r') {
      AjouterUtf8(ligne, c);
      if (ligne.size() > kLigneMax) {
        m_erreur = "« " + m_nom + " », ligne " + std::to_string(m_lignesPhysiques);
        if (!m_separateur.empty()) {
          // The line has no field list yet, so the column is found by counting the separators so
          // far: two of them put the fault in column 3.
          std::size_t colonne = 1;
          for (std::size_t p = ligne.find(m_separateur); p != std::string::npos;
               p = ligne.find(m_separateur, p + m_separateur.size()))
            ++colonne;
          m_erreur += ", colonne " + std::to_string(colonne);
        }
        m_erreur += " : " + TexteValeurTropLongue();
        ligne.clear();
        ligne.shrink_to_fit();
        return false;
      }
    }
  }
  if (!m_erreur.empty()) return false;
  // The last line may lack its line feed: what was gathered is still returned if it is worth
  // keeping.
  m_ligneRendue = m_lignesPhysiques;
  return garder();
}

bool VerifierLongueurValeurs(const std::vector<std::string>& valeurs, const std::string& fichier, std::int64_t ligne,
                             std::string& erreur) {
  for (std::size_t i = 0; i < valeurs.size(); ++i)
    if (valeurs[i].size() > kValeurMaxImport) {
      erreur = "« " + fichier + " », ligne " + std::to_string(ligne) + ", colonne " + std::to_string(i + 1) + " : " +
               TexteValeurTropLongue();
      return false;
    }
  return true;
}

// No quoting is known: n separators always make n + 1 fields, so "a;;b;" gives "a", "", "b" and
// "". An empty line gives no field at all.
std::vector<std::string> DecouperChamps(const std::string& ligne, const SeparateursTexte& s) {
  std::vector<std::string> champs;
  if (ligne.empty()) return champs;
  const std::string& sep = s.SeparateurChamp;
  // An empty separator would be found at the same place without end; the line is one field
  // instead.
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

// Types 4 and 5 are final and keep no list. With 30 values held, the next call, whatever its
// value, turns type 6 into 5 and the others into 4.
void AjouterValeurColonne(const std::string& valeur, ColonneTexte& c) {
  if (c.TypeColonne == 4 || c.TypeColonne == 5) return;
  if (c.ValeursDistinctes.size() >= kMaxValeurs) {
    c.TypeColonne = c.TypeColonne == 6 ? 5 : 4;
    c.ValeursDistinctes.clear();
    return;
  }
  const std::string v = Rogne(valeur);
  // Type 6 compares as numbers, the other types as text without regard to case. The first spelling
  // met is the one kept: "Oui" then "OUI" leaves "Oui".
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
    // Such values neither change the type nor enter the list, though inside a multiple value they
    // still count as parts.
    if (EstTexteNonReponse(v, s) || EstTexteNonInterroge(v, s)) return;
    // The type is refined first because it decides how the next call compares values.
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

// False with an empty erreur means the user stopped; a fault leaves its message there.
bool AnalyserTexte(const std::string& chemin, const SeparateursTexte& s, bool noms, const DemandeLigne& demander,
                   std::vector<ColonneTexte>& colonnes, std::int32_t& totalLignes, std::string& erreur) {
  colonnes.clear();
  totalLignes = 0;
  CLecteurLignes f;
  if (!f.Ouvrir(chemin, erreur)) return false;
  f.DefinirSeparateur(s.SeparateurChamp);
  // The reader's own fault comes before the general text, which would hide why no line came.
  auto finFaute = [&](std::int32_t texte) {
    erreur = f.Erreur().empty() ? LireTexteRessource(texte) : f.Erreur();
    return false;
  };
  std::string ligne;
  // Rank of the line in hand among the kept ones. It ends one past the last: a heading and three
  // data lines leave 5, so totalLignes is 4.
  std::int32_t compteur = 0;
  if (!f.LireLigne(ligne)) return finFaute(1348);
  ++compteur;
  const std::vector<std::string> premiers = DecouperChamps(ligne, s);
  if (premiers.size() < 2) return finFaute(1349);
  if (!VerifierLongueurValeurs(premiers, NomFichier(chemin), f.NumeroLigne(), erreur)) return false;
  if (premiers.size() > kMaxColonnes) {
    erreur = "« " + NomFichier(chemin) + " » : plus de 32 767 colonnes.";
    return false;
  }
  colonnes.resize(premiers.size());
  // Headings "Nom;;Age" name the columns "Nom", "2" and "Age".
  for (std::size_t i = 0; i < premiers.size(); ++i)
    colonnes[i].NomColonne = noms && !premiers[i].empty() ? Rogne(premiers[i]) : std::to_string(i + 1);
  // Without headings, ligne still holds the first line, which the loop then takes as data.
  bool donnee = true;
  if (noms) {
    if (!f.LireLigne(ligne)) return finFaute(1350);
    ++compteur;
  }
  while (donnee) {
    const std::vector<std::string> champs = DecouperChamps(ligne, s);
    if (!VerifierLongueurValeurs(champs, NomFichier(chemin), f.NumeroLigne(), erreur)) return false;
    if (champs.size() != colonnes.size()) {
      // A line with another number of fields is left out of the analysis but still counted.
      // Without a callback it is passed over silently.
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
    // The status line repaints: every 256th line is enough.
    if (compteur % 256 == 0) AfficherProgression(compteur, 0);
    if (!AvancerImport(compteur, 0)) {
      erreur.clear();  // stopped by the user
      return false;
    }
    donnee = f.LireLigne(ligne);
  }
  // The loop also ends on a decoding or read fault, which must not pass for a complete file.
  if (!f.Erreur().empty()) {
    erreur = f.Erreur();
    return false;
  }
  // The file's lines, as the writing pass counts them.
  totalLignes = compteur - 1;
  return true;
}

}  // namespace zuzevi
