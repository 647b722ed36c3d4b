/*
 * Runs two panels that turn the word forms of an open question's corpus into multivariate results.
 * Each panel owns its document and gathers its input from controls and from dialogs run through
 * the services it was given. Recalculate checks that input, drops the old results, runs an engine,
 * fills m_tables and lists the results in a tree. Every tree item carries only an index, which
 * OpenResult turns back into a table or a map, so the tree and the stored results must change
 * together. The typology panel also keeps the partition of its last run, and Generate needs it to
 * build a new closed question.
 */
#include "analysis/ouvwindows/AnalysisViews.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <charconv>

#include "analysis/multivariate/DescriptionGroupe.h"
#include "analysis/multivariate/MoteurTypologie.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/mvwindows/ResultImages.h"
#include "analysis/mvwindows/RunProgress.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/openended/Listings.h"
#include "analysis/ouvwindows/OuvResults.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Links a tree item to its result by position. The tree control owns the object and deletes it
// with the item, so it holds an index and no pointer to a result.
class CResultData : public wxTreeItemData {
 public:
  explicit CResultData(int index) : index(index) {}
  int index;
};

constexpr unsigned kStrSelectQuestion = 63984;

std::string Str(unsigned id) { return platform::strings::LoadString(id); }

// Replaces the first "%d" by hand rather than through a format call, so a translated text without
// the placeholder comes back unchanged. For group 3, "X %d" gives "X 3".
std::string GroupName(int g) {
  std::string text = Str(kStrGroupN);
  const auto at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(g));
  return text;
}

}  // namespace

COuvCorrespondanceView::COuvCorrespondanceView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc,
                                               SOuvServices services)
    : wxPanel(parent, wxID_ANY), m_doc(std::move(doc)), m_services(std::move(services)) {
  SetName("COuvCorrespondanceView");
  m_doc->m_title = Tx(64280);
  new wxStaticText(this, wxID_ANY, WindowText(63705), wxPoint(10, 14));
  new wxStaticText(this, kQuestionCaption, "", wxPoint(150, 14), wxSize(300, -1));
  new wxButton(this, kChoose, "...", wxPoint(460, 8), wxSize(44, -1));
  m_candidates = new wxListCtrl(this, kCandidates, wxPoint(10, 44), wxSize(220, 200), wxLC_REPORT);
  m_chosen = new wxListCtrl(this, kChosen, wxPoint(290, 44), wxSize(220, 200), wxLC_REPORT);
  for (wxListCtrl* list : {m_candidates, m_chosen}) {
    list->InsertColumn(0, wxString::FromUTF8(Tx(64224)), wxLIST_FORMAT_LEFT, 150);
    list->InsertColumn(1, wxString::FromUTF8(Tx(64249)), wxLIST_FORMAT_RIGHT, 50);
    SetFormImages(*list);
  }
  new wxButton(this, kAdd, ">", wxPoint(240, 100), wxSize(40, -1));
  new wxButton(this, kRemove, "<", wxPoint(240, 140), wxSize(40, -1));
  auto* run = new wxButton(this, kRecalculate, WindowText(63700), wxPoint(10, 254));
  run->SetDefault();
  m_tree = new wxTreeCtrl(this, kTree, wxPoint(10, 290), wxSize(500, 160),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  // The root is hidden and stays for the life of the view: results are its children, and Clear
  // removes only those.
  m_tree->AddRoot("");
  SetResultImages(*m_tree, 4);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseQuestion(); }, kChoose);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(true); }, kAdd);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(false); }, kRemove);
  // Each button is paired with the dialog it depends on. Recalculate is included because it asks
  // for the number of axes halfway through its run.
  GreyUnbuiltButtons(*this, m_services, {{kChoose, kQuestionDialog}, {kRecalculate, kAxisDialog}});
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  m_candidates->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
    m_candidateSort = e.GetColumn();
    SortList(*m_candidates, m_candidateSort);
  });
  m_chosen->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
    m_chosenSort = e.GetColumn();
    SortList(*m_chosen, m_chosenSort);
  });
  // An item without CResultData gives a null pointer here and is ignored.
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    if (auto* data = dynamic_cast<CResultData*>(m_tree->GetItemData(e.GetItem()))) OpenResult(data->index);
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // The tree keeps its height at the bottom, the button above it, the lists above the button.
    const wxSize c = GetClientSize();
    // The tree is 160 high with 10 left below it: a client height of 460 puts its top at 290 and
    // its end at 450. Below a height of 320 the top stays at 150, and the tree runs past the
    // bottom edge instead of covering the lists.
    const int treeTop = std::max(c.y - 170, 150);
    m_tree->SetSize(10, treeTop, std::max(c.x - 20, 100), 160);
    FindWindow(kRecalculate)->Move(10, treeTop - 5 - FindWindow(kRecalculate)->GetSize().y);
    // Leaves 10 between the lists and the button, which itself ends 5 above the tree.
    const int listBottom = treeTop - 15 - FindWindow(kRecalculate)->GetSize().y;
    m_candidates->SetSize(10, 44, 220, std::max(listBottom - 44, 40));
    m_chosen->SetSize(290, 44, 220, std::max(listBottom - 44, 40));
    e.Skip();
  });
  const COuvCorpus& c = m_doc->GetCorpus();
  // Forms that are not in use are never offered. The first sort is by frequency, as
  // m_candidateSort starts at 1.
  for (int i = 0; i < c.GetFormCount(); ++i)
    if (c.GetForm(i)->inUse) AddItem(*m_candidates, i);
  SortList(*m_candidates, m_candidateSort);
}

