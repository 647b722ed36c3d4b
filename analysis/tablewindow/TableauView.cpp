/*
 * Shows a table in a scrolled window and carries out its menu commands, exports and printing.
 * Changes to the table or the window only mark the layout as out of date; GetLayout rebuilds it
 * when painting or an export next asks for it. DrawCells paints both screen and paper: the window
 * passes its scrolled band with a shift of 0, while the printout passes a layout built for the
 * page width and the top of the page as the shift. Commands that concern the document rather than
 * the view are handed to m_documentCommand.
 */
#include "analysis/tablewindow/TableauView.h"
#include "analysis/shell/PopupMenu.h"

#include <wx/weakref.h>

#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/utils.h>

#include "analysis/output/ExcelExport.h"
#include "analysis/tablewindow/GaugeDlg.h"
#include "analysis/tablewindow/PrintPreview.h"
#include "analysis/output/RtfFile.h"
#include "analysis/output/TableCommands.h"
#include "analysis/output/TexteExport.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TextMeasurer.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// The font in the pixel size the layout measured it in (CWxTextMeasurer),
// so that the painted lines break where the row heights expect them to.
wxFont MakeFont(const CPoliceAna& f) {
  // Points become pixels at 96 to the inch: 12 points give 16, 10 points give 13.33, rounded to
  // 13. The width of 0 leaves the character width to the toolkit.
  wxFontInfo info(wxSize(0, static_cast<int>(std::lround(f.m_size * 96.0 / 72.0))));
  info.FaceName(wxString::FromUTF8(f.m_face)).Bold(f.m_bold != 0).Italic(f.m_italic != 0)
      .Underlined(f.m_underline != 0);
  return wxFont(info);
}

// Red sits in the lowest byte and blue in the third, so 0x0000FF is pure red.
wxColour FromColorRef(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A type outside 1 to 3 or a size of 0 or less yields the transparent pen, so such a border is
// drawn without leaving a mark.
wxPen MakePen(std::int16_t size, std::int16_t type) {
  if (type < 1 || type > 3 || size <= 0) return *wxTRANSPARENT_PEN;
  return wxPen(*wxBLACK, size, type == 2 ? wxPENSTYLE_SHORT_DASH : type == 3 ? wxPENSTYLE_DOT
                                                                             : wxPENSTYLE_SOLID);
}

// Word-wrapped text in a rectangle, aligned 0 left, 1 centred, 2 right.
void DrawWrapped(wxDC& dc, const std::string& text, const wxRect& rect, int alignment) {
  wxString wrapped;
  // The escape character 0 switches off wxSplit's default backslash escaping, which would
  // otherwise swallow a backslash standing before a separator.
  for (const wxString& paragraph : wxSplit(wxString::FromUTF8(text), '\n', 0)) {
    wxString line;
    for (const wxString& word : wxSplit(paragraph, ' ', 0)) {
      const wxString tried = line.empty() ? word : line + " " + word;
      // A break comes only before a word that follows another, so a single word wider than the
      // rectangle stays whole on its own line. In a width of 50, two words of 30 each take two
      // lines.
      if (!line.empty() && dc.GetTextExtent(tried).x > rect.width) {
        wrapped += line + "\n";
        line = word;
      } else {
        line = tried;
      }
    }
    wrapped += line + "\n";
  }
  // Each paragraph added a newline, empty ones included, so blank lines survive; the final one
  // would only add an empty line.
  wrapped.RemoveLast();
  const int align = alignment == 0 ? wxALIGN_LEFT : alignment == 2 ? wxALIGN_RIGHT : wxALIGN_CENTRE_HORIZONTAL;
  dc.DrawLabel(wrapped, rect, align | wxALIGN_TOP);
}

// Keeps a layout of its own, so printing leaves the window's layout alone. It holds the view by
// reference, and the view must therefore outlive it.
class CTableauPrintout : public wxPrintout {
 public:
  explicit CTableauPrintout(CTableauView& view) : wxPrintout("Table"), m_view(view) {}
  void OnPreparePrinting() override {
    wxDC* dc = GetDC();
    const wxSize page = MapPage();
    platform::ui::CWxTextMeasurer measurer(*dc);
    m_layout.fitWidth = true;
    m_layout.Build(m_view.Table(), measurer, page.x, false, 50);
    m_layout.Paginate(page.y);
    m_pageHeight = page.y;
  }
  // The count comes from the layout, so OnPreparePrinting has to run first, as the print framework
  // does.
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *from = 1;
    *maxPage = *to = m_layout.PageCount();
  }
  bool HasPage(int page) override { return page >= 1 && page <= m_layout.PageCount(); }
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    // The scale belongs to the DC, so it is set again for each page; otherwise the layout's units
    // would not match the paper.
    MapPage();
    // Pages are equal bands of the layout. With a page height of 1000, page 2 draws the rows from
    // 1000 to 2000, moved up by 1000.
    m_view.DrawCells(*dc, m_layout, (page - 1) * m_pageHeight, page * m_pageHeight,
                     (page - 1) * m_pageHeight);
    return true;
  }

 private:
  // The page in screen pixels, so that text takes on paper the size its
  // points give it, as it does on the screen. Without the resolutions (a
  // printout drawn straight on a bitmap) the page is the bitmap's pixels.
  wxSize MapPage() {
    int printerX = 0, printerY = 0, screenX = 0, screenY = 0;
    GetPPIPrinter(&printerX, &printerY);
    GetPPIScreen(&screenX, &screenY);
    if (printerX > 0 && printerY > 0 && screenX > 0 && screenY > 0) {
      MapScreenSizeToPage();
      const wxRect page = GetLogicalPageRect();
      // An empty logical rectangle falls through to the pixel size below.
      if (page.width > 0 && page.height > 0) return page.GetSize();
    }
    int w = 0, h = 0;
    GetPageSizePixels(&w, &h);
    // A fixed size stands in when the DC reports none, so that the layout is not built or
    // paginated with a width or height of zero.
    if (w <= 0 || h <= 0) w = 2480, h = 3508;
    FitThisSizeToPage(wxSize(w, h));
    return {w, h};
  }

  CTableauView& m_view;
  CTableLayout m_layout;
  int m_pageHeight = 1;
};

}  // namespace

