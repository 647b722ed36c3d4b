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
  wxWindow* frame = GetFrame();
  if (!frame) return;
  SetFrame(nullptr);
  if (CMainFrame* main = GetMainWindow())
    main->RemoveChildFrame(frame);
  else
    frame->Destroy();
}

}  // namespace duvodi
