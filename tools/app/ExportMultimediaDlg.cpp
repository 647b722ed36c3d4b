#include "tools/app/ExportMultimediaDlg.h"

#include <wx/checklst.h>
#include <wx/utils.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/GaugeDlg.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

enum : int { kPattern = 1015, kQuestions = 1016, kFolder = 1083, kBrowse = 1084 };

CDialogTemplate MultimediaTemplate() {
  CDialogTemplate t;
  t.id = CExportMultimediaDlg::IDD;
  t.caption = "Export multimedia files";
  t.cx = 300;
  t.cy = 250;
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Répertoire :", 7, 9, 60, 10, 0},
      {kFolder, CtrlKind::Edit, "", 70, 7, 198, 12, 0},
      {kBrowse, CtrlKind::Button, "...", 273, 7, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Format fichier :", 7, 25, 60, 10, 0},
      {kPattern, CtrlKind::Edit, "", 70, 23, 223, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Questions :", 7, 41, 60, 10, 0},
      {kQuestions, CtrlKind::Custom, "", 70, 40, 223, 84, 0},
  };
  CInterviewSelectionGroup::AddControls(t.controls, 7, 132, 286);
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 185, 230, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 243, 230, 50, 14, 0});
  return t;
}

}  // namespace

CExportMultimediaDlg::CExportMultimediaDlg(CToolsData& data, wxWindow* parent)
    : CDialog(MultimediaTemplate(), parent), m_data(data) {
  m_folder = platform::files::FolderOf(data.GetSurveyPath());
  if (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
  // Media answers are held by open questions.
  const CQuestionnaire& q = *data.GetQuestionnaire();
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).EstOuverte()) m_offered.push_back(i);
  MapCommand(kBrowse, [this] { OnBrowse(); });
  m_selection.Attach(*this);
}

wxWindow* CExportMultimediaDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != kQuestions) return CDialog::CreateCustomControl(control, parent);
  m_list = new wxCheckListBox(parent, WxIdOf(kQuestions));
  return m_list;
}

bool CExportMultimediaDlg::OnInitDialog() {
  const bool ok = CDialog::OnInitDialog();
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  for (const int i : m_offered) {
    const CQuestion& question = q.GetQuestion(i);
    const std::string& caption = question.GetShortCaption(q.GetCurrentLanguage());
    m_list->Append(wxString::FromUTF8(caption.empty() || caption == question.GetShortcut()
                                          ? question.GetShortcut()
                                          : question.GetShortcut() + " - " + caption));
  }
  m_selection.EnableDate(*this);
  return ok;
}

void CExportMultimediaDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kFolder, m_folder);
  ui::DDX_Text(dx, kPattern, m_pattern);
  m_selection.Exchange(dx);
}

void CExportMultimediaDlg::OnBrowse() {
  UpdateData(true);
  ui::FolderDialogRequest r;
  r.title = m_folder;
  r.initialFolder = m_folder;
  std::string folder;
  if (!ui::Prompter().FolderDialog(r, folder) || folder.empty()) return;
  m_folder = folder;
  UpdateData(false);
}

void CExportMultimediaDlg::OnOK() {
  if (!UpdateData(true)) return;
  std::vector<int> chosen;
  for (std::size_t k = 0; k < m_offered.size(); ++k)
    if (m_list->IsChecked(static_cast<unsigned>(k))) chosen.push_back(m_offered[k]);
  if (chosen.empty()) {
    AfxMessageBox("Veuillez sélectionner au moins une question!", MB_OK);
    return;
  }
  std::vector<std::int32_t> ids;
  if (!m_selection.Select(m_data, ids)) return;
  CMergeSurvey engine;
  int files = 0;
  {
    CGaugeDlg gauge(GetSafeHwnd());
    engine.SetProgress(&gauge);
    wxWindowDisabler others(gauge.GetSafeHwnd());
    files = engine.ExportMultimedia(m_data, ids, m_folder, m_pattern, chosen);
  }
  // The files written, then why the run stopped and the answers passed over.
  std::string text = std::to_string(files) + " fichier(s) ont été crées !";
  if (!engine.GetLastError().empty()) text += "\n" + engine.GetLastError();
  const std::vector<std::string>& skipped = engine.Messages();
  for (std::size_t k = 0; k < skipped.size() && k < 10; ++k) text += "\n" + skipped[k];
  if (skipped.size() > 10) text += "\n...";
  AfxMessageBox(text, MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
