/*
 * Two panes edit the routings of the host's questionnaire: a virtual list above, and below it an
 * editor whose pages change with the start question and the action type. The list keeps in m_rows
 * the routing index behind each row; selecting a row has the editor load that routing, and nearly
 * every edit goes through the editor's Change, which copies the routing, applies the edit, hands
 * the host an undo record and may redraw the row. Routings are addressed by index and only marked
 * deleted, so indexes in rows and records stay valid. Filling controls by program fires their
 * events, so flags such as m_refilling, m_busy, m_loading and g_settingField must be held
 * meanwhile. Pages must be filled and shown before they load a routing.
 */
#include "authoring/routing/RoutingViews.h"

#include "authoring/routing/ComboQuestionnaire.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <climits>

#include "authoring/properties/RevisionDlg.h"
#include "authoring/properties/VersionComboBox.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/views/UtilArbre.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi::routing {

// Static, so a newly built pane starts with the filter chosen last in this run. The value is the
// position in the filter's drop-down, which follows the order of FilterMode.
int CRightTopRoutingView::s_filterMode = 0;

namespace {

// The model holds UTF-8 in std::string and the toolkit holds wxString, so text crosses between
// them through these two. U builds a string of its own because the buffer utf8_str gives is only
// temporary.
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

// One kind-6 record over the given routings' earlier states.
std::unique_ptr<CScreenAction> RoutingRecord(std::vector<std::pair<int, std::unique_ptr<CFiltre>>> saved,
                                             std::int32_t detail) {
  // The two arrays run in parallel: the copy at place i is the earlier state of the routing whose
  // index is at place i of the positions. Both must grow together in the loop.
  ObArray<CObjet> objects;
  CDWordArray positions;
  for (auto& [index, copy] : saved) {
    objects.push_back(std::move(copy));
    positions.push_back(static_cast<std::uint32_t>(index));
  }
  // The detail number tells the edited field apart where the caller gives one, such as 5 and 6 for
  // the two numeric bounds or 20 for the description; whole steps like insert, delete and move
  // pass 0.
  return std::make_unique<CScreenAction>(CScreenAction::kRoutings, std::move(objects), std::move(positions), detail);
}

// Set while a field's text is put by program: its change handlers record nothing.
bool g_settingField = false;

// Puts a routing's text into a field, only when it differs. A multi-line
// field gets it by Replace: a whole new text set into a GTK text view moves
// its cursor, which crashes a view the toolkit has not laid out yet.
void PutFieldText(wxTextCtrl& edit, const wxString& value) {
  // Leaving an equal text alone keeps the caret and the selection where the user has them when the
  // same routing is shown again.
  if (edit.GetValue() == value) return;
  // The earlier value is put back rather than false, so a call made while the flag is already held
  // does not release it too soon.
  const bool was = g_settingField;
  g_settingField = true;
  // Replace sends a text event and ChangeValue does not, so it is the multi-line fields that
  // depend on the flag: without it, showing a routing would be recorded as typing.
  if (edit.IsMultiLine())
    edit.Replace(0, edit.GetLastPosition(), value);
  else
    edit.ChangeValue(value);
  g_settingField = was;
}

void SetFieldText(wxTextCtrl& edit, const std::string& text) { PutFieldText(edit, W(text)); }

// The earlier state recorded for a routing that has just been added. Since routings are not taken
// out of the array, "was not there" is expressed as a deleted routing at the same index.
std::unique_ptr<CFiltre> DeletedPlaceholder() {
  auto f = std::make_unique<CFiltre>();
  f->SetDeleted();
  return f;
}

}  // namespace

// A virtual report list: each row's texts and icon are asked of its routing.
class CRoutingListCtrl : public wxListCtrl {
 public:
  // With wxLC_VIRTUAL the control stores no rows. It knows a count, set by ResetRows, and asks the
  // two functions below for what it is about to paint, so a changed routing needs only a repaint.
  CRoutingListCtrl(CRightTopRoutingView& view, wxWindow* parent)
      : wxListCtrl(parent, CRightTopRoutingView::IDC_LIST, wxDefaultPosition, wxDefaultSize,
                   wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_SUNKEN),
        m_view(view) {}

  // The way from row to text is row, then m_rows, then routing index, then RowText. The range
  // tests matter because ResetRows replaces m_rows before the control learns the new count: going
  // from 5 rows to 3, the control may still ask for row 4 and gets an empty text.
  wxString OnGetItemText(long item, long column) const override {
    const CQuestionnaire* q = m_view.m_host.GetRoutingQuestionnaire();
    if (!q || item < 0 || item >= static_cast<long>(m_view.m_rows.size())) return {};
    const int index = m_view.m_rows[static_cast<std::size_t>(item)];
    if (index >= q->GetNbreFiltre()) return {};
    return W(RowText(*q, q->GetFiltre(index), static_cast<int>(column)));
  }
  // The routing's type number is itself the position in the image list, so the icons must be added
  // in type order. A type outside 0 to kTypeCount - 1, or a row that is gone, gives -1, which
  // means no image.
  int OnGetItemImage(long item) const override {
    const CQuestionnaire* q = m_view.m_host.GetRoutingQuestionnaire();
    if (!q || item < 0 || item >= static_cast<long>(m_view.m_rows.size())) return -1;
    const int index = m_view.m_rows[static_cast<std::size_t>(item)];
    const int type = index < q->GetNbreFiltre() ? q->GetFiltre(index).GetTypeFiltre() : -1;
    return type >= 0 && type < CFiltre::kTypeCount ? type : -1;
  }

 private:
  CRightTopRoutingView& m_view;
};

// ---- The list ----

namespace {
// These numbers are shared by the popup menu, the bound commands and the switches in
// IsCommandEnabled and OnCommand, so a new command needs an entry in each of them.
enum : unsigned {
  kCmdInsert = 32859, kCmdDelete = 32797, kCmdCut = 57635, kCmdCopy = 57634, kCmdPaste = 57637,
  kCmdPasteValues = 33081, kCmdPasteCodes = 32990, kCmdFreeze = 32989, kCmdFreezeSame = 33133,
  kCmdHistory = 32929
};
}  // namespace

CRightTopRoutingView::CRightTopRoutingView(wxWindow* parent, CRoutingHost& host)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), m_host(host) {
  // Places are written in dialog units and turned into pixels here, so they follow the font. The
  // two results do not grow at the same rate as the fixed minimum sizes below, hence the shifts to
  // the right that follow.
  const auto place = [this](int x, int y, int w, int h) {
    return std::pair{wxPoint(ConvertDialogToPixels(wxPoint(x, y))), wxSize(ConvertDialogToPixels(wxSize(w, h)))};
  };
  const auto button = [&](int id, const wxArtID& art, int x, const char* tip) {
    auto [pos, size] = place(x, 7, 14, 13);
    // The bitmap is 16 pixels whatever the font, so the button is kept at 24 by 22 pixels at
    // least, where 14 by 13 dialog units could come out smaller.
    auto* b = new wxBitmapButton(this, id, wxArtProvider::GetBitmap(art, wxART_BUTTON, wxSize(16, 16)), pos,
                                 wxSize(std::max(size.x, 24), std::max(size.y, 22)));
    b->SetToolTip(tip);
    return b;
  };
  m_insert = button(IDC_INSERT, wxART_NEW, 7, "Insérer");
  m_delete = button(IDC_DELETE, wxART_DELETE, 21, "Supprimer");
  m_up = button(IDC_UP, wxART_GO_UP, 35, "Monter");
  m_down = button(IDC_DOWN, wxART_GO_DOWN, 49, "Descendre");
  // Four buttons of at least 24 pixels: the rest starts after them.
  const int afterButtons = m_down->GetRect().GetRight() + 8;
  auto [boxPos, boxSize] = place(87, 7, 98, 16);
  // The box keeps its dialog place only if the buttons end before it; otherwise it starts 8 pixels
  // after the last one. The filter is pushed along in the same way from the end of the box.
  boxPos.x = std::max(boxPos.x, afterButtons);
  m_editsOnlyBox = new wxCheckBox(this, IDC_EDITS_ONLY, "Edits seulement", boxPos, boxSize);
  auto [filterPos, filterSize] = place(210, 9, 118, 14);
  filterPos.x = std::max(filterPos.x, boxPos.x + boxSize.x + 8);
  m_filter = new wxChoice(this, IDC_FILTER, filterPos, filterSize);
  for (const char* text : {"Tous les filtres", "Après la question sélectionnée", "Ciblant la question sélectionnée",
                           "Impliquant la question sélectionnée"})
    m_filter->Append(text);
  // Selecting by program sends no choice event, so nothing is listed yet at this point; the rows
  // come with the first FillRoutingList.
  m_filter->SetSelection(s_filterMode);
  auto [listPos, listSize] = place(7, 23, 329, 53);
  listPos.y = std::max(listPos.y, m_editsOnlyBox->GetRect().GetBottom() + 6);
  m_list = new CRoutingListCtrl(*this, this);
  m_list->SetPosition(listPos);
  m_list->SetSize(listSize);
  // The titles must stay in the order of the Column enum: the column's position is passed as it is
  // to RowText for the cells and to SortBy when a header is clicked.
  for (const char* title : {"Après", "Si", "Action", "A", "Valeur", "Sinon"}) m_list->AppendColumn(title, wxLIST_FORMAT_LEFT, 140);
  // The list control only borrows the image list. The view owns it through m_images, which is why
  // the destructor has to detach it.
  m_images = std::make_unique<wxImageList>(16, 16, true, CUtilArbre::kRoutingImages);
  CUtilArbre::AddRoutingTypeIcons(*m_images);
  m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);

  m_insert->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { InsertRouting(); });
  m_delete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelection(); });
  m_up->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveRoutingUp(); });
  m_down->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveRoutingDown(); });
  // The rows are rebuilt from the model instead of being thinned out, so the selection goes to the
  // first row of the new list.
  m_editsOnlyBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_editsOnly = m_editsOnlyBox->GetValue();
    FillRoutingList();
  });
  m_filter->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    s_filterMode = m_filter->GetSelection();
    FillRoutingList();
  });
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &CRightTopRoutingView::OnRowSelected, this);
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateMoveButtons(); });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
  // A menu opened from the keyboard comes with no position of its own, so the mouse position
  // stands in for it. The menu can live on the stack because PopupMenu returns only once it has
  // been closed.
  m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    const wxPoint at = e.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : e.GetPosition();
    wxMenu menu;
    BuildPopup(menu);
    m_list->PopupMenu(&menu, m_list->ScreenToClient(at));
  });
  // The hook sees a key before the focused child does, which lets the pane's shortcuts work from
  // the buttons and the filter as well as from the list.
  Bind(wxEVT_CHAR_HOOK, &CRightTopRoutingView::OnCharHook, this);
  // Ctrl+H is the frame's key: with the focus in the list it means the selected routing.
  // The popup's commands answer the routing's questions here, or the toolkit,
  // asking as the popup opens, would grey them or take another pane's rule.
  for (unsigned id : {kCmdInsert, kCmdDelete, kCmdCut, kCmdCopy, kCmdPaste, kCmdPasteValues, kCmdPasteCodes,
                      kCmdFreeze, kCmdFreezeSame}) {
    // The id is captured by value, as the loop variable is gone by the time a command arrives. The
    // enabling rule and the action go through the same functions the popup uses.
    platform::ui::BindCommand(*this, id, [this, id] { OnCommand(id); });
    platform::ui::BindUpdate(*this, id, [this, id](platform::ui::CCmdUI& ui) { ui.Enable(IsCommandEnabled(id)); });
  }
  platform::ui::BindCommand(*this, kCmdHistory, [this] { OnCommand(kCmdHistory); });
  platform::ui::BindUpdate(*this, kCmdHistory,
                           [this](platform::ui::CCmdUI& ui) { ui.Enable(IsCommandEnabled(kCmdHistory)); });
  Bind(wxEVT_SIZE, &CRightTopRoutingView::OnSize, this);
  UpdateMoveButtons();
}

wxListCtrl* CRightTopRoutingView::GetList() const { return m_list; }

// m_images dies right after this body, while the list control, a child window, is destroyed later
// by the base class. Detaching here keeps the control from holding a pointer to a dead image list
// in between.
CRightTopRoutingView::~CRightTopRoutingView() { m_list->SetImageList(nullptr, wxIMAGE_LIST_SMALL); }

// The list keeps its top left corner and runs to 10 pixels from the right and bottom edges. In a
// 400 pixel wide pane with the list at x 14 it becomes 376 wide. The floor of 10 keeps the size
// positive while the pane is tiny or not laid out yet.
void CRightTopRoutingView::OnSize(wxSizeEvent& event) {
  const wxSize client = GetClientSize();
  const wxRect r = m_list->GetRect();
  m_list->SetSize(r.x, r.y, std::max(10, client.x - 10 - r.x), std::max(10, client.y - 10 - r.y));
  event.Skip();
}

// The way m_rows is replaced as a whole. The selection is cleared by hand because a virtual list
// ties it to row numbers: left alone, selected row 2 would stay selected though it now stands for
// another routing. The refresh is needed even when the count is unchanged, as the texts may
// differ.
void CRightTopRoutingView::ResetRows(const std::vector<int>& rows) {
  m_rows = rows;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1; i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->SetItemCount(static_cast<long>(m_rows.size()));
  m_list->Refresh();
}

// Filters and sorts afresh, selects the first row and shows it in the editor. m_refilling mutes
// OnRowSelected during the work, so the editor is loaded once, at the end, and not for each
// selection change on the way.
void CRightTopRoutingView::FillRoutingList() {
  CQuestionnaire* q = m_host.GetRoutingQuestionnaire();
  m_refilling = true;
  std::vector<int> rows;
  if (q) {
    rows = ListedRoutings(*q, s_filterMode, m_currentQuestion, m_editsOnly);
    SortRoutingRows(*q, rows, m_sortColumn);
  }
  ResetRows(rows);
  // With nothing listed this stays -1, which makes the editor clear and disable itself.
  int shown = -1;
  if (!m_rows.empty()) {
    m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    shown = m_rows[0];
  }
  m_refilling = false;
  if (m_editor) m_editor->ShowRouting(shown);
  UpdateMoveButtons();
}

// Gives routing indexes in the order of the rows, top to bottom, which is not the order of the
// array once the list is sorted. Rows past the end of m_rows are skipped.
std::vector<int> CRightTopRoutingView::GetSelectedRoutings() const {
  std::vector<int> out;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1; i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (i < static_cast<long>(m_rows.size())) out.push_back(m_rows[static_cast<std::size_t>(i)]);
  return out;
}

