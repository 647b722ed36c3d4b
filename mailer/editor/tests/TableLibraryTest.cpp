/*
 * Exercises the library of table set-ups kept in the configuration database, along with the text
 * files that carry one set-up in or out. The fixture opens a database for the test, and the tests
 * then write files under m_root, import or store set-ups and compare the list of names before and
 * after. Refusals are checked twice over: by the message they give and by what they leave
 * untouched, be it the names, the bytes of the database or a file that must not appear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "mailer/editor/TableLibrary.h"
#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/Texts.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/files/Files.h"

using namespace postrel;

namespace {
class TableLibraryTest : public MailerTest {
 protected:
  // The base set-up runs before the database is opened. A fatal failure here makes gtest skip the
  // test body, so no test runs against a library that did not open.
  void SetUp() override {
    MailerTest::SetUp();
    ASSERT_TRUE(OpenConfigAtStart().opened);
  }
  // Hands back the full path so that the call can sit directly inside an import call.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = m_root + "/" + name;
    platform::files::WriteFileAtomic(path, bytes);
    return path;
  }
  // EXPECT_TRUE is used because the ASSERT macros need a function that returns void; after a
  // failed read the test goes on with whatever the list holds.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    EXPECT_TRUE(TableSetUpNames(names));
    return names;
  }
  // Builds a record of 17 fields parted by "|", with details as the last. The bar before details
  // stays even when details is empty, since without it the record has 16 fields and is refused.
  static std::string Record(const std::string& name = "T", const std::string& rows = "3",
                            const std::string& details = "") {
    return name + "|0|0|2|1|1|#ffffff||1|0|" + rows + "|3|||2|1|" + details;
  }
};
}  // namespace

TEST_F(TableLibraryTest, AnExportedSetUpImportsAsANewRowWithItsNameAfterABlank) {
  STableSetUp s;
  s.name = "  Prix  ";
  s.settings.nRows = "3";
  s.settings.bgColor = "#fff'";
  s.settings.horizontalAlign = 2;
  // Cells are parted by "µ" and the parts of a cell by "§", so this text holds two cells, 1,2 and
  // 1,3.
  s.details = "1,2§1;2§0§0µ1,3§-1§0§0";
  const std::string path = m_root + "/prix.crlb";
  ASSERT_TRUE(WriteTableLibFile(path, s));
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  // The name is trimmed, the quote is doubled, and "§" and "µ" take one byte each in the file
  // instead of the two of UTF-8. The literal is split after each \xa7 because a digit right behind
  // it would be read as part of the hex escape.
  EXPECT_EQ(bytes,
            "[Postrel V5.0.0]\r\n[CrLb Table]\r\nPrix|0|0|0|0|1|#fff''||0|0|3|2|||2|0|1,2\xa7"
            "1;2\xa7"
            "0\xa7"
            "0\xb5"
            "1,3\xa7-1\xa7"
            "0\xa7"
            "0\r\n");
  std::string error;
  EXPECT_EQ(ImportTableLibFile(path, &error), " Prix") << error;
  // A second import of the same file adds another row with the same name; it neither replaces the
  // first nor fails.
  EXPECT_EQ(ImportTableLibFile(path, &error), " Prix") << error;
  EXPECT_EQ(Names(), (std::vector<std::string>{" Prix", " Prix"}));
  STableSetUp back;
  // Both rows came from the same file, so the checks hold whichever of them is loaded.
  ASSERT_TRUE(LoadTableSetUp(" Prix", back));
  EXPECT_EQ(back.settings.bgColor, "#fff''");  // doubled in the file, kept so in the library
  EXPECT_EQ(back.settings.nRows, "3");
  EXPECT_EQ(back.settings.horizontalAlign, 2);
  EXPECT_EQ(back.details, s.details);
}

TEST_F(TableLibraryTest, ATextThatWouldReadBackAsAnotherSetUpIsRefusedAtExportNamingItsField) {
  struct Case {
    // Lambdas without captures convert to plain function pointers, so each case can spoil one
    // field of a set-up that is otherwise accepted.
    void (*change)(STableSetUp&);
    const char* field;
  };
  const Case cases[] = {
      {[](STableSetUp& s) { s.settings.tableProperties = "a|b"; }, "TableProperties"},
      {[](STableSetUp& s) { s.settings.tdProperties = "x]"; }, "TDProperties"},
      {[](STableSetUp& s) { s.name = "a]b"; }, "TableName"},
      {[](STableSetUp& s) { s.settings.trProperties = "a\r\nb"; }, "TRProperties"},
  };
  for (const Case& c : cases) {
    STableSetUp s;
    s.name = "T";
    c.change(s);
    std::string error;
    EXPECT_FALSE(WriteTableLibFile(m_root + "/t.crlb", s, &error)) << c.field;
    EXPECT_EQ(error, "The value " + std::string(c.field) +
                         " holds \"|\", \"]\" or a line break, which the file cannot keep.");
    // The refusal has to come before a file is created. The cases share one path, so a file left
    // by one would fail the later ones too.
    EXPECT_FALSE(platform::files::FileExists(m_root + "/t.crlb"));
  }
}

TEST_F(TableLibraryTest, HeadersShapesAndNamesTheReaderRefusesLeaveTheLibraryAsItWas) {
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  // Holds 100 x 100 = 10,000 cells, from 1,1 to 100,100. It is accepted with a record that gives 3
  // rows, so cells beyond the stated rows are no ground for refusal.
  std::string fullGrid;
  for (int r = 1; r <= 100; ++r)
    for (int c = 1; c <= 100; ++c)
      fullGrid +=
          (fullGrid.empty() ? "" : "µ") + std::to_string(r) + "," + std::to_string(c) + "§0§#eee§0";
  // Cell 10,001 repeats the position 1,1, which lies within the grid, so no position is out of
  // range here.
  std::string tooLong = fullGrid + "µ1,1§0§0§0";
  const Case cases[] = {
      {"4.1", "[Postrel V4.1]\r\n[CrLb Table]\r\n" + Record() + "\r\n", true},
      {"4.4.1", "[Postrel V4.4.1]\r\n[CrLb Table]\r\n" + Record() + "\r\n", true},
      {"4.0", "[Postrel V4.0]\r\n[CrLb Table]\r\n" + Record() + "\r\n", false},
      {"no kind line", "[Postrel V5.0.0]\r\n" + Record() + "\r\n", false},
      {"16 fields", "[Postrel V5.0.0]\r\n[CrLb Table]\r\nT|0|0|2|1|1|#f||1|0|3|3|||2|1\r\n", false},
      {"a ] cuts the record",
       "[Postrel V5.0.0]\r\n[CrLb Table]\r\nT|0|0|2]|1|1|#f||1|0|3|3|||2|1|\r\n", false},
      {"lying rows", "[Postrel V5.0.0]\r\n[CrLb Table]\r\n" + Record("T", "30000") + "\r\n", false},
      {"no rows", "[Postrel V5.0.0]\r\n[CrLb Table]\r\n" + Record("T", "0") + "\r\n", false},
      {"huge line",
       "[Postrel V5.0.0]\r\n[CrLb Table]\r\n" + Record() + std::string(2 << 20, 'x') + "\r\n",
       false},
      {"empty", "", false},
      {"a full grid", "[Postrel V5.0.0]\r\n[CrLb Table]\r\n" + Record("T", "3", fullGrid) + "\r\n",
       true},
      {"more cells than the grid",
       "[Postrel V5.0.0]\r\n[CrLb Table]\r\n" + Record("T", "3", tooLong) + "\r\n", false},
      {"a name over 50",
       "[Postrel V5.0.0]\r\n[CrLb Table]\r\n" + Record(std::string(50, 'n')) + "\r\n", false},
  };
  for (const Case& c : cases) {
    // Names and database bytes are taken afresh for each case, because every accepted case adds a
    // row.
    const std::vector<std::string> before = Names();
    std::string config;
    platform::files::ReadFile(ConfigPath(), config);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const std::string name = ImportTableLibFile(Write("t.crlb", c.bytes), &error);
    // The limit covers writing the file and importing it; it catches a reader whose work grows out
    // of hand on the 2 MiB line or the full grid.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    // An empty name returned by the import means refusal.
    EXPECT_EQ(!name.empty(), c.accepted) << c.what << ": " << error;
    if (c.accepted) {
      // The accepted records are all named T, so the test counts rows; looking for the name would
      // find an earlier one.
      EXPECT_EQ(Names().size(), before.size() + 1) << c.what;
      continue;
    }
    EXPECT_EQ(Names(), before) << c.what;
    // This name has 50 characters in the file, but the import puts a blank before it, which makes
    // 51. It is therefore refused with the message on name length and not with the general one for
    // unreadable files.
    if (std::string(c.what) != "a name over 50") {
      EXPECT_EQ(error, LoadResString(391)) << c.what;
      std::string after;
      platform::files::ReadFile(ConfigPath(), after);
      EXPECT_TRUE(after == config) << c.what << ": Config.ms changed";
    } else {
      EXPECT_EQ(error, "A table name holds at most 50 characters.");
    }
  }
  // a numeric field without a number is stored as 0; a line break in a field becomes a blank
  ASSERT_EQ(ImportTableLibFile(Write(
                "n.crlb",
                "[Postrel V5.0.0]\r\n[CrLb Table]\r\nN|wide|0|2|1|1|#f|a\r\nb|1|0|3|3|||2|1|\r\n")),
            " N");
  STableSetUp n;
  ASSERT_TRUE(LoadTableSetUp(" N", n));
  EXPECT_EQ(n.settings.widthOfTable, "0");
  // The two characters \r\n become a single blank, and the record goes on after them.
  EXPECT_EQ(n.settings.tableProperties, "a b");
}

TEST_F(TableLibraryTest, ANameOverFiftyCharactersIsRefusedWithItsMessageAndNothingIsStored) {
  const std::string e50 = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "\xc3\xa9";  // fifty characters, a hundred bytes
    return s;
  }();
  struct Case {
    // The limit counts characters, not bytes: 50 accented letters in 100 bytes are stored, while
    // 51 plain letters in 51 bytes are refused.
    std::string name;
    bool stored;
  } cases[] = {{std::string(50, 'n'), true}, {e50, true}, {std::string(51, 'n'), false}, {e50 + "x", false}};
  for (const Case& c : cases)
    for (bool save : {false, true}) {
      const std::vector<std::string> before = Names();
      STableSetUp s;
      s.name = c.name;
      std::string error;
      // Both ways of writing have to apply the same limit and give the same message.
      const bool ok = save ? SaveTableSetUp(s, &error) : StoreTableSetUp(s, &error);
      EXPECT_EQ(ok, c.stored) << c.name.size() << " bytes, " << (save ? "save" : "store");
      if (ok) {
        std::vector<std::string> names = Names();
        // Stored directly, the name is kept as given, without the blank that an import puts before
        // it.
        EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end());
        // Removes the row so that the next round, which uses the same name with the other
        // function, starts without it.
        ASSERT_TRUE(DeleteTableSetUp(c.name));
      } else {
        EXPECT_EQ(error, "A table name holds at most 50 characters.");
        EXPECT_EQ(Names(), before);
      }
    }
}

TEST_F(TableLibraryTest, TheLibrarysRefusalsAreInTheUsersLanguageWithOutsideWordsInParentheses) {
  struct Case {
    const char* locale;
    const char* longName;
    const char* badField;
    const char* encoding;
    // This text and the next are only beginnings, up to the opening parenthesis; what follows
    // comes from outside the library and is not compared word for word.
    const char* unwritten;
    const char* unreadable;
  } cases[] = {
      {"fr_FR.UTF-8", "Le nom d'un tableau compte au plus 50 caract\xC3\xA8res.",
       "La valeur TableProperties contient \"|\", \"]\" ou un saut de ligne, que le fichier ne "
       "peut pas garder.",
       "Un texte contient des octets illisibles : le fichier n'est pas \xC3\xA9" "crit.",
       "Le fichier n'a pu \xC3\xAAtre \xC3\xA9" "crit (",
       "La biblioth\xC3\xA8que de tableaux n'a pu \xC3\xAAtre lue ou \xC3\xA9" "crite ("},
      {"en_US.UTF-8", "A table name holds at most 50 characters.",
       "The value TableProperties holds \"|\", \"]\" or a line break, which the file cannot keep.",
       "A text holds unreadable bytes: the file is not written.",
       "The file could not be written (", "The table library could not be read or written ("},
  };
  // Each round overwrites the database with junk, so its bytes are kept here and put back at the
  // end of the round; otherwise the second language would start on a broken library.
  std::string config;
  ASSERT_TRUE(platform::files::ReadFile(ConfigPath(), config));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    m_language.Use(c.locale);
    std::string error;
    // One set-up serves all the steps. Each step first mends what the one before had spoiled, so a
    // single cause of refusal is present at a time.
    STableSetUp s;
    s.name = std::string(51, 'n');
    EXPECT_FALSE(StoreTableSetUp(s, &error));
    EXPECT_EQ(error, c.longName);
    s.name = "T";
    s.settings.tableProperties = "a|b";
    EXPECT_FALSE(WriteTableLibFile(m_root + "/t.crlb", s, &error));
    EXPECT_EQ(error, c.badField);
    s.settings.tableProperties = "\xFF\xFE";  // not UTF-8
    EXPECT_FALSE(WriteTableLibFile(m_root + "/t.crlb", s, &error));
    EXPECT_EQ(error, c.encoding);
    s.settings.tableProperties.clear();
    // The set-up is valid again, so the failure comes from the missing folder, which the export
    // does not create.
    EXPECT_FALSE(WriteTableLibFile(m_root + "/no/such/folder/t.crlb", s, &error));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind(c.unwritten, 0), 0u) << error;
    EXPECT_EQ(error.back(), ')') << error;
    // a library that is not a database
    ASSERT_TRUE(platform::files::WriteFileAtomic(ConfigPath(), "not a database"));
    std::vector<std::string> names;
    EXPECT_FALSE(TableSetUpNames(names, &error));
    EXPECT_EQ(error.rfind(c.unreadable, 0), 0u) << error;
    // The extra 1 stands for the closing parenthesis: an empty pair would give exactly that size
    // and fail.
    EXPECT_GT(error.size(), std::string(c.unreadable).size() + 1) << "the database's own words";
    ASSERT_TRUE(platform::files::WriteFileAtomic(ConfigPath(), config));
  }
}
