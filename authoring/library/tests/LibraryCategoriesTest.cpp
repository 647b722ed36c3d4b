// Categories, response blocks and generation templates of a library, and the
// category questionnaire files beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "authoring/library/DBLibrary.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/OtherClients.h"
#include "platform/ui/testing/TestSupport.h"

namespace fs = std::filesystem;
using platform::jet::Database;

namespace {

// The Windows language id for French, handed to new questionnaires and expected back as the id of
// their only language.
constexpr std::uint32_t kFrench = 0x040C;

// The whole file as one string, so comparing two calls shows a change in any byte.
std::string Bytes(const std::string& path) {
  std::string text;
  platform::files::ReadFile(path, text);
  return text;
}

// Builds a category questionnaire whose questions have the shortcuts "Q1" to "Q<count>". The
// 200-character captions give it bulk: 3000 questions carry 600,000 characters of caption, which
// makes a save long enough to be interrupted.
std::unique_ptr<CQuestionnaire> WithQuestions(int count) {
  auto q = NewCategoryQuestionnaire(kFrench);
  for (int i = 0; i < count; ++i) {
    auto question = std::make_unique<CQuestion>();
    // The id is drawn from the questionnaire that will own the question, before the question is
    // added to it.
    question->SetCodeQuestion(q->NewQuestionId());
    question->SetShortcut("Q" + std::to_string(i + 1));
    question->SetLongCaption(std::string(200, 'x'));
    // Ownership passes to the questionnaire; `question` is empty afterwards and must not be used.
    q->AddQuestion(std::move(question));
  }
  return q;
}

}  // namespace

TEST(LibraryCategories, AreSavedListedAndDeleted) {
  nuvtest::CTempFolder folder;
  CDBLibrary library(folder.File("local.bib"));
  ASSERT_TRUE(library.Create()) << library.GetLastError();
  EXPECT_FALSE(library.HasResponseBlockTable()) << "a new library holds the categories only";
  CLibCategory first, second;
  first.m_name = "Signalétique";
  first.m_description = "Âge, sexe";
  second.m_name = "Satisfaction";
  ASSERT_TRUE(library.SaveCategory(first)) << library.GetLastError();
  ASSERT_TRUE(library.SaveCategory(second)) << library.GetLastError();
  EXPECT_NE(first.m_categoryId, 0);
  EXPECT_NE(first.m_categoryId, second.m_categoryId);
  // A rename edits the row; an id whose row went adds a new one.
  first.m_name = "Profil";
  // The id set by the first save is still in the object, so the row is found and edited in place.
  ASSERT_TRUE(library.SaveCategory(first));
  ASSERT_TRUE(library.DeleteCategory(second));
  ASSERT_TRUE(library.DeleteCategory(second)) << "a missing row is no error";
  const std::int32_t gone = second.m_categoryId;
  // The object keeps its old id after the delete. The save finds no such row, adds one and
  // replaces the id, so ids remembered elsewhere are stale after this.
  ASSERT_TRUE(library.SaveCategory(second));
  EXPECT_NE(second.m_categoryId, gone);
  CLibCategoryList list;
  ASSERT_TRUE(library.GetCategoryList(list)) << library.GetLastError();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->m_categoryId, first.m_categoryId);
  EXPECT_EQ(list[0]->m_name, "Profil");
  EXPECT_EQ(list[0]->m_description, "Âge, sexe");
  EXPECT_EQ(list[1]->m_name, "Satisfaction");
  // The column takes 50 characters.
  CLibCategory tooLong;
  // One character more than the column holds: the save has to fail, not cut the name short.
  tooLong.m_name = std::string(51, 'n');
  EXPECT_FALSE(library.SaveCategory(tooLong));
  EXPECT_NE(library.GetLastError().find("CDBLibrary::SaveCategory"), std::string::npos)
      << library.GetLastError();
}

