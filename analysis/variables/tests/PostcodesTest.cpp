// The postcode classification as tables: keys of answers (central London's
// lettered districts included), the label and postcode files with their
// skipped lines, the level numbers, and hostile files (a line of 64 MB with
// no tab, a million labels) ending with bounded memory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/variables/Postcodes.h"

using namespace zizuzoz;

namespace {

TEST(Postcodes, AnswersKeyedInTheirEightCharacterForm) {
  const struct {
    const char* answer;
    const char* key;
  } cases[] = {
      {"sw19 2ab", "SW19 2AB"},  {"m1 1ae", "M  1 1AE"},   {"b33 8th", "B 33 8TH"},
      {"  sw1 9ab  ", "SW 1 9AB"}, {"SW19AB", "SW 1 9AB"}, {"SW1A 1AA", "SW1A 1AA"},
      {"W1A 0AX", "W 1A 0AX"},   {"ec1a 1bb", "EC1A 1BB"}, {"AB 1CD", ""},
      {"123", ""},               {"SW123 4AB", ""},         {"1W1 1AA", ""},
      {"SW1 AAA", ""},           {"SW1 11A", ""},           {"SWA1 1AA", ""},
      {"", ""},                  {"s.w.1-9a.b", "SW 1 9AB"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalisePostcode(c.answer), c.key) << c.answer;
}

TEST(Postcodes, FilesClassifyEachAnswerAtTheLevel) {
  std::istringstream labelFile("A\tAffluent\nB\tComfortable\r\nskipped line\nC\tModerate\textra\nC\tModerate\n");
  SPostcodeLabels labels;
  SMessage error;
  ASSERT_TRUE(ReadPostcodeLabels(labelFile, labels, error));
  EXPECT_EQ(labels.shorts, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(labels.longs[1], "Comfortable");
  EXPECT_EQ(FindPostcodeLabel(labels, "c"), 3);
  EXPECT_EQ(FindPostcodeLabel(labels, "D"), 0);
  const std::string file =
      "SW19 2AB\ta\t1\tx\n"      // lower-case class label matched
      "M  1 1AE\tB\n"            // no field for level 2
      "W 1A 0AX\tC\t2\n"
      "B 33 8TH\tZ\t3\n"         // a class without label
      "SW19 2AB\tB\t1\n";        // a later line wins
  const std::vector<std::string> answers = {"sw19 2ab", "m1 1ae", "W1A 0AX", "b33 8th", "not one", "E1 6AN"};
  std::istringstream level1(file);
  EXPECT_EQ(ClassifyPostcodes(level1, 1, labels, answers), (std::vector<std::int16_t>{1, 1, 2, 3, 3, 3}));
  std::istringstream level2(file);
  SPostcodeLabels groups{{"1", "2", "3"}, {"One", "Two", "Three"}};
  EXPECT_EQ(ClassifyPostcodes(level2, 2, groups, answers), (std::vector<std::int16_t>{0, 3, 1, 2, 3, 3}));
  std::vector<std::int16_t> out;
  EXPECT_FALSE(ClassifyPostcodeFile("/nonexistent/postcodes.txt", 1, labels, answers, out, error));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(error.id, kStrCannotOpenCaptions);
  error = {};
  EXPECT_FALSE(ReadPostcodeLabelFile("/nonexistent/labels.txt", labels, error));
  EXPECT_EQ(error.id, kStrCannotOpenCaptions);
  // Long labels in the responses; the stored level numbers both ways.
  groups.longs[0] = "One";
  EXPECT_EQ(PostcodeResponsesText(groups, true), "One|Two|Three|");
  EXPECT_EQ(PostcodeResponsesText(groups, false), "1|2|3|");
  EXPECT_EQ(PostcodeLevelNumber(2, true), -3);
  EXPECT_EQ(PostcodeLevelNumber(0, false), 1);
  int level = 9;
  bool longText = false;
  ASSERT_TRUE(ReadPostcodeLevelNumber("-3", level, longText));
  EXPECT_EQ(level, 2);
  EXPECT_TRUE(longText);
  ASSERT_TRUE(ReadPostcodeLevelNumber("1", level, longText));
  EXPECT_EQ(level, 0);
  EXPECT_FALSE(longText);
  for (const char* bad : {"", "x", "0", "4", "-4", "1 "}) EXPECT_FALSE(ReadPostcodeLevelNumber(bad, level, longText)) << bad;
}

TEST(Postcodes, HostileFilesEndBounded) {
  // A 64 MB line without a tab, then a good one: the long line is skipped.
  std::string huge(64u << 20, 'x');
  huge += "\nA\tAffluent\n";
  std::istringstream labelFile(std::move(huge));
  SPostcodeLabels labels;
  SMessage error;
  ASSERT_TRUE(ReadPostcodeLabels(labelFile, labels, error));
  EXPECT_EQ(labels.shorts, std::vector<std::string>{"A"});
  // A million labels: refused, nothing kept.
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "L" + std::to_string(i) + "\tLabel\n";
  std::istringstream manyFile(many);
  EXPECT_FALSE(ReadPostcodeLabels(manyFile, labels, error));
  EXPECT_TRUE(labels.shorts.empty());
  EXPECT_EQ(error.id, 64308u);
  EXPECT_NE(Tx(error).find("Too many"), std::string::npos) << error;
  // A postcode file of one huge line classifies nothing and ends.
  std::istringstream postcodes(std::string(8u << 20, '\t'));
  const SPostcodeLabels one{{"A"}, {"Affluent"}};
  EXPECT_EQ(ClassifyPostcodes(postcodes, 1, one, {"SW19 2AB"}), std::vector<std::int16_t>{1});
}

}  // namespace
