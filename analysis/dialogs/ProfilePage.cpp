/*
 * Keeps one profile and mirrors it in a two-level tree, questions above their responses. The tree
 * is display only: the selection button lends a copy of the profile to a modal dialog, and an IDOK
 * result stores it back and rebuilds the tree. Loading, checking, reading out and computing all
 * work on m_profile, not on the tree.
 */
#include "analysis/dialogs/ProfilePage.h"

#include <wx/treectrl.h>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/variables/ProfileVariable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

enum : unsigned { kStrSelection = 63704 };  // "&Selection..."

constexpr int kProfileDialog = 180, kResponseImage = 10;

platform::ui::CDialogTemplate ProfilePageTemplate() {
  using P = CCalProfilePage;
  return {P::IDD, "", 261, 180, false, true,
          {{P::IDC_TREE, CtrlKind::Custom, "", 0, 0, 190, 176},
           {P::IDC_SELECTION, CtrlKind::Button, DlgStr(kStrSelection), 196, 0, 60, 14}}};
}

}  // namespace

CCalProfilePage::CCalProfilePage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(ProfilePageTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

CCalProfilePage::~CCalProfilePage() = default;

wxWindow* CCalProfilePage::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  // Other custom controls go to the base class; the tree must also be registered under its id.
  if (control.id != IDC_TREE) return CDialog::CreateCustomControl(control, parent);
  m_tree = new wxTreeCtrl(parent, WxIdOf(IDC_TREE), wxDefaultPosition, wxDefaultSize,
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
  RegisterControl(IDC_TREE, m_tree);
  return m_tree;
}

bool CCalProfilePage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  m_images = std::make_unique<CUtilArbre>();
  m_images->InitTreeImages(*m_tree);
  // Fill hangs the questions under this hidden root, so it has to exist before the first Fill.
  m_tree->AddRoot("");
  MapCommand(IDC_SELECTION, [this] {
    // The dialog edits a copy, so any result but IDOK leaves m_profile and the tree as they were.
    CProfil copy = m_profile;
    SProfileRequest request;
    request.profile = &copy;
    request.level = -1;  // any question of the survey
    if (m_runModal && m_runModal(kProfileDialog, GetSafeHwnd(), &request) == IDOK) {
      m_profile = copy;
      Fill();
    }
  });
  EnableItem(IDC_SELECTION, static_cast<bool>(m_runModal));
  Fill();
  return true;
}

void CCalProfilePage::Fill() {
  // LoadDefinition may run before the tree is created; the profile is then kept and OnInitDialog
  // fills the tree from it.
  if (!m_tree) return;
  const wxTreeItemId root = m_tree->GetRootItem();
  m_tree->DeleteChildren(root);
  for (const auto& item : m_profile.m_items) {
    const CQuestionAna* q = item->m_question;
    // Entries without a question get no line here.
    if (!q) continue;
    const int image = QuestionImageIndex(*q, IsQuestionAtLevel(*q, 0, m_study));
    const wxTreeItemId at = m_tree->AppendItem(root, wxString::FromUTF8(q->GetShortcut()), image, image);
    for (const auto& r : item->m_responses)
      m_tree->AppendItem(at, wxString::FromUTF8(r->GetCaption()), kResponseImage, kResponseImage);
    m_tree->Expand(at);
  }
}

void CCalProfilePage::LoadDefinition(const CProfil& profile) {
  m_profile = profile;
  Fill();
}

// One non-empty item is enough: with items empty, empty, filled, the third returns true. A profile
// with no items, or only empty ones, gets the message.
bool CCalProfilePage::CheckDefinition() {
  for (int i = 0; i < m_profile.GetCount(); ++i)
    if (!m_profile.IsEmptyItem(i)) return true;
  AfxMessageBox(DlgStr(kStrAtLeastOneQuestion), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CCalProfilePage::GetDefinition(std::string& captions, CProfil& profile) const {
  captions = ProfileCaptions(m_profile);
  profile = m_profile;
}

bool CCalProfilePage::ComputeData(std::vector<std::int16_t>& block, int& width) {
  return ComputeProfileData(m_study, m_profile, block, width);
}

}  // namespace zizuzoz
