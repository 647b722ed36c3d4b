/*
 * Holds the table of script builtins, looks names up in it and runs the functions and values it
 * lists, along with the UTF-8 helpers and operand typing rules they need. FindBuiltin turns a name
 * into a row position of kBuiltins; RunBuiltin takes that position as its id, reads the row's
 * command number and switches on it. Arguments arrive as token values, and whatever depends on the
 * interview, such as the clock, quotas, answers, files and random draws, is asked of the
 * IScriptHost passed in. Apart from the name index built on first use, the code here keeps no
 * state of its own between calls.
 */
#include "nuvcmn/script/Builtins.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "nuvcmn/DayNumbers.h"
#include "platform/random/RandomSequence.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/ScriptHost.h"
#include "nuvcmn/script/Token.h"

namespace {

using T = CTokenRunValue;
// Short names that keep the table rows on one line. X marks rows whose result type is not fixed:
// On returns whichever argument is picked, and GetParameter returns either a text or its second
// argument.
constexpr int N = T::kNumber, S = T::kString, D = T::kDate, Z = T::kSet, X = T::kInvalid;
constexpr SBuiltin::EKind F = SBuiltin::kFunction, V = SBuiltin::kValue, O = SBuiltin::kOperator;

// The second column holds the case labels of RunBuiltin, so a new function needs both a row and a
// case. Row positions are the ids that FindBuiltin returns, so inserting or moving a row changes
// the ids after it. Operator rows and the ForMax, ForMin, ForSet and ForSum rows have no case
// there and would end in error 104. For most value rows the name is also the field name asked of
// the host, so renaming one changes that request.
const std::vector<SBuiltin> kBuiltins = {
    {"Abs", 3000, "Abs( )", F, 1, 1, "n", N},
    {"AgentName", 3001, "AgentName", V, 0, 0, "", S},
    {"And", 3002, "And", O, 0, 0, "", N},
    {"Avg", 3003, "Avg()", F, 1, -1, "a", N},
    {"Browser", 3004, "Browser", V, 0, 0, "", S},
    {"CallID", 3005, "CallID", V, 0, 0, "", N},
    {"CI", 3006, "CI(1)", F, 1, 1, "n", N},
    {"CDate", 3007, "CDate( )", F, 1, 1, "a", D},
    {"CurrentItem", 3008, "CurrentItem(1)", F, 1, 1, "n", N},
    {"CvDKNA", 3009, "CvDKNA()", F, 1, 1, "a", N},
    {"Day", 3010, "Day()", F, 0, 1, "d", N},
    {"False", 3011, "False", O, 0, 0, "", N},
    {"Format", 3012, "Format( , )", F, 2, 2, "as", S},
    {"ForMax", 3013, "ForMax ( \"i\", N , ... )", F, 3, 3, "sna", N},
    {"ForMin", 3014, "ForMin ( \"i\", N , ... )", F, 3, 3, "sna", N},
    {"ForSet", 3015, "ForSet ( \"i\", N , ... )", F, 3, 3, "sna", Z},
    {"ForSum", 3016, "ForSum ( \"i\", N , ... )", F, 3, 3, "sna", N},
    {"AvailableQuota", 3017, "AvailableQuota(\"\")", F, 1, 1, "s", N},
    {"GetParameter", 3030, "GetParameter(\"\", )", F, 1, 2, "sa", X},
    {"Has", 3031, "Has", O, 0, 0, "", N},
    {"HasNone", 3032, "HasNone", O, 0, 0, "", N},
    {"HasAll", 3033, "HasAll", O, 0, 0, "", N},
    {"HasAllAndNoOther", 3034, "HasAllAndNoOther", O, 0, 0, "", N},
    {"HasAndNoOther", 3035, "HasAndNoOther", O, 0, 0, "", N},
    {"Hour", 3036, "Hour()", F, 0, 1, "d", N},
    {"In", 3037, "In", O, 0, 0, "", N},
    {"IndexOfMax", 3038, "IndexOfMax( )", F, 1, -1, "a", N},
    {"IndexOfMin", 3039, "IndexOfMin( )", F, 1, -1, "a", N},
    {"Instr", 3040, "Instr(\"a\",\"abcd\")", F, 2, 2, "ss", N},
    {"Int", 3041, "Int()", F, 1, 1, "n", N},
    {"Intersection", 3042, "Intersection", O, 0, 0, "", Z},
    {"IntvwId", 3043, "IntvwId", V, 0, 0, "", N},
    {"IPAddress", 3044, "IPAddress", V, 0, 0, "", S},
    {"IsDate", 3045, "IsDate()", F, 1, 1, "a", N},
    {"IsEmail", 3046, "IsEmail()", F, 1, 1, "s", N},
    {"IsIncludedIn", 3047, "IsIncludedIn", O, 0, 0, "", N},
    {"IsQuotaFullFor", 3048, "IsQuotaFullFor(\"\")", F, 1, 1, "s", N},
    {"IsQuotaReached", 3049, "IsQuotaReached()", F, 0, 0, "", N},
    {"LCase", 3050, "LCase( )", F, 1, 1, "s", S},
    {"Len", 3051, "Len()", F, 1, 1, "s", N},
    {"GUID", 3053, "GUID", V, 0, 0, "", S},
    {"InterviewTime", 3054, "InterviewTime (\"Start\",\"End\")", F, 0, 2, "ss", N},
    {"IsUKPostCode", 3055, "IsUKPostCode(\"\")", F, 1, 1, "s", N},
    {"Max", 3080, "Max()", F, 1, -1, "a", N},
    {"Minute", 3081, "Minute()", F, 0, 1, "d", N},
    {"Mid", 3082, "Mid( , , )", F, 2, 3, "snn", S},
    {"Min", 3083, "Min()", F, 1, -1, "a", N},
    {"Mod", 3084, "Mod", O, 0, 0, "", N},
    {"Mode", 3085, "Mode", V, 0, 0, "", N},
    {"Month", 3086, "Month()", F, 0, 1, "d", N},
    {"MonthAsString", 3087, "MonthAsString()", F, 0, 1, "d", S},
    {"Not", 3088, "Not", O, 0, 0, "", N},
    {"Now", 3089, "Now", V, 0, 0, "", D},
    {"On", 3090, "On( , ...)", F, 2, -2, "na", X},
    {"Or", 3091, "Or", O, 0, 0, "", N},
    {"OrderOf", 3092, "OrderOf(\" \")", F, 1, 1, "s", N},
    {"Pow", 3093, "Pow( , )", F, 2, 2, "nn", N},
    {"PrctDone", 3094, "PrctDone", V, 0, 0, "", N},
    {"QuotaToDo", 3095, "QuotaToDo", V, 0, 0, "", N},
    {"Password", 3096, "Password", V, 0, 0, "", S},
    {"Random", 3120, "Random()", F, 0, 1, "n", N},
    {"Range", 3121, "Range( , )", F, 2, 2, "nn", Z},
    {"ReadBinaryFile", 3122, "ReadBinaryFile( )", F, 1, 1, "s", S},
    {"ReadTextFile", 3123, "ReadTextFile( )", F, 1, 1, "s", S},
    {"ResolutionX", 3124, "ResolutionX", V, 0, 0, "", N},
    {"ResolutionY", 3125, "ResolutionY", V, 0, 0, "", N},
    {"ResponseCount", 3126, "ResponseCount(\"\")", F, 1, 1, "s", N},
    {"ResponseText", 3127, "ResponseText(\"\")", F, 1, 1, "s", S},
    {"Second", 3128, "Second()", F, 0, 1, "d", N},
    {"Seed", 3129, "Seed", V, 0, 0, "", N},
    {"SelectRandom", 3130, "SelectRandom( , 1)", F, 2, 2, "Sn", Z},
    {"Size", 3131, "Size( )", F, 1, 1, "S", N},
    {"StartInterview", 3132, "StartInterview", V, 0, 0, "", D},
    {"Sum", 3133, "Sum()", F, 1, -1, "a", N},
    {"To", 3134, "To", O, 0, 0, "", Z},
    {"True", 3135, "True", O, 0, 0, "", N},
    {"UCase", 3136, "UCase()", F, 1, 1, "s", S},
    {"Union", 3137, "Union", O, 0, 0, "", Z},
    {"Val", 3138, "Val( )", F, 1, 1, "s", N},
    {"Weekday", 3139, "Weekday()", F, 0, 1, "d", N},
    {"WeekDayAsString", 3140, "WeekDayAsString()", F, 0, 1, "d", S},
    {"Year", 3141, "Year()", F, 0, 1, "d", N},
    {"Shuffle", 3142, "Shuffle( )", F, 1, 1, "S", Z},
    {"Replace", 3143, "Replace( \"\", \"\" , \"\")", F, 3, 3, "sss", S},
    {"ResponseCodeN", 3144, "ResponseCodeN(\"\")", F, 1, 1, "s", N},
    {"RC", 3145, "RC(\"\")", F, 1, 1, "s", Z},
    {"RCN", 3146, "RCN(\"\")", F, 1, 1, "s", N},
    {"ResponseCode", 3147, "ResponseCode(\"\")", F, 1, 1, "s", Z},
};

// Byte-wise lower case for builtin names, format marks and interview marks; script text goes
// through nuvtext::Utf8Lower instead. The cast to unsigned char is needed because tolower is
// undefined for negative values other than EOF, which a plain char can hold.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// A code point in a valid UTF-8 sequence at `i` (advanced past it), else the byte itself.
char32_t DecodeAt(std::string_view s, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // Number of continuation bytes announced by the lead byte. 0xC0, 0xC1 and 0xF5 upwards never
  // start a valid sequence, so they count as single bytes, like ASCII and stray continuation
  // bytes.
  const std::size_t extra = c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : 0;
  // The second test catches a sequence cut off by the end of the text, before the loop below could
  // read past it.
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes.
  char32_t cp = c & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const unsigned char n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) {
      // A broken sequence moves forward by one byte, not by the announced length, so the bytes
      // after the bad lead are decoded afresh.
      ++i;
      return c;
    }
    cp = (cp << 6) | (n & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Appends the code point as one to four UTF-8 bytes. U+00E9 takes the second branch: 0xE9 >> 6 is
// 3, giving 0xC3, and the low six bits 0x29 give 0xA9.
void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Case pairs of the Latin, Greek and Cyrillic letters questionnaires use.
char32_t ToUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign, which sits among the small letters without being one; ToLower
  // leaves out 0xD7, the multiplication sign, for the same reason.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c == 0x131 ? 'I' : c;
    // In this block capitals and small letters alternate, but in these two stretches the capital
    // is the odd code. So U+013A becomes U+0139 here, while elsewhere U+0101 becomes U+0100.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return oddUpper ? (c % 2 == 0 ? c - 1 : c) : (c % 2 == 1 ? c - 1 : c);
  }
  // 0x3C2 is the final sigma; subtracting 32 would give 0x3A2, which is not a letter, so it stays
  // unchanged.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

// Mirror of ToUpper with the same stretches and parity rule. It is not an exact inverse: dotted
// capital I (0x130) becomes plain i, and dotless i, once raised to I, comes back as plain i.
char32_t ToLower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c == 0x130 ? 'i' : c;
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return oddUpper ? (c % 2 == 1 ? c + 1 : c) : (c % 2 == 0 ? c + 1 : c);
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Decodes, maps and re-encodes one code point at a time. The result may differ in byte length from
// the input, since dotless i takes two bytes and its capital one. The template parameter F hides
// the table constant F inside this function.
template <class F>
std::string MapCase(std::string_view s, F map) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const char32_t cp = DecodeAt(s, i);
    // DecodeAt returns a value of 0x80 or more after a one-byte step only for a byte that is not
    // valid UTF-8. Encoding that value would turn the byte into a two-byte character, so it is
    // copied raw.
    if (i - at == 1 && cp >= 0x80) out += s[at];  // a stray byte stays as it is
    else Encode(map(cp), out);
  }
  return out;
}

