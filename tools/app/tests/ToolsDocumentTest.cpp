// The document's own operations on a real survey file: opening by
// extension, the tree's parents, deleting interviews (the inverted copy
// reset), compaction killed at each step, the questionnaire as XML, the
// comparison report and the refusal of the document's own file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sqlite3.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/ToolsData.h"
#include "tools/datastore/tests/InvertedFixture.h"

// The store's compaction hook, called at each step with its name.
namespace platform::jet {
// A plain function pointer, so a lambda assigned to it can't capture: whatever the hook needs must
// sit in static storage.
extern void (*g_compactStep)(const char* step);
}

using namespace nuvratools;
namespace fs = std::filesystem;

namespace {

// A small survey: chapter C (level 1) { Q1 closed, L loop { LQ closed } },
// Q2 numeric at level 1; with `interviews` seeded interviews.
std::string MakeDocSurvey(const std::string& path, int interviews, int extraAtEnd = 0) {
  using namespace nuv;
  using invtest::Add;
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  q.SetCurrentLanguage(1036);
  // Ids run on from 1 in the order of the calls: C is 1, Q1 2, L 3, LQ 4, Q2 5, and the first
  // extra question X0 is 6.
  int id = 1;
  Add(q, id++, kElementChapter, 0, 1, "C");
  Add(q, id++, kElementQuestion, kTypeClosed, 2, "Q1", 3);
  Add(q, id++, kElementLoop, kLoopIteration, 2, "L", 2)->m_maxResponses = 2;
  Add(q, id++, kElementQuestion, kTypeClosed, 3, "LQ", 2);
  Add(q, id++, kElementQuestion, kTypeNumeric, 1, "Q2");
  // The extras come after Q2, so two surveys made with different `extraAtEnd` agree up to there.
  // With 2, X0 and X1 are added, which the comparison test counts on.
  for (int k = 0; k < extraAtEnd; ++k) Add(q, id++, kElementQuestion, kTypeNumeric, 1, "X" + std::to_string(k));
  {
    // The inner block closes this store before the file is read back and opened again below.
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(q.GetFileVersion()) && db.DoSaveQuestionnaire(q) && db.VerifyResponseStructure(q))
        << db.GetLastError();
  }
  CQuestionnaire read;
  // The reader is set on the class, not on `read`, and has to be in place before the Read of the
  // next line.
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  EXPECT_TRUE(read.Read(path)) << read.GetLastError();
  read.PreparerSaisie();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false));
  // A fixed seed, so that a failing run can be repeated with the same interviews.
  std::mt19937 rng(30);
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(&read);
    invtest::FillRandom(m, rng, i + 1);
    std::int32_t iid = 0;
    // The flag `i % 3 != 0` marks an interview complete, so i = 0, 3, 6 and so on are incomplete:
    // of nine, three are incomplete and six complete. The deletion test's counts depend on this
    // pattern.
    EXPECT_TRUE(db.WriteMasque(read, m, iid, i + 1, 1, i % 3 != 0, false)) << db.GetLastError();
  }
  return path;
}

// Gives -1 when the store can't be opened or its ids can't be read, so that a failure is never
// taken for an empty survey, whose count is 0.
int InterviewCount(const std::string& path) {
  CDBStructure db(path);
  std::vector<std::int32_t> ids;
  return db.Open(true) && db.GetInterviewIds(ids) ? static_cast<int>(ids.size()) : -1;
}

}  // namespace

TEST(ToolsDocument, OpensSurveyFilesByTheirNameOnly) {
  nuvtest::CTempFolder dir;
  MakeDocSurvey(dir.File("a.qes"), 0);
  fs::copy_file(dir.File("a.qes"), dir.File("B.QES"));
  std::ofstream(dir.File("c.xml")) << "<x/>";
  std::ofstream(dir.File("broken.qes")) << "not a survey";
  // `opens` and `message` are separate because there are two ways to fail: another extension is
  // turned down without a word, while broken.qes has the right extension and fails with a reason.
  // notes.txt is never created, so its name alone decides.
  struct {
    std::string path;
    bool opens;
    bool message;
  } cases[] = {{dir.File("a.qes"), true, false},
               {dir.File("B.QES"), true, false},
               {dir.File("c.xml"), false, false},
               {dir.File("notes.txt"), false, false},
               {dir.File("broken.qes"), false, true}};
  for (const auto& c : cases) {
    CToolsDocument doc;
    std::string error;
    EXPECT_EQ(doc.Open(c.path, error), c.opens) << c.path;
    EXPECT_EQ(!error.empty(), c.message) << c.path << ": " << error;
  }
}

