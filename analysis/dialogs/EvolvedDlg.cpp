#include "analysis/dialogs/EvolvedDlg.h"

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>

#include <algorithm>

#include "analysis/data/Bibliotheque.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/Niveau.h"
#include "analysis/tables/Traitement.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

// The empty captions beside the sub-population, weighting and level labels are filled by
// ShowNames. The list is a custom control, so CreateCustomControl has to supply it.
platform::ui::CDialogTemplate GeneralTemplate() {
  using P = CCrossedProfilePane;
  return {P::IDD,
          "",
          340,
          236,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrTitleLabel), 4, 6, 60, 9},
           {P::IDC_TITLE, CtrlKind::Edit, "", 66, 4, 180, 12},
           {P::IDC_PRESENTATION, CtrlKind::Button, DlgStr(kStrPresentationButton), 252, 3, 82, 14},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrSubPopulationLabel), 4, 24, 60, 9},
           {P::IDC_SUBPOPULATION, CtrlKind::Static, "", 66, 24, 150, 9},
           {P::IDC_CHOOSE_SUBPOPULATION, CtrlKind::Button, "...", 222, 22, 24, 13},
           {P::IDC_MERGE, CtrlKind::Button, DlgStr(kStrMergeButton), 252, 21, 82, 14},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrWeightingLabel), 4, 40, 60, 9},
           {P::IDC_WEIGHTING, CtrlKind::Static, "", 66, 40, 150, 9},
           {P::IDC_CHOOSE_WEIGHTING, CtrlKind::Button, "...", 222, 38, 24, 13},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrLevelColon), 4, 56, 60, 9},
           {P::IDC_LEVEL, CtrlKind::Static, "", 66, 56, 150, 9},
           {P::IDC_CHOOSE_LEVEL, CtrlKind::Button, "...", 222, 54, 24, 13},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrStyleLabel), 4, 76, 60, 9},
           {P::IDC_STYLE, CtrlKind::ComboBox, "", 66, 74, 180, 14},
           {P::IDC_NEW_STYLE, CtrlKind::Button, DlgStr(kStrNewStyleButton), 4, 92, 50, 14},
           {P::IDC_SAVE_STYLE, CtrlKind::Button, DlgStr(kStrSaveButton), 57, 92, 54, 14},
           {P::IDC_DELETE_STYLE, CtrlKind::Button, DlgStr(kStrDeleteButton), 114, 92, 50, 14},
           {P::IDC_FROM_LIBRARY, CtrlKind::Button, DlgStr(kStrFromLibraryButton), 167, 92, 82, 14},
           {P::IDC_TO_LIBRARY, CtrlKind::Button, DlgStr(kStrToLibraryButton), 252, 92, 82, 14},
           {P::IDC_LIST, CtrlKind::Custom, "", 4, 112, 270, 120},
           {P::IDC_ADD, CtrlKind::Button, DlgStr(kStrAddButton), 280, 112, 54, 14},
           {P::IDC_EDIT, CtrlKind::Button, DlgStr(kStrEditButton), 280, 130, 54, 14},
           {P::IDC_DELETE, CtrlKind::Button, DlgStr(kStrDeleteOperationButton), 280, 148, 54, 14},
           {P::IDC_UP, CtrlKind::Button, DlgStr(kStrUp), 280, 172, 54, 14},
           {P::IDC_DOWN, CtrlKind::Button, DlgStr(kStrDown), 280, 190, 54, 14}}};
}

platform::ui::CDialogTemplate TabTemplate() {
  using D = CCrossedProfileTabDlg;
  return {D::IDD,
          DlgStr(kStrCrossedProfileCaption),
          356,
          282,
          false,
          false,
          {{D::IDC_TABS, CtrlKind::Custom, "", 4, 4, 348, 256},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 244, 264, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 300, 264, 50, 14}}};
}

// An index outside the study's levels gives an empty name instead of reaching GetNiveau. With 3
// levels, 0 to 2 are looked up, while -1 and 3 give "".
std::string LevelName(const CEtude& study, std::int32_t level) {
  return level >= 0 && level < study.GetNiveauCount() ? study.GetNiveau(level).GetDisplayCaption()
                                                      : std::string();
}

}  // namespace

