// The bundled sample in the web test run, as a respondent meets it: its
// generated screens served by the bridge and the companion engine, a coffee
// drinker's interview walked by a Python HTTP client that reads each page
// with Python's own HTML parser and sends the page's own form back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "DrinkerPlan.h"
#include "TestRunFixture.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/testrun/engine/EngineBridge.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace testrun_test;

namespace {

class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

// `blocks`: the questions whose responses are shown as a response block
// (their response elements deleted, a block in their place).
std::unique_ptr<CQuestionnaire> SampleWithScreens(const std::vector<std::string>& blocks = {}) {
  auto q = nuvsample::MakeCoffeeSurvey();
  FixedHeights heights;
  const int group = q->AddScreenGroupFromSettings(CGenerationSettings());
  duvodi::CScreenGeneration generation(q.get(), heights);
  generation.GenerateGroup(*q->GetAdrScreenGroup(group));
  for (const std::string& shortcut : blocks) {
    const std::int32_t id = q->GetQuestion(q->FindQuestionByShortcut(shortcut)).GetCodeQuestion();
    for (int s = 0; s < q->GetNbreEcran(); ++s) {
      CEcran& screen = *q->GetAdrEcran(s);
      if (screen.GetUsedQuestionIDs() != std::vector<std::int32_t>{id}) continue;
      double top = 0;
      for (int i = 0; i < screen.GetNbreElement(); ++i) {
        CElement& e = *screen.GetAdrElement(i);
        if (e.GetCodeQuestion() != id || (e.GetType() != kElemSingle && e.GetType() != kElemMultiple)) continue;
        top = top == 0 ? e.m_rect.m_y : top;
        e.SetDeleted(true);
      }
      auto block = std::make_unique<CElement>(kElemResponseBlock);
      block->SetCodeQuestion(id);
      block->m_rect = CRectDouble(150, top, 15 * 600, 15 * 60);
      screen.AddElement(std::move(block));
    }
  }
  return q;
}

using drinkerplan::QuestionAt;

std::string Slurp(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  status = pclose(pipe);
  return out;
}

void WalkInVersion(std::int32_t version, const std::vector<std::string>& blocks = {});

// In each version, and without one: the pages the client is shown hold the
// questions of the interview's version only (the image statements in the
// full version and without a version, not in the short one, nor its
// full-only questions).
TEST(SampleWebRun, ADrinkerWalkedByAPythonClientReachesTheFinalPage) {
  if (!HaveNode()) GTEST_SKIP() << "node or the checkout is missing";
  for (const std::int32_t version : {0, nuvsample::kVersionFull, nuvsample::kVersionShort}) {
    SCOPED_TRACE(version);
    WalkInVersion(version);
    if (HasFatalFailure()) return;
  }
}

// A single and a multiple question shown as response blocks: the client
// answers them through the block's table and the interview holds the same
// answers as the engine's own walk.
TEST(SampleWebRun, ResponseBlocksTakeTheClientsAnswersAsTheEnginesWalkGivesThem) {
  if (!HaveNode()) GTEST_SKIP() << "node or the checkout is missing";
  WalkInVersion(0, {"REGION", "TYPES"});
}

void WalkInVersion(std::int32_t version, const std::vector<std::string>& blocks) {
  auto source = SampleWithScreens(blocks);
  if (!blocks.empty()) {
    // Each block is on its screen, its question's responses gone.
    int shown = 0;
    for (int s = 0; s < source->GetNbreEcran(); ++s)
      for (int i = 0; i < source->GetEcran(s).GetNbreElement(); ++i)
        shown += source->GetEcran(s).GetAdrElement(i)->GetType() == kElemResponseBlock;
    ASSERT_EQ(shown, static_cast<int>(blocks.size()));
  }
  ASSERT_GT(source->GetNbreEcran(), 0);
  // The oracle: the engine walks the same interview (the server's first,
  // seed 1) with a drinker's answers.
  CQuestionnaire oracleQ(*source);
  oracleQ.PreparerSaisie();
  CMasqueSaisie oracle(&oracleQ);
  // The plan the client answers from, and what the favourite's page must offer.
  const drinkerplan::SDrinkerPlan plan = drinkerplan::MakeDrinkerPlan(oracle, version);
  ASSERT_GE(plan.m_favourite, 0) << "no drinker among the respondents";
  ASSERT_FALSE(plan.m_drunk.empty());
  const int favourite = plan.m_favourite;
  const std::vector<std::int32_t>& drunk = plan.m_drunk;

  nuvtest::CTempFolder temp;
  const std::string planPath = temp.File("plan.json");
  std::ofstream(planPath, std::ios::binary) << plan.m_json;
  CHostStub host(std::move(source));
  host.m_version = version;
  duvodi::testrun::CLocalSurveyServer server(host);
  host.SetServer(&server);
  duvodi::testrun::SEngineSettings settings;
  settings.m_scriptPath = CompanionScript();
  settings.m_socketPort = nuvtest::FreePort();
  settings.m_webPort = nuvtest::FreePort();
  ASSERT_TRUE(server.Start(temp.Path(), temp.Path(), settings))
      << (host.Errors().empty() ? "" : host.Errors().front());
  server.SetShownInterview(1);  // the client's, kept once completed as the test-run window's
  int status = -1;
  const std::string out = Slurp("python3 " + nuvtest::TestDir() + "fixtures/web_walk.py " +
                                    std::to_string(server.GetWebPort()) + " " + planPath + " 2>&1",
                                status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("FINAL "), std::string::npos) << out;
  EXPECT_EQ(out.find("FAULT"), std::string::npos) << out;
  EXPECT_GT(std::count(out.begin(), out.end(), '\n'), 30) << out;
  EXPECT_TRUE(host.Errors().empty()) << host.Errors().front();
  // The questions the pages showed, by the positions each page lists.
  const std::set<std::string> shown = drinkerplan::ShownQuestions(out, oracle);
  const bool images = version != nuvsample::kVersionShort;
  for (const char* image : {"IMG1", "IMG2", "IMG3", "IMG4", "IMG5", "IMG6", "IMG7", "IMG8"})
    EXPECT_EQ(shown.count(image), images ? 1u : 0u) << image;
  if (version == nuvsample::kVersionShort)
    for (const char* fullOnly : {"CLASSEMENT", "DETARTRAGE", "DERNIERACHAT"}) EXPECT_EQ(shown.count(fullOnly), 0u) << fullOnly;
  EXPECT_GT(shown.size(), 20u);
  // The server's interview holds the oracle's answers, the favourite brand among them.
  ASSERT_EQ(host.m_counter, 1);
  EXPECT_TRUE(server.WithInterview(1, [&](CMasqueSaisie& m) {
    EXPECT_TRUE(m.IsCompleted());
    EXPECT_EQ(m.GetVersion(), version);
    ASSERT_EQ(m.GetNbreReponse(), oracle.GetNbreReponse());
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      if (oracle.GetReponse(s).IsIteration()) continue;
      EXPECT_EQ(m.GetReponse(s).EstTypeReponseLisible(), oracle.GetReponse(s).EstTypeReponseLisible()) << s;
      EXPECT_EQ(m.GetReponse(s).GetCodes(), oracle.GetReponse(s).GetCodes()) << s;
      EXPECT_EQ(m.GetReponse(s).GetReponse(), oracle.GetReponse(s).GetReponse()) << s;
    }
    ASSERT_EQ(m.GetReponse(favourite).GetCodes().size(), 1u);
    EXPECT_NE(std::find(drunk.begin(), drunk.end(), m.GetReponse(favourite).GetCodes()[0]), drunk.end());
  }));
}

}  // namespace
