/*
 * Lays out the slider page and binds its check box to the tick-mark flag of the elements in the
 * edit set, once the dialog opens. Make hands the same page out under its base type, for callers
 * that treat element pages alike.
 */
#include "authoring/properties/elements/SliderPropertyPage.h"

#include "nuvcmn/Element.h"

namespace duvodi {

using namespace platform::ui;

namespace {

// "Skin:" is part of the page's layout; no element property stands behind it yet.
CDialogTemplate PageTemplate() {
  using P = CSliderPropertyPage;
  return {
      P::IDD,
      "Sliders",
      200,
      50,
      false,
      true,
      {{P::IDC_TICKS, CtrlKind::CheckBox, "Afficher des marques", 7, 8, 150, 10, kCtrlThreeState},
       {IDC_STATIC, CtrlKind::Static, "Skin:", 7, 28, 40, 8},
       {P::IDC_SKIN, CtrlKind::Edit, "", 50, 26, 140, 12}}};
}

}  // namespace

CSliderPropertyPage::CSliderPropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {}

std::unique_ptr<CElementPropertyPage> CSliderPropertyPage::Make(
    std::shared_ptr<CElementEditSet> set) {
  return std::make_unique<CSliderPropertyPage>(std::move(set));
}

bool CSliderPropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  // Only this control is bound; text typed into the edit below it reaches no element through this
  // page.
  BindFlag(
      IDC_TICKS, [](const CElement& e) { return e.m_showTicks; },
      [](CElement& e, bool on) { e.m_showTicks = on; });
  return true;
}

}  // namespace duvodi
