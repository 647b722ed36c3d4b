/*
 * Runs an independence test on two questions and shows its figures, its verdict and several tables
 * of the same cross. Each side is a list of ticked responses, built once by BuildSide and narrowed
 * by OnSelect. ComputeTest reads the cross for these lists, stores the outcome in m_test and
 * rebuilds the table's headers; ShowTab then copies the values of one tab into the single table
 * view. That view has to exist before Layout2, ComputeTest or ShowTab is called, which fixes the
 * order of the constructor.
 */
#include "analysis/mvwindows/TstIndependanceView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

// Reads the colour with red in the low byte, then green, then blue: 0x00FF8040 gives red 64, green
// 128 and blue 255.
wxColour ColourOf(std::uint32_t ref) { return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// Makes a CLigne from each response, in the same order. The entries must not be null, since each
// one is dereferenced.
Lines LinesOf(const Responses& responses) {
  Lines lines;
  for (const auto& r : responses) lines.push_back(std::make_unique<CLigne>(*r));
  return lines;
}

}  // namespace

CTstIndependanceView::CTstIndependanceView(wxWindow* parent, CEtude& study, CQuestionAna& lines,
                                           CQuestionAna& columns, SViewServices services)
    : wxPanel(parent, wxID_ANY),
      m_study(study),
      m_lineQuestion(lines),
      m_columnQuestion(columns),
      m_services(std::move(services)) {
  SetName("CTstIndependanceView");
  SetBackgroundColour(*wxWHITE);
  new wxStaticText(this, wxID_ANY, WindowText(63724), wxPoint(10, 10));
  new wxStaticText(this, wxID_ANY, WindowText(63722), wxPoint(10, 40));
  m_chiSquare = new wxTextCtrl(this, kChiSquare, "", wxPoint(100, 36), wxSize(120, -1), wxTE_READONLY);
  new wxStaticText(this, wxID_ANY, WindowText(63726), wxPoint(240, 40));
  m_degrees = new wxTextCtrl(this, kDegrees, "", wxPoint(380, 36), wxSize(60, -1), wxTE_READONLY);
  auto* linesButton = new wxButton(this, kLines, WindowText(63732), wxPoint(460, 34));
  auto* columnsButton = new wxButton(this, kColumns, WindowText(63736), wxPoint(560, 34));
  linesButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelect(true); });
  columnsButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelect(false); });
  GreyUnbuiltButtons(*this, m_services, {{kLines, kResponseDialog}, {kColumns, kResponseDialog}});
  m_verdictArea = new wxStaticText(this, kVerdictArea, "", wxPoint(10, 75), wxSize(200, 20));
  // Stays hidden and serves only as a rectangle: OnPaint draws the verdict at its position, in the
  // colour of the test.
  m_verdictArea->Hide();

  m_tabs = new wxNotebook(this, kTabs, wxPoint(10, 100), wxSize(600, 300));
  // The order of the titles matters, because a page's position is also the index of its values in
  // m_test.tables.
  for (unsigned title : {63740u, 63741u, 63742u, 63743u, 63744u}) {
    auto* page = new wxPanel(m_tabs);
    // The one table window moves to the page shown and fills it.
    page->Bind(wxEVT_SIZE, [this, page](wxSizeEvent& e) {
      if (m_tableView && m_tableView->GetParent() == page) m_tableView->SetSize(page->GetClientSize());
      e.Skip();
    });
    m_tabs->AddPage(page, WindowText(title));
  }
  // Bound after the pages are added: a page change raised earlier would reach ShowTab while
  // m_tableView is still null.
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CTstIndependanceView::OnTabChanged, this);

  BuildSide(m_lineQuestion, 0, m_lineResponses);
  BuildSide(m_columnQuestion, 1, m_columnResponses);
  // Starts with no lines and no columns; ComputeTest replaces the contents. If the first reading
  // fails, this empty table is what stays on the page.
  m_tableView = new CTableauView(m_tabs->GetPage(0), std::make_unique<CTableau>(&m_study, 1, 1, 0, 0, 1));
  m_tableView->SetId(kTableView);
  m_tableView->SetWindowStyleFlag(m_tableView->GetWindowStyleFlag() | wxBORDER_SIMPLE);
  Bind(wxEVT_SIZE, &CTstIndependanceView::OnSize, this);
  Bind(wxEVT_PAINT, &CTstIndependanceView::OnPaint, this);
  Layout2();
  ComputeTest();
}

CTstIndependanceView::~CTstIndependanceView() = default;

// Fills one side with the question's responses, then a copy of the study's total if there is one,
// and last drops what is not ticked. The total is added before the filter, so an unticked total
// goes as well. The index is 0 for lines and 1 for columns.
void CTstIndependanceView::BuildSide(CQuestionAna& question, int which, Responses& side) {
  side.clear();
  question.BuildResponseList(side, false);
  if (const CModaliteAna* total = m_study.GetTotalModalite(which))
    side.push_back(std::make_unique<CModaliteAna>(*total));
  std::erase_if(side, [](const auto& r) { return !r->m_ticked; });
}