TEST(ToolsDocument, TreeParentsFollowTheLevels) {
  using namespace nuv;
  using invtest::Add;
  // A parent is the index, from 0, of the last earlier entry exactly one level up, or -1 when
  // there is none. In the third case the final entry (level 3) gets parent 3, the last level 2
  // entry, although a level 1 entry stands between them at index 5.
  struct {
    const char* name;
    std::vector<int> levels;
    std::vector<int> parents;
  } cases[] = {
      {"a first question at level 3 is at the root", {3, 1, 2}, {-1, -1, 1}},
      {"a level 2 after a level 1 chapter is its child", {1, 2, 2, 1}, {-1, 0, 0, -1}},
      {"deeper levels keep their last entry", {1, 2, 3, 2, 3, 1, 3}, {-1, 0, 1, 0, 3, -1, 3}},
  };
  for (const auto& c : cases) {
    CQuestionnaire q;
    // Ids start at 1 but the expected parents are indexes from 0, so the two must not be mixed
    // when a case is added.
    for (std::size_t i = 0; i < c.levels.size(); ++i)
      Add(q, static_cast<int>(i) + 1, kElementQuestion, kTypeNumeric, c.levels[i], "Q" + std::to_string(i));
    EXPECT_EQ(TreeParents(q), c.parents) << c.name;
  }
}

TEST(ToolsDocument, DeletingInterviewsResetsTheInvertedCopy) {
  nuvtest::CTempFolder dir;
  const std::string path = MakeDocSurvey(dir.File("s.qes"), 9);
  CToolsDocument doc;
  std::string error;
  ASSERT_TRUE(doc.Open(path, error)) << error;
  // Three of nine are incomplete.
  CInvertedDB inverted(path, kModeCompressed);
  // The folder and its header are enough to stand for an inverted copy here; no interview is
  // written into it.
  ASSERT_TRUE(inverted.CreateFolder() && inverted.WriteStoreHeader(9));
  std::int32_t count = 0, mode = 0;
  // The header has to be readable before the deletion, otherwise the failed read after it would
  // prove nothing.
  ASSERT_TRUE(CInvertedDB::ReadStoreHeader(path, count, mode));
  int deleted = 0, left = 0;
  ASSERT_TRUE(doc.DeleteIncompleteInterviews(deleted, left, error)) << error;
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(left, 6);
  EXPECT_FALSE(CInvertedDB::ReadStoreHeader(path, count, mode));
  // Nothing incomplete left: nothing deleted and the copy stays.
  ASSERT_TRUE(inverted.WriteStoreHeader(6));
  ASSERT_TRUE(doc.DeleteIncompleteInterviews(deleted, left, error)) << error;
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(left, 6);
  EXPECT_TRUE(CInvertedDB::ReadStoreHeader(path, count, mode));
  ASSERT_TRUE(doc.DeleteAllInterviews(error)) << error;
  EXPECT_EQ(InterviewCount(path), 0);
  EXPECT_FALSE(CInvertedDB::ReadStoreHeader(path, count, mode));
  // A web-interview source has no deletion.
  doc.GetData()->SetWebInterviewSource("DSN=x", "T");
  EXPECT_FALSE(doc.DeleteAllInterviews(error));
  EXPECT_EQ(error, ToolsText(61860));
}

