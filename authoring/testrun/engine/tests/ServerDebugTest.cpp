// A routing to debug, run on the server thread: the debugger's window is
// called on the user-interface thread (here the test's main thread) on a
// copy, while the server thread waits; that thread's own calls never wait
// for the server meanwhile; a cancelled wait lets the server thread go.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "TestRunFixture.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "authoring/testrun/engine/ServerDebugRelay.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/interview/MasqueSaisie.h"

using namespace testrun_test;
using duvodi::testrun::CLocalSurveyServer;
using duvodi::testrun::CServerDebugRelay;

namespace {

// The questionnaire with a routing after S whose condition is to be debugged.
std::unique_ptr<CQuestionnaire> SurveyWithDebuggedRouting() {
  auto q = MakeScreenSurvey();
  const CQuestion* s = nullptr;
  q->FindQuestionById(SurveyIds::kSingle, s);
  auto routing = std::make_unique<CFiltre>();
  routing->SetCodeQuestionDepart(s->GetCodeQuestion());
  routing->m_typeFiltre = CFiltre::kAllerA;
  routing->m_codeQuestionArrivee = -1;
  routing->m_conditionKind = 11;
  routing->SetCondition("1 > 2");
  routing->m_debugCondition = true;
  q->AddFiltre(std::move(routing));
  return q;
}

// The application: calls for the user-interface thread queue up for the
// test's main thread; the debugger is a window that records its calls.
class CDebugHost : public duvodi::testrun::ITestServerHost, public IMasqueDebugWindow {
 public:
  explicit CDebugHost(std::unique_ptr<CQuestionnaire> q) : m_source(std::move(q)) {}
  std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() override {
    auto copy = std::make_unique<CQuestionnaire>(*m_source);
    copy->PreparerSaisie();
    return copy;
  }
  int GetNextTestInterviewNumber() override { return ++m_counter; }
  void PostUiRequest(int requestId, int number) override {
    {
      std::lock_guard lock(m_mutex);
      m_requests.emplace_back(requestId, number);
    }
    Queue([this, requestId, number] {
      if (m_server) m_server->HandleUiRequest(requestId, number);
    });
  }
  bool PostUiCall(std::function<void()> call) override {
    Queue(std::move(call));
    return true;
  }
  void ReportError(const std::string&) override {}
  bool GetEnforceMandatory() override { return false; }
  IMasqueDebugWindow* GetDebugWindow() override { return this; }
  void KeepRoutingDebugFlags(int routing, const CFiltre& flags) override {
    m_kept[routing] = flags.m_debugCondition;
  }
  long PostDebugMessage(int, long, const std::string&) override { return 0; }
  long PostScriptError(const SScriptError&) override { return 0; }
  long PostRoutingScriptDebug(CMasqueSaisie& interview, int routing,
                              const std::string& script) override {
    m_debugged.push_back({std::this_thread::get_id(), script});
    if (m_whileOpen) m_whileOpen();
    // As "Continuer à debugger ce filtre" unticked.
    interview.GetQuestionnaire()->GetAdrFiltre(routing)->m_debugCondition = false;
    return 0;
  }

  // What the debugger sees; its copy is gone once it closes.
  struct SInLineSeen {
    std::thread::id thread;
    SInLineScriptDebug record;
    const CQuestionnaire* questionnaire = nullptr;
    int current = -1;
  };
  long PostInLineScriptDebug(const SInLineScriptDebug& record) override {
    m_inLine.push_back({std::this_thread::get_id(), record,
                        record.interview ? record.interview->GetQuestionnaire() : nullptr,
                        record.interview ? record.interview->m_currentPosition : -1});
    return 0;
  }

  void Queue(std::function<void()> call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
    m_cv.notify_all();
  }
  // Runs the queued calls until `done`, at most `ms`.
  bool ServeUntil(const std::function<bool()>& done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      std::function<void()> call;
      {
        std::unique_lock lock(m_mutex);
        if (!m_cv.wait_until(lock, end, [&] { return !m_calls.empty() || done(); })) return false;
        if (m_calls.empty()) continue;
        call = std::move(m_calls.front());
        m_calls.pop_front();
      }
      call();
    }
    return true;
  }
  std::size_t Queued() {
    std::lock_guard lock(m_mutex);
    return m_calls.size();
  }

