// Windows-1252 ("ANSI") bytes to and from our UTF-8 texts, and the capitals
// of the older programs' UCase (accented letters included).
#pragma once

#include <string>
#include <string_view>

namespace zuzevi {

// UTF-8 to Windows-1252; a character outside the code page becomes
// `remplacement`.
std::string VersAnsi(std::string_view utf8, char remplacement = '?');
// Windows-1252 to UTF-8 (the five unassigned bytes become U+FFFD).
std::string DepuisAnsi(std::string_view ansi);
// Upper case of the letters that have one in Windows-1252.
std::string Majuscules(std::string_view utf8);

}  // namespace zuzevi
