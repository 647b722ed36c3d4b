#include "tools/app/OverwriteDlgs.h"

#include <wx/combobox.h>
#include <wx/utils.h>

#include <map>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/ToolsDocument.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/QuestionPickers.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

constexpr int kFreeNumericOrOpen = 7;
const char* const kSeparators[] = {"{TAB}", ";", ":", ","};

CDialogTemplate TableTemplate() {
  using D = COverwriteDataWithTableDlg;
  CDialogTemplate t;
  t.id = D::IDD;
  t.caption = "Overwrite data";
  t.cx = 330;
  t.cy = 262;
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Question source:", 7, 9, 80, 10, 0},
      {D::kSourceShortcut, CtrlKind::Static, "", 90, 9, 200, 10, 0},
      {D::kPickSource, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Question cible:", 7, 25, 80, 10, 0},
      {D::kTargetShortcut, CtrlKind::Static, "", 90, 25, 200, 10, 0},
      {D::kPickTarget, CtrlKind::Button, "...", 303, 23, 20, 12, 0},
      {IDC_STATIC, CtrlKind::GroupBox, "Table d'équivalence", 7, 40, 316, 110, 0},
      // The two radios first, so they make one group.
      {D::kUseFile, CtrlKind::RadioButton, "Utiliser un fichier ASCII", 14, 51, 150, 10, ui::kCtrlGroup},
      {D::kUseQuery, CtrlKind::RadioButton, "Using SQL query", 14, 98, 150, 10, 0},
      {D::kFile, CtrlKind::Edit, "", 24, 64, 270, 12, 0},
      {D::kBrowse, CtrlKind::Button, "...", 298, 64, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Séparateur:", 24, 82, 50, 10, 0},
      {D::kSeparator, CtrlKind::ComboBox, "", 80, 80, 60, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Base de données:", 24, 113, 60, 10, 0},
      {D::kConnection, CtrlKind::Edit, "", 88, 111, 230, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Requête SQL :", 24, 130, 60, 10, 0},
      {D::kQuery, CtrlKind::Edit, "", 88, 127, 230, 20, ui::kCtrlMultiLine},
      {D::kCopyUnmatched, CtrlKind::CheckBox, "Copier la donnée même si pas d’équivalence", 7, 156, 316, 10, 0},
  };
  CInterviewSelectionGroup::AddControls(t.controls, 7, 172, 316, "Mettre a jour les terminés seulement");
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 215, 242, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 273, 242, 50, 14, 0});
  return t;
}

CDialogTemplate DelimitedTemplate() {
  using D = COverwriteFromDelimitedAsciiDlg;
  CDialogTemplate t;
  t.id = D::IDD;
  t.caption = "Overwriting data from delimited ASCII";
  t.cx = 330;
  t.cy = 226;
  auto radio = [](int id, const char* text, int y, unsigned style = 0) {
    return CDialogControl{id, CtrlKind::RadioButton, text, 14, y, 300, 10, style};
  };
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Fichier ASCII:", 7, 9, 70, 10, 0},
      {D::kFile, CtrlKind::Edit, "", 80, 7, 218, 12, 0},
      {D::kBrowse, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Question ID:", 7, 26, 70, 10, 0},
      {D::kIdShortcut, CtrlKind::Static, "", 80, 26, 200, 10, 0},
      {D::kPickId, CtrlKind::Button, "...", 303, 24, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Séparateur de questions:", 7, 44, 110, 10, 0},
      {D::kQuestionSeparator, CtrlKind::ComboBox, "", 120, 42, 60, 12, 0},
      {IDC_STATIC, CtrlKind::GroupBox, "Réponses multiples", 7, 58, 316, 50, 0},
      radio(D::kOneCell, "Utiliser un séparateur de réponse multiple", 68, ui::kCtrlGroup),
      radio(D::kColumns, "Utiliser des colonnes différentes définies par _1,_2,...)", 95),
      {D::kResponseSeparator, CtrlKind::ComboBox, "", 24, 80, 60, 12, 0},
      {D::kLinesWithErrors, CtrlKind::CheckBox, "Importation des lignes avec des erreurs", 7, 113, 316, 10, 0},
      {D::kPoint, CtrlKind::CheckBox, "Toujours utiliser le '.' comme marqueur de décimales", 7, 126, 316, 10, 0},
      {IDC_STATIC, CtrlKind::GroupBox, "Questions fermées", 7, 140, 316, 58, 0},
      radio(D::kByOrder, "Utiliser l'ordre des modalités", 150, ui::kCtrlGroup),
      radio(1026, "Utiliser les libellés", 162),
      radio(1027, "Utiliser les codes de saisie", 174),
      radio(1028, "Utiliser les codes de saisie (et supposer qu'ils sont numériques)", 186),
      {D::kDuplicates, CtrlKind::CheckBox, "Autoriser les doublons dans le fichier source", 7, 206, 190, 10, 0},
      {IDOK, CtrlKind::Button, "OK", 215, 206, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 273, 206, 50, 14, 0},
  };
  return t;
}

void FillSeparators(ui::CDialog& d, int id) {
  if (auto* c = d.Item<wxComboBox>(id)) {
    c->Clear();
    for (const char* s : kSeparators) c->Append(wxString::FromUTF8(s));
  }
}

bool BrowseText(std::string& path) {
  ui::FileDialogRequest r;
  r.open = true;
  r.defaultExtension = "txt";
  r.filter = ToolsText(61246);
  r.fileName = path;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}

// The picker over the free numeric and open questions; true when one was chosen.
bool PickQuestion(ui::CDialog& parent, const CQuestionnaire& q, int& question) {
  CSelQuestionDlg picker(q, kFreeNumericOrOpen, question, parent.GetSafeHwnd());
  if (picker.DoModal() != IDOK || picker.GetSelectedQuestion() < 0) return false;
  question = picker.GetSelectedQuestion();
  return true;
}

std::string ShortcutOf(const CQuestionnaire* q, int index) {
  return q && index >= 0 && index < q->GetNbreQuestion() ? q->GetQuestion(index).GetShortcut() : std::string();
}

}  // namespace

std::string SeparatorWithTab(const std::string& separator) {
  std::string out = separator;
  if (const auto at = out.find("{TAB}"); at != std::string::npos) out.replace(at, 5, "\t");
  return out;
}

// ---- COverwriteDataWithTableDlg ----

COverwriteDataWithTableDlg::COverwriteDataWithTableDlg(CToolsData& data, wxWindow* parent)
    : CDialog(TableTemplate(), parent), m_data(data) {
  MapCommand(kPickSource, [this] { Pick(m_source); });
  MapCommand(kPickTarget, [this] { Pick(m_target); });
  MapCommand(kBrowse, [this] {
    UpdateData(true);
    if (BrowseText(m_file)) UpdateData(false);
  });
  MapCommand(kUseFile, [this] { EnableSource(); });
  MapCommand(kUseQuery, [this] { EnableSource(); });
  m_selection.Attach(*this, m_data.GetQuestionnaire());
}

bool COverwriteDataWithTableDlg::OnInitDialog() {
  FillSeparators(*this, kSeparator);
  const bool ok = CDialog::OnInitDialog();
  m_selection.EnableDate(*this);
  EnableSource();
  return ok;
}

void COverwriteDataWithTableDlg::Pick(int& question) {
  UpdateData(true);
  if (PickQuestion(*this, *m_data.GetQuestionnaire(), question)) UpdateData(false);
}

// Only the chosen table source's controls are live; the others keep their text.
void COverwriteDataWithTableDlg::EnableSource() {
  UpdateData(true);
  const bool file = m_tableSource == 0;
  EnableItem(kFile, file);
  EnableItem(kBrowse, file);
  EnableItem(kSeparator, file);
  EnableItem(kConnection, !file);
  EnableItem(kQuery, !file);
}

void COverwriteDataWithTableDlg::DoDataExchange(ui::CDataExchange& dx) {
  std::string source = ShortcutOf(m_data.GetQuestionnaire(), m_source);
  std::string target = ShortcutOf(m_data.GetQuestionnaire(), m_target);
  if (!dx.Saving()) {
    SetDlgItemText(kSourceShortcut, source);
    SetDlgItemText(kTargetShortcut, target);
  }
  ui::DDX_Radio(dx, kUseFile, m_tableSource);
  ui::DDX_Text(dx, kFile, m_file);
  ui::DDX_CBString(dx, kSeparator, m_separator);
  ui::DDX_Text(dx, kConnection, m_connection);
  ui::DDX_Text(dx, kQuery, m_query);
  ui::DDX_Check(dx, kCopyUnmatched, m_copyUnmatched);
  m_selection.Exchange(dx);
}

void COverwriteDataWithTableDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_tableSource == 0 && m_file.empty()) {
    AfxMessageBox(ToolsText(61571), MB_OK);
    return;
  }
  if (m_tableSource == 1 && m_connection.empty()) {
    AfxMessageBox(ToolsText(64226), MB_OK);
    return;
  }
  std::vector<std::int32_t> ids;
  if (!m_selection.Select(m_data, ids)) return;
  CMergeSurvey engine;
  std::map<std::string, std::string> table;
  const bool read = m_tableSource == 0 ? engine.ReadEquivalenceFile(m_file, SeparatorWithTab(m_separator), table)
                                       : engine.ReadEquivalenceQuery(m_connection, m_query, table);
  if (!read) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  int interviews = 0, answers = 0, result = 0;
  {
    CGaugeDlg gauge(GetSafeHwnd());
    engine.SetProgress(&gauge);
    result = engine.RecodeThroughTable(m_data, ids, ShortcutOf(m_data.GetQuestionnaire(), m_source),
                                       ShortcutOf(m_data.GetQuestionnaire(), m_target), table, m_copyUnmatched != 0,
                                       &interviews, &answers);
  }
  if (result != 0) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  m_data.ResetInvertedDB();
  AfxMessageBox("L\u2019importation est terminée - " + std::to_string(interviews) + " interviews ont été modifiées, " +
                    std::to_string(answers) + " réponses ont été modifiées",
                MB_OK);
  EndDialog(IDOK);
}

