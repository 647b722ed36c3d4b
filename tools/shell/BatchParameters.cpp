#include "tools/shell/BatchParameters.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <ostream>
#include <regex>
#include <string_view>

namespace nuvratools {

namespace {

struct SVerbWord {
  int code;
  const char* word;
};

constexpr std::array<SVerbWord, 40> kVerbs{{
    {1, "importxmlinterviews"},
    {2, "importdat"},
    {3, "importpkd"},
    {4, "deletevariable"},
    {5, "mergeinterviews"},
    {6, "importdimensions"},
    {7, "deleteinterviews"},
    {8, "exportfixedlength"},
    {9, "exporttiming"},
    {10, "runedits"},
    {11, "overwrite"},
    {12, "compact"},
    {13, "importtriples"},
    {14, "createloop"},
    {15, "createmultiple"},
    {16, "exportdatamap"},
    {17, "importsav"},
    {18, "importfixedlength"},
    {19, "exportdelimited"},
    {20, "createclosed"},
    {21, "exportsav"},
    {22, "exporttriples"},
    {23, "generatedatamap"},
    {24, "analyseincompletes"},
    {25, "deleteduplicates"},
    {26, "importdatadelimited"},
    {27, "markasincomplete"},
    {28, "exportmultimedia"},
    {29, "markascomplete"},
    {30, "runmacro"},
    {31, "importinnewlevel"},
    {32, "mergequestionnaire"},
    {33, "mergequestionnaireusingid"},
    {34, "fixinverted"},
    {35, "importado"},
    {36, "overwritewithtable"},
    {37, "overwritewithsql"},
    {38, "executequery"},
    {39, "stackedexport"},
    {41, "runverification"},
}};

struct SFlagWord {
  const char* word;
  bool CBatchParameters::*slot;
  bool value;
};

const std::array<SFlagWord, 28> kFlags{{
    {"singletable", &CBatchParameters::singletable, true},
    {"sourcesingletable", &CBatchParameters::sourcesingletable, true},
    {"delete", &CBatchParameters::deleteFlag, true},
    {"preserveid", &CBatchParameters::preserveid, true},
    {"completesonly", &CBatchParameters::completesonly, true},
    {"completes", &CBatchParameters::completes, true},
    {"incompletes", &CBatchParameters::incompletes, true},
    {"inverted", &CBatchParameters::inverted, true},
    {"detailed", &CBatchParameters::detailed, true},
    {"generate", &CBatchParameters::generate, true},
    {"groupdk", &CBatchParameters::groupdk, true},
    {"noscaled", &CBatchParameters::noscaled, true},
    {"nohide", &CBatchParameters::nohide, true},
    {"unicode", &CBatchParameters::unicode, true},
    {"alwayspoint", &CBatchParameters::alwayspoint, true},
    {"preventreindexing", &CBatchParameters::loopPrefix, true},
    {"prefixloopitems", &CBatchParameters::loopPrefix, true},
    {"keepunderscores", &CBatchParameters::keepunderscores, true},
    {"exportdkasnormal", &CBatchParameters::exportdkasnormal, true},
    {"forceonerror", &CBatchParameters::forceonerror, true},
    {"exitonerror", &CBatchParameters::exitonerror, true},
    {"multipleasbinary", &CBatchParameters::multipleasbinary, true},
    {"semiopen", &CBatchParameters::semiopen, true},
    {"repeatmultipleseparator", &CBatchParameters::repeatmultipleseparator, true},
    {"prefixsubquestions", &CBatchParameters::prefixsubquestions, true},
    {"reducedsurvey", &CBatchParameters::reducedsurvey, true},
    {"noyes", &CBatchParameters::yes, false},
    {"", nullptr, false},
}};

struct STextSwitch {
  const char* name;
  std::string CBatchParameters::*slot;
};

const std::array<STextSwitch, 34> kTexts{{
    {"surveyconnection", &CBatchParameters::surveyconnection},
    {"webtable", &CBatchParameters::webtable},
    {"sourcewebtable", &CBatchParameters::sourcewebtable},
    {"sourcesurveyconnection", &CBatchParameters::sourcesurveyconnection},
    {"sourcepath", &CBatchParameters::sourcepath},
    {"datafile", &CBatchParameters::datafile},
    {"additionalfilter", &CBatchParameters::additionalfilter},
    {"pid", &CBatchParameters::pid},
    {"logfile", &CBatchParameters::logfile},
    {"idquestion", &CBatchParameters::idquestion},
    {"sepquestion", &CBatchParameters::sepquestion},
    {"sepresponse", &CBatchParameters::sepresponse},
    {"systemdk", &CBatchParameters::systemdk},
    {"numericdk", &CBatchParameters::numericdk},
    {"questions", &CBatchParameters::questions},
    {"respondentid", &CBatchParameters::respondentid},
    {"questioncaption", &CBatchParameters::questioncaption},
    {"shortcut", &CBatchParameters::shortcut},
    {"modalities", &CBatchParameters::modalities},
    {"directory", &CBatchParameters::directory},
    {"setquestion", &CBatchParameters::setquestion},
    {"setvalue", &CBatchParameters::setvalue},
    {"query", &CBatchParameters::query},
    {"sourcequestion", &CBatchParameters::sourcequestion},
    {"targetquestion", &CBatchParameters::targetquestion},
    {"definitionfile", &CBatchParameters::definitionfile},
    {"marker", &CBatchParameters::marker},
    {"regex", &CBatchParameters::regex},
    {"excludequestions", &CBatchParameters::excludequestions},
    {"excluderegex", &CBatchParameters::excluderegex},
    {"QuestionCaptionSeparator", &CBatchParameters::questionCaptionSeparator},
    {"", nullptr},
    {"", nullptr},
    {"", nullptr},
}};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

template <typename T>
bool ReadWhole(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}

// Converted switches: false when the value does not read.
using Converter = std::function<bool(std::string_view, CBatchParameters&)>;

bool ReadLow16(std::string_view v, std::int16_t& slot) {
  long n = 0;
  if (!ReadWhole(v, n)) return false;
  slot = static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<unsigned long>(n) & 0xffffu));
  return true;
}

