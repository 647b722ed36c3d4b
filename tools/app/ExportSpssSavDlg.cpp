/*
 * Shows the SPSS export dialog and runs the export it describes. DoDataExchange carries values
 * between controls and members, so OnOK starts with UpdateData and then reads only members. It
 * narrows the questionnaire to a working copy, selects the interviews and hands both to CSPSSTools
 * under a progress window. The question picker built here also serves the Triple-S dialog.
 */
#include "tools/app/ExportSpssSavDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/QuestionList.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datamap/DataMap.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/QuestionPickers.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/spss/SPSSTools.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

enum : int {
  kTarget = 1014,
  kBrowse = 1016,
  kPrefix = 1073,
  kUnderscores = 1074,
  kReindex = 1075,
  kCase = 1076,
  kAll = 1029,
  kSelection = 1030,
  kEntryCodes = 1013,
  kClosedDK = 1085,
  kSeparator = 1063,
  kOpenSize = 1008,
  kNumericDK = 1005,
};

// Sits 2 units below y and is 10 high, so its bottom lines up with a 12-unit edit on the same row:
// with y 7, both end at 19.
CDialogControl Label(const char* text, int x, int y, int cx) {
  return {IDC_STATIC, CtrlKind::Static, text, x, y + 2, cx, 10, 0};
}

CDialogTemplate SavTemplate() {
  CDialogTemplate t;
  t.id = CExportSpssSavDlg::IDD;
  t.caption = "SPSS sav export";
  t.cx = 330;
  t.cy = 262;
  // The width shrinks as x grows, which keeps the right edge at 316: x 7 gives a width of 309.
  auto check = [](int id, const char* text, int y, int x = 7) {
    return CDialogControl{id, CtrlKind::CheckBox, text, x, y, 316 - x, 10, 0};
  };
  t.controls = {
      Label("Fichier SAV:", 7, 7, 60),
      {kTarget, CtrlKind::Edit, "", 70, 7, 228, 12, 0},
      {kBrowse, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      check(kPrefix, "Préfixer les questions avec les items de boucle", 24),
      check(kUnderscores, "Garder '_' dans les raccourcis", 37),
      check(kReindex, "Empêcher la ré-indexation des raccourcis", 50),
      check(kCase, "Preserver la casse des raccourcis", 63),
      {IDC_STATIC, CtrlKind::GroupBox, "Questions", 7, 77, 316, 24, 0},
      {kAll, CtrlKind::RadioButton, "Toutes", 14, 87, 80, 10, ui::kCtrlGroup},
      {kSelection, CtrlKind::RadioButton, "Une sélection de questions", 100, 87, 150, 10, 0},
      {IDC_STATIC, CtrlKind::GroupBox, "Questions fermées", 7, 105, 155, 44, 0},
      {kEntryCodes, CtrlKind::CheckBox, "Utiliser les codes de saisie", 14, 116, 140, 10, 0},
      Label("Coder NR avec:", 14, 131, 55),
      {kClosedDK, CtrlKind::DropList, "", 72, 131, 85, 60, 0},
      {IDC_STATIC, CtrlKind::GroupBox, "Multiples, ouvertes et numériques", 168, 105, 155, 60, 0},
      Label("Séparateur multiple:", 175, 116, 80),
      {kSeparator, CtrlKind::Edit, "", 260, 116, 56, 12, 0},
      Label("Taille par défaut:", 175, 132, 80),
      {kOpenSize, CtrlKind::Edit, "", 260, 132, 56, 12, 0},
      Label("Coder NR avec:", 175, 148, 80),
      {kNumericDK, CtrlKind::Edit, "", 260, 148, 56, 12, 0},
  };
  // The interview group starts at y 170 and the button row at 242, so it has 72 units of height; a
  // taller group means moving the buttons and raising t.cy.
  CInterviewSelectionGroup::AddControls(t.controls, 7, 170, 316);
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 215, 242, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 273, 242, 50, 14, 0});
  return t;
}

}  // namespace

void CSpssBoxPrompter::Show(const std::string& message) { AfxMessageBox(message, MB_OK); }

// A result that is neither Yes nor No becomes kCancel, so an unexpected answer stops rather than
// agrees.
ISpssPrompter::Answer CSpssBoxPrompter::AskYesNoCancel(const std::string& message) {
  const int a = AfxMessageBox(message, MB_YESNOCANCEL | MB_ICONQUESTION);
  return a == IDYES ? kYes : a == IDNO ? kNo : kCancel;
}

CExportSpssSavDlg::CExportSpssSavDlg(CToolsData& data, wxWindow* parent)
    : CDialog(SavTemplate(), parent), m_data(data) {
  MapCommand(kBrowse, [this] { OnBrowse(); });
  m_selection.Attach(*this, m_data.GetQuestionnaire());
  // The radios are listed in the order DDX_Radio numbers them: m_questions is 0 for kAll and 1 for
  // kSelection, the value OnOK tests.
  m_choice.Attach(*this, {kAll, kSelection}, 1, QuestionPickerOver(m_data));
}

