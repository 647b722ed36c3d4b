// Repeated segments: the cases of detection, the file and its refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

#include "analysis/openended/tests/Helpers.h"

using namespace zizuzoz;
using namespace zizuzoz::ouvtest;

namespace {

// Returns each segment's text with its frequency, and on the way checks that the occurrence list
// has one item per occurrence and equals the list from GetAnswersOfSegment. A segment found twice
// in a single answer therefore has two items.
std::map<std::string, int> SegmentsOf(std::vector<std::string> answers) {
  Folder f;
  COuvCorpus c(Source(f, std::move(answers)));
  EXPECT_TRUE(c.Open());
  EXPECT_TRUE(c.OpenSegments());
  std::map<std::string, int> out;
  for (int i = 0; i < c.GetSegmentCount(); ++i) {
    const COuvSegment* s = c.GetSegment(i);
    EXPECT_EQ(static_cast<int>(s->occurrences.size()), s->frequency) << s->text;
    std::vector<std::int32_t> answers2;
    c.GetAnswersOfSegment(i, answers2);
    EXPECT_EQ(answers2, s->occurrences) << s->text;
    out[s->text] = s->frequency;
  }
  return out;
}

}  // namespace

// A part of a longer segment is listed only when it occurs more often than the longer one: "tres
// bon" (3) stands beside "tres bon produit" (2), but "bon produit" (2) does not. Word order
// matters, so "prix bas" and "bas prix" do not add up, and single words are not segments.
TEST(OuvSegments, TableOfCorpora) {
  struct Case {
    std::vector<std::string> answers;
    std::map<std::string, int> segments;
  } cases[] = {
      {{"tres bon produit", "tres bon produit", "tres bon"}, {{"tres bon", 3}, {"tres bon produit", 2}}},
      {{"tres bon", "tres bon"}, {{"tres bon", 2}}},
      {{"un deux", "trois quatre"}, {}},
      {{"prix bas", "bas prix", "prix"}, {}},
      {{"prix bas", "bas", "prix bas"}, {{"prix bas", 2}}},
      {{"bon prix bon prix"}, {{"bon prix", 2}}},
      {{"z a b", "z a b", "x"}, {{"z a b", 2}}},
      {{"", "", ""}, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(SegmentsOf(k.answers), k.segments) << k.answers[0];
}

TEST(OuvSegments, FileLoadsBackAndBadFilesAreRefused) {
  Folder f;
  COuvCorpus c(Source(f, {"tres bon produit", "tres bon produit", "tres bon"}));
  ASSERT_TRUE(c.Open());
  ASSERT_TRUE(c.OpenSegments());
  std::string bytes;
  ASSERT_TRUE(ReadFile(c.SegmentsPath(), bytes));
  // The layout: count 2, the new-class tag and name, then the later class tag.
  EXPECT_EQ(bytes.substr(0, 16), std::string("\x02\0\xFF\xFF\x01\0\x08\0" "CSegment", 16));
  // A later segment refers back to the class already named, by the 16-bit tag 0x8001 stored low
  // byte first.
  EXPECT_NE(bytes.find(std::string("\x01\x80", 2)), std::string::npos);
  std::vector<std::unique_ptr<COuvSegment>> back;
  std::string why;
  ASSERT_TRUE(COuvCorpus::ReadSegments(bytes, c.GetPlainCount(), c.GetAnswerCount(), back, why));
  // Writing the loaded segments must give the same bytes, so reading loses nothing and keeps their
  // order.
  EXPECT_EQ(COuvCorpus::WriteSegments(back), bytes);
  // Positions past the corpus, a bad schema, a lying count.
  EXPECT_FALSE(COuvCorpus::ReadSegments(bytes, 1, c.GetAnswerCount(), back, why));
  EXPECT_FALSE(COuvCorpus::ReadSegments(bytes, c.GetPlainCount(), 1, back, why));
  std::string schema = bytes;
  // Byte 4 follows the 2-byte count and the 2-byte tag and is the low byte of the schema, written
  // as 1.
  schema[4] = 2;
  EXPECT_FALSE(COuvCorpus::ReadSegments(schema, 9, 9, back, why));
  // Six bytes announce a huge count with no segment behind it; the next case cuts two bytes from
  // the end of a valid file.
  EXPECT_FALSE(COuvCorpus::ReadSegments(std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6), 9, 9, back, why));
  EXPECT_FALSE(COuvCorpus::ReadSegments(bytes.substr(0, bytes.size() - 2), 9, 9, back, why));
  // A damaged file on disk is rebuilt on opening.
  ASSERT_TRUE(WriteFileAtomic(c.SegmentsPath(), schema));
  // Loading alone refuses the damaged file, while OpenSegments falls back to detecting the two
  // segments again.
  EXPECT_FALSE(c.LoadSegments());
  ASSERT_TRUE(c.OpenSegments());
  EXPECT_EQ(c.GetSegmentCount(), 2);
}

TEST(OuvSegments, GroupedDetectionEqualsThePairwiseSteps) {
  unsigned seeds = 40;
  // NUV_SEEDS changes the number of random corpora; 0 runs none.
  if (const char* env = std::getenv("NUV_SEEDS")) seeds = static_cast<unsigned>(std::atoi(env));
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(seed);
    // Only 2 to 6 different words and answers of 0 to 8 words make repeats, overlaps and empty
    // answers frequent.
    int n = 1 + static_cast<int>(rng() % 25), vocabulary = 2 + static_cast<int>(rng() % 5);
    std::vector<std::string> answers;
    for (int i = 0; i < n; ++i) {
      std::string a;
      int len = static_cast<int>(rng() % 9);
      for (int w = 0; w < len; ++w) a += std::string(1, static_cast<char>('a' + rng() % vocabulary)) + " ";
      answers.push_back(a);
    }
    Folder f;
    COuvCorpus c(Source(f, answers));
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.BuildSegments());
    std::vector<std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>>> grouped, pairwise;
    for (int i = 0; i < c.GetSegmentCount(); ++i)
      grouped.emplace_back(c.GetSegment(i)->words, c.GetSegment(i)->occurrences);
    // The same corpus is built a second time with the pairwise method. The first result is already
    // copied into `grouped`, and the comparison covers words, occurrences and the order of the
    // segments.
    c.SetPairwiseSegments(true);
    ASSERT_TRUE(c.BuildSegments());
    for (int i = 0; i < c.GetSegmentCount(); ++i)
      pairwise.emplace_back(c.GetSegment(i)->words, c.GetSegment(i)->occurrences);
    ASSERT_EQ(grouped, pairwise) << "seed " << seed;
  }
}