CTableauView::CTableauView(wxWindow* parent, std::unique_ptr<CTableau> table)
    : wxScrolledWindow(parent, wxID_ANY), m_table(std::move(table)) {
  // wxAutoBufferedPaintDC requires this style; it also stops the background being erased before
  // each paint, which would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(10, 10);
  Bind(wxEVT_PAINT, &CTableauView::OnPaint, this);
  Bind(wxEVT_SIZE, &CTableauView::OnSize, this);
  Bind(wxEVT_RIGHT_DOWN, &CTableauView::OnRightDown, this);
  BindCommands();
}

CTableauView::~CTableauView() = default;

// Only marks the layout, so several changes before the next paint cost a single rebuild.
void CTableauView::Invalidate() {
  m_layoutNeeded = true;
  Refresh();
}

// Builds on demand, so an export works even before the first paint. The reference is to the
// member, whose content the next rebuild replaces.
const CTableLayout& CTableauView::GetLayout() {
  if (m_layoutNeeded) {
    wxClientDC dc(this);
    platform::ui::CWxTextMeasurer measurer(dc);
    m_layout.Build(*m_table, measurer, GetClientSize().x, m_fixed);
    // The scroll range follows the layout, with 40 pixels left free below the last row.
    SetVirtualSize(m_layout.tableWidth, m_layout.Height() + 40);
    m_layoutNeeded = false;
  }
  return m_layout;
}

void CTableauView::SetFixed(bool fixed) {
  if (fixed == m_fixed) return;
  m_fixed = fixed;
  Invalidate();
}

