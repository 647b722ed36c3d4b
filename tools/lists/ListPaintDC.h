// CListPaintDC: owner drawing of the lists on a wxDC. System colours come
// from the desktop, images from the list's image lists; a list with check
// boxes and no state images of its own gets the theme's check boxes as its
// state images (unticked, ticked). Selected images are blended by hand: a
// quarter of the selection colour over each pixel.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/font.h>

#include "tools/lists/ListPaint.h"

class wxImageList;
class wxWindow;

namespace nuvratools {

class CListPaintDC : public CListPainter {
 public:
  CListPaintDC(wxDC& dc, wxWindow& window, const wxColour& background, wxImageList* small,
               wxImageList* state, bool checkBoxes);
  ~CListPaintDC() override;

  SListColour System(EListColour colour) const override;
  void Erase(const SListRect& rect) override;
  void Fill(const SListRect& rect, SListColour colour) override;
  void DrawThemedItem(const SListRect& rect, int themeState) override;
  void SetUnderline(bool on) override;
  void SetTextColours(SListColour text, SListColour background) override;
  void DrawText(const std::string& text, const SListRect& rect, int format) override;
  bool ImageSize(EImageList list, int index, int& width, int& height) const override;
  void DrawImage(EImageList list, int index, int overlay, int x, int y, const SListRect& clip,
                 bool blend) override;
  void DrawFocusRect(const SListRect& rect) override;

  // Erasing shows this picture, its top-left corner at `origin`, over the
  // background colour.
  void SetBackgroundImage(const wxBitmap* image, wxPoint origin = wxPoint(0, 0)) {
    m_image = image;
    m_imageOrigin = origin;
  }

  // A quarter of `colour` over every pixel that is not transparent.
  static wxBitmap Blend25(const wxBitmap& bitmap, const wxColour& colour);

 private:
  wxBitmap ImageBitmap(EImageList list, int index) const;

  wxDC& m_dc;
  wxWindow& m_window;
  wxColour m_background;
  wxImageList* m_small;
  wxImageList* m_state;
  bool m_checkBoxes;
  wxFont m_font;
  bool m_underline = false;
  const wxBitmap* m_image = nullptr;
  wxPoint m_imageOrigin;
};

}  // namespace nuvratools
