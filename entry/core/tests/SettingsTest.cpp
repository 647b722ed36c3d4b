// NuvraEntry's settings: defaults, yes/no readings, the seed counter and
// the connection strings whose passwords are stored sealed.
#include <gtest/gtest.h>

#include "entry/core/Credentials.h"
#include "entry/core/IniFile.h"
#include "entry/core/Session.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"

namespace {

using nuvraentry::CIniFile;
namespace profile = platform::profile;

// Checks what CIniFile and the seed counter read from and write to the profile store. SetUp names
// the store's root and then empties it, so each test starts with nothing stored; the naming comes
// first because the root is built from those two names. Tests write through one side and read
// through the other, by setter or by raw profile call, so that section and key names are checked
// as well as values.
struct Settings : ::testing::Test {
  void SetUp() override {
    profile::SetRegistryKey("Quorlen");
    profile::SetProfileName("NuvraEntry");
    profile::CProfileStore::Instance().DeleteKey(profile::ProfileRoot());
  }
};

TEST_F(Settings, NothingStoredReadsAsTheDefaults) {
  CIniFile ini;
  EXPECT_EQ(profile::ProfileRoot(), "Software\\Quorlen\\NuvraEntry");
  // An absent text reads as empty, with no error to tell it from one stored empty.
  for (const std::string& text : {ini.GetLastSurvey(), ini.GetSurname(), ini.GetFirstname(), ini.GetSurveyDB(),
                                  ini.GetFieldDB(), ini.GetVorcallDir(), ini.GetVorcallExe()})
    EXPECT_EQ(text, "");
  EXPECT_FALSE(ini.GetSendEmail());
  EXPECT_TRUE(ini.GetIsFullScreen());
  EXPECT_EQ(ini.GetSeed(), 1);
}

// The two keys have opposite defaults, which shows the fallback: a stored 2 reads as false for
// SendEmail and true for IsFullScreen, while 0 and 1 are taken as they are.
TEST_F(Settings, YesNoKeysReadZeroOneAndOtherwiseTheirDefault) {
  struct Case {
    int stored;
    bool sendEmail, fullScreen;
  } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {-1, false, true}, {99, false, true}};
  for (const Case& c : cases) {
    profile::WriteProfileInt("Settings", "SendEmail", c.stored);
    profile::WriteProfileInt("Settings", "IsFullScreen", c.stored);
    EXPECT_EQ(CIniFile().GetSendEmail(), c.sendEmail) << c.stored;
    EXPECT_EQ(CIniFile().GetIsFullScreen(), c.fullScreen) << c.stored;
  }
}

TEST_F(Settings, TextsGoWhereTheyAreReadFrom) {
  CIniFile ini;
  ini.SetLastSurvey("/s/a.qes");
  ini.SetSurname("Smith");
  ini.SetFirstname("Jane");
  EXPECT_EQ(profile::GetProfileString("Settings", "LastSurvey"), "/s/a.qes");
  EXPECT_EQ(ini.GetSurname(), "Smith");
  EXPECT_EQ(ini.GetFirstname(), "Jane");
  profile::WriteProfileString("Vorcall", "VorcallDir", "/v/");
  profile::WriteProfileString("Vorcall", "VorcallExe", "/v/vorcall");
  EXPECT_EQ(ini.GetVorcallDir(), "/v/");
  EXPECT_EQ(ini.GetVorcallExe(), "/v/vorcall");
}

TEST_F(Settings, SeedsAreNeverHandedOutTwiceEvenAcrossRuns) {
  nuvraentry::CEntrySession first;
  first.LoadSeed();
  EXPECT_EQ(first.NextSeed(), 2);  // nothing stored: the counter starts at 1
  EXPECT_EQ(first.NextSeed(), 3);
  // Each seed is stored as it is handed out, so a run that ends at any point leaves the counter
  // right for the next.
  EXPECT_EQ(CIniFile().GetSeed(), 3);
  nuvraentry::CEntrySession second;  // a later run
  second.LoadSeed();
  EXPECT_EQ(second.NextSeed(), 4);
  // A run started before the other handed out its seeds does not reuse them.
  EXPECT_EQ(first.NextSeed(), 5);
}

// Covers a plain value, a braced one that may contain ";" and "=", a string with no password, and
// a quoted one with spaces around it. Reading back must restore the text exactly, spacing and
// quotes included.
TEST_F(Settings, ConnectionPasswordsAreStoredSealedAndReadBackClear) {
  struct Case {
    std::string text;
  } cases[] = {{"Driver=FreeTDS;Server=s;UID=u;PWD=se;cret"},  // the ";" ends the value
               {"Driver={SQL Server};Server=s;Password={p;w=d};Database=x"},
               {"DSN=NuvTest"},
               {"Server=s; pwd = 'a b' ;UID=u"}};
  CIniFile ini;
  for (const Case& c : cases) {
    ini.SetSurveyDB(c.text);
    ini.SetFieldDB(c.text);
    const std::string raw = profile::GetProfileString("Field", "SurveyDB");
    EXPECT_EQ(ini.GetSurveyDB(), c.text);
    EXPECT_EQ(ini.GetFieldDB(), c.text);
    // The ";" belongs to the first search text: a bare "se" would also be found in "Database".
    for (const char* secret : {"se;", "p;w=d", "'a b'"}) EXPECT_EQ(raw.find(secret), std::string::npos) << raw;
  }
  const std::string keyPath = nuvraentry::CredentialKeyPath();
  // The file name is fixed, since keys already stored are looked for under it.
  EXPECT_EQ(keyPath.substr(keyPath.rfind('/') + 1), "nuvraentry-credentials.key") << "where stored keys are";
  EXPECT_TRUE(platform::files::FileExists(keyPath));
  // A clear password typed into the store by hand, or a damaged one, reads as empty.
  profile::WriteProfileString("Field", "FieldDB", "Server=s;PWD=clear;UID=u");
  // Only the password's value is dropped; the keyword and the rest of the string stay.
  EXPECT_EQ(ini.GetFieldDB(), "Server=s;PWD=;UID=u");
  std::string sealed = nuvraentry::ProtectConnectionString("PWD=abc");
  // One changed bit must be noticed: the password then reads as empty instead of as some other
  // text.
  sealed[sealed.size() - 2] ^= 1;
  EXPECT_EQ(nuvraentry::UnprotectConnectionString(sealed), "PWD=");
}

}  // namespace
