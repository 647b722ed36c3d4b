/*
 * Editors that a property grid places over a cell: a text box, a combo with its drop list, and a
 * colour field. They hold the value themselves and report to the grid, their parent, with
 * WM_PROPERTY_EDIT_END, where 0 ends the edit with the new value and 1 cancels it. The text editor
 * reports when it loses focus, as m_endMode tells it; the combo and the colour field report as
 * soon as a value is picked. The drop list is a separate window outside the combo and answers it
 * through the WM_INPLACE_LIST messages.
 */
#include "authoring/properties/InPlaceEditors.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/screens/images/ProgramIcons.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

// The value keeps red in its lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The grid an editor reports to: its parent.
void EditEnd(wxWindow* editor, int wParam) {
  if (wxWindow* grid = editor ? editor->GetParent() : nullptr)
    ui::SendMessage(grid, WM_PROPERTY_EDIT_END, static_cast<ui::WPARAM>(wParam), 0);
}

void ShowSelected(wxTextCtrl* edit, const std::string& text) {
  // m_edit is null in a combo without an edit, so its callers pass it unchecked. ChangeValue,
  // unlike SetValue, raises no text event, so filling the field is not taken for typing.
  if (!edit) return;
  edit->ChangeValue(wxString::FromUTF8(text));
  edit->SelectAll();
  edit->ShowPosition(edit->GetLastPosition());
}

}  // namespace

void FocusGrid(wxWindow* grid) {
  // The grid is a panel, which would pass the focus on to its editor.
  if (auto* panel = dynamic_cast<wxPanel*>(grid)) {
    // A container with a focusable child refuses the focus for itself.
    panel->SetCanFocus(true);
    panel->SetFocusIgnoringChildren();
  }
  else if (grid)
    grid->SetFocus();
}

int DropButtonWidth() {
  // The metric is negative on platforms that do not define it; 16 then stands in.
  const int b = wxSystemSettings::GetMetric(wxSYS_HSCROLL_ARROW_X);
  return b > 0 ? b : 16;
}

int DropButtonHeight() {
  const int h = wxSystemSettings::GetMetric(wxSYS_HSCROLL_ARROW_Y);
  return h > 0 ? h : 16;
}

// --- text editor ---------------------------------------------------------

CInPlaceEditImp::CInPlaceEditImp(wxWindow* parent, const wxRect& rect, long textStyle, const std::string& initial)
    : CEditIcons(parent, 1, rect.GetPosition(), rect.GetSize(), textStyle), m_initial(initial) {
  wxTextCtrl* edit = GetEdit();
  edit->SetFont(parent->GetFont());
  edit->ChangeValue(wxString::FromUTF8(initial));
  edit->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
      // 1 makes LoseFocus take the text. The edit is ended by hand before the focus moves, and the
      // focus loss that FocusGrid causes then finds m_focusEnded set and does nothing more. The
      // parent is fetched first so that it need not be read from the editor after the grid has
      // been told.
      m_endMode = 1;
      wxWindow* grid = GetParent();
      LoseFocus();
      FocusGrid(grid);
    } else if (key == WXK_ESCAPE) {
      m_endMode = 0;
      wxWindow* grid = GetParent();
      LoseFocus();
      FocusGrid(grid);
      e.Skip();
    } else {
      e.Skip();
    }
  });
  edit->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
    e.Skip();
    // Typing after an Escape makes the edit count again. Escape itself is left out, because its
    // event is passed on above and would otherwise turn the cancel back into a commit.
    if (e.GetKeyCode() != WXK_ESCAPE) m_endMode = 1;
  });
  edit->Bind(wxEVT_KILL_FOCUS, &CInPlaceEditImp::OnKillFocus, this);
  edit->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    m_focusEnded = false;
  });
}

void CInPlaceEditImp::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  LoseFocus();
}

void CInPlaceEditImp::LoseFocus() {
  // Once per focus: the toolkit may report the loss after the grid has
  // already ended the edit for it.
  if (m_focusEnded) return;
  m_focusEnded = true;
  if (m_endMode == 1)
    EndEdit();
  else
    CancelEdit();
}

