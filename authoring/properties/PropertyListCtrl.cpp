/*
 * Draws a two-column grid of categories and items and keeps one in-place editor over the value
 * cell of the current row. A manager fills m_rows through InsertRow, and expanding or collapsing a
 * category adds or removes the rows below it. Clicks and keys that move the selection end in
 * OnSelchange, which makes the editor and tells the parent; WM_PROPERTY_EDIT_END leads to
 * CommitEdit and on to the manager. Painting and editor placement share ValueRectAt, so the two
 * stay aligned. A second, smaller window shows a caption and its description as HTML.
 */
#include "authoring/properties/PropertyListCtrl.h"

#include <cctype>
#include <cmath>

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyItems.h"
#include "nuvcmn/Police.h"
#include "nuvcmn/RectDouble.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;

CPropertyListCtrl::CPropertyListCtrl(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxBORDER_SIMPLE | wxWANTS_CHARS) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelchange(); });
  Bind(wxEVT_CHAR_HOOK, &CPropertyListCtrl::OnKey, this);
  Bind(wxEVT_LEFT_DOWN, &CPropertyListCtrl::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CPropertyListCtrl::OnLeftDouble, this);
  ui::BindMessage(*this, WM_PROPERTY_EDIT_END, [this](ui::WPARAM wParam, ui::LPARAM) -> ui::LRESULT {
    // A wParam of 0 commits the edit, and the result says whether the value was taken. Any other
    // wParam only repaints the value cell.
    if (wParam == 0) return CommitEdit() ? 1 : 0;
    if (m_current >= 0) RefreshRect(ValueRectAt(GetRowRect(m_current)), true);
    return 0;
  });
}

CPropertyListCtrl::~CPropertyListCtrl() { DeleteEditor(); }

void CPropertyListCtrl::DeleteEditor() {
  if (!m_editor) return;
  // Hidden now and destroyed once the event that asked for it has ended:
  // the editor may be the window whose handler is running.
  wxWindow* editor = m_editor;
  // Cleared before Hide, so code that runs while the window is being hidden finds no editor and
  // CommitEdit returns false.
  m_editor = nullptr;
  editor->Hide();
  wxWeakRef<wxWindow> weak(editor);
  CallAfter([weak] {
    if (weak) weak->Destroy();
  });
}

void CPropertyListCtrl::SetPropertyItemManager(CPropertyItemManager* manager) {
  m_manager = manager;
  if (!m_manager) return;
  // The list is told its size once: each count change measures every row.
  m_building = true;
  // BuildRows calls back into InsertRow, which skips its own SetItemCount and Refresh while
  // m_building is set.
  m_manager->BuildRows(*this);
  m_building = false;
  SetItemCount(m_rows.size());
  Refresh();
}

void CPropertyListCtrl::ResetContent() {
  DeleteEditor();
  m_current = -1;
  m_rows.clear();
  SetItemCount(0);
  Refresh();
}

CPropertyItem* CPropertyListCtrl::GetPropertyItem(int row) const {
  return row >= 0 && row < GetRowCount() ? m_rows[static_cast<std::size_t>(row)] : nullptr;
}

int CPropertyListCtrl::FindRow(const CPropertyItem* item) const {
  for (int i = 0; i < GetRowCount(); ++i)
    if (m_rows[static_cast<std::size_t>(i)] == item) return i;
  return -1;
}

// A position outside the list is clamped: with 4 rows, 9 inserts at 4. The row holds a plain
// pointer, so the item must outlive its row.
void CPropertyListCtrl::InsertRow(int at, CPropertyItem* item) {
  at = std::clamp(at, 0, GetRowCount());
  m_rows.insert(m_rows.begin() + at, item);
  if (m_building) return;
  SetItemCount(m_rows.size());
  Refresh();
}

wxRect CPropertyListCtrl::GetValueRect(const wxRect& row, double fraction) {
  const int left = row.x + kMargin;
  const int right = row.x + row.width;
  // For a row at x 0 and 316 wide with a third for the value, the separator falls at 16 + 200 =
  // 216; the cell starts 3 px after it, at 219, and is 97 wide. Its height is one less than the
  // row's, so the grid line below stays visible.
  const int x = left + static_cast<int>(std::trunc((1 - fraction) * (right - left))) + 3;
  return wxRect(x, row.y, right - x, row.height - 1);
}

int CPropertyListCtrl::SeparatorX(const wxRect& row, double fraction) {
  return kMargin + static_cast<int>(std::trunc((1 - fraction) * (row.width - kMargin)));
}