// ---- the general page ----

CCrossedProfilePane::CCrossedProfilePane(CEtude& study, SStyleStore store,
                                         SDialogServices services, wxWindow* parent)
    : CDialog(GeneralTemplate(), parent),
      m_study(study),
      m_store(std::move(store)),
      m_services(std::move(services)),
      m_title(DlgStr(kStrCrossedProfilesTitle)),
      m_subPopulation(study.m_subPopulation),
      m_weighting(study.m_weighting),
      m_level(study.m_currentLevel),
      m_subPopulationName(study.m_subPopulationName),
      m_weightingName(study.m_weightingName),
      m_levelName(LevelName(study, study.m_currentLevel)) {
  // The dialog works on a copy, which replaces the member only on IDOK, so a cancelled dialog
  // leaves the settings untouched. The merge button below follows the same rule.
  MapCommand(IDC_PRESENTATION, [this] {
    if (!m_services.Has(CTitlePane::kPresentationDialog)) return;
    CPresentationTableau copy = m_presentation;
    if (m_services.runModal(CTitlePane::kPresentationDialog, GetSafeHwnd(), &copy) == IDOK)
      m_presentation = copy;
  });
  MapCommand(IDC_MERGE, [this] {
    if (!m_services.Has(CTitlePane::kMergeDialog)) return;
    CTypeFusion copy = m_merge;
    if (m_services.runModal(CTitlePane::kMergeDialog, GetSafeHwnd(), &copy) == IDOK)
      m_merge = copy;
  });
  // One handler serves both choices; the flag selects which dialog runs and which pair of id and
  // name is read and written. The id and the name must change together, since ShowNames and
  // SaveToDefinition use both.
  for (const auto& [button, population] :
       {std::pair{IDC_CHOOSE_SUBPOPULATION, true}, std::pair{IDC_CHOOSE_WEIGHTING, false}}) {
    const int dialog = population ? CTitlePane::kSubPopulationDialog : CTitlePane::kWeightingDialog;
    // The init-capture copies the flag into the handler: a structured binding cannot be captured
    // by its plain name in C++17, and the loop's variables are gone when the button is pressed.
    MapCommand(button, [this, population = population, dialog = dialog] {
      if (!m_services.Has(dialog)) return;
      UpdateData(true);
      SChoiceRequest choice;
      choice.id = population ? m_subPopulation : m_weighting;
      if (m_services.runModal(dialog, GetSafeHwnd(), &choice) != IDOK) return;
      (population ? m_subPopulation : m_weighting) = choice.id;
      (population ? m_subPopulationName : m_weightingName) = choice.name;
      ShowNames();
    });
  }
  MapCommand(IDC_CHOOSE_LEVEL, [this] {
    if (!m_services.Has(kLevelDialog)) return;
    UpdateData(true);
    SChoiceRequest choice;
    choice.id = m_level;
    if (m_services.runModal(kLevelDialog, GetSafeHwnd(), &choice) != IDOK) return;
    // A level the study does not have is ignored, so this choice never makes m_level point outside
    // the levels.
    if (choice.id < 0 || choice.id >= m_study.GetNiveauCount()) return;
    m_level = choice.id;
    m_levelName = LevelName(m_study, m_level);
    ShowNames();
  });
  MapCommand(IDC_ADD, [this] { AddOperation(); });
  MapCommand(IDC_EDIT, [this] { EditOperation(); });
  MapCommand(IDC_DELETE, [this] { DeleteOperation(); });
  MapCommand(IDC_UP, [this] { MoveOperation(-1); });
  MapCommand(IDC_DOWN, [this] { MoveOperation(1); });
  MapCommand(IDC_NEW_STYLE, [this] { NewStyle(); });
  MapCommand(IDC_SAVE_STYLE, [this] { SaveStyle(); });
  MapCommand(IDC_DELETE_STYLE, [this] { DeleteStyle(); });
  MapCommand(IDC_TO_LIBRARY, [this] { ToLibrary(); });
  MapCommand(IDC_FROM_LIBRARY, [this] { FromLibrary(); });
  MapCommand(IDC_STYLE, [this] { StyleChosen(); });
}