// Makes this routing the only selected one; if it is not listed, every row ends up deselected.
// Change passes show as false, so that an edit repaints its row without loading the editor again
// under the user's hands.
void CRightTopRoutingView::SelectRouting(int routing, bool show) {
  m_refilling = true;
  for (std::size_t row = 0; row < m_rows.size(); ++row) {
    const long state = m_rows[row] == routing ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0;
    m_list->SetItemState(static_cast<long>(row), state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
  m_refilling = false;
  m_list->Refresh();
  if (show && m_editor) m_editor->ShowRouting(routing);
  UpdateMoveButtons();
}

// Filter 0 lists every routing whatever the question, so it needs no refill, and the user's
// selection survives a click in the tree. The question is stored in any case, because
// InsertRouting starts the new routing from it.
void CRightTopRoutingView::SetCurrentQuestion(int question) {
  m_currentQuestion = question;
  if (s_filterMode != 0) FillRoutingList();
}

// The order matters: refilling the question combos drops what they had selected, and showing the
// routing then selects its questions in the new items.
void CRightTopRoutingView::RefreshEditor() {
  if (!m_editor) return;
  m_editor->RefreshQuestionnaire();
  m_editor->RefreshCurrentRouting();
}

// The row is added without asking the filter, and a routing already listed is left alone, so no
// row appears twice. Going through ResetRows drops the selection; the caller selects again if it
// needs to.
void CRightTopRoutingView::AddRoutingRow(int routing) {
  if (std::find(m_rows.begin(), m_rows.end(), routing) != m_rows.end()) return;
  std::vector<int> rows = m_rows;
  rows.push_back(routing);
  if (CQuestionnaire* q = m_host.GetRoutingQuestionnaire()) SortRoutingRows(*q, rows, m_sortColumn);
  ResetRows(rows);
}

// Only the row goes, not the routing. The iterator belongs to m_rows, so its offset is carried
// over to the copy before erasing. A routing that is not listed is ignored.
void CRightTopRoutingView::RemoveRoutingRow(int routing) {
  auto it = std::find(m_rows.begin(), m_rows.end(), routing);
  if (it == m_rows.end()) return;
  std::vector<int> rows = m_rows;
  rows.erase(rows.begin() + (it - m_rows.begin()));
  ResetRows(rows);
}

// Selects one routing alone and scrolls to it. If the filter hides it, as can happen with a
// routing just inserted, it is appended as the last row without sorting, so that the user still
// sees it; the next refill applies the filter again.
void CRightTopRoutingView::RevealRouting(int routing) {
  if (std::find(m_rows.begin(), m_rows.end(), routing) == m_rows.end()) {
    std::vector<int> rows = m_rows;
    rows.push_back(routing);
    ResetRows(rows);
  }
  // The search succeeds here, since a missing routing was appended just above.
  const long row = static_cast<long>(std::find(m_rows.begin(), m_rows.end(), routing) - m_rows.begin());
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1; i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(row);
  // The GTK list tells no change for a state set by program.
  if (m_editor) m_editor->ShowRouting(routing);
  UpdateMoveButtons();
}

// The question callback is set anew at each call and goes to the host. m_check is a member rather
// than a local, so the backward jumps the user accepted are still remembered at the next check.
bool CRightTopRoutingView::VerifyRoutings(const CQuestionnaire& q, std::string& message, int& index) {
  m_check.m_askBackward = [this](const std::string& text) { return m_host.AskYesNo(text); };
  // No busy cursor: the check takes milliseconds, and GTK's cursor reset
  // trips over the hidden multi-line fields.
  return m_check.VerifyRoutings(q, message, index);
}

// Runs for the user's selections; changes made under m_refilling are skipped, since their caller
// tells the editor itself. The row is tested against m_rows because the event carries only a
// number.
void CRightTopRoutingView::OnRowSelected(wxListEvent& event) {
  if (m_refilling) return;
  const long row = event.GetIndex();
  if (m_editor && row >= 0 && row < static_cast<long>(m_rows.size()))
    m_editor->ShowRouting(m_rows[static_cast<std::size_t>(row)]);
  UpdateMoveButtons();
}

// A move exchanges places among rows as they are listed, so it is offered only while the list is
// sorted by its first column and one row alone is selected.
bool CRightTopRoutingView::IsMoveEnabled() const { return m_sortColumn == 0 && m_list->GetSelectedItemCount() == 1; }

// Disabling the button that has the focus can make the toolkit pass the focus on. The window that
// had it gets it back, so that pressing a move button or its shortcut repeatedly keeps working in
// the same place.
void CRightTopRoutingView::UpdateMoveButtons() {
  wxWindow* focus = FindFocus();
  m_up->Enable(IsMoveEnabled());
  m_down->Enable(IsMoveEnabled());
  if (focus && focus != FindFocus()) focus->SetFocus();
}

// The selection is remembered as routings, because their row numbers change with the sort. The
// column is stored even without a questionnaire and serves the next fill. A second click on the
// same header sorts the same way again, as there is no reverse order.
void CRightTopRoutingView::SortBy(int column) {
  m_sortColumn = column;
  if (CQuestionnaire* q = m_host.GetRoutingQuestionnaire()) {
    const std::vector<int> selected = GetSelectedRoutings();
    std::vector<int> rows = m_rows;
    SortRoutingRows(*q, rows, column);
    ResetRows(rows);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
      if (std::find(selected.begin(), selected.end(), m_rows[row]) != selected.end())
        m_list->SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  UpdateMoveButtons();
}

// Setting the box by program sends no event, so the field is set and the list refilled by hand, as
// the box's own handler would do.
void CRightTopRoutingView::SetEditsOnly(bool editsOnly) {
  m_editsOnly = editsOnly;
  m_editsOnlyBox->SetValue(editsOnly);
  FillRoutingList();
}

// Adds a routing that starts from the tree's current question, or from -1, the code the start
// combo shows as its first item, when no question is current. The undo record holds a deleted
// placeholder, since there was no routing at that index before.
void CRightTopRoutingView::InsertRouting() {
  CQuestionnaire* q = m_host.GetRoutingQuestionnaire();
  if (!q) return;
  auto f = std::make_unique<CFiltre>();
  const std::int32_t start = m_currentQuestion >= 0 && m_currentQuestion < q->GetNbreQuestion()
                                 ? q->GetQuestion(m_currentQuestion).GetCodeQuestion()
                                 : -1;
  f->SetCodeQuestionDepart(start);
  // Zero differs from -1, the code that stands for the end of the questionnaire, so a new routing
  // does not begin as a jump to the end.
  f->SetCodeQuestionArrivee(0);
  f->m_apres = true;
  f->m_evenWhenSkipped = CIniFile().GetEvenWhenSkipped();
  // Asked before AddFiltre, so that the new routing does not count among those the number is
  // derived from.
  f->m_orderNumber = NextOrderNumber(*q, start);
  // The questionnaire takes the routing over and f is empty from here on; the returned index is
  // the only handle to it.
  const int index = q->AddFiltre(std::move(f));
  // The refill selects and shows the first row, so it has to come before RevealRouting, which then
  // moves both the selection and the editor to the new routing.
  FillRoutingList();
  RevealRouting(index);
  std::vector<std::pair<int, std::unique_ptr<CFiltre>>> saved;
  saved.emplace_back(index, DeletedPlaceholder());
  m_host.AddRoutingUndo(RoutingRecord(std::move(saved), 0));
}

// Marks the selected routings deleted and records one undo step for all of them. Nothing is erased
// from the questionnaire's array, so the indexes held by other rows and by earlier records stay
// right.
void CRightTopRoutingView::DeleteSelection() {
  CQuestionnaire* q = m_host.GetRoutingQuestionnaire();
  if (!q || m_list->GetSelectedItemCount() == 0) return;
  std::vector<long> selectedRows;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1; i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) selectedRows.push_back(i);
  std::vector<std::pair<int, std::unique_ptr<CFiltre>>> saved;
  std::vector<int> rows = m_rows;
  // Backwards, because erasing a row shifts those after it: with rows 1 and 3 selected, taking 3
  // away first leaves row 1 where it was, whereas the other way round row 3 would then hold the
  // next routing.
  for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it) {
    const int index = rows[static_cast<std::size_t>(*it)];
    rows.erase(rows.begin() + *it);
    CFiltre* f = q->GetAdrFiltre(index);
    // The copy has to be made before SetDeleted, or the record would hold the deleted state and
    // undo would bring nothing back.
    saved.emplace_back(index, std::make_unique<CFiltre>(*f));
    f->SetDeleted();
  }
  ResetRows(rows);
  m_host.AddRoutingUndo(RoutingRecord(std::move(saved), 0));
  // The routing that took the first deleted one's row, else the one before;
  // none left: the editor empty and greyed.
  if (!m_rows.empty()) {
    // With five rows and rows 3 and 4 deleted, three remain and min(3, 2) selects row 2, the new
    // last one. With only row 1 deleted, min(1, 3) selects what moved up into row 1.
    const auto row = std::min(static_cast<std::size_t>(selectedRows.front()), m_rows.size() - 1);
    SelectRouting(m_rows[row], true);
    m_list->EnsureVisible(static_cast<long>(row));
  } else if (m_editor) {
    m_editor->ShowRouting(-1);
  }
  UpdateMoveButtons();
}

void CRightTopRoutingView::MoveRouting(int direction) {
  CQuestionnaire* q = m_host.GetRoutingQuestionnaire();
  if (!q) return;
  const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  if (row < 0 || row >= static_cast<long>(m_rows.size())) return;
  // The routing is remembered rather than its row, since the refill below sorts again and the
  // routing stands elsewhere afterwards.
  const int moving = m_rows[static_cast<std::size_t>(row)];
  // Copies before the change: the model gives the old order numbers.
  std::vector<std::pair<int, std::unique_ptr<CFiltre>>> saved;
  // The namespace has to be written out: inside this class the plain name finds the member
  // function of the same name and not the model's.
  const auto changes = routing::MoveRouting(*q, m_rows, static_cast<int>(row), direction);
  // At the end of its group the routing cannot move; then there is neither an undo step nor a
  // refill.
  if (changes.empty()) return;
  for (const SRoutingChange& change : changes) {
    // The copy is taken after the move and given its old order number, which restores the earlier
    // state because that number is what a move changes. A routing that went from 2 to 3 is copied
    // with 3 and set back to 2.
    auto copy = std::make_unique<CFiltre>(q->GetFiltre(change.index));
    copy->m_orderNumber = change.previousOrder;
    saved.emplace_back(change.index, std::move(copy));
  }
  m_host.AddRoutingUndo(RoutingRecord(std::move(saved), 0));
  // The refill and the reveal touch the selection and the buttons, so the focus is noted first and
  // restored last, letting the user press again to move further.
  wxWindow* focus = FindFocus();
  FillRoutingList();
  RevealRouting(moving);
  if (focus) focus->SetFocus();
}

// Gives true only when the block has reached the clipboard; an empty selection gives false without
// a message. CutSelection relies on this to decide whether it may delete.
bool CRightTopRoutingView::CopySelection() {
  CQuestionnaire* q = m_host.GetRoutingQuestionnaire();
  const std::vector<int> selected = GetSelectedRoutings();
  if (!q || selected.empty()) return false;
  ObArray<CFiltre> routings;
  // The block is written from copies because the array owns its elements, while the originals stay
  // with the questionnaire.
  for (int index : selected) routings.push_back(std::make_unique<CFiltre>(q->GetFiltre(index)));
  const std::vector<platform::ui::CClipboardItem> items{{RoutingClipboardFormat(), StoreRoutingBlock(routings, *q)}};
  if (!platform::ui::SetClipboardData(items)) {
    m_host.ShowMessage("Erreur lors de la copie vers le Bloc-Note");
    return false;
  }
  return true;
}


// The single rule for the popup's greying, the toolkit's update requests and OnCommand. Commands
// that belong to the response list are bound in this pane as well and come out disabled here.
bool CRightTopRoutingView::IsCommandEnabled(unsigned id) const {
  const bool selected = m_list->GetSelectedItemCount() > 0;
  switch (id) {
    case kCmdInsert: return m_host.GetRoutingQuestionnaire() != nullptr;
    case kCmdDelete:
    case kCmdCut:
    case kCmdCopy: return selected;
    case kCmdPaste: return platform::ui::IsClipboardFormatAvailable(RoutingClipboardFormat());
    case kCmdHistory: {
      // Only an earlier revision can have changed the routing.
      const CQuestionnaire* q = m_host.GetRoutingQuestionnaire();
      return selected && q && q->GetRevisionCount() > 1;
    }
    default: return false;  // the response list's items
  }
}

void CRightTopRoutingView::OnCommand(unsigned id) {
  // Tested again because a command can arrive without the popup having been opened first, for
  // instance from a shortcut while nothing is selected.
  if (!IsCommandEnabled(id)) return;
  switch (id) {
    case kCmdInsert: InsertRouting(); break;
    case kCmdDelete: DeleteSelection(); break;
    case kCmdCut: CutSelection(); break;
    case kCmdCopy: CopySelection(); break;
    case kCmdPaste: PasteRoutings(); break;
    case kCmdHistory: ShowHistory(); break;
    default: break;
  }
}

// With several rows selected, the one with the focus counts if it is itself selected, else the
// topmost. With rows 2 and 5 selected and the focus on 5 it is row 5; with the focus on an
// unselected row 7 it is row 2.
void CRightTopRoutingView::ShowHistory() {
  CQuestionnaire* q = m_host.GetRoutingQuestionnaire();
  const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  const std::vector<int> selected = GetSelectedRoutings();
  if (!q || selected.empty()) return;
  int index = selected.front();
  if (row >= 0 && static_cast<std::size_t>(row) < m_rows.size() &&
      m_list->GetItemState(row, wxLIST_STATE_SELECTED) != 0)
    index = m_rows[static_cast<std::size_t>(row)];
  if (index < 0 || index >= q->GetNbreFiltre()) return;
  CRevisionHistoryDlg dialog(*q, q->GetFiltre(index).GetCodeFiltre(), std::string(), CRevisionHistoryDlg::kRouting,
                             this);
  dialog.DoModal();
}

// Fills the menu from the table, where an entry without text is a separator. Each item is greyed
// at once by IsCommandEnabled, so the state is that of the moment the menu opens.
void CRightTopRoutingView::BuildPopup(wxMenu& menu) {
  struct Entry {
    unsigned id;
    const char* text;
  };
  static constexpr Entry kEntries[] = {
      {kCmdInsert, "Insérer"},
      {kCmdDelete, "Supprimer"},
      {0, nullptr},
      {kCmdCut, "&Couper\tCtrl+X"},
      {kCmdCopy, "Co&pier\tCtrl+C"},
      {kCmdPaste, "C&oller\tCtrl+V"},
      {kCmdPasteValues, "Coller les valeurs"},
      {kCmdPasteCodes, "Coller les codes de saisie"},
      {0, nullptr},
      {kCmdFreeze, "Geler les codes de saisie"},
      {kCmdFreezeSame, "Geler les codes de saisie avec même longueur"},
      {0, nullptr},
      {kCmdHistory, "Historique des révision\tCtrl+H"},
  };
  for (const Entry& entry : kEntries) {
    if (!entry.text) {
      menu.AppendSeparator();
      continue;
    }
    // The menu works with the toolkit's ids and the switches with the command numbers, so WxId
    // here and CommandId in the handler below have to be used as a pair.
    const int wxId = platform::ui::WxId(entry.id);
    menu.Append(wxId, wxString::FromUTF8(entry.text));
    menu.Enable(wxId, IsCommandEnabled(entry.id));
  }
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(platform::ui::CommandId(e.GetId())); });
}

// Deletes only after a successful copy, so a clipboard that refuses the data does not cost the
// user the routings.
void CRightTopRoutingView::CutSelection() {
  if (CopySelection()) DeleteSelection();
}

