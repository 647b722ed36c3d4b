/*
 * Paints small icons in code and appends them to image lists supplied by the caller. Each picture
 * goes through Draw, which runs a paint callback on a white bitmap and masks the white out. Icons
 * are found by position, so the order of the Add calls fixes their indices.
 */
#include "campaign/shell/StatusImages.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>

#include <functional>

namespace tide {

namespace {

// A 16 x 16 picture on white, white then made transparent.
wxBitmap Draw(const std::function<void(wxDC&)>& paint) {
  wxBitmap bitmap(16, 16, 24);
  {
    // The inner block destroys the DC, which releases the bitmap before it is converted below.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    paint(dc);
  }
  wxImage image = bitmap.ConvertToImage();
  // Only exact white is masked, so a near-white fill such as (240, 240, 255) stays opaque.
  image.SetMaskColour(255, 255, 255);
  return wxBitmap(image);
}

void Cross(wxDC& dc, const wxColour& colour) {
  dc.SetPen(wxPen(colour, 3));
  dc.DrawLine(3, 3, 13, 13);
  dc.DrawLine(13, 3, 3, 13);
}

void Dash(wxDC& dc, const wxColour& colour) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(3, 7, 10, 3);
}

}  // namespace

// Appends ten images: in an empty list the red cross gets index 0 and the red dash 9. An insertion
// in the middle would shift all later indices.
void AddStatusImages(wxImageList& images) {
  const wxColour red(220, 0, 0), green(15, 160, 50), grey(150, 150, 150), blue(30, 80, 220);
  images.Add(Draw([&](wxDC& dc) { Cross(dc, red); }));
  images.Add(Draw([&](wxDC& dc) {
    dc.SetPen(wxPen(green, 3));
    dc.DrawLine(2, 8, 6, 12);
    dc.DrawLine(6, 12, 14, 3);
  }));
  images.Add(Draw([&](wxDC& dc) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(green));
    dc.DrawRectangle(6, 2, 4, 12);
    dc.DrawRectangle(2, 6, 12, 4);
  }));
  images.Add(Draw([&](wxDC& dc) {
    dc.SetPen(wxPen(wxColour(120, 80, 40), 2));
    dc.SetBrush(wxBrush(wxColour(250, 210, 160)));
    dc.DrawRoundedRectangle(3, 6, 8, 8, 2);
    dc.SetPen(wxPen(blue, 2));
    dc.DrawLine(9, 9, 14, 2);
  }));
  images.Add(Draw([&](wxDC& dc) {
    dc.SetPen(wxPen(green, 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Arcs run counterclockwise from the first point to the second around (8, 8), so these two
    // halves close a circle of radius 5.
    dc.DrawArc(13, 8, 3, 8, 8, 8);
    dc.DrawArc(3, 8, 13, 8, 8, 8);
  }));
  images.Add(Draw([&](wxDC& dc) {
    dc.SetPen(wxPen(blue, 2));
    dc.DrawLine(2, 3, 8, 8);
    dc.DrawLine(2, 13, 8, 8);
    dc.DrawLine(8, 8, 14, 8);
  }));
  images.Add(Draw([&](wxDC& dc) { Dash(dc, blue); }));
  images.Add(Draw([&](wxDC& dc) { Cross(dc, grey); }));
  images.Add(Draw([&](wxDC& dc) { Dash(dc, grey); }));
  images.Add(Draw([&](wxDC& dc) { Dash(dc, red); }));
}

// Appends three images: a folder, a double wave and a lined page, at 0, 1 and 2 if the list was
// empty.
void AddTreeImages(wxImageList& images) {
  images.Add(Draw([](wxDC& dc) {
    dc.SetPen(wxPen(wxColour(90, 60, 20)));
    dc.SetBrush(wxBrush(wxColour(230, 180, 60)));
    dc.DrawRectangle(1, 4, 14, 10);
    dc.DrawRectangle(1, 2, 6, 3);
  }));
  images.Add(Draw([](wxDC& dc) {
    dc.SetPen(wxPen(wxColour(30, 80, 200), 2));
    // Each pass draws one zigzag; for y = 5 it runs through (1, 5), (5, 2), (10, 7) and (15, 3),
    // and the second lies 5 pixels lower.
    for (int y : {5, 10}) {
      dc.DrawLine(1, y, 5, y - 3);
      dc.DrawLine(5, y - 3, 10, y + 2);
      dc.DrawLine(10, y + 2, 15, y - 2);
    }
  }));
  images.Add(Draw([](wxDC& dc) {
    dc.SetPen(wxPen(wxColour(40, 40, 40)));
    dc.SetBrush(wxBrush(wxColour(240, 240, 255)));
    dc.DrawRectangle(3, 1, 10, 14);
    // Gives three text lines, at y = 4, 7 and 10, inside the page outline.
    for (int y = 4; y <= 11; y += 3) dc.DrawLine(5, y, 11, y);
  }));
}

}  // namespace tide