CCrossedProfilePane::~CCrossedProfilePane() = default;

wxComboBox* CCrossedProfilePane::StyleBox() const { return Item<wxComboBox>(IDC_STYLE); }

// The wx parent window owns the list, hence the plain pointer. Single selection matters to
// MoveOperation, which takes the first selected row as the one to move.
wxWindow* CCrossedProfilePane::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                   wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  m_list = new wxListCtrl(parent, WxIdOf(IDC_LIST), wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL);
  return m_list;
}

bool CCrossedProfilePane::OnInitDialog() {
  CDialog::OnInitDialog();
  // These five columns must keep the order of the texts that ShowRow writes, since both sides
  // match by position only.
  for (unsigned id : {kStrCalculationColumn, kStrNameColumn, kStrSubPopulationColumn,
                      kStrWeightingColumn, kStrLevelColumn})
    m_list->AppendColumn(wxString::FromUTF8(DlgStr(id)), wxLIST_FORMAT_LEFT, 80);
  m_list->Bind(wxEVT_KEY_DOWN, &CCrossedProfilePane::OnListKey, this);
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditOperation(); });
  // Buttons whose dialog the host does not provide are disabled. The handlers test the service
  // again because the list's keys and double-click reach the same methods without passing through
  // a button.
  EnableItem(IDC_PRESENTATION, m_services.Has(CTitlePane::kPresentationDialog));
  EnableItem(IDC_MERGE, m_services.Has(CTitlePane::kMergeDialog));
  EnableItem(IDC_CHOOSE_SUBPOPULATION, m_services.Has(CTitlePane::kSubPopulationDialog));
  EnableItem(IDC_CHOOSE_WEIGHTING, m_services.Has(CTitlePane::kWeightingDialog));
  EnableItem(IDC_CHOOSE_LEVEL, m_services.Has(kLevelDialog));
  EnableItem(IDC_ADD, m_services.Has(kOperationDialog));
  EnableItem(IDC_EDIT, m_services.Has(kOperationDialog));
  EnableItem(IDC_FROM_LIBRARY, m_services.Has(kItemDialog));
  if (wxComboBox* box = StyleBox()) box->SetMaxLength(kMaxStyleName);
  FillStyles();
  for (const auto& o : m_operations) AddRow(*o);
  ShowNames();
  return false;
}

// Only the title and the style's name travel through UpdateData. Methods that use m_styleText
// therefore call UpdateData(true) first, or they would work with the name from the last exchange.
void CCrossedProfilePane::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_TITLE, m_title);
  platform::ui::DDX_CBString(dx, IDC_STYLE, m_styleText);
  platform::ui::DDV_MaxChars(dx, m_styleText, static_cast<int>(kMaxStyleName));
}

// A negative id means no choice and shows the default text. An empty name shows it too, but the id
// itself is left unchanged.
void CCrossedProfilePane::ShowNames() {
  SetDlgItemText(IDC_SUBPOPULATION, m_subPopulation < 0 || m_subPopulationName.empty()
                                        ? DlgStr(kStrAllInterviews)
                                        : m_subPopulationName);
  SetDlgItemText(IDC_WEIGHTING, m_weighting < 0 || m_weightingName.empty()
                                    ? DlgStr(kStrNoWeighting)
                                    : m_weightingName);
  SetDlgItemText(IDC_LEVEL, m_levelName);
}

// Fills the combo and m_styleCodes in the same order, so entry i of one belongs to entry i of the
// other. Without a list callback, or when it fails, both stay empty.
void CCrossedProfilePane::FillStyles() {
  wxComboBox* box = StyleBox();
  if (!box) return;
  box->Clear();
  m_styleCodes.clear();
  std::vector<CIdName> styles;
  if (!m_store.list || !m_store.list(styles)) return;
  for (const CIdName& s : styles) {
    box->Append(wxString::FromUTF8(s.m_name));
    m_styleCodes.push_back(s.m_code);
  }
}