void CTstIndependanceView::ComputeTest() {
  CLecteurDonnees loader(m_study);
  const Lines lines = LinesOf(m_lineResponses), columns = LinesOf(m_columnResponses);
  SIndependenceTest test;
  std::string error;
  // The Part keeps the previous figures on a reading failure, without a message.
  if (!RunIndependenceTest(loader, m_lineQuestion, lines, m_columnQuestion, columns, m_study.m_currentLevel,
                           m_study.m_subPopulation, m_study.m_weighting, test, error))
    return;
  // The test is worked out in a local and moved in only after success, so m_test always matches
  // the figures on show.
  m_test = std::move(test);
  char text[64];
  // Gives six significant digits: 12.345678 is shown as 12.3457.
  std::snprintf(text, sizeof text, "%g", m_test.chiSquare);
  m_chiSquare->ChangeValue(text);
  m_degrees->ChangeValue(wxString::Format("%d", m_test.degrees));
  m_verdict = m_test.hasVerdict ? IndependenceVerdict(m_test) : platform::strings::LoadString(kStrNoTest);

  const int L = LineCount(), C = ColumnCount();
  auto table = std::make_unique<CTableau>(&m_study, 1, 1, L, C, 1);
  table->m_title = m_lineQuestion.GetDisplayCaption() + " x " + m_columnQuestion.GetDisplayCaption();
  for (int l = 0; l < L; ++l) {
    CLigne line(*m_lineResponses[static_cast<std::size_t>(l)]);
    table->SetLineHeader(0, l, &line);
  }
  for (int c = 0; c < C; ++c) {
    CLigne line(*m_columnResponses[static_cast<std::size_t>(c)]);
    table->SetColumnHeader(0, c, &line);
  }
  table->m_baseTotal = m_test.base;
  // Assigns into the table the view already has, so the view itself stays in place. The new table
  // has headers but no values yet, and ShowTab has to follow.
  m_tableView->Table() = *table;
  // The notebook reports a negative selection when no page is selected; the first tab is used
  // then.
  ShowTab(m_tabs->GetSelection() < 0 ? 0 : m_tabs->GetSelection());
  Refresh();
}

void CTstIndependanceView::ShowTab(int t) {
  if (t < 0 || t >= kTestTables) return;
  if (wxWindow* page = m_tabs->GetPage(static_cast<size_t>(t)); page && m_tableView->GetParent() != page) {
    m_tableView->Reparent(page);
    m_tableView->SetSize(page->GetClientSize());
  }
  CTableau& table = m_tableView->Table();
  // Tabs 1 to 3 get code 1 in every column, tabs 0 and 4 code 0. It is set on each call because
  // all tabs share one table.
  const std::int16_t code = t >= 1 && t <= 3 ? 1 : 0;
  for (int c = 0; c < table.m_columns; ++c) table.SetCodeAt(c, code);
  const std::vector<double>& values = m_test.tables[t];
  for (int l = 0; l < table.m_rows; ++l)
    for (int c = 0; c < table.m_columns; ++c) {
      const std::size_t i = static_cast<std::size_t>(c) + static_cast<std::size_t>(table.m_columns) * l;
      table.SetValue(l, c, i < values.size() ? values[i] : 0);
    }
  m_tableView->Invalidate();
  m_tableView->Refresh();
}

void CTstIndependanceView::OnSelect(bool lines) {
  SResponseSelection request;
  // The request points at the view's own lists, not at copies.
  request.question = lines ? &m_lineQuestion : &m_columnQuestion;
  request.responses = lines ? &m_lineResponses : &m_columnResponses;
  request.totalChoice = lines ? 0 : 1;
  if (!m_services.runModal || m_services.runModal(kResponseDialog, this, &request) != IDOK) return;
  // Null entries must go before ComputeTest, which dereferences each response.
  std::erase_if(*request.responses, [](const auto& r) { return !r || !r->m_ticked; });
  ComputeTest();
}

void CTstIndependanceView::OnTabChanged(wxBookCtrlEvent& event) {
  ShowTab(event.GetSelection());
  event.Skip();
}

void CTstIndependanceView::Layout2() {
  if (!m_tabs) return;
  const wxSize client = GetClientSize();
  m_tabs->SetSize(10, 100, std::max(client.x - 20, 50), std::max(client.y - 100, 50));
  // The table fills the tab control's display area (its page).
  if (wxWindow* page = m_tableView->GetParent()) m_tableView->SetSize(page->GetClientSize());
  m_verdictArea->SetSize(10, 75, std::max(client.x - 20, 50), 100);
}

void CTstIndependanceView::OnSize(wxSizeEvent& event) {
  Layout2();
  event.Skip();
}

void CTstIndependanceView::OnPaint(wxPaintEvent&) {
  // A paint handler has to create this object even when there is no text to draw, or the window's
  // area stays marked for repainting.
  wxPaintDC dc(this);
  const wxRect r = m_verdictArea->GetRect();
  dc.SetTextForeground(ColourOf(m_test.colour));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Word-wrapped into the area's width.
  wxString text = wxString::FromUTF8(m_verdict), line;
  int y = r.y;
  for (const wxString& word : wxSplit(text, ' ')) {
    const wxString candidate = line.empty() ? word : line + " " + word;
    // Breaks before the word that would overflow: with a width of 200, a line of 170 that would
    // grow to 215 is drawn and the word starts the next one. The test for an empty line lets a
    // word wider than the area stand alone instead of drawing a blank line first.
    if (!line.empty() && dc.GetTextExtent(candidate).x > r.width) {
      dc.DrawText(line, r.x, y);
      y += dc.GetCharHeight();
      line = word;
    } else {
      line = candidate;
    }
  }
  // The loop draws a line only when the next word overflows, so the last one is still pending
  // here.
  if (!line.empty()) dc.DrawText(line, r.x, y);
}

}  // namespace zizuzoz
