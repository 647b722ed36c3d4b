/*
 * Shows the lines around one key of an open question's corpus and hands them on as a table. The
 * lines are extracted once, in the constructor; sorting reorders m_lines and refills the list from
 * it. Export and portfolio both go through BuildTable, which follows the rows on screen, so they
 * get the order the user sees.
 */
#include "analysis/ouvwindows/ConcordanceView.h"

#include <wx/listctrl.h>
#include <wx/utils.h>

#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/tables/Tableau.h"
#include "platform/ui/Commands.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

COuvConcordanceView::COuvConcordanceView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc,
                                         const COuvConcordanceParam& request, SOuvServices services)
    : wxPanel(parent, wxID_ANY), m_doc(std::move(doc)), m_services(std::move(services)) {
  SetName("COuvConcordanceView");
  // Flag 0 asks for a repeated segment, so the segments must be opened before the extraction below
  // reads them.
  if (request.flag == 0) m_doc->GetCorpus().OpenSegments();
  m_lines = ExtractConcordance(m_doc->GetCorpus(), request.flag == 1, request.value);
  m_title = FormatText(Tx(64284), {m_lines.key});
  m_list = new wxListCtrl(this, kList, wxPoint(0, 0), wxSize(560, 300), wxLC_REPORT);
  m_list->InsertColumn(0, "", wxLIST_FORMAT_LEFT, 30);
  m_list->InsertColumn(1, "", wxLIST_FORMAT_RIGHT, 200);
  m_list->InsertColumn(2, "", wxLIST_FORMAT_CENTRE, 120);
  m_list->InsertColumn(3, "", wxLIST_FORMAT_LEFT, 200);
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortOn(e.GetColumn()); });
  platform::ui::BindCommand(*this, kExportWord, [this] {
    // An empty path means no file was chosen, and nothing is written.
    const std::string path = AskWordPath();
    if (!path.empty()) ExportWord(path);
  });
  platform::ui::BindCommand(*this, kSendToPortfolio, [this] { SendToPortfolio(); });
  // Off while nothing takes tables to the portfolio.
  platform::ui::BindUpdate(*this, kSendToPortfolio,
                           [this](platform::ui::CCmdUI& ui) { ui.Enable(static_cast<bool>(m_services.sendToPortfolio)); });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    m_list->SetSize(GetClientSize());
    e.Skip();
  });
  FillList();
}

void COuvConcordanceView::FillList() {
  m_list->DeleteAllItems();
  for (std::size_t i = 0; i < m_lines.lines.size(); ++i) {
    const COuvConcordanceLine& l = m_lines.lines[i];
    const long item = m_list->InsertItem(static_cast<long>(i), wxString::Format("%d", l.interview));
    m_list->SetItem(item, 1, wxString::FromUTF8(l.left));
    m_list->SetItem(item, 2, wxString::FromUTF8(m_lines.key));
    m_list->SetItem(item, 3, wxString::FromUTF8(l.right));
    // The row remembers its position in m_lines.lines, which BuildTable uses to find the line
    // again.
    m_list->SetItemData(item, static_cast<long>(i));
  }
}

void COuvConcordanceView::SortOn(int column) {
  // Column 2 holds the same key on every row, so it gives nothing to sort by.
  if (column != 0 && column != 1 && column != 3) return;
  SortConcordance(m_lines, column);
  FillList();
}

// Each line becomes a header of three texts, left, key and right. There are no value columns,
// hence one empty vector of cells per line.
std::unique_ptr<CTableau> COuvConcordanceView::BuildTable() const {
  std::vector<std::vector<std::string>> headers;
  for (long i = 0; i < m_list->GetItemCount(); ++i) {
    const COuvConcordanceLine& l = m_lines.lines[static_cast<std::size_t>(m_list->GetItemData(i))];
    headers.push_back({l.left, m_lines.key, l.right});
  }
  return MakeTextTableau(&m_doc->GetStudy(), m_title, headers, {}, {},
                         std::vector<std::vector<double>>(headers.size()), 0);
}

bool COuvConcordanceView::ExportWord(const std::string& path) {
  wxBusyCursor wait;
  return ExportTable(*BuildTable(), path);
}

void COuvConcordanceView::SendToPortfolio() {
  // The table is a temporary destroyed after this call, so the receiver must copy whatever it
  // keeps.
  if (m_services.sendToPortfolio) m_services.sendToPortfolio(*BuildTable());
}

}  // namespace zizuzoz
