/*
 * Lays the questionnaire out as a flat list of entries, then moves through it applying answers,
 * skips and masks. ConstruireParcours writes the list in depth-first order, repeating a loop's
 * sub-questions for each iteration; an entry's NbSuivantes says how many entries lie under it, and
 * much of the code steps by that number. Recording an answer sets the entry's state and, for a
 * loop, spreads the answer over the iterations. AvancerQuestion then looks for the next entry to
 * stop on. The shared state is Parcours, NbEntreesParcours, PositionCourante and ValeursDeRoutage,
 * and InitialiserParcours must run first.
 */
#include "oldtools/saisie/Parcours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "platform/random/RandomSequence.h"

namespace zuzevi {

namespace {

const QuestionQuestionnaire& QuestionEntree(std::int32_t p) {
  return TabQuestions[static_cast<std::size_t>(
      Parcours[static_cast<std::size_t>(p)].IndiceQuestion)];
}

// The reference does not survive a growth of Parcours in Ajouter. Code that adds entries keeps
// positions and asks again for the entry.
EntreeParcours& Entree(std::int32_t p) { return Parcours[static_cast<std::size_t>(p)]; }

// Returns the position of the new entry, which is the count before the call. Its state and answer
// start at their defaults; the caller sets what differs.
std::int32_t Ajouter(std::int16_t q, std::int32_t parent, bool affichee) {
  // One spare entry beyond the last in use.
  if (Parcours.size() < static_cast<std::size_t>(NbEntreesParcours) + 2)
    Parcours.resize(static_cast<std::size_t>(NbEntreesParcours) + 2);
  EntreeParcours& e = Parcours[static_cast<std::size_t>(NbEntreesParcours)];
  e = EntreeParcours{};
  e.IndiceQuestion = q;
  e.EntreeParent = parent;
  e.EstAffichee = affichee ? kVrai : kFaux;
  return NbEntreesParcours++;
}

// The source is searched among the entries before `e`, so it must already have been laid out. If
// it was not, EntreeSource is -1 and MasquerModalites follows no link.
void Lier(std::int32_t e, const QuestionQuestionnaire& q) {
  if (q.TypeLiaison == 0) return;
  Entree(e).TypeLien = q.TypeLiaison;
  Entree(e).EntreeSource = MarquerSourceLien(q.CodeQuestionSource, e);
}

// The list is cut to the count DonnerModalites reports, and a negative count gives an empty list.
std::vector<std::int32_t> Modalites(std::int16_t q) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  DonnerModalites(q, libelles, codes, n);
  codes.resize(static_cast<std::size_t>(std::max<std::int16_t>(n, 0)));
  return codes;
}

// The number a text begins with; 0 when none.
double NombreDebut(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const char* d = s.c_str() + i;
  char* f = nullptr;
  const double v = std::strtod(d, &f);
  return f == d || !std::isfinite(v) ? 0 : v;
}

}  // namespace

// State 4 is an answer that was entered, 5 one that was set without being entered.
bool EstRepondue(std::int16_t etat) { return etat == 4 || etat == 5; }
// States 2 and 3 belong to entries laid out in advance: skips leave them alone. Skipped entries
// count as active here, so code that wants open ones must also test EstSautee.
bool EstEtatActif(std::int16_t etat) { return etat != 2 && etat != 3; }
// Sauter gives 6 to quota questions and 1 to the others.
bool EstSautee(std::int16_t etat) { return etat == 1 || etat == 6; }

void InitialiserParcours(bool estAleatoire) {
  Parcours.clear();
  ValeursDeRoutage.clear();
  NbEntreesParcours = 0;
  std::vector<std::int32_t> indices(
      static_cast<std::size_t>(std::max<std::int16_t>(NbQuestions, 0)));
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::int32_t>(i);
  ConstruireParcours(indices, static_cast<std::int32_t>(indices.size()), -1, estAleatoire, true);
  // Keeps one entry in the vector even for an empty questionnaire, while NbEntreesParcours stays
  // 0.
  if (Parcours.empty()) Parcours.resize(1);
  IndicateurMoteur = kVrai;
  EstInterviewAEnregistrer = kVrai;
  // -1 makes the next AvancerQuestion start its search at entry 0.
  if (EstParcoursEnCours) PositionCourante = -1;
}

