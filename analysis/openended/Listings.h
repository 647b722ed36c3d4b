// Answer listings, the presence table of the typology of answers and its
// group count check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/openended/Corpus.h"

namespace zizuzoz {

struct COuvListing {
  std::string columnHeader = "Interview number";
  double base = 0;
  struct Row {
    std::vector<std::string> headers;
    double value = 0;
  };
  std::vector<Row> rows;
};

// Every non-empty answer with its 1-based interview number.
COuvListing BuildAllAnswersTable(const std::vector<std::string>& answers);
// The answers under the first response of another question (`firstResponse`:
// 0-based positions, negative for none); only the interviews listed count.
COuvListing BuildAnswersByQuestionTable(const std::vector<std::string>& answers,
                                        const std::vector<int>& firstResponse,
                                        const std::vector<std::string>& responseCaptions);

// n x (p + q) cells of 0/1, row-major: which chosen words each answer holds
// (lemmas stand for their members).
std::vector<std::uint8_t> BuildPresenceTable(const COuvCorpus& corpus,
                                             const std::vector<int>& active,
                                             const std::vector<int>& illustrative);
// False with the range message for fewer than two groups.
bool CheckGroupCount(int groups, std::string& message);

}  // namespace zizuzoz
