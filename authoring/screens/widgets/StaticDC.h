// CStaticDC: drawing buffered in an off-screen bitmap and copied to the
// target when the object goes away; a printing context is drawn directly.
#pragma once

#include <wx/dcmemory.h>
#include <wx/bitmap.h>

namespace duvodi {

class CStaticDC {
 public:
  // An empty rectangle covers the target's clipping box.
  CStaticDC(wxDC& target, const wxRect& rect = wxRect());
  ~CStaticDC();
  CStaticDC(const CStaticDC&) = delete;
  CStaticDC& operator=(const CStaticDC&) = delete;

  // Where to draw, in the target's coordinates.
  wxDC& GetDC() { return m_buffered ? static_cast<wxDC&>(m_memory) : m_target; }
  bool IsBuffered() const { return m_buffered; }
  const wxRect& GetRect() const { return m_rect; }

  static bool IsPrinting(const wxDC& dc);

 private:
  wxDC& m_target;
  wxMemoryDC m_memory;
  wxBitmap m_bitmap;
  wxRect m_rect;
  bool m_buffered = false;
};

}  // namespace duvodi