// Appends the pasted routings as new ones at the end of the list, past any filter and sorting,
// selects them all and records a single undo step that covers them.
void CRightTopRoutingView::PasteRoutings() {
  CQuestionnaire* q = m_host.GetRoutingQuestionnaire();
  if (!q) return;
  std::vector<std::uint8_t> block;
  ObArray<CFiltre> routings;
  std::string error;
  // The block is parsed only if the clipboard delivered one, thanks to the short circuit. Either
  // failure ends here with the questionnaire and the list untouched.
  if (!platform::ui::GetClipboardData(RoutingClipboardFormat(), block) || !LoadRoutingBlock(block, *q, routings, error)) {
    m_host.ShowMessage("Impossible de coller");
    return;
  }
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1; i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  std::vector<std::pair<int, std::unique_ptr<CFiltre>>> saved;
  std::vector<int> rows = m_rows;
  for (auto& routing : routings) {
    // The code in the block is that of the routing copied from, so it is cleared before the
    // questionnaire takes the new one in.
    routing->SetCodeFiltre(0);
    const int index = q->AddFiltre(std::move(routing));
    // Done on the routing in its place in the questionnaire: the local pointer was moved away by
    // the line above.
    q->GetAdrFiltre(index)->Preparer(*q);
    rows.push_back(index);
    saved.emplace_back(index, DeletedPlaceholder());
  }
  if (saved.empty()) return;
  // Has to be read before ResetRows replaces m_rows. With 10 rows and 3 pasted, first is 10 and
  // rows 10 to 12 get selected below.
  const std::size_t first = m_rows.size();
  ResetRows(rows);
  // Without this, each row selected here could make the editor load its routing in turn; it keeps
  // showing what it showed.
  m_refilling = true;
  for (std::size_t row = first; row < m_rows.size(); ++row)
    m_list->SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_refilling = false;
  m_list->EnsureVisible(static_cast<long>(m_rows.size()) - 1);
  m_host.AddRoutingUndo(RoutingRecord(std::move(saved), 0));
  UpdateMoveButtons();
}

// Returning without Skip uses the key up. The modifiers are compared for equality, so
// Ctrl+Shift+C, for example, is passed on and not taken for a copy.
void CRightTopRoutingView::OnCharHook(wxKeyEvent& event) {
  if (event.GetModifiers() == wxMOD_ALT && event.GetKeyCode() == WXK_UP) return MoveRoutingUp();
  if (event.GetModifiers() == wxMOD_ALT && event.GetKeyCode() == WXK_DOWN) return MoveRoutingDown();
  // Ctrl+C, Ctrl+X and Ctrl+V belong to the list when it has the focus.
  wxWindow* focus = FindFocus();
  // Where the list draws its rows in a child window, the focus is on that child, so its parent is
  // tested too. With the focus elsewhere, in the filter for instance, the clipboard keys go on to
  // that control.
  const bool inList = focus && (focus == m_list || focus->GetParent() == m_list);
  if (inList && event.GetModifiers() == wxMOD_CONTROL) {
    switch (event.GetKeyCode()) {
      case 'C': CopySelection(); return;
      case 'X': CutSelection(); return;
      case 'V': PasteRoutings(); return;
      default: break;
    }
  }
  event.Skip();
}

// ---- Pages ----

CRoutingPage::CRoutingPage(CRightBottomRoutingView& view, std::vector<int> types)
    : wxPanel(&view, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), m_view(view), m_types(std::move(types)) {}

// The two condition pages are built with an empty type list, so they match no action; the start
// question chooses between them instead.
bool CRoutingPage::HandlesType(int type) const { return std::find(m_types.begin(), m_types.end(), type) != m_types.end(); }

namespace {

// A control that can be made narrower or wider without losing what it shows.
bool IsField(wxWindow* w) {
  // wxOwnerDrawnComboBox does not derive from wxComboBox, so both have to be named. A label is not
  // counted, since narrowing it would cut its text.
  return dynamic_cast<wxTextCtrl*>(w) || dynamic_cast<wxChoice*>(w) || dynamic_cast<wxListBox*>(w) ||
         dynamic_cast<wxComboBox*>(w) || dynamic_cast<wxOwnerDrawnComboBox*>(w) || dynamic_cast<wxListCtrl*>(w);
}

// GetRight is the last pixel inside the control, so one is added to get the edge. Hidden children
// count too, and a page without children gives 0.
int RightEdge(wxWindow& page) {
  int right = 0;
  for (wxWindow* child : page.GetChildren()) right = std::max(right, child->GetRect().GetRight() + 1);
  return right;
}

}  // namespace

// Works out the narrowest width for a page whose fields follow its size; call it while the
// controls still stand at their design places. Say the page ends at 500, reach is 70 and kept 95
// pixels: a field at x 120 and 380 wide counts 120 + 95 + 10 = 225, while a label ending at 110
// counts 110.
void CRoutingPage::NoteStretching() {
  const int right = RightEdge(*this);
  const int reach = ConvertDialogToPixels(wxSize(45, 0)).x;
  const int kept = ConvertDialogToPixels(wxSize(60, 0)).x;
  for (wxWindow* child : GetChildren()) {
    const wxRect r = child->GetRect();
    const bool stretched = r.GetRight() + 1 >= right - reach;
    // The buttons after a stretched field move with its end.
    if (stretched && dynamic_cast<wxButton*>(child)) continue;
    m_narrowest = std::max(m_narrowest, stretched && IsField(child) ? r.x + std::min(r.width, kept) + 10 : r.GetRight() + 1);
  }
}

// Notes which controls may give way and lets a size handler narrow them. Call it after the last
// control is created, since later ones would neither be measured nor moved.
void CRoutingPage::FitToWidth() {
  const int right = RightEdge(*this);
  // Fields ending near the right edge give up to 60 dialog units, each
  // keeping 40; the rest of the page stays where it is.
  const int reach = ConvertDialogToPixels(wxSize(45, 0)).x;
  const int kept = ConvertDialogToPixels(wxSize(40, 0)).x;
  // The narrowest field sets the limit for all of them, as they give up the same amount: if a
  // field has only 40 pixels above what it must keep, the whole page narrows by at most 40.
  int most = ConvertDialogToPixels(wxSize(60, 0)).x;
  for (wxWindow* child : GetChildren()) {
    const wxRect r = child->GetRect();
    // Controls ending well left of the page's edge stay put. Of those near it, fields shrink and
    // buttons slide left with the field's end.
    if (r.GetRight() + 1 < right - reach) continue;
    const bool button = dynamic_cast<wxButton*>(child) != nullptr;
    const bool field = IsField(child);
    if (!button && !field) continue;
    if (field) most = std::min(most, r.width - kept);
    m_anchored.push_back({child, r, button});
  }
  m_naturalRight = right;
  // A field already below its minimum would make the amount negative; 0 then means the page does
  // not narrow at all, and it keeps the clamp's limits in order.
  m_mostNarrowed = std::max(0, most);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Worked out from the natural places and not from the present ones, so repeated resizing does
    // not add up. With a natural edge of 500 and a limit of 90, a width of 460 gives 40, 350 gives
    // 90 and 600 gives 0.
    const int by = std::clamp(m_naturalRight - GetClientSize().x, 0, m_mostNarrowed);
    for (const SAnchored& a : m_anchored) {
      wxRect r = a.natural;
      if (a.moves)
        r.x -= by;
      else
        r.width -= by;
      a.window->SetSize(r);
    }
    e.Skip();
  });
}

// Ties a field's right end to the page at 10 pixels from its edge. For the height, 0 leaves it to
// the toolkit's default, a negative value keeps the present one, and a positive one stretches it
// to 10 pixels from the bottom but not below that many pixels. The field is held by reference, so
// it has to live as long as the page.
void CRoutingPage::StretchField(wxWindow& field, int lowest) {
  Bind(wxEVT_SIZE, [this, &field, lowest](wxSizeEvent& e) {
    const wxSize client = GetClientSize();
    const wxRect r = field.GetRect();
    const int height = lowest == 0 ? wxDefaultCoord : lowest < 0 ? r.height : std::max(lowest, client.y - 10 - r.y);
    field.SetSize(r.x, r.y, std::max(40, client.x - 10 - r.x), height);
    e.Skip();
  });
}

// Three cases: a page measured by NoteStretching, one prepared by FitToWidth, where an edge of 500
// less 90 gives 410, and a page with neither, which cannot give way and needs its best size.
int CRoutingPage::NarrowestWidth() const {
  if (m_narrowest > 0) return m_narrowest;
  return m_anchored.empty() ? GetBestSize().x : m_naturalRight - m_mostNarrowed;
}

namespace {

// The condition page of a start question with responses (or any question
// that is not free numeric).
class CRightRoutingClosedPage : public CRoutingPage {
 public:
  enum { IDC_FIRST_RADIO = 1339, IDC_RESPONSES = 1142, IDC_CONDITION = 1143 };
  // From the radio button's position to the condition kind stored in the routing. The order is
  // that of the screen, so "Non interrogé" at position 6 stores 26 and "Condition" at position 7
  // stores 11.
  static constexpr int kKinds[8] = {10, 12, 13, 14, 15, 16, 26, 11};

  explicit CRightRoutingClosedPage(CRightBottomRoutingView& view) : CRoutingPage(view, {}) {
    const char* texts[8] = {"Toujours", "Au moins une", "Aucune", "Toutes", "Au moins une et aucune autre",
                            "Toutes et aucune autre", "Non interrogé", "Condition"};
    const int ids[8] = {1339, 1340, 1341, 1342, 1343, 1344, 1346, 1345};
    for (int i = 0; i < 8; ++i) {
      // Only the first button carries wxRB_GROUP, which opens the group; the following ones join
      // it, and so choosing one clears the others.
      m_radios[i] = new wxRadioButton(this, ids[i], texts[i], ConvertDialogToPixels(wxPoint(7, 4 + 10 * i)),
                                      ConvertDialogToPixels(wxSize(i == 4 ? 109 : 90, 9)), i == 0 ? wxRB_GROUP : 0);
      m_radios[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { OnRadio(i); });
    }
    m_list = new wxListBox(this, IDC_RESPONSES, ConvertDialogToPixels(wxPoint(120, 3)), ConvertDialogToPixels(wxSize(193, 69)),
                           0, nullptr, wxLB_EXTENDED);
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelection(); });
    m_button = new wxButton(this, IDC_CONDITION, "Condition...", ConvertDialogToPixels(wxPoint(119, 74)),
                            ConvertDialogToPixels(wxSize(72, 13)));
    m_button->Disable();
    // An editor already open comes to the front instead of a second one.
    m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_view.OpenScriptEditor(m_routing, 0, true, this); });
    SetSize(ConvertDialogToPixels(wxSize(320, 91)));
    FitToWidth();
  }

  // A routing may carry either of two kind numbers for a choice: 0 and 12 both select "Au moins
  // une". A click stores the number from kKinds, but merely showing a routing leaves the old
  // number in place. The low numbers differ between the two pages: 5 is "Condition" here and
  // "Différent" on the numeric page.
  static int RadioFromKind(int kind) {
    switch (kind) {
      case 0: case 12: return 1;
      case 1: case 13: return 2;
      case 2: case 14: return 3;
      case 3: case 15: return 4;
      case 4: case 16: return 5;
      case 5: case 11: return 7;
      case 10: return 0;
      case 26: return 6;
      default: return -1;
    }
  }

  // Has to be called before ShowRouting, which fills the response list for this question and
  // enables the radio buttons by it.
  void SetQuestion(int question) { m_question = question; }
  // The value -2 matches neither a question index nor -1 for none, so the next FillResponses
  // rebuilds the list even if the question index is the same as before.
  void ForgetQuestion() { m_cached = -2; }

  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    // The responses have to be listed before the routing's codes can be looked up in m_data
    // further down.
    FillResponses(m_question);
    m_routing = routing;
    const CFiltre& f = q->GetFiltre(routing);
    if (m_question >= 0) {
      const CQuestion& question = q->GetQuestion(m_question);
      const bool responses = question.EstAModalite(), multiple = question.EstCommeUneMultiple();
      // A question without responses leaves these conditions nothing to test. Those about several
      // answers, such as all of them, also need a multiple question.
      for (int i : {1, 2}) m_radios[i]->Enable(responses);
      for (int i : {3, 4, 5}) m_radios[i]->Enable(responses && multiple);
    }
    // A kind this page does not know, for instance 17 from the numeric page, gives -1, and then no
    // button is set.
    m_radio = RadioFromKind(f.m_conditionKind);
    for (int i = 0; i < 8; ++i) m_radios[i]->SetValue(i == m_radio);
    EnableByKind();
    m_list->Freeze();
    m_list->DeselectAll();
    std::vector<std::int32_t> codes;
    // The stored text is a list of codes such as "3;7". A code without a row is passed over; the
    // stored text keeps it until the user changes the selection, when the text is rebuilt from the
    // rows.
    CStaticTools::LireChaineSeparateurLong(f.GetModalites(), ';', codes);
    for (std::int32_t code : codes) {
      auto it = std::find(m_data.begin(), m_data.end(), code);
      if (it != m_data.end()) m_list->SetSelection(static_cast<int>(it - m_data.begin()));
    }
    m_list->Thaw();
  }

 private:
  void FillResponses(int question) {
    // The list is rebuilt only when the question changes, which spares a long response list each
    // time another routing from the same question is shown. ForgetQuestion voids this after a
    // change to the questionnaire.
    if (question == m_cached) return;
    m_cached = question;
    m_list->Clear();
    m_data.clear();
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q || question < 0 || question >= q->GetNbreQuestion()) return;
    const CQuestion& qu = q->GetQuestion(question);
    // Text and code are added together, so the row number is also the position in m_data. The
    // other methods depend on that.
    const auto add = [this](const std::string& text, std::int32_t data) {
      m_list->Append(W(text));
      m_data.push_back(data);
    };
    // The pseudo-responses have negative codes, -1, -2 and -3, and are stored in the same list as
    // the real ones. Two of them appear only when the question allows them.
    add("{Non-interrogé}", -2);
    if (qu.m_allowDK) add("{Non-réponse}", -1);
    std::vector<CModalite*> responses;
    qu.DonnerModalites(responses);
    for (CModalite* m : responses) {
      std::string caption = m->GetShortCaption();
      if (caption.size() > 1020) caption = caption.substr(0, 1020) + "...";
      add(caption, m->GetCode());
    }
    if (qu.m_semiOpen) add("{Autre(s) (spécifier)}", -3);
  }

  void EnableByKind() {
    // With no button set the condition counts as a script: the list is disabled and the button can
    // open the script. Kinds 10 and 26 need neither responses nor script.
    const int kind = m_radio >= 0 && m_radio < 8 ? kKinds[m_radio] : 11;
    m_list->Enable(kind != 10 && kind != 11 && kind != 26);
    m_button->Enable(kind == 11);
  }

  void OnRadio(int radio) {
    m_radio = radio;
    EnableByKind();
    const auto kind = static_cast<std::int16_t>(kKinds[radio]);
    m_view.Change([kind](CFiltre& f) {
      // Choosing the kind already stored reports no change, so no undo step is made.
      if (f.m_conditionKind == kind) return false;
      f.m_conditionKind = kind;
      return true;
    }, 0, true);
  }

  void OnSelection() {
    wxArrayInt selections;
    m_list->GetSelections(selections);
    // The positions are sorted so that the text follows the order of the rows: the same selection
    // then gives the same text, however it was made, and the comparison below recognises it.
    std::sort(selections.begin(), selections.end());
    std::string text;
    // With rows 0 and 2 selected and codes -2 and 7 behind them the text is "-2;7"; no selection
    // gives an empty text.
    for (int s : selections) text += (text.empty() ? "" : ";") + std::to_string(m_data[static_cast<std::size_t>(s)]);
    m_view.Change([&text](CFiltre& f) {
      if (f.GetModalites() == text) return false;
      f.SetModalites(text);
      return true;
    }, 0, true);
  }

  wxRadioButton* m_radios[8] = {};
  wxListBox* m_list = nullptr;
  wxButton* m_button = nullptr;
  // The code behind each row of m_list, in the same order.
  std::vector<std::int32_t> m_data;
  int m_question = -1;
  int m_cached = -2;
  int m_radio = -1;
};

