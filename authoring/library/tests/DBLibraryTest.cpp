// The start-up check of a question library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "authoring/library/DBLibrary.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/TemplateTables.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Schema.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using platform::jet::Database;
using platform::jet::TableDef;

namespace {

// A template table as an older program left it: the id and the name only.
void CreateOldTable(Database& db, const TableDef& current) {
  TableDef old;
  old.name = current.name;
  // Only the first two fields are copied, so the current layout must have at least two or the
  // range would run past its end. No index is copied either.
  old.fields.assign(current.fields.begin(), current.fields.begin() + 2);
  db.CreateTable(old);
}

}  // namespace

TEST(CheckLibraryDatabase, AnEmptyPathDoesNothing) {
  CheckLibraryDatabase("");
  EXPECT_TRUE(CDBLibrary::UpgradeLibrary("", true));
}

TEST(CheckLibraryDatabase, CreatesTheCategoryTableOnly) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("local.bib");
  // Makes a valid database with no tables and closes it at once, because the check is given a path
  // and opens the file itself.
  Database::Create(path).Close();
  CheckLibraryDatabase(path);
  Database db = Database::Open(path, true);
  EXPECT_TRUE(CDBStructure::IsExistingTable("Categories", db));
  EXPECT_FALSE(CDBStructure::IsExistingTable("ResponseBlocks", db)) << "made on first use";
  EXPECT_FALSE(CDBStructure::IsExistingTable(CTblInternetSetting::kTable, db));
  const TableDef def = db.GetTableDef("Categories");
  // Stops the test here when the field count differs, since the lines below index into the list.
  ASSERT_EQ(def.fields.size(), 3u);
  EXPECT_EQ(def.fields[0].name, "CategoryId");
  EXPECT_EQ(def.fields[1].size, 50);
  // FindIndex gives null for an unknown index, so this has to stop the test before the next line
  // dereferences the result.
  ASSERT_NE(def.FindIndex("PrimaryKey"), nullptr);
  EXPECT_TRUE(def.FindIndex("PrimaryKey")->primary);
  // A second check finds everything in place and shows nothing.
  db.Close();
  CheckLibraryDatabase(path);
}

TEST(CheckLibraryDatabase, BringsOldTemplateTablesToTheCurrentLayout) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("global.bib");
  // Declared outside the block because the definitions are compared after the database they came
  // from is closed.
  TableDef web, generation;
  {
    Database db = Database::Create(path);
    // The expected layout is taken from the table class at the newest file version, so a column
    // added there is covered without a change to this test.
    web = CTblInternetSetting(CQuestionnaire::kNewestFileVersion, db).GetTableDef();
    generation = CTblGenerationSettings(CQuestionnaire::kNewestFileVersion, db).GetTableDef();
    CreateOldTable(db, web);
    CreateOldTable(db, generation);
    db.Close();
  }
  CheckLibraryDatabase(path);
  Database db = Database::Open(path, true);
  // Each field of the current layout must be found by name in the upgraded table. Types, sizes,
  // indexes and extra fields are not compared.
  for (const TableDef* current : {&web, &generation}) {
    const TableDef upgraded = db.GetTableDef(current->name);
    for (const auto& field : current->fields)
      EXPECT_NE(upgraded.FindField(field.name), nullptr) << current->name << "." << field.name;
  }
  EXPECT_TRUE(CDBStructure::IsExistingTable("Categories", db));
}

TEST(CheckLibraryDatabase, AFileThatIsNoDatabaseIsShownAtStartUpAndLeftAlone) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("broken.bib");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "not a database at all, just some text"));
  // The answer is queued before the call that shows the message. Pending() back at 0 afterwards
  // proves that the box appeared and used it up.
  nuvtest::Prompter().AnswerMessage(IDOK);
  CheckLibraryDatabase(path);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the open error is shown";
  // The library dialogs pass over such a file without a word.
  EXPECT_FALSE(CDBLibrary::UpgradeLibrary(path, false));
  std::string text;
  // Reads the whole file back, so a check that replaced it with a fresh database or touched part
  // of it would fail here.
  ASSERT_TRUE(platform::files::ReadFile(path, text));
  EXPECT_EQ(text, "not a database at all, just some text");
}

