// String and number helpers the whole suite calls.
#pragma once

#include <string>
#include <string_view>

class CStaticTools {
 public:
  // True when `text` is a whole decimal number (optional sign, surrounding
  // blanks allowed) that fits a signed 32-bit integer.
  static bool EstLong(std::string_view text);
  static bool EstLong(std::string_view text, long& value);
  // True when `text` is a decimal number; `value` gets it. With
  // `alwaysPoint` only "." separates the decimals; without it "," does too.
  // An exponent ("1e3") is accepted; "inf", "nan" and hexadecimal are not.
  static bool EstDouble(std::string_view text, double& value, bool alwaysPoint);
  static bool EstDouble(std::string_view text, bool alwaysPoint);
  // The leading integer of `text` (0 when there is none), as atol does.
  static long ToLong(std::string_view text);
  // Text from a UTF-16 string, as UTF-8 bytes (lone surrogates become U+FFFD).
  static std::string ToUTF8(std::u16string_view text);
  // `value` formatted by a printf pattern with "." as decimal mark.
  static std::string FormatDoubleAsEnglish(const char* pattern, double value);
};