// The condition page of a free numeric start question: the kind and two bounds.
class CRightRoutingNumericPage : public CRoutingPage {
 public:
  // From the button's position to the stored kind. Kinds 17 to 24 compare with bounds and the rest
  // take none, which EnableBoundControls relies on.
  static constexpr int kKinds[12] = {10, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 11};

  explicit CRightRoutingNumericPage(CRightBottomRoutingView& view) : CRoutingPage(view, {}) {
    const struct {
      int id;
      const char* text;
      int x, y, w;
    } radios[12] = {{1147, "Toujours", 7, 8, 51},       {1136, "Inférieur", 7, 18, 51},
                    {1137, "Inférieur ou égal", 92, 18, 70}, {1138, "Supérieur", 7, 28, 51},
                    {1139, "Supérieur ou égal", 92, 28, 70}, {1140, "Egal", 7, 38, 51},
                    {1141, "Différent", 92, 38, 70},    {1142, "Entre", 7, 48, 51},
                    {1143, "Hors de", 92, 48, 70},      {1144, "Non-réponse", 7, 58, 62},
                    {1148, "Non interrogé", 92, 58, 92}, {1145, "Condition", 7, 68, 95}};
    for (int i = 0; i < 12; ++i) {
      m_radios[i] = new wxRadioButton(this, radios[i].id, W(radios[i].text),
                                      ConvertDialogToPixels(wxPoint(radios[i].x, radios[i].y)),
                                      ConvertDialogToPixels(wxSize(radios[i].w, 9)), i == 0 ? wxRB_GROUP : 0);
      m_radios[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { OnConditionKind(i); });
    }
    for (int k = 0; k < 2; ++k) {
      m_bounds[k] = new wxTextCtrl(this, 1103 + k, {}, ConvertDialogToPixels(wxPoint(241, 20 + 16 * k)),
                                   ConvertDialogToPixels(wxSize(72, 12)));
      m_bounds[k]->Bind(wxEVT_TEXT, [this, k](wxCommandEvent&) {
        if (m_loading || g_settingField) return;
        // Only a field that reads as a number is stored, so a half-typed value does not reach the
        // routing. Each bound passes a detail of its own, 5 or 6, which keeps edits of the two
        // apart in the records.
        if (CStaticTools::EstDouble(U(m_bounds[k]->GetValue()), false)) StoreBounds(k == 0 ? 5 : 6);
      });
    }
    m_button = new wxButton(this, 1146, "Condition...", ConvertDialogToPixels(wxPoint(241, 70)),
                            ConvertDialogToPixels(wxSize(72, 13)));
    m_button->Disable();
    // Each click opens an editor of its own.
    m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_view.OpenScriptEditor(m_routing, 0, false, this); });
    SetSize(ConvertDialogToPixels(wxSize(320, 91)));
    FitToWidth();
  }

  // As on the page for responses, two numbers lead to one button, but the low ones are counted
  // differently: "Condition" is 9 or 11 here. The page must therefore match the start question
  // before a kind is read.
  static int RadioFromKind(int kind) {
    switch (kind) {
      case 10: return 0;
      case 0: case 17: return 1;
      case 1: case 18: return 2;
      case 2: case 19: return 3;
      case 3: case 20: return 4;
      case 4: case 21: return 5;
      case 5: case 22: return 6;
      case 6: case 23: return 7;
      case 7: case 24: return 8;
      case 8: case 25: return 9;
      case 26: return 10;
      case 9: case 11: return 11;
      default: return -1;
    }
  }

  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const CFiltre& f = q->GetFiltre(routing);
    m_radio = RadioFromKind(f.m_conditionKind);
    for (int i = 0; i < 12; ++i) m_radios[i]->SetValue(i == m_radio);
    EnableBoundControls();
    std::vector<double> bounds;
    // Both bounds sit in one text around an "@": "5@10" gives 5 and 10. A bound that is missing or
    // equal to kNotSet is shown as an empty field and not as its number.
    CStaticTools::LireChaineSeparateurDouble(f.GetModalites(), '@', bounds);
    m_loading = true;
    for (std::size_t k = 0; k < 2; ++k) {
      const double value = k < bounds.size() ? bounds[k] : nuv::kNotSet;
      SetFieldText(*m_bounds[k], value == nuv::kNotSet ? std::string() : CStaticTools::FormatDoubleAsEnglish("%.16g", value));
    }
    m_loading = false;
  }

 private:
  void EnableBoundControls() {
    // An unknown kind leaves the fields and the button as they were.
    if (m_radio < 0) return;
    const int kind = kKinds[m_radio];
    // All the comparing kinds use the first bound; only 23 and 24, between and outside, also use
    // the second.
    m_bounds[0]->Enable(kind >= 17 && kind <= 24);
    m_bounds[1]->Enable(kind == 23 || kind == 24);
    m_button->Enable(kind == 11);
  }

  void OnConditionKind(int radio) {
    m_radio = radio;
    EnableBoundControls();
    const auto kind = static_cast<std::int16_t>(kKinds[radio]);
    m_view.Change([kind](CFiltre& f) {
      if (f.m_conditionKind == kind) return false;
      f.m_conditionKind = kind;
      return true;
    }, 0, true);
  }

  // Writes both bounds whichever field was edited, since they share one text. A field that is not
  // a number goes in as kNotSet, so the first bound can be stored before the second is typed.
  void StoreBounds(std::int32_t detail) {
    double values[2];
    for (int k = 0; k < 2; ++k)
      if (!CStaticTools::EstDouble(U(m_bounds[k]->GetValue()), values[k], false)) values[k] = nuv::kNotSet;
    const std::string text = CStaticTools::FormatDoubleAsEnglish("%.16g", values[0]) + "@" +
                             CStaticTools::FormatDoubleAsEnglish("%.16g", values[1]);
    m_view.Change([&](CFiltre& f) {
      if (f.GetModalites() == text) return false;
      f.SetModalites(text);
      // The numeric copies are set together with the text and must agree with it; this page itself
      // reads the text back.
      f.m_borne1 = values[0];
      f.m_borne2 = values[1];
      return true;
    }, detail, true);
  }

  wxRadioButton* m_radios[12] = {};
  wxTextCtrl* m_bounds[2] = {};
  wxButton* m_button = nullptr;
  int m_radio = -1;
};

// Script pages of types 5/18 (value if true and if false), 11/23 (order) and
// 24 (read-write script): the scripts shown translated, read-only, until the
// script editors exist.
class CScriptValuesPage : public CRoutingPage {
 public:
  CScriptValuesPage(CRightBottomRoutingView& view, std::vector<int> types, bool twoScripts, bool readWrite)
      : CRoutingPage(view, std::move(types)), m_readWrite(readWrite) {
    m_belowTarget = !readWrite;  // the run-script type has no target row
    m_label = new wxStaticText(this, 1153, "Valeur si vrai :", ConvertDialogToPixels(wxPoint(7, 3)), ConvertDialogToPixels(wxSize(110, 10)));
    m_views[0] = new wxTextCtrl(this, 100, {}, ConvertDialogToPixels(wxPoint(120, 3)), ConvertDialogToPixels(wxSize(150, 13)), wxTE_READONLY);
    auto* button = new wxButton(this, 1151, "...", ConvertDialogToPixels(wxPoint(275, 3)), ConvertDialogToPixels(wxSize(38, 10)));
    // The fields stay read-only: the script editor stores the script, records
    // the undo step and has the routing shown again. The run-script and
    // set-value pages bring an open editor forward; the order page opens another.
    const bool order = !twoScripts && !readWrite;
    // The number passed says which script to edit: 3 for the run script, 1 for the value if true,
    // which also holds the order scripts, and 2, below, for the value if false.
    button->Bind(wxEVT_BUTTON, [this, readWrite, order](wxCommandEvent&) {
      m_view.OpenScriptEditor(m_routing, readWrite ? 3 : 1, !order, this);
    });
    if (twoScripts) {
      new wxStaticText(this, 1152, "Valeur si faux :", ConvertDialogToPixels(wxPoint(7, 33)), ConvertDialogToPixels(wxSize(110, 10)));
      m_views[1] = new wxTextCtrl(this, 101, {}, ConvertDialogToPixels(wxPoint(120, 33)), ConvertDialogToPixels(wxSize(150, 13)), wxTE_READONLY);
      auto* second = new wxButton(this, 1150, "...", ConvertDialogToPixels(wxPoint(277, 36)), ConvertDialogToPixels(wxSize(36, 10)));
      second->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_view.OpenScriptEditor(m_routing, 2, true, this); });
    }
    FitToWidth();
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const CFiltre& f = q->GetFiltre(routing);
    const int type = f.GetTypeFiltre();
    // Types 11 and 23 share one page, so its label is set each time a routing is shown. The pages
    // for the other types keep the label they were built with.
    if (type == 11 || type == 23) m_label->SetLabel(W(type == 11 ? "Ordre des sous-questions :" : "Ordre des réponses:"));
    const std::string scripts[2] = {f.GetValueIfTrue(), f.GetValueIfFalse()};
    for (int k = 0; k < 2; ++k) {
      // Pages with a single script have no second field.
      if (!m_views[k]) continue;
      // The translation changes the text it is given, so it works on a copy; the routing keeps the
      // script in its stored form.
      std::string text = scripts[k];
      if (m_readWrite) {
        CMasqueRWLanguage language(q, f.GetCodeQuestionDepart());
        language.TranslateScript(text, 0);
      } else {
        CMasqueLanguage language(q, f.GetCodeQuestionDepart());
        language.TranslateScript(text, 0);
      }
      SetFieldText(*m_views[k], text);
    }
  }

 private:
  wxStaticText* m_label = nullptr;
  wxTextCtrl* m_views[2] = {};
  bool m_readWrite;
};

// Pages of one or two plain text fields: value if true and value if false.
class CTextFieldsPage : public CRoutingPage {
 public:
  struct SField {
    int id;
    const char* label;
    bool secondValue;  // value if false
    std::int32_t detail;
    bool multiLine;
  };
  CTextFieldsPage(CRightBottomRoutingView& view, std::vector<int> types, std::vector<SField> fields, bool belowTarget)
      : CRoutingPage(view, std::move(types)), m_fields(std::move(fields)) {
    m_belowTarget = belowTarget;
    int y = 3;
    for (const SField& field : m_fields) {
      auto* label = new wxStaticText(this, wxID_ANY, W(field.label), ConvertDialogToPixels(wxPoint(7, y)), ConvertDialogToPixels(wxSize(69, 12)));
      // A label is widened to its text where the dialog width would cut it, as a larger font may
      // do.
      label->SetSize(std::max(label->GetSize().x, label->GetBestSize().x), wxDefaultCoord);
      const int height = field.multiLine ? 48 : 13;
      auto* edit = new wxTextCtrl(this, field.id, {}, ConvertDialogToPixels(wxPoint(80, y)), ConvertDialogToPixels(wxSize(233, height)),
                                  field.multiLine ? wxTE_MULTILINE : 0);
      // Each handler keeps its own copy of the field's description, so it does not depend on the
      // loop variable.
      const SField copy = field;
      edit->Bind(wxEVT_TEXT, [this, edit, copy](wxCommandEvent&) {
        if (m_loading || g_settingField) return;
        const std::string text = U(edit->GetValue());
        m_view.Change([&](CFiltre& f) {
          const std::string& now = copy.secondValue ? f.GetValueIfFalse() : f.GetValueIfTrue();
          if (now == text) return false;
          if (copy.secondValue) f.SetValueIfFalse(text); else f.SetValueIfTrue(text);
          return true;
        }, copy.detail, m_redrawRow);
      });
      m_edits.push_back(edit);
      // In dialog units: a single-line field at 3 puts the next at 3 + 13 + 3 = 19, a multi-line
      // one at 3 + 48 + 3 = 54.
      y += height + 3;
    }
    FitToWidth();
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const CFiltre& f = q->GetFiltre(routing);
    m_loading = true;
    for (std::size_t i = 0; i < m_fields.size(); ++i)
      SetFieldText(*m_edits[i], m_fields[i].secondValue ? f.GetValueIfFalse() : f.GetValueIfTrue());
    m_loading = false;
  }
  bool m_redrawRow = false;

 private:
  std::vector<SField> m_fields;
  std::vector<wxTextCtrl*> m_edits;
};

// Type 2: the message and whether it blocks.
class CRightRoutingMessagePage : public CRoutingPage {
 public:
  explicit CRightRoutingMessagePage(CRightBottomRoutingView& view) : CRoutingPage(view, {2}) {
    m_belowTarget = false;
    m_block = new wxCheckBox(this, 1148, "Message bloquant", ConvertDialogToPixels(wxPoint(7, 3)), ConvertDialogToPixels(wxSize(123, 10)));
    m_edit = new wxTextCtrl(this, 1103, {}, ConvertDialogToPixels(wxPoint(7, 20)), ConvertDialogToPixels(wxSize(306, 67)),
                            wxTE_MULTILINE);
    StretchField(*m_edit, 20);
    NoteStretching();
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      if (m_loading || g_settingField) return;
      const std::string text = U(m_edit->GetValue());
      CQuestionnaire* q = m_view.Questionnaire();
      // The language is asked at each keystroke rather than kept, so the text goes to the one
      // current at that moment and the messages in other languages stay as they are. ShowRouting
      // reads by the same rule.
      const std::uint32_t language = q ? q->GetCurrentLanguage() : 0;
      m_view.Change([&](CFiltre& f) {
        if (f.GetLocalisedMessage(language) == text) return false;
        f.SetLocalisedMessage(language, text);
        return true;
      }, 7, true);
    });
    m_block->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
      const bool block = m_block->GetValue();
      m_view.Change([block](CFiltre& f) {
        if (f.m_blockingMessage == block) return false;
        f.m_blockingMessage = block;
        return true;
      }, 0, false);
    });
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const CFiltre& f = q->GetFiltre(routing);
    m_loading = true;
    SetFieldText(*m_edit, f.GetLocalisedMessage(q->GetCurrentLanguage()));
    m_block->SetValue(f.m_blockingMessage);
    m_loading = false;
  }

 private:
  wxTextCtrl* m_edit = nullptr;
  wxCheckBox* m_block = nullptr;
};