// The document has closed the windows of the maps first.
COuvCorrespondanceView::~COuvCorrespondanceView() = default;

// Appends one form as a row. The item data holds the form's corpus index, which is how sorting,
// moving and Recalculate identify a row whatever its position. The entry must be a valid index,
// since the form is read without a check. Image 0 marks a lemma and image 1 any other kind.
void COuvCorrespondanceView::AddItem(wxListCtrl& list, int entry) {
  const COuvForme* f = m_doc->GetCorpus().GetForm(entry);
  const long item = list.InsertItem(list.GetItemCount(), wxString::FromUTF8(f->text),
                                    f->GetKind() == COuvForme::lemma ? 0 : 1);
  list.SetItem(item, 1, wxString::Format("%d", f->frequency));
  list.SetItemData(item, entry);
}

// Sorts the corpus indexes and rebuilds the rows from them. Column 0 orders by text; any other
// column puts the highest frequency first and settles ties by text, so frequencies 7, 12, 7 become
// 12, 7, 7 with the two sevens in text order. The rebuilt rows lose their selection.
void COuvCorrespondanceView::SortList(wxListCtrl& list, int column) {
  std::vector<long> order;
  for (long i = 0; i < list.GetItemCount(); ++i) order.push_back(static_cast<long>(list.GetItemData(i)));
  const COuvCorpus& c = m_doc->GetCorpus();
  std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
    const COuvForme* x = c.GetForm(static_cast<int>(a));
    const COuvForme* y = c.GetForm(static_cast<int>(b));
    if (column != 0 && x->frequency != y->frequency) return x->frequency > y->frequency;
    return CompareForms(x->text, y->text) < 0;
  });
  // The indexes were copied to order beforehand, because the item data disappears with the rows.
  list.DeleteAllItems();
  for (long entry : order) AddItem(list, static_cast<int>(entry));
}

// Moves the selected rows to the other list, so that a form is in one list at a time. The source
// keeps its order when rows leave it, so only the receiving list is sorted again, by its own last
// chosen column.
void COuvCorrespondanceView::Move(bool toChosen) {
  wxListCtrl& from = toChosen ? *m_candidates : *m_chosen;
  wxListCtrl& to = toChosen ? *m_chosen : *m_candidates;
  for (long entry : SelectedData(from)) {
    AddItem(to, static_cast<int>(entry));
    // Looked up by corpus index, not by row number, because each deletion shifts the rows below
    // it.
    from.DeleteItem(from.FindItem(-1, static_cast<wxUIntPtr>(entry)));
  }
  SortList(to, toChosen ? m_chosenSort : m_candidateSort);
}

