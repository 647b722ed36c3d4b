/*
 * Runs a factorial analysis on the questions of a study, lists its tables and maps in a tree, and
 * can turn one axis into a new variable. The selection, interview and option dialogs change only
 * the settings in m_run; results already listed stay until the next recalculation. Recalculation
 * resets the old results, prepares the run, asks for the number of axes, computes and then fills
 * the tree, and generation works only on a computed run. Tree entries hold an index that counts
 * tables first and maps after them. Maps are passed on as pointers into m_run, so result windows
 * must close before it is cleared.
 */
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/mvwindows/ResultImages.h"
#include "analysis/mvwindows/RunProgress.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

std::string Str(unsigned id) { return platform::strings::LoadString(id); }

// Holds an index rather than a pointer, so an entry refers to whatever the run holds at that
// position. The tree deletes it with its item.
class CEntry : public wxTreeItemData {
 public:
  explicit CEntry(int index) : index(index) {}
  int index;
};

}  // namespace

// The study is kept by reference and must outlive the view. The owner pointer is never
// dereferenced here; it marks which result windows belong together.
CAnalyseFactorielleView::CAnalyseFactorielleView(wxWindow* parent, CEtude& study, int kind, const void* owner,
                                                 SViewServices services, AddQuestion addQuestion, ShowMap showMap)
    : wxPanel(parent, wxID_ANY),
      m_study(study),
      m_owner(owner),
      m_services(std::move(services)),
      m_addQuestion(std::move(addQuestion)),
      m_showMap(std::move(showMap)),
      m_run(study, kind) {
  SetName("CAnalyseFactorielleView");
  new wxButton(this, kSelection, WindowText(63704), wxPoint(10, 10));
  new wxButton(this, kInterviews, WindowText(63702), wxPoint(130, 10));
  new wxButton(this, kOptions, WindowText(63701), wxPoint(250, 10));
  new wxButton(this, kRecalculate, WindowText(63700), wxPoint(370, 10));
  auto* generate = new wxButton(this, kGenerate, WindowText(63711), wxPoint(490, 10));
  // There is nothing to generate from until a run has been computed; Reset brings the button back
  // to this state.
  generate->Disable();
  m_tree = new wxTreeCtrl(this, kTree, wxPoint(10, 50), wxSize(560, 340),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  m_tree->AddRoot("");
  SetResultImages(*m_tree, 4);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelection(); }, kSelection);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInterviews(); }, kInterviews);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOptions(); }, kOptions);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Generate(); }, kGenerate);
  // The selection button depends on the kind, because numeric and closed questions are chosen in
  // different dialogs. OnSelection makes the same choice, so the two must be changed together.
  GreyUnbuiltButtons(*this, m_services,
                     {{kSelection, m_run.m_kind == 4 ? kNumericProfiles : kClosedProfiles},
                      {kInterviews, kInterviewDialog}, {kOptions, kOptionsDialog}, {kRecalculate, kAxisDialog}});
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    if (auto* data = dynamic_cast<CEntry*>(m_tree->GetItemData(e.GetItem()))) OpenResult(data->index);
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    // The tree keeps a margin below the buttons, and never gets smaller than 100 by 60, even when
    // the subtraction would go negative.
    m_tree->SetSize(10, 50, std::max(c.x - 20, 100), std::max(c.y - 60, 60));
    e.Skip();
  });
}

// Its document closes the result windows when it closes; the maps point into the run.
CAnalyseFactorielleView::~CAnalyseFactorielleView() = default;

void CAnalyseFactorielleView::OnSelection() {
  // The dialog edits copies, so a cancel leaves both profiles of the run as they were. On OK the
  // two are taken over together.
  CProfil edited(m_run.m_active), illustrative(m_run.m_illustrative);
  SProfileRequest request;
  request.profile = &edited;
  request.illustrative = &illustrative;
  request.numeric = m_run.m_kind == 4;
  const int dialog = m_run.m_kind == 4 ? kNumericProfiles : kClosedProfiles;
  if (!m_services.runModal || m_services.runModal(dialog, this, &request) != IDOK) return;
  m_run.m_active = edited;
  m_run.m_illustrative = illustrative;
}

// Kind 4: the missing-value mode; kind 5: 1 prefixes responses with their question's caption.
void CAnalyseFactorielleView::OnOptions() {
  if (m_run.m_kind != 4 && m_run.m_kind != 5) return;
  STypologyOptions options{false, 0, m_run.m_option, m_run.m_kind == 5, false};
  if (!m_services.runModal || m_services.runModal(kOptionsDialog, this, &options) != IDOK) return;
  // Only the mode is read back; the other fields of the record serve to set up the dialog.
  m_run.m_option = options.mode;
}

void CAnalyseFactorielleView::OnInterviews() {
  // Copies again, so that a cancelled dialog cannot leave the run with half-edited interview
  // lists.
  std::vector<std::int32_t> active = m_run.m_activeInterviews, illustrative = m_run.m_illustrativeInterviews;
  SInterviewRequest request{&active, &illustrative};
  if (!m_services.runModal || m_services.runModal(kInterviewDialog, this, &request) != IDOK) return;
  m_run.m_activeInterviews = std::move(active);
  m_run.m_illustrativeInterviews = std::move(illustrative);
}