  CLocalSurveyServer* m_server = nullptr;
  std::unique_ptr<CQuestionnaire> m_source;
  std::atomic<int> m_counter{0};
  std::vector<std::pair<std::thread::id, std::string>> m_debugged;
  std::map<int, bool> m_kept;
  std::vector<std::pair<int, int>> m_requests;
  std::vector<SInLineSeen> m_inLine;
  std::function<void()> m_whileOpen;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_calls;
};

struct SDebugRun {
  CDebugHost host{SurveyWithDebuggedRouting()};
  CLocalSurveyServer server{host};
  std::mutex m;
  std::map<int, PageResult> answers;
  int nextId = 1;
  SDebugRun() {
    host.m_server = &server;
    server.StartDetached([this](int id, const PageResult& r) {
      {
        std::lock_guard l(m);
        answers[id] = r;
      }
      host.Queue([] {});  // wakes the serving loop
    });
  }
  bool Answered(int id) {
    std::lock_guard l(m);
    return answers.count(id) != 0;
  }
  // On this thread, serving the calls posted here until the answer comes.
  PageResult Ask(const std::string& method, const std::string& url, const std::string& params) {
    const int id = nextId++;
    server.OnBridgeRequest(id, method, url, params);
    EXPECT_TRUE(host.ServeUntil([&] { return Answered(id); })) << params;
    std::lock_guard l(m);
    return answers[id];
  }
};

}  // namespace

TEST(ServerDebug, TheDebuggerOpensOnTheUserInterfaceThreadWhileTheServerThreadWaits) {
  SDebugRun run;
  const std::string dll = "/design/cgi-bin/NuvraExt.dll";
  ASSERT_EQ(run.Ask("GET", dll + "?Action=StartSurvey&Survey=fixture", "").m_status, 200);
  const long number = run.host.m_counter;
  const std::string intvw = "&Intvw=" + std::to_string(number);
  ASSERT_TRUE(run.Ask("POST", dll, "Action=SetIdentity&Survey=fixture" + intvw).m_redirect);
  const PageResult first = run.Ask("GET", dll + "?Action=DoInterview&Survey=fixture" + intvw, "");
  ASSERT_EQ(first.m_status, 200);
  ASSERT_EQ(first.m_message.find("name=\"Position\" value=\"1\"") != std::string::npos, true);

  ASSERT_EQ(run.server.ListInterviews().size(), 1u) << "the run window's list";
  // While the debugger is open the server thread holds the interview: this
  // thread's calls answer at once, and a page request waits for its turn.
  bool busyAnswered = false, listed = false, servedDuring = true;
  int deferredId = 0;
  run.host.m_whileOpen = [&] {
    const auto asked = std::chrono::steady_clock::now();
    busyAnswered = !run.server.WithInterview(number, [](CMasqueSaisie&) {});
    listed = run.server.ListInterviews().size() == 1 && run.server.HasInterview(number);
    busyAnswered =
        busyAnswered && std::chrono::steady_clock::now() - asked < std::chrono::seconds(1);
    deferredId = run.nextId++;
    run.server.HandleUiRequest(deferredId, static_cast<int>(number));
    servedDuring = run.Answered(deferredId);
  };
  const int id = run.nextId++;
  std::thread serverThread([&] {
    run.server.OnBridgeRequest(id, "POST", dll,
                               "Action=NextPage&Survey=fixture" + intvw +
                                   "&Position=1&nuvpos=1&P1=1&nuvpos=2&P2=4&nuvpos=3&P3=5&Next=Suivant");
  });
  EXPECT_TRUE(run.host.ServeUntil([&] { return run.Answered(id) && run.Answered(deferredId); }));
  serverThread.join();

  ASSERT_EQ(run.host.m_debugged.size(), 1u);
  EXPECT_EQ(run.host.m_debugged[0].first, std::this_thread::get_id());
  EXPECT_EQ(run.host.m_debugged[0].second, "1 > 2");
  EXPECT_TRUE(busyAnswered);
  EXPECT_TRUE(listed) << "the last list read stands in";
  // The server's routing and the edited questionnaire follow the debugger.
  EXPECT_EQ(run.host.m_kept, (std::map<int, bool>{{0, false}}));
  bool stillDebugged = true;
  ASSERT_TRUE(run.server.WithInterview(number, [&](CMasqueSaisie& m) {
    stillDebugged = m.GetQuestionnaire()->GetFiltre(0).m_debugCondition;
    EXPECT_GT(m.m_currentPosition, 1);
  }));
  EXPECT_FALSE(stillDebugged);
  EXPECT_TRUE(run.answers[id].m_redirect);
  EXPECT_FALSE(servedDuring);
  // No such request is pending: served after the debugger, it answers 404.
  EXPECT_EQ(run.answers[deferredId].m_status, 404)
      << "the page request parked meanwhile was served";
}

