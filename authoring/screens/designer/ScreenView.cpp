/*
 * Shows one screen for editing and turns mouse gestures and commands into changes of its elements.
 * Parallel arrays indexed like the screen's elements hold the pixel state; RebuildView sizes them
 * and ResetTracker fills one entry from its element. A press starts a drag, moves alter the pixel
 * rectangles alone, and EndDrag writes them back to the elements with an undo step. Element
 * commands go through ChangeElements, which saves copies, lets a callback edit, records the copies
 * and rereads the trackers. Changes to the screen's own properties take a separate undo path in
 * ApplyScreenProperties.
 */
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/designer/ScreenViewParts.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ElementPreview.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/designer/ControlClipboard.h"
#include "authoring/screens/document/ScreenSheet.h"
#include "authoring/screens/designer/TrackerGeometry.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/FrameServices.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/document/QuestionClipboard.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi {

using namespace screen_view;

namespace {

// Colours are stored with red in the low byte: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CScreenView::CScreenView(wxWindow* parent, CScreenDoc& document, GridSource grid,
                         PictureSource picture)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
      m_document(document),
      m_grid(std::move(grid)),
      m_picture(std::move(picture)) {
  // wxAutoBufferedPaintDC in OnPaint requires this style; it also stops a separate background
  // erase, which would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // One scroll unit is one pixel, so ScrollRubberBand can hand pixel rows straight to Scroll.
  SetScrollRate(1, 1);
  Bind(wxEVT_PAINT, &CScreenView::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CScreenView::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CScreenView::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CScreenView::OnMotion, this);
  // wxWidgets requires a window that captures the mouse to handle the loss of that capture.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CScreenView::OnCaptureLost, this);
  Bind(wxEVT_KEY_DOWN, &CScreenView::OnKeyDown, this);
  Bind(wxEVT_RIGHT_DOWN, &CScreenView::OnRightDown, this);
  // On the document window (beyond the preview's tabs), so that the menus
  // reach them wherever the focus is in it.
  wxWindow* window = parent;
  while (window && !dynamic_cast<platform::ui::CChildFrame*>(window)) window = window->GetParent();
  // Without a document window above the view, the commands are bound on the parent, or on the view
  // itself when it has no parent.
  wxWindow& route = window ? *window : parent ? *parent : *this;
  BindCommands(route);
  // The bar's boxes report their choice to the active document window.
  for (unsigned box : {kFontName, kFontSize})
    route.Bind(
        wxEVT_COMBOBOX,
        [this, box](wxCommandEvent& event) {
          // The result is ignored here: a refused size or an empty face name simply leaves the
          // elements as they were.
          ApplyFontChoice(box, event.GetString().ToStdString(wxConvUTF8));
        },
        platform::ui::WxId(box));
  RebuildView();
}

CScreenView::~CScreenView() = default;

CEcran* CScreenView::GetScreen() const {
  // The screen is looked up by index on each call instead of being stored. The result is null
  // without a questionnaire document, so callers test it first.
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  return questionnaire ? questionnaire->GetLiveScreen(m_document.GetScreenIndex()) : nullptr;
}

void CScreenView::RebuildView() {
  // A drag in progress relies on the old selection and rectangles, so it is dropped here without
  // applying anything.
  if (HasCapture()) ReleaseMouse();
  m_drag = Drag::None;
  m_rects.clear();
  m_visible.clear();
  m_selection.clear();
  m_captions.clear();
  m_blocks.clear();
  if (const CEcran* screen = GetScreen()) {
    // Deleted elements count too, so that a position in the arrays is also the element's index in
    // the screen. The floor of 0 keeps a negative count from becoming a huge size.
    const auto count = static_cast<std::size_t>(std::max(0, screen->GetNbreElement()));
    m_rects.assign(count, CRectPixels{});
    m_visible.assign(count, false);
    m_captions.resize(count);
    m_blocks.resize(count);
    // The arrays must have their full size by now, because ResetTracker ignores an index beyond
    // them.
    for (int i = 0; i < screen->GetNbreElement(); ++i) ResetTracker(i);
  }
  UpdateVirtualSize();
  Refresh();
  RefreshPropertyPane();
}

void CScreenView::RefreshPropertyPane() {
  if (CDesignerFrame* main = GetDesignerFrame()) main->RequestPropertyRefresh();
}

int CScreenView::SelectionScreenIndex() const { return m_document.GetScreenIndex(); }

