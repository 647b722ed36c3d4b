// CServerDebugRelay: the debug window of the server's interviews. Messages
// that only inform (script errors, unknown shortcuts, ODBC errors) go on to
// the host's window as they come. A routing or page script to debug opens
// the debugger, which is a window: on the user-interface thread it opens at
// once; on the server thread the relay hands a copy of the interview and of
// its questionnaire to the user-interface thread and waits, still holding
// the server's lock, until the debugger closes or the server cancels it.
//
// While the server thread waits for the user-interface thread, or while the
// debugger runs within the user-interface thread's own page work, that
// thread must not wait for the server's lock (`UiMustNotWait`); what it
// could not do then is parked and posted again once the debugger is done.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "nuvcmn/interview/DebugWindow.h"

namespace duvodi::testrun {

class ITestServerHost;

class CServerDebugRelay : public IMasqueDebugWindow {
 public:
  // Built on the user-interface thread.
  explicit CServerDebugRelay(ITestServerHost& host);
  ~CServerDebugRelay() override;
  CServerDebugRelay(const CServerDebugRelay&) = delete;
  CServerDebugRelay& operator=(const CServerDebugRelay&) = delete;

  long PostDebugMessage(int message, long wparam, const std::string& text) override;
  long PostScriptError(const SScriptError& error) override;
  long PostOdbcError(int message, const std::string& error, const std::string& query) override;
  long PostRoutingScriptDebug(CMasqueSaisie& interview, int routing,
                              const std::string& script) override;
  long PostInLineScriptDebug(const SInLineScriptDebug& record) override;

  bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }
  // Whether the user-interface thread would wait for itself on the server's lock.
  bool UiMustNotWait() const;
  // Waits at most `limit` for a debugger to be asked for or to end.
  void WaitForChange(std::chrono::milliseconds limit) const;
  // A page request the user-interface thread could not serve while a debugger
  // was pending; posted to the host again when none is.
  void Park(int requestId, int interviewNumber);
  // Ends every wait now; with `forever`, later debug requests are not shown.
  void Cancel(bool forever);

 private:
  struct SState;
  struct SCall;
  bool Await(const std::shared_ptr<SCall>& call);
  static void Serve(const std::shared_ptr<SState>& state, const std::shared_ptr<SCall>& call);

  ITestServerHost& m_host;
  std::thread::id m_uiThread;
  std::shared_ptr<SState> m_state;  // shared with the calls posted to the user-interface thread
};

}  // namespace duvodi::testrun
