// A password inside a stored connection string never reaches the profile in
// clear, and only a key file of the user's own decrypts it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "campaign/shell/Credentials.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/profile/AppProfile.h"

TEST(Credentials, PasswordsAreStoredEncryptedAndReadBack) {
  tidecore::CTideProfile profile;
  tide::CTideSettings s;
  s.rwtDBConnectionString = "Driver={SQL;Server};Server=db1;Uid=ana;Pwd={s3cr;et!}";
  s.surveysDBConnectionString = "Provider=SQLOLEDB;Password=Tr0ub4dor&3;Data Source=x";
  s.Save();
  const std::string stored = profile.StoreText();
  EXPECT_EQ(stored.find("s3cr"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("Tr0ub4dor"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Server=db1"), std::string::npos) << "the rest stays readable";
  EXPECT_NE(stored.find("nuvenc1:"), std::string::npos);

  struct stat st {};
  ASSERT_EQ(::stat(tide::CredentialKeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  tide::CTideSettings t;
  t.Load();
  EXPECT_EQ(t.rwtDBConnectionString, s.rwtDBConnectionString);
  EXPECT_EQ(t.surveysDBConnectionString, s.surveysDBConnectionString);
}

TEST(Credentials, AKeyOthersCanReadDecryptsNothing) {
  tidecore::CTideProfile profile;
  const std::string sealed = tide::ProtectConnectionString("Server=a;Password=hunter2");
  ASSERT_EQ(sealed.find("hunter2"), std::string::npos);
  ASSERT_EQ(tide::UnprotectConnectionString(sealed), "Server=a;Password=hunter2");
  ASSERT_EQ(::chmod(tide::CredentialKeyPath().c_str(), 0644), 0);
  EXPECT_EQ(tide::UnprotectConnectionString(sealed), "Server=a;Password=");
  EXPECT_EQ(tide::ProtectConnectionString("Server=a;Pwd=x"), "Server=a;Pwd=")
      << "never written in clear";
}

TEST(Credentials, StringsWithoutPasswordsAndDamagedTextsAsOneTable) {
  tidecore::CTideProfile profile;
  struct Case {
    const char* stored;
    const char* read;
  } cases[] = {{"", ""},
               {"Server=a;Database=b", "Server=a;Database=b"},
               {"Server=a;Password=nuvenc1:AAAA", "Server=a;Password="},
               {"Server=a;Password=plain", "Server=a;Password="},
               {"Server=a;Pwd=", "Server=a;Pwd="}};
  for (const Case& c : cases)
    EXPECT_EQ(tide::UnprotectConnectionString(c.stored), c.read) << c.stored;
}
