// NuvraTools' user options and Options > "Options..." (dialog 345): the
// six styles of the Word export of interviews and the ten script templates
// of the verification script generator, edited in a property grid.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "authoring/settings/RTFExportOptions.h"
#include "platform/ui/Dialog.h"

namespace duvodi {
class CPropertyListCtrl;
class CPropertyItemManager;
}  // namespace duvodi

namespace nuvratools {

using duvodi::CPropertyItemManager;
using duvodi::CPropertyListCtrl;

class CNuvraToolsOptions : public duvodi::CRTFExportOptions {
 public:
  // Single, Multiple, Open, Numeric, Date, then their Loop forms.
  static constexpr const char* kTemplateKeys[10] = {
      "Single",     "Multiple",     "Open",     "Numeric",     "Date",
      "LoopSingle", "LoopMultiple", "LoopOpen", "LoopNumeric", "LoopDate"};
  // Loads the settings over the styles' own defaults.
  CNuvraToolsOptions();
  void Save() const;
  std::array<std::string, 10> m_templates;
};

class COptionsDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 345, IDC_GRID = 1002 };
  explicit COptionsDlg(wxWindow* parent = nullptr);
  ~COptionsDlg() override;
  CPropertyListCtrl* Grid() const { return m_grid; }
  CPropertyItemManager& Manager() { return *m_manager; }
  CNuvraToolsOptions m_options;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void SetData();
  void GetData();
  std::unique_ptr<CPropertyItemManager> m_manager;
  CPropertyListCtrl* m_grid = nullptr;
};

}  // namespace nuvratools
