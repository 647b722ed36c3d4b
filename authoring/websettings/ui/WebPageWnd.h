// CWebPageWnd: one web settings page, its controls made from the page's
// rules (authoring/websettings/WebPages.h) and kept to them. A tab of a
// dialog of its own, or a page of a property sheet.
#pragma once

#include <string>
#include <vector>

#include "authoring/websettings/WebPages.h"
#include "platform/ui/PropertySheet.h"

namespace duvodi {

// One settings page: its controls made from the page's rules, titled by them.
class CWebPageWnd : public platform::ui::CPropertyPage {
 public:
  CWebPageWnd(const websettings::SPageRules& rules, CInternetOptions& target, bool inherit);
  // Several targets: the first shown, every change written into all.
  CWebPageWnd(const websettings::SPageRules& rules, std::vector<CInternetOptions*> targets,
              bool inherit);
  void LoadFromOptions();
  websettings::CPageState& State() { return m_state; }

 protected:
  bool OnInitDialog() override;
  // The enlarge buttons: icon 327 beside their fields.
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void FitEnlargeButton(const websettings::SControl& control);
  void Changed(const websettings::SControl& control);
  void UpdateControlStates();
  std::string ControlValue(const websettings::SControl& control) const;

  websettings::CPageState m_state;
  bool m_loading = false;
};

}  // namespace duvodi
