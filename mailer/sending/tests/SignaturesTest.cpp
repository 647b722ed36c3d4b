// The signature store as the main window's menu reads it, and signatures
// appended to a body.
#include "mailer/sending/Registry.h"
#include "mailer/sending/Signatures.h"
#include "mailer/sending/tests/MailerTestEnv.h"

using namespace postrel;

using SignaturesTest = MailerTest;

TEST_F(SignaturesTest, TheFirstStartCreatesTheDefaultSignature) {
  SSignMenu m = LoadSign();
  ASSERT_EQ(m.entries.size(), 1u);
  EXPECT_EQ(m.texts[0], "Sign default (" + LoadResString(241) + ")");
  EXPECT_EQ(m.lastSign, 0);
  std::string text;
  ASSERT_TRUE(ReadSignature(m.entries[0].path, text));
  EXPECT_EQ(text.rfind("<br>\r\nCordialement,<br>\r\n", 0), 0u);
  EXPECT_EQ(ReadSetting("Settings", "isFirstUse"), "1");
  // A second start keeps what the user has.
  WriteSetting("Sign", "Sign0", "/x/mine.html|Mine");
  EXPECT_EQ(LoadSign().entries[0].name, "Mine");
}

TEST_F(SignaturesTest, SlotsAreCompactedAndTheDefaultMarked) {
  WriteSetting("Settings", "isFirstUse", "1");
  struct {
    const char* slots[5];
    const char* def;
    std::vector<std::string> texts;
  } cases[] = {
      {{"", "", "/a.html|A", "", ""}, "0", {"A (" + LoadResString(241) + ")"}},
      {{"/a.html|A", "", "", "/b.html|B", ""}, "1", {"A", "B (" + LoadResString(241) + ")"}},
      {{"/a.html|A", "", "", "", ""}, "3", {"A"}},
      {{"", "", "", "", ""}, "0", {"Default Sign (Default)"}},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 5; ++i) WriteSetting("Sign", "Sign" + std::to_string(i), c.slots[i]);
    WriteSetting("Sign", "Default Sign", c.def);
    SSignMenu m = LoadSign();
    EXPECT_EQ(m.texts, c.texts) << c.def;
    EXPECT_EQ(m.lastSign, static_cast<int>(m.entries.size()) - 1);
  }
}

TEST_F(SignaturesTest, ASignatureWhoseFirstLineIsEmptyIsReadWholeAndAppendedEachTime) {
  const std::string path = m_root + "/s.html";
  platform::files::WriteFileAtomic(path, "\r\nAnn\r\nSales\r\n");
  std::string sign;
  ASSERT_TRUE(ReadSignature(path, sign));
  EXPECT_EQ(sign, "\r\nAnn\r\nSales");
  std::string body = AppendSignature(AppendSignature("Hi", sign), sign);
  EXPECT_EQ(body, "Hi\r\n<br>\r\n\r\nAnn\r\nSales\r\n<br>\r\n\r\nAnn\r\nSales");
  EXPECT_FALSE(ReadSignature(m_root + "/missing.html", sign));
}

TEST(SignaturePlaceTest, AnHtmlSignatureGoesInsideTheLastBodyAndPlainTextAtTheEnd) {
  struct Case {
    const char* body;
    bool isHtml;
    const char* expected;
  };
  const Case cases[] = {
      {"<html><body>Hi</body></html>", true, "<html><body>Hi\r\n<br>\r\nS\r\n</body></html>"},
      {"<HTML><BODY>a</BODY>b</BODY></HTML>", true, "<HTML><BODY>a</BODY>b\r\n<br>\r\nS\r\n</BODY></HTML>"},
      {"<html>Hi</html>", true, "<html>Hi\r\n<br>\r\nS\r\n</html>"},
      {"Hi", true, "Hi\r\n<br>\r\nS"},
      {"", true, "\r\n<br>\r\nS"},
      {"<html><body>Hi</body></html>", false, "<html><body>Hi</body></html>\r\n<br>\r\nS"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppendSignature(c.body, "S", c.isHtml), c.expected) << c.body;
}

TEST_F(SignaturesTest, DeleteRenameAndDefaultFollowTheirSignatureBySlot) {
  WriteSetting("Settings", "isFirstUse", "1");
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(m_root + "/s" + std::to_string(i) + ".html");
    platform::files::WriteFileAtomic(paths.back(), "sign " + std::to_string(i));
    WriteSetting("Sign", "Sign" + std::to_string(i), paths.back() + "|S" + std::to_string(i));
  }
  WriteSetting("Sign", "Default Sign", "2");
  SSignMenu m = LoadSign();
  ASSERT_EQ(m.entries.size(), 3u);
  EXPECT_EQ(NewSignSlot(m), 3);
  // deleting slot 1 moves slot 2 down, empties Sign4, the default follows, the file goes
  ASSERT_TRUE(DeleteSign(m, 1));
  EXPECT_EQ(ReadSetting("Sign", "Sign1"), paths[2] + "|S2");
  EXPECT_EQ(ReadSetting("Sign", "Sign2"), "");
  EXPECT_EQ(ReadSetting("Sign", "Sign4"), "");
  EXPECT_EQ(ReadSetting("Sign", "Default Sign"), "1");
  EXPECT_FALSE(platform::files::FileExists(paths[1]));
  m = LoadSign();
  EXPECT_EQ(m.texts, (std::vector<std::string>{"S0", "S2 (" + LoadResString(241) + ")"}));
  // rename: the name only, an empty name keeps the old one, a "|" is refused
  ASSERT_TRUE(RenameSign(m, 1, "Ventes"));
  ASSERT_TRUE(RenameSign(m, 0, ""));
  std::string error;
  struct Refusal {
    int position;
    const char* name;
    const char* french;
    const char* english;
  } refusals[] = {
      {0, "a|b", "Un nom de signature ne peut contenir ni \"|\" ni saut de ligne.",
       "A signature name cannot hold \"|\" or a line break."},
      {7, "x", "Aucune signature n'est s\xC3\xA9lectionn\xC3\xA9" "e.", "No signature is selected."}};
  for (const char* locale : {"fr_FR.UTF-8", "en_US.UTF-8"}) {
    m_language.Use(locale);
    for (const Refusal& r : refusals) {
      EXPECT_FALSE(RenameSign(m, r.position, r.name, &error));
      EXPECT_EQ(error, locale[0] == 'f' ? r.french : r.english) << locale;
    }
  }
  m = LoadSign();
  EXPECT_EQ(m.texts, (std::vector<std::string>{"S0", "Ventes (" + LoadResString(241) + ")"}));
  // the default set twice stays; deleting the default makes slot 0 the default
  ASSERT_TRUE(SetDefaultSign(m, 1));
  ASSERT_TRUE(SetDefaultSign(m, 1));
  EXPECT_EQ(ReadSetting("Sign", "Default Sign"), "1");
  ASSERT_TRUE(DeleteSign(m, 1));
  EXPECT_EQ(ReadSetting("Sign", "Default Sign"), "0");
  // a skipped slot keeps its number: the default is found by its slot
  WriteSetting("Sign", "Sign0", "");
  WriteSetting("Sign", "Sign3", paths[0] + "|Late");
  WriteSetting("Sign", "Default Sign", "3");
  m = LoadSign();
  ASSERT_EQ(m.entries.size(), 1u);
  EXPECT_EQ(m.entries[0].slot, 3);
  EXPECT_EQ(m.defaultSign, 0);
  EXPECT_EQ(NewSignSlot(m), 4);
}
