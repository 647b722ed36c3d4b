// The generator's draws: the answer kinds, uniform integers over any range,
// closed picks with exclusive responses, open answers cut by characters, and
// the same answers again from the same seed.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Types.h"
#include "tools/edits/RandomAnswers.h"

using namespace nuvratools;

namespace {

// Pearson's statistic of counts against equal shares.
double ChiSquare(const std::map<std::int64_t, int>& counts, int cells, int total) {
  // Takes the number of cells from the caller because the map holds drawn values only. 110000
  // draws over 11 cells give 10000 each.
  const double expected = static_cast<double>(total) / cells;
  double sum = 0;
  for (const auto& [value, count] : counts)
    sum += (count - expected) * (count - expected) / expected;
  // An undrawn cell's term, (0 - expected)² / expected, comes to expected itself. One value
  // missing out of 11 at 10000 each adds 10000, far over the limit used below.
  sum += (cells - static_cast<int>(counts.size())) * expected;  // cells never drawn
  return sum;
}

}  // namespace

// The same type number means different things under each kind: type 2 is None for kind 1 and
// LoopOne for kind 2. Pairs outside the known ones give None.
TEST(RandomAnswers, AnswerKinds) {
  const struct {
    int kind, type;
    EAnswerKind answer;
  } cases[] = {
      {1, 1, EAnswerKind::Closed},      {1, 6, EAnswerKind::Closed},
      {1, 7, EAnswerKind::Closed},      {1, 2, EAnswerKind::None},
      {1, 3, EAnswerKind::Date},        {1, 4, EAnswerKind::Open},
      {1, 5, EAnswerKind::Numeric},     {1, 9, EAnswerKind::None},
      {2, 2, EAnswerKind::LoopOne},     {2, 3, EAnswerKind::LoopSeveral},
      {2, 4, EAnswerKind::LoopNumeric}, {2, 1, EAnswerKind::None},
      {0, 1, EAnswerKind::None},        {7, 5, EAnswerKind::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AnswerKindOf(c.kind, c.type), c.answer) << c.kind << "/" << c.type;
}

// A mod-and-round draw never gave the lowest value of a range through zero,
// gave zero twice as often, and nothing above 32767.
TEST(RandomAnswers, IntegersAreUniformOverTheWholeRange) {
  // One fixed seed feeds every block of this test, so the statistics repeat from run to run.
  // Adding or removing a draw shifts all the later ones.
  CRandomSequence sequence(1234);
  CRandomAnswers draws(sequence);
  {
    std::map<std::int64_t, int> counts;
    const int total = 110000;
    // The first argument is false to rule out an empty answer, on which stoll would throw.
    for (int i = 0; i < total; ++i) ++counts[std::stoll(draws.Numeric(false, -5, 5, true))];
    EXPECT_EQ(counts.size(), 11u);
    EXPECT_EQ(counts.begin()->first, -5);
    EXPECT_EQ(counts.rbegin()->first, 5);
    EXPECT_LT(ChiSquare(counts, 11, total), 29.6);  // 10 degrees of freedom, p = 0.001
  }
  {
    // 0..100000 in 10 bands of 10000 (the last band has one value more).
    std::map<std::int64_t, int> bands;
    const int total = 100000;
    std::int64_t highest = 0;
    for (int i = 0; i < total; ++i) {
      const std::int64_t v = std::stoll(draws.Numeric(false, 0, 100000, true));
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 100000);
      highest = std::max(highest, v);
      // 100000 / 10000 is 10, which the min folds into band 9. One value more in 10000 is too
      // little to disturb the test.
      ++bands[std::min<std::int64_t>(v / 10000, 9)];
    }
    // About one draw in a hundred lies above 99000, so 100000 draws are sure to show some unless
    // the range is cut short.
    EXPECT_GT(highest, 99000);
    EXPECT_LT(ChiSquare(bands, 10, total), 27.9);  // 9 degrees of freedom, p = 0.001
  }
  // Wide ranges are written whole, never as "1.23457e+06".
  for (int i = 0; i < 200; ++i) {
    // The upper bound does not fit in 32 bits, so the draw and its text must both work in 64.
    const std::string text = draws.Numeric(false, 1000000, 9000000000.0, true);
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
    EXPECT_GE(std::stoll(text), 1000000);
    EXPECT_LE(std::stoll(text), 9000000000LL);
  }
  EXPECT_EQ(draws.UniformInteger(7, 7), 7);
  // Reversed bounds give back the first argument instead of failing.
  EXPECT_EQ(draws.UniformInteger(9, 3), 9);
}

