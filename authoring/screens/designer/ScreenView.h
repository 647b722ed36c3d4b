// CScreenView: the designer's editor of one screen. It paints the screen as
// the respondent sees it (background, grid, then each element in tab order)
// with one tracker per element, and edits the elements with the mouse:
// click, Ctrl+click and rubber band select; dragging the selection (snapped
// to the grid when asked) moves it, a handle of a lone selected element
// resizes it. Each finished drag is one undo step on the application's list.
#pragma once

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <functional>
#include <memory>
#include <vector>

#include "nuvcmn/RectDouble.h"

class CEcran;
class CElement;

namespace duvodi {

class CScreenDoc;
class CControlResponse;

// The grid of the options (Settings), read at every drag and paint.
struct SDesignerGrid {
  int m_width = 5, m_height = 5;
  bool m_snap = true, m_show = false;
};

class CScreenView : public wxScrolledCanvas {
 public:
  using GridSource = std::function<SDesignerGrid()>;
  using PictureSource = std::function<wxBitmap(int resource)>;
  CScreenView(wxWindow* parent, CScreenDoc& document, GridSource grid, PictureSource picture = {});
  ~CScreenView() override;

  CEcran* GetScreen() const;
  // The trackers again from the elements; the selection is emptied.
  void RebuildView();
  // The selection in order; entry 0 is the dominant element.
  const std::vector<int>& GetSelection() const { return m_selection; }
  void SetSelection(std::vector<int> selection);
  // The tracker's rectangle in screen pixels (not scrolled).
  CRectPixels GetTrackerRect(int index) const {
    return m_rects.at(static_cast<std::size_t>(index));
  }
  bool IsTrackerVisible(int index) const { return m_visible.at(static_cast<std::size_t>(index)); }
  int GetTrackerCount() const { return static_cast<int>(m_rects.size()); }
  // The element under a client point (trackers of deleted elements are never hit), or -1.
  int HitTestElement(const wxPoint& client) const;
  // The whole picture of the screen at its scroll position.
  void DrawScreen(wxDC& dc, const wxSize& area);

 private:
  void OnPaint(wxPaintEvent&);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent&);
  void OnKeyDown(wxKeyEvent& event);
  void BeginDrag(int handle, const wxPoint& logical);
  void EndDrag(bool cancelled);
  void UpdateVirtualSize();
  void DrawElement(wxDC& dc, int index, const CElement& element, const CRectPixels& at);
  void DrawTrackerFrame(wxDC& dc, int index, const CRectPixels& at);
  wxPoint Logical(const wxPoint& client) const;
  CControlResponse* ResponsePainter(int index, const CElement& element);

  CScreenDoc& m_document;
  GridSource m_grid;
  PictureSource m_picture;
  std::vector<CRectPixels> m_rects;  // per element, screen pixels
  std::vector<bool> m_visible;       // false: deleted or of no known kind
  std::vector<int> m_selection;
  // Hidden response controls that draw the responses' trackers, made on demand.
  std::vector<CControlResponse*> m_responses;

  enum class Drag { None, Elements, RubberBand } m_drag = Drag::None;
  int m_handle = -1;
  wxPoint m_dragStart;
  std::vector<CRectPixels> m_startRects;  // the selection's, in selection order
  CRectPixels m_band;
};

}  // namespace duvodi
