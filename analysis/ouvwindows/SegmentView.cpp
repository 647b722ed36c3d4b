/*
 * Shows the repeated segments of an open question in a list that can be filtered, sorted, searched
 * and exported. Each row carries the index of its segment in the corpus as item data, which
 * survives sorting and is what the concordance receives. Fill chooses the rows by the minimum and
 * calls Sort, which writes their texts; a change of segments, minimum or sub-population therefore
 * goes through Fill, while a column click needs only Sort. Tables for export are built from the
 * corpus and not from the rows.
 */
#include "analysis/ouvwindows/SegmentView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "analysis/mvresults/Requests.h"
#include "analysis/ouvwindows/DictionnaireView.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "platform/ui/Commands.h"
#include "analysis/tables/Traitement.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

COuvSegmentView::COuvSegmentView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc, SOuvServices services)
    : wxPanel(parent, wxID_ANY), m_doc(std::move(doc)), m_services(std::move(services)) {
  SetName("COuvSegmentView");
  {
    // The block limits the busy cursor to opening the segments, which must be done before Fill
    // reads them.
    wxBusyCursor wait;
    m_doc->GetCorpus().OpenSegments();
  }
  m_title = SegmentsTitle(m_doc->GetQuestion());
  m_doc->m_title = m_title;
  m_list = new wxListCtrl(this, kList, wxPoint(7, 7), wxSize(280, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
  m_list->InsertColumn(0, wxString::FromUTF8(Tx(64224)), wxLIST_FORMAT_LEFT, 150);
  m_list->InsertColumn(1, wxString::FromUTF8(Tx(64249)), wxLIST_FORMAT_RIGHT, 60);
  m_list->InsertColumn(2, wxString::FromUTF8(Tx(64112)), wxLIST_FORMAT_RIGHT, 50);
  const int x = 300;
  new wxStaticText(this, wxID_ANY, WindowText(63706), wxPoint(x, 12));
  m_countText = new wxStaticText(this, kCount, "0", wxPoint(x + 70, 12), wxSize(60, -1));
  new wxStaticText(this, wxID_ANY, WindowText(63708), wxPoint(x, 44));
  // The initial text has to agree with the initial m_minimum, because the first Fill runs without
  // reading this control.
  new wxTextCtrl(this, kMinimum, "2", wxPoint(x + 150, 40), wxSize(60, -1), wxTE_PROCESS_ENTER);
  new wxStaticText(this, wxID_ANY, WindowText(63703), wxPoint(x, 76));
  m_subName = new wxStaticText(this, kSubPopulationName, WindowText(63111), wxPoint(x + 120, 76),
                               wxSize(150, -1));
  new wxButton(this, kSubPopulation, "...", wxPoint(x + 274, 70), wxSize(44, -1));
  new wxButton(this, kConcordance, WindowText(63713), wxPoint(x, 108), wxSize(110, -1));
  new wxButton(this, kRead, WindowText(63710), wxPoint(x + 120, 108), wxSize(110, -1));
  new wxButton(this, kFind, WindowText(63712), wxPoint(x, 142), wxSize(110, -1));
  m_findText = new wxTextCtrl(this, kFindText, "", wxPoint(x + 120, 142), wxSize(140, -1), wxTE_PROCESS_ENTER);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseSubPopulation(); }, kSubPopulation);
  GreyUnbuiltButtons(*this, m_services, {{kSubPopulation, kSubPopulationDialog}});
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenConcordance(); }, kConcordance);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Read(); }, kRead);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Find(); }, kFind);
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Find(); }, kFindText);
  // The minimum is read only here, on Enter. Text typed without Enter changes neither the list nor
  // the exports, and a refused value leaves the list as it is.
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    if (ReadControls()) Fill();
  }, kMinimum);
  platform::ui::BindCommand(*this, kExportWord, [this] {
    // An empty path ends the command without writing anything.
    const std::string path = AskWordPath();
    if (!path.empty()) ExportWord(path);
  });
  platform::ui::BindCommand(*this, kSendToPortfolio, [this] { SendToPortfolio(); });
  // Off while nothing takes tables to the portfolio.
  platform::ui::BindUpdate(*this, kSendToPortfolio,
                           [this](platform::ui::CCmdUI& ui) { ui.Enable(static_cast<bool>(m_services.sendToPortfolio)); });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
    // wxWidgets gives -1 for a click outside the columns. The numbers kept are 0 for the text, 1
    // for the frequency and 2 for the number of words.
    if (e.GetColumn() < 0 || e.GetColumn() > 2) return;
    m_sortColumn = e.GetColumn();
    Sort();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Only the height follows the window, with 7 pixels above and below and a floor of 40; the
    // width is fixed because the other controls start at x = 300.
    m_list->SetSize(7, 7, 280, std::max(GetClientSize().y - 14, 40));
    e.Skip();
  });
  // Comes last because it writes to the list and to the count label.
  Fill();
}

bool COuvSegmentView::ReadControls() { return ReadInteger(*this, kMinimum, 0, 9999, m_minimum); }

// Rebuilds the rows from the corpus. They are new and unselected when Sort runs, so a selection
// does not survive a Fill.
void COuvSegmentView::Fill() {
  m_list->DeleteAllItems();
  const COuvCorpus& c = m_doc->GetCorpus();
  long row = 0;
  for (int i = 0; i < c.GetSegmentCount(); ++i) {
    // The minimum is inclusive: with 2, a segment found twice is listed.
    if (c.GetSegment(i)->frequency < m_minimum) continue;
    // The row gets only its segment index here; Sort reads it back and fills in the three columns.
    m_list->SetItemData(m_list->InsertItem(row++, ""), i);
  }
  Sort();
  m_countText->SetLabel(wxString::Format("%ld", row));
}

