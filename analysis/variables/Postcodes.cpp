/*
 * Sorts postcode answers into numbered classes using two tab-separated inputs: a list of short and
 * long labels, and a table of postcodes with a label per level. Both inputs go through the same
 * line reader and field splitter. Answers are first brought to one fixed-width form, which is then
 * looked up as it stands in the table's first column, so the table has to use that form too. The
 * label list is read first, because a class is a position in it.
 */
#include "analysis/variables/Postcodes.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <map>

#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

bool Letter(char c) { return c >= 'A' && c <= 'Z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The next line, false at the end; a line longer than the limit is read to
// its end and reported through `tooLong` with nothing kept of it.
bool NextLine(std::istream& in, std::string& line, bool& tooLong) {
  // Reads the buffer directly, so the stream's own state flags do not change here; the return
  // value is the only end signal. A last line without a newline still counts.
  line.clear();
  tooLong = false;
  bool any = false;
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) return false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) return any;
    any = true;
    if (c == '\n') break;
    if (tooLong) continue;
    if (line.size() >= kPostcodeLineLimit) {
      tooLong = true;
      line.clear();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  // Files are opened in binary, so the carriage return of a CRLF ending arrives here and would
  // otherwise stick to the last field.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The views point into the caller's line and die when it is next read. Empty fields are kept:
// "a\t\tb" gives three, an empty line gives one.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) break;
    at = tab + 1;
  }
  return fields;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Returns eight characters, or an empty string for an answer without postcode shape. Area and
// district are each padded to two: "m1 1aa" becomes "M  1 1AA", "W1A 1AA" becomes "W 1A 1AA" and
// "EC1A 1BB" keeps its form.
std::string NormalisePostcode(std::string_view answer) {
  std::string s;
  for (char c : answer) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (Letter(u) || Digit(u)) s.push_back(u);
    if (s.size() > 16) return {};  // longer than any postcode
  }
  // Five characters leave at least two before the three of the inward part, so the indexing below
  // stays in range.
  if (s.size() < 5) return {};
  const std::string inward = s.substr(s.size() - 3);
  if (!Digit(inward[0]) || !Letter(inward[1]) || !Letter(inward[2])) return {};
  const std::string outward = s.substr(0, s.size() - 3);
  if (!Letter(outward[0])) return {};
  std::string area(1, outward[0]);
  std::size_t at = 1;
  if (at < outward.size() && Letter(outward[at])) {
    area.push_back(outward[at]);
    ++at;
  } else {
    area.push_back(' ');
  }
  const std::string district = outward.substr(at);
  // One or two digits, or a digit and a letter (central London: W1A, EC1A).
  const bool digits = (district.size() == 1 && Digit(district[0])) ||
                      (district.size() == 2 && Digit(district[0]) && Digit(district[1]));
  const bool lettered = district.size() == 2 && Digit(district[0]) && Letter(district[1]);
  if (!digits && !lettered) return {};
  return area + (district.size() == 1 ? " " : "") + district + " " + inward;
}

bool ReadPostcodeLabels(std::istream& in, SPostcodeLabels& out, SMessage& error) {
  out = {};
  std::string line;
  bool tooLong = false;
  while (NextLine(in, line, tooLong)) {
    if (tooLong) continue;
    const std::vector<std::string_view> fields = Fields(line);
    // Blank lines and lines with any other number of tabs are skipped, which keeps the two lists
    // parallel.
    if (fields.size() != 2) continue;
    // Exactly the limit is accepted; one more valid line fails the whole read and empties the
    // result.
    if (out.shorts.size() >= kPostcodeLabelLimit) {
      error = {64308, {std::to_string(kPostcodeLabelLimit)}};
      out = {};
      return false;
    }
    out.shorts.emplace_back(fields[0]);
    out.longs.emplace_back(fields[1]);
  }
  return true;
}

bool ReadPostcodeLabelFile(const std::string& path, SPostcodeLabels& out, SMessage& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out = {};
    error = {kStrCannotOpenCaptions};
    return false;
  }
  return ReadPostcodeLabels(in, out, error);
}

// Gives a position from 1, with 0 for no match; among duplicate labels the first wins.
int FindPostcodeLabel(const SPostcodeLabels& labels, std::string_view label) {
  for (std::size_t i = 0; i < labels.shorts.size(); ++i)
    if (EqualNoCase(labels.shorts[i], label)) return static_cast<int>(i) + 1;
  return 0;
}

std::vector<std::int16_t> ClassifyPostcodes(std::istream& postcodes, int level, const SPostcodeLabels& labels,
                                            const std::vector<std::string>& answers) {
  std::vector<std::string> keys;
  std::map<std::string, int, std::less<>> classes;
  keys.reserve(answers.size());
  for (const std::string& a : answers) {
    keys.push_back(NormalisePostcode(a));
    // Only postcodes that were answered are held, so memory follows the answers and not the table.
    // Class 0 means not found yet.
    if (!keys.back().empty()) classes.emplace(keys.back(), 0);
  }
  std::string line;
  bool tooLong = false;
  while (NextLine(postcodes, line, tooLong)) {
    if (tooLong || level < 1) continue;
    const std::vector<std::string_view> fields = Fields(line);
    if (static_cast<int>(fields.size()) < level + 1) continue;
    const auto at = classes.find(fields[0]);
    // If a postcode is repeated in the table, its last usable line decides, even when that label
    // is unknown and resets the class to 0.
    if (at != classes.end()) at->second = FindPostcodeLabel(labels, fields[static_cast<std::size_t>(level)]);
  }
  // Results count from 0, and the number after the last label stands for no class: with three
  // labels, the second gives 1 and an unmatched answer gives 3.
  const auto none = static_cast<std::int16_t>(std::min(labels.shorts.size(), kPostcodeLabelLimit));
  std::vector<std::int16_t> out(answers.size(), none);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].empty()) continue;
    const int c = classes[keys[i]];
    if (c > 0) out[i] = static_cast<std::int16_t>(c - 1);
  }
  return out;
}

bool ClassifyPostcodeFile(const std::string& path, int level, const SPostcodeLabels& labels,
                          const std::vector<std::string>& answers, std::vector<std::int16_t>& out,
                          SMessage& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = {kStrCannotOpenCaptions};
    return false;
  }
  out = ClassifyPostcodes(in, level, labels, answers);
  return true;
}

std::string PostcodeResponsesText(const SPostcodeLabels& labels, bool longText) {
  std::string text;
  const auto& list = longText ? labels.longs : labels.shorts;
  for (const std::string& l : list) text += l + "|";
  return text;
}

// Packs level and text choice into one nonzero number: level 0 is 1 for short and -1 for long
// text, level 2 is 3 and -3.
int PostcodeLevelNumber(int level, bool longText) { return longText ? ~level : level + 1; }

bool ReadPostcodeLevelNumber(const std::string& text, int& level, bool& longText) {
  int n = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be a number from -3 to 3 other than 0; otherwise both outputs stay
  // untouched.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n == 0 || n < -3 || n > 3) return false;
  longText = n < 0;
  level = longText ? ~n : n - 1;
  return true;
}

}  // namespace zizuzoz
