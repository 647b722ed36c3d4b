/*
 * Carries script debugger calls from the server's thread to the user-interface thread and makes
 * the server wait for them. A call from the server gets copies of the interview and questionnaire,
 * is posted through Await, run by Serve and released through a shared condition variable; a call
 * already on the user-interface thread runs directly. While a debugger is pending, page requests
 * can be parked and are posted again afterwards. The mutex in the shared state guards the
 * counters, the lists and the done and cancelled marks.
 */
#include "authoring/testrun/engine/ServerDebugRelay.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace duvodi::testrun {

namespace {

// Compared before and after a debugger runs, so the host is told only of a real change.
struct SDebugFlags {
  bool condition = false, valueIfTrue = false, valueIfFalse = false;
  bool operator==(const SDebugFlags&) const = default;
};

// Gives null for a missing questionnaire or an index out of range, which callers use as their test
// for a valid routing.
CFiltre* RoutingOf(CQuestionnaire* q, int routing) {
  return q && routing >= 0 && routing < q->GetNbreFiltre() ? q->GetAdrFiltre(routing) : nullptr;
}

SDebugFlags FlagsOf(const CFiltre& f) {
  return {f.m_debugCondition, f.m_debugValueIfTrue, f.m_debugValueIfFalse};
}

void SetFlags(CFiltre& f, const SDebugFlags& flags) {
  f.m_debugCondition = flags.condition;
  f.m_debugValueIfTrue = flags.valueIfTrue;
  f.m_debugValueIfFalse = flags.valueIfFalse;
}

}  // namespace

struct CServerDebugRelay::SState {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  ITestServerHost* host = nullptr;  // none once the server goes
  bool closed = false;
  int waiting = 0;  // server threads waiting for a debugger
  int uiBusy = 0;   // debuggers open within the user-interface thread's page work
  std::vector<std::shared_ptr<SCall>> calls;
  std::vector<std::pair<int, int>> parked;

  // Posts the parked page requests again once no debugger is pending.
  void RepostIfIdle() {
    // The list is swapped out under the lock and posted after it is released, so a host that calls
    // back into the relay does not meet a mutex this thread already holds.
    std::vector<std::pair<int, int>> again;
    ITestServerHost* to = nullptr;
    {
      std::lock_guard lock(mutex);
      if (waiting > 0 || uiBusy > 0 || !host) return;
      again.swap(parked);
      to = host;
    }
    for (const auto& [id, number] : again) to->PostUiRequest(id, number);
  }
};

// One debugger asked for by the server thread. The copies are the
// debugger's alone: the server's interview goes on without them should the
// wait be cancelled while the debugger is still open.
struct CServerDebugRelay::SCall {
  IMasqueDebugWindow* window = nullptr;
  // Declared before the interview that points to it, so it is destroyed after it.
  std::unique_ptr<CQuestionnaire> questionnaire;
  std::unique_ptr<CMasqueSaisie> interview;
  bool inLine = false;
  int routing = -1;
  std::string script;
  SInLineScriptDebug record;
  bool done = false, cancelled = false;  // under the state's mutex
};

// The constructing thread is taken as the user-interface thread, so the relay must be created
// there.
CServerDebugRelay::CServerDebugRelay(ITestServerHost& host)
    : m_host(host), m_uiThread(std::this_thread::get_id()), m_state(std::make_shared<SState>()) {
  m_state->host = &host;
}

// Releases waiting server threads and detaches the host. A call still queued holds the state by
// shared pointer and finds it closed.
CServerDebugRelay::~CServerDebugRelay() { Cancel(true); }

long CServerDebugRelay::PostDebugMessage(int message, long wparam, const std::string& text) {
  IMasqueDebugWindow* window = m_host.GetDebugWindow();
  return window ? window->PostDebugMessage(message, wparam, text) : 0;
}

long CServerDebugRelay::PostScriptError(const SScriptError& error) {
  IMasqueDebugWindow* window = m_host.GetDebugWindow();
  return window ? window->PostScriptError(error) : 0;
}

long CServerDebugRelay::PostOdbcError(int message, const std::string& error,
                                      const std::string& query) {
  IMasqueDebugWindow* window = m_host.GetDebugWindow();
  return window ? window->PostOdbcError(message, error, query) : 0;
}

// Returns 0 on each path; what the debugger changed comes back through the routing's debug flags.
long CServerDebugRelay::PostRoutingScriptDebug(CMasqueSaisie& interview, int routing,
                                               const std::string& script) {
  IMasqueDebugWindow* window = m_host.GetDebugWindow();
  CQuestionnaire* live = interview.GetQuestionnaire();
  CFiltre* liveRouting = RoutingOf(live, routing);
  if (!window || !liveRouting) return 0;
  // Running directly is necessary here: a thread that waited for a call posted to itself would
  // never get to serve it. The busy count covers the time the debugger is open.
  if (OnUiThread()) {
    const SDebugFlags before = FlagsOf(*liveRouting);
    {
      std::lock_guard lock(m_state->mutex);
      ++m_state->uiBusy;
    }
    window->PostRoutingScriptDebug(interview, routing, script);
    {
      std::lock_guard lock(m_state->mutex);
      --m_state->uiBusy;
    }
    m_state->changed.notify_all();
    if (FlagsOf(*liveRouting) != before) m_host.KeepRoutingDebugFlags(routing, *liveRouting);
    m_state->RepostIfIdle();
    return 0;
  }
  auto call = std::make_shared<SCall>();
  call->window = window;
  call->routing = routing;
  call->script = script;
  call->questionnaire = std::make_unique<CQuestionnaire>(*live);
  call->interview = std::make_unique<CMasqueSaisie>(interview);
  // Ties the interview copy to the questionnaire copy, so that the debugger works on the pair and
  // not on the live questionnaire.
  call->interview->SetQuestionnaire(call->questionnaire.get());
  call->interview->SetDebugWindow(window);
  // False means the debugger was cancelled or could not be posted, and the live flags then stay as
  // they were.
  if (!Await(call)) return 0;
  // The server's own routing follows what the debugger's copy was given.
  if (CFiltre* shown = RoutingOf(call->questionnaire.get(), routing))
    SetFlags(*liveRouting, FlagsOf(*shown));
  return 0;
}

