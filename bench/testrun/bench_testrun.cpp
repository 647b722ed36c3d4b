// bench_testrun --size=N: N pages submitted (NextPage, then the DoInterview
// page it leads to) through the local survey web server over a 200-question
// questionnaire of 50 screens; prints pages per second.
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "BenchSize.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"

using duvodi::testrun::CLocalSurveyServer;

namespace {

// Plays complete interviews against the survey server within one process, without a network, and
// reports submitted pages per second. MakeQuestionnaire builds the questionnaire, BenchHost hands
// copies of it to the server and queues its requests for the user-interface thread, and main acts
// as the browser. main reads the fields out of the page just received, posts answers and follows
// redirects. The variable last links these steps: the server's reply callback fills it, and the
// next request is built from it.
constexpr int kQuestions = 200;
// Has to divide kQuestions exactly: the screen count is an integer division, so a remainder would
// leave the last questions on no screen.
constexpr int kPerScreen = 4;

std::unique_ptr<CQuestionnaire> MakeQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  q->SetName("bench");
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  for (int i = 0; i < kQuestions; ++i) {
    // Even i means odd question codes are closed; the choice of field element further down relies
    // on this parity.
    bool closed = i % 2 == 0;
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion,
                                                closed ? nuv::kTypeClosed : nuv::kTypeNumeric,
                                                "Q" + std::to_string(i + 1));
    question->SetCodeQuestion(i + 1);
    question->SetLevel(1);
    question->SetLongCaption(1036, "Question " + std::to_string(i + 1));
    if (closed) {
      for (int k = 0; k < 5; ++k) {
        auto m = std::make_unique<CModalite>(q->NewResponseId(), "r" + std::to_string(k + 1));
        m->SetEntryCode(std::to_string(k + 1));
        question->AddModalite(std::move(m));
      }
    } else {
      // The range has to include 42, the answer main posts for numeric questions.
      question->m_minimum = 0;
      question->m_maximum = 100;
    }
    q->AddQuestion(std::move(question));
  }
  auto group = std::make_unique<CScreenGroup>();
  group->SetName("Desktop");
  q->AddScreenGroup(std::move(group));
  // Runs on across screens, so no two elements share a code: the first screen takes 1 to 8, the
  // second 9 to 16.
  int code = 1;
  for (int s = 0; s < kQuestions / kPerScreen; ++s) {
    auto screen = std::make_unique<CEcran>(q.get());
    screen->SetGroup(0);
    for (int k = 0; k < kPerScreen; ++k) {
      // Question codes start at 1: s = 2, k = 1 gives 10, the second question of the third screen.
      int id = s * kPerScreen + k + 1;
      auto label = std::make_unique<CElement>(kElemLabel);
      label->SetCodeQuestion(id);
      label->SetCodeElement(code++);
      screen->AddElement(std::move(label));
      auto field = std::make_unique<CElement>(id % 2 == 1 ? kElemResponseList : kElemNumeric);
      field->SetCodeQuestion(id);
      field->SetCodeElement(code++);
      screen->AddElement(std::move(field));
    }
    int index = q->AddEcran(std::move(screen));
    q->GetAdrScreenGroup(0)->AddScreen(index);
  }
  // Called once all questions, screens and the group are in place.
  q->PreparerSaisie();
  return q;
}