// The dialog starts from the current question. A missing service, a cancelled dialog or an empty
// choice leaves that question in place, and results already shown stay until the next Recalculate.
void COuvCorrespondanceView::ChooseQuestion() {
  SQuestionChoice request;
  request.mode = 0;
  request.question = m_question;
  if (!m_services.runModal || m_services.runModal(kQuestionDialog, this, &request) != IDOK || !request.question)
    return;
  SetQuestionToExplain(request.question);
}

// Keeps a plain pointer without taking ownership, so the question must outlive its use here. Null
// empties the caption and makes Recalculate ask for a question.
void COuvCorrespondanceView::SetQuestionToExplain(CQuestionAna* question) {
  m_question = question;
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kQuestionCaption)))
    t->SetLabel(question ? wxString::FromUTF8(question->GetDisplayCaption()) : wxString());
}

// Result windows are closed first, because map windows were given pointers to maps that m_run
// owns. Resetting m_run earlier would leave them pointing at destroyed objects.
void COuvCorrespondanceView::Clear() {
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_doc->Owner());
  if (m_tree) m_tree->DeleteChildren(m_tree->GetRootItem());
  m_tables.clear();
  m_run.reset();
}

// Works in two stages: Prepare yields the eigenvalues, the user picks a number of axes from them,
// then Compute produces the tables and maps. The checks on the question and the words come before
// Clear, so a refusal there keeps the previous results. Any later exit leaves the view empty with
// m_run null.
void COuvCorrespondanceView::Recalculate() {
  if (!m_question) {
    AfxMessageBox(kStrSelectQuestion, MB_OK);
    return;
  }
  if (m_chosen->GetItemCount() < 3) {
    AfxMessageBox(platform::strings::LoadString(63746), MB_OK);
    return;
  }
  wxBusyCursor wait;
  Clear();
  std::vector<std::int32_t> lines;
  // The table's lines follow the order in which the chosen list is currently sorted.
  for (long i = 0; i < m_chosen->GetItemCount(); ++i) lines.push_back(static_cast<std::int32_t>(m_chosen->GetItemData(i)));
  std::vector<std::vector<int>> codes;
  std::string error;
  if (!ReadCodesAtLevel(m_doc->GetStudy(), *m_question, m_doc->GetQuestion(), codes, error)) return;
  const COuvCorpus& corpus = m_doc->GetCorpus();
  const int m = m_question->GetNbreModalite();
  std::vector<int> first = FirstResponses(codes);
  const std::vector<double> data = BuildCorrespondenceTable(corpus, lines, first, m);
  std::vector<std::vector<std::string>> headers;
  std::vector<std::vector<double>> cells;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    headers.push_back({corpus.GetForm(lines[i])->text});
    cells.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(m)),
                       data.begin() + static_cast<std::ptrdiff_t>((i + 1) * static_cast<std::size_t>(m)));
  }
  const std::vector<std::string> responses = ResponseCaptions(*m_question);
  std::unique_ptr<CTableau> table = MakeTextTableau(&m_doc->GetStudy(), Str(63966), headers, responses,
                                                    std::vector<std::int16_t>(responses.size(), 0), cells,
                                                    m_doc->GetStudy().GetInterviewCount());
  m_run = std::make_unique<CDirectRun>(*table, 6);
  auto* progress = new CRunProgress(wxGetTopLevelParent(this), Str(63965));
  const EDirectRun status = m_run->Prepare(error, progress);
  progress->Destroy();
  // A cancelled run ends without a message, since the user asked for it; other failures are
  // reported.
  if (status == EDirectRun::kCancelled) {
    m_run.reset();
    return;
  }
  if (status != EDirectRun::kDone) {
    AfxMessageBox(m_run->Message(status, error), MB_OK);
    m_run.reset();
    return;
  }
  const std::vector<double> eigenvalues = m_run->AxisEigenvalues();
  // The request is filled with the eigenvalues before the dialog opens, and axes.count is read
  // back only after it closes with OK.
  SAxisCountRequest axes = AxisRequest(*m_run, eigenvalues);
  if (!m_services.runModal || m_services.runModal(kAxisDialog, this, &axes) != IDOK) {
    m_run.reset();
    return;
  }
  if (!m_run->Compute(axes.count, m_doc->Owner(), error)) {
    AfxMessageBox(error.empty() ? Str(63212) : error, MB_OK);
    m_run.reset();
    return;
  }
  // The data first, then the results by lines and columns side by side.
  std::unique_ptr<CTableau> dataTable = std::move(table);
  // Only the pointer moves; the table that m_run was built on stays at the same address.
  dataTable->m_title = Tx(64281);
  m_tables.push_back(std::move(dataTable));
  // This list of titles fixes the order of the tree, whatever order the run produced. Tables are
  // matched by their translated title, and a title without a match adds nothing. Copies are stored
  // because m_run keeps its own tables.
  for (unsigned title : {63970u, 63971u, 63974u, 63972u, 63975u, 63973u, 63976u})
    for (const auto& t : m_run->Tables())
      if (t->m_title == Str(title)) m_tables.push_back(CTableau::CopyCaptionsOnly(*t));
  // Shares are percentages: the eigenvalues' information and every quality and contribution.
  for (std::size_t i = 1; i < m_tables.size(); ++i) {
    CTableau& t = *m_tables[i];
    // Index 0, the data table, is skipped by the loop. Tables 63971 and 63974 keep all their
    // codes, and 63970 keeps the code of column 0 only: with three columns, columns 1 and 2 get
    // code 1.
    const bool shares = t.m_title != Str(63971) && t.m_title != Str(63974);
    for (std::int32_t c = 0; c < t.m_columns && shares; ++c)
      if (t.m_title != Str(63970) || c > 0) t.SetCodeAt(c, 1);
  }
  for (std::size_t i = 0; i < m_tables.size(); ++i) {
    m_tables[i]->m_baseTotal = m_doc->GetStudy().GetInterviewCount();
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(m_tables[i]->m_title), kResultTable, kResultTable,
                       new CResultData(static_cast<int>(i)));
  }
  // The lines are words: their names are shown, unlike interviews'.
  for (const auto& map : m_run->Maps()) map->m_presentation.m_linePoints.m_labelVisible = 1;
  // Map indexes continue after those of the tables: with 8 tables, the first map gets index 8.
  for (std::size_t i = 0; i < m_run->Maps().size(); ++i)
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(m_run->Maps()[i]->m_title), kResultMap, kResultMap,
                       new CResultData(static_cast<int>(m_tables.size() + i)));
}

