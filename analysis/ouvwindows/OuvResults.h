// The computations of the result windows over a corpus: the bounded ranking
// of the specific forms and segments, the segment count table and its test
// values, and the word-by-response table of the correspondence analysis.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/openended/Corpus.h"

namespace zizuzoz {

// The at most `keep` rows of column `response` of `values` (rows x
// responses) whose value is above 0 and whose total (column `responses` of
// `counts`, (rows + 1) x (responses + 1)) is above `minimum`, best first; a
// tie keeps the row met first.
std::vector<std::int32_t> RankSpecific(const std::vector<double>& values, const std::vector<std::int32_t>& counts,
                                       int rows, int responses, int response, int keep, int minimum);

// (S + 1) x (R + 1): each segment's occurrences by the first response of
// their interview (-5 none), every position tried; row S counts words.
std::vector<std::int32_t> CountSegmentsByCategory(const COuvCorpus& corpus, const std::vector<int>& firstResponse,
                                                  int responses);
// S x R test values against the words of each response.
std::vector<double> GetSegmentTestValues(const std::vector<std::int32_t>& counts, int segments, int responses);

// n x m: the occurrences of each chosen entry (a lemma counts its members)
// by the first response of their interview.
std::vector<double> BuildCorrespondenceTable(const COuvCorpus& corpus, const std::vector<std::int32_t>& entries,
                                             const std::vector<int>& firstResponse, int responses);

}  // namespace zizuzoz