// Turns a style's code into its combo position, or -1 when the code is not listed. With codes 4,
// 9, -1 the code 9 gives 1. If a code occurs twice, the first position counts.
int CCrossedProfilePane::StyleEntry(std::int32_t code) const {
  const auto at = std::find(m_styleCodes.begin(), m_styleCodes.end(), code);
  return at == m_styleCodes.end() ? -1 : static_cast<int>(at - m_styleCodes.begin());
}

// ---- rows ----

void CCrossedProfilePane::AddRow(const CCalculEvolue& operation) {
  // The operation is found by address, so the argument must be the object held in m_operations,
  // not a copy. Its index can exceed the row number: with three operations and the middle row
  // deleted, a fourth is appended at index 3 but shown in row 2.
  const auto index = std::find_if(m_operations.begin(), m_operations.end(),
                                  [&](const auto& o) { return o.get() == &operation; }) -
                     m_operations.begin();
  const long row = m_list->InsertItem(m_list->GetItemCount(), "");
  m_list->SetItemData(row, static_cast<long>(index));
  ShowRow(row);
}

// Reads the operation through the row's stored index, never through the row number, as the two
// differ after a move or a deletion. A level without a stored name falls back to the study's name
// for its index.
void CCrossedProfilePane::ShowRow(long row) {
  const CCalculEvolue& o = *m_operations[static_cast<std::size_t>(m_list->GetItemData(row))];
  const std::string texts[] = {o.GetCalculationCaption(), o.m_caption,
                               o.m_subPopulationId < 0 || o.m_subPopulationName.empty()
                                   ? DlgStr(kStrAllInterviews)
                                   : o.m_subPopulationName,
                               o.m_weightingId < 0 || o.m_weightingName.empty()
                                   ? DlgStr(kStrNoWeighting)
                                   : o.m_weightingName,
                               o.m_levelName.empty() ? LevelName(m_study, o.m_levelIndex)
                                                     : o.m_levelName};
  for (int c = 0; c < 5; ++c) m_list->SetItem(row, c, wxString::FromUTF8(texts[c]));
}

// Follows the list from top to bottom, so deleted operations are left out and moved ones come in
// their new order. The pointers remain owned by m_operations and become invalid when an operation
// is edited or the list is replaced. Before the list control exists the result is empty.
std::vector<const CCalculEvolue*> CCrossedProfilePane::Rows() const {
  std::vector<const CCalculEvolue*> rows;
  if (!m_list) return rows;
  for (long r = 0; r < m_list->GetItemCount(); ++r)
    rows.push_back(m_operations[static_cast<std::size_t>(m_list->GetItemData(r))].get());
  return rows;
}