// Splits the index range between tables and maps. With 8 tables and 3 maps, 0 to 7 open a table, 8
// to 10 a map, and anything else does nothing. A table window receives its own copy, marked with
// the same owner that Clear uses to close windows. A map window receives a pointer to the map held
// by m_run, valid only until the next Clear.
void COuvCorrespondanceView::OpenResult(int index) {
  const int tables = static_cast<int>(m_tables.size());
  if (index >= 0 && index < tables) {
    if (!m_services.showTableau) return;
    auto table = std::make_unique<CTableau>(*m_tables[static_cast<std::size_t>(index)]);
    table->m_ownedByWindow = 0;
    table->m_owner = const_cast<void*>(m_doc->Owner());
    m_services.showTableau(std::move(table));
  } else if (m_run && index >= tables && index < tables + static_cast<int>(m_run->Maps().size()) &&
             m_services.showMapping) {
    m_services.showMapping(m_run->Maps()[static_cast<std::size_t>(index - tables)].get());
  }
}

COuvTypologieView::COuvTypologieView(wxWindow* parent, std::unique_ptr<COuvDictionnaireDoc> doc,
                                     SOuvServices services)
    : wxPanel(parent, wxID_ANY), m_doc(std::move(doc)), m_services(std::move(services)) {
  SetName("COuvTypologieView");
  m_doc->m_title = Str(63316);
  new wxStaticText(this, wxID_ANY, WindowText(63729), wxPoint(130, 4));
  new wxStaticText(this, wxID_ANY, WindowText(63723), wxPoint(180, 4));
  new wxStaticText(this, wxID_ANY, WindowText(63720), wxPoint(10, 24));
  new wxStaticText(this, kActiveCount, "0", wxPoint(130, 24), wxSize(40, -1));
  new wxStaticText(this, kIllustrativeCount, "0", wxPoint(180, 24), wxSize(40, -1));
  new wxButton(this, kForms, WindowText(63734), wxPoint(240, 18));
  new wxStaticText(this, wxID_ANY, WindowText(63707), wxPoint(10, 60));
  // One spin control over the counts a typology takes; the buttons follow its width.
  m_groupsSpin = new wxSpinCtrl(this, kGroups, wxEmptyString, wxPoint(140, 52), wxDefaultSize, wxSP_ARROW_KEYS,
                                kMinGroups, kMaxGroups, 5);
  int x = m_groupsSpin->GetRect().GetRight() + 12;
  for (const auto& [id, text] : {std::pair{kRecalculate, 63700}, {kOptions, 63701}, {kGenerate, 63711}}) {
    auto* button = new wxButton(this, id, WindowText(text), wxPoint(x, 56));
    x = button->GetRect().GetRight() + 8;
  }
  m_tree = new wxTreeCtrl(this, kTree, wxPoint(10, 100), wxSize(560, 300),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  m_tree->AddRoot("");
  SetResultImages(*m_tree, 4);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseForms(); }, kForms);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseOptions(); }, kOptions);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Generate(); }, kGenerate);
  GreyUnbuiltButtons(*this, m_services, {{kForms, kFormDialog}, {kOptions, kOptionsDialog}});
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    if (auto* data = dynamic_cast<CResultData*>(m_tree->GetItemData(e.GetItem()))) OpenResult(data->index);
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    // The tree takes all the space below y = 100 with a margin of 10, but never shrinks below 100
    // by 60.
    m_tree->SetSize(10, 100, std::max(c.x - 20, 100), std::max(c.y - 110, 60));
    e.Skip();
  });
}

