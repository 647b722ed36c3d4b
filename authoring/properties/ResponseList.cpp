/*
 * Shows a question's responses as a list under a column header, lets them be edited in the cell,
 * copied, pasted and dragged, and reports changes to the parent. The data and the rules for
 * changing it sit in m_rows; the body window draws the rows and takes the mouse. Selection is held
 * twice: SyncFromBody carries the user's clicks to m_rows, and SyncSelection carries the state of
 * m_rows back after commands. BeginEdit puts one of three editors over a cell, and OnEndEdit
 * commits or abandons it. InitList must run before anything is edited, because it creates the
 * editors.
 */
#include "authoring/properties/ResponseList.h"

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/generic/dragimgg.h>
#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "authoring/properties/RevisionDlg.h"
#include "authoring/properties/VersionComboBox.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace {

struct ColumnSpec {
  const char* title;
  int width;
};
// Indexed by kind, so the entries must stay in the order of the kinds in CResponseRows. The
// numbers are starting widths in pixels.
constexpr ColumnSpec kColumns[CResponseRows::kKindCount] = {
    {"Nom", 200},       {"Valeur", 100},        {"Exclusive", 60},  {"Rotation", 120},
    {"Code de saisie", 120}, {"Type de base", 120}, {"Scénario", 120}, {"Resource", 120}};
constexpr int kDragTimerMs = 75;
const wxColour kInheritedSelected(255, 0, 0), kInherited(127, 0, 0), kDefaultCode(127, 127, 127);
const char* const kCopyError = "Erreur lors de la copie vers le Bloc-Note";
const char* const kPasteError = "Impossible de coller";

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// The rows' window: a list box of our own drawing under the column header.
class CResponseBody : public wxVListBox {
 public:
  explicit CResponseBody(CResponseList& list)
      : wxVListBox(&list, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_MULTIPLE | wxWANTS_CHARS), m_list(list) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCanFocus(true);
    Bind(wxEVT_LEFT_DOWN, &CResponseBody::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CResponseBody::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CResponseBody::OnMotion, this);
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
      // A context menu asked for from the keyboard has no position, so the mouse's place is used.
      const wxPoint at = e.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : e.GetPosition();
      m_list.ShowPopup(at);
    });

    Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
      e.Skip();
      m_list.SyncFromBody();
    });
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, [this](wxScrollWinEvent& e) {
      e.Skip();
      Refresh();
    });
  }

  int GetCurrent() const {
    for (size_t i = 0; i < GetItemCount(); ++i)
      if (IsCurrent(i)) return static_cast<int>(i);
    return -1;
  }
  // DoSetCurrent is protected in wxVListBox. It moves the current row without touching the
  // selection, which SyncSelection sets separately.
  void SetCurrentRow(int row) { DoSetCurrent(row); }

  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override { m_list.DrawRow(dc, rect, static_cast<int>(n)); }
  wxCoord OnMeasureItem(size_t) const override { return m_list.RowHeight(); }
  // Left empty because DrawRow fills the whole row, highlight included.
  void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {}

 private:
  void OnLeftDown(wxMouseEvent& e) {
    // The edit opens on a click in the row that had the focus before the press.
    m_list.m_clickRow = static_cast<int>(GetCurrent());
    m_pressed = e.GetPosition();
    m_pressedRow = VirtualHitTest(e.GetY());
    e.Skip();
    // The base class changes the selection after this handler returns, so the rest is queued:
    // SyncFromBody must read the new state. With row 3 current, a first click on row 5 only
    // selects it; a second finds m_clickRow at 5 and opens the editor. A click with a modifier key
    // never edits. The event is gone by then, which is why its position and modifiers are copied.
    CallAfter([this, at = e.GetPosition(), modifiers = e.GetModifiers()] {
      m_list.SyncFromBody();
      if (modifiers != wxMOD_NONE || m_list.IsReadOnly()) return;
      int row = -1, column = -1;
      m_list.HitTest(at, row, column);
      if (row >= 0 && row == m_list.m_clickRow) m_list.BeginEdit(row, column);
    });
  }
  void OnMotion(wxMouseEvent& e) {
    e.Skip();
    if (m_list.IsDragging()) {
      m_list.MoveDrag(e.GetPosition());
      return;
    }
    if (!e.LeftIsDown() || m_pressedRow == wxNOT_FOUND) return;
    // A drag starts at 6 px, counted across plus down: 3 and 2 make 5 and are still a click, 4 and
    // 2 start it.
    if (std::abs(e.GetX() - m_pressed.x) + std::abs(e.GetY() - m_pressed.y) < 6) return;
    m_list.BeginDrag(m_pressedRow);
    // Forgetting the pressed row keeps a refused drag from being tried again at every later move
    // of the same press.
    m_pressedRow = wxNOT_FOUND;
  }
  void OnLeftUp(wxMouseEvent& e) {
    e.Skip();
    m_pressedRow = wxNOT_FOUND;
    if (m_list.IsDragging()) m_list.EndDrag(ClientToScreen(e.GetPosition()));
  }

  CResponseList& m_list;
  wxPoint m_pressed;
  int m_pressedRow = wxNOT_FOUND;
};

