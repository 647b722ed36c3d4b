// Numbers as answer texts: the form every interchange file writes and the
// engine reads back.
#pragma once

#include <string>

namespace nuv::qes {

// The fewest characters that read back to `value`, in fixed notation (never
// an exponent form), '.' as the decimal marker. With `decimals` > 0, a value
// that is a number of those decimals but for a binary fraction's last bit
// (8.800000000000001 for 8.8, a few units of the last place at most) is
// written with those decimals at most; a value that really has more keeps
// every one of them, at any magnitude. Empty for infinities and NaN.
std::string ShortestNumber(double value, int decimals = 0);

}  // namespace nuv::qes
