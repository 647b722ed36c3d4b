// RTF text from UTF-8: the one escaping both RTF writers of the suite share.
// Text is written in 16-bit units, so a character above U+FFFF becomes its
// two surrogate units, each as \uN? (N the unit as a signed 16-bit number).
#pragma once

#include <string>
#include <string_view>

namespace platform::strings {

enum class RtfEscapeStyle {
  // \ { } as control symbols, the rest of ASCII as it is, beyond as \uN?.
  kControlSymbols,
  // \ { }, control characters and U+00A0..U+00FF as \'XX of the ANSI code
  // page, the rest of ASCII as it is, everything else as \uN?.
  kHexBytes,
};

std::string EscapeRtf(std::string_view text,
                      RtfEscapeStyle style = RtfEscapeStyle::kControlSymbols);

}  // namespace platform::strings
