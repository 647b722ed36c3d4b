// CCustomTabCtrlView: the preview of the screen document: a strip of tabs
// along its bottom edge over three children: "Duvodi" (the screen editor),
// "IE preview" (the screen as a browser shows it) and "HTML code". With the
// local survey web server the preview asks it for the screen; otherwise
// the document's page file is shown.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <string>

class wxNotebook;
class wxBookCtrlEvent;

namespace duvodi::testrun {

class CHtmlBrowserView;
class CHtmlCodeView;
class CLocalSurveyServer;

// What the preview reads of its screen document.
class IPreviewDocument {
 public:
  virtual ~IPreviewDocument() = default;
  virtual int GetCurrentScreen() const = 0;
  virtual std::string GetPreviewIdentity() const = 0;
  virtual std::string GetPreviewResolution() const = 0;
  virtual std::string GetPreviewCapabilities() const = 0;
  virtual void SetPreviewIdentity(const std::string& identity, const std::string& resolution,
                                  const std::string& capabilities) = 0;
  // Writes the screen (or, before the browser is measured, the detection
  // page, then false) as a page file.
  virtual bool WritePreviewPage(std::string& path) = 0;
};

class CCustomTabCtrlView : public wxPanel {
 public:
  static constexpr int kTabHeight = 16;
  // `design`: makes the screen editor child; `startServer`: the
  // application's server, null when it cannot be started.
  CCustomTabCtrlView(wxWindow* parent, IPreviewDocument& document,
                     std::function<wxWindow*(wxWindow*)> design,
                     std::function<CLocalSurveyServer*()> startServer);
  bool ShowTab(int index);
  void RefreshPreview();
  // After an edit in the designer: the current tab's content again, redrawn.
  void RefreshAndRedraw();
  int GetCurrentTab() const { return m_current; }
  wxWindow* GetDesign() const { return m_design; }
  CHtmlBrowserView* GetBrowser() const { return m_browser; }
  CHtmlCodeView* GetCode() const { return m_code; }
  const std::string& GetPageFile() const { return m_pageFile; }
  std::string ShowPageUrl(CLocalSurveyServer& server) const;
  void OnPageMessage(const std::string& text);

 private:
  void FillTab(int index);
  IPreviewDocument& m_document;
  std::function<CLocalSurveyServer*()> m_startServer;
  wxNotebook* m_tabs = nullptr;
  wxWindow* m_design = nullptr;
  CHtmlBrowserView* m_browser = nullptr;
  CHtmlCodeView* m_code = nullptr;
  std::string m_pageFile;
  int m_current = -1;
  bool m_changing = false;
};

}  // namespace duvodi::testrun
