#include "nuvcmn/StaticTools.h"

#include <gtest/gtest.h>

TEST(StaticTools, EstDoubleAcceptsDecimalNumbersOnly) {
  struct Case { const char* text; bool alwaysPoint; bool ok; double value; } cases[] = {
      {"12.5", true, true, 12.5}, {"  -3 ", true, true, -3}, {"+4.", true, true, 4},
      {".5", true, true, 0.5}, {"1e3", true, true, 1000}, {"2,5", false, true, 2.5},
      {"2,5", true, false, 0}, {"1.2.3", false, false, 0}, {"1,2.3", false, false, 0},
      {"", true, false, 0}, {"abc", true, false, 0}, {"12abc", true, false, 0},
      {"inf", true, false, 0}, {"nan", true, false, 0}, {"0x10", true, false, 0},
      {"1e", true, false, 0}, {"-", true, false, 0}, {".", true, false, 0}};
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(CStaticTools::EstDouble(c.text, v, c.alwaysPoint), c.ok) << c.text;
    if (c.ok) { EXPECT_DOUBLE_EQ(v, c.value) << c.text; }
  }
}

TEST(StaticTools, EstLongAcceptsWhole32BitNumbers) {
  struct Case { const char* text; bool ok; long value; } cases[] = {
      {"0", true, 0}, {" 42 ", true, 42}, {"-2147483648", true, -2147483648L},
      {"2147483647", true, 2147483647L}, {"2147483648", false, 0}, {"+7", true, 7},
      {"1.0", false, 0}, {"", false, 0}, {"12a", false, 0}, {"--1", false, 0}};
  for (const auto& c : cases) {
    long v = -1;
    EXPECT_EQ(CStaticTools::EstLong(c.text, v), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
  }
}

TEST(StaticTools, ToLongAndToUtf8) {
  EXPECT_EQ(CStaticTools::ToLong("123abc"), 123);
  EXPECT_EQ(CStaticTools::ToLong("x"), 0);
  EXPECT_EQ(CStaticTools::ToUTF8(u"été €"), "été €");
  EXPECT_EQ(CStaticTools::ToUTF8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(CStaticTools::ToUTF8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(CStaticTools::FormatDoubleAsEnglish("%.2f", 3.14159), "3.14");
}