// Members are destroyed in reverse order of declaration, so the tables go before m_captions, which
// they ask for their captions, and the document goes last.
COuvTypologieView::~COuvTypologieView() = default;

// The dialog edits copies of the two lists, so cancelling changes nothing. The new lists count
// from the next Recalculate; results on screen still describe the old ones.
void COuvTypologieView::ChooseForms() {
  std::vector<std::int32_t> active = m_active, illustrative = m_illustrative;
  // The request points at local variables and is valid only while the modal call runs.
  SOuvFormSelection request{&active, &illustrative, &m_doc->GetCorpus()};
  if (!m_services.runModal || m_services.runModal(kFormDialog, this, &request) != IDOK) return;
  // Only entries of the corpus are kept.
  auto valid = [this](std::vector<std::int32_t>& list) {
    // With 50 forms in the corpus, indexes 0 to 49 stay. Recalculate later uses them to fetch
    // forms without checking them again.
    std::erase_if(list, [this](std::int32_t e) { return e < 0 || e >= m_doc->GetCorpus().GetFormCount(); });
  };
  valid(active);
  valid(illustrative);
  m_active = std::move(active);
  m_illustrative = std::move(illustrative);
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kActiveCount))) t->SetLabel(wxString::Format("%zu", m_active.size()));
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kIllustrativeCount)))
    t->SetLabel(wxString::Format("%zu", m_illustrative.size()));
}

// Passes the current settings in and reads three of them back on OK only. Nothing is recalculated
// here.
void COuvTypologieView::ChooseOptions() {
  STypologyOptions options{m_stability, m_number, m_mode, true, true};
  if (!m_services.runModal || m_services.runModal(kOptionsDialog, this, &options) != IDOK) return;
  m_stability = options.stability;
  m_number = options.number;
  m_mode = options.mode;
}

// The tables are cleared before m_captions because they look their captions up there. Emptying the
// partition also disables Generate until a run succeeds again.
void COuvTypologieView::Clear() {
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_doc->Owner());
  if (m_tree) m_tree->DeleteChildren(m_tree->GetRootItem());
  m_tables.clear();
  m_captions.Clear();
  m_partition.clear();
}

