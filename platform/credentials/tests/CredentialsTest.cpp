// A password inside a stored connection string never reaches the store in
// clear, and only a private key file of the user's own opens it again.
#include "platform/credentials/Credentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/profile/ProfileStore.h"
#include "platform/ui/testing/TestSupport.h"

using namespace platform::credentials;

namespace {

constexpr std::string_view kKey = "test-credentials.key";

class CredentialsTest : public testing::Test {
 protected:
  // Moving the profile store to a temporary folder moves the key file as well, since KeyPath is
  // derived from the store; each test starts without a key.
  void SetUp() override { platform::profile::CProfileStore::Instance().SetFolder(m_dir.Path()); }
  nuvtest::CTempFolder m_dir;
};

TEST_F(CredentialsTest, PasswordsAreSealedBesideTheStoreAndReadBack) {
  // Covers semicolons in braces and quotes, spaces around the key, several passwords in one
  // string, no password, an empty one, a key without '=' and empty text.
  const char* cases[] = {"Driver={SQL;Server};Server=db1;Uid=ana;Pwd={s3cr;et!}",
                         "Provider=SQLOLEDB;Password=Tr0ub4dor&3;Data Source=x",
                         "Server=s; pwd = 'a b;c' ;UID=u",
                         "PASSWORD=p;w=d;Password=second",
                         "Server=a;Database=b",
                         "Server=a;Pwd=",
                         ";;Password",
                         ""};
  for (const char* clear : cases) {
    const std::string sealed = ProtectConnectionString(clear, kKey);
    // Looks for pieces of the passwords, so one sealed only up to an inner semicolon would be
    // noticed.
    for (const char* secret : {"s3cr", "Tr0ub4dor", "'a b", "p;w", "second"})
      EXPECT_EQ(sealed.find(secret), std::string::npos) << sealed;
    // The round trip must be exact, including spaces, quotes and the case of the key.
    EXPECT_EQ(UnprotectConnectionString(sealed, kKey), clear);
  }
  const std::string sealed = ProtectConnectionString("Server=db1;Pwd=x", kKey);
  EXPECT_EQ(sealed.rfind("Server=db1;Pwd=nuvenc1:", 0), 0u) << "the rest stays readable: " << sealed;
  EXPECT_NE(ProtectConnectionString("Pwd=x", kKey), ProtectConnectionString("Pwd=x", kKey)) << "a fresh nonce each time";

  EXPECT_EQ(KeyPath(kKey), m_dir.File(std::string(kKey)));
  struct stat st {};
  ASSERT_EQ(::stat(KeyPath(kKey).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The file holds the bare key and nothing else.
  EXPECT_EQ(st.st_size, 32);
}

// Fixes the stored format with a constant example: a change to the prefix, the byte layout or the
// base64 variant would make strings already stored unreadable, which a round trip alone would not
// show.
TEST_F(CredentialsTest, AValueSealedEarlierStillOpens) {
  // Key bytes 0..31, nonce bytes 100..123, "hunter2": the stored format.
  {
    std::ofstream key(KeyPath(kKey), std::ios::binary);
    for (char b = 0; b < 32; ++b) key.put(b);
  }
  // The stream creates the file with default permissions, which LoadKey may refuse.
  ASSERT_EQ(::chmod(KeyPath(kKey).c_str(), 0600), 0);
  EXPECT_EQ(UnprotectConnectionString("Server=a;Pwd=nuvenc1:ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7FK-DO_2C5NYO5PvZopVXfWrM971fxPw", kKey),
            "Server=a;Pwd=hunter2");
}

TEST_F(CredentialsTest, WithoutAUsableKeyNothingOpensAndNothingIsWrittenInClear) {
  const std::string sealed = ProtectConnectionString("Server=a;Password=hunter2", kKey);
  // Shows that the key works first, so the empty results below come from the changes made to it.
  ASSERT_EQ(UnprotectConnectionString(sealed, kKey), "Server=a;Password=hunter2");

  // Another program's key (another file name) opens nothing, and reading makes no key.
  EXPECT_EQ(UnprotectConnectionString(sealed, "other.key"), "Server=a;Password=");
  struct stat st {};
  EXPECT_NE(::stat(KeyPath("other.key").c_str(), &st), 0);

  // A key others can read is no key.
  ASSERT_EQ(::chmod(KeyPath(kKey).c_str(), 0644), 0);
  // Changed permissions stop both directions: reading gives an empty value, and sealing drops the
  // password without replacing the existing key file.
  EXPECT_EQ(UnprotectConnectionString(sealed, kKey), "Server=a;Password=");
  EXPECT_EQ(ProtectConnectionString("Server=a;Pwd=x", kKey), "Server=a;Pwd=");

  // A new key of the same name opens nothing sealed under the old one.
  ASSERT_EQ(::unlink(KeyPath(kKey).c_str()), 0);
  // Reading creates no key, so the file is still absent until the next line that protects a
  // string.
  EXPECT_EQ(UnprotectConnectionString(sealed, kKey), "Server=a;Password=");
  const std::string again = ProtectConnectionString("Pwd=y", kKey);
  EXPECT_EQ(UnprotectConnectionString(again, kKey), "Pwd=y");
  EXPECT_EQ(UnprotectConnectionString(sealed, kKey), "Server=a;Password=");

  // A short key file.
  ASSERT_EQ(::unlink(KeyPath(kKey).c_str()), 0);
  // Five bytes where 32 are needed; the temporary stream is closed at the end of the statement,
  // before the file is used.
  std::ofstream(KeyPath(kKey)) << "short";
  ASSERT_EQ(::chmod(KeyPath(kKey).c_str(), 0600), 0);
  EXPECT_EQ(UnprotectConnectionString(again, kKey), "Pwd=");
}

TEST_F(CredentialsTest, ClearDamagedAndForeignValuesReadAsEmpty) {
  std::string sealed = ProtectConnectionString("PWD=abc", kKey);
  std::string flipped = sealed;
  // The last-but-one character carries bits of the final encrypted byte. After the flip it is
  // either another base64 digit, which the tag check catches, or no digit at all, which decoding
  // rejects.
  flipped[flipped.size() - 2] ^= 1;
  // The cases fail at different steps: "AAAA" decodes to 3 bytes and is too short, the one with
  // '!' does not decode, and the plain ones lack the prefix.
  struct Case {
    std::string stored, read;
  } cases[] = {{"Server=a;Password=nuvenc1:AAAA", "Server=a;Password="},
               {"Server=a;Password=nuvenc1:", "Server=a;Password="},
               {"Server=a;Password=nuvenc1:!!not base64!!", "Server=a;Password="},
               {"Server=a;Password=plain", "Server=a;Password="},
               {"Server=s;PWD=clear;UID=u", "Server=s;PWD=;UID=u"},
               {flipped, "PWD="},
               {sealed.substr(0, sealed.size() - 3), "PWD="},
               {"Server=a;Pwd=", "Server=a;Pwd="},
               {"Server=a;Database=b", "Server=a;Database=b"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(UnprotectConnectionString(c.stored, kKey), c.read) << c.stored;
}

}  // namespace
