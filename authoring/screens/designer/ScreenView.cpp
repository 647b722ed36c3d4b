#include "authoring/screens/designer/ScreenView.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/designer/TrackerGeometry.h"
#include "authoring/shell/document/QuestionnaireDocument.h"
#include "authoring/shell/document/ScreenAction.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

namespace {

wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int TextFormat(std::int16_t alignment) {
  const int h = alignment == 1   ? CHTMLDrawer::kCenter
                : alignment == 2 ? CHTMLDrawer::kRight
                                 : CHTMLDrawer::kLeft;
  return h | CHTMLDrawer::kWordBreak;
}

bool IsResponse(std::int16_t kind) {
  return kind == kElemSingle || kind == kElemMultiple || kind == kElemNoAnswerButton;
}

// The text an entry's box shows in the designer.
const char* SampleText(std::int16_t kind) {
  switch (kind) {
    case kElemNumeric:
      return "99999";
    case kElemRank:
      return "999";
    case kElemDate:
      return "01/01/2001";
    case kElemTime:
      return "12:00";
    case kElemOpen:
    case kElemFastFinder:
    case kElemResponseFilter:
      return "Abcde";
    default:
      return nullptr;
  }
}

bool IsButton(std::int16_t kind) {
  return kind == kElemGeoButton || kind == kElemActionButton || kind == kElemPictureCapture ||
         kind == kElemVideoCapture || kind == kElemSoundCapture;
}

SElementLook LookOf(const CElement& e) {
  SElementLook look;
  look.m_backColour = e.m_backColour;
  look.m_textColour = e.m_textColour;
  look.m_transparent = e.m_transparent != 0;
  look.m_borderStyle = e.m_border;
  look.m_caption = e.GetLibelle();
  look.m_font = e.m_police;
  look.m_textFormat = TextFormat(e.m_alignment);
  look.m_stretch = e.m_stretch;
  look.m_keepProportions = e.m_keepRatio;
  look.m_imageAlignment = e.m_justification;
  return look;
}

}  // namespace

CScreenView::CScreenView(wxWindow* parent, CScreenDoc& document, GridSource grid,
                         PictureSource picture)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
      m_document(document),
      m_grid(std::move(grid)),
      m_picture(std::move(picture)) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(1, 1);
  Bind(wxEVT_PAINT, &CScreenView::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CScreenView::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CScreenView::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CScreenView::OnMotion, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CScreenView::OnCaptureLost, this);
  Bind(wxEVT_KEY_DOWN, &CScreenView::OnKeyDown, this);
  RebuildView();
}

CScreenView::~CScreenView() = default;

CEcran* CScreenView::GetScreen() const {
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  return questionnaire ? questionnaire->GetLiveScreen(m_document.GetScreenIndex()) : nullptr;
}

void CScreenView::RebuildView() {
  if (HasCapture()) ReleaseMouse();
  m_drag = Drag::None;
  m_rects.clear();
  m_visible.clear();
  m_selection.clear();
  for (CControlResponse* painter : m_responses)
    if (painter) painter->Destroy();
  m_responses.clear();
  if (const CEcran* screen = GetScreen()) {
    for (int i = 0; i < screen->GetNbreElement(); ++i) {
      const CElement& e = *screen->GetAdrElement(i);
      m_rects.push_back(ElementRectToPixels(e.m_rect));
      m_visible.push_back(!e.EstSupprime() && e.GetType() >= kElemLabel &&
                          e.GetType() <= kElemLastKind);
    }
  }
  m_responses.assign(m_rects.size(), nullptr);
  UpdateVirtualSize();
  Refresh();
}

void CScreenView::SetSelection(std::vector<int> selection) {
  m_selection.clear();
  for (int index : selection)
    if (index >= 0 && index < GetTrackerCount() && m_visible[static_cast<std::size_t>(index)] &&
        std::find(m_selection.begin(), m_selection.end(), index) == m_selection.end())
      m_selection.push_back(index);
  Refresh();
}

void CScreenView::UpdateVirtualSize() {
  int right = 200, bottom = 100;
  for (std::size_t i = 0; i < m_rects.size(); ++i) {
    right = std::max(right, m_rects[i].right);
    bottom = std::max(bottom, m_rects[i].bottom);
  }
  SetVirtualSize(right + 10, bottom + 10);
}

