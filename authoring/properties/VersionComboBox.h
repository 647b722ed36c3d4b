// CVersionComboBox: a drop-down list of the questionnaire's versions with a
// check box on every line. A toggle in the open list tells the parent with a
// selection change (wxEVT_COMBOBOX of the control's id); closing the list,
// losing the focus and Enter send it 1125 with 0, Escape 1125 with 1.
#pragma once

#include <wx/combo.h>

#include "authoring/properties/VersionChecks.h"

namespace duvodi {

class CVersionComboBox : public wxComboCtrl {
 public:
  static constexpr unsigned kListClosed = 1125;

  CVersionComboBox(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

  void FillVersions(const CQuestionnaire& questionnaire, const CDWordArray& ids);
  void GetSelectedVersions(const CQuestionnaire& questionnaire, CDWordArray& ids) const;
  void SetCheck(int line, bool ticked);
  void SetCheckAll(bool ticked);
  bool GetCheck(int line) const { return m_checks.GetCheck(line); }
  int GetCount() const { return m_checks.GetCount(); }
  // What the user does in the open list: flips the line and tells the parent.
  void ToggleLine(int line);
  // The closed field's text.
  wxString GetJoinedText() const;

 private:
  friend class CVersionPopup;
  void UpdateText();
  void NotifyClosed(long wParam);
  void OnKey(wxKeyEvent& event);

  CVersionChecks m_checks;
  class CVersionPopup* m_popup = nullptr;
};

}  // namespace duvodi
