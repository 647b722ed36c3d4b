/*
 * Draws a classification tree with its root on the right and its scale of levels underneath, on
 * the screen or on one printed page. SetDetailed chooses the steps between leaves and levels, and
 * every position, the scrolled size and the scale are derived from them. Draw is the common path
 * of painting and printing: it sets the font, walks the nodes from the root and adds the scale.
 * The view and the printout hold references, so the tree must outlive the view and the view its
 * printout.
 */
#include "analysis/mvwindows/DendrogrammeView.h"
#include "analysis/shell/PopupMenu.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/mvresults/MapGeometry.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvwindows/MvPrinting.h"
#include "analysis/tables/Presentations.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"

namespace zizuzoz {

namespace {

// "% explained"
constexpr unsigned kStrExplainedShare = 63311;

}  // namespace

// The page is drawn through the view, so it shows the mode, reduced or detailed, that the view has
// at that moment.
CDendogrammePrintout::CDendogrammePrintout(CDendogrammeView& view)
    : wxPrintout(wxString::FromUTF8(view.Tree().m_title)), m_view(view) {}

void CDendogrammePrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
  *minPage = *maxPage = *from = *to = 1;
}

bool CDendogrammePrintout::OnPrintPage(int page) {
  if (page != 1) return false;
  const wxSize size = m_view.ScrollSize();
  // The drawing and a margin of 50 on every side, fitted to the page.
  FitThisSizeToPage(wxSize(size.x + 100, size.y + 100));
  wxDC& dc = *GetDC();
  // Shifting the origin by -50 puts the drawing's (0, 0) at (50, 50). A drawing of 300 by 400 is
  // thus fitted as 400 by 500, with 50 left free on each side.
  dc.SetLogicalOrigin(-50, -50);
  m_view.Draw(dc);
  return true;
}

bool CDendogrammeView::Print() {
  CDendogrammePrintout printout(*this);
  return MvPrintJob()(this, printout);
}

wxFrame* CDendogrammeView::PrintPreview() {
  return OpenPrintPreview(
      this, [this] { return static_cast<wxPrintout*>(new CDendogrammePrintout(*this)); }, m_tree.m_title,
      [weak = wxWeakRef<CDendogrammeView>(this)] {
        if (weak) weak->Print();
      });
}

CDendogrammeView::CDendogrammeView(wxWindow* parent, CDendogramme& tree)
    : wxScrolledWindow(parent, wxID_ANY), m_tree(tree) {
  SetName("CDendogrammeView");
  // wxAutoBufferedPaintDC requires this style. The system then no longer erases the background, so
  // OnPaint clears it.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The steps and scroll range are set here, before the first paint.
  SetDetailed(false);
  Bind(wxEVT_PAINT, &CDendogrammeView::OnPaint, this);
  Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
    wxMenu menu;
    if (platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), kDendrogramMenu))
      RunPopupMenu(*this, menu, e.GetPosition());
  });
  platform::ui::BindCommand(*this, kReduced, [this] { SetDetailed(false); });
  platform::ui::BindCommand(*this, kDetailed, [this] { SetDetailed(true); });
  platform::ui::BindUpdate(*this, kReduced, [this](platform::ui::CCmdUI& ui) { ui.SetRadio(!m_detailed); });
  platform::ui::BindUpdate(*this, kDetailed, [this](platform::ui::CCmdUI& ui) { ui.SetRadio(m_detailed); });
  platform::ui::BindCommand(*this, kPrint, [this] { Print(); });
  platform::ui::BindCommand(*this, kPrintPreview, [this] { PrintPreview(); });
  for (unsigned id : {kPrint, kPrintPreview})
    platform::ui::BindUpdate(*this, id, [](platform::ui::CCmdUI& ui) { ui.Enable(); });
  // The rest of menu 209 has no handler in this window.
  for (unsigned id : {32828u, 32829u, 32830u, 32831u, 32832u, 32834u, 32835u})
    platform::ui::BindUpdate(*this, id, [](platform::ui::CCmdUI& ui) { ui.Enable(false); });
}

