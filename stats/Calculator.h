// Stx32's calculator of computed variables: an expression in French
// keywords over the survey's questions is cut into tokens, checked, then
// computed for every person. Texts are cp1252 bytes; the token arrays are
// the caller's and pass from one call to the next.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

// The fields of the caller's question record that the calculator reads.
struct QuestionCalcul {
  std::int16_t estQuestion = 1;  // 0 for a chapter heading
  std::u16string nom;
  std::int16_t type = 0;      // 1 closed, 5 to 7 numeric
  std::int16_t multiple = 0;  // non-zero: several answers allowed
};

// Missing values: no answer, not asked.
inline constexpr double kNonRepondu = -999999.99;
inline constexpr double kNonInterroge = -888888.88;
// Texts and tokens are counted in 16 bits; a longer expression is refused.
inline constexpr std::size_t kLongueurMaxExpression = 32767;

// Cuts `expression` (null: "Expression vide") into tokens. True (-1) when
// every character made a token and every question named exists.
std::int16_t CALEstVocabulaireExpression(const std::string* expression, std::string& message,
                                         std::int16_t& position, std::int16_t& longueur,
                                         std::int16_t& nbTokens, std::vector<std::int16_t>& types,
                                         std::vector<std::string>& textes,
                                         std::vector<std::int16_t>& positions,
                                         std::vector<std::int16_t>& longueurs,
                                         std::int16_t nbQuestions,
                                         std::span<const QuestionCalcul> questions);

// Checks tokens [premier, fin); true (-1) with the result's type set. A
// fault inside parentheses or a SI construct comes back at position 0.
// The last two values are passed through and otherwise unused.
std::int16_t CALEstGrammaireExpression(std::int16_t premier, std::int16_t fin, std::string& message,
                                       std::int16_t& position, std::int16_t& longueur,
                                       const std::vector<std::int16_t>& types,
                                       const std::vector<std::string>& textes,
                                       const std::vector<std::int16_t>& positions,
                                       const std::vector<std::int16_t>& longueurs,
                                       std::int16_t& typeResultat, std::int32_t reserve1,
                                       std::int32_t reserve2);

// The value of tokens [0, nbTokens) for persons 0 to n - 1, in a new
// zero-filled block of n doubles (0 when it cannot be allocated). `reponses`
// holds one block per question: doubles for numeric questions, 16-bit
// answer numbers from 0 for closed ones. An answer past its block, or
// tokens that do not pass the check, give -999999.99.
HGLOBAL CALCalculerExpression(std::int16_t nbTokens, const std::vector<std::int16_t>& types,
                              const std::vector<std::string>& textes,
                              std::span<const HGLOBAL> reponses, std::int32_t n);

// The number a token's text holds (decimal comma); false when the whole
// text is not one number.
bool CALLireNombre(const std::string& texte, double& valeur);

}  // namespace stx