// Both refusals come before Clear and keep the previous results. A run that fails or is cancelled
// comes after it and leaves the view empty.
void COuvTypologieView::Recalculate() {
  const int groups = m_groupsSpin->GetValue();
  // Below two groups there is nothing to partition: refused with the range message.
  std::string message;
  if (!CheckGroupCount(groups, message)) {
    AfxMessageBox(message, MB_OK);
    return;
  }
  if (m_active.empty()) {
    AfxMessageBox(kStrTooFewActiveColumns, MB_OK);
    return;
  }
  wxBusyCursor wait;
  Clear();
  const COuvCorpus& corpus = m_doc->GetCorpus();
  // The active words form the first columns and the illustrative ones follow. The engine and the
  // group descriptions both read this buffer through a raw pointer, so it must live to the end of
  // the method.
  const std::vector<std::uint8_t> presence = BuildPresenceTable(corpus, m_active, m_illustrative);
  const auto n = static_cast<std::int32_t>(corpus.GetAnswerCount());
  const auto p = static_cast<std::int32_t>(m_active.size()), q = static_cast<std::int32_t>(m_illustrative.size());
  CMoteurTypologieKhi2 engine(n, 0, p, q, presence.data());
  std::vector<CMoteurTypologie::SRowResult> rows;
  std::vector<CMoteurTypologie::SGroupResult> results;
  // The window goes with the idle time after the run (a top-level window is never deleted in place).
  auto* progress = new CRunProgress(wxGetTopLevelParent(this), Str(63316));
  engine.SetProgress(progress);
  const bool ran = engine.Run(groups, rows, results, m_stability, m_number);
  // Detached before the window goes, so that the engine keeps no pointer to it.
  engine.SetProgress(nullptr);
  progress->Destroy();
  if (!ran) {
    if (!engine.Cancelled()) AfxMessageBox(engine.GetError(), MB_OK);
    return;
  }
  // Stored only after a successful run, so Generate uses the count that belongs to the partition
  // even if the spin control has changed since.
  m_groups = groups;
  // Same order as the columns of presence, so words[w] names column w. With 3 active words,
  // words[3] is the first illustrative one.
  std::vector<std::string> words;
  for (const auto* list : {&m_active, &m_illustrative})
    for (std::int32_t e : *list) words.push_back(corpus.GetForm(e)->text);
  CEtude& study = m_doc->GetStudy();
  // The tables ask their captions of the view's caption lists.
  const auto table = [&](const std::string& title, const std::vector<std::vector<std::string>>& lines,
                         std::vector<std::string> columns, const std::vector<std::int16_t>& codes,
                         const std::vector<std::vector<double>>& values) {
    std::vector<std::string> captions;
    for (const auto& l : lines) captions.push_back(l.empty() ? std::string() : l.front());
    // Taken before columns is moved into the table, after which its size can't be relied on.
    const std::size_t width = columns.size();
    auto t = MakeCaptionedTable(&study, m_captions, title, std::move(captions), std::move(columns), codes);
    for (std::size_t r = 0; r < values.size(); ++r)
      for (std::size_t c = 0; c < width && c < values[r].size(); ++c)
        t->SetValue(static_cast<int>(r), static_cast<int>(c), values[r][c]);
    t->m_baseTotal = n;
    return t;
  };
  std::vector<std::vector<std::string>> headers;
  std::vector<std::vector<double>> cells;
  // One line per group, plus a closing line read from the entry after the last group. For 5
  // groups, g = 6 reads results[5]. A line without a result gets -999999.99 in its four cells.
  for (int g = 1; g <= groups + 1; ++g) {
    headers.push_back({g <= groups ? GroupName(g) : Str(63238)});
    const std::size_t at = static_cast<std::size_t>(g - 1);
    cells.push_back(at < results.size() ? std::vector<double>{results[at].size, results[at].percent,
                                                              results[at].inertia, results[at].explained}
                                        : std::vector<double>(4, -999999.99));
  }
  m_tables.push_back(table(Str(63308), headers, {Str(63101), Str(63309), Str(63310), Str(63311)}, {0, 1, 2, 1}, cells));
  study.LoadInterviewNames();
  headers.clear();
  cells.clear();
  // Groups count from 1, so 0 remains for an interview the engine returned no row for.
  m_partition.assign(static_cast<std::size_t>(n), 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto i = static_cast<int>(r);
    // An interview without a name is shown by its number from 1: row 0 becomes "1".
    headers.push_back({i < study.GetInterviewNameCount() ? study.GetInterviewName(i) : std::to_string(i + 1)});
    cells.push_back({rows[r].group, rows[r].distance});
    if (r < m_partition.size()) m_partition[r] = static_cast<std::int32_t>(rows[r].group);
  }
  m_tables.push_back(table(Str(63312), headers, {Str(63315), Str(63314)}, {0, 2}, cells));
  std::vector<std::int32_t> all(static_cast<std::size_t>(n));
  for (std::int32_t r = 0; r < n; ++r) all[static_cast<std::size_t>(r)] = r;
  for (int g = 1; g <= groups; ++g) {
    // Flags the members of group g, one byte per interview, while size counts them.
    std::vector<std::uint8_t> in(static_cast<std::size_t>(n), 0);
    double size = 0;
    for (std::size_t r = 0; r < rows.size() && r < in.size(); ++r)
      if (rows[r].group == g) {
        in[r] = 1;
        ++size;
      }
    const std::vector<double> d = DescribeClosedGroup(presence.data(), p + q, all, in);
    headers.clear();
    cells.clear();
    // The description holds four values per word, in the order of the four column titles below:
    // word 2 takes d[8] to d[11].
    for (std::size_t w = 0; w < words.size(); ++w) {
      headers.push_back({words[w]});
      cells.emplace_back(d.begin() + static_cast<std::ptrdiff_t>(w * 4), d.begin() + static_cast<std::ptrdiff_t>(w * 4 + 4));
    }
    m_tables.push_back(table(GroupName(g), headers, {Str(63250), Str(63251), Str(63252), Str(63253)}, {2, 0, 2, 2}, cells));
    // Replaces the interview count set by the helper, as this table describes one group only.
    m_tables.back()->m_baseTotal = size;
  }
  // Table 0 is the summary of the groups, table 1 lists the interviews, and group g is at g + 1.
  // Five groups give seven tables.
  for (std::size_t i = 0; i < m_tables.size(); ++i)
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(m_tables[i]->m_title), kResultTable, kResultTable,
                       new CResultData(static_cast<int>(i)));
}

