#include "authoring/shell/frame/RightChapterPage.h"

namespace duvodi {

CRightChapterPage::CRightChapterPage(wxWindow* parent, CQuestionnaireDocument& document)
    : CRightPage(parent, document) {}

// A chapter has only its captions, which the shared page shows.
void CRightChapterPage::LoadDetails(const CQuestion&) {}

}  // namespace duvodi
