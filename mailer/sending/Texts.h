// The mailer's texts by number (101 to 457) and the language they are read in.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace postrel {

inline constexpr unsigned kFirstText = 101;
inline constexpr unsigned kLastText = 457;

// Registers the French and English tables (once) and picks the block of the
// user's language: English for an English locale, French for any other.
void InitTexts();
// The block for a locale name such as "en_GB.UTF-8" or "fr_FR" (LC_ALL,
// LC_MESSAGES, LANG in that order when `locale` is empty).
int LanguageForLocale(std::string_view locale);
int LanguageFromEnvironment();

// The text of `id` in the chosen block.
std::string LoadResString(unsigned id);
// The same with each "%s" replaced by the next of `values`, in order.
std::string LoadResString(unsigned id, std::initializer_list<std::string_view> values);
// Every "&" removed, for tooltips and plain captions.
std::string StripAccessKeys(std::string_view text);

}  // namespace postrel