// The steps follow from the symbols. A detailed box is 50 by 28, so a leaf step of 34 leaves 6
// between rows, a level step of 55 leaves 5 between columns, and a margin of 28 holds the half box
// of 25. In reduced mode a circle of radius 4 fits the steps of 10 and 20. A change to the box
// size in DrawNode needs a change here.
void CDendogrammeView::SetDetailed(bool detailed) {
  m_detailed = detailed;
  m_leafStep = detailed ? 34 : 10;
  m_levelStep = detailed ? 55 : 20;
  m_margin = detailed ? 28 : 8;
  // The size is computed from the new steps, so it must come after them. One scroll unit is one
  // pixel.
  const wxSize size = ScrollSize();
  SetScrollbars(1, 1, size.x, size.y);
  Refresh();
}

// Two extra rows and the scale's band are added to the leaves. With 10 levels and 40 leaves,
// reduced mode gives 20 * 10 + 50 = 250 by 10 * 42 + 36 = 456. With 1000 leaves, detailed mode
// would need 34104 in height and is limited to 32767.
wxSize CDendogrammeView::ScrollSize() const {
  const long width = static_cast<long>(m_levelStep) * m_tree.GetLevelCount() + 50;
  const long height = static_cast<long>(m_leafStep) * (m_tree.GetDisplayedCount() + 2) + kScaleHeight;
  return wxSize(static_cast<int>(std::min(width, 32767L)), static_cast<int>(std::min(height, 32767L)));
}

// The level sets the column and the position, which may be fractional, sets the row. In reduced
// mode, level 3 and position 2.5 give x = 8 + 60 = 68 and y = 10 + 25 = 35.
wxPoint CDendogrammeView::NodePoint(const CClassificationGroupe& node) const {
  return wxPoint(m_margin + m_levelStep * node.m_level,
                 m_leafStep + static_cast<int>(std::trunc(node.m_position * m_leafStep)));
}

// Works recursively from the given node. Links and children come before the node's own symbol, so
// a detailed box, filled in white, covers the link ends beneath it; the reduced circle is not
// filled and lets them show.
void CDendogrammeView::DrawNode(wxDC& dc, const CClassificationGroupe& node) {
  const wxPoint p = NodePoint(node);
  const wxPen blue(wxColour(0, 0, 127), 1);
  for (const CClassificationGroupe* child : {node.m_left, node.m_right}) {
    if (!child) continue;
    const wxPoint c = NodePoint(*child);
    dc.SetPen(blue);
    // The link slants 5 to the left to reach the child's row, then runs level to the child.
    dc.DrawLine(p.x, p.y, p.x - 5, c.y);
    dc.DrawLine(p.x - 5, c.y, c.x, c.y);
    DrawNode(dc, *child);
  }
  // A class number of zero or less marks an ordinary node, drawn in black and without a group
  // label.
  const bool isClass = node.m_classNumber > 0;
  dc.SetPen(isClass ? wxPen(wxColour(200, 0, 0), 1) : *wxBLACK_PEN);
  dc.SetTextForeground(isClass ? wxColour(127, 0, 0) : *wxBLACK);
  if (!m_detailed) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawCircle(p, 4);
  } else {
    // The box is centred on the node and split at its middle: the group label above, the count in
    // the lower left and the height in the lower right, each 23 wide and so 2 away from the side.
    const wxRect box(p.x - 25, p.y - 14, 50, 28);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(box);
    dc.DrawLine(box.x, p.y, box.x + box.width, p.y);
    char text[64];
    if (isClass) {
      std::snprintf(text, sizeof text, platform::strings::LoadString(kStrGroupN).c_str(), node.m_classNumber);
      dc.DrawLabel(wxString::FromUTF8(text), wxRect(box.x, box.y, box.width, 14), wxALIGN_CENTRE);
    }
    std::snprintf(text, sizeof text, "%d", node.m_count);
    dc.DrawLabel(text, wxRect(box.x + 2, p.y, 23, 14), wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
    std::snprintf(text, sizeof text, "%.1lf", node.m_height);
    dc.DrawLabel(text, wxRect(p.x, p.y, 23, 14), wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL);
  }
  dc.SetPen(blue);
  dc.SetTextForeground(*wxBLACK);
}

