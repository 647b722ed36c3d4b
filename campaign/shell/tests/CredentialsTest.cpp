// Tide's settings keep the passwords of their connection strings sealed
// under Tide's own key file (the cipher is tested in platform/credentials).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "campaign/shell/Credentials.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/profile/AppProfile.h"

TEST(Credentials, PasswordsAreStoredEncryptedAndReadBack) {
  tidecore::CTideProfile profile;
  tide::CTideSettings s;
  // The braces let the value contain a semicolon, so splitting at every semicolon would cut it.
  // The search below looks for the part before that semicolon, which would show up even if only
  // the rest had been sealed.
  s.rwtDBConnectionString = "Driver={SQL;Server};Server=db1;Uid=ana;Pwd={s3cr;et!}";
  s.surveysDBConnectionString = "Provider=SQLOLEDB;Password=Tr0ub4dor&3;Data Source=x";
  s.Save();
  const std::string stored = profile.StoreText();
  EXPECT_EQ(stored.find("s3cr"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("Tr0ub4dor"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Server=db1"), std::string::npos) << "the rest stays readable";
  // The marker shows that a sealed value was written, and not that the password was simply
  // dropped.
  EXPECT_NE(stored.find("nuvenc1:"), std::string::npos);

  struct stat st {};
  const std::string keyPath = tide::CredentialKeyPath();
  EXPECT_EQ(keyPath.substr(keyPath.rfind('/') + 1), "tide-credentials.key") << "where stored keys are";
  ASSERT_EQ(::stat(keyPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second object is loaded, so the values compared come from the store and not from the memory
  // of the first.
  tide::CTideSettings t;
  t.Load();
  EXPECT_EQ(t.rwtDBConnectionString, s.rwtDBConnectionString);
  EXPECT_EQ(t.surveysDBConnectionString, s.surveysDBConnectionString);
}
