/*
 * Ties two check boxes to the two recording flags of the edited copies, by giving BindFlag a
 * reader and a writer for each. The class keeps no state of its own.
 */
#include "authoring/properties/elements/RecordingPropertyPage.h"

#include "nuvcmn/Element.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate PageTemplate() {
  using P = CRecordingPropertyPage;
  return {
      P::IDD,
      "Recording",
      250,
      50,
      false,
      true,
      {{P::IDC_START_AT_LOAD, CtrlKind::CheckBox,
        "Demarrer l'enregistrement au chargement de la page", 7, 8, 236, 10, kCtrlThreeState},
       {P::IDC_ALLOW_PAUSE, CtrlKind::CheckBox,
        "Autoriser la fonction pause lors de l'enregistrement", 7, 24, 236, 10, kCtrlThreeState}}};
}

}  // namespace

CRecordingPropertyPage::CRecordingPropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {}

// Returns the base type, so a caller can hold the page without knowing this class.
std::unique_ptr<CElementPropertyPage> CRecordingPropertyPage::Make(
    std::shared_ptr<CElementEditSet> set) {
  return std::make_unique<CRecordingPropertyPage>(std::move(set));
}

bool CRecordingPropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  // The functions capture nothing and get the element as an argument, so they stay valid however
  // long the binding is kept.
  BindFlag(
      IDC_START_AT_LOAD, [](const CElement& e) { return e.m_startRecordingAtOnce; },
      [](CElement& e, bool on) { e.m_startRecordingAtOnce = on; });
  BindFlag(
      IDC_ALLOW_PAUSE, [](const CElement& e) { return e.m_allowPause; },
      [](CElement& e, bool on) { e.m_allowPause = on; });
  return true;
}

}  // namespace duvodi
