/*
 * Lets the user describe a stacked export, save or load that description, and run it. The chosen
 * level loop gives m_chain, m_rows maps list rows to question indexes, and m_definition holds the
 * default alignment and the overrides of single loops. Redraw derives two list columns from these,
 * so it has to follow a change to the chain or the definition. OnRowChosen loads the selected loop
 * into the choices under the list. Saving and running both take their questions from
 * CollectSelectedQuestions.
 */
#include "tools/app/StackedExportDlg.h"

#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;
using Dlg = CStackedExportDlg;

namespace {

CDialogTemplate StackedTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Stacked export";
  t.cx = 380;
  t.cy = 268;
  // The three radio buttons stay together and in this order, with the group flag on the first
  // alone: DoDataExchange names only that first one for the whole group.
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Fichier cible:", 7, 9, 60, 10, 0},
      {Dlg::kTarget, CtrlKind::Edit, "", 70, 7, 278, 12, 0},
      {Dlg::kBrowse, CtrlKind::Button, "...", 353, 7, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Niveau cible:", 7, 27, 60, 10, 0},
      {Dlg::kLevel, CtrlKind::Custom, "", 70, 25, 160, 14, 0},
      {Dlg::kOpen, CtrlKind::Button, "Ouvrir", 300, 24, 35, 16, 0},
      {Dlg::kSave, CtrlKind::Button, "Sauver", 338, 24, 35, 16, 0},
      {Dlg::kByEntryCodes, CtrlKind::RadioButton, "Aligner avec les codes de saisie", 7, 45, 120, 10, ui::kCtrlGroup},
      {1046, CtrlKind::RadioButton, "Aligner avec les libellés", 130, 45, 110, 10, 0},
      {1047, CtrlKind::RadioButton, "Aligner en utilisant les liaisons", 243, 45, 130, 10, 0},
      {Dlg::kList, CtrlKind::ListView, "", 7, 60, 366, 150, 0},
      {IDC_STATIC, CtrlKind::Static, "Aligner avec:", 7, 218, 60, 10, 0},
      {Dlg::kStacking, CtrlKind::DropList, "", 70, 216, 120, 80, ui::kCtrlDisabled},
      {IDC_STATIC, CtrlKind::Static, "Type d'alignement:", 200, 218, 70, 10, 0},
      {Dlg::kAlignment, CtrlKind::DropList, "", 273, 216, 100, 80, ui::kCtrlDisabled},
      {IDOK, CtrlKind::Button, "OK", 265, 246, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 323, 246, 50, 14, 0},
  };
  return t;
}

// Reads back the question index stored as a pointer-sized number in the selected entry. No combo
// or no selection gives -1, which CollectSelectedQuestions refuses as a missing level.
std::intptr_t DataOf(const wxBitmapComboBox* combo) {
  if (!combo || combo->GetSelection() == wxNOT_FOUND) return -1;
  return reinterpret_cast<std::intptr_t>(combo->GetClientData(static_cast<unsigned>(combo->GetSelection())));
}

}  // namespace

CStackedExportDlg::CStackedExportDlg(CToolsData& data, wxWindow* parent)
    : CDialog(StackedTemplate(), parent), m_data(data), m_icons(std::make_unique<duvodi::CUtilArbre>()) {
  MapCommand(kBrowse, [this] {
    // Typed values are read first, because the UpdateData(false) below writes the fields back and
    // would otherwise undo edits made since the last exchange.
    UpdateData(true);
    ui::FileDialogRequest r;
    r.open = false;
    r.fileName = m_target;
    r.filter = ToolsText(61232) + "|" + ToolsText(61533) + "||";
    std::vector<std::string> paths;
    if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return;
    m_target = paths.front();
    UpdateData(false);
  });
  MapCommand(kOpen, [this] { OnOpen(); });
  MapCommand(kSave, [this] { OnSave(); });
  MapCommand(kStacking, [this] { OnStackingChosen(); });
  MapCommand(kAlignment, [this] { OnAlignmentChosen(); });
  for (const int radio : {1045, 1046, 1047})
    MapCommand(radio, [this] {
      // The radio choice is the default alignment, so the alignment column may change for loops
      // that have no override of their own.
      UpdateData(true);
      Redraw();
    });
}

// Defined here, where CUtilArbre is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
CStackedExportDlg::~CStackedExportDlg() = default;

// The template has one Custom control, the level combo, so the id needs no test. The parent window
// owns the combo; m_level only points to it.
wxWindow* CStackedExportDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  m_level = new wxBitmapComboBox(parent, WxIdOf(control.id), "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY);
  m_level->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnLevelChanged(); });
  return m_level;
}