CResponseList::CResponseList(wxWindow* parent, int id) : wxWindow(parent, id) {
  SetTextColours();
  m_header = new wxHeaderCtrlSimple(this, wxID_ANY);
  m_body = new CResponseBody(*this);
  // Rows are drawn and hit-tested with m_widths, so the header's new width is copied there both
  // during a resize and at its end.
  for (auto type : {wxEVT_HEADER_RESIZING, wxEVT_HEADER_END_RESIZE})
    m_header->Bind(type, [this](wxHeaderCtrlEvent& e) {
      e.Skip();
      const int column = e.GetColumn();
      if (column >= 0 && column < static_cast<int>(m_widths.size())) m_widths[static_cast<std::size_t>(column)] = e.GetWidth();
      m_body->Refresh();
    });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    LayoutList();
  });
  // The hook comes before the control's own keys, as the list's filter did;
  // keys of the list's editors pass by and stay theirs.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    wxWindow* focus = wxWindow::FindFocus();
    const bool editorFocused = focus && focus != m_body && focus->GetParent() == m_body;
    if (editorFocused || !HandleKey(e)) e.Skip();
  });
  m_dragTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnDragTimer(); });
  // Ctrl+H is the frame's key: with the focus here it means the selected response.
  // The popup's commands answer the routing's questions here, or the toolkit,
  // asking as the popup opens, would grey them or take another pane's rule.
  for (unsigned id : {ID_INSERT, ID_DELETE, ID_CUT, ID_COPY, ID_PASTE, ID_PASTE_VALUES, ID_PASTE_CODES, ID_FREEZE,
                      ID_FREEZE_SAME}) {
    platform::ui::BindCommand(*this, id, [this, id] { OnCommand(id); });
    platform::ui::BindUpdate(*this, id, [this, id](platform::ui::CCmdUI& ui) { ui.Enable(IsCommandEnabled(id)); });
  }
  platform::ui::BindCommand(*this, ID_HISTORY, [this] { ShowHistory(); });
  platform::ui::BindUpdate(*this, ID_HISTORY, [this](platform::ui::CCmdUI& ui) { ui.Enable(HistoryRow() >= 0); });
}

CResponseList::~CResponseList() { m_dragTimer.Stop(); }

wxWindow* CResponseList::Body() const { return m_body; }

void CResponseList::SetTextColours() {
  m_text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  m_back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

void CResponseList::LayoutList() {
  const wxSize size = GetClientSize();
  const int header = m_header->GetBestSize().y;
  m_header->SetSize(0, 0, size.x, header);
  m_body->SetSize(0, header, size.x, std::max(0, size.y - header));
}

// At least 18, so the 16 px image keeps a pixel above and below: a character height of 13 gives 17
// and is raised to 18, one of 16 gives 20.
int CResponseList::RowHeight() const { return std::max(18, m_body->GetCharHeight() + 4); }

// Call this once, after construction and before editing: it adds the columns, draws the images and
// creates the editors.
void CResponseList::InitList() {
  for (int kind = 0; kind < CResponseRows::kKindCount; ++kind) ShowColumn(kind, true);
  // The radio and check pictures as the toolkit draws them.
  m_images = std::make_unique<wxImageList>(16, 16, true);
  // The order fixes the image numbers used when drawing: 0 is the radio button, 1 the check box.
  for (bool check : {false, true}) {
    wxBitmap bitmap(16, 16, 32);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      if (check)
        wxRendererNative::Get().DrawCheckBox(m_body, dc, wxRect(1, 1, 14, 14), 0);
      else
        wxRendererNative::Get().DrawRadioBitmap(m_body, dc, wxRect(1, 1, 14, 14), 0);
    }
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    m_images->Add(bitmap);
  }
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // The editors are children of the body, so cell rectangles in body coordinates fit them as they
  // are, and the key hook knows them by their parent.
  m_edit = new wxTextCtrl(m_body, IDC_EDIT, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  m_drop = new wxChoice(m_body, IDC_DROP);
  m_versions = new CVersionComboBox(m_body, IDC_VERSIONS);
  for (wxWindow* editor : std::initializer_list<wxWindow*>{m_edit, m_drop, m_versions}) {
    editor->SetFont(font);
    editor->Hide();
  }
  m_edit->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER)
      OnEndEdit(false);
    else if (e.GetKeyCode() == WXK_ESCAPE)
      OnEndEdit(true);
    else
      e.Skip();
  });
  m_edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnEndEdit(false); });
  // For picture paths a double click opens the chooser instead of selecting a word. The chosen
  // path is written to the row at once, and ChangeValue updates the field without sending a text
  // event.
  m_edit->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
    if (m_editor == Editor::kEdit && m_editKind == CResponseRows::kResource && m_rows.m_mediaPaths &&
        m_editRow >= 0 && m_editRow < m_rows.RowCount()) {
      if (m_chooseMediaFile) {
        std::string path = m_edit->GetValue().utf8_string();
        if (m_chooseMediaFile(path)) {
          m_rows.Copy(m_editRow).m_mediaPath = path;
          m_edit->ChangeValue(wxString::FromUTF8(path));
          m_body->Refresh();
        }
      }
      return;
    }
    e.Skip();
  });
  m_edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    // Ending the edit hides the field, so it is queued until the focus change is over. The second
    // test is needed because another event, such as Enter, may have ended the edit by then.
    if (m_editor == Editor::kEdit) CallAfter([this] { if (m_editor == Editor::kEdit) OnEndEdit(false); });
  });
  m_drop->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnEndEdit(false); });
  m_drop->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_RETURN)
      OnEndEdit(false);
    else if (e.GetKeyCode() == WXK_ESCAPE)
      OnEndEdit(true);
    else
      e.Skip();
  });
  // Several versions are ticked in one edit: the combo ends it when it
  // closes, by its end message to the window it sits on.
  for (wxWindow* target : std::initializer_list<wxWindow*>{this, m_body})
    platform::ui::BindMessage(*target, kEndEdit, [this](platform::ui::WPARAM wParam, platform::ui::LPARAM) {
      // A wParam other than 0 abandons the choice. With no editor open the message is ignored.
      if (m_editor != Editor::kNone) OnEndEdit(wParam != 0);
      return platform::ui::LRESULT(0);
    });
  LayoutList();
}

