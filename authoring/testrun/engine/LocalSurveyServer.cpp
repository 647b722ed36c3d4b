/*
 * Turns each browser request into one page, redirect or script over interviews kept in a map by
 * number. A run starts with StartSurvey, which creates the interview and returns an identity page;
 * SetIdentity stores what that page reports and redirects to DoInterview, which builds the current
 * screen, and posted pages then move the interview on. DoInterview is split in two: Dispatch
 * stores the request in m_pending and HandleUiRequest finishes it on the other thread. The
 * interviews, pending requests and test questionnaire are changed under m_mutex; when m_shownMutex
 * is needed too, it is taken second.
 */
#include "authoring/testrun/engine/LocalSurveyServer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <thread>

#include "authoring/testrun/engine/EngineBridge.h"
#include "authoring/testrun/engine/FixedPages.h"
#include "authoring/testrun/engine/MasqueSaisieZelphi.h"
#include "authoring/testrun/engine/PageProduction.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace duvodi::testrun {

// m_interview works over a plain pointer to the questionnaire, so m_questionnaire must hold the
// same object. It is declared first and therefore destroyed last, after the interview that uses
// it.
struct CLocalSurveyServer::Interview {
  std::shared_ptr<CQuestionnaire> m_questionnaire;  // kept alive while the interview runs over it
  std::unique_ptr<CMasqueSaisieZelphi> m_interview;
  EntryErrors m_carried;
  // Moved forward by DoInterview and by the posted page actions; FreeEndedInterviews measures the
  // idle time from here.
  std::chrono::steady_clock::time_point m_lastUsed = std::chrono::steady_clock::now();
  bool m_window = false;  // started by the designer's test-run window
};

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A day count with the time as the fraction, on the scale where the Unix epoch is day 25569: a
// time of 43200 seconds gives 25569.5. No time zone is applied.
double Now() { return static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0; }

// The page beyond the cap of live interviews, in the program's language.
std::string BusyPage() {
  std::string text;
  // The fallback literal is split after \xA9 because a hex escape takes in as many hex digits as
  // follow, and the "e" of "essayez" is one.
  if (!platform::strings::LoadString(64906, text))
    text = "Trop d'interviews de test sont en cours. R\xC3\xA9" "essayez plus tard.";
  return "<!DOCTYPE html>\r\n<html>\r\n<head><meta charset=\"utf-8\" /><title>503</title></head>\r\n"
         "<body>\r\n<h1 id=\"nuvBusy\">" + HtmlText(text) + "</h1>\r\n</body>\r\n</html>\r\n";
}

std::string CompletedText() {
  std::string text;
  if (!platform::strings::LoadString(63652, text))
    text =
        "Ce questionnaire est compl\xC3\xA9t\xC3\xA9. Souhaitez-vous commencer un nouveau "
        "questionnaire ?";
  return text;
}

}  // namespace

namespace {

// A key only the designer's window knows: its interviews are not counted
// against the cap other clients of the server share.
std::string NewWindowKey() {
  // Four draws of eight hex digits give a key of 32 characters. The zero padding keeps the length
  // fixed: a draw of 255 becomes "000000ff".
  std::random_device random;
  std::string key;
  for (int i = 0; i < 4; ++i) {
    // Eight digits and the terminating zero.
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    key += part;
  }
  return key;
}

}  // namespace

// The key is drawn once and stays the same for the life of the server, so start addresses already
// handed to the window stay valid when the engine is started again.
CLocalSurveyServer::CLocalSurveyServer(ITestServerHost& host) : m_host(host), m_windowKey(NewWindowKey()) {}

CLocalSurveyServer::~CLocalSurveyServer() {
  // A server thread waiting for a debugger goes on, so that the bridge's
  // thread can end; then no request arrives while the interviews go.
  m_relay.Cancel(true);
  // The bridge goes before the lock is taken: its thread needs m_mutex to finish a request, so
  // holding the mutex here while that thread ends could block both.
  m_bridge.reset();
  std::lock_guard lock(m_mutex);
  m_interviews.clear();
}