// ---- COverwriteFromDelimitedAsciiDlg ----

COverwriteFromDelimitedAsciiDlg::COverwriteFromDelimitedAsciiDlg(CToolsData& data, wxWindow* parent)
    : CDialog(DelimitedTemplate(), parent), m_data(data) {
  MapCommand(kBrowse, [this] {
    UpdateData(true);
    if (BrowseText(m_file)) UpdateData(false);
  });
  MapCommand(kPickId, [this] {
    UpdateData(true);
    if (PickQuestion(*this, *m_data.GetQuestionnaire(), m_id)) UpdateData(false);
  });
  MapCommand(kOneCell, [this] { EnableItem(kResponseSeparator, true); });
  MapCommand(kColumns, [this] { EnableItem(kResponseSeparator, false); });
}

void COverwriteFromDelimitedAsciiDlg::DoDataExchange(ui::CDataExchange& dx) {
  if (!dx.Saving()) {
    FillSeparators(*this, kQuestionSeparator);
    FillSeparators(*this, kResponseSeparator);
    SetDlgItemText(kIdShortcut, ShortcutOf(m_data.GetQuestionnaire(), m_id));
  }
  ui::DDX_Text(dx, kFile, m_file);
  ui::DDX_CBString(dx, kQuestionSeparator, m_questionSeparator);
  ui::DDX_CBString(dx, kResponseSeparator, m_responseSeparator);
  ui::DDX_Radio(dx, kOneCell, m_multipleForm);
  ui::DDX_Check(dx, kLinesWithErrors, m_linesWithErrors);
  ui::DDX_Check(dx, kPoint, m_point);
  ui::DDX_Radio(dx, kByOrder, m_closedMode);
  ui::DDX_Check(dx, kDuplicates, m_duplicates);
}

void COverwriteFromDelimitedAsciiDlg::OnOK() {
  if (!UpdateData(true)) return;
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  if (m_file.empty()) {
    AfxMessageBox(ToolsText(61566), MB_OK);
    return;
  }
  if (m_id < 0 || m_id >= q.GetNbreQuestion()) {
    AfxMessageBox(ToolsText(61572), MB_OK);
    return;
  }
  if (m_questionSeparator.empty()) {
    AfxMessageBox(ToolsText(61247), MB_OK);
    return;
  }
  CMergeSurvey engine;
  CMergeSurvey::SOverwriteRun run;
  bool ok = false;
  {
    CGaugeDlg gauge(GetSafeHwnd());
    engine.SetProgress(&gauge);
    ok = engine.OverwriteFromDelimited(m_data, m_file, q.GetQuestion(m_id), SeparatorWithTab(m_questionSeparator),
                                       SeparatorWithTab(m_responseSeparator), m_multipleForm, m_point != 0,
                                       m_linesWithErrors != 0, static_cast<std::int16_t>(m_closedMode),
                                       m_duplicates != 0, run);
  }
  if (!ok) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  m_data.ResetInvertedDB();
  AfxMessageBox(run.summary, MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
