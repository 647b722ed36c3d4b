// CTableauView: a computed table in a window of its own: laid out lazily,
// drawn with its fonts, borders and shading, printed and previewed over
// pages, and exported to Word (RTF in page pieces) and to text. The popup
// switches between fixed and variable cell widths.
#pragma once

#include <wx/scrolwin.h>

#include <functional>
#include <memory>
#include <vector>

#include "analysis/tablewindow/TableLayout.h"

class wxDC;
class wxPrintout;
class wxFrame;

namespace zizuzoz {

class CGaugeDlg;
class CTableau;
class CPresentationTableau;

class CTableauView : public wxScrolledWindow {
 public:
  // Commands of the table window.
  static constexpr int kWordExport = 32800;
  static constexpr int kTextExport = 32885;
  static constexpr int kFixedCells = 32878;
  static constexpr int kVariableCells = 32879;
  static constexpr int kPresentation = 32788;
  static constexpr int kBackToDefinition = 32787;
  static constexpr int kAddToPortfolio = 32786;
  static constexpr int kSendToGraph = 32817;
  static constexpr int kSendToAcp = 32875;
  static constexpr int kSendToAfc = 32876;
  static constexpr int kExcelExport = 32801;
  static constexpr int kPrint = 57607;
  static constexpr int kPrintPreview = 57609;
  // The document's commands that need the application (presentation, back to
  // the definition, the factorial analyses); true when handled.
  using DocumentCommand = std::function<bool(CTableauView& view, unsigned id)>;
  void SetDocumentCommand(DocumentCommand handler) { m_documentCommand = std::move(handler); }
  // Whether the dialog a document command opens exists; the command is greyed otherwise.
  using CommandAvailable = std::function<bool(CTableauView& view, unsigned id)>;
  void SetCommandAvailable(CommandAvailable available) { m_commandAvailable = std::move(available); }

  CTableauView(wxWindow* parent, std::unique_ptr<CTableau> table);
  ~CTableauView() override;

  CTableau& Table() { return *m_table; }
  void Invalidate();
  bool IsFixed() const { return m_fixed; }
  // Lays out now if needed (drawing does it otherwise).
  const CTableLayout& GetLayout();
  // The commands, as the popup and the preview's tool bar run them.
  bool ExportWord();
  bool ExportText();
  bool ExportExcel();
  // Told at each step of the Excel export with its progress window (tests).
  std::function<void(CGaugeDlg&)> m_onExportProgress;
  void SetFixed(bool fixed);
  // Draws the given layout's cells that meet the band [top, bottom), moved up by `shift`.
  void DrawCells(wxDC& dc, const CTableLayout& layout, int top, int bottom, int shift) const;
  std::unique_ptr<wxPrintout> MakePrintout();
  // Print (57607) through the current print job, and Print Preview (57609)
  // with tool bar 178, whose Word and Excel buttons run this window's exports.
  bool Print();
  wxFrame* PrintPreview();
  // Gives the table a presentation (its definition's copy too), lays it out
  // again and tells the observers, so an owner such as a portfolio learns
  // that its table changed.
  void ApplyPresentation(const CPresentationTableau& presentation);
  using PresentationObserver = std::function<void(CTableauView& view)>;
  void AddPresentationObserver(PresentationObserver observer) { m_presentationObservers.push_back(std::move(observer)); }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void BindCommands();

  std::unique_ptr<CTableau> m_table;
  CTableLayout m_layout;
  bool m_layoutNeeded = true;
  bool m_fixed = false;
  int m_lastWidth = 0;
  DocumentCommand m_documentCommand;
  CommandAvailable m_commandAvailable;
  std::vector<PresentationObserver> m_presentationObservers;
  bool Available(unsigned id) { return m_documentCommand && (!m_commandAvailable || m_commandAvailable(*this, id)); }
};

}  // namespace zizuzoz
