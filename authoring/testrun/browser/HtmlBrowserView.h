// CHtmlBrowserView: an embedded browser (wxWebView) whose navigations the
// program intercepts. As the mirror view it lets each file address through
// once (asking the parent first) and never intercepts http; as the run view
// it turns "kvmsg_" addresses (and chunked ones) into page messages. Page
// messages go to the message handler; a navigation handler's true answer
// cancels the navigation.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <string>

#include "authoring/testrun/browser/BrowserRules.h"

class wxWebView;
class wxWebViewEvent;

namespace duvodi::testrun {

class CHtmlBrowserView : public wxPanel {
 public:
  enum class Mode { Mirror, Run };
  CHtmlBrowserView(wxWindow* parent, wxWindowID id, Mode mode);

  std::function<void(const std::string&)> m_onPageMessage;
  std::function<bool(const std::string&)> m_onNavigation;  // true: handled, cancel
  std::function<void(const std::string&)> m_onLoaded;      // every page shown
  // Offered every navigation before anything else; true cancels it.
  std::function<bool(const std::string&)> m_onAddress;

  void Navigate(const std::string& address);
  void SetPage(const std::string& html, const std::string& baseUrl);
  void ExecScript(const std::string& script);
  // Presses the page's Next (0), Previous (1) or stay (2) button.
  bool PressButton(int which);
  std::string GetCurrentUrl() const;
  std::string GetPageSource() const;
  bool IsBusy() const;
  wxWebView* GetWebView() const { return m_view; }
  static bool IsAvailable();

 private:
  void OnNavigating(wxWebViewEvent& event);
  void OnLoaded(wxWebViewEvent& event);
  Mode m_mode;
  wxWebView* m_view = nullptr;
  CLetThroughList m_letThrough;
  CPageMessageAssembler m_chunks;
  bool m_navigatingSelf = false;
};

}  // namespace duvodi::testrun
