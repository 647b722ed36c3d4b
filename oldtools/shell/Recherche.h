// Lookups in the in-memory questionnaire: questions by code or short label,
// the closed-question test, responses by position or label. An index outside
// the table finds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zuzevi {

bool ChercherQuestionParCode(std::int32_t code, std::int16_t& index1, std::int16_t& index2);
// `index` is always written: NbQuestions when the code is missing.
bool ChercherPositionQuestion(std::int32_t code, std::int16_t& index);
bool ChercherQuestionParLibelle(const std::string& libelle, std::int16_t& index1, std::int16_t& index2);
bool EstQuestionFermee(std::int16_t index);
std::int16_t DonnerNbModalites(std::int16_t index);
std::optional<std::int32_t> DonnerCodeModaliteParPosition(std::int16_t index, std::int16_t position);
std::optional<std::int32_t> ChercherCodeModaliteParLibelle(std::int16_t index, const std::string& libelle);

}  // namespace zuzevi
