/*
 * Runs a principal components or correspondence analysis on a computed table and lists the outcome
 * as openable entries. The user picks active and illustrative lines and columns, which go straight
 * into m_run, then recalculation prepares the run, asks for a number of axes, computes, and fills
 * the tree. Tree entries carry only a running index, tables first and maps after them, and
 * OpenResult turns that index back into an object of the run. Maps are passed on as pointers into
 * m_run, so the result windows have to be closed before the run is changed.
 */
#include "analysis/mvwindows/AnalyseDirecteView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "analysis/mvresults/Requests.h"
#include "analysis/mvwindows/ResultImages.h"
#include "analysis/mvwindows/RunProgress.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

// Ties a tree item to its position in the results. The tree owns the object and deletes it
// together with the item, so DeleteChildren also frees the entries.
class CEntry : public wxTreeItemData {
 public:
  explicit CEntry(int index) : index(index) {}
  int index;
};

}  // namespace

// The body works with m_services, since the services parameter has already been moved from.
CAnalyseDirecteView::CAnalyseDirecteView(wxWindow* parent, const CTableau& table, int kind, const void* owner,
                                         SViewServices services, ShowMap showMap)
    : wxPanel(parent, wxID_ANY),
      m_owner(owner),
      m_services(std::move(services)),
      m_showMap(std::move(showMap)),
      m_run(table, kind) {
  SetName("CAnalyseDirecteView");
  new wxStaticText(this, wxID_ANY, WindowText(63709), wxPoint(10, 16));
  new wxStaticText(this, kActiveLines, "0", wxPoint(80, 16), wxSize(40, -1));
  new wxStaticText(this, kIllustrativeLines, "0", wxPoint(130, 16), wxSize(40, -1));
  new wxButton(this, kLines, "...", wxPoint(180, 10), wxSize(44, -1));
  new wxStaticText(this, wxID_ANY, WindowText(63728), wxPoint(240, 16));
  new wxStaticText(this, kActiveColumns, "0", wxPoint(320, 16), wxSize(40, -1));
  new wxStaticText(this, kIllustrativeColumns, "0", wxPoint(370, 16), wxSize(40, -1));
  new wxButton(this, kColumns, "...", wxPoint(420, 10), wxSize(44, -1));
  new wxButton(this, kRecalculate, WindowText(63700), wxPoint(480, 10));
  m_tree = new wxTreeCtrl(this, kTree, wxPoint(10, 50), wxSize(560, 340),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  // The root is hidden by the style, but it must exist because results are appended under it.
  m_tree->AddRoot("");
  SetResultImages(*m_tree, 4);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Select(true); }, kLines);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Select(false); }, kColumns);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  // Pairs the buttons with the dialogs they need; it has to follow their creation.
  GreyUnbuiltButtons(*this, m_services,
                     {{kLines, kSelectionDialog}, {kColumns, kSelectionDialog}, {kRecalculate, kAxisDialog}});
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    // An item without a CEntry gives a null cast and is ignored.
    if (auto* data = dynamic_cast<CEntry*>(m_tree->GetItemData(e.GetItem()))) OpenResult(data->index);
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    // A client area of 600 by 400 gives a tree of 580 by 340; the minimums of 100 and 60 keep the
    // size positive in a tiny window.
    m_tree->SetSize(10, 50, std::max(c.x - 20, 100), std::max(c.y - 60, 60));
    e.Skip();
  });
  ShowCounts();
}

void CAnalyseDirecteView::ShowCounts() {
  const std::pair<int, std::size_t> counts[] = {{kActiveLines, m_run.m_activeLines.size()},
                                                {kIllustrativeLines, m_run.m_illustrativeLines.size()},
                                                {kActiveColumns, m_run.m_activeColumns.size()},
                                                {kIllustrativeColumns, m_run.m_illustrativeColumns.size()}};
  for (const auto& [id, n] : counts)
    if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(id))) t->SetLabel(wxString::Format("%zu", n));
}