// Keeps the given order, since entry 0 is the dominant element, and drops indexes that are out of
// range, hidden or repeated: {3, 3, -1, 5} with element 5 deleted leaves {3}. An argument taken by
// value survives the clearing of m_selection even when it came from there.
void CScreenView::SetSelection(std::vector<int> selection) {
  m_selection.clear();
  for (int index : selection)
    if (index >= 0 && index < GetTrackerCount() && m_visible[static_cast<std::size_t>(index)] &&
        std::find(m_selection.begin(), m_selection.end(), index) == m_selection.end())
      m_selection.push_back(index);
  Refresh();
  RefreshPropertyPane();
}

void CScreenView::UpdateVirtualSize() {
  // These floors give a screen without visible elements a scroll area of 210 by 110 pixels, once
  // the margin of 10 is added.
  int right = 200, bottom = 100;
  // Deleted elements (an undone addition stays in the screen, deleted)
  // take no room.
  for (std::size_t i = 0; i < m_rects.size(); ++i) {
    if (i < m_visible.size() && !m_visible[i]) continue;
    right = std::max(right, m_rects[i].right);
    bottom = std::max(bottom, m_rects[i].bottom);
  }
  SetVirtualSize(right + 10, bottom + 10);
}

// Adds the scroll offset: with the view scrolled down by 300, client point (10, 20) becomes (10,
// 320), the coordinates m_rects uses.
wxPoint CScreenView::Logical(const wxPoint& client) const { return CalcUnscrolledPosition(client); }

int CScreenView::HitTestElement(const wxPoint& client) const {
  const wxPoint p = Logical(client);
  // Hidden trackers are ruled out through m_visible. The last argument leaves the handles out,
  // whereas OnLeftDown passes true to count those of selected elements.
  return NearestEdgeHit(m_rects, m_visible, p.x, p.y, false);
}

const SBlockLayout* CScreenView::GetBlockLayout(int index) const {
  if (index < 0 || index >= static_cast<int>(m_blocks.size())) return nullptr;
  return m_blocks[static_cast<std::size_t>(index)].get();
}

// Must run again whenever an element's rectangle, kind, deleted flag or block content changes,
// since painting and hit tests read the arrays. An index outside the screen or the arrays is
// ignored.
void CScreenView::ResetTracker(int index) {
  const CEcran* screen = GetScreen();
  const auto i = static_cast<std::size_t>(index);
  if (!screen || index < 0 || index >= screen->GetNbreElement() || i >= m_rects.size()) return;
  const CElement& e = *screen->GetAdrElement(index);
  m_rects[i] = ElementRectToPixels(e.m_rect);
  // A hidden element keeps its entry, so the indexes of the following elements do not shift.
  m_visible[i] = !e.EstSupprime() && e.GetType() >= kElemLabel && e.GetType() <= kElemLastKind;
  // The old layout goes first, so an element that is no longer a visible block, or whose layout
  // fails below, ends with none.
  m_blocks[i].reset();
  if (!m_visible[i] || e.GetType() != kElemResponseBlock) return;
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  const CQuestionnaire* questionnaire = document ? document->GetEditedQuestionnaire() : nullptr;
  auto layout = std::make_unique<SBlockLayout>();
  // On failure the tracker keeps the rectangle stored in the element.
  if (!questionnaire || !LayOutBlockElement(e, *questionnaire, *layout)) return;
  // The block is as large as its panes need, whatever size it stores.
  m_rects[i].right = m_rects[i].left + layout->m_width + 2 * kBlockBorder;
  // With a border of 1, a block at top 40 whose panes need 60 pixels ends at 40 + 60 + 2 = 102.
  // Only the tracker grows here; the element's stored rectangle is untouched.
  m_rects[i].bottom = m_rects[i].top + layout->m_height + 2 * kBlockBorder;
  m_blocks[i] = std::move(layout);
}

void CScreenView::DrawElement(wxDC& dc, int index, const CElement& e, const CRectPixels& at) {
  // An element squeezed to nothing is still drawn on one pixel, so the drawing code gets no zero
  // or negative size.
  const wxSize size(std::max(1, at.Width()), std::max(1, at.Height()));
  // The origin already holds the scroll offset set by PaintScreen, so the element's position is
  // added to it and the old value is put back at the end.
  const wxPoint origin = dc.GetDeviceOrigin();
  dc.SetDeviceOrigin(origin.x + at.left, origin.y + at.top);
  // The clip is given in the element's own coordinates, so it must follow the origin change. It
  // keeps a long caption from running over neighbouring elements.
  dc.SetClippingRegion(0, 0, size.x, size.y);
  const auto i = static_cast<std::size_t>(index);
  // The live screen's controls are made with the same looks.
  const SElementLooks looks = LooksOf(e, index, GetEditedQuestionnaire(), m_picture);
  // The caption cache is passed by address so that the text layout can be kept for the next paint;
  // RebuildView empties it.
  DrawTracker(dc, e.GetType(), size, looks, &m_captions[i], m_blocks[i].get());
  dc.DestroyClippingRegion();
  dc.SetDeviceOrigin(origin.x, origin.y);
}