TEST(ToolsDocument, CompactionKilledAtEachStepLeavesTheSurveyWhole) {
  nuvtest::CTempFolder dir;
  const std::string path = MakeDocSurvey(dir.File("k.qes"), 5);
  // Each round works on the same file, so whatever a killed round leaves behind must not stop the
  // next one. The empty name matches no step: that child compacts to the end and exits with 0.
  for (const char* step : {"locked", "copied", "written", "renamed", ""}) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Static because the hook below can't capture; it is set in the child, so the parent's hook
      // stays untouched.
      static std::string at;
      at = step;
      platform::jet::g_compactStep = [](const char* now) {
        // SIGKILL can't be caught: no destructor and no rollback runs in the child, as in a sudden
        // crash at that step.
        if (at == now) raise(SIGKILL);
      };
      CToolsDocument doc;
      std::string error;
      // `_exit` ends the child here without running destructors, so its inherited `dir` can't
      // clean up the folder the parent still uses, and the rest of the test doesn't run twice.
      _exit(doc.Open(path, error) && doc.Compact(error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Being ended by a signal also proves that the step was reached: if the store no longer used
    // that name, the child would exit normally and this would fail.
    if (*step) EXPECT_TRUE(WIFSIGNALED(status)) << step;
    else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(InterviewCount(path), 5) << step;
    CToolsDocument reopened;
    std::string error;
    EXPECT_TRUE(reopened.Open(path, error)) << step << ": " << error;
  }
  // A file that is no database fails with its reason and stays as it was.
  const std::string broken = dir.File("copy.qes");
  fs::copy_file(path, broken);
  CToolsDocument doc;
  std::string error;
  // Opened while the copy is still a good survey; the file is overwritten afterwards, so the
  // failure comes from Compact and not from Open.
  ASSERT_TRUE(doc.Open(broken, error));
  { std::ofstream(broken, std::ios::trunc) << "garbage"; }
  EXPECT_FALSE(doc.Compact(error));
  EXPECT_FALSE(error.empty());
  std::string bytes;
  EXPECT_TRUE(platform::files::ReadFile(broken, bytes));
  EXPECT_EQ(bytes, "garbage");
}

// A compaction while another program holds the survey exclusively, the
// wait left at once: no damage found, said as the file being held, not as a
// failed repair,
// the file as it was; once it is free the compaction runs.
TEST(ToolsDocument, ACompactionOnAHeldSurveySaysItIsHeld) {
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("held.qes");
  {
    // An empty questionnaire is enough for a lock test. The block closes the store before the
    // bytes are recorded and the lock is taken.
    auto q = std::make_unique<CQuestionnaire>();
    CDBStructure store(path);
    ASSERT_TRUE(store.CreateDatabase(q->GetFileVersion())) << store.GetLastError();
    ASSERT_TRUE(store.DoSaveQuestionnaire(*q)) << store.GetLastError();
  }
  CToolsDocument doc;
  std::string error;
  ASSERT_TRUE(doc.Open(path, error)) << error;
  // The whole file is kept in memory, to be compared byte for byte after the refused compaction.
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(path, before));
  {
    nuvtest::CPythonLockHolder holder(path, nuvtest::CPythonLockHolder::Mode::kExclusive);
    ASSERT_TRUE(holder.Holds());
    // Returning false gives up the wait at once. The hook isn't tied to `doc`, so it is cleared
    // again below, before the lock is released and the compaction is tried for real.
    platform::jet::SetLockWaitHook([](const platform::jet::LockWait&) { return false; });
    // The lock is no damage: no repair is offered for it.
    std::string finding;
    EXPECT_FALSE(doc.FindDamage(finding)) << finding;
    EXPECT_FALSE(doc.Compact(error));
    platform::jet::SetLockWaitHook({});
    // `rfind(text, 0) == 0` tests for a prefix: the error must begin with the message for a
    // cancelled wait, and may go on with details after it.
    EXPECT_EQ(error.rfind(platform::ui::FileFailureMessage(platform::ui::ProgramSpeaksFrench(),
                                                           platform::jet::FailCase::kCancelled, path, "", ""),
                          0),
              0u)
        << error;
    EXPECT_TRUE(holder.Release());
  }
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(path, after));
  EXPECT_EQ(after, before);
  // The same document is used again, so a refused compaction must leave it able to compact later.
  EXPECT_TRUE(doc.Compact(error)) << error;
}

