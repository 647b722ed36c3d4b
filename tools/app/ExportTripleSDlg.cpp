/*
 * Shows the Triple-S export dialog and runs the export over the survey's column data map. OnOK
 * reads the controls, builds a working questionnaire of the wanted questions and their loops,
 * loads the map over it and clears the export flag of columns that were not chosen. Only then are
 * interviews selected and CTripleSTools started, since a map with no flagged column ends the
 * attempt. Unlike the options, the numeric loop setting comes from the profile.
 */
#include "tools/app/ExportTripleSDlg.h"

#include <wx/utils.h>

#include <set>

#include "nuvcmn/Questionnaire.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/ExportSpssSavDlg.h"
#include "tools/app/QuestionList.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/DataMapDlg.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/triples/TripleS.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

enum : int {
  kTarget = 1052,
  kBrowse = 1053,
  kShowMap = 1054,
  kClassic = 1050,
  kXml = 1051,
  kReplaceSpaces = 1061,
  kUnicodeData = 1062,
  kShortCaptions = 1063,
  kUnicodeXml = 1064,
  kAll = 1029,
  kSelection = 1031,
};

CDialogTemplate TripleSTemplate() {
  CDialogTemplate t;
  t.id = CExportTripleSDlg::IDD;
  t.caption = "Triple-S export";
  t.cx = 330;
  t.cy = 238;
  // At x 14 a width of 302 ends at 316, inside the group box that spans 7 to 323.
  auto check = [](int id, const char* text, int y) {
    return CDialogControl{id, CtrlKind::CheckBox, text, 14, y, 302, 10, 0};
  };
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Fichier triple-S:", 7, 9, 62, 10, 0},
      {kTarget, CtrlKind::Edit, "", 70, 7, 228, 12, 0},
      {kBrowse, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      {IDC_STATIC, CtrlKind::GroupBox, "Format", 7, 24, 316, 24, 0},
      {kClassic, CtrlKind::RadioButton, "Triple-S classique", 14, 34, 120, 10, ui::kCtrlGroup},
      {kXml, CtrlKind::RadioButton, "Triple-S XML 2.0", 150, 34, 120, 10, 0},
      {IDC_STATIC, CtrlKind::GroupBox, "Options", 7, 52, 316, 62, 0},
      check(kReplaceSpaces, "Remplacer les espaces dans les raccourcis", 62),
      check(kUnicodeData, "Exporter les données en Unicode", 75),
      check(kShortCaptions, "Utiliser les libellés courts quand disponibles", 88),
      check(kUnicodeXml, "Exporter le questionnaire en Unicode", 101),
      {IDC_STATIC, CtrlKind::GroupBox, "Questions", 7, 118, 316, 24, 0},
      {kAll, CtrlKind::RadioButton, "Toutes les questions dans le datamap", 14, 128, 150, 10,
       ui::kCtrlGroup},
      {kSelection, CtrlKind::RadioButton, "Une sélection de questions", 170, 128, 120, 10, 0},
  };
  // The interview group has the 72 units between y 146 and the button row at 218.
  CInterviewSelectionGroup::AddControls(t.controls, 7, 146, 316);
  t.controls.push_back({kShowMap, CtrlKind::Button, "Voir datamap...", 7, 218, 70, 14, 0});
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 215, 218, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 273, 218, 50, 14, 0});
  return t;
}

}  // namespace

// Loads a map of its own on each call, over the full questionnaire. A definition that fails to
// load and one with no flagged column both give false, so a caller cannot tell them apart.
bool HasExportedColumns(CToolsData& data) {
  CDataMap map(data.GetQuestionnaire(), data.GetSurveyPath(), data.GetExchangeFile());
  return map.LoadDefinition() && map.HasFlaggedColumn();
}

CExportTripleSDlg::CExportTripleSDlg(CToolsData& data, wxWindow* parent)
    : CDialog(TripleSTemplate(), parent), m_data(data) {
  MapCommand(kBrowse, [this] { OnBrowse(); });
  // The map window works on m_data, not on this dialog's state; OnOK loads the definition again
  // for itself, so nothing has to be handed back.
  MapCommand(kShowMap, [this] {
    CDataMapDlg map(m_data, GetSafeHwnd());
    map.DoModal();
  });
  m_selection.Attach(*this, m_data.GetQuestionnaire());
  m_choice.Attach(*this, {kAll, kSelection}, 1, QuestionPickerOver(m_data));
}

bool CExportTripleSDlg::OnInitDialog() {
  const bool ok = CDialog::OnInitDialog();
  m_selection.EnableDate(*this);
  m_choice.Enable(*this);
  return ok;
}

void CExportTripleSDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kTarget, m_target);
  ui::DDX_Radio(dx, kClassic, m_format);
  ui::DDX_Check(dx, kReplaceSpaces, m_replaceSpaces);
  ui::DDX_Check(dx, kUnicodeData, m_unicodeData);
  ui::DDX_Check(dx, kShortCaptions, m_shortCaptions);
  ui::DDX_Check(dx, kUnicodeXml, m_unicodeXml);
  ui::DDX_Radio(dx, kAll, m_questions);
  m_selection.Exchange(dx);
}

// The first exchange saves what was typed in the other fields, because UpdateData(false) refills
// every control from the members. Cancelling the file chooser leaves m_target as it was read.
void CExportTripleSDlg::OnBrowse() {
  UpdateData(true);
  ui::FileDialogRequest r;
  r.open = false;
  r.defaultExtension = "txt";
  r.filter = ToolsText(61486);
  r.fileName = m_target;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return;
  m_target = paths.front();
  UpdateData(false);
}

void CExportTripleSDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_target.empty()) {
    AfxMessageBox(ToolsText(61571), MB_OK);
    return;
  }
  CQuestionnaire& full = *m_data.GetQuestionnaire();
  std::vector<std::int32_t> indexes;
  std::set<std::string> shortcuts;
  std::string error;
  if (!ExpandQuestionList(full, "", "", "", "", indexes, shortcuts, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  std::vector<int> wanted(indexes.begin(), indexes.end());
  // The selection radio with an empty choice counts as no choice, and the expanded list is
  // exported.
  const bool chosenOnly = m_questions == 1 && !m_choice.m_chosen.empty();
  if (chosenOnly) wanted = m_choice.Chosen();
  CQuestionnaire sub;
  std::vector<int> back;
  // Here wanted keeps the chosen questions alone and the loops are added only to the argument,
  // because the flag step below needs to tell the two apart.
  full.CreateWorkingSubQuestionnaire(WithEnclosingLoops(full, wanted), sub, back);
  sub.PreparerSaisie();
  CDataMap map(&sub, m_data.GetSurveyPath(), m_data.GetExchangeFile());
  if (!map.LoadDefinition()) {
    // The map's own message is preferred; the general text covers a load that fails without giving
    // one.
    AfxMessageBox(map.GetLastError().empty() ? ToolsText(64053) : map.GetLastError(), MB_OK);
    return;
  }
  if (chosenOnly) {
    // The loops came along for their iterations: only the chosen questions stay flagged.
    std::set<std::string> names;
    // The indexes in wanted belong to the full questionnaire and do not fit the working copy, so
    // questions and columns are matched by shortcut. If question 12 in loop 10 is chosen, only the
    // shortcut of 12 is kept and the loop's columns lose their flag.
    for (int index : wanted) names.insert(full.GetQuestion(index).GetShortcut());
    for (int i = 0; i < map.GetColumnCount(); ++i) {
      CDataMapCol& column = map.GetColumn(i);
      // A column without a question is passed over and keeps its flag, whatever was chosen.
      if (column.question && !names.count(column.question->GetShortcut())) column.exported = false;
    }
  }
  // Has to follow the narrowing above: the map may have flagged columns, yet none for the chosen
  // questions.
  if (!map.HasFlaggedColumn()) {
    AfxMessageBox(ToolsText(64053), MB_OK);
    return;
  }
  CToolsData subData(&sub, m_data);
  std::vector<std::int32_t> ids;
  if (!m_selection.Select(subData, ids)) return;
  STripleSExport how;
  // Everything but 1 falls back to the classic format, including -1 when no radio is set.
  how.format = m_format == 1 ? 1 : 0;
  how.language = m_data.GetCurrentLanguage();
  how.makeValidNames = m_replaceSpaces != 0;
  how.unicodeXml = m_unicodeXml != 0;
  how.unicodeData = m_unicodeData != 0;
  how.shortCaptions = m_shortCaptions != 0;
  how.silent = false;
  how.loopNumeric = platform::profile::GetProfileInt("DataMap", "TripleSExportLoopNumeric", 0) != 0;
  CTripleSTools tools;
  bool ok = false;
  {
    CGaugeDlg gauge(GetSafeHwnd());
    tools.SetProgress(&gauge);
    ok = tools.Export(m_target, subData, sub, map, ids, how);
  }
  // The dialog closes after a failure as well as a success. The counts shown come from the data
  // run itself, not from the number of interviews selected.
  if (!ok)
    AfxMessageBox(
        tools.GetLastError().empty() ? "L'export Triple-S a échoué" : tools.GetLastError(), MB_OK);
  else
    AfxMessageBox(ClosingMessage(m_target, tools.GetDataRun().records, tools.GetDataRun().errors), MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
