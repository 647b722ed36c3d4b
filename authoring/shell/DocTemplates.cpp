/*
 * Connects the wxWidgets document classes to the pages of the main frame. A template is built from
 * class names alone and can open documents once SetFactories has given it all three factories.
 * OpenDocumentFile has wxWidgets create the document, which creates its view; the view's OnCreate
 * then comes back to CreateFrame for the page. A null at any of these steps makes the opening
 * fail.
 */
#include "authoring/shell/DocTemplates.h"

#include <wx/aui/auibook.h>

#include "authoring/shell/ChildFrameSDI.h"
#include "authoring/shell/DesignDoc.h"
#include "authoring/shell/DesignView.h"
#include "authoring/shell/MainFrame.h"
#include "authoring/shell/QuestionnaireDocument.h"
#include "platform/strings/StringTable.h"

#include <string>
#include <vector>

namespace duvodi {

// The class infos are null, so wxWidgets cannot create the objects by itself and depends on the
// DoCreate overrides. The base constructor registers the template with the manager, and the
// invisible flag keeps it out of the lists offered to the user.
CMultiDocTemplate::CMultiDocTemplate(wxDocManager* manager, int resourceId, int menuId, const std::string& docString,
                                     const std::string& documentClass, const std::string& frameClass,
                                     const std::string& viewClass)
    : wxDocTemplate(manager, wxString::FromUTF8(documentClass), wxString(), wxString(), wxString(),
                    wxString::FromUTF8(documentClass), wxString::FromUTF8(viewClass), nullptr, nullptr,
                    wxTEMPLATE_INVISIBLE),
      m_resourceId(resourceId),
      m_menuId(menuId),
      m_docString(docString),
      m_documentClass(documentClass),
      m_frameClass(frameClass),
      m_viewClass(viewClass) {}

void CMultiDocTemplate::SetFactories(DocumentFactory document, ViewFactory view, FrameFactory frame) {
  m_newDocument = std::move(document);
  m_newView = std::move(view);
  m_newFrame = std::move(frame);
}

wxDocument* CMultiDocTemplate::DoCreateDocument() { return m_newDocument ? m_newDocument() : nullptr; }
wxView* CMultiDocTemplate::DoCreateView() { return m_newView ? m_newView() : nullptr; }

wxDocument* CMultiDocTemplate::OpenDocumentFile(const std::string& path) {
  if (!CanCreate()) return nullptr;
  wxDocument* document = CreateDocument(wxString::FromUTF8(path), wxDOC_NEW | wxDOC_SILENT);
  // The second argument makes the document tell its views about the new name.
  if (document && !path.empty()) document->SetFilename(wxString::FromUTF8(path), true);
  return document;
}

wxWindow* CMultiDocTemplate::CreateFrame(wxDocument& document) {
  CMainFrame* main = GetMainWindow();
  if (!main || !m_newFrame) return nullptr;
  wxWindow* frame = m_newFrame(*main, document);
  if (frame) {
    // A questionnaire never saved is named in the program's own language.
    constexpr unsigned kIdsUntitled = 61443;
    wxString title = document.GetUserReadableName();
    // If the string table has no such text, the name wxWidgets made up stays.
    if (document.GetFilename().empty())
      if (const std::string untitled = platform::strings::LoadString(kIdsUntitled); !untitled.empty())
        title = wxString::FromUTF8(untitled);
    main->AddChildFrame(frame, title);
  }
  return frame;
}

void CMultiDocTemplate::CloseAllDocuments() {
  wxDocManager* manager = GetDocumentManager();
  if (!manager) return;
  // Closing a document takes it off the manager's list, so the matching ones are gathered first
  // rather than closed during the walk.
  std::vector<wxDocument*> mine;
  for (auto node = manager->GetDocuments().GetFirst(); node; node = node->GetNext()) {
    auto* document = static_cast<wxDocument*>(node->GetData());
    if (document->GetDocumentTemplate() == this) mine.push_back(document);
  }
  // Forced: a document is closed even when its own Close() refuses.
  for (wxDocument* document : mine) manager->CloseDocument(document, true);
}

CMultiDocTemplate* GetTemplate(const wxDocument& document) {
  // The cast gives null both for a document without a template and for a template of another
  // class.
  return dynamic_cast<CMultiDocTemplate*>(document.GetDocumentTemplate());
}

std::array<CMultiDocTemplate*, 3> CreateDocTemplates(wxDocManager& manager) {
  // The screen and resource windows come with the screen editor and the
  // media pane; until then their templates open nothing.
  auto* screen = new CMultiDocTemplate(&manager, kScreenTemplateId, kScreenTemplateId,
                                       "\nScreen\nScreen\n\n\nScreen.Document\nScreen Document", "CScreenDoc",
                                       "CChildFrame", "CCustomTabCtrlView");
  auto* media = new CMultiDocTemplate(&manager, kMediaTemplateId, 0, "", "CMediaDoc", "CChildFrame", "CMediaView");
  auto* design =
      new CMultiDocTemplate(&manager, kDesignTemplateId, kDesignTemplateId, "", "CDesignDoc", "CChildFrameSDI",
                            "CDesignView");
  design->SetFactories([] { return new CDesignDoc; }, [] { return new CDesignView; },
                       [](CMainFrame& main, wxDocument&) -> wxWindow* {
                         // Looked up when a frame is made, not when the template is created, so
                         // the templates can exist before the questionnaire document does. Without
                         // one the factory returns null and the view's OnCreate fails.
                         CQuestionnaireDocument* questionnaire = main.GetQuestionnaireDocument();
                         if (!questionnaire) return nullptr;
                         return new CChildFrameSDI(main.GetMDIClient(), *questionnaire);
                       });
  // The order is part of the contract, since the array carries no names; GetResourceId() tells the
  // templates apart.
  return {screen, media, design};
}

}  // namespace duvodi