void CScreenView::DrawTrackerFrame(wxDC& dc, int index, const CRectPixels& at) {
  // The position in the selection matters, not just the presence: the first entry is the dominant
  // element and gets filled handles below.
  const auto it = std::find(m_selection.begin(), m_selection.end(), index);
  if (it == m_selection.end()) return;
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  // The frame lies one pixel outside the element: for left 10, top 10, right 50, bottom 30 it
  // starts at (9, 9) and measures 42 by 22.
  dc.DrawRectangle(at.left - 1, at.top - 1, at.Width() + 2, at.Height() + 2);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  dc.SetPen(wxPen(highlight, 1));
  dc.SetBrush(it == m_selection.begin() ? wxBrush(highlight) : *wxWHITE_BRUSH);
  // Relies on the handle codes being consecutive from kHitTopLeft to kHitLeft, with kHitMiddle
  // outside that run.
  for (int handle = kHitTopLeft; handle <= kHitLeft; ++handle) {
    const CRectPixels h = HandleRect(at, handle);
    dc.DrawRectangle(h.left, h.top, h.Width(), h.Height());
  }
}

void CScreenView::DrawScreen(wxDC& dc, const wxSize& area) {
  PaintScreen(dc, CalcUnscrolledPosition(wxPoint(0, 0)), area, false);
}

void CScreenView::PaintScreen(wxDC& dc, const wxPoint& scroll, const wxSize& area, bool printing,
                              const wxRect& damaged) {
  // Two coordinate systems meet in this method: drawing uses screen pixels, while `area` and
  // `damaged` are client pixels. `scroll` is the screen pixel shown at the client's top left
  // corner.
  const CEcran* screen = GetScreen();
  const wxSize virtualSize = GetVirtualSize();
  const int width = std::max(virtualSize.x, area.x), height = std::max(virtualSize.y, area.y);
  const std::uint32_t back = screen ? screen->m_backColour : 0xFFFFFF;
  // From here on, drawing at a screen position lands at that position minus the scroll.
  dc.SetDeviceOrigin(-scroll.x, -scroll.y);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(FromRgb(back)));
  dc.DrawRectangle(0, 0, width, height);
  if (screen && screen->m_backgroundPicture >= 0 && m_picture) {
    const wxBitmap picture = m_picture(screen->m_backgroundPicture);
    if (picture.IsOk()) {
      // The part of the screen on view, in screen pixels, goes along so that the placements can be
      // worked out for it.
      const CRectPixels visible{scroll.x, scroll.y, scroll.x + area.x, scroll.y + area.y};
      for (const CRectPixels& at :
           PicturePlacements(screen->m_backgroundPlacement, picture.GetWidth(), picture.GetHeight(),
                             width, height, visible)) {
        // A placement of the picture's own size is drawn directly; the conversion and high quality
        // scaling below are costly and run again at each paint.
        if (at.Width() == picture.GetWidth() && at.Height() == picture.GetHeight())
          dc.DrawBitmap(picture, at.left, at.top, true);
        else if (at.Width() > 0 && at.Height() > 0)
          dc.DrawBitmap(wxBitmap(picture.ConvertToImage().Scale(at.Width(), at.Height(),
                                                                wxIMAGE_QUALITY_HIGH)),
                        at.left, at.top, true);
      }
    }
  }
  const SDesignerGrid grid = m_grid ? m_grid() : SDesignerGrid{};
  // The sizes must be positive: they are the steps of the loops below, which would not end with a
  // step of 0.
  if (!printing && grid.m_show && grid.m_width > 0 && grid.m_height > 0) {
    wxColour dot = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    // Dots in the colour of the background would not show, so the highlight colour takes over.
    if (dot == FromRgb(back)) dot = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    dc.SetPen(wxPen(dot, 1));
    // The loops count in client pixels and the scroll is added back for drawing: with a scroll of
    // 12, a dot at client row 3 is drawn at screen row 15.
    for (int y = FirstGridDot(scroll.y, grid.m_height); y < area.y; y += grid.m_height)
      for (int x = FirstGridDot(scroll.x, grid.m_width); x < area.x; x += grid.m_width)
        dc.DrawPoint(x + scroll.x, y + scroll.y);
  }
  // Without a screen, the white background and the grid have still been painted.
  if (!screen) return;
  // Deleted elements are included so that the entries of `order` are element indexes; hidden ones
  // are skipped in the loop.
  std::vector<CRectDouble> rects;
  for (int i = 0; i < screen->GetNbreElement(); ++i)
    rects.push_back(screen->GetAdrElement(i)->m_rect);
  const std::vector<int> order = DrawOrder(rects, screen->m_tabOrder == 1);
  // What the client area shows after the scroll: trackers that meet no
  // damaged part are not drawn.
  const wxRect visible = damaged.IsEmpty() ? wxRect(wxPoint(0, 0), area) : damaged;
  // The same rectangles shifted by the scroll, for comparison with `visible`, which is in client
  // pixels.
  const std::vector<CRectPixels> shown = RepositionTrackers(m_rects, scroll.x, scroll.y);
  for (int index : order) {
    const auto i = static_cast<std::size_t>(index);
    // The order comes from the screen and the trackers from the last rebuild, so an element
    // without a tracker yet is passed over.
    if (i >= m_rects.size() || !m_visible[i]) continue;
    const CRectPixels& at = m_rects[i];
    const CRectPixels& client = shown[i];
    // The box is widened by the handle size because handles reach outside the element; otherwise
    // damage touching only a handle would leave it unpainted.
    const wxRect box(client.left - kHandleSize, client.top - kHandleSize, client.Width() + 2 * kHandleSize,
                     client.Height() + 2 * kHandleSize);
    if (!visible.Intersects(box)) continue;
    DrawElement(dc, index, *screen->GetAdrElement(index), at);
    if (!printing) DrawTrackerFrame(dc, index, at);
  }
  if (!printing && m_drag == Drag::RubberBand) {
    const CRectPixels band = Normalized(m_band);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(band.left, band.top, band.Width(), band.Height());
  }
}

