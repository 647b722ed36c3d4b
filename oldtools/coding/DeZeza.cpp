/*
 * Spell-checks a text with Hunspell, reporting one word per call. SPLInitialiser loads a
 * language's dictionary and the personal word list; SPLVerifier then scans the given text from its
 * start and returns 2 at a word with a recorded replacement, 1 at an unknown word, or 0 when it
 * finds neither. Positions and lengths count code points, not bytes. The dictionary, the ignored
 * words and the replacements live in one process-wide state, so calls from several threads must
 * not overlap.
 */
#include "oldtools/coding/DeZeza.h"

#include <hunspell/hunspell.hxx>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"

namespace dezeza {

namespace {

namespace enc = platform::encoding;
namespace files = platform::files;

constexpr const char* kDossierSysteme = "/usr/share/hunspell";
// Longer words are unknown without suggestions: Hunspell's suggestion search
// grows with the word, and no word of a language is this long.
constexpr std::size_t kMotLong = 100;
constexpr std::size_t kSuggestionsMax = 10;

// `hunspell` is null until a dictionary is loaded. The keys of `ignores` and `changes` are UTF-8
// words matched exactly, so "Mot" and "mot" are two entries.
struct Etat {
  std::unique_ptr<Hunspell> hunspell;
  bool utf8 = true;
  std::string dossier, liste;  // as set; empty: the defaults
  std::string charge;          // the .aff loaded
  std::string listeChargee;
  std::string erreur;
  std::set<std::string> ignores;
  std::map<std::string, std::string> changes;
};

Etat& E() {
  static Etat etat;
  return etat;
}

// An invalid sequence becomes U+FFFD instead of being dropped. Indexes into the result are the
// positions SPLVerifier reports.
std::u32string Decoder(std::string_view texte) {
  std::u32string out;
  out.reserve(texte.size());
  for (std::size_t p = 0; p < texte.size();) {
    char32_t c = 0;
    out.push_back(enc::NextCodePoint(texte, p, c) ? c : U'\uFFFD');
  }
  return out;
}

std::string Encoder(std::u32string_view texte) {
  std::string out;
  for (char32_t c : texte) enc::AppendUtf8(out, c);
  return out;
}

// Letters by code point, whatever the user's locale: Latin with its
// accented blocks, Greek and Cyrillic.
bool EstLettre(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  // The multiplication sign (0xD7) and the division sign (0xF7) lie among the accented letters and
  // are left out.
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
  if (c >= 0x386 && c <= 0x3FF) return c != 0x387;
  return (c >= 0x400 && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1EFF);
}
bool EstChiffre(char32_t c) { return c >= U'0' && c <= U'9'; }
bool EstApostrophe(char32_t c) { return c == U'\'' || c == 0x2019 || c == 0x2BC; }

// The dictionary's own encoding of a word; false when it cannot hold it.
bool VersDictionnaire(const std::u32string& mot, std::string& out) {
  if (E().utf8) {
    out = Encoder(mot);
    return true;
  }
  out.clear();
  for (char32_t c : mot) {
    // One byte per character: é (U+00E9) goes in as 0xE9, while the curly apostrophe (U+2019) does
    // not fit and gives false.
    if (c > 0xFF) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}
std::string DepuisDictionnaire(const std::string& mot) {
  if (E().utf8) return enc::SanitiseUtf8(mot);
  std::string out;
  for (unsigned char c : mot) enc::AppendUtf8(out, c);
  return out;
}

std::string NomLangue(std::int16_t langue) {
  switch (langue) {
    case 1036:
      return "fr_FR";
    case 1033:
      return "en_US";
    case 2057:
      return "en_GB";
    case 1031:
      return "de_DE";
    case 1034:
      return "es_ES";
    case 1040:
      return "it_IT";
    default:
      return {};
  }
}

std::string ListeParDefaut() {
  return platform::profile::CProfileStore::DefaultFolder() + "/Zuzevi.dic";
}

// Needs a loaded dictionary whose encoding is already known. The words join the Hunspell object in
// memory, so they must be read again for each new object. A list that cannot be read is not an
// error.
void LireListePersonnelle(const std::string& chemin) {
  std::string contenu;
  if (!files::ReadFile(chemin, contenu)) return;
  std::size_t debut = 0;
  while (debut < contenu.size()) {
    std::size_t fin = contenu.find('\n', debut);
    if (fin == std::string::npos) fin = contenu.size();
    std::string mot = contenu.substr(debut, fin - debut);
    if (!mot.empty() && mot.back() == '\r') mot.pop_back();
    std::string d;
    if (!mot.empty() && VersDictionnaire(Decoder(mot), d)) E().hunspell->add(d);
    debut = fin + 1;
  }
}

bool Accepte(const std::u32string& mot) {
  Etat& e = E();
  const std::string utf8 = Encoder(mot);
  // Ignored words come first, so even a word over the length limit or outside the dictionary's
  // encoding can be accepted.
  if (e.ignores.count(utf8)) return true;
  if (mot.size() > kMotLong) return false;
  std::string d;
  if (!VersDictionnaire(mot, d)) return false;
  if (e.hunspell->spell(d)) return true;
  // An elided article or pronoun ("l'", "qu'", "aujourd'" aside) before a
  // known word: the dictionary may list only the curly apostrophe's form.
  for (std::size_t i = 0; i + 1 < mot.size(); ++i) {
    if (!EstApostrophe(mot[i])) continue;
    std::u32string courbe = mot;
    courbe[i] = 0x2019;
    if (courbe != mot && VersDictionnaire(courbe, d) && e.hunspell->spell(d)) return true;
    std::u32string droite = mot;
    droite[i] = U'\'';
    if (droite != mot && VersDictionnaire(droite, d) && e.hunspell->spell(d)) return true;
    // For "l'arbre" i is 1 and "arbre" is looked up alone. Up to four characters may stand before
    // the apostrophe, and they are not checked themselves.
    if (i <= 4 && VersDictionnaire(mot.substr(i + 1), d) && e.hunspell->spell(d)) return true;
    // Only the first apostrophe of the word is tried.
    break;
  }
  return false;
}

}  // namespace

void SPLDefinirDossier(const std::string& dossier) { E().dossier = dossier; }
void SPLDefinirListePersonnelle(const std::string& chemin) { E().liste = chemin; }
std::string SPLListePersonnelle() { return E().liste.empty() ? ListeParDefaut() : E().liste; }
std::string SPLErreur() { return E().erreur; }

std::int16_t SPLInitialiser(std::int16_t langue) {
  Etat& e = E();
  const std::string nom = NomLangue(langue);
  if (nom.empty()) {
    e.erreur = "langue " + std::to_string(langue) + " inconnue";
    return 0;
  }
  const std::string dossier = files::WithSeparator(e.dossier.empty() ? kDossierSysteme : e.dossier);
  std::string aff;
  // fr_FR, then the language's own file (fr).
  for (const std::string& n : {nom, nom.substr(0, 2)}) {
    // Hunspell needs both files, so a name with just one of them is passed over.
    if (files::FileExists(dossier + n + ".aff") && files::FileExists(dossier + n + ".dic")) {
      aff = dossier + n;
      break;
    }
  }
  if (aff.empty()) {
    // Nothing of an earlier language or folder answers in its place.
    e.hunspell.reset();
    e.charge.clear();
    e.erreur = "aucun dictionnaire " + nom + " dans " + dossier;
    return 0;
  }
  const std::string liste = SPLListePersonnelle();
  // Same dictionary and same list: the loaded object is kept, along with the ignored words and
  // replacements. A changed list path forces a reload.
  if (e.hunspell && e.charge == aff && e.listeChargee == liste) return -1;
  e.hunspell = std::make_unique<Hunspell>((aff + ".aff").c_str(), (aff + ".dic").c_str());
  const std::string& codage = e.hunspell->get_dict_encoding();
  // Must be set before the personal list is read, because the words are converted according to it.
  e.utf8 = codage == "UTF-8" || codage == "utf-8" || codage.empty();
  e.charge = aff;
  e.listeChargee = liste;
  e.ignores.clear();
  e.changes.clear();
  LireListePersonnelle(liste);
  e.erreur.clear();
  return -1;
}

std::int16_t SPLVerifier(const std::string& texte, std::string& mot, std::int32_t& position,
                         std::int32_t& longueur, std::string& suggestions) {
  Etat& e = E();
  mot.clear();
  suggestions.clear();
  // Without a dictionary the result is the same 0 as for a text without mistakes; the return value
  // of SPLInitialiser tells the two apart.
  if (!e.hunspell) return 0;
  const std::u32string t = Decoder(texte);
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n) {
    if (!EstLettre(t[i]) && !EstChiffre(t[i])) {
      ++i;
      continue;
    }
    // A word: letters and digits, with apostrophes and hyphens inside it.
    const std::size_t debut = i;
    bool chiffre = false;
    while (i < n) {
      if (EstLettre(t[i]) || EstChiffre(t[i])) {
        chiffre = chiffre || EstChiffre(t[i]);
        ++i;
      } else if ((EstApostrophe(t[i]) || t[i] == U'-') && i + 1 < n &&
                 (EstLettre(t[i + 1]) || EstChiffre(t[i + 1]))) {
        // A mark belongs to the word only when a letter or digit follows: "l'eau" is one word,
        // while in "mots-" the word ends at the s.
        ++i;
      } else {
        break;
      }
    }
    if (chiffre) continue;  // numbers, references, codes
    const std::u32string m = t.substr(debut, i - debut);
    const std::string utf8 = Encoder(m);
    // Looked up before the dictionary, so a correctly spelled word can be replaced throughout as
    // well.
    if (auto c = e.changes.find(utf8); c != e.changes.end()) {
      position = static_cast<std::int32_t>(debut);
      longueur = static_cast<std::int32_t>(m.size());
      mot = utf8;
      suggestions = c->second;
      // Each suggestion ends with a zero byte, so the string must be split by its size and not
      // read as a single C string.
      suggestions.push_back('\0');
      return 2;
    }
    if (Accepte(m)) continue;
    position = static_cast<std::int32_t>(debut);
    longueur = static_cast<std::int32_t>(m.size());
    mot = utf8;
    std::string d;
    // Position and word are already set, so a word that is too long or cannot be converted is
    // still reported, with no suggestions.
    if (m.size() <= kMotLong && VersDictionnaire(m, d)) {
      std::size_t k = 0;
      for (const std::string& s : e.hunspell->suggest(d)) {
        if (k++ == kSuggestionsMax) break;
        suggestions += DepuisDictionnaire(s);
        suggestions.push_back('\0');
      }
    }
    return 1;
  }
  return 0;
}

std::int16_t SPLChangerTous(const std::string& mot, const std::string& remplacement) {
  // A word mapped to itself would be reported with 2 on every scan, so such a pair is not stored.
  if (!mot.empty() && mot != remplacement) E().changes[mot] = remplacement;
  return -1;
}

std::int16_t SPLIgnorerTous(const std::string& mot) {
  if (!mot.empty()) E().ignores.insert(mot);
  return -1;
}

std::int16_t SPLAjouterDictionnaire(const std::string& mot) {
  Etat& e = E();
  // The list holds one word per line; a newline inside the word would make two entries of it.
  if (mot.empty() || mot.find('\n') != std::string::npos) return 0;
  // Also ignored, so the word is accepted for now even when the dictionary's encoding cannot hold
  // it.
  e.ignores.insert(mot);
  std::string d;
  if (e.hunspell && VersDictionnaire(Decoder(mot), d)) e.hunspell->add(d);
  const std::string chemin = SPLListePersonnelle();
  std::string contenu;
  files::ReadFile(chemin, contenu);
  // If the last line has no newline, the new word would otherwise be joined to it.
  if (!contenu.empty() && contenu.back() != '\n') contenu.push_back('\n');
  contenu += mot + "\n";
  files::CreateFolders(files::FolderOf(chemin));
  // The whole list is written again. A 0 here means the word was not saved, though it stays
  // accepted in memory.
  return files::WriteFileAtomic(chemin, contenu) ? -1 : 0;
}

std::int16_t SPLTerminer() {
  // The dictionary stays loaded, so the next SPLInitialiser with the same settings returns at
  // once.
  E().ignores.clear();
  E().changes.clear();
  return -1;
}

}  // namespace dezeza
