/*
 * Checks the text, number, list and encoding helpers of CStaticTools against known answers. Most
 * tests walk a local table that pairs an input and its options with the expected result, and print
 * the input on failure. Where two helpers undo each other, as with Base64 or escaped lists, the
 * value is taken there and back. The last test has no fixed answers: it compares ToString with
 * printf over chosen edge values and a seeded random set. The tests share no state and can run in
 * any order.
 */
#include "nuvcmn/StaticTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Unlike strtod, EstDouble must use up the whole text apart from outer blanks, and it refuses
// "inf", "nan" and hex. With alwaysPoint false a comma is taken as the decimal sign, but two
// separators, as in "1,2.3", are still refused.
TEST(StaticTools, EstDoubleAcceptsDecimalNumbersOnly) {
  struct Case { const char* text; bool alwaysPoint; bool ok; double value; } cases[] = {
      {"12.5", true, true, 12.5}, {"  -3 ", true, true, -3}, {"+4.", true, true, 4},
      {".5", true, true, 0.5}, {"1e3", true, true, 1000}, {"2,5", false, true, 2.5},
      {"2,5", true, false, 0}, {"1.2.3", false, false, 0}, {"1,2.3", false, false, 0},
      {"", true, false, 0}, {"abc", true, false, 0}, {"12abc", true, false, 0},
      {"inf", true, false, 0}, {"nan", true, false, 0}, {"0x10", true, false, 0},
      {"1e", true, false, 0}, {"-", true, false, 0}, {".", true, false, 0}};
  for (const auto& c : cases) {
    // No row expects -1, so an accepted text whose value was never stored fails the comparison
    // below. After a refusal v is not looked at.
    double v = -1;
    EXPECT_EQ(CStaticTools::EstDouble(c.text, v, c.alwaysPoint), c.ok) << c.text;
    if (c.ok) { EXPECT_DOUBLE_EQ(v, c.value) << c.text; }
  }
}

// The limit is 32 bits even where long is wider: 2147483647 passes and 2147483648 is refused, not
// clamped.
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
  // ToLong reads the leading digits and ignores the rest, where EstLong refuses "12a" outright.
  EXPECT_EQ(CStaticTools::ToLong("123abc"), 123);
  EXPECT_EQ(CStaticTools::ToLong("x"), 0);
  EXPECT_EQ(CStaticTools::ToUTF8(u"été €"), "été €");
  EXPECT_EQ(CStaticTools::ToUTF8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // A high surrogate with no partner has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(CStaticTools::ToUTF8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(CStaticTools::FormatDoubleAsEnglish("%.2f", 3.14159), "3.14");
}

TEST(StaticTools, NumberConversionsTable) {
  // Narrower results are clamped, not cut: 99999 as a short gives 32767, where a plain cast would
  // give -31073. The last row keeps 99999999999 in toLong, which needs a 64-bit long.
  struct L { const char* text; long toLong; int toInt; std::int16_t toShort; } longs[] = {
      {"42", 42, 42, 42}, {"  -7x", -7, -7, -7}, {"", 0, 0, 0}, {"abc", 0, 0, 0},
      {"99999", 99999, 99999, 32767}, {"-99999", -99999, -99999, -32768},
      {"99999999999", 99999999999L, 2147483647, 32767}};
  for (const auto& c : longs) {
    EXPECT_EQ(CStaticTools::ToLong(c.text), c.toLong) << c.text;
    EXPECT_EQ(CStaticTools::ToInt(c.text), c.toInt) << c.text;
    EXPECT_EQ(CStaticTools::ToShort(c.text), c.toShort) << c.text;
  }
  // Reading stops at the first character that does not fit, so "1,5" gives 1.0 when only a point
  // counts and 1.5 when the comma does.
  struct D { const char* text; bool dot; double value; } doubles[] = {
      {"1.5", true, 1.5}, {"1,5", true, 1.0}, {"1,5", false, 1.5}, {" -2.25abc", true, -2.25},
      {"", true, 0}, {"x", true, 0}, {"3e2", true, 300}, {"-999999.99", true, -999999.99}, {"+.5", true, 0.5}};
  for (const auto& c : doubles) EXPECT_DOUBLE_EQ(CStaticTools::ToDouble(c.text, c.dot), c.value) << c.text;
  double v = 0;
  EXPECT_TRUE(CStaticTools::IsDouble("-999999.99", v, true));
  // The text -999999.99 reads as the very value of kNotSet, so a stored number with that text
  // cannot be told from an unset one.
  EXPECT_DOUBLE_EQ(v, nuv::kNotSet);
}

