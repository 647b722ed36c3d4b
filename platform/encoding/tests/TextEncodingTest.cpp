/*
 * Checks the stream decoder and the code point functions against expected values and against the
 * whole-string conversions. Decoder feeds a byte string through a fresh StreamDecoder, builds the
 * text with AjouterUtf8Test and reports the step it ended on. The fixed cases pin that final step.
 * The random streams and the code page test use IsValidUtf8, Utf16leToUtf8 and AnsiToUtf8 as the
 * reference, so both ways of decoding must agree.
 */
#include "platform/encoding/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

namespace enc = platform::encoding;
using Step = enc::StreamDecoder::Step;

namespace {

// Separate from AppendUtf8, so the two can be compared. U+20AC takes the three-byte branch:
// 0xE0|2, 0x80|0x02 and 0x80|0x2C give E2 82 AC. The value isn't checked, so callers pass scalar
// values only.
void AjouterUtf8Test(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The whole stream through the decoder: its text, or false at the first fault.
bool Decoder(enc::Source source, const std::string& bytes, std::string& texte, Step& faute) {
  enc::StreamDecoder d(source);
  texte.clear();
  for (char b : bytes) {
    char32_t cp = 0;
    const Step s = d.Push(static_cast<unsigned char>(b), cp);
    if (s == Step::Char) AjouterUtf8Test(texte, cp);
    // The characters completed before the fault stay in texte, which is why "a\xC3" followed by
    // "b" is expected to leave "a".
    if (s == Step::Invalid || s == Step::Cut) return faute = s, false;
  }
  // A stream can end in the middle of a character without a faulty byte; only Finish tells that
  // from a complete one.
  faute = d.Finish();
  return faute == Step::Char;
}

// 200 seeds when the variable is unset. A value that is zero, negative or not a number still runs
// one seed, so the random test never passes by doing nothing.
int Graines() {
  const char* n = std::getenv("NUV_SEEDS");
  return n ? std::max(1, std::atoi(n)) : 200;
}

}  // namespace

TEST(StreamDecoder, FixedCasesEndAsTheyShould) {
  struct Cas {
    enc::Source source;
    std::string octets, texte;
    Step fin;
  };
  // The UTF-16 cases give their length because a zero byte would end the literal. "\xC3" and "b"
  // are split because b is a hex digit and would join the escape. The pair D83D DE00 decodes as
  // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  const std::vector<Cas> cas = {
      {enc::Source::Utf8, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "café € 😀", Step::Char},
      {enc::Source::Utf8, "a\xC3", "a", Step::Cut},
      {enc::Source::Utf8, "a\xC3" "b", "a", Step::Cut},
      {enc::Source::Utf8, "\xC0\xAF", "", Step::Invalid},
      {enc::Source::Utf8, "\xE0\x80\x80", "", Step::Invalid},      // overlong
      {enc::Source::Utf8, "\xED\xA0\x80", "", Step::Invalid},      // a surrogate
      {enc::Source::Utf16le, std::string("a\0\xAC\x20", 4), "a€", Step::Char},
      {enc::Source::Utf16be, std::string("\0a\x20\xAC", 4), "a€", Step::Char},
      {enc::Source::Utf16le, std::string("\x3D\xD8\x00\xDE", 4), "😀", Step::Char},
      {enc::Source::Utf16le, std::string("a\0b", 3), "a", Step::Cut},
      {enc::Source::Utf16le, std::string("\x3D\xD8", 2), "", Step::Invalid},
      {enc::Source::Utf16le, std::string("\x00\xDE", 2), "", Step::Invalid},
      {enc::Source::Utf16le, std::string("\x3D\xD8" "a\0", 4), "", Step::Invalid},
      {enc::Source::Windows1252, "caf\xE9 \x80\x81\x9F", "café €\xC2\x81Ÿ", Step::Char},
  };
  for (const Cas& c : cas) {
    std::string texte;
    Step fin = Step::Char;
    Decoder(c.source, c.octets, texte, fin);
    EXPECT_EQ(texte, c.texte) << static_cast<int>(c.source) << " " << c.texte;
    EXPECT_EQ(fin, c.fin) << static_cast<int>(c.source) << " " << c.texte;
  }
}