long CServerDebugRelay::PostInLineScriptDebug(const SInLineScriptDebug& record) {
  IMasqueDebugWindow* window = m_host.GetDebugWindow();
  if (!window || !record.interview || !record.interview->GetQuestionnaire()) return 0;
  if (OnUiThread()) {
    {
      std::lock_guard lock(m_state->mutex);
      ++m_state->uiBusy;
    }
    window->PostInLineScriptDebug(record);
    {
      std::lock_guard lock(m_state->mutex);
      --m_state->uiBusy;
    }
    m_state->changed.notify_all();
    m_state->RepostIfIdle();
    return 0;
  }
  auto call = std::make_shared<SCall>();
  call->window = window;
  call->inLine = true;
  call->questionnaire = std::make_unique<CQuestionnaire>(*record.interview->GetQuestionnaire());
  call->interview = std::make_unique<CMasqueSaisie>(*record.interview);
  call->interview->SetQuestionnaire(call->questionnaire.get());
  call->interview->SetDebugWindow(window);
  // The record is copied whole and then pointed at the interview copy; left alone, it would still
  // lead the debugger to the live interview.
  call->record = record;
  call->record.interview = call->interview.get();
  Await(call);
  return 0;
}

// Blocks the calling thread until the debugger has ended or the wait is given up, and returns true
// only if it ended. A closed relay returns at once without counting the call.
bool CServerDebugRelay::Await(const std::shared_ptr<SCall>& call) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->closed) return false;
    ++m_state->waiting;
    m_state->calls.push_back(call);
  }
  // A user-interface thread waiting for the server's lock gives up now.
  m_state->changed.notify_all();
  // Posted without the lock, as Serve takes the same mutex. The lambda holds the state and the
  // call themselves, not the relay.
  const bool posted = m_host.PostUiCall([state = m_state, call] { Serve(state, call); });
  bool done = false;
  {
    std::unique_lock lock(m_state->mutex);
    // Nobody will serve a call that was not posted, so it is cancelled here or the wait would not
    // end. The condition also covers a debugger that ended before the wait began.
    if (!posted) call->cancelled = true;
    m_state->changed.wait(lock, [&] { return call->done || call->cancelled; });
    done = call->done;
    --m_state->waiting;
    std::erase(m_state->calls, call);
  }
  m_state->changed.notify_all();
  m_state->RepostIfIdle();
  return done;
}

// Runs on the user-interface thread. A call cancelled while queued is dropped before any window
// opens.
void CServerDebugRelay::Serve(const std::shared_ptr<SState>& state,
                              const std::shared_ptr<SCall>& call) {
  {
    std::lock_guard lock(state->mutex);
    if (call->cancelled || state->closed) return;
    ++state->uiBusy;
  }
  SDebugFlags before, after;
  CFiltre* shown = RoutingOf(call->questionnaire.get(), call->routing);
  if (call->inLine) {
    call->window->PostInLineScriptDebug(call->record);
  } else if (shown) {
    before = FlagsOf(*shown);
    call->window->PostRoutingScriptDebug(*call->interview, call->routing, call->script);
    after = FlagsOf(*shown);
  }
  ITestServerHost* host = nullptr;
  {
    std::lock_guard lock(state->mutex);
    // The count and the done mark change under one lock, so a waiter sees both together.
    --state->uiBusy;
    call->done = true;
    host = state->host;
  }
  state->changed.notify_all();
  if (host && shown && after != before) host->KeepRoutingDebugFlags(call->routing, *shown);
  // With waiting at 1 and uiBusy back at 0 this posts nothing yet; Await then lowers waiting to 0
  // and its own repost sends the parked requests. Whichever finishes last does it.
  state->RepostIfIdle();
}

// True while a server thread may depend on this thread for its debugger; blocking on the server
// then could leave each waiting for the other.
bool CServerDebugRelay::UiMustNotWait() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->waiting > 0 || m_state->uiBusy > 0;
}

// Can return on a change, at the limit or without cause, so the caller must look at the state
// again.
void CServerDebugRelay::WaitForChange(std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_state->mutex);
  m_state->changed.wait_for(lock, limit);
}

// A request parked when no debugger is pending is posted again straight away by the last step.
void CServerDebugRelay::Park(int requestId, int interviewNumber) {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->parked.emplace_back(requestId, interviewNumber);
  }
  // The debugger may have ended between the caller's look and now.
  m_state->RepostIfIdle();
}

// Without forever, just the present waits are given up and later debugger calls are still
// accepted. With it, parked requests are discarded and new calls refused. A debugger already open
// is not closed; it goes on with its copies.
void CServerDebugRelay::Cancel(bool forever) {
  {
    std::lock_guard lock(m_state->mutex);
    if (forever) {
      m_state->closed = true;
      m_state->host = nullptr;
      m_state->parked.clear();
    }
    for (auto& call : m_state->calls) call->cancelled = true;
  }
  m_state->changed.notify_all();
}

}  // namespace duvodi::testrun