// The OLE day numbers a date may take: years 100 to 9999.
bool InDateRange(double day) {
  nuvdate::SDateTime unused;
  return nuvdate::Split(day, unused);
}

struct SCivil {
  int y, m, d, h, mi, s, weekday;  // weekday 1 = Sunday
};
// Only called on days inside the calendar's years (InDateRange).
SCivil Civil(double day) {
  nuvdate::SDateTime p;
  nuvdate::Split(day, p);
  return {p.year, p.month, p.day, p.hour, p.minute, p.second, p.weekday};
}

// Gathers all arguments into one list for the aggregate functions. An array gives one number per
// element, while any other argument gives each of its values, so a set of three codes adds three
// numbers and an argument without values adds none.
std::vector<double> Flatten(const std::vector<T>& args) {
  std::vector<double> all;
  for (const T& a : args) {
    if (a.GetType() == T::kArray) {
      for (const T& e : a.GetArray()) all.push_back(e.GetNumber());
    } else {
      for (double v : a.GetValue()) all.push_back(v);
    }
  }
  return all;
}

// The date functions may be called without an argument, in which case they work on the host's
// current time.
double DateArg(const std::vector<T>& a, IScriptHost& host) { return a.empty() ? host.Now() : a[0].GetNumber(); }

// A plausibility test, not a full address grammar: one @ that is not first, a later dot with at
// least one character before and after it, and no space, comma or semicolon.
bool IsEmail(const std::string& s) {
  auto at = s.find('@');
  if (at == std::string::npos || at == 0 || s.find('@', at + 1) != std::string::npos) return false;
  auto dot = s.find('.', at + 2);
  if (dot == std::string::npos || dot + 1 >= s.size()) return false;
  return std::none_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == ',' || c == ';'; });
}