void CScreenView::OnPaint(wxPaintEvent&) {
  // The DC is not prepared for scrolling here, because PaintScreen sets the origin from the scroll
  // position it is given.
  wxAutoBufferedPaintDC dc(this);
  // The toolkit clips to what was invalidated: elements outside it are not drawn.
  PaintScreen(dc, CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize(), false, GetUpdateRegion().GetBox());
}

// `before` holds the rectangles prior to the change, in screen pixels. One box around old and new
// places is repainted, so a moved element leaves no trace behind.
void CScreenView::RefreshSelectionArea(const std::vector<CRectPixels>& before) {
  wxRect area;
  auto unite = [&](const CRectPixels& r) {
    // One pixel more than the handles on each side, to cover the frame drawn outside the element.
    const wxRect box(r.left - kHandleSize - 1, r.top - kHandleSize - 1, r.Width() + 2 * kHandleSize + 2,
                     r.Height() + 2 * kHandleSize + 2);
    area = area.IsEmpty() ? box : area.Union(box);
  };
  for (const CRectPixels& r : before) unite(r);
  for (int index : m_selection) unite(m_rects[static_cast<std::size_t>(index)]);
  if (area.IsEmpty()) return;
  // RefreshRect expects client pixels, so the scroll is taken off last.
  area.SetPosition(CalcScrolledPosition(area.GetPosition()));
  RefreshRect(area, false);
}