// Callers must check owns_lock() before touching the guarded state. Off the user-interface thread
// this is a plain blocking lock. On it, the lock is tried in short waits of 2 ms, and the loop
// gives up as soon as the relay says this thread must not wait.
std::unique_lock<std::mutex> CLocalSurveyServer::UiLock() const {
  std::unique_lock lock(m_mutex, std::defer_lock);
  if (!m_relay.OnUiThread()) {
    lock.lock();
    return lock;
  }
  // The server thread may ask for a debugger while this thread waits.
  while (!m_relay.UiMustNotWait() && !lock.try_lock())
    m_relay.WaitForChange(std::chrono::milliseconds(2));
  return lock;
}

void CLocalSurveyServer::RefreshQuestionnaire() {
  // The copy is made before the lock is taken, so the server thread is not held up by the copying.
  // If the lock is not obtained, the copy is dropped and the previous one stays in use.
  std::unique_ptr<CQuestionnaire> copy = m_host.MakeTestQuestionnaire();
  auto lock = UiLock();
  if (!lock.owns_lock()) return;
  // A null copy from the host leaves the previous questionnaire in place. Replacing it does not
  // disturb running interviews, since each shares ownership of the copy it runs over.
  if (copy) m_testQuestionnaire = std::move(copy);
  std::string name = m_testQuestionnaire ? m_testQuestionnaire->GetName() : std::string();
  // The name is written with both mutexes held, so a reader needs just one of them: GetSurveyName
  // takes m_shownMutex, while the request handling reads the name under m_mutex.
  std::lock_guard shown(m_shownMutex);
  m_surveyName = EscapeSurveyName(name.empty() ? "TestSurvey" : name);
}

// With no engine to wait for, the server counts as ready at once.
void CLocalSurveyServer::StartDetached(Sender send) {
  RefreshQuestionnaire();
  m_send = std::move(send);
  m_ready = true;
}

bool CLocalSurveyServer::Start(const std::string& tempFolder, const std::string& scriptPath,
                               const SEngineSettings& settings, const std::function<void()>& pump) {
  RefreshQuestionnaire();
  m_settings = settings;
  m_tempFolder = tempFolder;
  m_testScriptPath = scriptPath;
  std::vector<std::string> resources = {tempFolder}, scripts = {scriptPath};
  {
    std::lock_guard lock(m_mutex);
    if (m_testQuestionnaire && !m_testQuestionnaire->GetInternetOptions().ResourceTestPath.empty())
      resources.push_back(m_testQuestionnaire->GetInternetOptions().ResourceTestPath);
  }
  // Must be cleared before the bridge starts. On a restart it is still true from the earlier run,
  // and the wait below would end before the new engine has answered.
  m_ready = false;
  m_bridge = std::make_unique<CEngineBridge>(GetSurveyName(), resources, scripts,
                                             settings.m_nodePath, settings.m_scriptPath,
                                             settings.m_socketPort, settings.m_webPort);
  if (settings.m_showOutput) m_bridge->SetShowOutput(settings.m_showOutput);
  m_bridge->SetWebHost(settings.m_webHost);
  CEngineBridge* bridge = m_bridge.get();
  // The lambda holds a plain pointer to the bridge, so it must not be called once that bridge is
  // gone; the failure path below clears m_send for this reason.
  m_send = [bridge](int id, const PageResult& r) {
    if (r.m_redirect)
      bridge->SendRedirect(id, r.m_redirectUrl);
    else
      bridge->SendPrint(id, r.m_contentType, r.m_message, r.m_status);
  };
  m_bridge->Start([this](int, const std::string& message) { m_host.ReportError(message); },
                  [this](int, int webPort) {
                    // The port is stored before the flag, so whoever sees m_ready true also reads
                    // the port of this engine.
                    m_webPort = webPort;
                    m_ready = true;
                  },
                  [this](int id, const std::string& method, const std::string& url,
                         const std::string& params) { OnBridgeRequest(id, method, url, params); });
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.m_waitMilliseconds);
  // Ends on whichever comes first: the engine is ready, the time is up, or the bridge has stopped
  // running. With the default limit of 10200 ms and sleeps of 20 ms that is at most about 510
  // rounds.
  while (!m_ready && std::chrono::steady_clock::now() < deadline && m_bridge->IsRunning()) {
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!m_ready) {
    m_bridge.reset();
    m_send = nullptr;
    return false;
  }
  return true;
}

