// Decimal character references ("&#233;") turned back into the characters
// they stand for, in answers, captions and imported metadata.
#pragma once

#include <string>

namespace nuvratools {

// Decodes "&#" decimal ";" in place (UTF-8), searching again from the same
// place, so "&#38;#65;" gives "A". A code of 0, a surrogate half, a code
// above U+10FFFF, a negative, hexadecimal or empty reference stays as
// written. Linear in the text's length; always -1.
int DecodeCharacterReferences(std::string& text);

}  // namespace nuvratools