void CAnalyseDirecteView::Select(bool lines) {
  // The request points at the run's own vectors, so whatever the dialog writes there is in the run
  // at once; OK only refreshes the counters.
  SLineSelection request;
  request.captions = lines ? &m_run.m_lineCaptions : &m_run.m_columnCaptions;
  request.active = lines ? &m_run.m_activeLines : &m_run.m_activeColumns;
  request.illustrative = lines ? &m_run.m_illustrativeLines : &m_run.m_illustrativeColumns;
  if (m_services.runModal && m_services.runModal(kSelectionDialog, this, &request) == IDOK) ShowCounts();
}

void CAnalyseDirecteView::Recalculate() {
  if (m_run.m_kind != 4 && m_run.m_kind != 6) return;
  std::string error;
  // Tested before anything is torn down, so a selection that is too small leaves the earlier
  // results on display. Lines come first: with one line and one column the message is about lines.
  if (m_run.m_activeLines.size() < 2 || m_run.m_activeColumns.size() < 2) {
    AfxMessageBox(m_run.Message(m_run.m_activeLines.size() < 2 ? EDirectRun::kTooFewLines : EDirectRun::kTooFewColumns,
                                error),
                  MB_OK);
    return;
  }
  wxBusyCursor wait;
  // The maps of the previous run point into it.
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_owner);
  m_tree->DeleteChildren(m_tree->GetRootItem());
  // The window goes with the idle time after the run (a top-level window is never deleted in place).
  auto* progress = new CRunProgress(wxGetTopLevelParent(this), platform::strings::LoadString(m_run.m_kind == 6 ? 63965u : 63980u));
  const EDirectRun status = m_run.Prepare(error, progress);
  // Destroyed before the status is tested, so that the cancelled and failed paths close the
  // progress window too.
  progress->Destroy();
  if (status == EDirectRun::kCancelled) return;
  if (status != EDirectRun::kDone) {
    AfxMessageBox(m_run.Message(status, error), MB_OK);
    return;
  }
  const std::vector<double> eigenvalues = m_run.AxisEigenvalues();
  SAxisCountRequest axes = AxisRequest(m_run, eigenvalues);
  // A missing runModal counts as a cancel. Either way the prepared run is emptied, and the tree
  // stays empty.
  if (!m_services.runModal || m_services.runModal(kAxisDialog, this, &axes) != IDOK) {
    m_run.Clear();
    return;
  }
  if (!m_run.Compute(axes.count, m_owner, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  // One counter runs through both loops, which is the numbering OpenResult relies on.
  int index = 0;
  for (const auto& t : m_run.Tables())
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(t->m_title), kResultTable, kResultTable, new CEntry(index++));
  for (const auto& map : m_run.Maps())
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(map->m_title), kResultMap, kResultMap, new CEntry(index++));
}

void CAnalyseDirecteView::OpenResult(int index) {
  // With 3 tables and 2 maps, indexes 0 to 2 are tables and 3 to 4 are maps, so index 4 opens map
  // 4 - 3 = 1. Other indexes do nothing.
  const int tables = static_cast<int>(m_run.Tables().size());
  if (index >= 0 && index < tables) {
    if (!m_services.showTableau) return;
    // The window gets a copy with header lines of its own; the captions are the run's.
    std::unique_ptr<CTableau> table = CTableau::CopyCaptionsOnly(*m_run.Tables()[static_cast<std::size_t>(index)]);
    table->m_ownedByWindow = 0;
    table->m_owner = const_cast<void*>(m_owner);
    m_services.showTableau(std::move(table));
  } else if (index >= tables && index < tables + static_cast<int>(m_run.Maps().size()) && m_showMap) {
    m_showMap(m_run.Maps()[static_cast<std::size_t>(index - tables)].get());
  }
}

}  // namespace zizuzoz