bool CLocalSurveyServer::OpenToNetwork(const std::function<void()>& pump) {
  // The bridge is tested as well because Start stores the settings before it knows the outcome.
  // After a failed attempt the address already reads as open but there is no bridge, and a new
  // call must try again.
  if (IsOpenToNetwork() && m_bridge) return true;
  SEngineSettings settings = m_settings;
  settings.m_webHost = kEveryAddress;
  m_relay.Cancel(false);
  // The old engine is ended before the new one starts, since both are given the same ports.
  // m_interviews is not touched, so running tests go on with the new engine.
  m_bridge.reset();
  return Start(m_tempFolder, m_testScriptPath, settings, pump);
}

std::string CLocalSurveyServer::GetSurveyName() const {
  std::lock_guard lock(m_shownMutex);
  return m_surveyName;
}

std::string CLocalSurveyServer::GetInterviewUrl(long number) const {
  // The host is localhost even when the web side listens on every address; this URL is for a
  // browser on the same machine.
  return "http://localhost:" + std::to_string(m_webPort.load()) + "/design/cgi-bin/" +
         InterviewAddress(GetSurveyName(), number);
}

std::string CLocalSurveyServer::GetStartUrl() const {
  return "http://localhost:" + std::to_string(m_webPort.load()) +
         "/design/cgi-bin/NuvraExt.dll?Action=StartSurvey&Survey=" + GetSurveyName();
}

// StartSurvey requests carrying this key are marked as the window's own, which decides the cap
// they count against.
std::string CLocalSurveyServer::GetWindowStartUrl() const { return GetStartUrl() + "&Window=" + m_windowKey; }

std::vector<SInterviewSummary> CLocalSurveyServer::ListInterviews() const {
  auto lock = UiLock();
  // While a debugger is pending, the list saved by the last successful call is returned; it is
  // empty if there was none.
  if (!lock.owns_lock()) {
    std::lock_guard shown(m_shownMutex);
    return m_lastList;
  }
  std::vector<SInterviewSummary> list;
  for (const auto& [number, i] : m_interviews) {
    SInterviewSummary s;
    s.m_number = number;
    s.m_startTime = i->m_interview->GetStartTime().m_date;
    s.m_browser = i->m_interview->GetBrowser();
    s.m_capabilities = i->m_interview->GetWebCapabilities();
    s.m_position = i->m_interview->m_currentPosition;
    s.m_completed = i->m_interview->IsCompleted();
    list.push_back(std::move(s));
  }
  std::lock_guard shown(m_shownMutex);
  m_lastList = list;
  return list;
}

bool CLocalSurveyServer::HasInterview(long number) const {
  auto lock = UiLock();
  if (!lock.owns_lock()) {
    std::lock_guard shown(m_shownMutex);
    return std::any_of(m_lastList.begin(), m_lastList.end(),
                       [&](const SInterviewSummary& s) { return s.m_number == number; });
  }
  return m_interviews.count(number) != 0;
}

// `work` runs with m_mutex held, and that mutex is not recursive: it must not call back into
// methods of this server that take the lock. The reference is valid just for the duration of the
// call, as the interview may be freed later.
bool CLocalSurveyServer::WithInterview(long number,
                                       const std::function<void(CMasqueSaisie&)>& work) {
  auto lock = UiLock();
  if (!lock.owns_lock()) return false;
  auto it = m_interviews.find(number);
  if (it == m_interviews.end()) return false;
  work(*it->second->m_interview);
  return true;
}

// 0 can mean no messages, no such interview, or a lock that could not be had.
std::size_t CLocalSurveyServer::CarriedMessageCount(long number) const {
  auto lock = UiLock();
  if (!lock.owns_lock()) return 0;
  auto it = m_interviews.find(number);
  return it == m_interviews.end() ? 0 : it->second->m_carried.size();
}

void CLocalSurveyServer::SetPreviewIdentity(const std::string& identity,
                                            const std::string& resolution,
                                            const std::string& capabilities) {
  std::lock_guard lock(m_shownMutex);
  m_previewIdentity = identity;
  m_previewResolution = resolution;
  m_previewCapabilities = capabilities;
}

