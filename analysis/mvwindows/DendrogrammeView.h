// CDendogrammeView: the window of a dendrogram, drawn in reduced or detailed
// mode (commands 32853 and 32854): links in dark blue, class nodes in red,
// and in detailed mode each node's box with its group, count and height.
#pragma once

#include <wx/scrolwin.h>

#include "analysis/mvresults/Dendrogramme.h"

namespace zizuzoz {

class CDendogrammeView : public wxScrolledWindow {
 public:
  enum : unsigned { kReduced = 32853, kDetailed = 32854 };
  enum : int { kDendrogramMenu = 209 };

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

 private:
  void DrawNode(wxDC& dc, const CClassificationGroupe& node);
  void OnPaint(wxPaintEvent& event);

  CDendogramme& m_tree;
  bool m_detailed = false;
  int m_leafStep = 10, m_levelStep = 20, m_margin = 8;
};

}  // namespace zizuzoz