// Appends the listed questions in order and calls itself for what lies under each. `indices` holds
// question numbers and must keep a question directly before its descendants. A loop of three
// iterations with two plain sub-questions, starting at entry 0, takes nine entries, its iterations
// at 0, 3 and 6.
void ConstruireParcours(const std::vector<std::int32_t>& indices, std::int32_t nb,
                        std::int32_t entreeParent, bool estAleatoire, bool estAffichee) {
  nb = std::min<std::int32_t>(nb, static_cast<std::int32_t>(indices.size()));
  std::int32_t i = 0;
  while (i <= nb - 1) {
    const auto q = static_cast<std::int16_t>(indices[static_cast<std::size_t>(i)]);
    const QuestionQuestionnaire& question = TabQuestions[static_cast<std::size_t>(q)];
    // A subtree cut short by the list (a shuffled sub-list) stays within it.
    const std::int32_t d = std::min<std::int32_t>(DonnerNbDescendants(q), nb - 1 - i);
    // A hidden question also hides everything laid out under it.
    const bool affichee = estAffichee && question.EstVisible == kVrai;
    const auto debut = indices.begin() + i + 1;
    if (question.PictureType == 0) {
      const std::int32_t e = Ajouter(q, entreeParent, affichee);
      // In state 2 a heading is walked past and never stopped on.
      if (question.EstArret != kVrai) Entree(e).Etat = 2;
      if (d >= 1) {
        // Holds places in `indices`, not question numbers, so that a child's whole block can be
        // found after the shuffle.
        std::vector<std::int32_t> enfants;
        for (std::int32_t k = i + 1; k <= i + d; ++k)
          if (TabQuestions[static_cast<std::size_t>(indices[static_cast<std::size_t>(k)])].Indent ==
              question.Indent + 1)
            enfants.push_back(k);
        if (estAleatoire)
          MelangerOrdre(question.OrdreReponse, enfants, static_cast<std::int32_t>(enfants.size()));
        std::vector<std::int32_t> sous;
        // The unshuffled order is needed to know where each child's block ends.
        std::vector<std::int32_t> triees = enfants;
        std::sort(triees.begin(), triees.end());
        // Elements before the first direct child keep their place first.
        for (std::int32_t k = i + 1; k <= i + d && (triees.empty() || k < triees.front()); ++k)
          sous.push_back(indices[static_cast<std::size_t>(k)]);
        for (const std::int32_t c : enfants) {
          // A block runs up to the next child in the original order. With children at 1, 4 and 6
          // and seven descendants, the shuffled order 4, 1, 6 copies 4-5, 1-3, 6-7. Descendants
          // thus stay behind their parent, and `sous` still has `d` elements.
          const auto suivant = std::upper_bound(triees.begin(), triees.end(), c);
          const std::int32_t fin = suivant == triees.end() ? i + d + 1 : *suivant;
          for (std::int32_t k = c; k < fin; ++k)
            sous.push_back(indices[static_cast<std::size_t>(k)]);
        }
        ConstruireParcours(sous, d, e, estAleatoire, affichee);
      }
      i += d + 1;
    } else if (question.PictureType == 1) {
      const std::int32_t e = Ajouter(q, entreeParent, affichee);
      Lier(e, question);
      if (d >= 1)
        ConstruireParcours(std::vector<std::int32_t>(debut, debut + d), d, e, estAleatoire,
                           affichee);
      i += d + 1;
    } else if (question.PictureType == 2) {
      // The same sub-list is laid out again for each iteration, which gives every iteration its
      // own entries and answers.
      const std::vector<std::int32_t> sous(debut, debut + d);
      std::vector<std::int32_t> iterations;
      std::vector<std::int32_t> codes;
      std::int32_t n = std::max<std::int16_t>(question.NbMaxReponse, 0);
      // This type runs over the question's own responses, so the codes are fixed now and can be
      // shuffled. The other types get their codes from the answer later.
      if (question.TypeQuestion == 1) {
        codes = Modalites(q);
        if (estAleatoire)
          MelangerOrdre(question.OrdreReponse, codes, static_cast<std::int32_t>(codes.size()));
        // No iteration without its response.
        n = std::min<std::int32_t>(n, static_cast<std::int32_t>(codes.size()));
      }
      for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t e = Ajouter(q, entreeParent, affichee);
        Lier(e, question);
        iterations.push_back(e);
        ConstruireParcours(sous, d, e, estAleatoire, affichee);
        // A loop without sub-questions still knows its extent.
        if (d == 0) Entree(e).NbSuivantes = 0;
      }
      // A second pass, once all entries exist: a reference taken while iterations were still being
      // added could be lost when the vector grows.
      for (std::int32_t j = 0; j < n; ++j) {
        EntreeParcours& e = Entree(iterations[static_cast<std::size_t>(j)]);
        switch (question.TypeQuestion) {
          case 1:
            e.Etat = 2;
            // The code is the iteration's answer from the start. State 2 keeps the iteration
            // itself from being asked, while its sub-questions are.
            e.Reponse = std::to_string(codes[static_cast<std::size_t>(j)]);
            break;
          case 2:
            if (j >= 1) {
              // Linking an iteration to the one before hides the codes already given: the third
              // hides the second's answer and, through the second's own link, the first's. The
              // first iteration keeps the link set by Lier.
              e.TypeLien = 4;
              e.EntreeSource = iterations[static_cast<std::size_t>(j - 1)];
            }
            break;
          case 3:
          case 4:
            // The first iteration takes the answer for the whole loop. The others wait in state 3
            // until PropagerReponseBoucle fills them.
            if (j == 0 && question.EstArret != kVrai) e.EstAffichee = kFaux;
            if (j >= 1) e.Etat = 3;
            break;
          default:
            break;
        }
      }
      i += d + 1;
    } else {
      ++i;
    }
  }
  // Set once everything under the parent has been appended: parent 5 with 9 entries in use gives
  // 3, for entries 6 to 8.
  if (entreeParent != -1) Entree(entreeParent).NbSuivantes = NbEntreesParcours - entreeParent - 1;
}

