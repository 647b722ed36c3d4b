// Each way a survey file can fail its user, made for real, reaches the
// store as its case and the user's sentence for it, in both languages; the
// layer's text only on the detail line, no name of code anywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "StoreFixture.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using platform::jet::FailCase;

struct SLanguage {
  std::uint32_t id;
  bool french;
};
constexpr SLanguage kLanguages[] = {{1036, true}, {2057, false}};

struct StoreCases : ::testing::Test {
  nuvtest::CTempFolder dir;
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  std::string path = dir.File("cases.qes");
  void SetUp() override { nuvtest::MakeSurveyFile(path, *q).reset(); }
  void TearDown() override { CQuestionnaire::SetMessageLanguage(1036); }

  // The store's message is the case's sentence about `file`, then the
  // layer's words after the detail label, and names no code.
  static void ExpectWorded(const CDBStructure& store, FailCase c, const std::string& file, bool french) {
    EXPECT_EQ(store.GetLastCase(), c);
    const std::string& text = store.GetLastError();
    const std::string sentence = platform::ui::FileFailureMessage(french, c, file, store.GetLastHolder(), "");
    EXPECT_EQ(text.rfind(sentence, 0), 0u) << text;
    const auto line = text.find('\n');
    if (line != std::string::npos)
      EXPECT_EQ(text.compare(line + 1, french ? 10 : 7, french ? "Détail : " : "Detail:"), 0) << text;
    EXPECT_EQ(text.find('\n', line == std::string::npos ? text.size() : line + 1), std::string::npos) << text;
    EXPECT_FALSE(std::regex_search(text, std::regex(R"(::|' in '|' dans '|'(Open|WriteMasque|ReadOtherParts)')")))
        << text;
  }
};

TEST_F(StoreCases, EachFailureOfTheFileIsToldByItsCase) {
  const std::string missing = dir.File("gone.qes");
  const std::string text = dir.File("notes.qes");
  std::ofstream(text) << "Not a survey at all, only some words someone typed.\n";
  // A survey whose catalogue page is spoilt past its header.
  const std::string damaged = dir.File("damaged.qes");
  nuvtest::MakeSurveyFile(damaged, *q).reset();
  {
    std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    const std::string junk(2000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  struct Row {
    const char* name;
    std::string file;
    FailCase expected;
    bool write;
  };
  const Row rows[] = {{"missing", missing, FailCase::kMissing, false},
                      {"not a survey", text, FailCase::kNotSurvey, false},
                      {"damaged", damaged, FailCase::kDamaged, false}};
  for (const SLanguage& language : kLanguages)
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (language.french ? " fr" : " en"));
      CQuestionnaire::SetMessageLanguage(language.id);
      CDBStructure store(r.file);
      std::vector<std::int32_t> ids;
      EXPECT_FALSE(store.Open(true) && store.GetInterviewIds(ids));
      ExpectWorded(store, r.expected, r.file, language.french);
    }
}

// A write to a survey this user may not change: told as read-only, the
// file left as it was.
TEST_F(StoreCases, AWriteToAReadOnlySurveyIsToldAsReadOnly) {
  CMasqueSaisie m(q.get());
  for (const SLanguage& language : kLanguages) {
    SCOPED_TRACE(language.french ? "fr" : "en");
    CQuestionnaire::SetMessageLanguage(language.id);
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(true)) << store.GetLastError();
    std::int32_t id = 0;
    EXPECT_FALSE(store.WriteMasque(*q, m, id, 1, 1, true, true));
    ExpectWorded(store, FailCase::kReadOnly, path, language.french);
  }
  // The file's permission, where this user's rights are checked (not root).
  if (::geteuid() != 0) {
    ::chmod(path.c_str(), 0444);
    EXPECT_FALSE(platform::jet::CanWriteFile(path));
    CDBStructure store(path);
    std::int32_t id = 0;
    EXPECT_FALSE(store.Open(false) && store.WriteMasque(*q, m, id, 1, 1, true, true));
    EXPECT_EQ(store.GetLastCase(), FailCase::kReadOnly) << store.GetLastError();
    ::chmod(path.c_str(), 0644);
  }
  EXPECT_TRUE(platform::jet::CanWriteFile(path));
}