TEST(DBLibrary, OpenKeepsTheEngineTextAndCloseIsIdempotent) {
  nuvtest::CTempFolder folder;
  // The folder "gone" was never made, so the open fails on the path itself and not on the content
  // of a file.
  CDBLibrary missing(folder.File("gone/none.bib"));
  EXPECT_FALSE(missing.Open(true));
  EXPECT_FALSE(missing.GetLastError().empty());
  EXPECT_FALSE(missing.IsOpen());
  const std::string path = folder.File("lib.bib");
  Database::Create(path).Close();
  CDBLibrary library(path);
  ASSERT_TRUE(library.Open(true)) << library.GetLastError();
  EXPECT_TRUE(library.IsReadOnly());
  // A database without tables still opens as a library. Open therefore says nothing about the
  // category table, which has to be asked for separately.
  EXPECT_FALSE(library.HasCategoryTable());
  library.Close();
  library.Close();
  EXPECT_FALSE(library.IsOpen());
}

TEST(DBLibrary, WebTemplatesAreSavedReadRenamedAndDeleted) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("local.bib");
  CInternetOptions first;
  first.SetName("Clair");
  first.SetHeader("<h1>Bienvenue</h1>");
  // A flag and a theme colour are set beside the texts, so the comparison after reading has values
  // of several kinds to work on.
  first.UseDefaultHeader = false;
  first.Theme.SetPropertyColor(CInternetTheme::Primary, 0x336699);
  CInternetOptions second;
  second.SetName("Sombre");
  {
    CDBLibrary library(path);
    ASSERT_TRUE(library.Create()) << library.GetLastError();
    EXPECT_TRUE(library.HasCategoryTable());
    ASSERT_TRUE(library.SaveInternetTemplate(first)) << library.GetLastError();
    ASSERT_TRUE(library.SaveInternetTemplate(second)) << library.GetLastError();
    // A save writes the new row's id back into the object passed in. An id of 0 marks a template
    // that has not been stored.
    EXPECT_NE(first.TemplateId, 0);
    EXPECT_NE(second.TemplateId, first.TemplateId);
  }
  CDBLibrary library(path);
  ASSERT_TRUE(library.Open(false));
  std::vector<CInternetOptions> list;
  ASSERT_TRUE(library.GetInternetTemplateList(list)) << library.GetLastError();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], first);
  EXPECT_EQ(list[1], second);
  // A rename updates the row in place.
  first.SetName("Clair 2");
  // The object still carries the id from its first save, and that is what makes this an update and
  // not a third row.
  ASSERT_TRUE(library.SaveInternetTemplate(first));
  CInternetOptions read;
  ASSERT_TRUE(library.GetInternetTemplate(first.TemplateId, read));
  EXPECT_EQ(read, first);
  ASSERT_TRUE(library.DeleteInternetTemplate(first));
  // False has two meanings here: with an empty error text the row is not there, with a text the
  // read failed. Callers have to look at both.
  EXPECT_FALSE(library.GetInternetTemplate(first.TemplateId, read));
  EXPECT_TRUE(library.GetLastError().empty()) << "a missing row is no error";
  list.clear();
  ASSERT_TRUE(library.GetInternetTemplateList(list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "Sombre");
}