// The selection must be final, with the dragged element in front: m_startRects is filled in
// selection order, and OnMotion and EndDrag pair the two lists by position.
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
  // Runs on each way out of the handler, so the property pane follows whichever branch changed the
  // selection.
  const CAtScopeEnd pane([this] { RefreshPropertyPane(); });
  SetFocus();
  if (event.ControlDown()) return;  // Ctrl+click acts on release
  const wxPoint p = Logical(event.GetPosition());
  // A selected element (its handles too) starts a drag: the one whose
  // nearest edge is closest, as for a click.
  std::vector<CRectPixels> selected;
  // Built in selection order, so the position k found below leads back to the element through
  // m_selection[k].
  for (int index : m_selection) selected.push_back(m_rects[static_cast<std::size_t>(index)]);
  if (const int k = NearestEdgeHit(selected, {}, p.x, p.y, true); k >= 0) {
    const int index = m_selection[static_cast<std::size_t>(k)];
    const int hit = HitTestTracker(selected[static_cast<std::size_t>(k)], p.x, p.y, true);
    // This must come before BeginDrag, which records the start rectangles in selection order;
    // OnMotion then snaps the front one.
    SetDominant(m_selection, index);
    BeginDrag(hit, p);
    Refresh();
    return;
  }
  const int hit = HitTestElement(event.GetPosition());
  m_selection.clear();
  if (hit < 0) {
    m_drag = Drag::RubberBand;
    // The band starts as a point and its right or bottom may fall below its left or top; users of
    // it call Normalized first.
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
    // Kept so that a purely sideways move does not scroll the view.
    const int previousBottom = m_band.bottom;
    m_band.right = p.x;
    m_band.bottom = p.y;
    ScrollRubberBand(previousBottom);
    Refresh();
    return;
  }
  const SDesignerGrid grid = m_grid ? m_grid() : SDesignerGrid{};
  // A step of 1 pixel amounts to no snapping.
  const int stepX = grid.m_snap ? grid.m_width : 1, stepY = grid.m_snap ? grid.m_height : 1;
  std::vector<CRectPixels> before;
  for (int index : m_selection) before.push_back(m_rects[static_cast<std::size_t>(index)]);
  // Each move is computed from the rectangle at the press, not from the last one. With a step of
  // 5, a pointer creeping 2 pixels at a time would otherwise have each small move rounded on its
  // own.
  const CRectPixels& start = m_startRects.front();
  const CRectPixels moved =
      SnapTracked(m_handle, DragHandle(m_handle, start, p.x - m_dragStart.x, p.y - m_dragStart.y),
                  stepX, stepY);
  // The shift is measured after snapping: if the dragged element goes from left 12 to 20, another
  // at 33 goes to 41, even off the grid. When a handle is dragged there is just one element, so
  // the loop below does nothing.
  const int dx = moved.left - start.left, dy = moved.top - start.top;
  m_rects[static_cast<std::size_t>(m_selection.front())] = moved;
  // The others keep their offsets from the dragged one.
  for (std::size_t k = 1; k < m_selection.size(); ++k) {
    CRectPixels r = m_startRects[k];
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    m_rects[static_cast<std::size_t>(m_selection[k])] = r;
  }
  // Dragged past the right or the bottom, the scroll area grows with them.
  const wxPoint scroll = CalcUnscrolledPosition(wxPoint(0, 0));
  // GrowScrollForDrag gets the scroll position separately, so the rectangles are passed in client
  // pixels.
  std::vector<CRectPixels> dragged;
  for (int index : m_selection) {
    CRectPixels r = m_rects[static_cast<std::size_t>(index)];
    r.left -= scroll.x, r.right -= scroll.x, r.top -= scroll.y, r.bottom -= scroll.y;
    dragged.push_back(r);
  }
  const wxSize area = GetVirtualSize();
  const SScrollSize grown = GrowScrollForDrag({area.x, area.y}, scroll.x, scroll.y, dragged);
  if (grown.width != area.x || grown.height != area.y) SetVirtualSize(grown.width, grown.height);
  RefreshSelectionArea(before);
}

void CScreenView::ScrollRubberBand(int previousBottom) {
  if (m_band.bottom == previousBottom) return;
  const wxPoint scroll = CalcUnscrolledPosition(wxPoint(0, 0));
  const int total = GetVirtualSize().y, client = GetClientSize().y;
  const int y = m_band.bottom;
  int top = scroll.y;
  // The row the band reaches becomes the view's top row, never beyond the end.
  if (y > scroll.y + client)
    top = std::min(y, total);
  else if (y < scroll.y)
    top = std::max(y, 0);
  // The last full page bounds the scroll: with 800 rows in all and 300 on view, a band reaching
  // row 700 gives a top row of 500, not 700.
  top = std::clamp(top, 0, std::max(0, total - client));
  if (top != scroll.y) Scroll(scroll.x, top);
}

// Ends either kind of drag. A cancelled band selects nothing, and the press had already emptied
// the selection; a cancelled move puts the trackers back.
void CScreenView::EndDrag(bool cancelled) {
  // The state is cleared before anything else, so a further call finds no drag and changes
  // nothing.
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
  // A plain click on an element starts a drag too. Comparing with the start rectangles keeps a
  // click, or a move back to the start, from adding an undo step.
  bool changed = false;
  for (std::size_t k = 0; k < m_selection.size(); ++k) {
    const CRectPixels& now = m_rects[static_cast<std::size_t>(m_selection[k])];
    const CRectPixels& was = m_startRects[k];
    changed = changed || now.left != was.left || now.top != was.top || now.right != was.right ||
              now.bottom != was.bottom;
  }
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  // A response block keeps the size its panes need: a resize snaps back.
  const bool blockResized = m_handle != kHitMiddle && m_selection.size() == 1 && screen &&
                            screen->GetAdrElement(m_selection.front())->GetType() == kElemResponseBlock;
  if (cancelled || !changed || !screen || !questionnaire || blockResized) {
    // The elements have not been touched during the drag, so restoring the trackers is enough to
    // cancel it.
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
    // The copy must be taken before m_rect is overwritten below, as it is what the undo step
    // holds.
    saved.push_back(std::make_unique<CElement>(element));
    positions.push_back(static_cast<std::uint32_t>(index));
    element.m_rect = PixelsToElementRect(m_rects[static_cast<std::size_t>(index)]);
  }
  questionnaire->AddUndoAction(
      std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved),
                                      std::move(positions), m_document.GetScreenIndex()));
  m_document.RefreshTabView();
  UpdateVirtualSize();
  Refresh();
}

