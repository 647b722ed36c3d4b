// The tools of the "Outils" menu that change the questionnaire or fill the
// survey: the recode question of an open question, random interviews over
// the simulated data entry, loop inversion and loop transformation. Each
// change of the survey runs in one transaction, the table upkeep included:
// nothing changes unless the whole command succeeds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/random/RandomSequence.h"

namespace zuzevi {

// ---- Open-answer coding ------------------------------------------------------
// True when record p + 1 is the recode question of record p (closed, one
// level deeper); false for the last record.
bool ExisteCodageOuverte(std::int16_t p);
// The recode question right after q, and the questionnaire read again.
bool InsererQuestionRecodage(std::int16_t q, const std::string& court, const std::string& libelleLong,
                             std::string* erreur = nullptr);

enum class IssueOutil { Rien, Refus, Abandon, Fini, Echec };

// The labels asked of the user for a new recode question (short, long), or
// nothing when cancelled; the coding window opened on (question, recode).
using DemanderLibelles = std::function<std::optional<std::pair<std::string, std::string>>(const std::string& libelleLong)>;
using OuvrirCodage = std::function<void(std::int16_t, std::int16_t)>;
IssueOutil CoderQuestionOuverte(int selection, const DemanderLibelles& demander, const OuvrirCodage& coder);

// ---- Random interviews -------------------------------------------------------
struct EtapeSaisie {
  std::int16_t question = 0;  // index in TabQuestions
  std::int16_t etat = 0;
  std::string reponse;
};

// The simulated data entry the command drives.
class ISaisieSimulee {
 public:
  virtual ~ISaisieSimulee() = default;
  virtual void PreparerCompteurs() = 0;  // counters cut to the first entry, routing on
  // A new interview whose orders come from `graine` (recorded as its Seed).
  virtual void CommencerSaisie(bool appliquerOrdres, std::int32_t graine) = 0;
  virtual void AvancerSaisie() = 0;
  // Positions are 32-bit: a long walk never wraps.
  virtual std::int32_t& Position() = 0;
  virtual std::int32_t NbEtapes() const = 0;
  virtual const EtapeSaisie& Etape(std::int32_t position) const = 0;
  virtual void StockerReponseSaisie(std::int32_t position, const std::string& reponse, bool repondu) = 0;
  // Per code, true when the routing excludes it at that step.
  virtual std::vector<bool> ExclureModalitesFiltrees(std::int32_t position, const std::vector<std::int32_t>& codes) = 0;
  virtual bool EcritureDemandee() const = 0;
  // False when the interview could not be written (rolled back).
  virtual bool EcrireInterviewSaisie() = 0;
};

std::string GenererReponseModaliteAleatoire(ISaisieSimulee& saisie, CRandomSequence& hasard, std::int32_t position,
                                            std::int16_t q, std::int16_t n, bool nonReponse);
std::string GenererReponseNumeriqueAleatoire(CRandomSequence& hasard, std::int16_t q);
std::string GenererReponseCompteurAleatoire(CRandomSequence& hasard, std::int16_t q);
// A date within the question's bounds (days as stored), else within the 365
// days up to today, as "YYYY-MM-DD"; empty (no answer) one time in ten where
// the question allows it.
std::string GenererReponseDateAleatoire(CRandomSequence& hasard, std::int16_t q);
// Today as days since 30 December 1899 (tests fix it).
inline std::function<double()> JourAleatoire;

struct ResultatAleatoire {
  IssueOutil issue = IssueOutil::Abandon;
  std::int32_t demandes = 0;
  std::int32_t ecrits = 0;
};
// Asks the count (fSaisirChaine through Echange, offered 100), then makes
// the interviews with draws from `hasard` (seeded once by the caller); each
// interview's seed is drawn from it too.
// `avancer` hears (written so far, asked) after each interview; false stops
// the run there (issue Abandon), every interview written staying whole.
ResultatAleatoire GenererInterviewsAleatoires(ISaisieSimulee& saisie, CRandomSequence& hasard,
                                              const std::function<bool()>& demanderNombre,
                                              const std::function<bool(std::int32_t, std::int32_t)>& avancer = {});

// ---- Loops -------------------------------------------------------------------
// The loop at `selection` holding one closed question turned inside out.
IssueOutil InverserBoucle(int selection, std::string* erreur = nullptr);
// The questions chosen in the picker (mode 4) gathered into a new loop;
// `choisir` shows the picker and leaves its result in Echange.
IssueOutil TransformerEnBoucle(const std::function<void()>& choisir, std::string* erreur = nullptr);

}  // namespace zuzevi