// Every failure answers false with a text naming the call, and stores nothing.
TEST(DBLibrary, WebTemplateFailuresAnswerFalseWithTheirText) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("lib.bib");
  // A database with no template table: listing has nothing to read, and a save would first have to
  // make the table.
  Database::Create(path).Close();
  CInternetOptions options;
  options.SetName("Neuf");

  CDBLibrary bare(path);
  ASSERT_TRUE(bare.Open(false));
  std::vector<CInternetOptions> list;
  EXPECT_FALSE(bare.GetInternetTemplateList(list)) << "no template table";
  EXPECT_NE(bare.GetLastError().find("CDBLibrary::GetInternetTemplateList"), std::string::npos)
      << bare.GetLastError();
  EXPECT_TRUE(list.empty());
  // Closed before the same file is opened again in the other mode.
  bare.Close();

  CDBLibrary readOnly(path);
  ASSERT_TRUE(readOnly.Open(true));
  EXPECT_FALSE(readOnly.SaveInternetTemplate(options));
  EXPECT_NE(readOnly.GetLastError().find("CDBLibrary::SaveInternetTemplate"), std::string::npos);
  // The id stays 0 after a failed save, so a later attempt with the same object still counts as a
  // new template.
  EXPECT_EQ(options.TemplateId, 0);
  EXPECT_FALSE(readOnly.DeleteInternetTemplate(options));
  EXPECT_NE(readOnly.GetLastError().find("CDBLibrary::DeleteInternetTemplate"), std::string::npos);
  readOnly.Close();
  // Looks in the file itself: the refused save must not have left an empty template table behind.
  EXPECT_FALSE(
      CDBStructure::IsExistingTable(CTblInternetSetting::kTable, Database::Open(path, true)));

  // A library in the older program's own format can only be read.
  const std::string outside = folder.File("old.bib");
  // Works on a copy, so the shared fixture stays as it is whatever the calls below do.
  std::filesystem::copy_file(nuvtest::SharedFixtures() + "jet/nwind.mdb", outside);
  CDBLibrary old(outside);
  // Opening for writing succeeds on this format. The refusal comes only with the save, so a true
  // from Open(false) does not promise that changes can be stored.
  ASSERT_TRUE(old.Open(false)) << old.GetLastError();
  EXPECT_FALSE(old.SaveInternetTemplate(options));
  EXPECT_NE(old.GetLastError().find("lecture seule"), std::string::npos) << old.GetLastError();
  EXPECT_EQ(options.TemplateId, 0);

  // Never opened: the save has to answer false with a text and not reach for a database that is
  // not there.
  CDBLibrary closed(path);
  EXPECT_FALSE(closed.SaveInternetTemplate(options));
  EXPECT_FALSE(closed.GetLastError().empty());

  const std::string damaged = folder.File("damaged.bib");
  ASSERT_TRUE(platform::files::WriteFileAtomic(damaged, "Standard Jet DB\0 and then nothing"));
  CDBLibrary broken(damaged);
  EXPECT_FALSE(broken.Open(false));
  EXPECT_FALSE(broken.GetLastError().empty());
  // A failed open leaves the object usable enough to refuse the save in the normal way.
  EXPECT_FALSE(broken.SaveInternetTemplate(options));
  EXPECT_EQ(options.TemplateId, 0);
}

TEST(DBLibrary, ATemplateRowThatDoesNotReadIsNamedAndLeftOut) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("lib.bib");
  CDBLibrary library(path);
  ASSERT_TRUE(library.Create());
  CInternetOptions good, bad;
  good.SetName("Bon");
  bad.SetName("Abime");
  ASSERT_TRUE(library.SaveInternetTemplate(good));
  ASSERT_TRUE(library.SaveInternetTemplate(bad));
  // Goes past the library class and overwrites the stored settings of one row by SQL, leaving its
  // id and name intact so that the error text can still name it.
  library.GetDatabase().Execute(
      "UPDATE [InternetSettings] SET [NuvDonnees]='Format=99;garbage' "
      "WHERE [TemplateId]=" +
      std::to_string(bad.TemplateId));
  std::vector<CInternetOptions> list;
  // False does not mean an empty list here: the rows that could be read are still delivered, so
  // one bad template does not hide the others.
  EXPECT_FALSE(library.GetInternetTemplateList(list));
  EXPECT_NE(library.GetLastError().find("Abime"), std::string::npos) << library.GetLastError();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "Bon");
  CInternetOptions read;
  // Unlike a missing row, which leaves the error text empty, an unreadable row is reported by
  // name.
  EXPECT_FALSE(library.GetInternetTemplate(bad.TemplateId, read));
  EXPECT_NE(library.GetLastError().find("Abime"), std::string::npos);
}