wxPoint CScreenView::Logical(const wxPoint& client) const { return CalcUnscrolledPosition(client); }

int CScreenView::HitTestElement(const wxPoint& client) const {
  const wxPoint p = Logical(client);
  // The topmost first: the last one drawn.
  const CEcran* screen = GetScreen();
  if (!screen) return -1;
  std::vector<CRectDouble> rects;
  for (int i = 0; i < screen->GetNbreElement(); ++i)
    rects.push_back(screen->GetAdrElement(i)->m_rect);
  const std::vector<int> order = DrawOrder(rects, screen->m_tabOrder == 1);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto i = static_cast<std::size_t>(*it);
    if (i < m_rects.size() && m_visible[i] &&
        HitTestTracker(m_rects[i], p.x, p.y, false) == kHitMiddle)
      return *it;
  }
  return -1;
}

CControlResponse* CScreenView::ResponsePainter(int index, const CElement& e) {
  // Made once per rebuild: a window made while painting would ask for another paint.
  auto& painter = m_responses[static_cast<std::size_t>(index)];
  if (painter) return painter;
  SResponseLook r;
  r.m_style = e.m_responseStyle;
  r.m_textColour = e.m_textColour;
  r.m_backColour = e.m_backColour;
  r.m_readOnly = e.m_readOnly;
  r.m_prefixWithCode = e.m_showEntryCode;
  r.m_caption = e.GetLibelle();
  r.m_entryCode = e.m_codeSaisie;
  r.m_font = e.m_police;
  r.m_alignment = e.m_alignment;
  r.m_elementIndex = index;
  const CRectPixels& at = m_rects[static_cast<std::size_t>(index)];
  painter = new CControlResponse(
      this, wxID_ANY, wxRect(-10000, -10000, std::max(1, at.Width()), std::max(1, at.Height())), r);
  painter->Hide();
  return painter;
}

void CScreenView::DrawElement(wxDC& dc, int index, const CElement& e, const CRectPixels& at) {
  const wxSize size(std::max(1, at.Width()), std::max(1, at.Height()));
  const wxPoint origin = dc.GetDeviceOrigin();
  dc.SetDeviceOrigin(origin.x + at.left, origin.y + at.top);
  dc.SetClippingRegion(0, 0, size.x, size.y);
  SElementLook look = LookOf(e);
  if (e.GetResource() >= 0 && m_picture) look.m_picture = m_picture(e.GetResource());
  const std::int16_t kind = e.GetType();
  if (IsResponse(kind)) {
    ResponsePainter(index, e)->DrawResponse(dc, size, false);
  } else if (const char* sample = SampleText(kind)) {
    look.m_transparent = false;
    look.m_borderStyle = 2;
    DrawElementBackground(dc, size, look);
    DrawElementCaption(dc, look, size, 2, sample, false);
  } else if (IsButton(kind)) {
    look.m_transparent = false;
    look.m_backColour = 0xC0C0C0 == e.m_backColour ? e.m_backColour : 0xE0E0E0;
    look.m_borderStyle = 3;
    look.m_textFormat = CHTMLDrawer::kCenter | CHTMLDrawer::kWordBreak;
    DrawElementBackground(dc, size, look);
    DrawElementCaption(dc, look, size, 0, e.GetLibelle(), false);
  } else {
    if (kind != kElemLabel && look.m_borderStyle == 0) look.m_borderStyle = 1;
    DrawElementBackground(dc, size, look);
    DrawElementImage(dc, look, wxRect(0, 0, size.x, size.y));
    DrawElementCaption(dc, look, size, 0, e.GetLibelle(), false);
  }
  dc.DestroyClippingRegion();
  dc.SetDeviceOrigin(origin.x, origin.y);
}

void CScreenView::DrawTrackerFrame(wxDC& dc, int index, const CRectPixels& at) {
  const auto it = std::find(m_selection.begin(), m_selection.end(), index);
  if (it == m_selection.end()) return;
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(at.left - 1, at.top - 1, at.Width() + 2, at.Height() + 2);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  dc.SetPen(wxPen(highlight, 1));
  dc.SetBrush(it == m_selection.begin() ? wxBrush(highlight) : *wxWHITE_BRUSH);
  for (int handle = kHitTopLeft; handle <= kHitLeft; ++handle) {
    const CRectPixels h = HandleRect(at, handle);
    dc.DrawRectangle(h.left, h.top, h.Width(), h.Height());
  }
}