TEST(RandomAnswers, NumericBoundsAndDontKnow) {
  CRandomSequence sequence(99);
  CRandomAnswers draws(sequence);
  std::set<std::string> unbounded, oneToFive;
  int empties = 0;
  for (int i = 0; i < 2000; ++i) {
    unbounded.insert(draws.Numeric(false, nuv::kNotSet, 10, true));
    oneToFive.insert(draws.Numeric(false, 1, 5, true));
    const std::string real = draws.Numeric(false, 0.5, 0.75, false);
    const double v = std::stod(real);
    // The bounds are checked on the parsed text, so rounding while writing must not carry a value
    // past them.
    EXPECT_GE(v, 0.5) << real;
    EXPECT_LE(v, 0.75) << real;
    const std::string tenths = draws.Numeric(false, 0, 20, false, 1);
    const auto point = tenths.find('.');
    // Either no point at all, as in "12", or a single digit after it: in "12.5" the point is at 2
    // and the size is 4.
    EXPECT_TRUE(point == std::string::npos || point + 2 == tenths.size()) << tenths;
    EXPECT_LE(std::stod(tenths), 20.0);
    // With the first argument true, an empty text stands for a don't-know.
    if (draws.Numeric(true, 1, 5, true).empty()) ++empties;
  }
  // With the low bound unset the draws run from 0 to 9 and 10 never comes up, while 1 to 5 with
  // both bounds set includes its two ends.
  EXPECT_EQ(unbounded, (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(oneToFive, (std::set<std::string>{"1", "2", "3", "4", "5"}));
  // One in ten of 2000 is 200 with a deviation of about 13, so both limits lie some six deviations
  // away.
  EXPECT_GT(empties, 120);  // about one in ten
  EXPECT_LT(empties, 290);
}

// A byte cut split "é" in two; the cut counts letters.
TEST(RandomAnswers, OpenAnswersAreCutByCharacters) {
  CRandomSequence sequence(5);
  CRandomAnswers draws(sequence);
  // A cut keeps at least one character and stops short of the limit. With maxLength 0 the limit is
  // the text's own length, so "abc" gives "a" or "ab"; with 2, four characters give one. A single
  // character stays whole.
  const struct {
    const char* text;
    int maxLength;
    std::set<std::string> allowed;
  } cases[] = {
      {"abc", 0, {"a", "ab"}},
      {"\xC3\xA9\xC3\xA0\xC3\xBC", 0, {"\xC3\xA9", "\xC3\xA9\xC3\xA0"}},
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2, {"\xE2\x82\xAC"}},
      {"x", 0, {"x"}},
      {"", 0, {""}},
  };
  for (const auto& c : cases) {
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) seen.insert(draws.Open(false, c.text, c.maxLength));
    // Comparing whole sets asks for both things at once: nothing outside the allowed cuts, and
    // each allowed cut seen.
    EXPECT_EQ(seen, c.allowed) << c.text;
  }
}

