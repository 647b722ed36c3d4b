// The server's dispatch, page production and the walk of the fixture
// questionnaire through its requests, against the engine's own walk.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "TestRunFixture.h"
#include "authoring/testrun/engine/FixedPages.h"
#include "authoring/testrun/engine/LocalRun.h"
#include "authoring/testrun/engine/MasqueSaisieZelphi.h"
#include "authoring/testrun/engine/PageProduction.h"
#include "authoring/testrun/engine/WebRender.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Zip.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace testrun_test;
using duvodi::testrun::CLocalSurveyServer;

namespace {

// A server without a bridge: the answers come back through the sender.
struct DetachedServer {
  // Declared before the server, whose constructor takes a reference to it. Members are destroyed
  // in reverse order, so the host also outlives the server.
  CHostStub host;
  CLocalSurveyServer server{host};
  std::mutex m;
  std::condition_variable cv;
  std::map<int, PageResult> answers;
  int nextId = 1;
  explicit DetachedServer(std::unique_ptr<CQuestionnaire> q) : host(std::move(q)) {
    host.SetServer(&server);
    // The sender may be called from another thread than the test's, so the answer is stored under
    // the lock and the waiting Ask is woken.
    server.StartDetached([this](int id, const PageResult& r) {
      std::lock_guard l(m);
      answers[id] = r;
      cv.notify_all();
    });
  }
  // Sends one request under a new id and blocks until the answer with that id is stored, which
  // turns the asynchronous bridge into a plain call for the tests.
  PageResult Ask(const std::string& method, const std::string& url,
                 const std::string& params = "") {
    int id = nextId++;
    server.OnBridgeRequest(id, method, url, params);
    std::unique_lock l(m);
    // The predicate is tested before any waiting, so an answer that came during OnBridgeRequest is
    // not missed. After ten seconds without one, the test records a failure and goes on with an
    // empty result.
    bool got = cv.wait_for(l, std::chrono::seconds(10), [&] { return answers.count(id) != 0; });
    EXPECT_TRUE(got) << "no answer to " << method << " " << url << " " << params;
    return got ? answers[id] : PageResult();
  }
  // A GET carries its fields in the address and leaves the parameters empty. Post does the
  // reverse, with the fields in the body.
  PageResult Get(const std::string& query) {
    return Ask("GET", "/design/cgi-bin/NuvraExt.dll?" + query);
  }
  PageResult Post(const std::string& body) {
    return Ask("POST", "/design/cgi-bin/NuvraExt.dll", body);
  }
  // Follows a redirect as the browser does.
  PageResult Follow(const PageResult& r) {
    // Anything but a redirect is handed back untouched, so callers can wrap a request without
    // knowing which kind of answer it gives. A single redirect is followed, not a chain.
    if (!r.m_redirect) return r;
    EXPECT_EQ(r.m_redirectUrl.rfind("NuvraExt.dll?", 0), 0u) << r.m_redirectUrl;
    // The redirect address is relative, so its program name is cut off and Get puts the full path
    // back in front of the query.
    return Get(r.m_redirectUrl.substr(std::string("NuvraExt.dll?").size()));
  }
  // A new interview through the identity page; the first page's answer.
  PageResult Begin(int& number) {
    PageResult identity = Get("Action=StartSurvey&Survey=fixture");
    EXPECT_EQ(identity.m_status, 200);
    // The number is read from the host's counter just after StartSurvey raised it. This holds as
    // long as no other interview starts between the two lines.
    number = host.m_counter;
    // The browser fields are percent-encoded as a form would send them: %3A is a colon, %2C a
    // comma and %22 a double quote. The resolution therefore reads
    // screen-availWidth:800,screen-availHeight:600 once decoded.
    return Follow(Post(
        "Action=SetIdentity&Survey=fixture&Intvw=" + std::to_string(number) +
        "&nuvraidentity=WebKit&nuvraresolution=screen-availWidth%3A800%2Cscreen-availHeight%3A600"
        "&nuvracapabilities=name%3A%22Epiphany%22"));
  }
};

// Collects the answer slots a page declares in its hidden nuvpos fields. The set sorts them and
// drops repeats, so it compares directly with the positions the engine lists for a screen.
std::set<int> PagePositions(const std::string& page) {
  std::set<int> positions;
  std::regex re("name=\"nuvpos\" value=\"([0-9]+)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), re); it != std::sregex_iterator();
       ++it)
    positions.insert(std::stoi((*it)[1]));
  return positions;
}

// Reads the page's own position, which a form has to send back. The result is -1 for a page
// without that field, such as the final page, and one walk below uses this as its end.
int PagePosition(const std::string& page) {
  std::smatch match;
  std::regex re("name=\"Position\" value=\"([0-9]+)\"");
  return std::regex_search(page, match, re) ? std::stoi(match[1]) : -1;
}

// Open text is encoded before it enters a body, or an ampersand or equals sign in it would be read
// as the start of another field.
std::string Encode(const std::string& text) { return duvodi::testrun::PercentEncodeAll(text); }

// Answers for every slot of a page, as the interview tests answer them.
std::vector<CMasqueSaisie::SScreenAnswer> AnswersFor(const CQuestionnaire& q,
                                                     const CMasqueSaisie& m,
                                                     const std::set<int>& positions,
                                                     const std::string& open = "texte") {
  std::vector<CMasqueSaisie::SScreenAnswer> answers;
  for (int p : positions) {
    // A page position is a slot of the interview, not a question number, so the question is found
    // through the slot's response.
    const CQuestion& question = q.GetQuestion(m.GetReponse(p).GetQuestionIndex());
    CMasqueSaisie::SScreenAnswer a;
    a.position = p;
    // A closed question takes its first code, a date and a number take fixed valid values, and
    // what is left gets the open text. Code answers leave the text empty, which FormBody relies on
    // to choose what it writes.
    if (question.EstFermee())
      a.codes = {question.GetModalite(0).GetCode()};
    else if (question.EstDate())
      a.text = "2024-01-02";
    else if (question.EstNumerique())
      a.text = "5";
    else
      a.text = open;
    answers.push_back(a);
  }
  return answers;
}

// Builds the body a browser would post for a page. An answer with code 1 at position 1 becomes
// nuvpos=1 and P1=1, and the button names the direction. Live routing requests pass an empty
// button, since they do not leave the page.
std::string FormBody(long number, int position,
                     const std::vector<CMasqueSaisie::SScreenAnswer>& answers,
                     const std::string& button = "Next=Suivant",
                     const std::string& action = "NextPage") {
  std::string body = "Action=" + action + "&Survey=fixture&Intvw=" + std::to_string(number) +
                     "&Position=" + std::to_string(position);
  for (const auto& a : answers) {
    body += "&nuvpos=" + std::to_string(a.position);
    // Several codes repeat the same field name, as ticked boxes of one question do. Without codes
    // the text is sent, even when it is empty, so the slot still has a value.
    for (auto c : a.codes) body += "&P" + std::to_string(a.position) + "=" + std::to_string(c);
    if (a.codes.empty()) body += "&P" + std::to_string(a.position) + "=" + Encode(a.text);
  }
  if (!button.empty()) body += "&" + button;
  return body;
}

TEST(ServerDispatch, RequestsAreDispatchedByMethodAndAction) {
  DetachedServer s(MakeScreenSurvey());
  ASSERT_EQ(s.Get("Action=startsurvey&Survey=fixture").m_status, 200) << "GET actions ignore case";
  // Here the address has no query, so the action has to be read from the parameters. No survey
  // name is given either, and the request still starts an interview.
  ASSERT_EQ(s.Ask("GET", "/design/cgi-bin/NuvraExt.dll", "Action=StartSurvey").m_status, 200)
      << "a GET without '?' takes the params";
  // The two requests above started interviews 1 and 2. The table below needs both to exist, and
  // uses 99 as a number nobody holds.
  ASSERT_EQ(s.server.ListInterviews().size(), 2u);
  EXPECT_EQ(s.server.ListInterviews()[0].m_number, 1);
  EXPECT_EQ(s.server.ListInterviews()[1].m_number, 2) << "numbers from the application's counter";
  // The rows share one server and run in order. They set an unknown method or action (400) apart
  // from an unknown interview (404) and from actions this server does not carry out (501). The
  // method name is case-sensitive: "get" is refused.
  struct Case {
    const char* method;
    const char* query;  // GET: after '?'; POST: the body
    int status;
    bool redirect;
  } cases[] = {
      {"PUT", "Action=StartSurvey", 400, false},
      {"get", "Action=StartSurvey", 400, false},
      {"GET", "Action=Nothing", 400, false},
      {"GET", "Action=DoInterview&Intvw=99", 404, false},
      {"GET", "Action=SetIdentity&Intvw=99", 404, false},
      {"GET", "Action=SetIdentity&Intvw=1&nuvraidentity=x", 200, true},
      {"GET", "Action=ShowPage&ScreenIdx=-1", 400, false},
      {"GET", "Action=ShowPage&ScreenIdx=6", 400, false},
      {"GET", "Action=ShowPage&ScreenIdx=0", 200, false},
      {"POST", "Action=nextpage&Intvw=1&Position=0", 400, false},
      {"POST", "Action=NextPage&Intvw=99&Position=0", 404, false},
      {"POST", "Action=NextPage&Intvw=1&Position=", 400, false},
      {"POST", "Action=NextPage&Intvw=1&Position=x", 400, false},
      {"POST", "Action=GoTo&Intvw=1&Position=1", 400, false},  // no position read
      {"POST", "Action=getChapters&Intvw=99", 404, false},
      {"POST", "Action=StartStopRecording", 501, false},
      {"POST", "Action=StartStopBroadcast", 501, false},
      {"POST", "Action=SelectFile", 501, false},
      {"POST", "Action=Other", 400, false},
      {"POST", "Action=SetIdentity&Intvw=2", 200, true},
  };
  for (const auto& c : cases) {
    // Requests other than GET go to a made-up address, which shows that the method and the action
    // decide the dispatch, not the path.
    PageResult r = std::string(c.method) == "GET" ? s.Get(c.query) : s.Ask(c.method, "/x", c.query);
    EXPECT_EQ(r.m_redirect, c.redirect) << c.method << " " << c.query;
    // The status is compared for pages alone. For a redirect the address is what counts, so the
    // 200 in those rows is not checked.
    if (!c.redirect) {
      EXPECT_EQ(r.m_status, c.status) << c.method << " " << c.query;
    }
    if (!c.redirect && c.status != 200) {
      // A refused request must carry the standard text of its status, not an empty page or the
      // message of some other failure.
      EXPECT_EQ(r.m_message, duvodi::testrun::StatusPageText(c.status));
    }
    if (c.redirect) {
      EXPECT_EQ(r.m_redirectUrl.rfind("NuvraExt.dll?Action=DoInterview&Survey=fixture&Intvw=", 0),
                0u);
    }
  }
  // The chapter list is fetched by a page as a script, so the answer is a call with its arguments.
  // A position that is no number does not stop it, unlike NextPage, which answers 400 to the same
  // value.
  PageResult chapters = s.Post("Action=getChapters&Intvw=1&Position=x");
  EXPECT_EQ(chapters.m_contentType, "application/javascript");
  EXPECT_EQ(chapters.m_message.rfind("NuvraScript.updateChapters(", 0), 0u);
  EXPECT_EQ(chapters.m_message.substr(chapters.m_message.size() - 2), ");");
}

TEST(ServerDispatch, SetIdentityGivesTheInterviewItsBrowser) {
  DetachedServer s(MakeScreenSurvey());
  int number = 0;
  PageResult first = s.Begin(number);
  ASSERT_EQ(first.m_status, 200);
  // WithInterview returns false when the interview is unknown, and the checks inside would then
  // not run. Its result is kept and tested so that a lost interview cannot pass unnoticed.
  bool seen = s.server.WithInterview(number, [](CMasqueSaisie& m) {
    EXPECT_EQ(m.GetWebIdentity(), "WebKit");
    EXPECT_EQ(m.GetBrowser(), "Epiphany");
    // The 800 comes from the screen-availWidth value that Begin posts.
    EXPECT_EQ(m.GetResolutionX(), 800);
  });
  EXPECT_TRUE(seen);
}

TEST(ServerDispatch, AWalkByRequestsShowsThePagesOfTheEnginesOwnWalkToTheCompletedPage) {
  DetachedServer s(MakeScreenSurvey());
  // The oracle: the engine walked directly over the same questionnaire.
  CQuestionnaire oracleQ(s.host.Source());
  // The oracle walks its own copy of the questionnaire, so the answers stored on one side cannot
  // reach the other.
  CMasqueSaisie oracle(&oracleQ);
  int number = 0;
  PageResult page = s.Begin(number);
  // Without this the interview would be freed as it completes, and the comparison of stored
  // answers at the end would find nothing.
  s.server.SetShownInterview(number);  // the test-run window's: kept once completed
  // The oracle is created with the server's interview number, so that whatever the engine derives
  // from that number comes out the same on both sides.
  ASSERT_TRUE(oracle.Creer(number, 0, true));
  int pages = 0;
  // The bound of 50 stops a walk that never ends. The exact page count is checked after the loop.
  for (; pages < 50; ++pages) {
    std::unique_ptr<CEcran> screen;
    // The oracle moves first and says whether another screen is due. When it has none left, the
    // page in hand must be the completed one, which is checked below.
    if (!oracle.AvancerEcran(screen)) break;
    ASSERT_EQ(page.m_status, 200);
    ASSERT_EQ(page.m_contentType, "text/html; charset=utf-8");
    CListeTriee expected;
    // The engine lists the slots of its screen, and the page must declare the same ones, no more
    // and no fewer.
    screen->FindEntryPositions(expected, &oracle);
    std::set<int> shown = PagePositions(page.m_message);
    EXPECT_EQ(shown, std::set<int>(expected.begin(), expected.end())) << "page " << pages;
    EXPECT_EQ(PagePosition(page.m_message), oracle.m_currentPosition);
    // The answers are made once and given to both sides. Different answers could send the two
    // walks along different routings, and the later pages would no longer compare.
    auto answers = AnswersFor(oracleQ, oracle, shown);
    std::vector<CMasqueSaisie::ErrorPtr> errors;
    oracle.StockerEcran(answers, true, errors);
    // The position is read from the old page before the assignment replaces it, so the form goes
    // back under the position it was shown with.
    page = s.Follow(s.Post(FormBody(number, PagePosition(page.m_message), answers)));
  }
  // Thirteen is well under the bound, so the loop ended because the oracle had no screen left, not
  // because it ran out of turns.
  EXPECT_EQ(pages, 13);
  ASSERT_EQ(page.m_status, 200) << "a completed interview is a page, not an error";
  EXPECT_NE(page.m_message.find("Ce questionnaire est compl"), std::string::npos);
  // The ampersand is written as an entity because the address stands in an HTML attribute.
  EXPECT_NE(page.m_message.find("href=\"NuvraExt.dll?Action=StartSurvey&amp;Survey=fixture\""),
            std::string::npos);
  EXPECT_TRUE(s.host.Errors().empty());
  EXPECT_TRUE(nuvtest::Prompter().History().empty()) << "no message box";
  // The answers the server stored are the oracle's.
  EXPECT_TRUE(s.server.WithInterview(number, [&](CMasqueSaisie& m) {
    // All the slots are compared, not just those shown, so an answer stored in the wrong slot
    // shows up as well.
    for (int p = 0; p < m.GetNbreReponse(); ++p) {
      EXPECT_EQ(m.GetReponse(p).GetCodes(), oracle.GetReponse(p).GetCodes()) << p;
      EXPECT_EQ(m.GetReponse(p).GetReponse(), oracle.GetReponse(p).GetReponse()) << p;
    }
  }));
}

// Live interviews are bounded: a flood of StartSurvey gets a status page
// beyond the cap; completed and long-idle interviews are freed, never the
// one the test-run window shows.
TEST(ServerDispatch, LiveInterviewsAreCappedAndEndedOrIdleOnesFreed) {
  DetachedServer s(MakeScreenSurvey());
  int shown = 0;
  // This interview is the first of the cap's count, which is why the filling loop below starts at
  // 1.
  s.Begin(shown);
  s.server.SetShownInterview(shown);
  for (std::size_t i = 1; i < CLocalSurveyServer::kMaxLiveInterviews; ++i)
    ASSERT_EQ(s.Get("Action=StartSurvey&Survey=fixture").m_status, 200) << i;
  EXPECT_EQ(s.server.LiveInterviewCount(), CLocalSurveyServer::kMaxLiveInterviews);
  // The refused start must leave the count as it was. Otherwise refusals would themselves use up
  // places.
  const PageResult beyond = s.Get("Action=StartSurvey&Survey=fixture");
  EXPECT_EQ(beyond.m_status, 503);
  EXPECT_NE(beyond.m_message.find("interviews de test sont en cours"), std::string::npos)
      << beyond.m_message;
  EXPECT_EQ(s.server.LiveInterviewCount(), CLocalSurveyServer::kMaxLiveInterviews);
  // The designer's window is served all the same, by its own address only.
  const std::string window = s.server.GetWindowStartUrl();
  // The window's query is taken from the address the server gives, since the test cannot know its
  // key. The made-up key in the next request gets the same 503 as a request without one.
  const std::string windowQuery = window.substr(window.find('?') + 1);
  EXPECT_EQ(s.Get("Action=StartSurvey&Survey=fixture&Window=guess").m_status, 503);
  EXPECT_EQ(s.Get(windowQuery).m_status, 200);
  // The window's interview comes on top of the cap, so the live count may exceed it by one here.
  EXPECT_EQ(s.server.LiveInterviewCount(), CLocalSurveyServer::kMaxLiveInterviews + 1);
  // The window's address is the plain start address, one separating character and then the key, so
  // the key begins at the plain address's length plus one.
  EXPECT_EQ(window.find("Window="), s.server.GetStartUrl().size() + 1) << "devices get no key";
  // Idle past the limit: freed at the next start, the shown one kept.
  s.server.SetIdleLimit(std::chrono::seconds(-1));
  // A limit below zero makes even an interview used this instant count as idle. The cleaning takes
  // place when a new one starts, so this request both triggers it and gets a place.
  EXPECT_EQ(s.Get("Action=StartSurvey&Survey=fixture").m_status, 200);
  // What remains is the shown interview, kept although it is idle too, and the one just started.
  EXPECT_EQ(s.server.LiveInterviewCount(), 2u);
  EXPECT_TRUE(s.server.HasInterview(shown));
  // A completed interview goes as it ends.
  s.server.SetIdleLimit(std::chrono::seconds(3600));
  // The limit is back at an hour by now, so the interview followed below can disappear through its
  // completion and not through idleness.
  int number = 0;
  PageResult page = s.Begin(number);
  for (int guard = 0;
       guard < 50 && page.m_message.find("Ce questionnaire est compl") == std::string::npos;
       ++guard) {
    // This local interview receives no answers. It serves AnswersFor as a map from slots to
    // questions, since the server's own interview is not at hand outside WithInterview.
    CQuestionnaire q(s.host.Source());
    CMasqueSaisie m(&q);
    ASSERT_TRUE(m.Creer(1, 0, true));
    const std::set<int> positions = PagePositions(page.m_message);
    page = s.Follow(
        s.Post(FormBody(number, PagePosition(page.m_message), AnswersFor(q, m, positions))));
  }
  EXPECT_NE(page.m_message.find("Ce questionnaire est compl"), std::string::npos);
  // This one is not the shown interview, so it is gone once its last page is produced. That page
  // still reached the client, because its text is in the answer.
  EXPECT_FALSE(s.server.HasInterview(number));
  EXPECT_TRUE(s.server.HasInterview(shown));
}

TEST(ServerDispatch, PreviousGoToLiveRoutingAndTheJsonFormats) {
  DetachedServer s(MakeScreenSurvey());
  CQuestionnaire& q = s.host.Source();
  int number = 0;
  PageResult first = s.Begin(number);
  const int firstPosition = PagePosition(first.m_message);
  std::set<int> positions = PagePositions(first.m_message);
  std::vector<CMasqueSaisie::SScreenAnswer> answers;
  // The answers are worked out once for the first screen and used again below for the live routing
  // requests.
  s.server.WithInterview(number, [&](CMasqueSaisie& m) { answers = AnswersFor(q, m, positions); });

  // JSON by sections: the redirect keeps the format.
  PageResult r = s.Post(FormBody(number, firstPosition, answers) + "&JsonFormat=bySection");
  // The format is asked for in the post, but the page comes from the request after it, so the
  // redirect address has to carry the format on.
  ASSERT_TRUE(r.m_redirect);
  EXPECT_NE(r.m_redirectUrl.find("&JsonFormat=bySection"), std::string::npos);
  // The answer is JSON with the page cut in parts, so a script can replace them one by one. The
  // page's fields are then inside the form member and not in the message itself.
  PageResult json = s.Follow(r);
  EXPECT_EQ(json.m_contentType, "application/json");
  CDataObject o;
  ASSERT_TRUE(CDataObject::FromJson(json.m_message, o));
  EXPECT_TRUE(o.GetBool("success"));
  ASSERT_NE(o.GetMember("data"), nullptr);
  for (const char* k : {"head", "form", "foot"})
    EXPECT_TRUE(o.GetMember("data")->GetMember(k)) << k;
  // The position helpers work on HTML text, so they are given the form part and not the whole JSON
  // message.
  const int second = PagePosition(o.GetMember("data")->GetString("form"));

  // Before and after: the second screen has both neighbours.
  PageResult around = s.Get("Action=DoInterview&Intvw=" + std::to_string(number) +
                            "&JsonFormat=bySectionBeforeAfter");
  // The same object is filled again by each parse below, so the members read after this line
  // belong to the latest answer.
  ASSERT_TRUE(CDataObject::FromJson(around.m_message, o));
  EXPECT_TRUE(o.GetMember("data")->GetMember("prevform"));
  EXPECT_TRUE(o.GetMember("data")->GetMember("nextform"));

  // Previous goes back to the first screen.
  PageResult back = s.Follow(s.Post(
      FormBody(number, second, {}, "Previous=x") +
      "&nuvpos=" + std::to_string(*PagePositions(o.GetMember("data")->GetString("form")).begin())));
  // Previous was sent with no answers, just the slot of the second screen, and that is enough to
  // go back.
  EXPECT_EQ(PagePosition(back.m_message), firstPosition);
  PageResult firstAround = s.Get("Action=DoInterview&Intvw=" + std::to_string(number) +
                                 "&JsonFormat=bySectionBeforeAfter");
  ASSERT_TRUE(CDataObject::FromJson(firstAround.m_message, o));
  // The missing side is left out of the JSON instead of being sent empty, so a script can test for
  // the member.
  EXPECT_FALSE(o.GetMember("data")->GetMember("prevhead")) << "nothing before the first screen";

  // GoTo a later question, then back to an earlier one; an unknown one is 400.
  std::string any = "&nuvpos=" + std::to_string(firstPosition);
  // The target is named by its shortcut, while the position and the slot describe the page being
  // left. The table above shows a GoTo without a slot answered with 400.
  PageResult jump = s.Follow(s.Post("Action=GoTo&Intvw=" + std::to_string(number) + "&Position=" +
                                    std::to_string(firstPosition) + any + "&shortcut=A"));
  // The slot of the target question is looked up in the interview, so the test does not depend on
  // how many slots come before it.
  int aSlot = -1;
  s.server.WithInterview(
      number, [&](CMasqueSaisie& m) { aSlot = m.TrouverCodeQuestion(SurveyIds::kAfter, 2, -1); });
  // Comparing the whole set shows that the target's screen holds this question and no other.
  EXPECT_EQ(PagePositions(jump.m_message), std::set<int>{aSlot});
  PageResult lastAround = s.Get("Action=DoInterview&Intvw=" + std::to_string(number) +
                                "&JsonFormat=bySectionBeforeAfter");
  ASSERT_TRUE(CDataObject::FromJson(lastAround.m_message, o));
  EXPECT_FALSE(o.GetMember("data")->GetMember("nexthead")) << "nothing after the last screen";
  // The form now describes the last screen, since that is the page being left. Jumping backwards
  // uses the same action as jumping forwards.
  PageResult jumpBack = s.Follow(s.Post("Action=GoTo&Intvw=" + std::to_string(number) +
                                        "&Position=" + std::to_string(aSlot) +
                                        "&nuvpos=" + std::to_string(aSlot) + "&shortcut=S"));
  EXPECT_EQ(PagePosition(jumpBack.m_message), firstPosition);
  EXPECT_EQ(s.Post("Action=GoTo&Intvw=" + std::to_string(number) +
                   "&Position=" + std::to_string(firstPosition) + any + "&shortcut=NOPE")
                .m_status,
            400);

  // Live evaluation without live labels: an empty answer.
  PageResult live = s.Post(FormBody(number, firstPosition, answers, "", "EvaluateRouting"));
  // The request succeeds with nothing to do. An error page here would be taken by the page's
  // script for the result of the evaluation.
  EXPECT_EQ(live.m_status, 200);
  EXPECT_TRUE(live.m_message.empty());
  // DoLiveRouting gets the same form but answers in JSON, and its actions member is present even
  // when no routing has anything to change.
  PageResult liveJson = s.Post(FormBody(number, firstPosition, answers, "", "DoLiveRouting"));
  ASSERT_TRUE(CDataObject::FromJson(liveJson.m_message, o));
  EXPECT_TRUE(o.GetBool("success"));
  EXPECT_TRUE(o.GetMember("actions"));
}

TEST(ServerDispatch, EntryMessagesBelongToTheirInterview) {
  auto q = MakeScreenSurvey();
  // The message routing starts from and points to the open question O, and kind 11 takes its
  // condition from the text set below. Answering "non" sets it off, and "texte" does not.
  CFiltre& f = nuvtest::AddRouting(*q, SurveyIds::kOpen, CFiltre::kMessage, SurveyIds::kOpen, 11);
  f.SetCondition("??O?? = \"non\"");
  f.SetMessage("R\xC3\xA9ponse impossible");
  // A message that does not block lets the interview move on, so the server has to carry it over
  // to the next page. That carried message is what could end up in the wrong interview.
  f.m_blockingMessage = false;
  DetachedServer s(std::move(q));
  CQuestionnaire& source = s.host.Source();
  int one = 0, two = 0;
  PageResult p1 = s.Begin(one);
  // Both interviews are open at once on the same server before either is answered.
  PageResult p2 = s.Begin(two);
  // Answers the page in hand and replaces it with the next one through the reference, so repeated
  // calls walk one interview forward.
  auto answer = [&](int number, PageResult& page, const std::string& open) {
    std::vector<CMasqueSaisie::SScreenAnswer> answers;
    s.server.WithInterview(number, [&](CMasqueSaisie& m) {
      answers = AnswersFor(source, m, PagePositions(page.m_message), open);
    });
    page = s.Follow(s.Post(FormBody(number, PagePosition(page.m_message), answers)));
  };
  // The first call takes each interview past its first screen, which brings both to the open
  // question with no message raised so far.
  answer(one, p1, "texte");
  answer(two, p2, "texte");
  answer(one, p1, "non");  // the open question O: a message that does not block
  // The count is taken after the redirect was followed, so a message already shown on the page is
  // still held for its interview.
  EXPECT_EQ(s.server.CarriedMessageCount(one), 1u);
  EXPECT_EQ(s.server.CarriedMessageCount(two), 0u);
  EXPECT_NE(p1.m_message.find("R\xC3\xA9ponse impossible"), std::string::npos);
  // The second interview moves on after the first one raised its message. With a store shared
  // between interviews, the text would appear on this page.
  answer(two, p2, "texte");
  EXPECT_EQ(p2.m_message.find("R\xC3\xA9ponse impossible"), std::string::npos)
      << "not the other interview's";
}

TEST(ServerDispatch, GoldenPagesForBothFormHeadersAndTheirScripts) {
  DetachedServer s(MakeScreenSurvey());
  int number = 0;
  PageResult first = s.Begin(number);
  // The preview is produced for a screen by its index and needs no interview of its own.
  std::string preview = s.server.GetScreenPreviewHtml(1);
  PageResult sections = s.Get("Action=DoInterview&Intvw=" + std::to_string(number) +
                              "&JsonFormat=bySectionBeforeAfter");
  CDataObject json;
  ASSERT_TRUE(CDataObject::FromJson(sections.m_message, json));
  const std::string folder = nuvtest::TestDir() + "fixtures/";
  // Pages, sections and the two form headers are compared as whole texts, so any change in the
  // output shows up, wanted or not.
  struct Golden {
    const char* name;
    std::string text;
  } goldens[] = {{"first_page.html", first.m_message},
                 {"preview_page.html", preview},
                 {"sections.json", sections.m_message},
                 {"local_form_header.txt", duvodi::testrun::LocalFormHeader(4)},
                 {"server_form_header.txt", duvodi::testrun::ServerFormHeader("S%20x", 3, 4)}};
  for (const auto& g : goldens) {
    // With the variable set, the file is written before it is read back, so the comparison passes
    // and the change has to be judged from the files themselves. In a normal run a missing file
    // reads as empty and fails.
    if (std::getenv("NUV_UPDATE_GOLDEN"))
      std::ofstream(folder + g.name, std::ios::binary) << g.text;
    // Binary mode keeps the line ends as they are on any platform, so a change from CRLF to LF is
    // seen.
    std::ifstream in(folder + g.name, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(g.text, expected.str()) << g.name << " (NUV_UPDATE_GOLDEN=1 writes it)";
  }
  // The comparisons above do not need node and have run by now. What is skipped is the syntax
  // check of the scripts.
  if (!HaveNode()) GTEST_SKIP() << "no node";
  nuvtest::CTempFolder temp;
  // Scripts stand in full pages as well as in the head sections, which a client receives apart
  // from the form, so both sources are put through node.
  for (const std::string& page :
       {first.m_message, preview, json.GetMember("data")->GetString("head"),
        json.GetMember("data")->GetString("nexthead")})
    for (const auto& script : PageScripts(page))
      EXPECT_TRUE(NodeAccepts(script, temp.Path())) << script;
}

// The run without a server: the same walk by page messages, over page files.

std::string ReadWhole(const std::string& path) {
  // Read in binary mode because the pages use CRLF, which the tests compare exactly.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Counts the page files of a run by their nuv prefix. The identity page has the same prefix but a
// fixed name and stays in the folder, so it is left out.
int PageFileCount(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    n += e.path().filename().string().rfind("nuv", 0) == 0 &&
         e.path().filename().string() != "nuvFindRes.htm";
  return n;
}

// A run with its own questionnaire and interview counter. The folder gets its closing slash here,
// because the run expects to append file names to it.
struct LocalRunScope {
  explicit LocalRunScope(const std::string& folder)
      : source(MakeScreenSurvey()),
        run([this] { return std::make_unique<CQuestionnaire>(*source); },
            [this] { return ++counter; }, {folder + "/", "/opt/zelphi/app/", true, nullptr, ""}) {}
  // The source and the counter stand before the run, whose two callbacks use them. The
  // questionnaire is copied when an interview starts and not when the scope is built, so a test
  // can still change the source's settings before that.
  std::unique_ptr<CQuestionnaire> source;
  int counter = 0;
  duvodi::testrun::CLocalInterviewRun run;
};

using Kind = duvodi::testrun::SLocalAnswer::Kind;

// The text is compared to the last byte, CRLF included. The page sends itself on after one second,
// so an answer with no browser details arrives even if its script never runs.
TEST(LocalRun, TheIdentityPageFileIsExact) {
  nuvtest::CTempFolder temp;
  LocalRunScope s(temp.Path());
  const std::string path = s.run.WriteIdentityPage();
  ASSERT_EQ(path, temp.Path() + "/nuvFindRes.htm");
  EXPECT_EQ(ReadWhole(path),
            "<!DOCTYPE HTML>\r\n<html>\r\n<head>\r\n"
            "<meta http-equiv=\"refresh\" content=\"1; "
            "url=kvmsg_findidentity?nuvraidentity=false\">\r\n"
            "</head>\r\n<body>\r\n<form method=\"post\" action=\"identity\">\r\n"
            "<input type=\"hidden\" name=\"Action\" value=\"findidentity\" />\r\n"
            "<input type=\"hidden\" name=\"nuvraidentity\" id=\"identity\" />\r\n"
            "<input type=\"hidden\" name=\"nuvraresolution\" id=\"resolution\" />\r\n"
            "<input type=\"hidden\" name=\"nuvracapabilities\" id=\"capabilities\" />\r\n"
            "</form>\r\n<script src=\"/opt/zelphi/app/detection.js\">alert('here');</script>\r\n"
            "</body>\r\n</html>\r\n");
  // The folder named here is never created, so the write fails and the empty path tells the caller
  // there is nothing to open.
  nuvtest::CTempFolder other;
  LocalRunScope gone(other.Path() + "/missing");
  EXPECT_EQ(gone.run.WriteIdentityPage(), "") << "an unwritable folder shows nothing";
}

// Each new interview of the run without a server is walked in the version
// the host gives as it starts.
TEST(LocalRun, EachNewInterviewTakesTheVersionGivenAsItStarts) {
  nuvtest::CTempFolder temp;
  auto source = MakeScreenSurvey();
  std::int32_t version = 2;
  int counter = 0;
  duvodi::testrun::SLocalRunSettings settings{temp.Path() + "/", "/opt/zelphi/app/", true, nullptr, ""};
  // The version is given as a function, not a value. The lambda reads the variable by reference at
  // each call, so a change made between two interviews is picked up.
  settings.m_version = [&version] { return version; };
  duvodi::testrun::CLocalInterviewRun run([&] { return std::make_unique<CQuestionnaire>(*source); },
                                          [&counter] { return ++counter; }, settings);
  // The versions go down to 0, so a run that kept its first version, or took zero to mean no
  // change, would fail here.
  for (const std::int32_t wanted : {2, 1, 0}) {
    version = wanted;
    // Writing the identity page drops the current interview, and the message after it starts the
    // next one. Without this step the second round would not begin a new interview.
    ASSERT_FALSE(run.WriteIdentityPage().empty());
    ASSERT_EQ(run.OnPageMessage("FINDIDENTITY").m_kind, Kind::Navigate);
    ASSERT_NE(run.GetInterview(), nullptr);
    EXPECT_EQ(run.GetInterview()->GetVersion(), wanted);
  }
  // One number is used per interview. Writing the identity page alone does not use one up.
  EXPECT_EQ(counter, 3);
}

// The page file's end shows the settings' final page, or else the completed text.
TEST(LocalRun, TheLastPageFileIsTheFinalPage) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<h2 id=\"fin\">Merci beaucoup</h2>",
       "<div id=\"nuvCompleted\"><h2 id=\"fin\">Merci beaucoup</h2></div>"},
      {"", "<p id=\"nuvCompleted\">Ce questionnaire est compl"},
  };
  // The first case expects the settings' own text inside a wrapper element, and the second the
  // built-in sentence in a paragraph with the same identifier.
  for (const auto& [finalPage, shown] : cases) {
    SCOPED_TRACE(finalPage);
    nuvtest::CTempFolder temp;
    LocalRunScope s(temp.Path());
    // The final page has to be set before the identity message, since that is when the
    // questionnaire is copied for the interview.
    s.source->GetInternetOptions().SetFinalPage(finalPage);
    duvodi::testrun::SLocalAnswer a = s.run.OnPageMessage("FINDIDENTITY");
    // Navigate means that another page file is ready and m_text holds its path. The loop ends on
    // any other kind, so a file error would stop it too and then fail the check for Completed.
    for (int pages = 0; pages < 50 && a.m_kind == Kind::Navigate; ++pages) {
      CMasqueSaisie& m = *s.run.GetInterview();
      const std::string page = ReadWhole(a.m_text);
      // The message is the form body that a browser would have posted to the server, so both kinds
      // of run can be driven by the same helper.
      a = s.run.OnPageMessage(FormBody(1, PagePosition(page),
                                       AnswersFor(*m.GetQuestionnaire(), m, PagePositions(page))));
    }
    ASSERT_EQ(a.m_kind, Kind::Completed);
    // On completion the path is in m_page, while m_text holds the text to show. During the walk
    // the path was in m_text.
    EXPECT_NE(ReadWhole(a.m_page).find(shown), std::string::npos) << ReadWhole(a.m_page);
  }
}