TEST(StaticTools, NumberToTextTable) {
  struct C { double value; bool dot; const char* text; } cases[] = {
      {1.5, true, "1.5"}, {1.5, false, "1,5"}, {0.1, true, "0.1"}, {-999999.99, true, "-999999.99"},
      {100, true, "100"}, {1e20, true, "1e+20"}, {1.0 / 3, true, "0.33333333333333331"}, {0, true, "0"}};
  for (const auto& c : cases) EXPECT_EQ(CStaticTools::ToString(c.value, c.dot), c.text) << c.text;
  // The third argument turns kNotSet into empty text; without it the table above expects
  // "-999999.99".
  EXPECT_EQ(CStaticTools::ToString(nuv::kNotSet, true, true), "");
  EXPECT_EQ(CStaticTools::ToString(-12L), "-12");
  // The decimals are an upper limit: 1234567.5 with 2 stays "1 234 567.5", and -1234 with 3 shows
  // none. A value that rounds to zero loses its sign, so -0.0001 prints "0".
  struct P { double value; bool thousands; int decimals; const char* text; } prints[] = {
      {1234567.5, true, 2, "1 234 567.5"}, {1234567.5, false, 2, "1234567.5"}, {-1234.0, true, 3, "-1 234"},
      {0.126, true, 2, "0.13"}, {-0.0001, true, 2, "0"}, {999, true, 0, "999"}};
  for (const auto& c : prints)
    EXPECT_EQ(CStaticTools::ToStringForPrint(c.value, c.thousands, c.decimals), c.text) << c.text;
  struct F { const char* pattern; double value; const char* text; } formats[] = {
      {"%.16g", 0.1, "0.1"}, {"%.16g", -999999.99, "-999999.99"}, {"%#8.2f", 3.14159, "    3.14"},
      {"%d%%", 0, "0%"}};
  // "%d" with a double is not a valid pattern; only real patterns are tested.
  for (const auto& c : formats) {
    if (std::string(c.pattern).find('d') != std::string::npos) continue;
    EXPECT_EQ(CStaticTools::FormatDoubleAsEnglish(c.pattern, c.value), c.text) << c.pattern;
  }
  // Zero decimals means keep the digits as stored, so "1.5" becomes "1,5" and is not rounded; 2
  // pads it to "1,50". Text that is not a number comes back unchanged.
  struct T { const char* stored; int decimals; char sep; const char* text; } locales[] = {
      {"1.5", 0, ',', "1,5"}, {"1.5", 2, ',', "1,50"}, {"abc", 0, ',', "abc"}, {"-3", 1, '.', "-3.0"},
      {" 2.25 ", 0, ',', "2,25"}};
  for (const auto& c : locales) EXPECT_EQ(CStaticTools::DoubleToLocale(c.stored, c.decimals, c.sep), c.text) << c.stored;
}

TEST(StaticTools, VariantToStringTable) {
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{}), "");
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{true}), "1");
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{std::int64_t{-5}}), "-5");
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{2.5}, true), "2.5");
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{2.5}, false), "2,5");
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{std::string("txt")}), "txt");
  // Dates count days from 1899-12-30, so 2.0 is 1900-01-01. The fraction is the time of day: 0.75
  // of 24 hours is 18:00:00, and a whole number prints no time.
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{CVariantDate{36526.0}}), "2000-01-01");
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{CVariantDate{36526.75}}), "2000-01-01 18:00:00");
  EXPECT_EQ(CStaticTools::VariantToString(CVariant{CVariantDate{2.0}}), "1900-01-01");
}

