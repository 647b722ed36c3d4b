// CDendogrammeView: the window of a dendrogram, drawn in reduced or detailed
// mode (commands 32853 and 32854): links in dark blue, class nodes in red,
// and in detailed mode each node's box with its group, count and height.
#pragma once

#include <wx/print.h>
#include <wx/scrolwin.h>

#include <memory>
#include <vector>

#include "analysis/mvresults/Dendrogramme.h"

namespace zizuzoz {

class CDendogrammeView;

// The printed dendrogram: one page, the whole drawing of the window's mode
// scaled to fit inside a margin of 50 device pixels.
class CDendogrammePrintout : public wxPrintout {
 public:
  explicit CDendogrammePrintout(CDendogrammeView& view);
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override;
  bool HasPage(int page) override { return page == 1; }
  bool OnPrintPage(int page) override;

 private:
  CDendogrammeView& m_view;
};

class CDendogrammeView : public wxScrolledWindow {
 public:
  enum : unsigned { kReduced = 32853, kDetailed = 32854, kPrint = 57607, kPrintPreview = 57609 };
  enum : int { kDendrogramMenu = 209 };
  // The band under the tree that holds the scale of aggregation levels.
  static constexpr int kScaleHeight = 36;

  CDendogrammeView(wxWindow* parent, CDendogramme& tree);

  void SetDetailed(bool detailed);
  bool IsDetailed() const { return m_detailed; }
  int LeafStep() const { return m_leafStep; }
  int LevelStep() const { return m_levelStep; }
  int Margin() const { return m_margin; }
  // The scrolled size, each side at most 32767.
  wxSize ScrollSize() const;
  wxPoint NodePoint(const CClassificationGroupe& node) const;
  void Draw(wxDC& dc);
  // The scale's labels drawn under the tree, left to right, in the drawing's
  // font on `dc`: those that would run into a neighbour are left out, the
  // first and the last column's always kept.
  struct SScaleLabel {
    wxString text;
    int left = 0, right = 0;
  };
  std::vector<SScaleLabel> ScaleLabels(wxDC& dc);
  CDendogramme& Tree() { return m_tree; }
  std::unique_ptr<CDendogrammePrintout> MakePrintout() { return std::make_unique<CDendogrammePrintout>(*this); }
  bool Print();
  // The print preview with tool bar 178; null when it failed.
  wxFrame* PrintPreview();

 private:
  void DrawNode(wxDC& dc, const CClassificationGroupe& node);
  void DrawScale(wxDC& dc);
  static void SetFont(wxDC& dc);
  static wxString LevelText(double height);
  void OnPaint(wxPaintEvent& event);

  CDendogramme& m_tree;
  bool m_detailed = false;
  int m_leafStep = 10, m_levelStep = 20, m_margin = 8;
};

}  // namespace zizuzoz