void CPropertyListCtrl::SetWholeCaptions(bool whole) {
  // An unchanged flag must return here: a second Bind would make OnMotion run twice for each move.
  if (whole == m_wholeCaptions) return;
  m_wholeCaptions = whole;
  if (whole)
    Bind(wxEVT_MOTION, &CPropertyListCtrl::OnMotion, this);
  else
    Unbind(wxEVT_MOTION, &CPropertyListCtrl::OnMotion, this);
  Refresh();
}

int CPropertyListCtrl::CaptionsWidth() const {
  // With whole captions on, this width is asked for at each row drawn, so it is measured again
  // only when the row count has changed.
  if (m_captionsWidth >= 0 && m_captionsMeasuredAt == m_rows.size()) return m_captionsWidth;
  wxClientDC dc(const_cast<CPropertyListCtrl*>(this));
  wxFont bold = GetFont();
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  int widest = 0;
  for (const CPropertyItem* item : m_rows) {
    // Categories draw bold, the others in the grid's font (italic takes no more room).
    dc.SetFont(dynamic_cast<const CPropertyItemCategory*>(item) ? bold : GetFont());
    widest = std::max(widest, dc.GetTextExtent(wxString::FromUTF8(item->GetCaption())).x);
  }
  m_captionsWidth = widest;
  m_captionsMeasuredAt = m_rows.size();
  return widest;
}

int CPropertyListCtrl::SeparatorAt(const wxRect& row) const {
  const int s = row.x + SeparatorX(wxRect(0, row.y, row.width, row.height), m_fraction);
  if (!m_wholeCaptions) return s;
  // The caption's cell starts 17 px in and keeps 3 px each side.
  const int needed = row.x + 17 + CaptionsWidth() + 6 + 1;
  // In a row 316 wide at x 0, s is 216. A widest caption of 250 needs 17 + 250 + 7 = 274, the 60
  // px kept for the value limit that to 256, and the separator lands at 256.
  return std::max(s, std::min(needed, row.x + row.width - kMinValueWidth));
}

wxRect CPropertyListCtrl::ValueRectAt(const wxRect& row) const {
  if (!m_wholeCaptions) return GetValueRect(row, m_fraction);
  const int x = SeparatorAt(row) + 3;
  return wxRect(x, row.y, row.x + row.width - x, row.height - 1);
}

void CPropertyListCtrl::OnMotion(wxMouseEvent& event) {
  event.Skip();
  const int row = VirtualHitTest(event.GetPosition().y);
  if (row == m_tipRow) return;
  m_tipRow = row;
  const CPropertyItem* item = GetPropertyItem(row);
  if (item)
    SetToolTip(wxString::FromUTF8(item->GetCaption()));
  else
    UnsetToolTip();
}

wxRect CPropertyListCtrl::GetRowRect(int row) const {
  if (row < 0 || row >= GetRowCount()) return {};
  return GetItemRect(static_cast<size_t>(row));
}

void CPropertyListCtrl::ExpandCategory(CPropertyItemCategory* category, int row) {
  if (!category) return;
  int at = row + 1;
  // Only visible items get a row, in the category's own order and directly below it.
  // CollapseCategory counts on this.
  for (const auto& item : category->GetItems())
    if (item->IsVisible()) InsertRow(at++, item.get());
  category->SetExpanded(true);
}

void CPropertyListCtrl::CollapseCategory(CPropertyItemCategory* category, int row) {
  if (!category) return;
  const int count = category->GetVisibleItemCount();
  // Each erase takes the same index, since the rows below move up: a category at row 2 with 3
  // visible items loses index 3 three times. The count must match the rows inserted, or rows of
  // the next category would go too.
  for (int i = 0; i < count && row + 1 < GetRowCount(); ++i) m_rows.erase(m_rows.begin() + row + 1);
  SetItemCount(m_rows.size());
  Refresh();
  category->SetExpanded(false);
}

void CPropertyListCtrl::ToggleCategory(int row, CPropertyItem* item) {
  if (!item) item = GetPropertyItem(row);
  auto* category = dynamic_cast<CPropertyItemCategory*>(item);
  if (!category) return;
  // Rows are about to shift, so an editor left open would sit over another item's cell.
  DeleteEditor();
  if (category->IsExpanded())
    CollapseCategory(category, row);
  else
    ExpandCategory(category, row);
}

void CPropertyListCtrl::CreateEditorForCurrent(int row) {
  CPropertyItem* item = GetPropertyItem(row);
  if (!item) return;
  item->CreateInPlaceControl(*this, ValueRectAt(GetRowRect(row)), m_editor);
  ++m_generation;
}

