// CMappingView: the window of a factorial map: the plane with its frame,
// axes, graduations and points, zoom, brushing and sizing of either set
// (dialogs 239 and 240 through the application), the hover bubble over line
// points (timers 101 and 100), printing and the Word export (a PNG picture).
// CPresentationMappingLigne::DrawPoint is defined here too.
#pragma once

#include <wx/popupwin.h>
#include <wx/print.h>
#include <wx/scrolwin.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/mvresults/MapGeometry.h"
#include "analysis/mvwindows/ViewServices.h"

class wxDC;

namespace platform::ui {
class CWindowTimers;
}

namespace zizuzoz {

// Dialogs 239 (brushing, `colouring`) and 240 (sizing, `sizing`) get this record.
struct SMapSettingRequest {
  CMappingColouring* colouring = nullptr;
  CMappingSizing* sizing = nullptr;
  bool questionOffered = false, qualityOffered = false, contributionsOffered = false;
  int axisCount = 0;
};

class CMappingBubble : public wxPopupWindow {
 public:
  explicit CMappingBubble(wxWindow* owner);
  ~CMappingBubble() override;
  void ShowAt(const wxPoint& screen, const std::string& text, int width = 100);
  void HideBubble();
  const std::string& Text() const { return m_text; }
  platform::ui::CWindowTimers& Timers() { return *m_timers; }

 private:
  void OnPaint(wxPaintEvent& event);
  wxRect TextRect(wxDC& dc, int width) const;
  std::string m_text;
  int m_width = 100;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
};

class CMappingView;

// The printed map: one page, the plane laid out for the page's shape; the
// window's own plot area and zoom stay as they are.
class CMappingPrintout : public wxPrintout {
 public:
  explicit CMappingPrintout(CMappingView& view);
  void OnBeginPrinting() override;
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override;
  bool HasPage(int page) override { return page == 1; }
  bool OnPrintPage(int page) override;
  const CMapGeometry& Geometry() const { return m_geometry; }

 private:
  void PageSize(int& w, int& h);
  CMappingView& m_view;
  CMapGeometry m_geometry;
};

class CMappingView : public wxScrolledWindow {
 public:
  enum : unsigned { kZoom100 = 32830, kZoom200 = 32831, kZoom400 = 32832, kZoom50 = 32828, kZoom75 = 32829,
                    kPresentation = 32788, kBrushLines = 32870, kBrushColumns = 32871, kSizeColumns = 32873,
                    kSizeLines = 32872, kWordExport = 32800, kPopupWordExport = 32834, kSendToPortfolio = 32835,
                    kPrint = 57607, kPrintPreview = 57609 };
  enum : unsigned { kHoverTimer = 101, kBubbleTimer = 100 };
  enum : int { kBrushingDialog = 239, kSizingDialog = 240, kPresentationDialog = 234, kMapMenu = 208 };

  CMappingView(wxWindow* parent, CMapping& map, SViewServices services);
  ~CMappingView() override;

  CMapping& Map() { return m_map; }
  const CMapGeometry& Geometry() const { return m_geometry; }
  const std::vector<std::uint32_t>& Colours(int set) const { return m_colours[set == 1 ? 1 : 0]; }
  const std::vector<std::int32_t>& Sizes(int set) const { return m_sizes[set == 1 ? 1 : 0]; }
  CMappingBubble& Bubble() { return *m_bubble; }
  platform::ui::CWindowTimers& Timers() { return *m_timers; }

  void SetZoom(int zoom);
  void Brush(int set);
  void Size(int set);
  void EditPresentation();
  // The whole drawing: frame, line points, column points.
  void Draw(wxDC& dc) { Draw(dc, m_geometry); }
  void Draw(wxDC& dc, const CMapGeometry& geometry);
  std::unique_ptr<CMappingPrintout> MakePrintout() { return std::make_unique<CMappingPrintout>(*this); }
  // The print command (57607): the print dialog, then the page.
  bool Print();
  // The print preview (57609) with tool bar 178; null when it failed.
  wxFrame* PrintPreview();
  // The map as a PNG picture of the current plane.
  std::string RenderPng();
  bool ExportWord();

 private:
  void BindCommands();
  void OnPaint(wxPaintEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnTimer(unsigned id);
  void DrawFrame(wxDC& dc, const CMapGeometry& geometry);
  void DrawPoints(wxDC& dc, const CMapGeometry& geometry);

  CMapping& m_map;
  SViewServices m_services;
  CMapGeometry m_geometry;
  std::vector<std::uint32_t> m_colours[2];
  std::vector<std::int32_t> m_sizes[2];
  wxPoint m_lastMouse;
  CMappingBubble* m_bubble = nullptr;  // the toolkit's
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
};

}  // namespace zizuzoz
