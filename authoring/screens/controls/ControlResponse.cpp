/*
 * Draws one response, made of background, radio button, check box or frame, picture and caption,
 * and reports mouse clicks on it to the parent. DrawResponseLook does the drawing both for the
 * control's own painting and for DrawResponse, which serves other contexts. A click leaves
 * m_ticked as it is: the parent gets kMsgClicked, and the tick changes when SetTicked is called.
 * While the button is held down the response is painted as ticked.
 */
#include "authoring/screens/controls/ControlResponse.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <cstdlib>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/controls/ResponseGeometry.h"
#include "authoring/testrun/browser/PlayMedia.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi {

namespace {

wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void DrawRadio(wxDC& dc, wxRect box, bool ticked, bool readOnly, const wxColour& background) {
  const int r = box.height / 2;
  // Smaller boxes have no room for a dot: with r = 1 the later Deflate(2 * r / 3 - 1) would get -1
  // and enlarge the box instead.
  if (r < 2) return;
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  // A highlight on a background of (nearly) its own colour would leave half
  // a ring: the toolkits' highlight is often an off-white.
  const int distance = std::abs(light.Red() - background.Red()) + std::abs(light.Green() - background.Green()) +
                       std::abs(light.Blue() - background.Blue());
  // On white, a highlight of (250, 250, 250) has a distance of 15, below 48, so the darker shadow
  // colour draws the lower half.
  const wxColour lower = distance < 48 ? wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW) : light;
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(dark));
  // Angles run counterclockwise from three o'clock, so 45 to 225 is the upper left half of the
  // ring and 225 to 405 the lower right.
  dc.DrawEllipticArc(box.x, box.y, box.width, box.height, 45, 225);
  dc.SetPen(wxPen(lower));
  dc.DrawEllipticArc(box.x, box.y, box.width, box.height, 225, 405);
  box.Deflate(1);
  // A read-only ring is filled with the button face and shows no dot, ticked or not; DrawCheckBox
  // does likewise.
  if (readOnly) {
    dc.SetPen(wxPen(light));
    dc.SetBrush(wxBrush(face));
    dc.DrawEllipse(box);
    return;
  }
  dc.SetPen(wxPen(ticked ? face : light));
  dc.SetBrush(wxBrush(light));
  dc.DrawEllipse(box);
  // Leaves the dot in the middle: a 16 pixel box has r = 8, is 14 wide after the first Deflate,
  // and shrinks by 4 on every side to 6.
  box.Deflate(2 * r / 3 - 1);
  dc.SetPen(wxPen(ticked ? dark : light));
  dc.SetBrush(wxBrush(ticked ? dark : light));
  dc.DrawEllipse(box);
}

void DrawCheckBox(wxDC& dc, wxRect box, bool ticked, bool readOnly) {
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  // Draws one frame line around box and then shrinks box itself, which is captured by reference.
  // Two calls give a two pixel sunken edge, and what follows works on the inside: a 16 pixel box
  // is down to 12.
  auto bevel = [&](const wxColour& upper, const wxColour& lower) {
    const int l = box.GetLeft(), t = box.GetTop(), r = box.GetRight(), b = box.GetBottom();
    dc.SetPen(wxPen(upper));
    dc.DrawLine(l, b, l, t);
    dc.DrawLine(l, t, r, t);
    dc.SetPen(wxPen(lower));
    dc.DrawLine(l, b, r, b);
    dc.DrawLine(r, b, r, t);
    box.Deflate(1);
  };
  bevel(dark, *wxWHITE);
  bevel(*wxBLACK, light);
  if (readOnly) {
    dc.SetPen(wxPen(face));
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(box);
    return;
  }
  dc.SetPen(wxPen(light));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(box);
  if (!ticked) return;
  // The tick, our own drawing scaled to the box.
  dc.SetPen(wxPen(*wxBLACK, std::max(1, box.width / 6)));
  // With 12 pixels inside, the tick runs from (2, 6) down to (4, 9) and up to (9, 3), relative to
  // the box.
  const int x = box.x, y = box.y, w = box.width, h = box.height;
  dc.DrawLine(x + w / 5, y + h / 2, x + 2 * w / 5, y + 3 * h / 4);
  dc.DrawLine(x + 2 * w / 5, y + 3 * h / 4, x + 4 * w / 5, y + h / 4);
}

}  // namespace

CControlResponse::CControlResponse(wxWindow* parent, int id, const wxRect& rect, SResponseLook look)
    : wxControl(parent, id, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE),
      m_look(std::move(look)),
      m_caption(std::make_unique<SCaptionCache>()) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CControlResponse::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CControlResponse::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CControlResponse::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CControlResponse::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CControlResponse::OnCaptureLost, this);
  Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) {
    platform::ui::SendMessage(GetParent(), kMsgContextMenu, 0, platform::ui::ToLParam(this));
    event.Skip();
  });
  // Reads m_look, since look was moved from in the initializer list.
  if (MediaGetsPlayButton(m_look.m_mediaType)) {
    const CRectPixels r = PlayButtonRect(rect.width, rect.height);
    auto* button = new testrun::CPlayButton(this, 900, wxPoint(r.left, r.top));
    // Unlike the other messages, this one carries the element index as wParam and no control as
    // lParam.
    button->m_onClick = [this] { platform::ui::SendMessage(GetParent(), kMsgPlay, m_look.m_elementIndex, 0); };
    m_playButton = button;
  }
}

