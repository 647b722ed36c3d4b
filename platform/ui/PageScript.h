// Scripts run in a web view's page, waiting for each one's own result.
//
// wxWebView::RunScript keeps one result per view: a script started while
// another waits (from a load or navigation handler run inside the wait)
// takes the other's result, and its own then arrives later as an event,
// which crashes once the view is gone. Here each call waits for its own
// result, and a result arriving after its view is destroyed touches nothing.
#pragma once

#include <string>

class wxWebView;

namespace platform::ui {

// Runs `script` in the page and waits at most `timeoutMs` for it. True when
// it ran without an exception and the view still exists; `result` gets the
// value as text (objects as JSON). False when it threw, timed out, or the
// view was destroyed meanwhile: the caller must then leave the view alone.
bool RunPageScript(wxWebView& view, const std::string& script, std::string* result = nullptr,
                   int timeoutMs = 10000);

// Delivers what the page posts to window.webkit.messageHandlers.<channel>
// to the view as wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED (objects as JSON).
// wxWebView::AddScriptMessageHandler also runs a script and serves events
// until it answers: a view destroyed meanwhile (its page dropped by one of
// those events) is reached by that late answer. This runs no script and
// serves nothing, so it may be called as soon as the view is made.
bool ListenToPage(wxWebView& view, const std::string& channel);

}  // namespace platform::ui