namespace {
// Flips 20 bytes of the root page of the named b-tree, fromEnd bytes before
// its end: the cells' contents, where the keys and rows are.
void DamageBtree(const std::string& path, const std::string& name, long fromEnd = 24) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name = ?",
                               -1, &s, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW) << name;
  const long root = sqlite3_column_int64(s, 0), page = sqlite3_column_int64(s, 1);
  sqlite3_finalize(s);
  // The connection is closed before the file is changed behind SQLite's back.
  sqlite3_close_v2(db);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  // SQLite numbers pages from 1, so `root * page` is where the root page ends. With root 3 and
  // pages of 4096 bytes that is 12288, and the default `fromEnd` of 24 changes bytes 12264 to
  // 12283. `fromEnd` must be at least 20, or the damage runs into the next page.
  for (long at = root * page - fromEnd; at < root * page - fromEnd + 20; ++at) {
    f.seekg(at);
    char c = 0;
    f.get(c);
    // Reading moved the stream's single position on by one, and a file stream needs a seek between
    // a read and a write.
    f.seekp(at);
    // XOR with a nonzero mask changes each byte whatever it held. Damaging the same range twice
    // would restore it.
    f.put(static_cast<char>(c ^ 0x5a));
  }
}

// The first index or table (by name) of a table holding at least 10 rows.
std::string FirstIndexOf(const std::string& path, const char* kind) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  // `kind` goes into the SQL as it is, so pass a plain literal such as "index" or "table". Entries
  // without a b-tree of their own have no positive root page and are left out, since DamageBtree
  // needs a page to change.
  std::string sql = std::string("SELECT name, tbl_name FROM sqlite_master WHERE type = '") + kind +
                    "' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE '__jet%' AND tbl_name NOT LIKE '__jet%' AND rootpage > 0 "
                    "ORDER BY name";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  std::string name;
  while (name.empty() && sqlite3_step(s) == SQLITE_ROW) {
    // Copied into a string at once, as SQLite's pointer doesn't outlive the next step of the
    // statement.
    std::string table = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    sqlite3_stmt* c = nullptr;
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &c, nullptr);
    // The rows are counted in the table that the entry belongs to, for an index too. In an empty
    // b-tree the changed bytes could fall in unused space and go unnoticed. When nothing qualifies
    // the name stays empty, which the callers check.
    if (sqlite3_step(c) == SQLITE_ROW && sqlite3_column_int(c, 0) >= 10)
      name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(c);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  return name;
}
}  // namespace

// "Compact and repair" repairs what the check finds: a damaged index is
// rebuilt and the file passes the check; a damaged table is repaired with
// the tables that lost rows named; a success is never reported on a file
// the check still fails.
TEST(ToolsDocument, CompactionRepairsWhatTheCheckFindsAndNamesWhatWasLost) {
  nuvtest::CTempFolder dir;
  const std::string path = MakeDocSurvey(dir.File("r.qes"), 20);
  std::string index;
  {
    // The interview index of the store, the first by name otherwise.
    index = FirstIndexOf(path, "index");
    ASSERT_FALSE(index.empty());
  }
  DamageBtree(path, index);
  // The damage must be seen by the check first, or the clean result after the compaction would say
  // nothing about a repair.
  ASSERT_FALSE(platform::jet::Database::CheckIntegrity(path).empty()) << index;
  {
    CToolsDocument doc;
    std::string error;
    // Starts with one entry on purpose: finding it empty afterwards shows that Compact clears the
    // list and doesn't merely leave it alone.
    std::vector<platform::jet::Database::RepairedTable> lost(1);
    ASSERT_TRUE(doc.Open(path, error)) << error;
    ASSERT_TRUE(doc.Compact(error, &lost)) << error;
    // An index only repeats what its table holds, so rebuilding it loses no row and names no
    // table.
    EXPECT_TRUE(lost.empty());
  }
  EXPECT_EQ(platform::jet::Database::CheckIntegrity(path), "");
  EXPECT_EQ(InterviewCount(path), 20);

  // Chosen after the index repair, when the file passes the check again, so the findings below
  // come from the table's damage alone.
  const std::string table = FirstIndexOf(path, "table");
  ASSERT_FALSE(table.empty());
  // Its cell pointers, just after the root page's header: where the rows
  // lie in the page depends on their columns, the pointers do not.
  long pageSize = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    pageSize = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
  }
  // `pageSize - 12` before the end is byte 12 of the page, so bytes 12 to 31 change: ten pointers
  // of two bytes. On a leaf page, whose header takes 8 bytes, the first two pointers stay intact.
  DamageBtree(path, table, pageSize - 12);
  ASSERT_FALSE(platform::jet::Database::CheckIntegrity(path).empty()) << table;
  CToolsDocument doc;
  std::string error;
  std::vector<platform::jet::Database::RepairedTable> lost;
  ASSERT_TRUE(doc.Open(path, error)) << error;
  ASSERT_TRUE(doc.Compact(error, &lost)) << error;
  EXPECT_EQ(platform::jet::Database::CheckIntegrity(path), "");
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].table, table);
  EXPECT_GT(lost[0].kept, 0);
  // The message names the table with the rows it kept.
  const std::string said = ToolsText(61903, {RepairLossText(lost)});
  // Looks for the table's name, then " (", the number of rows kept and a space, for example "T (2
  // " for a table T with two rows left; the words after the number are not tested.
  EXPECT_NE(said.find(table + " (" + std::to_string(lost[0].kept) + " "), std::string::npos) << said;
  // Not compared with 20, as the repair may have lost rows; the survey must still open and hold
  // some interviews.
  EXPECT_GT(InterviewCount(path), 0);
}

