/*
 * Shows the Word export dialog and writes the chosen interviews as RTF. Most options pass through
 * DoDataExchange, but the list of system items lives only in its control: OnInitDialog fills it,
 * MoveSelected reorders it and OnOK reads its checked rows in displayed order. The question picker
 * opens from OnOK, after the target has been checked, and a working questionnaire is built from
 * its result before ExportInterviewsToRtf runs.
 */
#include "tools/app/ExportWordDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/InterviewRtf.h"
#include "tools/app/OptionsDlg.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datamap/DataMap.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/QuestionPickers.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;
using Dlg = CExportWordDlg;

namespace {

CDialogTemplate WordTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Word export";
  t.cx = 330;
  t.cy = 250;
  // The ids come from the class rather than a local enum. The response list starts disabled, as it
  // applies only to the table form.
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Fichier RTF:", 7, 9, 60, 10, 0},
      {Dlg::kTarget, CtrlKind::Edit, "", 70, 7, 228, 12, 0},
      {Dlg::kBrowse, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      {Dlg::kFilePerInterview, CtrlKind::CheckBox, "Créer un fichier par interview", 7, 25, 150, 10, 0},
      {Dlg::kAsTable, CtrlKind::CheckBox, "Export as a table", 170, 25, 150, 10, 0},
      {IDC_STATIC, CtrlKind::Static, "Questions:", 7, 42, 60, 10, 0},
      {Dlg::kCaption, CtrlKind::ComboBox, "", 70, 40, 95, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Réponses:", 170, 42, 45, 10, 0},
      {Dlg::kResponseMode, CtrlKind::DropList, "", 218, 40, 105, 60, ui::kCtrlDisabled},
      {Dlg::kAll, CtrlKind::RadioButton, "Toutes les questions", 7, 58, 150, 10, ui::kCtrlGroup},
      {Dlg::kSelection, CtrlKind::RadioButton, "Une sélection de questions", 170, 58, 150, 10, 0},
      {Dlg::kSystem, CtrlKind::ListView, "", 7, 72, 288, 70, 0},
      {Dlg::kUp, CtrlKind::Button, "^", 303, 72, 20, 16, 0},
      {Dlg::kDown, CtrlKind::Button, "v", 303, 92, 20, 16, 0},
  };
  CInterviewSelectionGroup::AddControls(t.controls, 7, 148, 316);
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 215, 230, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 273, 230, 50, 14, 0});
  return t;
}

}  // namespace

CExportWordDlg::CExportWordDlg(CToolsData& data, wxWindow* parent) : CDialog(WordTemplate(), parent), m_data(data) {
  MapCommand(kBrowse, [this] {
    // Keeps edits made in the other controls, which UpdateData(false) would otherwise overwrite
    // with old member values.
    UpdateData(true);
    ui::FileDialogRequest r;
    r.open = false;
    r.defaultExtension = "rtf";
    r.filter = ToolsText(61457);
    r.fileName = m_target;
    std::vector<std::string> paths;
    if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return;
    m_target = paths.front();
    UpdateData(false);
  });
  // Reads the box itself, since m_asTable still holds the value of the last exchange when the
  // click arrives.
  MapCommand(kAsTable, [this] {
    const auto* box = Item<wxCheckBox>(kAsTable);
    EnableItem(kResponseMode, box && box->GetValue());
  });
  MapCommand(kUp, [this] { MoveSelected(true); });
  MapCommand(kDown, [this] { MoveSelected(false); });
  m_selection.Attach(*this, m_data.GetQuestionnaire());
}

bool CExportWordDlg::OnInitDialog() {
  if (auto* c = Item<wxComboBox>(kCaption))
    for (const char* s : {"LongCaption", "ShortCaption", "Shortcut", "Shortcut LongCaption"}) c->Append(s);
  if (auto* c = Item<wxChoice>(kResponseMode))
    for (unsigned id : {64044u, 64045u, 64046u}) c->Append(wxString::FromUTF8(ToolsText(id)));
  m_system = Item<wxListCtrl>(kSystem);
  // Report style has to be set before the column is inserted, because columns belong to that view.
  m_system->SetWindowStyleFlag(wxLC_REPORT | wxBORDER_SUNKEN);
  m_system->EnableCheckBoxes(true);
  m_system->InsertColumn(0, wxString::FromUTF8(ToolsText(64050)), wxLIST_FORMAT_LEFT, 160 + 24);
  const unsigned texts[] = {64047, 64048, 64049, 64051, 64052};
  for (long k = 0; k < 5; ++k) {
    m_system->InsertItem(k, wxString::FromUTF8(ToolsText(texts[k])));
    // The item data is the position in texts and stays with the item when rows move; it is what
    // OnOK exports. It is not an offset between text ids: 64050 is the column heading, so data 3
    // goes with 64051.
    m_system->SetItemData(k, k);
  }
  const bool ok = CDialog::OnInitDialog();
  m_selection.EnableDate(*this);
  // Brings the response list in line with the starting value of m_asTable, as the handler runs
  // only on a click.
  EnableItem(kResponseMode, m_asTable != 0);
  return ok;
}

// The caption travels as text, so the combo box accepts wording outside its list, while the
// response mode travels as an index. The system items are not exchanged here.
void CExportWordDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kTarget, m_target);
  ui::DDX_Check(dx, kFilePerInterview, m_filePerInterview);
  ui::DDX_Check(dx, kAsTable, m_asTable);
  ui::DDX_CBString(dx, kCaption, m_caption);
  ui::DDX_CBIndex(dx, kResponseMode, m_responseMode);
  ui::DDX_Radio(dx, kAll, m_questions);
  m_selection.Exchange(dx);
}

