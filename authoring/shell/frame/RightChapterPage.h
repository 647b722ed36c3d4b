// CRightChapterPage: the right-pane page of a chapter: its captions.
#pragma once

#include "authoring/shell/frame/RightPage.h"

namespace duvodi {

class CRightChapterPage : public CRightPage {
 public:
  CRightChapterPage(wxWindow* parent, CQuestionnaireDocument& document);

 protected:
  void LoadDetails(const CQuestion& question) override;
};

}  // namespace duvodi