void CScreenView::OnLeftUp(wxMouseEvent& event) {
  const CAtScopeEnd pane([this] { RefreshPropertyPane(); });
  if (m_drag == Drag::RubberBand) {
    // The band ends where the button is let go over the view as it is
    // scrolled now, whichever moves the display had passed on before.
    const wxPoint p = Logical(event.GetPosition());
    // A band is closed with the release point converted at the current scroll, since
    // ScrollRubberBand may have moved the view since the last move.
    m_band.right = p.x;
    m_band.bottom = p.y;
  }
  if (m_drag != Drag::None) {
    EndDrag(false);
    return;
  }
  // A release with Ctrl and no drag toggles the element under the pointer; the press did nothing
  // but take the focus.
  if (!event.ControlDown()) return;
  const int hit = HitTestElement(event.GetPosition());
  if (hit < 0) return;
  const auto it = std::find(m_selection.begin(), m_selection.end(), hit);
  if (it != m_selection.end()) {
    // If the dominant element is removed, the next in the selection takes its place.
    m_selection.erase(it);
  } else {
    m_selection.push_back(hit);
    SetDominant(m_selection, hit);
  }
  Refresh();
}

// No button release will follow, so the drag is cancelled and the elements return to their places.
void CScreenView::OnCaptureLost(wxMouseCaptureLostEvent&) { EndDrag(true); }

void CScreenView::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && m_drag != Drag::None) {
    EndDrag(true);
    return;
  }
  // Keys not used here go on to the other handlers.
  event.Skip();
}

namespace {

// These are indexes into kDeleteTexts and must keep its order.
constexpr unsigned kMsgDeleteRisky = 0, kMsgDeleteSure = 1;
// The accents are written as UTF-8 bytes. The first literal is split before "cher" because c is a
// hexadecimal digit and would be read as part of the escape.
const char* const kDeleteTexts[] = {
    "Supprimer ces \xC3\xA9l\xC3\xA9ments risque de vous emp\xC3\xAA"
    "cher de r\xC3\xA9pondre \xC3\xA0 certaines "
    "questions. Voulez vous continuer ?",
    "Etes-vous certain de vouloir supprimer ce(s) \xC3\xA9l\xC3\xA9ment(s)  ?",
};
constexpr const char* kCopyFailed = "Erreur lors de la copie vers le Bloc-Note";

}  // namespace

void CScreenView::OnRightDown(wxMouseEvent& event) {
  // The selection stays as it is.
  wxMenu menu;
  BuildContextMenu(menu);
  platform::ui::PopupAndRun(*this, menu, event.GetPosition());
}

// `change` may edit only the elements in `indices`, as undo saves no others. Some callers pass
// m_selection itself, so `change` must leave the selection alone. An empty list records no step.
void CScreenView::ChangeElements(const std::vector<int>& indices,
                                 const std::function<void(CEcran&)>& change) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  if (!screen || !questionnaire || indices.empty()) return;
  ObArray<CObjet> saved;
  CDWordArray positions;
  for (int index : indices) {
    // Whole elements are copied, so one kind of undo step serves for places, fonts, colours and
    // deletion alike.
    saved.push_back(std::make_unique<CElement>(*screen->GetAdrElement(index)));
    positions.push_back(static_cast<std::uint32_t>(index));
  }
  change(*screen);
  questionnaire->AddUndoAction(
      std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved),
                                      std::move(positions), m_document.GetScreenIndex()));
  m_document.RefreshTabView();
  RefreshPropertyPane();
  // The trackers are reread once the edit is done: an element just deleted gets hidden and a
  // response block is sized again.
  for (int index : indices) ResetTracker(index);
  UpdateVirtualSize();
  Refresh();
}

bool CScreenView::ApplyElementChanges(const std::vector<const CElement*>& values,
                                      const std::vector<int>& positions) {
  CEcran* screen = GetScreen();
  // Refused during a drag, because the trackers it is moving would be reset under it.
  if (!screen || m_drag != Drag::None) return false;
  std::string error;
  if (!CheckElementChanges(screen->GetNbreElement(),
                           std::vector<const void*>(values.begin(), values.end()), positions,
                           error)) {
    std::fprintf(stderr, "Duvodi: element changes refused: %s\n", error.c_str());
    return false;
  }
  // An empty but valid request counts as success and adds no undo step.
  if (positions.empty()) return true;
  ChangeElements(positions, [&](CEcran& edited) {
    for (std::size_t i = 0; i < positions.size(); ++i)
      *edited.GetAdrElement(positions[i]) = *values[i];
  });
  return true;
}

CQuestionnaire* CScreenView::GetEditedQuestionnaire() {
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  return questionnaire ? questionnaire->GetEditedQuestionnaire() : nullptr;
}