// Seeded random streams against the whole-string conversions.
TEST(StreamDecoder, RandomStreamsDecodeAsTheWholeStringConversions) {
  const std::string choix[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xC3", "\xE2\x82", "\xED\xA0\x80",
                               "\xC0\x80", "\xF5"};
  for (int g = 1; g <= Graines(); ++g) {
    std::mt19937 alea(static_cast<unsigned>(g));
    std::string utf8, utf16, ansi;
    // The first four pieces are well-formed and half the draws keep to them, so valid streams stay
    // common. Broken pieces may join into a valid character (C3 then 80 is U+00C0), so validity is
    // asked of IsValidUtf8 rather than deduced from the pieces.
    for (int i = static_cast<int>(alea() % 12); i > 0; --i) utf8 += choix[alea() % (alea() % 2 ? 4 : 10)];
    for (int i = static_cast<int>(alea() % 12); i > 0; --i) {
      // units never U+FFFD, so a replacement in the oracle means a lone surrogate
      static const char16_t unites[] = {u'a', 0x20AC, 0xD83D, 0xDE00, 0xDBFF, 0xDC00, 0x00E9};
      const char16_t u = unites[alea() % 7];
      utf16 += static_cast<char>(u & 0xFF);
      utf16 += static_cast<char>(u >> 8);
    }
    if (alea() % 4 == 0) utf16 += 'x';  // an odd byte
    for (int i = static_cast<int>(alea() % 12); i > 0; --i) ansi += static_cast<char>(alea() % 256);

    std::string texte;
    Step fin;
    EXPECT_EQ(Decoder(enc::Source::Utf8, utf8, texte, fin), enc::IsValidUtf8(utf8)) << "seed " << g;
    if (enc::IsValidUtf8(utf8)) {
      EXPECT_EQ(texte, utf8) << "seed " << g;
    }

    const std::string oracle = enc::Utf16leToUtf8(utf16);
    const bool seul = oracle.find("\xEF\xBF\xBD") != std::string::npos;
    // Utf16leToUtf8 drops an odd last byte while the decoder ends on Cut, so the length must be
    // even too for a success.
    EXPECT_EQ(Decoder(enc::Source::Utf16le, utf16, texte, fin), !seul && utf16.size() % 2 == 0) << "seed " << g;
    if (!seul && utf16.size() % 2 == 0) {
      EXPECT_EQ(texte, oracle) << "seed " << g;
    }

    EXPECT_TRUE(Decoder(enc::Source::Windows1252, ansi, texte, fin)) << "seed " << g;
    EXPECT_EQ(texte, enc::AnsiToUtf8(ansi)) << "seed " << g;
    // Sanitised first, since the round trip through UTF-16 gives back the same bytes only for
    // well-formed text.
    EXPECT_EQ(enc::Utf16leToUtf8(enc::Utf8ToUtf16le(enc::SanitiseUtf8(utf8))), enc::SanitiseUtf8(utf8)) << "seed " << g;
  }
}

// Every byte of the code page, alone and within a line, reads as the
// stream decoder reads it (a byte the code page leaves undefined keeps its
// number).
TEST(StreamDecoder, EveryByteOfTheCodePageReadsAsAWholeText) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string texte;
  Step fin;
  ASSERT_TRUE(Decoder(enc::Source::Windows1252, all, texte, fin));
  EXPECT_EQ(enc::AnsiToUtf8(all), texte);
  EXPECT_EQ(enc::AnsiToUtf8("caf\xE9 \x80 \x9C\x81"), "café € œ\xC2\x81");
  for (int b = 0x80; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    ASSERT_TRUE(Decoder(enc::Source::Windows1252, one, texte, fin)) << b;
    EXPECT_EQ(enc::AnsiToUtf8(one), texte) << b;
  }
}

TEST(CodePoints, EveryScalarValueEncodesAndDecodesBack) {
  for (char32_t c = 0; c < 0x110000; ++c) {
    // Surrogates are not scalar values, and NextCodePoint refuses their encoded form.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string expected, bytes;
    AjouterUtf8Test(expected, c);
    enc::AppendUtf8(bytes, c);
    const auto code = static_cast<std::uint32_t>(c);
    ASSERT_EQ(bytes, expected) << std::hex << code;
    std::size_t pos = 0;
    char32_t back = 0;
    ASSERT_TRUE(enc::NextCodePoint(bytes, pos, back)) << std::hex << code;
    ASSERT_EQ(static_cast<std::uint32_t>(back), code);
    ASSERT_EQ(pos, bytes.size());
  }
}

TEST(CodePoints, MalformedSequencesStepOverTheirFirstByte) {
  // Covers stray and missing continuation bytes, overlong forms, a surrogate and values past the
  // end: F4 90 80 80 would be 0x110000, one above the last code point.
  for (const char* bad : {"\x80", "\xC0\x80", "\xC1\xBF", "\xC3", "\xC3x", "\xE0\x80\x80", "\xED\xA0\x80", "\xE2\x82",
                          "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF"}) {
    std::size_t pos = 0;
    char32_t cp = 0;
    EXPECT_FALSE(enc::NextCodePoint(bad, pos, cp)) << bad;
    // One byte only, so a caller can resume at the next one: after "\xC3x" the x is still read as
    // a character.
    EXPECT_EQ(pos, 1u) << bad;
  }
}
