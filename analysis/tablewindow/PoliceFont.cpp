// CPoliceAna::CreateFont lives with the drawing code: the value class stays
// free of the toolkit.
#include <wx/dc.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>

#include "analysis/tables/Presentations.h"

namespace zizuzoz {

// The height comes from the resolution of the device passed in, so a sample on screen and one on
// paper each get their own pixel size. A null device asks for the height at resolution 0.
std::unique_ptr<wxFont> CPoliceAna::CreateFont(const wxDC* dc) const {
  const int height = GetFontHeight(dc ? dc->GetPPI().y : 0);
  wxFontInfo info(wxSize(0, -height));
  info.FaceName(wxString::FromUTF8(m_face)).Bold(m_bold != 0).Italic(m_italic != 0).Underlined(m_underline != 0);
  return std::make_unique<wxFont>(info);
}

// Pen, brush, font and text colour are saved and put back, because the caller goes on drawing with
// the same device context. An unshaded sample is filled with whatever brush the caller has set.
void CPoliceAna::DrawSample(wxDC& dc, const wxRect& rect) const {
  const wxPen pen = dc.GetPen();
  const wxBrush brush = dc.GetBrush();
  dc.SetPen(*wxTRANSPARENT_PEN);
  if (m_shaded) dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
  dc.DrawRectangle(rect);
  dc.SetPen(pen);
  dc.SetBrush(brush);
  const wxFont previous = dc.GetFont();
  const wxColour colour = dc.GetTextForeground();
  std::unique_ptr<wxFont> font = CreateFont(&dc);
  if (font) dc.SetFont(*font);
  // The colour is packed with red in the low byte, so 0x0000FF gives red 255, green 0, blue 0.
  dc.SetTextForeground(wxColour(m_colour & 0xFF, (m_colour >> 8) & 0xFF, (m_colour >> 16) & 0xFF));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const wxString text = "aAbBcCdD 0123456789";
  const wxSize extent = dc.GetTextExtent(text);
  dc.DrawText(text, rect.x + 5, rect.y + (rect.height - extent.y) / 2);
  dc.SetFont(previous);
  dc.SetTextForeground(colour);
}

}  // namespace zizuzoz
