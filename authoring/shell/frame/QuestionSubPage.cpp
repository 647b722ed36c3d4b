/*
 * Forwards what a type page asks for to the question page that owns it; the question and the
 * questionnaire are fetched from that owner on each call, so no copy is kept here.
 */
#include "authoring/shell/frame/QuestionSubPage.h"

#include "authoring/shell/frame/RightPage.h"
#include "authoring/shell/frame/RightQuestionPage.h"

namespace duvodi {

CQuestionSubPage::CQuestionSubPage(wxWindow* parent, CRightQuestionPage& owner) : wxPanel(parent), m_owner(owner) {}

wxSize CQuestionSubPage::GetNeededSize() const { return ShownChildrenExtent(*this); }

const CQuestion* CQuestionSubPage::Question() const { return m_owner.ShownQuestion(); }

CQuestionnaire* CQuestionSubPage::Questionnaire() const { return m_owner.EditedQuestionnaire(); }

void CQuestionSubPage::Edit(std::int32_t detail, const std::function<void(CQuestion&)>& change) {
  m_owner.EditQuestion(detail, change);
}

void CQuestionSubPage::UpdateImportButton() {
  // A page without an import button leaves m_import null and is passed over.
  if (m_import && Question()) m_owner.UpdateImportButton(*m_import, *Question());
}

}  // namespace duvodi
