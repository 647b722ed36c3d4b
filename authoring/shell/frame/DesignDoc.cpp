#include "authoring/shell/frame/DesignDoc.h"

#include "authoring/document/FrameApplication.h"

namespace duvodi {

wxIMPLEMENT_DYNAMIC_CLASS(CDesignDoc, wxDocument);

namespace {
constexpr int kIdFileSave = 57603;
}

CDesignDoc::CDesignDoc() {
  // Save is the application's: the questionnaire is its data.
  Bind(wxEVT_MENU, [](wxCommandEvent&) {
    if (CFrameApplication* app = GetFrameApplication()) app->OnSave();
  }, kIdFileSave);
}

}  // namespace duvodi