void CResponseList::ShowColumn(int kind, bool show) {
  if (kind < 0 || kind >= CResponseRows::kKindCount || m_shown[static_cast<std::size_t>(kind)] == show) return;
  // The position counts the shown kinds before this one: with kind 1 hidden, kind 2 goes to
  // position 1. m_widths has one entry per shown column and must change together with the header.
  // A hidden column loses its dragged width and returns with the starting one.
  int position = 0;
  for (int k = 0; k < kind; ++k)
    if (m_shown[static_cast<std::size_t>(k)]) ++position;
  if (show) {
    wxHeaderColumnSimple column(wxString::FromUTF8(kColumns[kind].title), kColumns[kind].width, wxALIGN_LEFT,
                                wxCOL_RESIZABLE);
    m_header->InsertColumn(column, static_cast<unsigned>(position));
    m_widths.insert(m_widths.begin() + position, kColumns[kind].width);
  } else {
    m_header->DeleteColumn(static_cast<unsigned>(position));
    m_widths.erase(m_widths.begin() + position);
  }
  m_shown[static_cast<std::size_t>(kind)] = show;
  m_body->Refresh();
}

// Gives the place of a kind among the shown columns, or -1 if it is hidden or out of range.
// KindOfColumn is the inverse.
int CResponseList::ColumnOfKind(int kind) const {
  if (kind < 0 || kind >= CResponseRows::kKindCount || !m_shown[static_cast<std::size_t>(kind)]) return -1;
  int column = 0;
  for (int k = 0; k < kind; ++k)
    if (m_shown[static_cast<std::size_t>(k)]) ++column;
  return column;
}

int CResponseList::KindOfColumn(int column) const {
  // n advances only on shown kinds, since && stops before n++ for the others. With kinds 0, 2 and
  // 3 shown, column 1 passes 0, skips 1 and returns 2.
  int n = 0;
  for (int kind = 0; kind < CResponseRows::kKindCount; ++kind)
    if (m_shown[static_cast<std::size_t>(kind)] && n++ == column) return kind;
  return -1;
}

void CResponseList::LoadResponses(CQuestionnaire* questionnaire, int question) {
  // The open edit is abandoned before the rows are replaced, because m_editRow would otherwise
  // point into the new list.
  if (IsEditing()) OnEndEdit(true);
  m_rows.Load(questionnaire, question);
  m_clickRow = -1;
  m_body->SetItemCount(static_cast<size_t>(m_rows.RowCount()));
  SyncSelection();
}

void CResponseList::SetMultiple(bool multiple) {
  m_rows.SetMultiple(multiple);
  m_body->Refresh();
}

void CResponseList::SyncSelection() {
  // The count comes first, since the rows selected below must exist in the body. Then the
  // selection and the focus row are copied from m_rows.
  if (m_body->GetItemCount() != static_cast<size_t>(m_rows.RowCount()))
    m_body->SetItemCount(static_cast<size_t>(m_rows.RowCount()));
  m_body->DeselectAll();
  for (int row : m_rows.GetSelectedRows()) m_body->Select(static_cast<size_t>(row), true);
  const int focus = m_rows.GetFocus();
  if (focus >= 0 && focus < m_rows.RowCount()) {
    m_body->SetCurrentRow(focus);
    if (!m_body->IsRowVisible(static_cast<size_t>(focus))) m_body->ScrollToRow(static_cast<size_t>(focus));
  }
  m_body->Refresh();
}

// The reverse of SyncSelection: the body's state overwrites that of m_rows. With no current row in
// the body, m_rows keeps its focus.
void CResponseList::SyncFromBody() {
  for (int row = 0; row < m_rows.RowCount(); ++row) m_rows.SetSelected(row, m_body->IsSelected(static_cast<size_t>(row)));
  const int current = m_body->GetCurrent();
  if (current >= 0) m_rows.SetFocus(current);
  if (m_selectionChanged) m_selectionChanged();
}

void CResponseList::SelectRow(int row) {
  m_rows.SelectOnly(row);
  SyncSelection();
  if (m_selectionChanged) m_selectionChanged();
}

void CResponseList::Changed() {
  // The body is brought in line first, so that whoever handles the message or the callback finds
  // its row count and selection up to date.
  SyncSelection();
  platform::ui::SendMessage(GetParent(), kListChanged, 0, 0);
  if (m_selectionChanged) m_selectionChanged();
}

