#include "mailer/sending/Texts.h"

#include "platform/strings/StringTable.h"

#include <cstdlib>
#include <mutex>

extern const char* const kStrings_postrel_fr;
extern const char* const kStrings_postrel_en;

namespace postrel {

namespace strings = platform::strings;

int LanguageForLocale(std::string_view locale) {
  // "C" and "POSIX" carry no language; like any other they read French.
  if (locale.size() >= 2 && (locale[0] == 'e' || locale[0] == 'E') &&
      (locale[1] == 'n' || locale[1] == 'N') && (locale.size() == 2 || locale[2] == '_' ||
                                                 locale[2] == '.' || locale[2] == '@' || locale[2] == '-'))
    return strings::kLangEnglish;
  return strings::kLangFrench;
}

int LanguageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return LanguageForLocale(v);
  }
  return strings::kLangFrench;
}

namespace {

// The tables once, whoever asks first: a text is never empty for want of
// InitTexts (a library call before the program's start, a test).
void RegisterTexts() {
  static std::once_flag once;
  std::call_once(once, [] {
    strings::RegisterTable(strings::kLangFrench, kStrings_postrel_fr);
    strings::RegisterTable(strings::kLangEnglish, kStrings_postrel_en);
  });
}

}  // namespace

void InitTexts() {
  RegisterTexts();
  strings::SetLanguage(LanguageFromEnvironment());
}

std::string LoadResString(unsigned id) {
  RegisterTexts();
  return strings::LoadString(id);
}

std::string LoadResString(unsigned id, std::initializer_list<std::string_view> values) {
  std::string text = LoadResString(id);
  std::size_t at = 0;
  for (std::string_view v : values) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, v);
    at += v.size();
  }
  return text;
}

std::string StripAccessKeys(std::string_view text) {
  std::string r;
  r.reserve(text.size());
  for (char c : text)
    if (c != '&') r += c;
  return r;
}

}  // namespace postrel
