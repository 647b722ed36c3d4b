/*
 * Drives a CFindReplace engine from a window that stays open and shows its hits in a virtual list.
 * OnSearch reads the controls, runs the engine and selects the first row; selecting a row leads
 * through OnItemChanged to ShowHit, which points the host's question tree at the hit. OnReplace
 * and OnReplaceAll change the questionnaire through the engine and hand the undo records to the
 * host. The list stores no texts, so it must get the new count after a search and a refresh after
 * a replacement. m_listFollows silences the tree while the list is changed in bulk.
 */
#include "authoring/dialogs/FindReplaceDlg.h"

#include <wx/listctrl.h>
#include <wx/window.h>

#include <vector>

#include "authoring/document/ScreenAction.h"
#include "authoring/views/QuestionTreeWindow.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr unsigned kColumnQuestion = 63561, kColumnWhere = 64016, kSearchEnded = 64020;
// Indexed by CFound::Kind, so the order must be that of the enum: shortcut, long caption, short
// caption, response.
constexpr unsigned kKindTexts[] = {64017, 64018, 64019, 63917};
constexpr unsigned kColumnPosition = 63988;

// The option boxes keep their values for the rest of the run, shared by every window.
CFindOptions& SharedOptions() {
  static CFindOptions options;
  return options;
}

// The Find button carries IDOK and is the default one, so it ends up in OnOK. The three hidden
// buttons appear in Expand, and the custom control is made by CreateCustomControl.
CDialogTemplate FindTemplate() {
  using D = CFindReplaceDlg;
  return {D::IDD,
          "Chercher / remplacer",
          316,
          283,
          false,
          false,
          {{IDC_STATIC, CtrlKind::Static, "Chercher:", 7, 7, 31, 15},
           {D::IDC_FIND, CtrlKind::Edit, "", 46, 7, 263, 15},
           {IDC_STATIC, CtrlKind::GroupBox, "Où", 7, 26, 302, 77},
           {D::IDC_SHORTCUTS, CtrlKind::CheckBox, "&Raccourcis", 22, 38, 164, 14},
           {D::IDC_LONG, CtrlKind::CheckBox, "Libellés &longs", 22, 52, 164, 14},
           {D::IDC_SHORT, CtrlKind::CheckBox, "Libellés &courts", 22, 66, 164, 14},
           {D::IDC_RESPONSES, CtrlKind::CheckBox, "&Modalités", 22, 80, 164, 14},
           {D::IDC_CURRENT_ONLY, CtrlKind::CheckBox, "Langue courante &seulement", 191, 40, 107, 10},
           {D::IDC_MATCH_CASE, CtrlKind::CheckBox, "Respecter la c&asse", 192, 52, 107, 14},
           {D::IDC_NEXT, CtrlKind::Button, "Suivant", 7, 108, 55, 14, kCtrlHidden},
           {D::IDC_REPLACE_ONE, CtrlKind::Button, "Remplacer", 67, 108, 55, 14, kCtrlHidden},
           {D::IDC_REPLACE_ALL, CtrlKind::Button, "Remplacer tous", 127, 108, 55, 14, kCtrlHidden},
           {IDOK, CtrlKind::Button, "Find", 187, 108, 55, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Close", 247, 108, 55, 14},
           {IDC_STATIC, CtrlKind::Static, "Remplacer:", 7, 128, 36, 15},
           {D::IDC_REPLACE, CtrlKind::Edit, "", 46, 128, 263, 15},
           {D::IDC_LIST, CtrlKind::Custom, "", 7, 148, 302, 128}}};
}

// Carries a bool through DDX_Check, which works on an int. It serves both directions: the value
// goes in before the exchange and comes out after it.
void Check(CDataExchange& dx, int id, bool& value) {
  int ticked = value ? 1 : 0;
  DDX_Check(dx, id, ticked);
  value = ticked != 0;
}

}  // namespace

