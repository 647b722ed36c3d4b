// Numbers in files and helpers do not depend on the C library's locale: the
// same bytes under fr_FR.UTF-8 (decimal comma) as under C.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Fixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"

namespace {

const char* const kPatterns[] = {"%.15g", "%.17g", "%g",    "%f",      "%.2f",    "%.0f",  "%10.3e", "%-12.4f|",
                                 "%+g",   "% g",   "%08.2f", "%+010.1f", "%G",      "%E",    "%.0e",   "%5.0g",
                                 "%a",    "%.3a",  "%A",    "val=%.3f%%", "%#.3g", "%lf",    "%.20f"};

// The fixed seed makes repeated calls return the same list. The formatting test depends on it,
// because it matches results from separate calls by position.
std::vector<double> Values() {
  std::vector<double> v = {0.0, -0.0, 1.0, -1.5, 100.5, 0.1, 1e-300, 5e-324, 1.7976931348623157e308, 123456789.125,
                           nuv::kNotSet, nuv::kNotAsked, 1e21, 1e15, 0.5, 2.5, 9.9999999, 1e-5,
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  std::mt19937_64 random(20261217);
  for (int i = 0; i < 300; ++i) {
    double d;
    std::uint64_t bits = random();
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) v.push_back(d);
    // The draw is brought into -1000000 to 1000000 and divided by 1000, so a remainder of 1234567
    // gives 234.567. These everyday decimals balance the raw bit patterns above, whose exponents
    // are spread over the whole range of a double.
    v.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 1000.0);
  }
  return v;
}

// What the helpers give, as one list of texts.
std::vector<std::string> HelperOutputs() {
  std::vector<std::string> out;
  for (double d : Values()) {
    out.push_back(CStaticTools::ToString(d));
    out.push_back(CStaticTools::ToString(d, false, true));
    out.push_back(CStaticTools::ToStringForPrint(d, true, 3));
    out.push_back(CStaticTools::ToStringForPrint(d, false, 9));
    std::string text = CStaticTools::ToString(d);
    out.push_back(CStaticTools::DoubleToLocale(text, 2, ','));
    double back = 0;
    out.push_back(CStaticTools::EstDouble(text, back, true) ? CStaticTools::ToString(back) : "-");
    out.push_back(CStaticTools::ToString(CStaticTools::ToDouble(text)));
    out.push_back(CStaticTools::VariantToString(CVariant(d)));
  }
  for (const char* t : {"12", " -7", "+3x", "99999999999999999999", "-99999999999999999999", "", "abc", "\t42"}) {
    out.push_back(std::to_string(CStaticTools::ToLong(t)));
  }
  CPropertyList p;
  p.SetProperty("r", 2.75);
  out.push_back(p.GetString());
  return out;
}

CQuestionnaire Model() {
  CQuestionnaire q = MakeFixture();
  q.GetAdrQuestion(3)->m_minimum = -12.25;
  q.GetAdrQuestion(3)->m_maximum = 100.5;
  q.GetAdrQuestion(7)->m_minimum = 46000.75;
  return q;
}

// Puts the process-wide locale back when the scope ends, including when a failed ASSERT or
// GTEST_SKIP returns early, so a comma locale does not leak into later tests.
class LocaleGuard {
 public:
  // A null second argument only queries the locale. The name is copied into a string because later
  // setlocale calls may overwrite the buffer it points to.
  LocaleGuard() : m_old(std::setlocale(LC_ALL, nullptr)) {}
  ~LocaleGuard() { std::setlocale(LC_ALL, m_old.c_str()); }

 private:
  std::string m_old;
};

}  // namespace

TEST(Locale, FormattingMatchesTheCLocaleByteForByte) {
  LocaleGuard guard;
  std::setlocale(LC_ALL, "C");
  // Must be filled while "C" is active, since snprintf takes its decimal point from the current
  // locale.
  std::vector<std::string> expected;
  for (const char* pattern : kPatterns)
    for (double d : Values()) {
      // The longest text comes from "%.20f" of the largest double: 309 digits, a point and 20
      // decimals, 330 characters without a sign.
      char buffer[2048];
      std::snprintf(buffer, sizeof buffer, pattern, d);
      expected.push_back(buffer);
    }
  std::vector<std::string> helpersInC = HelperOutputs();
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed (scripts/install-deps)";
  // Without a real decimal comma the comparisons below would pass without proving anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  std::size_t k = 0;
  for (const char* pattern : kPatterns)
    for (double d : Values()) {
      // k follows the same pattern-then-value nesting that filled the expected list, so the two
      // loops must keep the same order.
      ASSERT_EQ(CStaticTools::FormatDoubleAsEnglish(pattern, d), expected[k]) << pattern << " of " << expected[k];
      ++k;
    }
  std::vector<std::string> helpersInFr = HelperOutputs();
  ASSERT_EQ(helpersInFr.size(), helpersInC.size());
  // Each value yields eight texts, so index 35 is value 4 (100.5) and its fourth helper call. The
  // integer texts and the property list come after the values.
  for (std::size_t i = 0; i < helpersInC.size(); ++i) EXPECT_EQ(helpersInFr[i], helpersInC[i]) << i;
}

TEST(Locale, FilesAreTheSameAndReadBackUnderACommaLocale) {
  LocaleGuard guard;
  std::setlocale(LC_ALL, "C");
  CQuestionnaire q = Model();
  CMarkup xml;
  q.GetQuestionsAsXML(xml, true, true);
  std::string docInC = xml.GetDoc();
  std::string archiveInC = Archive(q);
  // Makes sure the document holds a fractional number, so that comparing it across locales means
  // something.
  ASSERT_NE(docInC.find("Maximum=\"100.5\""), std::string::npos);
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
  CQuestionnaire fr = Model();
  CMarkup frXml;
  fr.GetQuestionsAsXML(frXml, true, true);
  EXPECT_EQ(frXml.GetDoc(), docInC);
  EXPECT_EQ(Archive(fr), archiveInC);
  CMarkup in;
  ASSERT_TRUE(in.SetDoc(docInC));
  CQuestionnaire back;
  // The text written under "C" is parsed while the comma locale is active. A parser that followed
  // the locale would stop at the point and read 100.5 as 100.
  ASSERT_TRUE(back.FromXML(in));
  EXPECT_EQ(back.GetLastErrorCode(), 0) << back.GetLastError();
  EXPECT_EQ(back.GetQuestion(3).m_maximum, 100.5);
  EXPECT_TRUE(back == q);
}