bool ReadCaptionKind(std::string_view v, std::int16_t& slot) {
  std::int16_t n = 0;
  if (!ReadWhole(v, n)) return false;
  slot = (n >= 1 && n <= 3) ? n : 1;
  return true;
}

bool ReadDate(std::string_view v, SBatchDate& slot) {
  double d = 0;
  if (!ParseBatchDate(std::string(v), d)) return false;
  slot.value = d;
  slot.given = true;
  return true;
}

const std::vector<std::pair<const char*, Converter>>& Converters() {
  static const std::vector<std::pair<const char*, Converter>> table{
      {"type", [](std::string_view v, CBatchParameters& p) { return ReadLow16(v, p.type); }},
      {"sourcetype",
       [](std::string_view v, CBatchParameters& p) { return ReadLow16(v, p.sourcetype); }},
      {"surveyid",
       [](std::string_view v, CBatchParameters& p) { return ReadWhole(v, p.surveyid); }},
      {"sourcesurveyid",
       [](std::string_view v, CBatchParameters& p) { return ReadWhole(v, p.sourcesurveyid); }},
      {"mergetype",
       [](std::string_view v, CBatchParameters& p) {
         if (!ReadLow16(v, p.mergetype)) return false;
         if (p.mergetype < 0 || p.mergetype > 2) p.mergetype = 0;
         return true;
       }},
      {"closedtype",
       [](std::string_view v, CBatchParameters& p) { return ReadWhole(v, p.closedtype); }},
      {"opensize",
       [](std::string_view v, CBatchParameters& p) { return p.opensizeGiven = true, ReadWhole(v, p.opensize); }},
      {"maxresponse",
       [](std::string_view v, CBatchParameters& p) { return ReadWhole(v, p.maxresponse); }},
      {"maxdiscrete",
       [](std::string_view v, CBatchParameters& p) { return ReadWhole(v, p.maxdiscrete); }},
      {"QuestionCaption",
       [](std::string_view v, CBatchParameters& p) {
         return ReadCaptionKind(v, p.questionCaption);
       }},
      {"QuestionCaptionLoop",
       [](std::string_view v, CBatchParameters& p) {
         return ReadCaptionKind(v, p.questionCaptionLoop);
       }},
      {"QuestionCaptionResponse",
       [](std::string_view v, CBatchParameters& p) {
         return ReadCaptionKind(v, p.questionCaptionResponse);
       }},
      {"after", [](std::string_view v, CBatchParameters& p) { return ReadDate(v, p.after); }},
      {"before", [](std::string_view v, CBatchParameters& p) { return ReadDate(v, p.before); }},
  };
  return table;
}

