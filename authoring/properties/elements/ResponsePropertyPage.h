// CResponsePropertyPage: the "Réponses" page of the element sheet, for the
// response elements of a closed question (a radio button, a check box or a
// frame): how the response is drawn, its entry code and order shown with the
// caption, and whether it is exclusive.
#pragma once

#include <memory>

#include "authoring/properties/elements/ElementPropertyPage.h"

namespace duvodi {

class CResponsePropertyPage : public CElementPropertyPage {
 public:
  enum : int {
    IDD = 151,
    IDC_SELECTION_TYPE = 1002,
    IDC_PREFIX_CODE = 1043,
    IDC_SUFFIX_ORDER = 1044,
    IDC_EXCLUSIVE = 1045,
  };
  explicit CResponsePropertyPage(std::shared_ptr<CElementEditSet> set);

 protected:
  bool OnInitDialog() override;
};

}  // namespace duvodi
