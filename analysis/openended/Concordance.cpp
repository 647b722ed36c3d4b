/*
 * Walks the corpus's word sequence once, where -1 ends each answer, and makes a line of context
 * for each match of an entry or segment. Lines come out in corpus order. Sorting is a separate,
 * stable step, so lines that compare equal keep the order an earlier sort gave them.
 */
#include "analysis/openended/Concordance.h"

#include <algorithm>

namespace zizuzoz {

namespace {

constexpr int kContextWords = 10;

void AddLine(const COuvCorpus& c, const std::vector<std::int32_t>& seq, std::size_t first,
             std::size_t last, std::int32_t interview, COuvConcordance& out) {
  COuvConcordanceLine line;
  line.interview = interview;
  // The index stays one above the word read, so the unsigned counter never passes below zero. A -1
  // stops the walk, which keeps the context inside one answer.
  for (std::size_t i = first; i > 0 && line.before.size() < kContextWords;) {
    --i;
    if (seq[i] == -1) break;
    line.before.push_back(c.GetForm(seq[i])->text);
  }
  for (auto it = line.before.rbegin(); it != line.before.rend(); ++it) line.left += *it + " ";
  int n = 0;
  for (std::size_t i = last + 1; i < seq.size() && seq[i] != -1 && n < kContextWords; ++i, ++n)
    line.right += c.GetForm(seq[i])->text + " ";
  out.lines.push_back(std::move(line));
}

}  // namespace

COuvConcordance ExtractConcordance(const COuvCorpus& corpus, bool byId, std::int32_t value) {
  COuvConcordance out;
  const auto& seq = corpus.GetSequence();
  std::vector<std::int32_t> words;
  std::vector<char> wanted;
  if (byId) {
    if (corpus.GetFormCount() == 0) return out;
    int index = 0;
    if (!corpus.FindFormById(value, index)) index = 0;
    const COuvForme* e = corpus.GetForm(index);
    out.key = e->text;
    wanted.assign(corpus.GetPlainCount(), 0);
    // The sequence holds plain forms only, so a lemma is found through its members.
    if (const auto* l = dynamic_cast<const COuvFormeLemmatisee*>(e)) {
      for (std::int32_t m : l->members) wanted[m] = 1;
    } else {
      wanted[index] = 1;
    }
  } else {
    if (value < 0 || value >= corpus.GetSegmentCount()) return out;
    const COuvSegment* s = corpus.GetSegment(value);
    out.key = s->text;
    words = s->words;
  }
  std::int32_t interview = 1;
  for (std::size_t i = 0; i < seq.size(); ++i) {
    std::int32_t v = seq[i];
    if (v == -1) {
      ++interview;
    } else if (!byId) {
      // The length test precedes std::equal, which would otherwise read past the end: three words
      // cannot start at the last but one position.
      if (v == words[0] && i + words.size() <= seq.size() &&
          std::equal(words.begin() + 1, words.end(), seq.begin() + static_cast<std::ptrdiff_t>(i) + 1))
        AddLine(corpus, seq, i, i + words.size() - 1, interview, out);
    } else if (wanted[v]) {
      AddLine(corpus, seq, i, i, interview, out);
    }
  }
  return out;
}

void SortConcordance(COuvConcordance& c, int column) {
  auto& l = c.lines;
  if (column == 0) {
    std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return a.interview < b.interview; });
  } else if (column == 1) {
    std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) {
      for (std::size_t n = 0; n < kContextWords; ++n) {
        bool ha = n < a.before.size(), hb = n < b.before.size();
        // When one left context runs out first, the shorter sorts first.
        if (!ha || !hb) {
          if (ha != hb) return !ha;
          return false;
        }
        int r = CompareForms(a.before[n], b.before[n]);
        if (r) return r < 0;
      }
      return false;
    });
  } else if (column == 3) {
    std::stable_sort(l.begin(), l.end(),
                     [](const auto& a, const auto& b) { return CompareForms(a.right, b.right) < 0; });
  }
}

}  // namespace zizuzoz
