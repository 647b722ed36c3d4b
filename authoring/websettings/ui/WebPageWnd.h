// CWebPageWnd: one web settings page, its controls made from the page's
// rules (authoring/websettings/WebPages.h) and kept to them.
#pragma once

#include <string>

#include "authoring/websettings/WebPages.h"
#include "platform/ui/Dialog.h"

namespace duvodi {

// One settings page: its controls made from the page's rules.
class CWebPageWnd : public platform::ui::CDialog {
 public:
  CWebPageWnd(const websettings::SPageRules& rules, CInternetOptions& target, bool inherit);
  void LoadFromOptions();
  websettings::CPageState& State() { return m_state; }

 protected:
  bool OnInitDialog() override;
  // A multi-line edit's enlarge button: the id it is given.
  static int EnlargeId(int controlId) { return 20000 + controlId; }

 private:
  void Changed(const websettings::SControl& control);
  void UpdateControlStates();
  std::string ControlValue(const websettings::SControl& control) const;

  websettings::CPageState m_state;
  bool m_loading = false;
};

}  // namespace duvodi