// Type 12: the version made current.
class CRightRoutingVersionPage : public CRoutingPage {
 public:
  explicit CRightRoutingVersionPage(CRightBottomRoutingView& view) : CRoutingPage(view, {12}) {
    m_belowTarget = false;
    new wxStaticText(this, wxID_ANY, "Scénario:", ConvertDialogToPixels(wxPoint(7, 7)), ConvertDialogToPixels(wxSize(44, 12)));
    m_combo = new wxChoice(this, 1224, ConvertDialogToPixels(wxPoint(60, 7)), ConvertDialogToPixels(wxSize(253, 14)));
    FitToWidth();
    m_combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
      const int selection = m_combo->GetSelection();
      if (selection < 0) return;
      // The version's id is stored, not its position, so the routing still points to the same one
      // if the list changes.
      const std::int32_t id = m_ids[static_cast<std::size_t>(selection)];
      m_view.Change([id](CFiltre& f) {
        if (f.m_versionId == id) return false;
        f.m_versionId = id;
        return true;
      }, 0, false);
    });
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const CFiltre& f = q->GetFiltre(routing);
    // Refilled for each routing shown, so versions added or renamed since the last time are there.
    // An id that is not among them leaves the choice without a selection.
    m_combo->Clear();
    m_ids.clear();
    int selected = -1;
    for (int i = 0; i < q->GetVersionCount(); ++i) {
      m_combo->Append(W(q->GetVersion(i).GetShortCaption()));
      m_ids.push_back(q->GetVersion(i).GetId());
      if (q->GetVersion(i).GetId() == f.m_versionId) selected = i;
    }
    m_combo->SetSelection(selected);
  }

 private:
  wxChoice* m_combo = nullptr;
  std::vector<std::int32_t> m_ids;
};

void FillQuestions(CComboQuestionnaire& combo, const CQuestionnaire* q, bool withStart, bool withEnd) {
  combo.FillQuestions(q, withStart, withEnd);
}

// Shows item `index`, or an empty field: clearing only the selection would
// leave the previous text in the editable field.
template <class Combo>
void SelectOrClear(Combo& combo, int index) {
  // The upper test covers a combo that has fewer items than expected, for instance one filled
  // without a questionnaire.
  if (index >= 0 && index < static_cast<int>(combo.GetCount())) {
    combo.SetSelection(index);
  } else {
    combo.SetSelection(wxNOT_FOUND);
    // ChangeValue sends no text event, so clearing the field does not look like typing.
    combo.ChangeValue({});
  }
}

std::string Trimmed(const wxString& text) {
  // Items are indented by their level in the questionnaire, so the leading blanks have to go
  // before the text can serve as a shortcut.
  wxString t = text;
  t.Trim(false).Trim(true);
  return U(t);
}

// The question a combo's text names: the shortcut of the item whose text it
// is in any case (the typed letters keep their case), else the text.
template <class Combo>
std::string TypedQuestion(Combo& combo) {
  // With an item "Q1" in the list, typing "q1" gives back "Q1", the item's own spelling, which the
  // search by shortcut can then use. The first matching item wins; a text that matches none is
  // returned as typed.
  const wxString text = wxString(combo.GetValue()).Trim(false).Trim(true);
  for (unsigned i = 0; i < combo.GetCount(); ++i) {
    wxString itemText = combo.GetString(i);
    itemText.Trim(false);
    if (itemText.CmpNoCase(text) == 0) return U(itemText);
  }
  return U(text);
}

// Type-ahead in a question combo: the typed prefix (the text before the
// caret) completes to the first item that begins with it, from the current
// item on; the completed part stays selected so the next key replaces it.
// Items are compared without their level indent and without regard to case.
// True when the text was completed.
template <class Combo>
bool AutoComplete(Combo& combo) {
  const wxString text = combo.GetValue();
  const long caret = combo.GetInsertionPoint();
  // With the caret at the very start there is no typed prefix to complete.
  if (caret <= 0 || caret > static_cast<long>(text.length())) return false;
  const wxString prefix = text.Left(static_cast<std::size_t>(caret)).Lower();
  const int count = static_cast<int>(combo.GetCount());
  const int current = combo.GetSelection();
  const auto itemText = [&](int i) {
    wxString t = combo.GetString(static_cast<unsigned>(i));
    return t.Trim(false);
  };
  int match = -1;
  for (int k = 0; k < count && match < 0; ++k) {
    // The search starts at the current item and wraps round: with 5 items and the current one at
    // 3, the order is 3, 4, 0, 1, 2. With none or the first selected it simply goes from the top.
    const int i = current > 0 ? (current + k) % count : k;
    if (itemText(i).Lower().StartsWith(prefix)) match = i;
  }
  if (match < 0) return false;
  // The typed letters are kept and the rest comes from the item: for the item "AGE" and a typed
  // "a" the result is "aGE", with "GE" selected.
  const wxString completed = text.Left(static_cast<std::size_t>(caret)) + itemText(match).Mid(static_cast<std::size_t>(caret));
  if (completed == text && combo.GetSelection() == match) return false;
  // The order counts: selecting the item writes its whole text into the field, so the completed
  // text is put in afterwards, and the marked range last because changing the text would lose it.
  combo.SetSelection(match);
  combo.ChangeValue(completed);
  combo.SetSelection(caret, static_cast<long>(completed.length()));
  return true;
}

// A question combo's choice, or its text once typed and completed, handed
// to `apply`; the completion itself, made while `busy` holds, is not.
template <class Combo>
void BindQuestionCombo(wxEvtHandler& owner, Combo& combo, bool& busy, std::function<void(const std::string&)> apply) {
  // The handlers hold the combo, the flag and the owner by reference, so all three must outlive
  // the binding; members of the same view or page do. The callback is copied into each handler.
  combo.Bind(wxEVT_COMBOBOX, [&combo, apply](wxCommandEvent&) { apply(Trimmed(combo.GetStringSelection())); });
  combo.Bind(wxEVT_TEXT, [&owner, &combo, &busy, apply](wxCommandEvent&) {
    // Tested when the event arrives, so neither filling the combo nor the completion below starts
    // another round. The deferred call itself does not test it, and a caller that needs that does
    // so in its callback.
    if (busy) return;
    // After the toolkit has moved the caret past the typed character.
    owner.CallAfter([&combo, &busy, apply] {
      busy = true;
      AutoComplete(combo);
      busy = false;
      // Runs even if nothing was completed, and on unfinished names too; the callbacks ignore a
      // text that names no question.
      apply(TypedQuestion(combo));
    });
  });
}

// The window of a report list that gets its rows' clicks and keys (the
// toolkit's list draws its rows in a child under the header).
wxWindow* RowsWindow(wxListCtrl& list) {
  // If there is no such child, the list draws its rows itself and receives their events.
  for (wxWindow* child : list.GetChildren())
    if (wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow") return child;
  return &list;
}

// Type 4: the target's responses marked ignored or kept, or a script.
class CRightRoutingIgnoreResponsePage : public CRoutingPage {
 public:
  enum { IDC_GUI = 1302, IDC_SCRIPT = 1303, IDC_LIST = 1142, IDC_SCRIPT_LABEL = 1153, IDC_EDIT_SCRIPT = 1151,
         IDC_SCRIPT_VIEW = 100 };
  // Positions in m_images: the cross has to be added first and the tick second, as the constructor
  // does. The image is also where a row's state is kept, so swapping them would turn the meaning
  // of the stored list round.
  static constexpr int kIgnored = 0, kKept = 1;

  explicit CRightRoutingIgnoreResponsePage(CRightBottomRoutingView& view) : CRoutingPage(view, {4}) {
    m_gui = new wxRadioButton(this, IDC_GUI, "GUI", ConvertDialogToPixels(wxPoint(7, 3)), ConvertDialogToPixels(wxSize(94, 10)),
                              wxRB_GROUP);
    m_script = new wxRadioButton(this, IDC_SCRIPT, "Script", ConvertDialogToPixels(wxPoint(141, 3)),
                                 ConvertDialogToPixels(wxSize(94, 10)));
    m_list = new wxListCtrl(this, IDC_LIST, ConvertDialogToPixels(wxPoint(7, 22)), ConvertDialogToPixels(wxSize(306, 30)),
                            wxLC_REPORT | wxBORDER_SUNKEN);
    m_images = std::make_unique<wxImageList>(16, 16, true, 2);
    m_images->Add(wxArtProvider::GetBitmap(wxART_CROSS_MARK, wxART_LIST, wxSize(16, 16)));
    m_images->Add(wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_LIST, wxSize(16, 16)));
    m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
    m_list->AppendColumn(W("Réponses ignorées"), wxLIST_FORMAT_LEFT, 500);
    m_label = new wxStaticText(this, IDC_SCRIPT_LABEL, "Script:", ConvertDialogToPixels(wxPoint(7, 58)),
                               ConvertDialogToPixels(wxSize(25, 10)));
    m_scriptView = new wxTextCtrl(this, IDC_SCRIPT_VIEW, {}, ConvertDialogToPixels(wxPoint(35, 58)), ConvertDialogToPixels(wxSize(235, 13)),
                             wxTE_READONLY);
    m_button = new wxButton(this, IDC_EDIT_SCRIPT, "...", ConvertDialogToPixels(wxPoint(275, 58)), ConvertDialogToPixels(wxSize(38, 10)));
    // The script editor stores the value-if-true script; a second one may open.
    m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_view.OpenScriptEditor(m_routing, 1, false, this); });
    m_gui->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetListMode(true); });
    m_script->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetListMode(false); });
    wxWindow* rows = RowsWindow(*m_list);
    rows->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      int flags = 0;
      const long row = m_list->HitTest(e.GetPosition(), flags);
      // Only a click on the icon, the first 15 pixels of the row, flips the mark. The event is
      // skipped in either case, so the click still selects the row.
      if (row >= 0 && e.GetPosition().x <= 15) FlipRows({row});
      e.Skip();
    });
    rows->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      // Space flips each selected row and is used up; other keys go on to the list.
      if (e.GetKeyCode() != WXK_SPACE) return e.Skip();
      std::vector<long> rows;
      for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
           i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(i);
      FlipRows(rows);
    });
    NoteStretching();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      DoLayout();
      e.Skip();
    });
    ShowMode(true);
  }
  // The image list is a member and dies before the child control does, so it is detached first.
  ~CRightRoutingIgnoreResponsePage() override { m_list->SetImageList(nullptr, wxIMAGE_LIST_SMALL); }

  // Fills the list with the target's responses, all marked as kept, with each code as the row's
  // data. The marks come from ShowRouting, so this has to run before it. With the end of the
  // questionnaire, -1, or an unknown code as the target the list stays empty.
  void SetTargetQuestion(std::int32_t code) override {
    m_list->DeleteAllItems();
    CQuestionnaire* q = m_view.Questionnaire();
    int index = -1;
    if (!q || code == -1 || !q->FindQuestionById(code, index) || index < 0) return;
    std::vector<CModalite*> responses;
    q->GetQuestion(index).DonnerModalites(responses);
    for (CModalite* m : responses) {
      const long row = m_list->InsertItem(m_list->GetItemCount(), W(m->GetShortCaption()), kKept);
      m_list->SetItemData(row, m->GetCode());
    }
  }

  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const CFiltre& f = q->GetFiltre(routing);
    m_loading = true;
    // Only the half in use is loaded; SetListMode shows the routing again when the user switches,
    // which fills the other.
    if (f.m_listMode) {
      std::vector<std::int32_t> codes;
      CStaticTools::LireChaineSeparateurLong(f.GetIgnoredReponses(), ';', codes);
      for (long row = 0; row < m_list->GetItemCount(); ++row) {
        const auto data = static_cast<std::int32_t>(m_list->GetItemData(row));
        const bool ignored = std::find(codes.begin(), codes.end(), data) != codes.end();
        m_list->SetItemImage(row, ignored ? kIgnored : kKept);
      }
    } else {
      std::string text = f.GetValueIfTrue();
      CMasqueLanguage language(q, f.GetCodeQuestionDepart());
      language.TranslateScript(text, 0);
      SetFieldText(*m_scriptView, text);
    }
    m_gui->SetValue(f.m_listMode);
    m_script->SetValue(!f.m_listMode);
    m_loading = false;
    ShowMode(f.m_listMode);
  }

  // A row's image: 0 ignored, 1 kept.
  int RowImage(long row) const {
    // Gives -1 for a row that cannot be read, which counts neither as ignored nor as kept.
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    return m_list->GetItem(item) ? item.GetImage() : -1;
  }

 private:
  void ShowMode(bool listMode) {
    m_list->Show(listMode);
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_label, m_scriptView, m_button}) w->Show(!listMode);
    DoLayout();
  }

  void DoLayout() {
    const wxSize client = GetClientSize();
    // List and script share the room from y 25 downwards, as only one of the two is visible. With
    // a page 100 pixels high the list gets 100 - 5 - 25 = 70.
    m_list->SetSize(10, 25, std::max(20, client.x - 20), std::max(20, client.y - 5 - 25));
    const wxRect button = m_button->GetRect();
    const int buttonX = std::max(0, client.x - 10 - button.width);
    m_button->SetSize(buttonX, 25, button.width, button.height);
    const wxRect label = m_label->GetRect();
    m_label->SetSize(label.x, 25, label.width, label.height);
    const wxRect view = m_scriptView->GetRect();
    // The field fills what lies between its left edge and the button, which was placed just
    // before, so the button has to be positioned first.
    m_scriptView->SetSize(view.x, 25, std::max(20, buttonX - 10 - view.x), std::max(view.height, client.y - 10 - 25));
  }

  void SetListMode(bool listMode) {
    ShowMode(listMode);
    if (m_loading) return;
    m_view.Change([listMode](CFiltre& f) {
      if (f.m_listMode == listMode) return false;
      f.m_listMode = listMode;
      return true;
    }, 0, true);
    // Script mode shows the script; list mode the marks.
    if (m_routing >= 0) ShowRouting(m_routing);
  }

  void FlipRows(const std::vector<long>& rows) {
    // Without a routing there is nothing to store the marks in, so the icons are left alone as
    // well.
    if (m_routing < 0 || rows.empty()) return;
    for (long row : rows) m_list->SetItemImage(row, RowImage(row) == kKept ? kIgnored : kKept);
    std::string text;
    // The text is rebuilt from all the rows after flipping. With codes 1, 2 and 3 and 2 already
    // ignored, flipping the first row gives "1;2". Since the images are the source, they must be
    // current before this loop.
    for (long row = 0; row < m_list->GetItemCount(); ++row)
      if (RowImage(row) == kIgnored)
        text += (text.empty() ? "" : ";") + std::to_string(static_cast<std::int32_t>(m_list->GetItemData(row)));
    m_view.Change([&text](CFiltre& f) {
      if (f.GetIgnoredReponses() == text) return false;
      f.SetIgnoredReponses(text);
      return true;
    }, 0, true);
  }

  wxRadioButton* m_gui = nullptr;
  wxRadioButton* m_script = nullptr;
  wxListCtrl* m_list = nullptr;
  std::unique_ptr<wxImageList> m_images;
  wxStaticText* m_label = nullptr;
  wxTextCtrl* m_scriptView = nullptr;
  wxButton* m_button = nullptr;
};

// A list of texts, each with its number, as a drop-down choice.
struct SNumberedItem {
  const char* text;
  std::int32_t value;
};