CInPlaceEditPropItemString::CInPlaceEditPropItemString(wxWindow* grid, const wxRect& rect, long style,
                                                       const std::string& initial)
    : CInPlaceEditImp(grid, rect, style, initial) {}

CInPlaceEditPropItemString* CInPlaceEditPropItemString::Create(const std::string& initial, wxWindow* grid,
                                                               const wxRect& cell, long extraStyle,
                                                               std::int32_t icon) {
  // One pixel is left free above and below: a cell at y 40 with height 20 gives y 41 and height
  // 18. max keeps a very low cell from giving a zero or negative height.
  wxRect r = cell;
  r.y += 1;
  r.height = std::max(1, r.height - 2);
  auto* editor = new CInPlaceEditPropItemString(grid, r, extraStyle, initial);
  if (icon) editor->SetRightIcon(icon);
  // Either of these two icons makes the right icon a switch between own and inherited value;
  // another non-zero icon opens the enlarged editor when clicked.
  editor->m_toggle = icon == kIconOwnValue || icon == kIconInherited;
  editor->m_own = icon == kIconOwnValue;
  // The enlarged editor's change notification takes the value.
  editor->Bind(wxEVT_TEXT, [editor](wxCommandEvent& e) {
    if (e.GetId() == 1 && e.GetEventObject() == editor->GetEdit()) editor->EndEdit();
  });
  return editor;
}

void CInPlaceEditPropItemString::MoveTo(const wxRect& cell) {
  wxRect r = cell;
  r.y += 1;
  r.height = std::max(1, r.height - 2);
  SetSize(r);
}

void CInPlaceEditPropItemString::SetText(const std::string& text) {
  m_initial = text;
  ShowSelected(GetEdit(), text);
}

std::string CInPlaceEditPropItemString::GetText() const { return GetEdit()->GetValue().utf8_string(); }

void CInPlaceEditPropItemString::EndEdit() {
  if (GetParent()) EditEnd(this, 0);
}

void CInPlaceEditPropItemString::CancelEdit() {
  if (!GetParent()) return;
  EditEnd(this, 1);
  // The item keeps its value; the emptied editor stays until the grid deletes it.
  GetEdit()->ChangeValue(wxString());
}

void CInPlaceEditPropItemString::OnRightIconClicked() {
  if (m_toggle) {
    m_own = !m_own;
    SetRightIcon(m_own ? kIconOwnValue : kIconInherited);
    // An inherited value cannot be edited in place. EndEdit follows at once, so the grid is told
    // of the switch without waiting for the focus to leave.
    GetEdit()->SetEditable(m_own);
    EndEdit();
    return;
  }
  if (HasRightIcon()) new CMaximizedEditDlg(GetEdit(), true, this, true);
}

// --- drop list -----------------------------------------------------------

CInPlaceDropList::CInPlaceDropList(wxWindow* parent, wxWindow& combo, bool swatches)
    : wxVListBox(parent, 3, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxVSCROLL),
      m_combo(combo),
      m_swatches(swatches) {
  Hide();
  SetFont(combo.GetFont());
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    const int row = VirtualHitTest(e.GetPosition().y);
    if (row == wxNOT_FOUND) {
      EndDropDown(false);
      return;
    }
    SetSelection(row);
    EndDropDown(true);
  });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
      case WXK_RETURN: case WXK_NUMPAD_ENTER: EndDropDown(true); break;
      case WXK_TAB: case WXK_ESCAPE: EndDropDown(false); break;
      default: e.Skip();
    }
  });
}

// m_texts and m_data share the row index, so both grow together before the list box learns the new
// count.
void CInPlaceDropList::AddRow(const std::string& text, std::uint32_t data) {
  m_texts.push_back(text);
  m_data.push_back(data);
  SetItemCount(m_texts.size());
}

void CInPlaceDropList::Clear() {
  m_texts.clear();
  m_data.clear();
  SetItemCount(0);
}

