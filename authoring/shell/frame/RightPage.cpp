#include "authoring/shell/frame/RightPage.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "authoring/shell/document/QuestionnaireDocument.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

CRightPage::CRightPage(wxWindow* parent, CQuestionnaireDocument& document, bool titled)
    : wxPanel(parent, wxID_ANY), m_document(document) {
  if (!titled) return;
  m_sizer = new wxBoxSizer(wxVERTICAL);
  m_title = new wxStaticText(this, wxID_ANY, wxString());
  m_title->SetFont(m_title->GetFont().Bold().Larger());
  m_caption = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY);
  m_sizer->Add(m_title, 0, wxEXPAND | wxALL, 6);
  m_sizer->Add(m_caption, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  SetSizer(m_sizer);
}

const CQuestion* CRightPage::Question() const {
  const CQuestionnaire* q = m_document.GetEditedQuestionnaire();
  if (!q || m_question < 0 || m_question >= q->GetNbreQuestion()) return nullptr;
  return &q->GetQuestion(m_question);
}

void CRightPage::LoadQuestion(int question) {
  m_question = question;
  const CQuestion* shown = Question();
  if (!shown || !m_title) return;
  m_title->SetLabel(wxString::FromUTF8(shown->GetShortcut()) + " - " + wxString::FromUTF8(shown->GetShortCaption()));
  m_caption->ChangeValue(wxString::FromUTF8(shown->GetLongCaption()));
  LoadDetails(*shown);
  Layout();
}

wxString CRightPage::GetTitleText() const { return m_title ? m_title->GetLabel() : wxString(); }
wxString CRightPage::GetCaptionText() const { return m_caption ? m_caption->GetValue() : wxString(); }

}  // namespace duvodi