void CResponseList::InsertResponse(const std::string& caption, bool before) {
  if (m_rows.InsertResponse(caption, before) < 0) return;
  Changed();
}

// Unlike InsertResponse this sends no kListChanged and leaves the selection alone; only the body's
// row count is brought up to date.
void CResponseList::AppendResponse(const std::string& caption) {
  if (m_rows.AppendResponse(caption) < 0) return;
  m_body->SetItemCount(static_cast<size_t>(m_rows.RowCount()));
  m_body->Refresh();
}

void CResponseList::SetResponseCaption(int row, const std::string& text) {
  if (row < 0) return;
  m_rows.SetResponseCaption(row, text);
  m_body->RefreshRow(static_cast<size_t>(row));
}

void CResponseList::DeleteSelected() {
  if (m_rows.DeleteSelected()) Changed();
}

void CResponseList::MoveSelectedBefore(int target) {
  if (m_rows.MoveSelectedBefore(target)) Changed();
}

void CResponseList::SortByCaption() {
  if (m_rows.SortByCaption()) SyncSelection();
}

// Drawing ---------------------------------------------------------------

std::string CResponseList::FitFor(wxDC& dc, const std::string& text, int width, int margin, bool* shortened) const {
  // Measures with the font now set in dc, so callers must choose the font first. The length is
  // passed along because a string_view need not end in a zero.
  return CResponseRows::FitText(text, width, margin, [&dc](std::string_view t) {
    return dc.GetTextExtent(wxString::FromUTF8(t.data(), t.size())).x;
  }, shortened);
}

void CResponseList::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= static_cast<int>(m_widths.size())) return;
  m_widths[static_cast<std::size_t>(column)] = width;
  const int kind = KindOfColumn(column);
  // The header column is replaced by a new one at the same position, which carries the new width.
  m_header->DeleteColumn(static_cast<unsigned>(column));
  m_header->InsertColumn(wxHeaderColumnSimple(wxString::FromUTF8(kColumns[kind].title), width, wxALIGN_LEFT,
                                              wxCOL_RESIZABLE),
                         static_cast<unsigned>(column));
  m_body->Refresh();
}

int CResponseList::ColumnWidth(int column) const {
  if (column < 0 || column >= static_cast<int>(m_widths.size())) return 0;
  return m_widths[static_cast<std::size_t>(column)];
}

wxRect CResponseList::CellRect(int row, int column) const {
  // Rows share one height, so the top follows from the first visible row: with row 10 on top and a
  // height of 20, row 12 starts at 40. Widths of 200 and 100 put column 1 at x 200.
  const int top = (row - static_cast<int>(m_body->GetVisibleRowsBegin())) * RowHeight();
  int x = 0;
  for (int c = 0; c < column; ++c) x += ColumnWidth(c);
  wxRect cell(x, top, ColumnWidth(column), RowHeight());
  // The first column leaves the image's place.
  if (column == 0) {
    cell.x += 18;
    cell.width -= 18;
  }
  return cell;
}

// A point right of the last column keeps its row but gets column -1, which BeginEdit refuses. A
// right edge belongs to the next column: with widths 200 and 100, x 199 is column 0 and x 200
// column 1.
void CResponseList::HitTest(const wxPoint& point, int& row, int& column) const {
  row = m_body->VirtualHitTest(point.y);
  column = -1;
  if (row == wxNOT_FOUND) {
    row = -1;
    return;
  }
  int x = 0;
  for (int c = 0; c < static_cast<int>(m_header->GetColumnCount()); ++c) {
    x += ColumnWidth(c);
    if (point.x < x) {
      column = c;
      return;
    }
  }
}

std::string CResponseList::DrawnText(int row, int kind) const {
  wxClientDC dc(m_body);
  dc.SetFont(m_body->GetFont());
  const int column = ColumnOfKind(kind);
  if (column < 0) return {};
  const std::string text = m_rows.CellText(row, static_cast<CResponseRows::Kind>(kind));
  // The widths and margins are those of DrawRow; the two must change together, or this text would
  // differ from what is on the screen.
  if (column == 0) return FitFor(dc, text, ColumnWidth(0) - 18, 4, nullptr);
  return FitFor(dc, text, ColumnWidth(column), 12, nullptr);
}

