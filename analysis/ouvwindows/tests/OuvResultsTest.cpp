// The computations of the result windows against plain ones on seeded
// corpora: the bounded ranking, segment counts and their test values, the
// correspondence table with lemmas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "analysis/ouvwindows/OuvResults.h"
#include "platform/files/Files.h"

using namespace zizuzoz;

namespace {

// Temporary folder removed at the end of its scope. It is declared before the corpus that uses it,
// so the corpus is destroyed first and the folder still exists at that moment.
struct Folder {
  Folder() : path(platform::files::CreateTempFolder("nuv-ouvres")) {}
  ~Folder() { platform::files::RemoveFolder(path); }
  std::string path;
};

// Gives the answers the keys "0", "1" and so on. The keys are made before the move, while the
// number of answers can still be read.
COuvSource Source(const Folder& f, std::vector<std::string> answers) {
  COuvSource s;
  s.folder = f.path;
  s.name = "7";
  for (std::size_t i = 0; i < answers.size(); ++i) s.interviewKeys.push_back(std::to_string(i));
  s.answers = std::move(answers);
  return s;
}

// Answers of 0 to 6 words from a vocabulary of five, so that word sequences repeat often and some
// answers are empty.
std::vector<std::string> RandomAnswers(std::mt19937& rng, int n) {
  static const char* const kWords[] = {"a", "b", "c", "d", "e"};
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string t;
    const int w = static_cast<int>(rng() % 7);
    for (int k = 0; k < w; ++k) t += std::string(kWords[rng() % 5]) + " ";
    out.push_back(t);
  }
  return out;
}

}  // namespace

// Checks chosen cases first, then compares the ranking with a plain sort on random tables.
TEST(OuvResults, RankingKeepsTheBestPositiveValuesAboveTheMinimum) {
  // rows x 1 response; counts (rows + 1) x 2 with the totals in column 1.
  const struct {
    const char* name;
    std::vector<double> values;
    std::vector<std::int32_t> totals;
    // The most items to keep, and the total an item has to exceed.
    int keep, minimum;
    std::vector<std::int32_t> expected;
  } cases[] = {
      {"two positive", {2.0, -1.0, 0.0, 0.5}, {5, 5, 5, 5}, 5, 2, {0, 3}},
      {"the minimum is strict", {2.0, 1.0}, {2, 3}, 5, 2, {1}},
      {"ties keep the first met", {1.0, 3.0, 1.0, 1.0}, {9, 9, 9, 9}, 3, 0, {1, 0, 2}},
      {"a full list takes no tie with its last", {3.0, 2.0, 2.0}, {9, 9, 9}, 2, 0, {0, 1}},
      {"nothing kept", {1.0}, {9}, 0, 0, {}},
  };
  // In the strict case, totals 2 and 3 with a minimum of 2 leave only item 1, although item 0 has
  // the higher value. In the first tie case, values 1, 3, 1, 1 with three places give items 1, 0,
  // 2, and the last 1 finds no room.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> counts;
    // The count within the response is left at 0: the expected order depends only on the values
    // and totals.
    for (std::int32_t t : c.totals) counts.insert(counts.end(), {0, t});
    // The last row holds the column totals, which completes the rows + 1 layout.
    counts.insert(counts.end(), {0, 0});
    EXPECT_EQ(RankSpecific(c.values, counts, static_cast<int>(c.values.size()), 1, 0, c.keep, c.minimum), c.expected);
  }
  // Seeded: the same as a stable sort of the candidates, best first.
  std::mt19937 rng(5);
  for (int seed = 0; seed < 200; ++seed) {
    const int rows = 1 + static_cast<int>(rng() % 20), R = 1 + static_cast<int>(rng() % 3);
    std::vector<double> values(static_cast<std::size_t>(rows * R));
    // Whole values from -3 to 5 make ties frequent and include zero and negative values, which
    // must be left out.
    for (double& v : values) v = static_cast<int>(rng() % 9) - 3;
    std::vector<std::int32_t> counts(static_cast<std::size_t>((rows + 1) * (R + 1)));
    for (auto& c : counts) c = static_cast<std::int32_t>(rng() % 6);
    // Keep runs from 0 to 5 and the minimum from 0 to 3, against totals of 0 to 5, so empty and
    // cut lists both occur.
    const int keep = static_cast<int>(rng() % 6), minimum = static_cast<int>(rng() % 4), r = static_cast<int>(rng() % R);
    std::vector<std::int32_t> candidates;
    for (int i = 0; i < rows; ++i)
      if (values[static_cast<std::size_t>(i * R + r)] > 0 && counts[static_cast<std::size_t>(i * (R + 1) + R)] > minimum)
        candidates.push_back(i);
    // Stability leaves equal values in index order, which is the tie rule the ranking has to
    // follow.
    std::stable_sort(candidates.begin(), candidates.end(), [&](std::int32_t a, std::int32_t b) {
      return values[static_cast<std::size_t>(a * R + r)] > values[static_cast<std::size_t>(b * R + r)];
    });
    if (static_cast<int>(candidates.size()) > keep) candidates.resize(static_cast<std::size_t>(keep));
    EXPECT_EQ(RankSpecific(values, counts, rows, R, r, keep, minimum), candidates) << seed;
  }
}

