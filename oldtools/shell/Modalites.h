// The responses of a question as two plain arrays (labels, codes), those of
// its source questions first, and the text splitter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuzevi {

// Fills the arrays (size n + 1) from question `index`; with `compacter`
// drops the responses with an empty label and code 0 from the question for
// good. False for an index outside the table, or a code block that cannot
// be locked (text 41 is shown; the arrays are untouched).
bool LireModalitesQuestion(std::int16_t index, std::vector<std::string>& libelles,
                           std::vector<std::int32_t>& codes, bool compacter);
// Appends the question's responses, after its source questions' (a chain
// of links that comes back on itself stops there: each question's
// responses come once), from position `nombre` on, and adds their number.
// False (with the reason) for an index outside the table or more than
// 32,767 responses; the arrays then hold what was appended before.
bool DonnerModalites(std::int16_t index, std::vector<std::string>& libelles, std::vector<std::int32_t>& codes,
                     std::int16_t& nombre, std::string* erreur = nullptr);
// Splits the text at the separator, empty pieces dropped; an empty text
// gives 0 parts and one empty entry, a text of separators only 0 parts and
// `parties` as it was, an empty separator the whole text. False past 32,767
// parts.
bool DecouperChaine(const std::string& texte, const std::string& separateur, std::int16_t& nombre,
                    std::vector<std::string>& parties);

}  // namespace zuzevi
