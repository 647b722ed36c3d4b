// A campaign read beside another program's saves, some killed midway: each
// read gives one save's state, never tables of two.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "CampaignFixture.h"
#include "campaign/database/DBAccessADO.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Question.h"
#include "campaign/model/Wave.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace nuvra_wave;

// The second state: changes in the first, middle and last tables read.
std::unique_ptr<CCampaign> ChangedCampaign(const std::string& path) {
  auto c = vadtest::MakeCampaign(path);
  c->Name = "Renamed";
  c->QuestionClasses[0]->Caption = "Other";
  c->Waves[0]->Name = "Changed";
  c->FindQuestion(2)->Shortcut = "Q2bis";
  c->Versions[0]->ShortCaption = "V1bis";
  c->RemoveModality(51);
  return c;
}

// What tells the two states apart, from tables read first to last.
std::string Signature(const CCampaign& c) {
  std::string s = c.Name + "|" + (c.QuestionClasses.empty() ? "" : c.QuestionClasses[0]->Caption) +
                  "|" + (c.Versions.empty() ? "" : c.Versions[0]->ShortCaption) + "|" +
                  (c.Waves.empty() ? "" : c.Waves[0]->Name) + "|";
  const nuvra_wave::CQuestion* q = c.FindQuestion(2);
  s += (q ? q->Shortcut : "") + "|" + std::to_string(c.FindModality(51) != nullptr);
  return s;
}

// Saves the two states in turn until killed, with a short pause after each
// save as a program has between its user's edits. Back to back, with no
// pause, the saves can hold a reader off past its ten-second wait on a loaded
// machine, and it then gets the lock message it is meant to get.
[[noreturn]] void SaveForEver(const std::string& path, const CCampaign& a, const CCampaign& b) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  if (!dao.Open()) ::_exit(3);
  for (;;) {
    for (const CCampaign* state : {&b, &a}) {
      if (!dao.SaveAll(*state)) ::_exit(4);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

}  // namespace

TEST(ConcurrentReads, EachReadBesideSavesAndKilledSavesIsOneSavesState) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("campaign.vad");
  auto a = vadtest::MakeCampaign(path);
  auto b = ChangedCampaign(path);
  vadtest::CreateCampaignFile(path, *a);
  const std::string sa = Signature(*a), sb = Signature(*b);
  ASSERT_NE(sa, sb);
  std::mt19937 rng(66);
  int reads = 0, seenB = 0;
  for (int kill = 0; kill < 40; ++kill) {
    const pid_t writer = ::fork();
    if (writer == 0) SaveForEver(path, *a, *b);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 40));
    if (kill % 2 == 0) {
      // Both back ends: the read-write one Tide opens, the read-only one.
      CCampaign read;
      bool ok = false;
      std::string error;
      if (kill % 4 == 0) {
        tide::CDBAccessDAO dao;
        dao.SetDatabasePath(path);
        ok = dao.Open() && dao.ReadAll(read);
        error = dao.GetLastErrorText();
      } else {
        tide::CDBAccessADO ado;
        ado.SetDatabasePath(path);
        ok = ado.Open() && ado.ReadAll(read);
        error = ado.GetLastErrorText();
      }
      ASSERT_TRUE(ok) << error;
      const std::string got = Signature(read);
      EXPECT_TRUE(got == sa || got == sb) << "read " << reads << ": " << got;
      seenB += got == sb;
      ++reads;
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
    const std::string after = Signature(*vadtest::ReadCampaignFile(path));
    EXPECT_TRUE(after == sa || after == sb) << "after kill " << kill << ": " << after;
  }
  EXPECT_EQ(reads, 20);
  std::printf("%d reads, %d of the second state\n", reads, seenB);
}
