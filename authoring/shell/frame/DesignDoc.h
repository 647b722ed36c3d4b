// CDesignDoc: the document of the questionnaire window. It carries no data
// (the questionnaire lives in the application object); it maps Save to the
// application's save.
#pragma once

#include <wx/docview.h>

namespace duvodi {

class CDesignDoc : public wxDocument {
 public:
  CDesignDoc();
  // The questionnaire is saved by the application, never by the framework.
  bool IsModified() const override { return false; }

 private:
  wxDECLARE_DYNAMIC_CLASS(CDesignDoc);
};

}  // namespace duvodi