// Type 9: the character set (a code page) switched to.
class CRightRoutingCharSetPage : public CRoutingPage {
 public:
  enum { IDC_CHARSET = 1167 };
  explicit CRightRoutingCharSetPage(CRightBottomRoutingView& view) : CRoutingPage(view, {9}) {
    m_belowTarget = false;
    static constexpr SNumberedItem kSets[] = {
        {" Jeu par defaut", -1}, {"Western Alphabet", 1252}, {"IA5 (German)", 20106}, {"Western Alphabet (ISO)", 28591},
        {"IA5 (Norwegian)", 20108}, {"Central European Alphabet (ISO)", 28592}, {"IA5 (Swedish)", 20107},
        {"Latin 3 Alphabet (ISO)", 28593}, {"IA5 (IRV)", 20105}, {"Baltic Alphabet (ISO)", 28594},
        {"Japanese (Auto Select)", 50932}, {"Cyrillic Alphabet (ISO)", 28595}, {"Korean (Auto Select)", 50949},
        {"Arabic Alphabet (ISO)", 28596}, {"Chinese Traditional (Big5)", 950}, {"Greek Alphabet (ISO)", 28597},
        {"Japanese (JIS-Allow 1 byte Kana - 1)", 50221}, {"Hebrew Alphabet (ISO)", 28598}, {"Korean (EUC)", 51949},
        {"Cyrillic Alphabet (KOI8-R)", 20866}, {"Chinese Simplified (GB2312)", 936}, {"Korean", 949},
        {"Chinese Simplified (HZ)", 52936}, {"Japanese (Shift-JIS)", 932}, {"Central European (DOS)", 852},
        {"Universal Alphabet", 1200}, {"Cyrillic Alphabet (DOS)", 866}, {"Universal Alphabet (Big-Endian)", 1201},
        {"Japanese (JIS)", 50220}, {"Universal Alphabet (UTF-7)", 65000}, {"Japanese (JIS-Allow 1 byte Kana - 2)", 50222},
        {"Universal Alphabet (UTF-8)", 65001}, {"Korean (ISO)", 50225}, {"Central European Alphabet (Windows)", 1250},
        {"Japanese (EUC)", 51932}, {"Cyrillic Alphabet (Windows)", 1251}, {"User Defined", 50000},
        {"Greek Alphabet (Windows)", 1253}, {"Thai (Windows)", 874}, {"Turkish Alphabet", 1254},
        {"Vietnamese Alphabet (Windows)", 1258}, {"Hebrew Alphabet (Windows)", 1255}, {"Baltic Alphabet (Windows)", 1257},
        {"Arabic Alphabet (Windows)", 1256}};
    std::vector<SNumberedItem> sorted(std::begin(kSets), std::end(kSets));
    // Sorted by name without regard to case. The default entry begins with a blank and so comes
    // first; ShowRouting counts on that when it falls back to item 0.
    std::sort(sorted.begin(), sorted.end(), [](const SNumberedItem& a, const SNumberedItem& b) {
      return W(a.text).CmpNoCase(W(b.text)) < 0;
    });
    new wxStaticText(this, wxID_ANY, W("Jeu de caractères:"), ConvertDialogToPixels(wxPoint(7, 3)), ConvertDialogToPixels(wxSize(76, 12)));
    m_combo = new wxChoice(this, IDC_CHARSET, ConvertDialogToPixels(wxPoint(105, 3)), ConvertDialogToPixels(wxSize(232, 14)));
    FitToWidth();
    for (const SNumberedItem& item : sorted) {
      m_combo->Append(W(item.text));
      // The numbers are stored in the sorted order, so a position in the choice is also a position
      // here.
      m_values.push_back(item.value);
    }
    m_combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
      const int selection = m_combo->GetSelection();
      if (selection < 0 || m_loading) return;
      const std::int32_t value = m_values[static_cast<std::size_t>(selection)];
      m_view.Change([value](CFiltre& f) {
        if (f.m_charSet == value) return false;
        f.m_charSet = value;
        return true;
      }, 0, true);
    });
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const auto it = std::find(m_values.begin(), m_values.end(), q->GetFiltre(routing).m_charSet);
    m_loading = true;
    // A character set that is not in the table is shown as the default entry. Only the display
    // falls back: the routing keeps its number until the user chooses another.
    m_combo->SetSelection(it == m_values.end() ? 0 : static_cast<int>(it - m_values.begin()));
    m_loading = false;
  }

 private:
  wxChoice* m_combo = nullptr;
  std::vector<std::int32_t> m_values;
};

// Type 8: one of the questionnaire's languages.
class CRightRoutingLanguagePage : public CRoutingPage {
 public:
  enum { IDC_LANGUAGE = 1155 };
  explicit CRightRoutingLanguagePage(CRightBottomRoutingView& view) : CRoutingPage(view, {8}) {
    m_belowTarget = false;
    new wxStaticText(this, wxID_ANY, "Langue :", ConvertDialogToPixels(wxPoint(7, 3)), ConvertDialogToPixels(wxSize(60, 12)));
    m_combo = new wxChoice(this, IDC_LANGUAGE, ConvertDialogToPixels(wxPoint(81, 3)), ConvertDialogToPixels(wxSize(232, 14)));
    m_combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
      const int selection = m_combo->GetSelection();
      if (selection < 0 || m_loading) return;
      const std::uint32_t id = m_ids[static_cast<std::size_t>(selection)];
      m_view.Change([id](CFiltre& f) {
        if (f.m_languageId == id) return false;
        f.m_languageId = id;
        return true;
      }, 0, true);
    });
    StretchField(*m_combo);
    NoteStretching();
  }
  // The language list belongs to the questionnaire and not to the routing, so it is filled here
  // and not in ShowRouting.
  void RefreshQuestionnaire() override { FillLanguages(); }
  void FillLanguages() {
    m_combo->Clear();
    m_ids.clear();
    const CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    // Name and id are sorted as pairs so that they stay together; the two lists filled from them
    // then agree position by position.
    std::vector<std::pair<wxString, std::uint32_t>> languages;
    for (int i = 0; i < q->GetLanguageCount(); ++i) languages.emplace_back(W(q->GetLanguage(i).GetName()), q->GetLanguage(i).GetId());
    std::sort(languages.begin(), languages.end(), [](const auto& a, const auto& b) { return a.first.CmpNoCase(b.first) < 0; });
    for (const auto& [name, id] : languages) {
      m_combo->Append(name);
      m_ids.push_back(id);
    }
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const auto it = std::find(m_ids.begin(), m_ids.end(), q->GetFiltre(routing).m_languageId);
    m_loading = true;
    // An unknown language leaves the choice empty, unlike the character set page with its default
    // entry.
    m_combo->SetSelection(it == m_ids.end() ? wxNOT_FOUND : static_cast<int>(it - m_ids.begin()));
    m_loading = false;
  }

 private:
  wxChoice* m_combo = nullptr;
  std::vector<std::uint32_t> m_ids;
};

// Types 3 and 22: the interview's exit codes, a main code chosen from the
// fixed list and a free secondary code.
class CRightRoutingNoSavePage : public CRoutingPage {
 public:
  enum { IDC_MAIN = 1160, IDC_SECONDARY = 1161 };
  explicit CRightRoutingNoSavePage(CRightBottomRoutingView& view) : CRoutingPage(view, {3, 22}) {
    // The position in this table is the code that gets stored: choosing "Occupé" stores "2".
    // Changing the order or inserting a line in the middle would give existing routings another
    // meaning.
    static constexpr const char* kCodes[] = {
        "Succès", "Pas de tonalité", "Occupé", "Pas de réponse", "Raccroché avant connection", "Répondeur téléphonique",
        "Personne absente", "Refus de répondre", "Mauvaise adresse", "Rendez-vous", "Quota atteint", "Fax ou modem",
        "Doublon", "Pas dans la cible", "Ne peut communiquer", "Déconnection du client", "Erreur inconnue",
        "Personnalisé 1", "Personnalisé 2", "Personnalisé 3", "Personnalisé 4", "Personnalisé 5"};
    new wxStaticText(this, wxID_ANY, "Code principal :", ConvertDialogToPixels(wxPoint(7, 3)), ConvertDialogToPixels(wxSize(60, 12)));
    m_main = new wxComboBox(this, IDC_MAIN, {}, ConvertDialogToPixels(wxPoint(79, 3)), ConvertDialogToPixels(wxSize(234, 14)));
    for (const char* text : kCodes) m_main->Append(W(text));
    new wxStaticText(this, wxID_ANY, "Code secondaire :", ConvertDialogToPixels(wxPoint(7, 19)), ConvertDialogToPixels(wxSize(60, 12)));
    m_secondary = new wxTextCtrl(this, IDC_SECONDARY, {}, ConvertDialogToPixels(wxPoint(79, 19)), ConvertDialogToPixels(wxSize(37, 13)));
    // Only choosing an item stores a code; typing in the combo's field does not.
    m_main->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
      if (m_loading) return;
      const std::string text = std::to_string(m_main->GetSelection());
      m_view.Change([&text](CFiltre& f) {
        if (f.GetValueIfTrue() == text) return false;
        f.SetValueIfTrue(text);
        return true;
      }, 0, false);
    });
    m_secondary->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      if (m_loading || g_settingField) return;
      const std::string text = U(m_secondary->GetValue());
      // A text that is not a whole number is left in the field but not stored; the routing keeps
      // the last valid code.
      if (!CStaticTools::EstLong(text)) return;
      m_view.Change([&text](CFiltre& f) {
        if (f.GetValueIfFalse() == text) return false;
        f.SetValueIfFalse(text);
        return true;
      }, 9, false);
    });
    StretchField(*m_main);
    NoteStretching();
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const CFiltre& f = q->GetFiltre(routing);
    m_loading = true;
    const long main = CStaticTools::EstLong(f.GetValueIfTrue()) ? CStaticTools::ToLong(f.GetValueIfTrue()) : -1;
    // The table has 22 entries, hence 0 to 21. Any other stored value, or a text that is no
    // number, shows an empty field.
    if (main >= 0 && main <= 21) {
      m_main->SetSelection(static_cast<int>(main));
    } else {
      m_main->SetSelection(wxNOT_FOUND);
      m_main->ChangeValue({});
    }
    // A missing or unreadable secondary code is shown as 0, and m_loading keeps that display from
    // being stored.
    const long secondary = CStaticTools::EstLong(f.GetValueIfFalse()) ? CStaticTools::ToLong(f.GetValueIfFalse()) : 0;
    SetFieldText(*m_secondary, std::to_string(secondary));
    m_loading = false;
  }

 private:
  wxComboBox* m_main = nullptr;
  wxTextCtrl* m_secondary = nullptr;
};

// Type 10: the e-mail's five fields, kept as one property list that each
// change rebuilds (keys of other origins are dropped).
class CRightRoutingEmailPage : public CRoutingPage {
 public:
  struct SField {
    int id;
    const char* key;
    const char* label;
    std::int32_t detail;
  };
  // The order is that of the page: the constructor takes row heights by position, and position 4,
  // the text, is the multi-line one.
  static constexpr SField kFields[5] = {{1103, "From", "De:", 15}, {1104, "To", "A:", 14}, {1105, "Bcc", "Cci:", 16},
                                        {1107, "Subject", "Sujet:", 17}, {1106, "Text", "Texte:", 18}};

  explicit CRightRoutingEmailPage(CRightBottomRoutingView& view) : CRoutingPage(view, {10}) {
    m_belowTarget = false;
    const int rows[5] = {3, 17, 31, 45, 59};
    for (int i = 0; i < 5; ++i) {
      new wxStaticText(this, wxID_ANY, kFields[i].label, ConvertDialogToPixels(wxPoint(7, rows[i])), ConvertDialogToPixels(wxSize(60, 12)));
      const bool text = i == 4;
      m_edits[i] = new wxTextCtrl(this, kFields[i].id, {}, ConvertDialogToPixels(wxPoint(74, rows[i])),
                                  ConvertDialogToPixels(wxSize(239, text ? 48 : 13)), text ? wxTE_MULTILINE : 0);
      m_edits[i]->Bind(wxEVT_TEXT, [this, i](wxCommandEvent&) { OnEdit(kFields[i].detail); });
    }
    // The four single lines keep their height and only follow the width; the text field also grows
    // downwards and keeps at least 30 pixels.
    for (int i = 0; i < 5; ++i) StretchField(*m_edits[i], i == 4 ? 30 : -1);
    NoteStretching();
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    const CPropertyList properties(q->GetFiltre(routing).GetValueIfTrue());
    m_loading = true;
    for (int i = 0; i < 5; ++i) SetFieldText(*m_edits[i], properties.GetPropertyString(kFields[i].key, ""));
    m_loading = false;
  }

 private:
  void OnEdit(std::int32_t detail) {
    if (m_loading || g_settingField) return;
    CPropertyList properties;
    // The properties are set in this fixed order, which differs from the order on the page. As it
    // is the same for every edit, the resulting text can be compared with the stored one.
    for (const char* key : {"To", "From", "Bcc", "Subject", "Text"})
      for (int i = 0; i < 5; ++i)
        if (std::string_view(kFields[i].key) == key) properties.SetProperty(key, U(m_edits[i]->GetValue()));
    const std::string text = properties.GetString();
    m_view.Change([&text](CFiltre& f) {
      if (f.GetValueIfTrue() == text) return false;
      f.SetValueIfTrue(text);
      return true;
    }, detail, true);
  }

  wxTextCtrl* m_edits[5] = {};
};

void FillQuestions(CComboQuestionnaire& combo, const CQuestionnaire* q, bool withStart, bool withEnd);

// Type 16: the questions behind the next conjoint card and a threshold, kept
// in the routing's property list (other keys stay).
class CRightRoutingNextCardPage : public CRoutingPage {
 public:
  struct SCombo {
    int id;
    const char* key;
    const char* label;
  };
  static constexpr SCombo kCombos[5] = {{1317, "Select", "Question de sélection:"}, {1138, "Assumed", "Préférence supposée:"},
                                        {1139, "Random", "Alea:"}, {1140, "Count", "Nombre d'évaluations:"},
                                        {1141, "Average", "Evaluation moyenne:"}};
  enum { IDC_THRESHOLD = 1103 };

