// The chart window: a computed table with the chart flag drawn as a chart
// (CGraphView), its document (CGraphDoc, template 3) opened on the table,
// owning it unless the table names another owner (a portfolio, an analysis).
// Copy puts PNG and SVG on the clipboard; print and preview offer one page,
// the chart scaled onto the page and centred.
#pragma once

#include <wx/window.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/chart/Chart2D.h"
#include "platform/ui/DocTemplates.h"

class wxFrame;
class wxPrintout;

namespace zizuzoz {

class CTableau;

class CGraphView : public wxWindow {
 public:
  static constexpr int kPresentation = 32788;
  static constexpr int kAddToPortfolio = 32786;
  static constexpr int kCopy = 57634;
  static constexpr int kPrint = 57607;
  static constexpr int kPrintDirect = 57608;
  static constexpr int kPrintPreview = 57609;

  // `owned` is the table when the window owns it, else null and `table` is its owner's.
  CGraphView(wxWindow* parent, CTableau& table, std::unique_ptr<CTableau> owned);
  ~CGraphView() override;

  CTableau& Table() { return m_table; }
  const platform::chart::CChart2D& Chart() const { return m_chart; }
  // Fills and dresses the chart from the table again.
  void RefreshChart();
  bool Copy();
  bool Print();
  wxFrame* PrintPreview();
  std::unique_ptr<wxPrintout> MakePrintout();

  // The presentation dialog is the application's: true when the table took a
  // new presentation. Without it the command is greyed.
  using PresentationCommand = std::function<bool(CGraphView& view)>;
  void SetPresentationCommand(PresentationCommand command) { m_presentationCommand = std::move(command); }
  // Told after the table took a new presentation.
  using PresentationObserver = std::function<void(CGraphView& view)>;
  void AddPresentationObserver(PresentationObserver observer) { m_observers.push_back(std::move(observer)); }
  // "Add to Portfolio" is the application's; without it the command is greyed.
  using PortfolioCommand = std::function<void(CGraphView& view)>;
  void SetAddToPortfolioCommand(PortfolioCommand command) { m_addToPortfolio = std::move(command); }

 private:
  void OnPaint(wxPaintEvent& event);
  void BindCommands();

  CTableau& m_table;
  std::unique_ptr<CTableau> m_owned;
  platform::chart::CChart2D m_chart;
  std::unique_ptr<platform::chart::CChartData> m_data;
  PresentationCommand m_presentationCommand;
  std::vector<PresentationObserver> m_observers;
  PortfolioCommand m_addToPortfolio;
};

class CGraphDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentTable = 3;

  ~CGraphDoc() override;
  // Takes the table the argument points at; the window owns it when the
  // table says so (the caller released it for that), else its owner keeps it.
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  // The view's table and, when the window owns it, the ownership.
  CTableau* GetTable() const { return m_table; }
  std::unique_ptr<CTableau> TakeOwnedTable() { return std::move(m_owned); }
  CGraphView* GetView() const { return m_view; }
  void SetView(CGraphView* view) { m_view = view; }
  // Closes when the table belongs to `owner`; true when closed.
  bool CloseIfOwnedBy(const void* owner);

 private:
  CTableau* m_table = nullptr;
  std::unique_ptr<CTableau> m_owned;
  CGraphView* m_view = nullptr;  // the toolkit's
};

}  // namespace zizuzoz