void CDendogrammeView::SetFont(wxDC& dc) {
  CPoliceAna face;
  face.m_face = "Times New Roman";
  face.m_size = 7;
  // When no font can be created, the one already selected on the device stays in use.
  if (std::unique_ptr<wxFont> font = face.CreateFont(&dc)) dc.SetFont(*font);
}

void CDendogrammeView::Draw(wxDC& dc) {
  SetFont(dc);
  if (const CClassificationGroupe* root = m_tree.Root()) DrawNode(dc, *root);
  DrawScale(dc);
}

std::vector<CDendogrammeView::SScaleLabel> CDendogrammeView::ScaleLabels(wxDC& dc) {
  // The labels are measured in the font Draw uses, so their widths agree with what is drawn. This
  // also allows a call outside Draw.
  SetFont(dc);
  const std::vector<double> heights = LevelHeights(m_tree);
  std::vector<SScaleLabel> labels;
  if (heights.empty()) return labels;
  std::vector<SGraduation> order;
  std::vector<int> halves;
  std::vector<wxString> texts;
  // The root's level first, then the leftmost, then the others from the left.
  for (std::size_t i = 0; i < heights.size(); ++i) {
    // With 4 levels the order is 3, 0, 1, 2.
    const std::size_t level = i == 0 ? heights.size() - 1 : i - 1;
    const wxString text = LevelText(heights[level]);
    // The whole extent counts, so labels of odd widths never touch; the
    // first column's label starts at the drawing's edge rather than past it.
    const int half = (dc.GetTextExtent(text).x + 1) / 2 + 1;
    // A label wider than the margin allows is pushed right. In reduced mode, a first label 21 wide
    // has a half of 12, so it is centred on 12 instead of 8 and starts at 2.
    order.push_back({std::max(m_margin + m_levelStep * static_cast<int>(level), half), heights[level]});
    halves.push_back(half);
    texts.push_back(text);
  }
  const std::vector<bool> keep = SpacedLabels(order, halves, 3);
  for (std::size_t i = 0; i < order.size(); ++i)
    if (keep[i]) {
      const int width = dc.GetTextExtent(texts[i]).x;
      const int left = order[i].position - width / 2;
      labels.push_back({texts[i], left, left + width});
    }
  // The labels were gathered with the root's first, so they are put back in order from left to
  // right.
  std::sort(labels.begin(), labels.end(), [](const SScaleLabel& a, const SScaleLabel& b) { return a.left < b.left; });
  return labels;
}

// Under the tree, the aggregation level of each column of nodes.
void CDendogrammeView::DrawScale(wxDC& dc) {
  const std::vector<double> heights = LevelHeights(m_tree);
  if (heights.empty()) return;
  // This repeats the tree height of ScrollSize without the band, so the scale falls inside the
  // kScaleHeight reserved there; both formulas must change together. With 40 leaves in reduced
  // mode the band starts at 420 and the line lies at 424.
  const int y = m_leafStep * (m_tree.GetDisplayedCount() + 2) + 4;
  const int left = m_margin, right = m_margin + m_levelStep * (static_cast<int>(heights.size()) - 1);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetTextForeground(*wxBLACK);
  // wxDC leaves out the last point of a line, hence the extra 1 that lets the axis reach the last
  // tick.
  dc.DrawLine(left, y, right + 1, y);
  for (std::size_t level = 0; level < heights.size(); ++level) {
    const int x = m_margin + m_levelStep * static_cast<int>(level);
    dc.DrawLine(x, y, x, y + 4);
  }
  for (const SScaleLabel& label : ScaleLabels(dc)) dc.DrawText(label.text, label.left, y + 5);
  const wxString caption = wxString::FromUTF8(platform::strings::LoadString(kStrExplainedShare));
  dc.DrawText(caption, left, y + 5 + dc.GetCharHeight());
}

wxString CDendogrammeView::LevelText(double height) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1lf", height);
  return text;
}

void CDendogrammeView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Applies the scroll offset to the device, so Draw can work in coordinates of the whole drawing.
  DoPrepareDC(dc);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  Draw(dc);
}

}  // namespace zizuzoz