void CScreenView::OpenElementProperties() {
  CEcran* screen = GetScreen();
  if (!screen || m_selection.empty()) return;
  {
    // The inner block destroys the sheet before the view is refreshed.
    CElementPropertySheet sheet(*this, *screen, m_selection, this);
    sheet.DoModal();
  }
  UpdateVirtualSize();
  Refresh();
  m_document.RefreshTabView();
}

void CScreenView::OpenScreenProperties() {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  if (!screen || !questionnaire) return;
  CQuestionnaire* edited = questionnaire->GetEditedQuestionnaire();
  if (!edited) return;
  // The sheet works on a separate screen that receives the properties alone, so the real one stays
  // as it is until the callback applies the new values.
  CEcran copy(edited);
  copy.CopyProperties(*screen);
  RunScreenSheet(*edited, {&copy}, true, this,
                 [this](const std::vector<CEcran*>& applied) { ApplyScreenProperties(*applied.front()); });
}

void CScreenView::ApplyScreenProperties(const CEcran& properties) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  if (!screen || !questionnaire) return;
  // The old properties are saved before CopyProperties overwrites them below.
  auto saved = std::make_unique<CEcran>(questionnaire->GetEditedQuestionnaire());
  saved->CopyProperties(*screen);
  questionnaire->AddUndoAction(std::make_unique<CScreenAction>(
      CScreenAction::kScreens, std::move(saved), m_document.GetScreenIndex()));
  screen->CopyProperties(properties);
  UpdateVirtualSize();
  Refresh();
  m_document.RefreshTabView();
  questionnaire->RefreshScreenList();
}

// Works on element rectangles, not pixels. `rects` follows the selection, dominant element first;
// the helpers change it in place and return the positions they changed.
void CScreenView::Layout(unsigned command) {
  CEcran* screen = GetScreen();
  if (!screen) return;
  std::vector<CRectDouble> rects;
  for (int index : m_selection) rects.push_back(screen->GetAdrElement(index)->m_rect);
  std::vector<int> changed;
  switch (command) {
    case kAlignLeft:
      changed = AlignRects(rects, 0);
      break;
    case kAlignRight:
      changed = AlignRects(rects, 1);
      break;
    case kAlignTop:
      changed = AlignRects(rects, 2);
      break;
    case kAlignBottom:
      changed = AlignRects(rects, 3);
      break;
    case kSameWidth:
      changed = AlignRects(rects, 4);
      break;
    case kSameHeight:
      changed = AlignRects(rects, 5);
      break;
    case kSameSize:
      changed = AlignRects(rects, 6);
      break;
    case kSpaceAcross:
      changed = SpaceRects(rects, 0);
      break;
    case kSpaceDown:
      changed = SpaceRects(rects, 1);
      break;
    case kTighten:
      changed = SpaceRects(rects, 2);
      break;
    default:
      return;
  }
  std::vector<int> indices;
  // Turns positions in the selection into element indexes: with selection {7, 2, 9} and changed
  // {1, 2}, elements 2 and 9 are saved. If nothing changed, ChangeElements records no step.
  for (int k : changed) indices.push_back(m_selection[static_cast<std::size_t>(k)]);
  ChangeElements(indices, [&](CEcran& edited) {
    for (int k : changed)
      edited.GetAdrElement(m_selection[static_cast<std::size_t>(k)])->m_rect =
          rects[static_cast<std::size_t>(k)];
  });
}

void CScreenView::SelectQuestion() {
  const CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* questionnaire = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!screen || !questionnaire || m_selection.empty()) return;
  const std::int32_t id = screen->GetAdrElement(m_selection.front())->GetCodeQuestion();
  const CQuestion* question = nullptr;
  // An element that belongs to no known question leaves the selection as it was.
  if (!questionnaire->FindQuestionById(id, question)) return;
  m_selection.clear();
  // The selection is rebuilt in element order, so the question's lowest visible index becomes the
  // dominant element.
  for (int i = 0; i < GetTrackerCount(); ++i)
    if (m_visible[static_cast<std::size_t>(i)] && screen->GetAdrElement(i)->GetCodeQuestion() == id)
      m_selection.push_back(i);
  Refresh();
}

