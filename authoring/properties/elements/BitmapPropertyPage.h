// CBitmapPropertyPage: the picture settings of the media page (stretch,
// aspect ratio, justification, HTML settings), also used by the generation
// defaults pages. The justification items carry the values the screen
// designer draws: 0 centred, 1 left, 2 right.
#pragma once

#include <vector>

#include "authoring/properties/elements/MediaSubPage.h"

namespace duvodi {

class CBitmapPropertyPage : public CMediaSubPage {
 public:
  enum : int { IDD = 141, IDC_STRETCH = 1044, IDC_KEEP_RATIO = 1043, IDC_JUSTIFICATION = 1002 };

  // Created at once as a child of `parent`.
  CBitmapPropertyPage(std::vector<CElement*> copies, wxWindow* parent);
  CBitmapPropertyPage(SMediaDefaults defaults, wxWindow* parent);

 protected:
  bool OnInitDialog() override;

 private:
  void Clicked(int id);
  void JustificationChosen();
};

}  // namespace duvodi
