/*
 * Hosts a borderless text field and up to two icon squares as child windows of one panel. Setting
 * an icon loads its bitmap, lays out the panel, then creates or repaints the square on that side.
 * A release over a square reaches OnButtonUp, which runs the virtual hook and then messages the
 * parent. The bitmaps live in the panel and the squares only point at them; whether a bitmap is
 * valid decides layout, cursor and hits alike.
 */
#include "authoring/screens/widgets/EditIcons.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "authoring/screens/images/ProgramIcons.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

// The square an icon is painted in: window colour, the icon at (1, 1).
class CEditIcons::CIconWnd : public wxWindow {
 public:
  CIconWnd(CEditIcons& owner, const wxRect& rect)
      : wxWindow(&owner, 1, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE), m_owner(owner) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_ARROW));
    // The paint DC comes before the early return because a paint handler has to create one even
    // when nothing is drawn.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      if (!m_icon || !m_icon->IsOk()) return;
      dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(GetClientSize());
      dc.DrawBitmap(*m_icon, 1, 1, true);
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
      // The event position is relative to the square; adding the square's own position gives the
      // panel coordinates of the stored rectangles.
      m_owner.OnButtonUp(e.GetPosition() + GetPosition());
    });
  }
  bool AcceptsFocus() const override { return false; }
  void SetIcon(const wxBitmap* icon) {
    m_icon = icon;
    Refresh(true);
    Update();
  }

 private:
  CEditIcons& m_owner;
  const wxBitmap* m_icon = nullptr;
};

CEditIcons::CEditIcons(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long textStyle)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE), m_iconSize(16) {
  const int metric = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X, this);
  if (metric > 0) m_iconSize = metric;
  m_edit = new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(0, 0), GetClientSize(), textStyle | wxBORDER_NONE);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    LayoutIcons();
  });
  LayoutIcons();
}

CEditIcons::~CEditIcons() = default;

void CEditIcons::LayoutIcons() {
  const wxSize client = GetClientSize();
  const int s = m_iconSize;
  // A panel lower than the icon cuts its top, not its bottom: with s = 16 and a client of 100 x
  // 12, v is -4. The right square then starts at 100 - 16 - 3 = 81.
  const int v = client.y < s ? client.y - s : 0;
  if (m_leftIcon.IsOk()) m_leftRect = wxRect(0, v, s, s);
  if (m_rightIcon.IsOk()) m_rightRect = wxRect(client.x - s - 3, v, s, s);
  const wxRect text = GetTextRect();
  // The text width can fall below zero: 30 pixels with two 16 pixel icons give 11 - 19 = -8, so at
  // least 1 is passed on.
  if (m_edit) m_edit->SetSize(text.x, 0, std::max(1, text.width), std::max(1, client.y));
}

wxRect CEditIcons::GetTextRect() const {
  const wxSize client = GetClientSize();
  int left = 0, right = client.x;
  if (m_leftIcon.IsOk()) left = m_iconSize + 3;
  if (m_rightIcon.IsOk()) right = client.x - m_iconSize - 3;
  return wxRect(left, 0, right - left, client.y);
}

wxWindow* CEditIcons::GetRightIconWindow() const { return m_rightWnd; }
wxWindow* CEditIcons::GetLeftIconWindow() const { return m_leftWnd; }

void CEditIcons::SetLeftIcon(std::int32_t id) { SetIcon(true, id); }
void CEditIcons::SetRightIcon(std::int32_t id) { SetIcon(false, id); }

void CEditIcons::SetIcon(bool left, std::int32_t id) {
  wxBitmap& icon = left ? m_leftIcon : m_rightIcon;
  icon = LoadPngBitmap(id);
  if (icon.IsOk() && (icon.GetWidth() != 16 || icon.GetHeight() != 16)) {
    wxImage image = icon.ConvertToImage();
    icon = wxBitmap(image.Rescale(16, 16));
  }
  if (!left) m_rightIconId = icon.IsOk() ? id : 0;
  // Layout has to run before the square is created, since a new square takes its position and size
  // from the rectangle computed here.
  LayoutIcons();
  CIconWnd*& window = left ? m_leftWnd : m_rightWnd;
  if (!window) window = new CIconWnd(*this, left ? m_leftRect : m_rightRect);
  // The pointer refers to the member bitmap, whose address stays the same when another icon is
  // loaded; null makes the square paint nothing.
  window->SetIcon(icon.IsOk() ? &icon : nullptr);
}

wxStockCursor CEditIcons::CursorAt(const wxPoint& point) const {
  if ((m_leftIcon.IsOk() && m_leftRect.Contains(point)) || (m_rightIcon.IsOk() && m_rightRect.Contains(point)))
    return wxCURSOR_ARROW;
  return wxCURSOR_IBEAM;
}

void CEditIcons::OnButtonUp(const wxPoint& point) {
  wxWindow* owner = GetParent();
  if (!owner) return;
  // The hook runs before the parent hears of the click, and without a parent neither happens.
  if (m_leftIcon.IsOk() && m_leftRect.Contains(point)) {
    OnLeftIconClicked();
    platform::ui::SendMessage(owner, kLeftIconClicked, static_cast<platform::ui::WPARAM>(GetId()), 0);
  } else if (m_rightIcon.IsOk() && m_rightRect.Contains(point)) {
    OnRightIconClicked();
    platform::ui::SendMessage(owner, kRightIconClicked, static_cast<platform::ui::WPARAM>(GetId()), 0);
  }
}

}  // namespace duvodi
