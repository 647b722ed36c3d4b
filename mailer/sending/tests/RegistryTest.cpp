#include "mailer/sending/Registry.h"
#include "mailer/sending/tests/MailerTestEnv.h"

using namespace postrel;

using RegistryTest = MailerTest;

TEST_F(RegistryTest, NamesRootsAndTheDoubledSeparator) {
  EXPECT_EQ(GetRegistryKeyPath("Settings"), "Software\\Quorlen\\Postrel\\Settings\\");
  EXPECT_EQ(RegistryRootPrefix(0), "HKCR\\");
  EXPECT_EQ(RegistryRootPrefix(1), "HKLM\\");
  EXPECT_EQ(RegistryRootPrefix(2), "HKCU\\");
  EXPECT_EQ(RegistryRootPrefix(5), "");
  const std::string key = GetRegistryKeyPath("Settings");
  ASSERT_TRUE(WriteRegistryValue(2, key + "\\nTipPos", "7"));
  EXPECT_EQ(ReadRegistryValue(2, key + "nTipPos"), "7");
  ASSERT_TRUE(WriteRegistryValue(2, key + "nMailIngroup", "120"));
  EXPECT_EQ(ReadRegistryValue(2, key + "nMailInGroup"), "120");
  EXPECT_EQ(ReadRegistryValue(5, key + "nMailInGroup"), "");
  EXPECT_EQ(ReadRegistryValue(1, key + "nMailInGroup"), "");
  EXPECT_FALSE(WriteRegistryValue(5, key + "x", "1"));
  EXPECT_EQ(ReadRegistryValue(2, key + "Missing"), "");
}

TEST_F(RegistryTest, ACleanProfileGetsTheDefaultsWrittenBack) {
  int asked = 0;
  ASSERT_TRUE(LoadRegistrySettings([&] { ++asked; return std::optional<std::string>("  smtp.test.local "); }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g_sSMTP, "smtp.test.local");
  EXPECT_EQ(ReadSetting("Settings", "sSMTP"), "smtp.test.local");
  EXPECT_EQ(ReadSetting("Settings", "nMailInGroup"), "50");
  EXPECT_EQ(ReadSetting("Settings", "nMinInterval"), "05");
  EXPECT_EQ(ReadSetting("Settings", "nHourInterval"), "00");
  EXPECT_EQ(ReadSetting("Settings", "isMsgForPic"), "1");
  EXPECT_EQ(ReadSetting("Settings", "isMsgForFormat"), "1");
  EXPECT_EQ(g_nSMTPPort, 25);
  EXPECT_EQ(g_nMiliSecCheckConnect, 1000);
  EXPECT_FALSE(g_isUpdateDbDuringSending);
  EXPECT_TRUE(g_isHtml);
  EXPECT_TRUE(g_isSaveHeader);
  EXPECT_FALSE(g_isFirstUseDone);
  EXPECT_EQ(g_nEmailValidation, 1);
  EXPECT_EQ(g_nMailInGroup, 50);
}

TEST_F(RegistryTest, AnEmptyServerAnswerEndsTheStart) {
  EXPECT_FALSE(LoadRegistrySettings([] { return std::optional<std::string>("   "); }));
  EXPECT_FALSE(LoadRegistrySettings([] { return std::optional<std::string>(); }));
  EXPECT_EQ(ReadSetting("Settings", "sSMTP"), "");
}

TEST_F(RegistryTest, StoredValuesReadAsTheTableSays) {
  struct Case {
    const char* section;
    const char* name;
    const char* stored;
    std::function<void()> check;
  };
  auto load = [] { ASSERT_TRUE(LoadRegistrySettings([] { return std::optional<std::string>("h"); })); };
  std::vector<Case> cases = {
      {"Settings", "nMinInterval", "abc", [] { EXPECT_EQ(g_nMinInterval, 5); EXPECT_EQ(ReadSetting("Settings", "nMinInterval"), "05"); }},
      {"Settings", "nMinInterval", "7", [] { EXPECT_EQ(g_nMinInterval, 7); EXPECT_EQ(ReadSetting("Settings", "nMinInterval"), "7"); }},
      {"Settings", "nMailInGroup", "0", [] { EXPECT_EQ(g_nMailInGroup, 50); }},
      {"Settings", "nMailInGroup", "-3", [] { EXPECT_EQ(g_nMailInGroup, 50); }},
      {"Settings", "nMailInGroup", "99999999999", [] { EXPECT_EQ(g_nMailInGroup, 50); EXPECT_EQ(ReadSetting("Settings", "nMailInGroup"), "50"); }},
      {"Settings", "isUpdateDbDuringSending", "yes", [] { EXPECT_TRUE(g_isUpdateDbDuringSending); }},
      {"Settings", "isUpdateDbDuringSending", "0", [] { EXPECT_FALSE(g_isUpdateDbDuringSending); }},
      {"Options", "EmailValidation", "0", [] { EXPECT_EQ(g_nEmailValidation, 0); }},
      {"Options", "EmailValidation", "2", [] { EXPECT_EQ(g_nEmailValidation, 0); }},
      {"Options", "EmailValidation", "1", [] { EXPECT_EQ(g_nEmailValidation, 1); }},
      {"Settings", "isNotHtml", "1", [] { EXPECT_FALSE(g_isHtml); }},
      {"Settings", "isNotHtml", "x", [] { EXPECT_TRUE(g_isHtml); }},
      {"Settings", "isSaveHeader", "0", [] { EXPECT_FALSE(g_isSaveHeader); }},
      {"Settings", "isSaveHeader", "oui", [] { EXPECT_TRUE(g_isSaveHeader); }},
      {"Settings", "isFirstUse", "1", [] { EXPECT_TRUE(g_isFirstUseDone); }},
      {"Settings", "isFirstUse", "0", [] { EXPECT_FALSE(g_isFirstUseDone); }},
      {"Settings", "isMsgForPic", "0", [] { EXPECT_FALSE(g_isMsgForPic); EXPECT_EQ(ReadSetting("Settings", "isMsgForPic"), "0"); }},
      {"Settings", "isMsgForPic", "abc", [] { EXPECT_TRUE(g_isMsgForPic); EXPECT_EQ(ReadSetting("Settings", "isMsgForPic"), "1"); }},
      {"Settings", "DontViewTip", "1", [] { EXPECT_FALSE(g_isShowTip); }},
      {"Settings", "nSMTPPort", "2525abc", [] { EXPECT_EQ(g_nSMTPPort, 2525); }},
      {"Settings", "nMiliSecCheckConnect", "0", [] { EXPECT_EQ(g_nMiliSecCheckConnect, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
    ResetState();
    ASSERT_TRUE(WriteSetting(c.section, c.name, c.stored));
    load();
    c.check();
    platform::profile::CProfileStore::Instance().DeleteKey("Software\\Quorlen\\Postrel");
  }
}
