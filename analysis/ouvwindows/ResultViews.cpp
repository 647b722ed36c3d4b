/*
 * Turns a question to explain into one result table per response and lists those tables in a tree.
 * A run starts in Recalculate: the derived class reads its controls, the old results are cleared,
 * the derived Compute fills a list of tables, and each table gets a tree row holding its index in
 * m_results. Activating a row leads to OpenResult, which hands a copy of the table to the
 * showTableau service. The derived constructors add the run button and the controls that
 * ReadControls and Compute rely on, so a run needs a fully built window.
 */
#include "analysis/ouvwindows/ResultViews.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvwindows/ResultImages.h"
#include "analysis/openended/Lexical.h"
#include "analysis/ouvwindows/OuvResults.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Ties a tree row to its table by position. The tree control owns this object and deletes it with
// the row, while the table itself stays in m_results.
class CResultData : public wxTreeItemData {
 public:
  explicit CResultData(int index) : index(index) {}
  int index;
};

// String number of the message shown when a run is asked for before a question is chosen.
constexpr unsigned kStrSelectQuestion = 63984;

}  // namespace

// Builds the part common to the result windows. The band between the caption line and y = 150 is
// left free for the controls of the derived constructors.
COuvResultTreeView::COuvResultTreeView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc,
                                       SOuvServices services, const char* name)
    : wxPanel(parent, wxID_ANY), m_doc(std::move(doc)), m_services(std::move(services)) {
  SetName(name);
  new wxStaticText(this, wxID_ANY, WindowText(63705), wxPoint(10, 14));
  new wxStaticText(this, kQuestionCaption, "", wxPoint(150, 14), wxSize(300, -1));
  new wxButton(this, kChoose, "...", wxPoint(460, 8), wxSize(44, -1));
  m_tree = new wxTreeCtrl(this, kTree, wxPoint(10, 150), wxSize(560, 250),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  // The root is hidden but must exist: Recalculate appends its rows under it and ClearResults
  // empties it.
  m_tree->AddRoot("");
  SetResultImages(*m_tree, 3);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseQuestion(); }, kChoose);
  // The derived constructors create this button later. Binding by id on the panel works
  // beforehand, because button events travel up to the parent.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  GreyUnbuiltButtons(*this, m_services, {{kChoose, kQuestionDialog}});
  // A row without item data gives a null cast and opens nothing.
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    if (auto* data = dynamic_cast<CResultData*>(m_tree->GetItemData(e.GetItem()))) OpenResult(data->index);
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    // The tree takes the space below the controls, with a margin of 10 at the sides and bottom: a
    // client area of 600 by 420 gives 580 by 260. The floors of 100 and 60 keep the size positive
    // when the window is very small.
    m_tree->SetSize(10, 150, std::max(c.x - 20, 100), std::max(c.y - 160, 60));
    // Without Skip the event would stop here and wxWidgets could not do its own size handling.
    e.Skip();
  });
}

// The document has closed the results' windows.
COuvResultTreeView::~COuvResultTreeView() = default;

// wxRB_GROUP on the first button starts a new group, so this pair does not switch off radio
// buttons created earlier on the same panel.
void COuvResultTreeView::AddRadios(int y) {
  m_raw = new wxRadioButton(this, kRaw, WindowText(63715), wxPoint(10, y), wxDefaultSize, wxRB_GROUP);
  m_lemmatised = new wxRadioButton(this, kLemmatised, WindowText(63716), wxPoint(200, y));
  m_raw->SetValue(true);
}

// Gives false, meaning plain forms, as long as AddRadios has not run.
bool COuvResultTreeView::Lemmatised() const { return m_lemmatised && m_lemmatised->GetValue(); }

// The dialog works on a request that starts from the current question. Only OK with a non-null
// question changes the choice; any other outcome keeps the previous one.
void COuvResultTreeView::ChooseQuestion() {
  SQuestionChoice request;
  request.mode = 3;
  request.question = m_question;
  if (!m_services.runModal || m_services.runModal(kQuestionDialog, this, &request) != IDOK || !request.question)
    return;
  SetQuestionToExplain(request.question);
}

// Keeps the pointer without owning it, so the question must outlive its use here. Null empties the
// caption and makes the next run ask for a question. Tables already listed stay until that run.
void COuvResultTreeView::SetQuestionToExplain(CQuestionAna* question) {
  m_question = question;
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kQuestionCaption)))
    t->SetLabel(question ? wxString::FromUTF8(question->GetDisplayCaption()) : wxString());
}

// Closes the table windows by the same owner pointer that OpenResult puts on each table. Rows and
// tables are dropped together, since a row left behind would hold an index into an emptied list.
void COuvResultTreeView::ClearResults() {
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_doc->Owner());
  if (m_tree) m_tree->DeleteChildren(m_tree->GetRootItem());
  m_results.clear();
}

