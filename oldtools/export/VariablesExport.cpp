/*
 * Plans the columns of a flat export and writes stored answers as cell text.
 * ConstruireVariablesExport takes a selection with its loop lists, innermost loop first, works out
 * each question's first column and its step per loop, then has GenererVariablesBoucle name one
 * column per combination of iterations. The combination numbers used in premieresColonnes must
 * follow the order in which the response tables are walked. Closed and open answers lose line
 * breaks and field delimiters, so that one answer cannot spill into another cell or line.
 */
#include "oldtools/export/VariablesExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Value.h"

namespace zuzevi {

namespace {

// Column numbers are stored as 16-bit integers; the planning itself counts in 64 bits, so the
// limit can be tested before narrowing.
constexpr std::int64_t kMaxColonnes = std::numeric_limits<std::int16_t>::max();

bool Echec(std::string* erreur, const std::string& texte) {
  if (erreur) *erreur = texte;
  return false;
}

bool Contient(const std::vector<std::int16_t>& liste, std::int16_t v) {
  return std::find(liste.begin(), liste.end(), v) != liste.end();
}

// Columns do not arrive in order, as the questions of one loop alternate within each iteration.
// Both arrays grow together, and a column jumped over keeps an empty name until its question is
// placed.
void PoserVariable(VariablesExport& sortie, std::int64_t c, const std::string& nom, std::int16_t question) {
  if (sortie.noms.size() <= static_cast<std::size_t>(c)) {
    sortie.noms.resize(static_cast<std::size_t>(c) + 1);
    sortie.questionsVariables.resize(static_cast<std::size_t>(c) + 1);
  }
  sortie.noms[static_cast<std::size_t>(c)] = nom;
  sortie.questionsVariables[static_cast<std::size_t>(c)] = question;
}

}  // namespace

std::vector<std::vector<std::int16_t>> DonnerBouclesSelection(const std::vector<std::int16_t>& selection) {
  std::vector<std::vector<std::int16_t>> boucles;
  boucles.reserve(selection.size());
  for (std::int16_t q : selection) boucles.push_back(DonnerBouclesQuestion(q));
  return boucles;
}

// Gives the number of columns one iteration of the loop takes up. A selected question inside it
// counts once per combination of the loops nested deeper, which stand before it in the list. With
// A (3 iterations) inside B, X listed as {A, B} and Y as {B}, the width of B is 3 + 1 = 4 and that
// of A is 1.
std::int64_t DonnerLargeurBoucleExport(std::int16_t boucle, const std::vector<std::vector<std::int16_t>>& boucles) {
  std::int64_t largeur = 0;
  for (const std::vector<std::int16_t>& liste : boucles) {
    for (std::size_t p = 0; p < liste.size(); ++p) {
      if (liste[p] != boucle) continue;
      std::int64_t produit = 1;
      for (std::size_t k = 0; k < p; ++k) produit *= DonnerNbModalites(liste[k]);
      largeur += produit;
      break;
    }
  }
  return largeur;
}

// Starts at the outermost loop, the last of the list, and places columns only at level 0. The
// prefix gathers the outer labels, giving names such as "Q5(Nord, Lundi)". `colonne` and
// `combinaison` are shared by the nested calls, so the numbering runs on from one outer iteration
// to the next.
void GenererVariablesBoucle(std::size_t position, std::int16_t question, std::size_t niveau,
                            const std::vector<std::int64_t>& pas, std::int64_t& colonne, std::int64_t& combinaison,
                            const std::vector<std::int16_t>& boucles, const std::string& prefixe,
                            VariablesExport& sortie) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  DonnerModalites(boucles[niveau], libelles, codes, n);
  const std::string& court = TabQuestions[static_cast<std::size_t>(question)].LibelleCourt;
  for (std::int16_t t = 0; t < n; ++t) {
    const std::string& libelle = libelles[static_cast<std::size_t>(t)];
    if (niveau == 0) {
      std::vector<std::int16_t>& colonnes = sortie.premieresColonnes[position];
      if (colonnes.size() <= static_cast<std::size_t>(combinaison)) colonnes.resize(static_cast<std::size_t>(combinaison) + 1);
      colonnes[static_cast<std::size_t>(combinaison)] = static_cast<std::int16_t>(colonne);
      PoserVariable(sortie, colonne, court + "(" + prefixe + libelle + ")", question);
      ++combinaison;
    } else {
      GenererVariablesBoucle(position, question, niveau - 1, pas, colonne, combinaison, boucles,
                             prefixe + libelle + ", ", sortie);
    }
    // An inner loop has already moved `colonne` by the time control gets here. With two loops, A
    // making 3 steps of 1 inside B of width 4, the step of B is 4 - 3 = 1, and its second
    // iteration starts 4 columns after the first.
    colonne += pas[niveau];
  }
}

