/*
 * Checks the arithmetic, comparison and printing of script values, which can be numbers, texts,
 * dates or sets of further values. The operators change their left operand in place, so a test
 * builds or copies a value, applies the operator and reads back its kind, number or text. Results
 * that cannot be formed show as an invalid kind. Dates print through a replaceable formatter,
 * which the fixture swaps for a predictable one and resets afterwards.
 */
#include "analysis/study/ValeurScript.h"
#include "nuvcmn/DayNumbers.h"

#include <gtest/gtest.h>

using namespace zizuzoz;

namespace {

using V = CValeurScript;

class ScriptValue : public testing::Test {
 protected:
  // Prints a date as its truncated day number, so expected texts do not depend on the user's date
  // format. The formatter outlasts the test, which is why TearDown has to reset it.
  void SetUp() override { SetDateFormatter([](double day) { return "day " + std::to_string(static_cast<long>(day)); }); }
  void TearDown() override { SetDateFormatter(nullptr); }
};


}  // namespace

TEST_F(ScriptValue, DefaultIsInvalidAndPrintsEmpty) {
  V v;
  EXPECT_EQ(v.m_kind, V::kInvalid);
  EXPECT_EQ(v.ToString(), "");
  // An invalid value does not even equal itself, and ordering against it is false on either side.
  EXPECT_FALSE(v.IsEqual(v));
  EXPECT_FALSE(v.IsLess(V::Number(1)));
  EXPECT_FALSE(V::Number(1).IsLessOrEqual(v));
}

TEST_F(ScriptValue, AdditionTable) {
  // A number and a text are joined with a space. Adding to a set appends only elements it lacks,
  // so {1 2 } and {2 3 } give {1 2 3 }, while duplicates already on the left stay: {1 1 } plus {1
  // } is still {1 1 }. A date plus a date keeps the left one.
  struct Case {
    V left, right;
    std::string result;
    std::int32_t kind = -1;  // -1: not checked
  } cases[] = {
      {V::Number(3), V::Text("ab"), "3 ab"},
      {V::Text("ab"), V::Number(3), "ab 3"},
      {V::Set({1, 2}), V::Text("x"), "{1 2 } x"},
      {V::Set({1, 2}), V::Set({2, 3}), "{1 2 3 }"},
      {V::Set({1, 1}), V::Set({1}), "{1 1 }"},
      {V::Number(5), V::Set({1}), "{5 1 }"},
      {V::Number(1.5), V::Number(2), "3.5"},
      {V::Text("a"), V(), "", V::kInvalid},
      {V::Date(10), V::Date(3), "day 10", V::kDate},
      {V::Set({1}), V::Date(3), "{1 }", V::kInvalid},  // an invalid set still prints its elements
  };
  for (auto& c : cases) {
    // Works on a copy, because Add overwrites its left operand and the failure message still
    // prints the original.
    V v = c.left;
    v.Add(c.right);
    EXPECT_EQ(v.ToString(), c.result) << c.left.ToString() << " + " << c.right.ToString();
    if (c.kind >= 0) {
      EXPECT_EQ(v.m_kind, c.kind) << c.result;
    }
  }
}

TEST_F(ScriptValue, SubtractionMultiplicationDivision) {
  V set = V::Set({1, 2, 2});
  // Takes out one occurrence per subtracted element, so one of the two 2s stays. Subtracting an
  // element the set lacks, like the 7 below, changes nothing.
  set.Subtract(V::Set({2}));
  EXPECT_EQ(set.ToString(), "{1 2 }");
  V set2 = V::Set({1, 2});
  set2.Subtract(V::Number(7));
  EXPECT_EQ(set2.ToString(), "{1 2 }");
  V text = V::Text("a");
  text.Subtract(V::Number(1));
  EXPECT_EQ(text.ToString(), "a");
  V one = V::Number(1);
  one.Divide(V::Number(0));
  EXPECT_EQ(one.m_kind, V::kInvalid);
  V times = V::Number(1);
  times.Multiply(V::Text("a"));
  EXPECT_EQ(times.m_kind, V::kInvalid);
  V six = V::Number(3);
  six.Multiply(V::Number(2));
  EXPECT_EQ(six.GetNumber(), 6);
  six.Divide(V::Number(4));
  EXPECT_EQ(six.GetNumber(), 1.5);
}

