#include "authoring/shell/frame/RightQuestionPage.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace duvodi {

namespace {

// Both list pages show the question's responses: code and caption.
void FillResponses(wxListCtrl& list, const CQuestion& question) {
  list.DeleteAllItems();
  for (int i = 0; i < question.GetNbreModalite(); ++i) {
    const CModalite& response = question.GetModalite(i);
    const long row = list.InsertItem(i, wxString::Format("%d", static_cast<int>(response.GetCode())));
    list.SetItem(row, 1, wxString::FromUTF8(response.GetShortCaption()));
  }
}

void SelectRow(wxListCtrl& list, int item) {  // also the loop page's rule
  for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, wxLIST_STATE_SELECTED);
  if (item < 0 || item >= list.GetItemCount()) return;
  list.SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list.EnsureVisible(item);
}

wxListCtrl* MakeList(wxWindow* parent, const wxString& caption) {
  auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
  list->AppendColumn("Code", wxLIST_FORMAT_RIGHT, 60);
  list->AppendColumn(caption, wxLIST_FORMAT_LEFT, 320);
  return list;
}

}  // namespace

CRightQuestionPage::CRightQuestionPage(wxWindow* parent, CQuestionnaireDocument& document)
    : CRightPage(parent, document) {
  m_responses = MakeList(this, wxString::FromUTF8("Réponses"));
  m_sizer->Add(m_responses, 2, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
}

void CRightQuestionPage::LoadDetails(const CQuestion& question) { FillResponses(*m_responses, question); }
void CRightQuestionPage::SelectItem(int item) { SelectRow(*m_responses, item); }
int CRightQuestionPage::GetSelectedItem() const {
  return static_cast<int>(m_responses->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

}  // namespace duvodi