void CInPlaceDropList::EndDropDown(bool choose) {
  const int row = GetSelection();
  // Without a selection GetSelection gives -1, so Enter on an untouched list ends as a cancel.
  if (choose && row >= 0 && row < GetRowCount())
    ui::SendMessage(&m_combo, WM_INPLACE_LIST_SELECT, static_cast<ui::WPARAM>(row),
                    static_cast<ui::LPARAM>(GetRowData(row)));
  else
    ui::SendMessage(&m_combo, WM_INPLACE_LIST_CANCEL, 0, 0);
}

wxCoord CInPlaceDropList::OnMeasureItem(size_t) const {
  // Plain rows are as high as the button is wide, the same figure AdjustDropHeight multiplies by
  // the row count.
  if (!m_swatches) return DropButtonWidth();
  // The height "CustomText" needs in the list's font.
  wxClientDC dc(const_cast<CInPlaceDropList*>(this));
  dc.SetFont(GetFont());
  return dc.GetTextExtent("CustomText").y;
}

// Left empty because OnDrawItem fills the whole row itself, selected or not.
void CInPlaceDropList::OnDrawBackground(wxDC&, const wxRect&, size_t) const {}

void CInPlaceDropList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  const bool selected = IsSelected(n);
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  dc.SetBrush(wxBrush(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : window));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
  // Selected text gets the inverse of the normal colour, each channel as 255 minus its value:
  // black becomes white.
  dc.SetTextForeground(selected ? wxColour(~text.Red() & 0xFF, ~text.Green() & 0xFF, ~text.Blue() & 0xFF) : text);
  if (!m_swatches) {
    dc.DrawLabel(wxString::FromUTF8(m_texts[n]), wxRect(rect).Deflate(2, 0), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    return;
  }
  // The swatch takes the first quarter. For a row at x 0 and 200 wide, q is 50, the swatch runs
  // from 2 to 50 and the text starts at 52.
  const int q = rect.width / 4;
  wxRect swatch = wxRect(rect).Deflate(2);
  swatch.width = q - swatch.x;
  dc.SetBrush(wxBrush(FromRgb(m_data[n])));
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(swatch);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawText(wxString::FromUTF8(m_texts[n]), rect.x + q + 2, rect.y + 2);
}

// --- drop-down list ------------------------------------------------------