void CTableauView::OnSize(wxSizeEvent& event) {
  const int width = GetClientSize().x;
  // Variable cells depend on the window width, fixed ones are not laid out again here. A change of
  // height alone keeps the layout in both modes.
  if (!m_fixed && width != m_lastWidth) m_layoutNeeded = true;
  m_lastWidth = width;
  Refresh();
  // Skipping lets the scrolled window adjust its own scroll bars.
  event.Skip();
}

void CTableauView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Moves the origin by the scroll position, so that the cells can be drawn at their layout
  // coordinates.
  DoPrepareDC(dc);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const CTableLayout& layout = GetLayout();
  int x = 0, y = 0;
  CalcUnscrolledPosition(0, 0, &x, &y);
  // Scrolled down by 200 in a window 600 high, only the rows touching 200 to 800 are drawn.
  DrawCells(dc, layout, y, y + GetClientSize().y, 0);
}

// The limits top and bottom are in layout coordinates; shift is subtracted only when drawing.
void CTableauView::DrawCells(wxDC& dc, const CTableLayout& layout, int top, int bottom,
                             int shift) const {
  const CPresentationTableau& p = m_table->m_presentation;
  // Indexed by the border kind of a cell: 1 thin, 2 normal, 3 thick. Entry 0 only fills the place
  // of no border.
  const wxPen pens[] = {*wxTRANSPARENT_PEN, MakePen(p.m_thinBorderSize, p.m_thinBorderType),
                        MakePen(p.m_normalBorderSize, p.m_normalBorderType),
                        MakePen(p.m_thickBorderSize, p.m_thickBorderType)};
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // On paper only the first page has a shift of 0, so the title is not repeated; the screen passes
  // 0 at every scroll position.
  if (p.m_titleAbove && shift == 0 && !layout.fonts.empty()) {
    dc.SetFont(MakeFont(*layout.fonts.front()));
    dc.SetTextForeground(*wxBLACK);
    DrawWrapped(dc, GetTitleBlock(*m_table),
                wxRect(CTableLayout::kMargin, layout.rowExtents.empty() ? 20 : layout.rowExtents[0].first - layout.titleHeight - 20,
                       5000 - CTableLayout::kMargin, layout.titleHeight),
                0);
  }
  const int columns = static_cast<int>(layout.columnEdges.size());
  for (const auto& cellPtr : layout.cells) {
    const CCellule& cell = *cellPtr;
    const auto [rowTop, rowBottom] = layout.rowExtents[static_cast<std::size_t>(cell.m_row)];
    // Relies on the cells being ordered by row: the first one starting at or below the band ends
    // the loop, and a higher cell after it would be lost.
    if (rowTop >= bottom) break;
    if (rowBottom < top) continue;
    // A span reaching past the table is cut at the last column: column 3 with a span of 4 among 5
    // columns ends at 4, not 6.
    const int last = std::min(cell.m_column + cell.m_columnSpan - 1, columns - 1);
    const int left = layout.columnEdges[static_cast<std::size_t>(cell.m_column)].first;
    const int right = layout.columnEdges[static_cast<std::size_t>(last)].second;
    const int y0 = rowTop - shift, y1 = rowBottom - shift;
    const CPoliceAna& font = *layout.fonts[static_cast<std::size_t>(cell.m_font)];
    // Shading goes first, since it would cover the text and borders. With edges 100 and 200 it
    // fills 97 to 203, the positions of the side borders.
    if (font.m_shaded) {
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
      dc.DrawRectangle(left - 3, y0 - 1, right - left + 7, y1 - y0 + 2);
    }
    if (cell.m_hasText && !cell.m_text.empty()) {
      dc.SetFont(MakeFont(font));
      dc.SetTextForeground(FromColorRef(font.m_colour));
      DrawWrapped(dc, cell.m_text, wxRect(left, y0, right - left, y1 - y0), cell.m_alignment);
    }
    auto line = [&](int kind, int x0, int ya, int x1, int yb) {
      // Keeps the index within pens; any other kind draws nothing.
      if (kind <= 0 || kind > 3) return;
      dc.SetPen(pens[kind]);
      dc.DrawLine(x0, ya, x1, yb);
    };
    line(cell.m_left, left - 3, y0, left - 3, y1);
    line(cell.m_right, right + 3, y0, right + 3, y1);
    line(cell.m_top, left - 3, y0, right + 3, y0);
    line(cell.m_bottom, left - 3, y1, right + 3, y1);
  }
}