std::string CLocalSurveyServer::GetScreenPreviewHtml(int screenIndex) {
  // Has to come before UiLock, because it takes the same lock itself.
  RefreshQuestionnaire();
  auto lock = UiLock();
  if (!lock.owns_lock()) return StatusPageText(503);
  if (!m_testQuestionnaire) return StatusPageText(400);
  // The preview works on a copy of its own, so building it cannot change the questionnaire that
  // running interviews share.
  CQuestionnaire copy(*m_testQuestionnaire);
  PendingRequest request;
  SPageContext context{m_surveyName, nullptr, CompletedText()};
  std::lock_guard shown(m_shownMutex);
  return BuildScreenPreview(request, copy, screenIndex, m_host.GetNextTestInterviewNumber(),
                            m_previewIdentity, m_previewResolution, m_previewCapabilities, context)
      .m_message;
}

// Without a sender, as after a failed start, the answer is dropped.
void CLocalSurveyServer::Send(int requestId, const PageResult& result) {
  if (m_send) m_send(requestId, result);
}

void CLocalSurveyServer::OnBridgeRequest(int requestId, const std::string& method,
                                         const std::string& url, const std::string& params) {
  PageResult result;
  if (Dispatch(requestId, method, url, params, result)) Send(requestId, result);
}

std::size_t CLocalSurveyServer::LiveInterviewCount() const {
  std::lock_guard lock(m_mutex);
  return m_interviews.size();
}

// The caller must hold m_mutex, and must not use an interview reference or pointer afterwards
// unless it is known to have survived. An ended interview goes at once, an unfinished one when
// idle for more than the limit, 30 minutes by default.
void CLocalSurveyServer::FreeEndedInterviews() {
  const auto now = std::chrono::steady_clock::now();
  const long shown = m_shownInterview;
  std::erase_if(m_interviews, [&](const auto& entry) {
    if (entry.first == shown) return false;
    const Interview& i = *entry.second;
    return i.m_interview->IsCompleted() || now - i.m_lastUsed > m_idleLimit;
  });
}

PageResult CLocalSurveyServer::StartSurvey(bool window) {
  if (!m_testQuestionnaire) return StatusPage(500);
  // Room is made first, so ended and long-idle interviews do not count towards the cap.
  FreeEndedInterviews();
  auto counted = [&](bool ofWindow) {
    return static_cast<std::size_t>(std::count_if(m_interviews.begin(), m_interviews.end(),
                                                  [&](const auto& e) { return e.second->m_window == ofWindow; }));
  };
  if (window) {
    // The window's own: beyond the cap its oldest idle one goes, never the one shown.
    while (counted(true) >= kMaxLiveInterviews) {
      auto oldest = m_interviews.end();
      for (auto it = m_interviews.begin(); it != m_interviews.end(); ++it)
        if (it->second->m_window && it->first != m_shownInterview &&
            (oldest == m_interviews.end() || it->second->m_lastUsed < oldest->second->m_lastUsed))
          oldest = it;
      if (oldest == m_interviews.end()) break;
      m_interviews.erase(oldest);
    }
  } else if (counted(false) >= kMaxLiveInterviews) {
    PageResult busy;
    busy.Set(BusyPage(), kHtmlType, 503);
    return busy;
  }
  auto entry = std::make_unique<Interview>();
  entry->m_window = window;
  // Shares ownership of the copy, which keeps it alive for this interview after
  // m_testQuestionnaire moves on to a newer one.
  entry->m_questionnaire = m_testQuestionnaire;
  entry->m_interview = std::make_unique<CMasqueSaisieZelphi>(m_testQuestionnaire.get());
  CMasqueSaisieZelphi& m = *entry->m_interview;
  m.SetDebugWindow(&m_relay);
  m.m_enforceMandatory = m_host.GetEnforceMandatory();
  m.SetResourcePath("../Resources/");
  const int number = m_host.GetNextTestInterviewNumber();
  m.SetVersion(m_host.GetTestInterviewVersion());
  // The entry is not in the map yet, so on failure it is simply destroyed on return. The number
  // drawn for it is used up all the same.
  if (!m.Creer(number, 0, true)) return StatusPage(500);
  m.SetStartTime(Now());
  m_interviews[number] = std::move(entry);
  PageResult r;
  r.Set(IdentityPage(m_surveyName, number), kHtmlType, 200);
  return r;
}