int FindVerb(std::string_view word) {
  for (const auto& v : kVerbs)
    if (EqualsNoCase(word, v.word)) return v.code;
  return kVerbNone;
}

const SFlagWord* FindFlag(std::string_view word) {
  for (const auto& f : kFlags)
    if (f.slot && EqualsNoCase(word, f.word)) return &f;
  return nullptr;
}

const STextSwitch* FindText(std::string_view name) {
  for (const auto& t : kTexts)
    if (t.slot && EqualsNoCase(name, t.name)) return &t;
  return nullptr;
}

const Converter* FindConverter(std::string_view name) {
  for (const auto& [n, c] : Converters())
    if (EqualsNoCase(name, n)) return &c;
  return nullptr;
}

const STextSwitch* FindTextExact(std::string_view name) {
  for (const auto& t : kTexts)
    if (t.slot && name == t.name) return &t;
  return nullptr;
}

const Converter* FindConverterExact(std::string_view name) {
  for (const auto& [n, c] : Converters())
    if (name == n) return &c;
  return nullptr;
}

bool IsKnownWord(std::string_view arg) {
  const auto colon = arg.find(':');
  if (colon == std::string_view::npos) return FindVerb(arg) != kVerbNone || FindFlag(arg);
  const auto name = arg.substr(0, colon);
  return FindText(name) || FindConverter(name);
}

bool RegexCompiles(const std::string& pattern) {
  // The standard compiler recurses per group: a hostile nesting would
  // overflow the stack rather than fail.
  int depth = 0;
  for (char c : pattern) {
    if (c == '(' && ++depth > 64) return false;
    if (c == ')' && depth > 0) --depth;
  }
  if (pattern.size() > 4096) return false;
  // Back-reference numbers and repeat counts are read into a long without a bound by the
  // standard compiler: a long run of digits there overflows instead of failing.
  bool inBraces = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size() && !std::isdigit(static_cast<unsigned char>(pattern[i + 1]))) {
      ++i;
      continue;
    }
    if (c == '{') inBraces = true;
    if (c == '}') inBraces = false;
    if (c == '\\' || inBraces) {
      std::size_t j = i + 1, digits = 0;
      while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) ++j, ++digits;
      if (digits > 6) return false;
    }
  }
  try {
    std::regex re(pattern, std::regex::ECMAScript);
    (void)re;
    return true;
  } catch (const std::regex_error&) {
    return false;
  }
}

// Days from 1 Jan 1970 of a civil date (proleptic Gregorian).
long DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

bool ReadInt(std::string_view& s, std::size_t minDigits, std::size_t maxDigits, int& out) {
  std::size_t n = 0;
  while (n < s.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s[n]))) ++n;
  if (n < minDigits) return false;
  std::from_chars(s.data(), s.data() + n, out);
  s.remove_prefix(n);
  return true;
}

bool Eat(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

}  // namespace

const char* BatchVerbWord(int verb) {
  for (const auto& v : kVerbs)
    if (v.code == verb) return v.word;
  return "";
}

bool IsFileVerb(int verb) {
  switch (verb) {
    case kVerbImportPkd:
    case kVerbImportDimensions:
    case kVerbImportTriples:
    case kVerbImportSav:
    case kVerbImportAdo:
    case kVerbCompact:
      return true;
    default:
      return false;
  }
}

