// The condition engine of the older tools: the routing of a questionnaire
// applied to the simulated interview walk. It reads the question, filter and
// walk tables in place (Zuzevi's own records) and gives each filter row the
// meaning the interview engine gives a routing: the same condition kinds and
// the same go-to, skip and hide actions. Filter kinds 4, 6 and 7 act outside
// the questionnaire and are carried out by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nuvsai/Questionnaire.h"

namespace nuvsai {

// One question occurrence of the walk. Positions are 32-bit.
struct EntreeParcours {
  std::int16_t IndiceQuestion = 0;
  std::int16_t Etat = 0;
  std::int16_t Reserve = 0;
  std::int16_t EstAffichee = 0;
  std::string Reponse;
  std::string DerniereRequete;
  std::int16_t TypeLien = 0;
  std::int32_t EntreeSource = -1;
  std::int32_t EntreeParent = -1;
  std::int32_t NbSuivantes = 0;
  std::int16_t EstAtteinte = 0;
  std::int32_t SauteePar = 0;
  std::int16_t MarqueSaut = 0;
  std::int16_t EstSourceLien = 0;
};

// The marker of the skips the engine makes, apart from the caller's (-1),
// so that each side undoes only its own.
inline constexpr std::int16_t kMarqueMoteur = 1;

struct TablesMoteur {
  const std::vector<zuzevi::QuestionQuestionnaire>& questions;
  std::int16_t nbQuestions;
  const std::vector<zuzevi::FiltreQuestionnaire>& filtres;
  std::int16_t nbFiltres;
  std::vector<EntreeParcours>& parcours;
  std::int32_t nbEntrees;
  std::string& message;
  std::int16_t& indicateur;
  std::int16_t& aEnregistrer;
  std::int32_t graine;
  // Stores a value a routing sets (kinds 5 and 18), so the caller's loops
  // follow it; without it the entry takes the value in state 5.
  std::function<void(std::int32_t entree, const std::string& reponse)> enregistrer = {};
};

// A script condition (kind 11) at an entry: true or false, or nothing when
// the evaluator cannot read it (the condition then does not hold and the
// message text says why).
using EvaluateurScript =
    std::function<std::optional<bool>(const std::string& condition, std::int32_t entree)>;
void NUVDefinirEvaluateurScript(EvaluateurScript evaluateur);

// Applies the routing that follows from `entree` (-1: the start of the
// interview, filters whose departure code is -1). Skips it made before for
// the same entry are undone first, so a changed answer routes again.
void NUVIntegrerFiltre(std::int32_t entree, std::int32_t& position, TablesMoteur t);
// Whether filter `filtre`'s condition holds at `entree`.
bool NUVEstConditionVraie(std::int32_t entree, std::int16_t filtre, TablesMoteur t);

// The codes of a list "c1;c2;" (parts that are not numbers dropped).
std::vector<std::int32_t> CodesListe(const std::string& liste);

}  // namespace nuvsai
