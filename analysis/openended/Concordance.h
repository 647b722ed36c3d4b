// The keyword-in-context lines of one entry or repeated segment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/openended/Corpus.h"

namespace zizuzoz {

struct COuvConcordanceLine {
  std::int32_t interview = 0;        // 1-based
  std::string left, right;           // each word followed by one blank
  std::vector<std::string> before;   // the left words, nearest first
};

struct COuvConcordance {
  std::string key;
  std::vector<COuvConcordanceLine> lines;
};

// byId: `value` is an entry identifier (unknown: the first entry), else a
// segment index. A corpus without entries, or a segment index out of range,
// gives an empty concordance.
COuvConcordance ExtractConcordance(const COuvCorpus& corpus, bool byId, std::int32_t value);
// Column 0: interview; 1: left context from the nearest word; 3: right
// context; others leave the order.
void SortConcordance(COuvConcordance& c, int column);

}  // namespace zizuzoz