// In a wx list the focused row can be unselected. Such a row counts as none, so that editing and
// deleting act only on a row the user sees highlighted.
int CCrossedProfilePane::FocusedRow() const {
  const long focused = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  if (focused < 0 || !(m_list->GetItemState(focused, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
    return -1;
  return static_cast<int>(focused);
}

void CCrossedProfilePane::Edited() { m_style = NextStyleState(m_style, EStyleEvent::kEdited); }

// A new operation starts at the study's current level, not at the level chosen on this page. It
// lives on the stack while the dialog runs and is stored only on IDOK, so a cancel leaves neither
// a row nor a changed style.
void CCrossedProfilePane::AddOperation() {
  if (!m_services.Has(kOperationDialog)) return;
  CCalculEvolue operation(&m_study);
  operation.m_levelIndex = m_study.m_currentLevel;
  operation.m_levelName = LevelName(m_study, operation.m_levelIndex);
  if (m_services.runModal(kOperationDialog, GetSafeHwnd(), &operation) != IDOK) return;
  m_operations.push_back(std::make_unique<CCalculEvolue>(operation));
  AddRow(*m_operations.back());
  Edited();
}

// Edits a copy and puts it in the same slot on IDOK. The index stays the same, so the row's stored
// number remains right and only its texts need refreshing.
void CCrossedProfilePane::EditOperation() {
  const int row = FocusedRow();
  if (row < 0 || !m_services.Has(kOperationDialog)) return;
  auto& slot = m_operations[static_cast<std::size_t>(m_list->GetItemData(row))];
  CCalculEvolue operation(*slot);
  if (m_services.runModal(kOperationDialog, GetSafeHwnd(), &operation) != IDOK) return;
  slot = std::make_unique<CCalculEvolue>(operation);
  ShowRow(row);
  Edited();
}

void CCrossedProfilePane::DeleteOperation() {
  const int row = FocusedRow();
  if (row < 0) return;
  if (AfxMessageBox(DlgStr(kStrAskDeleteOperation), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Only the row goes; the object stays in m_operations. Erasing it would shift the later ones and
  // make the indices stored in the other rows point to the wrong operations. Rows no longer
  // reports it, so it is not saved.
  m_list->DeleteItem(row);
  Edited();
}

// Swaps the stored indices of two neighbouring rows and leaves m_operations alone. With rows
// holding 0, 2, 3, moving the last one up gives 0, 3, 2. A move past either end, or without a
// selected row, does nothing.
void CCrossedProfilePane::MoveOperation(int by) {
  const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const long to = row + by;
  if (row < 0 || to < 0 || to >= m_list->GetItemCount()) return;
  const long data = static_cast<long>(m_list->GetItemData(row)),
             other = static_cast<long>(m_list->GetItemData(to));
  m_list->SetItemData(row, other);
  m_list->SetItemData(to, data);
  ShowRow(row);
  ShowRow(to);
  // Selection and focus both follow the moved operation, so repeated moves keep acting on it and
  // FocusedRow still finds it for editing or deleting.
  const long both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  m_list->SetItemState(row, 0, both);
  m_list->SetItemState(to, both, both);
  m_list->EnsureVisible(to);
  Edited();
}

// Keys that are not handled must be skipped on, otherwise the list would lose its own navigation
// with the arrows. Insert and Delete count only without modifiers, while editing and moving need
// Alt.
void CCrossedProfilePane::OnListKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_INSERT && !event.HasAnyModifiers()) return AddOperation();
  if (key == WXK_DELETE && !event.HasAnyModifiers()) return DeleteOperation();
  if (event.AltDown() && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) return EditOperation();
  if (event.AltDown() && key == WXK_UP) return MoveOperation(-1);
  if (event.AltDown() && key == WXK_DOWN) return MoveOperation(1);
  event.Skip();
}

// Rows and vector are emptied together because the rows hold indices into the vector. The
// operations are copied, so the caller's list may be destroyed afterwards. The style state is not
// touched here; the callers that need a new one set it.
void CCrossedProfilePane::ReplaceOperations(const CListeCalculsEvolues& list) {
  m_list->DeleteAllItems();
  m_operations.clear();
  for (int i = 0; i < list.GetCount(); ++i) {
    m_operations.push_back(std::make_unique<CCalculEvolue>(*list.GetAt(i)));
    AddRow(*m_operations.back());
  }
}

// Builds an independent list with deep copies in row order, so later edits on the page do not
// change a list already handed out. The code and the name are stored in it as given.
std::unique_ptr<CListeCalculsEvolues> CCrossedProfilePane::CurrentList(
    std::int32_t code, const std::string& name) const {
  auto list = std::make_unique<CListeCalculsEvolues>(&m_study);
  list->m_id = code;
  list->m_name = name;
  for (const CCalculEvolue* o : Rows()) list->Add(std::make_unique<CCalculEvolue>(*o));
  return list;
}

// ---- styles ----

bool CCrossedProfilePane::CheckStyleChanged() {
  // An unchanged style passes without a question. Yes returns the result of the save, so a failed
  // save stops the caller just as Cancel does; No records the answer in the state and lets the
  // caller go on.
  if (!StyleNeedsSaveCheck(m_style)) return true;
  const int answer = AfxMessageBox(DlgStr(kStrStyleChanged), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) return SaveStyle();
  m_style = NextStyleState(m_style, EStyleEvent::kAnsweredNo);
  return true;
}

// Adds an entry with code -1, the mark of a style not stored yet, to the combo and the codes
// alike, then selects it for naming. The operations shown are kept as the start of the new style.
void CCrossedProfilePane::NewStyle() {
  if (!CheckStyleChanged()) return;
  UpdateData(true);
  wxComboBox* box = StyleBox();
  box->Append(wxString::FromUTF8(DlgStr(kStrNewStyle)));
  m_styleCodes.push_back(-1);
  box->SetSelection(static_cast<int>(m_styleCodes.size()) - 1);
  box->SetFocus();
  m_style = NextStyleState(m_style, EStyleEvent::kNew);
}

// The rows are replaced only after the text has been read, so a failed reading leaves the current
// operations in place.
bool CCrossedProfilePane::LoadStyle(std::int32_t code) {
  std::string text;
  if (!m_store.read || !m_store.read(code, text)) return false;
  CListeCalculsEvolues list(&m_study);
  list.FromString(text);
  ReplaceOperations(list);
  return true;
}

void CCrossedProfilePane::StyleChosen() {
  wxComboBox* box = StyleBox();
  const int chosen = box->GetSelection();
  if (chosen < 0 || chosen >= static_cast<int>(m_styleCodes.size())) return;
  const std::int32_t code = m_styleCodes[static_cast<std::size_t>(chosen)];
  if (!CheckStyleChanged()) {
    // The combo shows the current style again.
    const int entry = StyleEntry(m_style.code);
    box->SetValue(entry < 0 ? wxString() : box->GetString(static_cast<unsigned>(entry)));
    return;
  }
  m_style.code = code;
  // Only positive codes have operations in the survey. Choosing an unsaved entry with code -1
  // reads nothing and keeps the rows as they are.
  if (code > 0) LoadStyle(code);
  m_style = NextStyleState(m_style, EStyleEvent::kLoaded, code);
}

bool CCrossedProfilePane::SaveStyle() {
  UpdateData(true);
  if (Rows().empty()) {
    AfxMessageBox(DlgStr(kStrOneOperation), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The save may assign another code through its reference, so the old one is kept to find the
  // combo entry. An unsaved style at -1 that comes back as 12 is found under -1, and that same
  // entry then gets 12.
  const std::int32_t previous = m_style.code;
  std::int32_t code = previous;
  const std::string name = m_styleText.substr(0, kMaxStyleName);
  std::string error;
  if (!m_store.save || !m_store.save(code, name, CurrentList(code, name)->ToString(), error)) {
    if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  wxComboBox* box = StyleBox();
  // Code 0 stands for no style at all and is not searched for; the saved style then gets a new
  // entry at the end of the combo and of the codes.
  const int entry = previous != 0 ? StyleEntry(previous) : -1;
  if (entry >= 0) {
    box->SetString(static_cast<unsigned>(entry), wxString::FromUTF8(name));
    m_styleCodes[static_cast<std::size_t>(entry)] = code;
    box->SetSelection(entry);
  } else {
    box->Append(wxString::FromUTF8(name));
    m_styleCodes.push_back(code);
    box->SetSelection(static_cast<int>(m_styleCodes.size()) - 1);
  }
  m_style = NextStyleState(m_style, EStyleEvent::kSaved, code);
  return true;
}

// A failed removal in the survey returns before the combo changes, so the style stays listed. On
// success the entry and its code go together and the name is cleared, but the operations stay in
// the list.
void CCrossedProfilePane::DeleteStyle() {
  if (AfxMessageBox(DlgStr(kStrAskDeleteStyle), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  UpdateData(true);
  // A style not stored yet has nothing to delete in the survey.
  if (m_style.code > 0) {
    std::string error;
    if (!m_store.remove || !m_store.remove(m_style.code, error)) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  wxComboBox* box = StyleBox();
  if (const int entry = m_style.code != 0 ? StyleEntry(m_style.code) : -1; entry >= 0) {
    box->Delete(static_cast<unsigned>(entry));
    m_styleCodes.erase(m_styleCodes.begin() + entry);
  }
  box->SetValue(wxString());
  m_style = NextStyleState(m_style, EStyleEvent::kDeleted);
}

void CCrossedProfilePane::ToLibrary() {
  UpdateData(true);
  if (Rows().empty()) {
    AfxMessageBox(DlgStr(kStrOneOperation), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CBibliotheque library;
  if (!m_store.libraryPath || !library.Open(m_store.libraryPath())) {
    AfxMessageBox(DlgStr(kStrCannotOpenLibrary), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::string name = m_styleText.substr(0, kMaxStyleName);
  // The library's copy is written with code -1, so it does not carry the code of a style in this
  // survey.
  if (library.SaveStyle(name, CurrentList(-1, name)->ToString()))
    AfxMessageBox(DlgStr(kStrAddedToLibrary), MB_OK | MB_ICONINFORMATION);
  else if (!library.GetError().Empty())
    AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONEXCLAMATION);
}

void CCrossedProfilePane::FromLibrary() {
  if (!m_services.Has(kItemDialog) || !CheckStyleChanged()) return;
  CBibliotheque library;
  if (!m_store.libraryPath || !library.Open(m_store.libraryPath())) {
    AfxMessageBox(DlgStr(kStrCannotOpenLibrary), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<CIdName> styles;
  if (!library.GetStyleList(styles)) {
    AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SItemChoice choice;
  // The choice holds pointers into the styles vector, which must therefore neither change nor go
  // out of scope while the dialog runs.
  for (const CIdName& entry : styles) choice.items.push_back(&entry);
  if (m_services.runModal(kItemDialog, GetSafeHwnd(), &choice) != IDOK || choice.code < 0) return;
  std::string name, text;
  if (!library.ReadStyle(choice.code, name, text)) {
    if (!library.GetError().Empty()) AfxMessageBox(Tx(library.GetError()), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The combo and m_styleText are set side by side, so the name is right at once without another
  // UpdateData.
  StyleBox()->SetValue(wxString::FromUTF8(name));
  m_styleText = name;
  CListeCalculsEvolues list(&m_study);
  list.FromString(text);
  ReplaceOperations(list);
  m_style = NextStyleState(m_style, EStyleEvent::kFromLibrary);
}

// ---- the definition ----

void CCrossedProfilePane::LoadFromDefinition(const CTraitement& d) {
  m_title = d.m_title;
  m_presentation = d.m_presentation;
  m_merge = d.m_mergeOptions;
  m_subPopulation = d.m_subPopulationId;
  m_weighting = d.m_weightingId;
  m_subPopulationName = d.m_subPopulationName;
  m_weightingName = d.m_weightingName;
  m_level = d.m_levelIndex;
  m_levelName = LevelName(m_study, m_level);
  const CListeCalculsEvolues* list = d.GetEvolvedCalculations();
  m_list->DeleteAllItems();
  m_operations.clear();
  // A stored style shows the survey's operations of that style.
  const int entry = list && list->m_id > 0 ? StyleEntry(list->m_id) : -1;
  // The stored style wins over the operations in the definition, so later changes to that style
  // show up here. If the style is no longer listed or cannot be read, the definition's own
  // operations are shown instead.
  if (entry >= 0 && LoadStyle(list->m_id)) {
    StyleBox()->SetSelection(entry);
    m_styleText = StyleBox()->GetString(static_cast<unsigned>(entry)).utf8_string();
    m_style = NextStyleState(m_style, EStyleEvent::kLoaded, list->m_id);
  } else if (list) {
    ReplaceOperations(*list);
  }
  // The members are now complete, so they are written to the controls. Reading the controls before
  // this point would replace the loaded title with the old one.
  UpdateData(false);
  ShowNames();
}

void CCrossedProfilePane::SaveToDefinition(CTraitement& d) {
  UpdateData(true);
  d.m_title = m_title;
  d.m_presentation = m_presentation;
  d.m_mergeOptions = m_merge;
  d.m_subPopulationId = m_subPopulation;
  d.m_weightingId = m_weighting;
  d.m_subPopulationName = m_subPopulation < 0 ? DlgStr(kStrAllInterviews) : m_subPopulationName;
  d.m_weightingName = m_weighting < 0 ? DlgStr(kStrNoWeighting) : m_weightingName;
  d.m_levelIndex = m_level;
  // Only a style with a positive code is named in the definition. Otherwise the list gets -1 and
  // an empty name, and LoadFromDefinition will take its operations as they are, without looking
  // for a style.
  const bool stored = m_style.code > 0;
  d.SetEvolvedCalculations(CurrentList(stored ? m_style.code : -1, stored ? m_styleText : ""));
}

bool CCrossedProfilePane::Validate() {
  if (!Rows().empty()) return true;
  AfxMessageBox(DlgStr(kStrNoCalculation), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// ---- the notebook ----

CCrossedProfileTabDlg::CCrossedProfileTabDlg(CEtude& study, SStyleStore store,
                                             SDialogServices services, wxWindow* parent)
    : CDialog(TabTemplate(), parent),
      m_study(study),
      m_editing(nullptr),
      m_store(std::move(store)),
      m_services(std::move(services)) {}

// A delegating constructor cannot initialise members itself, so the pointer is set in the body.
// Only the address is kept: the definition must live until OnInitDialog has read it.
CCrossedProfileTabDlg::CCrossedProfileTabDlg(CEtude& study, const CTraitement& definition,
                                             SStyleStore store, SDialogServices services,
                                             wxWindow* parent)
    : CCrossedProfileTabDlg(study, std::move(store), std::move(services), parent) {
  m_editing = &definition;
}

CCrossedProfileTabDlg::~CCrossedProfileTabDlg() {
  // The pages' windows go with the notebook's; the objects go here.
  m_general.reset();
  m_lines.reset();
  m_columns.reset();
}

wxWindow* CCrossedProfileTabDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                     wxWindow* parent) {
  if (control.id != IDC_TABS) return CDialog::CreateCustomControl(control, parent);
  m_tabs = new wxNotebook(parent, WxIdOf(IDC_TABS));
  return m_tabs;
}

bool CCrossedProfileTabDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_level = m_study.m_currentLevel;
  m_general = std::make_unique<CCrossedProfilePane>(m_study, m_store, m_services, m_tabs);
  m_lines = std::make_unique<CProfileResponsesPane>(m_study, m_level, false, true, m_services,
                                                    m_tabs);
  m_columns = std::make_unique<CProfileResponsesPane>(m_study, m_level, false, false, m_services,
                                                      m_tabs);
  const std::pair<platform::ui::CDialog*, unsigned> pages[] = {
      {m_general.get(), kStrGeneralTab}, {m_lines.get(), kStrLinesTab},
      {m_columns.get(), kStrColumnsTab}};
  for (const auto& [pane, caption] : pages) {
    // Each page is created before it is added, as AddPage needs its window. The page order fixes
    // the tab numbers that OnOK uses: 0 general, 1 lines, 2 columns.
    pane->Create(m_tabs);
    m_tabs->AddPage(pane->GetSafeHwnd(), wxString::FromUTF8(DlgStr(caption)));
  }
  if (m_editing) {
    m_general->LoadFromDefinition(*m_editing);
    m_lines->LoadFromDefinition(*m_editing, 0);
    m_columns->LoadFromDefinition(*m_editing, 1);
  }
  m_tabs->SetSelection(0);
  SetInitialFocus(m_general->List());
  return false;
}

void CCrossedProfileTabDlg::OnOK() {
  // The style question comes before SaveToDefinition, which records the style's code; a style
  // saved at this moment can then be named in the definition. A refusal brings up the page
  // concerned and leaves the dialog open with no new result.
  if (!m_general->Validate() || !m_general->CheckStyleChanged()) {
    m_tabs->SetSelection(0);
    return;
  }
  if (!m_lines->Validate()) {
    m_tabs->SetSelection(1);
    return;
  }
  auto d = std::make_unique<CTraitement>(&m_study);
  d->m_tableKind = 14;
  d->m_lineKind = 2;
  d->m_columnKind = 2;
  m_general->SaveToDefinition(*d);
  // The last argument is the dimension, 0 for the lines and 1 for the columns, and must match the
  // one used when loading in OnInitDialog.
  m_lines->SaveToDefinition(*d, 0);
  m_columns->SaveToDefinition(*d, 1);
  m_result = std::move(d);
  EndDialog(IDOK);
}

}  // namespace zizuzoz
