/*
 * Lets the user pick one of the study's weightings and turns it into one value per interview. The
 * page holds the choice as a code in m_weighting, and m_ids runs parallel to the combo's entries
 * so that a selected index maps back to a code. Fill rebuilds both and runs on opening, after a
 * definition is loaded and after the weighting dialog closes. ComputeData passes the code to
 * WeightingValues, which reads the weights through a loader.
 */
#include "analysis/dialogs/WeightingPage.h"

#include <wx/choice.h>

#include <algorithm>
#include <memory>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/Vecteur.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

enum : unsigned { kStrWeightingTitle = 63886 };  // "Weighting :"

constexpr int kWeightingDialog = 176;

platform::ui::CDialogTemplate WeightingPageTemplate() {
  using P = CCalWeightingPage;
  return {P::IDD, "", 261, 180, false, true,
          {{P::IDC_LABEL, CtrlKind::Static, DlgStr(kStrWeightingTitle), 0, 2, 60, 9},
           {P::IDC_WEIGHTINGS, CtrlKind::DropList, "", 62, 0, 160, 80},
           {P::IDC_CHOOSE, CtrlKind::Button, "...", 230, 0, 22, 13}}};
}

}  // namespace

bool WeightingValues(CEtude& study, std::int32_t weighting, std::vector<double>& values, std::string& error) {
  // A negative count is taken as 0, since cast to size_t it would ask for a huge vector.
  values.assign(static_cast<std::size_t>(std::max(0, study.GetInterviewCount())), 1.0);
  if (weighting < 0) return true;
  CLecteurDonnees loader(study);
  CVecteurPoids* weights = nullptr;
  if (SMessage failure; !loader.GetWeights(0, -1, weighting, weights, failure) || !weights) {
    error = failure.Empty() ? Tx(64311) : Tx(failure);
    return false;
  }
  values.assign(static_cast<std::size_t>(weights->GetSize()), 0.0);
  for (std::int32_t i = 0; i < weights->GetSize(); ++i) values[static_cast<std::size_t>(i)] = weights->GetAt(i);
  // Released with the arguments it was fetched with, and only after the copy, so the caller's
  // values do not depend on the loader.
  loader.ReleaseWeights(0, -1, weighting, weights);
  return true;
}

CCalWeightingPage::CCalWeightingPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(WeightingPageTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

bool CCalWeightingPage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  MapCommand(IDC_WEIGHTINGS, [this] {
    const int at = Item<wxChoice>(IDC_WEIGHTINGS)->GetSelection();
    if (at >= 0 && at < static_cast<int>(m_ids.size())) m_weighting = m_ids[static_cast<std::size_t>(at)];
  });
  MapCommand(IDC_CHOOSE, [this] {
    SChoiceRequest choice;
    choice.id = m_weighting;
    if (m_runModal && m_runModal(kWeightingDialog, GetSafeHwnd(), &choice) == IDOK) m_weighting = choice.id;
    // The dialog may have made or deleted weightings.
    Fill();
  });
  EnableItem(IDC_CHOOSE, static_cast<bool>(m_runModal));
  Fill();
  return true;
}

void CCalWeightingPage::Fill() {
  std::vector<std::unique_ptr<CIdName>> names;
  m_study.GetWeightingNames(names);
  // The study's list starts with "No Weighting" (-1); one is put first if not.
  m_ids = {-1};
  std::vector<std::string> texts = {DlgStr(kStrNoWeighting)};
  for (const auto& n : names) {
    // The study's own -1 entry only renames entry 0, wherever it stands in the list, so texts and
    // m_ids keep the same length and order.
    if (n->m_code == -1) {
      texts[0] = n->m_name;
      continue;
    }
    m_ids.push_back(n->m_code);
    texts.push_back(n->m_name);
  }
  // With m_ids {-1, 4, 9}, code 9 selects entry 2; code 7 is not found, so the choice becomes -1
  // and entry 0 is selected.
  const auto at = std::find(m_ids.begin(), m_ids.end(), m_weighting);
  if (at == m_ids.end()) m_weighting = -1;
  // Before the window exists only m_ids and m_weighting are updated; OnInitDialog calls Fill again
  // to show them.
  auto* combo = GetSafeHwnd() ? Item<wxChoice>(IDC_WEIGHTINGS) : nullptr;
  if (!combo) return;
  combo->Clear();
  for (const std::string& t : texts) combo->Append(wxString::FromUTF8(t));
  combo->SetSelection(at == m_ids.end() ? 0 : static_cast<int>(at - m_ids.begin()));
}

void CCalWeightingPage::LoadDefinition(const std::string& idText) {
  long id = -1;
  m_weighting = CStaticTools::EstLong(idText, id) ? static_cast<std::int32_t>(id) : -1;
  Fill();
}

bool CCalWeightingPage::ComputeData(std::vector<double>& values) {
  std::string error;
  if (WeightingValues(m_study, m_weighting, values, error)) return true;
  AfxMessageBox(error, MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace zizuzoz