bool ConstruireVariablesExport(const std::vector<std::int16_t>& selection,
                               const std::vector<std::vector<std::int16_t>>& boucles, const SeparateursExport& sep,
                               VariablesExport& sortie, std::string* erreur) {
  const std::size_t n = selection.size();
  if (boucles.size() != n) return Echec(erreur, "Sélection et boucles de tailles différentes.");
  // The size check comes before this reset, so that failure leaves the caller's plan as it was; a
  // later one leaves it partly filled, with nbVariables not yet set.
  sortie = VariablesExport{};
  sortie.premieresColonnes.assign(n, std::vector<std::int16_t>(1, 0));
  std::vector<std::int64_t> decalage(n + 1, 0);
  std::int64_t suivante = 0;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int16_t iq = selection[i];
    if (iq < 0 || iq >= NbQuestions || static_cast<std::size_t>(iq) >= TabQuestions.size())
      return Echec(erreur, "Question hors du questionnaire.");
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(iq)];
    // `suivante` puts a question right beside the one before it, within the same iteration;
    // `decalage` adds the columns taken by the further iterations of loops that have ended.
    const std::int64_t base = decalage[i] + suivante;
    const std::vector<std::int16_t>& l = boucles[i];
    if (l.empty()) {
      if (base < 0 || base >= kMaxColonnes || ++total > kMaxColonnes)
        return Echec(erreur, "Trop de variables à exporter.");
      sortie.premieresColonnes[i][0] = static_cast<std::int16_t>(base);
      std::string nom = q.LibelleCourt;
      // With 3 answers and ";" as delimiter the name becomes "Q5;2;3", so the heading splits into
      // as many parts as the cell has answer places.
      for (int r = 2; r <= q.NbMaxReponse; ++r) nom += sep.DelimiteurMultiple + std::to_string(r);
      PoserVariable(sortie, base, nom, iq);
    } else {
      const std::size_t m = l.size();
      std::vector<std::int64_t> nb(m);
      std::vector<std::int64_t> pas(m);
      std::int64_t produit = 1;
      for (std::size_t k = 0; k < m; ++k) {
        std::vector<std::string> libelles;
        std::vector<std::int32_t> codes;
        std::int16_t nombre = 0;
        if (!DonnerModalites(l[k], libelles, codes, nombre, erreur)) return false;
        nb[k] = nombre;
        pas[k] = DonnerLargeurBoucleExport(l[k], boucles);
        produit *= nombre;
        // Tested after each factor: both operands then stay within 16 bits, and the 64-bit product
        // cannot overflow.
        if (produit > kMaxColonnes) return Echec(erreur, "Trop de combinaisons d'itérations.");
      }
      for (std::size_t a = 0; a + 1 < m; ++a)
        for (std::size_t b = a + 1; b < m; ++b) pas[b] -= nb[a] * pas[a];
      total += produit;
      if (total > kMaxColonnes) return Echec(erreur, "Trop de variables à exporter.");
      sortie.premieresColonnes[i].assign(static_cast<std::size_t>(std::max<std::int64_t>(produit, 1)), 0);
      std::int64_t colonne = base, combinaison = 0;
      // A loop without iterations names no column. The shift computed below is then 0 - 1 = -1,
      // which hands the unused column to the next question outside the loop.
      if (produit > 0) GenererVariablesBoucle(i, iq, m - 1, pas, colonne, combinaison, l, "", sortie);
      // The questions after each loop move right by what its iterations add.
      std::int64_t prod = 1;
      for (std::size_t k = 0; k < m; ++k) {
        const std::int64_t prev = prod;
        prod *= nb[k];
        for (std::size_t j = i + 1; j < n; ++j) {
          // Only the first later question outside the loop gets the shift; those after it inherit
          // it through `suivante`. Take X in {A, B}, Y in {B} and Z outside loops, with A of 3 and
          // B of 2: X shifts Y by 2 and Z by 3, Y shifts Z by 1 more. Y then starts at column 3
          // and Z at 8, after the 6 columns of X and the 2 of Y.
          if (!Contient(boucles[j], l[k])) {
            decalage[j] += prod - prev;
            break;
          }
        }
      }
    }
    suivante = base + 1;
  }
  sortie.nbVariables = static_cast<std::int16_t>(total);
  return true;
}

namespace {

std::string SurUneLigne(std::string texte, const std::string& champ, const std::string& multiple) {
  BlanchirSeparateur(texte, "\r");
  BlanchirSeparateur(texte, "\n");
  BlanchirSeparateur(texte, champ);
  BlanchirSeparateur(texte, multiple);
  return texte;
}

}  // namespace

