/*
 * Checks how string tables are read, unescaped, looked up with French behind, split into prompt
 * and tooltip, and reported when lines are bad.
 */
#include "platform/strings/StringTable.h"

#include <gtest/gtest.h>

using namespace platform::strings;

// Tables and language are shared by the whole process, so a test starts with no texts and French
// set, and leaves no texts behind.
class StringTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearTables();
    SetLanguage(kLangFrench);
  }
  void TearDown() override { ClearTables(); }
};

TEST_F(StringTableTest, LooksUpByNumberWithEscapesAndFallsBackToFrench) {
  std::string error;
  EXPECT_EQ(RegisterTable(kLangFrench,
                          "# comment\n100\tOuvrir\\nOuvre un fichier\r\n101\tA\\tB\\\\C\n", &error),
            2);
  EXPECT_TRUE(error.empty());
  RegisterTable(kLangEnglish, "100\tOpen\\nOpens a file\n");
  EXPECT_EQ(LoadString(100), "Ouvrir\nOuvre un fichier");
  EXPECT_EQ(LoadString(101), "A\tB\\C");
  SetLanguage(kLangEnglish);
  EXPECT_EQ(LoadString(100), "Open\nOpens a file");
  EXPECT_EQ(LoadString(101), "A\tB\\C");  // no English text: the French one
  // A failed lookup must empty the string and not leave its old content.
  std::string text = "stale";
  EXPECT_FALSE(LoadString(999, text));
  EXPECT_EQ(text, "");
}

TEST_F(StringTableTest, PromptAndTooltipSplitAtTheLineFeed) {
  // The \\n stays inside the text as an escape, while \n ends the entry.
  RegisterTable(kLangFrench, "1\tEnregistre le fichier\\nEnregistrer\n2\tSans infobulle\n");
  EXPECT_EQ(StatusPrompt(1), "Enregistre le fichier");
  EXPECT_EQ(Tooltip(1), "Enregistrer");
  EXPECT_EQ(StatusPrompt(2), "Sans infobulle");
  EXPECT_EQ(Tooltip(2), "");
}

TEST_F(StringTableTest, BadLinesAreReportedAndSkipped) {
  std::string error;
  // "12x" and the line without a tab are skipped; the third line is still read and is the one
  // counted.
  EXPECT_EQ(RegisterTable(kLangFrench, "12x\tbad\nnotab\n7\tgood\n", &error), 1);
  EXPECT_NE(error.find("line 1"), std::string::npos);
  EXPECT_NE(error.find("line 2"), std::string::npos);
  EXPECT_EQ(LoadString(7), "good");
}