void CPropertyListCtrl::OnSelchange() {
  const int selection = GetSelection();
  // SelectRow and the list's own event can both report the same move; the second finds nothing new
  // and stops here.
  if (selection == m_current) return;
  // m_current changes only after this call, so a CommitEdit that runs while the editors are
  // exchanged still refers to the old row.
  CreateEditorForCurrent(selection);
  if (!GetPropertyItem(selection)) DeleteEditor();
  m_current = selection;
  if (GetParent())
    ui::SendMessage(GetParent(), WM_PROPERTY_ROW_SELECTED, static_cast<ui::WPARAM>(selection), 0);
}

bool CPropertyListCtrl::CommitEdit() {
  if (!m_editor || m_current < 0) return false;
  CPropertyItem* item = GetPropertyItem(m_current);
  if (!item) return false;
  if (item->ReadFromControl(m_editor)) {
    if (m_manager) m_manager->OnItemChanged(item, *this, m_current);
    RefreshRect(GetRowRect(m_current), true);
    return true;
  }
  // When the item refuses the input, the value cell is repainted and a new editor is asked for
  // over the same row.
  RefreshRect(ValueRectAt(GetRowRect(m_current)), true);
  ShowInPlaceControl(true);
  return false;
}

void CPropertyListCtrl::ShowInPlaceControl(bool show) {
  if (!m_editor) return;
  if (show) {
    CreateEditorForCurrent(m_current);
    if (m_editor) m_editor->Show();
  } else {
    m_editor->Hide();
  }
}

bool CPropertyListCtrl::SelectNextByLetter(int letter) {
  const int count = GetRowCount();
  if (count == 0) return false;
  const int selection = GetSelection();
  // The search starts below the selection and wraps: with 5 rows and row 2 selected it tries 3, 4,
  // 0, 1, 2. The selected row comes last, so repeated presses step through the captions with that
  // letter.
  const int start = selection == count - 1 ? 0 : (selection < 0 ? 0 : selection + 1);
  auto matches = [&](int row) {
    const std::string& caption = m_rows[static_cast<std::size_t>(row)]->GetCaption();
    return !caption.empty() && std::toupper(static_cast<unsigned char>(caption[0])) ==
                                   std::toupper(static_cast<unsigned char>(letter));
  };
  for (int row = start; row < count; ++row)
    if (matches(row)) return SetSelection(row), true;
  for (int row = 0; row < start; ++row)
    if (matches(row)) return SetSelection(row), true;
  return false;
}

void CPropertyListCtrl::TakeFocus() {
  // The editor loses the focus before the row changes, as the list box
  // takes the focus before it moves its selection.
  wxWindow* focus = wxWindow::FindFocus();
  if (auto* text = dynamic_cast<CInPlaceEditImp*>(m_editor); text && focus && text->IsDescendant(focus))
    text->LoseFocus();
  FocusGrid(this);
}

void CPropertyListCtrl::SelectRow(int row) {
  // SetSelection sends no event in wxVListBox, so OnSelchange is called by hand.
  SetSelection(row);
  OnSelchange();
}

void CPropertyListCtrl::OnKey(wxKeyEvent& event) {
  // As a char hook this sees keys before the focused child does; a key that returns without Skip
  // never reaches the editor.
  const int key = event.GetKeyCode();
  const int row = GetSelection();
  CPropertyItem* item = GetPropertyItem(row);
  auto* category = dynamic_cast<CPropertyItemCategory*>(item);
  const int count = GetRowCount();
  if (key == WXK_TAB) {
    if (count == 0) return;
    // Tab wraps at both ends: with 4 rows, Tab goes from 3 to 0 and Shift+Tab from 0 to 3. With
    // nothing selected, Shift+Tab gives -1 and stays put.
    int next;
    if (event.ShiftDown())
      next = row - 1 < 0 ? (row < 0 ? -1 : count - 1) : row - 1;
    else
      next = row + 1 >= count ? 0 : row + 1;
    if (next >= 0) SelectRow(next);
    return;
  }
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && category) {
    ToggleCategory(row);
    return;
  }
  if (key == WXK_NUMPAD_ADD && category) {
    if (!category->IsExpanded()) ToggleCategory(row);
    return;
  }
  if (key == WXK_NUMPAD_SUBTRACT && category) {
    if (category->IsExpanded()) ToggleCategory(row);
    return;
  }
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && item) {
    if (m_editor) m_editor->SetFocus();
    return;
  }
  // Letters select a row only when the grid itself has the focus, so typing in an editor is left
  // alone. The test against 128 must precede isalpha, which accepts only character values, while
  // wx codes for special keys are larger.
  if (wxWindow::FindFocus() == this && key < 128 && std::isalpha(key)) {
    if (SelectNextByLetter(key)) OnSelchange();
    return;
  }
  event.Skip();
}

