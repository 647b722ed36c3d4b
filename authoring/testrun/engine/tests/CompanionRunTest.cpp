// The whole road on loopback: the bridge starts our companion engine under
// node, and the fixture questionnaire is run by HTTP to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "TestRunFixture.h"
#include "authoring/testrun/engine/EngineBridge.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/testing/TestSupport.h"

using namespace testrun_test;
using duvodi::testrun::CLocalSurveyServer;

namespace {

std::set<int> CompanionPagePositions(const std::string& page) {
  std::set<int> positions;
  std::regex re("name=\"nuvpos\" value=\"([0-9]+)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), re); it != std::sregex_iterator();
       ++it)
    positions.insert(std::stoi((*it)[1]));
  return positions;
}

int CompanionPagePosition(const std::string& page) {
  std::smatch match;
  std::regex re("name=\"Position\" value=\"([0-9]+)\"");
  return std::regex_search(page, match, re) ? std::stoi(match[1]) : -1;
}

TEST(CompanionRun, TheFixtureRunsByHttpThroughBridgeAndCompanionToItsEnd) {
  if (!HaveNode()) GTEST_SKIP() << "node or the checkout is missing";
  nuvtest::CTempFolder temp;
  CHostStub host(MakeScreenSurvey());
  CLocalSurveyServer server(host);
  host.SetServer(&server);
  duvodi::testrun::SEngineSettings settings;
  settings.m_scriptPath = CompanionScript();
  settings.m_socketPort = nuvtest::FreePort();
  settings.m_webPort = nuvtest::FreePort();
  ASSERT_TRUE(server.Start(temp.Path(), temp.Path(), settings))
      << "the engine did not report ready: "
      << (host.Errors().empty() ? "" : host.Errors().front());
  const int port = server.GetWebPort();
  ASSERT_GT(port, 0);
  const std::string base = "/design/cgi-bin/";

  SHttpAnswer a;
  ASSERT_TRUE(
      HttpRequest(port, "GET", base + "NuvraExt.dll?Action=StartSurvey&Survey=fixture", "", a));
  ASSERT_EQ(a.m_status, 200);
  EXPECT_NE(a.m_body.find("../Scripts/detection.js"), std::string::npos);
  SHttpAnswer script;
  ASSERT_TRUE(HttpRequest(port, "GET", "/design/Scripts/detection.js", "", script));
  EXPECT_EQ(script.m_status, 200) << "the engine's own detection script";
  SHttpAnswer outside;
  ASSERT_TRUE(HttpRequest(port, "GET", "/design/Resources/%2e%2e/%2e%2e/etc/passwd", "", outside));
  EXPECT_EQ(outside.m_status, 404);

  const int number = host.m_counter;
  ASSERT_TRUE(
      HttpRequest(port, "POST", base + "NuvraExt.dll",
                  "Action=SetIdentity&Survey=fixture&Intvw=" + std::to_string(number) +
                      "&nuvraidentity=test&nuvraresolution=&nuvracapabilities=name%3A%22T%22",
                  a));
  ASSERT_EQ(a.m_status, 302);
  std::string location = a.m_location;
  int pages = 0, chapters = 0;
  bool sawJson = false, sawLive = false, sawGoTo = false;
  while (pages < 40) {
    ASSERT_EQ(location.rfind("NuvraExt.dll?", 0), 0u) << location;
    ASSERT_TRUE(HttpRequest(port, "GET", base + location, "", a));
    ASSERT_EQ(a.m_status, 200) << a.m_body;
    if (a.m_body.find("nuvCompleted") != std::string::npos) break;
    std::string form = a.m_body;
    if (a.m_contentType == "application/json") {
      CDataObject o;
      ASSERT_TRUE(CDataObject::FromJson(a.m_body, o));
      ASSERT_TRUE(o.GetBool("success"));
      form = o.GetMember("data")->GetString("form");
      sawJson = true;
    }
    ++pages;
    std::set<int> positions = CompanionPagePositions(form);
    int position = CompanionPagePosition(form);
    ASSERT_FALSE(positions.empty()) << form;
    std::string body =
        "Survey=fixture&Intvw=" + std::to_string(number) + "&Position=" + std::to_string(position);
    std::vector<CMasqueSaisie::SScreenAnswer> answers;
    server.WithInterview(number, [&](CMasqueSaisie& m) {
      const CQuestionnaire& q = *m.GetQuestionnaire();
      for (int p : positions) {
        const CQuestion& question = q.GetQuestion(m.GetReponse(p).GetQuestionIndex());
        body += "&nuvpos=" + std::to_string(p) + "&P" + std::to_string(p) + "=";
        if (question.EstFermee())
          body += std::to_string(question.GetModalite(0).GetCode());
        else if (question.EstDate())
          body += "2024-01-02";
        else if (question.EstNumerique())
          body += "5";
        else
          body += "caf%C3%A9";
      }
    });
    SHttpAnswer side;
    if (!sawLive) {
      ASSERT_TRUE(
          HttpRequest(port, "POST", base + "NuvraExt.dll", "Action=EvaluateRouting&" + body, side));
      EXPECT_EQ(side.m_status, 200);
      sawLive = true;
    }
    ASSERT_TRUE(
        HttpRequest(port, "POST", base + "NuvraExt.dll", "Action=getChapters&" + body, side));
    EXPECT_EQ(side.m_body.rfind("NuvraScript.updateChapters(", 0), 0u);
    ++chapters;
    if (pages == 2 && !sawGoTo) {
      // Back to the first question, then on again.
      ASSERT_TRUE(
          HttpRequest(port, "POST", base + "NuvraExt.dll", "Action=GoTo&shortcut=S&" + body, a));
      ASSERT_EQ(a.m_status, 302);
      location = a.m_location;
      sawGoTo = true;
      continue;
    }
    ASSERT_TRUE(HttpRequest(
        port, "POST", base + "NuvraExt.dll",
        "Action=NextPage&Next=Suivant&" + body + (pages == 1 ? "&JsonFormat=bySection" : ""), a));
    if (a.m_status == 200 && a.m_body.find("nuvCompleted") != std::string::npos) break;
    ASSERT_EQ(a.m_status, 302) << a.m_body;
    location = a.m_location;
  }
  EXPECT_NE(a.m_body.find("nuvCompleted"), std::string::npos) << "the interview reached its end";
  EXPECT_EQ(pages, 15) << "13 screens, the JSON page's screen and the one the go-to returned to";
  EXPECT_TRUE(sawJson);
  EXPECT_TRUE(sawGoTo);
  EXPECT_GT(chapters, 0);
  EXPECT_TRUE(host.Errors().empty()) << host.Errors().front();
  server.WithInterview(number, [&](CMasqueSaisie& m) { EXPECT_TRUE(m.IsCompleted()); });
}

TEST(CompanionRun, AServerWhoseEngineCannotStartGivesUpAtOnceWithTheReason) {
  CHostStub host(MakeScreenSurvey());
  CLocalSurveyServer server(host);
  host.SetServer(&server);
  duvodi::testrun::SEngineSettings settings;
  settings.m_nodePath = "/nonexistent/node";
  settings.m_scriptPath = CompanionScript();
  settings.m_socketPort = nuvtest::FreePort();
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(server.Start("/tmp/", "/tmp/", settings));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(server.GetBridge(), nullptr);
  ASSERT_FALSE(host.Errors().empty());
  EXPECT_NE(host.Errors().front().find("No such file"), std::string::npos) << host.Errors().front();
}

}  // namespace