// A value out of range or a missing question returns before ClearResults, so the earlier results
// survive both. Past that point they are gone, even when Compute fails.
void COuvResultTreeView::Recalculate() {
  if (!ReadControls()) return;
  if (!m_question) {
    AfxMessageBox(kStrSelectQuestion, MB_OK);
    return;
  }
  wxBusyCursor wait;
  ClearResults();
  // Compute fills this local list, so a run that fails halfway adds neither rows nor tables.
  std::vector<std::unique_ptr<CTableau>> tables;
  // A question that cannot be read ends the run without a message.
  if (!Compute(*m_question, tables)) return;
  for (auto& t : tables) {
    // The index is taken before the push_back below, when the size equals the position the table
    // is about to get: 0 for the first, 1 for the second.
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(t->m_title), kResultTable, kResultTable,
                       new CResultData(static_cast<int>(m_results.size())));
    m_results.push_back(std::move(t));
  }
}

// Ignores an index outside the list. The window gets its own copy, so one row can be opened
// several times and the listed table is left unchanged.
void COuvResultTreeView::OpenResult(int index) {
  if (index < 0 || index >= static_cast<int>(m_results.size()) || !m_services.showTableau) return;
  auto table = std::make_unique<CTableau>(*m_results[static_cast<std::size_t>(index)]);
  table->m_ownedByWindow = 0;
  // Must be the pointer ClearResults passes to closeResultWindowsOf. The cast only adapts its
  // constness to the field.
  table->m_owner = const_cast<void*>(m_doc->Owner());
  m_services.showTableau(std::move(table));
}

namespace {

// Upper bound shared by the spin controls and by ReadControls, so both accept the same range.
constexpr int kLargestCount = 10000;

// One spin control per count, over the range the run accepts, so a value
// typed beyond it is held at its edge.
void AddCountControls(wxWindow* parent, int y, const std::string& label, int id, int low, int value) {
  new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label), wxPoint(10, y + 8));
  new wxSpinCtrl(parent, id, wxEmptyString, wxPoint(170, y), wxDefaultSize, wxSP_ARROW_KEYS, low, kLargestCount, value);
}

}  // namespace

// One class serves both windows: the flag picks the name, the caption of the count and, in
// Compute, the source of the items.
COuvFormeSpecifiqueView::COuvFormeSpecifiqueView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc,
                                                 SOuvServices services, bool segments)
    : COuvResultTreeView(parent, std::move(doc), std::move(services),
                         segments ? "COuvSpeSegmentView" : "COuvFormeSpecifiqueView"),
      m_segments(segments) {
  m_doc->m_title = Tx(64270);
  AddCountControls(this, 38, segments ? Tx(64271) : Tx(64272), kCount, 0, 5);
  AddCountControls(this, 72, Tx(64273), kMinimum, 1, 2);
  AddRadios(108);
  // Segments are made of plain forms: the corpus choice changes nothing for them.
  if (segments) {
    m_raw->Disable();
    m_lemmatised->Disable();
    // Compute takes the segment list from the corpus as it stands, so it has to be opened before
    // the first run.
    m_doc->GetCorpus().OpenSegments();
  }
  auto* run = new wxButton(this, kRecalculate, WindowText(63700), wxPoint(420, 104));
  run->SetDefault();
}

// Stops at the first value refused, so the minimum is not read when the count is out of range.
bool COuvFormeSpecifiqueView::ReadControls() {
  return ReadInteger(*this, kCount, 0, kLargestCount, m_count) && ReadInteger(*this, kMinimum, 1, kLargestCount, m_minimum);
}