bool CStackedExportDlg::OnInitDialog() {
  const bool ok = CDialog::OnInitDialog();
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  m_icons->SetComboImageList(*m_level);
  m_list = Item<wxListCtrl>(kList);
  m_list->SetImageList(m_icons->GetImageList(), wxIMAGE_LIST_SMALL);
  m_list->EnableCheckBoxes(true);
  m_list->InsertColumn(0, wxString::FromUTF8(ToolsText(61866)), wxLIST_FORMAT_LEFT, 100 + 24);
  m_list->InsertColumn(1, wxString::FromUTF8(ToolsText(64106)), wxLIST_FORMAT_LEFT, 200);
  m_list->InsertColumn(2, wxString::FromUTF8(ToolsText(64108)), wxLIST_FORMAT_LEFT, 200);
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    const int image = duvodi::GetQuestionImageIndex(question);
    if (question.EstBoucle()) {
      // The entry keeps the question index because entry numbers count loops only: loops at
      // questions 3 and 8 become entries 0 and 1 holding 3 and 8.
      const unsigned at = static_cast<unsigned>(m_level->Append(wxString::FromUTF8(question.GetShortcut()), wxNullBitmap,
                                                                reinterpret_cast<void*>(static_cast<std::intptr_t>(i))));
      m_icons->SetComboItemImage(*m_level, at, image);
    }
    // Elements that are neither questions nor loops get no row, so row numbers and question
    // indexes drift apart; m_rows translates between them.
    if (!question.EstQuestion() && !question.EstBoucle()) continue;
    const long row = m_list->InsertItem(static_cast<long>(m_rows.size()), wxString::FromUTF8(question.GetShortcut()), image);
    m_list->SetItemData(row, i);
    // Must stay in step with InsertItem: the row number is the size of m_rows before this push,
    // and a slip would edit or export the wrong question.
    m_rows.push_back(i);
  }
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnRowChosen(); });
  // The order of the texts is the order of the alignment values 0 to 3: AlignmentText adds the
  // value to 64109, and OnAlignmentChosen stores the entry's position as the value.
  if (auto* c = Item<wxChoice>(kAlignment))
    for (unsigned id : {64109u, 64110u, 64111u, 64112u}) c->Append(wxString::FromUTF8(ToolsText(id)));
  Redraw();
  return ok;
}

void CStackedExportDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kTarget, m_target);
  ui::DDX_Radio(dx, kByEntryCodes, m_definition.alignment);
}

void CStackedExportDlg::OnLevelChanged() {
  m_definition.level = static_cast<int>(DataOf(m_level));
  // Types and positions are counted along this chain, so the columns and the choices under the
  // list are both refreshed after it.
  m_chain = StackedLevelChain(*m_data.GetQuestionnaire(), m_definition.level);
  Redraw();
  OnRowChosen();
}

// Types 0 and 1 have fixed texts; from 2 up, the type names link t - 2 of the chain. With a chain
// of questions {4, 9}, type 3 gives the shortcut of question 9. Plain questions, and any row while
// no level is set, get an empty cell.
std::string CStackedExportDlg::TypeText(int question) const {
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  if (!q.GetQuestion(question).EstBoucle() || m_chain.empty()) return {};
  const int t = GetStackingType(q, question, m_chain, m_definition.stacking);
  if (t == 0) return ToolsText(64103);
  if (t == 1) return ToolsText(64105);
  const std::size_t p = static_cast<std::size_t>(t - 2);
  return p < m_chain.size() ? q.GetQuestion(m_chain[p]).GetShortcut() : std::string();
}

std::string CStackedExportDlg::AlignmentText(int question) const {
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  if (!q.GetQuestion(question).EstBoucle() || m_chain.empty()) return {};
  const int t = GetStackingType(q, question, m_chain, m_definition.stacking);
  // Types 0 and 1 do not pair the loop with another link of the chain, so there is no alignment to
  // show.
  if (t == 0 || t == 1) return {};
  const int a = GetAlignmentType(q, question, m_definition.alignment, m_definition.aligning);
  return a >= 0 && a <= 3 ? ToolsText(64109u + static_cast<unsigned>(a)) : std::string();
}

void CStackedExportDlg::Redraw() {
  // The list pointer is set in OnInitDialog; a call before that does nothing.
  if (!m_list) return;
  for (std::size_t r = 0; r < m_rows.size(); ++r) {
    m_list->SetItem(static_cast<long>(r), 1, wxString::FromUTF8(TypeText(m_rows[r])));
    m_list->SetItem(static_cast<long>(r), 2, wxString::FromUTF8(AlignmentText(m_rows[r])));
  }
}

