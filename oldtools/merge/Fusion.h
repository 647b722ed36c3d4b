// The merges of the tools window: another survey's interviews appended to
// the open survey (same questionnaire), or another survey's mask (its
// questions and answers) added to it, interviews paired by position or by
// an identifier question. Each runs in one transaction over both databases:
// all or nothing, and a failure or a cancel leaves both as they were with
// the questionnaire in memory read again from the open survey.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "oldtools/merge/Commun.h"

namespace zuzevi {

enum class IssueFusion { Refus, Abandon, Fini, Echec };

struct ResultatFusion {
  IssueFusion issue = IssueFusion::Refus;
  std::int32_t interviews = 0;   // merged, or paired
  std::int32_t doublons = 0;     // identifiers given twice in the open survey
  std::int32_t nonTraduits = 0;  // answers without a translation, rows skipped for a loop key
  std::string erreur;
};

// The questionnaires agree question by question (texts 1779 to 1789 name
// the first difference, shown with the exclamation icon).
bool IMPComparerQuestionnaires(const QuestionnaireAutre& autre);

// Appends every interview of `chemin`. Messages through the prompter: 1800,
// the reading's error, 1779-1789, 1803, and 1804 at the end ("|1" the
// interviews merged, "|2" the answers without a translation).
// `avancer` (when given) hears the interviews copied and the total after
// each one; false stops the merge, rolled back whole (issue Abandon, no
// message).
ResultatFusion FusionnerInterviews(const std::string& chemin,
                                   const std::function<bool(std::int32_t fait, std::int32_t total)>& avancer = {});

// Appends the mask's questions to the open survey (Questionnaire and
// Modalite of `base`, and TabQuestions): new question codes above those of
// the table, new response codes; a link to another question of the mask
// follows that question's new code.
void AjouterQuestionsMasque(platform::jet::Database& base, const QuestionnaireAutre& masque);

// The chosen identifier questions (open survey, other survey), or nothing
// when a picker is cancelled.
using ChoisirIdentifiants = std::function<std::optional<std::pair<std::int16_t, std::int16_t>>(QuestionnaireAutre&)>;

// The mask of `chemin` by position (`choisir` empty) or by identifier.
// Messages: 1800, the reading's error, 2139 (counts differ, by position),
// the loop-depth error naming the question, and 1804 with the duplicates'
// lines (2168) after it.
ResultatFusion FusionnerMasque(const std::string& chemin, const ChoisirIdentifiants& choisir = {});

// Binary search over the first `nombre` keys (ascending).
bool IMPTrouverCodeInterview(std::int32_t cle, const std::vector<std::int32_t>& cles, std::int32_t nombre,
                             std::int32_t& position);

}  // namespace zuzevi
