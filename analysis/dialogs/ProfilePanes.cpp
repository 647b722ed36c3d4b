/*
 * Shows a table dimension's profile in a tree and lets a modal dialog replace it. The base pane
 * holds the profile and does the shared work: load, fill, select, check and save. Derived panes
 * supply the dialog, the request flags, the message for an empty profile and whether responses are
 * listed. LoadFromDefinition and SaveToDefinition carry the state to and from a CTraitement, and
 * the tree is rebuilt from m_profile after each change.
 */
#include "analysis/dialogs/ProfilePanes.h"

#include <wx/checkbox.h>
#include <wx/treectrl.h>

#include <algorithm>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Traitement.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
constexpr int kResponseImage = 10, kBlankImage = 20;

// The derived panes share this layout and differ in id and button text. The total check box starts
// hidden, and CProfileResponsesPane decides whether to show it.
platform::ui::CDialogTemplate ProfileTemplate(int id, unsigned buttonText) {
  using P = CProfilePaneBase;
  return {id,
          "",
          335,
          88,
          false,
          true,
          {{P::IDC_TREE, CtrlKind::Custom, "", 0, 0, 250, 86},
           {P::IDC_SELECTION, CtrlKind::Button, DlgStr(buttonText), 255, 0, 80, 14},
           {P::IDC_TOTAL, CtrlKind::CheckBox, DlgStr(kStrTotalCheck), 256, 20, 76, 10,
            platform::ui::kCtrlHidden}}};
}

}  // namespace

CProfilePaneBase::CProfilePaneBase(int templateId, unsigned buttonText, CEtude& study, int& level,
                                   SDialogServices services, wxWindow* parent)
    : CDialog(ProfileTemplate(templateId, buttonText), parent),
      m_study(study),
      m_level(level),
      m_services(std::move(services)),
      m_images(std::make_unique<CUtilArbre>()) {
  MapCommand(IDC_SELECTION, [this] { OnSelection(); });
}

CProfilePaneBase::~CProfilePaneBase() = default;

wxWindow* CProfilePaneBase::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                wxWindow* parent) {
  // The tree is the template's one Custom control, so the id needs no test.
  m_tree = new wxTreeCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
  // Fill reads this hidden root back with GetRootItem, so it is added along with the tree.
  m_tree->AddRoot("");
  m_images->InitTreeImages(*m_tree);
  return m_tree;
}

bool CProfilePaneBase::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableItem(IDC_SELECTION, m_services.Has(ProfileDialog()));
  Fill();
  return false;
}

void CProfilePaneBase::OnSelection() {
  // Repeats the test that disables the button, since runModal is called below without another
  // check.
  if (!m_services.Has(ProfileDialog())) return;
  UpdateData(true);
  // The request points at this local copy, which must outlive the modal call. Cancelling drops it
  // and m_profile stays unchanged.
  CProfil copy = m_profile;
  SProfileRequest request;
  request.profile = &copy;
  request.level = m_level;
  // Called after the common fields are set, so that a derived pane can add its own flags to the
  // request.
  FillRequest(request);
  if (m_services.runModal(ProfileDialog(), GetSafeHwnd(), &request) != IDOK) return;
  m_profile = copy;
  Fill();
}

void CProfilePaneBase::Fill() {
  // Without a tree there is nothing to draw; the profile is kept and OnInitDialog draws it later.
  if (!m_tree) return;
  const wxTreeItemId root = m_tree->GetRootItem();
  m_tree->DeleteChildren(root);
  // A level of -1 becomes 0 here, for the choice of icon only; OnSelection passes m_level on
  // unclamped.
  const int level = std::max(0, m_level);
  for (int i = 0; i < m_profile.GetCount(); ++i) {
    Responses responses;
    CQuestionAna* q = m_profile.GetItem(i, responses);
    // An entry without a question is a blank between groups. It keeps its place as a "-" line, so
    // the tree shows the same order and number of entries as the profile.
    if (!q) {
      m_tree->AppendItem(root, "-", kBlankImage, kBlankImage);
      continue;
    }
    const int image = QuestionImageIndex(*q, IsQuestionAtLevel(*q, level, m_study));
    // Panes that list responses show the display caption with the responses beneath; the others
    // show just the shortcut and stop there.
    const std::string text = ShowsResponses() ? q->GetDisplayCaption() : q->GetShortcut();
    const wxTreeItemId item = m_tree->AppendItem(root, wxString::FromUTF8(text), image, image);
    if (!ShowsResponses()) continue;
    for (const auto& r : responses)
      m_tree->AppendItem(item, wxString::FromUTF8(r->GetCaption()), kResponseImage,
                         kResponseImage);
    m_tree->Expand(item);
  }
}