// A library the user cannot change or read says so, and its file is left as it was.
TEST(LibraryCategories, BadLibrariesGiveAClearMessageAndLoseNothing) {
  nuvtest::CTempFolder folder;
  const std::string damaged = folder.File("damaged.bib");
  ASSERT_TRUE(platform::files::WriteFileAtomic(damaged, "PK\x03\x04 half a file"));
  const std::string tableless = folder.File("tableless.bib");
  // A sound database that lacks the category table, so it opens and fails only when the categories
  // are asked for.
  Database::Create(tableless).Close();
  const std::string readOnly = folder.File("readonly.bib");
  {
    CDBLibrary library(readOnly);
    ASSERT_TRUE(library.Create());
    CLibCategory c;
    c.m_name = "Existante";
    ASSERT_TRUE(library.SaveCategory(c));
  }
  // One bad library and how it is expected to fail. `failing` is not looked at when `opens` is
  // false, because the open error is checked instead.
  struct Case {
    std::string path;
    bool opens;
    const char* failing;  // the call whose label the text names
  };
  for (const Case& c :
       {Case{damaged, false, ""}, Case{tableless, true, "CDBLibrary::GetCategoryList"},
        Case{readOnly, true, "CDBLibrary::SaveCategory"}}) {
    SCOPED_TRACE(c.path);
    // Taken before the first call on the file, so the comparison at the end covers MakeCategory as
    // well as the library calls.
    const std::string before = Bytes(c.path);
    std::string error;
    // The read-only case is skipped because its file is a good, writable library: MakeCategory
    // gets only a path and would really add the category.
    if (c.path != readOnly) {
      EXPECT_EQ(MakeCategory(c.path, "Nouvelle", true, kFrench, error), nullptr);
      EXPECT_FALSE(error.empty());
    }
    CDBLibrary library(c.path);
    if (!c.opens) {
      EXPECT_FALSE(library.Open(true));
      EXPECT_FALSE(library.GetLastError().empty());
      EXPECT_NE(CannotOpenLibraryText(library.GetLastError()).find("Ne peut pas ouvrir"),
                std::string::npos);
    } else {
      ASSERT_TRUE(library.Open(true)) << library.GetLastError();
      CLibCategoryList list;
      CLibCategory added;
      added.m_name = "Nouvelle";
      // Each library gets the call it cannot carry out: the one without tables is asked for its
      // list, the read-only one is asked to save.
      const bool ok =
          c.path == tableless ? library.GetCategoryList(list) : library.SaveCategory(added);
      EXPECT_FALSE(ok);
      EXPECT_NE(library.GetLastError().find(c.failing), std::string::npos)
          << library.GetLastError();
    }
    // Closed first, so that anything written on closing would also show in the comparison.
    library.Close();
    EXPECT_EQ(Bytes(c.path), before);
  }
}

TEST(LibraryResponseBlocks, ALocalLibraryGetsTheDefaultsOnFirstRead) {
  nuvtest::CTempFolder folder;
  CDBLibrary library(folder.File("local.bib"));
  ASSERT_TRUE(library.Create());
  library.Close();
  ASSERT_TRUE(library.Open(true)) << "the pages open it read-only";
  std::vector<CResponseBlock> blocks;
  // True asks for the defaults of a local library. Create made no response block table, so this
  // first read has to provide the three blocks even though the library was opened read-only.
  ASSERT_TRUE(library.ReadResponseBlocks(true, blocks)) << library.GetLastError();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].GetRBName(), "Normal");
  EXPECT_TRUE(blocks[0].HasDefaultDefinition());
  EXPECT_EQ(blocks[1].GetRBName(), "Tableau vertical");
  EXPECT_TRUE(blocks[1].SameDefinition(CResponseBlock::VerticalTable()));
  EXPECT_EQ(blocks[2].GetRBName(), "Tableau horizontal");
  EXPECT_EQ(blocks[2].GetRBRows(), 0);
  EXPECT_EQ(blocks[2].GetRBColumns(), 1);
  EXPECT_EQ(blocks[2].GetRBHorizontalLoop(), 1);
  EXPECT_EQ(blocks[2].GetRBVerticalLoop(), 0);
  // A second read adds nothing; a saved block comes back; a deleted one goes.
  blocks.clear();
  ASSERT_TRUE(library.ReadResponseBlocks(true, blocks));
  EXPECT_EQ(blocks.size(), 3u);
  CResponseBlock mine = CResponseBlock::VerticalTable();
  // A 255-character name must come back in full, and four rows set this block apart from the
  // vertical table it was copied from.
  mine.SetName(std::string(255, 'b'));
  mine.SetRBRows(4);
  // Accepted although the library was opened with Open(true), so after the first read of the
  // defaults the library takes changes.
  ASSERT_TRUE(library.SaveResponseBlock(mine)) << library.GetLastError();
  ASSERT_TRUE(library.DeleteResponseBlock(blocks[0]));
  // The delete also marks the caller's object, which stays in the vector until the caller removes
  // it.
  EXPECT_TRUE(blocks[0].m_rbDeleted);
  blocks.clear();
  ASSERT_TRUE(library.GetResponseBlockList(blocks));
  // Three defaults, less one deleted, plus one saved. The count fits only if the defaults were
  // stored as rows and not made up for each read.
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[2].GetRBName(), mine.GetRBName());
  EXPECT_EQ(blocks[2].GetRBRows(), 4);
}

