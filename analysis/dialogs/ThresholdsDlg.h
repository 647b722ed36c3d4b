// CSignificanceThresholdsDlg: dialog 280, "Significativity thresholds": the
// significance type, the three significance levels and the confidence level
// in percent; OK stores them as z values in the study and the settings.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CEtude;

class CSignificanceThresholdsDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 280,
    IDC_TYPE = 1011,
    IDC_HIGH = 1005,
    IDC_MEDIUM = 1006,
    IDC_LOW = 1007,
    IDC_INTERVAL = 1008
  };
  CSignificanceThresholdsDlg(CEtude& study, wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  CEtude& m_study;
  int m_type = 0;
  double m_high = 0, m_medium = 0, m_low = 0, m_interval = 0;
};

}  // namespace zizuzoz