// Gives the selected row, not the checked ones: the selection says which loop is being edited, the
// checks say what is exported. -1 means no selection or no list yet.
int CStackedExportDlg::CurrentRow() const {
  return m_list ? static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

// The choices under the list edit the current row's loop.
void CStackedExportDlg::OnRowChosen() {
  auto* stacking = Item<wxChoice>(kStacking);
  auto* alignment = Item<wxChoice>(kAlignment);
  const int row = CurrentRow();
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  // Emptied before the early return, so the entries of the row chosen before do not linger in a
  // disabled control.
  stacking->Clear();
  const int question = row < 0 ? -1 : m_rows[static_cast<std::size_t>(row)];
  const bool loop = question >= 0 && !m_chain.empty() && q.GetQuestion(question).EstBoucle();
  const int t = loop ? GetStackingType(q, question, m_chain, m_definition.stacking) : 0;
  // Type 0 takes its place from the chain itself and cannot be edited. Type 1 can be given another
  // stacking but has nothing to align; from 2 up both choices are open.
  EnableItem(kStacking, loop && t != 0);
  EnableItem(kAlignment, loop && t >= 2);
  if (!loop || t == 0) return;
  stacking->Append(wxString::FromUTF8(ToolsText(64105)));
  for (const int c : m_chain) stacking->Append(wxString::FromUTF8(q.GetQuestion(c).GetShortcut()));
  // Entry 0 is type 1 and the chain's links follow, so type 3 selects entry 2, the second link.
  // OnStackingChosen reverses this with choice + 1; the two must change together.
  stacking->SetSelection(t - 1);
  alignment->SetSelection(GetAlignmentType(q, question, m_definition.alignment, m_definition.aligning));
}

void CStackedExportDlg::OnStackingChosen() {
  const int row = CurrentRow();
  const int choice = Item<wxChoice>(kStacking)->GetSelection();
  if (row < 0 || choice < 0) return;
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  const int question = m_rows[static_cast<std::size_t>(row)];
  const std::int16_t value = static_cast<std::int16_t>(choice + 1);
  // Overrides are keyed by question code, not by row or question index.
  const std::int32_t id = q.GetQuestion(question).GetCodeQuestion();
  // The computed type needs no override.
  if (value == ComputeStackingType(q, question, m_chain))
    m_definition.stacking.erase(id);
  else
    m_definition.stacking[id] = value;
  Redraw();
  // Run again because the new type decides whether the alignment choice is enabled.
  OnRowChosen();
}

void CStackedExportDlg::OnAlignmentChosen() {
  const int row = CurrentRow();
  const int choice = Item<wxChoice>(kAlignment)->GetSelection();
  if (row < 0 || choice < 0) return;
  // Brings the radio buttons' state into m_definition.alignment before the comparison below relies
  // on it.
  UpdateData(true);
  const std::int32_t id = m_data.GetQuestionnaire()->GetQuestion(m_rows[static_cast<std::size_t>(row)]).GetCodeQuestion();
  // A choice equal to the default is kept as no override, so the loop then follows later changes
  // of the default.
  if (choice == m_definition.alignment)
    m_definition.aligning.erase(id);
  else
    m_definition.aligning[id] = static_cast<std::int16_t>(choice);
  Redraw();
}

bool CStackedExportDlg::CollectSelectedQuestions(std::vector<int>& selected) {
  selected.clear();
  if (!UpdateData(true)) return false;
  if (m_definition.level < 0) {
    AfxMessageBox(ToolsText(64100), MB_OK);
    return false;
  }
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  for (std::size_t r = 0; r < m_rows.size(); ++r) {
    if (!m_list->IsItemChecked(static_cast<long>(r))) continue;
    const int question = m_rows[r];
    // Links of the chain are passed over without a message, so checking nothing but those ends in
    // the empty-selection refusal below.
    if (std::find(m_chain.begin(), m_chain.end(), question) != m_chain.end()) continue;
    CListe around;
    q.IsQuestionInLoop(question, around);
    // The question is examined together with the loops around it, as each of them may claim a
    // place in the chain.
    std::vector<int> elements{question};
    for (int k = 0; k < around.GetSize(); ++k) elements.push_back(around.GetAt(k));
    // Within one question, no two elements may claim the same place: two surrounding loops that
    // are both of type 2 claim position 0 twice and are refused. The set is new for each question,
    // so different questions may share places.
    std::set<int> claimed;
    for (const int e : elements) {
      const int t = GetStackingType(q, e, m_chain, m_definition.stacking);
      if (t == 1) continue;
      int position = t - 2;
      // Type 0 carries no position in its number, so the element is looked up in the chain. One
      // that is not there gets the chain's size, for which the message shows an empty name.
      if (t == 0) position = static_cast<int>(std::find(m_chain.begin(), m_chain.end(), e) - m_chain.begin());
      if (!claimed.insert(position).second) {
        const std::size_t p = static_cast<std::size_t>(position);
        AfxMessageBox(ToolsText(64107, {q.GetQuestion(question).GetShortcut(),
                                        p < m_chain.size() ? q.GetQuestion(m_chain[p]).GetShortcut() : ""}),
                      MB_OK);
        return false;
      }
    }
    selected.push_back(question);
  }
  if (selected.empty()) {
    AfxMessageBox(ToolsText(61572), MB_OK);
    return false;
  }
  return true;
}

void CStackedExportDlg::OnSave() {
  std::vector<int> selected;
  if (!CollectSelectedQuestions(selected)) return;
  ui::FileDialogRequest r;
  r.open = false;
  r.defaultExtension = "xml";
  r.filter = ToolsText(61870);
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return;
  // The checks live in the list, not in m_definition, so they are added to a copy made for the
  // file.
  SStackedDefinition def = m_definition;
  def.selected = selected;
  std::string error;
  if (!SaveStackedExportDefinition(paths.front(), *m_data.GetQuestionnaire(), def, error)) AfxMessageBox(error, MB_OK);
}

void CStackedExportDlg::OnOpen() {
  ui::FileDialogRequest r;
  r.open = true;
  r.defaultExtension = "xml";
  r.filter = ToolsText(61870);
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return;
  // Loaded into a local, so a file that cannot be read leaves the dialog as it was.
  SStackedDefinition def;
  std::string error;
  std::vector<std::string> unknown;
  if (!LoadStackedExportDefinition(paths.front(), *m_data.GetQuestionnaire(), def, error, &unknown)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  // Names the questionnaire lacks are reported but do not stop the load; the rest of the
  // definition is used.
  if (!unknown.empty()) {
    std::string names;
    for (const std::string& n : unknown) names += (names.empty() ? "" : ", ") + n;
    AfxMessageBox("Questions de la définition absentes du questionnaire : " + names, MB_OK);
  }
  m_definition = def;
  // Selecting from code sends no combo event, so OnLevelChanged does not run and the chain is
  // rebuilt by hand just after.
  for (unsigned k = 0; k < m_level->GetCount(); ++k)
    if (reinterpret_cast<std::intptr_t>(m_level->GetClientData(k)) == def.level) m_level->SetSelection(static_cast<int>(k));
  m_chain = StackedLevelChain(*m_data.GetQuestionnaire(), def.level);
  // Rows are unchecked as well as checked, so nothing ticked before the load remains.
  for (std::size_t row = 0; row < m_rows.size(); ++row)
    m_list->CheckItem(static_cast<long>(row),
                      std::find(def.selected.begin(), def.selected.end(), m_rows[row]) != def.selected.end());
  // Shows the loaded default alignment on the radio buttons; m_definition must already be the new
  // one.
  UpdateData(false);
  Redraw();
}

void CStackedExportDlg::OnOK() {
  std::vector<int> selected;
  if (!CollectSelectedQuestions(selected)) return;
  // CollectSelectedQuestions has just read the fields, so m_target is what the edit box shows.
  if (m_target.empty()) {
    AfxMessageBox(ToolsText(61571), MB_OK);
    return;
  }
  SStackedDefinition def = m_definition;
  def.selected = selected;
  std::string error;
  int result = 0;
  {
    // The inner block destroys the gauge before any message box opens.
    CGaugeDlg gauge(GetSafeHwnd());
    result = RunStackedExport(m_data, m_target, def, error, &gauge);
  }
  // On failure the dialog stays open with its settings, so the user can correct them and try
  // again.
  if (result != kStackedOk) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  // The count is the stacked survey's: one interview per level iteration.
  int written = -1;
  {
    // If the result cannot be read back, written stays -1 and the export still ends as done. The
    // block releases the file before the message.
    CDBStructure db(m_target);
    std::vector<std::int32_t> ids;
    if (db.Open(true) && db.GetInterviewIds(ids)) written = static_cast<int>(ids.size());
  }
  AfxMessageBox(ClosingMessage(m_target, written, 0), MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
