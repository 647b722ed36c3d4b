/*
 * Fills in a requested number of interviews with random answers by driving a simulated data entry
 * step by step. The number arrives through Echange, the response tables and counters are prepared
 * next, and each interview gets its own seed before its steps are walked. At a step, PictureType
 * and TypeQuestion choose a generator, whose text is stored back into the entry. Generators and
 * driver share one CRandomSequence, so adding, dropping or moving a draw shifts the draws that
 * follow.
 */
#include <cmath>
#include <limits>

#include "oldtools/merge/Commun.h"
#include "oldtools/merge/Outils.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/detail/Conversions.h"
#include "platform/jet/Value.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

// Under the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double Proche(double x) { return std::nearbyint(x); }

bool EstAbsente(double borne) { return borne == kValeurAbsente; }

// With nbMax 3, a draw of 0.5 gives 2 * 0.5 + 1 = 2. The end values 1 and 3 come up half as often
// as 2, since rounding reaches them from one side only.
std::int16_t Tirages(CRandomSequence& hasard, std::int16_t nbMax) {
  return static_cast<std::int16_t>(Proche((nbMax - 1) * hasard.NextUnit() + 1));
}

}  // namespace

std::string GenererReponseModaliteAleatoire(ISaisieSimulee& saisie, CRandomSequence& hasard,
                                            std::int32_t position, std::int16_t q, std::int16_t n,
                                            bool nonReponse) {
  std::vector<std::int32_t> codes = CodesModalites(q);
  if (TabQuestions[static_cast<std::size_t>(q)].EstSemiOuverte != 0) codes.push_back(-3);
  // The flags run parallel to codes, so -3 must be added before this call to be filtered as well.
  // A code past the end of exclus counts as allowed.
  const std::vector<bool> exclus = saisie.ExclureModalitesFiltrees(position, codes);
  std::vector<std::int32_t> candidats;
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (i >= exclus.size() || !exclus[i]) candidats.push_back(codes[i]);
  if (nonReponse && hasard.NextUnit() < 0.1) return {};
  const auto m = static_cast<int>(candidats.size());
  if (m == 0) return {};
  std::vector<bool> pris(candidats.size(), false);
  std::string reponse;
  // n counts draws, not answers: candidates 4, 2 and 7 with draws 0, 0, 1 give "4;2;".
  for (std::int16_t k = 0; k < n; ++k) {
    // Every candidate alike, code 0 included; a response drawn again adds nothing.
    const auto j = static_cast<std::size_t>(hasard.NextBelow(m));
    if (pris[j]) continue;
    pris[j] = true;
    reponse += std::to_string(candidats[j]) + ";";
  }
  return reponse;
}

std::string GenererReponseNumeriqueAleatoire(CRandomSequence& hasard, std::int16_t q) {
  const QuestionQuestionnaire& question = TabQuestions[static_cast<std::size_t>(q)];
  if (question.EstNonReponse != 0 && hasard.NextUnit() < 0.1) return {};
  double valeur = 0;
  // One bound alone is not enough: the answer then falls back to a whole number from 0 to 10.
  if (!EstAbsente(question.BorneMin) && !EstAbsente(question.BorneMax)) {
    const double ecart = question.BorneMax - question.BorneMin;
    valeur = ecart * hasard.NextUnit() + question.BorneMin;
    // Only a wide range loses its decimals: from 0 to 10 a draw of 0.57 gives 5, while from 1 to 5
    // it gives 3.28.
    if (ecart > 5) valeur = std::trunc(valeur);
  } else {
    valeur = Proche(hasard.NextUnit() * 10);
  }
  return TexteNombre(valeur);
}

std::string GenererReponseCompteurAleatoire(CRandomSequence& hasard, std::int16_t q) {
  const QuestionQuestionnaire& question = TabQuestions[static_cast<std::size_t>(q)];
  // The + 1 gives 0 and the maximum the same share as the rest: with a maximum of 4, a draw of 0.5
  // gives 2.5, cut to 2.
  return TexteNombre(std::trunc((question.NbMaxReponse + 1) * hasard.NextUnit()));
}

std::string GenererReponseDateAleatoire(CRandomSequence& hasard, std::int16_t q) {
  const QuestionQuestionnaire& question = TabQuestions[static_cast<std::size_t>(q)];
  if (question.EstNonReponse != 0 && hasard.NextUnit() < 0.1) return {};
  double debut = 0, fin = 0;
  if (!EstAbsente(question.BorneMin) && !EstAbsente(question.BorneMax) && question.BorneMin <= question.BorneMax) {
    debut = std::ceil(question.BorneMin);
    fin = std::floor(question.BorneMax);
  } else {
    // Reached when a bound is missing or the bounds are reversed. JourAleatoire, when set,
    // replaces the clock. With no lower bound the range is the 365 days ending at fin.
    fin = std::floor(JourAleatoire ? JourAleatoire() : platform::jet::Now().days);
    if (!EstAbsente(question.BorneMax)) fin = std::floor(question.BorneMax);
    debut = EstAbsente(question.BorneMin) ? fin - 364 : std::ceil(question.BorneMin);
  }
  // Keeps at least one day to draw from, as NextBelow gets fin - debut + 1. The cap of 1e6 is
  // applied before the cast so that a huge range still fits an int.
  if (fin < debut) fin = debut;
  const auto jours = static_cast<int>(std::min(fin - debut, 1e6)) + 1;
  const double jour = debut + hasard.NextBelow(jours);
  return platform::jet::FormatDate(platform::jet::OleDate{jour}).substr(0, 10);
}

