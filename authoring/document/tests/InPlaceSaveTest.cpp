// Saving a .qes or .vad that exists writes it in place: interviews another
// program writes meanwhile survive, and a killed save leaves the file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/Startup.h"
#include "authoring/document/tests/DocumentTestUtil.h"
#include "authoring/document/tests/LargeQuestionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Internal.h"  // the collation the file's indexes use
#include "platform/ui/testing/TestSupport.h"

using duvodi::CQuestionnaireDocument;

namespace {

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  // Read-write, as the next program to open it: a killed save's journal is rolled back.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 10000);
    platform::jet::RegisterFunctions(db);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    else
      result = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

int InterviewCount(const std::string& path) {
  CDBStructure store(path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store.Open(true) || !store.GetInterviewIds(ids, seeds, agents, completed)) return -1;
  return static_cast<int>(ids.size());
}

// A second program: writes `count` interviews into the file, one by one.
[[noreturn]] void WriteInterviews(const std::string& path, int count, int ready) {
  CQuestionnaire q;
  if (!q.Read(path)) ::_exit(10);
  CDBStructure store(path);
  if (!store.Open(false)) ::_exit(11);
  if (::write(ready, "r", 1) != 1) ::_exit(12);
  for (int i = 0; i < count; ++i) {
    CMasqueSaisie interview(&q);
    interview.Creer(0);
    std::int32_t id = 0;
    if (!store.WriteMasque(q, interview, id, 1000 + i, 0, true, true)) ::_exit(13);
  }
  store.Close();
  ::_exit(0);
}

}  // namespace

TEST(InPlaceSave, InterviewsAnotherProgramWritesDuringSavesSurvive) {
  duvodi::InitStartupCore();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("survey.qes");
  ASSERT_TRUE(duvodi::test::WriteSample(path));
  {
    // The response tables exist before both programs start, as after a first test run.
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(path));
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(false) && store.VerifyResponseStructure(q)) << store.GetLastError();
  }
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, true));

  constexpr int kInterviews = 60;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) WriteInterviews(path, kInterviews, pipeFds[1]);
  ::close(pipeFds[1]);
  char ready = 0;
  ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
  ::close(pipeFds[0]);

  int saves = 0, status = 0;
  bool ended = false;
  // At least a few saves while it writes; bounded should it stall.
  while ((saves < 5 || !ended) && saves < 2000) {
    duvodi::test::EditCaption(document, 0, "Version " + std::to_string(saves));
    ASSERT_TRUE(document.SaveQuestionnaire()) << "save " << saves;
    ++saves;
    if (!ended && ::waitpid(writer, &status, WNOHANG) == writer) ended = true;
  }
  if (!ended) ::waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(InterviewCount(path), kInterviews) << "after " << saves << " saves";
  EXPECT_EQ(IntegrityCheck(path), "ok");
  CQuestionnaire back;
  ASSERT_TRUE(back.Read(path));
  EXPECT_EQ(back.GetQuestion(0).GetLongCaption(1036), "Version " + std::to_string(saves - 1));
}