PageResult CLocalSurveyServer::SetIdentity(const PendingRequest& request) {
  long number = CStaticTools::ToLong(request.m_parameters.Get("Intvw"));
  auto it = m_interviews.find(number);
  if (it == m_interviews.end()) return StatusPage(404);
  CMasqueSaisieZelphi& m = *it->second->m_interview;
  m.SetWebIdentity(request.m_parameters.Get("nuvraidentity"));
  int width = 0, height = 0;
  const std::string resolution = request.m_parameters.Get("nuvraresolution");
  // Two forms are read: "screen-availWidth:1280,screen-availHeight:720" and "1280x720" both give
  // 1280 and 720. Unless both numbers are found, the resolution is not set.
  if (std::sscanf(resolution.c_str(), "screen-availWidth:%d,screen-availHeight:%d", &width,
                  &height) == 2 ||
      std::sscanf(resolution.c_str(), "%dx%d", &width, &height) == 2)
    m.SetWebResolution(width, height);
  const std::string capabilities = request.m_parameters.Get("nuvracapabilities");
  m.SetWebCapabilities(capabilities);
  // The capabilities are parsed as a property list just to take the browser's name out of its
  // "name" entry; the full text is stored as it came.
  CPropertyList properties;
  properties.SetStringFromCSV(capabilities);
  std::string browser;
  properties.GetProperty("name", browser);
  m.SetBrowser(browser);
  m.EvaluateScreenGroup(0, nullptr);
  PageResult r;
  // The redirect makes the browser ask for DoInterview, which shows the first page.
  r.SetRedirect(InterviewAddress(m_surveyName, number));
  return r;
}

bool CLocalSurveyServer::Dispatch(int requestId, const std::string& method, const std::string& url,
                                  const std::string& params, PageResult& result) {
  std::lock_guard lock(m_mutex);
  PendingRequest request;
  request.m_url = url;
  request.m_method = method;
  // Parameters come from the query part of the URL: "/x?Action=ShowPage&ScreenIdx=2" is parsed
  // from "Action" on. Without a "?" the separate params text is used.
  if (method == "GET") {
    auto q = url.find('?');
    request.m_parameters.Parse(q == std::string::npos ? std::string_view(params)
                                                      : std::string_view(url).substr(q + 1));
  } else if (method == "POST") {
    request.m_parameters.Parse(params);
  } else {
    result = StatusPage(400);
    return true;
  }
  const std::string action = request.m_parameters.Get("Action");
  // A lookup through this also counts as use of the interview and restarts its idle time.
  auto findInterview = [&]() -> Interview* {
    auto it = m_interviews.find(CStaticTools::ToLong(request.m_parameters.Get("Intvw")));
    if (it == m_interviews.end()) return nullptr;
    it->second->m_lastUsed = std::chrono::steady_clock::now();
    return it->second.get();
  };

  if (method == "GET") {
    if (EqualsNoCase(action, "StartSurvey")) {
      result = StartSurvey(request.m_parameters.Get("Window") == m_windowKey);
    } else if (EqualsNoCase(action, "DoInterview")) {
      long number = CStaticTools::ToLong(request.m_parameters.Get("Intvw"));
      auto found = m_interviews.find(number);
      if (found == m_interviews.end()) {
        result = StatusPage(404);
        return true;
      }
      found->second->m_lastUsed = std::chrono::steady_clock::now();
      // The request is stored before the host is told, because HandleUiRequest finds it by its id.
      // The interview number was read earlier, as the move empties `request`.
      m_pending[requestId] = std::move(request);
      m_host.PostUiRequest(requestId, static_cast<int>(number));
      // False tells OnBridgeRequest to send nothing; HandleUiRequest answers this id later.
      return false;
    } else if (EqualsNoCase(action, "SetIdentity")) {
      result = SetIdentity(request);
    } else if (EqualsNoCase(action, "ShowPage")) {
      if (!m_testQuestionnaire) {
        result = StatusPage(400);
        return true;
      }
      CQuestionnaire copy(*m_testQuestionnaire);
      SPageContext context{m_surveyName, nullptr, CompletedText()};
      std::lock_guard shown(m_shownMutex);
      result = BuildScreenPreview(
          request, copy,
          static_cast<int>(CStaticTools::ToLong(request.m_parameters.Get("ScreenIdx"))),
          m_host.GetNextTestInterviewNumber(), m_previewIdentity, m_previewResolution,
          m_previewCapabilities, context);
    } else {
      result = StatusPage(400);
    }
    return true;
  }

  // POST: actions compared case-sensitively.
  if (action == "NextPage" || action == "EvaluateRouting" || action == "DoLiveRouting" ||
      action == "GoTo") {
    Interview* i = findInterview();
    if (!i) {
      result = StatusPage(404);
      return true;
    }
    const std::string position = request.m_parameters.Get("Position");
    // A missing or non-numeric position is refused before the submitted answers are processed.
    if (position.empty() || !CStaticTools::EstLong(position)) {
      result = StatusPage(400);
      return true;
    }
    // The context points at the interview's own carried messages, so those left by this submission
    // are there when HandleUiRequest builds the next page.
    SPageContext context{m_surveyName, &i->m_carried, CompletedText()};
    result = ProcessSubmittedPage(request, *i->m_interview,
                                  static_cast<int>(CStaticTools::ToLong(position)), context);
    // May free the interview `i` points to, so `i` must not be used after this. The result is
    // already built by then.
    if (i->m_interview->IsCompleted()) FreeEndedInterviews();
  } else if (action == "getChapters") {
    Interview* i = findInterview();
    if (!i) {
      result = StatusPage(404);
      return true;
    }
    const std::string position = request.m_parameters.Get("Position");
    // Here a position that is not a number counts as 0 instead of being refused.
    int p = CStaticTools::EstLong(position) ? static_cast<int>(CStaticTools::ToLong(position)) : 0;
    result.Set("NuvraScript.updateChapters(" + i->m_interview->GetChaptersToJson(p) + ");",
               "application/javascript", 200);
  } else if (action == "SetIdentity") {
    result = SetIdentity(request);
  } else if (action == "StartStopRecording" || action == "StartStopBroadcast" ||
             action == "SelectFile") {
    result = StatusPage(501);
  } else {
    result = StatusPage(400);
  }
  return true;
}

