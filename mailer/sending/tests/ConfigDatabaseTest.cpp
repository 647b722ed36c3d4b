#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/ProtectedStore.h"
#include "mailer/sending/TagLibrary.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/strings/StringTable.h"

#include <sys/stat.h>

#include <fstream>

using namespace postrel;
namespace jet = platform::jet;

namespace {

long Rows(const std::string& sql) {
  jet::Database db = jet::Database::Open(ConfigPath());
  jet::Recordset rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
  long n = 0;
  for (; !rs.IsEOF(); rs.MoveNext()) ++n;
  return n;
}

std::string FileBytes(const std::string& path) {
  std::string s;
  platform::files::ReadFile(path, s);
  return s;
}

}  // namespace

using ConfigDatabaseTest = MailerTest;

TEST_F(ConfigDatabaseTest, FirstStartCreatesTheSevenTablesAndTheVersionRow) {
  std::ofstream(ProgramFile("configPop.ms")) << "x";
  std::ofstream(ProgramFile("TipOfDay.txt")) << "tip";
  ConfigStart s = OpenConfigAtStart();
  ASSERT_TRUE(s.opened) << s.error;
  EXPECT_TRUE(s.created);
  EXPECT_FALSE(platform::files::PathExists(ProgramFile("configPop.ms")));
  EXPECT_TRUE(platform::files::PathExists(ProgramFile("TipOfDay.txt")));
  jet::Database db = jet::Database::Open(ConfigPath());
  auto names = db.TableNames();
  for (const char* t : {"CheckPop", "ConnectionPop", "ConnectionSMTP", "History", "Version", "LibTag", "LibTable"})
    EXPECT_NE(std::find(names.begin(), names.end(), t), names.end()) << t;
  jet::Recordset rs = db.OpenRecordset("Select * from Version", jet::dbOpenSnapshot);
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetText("NumVersion"), "5.0.0");
  EXPECT_EQ(rs.GetText("Description"), kVersionComment);
  int y = 0, m = 0, d = 0, h = 0, mi = 0;
  int sec = 0;
  jet::SplitDate(rs.GetField("DateVersion").AsDate(), y, m, d, h, mi, sec);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20060913);
  EXPECT_EQ(Rows("Select * from Version"), 1);
  EXPECT_EQ(Rows("Select * from LibTag"), 0);
  EXPECT_EQ(Rows("Select * from ConnectionSMTP"), 0);
}

TEST_F(ConfigDatabaseTest, TheRunningVersionsRowLeavesEverythingAsItIs) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  std::ofstream(ProgramFile("TipOfDay.txt")) << "tip";
  g_isShowTip = false;
  ConfigStart s = OpenConfigAtStart();
  EXPECT_TRUE(s.opened);
  EXPECT_FALSE(s.newVersion);
  EXPECT_FALSE(g_isShowTip);
  EXPECT_TRUE(platform::files::PathExists(ProgramFile("TipOfDay.txt")));
  EXPECT_EQ(Rows("Select * from Version"), 1);
}

TEST_F(ConfigDatabaseTest, AnOlderFileIsUpgradedOnce) {
  {
    jet::Database db = jet::Database::Create(ConfigPath());
    db.Execute("CREATE TABLE  [Version]         ([NumVersion] TEXT(10),[DateVersion] DATE,[Description] MEMO);");
    db.Execute("INSERT INTO Version (NumVersion,Description) VALUES ('4.0','old')");
  }
  std::ofstream(ProgramFile("TipOfDay.txt")) << "tip";
  g_isShowTip = false;
  ConfigStart s = OpenConfigAtStart();
  EXPECT_TRUE(s.opened) << s.error;
  EXPECT_TRUE(s.newVersion);
  EXPECT_TRUE(g_isShowTip);
  EXPECT_EQ(g_nTipPos, -1);
  EXPECT_FALSE(platform::files::PathExists(ProgramFile("TipOfDay.txt")));
  EXPECT_EQ(Rows("Select * from Version"), 2);
  EXPECT_EQ(Rows("Select * from LibTag"), 0);
  EXPECT_EQ(Rows("Select * from LibTable"), 0);
  // no ConnectionSMTP table in such a file: the log-in reads empty
  EXPECT_EQ(g_sSMTPUserName, "");
}

