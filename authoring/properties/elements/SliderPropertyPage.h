// CSliderPropertyPage ("Sliders"): whether the sliders show tick marks.
#pragma once

#include <memory>

#include "authoring/properties/elements/ElementPropertyPage.h"

namespace duvodi {

class CSliderPropertyPage : public CElementPropertyPage {
 public:
  enum : int { IDD = 269, IDC_SKIN = 1103, IDC_TICKS = 1174 };

  explicit CSliderPropertyPage(std::shared_ptr<CElementEditSet> set);
  static std::unique_ptr<CElementPropertyPage> Make(std::shared_ptr<CElementEditSet> set);

 protected:
  bool OnInitDialog() override;
};

}  // namespace duvodi
