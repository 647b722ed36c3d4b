// CLanguageDlg (dialog 261, "Languages"): the campaign's languages, from
// which the user picks the default and the current language. The
// languages themselves are not changed here; the caller reads the two rows.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class wxListCtrl;
class wxListEvent;

namespace nuvra_wave {
class CCampaign;
}

namespace tide {

class CLanguageDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 261,
    IDC_LANGUAGES = 1184,
    IDC_SET_DEFAULT = 1185,
    IDC_SET_CURRENT = 1189,
    ID_SET_DEFAULT = 32844,
    ID_SET_CURRENT = 32845
  };

  CLanguageDlg(wxWindow* parent, const nuvra_wave::CCampaign& campaign);
  // Positions in the campaign's language list; -1 when none.
  int GetDefaultIndex() const { return m_defaultRow; }
  int GetCurrentIndex() const { return m_currentRow; }
  wxListCtrl* List() const { return m_list; }
  // The texts of a row as shown: language, abbreviation, state.
  std::vector<std::string> RowTexts(int row) const;
  // The right-click menu's states for the selected row (false: no menu).
  bool PopupStates(bool& defaultEnabled, bool& currentEnabled) const;
  void SetAsDefault();
  void SetAsCurrent();

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  int SelectedRow() const;
  void ShowRows();
  void UpdateButtons();
  void OnRightClick(wxListEvent& event);

  const nuvra_wave::CCampaign& m_campaign;
  struct SRow {
    std::string name, abbreviation;
  };
  std::vector<SRow> m_rows;
  int m_defaultRow = -1;
  int m_currentRow = -1;
  wxListCtrl* m_list = nullptr;
};

}  // namespace tide
