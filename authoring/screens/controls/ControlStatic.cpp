/*
 * Paints a label in layers, background and border first, then picture, then caption, so that the
 * later ones lie on top. The free drawing functions take the look as an argument and keep nothing
 * between calls; a caption layout is reused only when the caller hands over a cache.
 * CControlStatic wraps them in a window that owns its look, adds a play button for some media
 * types and repaints through OnPaint. Clicks on that play button or on a CControlButton leave as
 * messages to the parent window.
 */
#include "authoring/screens/controls/ControlStatic.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/testrun/browser/PlayMedia.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi {

namespace {

// The lowest byte is red, so 0x0000FF gives pure red and 0xFF0000 pure blue.
wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Edges as one-pixel fills: lines would be smoothed across two pixels.
void DrawEdges(wxDC& dc, const wxSize& size, const wxColour& topLeft, const wxColour& bottomRight) {
  // Without a pen the rectangles cover exactly the given pixels. The bottom and right edges come
  // second, so they own the top right and bottom left corner pixels.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(topLeft));
  dc.DrawRectangle(0, 0, size.x, 1);
  dc.DrawRectangle(0, 0, 1, size.y);
  dc.SetBrush(wxBrush(bottomRight));
  dc.DrawRectangle(0, size.y - 1, size.x, 1);
  dc.DrawRectangle(size.x - 1, 0, 1, size.y);
}

}  // namespace

// Transparency only skips the fill: a transparent element still gets its border.
void DrawElementBackground(wxDC& dc, const wxSize& size, const SElementLook& look) {
  if (!look.m_transparent) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(FromRgb(look.m_backColour)));
    dc.DrawRectangle(0, 0, size.x, size.y);
  }
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  switch (BorderForStyle(look.m_borderStyle)) {
    case BorderKind::kFlat:
      DrawEdges(dc, size, *wxBLACK, *wxBLACK);
      break;
    case BorderKind::kSunken:
      DrawEdges(dc, size, shadow, highlight);
      break;
    case BorderKind::kRaised:
      DrawEdges(dc, size, highlight, shadow);
      break;
    case BorderKind::kNone:
      break;
  }
}

void DrawElementImage(wxDC& dc, const SElementLook& look, const wxRect& box) {
  if (!look.m_picture.IsOk()) return;
  // The right and bottom are computed as exclusive edges, because wxRect::GetRight() is inclusive:
  // a box at 0 with width 100 gives 100 here, where GetRight() would give 99.
  const CRectPixels pixels{box.GetLeft(), box.GetTop(), box.GetLeft() + box.width, box.GetTop() + box.height};
  const SImagePlace place = PlanElementImage(look.m_picture.GetWidth(), look.m_picture.GetHeight(), pixels,
                                             look.m_stretch, look.m_keepProportions, look.m_imageAlignment);
  if (place.m_natural) {
    dc.DrawBitmap(look.m_picture, place.m_x, place.m_y, true);
    return;
  }
  // wxImage::Scale needs a positive width and height, so a picture planned down to nothing is not
  // drawn.
  if (place.m_width <= 0 || place.m_height <= 0) return;
  const wxImage scaled = look.m_picture.ConvertToImage().Scale(place.m_width, place.m_height, wxIMAGE_QUALITY_HIGH);
  dc.DrawBitmap(wxBitmap(scaled), place.m_x, place.m_y, true);
}

void DrawCaptionText(wxDC& dc, const std::string& text, const CPolice& font, std::uint32_t colour,
                     const CRectPixels& rect, int format, SCaptionCache* cache) {
  if (!cache) {
    CHTMLDrawer::DrawHTMLText(dc, text, font, colour, rect, format);
    return;
  }
  // Any difference in the inputs forces a new layout, and m_laidOut keeps a fresh cache from
  // passing as a hit. The whole rectangle is compared, so a box that merely moved is laid out
  // again too.
  if (!cache->m_laidOut || cache->m_text != text || !(cache->m_font == font) || cache->m_colour != colour ||
      cache->m_format != format || !(cache->m_rect == rect)) {
    cache->m_layout = CHTMLDrawer::Layout(platform::ui::CWxTextMeasurer(dc), text, font, colour, rect, format);
    cache->m_text = text;
    cache->m_font = font;
    cache->m_colour = colour;
    cache->m_format = format;
    cache->m_rect = rect;
    cache->m_laidOut = true;
  }
  CHTMLDrawer::DrawLayout(dc, cache->m_layout, rect);
}

void DrawElementCaption(wxDC& dc, const SElementLook& look, const wxSize& size, int left, const std::string& text,
                        bool hasPlayButton, SCaptionCache* cache) {
  if (text.empty()) return;
  const int ink = CHTMLDrawer::InkAbove(platform::ui::CWxTextMeasurer(dc), look.m_font);
  DrawCaptionText(dc, text, look.m_font, look.m_textColour, CaptionRect(left, size.x, size.y, hasPlayButton, ink),
                  look.m_textFormat, cache);
}

void DrawLabel(wxDC& dc, const wxSize& size, const SElementLook& look, bool hasPlayButton, SCaptionCache* cache) {
  DrawElementBackground(dc, size, look);
  DrawElementImage(dc, look, wxRect(size));
  DrawElementCaption(dc, look, size, 10, look.m_caption, hasPlayButton, cache);
}

CControlStatic::CControlStatic(wxWindow* parent, int elementIndex, const wxRect& rect, SElementLook look)
    : wxControl(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE),
      m_elementIndex(elementIndex),
      m_look(std::move(look)) {
  // wxAutoBufferedPaintDC in OnPaint requires this background style; it also stops the system from
  // erasing the window before the paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CControlStatic::OnPaint, this);
  if (MediaGetsPlayButton(m_look.m_mediaType)) {
    const CRectPixels r = PlayButtonRect(rect.width, rect.height);
    // The button is a child window, so wxWidgets destroys it with this control and the raw pointer
    // needs no delete.
    auto* button = new testrun::CPlayButton(this, 900, wxPoint(r.left, r.top));
    button->m_onClick = [this] { platform::ui::SendMessage(GetParent(), kMsgPlay, m_elementIndex, 0); };
    m_playButton = button;
  }
}

// The global qualification is needed because this member hides the free function of the same name.
// No cache is passed, so each paint lays the caption out afresh.
void CControlStatic::DrawLabel(wxDC& dc, const wxSize& size) const {
  ::duvodi::DrawLabel(dc, size, m_look, m_playButton != nullptr);
}

void CControlStatic::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DrawLabel(dc, GetClientSize());
  if (m_playButton) m_playButton->Refresh(false);
}

// The window id is derived from the element: index 5 gives id 1005.
CControlButton::CControlButton(wxWindow* parent, int elementIndex, const wxRect& rect, const std::string& caption)
    : wxButton(parent, 1000 + elementIndex, wxString::FromUTF8(caption), rect.GetPosition(), rect.GetSize()) {
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The button passes itself as the last argument and 0 before it, unlike the play message,
    // which carries the element index.
    platform::ui::SendMessage(GetParent(), kMsgClicked, 0, platform::ui::ToLParam(this));
  });
}

void CControlStatic::SetCaption(const std::string& caption) {
  m_look.m_caption = caption;
  Refresh();
}

}  // namespace duvodi
