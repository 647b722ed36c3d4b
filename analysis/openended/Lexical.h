// Characteristic answers: for each response of a closed question, the open
// answers closest to the response's word profile ("long answers", a
// chi-square distance) or whose words are the most specific of it ("short
// answers", the mean rank of their test values).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/openended/Corpus.h"

namespace zizuzoz {

struct COuvCharacteristic {
  double value = 0;
  std::int32_t interview = -1;
};

// `codes` holds, per interview, the 0-based response positions it gave (the
// first one counts in the count table). Returns one list per response of at
// most `keep` answers, smallest value first, ties in interview order.
// criterion 0: chi-square distance; 1: mean rank.
std::vector<std::vector<COuvCharacteristic>> CharacteristicAnswers(
    const COuvCorpus& corpus, bool lemmatised, int criterion,
    const std::vector<std::vector<int>>& codes, int responses, int keep);

}  // namespace zizuzoz