// Brings the view back to the state without results. Tree entries go along with the run because
// their indexes would otherwise refer to results that no longer exist.
void CAnalyseFactorielleView::Reset() {
  // Windows that show the results go before the results do.
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_owner);
  m_tree->DeleteChildren(m_tree->GetRootItem());
  m_run.Clear();
  FindWindow(kGenerate)->Disable();
}

void CAnalyseFactorielleView::Recalculate() {
  // Kind 4 counts the entries of the profile, the other kind the items behind them. One numeric
  // question gives 1 and is refused, while one closed question with three items gives 3 and
  // passes. The test comes before Reset, so a refusal keeps the earlier results.
  const int active = m_run.m_kind == 4 ? m_run.m_active.GetCount() : m_run.m_active.SumItemCounts();
  if (active < 2) {
    AfxMessageBox(kStrTooFewActiveColumns, MB_OK);
    return;
  }
  wxBusyCursor wait;
  Reset();
  std::string error;
  // The window goes with the idle time after the run (a top-level window is never deleted in place).
  auto* progress = new CRunProgress(wxGetTopLevelParent(this), Str(m_run.m_kind == 4 ? 63980 : 63981));
  const EFactorialRun status = m_run.Prepare(error, progress);
  // Closed before the status is tested, so cancelling or failing does not leave the progress
  // window open.
  progress->Destroy();
  if (status == EFactorialRun::kCancelled) return;
  if (status != EFactorialRun::kDone) {
    AfxMessageBox(m_run.Message(status, error), MB_OK);
    return;
  }
  // The eigenvalues come from the prepared run and are held in a local that lives until the axis
  // dialog has been answered.
  const std::vector<double> eigenvalues = m_run.AxisEigenvalues();
  SAxisCountRequest axes = AxisRequest(m_run, eigenvalues);
  // Cancelling here, or having no runModal, drops the prepared run. The tree is already empty and
  // generation already disabled by Reset.
  if (!m_services.runModal || m_services.runModal(kAxisDialog, this, &axes) != IDOK) {
    m_run.Clear();
    return;
  }
  // On failure the view stays without entries and with generation disabled, since both are set up
  // only below.
  if (!m_run.Compute(axes.count, m_owner, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  // The counter continues from the tables into the maps; OpenResult subtracts the number of tables
  // to get a map's position.
  int index = 0;
  for (const auto& t : m_run.Tables())
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(t->m_title), kResultTable, kResultTable, new CEntry(index++));
  for (const auto& map : m_run.Maps())
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(map->m_title), kResultMap, kResultMap, new CEntry(index++));
  FindWindow(kGenerate)->Enable();  FindWindow(kGenerate)->Enable(DialogBuilt(m_services, kGenerateDialog));
}

void CAnalyseFactorielleView::OpenResult(int index) {
  // With 4 tables, index 3 is the last table and index 4 is map 0. An index outside both ranges,
  // or a map without an m_showMap callback, is ignored.
  const int tables = static_cast<int>(m_run.Tables().size());
  if (index >= 0 && index < tables) {
    if (!m_services.showTableau) return;
    // The window gets a copy with header lines of its own; the captions are the run's.
    std::unique_ptr<CTableau> table = CTableau::CopyCaptionsOnly(*m_run.Tables()[static_cast<std::size_t>(index)]);
    // The copy is handed over by unique_ptr; the owner set on it is the same pointer that Reset
    // passes to closeResultWindowsOf.
    table->m_ownedByWindow = 0;
    table->m_owner = const_cast<void*>(m_owner);
    m_services.showTableau(std::move(table));
  } else if (index >= tables && index < tables + static_cast<int>(m_run.Maps().size()) && m_showMap) {
    m_showMap(m_run.Maps()[static_cast<std::size_t>(index - tables)].get());
  }
}

void CAnalyseFactorielleView::Generate() {
  if (!m_run.Computed()) return;
  SGenerateRequest request;
  // The position in this list is the output number, hence the range 0 to 2 checked after the
  // dialog and passed to AxisValues.
  request.outputs = {Str(63971), Str(63972), Str(63973)};
  // Axes are numbered from 1, so the number of computed axes is also the largest valid axis.
  request.largestAxis = m_run.Axes();
  if (!m_services.runModal || m_services.runModal(kGenerateDialog, this, &request) != IDOK) return;
  // The dialog checks its own fields; a record out of range is still refused here.
  if (request.axis < 1 || request.axis > m_run.Axes() || request.output < 0 || request.output > 2 ||
      request.caption.empty()) {
    AfxMessageBox(RangeMessage(1, m_run.Axes()), MB_OK);
    return;
  }
  CVariableStore store(m_study);
  SMessage error;
  std::unique_ptr<CQuestionAna> question =
      GenerateNumeric(m_study, store, request.caption, m_run.AxisValues(request.output, request.axis), error);
  // A null question means the variable could not be made, and the reason is in error.
  if (!question) {
    AfxMessageBox(Tx(error), MB_OK);
    return;
  }
  // Ownership passes to the callback. Without one, the new question is destroyed on return.
  if (m_addQuestion) m_addQuestion(std::move(question));
}

}  // namespace zizuzoz
