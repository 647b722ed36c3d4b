// Scores, thresholds and best-pair selection against hand counts and a
// plain multiset oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "campaign/reconcile/CaptionSimilarity.h"

using tide::NGramComparer;
using tide::SNGramSettings;

namespace {

// The options and the gram length are set first, so they are in force when the texts arrive.
float ScoreOf(const char* a, const char* b, int n, bool caseInsensitive, bool trim,
              bool bothEmpty) {
  NGramComparer c;
  c.caseInsensitive = caseInsensitive;
  c.trimWhitespace = trim;
  c.SetGramLength(n);
  c.SetFirstText(a);
  c.SetSecondText(b);
  return c.Score(bothEmpty);
}

}  // namespace

// The score is twice the number of common grams divided by the grams of both texts. Each text is
// padded with n-1 '#' on both sides and the last window is left out. With n 2, abc gives #A, AB,
// BC and abd gives #A, AB, BD: 2 common, so 4/6. With n 3 each has 4 grams and 2 are common, so
// 4/8.
TEST(CaptionSimilarity, ScoresOfTheRule) {
  struct Case {
    const char *a, *b;
    int n;
    // `bothEmpty` is the score for two texts without grams. That happens with n 2, where an empty
    // text pads to "##" and its only window is dropped. With n 3 it pads to "####", keeps one
    // "###" gram, and two empty texts score 1 regardless of the flag.
    bool ci, trim, bothEmpty;
    float score;
  } cases[] = {
      {"abc", "abd", 2, true, true, false, 4.0f / 6.0f},
      {"Q12a", "Q12b", 2, true, true, false, 0.75f},
      {"night", "nacht", 2, true, true, false, 0.4f},
      {"abc", "abd", 3, true, true, false, 0.5f},
      {"AGE", "age", 2, true, true, false, 1.0f},
      {"AGE", "age", 2, false, true, false, 0.0f},
      {"a", "a ", 2, true, true, false, 1.0f},
      {"a", "a ", 2, true, false, false, 2.0f / 3.0f},
      {"", "", 2, true, true, true, 1.0f},
      {"", "", 2, true, true, false, 0.0f},
      {"", "", 3, true, true, false, 1.0f},
      {"", "xyz", 2, true, true, false, 0.0f},
      {"   ", "", 2, true, true, true, 1.0f},
      {"   ", "", 2, true, true, false, 0.0f},
      {"caf\xC3\xA9", "CAF\xC3\x89", 2, true, true, false, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScoreOf(c.a, c.b, c.n, c.ci, c.trim, c.bothEmpty), c.score)
        << c.a << " / " << c.b << " n=" << c.n;
}

TEST(CaptionSimilarity, GramTablesFollowTheRule) {
  NGramComparer c;
  // Three grams, #A, AB and BC. The closing C# is the window left out.
  EXPECT_EQ(c.SetFirstText("abc"), 3u);
  EXPECT_EQ(c.GramOccurrences(true, U"#A"), 1u);
  EXPECT_EQ(c.GramOccurrences(true, U"C#"), 0u);
  // Changing the length splits the text already set again: "##ABC##" now has four grams, ##A, #AB,
  // ABC and BC#.
  c.SetGramLength(3);
  EXPECT_EQ(c.firstGramCount, 4u);
  EXPECT_EQ(c.GramOccurrences(true, U"BC#"), 1u);
  EXPECT_EQ(c.GramOccurrences(true, U"C##"), 0u);
  c.SetGramLength(5);
  c.SetSecondText("aaaaaa");
  // The first argument picks the side, false being the second text. Six letters hold two windows
  // of five, and the four '#' in front add mixed grams such as ####A.
  EXPECT_EQ(c.GramOccurrences(false, U"AAAAA"), 2u);
  EXPECT_EQ(c.GramOccurrences(false, U"####A"), 1u);
}

TEST(CaptionSimilarity, Thresholds) {
  SNGramSettings s;
  EXPECT_EQ(tide::GetNGramThreshold(s), 0.95f);
  // Thresholds are stored in percent and returned as a fraction.
  s.nGramThreshold = 50;
  EXPECT_EQ(tide::GetNGramThreshold(s), 0.5f);
  s.enableNGramAnalysis = 0;
  // With the analysis switched off the stored 50 is ignored and the default of 0.95 applies.
  EXPECT_EQ(tide::GetNGramThreshold(s), 0.95f);
  s.enableNGramAnalysis = 1;
  s.nGramThreshold = 75;
  // A score equal to the threshold is not similar.
  EXPECT_FALSE(tide::NGramSimilar("Q12a", "Q12b", true, false, s));
  // The pair shares 3 of 4 grams on each side, 6/8 = 0.75, which is above 0.74.
  s.nGramThreshold = 74;
  EXPECT_TRUE(tide::NGramSimilar("Q12a", "Q12b", true, false, s));
  s.nGramLength = 1;  // raised to 2
  EXPECT_TRUE(tide::NGramSimilar("Q12a", "Q12b", true, false, s));
}

namespace {

struct SPairRun {
  std::vector<std::string> left, right;
  std::vector<std::pair<std::size_t, std::size_t>> pairs = {};
  void Run(int threshold) {
    SNGramSettings s;
    s.nGramThreshold = threshold;
    tide::SBestPairInput in;
    // The items are plain positions, so a committed pair tells which of several equal texts was
    // taken.
    for (std::size_t i = 0; i < left.size(); ++i) in.left.push_back(i);
    for (std::size_t i = 0; i < right.size(); ++i) in.right.push_back(i);
    in.leftText = [this](std::size_t i) { return left[i]; };
    in.rightText = [this](std::size_t i) { return right[i]; };
    in.commit = [this](std::size_t l, std::size_t r) { pairs.emplace_back(l, r); };
    tide::SelectBestPairs(in, s);
  }
};

}  // namespace

TEST(CaptionSimilarity, BestPairTies) {
  using P = std::vector<std::pair<std::size_t, std::size_t>>;
  {
    // The first exact right item wins even when a later one is exact too.
    SPairRun r{{"Age"}, {"age", "AGE"}};
    r.Run(50);
    EXPECT_EQ(r.pairs, (P{{0, 0}}));
  }
  {
    // Equal scores for one right item: the later left item wins.
    SPairRun r{{"Q12a", "Q12c"}, {"Q12b"}};
    // Both left items score 0.75 against Q12b, above the 0.5 asked for.
    r.Run(50);
    EXPECT_EQ(r.pairs, (P{{1, 0}}));
  }
  {
    // Same left item, equal scores: the later right item wins.
    SPairRun r{{"Q12a"}, {"Q12b", "Q12c"}};
    r.Run(50);
    EXPECT_EQ(r.pairs, (P{{0, 1}}));
  }
  {
    // An exact match taken in the first pass hides older candidates.
    SPairRun r{{"Q12b", "Q12a"}, {"Q12a", "zz"}};
    // Left item 0 scores 0.75 with right item 0, but left item 1 matches it exactly and takes it.
    // Left item 0 shares no gram with "zz" and stays unpaired.
    r.Run(50);
    EXPECT_EQ(r.pairs, (P{{1, 0}}));
  }
  {
    // Below the threshold nothing is paired.
    SPairRun r{{"night"}, {"nacht"}};
    // The pair shares #N and HT out of five grams each, 4/10 = 0.4. That equals the threshold, and
    // a score has to exceed it.
    r.Run(40);
    EXPECT_TRUE(r.pairs.empty());
  }
}

TEST(CaptionSimilarity, SeededAgainstMultisetOracle) {
  // The environment variable NUV_SEEDS changes the number of rounds. Each round depends on its
  // seed alone, so a reported seed can be repeated.
  int seeds = std::getenv("NUV_SEEDS") ? std::atoi(std::getenv("NUV_SEEDS")) : 200;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    auto word = [&]() {
      std::string w;
      // Lengths run from 0 to 6, so empty texts come up as well.
      int len = static_cast<int>(rng() % 7);
      for (int i = 0; i < len; ++i) w.push_back("aAbB c"[rng() % 6]);
      return w;
    };
    std::string a = word(), b = word();
    int n = 2 + static_cast<int>(rng() % 3);
    // Oracle: no trimming, no case folding, every window but the last.
    auto grams = [&](const std::string& t) {
      std::string pad(static_cast<std::size_t>(n - 1), '#');
      std::string p = pad + t + pad;
      std::vector<std::string> g;
      // The strict comparison drops the last window: "#abc#" with n 2 has size 5, so i stops at 2.
      for (std::size_t i = 0; i + n < p.size(); ++i) g.push_back(p.substr(i, n));
      // set_intersection needs sorted input. It keeps repeats, counting a gram as often as it
      // occurs in both texts.
      std::sort(g.begin(), g.end());
      return g;
    };
    auto ga = grams(a), gb = grams(b);
    std::vector<std::string> common;
    std::set_intersection(ga.begin(), ga.end(), gb.begin(), gb.end(), std::back_inserter(common));
    float expect;
    // Equal texts score 1 only when not empty. Two empty ones go on to the gram counts: 0 for n 2,
    // which has no grams, and 1 for longer grams.
    if (!a.empty() && a == b)
      expect = 1.0f;
    else if (ga.empty() && gb.empty())
      expect = 0.0f;
    else
      expect = static_cast<float>(2.0 * common.size()) / static_cast<float>(ga.size() + gb.size() + 0.0);
    EXPECT_EQ(ScoreOf(a.c_str(), b.c_str(), n, false, false, false), expect)
        << "seed " << seed << " '" << a << "' '" << b << "' n=" << n;
    // A prepared second text scores as one set directly, folded and trimmed too.
    NGramComparer direct;
    direct.SetGramLength(n);
    direct.SetFirstText(a);
    direct.SetSecondText(b);
    NGramComparer prepared = direct;
    NGramComparer::SPrepared side = prepared.Prepare(b);
    // Another text is put in between, so the score can match only if the prepared side replaces
    // all of it.
    prepared.SetSecondText("unrelated");
    prepared.SetSecondPrepared(side);
    EXPECT_EQ(prepared.Score(true), direct.Score(true)) << "seed " << seed;
  }
}