void CTableauView::OnRightDown(wxMouseEvent& event) {
  wxMenu menu;
  // If the menu cannot be built, the click shows nothing.
  if (!platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), 164)) return;
  RunPopupMenu(*this, menu, event.GetPosition());
}

// The handlers outlive this call, so the loops capture id by value. Several handlers repeat the
// test of their update handler, so a command arriving while disabled does nothing.
void CTableauView::BindCommands() {
  using platform::ui::BindCommand;
  using platform::ui::BindUpdate;
  using platform::ui::CCmdUI;
  BindCommand(*this, kFixedCells, [this] { SetFixed(true); });
  BindCommand(*this, kVariableCells, [this] { SetFixed(false); });
  // Both radio marks read m_fixed, so exactly one of the two is set.
  BindUpdate(*this, kFixedCells, [this](CCmdUI& ui) { ui.SetRadio(m_fixed); });
  BindUpdate(*this, kVariableCells, [this](CCmdUI& ui) { ui.SetRadio(!m_fixed); });
  BindCommand(*this, kWordExport, [this] { ExportWord(); });
  BindCommand(*this, kTextExport, [this] { ExportText(); });
  for (unsigned id : {kPresentation, kBackToDefinition})
    BindCommand(*this, id, [this, id] {
      if (m_documentCommand) m_documentCommand(*this, id);
    });
  BindUpdate(*this, kPresentation, [this](CCmdUI& ui) { ui.Enable(Available(kPresentation)); });
  BindUpdate(*this, kBackToDefinition, [this](CCmdUI& ui) {
    // The table may have no definition, and a definition whose kind has no dialog (0) cannot be
    // returned to either.
    const CTraitement* d = m_table->GetDefinition();
    ui.Enable(d && DefinitionDialogOfKind(d->m_tableKind) != 0 && Available(kBackToDefinition));
  });
  // The direct analysis takes tables of 3 lines and 3 columns at least; the
  // portfolio and charts come later.
  BindCommand(*this, kExcelExport, [this] { ExportExcel(); });
  // The exports write the table shown.
  for (unsigned id : {kWordExport, kExcelExport, kTextExport})
    BindUpdate(*this, id, [this](CCmdUI& ui) { ui.Enable(m_table != nullptr); });
  for (unsigned id : {kSendToAcp, kSendToAfc}) {
    BindCommand(*this, id, [this, id] {
      if (m_documentCommand && CanSendToFactorial(*m_table)) m_documentCommand(*this, id);
    });
    BindUpdate(*this, id, [this](CCmdUI& ui) { ui.Enable(m_documentCommand && CanSendToFactorial(*m_table)); });
  }
  BindCommand(*this, kSendToGraph, [this] {
    if (Available(kSendToGraph)) m_documentCommand(*this, kSendToGraph);
  });
  BindUpdate(*this, kSendToGraph, [this](CCmdUI& ui) { ui.Enable(Available(kSendToGraph)); });
  // The portfolio is not there yet.
  BindUpdate(*this, kAddToPortfolio, [](CCmdUI& ui) { ui.Enable(false); });
  BindCommand(*this, kPrint, [this] { Print(); });
  BindCommand(*this, kPrintPreview, [this] { PrintPreview(); });
  for (unsigned id : {kPrint, kPrintPreview}) BindUpdate(*this, id, [](CCmdUI& ui) { ui.Enable(true); });
}

namespace {
// Returns false on cancel or an empty answer and leaves path untouched. The dialog itself asks
// before overwriting, so the exports do not.
bool AskSavePath(const char* extension, const std::string& filter, std::string& path) {
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = extension;
  request.filter = filter;
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}
}  // namespace