void CScreenView::DrawScreen(wxDC& dc, const wxSize& area) {
  const CEcran* screen = GetScreen();
  const wxPoint scroll = CalcUnscrolledPosition(wxPoint(0, 0));
  const wxSize virtualSize = GetVirtualSize();
  const int width = std::max(virtualSize.x, area.x), height = std::max(virtualSize.y, area.y);
  const std::uint32_t back = screen ? screen->m_backColour : 0xFFFFFF;
  dc.SetDeviceOrigin(-scroll.x, -scroll.y);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(FromRgb(back)));
  dc.DrawRectangle(0, 0, width, height);
  if (screen && screen->m_backgroundPicture >= 0 && m_picture) {
    const wxBitmap picture = m_picture(screen->m_backgroundPicture);
    if (picture.IsOk())
      dc.DrawBitmap(picture, (width - picture.GetWidth()) / 2, (height - picture.GetHeight()) / 2,
                    true);
  }
  const SDesignerGrid grid = m_grid ? m_grid() : SDesignerGrid{};
  if (grid.m_show && grid.m_width > 0 && grid.m_height > 0) {
    wxColour dot = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    if (dot == FromRgb(back)) dot = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    dc.SetPen(wxPen(dot, 1));
    for (int y = FirstGridDot(scroll.y, grid.m_height); y < area.y; y += grid.m_height)
      for (int x = FirstGridDot(scroll.x, grid.m_width); x < area.x; x += grid.m_width)
        dc.DrawPoint(x + scroll.x, y + scroll.y);
  }
  if (!screen) return;
  std::vector<CRectDouble> rects;
  for (int i = 0; i < screen->GetNbreElement(); ++i)
    rects.push_back(screen->GetAdrElement(i)->m_rect);
  const std::vector<int> order = DrawOrder(rects, screen->m_tabOrder == 1);
  const wxRect visible(scroll, area);
  for (int index : order) {
    const auto i = static_cast<std::size_t>(index);
    if (i >= m_rects.size() || !m_visible[i]) continue;
    const CRectPixels& at = m_rects[i];
    const wxRect box(at.left - kHandleSize, at.top - kHandleSize, at.Width() + 2 * kHandleSize,
                     at.Height() + 2 * kHandleSize);
    if (!visible.Intersects(box)) continue;
    DrawElement(dc, index, *screen->GetAdrElement(index), at);
    DrawTrackerFrame(dc, index, at);
  }
  if (m_drag == Drag::RubberBand) {
    const CRectPixels band = Normalized(m_band);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(band.left, band.top, band.Width(), band.Height());
  }
}

void CScreenView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DrawScreen(dc, GetClientSize());
}

void CScreenView::BeginDrag(int handle, const wxPoint& logical) {
  m_drag = Drag::Elements;
  // A lone element may be resized; several only move together.
  m_handle = m_selection.size() > 1 ? kHitMiddle : handle;
  m_dragStart = logical;
  m_startRects.clear();
  for (int index : m_selection) m_startRects.push_back(m_rects[static_cast<std::size_t>(index)]);
  if (!HasCapture()) CaptureMouse();
}

void CScreenView::OnLeftDown(wxMouseEvent& event) {
  SetFocus();
  if (event.ControlDown()) return;  // Ctrl+click acts on release
  const wxPoint p = Logical(event.GetPosition());
  // A selected element (its handles too) starts a drag.
  for (std::size_t k = 0; k < m_selection.size(); ++k) {
    const int index = m_selection[k];
    const int hit = HitTestTracker(m_rects[static_cast<std::size_t>(index)], p.x, p.y, true);
    if (hit == kHitNothing) continue;
    m_selection.erase(m_selection.begin() + static_cast<std::ptrdiff_t>(k));
    m_selection.insert(m_selection.begin(), index);
    BeginDrag(hit, p);
    Refresh();
    return;
  }
  const int hit = HitTestElement(event.GetPosition());
  m_selection.clear();
  if (hit < 0) {
    m_drag = Drag::RubberBand;
    m_band = {p.x, p.y, p.x, p.y};
    if (!HasCapture()) CaptureMouse();
  } else {
    // The press selects; moving with the button down then drags it.
    m_selection.push_back(hit);
    BeginDrag(kHitMiddle, p);
  }
  Refresh();
}