  explicit CRightRoutingNextCardPage(CRightBottomRoutingView& view) : CRoutingPage(view, {16}) {
    for (int i = 0; i < 5; ++i) {
      const int y = 3 + 15 * i;
      new wxStaticText(this, wxID_ANY, W(kCombos[i].label), ConvertDialogToPixels(wxPoint(i == 3 ? 6 : 7, y)),
                       ConvertDialogToPixels(wxSize(80, 12)));
      // This page calls neither FitToWidth nor NoteStretching, so its controls keep their places
      // and its narrowest width is its best size.
      m_combos[i] = new CComboQuestionnaire(this, kCombos[i].id, ConvertDialogToPixels(wxPoint(89, y)), ConvertDialogToPixels(wxSize(167, 14)));
      // A choice made while the page is filled is not the user's.
      BindQuestionCombo(*this, *m_combos[i], m_busy, [this, i](const std::string& text) {
        if (!m_busy) StoreQuestionProperty(text, kCombos[i].key);
      });
    }
    new wxStaticText(this, wxID_ANY, "Seuil:", ConvertDialogToPixels(wxPoint(7, 80)), ConvertDialogToPixels(wxSize(80, 12)));
    m_threshold = new wxTextCtrl(this, IDC_THRESHOLD, {}, ConvertDialogToPixels(wxPoint(89, 80)), ConvertDialogToPixels(wxSize(54, 12)));
    m_threshold->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnThreshold(); });
  }
  void ShowRouting(int routing) override {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q) return;
    m_routing = routing;
    m_busy = true;
    const CPropertyList properties(q->GetFiltre(routing).GetValueIfTrue());
    for (int i = 0; i < 5; ++i) {
      FillQuestions(*m_combos[i], q, false, false);
      int index = -1;
      // A missing key gives code 0; unless a question has that code, the combo is emptied.
      const long code = properties.GetPropertyLong(kCombos[i].key, 0);
      if (q->FindQuestionById(static_cast<std::int32_t>(code), index) && index >= 0) {
        // The combos are filled without a start item here, so an item's position equals the
        // question's index, with no shift by one.
        m_combos[i]->SetSelection(index);
      } else {
        m_combos[i]->SetSelection(wxNOT_FOUND);
        m_combos[i]->ChangeValue({});
      }
    }
    // A routing without a threshold shows 3. That value enters the property list only if the user
    // types in the field.
    SetFieldText(*m_threshold, CStaticTools::FormatDoubleAsEnglish("%.16g", properties.GetPropertyDouble("Threshold", 3)));
    m_busy = false;
  }

 private:
  void StoreQuestionProperty(const std::string& shortcut, const char* key) {
    CQuestionnaire* q = m_view.Questionnaire();
    if (!q || m_routing < 0) return;
    const int index = q->FindQuestionByShortcut(shortcut);
    // While a name is still being typed it may match no question; the stored one then stays.
    if (index < 0) return;
    const long code = q->GetQuestion(index).GetCodeQuestion();
    m_view.Change([&](CFiltre& f) {
      // Starts from the stored list and sets one key in it, so the other combos' questions and the
      // threshold are kept.
      CPropertyList properties(f.GetValueIfTrue());
      properties.SetProperty(key, code);
      const std::string text = properties.GetString();
      if (text == f.GetValueIfTrue()) return false;
      f.SetValueIfTrue(text);
      return true;
    }, 0, true);
  }

  void OnThreshold() {
    if (m_busy || m_routing < 0 || g_settingField) return;
    double value = 0;
    // A text that is not a number, or a negative one, is ignored and the stored threshold stays.
    if (!CStaticTools::EstDouble(U(m_threshold->GetValue()), value, false) || value < 0) return;
    m_view.Change([value](CFiltre& f) {
      CPropertyList properties(f.GetValueIfTrue());
      properties.SetProperty("Threshold", value);
      const std::string text = properties.GetString();
      if (text == f.GetValueIfTrue()) return false;
      f.SetValueIfTrue(text);
      return true;
    }, 0, true);
  }

  CComboQuestionnaire* m_combos[5] = {};
  wxTextCtrl* m_threshold = nullptr;
  bool m_busy = false;
};

}  // namespace

// ---- The editor ----

CRightBottomRoutingView::CRightBottomRoutingView(wxWindow* parent, CRoutingHost& host, CRightTopRoutingView& list)
    : wxScrolled<wxPanel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL),
      m_host(host),
      m_list(list) {
  // From here on places are virtual positions: DoLayout gives the controls their real places, and
  // those written below serve only for the first sizes.
  SetScrollRate(10, 10);
  platform::ui::KeepScrollbarsStill(*this);
  const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  m_startLabel = new wxStaticText(this, wxID_ANY, "Question de départ :", at(7, 7), size(74, 11));
  m_start = new CComboQuestionnaire(this, IDC_START, at(123, 7), size(133, 14));
  m_runLabel = new wxStaticText(this, wxID_ANY, "Exécuter :", at(7, 26), size(74, 11));
  const struct {
    int id;
    const char* text;
    int x, w;
  } flags[5] = {{IDC_BEFORE, "Avant", 123, 46}, {IDC_DURING, "Pendant", 173, 52}, {IDC_AFTER, "Après", 229, 40},
                {IDC_EDITS, "Edits", 274, 35}, {IDC_EVEN_SKIPPED, "Même quand pas posée", 309, 100}};
  for (int i = 0; i < 5; ++i) {
    m_flags[i] = new wxCheckBox(this, flags[i].id, flags[i].text, at(flags[i].x, 25), size(flags[i].w, 9));
    m_flags[i]->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent&) {
      const bool value = m_flags[i]->GetValue();
      Change([i, value](CFiltre& f) {
        // The same order as the check boxes above and as the values in ShowRouting; a new flag has
        // to be added in all three places, and the count of 5 raised with them.
        bool* fields[5] = {&f.m_avant, &f.m_pendant, &f.m_apres, &f.m_edits, &f.m_evenWhenSkipped};
        if (*fields[i] == value) return false;
        *fields[i] = value;
        return true;
      }, 0, false);
    });
  }
  m_versions = new CVersionComboBox(this, IDC_VERSIONS, at(416, 23), size(86, 14));
  m_descriptionLabel = new wxStaticText(this, wxID_ANY, "Description:", at(416, 40), size(39, 8));
  m_description = new wxTextCtrl(this, IDC_DESCRIPTION, {}, at(416, 52), size(85, 76), wxTE_MULTILINE);
  m_actionLabel = new wxStaticText(this, wxID_ANY, "Action :", at(7, 136), size(74, 11));
  m_action = new wxChoice(this, IDC_ACTION, at(123, 136), size(209, 14));
  // The texts are appended in the order of ActionComboTypes, so a selection is turned back into a
  // type by its position.
  for (int type : ActionComboTypes()) m_action->Append(W(ActionComboText(type)));
  m_targetLabel = new wxStaticText(this, IDC_TARGET_LABEL, "Question cible :", at(7, 153), size(74, 11));
  m_target = new CComboQuestionnaire(this, IDC_TARGET, at(123, 153), size(179, 14));

  BindQuestionCombo(*this, *m_start, m_busy, [this](const std::string& text) { ApplyStartQuestion(text); });
  BindQuestionCombo(*this, *m_target, m_busy, [this](const std::string& text) { ApplyTargetQuestion(text); });
  // A question dragged from the tree: the view takes drops; one let go on
  // the start or the (shown) target combo becomes that combo's question.
  const auto acceptDrop = [](platform::ui::WPARAM, platform::ui::LPARAM) { return platform::ui::LRESULT(1); };
  platform::ui::BindMessage(*this, kOfferQuestion, acceptDrop);
  platform::ui::BindMessage(*this, kDropQuestion, [this](platform::ui::WPARAM wParam, platform::ui::LPARAM) {
    const CQuestion* dragged = platform::ui::FromParam<CQuestion>(wParam);
    return platform::ui::LRESULT(dragged && DropQuestion(*dragged, wxGetMousePosition()) ? 1 : 0);
  });
  // The combos are windows of their own and receive the drag messages themselves when the mouse is
  // over them, so each is bound to its own drop. The view's handler above searches by screen
  // position instead.
  for (CComboQuestionnaire* combo : {m_start, m_target}) {
    platform::ui::BindMessage(*combo, kOfferQuestion, acceptDrop);
    platform::ui::BindMessage(*combo, kDropQuestion, [this, combo](platform::ui::WPARAM wParam, platform::ui::LPARAM) {
      const CQuestion* dragged = platform::ui::FromParam<CQuestion>(wParam);
      return platform::ui::LRESULT(dragged && DropQuestionOn(*combo, *dragged) ? 1 : 0);
    });
  }
  m_description->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    // The flags cover the two ways the text changes by program: m_busy while a routing is loaded
    // and g_settingField inside PutFieldText.
    if (m_busy || g_settingField) return;
    const std::string text = U(m_description->GetValue());
    Change([&text](CFiltre& f) {
      if (f.GetDescription() == text) return false;
      f.SetDescription(text);
      return true;
    }, 20, false);
  });
  m_versions->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    CQuestionnaire* q = Questionnaire();
    if (!q || m_busy) return;
    CDWordArray ids;
    m_versions->GetSelectedVersions(*q, ids);
    Change([&ids](CFiltre& f) {
      if (f.GetVersions() == ids) return false;
      f.SetVersions(ids);
      return true;
    }, 19, false);
  });
  m_action->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    if (m_routing < 0) return;
    ShowActionPage();
    const int selection = m_action->GetSelection();
    if (selection < 0) return;
    // The choice gives a position; the table turns it into the type number that the routing
    // stores.
    const auto type = static_cast<std::int16_t>(ActionComboTypes()[static_cast<std::size_t>(selection)]);
    Change([type](CFiltre& f) {
      if (f.GetTypeFiltre() == type) return false;
      f.SetTypeFiltre(type);
      return true;
    }, 0, true);
  });

  // The two condition pages stay out of m_pages, since they appear beside an action page and are
  // chosen by the start question.
  m_closedPage = new CRightRoutingClosedPage(*this);
  m_numericPage = new CRightRoutingNumericPage(*this);
  m_pages.push_back(new CRightRoutingMessagePage(*this));
  using F = CTextFieldsPage::SField;
  // Each field's row gives its control id, its label, whether it holds the value if false, its
  // undo detail and whether it has several lines.
  m_pages.push_back(new CTextFieldsPage(*this, {6}, {F{1103, "DSN de la base :", false, 8, false}, F{1104, "Requête :", true, 9, true}}, false));
  m_pages.push_back(new CTextFieldsPage(*this, {7}, {F{1154, "Ligne de commande :", false, 8, false}, F{1155, "Paramètres:", true, 9, false}}, false));
  m_pages.push_back(new CRightRoutingNoSavePage(*this));
  m_pages.push_back(new CTextFieldsPage(*this, {19}, {F{1327, "Prefixe fichier:", false, 8, false}}, true));
  m_pages.push_back(new CRightRoutingVersionPage(*this));
  m_pages.push_back(new CScriptValuesPage(*this, {5, 18}, true, false));
  m_pages.push_back(new CScriptValuesPage(*this, {11, 23}, false, false));
  auto* runScript = new CScriptValuesPage(*this, {24}, false, true);
  m_pages.push_back(runScript);
  m_pages.push_back(new CRightRoutingIgnoreResponsePage(*this));
  m_pages.push_back(new CRightRoutingCharSetPage(*this));
  m_pages.push_back(new CRightRoutingLanguagePage(*this));
  m_pages.push_back(new CRightRoutingEmailPage(*this));
  m_pages.push_back(new CRightRoutingNextCardPage(*this));
  // Hidden once their controls exist.
  m_closedPage->Hide();
  m_numericPage->Hide();
  for (CRoutingPage* page : m_pages) page->Hide();
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    DoLayout();
    e.Skip();
  });
  // The combos and the language list are filled first; showing routing -1 then empties and
  // disables everything, which needs all the pages to exist already.
  RefreshQuestionnaire();
  ShowRouting(-1);
}

CRightBottomRoutingView::~CRightBottomRoutingView() = default;

CRoutingPage* CRightBottomRoutingView::PageForType(int type) const {
  // Each type is listed by one page at most. Types without a page, whose action needs no further
  // settings here, give a null pointer that ShowActionPage has to expect.
  for (CRoutingPage* page : m_pages)
    if (page->HandlesType(type)) return page;
  return nullptr;
}

CRoutingPage* CRightBottomRoutingView::GetConditionPage() const {
  if (m_closedPage && m_closedPage->IsShown()) return m_closedPage;
  return m_numericPage && m_numericPage->IsShown() ? m_numericPage : nullptr;
}

CRoutingPage* CRightBottomRoutingView::GetActionPage() const {
  for (CRoutingPage* page : m_pages)
    if (page->IsShown()) return page;
  return nullptr;
}