void CProfilePaneBase::LoadFromDefinition(const CTraitement& d, int dimension) {
  // When the definition has no profile for this dimension, the current one stays and is redrawn.
  if (const CProfil* p = d.GetProfile(dimension)) m_profile = *p;
  Fill();
}

void CProfilePaneBase::SaveToDefinition(CTraitement& d, int dimension) {
  d.SetProfile(m_profile, dimension);
}

bool CProfilePaneBase::Validate() {
  if (m_profile.GetCount() > 0) return true;
  AfxMessageBox(DlgStr(EmptyMessage()), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// ---- questions with their responses ----

CProfileResponsesPane::CProfileResponsesPane(CEtude& study, int& level, bool totalVisible,
                                             bool lines, SDialogServices services,
                                             wxWindow* parent)
    : CProfilePaneBase(IDD, lines ? kStrLineSelection : kStrColumnSelection, study, level,
                       std::move(services), parent),
      m_totalVisible(totalVisible),
      m_total(totalVisible ? 1 : 0) {}

// Visibility follows the flag given to the constructor, which also sets the starting value of
// m_total: 1 when shown, 0 when hidden.
bool CProfileResponsesPane::OnInitDialog() {
  if (wxWindow* total = GetDlgItem(IDC_TOTAL)) total->Show(m_totalVisible);
  return CProfilePaneBase::OnInitDialog();
}

void CProfileResponsesPane::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Check(dx, IDC_TOTAL, m_total);
}

void CProfileResponsesPane::FillRequest(SProfileRequest& request) const {
  request.equalCount = m_equalCount != 0;
}

unsigned CProfileResponsesPane::EmptyMessage() const { return kStrNoItem; }

void CProfileResponsesPane::LoadFromDefinition(const CTraitement& d, int dimension) {
  // m_total is set before UpdateData(false), which copies it to the check box. Before the window
  // exists the value just waits in the member.
  m_total = d.GetWithTotal(dimension);
  if (GetSafeHwnd()) UpdateData(false);
  CProfilePaneBase::LoadFromDefinition(d, dimension);
}

void CProfileResponsesPane::SaveToDefinition(CTraitement& d, int dimension) {
  // Reads the check box first, so that SetWithTotal below stores what the user sees. Without a
  // window, the loaded or initial m_total is stored.
  if (GetSafeHwnd()) UpdateData(true);
  CProfilePaneBase::SaveToDefinition(d, dimension);
  d.SetWithTotal(m_total, dimension);
}

// Blanks are ignored: numeric, blank, numeric gives true, while a single non-numeric question
// gives false. An empty profile also gives true.
bool CProfileResponsesPane::AllNumeric() const {
  for (int i = 0; i < m_profile.GetCount(); ++i)
    if (const CQuestionAna* q = m_profile.GetItemQuestionAt(i); q && !q->EstNumerique())
      return false;
  return true;
}

// ---- numeric and open questions ----

CProfilePane::CProfilePane(CEtude& study, int& level, bool lines, SDialogServices services,
                           wxWindow* parent)
    : CProfilePaneBase(IDD, lines ? kStrLineSelection : kStrColumnSelection, study, level,
                       std::move(services), parent) {}

void CProfilePane::FillRequest(SProfileRequest& request) const { request.numeric = true; }

unsigned CProfilePane::EmptyMessage() const { return kStrAtLeastOneQuestion; }

COpenProfilePane::COpenProfilePane(CEtude& study, int& level, SDialogServices services,
                                   wxWindow* parent)
    : CProfilePaneBase(IDD, kStrSelectionButton, study, level, std::move(services), parent) {}

// Open questions set both flags, numeric as in CProfilePane and open on top of it.
void COpenProfilePane::FillRequest(SProfileRequest& request) const {
  request.numeric = true;
  request.open = true;
}

unsigned COpenProfilePane::EmptyMessage() const { return kStrAtLeastOneQuestion; }

}  // namespace zizuzoz