void CScreenView::OnMotion(wxMouseEvent& event) {
  if (!event.LeftIsDown() || m_drag == Drag::None) return;
  const wxPoint p = Logical(event.GetPosition());
  if (m_drag == Drag::RubberBand) {
    m_band.right = p.x;
    m_band.bottom = p.y;
    Refresh();
    return;
  }
  const SDesignerGrid grid = m_grid ? m_grid() : SDesignerGrid{};
  const int stepX = grid.m_snap ? grid.m_width : 1, stepY = grid.m_snap ? grid.m_height : 1;
  const CRectPixels& start = m_startRects.front();
  const CRectPixels moved =
      SnapTracked(m_handle, DragHandle(m_handle, start, p.x - m_dragStart.x, p.y - m_dragStart.y),
                  stepX, stepY);
  const int dx = moved.left - start.left, dy = moved.top - start.top;
  m_rects[static_cast<std::size_t>(m_selection.front())] = moved;
  // The others keep their offsets from the dragged one.
  for (std::size_t k = 1; k < m_selection.size(); ++k) {
    CRectPixels r = m_startRects[k];
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    m_rects[static_cast<std::size_t>(m_selection[k])] = r;
  }
  Refresh();
}

void CScreenView::EndDrag(bool cancelled) {
  const Drag drag = std::exchange(m_drag, Drag::None);
  if (HasCapture()) ReleaseMouse();
  if (drag == Drag::RubberBand) {
    if (!cancelled) {
      const CRectPixels band = Normalized(m_band);
      for (int i = 0; i < GetTrackerCount(); ++i)
        if (m_visible[static_cast<std::size_t>(i)] &&
            Intersects(band, m_rects[static_cast<std::size_t>(i)]))
          m_selection.push_back(i);
    }
    Refresh();
    return;
  }
  if (drag != Drag::Elements) return;
  bool changed = false;
  for (std::size_t k = 0; k < m_selection.size(); ++k) {
    const CRectPixels& now = m_rects[static_cast<std::size_t>(m_selection[k])];
    const CRectPixels& was = m_startRects[k];
    changed = changed || now.left != was.left || now.top != was.top || now.right != was.right ||
              now.bottom != was.bottom;
  }
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  if (cancelled || !changed || !screen || !questionnaire) {
    for (std::size_t k = 0; k < m_selection.size(); ++k)
      m_rects[static_cast<std::size_t>(m_selection[k])] = m_startRects[k];
    Refresh();
    return;
  }
  // One undo step for the whole move: the elements as they were, then the new places.
  ObArray<CObjet> saved;
  CDWordArray positions;
  for (int index : m_selection) {
    CElement& element = *screen->GetAdrElement(index);
    saved.push_back(std::make_unique<CElement>(element));
    positions.push_back(static_cast<std::uint32_t>(index));
    element.m_rect = PixelsToElementRect(m_rects[static_cast<std::size_t>(index)]);
  }
  questionnaire->AddUndoAction(
      std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved),
                                      std::move(positions), m_document.GetScreenIndex()));
  UpdateVirtualSize();
  Refresh();
}

void CScreenView::OnLeftUp(wxMouseEvent& event) {
  if (m_drag != Drag::None) {
    EndDrag(false);
    return;
  }
  if (!event.ControlDown()) return;
  const int hit = HitTestElement(event.GetPosition());
  if (hit < 0) return;
  const auto it = std::find(m_selection.begin(), m_selection.end(), hit);
  if (it != m_selection.end())
    m_selection.erase(it);
  else
    m_selection.insert(m_selection.begin(), hit);
  Refresh();
}

void CScreenView::OnCaptureLost(wxMouseCaptureLostEvent&) { EndDrag(true); }

void CScreenView::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && m_drag != Drag::None) {
    EndDrag(true);
    return;
  }
  event.Skip();
}

}  // namespace duvodi