class BenchHost : public duvodi::testrun::ITestServerHost {
 public:
  explicit BenchHost(std::unique_ptr<CQuestionnaire> q) : m_q(std::move(q)) {}
  std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() override {
    return std::make_unique<CQuestionnaire>(*m_q);
  }
  // Increments before returning, so the first interview is 1 and m_counter holds the latest number
  // handed out, which main reads back.
  int GetNextTestInterviewNumber() override { return ++m_counter; }
  // Only queues the request; ask handles it once OnBridgeRequest has returned.
  void PostUiRequest(int id, int number) override { m_posted.push_back({id, number}); }
  void ReportError(const std::string&) override {}
  bool GetEnforceMandatory() override { return true; }
  std::unique_ptr<CQuestionnaire> m_q;
  std::deque<std::pair<int, int>> m_posted;
  int m_counter = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const long pages = nuvbench::TakeSize(argc, argv, 1000);
  BenchHost host(MakeQuestionnaire());
  CLocalSurveyServer server(host);
  PageResult last;
  // The request id is ignored: requests are sent one at a time, so the latest reply is the one
  // wanted.
  server.StartDetached([&](int, const PageResult& r) { last = r; });
  int id = 0;
  auto ask = [&](const std::string& method, const std::string& url, const std::string& params) {
    server.OnBridgeRequest(++id, method, url, params);
    // "DoInterview" is answered on the user-interface thread: here, at once.
    while (!host.m_posted.empty()) {
      // Copies the pair, so both values outlive the pop. Popping before the call lets the handler
      // queue further requests, which the loop then picks up.
      auto [request, number] = host.m_posted.front();
      host.m_posted.pop_front();
      server.HandleUiRequest(request, number);
    }
  };
  const std::regex positionRe("name=\"Position\" value=\"([0-9]+)\"");
  const std::regex slotRe("name=\"nuvpos\" value=\"([0-9]+)\"");
  // Relies on the attribute order type, name, value in the page's markup.
  const std::regex choiceRe("type=\"(?:radio|checkbox)\" name=\"P([0-9]+)\" value=\"(-?[0-9]+)\"");
  long submitted = 0, interviews = 0;
  auto start = std::chrono::steady_clock::now();
  while (submitted < pages) {
    ask("GET", "/x?Action=StartSurvey", "");
    const std::string number = std::to_string(host.m_counter);
    ++interviews;
    ask("POST", "/x", "Action=SetIdentity&Intvw=" + number + "&nuvraidentity=bench");
    ask("GET", "/x?Action=DoInterview&Intvw=" + number, "");
    // Also stops when the page quota is reached, so the last interview may remain unfinished
    // though it is counted.
    while (submitted < pages && last.m_message.find("nuvCompleted") == std::string::npos) {
      std::smatch m;
      // Without a position no further page can be posted, so the run ends with an error instead of
      // looping forever.
      if (!std::regex_search(last.m_message, m, positionRe)) {
        std::fprintf(stderr, "no page (status %d)\n", last.m_status);
        return 1;
      }
      std::string body = "Action=NextPage&Next=Suivant&Intvw=" + number + "&Position=" + m[1].str();
      // The first response of each closed question, 42 for the numbers.
      std::map<std::string, std::string> firstChoice;
      // emplace ignores a key already present, so the first choice in the page wins for each slot.
      for (auto it = std::sregex_iterator(last.m_message.begin(), last.m_message.end(), choiceRe);
           it != std::sregex_iterator(); ++it)
        firstChoice.emplace((*it)[1], (*it)[2]);
      for (auto it = std::sregex_iterator(last.m_message.begin(), last.m_message.end(), slotRe);
           it != std::sregex_iterator(); ++it) {
        const std::string slot = (*it)[1];
        auto choice = firstChoice.find(slot);
        // Slots without a listed choice get 42. If slot 1 offers 7 first and slot 2 is numeric,
        // this adds "&nuvpos=1&P1=7&nuvpos=2&P2=42".
        body += "&nuvpos=" + slot + "&P" + slot + "=" +
                (choice != firstChoice.end() ? choice->second : "42");
      }
      ask("POST", "/x", body);
      ++submitted;
      // Follows the redirect so that last holds a real page again; this GET adds to the time but
      // not to the page count.
      if (last.m_redirect) ask("GET", "/x?Action=DoInterview&Intvw=" + number, "");
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("pages %ld, interviews %ld, %.3f s, %.0f pages/s\n", submitted, interviews, seconds,
              static_cast<double>(submitted) / seconds);
  return 0;
}
