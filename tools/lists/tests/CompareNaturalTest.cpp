// Natural order and the typed comparison of list items: the texts users
// see sorted, random texts for the order's laws, typed values by their sign.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tools/lists/CompareNatural.h"

using nuvratools::CListValue;
using nuvratools::CompareItems;
using nuvratools::CompareNatural;

namespace {

// The comparisons promise a sign, not a size, so results are reduced to -1, 0 or 1 before they are
// checked.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(CompareNatural, OrdersTextsAsUsersRead) {
  struct SCase {
    const char* a;
    const char* b;
    int sign;
  };
  // Digit runs count as numbers, and blanks and leading zeros do not separate texts: "a005", "a5"
  // and "a 5" are equal. A lone zero still counts against nothing, so "a0" comes after "a" and "0"
  // after the empty text.
  const SCase cases[] = {
      {"item2", "item10", -1}, {"item10", "item2", 1}, {"a05", "a5", 0},  {"a005", "a5", 0},
      {"a 5", "a5", 0},        {"a05", "a005", 0},     {"a", "a0", -1},   {"a0", "a", 1},
      {"abc", "ABC", 0},       {"x9y", "x10y", -1},    {"", "", 0},       {"", "a", -1},
      {"Q12b", "Q12a", 1},     {"v1.10", "v1.9", 1},   {"été", "ÉTÉ", 0}, {"10", "9", 1},
      {"007", "7", 0},         {"a1b2", "a1b10", -1},  {"0", "", 1},      {"z", "a100", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sign(CompareNatural(c.a, c.b, true)), c.sign) << c.a << " vs " << c.b;
  // With the last argument false, case matters; which of the two comes first is left open.
  EXPECT_NE(CompareNatural("abc", "ABC", false), 0);
}

// Random texts over letters, blanks and digits with zeros: the order is
// antisymmetric and transitive.
TEST(CompareNatural, RandomTextsFollowTheLawsOfAnOrder) {
  std::mt19937 random(20261217);
  // Few letters in both cases, a blank and doubled zeros make texts that differ in bytes but
  // compare equal turn up often, which is where an order most easily breaks its laws.
  const std::string alphabet = "aAb 0015989";
  auto text = [&] {
    // Lengths run from 0 to 6, so empty texts take part too.
    std::string s(random() % 7, ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  std::vector<std::string> texts(300);
  for (auto& t : texts) t = text();
  // Every pair is tried both ways round, including each text with itself, which can pass only with
  // a result of 0.
  for (const auto& a : texts)
    for (const auto& b : texts) {
      ASSERT_EQ(Sign(CompareNatural(a, b, true)), -Sign(CompareNatural(b, a, true)))
          << a << "|" << b;
    }
  for (int k = 0; k < 200000; ++k) {
    const auto& a = texts[random() % texts.size()];
    const auto& b = texts[random() % texts.size()];
    const auto& c = texts[random() % texts.size()];
    const int ab = Sign(CompareNatural(a, b, true));
    const int bc = Sign(CompareNatural(b, c, true));
    if (ab > 0 || bc > 0) continue;
    // a <= b <= c: a < c as soon as one step is strict, else a == c.
    ASSERT_EQ(Sign(CompareNatural(a, c, true)), ab < 0 || bc < 0 ? -1 : 0)
        << a << "|" << b << "|" << c;
  }
}

// Prefix, number without leading zero, suffix: the numbers decide as numbers.
TEST(CompareNatural, DigitRunsAgreeWithTheirNumbers) {
  std::mt19937 random(7);
  for (int k = 0; k < 20000; ++k) {
    // The numbers run from 1 to 1000000 and often differ in length. Q999_r must come before
    // Q1000_r, though a plain comparison of characters would put it after.
    const unsigned long long x = random() % 1000000 + 1, y = random() % 1000000 + 1;
    const std::string a = "Q" + std::to_string(x) + "_r", b = "Q" + std::to_string(y) + "_r";
    ASSERT_EQ(Sign(CompareNatural(a, b, true)), x < y ? -1 : x > y ? 1 : 0) << a << " " << b;
  }
}

// Serves texts and values from a map keyed by item data. An unknown key makes at() throw, so a
// mistyped case fails loudly, and `value` may be null when only the text is wanted.
class CValues : public nuvratools::CItemTextSource {
 public:
  std::map<std::intptr_t, std::pair<std::string, CListValue>> items;
  bool GetItemTextAndValue(std::intptr_t data, int, std::string& text,
                           CListValue* value) const override {
    const auto& item = items.at(data);
    text = item.first;
    if (value) *value = item.second;
    return true;
  }
};

CListValue Real(double v, CListValue::Type type = CListValue::R8) {
  CListValue value;
  value.type = type;
  value.real = v;
  return value;
}

// Both the signed and the unsigned field are filled, so the helper serves either kind of type; a v
// of -1 becomes the largest unsigned number.
CListValue Integer(std::int64_t v, CListValue::Type type) {
  CListValue value;
  value.type = type;
  value.integer = v;
  value.unsigned_ = static_cast<std::uint64_t>(v);
  return value;
}

TEST(CompareItems, TypedValuesOrderBySignAndMixedTypesByText) {
  CValues view;
  // The values are picked to break shortcuts. A difference of 0.4 cut to an int would be 0, 6e12
  // does not fit an int, and the smallest I4 minus the largest overflows. The largest UI8 would
  // look like -1 if read as signed.
  view.items = {
      {1, {"b", Real(0.5)}},
      {2, {"a", Real(0.9)}},
      {3, {"x", Real(-3e12)}},
      {4, {"y", Real(3e12)}},
      {5, {"d1", Real(45000.0, CListValue::Date)}},
      {6, {"d2", Real(45000.0 + 0.4 / 86400, CListValue::Date)}},  // 0.4 s later
      {7, {"item10", Integer(10, CListValue::I4)}},
      {8, {"item9", Real(9.0)}},  // another type: by text
      {9, {"n", Integer(-2147483647 - 1, CListValue::I4)}},
      {10, {"m", Integer(2147483647, CListValue::I4)}},
      {11, {"z", Integer(1, CListValue::UI2)}},  // a type not compared
      {12, {"a", Integer(2, CListValue::UI2)}},
      {13, {"item2", {}}},
      {14, {"item10", {}}},
      {15, {"t", Integer(0xFFFFFFFFFFFFFFFFull, CListValue::UI8)}},
      {16, {"u", Integer(1, CListValue::UI8)}},
  };
  struct SCase {
    std::intptr_t a, b;
    int sign;
  };
  // Items 1 and 2 have texts in the opposite order to their values, so the value has to win. Items
  // 11 and 12 differ in both text and value but still compare equal, while 13 and 14 carry default
  // values and fall back to natural order of text.
  const SCase cases[] = {{1, 2, -1},  {2, 1, 1},    {3, 4, -1},  {4, 3, 1},   {5, 6, -1},
                         {6, 5, 1},   {7, 8, 1},    {8, 7, -1},  {9, 10, -1}, {10, 9, 1},
                         {11, 12, 0}, {13, 14, -1}, {15, 16, 1}, {1, 1, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Sign(CompareItems(c.a, c.b, &view, 0)), c.sign) << c.a << " vs " << c.b;
  // Without a source there is nothing to compare, and the items count as equal.
  EXPECT_EQ(CompareItems(1, 2, nullptr, 0), 0);
}

}  // namespace