void CLocalSurveyServer::HandleUiRequest(int requestId, int interviewNumber) {
  // The designer's changes show on the next page of a running test.
  std::unique_ptr<CQuestionnaire> fresh = m_host.MakeTestQuestionnaire();
  PageResult result;
  {
    auto lock = UiLock();
    if (!lock.owns_lock()) {
      // The request stays in m_pending, so a later call with the same id still finds it. That call
      // makes a fresh copy again, and this one is dropped.
      m_relay.Park(requestId, interviewNumber);
      return;
    }
    auto pending = m_pending.find(requestId);
    if (pending == m_pending.end()) {
      result = StatusPage(404);
    } else {
      // Taken out of the map before it is answered, so a second call with the same id finds
      // nothing and gives 404.
      PendingRequest request = std::move(pending->second);
      m_pending.erase(pending);
      auto it = m_interviews.find(interviewNumber);
      if (it == m_interviews.end()) {
        result = StatusPage(404);
      } else {
        Interview& i = *it->second;
        // Only the interview being shown moves to the new copy; the others keep theirs until their
        // own next page. If the host gave no copy, the interview goes on with the one it has.
        if (fresh) {
          m_testQuestionnaire = std::shared_ptr<CQuestionnaire>(std::move(fresh));
          i.m_questionnaire = m_testQuestionnaire;
          i.m_interview->SetQuestionnaire(m_testQuestionnaire.get());
        }
        std::unique_ptr<CEcran> screen;
        SPageContext context{m_surveyName, &i.m_carried, CompletedText()};
        // No further screen means the interview is over: it is marked completed and the closing
        // page is sent instead.
        if (!i.m_interview->AvancerEcran(screen, nullptr, nullptr, true) || !screen) {
          i.m_interview->SetCompleted(true);
          // For the window's own interview the key is appended to the survey name, as in
          // "Demo&Window=<key>", so that a new interview started from the closing page is again
          // counted as the window's.
          result.Set(
              CompletedPage(i.m_window ? m_surveyName + "&Window=" + m_windowKey : m_surveyName,
                            context.m_completedText,
                            i.m_interview->GetQuestionnaire()->GetInternetOptions().FinalPage),
              kHtmlType, 200);
          // Comes after the page is built, because it may destroy the interview that `i` refers
          // to.
          FreeEndedInterviews();
        } else {
          i.m_interview->PreparerEcran(*screen, true, true);
          result = BuildPage(request, *i.m_interview, *screen, i.m_interview->m_currentPosition,
                             i.m_carried, context);
        }
      }
    }
  }
  // Sent after the lock's block has closed, so the server thread can go on with other requests
  // meanwhile.
  Send(requestId, result);
}

}  // namespace duvodi::testrun