CInPlaceComboBoxImp::CInPlaceComboBoxImp(wxWindow* grid, const wxRect& cell, bool withEdit, bool swatches)
    : wxWindow(grid, 1, cell.GetPosition(), cell.GetSize(), wxBORDER_NONE), m_withEdit(withEdit) {
  // wxBG_STYLE_PAINT keeps the toolkit from erasing the background before the paint handler runs,
  // which avoids flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(grid->GetFont());
  const int b = DropButtonWidth();
  wxRect r(wxPoint(0, 0), GetClientSize());
  r.y += 1;
  r.height = std::max(1, r.height - 2);
  if (withEdit) {
    m_edit = new wxTextCtrl(this, 2, wxString(), r.GetPosition(), wxSize(std::max(1, r.width - b), r.height),
                            wxBORDER_NONE);
    m_edit->SetFont(grid->GetFont());
    m_edit->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      switch (e.GetKeyCode()) {
        case WXK_TAB: case WXK_RETURN: case WXK_NUMPAD_ENTER: case WXK_ESCAPE:
          FocusGrid(GetParent());
          break;
        case WXK_UP: ui::SendMessage(this, WM_INPLACE_LIST_STEP, WXK_UP, 0); break;
        case WXK_DOWN: ui::SendMessage(this, WM_INPLACE_LIST_STEP, WXK_DOWN, 0); break;
        default: e.Skip();
      }
    });
  }
  // The list is a child of the grid's parent, so the grid's edge does not cut it off. Its position
  // must therefore be converted through screen coordinates.
  wxWindow* host = grid->GetParent() ? grid->GetParent() : grid;
  m_list = new CInPlaceDropList(host, *this, swatches);
  const wxPoint corner = host->ScreenToClient(ClientToScreen(wxPoint(r.x, r.GetBottom() + 1 + 2)));
  m_list->SetSize(corner.x, corner.y, r.width - 1, 98);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    if (m_edit) m_edit->SetSize(std::max(1, e.GetSize().x - DropButtonWidth()), e.GetSize().y);
  });
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    if (m_edit) m_edit->SetFocus();
  });
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int b = DropButtonWidth();
    if (!m_withEdit) {
      dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(0, 0, size.x - b, size.y);
      dc.SetFont(GetFont());
      dc.DrawLabel(wxString::FromUTF8(GetShownText()), wxRect(0, 0, size.x - b, size.y),
                   wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    wxRendererNative::Get().DrawComboBoxDropButton(this, dc, wxRect(size.x - b, 0, b, size.y),
                                                   IsDropped() ? int(wxCONTROL_PRESSED) : 0);
  });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    if (e.GetPosition().x >= GetClientSize().x - DropButtonWidth()) ToggleDropDown();
  });
  ui::BindMessage(*this, WM_INPLACE_LIST_SELECT, [this](ui::WPARAM row, ui::LPARAM) {
    // The list closes first; row and text are set before NotifyGrid, so the grid finds the new
    // choice when it asks the combo.
    CloseDropDown(m_withEdit);
    m_current = static_cast<int>(row);
    if (m_current >= 0 && m_current < GetRowCount()) ShowSelected(m_edit, m_list->GetRowText(m_current));
    Refresh();
    NotifyGrid();
    return ui::LRESULT(0);
  });
  ui::BindMessage(*this, WM_INPLACE_LIST_CANCEL, [this](ui::WPARAM, ui::LPARAM) {
    CloseDropDown(m_withEdit);
    return ui::LRESULT(0);
  });
  ui::BindMessage(*this, WM_INPLACE_LIST_STEP, [this](ui::WPARAM key, ui::LPARAM) {
    // Steps stop at both ends instead of wrapping. From -1, Down picks row 0 and Up does nothing.
    if (GetRowCount() == 0) return ui::LRESULT(0);
    if (key == static_cast<ui::WPARAM>(WXK_UP)) {
      if (m_current > 0) SelectRow(m_current - 1, true);
    } else if (m_current < GetRowCount() - 1) {
      SelectRow(m_current + 1, true);
    }
    return ui::LRESULT(0);
  });
}

CInPlaceComboBoxImp::~CInPlaceComboBoxImp() {
  // The drop list lives in the grid's parent and goes with its combo.
  if (m_list) m_list->Destroy();
}

std::string CInPlaceComboBoxImp::GetShownText() const {
  if (m_edit) return m_edit->GetValue().utf8_string();
  return m_current >= 0 && m_current < GetRowCount() ? m_list->GetRowText(m_current) : std::string();
}

void CInPlaceComboBoxImp::NotifyGrid() { EditEnd(this, 0); }

int CInPlaceComboBoxImp::SelectRow(int row, bool notify) {
  // A row out of range changes nothing and gives -1. With notify false the choice is set without
  // telling the grid.
  if (row < 0 || row >= GetRowCount()) return -1;
  m_list->SetSelection(row);
  ShowSelected(m_edit, m_list->GetRowText(row));
  m_current = row;
  Refresh();
  if (notify) NotifyGrid();
  return row;
}

void CInPlaceComboBoxImp::AdjustDropHeight() {
  const int b = DropButtonWidth();
  const int rows = GetRowCount();
  // With a 16 pixel button, 5 rows give 80 and 10 rows are held at 128, where the list scrolls; an
  // empty list also gets 128.
  const int height = rows == 0 ? 128 : std::min(rows * b, 128);
  m_list->SetSize(GetClientSize().x - 1, height);
}

