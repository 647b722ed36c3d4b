// The number or range of numbers in a text (class labels such as "18 to 25
// years").
#pragma once

#include <cstdint>
#include <string>

namespace zuzevi {

// True (-1) for a digit or the user's decimal separator.
std::int16_t EstCaractereNumerique(const std::string& caractere);
// True (-1) when the text holds one number, or two in increasing order with
// nothing numeric after them; `premier` and `second` as the steps set them.
std::int16_t LireBornes(const std::string& texte, double& premier, double& second);

}  // namespace zuzevi