void CControlResponse::SetTicked(bool ticked) {
  // Setting the state it already has costs no repaint. No message is sent, so the parent can call
  // this while handling a click.
  if (m_ticked == ticked) return;
  m_ticked = ticked;
  Refresh(false);
}

void DrawResponseLook(wxDC& dc, const wxSize& size, const SResponseLook& look, bool ticked, bool hasPlayButton,
                      SCaptionCache* cache) {
  // The order matters, as later parts cover earlier ones: background, indicator, picture, caption.
  // The fill covers the whole size because nothing else erases it.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(FromRgb(look.m_backColour)));
  dc.DrawRectangle(0, 0, size.x, size.y);
  const std::string text = ResponseText(look.m_caption, look.m_entryCode, look.m_prefixWithCode);
  const SResponseGeometry g =
      ResponseGeometry(look.m_indicatorTwips, size.x, size.y, !text.empty(), look.m_alignment, look.m_style);
  // Here the geometry asks for no content, and the plain background is the whole result.
  if (!g.m_drawsContent) return;
  const wxRect box(wxPoint(g.m_boxLeft, g.m_boxTop), wxSize(g.m_boxRight - g.m_boxLeft, g.m_boxBottom - g.m_boxTop));
  if (g.m_indicator == SResponseGeometry::kRadio)
    DrawRadio(dc, box, ticked, look.m_readOnly, FromRgb(look.m_backColour));
  if (g.m_indicator == SResponseGeometry::kCheckBox) DrawCheckBox(dc, box, ticked, look.m_readOnly);
  if (g.m_indicator == SResponseGeometry::kFrame && ticked) {
    // A pen 4 wide is centred on its line, so the inset of 2 keeps the frame inside: a 100 x 40
    // response gets a 96 x 36 rectangle at (2, 2).
    dc.SetPen(wxPen(FromRgb(look.m_frameColour), 4));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(2, 2, size.x - 4, size.y - 4);
  }
  if (look.m_picture.IsOk()) {
    SElementLook picture;
    picture.m_picture = look.m_picture;
    picture.m_stretch = look.m_stretch;
    picture.m_keepProportions = look.m_keepProportions;
    picture.m_imageAlignment = look.m_imageAlignment;
    // A wxRect made from two points includes both corners, hence the - 1. The picture's width and
    // height act here as right and bottom edges: x = 20 with a width of 100 gives 80 pixels.
    DrawElementImage(dc, picture,
                     wxRect(wxPoint(g.m_pictureX, g.m_pictureY), wxPoint(g.m_pictureWidth - 1, g.m_pictureHeight - 1)));
  }
  if (!text.empty()) {
    const int ink = CHTMLDrawer::InkAbove(platform::ui::CWxTextMeasurer(dc), look.m_font);
    const CRectPixels rect = CaptionRect(g.m_captionX, size.x, size.y, hasPlayButton, ink);
    constexpr int kFormat = CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak | CHTMLDrawer::kVCenter;
    DrawCaptionText(dc, text, look.m_font, look.m_textColour, rect, kFormat, cache);
  }
}

CControlResponse::~CControlResponse() = default;

void CControlResponse::DrawResponse(wxDC& dc, const wxSize& size, bool ticked) const {
  // Another context measures for itself.
  DrawResponseLook(dc, size, m_look, ticked, m_playButton != nullptr);
}

void CControlResponse::PaintResponse(wxDC& dc) const {
  // The cache goes along because this path paints the control itself again and again with the same
  // look.
  DrawResponseLook(dc, GetClientSize(), m_look, m_ticked || m_pressed, m_playButton != nullptr, m_caption.get());
}

void CControlResponse::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  PaintResponse(dc);
  // The background just drawn spans the play button's area too, so the button is asked to paint
  // itself again.
  if (m_playButton) m_playButton->Refresh(false);
}

void CControlResponse::OnLeftDown(wxMouseEvent&) {
  m_pressed = true;
  // With the capture the release reaches OnLeftUp even outside the control, so m_pressed can't
  // stay set.
  if (!HasCapture()) CaptureMouse();
  Refresh(false);
}

void CControlResponse::OnLeftUp(wxMouseEvent& event) {
  if (!m_pressed) return;
  // State, capture and repaint are settled before the message goes out, so the parent's handler
  // finds the control at rest. Dragging off before the release cancels the click.
  m_pressed = false;
  if (HasCapture()) ReleaseMouse();
  Refresh(false);
  if (wxRect(GetClientSize()).Contains(event.GetPosition()))
    platform::ui::SendMessage(GetParent(), kMsgClicked, 0, platform::ui::ToLParam(this));
}

void CControlResponse::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The capture is already gone, so there is nothing to release; the press ends without a click.
  m_pressed = false;
  Refresh(false);
}

}  // namespace duvodi
