// CNewWaveDlg (dialog 119): the name, description and dates of a new wave,
// which the campaign tree turns into the new-wave command. Dates preset by
// the opener are shown and bound the other pickers.
#pragma once

#include <string>

#include "campaign/dialogs/WaveDates.h"
#include "platform/ui/Dialog.h"

class wxDatePickerCtrl;
class wxDateTime;

namespace tide {

class CNewWaveDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 119,
    IDC_NAME = 1073,
    IDC_DESCRIPTION = 1034,
    IDC_START = 1041,
    IDC_MIDPOINT = 1049,
    IDC_END = 1044,
    IDC_BEVEL = 1111,
    IDC_OK = 1047,
    IDC_CANCEL = 1048,
  };

  explicit CNewWaveDlg(wxWindow* parent);

  // Read after OK; the dates may be preset before DoModal (status valid).
  std::string m_name;
  std::string m_description;
  nuvra_wave::SOleDate m_start{0.0, kDateStatusNull};
  nuvra_wave::SOleDate m_mid{0.0, kDateStatusNull};
  nuvra_wave::SOleDate m_end{0.0, kDateStatusNull};

  wxDatePickerCtrl* Picker(int id) const;
  const CWaveDateBounds& Bounds() const { return m_bounds; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void ApplyBounds();
  void OnDateChanged(int id);

  CWaveDateBounds m_bounds;
};

// Picker dates as the campaign keeps them (the time of day is dropped).
double DaysOfDate(const wxDateTime& date);
wxDateTime DateOfDays(double days);

}  // namespace tide