// The hit list: a virtual report list that asks the dialog for its texts.
class CFoundList : public wxListCtrl {
 public:
  CFoundList(wxWindow* parent, const CFindReplaceDlg& dialog)
      : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
        m_dialog(dialog) {}

  // The list asks for a text when it draws a row, so the answer reflects the hits and the
  // questionnaire at that moment.
  wxString OnGetItemText(long item, long column) const override {
    return wxString::FromUTF8(m_dialog.RowText(item, column));
  }
  int OnGetItemImage(long item) const override { return m_dialog.RowImage(item); }
  // Colours skipped hits red; a null pointer means the normal look. The list does not take over
  // the returned pointer, which has to stay valid after the call, hence a member and not a local
  // object.
  wxListItemAttr* OnGetItemAttr(long item) const override {
    const auto& hits = m_dialog.Engine().Hits();
    if (item < 0 || item >= static_cast<long>(hits.size()) || !hits[static_cast<std::size_t>(item)].skipped)
      return nullptr;
    m_skipped.SetTextColour(*wxRED);
    return &m_skipped;
  }

 private:
  const CFindReplaceDlg& m_dialog;
  mutable wxListItemAttr m_skipped;
};

CFindReplaceDlg::CFindReplaceDlg(CFindReplaceHost& host) : CDialog(FindTemplate()), m_host(host) {}

CFindReplaceDlg::~CFindReplaceDlg() = default;

bool CFindReplaceDlg::Open(wxWindow* parent) {
  if (!Create(parent)) return false;
  wxWindow* window = GetSafeHwnd();
  window->Move(200, 150);
  // Only the search part shows until the first search: the window ends
  // just below the row of buttons.
  m_fullHeight = window->GetClientSize().y;
  // The full height is noted before the window shrinks, because Expand needs it to bring the list
  // back into view.
  const wxWindow* next = GetDlgItem(IDC_NEXT);
  window->SetClientSize(window->GetClientSize().x, next->GetPosition().y + next->GetSize().y + 5);
  return true;
}

wxListCtrl* CFindReplaceDlg::List() const { return m_list; }

// Makes the hit list when the template's controls are built. It has to happen before the columns
// are added in OnInitDialog, which uses m_list without a test.
wxWindow* CFindReplaceDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  m_list = new CFoundList(parent, *this);
  return m_list;
}

bool CFindReplaceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  using platform::strings::LoadString;
  m_list->AppendColumn(wxString::FromUTF8(LoadString(kColumnQuestion)), wxLIST_FORMAT_LEFT, 100);
  m_list->AppendColumn(wxString::FromUTF8(LoadString(kColumnWhere)), wxLIST_FORMAT_LEFT, 100);
  m_list->AppendColumn(wxString::FromUTF8(LoadString(kColumnPosition)), wxLIST_FORMAT_LEFT, 50);
  m_icons = std::make_unique<CUtilArbre>();
  m_icons->SetListImageList(*m_list);
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnItemChanged(e.GetIndex()); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
    // Not inside the list's own event.
    GetSafeHwnd()->CallAfter([this] { DestroyWindow(); });
  });
  MapCommand(IDC_NEXT, [this] { OnNext(); });
  MapCommand(IDC_REPLACE_ONE, [this] { OnReplace(); });
  MapCommand(IDC_REPLACE_ALL, [this] { OnReplaceAll(); });
  return true;
}

// Runs both ways, filling the controls and reading them. The ticks go to the shared options and so
// survive this window, while the find and replace texts are members and end with it.
void CFindReplaceDlg::DoDataExchange(CDataExchange& dx) {
  CFindOptions& options = SharedOptions();
  DDX_Text(dx, IDC_FIND, m_find);
  DDX_Text(dx, IDC_REPLACE, m_replace);
  Check(dx, IDC_SHORTCUTS, options.shortcuts);
  Check(dx, IDC_LONG, options.longCaptions);
  Check(dx, IDC_SHORT, options.shortCaptions);
  Check(dx, IDC_RESPONSES, options.responses);
  Check(dx, IDC_CURRENT_ONLY, options.currentLanguageOnly);
  Check(dx, IDC_MATCH_CASE, options.matchCase);
}