void CPropertyListCtrl::OnLeftDown(wxMouseEvent& event) {
  // The list's own handling (the selection, the focus), then the margin.
  const int row = VirtualHitTest(event.GetPosition().y);
  // The event is not skipped, so focus and selection, which the base class would handle, are done
  // here. The focus moves first, while m_current still names the row being edited.
  TakeFocus();
  if (row != wxNOT_FOUND) SelectRow(row);
  if (event.GetPosition().x <= kMargin) ToggleCategory(GetSelection());
}

void CPropertyListCtrl::OnLeftDouble(wxMouseEvent& event) {
  const int row = VirtualHitTest(event.GetPosition().y);
  if (row != wxNOT_FOUND && row != GetSelection()) SelectRow(row);
  ToggleCategory(GetSelection());
}

wxCoord CPropertyListCtrl::OnMeasureItem(size_t) const { return GetCharHeight() + 6; }

// The whole row gets the plain window colour, also when selected; OnDrawItem paints the highlight
// behind the caption alone.
void CPropertyListCtrl::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t) const {
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
}

void CPropertyListCtrl::OnDrawItem(wxDC& dc, const wxRect& r, size_t n) const {
  CPropertyItem* item = m_rows.at(n);
  const bool selected = IsSelected(n);
  const int m = kMargin;
  const int right = r.x + r.width, bottom = r.y + r.height;
  if (auto* category = dynamic_cast<CPropertyItemCategory*>(item)) {
    wxRect box(r.x + 4, r.y + 4, m - 8 + 1, r.height - 8 + 1);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(box);
    const int cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    dc.DrawLine(cx - 2, cy, cx + 3, cy);
    if (!category->IsExpanded()) dc.DrawLine(cx, cy - 2, cx, cy + 3);
  }
  dc.SetPen(wxPen(wxColour(198, 198, 198), 1));
  dc.DrawLine(m, r.y, m, bottom);
  dc.DrawLine(m, bottom - 1, right, bottom - 1);
  const int s = SeparatorAt(r);
  dc.DrawLine(s, r.y, s, bottom - 1);
  const wxRect caption(r.x + 17, r.y, s - (r.x + 17), r.height - 1);
  const wxColour back = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
  wxColour text = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
  dc.SetBrush(wxBrush(back));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(caption);
  wxFont font = GetFont();
  if (dynamic_cast<CPropertyItemCategory*>(item)) {
    font.SetWeight(wxFONTWEIGHT_BOLD);
  } else if (item->GetStyle() == kStyleInherited) {
    font.SetStyle(wxFONTSTYLE_ITALIC);
    text = wxColour(127, 127, 127);
  }
  dc.SetFont(font);
  dc.SetTextForeground(text);
  dc.SetTextBackground(back);
  {
    // A long caption stops at the separator instead of running under the value.
    wxDCClipper clip(dc, caption);
    dc.DrawLabel(wxString::FromUTF8(item->GetCaption()), wxRect(caption).Deflate(3, 0), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
  }
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  // The selected row's value is left out because the in-place editor stands there.
  if (!selected) item->DrawValue(dc, ValueRectAt(r));
}

// --- description pane ----------------------------------------------------

CPropertyDescriptionWnd::CPropertyDescriptionWnd(wxWindow* parent, int id) : wxWindow(parent, id) {
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    wxRect r(wxPoint(0, 0), GetClientSize());
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(r);
    r.Deflate(10, 2);
    r.x += 5, r.width -= 5;
    CPolice font;
    font.SetFaceName("Arial Unicode MS");
    CHTMLDrawer::DrawHTMLText(dc, m_text, font, 0, CRectPixels{r.x, r.y, r.x + r.width, r.y + r.height}, 0);
  });
}

void CPropertyDescriptionWnd::SetDescription(const std::string& caption, const std::string& description) {
  // MakeHtmlProof runs on the two texts before the tags are joined on, so the tags themselves stay
  // markup.
  m_text = "<strong>" + CStaticTools::MakeHtmlProof(caption) + "</strong><br/>" +
           CStaticTools::MakeHtmlProof(description);
  Refresh(true);
  Update();
}

}  // namespace duvodi
