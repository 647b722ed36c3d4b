// Case-blind comparison of UTF-8 texts, as the campaign lookups use it.
#pragma once

#include <string_view>

namespace nuvra_wave {

// True when the texts are equal ignoring case. Letters of ASCII, Latin-1
// and Latin Extended-A are folded; other characters compare as they are.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace nuvra_wave
