/*
 * Opens documents on typed arguments, refusing a wrong kind or a null object; the table document
 * owns its table until the window takes it, while the question document only points at the study's
 * entry.
 */
#include "analysis/app/TableauDoc.h"

#include "analysis/app/QuestionView.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"

namespace zizuzoz {

CTableauDoc::CTableauDoc() = default;
CTableauDoc::~CTableauDoc() = default;

bool CTableauDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentTable || !argument.object) return false;
  // From here on this document frees the table, even if the base class then refuses the argument.
  m_pending.reset(static_cast<CTableau*>(const_cast<void*>(argument.object)));
  SetTitle(wxString::FromUTF8(m_pending->m_title.substr(0, 255)));
  return CArgumentDocument::OnOpenArgument(argument);
}

// Once TakeTable has emptied m_pending, the table is found through the view.
CTableau* CTableauDoc::GetTable() const {
  if (m_pending) return m_pending.get();
  return m_view ? &m_view->Table() : nullptr;
}

bool CQuestionDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentQuestion || !argument.object) return false;
  m_question = static_cast<CQuestionAna*>(const_cast<void*>(argument.object));
  SetTitle(wxString::FromUTF8(CQuestionView::TitleOf(*m_question)));
  return CArgumentDocument::OnOpenArgument(argument);
}

}  // namespace zizuzoz