void CResponseList::DrawRow(wxDC& dc, const wxRect& rect, int row) const {
  if (row < 0 || row >= m_rows.RowCount()) return;
  const bool selected = m_rows.IsSelected(row);
  const bool inherited = m_rows.IsInherited(row);
  const bool focused = m_body->GetCurrent() == row && m_body->HasFocus();
  const CModaliteWork& copy = m_rows.Copy(row);
  // The check box is for responses in a multiple list that are not exclusive; the others get the
  // radio button.
  const int image = m_rows.IsMultiple() && !copy.IsExclusive() ? 1 : 0;
  wxColour text = m_text;
  if (selected) {
    text = inherited ? kInheritedSelected : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
  } else {
    if (inherited) text = kInherited;
    dc.SetBrush(wxBrush(m_back));
  }
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
  if (m_images && image < m_images->GetImageCount()) {
    wxBitmap bitmap = m_images->GetBitmap(image);
    if (selected && bitmap.IsOk()) {
      // Blended at 50 % over the highlight, as a selected image is drawn.
      wxImage picture = bitmap.ConvertToImage();
      // InitAlpha turns the mask into alpha values, 0 or 255, and the loop halves them: 255
      // becomes 127, transparent pixels stay 0.
      if (!picture.HasAlpha()) picture.InitAlpha();
      unsigned char* alpha = picture.GetAlpha();
      for (int i = 0; i < picture.GetWidth() * picture.GetHeight(); ++i) alpha[i] = static_cast<unsigned char>(alpha[i] / 2);
      bitmap = wxBitmap(picture);
    }
    dc.DrawBitmap(bitmap, rect.x + 1, rect.y + (rect.height - 16) / 2, true);
  }
  if (focused) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(text, 1, wxPENSTYLE_DOT));
    dc.DrawRectangle(rect);
  }
  dc.SetFont(m_body->GetFont());
  int x = 0;
  for (int column = 0; column < static_cast<int>(m_header->GetColumnCount()); ++column) {
    const int width = ColumnWidth(column);
    const int kind = KindOfColumn(column);
    bool isDefault = false;
    const std::string cell = m_rows.CellText(row, static_cast<CResponseRows::Kind>(kind), &isDefault);
    if (!cell.empty()) {
      const bool first = column == 0;
      const int left = first ? x + 18 : x;
      // The first column gives 18 px to the image and has 2 px of inset on each side, hence its
      // margin of 4; the others have 6 on each side, hence 12.
      const int cellWidth = first ? width - 18 : width;
      const int inset = first ? 2 : 6;
      const std::string fitted = FitFor(dc, cell, cellWidth, first ? 4 : 12, nullptr);
      wxColour colour = text;
      if (isDefault) colour = inherited ? kInherited : kDefaultCode;
      dc.SetTextForeground(colour);
      const wxString shown = wxString::FromUTF8(fitted);
      const wxSize extent = dc.GetTextExtent(shown);
      dc.DrawText(shown, left + inset, rect.y + (rect.height - extent.y) / 2);
    }
    // x moves on for empty cells too, or later columns would slide left.
    x += width;
  }
}

// Editing ---------------------------------------------------------------

void CResponseList::BeginEdit(int row, int column) {
  // Invalid rows, inherited rows and read-only lists are turned away here, so callers need not
  // check them first.
  if (row < 0 || row >= m_rows.RowCount() || m_rows.IsInherited(row) || IsReadOnly()) return;
  const int kind = KindOfColumn(column);
  if (kind < 0) return;
  // An edit still open is committed before m_editRow and m_editKind are overwritten, because
  // OnEndEdit writes to the cell they name.
  if (IsEditing()) OnEndEdit(false);
  m_editRow = row;
  m_editKind = kind;
  // Scrolling comes before CellRect, which counts from the first visible row.
  m_body->ScrollToRow(static_cast<size_t>(row));
  wxRect cell = CellRect(row, column);
  const CModaliteWork& copy = m_rows.Copy(row);
  auto openDrop = [&](std::initializer_list<const char*> entries, int selection) {
    m_drop->Clear();
    m_dropData.clear();
    int data = 0;
    for (const char* entry : entries) {
      m_drop->Append(wxString::FromUTF8(entry));
      m_dropData.push_back(data++);
    }
    m_drop->SetSelection(selection);
  };
  // A list of picture files edits the path itself.
  const bool textCell = kind == CResponseRows::kName || kind == CResponseRows::kValue ||
                        kind == CResponseRows::kEntryCode || (kind == CResponseRows::kResource && m_rows.m_mediaPaths);
  switch (textCell ? CResponseRows::kName : kind) {
    case CResponseRows::kName: {
      m_editor = Editor::kEdit;
      bool isDefault = false;
      std::string text = m_rows.CellText(row, static_cast<CResponseRows::Kind>(kind), &isDefault);
      // A default is not the row's own text, so the field opens empty.
      if (isDefault) text.clear();
      m_edit->ChangeValue(wxString::FromUTF8(text));
      m_edit->SetSize(cell);
      m_edit->Show();
      m_edit->SetFocus();
      m_edit->SelectAll();
      break;
    }
    case CResponseRows::kExclusive: openDrop({"Oui", "Non"}, copy.IsExclusive() ? 0 : 1); break;
    case CResponseRows::kRotation:
      // A rotation outside 0 to 2 falls back to the first entry, whereas such a base type below
      // selects nothing.
      openDrop({"Autorisé", "Fixe", "Toujours après la précedente"}, copy.m_rotation >= 0 && copy.m_rotation <= 2 ? copy.m_rotation : 0);
      break;
    case CResponseRows::kBaseType:
      openDrop({" Défaut", "Non-Réponse", "Non interrogé"}, copy.m_baseType >= 0 && copy.m_baseType <= 2 ? copy.m_baseType : -1);
      break;
    case CResponseRows::kResource: {
      m_drop->Clear();
      // m_dropData runs parallel to the list, with -1 for no picture. Pictures with index 4 and 9
      // give -1, 4, 9; if the row has 9, m_dropData holds 2 entries when it is met, so entry 2 is
      // selected. A picture that is not found leaves the first entry selected.
      m_dropData.assign(1, -1);
      m_drop->Append("Aucun");
      int selection = 0;
      for (const auto& [index, name] : m_rows.PictureResources()) {
        if (index == copy.m_picture) selection = static_cast<int>(m_dropData.size());
        m_drop->Append(wxString::FromUTF8(name));
        m_dropData.push_back(index);
      }
      m_drop->SetSelection(selection);
      break;
    }
    case CResponseRows::kVersions:
      m_editor = Editor::kVersions;
      if (m_rows.Questionnaire()) m_versions->FillVersions(*m_rows.Questionnaire(), copy.GetVersions());
      m_versions->SetSize(cell.x, cell.y - 1, cell.width, -1);
      m_versions->Show();
      m_versions->SetFocus();
      break;
    default: return;
  }
  if (!textCell && (kind == CResponseRows::kExclusive || kind == CResponseRows::kRotation ||
                    kind == CResponseRows::kBaseType || kind == CResponseRows::kResource)) {
    m_editor = Editor::kDrop;
    m_drop->SetSize(cell.x, cell.y - 1, cell.width, -1);
    m_drop->Show();
    m_drop->SetFocus();
  }
  // Tells the parent that an edit began and for which kind; OnEndEdit sends the matching 0.
  platform::ui::SendMessage(GetParent(), kEditingState, 1, kind);
}