TEST(InPlaceSave, AKilledSaverLeavesTheOldOrTheNewFileWhole) {
  duvodi::InitStartupCore();
  const char* seedsText = std::getenv("NUV_SEEDS");
  const int seeds = seedsText ? std::max(1, std::atoi(seedsText)) : 6;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<unsigned>(seed));
    nuvtest::CTempFolder folder;
    const std::string path = folder.File("survey.qes");
    ASSERT_TRUE(duvodi::test::WriteSample(path));
    CQuestionnaire original;
    ASSERT_TRUE(original.Read(path));
    const int questions = original.GetNbreQuestion();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      ::close(pipeFds[0]);
      CQuestionnaireDocument document;
      if (!document.OpenQuestionnaire(path, true)) ::_exit(10);
      for (int i = 1; i < 100000; ++i) {
        duvodi::test::EditCaption(document, 0, "Version " + std::to_string(i));
        // One byte as each save starts.
        if (::write(pipeFds[1], "s", 1) != 1) ::_exit(11);
        if (!document.SaveQuestionnaire()) ::_exit(12);
      }
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    const int killAfter = std::uniform_int_distribution<int>(1, 8)(random);
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random));
    int started = 0;
    char byte = 0;
    while (started < killAfter && ::read(pipeFds[0], &byte, 1) == 1) ++started;
    // Somewhere inside that save (or a later one).
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ::kill(saver, SIGKILL);
    int status = 0;
    ::waitpid(saver, &status, 0);
    while (::read(pipeFds[0], &byte, 1) == 1) ++started;
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself: " << status;

    // The designer opens it first, as a user would after the crash.
    CQuestionnaireDocument reopened;
    ASSERT_TRUE(reopened.OpenQuestionnaire(path, true));
    EXPECT_EQ(IntegrityCheck(path), "ok");
    const CQuestionnaire& back = *reopened.GetMainQuestionnaire();
    EXPECT_EQ(back.GetNbreQuestion(), questions);
    // The save that was running when killed is there whole, or not at all.
    const std::string caption = back.GetQuestion(0).GetLongCaption(1036);
    const std::string last = "Version " + std::to_string(started);
    const std::string previous =
        started == 1 ? original.GetQuestion(0).GetLongCaption(1036) : "Version " + std::to_string(started - 1);
    EXPECT_TRUE(caption == last || caption == previous) << caption << " after " << started << " starts";
  }
}

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

long long SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The big file stays under the build folder, gone with the test.
struct CBuildFolder {
  CBuildFolder() : path(platform::files::CreateTempFolder("killed-save-", platform::files::ProgramFolder())) {}
  ~CBuildFolder() { platform::files::RemoveFolder(path); }
  std::string File(const std::string& name) const { return path + name; }
  std::string path;
};

}  // namespace