std::string TexteReponseFermee(const std::vector<std::optional<std::int32_t>>& slots,
                               const std::vector<std::string>& libelles, const std::vector<std::int32_t>& codes,
                               const SeparateursExport& sep, bool enNumeros, bool dansBoucle,
                               const std::string& texteSemiOuverte) {
  std::string texte;
  const auto libelle = [&](const std::string& l) { return SurUneLigne(l, sep.DelimiteurChamp, {}); };
  for (const std::optional<std::int32_t>& slot : slots) {
    // An empty slot outside loops still writes its delimiter, so later answers keep their rank:
    // with codes {5, 7}, numbers wanted and ";" as delimiter, the slots 5, empty, 7 give "1;;2".
    if (!slot || *slot == -2) {
      if (!dansBoucle) texte += sep.DelimiteurMultiple;
      continue;
    }
    if (*slot == -1) {
      texte += sep.NonReponseModalite;
      if (dansBoucle) break;
      texte += sep.DelimiteurMultiple;
      continue;
    }
    if (*slot <= -3) {
      if (dansBoucle) continue;
      // The semi-open answer takes the number after the last listed response: 5 when there are 4
      // codes.
      texte += enNumeros ? std::to_string(codes.size() + 1) : libelle(texteSemiOuverte);
      texte += sep.DelimiteurMultiple;
      continue;
    }
    const auto it = std::find(codes.begin(), codes.end(), *slot);
    if (it == codes.end()) continue;
    const std::size_t k = static_cast<std::size_t>(it - codes.begin());
    texte += enNumeros ? std::to_string(k + 1) : (k < libelles.size() ? libelle(libelles[k]) : std::string());
    texte += sep.DelimiteurMultiple;
  }
  const std::string& m = sep.DelimiteurMultiple;
  // Removes one delimiter only, the one written after the last slot; those of empty slots before
  // it stay and keep the number of places.
  if (!m.empty() && texte.size() >= m.size() && texte.compare(texte.size() - m.size(), m.size(), m) == 0)
    texte.resize(texte.size() - m.size());
  return texte;
}

std::string TexteReponseOuverte(const std::optional<std::string>& valeur, const SeparateursExport& sep) {
  return valeur ? SurUneLigne(*valeur, sep.DelimiteurChamp, sep.DelimiteurMultiple) : std::string();
}

std::string TexteReponseNumerique(const std::optional<double>& valeur, const SeparateursExport& sep) {
  if (!valeur) return sep.NonInterroge;
  // The comparison is exact: -999999.98 would be exported as an ordinary number.
  if (*valeur == -999999.99) return sep.NonReponseNumerique;
  return TexteNombre(*valeur);
}

std::string TexteReponseDate(const std::optional<double>& valeur, const SeparateursExport& sep) {
  if (!valeur) return sep.NonInterroge;
  return TexteDate(*valeur);
}

std::string TexteDate(double jours) {
  int a = 0, m = 0, j = 0, h = 0, mi = 0, s = 0;
  // The fraction of the day count is the time of day, dropped here since the text shows the date
  // alone.
  platform::jet::SplitDate(platform::jet::OleDate{std::floor(jours)}, a, m, j, h, mi, s);
  char texte[16];
  std::snprintf(texte, sizeof texte, "%02d/%02d/%04d", j, m, a);
  return texte;
}

bool LireTexteDate(const std::string& texte, double& jours) {
  int j = 0, m = 0, a = 0;
  char fin = 0;
  // Accepts the ten-character form that TexteDate writes. The trailing %c must find nothing, so a
  // result of 3 means the text ended with the year.
  if (texte.size() != 10 || texte[2] != '/' || texte[5] != '/' ||
      std::sscanf(texte.c_str(), "%2d/%2d/%4d%c", &j, &m, &a, &fin) != 3)
    return false;
  if (a < 100 || m < 1 || m > 12 || j < 1 || j > 31) return false;
  const platform::jet::OleDate d = platform::jet::MakeDate(a, m, j);
  // A day past the month's end (31/04) is refused, never carried over.
  int a2 = 0, m2 = 0, j2 = 0, h = 0, mi = 0, s = 0;
  platform::jet::SplitDate(d, a2, m2, j2, h, mi, s);
  if (a2 != a || m2 != m || j2 != j) return false;
  jours = d.days;
  return true;
}

void BlanchirSeparateur(std::string& texte, const std::string& separateur) {
  // An empty or one-space separator would be found again at the same place after each replacement,
  // and the loop below would not end.
  if (separateur.empty() || separateur == " ") return;
  // Only the first character of a match is overwritten, so the length never changes: with "||" as
  // separator, "a||b" becomes "a |b".
  for (std::size_t p = texte.find(separateur); p != std::string::npos; p = texte.find(separateur, p)) texte[p] = ' ';
}

}  // namespace zuzevi
