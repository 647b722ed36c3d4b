// The condition builder's rules: row kinds in turn, typed values checked and
// stored, rows changed and removed.
#include "mailer/sending/ConditionBuilder.h"

#include <gtest/gtest.h>

using namespace postrel;

TEST(ConditionBuilder, ValuesAreCheckedAndStoredByFieldType) {
  struct {
    int type, op;
    const char* value;
    char sep;
    EValueCheck check;
    const char* shown;
    const char* stored;
  } cases[] = {
      {1, 0, "True", '.', EValueCheck::ok, "True", "True"},
      {1, 0, "vrai", '.', EValueCheck::ok, "vrai", "vrai"},
      {1, 0, "OUI", '.', EValueCheck::ok, "OUI", "OUI"},
      {1, 0, "-1", '.', EValueCheck::ok, "-1", "-1"},
      {1, 0, "Null", '.', EValueCheck::incorrectValue, "", ""},
      {1, 0, "1", '.', EValueCheck::incorrectValue, "", ""},
      {4, 2, "Null", '.', EValueCheck::incorrectOperator, "", ""},
      {8, 3, "Null", '.', EValueCheck::incorrectOperator, "", ""},
      {4, 0, "Null", '.', EValueCheck::ok, "Null", "Null"},
      {7, 0, "12.5", ',', EValueCheck::ok, "12,5", "12.5"},
      {7, 0, "12,5", ',', EValueCheck::ok, "12,5", "12.5"},
      {7, 0, "12,5", '.', EValueCheck::ok, "12.5", "12.5"},
      {4, 0, "abc", '.', EValueCheck::incorrectValue, "", ""},
      {8, 0, "12/31/1980", '.', EValueCheck::ok, "12/31/1980", "12/31/1980"},
      {8, 0, "soon", '.', EValueCheck::incorrectValue, "", ""},
      {10, 0, "Paris, France", '.', EValueCheck::ok, "Paris, France", "Paris, France"},
      {12, 1, "a;b|c", '.', EValueCheck::ok, "a;b|c", "a;b|c"},
  };
  for (const auto& c : cases) {
    std::string shown, stored;
    EXPECT_EQ(CheckValue(c.type, c.op, c.value, c.sep, shown, stored), c.check) << c.value;
    if (c.check == EValueCheck::ok) {
      EXPECT_EQ(shown, c.shown) << c.value;
      EXPECT_EQ(stored, c.stored) << c.value;
    }
  }
}

TEST(ConditionBuilder, ConditionsAndBondsAlternateAndRemoveTogether) {
  CConditionBuilder b;
  EValueCheck check;
  EXPECT_FALSE(b.IsLogicalInsertion(1));
  // An empty list takes a condition, never a bond.
  ASSERT_TRUE(b.Insert("Ville", 10, 0, "Paris, France", 1, '.', check));
  EXPECT_FALSE(b.rows[0].isBond);
  EXPECT_EQ(b.rows[0].value, "Paris, France");  // the comma is stored as typed
  EXPECT_EQ(b.rows[0].text, "Ville = Paris, France");
  // After a condition, Insert adds a bond whatever the value box holds.
  ASSERT_TRUE(b.Insert("Age", 4, 0, "garbage", 0, '.', check));
  EXPECT_TRUE(b.rows[1].isBond);
  EXPECT_FALSE(b.Insert("Age", 4, 2, "", 0, '.', check));  // empty value: nothing
  EXPECT_FALSE(b.Insert("Age", 4, 2, "x", 0, '.', check));
  EXPECT_EQ(check, EValueCheck::incorrectValue);
  ASSERT_TRUE(b.Insert("Age", 4, 2, "30", 0, '.', check));
  EXPECT_EQ(GetCondition(b.rows), " WHERE  [Ville]='Paris, France' AND [Age]>30");
  // Edit keeps the row's kind.
  b.selected = 1;
  ASSERT_TRUE(b.Edit("", 0, 0, "", 1, '.', check));
  EXPECT_EQ(b.rows[1].text, "      OR");
  b.selected = 2;
  ASSERT_TRUE(b.Edit("Age", 4, 3, "40", 0, '.', check));
  EXPECT_EQ(b.rows[2].op, "3");
  // Removing the last condition of C1, OR, C2 leaves C1, OR.
  b.Remove();
  ASSERT_EQ(b.rows.size(), 2u);
  EXPECT_TRUE(b.rows[1].isBond);
  EXPECT_TRUE(b.IsLogicalInsertion(0));
  // Removing the first condition takes its bond along.
  b.selected = 0;
  b.Remove();
  EXPECT_TRUE(b.rows.empty());
  b.Remove();  // nothing selected, nothing happens
}

TEST(ConditionBuilderTyping, ASingleLetterIsCompletedIntoItsKeywordAndTheMenuInsertsTheWords) {
  struct {
    const char* text;
    int language;
    const char* tail;
  } cases[] = {{"t", 0, "rue"}, {"T", 0, "rue"}, {"v", 0, "rai"}, {"f", 0, "aux"}, {"f", 1, "alse"},
               {"n", 0, "on"},  {"N", 1, "o"},   {"y", 0, "es"},  {"o", 0, "ui"},  {"x", 0, ""},
               {"tr", 0, ""},   {"", 0, ""}};
  for (const auto& c : cases) EXPECT_EQ(KeywordTail(c.text, c.language), c.tail) << c.text << c.language;
  EXPECT_EQ(KeywordOfItem(1), "True");
  EXPECT_EQ(KeywordOfItem(3), "False");
  EXPECT_EQ(KeywordOfItem(5), "Yes");
  EXPECT_EQ(KeywordOfItem(7), "No");
  EXPECT_EQ(KeywordOfItem(0), "Null");
  EXPECT_EQ(KeywordOfItem(2), "");
}
