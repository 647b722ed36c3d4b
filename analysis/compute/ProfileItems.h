// The questions of a profile with the lines of their chosen responses, as
// the profile builders lay them out.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/compute/MoteurTraitement.h"
#include "analysis/study/Profil.h"

namespace zizuzoz::detail {

// One question of a profile with the lines of its chosen responses.
struct SItem {
  CQuestionAna* question = nullptr;
  Lines lines;
  std::vector<std::int16_t> map;
  std::int32_t totalLine = -1, dontKnowLine = -1;
  std::int32_t first = 0;  // its first response among all of its profile's
};

inline std::vector<SItem> ProfileItems(const CProfil& profile) {
  std::vector<SItem> items;
  std::int32_t first = 0;
  for (int i = 0; i < profile.GetCount(); ++i) {
    Responses responses;
    CQuestionAna* question = profile.GetItem(i, responses);
    if (!question) continue;
    SItem item;
    item.question = question;
    MakeLines(item.lines, responses);
    MapResponsesToLines(*question, item.lines, item.map, item.totalLine, item.dontKnowLine);
    item.first = first;
    first += static_cast<std::int32_t>(item.lines.size());
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace zizuzoz::detail
