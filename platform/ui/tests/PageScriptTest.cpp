// Page scripts run from the web view's own handlers while another waits:
// each gets its own result, and none is left over to arrive later.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include <string>

#include "platform/ui/PageScript.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace platform::ui {
namespace {

TEST(PageScriptTest, AScriptRunFromAHandlerWhileAnotherWaitsGetsItsOwnResult) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no browser engine";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Page", wxPoint(40, 40), wxSize(300, 200));
  wxWebView* view = wxWebView::New(frame, wxID_ANY);
  bool loaded = false;  // the blank page first, the one set after it
  view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent&) { loaded = true; });
  int leftOver = 0;
  view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [&](wxWebViewEvent&) { ++leftOver; });
  // The page's navigation reaches the handler before the script that made it
  // has answered, so the handler's script runs inside the first one's wait.
  std::string inner;
  int nested = 0;
  view->Bind(wxEVT_WEBVIEW_NAVIGATING, [&](wxWebViewEvent& event) {
    if (!event.GetURL().StartsWith("http://nested.invalid/")) return;
    event.Veto();
    ++nested;
    RunPageScript(*view, "'inner ' + document.title", &inner);
  });
  view->SetPage("<html><head><title>ready</title></head><body>page</body></html>", "about:blank");
  frame->Show();
  // The first page starts the engine's own processes, which on a loaded
  // machine took over a minute: the page and its first script are awaited
  // apart, each as long as the engine may take (the page loads only once).
  std::string ready;
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return loaded && RunPageScript(*view, "document.title", &ready, 60000) && ready == "ready"; }, 180000))
      << "the page never showed its title: \"" << ready << "\"";

  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"window.location.href = 'http://nested.invalid/a'; 'outer'", "outer"},
      {"window.location.href = 'http://nested.invalid/b'; [1, 'two']", "[1,\"two\"]"},
      {"window.location.href = 'http://nested.invalid/c'; 1 + 1 == 2", "true"},
  };
  // Rounds, as the order in which the engine answers varies from run to run.
  for (int round = 0; round < 5; ++round)
    for (const auto& c : cases) {
      SCOPED_TRACE(c.script);
      inner.clear();
      const int before = nested;
      std::string outer;
      ASSERT_TRUE(RunPageScript(*view, c.script, &outer));
      EXPECT_EQ(outer, c.expected);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return nested > before && !inner.empty(); }));
      EXPECT_EQ(inner, "inner ready");
    }
  std::string thrown;
  EXPECT_FALSE(RunPageScript(*view, "throw new Error('no')", &thrown));
  nuvtest::PumpRounds(20);
  EXPECT_EQ(leftOver, 0);
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

}  // namespace
}  // namespace platform::ui
