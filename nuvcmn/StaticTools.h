// String and number helpers the whole suite calls. All functions are static,
// locale-free (the decimal mark is given explicitly) and work on UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Types.h"
#include "nuvcmn/Variant.h"

class CStaticTools {
 public:
  // ---- Number tests and conversions ------------------------------------
  // True when `text` is a whole decimal number (optional sign, surrounding
  // blanks allowed) that fits a signed 32-bit integer.
  static bool EstLong(std::string_view text);
  static bool EstLong(std::string_view text, long& value);
  // True when `text` is a decimal number; `value` gets it. With
  // `alwaysPoint` only "." separates the decimals; without it "," does too.
  // An exponent ("1e3") is accepted; "inf", "nan" and hexadecimal are not.
  static bool EstDouble(std::string_view text, double& value, bool alwaysPoint);
  static bool EstDouble(std::string_view text, bool alwaysPoint);
  // The same test under its other name.
  static bool IsDouble(std::string_view text, double& value, bool alwaysPoint) {
    return EstDouble(text, value, alwaysPoint);
  }
  // The leading integer of `text` (0 when there is none), as atol does.
  static long ToLong(std::string_view text);
  static int ToInt(std::string_view text);
  static std::int16_t ToShort(std::string_view text);  // clamped to 16 bits
  // The leading number of `text` (0 when there is none). With `dotDecimals`
  // only "." is the decimal mark, else "," too.
  static double ToDouble(std::string_view text, bool dotDecimals = true);

  // Number to text: whole numbers as "%ld"; reals in the shortest form that
  // reads back the same value ("%.15g", then "%.17g"), with "." when
  // `dotDecimals`, else ",". kNotSet gives "" when `emptyWhenNotSet`.
  static std::string ToString(long value);
  static std::string ToString(int value) { return ToString(static_cast<long>(value)); }
  static std::string ToString(double value, bool dotDecimals = true, bool emptyWhenNotSet = false);
  // The text of ToString(value) (with ".") into `out`, which holds at least
  // kRealChars characters; its length. For writers that make no string.
  static constexpr std::size_t kRealChars = 64;
  static std::size_t ToChars(double value, char* out);
  // A real for printing: at most `decimals` decimals, trailing zeros removed,
  // "." as mark; with `thousands` a space groups the thousands.
  static std::string ToStringForPrint(double value, bool thousands = true, int decimals = 6);
  // `value` formatted by a printf pattern with "." as decimal mark.
  static std::string FormatDoubleAsEnglish(const char* pattern, double value);
  // A stored number text ("." as mark) shown with `decimalSeparator` (0 =
  // the C library's current locale's mark), with `decimals` decimals when
  // >= 1 (0 = as stored). A text that is not a number comes back unchanged.
  static std::string DoubleToLocale(std::string_view stored, int decimals = 0, char decimalSeparator = 0);
  // A field value as text: empty for no value; booleans "1"/"0"; whole numbers
  // "%lld"; reals as ToString(value, dotDecimals); dates "yyyy-mm-dd hh:mm:ss"
  // (time part left out when zero).
  static std::string VariantToString(const CVariant& value, bool dotDecimals = true);

  // ---- Separated lists --------------------------------------------------
  // Splits `text` at `separator`. A trailing separator adds no element; an
  // empty text gives no element; empty pieces inside are kept (as "").
  static void LireChaineSeparateurString(std::string_view text, char separator, std::vector<std::string>& out);
  // The same, each piece read as a whole number (missing or unreadable pieces 0).
  static void LireChaineSeparateurLong(std::string_view text, char separator, std::vector<std::int32_t>& out);
  static void LireChaineSeparateurDouble(std::string_view text, char separator, std::vector<double>& out,
                                         bool dotDecimals = true);
  static void LireChaineSeparateurDWORD(std::string_view text, char separator, CDWordArray& out);
  // An escaped list: WriteStringSeparatorString joins the pieces with
  // `separator`, writing a separator or backslash inside a piece as "\" + it;
  // ReadStringSeparatorString undoes it (every piece, empty ones included).
  static std::vector<std::string> ReadStringSeparatorString(std::string_view text, char separator);
  static std::string WriteStringSeparatorString(const std::vector<std::string>& pieces, char separator);
  // Whole-number tokens separated by `separator` (blanks around ignored;
  // unreadable tokens skipped).
  static std::vector<long> FindTokensLong(std::string_view text, char separator);
  static void FindTokensDouble(std::string_view text, char separator, std::vector<double>& out,
                               bool dotDecimals = true);
  static std::string WriteTokensLong(const std::vector<long>& values, char separator = ';');
  static std::vector<long> CDWordArrayToVectorLong(const CDWordArray& values);

  // ---- Texts and encodings ----------------------------------------------
  // UTF-16 to UTF-8 (lone surrogates become U+FFFD).
  static std::string ToUTF8(std::u16string_view text);
  // Our texts are UTF-8 already: the bytes, without BOM.
  static std::string ToUTF8(std::string_view text) { return std::string(text); }
  // Bytes claimed to be UTF-8 (a BOM is dropped) to valid UTF-8: invalid
  // sequences become U+FFFD.
  static std::string FromUTF8(std::string_view bytes);
  // A text that is not valid UTF-8 read as UTF-8 all the same when most of
  // its bytes above 0x7F form UTF-8 sequences (a UTF-8 file with a few bad
  // bytes): each bad byte is read as Windows-1252, `firstBad` is the first
  // one's offset, and the result is true. False (nothing written) when the
  // text reads better as Windows-1252.
  static bool ReadDamagedUTF8(std::string_view bytes, std::string& out, std::size_t& firstBad);
  static bool IsValidUTF8(std::string_view bytes);
  // UTF-8 to UTF-16 (invalid sequences become U+FFFD).
  static std::u16string ToUTF16(std::string_view text);
  // 8-bit Windows-1252 ("ANSI") text to UTF-8.
  static std::string FromAnsi(std::string_view bytes);
  // Number of characters (code points) of a UTF-8 text.
  static std::size_t CharCount(std::string_view text);
  // The first `count` characters of a UTF-8 text (never cuts a character).
  static std::string Left(std::string_view text, std::size_t count);
  // ASCII upper and lower case (other characters unchanged).
  static std::string ToUpper(std::string_view text);
  static std::string ToLower(std::string_view text);
  static bool EqualsNoCase(std::string_view a, std::string_view b);
  static std::string Trim(std::string_view text);

  // Base64 (standard alphabet, "=" padding). DecodeToBinary skips blanks and
  // line breaks and returns false on any other invalid character.
  static std::string EncodeFromBinary(std::string_view bytes);
  static bool DecodeToBinary(std::string_view text, std::string& bytes);
  static std::string DecodeToBinary(std::string_view text);  // empty on error

  // Undoes the escaping of a question-service payload: "\uXXXX" (with
  // surrogate pairs), "\n", "\r", "\t", "\"", "\\", "\/" and "%XX".
  static std::string EscapeToAscii(std::string_view text);
  // "&", "<", ">", "\"" and "'" as HTML character references.
  static std::string MakeHtmlProof(std::string_view text);
  // HTML character references (named ones of HTML 4 Latin-1 and the usual
  // symbols, "&#nn;", "&#xhh;") to characters; unknown ones stay as they are.
  static std::string ReplaceSpecialHTMLCodes(std::string_view text);
  // Removes every `c` from `text`; returns how many were removed.
  static int RemoveChar(std::string& text, char c);
  // The system text of an error code (an errno value on Linux).
  static std::string GetErrorMessageForWindowsErrorCode(long code);
};