// Does not call the base class, so the window stays open after a search.
void CFindReplaceDlg::OnOK() { OnSearch(); }

void CFindReplaceDlg::OnCancel() {
  // The window disappears at once but is destroyed after the current event, which may still be
  // using it.
  GetSafeHwnd()->Hide();
  GetSafeHwnd()->CallAfter([this] { DestroyWindow(); });
}

// The dialog deletes itself here, so it must have been created with new and no member may be
// touched afterwards. The host is told first so that it can let go of its pointer.
void CFindReplaceDlg::PostNcDestroy() {
  m_list = nullptr;
  m_host.OnFindDialogClosed();
  delete this;
}

std::string CFindReplaceDlg::RowText(long row, long column) const {
  const auto& hits = m_engine.Hits();
  if (row < 0 || row >= static_cast<long>(hits.size())) return {};
  const CFound& hit = hits[static_cast<std::size_t>(row)];
  switch (column) {
    case 0: {
      const CQuestionnaire* q = m_host.GetFindQuestionnaire();
      // The shortcut is read from the questionnaire and not from the hit, so a replaced shortcut
      // shows its new text after a refresh. The index is tested because questions may have been
      // removed since the search.
      return q && hit.question < q->GetNbreQuestion() ? q->GetQuestion(hit.question).GetShortcut() : std::string();
    }
    case 1:
      return hit.kind >= 0 && hit.kind <= 3 ? platform::strings::LoadString(kKindTexts[hit.kind]) : std::string();
    case 2: return std::to_string(hit.position);
    default: return {};
  }
}

int CFindReplaceDlg::RowImage(long row) const {
  const auto& hits = m_engine.Hits();
  const CQuestionnaire* q = m_host.GetFindQuestionnaire();
  if (!q || row < 0 || row >= static_cast<long>(hits.size())) return -1;
  const int question = hits[static_cast<std::size_t>(row)].question;
  // -1 stands for no image, also when the question is gone.
  return question < q->GetNbreQuestion() ? GetQuestionImageIndex(q->GetQuestion(question)) : -1;
}

void CFindReplaceDlg::OnSearch() {
  // With an empty find text the previous hits stay as they are.
  if (!UpdateData(true) || m_find.empty()) return;
  CQuestionnaire* questionnaire = m_host.GetFindQuestionnaire();
  if (!questionnaire) return;
  // Changing the item count can raise selection events for rows of the old search; they must not
  // move the tree.
  m_listFollows = false;
  std::string error;
  // After a failure the engine may still hold the hits found up to that point, so the list is
  // filled and its first row selected in either case.
  const bool found = m_engine.Search(*questionnaire, m_find, SharedOptions(), error);
  m_list->SetItemCount(static_cast<long>(m_engine.Hits().size()));
  m_list->Refresh();
  m_listFollows = true;
  if (!found) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
  if (m_list->GetItemCount() > 0) SelectRow(0);
  Expand();
}

void CFindReplaceDlg::Expand() {
  // The window grows once; after that, later searches leave its size alone.
  if (m_expanded) return;
  m_expanded = true;
  wxWindow* window = GetSafeHwnd();
  window->SetClientSize(window->GetClientSize().x, m_fullHeight);
  for (int id : {IDC_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ALL}) GetDlgItem(id)->Show();
}

long CFindReplaceDlg::SelectedRow() const {
  return m_list ? m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
}

// Moves the single selection to a row, scrolls it into view and gets the hit shown in the tree.
// Selecting the row that is selected already changes no state, so the handler is then called
// directly.
void CFindReplaceDlg::SelectRow(long row) {
  const long selected = SelectedRow();
  if (selected >= 0 && selected != row) m_list->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
  m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(row);
  // A virtual list does not always tell of a selection made by the program.
  if (selected == row) OnItemChanged(row);
}

