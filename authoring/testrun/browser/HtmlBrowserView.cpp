/*
 * Wraps a web view and decides, for each navigating event, whether the page may go on, carries a
 * message or needs the owner's answer. The address handler is asked first, then the mode chooses
 * the path: Run looks only for page messages, Mirror consults the let-through list before that.
 * Both paths collect message pieces in the same assembler.
 */
#include "authoring/testrun/browser/HtmlBrowserView.h"

#include <wx/sizer.h>
#include <wx/webview.h>

#include "platform/ui/PageScript.h"

namespace duvodi::testrun {

bool CHtmlBrowserView::IsAvailable() {
  return wxWebView::IsBackendAvailable(wxWebViewBackendDefault);
}

CHtmlBrowserView::CHtmlBrowserView(wxWindow* parent, wxWindowID id, Mode mode)
    : wxPanel(parent, id), m_mode(mode) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Without a backend m_view stays null, so the methods that use it test it first and then do
  // nothing or return an empty or false result.
  if (IsAvailable()) {
    m_view = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr);
    sizer->Add(m_view, 1, wxEXPAND);
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHtmlBrowserView::OnNavigating, this);
    m_view->Bind(wxEVT_WEBVIEW_LOADED, &CHtmlBrowserView::OnLoaded, this);
  }
  SetSizer(sizer);
}

// The list entry must go before LoadURL, because the load leads to the navigating event that
// consults the list.
void CHtmlBrowserView::Navigate(const std::string& address) {
  if (!m_view) return;
  // An address the program opens itself is let through once more.
  m_letThrough.Navigating(address);
  m_view->LoadURL(wxString::FromUTF8(address));
}

void CHtmlBrowserView::SetPage(const std::string& html, const std::string& baseUrl) {
  if (m_view) m_view->SetPage(wxString::FromUTF8(html), wxString::FromUTF8(baseUrl));
}

void CHtmlBrowserView::ExecScript(const std::string& script) {
  // Each script waits for its own result: a page message handled inside
  // another script's wait may run one too.
  if (m_view) platform::ui::RunPageScript(*m_view, script);
}

// False covers no view, a failed script and no matching button alike.
bool CHtmlBrowserView::PressButton(int which) {
  if (!m_view) return false;
  std::string result;
  if (!platform::ui::RunPageScript(*m_view, PressButtonScript(which), &result)) return false;
  return result == "true" || result == "1";
}

std::string CHtmlBrowserView::GetCurrentUrl() const {
  return m_view ? std::string(m_view->GetCurrentURL().utf8_str()) : std::string();
}

std::string CHtmlBrowserView::GetPageSource() const {
  return m_view ? std::string(m_view->GetPageSource().utf8_str()) : std::string();
}

bool CHtmlBrowserView::IsBusy() const { return m_view && m_view->IsBusy(); }

void CHtmlBrowserView::OnNavigating(wxWebViewEvent& event) {
  const std::string address(event.GetURL().utf8_str());
  if (m_onAddress && m_onAddress(address)) {
    event.Veto();
    return;
  }
  if (m_mode == Mode::Run) {
    std::optional<std::string> message;
    if (m_chunks.OnAddress(AddressFileName(address), message) ==
        CPageMessageAssembler::Kind::Handled) {
      // Vetoed before the handler runs; an unfinished or refused piece is cancelled without
      // calling it.
      event.Veto();
      if (message && m_onPageMessage) m_onPageMessage(*message);
      return;
    }
    if (address.empty()) event.Veto();
    return;
  }
  // The navigating event carries no posted data: pages that post to file
  // addresses send their form as a page message instead.
  switch (m_letThrough.Decide(address, false)) {
    case CLetThroughList::Decision::Proceed:
    case CLetThroughList::Decision::SendPost:
      return;
    case CLetThroughList::Decision::Cancel:
      event.Veto();
      return;
    case CLetThroughList::Decision::AskParent: {
      std::optional<std::string> message;
      // Reached only for addresses the list does not settle, so an http address is not read as a
      // message in this mode.
      if (m_chunks.OnAddress(AddressFileName(address), message) ==
          CPageMessageAssembler::Kind::Handled) {
        event.Veto();
        if (message && m_onPageMessage) m_onPageMessage(*message);
        return;
      }
      // These pass without asking the owner and without entering the list, so they can load
      // repeatedly.
      if (address.rfind("about:", 0) == 0 || address.rfind("data:", 0) == 0) return;
      if (m_onNavigation && m_onNavigation(address)) {
        event.Veto();
        return;
      }
      // From now on the same address is cancelled until Navigate takes it off the list.
      m_letThrough.Allowed(address);
      return;
    }
  }
}

void CHtmlBrowserView::OnLoaded(wxWebViewEvent& event) {
  if (m_onLoaded) m_onLoaded(std::string(event.GetURL().utf8_str()));
}

}  // namespace duvodi::testrun