std::vector<std::int32_t> DecouperCodes(const std::string& texte) {
  // Blank text means one code, -1, and not an empty list. An empty list comes from text that holds
  // something but no usable number.
  if (texte.find_first_not_of(' ') == std::string::npos) return {-1};
  std::vector<std::string> parties;
  std::int16_t n = 0;
  DecouperChaine(texte, ";", n, parties);
  std::vector<std::int32_t> codes;
  for (std::int16_t k = 0; k < n; ++k) {
    const std::string& p = parties[static_cast<std::size_t>(k)];
    char* f = nullptr;
    std::size_t i = 0;
    while (i < p.size() && p[i] == ' ') ++i;
    const double v = std::strtod(p.c_str() + i, &f);
    std::size_t fin = static_cast<std::size_t>(f - p.c_str());
    while (fin < p.size() && p[fin] == ' ') ++fin;
    // A part is kept when it is a whole number text within range, spaces aside: "3;x;7" gives 3
    // and 7, and "12a" is dropped. Decimals are rounded, so 2.6 becomes 3.
    if (f == p.c_str() + i || fin != p.size() || !std::isfinite(v) || std::fabs(v) > 2147483647.0)
      continue;
    codes.push_back(static_cast<std::int32_t>(std::nearbyint(v)));
  }
  return codes;
}

// Joins the answers given to one question under one parent, in walk order: iterations holding 3
// and 7 give "3;7;". The result is empty when there are none.
std::string DonnerReponsesQuestion(std::int32_t position) {
  const EntreeParcours& ref = Entree(position);
  std::string r;
  for (std::int32_t p = 0; p < NbEntreesParcours; ++p) {
    const EntreeParcours& e = Entree(p);
    if (e.IndiceQuestion != ref.IndiceQuestion || e.EntreeParent != ref.EntreeParent) continue;
    // State 3 is let in because later iterations of a loop hold their share of the answer in that
    // state.
    if ((e.Etat != 3 && !EstRepondue(e.Etat)) || e.Reponse.empty()) continue;
    r += e.Reponse;
    // An answer that already ends with a semicolon does not get a second one.
    if (r.back() != ';') r += ';';
  }
  return r;
}