// A designer that dies while it writes a 20,000-question .qes in place, at
// moments drawn from the seed (before the save, after some of its pages went
// to the file's log, after the commit): the plain SQLite shell finds the old
// or the new questionnaire whole, and the next open takes the file back, its
// lock and temporary folder the dead one's no more.
TEST(InPlaceSave, AKilledSaveOfALargeQuestionnaireLeavesItWholeAndTheNextOpenReclaimsIt) {
  duvodi::InitStartupCore();
  if (Shell("command -v sqlite3").empty()) GTEST_SKIP() << "no sqlite3 shell";
  constexpr int kQuestions = 20000;
  CBuildFolder build;
  ASSERT_FALSE(build.path.empty());
  const std::string pristine = build.File("pristine.qes");
  ASSERT_TRUE(nuvtest::LargeQuestionnaire(kQuestions)->SaveToQesFormat(pristine));
  const long long fileSize = SizeOf(pristine);
  const char* seedsText = std::getenv("NUV_SEEDS");
  const int seeds = seedsText ? std::max(1, std::atoi(seedsText)) : 6;
  int killedBefore = 0, killedDuring = 0, killedAfter = 0;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<unsigned>(seed));
    // 0: once open, before the save; 1: inside it; 2: once it returned.
    const int moment = seed % 3;
    // Renaming every question logs about a seventh of the file's size.
    const long long logBytes = std::uniform_int_distribution<long long>(4096, std::max(8192LL, fileSize / 10))(random);
    const std::string path = build.File("grand.qes");
    ASSERT_TRUE(std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing));

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      ::close(pipeFds[0]);
      CQuestionnaireDocument document;
      if (!document.OpenQuestionnaire(path, true)) ::_exit(10);
      // Its temporary folder, with a resource in it.
      std::ofstream(document.GetTempFolder() + "image.png") << "resource";
      CQuestionnaire& main = *document.GetMainQuestionnaire();
      for (int i = 0; i < main.GetNbreQuestion(); ++i) main.GetAdrQuestion(i)->SetShortcut("N" + std::to_string(i));
      document.Flags().m_questionnaire = document.Flags().m_changedSinceAutoSave = true;
      if (::write(pipeFds[1], "o", 1) != 1) ::_exit(11);
      if (!document.SaveQuestionnaire()) ::_exit(12);
      if (::write(pipeFds[1], "d", 1) != 1) ::_exit(13);
      ::pause();
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'o');
    bool committed = false;
    if (moment == 2) {
      committed = ::read(pipeFds[0], &byte, 1) == 1 && byte == 'd';
      ASSERT_TRUE(committed) << "the save failed";
    } else if (moment == 1) {
      // The saver's pages reach the file's log (or journal) as its cache fills.
      ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
      for (;;) {
        if (::read(pipeFds[0], &byte, 1) == 1) {
          committed = true;
          break;
        }
        if (std::max(SizeOf(path + "-wal"), SizeOf(path + "-journal")) >= logBytes) break;
        std::this_thread::yield();
      }
    }
    ::kill(saver, SIGKILL);
    int status = 0;
    ::waitpid(saver, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself: " << status;
    (moment == 0 ? killedBefore : committed ? killedAfter : killedDuring)++;
    // What the dead one left: its lock file and its temporary folder.
    const std::string lock = platform::files::CFileLock::LockPathFor(path);
    const std::string temporary = build.File("grand.tmp/");
    ASSERT_TRUE(platform::files::FileExists(lock));
    ASSERT_TRUE(platform::files::FileExists(temporary + "image.png"));

    EXPECT_EQ(Shell("sqlite3 '" + path + "' 'PRAGMA integrity_check'"), "ok");
    const std::string renamed =
        Shell("sqlite3 '" + path + "' \"SELECT count(*) || ' ' || sum(LibelleCourt LIKE 'N%') FROM Questionnaire\"");
    if (moment == 0)
      EXPECT_EQ(renamed, std::to_string(kQuestions) + " 0");
    else if (committed)
      EXPECT_EQ(renamed, std::to_string(kQuestions) + " " + std::to_string(kQuestions));
    else
      EXPECT_TRUE(renamed == std::to_string(kQuestions) + " 0" ||
                  renamed == std::to_string(kQuestions) + " " + std::to_string(kQuestions))
          << renamed;

    {
      CQuestionnaireDocument next;
      ASSERT_TRUE(next.OpenQuestionnaire(path, true));
      EXPECT_FALSE(next.IsReadOnly()) << "the dead one still holds it";
      EXPECT_EQ(next.GetMainQuestionnaire()->GetNbreQuestion(), kQuestions);
      std::ifstream in(lock);
      long pid = 0;
      in >> pid;
      EXPECT_EQ(pid, static_cast<long>(::getpid())) << "the lock is the dead one's";
      EXPECT_FALSE(platform::files::FolderExists(temporary)) << "the dead one's temporary folder is left";
    }
    EXPECT_FALSE(platform::files::FileExists(lock)) << "a lock outlived the next open";
    EXPECT_FALSE(platform::files::FolderExists(temporary));
    platform::files::RemoveFile(path);
  }
  std::printf("killed before the save %d, inside it %d, after its commit %d\n", killedBefore, killedDuring,
              killedAfter);
}


// Another questionnaire copied over the open .qes in place, its times then
// set back as `cp -p` or `touch -r` do: the save still notices it (a silent
// document refuses) and leaves the other questionnaire whole.
TEST(InPlaceSave, AnotherQuestionnaireCopiedInPlaceWithItsTimesSetBackIsNoticed) {
  duvodi::InitStartupCore();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("survey.qes"), other = folder.File("other.qes");
  ASSERT_TRUE(duvodi::test::WriteSample(path));
  ASSERT_TRUE(nuvtest::LargeQuestionnaire(100)->SaveToQesFormat(other));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, true));
  duvodi::test::EditCaption(document, 0, "Première");
  ASSERT_TRUE(document.SaveQuestionnaire()) << "nothing else wrote to it";

  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_EQ(std::system(("cp '" + other + "' '" + path + "'").c_str()), 0);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino) << "cp made a new file";

  duvodi::test::EditCaption(document, 0, "Seconde");
  EXPECT_FALSE(document.SaveQuestionnaire());
  CQuestionnaire back;
  ASSERT_TRUE(back.Read(path));
  EXPECT_EQ(back.GetNbreQuestion(), 100);
  EXPECT_EQ(IntegrityCheck(path), "ok");
}