void CFindReplaceDlg::OnItemChanged(long row) {
  if (!m_listFollows || row < 0) return;
  ShowHit(static_cast<int>(row));
}

void CFindReplaceDlg::ShowHit(int index) {
  const auto& hits = m_engine.Hits();
  CQuestionTreeWindow* tree = m_host.GetFindLeftView();
  if (!tree || index < 0 || index >= static_cast<int>(hits.size())) return;
  const CFound& hit = hits[static_cast<std::size_t>(index)];
  CQuestionTreeWindow::SFoundOccurrence shown;
  shown.language = hit.language;
  shown.question = hit.question;
  shown.response = hit.response;
  shown.kind = hit.kind;
  shown.position = hit.position;
  shown.length = hit.length;
  tree->ShowFound(shown);
}

void CFindReplaceDlg::OnNext() {
  // Without a selection SelectedRow gives -1, so the first row comes next.
  const long next = SelectedRow() + 1;
  if (next >= m_list->GetItemCount()) return;
  SelectRow(next);
}

// Replaces the selected hit and steps to the following row, so repeated clicks walk through the
// list. A hit that was passed over gives no error and no undo record, and the step forward still
// happens.
void CFindReplaceDlg::OnReplace() {
  if (!UpdateData(true)) return;
  CQuestionnaire* questionnaire = m_host.GetFindQuestionnaire();
  const long row = SelectedRow();
  // Without a selection there is nothing to replace.
  if (!questionnaire || row < 0) return;
  std::vector<std::unique_ptr<CScreenAction>> records;
  std::string error;
  const bool replaced = m_engine.Replace(*questionnaire, static_cast<int>(row), m_find, m_replace, records, error);
  if (!error.empty()) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The record list is new for this call, so a successful replacement leaves exactly one record in
  // it, and front() is the one to hand over.
  if (replaced && !records.empty()) {
    m_host.AddFindUndoAction(std::move(records.front()));
    if (CQuestionTreeWindow* tree = m_host.GetFindLeftView()) {
      tree->SelectTreeItem(m_engine.Hits()[static_cast<std::size_t>(row)].question);
      ShowHit(static_cast<int>(row));
    }
  }
  m_list->Refresh();
  if (row + 1 < m_list->GetItemCount())
    SelectRow(row + 1);
  else
    AfxMessageBox(platform::strings::LoadString(kSearchEnded), MB_OK);
}

void CFindReplaceDlg::OnReplaceAll() {
  if (!UpdateData(true)) return;
  CQuestionnaire* questionnaire = m_host.GetFindQuestionnaire();
  // The run starts at the selected row and leaves earlier hits alone; without a selection it
  // starts at the first.
  const long first = SelectedRow() < 0 ? 0 : SelectedRow();
  if (!questionnaire) return;
  // One list serves the whole run, which lets the engine see that a question is already saved:
  // three hits in the same question give one record.
  std::vector<std::unique_ptr<CScreenAction>> records;
  std::string error;
  const long count = m_list->GetItemCount();
  // The tree would otherwise jump about while the rows are being worked through.
  m_listFollows = false;
  for (long row = first; row < count; ++row) {
    if (m_engine.Replace(*questionnaire, static_cast<int>(row), m_find, m_replace, records, error)) continue;
    // A skipped hit leaves the error empty and the run goes on; an error stops it. Replacements
    // made before the stop remain and are still put into the undo group.
    if (!error.empty()) break;
  }
  m_listFollows = true;
  if (!records.empty()) {
    ObArray<CObjet> group;
    for (auto& record : records) group.push_back(std::move(record));
    // One undo step takes back the whole run.
    m_host.AddFindUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(group)));
  }
  if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
  m_list->Refresh();
  // Done after m_listFollows is set again, so the tree shows the last hit.
  if (count > 0) SelectRow(count - 1);
}

}  // namespace duvodi
