/*
 * Turns single answers into column text and back, with no state of its own: the line, the code
 * list and the options come from the caller. The writers first settle the special cases (not
 * asked, no answer), then format the value, test its width and place it through EcrireDansLigne.
 * The readers take the text cut out by LireChamp and test the same fills before trying it as a
 * value. A closed answer is stored as its position in the code list, so reading needs the same
 * list in the same order as writing.
 */
#include "oldtools/export/Fixe.h"

#include <algorithm>

#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace {

// Only the first character of the fill counts, an empty fill means blanks, and a negative count
// gives an empty text.
std::string Repeter(const std::string& remplissage, std::int64_t n) {
  return std::string(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)),
                     remplissage.empty() ? ' ' : remplissage[0]);
}

// Only blanks are trimmed; tabs and line breaks at the ends stay.
std::string Rogner(const std::string& texte) {
  const auto debut = texte.find_first_not_of(' ');
  if (debut == std::string::npos) return {};
  return texte.substr(debut, texte.find_last_not_of(' ') - debut + 1);
}

}  // namespace

void EcrireDansLigne(std::string& ligne, std::int64_t colonne, const std::string& texte) {
  if (colonne < 1 || texte.empty()) return;
  const std::size_t debut = static_cast<std::size_t>(colonne - 1);
  // Padding here lets fields be written in any order: "xy" at column 5 of "AB" gives "AB", two
  // blanks, "xy".
  if (ligne.size() < debut + texte.size()) ligne.resize(debut + texte.size(), ' ');
  ligne.replace(debut, texte.size(), texte);
}

std::string CompleterZeros(const std::string& texte, std::int64_t n) {
  // A text longer than n comes back whole, never cut, so the callers detect an overflow by
  // comparing its size with the width.
  if (static_cast<std::int64_t>(texte.size()) >= n) return texte;
  return std::string(static_cast<std::size_t>(n) - texte.size(), '0') + texte;
}

std::string FormaterNombreZeros(std::int64_t nombre, std::int64_t n) {
  // The sign is put before the filled digits and adds one character: -5 with n = 3 gives "-005".
  if (nombre < 0) return "-" + CompleterZeros(std::to_string(-nombre), n);
  return CompleterZeros(std::to_string(nombre), n);
}

bool EcrireIdentifiant(std::string& ligne, std::int32_t cle, std::int16_t largeur) {
  const std::string texte = FormaterNombreZeros(cle, largeur);
  if (static_cast<std::int64_t>(texte.size()) > largeur) return false;
  EcrireDansLigne(ligne, 1, texte);
  return true;
}

bool EcrireReponseCode(std::string& ligne, std::optional<std::int32_t> valeur, std::int64_t colonne,
                       std::int64_t largeur, const std::vector<std::int32_t>& codes, const OptionsColonnage& options,
                       std::int64_t& rapporte) {
  if (!valeur) {
    // Choice 0 writes nothing: the columns stay as they are, or become blanks when a later field
    // lengthens the line.
    if (options.NonConcerne != 0)
      EcrireDansLigne(ligne, colonne, Repeter(DonnerCaractereRemplissage(options.NonConcerne), largeur));
    return true;
  }
  if (*valeur == -1) {
    if (options.NonReponse != 0)
      EcrireDansLigne(ligne, colonne, Repeter(DonnerCaractereRemplissage(options.NonReponse), largeur));
    return true;
  }
  std::int64_t position = 0;
  // Typed answers have no code in the list and share the position after the last one: with 5 codes
  // and a width of 2 they are written "06".
  if (*valeur <= -3) {
    position = static_cast<std::int64_t>(codes.size()) + 1;
  } else {
    const auto it = std::find(codes.begin(), codes.end(), *valeur);
    // A code that is not in the list leaves a blank and is not reported as an overflow.
    if (it == codes.end()) {
      EcrireDansLigne(ligne, colonne, " ");
      return true;
    }
    position = it - codes.begin() + 1;
  }
  const std::string texte = FormaterNombreZeros(position, largeur);
  // Position 10 in a slot of width 1 would spill into the next column, so nothing is written and
  // the caller gets 10 to show.
  if (static_cast<std::int64_t>(texte.size()) > largeur) {
    rapporte = position;
    return false;
  }
  EcrireDansLigne(ligne, colonne, texte);
  return true;
}

bool EcrireReponseBinaire(std::string& ligne, std::optional<std::int32_t> valeur, std::int64_t colonne,
                          std::int64_t largeur, const std::vector<std::int32_t>& codes, std::int64_t& rapporte) {
  if (!valeur) return true;
  // Values below -2 all count as -3, the code by which a list marks the typed answer.
  const std::int32_t v = *valeur < -2 ? -3 : *valeur;
  const auto it = std::find(codes.begin(), codes.end(), v);
  if (it == codes.end()) return true;
  const std::int64_t i = it - codes.begin();
  // i counts from 0: a field of 8 columns takes indexes 0 to 7.
  if (i >= largeur) {
    rapporte = i;
    return false;
  }
  EcrireDansLigne(ligne, colonne + i, "1");
  return true;
}