// Reorders by taking the segment indices out of the rows, sorting them and writing the list again.
// The selection is noted first, since deleting the rows loses it.
void COuvSegmentView::Sort() {
  const COuvCorpus& c = m_doc->GetCorpus();
  const std::vector<long> selected = SelectedData(*m_list);
  std::vector<long> order;
  for (long i = 0; i < m_list->GetItemCount(); ++i) order.push_back(static_cast<long>(m_list->GetItemData(i)));
  // Frequency and size go from large to small, and equal values fall back to the order of the
  // texts. On column 1, frequencies 5, 7, 5 put the 7 first and then the two 5s by text.
  std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
    const COuvSegment* x = c.GetSegment(static_cast<int>(a));
    const COuvSegment* y = c.GetSegment(static_cast<int>(b));
    if (m_sortColumn == 1 && x->frequency != y->frequency) return x->frequency > y->frequency;
    if (m_sortColumn == 2 && x->words.size() != y->words.size()) return x->words.size() > y->words.size();
    return CompareForms(x->text, y->text) < 0;
  });
  m_list->DeleteAllItems();
  for (std::size_t r = 0; r < order.size(); ++r) {
    const COuvSegment* s = c.GetSegment(static_cast<int>(order[r]));
    const long item = m_list->InsertItem(static_cast<long>(r), wxString::FromUTF8(s->text));
    m_list->SetItem(item, 1, wxString::Format("%d", s->frequency));
    m_list->SetItem(item, 2, wxString::Format("%zu", s->words.size()));
    // A newly inserted row has no index yet. Without this the next Sort and the concordance would
    // take the wrong segment.
    m_list->SetItemData(item, order[r]);
    if (std::find(selected.begin(), selected.end(), order[r]) != selected.end())
      m_list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
}

void COuvSegmentView::Find() {
  SelectRowWithText(*m_list, m_findText->GetValue().utf8_string());
}

// Detects the segments again. A failure is shown only if it comes with a text, and the list is
// refilled in both cases so that it matches what the corpus now holds.
void COuvSegmentView::Read() {
  wxBusyCursor wait;
  std::string error;
  if (!m_doc->GetCorpus().RebuildSegments(&error) && !error.empty()) AfxMessageBox(error, MB_OK);
  Fill();
}

// The choice is stored and its name shown only once the service has delivered the values.
// Cancelling or failing leaves the previous sub-population in place.
void COuvSegmentView::ChooseSubPopulation() {
  SChoiceRequest request;
  request.id = m_subPopulation;
  if (!m_services.runModal || m_services.runModal(kSubPopulationDialog, this, &request) != IDOK) return;
  // One value per answer of the corpus, starting at 1.0, for the service to overwrite.
  std::vector<double> values(static_cast<std::size_t>(m_doc->GetCorpus().GetAnswerCount()), 1.0);
  if (!m_services.subPopulation || !m_services.subPopulation(request.id, values)) {
    AfxMessageBox(platform::strings::LoadString(63745), MB_OK);
    return;
  }
  m_subPopulation = request.id;
  m_subName->SetLabel(wxString::FromUTF8(request.name));
  COuvCorpus& c = m_doc->GetCorpus();
  // Segments hidden by the minimum are recounted too, because Fill goes through the whole list
  // again afterwards.
  for (int i = 0; i < c.GetSegmentCount(); ++i) c.GetSegment(i)->CountInSubPopulation(values);
  Fill();
}

// Does nothing without a selected row or without the service.
void COuvSegmentView::OpenConcordance() {
  const std::vector<long> selected = SelectedData(*m_list);
  if (selected.empty() || !m_services.openConcordance) return;
  COuvConcordanceParam request;
  request.question = &m_doc->GetQuestion();
  // This is the segment's index in the corpus, not its row number, so it stays right under any
  // sort.
  request.value = static_cast<std::int32_t>(selected.front());
  request.flag = 0;
  m_services.openConcordance(request);
}

std::unique_ptr<CTableau> COuvSegmentView::BuildTable() const {
  // The lines follow the segment list, not the window's sort.
  COuvTable t = m_doc->GetCorpus().BuildSegmentTable(m_minimum, -1, m_doc->GetQuestion().GetDisplayCaption());
  return MakeOuvTableau(&m_doc->GetStudy(), t);
}

// Builds the table afresh from the last minimum accepted, and gives back the result of the export.
bool COuvSegmentView::ExportWord(const std::string& path) {
  wxBusyCursor wait;
  return ExportTable(*BuildTable(), path);
}

void COuvSegmentView::SendToPortfolio() {
  // In the window's order, as the portfolio computes it again from the definition.
  std::unique_ptr<CTableau> table = MakeOuvTableau(
      &m_doc->GetStudy(),
      m_doc->GetCorpus().BuildSegmentTable(m_minimum, m_sortColumn, m_doc->GetQuestion().GetDisplayCaption()));
  // The definition stores the same minimum and sort column that built the table above. If the two
  // differed, the portfolio would compute another table than the one sent.
  table->SetDefinition(MakeOuvDefinition(m_doc->GetStudy(), kOuvSegments, &m_doc->GetQuestion(), nullptr,
                                         table->m_title, {m_minimum, m_sortColumn}));
  if (m_services.sendToPortfolio) m_services.sendToPortfolio(*table);
}

}  // namespace zizuzoz