// The window receives a separate copy, so m_tables can be cleared independently. The owner is set
// to the value that Clear passes when it closes windows.
void COuvTypologieView::OpenResult(int index) {
  if (index < 0 || index >= static_cast<int>(m_tables.size()) || !m_services.showTableau) return;
  std::unique_ptr<CTableau> table = CTableau::CopyCaptionsOnly(*m_tables[static_cast<std::size_t>(index)]);
  table->m_ownedByWindow = 0;
  table->m_owner = const_cast<void*>(m_doc->Owner());
  m_services.showTableau(std::move(table));
}

// Does nothing without a partition. The user is asked again until the caption is unused or the
// input is cancelled, and the text typed last is offered again each time.
void COuvTypologieView::Generate() {
  if (m_partition.empty()) return;
  CEtude& study = m_doc->GetStudy();
  std::string caption;
  for (;;) {
    if (!InputText(kStrNewQuestionCaption, caption, -1, this)) return;
    if (!study.QuestionNameExists(caption)) break;
    AfxMessageBox(kStrCaptionInUse, MB_OK);
  }
  CVariableStore store(study);
  SMessage error;
  std::unique_ptr<CQuestionAna> question = GeneratePartition(study, store, caption, m_groups, m_partition, error);
  // The question joins the study only once everything about it is stored.
  if (!question) {
    AfxMessageBox(Tx(error), MB_OK);
    return;
  }
  // Ownership of the question passes to the service.
  if (m_services.addQuestion) m_services.addQuestion(std::move(question));
}

}  // namespace zizuzoz
