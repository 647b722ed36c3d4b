/*
 * Describes languages by numeric Windows id, backed by a constant table of names, abbreviations
 * and ISO codes. The constructor and the two ISO lookups go through Find, while
 * GetWindowsLanguages walks the table itself and builds a full list of objects. An id outside the
 * table is still a usable language with a made-up name, but its ISO lookups give empty strings.
 */
#include "nuvcmn/Language.h"

#include <algorithm>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/ModelSerialize.h"

NUV_IMPLEMENT_SERIAL(CLanguage, CObjet, "CLanguage", 1)

namespace {

// Holds plain pointers to string literals, which lets the table be constexpr and keeps its texts
// valid for the whole run.
struct LangInfo {
  std::uint32_t id;
  const char* name;
  const char* abbreviation;
  const char* iso639;
  const char* iso3166;
};

// Windows language ids with their names (in the language itself for the
// main ones), Windows abbreviations and ISO names, by ascending id.
constexpr LangInfo kLanguages[] = {
    {0x0401, "Arabic (Saudi Arabia)", "ARA", "ar", "SA"},
    {0x0402, "Bulgarian", "BGR", "bg", "BG"},
    {0x0403, "Català", "CAT", "ca", "ES"},
    {0x0404, "Chinese (Taiwan)", "CHT", "zh", "TW"},
    {0x0405, "Čeština", "CSY", "cs", "CZ"},
    {0x0406, "Dansk", "DAN", "da", "DK"},
    {0x0407, "Deutsch", "DEU", "de", "DE"},
    {0x0408, "Ελληνικά", "ELL", "el", "GR"},
    {0x0409, "English (United States)", "ENU", "en", "US"},
    {0x040B, "Suomi", "FIN", "fi", "FI"},
    {0x040C, "Français", "FRA", "fr", "FR"},
    {0x040D, "Hebrew", "HEB", "he", "IL"},
    {0x040E, "Magyar", "HUN", "hu", "HU"},
    {0x040F, "Íslenska", "ISL", "is", "IS"},
    {0x0410, "Italiano", "ITA", "it", "IT"},
    {0x0411, "Japanese", "JPN", "ja", "JP"},
    {0x0412, "Korean", "KOR", "ko", "KR"},
    {0x0413, "Nederlands", "NLD", "nl", "NL"},
    {0x0414, "Norsk (bokmål)", "NOR", "nb", "NO"},
    {0x0415, "Polski", "PLK", "pl", "PL"},
    {0x0416, "Português (Brasil)", "PTB", "pt", "BR"},
    {0x0418, "Română", "ROM", "ro", "RO"},
    {0x0419, "Русский", "RUS", "ru", "RU"},
    {0x041A, "Hrvatski", "HRV", "hr", "HR"},
    {0x041B, "Slovenčina", "SKY", "sk", "SK"},
    {0x041D, "Svenska", "SVE", "sv", "SE"},
    {0x041E, "Thai", "THA", "th", "TH"},
    {0x041F, "Türkçe", "TRK", "tr", "TR"},
    {0x0421, "Bahasa Indonesia", "IND", "id", "ID"},
    {0x0422, "Українська", "UKR", "uk", "UA"},
    {0x0424, "Slovenščina", "SLV", "sl", "SI"},
    {0x0425, "Eesti", "ETI", "et", "EE"},
    {0x0426, "Latviešu", "LVI", "lv", "LV"},
    {0x0427, "Lietuvių", "LTH", "lt", "LT"},
    {0x042A, "Vietnamese", "VIT", "vi", "VN"},
    {0x0436, "Afrikaans", "AFK", "af", "ZA"},
    {0x0439, "Hindi", "HIN", "hi", "IN"},
    {0x043E, "Bahasa Melayu", "MSL", "ms", "MY"},
    {0x0804, "Chinese (PRC)", "CHS", "zh", "CN"},
    {0x0807, "Deutsch (Schweiz)", "DES", "de", "CH"},
    {0x0809, "English (United Kingdom)", "ENG", "en", "GB"},
    {0x080A, "Español (México)", "ESM", "es", "MX"},
    {0x080C, "Français (Belgique)", "FRB", "fr", "BE"},
    {0x0810, "Italiano (Svizzera)", "ITS", "it", "CH"},
    {0x0813, "Nederlands (België)", "NLB", "nl", "BE"},
    {0x0816, "Português", "PTG", "pt", "PT"},
    {0x0C07, "Deutsch (Österreich)", "DEA", "de", "AT"},
    {0x0C09, "English (Australia)", "ENA", "en", "AU"},
    {0x0C0A, "Español", "ESN", "es", "ES"},
    {0x0C0C, "Français (Canada)", "FRC", "fr", "CA"},
    {0x1009, "English (Canada)", "ENC", "en", "CA"},
    {0x100C, "Français (Suisse)", "FRS", "fr", "CH"},
    {0x140C, "Français (Luxembourg)", "FRL", "fr", "LU"},
    {0x1809, "English (Ireland)", "ENI", "en", "IE"},
};

// Matches the full id, not just its language part: 0x080C finds Belgian French and does not fall
// back to 0x040C. Callers must be ready for null.
const LangInfo* Find(std::uint32_t id) {
  for (const auto& l : kLanguages)
    if (l.id == id) return &l;
  return nullptr;
}

}  // namespace

// The id 1036 is 0x040C and gives "Français" and "FRA"; 5000 is not in the table and gives
// "Language 5000" and "L5000". The ISO members stay empty here in both cases.
CLanguage::CLanguage(std::uint32_t id, bool isDefault) {
  m_id = id;
  m_isDefault = isDefault;
  if (const LangInfo* l = Find(id)) {
    m_name = l->name;
    m_abbreviation = l->abbreviation;
  } else {
    m_name = "Language " + std::to_string(id);
    m_abbreviation = "L" + std::to_string(id);
  }
}

// Earlier contents of the list are dropped. The constructor fills in name and abbreviation, so
// only the ISO names are added here; no entry is marked as default.
void CLanguage::GetWindowsLanguages(ObArray<CLanguage>& out) {
  out.clear();
  for (const auto& l : kLanguages) {
    auto lang = std::make_unique<CLanguage>(l.id);
    lang->m_iso639 = l.iso639;
    lang->m_iso3166 = l.iso3166;
    out.push_back(std::move(lang));
  }
}

std::string CLanguage::GetISO639Name(std::uint32_t id) {
  const LangInfo* l = Find(id);
  // The empty literal stands in for a missing row, because a std::string must not be built from a
  // null pointer.
  return l ? l->iso639 : "";
}

std::string CLanguage::GetISO3166Name(std::uint32_t id) {
  const LangInfo* l = Find(id);
  return l ? l->iso3166 : "";
}

// Elements are compared through their pointers, so none may be null. Byte order puts accented
// capitals after the ASCII letters: "Čeština" comes after "Vietnamese". Languages with equal names
// keep their order.
void CLanguage::QuickSort(ObArray<CLanguage>& languages) {
  std::stable_sort(languages.begin(), languages.end(),
                   [](const auto& a, const auto& b) { return a->m_name < b->m_name; });
}

// The ISO names are not visited; they can be found again from the id with GetISO639Name and
// GetISO3166Name.
void CLanguage::VisitFields(CFieldVisitor& v) {
  v.Field("Id", m_id);
  v.Field("Default", m_isDefault);
  v.Field("Name", m_name);
  v.Field("Abbreviation", m_abbreviation);
}

void CLanguage::Serialize(CArchiveVersion& ar) { nuv::detail::SerializeFields(ar, *this); }
