// COptionsGenerales: the general options dialog: completed interviews only,
// the total line of flat counts and the check of the inverted files when a
// study opens. OK stores the three settings; Cancel stores nothing.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;

namespace zizuzoz {

class COptionsGenerales : public wxDialog {
 public:
  static constexpr int kIdCompletedOnly = 1212;
  static constexpr int kIdTotalType = 1011;
  static constexpr int kIdCheckInversion = 1213;

  explicit COptionsGenerales(wxWindow* parent);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  int m_completedOnly = 0;
  int m_totalType = -1;
  int m_checkInversion = 0;

 private:
  void OnOK(wxCommandEvent& event);

  wxCheckBox* m_completedBox;
  wxChoice* m_totalChoice;
  wxCheckBox* m_inversionBox;
};

}  // namespace zizuzoz
