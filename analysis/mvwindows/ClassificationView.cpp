/*
 * Edits the settings of a classification run, executes it and lists its results in a tree. The
 * buttons work on copies of the run's settings, which are written back only when the dialog ends
 * with OK. Recalculate closes the result windows, clears the run, runs it again, asks for the
 * counts, cuts the tree and refills the list. Each listed entry carries a number that OpenResult
 * turns back into the dendrogram or a class table. The run owns the results, so their windows must
 * be closed before it is cleared.
 */
#include "analysis/mvwindows/ClassificationView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "analysis/mvresults/Requests.h"
#include "analysis/mvwindows/ResultImages.h"
#include "analysis/mvwindows/RunProgress.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

// Ties a tree item to the number OpenResult expects. The tree control owns its item data and
// deletes it with the item, so nothing here frees it.
class CEntry : public wxTreeItemData {
 public:
  explicit CEntry(int index) : index(index) {}
  int index;
};

}  // namespace

CClassificationView::CClassificationView(wxWindow* parent, CEtude& study, int kind, const void* owner,
                                         SViewServices services, ShowTree showTree)
    : wxPanel(parent, wxID_ANY),
      m_study(study),
      m_owner(owner),
      m_services(std::move(services)),
      m_showTree(std::move(showTree)),
      m_run(study, kind) {
  SetName("CClassificationView");
  new wxButton(this, kSelection, WindowText(63704), wxPoint(10, 10));
  new wxButton(this, kInterviews, WindowText(63702), wxPoint(130, 10));
  new wxButton(this, kOptions, WindowText(63701), wxPoint(250, 10));
  new wxButton(this, kRecalculate, WindowText(63700), wxPoint(370, 10));
  m_tree = new wxTreeCtrl(this, kTree, wxPoint(10, 50), wxSize(560, 340),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  // The root is hidden by the style but must exist: every result is appended under it, and
  // Recalculate empties the list by deleting only its children.
  m_tree->AddRoot("");
  SetResultImages(*m_tree, 5);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The dialog gets pointers to these local copies, so a cancelled dialog leaves the run's
    // profiles as they were.
    CProfil edited(m_run.m_active), illustrative(m_run.m_illustrative);
    SProfileRequest request;
    request.profile = &edited;
    request.illustrative = &illustrative;
    request.numeric = m_run.m_kind != 2;
    const int dialog = m_run.m_kind == 2 ? kClosedProfiles : kNumericProfiles;
    if (!m_services.runModal || m_services.runModal(dialog, this, &request) != IDOK) return;
    m_run.m_active = edited;
    m_run.m_illustrative = illustrative;
  }, kSelection);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::vector<std::int32_t> active = m_run.m_activeInterviews, illustrative = m_run.m_illustrativeInterviews;
    SInterviewRequest request{&active, &illustrative};
    if (!m_services.runModal || m_services.runModal(kInterviewDialog, this, &request) != IDOK) return;
    m_run.m_activeInterviews = std::move(active);
    m_run.m_illustrativeInterviews = std::move(illustrative);
  }, kInterviews);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    SClassificationOptions options{m_run.m_kind == 2, m_run.m_mode, m_run.m_seed, m_run.m_startGroups,
                                   m_run.m_useTypology};
    if (!m_services.runModal || m_services.runModal(kOptionsDialog, this, &options) != IDOK) return;
    m_run.m_mode = options.mode;
    m_run.m_seed = options.seed;
    m_run.m_startGroups = options.groups;
    m_run.m_useTypology = options.useTypology;
  }, kOptions);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  // Each button is paired with the dialog it needs. Recalculate is paired with the count dialog
  // because without its answer the run is cleared and nothing is listed. The member is passed
  // since the parameter has been moved from.
  GreyUnbuiltButtons(*this, m_services,
                     {{kSelection, m_run.m_kind == 2 ? kClosedProfiles : kNumericProfiles},
                      {kInterviews, kInterviewDialog}, {kOptions, kOptionsDialog}, {kRecalculate, kGroupCountDialog}});
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    if (auto* data = dynamic_cast<CEntry*>(m_tree->GetItemData(e.GetItem()))) OpenResult(data->index);
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    // The tree follows the window down to a minimum of 100 by 60: a client area of 800 by 500
    // gives 780 by 440.
    m_tree->SetSize(10, 50, std::max(c.x - 20, 100), std::max(c.y - 60, 60));
    e.Skip();
  });
}

void CClassificationView::Recalculate() {
  wxBusyCursor wait;
  // The windows of the previous run point into it: they go first.
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_owner);
  m_tree->DeleteChildren(m_tree->GetRootItem());
  m_run.Clear();
  std::string error;
  // The window goes with the idle time after the run (a top-level window is never deleted in place).
  auto* progress = new CRunProgress(wxGetTopLevelParent(this), platform::strings::LoadString(63248));
  const EClassificationRun status = m_run.Run(error, progress);
  // The progress window is dismissed before a message or the count dialog can appear.
  progress->Destroy();
  // Cancelled: nothing listed, no message.
  if (status != EClassificationRun::kDone) {
    if (const std::string text = m_run.Message(status, error); !text.empty()) AfxMessageBox(text, MB_OK);
    return;
  }
  const std::int32_t n = m_run.Records().elements;
  SGroupCountRequest counts;
  // This points into the run's records, so the run must not be cleared until the dialog has
  // returned.
  counts.shares = &m_run.Records().shares;
  counts.elements = n;
  counts.startShare = m_run.Records().startShare;
  // The starting values stay within the number of elements: 4 elements propose 3 classes and 4
  // groups, 100 propose 5 and 30.
  counts.classes = n < 6 ? n - 1 : 5;
  counts.groups = n < 30 ? n : 30;
  if (!m_services.runModal || m_services.runModal(kGroupCountDialog, this, &counts) != IDOK) {
    m_run.Clear();
    return;
  }
  // The cut is always asked for more groups than classes: an answer of 8 classes and 6 groups
  // becomes 8 and 9.
  if (counts.groups <= counts.classes) counts.groups = counts.classes + 1;
  if (!m_run.Cut(counts.classes, counts.groups, m_owner)) {
    m_run.Clear();
    return;
  }
  m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(m_run.Tree()->m_title), kResultDendrogram, kResultDendrogram, new CEntry(0));
  // Number 0 is taken by the dendrogram, so tables are numbered from 1: the third table, at index
  // 2, carries 3.
  for (std::size_t i = 0; i < m_run.Tables().size(); ++i)
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(m_run.Tables()[i]->m_title), kResultTable, kResultTable,
                       new CEntry(static_cast<int>(i) + 1));
}

// The dendrogram is handed over as the run's own object, while a table window receives a separate
// object made from the run's table. A number outside the list, or a service that is not set, does
// nothing.
void CClassificationView::OpenResult(int index) {
  if (index == 0) {
    if (m_run.Tree() && m_showTree) m_showTree(m_run.Tree());
    return;
  }
  const int t = index - 1;
  if (t < 0 || t >= static_cast<int>(m_run.Tables().size()) || !m_services.showTableau) return;
  std::unique_ptr<CTableau> table = CTableau::CopyCaptionsOnly(*m_run.Tables()[static_cast<std::size_t>(t)]);
  table->m_ownedByWindow = 0;
  // The same owner value is given to closeResultWindowsOf when the run is recalculated.
  table->m_owner = const_cast<void*>(m_owner);
  m_services.showTableau(std::move(table));
}

}  // namespace zizuzoz
