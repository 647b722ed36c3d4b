/*
 * Builds the answer listings and the word presence table from the answers and a corpus, without
 * changing the corpus. The listings walk the answers by index, so an interview's number is its
 * index plus one, and empty answers are skipped while still counting in the base. The presence
 * table follows the lemmatised token sequence, where -1 moves on to the next row.
 */
#include "analysis/openended/Listings.h"

#include <unordered_map>

#include "analysis/mvresults/MvStrings.h"

namespace zizuzoz {

namespace {

constexpr int kMinGroups = 2;
constexpr int kMaxGroups = 30;

}  // namespace

COuvListing BuildAllAnswersTable(const std::vector<std::string>& answers) {
  COuvListing t;
  t.base = static_cast<double>(answers.size());
  for (std::size_t k = 0; k < answers.size(); ++k)
    if (!answers[k].empty()) t.rows.push_back({{answers[k]}, static_cast<double>(k + 1)});
  return t;
}

COuvListing BuildAnswersByQuestionTable(const std::vector<std::string>& answers,
                                        const std::vector<int>& firstResponse,
                                        const std::vector<std::string>& responseCaptions) {
  COuvListing t;
  t.base = static_cast<double>(answers.size());
  const int R = static_cast<int>(responseCaptions.size());
  // The outer loop runs over the responses, so rows come grouped by response and in interview
  // order within each.
  for (int j = 0; j < R; ++j)
    for (std::size_t k = 0; k < answers.size(); ++k)
      if (!answers[k].empty() && k < firstResponse.size() && firstResponse[k] == j)
        t.rows.push_back({{responseCaptions[j], answers[k]}, static_cast<double>(k + 1)});
  return t;
}

std::vector<std::uint8_t> BuildPresenceTable(const COuvCorpus& corpus,
                                             const std::vector<int>& active,
                                             const std::vector<int>& illustrative) {
  const std::size_t n = corpus.GetAnswerCount(), p = active.size(), w = p + illustrative.size();
  std::vector<std::uint8_t> table(n * w, 0);
  std::unordered_map<int, std::size_t> column;
  // emplace keeps the first column of a repeated word: one listed as both active and illustrative
  // marks its active column alone.
  for (std::size_t i = 0; i < p; ++i) column.emplace(active[i], i);
  for (std::size_t i = 0; i < illustrative.size(); ++i) column.emplace(illustrative[i], p + i);
  std::size_t row = 0;
  for (std::int32_t v : corpus.GetLemmatisedSequence()) {
    if (v == -1) {
      ++row;
      continue;
    }
    auto it = column.find(v);
    if (it != column.end() && row < n) table[row * w + it->second] = 1;
  }
  return table;
}

bool CheckGroupCount(int groups, std::string& message) {
  if (groups >= kMinGroups) return true;
  message = RangeMessage(kMinGroups, kMaxGroups);
  return false;
}

}  // namespace zizuzoz
