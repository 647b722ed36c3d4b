#include "platform/ui/DocTemplates.h"

#include <vector>

#include "platform/strings/StringTable.h"

namespace platform::ui {

namespace {
CFrameHost* g_host = nullptr;
constexpr unsigned kIdsUntitled = 61443;
}  // namespace

CFrameHost* GetFrameHost() { return g_host; }
void SetFrameHost(CFrameHost* host) { g_host = host; }

bool CArgumentDocument::OnOpenArgument(const SDocumentArgument& argument) {
  m_argument = argument;
  m_argumentTaken = true;
  return true;
}

bool CArgumentDocument::OnCreate(const wxString& path, long flags) {
  return m_argumentTaken && wxDocument::OnCreate(path, flags);
}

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
  if (document && !path.empty()) document->SetFilename(wxString::FromUTF8(path), true);
  return document;
}

wxDocument* CMultiDocTemplate::OpenDocumentArgument(const SDocumentArgument& argument) {
  if (!CanCreate()) return nullptr;
  wxDocument* document = DoCreateDocument();
  auto* typed = dynamic_cast<CArgumentDocument*>(document);
  // Refused before the manager knows it: nothing to undo but the object.
  if (!typed || !typed->OnOpenArgument(argument)) {
    delete document;
    return nullptr;
  }
  // On failure the toolkit deletes the document with its views.
  return InitDocument(document, wxString(), wxDOC_NEW | wxDOC_SILENT) ? document : nullptr;
}

wxWindow* CMultiDocTemplate::CreateFrame(wxDocument& document) {
  CFrameHost* host = GetFrameHost();
  wxWindow* parent = host ? host->GetChildFrameParent() : nullptr;
  if (!parent || !m_newFrame) return nullptr;
  wxWindow* frame = m_newFrame(*parent, document);
  if (!frame) return nullptr;
  // A document never saved is named in the program's own language.
  wxString title = document.GetUserReadableName();
  if (document.GetFilename().empty() && !dynamic_cast<CArgumentDocument*>(&document))
    if (const std::string untitled = platform::strings::LoadString(kIdsUntitled); !untitled.empty())
      title = wxString::FromUTF8(untitled);
  host->AddChildFrame(frame, title, m_menuId);
  return frame;
}

std::vector<wxDocument*> CMultiDocTemplate::GetOpenDocuments() const {
  std::vector<wxDocument*> mine;
  wxDocManager* manager = GetDocumentManager();
  if (!manager) return mine;
  for (auto node = manager->GetDocuments().GetFirst(); node; node = node->GetNext()) {
    auto* document = static_cast<wxDocument*>(node->GetData());
    if (document->GetDocumentTemplate() == this) mine.push_back(document);
  }
  return mine;
}

CArgumentDocument* CMultiDocTemplate::FindArgumentDocument(const SDocumentArgument& argument) const {
  for (wxDocument* document : GetOpenDocuments())
    if (auto* typed = dynamic_cast<CArgumentDocument*>(document); typed && typed->GetArgument() == argument)
      return typed;
  return nullptr;
}

void CMultiDocTemplate::CloseAllDocuments() {
  wxDocManager* manager = GetDocumentManager();
  if (!manager) return;
  for (wxDocument* document : GetOpenDocuments()) manager->CloseDocument(document, true);
}

bool CSingleDocTemplate::CloseOpenDocument() {
  wxDocManager* manager = GetDocumentManager();
  for (wxDocument* document : GetOpenDocuments())
    if (!manager || !manager->CloseDocument(document, false)) return false;
  return true;
}

wxDocument* CSingleDocTemplate::OpenDocumentFile(const std::string& path) {
  if (!CanCreate() || !CloseOpenDocument()) return nullptr;
  return CMultiDocTemplate::OpenDocumentFile(path);
}

wxDocument* CSingleDocTemplate::OpenDocumentArgument(const SDocumentArgument& argument) {
  if (!CanCreate() || !CloseOpenDocument()) return nullptr;
  return CMultiDocTemplate::OpenDocumentArgument(argument);
}

CMultiDocTemplate* GetTemplate(const wxDocument& document) {
  return dynamic_cast<CMultiDocTemplate*>(document.GetDocumentTemplate());
}

// ---- The frame's view ----

wxIMPLEMENT_DYNAMIC_CLASS(CFrameView, wxView);

CFrameView::~CFrameView() { DestroyFrame(); }

bool CFrameView::OnCreate(wxDocument* document, long) {
  CMultiDocTemplate* docTemplate = document ? GetTemplate(*document) : nullptr;
  if (!docTemplate) return false;
  wxWindow* frame = docTemplate->CreateFrame(*document);
  if (!frame) return false;
  SetFrame(frame);
  m_frame = frame;
  Activate(true);
  return true;
}

void CFrameView::OnDraw(wxDC*) {}

bool CFrameView::OnClose(bool deleteWindow) {
  Activate(false);
  if (deleteWindow) DestroyFrame();
  return true;
}

void CFrameView::ActivateFrame() {
  if (wxWindow* frame = m_frame.get())
    if (CFrameHost* host = GetFrameHost()) host->ActivateChildFrame(frame);
}

void CFrameView::DestroyFrame() {
  wxWindow* frame = m_frame;
  SetFrame(nullptr);
  m_frame = nullptr;
  if (!frame || frame->IsBeingDeleted()) return;
  if (CFrameHost* host = GetFrameHost(); host && !host->IsClosingHost())
    host->RemoveChildFrame(frame);
  else
    frame->Destroy();
}

// ---- The plain document window ----

CChildFrame::CChildFrame(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}

void CChildFrame::OnActivate(bool active) {
  if (!active) return;
  if (CFrameHost* host = GetFrameHost()) host->OnChildFrameActivated(this);
}

}  // namespace platform::ui