// Relies on all iterations of a loop having the same extent. From position 10 with NbSuivantes 2,
// iteration 2 is entry 16. `iteration` is relative to `position`, and landing on another question
// means there is no such iteration.
bool DonnerIteration(std::int32_t position, std::int32_t iteration, std::int32_t& cible) {
  const std::int64_t c =
      static_cast<std::int64_t>(Entree(position).NbSuivantes + 1) * iteration + position;
  if (c < 0 || c >= NbEntreesParcours) return false;
  cible = static_cast<std::int32_t>(c);
  return Entree(cible).IndiceQuestion == Entree(position).IndiceQuestion;
}

// With `sens` 0 the search goes back from `depart`, otherwise forward, and `depart` itself is
// included both ways. A `depart` of -1 means the end of the walk going back and its start going
// forward. Returns -1 when nothing matches.
std::int32_t ChercherEntreeParCode(std::int32_t code, int sens, std::int32_t depart) {
  if (sens == 0) {
    for (std::int32_t p = depart == -1 ? NbEntreesParcours - 1
                                       : std::min(depart, NbEntreesParcours - 1);
         p >= 0; --p)
      if (QuestionEntree(p).CodeQuestion == code) return p;
  } else {
    for (std::int32_t p = depart == -1 ? 0 : std::max(depart, 0); p < NbEntreesParcours; ++p)
      if (QuestionEntree(p).CodeQuestion == code) return p;
  }
  return -1;
}

// Counts the questions that follow with a deeper indent and stops at the first that has not:
// indents 1, 2, 3, 2, 1 give 3 for the first question.
std::int16_t DonnerNbDescendants(std::int16_t question) {
  if (question < 0 || question >= NbQuestions) return 0;
  const std::int16_t indent = TabQuestions[static_cast<std::size_t>(question)].Indent;
  std::int16_t n = 0;
  for (std::int32_t k = question + 1;
       k < NbQuestions && TabQuestions[static_cast<std::size_t>(k)].Indent > indent; ++k)
    ++n;
  return n;
}

// Takes the nearest earlier entry, so a question inside a loop is linked to its own iteration's
// source when that source comes before it there. Entry `nbEntrees` itself is not looked at.
std::int32_t MarquerSourceLien(std::int32_t code, std::int32_t nbEntrees) {
  for (std::int32_t p = std::min(nbEntrees, NbEntreesParcours) - 1; p >= 0; --p)
    if (QuestionEntree(p).CodeQuestion == code) {
      Entree(p).EstSourceLien = kVrai;
      return p;
    }
  return -1;
}

// Mode 1 draws an order from the interview's seed, mode 2 rotates the list, and other modes leave
// it as it is. Values past `nb` are not moved.
void MelangerOrdre(std::int16_t mode, std::vector<std::int32_t>& valeurs, std::int32_t nb) {
  nb = std::min<std::int32_t>(nb, static_cast<std::int32_t>(valeurs.size()));
  if (nb <= 1) return;
  const std::vector<std::int32_t> copie(valeurs.begin(), valeurs.begin() + nb);
  if (mode == 1) {
    // One seed, one order, whatever was drawn before.
    CRandomSequence hasard(static_cast<std::uint32_t>(GraineInterview));
    if (nb > CRandomSequence::kRandMax + 1) {
      std::vector<std::int32_t> v = copie;
      hasard.Shuffle(v);
      std::copy(v.begin(), v.end(), valeurs.begin());
      return;
    }
    std::vector<bool> tire(static_cast<std::size_t>(nb), false);
    for (std::int32_t k = 0; k < nb; ++k) {
      std::int32_t r;
      // Draws again until it hits an index not used yet, so each value is placed exactly once.
      do r = hasard.NextBelow(nb);
      while (tire[static_cast<std::size_t>(r)]);
      tire[static_cast<std::size_t>(r)] = true;
      valeurs[static_cast<std::size_t>(k)] = copie[static_cast<std::size_t>(r)];
    }
  } else if (mode == 2) {
    // Adding `nb` brings a negative remainder back into range: seed -1 with five values shifts by
    // 4. Seed 7 shifts by 2, so 1 2 3 4 5 becomes 3 4 5 1 2.
    const std::int64_t decalage = ((static_cast<std::int64_t>(GraineInterview) % nb) + nb) % nb;
    for (std::int32_t k = 0; k < nb; ++k)
      valeurs[static_cast<std::size_t>(k)] = copie[static_cast<std::size_t>((k + decalage) % nb)];
  }
}

