#include "authoring/properties/RevisionDlg.h"

#include <wx/datetime.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>

#include <memory>

#include "authoring/settings/IniFile.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Revision.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr std::size_t kAuthorLength = 255;

CDialogTemplate RevisionTemplate() {
  return {CRevisionDlg::IDD,
          "Révisions",
          277,
          151,
          true,
          false,
          {{IDC_STATIC, CtrlKind::Static, "Révision:", 7, 7, 44, 12},
           {CRevisionDlg::IDC_NUMBER, CtrlKind::Static, "Static", 55, 7, 87, 13},
           {CRevisionDlg::IDC_NEW_REVISION, CtrlKind::CheckBox, "Créer une nouvelle révision", 153, 7, 117, 11,
            kCtrlHidden},
           {IDC_STATIC, CtrlKind::Static, "Auteur:", 7, 25, 32, 14},
           {CRevisionDlg::IDC_AUTHOR, CtrlKind::Edit, "", 53, 25, 217, 13},
           {IDC_STATIC, CtrlKind::Static, "Description:", 7, 40, 40, 14},
           {CRevisionDlg::IDC_DESCRIPTION, CtrlKind::Edit, "", 53, 40, 217, 67, kCtrlMultiLine},
           {IDOK, CtrlKind::Button, "OK", 220, 114, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 220, 131, 50, 14}}};
}

}  // namespace

CRevisionDlg::CRevisionDlg(CQuestionnaire& questionnaire, wxWindow* parent)
    : CDialog(RevisionTemplate(), parent), m_questionnaire(questionnaire) {}

void CRevisionDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_NUMBER, m_number);
  DDX_Text(dx, IDC_AUTHOR, m_author);
  DDX_Text(dx, IDC_DESCRIPTION, m_description);
}

bool CRevisionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const CIniFile settings;
  if (m_questionnaire.GetRevisionCount() == 0)
    m_questionnaire.AddRevision(std::make_unique<CRevision>(1, settings.GetAuthor(), CRevision::Now()));
  m_revision = m_questionnaire.GetRevisionCount();
  m_number = std::to_string(m_revision);
  m_author = settings.GetAuthor();
  // A second save of the sitting shows the description already typed.
  m_description = m_questionnaire.GetRevision(m_revision - 1).GetDescription();
  if (auto* author = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_AUTHOR))) author->SetMaxLength(kAuthorLength);
  UpdateData(false);
  return true;
}

void CRevisionDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_author.size() > kAuthorLength) m_author.resize(kAuthorLength);
  // An empty author is kept in the revision but does not replace the remembered one.
  if (!m_author.empty()) CIniFile().SetAuthor(m_author);
  if (CRevision* revision = m_questionnaire.GetAdrRevision(m_revision - 1)) {
    revision->SetAuthor(m_author);
    revision->SetDescription(m_description);
    revision->SetDate(CRevision::Now());
  }
  EndDialog(IDOK);
}

namespace {

CDialogTemplate HistoryTemplate() {
  return {CRevisionHistoryDlg::IDD,
          "Historique des révisions",
          304,
          178,
          true,
          false,
          {{CRevisionHistoryDlg::IDC_LIST, CtrlKind::ListView, "", 7, 7, 290, 164}}};
}

}  // namespace

std::string FormatRevisionDate(double date) {
  const wxDateTime when(2415018.5 + date);
  return when.IsValid() ? when.Format("%x %X").utf8_string() : std::string();
}

CRevisionHistoryDlg::CRevisionHistoryDlg(const CQuestionnaire& questionnaire, std::int32_t id, std::string name,
                                         int kind, wxWindow* parent)
    : CDialog(HistoryTemplate(), parent), m_questionnaire(questionnaire), m_id(id), m_name(std::move(name)),
      m_kind(kind) {}

bool CRevisionHistoryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (wxWindow* window = GetSafeHwnd())
    window->SetLabel(window->GetLabel() + " " + wxString::FromUTF8(m_name));
  auto* list = dynamic_cast<wxListCtrl*>(GetDlgItem(IDC_LIST));
  if (!list) return true;
  list->AppendColumn("Revision", wxLIST_FORMAT_LEFT, 70);
  list->AppendColumn("Author", wxLIST_FORMAT_LEFT, 100);
  list->AppendColumn("Date", wxLIST_FORMAT_LEFT, 150);
  list->AppendColumn("Description", wxLIST_FORMAT_LEFT, 200);
  list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
  for (int i = 0; i < m_questionnaire.GetRevisionCount(); ++i) {
    const CRevision& r = m_questionnaire.GetRevision(i);
    const bool changed = m_kind == kQuestion   ? r.IsQuestionModified(m_id)
                         : m_kind == kResponse ? r.IsModalityModified(m_id)
                         : m_kind == kRouting  ? r.IsRoutingModified(m_id)
                                               : false;
    if (changed) m_rows.push_back(i);
  }
  Fill();
  return true;
}

void CRevisionHistoryDlg::Fill() {
  auto* list = dynamic_cast<wxListCtrl*>(GetDlgItem(IDC_LIST));
  if (!list) return;
  list->DeleteAllItems();
  for (int index : m_rows) {
    const CRevision& r = m_questionnaire.GetRevision(index);
    const long row = list->InsertItem(list->GetItemCount(), std::to_string(r.GetNumber()));
    list->SetItem(row, 1, wxString::FromUTF8(r.GetAuthor()));
    list->SetItem(row, 2, wxString::FromUTF8(FormatRevisionDate(r.GetDate())));
    list->SetItem(row, 3, wxString::FromUTF8(r.GetDescription()));
  }
}

void CRevisionHistoryDlg::SortBy(int column) {
  m_sortColumn = column;
  const auto& q = m_questionnaire;
  const auto text = [](const std::string& s) { return wxString::FromUTF8(s).Lower(); };
  std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
    const CRevision& x = q.GetRevision(a);
    const CRevision& y = q.GetRevision(b);
    switch (column) {
      case 1: return text(x.GetAuthor()) < text(y.GetAuthor());
      // Dates less than half a second apart count as equal.
      case 2: return x.GetDate() < y.GetDate() - 0.5 / 86400.0;
      case 3: return text(x.GetDescription()) < text(y.GetDescription());
      default: return x.GetNumber() < y.GetNumber();
    }
  });
  Fill();
}

std::vector<int> CRevisionHistoryDlg::ListedRevisions() const { return m_rows; }

}  // namespace duvodi