bool IsUKPostCode(std::string s) {
  std::string t;
  for (char c : s)
    if (c != ' ') t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // outward code (2-4 chars, starting with a letter) + inward code digit letter letter
  if (t.size() < 5 || t.size() > 7) return false;
  // With spaces removed, the last three characters are the inward code: "SW1A 1AA" splits into
  // "SW1A" and "1AA". The length test above guarantees that the outward part has two characters or
  // more.
  std::string in = t.substr(t.size() - 3), out = t.substr(0, t.size() - 3);
  if (!std::isdigit(static_cast<unsigned char>(in[0])) || !std::isalpha(static_cast<unsigned char>(in[1])) ||
      !std::isalpha(static_cast<unsigned char>(in[2])))
    return false;
  if (!std::isalpha(static_cast<unsigned char>(out[0]))) return false;
  bool digit = false;
  for (char c : out.substr(1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    digit = digit || std::isdigit(static_cast<unsigned char>(c));
  }
  // The outward code needs a digit after its first letter, so "AB1 2CD" passes and "ABC 2CD" does
  // not.
  return digit;
}

// Only the number of 0 or # marks straight after the first point matters: 3.14159 with "0.00"
// gives "3.14", and a format without a point gives a whole number. A # counts like a 0, so
// trailing zeros are kept.
std::string FormatNumber(double v, const std::string& fmt) {
  auto dot = fmt.find('.');
  int decimals = 0;
  if (dot != std::string::npos)
    for (std::size_t i = dot + 1; i < fmt.size() && (fmt[i] == '0' || fmt[i] == '#'); ++i) ++decimals;
  // Room for the longest result: a double has at most 309 digits before the point, plus a sign,
  // the point and the 30 decimals allowed below.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::min(decimals, 30));
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// The number a text starts with ("12.5 kg" 12.5, "" 0), read with a point in any locale.
// The number a text starts with. A decimal comma, as answers are typed in
// French ("3,5"), reads as the point when the digits before it are a plain
// whole number and a digit follows it; otherwise the number ends at the comma.
double LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // std::from_chars accepts a leading minus but not a plus, so the plus is skipped by hand.
  if (i < text.size() && text[i] == '+') ++i;
  double v = 0;
  const char* begin = text.data() + i;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(begin, end, v);
  // Text without a number and a number too large for a double both give 0.
  if (r.ec != std::errc()) return 0.0;
  const char* p = r.ptr;
  if (p + 1 < end && *p == ',' && std::isdigit(static_cast<unsigned char>(p[1]))) {
    bool whole = true;
    // Allows digits with an optional leading minus. In "1.5,2" the point fails this test, so the
    // comma ends the number and the result stays 1.5.
    for (const char* c = begin; c < p && whole; ++c) whole = std::isdigit(static_cast<unsigned char>(*c)) || (c == begin && *c == '-');
    if (whole) {
      // Rebuilds the number with a point and parses it again: "3,5 kg" becomes "3.5". Digits stop
      // at the first other character, so an exponent after the comma is not read.
      std::string decimal(begin, p);
      decimal += '.';
      const char* q = p + 1;
      while (q < end && std::isdigit(static_cast<unsigned char>(*q))) decimal += *q++;
      double d = 0;
      if (std::from_chars(decimal.data(), decimal.data() + decimal.size(), d).ec == std::errc()) return d;
    }
  }
  return v;
}

// Replaces the marks from left to right, ignoring case, and copies everything else, so "dd/mm/yyyy
// hh:nn" gives "05/03/2024 14:07" for that moment. Minutes are nn because mm is the month. Marks
// are also recognised inside words, and a single d or a yy is copied as text. The day must have
// passed InDateRange.
std::string FormatDate(double day, const std::string& fmt) {
  SCivil c = Civil(day);
  std::string out;
  char buf[16];
  for (std::size_t i = 0; i < fmt.size();) {
    // Compares the lowered format text with the mark, so marks added below must be written in
    // lower case.
    auto starts = [&](const char* p) { return Lower(fmt.substr(i, std::strlen(p))) == p; };
    if (starts("yyyy")) { std::snprintf(buf, sizeof buf, "%04d", c.y); out += buf; i += 4; }
    else if (starts("dd")) { std::snprintf(buf, sizeof buf, "%02d", c.d); out += buf; i += 2; }
    else if (starts("mm")) { std::snprintf(buf, sizeof buf, "%02d", c.m); out += buf; i += 2; }
    else if (starts("hh")) { std::snprintf(buf, sizeof buf, "%02d", c.h); out += buf; i += 2; }
    else if (starts("nn")) { std::snprintf(buf, sizeof buf, "%02d", c.mi); out += buf; i += 2; }
    else if (starts("ss")) { std::snprintf(buf, sizeof buf, "%02d", c.s); out += buf; i += 2; }
    else out += fmt[i++];
  }
  return out;
}

bool ParseDateText(const std::string& s, double& day) { return nuvdate::ParseDateText(s, 0, day); }

// Indexed by month minus 1, just as kDays is indexed by weekday minus 1 with Sunday first; the
// order of both lists must match the numbering in SCivil.
const char* const kMonths[] = {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août",
                               "septembre", "octobre", "novembre", "décembre"};
const char* const kDays[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};

}  // namespace

