// bench_testrun_server --size=N: N "StartSurvey" in a row with nothing more
// (a flood: the live interviews stay capped, the rest get a status page),
// then N interviews started, walked to their end and freed; prints the
// resident memory after each phase and the live interviews left.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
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

using duvodi::testrun::CLocalSurveyServer;

namespace {

// Checks how the survey server's memory behaves under many interviews, in two phases. The first
// sends only start requests and counts those refused; the second walks interviews one by one to
// their end and counts those the server no longer holds. Everything runs in one process: ask
// passes a request to the server, drains the queue kept by BenchHost and leaves the reply in last.
// Resident memory is sampled between the phases, and the order of the samples matters, since a
// later step changes what an earlier one measured.
constexpr int kQuestions = 40;
constexpr int kPerScreen = 4;

std::unique_ptr<CQuestionnaire> MakeQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  q->SetName("bench");
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  for (int i = 0; i < kQuestions; ++i) {
    // Closed questions only, so the walk can answer a page from its radio buttons alone.
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed,
                                                "Q" + std::to_string(i + 1));
    question->SetCodeQuestion(i + 1);
    question->SetLevel(1);
    question->SetLongCaption(1036, "Question " + std::to_string(i + 1));
    for (int k = 0; k < 5; ++k) {
      auto m = std::make_unique<CModalite>(q->NewResponseId(), "r" + std::to_string(k + 1));
      m->SetEntryCode(std::to_string(k + 1));
      question->AddModalite(std::move(m));
    }
    q->AddQuestion(std::move(question));
  }
  auto group = std::make_unique<CScreenGroup>();
  group->SetName("Desktop");
  q->AddScreenGroup(std::move(group));
  int code = 1;
  // Ten screens of four questions; the walk's limit of 100 pages leaves ample room for them.
  for (int s = 0; s < kQuestions / kPerScreen; ++s) {
    auto screen = std::make_unique<CEcran>(q.get());
    screen->SetGroup(0);
    for (int k = 0; k < kPerScreen; ++k) {
      const int id = s * kPerScreen + k + 1;
      auto label = std::make_unique<CElement>(kElemLabel);
      label->SetCodeQuestion(id);
      label->SetCodeElement(code++);
      screen->AddElement(std::move(label));
      auto field = std::make_unique<CElement>(kElemResponseList);
      field->SetCodeQuestion(id);
      field->SetCodeElement(code++);
      screen->AddElement(std::move(field));
    }
    const int index = q->AddEcran(std::move(screen));
    q->GetAdrScreenGroup(0)->AddScreen(index);
  }
  q->PreparerSaisie();
  return q;
}