TEST(ToolsDocument, QuestionnaireXmlAndItsFailure) {
  nuvtest::CTempFolder dir;
  const std::string path = MakeDocSurvey(dir.File("x.qes"), 0);
  CToolsDocument doc;
  std::string error;
  ASSERT_TRUE(doc.Open(path, error)) << error;
  ASSERT_TRUE(doc.ExportQuestionnaireXml(dir.File("q.xml"), error)) << error;
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(dir.File("q.xml"), bytes));
  // Guards the `substr(2)` below, which throws on a text shorter than two bytes.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The two bytes of the mark are dropped first, so that the converted text starts with the XML
  // declaration itself.
  const std::string text = platform::encoding::Utf16leToUtf8(bytes.substr(2));
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n", 0), 0u);
  EXPECT_NE(text.find("Q1"), std::string::npos);
  // The folder doesn't exist, so the file can't be written, and the error has to name it.
  EXPECT_FALSE(doc.ExportQuestionnaireXml(dir.File("no/such/folder/q.xml"), error));
  EXPECT_NE(error.find("q.xml"), std::string::npos) << error;
}

TEST(ToolsDocument, ComparisonReport) {
  nuvtest::CTempFolder dir;
  const std::string a = MakeDocSurvey(dir.File("a.qes"), 0);
  const std::string b = MakeDocSurvey(dir.File("b.qes"), 0, 2);
  CQuestionnaire qa, qb;
  std::string error;
  ASSERT_TRUE(ReadToolsQuestionnaire(qa, a, error) && ReadToolsQuestionnaire(qb, b, error)) << error;
  EXPECT_TRUE(CompareQuestionnaires(qa, qa).empty());
  // The larger survey is the first argument. The result is one opening line, then a line for each
  // question that only it has, in questionnaire order.
  const auto lines = CompareQuestionnaires(qb, qa);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], ToolsText(61502));
  EXPECT_EQ(lines[1], ToolsText(61555, {"X0"}));
  EXPECT_EQ(lines[2], ToolsText(61555, {"X1"}));
  ASSERT_TRUE(WriteComparisonReport(dir.File("r.txt"), lines, error)) << error;
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(dir.File("r.txt"), bytes));
  // Unlike the XML export, the report has no byte order mark, so all its bytes are converted
  // below. Its last line ends with CR LF too.
  EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(platform::encoding::Utf16leToUtf8(bytes), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
}