ResultatAleatoire GenererInterviewsAleatoires(ISaisieSimulee& saisie, CRandomSequence& hasard,
                                              const std::function<bool()>& demanderNombre,
                                              const std::function<bool(std::int32_t, std::int32_t)>& avancer) {
  ResultatAleatoire r;
  Echange.SaisieMessage = LireTexteRessource(2138);
  Echange.SaisieValeur = "100";
  if (!demanderNombre || !demanderNombre()) return r;
  const std::string texte = Echange.SaisieValeur;
  double lu = 0;
  // Written as !(valeur > 0), the test below also refuses a NaN. The upper limit is where Proche
  // would round up to 2147483648, one more than an int32 holds.
  const double valeur = detail::ValDebut(texte);
  if (!detail::EstNumerique(texte, lu) || !(valeur > 0) || valeur >= 2147483647.5) {
    r.issue = IssueOutil::Refus;
    ui::Prompter().MessageBox(LireTexteRessource(2140), ui::AppTitle(), MB_OK);
    return r;
  }
  std::int32_t nb = 0;
  std::string erreur;
  if (!PreparerTablesReponse(nb, &erreur)) {
    r.issue = IssueOutil::Echec;
    SignalerEchecOutil(erreur);
    return r;
  }
  r.demandes = static_cast<std::int32_t>(Proche(valeur));
  AfficherMessageEtat(LireTexteRessource(2141));
  saisie.PreparerCompteurs();
  r.issue = IssueOutil::Fini;
  for (std::int32_t i = 0; i < r.demandes; ++i) {
    // Every interview its own orders, from a seed the run's sequence gives.
    const auto graine =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(hasard.Next()) << 16) ^
                                  static_cast<std::uint32_t>(hasard.Next()));
    saisie.CommencerSaisie(true, graine);
    // Starts before the first step, since AvancerSaisie moves on before anything is read. That
    // move can pass the last step, hence the second test before Etapes are read.
    saisie.Position() = -1;
    while (saisie.Position() < saisie.NbEtapes()) {
      saisie.AvancerSaisie();
      const std::int32_t p = saisie.Position();
      if (p >= saisie.NbEtapes()) break;
      const EtapeSaisie& etape = saisie.Etape(p);
      if (etape.etat != 0 && etape.etat != 4 && etape.etat != 5) continue;
      const std::int16_t q = etape.question;
      if (q < 0 || q >= NbQuestions) continue;
      const QuestionQuestionnaire& question = TabQuestions[static_cast<std::size_t>(q)];
      // Left unset, nothing is stored for the step; an empty string is a drawn non-response and is
      // stored.
      std::optional<std::string> reponse;
      if (question.PictureType == 1) {
        const std::int16_t t = question.TypeQuestion;
        if (t == 1 || t == 6 || t == 7) {
          const std::int16_t n =
              question.EstMultiple != 0 ? Tirages(hasard, question.NbMaxReponse) : 1;
          reponse =
              GenererReponseModaliteAleatoire(saisie, hasard, p, q, n, question.EstNonReponse != 0);
        } else if (t == 5) {
          reponse = GenererReponseNumeriqueAleatoire(hasard, q);
        } else if (t == 3 || t == 8) {
          reponse = GenererReponseDateAleatoire(hasard, q);
        }
      } else if (question.PictureType == 2) {
        if (question.TypeQuestion == 2)
          reponse = GenererReponseModaliteAleatoire(saisie, hasard, p, q, 1, true);
        else if (question.TypeQuestion == 3)
          reponse = GenererReponseModaliteAleatoire(saisie, hasard, p, q,
                                                    Tirages(hasard, question.NbMaxReponse), true);
        else if (question.TypeQuestion == 4)
          reponse = GenererReponseCompteurAleatoire(hasard, q);
      }
      if (reponse) saisie.StockerReponseSaisie(p, *reponse, true);
    }
    if (saisie.EcritureDemandee()) {
      if (!saisie.EcrireInterviewSaisie()) break;
      ++r.ecrits;
    }
    AfficherProgression(i, r.demandes);
    // A stop asked for after the last interview still counts as Fini: with 10 requested, only a
    // stop at 1 to 9 gives Abandon.
    if (avancer && !avancer(i + 1, r.demandes)) {
      if (i + 1 < r.demandes) r.issue = IssueOutil::Abandon;
      break;
    }
  }
  MasquerMessageEtat();
  return r;
}

}  // namespace zuzevi
