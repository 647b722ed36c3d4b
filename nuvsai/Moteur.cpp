/*
 * Applies the filter rows of a questionnaire to the entries of a simulated interview.
 * NUVIntegrerFiltre takes one entry, releases what that entry skipped earlier, then goes through
 * the rows leaving its question in table order, asks NUVEstConditionVraie about them and skips,
 * fills or hides the entries that Cible finds. TablesMoteur is passed by value but holds
 * references, so the changes land in the caller's tables. The one thing kept here between calls is
 * the script evaluator, to be set with NUVDefinirEvaluateurScript before a script condition can
 * hold. In Etat, 1 and 6 mean skipped, 4 and 5 answered, and entries in 2 or 3 are left alone by
 * skips and set values.
 */
#include "nuvsai/Moteur.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace nuvsai {

namespace {

using zuzevi::FiltreQuestionnaire;
using zuzevi::QuestionQuestionnaire;

// Built on first use, so it can be set from another file's static initialiser; it is empty until
// then.
EvaluateurScript& Evaluateur() {
  static EvaluateurScript e;
  return e;
}

constexpr std::int32_t kCodeVide = -2;  // no answer, as the interview engine reads it

// Older condition kinds read as the current ones, as the interview engine does.
int GenreCondition(int genre, bool numerique) {
  // For a numeric question 0 to 8 become 17 to 25 and 9 becomes the script kind 11; for others 0
  // to 4 become 12 to 16 and 5 becomes 11. So an old 4 is 21 (equal) on a number but 16 on a list.
  // Kinds from 10 up pass unchanged.
  if (numerique && genre >= 0 && genre <= 9) return genre == 9 ? 11 : 17 + genre;
  if (!numerique && genre >= 0 && genre <= 5) return genre == 5 ? 11 : 12 + genre;
  return genre;
}

// Reads the number a text starts with and ignores the rest: "12 ans" gives 12. A text without one,
// or an infinity or NaN, gives 0.
double NombreDebut(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const char* debut = s.c_str() + i;
  char* fin = nullptr;
  const double v = std::strtod(debut, &fin);
  return fin == debut || !std::isfinite(v) ? 0 : v;
}

// "10@20" gives the bounds 10 and 20, and "5" gives 5 for both. Only an empty text is refused; a
// missing side, as in "@20", counts as 0.
bool LireBornes(const std::string& texte, double& bas, double& haut) {
  const std::size_t at = texte.find('@');
  if (at == std::string::npos) {
    if (texte.empty()) return false;
    bas = haut = NombreDebut(texte);
    return true;
  }
  bas = NombreDebut(texte.substr(0, at));
  haut = NombreDebut(texte.substr(at + 1));
  return true;
}

bool EstRepondue(std::int16_t etat) { return etat == 4 || etat == 5; }
bool EstActif(std::int16_t etat) { return etat != 2 && etat != 3; }

const QuestionQuestionnaire* QuestionDe(const TablesMoteur& t, std::int32_t entree) {
  if (entree < 0 || entree >= t.nbEntrees) return nullptr;
  const std::int16_t q = t.parcours[static_cast<std::size_t>(entree)].IndiceQuestion;
  if (q < 0 || q >= t.nbQuestions) return nullptr;
  return &t.questions[static_cast<std::size_t>(q)];
}

// Finds the nearest later entry for a question code, never the entry itself. The code -1 gives
// nbEntrees, one past the last entry, and an unknown code gives -1, so callers must check both
// ends before indexing.
std::int32_t Cible(const TablesMoteur& t, std::int32_t entree, std::int32_t code) {
  if (code == -1) return t.nbEntrees;
  for (std::int32_t p = std::max(entree + 1, 0); p < t.nbEntrees; ++p) {
    const QuestionQuestionnaire* q = QuestionDe(t, p);
    if (q && q->CodeQuestion == code) return p;
  }
  return -1;
}

void Sauter(TablesMoteur& t, std::int32_t origine, std::int32_t p) {
  EntreeParcours& e = t.parcours[static_cast<std::size_t>(p)];
  // The first skip wins: an entry already skipped keeps its origin, so a later entry that undoes
  // its own routing does not release it.
  if (!EstActif(e.Etat) || e.Etat == 1 || e.Etat == 6) return;
  const QuestionQuestionnaire* q = QuestionDe(t, p);
  e.Etat = q && q->EstQuota != 0 ? 6 : 1;
  e.SauteePar = origine;
  e.MarqueSaut = kMarqueMoteur;
}

// An entry and its subtree.
void SauterBloc(TablesMoteur& t, std::int32_t origine, std::int32_t p) {
  if (p < 0 || p >= t.nbEntrees) return;
  // With p = 3 and NbSuivantes = 2, entries 3, 4 and 5 are skipped; the bound stops a subtree from
  // running past the walk.
  const std::int32_t fin =
      std::min(t.nbEntrees - 1, p + t.parcours[static_cast<std::size_t>(p)].NbSuivantes);
  for (std::int32_t k = p; k <= fin; ++k) Sauter(t, origine, k);
}

// Changes ASCII letters only. The bytes of accented UTF-8 letters stay as they are, so names must
// match in the case of their accents.
std::string Majuscules(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A value with "??NAME??" tokens: each the answer (codes for a closed
// question) of that question's nearest entry at or before `entree`.
std::string Valeur(const TablesMoteur& t, std::int32_t entree, const std::string& texte) {
  std::string r;
  std::size_t i = 0;
  for (;;) {
    const std::size_t a = texte.find("??", i);
    const std::size_t b = a == std::string::npos ? a : texte.find("??", a + 2);
    if (b == std::string::npos) return r + texte.substr(i);
    const std::string nom = Majuscules(texte.substr(a + 2, b - a - 2));
    std::int32_t trouve = -1;
    // Goes backwards so that inside a loop the closest occurrence answers. At the start of the
    // interview (-1) there is nothing to search, and an unmatched token is replaced by nothing.
    for (std::int32_t p = std::min(entree, t.nbEntrees - 1); p >= 0 && trouve < 0; --p) {
      const QuestionQuestionnaire* q = QuestionDe(t, p);
      if (q && Majuscules(q->LibelleCourt) == nom) trouve = p;
    }
    r += texte.substr(i, a - i);
    if (trouve >= 0) r += t.parcours[static_cast<std::size_t>(trouve)].Reponse;
    i = b + 2;
  }
}

}  // namespace

void NUVDefinirEvaluateurScript(EvaluateurScript evaluateur) {
  Evaluateur() = std::move(evaluateur);
}

std::vector<std::int32_t> CodesListe(const std::string& liste) {
  std::vector<std::int32_t> codes;
  std::size_t debut = 0;
  // The test includes the size so that the part after the last separator is read too; the step to
  // fin + 1 then ends the loop, also for an empty list.
  while (debut <= liste.size()) {
    std::size_t fin = liste.find(';', debut);
    if (fin == std::string::npos) fin = liste.size();
    std::string part = liste.substr(debut, fin - debut);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty()) {
      char* e = nullptr;
      const double v = std::strtod(part.c_str(), &e);
      // The whole part must be a number, so "3x" is dropped. The limit keeps the rounded value
      // within 32 bits, since converting a larger double would be undefined.
      if (e == part.c_str() + part.size() && std::isfinite(v) && std::fabs(v) < 2147483647.0)
        codes.push_back(static_cast<std::int32_t>(std::nearbyint(v)));
    }
    debut = fin + 1;
  }
  return codes;
}

bool NUVEstConditionVraie(std::int32_t entree, std::int16_t filtre, TablesMoteur t) {
  if (filtre < 0 || filtre >= t.nbFiltres) return false;
  const FiltreQuestionnaire& f = t.filtres[static_cast<std::size_t>(filtre)];
  // At the start of the interview (-1) q and e are null; the entry then counts as unanswered and
  // not numeric.
  const QuestionQuestionnaire* q = QuestionDe(t, entree);
  const EntreeParcours* e = q ? &t.parcours[static_cast<std::size_t>(entree)] : nullptr;
  const bool numerique = q && q->TypeQuestion == 5;
  const int genre = GenreCondition(f.TypeCondition, numerique);
  const bool repondue = e && EstRepondue(e->Etat);
  if (genre == 10) return true;
  if (genre == 26) return !repondue;
  if (genre == 11) {
    std::optional<bool> r;
    // Without an evaluator, r stays empty just as when the script cannot be read: the message is
    // set and the condition is false.
    if (Evaluateur()) r = Evaluateur()(f.Condition, entree);
    if (!r) t.message = "script condition not read: " + f.Condition;
    return r.value_or(false);
  }
  if (genre >= 12 && genre <= 16) {
    std::vector<std::int32_t> reponse =
        repondue ? CodesListe(e->Reponse) : std::vector<std::int32_t>{};
    // An unanswered entry is compared as the single code -2, so a filter can list -2 to match it.
    // The list is thus never empty below.
    if (reponse.empty()) reponse.push_back(kCodeVide);
    const std::vector<std::int32_t> voulus = CodesListe(f.ModalitesFiltres);
    auto a = [](const std::vector<std::int32_t>& v, std::int32_t c) {
      return std::find(v.begin(), v.end(), c) != v.end();
    };
    // With the answer {1, 3} and the filter "1;2;", dedans is 1: un is true, rienDautre false
    // because of 3, and tous false because 2 is missing. Kind 12 holds and 13 to 16 do not.
    std::size_t dedans = 0;
    for (const std::int32_t c : reponse) dedans += a(voulus, c) ? 1 : 0;
    const bool un = dedans > 0, rienDautre = dedans == reponse.size();
    const bool tous =
        std::all_of(voulus.begin(), voulus.end(), [&](std::int32_t c) { return a(reponse, c); });
    switch (genre) {
      case 12:
        return un;
      case 13:
        return !un;
      case 14:
        return tous;
      case 15:
        return un && rienDautre;
      default:
        return rienDautre && tous;
    }
  }
  if (genre >= 17 && genre <= 25) {
    const bool vide = !repondue || e->Reponse.empty();
    // Kind 25 asks for an empty answer, so it must be settled before the next line turns an empty
    // answer into false for the other kinds.
    if (genre == 25) return vide;
    if (vide) return false;
    double bas = 0, haut = 0;
    if (!LireBornes(f.ModalitesFiltres, bas, haut)) return false;
    const double v = NombreDebut(e->Reponse);
    // Kinds 17 to 22 use the lower bound alone. With "10@20", kind 23 holds from 10 to 20, ends
    // included, and 24 holds outside that range.
    switch (genre) {
      case 17:
        return v < bas;
      case 18:
        return v <= bas;
      case 19:
        return v > bas;
      case 20:
        return v >= bas;
      case 21:
        return v == bas;
      case 22:
        return v != bas;
      case 23:
        return v >= bas && v <= haut;
      default:
        return v < bas || v > haut;
    }
  }
  return false;
}

void NUVIntegrerFiltre(std::int32_t entree, std::int32_t& position, TablesMoteur t) {
  (void)position;
  if (entree >= t.nbEntrees) return;
  const QuestionQuestionnaire* q = entree >= 0 ? QuestionDe(t, entree) : nullptr;
  if (entree >= 0 && !q) return;
  const std::int32_t depart = q ? q->CodeQuestion : -1;
  // Most entries start no routing: nothing to undo or apply.
  bool aDesFiltres = false;
  for (std::int16_t i = 0; i < t.nbFiltres && !aDesFiltres; ++i)
    aDesFiltres = t.filtres[static_cast<std::size_t>(i)].CodeQuestionDepart == depart;
  if (!aDesFiltres) return;
  // What this entry's routing skipped before comes back first.
  for (std::int32_t p = std::max(entree + 1, 0); p < t.nbEntrees; ++p) {
    EntreeParcours& e = t.parcours[static_cast<std::size_t>(p)];
    // Origin and marker must both match. SauteePar is 0 for an entry never skipped as well as for
    // one skipped by entry 0, and the marker keeps the caller's own skips in place. Releasing
    // comes before the rows are read because Sauter passes over entries still skipped.
    if ((e.Etat == 1 || e.Etat == 6) && e.SauteePar == entree && e.MarqueSaut == kMarqueMoteur) {
      e.Etat = 0;
      e.SauteePar = 0;
      e.MarqueSaut = 0;
    }
  }
  bool saut = false;
  for (std::int16_t i = 0; i < t.nbFiltres; ++i) {
    const FiltreQuestionnaire& f = t.filtres[static_cast<std::size_t>(i)];
    if (f.CodeQuestionDepart != depart) continue;
    switch (f.TypeFiltre) {
      case 0:
      case 3:
      case 22: {  // go to: the first that holds
        if (saut || !NUVEstConditionVraie(entree, i, t)) break;
        // Set before the target is looked up, so a go-to whose target is not found still stops the
        // later ones. Rows of other kinds go on being applied.
        saut = true;
        const std::int32_t cible = Cible(t, entree, f.CodeQuestionArrivee);
        if (cible < 0) break;
        // From entry 2 to a target at 6, entries 3, 4 and 5 are skipped; with the arrival code -1
        // everything after the entry is.
        for (std::int32_t p = std::max(entree + 1, 0); p < cible; ++p) Sauter(t, entree, p);
        break;
      }
      case 1:  // not asked
        if (NUVEstConditionVraie(entree, i, t))
          SauterBloc(t, entree, Cible(t, entree, f.CodeQuestionArrivee));
        break;
      case 17:  // asked only if
        if (!NUVEstConditionVraie(entree, i, t))
          SauterBloc(t, entree, Cible(t, entree, f.CodeQuestionArrivee));
        break;
      case 5:
      case 18: {  // a value set (and hidden)
        if (!NUVEstConditionVraie(entree, i, t)) break;
        const std::int32_t c = Cible(t, entree, f.CodeQuestionArrivee);
        if (c < 0 || c >= t.nbEntrees) break;
        EntreeParcours& e = t.parcours[static_cast<std::size_t>(c)];
        // An entry skipped by an earlier row takes no value, so the order of the rows in the table
        // matters.
        if (!EstActif(e.Etat) || e.Etat == 1 || e.Etat == 6) break;
        // Tokens are resolved from the entry the routing leaves, not from the one that receives
        // the value.
        const std::string v = Valeur(t, entree, f.SpecifierValeur);
        // The callback must not resize the walk table: e refers into it and is used again below.
        if (t.enregistrer) {
          t.enregistrer(c, v);
        } else {
          e.Reponse = v;
          e.Etat = 5;
        }
        if (f.TypeFiltre == 18) e.EstAffichee = 0;
        break;
      }
      case 13: {  // made invisible
        if (!NUVEstConditionVraie(entree, i, t)) break;
        const std::int32_t c = Cible(t, entree, f.CodeQuestionArrivee);
        if (c >= 0 && c < t.nbEntrees) t.parcours[static_cast<std::size_t>(c)].EstAffichee = 0;
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace nuvsai