// The returned function keeps a reference to data, which must outlive it. The picker opens on the
// current choice, and chosen is overwritten only on OK, so cancelling keeps the earlier selection
// and returns false.
CQuestionChoice::Picker QuestionPickerOver(CToolsData& data) {
  return [&data](wxWindow* parent, std::vector<int>& chosen) {
    CSelQuestionsDlg picker(data, parent);
    picker.m_chosen = chosen;
    if (picker.DoModal() != IDOK) return false;
    chosen = picker.m_chosen;
    return true;
  };
}

bool CExportSpssSavDlg::OnInitDialog() {
  // The entries must exist before m_closedDK can select one by index, so the list is filled ahead
  // of the base class initialisation.
  if (auto* c = Item<wxChoice>(kClosedDK)) {
    c->Clear();
    for (unsigned id : {64092u, 64093u, 64094u}) c->Append(wxString::FromUTF8(ToolsText(id)));
  }
  const bool ok = CDialog::OnInitDialog();
  m_selection.EnableDate(*this);
  m_choice.Enable(*this);
  return ok;
}

void CExportSpssSavDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kTarget, m_target);
  ui::DDX_Check(dx, kPrefix, m_prefixLoopItems);
  ui::DDX_Check(dx, kUnderscores, m_keepUnderscores);
  ui::DDX_Check(dx, kReindex, m_preventReindexing);
  ui::DDX_Check(dx, kCase, m_preserveCase);
  ui::DDX_Radio(dx, kAll, m_questions);
  ui::DDX_Check(dx, kEntryCodes, m_useEntryCodes);
  ui::DDX_CBIndex(dx, kClosedDK, m_closedDK);
  ui::DDX_Text(dx, kSeparator, m_separator);
  ui::DDX_Text(dx, kOpenSize, m_openSize);
  ui::DDX_Text(dx, kNumericDK, m_numericDK);
  m_selection.Exchange(dx);
}

// Reads the controls first because the closing UpdateData(false) rewrites them all from the
// members; without it, options edited since the last exchange would be lost on choosing a file.
void CExportSpssSavDlg::OnBrowse() {
  UpdateData(true);
  ui::FileDialogRequest r;
  r.open = false;
  r.defaultExtension = "sav";
  r.filter = ToolsText(61533);
  r.fileName = m_target;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return;
  m_target = paths.front();
  UpdateData(false);
}

void CExportSpssSavDlg::OnOK() {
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
  std::vector<int> positions(indexes.begin(), indexes.end());
  // With the selection radio set but nothing picked, the expanded list above stays in force.
  // Otherwise the two results differ on purpose: for a chosen question inside a loop, positions
  // holds the question and its loop, while shortcuts names only the question.
  if (m_questions == 1 && !m_choice.m_chosen.empty()) {
    // The chosen questions only, in their loops: the variables are theirs.
    shortcuts.clear();
    for (int index : m_choice.Chosen()) shortcuts.insert(full.GetQuestion(index).GetShortcut());
    positions = WithEnclosingLoops(full, m_choice.Chosen());
  }
  std::vector<std::int32_t> ids;
  // Returning here leaves the dialog open with its values, before the working questionnaire is
  // built.
  if (!m_selection.Select(m_data, ids)) return;
  CQuestionnaire sub;
  std::vector<int> subToSource;
  if (!full.CreateWorkingSubQuestionnaire(positions, sub, subToSource)) {
    AfxMessageBox(full.GetLastError(), MB_OK);
    return;
  }
  sub.PreparerSaisie();
  CToolsData data(&sub, m_data);
  SSavExportOptions o;
  o.useEntryCodes = m_useEntryCodes != 0;
  // The droplist has three entries, 0 to 2; an index of -1, for no entry selected, is brought to
  // 0.
  o.nonResponseCoding = static_cast<std::int16_t>(std::clamp(m_closedDK, 0, 2));
  o.defaultOpenWidth = m_openSize;
  o.prefixLoopItems = m_prefixLoopItems != 0;
  o.keepUnderscores = m_keepUnderscores != 0;
  o.preventReindexing = m_preventReindexing != 0;
  o.preserveCase = m_preserveCase != 0;
  o.separator = m_separator;
  o.numericNonResponse = m_numericDK;
  o.language = m_data.GetCurrentLanguage();
  CSPSSTools tools;
  CSpssBoxPrompter prompter;
  tools.SetPrompter(&prompter);
  bool ok = false;
  {
    // The gauge lives only in this block, so the export must run inside it, and its window is gone
    // before the closing message appears.
    CGaugeDlg gauge(GetSafeHwnd());
    tools.SetProgress(&gauge);
    // Only the progress window answers while the export runs.
    // The engine reports its own errors; the dialog closes whatever the result.
    ok = tools.ExportSav(m_target, data, sub, shortcuts, ids, o);
  }
  if (ok)
    AfxMessageBox(ClosingMessage(m_target, static_cast<int>(ids.size()), tools.GetCaseErrorCount()), MB_OK);
  else if (tools.WasCancelled())
    AfxMessageBox("Exportation annulée : '" + m_target + "' n'a pas été écrit.", MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