// ---- Skips and loop iterations ----------------------------------------------

namespace {

// Leaves the answer text in place and changes the state. An entry already skipped is taken over by
// the new origin, so from then on RetablirEntrees reopens it for that origin and mark alone.
void Sauter(std::int32_t origine, std::int32_t p, std::int16_t marque) {
  EntreeParcours& e = Entree(p);
  if (!EstEtatActif(e.Etat)) return;
  e.Etat = QuestionEntree(p).EstQuota != 0 ? 6 : 1;
  e.SauteePar = origine;
  e.MarqueSaut = marque;
}

}  // namespace

// Skips an entry together with everything under it; a position outside the walk is ignored.
void SauterBloc(std::int32_t origine, std::int32_t entree, std::int16_t marque) {
  if (entree < 0 || entree >= NbEntreesParcours) return;
  const std::int32_t fin = std::min(NbEntreesParcours - 1, entree + Entree(entree).NbSuivantes);
  for (std::int32_t p = entree; p <= fin; ++p) Sauter(origine, p, marque);
}

void SauterEntrees(std::int32_t origine, std::int32_t arrivee, std::int16_t marque) {
  arrivee = std::min(arrivee, NbEntreesParcours);
  // Both ends are left out: origin 4 and arrival 8 skip entries 5 to 7. An arrival equal to
  // NbEntreesParcours skips to the end.
  for (std::int32_t p = std::max(origine + 1, 0); p < arrivee; ++p) Sauter(origine, p, marque);
  if (arrivee >= 0 && arrivee < NbEntreesParcours) {
    EntreeParcours& e = Entree(arrivee);
    // The entry jumped to must be open, even if an earlier skip had closed it.
    if (EstEtatActif(e.Etat) && EstSautee(e.Etat)) e.Etat = 0;
  }
}

// Origin and mark must both match, so a skip made for another reason stays. Entries return to
// state 0, even those answered before the skip.
void RetablirEntrees(std::int32_t origine, std::int16_t marque) {
  for (std::int32_t p = 0; p < NbEntreesParcours; ++p) {
    EntreeParcours& e = Entree(p);
    if (EstSautee(e.Etat) && e.SauteePar == origine && e.MarqueSaut == marque) {
      e.Etat = 0;
      e.SauteePar = 0;
      e.MarqueSaut = 0;
    }
  }
}