TEST(LibraryResponseBlocks, TheGlobalLibraryGetsNoDefaults) {
  nuvtest::CTempFolder folder;
  CDBLibrary library(folder.File("global.bib"));
  ASSERT_TRUE(library.Create());
  std::vector<CResponseBlock> blocks;
  // With false no table is made and no defaults are added; a library without the table simply
  // answers false.
  EXPECT_FALSE(library.ReadResponseBlocks(false, blocks));
  EXPECT_FALSE(library.HasResponseBlockTable());
  CResponseBlock block;
  block.SetName("Seul");
  // The first save makes the missing table. The single block read back below shows that it adds no
  // defaults along with it.
  ASSERT_TRUE(library.SaveResponseBlock(block)) << library.GetLastError();
  ASSERT_TRUE(library.ReadResponseBlocks(false, blocks));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].GetRBName(), "Seul");
}

TEST(LibraryGenerationTemplates, NameClashesIgnoreTheirOwnRowAndLetterCaseCounts) {
  nuvtest::CTempFolder folder;
  CDBLibrary library(folder.File("local.bib"));
  ASSERT_TRUE(library.Create());
  CGenerationSettings a, b;
  a.SetTemplateName("Standard");
  b.SetTemplateName("Mobile");
  ASSERT_TRUE(library.SaveGenerationSettingsTemplate(a)) << library.GetLastError();
  ASSERT_TRUE(library.SaveGenerationSettingsTemplate(b)) << library.GetLastError();
  // The id goes both ways: it brings in the row to ignore and receives the row that clashes.
  // Asking for "Standard" with b's id gives true and leaves a's id in the variable, so it has to
  // be set again before the next question.
  std::int32_t id = a.GetID();
  EXPECT_FALSE(library.IsGenerationSettingsExisting("Standard", id)) << "its own row";
  id = b.GetID();
  EXPECT_TRUE(library.IsGenerationSettingsExisting("Standard", id));
  EXPECT_EQ(id, a.GetID());
  // No stored row has id 0, so nothing is ignored here. The answer is still false because
  // "standard" and "Standard" count as different names.
  id = 0;
  EXPECT_FALSE(library.IsGenerationSettingsExisting("standard", id));
  std::vector<CGenerationSettings> list;
  ASSERT_TRUE(library.GetGenerationSettingsTemplateList(list)) << library.GetLastError();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].GetTemplateName(), "Mobile");
  ASSERT_TRUE(library.DeleteGenerationSettingsTemplate(a));
  CGenerationSettings read;
  EXPECT_FALSE(library.GetGenerationSettingsTemplate(a.GetID(), read));
  ASSERT_TRUE(library.GetGenerationSettingsTemplate(b.GetID(), read));
  EXPECT_EQ(read.GetTemplateName(), "Mobile");
}

TEST(CategoryFiles, LieInTheLibraryFolderAndRoundTrip) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("Lib1.bib");
  {
    CDBLibrary library(path);
    ASSERT_TRUE(library.Create());
    EXPECT_EQ(library.GetLibraryFolderName(), "Lib1Lib");
  }
  // The folder name is the library's file name without its extension plus "Lib", and the file is
  // named after the category id: category 7 of Lib1.bib is Lib1Lib/7.qex.
  EXPECT_EQ(CategoryFile(path, 7), folder.File("Lib1Lib/7.qex"));
  EXPECT_TRUE(fs::is_directory(folder.File("Lib1Lib"))) << "made when a path in it is built";
  // Neither file: an empty questionnaire.
  EXPECT_EQ(ReadCategoryQuestionnaire(path, 7, kFrench)->GetNbreQuestion(), 0);
  std::string error;
  // Adds the row and writes an empty questionnaire file under the new id in one step. Null means
  // failure, with the reason in `error`.
  auto category = MakeCategory(path, "Habitudes", true, kFrench, error);
  ASSERT_NE(category, nullptr) << error;
  EXPECT_TRUE(category->m_local);
  EXPECT_TRUE(fs::is_regular_file(CategoryFile(path, category->m_categoryId)));
  auto read = ReadCategoryQuestionnaire(path, category->m_categoryId, kFrench);
  EXPECT_EQ(read->GetNbreQuestion(), 0);
  // Stops the test unless there is exactly one language, since GetLanguage(0) is used next.
  ASSERT_EQ(read->GetLanguageCount(), 1);
  EXPECT_EQ(read->GetLanguage(0).GetId(), kFrench);
  EXPECT_TRUE(read->GetLanguage(0).IsDefault());
  auto filled = WithQuestions(3);
  // Replaces the empty file that MakeCategory wrote; the count of three below shows that the new
  // content took its place.
  ASSERT_TRUE(SaveCategoryQuestionnaire(*filled, path, category->m_categoryId));
  read = ReadCategoryQuestionnaire(path, category->m_categoryId, kFrench);
  ASSERT_EQ(read->GetNbreQuestion(), 3);
  // Questions are numbered from 0 here, so index 2 is the third one, whose shortcut is "Q3".
  EXPECT_EQ(read->GetQuestion(2).GetShortcut(), "Q3");
}

