/*
 * Redirects drawing to a memory bitmap and copies it to the target in the destructor, so the
 * target has to outlive this object.
 */
#include "authoring/screens/widgets/StaticDC.h"

#include <wx/dcprint.h>
#include <wx/dcps.h>

namespace duvodi {

bool CStaticDC::IsPrinting(const wxDC& dc) {
  return dynamic_cast<const wxPrinterDC*>(&dc) != nullptr || dynamic_cast<const wxPostScriptDC*>(&dc) != nullptr;
}

CStaticDC::CStaticDC(wxDC& target, const wxRect& rect) : m_target(target), m_rect(rect) {
  if (IsPrinting(target)) return;
  if (m_rect.IsEmpty()) {
    wxCoord x = 0, y = 0, w = 0, h = 0;
    target.GetClippingBox(&x, &y, &w, &h);
    m_rect = wxRect(x, y, w, h);
    if (m_rect.IsEmpty()) m_rect = wxRect(wxPoint(0, 0), target.GetSize());
  }
  if (m_rect.IsEmpty()) return;
  // The bitmap starts without the target's pixels, so the user has to paint the whole rectangle.
  m_bitmap.Create(m_rect.width, m_rect.height, target);
  m_memory.SelectObject(m_bitmap);
  // Drawing uses the target's coordinates.
  m_memory.SetDeviceOrigin(-m_rect.x, -m_rect.y);
  m_buffered = true;
}

CStaticDC::~CStaticDC() {
  if (!m_buffered) return;
  // With the origin back at zero, source (0, 0) is the bitmap's first pixel.
  m_memory.SetDeviceOrigin(0, 0);
  m_target.Blit(m_rect.x, m_rect.y, m_rect.width, m_rect.height, &m_memory, 0, 0);
  // m_bitmap is destroyed before m_memory, so it has to be deselected first.
  m_memory.SelectObject(wxNullBitmap);
}

}  // namespace duvodi
