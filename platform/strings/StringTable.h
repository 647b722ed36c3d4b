// String tables by number, one per program, in French and, where the texts
// exist, English. A table is a text of lines "<id><TAB><text>", where the
// text may hold \n (line feed), \t and \\; lines starting with # are comments.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::strings {

inline constexpr int kLangFrench = 1036;   // 0x040C
inline constexpr int kLangEnglish = 1033;  // 0x0409

// Adds a table's entries for a language; later entries replace earlier ones.
// Returns the number of entries read; bad lines are reported in `error`.
int RegisterTable(int language, std::string_view table, std::string* error = nullptr);
// A table's entries by id, kept apart from the registered tables.
std::unordered_map<unsigned, std::string> ParseTable(std::string_view table);
// The language LoadString uses; French when the language has no table.
void SetLanguage(int language);
int GetLanguage();
// Removes every table (tests).
void ClearTables();

// The text of `id` in the current language, French where the English is
// missing; empty when no table has it.
std::string LoadString(unsigned id);
bool LoadString(unsigned id, std::string& text);

// A command's prompt is "status text\ntooltip".
std::string StatusPrompt(unsigned id);
std::string Tooltip(unsigned id);

}  // namespace platform::strings
