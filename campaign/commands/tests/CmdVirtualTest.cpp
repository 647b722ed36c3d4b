// The command base and the value holders.
#include <gtest/gtest.h>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/commands/tests/TestCommands.h"

using namespace tidetest;

TEST(CmdVirtual, EmptyErrorTextReportsNoInformation) {
  RegisterKernelStrings();
  CLog log;
  int records = 0;
  CTestCmd cmd("a", log, &records);
  EXPECT_EQ(cmd.GetErrorText(), "no error information available");
  EXPECT_EQ(cmd.GetErrorDescription(), "no error information available");
  cmd.SetErrorText("disk gone");
  EXPECT_EQ(cmd.GetErrorText(), "disk gone");
}

TEST(CmdVirtual, ValuesHoldDecimalTextAndLanguage) {
  struct Case {
    int value;
    const char* text;
  } cases[] = {{-5, "-5"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (const Case& c : cases) EXPECT_EQ(tide::CValue(c.value).text, c.text);
  EXPECT_EQ(tide::CValue(std::string("True")).text, "True");
  tide::CCaptionValue caption("Marque", 1036);
  EXPECT_EQ(caption.text, "Marque");
  EXPECT_EQ(caption.languageId, 1036);
}

TEST(CmdVirtual, BarrierAndGroupStartCleared) {
  CLog log;
  int records = 0;
  CTestCmd cmd("a", log, &records);
  EXPECT_FALSE(cmd.IsHistoryBarrier());
  EXPECT_TRUE(cmd.groupGuid.IsNil());
  cmd.SetHistoryBarrier(7);
  EXPECT_TRUE(cmd.IsHistoryBarrier());
  EXPECT_TRUE(log.lines.empty()) << "building a command runs nothing";
}