TEST(LocalRun, AWalkByPageMessagesFollowsTheEnginesOwnWalkToTheCompletedQuestion) {
  nuvtest::CTempFolder temp;
  LocalRunScope s(temp.Path());
  // Texts that are no message do nothing, and nothing runs before the identity.
  for (const char* text : {"", "Action=", "Action=Unknown", "Action=NextPage&Position=3",
                           "Action=NextPage&Position=x", "%zz=1&Action=NextPage"})
    EXPECT_EQ(s.run.OnPageMessage(text).m_kind, Kind::Nothing) << text;
  // The two recording requests are answered with a script to run, even before an interview exists.
  EXPECT_EQ(s.run.OnPageMessage("Action=StartStopRecording").m_text, "alert('Recording started');");
  EXPECT_EQ(s.run.OnPageMessage("Action=StartStopBroadcast").m_text, "alert('Broadcast started');");

  duvodi::testrun::SLocalAnswer a = s.run.OnPageMessage("FINDIDENTITY");
  ASSERT_EQ(a.m_kind, Kind::Navigate);
  ASSERT_NE(s.run.GetInterview(), nullptr);
  EXPECT_EQ(s.run.GetInterview()->GetSeed(), 1);
  // The bare identity message carries no browser details, and the run then settles on this name.
  EXPECT_EQ(s.run.GetInterview()->GetBrowser(), "Internet Explorer");

  CQuestionnaire oracleQ(*s.source);
  CMasqueSaisie oracle(&oracleQ);
  // Seed 1 is the one the run's first interview was just seen to have, so both walks start alike.
  ASSERT_TRUE(oracle.Creer(1, 0, true));
  int pages = 0;
  for (; pages < 50; ++pages) {
    std::unique_ptr<CEcran> screen;
    if (!oracle.AvancerEcran(screen)) break;
    ASSERT_EQ(a.m_kind, Kind::Navigate) << "page " << pages;
    // A run that left its old files behind would have two of them from the second page on.
    EXPECT_EQ(PageFileCount(temp.Path()), 1) << "the previous page file is gone";
    const std::string page = ReadWhole(a.m_text);
    // Without a server the form still names the server program as its target, so the page is built
    // the same way as in the web run.
    EXPECT_NE(page.find("<form name=\"FormNuvra\" action=\"NuvraExt.dll?\" method=\"post\" "
                        "accept-charset=\"UTF-8\">\r\n\t<input type=\"hidden\" "
                        "name=\"MfcISAPICommand\" value=\"NextPage\" />"),
              std::string::npos);
    // Nothing listens at that target here. The page's script sends the form as a navigation to a
    // kvmsg_ address instead, which the window can catch.
    EXPECT_NE(page.find("location.href = 'kvmsg_' + body"), std::string::npos);
    CListeTriee expected;
    screen->FindEntryPositions(expected, &oracle);
    std::set<int> shown = PagePositions(page);
    EXPECT_EQ(shown, std::set<int>(expected.begin(), expected.end())) << "page " << pages;
    EXPECT_EQ(PagePosition(page), oracle.m_currentPosition);
    // The chapters are asked for in the middle of the walk on purpose: the request must not move
    // the interview, or the next position would no longer match the oracle's.
    const std::string chapters =
        s.run.OnPageMessage("Action=getChapters&Position=" + std::to_string(PagePosition(page)))
            .m_text;
    EXPECT_EQ(chapters.rfind("NuvraScript.updateChapters(", 0), 0u);
    auto answers = AnswersFor(oracleQ, oracle, shown);
    std::vector<CMasqueSaisie::ErrorPtr> errors;
    oracle.StockerEcran(answers, true, errors);
    // Runs after the oracle has stored the same answers, so that both are ready for the next
    // screen when the loop starts again.
    a = s.run.OnPageMessage(FormBody(1, PagePosition(page), answers));
  }
  EXPECT_EQ(pages, 13);
  ASSERT_EQ(a.m_kind, Kind::Completed);
  EXPECT_NE(a.m_text.find("Ce questionnaire est compl"), std::string::npos);
  // The count is the same as during the walk, so the last question page was removed when the final
  // page was written.
  EXPECT_EQ(PageFileCount(temp.Path()), 1) << "the final page replaces the last one";
  const std::string last = ReadWhole(a.m_page);
  EXPECT_NE(last.find("<p id=\"nuvCompleted\">Ce questionnaire est compl"), std::string::npos)
      << last;
  EXPECT_EQ(last.find("nuvNewInterview"), std::string::npos) << "no link the window cannot follow";
  // The interview can still be read after its completion, because the run keeps it until a new
  // identity page is written.
  for (int p = 0; p < oracle.GetNbreReponse(); ++p) {
    EXPECT_EQ(s.run.GetInterview()->GetReponse(p).GetCodes(), oracle.GetReponse(p).GetCodes()) << p;
    EXPECT_EQ(s.run.GetInterview()->GetReponse(p).GetReponse(), oracle.GetReponse(p).GetReponse())
        << p;
  }
  // A new interview starts again from the identity page, with the next number.
  ASSERT_FALSE(s.run.WriteIdentityPage().empty());
  // Writing the identity page has already let the finished interview go, so between the two steps
  // there is none.
  EXPECT_EQ(s.run.GetInterview(), nullptr);
  // This is the form the identity page's own refresh sends, with the action before the question
  // mark. The case of the word does not matter, as the upper-case messages above show.
  EXPECT_EQ(s.run.OnPageMessage("findidentity?nuvraidentity=false").m_kind, Kind::Navigate);
  EXPECT_EQ(s.run.GetInterview()->GetSeed(), 2);
}