namespace nuvtext {

// Counts characters as DecodeAt steps through them, so an invalid byte counts as one. Utf8Offset
// steps the same way, which keeps lengths and positions consistent with each other.
std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) DecodeAt(text, i);
  return n;
}

// Turns a character index into a byte offset. An index past the end gives text.size(), so the
// result can be handed to substr without a further test.
std::size_t Utf8Offset(std::string_view text, std::size_t index) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < index && i < text.size(); ++k) DecodeAt(text, i);
  return i;
}

std::string Utf8Upper(std::string_view text) { return MapCase(text, ToUpper); }
std::string Utf8Lower(std::string_view text) { return MapCase(text, ToLower); }

}  // namespace nuvtext

// Gives the result type of a union, intersection, addition or subtraction from its operand types,
// or kTypeRefused with an error number. error is reset to 0 on entry, so it is nonzero exactly
// when the operands are refused.
int AdditiveType(int code, int a, int b, int& error) {
  error = 0;
  if (code == kArUnion || code == kArIntersection) {
    // A lone number is accepted where a set is expected. An operand of unknown type is let through
    // as well, since the result is a set either way.
    auto settable = [](int x) { return x == kTypeUnknown || x == T::kSet || x == T::kNumber; };
    if (settable(a) && settable(b)) return T::kSet;
    error = code == kArUnion ? 113 : 115;
    return kTypeRefused;
  }
  // With one type still unknown the operation is not refused here; a text on either side settles
  // the result as text, otherwise it remains unknown.
  if (a == kTypeUnknown || b == kTypeUnknown) return (a == T::kString || b == T::kString) ? T::kString : kTypeUnknown;
  if (code == kArAdd) {
    // Text joins text only: "n=" + 5 is refused, by the compiler and the runner alike.
    if (a == T::kString && b == T::kString) return T::kString;
    if (a == T::kNumber && b == T::kNumber) return T::kNumber;
    if ((a == T::kDate && b == T::kNumber) || (a == T::kNumber && b == T::kDate)) return T::kDate;
    // The set must be on the left: set + number is a set, but number + set falls through to the
    // refusal.
    if (a == T::kSet && (b == T::kSet || b == T::kNumber)) return T::kSet;
    error = 113;
    return kTypeRefused;
  }
  // From here on the subtraction rules apply. Two dates give a number, and a number may be taken
  // from a date, but a date may not be taken from a number.
  if (a == T::kNumber && b == T::kNumber) return T::kNumber;
  if (a == T::kDate && b == T::kDate) return T::kNumber;
  if (a == T::kDate && b == T::kNumber) return T::kDate;
  if (a == T::kSet && (b == T::kSet || b == T::kNumber)) return T::kSet;
  error = 114;
  return kTypeRefused;
}