class BenchHost : public duvodi::testrun::ITestServerHost {
 public:
  explicit BenchHost(std::unique_ptr<CQuestionnaire> q) : m_q(std::move(q)) {}
  std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() override {
    // A copy for the server, so the questionnaire built at the start stays as it was for the
    // interviews that follow.
    return std::make_unique<CQuestionnaire>(*m_q);
  }
  int GetNextTestInterviewNumber() override { return ++m_counter; }
  void PostUiRequest(int id, int number) override { m_posted.push_back({id, number}); }
  void ReportError(const std::string&) override {}
  std::unique_ptr<CQuestionnaire> m_q;
  std::deque<std::pair<int, int>> m_posted;
  int m_counter = 0;
};

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  // The second field is the resident size, in memory pages; the first is read only to get past it.
  // With 4,096-byte pages, 25,600 gives 100 MB. If the file cannot be read, both stay 0 and so
  // does the result.
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const long count = nuvbench::TakeSize(argc, argv, 2000);
  BenchHost host(MakeQuestionnaire());
  CLocalSurveyServer server(host);
  PageResult last;
  server.StartDetached([&](int, const PageResult& r) { last = r; });
  int id = 0;
  auto ask = [&](const std::string& method, const std::string& url, const std::string& params) {
    server.OnBridgeRequest(++id, method, url, params);
    // Loops until the queue is empty, so requests queued while another is being handled are
    // answered before ask returns.
    while (!host.m_posted.empty()) {
      auto [request, number] = host.m_posted.front();
      host.m_posted.pop_front();
      server.HandleUiRequest(request, number);
    }
  };
  // Taken once the questionnaire and the server exist, so the growth shown for the flood leaves
  // out their construction.
  const double before = ResidentMegabytes();
  const auto start = std::chrono::steady_clock::now();
  long refused = 0;
  for (long i = 0; i < count; ++i) {
    ask("GET", "/x?Action=StartSurvey", "");
    // 503 is the status of a start turned away; the flood goes on regardless, to send all count
    // requests.
    if (last.m_status == 503) ++refused;
  }
  const double flooded = ResidentMegabytes();
  // Has to be read before the idle limit changes, as the cleanup that follows would lower it.
  const std::size_t liveAfterFlood = server.LiveInterviewCount();
  // The flood's interviews idle past the limit: the next start frees them.
  server.SetIdleLimit(std::chrono::seconds(-1));
  // Any idle time exceeds a limit of -1 second. The interview this request may open is not walked
  // afterwards, so it can still figure in the final live count.
  ask("GET", "/x?Action=StartSurvey", "");
  // Back to 30 minutes before the walk, so that ordinary gaps between requests no longer count as
  // idling too long.
  server.SetIdleLimit(std::chrono::seconds(1800));

  const std::regex positionRe("name=\"Position\" value=\"([0-9]+)\"");
  const std::regex choiceRe("type=\"radio\" name=\"P([0-9]+)\" value=\"(-?[0-9]+)\"");
  long ended = 0, pages = 0;
  for (long i = 0; i < count; ++i) {
    ask("GET", "/x?Action=StartSurvey", "");
    // The walk needs an interview for each start, so unlike in the flood, a refusal here ends the
    // program.
    if (last.m_status != 200) {
      std::fprintf(stderr, "start refused (status %d)\n", last.m_status);
      return 1;
    }
    // The number the host gave out last, which is that of the interview just started.
    const std::string number = std::to_string(host.m_counter);
    ask("POST", "/x", "Action=SetIdentity&Intvw=" + number + "&nuvraidentity=bench");
    ask("GET", "/x?Action=DoInterview&Intvw=" + number, "");
    // The guard bounds the walk at 100 pages, so an interview that keeps showing the same page
    // cannot hang the run.
    for (int guard = 0; guard < 100 && last.m_message.find("nuvCompleted") == std::string::npos;
         ++guard) {
      std::smatch m;
      if (!std::regex_search(last.m_message, m, positionRe)) break;
      std::string body = "Action=NextPage&Next=Suivant&Intvw=" + number + "&Position=" + m[1].str();
      // Sorted by slot as text, so "10" is posted before "2"; each slot's number travels with its
      // answer in the body.
      std::map<std::string, std::string> firstChoice;
      for (auto it = std::sregex_iterator(last.m_message.begin(), last.m_message.end(), choiceRe);
           it != std::sregex_iterator(); ++it)
        firstChoice.emplace((*it)[1], (*it)[2]);
      for (const auto& [slot, choice] : firstChoice)
        body += "&nuvpos=" + slot + "&P" + slot + "=" + choice;
      ask("POST", "/x", body);
      ++pages;
      if (last.m_redirect) ask("GET", "/x?Action=DoInterview&Intvw=" + number, "");
    }
    // Counted by asking the server, not by the page shown: an interview that reached its end but
    // is still held does not count as ended.
    if (!server.HasInterview(host.m_counter)) ++ended;
  }
  // The clock started before the flood, so this covers both phases and the cleanup between them.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Read before malloc_trim, to set it against the trimmed figure that the second call, among the
  // printf arguments, takes afterwards.
  const double walked = ResidentMegabytes();
  // What the allocator keeps for reuse goes back to the system: the freed
  // interviews are really gone.
  malloc_trim(0);
  std::printf(
      "flood: %ld starts, %ld refused (503), %zu live, resident %.1f MB -> %.1f MB\n"
      "walked: %ld interviews (%ld pages), %ld ended and freed, %zu live, resident %.1f MB (%.1f "
      "MB trimmed); "
      "%.2f s\n",
      count, refused, liveAfterFlood, before, flooded, count, pages, ended,
      server.LiveInterviewCount(), walked, ResidentMegabytes(), seconds);
  return 0;
}