void CInPlaceComboBoxImp::MoveTo(const wxRect& cell) {
  // The old place is marked for repainting while GetRect still gives it.
  GetParent()->RefreshRect(GetRect(), true);
  SetSize(cell);
  wxWindow* host = m_list->GetParent();
  // cell is in grid coordinates, hence the trip through the screen to the list's own parent. A
  // cell at y 40 with height 20 has its bottom at 59, so the list starts at 61.
  const wxPoint corner = host->ScreenToClient(GetParent()->ClientToScreen(wxPoint(cell.x, cell.GetBottom() + 1 + 1)));
  m_list->Move(corner);
}

void CInPlaceComboBoxImp::ClearRows() { m_list->Clear(); }

void CInPlaceComboBoxImp::ToggleDropDown() {
  if (m_list->IsShown()) {
    m_list->Hide();
  } else {
    m_list->Show();
    m_list->Raise();
    m_list->SetFocus();
  }
  Refresh();
}

void CInPlaceComboBoxImp::CloseDropDown(bool focusEdit) {
  m_list->Hide();
  Refresh();
  if (focusEdit && m_edit) m_edit->SetFocus();
}

// --- colour editor ---------------------------------------------------------

CInPlaceColorImp::CInPlaceColorImp(wxWindow* grid, const wxRect& cell, bool inheritable)
    : wxWindow(grid, 1024, cell.GetPosition(), cell.GetSize(), wxBORDER_NONE | wxWANTS_CHARS),
      m_inheritable(inheritable) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(grid->GetFont());
  if (inheritable) {
    m_inheritedIcon = LoadPngBitmap(kIconInherited);
    m_ownIcon = LoadPngBitmap(kIconOwnValue);
  }
  Bind(wxEVT_PAINT, &CInPlaceColorImp::OnPaint, this);
  // The event is not skipped, so whichever key arrives opens the colour dialog, as a double click
  // does.
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent&) { ChooseColour(); });
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { ChooseColour(); });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { OnButtonUp(e.GetPosition()); });
}

wxRect CInPlaceColorImp::GetIconRect() const {
  // The empty rectangle contains no point. For a client area of 120 by 20 the icon lies at x 102,
  // y 2.
  if (!m_inheritable) return {};
  const wxSize client = GetClientSize();
  const int s = 16;
  return wxRect(client.x - 2 - s, (client.y - s) / 2, s, s);
}

void CInPlaceColorImp::ChooseColour() {
  std::uint32_t colour = m_colour;
  // Picking a colour also ends inheritance; a cancelled dialog leaves both members as they are and
  // sends nothing.
  if (ui::Prompter().ColourDialog(colour)) {
    m_colour = colour;
    m_inherited = false;
    EditEnd(this, 0);
  }
  Refresh();
}

void CInPlaceColorImp::OnButtonUp(const wxPoint& point) {
  if (!m_inheritable || !GetIconRect().Contains(point)) return;
  // m_colour is not touched, so switching back to an own value brings the earlier colour back.
  m_inherited = !m_inherited;
  EditEnd(this, 0);
  Refresh();
}

void CInPlaceColorImp::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  wxRect area(wxPoint(0, 0), GetClientSize());
  if (m_inheritable) {
    const wxRect icon = GetIconRect();
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(area);
    if (m_inherited) {
      if (m_inheritedIcon.IsOk()) dc.DrawBitmap(m_inheritedIcon, icon.GetPosition(), true);
      dc.SetFont(GetFont());
      dc.DrawLabel(wxString::FromUTF8("{Herité}"), area, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
      return;
    }
    if (m_ownIcon.IsOk()) dc.DrawBitmap(m_ownIcon, icon.GetPosition(), true);
    // The swatch ends where the icon begins. With the icon at x 102 the frame is 96 wide after the
    // margins, and the colour 94 after the Deflate that keeps it off the frame.
    area.width = icon.x;
  }
  wxRect swatch = area;
  swatch.x += 3, swatch.width -= 6, swatch.y += 1, swatch.height -= 2;
  wxRendererNative::Get().DrawFocusRect(this, dc, swatch);
  swatch.Deflate(1);
  dc.SetBrush(wxBrush(FromRgb(m_colour)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(swatch);
}

}  // namespace duvodi
