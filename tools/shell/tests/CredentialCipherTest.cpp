/*
 * Holds CCredentialCipher to an outside reference, the openssl command line, for the same text and
 * pass phrase. The helpers rebuild each step apart from the class: UTF-16 bytes, an MD5 key, RC2
 * in CBC mode, then two letters a byte. The other tests cover texts and pass phrases that must not
 * decrypt, and outputs that must stay as they were.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/ui/testing/TestSupport.h"
#include "tools/shell/CredentialCipher.h"

using namespace nuvratools;

namespace {

// Must stay equal to what InstallationPassPhrase returns, which the last test checks.
const std::string kShipped = "Kopl7VmaQ%tiHusNe4cXoyBdaRzwJ2gF";

std::string Md5Hex(const std::string& text) {
  unsigned char digest[16];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
  std::string hex;
  // Two hex digits and the ending null; the 16 digest bytes give 32 digits, a 128-bit key.
  char b[3];
  for (unsigned char c : digest) {
    std::snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  return hex;
}

// The command-line tool's RC2-CBC of `clear` under `keyHex` and a zero IV, as letters.
std::string OpensslLetters(const std::string& clear, const std::string& keyHex) {
  nuvtest::CTempFolder folder;
  const std::string in = folder.Path() + "/clear.bin", out = folder.Path() + "/sealed.bin";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // openssl reads it.
  std::ofstream(in, std::ios::binary) << clear;
  // OpenSSL 3 keeps RC2 in its legacy provider, and once one provider is named the default must be
  // named too.
  const std::string command = "openssl enc -rc2-cbc -provider legacy -provider default -K " +
                              keyHex + " -iv 0000000000000000 -in " + in + " -out " + out;
  if (std::system(command.c_str()) != 0) return "openssl failed";
  std::ifstream sealed(out, std::ios::binary);
  std::string letters;
  for (char c; sealed.get(c);) {
    const auto b = static_cast<unsigned char>(c);
    // High half first, A for 0 to P for 15: byte 0x4F becomes "EP".
    letters += static_cast<char>('A' + (b >> 4));
    letters += static_cast<char>('A' + (b & 15));
  }
  return letters;
}

// Low byte first: U+00E9 becomes E9 00.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

}  // namespace

TEST(CredentialCipher, RoundTripsAndMatchesTheCommandLineTool) {
  CCredentialCipher cipher;
  cipher.SetPassPhrase(kShipped);
  struct Case {
    std::string clear;
    std::u16string units;
  } cases[] = {{"", u""},
               {"secret", u"secret"},
               {"Évènement déjà vu ça", u"Évènement déjà vu ça"},
               {std::string(1200, 'x') + "é", std::u16string(1200, u'x') + u"é"}};
  for (const auto& c : cases) {
    std::string letters;
    ASSERT_TRUE(cipher.EncryptPasswordText(c.clear, letters));
    // A block of 8 bytes is 16 letters; "secret" is 12 bytes, padded to 16, so 32 letters.
    EXPECT_EQ(letters.size() % 16, 0u);
    EXPECT_GE(letters.size(), 16u);  // even the empty password gives one padded block
    EXPECT_EQ(letters.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos);
    EXPECT_EQ(letters, OpensslLetters(Utf16Le(c.units), Md5Hex(kShipped)));
    std::string back = "untouched";
    ASSERT_TRUE(cipher.DecryptPasswordText(letters, back));
    EXPECT_EQ(back, c.clear);
  }
}

TEST(CredentialCipher, DamagedOddAndHugeTextsFailAndLeaveTheOutput) {
  CCredentialCipher cipher;
  cipher.SetPassPhrase(kShipped);
  std::string good;
  ASSERT_TRUE(cipher.EncryptPasswordText("motdepasse", good));
  std::string damaged = good;
  // Whatever the last letter is, it is replaced by a different one that is still in the alphabet.
  damaged.back() = damaged.back() == 'A' ? 'B' : 'A';
  std::string truncated = good.substr(0, good.size() - 2);
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& bad :
       {std::string(), good.substr(1), damaged, truncated, std::string("ZZZZZZZZZZZZZZZZ"),
        std::string(kMaxPasswordLetters + 2, 'A'), std::string(16 << 20, 'B')}) {
    std::string out = "untouched";
    EXPECT_FALSE(cipher.DecryptPasswordText(bad, out)) << bad.substr(0, 20);
    EXPECT_EQ(out, "untouched");
  }
  // The text of 16 million letters must be refused quickly, not worked through.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(CredentialCipher, ForeignPassPhraseOrNoneReadsNothing) {
  CCredentialCipher one, other, none;
  one.SetPassPhrase(kShipped);
  other.SetPassPhrase("another installation's pass phrase");
  std::string letters, out;
  ASSERT_TRUE(one.EncryptPasswordText("secret", letters));
  // A wrong key can by chance leave valid padding, so decryption may succeed here, but not with
  // the original text.
  EXPECT_FALSE(other.DecryptPasswordText(letters, out) && out == "secret");
  std::string kept = "kept";
  EXPECT_FALSE(none.EncryptPasswordText("secret", kept));
  EXPECT_EQ(kept, "kept");
  // A key text in the tail of the pass phrase makes another key.
  ASSERT_TRUE(other.SetKeyText(""));
  ASSERT_TRUE(one.SetKeyText("tail"));
  std::string tailed;
  ASSERT_TRUE(one.EncryptPasswordText("secret", tailed));
  // With a fixed IV, equal keys would give equal letters, so a difference proves that the key
  // changed.
  EXPECT_NE(tailed, letters);
}

TEST(CredentialCipher, ShippedPassPhraseSitsBesideTheProgram) {
  EXPECT_EQ(InstallationPassPhrase(), kShipped);
}
