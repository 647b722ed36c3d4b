// CWebThemeWnd: the theme page of the web settings.
#pragma once

#include "nuvcmn/InternetOptions.h"
#include "platform/ui/Dialog.h"

namespace duvodi {

// The theme page: ten texts and twelve colours, chosen in the colour dialog.
class CWebThemeWnd : public platform::ui::CDialog {
 public:
  explicit CWebThemeWnd(CInternetOptions& target);
  void LoadFromOptions();
  // The button of a colour property (id 10 to 21) and its text box (0 to 9).
  static int ControlOf(int property) { return 3000 + property; }

 protected:
  bool OnInitDialog() override;

 private:
  void ChooseColour(int property);
  CInternetOptions& m_target;
  bool m_loading = false;
};

}  // namespace duvodi
