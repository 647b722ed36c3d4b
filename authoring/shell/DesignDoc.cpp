#include "authoring/shell/DesignDoc.h"

#include "authoring/shell/DesignApp.h"

namespace duvodi {

wxIMPLEMENT_DYNAMIC_CLASS(CDesignDoc, wxDocument);

namespace {
constexpr int kIdFileSave = 57603;
}

CDesignDoc::CDesignDoc() {
  // Save is the application's: the questionnaire is its data.
  Bind(wxEVT_MENU, [](wxCommandEvent&) {
    if (auto* app = dynamic_cast<CDesignApp*>(wxTheApp)) app->OnSave();
  }, kIdFileSave);
}

}  // namespace duvodi