// The relay alone: a cancelled wait ends at once, the debugger it asked for
// no longer opens, and the page requests parked meanwhile are posted again.
TEST(ServerDebug, ACancelledWaitLetsTheServerThreadGoAndTheDebuggerStaysShut) {
  CDebugHost host(SurveyWithDebuggedRouting());
  std::unique_ptr<CQuestionnaire> q = host.MakeTestQuestionnaire();
  CMasqueSaisie interview(q.get());
  ASSERT_TRUE(interview.Creer(1, 0, true));
  for (bool forever : {false, true}) {
    SCOPED_TRACE(forever ? "server gone" : "engine restarted");
    auto relay = std::make_unique<CServerDebugRelay>(host);
    std::atomic<bool> returned{false};
    std::thread serverThread([&] {
      relay->PostRoutingScriptDebug(interview, 0, "1 > 2");
      returned = true;
    });
    ASSERT_TRUE(WaitFor([&] { return host.Queued() == 1; }));
    EXPECT_TRUE(relay->UiMustNotWait());
    relay->Park(7, 1);
    relay->Cancel(forever);
    serverThread.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(relay->UiMustNotWait());
    // The call posted before the cancel runs now and opens nothing; the
    // parked request comes back unless the server is gone.
    host.ServeUntil([&] { return host.Queued() == 0; }, 2000);
    EXPECT_TRUE(host.m_debugged.empty());
    using Requests = std::vector<std::pair<int, int>>;
    EXPECT_EQ(host.m_requests, (forever ? Requests{} : Requests{{7, 1}}));
    host.m_requests.clear();
    EXPECT_TRUE(q->GetFiltre(0).m_debugCondition) << "the live routing is left alone";
  }
}

// A page script to debug, asked for on the server thread: the debugger gets
// its own copy of the interview on the user-interface thread.
TEST(ServerDebug, APageScriptToDebugReachesTheUserInterfaceThreadOnACopy) {
  CDebugHost host(SurveyWithDebuggedRouting());
  std::unique_ptr<CQuestionnaire> q = host.MakeTestQuestionnaire();
  CMasqueSaisie interview(q.get());
  ASSERT_TRUE(interview.Creer(1, 0, true));
  interview.m_currentPosition = 2;
  CServerDebugRelay relay(host);
  std::atomic<bool> returned{false};
  std::thread serverThread([&] {
    relay.PostInLineScriptDebug({"Write(1)", &interview, 2, 5});
    returned = true;
    host.Queue([] {});
  });
  EXPECT_TRUE(host.ServeUntil([&] { return returned.load(); }));
  serverThread.join();
  ASSERT_EQ(host.m_inLine.size(), 1u);
  const auto& seen = host.m_inLine[0];
  EXPECT_EQ(seen.thread, std::this_thread::get_id());
  EXPECT_EQ(seen.record.script, "Write(1)");
  EXPECT_EQ(seen.record.position, 2);
  EXPECT_EQ(seen.record.pageState, 5);
  ASSERT_NE(seen.record.interview, nullptr);
  EXPECT_NE(seen.record.interview, &interview) << "the debugger works on a copy";
  EXPECT_NE(seen.questionnaire, q.get());
  EXPECT_EQ(seen.current, 2);
}