// Spreads the answer of a loop question over its iterations, counted from `position`. Type 2 asks
// at each iteration and -1 ends the loop; type 3 hands out one code per iteration; type 4 hands
// out the numbers from 1.
void PropagerReponseBoucle(std::int16_t question, std::int32_t position,
                           const std::string& reponse) {
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(question)];
  const std::int32_t n = q.NbMaxReponse;
  const std::int32_t s = Entree(position).NbSuivantes;
  auto cible = [&](std::int32_t k) { return position + (s + 1) * k; };
  auto existe = [&](std::int32_t k) {
    std::int32_t c;
    return DonnerIteration(position, k, c);
  };
  switch (q.TypeQuestion) {
    case 2: {
      const std::vector<std::int32_t> codes = DecouperCodes(reponse);
      // A real code means the loop goes on, so whatever an earlier -1 at this entry had skipped is
      // reopened.
      if (codes.empty() || codes.front() != -1) {
        RetablirEntrees(position, kVrai);
        return;
      }
      // Each round pushes the skip one iteration further. From position 10 with two entries under
      // each iteration and iterations left at 13 and 16, the missing one at 19 ends it, and 11 to
      // 18 are skipped.
      for (std::int32_t k = 1; k <= n; ++k) {
        if (existe(k)) {
          SauterEntrees(position, cible(k) + 1, kVrai);
        } else {
          SauterEntrees(position, cible(k), kVrai);
          return;
        }
      }
      return;
    }
    case 3: {
      // Split before the loop below overwrites the answers. "3;7" over four iterations gives 3 and
      // 7 to the first two and clears the other two.
      const std::vector<std::int32_t> codes = DecouperCodes(reponse);
      const auto m = static_cast<std::int32_t>(codes.size());
      for (std::int32_t k = 0; k < n && existe(k); ++k) {
        const std::int32_t c = cible(k);
        if (k < m && codes[static_cast<std::size_t>(k)] != -1) {
          Entree(c).Reponse = std::to_string(codes[static_cast<std::size_t>(k)]);
          RetablirEntrees(c, kVrai);
        } else {
          Entree(c).Reponse.clear();
          // Closes the iteration's sub-entries and not the iteration's own entry. The iteration is
          // the origin, so a later answer that uses it again can reopen them.
          SauterEntrees(c, c + s + 1, kVrai);
        }
      }
      return;
    }
    case 4: {
      const double v = std::nearbyint(NombreDebut(reponse));
      // Held within 16 bits before the conversion. A count of 3 gives answers 1, 2 and 3; zero or
      // less closes all iterations.
      const std::int32_t compte = v > 32767    ? 32767
                                  : v < -32768 ? -32768
                                               : static_cast<std::int32_t>(v);
      for (std::int32_t k = 0; k < n && existe(k); ++k) {
        const std::int32_t c = cible(k);
        if (k <= compte - 1) {
          Entree(c).Reponse = std::to_string(k + 1);
          RetablirEntrees(c, kVrai);
        } else {
          Entree(c).Reponse.clear();
          SauterEntrees(c, c + s + 1, kVrai);
        }
      }
      return;
    }
    default:
      return;
  }
}

// ---- Advancing ---------------------------------------------------------------

void AvancerQuestion() {
  // The current entry's filters go first, since they can skip entries the search is about to look
  // at.
  IntegrerFiltres(PositionCourante, true);
  for (std::int32_t p = PositionCourante + 1; p < NbEntreesParcours; ++p) {
    EntreeParcours& e = Entree(p);
    // Comes before the stop test, which must see the state the import leaves.
    if (e.Etat == 0 || e.Etat == 4 || e.Etat == 5) ImporterReponse(p);
    // An entered answer, state 4, is passed over, whereas a visible one in state 5 is still
    // stopped on.
    if ((e.Etat == 0 || e.Etat == 5) && e.EstAffichee == kVrai) {
      PositionCourante = p;
      e.EstAtteinte = kVrai;
      return;
    }
    // An iteration laid out from the response list is checked again on the way past, because
    // answers given since may have hidden or shown its code.
    if (e.Etat == 2) {
      const std::vector<std::int32_t> codes = Modalites(e.IndiceQuestion);
      std::vector<bool> masque(codes.size(), false);
      MasquerModalites(p, codes, masque);
      for (std::size_t k = 0; k < codes.size(); ++k) {
        std::int32_t c;
        if (!DonnerIteration(p, static_cast<std::int32_t>(k), c)) continue;
        const double v = NombreDebut(Entree(c).Reponse);
        const auto it = std::find(codes.begin(), codes.end(), static_cast<std::int32_t>(v));
        // Compared as a double so that a decimal answer does not match the code it would be cut
        // down to.
        if (it == codes.end() || static_cast<double>(*it) != v) continue;
        // The iteration is its own origin and keeps state 2, so just its sub-entries change.
        // BoucleSautee later recognises it by them.
        if (masque[static_cast<std::size_t>(it - codes.begin())])
          SauterBloc(c, c, kVrai);
        else
          RetablirEntrees(c, kVrai);
      }
    }
    // Entries passed without stopping still have their filters applied.
    IntegrerFiltres(p, true);
  }
  // One past the last entry means that the walk is finished.
  PositionCourante = NbEntreesParcours;
}

