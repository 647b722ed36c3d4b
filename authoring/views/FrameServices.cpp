/*
 * Finds the running application and its designer frame by dynamic cast, null if there is none, and
 * makes that frame the default source of the questionnaire document.
 */
#include "authoring/document/FrameServices.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include "authoring/document/FrameApplication.h"

namespace duvodi {

CFrameApplication* GetFrameApplication() { return dynamic_cast<CFrameApplication*>(wxApp::GetInstance()); }

CDesignerFrame* GetDesignerFrame() {
  if (!wxTheApp) return nullptr;
  if (auto* main = dynamic_cast<CDesignerFrame*>(wxTheApp->GetTopWindow())) return main;
  // The top window may be of another class, so the other top-level windows are searched too.
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* main = dynamic_cast<CDesignerFrame*>(window); main && !window->IsBeingDeleted()) return main;
  return nullptr;
}

QuestionnaireSource OrDesignerFrames(QuestionnaireSource source) {
  if (source) return source;
  // The frame is looked up at each call, so the source can be made before the frame exists.
  return []() -> CQuestionnaireDocument* {
    CDesignerFrame* main = GetDesignerFrame();
    return main ? main->GetQuestionnaireDocument() : nullptr;
  };
}

}  // namespace duvodi