void CScreenView::DeleteSelection() {
  const CEcran* screen = GetScreen();
  if (!screen || m_selection.empty()) return;
  bool risky = false;
  for (int index : m_selection) {
    const std::int16_t kind = screen->GetAdrElement(index)->GetType();
    // One element whose kind lies in this range is enough for the stronger warning.
    risky = risky || (kind >= kElemSingle && kind <= kElemOtherCombo);
  }
  if (AfxMessageBox(kDeleteTexts[risky ? kMsgDeleteRisky : kMsgDeleteSure],
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The indexes are copied and the selection emptied first, so that no deleted element is left
  // selected when the pane and the view refresh.
  const std::vector<int> gone = m_selection;
  m_selection.clear();
  ChangeElements(gone, [&](CEcran& edited) {
    // Elements are flagged and stay in the screen: removing them would shift the indexes held by
    // the trackers and by earlier undo steps.
    for (int index : gone) edited.GetAdrElement(index)->SetDeleted(true);
  });
}

void CScreenView::CopySelection() {
  const CEcran* screen = GetScreen();
  if (!screen || m_selection.empty()) return;
  std::vector<const CElement*> elements;
  for (int index : m_selection) elements.push_back(screen->GetAdrElement(index));
  if (!platform::ui::SetClipboardData({{ControlClipboardFormat(), StoreControlBlock(elements)}}))
    AfxMessageBox(kCopyFailed, MB_OK | MB_ICONEXCLAMATION);
}

void CScreenView::Paste() {
  std::vector<std::uint8_t> block;
  ObArray<CElement> read;
  std::string error;
  // The block is read only if the clipboard holds this format; a missing format and an unreadable
  // block give the same message.
  if (!platform::ui::GetClipboardData(ControlClipboardFormat(), block) ||
      !ReadControlBlock(block, read, error)) {
    AfxMessageBox(kPasteRefused, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Only free elements are pasted, at their copied places.
  std::vector<std::unique_ptr<CElement>> pasted;
  for (auto& element : read) {
    // A nonzero question code means that the element belongs to a question, so it is left out
    // without a message.
    if (element->GetCodeQuestion() != 0) continue;
    // The copied code is dropped, so the new element does not carry that of its source.
    element->SetCodeElement(0);
    pasted.push_back(std::move(element));
  }
  AddElements(std::move(pasted));
}

namespace {
// Any command other than bold or italic is taken as underline, so callers must pass one of the
// three.
bool FontFlag(const CPolice& font, unsigned command) {
  return command == CScreenView::kBold     ? font.IsBold()
         : command == CScreenView::kItalic ? font.IsItalic()
                                           : font.IsUnderline();
}
}  // namespace

bool CScreenView::IsFontFlagSet(unsigned command) const {
  const CEcran* screen = GetScreen();
  if (!screen || m_selection.empty()) return false;
  // A mixed selection counts as not set, and so does an empty one.
  for (int index : m_selection)
    if (!FontFlag(screen->GetAdrElement(index)->m_police, command)) return false;
  return true;
}

void CScreenView::ToggleFontFlag(unsigned command) {
  const CEcran* screen = GetScreen();
  if (!screen || m_selection.empty()) return;
  // Every element takes the opposite of the dominant one's.
  const bool set = !FontFlag(screen->GetAdrElement(m_selection.front())->m_police, command);
  ChangeElements(m_selection, [&](CEcran& edited) {
    for (int index : m_selection) {
      CPolice& font = edited.GetAdrElement(index)->m_police;
      if (command == kBold)
        font.SetBold(set);
      else if (command == kItalic)
        font.SetItalic(set);
      else
        font.SetUnderline(set);
    }
  });
}

void CScreenView::ApplyColour(bool text) {
  const std::int64_t colour = text ? m_textColour : m_backColour;
  // A negative colour stands for a selection whose colours differ. The 64-bit type leaves room for
  // it beside the full range of 32-bit colours.
  if (m_selection.empty() || colour < 0) return;
  ChangeElements(m_selection, [&](CEcran& edited) {
    for (int index : m_selection) {
      CElement& element = *edited.GetAdrElement(index);
      (text ? element.m_textColour : element.m_backColour) = static_cast<std::uint32_t>(colour);
    }
  });
}

bool CScreenView::ApplyFontChoice(unsigned box, const std::string& value) {
  if (m_selection.empty()) return false;
  if (box == kFontSize) {
    int points = 0;
    try {
      std::size_t used = 0;
      points = std::stoi(value, &used);
      // stoi stops at the first character that is not a digit, so "12pt" is refused here; text
      // without a number, or with one too large, throws and is refused below.
      if (used != value.size()) return false;
    } catch (const std::exception&) {
      return false;
    }
    if (points < 4 || points > 99) return false;
    ChangeElements(m_selection, [&](CEcran& edited) {
      for (int index : m_selection) edited.GetAdrElement(index)->m_police.SetSize(points);
    });
    return true;
  }
  // An unknown box or an empty face name changes nothing. The face name is not checked against the
  // installed fonts here.
  if (box != kFontName || value.empty()) return false;
  ChangeElements(m_selection, [&](CEcran& edited) {
    for (int index : m_selection) edited.GetAdrElement(index)->m_police.SetFaceName(value);
  });
  return true;
}

}  // namespace duvodi