void EnregistrerReponse(std::int32_t position, const std::string& reponse, bool estSaisie) {
  if (position < 0 || position >= NbEntreesParcours) return;
  EntreeParcours& e = Entree(position);
  // A skipped or laid-out entry keeps its state and text.
  if (EstEtatActif(e.Etat) && !EstSautee(e.Etat)) {
    e.Reponse = reponse;
    e.Etat = estSaisie ? 4 : 5;
    // The new answer replaces what a routing had set, so the entry no longer counts as a routing
    // value.
    if (static_cast<std::size_t>(position) < ValeursDeRoutage.size()) ValeursDeRoutage[static_cast<std::size_t>(position)] = false;
  }
  if (QuestionEntree(position).PictureType == 2)
    PropagerReponseBoucle(e.IndiceQuestion, position, reponse);
}

// Unlike EnregistrerReponse, this sets the value whatever the entry's state. The mark lets the
// value be stored even if a later skip closes the entry.
void EnregistrerValeurRoutage(std::int32_t position, const std::string& reponse) {
  if (position < 0 || position >= NbEntreesParcours) return;
  EntreeParcours& e = Entree(position);
  e.Reponse = reponse;
  e.Etat = 5;
  // The marks are sized on first use; EstValeurDeRoutage answers false for a position beyond them.
  if (ValeursDeRoutage.size() < static_cast<std::size_t>(NbEntreesParcours))
    ValeursDeRoutage.resize(static_cast<std::size_t>(NbEntreesParcours), false);
  ValeursDeRoutage[static_cast<std::size_t>(position)] = true;
  // A loop whose value a routing sets runs over every code of that value,
  // as the interview engine runs it, not over the first alone.
  if (QuestionEntree(position).PictureType == 2)
    PropagerReponseBoucle(e.IndiceQuestion, position, reponse);
}

bool EstValeurDeRoutage(std::int32_t position) {
  return position >= 0 && static_cast<std::size_t>(position) < ValeursDeRoutage.size() &&
         ValeursDeRoutage[static_cast<std::size_t>(position)];
}

// ---- Masks -------------------------------------------------------------------

namespace {

// `masque` runs parallel to `codes`, and true means hidden. A code that is not in the list changes
// nothing.
void Cacher(const std::vector<std::int32_t>& codes, std::vector<bool>& masque, std::int32_t code,
            bool cacher) {
  for (std::size_t k = 0; k < codes.size() && k < masque.size(); ++k)
    if (codes[k] == code) {
      masque[k] = cacher;
      return;
    }
}

// A loop's answer is spread over its iterations, so it is gathered from all of them; another
// question's is read from its entry. No answer at all gives -1.
std::vector<std::int32_t> CodesReponseEntree(std::int32_t e) {
  return DecouperCodes(QuestionEntree(e).PictureType == 2 ? DonnerReponsesQuestion(e)
                                                          : Entree(e).Reponse);
}

bool Parmi(const std::vector<std::int32_t>& v, std::int32_t c) {
  return std::find(v.begin(), v.end(), c) != v.end();
}

}  // namespace

// Hides the responses named by type 4 filters that aim at this question and whose condition holds.
// It does not show any again.
void AppliquerFiltresModalites(std::int32_t position, const std::vector<std::int32_t>& codes,
                               std::vector<bool>& masque) {
  const std::int32_t code = QuestionEntree(position).CodeQuestion;
  for (std::int16_t i = 0; i < NbFiltres; ++i) {
    const FiltreQuestionnaire& f = TabFiltres[static_cast<std::size_t>(i)];
    if (f.TypeFiltre != 4 || f.CodeQuestionArrivee != code) continue;
    // Takes the nearest entry of the departure question at or before this one. Without one, the
    // filter is left out.
    const std::int32_t depart = ChercherEntreeParCode(f.CodeQuestionDepart, 0, position);
    if (depart < 0 || !EvaluerCondition(depart, i)) continue;
    for (const std::int32_t c :
         DecouperCodes(f.ModalitesNePasPoser.empty() ? std::string(";") : f.ModalitesNePasPoser))
      Cacher(codes, masque, c, true);
  }
}