// Counts every item by response, turns the counts into test values, then ranks the items
// separately for each response.
bool COuvFormeSpecifiqueView::Compute(CQuestionAna& question, std::vector<std::unique_ptr<CTableau>>& tables) {
  std::vector<std::vector<int>> codes;
  std::string error;
  COuvCorpus& corpus = m_doc->GetCorpus();
  if (!ReadCodesAtLevel(m_doc->GetStudy(), question, m_doc->GetQuestion(), codes, error)) return false;
  const int R = question.GetNbreModalite();
  // Each interview counts under one response only. The list is brought to one entry per answer of
  // the corpus, and -5 marks an interview without a response.
  std::vector<int> first = FirstResponses(codes);
  first.resize(static_cast<std::size_t>(corpus.GetAnswerCount()), -5);
  int rows = 0;
  std::vector<std::int32_t> counts;
  std::vector<double> values;
  if (m_segments) {
    rows = corpus.GetSegmentCount();
    counts = CountSegmentsByCategory(corpus, first, R);
    values = GetSegmentTestValues(counts, rows, R);
  } else {
    rows = corpus.GetFormCount();
    counts = corpus.CountByCategory(Lemmatised(), first, R);
    values = COuvCorpus::GetTestValues(counts, rows, R);
  }
  const std::vector<std::string> captions = ResponseCaptions(question);
  // A row of counts has R + 1 columns, the last being the total over the responses, while a row of
  // values has only R. With R = 3, item 2 and response 1, the value is at 2 * 3 + 1 = 7, the count
  // at 2 * 4 + 1 = 9 and the total at 2 * 4 + 3 = 11.
  const auto W = static_cast<std::size_t>(R + 1);
  for (int r = 0; r < R; ++r) {
    std::vector<std::vector<std::string>> headers;
    std::vector<std::vector<double>> cells;
    // The ranking gives item indices, best value first, at most m_count of them. It takes positive
    // values whose total is strictly above the minimum, so a minimum of 2 needs 3 occurrences. A
    // response with no such item still gets its table, without lines.
    for (std::int32_t e : RankSpecific(values, counts, rows, R, r, m_count, m_minimum)) {
      const auto i = static_cast<std::size_t>(e);
      headers.push_back({m_segments ? corpus.GetSegment(e)->text : corpus.GetForm(e)->text});
      // The cells are the test value, the count within the response and the count over all
      // responses, in the order of the three column captions below.
      cells.push_back({values[i * static_cast<std::size_t>(R) + static_cast<std::size_t>(r)],
                       static_cast<double>(counts[i * W + static_cast<std::size_t>(r)]),
                       static_cast<double>(counts[i * W + static_cast<std::size_t>(R)])});
    }
    tables.push_back(MakeTextTableau(&m_doc->GetStudy(), captions[static_cast<std::size_t>(r)], headers,
                                     {Tx(64274), Tx(64275), Tx(64276)}, {2, 0, 0}, cells,
                                     m_doc->GetStudy().GetInterviewCount()));
  }
  return true;
}

COuvCaracteristiqueView::COuvCaracteristiqueView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc,
                                                 SOuvServices services)
    : COuvResultTreeView(parent, std::move(doc), std::move(services), "COuvCaracteristiqueView") {
  m_doc->m_title = Tx(64277);
  AddCountControls(this, 38, Tx(64278), kCount, 0, 5);
  // This pair and the one from AddRadios each start with wxRB_GROUP, which keeps the two choices
  // independent.
  m_long = new wxRadioButton(this, kLong, WindowText(63721), wxPoint(10, 76), wxDefaultSize, wxRB_GROUP);
  new wxRadioButton(this, kShort, WindowText(63719), wxPoint(200, 76));
  m_long->SetValue(true);
  AddRadios(108);
  auto* run = new wxButton(this, kRecalculate, WindowText(63700), wxPoint(420, 104));
  run->SetDefault();
}

// Only the count can be out of range; Compute reads the radio buttons directly.
bool COuvCaracteristiqueView::ReadControls() { return ReadInteger(*this, kCount, 0, kLargestCount, m_count); }

// Unlike the specific forms, this passes on the whole code list of each interview, not just its
// first response.
bool COuvCaracteristiqueView::Compute(CQuestionAna& question, std::vector<std::unique_ptr<CTableau>>& tables) {
  std::vector<std::vector<int>> codes;
  std::string error;
  COuvCorpus& corpus = m_doc->GetCorpus();
  if (!ReadCodesAtLevel(m_doc->GetStudy(), question, m_doc->GetQuestion(), codes, error)) return false;
  // Answers beyond the codes read get an empty list, so the codes can be indexed by any answer
  // number.
  codes.resize(static_cast<std::size_t>(corpus.GetAnswerCount()));
  const int R = question.GetNbreModalite();
  const auto lists =
      CharacteristicAnswers(corpus, Lemmatised(), m_long->GetValue() ? 0 : 1, codes, R, m_count);
  // The answers as typed, read again from the database.
  COuvSource source;
  MakeOuvSource(m_doc->GetStudy(), m_doc->GetQuestion(), source, error);
  const std::vector<std::string> captions = ResponseCaptions(question);
  for (int r = 0; r < R; ++r) {
    std::vector<std::vector<std::string>> headers;
    std::vector<std::vector<double>> cells;
    // A response past the end of the lists gets a table without lines, which keeps one table per
    // response.
    if (static_cast<std::size_t>(r) < lists.size())
      for (const COuvCharacteristic& c : lists[static_cast<std::size_t>(r)]) {
        const auto i = static_cast<std::size_t>(c.interview);
        // An interview number beyond the answers read gives an empty header instead of an access
        // out of bounds.
        headers.push_back({i < source.answers.size() ? source.answers[i] : std::string()});
        cells.push_back({c.value});
      }
    tables.push_back(MakeTextTableau(&m_doc->GetStudy(), captions[static_cast<std::size_t>(r)], headers,
                                     {Tx(64279)}, {2}, cells, m_doc->GetStudy().GetInterviewCount()));
  }
  return true;
}

}  // namespace zizuzoz
