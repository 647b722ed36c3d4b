// What the test-run engine tests share: the fixture questionnaire with
// screens, a host that stands in for the application (its "user-interface
// thread" is a worker of its own), a small HTTP client and the fake engine.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SurveyFixture.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"

namespace testrun_test {

using nuvtest::SurveyIds;

// The interview tests' survey with one screen group: {S, M, N}, {O, D},
// {LQ}, {KN}, {LLQ}, {A}.
inline std::unique_ptr<CQuestionnaire> MakeScreenSurvey() {
  auto q = nuvtest::MakeSurvey();
  auto g = std::make_unique<CScreenGroup>();
  g->SetName("Desktop");
  q->AddScreenGroup(std::move(g));
  auto question = [&](int id) -> const CQuestion& {
    const CQuestion* found = nullptr;
    q->FindQuestionById(id, found);
    return *found;
  };
  int code = 1;
  auto add = [&](CEcran& screen, std::int16_t kind, int id, std::int32_t response = 0) {
    auto e = std::make_unique<CElement>(kind);
    e->SetCodeQuestion(id);
    e->SetCodeModalite(response);
    e->SetCodeElement(code++);
    screen.AddElement(std::move(e));
  };
  for (std::vector<int> ids :
       std::vector<std::vector<int>>{{SurveyIds::kSingle, SurveyIds::kMulti, SurveyIds::kNumber},
                                     {SurveyIds::kOpen, SurveyIds::kDate},
                                     {SurveyIds::kInLoop},
                                     {SurveyIds::kInCounter},
                                     {SurveyIds::kInLinked},
                                     {SurveyIds::kAfter}}) {
    auto screen = std::make_unique<CEcran>(q.get());
    screen->SetGroup(0);
    for (int id : ids) {
      const CQuestion& qq = question(id);
      add(*screen, kElemLabel, id);
      if (id == SurveyIds::kSingle) {
        for (int k = 0; k < qq.GetNbreModalite(); ++k)
          add(*screen, kElemSingle, id, qq.GetModalite(k).GetCode());
      } else if (qq.EstFermee()) {
        add(*screen, kElemResponseList, id);
      } else {
        add(*screen, qq.EstNumerique() ? kElemNumeric : kElemOpen, id);
      }
    }
    int index = q->AddEcran(std::move(screen));
    q->GetAdrScreenGroup(0)->AddScreen(index);
  }
  return q;
}

// The application as the server sees it.
class CHostStub : public duvodi::testrun::ITestServerHost {
 public:
  explicit CHostStub(std::unique_ptr<CQuestionnaire> q) : m_source(std::move(q)) {
    m_ui = std::thread([this] { UiLoop(); });
  }
  ~CHostStub() override {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_cv.notify_all();
    m_ui.join();
  }
  void SetServer(duvodi::testrun::CLocalSurveyServer* server) { m_server = server; }
  std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() override {
    return std::make_unique<CQuestionnaire>(*m_source);
  }
  int GetNextTestInterviewNumber() override { return ++m_counter; }
  std::int32_t GetTestInterviewVersion() override { return m_version; }
  std::int32_t m_version = 0;
  void PostUiRequest(int requestId, int number) override {
    if (m_direct) {
      m_server->HandleUiRequest(requestId, number);
      return;
    }
    std::lock_guard lock(m_mutex);
    m_posts.push_back({requestId, number});
    m_cv.notify_all();
  }
  void ReportError(const std::string& message) override {
    std::lock_guard lock(m_mutex);
    m_errors.push_back(message);
  }
  std::vector<std::string> Errors() {
    std::lock_guard lock(m_mutex);
    return m_errors;
  }
  CQuestionnaire& Source() { return *m_source; }
  // Posts answered at once on the posting thread (no user-interface thread).
  bool m_direct = false;
  std::atomic<int> m_counter{0};

 private:
  void UiLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_cv.wait(lock, [&] { return m_stop || !m_posts.empty(); });
      if (m_stop) return;
      auto [id, number] = m_posts.front();
      m_posts.pop_front();
      lock.unlock();
      if (m_server) m_server->HandleUiRequest(id, number);
      lock.lock();
    }
  }
  std::unique_ptr<CQuestionnaire> m_source;
  duvodi::testrun::CLocalSurveyServer* m_server = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::pair<int, int>> m_posts;
  std::vector<std::string> m_errors;
  bool m_stop = false;
  std::thread m_ui;
};

struct SHttpAnswer {
  int m_status = 0;
  std::string m_location, m_contentType, m_body;
};
// One request over a real loopback socket; false when nothing came back.
bool HttpRequest(int port, const std::string& method, const std::string& path,
                 const std::string& body, SHttpAnswer& answer);

// The checkout's companion engine, and the fake engine of these tests.
std::string CompanionScript();
std::string FakeEngineScript();
bool HaveNode();

// Every <script> body of a page; whether node --check accepts a script.
std::vector<std::string> PageScripts(const std::string& page);
bool NodeAccepts(const std::string& script, const std::string& folder);

// Waits for `done` at most `ms` milliseconds, checking every few.
bool WaitFor(const std::function<bool()>& done, int ms = 10000);

}  // namespace testrun_test