TEST(ToolsDocument, ItsOwnFileIsRefusedUnderAnySpelling) {
  nuvtest::CTempFolder dir;
  const std::string path = MakeDocSurvey(dir.File("own.qes"), 0);
  MakeDocSurvey(dir.File("other.qes"), 0);
  // The folder must exist for the spelling "sub/../own.qes" to lead anywhere on disk.
  fs::create_directory(dir.File("sub"));
  fs::create_symlink(path, dir.File("link.qes"));
  CToolsDocument doc;
  std::string error;
  ASSERT_TRUE(doc.Open(path, error)) << error;
  // Where the file system tells upper from lower case there is no OWN.QES on disk, yet it is
  // refused as well, so the match can't rest on the file's identity alone.
  for (const std::string& spelling :
       {path, dir.File("OWN.QES"), dir.File("sub/../own.qes"), dir.File("link.qes"), dir.File("./own.qes")}) {
    EXPECT_FALSE(doc.CheckOtherSurvey(spelling, error)) << spelling;
    EXPECT_EQ(error, ToolsText(61446));
  }
  // Another survey in the same folder is accepted, which shows that the refusals above are about
  // the document's own file.
  EXPECT_TRUE(doc.CheckOtherSurvey(dir.File("other.qes"), error));
}

TEST(ToolsDocument, QuestionnaireXmlImportInEachEncoding) {
  nuvtest::CTempFolder dir;
  using namespace nuv;
  CQuestionnaire source;
  source.AddLanguage(std::make_unique<CLanguage>(1036, true));
  source.SetCurrentLanguage(1036);
  // The accented letters make the encodings differ: each takes two bytes in UTF-8 and one in
  // Windows-1252. A hexadecimal digit written straight after such an escape would be read as part
  // of it.
  invtest::Add(source, 1, kElementQuestion, kTypeClosed, 1, "Q\xC3\x89t\xC3\xA9", 2);
  invtest::Add(source, 2, kElementQuestion, kTypeNumeric, 1, "N");
  ASSERT_TRUE(source.SaveXMLFile(dir.File("unicode.xml"))) << source.GetLastError();
  std::string unicode;
  ASSERT_TRUE(platform::files::ReadFile(dir.File("unicode.xml"), unicode));
  const std::string utf8 = platform::encoding::Utf16leToUtf8(unicode.substr(2));
  std::string ansi;
  ASSERT_TRUE(platform::encoding::Utf8ToAnsi(utf8, ansi));
  struct {
    const char* name;
    std::string bytes;
    bool reads;
  } cases[] = {
      {"UTF-16 with FF FE", unicode, true},
      {"UTF-8 without a mark", utf8, true},
      {"Windows-1252", ansi, true},
      {"UTF-16 without its mark", unicode.substr(2), false},
      {"not XML", "<Questionnaire", false},
      {"XML that is no questionnaire", "<a><b/></a>", false},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("in.xml");
    // Each case overwrites the same file, so the name gives no hint of the encoding and only the
    // bytes decide.
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, c.bytes));
    CQuestionnaire q;
    std::string error;
    EXPECT_EQ(ReadQuestionnaireXmlFile(path, q, error), c.reads) << c.name << ": " << error;
    if (!c.reads) {
      // The three unreadable inputs give the same text, whatever the cause.
      EXPECT_EQ(error, ToolsText(61551)) << c.name;
      continue;
    }
    // Asserted rather than expected, because the next line reads question 0.
    ASSERT_EQ(q.GetNbreQuestion(), 2) << c.name;
    EXPECT_EQ(q.GetQuestion(0).GetShortcut(), "Q\xC3\x89t\xC3\xA9") << c.name;
  }
  // The read questionnaire becomes a survey the document opens.
  CQuestionnaire q;
  std::string error;
  ASSERT_TRUE(ReadQuestionnaireXmlFile(dir.File("unicode.xml"), q, error)) << error;
  ASSERT_TRUE(CreateSurveyFile(dir.File("new.qes"), q, error)) << error;
  CToolsDocument doc;
  ASSERT_TRUE(doc.Open(dir.File("new.qes"), error)) << error;
  EXPECT_EQ(doc.GetQuestionnaire()->GetNbreQuestion(), 2);
  EXPECT_FALSE(CreateSurveyFile(dir.File("no/such/new.qes"), q, error));
  EXPECT_FALSE(error.empty());
}

