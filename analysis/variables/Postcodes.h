// The postcode classification of computed variables: postcode answers keyed
// in their eight-character form, the label file of a level (short and long
// label per line) and the postcode file (key, then the class of each level
// by its short label), both read line by line with a bound on a line's
// length and on the number of labels, so a hostile file ends with an error
// or lines skipped, never with memory taken by the line.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

// Lines past this length are skipped whole.
inline constexpr std::size_t kPostcodeLineLimit = 4096;
// Positions are 16-bit, the one past the last label included.
inline constexpr std::size_t kPostcodeLabelLimit = 32766;
inline constexpr unsigned kStrCannotOpenCaptions = 63465;

// "SW19 2AB", "M  1 1AE", "W 1A 0AX" (the district right-aligned in two
// characters); empty when the answer is no postcode.
std::string NormalisePostcode(std::string_view answer);

struct SPostcodeLabels {
  std::vector<std::string> shorts, longs;
};
// The lines of exactly two tab-separated fields; false with the reason on
// more labels than a position holds.
bool ReadPostcodeLabels(std::istream& in, SPostcodeLabels& out, SMessage& error);
bool ReadPostcodeLabelFile(const std::string& path, SPostcodeLabels& out, SMessage& error);
// The 1-based position of `label` among the short labels, letter case aside; 0 when absent.
int FindPostcodeLabel(const SPostcodeLabels& labels, std::string_view label);

// One position per answer: the class at `level` (1 to 3) of its postcode,
// 0-based, or the number of labels for none (not a postcode, not in the
// file, a class without label). A later line of the same key wins.
std::vector<std::int16_t> ClassifyPostcodes(std::istream& postcodes, int level, const SPostcodeLabels& labels,
                                            const std::vector<std::string>& answers);
bool ClassifyPostcodeFile(const std::string& path, int level, const SPostcodeLabels& labels,
                          const std::vector<std::string>& answers, std::vector<std::int16_t>& out,
                          SMessage& error);

// The responses text of the variable: each label then "|"; and the stored
// level number (level + 1, or its complement with long labels) both ways.
std::string PostcodeResponsesText(const SPostcodeLabels& labels, bool longText);
int PostcodeLevelNumber(int level, bool longText);
bool ReadPostcodeLevelNumber(const std::string& text, int& level, bool& longText);

}  // namespace zizuzoz
