// COtherMMPropertyPage: the settings of a sound, an animation or an object
// on the media page (start on load, full screen, repeat count, HTML
// settings), also used by the generation defaults pages.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/properties/elements/MediaSubPage.h"

namespace duvodi {

class COtherMMPropertyPage : public CMediaSubPage {
 public:
  enum : int {
    IDD = 150,
    IDC_START = 1054,
    IDC_FULL_SCREEN = 1055,
    IDC_REPEAT = 1056,
    IDC_REPEAT_SPIN = 1058
  };
  static constexpr int kMaxRepeat = 32767;

  COtherMMPropertyPage(std::vector<CElement*> copies, wxWindow* parent);
  COtherMMPropertyPage(SMediaDefaults defaults, wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void Clicked(int id);
  void RepeatChanged();
  void WriteRepeat(std::int32_t count);
  std::int32_t m_repeat = 0;
  bool m_ready = false;
};

}  // namespace duvodi