// The pair index and the bucket bound may leave out only pairs that score
// neither 1 nor above the threshold, and the same-gram lists are exactly the
// pairs scoring 1.
TEST(CaptionSimilarity, PairIndexLeavesOutOnlyPairsThatCannotScore) {
  std::mt19937 random(7);
  // Few, short and overlapping pieces make equal texts and shared grams frequent. Case variants,
  // blanks, a non-ASCII letter and an empty piece cover folding and trimming.
  const char* pieces[] = {"ab", "ba", "a", "b", " ", "Ab", "é", "abab", ""};
  auto text = [&] {
    std::string t;
    for (int k = static_cast<int>(random() % 6); k > 0; --k) t += pieces[random() % 9];
    return t;
  };
  for (int n : {2, 3, 4})
    for (int threshold : {0, 40, 80, 95, 100})
      for (bool caseInsensitive : {true, false}) {
        NGramComparer base;
        base.caseInsensitive = caseInsensitive;
        base.SetGramLength(n);
        std::vector<NGramComparer::SPrepared> rights;
        tide::CPairIndex index(static_cast<float>(threshold) / 100.0f);
        for (int i = 0; i < 120; ++i) {
          // `rights` and the index grow in step, because the index answers with positions that are
          // compared with `r` below.
          rights.push_back(base.Prepare(text()));
          index.Add(rights.back());
        }
        std::vector<int> reach;
        for (int l = 0; l < 60; ++l) {
          const NGramComparer::SPrepared left = base.Prepare(text());
          NGramComparer c = base;
          c.SetFirstPrepared(left);
          index.Reachable(left, reach);
          // Null when no added text has the same grams.
          const std::vector<int>* same = index.SameGrams(left);
          for (int r = 0; r < static_cast<int>(rights.size()); ++r) {
            c.SetSecondPrepared(rights[static_cast<std::size_t>(r)]);
            const float score = c.Score(false);
            const bool listed = same && std::find(same->begin(), same->end(), r) != same->end();
            // Checked in both directions: a listed pair must score 1 and a pair scoring 1 must be
            // listed. Two empty texts with n 2 score 0 here, so they must not be listed.
            EXPECT_EQ(listed, score == 1.0f)
                << "n " << n << " threshold " << threshold << " pair " << l << ',' << r;
            // Checked in one direction only: the index and the bound may let through pairs that
            // score too low, but may not lose one above the threshold. At threshold 100 no score
            // qualifies, which leaves the same-gram check.
            if (score > static_cast<float>(threshold) / 100.0f) {
              // The binary search also requires Reachable to deliver its positions in ascending
              // order.
              EXPECT_TRUE(std::binary_search(reach.begin(), reach.end(), r))
                  << "n " << n << " threshold " << threshold << " score " << score;
              EXPECT_TRUE(c.MayScoreAbove(static_cast<float>(threshold) / 100.0f))
                  << "n " << n << " threshold " << threshold << " score " << score;
            }
          }
        }
      }
}