TEST(StaticTools, SeparatedListsTable) {
  using V = std::vector<std::string>;
  // A separator ends a piece, so a trailing one adds nothing: "a;b;" has two pieces, ";" has one
  // empty piece and "a;;" has "a" and an empty one.
  struct C { const char* text; char sep; V pieces; } cases[] = {
      {"a;b;c", ';', {"a", "b", "c"}}, {"a;b;", ';', {"a", "b"}}, {"", ';', {}}, {";", ';', {""}},
      {"a;;b", ';', {"a", "", "b"}}, {"a", ';', {"a"}}, {"a,b", ';', {"a,b"}}, {";a", ';', {"", "a"}},
      {"a;;", ';', {"a", ""}}};
  for (const auto& c : cases) {
    V out;
    CStaticTools::LireChaineSeparateurString(c.text, c.sep, out);
    EXPECT_EQ(out, c.pieces) << c.text;
  }
  std::vector<std::int32_t> longs;
  // The unreadable "x" becomes 0 and keeps its place, so later values stay at their index.
  CStaticTools::LireChaineSeparateurLong("1;-2;x;4;", ';', longs);
  EXPECT_EQ(longs, (std::vector<std::int32_t>{1, -2, 0, 4}));
  std::vector<double> doubles;
  CStaticTools::LireChaineSeparateurDouble("1.5@-999999.99", '@', doubles, true);
  EXPECT_EQ(doubles, (std::vector<double>{1.5, -999999.99}));
  // The vector still holds the two values of the call before, so the expected pair shows that the
  // list is replaced, not extended.
  CStaticTools::LireChaineSeparateurDouble("1,5;2", ';', doubles, false);
  EXPECT_EQ(doubles, (std::vector<double>{1.5, 2}));
  CDWordArray dw;
  // An empty piece and the negative -1 both give 0, while 4294967295, the largest 32-bit value, is
  // kept.
  CStaticTools::LireChaineSeparateurDWORD("3;;4294967295;-1", ';', dw);
  EXPECT_EQ(dw, (CDWordArray{3, 0, 4294967295u, 0}));
  // Here the unreadable "x" is dropped instead of becoming 0, so positions are not kept as they
  // are in LireChaineSeparateurLong.
  EXPECT_EQ(CStaticTools::FindTokensLong(" 1 ; 2;x;3", ';'), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(CStaticTools::FindTokensLong("", ';'), (std::vector<long>{}));
  CStaticTools::FindTokensDouble("1.5,2.5", ',', doubles, true);
  EXPECT_EQ(doubles, (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(CStaticTools::WriteTokensLong({1, -2, 3}), "1;-2;3");
  EXPECT_EQ(CStaticTools::WriteTokensLong({}, ','), "");
  EXPECT_EQ(CStaticTools::CDWordArrayToVectorLong({1, 2}), (std::vector<long>{1, 2}));
  // A separator inside a piece gets a backslash and a backslash is doubled, so a_b and c\d are
  // written a\_b_c\\d and split again at the one bare separator. Here a trailing separator does
  // mean a last empty piece: "x_" reads back as "x" and "".
  struct R { V pieces; const char* text; } escaped[] = {
      {{"a", "b"}, "a_b"}, {{"a_b", "c\\d"}, "a\\_b_c\\\\d"}, {{"", "x"}, "_x"}, {{"x", ""}, "x_"}};
  for (const auto& c : escaped) {
    EXPECT_EQ(CStaticTools::WriteStringSeparatorString(c.pieces, '_'), c.text);
    EXPECT_EQ(CStaticTools::ReadStringSeparatorString(c.text, '_'), c.pieces) << c.text;
  }
  EXPECT_TRUE(CStaticTools::ReadStringSeparatorString("", '_').empty());
}

TEST(StaticTools, EncodingsTable) {
  EXPECT_EQ(CStaticTools::FromUTF8("\xEF\xBB\xBFok"), "ok");
  // The literal is split because b is a hex digit: "\xFFb" would be read as one escape.
  EXPECT_EQ(CStaticTools::FromUTF8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  // C3 announces a second byte that never comes, and the cut sequence gives one replacement
  // character. In the next two cases every byte gets its own.
  EXPECT_EQ(CStaticTools::FromUTF8("\xC3"), "\xEF\xBF\xBD");
  EXPECT_EQ(CStaticTools::FromUTF8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(CStaticTools::FromUTF8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
  EXPECT_TRUE(CStaticTools::IsValidUTF8("été €\xF0\x9F\x98\x80"));
  EXPECT_FALSE(CStaticTools::IsValidUTF8("\xF4\x90\x80\x80"));  // above U+10FFFF
  // U+1F600 lies above FFFF and takes two units. Less 10000 it is F600, whose high ten bits 3D and
  // low ten bits 200 give D83D and DE00.
  EXPECT_EQ(CStaticTools::ToUTF16("é\xF0\x9F\x98\x80"), (std::u16string{0xE9, 0xD83D, 0xDE00}));
  EXPECT_EQ(CStaticTools::ToUTF8(CStaticTools::ToUTF16("aé€😀")), "aé€😀");
  EXPECT_EQ(CStaticTools::ToUTF8(std::string_view("plain")), "plain");
  // Bytes 80 and 9C are the euro sign and œ in Windows-1252; in Latin-1 they would be control
  // characters.
  EXPECT_EQ(CStaticTools::FromAnsi("caf\xE9 \x80 \x9C"), "café € œ");
  EXPECT_EQ(CStaticTools::CharCount("aé€"), 3u);
  // Left counts characters, not bytes: é takes two bytes, so cutting after two bytes would split
  // it.
  EXPECT_EQ(CStaticTools::Left("aé€b", 2), "aé");
  EXPECT_EQ(CStaticTools::Left("ab", 5), "ab");
  // Only ASCII letters change case; é stays as it is in both directions.
  EXPECT_EQ(CStaticTools::ToUpper("abé"), "ABé");
  EXPECT_EQ(CStaticTools::ToLower("ABé"), "abé");
  EXPECT_TRUE(CStaticTools::EqualsNoCase("Q1a", "q1A"));
  EXPECT_FALSE(CStaticTools::EqualsNoCase("Q1", "Q12"));
  EXPECT_EQ(CStaticTools::Trim(" \t x y \r\n"), "x y");
}

TEST(StaticTools, Base64Table) {
  // The explicit length 3 keeps the leading nul byte. Its 24 bits, 00 FF 10, split into 0, 15, 60
  // and 16, which are the letters A, P, 8 and Q.
  struct C { std::string bytes; const char* text; } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {std::string("\0\xFF\x10", 3), "AP8Q"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CStaticTools::EncodeFromBinary(c.bytes), c.text);
    std::string back;
    EXPECT_TRUE(CStaticTools::DecodeToBinary(c.text, back)) << c.text;
    EXPECT_EQ(back, c.bytes);
  }
  std::string out;
  // Line breaks inside the text are skipped, but a character outside the alphabet or data after
  // the padding makes decoding fail.
  EXPECT_TRUE(CStaticTools::DecodeToBinary("Zm9v\r\nYg==", out));
  EXPECT_EQ(out, "foob");
  EXPECT_FALSE(CStaticTools::DecodeToBinary("Zm9v!", out));
  EXPECT_FALSE(CStaticTools::DecodeToBinary("Zg==Zg", out));
  EXPECT_EQ(CStaticTools::DecodeToBinary("@@"), "");
}

TEST(StaticTools, HtmlAndEscapesTable) {
  struct C { const char* in; const char* out; } proof[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"}, {"plain", "plain"}, {"", ""}};
  for (const auto& c : proof) EXPECT_EQ(CStaticTools::MakeHtmlProof(c.in), c.out) << c.in;
  // What cannot be decoded stays as written: unknown names, a bare ampersand, and the numbers 0
  // and D800, the latter being a surrogate and no character of its own.
  struct D { const char* in; const char* out; } codes[] = {
      {"&lt;b&gt; &amp; &eacute;t&eacute;", "<b> & été"}, {"&#233;&#xE9;&#X20AC;", "éé€"},
      {"&unknown; & alone", "&unknown; & alone"}, {"&#0;&#xD800;", "&#0;&#xD800;"}, {"&nbsp;", "\xC2\xA0"},
      {"&euro;&hellip;", "€…"}};
  for (const auto& c : codes) EXPECT_EQ(CStaticTools::ReplaceSpecialHTMLCodes(c.in), c.out) << c.in;
  struct E { const char* in; const char* out; } esc[] = {
      {"a\\u00e9b", "aéb"}, {"\\ud83d\\ude00", "😀"}, {"x\\ny\\t\\\"\\\\\\/", "x\ny\t\"\\/"},
      {"%41%20b", "A b"}, {"%zz", "%zz"}, {"\\u12", "\\u12"}, {"\\ud800x", "\xEF\xBF\xBDx"}};
  for (const auto& c : esc) EXPECT_EQ(CStaticTools::EscapeToAscii(c.in), c.out) << c.in;
  std::string t = "a-b-c";
  EXPECT_EQ(CStaticTools::RemoveChar(t, '-'), 2);
  EXPECT_EQ(t, "abc");
  EXPECT_FALSE(CStaticTools::GetErrorMessageForWindowsErrorCode(2).empty());
}

// The writer's text of a real is "%.15g", or "%.17g" when 15 digits do not
// read back; the C locale's printf is the oracle.
TEST(StaticTools, ToStringOfARealIsPrintfShortestGeneralForm) {
  // For 0.30000000000000004, 15 digits give "0.3", which reads back as a different double, so 17
  // digits are used. For 0.1 the first form reads back and is kept.
  auto oracle = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    if (std::strtod(buf, nullptr) != v) std::snprintf(buf, sizeof buf, "%.17g", v);
    return std::string(buf);
  };
  // These sit where the form changes: at 15 digits, 1e15 takes an exponent while 1e15 - 1 prints
  // as 999999999999999, and values below 0.0001 take one too. 5e-324 is the smallest positive
  // double.
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 0.0001, 0.00009999999999999999, 1e-5, 1e15, 1e15 - 1,
                                999999999999999.9, 123456789012345.6, 1200.25, 50.5, -999999.99, 1e300, 5e-324,
                                2.2250738585072014e-308, 0.30000000000000004, 1.0 / 3, 1e14 + 0.5, 9.999999999999999e-5};
  // The fixed seed makes a build try the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    switch (i % 5) {
      // The cast to a signed type comes before the subtraction, because random() is unsigned and a
      // small draw would otherwise wrap to a huge number.
      case 0: values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000000000000000) - 1000000000000000)); break;
      case 1: values.push_back(static_cast<double>(static_cast<int>(random() % 2000000) - 1000000) / 100); break;
      case 2: values.push_back(static_cast<double>(random() % 100000) / 8 * std::pow(10.0, static_cast<int>(random() % 40) - 20)); break;
      // Takes 64 random bits as a double, which reaches exponents the other cases do not.
      // Infinities and NaN are skipped; a NaN equals nothing, so the read-back test in the oracle
      // could not work for it.
      case 3: {
        double d;
        std::uint64_t bits = random();
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
        break;
      }
      default: values.push_back(std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 120) - 80));
    }
  }
  for (double v : values) {
    std::string expected = oracle(v);
    // ASSERT ends the test at the first mismatch instead of reporting thousands, and hexfloat
    // shows the exact value of the double at fault.
    ASSERT_EQ(CStaticTools::ToString(v), expected) << std::hexfloat << v;
    std::string comma = expected;
    for (char& c : comma)
      if (c == '.') c = ',';
    ASSERT_EQ(CStaticTools::ToString(v, false), comma) << std::hexfloat << v;
  }
}
