/*
 * Draws the chart of one table and gives the same picture to the window, the clipboard, the
 * printer and the preview. RefreshChart builds m_chart and m_data from the table, and painting,
 * copying and printing then work from m_chart, so a change in the table shows only after another
 * RefreshChart. The document takes the table from its open argument and holds the ownership when
 * the table says the window owns it. The printout and the preview come back to the view for its
 * chart, so the view stays at the centre.
 */
#include "analysis/tablewindow/GraphView.h"

#include <wx/accel.h>
#include <wx/dcbuffer.h>
#include <wx/print.h>
#include <wx/weakref.h>

#include <string>

#include "analysis/tablewindow/ChartPresentation.h"
#include "analysis/tablewindow/PrintPreview.h"
#include "analysis/tables/Tableau.h"
#include "platform/chart/ChartPainter.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

// One page: the chart laid out at the window's size, scaled onto the page
// and centred on the side it does not fill.
class CGraphPrintout : public wxPrintout {
 public:
  // The window's size is read once here, so resizing the window later does not change this
  // printout. The view is held by reference and must outlive it.
  explicit CGraphPrintout(CGraphView& view)
      : wxPrintout(wxString::FromUTF8(view.Table().m_title)), m_view(view), m_size(view.GetClientSize()) {
    if (m_size.x <= 0 || m_size.y <= 0) m_size = wxSize(platform::chart::kPictureWidth, platform::chart::kPictureHeight);
  }
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *maxPage = *from = *to = 1;
  }
  bool HasPage(int page) override { return page == 1; }
  bool OnPrintPage(int page) override {
    if (page != 1) return false;
    wxDC* dc = GetDC();
    int a = 0, b = 0;
    GetPageSizePixels(&a, &b);
    // A printer that tells no size: an A4 page at 300 dpi.
    if (a <= 0 || b <= 0) a = 2480, b = 3508;
    // Page pixels as logical units whether the context is a printer's or the preview's.
    FitThisSizeToPage(wxSize(a, b));
    double sx = 1, sy = 1;
    dc->GetUserScale(&sx, &sy);
    platform::chart::CPrintPlacement place = platform::chart::PlaceOnPage(m_size.x, m_size.y, a, b);
    // With no room to draw, the page stays blank but counts as printed, so the job goes on.
    if (place.width <= 0) return true;
    // One factor serves both directions, which keeps the proportions: a window 800 wide placed
    // 2480 wide gives 3.1.
    const double scale = static_cast<double>(place.width) / m_size.x;
    dc->SetUserScale(sx * scale, sy * scale);
    // The device origin is not scaled by the context, so the offset in page pixels is multiplied
    // here: at a user scale of 0.5, 100 becomes 50.
    dc->SetDeviceOrigin(static_cast<wxCoord>(place.x * sx), static_cast<wxCoord>(place.y * sy));
    platform::chart::DrawChart(*dc, m_view.Chart(), 0, 0, m_size.x, m_size.y);
    return true;
  }

 private:
  CGraphView& m_view;
  wxSize m_size;
};

}  // namespace

CGraphView::CGraphView(wxWindow* parent, CTableau& table, std::unique_ptr<CTableau> owned)
    : wxWindow(parent, wxID_ANY), m_table(table), m_owned(std::move(owned)) {
  SetName("ChartWindow");
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CGraphView::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // A size of nothing leaves the chart as it was.
    if (event.GetSize().x > 0 && event.GetSize().y > 0) Refresh();
    event.Skip();
  });
  RefreshChart();
  BindCommands();
  // The window has no menu of its own: Ctrl+C copies the chart.
  wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'C', platform::ui::WxId(kCopy)}};
  SetAcceleratorTable(wxAcceleratorTable(1, keys));
}

// m_data is declared after m_chart and so is destroyed first; the chart must let go of it before
// that.
CGraphView::~CGraphView() { m_chart.SetData(nullptr); }

void CGraphView::RefreshChart() {
  FillAndDressChart(m_chart, m_data, m_table);
  Refresh();
}

void CGraphView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const wxSize size = GetClientSize();
  if (size.x > 0 && size.y > 0) platform::chart::DrawChart(dc, m_chart, 0, 0, size.x, size.y);
}

bool CGraphView::Copy() {
  wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) size = wxSize(platform::chart::kPictureWidth, platform::chart::kPictureHeight);
  std::string error;
  if (platform::chart::CopyChartToClipboard(m_chart, size.x, size.y, &error)) return true;
  AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

std::unique_ptr<wxPrintout> CGraphView::MakePrintout() { return std::make_unique<CGraphPrintout>(*this); }

bool CGraphView::Print() {
  std::unique_ptr<wxPrintout> printout = MakePrintout();
  // The printout is destroyed when this returns, so the print job has to be done with it by then.
  return CurrentPrintJob()(this, *printout);
}

wxFrame* CGraphView::PrintPreview() {
  // The reference turns null when the view is destroyed, and the preview's print callback then
  // does nothing.
  wxWeakRef<CGraphView> weak(this);
  return OpenPrintPreview(
      this, [this] { return MakePrintout().release(); }, m_table.m_title, [weak] {
        if (weak) weak->Print();
      });
}

void CGraphView::BindCommands() {
  using platform::ui::BindCommand;
  using platform::ui::BindUpdate;
  using platform::ui::CCmdUI;
  BindCommand(*this, kCopy, [this] { Copy(); });
  BindCommand(*this, kPrint, [this] { Print(); });
  BindCommand(*this, kPrintDirect, [this] { Print(); });
  BindCommand(*this, kPrintPreview, [this] { PrintPreview(); });
  for (unsigned id : {kCopy, kPrint, kPrintDirect, kPrintPreview}) BindUpdate(*this, id, [](CCmdUI& ui) { ui.Enable(true); });
  BindCommand(*this, kPresentation, [this] {
    if (!m_presentationCommand || !m_presentationCommand(*this)) return;
    // The chart is rebuilt before the observers run, so they find it in its new presentation.
    RefreshChart();
    for (const auto& observer : m_observers) observer(*this);
  });
  BindUpdate(*this, kPresentation, [this](CCmdUI& ui) { ui.Enable(static_cast<bool>(m_presentationCommand)); });
  BindCommand(*this, kAddToPortfolio, [this] {
    if (m_addToPortfolio) m_addToPortfolio(*this);
  });
  BindUpdate(*this, kAddToPortfolio, [this](CCmdUI& ui) { ui.Enable(static_cast<bool>(m_addToPortfolio)); });
}

CGraphDoc::~CGraphDoc() = default;

bool CGraphDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentTable || !argument.object) return false;
  m_table = static_cast<CTableau*>(const_cast<void*>(argument.object));
  // From here the document frees the table, until TakeOwnedTable passes it on.
  if (m_table->m_ownedByWindow) m_owned.reset(m_table);
  SetTitle(wxString::FromUTF8(m_table->m_title));
  return CArgumentDocument::OnOpenArgument(argument);
}

bool CGraphDoc::CloseIfOwnedBy(const void* owner) {
  // A table owned by its window never matches, whatever its m_owner says.
  if (!m_table || m_table->m_ownedByWindow || m_table->m_owner != owner) return false;
  // Closing can be refused, so the views are deleted only after it succeeds.
  if (!Close()) return false;
  DeleteAllViews();
  return true;
}

}  // namespace zizuzoz