// Recounts the segments by trying each one at each position of the sequence, then works out each
// test value from those counts.
TEST(OuvResults, SegmentCountsAndTestValuesEqualThePlainSteps) {
  std::mt19937 rng(11);
  for (int seed = 0; seed < 40; ++seed) {
    Folder f;
    const int n = 3 + static_cast<int>(rng() % 15), R = 1 + static_cast<int>(rng() % 3);
    COuvCorpus c(Source(f, RandomAnswers(rng, n)));
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.OpenSegments());
    std::vector<int> first(static_cast<std::size_t>(n));
    // About one interview in four gets -5, no response, and must be left out of both the segment
    // counts and the word totals.
    for (int& v : first) v = rng() % 4 ? static_cast<int>(rng() % R) : -5;
    const std::vector<std::int32_t> got = CountSegmentsByCategory(c, first, R);
    const int S = c.GetSegmentCount();
    const auto W = static_cast<std::size_t>(R + 1);
    // One row per segment plus row S for the words, and one column per response plus column R for
    // the totals.
    std::vector<std::int32_t> want(static_cast<std::size_t>(S + 1) * W, 0);
    const auto& seq = c.GetSequence();
    for (int s = 0; s < S; ++s) {
      const auto& w = c.GetSegment(s)->words;
      std::size_t interview = 0;
      for (std::size_t p = 0; p < seq.size(); ++p) {
        // The length is checked first, so that seq[p + j] stays inside the sequence near its end.
        // Overlapping occurrences each count.
        bool match = p + w.size() <= seq.size();
        for (std::size_t j = 0; j < w.size() && match; ++j) match = seq[p + j] == w[j];
        if (match && first[interview] >= 0) {
          ++want[static_cast<std::size_t>(s) * W + static_cast<std::size_t>(first[interview])];
          ++want[static_cast<std::size_t>(s) * W + R];
        }
        // A negative entry ends an answer. In 4 7 -1 4, positions 0 to 2 belong to interview 0 and
        // position 3 to interview 1.
        if (seq[p] < 0) ++interview;
      }
    }
    std::size_t interview = 0;
    // Row S counts each word once under its interview's response; these totals are the
    // denominators of the test values.
    for (std::int32_t v : seq) {
      if (v < 0) {
        ++interview;
        continue;
      }
      if (first[interview] < 0) continue;
      ++want[static_cast<std::size_t>(S) * W + static_cast<std::size_t>(first[interview])];
      ++want[static_cast<std::size_t>(S) * W + R];
    }
    ASSERT_EQ(got, want) << seed;
    // The textbook test value against the words of each response.
    const std::vector<double> t = GetSegmentTestValues(got, S, R);
    for (int s = 0; s < S; ++s)
      for (int r = 0; r < R; ++r) {
        const double nr = want[static_cast<std::size_t>(S) * W + static_cast<std::size_t>(r)];
        const double all = want[static_cast<std::size_t>(S) * W + R];
        // The segment's share over all responses, compared with its share inside one. With 200
        // words in all, 50 in the response, and a segment found 10 times, 5 of them there, p is
        // 0.05, v is 0.05 * 0.95 / 50 = 0.00095, and the value is (0.1 - 0.05) / 0.0308, about
        // 1.62.
        const double p = want[static_cast<std::size_t>(s) * W + R] / all;
        // A response without words gives v = 0, and the expected value is then 0 instead of a
        // division by zero.
        const double v = nr > 0 ? p * (1 - p) / nr : 0;
        const double expected =
            v > 0 ? (want[static_cast<std::size_t>(s) * W + static_cast<std::size_t>(r)] / nr - p) / std::sqrt(v) : 0;
        EXPECT_NEAR(t[static_cast<std::size_t>(s * R + r)], expected, 1e-12);
      }
  }
}

// Checks that a lemma's line adds up the occurrences of its member forms, while a plain form
// counts only itself.
TEST(OuvResults, CorrespondenceLinesCountTheirFormsOrTheirLemmasMembers) {
  Folder f;
  COuvCorpus c(Source(f, {"cher prix", "chers prix prix", "co\xC3\xBBteux", "cher"}));
  ASSERT_TRUE(c.Open());
  int cher = -1, chers = -1, prix = -1, couteux = -1;
  ASSERT_TRUE(c.FindFormByText("cher", cher) && c.FindFormByText("chers", chers) && c.FindFormByText("prix", prix) &&
              c.FindFormByText("co\xC3\xBBteux", couteux));
  const int lemma = c.Associate({cher, chers});
  ASSERT_GE(lemma, 0);
  // Interview 3 has no response: it counts nowhere.
  const std::vector<int> first{0, 1, 1, -5};
  // The result goes line by line with two responses each. The lemma has cher in interview 0 and
  // chers in interview 1, so 1 and 1; prix has 1 and 2; the last form occurs only in interview 2,
  // so 0 and 1.
  EXPECT_EQ(BuildCorrespondenceTable(c, {lemma, prix, couteux}, first, 2),
            (std::vector<double>{1, 1, 1, 2, 0, 1}));
  // Out-of-range entries give lines of zeros.
  EXPECT_EQ(BuildCorrespondenceTable(c, {99, -1}, first, 2), (std::vector<double>{0, 0, 0, 0}));
}
