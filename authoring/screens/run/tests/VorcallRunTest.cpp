#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "authoring/screens/run/NuvraEntryInfo.h"
#include "authoring/screens/run/VorcallDuvodi.h"
#include "authoring/screens/run/VorcallRun.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CNuvraEntryInfo;
using duvodi::CVorcallRun;

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// A questionnaire with a geographic question G over the data questions Age and Region.
struct VorcallTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = std::make_unique<CQuestionnaire>();
  std::unique_ptr<CMasqueSaisie> engine;
  nuvtest::CTempFolder folder;
  CNuvraEntryInfo info;
  // The fake clock: what has been waited, and the result file's content once it is due.
  int waited = 0;
  int resultAt = -1;
  std::string resultText;
  bool running = false;
  std::vector<unsigned> messages;
  std::vector<std::string> started;

  void SetUp() override {
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    q->SetCurrentLanguage(1036);
    nuvtest::AddElement(*q, 1, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "Age");
    nuvtest::AddElement(*q, 2, nuv::kElementQuestion, nuv::kTypeClosed, 1, "Region", 5)->m_multiple = true;
    CQuestion* g = nuvtest::AddElement(*q, 3, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "G");
    g->m_numericKind = 4;
    g->m_stringProperty = " Age , Region,Absent";
    g->SetLongCaption(1036, "Où êtes-vous ?\r\nVille");
    engine = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(engine->Creer(42));
    engine->SetAgentId(7);
    engine->SetSeed(1234);
    Answer(1, {}, "34");
    const CQuestion* region;
    q->FindQuestionById(2, region);
    Answer(2, {region->GetModalite(1).GetCode(), region->GetModalite(4).GetCode()}, "");
    Answer(3, {}, "4417");

    duvodi::CVorcallServices s;
    s.vorcallDir = [this] { return folder.Path(); };
    s.vorcallExe = [] { return std::string("/opt/vorcall/vorcall"); };
    s.writeLines = duvodi::WriteVorcallLines;
    s.start = [this](const std::string& exe) {
      started.push_back(exe);
      running = true;
      return true;
    };
    s.stillRunning = [this] { return running; };
    s.wait = [this](int ms) {
      waited += ms;
      if (resultAt >= 0 && waited >= resultAt) {
        WriteText(folder.File("georetour.dta"), resultText);
        resultAt = -1;
      }
    };
    s.message = [this](unsigned id) { messages.push_back(id); };
    duvodi::InstallVorcallServices(s);
  }
  void TearDown() override { duvodi::InstallVorcallServices({}); }
  void Answer(int id, std::vector<std::int32_t> codes, const std::string& text) {
    CReponse* r = engine->GetAdrReponse(engine->TrouverCodeQuestion(id, 2, -1));
    r->SetReponseAModalite(codes);
    r->SetReponse(text);
    r->SetState(CReponse::kStored);
  }
  int Slot(int id) { return engine->TrouverCodeQuestion(id, 2, -1); }
};

}  // namespace

TEST_F(VorcallTest, ParameterFilesOfTheThreeProceduresAreByteExact) {
  CVorcallRun run(&info, engine.get());
  const std::string head = "[Fonctionnement]\r\nProcedure=%\r\nAgentId=7\r\nSeed=1234\r\n";
  auto with = [&](char p) {
    std::string h = head;
    h[h.find('%')] = p;
    return h;
  };
  ASSERT_TRUE(run.WriteParameters('a', Slot(3)));
  EXPECT_EQ(FileText(folder.File("geoparam.dta")),
            with('a') + "[Question]\r\nCodeQuestion=3\r\nLibelleQuestion=O\xF9 \xEAtes-vous ? Ville\r\n"
                        "[Data]\r\nAge=34\r\nRegion=2,5\r\n[Reponses]\r\n4417\r\n");
  ASSERT_TRUE(run.WriteParameters('i', Slot(3)));
  EXPECT_EQ(FileText(folder.File("geoparam.dta")),
            with('i') + "[Data]\r\nAge=34\r\nRegion=2,5\r\n[Reponses]\r\n4417\r\n");
  // Past the responses: no question, no data.
  ASSERT_TRUE(run.WriteParameters('f', engine->GetNbreReponse()));
  EXPECT_EQ(FileText(folder.File("geoparam.dta")), with('f') + "[Reponses]\r\n4417\r\n");
}

