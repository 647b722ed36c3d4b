// Count tables, test values, ranks, result tables and characteristic answers.
#include "analysis/openended/Lexical.h"
#include "analysis/study/StudyStrings.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zizuzoz {

// Walks the token sequence once, where -1 closes an answer and moves on to the next interview, and
// adds each word to the column of that interview's response. Row E receives the column totals,
// column R the entry totals. Words of interviews without a valid response stay out of the totals
// too.
std::vector<std::int32_t> COuvCorpus::CountByCategory(bool lemmatised,
                                                      const std::vector<int>& firstResponse,
                                                      int responses) const {
  const std::size_t E = m_entries.size(), R = static_cast<std::size_t>(responses), W = R + 1;
  std::vector<std::int32_t> t((E + 1) * W, 0);
  std::size_t interview = 0;
  auto response = [&](std::size_t i) {
    int r = i < firstResponse.size() ? firstResponse[i] : -5;
    return r >= 0 && r < responses ? r : -5;
  };
  int r = response(0);
  for (std::int32_t v : m_sequence) {
    if (v == -1) {
      r = response(++interview);
    } else if (r >= 0) {
      ++t[static_cast<std::size_t>(v) * W + r];
    }
  }
  // Totals are summed over the plain forms before the lemmas take their members' counts, so row E
  // does not change with lemmatisation.
  for (std::size_t e = 0; e < static_cast<std::size_t>(m_plainCount); ++e)
    for (std::size_t c = 0; c < R; ++c) {
      std::int32_t x = t[e * W + c];
      t[e * W + R] += x;
      t[E * W + c] += x;
      t[E * W + R] += x;
    }
  if (lemmatised) {
    for (std::size_t l = m_plainCount; l < E; ++l) {
      const auto* lemma = static_cast<const COuvFormeLemmatisee*>(m_entries[l].get());
      if (!lemma->inUse) continue;
      // The member's row moves into the lemma, its total included, and is zeroed so that no word
      // counts twice. Members with totals 3 and 4 leave the lemma at 7 and two empty rows.
      for (std::int32_t m : lemma->members)
        for (std::size_t c = 0; c <= R; ++c) {
          t[l * W + c] += t[m * W + c];
          t[m * W + c] = 0;
        }
    }
  }
  return t;
}

// Compares an entry's share of a response's words with its share p of all words, in standard
// deviations. With 20 of 200 words overall and 8 of 40 in the column, p is 0.1, the variance
// 0.00225 and the value about 2.11.
std::vector<double> COuvCorpus::GetTestValues(const std::vector<std::int32_t>& counts, int entries,
                                              int responses) {
  const std::size_t E = entries, R = responses, W = R + 1;
  std::vector<double> column(R, 0);
  double n = 0;
  for (std::size_t e = 0; e < E; ++e)
    for (std::size_t c = 0; c < R; ++c) column[c] += counts[e * W + c];
  for (double x : column) n += x;
  std::vector<double> out(E * R, 0);
  for (std::size_t e = 0; e < E; ++e) {
    double p = n > 0 ? counts[e * W + R] / n : 0;
    for (std::size_t c = 0; c < R; ++c) {
      if (column[c] <= 0) continue;
      double v = p * (1 - p) / column[c];
      // An entry with no words, or with all of them, has no variance and keeps the value 0 instead
      // of dividing by zero.
      if (!(v > 0)) continue;
      out[e * R + c] = (counts[e * W + c] / column[c] - p) / std::sqrt(v);
    }
  }
  return out;
}

