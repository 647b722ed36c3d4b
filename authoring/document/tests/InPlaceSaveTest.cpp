// Saving a .qes or .vad that exists writes it in place: interviews another
// program writes meanwhile survive, and a killed save leaves the file whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/Startup.h"
#include "authoring/document/tests/DocumentTestUtil.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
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