TEST(ToolsDocument, InterviewRecoveryWritesBesideTheFile) {
  nuvtest::CTempFolder dir;
  const std::string path = MakeDocSurvey(dir.File("r.qes"), 0);
  CToolsDocument doc;
  std::string error;
  ASSERT_TRUE(doc.Open(path, error)) << error;
  fs::create_directory(dir.File("in"));
  // Stored positions: inside, 0 and at the end of the answers (-1 stands
  // for it); the engine refuses a file whose position lies beyond.
  for (const int position : {2, 0, -1}) {
    CMasqueSaisie m(doc.GetQuestionnaire());
    // A different seed for each position: 2 gives 4, 0 gives 2, and -1 becomes the largest
    // unsigned value, which wraps round to 1.
    std::mt19937 rng(static_cast<unsigned>(position) + 2);
    invtest::FillRandom(m, rng, 7);
    // Set after the filling, so that for -1 the number of answers is that of the filled interview.
    m.m_currentPosition = position < 0 ? m.GetNbreReponse() : position;
    const std::string file = dir.File("in/in7.dat");
    ASSERT_TRUE(m.Save(file)) << m.GetLastError();
    // Removes the previous round's result, so that the read below can't succeed on an old file. In
    // the first round there is none, and `fs::remove` doesn't treat that as an error.
    fs::remove(dir.File("in/intvw0.dat"));
    ASSERT_TRUE(doc.RecoverInterview(file, error)) << position << ": " << error;
    CMasqueSaisie back(doc.GetQuestionnaire());
    EXPECT_TRUE(back.Read(dir.File("in/intvw0.dat"))) << position << ": " << back.GetLastError();
  }
  std::ofstream(dir.File("in/garbage.dat")) << "garbage";
  EXPECT_FALSE(doc.RecoverInterview(dir.File("in/garbage.dat"), error));
  EXPECT_FALSE(error.empty());
}

TEST(ToolsDocument, DeletionsOnTheInvertedStore) {
  nuvtest::CTempFolder dir;
  const std::string path = MakeDocSurvey(dir.File("inv.qes"), 0);
  CToolsDocument doc;
  std::string error;
  ASSERT_TRUE(doc.Open(path, error)) << error;
  {
    CDBStructureInverted inv(path, kModeCompressed);
    ASSERT_TRUE(inv.Open(false)) << inv.GetLastError();
    std::mt19937 rng(31);
    for (int i = 0; i < 6; ++i) {
      CMasqueSaisie m(doc.GetQuestionnaire());
      invtest::FillRandom(m, rng, i + 1);
      std::int32_t id = 0;
      // i = 0, 2 and 4 are complete and the other three are not, so the refusal below can't come
      // from having nothing to delete.
      ASSERT_TRUE(inv.WriteMasque(*doc.GetQuestionnaire(), m, id, i + 1, 1, i % 2 == 0, false)) << inv.GetLastError();
    }
  }
  doc.GetData()->UseInvertedDB(true);
  // Without this switch the deletions would run on the survey file itself, which was made with no
  // interviews.
  ASSERT_EQ(doc.GetSourceType(), CToolsData::inverted);
  // The inverted store deletes all or nothing: one by one it refuses, and
  // the store stays readable.
  int deleted = 0, left = 0;
  EXPECT_FALSE(doc.DeleteIncompleteInterviews(deleted, left, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(deleted, 0);
  std::int32_t count = 0, mode = 0;
  EXPECT_TRUE(CInvertedDB::ReadStoreHeader(path, count, mode));
  EXPECT_EQ(count, 6);
  // All at once it empties itself.
  ASSERT_TRUE(doc.DeleteAllInterviews(error)) << error;
  CDBStructureInverted inv(path, kModeCompressed);
  std::vector<std::int32_t> ids;
  // Two outcomes count as empty: the store no longer opens, or it opens and lists no ids. A store
  // that opens but can't list its ids fails the test.
  EXPECT_TRUE(!inv.Open(true) || (inv.GetInterviewIds(ids) && ids.empty()));
}
