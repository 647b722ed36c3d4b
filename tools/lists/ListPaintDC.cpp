/*
 * Carries out a list's painting calls on a wxDC that it borrows: backgrounds, selected rows, text,
 * images and the focus frame. The constructor puts the window's font on the DC and the destructor
 * takes font, brush and pen off again, so the object has to go before the DC does. Erase fills
 * through Fill and then lays the optional picture on top. DrawImage asks ImageSize whether there
 * is an image and only then has ImageBitmap fetch or draw it. Pen, brush and text colours stay on
 * the DC between calls, so the methods here that draw shapes select their own pen and brush first.
 */
#include "tools/lists/ListPaintDC.h"

#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace nuvratools {

namespace {

wxColour ToWx(SListColour c) { return wxColour(c.red, c.green, c.blue); }
SListColour FromWx(const wxColour& c) { return {c.Red(), c.Green(), c.Blue()}; }
wxRect ToWx(const SListRect& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

// The DC, the window and both image lists are borrowed, not owned, and have to outlive this
// object. Either list may be null; the image methods test for that.
CListPaintDC::CListPaintDC(wxDC& dc, wxWindow& window, const wxColour& background,
                           wxImageList* small, wxImageList* state, bool checkBoxes)
    : m_dc(dc),
      m_window(window),
      m_background(background),
      m_small(small),
      m_state(state),
      m_checkBoxes(checkBoxes),
      m_font(window.GetFont()) {
  m_dc.SetFont(m_font);
  // Text is drawn over rows already painted, so it must not bring a box of its own background with
  // it.
  m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

CListPaintDC::~CListPaintDC() {
  // Selecting the null objects makes the DC let go of the font, brush and pen chosen here.
  m_dc.SetFont(wxNullFont);
  m_dc.SetBrush(wxNullBrush);
  m_dc.SetPen(wxNullPen);
}

SListColour CListPaintDC::System(EListColour colour) const {
  switch (colour) {
    case EListColour::kWindow:
      // The list's own background answers for the window colour, so cells painted with it match
      // what Erase leaves behind.
      return FromWx(m_background);
    case EListColour::kWindowText:
      return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    case EListColour::kHighlight:
      return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    case EListColour::kHighlightText:
      return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    case EListColour::kButtonFace:
      return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    case EListColour::kHot:
      return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
  }
  return {};
}

void CListPaintDC::Erase(const SListRect& rect) {
  if (rect.Empty()) return;
  Fill(rect, FromWx(m_background));
  if (m_image && m_image->IsOk()) {
    // The picture keeps its fixed origin whatever part is erased, and the clip cuts out the piece
    // inside the rectangle. Neighbouring pieces erased at different times therefore join without a
    // seam.
    wxDCClipper clip(m_dc, ToWx(rect));
    m_dc.DrawBitmap(*m_image, m_imageOrigin.x, m_imageOrigin.y, true);
  }
}

void CListPaintDC::Fill(const SListRect& rect, SListColour colour) {
  if (rect.Empty()) return;
  // Without the transparent pen the rectangle would get an outline in whatever pen was used last.
  m_dc.SetPen(*wxTRANSPARENT_PEN);
  m_dc.SetBrush(wxBrush(ToWx(colour)));
  m_dc.DrawRectangle(ToWx(rect));
}

// The GTK theme's selected row stands in for the list-view theme's parts.
void CListPaintDC::DrawThemedItem(const SListRect& rect, int themeState) {
  int flags = 0;
  switch (themeState) {
    case kThemeHotSelected:
      flags = wxCONTROL_SELECTED | wxCONTROL_FOCUSED | wxCONTROL_CURRENT;
      break;
    case kThemeSelected:
      flags = wxCONTROL_SELECTED | wxCONTROL_FOCUSED;
      break;
    case kThemeHot:
      flags = wxCONTROL_CURRENT;
      break;
    default:
      // Other states count as selected but without focus, which themes usually draw paler.
      flags = wxCONTROL_SELECTED;
      break;
  }
  wxRendererNative::Get().DrawItemSelectionRect(&m_window, m_dc, ToWx(rect), flags);
}

void CListPaintDC::SetUnderline(bool on) {
  // m_underline mirrors the font now on the DC, so repeated calls for the cells of a row cost
  // nothing. It starts false, matching the plain font set by the constructor.
  if (on == m_underline) return;
  m_underline = on;
  m_dc.SetFont(on ? m_font.Underlined() : m_font);
}

void CListPaintDC::SetTextColours(SListColour text, SListColour background) {
  m_dc.SetTextForeground(ToWx(text));
  m_dc.SetTextBackground(ToWx(background));
}

void CListPaintDC::DrawText(const std::string& text, const SListRect& rect, int format) {
  wxString line = wxString::FromUTF8(text.data(), text.size());
  // A cell is one line high, so line breaks become blanks; a "\r\n" pair gives two.
  line.Replace("\r", " ");
  line.Replace("\n", " ");
  // Ellipsize measures with the font now on the DC, so SetUnderline has to come before this call.
  line = wxControl::Ellipsize(line, m_dc, wxELLIPSIZE_END, rect.Width(), wxELLIPSIZE_FLAGS_NONE);
  wxDCClipper clip(m_dc, ToWx(rect));
  const wxSize extent = m_dc.GetTextExtent(line);
  int x = rect.left;
  // Anything but right or centre stays at the left edge. In a cell from 10 to 110, a text 40 wide
  // starts at 70 when right-aligned and at 40 when centred.
  if ((format & kFormatAlignMask) == kFormatRight) x = rect.right - extent.x;
  if ((format & kFormatAlignMask) == kFormatCenter) x = rect.left + (rect.Width() - extent.x) / 2;
  m_dc.DrawText(line, x, rect.top + (rect.Height() - extent.y) / 2);
}

bool CListPaintDC::ImageSize(EImageList list, int index, int& width, int& height) const {
  if (index < 0) return false;
  wxImageList* images = list == EImageList::kSmall ? m_small : m_state;
  if (images) {
    // A list that is present decides alone: an index past its end has no image, even where the
    // theme's check boxes could have supplied one.
    if (index >= images->GetImageCount()) return false;
    return images->GetSize(index, width, height);
  }
  if (list == EImageList::kState && m_checkBoxes && index < 2) {
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(&m_window);
    width = box.x;
    height = box.y;
    return true;
  }
  return false;
}

// Call this only after ImageSize has accepted the same list and index. Without an image list it
// draws a check box for whatever it is asked, even for a small icon.
wxBitmap CListPaintDC::ImageBitmap(EImageList list, int index) const {
  wxImageList* images = list == EImageList::kSmall ? m_small : m_state;
  if (images) return images->GetBitmap(index);
  // A theme's check box, on the list's background.
  const wxSize box = wxRendererNative::Get().GetCheckBoxSize(&m_window);
  wxBitmap bitmap(box.x, box.y, 24);
  wxMemoryDC memory(bitmap);
  memory.SetBackground(wxBrush(m_background));
  memory.Clear();
  wxRendererNative::Get().DrawCheckBox(&m_window, memory, wxRect(box),
                                       index == 1 ? int(wxCONTROL_CHECKED) : 0);
  // The bitmap must leave the memory DC before the caller draws it or converts it.
  memory.SelectObject(wxNullBitmap);
  return bitmap;
}

wxBitmap CListPaintDC::Blend25(const wxBitmap& bitmap, const wxColour& colour) {
  wxImage image = bitmap.ConvertToImage();
  const int n = image.GetWidth() * image.GetHeight();
  unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  const bool masked = image.HasMask();
  const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
  const int add[3] = {colour.Red(), colour.Green(), colour.Blue()};
  for (int i = 0; i < n; ++i) {
    unsigned char* p = rgb + 3 * i;
    if (alpha && alpha[i] == 0) continue;
    // Pixels in the mask colour stay untouched; once blended they would no longer match the mask
    // and would show up as a solid patch.
    if (masked && p[0] == mr && p[1] == mg && p[2] == mb) continue;
    // The 2 rounds to nearest before dividing. A channel of 0 under 255 gives 257 / 4 = 64, and
    // 255 under 255 gives 1022 / 4 = 255, so the result always fits a byte.
    for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((3 * p[k] + add[k] + 2) / 4);
  }
  return wxBitmap(image);
}

void CListPaintDC::DrawImage(EImageList list, int index, int overlay, int x, int y,
                             const SListRect& clip, bool blend) {
  (void)overlay;  // image lists here carry no overlay images
  int width = 0, height = 0;
  // The size itself is not used; the call is here to reject an index that has no image.
  if (clip.Empty() || !ImageSize(list, index, width, height)) return;
  wxBitmap bitmap = ImageBitmap(list, index);
  if (!bitmap.IsOk()) return;
  if (blend) bitmap = Blend25(bitmap, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  wxDCClipper clipper(m_dc, ToWx(clip));
  m_dc.DrawBitmap(bitmap, x, y, true);
}

void CListPaintDC::DrawFocusRect(const SListRect& rect) {
  if (rect.Empty()) return;
  // A dotted frame in the text colour (the theme's focus ring draws nothing
  // on a memory bitmap).
  m_dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT), 1, wxPENSTYLE_DOT));
  // A transparent brush keeps the row's content inside the frame.
  m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
  m_dc.DrawRectangle(ToWx(rect));
}

}  // namespace nuvratools
