/*
 * Adds up, for each interview, the values that the profile's questions hold in the response data,
 * and runs the page where those questions are picked. The page keeps the selection in m_profile:
 * LoadDefinition or the selection dialog replaces it and Fill redraws the tree from it. The tree
 * is only a display, so CheckDefinition and ComputeData read the profile instead.
 */
#include "analysis/dialogs/EntryDurationPage.h"

#include <wx/treectrl.h>

#include "analysis/data/DBSources.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

enum : unsigned { kStrSelection = 63704 };  // "&Selection..."

constexpr int kQuestionListDialog = 286;

platform::ui::CDialogTemplate EntryDurationTemplate() {
  using P = CCalEntryDurationPage;
  return {P::IDD, "", 261, 180, false, true,
          {{P::IDC_TREE, CtrlKind::Custom, "", 0, 0, 190, 176},
           {P::IDC_SELECTION, CtrlKind::Button, DlgStr(kStrSelection), 196, 0, 60, 14}}};
}

}  // namespace

// The result tells whether the profile names a question, not whether data was read: if the
// responses cannot be opened, it is still true and the totals stay 0. Values of 12 and 8 for the
// same interview give 20.
bool EntryDurations(CEtude& study, const CProfil& profile, std::vector<double>& totals) {
  totals.assign(static_cast<std::size_t>(std::max(0, study.GetInterviewCount())), 0.0);
  bool any = false;
  CDBReponses reader(study, study.GetResponsePath(), false);
  const bool open = reader.Open();
  for (const auto& item : profile.m_items) {
    if (!item->m_question) continue;
    any = true;
    CVecteur durations;
    if (!open || !reader.AddFieldZeroValues(*item->m_question, durations)) continue;
    // Bounded by both sizes, since the vector read may be shorter or longer than the interview
    // count.
    for (std::int32_t i = 0; i < durations.GetSize() && static_cast<std::size_t>(i) < totals.size(); ++i)
      totals[static_cast<std::size_t>(i)] += durations.GetAt(i);
  }
  return any;
}

CCalEntryDurationPage::CCalEntryDurationPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(EntryDurationTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

// Defined here, where CUtilArbre is a complete type, as destroying m_images requires.
CCalEntryDurationPage::~CCalEntryDurationPage() = default;

wxWindow* CCalEntryDurationPage::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_TREE) return CDialog::CreateCustomControl(control, parent);
  m_tree = new wxTreeCtrl(parent, WxIdOf(IDC_TREE), wxDefaultPosition, wxDefaultSize,
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
  RegisterControl(IDC_TREE, m_tree);
  return m_tree;
}

bool CCalEntryDurationPage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  // Kept in a member so the images outlive this call, and set up before Fill, which gives rows
  // their image indexes.
  m_images = std::make_unique<CUtilArbre>();
  m_images->InitTreeImages(*m_tree);
  m_tree->AddRoot("");
  MapCommand(IDC_SELECTION, [this] {
    // The dialog works on a copy, so cancelling leaves the page's selection unchanged.
    CProfil copy = m_profile;
    SProfileRequest request;
    request.profile = &copy;
    if (m_runModal && m_runModal(kQuestionListDialog, GetSafeHwnd(), &request) == IDOK) {
      m_profile = copy;
      Fill();
    }
  });
  EnableItem(IDC_SELECTION, static_cast<bool>(m_runModal));
  Fill();
  return true;
}

// Without a tree it does nothing, so a profile may be loaded before the controls exist;
// OnInitDialog calls Fill again and shows it then.
void CCalEntryDurationPage::Fill() {
  if (!m_tree) return;
  m_tree->DeleteChildren(m_tree->GetRootItem());
  for (const auto& item : m_profile.m_items)
    if (const CQuestionAna* q = item->m_question) {
      // The image depends on whether the question belongs to level 0, the interviews.
      const int image = QuestionImageIndex(*q, IsQuestionAtLevel(*q, 0, m_study));
      m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(q->GetShortcut()), image, image);
    }
}

void CCalEntryDurationPage::LoadDefinition(const CProfil& profile) {
  m_profile = profile;
  Fill();
}

// One filled item is enough; empty items beside it are accepted.
bool CCalEntryDurationPage::CheckDefinition() {
  for (int i = 0; i < m_profile.GetCount(); ++i)
    if (!m_profile.IsEmptyItem(i)) return true;
  AfxMessageBox(DlgStr(kStrAtLeastOneQuestion), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool CCalEntryDurationPage::ComputeData(std::vector<double>& totals) { return EntryDurations(m_study, m_profile, totals); }

}  // namespace zizuzoz
