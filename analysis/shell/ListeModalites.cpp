/*
 * Shows responses in a virtual report list: the control stores no row contents but asks the OnGet
 * methods for them while painting. These go through m_rows, which maps a row to a response index,
 * so reordering rows changes that map and leaves the response array as it was. Ticks, underlines
 * and edited captions are written straight into the responses, followed by a redraw of the row.
 * Init must run first, and the array it gets must outlive its use here.
 */
#include "analysis/shell/ListeModalites.h"

#include "analysis/study/ModaliteAna.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>

namespace zizuzoz {

namespace {

constexpr unsigned kStrCaption = 63100, kStrCount = 63101, kStrOrder = 63102;
// The limit is inclusive: a click at x = 15 still ticks, one at 16 does not.
constexpr int kCheckWidth = 15;

// A 16 x 16 check box, ticked or empty, on black (the mask colour).
wxBitmap CheckBox(bool ticked) {
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  dc.SetPen(*wxGREY_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(2, 2, 12, 12);
  if (ticked) {
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.DrawLine(4, 8, 7, 11);
    dc.DrawLine(7, 11, 12, 4);
  }
  // The bitmap has to be released from the memory DC before it is handed on for other use.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

}  // namespace

CListeModalites::CListeModalites(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_EDIT_LABELS) {
  // The generic list draws its rows in a child window, which gets the clicks.
  Bind(wxEVT_LEFT_DOWN, &CListeModalites::OnLeftDown, this);
  Bind(wxEVT_LIST_END_LABEL_EDIT, &CListeModalites::OnEndLabelEdit, this);
  // Mouse events do not travel from a child window to its parent, so the binding on the list
  // itself would miss clicks on the rows.
  for (wxWindow* child : GetChildren()) child->Bind(wxEVT_LEFT_DOWN, &CListeModalites::OnLeftDown, this);
}

// Defined here because destroying m_images needs the complete wxImageList type, which the header
// only declares.
CListeModalites::~CListeModalites() = default;

void CListeModalites::Init(Responses* responses) {
  m_responses = responses;
  DeleteAllColumns();
  AppendColumn(FromUtf8(platform::strings::LoadString(kStrCaption)), wxLIST_FORMAT_LEFT, 200);
  AppendColumn(FromUtf8(platform::strings::LoadString(kStrCount)), wxLIST_FORMAT_LEFT, 120);
  AppendColumn(FromUtf8(platform::strings::LoadString(kStrOrder)), wxLIST_FORMAT_LEFT, 60);
  m_images = std::make_unique<wxImageList>(16, 16, false, 2);
  // The order counts: OnGetItemImage returns 0 for ticked and 1 for empty.
  m_images->Add(CheckBox(true), *wxBLACK);
  m_images->Add(CheckBox(false), *wxBLACK);
  // SetImageList leaves ownership with m_images, so that member has to live as long as the control
  // uses the pictures.
  SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  m_rows.clear();
  // Rows start in array order, row i showing response i; a null array gives an empty list.
  for (std::size_t i = 0; responses && i < responses->size(); ++i) m_rows.push_back(static_cast<int>(i));
  SetItemCount(static_cast<long>(m_rows.size()));
  Refresh();
}

CModaliteAna& CListeModalites::ResponseOf(long row) const {
  // Nothing is checked here: callers make sure that the array is set and the row exists, and the
  // array must not shrink after Init.
  return *(*m_responses)[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])];
}

void CListeModalites::MoveItem(int from, int to) {
  if (from < 0 || from >= static_cast<int>(m_rows.size())) return;
  int data = m_rows[static_cast<std::size_t>(from)];
  m_rows.erase(m_rows.begin() + from);
  // Taking the row out shifts those below it up by one. With rows 0 1 2 3, moving 0 to 3 erases
  // it, lowers the target to 2 and gives 1 2 0 3.
  if (to > from) --to;
  to = std::clamp(to, 0, static_cast<int>(m_rows.size()));
  m_rows.insert(m_rows.begin() + to, data);
  Refresh();
}

void CListeModalites::SetRows(std::vector<int> rows) {
  // Only the length is compared; the values must be a reordering of the present indices, since
  // ResponseOf uses them unchecked.
  if (rows.size() != m_rows.size()) return;
  m_rows = std::move(rows);
  Refresh();
}

void CListeModalites::SetUnderlineOfSelected(bool on) {
  for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
       row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    ResponseOf(row).m_underline = on;
    RefreshItem(row);
  }
}