TEST_F(ConfigDatabaseTest, AFileThatIsNotADatabaseIsLeftAloneWithAClearError) {
  const std::string junk = "This is not a database\x01\x02" + std::string(5000, 'z');
  { std::ofstream(ConfigPath(), std::ios::binary) << junk; }
  ConfigStart s = OpenConfigAtStart();
  EXPECT_FALSE(s.opened);
  EXPECT_FALSE(s.error.empty());
  EXPECT_EQ(FileBytes(ConfigPath()), junk);
  std::vector<TagItem> tags;
  std::string error;
  EXPECT_FALSE(LoadTagLibrary(tags, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ConfigDatabaseTest, AClearPasswordMovesIntoTheProtectedStoreAtStart) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  const std::string secret = "S3cr3t-p4ss'word";
  {
    jet::Database db = jet::Database::Open(ConfigPath());
    db.Execute("Insert into ConnectionSMTP (SMTPUserName,SMTPPassword) values (?,?)", jet::dbFailOnError,
               {std::string("o'neil"), secret});
  }
  ResetState();
  ASSERT_TRUE(OpenConfigAtStart().opened);
  EXPECT_EQ(g_sSMTPUserName, "o'neil");
  EXPECT_EQ(g_sSMTPPassword, secret);
  {
    jet::Database db = jet::Database::Open(ConfigPath());
    jet::Recordset rs = db.OpenRecordset("Select * from ConnectionSMTP", jet::dbOpenSnapshot);
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetText("SMTPPassword"), "");
  }
  EXPECT_EQ(FileBytes(ConfigPath()).find(secret), std::string::npos);
  EXPECT_EQ(FileBytes(ProtectedSecretPath()).find(secret), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(ProtectedKeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ResetState();
  ASSERT_TRUE(OpenConfigAtStart().opened);
  EXPECT_EQ(g_sSMTPPassword, secret);
}

TEST_F(ConfigDatabaseTest, TheLogInRoundTripsWithoutThePasswordInTheFile) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  ASSERT_TRUE(SaveSmtpLogin("user'1", "pw-one"));
  ASSERT_TRUE(SaveSmtpLogin("user'2", "pw-two"));
  EXPECT_EQ(Rows("Select * from ConnectionSMTP"), 1);
  ResetState();
  ASSERT_TRUE(OpenConfigAtStart().opened);
  EXPECT_EQ(g_sSMTPUserName, "user'2");
  EXPECT_EQ(g_sSMTPPassword, "pw-two");
  EXPECT_EQ(FileBytes(ConfigPath()).find("pw-two"), std::string::npos);
  ASSERT_TRUE(SaveSmtpLogin("", ""));
  ResetState();
  OpenConfigAtStart();
  EXPECT_EQ(g_sSMTPUserName, "");
  EXPECT_EQ(g_sSMTPPassword, "");
  std::string error;
  EXPECT_FALSE(SaveSmtpLogin(std::string(51, 'u'), "x", &error));
}

TEST_F(ConfigDatabaseTest, ATamperedSealOrKeyReadsAsNoPassword) {
  ASSERT_TRUE(StoreSmtpPassword("pw"));
  EXPECT_EQ(ReadSmtpPassword(), "pw");
  std::string sealed = FileBytes(ProtectedSecretPath());
  sealed.back() ^= 1;
  { std::ofstream(ProtectedSecretPath(), std::ios::binary | std::ios::trunc) << sealed; }
  ::chmod(ProtectedSecretPath().c_str(), 0600);
  EXPECT_EQ(ReadSmtpPassword(), "");
  ASSERT_TRUE(StoreSmtpPassword("pw"));
  ::chmod(ProtectedKeyPath().c_str(), 0644);
  EXPECT_EQ(ReadSmtpPassword(), "");
}

TEST_F(ConfigDatabaseTest, DefaultTagsComeBackForAnEmptyTableWithQuotesInTheirDescriptions) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  platform::strings::RegisterTable(platform::strings::kLangEnglish, "306\tThe space's tag\n");
  std::vector<TagItem> tags;
  ASSERT_TRUE(LoadTagLibrary(tags));
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0].tag, "&nbsp;");
  EXPECT_EQ(tags[0].description, "The space's tag");
  EXPECT_EQ(tags[1].tag, "<p>");
  EXPECT_EQ(tags[3].description, "Horizontal line");
  std::vector<std::string> texts;
  ASSERT_TRUE(LibraryTags(texts));
  EXPECT_EQ(texts.size(), 4u);
  platform::strings::RegisterTable(platform::strings::kLangEnglish, "306\tSpace\n");
}

