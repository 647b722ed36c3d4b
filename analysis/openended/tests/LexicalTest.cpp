// Count tables, test values and ranks against the textbook formulas, result
// tables and characteristic answers against a direct computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "analysis/openended/Lexical.h"
#include "analysis/openended/tests/Helpers.h"
#include "analysis/study/StudyStrings.h"

using namespace zizuzoz;
using namespace zizuzoz::ouvtest;

// Each row is an entry and the last row holds totals; with R = 2 the columns are response 0,
// response 1 and the row total. The second interview has code -5, so its "b" is not counted: b
// gets 1, 0, 1 from the first answer alone, and the grand total is 6 words instead of 7.
TEST(OuvLexical, CountTableSkipsInterviewsWithoutResponse) {
  Folder f;
  COuvCorpus c(Source(f, {"a a b", "b", "a c", "c"}));
  ASSERT_TRUE(c.Open());
  // a b c; responses 0, none, 1, 0.
  auto t = c.CountByCategory(false, {0, -5, 1, 0}, 2);
  EXPECT_EQ(t, (std::vector<std::int32_t>{2, 1, 3,  1, 0, 1,  1, 1, 2,  4, 2, 6}));
  // Associating a (0) with c (2) appends a lemma as entry 3. In the lemmatised table the rows of a
  // and c fall to zero and the lemma takes their sum: 2+1, 1+1, 3+2 = 3, 2, 5.
  c.Associate({0, 2});
  auto l = c.CountByCategory(true, {0, -5, 1, 0}, 2);
  EXPECT_EQ(l, (std::vector<std::int32_t>{0, 0, 0,  1, 0, 1,  0, 0, 0,  3, 2, 5,  4, 2, 6}));
  // The plain table also has a row for the lemma now, so its totals sit in row 4 as well and both
  // grand totals can be read at index 4 * 3 + 2.
  auto plain = c.CountByCategory(false, {0, -5, 1, 0}, 2);
  EXPECT_EQ(plain[4 * 3 + 2], l[4 * 3 + 2]);
}

TEST(OuvLexical, TestValuesFollowTheFormula) {
  std::mt19937 rng(17);
  for (int round = 0; round < 20; ++round) {
    int E = 1 + static_cast<int>(rng() % 6), R = 1 + static_cast<int>(rng() % 4);
    // Only entry rows are filled, with their row total in column R. The totals row stays zero, so
    // the test holds only if the column sums come from the entries, as they do in the expected
    // value below.
    std::vector<std::int32_t> t((E + 1) * (R + 1), 0);
    for (int e = 0; e < E; ++e)
      for (int r = 0; r < R; ++r) {
        int x = static_cast<int>(rng() % 5);
        t[e * (R + 1) + r] = x;
        t[e * (R + 1) + R] += x;
      }
    auto v = COuvCorpus::GetTestValues(t, E, R);
    double n = 0;
    for (int e = 0; e < E; ++e) n += t[e * (R + 1) + R];
    for (int e = 0; e < E; ++e)
      for (int r = 0; r < R; ++r) {
        double nr = 0;
        for (int k = 0; k < E; ++k) nr += t[k * (R + 1) + r];
        // p is the entry's share of all words, compared with its share within the response. With 3
        // of a response's 4 words and p = 0.5 the value is (0.75 - 0.5) / sqrt(0.25 / 4) = 1. An
        // empty response, or p at 0 or 1, would divide by zero, so the expected value stays 0
        // there.
        double p = n > 0 ? t[e * (R + 1) + R] / n : 0;
        double want = 0;
        if (nr > 0 && p > 0 && p < 1) want = (t[e * (R + 1) + r] / nr - p) / std::sqrt(p * (1 - p) / nr);
        EXPECT_NEAR(v[e * R + r], want, 1e-12) << "seed 17 round " << round;
      }
  }
  // One entry holding every word: all 0; a response chosen by nobody: all 0.
  EXPECT_EQ(COuvCorpus::GetTestValues({3, 0, 3, 3, 0, 3}, 1, 2), (std::vector<double>{0, 0}));
}

