// A closed variable by sub-populations: each category is a sub-population
// standing alone, a union of sub-populations, or "Other" (no member: the
// interviews in no other category); the texts that store them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zizuzoz {

struct SSubPopulationItem {
  std::string caption;
  std::int32_t code = 0;               // a lone sub-population; 0 for a category
  std::vector<std::int32_t> members;   // a category's sub-populations
  bool IsOther() const { return code == 0 && members.empty(); }
};

// Captions "A|B|" and codes "7|0@12@15@|0@|".
void SubPopulationTexts(const std::vector<SSubPopulationItem>& items, std::string& captions, std::string& codes);
// The items of stored texts; codes that `known` does not know are dropped
// (a lone one leaves an empty category). Texts of different counts give
// every caption as an empty category.
std::vector<SSubPopulationItem> ReadSubPopulationTexts(const std::string& captions, const std::string& codes,
                                                       const std::function<bool(std::int32_t)>& known);

// The members (1.0 inside) of a sub-population for every interview; false when it cannot be applied.
using SubPopulationMembers = std::function<bool(std::int32_t code, std::vector<double>& members)>;
// Per interview its categories (-2 unused), `width` slots each; an interview
// in no category goes to "Other" when there is one. False when a
// sub-population cannot be applied.
bool SubPopulationData(const std::vector<SSubPopulationItem>& items, std::int32_t interviews,
                       const SubPopulationMembers& membersOf, std::vector<std::int16_t>& block, int& width);

}  // namespace zizuzoz
