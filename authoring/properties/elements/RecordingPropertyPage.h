// CRecordingPropertyPage ("Recording"): when a recording element starts
// and whether the respondent may pause it.
#pragma once

#include <memory>

#include "authoring/properties/elements/ElementPropertyPage.h"

namespace duvodi {

class CRecordingPropertyPage : public CElementPropertyPage {
 public:
  enum : int { IDD = 277, IDC_START_AT_LOAD = 1189, IDC_ALLOW_PAUSE = 1190 };

  explicit CRecordingPropertyPage(std::shared_ptr<CElementEditSet> set);
  static std::unique_ptr<CElementPropertyPage> Make(std::shared_ptr<CElementEditSet> set);

 protected:
  bool OnInitDialog() override;
};

}  // namespace duvodi
