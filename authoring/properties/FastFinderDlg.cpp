#include "authoring/properties/FastFinderDlg.h"

#include "nuvcmn/Question.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate FastFinderTemplate() {
  return {CFastFinderDlg::IDD,
          "Fast Finder",
          260,
          124,
          true,
          false,
          {{0, CtrlKind::Static, "DSN de la base :", 7, 9, 60, 8},
           {CFastFinderDlg::IDC_BASE, CtrlKind::Edit, "", 70, 7, 183, 12},
           {0, CtrlKind::Static, "Requête SQL :", 7, 25, 60, 8},
           {CFastFinderDlg::IDC_QUERY, CtrlKind::Edit, "", 70, 23, 183, 60, kCtrlMultiLine},
           {CFastFinderDlg::IDC_MUST_EXIST, CtrlKind::CheckBox, "La réponse doit exister dans la liste", 7, 88, 246,
            10},
           {IDOK, CtrlKind::Button, "OK", 149, 103, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 203, 103, 50, 14}}};
}

}  // namespace

CFastFinderDlg::CFastFinderDlg(const CQuestion* question, wxWindow* parent) : CDialog(FastFinderTemplate(), parent) {
  if (!question) return;
  m_base = question->m_fastFinderBase;
  m_query = question->m_fastFinderQuery;
  m_mustExist = question->m_fastFinderMustExist;
}

void CFastFinderDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_BASE, m_base);
  DDX_Text(dx, IDC_QUERY, m_query);
  int ticked = m_mustExist ? 1 : 0;
  DDX_Check(dx, IDC_MUST_EXIST, ticked);
  m_mustExist = ticked != 0;
}

}  // namespace duvodi