// A save killed at any moment leaves the old file whole or the new one.
TEST(CategoryFiles, AKilledSaveLeavesTheOldFileWhole) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("local.bib");
  {
    CDBLibrary library(path);
    ASSERT_TRUE(library.Create());
  }
  // The small file is saved before any child starts, so every round has a whole file to fall back
  // on.
  ASSERT_TRUE(SaveCategoryQuestionnaire(*WithQuestions(5), path, 1));
  // Built before the fork, so the child spends its time saving and not on making questions.
  auto big = WithQuestions(3000);
  // A fixed seed repeats the same series of delays on each run; where a save is hit still depends
  // on the machine.
  std::mt19937 random(76);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child must never leave this loop, or it would go on running the test beside its
      // parent. Only the kill below ends it.
      for (;;) SaveCategoryQuestionnaire(*big, path, 1);
    }
    // Waits between 0 and 60 milliseconds, so that over the rounds the kill falls at different
    // points of a save.
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
    // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up its file.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone. Without this it could still be writing while the file
    // is read, and each round would leave a zombie process.
    waitpid(child, &status, 0);
    auto read = std::make_unique<CQuestionnaire>();
    // Reads the file directly, because ReadCategoryQuestionnaire answers with an empty
    // questionnaire when there is no file and would blur a lost one.
    ASSERT_TRUE(read->ReadFromExchangeFormat(CategoryFile(path, 1), "")) << "round " << round;
    const int count = read->GetNbreQuestion();
    // Both counts stand for a complete file. Once some save has got through, later rounds find
    // 3000 even if their own save was cut off. Any other number means a partly written file.
    EXPECT_TRUE(count == 5 || count == 3000) << count;
  }
}

// A library with accented names in any SQLite client: Python's sqlite3 and
// the sqlite3 shell filter, sort and update every text column and check the
// file; Python's accented names then read back in the suite.
TEST(LibraryCategories, TheLibraryWorksInAnySqliteClient) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("local.bib");
  {
    CDBLibrary library(path);
    ASSERT_TRUE(library.Create()) << library.GetLastError();
    // Pairs that differ only in case, ligatures and accented capitals: names on which collations
    // of different clients are most likely to disagree.
    for (const char* name : {"Église", "église", "Œuvre", "æther", "Àvion", "Zoo"}) {
      CLibCategory c;
      c.m_name = name;
      ASSERT_TRUE(library.SaveCategory(c)) << library.GetLastError();
    }
  }
  EXPECT_EQ(jettest::CheckedByOtherClients(path), "");
  // Python is optional: without it or its sqlite3 module the rename is left out, and the checks
  // below hold either way.
  if (std::system("python3 -c 'import sqlite3' >/dev/null 2>&1") == 0) {
    const std::string script = folder.File("rename.py");
    // The stream is a temporary that is closed at the end of this statement, so the script is
    // complete on disk before Python runs it. A failed assert in the script gives a non-zero exit
    // code, which the next check catches.
    std::ofstream(script) << "import sqlite3, sys\n"
                             "c = sqlite3.connect(sys.argv[1])\n"
                             "c.execute(\"UPDATE Categories SET Name='Ébène' WHERE Name='Zoo'\")\n"
                             "assert c.execute('PRAGMA integrity_check').fetchall() == [('ok',)]\n"
                             "c.commit()\n";
    ASSERT_EQ(std::system(("python3 " + script + " " + path).c_str()), 0);
  }
  EXPECT_EQ(Database::CheckIntegrity(path), "");
  CDBLibrary library(path);
  ASSERT_TRUE(library.Open(true)) << library.GetLastError();
  CLibCategoryList list;
  ASSERT_TRUE(library.GetCategoryList(list)) << library.GetLastError();
  // Still six: the script renames "Zoo" to "Ébène" and neither adds nor removes a row.
  ASSERT_EQ(list.size(), 6u);
  // The suite's own SQL compares by Jet's rules: "église" finds both cases.
  Database db = Database::Open(path, true);
  long both = db.OpenRecordset("SELECT Count(*) FROM Categories WHERE Name = 'église'")
                  .GetField(0)
                  .ToLong(0);
  // "Église" and "église" both match. A comparison that counts case would give 1.
  EXPECT_EQ(both, 2);
}