void CListeModalites::ClickRow(int row, int x) {
  if (row < 0 || row >= static_cast<int>(m_rows.size()) || x > kCheckWidth) return;
  CModaliteAna& r = ResponseOf(row);
  r.m_ticked = !r.m_ticked;
  RefreshItem(row);
  // True cancels an open caption edit, so OnEndLabelEdit then leaves the caption alone.
  if (GetEditControl()) EndEditLabel(true);
  // Sent last, so the parent finds the new tick already in the response.
  platform::ui::SendMessage(GetParent(), kMessageChanged, 0, 0);
}

wxWindow* CListeModalites::RowsWindow() const {
  // The generic list has two children: the column headers and, taller, the rows.
  wxWindow* rows = nullptr;
  for (wxWindow* child : GetChildren())
    if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
  // Where the control has no child windows, it shows the rows itself.
  return rows ? rows : const_cast<CListeModalites*>(this);
}

void CListeModalites::OnLeftDown(wxMouseEvent& event) {
  auto* from = static_cast<wxWindow*>(event.GetEventObject());
  // Clicks on the column headers are the header's.
  if (from && from != this && from != RowsWindow()) {
    event.Skip();
    return;
  }
  int flags = 0;
  wxPoint at = event.GetPosition();
  long row = HitTest(at, flags);
  int scrolled = at.x + GetScrollPos(wxHORIZONTAL);
  if (row != wxNOT_FOUND && scrolled <= kCheckWidth) {
    ClickRow(static_cast<int>(row), scrolled);
    // Returning without Skip keeps the list's own handling, such as selecting the row, from
    // running on a tick click.
    return;
  }
  event.Skip();
}

// An edited caption becomes the response's caption in the display language.
void CListeModalites::OnEndLabelEdit(wxListEvent& event) {
  long row = event.GetIndex();
  if (event.IsEditCancelled() || !m_responses || row < 0 || row >= static_cast<long>(m_rows.size())) return;
  ResponseOf(row).SetCaption(event.GetLabel().ToStdString(wxConvUTF8));
  RefreshItem(row);
}

wxString CListeModalites::OnGetItemText(long item, long column) const {
  if (!m_responses || item < 0 || item >= static_cast<long>(m_rows.size())) return {};
  const CModaliteAna& r = ResponseOf(item);
  switch (column) {
    case 0: return FromUtf8(r.GetCaption());
    case 1: return wxString::Format("%d", r.m_count);
    // The order column is the one-based place in the array, not on screen: response index 4 reads
    // 5 in whichever row it stands.
    default: return wxString::Format("%d", m_rows[static_cast<std::size_t>(item)] + 1);
  }
}

int CListeModalites::OnGetItemImage(long item) const {
  if (!m_responses || item < 0 || item >= static_cast<long>(m_rows.size())) return -1;
  return ResponseOf(item).m_ticked ? 0 : 1;
}

wxItemAttr* CListeModalites::OnGetItemAttr(long item) const {
  if (!m_responses || item < 0 || item >= static_cast<long>(m_rows.size())) return nullptr;
  const CModaliteAna& r = ResponseOf(item);
  wxFont font = GetFont();
  font.SetWeight(r.m_bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  font.SetStyle(r.m_italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  font.SetUnderlined(r.m_underline);
  // The control gets a pointer, so the attribute must outlive this call. One member is refilled
  // for each row, and an earlier pointer then shows the latest row's font.
  m_attr.SetFont(font);
  return &m_attr;
}

}  // namespace zizuzoz