// Each column is sorted on its own and equal values take the rank of the first of them, so 5, 3,
// 3, 1 gives ranks 0, 1, 1, 3.
std::vector<std::int32_t> COuvCorpus::RankTestValues(const std::vector<double>& values,
                                                     int entries, int responses) {
  const std::size_t E = entries, R = responses;
  // Values at or below this floor get no rank (-1).
  constexpr double kFloor = -100000000.0;
  std::vector<std::int32_t> ranks(E * R, -1);
  std::vector<std::size_t> order(E);
  for (std::size_t c = 0; c < R; ++c) {
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return values[a * R + c] > values[b * R + c];
    });
    for (std::size_t k = 0; k < E; ++k) {
      double v = values[order[k] * R + c];
      if (!(v > kFloor)) break;
      std::size_t rank = k;
      if (k && values[order[k - 1] * R + c] == v) rank = ranks[order[k - 1] * R + c];
      ranks[order[k] * R + c] = static_cast<std::int32_t>(rank);
    }
  }
  return ranks;
}

// Column 0 sorts by text, 1 by falling frequency and 2 by falling number of words, both with the
// text to settle ties. For another number the comparison is false throughout and the stable sort
// keeps the given order.
void COuvCorpus::SortEntries(std::vector<const COuvForme*>& list, int sortColumn) {
  auto words = [](const COuvForme* f) -> std::size_t {
    auto* s = dynamic_cast<const COuvSegment*>(f);
    return s ? s->words.size() : 1;
  };
  auto less = [&](const COuvForme* a, const COuvForme* b) {
    switch (sortColumn) {
      case 1:
        if (a->frequency != b->frequency) return a->frequency > b->frequency;
        return CompareForms(a->text, b->text) < 0;
      case 2:
        if (words(a) != words(b)) return words(a) > words(b);
        return CompareForms(a->text, b->text) < 0;
      case 0:
        return CompareForms(a->text, b->text) < 0;
      default:
        return false;
    }
  };
  std::stable_sort(list.begin(), list.end(), less);
}

COuvTable COuvCorpus::BuildDictionaryTable(int minimum, bool toolWords, int sortColumn,
                                           const std::string& caption) const {
  std::vector<const COuvForme*> kept;
  for (const auto& e : m_entries)
    if (e->frequency >= minimum && e->inUse && (toolWords || !e->toolWord)) kept.push_back(e.get());
  SortEntries(kept, sortColumn);
  COuvTable t;
  t.title = FormatText(Tx(64282), {caption});
  t.columnHeader = Tx(64249);
  t.base = m_answerBase;
  for (const COuvForme* e : kept) t.rows.emplace_back(e->text, e->frequency);
  return t;
}

COuvTable COuvCorpus::BuildSegmentTable(int minimum, int sortColumn,
                                        const std::string& caption) const {
  std::vector<const COuvForme*> kept;
  for (const auto& s : m_segments)
    if (s->frequency >= minimum) kept.push_back(s.get());
  SortEntries(kept, sortColumn);
  COuvTable t;
  t.title = FormatText(Tx(64283), {caption});
  t.columnHeader = Tx(64249);
  t.base = m_answerBase;
  for (const COuvForme* e : kept) t.rows.emplace_back(e->text, e->frequency);
  return t;
}

namespace {

// Keeps the list at its fixed length: the new answer goes before the first strictly larger value
// and the last element drops out. An equal value therefore stays behind earlier interviews, and a
// value that no element exceeds is ignored.
void Insert(std::vector<COuvCharacteristic>& list, double value, std::int32_t interview) {
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const COuvCharacteristic& c) { return c.value > value; });
  if (it == list.end()) return;
  list.pop_back();
  list.insert(it, COuvCharacteristic{value, interview});
}

}  // namespace