// Moves the selected rows one step past their neighbour and gathers them into one block, keeping
// their relative order. With A B C D and B and D selected, moving up gives B D A C. Nothing
// happens without a selection, or when the block's leading row is already at the end it moves
// towards.
void CExportWordDlg::MoveSelected(bool up) {
  struct SItem {
    wxString text;
    long data;
    bool checked, selected;
  };
  std::vector<SItem> items;
  for (long k = 0; k < m_system->GetItemCount(); ++k)
    items.push_back({m_system->GetItemText(k), static_cast<long>(m_system->GetItemData(k)), m_system->IsItemChecked(k),
                     (m_system->GetItemState(k, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0});
  const auto firstSel = std::find_if(items.begin(), items.end(), [](const SItem& i) { return i.selected; });
  if (firstSel == items.end()) return;
  const auto lastSel = std::find_if(items.rbegin(), items.rend(), [](const SItem& i) { return i.selected; });
  std::vector<SItem> moved, rest;
  for (const SItem& i : items) (i.selected ? moved : rest).push_back(i);
  long insertAt = 0;
  if (up) {
    const long first = static_cast<long>(firstSel - items.begin());
    if (first == 0) return;
    // Before the item above the first selected one.
    const SItem& above = items[static_cast<std::size_t>(first - 1)];
    // The row above the first selected one is itself unselected, so the search in rest finds it.
    // Item data is compared because positions in rest differ from those in items.
    insertAt = std::find_if(rest.begin(), rest.end(), [&](const SItem& i) { return i.data == above.data; }) - rest.begin();
  } else {
    // Turns the reverse iterator into a forward index: with 4 rows and the last selected at index
    // 2, rend minus lastSel is 3, giving 2.
    const long last = static_cast<long>(items.rend() - lastSel) - 1;
    if (last + 1 >= static_cast<long>(items.size())) return;
    const SItem& below = items[static_cast<std::size_t>(last + 1)];
    // The extra 1 puts the block after the row below. With A and C selected in A B C D, rest is B
    // D, D is at 0 + 1, and inserting at 2 gives B D A C.
    insertAt = std::find_if(rest.begin(), rest.end(), [&](const SItem& i) { return i.data == below.data; }) - rest.begin() + 1;
  }
  rest.insert(rest.begin() + insertAt, moved.begin(), moved.end());
  // The row count has not changed, so rows are rewritten in place, with text, data, check and
  // selection moving together. The mask limits the state change to selection.
  for (long k = 0; k < static_cast<long>(rest.size()); ++k) {
    const SItem& i = rest[static_cast<std::size_t>(k)];
    m_system->SetItemText(k, i.text);
    m_system->SetItemData(k, i.data);
    m_system->CheckItem(k, i.checked);
    m_system->SetItemState(k, i.selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  }
  m_system->EnsureVisible(insertAt);
}

void CExportWordDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_target.empty()) {
    AfxMessageBox(ToolsText(61571), MB_OK);
    return;
  }
  CQuestionnaire& full = *m_data.GetQuestionnaire();
  std::vector<int> chosen;
  // Cancelling the picker returns to the open dialog, while confirming it with nothing chosen
  // leaves the list empty and exports all questions.
  if (m_questions == 1) {
    CSelQuestionsDlg picker(m_data, GetSafeHwnd());
    if (picker.DoModal() != IDOK) return;
    chosen = picker.m_chosen;
  }
  std::vector<std::int32_t> ids;
  if (!m_selection.Select(m_data, ids)) return;
  CQuestionnaire working;
  if (!chosen.empty()) {
    std::vector<int> back;
    // Puts the choice in questionnaire order, whatever order the picker returned.
    std::sort(chosen.begin(), chosen.end());
    full.CreateWorkingSubQuestionnaire(WithEnclosingLoops(full, chosen), working, back);
  } else {
    std::vector<int> all(static_cast<std::size_t>(full.GetNbreQuestion()));
    for (int i = 0; i < full.GetNbreQuestion(); ++i) all[static_cast<std::size_t>(i)] = i;
    std::vector<int> back;
    full.CreateWorkingSubQuestionnaire(all, working, back);
  }
  working.PreparerSaisie();
  CNuvraToolsOptions options;
  options.m_questionCaption = m_caption;
  SWordExport how;
  how.target = m_target;
  how.filePerInterview = m_filePerInterview != 0;
  how.asTable = m_asTable != 0;
  // No entry selected reads as a negative index and is taken as the first mode.
  how.responseMode = m_responseMode < 0 ? 0 : m_responseMode;
  // Ids and labels are filled side by side, so entry n of one describes entry n of the other.
  // Checked rows with data 2 then 0 give the ids 2, 0.
  for (long k = 0; k < m_system->GetItemCount(); ++k)
    if (m_system->IsItemChecked(k)) {
      how.systemIds.push_back(static_cast<int>(m_system->GetItemData(k)));
      how.systemLabels.push_back(m_system->GetItemText(k).utf8_string());
    }
  CToolsData onWorking(&working, m_data);
  std::string error;
  bool ok = false;
  {
    CGaugeDlg gauge(GetSafeHwnd());
    ok = ExportInterviewsToRtf(working, onWorking, ids, how, options, working.GetCurrentLanguage(), error, &gauge);
  }
  // A failed export keeps the dialog open for another try, and shows a message only if the export
  // supplied one.
  if (!ok) {
    if (!error.empty()) AfxMessageBox(error, MB_OK);
    return;
  }
  AfxMessageBox(ClosingMessage(m_target, static_cast<int>(ids.size()), 0), MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