TEST_F(ConfigDatabaseTest, ALogInTableMadeByOtherMeansReadsWithoutHarm) {
  struct Case {
    const char* create;
    const char* insert;
    const char* user;
  } cases[] = {
      {"CREATE TABLE [ConnectionSMTP] ([SMTPUserName] MEMO)", "INSERT INTO ConnectionSMTP VALUES (?)", "big"},
      {"CREATE TABLE [ConnectionSMTP] ([SMTPUserName] MEMO, [SMTPPassword] MEMO)",
       "INSERT INTO ConnectionSMTP VALUES (?, NULL)", "big"},
      {"CREATE TABLE [ConnectionSMTP] ([Other] INTEGER)", "INSERT INTO ConnectionSMTP VALUES (1)", ""},
  };
  const std::string big(1 << 20, 'u');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create);
    ::unlink(ConfigPath().c_str());
    {
      jet::Database db = jet::Database::Create(ConfigPath());
      db.Execute("CREATE TABLE [Version] ([NumVersion] TEXT(10),[DateVersion] DATE,[Description] MEMO)");
      db.Execute("INSERT INTO Version (NumVersion) VALUES ('5.0.0')");
      db.Execute(c.create);
      if (std::string(c.insert).find('?') != std::string::npos)
        db.Execute(c.insert, jet::dbFailOnError, {big});
      else
        db.Execute(c.insert, jet::dbFailOnError);
    }
    ResetState();
    ConfigStart s = OpenConfigAtStart();
    EXPECT_TRUE(s.opened) << s.error;
    EXPECT_EQ(g_sSMTPPassword, "");
    EXPECT_EQ(g_sSMTPUserName.size(), std::string(c.user) == "big" ? big.size() : 0u);
  }
  // A file without its Version table is reported, not changed.
  ::unlink(ConfigPath().c_str());
  { jet::Database db = jet::Database::Create(ConfigPath()); }
  std::string before = FileBytes(ConfigPath());
  ConfigStart s = OpenConfigAtStart();
  EXPECT_FALSE(s.opened);
  EXPECT_FALSE(s.error.empty());
  EXPECT_TRUE(FileBytes(ConfigPath()) == before);
}

TEST_F(ConfigDatabaseTest, TagEditsKeepNumTagGaplessAndRefuseWhatTheColumnCannotHold) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  std::vector<TagItem> tags;
  ASSERT_TRUE(LoadTagLibrary(tags));
  ASSERT_TRUE(SaveTag(true, 0, "<b class='x'>", "Bold's tag"));  // quotes kept
  ASSERT_TRUE(LoadTagLibrary(tags));
  ASSERT_EQ(tags.size(), 5u);
  EXPECT_EQ(tags[4].tag, "<b class='x'>");
  EXPECT_EQ(tags[4].description, "Bold's tag");
  ASSERT_TRUE(SaveTag(false, 2, "<p class=a>", "Edited"));
  ASSERT_TRUE(LoadTagLibrary(tags));
  EXPECT_EQ(tags[1].tag, "<p class=a>");
  // refused in the user's language
  struct Refused {
    std::string tag, comment;
    const char* french;
    const char* english;
  } refused[] = {
      {std::string(51, 'x'), "c", "Une balise compte au plus 50 caract\xC3\xA8res.",
       "A tag holds at most 50 characters."},
      {"", "c", "Une balise et son commentaire sont tous deux n\xC3\xA9" "cessaires.",
       "A tag and its comment are both needed."},
      {"t", "", "Une balise et son commentaire sont tous deux n\xC3\xA9" "cessaires.",
       "A tag and its comment are both needed."}};
  for (const char* locale : {"fr_FR.UTF-8", "en_US.UTF-8"}) {
    m_language.Use(locale);
    for (const auto& r : refused) {
      std::string error;
      EXPECT_FALSE(SaveTag(true, 0, r.tag, r.comment, &error));
      EXPECT_EQ(error, locale[0] == 'f' ? r.french : r.english) << locale;
    }
  }
  EXPECT_TRUE(SaveTag(true, 0, std::string(48, 'x') + "é", "fifty characters, one of two bytes"));
  ASSERT_TRUE(LoadTagLibrary(tags));
  ASSERT_EQ(tags.size(), 6u);
  // delete tag 2 of 6: the rest keep their order, numbered 1 to 5
  ASSERT_TRUE(DeleteTag(2));
  ASSERT_TRUE(LoadTagLibrary(tags));
  ASSERT_EQ(tags.size(), 5u);
  EXPECT_EQ(tags[0].tag, "&nbsp;");
  EXPECT_EQ(tags[1].tag, "</p>");
  EXPECT_EQ(tags[3].tag, "<b class='x'>");
  ASSERT_TRUE(SaveTag(false, 5, "<i>", "last"));  // row 5 exists after renumbering
  ASSERT_TRUE(LoadTagLibrary(tags));
  EXPECT_EQ(tags[4].tag, "<i>");
  // deleting every tag brings the defaults back
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(DeleteTag(1));
  ASSERT_TRUE(LoadTagLibrary(tags));
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[3].tag, "<hr>");
}

TEST_F(ConfigDatabaseTest, AFailedStoreOfTheLogInLeavesTheEarlierOneWhole) {
  ASSERT_TRUE(OpenConfigAtStart().opened);
  ASSERT_TRUE(SaveSmtpLogin("nuv", "s3cret"));
  struct Case {
    std::string name, password;
  };
  // a name the column cannot hold; a password the store refuses
  for (const Case& c : {Case{std::string(51, 'u'), "other"}, Case{"other", std::string(1025, 'p')}}) {
    std::string error;
    EXPECT_FALSE(SaveSmtpLogin(c.name, c.password, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(g_sSMTPUserName, "nuv");
    ResetState();
    ASSERT_TRUE(OpenConfigAtStart().opened);
    EXPECT_EQ(g_sSMTPUserName, "nuv") << c.name.size();
    EXPECT_EQ(g_sSMTPPassword, "s3cret") << c.name.size();
  }
}
