#include "authoring/shell/frame/RightLoopPage.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace duvodi {

CRightLoopPage::CRightLoopPage(wxWindow* parent, CQuestionnaireDocument& document) : CRightPage(parent, document) {
  m_items = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
  m_items->AppendColumn("Code", wxLIST_FORMAT_RIGHT, 60);
  m_items->AppendColumn(wxString::FromUTF8("Itérations"), wxLIST_FORMAT_LEFT, 320);
  m_sizer->Add(m_items, 2, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
}

void CRightLoopPage::LoadDetails(const CQuestion& question) {
  m_items->DeleteAllItems();
  for (int i = 0; i < question.GetNbreModalite(); ++i) {
    const CModalite& row = question.GetModalite(i);
    const long at = m_items->InsertItem(i, wxString::Format("%d", static_cast<int>(row.GetCode())));
    m_items->SetItem(at, 1, wxString::FromUTF8(row.GetShortCaption()));
  }
}

void CRightLoopPage::SelectItem(int item) {
  for (long i = 0; i < m_items->GetItemCount(); ++i) m_items->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  if (item < 0 || item >= m_items->GetItemCount()) return;
  m_items->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_items->EnsureVisible(item);
}

int CRightLoopPage::GetSelectedItem() const {
  return static_cast<int>(m_items->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

}  // namespace duvodi