// Picks are drawn without repeats. Drawing 1, 99, 2 leaves 2 alone: the exclusive 99 clears the 1
// before it, and the 2 after it takes its place.
TEST(RandomAnswers, ClosedPicksKeepTheLastExclusiveAlone) {
  CRandomSequence sequence(42);
  CRandomAnswers draws(sequence);
  const std::vector<SCandidate> plain = {{1, false}, {2, false}, {3, false}};
  const std::vector<SCandidate> withNone = {{1, false}, {2, false}, {3, false}, {99, true}};
  // Show that both special outcomes did come up; without them the checks in the branches could
  // pass by never running.
  bool aloneSeen = false, shortenedSeen = false;
  for (int i = 0; i < 2000; ++i) {
    // More picks than candidates: every candidate, each once.
    auto all = draws.Closed(plain, 5, false);
    EXPECT_EQ(std::set<std::int32_t>(all.begin(), all.end()).size(), 3u);
    EXPECT_EQ(all.size(), 3u);

    // Both ends are included, so n can be 5 with four candidates. That is why the full size below
    // is the smaller of n and 4.
    const int n = draws.MultipleCount(2, 5);
    ASSERT_GE(n, 2);
    ASSERT_LE(n, 5);
    auto answer = draws.Closed(withNone, n, false);
    ASSERT_FALSE(answer.empty());
    const bool hasNone = std::find(answer.begin(), answer.end(), 99) != answer.end();
    if (hasNone) {
      EXPECT_EQ(answer.size(), 1u);
      aloneSeen = true;
    } else if (static_cast<int>(answer.size()) < std::min(n, 4)) {
      shortenedSeen = true;  // an exclusive drawn earlier took the picks before it
    }
    EXPECT_EQ(std::set<std::int32_t>(answer.begin(), answer.end()).size(), answer.size());
  }
  EXPECT_TRUE(aloneSeen);
  EXPECT_TRUE(shortenedSeen);
  EXPECT_TRUE(draws.Closed({}, 3, false).empty());
  // No candidates or no picks wanted is an empty answer, not an error.
  EXPECT_TRUE(draws.Closed(plain, 0, false).empty());
  for (int i = 0; i < 200; ++i) {
    const int loops = draws.LoopSeveralCount(4);
    EXPECT_GE(loops, 1);
    EXPECT_LE(loops, 4);
  }
}

TEST(RandomAnswers, DatesStayInTheirWindow) {
  CRandomSequence sequence(7);
  CRandomAnswers draws(sequence);
  // A fixed noon passed in as the current time, so the result does not depend on the day the test
  // runs.
  const double now = nuvdate::DaysFromCivil(2026, 12, 17) + 0.5;
  const double low = nuvdate::DaysFromCivil(2000, 1, 1),
               high = nuvdate::DaysFromCivil(2000, 12, 31);
  for (int i = 0; i < 500; ++i) {
    double day = 0;
    const std::string free = draws.Date(false, kDateAndTime, nuv::kNotSet, nuv::kNotSet, now);
    ASSERT_TRUE(nuvdate::ParseDateText(free, 1036, day)) << free;
    // Without bounds the window is the ten days from now. The slack of 1e-5 day, just under a
    // second, covers what is lost in writing the time as text.
    EXPECT_GE(day, now - 1e-5);
    EXPECT_LT(day, now + 10);
    const std::string bounded = draws.Date(false, kDateOnly, low, high, now);
    // Ten characters hold a date with a four-digit year and leave no room for a time.
    EXPECT_EQ(bounded.size(), 10u) << bounded;
    ASSERT_TRUE(nuvdate::ParseDateText(bounded, 1036, day)) << bounded;
    EXPECT_GE(day, low);
    EXPECT_LE(day, high);
    EXPECT_TRUE(nuvdate::ParseDateText(draws.Date(false, kTimeOnly, low, high, now), 1036, day));
    // An unknown date format gives an empty text.
    EXPECT_EQ(draws.Date(false, 9, low, high, now), "");
  }
}

TEST(RandomAnswers, ASeedRepeatsItsAnswers) {
  // Joins every kind of draw into one string, so a change in how many numbers any of them takes
  // shows up in the draws after it.
  auto run = [](std::uint32_t seed) {
    CRandomSequence sequence(seed);
    CRandomAnswers draws(sequence);
    std::string out;
    for (int i = 0; i < 50; ++i) {
      out += draws.Numeric(true, -5, 5, true) + "|" + draws.Open(true, "abcdef", 0) + "|";
      for (auto code : draws.Closed({{1, false}, {2, true}, {3, false}}, 2, true))
        out += std::to_string(code);
      out += "|" + draws.Date(false, kDateOnly, 40000, 40100, 0) + "\n";
    }
    return out;
  };
  EXPECT_EQ(run(1234), run(1234));
  // Guards against a seed that is ignored, which the line above would not notice.
  EXPECT_NE(run(1234), run(1235));
}
