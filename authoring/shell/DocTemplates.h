// The three document templates of the designer, in the order the
// application keeps them: screen documents (129), resource documents (137)
// and the design document (140). A template makes its document, view and
// frame through factories; a template whose classes are not built yet
// opens nothing.
#pragma once

#include <wx/docview.h>

#include <array>
#include <functional>
#include <string>

namespace duvodi {

class CMainFrame;

class CMultiDocTemplate : public wxDocTemplate {
 public:
  using DocumentFactory = std::function<wxDocument*()>;
  using ViewFactory = std::function<wxView*()>;
  // Makes the document's frame as a page of the main frame; null on failure.
  using FrameFactory = std::function<wxWindow*(CMainFrame& main, wxDocument& document)>;

  CMultiDocTemplate(wxDocManager* manager, int resourceId, int menuId, const std::string& docString,
                    const std::string& documentClass, const std::string& frameClass,
                    const std::string& viewClass);

  int GetResourceId() const { return m_resourceId; }
  // The menu shown while one of its windows is active; 0 for none.
  int GetMenuId() const { return m_menuId; }
  const std::string& GetDocString() const { return m_docString; }
  const std::string& GetDocumentClassName() const { return m_documentClass; }
  const std::string& GetFrameClassName() const { return m_frameClass; }
  const std::string& GetViewClassName() const { return m_viewClass; }

  void SetFactories(DocumentFactory document, ViewFactory view, FrameFactory frame);
  bool CanCreate() const { return m_newDocument && m_newView && m_newFrame; }
  // Opens a new document with its view and frame; `path` becomes its path name.
  wxDocument* OpenDocumentFile(const std::string& path = {});
  // Makes the frame of a document (called by its view).
  wxWindow* CreateFrame(wxDocument& document);
  void CloseAllDocuments();

 protected:
  wxDocument* DoCreateDocument() override;
  wxView* DoCreateView() override;

 private:
  int m_resourceId;
  int m_menuId;
  std::string m_docString;
  std::string m_documentClass;
  std::string m_frameClass;
  std::string m_viewClass;
  DocumentFactory m_newDocument;
  ViewFactory m_newView;
  FrameFactory m_newFrame;
};

inline constexpr int kScreenTemplateId = 129;
inline constexpr int kMediaTemplateId = 137;
inline constexpr int kDesignTemplateId = 140;

// Creates the three templates on the manager (which owns them) in order 129,
// 137, 140; the design template makes CDesignDoc, CDesignView and
// CChildFrameSDI over the application's questionnaire.
std::array<CMultiDocTemplate*, 3> CreateDocTemplates(wxDocManager& manager);

// The template of a document, or null.
CMultiDocTemplate* GetTemplate(const wxDocument& document);

}  // namespace duvodi
