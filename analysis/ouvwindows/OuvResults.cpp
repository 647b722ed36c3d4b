/*
 * Computes the figures behind the result windows from a corpus and the first response of each
 * interview. CountSegmentsByCategory walks the word sequence to fill a count table with an extra
 * total row and column, GetSegmentTestValues turns it into test values, and RankSpecific picks the
 * best rows of one response from both. BuildCorrespondenceTable makes a separate table without
 * totals for chosen entries. Tables are flat, row by row: counts are R + 1 wide and values R wide,
 * so the two strides must not be mixed.
 */
#include "analysis/ouvwindows/OuvResults.h"

#include <cmath>

namespace zizuzoz {

// Keeps a sorted list of `keep` slots and inserts each better row. With keep 2 and values 3, 5, 3,
// 4 (totals high enough), the slots go 3 0, then 5 3; the second 3 is not above the threshold 3; 4
// replaces the last slot. The result is rows 1 and 3.
std::vector<std::int32_t> RankSpecific(const std::vector<double>& values, const std::vector<std::int32_t>& counts,
                                       int rows, int responses, int response, int keep, int minimum) {
  if (keep <= 0) return {};
  std::vector<double> slots(static_cast<std::size_t>(keep), 0.0);
  std::vector<std::int32_t> entries(static_cast<std::size_t>(keep), -1);
  double threshold = 0.0;
  const auto R = static_cast<std::size_t>(responses);
  for (int i = 0; i < rows; ++i) {
    const double t = values[static_cast<std::size_t>(i) * R + static_cast<std::size_t>(response)];
    const std::int32_t total = counts[static_cast<std::size_t>(i) * (R + 1) + R];
    // Written as a negation so that a NaN is refused too.
    if (!(t > threshold) || total <= minimum) continue;
    int p = keep;
    while (p > 0 && t > slots[static_cast<std::size_t>(p - 1)]) --p;
    if (p >= keep) continue;
    for (int j = keep - 1; j > p; --j) {
      slots[static_cast<std::size_t>(j)] = slots[static_cast<std::size_t>(j - 1)];
      entries[static_cast<std::size_t>(j)] = entries[static_cast<std::size_t>(j - 1)];
    }
    slots[static_cast<std::size_t>(p)] = t;
    entries[static_cast<std::size_t>(p)] = i;
    // Stays 0 until the last slot is filled, so until then a positive value is enough to enter.
    threshold = slots.back();
  }
  std::vector<std::int32_t> out;
  // Slots fill from the front, so the first -1 ends the list.
  for (std::int32_t e : entries) {
    if (e < 0) break;
    out.push_back(e);
  }
  return out;
}

namespace {

// Gives -5 both for an interview past the end of the list and for a response outside 0 to
// responses - 1; callers test the sign.
int ResponseOf(const std::vector<int>& firstResponse, std::size_t interview, int responses) {
  if (interview >= firstResponse.size()) return -5;
  const int r = firstResponse[interview];
  return r >= 0 && r < responses ? r : -5;
}

}  // namespace

// With two responses, the sequence 4 7 -1 4 7 4 and interviews answering 0 and 1, segment 4 7 gets
// the row 1 1 2 and the word row is 2 3 5. Overlapping occurrences each count.
std::vector<std::int32_t> CountSegmentsByCategory(const COuvCorpus& corpus, const std::vector<int>& firstResponse,
                                                  int responses) {
  const auto S = static_cast<std::size_t>(corpus.GetSegmentCount());
  const auto R = static_cast<std::size_t>(responses);
  std::vector<std::int32_t> table((S + 1) * (R + 1), 0);
  const std::vector<std::int32_t>& seq = corpus.GetSequence();
  // Positions by their word, so that each segment tries only where its first word stands.
  std::vector<std::vector<std::size_t>> at(static_cast<std::size_t>(corpus.GetPlainCount()));
  std::vector<std::size_t> interviewAt(seq.size());
  std::size_t interview = 0;
  for (std::size_t p = 0; p < seq.size(); ++p) {
    interviewAt[p] = interview;
    // A negative mark ends an interview, so the index is the number of marks passed so far.
    if (seq[p] < 0) {
      ++interview;
      continue;
    }
    if (static_cast<std::size_t>(seq[p]) < at.size()) at[static_cast<std::size_t>(seq[p])].push_back(p);
    const int r = ResponseOf(firstResponse, interviewAt[p], responses);
    if (r >= 0) {
      ++table[S * (R + 1) + static_cast<std::size_t>(r)];
      ++table[S * (R + 1) + R];
    }
  }
  for (std::size_t s = 0; s < S; ++s) {
    const auto& w = corpus.GetSegment(static_cast<int>(s))->words;
    if (w.empty() || w[0] < 0 || static_cast<std::size_t>(w[0]) >= at.size()) continue;
    for (std::size_t p : at[static_cast<std::size_t>(w[0])]) {
      if (p + w.size() > seq.size()) continue;
      bool match = true;
      // A mark is negative and differs from a word number, which keeps a match from running into
      // the next interview.
      for (std::size_t j = 1; j < w.size() && match; ++j) match = seq[p + j] == w[j];
      if (!match) continue;
      const int r = ResponseOf(firstResponse, interviewAt[p], responses);
      if (r < 0) continue;
      ++table[s * (R + 1) + static_cast<std::size_t>(r)];
      ++table[s * (R + 1) + R];
    }
  }
  return table;
}

// Compares a segment's share within a response with its share p overall, in standard deviations.
// With n = 100, nr = 25, a segment total of 20 and 9 in the response: p = 0.2, v = 0.0064, and
// (0.36 - 0.2) / 0.08 = 2.
std::vector<double> GetSegmentTestValues(const std::vector<std::int32_t>& counts, int segments, int responses) {
  const auto S = static_cast<std::size_t>(segments);
  const auto R = static_cast<std::size_t>(responses);
  std::vector<double> values(S * R, 0.0);
  const double n = counts[S * (R + 1) + R];
  for (std::size_t r = 0; r < R; ++r) {
    const double nr = counts[S * (R + 1) + r];
    // Also covers an empty corpus: when n is 0 the response counts are 0 too, and the division by
    // n is not reached.
    if (nr <= 0) continue;
    for (std::size_t s = 0; s < S; ++s) {
      const double p = counts[s * (R + 1) + R] / n;
      const double v = p * (1 - p) / nr;
      if (v > 0) values[s * R + r] = (counts[s * (R + 1) + r] / nr - p) / std::sqrt(v);
    }
  }
  return values;
}

std::vector<double> BuildCorrespondenceTable(const COuvCorpus& corpus, const std::vector<std::int32_t>& entries,
                                             const std::vector<int>& firstResponse, int responses) {
  const auto R = static_cast<std::size_t>(responses);
  std::vector<double> table(entries.size() * R, 0.0);
  // The line of each plain form (a member counts in its lemma's line).
  std::vector<std::vector<std::size_t>> lineOf(static_cast<std::size_t>(corpus.GetPlainCount()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::int32_t e = entries[i];
    // An unknown entry keeps its line of zeros, so that lines stay aligned with `entries`.
    if (e < 0 || e >= corpus.GetFormCount()) continue;
    const COuvForme* f = corpus.GetForm(e);
    if (auto* lemma = dynamic_cast<const COuvFormeLemmatisee*>(f)) {
      for (std::int32_t m : lemma->members)
        if (m >= 0 && static_cast<std::size_t>(m) < lineOf.size()) lineOf[static_cast<std::size_t>(m)].push_back(i);
    } else if (static_cast<std::size_t>(e) < lineOf.size()) {
      lineOf[static_cast<std::size_t>(e)].push_back(i);
    }
  }
  std::size_t interview = 0;
  for (std::int32_t v : corpus.GetSequence()) {
    if (v < 0) {
      ++interview;
      continue;
    }
    const int r = ResponseOf(firstResponse, interview, responses);
    if (r < 0 || static_cast<std::size_t>(v) >= lineOf.size()) continue;
    // A word can feed several lines: if form 2 is chosen along with a lemma whose members are 2
    // and 3, word 2 adds one to both lines and word 3 to the lemma's alone.
    for (std::size_t line : lineOf[static_cast<std::size_t>(v)]) table[line * R + static_cast<std::size_t>(r)] += 1;
  }
  return table;
}

}  // namespace zizuzoz
