/*
 * Sets up a typology, runs it with a progress window and can turn the resulting groups into a new
 * question. The selection, interview and option dialogs change m_run only after OK, and nothing is
 * computed until Recalculate. That call fills the tree with one item per table, and OpenResult
 * shows the table behind an item. Generate relies on the partition of a finished run and hands the
 * new question to m_addQuestion. The kind given at construction decides which profile dialog opens
 * and how the selected columns are counted.
 */
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <charconv>

#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/mvwindows/ResultImages.h"
#include "analysis/mvwindows/RunProgress.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

// Carries the index of a table in m_run.Tables(); the tree deletes it together with its item.
class CResultData : public wxTreeItemData {
 public:
  explicit CResultData(int index) : index(index) {}
  int index;
};

}  // namespace

CTypologieView::CTypologieView(wxWindow* parent, CEtude& study, int kind, const void* owner, SViewServices services,
                               AddQuestion addQuestion)
    : wxPanel(parent, wxID_ANY),
      m_study(study),
      m_owner(owner),
      m_services(std::move(services)),
      m_addQuestion(std::move(addQuestion)),
      m_run(study, kind) {
  SetName("CTypologieView");
  new wxButton(this, kSelection, WindowText(63704), wxPoint(10, 10));
  new wxStaticText(this, kActiveCount, "0", wxPoint(130, 16), wxSize(40, -1));
  new wxStaticText(this, kIllustrativeCount, "0", wxPoint(180, 16), wxSize(40, -1));
  new wxButton(this, kInterviews, WindowText(63702), wxPoint(10, 46));
  // Shows all interviews of the study as active, and none as illustrative, until the interview
  // dialog is confirmed.
  new wxStaticText(this, kActiveInterviews, wxString::Format("%d", study.GetInterviewCount()), wxPoint(130, 52),
                   wxSize(40, -1));
  new wxStaticText(this, kIllustrativeInterviews, "0", wxPoint(180, 52), wxSize(40, -1));
  new wxStaticText(this, wxID_ANY, WindowText(63707), wxPoint(240, 16));
  // One spin control over the counts a typology takes.
  m_groups = new wxSpinCtrl(this, kGroups, wxEmptyString, wxPoint(370, 8), wxDefaultSize, wxSP_ARROW_KEYS,
                            kMinGroups, kMaxGroups, 5);
  new wxButton(this, kOptions, WindowText(63701), wxPoint(240, 46));
  new wxButton(this, kRecalculate, WindowText(63700), wxPoint(360, 46));
  new wxButton(this, kGenerate, WindowText(63733), wxPoint(480, 46));
  m_tree = new wxTreeCtrl(this, kTree, wxPoint(10, 90), wxSize(560, 300),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  m_tree->AddRoot("");
  SetResultImages(*m_tree, 4);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelection(); }, kSelection);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOptions(); }, kOptions);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInterviews(); }, kInterviews);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Generate(); }, kGenerate);
  GreyUnbuiltButtons(*this, m_services,
                     {{kSelection, m_run.m_kind == 0 ? kClosedProfiles : kNumericProfiles},
                      {kInterviews, kInterviewDialog},
                      {kOptions, kOptionsDialog}});
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    // An item without this data gives a null cast and is ignored.
    if (auto* data = dynamic_cast<CResultData*>(m_tree->GetItemData(e.GetItem()))) OpenResult(data->index);
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    m_tree->SetSize(10, 90, std::max(c.x - 20, 100), std::max(c.y - 100, 60));
    e.Skip();
  });
}

// Kind 0 counts the items of the selected questions, other kinds the questions themselves.
// Recalculate measures the active side in the same way for its minimum of 2, so the number shown
// is the one that is tested.
void CTypologieView::ShowCounts() {
  const bool closed = m_run.m_kind == 0;
  const int active = closed ? m_run.m_active.SumItemCounts() : m_run.m_active.GetCount();
  const int illustrative = closed ? m_run.m_illustrative.SumItemCounts() : m_run.m_illustrative.GetCount();
  // These labels are not kept as members, so they are looked up by id among the panel's children;
  // the cast skips a window that is missing or of another type.
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kActiveCount))) t->SetLabel(wxString::Format("%d", active));
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kIllustrativeCount)))
    t->SetLabel(wxString::Format("%d", illustrative));
}

void CTypologieView::OnSelection() {
  // Both profiles are edited as copies and stored together, so a cancelled dialog cannot leave one
  // changed without the other.
  CProfil edited(m_run.m_active), illustrative(m_run.m_illustrative);
  SProfileRequest request;
  request.profile = &edited;
  request.illustrative = &illustrative;
  request.numeric = m_run.m_kind != 0;
  const int dialog = m_run.m_kind == 0 ? kClosedProfiles : kNumericProfiles;
  if (!m_services.runModal || m_services.runModal(dialog, this, &request) != IDOK) return;
  m_run.m_active = edited;
  m_run.m_illustrative = illustrative;
  ShowCounts();
}