TEST_F(ScriptValue, DatesMoveByWholeDays) {
  V d = V::Date(100);
  // The number is cut to whole days towards zero: 1.9 adds 1, giving 101, and subtracting -1.5
  // adds 1, giving 102. Rounding down would make -1.5 into -2 and give 103.
  d.Add(V::Number(1.9));
  EXPECT_EQ(d.GetDate(), 101);
  d.Subtract(V::Number(-1.5));
  EXPECT_EQ(d.GetDate(), 102);
  V n = V::Number(2.7);
  // The left operand turns into a date. Only the number is cut, 2.7 to 2; the date keeps its
  // fraction, so the result is 102.25.
  n.Add(V::Date(100.25));
  EXPECT_EQ(n.m_kind, V::kDate);
  EXPECT_EQ(n.GetDate(), 102.25);
  V a = V::Date(100.75), b = V::Date(100.25);
  // The difference of two dates is a number of days and keeps its fraction: 100.75 - 100.25 = 0.5.
  a.Subtract(b);
  EXPECT_EQ(a.m_kind, V::kNumber);
  EXPECT_EQ(a.GetNumber(), 0.5);
  EXPECT_EQ(V::Date(45000.5).ToString(), "day 45000");
  EXPECT_FALSE(V::Date(1, true).IsEqual(V::Date(1, false)));
  EXPECT_TRUE(V::Date(1).IsLess(V::Date(2)));
}

TEST_F(ScriptValue, ComparisonsOfSetsAndScalars) {
  EXPECT_TRUE(V::Set({1, 2}).IsEqual(V::Set({2, 1})));
  EXPECT_TRUE(V::Set({1}).IsLess(V::Set({1, 2})));
  EXPECT_TRUE(V::Set({1}).IsLessOrEqual(V::Set({1, 2})));
  // For sets, less means contained in, not strictly smaller: a set is less than an equal one,
  // while {1 3 } is not less than {1 2 }.
  EXPECT_TRUE(V::Set({1, 2}).IsLess(V::Set({1, 2})));
  EXPECT_FALSE(V::Set({1, 3}).IsLess(V::Set({1, 2})));
  EXPECT_TRUE(V::Set({}).IsLess(V::Set({4})));
  EXPECT_FALSE(V::Text("3").IsEqual(V::Number(3)));
  EXPECT_TRUE(V::Text("abc").IsLess(V::Text("abd")));
  EXPECT_TRUE(V::Text("é").IsLessOrEqual(V::Text("é")));
  EXPECT_FALSE(V::Text("b").IsLess(V::Text("a")));
  EXPECT_TRUE(V::Number(2).IsLessOrEqual(V::Number(2)));
  EXPECT_FALSE(V::Number(2).IsLess(V::Number(2)));
  V big;
  big.m_kind = V::kNumber;
  // The kind alone does not make a usable number: with form 2 the value does not equal itself, and
  // adding to it makes it invalid.
  big.m_form = 2;
  EXPECT_FALSE(big.IsEqual(big));
  big.Add(V::Number(1));
  EXPECT_EQ(big.m_kind, V::kInvalid);
}

TEST_F(ScriptValue, ElementsAreDeepCopies) {
  V set;
  set.m_form = V::kSet;
  set.m_kind = V::kNumber;
  // GetElement creates a missing element and returns a reference to it. Elements print in index
  // order, so the one at 1 comes before the one at 5 although it was set later.
  set.GetElement(5) = V::Number(2);
  set.GetElement(1).SetNumbers({7, 8});
  EXPECT_EQ(set.GetCount(), 2);
  EXPECT_EQ(set.ToString(), "{{7 8 } 2 }");
  V copy(set);
  set.GetElement(5) = V::Number(9);
  EXPECT_EQ(copy.ToString(), "{{7 8 } 2 }");
  copy = copy;
  // The source lies inside the value being replaced, so its content must be secured before the old
  // elements are freed.
  copy = copy.GetElement(1);  // an element of the target itself
  EXPECT_EQ(copy.ToString(), "{7 8 }");
  std::vector<double> numbers;
  copy.GetNumbers(numbers);
  EXPECT_EQ(numbers, (std::vector<double>{7, 8}));
  EXPECT_EQ(set.GetElement(3).m_kind, V::kInvalid);
  copy.Clear();
  EXPECT_EQ(copy.GetCount(), 0);
  // Compares which numbers occur and ignores order and repetition.
  EXPECT_TRUE(SameNumbers({1, 1, 2}, {2, 1}));
  EXPECT_FALSE(SameNumbers({1}, {1, 3}));
}

TEST(ScriptValueDate, PrintsInTheUserDateFormat) {
  SetDateFormatter(nullptr);
  // The half makes it midday, so a formatter that printed times would show a colon. Only "24" is
  // searched for, as it occurs in the year with two digits or four and in any field order.
  double day = static_cast<double>(nuvdate::DaysFromCivil(2024, 3, 5)) + 0.5;
  std::string text = CValeurScript::Date(day).ToString();
  EXPECT_NE(text.find("24"), std::string::npos) << text;
  EXPECT_EQ(text.find(':'), std::string::npos) << text;  // no time
}