// A rank is the number of greater values in the same column, so ties share one and the next rank
// skips: 3, 2, 2, 1 gives 0, 1, 1, 3. The value -200000000.0 gets -1 instead of a place. Values
// are stored row by row, so 1, 2, 2, 1 in two columns ranks 1 over 2 and 2 over 1.
TEST(OuvLexical, RanksShareTiesAndSkip) {
  struct Case {
    std::vector<double> values;
    std::vector<std::int32_t> ranks;
  } cases[] = {
      {{2.5, 1.0, 1.0}, {0, 1, 1}},
      {{3, 2, 2, 1}, {0, 1, 1, 3}},
      {{-1, 0, -2}, {1, 0, 2}},
      {{5, -200000000.0}, {0, -1}},
      {{}, {}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(COuvCorpus::RankTestValues(k.values, static_cast<int>(k.values.size()), 1), k.ranks);
  // Two columns ranked separately.
  EXPECT_EQ(COuvCorpus::RankTestValues({1, 2, 2, 1}, 2, 2), (std::vector<std::int32_t>{1, 0, 0, 1}));
}

TEST(OuvLexical, DictionaryAndSegmentTables) {
  // The titles and column headers compared below are English study strings, so they must be
  // registered and the language set before a table is built.
  RegisterStudyStrings();
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  Folder f;
  COuvSource s = Source(f, {"le prix le prix", "le bon prix", "bon"});
  s.toolWords = {"le"};
  COuvCorpus c(s);
  ASSERT_TRUE(c.Open());
  // The first argument is the lowest count listed, the second keeps or drops the tool words, and
  // the third selects text order (0) or descending count (1). "le" occurs 3 times, as often as
  // "prix", but is missing from the second table because it is a tool word.
  auto byText = c.BuildDictionaryTable(1, true, 0, "Q");
  EXPECT_EQ(byText.title, "Dictionnary of 'Q'");
  ASSERT_EQ(byText.rows.size(), 3u);
  EXPECT_EQ(byText.rows[0].first, "bon");
  auto byCount = c.BuildDictionaryTable(1, false, 1, "Q");
  ASSERT_EQ(byCount.rows.size(), 2u);
  EXPECT_EQ(byCount.rows[0], (std::pair<std::string, double>{"prix", 3}));
  EXPECT_EQ(byCount.rows[1], (std::pair<std::string, double>{"bon", 2}));
  // A threshold above every count leaves no rows, yet the header and the base, the 3 answers, are
  // still filled in.
  auto none = c.BuildDictionaryTable(99, true, 0, "Q");
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.columnHeader, "Count");
  EXPECT_EQ(none.base, 3);
  ASSERT_TRUE(c.OpenSegments());
  // Both occurrences of "le prix" come from the first answer; in the second, "bon" stands between
  // the two words.
  auto seg = c.BuildSegmentTable(2, 2, "Q");
  EXPECT_EQ(seg.title, "Inventory of repeated segments 'Q'");
  ASSERT_FALSE(seg.rows.empty());
  EXPECT_EQ(seg.rows[0], (std::pair<std::string, double>{"le prix", 2}));
}

namespace {

// The two criteria computed the plain way, every entry of every answer.
std::vector<std::vector<COuvCharacteristic>> PlainCharacteristic(
    const COuvCorpus& c, bool lem, int criterion, const std::vector<std::vector<int>>& codes,
    int R, int N) {
  // The count table uses only the first code of each interview, with -5 where there is none, while
  // the loop below scores an answer under each of its codes. An answer coded 0 and 2 adds its
  // words to column 0 only but is a candidate for both responses.
  std::vector<int> first;
  for (const auto& k : codes) first.push_back(k.empty() ? -5 : k[0]);
  auto t = c.CountByCategory(lem, first, R);
  std::size_t E = c.GetFormCount(), W = R + 1;
  auto seq = lem ? c.GetLemmatisedSequence() : c.GetSequence();
  auto tv = COuvCorpus::GetTestValues(t, static_cast<int>(E), R);
  auto rk = COuvCorpus::RankTestValues(tv, static_cast<int>(E), R);
  // The sequence ends each answer with -1, so taking away the number of answers leaves the number
  // of words.
  double words = static_cast<double>(seq.size()) - c.GetAnswerCount();
  std::vector<std::vector<COuvCharacteristic>> out(R);
  std::vector<double> x(E, 0);
  std::size_t interview = 0, start = 0;
  for (std::size_t i = 0; i < seq.size(); ++i) {
    if (seq[i] != -1) continue;
    double L = static_cast<double>(i - start);
    std::fill(x.begin(), x.end(), 0);
    for (std::size_t j = start; j < i; ++j) x[seq[j]] += 1;
    // An empty answer has no profile and would divide by zero. It is left out of the lists, but
    // the interview number still advances below.
    if (L > 0)
      for (int code : codes[interview]) {
        double value = 0;
        if (criterion == 0) {
          // A chi-square distance between the answer's word profile and the response's: with 10
          // words in all, an entry seen 5 times, a share of 0.5 in the answer and 0.3 in the
          // response, the term is 10 * 0.04 / 5 = 0.08. Entries with no occurrences are skipped
          // because ne divides.
          for (std::size_t e = 0; e < E; ++e) {
            double ne = t[e * W + R];
            if (ne <= 0) continue;
            // A response that appears only as a second code has no words in the table, so its
            // shares are taken as 0.
            double p = t[E * W + code] > 0 ? double(t[e * W + code]) / t[E * W + code] : 0;
            value += words * (x[e] / L - p) * (x[e] / L - p) / ne;
          }
        } else {
          // The other criterion is the mean rank of the answer's words for this response, repeated
          // words counting each time.
          for (std::size_t j = start; j < i; ++j) value += rk[seq[j] * R + code];
          value /= L;
        }
        out[code].push_back({value, static_cast<std::int32_t>(interview)});
      }
    start = i + 1;
    ++interview;
  }
  for (auto& l : out) {
    // Small values come first under both criteria: a short distance or a low mean rank. The stable
    // sort keeps equal values in interview order, and N = 0 then empties the list.
    std::stable_sort(l.begin(), l.end(), [](auto& a, auto& b) { return a.value < b.value; });
    if (l.size() > static_cast<std::size_t>(N)) l.resize(N);
  }
  return out;
}

}  // namespace

TEST(OuvLexical, CharacteristicAnswersMatchThePlainComputation) {
  const char* vocabulary[] = {"a", "b", "c", "d", "e", "f", "g"};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    int n = 1 + static_cast<int>(rng() % 15), R = 1 + static_cast<int>(rng() % 3);
    std::vector<std::string> answers;
    std::vector<std::vector<int>> codes(n);
    for (int i = 0; i < n; ++i) {
      std::string a;
      int len = static_cast<int>(rng() % 5);
      for (int w = 0; w < len; ++w) a += std::string(vocabulary[rng() % 7]) + " ";
      answers.push_back(a);
      int k = static_cast<int>(rng() % 3);
      for (int j = 0; j < k; ++j) {
        int code = static_cast<int>(rng() % R);
        // A code is kept once per interview; a duplicate would list the same answer twice under
        // that response.
        if (std::find(codes[i].begin(), codes[i].end(), code) == codes[i].end()) codes[i].push_back(code);
      }
    }
    Folder f;
    COuvCorpus c(Source(f, answers));
    ASSERT_TRUE(c.Open());
    // The lemma needs entries 0 and 1 to exist, which a corpus of very short or empty answers may
    // not have.
    if (c.GetPlainCount() >= 2) c.Associate({0, 1});
    for (int lem = 0; lem < 2; ++lem)
      for (int criterion = 0; criterion < 2; ++criterion) {
        int N = static_cast<int>(rng() % 6);
        auto got = CharacteristicAnswers(c, lem, criterion, codes, R, N);
        auto want = PlainCharacteristic(c, lem, criterion, codes, R, N);
        ASSERT_EQ(got.size(), want.size());
        for (int r = 0; r < R; ++r) {
          ASSERT_EQ(got[r].size(), want[r].size()) << "seed " << seed;
          for (std::size_t k = 0; k < got[r].size(); ++k) {
            EXPECT_NEAR(got[r][k].value, want[r][k].value, 1e-9) << "seed " << seed;
            // The interview is compared only where its value is more than 1e-9 away from its
            // neighbours in the list. Rounding can order near-equal values differently in the two
            // computations, and then only the values have to agree.
            if (std::fabs(got[r][k].value - want[r][k].value) < 1e-9 &&
                (k + 1 >= got[r].size() || std::fabs(want[r][k + 1].value - want[r][k].value) > 1e-9) &&
                (k == 0 || std::fabs(want[r][k - 1].value - want[r][k].value) > 1e-9)) {
              EXPECT_EQ(got[r][k].interview, want[r][k].interview) << "seed " << seed;
            }
          }
        }
      }
  }
}