bool EcrireReponseOuverte(std::string& ligne, const std::optional<std::string>& valeur, std::int64_t colonne,
                          std::int64_t largeur) {
  if (!valeur || largeur <= 0) return true;
  std::string texte = Rogner(*valeur);
  bool entier = true;
  // The cut comes before the line breaks are replaced and can split a CR LF, leaving a lone CR for
  // the replacements below.
  if (static_cast<std::int64_t>(texte.size()) > largeur) {
    texte.resize(static_cast<std::size_t>(largeur));
    entier = false;
  }
  for (std::size_t p = texte.find("\r\n"); p != std::string::npos; p = texte.find("\r\n", p + 1))
    texte.replace(p, 2, " ");
  // A lone line break would end the record early.
  std::replace(texte.begin(), texte.end(), '\r', ' ');
  std::replace(texte.begin(), texte.end(), '\n', ' ');
  // A short text is not padded to the width; the next field written further right fills the gap
  // with blanks.
  EcrireDansLigne(ligne, colonne, texte);
  return entier;
}

bool EcrireReponseNumerique(std::string& ligne, std::optional<double> valeur, std::int64_t colonne,
                            std::int64_t largeur, const OptionsColonnage& options) {
  if (!valeur) {
    EcrireDansLigne(ligne, colonne, Repeter(options.NonConcerneNum, largeur));
    return true;
  }
  // The non-response is one exact number, compared without tolerance, so it has to be stored as
  // this very constant.
  if (*valeur == kNonReponseNumerique) {
    EcrireDansLigne(ligne, colonne, Repeter(options.NonReponseNum, largeur));
    return true;
  }
  const std::string texte = CompleterZeros(TexteNombre(*valeur), largeur);
  // A number is refused rather than cut, since losing digits would make it another number.
  if (static_cast<std::int64_t>(texte.size()) > largeur) return false;
  EcrireDansLigne(ligne, colonne, texte);
  return true;
}

bool DemanderPoursuite(bool& continuer, const std::string& libelle, const std::string& valeur, std::int64_t largeur) {
  namespace ui = platform::ui;
  // Once the user has chosen not to be asked again, each later overflow passes silently as a Yes.
  if (!continuer) return true;
  const std::string texte = FormaterTexteRessource(
      1356, {{"|1", libelle}, {"|2", valeur}, {"|3", std::to_string(largeur)}});
  if (ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  if (ui::Prompter().MessageBox(LireTexteRessource(1359), ui::AppTitle(), MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    continuer = false;
  return true;
}

std::string LireChamp(const std::string& ligne, std::int64_t colonne, std::int64_t largeur) {
  // The width test matters: cast to an unsigned size, a negative width would take the whole rest
  // of the line.
  if (colonne < 1 || largeur <= 0 || static_cast<std::size_t>(colonne - 1) >= ligne.size()) return {};
  return ligne.substr(static_cast<std::size_t>(colonne - 1), static_cast<std::size_t>(largeur));
}

ValeurLue LireReponseCode(const std::string& champ, const std::vector<std::int32_t>& codes,
                          const OptionsColonnage& options, bool semiOuverte) {
  ValeurLue v;
  const std::int64_t s = static_cast<std::int64_t>(champ.size());
  // The fills are tested before the digits, so a fill made of digits is not taken for a position.
  // If both fills are the same character, the field reads as not asked.
  if (s > 0 && champ == Repeter(DonnerCaractereRemplissage(options.NonConcerne), s)) {
    v.genre = ValeurLue::Genre::Nul;
    return v;
  }
  if (s > 0 && champ == Repeter(DonnerCaractereRemplissage(options.NonReponse), s)) {
    v.genre = ValeurLue::Genre::Valeur;
    v.nombre = -1;
    return v;
  }
  const std::string t = Rogner(champ);
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return v;
  // Leading zeros go before the length test: "0000000012" has ten characters but is read as 12. At
  // most nine digits then remain, which stoll can hold. A field of zeros leaves an empty text,
  // hence 0, which is no position.
  const std::string chiffres = t.substr(std::min(t.find_first_not_of('0'), t.size()));
  if (chiffres.size() > 9) return v;
  const std::int64_t i = chiffres.empty() ? 0 : std::stoll(chiffres);
  if (i >= 1 && i <= static_cast<std::int64_t>(codes.size())) {
    v.genre = ValeurLue::Genre::Valeur;
    v.nombre = codes[static_cast<std::size_t>(i - 1)];
  } else if (semiOuverte && i == static_cast<std::int64_t>(codes.size()) + 1) {
    // The export writes every typed answer there: it comes back as one, its
    // text not in the file (the survey's typed texts stay as they were).
    v.genre = ValeurLue::Genre::Valeur;
    v.nombre = -3;
  }
  return v;
}

std::vector<std::int32_t> LireReponseBinaire(const std::string& champ, const std::vector<std::int32_t>& codes,
                                             std::int16_t nbMax) {
  std::vector<std::int32_t> r;
  // The codes come back in list order, not in the order of the answers: "0101" over the codes 1 to
  // 4 gives 2 and 4. Columns past the list are ignored.
  for (std::size_t j = 0; j < champ.size() && j < codes.size() && static_cast<std::int64_t>(r.size()) < nbMax; ++j)
    if (champ[j] == '1') r.push_back(codes[j]);
  return r;
}

ValeurLue LireReponseNumerique(const std::string& champ, std::int64_t largeur, const OptionsColonnage& options) {
  ValeurLue v;
  // The fill is compared over the full width, so a field shortened by the end of the line does not
  // match it: with fill "9" and width 4, "99" is tried as a number.
  if (champ == Repeter(options.NonConcerneNum, largeur)) {
    v.genre = ValeurLue::Genre::Nul;
  } else if (champ == Repeter(options.NonReponseNum, largeur)) {
    v.genre = ValeurLue::Genre::Valeur;
    v.nombre = kNonReponseNumerique;
  } else if (double d = 0; EstNombre(champ, d)) {
    v.genre = ValeurLue::Genre::Valeur;
    v.nombre = d;
  }
  return v;
}

}  // namespace zuzevi
