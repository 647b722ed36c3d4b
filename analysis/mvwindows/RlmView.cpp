/*
 * Lets the user set up a linear regression and browse its tables. The dialog buttons write their
 * confirmed choices into m_run and compute nothing, so the tree keeps showing the last run until
 * Recalculate is called. Recalculate runs m_run and adds one tree item per table, each carrying
 * that table's index. Activating an item hands the index to OpenResult, which passes a new table
 * to showTableau, tagged with m_owner so that the next Recalculate can have its window closed.
 */
#include "analysis/mvwindows/RlmView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "analysis/mvresults/Requests.h"
#include "analysis/mvwindows/ResultImages.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/study/QuestionAna.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

// Ties a tree item to its position in m_run.Tables(). The tree control owns this object and
// deletes it with the item.
class CResult : public wxTreeItemData {
 public:
  explicit CResult(int index) : index(index) {}
  int index;
};

}  // namespace

CRlmView::CRlmView(wxWindow* parent, CEtude& study, const void* owner, SViewServices services)
    : wxPanel(parent, wxID_ANY), m_study(study), m_owner(owner), m_services(std::move(services)), m_run(study) {
  SetName("CRlmView");
  new wxStaticText(this, wxID_ANY, WindowText(63718), wxPoint(10, 14));
  auto* caption = new wxStaticText(this, kTargetCaption, "", wxPoint(140, 14), wxSize(240, -1));
  new wxButton(this, kTarget, "...", wxPoint(390, 8), wxSize(44, -1));
  new wxStaticText(this, wxID_ANY, WindowText(63725), wxPoint(10, 48));
  auto* count = new wxStaticText(this, kExplicativeCount, "0", wxPoint(180, 48), wxSize(40, -1));
  new wxButton(this, kExplicative, "...", wxPoint(230, 42), wxSize(44, -1));
  new wxButton(this, kInterviews, WindowText(63702), wxPoint(290, 42));
  new wxButton(this, kOptions, WindowText(63701), wxPoint(410, 42));
  new wxButton(this, kRecalculate, WindowText(63700), wxPoint(520, 42));
  m_tree = new wxTreeCtrl(this, kTree, wxPoint(10, 86), wxSize(600, 300),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  m_tree->AddRoot("");
  SetResultImages(*m_tree, 4);
  // Button clicks are command events, so they climb from the button to the panel and can be bound
  // here by id.
  Bind(wxEVT_BUTTON, [this, caption](wxCommandEvent&) {
    SQuestionChoice choice{2, m_run.m_target};
    // An OK without a question counts as a cancel, so a target can be replaced here but not
    // cleared.
    if (!m_services.runModal || m_services.runModal(kQuestionDialog, this, &choice) != IDOK || !choice.question)
      return;
    m_run.m_target = choice.question;
    caption->SetLabel(wxString::FromUTF8(choice.question->GetDisplayCaption()));
  }, kTarget);
  Bind(wxEVT_BUTTON, [this, count](wxCommandEvent&) {
    // The dialog edits a copy; any answer but OK drops it and leaves m_run as it was.
    CProfil edited(m_run.m_active);
    SProfileRequest request;
    request.profile = &edited;
    request.numeric = true;
    if (!m_services.runModal || m_services.runModal(kNumericProfiles, this, &request) != IDOK) return;
    m_run.m_active = edited;
    count->SetLabel(wxString::Format("%d", m_run.m_active.GetCount()));
  }, kExplicative);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::vector<std::int32_t> active = m_run.m_activeInterviews, illustrative = m_run.m_illustrativeInterviews;
    SInterviewRequest request{&active, &illustrative};
    if (!m_services.runModal || m_services.runModal(kInterviewDialog, this, &request) != IDOK) return;
    m_run.m_activeInterviews = std::move(active);
    m_run.m_illustrativeInterviews = std::move(illustrative);
  }, kInterviews);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // Only the mode goes in from m_run and comes back to it; the other fields are fixed values
    // that are not read again.
    STypologyOptions options{false, 0, m_run.m_mode, false, false};
    if (!m_services.runModal || m_services.runModal(kOptionsDialog, this, &options) != IDOK) return;
    m_run.m_mode = options.mode;
  }, kOptions);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  GreyUnbuiltButtons(*this, m_services,
                     {{kTarget, kQuestionDialog}, {kExplicative, kNumericProfiles}, {kInterviews, kInterviewDialog},
                      {kOptions, kOptionsDialog}});
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    if (auto* data = dynamic_cast<CResult*>(m_tree->GetItemData(e.GetItem()))) OpenResult(data->index);
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    // Fills the panel inside its margins: a client area of 820 by 496 gives a tree of 800 by 400,
    // and a very small one stops at 100 by 60.
    m_tree->SetSize(10, 86, std::max(c.x - 20, 100), std::max(c.y - 96, 60));
    e.Skip();
  });
}

void CRlmView::Recalculate() {
  // Both refusals come before anything is closed or emptied, so the previous results stay. With
  // neither a target nor enough columns, the missing target is the one reported.
  if (!m_run.m_target || m_run.m_active.GetCount() < 2) {
    AfxMessageBox(m_run.Message(!m_run.m_target ? ERegressionRun::kNoTarget : ERegressionRun::kTooFewColumns), MB_OK);
    return;
  }
  wxBusyCursor wait;
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_owner);
  m_tree->DeleteChildren(m_tree->GetRootItem());
  std::string error;
  const ERegressionRun status = m_run.Run(error);
  // Other unfinished statuses return without a message, and the tree stays empty.
  if (status == ERegressionRun::kEngineFailed) AfxMessageBox(m_run.Message(status), MB_OK);
  if (status != ERegressionRun::kDone) return;
  for (std::size_t i = 0; i < m_run.Tables().size(); ++i)
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(m_run.Tables()[i]->m_title), kResultTable, kResultTable,
                       new CResult(static_cast<int>(i)));
}

void CRlmView::OpenResult(int index) {
  if (index < 0 || index >= static_cast<int>(m_run.Tables().size()) || !m_services.showTableau) return;
  std::unique_ptr<CTableau> table = CTableau::CopyCaptionsOnly(*m_run.Tables()[static_cast<std::size_t>(index)]);
  table->m_ownedByWindow = 0;
  // The same pointer Recalculate gives to closeResultWindowsOf; the cast is needed because the
  // field is a non-const void pointer.
  table->m_owner = const_cast<void*>(m_owner);
  m_services.showTableau(std::move(table));
}

}  // namespace zizuzoz