void CTypologieView::OnInterviews() {
  // The request holds pointers to these locals, which must live until the dialog returns. They are
  // moved into m_run only after OK.
  std::vector<std::int32_t> active = m_run.m_activeInterviews, illustrative = m_run.m_illustrativeInterviews;
  SInterviewRequest request{&active, &illustrative};
  if (!m_services.runModal || m_services.runModal(kInterviewDialog, this, &request) != IDOK) return;
  m_run.m_activeInterviews = std::move(active);
  m_run.m_illustrativeInterviews = std::move(illustrative);
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kActiveInterviews)))
    t->SetLabel(wxString::Format("%zu", m_run.m_activeInterviews.size()));
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kIllustrativeInterviews)))
    t->SetLabel(wxString::Format("%zu", m_run.m_illustrativeInterviews.size()));
}

void CTypologieView::OnOptions() {
  // Tells the dialog whether the kind is 0, and takes back only the stability, the number and the
  // mode.
  STypologyOptions options{m_run.m_stability, m_run.m_number, m_run.m_mode, m_run.m_kind == 0};
  if (!m_services.runModal || m_services.runModal(kOptionsDialog, this, &options) != IDOK) return;
  m_run.m_stability = options.stability;
  m_run.m_number = options.number;
  m_run.m_mode = options.mode;
}

// Runs the typology for kinds 0 and 1 and does nothing for others. The checks come first; after
// them the old windows and tree items go before the run, because they show or index tables that it
// replaces.
void CTypologieView::Recalculate() {
  if (m_run.m_kind != 0 && m_run.m_kind != 1) return;
  m_run.m_groups = m_groups->GetValue();
  // A refused run leaves the previous results and their windows as they are.
  const bool closed = m_run.m_kind == 0;
  const int active = closed ? m_run.m_active.SumItemCounts() : m_run.m_active.GetCount();
  // An empty text means that the number of groups is accepted; otherwise the text is the message
  // to show.
  if (!CheckGroupCount(m_run.m_groups).empty()) {
    AfxMessageBox(CheckGroupCount(m_run.m_groups), MB_OK);
    return;
  }
  if (active < 2) {
    AfxMessageBox(kStrTooFewActiveColumns, MB_OK);
    return;
  }
  wxBusyCursor wait;
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_owner);
  m_tree->DeleteChildren(m_tree->GetRootItem());
  std::string error;
  // The window goes with the idle time after the run (a top-level window is never deleted in place).
  auto* progress = new CRunProgress(wxGetTopLevelParent(this), platform::strings::LoadString(63316));
  // The progress window is not modal: the run itself calls its Continue between steps, which moves
  // the bar and lets a press on Cancel through.
  const ETypologyRun status = m_run.Run(error, progress);
  // Comes before the status is looked at, so the window goes whatever the outcome and does not
  // stay behind a message box.
  progress->Destroy();
  // The user asked for this, so there is no message. The tree was already emptied and stays so.
  if (status == ETypologyRun::kCancelled) return;
  if (status != ETypologyRun::kDone) {
    AfxMessageBox(m_run.Message(status, error), MB_OK);
    return;
  }
  for (std::size_t i = 0; i < m_run.Tables().size(); ++i)
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(m_run.Tables()[i]->m_title), kResultTable, kResultTable,
                       new CResultData(static_cast<int>(i)));
}

// Ignores an index outside the current tables. The new table gets m_owner, the pointer by which
// the next Recalculate closes its window.
void CTypologieView::OpenResult(int index) {
  if (index < 0 || index >= static_cast<int>(m_run.Tables().size()) || !m_services.showTableau) return;
  std::unique_ptr<CTableau> table = CTableau::CopyCaptionsOnly(*m_run.Tables()[static_cast<std::size_t>(index)]);
  table->m_ownedByWindow = 0;
  table->m_owner = const_cast<void*>(m_owner);
  m_services.showTableau(std::move(table));
}

// Does nothing before a run has been computed, since there is no partition to store.
void CTypologieView::Generate() {
  if (!m_run.Computed()) return;
  std::string caption;
  // Asks again until the caption is not in use or the input is cancelled. The caption is declared
  // outside the loop, so the refused text is passed back into the next prompt.
  for (;;) {
    if (!InputText(kStrNewQuestionCaption, caption, -1, this)) return;
    if (!m_study.QuestionNameExists(caption)) break;
    AfxMessageBox(kStrCaptionInUse, MB_OK);
  }
  CVariableStore store(m_study);
  SMessage error;
  std::unique_ptr<CQuestionAna> question =
      GeneratePartition(m_study, store, caption, m_run.m_groups, m_run.Partition(), error);
  // The question joins the study only once everything about it is stored.
  if (!question) {
    AfxMessageBox(Tx(error), MB_OK);
    return;
  }
  // Ownership passes to the callback; the pointer is empty afterwards.
  if (m_addQuestion) m_addQuestion(std::move(question));
}

}  // namespace zizuzoz