void CResponseList::OnEndEdit(bool abandon) {
  // Cleared at once, so the focus loss caused by hiding the editors below, or a second end event
  // for the same edit, commits nothing.
  const Editor editor = std::exchange(m_editor, Editor::kNone);
  bool changed = false;
  if (!abandon && editor != Editor::kNone && m_editRow >= 0 && m_editRow < m_rows.RowCount()) {
    const auto kind = static_cast<CResponseRows::Kind>(m_editKind);
    if (editor == Editor::kEdit) {
      bool refused = false;
      // A refused text rings the bell, and the edit still closes.
      changed = m_rows.CommitText(m_editRow, kind, m_edit->GetValue().utf8_string(), &refused);
      if (refused) wxBell();
    } else if (editor == Editor::kDrop) {
      const int selection = m_drop->GetSelection();
      int choice = selection;
      // Only resources need the detour over m_dropData; for the other lists the entry's index is
      // passed on as it is.
      if (kind == CResponseRows::kResource)
        choice = selection >= 0 && selection < static_cast<int>(m_dropData.size()) ? m_dropData[static_cast<std::size_t>(selection)] : -1;
      changed = m_rows.CommitChoice(m_editRow, kind, choice);
    } else if (editor == Editor::kVersions && m_rows.Questionnaire()) {
      CDWordArray ids;
      m_versions->GetSelectedVersions(*m_rows.Questionnaire(), ids);
      changed = m_rows.CommitVersions(m_editRow, ids);
    }
  }
  for (wxWindow* w : std::initializer_list<wxWindow*>{m_edit, m_drop, m_versions})
    if (w && w->IsShown()) w->Hide();
  // The body is a panel: a plain SetFocus would pass to an editor.
  if (editor != Editor::kNone && m_body) m_body->SetFocusIgnoringChildren();
  if (changed) {
    platform::ui::SendMessage(GetParent(), kListChanged, 0, 0);
  }
  m_body->Refresh();
  platform::ui::SendMessage(GetParent(), kEditingState, 0, 0);
}

// Keyboard and commands ------------------------------------------------

bool CResponseList::HandleKey(const wxKeyEvent& event) {
  // A result of true means the key is used up; false makes the hook skip it on to the focused
  // window.
  const int key = event.GetKeyCode();
  const bool ctrl = event.GetModifiers() == wxMOD_CONTROL;
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Enter is swallowed in a read-only list. While an edit is open it is passed on; otherwise it
    // inserts an empty response.
    if (IsReadOnly()) return true;
    if (IsEditing()) return false;
    InsertResponse(std::string(), false);
    return true;
  }
  if (key == WXK_ESCAPE) return !IsReadOnly();
  if (ctrl && (key == 'A' || key == 'a')) {
    m_rows.SelectAll();
    SyncSelection();
    if (m_selectionChanged) m_selectionChanged();
    return true;
  }
  if (ctrl && (key == 'C' || key == 'c')) {
    Copy();
    return true;
  }
  if (ctrl && (key == 'V' || key == 'v')) {
    Paste();
    return true;
  }

  if (key == WXK_F2 && event.GetModifiers() == wxMOD_NONE) {
    // F2 edits the first shown column of the focus row, or of the body's current row when m_rows
    // has no focus. If there is neither, BeginEdit turns the -1 away.
    if (!IsReadOnly()) BeginEdit(m_rows.GetFocus() >= 0 ? m_rows.GetFocus() : m_body->GetCurrent(), 0);
    return true;
  }
  if (key == WXK_DELETE && event.GetModifiers() == wxMOD_NONE) {
    DeleteSelected();
    return true;
  }
  return false;
}