// An answer is scored against each valid code of its interview, not just the first. Both criteria
// walk the sequence and score an answer on reaching its -1.
std::vector<std::vector<COuvCharacteristic>> CharacteristicAnswers(
    const COuvCorpus& corpus, bool lemmatised, int criterion,
    const std::vector<std::vector<int>>& codes, int responses, int keep) {
  const std::size_t R = responses, W = R + 1;
  const std::size_t E = static_cast<std::size_t>(corpus.GetFormCount());
  std::vector<int> first(codes.size(), -5);
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (!codes[i].empty()) first[i] = codes[i][0];
  std::vector<std::int32_t> t = corpus.CountByCategory(lemmatised, first, responses);
  std::vector<std::int32_t> seq = lemmatised ? corpus.GetLemmatisedSequence() : corpus.GetSequence();
  keep = std::max(keep, 0);
  // Placeholders with interview -1 fill the lists so that Insert has an element to drop; the
  // unused ones are removed at the end.
  std::vector<std::vector<COuvCharacteristic>> lists(
      R, std::vector<COuvCharacteristic>(keep, COuvCharacteristic{1e10, -1}));

  // Repeated codes are dropped, or the same answer would enter one response's list twice.
  auto validCodes = [&](std::size_t interview) {
    std::vector<int> out;
    if (interview < codes.size())
      for (int c : codes[interview])
        if (c >= 0 && c < responses && std::find(out.begin(), out.end(), c) == out.end())
          out.push_back(c);
    return out;
  };
  std::vector<double> nc(R);
  for (std::size_t c = 0; c < R; ++c) nc[c] = t[E * W + c];
  auto share = [&](std::size_t e, std::size_t c) { return nc[c] > 0 ? t[e * W + c] / nc[c] : 0.0; };

  if (criterion == 0) {
    double words = static_cast<double>(seq.size()) - static_cast<double>(corpus.GetAnswerCount());
    // The entries absent from an answer add a constant per response.
    std::vector<double> constant(R, 0);
    for (std::size_t e = 0; e < E; ++e) {
      double ne = t[e * W + R];
      if (ne <= 0) continue;
      for (std::size_t c = 0; c < R; ++c) constant[c] += share(e, c) * share(e, c) / ne;
    }
    std::vector<std::int32_t> x(E, 0);
    std::vector<std::int32_t> touched;
    std::size_t interview = 0;
    double L = 0;
    for (std::int32_t v : seq) {
      if (v != -1) {
        if (x[v]++ == 0) touched.push_back(v);
        ++L;
        continue;
      }
      if (L > 0) {
        for (int c : validCodes(interview)) {
          // Starts as if the answer held no words, then replaces p * p / ne by the square of q - p
          // over ne for the entries it holds. With p 0.1, q 0.5 and ne 20, the entry's part goes
          // from 0.0005 to 0.008.
          double d = constant[c];
          for (std::int32_t e : touched) {
            double ne = t[e * W + R];
            // Such an entry occurs just in answers the count table left out, so it has no total to
            // divide by.
            if (ne <= 0) continue;
            double q = x[e] / L, p = share(e, c);
            d += (q - p) * (q - p) / ne - p * p / ne;
          }
          Insert(lists[c], words * d, static_cast<std::int32_t>(interview));
        }
      }
      for (std::int32_t e : touched) x[e] = 0;
      touched.clear();
      L = 0;
      ++interview;
    }
  } else {
    std::vector<double> tv = COuvCorpus::GetTestValues(t, static_cast<int>(E), responses);
    std::vector<std::int32_t> rk = COuvCorpus::RankTestValues(tv, static_cast<int>(E), responses);
    std::vector<double> sum(R, 0);
    std::size_t interview = 0;
    double L = 0;
    std::vector<int> cs = validCodes(0);
    for (std::int32_t v : seq) {
      if (v != -1) {
        // Rank 0 is the highest test value, so a low mean marks a typical answer. A repeated word
        // adds its rank each time: ranks 0, 4 and 4 give 8 / 3.
        for (int c : cs) sum[c] += rk[static_cast<std::size_t>(v) * R + c];
        ++L;
        continue;
      }
      if (L > 0)
        for (int c : cs) Insert(lists[c], sum[c] / L, static_cast<std::int32_t>(interview));
      // The sums are cleared through the old codes, so this must come before cs moves to the next
      // interview.
      for (int c : cs) sum[c] = 0;
      L = 0;
      cs = validCodes(++interview);
    }
  }
  for (auto& l : lists)
    while (!l.empty() && l.back().interview == -1) l.pop_back();
  return lists;
}

}  // namespace zizuzoz
