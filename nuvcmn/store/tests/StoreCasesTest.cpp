// Each way a survey file can fail its user, made for real, reaches the
// store as its case and the user's sentence for it, in both languages; the
// layer's text only on the detail line, no name of code anywhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "StoreFixture.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/strings/StringTable.h"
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

// A file another program holds in a write transaction past the store's
// wait: told as held in both languages.
TEST_F(StoreCases, AHoldPastTheWaitIsToldAsHeld) {
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  CMasqueSaisie m(q.get());
  m.Creer(1);
  nuvtest::CPythonLockHolder holder(path, nuvtest::CPythonLockHolder::Mode::kWrite);
  ASSERT_TRUE(holder.Holds());
  for (const SLanguage& language : kLanguages) {
    SCOPED_TRACE(language.french ? "fr" : "en");
    CQuestionnaire::SetMessageLanguage(language.id);
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    std::int32_t id = 0;
    EXPECT_FALSE(store.WriteMasque(*q, m, id, 1, 1, true, true));
    ExpectWorded(store, FailCase::kHeld, path, language.french);
  }
  EXPECT_TRUE(holder.Release());
}

// A survey on a disk with no room left (a small memory file system filled
// up): the write that needs room is told as disk full in both languages,
// what was written before it stays, and the file is whole.
TEST_F(StoreCases, AFullDiskIsToldAsDiskFull) {
  namespace fs = std::filesystem;
  const std::string disk = dir.File("disk");
  fs::create_directory(disk);
  if (::geteuid() != 0 || std::system(("mount -t tmpfs -o size=1m tmpfs '" + disk + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no small file system to fill here (not root, or no mount)";
  // Unmounted however the test ends, so its folder can go.
  const std::unique_ptr<const std::string, void (*)(const std::string*)> unmounted(
      &disk, [](const std::string* at) { (void)std::system(("umount '" + *at + "'").c_str()); });
  const std::string survey = disk + "/plein.qes";
  fs::copy_file(path, survey);
  {
    // Every block taken, then some given back: room for a little, not for much.
    std::FILE* filler = std::fopen((disk + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    std::size_t written = 0;
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0)
      written += block.size();
    std::fclose(filler);
    fs::resize_file(disk + "/filler", written > 65536 ? written - 65536 : 0);
  }
  for (const SLanguage& language : kLanguages) {
    SCOPED_TRACE(language.french ? "fr" : "en");
    CQuestionnaire::SetMessageLanguage(language.id);
    CDBStructure store(survey);
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    std::vector<std::int32_t> kept;
    ASSERT_TRUE(store.GetInterviewIds(kept)) << store.GetLastError();
    bool refused = false;
    for (int k = 0; k < 5000 && !refused; ++k) {
      CMasqueSaisie m(q.get());
      m.Creer(k + 1);
      std::int32_t id = 0;
      refused = !store.WriteMasque(*q, m, id, k + 1, 1, true, true);
      if (!refused) kept.push_back(id);
    }
    ASSERT_TRUE(refused) << "the disk never filled";
    ExpectWorded(store, FailCase::kDiskFull, survey, language.french);
    store.Close();
    CDBStructure again(survey);
    std::vector<std::int32_t> after;
    ASSERT_TRUE(again.Open(true) && again.GetInterviewIds(after)) << again.GetLastError();
    EXPECT_EQ(std::set<std::int32_t>(after.begin(), after.end()), std::set<std::int32_t>(kept.begin(), kept.end()));
  }
  std::string said;
  if (FILE* shell = ::popen(("sqlite3 '" + survey + "' 'PRAGMA integrity_check'").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, shell)) said += buffer;
    ::pclose(shell);
  }
  EXPECT_EQ(said, "ok\n");
}

// Every program's string tables, French beside English: an entry takes the
// same arguments in both (an argument one language drops is one the other
// fills with something the user was not meant to read, such as the name of
// a function), and no entry names code.
TEST(StringTables, NoEntryFormatsAFunctionName) {
  namespace fs = std::filesystem;
  const fs::path resources = nuvtest::SourceDir() + "resources";
  ASSERT_TRUE(fs::is_directory(resources)) << resources;
  const std::regex argument(R"(%[1-9]|%l?[sdux]|%\.?[0-9]*f)");
  // Words users know that are written like code: the suite's products,
  // the designer's control kinds, a file type's name.
  const std::regex known(R"(Nuvra[A-Z][a-z]+|nuvraField|EntryBox|ListBox|eXtension)");
  const std::regex code(
      R"(::|\b[A-Z][a-z0-9]+[A-Z][A-Za-z0-9]*\(?|\b[a-z]+[A-Z][A-Za-z0-9]*\(|'(Open|Save|SaveAll|WriteMasque|Read[A-Z]\w*)')");
  auto arguments = [&](const std::string& text) {
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), argument); it != std::sregex_iterator(); ++it)
      found.insert(it->str());
    return found;
  };
  int tables = 0;
  for (const auto& folder : fs::directory_iterator(resources)) {
    std::unordered_map<unsigned, std::string> both[2];
    for (int k = 0; k < 2; ++k) {
      const fs::path file = folder.path() / (k == 0 ? "strings.fr.txt" : "strings.en.txt");
      std::string text;
      if (fs::exists(file) && platform::files::ReadFile(file.string(), text)) {
        both[k] = platform::strings::ParseTable(text);
        ++tables;
      }
    }
    for (int k = 0; k < 2; ++k)
      for (const auto& [id, entry] : both[k]) {
        SCOPED_TRACE(folder.path().filename().string() + (k == 0 ? " fr " : " en ") + std::to_string(id));
        // Registry keys and file names are not sentences.
        if (entry.find(".exe") != std::string::npos || entry.ends_with(".xml")) continue;
        std::string words = std::regex_replace(entry, std::regex(R"(\\[nt])"), " ");
        words = std::regex_replace(words, known, "");
        EXPECT_FALSE(std::regex_search(words, code)) << entry;
        if (k == 0) {
          auto other = both[1].find(id);
          if (other != both[1].end()) {
            EXPECT_EQ(arguments(entry), arguments(other->second)) << entry << " | " << other->second;
          }
        }
      }
  }
  EXPECT_GE(tables, 10);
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