bool ParseBatchDate(const std::string& text, double& oleDate) {
  std::string_view s(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  std::string_view probe = s;
  int first = 0;
  if (!ReadInt(probe, 1, 4, first)) return false;
  if (!probe.empty() && probe.front() == '-') {
    if (!ReadInt(s, 4, 4, y) || !Eat(s, '-') || !ReadInt(s, 1, 2, mo) || !Eat(s, '-') ||
        !ReadInt(s, 1, 2, d))
      return false;
  } else {
    if (!ReadInt(s, 1, 2, d) || !Eat(s, '/') || !ReadInt(s, 1, 2, mo) || !Eat(s, '/') ||
        !ReadInt(s, 4, 4, y))
      return false;
  }
  if (!s.empty()) {
    if (!Eat(s, ' ') && !Eat(s, 'T')) return false;
    if (!ReadInt(s, 1, 2, h) || !Eat(s, ':') || !ReadInt(s, 2, 2, mi)) return false;
    if (Eat(s, ':') && !ReadInt(s, 2, 2, se)) return false;
    if (!s.empty()) return false;
  }
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 || se > 59) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return false;
  const long days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) + 25569;
  oleDate = static_cast<double>(days) + (h * 3600 + mi * 60 + se) / 86400.0;
  return true;
}

int ProcessExitStatus(std::int32_t code) {
  if (code == 0) return 0;
  const int low = static_cast<int>(static_cast<std::uint32_t>(code) & 0xffu);
  return low == 0 ? 255 : low;
}

bool ParseBatchArguments(const std::vector<std::string>& args, CBatchParameters& params,
                         std::ostream& messages, std::string& error) {
  for (const auto& raw : args) {
    std::string_view arg(raw);
    // '-' always marks a switch; '/' only before a word we know, so a path
    // such as /home/... keeps its slash.
    if (!arg.empty() && arg.front() == '-') {
      arg.remove_prefix(1);
    } else if (!arg.empty() && arg.front() == '/' && IsKnownWord(arg.substr(1))) {
      arg.remove_prefix(1);
    }
    if (const int verb = FindVerb(arg); verb != kVerbNone) {
      params.verb = verb;
      continue;
    }
    if (const SFlagWord* flag = FindFlag(arg)) {
      params.*(flag->slot) = flag->value;
      continue;
    }
    const auto colon = arg.find(':');
    if (colon == std::string_view::npos) {
      messages << "\nUnkwnown parameter:" << arg;
      continue;
    }
    const auto name = arg.substr(0, colon);
    const auto value = arg.substr(colon + 1);
    // `questioncaption` (a text) and `QuestionCaption` (a number) differ
    // only in case: the exact spelling decides before the folded one.
    if (const Converter* exact = FindConverterExact(name); exact && !FindTextExact(name)) {
      if (!(*exact)(value, params)) {
        error =
            "La valeur du paramètre " + std::string(name) + " n'est pas lisible : " + std::string(value);
        return false;
      }
      continue;
    }
    if (const STextSwitch* text = FindText(name)) {
      params.*(text->slot) = std::string(value);
      continue;
    }
    if (const Converter* convert = FindConverter(name)) {
      if (!(*convert)(value, params)) {
        error =
            "La valeur du paramètre " + std::string(name) + " n'est pas lisible : " + std::string(value);
        return false;
      }
      continue;
    }
    messages << "\nUnkwnown parameter:" << name;
  }
  if (!params.regex.empty() && !RegexCompiles(params.regex)) {
    error = "Le paramètre regex n'est pas une expression régulière valide : " + params.regex;
    return false;
  }
  if (!params.excluderegex.empty() && !RegexCompiles(params.excluderegex)) {
    error = "Le paramètre excluderegex n'est pas une expression régulière valide : " + params.excluderegex;
    return false;
  }
  return true;
}

}  // namespace nuvratools