TEST(LocalRun, AChosenFileIsStoredAsTheOpenAnswerWithItsExtension) {
  nuvtest::CTempFolder temp;
  LocalRunScope s(temp.Path());
  EXPECT_EQ(s.run.OnPageMessage("Action=SelectFile&Mode=0&Position=4").m_kind, Kind::SelectFile)
      << "asked for even before the identity";
  // The choice of a file can be asked for at any time, but storing one needs an interview to hold
  // it.
  EXPECT_FALSE(s.run.StoreSelectedFile(4, temp.File("a.png"))) << "no interview yet";
  ASSERT_EQ(s.run.OnPageMessage("findidentity").m_kind, Kind::Navigate);
  duvodi::testrun::SLocalAnswer a = s.run.OnPageMessage("Action=SelectFile&Mode=2&Position=4");
  // The mode and the position are handed back for the window, which opens the file choice and then
  // calls StoreSelectedFile with that position.
  ASSERT_EQ(a.m_kind, Kind::SelectFile);
  EXPECT_EQ(a.m_mode, 2);
  EXPECT_EQ(a.m_position, 4);
  // The length is given because the bytes contain a zero. Built from the literal alone, the string
  // would end there, after eight bytes instead of ten, and the test would miss a loss of binary
  // data.
  const std::string bytes("\x89PNG\r\n\x1a\n\0\x01", 10);
  {
    // The block closes the stream, so the bytes are on disk before the file is read below.
    std::ofstream out(temp.File("photo.png"), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_TRUE(s.run.StoreSelectedFile(4, temp.File("photo.png")));
  // The answer is text, so the bytes are encoded, and the extension goes in front with a colon to
  // keep the file's type.
  EXPECT_EQ(s.run.GetInterview()->GetReponse(4).GetReponse(),
            ".png:" + CStaticTools::EncodeFromBinary(bytes));
  // A file that cannot be read and a position beyond the interview's slots are both refused with
  // false.
  EXPECT_FALSE(s.run.StoreSelectedFile(4, temp.File("missing.png")));
  EXPECT_FALSE(s.run.StoreSelectedFile(100000, temp.File("photo.png")));
}

TEST(LocalRun, PreviousLiveRoutingAndAnUnwritablePageFile) {
  nuvtest::CTempFolder temp;
  LocalRunScope s(temp.Path());
  // Here the identity message is a full form with its fields, as the page's script would send it,
  // with the capabilities left empty.
  duvodi::testrun::SLocalAnswer a = s.run.OnPageMessage(
      "Action=findidentity&nuvraidentity=x&nuvraresolution=800x600&nuvracapabilities=");
  ASSERT_EQ(a.m_kind, Kind::Navigate);
  std::string first = ReadWhole(a.m_text);
  const int firstPosition = PagePosition(first);
  auto answers = AnswersFor(*s.source, *s.run.GetInterview(), PagePositions(first));
  a = s.run.OnPageMessage(FormBody(1, firstPosition, answers));
  ASSERT_EQ(a.m_kind, Kind::Navigate);
  const std::string second = ReadWhole(a.m_text);
  EXPECT_NE(PagePosition(second), firstPosition);
  // Previous comes back to the first page.
  auto secondAnswers = AnswersFor(*s.source, *s.run.GetInterview(), PagePositions(second));
  // The answers of the second page are sent along with Previous. The button alone decides the
  // direction, and its label is just encoded text.
  a = s.run.OnPageMessage(
      FormBody(1, PagePosition(second), secondAnswers, "Previous=Pr%C3%A9c%C3%A9dent"));
  ASSERT_EQ(a.m_kind, Kind::Navigate);
  EXPECT_EQ(PagePosition(ReadWhole(a.m_text)), firstPosition);
  // The window's own Previous, for a page without one, does the same.
  a = s.run.OnPageMessage(FormBody(1, firstPosition, answers));
  ASSERT_EQ(a.m_kind, Kind::Navigate);
  // The interview was moved forward again just before, so StepBack has a screen to return to. It
  // needs no form, since the window calls it without a page message.
  a = s.run.StepBack();
  ASSERT_EQ(a.m_kind, Kind::Navigate);
  EXPECT_EQ(PagePosition(ReadWhole(a.m_text)), firstPosition);
  // Live routing runs as a script or not at all; it writes no page.
  const std::string path = s.run.GetPagePath();
  // Both outcomes are accepted, because whether a script is needed depends on the routings. What
  // matters is that the page path stays the same, so the page being filled in is not replaced.
  a = s.run.OnPageMessage(FormBody(1, firstPosition, answers, "", "EvaluateRouting"));
  EXPECT_TRUE(a.m_kind == Kind::Nothing || a.m_kind == Kind::Script);
  EXPECT_EQ(s.run.GetPagePath(), path);
  for (const auto& script : PageScripts(ReadWhole(path)))
    EXPECT_TRUE(NodeAccepts(script, temp.Path())) << script;
  // A page file that cannot be written is reported, and the old page stays.
  std::filesystem::remove_all(temp.Path());
  // With the folder gone, storing the answers can still work but writing the next page cannot, and
  // the caller is told so by a kind of its own.
  a = s.run.OnPageMessage(FormBody(1, firstPosition, answers));
  EXPECT_EQ(a.m_kind, Kind::FileError);
}
}  // namespace

// ---- Pages drawn as the web settings say, read by Python's HTML parser ----

namespace {

// Has the page read by an independent HTML parser and returns what it found, one line per item.
// The tests can then check the structure instead of the exact markup.
std::vector<std::string> Probe(const std::string& page) {
  nuvtest::CTempFolder temp;
  const std::string file = temp.File("page.html");
  std::ofstream(file, std::ios::binary) << page;
  const std::string script = nuvtest::TestDir() + "fixtures/page_probe.py";
  std::vector<std::string> lines;
  FILE* pipe = popen(("python3 '" + script + "' '" + file + "'").c_str(), "r");
  // If the process cannot be started the list is empty, so the checks for expected lines fail
  // instead of passing silently.
  if (!pipe) return lines;
  std::string all;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) all.append(buffer, n);
  // pclose waits for the process and gives its exit status, so a parser that stops with an error
  // fails the test even if it printed some lines first.
  EXPECT_EQ(pclose(pipe), 0) << "python3 could not read the page";
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line of the probe that starts with `line`.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  // The match is on the beginning, so an expected line may leave out whatever the probe prints
  // after it.
  for (const auto& l : lines)
    if (l.rfind(line, 0) == 0) return true;
  return false;
}

// Looks anywhere in the lines. The absent texts are tested with this one, which is stricter for
// them than a match at the beginning.
bool HasPart(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(WebSettingsPages, TheFirstPageShowsWhatTheSettingsSay) {
  struct Case {
    const char* what;
    std::function<void(CInternetOptions&)> set;
    std::vector<std::string> found, absent;
  };
  // A row with empty lists, such as the theme colour, still goes through the common checks at the
  // end of the loop: the setting must not disturb the form.
  const std::vector<Case> cases = {
      {"defaults",
       [](CInternetOptions&) {},
       {"INPUT submit Next", "INPUT submit Previous"},
       {"INPUT submit Pause"}},
      {"header and footer",
       [](CInternetOptions& o) {
         o.SetHeader("<h1 id=\"hdr\">Bienvenue</h1>");
         o.SetFooter("<p id=\"ftr\">Merci de votre aide</p>");
       },
       {"ID hdr Bienvenue", "ID ftr Merci de votre aide"},
       {}},
      {"html, head and body tags",
       [](CInternetOptions& o) {
         o.SetHtmlTag("<html lang=\"fr\" id=\"doc\">");
         o.SetBodyTag("<body id=\"corps\" class=\"enquete\">");
       },
       {"CLASS enquete", "ID corps"},
       {}},
      {"a theme colour",
       [](CInternetOptions& o) { o.Theme.SetPropertyColor(CInternetTheme::Primary, 0x00336699); },
       {},
       {}},
      {"buttons hidden, shown and separated",
       [](CInternetOptions& o) {
         // The visible buttons are switched against the defaults of the first row, where Previous
         // shows and Pause does not.
         o.PreviousVisible = false;
         o.PauseVisible = true;
         o.SetBeforeButtons("<span id=\"avant\">[</span>");
         o.SetBetweenButtons("<span id=\"entre\">ou</span>");
         o.SetAfterButtons("<span id=\"apres\">]</span>");
       },
       {"INPUT submit Next", "INPUT submit Pause", "ID entre ou", "ID avant [", "ID apres ]"},
       {"INPUT submit Previous"}},
      {"a picture button with its attributes",
       [](CInternetOptions& o) {
         // A picture turns the button into an image input, so the submit input of the same name
         // must be gone. Having both would give the page two Next buttons.
         o.SetNextBitmap("??ResPath??suivant.png");
         o.SetNextProperties("class=\"gros\"");
       },
       {"INPUT image Next"},
       {"INPUT submit Next"}},
      {"content around each question and a table tag",
       [](CInternetOptions& o) {
         o.SetBeforeContent("<div class=\"question\">");
         o.SetAfterContent("</div>");
         // The table tag is replaced as a whole, and its identifier lets the probe return the text
         // of the question grid as one line.
         o.SetTableTag("<table id=\"grille\" border=\"1\">");
       },
       {"ID grille Libellé S S r1 S r2 S r3 Libellé M M r1 M r2 M r3 M r4 Libellé N"},
       {}},
      {"flow layout in paragraphs",
       [](CInternetOptions& o) {
         o.PageType = 2;
         o.FlowTag = 2;
       },
       {},
       {"ID grille"}},
      {"style sheet and script",
       [](CInternetOptions& o) {
         o.SetMainCss("body { color: #123456; }");
         o.SetMainJavaScript("var nuvTest = 1;");
       },
       {"STYLE body { color: #123456; }", "SCRIPT var nuvTest = 1;"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = MakeScreenSurvey();
    // The settings are changed before the questionnaire is moved into the server, which copies it
    // for its interviews.
    c.set(q->GetInternetOptions());
    DetachedServer s(std::move(q));
    int number = 0;
    PageResult page = s.Begin(number);
    ASSERT_EQ(page.m_status, 200);
    const auto lines = Probe(page.m_message);
    for (const auto& line : c.found)
      EXPECT_TRUE(Has(lines, line)) << line << "\n" << page.m_message;
    for (const auto& line : c.absent) EXPECT_FALSE(HasPart(lines, line)) << line;
    // The form's hidden fields come first, whatever the settings add.
    std::vector<std::string> inputs;
    for (const auto& l : lines)
      if (l.rfind("INPUT ", 0) == 0) inputs.push_back(l);
    // Stops the case before the first four items are taken, which would otherwise read past the
    // end of a shorter list.
    ASSERT_GE(inputs.size(), 4u);
    // The order is part of the check: text from the settings, such as a header, must not put
    // fields of its own in front of these.
    EXPECT_EQ(std::vector<std::string>(inputs.begin(), inputs.begin() + 4),
              (std::vector<std::string>{"INPUT hidden Action", "INPUT hidden Survey",
                                        "INPUT hidden Intvw", "INPUT hidden Position"}));
    // The three questions of the first screen stay on the page in every row, so no setting hides
    // or adds one.
    EXPECT_EQ(PagePositions(page.m_message), (std::set<int>{1, 2, 3}));
  }
}

TEST(WebSettingsPages, ThemeResourcePathAndLayoutDetails) {
  auto q = MakeScreenSurvey();
  CInternetOptions& o = q->GetInternetOptions();
  // CSS writes red first, so the bytes come out in reverse order as #996633.
  o.Theme.SetPropertyColor(CInternetTheme::Primary, 0x00336699);  // blue 0x33, green 0x66, red 0x99
  // The font name holds the characters that would close the declaration and open a new rule. The
  // expected value keeps the words and drops the semicolon and the braces.
  o.Theme.SetPropertyString(CInternetTheme::FontFamily, "Verdana; } body { display:none");
  o.SetNextBitmap("??ResPath??suivant.png");
  o.SetBeforeContent("<div class=\"question\">");
  o.SetAfterContent("</div>");
  o.PageType = 2;
  o.FlowTag = 2;
  DetachedServer s(std::move(q));
  int number = 0;
  const std::string page = s.Begin(number).m_message;
  const auto lines = Probe(page);
  EXPECT_TRUE(HasPart(lines, "--nuv-primary-color: #996633;"));
  EXPECT_TRUE(HasPart(lines, "--nuv-font-family: Verdana body display:none;"))
      << "a theme text cannot end the declaration";
  EXPECT_NE(page.find("src=\"../Resources/suivant.png\""), std::string::npos);
  int questions = 0;
  // The space after the class name keeps out other classes that merely begin with the same word.
  for (const auto& l : lines) questions += l.rfind("CLASS question ", 0) == 0;
  EXPECT_EQ(questions, 3) << "one wrapper per question";
  EXPECT_EQ(page.find("<table"), std::string::npos) << "flow, not a table";
  // The wrapper has to be inside the paragraph, so the setting before the content is applied
  // within each flow item and not around it.
  EXPECT_NE(page.find("<p><div class=\"question\">"), std::string::npos);
}

// The main extension package's settings reach the page's scripts as CSS
// custom properties: with the package the questionnaire carries, every
// property at its default unless the settings hold another value; without
// its description, the settings' values alone; none without a main package.
TEST(WebSettingsPages, TheMainPackagesSettingsReachThePage) {
  nuvtest::CTempFolder temp;
  const std::string file = temp.File("carrousel.kvp");
  // The package is built here as a real zip archive, so the test goes through reading and
  // unpacking as for a package a user adds.
  HZIP zip = CreateZipZ(file);
  ZipAdd(zip, "package.xml",
         "<KvxPackage Name=\"Carrousel\"><Category Name=\"Rendu\"/>"
         "<Property Name=\"Auto\" Default=\"0\" Type=\"3\" Category=\"0\"/>"
         "<Property Name=\"Vitesse\" Default=\"lent\" Type=\"0\" Category=\"0\"/></KvxPackage>");
  // Closing completes the archive. It must come before the resource reads the file.
  ASSERT_EQ(CloseZipZ(zip), ZR_OK);
  // The cases tell the two sources of values apart. Auto exists only as a default in the package's
  // description, so it cannot appear when the package is not carried.
  const struct {
    const char* what;
    const char* mainPackage;
    bool carried;
    std::vector<std::string> found, absent;
  } cases[] = {
      {"carried", "Carrousel", true, {"--nuv-kvp-Auto: 0;", "--nuv-kvp-Vitesse: vite;", "--nuv-kvp-Titre: Caf body x;"},
       {"lent"}},
      {"not carried", "Carrousel", false, {"--nuv-kvp-Vitesse: vite;"}, {"--nuv-kvp-Auto"}},
      {"no main package", "", true, {}, {"--nuv-kvp-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = MakeScreenSurvey();
    if (c.carried) {
      auto resource = std::make_unique<CMediaResource>();
      resource->m_type = CMediaResource::kKvp;
      resource->SetName("Carrousel");
      resource->SetPath("carrousel.kvp");
      // The package is first read into memory and then unpacked into a folder of its own, where
      // its description becomes available. The second step works on what the first one read.
      ASSERT_TRUE(resource->ReadToMemory(temp.Path()));
      ASSERT_TRUE(resource->PrepareKvxObject(temp.File("unpacked/"))) << resource->GetLastError();
      q->AddResource(std::move(resource));
    }
    CInternetOptions& o = q->GetInternetOptions();
    o.SetMainKvp(c.mainPackage);
    // The package gives "lent" as the default of this property. The settings' value must replace
    // it, so the default must not be on the page at all.
    o.SetKvpProperty("Vitesse", "vite");
    // The package does not declare this property, and it is still passed on, with the semicolon
    // and braces taken out.
    o.SetKvpProperty("Titre", "Caf; } body {x");  // cannot end the declaration
    DetachedServer s(std::move(q));
    int number = 0;
    const std::string page = s.Begin(number).m_message;
    const auto lines = Probe(page);
    for (const auto& part : c.found) EXPECT_TRUE(HasPart(lines, part)) << part << "\n" << page;
    for (const auto& part : c.absent) EXPECT_FALSE(HasPart(lines, part)) << part;
  }
}

TEST(WebSettingsPages, PictureButtonsPauseErrorsAndTheFinalPage) {
  auto q = MakeScreenSurvey();
  CFiltre& f = nuvtest::AddRouting(*q, SurveyIds::kOpen, CFiltre::kMessage, SurveyIds::kOpen, 11);
  f.SetCondition("??O?? = \"non\"");
  f.SetMessage("R\xC3\xA9ponse impossible");
  // A blocking message keeps the interview on the same screen, so the error page still has the
  // open question and the walk can answer it again.
  f.m_blockingMessage = true;
  CInternetOptions& o = q->GetInternetOptions();
  o.SetNextBitmap("suivant.png");
  o.PauseVisible = true;
  o.SetPausePage("<p id=\"pause\">A bient\xC3\xB4t</p>");
  o.SetFinalPage("<h2 id=\"fin\">Merci beaucoup</h2>");
  o.ErrorDisplayType = 2;  // the first error only
  o.SetBeforeError("<div id=\"erreurs\">");
  o.SetAfterError("</div>");
  DetachedServer s(std::move(q));
  CQuestionnaire& source = s.host.Source();
  int number = 0;
  PageResult page = s.Begin(number);
  // The final page is reached by completing the interview, and keeping it shown lets the answers
  // helper use it up to then.
  s.server.SetShownInterview(number);

  // The helper reads the page variable when it is called, not when it is defined, so it follows
  // the walk as the page changes.
  auto answers = [&](const std::string& open) {
    std::vector<CMasqueSaisie::SScreenAnswer> a;
    s.server.WithInterview(number, [&](CMasqueSaisie& m) {
      a = AnswersFor(source, m, PagePositions(page.m_message), open);
    });
    return a;
  };
  // Pause shows the pause page; its link comes back to the same screen.
  const int first = PagePosition(page.m_message);
  // Pause is sent with answers like any other button, but what comes back is the page itself and
  // not a redirect.
  PageResult paused = s.Post(FormBody(number, first, answers("texte"), "Pause=Pause"));
  EXPECT_TRUE(Has(Probe(paused.m_message), "ID pause A bient\xC3\xB4t")) << paused.m_message;
  EXPECT_TRUE(Has(Probe(paused.m_message), "ID nuvResume Reprendre"));
  page = s.Get("Action=DoInterview&Survey=fixture&Intvw=" + std::to_string(number));
  // Pausing must not move the interview forward, although answers were sent with it.
  EXPECT_EQ(PagePosition(page.m_message), first);

  bool sawError = false;
  // The final page has no Position field, so the helper gives -1 and the walk ends there.
  for (int pages = 0; pages < 50 && PagePosition(page.m_message) >= 0; ++pages) {
    const bool hasOpen = page.m_message.find("<textarea") != std::string::npos;
    // The refused answer is given the first time the open question is shown. After that the
    // accepted text is sent, or the walk would never leave this screen.
    const std::string open = hasOpen && !sawError ? "non" : "texte";
    // The picture button posts Next.x and Next.y, as a browser does.
    page = s.Follow(
        s.Post(FormBody(number, PagePosition(page.m_message), answers(open), "Next.x=4&Next.y=7")));
    // hasOpen describes the page that was just answered, since it was worked out before the post
    // replaced the page. The new page must therefore show the message.
    if (hasOpen && !sawError) {
      sawError = true;
      const auto lines = Probe(page.m_message);
      EXPECT_TRUE(Has(lines, "ID erreurs R\xC3\xA9ponse impossible")) << page.m_message;
    }
  }
  // Without this, a walk that never met the open question would pass with the error display
  // untested.
  EXPECT_TRUE(sawError);
  EXPECT_TRUE(Has(Probe(page.m_message), "ID fin Merci beaucoup")) << page.m_message;
}

TEST(WebSettingsPages, ErrorDisplayTypes) {
  CInternetOptions o;
  o.SetBeforeError("<ul>");
  o.SetBetweenError("<li>");
  o.SetAfterError("</ul>");
  duvodi::testrun::EntryErrors errors;
  errors.push_back(std::make_unique<CMasqueSaisie::CMasqueEntryError>("Premier", true));
  // The markup in the second message shows that texts are escaped, in one way for HTML and in
  // another inside a script.
  errors.push_back(std::make_unique<CMasqueSaisie::CMasqueEntryError>("Second <b>", true));
  struct Case {
    int type;
    std::vector<std::string> found, absent;
  };
  // Type 0 shows errors beside their fields. These two belong to no field, so nothing appears.
  // Types 1 and 2 write into the page and 3 and 4 into an alert, with all the errors for the odd
  // types and the first one for the even types.
  const std::vector<Case> cases = {
      {0, {}, {"nuvErrors", "alert("}},
      {1,
       {"<ul><span class=\"nuvError\">Premier</span><li><span class=\"nuvError\">Second &lt;b&gt;"},
       {"alert("}},
      {2, {"<ul><span class=\"nuvError\">Premier</span></ul>"}, {"Second"}},
      {3, {"alert('Premier\\nSecond \\u003Cb\\u003E')"}, {"nuvErrors"}},
      {4, {"alert('Premier')"}, {"Second"}},
  };
  auto q = MakeScreenSurvey();
  CMasqueSaisieZelphi m(q.get());
  ASSERT_TRUE(m.Creer(1, 1, true));
  std::unique_ptr<CEcran> screen;
  // The rendering needs a screen with its slots filled in, which the engine gives when the
  // interview moves to its first screen.
  ASSERT_TRUE(m.AvancerEcran(screen, nullptr, nullptr, true));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    o.ErrorDisplayType = static_cast<std::int16_t>(c.type);
    // The page is rendered directly, without a server, so the errors can be handed in as they are
    // and no answer has to be refused to get them.
    const std::string form =
        duvodi::testrun::RenderScreen(o, *screen, nullptr, errors, "<form>", *q, m).m_form;
    for (const auto& t : c.found) EXPECT_NE(form.find(t), std::string::npos) << t << "\n" << form;
    for (const auto& t : c.absent) EXPECT_EQ(form.find(t), std::string::npos) << t;
  }
}

// An error about a field of the page appears once, where the display type
// says: beside its field (0), in the summary (1, 2) or in the alert (3, 4).
TEST(WebSettingsPages, AFieldsErrorAppearsOnceWhereTheDisplayTypeSays) {
  auto q = MakeScreenSurvey();
  CMasqueSaisieZelphi m(q.get());
  ASSERT_TRUE(m.Creer(1, 1, true));
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen, nullptr, nullptr, true));
  CElement* field = nullptr;
  // Takes the first visible element tied to a slot of the interview. Captions and hidden elements
  // have no place where an error could be shown.
  for (const auto& e : screen->GetElements())
    if (!field && e->m_interviewPosition >= 0 && !e->m_hidden) field = e.get();
  ASSERT_NE(field, nullptr);
  // The text is put on the field and also in the list below, as two sources for one error, and the
  // count at the end shows that one of them is used. The literal is split because the letter e
  // would otherwise be read as part of the hexadecimal escape.
  field->m_entryError = "Valeur refus\xC3\xA9" "e";
  duvodi::testrun::EntryErrors errors;
  // The error carries the position of its field, which is how the rendering can tell that the
  // field's own text and this entry are the same error.
  errors.push_back(std::make_unique<CMasqueSaisie::CMasqueEntryError>(field->m_entryError, true, 0,
                                                                        field->m_interviewPosition));
  for (int type = 0; type <= 4; ++type) {
    SCOPED_TRACE(type);
    CInternetOptions o;
    o.ErrorDisplayType = static_cast<std::int16_t>(type);
    o.SetErrorControlBefore("<i>");
    o.SetErrorControlAfter("</i>");
    const std::string form =
        duvodi::testrun::RenderScreen(o, *screen, nullptr, errors, "<form>", *q, m).m_form;
    std::size_t count = 0;
    // The search goes on one character after each hit and counts the places where the text stands.
    // It stops before the accented letter, so the way that letter is written does not matter.
    for (std::size_t at = form.find("Valeur refus"); at != std::string::npos; at = form.find("Valeur refus", at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << form;
    // The markers set for field errors go around the text in type 0 alone, so their presence shows
    // where the single occurrence stands.
    EXPECT_EQ(form.find("<i>") != std::string::npos, type == 0) << form;
  }
}

TEST(WebSettingsPages, AScreensOwnSettingsReplaceTheQuestionnairesWhereTheyDoNotFollowThem) {
  CInternetOptions questionnaire;
  questionnaire.SetHeader("Q header");
  questionnaire.SetFooter("Q footer");
  questionnaire.PreviousVisible = true;
  CEcran screen;
  // Each value on a screen has its own switch for following the questionnaire. Setting a value
  // does not turn that switch off, so the header and the Previous button do it themselves below.
  CInternetOptions& own = screen.EditWebOptions();
  own.SetHeader("E header");
  own.UseDefaultHeader = false;
  own.SetFooter("E footer");  // follows the questionnaire's
  own.PreviousVisible = false;
  own.UseDefaultPrevious = false;
  // The merged settings are returned as a new object, and the questionnaire's own are left as they
  // were, which the last check relies on.
  const CInternetOptions o = duvodi::testrun::EffectiveWebOptions(questionnaire, screen);
  EXPECT_EQ(o.Header, "E header");
  EXPECT_EQ(o.Footer, "Q footer");
  EXPECT_FALSE(o.PreviousVisible);
  // A screen nobody has edited follows the questionnaire in all its settings, so the result must
  // equal them as a whole.
  EXPECT_EQ(duvodi::testrun::EffectiveWebOptions(questionnaire, CEcran()), questionnaire);
}