// Copy and history work in a read-only list too; the other commands need a writable one. The menu,
// the update handlers and OnCommand all ask here.
bool CResponseList::IsCommandEnabled(unsigned id) const {
  switch (id) {
    case ID_COPY: return !m_rows.GetSelectedRows().empty();
    case ID_HISTORY: return HistoryRow() >= 0;
    case ID_DELETE:
    case ID_CUT: return !IsReadOnly() && !m_rows.GetSelectedRows().empty();
    default: return !IsReadOnly();
  }
}

int CResponseList::HistoryRow() const {
  const CQuestionnaire* q = m_rows.Questionnaire();
  // Only an earlier revision can have changed the response.
  if (!q || q->GetRevisionCount() <= 1) return -1;
  const std::vector<int> selected = m_rows.GetSelectedRows();
  if (selected.empty()) return -1;
  const int focus = m_rows.GetFocus();
  // The focus row wins if it is selected, else the first selected one: with rows 2 and 5 selected,
  // focus 5 gives 5 and focus 7 gives 2.
  return m_rows.IsSelected(focus) ? focus : selected.front();
}

void CResponseList::ShowHistory() {
  const int row = HistoryRow();
  if (row < 0) return;
  CRevisionHistoryDlg dialog(*m_rows.Questionnaire(), m_rows.GetResponseId(row), m_rows.GetResponseCaption(row),
                             CRevisionHistoryDlg::kResponse, this);
  dialog.DoModal();
}

void CResponseList::OnCommand(unsigned id) {
  if (!IsCommandEnabled(id)) return;
  switch (id) {
    case ID_HISTORY: ShowHistory(); break;
    case ID_INSERT: InsertResponse(std::string(), true); break;
    case ID_DELETE: DeleteSelected(); break;
    case ID_CUT: Cut(); break;
    case ID_COPY: Copy(); break;
    case ID_PASTE: Paste(); break;
    case ID_PASTE_VALUES:
    case ID_PASTE_CODES: {
      std::vector<std::uint8_t> bytes;
      if (!platform::ui::GetClipboardData(platform::ui::CF_UNICODETEXT, bytes)) return;
      const auto lines = CResponseRows::ReadLines(std::string(bytes.begin(), bytes.end()));
      const bool changed = id == ID_PASTE_VALUES ? m_rows.PasteValues(lines) : m_rows.PasteEntryCodes(lines);
      if (changed) Changed();
      break;
    }
    case ID_FREEZE:
    case ID_FREEZE_SAME:
      if (m_rows.FreezeEntryCodes(id == ID_FREEZE_SAME)) Changed();
      break;
    default: break;
  }
}

void CResponseList::ShowPopup(const wxPoint& screen) {
  wxMenu menu;
  BuildPopup(menu);
  // The point is converted for this window, which opens the menu. The call returns once the menu
  // has closed, so a local menu is enough.
  PopupMenu(&menu, ScreenToClient(screen));
}

void CResponseList::BuildPopup(wxMenu& menu) {
  struct Entry {
    unsigned id;
    const char* text;
  };
  static constexpr Entry kEntries[] = {
      {ID_INSERT, "Insérer"},
      {ID_DELETE, "Supprimer"},
      {0, nullptr},
      {ID_CUT, "&Couper\tCtrl+X"},
      {ID_COPY, "Co&pier\tCtrl+C"},
      {ID_PASTE, "C&oller\tCtrl+V"},
      {ID_PASTE_VALUES, "Coller les valeurs"},
      {ID_PASTE_CODES, "Coller les codes de saisie"},
      {0, nullptr},
      {ID_FREEZE, "Geler les codes de saisie"},
      {ID_FREEZE_SAME, "Geler les codes de saisie avec même longueur"},
      {0, nullptr},
      {ID_HISTORY, "Historique des révision\tCtrl+H"},
  };
  for (const Entry& entry : kEntries) {
    if (!entry.text) {
      menu.AppendSeparator();
      continue;
    }
    const int wxId = platform::ui::WxId(entry.id);
    menu.Append(wxId, wxString::FromUTF8(entry.text));
    menu.Enable(wxId, IsCommandEnabled(entry.id));
  }
  // The menu carries wx ids, so the chosen one is turned back into the command's own id before
  // OnCommand.
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(platform::ui::CommandId(e.GetId())); });
}

// Clipboard ---------------------------------------------------------------

void CResponseList::Copy() {
  if (m_rows.GetSelectedRows().empty()) return;
  std::string archive, error;
  if (CQuestionnaire* q = m_rows.Questionnaire()) q->FindResourcesNewIndex();
  if (!m_rows.EncodeSelected(archive, error)) {
    AfxMessageBox(kCopyError);
    return;
  }
  const unsigned format = platform::ui::RegisterClipboardFormat(kClipboardFormat);
  // Both formats go in with one call: the archive for Paste, the text for programs that do not
  // know the archive format.
  if (!platform::ui::SetClipboardData({{format, Bytes(archive)}, {platform::ui::CF_UNICODETEXT, Bytes(m_rows.SelectedText())}}))
    AfxMessageBox(kCopyError);
}

void CResponseList::Cut() {
  if (IsReadOnly() || m_rows.GetSelectedRows().empty()) return;
  std::string archive, error;
  // The rows are deleted only after the clipboard has taken the archive; a failure leaves the list
  // as it was.
  if (!m_rows.EncodeSelected(archive, error) ||
      !platform::ui::SetClipboardData({{platform::ui::RegisterClipboardFormat(kClipboardFormat), Bytes(archive)}})) {
    AfxMessageBox(kCopyError);
    return;
  }
  DeleteSelected();
}

