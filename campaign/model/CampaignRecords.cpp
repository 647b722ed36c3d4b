#include "campaign/model/CampaignRecords.h"

#include <iterator>

namespace nuvra_wave {
namespace {

// Full and abbreviated names of the locales the suite's surveys use.
struct SLocaleName {
  std::int32_t lcid;
  const char* name;
  const char* abbreviation;
};

constexpr SLocaleName kLocales[] = {
    {1025, "Arabic (Saudi Arabia)", "ARA"},
    {1028, "Chinese (Traditional, Taiwan)", "CHT"},
    {1029, "Czech (Czech Republic)", "CSY"},
    {1030, "Danish (Denmark)", "DAN"},
    {1031, "German (Germany)", "DEU"},
    {1032, "Greek (Greece)", "ELL"},
    {1033, "English (United States)", "ENU"},
    {1034, "Spanish (Spain, Traditional Sort)", "ESP"},
    {1035, "Finnish (Finland)", "FIN"},
    {1036, "French (France)", "FRA"},
    {1037, "Hebrew (Israel)", "HEB"},
    {1038, "Hungarian (Hungary)", "HUN"},
    {1040, "Italian (Italy)", "ITA"},
    {1041, "Japanese (Japan)", "JPN"},
    {1042, "Korean (Korea)", "KOR"},
    {1043, "Dutch (Netherlands)", "NLD"},
    {1044, "Norwegian, Bokmål (Norway)", "NOR"},
    {1045, "Polish (Poland)", "PLK"},
    {1046, "Portuguese (Brazil)", "PTB"},
    {1048, "Romanian (Romania)", "ROM"},
    {1049, "Russian (Russia)", "RUS"},
    {1053, "Swedish (Sweden)", "SVE"},
    {1055, "Turkish (Turkey)", "TRK"},
    {2052, "Chinese (Simplified, PRC)", "CHS"},
    {2055, "German (Switzerland)", "DES"},
    {2057, "English (United Kingdom)", "ENG"},
    {2060, "French (Belgium)", "FRB"},
    {2064, "Italian (Switzerland)", "ITS"},
    {2067, "Dutch (Belgium)", "NLB"},
    {2070, "Portuguese (Portugal)", "PTG"},
    {3079, "German (Austria)", "DEA"},
    {3081, "English (Australia)", "ENA"},
    {3082, "Spanish (Spain, International Sort)", "ESN"},
    {3084, "French (Canada)", "FRC"},
    {4105, "English (Canada)", "ENC"},
    {4108, "French (Switzerland)", "FRS"},
    {5132, "French (Luxembourg)", "FRL"},
};

}  // namespace

CLanguage::CLanguage(std::int32_t languageID) : LanguageID(languageID) {
  for (const SLocaleName& locale : kLocales) {
    if (locale.lcid != languageID) continue;
    LanguageName = locale.name;
    Abbreviation = locale.abbreviation;
    break;
  }
}

}  // namespace nuvra_wave
