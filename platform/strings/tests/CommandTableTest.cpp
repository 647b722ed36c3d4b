// The command resources: menus, toolbars and accelerator tables parse into
// what each command's menus and keys say; broken resources end in an error
// naming the line.
#include <gtest/gtest.h>

#include <string>

#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"

namespace ps = platform::strings;

namespace {

// A raw string, so \t reaches Parse as a backslash and a letter and is unescaped there. Command
// 57600 is in both menus, and 32837 is in a menu, a key table and the toolbar, which the checks
// below rely on.
constexpr const char* kTable = R"(# sample
menu 128
popup &File
  57600 &New\tCtrl+N
  -
  32837:check &Questions
  popup More
    33089:radio Option
  end
end
menu 140
popup &File
  57600 &Nouveau
end
accelerators 128
Ctrl+Shift+V 33063
Ctrl+Q 32837
toolbar 128
57600 - 32837
)";

}  // namespace

TEST(CommandTable, ReadsMenusKeysAndToolbarsAndSaysWhatEachCommandIs) {
  ps::ClearTables();
  // The \\n stays an escape for the string table to resolve, while \t and the last \n are the real
  // separators of the entry.
  ps::RegisterTable(ps::kLangFrench, "32837\tPasser en mode question\\nMode question\n");
  ps::CCommandTable table;
  std::string error;
  ASSERT_TRUE(table.Parse(kTable, &error)) << error;
  ASSERT_NE(table.Menu(128), nullptr);
  const ps::CMenuEntry* file = table.Popup(128, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->text, "&File");
  // New, the separator, Questions and the nested popup, which counts as one entry whatever it
  // holds.
  ASSERT_EQ(file->entries.size(), 4u);
  EXPECT_EQ(file->entries[1].type, ps::CMenuEntry::Type::Separator);
  EXPECT_EQ(file->entries[3].type, ps::CMenuEntry::Type::Popup);
  EXPECT_EQ(file->entries[3].entries.at(0).kind, ps::CommandKind::Radio);
  // The nested popup doesn't count, since the index runs over the menu's top level.
  EXPECT_EQ(table.Popup(128, 1), nullptr);
  EXPECT_EQ(table.Menu(129), nullptr);
  ASSERT_NE(table.Toolbar(128), nullptr);
  EXPECT_EQ(*table.Toolbar(128), (std::vector<unsigned>{57600, 0, 32837}));

  struct Case {
    unsigned id;
    const char* text;
    const char* key;
    ps::CommandKind kind;
    const char* prompt;
    const char* tooltip;
    bool known;
  };
  // In turn: a key taken from the menu text, a key taken from the accelerator table, a command
  // without a menu item, an item in a nested popup without a key, and an id found nowhere.
  const Case cases[] = {
      {57600, "&New\tCtrl+N", "Ctrl+N", ps::CommandKind::Normal, "", "", true},
      {32837, "&Questions", "Ctrl+Q", ps::CommandKind::Check, "Passer en mode question", "Mode question", true},
      {33063, "", "Ctrl+Shift+V", ps::CommandKind::Normal, "", "", true},
      {33089, "Option", "", ps::CommandKind::Radio, "", "", true},
      {1, "", "", ps::CommandKind::Normal, "", "", false},
  };
  for (const Case& c : cases) {
    const ps::CCommandInfo info = table.Info(c.id);
    EXPECT_EQ(info.text, c.text) << c.id;
    EXPECT_EQ(info.key, c.key) << c.id;
    EXPECT_EQ(info.kind, c.kind) << c.id;
    EXPECT_EQ(info.prompt, c.prompt) << c.id;
    EXPECT_EQ(info.tooltip, c.tooltip) << c.id;
    EXPECT_EQ(info.known, c.known) << c.id;
  }
  // A menu put first wins the text.
  table.SetTextOrder({140});
  // Without the order, menu 128 came first by number and gave the English text above.
  EXPECT_EQ(table.Info(57600).text, "&Nouveau");
  ps::ClearTables();
}

TEST(CommandTable, BrokenResourcesNameTheirLine) {
  // Each text breaks one rule, and the second string is a part of the message it must give.
  const std::pair<const char*, const char*> cases[] = {
      {"57600 New\n", "line 1:"},
      {"menu 128\n57600 New\n", "line 2: item outside a popup"},
      {"menu x\n", "no number"},
      {"menu 1\npopup A\n", "not closed"},
      {"menu 1\nend\n", "end without popup"},
      {"menu 1\npopup A\n57600:bold B\nend\n", "unknown kind"},
      {"menu 1\npopup A\nabc B\nend\n", "no command id"},
      {"accelerators 1\nCtrl+B\n", "<key> <id>"},
      {"toolbar 1\n1 x 2\n", "no button id"},
  };
  for (const auto& [text, why] : cases) {
    ps::CCommandTable table;
    std::string error;
    EXPECT_FALSE(table.Parse(text, &error)) << text;
    EXPECT_NE(error.find(why), std::string::npos) << text << " -> " << error;
  }
  // Popups nested without end stop at a small depth, whatever the count.
  std::string deep = "menu 1\n";
  // The ninth popup is refused, so the remaining lines are not read and no deep tree has to be
  // built or destroyed.
  for (int i = 0; i < 100000; ++i) deep += "popup P\n";
  ps::CCommandTable table;
  std::string error;
  EXPECT_FALSE(table.Parse(deep, &error));
  EXPECT_NE(error.find("too deep"), std::string::npos) << error;
}

TEST(CommandTable, TheProgramsTableFollowsTheLanguageWithFrenchBehind) {
  ps::ClearCommandTables();
  ASSERT_TRUE(ps::RegisterCommandTable(ps::kLangFrench, "menu 1\npopup &Fichier\n57600 &Nouveau\nend\n"));
  ps::SetLanguage(ps::kLangEnglish);
  // English has no table yet, so the French one answers.
  EXPECT_EQ(ps::CommandTable().Info(57600).text, "&Nouveau");
  ASSERT_TRUE(ps::RegisterCommandTable(ps::kLangEnglish, "menu 1\npopup &File\n57600 &New\nend\n"));
  // Registering English is enough to change the answer, as the table is chosen anew at each call.
  EXPECT_EQ(ps::CommandTable().Info(57600).text, "&New");
  // The language is process-wide state, so setting French again also keeps English from reaching
  // later tests.
  ps::SetLanguage(ps::kLangFrench);
  EXPECT_EQ(ps::CommandTable().Info(57600).text, "&Nouveau");
  ps::ClearCommandTables();
}
