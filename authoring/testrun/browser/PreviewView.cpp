/*
 * Shows one screen of the document in three tabs: the design view, a browser preview and its HTML
 * code. ShowTab fills a tab through FillTab before selecting it, taking the page from the local
 * server if there is one and from a written page file otherwise. The browser tab first needs an
 * identity: until the document has one, a detection page is shown, and its message comes back
 * through OnPageMessage, which stores the identity and refreshes the preview.
 */
#include "authoring/testrun/browser/PreviewView.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

#include "platform/files/Files.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/HtmlCodeView.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/IsapiParameter.h"

namespace duvodi::testrun {

// Without a design factory an empty panel takes the first tab, so the tab indexes 0, 1 and 2 hold
// in both cases.
CCustomTabCtrlView::CCustomTabCtrlView(wxWindow* parent, IPreviewDocument& document,
                                       std::function<wxWindow*(wxWindow*)> design,
                                       std::function<CLocalSurveyServer*()> startServer)
    : wxPanel(parent, wxID_ANY), m_document(document), m_startServer(std::move(startServer)) {
  m_tabs = new wxNotebook(this, 100, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
  m_design = design ? design(m_tabs) : new wxPanel(m_tabs);
  m_browser = new CHtmlBrowserView(m_tabs, wxID_ANY, CHtmlBrowserView::Mode::Run);
  m_code = new CHtmlCodeView(m_tabs, wxID_ANY);
  m_tabs->AddPage(m_design, "Duvodi");
  m_tabs->AddPage(m_browser, "IE preview");
  m_tabs->AddPage(m_code, "HTML code");
  m_browser->m_onPageMessage = [this](const std::string& text) { OnPageMessage(text); };
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tabs, 1, wxEXPAND);
  SetSizer(sizer);
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
    // m_changing is set while ShowTab changes the page itself, so a page event raised then would
    // not fill the tab twice.
    if (!m_changing) ShowTab(e.GetSelection());
  });
  ShowTab(0);
}

// The address carries the survey and the screen but no identity, which is why FillTab gives that
// to the server first.
std::string CCustomTabCtrlView::ShowPageUrl(CLocalSurveyServer& server) const {
  return "http://localhost:" + std::to_string(server.GetWebPort()) +
         "/design/cgi-bin/NuvraExt.dll?Action=ShowPage&Survey=" + server.GetSurveyName() +
         "&ScreenIdx=" + std::to_string(m_document.GetCurrentScreen());
}

// Tab 0 has nothing to fill.
void CCustomTabCtrlView::FillTab(int index) {
  if (index == 1) {
    if (m_document.GetPreviewIdentity().empty()) {
      // A local path is used, so the detection page does not become m_pageFile, the page a pressed
      // button returns to.
      std::string path;
      m_document.WritePreviewPage(path);
      if (!path.empty()) m_browser->Navigate(platform::files::FileUrl(path));
      return;
    }
    if (CLocalSurveyServer* server = m_startServer ? m_startServer() : nullptr) {
      server->SetPreviewIdentity(m_document.GetPreviewIdentity(), m_document.GetPreviewResolution(),
                                 m_document.GetPreviewCapabilities());
      m_browser->Navigate(ShowPageUrl(*server));
      return;
    }
    if (m_document.WritePreviewPage(m_pageFile)) m_browser->Navigate(platform::files::FileUrl(m_pageFile));
  } else if (index == 2) {
    if (CLocalSurveyServer* server = m_startServer ? m_startServer() : nullptr;
        server && !m_document.GetPreviewIdentity().empty()) {
      server->SetPreviewIdentity(m_document.GetPreviewIdentity(), m_document.GetPreviewResolution(),
                                 m_document.GetPreviewCapabilities());
      m_code->SetText(server->GetScreenPreviewHtml(m_document.GetCurrentScreen()));
      return;
    }
    std::string path;
    bool written = m_document.WritePreviewPage(path);
    // False with a path means that the detection page was written instead of the screen.
    if (!written && !path.empty()) {
      // The detection page goes to the browser; the code is the screen's.
      m_browser->Navigate(platform::files::FileUrl(path));
      written = m_document.WritePreviewPage(path);
    }
    if (written) {
      m_pageFile = path;
      m_code->LoadFile(path);
    }
  }
}

// An index outside the tabs returns false and leaves the current tab alone.
bool CCustomTabCtrlView::ShowTab(int index) {
  if (index < 0 || index >= static_cast<int>(m_tabs->GetPageCount())) return false;
  FillTab(index);
  m_changing = true;
  m_tabs->ChangeSelection(static_cast<std::size_t>(index));
  m_changing = false;
  m_current = index;
  return true;
}

void CCustomTabCtrlView::RefreshPreview() {
  if (m_current == 1 || m_current == 2) FillTab(m_current);
}

void CCustomTabCtrlView::RefreshAndRedraw() {
  RefreshPreview();
  Refresh();
  if (m_current == 1) m_browser->Refresh();
  if (m_current == 2) m_code->Refresh();
}

void CCustomTabCtrlView::OnPageMessage(const std::string& text) {
  CIsapiParameter parameters(true);
  if (!parameters.Parse(text)) return;
  std::string action = parameters.GetAction();
  std::string lower = action;
  // The cast is needed because tolower is undefined for negative values, which a signed char can
  // hold.
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // These two requests need no answer in a preview; going on would reload the page.
  if (lower == "evaluaterouting" || lower == "getchapters") return;
  if (lower == "findidentity") {
    std::string identity = parameters.Get("nuvraidentity");
    // Nothing measured ("false"): the screen is shown all the same.
    if (!identity.empty() && identity != "false")
      m_document.SetPreviewIdentity(identity, parameters.Get("nuvraresolution"),
                                    parameters.Get("nuvracapabilities"));
    // Refreshing without an identity would load the detection page again, which would send its
    // message again, without end.
    if (!m_document.GetPreviewIdentity().empty()) RefreshPreview();
    return;
  }
  // A button pressed in a preview shown from a page file stays on its screen.
  if (!m_pageFile.empty()) m_browser->Navigate(platform::files::FileUrl(m_pageFile));
}

}  // namespace duvodi::testrun