// Another program holds the file exclusively and the suite's lock file
// beside it names Duvodi: the user leaves the wait; the case is the
// cancelled one and the sentence names the holder.
TEST_F(StoreCases, AWaitLeftOnAHeldFileNamesItsHolder) {
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  std::ofstream(path + ".lock") << "4242 duvodi\n";
  nuvtest::CPythonLockHolder holder(path, nuvtest::CPythonLockHolder::Mode::kExclusive);
  ASSERT_TRUE(holder.Holds());
  std::vector<std::string> seen;
  platform::jet::SetLockWaitHook([&](const platform::jet::LockWait& w) {
    seen.push_back(w.holder);
    return w.elapsedMs < 100;
  });
  for (const SLanguage& language : kLanguages) {
    SCOPED_TRACE(language.french ? "fr" : "en");
    CQuestionnaire::SetMessageLanguage(language.id);
    CDBStructure store(path);
    std::vector<std::int32_t> ids;
    EXPECT_FALSE(store.Open(true) && store.GetInterviewIds(ids));
    EXPECT_EQ(store.GetLastHolder(), "duvodi");
    ExpectWorded(store, FailCase::kCancelled, path, language.french);
    EXPECT_NE(store.GetLastError().find("Duvodi"), std::string::npos) << store.GetLastError();
  }
  platform::jet::SetLockWaitHook({});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "duvodi");
  EXPECT_TRUE(holder.Release());
  CDBStructure store(path);
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(store.Open(true) && store.GetInterviewIds(ids)) << store.GetLastError();
}

}  // namespace

namespace {

// The survey's responses table made unreadable to this version, its header
// recording `version`.
void ReshapeAs(const std::string& path, const char* version) {
  platform::jet::Database db = platform::jet::Database::Open(path);
  db.DeleteTable("Modalite");
  db.Execute("CREATE TABLE [Modalite] (Nouveau LONG)");
  db.Execute(std::string("UPDATE Propriete SET Version='") + version + "'");
}

}  // namespace

// A file a newer version wrote, holding a table this version cannot read:
// told as newer, not as damaged (the same table in a file of this version
// is not); and never written back to this version's layout.
TEST_F(StoreCases, AFileOfANewerVersionIsToldAsNewer) {
  const std::string newer = dir.File("newer.qes");
  const std::string current = dir.File("current.qes");
  nuvtest::MakeSurveyFile(newer, *q).reset();
  nuvtest::MakeSurveyFile(current, *q).reset();
  ReshapeAs(newer, "9.50");
  ReshapeAs(current, "5.10");
  for (const SLanguage& language : kLanguages) {
    SCOPED_TRACE(language.french ? "fr" : "en");
    CQuestionnaire::SetMessageLanguage(language.id);
    for (const std::string& file : {newer, current}) {
      CDBStructure store(file);
      CQuestionnaire read;
      ASSERT_TRUE(store.Open(true)) << store.GetLastError();
      EXPECT_FALSE(store.LirePropriete(read) && store.LireQuestions(read, true) && store.LireModalites(read, true));
      if (file == newer)
        ExpectWorded(store, FailCase::kNewer, file, language.french);
      else
        EXPECT_NE(store.GetLastCase(), FailCase::kNewer) << store.GetLastError();
    }
  }
  {
    CDBStructure store(newer);
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    CQuestionnaire moved;
    EXPECT_FALSE(store.MoveToMostRecentVersion(moved));
    ExpectWorded(store, FailCase::kNewer, newer, false);
  }
  // Still the newer version's file, as the plain sqlite3 shell reads it.
  std::string said;
  if (FILE* shell = ::popen(("sqlite3 '" + newer + "' 'SELECT Version FROM Propriete; PRAGMA integrity_check'").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, shell)) said += buffer;
    ::pclose(shell);
  }
  EXPECT_EQ(said, "9.50\nok\n");
}