// Styles and fonts are declared before the header is written, because RTF lists them ahead of the
// text. False means cancelled or failed.
bool CTableauView::ExportWord() {
  std::string path;
  if (!AskSavePath("rtf", platform::strings::LoadString(63144), path)) return false;
  CRtfFile rtf(path);
  if (SMessage failure; !rtf.Open(&failure)) {
    AfxMessageBox(Tx(failure));
    return false;
  }
  CPoliceAna title, normal;
  title.m_face = normal.m_face = "Times New Roman";
  title.m_size = 12;
  normal.m_size = 10;
  std::string titleStyle = platform::strings::LoadString(63145);
  if (const auto at = titleStyle.find("%d"); at != std::string::npos) titleStyle.replace(at, 2, "1");
  rtf.DefineStyle(titleStyle, title);
  rtf.DefineStyle(platform::strings::LoadString(63146), normal);
  for (const auto& font : GetLayout().fonts) rtf.FormatFont(*font);
  rtf.WriteHeader(m_table->m_presentation.m_pageType == 0);
  rtf.WriteTable(*m_table, "", "");
  SMessage error;
  // Success is known only once the file is closed, so Close decides the result.
  if (!rtf.Close(&error)) {
    AfxMessageBox(Tx(error));
    return false;
  }
  // A notice after a successful export; the result stays true.
  if (rtf.WordsBroken()) AfxMessageBox(Tx({kStrWordsBroken, {path}}), MB_OK | MB_ICONINFORMATION);
  return true;
}

bool CTableauView::ExportText() {
  std::string path;
  if (!AskSavePath("txt", platform::strings::LoadString(63364), path)) return false;
  SMessage failure;
  // The text export takes the cells held by the current layout, which GetLayout brings up to date
  // first.
  if (WriteTexteExport(path, *m_table, GetLayout().HeldCells(), &failure)) return true;
  AfxMessageBox(Tx(failure));
  return false;
}

bool CTableauView::ExportExcel() {
  std::string path;
  if (!AskSavePath("xlsx", Tx(63491), path)) return false;
  wxBusyCursor wait;
  SMessage error;
  bool written = false;
  {
    // The progress window the user cannot close, destroyed with the work.
    CGaugeDlg* gauge = new CGaugeDlg(wxGetTopLevelParent(this));
    gauge->SetText(platform::strings::LoadString(63752));
    // The callback uses the gauge while the export runs, so the gauge may be destroyed only after
    // this call returns.
    written = WriteExcelExport(path, *m_table, error, [&](std::size_t done, std::size_t total) {
      gauge->SetRange(0, static_cast<double>(total));
      gauge->SetPos(static_cast<double>(done));
      if (m_onExportProgress) m_onExportProgress(*gauge);
    });
    gauge->Destroy();
  }
  if (written) {
    // After a successful write, error can still carry a notice, shown as information and not as a
    // failure.
    if (!error.Empty()) AfxMessageBox(Tx(error), MB_OK | MB_ICONINFORMATION);
    return true;
  }
  AfxMessageBox(Tx(error));
  return false;
}

std::unique_ptr<wxPrintout> CTableauView::MakePrintout() {
  return std::make_unique<CTableauPrintout>(*this);
}

// The printout is owned here and lives until the print job returns.
bool CTableauView::Print() {
  std::unique_ptr<wxPrintout> printout = MakePrintout();
  return CurrentPrintJob()(this, *printout);
}

wxFrame* CTableauView::PrintPreview() {
  // The weak reference becomes null when the view is destroyed, so a later print request from the
  // preview does nothing.
  wxWeakRef<CTableauView> weak(this);
  return OpenPrintPreview(
      this, [this] { return MakePrintout().release(); }, m_table->m_title, [weak] {
        if (weak) weak->Print();
      });
}

// Observers run last, so one that asks for the layout gets it rebuilt with the new presentation.
// They must not change the observer list during the loop.
void CTableauView::ApplyPresentation(const CPresentationTableau& presentation) {
  m_table->SetPresentation(presentation);
  Invalidate();
  for (const auto& observer : m_presentationObservers) observer(*this);
}

}  // namespace zizuzoz
