#include <gtest/gtest.h>

#include "mailer/editor/TipOfDay.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/files/Files.h"

using namespace postrel;
using TipOfDayTest = MailerTest;

TEST_F(TipOfDayTest, TheBuiltInTipsAreWrittenInTheCodePageAndReadBackOneALine) {
  const std::string path = m_root + "/TipOfDay.txt";
  for (int language : {0, 1}) {
    ASSERT_TRUE(WriteDefaultTips(path, language));
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(path, bytes));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const std::vector<std::string> tips = ReadTips(path);
    ASSERT_EQ(tips.size(), 21u);
    if (language == 0) {
      EXPECT_NE(bytes.find("possibilit\xe9"), std::string::npos);  // Windows-1252, not UTF-8
      EXPECT_EQ(
          tips[1],
          "Par défaut à la création d'un nouveau mail,|vous pouvez choisir si son format sera en "
          "brut ou en html.");
    } else {
      EXPECT_EQ(tips[20],
                "You can set a priority level to your mails.||Select the priority level in the "
                "priority list in the mails editor.");
    }
  }
  // a user's shorter file is used as it stands; a missing one holds none
  platform::files::WriteFileAtomic(path, "one\r\ntwo|lines\r\n");
  EXPECT_EQ(ReadTips(path), (std::vector<std::string>{"one", "two|lines"}));
  EXPECT_TRUE(ReadTips(m_root + "/missing.txt").empty());
  // a huge file is read only so far
  platform::files::WriteFileAtomic(path, std::string(3 * kMaxTipBytes, 'x'));
  const std::vector<std::string> huge = ReadTips(path);
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(huge[0].size(), kMaxTipBytes);
}

TEST(TipCircleTest, TipsStepInACircleAndBarsBreakLines) {
  EXPECT_EQ(NextTip(20, 21), 0);
  EXPECT_EQ(NextTip(3, 21), 4);
  EXPECT_EQ(PreviousTip(0, 21), 20);
  EXPECT_EQ(PreviousTip(5, 21), 4);
  EXPECT_EQ(NextTip(0, 0), 0);
  EXPECT_EQ(PreviousTip(0, 0), 0);
  EXPECT_EQ(TipText("first||second|third"), "first\r\n\r\nsecond\r\nthird");
}