void CResponseList::Paste() {
  if (IsReadOnly()) return;
  const unsigned format = platform::ui::RegisterClipboardFormat(kClipboardFormat);
  std::vector<std::uint8_t> bytes;
  // The archive is preferred over plain text. If it is there but cannot be read or decoded, the
  // paste stops with a message instead of falling back to the text.
  if (platform::ui::IsClipboardFormatAvailable(format)) {
    if (!platform::ui::GetClipboardData(format, bytes)) {
      AfxMessageBox(kPasteError);
      return;
    }
    ObArray<CModalite> pasted;
    std::string error;
    // Data from another program: a damaged archive is refused whole.
    if (!CResponseRows::DecodeResponses(std::string(bytes.begin(), bytes.end()), pasted, error)) {
      AfxMessageBox(kPasteError + std::string("\n") + error);
      return;
    }
    if (m_rows.PasteResponses(pasted)) Changed();
    return;
  }
  if (platform::ui::GetClipboardData(platform::ui::CF_UNICODETEXT, bytes)) {
    if (m_rows.PasteLines(CResponseRows::ReadLines(std::string(bytes.begin(), bytes.end())))) Changed();
  }
}

// Dragging ---------------------------------------------------------------

bool CResponseList::BeginDrag(int row) {
  if (IsReadOnly() || row < 0 || row >= m_rows.RowCount() || m_rows.IsInherited(row)) return false;
  // The drag moves the whole selection, so a row outside it first becomes the only one selected.
  if (!m_rows.IsSelected(row)) {
    m_rows.SelectOnly(row);
    SyncSelection();
  }
  m_dragRow = row;
  m_dragTicks = 0;
  m_dragTimer.Start(kDragTimerMs);
  // The image: the selected rows' captions on white.
  const std::vector<int> selected = m_rows.GetSelectedRows();
  const int height = RowHeight();
  // At least 1 by 1, since a bitmap with a zero side is invalid.
  wxBitmap bitmap(std::max(1, ColumnWidth(0)), std::max(1, height * static_cast<int>(selected.size())));
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(m_body->GetFont());
    int y = 0;
    for (int r : selected) {
      if (m_images) dc.DrawBitmap(m_images->GetBitmap(m_rows.IsMultiple() ? 1 : 0), 0, y + (height - 16) / 2, true);
      dc.DrawText(wxString::FromUTF8(FitFor(dc, m_rows.GetResponseCaption(r), ColumnWidth(0) - 18, 4, nullptr)), 18, y + 1);
      y += height;
    }
  }
  m_dragImage = std::make_unique<wxGenericDragImage>(bitmap);
  // The third argument asks for drawing on the full screen, so the image is not cut off at the
  // edge of the body.
  m_dragImage->BeginDrag(wxPoint(8, 8), m_body, true);
  m_dragImage->Show();
  m_dragging = true;
  return true;
}

void CResponseList::MoveDrag(const wxPoint& bodyPoint) {
  if (!m_dragging) return;
  if (m_dragImage) m_dragImage->Move(bodyPoint);
  // Only a point over a row accepts a drop; the empty space below the last row shows the no-entry
  // cursor, as EndDrag moves nothing there.
  const bool over = m_body->GetClientRect().Contains(bodyPoint) && m_body->VirtualHitTest(bodyPoint.y) != wxNOT_FOUND;
  m_body->SetCursor(over ? wxNullCursor : wxCursor(wxCURSOR_NO_ENTRY));
}

void CResponseList::OnDragTimer() {
  if (!m_dragging) {
    m_dragTimer.Stop();
    return;
  }
  ++m_dragTicks;
  // The mouse is polled, so scrolling goes on while the pointer rests outside the body.
  const wxPoint at = m_body->ScreenToClient(wxGetMousePosition());
  if (m_dragImage) m_dragImage->Move(at);
  // Scrolls on every second tick, that is about each 150 ms. Up to 30 px past the edge moves one
  // row, farther a page: with a body 200 high, y 210 goes down a row and y 240 a page.
  if (m_dragTicks % 2) return;
  const int client = m_body->GetClientSize().y;
  if (at.y < 0)
    at.y < -30 ? m_body->ScrollPages(-1) : m_body->ScrollRows(-1);
  else if (at.y > client)
    at.y > client + 30 ? m_body->ScrollPages(1) : m_body->ScrollRows(1);
}

void CResponseList::EndDrag(const wxPoint& screenPoint) {
  if (!m_dragging) return;
  m_dragging = false;
  m_dragTimer.Stop();
  if (m_dragImage) {
    m_dragImage->Hide();
    m_dragImage->EndDrag();
    m_dragImage.reset();
  }
  m_body->SetCursor(wxNullCursor);
  const wxPoint at = m_body->ScreenToClient(screenPoint);
  // A drop outside the body or below the last row leaves the order as it was; one on a row asks
  // for the selection to be put before it.
  if (!m_body->GetClientRect().Contains(at)) return;
  const int row = m_body->VirtualHitTest(at.y);
  if (row != wxNOT_FOUND) MoveSelectedBefore(row);
}

}  // namespace duvodi
