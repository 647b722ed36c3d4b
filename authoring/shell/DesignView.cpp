/*
 * Ties a document to the frame its template makes and takes that frame down again. OnClose and the
 * destructor both go through DestroyFrame, so it has to bear being called twice.
 */
#include "authoring/shell/DesignView.h"

#include "authoring/shell/DocTemplates.h"
#include "authoring/shell/MainFrame.h"

namespace duvodi {

wxIMPLEMENT_DYNAMIC_CLASS(CDesignView, wxView);

CDesignView::~CDesignView() { DestroyFrame(); }

bool CDesignView::OnCreate(wxDocument* document, long) {
  CMultiDocTemplate* docTemplate = document ? GetTemplate(*document) : nullptr;
  if (!docTemplate) return false;
  wxWindow* frame = docTemplate->CreateFrame(*document);
  if (!frame) return false;
  SetFrame(frame);
  m_frame = frame;
  Activate(true);
  return true;
}

void CDesignView::OnDraw(wxDC*) {}

bool CDesignView::OnClose(bool deleteWindow) {
  Activate(false);
  if (deleteWindow) DestroyFrame();
  return true;
}

void CDesignView::DestroyFrame() {
  wxWindow* frame = m_frame;
  // Both references are cleared before the frame goes, so a second call finds null and stops.
  SetFrame(nullptr);
  m_frame = nullptr;
  if (!frame || frame->IsBeingDeleted()) return;
  if (CMainFrame* main = GetMainWindow(); main && !main->IsBeingDeleted())
    main->RemoveChildFrame(frame);
  else
    frame->Destroy();
}

}  // namespace duvodi