void CRightBottomRoutingView::DoLayout() {
  // The controls flow into the pane's width: the flags wrap, and where the
  // description column finds no room beside them it goes under them. Only
  // what the narrowest flow cannot hold needs the sideways bar, and that
  // shortfall is what the docked pane is asked to give up.
  const auto px = [this](int x) { return ConvertDialogToPixels(wxSize(x, 0)).x; };
  const auto py = [this](int y) { return ConvertDialogToPixels(wxSize(0, y)).y; };
  const int margin = 10, labelX = px(7), fieldX = px(123), gap = px(5), columnWidth = px(86);
  // A control gets the room its text needs even if the dialog width is smaller, so labels are not
  // cut with a larger font.
  const auto widthOf = [](wxWindow& w, int wanted) { return std::max(wanted, w.GetBestSize().x); };
  const auto height = [](wxWindow& w) { return w.GetSize().y; };
  CRoutingPage* condition = GetConditionPage();
  const wxSize conditionNatural = ConvertDialogToPixels(wxSize(320, 91));
  // The wider of the two counts, including the one that is hidden, so the pane's needed width does
  // not change with the start question.
  const int conditionNarrowest = std::max(m_closedPage->NarrowestWidth(), m_numericPage->NarrowestWidth());

  int flagWidths[5];
  int flagsInLine = 0, widestFlag = 0;
  for (int i = 0; i < 5; ++i) {
    flagWidths[i] = m_flags[i]->GetBestSize().x;
    flagsInLine += flagWidths[i] + (i ? gap : 0);
    widestFlag = std::max(widestFlag, flagWidths[i]);
  }
  const int labelsRight = labelX + std::max({widthOf(*m_startLabel, 0), widthOf(*m_runLabel, 0), widthOf(*m_actionLabel, 0),
                                             widthOf(*m_targetLabel, 0), widthOf(*m_descriptionLabel, 0)});
  // The narrowest flow: the question boxes and the action at 120 pixels, one
  // flag or the scenarios' box a line, the condition page narrowed.
  int need = std::max({labelsRight, fieldX + std::max({120, widestFlag, columnWidth}), margin + conditionNarrowest}) + margin;
  for (CRoutingPage* page : m_pages)
    if (page->IsShown()) need = std::max(need, margin + page->NarrowestWidth() + margin);
  const wxSize client = GetClientSize();
  // Below the needed width the layout stops shrinking, and the scroll bar covers the rest.
  const int width = std::max(client.x, need);
  // With fieldX 246, flags of 500 and a condition page of 640 pixels, the column would start at
  // 746 plus a gap of 14, at 760. With a width of 172 and a margin of 10 it fits beside the flags
  // only from 942 pixels on.
  const int columnX = std::max(fieldX + flagsInLine, margin + conditionNatural.x) + px(7);
  const bool besideFlags = columnX + columnWidth + margin <= width;

  // The places are collected first and applied further down, because their real positions depend
  // on the scroll state after the virtual size has been set.
  std::vector<std::pair<wxWindow*, wxRect>> places;
  const auto place = [&places](wxWindow* w, int x, int y, int wide, int high) { places.emplace_back(w, wxRect(x, y, wide, high)); };
  const int stretched = std::max(120, width - margin - fieldX);
  int y = py(7);
  place(m_startLabel, labelX, y, widthOf(*m_startLabel, px(74)), height(*m_startLabel));
  place(m_start, fieldX, y, stretched, height(*m_start));
  y = std::max(y + height(*m_start), y + height(*m_startLabel)) + py(4);
  place(m_runLabel, labelX, y + py(1), widthOf(*m_runLabel, px(74)), height(*m_runLabel));
  // With the column beside them the flags are known to fit on one line, so the limit is lifted and
  // nothing wraps.
  const int lineRight = besideFlags ? INT_MAX : width - margin;
  int x = fieldX, line = y, bottom = y;
  const auto flow = [&](wxWindow* w, int wide, int dy) {
    // The first item of a line is placed even if it is too wide, which avoids an endless run of
    // empty lines. The next line starts below the lowest item so far.
    if (x > fieldX && x + wide > lineRight) {
      x = fieldX;
      line = bottom + py(3);
    }
    place(w, x, line + dy, wide, height(*w));
    bottom = std::max(bottom, line + dy + height(*w));
    x += wide + gap;
  };
  for (int i = 0; i < 5; ++i) flow(m_flags[i], flagWidths[i], 0);
  int columnBottom = 0;
  if (besideFlags) {
    place(m_versions, columnX, y - py(2), columnWidth, height(*m_versions));
    place(m_descriptionLabel, columnX, y + py(15), widthOf(*m_descriptionLabel, px(39)), height(*m_descriptionLabel));
    place(m_description, columnX, y + py(27), columnWidth, py(76));
    columnBottom = y + py(27) + py(76);
  } else {
    flow(m_versions, columnWidth, -py(2));
    const int top = bottom + py(6);
    place(m_descriptionLabel, labelX, top, widthOf(*m_descriptionLabel, px(39)), height(*m_descriptionLabel));
    place(m_description, fieldX, top, std::max(columnWidth, width - margin - fieldX), py(40));
    bottom = top + py(40);
  }
  // The condition page's room is kept while none shows, so the action stays put.
  const int conditionTop = bottom + margin;
  if (condition)
    place(condition, margin, conditionTop, std::clamp(width - 2 * margin, conditionNarrowest, conditionNatural.x),
          conditionNatural.y);
  const int actionTop = std::max(conditionTop + conditionNatural.y, columnBottom) + py(8);
  place(m_actionLabel, labelX, actionTop, widthOf(*m_actionLabel, px(74)), height(*m_actionLabel));
  place(m_action, fieldX, actionTop, std::clamp(width - margin - fieldX, 120, px(209)), height(*m_action));
  const int targetTop = actionTop + py(17);
  place(m_targetLabel, labelX, targetTop, widthOf(*m_targetLabel, px(74)), height(*m_targetLabel));
  place(m_target, fieldX, targetTop, stretched, height(*m_target));
  const int targetBottom = targetTop + height(*m_target);
  // A hidden target row takes no height, so the needed height ends at the action then, unless a
  // page reaches further down.
  int needDown = (m_target->IsShown() ? targetBottom : actionTop + height(*m_action)) + margin;
  for (CRoutingPage* page : m_pages) {
    if (!page->IsShown()) continue;
    // The best size is cached by the toolkit and would be that of an earlier layout or content.
    page->InvalidateBestSize();
    const int top = page->ShowsTarget() ? targetBottom + margin : targetTop;
    needDown = std::max(needDown, top + page->GetBestSize().y + margin);
  }
  // Negative when the pane is wider than it needs to be.
  m_widthShortfall = need - client.x;
  const wxSize area(width, std::max(client.y, needDown));
  SetVirtualSize(area);
  // The collected places are in the virtual area. Without this conversion the controls would jump
  // by the scrolled distance at every layout while the pane is scrolled.
  for (const auto& [w, r] : places) w->SetSize(wxRect(CalcScrolledPosition(r.GetPosition()), r.GetSize()));
  // Hidden pages are sized as well, so one has its place as soon as it is shown.
  for (CRoutingPage* page : m_pages) {
    const int top = page->ShowsTarget() ? targetBottom + margin : targetTop;
    page->SetSize(wxRect(CalcScrolledPosition(wxPoint(margin, top)),
                         wxSize(std::max(page->NarrowestWidth(), area.x - 2 * margin), std::max(40, area.y - margin - top))));
  }
  // A bar that came or went with the new area changes the room across
  // without a size event: once more for it.
  if (GetClientSize() != client && !m_relaying) {
    // The flag allows one repetition only: if the second pass made the bar go again, the two
    // states could otherwise alternate without end.
    m_relaying = true;
    DoLayout();
    m_relaying = false;
  }
}

void CRightBottomRoutingView::RefreshQuestionnaire() {
  static_cast<CRightRoutingClosedPage*>(m_closedPage)->ForgetQuestion();
  // Refilling the combos can send text events, and these would otherwise be taken for the user's
  // choice and stored in the routing shown.
  m_busy = true;
  FillQuestions(*m_start, Questionnaire(), true, false);
  FillQuestions(*m_target, Questionnaire(), false, true);
  m_busy = false;
  for (CRoutingPage* page : m_pages) page->RefreshQuestionnaire();
}

void CRightBottomRoutingView::ShowRouting(int routing) {
  m_routing = routing;
  CQuestionnaire* q = Questionnaire();
  // Nothing to edit: every field empty and greyed, so nothing is typed
  // into a routing that is not there.
  const bool shown = routing >= 0 && q && routing < q->GetNbreFiltre() && !q->GetFiltre(routing).IsDeleted();
  for (wxWindow* field : std::initializer_list<wxWindow*>{m_start, m_versions, m_action, m_targetLabel, m_target})
    if (field) field->Enable(shown);
  for (wxCheckBox* flag : m_flags) flag->Enable(shown);
  // A multi-line field greyed while hidden trips GTK's cursor reset (a busy
  // cursor ending elsewhere crashes in it): the description only takes no typing.
  m_description->SetEditable(shown);
  if (!shown) {
    // Besides clearing the fields, the index itself is dropped: Change and the two Apply functions
    // test it, so a late event finds nothing to edit.
    m_routing = -1;
    m_busy = true;
    SelectOrClear(*m_start, wxNOT_FOUND);
    SelectOrClear(*m_target, wxNOT_FOUND);
    for (wxCheckBox* flag : m_flags) flag->SetValue(false);
    SetFieldText(*m_description, std::string());
    m_versions->SetValue(wxString());
    m_action->SetSelection(wxNOT_FOUND);
    m_busy = false;
    // The pages go too, and their own fields need no clearing, since a page loads its routing each
    // time it is shown.
    m_closedPage->Hide();
    m_numericPage->Hide();
    for (CRoutingPage* page : m_pages) page->Hide();
    return;
  }

  const CFiltre& f = q->GetFiltre(routing);
  m_busy = true;
  int index = -1;
  // The start combo has an extra first item for the beginning of the questionnaire, stored as -1.
  // The question at index 4 is therefore item 5.
  if (f.GetCodeQuestionDepart() == -1)
    SelectOrClear(*m_start, 0);
  else if (q->FindQuestionById(f.GetCodeQuestionDepart(), index) && index >= 0)
    SelectOrClear(*m_start, index + 1);
  else
    SelectOrClear(*m_start, wxNOT_FOUND);
  ShowConditionPage(f.GetCodeQuestionDepart());
  const bool values[5] = {f.m_avant, f.m_pendant, f.m_apres, f.m_edits, f.m_evenWhenSkipped};
  for (int i = 0; i < 5; ++i) m_flags[i]->SetValue(values[i]);
  SetFieldText(*m_description, f.GetDescription());
  m_versions->FillVersions(*q, f.GetVersions());
  // The target combo has its extra item, the end, in the last place, so a question's index is its
  // position without a shift and -1 selects the last item.
  if (f.GetCodeQuestionArrivee() == -1)
    SelectOrClear(*m_target, static_cast<int>(m_target->GetCount()) - 1);
  else if (q->FindQuestionById(f.GetCodeQuestionArrivee(), index) && index >= 0)
    SelectOrClear(*m_target, index);
  else
    SelectOrClear(*m_target, wxNOT_FOUND);
  // Before ShowActionPage, because the page with ignored responses puts its marks on the rows that
  // this call creates.
  for (CRoutingPage* page : m_pages) page->SetTargetQuestion(f.GetCodeQuestionArrivee());
  const auto& types = ActionComboTypes();
  const auto it = std::find(types.begin(), types.end(), f.GetTypeFiltre());
  m_action->SetSelection(it == types.end() ? wxNOT_FOUND : static_cast<int>(it - types.begin()));
  ShowActionPage();
  m_busy = false;
}

void CRightBottomRoutingView::ShowConditionPage(std::int32_t startCode) {
  CQuestionnaire* q = Questionnaire();
  int index = -1;
  auto* closed = static_cast<CRightRoutingClosedPage*>(m_closedPage);
  const bool found = q && startCode != -1 && q->FindQuestionById(startCode, index) && index >= 0;
  // A question with responses gets the response page even if it is numeric; only a free numeric
  // one without responses gets the bounds.
  const bool numeric = found && !q->GetQuestion(index).EstAModalite() && q->GetQuestion(index).EstNumeriqueLibre();
  CRoutingPage* page = !found ? nullptr : numeric ? m_numericPage : m_closedPage;
  for (CRoutingPage* p : {m_closedPage, m_numericPage})
    if (p != page) p->Hide();
  if (!page) return;
  // The response page must know its question before it shows the routing, or it would list the
  // responses of the question before.
  if (!numeric) closed->SetQuestion(index);
  page->Show();
  DoLayout();
  page->ShowRouting(m_routing);
}

void CRightBottomRoutingView::ShowActionPage() {
  const int selection = m_action->GetSelection();
  // No selection gives -1, which hides the target row and every page; a type that the combo does
  // not contain ends the same way.
  const int type = selection < 0 ? -1 : ActionComboTypes()[static_cast<std::size_t>(selection)];
  const bool target = type >= 0 && TypeShowsTarget(type);
  m_targetLabel->Show(target);
  m_target->Show(target);
  CRoutingPage* page = type >= 0 ? PageForType(type) : nullptr;
  for (CRoutingPage* p : m_pages)
    if (p != page) p->Hide();
  // Shown first: GTK's text views take a value only once realized.
  if (page) page->Show();
  DoLayout();
  if (page) page->ShowRouting(m_routing);
}

void CRightBottomRoutingView::ApplyStartQuestion(const std::string& text) {
  CQuestionnaire* q = Questionnaire();
  if (!q || m_routing < 0) return;
  std::int32_t code = -1;
  // This is the text of the combo's extra first item and must match it exactly; any other text is
  // looked up as a shortcut.
  if (text != "{Début}") {
    const int index = q->FindQuestionByShortcut(text);
    // Typing calls this after each key, so an unfinished name arrives here often. It leaves the
    // routing and the page as they are.
    if (index < 0) return;
    code = q->GetQuestion(index).GetCodeQuestion();
  }
  ShowConditionPage(code);
  Change([code](CFiltre& f) {
    if (f.GetCodeQuestionDepart() == code) return false;
    f.SetCodeQuestionDepart(code);
    return true;
  }, 0, true);
  ShowConditionPage(code);
}

bool CRightBottomRoutingView::DropQuestion(const CQuestion& question, const wxPoint& screen) {
  // Hidden combos are passed over, so a question cannot be dropped on a target row that the action
  // does not use.
  for (CComboQuestionnaire* combo : {m_start, m_target})
    if (combo->IsShown() && combo->GetScreenRect().Contains(screen)) return DropQuestionOn(*combo, question);
  return false;
}

bool CRightBottomRoutingView::DropQuestionOn(CComboQuestionnaire& combo, const CQuestion& question) {
  if (m_routing < 0 || !combo.IsShown()) return false;
  const std::string shortcut = question.GetShortcut();
  m_busy = true;
  // The text is set directly and the question applied by hand. Going through the text event would
  // defer the change and run the completion on a name that is already whole.
  combo.ChangeValue(W(shortcut));
  m_busy = false;
  combo.Refresh();
  if (&combo == m_start)
    ApplyStartQuestion(shortcut);
  else
    ApplyTargetQuestion(shortcut);
  return true;
}

void CRightBottomRoutingView::ApplyTargetQuestion(const std::string& text) {
  CQuestionnaire* q = Questionnaire();
  if (!q || m_routing < 0) return;
  std::int32_t code = -1;
  if (text != "{Fin}") {
    const int index = q->FindQuestionByShortcut(text);
    // The same rule as for the start: an unfinished name changes nothing.
    if (index < 0) return;
    code = q->GetQuestion(index).GetCodeQuestion();
  }
  Change([code](CFiltre& f) {
    if (f.GetCodeQuestionArrivee() == code) return false;
    f.SetCodeQuestionArrivee(code);
    return true;
  }, 0, true);
  // The pages hear of the new target even if the routing already had it, so the response list
  // matches the combo in either case.
  for (CRoutingPage* page : m_pages) page->SetTargetQuestion(code);
}

void CRightBottomRoutingView::OpenScriptEditor(int routing, int kind, bool bringOpenToFront, wxWindow* parent) {
  // The open editor is brought forward whichever routing it belongs to, and the request ends
  // there; a caller that wants one editor for each click passes false.
  if (bringOpenToFront)
    if (platform::ui::CDialog* open = duvodi::scripts::OpenScriptEditor(); open && open->GetSafeHwnd()) {
      open->GetSafeHwnd()->Raise();
      open->GetSafeHwnd()->SetFocus();
      return;
    }
  CQuestionnaire* q = Questionnaire();
  if (!q || routing < 0 || routing >= q->GetNbreFiltre()) return;
  duvodi::scripts::SRoutingScriptTarget target;
  target.questionnaire = q;
  target.routing = routing;
  target.kind = kind;
  // The dialog is a child of this view's page: it goes with the view.
  target.changed = [this](int index, std::unique_ptr<CFiltre> before) {
    // The dialog reports its own routing's index and the state before the edit. The user may have
    // moved on meanwhile, so the index is used and not m_routing, and that routing is then
    // selected and shown.
    std::vector<std::pair<int, std::unique_ptr<CFiltre>>> saved;
    saved.emplace_back(index, std::move(before));
    m_host.AddRoutingUndo(RoutingRecord(std::move(saved), 0));
    m_list.SelectRouting(index, true);
  };
  duvodi::scripts::OpenRoutingScriptDialog(CIniFile().GetScriptingDialog(), std::move(target), parent);
}

// The way the fields write to a routing. The callback makes the edit and returns true, or leaves
// the routing untouched and returns false; a wrong false would lose the undo step, a wrong true
// would add an empty one.
void CRightBottomRoutingView::Change(const std::function<bool(CFiltre&)>& change, std::int32_t detail, bool redrawRow) {
  CQuestionnaire* q = Questionnaire();
  if (!q || m_routing < 0 || m_routing >= q->GetNbreFiltre()) return;
  CFiltre* routing = q->GetAdrFiltre(m_routing);
  // Copied before the callback runs, as the record has to hold the earlier state. If nothing
  // changed, the copy is simply dropped.
  auto before = std::make_unique<CFiltre>(*routing);
  if (!change(*routing)) return;
  std::vector<std::pair<int, std::unique_ptr<CFiltre>>> saved;
  saved.emplace_back(m_routing, std::move(before));
  m_host.AddRoutingUndo(RoutingRecord(std::move(saved), detail));
  // Repaints the row without loading the fields again, so the caret stays in the field being typed
  // in.
  if (redrawRow) m_list.SelectRouting(m_routing, false);
}

}  // namespace duvodi::routing
