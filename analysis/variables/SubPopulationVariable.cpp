/*
 * Converts a list of sub-population categories to a pair of stored texts and back, and works out
 * which categories each interview falls in. The two texts run in parallel, entry i of the codes
 * belonging to caption i, so they must be written and read together. Membership comes from a
 * callback, and an item's position in the list is the category number written to the data.
 */
#include "analysis/variables/SubPopulationVariable.h"

#include <algorithm>

#include "analysis/study/Profil.h"

namespace zizuzoz {

void SubPopulationTexts(const std::vector<SSubPopulationItem>& items, std::string& captions, std::string& codes) {
  captions.clear();
  codes.clear();
  for (const SSubPopulationItem& item : items) {
    captions += item.caption + "|";
    if (item.code != 0) {
      codes += std::to_string(item.code);
    } else {
      // The leading 0 is what marks a union when the text is read back, so 0 cannot be a
      // sub-population's own code.
      codes += "0@";
      for (std::int32_t m : item.members) codes += std::to_string(m) + "@";
    }
    codes += "|";
  }
}

std::vector<SSubPopulationItem> ReadSubPopulationTexts(const std::string& captions, const std::string& codes,
                                                       const std::function<bool(std::int32_t)>& known) {
  std::vector<std::string> names = SplitText(captions, '|'), entries = SplitText(codes, '|');
  // The texts end with their separator.
  if (!names.empty() && names.back().empty()) names.pop_back();
  if (!entries.empty() && entries.back().empty()) entries.pop_back();
  std::vector<SSubPopulationItem> items;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SSubPopulationItem item;
    item.caption = names[i];
    if (names.size() == entries.size()) {
      std::vector<std::int32_t> numbers;
      for (const std::string& part : SplitText(entries[i], '@')) {
        long n = 0;
        if (ReadWholeNumber(part, n)) numbers.push_back(static_cast<std::int32_t>(n));
      }
      if (!numbers.empty() && numbers[0] == 0) {
        for (std::size_t k = 1; k < numbers.size(); ++k)
          if (known(numbers[k])) item.members.push_back(numbers[k]);
      } else if (!numbers.empty() && known(numbers[0])) {
        item.code = numbers[0];
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

bool SubPopulationData(const std::vector<SSubPopulationItem>& items, std::int32_t interviews,
                       const SubPopulationMembers& membersOf, std::vector<std::int16_t>& block, int& width) {
  const auto rows = static_cast<std::size_t>(std::max(0, interviews));
  std::vector<std::vector<std::int16_t>> categories(rows);
  int other = -1;
  std::vector<double> members;
  for (std::size_t d = 0; d < items.size(); ++d) {
    const SSubPopulationItem& item = items[d];
    if (item.IsOther()) {
      // "Other" depends on all the remaining items, so only its position is noted here; if several
      // items have no member, the last one takes the interviews.
      other = static_cast<int>(d);
      continue;
    }
    std::vector<bool> inside(rows, false);
    const std::vector<std::int32_t> codes = item.code != 0 ? std::vector<std::int32_t>{item.code} : item.members;
    for (std::int32_t code : codes) {
      // Refilled with ones for each code, so that what the callback left for the previous code
      // does not narrow the union.
      members.assign(rows, 1.0);
      if (!membersOf(code, members)) return false;
      for (std::size_t r = 0; r < rows && r < members.size(); ++r) inside[r] = inside[r] || members[r] == 1.0;
    }
    for (std::size_t r = 0; r < rows; ++r)
      if (inside[r]) categories[r].push_back(static_cast<std::int16_t>(d));
  }
  if (other >= 0)
    for (auto& list : categories)
      if (list.empty()) list.push_back(static_cast<std::int16_t>(other));
  width = 1;
  for (const auto& list : categories) width = std::max(width, static_cast<int>(list.size()));
  // Written only once every callback has succeeded, so a false return leaves `block` untouched.
  // Lists {0}, {0, 1} and {} give width 2 and the block 0, -2, 0, 1, -2, -2.
  block.assign(rows * static_cast<std::size_t>(width), -2);
  for (std::size_t r = 0; r < rows; ++r)
    std::copy(categories[r].begin(), categories[r].end(), block.begin() + static_cast<std::ptrdiff_t>(r * width));
  return true;
}

}  // namespace zizuzoz
