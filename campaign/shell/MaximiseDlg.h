// CMaximiseResponseCountsDlg: how Maximise Response Counts sets each
// question's maximum (dialog 170): from the campaign's responses, from the
// matched source, or from the source keeping higher campaign values.
#pragma once

#include "platform/ui/Dialog.h"

namespace tide {

class CMaximiseResponseCountsDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 170,
    IDC_CHOICE_CAMPAIGN = 1262,  // first of the radio group
    IDC_QUESTION_ICON = 1287,
    IDC_PROMPT = 1288,
    IDC_CHOICE_SOURCE = 1289,
    IDC_CHOICE_SOURCE_KEEP_HIGHER = 1290,
  };

  // `choice`: 0 to 2, shown checked (anything else checks the first).
  CMaximiseResponseCountsDlg(wxWindow* parent, int choice);
  int GetChoice() const { return m_choice; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  int m_choice;
};

}  // namespace tide