// Shows the question's own responses again. It must run after the hiding steps, because each one
// overwrites the mark.
void MontrerModalitesPropres(std::int32_t entree, const std::vector<std::int32_t>& codes,
                             std::vector<bool>& masque) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> propres;
  if (!LireModalitesQuestion(Entree(entree).IndiceQuestion, libelles, propres, false)) return;
  const std::int16_t n =
      TabQuestions[static_cast<std::size_t>(Entree(entree).IndiceQuestion)].NbModalites;
  for (std::int16_t k = 0; k < n && k < static_cast<std::int16_t>(propres.size()); ++k)
    Cacher(codes, masque, propres[static_cast<std::size_t>(k)], false);
}

// Follows the links back from `entree` and says whether they lead to the question at `source`. An
// unlinked entry, a position before `source` or a link that does not point back ends the search
// with false.
bool EstLieeA(std::int32_t entree, std::int32_t source) {
  for (int garde = 0; garde <= NbEntreesParcours; ++garde) {
    if (entree < 0 || entree < source) return false;
    const QuestionQuestionnaire& q = QuestionEntree(entree);
    if (q.TypeLiaison == 0) return false;
    if (q.CodeQuestionSource == QuestionEntree(source).CodeQuestion) return true;
    if (Entree(entree).EntreeSource >= entree) return false;
    entree = Entree(entree).EntreeSource;
  }
  return false;
}

// Adds to the mask it is given what this entry's filters and link hide, so callers start from a
// mask of false values.
void MasquerModalites(std::int32_t position, const std::vector<std::int32_t>& codes,
                      std::vector<bool>& masque) {
  AppliquerFiltresModalites(position, codes, masque);
  const std::int32_t src = Entree(position).EntreeSource;
  // A link always points back; one that does not is not followed.
  if (src < 0 || src >= position) return;
  // Writes one value to the mask wherever the test accepts the code and leaves the other marks
  // alone.
  auto tous = [&](bool cacher, auto garder) {
    for (std::size_t k = 0; k < codes.size() && k < masque.size(); ++k)
      if (garder(codes[k])) masque[k] = cacher;
  };
  switch (Entree(position).TypeLien) {
    case 1:
      MasquerModalites(src, codes, masque);
      break;
    case 2: {
      MasquerModalites(src, codes, masque);
      const std::vector<std::int32_t> donnes = CodesReponseEntree(src);
      // Keeps what was given at the source: with codes 1, 2 and 3 and the answer "1;3", 2 is
      // hidden. The code -1 is spared.
      tous(true, [&](std::int32_t c) { return c != -1 && !Parmi(donnes, c); });
      MontrerModalitesPropres(position, codes, masque);
      break;
    }
    case 3: {
      MasquerModalites(src, codes, masque);
      const std::vector<std::int32_t> donnes = CodesReponseEntree(src);
      // The reverse of the case above: with "1;3" given, 1 and 3 are hidden and 2 stays.
      tous(true, [&](std::int32_t c) { return c != -1 && Parmi(donnes, c); });
      break;
    }
    case 4: {
      MasquerModalites(src, codes, masque);
      // Reads the one iteration before and not the gathered answers. Earlier iterations are
      // covered by the recursive call.
      const std::vector<std::int32_t> donnes = DecouperCodes(Entree(src).Reponse);
      tous(true, [&](std::int32_t c) { return Parmi(donnes, c); });
      break;
    }
    case 5: {
      // Starts from everything hidden, then shows what was given at the source or at an entry in
      // between that is linked to it. With 1 given at the source and 4 at a linked question, 1 and
      // 4 are offered.
      tous(true, [](std::int32_t) { return true; });
      const std::vector<std::int32_t> donnes = CodesReponseEntree(src);
      tous(false, [&](std::int32_t c) { return c == -1 || Parmi(donnes, c); });
      for (std::int32_t e = src + 1; e < position; ++e) {
        if (!EstLieeA(e, src)) continue;
        const std::vector<std::int32_t> d = CodesReponseEntree(e);
        tous(false, [&](std::int32_t c) { return c == -1 || Parmi(d, c); });
      }
      MontrerModalitesPropres(position, codes, masque);
      break;
    }
    default:
      break;
  }
}

}  // namespace zuzevi