const std::vector<SBuiltin>& ScriptBuiltins() { return kBuiltins; }

// Case-insensitive lookup that returns the position in kBuiltins, not the command number, or -1
// for an unknown name. The sorted index is built once, on the first call.
int FindBuiltin(std::string_view name) {
  static const auto index = [] {
    std::vector<std::pair<std::string, int>> v;
    for (std::size_t i = 0; i < kBuiltins.size(); ++i) v.push_back({Lower(kBuiltins[i].name), static_cast<int>(i)});
    std::sort(v.begin(), v.end());
    return v;
  }();
  std::string low = Lower(name);
  // Positions start at 0, so a pair with -1 sorts just before the entry of the same name and
  // lower_bound lands on that entry. "ABS" becomes ("abs", -1) and finds ("abs", 0).
  auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(low, -1));
  return it != index.end() && it->first == low ? it->second : -1;
}

// Runs one builtin and puts its value in out. False means failure, with error set; on success
// error is left untouched, so callers must go by the return value. Several cases read a[0] or a[1]
// directly, so the argument count must match the table row beforehand.
bool RunBuiltin(int id, std::vector<T>& a, IScriptHost& host, T& out, int& error) {
  // at() throws std::out_of_range for a bad id, including the -1 that FindBuiltin returns for an
  // unknown name.
  const SBuiltin& b = kBuiltins.at(static_cast<std::size_t>(id));
  // num and str stand in 0 and an empty text for arguments left out, which lets cases with
  // optional arguments skip the size test.
  auto num = [&](std::size_t i) { return i < a.size() ? a[i].GetNumber() : 0.0; };
  auto str = [&](std::size_t i) { return i < a.size() ? a[i].GetValueAsString() : std::string(); };
  switch (b.command) {
    case 3000: out = T::Number(std::fabs(num(0))); return true;
    case 3001: case 3004: case 3005: case 3043: case 3044: case 3053: case 3085: case 3094: case 3095:
    case 3096: case 3124: case 3125: case 3129: case 3132:
      out = host.GetField(b.name);
      return true;
    case 3003: {
      auto v = Flatten(a);
      // An average of nothing is a default value, which also avoids dividing by zero. Max and Min
      // do the same on an empty list, while Sum gives 0.
      out = v.empty() ? T() : T::Number(std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()));
      return true;
    }
    case 3006: case 3008: {
      long code = 0;
      if (!host.GetCurrentItem(static_cast<int>(num(0)), code)) { error = 149; return false; }
      out = T::Number(static_cast<double>(code));
      return true;
    }
    case 3007: {
      double d = 0;
      if (a[0].IsPlainDate() || a[0].IsPlainNumber()) {
        // A number is taken as a day number; one outside the calendar gives a default value
        // without an error, whereas unreadable text below fails with error 112.
        out = InDateRange(a[0].GetNumber()) ? T::Date(a[0].GetNumber()) : T();
        return true;
      }
      if (!ParseDateText(a[0].GetString(), d)) { error = 112; return false; }
      out = T::Date(d);
      return true;
    }
    case 3009: {  // don't know / no answer count as 0
      auto v = a[0].GetValue();
      double x = v.empty() ? 0 : v[0];
      out = T::Number(x < 0 || x == -999999.99 ? 0 : x);
      return true;
    }
    case 3010: case 3036: case 3081: case 3086: case 3087: case 3128: case 3139: case 3140: case 3141: {
      // A day outside the calendar's years has no parts.
      const double day = DateArg(a, host);
      // This test must come before Civil: the month and weekday index the name tables below and
      // are meaningful only for a day that Split accepts.
      if ((!a.empty() && !a[0].IsValid()) || !InDateRange(day)) {
        out = T();
        return true;
      }
      const SCivil c = Civil(day);
      switch (b.command) {
        case 3010: out = T::Number(c.d); break;
        case 3036: out = T::Number(c.h); break;
        case 3081: out = T::Number(c.mi); break;
        case 3086: out = T::Number(c.m); break;
        case 3087: out = T::String(kMonths[c.m - 1]); break;
        case 3128: out = T::Number(c.s); break;
        case 3139: out = T::Number(c.weekday); break;
        case 3140: out = T::String(kDays[c.weekday - 1]); break;
        default: out = T::Number(c.y); break;
      }
      return true;
    }
    case 3012:
      out = T::String(a[0].IsPlainDate() ? (InDateRange(a[0].GetNumber()) ? FormatDate(a[0].GetNumber(), a[1].GetString()) : "")
                                        : FormatNumber(a[0].GetNumber(), a[1].GetString()));
      return true;
    case 3017: out = T::Number(host.AvailableQuota(str(0))); return true;
    case 3030: {
      std::string v;
      // The host's parameter wins; the second argument is the fallback, and without one the result
      // is an empty text.
      if (host.GetParameter(str(0), v)) out = T::String(v);
      else out = a.size() > 1 ? a[1] : T::String("");
      return true;
    }
    case 3038: case 3039: {
      auto v = Flatten(a);
      if (v.empty()) { out = T::Number(0); return true; }
      auto it = b.command == 3038 ? std::max_element(v.begin(), v.end()) : std::min_element(v.begin(), v.end());
      // Positions count from 1 in the flattened list, and the first of equal values wins: 4, 9, 9
      // gives 2 for the maximum. 0 means there was nothing to compare.
      out = T::Number(static_cast<double>(it - v.begin() + 1));
      return true;
    }
    case 3040: {
      const std::string hay = str(1);
      auto p = hay.find(str(0));
      // The search works on bytes, so the byte position is converted to characters before adding
      // 1: "t" in "été" is found at byte 2, after one character, and gives 2. An empty search text
      // gives 1.
      out = T::Number(p == std::string::npos ? 0
                                             : static_cast<double>(nuvtext::Utf8Length(std::string_view(hay).substr(0, p)) + 1));
      return true;
    }
    // Rounds down rather than towards zero, so -2.5 gives -3.
    case 3041: out = T::Number(std::floor(num(0))); return true;
    case 3045: {
      double d;
      // A plain number is not a date here, although CDate would convert it.
      out = T::Boolean(a[0].IsPlainDate() || (a[0].GetType() == T::kString && ParseDateText(a[0].GetString(), d)));
      return true;
    }
    case 3046: out = T::Boolean(IsEmail(str(0))); return true;
    case 3048: out = T::Boolean(host.IsQuotaFullFor(str(0))); return true;
    case 3049: out = T::Boolean(host.IsQuotaReached()); return true;
    case 3050: out = T::String(nuvtext::Utf8Lower(str(0))); return true;
    case 3136: out = T::String(nuvtext::Utf8Upper(str(0))); return true;
    case 3051: out = T::Number(static_cast<double>(nuvtext::Utf8Length(str(0)))); return true;
    case 3054: {  // seconds between two marks of the interview (Start, End or Now)
      auto mark = [&](const std::string& n) {
        std::string l = Lower(n);
        if (l == "start") return host.GetField("StartInterview").GetNumber();
        if (l == "end") {
          T e = host.GetField("EndInterview");
          // While the interview has no valid end mark, the current time stands in for it.
          return e.IsValid() ? e.GetNumber() : host.Now();
        }
        return host.Now();
      };
      double s = mark(a.empty() ? "Start" : str(0)), e = mark(a.size() < 2 ? "End" : str(1));
      // Dates count in days, so the difference is multiplied by the seconds in a day: half a day
      // gives 43200. Rounding removes the small error of fractional days.
      out = T::Number(std::round((e - s) * 86400.0));
      return true;
    }
    case 3055: out = T::Boolean(IsUKPostCode(str(0))); return true;
    case 3080: case 3083: {
      auto v = Flatten(a);
      if (v.empty()) { out = T(); return true; }
      out = T::Number(b.command == 3080 ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end()));
      return true;
    }
    case 3133: { auto v = Flatten(a); out = T::Number(std::accumulate(v.begin(), v.end(), 0.0)); return true; }
    case 3082: {  // by characters; bounds clamped before they become integers
      const std::string s = str(0);
      // The script counts from 1, hence the -1. The byte size is a sufficient upper bound because
      // a text never has more characters than bytes, and Utf8Offset stops at the end anyway. For
      // "été" from 2 with count 1, from is 2 and to is 3, which gives "t".
      const double first = std::clamp(std::round(num(1)) - 1, 0.0, static_cast<double>(s.size()));
      const double count = a.size() > 2 ? std::clamp(std::round(num(2)), 0.0, static_cast<double>(s.size()))
                                        : static_cast<double>(s.size());
      const std::size_t from = nuvtext::Utf8Offset(s, static_cast<std::size_t>(first));
      const std::size_t to = from + nuvtext::Utf8Offset(std::string_view(s).substr(from), static_cast<std::size_t>(count));
      out = T::String(s.substr(from, to - from));
      return true;
    }
    case 3089: out = T::Date(host.Now()); return true;
    case 3090: {
      long i = std::lround(num(0));
      // a[0] is the selector, so choice i sits at a[i]: a selector of 2 picks the third argument.
      // A selector without a matching choice gives a default value, not an error.
      if (i < 1 || i >= static_cast<long>(a.size())) { out = T(); return true; }
      out = a[static_cast<std::size_t>(i)];
      return true;
    }
    case 3092: {
      int q = host.FindQuestion(str(0));
      if (q < 0) { error = 161; return false; }
      T v;
      // An unknown question is an error, but a known one without an order property gives 0.
      if (!host.GetQuestionProperty(q, "order", v)) v = T::Number(0);
      out = v;
      return true;
    }
    case 3093: out = T::Number(std::pow(num(0), num(1))); return true;
    case 3120: {
      if (a.empty()) {
        out = T::Number(host.Random().NextUnit());
        return true;
      }
      // 1..n; a range wider than one draw is drawn from several.
      constexpr double kOne = CRandomSequence::kRandMax + 1.0;
      const double n = std::isfinite(num(0)) ? std::clamp(std::floor(num(0)), 1.0, 9007199254740992.0) : 1.0;
      if (n <= kOne) {
        out = T::Number(1 + host.Random().NextBelow(static_cast<int>(n)));
        return true;
      }
      double unit = 0, scale = 1;
      // Each draw supplies one more digit of a fraction in base kOne, until the steps are no wider
      // than 1/n. If kOne were 32768, an n of 100000 would take two draws.
      while (scale * n > 1) {
        scale /= kOne;
        unit += host.Random().Next() * scale;
      }
      // The min keeps the result at n or below should rounding lift the fraction to 1.
      out = T::Number(std::min(n, 1 + std::floor(unit * n)));
      return true;
    }
    case 3121: {
      std::vector<double> s;
      const double lo = num(0), hi = num(1);
      if (!std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo) > 1e15 || std::fabs(hi) > 1e15) {
        error = 110;
        return false;
      }
      // Bounds are rounded to whole numbers, so 2.4 to 5 gives 2, 3, 4, 5. A lower bound above the
      // upper one gives an empty set, and a range longer than 100000 values is cut there without
      // an error.
      for (long v = std::lround(lo); v <= std::lround(hi) && s.size() < 100000; ++v) s.push_back(static_cast<double>(v));
      out = T::Set(s);
      return true;
    }
    case 3122: case 3123: {
      std::string content;
      // A file that cannot be read gives an empty text rather than an error; clearing drops
      // anything the host left in content.
      if (!host.ReadFile(str(0), b.command == 3122, content)) content.clear();
      out = T::String(content);
      return true;
    }
    case 3126: case 3127: case 3144: case 3145: case 3146: case 3147: {
      int q = host.FindQuestion(str(0));
      if (q < 0) { error = 161; return false; }
      T v = host.GetQuestionValue(q, {}, IScriptHost::kAnswer);
      std::vector<double> codes = v.GetValue();
      // The six commands share one answer lookup and differ in what they make of its codes: their
      // count, the whole set, the first code (a default value if there is none), or the captions
      // joined with commas.
      if (b.command == 3126) out = T::Number(static_cast<double>(codes.size()));
      else if (b.command == 3145 || b.command == 3147) out = T::Set(codes);
      else if (b.command == 3144 || b.command == 3146) out = codes.empty() ? T() : T::Number(codes[0]);
      else {
        std::string text;
        for (double c : codes) text += (text.empty() ? "" : ", ") + host.ResponseCaption(q, c);
        out = T::String(text);
      }
      return true;
    }
    case 3130: case 3142: {
      std::vector<double> s = Flatten({a[0]});
      host.Random().Shuffle(s);
      // Cutting the shuffled list leaves a random selection without repeats of a position. The
      // count is raised to at least 0 before the cast, since a negative one would become a huge
      // size; a count above the list size keeps the whole list.
      if (b.command == 3130) s.resize(std::min(s.size(), static_cast<std::size_t>(std::max(0L, std::lround(num(1))))));
      out = T::Set(s);
      return true;
    }
    case 3131: out = T::Number(static_cast<double>(a[0].GetType() == T::kArray ? a[0].GetArray().size() : a[0].GetValue().size())); return true;
    case 3138: out = T::Number(LeadingNumber(str(0))); return true;
    case 3143: {  // one pass; the result is refused past the text cap
      const std::string s = str(0), f = str(1), r = str(2);
      // An empty search text matches at each position without moving from forward, so the loop
      // would never end; the text is returned unchanged instead.
      if (f.empty()) {
        out = T::String(s);
        return true;
      }
      std::string result;
      std::size_t from = 0;
      for (std::size_t p = s.find(f); p != std::string::npos; p = s.find(f, from)) {
        result.append(s, from, p - from);
        result += r;
        // The search resumes after the match in the source text, so inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba".
        from = p + f.size();
        // Testing inside the loop stops a growing result early; the test after the loop is still
        // needed because the tail is appended there.
        if (result.size() > nuvscript::kMaxTextSize) {
          error = nuvscript::kErrAllocate;
          return false;
        }
      }
      result.append(s, from, std::string::npos);
      if (result.size() > nuvscript::kMaxTextSize) {
        error = nuvscript::kErrAllocate;
        return false;
      }
      out = T::String(std::move(result));
      return true;
    }
    default:
      error = 104;
      return false;
  }
}
