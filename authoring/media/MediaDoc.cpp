/*
 * Opens a document on one resource of the questionnaire being edited, given by its index, and
 * titles it with that resource's name.
 */
#include "authoring/media/MediaDoc.h"

#include "authoring/document/QuestionnaireDocument.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

CMediaDoc::CMediaDoc(QuestionnaireSource questionnaire)
    : m_questionnaire(OrDesignerFrames(std::move(questionnaire))) {}

bool CMediaDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  CQuestionnaireDocument* document = m_questionnaire ? m_questionnaire() : nullptr;
  const CQuestionnaire* q = document ? document->GetEditedQuestionnaire() : nullptr;
  // Refuses a missing questionnaire, another kind of argument or an index out of range, before
  // GetResource uses that index.
  if (!q || argument.kind != kArgumentResource || argument.index < 0 ||
      argument.index >= q->GetResourceCount())
    return false;
  SetTitle(wxString::FromUTF8(q->GetResource(argument.index).GetName()));
  return CArgumentDocument::OnOpenArgument(argument);
}

}  // namespace duvodi
