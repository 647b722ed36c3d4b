// SelectBestPairs of --size=N campaign questions against N source questions
// (default 1000) by shortcut, short caption and long caption, with texts
// that resemble each other as waves of one study do. Prints the median.
#include "BenchSize.h"
#include "campaign/reconcile/CaptionSimilarity.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The seed is fixed and nothing reseeds it, so equal sizes give equal texts in each process; one
// more or one fewer draw changes all the texts after it.
unsigned g_state = 12345;
// Unsigned arithmetic wraps instead of overflowing, and the shift and mask leave a value from 0 to
// 32767.
unsigned NextRandom() {
  g_state = g_state * 214013u + 2531011u;
  return (g_state >> 16) & 0x7fff;
}

std::string Words(int count) {
  static const char* words[] = {"how",   "often", "do",     "you",    "drink", "coffee", "at",
                                "home",  "work",  "brand",  "which",  "prefer", "morning",
                                "evening", "price", "quality", "taste", "caf\xC3\xA9", "th\xC3\xA9"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += words[NextRandom() % std::size(words)];
  }
  return text;
}

struct SItem {
  std::string shortcut, shortCaption, longCaption;
};

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 1000);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<SItem> campaign, source;
  for (long i = 0; i < n; ++i) {
    SItem item{"Q" + std::to_string(i) + (i % 3 ? "a" : ""), Words(4), Words(18)};
    // The campaign gets its copy before the changes below, which therefore reach the source side
    // only.
    campaign.push_back(item);
    // Most source items are the campaign's with a small change.
    if (NextRandom() % 4) item.shortcut += "b";
    // About one item in three keeps its short caption, one in four its shortcut and one in two its
    // long caption, so roughly one in 24 stays wholly unchanged.
    if (NextRandom() % 3) item.shortCaption += " now";
    if (NextRandom() % 2) item.longCaption = Words(2) + " " + item.longCaption;
    source.push_back(item);
  }
  // Counterparts no longer share an index: with 1000 items, campaign item 0 belongs to source item
  // 999.
  std::reverse(source.begin(), source.end());
  tide::SNGramSettings settings;
  settings.nGramThreshold = 80;
  const char* names[] = {"shortcut", "short caption", "long caption"};
  for (int key = 0; key < 3; ++key) {
    // Returns a copy of the string, so each text SelectBestPairs asks for adds that copy to the
    // measured time.
    auto text = [key](const SItem& item) {
      return key == 0 ? item.shortcut : key == 1 ? item.shortCaption : item.longCaption;
    };
    std::vector<double> ms;
    std::size_t matched = 0;
    for (int r = 0; r < runs; ++r) {
      // The input is filled anew for each run, before the clock starts.
      tide::SBestPairInput in;
      for (long i = 0; i < n; ++i) {
        in.left.push_back(static_cast<std::size_t>(i));
        in.right.push_back(static_cast<std::size_t>(i));
      }
      in.leftText = [&](std::size_t i) { return text(campaign[i]); };
      in.rightText = [&](std::size_t i) { return text(source[i]); };
      // Reset per run, so the line printed gives the last run's pairs and not their sum.
      matched = 0;
      in.commit = [&](std::size_t, std::size_t) { ++matched; };
      auto t0 = std::chrono::steady_clock::now();
      tide::SelectBestPairs(in, settings);
      auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    // Sorting puts the best run first and the worst last; with an even count, the upper of the two
    // middle runs is the median, such as index 2 of 4.
    std::sort(ms.begin(), ms.end());
    std::printf("SelectBestPairs %ld x %ld by %s: %zu pairs, median %.1f ms (best %.1f, worst %.1f, %d runs)\n",
                n, n, names[key], matched, ms[ms.size() / 2], ms.front(), ms.back(), runs);
  }
  return 0;
}