TEST_F(VorcallTest, AnUnansweredDataQuestionStillHasItsLine) {
  engine->GetAdrReponse(Slot(1))->Clear();
  CVorcallRun run(&info, engine.get());
  std::vector<std::string> lines;
  ASSERT_TRUE(run.BuildParameters('i', Slot(3), lines));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Age="), lines.end());
}

TEST_F(VorcallTest, StartingOnceAndMessages) {
  CVorcallRun run(&info, engine.get());
  run.StartIfNeeded(Slot(3));
  run.StartIfNeeded(Slot(3));
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(info.m_programStarted, 1);
  run.Finish(Slot(3));
  EXPECT_EQ(started.size(), 2u);
  duvodi::CVorcallServices s = duvodi::VorcallServices();
  s.start = [](const std::string&) { return false; };
  s.writeLines = [](const std::string&, const std::vector<std::string>&) { return false; };
  duvodi::InstallVorcallServices(s);
  EXPECT_FALSE(run.WriteParameters('a', Slot(3)));
  run.StartProgram();
  EXPECT_EQ(messages, (std::vector<unsigned>{duvodi::IDS_VORCALL_NO_PARAMETERS, duvodi::IDS_VORCALL_NOT_STARTED}));
}

TEST_F(VorcallTest, ResultCases) {
  struct Case {
    const char* text;
    CVorcallRun::Result result;
    long value;
    bool consumed;
  } cases[] = {
      {"X=12\r\nrest\r\n", CVorcallRun::Result::kValue, 12, true},
      {"Code= -40\r\n", CVorcallRun::Result::kValue, -40, true},
      {"X=abc\r\n", CVorcallRun::Result::kNotInteger, 0, true},
      {"X=12.5\r\n", CVorcallRun::Result::kNotInteger, 0, true},
      {"X=\r\n", CVorcallRun::Result::kNotInteger, 0, true},
      {"no equals\r\nX=3\r\n", CVorcallRun::Result::kNone, 0, false},
      {"", CVorcallRun::Result::kNone, 0, false},
  };
  for (const Case& c : cases) {
    std::string path = folder.File("georetour.dta");
    WriteText(path, c.text);
    long value = 0;
    EXPECT_EQ(CVorcallRun::ReadResult(path, value), c.result) << c.text;
    if (c.result == CVorcallRun::Result::kValue) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(Exists(path), !c.consumed) << c.text;
    std::remove(path.c_str());
  }
  long value = 0;
  EXPECT_EQ(CVorcallRun::ReadResult(folder.File("absent.dta"), value), CVorcallRun::Result::kNone);
}

TEST_F(VorcallTest, WaitsOnTheClockWithoutSleeping) {
  CVorcallRun run(&info, engine.get());
  struct Case {
    bool running;
    int at;
    const char* text;
    bool found;
    long value;
    int waited;
  } cases[] = {
      {false, 0, "X=12\r\n", true, 12, 4000},     // there at the first look
      {false, 4500, "X=5\r\n", true, 5, 5000},    // the last look after a second
      {false, -1, "", false, 0, 5000},            // no file, no program: about five seconds
      {true, 9000, "X=77\r\n", true, 77, 9000},   // the program runs: looked for every second
      {true, 6000, "X=abc\r\n", false, 0, 6000},  // consumed, no result
  };
  for (const Case& c : cases) {
    waited = 0;
    running = c.running;
    resultAt = c.at;
    resultText = c.text;
    long value = -99;
    EXPECT_EQ(run.WaitForResult(value), c.found) << c.text << " at " << c.at;
    EXPECT_EQ(value, c.found ? c.value : -99) << "the entry keeps its value; " << c.text;
    EXPECT_EQ(waited, c.waited) << c.text << " at " << c.at;
    std::remove(folder.File("georetour.dta").c_str());
  }
}

TEST_F(VorcallTest, AnEmptyFolderSettingUsesTheCurrentFolder) {
  duvodi::CVorcallServices s = duvodi::VorcallServices();
  s.vorcallDir = [] { return std::string(); };
  duvodi::InstallVorcallServices(s);
  std::string here = folder.Path();
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(here.c_str()), 0);
  CVorcallRun run(&info, engine.get());
  EXPECT_TRUE(run.WriteParameters('i', Slot(3)));
  EXPECT_TRUE(Exists(folder.File("geoparam.dta")));
  ASSERT_EQ(::chdir(cwd), 0);
  std::free(cwd);
}
