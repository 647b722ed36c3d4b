/*
 * Draws the small result tree pictures in memory and packs them into an image list whose indexes
 * equal the EResultKind values. White serves as both background and mask colour, so whatever stays
 * white lets the tree show through.
 */
#include "analysis/mvwindows/ResultImages.h"

#include <wx/dcmemory.h>
#include <wx/treectrl.h>

namespace zizuzoz {

namespace {

wxBitmap DrawResultImage(int kind) {
  wxBitmap bitmap(16, 16, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const wxPen ink(wxColour(0, 0, 127));
  dc.SetPen(ink);
  switch (kind) {
    case kResultChapter:  // a closed book
      dc.SetBrush(wxBrush(wxColour(255, 220, 120)));
      dc.DrawRectangle(3, 2, 10, 12);
      // DrawLine leaves out its end point: y 2 to 14 paints rows 2 to 13, exactly the rectangle's
      // height.
      dc.DrawLine(5, 2, 5, 14);
      break;
    case kResultTable:  // a grid with a shaded heading
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawRectangle(1, 2, 14, 12);
      dc.SetBrush(wxBrush(wxColour(180, 200, 240)));
      dc.DrawRectangle(1, 2, 14, 4);
      for (int x : {5, 10}) dc.DrawLine(x, 2, x, 14);
      dc.DrawLine(1, 9, 15, 9);
      break;
    case kResultChart:  // three bars
      dc.SetBrush(wxBrush(wxColour(200, 0, 0)));
      // Each bar's top and height add up to 14, so all stand on the base line drawn at row 14.
      dc.DrawRectangle(2, 8, 3, 6);
      dc.DrawRectangle(7, 4, 3, 10);
      dc.DrawRectangle(12, 10, 3, 4);
      dc.DrawLine(1, 14, 15, 14);
      break;
    case kResultMap:  // two axes and points
      dc.DrawLine(8, 1, 8, 15);
      dc.DrawLine(1, 8, 15, 8);
      dc.SetPen(wxPen(wxColour(200, 0, 0)));
      dc.SetBrush(wxBrush(wxColour(200, 0, 0)));
      for (const wxPoint& p : {wxPoint(4, 4), wxPoint(12, 5), wxPoint(5, 12), wxPoint(11, 11)})
        dc.DrawRectangle(p.x - 1, p.y - 1, 3, 3);
      break;
    case kResultDendrogram:  // leaves on the left joined towards a root on the right
      for (int y : {2, 6, 10, 14}) dc.DrawLine(1, y, 5, y);
      // Each joint leaves from the middle of its pair: 4 lies between leaves 2 and 6, 12 between
      // 10 and 14, and the root at 8 between those.
      dc.DrawLine(5, 2, 5, 7);
      dc.DrawLine(5, 10, 5, 15);
      dc.DrawLine(5, 4, 10, 4);
      dc.DrawLine(5, 12, 10, 12);
      dc.DrawLine(10, 4, 10, 13);
      dc.DrawLine(10, 8, 15, 8);
      break;
    // An unknown kind stays all white, hence fully transparent, but still takes its place in the
    // list.
    default: break;
  }
  // The bitmap must leave the DC before it is used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

std::unique_ptr<wxImageList> MakeResultImages(int count) {
  auto list = std::make_unique<wxImageList>(16, 16, true, count);
  // White is transparent.
  for (int kind = 0; kind < count; ++kind) list->Add(DrawResultImage(kind), *wxWHITE);
  return list;
}

// AssignImageList makes the tree delete the list, so the unique_ptr has to release it;
// SetImageList would leave it without an owner.
void SetResultImages(wxTreeCtrl& tree, int count) { tree.AssignImageList(MakeResultImages(count).release()); }

}  // namespace zizuzoz
